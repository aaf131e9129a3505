/*
 * Chooses at most one press per call by testing the tutorial's state in a fixed order, with the
 * summon last. Act reads the view and the tutorial, checks units, mana and board space on the
 * match's server side, and calls one method of its hands. RequestHands turns that into a direct
 * call or a posted command. No earlier press is remembered, so each call judges the state afresh.
 */
#include "battle/screen/tutorial_player.h"

#include "battle/flow/base_game_manager.h"
#include "battle/screen/local_match.h"
#include "battle/screen/tutorial_manager.h"
#include "battle/units/board.h"
#include "battle/units/unit.h"
#include "battle/units/unit_manager.h"

namespace battle::screen {

std::string TutorialScriptedPlayer::Act() {
  TutorialManager* t = match_.tutorial();
  TutorialView* v = match_.tutorialView();
  flow::BaseGameManager* m = match_.serverManager();
  if (!t || !v || !m || match_.tutorialFinished()) return "";
  // Start and next come first, so nothing else is pressed while either button is shown.
  if (v->Shown("tutorialStartButton")) {
    hands_.Start();
    return "start";
  }
  if (v->Shown("usefulButton")) {
    hands_.Next();
    return "next";
  }
  const auto& pair = t->MergeUnitList();
  // The hand shows the scripted merge; it is sent once the board takes it
  // (both units standing, the first free to move and mergeable onto the
  // second), so a made merge is not sent again while the tutorial moves on.
  if (v->Shown("mergeHandUI") && t->MergeInputEnabled() && pair.size() == 2 && !pair[0]->IsEmptyUnit() &&
      !pair[1]->IsEmptyUnit() && pair[0]->IsActive() && !pair[0]->IsAnimatorPaused &&
      pair[0]->IsMergeableAnyType(*pair[1])) {
    hands_.Merge(pair[0]->TowerIndex(), pair[1]->TowerIndex());
    return "merge";
  }
  if (v->Enabled("specificUpgradeButton") && t->IsTutorialUpgradeEnabled()) {
    hands_.UpgradeHighlighted();
    return "upgrade";
  }
  // An unset button counts as enabled, so the exact step and state are needed to keep the spell
  // from being cast early.
  if (v->Enabled("heroSpellButton") && t->CurrentTutorialStep() == 3 && t->StateCounter() == 4) {
    hands_.HeroSpell();
    return "hero";
  }
  // The size test guards the index 0 reads. Mana equal to the cost is enough.
  if (v->Enabled("summonButton") && m->PlayerMana.size() == 2 && m->PlayerMana[0] >= m->PlayerSummonCost[0] &&
      !match_.serverScene().unitManager(0).IsBoardFull()) {
    hands_.Summon();
    return "summon";
  }
  return "";
}

void RequestHands::Start() { match_.TutorialStart(); }
void RequestHands::Next() { match_.TutorialNext(); }
void RequestHands::Summon() { match_.Post<flow::command::Summon>(); }
void RequestHands::Merge(int fromTower, int toTower) {
  // The merge command takes grid coordinates, so both tower indexes are looked up on the server's
  // board.
  auto& board = match_.serverScene().unitManager(0).board();
  const units::GridSlot& from = board.GetGridSlotByTowerIndex(fromTower);
  const units::GridSlot& to = board.GetGridSlotByTowerIndex(toTower);
  match_.Post<flow::command::Merge>(from.x, from.y, to.x, to.y);
}
void RequestHands::UpgradeHighlighted() { match_.Post<flow::command::UpgradeUnit>(TutorialManager::SPECIFIC_UPGRADE_SLOT); }
void RequestHands::HeroSpell() { match_.Post<flow::command::HeroSpell>(); }

}  // namespace battle::screen
