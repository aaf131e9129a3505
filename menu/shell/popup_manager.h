// The main menu's greeting popups in one queue: features queue a request
// while the menu is being set up; CheckNextPopup shows them one at a time,
// lowest priority value first, over a shared dimmer. Closing, skipping
// (a tap on the dimmer) or accepting one shows the next.
//
// The popups' panels belong to their features; the queue reaches them
// through `FeaturePopups` (each entry may be empty: that part is skipped).
// One manager per main-menu scene.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/enums.h"
#include "core/heap.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/ref.h"
#include "platform/task/task.h"

namespace platform::ui {
class Button;
class Image;
class RectTransform;
}  // namespace platform::ui

namespace menu::shell {

enum class PopUpType : int32_t {
  FakeRateUs = 0,
  Promotion = 1,
  AllowChestNotif = 2,
  NotEnoughGold = 3,
  NotEnoughGem = 4,
  NewArena = 5,
  EpicSunday = 6,
  PassiveEvents = 7,
  SevenDay = 8,
  RobustEvents = 9,
  ThematicLiveOpsStarted = 10,
  ThematicLiveOpsAnnouncement = 11,
};

struct PopupStruct {
  PopUpType popUpType = PopUpType::FakeRateUs;
  // The promotion id (Promotion) or the passive event id (PassiveEvents).
  std::string popupData;
  platform::engine::Ref<platform::ui::Button> closeButton, acceptButton;  // accept may be missing
  int32_t price = 0;  // a gem promotion's whole-gem price
  int32_t priority = 0;
};

// What the queue opens and closes of the features' popups.
struct FeaturePopups {
  // Rate-us: the menu's own prompt.
  std::function<void()> showFakeRateUs, closeFakeRateUs, showRealRateUs;
  // Promotion: opened as a first opening (with its purchase-click event),
  // closed, claimed for gems; the not-enough popup for gems, with its
  // closing action.
  std::function<void(const std::string& id)> openPromotion;
  std::function<void()> closePromotion;
  std::function<platform::task::Task<void>(std::string id)> claimGemPromotion;
  std::function<int32_t()> gems;
  std::function<void(std::function<void()> closing)> openNotEnoughGems;
  // The chest-notification permission popup and the system request.
  std::function<void(bool shown)> chestNotificationPopup;
  std::function<void()> requestChestNotifications;
  // The shop's epic Sunday popup (it switches page swiping itself).
  std::function<void(bool shown)> epicSundayPopup;
  std::function<void(const std::string& eventId)> openPassiveEvent;
  std::function<void()> closePassiveEvent;
  std::function<void()> openSevenDay, closeSevenDay;
  std::function<void()> openRobustStarted, closeRobustStarted, openRobustCanvas;
  std::function<void()> openTloStarted, closeTloStarted, tloStartedShown, openLiveOpsPanelFromMainMenu;
  std::function<void()> openTloAnnouncement, closeTloAnnouncement, tloAnnouncementShown;
  std::function<void(const std::string& text)> setTloStartedTimer, setTloAnnouncementTimer;
  platform::engine::Ref<platform::ui::Button> tloStartedClose, tloStartedAccept, tloAnnouncementClose,
      tloAnnouncementAccept;
};

class PopUpManager final : public platform::engine::Behaviour {
 public:
  static PopUpManager* Instance();
  // A queued popup is on screen (false when there is no manager).
  static bool PopupOpen();
  bool popupOpen = false;
  // The kind of the popup last shown (while `popupOpen`, the one on screen).
  PopUpType shownType = PopUpType::FakeRateUs;

  // Builds the shared dimmer under `overlays` (hidden).
  void Build(platform::ui::RectTransform& overlays);
  FeaturePopups features;

  // `addToEnd` has no effect: the priority alone orders the queue.
  void AddPopupToQueue(PopUpType type, platform::ui::Button* closeButton, platform::ui::Button* acceptButton,
                       int32_t priority, std::string popupData = {}, bool addToEnd = false, int32_t price = 0);
  void CheckNextPopup();
  void PromotionCheckNextPopup() { CheckNextPopup(); }
  void ClosePopUpAndCheckQueue(PopUpType type);
  void ClosePopUpAndCheckQueueWithSkipEvent(PopUpType type);
  void ClosePopUp(PopUpType type);
  platform::task::Task<void> AcceptPopUpAndCheckQueue(PopUpType type, std::string popupData, int32_t price);
  void AcceptPopUpFailedAndCheckQueue(PopUpType) {}
  void ClearPopupQueue();
  bool PopupQueueEmpty() const { return popupsToShow.IsEmpty(); }
  void AddTLOStartedToPopUpManager(const std::string& text);
  void AddTLOAnnouncementToPopupManager(const std::string& text);
  void SetBackgroundOpacity(bool isShop);

  core::PriorityQueue<PopupStruct, int32_t> popupsToShow;
  // The analytics page current when the last popup was shown.
  core::CurrentPage previousPage = core::CurrentPage::MainMenu;
  platform::ui::Button* negativeSpace() const { return negativeSpace_; }
  // Alpha of the dimmer as last set.
  float dimmerAlpha() const;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void ShowPopup(const PopupStruct& popup);
  // A close's or skip's own actions, before the queue's next.
  void CloseActions(PopUpType type, bool skip);
  void Swipe(bool enabled);
  void HideDimmer();
  void LogAccepted(const std::string& event, const std::string& accepted);
  core::CurrentPage CurrentPage() const;
  platform::ui::Button* negativeSpace_ = nullptr;
  platform::ui::Image* negativeSpaceBG_ = nullptr;
  // Whether any popup was shown in this scene: only then does an empty
  // queue restore the analytics page.
  bool shownAny_ = false;
  // CheckNextPopup calls so far (an accept's claim may advance the queue itself).
  int64_t checks_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace menu::shell
