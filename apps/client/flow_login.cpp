#include "apps/client/flow_login.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "apps/client/flow_pictures.h"
#include "apps/client/flow_zero_to_hero.h"
#include "client/client_screens.h"
#include "core/managers.h"
#include "core/user.h"
#include "menu/shell/chest_reward_popup.h"
#include "menu/shell/main_menu_panel.h"
#include "menu/shell/popup_manager.h"
#include "menu/shell/reward_claim_popup.h"
#include "menu/shell/reward_popups.h"
#include "menu/shell/settings_menu.h"
#include "menu/shell/settings_panel.h"
#include "menu/shell/ui_manager.h"
#include "menu/shop/daily_login.h"
#include "menu/shop/passive_events.h"
#include "menu/shop/seven_day_login.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"
#include "platform/engine/ref.h"
#include "platform/engine/runtime.h"
#include "platform/engine/transform.h"
#include "platform/ui/rect_transform.h"

namespace mtd::client {

using platform::engine::GameObject;
using platform::engine::Ref;

namespace {

GameObject* FindChild(GameObject& root, const std::string& name) {
  auto& t = root.transform();
  for (int i = 0; i < t.childCount(); ++i) {
    auto& child = t.GetChild(i)->gameObject();
    if (child.name == name) return &child;
    if (auto* found = FindChild(child, name)) return found;
  }
  return nullptr;
}

bool RewardScreensOpen() {
  auto* popups = platform::engine::Object::FindFirstObjectOfType<menu::shell::MenuRewardPopups>();
  return popups && (popups->rewardPopup->open() || popups->chestPopup->open());
}

}  // namespace

void BuildLoginRewards(platform::engine::Runtime& runtime, meta::economy::FlowSource flow, menu::shell::UIManager& shell,
                       std::function<void(int32_t, bool)> openCardInfo) {
  // The features sit under the EventManager, which finds them as it wakes.
  auto* events = runtime.CreateGameObject("EventManager");
  auto* sevenDayHolder = runtime.CreateGameObject("SevenDayLoginManager");
  sevenDayHolder->transform().SetParent(&events->transform());
  auto* dailyHolder = runtime.CreateGameObject("DailyLoginManager");
  dailyHolder->transform().SetParent(&events->transform());

  const auto openCardInfoCopy = openCardInfo;
  menu::shop::SevenDayLoginManager::Hooks hooks;
  hooks.openCardInfo = std::move(openCardInfo);
  Ref<menu::shop::SevenDayLoginManager> sevenDay(
      &menu::shop::BuildSevenDayLogin(runtime, flow, *sevenDayHolder, shell.OverlayRoot(), std::move(hooks)));
  auto& features = shell.popups().features;
  features.openSevenDay = [sevenDay] {
    if (sevenDay) sevenDay->OpenSevenDayPopup(true);
  };
  features.closeSevenDay = [sevenDay] {
    if (sevenDay) sevenDay->CloseSevenDayPopup();
  };
  auto initialize = std::move(shell.arrival.initializeSevenDayLogin);
  shell.arrival.initializeSevenDayLogin = [sevenDay, initialize = std::move(initialize)] {
    if (initialize) initialize();
    if (sevenDay) sevenDay->InitializeSevenDayLogin();
  };
  auto firstLogin = std::move(shell.arrival.loadFirstLogin);
  shell.arrival.loadFirstLogin = [sevenDay, firstLogin = std::move(firstLogin)] {
    if (firstLogin) firstLogin();
    if (sevenDay) sevenDay->LoadFirstLogin();
  };
  shell.tutorialHooks.openSevenDayLoginIcon = [sevenDay] {
    if (sevenDay) sevenDay->OpenSevenDayIcon();
  };

  // The daily login on the settings hub's daily-login page.
  auto* hub = FindChild(shell.OverlayRoot().gameObject(), "SettingsHub");
  auto* settings = hub ? hub->GetComponent<menu::shell::SettingsPanel>() : nullptr;
  if (settings && settings->dailyLoginRoot) {
    auto* tab = FindChild(*hub, "DailyLoginButton");
    auto& daily = menu::shop::BuildDailyLogin(flow, *dailyHolder, *settings->dailyLoginRoot, shell.OverlayRoot(), tab);
    // The settings button's pin counts the uncollected daily rewards too.
    if (settings->menu) {
      Ref<menu::shell::SettingsMenu> settingsMenu(settings->menu);
      settings->menu->hasUncollectedDailyReward = [] { return menu::shop::DailyLoginManager::HasUncollectedReward(); };
      daily.calculateSettingsNotification = [settingsMenu] {
        if (settingsMenu) settingsMenu->RecomputeNotificationPin();
      };
    }
    daily.Initialize();
  }
  BuildZeroToHero(runtime, flow, shell, *events, openCardInfoCopy);
  events->AddComponent<core::EventManager>();

  // Passive events at each arrival, their popups through the queue.
  auto* passiveHolder = runtime.CreateGameObject("PassiveEventManager");
  Ref<menu::shop::PassiveEventManager> passive(&menu::shop::BuildPassiveEvents(
      *passiveHolder, shell.OverlayRoot(), shell.mainMenuPanel().battleButton));
  features.openPassiveEvent = [passive](const std::string& id) {
    if (passive && passive->passiveEventPopUp) passive->passiveEventPopUp->OpenPassiveEventPopUp(id);
  };
  features.closePassiveEvent = [passive] {
    if (passive && passive->passiveEventPopUp) passive->passiveEventPopUp->ClosePassiveEventPopUp();
  };
  auto passiveInit = std::move(shell.arrival.initializePassiveEvents);
  shell.arrival.initializePassiveEvents = [passive, passiveInit = std::move(passiveInit)] {
    if (passiveInit) passiveInit();
    if (passive) passive->Initialize();
  };
}

std::string LoginRewardsLine() {
  const auto* user = core::User::Instance();
  if (!user) return "login rewards: no player";
  const auto& seven = user->SevenDayLoginRewards;
  const auto sevenClaimed = std::count_if(seven.begin(), seven.end(), [](const auto& d) { return d.isClaimed; });
  const auto& daily = user->DailyLoginRewards;
  std::string dailyClaimed;
  for (const auto& d : daily)
    if (d.isClaimed) dailyClaimed += fmt::format("{}{}", dailyClaimed.empty() ? "" : " ", d.item_id + 1);
  return fmt::format("login rewards: seven-day {} of {} days claimed, daily days claimed: {}", sevenClaimed,
                     seven.size(), dailyClaimed.empty() ? "none" : dailyClaimed);
}

bool LoginRewardsVisitor::Frame(const std::function<void(const std::string&)>& step,
                                const std::function<void(const std::string&)>& shot) {
  using ::client::IsShown;
  using ::client::PressButton;
  auto* user = core::User::Instance();
  if (!user) return false;
  constexpr const char* kPopup = "SevenDayPopup/Window";
  constexpr const char* kPage = "SettingsHub/DailyLoginPage";
  switch (state_) {
    case State::Seen: return false;
    case State::NotSeen: {
      if (!IsShown(kPopup)) {
        step("seven-day: no popup at arrival");
        state_ = State::DailyOpening;
        frames_ = 0;
        return true;
      }
      const auto& days = user->SevenDayLoginRewards;
      const auto open = std::find_if(days.begin(), days.end(), [](const auto& d) { return !d.isClaimed; });
      if (shot) shot("seven_day.png");
      if (open == days.end()) {
        step(fmt::format("seven-day: popup at arrival, {} days, none to claim", days.size()));
        state_ = State::SevenDayClosing;
        return true;
      }
      day_ = static_cast<int>(open - days.begin()) + 1;
      gold_ = user->Gold;
      gem_ = user->Gem;
      step(fmt::format("seven-day: popup at arrival, {} days reached, day {} claimable", days.size(), day_));
      if (!PressButton(fmt::format("{}/Day{}/ClaimButton", kPopup, day_))) {
        step("seven-day: the day's claim button is off");
        state_ = State::SevenDayClosing;
        return true;
      }
      state_ = State::SevenDayClaiming;
      frames_ = 0;
      return true;
    }
    case State::SevenDayClaiming: {
      const auto& days = user->SevenDayLoginRewards;
      const bool claimed = static_cast<size_t>(day_) <= days.size() && days[static_cast<size_t>(day_ - 1)].isClaimed;
      if ((!claimed || RewardScreensOpen()) && ++frames_ < 600) return true;
      step(fmt::format("seven-day: day {} {}, gold {} -> {}, gems {} -> {}", day_, claimed ? "claimed" : "not claimed",
                       gold_, user->Gold, gem_, user->Gem));
      state_ = State::SevenDayClosing;
      return true;
    }
    case State::SevenDayClosing: {
      PressButton(std::string(kPopup) + "/CloseButton");
      step(fmt::format("seven-day: popup closed: {}, mini icon {}", IsShown(kPopup) ? "still shown" : "hidden",
                       IsShown("SevenDayMiniIcon") ? "shown" : "none"));
      state_ = State::PassiveClosing;
      frames_ = 0;
      return true;
    }
    case State::PassiveClosing: {
      // The queue's next popup, a running passive event's, after a frame.
      if (frames_++ < 2) return true;
      constexpr const char* kPassive = "PassiveEventPopUp/Panel";
      if (IsShown(kPassive)) {
        step(fmt::format("passive event: popup \"{}\", {}", ::client::TextAt(std::string(kPassive) + "/Header"),
                         ::client::TextAt(std::string(kPassive) + "/SubHeader")));
        PressButton(std::string(kPassive) + "/GotItButton");
        return true;
      }
      state_ = State::DailyOpening;
      frames_ = 0;
      return true;
    }
    case State::DailyOpening: {
      if (frames_++ == 0) {
        if (!PressButton("BattlePage/SettingsButton") || !PressButton("SettingsHub/Card/DailyLoginButton")) {
          step("daily login: no daily-login page");
          PressButton("SettingsHub/Card/CloseButton");
          state_ = State::Seen;
        }
        return true;
      }
      if (frames_ < 4) return true;
      const auto& daily = user->DailyLoginRewards;
      const auto open = std::find_if(daily.begin(), daily.end(), [](const auto& d) { return d.isClaimable && !d.isClaimed; });
      if (shot) {
        shot("daily_login.png");
        // Taken again once the queued popup over the page is gone.
        if (QueuedPopupCovers()) picture_ = Picture::Owed;
      }
      if (open == daily.end()) {
        step(fmt::format("daily login: {} days, none claimable", daily.size()));
        state_ = State::DailyClosing;
        return true;
      }
      day_ = static_cast<int>(open - daily.begin()) + 1;
      gold_ = user->Gold;
      gem_ = user->Gem;
      step(fmt::format("daily login: {} days, day {} claimable, settings pin {}", daily.size(), day_,
                       IsShown("BattlePage/SettingsButton/Pin") ? "on" : "off"));
      // Twice, as an impatient player: the card sends one claim.
      PressButton(fmt::format("{}/DailyContents/Day{}/ClaimButton", kPage, day_));
      PressButton(fmt::format("{}/DailyContents/Day{}/ClaimButton", kPage, day_));
      state_ = State::DailyClaiming;
      frames_ = 0;
      return true;
    }
    case State::DailyClaiming: {
      const auto& daily = user->DailyLoginRewards;
      const bool claimed = static_cast<size_t>(day_) <= daily.size() && daily[static_cast<size_t>(day_ - 1)].isClaimed;
      if ((!claimed || RewardScreensOpen()) && ++frames_ < 600) return true;
      step(fmt::format("daily login: day {} {}, gold {} -> {}, gems {} -> {}, badge {}, settings pin {}", day_,
                       claimed ? "claimed" : "not claimed", gold_, user->Gold, gem_, user->Gem,
                       menu::shop::DailyLoginManager::HasUncollectedReward() ? "on" : "off",
                       IsShown("BattlePage/SettingsButton/Pin") ? "on" : "off"));
      state_ = State::DailyClosing;
      return true;
    }
    case State::DailyClosing:
      PressButton(std::string(kPage) + "/BackButton");
      PressButton("SettingsHub/Card/CloseButton");
      state_ = State::Seen;
      return true;
  }
  return false;
}

bool LoginRewardsVisitor::PictureFrame(const std::function<void(const std::string&)>& shot) {
  using ::client::PressButton;
  switch (picture_) {
    case Picture::None:
    case Picture::Taken: return false;
    case Picture::Owed:
      if (state_ != State::Seen || !shot || QueuedPopupCovers()) return false;
      picture_ = PressButton("BattlePage/SettingsButton") && PressButton("SettingsHub/Card/DailyLoginButton")
                     ? Picture::Opening
                     : Picture::Taken;
      if (picture_ == Picture::Taken) PressButton("SettingsHub/Card/CloseButton");
      pictureFrames_ = 0;
      return true;
    case Picture::Opening:
      // The page's frames as the visit's own picture waited for them.
      if (++pictureFrames_ < 4) return true;
      shot("daily_login.png");
      PressButton("SettingsHub/DailyLoginPage/BackButton");
      PressButton("SettingsHub/Card/CloseButton");
      picture_ = Picture::Taken;
      return true;
  }
  return false;
}

}  // namespace mtd::client
