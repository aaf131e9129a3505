// The themed event's controller, the object of the themed event's scene
// (scene 6, loaded over the main menu while the player's data holds the
// event). Its start-up reads the event's lobby object and the player's event
// object, fills its entry on the events page, queues the announcement
// popup (before the start) or the started popup (once it runs, priority
// 103), starts the countdown and sets up, in this order, the pass, the
// roulette, the shop, the collection and the quests, each block under its
// own guard: a failure is a Fatal diagnostic record naming the block ("Live
// Ops Pass", "Live Ops Roulette", "Live Ops Shop", "Live Ops Collection",
// "Live Ops Quest") and the start-up goes on with the next one; a block's
// credit hook is bound at its end, so a failed block's credits are not applied.
//
// The class-wide credit hooks are this object's core::ThematicRewardHooks
// (the reward grant calls them): each start-up withdraws the previous
// scene's and provides its own, so one handler is bound after every load.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/services/liveops.h"
#include "meta/liveops/thematic_event_parts.h"
#include "meta/liveops/thematic_liveops_views.h"
#include "meta/liveops/thematic_pass_manager.h"
#include "meta/liveops/thematic_roulette_manager.h"
#include "platform/engine/behaviour.h"
#include "platform/task/task.h"

namespace meta::liveops {

// The themed event's names, tooltips and picture keys, for every themed
// screen through `Instance` (the current scene's holder; null before one).
class LiveOpsResourceManager {
 public:
  static inline LiveOpsResourceManager* Instance = nullptr;
  void Init() { Instance = this; }
  // "Common Collection", "Rare Collection", "Epic Collection" for 0, 1, 2; empty otherwise.
  static std::string GetCollectionName(int32_t rarity);
  std::string GetCollectionOfferIcon(int32_t rarity) const { return At(CollectionOffers, rarity); }
  std::string GetCollectionItemIcon(int32_t rarity) const { return At(CollectionItems, rarity); }
  std::string GetCollectionQuestIcon(int32_t rarity) const { return At(CollectionItemsQuestIcons, rarity); }

  std::string EventName, HardCurrencyName, SoftCurrencyName, HardCurrencyTooltipText, SoftCurrencyTooltipText,
      PassTokenTooltipText;
  // Picture keys (remote assets), one a rarity where there are three.
  std::string HardCurrencyIcon, SoftCurrencyIcon, EventPassTokenIcon, CollectionOfferShadow, CollectionItemShadow,
      MenuBanner;
  std::vector<std::string> CollectionOffers, CollectionItems, CollectionItemsQuestIcons;

 private:
  static std::string At(const std::vector<std::string>& keys, int32_t rarity) {
    return rarity >= 0 && static_cast<size_t>(rarity) < keys.size() ? keys[static_cast<size_t>(rarity)] : std::string();
  }
};

class ThematicLiveOpsManager final : public platform::engine::Behaviour, public core::ThematicRewardHooks {
 public:
  static constexpr const char* HERO_ID = "lnWoOKNVK9SZ9rskV1uy";
  static constexpr int32_t kPopupPriority = 103;

  // The player's data holds a themed event.
  static bool IsLiveOpsActive();
  // The current scene's controller; null when none.
  static ThematicLiveOpsManager* Instance();

  // The screens the managers drive; each may be null (that part shows nothing).
  struct Views {
    IThematicLiveOpsMenuEntry* menuEntry = nullptr;
    progression::IPassPanel* pass = nullptr;
    IThematicLiveOpsRoulettePanel* roulette = nullptr;
    IThematicLiveOpsCollectionPanel* collection = nullptr;
    IThematicLiveOpsShopPanel* shop = nullptr;
    IThematicLiveOpsQuestPanel* quests = nullptr;
  };
  // What the controller reaches around it; each may be empty.
  struct Hooks {
    // The shell's popup queue: the announcement and the started popup with
    // their timer texts (queued at kPopupPriority).
    std::function<void(const std::string& timer)> queueAnnouncement, queueStarted;
    std::function<void(const std::string& text)> showFloatingText;
    // The floating message UNLOCKSATARENAX.
    std::function<void()> showUnlocksAtArena;
    std::function<int32_t()> highestArena;
    std::function<void(bool enabled)> enableMainMenuSwipe;
    std::function<void()> openRulesPopup, showCollectionCompletedPopup, openNotEnoughGems;
    // The daily-quest screen's themed tab (QuestManager.InvokeLiveOpsEvent(true)).
    std::function<void(bool open)> invokeLiveOpsEvent;
    std::function<int32_t()> gems, gold;
    std::function<void(int32_t price, const std::string& source, const std::string& subSource)> spendGems;
    // The player whose event object starts the event (the roulette and the
    // quests read it too); none: the event starts from an empty object.
    std::function<core::User*()> player;
  };

