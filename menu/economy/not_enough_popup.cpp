/*
 * Builds and runs a popup that tells the player which currency is short. Build makes the objects
 * once, hidden, and publishes the instance. The three openings differ in sound, canvas sorting and
 * button actions but share Open, which fills in the texts and picture and starts the scale tween;
 * BindAccept then swaps the caller's actions on the accept button. Closing goes through HidePanel
 * and, unless the chest popup still needs the shared canvas, CanvasClosed. Build has to run before
 * an opening, since the openings use its objects unchecked.
 */
#include "menu/economy/not_enough_popup.h"

#include <utility>

#include "gui/screen_parts.h"
#include "core/assets/localization.h"
#include "platform/engine/runtime.h"
#include "platform/tween/runner.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tweens.h"

namespace menu::economy {

namespace ui = platform::ui;
using namespace gui::parts;
using core::LocalizedStringEnum;

namespace {

NotEnoughPopup* gNotEnough = nullptr;

std::string Localized(LocalizedStringEnum key, std::string_view fallback) {
  return core::LocalizationManager::GetTextWithKeyWithDefault(key, fallback);
}

}  // namespace

NotEnoughPopup* NotEnoughPopup::Instance() { return gNotEnough; }

void NotEnoughPopup::Build(std::function<void(bool isGold)> goToShop) {
  gNotEnough = this;
  goToShop_ = std::move(goToShop);
  auto* canvasObject = Canvas("RewardCanvas", kClosedSortingOrder);
  rewardCanvas = canvasObject->GetComponent<ui::Canvas>();
  auto& root = ui::Rt(*ui::CreateUiObject("NotEnoughPopup", &ui::Rt(*canvasObject)));
  root.Stretch();
  auto* dimmer = Box("NegativeSpace", root, {0, 0}, 0, {0, 0, 0, 0.5f});
  ui::Rt(*dimmer).Stretch();
  negativeSpace = dimmer->GetComponent<ui::Image>();
  dimmer->SetActive(false);
  auto* panel = Box("MainPanel", root, {880, 760}, 0, kPanel);
  mainPanel = &ui::Rt(*panel);
  header = Label("Header", *mainPanel, "", 60, {820, 100}, 300);
  auto* picture = Box("ResourceImage", *mainPanel, {180, 180}, 130, {1, 1, 1, 1});
  resourceImage = picture->GetComponent<ui::Image>();
  resourceImage->preserveAspect = true;
  infoText = Label("InfoText", *mainPanel, "", 42, {820, 160}, -60);
  acceptButton = MakeButton("AcceptButton", *mainPanel, "SHOP", -230, [this] { ClosePopupAndGoToShop(); });
  // Size and place replace what MakeButton was given. Accept at x 200 and 360 wide spans 20 to
  // 380, decline at -200 spans -380 to -20, so a gap of 40 stays between them.
  ui::Rt(acceptButton->gameObject()).SetSizeDelta({360, 130});
  ui::Rt(acceptButton->gameObject()).SetAnchoredPosition({200, -260});
  declineButton = MakeButton("DeclineButton", *mainPanel, "LATER", -230, [this] { CloseNotEnoughPopup(); });
  ui::Rt(declineButton->gameObject()).SetSizeDelta({360, 130});
  ui::Rt(declineButton->gameObject()).SetAnchoredPosition({-200, -260});
  panel->SetActive(false);
  rewardCanvas->SetEnabled(false);
}

// The comparison matters when a second popup was built meanwhile: destroying the older one must
// not unpublish the newer one.
void NotEnoughPopup::OnDestroy() {
  if (gNotEnough == this) gNotEnough = nullptr;
}

// Removes the listener of the opening before, so actions do not pile up. The shop handler given to
// MakeButton in Build is not held by this handle and stays. With both actions empty nothing is
// added and the handle stays empty.
void NotEnoughPopup::BindAccept(std::function<void()> first, std::function<void()> second) {
  acceptButton->onClick.RemoveListener(acceptHandle_);
  acceptHandle_ = {};
  if (!first && !second) return;
  acceptHandle_ = acceptButton->onClick.AddListener([first = std::move(first), second = std::move(second)] {
    if (first) first();
    if (second) second();
  });
}

void NotEnoughPopup::OpenNotEnoughPopup(bool isGold, bool isNegativeSpaceVisible, std::function<void()> closingAction) {
  Click();
  rewardCanvas->SetEnabled(true);
  rewardCanvas->overrideSorting = true;
  rewardCanvas->sortingOrder = kOpenSortingOrder;
  Open(isGold, isNegativeSpaceVisible, Form::OneAction);
  BindAccept(std::move(closingAction), nullptr);
}

void NotEnoughPopup::OpenNotEnoughPopup(bool isGold, bool isNegativeSpaceVisible) {
  rewardCanvas->SetEnabled(true);
  Open(isGold, isNegativeSpaceVisible, Form::Plain);
  BindAccept(nullptr, nullptr);
}

void NotEnoughPopup::OpenNotEnoughPopup(bool isGold, bool isNegativeSpaceVisible, std::function<void()> closingAction,
                                        std::function<void()> secondClosingAction) {
  rewardCanvas->SetEnabled(true);
  // The order number itself is not set here, so the canvas sorts with whatever it holds: 10 after
  // CanvasClosed, or 26 if the last close left the canvas on for the chest popup.
  if (isSeasonPassCanvasOpen) rewardCanvas->overrideSorting = true;
  Open(isGold, isNegativeSpaceVisible, Form::TwoActions);
  BindAccept(std::move(closingAction), std::move(secondClosingAction));
}

void NotEnoughPopup::Open(bool isGold, bool isNegativeSpaceVisible, Form form) {
  Show(&negativeSpace->gameObject(), true);
  ChangeNegativeSpaceAlpha(isNegativeSpaceVisible ? 0.5f : 0);
  // Kept for ClosePopupAndGoToShop, which picks the shop section from the latest opening.
  isCurrencyGold = isGold;
  // The one-action opening's texts break the line; the others' do not.
  const bool lineBreak = form == Form::OneAction;
  if (isGold) {
    header->SetText(Localized(LocalizedStringEnum::NOTENOUGHGOLDHEADER, "Not Enough Gold"));
    infoText->SetText(Localized(LocalizedStringEnum::NOTENOUGHGOLDTEXT,
                                lineBreak ? "You need more Gold.\n Visit the Shop to get more?"
                                          : "You need more Gold. Visit the Shop to get more?"));
  } else {
    header->SetText(Localized(LocalizedStringEnum::NOTENOUGHGEMHEADER, "Not Enough Gems"));
    infoText->SetText(Localized(LocalizedStringEnum::NOTENOUGHGEMTEXT,
                                lineBreak ? "You need more Gem.\n Visit the Shop to get more?"
                                          : "You need more Gem. Visit the Shop to get more?"));
  }
  resourceImage->SetSprite(isGold ? goldSprite : gemSprite);
  Show(&mainPanel->gameObject(), true);
  if (form == Form::Plain) {
    ui::TweenScale(*mainPanel, {1, 1}, 0.1f).SetEase(platform::tween::Ease::OutBack);
    return;
  }
  // Starting from 0.8 each time makes the panel pop even if an earlier tween already left it at 1;
  // the plain form above shows no movement in that case.
  mainPanel->SetLocalScale({0.8f, 0.8f});
  ui::TweenScale(*mainPanel, {1, 1}, 0.2f).SetEase(platform::tween::Ease::OutBack);
}

void NotEnoughPopup::HidePanel() {
  Show(&negativeSpace->gameObject(), false);
  Show(&mainPanel->gameObject(), false);
}

void NotEnoughPopup::CanvasClosed() {
  rewardCanvas->sortingOrder = kClosedSortingOrder;
  rewardCanvas->overrideSorting = false;
  rewardCanvas->SetEnabled(false);
}

void NotEnoughPopup::CloseNotEnoughPopup() {
  HidePanel();
  isSeasonPassCanvasOpen = false;
  // The canvas is shared, so switching it off here would also hide the chest information popup.
  const bool chestInfoShown = chestInfoPopUpObject && chestInfoPopUpObject->activeSelf();
  if (!chestInfoShown) CanvasClosed();
}

void NotEnoughPopup::CloseNotEnoughPopupWithAnAction(std::function<void()> closingAction) {
  // The action runs first and so still finds the popup open.
  if (closingAction) closingAction();
  CloseNotEnoughPopup();
}

// Unlike the decline path, this shuts the shared canvas even while the chest popup is shown,
// because the player leaves for the shop. The canvas is down before the shop callback runs.
void NotEnoughPopup::ClosePopupAndGoToShop() {
  HidePanel();
  CanvasClosed();
  if (goToShop_) goToShop_(isCurrencyGold);
}

void NotEnoughPopup::AddListenerToCloseButton(std::function<void()> closingAction) {
  // The handle covers the caller's extra action alone; the close handler from Build stays bound.
  // An empty action just removes the earlier one.
  declineButton->onClick.RemoveListener(declineHandle_);
  declineHandle_ = {};
  if (closingAction) declineHandle_ = declineButton->onClick.AddListener(std::move(closingAction));
}

void NotEnoughPopup::ChangeNegativeSpaceAlpha(float value) {
  auto c = negativeSpace->color();
  c.a = value;
  negativeSpace->SetColor(c);
}

}  // namespace menu::economy
