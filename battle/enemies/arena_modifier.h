// The arena modifiers of one match: the pool of modifier ids the match draws
// from (a copy taken per match, so the configuration is never changed), the
// modifier in force, the one before it and the change event. A modifier is
// drawn each wave from the seeded stream; with two or more ids the one in
// force is left out of the draw, so no modifier runs two waves in a row.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/event.h"
#include "core/lobby/enemy_sections.h"

namespace battle::enemies {

class EnemyRandom;

namespace ModifierType {
inline constexpr int Reserved = 0, AttackSpeedTiles = 1, StunningTiles = 2, MergeFail = 3, MergeRankBoost = 4,
                     ManaBlockerTile = 5, SummonInstantDestroy = 6, ManaGift = 7, MergeRankDamageModifier = 8,
                     NeighborCountRankChange = 9, CornerUnitDamages = 10, ChangeUnitType = 11,
                     MinibossFreeze = 12, NewUnitSleep = 13, SlowerSpells = 14, MinibossAttackSpeed = 15,
                     MonsterDamageDecrease = 16, BossMergeRankModifier = 17, MinibossImmunity = 18,
                     DamageTiles = 19, UpgradeDiscount = 20, SpellGenerosity = 21, PowerOfUpgrade = 22,
                     DoubleIncome = 23, ManaTiles = 24, WeakeningTiles = 25, EmpoweringTiles = 26,
                     CursedTiles = 27, GrimTiles = 28, ArtilleryStrike = 29;
}

// What decides whether modifiers apply to a match.
struct ModifierMatchKind {
  bool isTutorial = false;
  bool isCoop = false;
  std::string gameModeId;
};

class ArenaModifier {
 public:
  static constexpr const char* AMOUNT = "amount";
  static constexpr const char* TILE_COUNT = "tile_count";
  static constexpr const char* INTERVAL = "interval";
  static constexpr const char* DAMAGE_BUFF = "damage_buff";
  static constexpr const char* SPEED_BUFF = "speed_buff";
  static constexpr const char* CHANCE = "chance";
  static constexpr const char* EFFECT_DURATION = "effect_duration";
  static constexpr const char* NEIGHBOR_COUNT = "neighbor_count";
  static constexpr const char* MERGE_RANK_TYPE = "merge_rank_type";
  static constexpr const char* PERCENTAGE = "percentage";
  static constexpr const char* UNIT_COUNT = "unit_count";

  explicit ArenaModifier(const core::lobby::EnemySections* config = nullptr) : config_(config) {}
  void SetConfiguration(const core::lobby::EnemySections* config) { config_ = config; }

  // PvP pool: the first group whose range holds the arena (arena 11 for a
  // league player); none below the first configured arena.
  void SetArenaModifierPool(int arenaIndex, bool isLeaguePool);
  // Co-op pool, or a pool given directly; ids unknown to the configuration
  // are left out.
  void SetArenaModifierPool(std::optional<std::vector<std::string>> pool);
  void SetMatchKind(ModifierMatchKind kind) { kind_ = std::move(kind); }
  bool IgnoreArenaModifier() const;

  // The next wave's id: empty when modifiers are ignored; else drawn from the
  // pool, the id in force left out when the pool holds two or more.
  std::string ArenaModifierRandomNext(EnemyRandom& random);
  // Applies a drawn id; an empty id keeps the modifier in force. After a
  // change the event is raised and, on the server, the change hook runs.
  void SelectArenaModifier(const std::string& modifierID);
  void ReconnectionSelectArenaModifier(const std::string& modifierID);
  void ResetArenaModifier();

  const core::lobby::Modifier* Modifier() const { return modifier_; }
  bool Is(int type) const { return modifier_ && modifier_->Type == type; }
  // A value of the modifier in force; 0 (logged) when none or the key is missing.
  float Value(const char* key) const;
  const std::optional<std::vector<std::string>>& PoolList() const { return pool_; }
  const std::string& PreviouslySelectedModifier() const { return previous_; }

  core::Event<> ArenaModifierChanged;
  // The match manager's board application; run after each selection that
  // changed the modifier, where the server runs.
  std::function<void()> onModifierChangeOnServer;

 private:
  const core::lobby::EnemySections* config_;
  ModifierMatchKind kind_;
  std::optional<std::vector<std::string>> pool_;
  const core::lobby::Modifier* modifier_ = nullptr;
  std::string previous_;
};

}  // namespace battle::enemies
