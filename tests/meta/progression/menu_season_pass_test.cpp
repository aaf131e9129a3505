// The menu's season pass against the local backend: the lobby's season on
// the road, the player's tokens and claim flags as reward states, token
// rewards through the player model, the token bar on the road, on the grind
// and at the cap, and a second menu set-up building nothing twice.
#include "meta/progression/menu_season_pass.h"

#include <gtest/gtest.h>

#include <string>

#include "meta/progression/season_pass_panel.h"
#include "meta/progression/season_pass_widgets.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"
#include "tests/client/flow_world.h"
#include "tests/support/ui/ui_driver.h"

namespace meta::progression {
namespace {

namespace ui = platform::ui;

struct MenuPassWorld {
  MenuPassWorld() {
    f.SignUp();
    auto* canvas = ui::CreateUiObject("Canvas");
    canvas->AddComponent<ui::Canvas>();
    canvas->AddComponent<ui::CanvasScaler>();
    auto* overlay = ui::CreateUiObject("Overlay", &ui::Rt(*canvas));
    ui::Rt(*overlay).Stretch();
    auto* page = ui::CreateUiObject("Page", &ui::Rt(*canvas));
    ui::Rt(*page).Stretch();
    user().RawSeasonPassToken = 35;
    user().FreeSeasonPassState = {true};
    user().PremiumSeasonPassState = {};
    user().isPremium = true;
    pass = &BuildSeasonPassPanel(f.world.runtime, [this] { return f.flow.get(); }, ui::Rt(*overlay), ui::Rt(*page));
    panel = &pass->panel();
    // The menu's arrival sets the pass up.
    pass->OnMenuArrival();
    if (f.flow->IsTutorialFinished) pass->EnableSeasonPass();
    f.Run(0.2);
  }
  core::User& user() { return *f.world.user; }
  std::string Text(const std::string& path) const {
    auto s = driver.State("Canvas/" + path);
    EXPECT_TRUE(s) << path;
    return s ? s->text : "";
  }

  client::FlowWorld f;
  mtd::test::UiDriver driver{f.world.runtime};
  SeasonPassPanel* panel = nullptr;
  MenuSeasonPass* pass = nullptr;
};

TEST(MenuSeasonPassTest, TheLobbysSeasonShowsThePlayersClaimsAndQueueAfterTheMenuLoads) {
  MenuPassWorld w;
  ASSERT_NE(w.pass, nullptr);
  const auto& free = w.pass->freeRewards();
  const auto& premium = w.pass->premiumRewards();
  ASSERT_EQ(free.size(), 30u);  // the fixture lobby's road, 10 tokens a tier
  EXPECT_EQ(w.panel->rowsInUse(), 30);
  // 35 tokens reach tiers 0 to 2; free tier 0 is claimed, the first unclaimed
  // reward waits and the reached rest queue behind it.
  EXPECT_EQ(StateOf(free[0]), RewardState::Claimed);
  EXPECT_EQ(StateOf(premium[0]), RewardState::Waiting);
  EXPECT_EQ(StateOf(free[1]), RewardState::InQueue);
  EXPECT_EQ(StateOf(premium[2]), RewardState::InQueue);
  EXPECT_EQ(StateOf(free[3]), RewardState::CantClaim);
  EXPECT_EQ(w.pass->GetUnclaimedRewardCount(), 5);
  EXPECT_EQ(w.panel->claimIndicator().currentRewardIndex, 0);
  EXPECT_TRUE(w.panel->claimIndicator().isCurrentlyOnPremium);
  // Level 3 runs from tier 2's 30 tokens to tier 3's 40.
  EXPECT_EQ(w.Text("Page/SeasonPassHUDButton/LevelText"), "3");
  EXPECT_EQ(w.Text("Page/SeasonPassHUDButton/Slider/SliderText"), "5/10");
  // The player data's count is now the model's, so a token reward adds to it
  // and the pass follows.
  EXPECT_EQ(w.user().SeasonPassToken(), 35);
  w.user().SetSeasonPassToken(w.user().SeasonPassToken() + 10);
  EXPECT_EQ(w.Text("Page/SeasonPassHUDButton/LevelText"), "4");
  EXPECT_EQ(StateOf(free[3]), RewardState::InQueue);
  w.pass->SetToken(35);

  // A second set-up of the same screen keeps one claim-all listener and one pair of grind cards.
  w.pass->InitializeSeasonPassUI();
  EXPECT_EQ(w.panel->claimAllListeners(), 1);
  EXPECT_EQ(w.panel->grindCardCount(), 2);

  // Without the premium pass its rewards cannot be claimed and the queue is the free one.
  w.pass->SetUserIsPremium(false);
  w.pass->SetToken(35);
  EXPECT_EQ(StateOf(premium[0]), RewardState::FreeCantClaim);
  EXPECT_EQ(StateOf(free[1]), RewardState::Waiting);
  EXPECT_EQ(w.pass->GetUnclaimedRewardCount(), 2);
}

TEST(MenuSeasonPassTest, TokensBeyondTheRoadCountGrindLevelsUntilTheCapShowsMax) {
  MenuPassWorld w;
  ASSERT_NE(w.pass, nullptr);
  struct Case {
    int32_t tokens;
    const char* level;
    const char* bar;
  };
  // The road's last tier takes 300 tokens; the grind adds a level per 20 up to the cap of 30.
  for (const Case c : {Case{295, "29", "5/10"}, Case{310, "30", "10/20"}, Case{320, "30", "MAX"},
                       Case{5000, "30", "MAX"}}) {
    w.pass->SetToken(c.tokens);
    EXPECT_EQ(w.Text("Page/SeasonPassHUDButton/LevelText"), c.level) << c.tokens;
    EXPECT_EQ(w.Text("Page/SeasonPassHUDButton/Slider/SliderText"), c.bar) << c.tokens;
  }
}

}  // namespace
}  // namespace meta::progression
