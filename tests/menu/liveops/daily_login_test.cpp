// The daily login on a page of the menu against the local backend: the day
// cards from the player's list, the claimable card's claim (two taps, one
// request; the backend's grant; a failure re-enabling the card), a claimable
// chest claiming instead of opening its information, the badge and flag,
// and a refresh that duplicates nothing.
#include "menu/liveops/daily_login.h"

#include <gtest/gtest.h>

#include "battle/screen/battle_art.h"
#include "menu/economy/chest_info_popup.h"
#include "platform/render/atlas_file.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "tests/support/source_files.h"
#include "tests/menu/liveops/login_test_world.h"

namespace menu::liveops {

using menu::liveops::BuildDailyLogin;
using menu::liveops::DailyContent;
using menu::liveops::DailyLoginManager;
using menu::liveops::kClaimableDailyRewardBg;
namespace {

namespace ui = platform::ui;
using nlohmann::json;

constexpr const char* kRoute = "/reward/daily-login/collect";

struct DailyWorld : testing::LoginWorld {
  explicit DailyWorld(int cards = 3) {
    auto* page = platform::ui::CreateUiObject("DailyLoginPage", &shell->OverlayRoot());
    ui::Rt(*page).Stretch();
    holder = f.world.runtime.CreateGameObject("DailyLoginManager");
    manager = &BuildDailyLogin([this] { return f.flow.get(); }, *holder, ui::Rt(*page), shell->OverlayRoot(), nullptr, cards);
    manager->calculateSettingsNotification = [this] { ++settingsBadges; };
  }
  DailyContent& Card(int i) { return *manager->dailyContents.at(static_cast<size_t>(i)); }
  bool Claimable(int i) { return Card(i).claimButtonOnContent->interactable(); }
  void Settle() {
    f.Wait([&] { return !f.flow->busy(); });
    f.Run(0.1);
  }
  int Visuals(int i) { return Card(i).rewardLayout->gameObject().transform().childCount(); }
  std::string VisualName(int i) {
    return Visuals(i) ? Card(i).rewardLayout->gameObject().transform().GetChild(0)->gameObject().name : "";
  }

