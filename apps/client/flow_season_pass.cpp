#include "apps/client/flow_autoplay.h"
#include "apps/client/flow_pictures.h"

#include <fmt/format.h>

#include "meta/liveops/season_pass_manager.h"

#include "menu/progression/season_pass_widgets.h"

#include "backend/http/http_manager.h"
#include "client/client_screens.h"
#include "client/deck_selection_screen.h"
#include "menu/progression/season_pass_panel.h"
#include "platform/base/log.h"

namespace apps::client::journey {


// Once per run, after the emoji tab: the season pass opened from its menu
// button, its tiers counted, the waiting reward (the queue's head) claimed
// when there is one, then closed. True while it takes the frame.
// The pass's picture, owed again while a queued popup covers it.
void Autoplay::SeasonPassPicture() {
  if (!result_.shot) return;
  result_.shot("season_pass.png");
  passPicture_ = QueuedPopupCovers() ? Picture::Owed : Picture::Taken;
}


bool Autoplay::SeasonPassVisit() {
  constexpr const char* kPass = "Overlays/SeasonPassPanel";
  if (seasonPass_ == SeasonPassTab::Seen) return false;
  auto* pass = meta::liveops::SeasonPassManager::Instance();
  switch (seasonPass_) {
    case SeasonPassTab::NotSeen:
      // Its button carries the level once the pass has been set up.
      if (::client::TextAt("BattlePage/SeasonPassHUDButton/LevelText").empty()) return false;
      if (!::client::Tap("BattlePage/SeasonPassHUDButton")) {
        seasonPass_ = SeasonPassTab::Seen;
        Fail("season pass", "the battle page's pass button takes no tap");
        return true;
      }
      seasonPass_ = SeasonPassTab::Open;
      seasonPassClock_.Start();
      return true;
    case SeasonPassTab::Open: {
      if (!::client::IsShown(kPass) || !pass) {
        if (seasonPassClock_.Within(kLimit)) return true;
        seasonPass_ = SeasonPassTab::Seen;
        Fail("season pass", "not shown after its button");
        return true;
      }
      // The road's opening snap keeps its buttons off until it settles.
      if (!::client::IsTappable(std::string(kPass) + "/TopPanel/CloseButton") && seasonPassClock_.Within(20))
        return true;
      int tiers = 0;
      while (::client::IsShown(fmt::format("{}/Road/Viewport/Content/Row{}", kPass, tiers))) ++tiers;
      Step(fmt::format("season pass seen: {} tiers, level {}, {} tokens, {} claimable", tiers,
                       ::client::TextAt(std::string(kPass) + "/TopPanel/LevelText"), pass->tokenCount,
                       pass->GetUnclaimedRewardCount()));
      seasonPassClaim_ = pass->rewardQueue.empty() ? meta::liveops::QueuedReward{-1, false} : pass->rewardQueue.front();
      claimFrom_ = Balances::Now();
      const bool pressed =
          seasonPassClaim_.index >= 0 &&
          ::client::Tap(fmt::format("{}/Road/Viewport/Content/Row{}/{}RewardButton", kPass,
                                            seasonPassClaim_.index, seasonPassClaim_.isPremium ? "Premium" : "Free"));
      if (!pressed) {
        if (pass->TierCount() > 0)
          Step(fmt::format("season pass: nothing claimable yet, the first tier takes {} tokens",
                           pass->freeRewards.front().tokenCount));
        SeasonPassPicture();
        seasonPass_ = SeasonPassTab::BuyPanel;
        seasonPassClock_.Start();
        return true;
      }
      seasonPassClock_.Start();
      seasonPass_ = SeasonPassTab::Claiming;
      return true;
    }
    case SeasonPassTab::Claiming: {
      // The answer, then the reward popups, which the pass's reopening follows.
      if (pass && (pass->busy() || seasonPassClock_.Within(0.5))) return true;
      const bool claimed = pass && pass->StateAt(seasonPassClaim_.index, seasonPassClaim_.isPremium) ==
                                       meta::progression::RewardState::Claimed;
      if (!claimed) Fail("season pass claim", fmt::format("tier {} not claimed", seasonPassClaim_.index));
      Step(fmt::format("season pass claim: tier {} {} {}, {} more claimable; {}", seasonPassClaim_.index,
                       seasonPassClaim_.isPremium ? "premium" : "free", claimed ? "claimed" : "not claimed",
                       pass ? pass->GetUnclaimedRewardCount() : 0, Change(claimFrom_, Balances::Now())));
      SeasonPassPicture();
      seasonPass_ = SeasonPassTab::BuyPanel;
      seasonPassClock_.Start();
      return true;
    }
    case SeasonPassTab::BuyPanel: {
      // The premium offer from the header's button, seen and closed again.
      if (!::client::Tap(std::string(kPass) + "/TopPanel/HeaderItemBuyButton") && seasonPassClock_.Within(20))
        return true;
      const bool opened = pass && menu::progression::SeasonPassScreen(*pass).buyPanel().shown();
      if (!opened) Fail("season pass buy panel", "not opened by the header's buy button");
      else if (!::client::Tap("SeasonPassBuyPanel/Body/CloseButton")) Fail("season pass buy panel", "its close button takes no tap");
      Step(fmt::format("season pass buy panel: {}, {}", opened ? "opened" : "not opened",
                       pass && menu::progression::SeasonPassScreen(*pass).buyPanel().shown() ? "still shown" : "closed"));
      seasonPass_ = SeasonPassTab::Closing;
      seasonPassClock_.Start();
      return true;
    }
    case SeasonPassTab::Closing:
      // The close button takes taps once the road's opening snap has
      // settled, as a player finds it.
      if (!::client::Tap(std::string(kPass) + "/TopPanel/CloseButton") && seasonPassClock_.Within(20))
        return true;
      if (::client::IsShown(kPass) && seasonPassClock_.Within(kLimit)) return true;
      if (::client::IsShown(kPass)) Fail("season pass", "still shown after its close button");
      else Step("season pass closed");
      seasonPass_ = SeasonPassTab::Seen;
      return true;
    case SeasonPassTab::Seen: return false;
  }
  return false;
}


// The pictures a queued popup covered (the themed event's started popup
// stays up until the themed visit's "Go!"), taken again once no queued
// popup covers the screens and the visits before are over: the quest
// screen (opened on its daily tab, then its career tab when that was
// covered too, and closed), the battle page, the zero-to-hero tab, the
// shop page, the daily-login page, the season pass and the events page. Nothing is tapped for the battle page: it is
// pictured as the visits left it, and only while it is the page shown.
// Only with --shots: the journey's steps and taps are the same without
// pictures. True while it takes the frame.
bool Autoplay::RetakenPicturesFrame() {
  constexpr const char* kQuests = "Overlays/QuestPanel";
  constexpr const char* kPass = "Overlays/SeasonPassPanel";
  switch (questPicture_) {
    case Picture::Owed:
      if (QueuedPopupCovers()) return false;
      questPicture_ = ::client::Tap("BattlePage/QuestButton") ? Picture::Settling : Picture::Taken;
      questPictureClock_.Start();
      return true;
    case Picture::Settling:
      ::client::Tap("QuestPanel/AllowNotificationPopup/Window/DeclineButton");
      if (questPictureClock_.First() && !careerPictureTaking_)
        ::client::Tap(std::string(kQuests) + "/Tabs/DailyTabButton");
      if (questPictureClock_.Within(0.25)) return true;
      if (!careerPictureTaking_) {
        if (::client::IsShown(kQuests)) result_.shot("quest_screen.png");
        // Then the career tab, when its picture was covered too.
        if (careerPictureOwed_ && ::client::Tap(std::string(kQuests) + "/Tabs/CareerTabButton")) {
          careerPictureTaking_ = true;
          questPictureClock_.Start();
          return true;
        }
      } else if (::client::IsShown(kQuests)) {
        result_.shot("quest_career_tab.png");
      }
      ::client::Tap(std::string(kQuests) + "/CloseButton");
      questPicture_ = Picture::Taken;
      return true;
    case Picture::None:
    case Picture::Taken: break;
  }
  switch (battlePicture_) {
    case Picture::Owed:
      if (QueuedPopupCovers()) return false;
      battlePicture_ = Picture::Settling;
      battlePictureClock_.Start();
      return true;
    case Picture::Settling:
      // The closed screens' last frames, and what the menu still moves on
      // its own (a notice, icons in the air; at most 10 s); a page other
      // than the battle page gets no picture.
      if (battlePictureClock_.Within(0.5) || (MenuSettling() && battlePictureClock_.Within(30))) return true;
      if (::client::IsShown("BattlePage/QuestButton")) result_.shot("battle_page.png");
      battlePicture_ = Picture::Taken;
      return true;
    case Picture::None:
    case Picture::Taken: break;
  }
  if (zeroToHeroVisit_.PictureFrame(result_.shot) || shopVisit_.PictureFrame(result_.shot) ||
      loginVisit_.PictureFrame(result_.shot))
    return true;
  switch (passPicture_) {
    case Picture::Owed:
      if (seasonPass_ != SeasonPassTab::Seen || QueuedPopupCovers()) return false;
      passPicture_ = ::client::Tap("BattlePage/SeasonPassHUDButton") ? Picture::Settling : Picture::Taken;
      passPictureClock_.Start();
      return true;
    case Picture::Settling:
      // Pictured once the road's opening snap has settled, as the visit's own picture was.
      if (!::client::IsTappable(std::string(kPass) + "/TopPanel/CloseButton") && passPictureClock_.Within(20))
        return true;
      if (::client::IsShown(kPass)) result_.shot("season_pass.png");
      ::client::Tap(std::string(kPass) + "/TopPanel/CloseButton");
      passPicture_ = Picture::Taken;
      return true;
    case Picture::None:
    case Picture::Taken: break;
  }
  return eventsVisit_.PictureFrame(result_.shot);
}

}  // namespace apps::client::journey
