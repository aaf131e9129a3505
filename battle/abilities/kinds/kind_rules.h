// The per-kind rules of the board: what the neighbour, row and count kinds
// take from the board, the merge variants, the merge and summon hooks and the
// timed kinds. One object serves both unit managers of a match scene, on the
// match server and on every client; the unit managers' dispatch decides when
// each rule runs. Server-only steps (draws, mana, records) check the role.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <vector>

#include "battle/units/unit_kind_rules.h"
#include "platform/tween/tween.h"

namespace battle::units {
class Unit;
class UnitManager;
}  // namespace battle::units

namespace platform::engine {
class GameObject;
}
namespace battle::enemies {
class Spawner;
}

namespace battle::abilities {

class TransformerAttack;

class KindRules : public units::UnitKindRules {
 public:
  ~KindRules() override;
  // The two boards of the match (either order); the Voodoo witch counts the
  // other board's cursed units.
  void SetBoards(units::UnitManager* a, units::UnitManager* b) { pair_ = {a, b}; }
  // The scene's spawn front, for the objects of units whose model carries
  // no ability (a client's): the Black Widow's magnet.
  void SetSpawner(enemies::Spawner* spawner) { spawner_ = spawner; }

  // Per-unit pass: aura kinds, timed kinds, Clock, Boxer, Totem, Robot.
  void ProcessUnitRules(units::UnitManager& manager, units::Unit& unit) override;
  void Gnomies(units::UnitManager& manager) override;
  void SevenDwarves(units::UnitManager& manager) override;
  void Blackjack(units::UnitManager& manager) override;
  void Seer(units::UnitManager& manager) override;
  void Hermit(units::UnitManager& manager) override;
  void RankedOfficer(units::UnitManager& manager, units::Unit& unit) override;
  void VoodooSecondAbility(units::UnitManager& manager) override;
  void OnSummonEffect(units::UnitManager& manager, units::Unit& unit, int additionalMana) override;
  void OnDestroyEffect(units::UnitManager& manager, units::Unit& unit) override;
  void RemoveAura(units::UnitManager& manager, units::Unit& unit) override;
  // A Cyborc leaving takes its row and column bonuses back; one arriving
  // (or moved) gives them.
  void Cyborc(units::UnitManager& manager, const units::SpecialUnit& change) override;
  void CyborcActionOnClient(units::UnitManager& manager, units::Unit& unit, core::CyborcBuffType type) override;

  float ProcessMerger(units::UnitManager& manager, units::Unit& dragged, float reduction) override;
  void ManaBalloon(units::UnitManager& manager, units::Unit& target, units::Unit& dragged,
                   int factionMana) override;
  void MergeHooks(units::UnitManager& manager, units::Unit& target, units::Unit& dragged, units::Unit& k,
                  std::map<int, float>& summonBuffs) override;
  int TripleSevenResult(units::UnitManager& manager, units::Unit& target, units::Unit& dragged) override;
  void VoodooWitchCoOpBuff(units::UnitManager& manager, units::Unit& target, float partialHackValue) override;

  // Merge variants (server); each reports whether it changed the board.
  bool MentorAction(units::UnitManager& manager, units::Unit& dragged, units::Unit& target) override;
  bool TransformerAction(units::UnitManager& manager, units::Unit& dragged, units::Unit& target) override;
  bool CopyPasteAction(units::UnitManager& manager, units::Unit& dragged, units::Unit& target) override;
  bool NurseAction(units::UnitManager& manager, units::Unit& dragged, units::Unit& target) override;
  void SwitcheroEffect(units::UnitManager& manager, units::Unit& switchero, units::Unit& other) override;
  void MentorActionClient(units::UnitManager& manager, units::Unit& target) override;
  void CopyPasteActionClient(units::UnitManager& manager, units::Unit& chameleon, int kind, int mergeLevel) override;
  void NurseActionOnClient(units::UnitManager& manager, units::Unit& target, core::NurseBuffType type) override;
  // A Transformer's cooldown from its creation and after each transform; the
  // server draws the any-rank permission each time.
  void TransformerEffect(units::UnitManager& manager, units::Unit& transformer);
  void TransformerEventClient(units::UnitManager& manager, units::Unit& transformer, bool anyRank) override;
  // Every Paladin on the board enrages for its attack's duration (longer
  // when `extended`).
  void PaladinEnrage(units::UnitManager& manager, units::Unit& paladin, bool extended);

