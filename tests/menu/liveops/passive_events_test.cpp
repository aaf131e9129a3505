// Passive events at the menu's arrival: one popup per event not seen at the
// last arrival, the upgrade discount of slash cash (and when it stays), and
// the gold rush's countdown on the battle button.
#include "menu/liveops/passive_events.h"

#include <gtest/gtest.h>

#include "backend/lobby/resource_manager.h"
#include "core/constants.h"
#include "menu/shell/main_menu_panel.h"
#include "menu/shell/popup_manager.h"
#include "meta/economy/card_manager.h"
#include "platform/base/settings_store.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "tests/menu/liveops/login_test_world.h"

namespace menu::liveops {

using menu::liveops::BuildPassiveEvents;
using menu::liveops::PassiveEventManager;
using menu::liveops::kActiveEventIDsKey;
using menu::liveops::kKravoButtonWithIcon;
using menu::liveops::kKravoButtonWithNoIcon;
namespace {

using Lobby = core::lobby::PassiveEventLobbyData;

// Adds a slash cash event to the lobby tables and builds the manager over the shell's overlay and
// battle button. A test fills the player's events with Events, calls Initialize as the menu's
// arrival would, then looks at the popup queue, the prices or the button.
struct PassiveWorld : testing::LoginWorld {
  PassiveWorld() {
    // The ids seen at the last arrival live in the settings; any left there would keep their
    // popups from being queued.
    f.world.runtime.settings().DeleteKey(kActiveEventIDsKey);
    hub = backend::lobby::ResourceManager::Of(f.world.runtime);
    auto& lobby = hub->tables().passiveEventLobbyData;
    // Taken from the loaded table so that tests can set the clock relative to the event's real
    // end; at throws if the event is absent.
    goldRushEnd = lobby.at("gold_rush").eventEndDate;
    Lobby slash;
    slash.eventType = Lobby::SlashCash;
    slash.eventPopUpHeader = "Slash cash";
    lobby["slash_cash"] = slash;
    holder = f.world.runtime.CreateGameObject("PassiveEventManager");
    manager = &BuildPassiveEvents(*holder, shell->OverlayRoot(), shell->mainMenuPanel().battleButton);
    // The slash cash state is static and outlives a world, so it is reset here and again in the
    // destructor.
    PassiveEventManager::ResetSlashClash();
  }
  ~PassiveWorld() { PassiveEventManager::ResetSlashClash(); }
  // Replaces all of the player's events, so an empty map means that none is running.
  void Events(std::map<std::string, int32_t> events) {
    auto& held = user().passiveEventUserData;
    held.clear();
    for (const auto& [id, type] : events) {
      core::GameModePassiveEventUserData d;
      d.eventType = type;
      d.eventCurrentAmount = 1;
      held[id] = d;
    }
  }
  // Counts by emptying the queue, so each call reports only the popups added since the previous
  // one.
  size_t Queued() {
    size_t n = 0;
    auto& queue = shell->popups().popupsToShow;
    std::vector<menu::shell::PopupStruct> taken;
    while (!queue.IsEmpty()) {
      EXPECT_EQ(queue.FirstPriorityAsInt(), core::Constants::PASSIVE_EVENTS_POP_UP_PRIORITY);
      taken.push_back(queue.Pop());
      ++n;
    }
    return n;
  }
  std::string Timer() { return platform::ui::StripRichText(manager->goldRushTimerText->text()); }