  platform::engine::GameObject* holder = nullptr;
  DailyLoginManager* manager = nullptr;
  int settingsBadges = 0;
};

TEST(DailyLoginTest, TheCardsShowThePlayersDaysAndTheBadge) {
  DailyWorld w;
  // The starting player: gold (claimable), gems, a chest; an emoji added.
  w.user().DailyLoginRewards.push_back({3, 6, 0, 1, 12, "", false, false});
  w.user().DailyLoginRewards.push_back({4, 5, 0, 1, 0, "", false, false});  // no card shows type 5
  w.manager->Initialize();
  ASSERT_EQ(w.manager->dailyContents.size(), 5u);  // grown from 3
  const char* names[] = {"GoldReward", "GemReward", "ChestReward", "EmojiReward", ""};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(w.VisualName(i), names[i]) << i;
    EXPECT_EQ(w.Card(i).dayText->text(), "DAY " + std::to_string(i + 1));
  }
  EXPECT_TRUE(w.Claimable(0));
  EXPECT_FALSE(w.Claimable(1));
  EXPECT_EQ(w.Card(0).contentBgImage->sprite(), kClaimableDailyRewardBg);
  EXPECT_TRUE(DailyLoginManager::HasUncollectedReward());
  EXPECT_TRUE(w.manager->dailyTabNotification->activeSelf());
  EXPECT_GE(w.settingsBadges, 1);
  // A refresh fills the cards again without a second visual.
  w.manager->HandleDailyLoginRefresh();
  w.f.Run(0.1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(w.Visuals(i), 1) << i;
}

// The cards past the player's list show a padlock, not an empty card; a day
// the list reaches later shows its reward in the padlock's place.
TEST(DailyLoginTest, TheDaysPastThePlayersListShowAPadlockUntilTheListReachesThem) {
  DailyWorld w(7);
  w.manager->Initialize();
  ASSERT_EQ(w.user().DailyLoginRewards.size(), 3u);
  ASSERT_EQ(w.manager->dailyContents.size(), 7u);
  const std::string lock = battle::screen::MenuMarkSprite(ui::UiSystem::Of(w.f.world.runtime).sprites(),
                                                          battle::screen::MenuMark::Lock);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(w.Visuals(i), 1) << i;
    EXPECT_EQ(w.VisualName(i) == "LockedDay", i >= 3) << i << " " << w.VisualName(i);
    if (i >= 3) {
      EXPECT_EQ(w.Card(i).rewardLayout->gameObject().transform().GetChild(0)->gameObject().GetComponent<ui::Image>()->sprite(),
                lock);
    }
  }
  w.user().DailyLoginRewards.push_back({3, 1, 0, 5, 0, "", false, false});
  w.manager->Initialize();
  EXPECT_EQ(w.VisualName(3), "GemReward");
  EXPECT_EQ(w.Visuals(3), 1);
  EXPECT_EQ(w.VisualName(4), "LockedDay");
}

// With the game's art every day's reward draws a picture the atlas holds,
// on a clear holder (no white square behind it), its line below the picture,
// and a claimed day's mark is the drawn claimed mark over it.
TEST(DailyLoginTest, EveryDaysRewardDrawsAPictureOfTheShippedArtOnAClearHolder) {
  DailyWorld w;
  auto& sprites = ui::UiSystem::Of(w.f.world.runtime).sprites();
  ASSERT_TRUE(platform::render::LoadAtlasFile(
      sprites, test_support::SourcePath(std::string("data/") + battle::screen::kArtCatalogue), "art"));
  w.user().DailyLoginRewards.push_back({3, 3, 0, 1, 0, "", false, false});  // a unit card of a rarity
  w.manager->Initialize();
  ASSERT_EQ(w.manager->dailyContents.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(w.VisualName(i));
    auto& holder = w.Card(i).rewardLayout->gameObject().transform().GetChild(0)->gameObject();
    EXPECT_EQ(holder.GetComponent<ui::Image>()->color().a, 0.0f);
    auto& holderRt = holder.transform();
    const ui::Image* icon = nullptr;
    const ui::Text* line = nullptr;
    for (int c = 0; c < holderRt.childCount(); ++c) {
      auto& child = holderRt.GetChild(c)->gameObject();
      if (child.name == "Icon") icon = child.GetComponent<ui::Image>();
      if (child.name == "Text") line = child.GetComponent<ui::Text>();
    }
    ASSERT_TRUE(icon && line);
    EXPECT_TRUE(sprites.Has(icon->sprite())) << "\"" << icon->sprite() << "\"";
    EXPECT_LE(ui::Rt(line->gameObject()).ScreenRect().yMax(), ui::Rt(icon->gameObject()).ScreenRect().y + 1)
        << "the line below the picture";
    // A claimed day's mark is the drawn claimed mark, over the reward.
    auto* claimed = w.Card(i).claimedImageGameObject;
    EXPECT_EQ(claimed->GetComponent<ui::Image>()->sprite(), battle::screen::ClaimedMark(sprites));
    EXPECT_GT(claimed->transform().GetSiblingIndex(), w.Card(i).rewardLayout->gameObject().transform().GetSiblingIndex());
  }
}

TEST(DailyLoginTest, TwoTapsSendOneClaimAndTheBackendGrantsItOnce) {
  DailyWorld w;
  w.manager->Initialize();
  const int32_t gold = w.user().Gold;
  const size_t sent = w.Requests(kRoute);
  w.Tap(w.Card(0).claimButtonOnContent->gameObject());
  w.driver.Tap(testing::PathOf(w.Card(0).claimButtonOnContent->gameObject()));
  w.Settle();
  EXPECT_EQ(w.Requests(kRoute), sent + 1);
  ASSERT_EQ(w.grant->grants.size(), 1u);
  EXPECT_EQ(w.grant->grants[0]["rewards"], json({{"gold", 100}}));
  EXPECT_EQ(w.grant->sources[0], "Login/Login");
  EXPECT_TRUE(w.user().DailyLoginRewards[0].isClaimed);
  EXPECT_FALSE(w.Claimable(0));
  EXPECT_TRUE(w.Card(0).claimedImageGameObject->activeSelf());
  EXPECT_FALSE(DailyLoginManager::HasUncollectedReward());
  EXPECT_FALSE(w.manager->dailyTabNotification->activeSelf());
  w.Restart();
  EXPECT_EQ(w.user().Gold, gold + 100);
  EXPECT_TRUE(w.user().DailyLoginRewards[0].isClaimed);
}

TEST(DailyLoginTest, AFailedOrMalformedAnswerGrantsNothingAndTheCardStaysClaimable) {
  const char* answers[] = {R"({"success": false, "message": "not claimable"})",
                           R"({"success": true, "data": {"rewards": [1, 2]}})", "{not json"};
  for (const char* answer : answers) {
    DailyWorld w;
    w.manager->Initialize();
    const int32_t gold = w.user().Gold;
    w.f.world.backend->SetCannedReply("/api/user" + std::string(kRoute), answer);
    w.Tap(w.Card(0).claimButtonOnContent->gameObject());
    w.Settle();
    EXPECT_TRUE(w.grant->grants.empty()) << answer;
    EXPECT_FALSE(w.user().DailyLoginRewards[0].isClaimed) << answer;
    EXPECT_TRUE(w.Claimable(0)) << answer;
    w.f.world.backend->SetMode("/api/user" + std::string(kRoute), backend::local::TestMode::Normal);
    w.Restart();
    EXPECT_EQ(w.user().Gold, gold) << answer;
  }
}

TEST(DailyLoginTest, AClaimableChestClaimsAndALockedOneOpensItsInformation) {
  DailyWorld w;
  auto& days = w.user().DailyLoginRewards;
  ASSERT_EQ(days.size(), 3u);
  w.manager->Initialize();
  // Locked: the chest's own button opens the information.
  auto& chest = w.Card(2).rewardLayout->gameObject().transform().GetChild(0)->gameObject();
  w.Tap(chest);
  w.f.Run(0.5);
  EXPECT_TRUE(w.manager->chestInfoPopup->open());
  w.manager->chestInfoPopup->gameObject().SetActive(false);
  // Claimable (the backend's list as well): a tap on the chest claims.
  days[0].isClaimed = true;
  days[0].isClaimable = false;
  days[2].isClaimable = true;
  w.manager->HandleDailyLoginRefresh();
  w.f.world.backend->SetCannedReply("/api/user" + std::string(kRoute),
                                    R"({"success": true, "data": {"rewards": {"gold": 40}}})");
  const size_t sent = w.Requests(kRoute);
  auto& refreshed = w.Card(2).rewardLayout->gameObject().transform().GetChild(0)->gameObject();
  w.Tap(refreshed);
  w.Settle();
  EXPECT_EQ(w.Requests(kRoute), sent + 1);
  EXPECT_EQ(w.grant->grants.size(), 1u);
  EXPECT_TRUE(days[2].isClaimed);
}

}  // namespace
}  // namespace menu::liveops
