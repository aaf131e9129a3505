// The small views around the themed event's screens.
//
//   - ThematicLiveOpsStartedPopUp: the event's greeting in the main menu's
//     popup queue (menu::shell::PopUpManager, priority 103). One instance
//     announces the event before its start, one greets it once it runs;
//     both show the event's hero and unit, a countdown, a close and a "Go!"
//     button. While open the menu's pages cannot be swiped.
//   - ThematicLiveOpsNavigationPanel: the bar that switches between the
//     event's sub-screens (shop, roulette, quest, collection). It is given
//     each tab's canvas switch: a tap hides the other tabs' screens, then
//     runs the actions bound to the button (the managers open their own).
//   - LiveOpsRulesPopup: the event's rules, a scrolled text with hints at
//     its ends.
//
// Objects: "<name>" ("CloseButton", "GotItButton"), "ThematicLiveOpsNavigationPanel"
// ("ShopButton", "RouletteButton", "QuestButton", "CollectionButton"),
// "LiveOpsRulesPopup" ("CloseButton", "NegativeSpace", "Scroll/Content").
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "menu/economy/shop_tiles.h"
#include "platform/engine/behaviour.h"

namespace platform::ui {
class ScrollRect;
}

namespace menu::liveops {

using menu::economy::ShopContent;

class ThematicLiveOpsStartedPopUp final : public platform::engine::Behaviour {
 public:
  static constexpr int32_t kPriority = 103;
  // `announcement`: the instance queued before the event starts.
  static ThematicLiveOpsStartedPopUp* Create(platform::ui::RectTransform& parent, const std::string& name,
                                             bool announcement);

  // Called by the queue when the popup's turn comes: page swiping off, the canvas on.
  void OpenThematicLiveOpsStartedPopUp();
  // Called by the queue when the popup is closed, skipped or accepted.
  void CloseTLOStartedEventPopUp();
  void SetTimerTxt(const std::string& text);
  // An empty sprite hides the picture; the shown ones are centred in the row.
  void SetHeroRewardImag(const std::string& sprite);
  void SetUnitRewardImage(const std::string& sprite);
  // Queues this popup (ThematicLiveOpsStarted or, for the announcement,
  // ThematicLiveOpsAnnouncement) with its buttons at kPriority.
  void AddToPopUpManager();
  // A tap on "Go!" runs the action and hides the popup.
  void AddListenerToGotItButton(std::function<void()> action);
  platform::ui::Button* GetGotItButton() const { return gotItButton; }
  platform::ui::Button* GetCloseButton() const { return closeButton; }
  bool IsOpen() const;

  platform::engine::GameObject *popUpCanvas = nullptr, *eventPopUp = nullptr;
  platform::ui::Image *popUpBanner = nullptr, *emoteImage = nullptr;
  platform::ui::Text *headerText = nullptr, *eventNameText = nullptr, *descriptionText = nullptr,
                     *buttonText = nullptr, *timerText = nullptr;
  platform::ui::Button *closeButton = nullptr, *gotItButton = nullptr;
  // Index 1 the hero, index 2 the unit.
  std::array<platform::ui::Image*, 3> rewardImages{};
  bool announcement = false;

 private:
  void SetRewardImage(size_t index, const std::string& sprite);
};

class ThematicLiveOpsNavigationPanel final : public platform::engine::Behaviour {
 public:
  enum Tab : int32_t { Shop = 0, Roulette = 1, Quest = 2, Collection = 3 };
  static ThematicLiveOpsNavigationPanel* Create(platform::ui::RectTransform& parent);

  void SetPanelEnabled(bool enabled);
  bool IsOpen() const;
  // Each adds a listener that runs the action (none given: the tap only switches).
  void SetButtonShopOnClick(std::function<void()> action) { Add(Shop, std::move(action)); }
  void SetButtonRouletteOnClick(std::function<void()> action) { Add(Roulette, std::move(action)); }
  void SetButtonQuestOnClick(std::function<void()> action) { Add(Quest, std::move(action)); }
  void SetButtonCollectionOnClick(std::function<void()> action) { Add(Collection, std::move(action)); }
  void SetButtonsInteractable(bool interactable);
  // The canvas switch of a tab's screen (the view's SetCanvasEnabled).
  void SetScreen(Tab tab, std::function<void(bool)> setCanvasEnabled);

  platform::engine::GameObject* canvas = nullptr;
  // shopButton, rouletteButton, questButton, collectionButton by Tab.
  std::array<platform::ui::Button*, 4> buttons{};

 private:
  void Add(Tab tab, std::function<void()> action);
  void Switch(Tab tab);
  std::array<std::function<void(bool)>, 4> screens_;
};

class LiveOpsRulesPopup final : public platform::engine::Behaviour {
 public:
  // `content` gives the event unit's card picture; it must outlive the popup.
  static LiveOpsRulesPopup* Create(platform::ui::RectTransform& parent, const ShopContent* content);

  // The canvas, with the rules text back at the top.
  void SetCanvasEnabled(bool enabled);
  bool IsOpen() const;
  // The event unit's card picture and the four rules texts.
  void SetUnitImage(const std::string& unitId);
  // The scroll hints from the content's anchored height.
  void ActivateTint();

  platform::engine::GameObject* canvas = nullptr;
  platform::ui::Button *closeButton = nullptr, *negativeSpace = nullptr;
  platform::ui::Image* unitImage = nullptr;
  platform::ui::Text *unitText = nullptr, *collectionText = nullptr, *questText = nullptr, *rouletteText = nullptr;
  platform::ui::ScrollRect* scrollRect = nullptr;
  platform::engine::GameObject *topTint = nullptr, *bottomTint = nullptr, *bottomArrow = nullptr;
  float YValueTop = 100, YValueBottom = 700;

 private:
  const ShopContent* content_ = nullptr;
};

}  // namespace menu::liveops
