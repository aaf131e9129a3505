/*
 * Builds three hidden views in code and runs them: a greeting popup, a tab bar and a rules popup.
 * Each Create makes its object tree, stores the widget pointers, wires the taps and ends by
 * switching its root off, so the other methods can rely on those pointers. Showing a view means
 * activating its root and moving it to the end of its siblings, which draws it on top. The
 * greeting is opened and closed through the popup queue and turns the main menu's page swiping off
 * while it is up. The bar's taps hide the other tabs' screens through callbacks registered with
 * SetScreen.
 */
#include "menu/liveops/thematic_event_popups.h"

#include <utility>
#include <vector>

#include "gui/screen_parts.h"
#include "core/assets/localization.h"
#include "menu/shell/popup_manager.h"
#include "menu/shell/ui_manager.h"
#include "menu/economy/shop_tiles.h"
#include "menu/liveops/themed_widgets.h"
#include "platform/engine/game_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/widgets.h"

namespace menu::liveops {

using menu::economy::CardState;
using menu::economy::RewardPicture;
using menu::economy::ShopContent;

namespace ui = platform::ui;
using core::LocalizedStringEnum;
using namespace gui::parts;
using gui::parts::SmallButton;
using themed::Title;

namespace {

// Does nothing when there is no UIManager instance, so the popup can also open and close without
// the menu shell.
void Swipe(bool on) {
  if (auto* shell = menu::shell::UIManager::Instance()) shell->EnableMainMenuSwipe(on);
}

}  // namespace

// ---- ThematicLiveOpsStartedPopUp ----

ThematicLiveOpsStartedPopUp* ThematicLiveOpsStartedPopUp::Create(ui::RectTransform& parent, const std::string& name,
                                                                 bool announcement) {
  auto& root = ui::Rt(*ui::CreateUiObject(name, &parent));
  root.Stretch();
  auto* p = root.gameObject().AddComponent<ThematicLiveOpsStartedPopUp>();
  p->announcement = announcement;
  p->popUpCanvas = &root.gameObject();
  auto& body = ui::Rt(*Box("EventPopUp", root, {940, 1300}, 0, kPanel));
  p->eventPopUp = &body.gameObject();
  p->popUpBanner = Box("Banner", body, {900, 300}, 460, {0.5f, 0.7f, 0.95f, 1})->GetComponent<ui::Image>();
  p->headerText = Label("HeaderText", body, announcement ? "COMING SOON" : "NEW EVENT", 56, {860, 80}, 560);
  p->eventNameText = Label("EventNameText", body, "", 50, {860, 80}, 260);
  p->descriptionText = Label("DescriptionText", body, "", 34, {860, 160}, 140);
  p->emoteImage = Box("EmoteImage", body, {140, 140}, 460, {1, 1, 1, 1})->GetComponent<ui::Image>();
  ui::Rt(p->emoteImage->gameObject()).SetAnchoredPosition({360, 460});
  // The three pictures start in fixed columns at x = -300, 0 and 300. SetRewardImage moves them
  // once it knows which of them are shown.
  for (int i = 0; i < 3; ++i) {
    p->rewardImages[static_cast<size_t>(i)] =
        Box("RewardImage" + std::to_string(i), body, {260, 300}, -120, {1, 1, 1, 1})->GetComponent<ui::Image>();
    p->rewardImages[static_cast<size_t>(i)]->preserveAspect = true;
    ui::Rt(p->rewardImages[static_cast<size_t>(i)]->gameObject()).SetAnchoredPosition({-300.0f + 300.0f * static_cast<float>(i), -120});
  }
  // The two public setters reach only indices 1 and 2, so picture 0 starts hidden and is left out
  // of the centring.
  Show(&p->rewardImages[0]->gameObject(), false);
  p->timerText = Label("TimerText", body, "", 36, {700, 60}, -330);
  p->closeButton = SmallButton("CloseButton", body, "X", {410, 590}, {100, 100}, themed::kButtonFit);
  p->gotItButton = SmallButton("GotItButton", body, "", {0, -520}, {460, 140}, themed::kButtonFit);
  p->buttonText = themed::LabelOf(p->gotItButton);
  p->popUpCanvas->SetActive(false);
  return p;
}

// Expects the popup to be queued already: this shows it when its turn comes and does not touch the
// queue. The button text and the emote are refreshed at each opening, so they follow the language
// and the pictures loaded by then.
void ThematicLiveOpsStartedPopUp::OpenThematicLiveOpsStartedPopUp() {
  Swipe(false);
  buttonText->SetText(Title(LocalizedStringEnum::GO, "Go") + "!");
  // The banner's emote: the art's emoji where the catalogue's is not loaded.
  emoteImage->SetSprite(RewardPicture(core::GenericRewardType::Emoji, "", 0, emoteImage->sprite()));
  Show(popUpCanvas, true);
  // Above the queue's dimmer.
  popUpCanvas->transform().SetAsLastSibling();
}

// The counterpart of opening: swiping has to be given back here, because the listener of the "Go!"
// button hides the canvas without doing so.
void ThematicLiveOpsStartedPopUp::CloseTLOStartedEventPopUp() {
  Swipe(true);
  Show(popUpCanvas, false);
}

bool ThematicLiveOpsStartedPopUp::IsOpen() const { return popUpCanvas->activeInHierarchy(); }

void ThematicLiveOpsStartedPopUp::SetTimerTxt(const std::string& text) { timerText->SetText(text); }
void ThematicLiveOpsStartedPopUp::SetHeroRewardImag(const std::string& sprite) { SetRewardImage(1, sprite); }
void ThematicLiveOpsStartedPopUp::SetUnitRewardImage(const std::string& sprite) { SetRewardImage(2, sprite); }

// Sets one picture, then lays out the whole row again, since hiding or showing one shifts the
// others. An empty sprite name hides the picture.
void ThematicLiveOpsStartedPopUp::SetRewardImage(size_t index, const std::string& sprite) {
  rewardImages[index]->SetSprite(sprite);
  Show(&rewardImages[index]->gameObject(), !sprite.empty());
  std::vector<ui::Image*> shown;
  // Tests each picture's own active flag, not its visibility in the hierarchy: the sprites may be
  // set while the popup is closed, when nothing under its root counts as visible.
  for (auto* image : rewardImages)
    if (image->gameObject().activeSelf()) shown.push_back(image);
  // Spreads the shown pictures 300 apart around the centre. Two give 300 * (0 - 0.5) = -150 and
  // 300 * (1 - 0.5) = 150; a single one gives 0. With none shown the loop does not run, so the
  // unsigned size() - 1 is not evaluated.
  for (size_t i = 0; i < shown.size(); ++i)
    ui::Rt(shown[i]->gameObject())
        .SetAnchoredPosition({300.0f * (static_cast<float>(i) - static_cast<float>(shown.size() - 1) / 2), -120});
}

void ThematicLiveOpsStartedPopUp::AddToPopUpManager() {
  // Without a popup manager the popup is not queued and stays hidden. Both buttons are handed over
  // along with the priority so that the queue can follow how the popup is left.
  auto* queue = menu::shell::PopUpManager::Instance();
  if (!queue) return;
  queue->AddPopupToQueue(announcement ? menu::shell::PopUpType::ThematicLiveOpsAnnouncement
                                      : menu::shell::PopUpType::ThematicLiveOpsStarted,
                         closeButton, gotItButton, kPriority);
}

void ThematicLiveOpsStartedPopUp::AddListenerToGotItButton(std::function<void()> action) {
  // Listeners add up: a second call keeps the first action. An empty action is allowed, and the
  // tap then only hides the popup.
  gotItButton->onClick.AddListener([this, action = std::move(action)] {
    if (action) action();
    Show(popUpCanvas, false);
  });
}

// ---- ThematicLiveOpsNavigationPanel ----

ThematicLiveOpsNavigationPanel* ThematicLiveOpsNavigationPanel::Create(ui::RectTransform& parent) {
  auto& root = ui::Rt(*Box("ThematicLiveOpsNavigationPanel", parent, {1080, 170}, -875, {0.06f, 0.08f, 0.16f, 1}));
  auto* p = root.gameObject().AddComponent<ThematicLiveOpsNavigationPanel>();
  p->canvas = &root.gameObject();
  // The order of both tables must match the values of Tab, because the loop index is cast to a Tab
  // and also picks the slot in buttons and screens_.
  static constexpr const char* kNames[] = {"ShopButton", "RouletteButton", "QuestButton", "CollectionButton"};
  static constexpr const char* kTexts[] = {"SHOP", "ROULETTE", "QUESTS", "COLLECTION"};
  for (int32_t i = 0; i < 4; ++i) {
    // Centres at -405, -135, 135 and 405 with a width of 250 leave gaps of 20 and keep the row
    // inside the bar's 1080.
    auto* b = SmallButton(kNames[i], root, kTexts[i], {-405.0f + 270.0f * static_cast<float>(i), 0}, {250, 140},
                          themed::kButtonFit);
    if (auto* label = themed::LabelOf(b)) label->SetFontSize(34);
    const Tab tab = static_cast<Tab>(i);
    // The switch first: the bound actions open the tab's screen after it.
    b->onClick.AddListener([p, tab] { p->Switch(tab); });
    p->buttons[static_cast<size_t>(i)] = b;
  }
  p->canvas->SetActive(false);
  return p;
}

void ThematicLiveOpsNavigationPanel::SetPanelEnabled(bool enabled) {
  Show(canvas, enabled);
  if (enabled) canvas->transform().SetAsLastSibling();
}

bool ThematicLiveOpsNavigationPanel::IsOpen() const { return canvas->activeInHierarchy(); }

// Runs after the switch listener that Create added first, so by the time the action opens its
// screen the other tabs are already hidden.
void ThematicLiveOpsNavigationPanel::Add(Tab tab, std::function<void()> action) {
  buttons[static_cast<size_t>(tab)]->onClick.AddListener([action = std::move(action)] {
    if (action) action();
  });
}

void ThematicLiveOpsNavigationPanel::SetButtonsInteractable(bool interactable) {
  for (auto* b : buttons) b->SetInteractable(interactable);
}

// Replaces the tab's earlier callback. A tab without one is skipped when the bar hides the other
// screens.
void ThematicLiveOpsNavigationPanel::SetScreen(Tab tab, std::function<void(bool)> setCanvasEnabled) {
  screens_[static_cast<size_t>(tab)] = std::move(setCanvasEnabled);
}

// Hides each registered screen except the tapped one, which is left as it is: tapping the current
// tab does not make its screen flicker off. Showing the tapped screen is left to the actions bound
// through Add.
void ThematicLiveOpsNavigationPanel::Switch(Tab tab) {
  Click();
  for (size_t i = 0; i < screens_.size(); ++i)
    if (i != static_cast<size_t>(tab) && screens_[i]) screens_[i](false);
  // The bar stays over the screen the tap opens.
  canvas->transform().SetAsLastSibling();
}

// ---- LiveOpsRulesPopup ----

LiveOpsRulesPopup* LiveOpsRulesPopup::Create(ui::RectTransform& parent, const ShopContent* content) {
  auto& root = ui::Rt(*ui::CreateUiObject("LiveOpsRulesPopup", &parent));
  root.Stretch();
  auto* p = root.gameObject().AddComponent<LiveOpsRulesPopup>();
  p->content_ = content;
  p->canvas = &root.gameObject();
  auto* dim = Box("NegativeSpace", root, {0, 0}, 0, {0, 0, 0, 0.5f});
  ui::Rt(*dim).Stretch();
  p->negativeSpace = dim->AddComponent<ui::Button>();
  auto& body = ui::Rt(*Box("MainPopup", root, {940, 1400}, 0, kPanel));
  Label("Title", body, "RULES", 56, {800, 80}, 630);
  p->closeButton = SmallButton("CloseButton", body, "X", {410, 630}, {100, 100}, themed::kButtonFit);
  auto& view = ui::Rt(*Box("Scroll", body, {880, 1150}, -30, {0, 0, 0, 0.2f}));
  auto& text = ui::Rt(*ui::CreateUiObject("Content", &view));
  text.SetSizeDelta({860, 1600});
  // Anchor and pivot both sit at the top edge, so an anchored y of 0 means the text is at its
  // start, and y grows as the reader scrolls down. SetCanvasEnabled and ActivateTint rely on this.
  text.SetAnchors({0.5f, 1}, {0.5f, 1});
  text.SetPivot({0.5f, 1});
  p->unitImage = Box("UnitImage", text, {260, 300}, -180, {1, 1, 1, 1})->GetComponent<ui::Image>();
  p->unitImage->preserveAspect = true;
  p->unitText = Label("UnitText", text, "", 34, {820, 260}, -480);
  p->collectionText = Label("CollectionText", text, "", 34, {820, 260}, -780);
  p->questText = Label("QuestText", text, "", 34, {820, 260}, -1080);
  p->rouletteText = Label("RouletteText", text, "", 34, {820, 260}, -1380);
  p->scrollRect = view.gameObject().AddComponent<ui::ScrollRect>();
  p->scrollRect->content = platform::engine::Ref<ui::RectTransform>(&text);
  p->scrollRect->viewport = platform::engine::Ref<ui::RectTransform>(&view);
  p->scrollRect->horizontal = false;
  // The hints are children of the viewport, not of the content, so they stay at its edges while
  // the text moves.
  p->topTint = Box("TopTint", view, {880, 60}, 545, {0, 0, 0, 0.4f});
  p->bottomTint = Box("BottomTint", view, {880, 60}, -545, {0, 0, 0, 0.4f});
  p->bottomArrow = Box("BottomArrow", view, {60, 40}, -545, {1, 1, 1, 0.8f});
  // The hints follow every scroll change, and only that.
  p->scrollRect->onValueChanged.RemoveAllListeners();
  p->scrollRect->onValueChanged.AddListener([p](platform::Vector2) { p->ActivateTint(); });
  auto close = [p] {
    Click();
    p->SetCanvasEnabled(false);
  };
  p->closeButton->onClick.AddListener(close);
  p->negativeSpace->onClick.AddListener(close);
  p->canvas->SetActive(false);
  return p;
}

// Closing only hides the canvas. Opening puts the text back at the top and stops any leftover
// scroll movement, which would otherwise carry it away again, then updates the hints directly
// instead of waiting for a scroll event.
void LiveOpsRulesPopup::SetCanvasEnabled(bool enabled) {
  Show(canvas, enabled);
  if (!enabled) return;
  canvas->transform().SetAsLastSibling();
  if (auto* text = scrollRect->content.get()) text->SetAnchoredPosition({text->anchoredPosition().x, 0});
  scrollRect->StopMovement();
  ActivateTint();
}

bool LiveOpsRulesPopup::IsOpen() const { return canvas->activeInHierarchy(); }

// The picture comes from the unit's card where the content can supply one. With no content, no
// card callback, an empty id or no such card, the id itself is used as the sprite name. The rules
// texts are read again at each call, with "NoText" for a missing key.
void LiveOpsRulesPopup::SetUnitImage(const std::string& unitId) {
  std::optional<CardState> card;
  if (content_ && content_->card && !unitId.empty()) card = content_->card(unitId, false);
  unitImage->SetSprite(card ? card->picture : unitId);
  auto text = [](LocalizedStringEnum key) { return core::LocalizationManager::GetTextWithKeyWithDefault(key, "NoText"); };
  unitText->SetText(text(LocalizedStringEnum::LIVOPSRULES1));
  collectionText->SetText(text(LocalizedStringEnum::LIVOPSRULES2));
  questText->SetText(text(LocalizedStringEnum::LIVOPSRULES3));
  rouletteText->SetText(text(LocalizedStringEnum::LIVOPSRULES4));
}

// At the start of the text, y = 0, the top tint is hidden and the bottom tint and arrow show. The
// comparisons are strict: at exactly YValueTop the top tint is still hidden. Missing content
// counts as y = 0.
void LiveOpsRulesPopup::ActivateTint() {
  const auto* text = scrollRect->content.get();
  const float y = text ? text->anchoredPosition().y : 0;
  Show(topTint, y > YValueTop);
  Show(bottomTint, y < YValueBottom);
  Show(bottomArrow, y < YValueBottom);
}

}  // namespace menu::liveops