  // The seven dwarves' timed buff of a board (an awakened dwarf merge).
  void ProcessSevenDwarfes(units::UnitManager& manager, units::Unit& mergingTarget);
  // Client: the published semi-dwarf flag of the board.
  void SetDwarfState(units::UnitManager& manager, bool semiDwarfActive) override;
  void PaladinEnrageClient(units::UnitManager& manager, units::Unit& paladin, float timer, float duration) override;
  uint8_t RobotCounter(const units::UnitManager& manager) const override;
  void SetRobotCounter(units::UnitManager& manager, uint8_t counter) override;
  bool IsSemiDwarfesBuffActive(const units::UnitManager& manager) const;
  // The Mana Mama rule; `removal`: the unit leaves (it is both units).
  void ProcessManaBaloon(units::UnitManager& manager, units::Unit& target, units::Unit& dragged,
                         bool removal, int factionMana);
  // The Maniac rule; `removal`: it leaves, is shuffled or transformed.
  void ProcessManiac(units::UnitManager& manager, units::Unit& unit, bool removal, int factionMana);
  // Ninjas of this board take one more counter (the other board merged).
  void PowerUpNinjas(units::UnitManager& manager);

 private:
  struct BoardState {
    bool isSemiDwarfesBuffActive = false;
    platform::tween::Tween sevenDwarfesSemiBuffTween, sevenDwarfesSemiBuffTweenServer;
    uint8_t uniqueRobotIndexIncrementor = 0;
    std::vector<platform::tween::Tween> pending;
    std::map<const units::Unit*, platform::engine::GameObject*> magnets;
  };
  void Later(units::UnitManager& manager, float seconds, std::function<void()> fn);
  units::UnitManager* Other(const units::UnitManager& manager) const {
    return pair_[0] == &manager ? pair_[1] : pair_[1] == &manager ? pair_[0] : nullptr;
  }
  void VoodooMergeAction(units::UnitManager& manager, units::Unit& target, units::Unit& voodoo);
  void ProcessJokerAbility(units::UnitManager& manager, units::Unit& joker, std::map<int, float>& summonBuffs);
  // Server: a joker bomb onto a drawn point of the player's own path.
  void ThrowJokerBombServer(units::UnitManager& manager, units::Unit& joker);
  void ProcessBlizzardMerge(units::UnitManager& manager, units::Unit& merged);
  void ProcessNukeDukeMerge(units::UnitManager& manager, units::Unit& target, units::Unit& dragged);
  // Server: a nuke-duke bomb in front of the player's first enemy.
  void ThrowNukeDukeBombServer(units::UnitManager& manager, units::Unit& duke, float hackHitChance,
                               float partialHackValue, bool isHacked, float damageBuffValue);
  BoardState& State(const units::UnitManager& manager);
  void ProcessDwarves(units::UnitManager& manager);
  void ProcessTotem(units::UnitManager& manager, units::Unit& unit);
  void ProcessTimedUnits(units::UnitManager& manager, units::Unit& unit);
  void ProcessGrowthUnit(units::UnitManager& manager, units::Unit& unit);
  void GrowthEvent(units::UnitManager& manager, units::Unit& unit, float chance);
  void ProcessBlizzard(units::UnitManager& manager, units::Unit& unit);
  void StartTransformerCooldown(units::Unit& transformer, TransformerAttack& attack);
  void CyborcAbilityAction(units::UnitManager& manager, units::Unit& cyborc);
  void ProcessCyborcWithNormalUnit(units::UnitManager& manager, units::Unit& cyborc, bool mega, bool row,
                                   bool column);
  // The Chef's timer: a grow step every buff interval, a demotion at its
  // end (the last level leaves the board), then the timer again.
  void ChefEffect(units::UnitManager& manager, units::Unit& chef);
  void ChefEnrageEnd(units::UnitManager& manager, units::Unit& chef);
  // The Werewolf's loop: calm for its interval, enraged for its duration.
  void WereWolfEffect(units::UnitManager& manager, units::Unit& wolf);
  void SetWereWolfRage(units::UnitManager& manager, units::Unit& wolf, bool enraged);
  // The Fear unit's cooldown readies a fear bomb for its next hit, again
  // and again.
  void StartScarecrowTimer(units::UnitManager& manager, units::Unit& unit);
  // The Black Widow's magnet at its slot (placed once, resized after each
  // change), taken away when it changes or leaves.
  void ProcessMagnet(units::UnitManager& manager, units::Unit& widow);
  void DisableMagnet(units::UnitManager& manager, units::Unit& widow) override;
  void ProcessGenie(units::UnitManager& manager, units::Unit& merged);
  void ProcessHeartBreaker(units::UnitManager& manager, units::Unit& merged);
  void ProcessRocketeer(units::UnitManager& manager, units::Unit& merged);
  void ProcessPuppeteer(units::UnitManager& manager, units::Unit& merged);
  void SpawnStolenManaAmount(units::UnitManager& manager, units::Unit& unit, float steal, int gained,
                             int amount);

  std::map<const units::UnitManager*, BoardState> boards_;
  std::array<units::UnitManager*, 2> pair_{nullptr, nullptr};
  enemies::Spawner* spawner_ = nullptr;
};

}  // namespace battle::abilities
