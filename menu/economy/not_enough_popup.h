// The one popup that says the player holds too little gold or gems and
// offers the way to the shop. It sits on the reward canvas, which it shares
// with the chest information popup. Its accept button leads to the shop's
// gold or gem section and its decline button closes it; each opening adds
// the caller's actions, replacing those of the earlier opening (a later
// press never runs an earlier caller's action).
//
// Objects: "RewardCanvas/NotEnoughPopup" with "NegativeSpace", "MainPanel"
// ("Header", "InfoText", "ResourceImage", "AcceptButton", "DeclineButton").
#pragma once

#include <functional>
#include <string>

#include "platform/engine/behaviour.h"
#include "platform/ui/event_types.h"

namespace platform::ui {
class Button;
class Canvas;
class Image;
class RectTransform;
class Text;
}  // namespace platform::ui

namespace menu::economy {

class NotEnoughPopup final : public platform::engine::Behaviour {
 public:
  static constexpr int kOpenSortingOrder = 26, kClosedSortingOrder = 10;

  static NotEnoughPopup* Instance();
  // Builds the popup on its own reward canvas (disabled until an opening);
  // `goToShop(isGold)` opens the shop at the gold or gem section.
  void Build(std::function<void(bool isGold)> goToShop);

  // Click sound; canvas on with override sorting at 26; pops in from 0.8.
  void OpenNotEnoughPopup(bool isGold, bool isNegativeSpaceVisible, std::function<void()> closingAction);
  // No sound, sorting untouched; tweens to 1 in 0.1 s from the current scale.
  void OpenNotEnoughPopup(bool isGold, bool isNegativeSpaceVisible);
  // No sound; override sorting only while the season pass's canvas is open;
  // accept runs `closingAction`, then `secondClosingAction`.
  void OpenNotEnoughPopup(bool isGold, bool isNegativeSpaceVisible, std::function<void()> closingAction,
                          std::function<void()> secondClosingAction);
  // Hides it; the canvas stays on and sorted while the chest information
  // popup is shown (a missing one counts as not shown).
  void CloseNotEnoughPopup();
  void CloseNotEnoughPopupWithAnAction(std::function<void()> closingAction);
  void ClosePopupAndGoToShop();
  // The decline button also runs `closingAction` (replacing an earlier one).
  void AddListenerToCloseButton(std::function<void()> closingAction);
  void ChangeNegativeSpaceAlpha(float value);

  platform::ui::Canvas* rewardCanvas = nullptr;
  platform::ui::Image* negativeSpace = nullptr;
  platform::ui::RectTransform* mainPanel = nullptr;
  platform::ui::Text *header = nullptr, *infoText = nullptr;
  platform::ui::Image* resourceImage = nullptr;
  platform::ui::Button *acceptButton = nullptr, *declineButton = nullptr;
  // The chest information popup sharing the canvas (may be absent).
  platform::engine::GameObject* chestInfoPopUpObject = nullptr;
  bool isSeasonPassCanvasOpen = false;
  bool isCurrencyGold = false;
  // The currencies' pictures (the second entry of each icon list).
  std::string goldSprite = "GoldSmall", gemSprite = "GemSmall";

 protected:
  void OnDestroy() override;

 private:
  enum class Form { OneAction, Plain, TwoActions };
  void Open(bool isGold, bool isNegativeSpaceVisible, Form form);
  void BindAccept(std::function<void()> first, std::function<void()> second);
  void HidePanel();
  void CanvasClosed();
  std::function<void(bool)> goToShop_;
  platform::ui::ListenerHandle acceptHandle_, declineHandle_;
};

}  // namespace menu::economy
