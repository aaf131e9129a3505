// Boss: the enemy at the end of each wave, one pooled object per side that
// shows the boss kind the match manager chose. It walks like any enemy but
// pauses to cast its spell: the first cast 2 s after the path starts, then
// every cast time + interval. The spell reaches the board when the model's
// attack animation fires its spell event (on the server too). The ghost
// resists every effect; other bosses halve the stone.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "battle/enemies/enemy.h"
#include "platform/anim/animator_controller.h"

namespace platform::anim {
class Animator;
}

namespace battle::enemies {

namespace BossIndex {
inline constexpr int RocketLauncher = 0, Sumo = 1, Magician = 2, TrojanUnicorn = 3, SwitchWitch = 4,
                     SleepingBeauty = 5, Ghost = 6, CoopFinalBoss = 7, PuppeteerBoss = 8, COUNT = 9;
}

// The co-op final boss's spells for one player: drawn when the boss is
// chosen; casts past the end start over from the first entry.
class CoopFinalBossSpellSequence {
 public:
  explicit CoopFinalBossSpellSequence(std::vector<int> spells = {}) : spells_(std::move(spells)) {}
  int Next();
  size_t size() const { return spells_.size(); }

 private:
  std::vector<int> spells_;
  size_t next_ = 0;
};

class Boss final : public Enemy {
 public:
  static constexpr float BOSS_SPELL_INTERVAL = 10.0f;
  static constexpr float PUPPETEER_ODD_INTERVAL = 4.5f;
  static constexpr float ROCKET_CAST_DURATION = 3.5f;
  static constexpr float BOSS_SPELL_CAST_DURATION = 1.0f;
  static constexpr const char* SPELL_EVENT = "BossSpell";

  // `models`: the animator description of each boss kind's model (its
  // "Attack" state carries the spell event), indexed by boss kind.
  Boss(BattleContext* context, std::vector<std::shared_ptr<const platform::anim::AnimatorController>> models,
       std::array<float, BossIndex::COUNT> bossScales);

  Kind kind() const override { return Kind::Boss; }
  bool ResistsEffects() const override { return currentBossIndex == BossIndex::Ghost; }

  void OnEnemySpawn(int playerIndex, int enemyID, float tweenStartPosition, int health, float speed,
                    const std::array<platform::Vector3, 4>& path, bool isCoop, bool canSpawnExtra,
                    float manaGainFactor, const std::array<platform::Vector3, 2>& rotationRightPath,
                    const std::array<platform::Vector3, 2>& rotationDownPath, bool isTrojanMob,
                    bool isPuppeteerMob) override;
  void ActivateBoss(bool isRandomFinalBoss);
  void FollowPath() override;
  void BossSpellAnimation();
  void BossSpellAttack();
  float CalculateSpellCastDuration() const;
  float CalculateBossSpellInterval() const;
  // Ghost: an endless loop of 5 s at the normal pace, then 0.45 s at four
  // times the pace; `timer` is the number of loops already run.
  void SetDashTween(float timer);
  void Recycle() override;

  bool Destroy(const std::string& damageDealerName, int userIndex, const KillManaAction& action) override;
  bool Finish() override;
  bool CheckExecutionEffect(float p, const std::string& name, int userIndex) override;
  int ScaryCrowAttack(int currentDamage, int userIndex, const std::string& unitName, bool isHacked,
                      float partialHackValue, float partialHackChance, bool isCritical, int towerIndex) override;
  int BoxerAttack(int overallDamage, int userIndex, const std::string& unitName, bool isHacked,
                  float partialHackValue, float partialHackChance, bool isCritical, int towerIndex) override;
  int NukeDukeAwakenAttack(float currentDamage, int userIndex, const std::string& unitName, bool isHacked,
                           float partialHackValue, float partialHackChance, bool sendDamageToClient, bool isCritical,
                           int towerIndex, int specialHackValue) override;
  void PoisonEffect(int damage, int userIndex, bool isHacked, int towerIndex, const std::string& unitName,
                    float interval, float partialHackValue, float hackHitChance) override;
  void SlowEffect(float percentage, int maxStackAmount) override;
  void GetMagneted(float slowPercentage) override;
  void SpeedupEffect(float duration, float percentage) override;
  void SlowdownEffect(float duration, float percentage) override;
  void SetTimeScale() override;
  void GetStunnedForDuration(int userIndex, float duration, bool isPirateStun, const std::string& name) override;
  void GetBlockedForDuration(int userIndex, float duration, const std::string& name, bool isStun,
                             core::BlockSource blockedBy) override;
  void GetFrozenForDuration(int userIndex, float duration, const std::string& name, bool isStun,
                            bool isBoss) override;
  using Enemy::GetFrozenForDuration;
  void StoneEffect(int userIndex, const std::string& heroName, float duration, float percentageDamage) override;
  void StrikeLightningEffect(int userIndex, const std::string& heroName, bool isCritical, int percentageDamage) override;
  void IncreasedDamageTakenPercentage(int userIndex, const std::string& unitName, float p) override;
  int GetCurrentStunStack(bool isTargetingCall) const override;
  float GetIncreasedDamageTakenPercentage(bool isTargetingCall) const override;

  // Client side: the model switch, the cast mirrored from the server, death and finish.
  void ClientActivateBoss(int child);
  // A reconnecting client's boss: the model, the ghost's dash at the server's
  // share of its loop and the rest of a cast under way (seconds, 0: none).
  void ClientActivateBossOnReconnection(int child, float dashTimer, float castTimeLeft);
  // The share of the dash loop gone (0 for a boss that does not dash) and
  // the seconds left of the cast under way.
  float DashTimer() const;
  float CastTimeLeft() const;
  // A reconnecting client also asks for the model its boss shows.
  void HandlePlayerReconnection(int playerIndex) override;
  void BossSpellAnimationOnClient(int spellIndex, float castTime);
  void DestroyOnClient() override;
  void EnemyFinishedOnClient() override;
  void OnRemoteCallOnClient(EnemyRpc call, const std::vector<float>& args) override;

  int currentBossIndex = 0;
  int currentChildIndex = 1;
  int bossSpellIndex = -1;
  float initialSpellDelay = 2;
  int _puppeteerSpellIndex = 1;
  float dashFirstPartDuration = 5;
  float dashSecondPartDuration = 0.45f;
  bool IsCasting() const { return spellPauseTween.IsActive(); }
  platform::anim::Animator* animator() const { return animator_; }

 protected:
  void Awake() override;
  void OnDestroy() override;
  // A life's cast, pause, stun and dash timers end with it too.
  void EndLifeTimers() override;

 private:
  bool Ghost() const { return currentBossIndex == BossIndex::Ghost; }
  void SpellPauseTween(float castTime);
  void BossStunTimer(float duration, bool recycleStun);
  void KillTimers();
  void ShowModel(int index);
  void DeathFX();
  void IncreaseKillCountForQuest(int userIndex);

  std::vector<std::shared_ptr<const platform::anim::AnimatorController>> models_;
  std::array<float, BossIndex::COUNT> bossScales_;
  platform::anim::Animator* animator_ = nullptr;
  int spellListener_ = 0;
  platform::tween::Tween spellTween;
  platform::tween::Tween spellPauseTween;
  platform::tween::Tween bossStunTween;
  platform::tween::Sequence dashTween;
  bool animatorFrozen_ = false;
};

}  // namespace battle::enemies
