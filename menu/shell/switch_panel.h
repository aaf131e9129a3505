// The main menu's bottom tab bar: one tab per page (shop, deck, battle,
// events, social). The selected tab sits lower with its icon raised and its
// label shown; a switch plays the left tab's outro and the new tab's intro.
// Each tab carries a notification shine and its count badges; its icon is a
// picture of the game's art where that is loaded.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "platform/engine/behaviour.h"
#include "platform/tween/tween.h"

namespace platform::ui {
class Button;
class Image;
class RectTransform;
class SpriteCatalog;
class Text;
}  // namespace platform::ui

namespace menu::shell {

class NotifBadgeHandler;

class SwitchPanelButton {
 public:
  platform::ui::Button* button = nullptr;
  platform::ui::Image* buttonIcon = nullptr;
  platform::engine::GameObject* activeButtonImage = nullptr;
  platform::ui::Text* buttonText = nullptr;
  platform::ui::RectTransform* buttonRect = nullptr;
  // The notification shine; its material takes the shine position.
  platform::ui::Image* notifImage = nullptr;
  NotifBadgeHandler* notifBadgeHandler = nullptr;
  bool isCurrentPanel = false;

  // Adds a listener that runs `onClick`.
  void SetButton(std::function<void()> onClick);
  void SetInteractable(bool interactable);
  void ToggleButtonNotif(bool active);
  bool notifShown() const;
  // Writes `t` into the shine image's "_ShineLocation".
  void SetNotifTween(float t);
  void SwitchPanelButtonAnimsIntro();
  void SwitchPanelButtonAnimsOutro();
  // The tab's badges: the red "new" label (count form) and the green count.
  void SetRedLabel(int count);
  void SetBadge(int count);
  void ActivateToolTip(bool active);
  int intros = 0, outros = 0;

 private:
  void Kill();
  platform::tween::Sequence anims_;
};

class SwitchPanel final : public platform::engine::Behaviour {
 public:
  // Tabs in bar order, left to right.
  enum Slot { Shop = 0, Deck = 1, Battle = 2, Events = 3, Social = 4 };
  // The tab rect's anchored y, left and selected, from the bar's top.
  static constexpr float kTabY = -132.1187f, kSelectedTabY = -185;
  static constexpr float kIconY = 24, kSelectedIconY = 131.2f, kLabelY = -80, kSelectedLabelY = 20;

  // Builds the bar under `parent` along its bottom edge, the battle tab current.
  void Build(platform::ui::RectTransform& parent);
  // Each tab gets a listener running its action; then the shine loop starts.
  void SetButtons(std::function<void()> shop, std::function<void()> deck, std::function<void()> battle,
                  std::function<void()> social, std::function<void()> events);
  void SwitchToShopPanelAnim() { SwitchTo(Shop); }
  void SwitchToDeckPanelAnim() { SwitchTo(Deck); }
  // Also hides the shop and events tabs' tooltips.
  void SwitchToBattlePanelAnim();
  void SwitchToEventsPanelAnim() { SwitchTo(Events); }
  void SwitchToSocialPanelAnim() { SwitchTo(Social); }
  void SetButtonsInteractable(bool interactable);
  // The shine step over the active tabs.
  void SetRewardShineForChildren(float t);

  SwitchPanelButton& button(Slot slot) { return buttons_[slot]; }
  // The current tab.
  Slot raised() const { return raised_; }
  // Tab switches animated so far.
  int animations() const { return animations_; }

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void SwitchTo(Slot slot);
  std::array<SwitchPanelButton, 5> buttons_{};
  Slot raised_ = Battle;
  int animations_ = 0;
  platform::tween::Tween shine_;
};

// The picture a tab's icon draws from the game's art (a chest for the shop,
// cards for the deck, a sword stroke for battle, a laurel crown for events,
// two figures for social); "" without the art, where the icon is a box with
// the tab's initial.
std::string TabPicture(const platform::ui::SpriteCatalog& sprites, SwitchPanel::Slot slot);

}  // namespace menu::shell
