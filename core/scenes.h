// The client's scenes by build index.
#pragma once

namespace core {

enum Scenes : int {
  kBootScene = 0, kLoginScene = 1, kMainMenuScene = 2, kPvpScene = 3, kCoopScene = 4, kTutorialScene = 5,
  kThematicLiveOpsScene = 6,  // the themed event's scene, loaded additively over the main menu
};

}  // namespace core
