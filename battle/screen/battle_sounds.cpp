/*
 * Decides which battle sounds to play by watching the match state. Boss spell sounds come from
 * comparing each boss's casting flag with the one remembered from the previous Sync, so Sync has
 * to be called repeatedly with a `now` that moves forward. Hit sounds are chosen per reported hit
 * from the unit most likely to have fired.
 */
#include "battle/screen/battle_sounds.h"

#include <algorithm>

#include "battle/enemies/active_targets.h"
#include "battle/enemies/boss.h"
#include "battle/enemies/enemy.h"
#include "battle/flow/match_scene.h"
#include "battle/flow/network_attack_sync.h"
#include "battle/units/networked_unit_manager.h"
#include "battle/units/unit.h"
#include "platform/engine/game_object.h"

namespace battle::screen {

using enemies::Boss;

// The values are clip, volume and delay in seconds. A boss without a case gets an empty clip,
// which Sync treats as silence.
BossSpellSound BossSpellSoundOf(int spellIndex) {
  namespace B = enemies::BossIndex;
  switch (spellIndex) {
    // The rocket launcher's sound waits for the rocket, 1.24 s into its cast.
    case B::RocketLauncher: return {"boss_rocklauncher_attack", 0.27f, 1.24f};
    case B::Sumo: return {"boss_sumo_attack", 0.2f, 0};
    case B::Magician: return {"boss_magician_attack", 0.2f, 0};
    case B::SwitchWitch: return {"boss_switchwitch_attack", 0.2f, 0};
    case B::SleepingBeauty: return {"boss_sleepingbeauty_attack", 0.16f, 0};
    default: return {};
  }
}

void BossSpellSounds::Play(const BossSpellSound& sound, core::CachedSFX slot) {
  if (auto* audio = core::AudioManager::Instance()) audio->PlaySfx(sound.clip, core::SFX::BossSpell, sound.volume, slot);
}

// Rebuilds the list of bosses on both sides and plays a sound when a flag turns from idle to
// casting. A delayed sound is queued: a rocket cast seen at now = 10.0 is due at 11.24. Null
// targets count as empty lists.
void BossSpellSounds::Sync(const enemies::ActiveTargets* targets, int localPlayerIndex, double now) {
  std::map<const Boss*, Seen> listed;
  if (targets) {
    for (int side = 0; side < 2; ++side) {
      for (const enemies::EnemyEntry& entry : targets->EnemyList(side)) {
        auto* boss = entry.enemy && entry.enemy->IsBoss() ? dynamic_cast<Boss*>(entry.enemy) : nullptr;
        if (!boss) continue;
        const auto before = seen_.find(boss);
        const bool casting = boss->IsCasting();
        // A boss first seen mid-cast (a reconnection) stays silent until its next cast.
        if (before != seen_.end() && casting && !before->second.casting) {
          const BossSpellSound sound = BossSpellSoundOf(boss->bossSpellIndex);
          // Each side has its own slot, so stopping one boss's sound leaves the other side's
          // alone.
          const auto slot = side == localPlayerIndex ? core::CachedSFX::UserBossAttack : core::CachedSFX::OpponentBossAttack;
          if (!sound.clip.empty() && sound.delay > 0) pending_.push_back({boss, now + sound.delay, sound, slot});
          else if (!sound.clip.empty()) Play(sound, slot);
        }
        listed[boss] = {platform::engine::Ref<Boss>(boss), side, casting};
      }
    }
  }
  // A boss gone from its list dead: its spell's sound stops, and a sound
  // still to come never plays.
  for (const auto& [key, s] : seen_) {
    if (listed.contains(key)) continue;
    const Boss* boss = s.boss.get();
    // A boss that left the list alive keeps its sound and its queued entry; a destroyed one, whose
    // reference is null, counts as dead.
    if (boss && boss->Health() > 0) continue;
    if (auto* audio = core::AudioManager::Instance())
      audio->StopTemporaryCacheClip(s.side == localPlayerIndex ? core::CachedSFX::UserBossAttack
                                                               : core::CachedSFX::OpponentBossAttack);
    std::erase_if(pending_, [key](const Pending& p) { return p.boss == key; });
  }
  // Replaced after the loop above, which still needs the previous bosses.
  seen_ = std::move(listed);
  for (auto it = pending_.begin(); it != pending_.end();) {
    // The small tolerance lets a sound due exactly now play despite rounding.
    if (now + 1e-9 < it->at) {
      ++it;
      continue;
    }
    Play(it->sound, it->slot);
    it = pending_.erase(it);
  }
}

// Returns the index of the first active unit targeting this enemy. Failing that, the unit with the
// latest attack timer is taken: timers 3.0, 5.5 and 4.0 pick the second, and a tie keeps the
// earlier slot. The result is -1 without attack data or a candidate.
int HitSounds::HitKind(flow::MatchScene& scene, int board, int enemyId) {
  const flow::NetworkAttackSync* attacks =
      scene.boardsNetwork() ? scene.boardsNetwork()->gameObject().GetComponent<flow::NetworkAttackSync>() : nullptr;
  if (!attacks) return -1;
  int latest = -1;
  double latestShot = 0;
  for (int t = 0; t < flow::NetworkAttackSync::SLOTS; ++t) {
    const units::Unit& unit = scene.unit(board, t);
    if (!unit.IsActive() || unit.IsEmptyUnit()) continue;
    if (attacks->GetSyncTargetedEnemyId(board, t) == enemyId) return unit.Index();
    if (const double shot = attacks->GetAttackTimer(board, t); shot > latestShot) {
      latestShot = shot;
      latest = unit.Index();
    }
  }
  return latest;
}

void HitSounds::Play(flow::MatchScene& scene, const std::vector<EnemyHit>& hits, int localPlayerIndex) {
  auto* audio = core::AudioManager::Instance();
  const enemies::ActiveTargets* targets = scene.targets();
  if (!audio || !targets || hits.empty()) return;
  // Hits on the other side are heard while the local path has no enemies. Read once, so the whole
  // batch follows one decision.
  const bool localPathEmpty = targets->EnemyNumber(localPlayerIndex) == 0;
  for (const EnemyHit& hit : hits) {
    const bool own = hit.side == localPlayerIndex;
    if (!own && !localPathEmpty) continue;
    // Sides are player indices, but boards are relative: 0 is the local player's. For local player
    // 1, a hit on side 1 looks at board 0.
    audio->PlayBulletHitSfx(HitKind(scene, own ? 0 : 1, hit.enemyId), HIT_VOLUME);
  }
}

}  // namespace battle::screen
