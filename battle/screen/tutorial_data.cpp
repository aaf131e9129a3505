#include "battle/screen/tutorial_data.h"

namespace battle::screen {

namespace {

TutorialGridSlotContainer At(int kind, int slot, int level = 1) { return {kind, level, slot}; }

TutorialTextContainer Texts(std::vector<std::pair<int, std::string>> entries) {
  TutorialTextContainer t;
  for (auto& [state, text] : entries) t.textContainers.push_back({std::move(text), state});
  return t;
}

}  // namespace

TutorialScript TutorialScript::Default() {
  TutorialScript s;
  // Summoning, mana and the first wave. The deck plays at card level 0, a
  // step under the table's base: at merge level 1 the first wave's leaks
  // would take four lives; at 2 the defenders hold it.
  s.tutorialStateContainer.push_back(
      {0, 5, {1, 3, 5}, {At(0, 6, 2), At(1, 7, 2), At(2, 8, 2), At(3, 5, 2), At(4, 9, 2)}});
  // Merging: two of kind 1, then the pairs of kinds 3, 0 and 4; the results
  // make the pairs of kinds 2, 3 and 4 the later merges take. After the board
  // is cleared, three more summons.
  s.tutorialStateContainer.push_back({1, 11, {2, 8, 11},
                                      {At(1, 6), At(1, 8), At(3, 0), At(3, 2), At(0, 3), At(0, 5), At(4, 12),
                                       At(4, 14), At(0, 6), At(1, 7), At(2, 8)}});
  // The power-up: three units of kind 3.
  s.tutorialStateContainer.push_back({2, 3, {3}, {At(3, 6), At(3, 7), At(3, 8)}});
  // The opponent and the hero spell: random units.
  s.tutorialStateContainer.push_back({3, 0, {}, {}});

  s.tutorialTextContainer.push_back(Texts({
      {0, "Tap the summon button to call your first defender."},
      {1, "Summoning costs mana. Tap anywhere to go on."},
      {2, "Summon two more defenders."},
      {3, "Defeated enemies give you mana."},
      {5, "More enemies are coming! Summon again."},
  }));
  s.tutorialTextContainer.push_back(Texts({
      {0, "Summon two defenders of the same kind."},
      {1, "Drag one onto the other to merge them."},
      {2, "Merged defenders become a new, stronger kind."},
      {3, "The dots show the merge level."},
      {4, "Summon more defenders."},
      {5, "Merge the matching pairs."},
      {11, "Your board is ready. Tap anywhere to go on."},
      {13, "Enemies that reach the end cost you a life."},
      {15, "Summon a new board."},
      {16, "Defend against the wave!"},
  }));
  s.tutorialTextContainer.push_back(Texts({
      {0, "Summon three defenders."},
      {2, "Mana also powers your defenders up during the match."},
      {3, "Tap the highlighted power-up."},
      {5, "Powered-up defenders hit harder. Tap anywhere to go on."},
  }));
  s.tutorialTextContainer.push_back(Texts({
      {0, "Summon four defenders."},
      {1, "You beat every enemy!"},
      {3, "Your opponent sends enemies too."},
      {4, "Tap your hero to cast the hero spell."},
      {5, "The spell helps you win the fight."},
  }));
  s.welcomeText = "Welcome to your first battle! Let's learn the basics.";
  s.stepBannerTexts = {"Step 1: Summon", "Step 2: Merge", "Step 3: Power up", "Step 4: Battle"};
  s.stepCompletedTexts = {"Step 1 complete!", "Step 2 complete!", "Step 3 complete!", "Tutorial complete!"};
  // Hand paths of the seven scripted merges, from the dragged slot to the target.
  s.mergeArrowPoints = {{8, 6}, {2, 0}, {5, 3}, {14, 12}, {6, 3}, {12, 0}, {0, 3}};
  return s;
}

}  // namespace battle::screen
