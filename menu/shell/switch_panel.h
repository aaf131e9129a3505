// The main menu's bottom switch bar: five buttons, the shown page's one
// raised, each with a notification mark and a badge count.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "platform/engine/behaviour.h"

namespace platform::ui {
class Button;
class RectTransform;
class Text;
}  // namespace platform::ui

namespace menu::shell {

class SwitchPanelButton {
 public:
  platform::ui::Button* button = nullptr;
  platform::engine::GameObject* notif = nullptr;
  platform::engine::GameObject* redLabel = nullptr;
  platform::engine::GameObject* tooltip = nullptr;
  platform::ui::Text* badge = nullptr;
  void ToggleButtonNotif(bool active);
  // The red NEW label with its count (hidden at 0); the green badge's count.
  void SetRedLabel(int count);
  void SetBadge(int count);
  void ActivateToolTip(bool active);
  bool notifShown() const;
};

class SwitchPanel final : public platform::engine::Behaviour {
 public:
  // Buttons in bar order, left to right.
  enum Slot { Shop = 0, Deck = 1, Battle = 2, Events = 3, Social = 4 };

  // Builds the bar under `parent` along its bottom edge.
  void Build(platform::ui::RectTransform& parent);
  void SetButtons(std::function<void()> shop, std::function<void()> deck, std::function<void()> battle,
                  std::function<void()> social, std::function<void()> events);
  void SwitchToShopPanelAnim() { Raise(Shop); }
  void SwitchToDeckPanelAnim() { Raise(Deck); }
  void SwitchToBattlePanelAnim() { Raise(Battle); }
  void SwitchToEventsPanelAnim() { Raise(Events); }
  void SwitchToSocialPanelAnim() { Raise(Social); }
  void SetButtonsInteractable(bool interactable);

  SwitchPanelButton& button(Slot slot) { return buttons_[slot]; }
  Slot raised() const { return raised_; }
  // Bar animations run so far (one per switch to another page).
  int animations() const { return animations_; }

 private:
  void Raise(Slot slot);
  std::array<SwitchPanelButton, 5> buttons_{};
  Slot raised_ = Battle;
  int animations_ = 0;
};

}  // namespace menu::shell
