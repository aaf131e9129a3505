#include "menu/shell/switch_panel.h"

#include <utility>

#include "client/screen_parts.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace menu::shell {

namespace ui = platform::ui;
using namespace client::parts;

namespace {
constexpr float kBarHeight = 200;
constexpr float kRaise = 24;
constexpr platform::Color kBar{0.06f, 0.08f, 0.14f, 1};
}  // namespace

void SwitchPanelButton::ToggleButtonNotif(bool active) { Show(notif, active); }

void SwitchPanelButton::SetRedLabel(int count) {
  Show(redLabel, count > 0);
  if (count > 0) redLabel->GetComponent<ui::Text>()->SetText(std::to_string(count));
}

void SwitchPanelButton::SetBadge(int count) {
  Show(&badge->gameObject(), count > 0);
  badge->SetText(count > 0 ? std::to_string(count) : "");
}

void SwitchPanelButton::ActivateToolTip(bool active) { Show(tooltip, active); }

bool SwitchPanelButton::notifShown() const { return notif && notif->activeSelf(); }

void SwitchPanel::Build(ui::RectTransform& parent) {
  auto& bar = ui::Rt(gameObject());
  bar.SetParent(&parent, false);
  bar.SetAnchors({0, 0}, {1, 0});
  bar.SetPivot({0.5f, 0});
  bar.SetSizeDelta({0, kBarHeight});
  bar.SetAnchoredPosition({0, 0});
  gameObject().AddComponent<ui::Image>()->SetColor(kBar);
  static constexpr const char* kNames[] = {"ShopButton", "DeckButton", "BattleButton", "EventsButton", "SocialButton"};
  static constexpr const char* kLabels[] = {"SHOP", "DECK", "BATTLE", "EVENTS", "SOCIAL"};
  for (int i = 0; i < 5; ++i) {
    auto* object = ui::CreateUiObject(kNames[i], &bar);
    auto& rt = ui::Rt(*object);
    rt.SetAnchors({i / 5.0f, 0}, {(i + 1) / 5.0f, 1});
    rt.SetSizeDelta({-12, -24});
    rt.SetAnchoredPosition({0, 0});
    object->AddComponent<ui::Image>()->SetColor(kButton);
    auto& b = buttons_[i];
    b.button = object->AddComponent<ui::Button>();
    Label("Label", rt, kLabels[i], 40, {200, 80});
    b.notif = Box("Notif", rt, {36, 36}, 60, {0.9f, 0.15f, 0.15f, 1});
    ui::Rt(*b.notif).SetAnchoredPosition({70, 60});
    b.notif->SetActive(false);
    b.redLabel = &Label("RedLabel", rt, "", 32, {80, 40}, -60)->gameObject();
    b.redLabel->SetActive(false);
    b.badge = Label("Badge", rt, "", 32, {80, 40}, 60);
    b.badge->gameObject().SetActive(false);
    b.tooltip = &Label("Tooltip", rt, "", 32, {200, 60}, 140)->gameObject();
    b.tooltip->SetActive(false);
  }
  Raise(Battle);
  animations_ = 0;
}

void SwitchPanel::SetButtons(std::function<void()> shop, std::function<void()> deck, std::function<void()> battle,
                             std::function<void()> social, std::function<void()> events) {
  std::function<void()> calls[] = {std::move(shop), std::move(deck), std::move(battle), std::move(events),
                                   std::move(social)};
  for (int i = 0; i < 5; ++i) {
    buttons_[i].button->onClick.RemoveAllListeners();
    if (calls[i]) buttons_[i].button->onClick.AddListener(std::move(calls[i]));
  }
}

void SwitchPanel::SetButtonsInteractable(bool interactable) {
  for (auto& b : buttons_) b.button->SetInteractable(interactable);
}

void SwitchPanel::Raise(Slot slot) {
  raised_ = slot;
  ++animations_;
  for (int i = 0; i < 5; ++i) ui::Rt(buttons_[i].button->gameObject()).SetAnchoredPosition({0, i == slot ? kRaise : 0});
}

}  // namespace menu::shell
