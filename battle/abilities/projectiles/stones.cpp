/*
 * Rolls stones along a path of timed legs and keeps a list of them for each player. PoseidonWaves
 * takes a stone from the spawner, starts it and lists it; the stone then advances itself in the
 * fixed step and, at the end of its path, has itself removed and recycled. Only a stone holding an
 * attack in the server role deals damage; client stones get none and just move. Positions come
 * from elapsed time alone, so a snapshot needs only the time and duration to resume a stone.
 */
#include "battle/abilities/projectiles/stones.h"

#include <algorithm>
#include <cstring>

#include "battle/abilities/attacks/thrown_attacks.h"
#include "battle/abilities/projectiles/traps.h"
#include "battle/enemies/spawner.h"
#include "platform/base/log.h"
#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"

namespace battle::abilities {

using platform::Vector3;

// ---- the stone ----

std::vector<PoseidonBullet::Part> PoseidonBullet::Parts() const {
  const auto& g = geometry;
  if (isCoop) {
    const float v = pathDuration / 2.5f;
    // Each end is a time from the start of the run, not a leg's length. For a duration of 5, v is
    // 2 and the legs end at 2.6, 3.4 and 5.
    return {{g.path[1], g.secondCorner[0], 1.3f * v},
            {g.secondCorner[0], g.secondCorner[1], 1.7f * v, true, g.path[1], g.path[3]},
            {g.secondCorner[1], g.path[3], pathDuration}};
  }
  // For a duration of 7, u is 2 and the legs end at 1.62, 2.42, 4.58, 5.38 and 7. The last end is
  // pathDuration itself, so rounding cannot leave a gap before the finish.
  const float u = pathDuration / 3.5f;
  return {{g.path[0], g.firstCorner[0], 0.81f * u},
          {g.firstCorner[0], g.firstCorner[1], 1.21f * u, true, g.path[0], g.secondCorner[0]},
          {g.firstCorner[1], g.secondCorner[0], 2.29f * u},
          {g.secondCorner[0], g.secondCorner[1], 2.69f * u, true, g.firstCorner[1], g.path[3]},
          {g.secondCorner[1], g.path[3], pathDuration}};
}

namespace {
// Gives p1 at u = 0 and p2 at u = 1; p0 and p3 only set the direction of the curve at those two
// points.
Vector3 CatmullRom(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float u) {
  const float u2 = u * u, u3 = u2 * u;
  return (p1 * 2.0f + (p2 - p0) * u + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * u2 +
          (p1 * 3.0f - p0 - p2 * 3.0f + p3) * u3) *
         0.5f;
}
}  // namespace

// The bend's curve leaves along the run before it and joins the run after
// it; `share` of its length is measured on 20 samples.
PoseidonBullet::Bend PoseidonBullet::MeasureBend(const Part& p) {
  Bend b;
  for (int i = 0; i <= kBendResolution; ++i) {
    b.samples[static_cast<size_t>(i)] =
        CatmullRom(p.before, p.from, p.to, p.after, static_cast<float>(i) / kBendResolution);
    // The first sample has none before it, so lengths[0] stays 0 and the last entry is the whole
    // bend's length.
    if (i > 0)
      b.lengths[static_cast<size_t>(i)] =
          b.lengths[static_cast<size_t>(i - 1)] +
          Vector3::Distance(b.samples[static_cast<size_t>(i - 1)], b.samples[static_cast<size_t>(i)]);
  }
  return b;
}

// Equal steps of the curve's parameter cover unequal distances, so the share is looked up by
// length walked. If the bend is 2.0 long and the share 0.5, the wanted length is 1.0; between
// samples at 0.9 and 1.1 that gives the point halfway.
Vector3 PoseidonBullet::BendPoint(const Bend& b, const Part& p, float share) {
  const auto& samples = b.samples;
  const auto& lengths = b.lengths;
  const float want = std::clamp(share, 0.0f, 1.0f) * lengths.back();
  for (size_t i = 1; i < lengths.size(); ++i) {
    if (want <= lengths[i]) {
      const float span = lengths[i] - lengths[i - 1];
      // Two samples at the same place give a span of 0; the later one is taken instead of dividing
      // by it.
      return Vector3::Lerp(samples[i - 1], samples[i], span > 0 ? (want - lengths[i - 1]) / span : 1.0f);
    }
  }
  return p.to;
}

const PoseidonBullet::Track& PoseidonBullet::CurrentTrack() const {
  Track& t = track_;
  // The inputs are public fields that can change without notice, so their values are compared
  // rather than a flag kept. A bitwise difference such as 0 against -0 costs just a rebuild.
  if (t.built && std::memcmp(&t.geometry, &geometry, sizeof(StonePath)) == 0 &&
      std::memcmp(&t.pathDuration, &pathDuration, sizeof(float)) == 0 && t.isCoop == isCoop)
    return t;
  t.geometry = geometry;
  t.pathDuration = pathDuration;
  t.isCoop = isCoop;
  t.legs = Parts();
  t.bends.assign(t.legs.size(), Bend{});
  for (size_t i = 0; i < t.legs.size(); ++i)
    if (t.legs[i].curved) t.bends[i] = MeasureBend(t.legs[i]);
  t.built = true;
  return t;
}

std::vector<float> PoseidonBullet::PartEnds() const {
  std::vector<float> ends;
  for (const Part& p : Parts()) ends.push_back(p.end);
  return ends;
}

// Finds the leg that contains t and how far along it t lies. With a duration of 7, t = 2.02 falls
// in the second leg, from 1.62 to 2.42, so the share is 0.5. A negative t gives the start of the
// run, and a t past the end gives the last path point.
Vector3 PoseidonBullet::PositionAt(float t) const {
  const Track& track = CurrentTrack();
  float start = 0;
  for (size_t i = 0; i < track.legs.size(); ++i) {
    const Part& p = track.legs[i];
    if (t <= p.end) {
      const float len = p.end - start;
      // A duration of 0 makes legs without length, which must not reach the division below.
      if (len <= 0) return p.to;
      const float share = std::clamp((t - start) / len, 0.0f, 1.0f);
      return p.curved ? BendPoint(track.bends[i], p, share) : Vector3::Lerp(p.from, p.to, share);
    }
    start = p.end;
  }
  return geometry.path[3];
}

void PoseidonBullet::SetAndStartStone(int player, const StonePath& path, std::shared_ptr<PoseidonAttack> attack,
                                      bool coop, int tower, float duration, float tweenPosition) {
  userIndex = player;
  geometry = path;
  _poseidonAttack = std::move(attack);
  isCoop = coop;
  poseidonWaveTowerIndex = tower;
  pathDuration = duration;
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp
  // requires.
  elapsed_ = std::clamp(tweenPosition, 0.0f, std::max(0.0f, duration));
  rolling_ = true;
  // PositionAt reads the geometry, the duration and the co-op flag, so this comes after they are
  // set.
  transform().SetPosition(PositionAt(elapsed_));
}

void PoseidonBullet::FixedUpdate() {
  if (!rolling_) return;
  elapsed_ += platform::engine::Runtime::Current()->time().deltaTime();
  transform().SetPosition(PositionAt(elapsed_));
  if (elapsed_ >= pathDuration) Finish();
}

ReconnectionWaveSerializable PoseidonBullet::GetReconnectionData() const {
  return {elapsed_, pathDuration, false, poseidonWaveTowerIndex};
}

void PoseidonBullet::Finish() {
  if (!rolling_) return;
  // Cleared first, so a second finish does nothing.
  rolling_ = false;
  _poseidonAttack.reset();
  if (waves) waves->Remove(*this);
}

void PoseidonBullet::OnTriggerEnter(platform::physics::Collider& other) {
  // Stones started by ClientSpawnPoseidonWave hold no attack and stop here.
  if (!rolling_ || !_poseidonAttack) return;
  auto& a = *_poseidonAttack;
  const auto& ctx = a.context();
  if (!ctx.role.serverActive) return;
  // One draw for every entering object, enemy or not.
  const float chance = static_cast<float>(
      ctx.Match().CriticalRate() +
      ctx.Match().CriticalChanceAddition(static_cast<int>(core::UnitName::POSEIDON), userIndex));
  const bool critical = ctx.Random().CriticalChanceRandomNext(userIndex, chance);
  ctx.Network().SetCriticalHitState(userIndex, poseidonWaveTowerIndex, critical);
  if (enemies::Enemy* e = Throw::EnemyOf(other))
    if (EnemyTarget* target = ctx.Targets().Target(e)) a.Damage(*target, critical, poseidonWaveTowerIndex, false);
}

// ---- the sides' stones ----

PoseidonBullet* PoseidonWaves::Take(Vector3 at) {
  if (!spawner_) return nullptr;
  platform::engine::GameObject* obj = spawner_->SpawnEffect({"PoseidonWave", {}}, at);
  return obj ? obj->GetComponent<PoseidonBullet>() : nullptr;
}

PoseidonBullet* PoseidonWaves::SpawnPoseidonWave(int p, float duration, std::shared_ptr<PoseidonAttack> attack, bool,
                                                 int tower, bool isCoop) {
  if (!attack || !attack->context().role.serverActive) {
    platform::log::Warn("PoseidonWaves::SpawnPoseidonWave called when the server was not active");
    return nullptr;
  }
  const int side = p == 0 ? 0 : 1;
  const StonePath& path = paths[static_cast<size_t>(side)];
  PoseidonBullet* stone = Take(isCoop ? path.path[1] : path.path[0]);
  if (!stone) return nullptr;
  // Sent only once a stone was obtained, so a failed take announces nothing, and before the attack
  // is moved into the stone below.
  attack->context().Network().RpcSpawnPoseidonWave(p, duration, isCoop);
  stone->SetAndStartStone(p, path, std::move(attack), isCoop, tower, duration, 0);
  stone->waves = this;
  stone->joinedList = side;
  activePoseidonWaves[static_cast<size_t>(side)].emplace_back(stone);
  return stone;
}

PoseidonBullet* PoseidonWaves::ClientSpawnPoseidonWave(int p, int localPlayerIndex, float duration, bool isCoop,
                                                       int tower, float tweenPosition) {
  // The view picks the path and the thrower picks the list. With local player 1, a wave of player
  // 1 runs on paths[0] but is listed under 1.
  const int view = p == localPlayerIndex ? 0 : 1;
  const StonePath& path = paths[static_cast<size_t>(view)];
  PoseidonBullet* stone = Take(isCoop ? path.path[1] : path.path[0]);
  if (!stone) return nullptr;
  stone->SetAndStartStone(isCoop ? p : view, path, nullptr, isCoop, tower, duration, tweenPosition);
  // Listed under the thrower's index; the stone remembers which list that is.
  const int list = p == 0 ? 0 : 1;
  stone->waves = this;
  stone->joinedList = list;
  activePoseidonWaves[static_cast<size_t>(list)].emplace_back(stone);
  return stone;
}

ReconnectionPoseidonWavesSerializable PoseidonWaves::GetReconnectionPoseidonWaves() const {
  ReconnectionPoseidonWavesSerializable out;
  for (size_t side = 0; side < 2; ++side)
    for (const auto& r : activePoseidonWaves[side])
      if (PoseidonBullet* s = r.get()) (side == 0 ? out.user1Waves : out.user2Waves).push_back(s->GetReconnectionData());
  return out;
}

// Adds to the stones already listed, and each one resumes at its recorded time. A wave for which
// no stone can be taken is skipped.
void PoseidonWaves::ReconnectionSyncPoseidonWaves(const ReconnectionPoseidonWavesSerializable& data,
                                                  int localPlayerIndex, bool isCoop) {
  for (const auto& w : data.user1Waves)
    ClientSpawnPoseidonWave(0, localPlayerIndex, w.pathDuration, isCoop, w.poseidonWaveTowerIndex, w.tweenPosition);
  for (const auto& w : data.user2Waves)
    ClientSpawnPoseidonWave(1, localPlayerIndex, w.pathDuration, isCoop, w.poseidonWaveTowerIndex, w.tweenPosition);
}

void PoseidonWaves::Remove(PoseidonBullet& stone) {
  // A stone that has left its list is not recycled a second time.
  if (stone.joinedList < 0) return;
  auto& list = activePoseidonWaves[static_cast<size_t>(stone.joinedList)];
  // References whose stone no longer exists are dropped in the same sweep.
  std::erase_if(list, [&](const auto& r) { return r.get() == &stone || !r.get(); });
  stone.joinedList = -1;
  if (spawner_) spawner_->RecycleObject(&stone.gameObject(), false);
}

void PoseidonWaves::ClearAllPoseidonWaves() {
  for (auto& list : activePoseidonWaves) {
    auto stones = list;  // each finish edits the list it joined
    for (auto& r : stones)
      if (PoseidonBullet* s = r.get()) s->Finish();
    list.clear();
  }
}

}  // namespace battle::abilities
