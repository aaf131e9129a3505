#include "apps/client/flow_autoplay.h"
#include "apps/client/flow_pictures.h"

#include <fmt/format.h>

#include "platform/ui/rect_transform.h"

#include "menu/shell/mini_icons.h"

#include "menu/shell/safe_area.h"

#include "backend/http/http_manager.h"
#include "battle/units/unit_manager.h"
#include "client/client_screens.h"
#include "core/user.h"
#include "meta/progression/trophy_road_manager.h"
#include "client/deck_selection_screen.h"
#include "core/service.h"
#include "core/services/content.h"
#include "menu/shell/ui_manager.h"
#include "platform/base/log.h"

namespace apps::client::journey {


// The trophy road the arrival opened at a newly reached level (a player
// new on this phone, or trophies past a level): closed as a player closes
// it, once its buttons unlock. True while it is open.
bool Autoplay::ArrivalPanelsFrame() {
  // Not the road the journey's own visits or the trophy tutorial opened.
  const bool ours = trophyRoad_ == Visit::Open || trophyRoad_ == Visit::Chest ||
                    (board_ != BoardVisit::NotSeen && board_ != BoardVisit::Seen) || menuTutorial_.holdsTheRoad();
  if (ours) return false;
  // Trophies still flying in before the road opens: the menu's buttons wait.
  if (auto* shell = menu::shell::UIManager::Instance(); shell && shell->trophyRoadDueAtArrival) {
    if (!arrivalRoadClock_.started()) arrivalRoadClock_.Start();
    if (arrivalRoadClock_.Within(kLimit)) return true;
    Fail("trophy road at arrival", "the road the arrival's new level owes never opened");
    shell->trophyRoadDueAtArrival = false;
    return false;
  }
  if (!::client::IsShown("TrophyPanel/TrophyRoad")) return false;
  if (!arrivalRoadClock_.started()) arrivalRoadClock_.Start();
  // A new arena's progress popup over the road: closed by a tap beside its panel.
  if (::client::IsShown("ArenaProgressPopUp/Panel")) {
    if (::client::TapAt("ArenaProgressPopUp/NegativeSpaceButton", {0.5f, 0.95f})) {
      Step("arena progress popup: " + ::client::TextAt("ArenaProgressPopUp/Panel/ArenaName") + ", closed");
      return true;
    }
    if (arrivalRoadClock_.Within(kLimit)) return true;
    Fail("trophy road at arrival", "the new arena's popup cannot be closed: " + ::client::TapRefusal());
    return false;
  }
  if (!::client::IsTappable("TrophyRoad/CloseButton")) {
    if (arrivalRoadClock_.Within(kLimit)) return true;
    Fail("trophy road at arrival", "its close button takes no tap: " + ::client::TapRefusal());
    return false;
  }
  if (::client::Tap("TrophyRoad/CloseButton")) {
    arrivalRoadClock_.Reset();
    auto* road = meta::progression::TrophyRoadManager::Instance();
    Step(fmt::format("trophy road opened at the arrival, {} claimable: closed",
                     road ? road->GetUnclaimedTrophyRoadPrizeAmount() : 0));
  }
  return true;
}


// Once per run, after the emoji tab: the career button opens the quest
// screen on its career tab; the strip's chapter read, then closed. True
// while it takes the frame.
bool Autoplay::CareerVisit() {
  using ::client::Tap;
  if (career_ == Visit::NotSeen) {
    career_ = Tap("BattlePage/CareerButton") ? Visit::Open : Visit::Seen;
    if (career_ == Visit::Seen) Fail("career", "the battle page's career button takes no tap");
    careerClock_.Start();
    return career_ == Visit::Open;
  }
  if (career_ != Visit::Open) return false;
  // Half a second: the strip's slide back to the battle page and the
  // tab's punch end before it is looked at.
  if (careerClock_.Within(0.5)) return true;
  // The quest screen it opens, once it takes taps.
  if (!::client::IsTappable("Overlays/QuestPanel/CloseButton")) {
    if (careerClock_.Within(kLimit)) return true;
    career_ = Visit::Seen;
    Fail("career", "the career button opened no quest screen that takes taps");
    return true;
  }
  constexpr const char* kCareer = "Overlays/QuestPanel/CareerContent/CareerPanel";
  if (::client::IsShown(kCareer)) {
    if (result_.shot) result_.shot("career_strip.png");
    Step("career strip: " + ::client::TextAt(std::string(kCareer) + "/ChapterText") + ", " +
         ::client::TextAt(std::string(kCareer) + "/Strip/Pivot/Card0/Header") + " " +
         ::client::TextAt(std::string(kCareer) + "/Strip/Pivot/Card0/ProgressBar/ProgressText"));
  } else {
    Step("career strip: not shown (the career tab holds the beginner quests)");
  }
  if (!Tap("Overlays/QuestPanel/CloseButton")) Fail("career", "the quest screen's close button takes no tap");
  career_ = Visit::Seen;
  return true;
}


// Once per run, after the emoji tab: the trophy road opened from the
// battle page's trophy button, its levels shown, the first chest level's
// contents, then closed. True while the visit runs.
bool Autoplay::TrophyRoadVisit() {
  using ::client::IsShown;
  using ::client::Tap;
  switch (trophyRoad_) {
    case Visit::NotSeen:
      trophyRoad_ = Tap("BattlePage/TrophyRoadButton") ? Visit::Open : Visit::Seen;
      if (trophyRoad_ == Visit::Seen) Fail("trophy road", "the battle page's trophy button takes no tap");
      trophyRoadClock_.Start();
      return trophyRoad_ == Visit::Open;
    case Visit::Open: {
      // The picture two frames on, once the road has been drawn.
      if (trophyRoadClock_.Within(0.05)) return true;
      auto* road = meta::progression::TrophyRoadManager::Instance();
      const bool shown = IsShown("TrophyPanel/TrophyRoad");
      if (!shown && trophyRoadClock_.Within(kLimit)) return true;
      if (!shown) {
        trophyRoad_ = Visit::Seen;
        Fail("trophy road", "not shown after its button");
        return true;
      }
      if (result_.shot) result_.shot("trophy_road.png");
      Step(fmt::format("trophy road {}: {} levels, {} claimable", shown ? "shown" : "not shown",
                       road ? road->trophyRewardsDictionary.size() + road->trophyArenaInfoDictionary.size() : 0,
                       road ? road->GetUnclaimedTrophyRoadPrizeAmount() : 0));
      // A chest level not reached yet answers a tap with its contents.
      int32_t chest = -1;
      const auto* user = core::User::Instance();
      if (auto* content = core::Service<core::ContentServices>::Get(); content && user)
        for (const auto& [trophies, level] : content->TrophyLevels())
          if (chest < 0 && trophies > user->HighestTrophy && !level.trophyRewards.empty() &&
              level.trophyRewards[0].TrophyRewardType == core::TrophyRewardType::Chest)
            chest = trophies;
      if (chest >= 0 && Tap("Reward" + std::to_string(chest) + "/Slots/SlotOne")) {
        trophyRoad_ = Visit::Chest;
        trophyRoadClock_.Start();
        return true;
      }
      if (!Tap("TrophyRoad/CloseButton")) Fail("trophy road", "its close button takes no tap");
      trophyRoad_ = Visit::Seen;
      return true;
    }
    case Visit::Chest: {
      if (trophyRoadClock_.Within(0.05)) return true;
      const bool shown = IsShown("TrophyRoad/ChestInfoPopup");
      if (shown && result_.shot) {
        result_.shot("trophy_road_chest.png");
        result_.shot("chest_info.png");
      }
      constexpr const char* kInfo = "ChestInfoPopup/Panel/";
      Step(fmt::format("trophy road chest {}: {}, {}, gold {}", shown ? "shown" : "not shown",
                       ::client::TextAt(std::string(kInfo) + "ChestName"),
                       ::client::TextAt(std::string(kInfo) + "ArenaName"),
                       IsShown(std::string(kInfo) + "Inner/Grid/Gold")
                           ? ::client::TextAt(std::string(kInfo) + "Inner/Grid/Gold/GoldAmount")
                           : "-"));
      if (!shown) Fail("trophy road chest", "its contents popup did not show");
      else if (!Tap(std::string(kInfo) + "CloseButton")) Fail("trophy road chest", "its close button takes no tap");
      if (!Tap("TrophyRoad/CloseButton")) Fail("trophy road", "its close button takes no tap");
      trophyRoad_ = Visit::Seen;
      return true;
    }
    case Visit::CoopAd:
    case Visit::Seen: return false;
  }
  return false;
}


// Once per run: the quest screen opened from its battle-page button, its
// daily counter read, then its career tab, and closed again. True while
// the visit takes the frame.
bool Autoplay::VisitQuests() {
  using ::client::IsShown;
  using ::client::Tap;
  using ::client::TextAt;
  constexpr const char* kPanel = "Overlays/QuestPanel";
  if (questVisit_ == QuestVisit::NotSeen) {
    questVisit_ = Tap("BattlePage/QuestButton") ? QuestVisit::Open : QuestVisit::Seen;
    if (questVisit_ == QuestVisit::Seen) Fail("quest screen", "the battle page's quest button takes no tap");
    questClock_.Start();
    return questVisit_ == QuestVisit::Open;
  }
  if (questVisit_ == QuestVisit::Seen) return false;
  // The notification prompt answered first, the picture once the screen has settled.
  if (questVisit_ == QuestVisit::Open && Tap("QuestPanel/AllowNotificationPopup/Window/DeclineButton"))
    Step("quest screen: notification prompt declined");
  if (questClock_.Within(0.25)) return true;
  questClock_.Start();
  if (questVisit_ == QuestVisit::Open) {
    if (IsShown(kPanel)) {
      if (result_.shot) {
        result_.shot("quest_screen.png");
        // Taken again once the queued popup over the screen is gone (RetakenPicturesFrame).
        if (QueuedPopupCovers()) questPicture_ = Picture::Owed;
      }
      if (IsShown(std::string(kPanel) + "/CareerContent/BeginnerQuests"))
        Step("quest screen: opened on the beginner quests, the daily and seasonal lists locked");
      else
        Step("quest screen: " + TextAt(std::string(kPanel) + "/DailyContent/DailyCounter") + " daily quests open");
    }
    if (!IsShown(kPanel)) Fail("quest screen", "not shown after its button");
    questVisit_ = Tap(std::string(kPanel) + "/Tabs/CareerTabButton") ? QuestVisit::Career : QuestVisit::Seen;
    if (questVisit_ == QuestVisit::Seen) {
      Fail("quest screen", "its career tab takes no tap");
      Tap(std::string(kPanel) + "/CloseButton");
    }
    return true;
  }
  // The career tab: the beginner quests while they last, else the career.
  const std::string tab = std::string(kPanel) + "/CareerContent";
  if (IsShown(tab + "/BeginnerQuests")) {
    int rows = 0;  // claimed quests' rows are hidden
    for (int i = 0; i < 20; ++i) rows += IsShown(fmt::format("{}/BeginnerQuests/Rows/Viewport/Content/Row{}", tab, i));
    Step(fmt::format("quest screen career tab: beginner quests, {} rows, stage {}", rows,
                     TextAt(tab + "/BeginnerQuests/StageCard/ProgressBar/ProgressText")));
  } else if (IsShown(tab + "/CareerPanel")) {
    int rows = 0;
    while (IsShown(fmt::format("{}/CareerPanel/CurrentStage/Quests/Row{}", tab, rows))) ++rows;
    Step(fmt::format("quest screen career tab: career, {}, {} quest rows, first: {}",
                     TextAt(tab + "/CareerPanel/ChapterText"), rows,
                     TextAt(tab + "/CareerPanel/CurrentStage/Quests/Row0/Inner/Description")));
  }
  if (result_.shot) {
    result_.shot("quest_career_tab.png");
    // Taken again with the quest screen's picture once the queued popup is gone.
    if (QueuedPopupCovers()) {
      careerPictureOwed_ = true;
      if (questPicture_ == Picture::None) questPicture_ = Picture::Owed;
    }
  }
  if (!Tap(std::string(kPanel) + "/CloseButton")) Fail("quest screen", "its close button takes no tap");
  questVisit_ = QuestVisit::Seen;
  return true;
}

// Once per run: the battle page's top bar, co-op counter and chest button
// read and pictured, then the tab bar to the shop and back. True while it
// takes the frame.
bool Autoplay::BattlePageVisit() {
  using ::client::IsShown;
  using ::client::TextAt;
  auto* shell = menu::shell::UIManager::Instance();
  if (battlePage_ == Visit::Seen || !shell) return false;
  auto& bar = shell->switchPanel();
  auto current = [&bar] {
    int n = 0;
    std::string names;
    for (auto slot : {menu::shell::SwitchPanel::Shop, menu::shell::SwitchPanel::Deck, menu::shell::SwitchPanel::Battle,
                      menu::shell::SwitchPanel::Events, menu::shell::SwitchPanel::Social}) {
      if (!bar.button(slot).isCurrentPanel) continue;
      ++n;
      names += ::client::TextAt("MainMenuCanvas/SwitchPanel/" + std::string(slot == 0   ? "Shop"
                                                                            : slot == 1 ? "Deck"
                                                                            : slot == 2 ? "Battle"
                                                                            : slot == 3 ? "Events"
                                                                                        : "Social") +
                                "Button/Label");
    }
    return fmt::format("{} ({} current)", names, n);
  };
  switch (battlePage_) {
    case Visit::NotSeen: {
      // The picture once the strip has settled back from the events page.
      if (IsShown("MainMenuCanvas/Strip/GameModeEventsPage") && battlePageClock_.Within(10)) return true;
      // And once no floating message lies over its BATTLE button.
      if (result_.shot && !::client::IsTappable("BattlePage/PvpButton") && battlePageClock_.Within(10)) return true;
      if (result_.shot) {
        result_.shot("battle_page.png");
        // Taken again once the queued popup over the page is gone (RetakenPicturesFrame).
        if (QueuedPopupCovers()) battlePicture_ = Picture::Owed;
      }
      const std::string coop = IsShown("BattlePage/CoopButton/CoopCount") ? TextAt("BattlePage/CoopButton/CoopCount")
                                                                           : std::string("not counted");
      const std::string chest = IsShown("BattlePage/CoopChestButton/ClaimReward")
                                    ? "ready, " + TextAt("BattlePage/CoopChestButton/RedBadge/Text") + " to open"
                                    : "keys " + TextAt("BattlePage/CoopChestButton/ChestAmount");
      Step(fmt::format("battle page: gold {}, gems {}, {}, level {}; co-op {}, co-op chest {}; tab {}",
                       TextAt("BattlePage/Gold"), TextAt("BattlePage/Gems"), TextAt("BattlePage/Trophies"),
                       TextAt("BattlePage/UserProfileButton/LevelText"), coop, chest, current()));
      // No co-op match left: the advert button earns one.
      if (::client::Tap("BattlePage/CoopButton/CoopAdButton")) {
        battlePage_ = Visit::CoopAd;
        battlePageClock_.Start();
        return true;
      }
      battlePage_ = ::client::Tap("MainMenuCanvas/SwitchPanel/ShopButton") ? Visit::Open : Visit::Seen;
      if (battlePage_ == Visit::Seen) Fail("tab bar", "its shop button takes no tap");
      return true;
    }
    case Visit::CoopAd:
      if (IsShown("BattlePage/CoopButton/CoopAdButton") && battlePageClock_.Within(30)) return true;
      Step(fmt::format("co-op advert: watched, co-op {}, ad button {}", TextAt("BattlePage/CoopButton/CoopCount"),
                       IsShown("BattlePage/CoopButton/CoopAdButton") ? "shown" : "hidden"));
      battlePage_ = ::client::Tap("MainMenuCanvas/SwitchPanel/ShopButton") ? Visit::Open : Visit::Seen;
      return true;
    case Visit::Open:
      if (!::client::Tap("MainMenuCanvas/SwitchPanel/BattleButton")) Fail("tab bar", "its battle button takes no tap");
      Step(fmt::format("tab bar: to the shop and back, {} intros and {} outros on the shop tab; tab {}",
                       bar.button(menu::shell::SwitchPanel::Shop).intros,
                       bar.button(menu::shell::SwitchPanel::Shop).outros, current()));
      battlePage_ = Visit::Seen;
      return true;
    case Visit::Chest:
    case Visit::Seen: break;
  }
  return false;
}


// Once per run: the emoji tab opened and closed (its page views reach the
// analytics client). True while it takes the frame.
bool Autoplay::EmojiTabFrame() {
  using ::client::IsShown;
  using ::client::Tap;
  if (emojiTab_ == EmojiTab::NotSeen) {
    if (!IsShown("BattlePage/EmojisButton")) {
      emojiTab_ = EmojiTab::Seen;  // a menu without the tab
      return false;
    }
    if (!::client::IsTappable("BattlePage/EmojisButton") && emojiClock_.Within(kLimit)) return true;
    if (!Tap("BattlePage/EmojisButton")) {
      emojiTab_ = EmojiTab::Seen;
      Fail("emoji tab", "its button takes no tap");
      return false;
    }
    emojiTab_ = EmojiTab::Open;
    emojiClock_.Start();
    return true;
  }
  if (emojiTab_ == EmojiTab::Open) {
    // The picture while the page is up, before its close button takes it down.
    if (result_.shot && ::client::IsTappable("Overlays/EmojiDeckPage/CloseButton")) result_.shot("emoji_page.png");
    if (!Tap("Overlays/EmojiDeckPage/CloseButton")) {
      if (emojiClock_.Within(kLimit)) return true;
      emojiTab_ = EmojiTab::Seen;
      Fail("emoji tab", "opened, and its close button takes no tap");
      return false;
    }
    Step("emoji tab: opened and closed");
    emojiTab_ = EmojiTab::Seen;
    return true;
  }
  return false;
}


// The menu's fitting to the screen: the safe area's cuts and the device
// class, and the side bars' icons as the arrival laid them out.
void Autoplay::MenuLayoutVisit() {
  auto* safeArea = menu::shell::SafeAreaManager::Instance();
  auto* icons = menu::shell::MiniIconManager::Instance();
  if (!safeArea || !icons) return Step("menu layout: not built");
  const bool tablet = safeArea->deviceType == menu::shell::SafeAreaManager::ENUM_Device_Type::Tablet;
  Step(fmt::format("menu layout: top cut {}, bottom cut {}, {}; side icons {} left, {} right", safeArea->TOP_CUT,
                   safeArea->BOTTOM_CUT, tablet ? "tablet" : "phone",
                   icons->leftBar().gameObject().transform().childCount(),
                   icons->rightBar().gameObject().transform().childCount()));
}

}  // namespace apps::client::journey
