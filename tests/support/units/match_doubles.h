// Recording doubles of the match manager, the board networking and the
// per-kind rules, for unit-manager tests.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "battle/units/battle_services.h"
#include "battle/units/unit.h"
#include "battle/units/unit_kind_rules.h"

namespace battle::units::testing {

// Answers come from public fields that a test sets beforehand, while the calls leave counters and
// lists to check afterwards. No call here changes an answer field, so answers stay put until the
// test changes them.
class FakeMatch : public MatchServices {
 public:
  // Reports the whole change as applied and keeps no balance, so a spend of any size goes through:
  // -50 returns -50.
  int UpdateMana(int manaChange, int userIndex) override {
    manaCalls.push_back({manaChange, userIndex});
    return manaChange;
  }
  const ArenaModifierState& CurrentModifier() const override { return modifier; }
  int GameModeEventModifier() const override { return gameMode; }
  bool IsCoop() const override { return coop; }
  const FactionSkillState& FactionSkill() const override { return faction; }
  void CountQuestMerge() override { ++questMerges; }
  void ShowPopupAndRelog() override { ++relogs; }
  // Ignores the index, so both players get the same count.
  int GetUserMergeCount(int) const override { return opponentMergeCount; }
  void CheckOpponentRageBuff(int opponentIndex) override { rageChecks.push_back(opponentIndex); }
  void UpdateServerMergeLevelCount(int p, int kind, int level) override { levelCounts.push_back({p, kind, level}); }
  void CancelDragIfUnitIsSelected() override { ++dragCancels; }
  std::vector<std::array<int, 3>> levelCounts;  // (player, kind, level)
  int dragCancels = 0;

  struct Mana { int change, user; };
  std::vector<Mana> manaCalls;
  ArenaModifierState modifier;
  FactionSkillState faction;
  int gameMode = 0;
  bool coop = false;
  int questMerges = 0;
  int relogs = 0;
  int opponentMergeCount = 0;
  std::vector<int> rageChecks;
};

// The buff values a client's records brought to each unit.
class RecordingBuffs : public UnitBuffPort {
 public:
  struct Values {
    int tower;
    float damage, speed, faction;
  };
  // Defined inline at the end of the header.
  void ClientSetBuffValues(Unit& unit, float damage, float speed, float faction) override;
  // Counts the refreshes without noting which unit asked.
  void UpdateAttackValues(Unit&) override { ++attackRefreshes; }
  std::vector<Values> values;
  int attackRefreshes = 0;
};

// Turns calls into text lines in one shared log, so a test can check the order across different
// kinds of call.
class RecordingNetwork : public UnitNetwork {
 public:
  // The action and the four flags are left out of the line. Kind 5 at level 2 for player 0 in slot
  // (3, 1) reads "set 0 3,1 kind 5 level 2".
  void SetNewUnitOnBoard(int p, int x, int y, int kind, int level, core::UnitAction action, bool,
                         bool, bool, bool) override {
    log.push_back("set " + std::to_string(p) + " " + std::to_string(x) + "," + std::to_string(y) +
                  " kind " + std::to_string(kind) + " level " + std::to_string(level));
  }
  void RemoveUnitFromBoard(int p, int x, int y, bool isChefRemoved) override {
    log.push_back("remove " + std::to_string(p) + " " + std::to_string(x) + "," + std::to_string(y) +
                  (isChefRemoved ? " chef" : ""));
  }
  void RpcSummonDestroyEffect(int p, int t, bool a) override { Note("summonDestroy", t, a); }
  void RpcMergeFailEffect(int p, int t, bool a) override { Note("mergeFail", t, a); }
  void RpcMergeRankBoostEffect(int p, int t, bool a) override { Note("rankBoost", t, a); }
  // Drops the player, so the effect lines of both sides look alike: tower 4 gives "mergeFail 4 on"
  // for either one.
  void Note(const char* what, int tower, bool active) {
    log.push_back(std::string(what) + " " + std::to_string(tower) + (active ? " on" : " off"));
  }
  // Public, so derived doubles append their own lines to the same sequence.
  std::vector<std::string> log;
};

// Records every rule call of the dispatch, by name.
class RuleSpy : public UnitKindRules {
 public:
  void ProcessUnitRules(UnitManager&, Unit&) override { calls.push_back("unit"); }
  void Gnomies(UnitManager&) override { calls.push_back("gnomies"); }
  void SevenDwarves(UnitManager&) override { calls.push_back("dwarves"); }
  void Blackjack(UnitManager&) override { calls.push_back("blackjack"); }
  void Seer(UnitManager&) override { calls.push_back("seer"); }
  void Hermit(UnitManager&) override { calls.push_back("hermit"); }
  // Records only the call; the units and the map stay as they were passed in.
  void MergeHooks(UnitManager&, Unit&, Unit&, Unit&, std::map<int, float>&) override {
    calls.push_back("hooks");
  }
  // The merge variants refuse as the defaults do unless `variantsApply`.
  bool MentorAction(UnitManager&, Unit&, Unit&) override { return Variant("mentor"); }
  bool TransformerAction(UnitManager&, Unit&, Unit&) override { return Variant("transformer"); }
  bool CopyPasteAction(UnitManager&, Unit&, Unit&) override { return Variant("copyPaste"); }
  bool NurseAction(UnitManager&, Unit&, Unit&) override { return Variant("nurse"); }
  // Notes the name before answering, so a refused variant still shows up in calls. One flag
  // decides all four variants, and a test that needs just one to apply has to override it.
  bool Variant(const char* name) {
    calls.push_back(name);
    return variantsApply;
  }
  bool variantsApply = false;
  std::vector<std::string> calls;
};

// Must stay inline: the definition sits in a header, and several source files including it would
// otherwise define it more than once. The values are stored in call order under the unit's tower
// index, so repeated calls for a unit add entries instead of replacing them.
inline void RecordingBuffs::ClientSetBuffValues(Unit& unit, float damage, float speed, float faction) {
  values.push_back({unit.TowerIndex(), damage, speed, faction});
}

}  // namespace battle::units::testing
