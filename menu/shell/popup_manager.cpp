/*
 * Runs a queue of popups whose panels are opened and closed through callbacks in `features`.
 * CheckNextPopup pops one request and hands it to ShowPopup, which opens the panel, shows the
 * dimmer and wires the dimmer, close and accept buttons for that kind. Close and skip run
 * CloseActions and then CheckNextPopup again, so the chain goes on until the queue is empty.
 * Accepting either goes through the AcceptPopUpAndCheckQueue coroutine or, for kinds that lead to
 * another screen, closes the popup and leaves the queue where it is.
 */
#include "menu/shell/popup_manager.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "client/quit_popup.h"
#include "gui/screen_parts.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "menu/shell/ui_manager.h"
#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"

namespace menu::shell {

namespace ui = platform::ui;
using T = PopUpType;

namespace {

PopUpManager* gInstance = nullptr;

void Call(const std::function<void()>& f) {
  if (f) f();
}

}  // namespace

PopUpManager* PopUpManager::Instance() { return gInstance; }

bool PopUpManager::PopupOpen() { return gInstance && gInstance->popupOpen; }

void PopUpManager::Awake() {
  gInstance = this;
  ClearPopupQueue();
}

void PopUpManager::OnDestroy() {
  *alive_ = false;
  // A newer manager may have taken the pointer in its own Awake before this one is destroyed, and
  // must then keep it.
  if (gInstance == this) gInstance = nullptr;
}

void PopUpManager::Build(ui::RectTransform& overlays) {
  // The dimmer sits first under the overlays, so the popups draw above it.
  auto* dimmer = ui::CreateUiObject("NegativeSpace", &overlays);
  ui::Rt(*dimmer).Stretch();
  dimmer->transform().SetSiblingIndex(0);
  negativeSpaceBG_ = dimmer->AddComponent<ui::Image>();
  negativeSpaceBG_->SetColor({0, 0, 0, 195.0f / 255});
  negativeSpace_ = dimmer->AddComponent<ui::Button>();
  // Escape does what a tap on the dimmer does: the popup shown goes.
  dimmer->AddComponent<client::BackKeyCloses>()->close = [this] { negativeSpace_->Press(); };
  dimmer->SetActive(false);
}

float PopUpManager::dimmerAlpha() const { return negativeSpaceBG_ ? negativeSpaceBG_->color().a : 0; }

core::CurrentPage PopUpManager::CurrentPage() const {
  auto* analytics = core::Service<core::AnalyticsClient>::Get(const_cast<PopUpManager*>(this)->runtime());
  return analytics ? analytics->GetCurrentPage() : core::CurrentPage::MainMenu;
}

void PopUpManager::Swipe(bool enabled) {
  if (auto* shell = UIManager::Instance()) shell->EnableMainMenuSwipe(enabled);
}

void PopUpManager::HideDimmer() {
  if (negativeSpace_) gui::parts::Show(&negativeSpace_->gameObject(), false);
}

void PopUpManager::LogAccepted(const std::string& event, const std::string& accepted) {
  if (auto* analytics = core::Service<core::AnalyticsServices>::Get(runtime()))
    analytics->LogEvent(event, std::nullopt, nlohmann::json{{"accepted", accepted}}, std::nullopt, std::nullopt);
}

// Queuing shows nothing by itself; a CheckNextPopup call has to follow. Awake empties the queue,
// so requests must come after it.
void PopUpManager::AddPopupToQueue(T type, ui::Button* closeButton, ui::Button* acceptButton, int32_t priority,
                                   std::string popupData, bool, int32_t price) {
  PopupStruct popup;
  popup.popUpType = type;
  popup.popupData = std::move(popupData);
  popup.closeButton = platform::engine::Ref<ui::Button>(closeButton);
  popup.acceptButton = platform::engine::Ref<ui::Button>(acceptButton);
  popup.price = price;
  popup.priority = priority;
  popupsToShow.Insert(std::move(popup), priority);
}

void PopUpManager::ClearPopupQueue() { popupsToShow.ClearQueue(); }

void PopUpManager::CheckNextPopup() {
  // Counted even when the queue is empty, so that an accept waiting on a claim can tell that the
  // queue was already moved on.
  ++checks_;
  if (popupsToShow.IsEmpty()) {
    HideDimmer();
    // Only a run that showed something has a page to give back.
    if (shownAny_) {
      if (auto* analytics = core::Service<core::AnalyticsClient>::Get(runtime())) analytics->SetCurrentPage(previousPage);
    }
    popupOpen = false;
    return;
  }
  ShowPopup(popupsToShow.Pop());
}

void PopUpManager::SetBackgroundOpacity(bool isShop) {
  if (negativeSpaceBG_) negativeSpaceBG_->SetColor({0, 0, 0, (isShop ? 217.0f : 195.0f) / 255});
}

// Build must have run before this, because the dimmer button is used below without a null test.
void PopUpManager::ShowPopup(const PopupStruct& popup) {
  popupOpen = true;
  shownAny_ = true;
  shownType = popup.popUpType;
  // Read before a feature callback runs, since opening a panel may change the current page;
  // CheckNextPopup gives this value back once the queue is empty.
  const core::CurrentPage page = CurrentPage();
  SetBackgroundOpacity(page == core::CurrentPage::Shop);
  previousPage = page;
  const T type = popup.popUpType;
  auto& f = features;
  switch (type) {
    case T::FakeRateUs:
      Swipe(false);
      Call(f.showFakeRateUs);
      break;
    case T::Promotion:
      Swipe(false);
      if (f.openPromotion) f.openPromotion(popup.popupData);
      break;
    case T::AllowChestNotif:
      Swipe(false);
      if (f.chestNotificationPopup) f.chestNotificationPopup(true);
      break;
    case T::EpicSunday:
      if (f.epicSundayPopup) f.epicSundayPopup(true);
      break;
    case T::PassiveEvents:
      Swipe(false);
      if (f.openPassiveEvent) f.openPassiveEvent(popup.popupData);
      break;
    case T::SevenDay:
      Swipe(false);
      Call(f.openSevenDay);
      break;
    case T::RobustEvents:
      Swipe(false);
      Call(f.openRobustStarted);
      break;
    case T::ThematicLiveOpsStarted:
      Swipe(false);
      Call(f.openTloStarted);
      Call(f.tloStartedShown);
      break;
    case T::ThematicLiveOpsAnnouncement:
      Swipe(false);
      Call(f.openTloAnnouncement);
      Call(f.tloAnnouncementShown);
      break;
    // These kinds have no callback to open them, yet the dimmer and the button wiring below still
    // apply.
    case T::NotEnoughGold:
    case T::NotEnoughGem:
    case T::NewArena: break;
  }
  gui::parts::Show(&negativeSpace_->gameObject(), true);
  // The dimmer button is shared by successive popups. If the old listener stayed, one tap on the
  // second popup would run the close actions of both kinds and advance the queue twice.
  negativeSpace_->onClick.RemoveAllListeners();
  negativeSpace_->onClick.AddListener([this, type] { ClosePopUpAndCheckQueueWithSkipEvent(type); });
  if (auto* close = popup.closeButton.get()) {
    close->onClick.RemoveAllListeners();
    close->onClick.AddListener([this, type] {
      gui::parts::Click();
      ClosePopUpAndCheckQueue(type);
    });
  }
  auto* accept = popup.acceptButton.get();
  if (!accept) return;
  accept->onClick.RemoveAllListeners();
  // The listener outlives this call, so it takes copies of the data and price instead of holding
  // on to `popup`.
  const std::string data = popup.popupData;
  const int32_t price = popup.price;
  accept->onClick.AddListener([this, type, data, price] {
    gui::parts::Click();
    switch (type) {
      case T::Promotion: platform::task::Forget(AcceptPopUpAndCheckQueue(type, data, price)); break;
      // From here to the announcement case the popup is closed without CheckNextPopup, so queued
      // requests stay hidden until it is next called.
      case T::EpicSunday:
        ClosePopUp(type);
        if (auto* shell = UIManager::Instance()) shell->SwitchToShopPanel(true);
        break;
      case T::RobustEvents:
        ClosePopUp(type);
        Call(features.openRobustCanvas);
        break;
      case T::ThematicLiveOpsStarted:
        ClosePopUp(type);
        Call(features.openLiveOpsPanelFromMainMenu);
        break;
      case T::ThematicLiveOpsAnnouncement: ClosePopUp(type); break;
      default: platform::task::Forget(AcceptPopUpAndCheckQueue(type, data, 0)); break;
    }
  });
}

// `skip` is true for a tap on the dimmer and false for the close button. It picks the logged
// answer, "Skip" or "False", and for Promotion and SevenDay it also decides whether page swiping
// is turned back on here.
void PopUpManager::CloseActions(T type, bool skip) {
  auto& f = features;
  switch (type) {
    case T::FakeRateUs:
      LogAccepted("rate_us", skip ? "Skip" : "False");
      Call(f.closeFakeRateUs);
      break;
    case T::Promotion:
      Call(f.closePromotion);
      if (skip) Swipe(true);
      break;
    case T::AllowChestNotif:
      LogAccepted("chest_notification", skip ? "Skip" : "False");
      Swipe(true);
      if (f.chestNotificationPopup) f.chestNotificationPopup(false);
      break;
    case T::EpicSunday:
      if (f.epicSundayPopup) f.epicSundayPopup(false);
      break;
    case T::PassiveEvents:
      Swipe(true);
      Call(f.closePassiveEvent);
      break;
    case T::SevenDay:
      if (skip) Swipe(true);
      Call(f.closeSevenDay);
      break;
    case T::RobustEvents:
      Swipe(true);
      Call(f.closeRobustStarted);
      break;
    case T::ThematicLiveOpsStarted:
      Swipe(true);
      Call(f.closeTloStarted);
      break;
    case T::ThematicLiveOpsAnnouncement:
      Swipe(true);
      Call(f.closeTloAnnouncement);
      break;
    default: break;
  }
}

void PopUpManager::ClosePopUpAndCheckQueue(T type) {
  // The close actions have to come first: they may turn swiping on, and the next popup may turn it
  // off again. In the other order the menu could be swiped beneath the new popup.
  CloseActions(type, false);
  CheckNextPopup();
}

void PopUpManager::ClosePopUpAndCheckQueueWithSkipEvent(T type) {
  CloseActions(type, true);
  CheckNextPopup();
}

// Closes without advancing the queue, so the dimmer is hidden here instead of by CheckNextPopup.
// Kinds outside the four cases just clear `popupOpen`.
void PopUpManager::ClosePopUp(T type) {
  auto& f = features;
  switch (type) {
    case T::EpicSunday:
      if (f.epicSundayPopup) f.epicSundayPopup(false);
      HideDimmer();
      break;
    case T::RobustEvents:
      HideDimmer();
      Swipe(true);
      Call(f.closeRobustStarted);
      break;
    case T::ThematicLiveOpsStarted:
      HideDimmer();
      Swipe(true);
      Call(f.closeTloStarted);
      break;
    case T::ThematicLiveOpsAnnouncement:
      HideDimmer();
      Swipe(true);
      Call(f.closeTloAnnouncement);
      break;
    default: break;
  }
  popupOpen = false;
}

platform::task::Task<void> PopUpManager::AcceptPopUpAndCheckQueue(T type, std::string popupData, int32_t price) {
  // The coroutine can resume after the manager is gone. This weak pointer lives in the coroutine's
  // own frame, so it can be tested then, before a member is touched.
  std::weak_ptr<bool> alive = alive_;
  const FeaturePopups& f = features;
  bool waits = true;
  switch (type) {
    case T::FakeRateUs:
      LogAccepted("rate_us", "True");
      Call(f.showRealRateUs);
      break;
    case T::Promotion: {
      const int32_t gems = f.gems ? f.gems() : 0;
      // With 50 gems and a price of 80 the not-enough popup opens instead of a claim; exactly 80
      // gems is enough. Without a `gems` callback the balance counts as 0, so only a price above 0
      // is refused.
      if (gems < price) {
        if (f.openNotEnoughGems) f.openNotEnoughGems([this] { ClosePopUpAndCheckQueue(T::Promotion); });
        break;
      }
      // If the count is 4 here and 5 after the claim, CheckNextPopup ran meanwhile, and calling it
      // again would pop a second request over the first. If it is still 4, the queue is advanced
      // below after the delay.
      const int64_t before = checks_;
      if (f.claimGemPromotion) co_await f.claimGemPromotion(popupData);
      if (alive.expired()) co_return;
      // A claim that went through advanced the queue itself: once is enough.
      if (checks_ != before) co_return;
      break;
    }
    case T::AllowChestNotif:
      LogAccepted("chest_notification", "True");
      Swipe(true);
      Call(f.requestChestNotifications);
      break;
    case T::PassiveEvents: Call(f.closePassiveEvent); break;
    // Other kinds, SevenDay among them, have no accept action here and go to the next popup at
    // once.
    default: waits = false; break;
  }
  if (waits) {
    co_await platform::task::Delay(1.0);
    if (alive.expired()) co_return;
  }
  CheckNextPopup();
}

void PopUpManager::AddTLOStartedToPopUpManager(const std::string& text) {
  // The text is handed over when the request is queued, before the panel is opened.
  if (features.setTloStartedTimer) features.setTloStartedTimer(text);
  AddPopupToQueue(T::ThematicLiveOpsStarted, features.tloStartedClose.get(), features.tloStartedAccept.get(), 103);
}

void PopUpManager::AddTLOAnnouncementToPopupManager(const std::string& text) {
  if (features.setTloAnnouncementTimer) features.setTloAnnouncementTimer(text);
  AddPopupToQueue(T::ThematicLiveOpsAnnouncement, features.tloAnnouncementClose.get(),
                  features.tloAnnouncementAccept.get(), 103);
}

}  // namespace menu::shell
