/*
 * Paints the battle effects' sprites in code, builds their widgets through tagged factories and
 * lends them out from a pool. RegisterBattleEffects gives the pool its factories; Spawn then
 * reuses or builds an object, places it and turns it on, after which the caller starts the
 * effect's component, whose animation or flight normally ends in RecycleObject. Positions are kept
 * in world space and turned into fractions of the view through the pool's camera. Objects come
 * back with the state their last use left, so whatever a use changes must be reset on return or at
 * the next launch. Separately, the light document loaded into BattleVisuals decides how the arena
 * background looks.
 */
#include "battle/screen/battle_effects.h"

#include <cmath>
#include <fstream>
#include <tuple>

#include "battle/screen/battle_ui_manager.h"
#include "battle/units/unit.h"
#include "core/assets/addressable_handler.h"
#include "platform/ui/material.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/base/settings_store.h"
#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"
#include "platform/tween/runner.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen.h"
#include "platform/ui/sprites.h"

namespace battle::screen {

namespace ui = platform::ui;
using platform::Color;
using platform::Vector2;
using platform::Vector3;
using platform::engine::GameObject;

// ---------------------------------------------------------------- visuals

BattleVisuals& BattleVisuals::Of(platform::engine::Runtime& runtime) { return runtime.OwnedSlot<BattleVisuals>(); }

// Returns the problems found, empty when there are none. A missing or unparsable file returns
// before the visuals are touched, so the earlier light stays. A document that parses replaces the
// light even when reading it reported errors.
std::vector<std::string> BattleVisuals::Load(platform::engine::Runtime& runtime, const std::string& dataFolder) {
  const std::string file = dataFolder + "/visuals/light_data.json";
  std::ifstream in(file, std::ios::binary);
  if (!in) return {file + ": missing; default light kept"};
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto doc = platform::json::Parse<nlohmann::json>(text);
  if (!doc.ok()) return {file + ": " + doc.error().message + "; default light kept"};
  BattleVisuals& v = Of(runtime);
  v.light = core::ReadLightDocument(doc.value());
  return v.light.errors;
}

// Two routes: OceanFloor with a named texture gets a plain sprite, and everything else, OceanFloor
// without a name included, gets a material filled by the arena's effect.
void ApplyArenaBackground(ui::Image& background, const BattleVisuals& visuals) {
  const auto& effects = visuals.light.arenaEffects;
  if (visuals.arena == core::Arenas::OceanFloor && !effects.oceanMaterial.empty()) {
    const std::string sprite = core::AddressableHandler::GetTexture(effects.oceanMaterial);
    // The white pixel is the handler's answer for a texture it cannot give. The background then
    // keeps its present sprite instead of turning blank white.
    if (sprite != core::AddressableHandler::whitePixel) background.SetSprite(sprite);
    return;
  }
  // A new material for each call, so the parameters written here cannot change another image that
  // holds an earlier one.
  auto material = std::make_shared<ui::Material>("ArenaBackground");
  // Must run before the tint below, which reads the colour this call writes. At a weight of 0.35 a
  // channel of 0.2 tints the board by 1 - 0.8 * 0.35 = 0.72.
  effects.SetArenaEffect(visuals.arena, *material);
  background.SetSharedMaterial(material);
  // A wash of the effect's colour over the board's own.
  background.SetTint(Color::Lerp(Color::white(), material->GetColor(core::ArenaEffectData::Color), 0.35f));
}

// ---------------------------------------------------------------- art

namespace {

// Names the frames prefix0, prefix1 and so on. Prefix and count must agree with what BakeEffectArt
// adds: a count of 6 asks for fx_burst_0 to fx_burst_5.
SpriteAnimationSheet MakeSheet(const std::string& prefix, int frames, int fps) {
  SpriteAnimationSheet s;
  for (int i = 0; i < frames; ++i) s.spriteSheet.push_back(prefix + std::to_string(i));
  s.framesPerSecond = fps;
  return s;
}

}  // namespace

// The sheet is static because animators keep a pointer to it; a sheet returned by value would
// leave them pointing at a dead object. The two sheets below follow the same rule.
const SpriteAnimationSheet& BurstSheet() {
  static const SpriteAnimationSheet s = MakeSheet("fx_burst_", 6, 24);
  return s;
}
const SpriteAnimationSheet& SparkleSheet() {
  static const SpriteAnimationSheet s = MakeSheet("fx_sparkle_", 4, 12);
  return s;
}
const SpriteAnimationSheet& BeamSheet() {
  static const SpriteAnimationSheet s = MakeSheet("fx_beam_", 4, 24);
  return s;
}

// The first burst frame stands for the whole set: if the catalogue has it, nothing is baked again.
// The shapes are mostly white so that each image's colour can tint them.
void BakeEffectArt(ui::SpriteCatalog& sprites) {
  if (sprites.Has("fx_burst_0")) return;
  // Burst: a ring that grows and fades.
  for (int i = 0; i < 6; ++i) {
    const int d = 64;
    ui::Pixels p(d, d, 0);
    // Runs from 1/6 to 1. The first frame has an outer radius of about 14.7 pixels, an inner one
    // of 8.8 and an alpha of 0.87; the last has 32, 27.2 and 0.2, so the ring widens, thins in
    // proportion and fades.
    const float t = static_cast<float>(i + 1) / 6.0f;
    const float outer = 0.5f * d * (0.35f + 0.65f * t), inner = outer * (0.55f + 0.3f * t);
    const float alpha = 1.0f - 0.8f * t;
    for (int y = 0; y < d; ++y)
      for (int x = 0; x < d; ++x) {
        const float r = std::hypot(static_cast<float>(x) + 0.5f - d / 2.0f, static_cast<float>(y) + 0.5f - d / 2.0f);
        // Distance in pixels to the nearer rim, cut to 0..1. It is negative outside the ring, and
        // the last pixel before either rim gets partial alpha, which smooths the edge.
        const float edge = std::clamp(std::min(outer - r, r - inner), 0.0f, 1.0f);
        if (edge > 0) p.at(x, y) = ui::PackColor({1, 1, 1, alpha * edge});
      }
    sprites.AddSprite("fx_burst_" + std::to_string(i), std::move(p));
  }
  // Sparkle: a small four-point star turning.
  for (int i = 0; i < 4; ++i) {
    const int d = 32;
    ui::Pixels p(d, d, 0);
    // 0.3927 radians is 22.5 degrees. The star repeats every 90 degrees, so four steps make a full
    // cycle and the last frame leads back into the first without a jump.
    const float a0 = static_cast<float>(i) * 0.3927f;
    for (int y = 0; y < d; ++y)
      for (int x = 0; x < d; ++x) {
        const float dx = static_cast<float>(x) + 0.5f - d / 2.0f, dy = static_cast<float>(y) + 0.5f - d / 2.0f;
        const float r = std::hypot(dx, dy), a = std::atan2(dy, dx) - a0;
        // The cosine of twice the angle peaks four times a turn, and the eighth power narrows
        // those peaks into points. The star reaches 16 pixels along an arm and 4 between two arms.
        const float arm = (d / 2.0f) * (0.25f + 0.75f * std::pow(std::abs(std::cos(2 * a)), 8.0f));
        if (r < arm) p.at(x, y) = ui::PackColor({1, 1, 1, 1 - r / (d / 2.0f)});
      }
    sprites.AddSprite("fx_sparkle_" + std::to_string(i), std::move(p));
  }
  for (int i = 0; i < 4; ++i) {
    ui::Pixels p(32, 8, 0);
    // Dashes four pixels long with four clear pixels between them. Alpha falls off from the middle
    // rows to the edges: 0.875 in rows 3 and 4, 0.125 in rows 0 and 7.
    for (int x = 0; x < 32; ++x)
      for (int y = 0; y < 8; ++y)
        if (((x + i * 8) / 4) % 2 == 0) p.at(x, y) = ui::PackColor({1, 1, 1, 1 - std::abs(y - 3.5f) / 4});
    sprites.AddSprite("fx_beam_" + std::to_string(i), std::move(p));
  }
  sprites.AddSprite("fx_ring", ui::bake::Circle(64, Color::clear(), Color::white(), 5));
  sprites.AddSprite("fx_star", ui::bake::Triangle(24, 24, Color::white()));
  sprites.AddSprite("fx_heart", ui::bake::Circle(20, {1, 0.45f, 0.7f, 1}));
}

// ---------------------------------------------------------------- pool

GameObject* EffectPool::Spawn(const std::string& tag, Vector3 world) {
  // Takes the most recently returned object of the tag, or asks the factory when none is free. An
  // unknown tag or a factory that builds nothing gives nullptr, so callers must check the result.
  GameObject* go = nullptr;
  auto& free = free_[tag];
  if (!free.empty()) {
    go = free.back();
    free.pop_back();
  } else {
    auto it = factories_.find(tag);
    if (it == factories_.end()) return nullptr;
    go = it->second(layer_);
    if (!go) return nullptr;
  }
  // The tag is remembered so that RecycleObject knows which free list to use. The world position
  // is kept because RocketEffect reads its launch point back through SpawnedAt.
  live_[go] = tag;
  spawnedAt_[go] = world;
  // Placed before it is switched on, so a reused object does not become active at its last
  // position.
  Place(go, world);
  go->SetActive(true);
  go->transform().SetAsLastSibling();
  return go;
}

// Only a live object is taken back; a second call for the same object, or a foreign pointer, does
// nothing. Without that check an object could sit in the free list twice and be lent to two
// callers at once.
void EffectPool::RecycleObject(GameObject* object) {
  auto it = live_.find(object);
  if (it == live_.end()) return;
  // The tag is read through the iterator, so this has to come before the erase, which invalidates
  // it.
  free_[it->second].push_back(object);
  live_.erase(it);
  object->SetActive(false);
}

// Both anchors go to the same view point, which pins the object there as a fraction of its parent
// and lets it keep its own size. Without a camera the object stays where it is.
void EffectPool::Place(GameObject* object, Vector3 world) const {
  if (!camera_ || !object) return;
  const Vector2 at = camera_->WorldToView(world);
  ui::Rt(*object).SetAnchors(at, at);
}

// Where the object was last spawned, not where it is now: neither Place nor RecycleObject changes
// the entry. An object this pool never spawned gives the origin.
Vector3 EffectPool::SpawnedAt(GameObject* object) const {
  auto it = spawnedAt_.find(object);
  return it == spawnedAt_.end() ? Vector3{} : it->second;
}

// Looks the tag up with find, since the index operator would add an empty list for a tag that was
// merely asked about.
size_t EffectPool::freeCount(const std::string& tag) const {
  auto it = free_.find(tag);
  return it == free_.end() ? 0 : it->second.size();
}

// ---------------------------------------------------------------- one-shots

void OneShotEffect::SetAnimationActive() {
  // With no animator there is no end to wait for, so the object goes back at once instead of
  // staying live for good.
  if (!animator) return Recycle();
  // The end handler is cleared by each play, so it is added before each.
  animator->OnAnimationEnd = [this] { Recycle(); };
  animator->Play(false, false, true);
}

void OneShotEffect::Recycle() {
  if (pool_) pool_->RecycleObject(&gameObject());
}

// A boss index is a position in this table, so reordering the rows or inserting one in the middle
// changes which boss gets which colour.
ColorSelectionBossDeathEffect::ColorSelectionBossDeathEffect() {
  // One entry per boss index.
  const std::array<std::pair<const char*, Color>, 9> bosses{{
      {"RocketLauncher", {1.0f, 0.45f, 0.1f, 1}},
      {"Sumo", {0.95f, 0.8f, 0.3f, 1}},
      {"Magician", {0.6f, 0.3f, 1.0f, 1}},
      {"TrojanUnicorn", {1.0f, 0.6f, 0.9f, 1}},
      {"SwitchWitch", {0.35f, 0.9f, 0.4f, 1}},
      {"SleepingBeauty", {1.0f, 0.5f, 0.75f, 1}},
      {"Ghost", {0.75f, 0.9f, 1.0f, 1}},
      {"CoopFinalBoss", {0.9f, 0.15f, 0.15f, 1}},
      {"PuppeteerBoss", {0.7f, 0.55f, 0.35f, 1}},
  }};
  // Bosses at odd indices play their burst a quarter faster than those at even ones.
  for (size_t i = 0; i < bosses.size(); ++i)
    bossColors.push_back({bosses[i].first, static_cast<int>(i), {bosses[i].second}, i % 2 ? 1.25f : 1.0f});
}

// Tints the image and gives the animator a copy of the base sheet at the boss's speed. The
// animator keeps a pointer to `scaled`, so the caller must own it for as long as the animator uses
// it. An index outside the table changes nothing, and a reused effect then keeps its previous
// look.
void ColorSelectionBossDeathEffect::ApplyChangesOnPrefab(int bossIndex, ui::Image* image, SpriteAnimator* animator,
                                                         const SpriteAnimationSheet& base,
                                                         SpriteAnimationSheet& scaled) const {
  if (bossIndex < 0 || bossIndex >= static_cast<int>(bossColors.size())) return;
  const BossColors& entry = bossColors[static_cast<size_t>(bossIndex)];
  if (image && !entry.colors.empty()) image->SetColor(entry.colors.front());
  scaled = base;
  // Rounded, and never below one frame a second. The burst's 24 becomes 30 at a speed of 1.25.
  scaled.framesPerSecond = std::max(1, static_cast<int>(std::lround(static_cast<float>(base.framesPerSecond) * entry.speed)));
  if (animator) animator->spriteAnimSheet = &scaled;
}

// The scaled copy lives in the effect's own sheet_, so the shared static burst sheet is never
// altered and the animator's pointer lasts as long as the effect. Call it before the animation
// starts.
void BossDeathEffect::ApplyBossColor(int bossIndex) {
  _colorSelectionBossDeathEffect.ApplyChangesOnPrefab(bossIndex, image, animator, BurstSheet(), sheet_);
}

void BossDeathEffect::StopParticle() {
  // With the handler gone, the end of the animation no longer returns the object to the pool; the
  // caller has to see to that.
  if (animator) animator->OnAnimationEnd = nullptr;
  if (image) image->SetSprite("");
}

void BossStartEffect::MoveToBossPosition(Vector3 bossPosition, Vector3 from) {
  // A reused object may still have a flight running, and two tweens would both write its position.
  move_.Kill();
  at_ = from;
  if (pool_) pool_->Place(&gameObject(), at_);
  // The callbacks hold a Ref rather than `this`, because the tween belongs to the runtime and can
  // outlive the component. Each one checks it before use.
  platform::engine::Ref<BossStartEffect> self(this);
  move_ = runtime().tweens().Value<Vector3>(from, bossPosition, MOVE_SECONDS, [self](Vector3 p) {
    if (auto* s = self.get()) {
      s->at_ = p;
      if (s->pool_) s->pool_->Place(&s->gameObject(), p);
    }
  });
  // A cubic ease-in: slow at the start, fastest on arrival, which is also the moment the object is
  // recycled.
  move_.SetEase(platform::tween::Ease::InCubic);
  move_.OnComplete([self] {
    if (auto* s = self.get()) s->Recycle();
  });
}

void BossStartEffect::Recycle() {
  if (pool_) pool_->RecycleObject(&gameObject());
}

// Stores the base width-to-height ratio divided by the screen's, so a screen narrower than the
// base gives more than 1. A screen without a size yet is skipped, which avoids dividing by zero
// and leaves the stored value alone.
void CameraResize::Awake() {
  const auto& screen = ui::Screen::Of(runtime());
  if (screen.width() <= 0 || screen.height() <= 0) return;
  runtime().settings().SetFloat("DeviceRatioDiff",
                                baseWHRatio / (static_cast<float>(screen.width()) / static_cast<float>(screen.height())));
}

// ---------------------------------------------------------------- arena projectile

float AngleBetweenVector2(Vector2 from, Vector2 to) {
  const Vector2 up{0, 1};
  const Vector2 d{to.x - from.x, to.y - from.y};
  const float len = std::sqrt(d.x * d.x + d.y * d.y);
  if (len * 1.0f < 1e-15f) return 0;
  // Rounding can push the quotient just past 1, where acos would return NaN.
  const float cosine = std::clamp((up.x * d.x + up.y * d.y) / len, -1.0f, 1.0f);
  const float angle = std::acos(cosine) * 57.29578f;
  return to.x < from.x ? -angle : angle;
}

float ArenaProjectile::FlightSeconds(float d) { return 0.5f + std::clamp((d - 1.77f) / 8.798941f, 0.0f, 1.0f); }

void ArenaProjectile::SetPosition(Vector3 p) {
  at_ = p;
  if (pool_) pool_->Place(&gameObject(), p);
}

// Chooses the sheets before a launch. An arena without a case keeps the sheets already set, which
// on a pooled projectile may come from its last use.
void ArenaProjectile::SetGraphics(core::Arenas arena, int subState) {
  // Cleared first because a pooled projectile may still carry the flag from an earlier launch.
  specialCase = false;
  auto set = [](SpriteAnimator* a, const SpriteAnimationSheet* s) {
    if (a) a->spriteAnimSheet = s;
  };
  switch (arena) {
    case core::Arenas::LavaPit:
      set(_projectileSpriteAnimator, lavaPitSpawnProjectileSheet);
      set(_explosionSpriteAnimator, lavaPitSpawnExplosionSheet);
      break;
    case core::Arenas::SkyRise:
      if (subState != 0) {
        set(_projectileSpriteAnimator, oceanFloorLevelUpSpawnProjectileSheet);
        // Makes the landing in FireProjectile play the separate particle instead of the explosion
        // animator, which is why no explosion sheet is set here.
        specialCase = true;
      } else {
        set(_projectileSpriteAnimator, oceanFloorShuffleSpawnProjectileSheet);
        set(_explosionSpriteAnimator, oceanFloorShuffleSpawnExplosionSheet);
      }
      break;
    case core::Arenas::ToxicSwamp:
      set(_projectileSpriteAnimator, toxicSpawnProjectileSheet);
      set(_explosionSpriteAnimator, toxicSpawnExplosionSheet);
      break;
    default: break;
  }
}

// Flies from at_, so SetPosition must be called first: Spawn places the object but does not set
// at_. The target's position is read once, and a unit that moves during the flight is not
// followed.
void ArenaProjectile::FireProjectile(std::function<void(units::Unit&, int)> effectAction, int playerIndex,
                                     units::Unit& targetUnit) {
  movementTween_.Kill();
  const Vector3 target = targetUnit.WorldPosition();
  const float d = std::sqrt((target.x - at_.x) * (target.x - at_.x) + (target.y - at_.y) * (target.y - at_.y) +
                            (target.z - at_.z) * (target.z - at_.z));
  const float duration = FlightSeconds(d);
  // Uses x and z, the ground plane; height plays no part in the heading. The angle is negated
  // below because it grows clockwise while a positive turn about z goes counter-clockwise.
  const float angle = AngleBetweenVector2({at_.x, at_.z}, {target.x, target.z});
  if (_projectileSpriteAnimator) _projectileSpriteAnimator->gameObject().SetActive(true);
  // ReturnToPool does not hide the explosion, so it has to be hidden here before the object flies
  // again.
  if (_explosionSpriteAnimator) _explosionSpriteAnimator->gameObject().SetActive(false);
  // Seen from above: the turn about the up axis is a turn in the screen plane.
  if (projectileGFXTransfrom) projectileGFXTransfrom->transform().SetLocalEulerAngles({0, 0, -angle});
  platform::engine::Ref<ArenaProjectile> self(this);
  const Vector3 end{target.x, target.y + 2.5f, target.z};
  movementTween_ = runtime().tweens().Jump(
      [self] { return self ? self->at_ : Vector3{}; },
      [self](Vector3 p) {
        if (auto* s = self.get()) s->SetPosition(p);
      },
      end, 1, 1, duration);
  // The unit can be destroyed or switched off during the flight. The action is then skipped, but
  // the landing animation still plays and the projectile still returns to the pool.
  platform::engine::Ref<units::Unit> unit(&targetUnit);
  movementTween_.OnComplete([self, unit, effectAction = std::move(effectAction), playerIndex] {
    auto* s = self.get();
    if (!s) return;
    if (auto* u = unit.get(); u && u->IsActive() && effectAction) effectAction(*u, playerIndex);
    if (s->_projectileSpriteAnimator) s->_projectileSpriteAnimator->gameObject().SetActive(false);
    if (s->specialCase && s->oceanFloorExplosionParticle) {
      SpriteAnimator* p = s->oceanFloorExplosionParticle;
      p->gameObject().SetActive(true);
      // The end handler is set before Play, since each play clears it. Holding the raw pointer
      // relies on the animator being a child of this projectile's object, as the factory builds
      // it.
      p->OnAnimationEnd = [s] {
        s->oceanFloorExplosionParticle->gameObject().SetActive(false);
        s->ReturnToPool();
      };
      p->Play(false, false, true);
    } else if (s->_explosionSpriteAnimator) {
      SpriteAnimator* e = s->_explosionSpriteAnimator;
      e->gameObject().SetActive(true);
      e->OnAnimationEnd = [s] { s->ReturnToPool(); };
      e->Play(true, false, true);
    } else {
      s->ReturnToPool();
    }
  });
}

void ArenaProjectile::ReturnToPool() {
  // The landing hid the flight graphic; it is shown again here so that the next spawn starts with
  // it visible.
  if (_projectileSpriteAnimator) _projectileSpriteAnimator->gameObject().SetActive(true);
  if (pool_) pool_->RecycleObject(&gameObject());
}


// ---------------------------------------------------------------- rockets and beams

void PlaceAt(const EffectPool& pool, GameObject& widget, Vector3 world) {
  // Anchors are fractions of the widget's parent, so the point is right only if that parent fills
  // the layer. The rocket and the beam see to this with CoverLayer.
  if (!pool.camera()) return;
  const Vector2 at = pool.camera()->WorldToView(world);
  ui::Rt(widget).SetAnchors(at, at);
}

namespace {
// The effect's own object covers the layer, so its parts sit at view points.
void CoverLayer(GameObject& go) {
  // Spawn pins the object to a single point each time it is lent out, so this must run again at
  // every launch and not just once in the factory.
  ui::Rt(go).SetAnchors({0, 0}, {1, 1});
  ui::Rt(go).SetSizeDelta({0, 0});
  ui::Rt(go).SetAnchoredPosition({0, 0});
}
}  // namespace

void RocketEffect::SetRocketeerTexture() {
  // The material is made on first use and then kept; later launches only write the index again.
  if (!sharedMaterialBlock) sharedMaterialBlock = std::make_shared<ui::Material>("Rocketeer");
  core::SetTextureIndex(*sharedMaterialBlock, ROCKETEER);
}

// Shows the target mark, flies the rocket level at 10 units above the ground positions and plays
// the success or fail burst on landing. The start comes from SpawnedAt, so the object must have
// come from the pool's Spawn. The returned tween covers the flight but not the burst that follows
// it.
platform::tween::Tween RocketEffect::FireProjectile(std::function<void(units::Unit&, bool)> effectAction, bool success,
                                                    units::Unit& targetUnit, float duration, float additionToBullseye,
                                                    int, bool isRotate, bool isCustomScale, bool isRocketeer) {
  CoverLayer(gameObject());
  if (isRocketeer) SetRocketeerTexture();
  // Launched from above where the spawn front placed it.
  start_ = pool_ ? pool_->SpawnedAt(&gameObject()) : Vector3{};
  const Vector3 p = targetUnit.WorldPosition();
  if (bullsEye && pool_) {
    PlaceAt(*pool_, *bullsEye, {p.x, p.y + additionToBullseye, p.z});
    bullsEye->SetActive(true);
  }
  body_ = {start_.x, start_.y + 10, start_.z};
  if (rocketeerObject && pool_) {
    rocketeerObject->SetActive(true);
    PlaceAt(*pool_, *rocketeerObject, body_);
  }
  // Both tweens of an earlier launch are stopped, or they would go on moving and scaling the
  // reused rocket.
  movementTween.Kill();
  scaleTween.Kill();
  const float angle = AngleBetweenVector2({start_.x, start_.z}, {p.x, p.z});
  if (isRotate && rocketeerObject) rocketeerObject->transform().SetLocalEulerAngles({0, 0, -angle});
  platform::engine::Ref<RocketEffect> self(this);
  if (isCustomScale && rocketeerObject) {
    auto setScale = [self](float v) {
      if (auto* s = self.get(); s && s->rocketeerObject) ui::Rt(*s->rocketeerObject).SetLocalScale({v, v});
    };
    // Grows to 1.7 in the first half of the flight and shrinks back to 1 in the second: a 2 second
    // flight is largest after 1 second. The second tween is stored in the same field, so a new
    // launch can stop whichever half is running.
    scaleTween = runtime().tweens().Value<float>(1.0f, 1.7f, duration * 0.5f, setScale);
    scaleTween.OnComplete([self, setScale, duration] {
      if (auto* s = self.get()) s->scaleTween = s->runtime().tweens().Value<float>(1.7f, 1.0f, duration * 0.5f, setScale);
    });
  }
  movementTween = runtime().tweens().Jump(
      [self] { return self ? self->body_ : Vector3{}; },
      [self](Vector3 v) {
        if (auto* s = self.get()) {
          s->body_ = v;
          if (s->rocketeerObject && s->pool_) PlaceAt(*s->pool_, *s->rocketeerObject, v);
        }
      },
      {p.x, p.y + 10, p.z}, 1, 1, duration);
  movementTween.SetEase(easeFunction);
  platform::engine::Ref<units::Unit> unit(&targetUnit);
  // The action also runs for a failed shot, with `success` false, but not if the unit is gone or
  // inactive. The landing point is the one captured at launch, so the burst appears there even if
  // the unit has moved.
  movementTween.OnComplete([self, unit, effectAction = std::move(effectAction), success, p] {
    auto* s = self.get();
    if (!s) return;
    if (auto* u = unit.get(); u && u->IsActive() && effectAction) effectAction(*u, success);
    if (s->bullsEye) s->bullsEye->SetActive(false);
    SpriteAnimator* impact = success ? s->successSuccessParticles : s->failParticles;
    if (impact && s->pool_) {
      PlaceAt(*s->pool_, impact->gameObject(), {p.x, p.y + 2.5f, p.z});
      impact->gameObject().SetActive(true);
      impact->OnAnimationEnd = [s] { s->Recycle(); };
      impact->Play(false, false, true);
    } else {
      s->Recycle();
    }
    if (s->rocketeerObject) {
      // The turn is undone because the object is reused, and a later launch with isRotate off
      // would otherwise keep this heading.
      s->rocketeerObject->transform().SetLocalEulerAngles({0, 0, 0});
      s->rocketeerObject->SetActive(false);
    }
  });
  return movementTween;
}

// Restores the state a fresh object has: both bursts hidden and the target mark on. The counter
// goes up with each call, even one the pool ignores because the object is already back.
void RocketEffect::Recycle() {
  for (SpriteAnimator* impact : {successSuccessParticles, failParticles})
    if (impact) impact->gameObject().SetActive(false);
  if (bullsEye) bullsEye->SetActive(true);
  ++recycles_;
  platform::log::Debug("Recycled properly");
  if (pool_) pool_->RecycleObject(&gameObject());
}

void VFXLineRenderer::SetRenderPositions(GameObject* from, GameObject* to, bool disableWhenTargetInactive) {
  SetRenderPositions(std::vector<GameObject*>{from, to}, disableWhenTargetInactive);
}

// The beam follows either fixed points or objects, never both. Fixed points win wherever the two
// lists are read, so each setter clears the other list.
void VFXLineRenderer::SetRenderPositions(const std::vector<Vector3>& points, bool disableWhenTargetInactive) {
  points_.clear();
  fixedPoints_ = points;
  disableOnTargetInactive = disableWhenTargetInactive;
}

void VFXLineRenderer::SetRenderPositions(const std::vector<GameObject*>& points, bool disableWhenTargetInactive) {
  fixedPoints_.clear();
  points_.clear();
  // Stored as Refs, so an object destroyed while the beam plays reads as null instead of dangling.
  for (GameObject* g : points) points_.emplace_back(g);
  disableOnTargetInactive = disableWhenTargetInactive;
}

// Also restores the default of stopping when the target goes. It does not end a running play.
void VFXLineRenderer::ClearRenderPositions() {
  points_.clear();
  fixedPoints_.clear();
  disableOnTargetInactive = true;
  if (renderer) renderer->gameObject().SetActive(false);
}

// Set the points first; this restarts the sheet from its first frame. The end handler is assigned
// on each play because Recycle clears it.
void VFXLineRenderer::Play() {
  CoverLayer(gameObject());
  OnAnimationEnd = [this] { Recycle(); };
  playing_ = true;
  i_ = 0;
  counter = 0;
}

void VFXLineRenderer::EndPlay() {
  playing_ = false;
  counter = 0;
  if (OnAnimationEnd) {
    // Calls a copy, because the handler runs Recycle, which sets OnAnimationEnd to null; that
    // would destroy the function while it is still executing.
    auto end = OnAnimationEnd;
    end();
  }
}

// Hides the hit marks and frees the object, but leaves the points in place until they are next set
// or cleared.
void VFXLineRenderer::Recycle() {
  for (auto& c : contactPoints)
    if (c.explosion) c.explosion->SetActive(false);
  OnAnimationEnd = nullptr;
  if (pool_) pool_->RecycleObject(&gameObject());
}

// Puts a hit mark on each point that has one and stretches the beam from the first point to the
// last. Points in between get their marks but do not bend the beam.
void VFXLineRenderer::PlacePoints() {
  if (!pool_ || !pool_->camera()) return;
  std::vector<Vector2> view;
  const size_t n = fixedPoints_.empty() ? points_.size() : fixedPoints_.size();
  for (size_t k = 0; k < n; ++k) {
    Vector3 w;
    if (!fixedPoints_.empty()) {
      w = fixedPoints_[k];
    } else {
      GameObject* g = points_[k].get();
      // A destroyed object is left out, and the beam joins what remains. With fewer than two
      // points left it is hidden.
      if (!g) continue;
      w = g->transform().position();
    }
    if (k < contactPoints.size() && contactPoints[k].explosion) {
      contactPoints[k].explosion->SetActive(true);
      PlaceAt(*pool_, *contactPoints[k].explosion, {w.x, w.y + contactPoints[k].offset, w.z});
    }
    view.push_back(pool_->camera()->WorldToView(w));
  }
  if (!renderer) return;
  if (view.size() < 2) {
    renderer->gameObject().SetActive(false);
    return;
  }
  // The beam from the first point to the last, in the layer's pixels.
  const ui::Rect r = pool_->layer()->rect();
  // Length and angle must be measured in pixels, because the view's fractions are scaled
  // differently in x and y. On a 1000 by 2000 layer, a step of (0.5, 0.5) is 500 by 1000 pixels:
  // about 1118 long at 63.4 degrees, where the fractions would say 45. The midpoint stays in
  // fractions, as anchors need it.
  const Vector2 a{view.front().x * r.width, view.front().y * r.height}, b{view.back().x * r.width, view.back().y * r.height};
  const Vector2 mid{(view.front().x + view.back().x) / 2, (view.front().y + view.back().y) / 2};
  ui::RectTransform& rt = ui::Rt(renderer->gameObject());
  rt.SetAnchors(mid, mid);
  rt.SetSizeDelta({(b - a).magnitude(), 12});
  renderer->gameObject().transform().SetLocalEulerAngles({0, 0, std::atan2(b.y - a.y, b.x - a.x) * 57.29578f});
  renderer->gameObject().SetActive(true);
}

// Playing runs the sheet once and ends through EndPlay; with `test` set and no play running, it
// loops the sheet at its own `fps` instead.
void VFXLineRenderer::Update() {
  const float dt = runtime().time().deltaTime();
  const int n = spriteAnimSheet ? static_cast<int>(spriteAnimSheet->spriteSheet.size()) : 0;
  // Only the second point counts as the target. An object that is missing, destroyed or inactive
  // in the hierarchy is gone.
  auto targetGone = [&] {
    if (fixedPoints_.size() > 1) return false;  // fixed points never go
    GameObject* target = points_.size() > 1 ? points_[1].get() : nullptr;
    return !target || !target->activeInHierarchy();
  };
  if (playing_) {
    // With the beam's four frames, indices 0 to 2 are drawn and the play ends at 3. A missing or
    // empty sheet makes n zero and ends here as well, before the sheet is dereferenced below.
    if (i_ >= n - 1) return EndPlay();  // the sheet's last frame is never drawn
    // A rate of zero or less falls back to one second a frame instead of dividing by zero.
    const float period = spriteAnimSheet->framesPerSecond > 0 ? 1.0f / static_cast<float>(spriteAnimSheet->framesPerSecond) : 1;
    // An update either draws a frame or adds its time, not both. At 24 frames a second and updates
    // of 1/60 second, the counter reaches 0.05 after three updates; the fourth draws and carries
    // about 0.008 over.
    if (counter >= period) {
      counter -= period;
      if (renderer) renderer->SetSprite(spriteAnimSheet->spriteSheet[static_cast<size_t>(i_)]);
      ++i_;
    } else {
      counter += dt;
    }
    PlacePoints();
    if (disableOnTargetInactive && targetGone()) EndPlay();
    return;
  }
  // The check for an empty sheet also guards the remainder by n below.
  if (!test || n == 0) return;
  counter += dt;
  if (counter >= 1.0f / fps) {
    counter -= 1.0f / fps;
    currentFrame = (currentFrame + 1) % n;
    if (renderer) renderer->SetSprite(spriteAnimSheet->spriteSheet[static_cast<size_t>(currentFrame)]);
  }
  PlacePoints();
  // Nothing to draw without two fixed points or a second object that still exists, so the beam is
  // hidden.
  if (fixedPoints_.size() < 2 && (points_.size() < 2 || !points_[1].get())) {
    if (renderer) renderer->gameObject().SetActive(false);
  } else if (disableOnTargetInactive && targetGone()) {
    if (renderer) renderer->gameObject().SetActive(false);
    for (auto& c : contactPoints)
      if (c.explosion) c.explosion->SetActive(false);
    counter = 0;
  }
}

// ---------------------------------------------------------------- factories

namespace {

GameObject* EffectObject(const std::string& name, ui::RectTransform* layer, Vector2 size) {
  GameObject* go = ui::CreateUiObject(name, layer);
  ui::Rt(*go).SetSizeDelta(size);
  return go;
}

// Effects lie above the board, so they are taken out of hit testing and do not catch touches meant
// for what is under them.
ui::Image* EffectImage(GameObject* go, Color colour) {
  auto* image = go->AddComponent<ui::Image>();
  image->SetColor(colour);
  image->raycastTarget = false;
  return image;
}

// Builds a single-image effect that plays its sheet once. The sheet is kept by address and must
// outlive the object, which the static sheets do. Nothing plays yet: the caller starts it after
// Spawn.
template <class T>
T* OneShot(EffectPool& pool, const std::string& name, ui::RectTransform* layer, Vector2 size, Color colour,
           const SpriteAnimationSheet& sheet) {
  GameObject* go = EffectObject(name, layer, size);
  ui::Image* image = EffectImage(go, colour);
  auto* animator = go->AddComponent<SpriteAnimator>();
  animator->spriteRenderer = image;
  animator->spriteAnimSheet = &sheet;
  animator->animateOnce = true;
  auto* effect = go->AddComponent<T>(&pool);
  effect->animator = animator;
  effect->image = image;
  return effect;
}

}  // namespace

// Registers how to build each tag; a factory runs when Spawn finds no free object of that tag. The
// factories hold the pool's address, so the pool must not move afterwards. The sprites they name
// come from BakeEffectArt.
void RegisterBattleEffects(EffectPool& pool) {
  EffectPool* p = &pool;
  pool.Register(kEnemyDeathFx, [p](ui::RectTransform* layer) {
    return &OneShot<EnemyDeathVfx>(*p, kEnemyDeathFx, layer, {70, 70}, {1, 0.85f, 0.6f, 1}, BurstSheet())->gameObject();
  });
  pool.Register(kBossDeathEffect, [p](ui::RectTransform* layer) {
    return &OneShot<BossDeathEffect>(*p, kBossDeathEffect, layer, {190, 190}, Color::white(), BurstSheet())
                ->gameObject();
  });
  pool.Register(kTrojanHorseDeathEffect, [p](ui::RectTransform* layer) {
    return &OneShot<OneShotEffect>(*p, kTrojanHorseDeathEffect, layer, {150, 150}, {1, 0.75f, 0.95f, 1}, BurstSheet())
                ->gameObject();
  });
  pool.Register(kMagicianEffect, [p](ui::RectTransform* layer) {
    return &OneShot<OneShotEffect>(*p, kMagicianEffect, layer, {60, 60}, {0.7f, 0.5f, 1, 1}, SparkleSheet())->gameObject();
  });
  pool.Register(kSleepingBeautyHeart, [p](ui::RectTransform* layer) {
    return &OneShot<OneShotEffect>(*p, kSleepingBeautyHeart, layer, {40, 40}, {1, 0.5f, 0.75f, 1}, SparkleSheet())
                ->gameObject();
  });
  // A still picture with no component, so nothing here ends it: whoever spawns it must hand it
  // back to the pool.
  pool.Register(kSleepingBeautyEffect, [](ui::RectTransform* layer) {
    GameObject* go = EffectObject(kSleepingBeautyEffect, layer, {48, 48});
    EffectImage(go, {1, 0.55f, 0.8f, 0.9f})->SetSprite("fx_heart");
    return go;
  });
  pool.Register(kBossStartEffect, [p](ui::RectTransform* layer) {
    GameObject* go = EffectObject(kBossStartEffect, layer, {30, 30});
    EffectImage(go, {1, 0.3f, 0.3f, 0.9f})->SetSprite("fx_sparkle_0");
    go->AddComponent<BossStartEffect>(p);
    return go;
  });
  // Three children under one object: the flight graphic, visible from the start, and the explosion
  // and the particle, hidden until FireProjectile lands.
  pool.Register(kArenaProjectile, [p](ui::RectTransform* layer) {
    GameObject* go = EffectObject(kArenaProjectile, layer, {50, 50});
    GameObject* flight = EffectObject("Flight", &ui::Rt(*go), {36, 36});
    auto* flightAnim = flight->AddComponent<SpriteAnimator>();
    flightAnim->spriteRenderer = EffectImage(flight, {0.6f, 1, 0.4f, 1});
    flightAnim->spriteAnimSheet = &SparkleSheet();
    GameObject* boom = EffectObject("Explosion", &ui::Rt(*go), {80, 80});
    auto* boomAnim = boom->AddComponent<SpriteAnimator>();
    boomAnim->spriteRenderer = EffectImage(boom, {0.7f, 1, 0.3f, 1});
    boomAnim->spriteAnimSheet = &BurstSheet();
    boomAnim->animateOnce = true;
    boom->SetActive(false);
    GameObject* particle = EffectObject("Particle", &ui::Rt(*go), {90, 90});
    auto* particleAnim = particle->AddComponent<SpriteAnimator>();
    particleAnim->spriteRenderer = EffectImage(particle, {0.4f, 0.8f, 1, 1});
    particleAnim->spriteAnimSheet = &BurstSheet();
    particleAnim->animateOnce = true;
    particle->SetActive(false);
    auto* projectile = go->AddComponent<ArenaProjectile>(p);
    projectile->_projectileSpriteAnimator = flightAnim;
    projectile->_explosionSpriteAnimator = boomAnim;
    projectile->oceanFloorExplosionParticle = particleAnim;
    projectile->projectileGFXTransfrom = flight;
    // These are the sheets SetGraphics picks from. They all point at the same sparkle, and the
    // explosions below at the same burst, so the arenas' projectiles look alike until a field gets
    // a sheet of its own.
    for (auto* s : {&projectile->toxicSpawnProjectileSheet, &projectile->lavaPitSpawnProjectileSheet,
                    &projectile->oceanFloorShuffleSpawnProjectileSheet,
                    &projectile->oceanFloorLevelUpSpawnProjectileSheet})
      *s = &SparkleSheet();
    for (auto* s : {&projectile->toxicSpawnExplosionSheet, &projectile->lavaPitSpawnExplosionSheet,
                    &projectile->oceanFloorShuffleSpawnExplosionSheet})
      *s = &BurstSheet();
    return go;
  });
  pool.Register(kRocketEffect, [p](ui::RectTransform* layer) {
    // Size zero, since CoverLayer stretches the object over the layer at launch. The parts are its
    // children and are placed by view point.
    GameObject* go = EffectObject(kRocketEffect, layer, {0, 0});
    auto* rocket = go->AddComponent<RocketEffect>(p);
    rocket->bullsEye = EffectObject("BullsEye", &ui::Rt(*go), {44, 44});
    EffectImage(rocket->bullsEye, {1, 0.25f, 0.2f, 0.9f})->SetSprite("fx_ring");
    rocket->rocketeerObject = EffectObject("Rocketeer", &ui::Rt(*go), {30, 30});
    EffectImage(rocket->rocketeerObject, {1, 0.8f, 0.3f, 1})->SetSprite("fx_star");
    rocket->rocketeerObject->SetActive(false);
    // Builds the two landing bursts alike and stores each animator in its own field; the flight's
    // `success` value decides which one plays.
    for (auto [field, name, colour] : {std::tuple{&rocket->successSuccessParticles, "Success", Color{0.5f, 1, 0.4f, 1}},
                                       std::tuple{&rocket->failParticles, "Fail", Color{0.6f, 0.6f, 0.6f, 1}}}) {
      GameObject* impact = EffectObject(name, &ui::Rt(*go), {90, 90});
      auto* anim = impact->AddComponent<SpriteAnimator>();
      anim->spriteRenderer = EffectImage(impact, colour);
      anim->spriteAnimSheet = &BurstSheet();
      anim->animateOnce = true;
      impact->SetActive(false);
      *field = anim;
    }
    return go;
  });
  pool.Register(kLineEffect, [p](ui::RectTransform* layer) {
    GameObject* go = EffectObject(kLineEffect, layer, {0, 0});
    auto* line = go->AddComponent<VFXLineRenderer>(p);
    GameObject* beam = EffectObject("Beam", &ui::Rt(*go), {10, 12});
    line->renderer = EffectImage(beam, {0.6f, 0.9f, 1, 1});
    line->renderer->SetSprite("fx_beam_0");
    line->spriteAnimSheet = &BeamSheet();
    beam->SetActive(false);
    // Eight hit marks, each drawn 0.5 units above its point. A beam with more points still runs to
    // its last one, but points after the eighth get no mark.
    for (int k = 0; k < 8; ++k) {
      GameObject* hit = EffectObject("Hit" + std::to_string(k), &ui::Rt(*go), {30, 30});
      EffectImage(hit, {0.7f, 0.95f, 1, 1})->SetSprite("fx_sparkle_0");
      hit->SetActive(false);
      line->contactPoints.push_back({hit, 0.5f});
    }
    return go;
  });
}

}  // namespace battle::screen
