// The battle tutorial drawn over the battle screen (its own canvas,
// "TutorialCanvas", above the screen's): the dimmers and board
// masks, the highlight rings over board slots, the pointing hands, the
// speech bubble, the step banners, the start and next buttons and the
// highlighted power-up button, all following the tutorial's view each frame.
// It also hands the tutorial's screen switches to the battle screen (mana
// prevention, power-up release, deck rewinds and deployments, hero look).
#pragma once

#include <array>
#include <map>
#include <string>

#include "platform/engine/behaviour.h"

namespace platform::ui {
class Text;
}

namespace battle::screen {

class BattleUIManager;
class LocalBotMatch;
class TutorialView;

class TutorialOverlay : public platform::engine::Behaviour {
 public:
  TutorialOverlay(BattleUIManager* screen, LocalBotMatch* match);

 protected:
  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void Build();
  // A tap on the screen while the tap bubble shows: the start or next
  // button's press.
  void TapAnywhere();
  // Puts a node's centre on a screen point.
  void PlaceAt(platform::engine::GameObject* go, platform::Vector2 screen);
  // Darkens the screen's widget of that name while it is locked.
  void PlaceOver(platform::engine::GameObject* go, const char* name, bool locked);
  platform::Vector2 SlotPoint(int tower) const;
  void ShowSummonRefusal(const TutorialView& view);
  platform::Vector2 PathPoint(const char* path) const;

  BattleUIManager* screen_;
  LocalBotMatch* match_;
  platform::engine::GameObject* root_ = nullptr;
  platform::engine::GameObject* tapAnywhere_ = nullptr;
  // The scene objects by the tutorial's names.
  std::map<std::string, platform::engine::GameObject*, std::less<>> objects_;
  std::map<std::string, platform::engine::GameObject*, std::less<>> locks_;
  platform::ui::Text *bubbleText_ = nullptr, *bannerText_ = nullptr;
  int deckRewinds_ = 0, deckDeployments_ = 0;
  platform::engine::GameObject* refusal_ = nullptr;
  platform::ui::Text* refusalText_ = nullptr;
  int refusalsShown_ = 0;
  double refusalUntil_ = 0;
  int heroGrey_ = -1;
  // The opponent's five deck panels and hero button as last drawn, then the
  // boss info button's lock; both start as the screen builds them.
  std::array<int, 6> opponentGrey_{};
  int bossInfoLocked_ = 0;
};

}  // namespace battle::screen
