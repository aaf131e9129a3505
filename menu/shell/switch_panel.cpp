/*
 * Lays out the menu's tab bar in code and animates the change from one tab to another. Build
 * creates the objects and fills the five button records, so it has to run before the callbacks are
 * attached or a tab is switched. SetButtons then attaches the tap actions and starts one endless
 * tween that feeds the shine of the tabs. A switch goes through SwitchTo, which finds the tab
 * flagged isCurrentPanel, plays its outro and plays the intro of the new one. The flags decide
 * which tab is left, while raised_ and animations_ only record what was asked for.
 */
#include "menu/shell/switch_panel.h"

#include <utility>

#include "battle/screen/battle_art.h"
#include "gui/screen_parts.h"
#include "menu/shell/notif_badge_handler.h"
#include "menu/shell/safe_area.h"
#include "platform/base/log.h"
#include "platform/engine/runtime.h"
#include "platform/tween/runner.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/sprites.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_tweens.h"

namespace menu::shell {

namespace ui = platform::ui;
namespace tw = platform::tween;
using namespace gui::parts;

namespace {
constexpr float kBarHeight = 200, kTabHeight = 160, kIconSize = 84;
constexpr float kShineFrom = -1, kShineTo = 1.7f, kShineSeconds = 2;
// The bar's pivot is on its bottom edge, so this y lifts the whole bar 60 units off the bottom of
// its parent.
constexpr float kSafeAreaBarY = 60;
constexpr platform::Color kBar{0.06f, 0.08f, 0.14f, 1};
constexpr platform::Color kIcon{0.30f, 0.52f, 0.86f, 1};

void MoveY(platform::Vector2& v, float y) { v.y = y; }
}  // namespace

// Returns an empty string when the art is not loaded or the slot is outside 0 to 4, and Build then
// draws the tab's initial instead. The names in kArt follow the order of Slot, so Events, which is
// 3, picks "chest_victory"; a new slot needs its name at the same index.
std::string TabPicture(const ui::SpriteCatalog& sprites, SwitchPanel::Slot slot) {
  if (!battle::screen::ArtLoaded(sprites)) return "";
  static constexpr const char* kArt[] = {"chest_gold", "fx_UnitShuffle", "fx_ExecutionerEffect", "chest_victory",
                                         "unit_switchero"};
  const int i = static_cast<int>(slot);
  return i >= 0 && i < 5 ? battle::screen::ArtSprite(sprites, kArt[i]) : std::string();
}

// Listeners add up: a second call does not replace the first action. An empty callback adds
// nothing, so a tab without an action does nothing when tapped.
void SwitchPanelButton::SetButton(std::function<void()> onClick) {
  if (button && onClick) button->onClick.AddListener(std::move(onClick));
}

void SwitchPanelButton::SetInteractable(bool interactable) {
  if (button) button->SetInteractable(interactable);
}

void SwitchPanelButton::ToggleButtonNotif(bool active) {
  if (notifImage) Show(&notifImage->gameObject(), active);
}

bool SwitchPanelButton::notifShown() const { return notifImage && notifImage->gameObject().activeSelf(); }

void SwitchPanelButton::SetNotifTween(float t) {
  if (notifImage) notifImage->material().SetFloat("_ShineLocation", t);
}

// Stops the running sequence before a new one starts, so that an intro and an outro never pull the
// same tab in two directions after quick taps.
void SwitchPanelButton::Kill() { anims_.Kill(); }

// Raises the tab into its selected pose. The targets copy the present positions and replace the y
// alone, so the x set by the layout survives, and an intro that cuts off an outro continues from
// wherever the parts are.
void SwitchPanelButton::SwitchPanelButtonAnimsIntro() {
  ++intros;
  Kill();
  auto& rect = *buttonRect;
  auto& icon = ui::Rt(buttonIcon->gameObject());
  auto& label = ui::Rt(buttonText->gameObject());
  platform::Vector2 rectTo = rect.anchoredPosition(), iconTo = icon.anchoredPosition(), labelTo = label.anchoredPosition();
  MoveY(rectTo, SwitchPanel::kSelectedTabY);
  MoveY(iconTo, SwitchPanel::kSelectedIconY);
  MoveY(labelTo, SwitchPanel::kSelectedLabelY);
  anims_ = tw::TweenRunner::Current().NewSequence();
  // The times given to Insert are absolute, so the parts overlap. The tab and its icon swell until
  // 0.06 s and are back at scale 1 by 0.12 s, while the label's slide ends last, at 0.22 s.
  anims_.Insert(0, ui::TweenAnchorPos(rect, rectTo, 0.1f).SetEase(tw::Ease::OutBack))
      .Insert(0, ui::TweenScale(rect, {1.07f, 1.07f}, 0.06f).SetEase(tw::Ease::Linear))
      .Insert(0.06f, ui::TweenScale(rect, {1, 1}, 0.06f).SetEase(tw::Ease::Linear))
      .Insert(0, ui::TweenAnchorPos(icon, iconTo, 0.15f).SetEase(tw::Ease::OutBack))
      .Insert(0, ui::TweenScale(icon, {1.3f, 1.3f}, 0.06f).SetEase(tw::Ease::Linear))
      .Insert(0.06f, ui::TweenScale(icon, {1, 1}, 0.06f).SetEase(tw::Ease::Linear))
      .Insert(0, ui::TweenFade(*buttonText, 1, 0.2f).SetEase(tw::Ease::Linear))
      .Insert(0, ui::TweenAnchorPos(label, labelTo, 0.22f).SetEase(tw::Ease::OutBack));
  Show(activeButtonImage, true);
  // The flag changes at once and not when the sequence ends, so a switch made during the animation
  // already finds the right tab to leave.
  isCurrentPanel = true;
}

// The way back to the resting pose: the tab returns from y -185 to about -132, the icon drops from
// 131.2 to 24 and the label from 20 to -80. The label has faded out by 0.13 s, before its slide
// ends at 0.2 s.
void SwitchPanelButton::SwitchPanelButtonAnimsOutro() {
  ++outros;
  Kill();
  auto& rect = *buttonRect;
  auto& icon = ui::Rt(buttonIcon->gameObject());
  auto& label = ui::Rt(buttonText->gameObject());
  platform::Vector2 rectTo = rect.anchoredPosition(), iconTo = icon.anchoredPosition(), labelTo = label.anchoredPosition();
  MoveY(rectTo, SwitchPanel::kTabY);
  MoveY(iconTo, SwitchPanel::kIconY);
  MoveY(labelTo, SwitchPanel::kLabelY);
  anims_ = tw::TweenRunner::Current().NewSequence();
  // The scale's first half takes the library's default ease.
  anims_.Insert(0, ui::TweenAnchorPos(rect, rectTo, 0.1f).SetEase(tw::Ease::OutBack))
      .Insert(0, ui::TweenScale(rect, {1.07f, 1.07f}, 0.06f))
      .Insert(0.06f, ui::TweenScale(rect, {1, 1}, 0.03f))
      .Insert(0, ui::TweenAnchorPos(icon, iconTo, 0.15f).SetEase(tw::Ease::OutBack))
      .Insert(0, ui::TweenScale(icon, {1.3f, 1.3f}, 0.06f).SetEase(tw::Ease::Linear))
      .Insert(0.06f, ui::TweenScale(icon, {1, 1}, 0.06f).SetEase(tw::Ease::Linear))
      .Insert(0, ui::TweenFade(*buttonText, 0, 0.13f).SetEase(tw::Ease::Linear))
      .Insert(0, ui::TweenAnchorPos(label, labelTo, 0.2f).SetEase(tw::Ease::Linear));
  Show(activeButtonImage, false);
  isCurrentPanel = false;
}

void SwitchPanelButton::SetRedLabel(int count) {
  if (notifBadgeHandler) notifBadgeHandler->SetRedLabel(count);
}

void SwitchPanelButton::SetBadge(int count) {
  if (notifBadgeHandler) notifBadgeHandler->SetGreenBadge(count);
}

void SwitchPanelButton::ActivateToolTip(bool active) {
  if (notifBadgeHandler) notifBadgeHandler->ActivateToolTip(active);
}

void SwitchPanel::Build(ui::RectTransform& parent) {
  auto& bar = ui::Rt(gameObject());
  bar.SetParent(&parent, false);
  // The anchors span the parent's full width at its bottom edge, so the size's x of 0 adds nothing
  // to that width and the height is the fixed 200.
  bar.SetAnchors({0, 0}, {1, 0});
  bar.SetPivot({0.5f, 0});
  bar.SetSizeDelta({0, kBarHeight});
  bar.SetAnchoredPosition({0, 0});
  gameObject().AddComponent<ui::Image>()->SetColor(kBar);
  static constexpr const char* kNames[] = {"ShopButton", "DeckButton", "BattleButton", "EventsButton", "SocialButton"};
  static constexpr const char* kLabels[] = {"SHOP", "DECK", "BATTLE", "EVENTS", "SOCIAL"};
  const auto& sprites = ui::UiSystem::Of(runtime()).sprites();
  for (int i = 0; i < 5; ++i) {
    auto* object = ui::CreateUiObject(kNames[i], &bar);
    auto& rt = ui::Rt(*object);
    // Each tab takes a fifth of the bar's width, less 12 units for a gap; tab 2 spans 0.4 to 0.6.
    // The y anchor of 1 makes tab positions count from the bar's top, which is why they are
    // negative.
    rt.SetAnchors({i / 5.0f, 1}, {(i + 1) / 5.0f, 1});
    rt.SetSizeDelta({-12, kTabHeight});
    const bool current = i == Battle;
    rt.SetAnchoredPosition({0, current ? kSelectedTabY : kTabY});
    object->AddComponent<ui::Image>()->SetColor({0.12f, 0.16f, 0.26f, 1});
    auto& b = buttons_[i];
    b.buttonRect = &rt;
    b.button = object->AddComponent<ui::Button>();
    b.activeButtonImage = Box("ActiveButtonImage", rt, {0, 0}, 0, kButton);
    ui::Rt(*b.activeButtonImage).Stretch();
    // The highlight, like the icon below, takes no pointer hits itself; they are left to the tab's
    // button.
    b.activeButtonImage->GetComponent<ui::Image>()->raycastTarget = false;
    b.activeButtonImage->SetActive(current);
    auto* icon = Box("Icon", rt, {kIconSize, kIconSize}, current ? kSelectedIconY : kIconY, kIcon);
    b.buttonIcon = icon->GetComponent<ui::Image>();
    b.buttonIcon->raycastTarget = false;
    // The tab's picture from the game's art; its initial on a plain box without it.
    if (const std::string art = TabPicture(sprites, static_cast<Slot>(i)); !art.empty()) {
      b.buttonIcon->SetSprite(art);
      // White removes the blue tint of the plain box, which would otherwise colour the picture.
      b.buttonIcon->SetColor(platform::Color::white());
      b.buttonIcon->preserveAspect = true;
    } else {
      Label("Letter", ui::Rt(*icon), std::string(1, kLabels[i][0]), 52, {kIconSize, kIconSize});
    }
    b.buttonText = Label("Label", rt, kLabels[i], 40, {200, 60}, current ? kSelectedLabelY : kLabelY);
    // The other labels start transparent, as the outro leaves them, so the first intro has
    // something to fade in.
    if (!current) {
      auto c = b.buttonText->color();
      c.a = 0;
      b.buttonText->SetColor(c);
    }
    auto* notif = Box("Notif", rt, {36, 36}, 60, {0.9f, 0.15f, 0.15f, 1});
    ui::Rt(*notif).SetAnchoredPosition({70, 60});
    b.notifImage = notif->GetComponent<ui::Image>();
    notif->SetActive(false);
    b.notifBadgeHandler = &AddNotifBadgeHandler(rt, {190, kTabHeight});
    if (i == Shop) b.notifBadgeHandler->SetToolTipText("NEW OFFERS");
    if (i == Events) b.notifBadgeHandler->SetToolTipText("NEW EVENT");
    b.isCurrentPanel = current;
  }
  raised_ = Battle;
  animations_ = 0;
}

// Without a safe-area manager, or when it asks for no cut, the bar keeps the y of 0 that Build
// gave it.
void SwitchPanel::Start() {
  auto* safeArea = SafeAreaManager::Instance();
  if (safeArea && safeArea->isSwitchPanelCutRequired) {
    auto& bar = ui::Rt(gameObject());
    bar.SetAnchoredPosition({bar.anchoredPosition().x, kSafeAreaBarY});
  }
}

// The shine loops without end and its callback holds this object, so it has to stop before the
// panel is gone.
void SwitchPanel::OnDestroy() { shine_.Kill(); }

void SwitchPanel::SetButtons(std::function<void()> shop, std::function<void()> deck, std::function<void()> battle,
                             std::function<void()> social, std::function<void()> events) {
  // The parameters put social before events, but Slot has Events at 3 and Social at 4. This array
  // restores the order of Slot; without it those two tabs would open each other's page.
  std::function<void()> calls[] = {std::move(shop), std::move(deck), std::move(battle), std::move(events),
                                   std::move(social)};
  for (int i = 0; i < 5; ++i) buttons_[i].SetButton(std::move(calls[i]));
  // A repeated call replaces the old loop, so two tweens never write the shine position at once.
  shine_.Kill();
  shine_ = runtime()
               .tweens()
               .Value<float>(kShineFrom, kShineTo, kShineSeconds, [this](float t) { SetRewardShineForChildren(t); })
               .SetEase(tw::Ease::Linear)
               .SetLoops(-1)
               .SetTarget(this);
}

// Does nothing until Build has filled the buttons. The test is on the tab and not on its shine
// image, so a hidden image still receives the position and is in step with the others when shown.
void SwitchPanel::SetRewardShineForChildren(float t) {
  if (!buttons_[Shop].button) return;
  for (auto& b : buttons_) {
    if (b.button && b.button->gameObject().activeInHierarchy()) b.SetNotifTween(t);
  }
}

void SwitchPanel::SetButtonsInteractable(bool interactable) {
  for (auto& b : buttons_) b.SetInteractable(interactable);
}

// The tooltips are hidden even when the battle tab is already current, because SwitchTo returning
// early does not skip these calls.
void SwitchPanel::SwitchToBattlePanelAnim() {
  SwitchTo(Battle);
  buttons_[Shop].ActivateToolTip(false);
  buttons_[Events].ActivateToolTip(false);
}

// Takes the first flagged tab as the one to leave. With Battle flagged and Deck asked for, current
// is 2 and slot is 1, so tab 2 plays its outro and tab 1 its intro.
void SwitchPanel::SwitchTo(Slot slot) {
  int current = -1;
  for (int i = 0; i < 5; ++i) {
    if (buttons_[i].isCurrentPanel && current < 0) current = i;
  }
  if (current < 0) {
    // The scene marks one tab current; without one the battle tab is.
    platform::log::Warn("switch panel: no tab is current; the battle tab is taken as current");
    current = Battle;
    buttons_[Battle].isCurrentPanel = true;
  }
  ++animations_;
  raised_ = slot;
  // Asking for the current tab updates raised_ and the counter but plays nothing, so the tab does
  // not hop in place.
  if (current == slot) return;
  buttons_[current].SwitchPanelButtonAnimsOutro();
  buttons_[slot].SwitchPanelButtonAnimsIntro();
}

}  // namespace menu::shell