  // Makes the five sub-managers (child objects) and keeps the views and hooks.
  void Build(Views views, Hooks hooks, progression::FlowSource flow);
  // The start-up from the content hub's lobby object and the player model's event object.
  void StartUp();
  // The start-up over the given objects; `now` in UTC epoch ms.
  void StartUp(const nlohmann::json& lobby, const nlohmann::json& player, int64_t now);

  std::string StartsInText(int64_t now) const;
  void SetTimeText(const std::string& timeText);
  void OpenEventPanel();
  void CloseEventPanel();
  void OpenCollectionPanel();
  bool IsUserPremium() const { return pass_ && pass_->IsUserPremium(); }

  // ---- core::ThematicRewardHooks (each ignores amounts below 1) ----
  void SoftCurrencyGained(int32_t amount, const std::string& source, const std::string& subSource) override;
  void HardCurrencyGained(int32_t amount, const std::string& source, const std::string& subSource) override;
  void EventTokenGained(int32_t amount) override;
  void CollectionCardGained(int32_t rarity, int32_t amount, const std::string& source,
                            const std::string& subSource) override;

  // The popup queue's reports that it showed the started popup and the
  // announcement (the backend records them); the answers are ignored.
  static platform::task::Task<void> LiveOpsEventClosePopup(progression::FlowSource flow);
  static platform::task::Task<void> LiveOpsAnnouncementPopupShown(progression::FlowSource flow);
  // The started popup's accept: opens the event screen of the current scene.
  static inline std::function<void()> OpenLiveOpsPanelFromMainMenu;
  // The entry's and screens' rules button.
  static inline std::function<void()> OpenRulesPopup;

  ThematicLiveOpsPassManager& pass() const { return *pass_; }
  ThematicLiveOpsRouletteManager& roulette() const { return *roulette_; }
  ThematicLiveOpsCollectionManager& collection() const { return *collection_; }
  ThematicLiveOpsQuestManager& quests() const { return *quests_; }
  ThematicLiveOpsShopManager& shop() const { return *shop_; }
  LiveOpsResourceManager& resources() { return resources_; }

  std::string eventUnitId, liveOpsName, softCurrencyName, hardCurrencyName;
  int64_t startTime = 0, expirationTime = 0;
  bool announcmentPopupShown = false, startedPopUpShown = false, started = false, eventPanelOpen = false;
  // Every countdown text goes to these (the pass, roulette, shop and collection screens).
  std::vector<std::function<void(const std::string&)>> SetTimeTextEvent;

 protected:
  void OnDestroy() override;

 private:
  void SetMainMenuButton(bool notStarted, int64_t now);
  void Guard(const char* location, const char* line, const std::function<void()>& block);
  void LogEvent(const std::string& name, const std::string& page, const nlohmann::json& properties) const;

  Views views_;
  IThematicLiveOpsMenuEntry noEntry_;
  Hooks hooks_;
  progression::FlowSource flow_;
  ThematicLiveOpsPassManager* pass_ = nullptr;
  ThematicLiveOpsRouletteManager* roulette_ = nullptr;
  ThematicLiveOpsCollectionManager* collection_ = nullptr;
  ThematicLiveOpsQuestManager* quests_ = nullptr;
  ThematicLiveOpsShopManager* shop_ = nullptr;
  ThematicLiveOpsQuestTracker tracker_;
  LiveOpsResourceManager resources_;
  // The credit handlers, bound at the end of their blocks.
  bool softBound_ = false, hardBound_ = false, tokenBound_ = false, collectionBound_ = false;
};

}  // namespace meta::liveops
