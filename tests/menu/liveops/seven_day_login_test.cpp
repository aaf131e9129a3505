// The seven-day login over the menu shell and the local backend: the day
// panels from the lobby's calendar, the claimed and claimable looks with the
// pin, the dot and the queued popup, the end of the feature, claims over real
// HTTP (one request a tap, the backend's grant, failed and malformed answers
// granting nothing), and the close button after several claims.
#include "menu/liveops/seven_day_login.h"

#include <gtest/gtest.h>

#include "backend/lobby/resource_manager.h"
#include "core/managers.h"
#include "menu/shell/mini_icons.h"
#include "menu/shell/popup_manager.h"
#include "menu/progression/season_pass_widgets.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/material.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "tests/menu/liveops/login_test_world.h"
#include "tests/support/ui/live_particles.h"

namespace menu::liveops {

using menu::liveops::BuildSevenDayLogin;
using menu::liveops::SevenDayContent;
using menu::liveops::SevenDayLoginManager;
using menu::liveops::kSevenDayPopupPriority;
namespace {

namespace ui = platform::ui;
using nlohmann::json;

constexpr const char* kRoute = "/reward/seven-day-login/collect";
constexpr int64_t kDayMs = 86'400'000;

struct SevenDayWorld : testing::LoginWorld {
  SevenDayWorld() {
    holder = f.world.runtime.CreateGameObject("SevenDayLoginManager");
    manager = &BuildSevenDayLogin(f.world.runtime, [this] { return f.flow.get(); }, *holder, shell->OverlayRoot(),
                                  {[this](int32_t index, bool isUnit) { cardInfos.push_back({index, isUnit}); }});
    auto& features = shell->popups().features;
    features.openSevenDay = [this] { manager->OpenSevenDayPopup(true); };
    features.closeSevenDay = [this] { manager->CloseSevenDayPopup(); };
  }
  // The menu's arrival: the panels, then the queue and the icon.
  void Arrive() {
    manager->InitializeSevenDayLogin();
    manager->LoadFirstLogin();
    f.Run(0.1);
  }
  void SetDays(std::vector<bool> claimed) {
    auto& list = user().SevenDayLoginRewards;
    list.clear();
    for (size_t i = 0; i < claimed.size(); ++i) list.push_back({static_cast<int32_t>(i + 1), "", claimed[i]});
  }
  SevenDayContent& Day(int day) { return *manager->sevenDayContents.at(static_cast<size_t>(day - 1)); }
  bool Claimable(int day) { return Day(day).claimButton->interactable(); }
  void Claim(int day) {
    Tap(Day(day).claimButton->gameObject());
    f.Wait([&] { return !f.flow->busy(); });
    f.Run(0.1);
  }
  bool PopupShown() { return manager->sevenDayPopup->sevenDayPopupGameObject->activeInHierarchy(); }
  menu::shell::PopUpManager& queue() { return shell->popups(); }