  backend::lobby::ResourceManager* hub = nullptr;
  int64_t goldRushEnd = 0;
  platform::engine::GameObject* holder = nullptr;
  PassiveEventManager* manager = nullptr;
};

TEST(PassiveEventsTest, NewEventsQueueOnePopupEachAndTheNextArrivalNone) {
  PassiveWorld w;
  w.f.world.nowMs = w.goldRushEnd - 5 * 3'600'000;
  // The unknown entry has a valid type, so it is its id, missing from the lobby table, that rules
  // it out.
  w.Events({{"gold_rush", Lobby::GoldRush}, {"chest_sale", Lobby::ShopChestDiscount}, {"unknown", Lobby::GoldRush}});
  w.manager->Initialize();
  // The unknown id is skipped.
  EXPECT_EQ(w.Queued(), 2u);
  EXPECT_EQ(w.f.world.runtime.settings().GetString(kActiveEventIDsKey), R"(["chest_sale","gold_rush",""])");
  w.manager->Initialize();
  // The first count already drained the queue, so zero here means that the second arrival added
  // nothing.
  EXPECT_EQ(w.Queued(), 0u);
  // The popup shows the lobby's texts.
  w.manager->passiveEventPopUp->OpenPassiveEventPopUp("gold_rush");
  EXPECT_EQ(w.manager->passiveEventPopUp->passiveEventHeaderText->text(), "Gold rush");
  EXPECT_TRUE(w.manager->passiveEventPopUp->popUpCanvas->activeSelf());
  w.manager->passiveEventPopUp->ClosePassiveEventPopUp();
  EXPECT_FALSE(w.manager->passiveEventPopUp->popUpCanvas->activeSelf());
}

TEST(PassiveEventsTest, SlashCashDiscountsUpgradesAndStaysOnlyWithoutAnyEvents) {
  PassiveWorld w;
  meta::economy::CardManager cards(w.f.world.runtime, &core::User::Instance);
  auto& costs = w.hub->tables().CardManager.CardRankUpgradeGoldCosts;
  // These two checks guard the writes to costs[0][0] and costs[0][1] below.
  ASSERT_FALSE(costs.empty());
  ASSERT_GE(costs[0].size(), 2u);
  // The prices fit a fifth off: 25 becomes 20, and 13 becomes 10.4 and then 10. The 13 is there to
  // cover a price that does not divide evenly.
  costs[0][0] = 25;
  costs[0][1] = 13;
  auto price = [&](core::Rarity r) { return cards.GetCardUpgradeGoldCost(0, r); };
  w.Events({{"slash_cash", Lobby::SlashCash}});
  w.manager->Initialize();
  EXPECT_TRUE(cards.slashCashActive);
  EXPECT_EQ(price(core::Rarity::Common), 20);
  EXPECT_EQ(price(core::Rarity::Rare), 10);
  // Slash cash gone, another event running: off.
  w.Events({{"chest_sale", Lobby::ShopChestDiscount}});
  // Any running event is enough for Initialize to decide the discount anew, and without slash cash
  // among them it goes off.
  w.manager->Initialize();
  EXPECT_FALSE(cards.slashCashActive);
  EXPECT_EQ(price(core::Rarity::Common), 25);
  // No passive events at all: the earlier value stays.
  w.Events({{"slash_cash", Lobby::SlashCash}});
  w.manager->Initialize();
  // With no events Initialize leaves the discount untouched, so it has to be switched on again
  // just before for this to show.
  w.Events({});
  w.manager->Initialize();
  EXPECT_TRUE(cards.slashCashActive);
  EXPECT_EQ(price(core::Rarity::Common), 20);
}

TEST(PassiveEventsTest, TheGoldRushCountsDownOnlyInItsLastHour) {
  struct Case {
    int64_t leftMs;
    bool ticks;
  };
  // Each case builds its own world, so no timer or static state carries over. Two hours lies
  // outside the last hour, 59 minutes inside it.
  for (const Case c : {Case{2 * 3'600'000, false}, Case{59 * 60'000, true}}) {
    PassiveWorld w;
    w.f.world.nowMs = w.goldRushEnd - c.leftMs;
    w.Events({{"gold_rush", Lobby::GoldRush}});
    w.manager->Initialize();
    EXPECT_TRUE(w.manager->goldRushObject->activeSelf());
    EXPECT_EQ(w.manager->kravoButtonImage->sprite(), kKravoButtonWithNoIcon);
    // The 1 is the current amount that Events gives each event.
    EXPECT_EQ(platform::ui::StripRichText(w.manager->goldRushAmountText->text()), "1 / 3");
    const std::string first = w.Timer();
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(first.rfind("ENDS IN: ", 0), 0u) << first;
    w.f.world.nowMs += 60'000;
    // Long enough for a timer that ticks once a second to rewrite the text after the clock has
    // moved a minute.
    w.f.Run(1.1);
    EXPECT_EQ(w.Timer() != first, c.ticks) << first << " then " << w.Timer();
    // A second gold rush does not add a second timer.
    w.manager->SetGoldRushActiveOnKravoButton("gold_rush");
    // One millisecond past the end. Only a running timer notices this: in the two-hour case
    // nothing ticks, so the gold rush object stays shown.
    w.f.world.nowMs = w.goldRushEnd + 1;
    w.f.Run(1.1);
    EXPECT_EQ(w.manager->goldRushObject->activeSelf(), !c.ticks);
    if (c.ticks) {
      EXPECT_EQ(w.manager->kravoButtonImage->sprite(), kKravoButtonWithIcon);
      // Reaching the end also stops the tween, and the button has its usual icon back.
      EXPECT_FALSE(w.manager->goldRushTimerTween.IsActive());
    }
  }
}

}  // namespace
}  // namespace menu::liveops
