// The battle tutorial's scripted data: per step the summons (kind, level,
// slot) and the summon counts that end its summon sub-states, the bubble
// texts per sub-state, and the hand's drag paths.
#pragma once

#include <string>
#include <vector>

#include "core/assets/localized_string_enum.h"

namespace battle::screen {

struct TutorialGridSlotContainer {
  // Deck index of the kind to summon (deck slot n holds kind n here).
  int unitName = 0;
  int unitLevel = 1;
  // Tower index (0..14) of the player's board that receives the unit.
  int unitSummonGrid = 0;
};

struct TutorialStateContainer {
  int tutorialState = 0;
  int summonCount = 0;
  // Entries 0, 1, 2: the summon counts that end the step's summon sub-states.
  std::vector<int> summonMilestones;
  // Entry n - 1 describes the step's n-th summon.
  std::vector<TutorialGridSlotContainer> gridSlotContainers;
};

struct TextContainer {
  std::string defaultText;
  int stateIndex = 0;
  core::LocalizedStringEnum localizedStringEnum = core::LocalizedStringEnum::NOTASSIGNEDREF;
};

struct TutorialTextContainer {
  std::vector<TextContainer> textContainers;
};

// The hand's drag path of one scripted merge, as two board slots.
struct MergeArrowPoints {
  int firstPoint = 0;
  int secondPoint = 0;
};

struct TutorialScript {
  std::vector<TutorialStateContainer> tutorialStateContainer;
  std::vector<TutorialTextContainer> tutorialTextContainer;
  std::vector<MergeArrowPoints> mergeArrowPoints;
  int mergeArrowCount = 7;
  // Which unit of a found pair is dragged (see the merge search).
  int mergeIndexCount = 0;
  // The welcome bubble's text and, per step, the texts of its banner and of
  // its step-completed banner, where the localisation has none.
  std::string welcomeText;
  std::vector<std::string> stepBannerTexts, stepCompletedTexts;

  // The game's own script: the summons leave the pairs the seven scripted
  // merges look for, and three units of kind 3 for the power-up step.
  static TutorialScript Default();
};

}  // namespace battle::screen