  platform::engine::GameObject* holder = nullptr;
  SevenDayLoginManager* manager = nullptr;
  std::vector<std::pair<int32_t, bool>> cardInfos;
};

TEST(SevenDayLoginTest, ThePanelsShowTheLobbysDays) {
  SevenDayWorld w;
  w.Arrive();
  auto* hub = backend::lobby::ResourceManager::Of(w.f.world.runtime);
  ASSERT_NE(hub, nullptr);
  ASSERT_EQ(hub->tables().SevenDayLoginRewards.size(), 7u);
  struct Case {
    int day;
    std::string sprite, amount;  // amount "": the amount text is off
  };
  const Case cases[] = {
      {1, backend::lobby::ResourceManager::ReturnCurrencyIcon(true, 200), "200"},
      {2, backend::lobby::ResourceManager::ReturnCurrencyIcon(false, 10), "10"},
      {3, hub->GetChestById("chest_silver").chestIcon.empty() ? "chest_silver" : hub->GetChestById("chest_silver").chestIcon, ""},
      // An unknown card of the rarity, with its count.
      {4, "unknown_unit_card_rare", "x20"},
      // Two rewards: the last one decides the panel.
      {5, backend::lobby::ResourceManager::ReturnCurrencyIcon(false, 20), "20"},
      {6, "emoji_" + std::to_string(hub->Emojis.at(12).index), ""},
  };
  for (const auto& c : cases) {
    auto& day = w.Day(c.day);
    EXPECT_EQ(day.dayText->text(), "DAY " + std::to_string(c.day));
    EXPECT_EQ(day.rewardImage->sprite(), c.sprite) << "day " << c.day;
    EXPECT_EQ(day.rewardAmountText->gameObject().activeSelf(), !c.amount.empty()) << "day " << c.day;
    if (!c.amount.empty()) {
      EXPECT_EQ(ui::StripRichText(day.rewardAmountText->text()), c.amount) << "day " << c.day;
    }
  }
  // Day seven: the large chest's picture, its information on a tap; then the
  // named hero card with its count of 3 (the last reward decides).
  auto& seventh = w.Day(7);
  EXPECT_TRUE(seventh.isSeventhReward);
  const int32_t heroIndex = hub->GetHeroIndex("hero_robin_hood");
  ASSERT_NE(hub->HeroCard(heroIndex), nullptr);
  EXPECT_EQ(seventh.rewardImage->sprite(), hub->HeroCard(heroIndex)->renderedImageName);
  EXPECT_EQ(ui::StripRichText(seventh.rewardAmountText->text()), "x3");
}

TEST(SevenDayLoginTest, ALegendaryCardsDaySparklesWhileItIsOpenAndNotOnceClaimed) {
  SevenDayWorld w;
  auto* hub = backend::lobby::ResourceManager::Of(w.f.world.runtime);
  ASSERT_NE(hub, nullptr);
  // Day seven names a hero; made legendary, its day carries the effect.
  auto* hero = hub->HeroCard(hub->GetHeroIndex("hero_robin_hood"));
  ASSERT_NE(hero, nullptr);
  hero->CardRarity = core::Rarity::Legendary;
  w.SetDays({true, true, true, false, false, false, false});
  w.Arrive();
  w.manager->OpenSevenDayPopup(false);
  w.f.Run(0.5);
  EXPECT_GT(mtd::test::LiveParticles(*w.Day(7).cardLegendaryEffect), 10);
  EXPECT_EQ(mtd::test::LiveParticles(*w.Day(4).cardLegendaryEffect), 0) << "an unknown card's day";
  // Claimed, the day loses it.
  w.SetDays({true, true, true, true, true, true, true});
  w.manager->InitializeSevenDayLogin();
  w.f.Run(0.5);
  EXPECT_EQ(mtd::test::LiveParticles(*w.Day(7).cardLegendaryEffect), 0);
}

TEST(SevenDayLoginTest, ClaimedDaysGreyAndTheFirstOpenDayShinesWithThePin) {
  SevenDayWorld w;
  w.SetDays({true, true, false});
  w.Arrive();
  for (int day : {1, 2}) {
    EXPECT_FALSE(w.Claimable(day));
    EXPECT_NEAR(w.Day(day).rewardImage->color().a * 255, 125, 0.01) << "day " << day;
    EXPECT_TRUE(w.Day(day).mainClaimedShadow->activeSelf());
    EXPECT_EQ(w.Day(day).rewardBackgroundImage->sharedMaterial(), nullptr);
  }
  EXPECT_TRUE(w.Claimable(3));
  EXPECT_FALSE(w.Day(3).mainClaimedShadow->activeSelf());
  ASSERT_NE(w.Day(3).rewardBackgroundImage->sharedMaterial(), nullptr);
  // The shine runs on the open day's background while the popup shows.
  w.queue().CheckNextPopup();
  ASSERT_TRUE(w.PopupShown());
  w.f.Run(0.5);
  EXPECT_GT(w.Day(3).rewardBackgroundImage->material().GetFloat("_ShineLocation", -5), -1.0f);
  auto* pin = w.manager->seasonPassClaimIndicator;
  EXPECT_TRUE(pin->rectTransform->gameObject().activeInHierarchy());
  EXPECT_EQ(pin->rectTransform->gameObject().transform().parent(), &w.Day(3).positionReference->gameObject().transform());
  EXPECT_TRUE(w.manager->sevenDayTabNotification->activeSelf());
  // Queued first of all, before a passive event's popup.
  w.manager->CloseSevenDayPopup();
  w.queue().ClearPopupQueue();
  w.manager->LoadFirstLogin();
  w.queue().AddPopupToQueue(menu::shell::PopUpType::PassiveEvents, nullptr, nullptr, 102, "gold_rush");
  EXPECT_EQ(w.queue().popupsToShow.FirstPriorityAsInt(), kSevenDayPopupPriority);
  EXPECT_EQ(w.queue().popupsToShow.First().popUpType, menu::shell::PopUpType::SevenDay);
  EXPECT_TRUE(w.manager->sevenDayActive);
  EXPECT_TRUE(w.manager->sevenDayMiniIcon->GetIconActive());
  // A second status pass replaces the pin's claim, it does not add one.
  w.manager->SetSevenDayContentUnlockStatus();
  EXPECT_EQ(pin->button->onClick.listenerCount(), 1);
}

TEST(SevenDayLoginTest, SevenOfSevenClaimedEndsTheFeatureAndOneOpenDayKeepsIt) {
  for (const bool lastClaimed : {true, false}) {
    SevenDayWorld w;
    w.SetDays({true, true, true, true, true, true, lastClaimed});
    w.Arrive();
    EXPECT_EQ(w.manager->sevenDayActive, !lastClaimed);
    EXPECT_EQ(w.queue().PopupQueueEmpty(), lastClaimed);
    EXPECT_EQ(w.manager->sevenDayTabNotification->activeSelf(), !lastClaimed);
    auto* icons = menu::shell::MiniIconManager::Instance();
    ASSERT_NE(icons, nullptr);
    EXPECT_EQ(w.manager->sevenDayMiniIcon->GetIconActive(), !lastClaimed) << lastClaimed;
  }
}

TEST(SevenDayLoginTest, AClaimSendsOneRequestAndTheBackendGrantsTheDayOnce) {
  SevenDayWorld w;
  // The sign-up's login opened day 1.
  ASSERT_EQ(w.user().SevenDayLoginRewards.size(), 1u);
  w.Arrive();
  w.queue().CheckNextPopup();
  ASSERT_TRUE(w.PopupShown());
  const int32_t gold = w.user().Gold;
  const size_t sent = w.Requests(kRoute);
  // Two fast taps: the button is off from the first.
  w.Tap(w.Day(1).claimButton->gameObject());
  w.driver.Tap(testing::PathOf(w.Day(1).claimButton->gameObject()));
  w.f.Wait([&] { return !w.f.flow->busy(); });
  w.f.Run(0.1);
  EXPECT_EQ(w.Requests(kRoute), sent + 1);
  ASSERT_EQ(w.grant->grants.size(), 1u);
  EXPECT_EQ(w.grant->grants[0]["rewards"], json({{"gold", 200}}));
  EXPECT_EQ(w.grant->sources[0], "7 Day Login Event/7 Day Login");
  EXPECT_TRUE(w.user().SevenDayLoginRewards[0].isClaimed);
  EXPECT_FALSE(w.Claimable(1));
  EXPECT_FALSE(w.manager->seasonPassClaimIndicator->rectTransform->gameObject().activeInHierarchy());
  EXPECT_FALSE(w.manager->sevenDayTabNotification->activeSelf());
  // The backend kept the gold and the claim; the same day gives no second popup.
  w.Restart();
  EXPECT_EQ(w.user().Gold, gold + 200);
  EXPECT_TRUE(w.user().SevenDayLoginRewards[0].isClaimed);
  w.manager->claimableReward = false;
  w.queue().ClearPopupQueue();
  w.Arrive();
  EXPECT_TRUE(w.queue().PopupQueueEmpty());
  // The next game day opens day 2 and queues the popup again.
  w.f.world.nowMs += kDayMs;
  w.Restart();
  ASSERT_EQ(w.user().SevenDayLoginRewards.size(), 2u);
  w.Arrive();
  EXPECT_FALSE(w.queue().PopupQueueEmpty());
  EXPECT_TRUE(w.Claimable(2));
}

TEST(SevenDayLoginTest, TheDayEndRefreshOpensTheNewDayUnderTheEventManager) {
  SevenDayWorld w;
  // The manager under the menu's EventManager, which the flow's day end reaches.
  auto* events = w.f.world.runtime.CreateGameObject("EventManager");
  w.holder->transform().SetParent(&events->transform());
  auto* eventManager = events->AddComponent<core::EventManager>();
  ASSERT_EQ(eventManager->sevenDayLoginManager, w.manager);
  w.Arrive();
  w.queue().CheckNextPopup();
  w.Claim(1);
  ASSERT_TRUE(w.user().SevenDayLoginRewards[0].isClaimed);
  ASSERT_FALSE(w.Claimable(2));
  // The day end's sync adds day 2 to the player's list; the refresh shows it.
  w.f.flow->menuFlow().InvokeDayEndRefreshEvent();
  EXPECT_FALSE(w.Claimable(2)) << "not before the player's list has it";
  w.user().SevenDayLoginRewards.push_back({2, "Day 2", false});
  w.f.flow->menuFlow().InvokeDayEndRefreshEvent();
  EXPECT_TRUE(w.Claimable(2));
  EXPECT_FALSE(w.Claimable(1));
  EXPECT_TRUE(w.manager->sevenDayTabNotification->activeSelf());
}

TEST(SevenDayLoginTest, AFailedOrMalformedAnswerGrantsNothingAndTheDayStaysClaimable) {
  struct Case {
    const char* name;
    backend::local::TestMode mode;
    const char* canned;
  };
  const Case cases[] = {
      {"server error", backend::local::TestMode::Status500, nullptr},
      {"refusal", backend::local::TestMode::Canned, R"({"success": false, "message": "already claimed"})"},
      {"rewards not an object", backend::local::TestMode::Canned, R"({"success": true, "data": {"rewards": "lots"}})"},
      {"no rewards", backend::local::TestMode::Canned, R"({"success": true, "data": {}})"},
  };
  for (const auto& c : cases) {
    SevenDayWorld w;
    w.Arrive();
    const int32_t gold = w.user().Gold;
    if (c.canned) {
      w.f.world.backend->SetCannedReply("/api/user" + std::string(kRoute), c.canned);
    } else {
      w.f.world.backend->SetMode("/api/user" + std::string(kRoute), c.mode);
    }
    w.Claim(1);
    EXPECT_TRUE(w.grant->grants.empty()) << c.name;
    EXPECT_FALSE(w.user().SevenDayLoginRewards[0].isClaimed) << c.name;
    EXPECT_TRUE(w.Claimable(1)) << c.name;
    w.f.world.backend->SetMode("/api/user" + std::string(kRoute), backend::local::TestMode::Normal);
    w.Restart();
    EXPECT_EQ(w.user().Gold, gold) << c.name;
    EXPECT_FALSE(w.user().SevenDayLoginRewards[0].isClaimed) << c.name;
  }
}

TEST(SevenDayLoginTest, OneCloseTapAfterSeveralClaimsClosesOnce) {
  {
  SevenDayWorld w;
  w.SetDays({false, false, false});
  w.Arrive();
  w.f.world.backend->SetCannedReply("/api/user" + std::string(kRoute),
                                    R"({"success": true, "data": {"rewards": {"gold": 1}}})");
  // Opened from the mini icon: the popup's own close alone.
  w.manager->sevenDayMiniIcon->GetButton()->Press();
  ASSERT_TRUE(w.PopupShown());
  for (int day = 1; day <= 3; ++day) w.Claim(day);
  EXPECT_EQ(w.grant->grants.size(), 3u);
  auto* close = w.manager->sevenDayPopup->closeButton;
  EXPECT_EQ(close->onClick.listenerCount(), 1);
  w.Tap(close->gameObject());
  EXPECT_FALSE(w.PopupShown());
  }
  // Shown by the queue: the queue's close and the popup's own, one each.
  SevenDayWorld q;
  q.SetDays({false, false});
  q.Arrive();
  q.f.world.backend->SetCannedReply("/api/user" + std::string(kRoute),
                                    R"({"success": true, "data": {"rewards": {"gold": 1}}})");
  q.queue().CheckNextPopup();
  ASSERT_TRUE(q.PopupShown());
  q.Claim(1);
  q.Claim(2);
  EXPECT_EQ(q.manager->sevenDayPopup->closeButton->onClick.listenerCount(), 2);
  q.Tap(q.manager->sevenDayPopup->closeButton->gameObject());
  EXPECT_FALSE(q.PopupShown());
  EXPECT_FALSE(q.queue().popupOpen);
}

}  // namespace
}  // namespace menu::liveops
