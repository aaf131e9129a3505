// The roulette's spin screen: the strip filled so the result lands under the
// pin (wrapping round, at most 151 steps), the pin's ticking time for one
// spin and ten, one finish however often it is closed, the card flight's
// landings, and the smoke and shine particles.
#include "menu/economy/roulette_animation_panel.h"

#include <gtest/gtest.h>

#include "core/service.h"
#include "menu/economy/shop_tiles.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "tests/menu/economy/shop_world.h"
#include "tests/support/ui/live_particles.h"

namespace menu::economy {

using menu::economy::CardMover;
using menu::economy::RewardSlot;
using menu::economy::RouletteAnimationPanel;
namespace {

using testing::ShopWorld;

std::vector<core::GameModeEventReward> Rewards(int n) {
  std::vector<core::GameModeEventReward> r;
  for (int i = 0; i < n; ++i) {
    core::GameModeEventReward reward;
    reward.amount = i + 1;
    r.push_back(reward);
  }
  return r;
}

TEST(RouletteAnimationPanelTest, TheStripIsFilledSoTheResultLandsUnderThePinAndWraps) {
  ShopWorld w;
  auto* panel = RouletteAnimationPanel::Create(*w.ui.root, 12, 6);
  EXPECT_EQ(core::Service<core::RouletteSpinServices>::Get(w.ui.runtime), panel);
  panel->SetSpinRewards(Rewards(4), 3, core::RoulettePanelTheme::Gem, false);
  EXPECT_EQ(panel->slots[6]->shown.amount, 4);  // the result
  EXPECT_EQ(panel->slots[7]->shown.amount, 1);  // then the first rewards again
  EXPECT_EQ(panel->slots[5]->shown.amount, 3);  // slot 6 + 11 wraps to 5: reward 3 + 11 = 14 -> 2
  EXPECT_EQ(panel->background->sprite(), "gemBackground");
  EXPECT_FALSE(panel->ornaments->activeSelf());
  // The shop's reveal at 2.9 s: the result pulses and shines.
  w.Run(2.8f);
  EXPECT_FALSE(panel->shine->activeSelf());
  w.Run(0.5f);
  EXPECT_TRUE(panel->shine->activeSelf());
  EXPECT_FLOAT_EQ(platform::ui::Rt(panel->slots[6]->gameObject()).localScale().x, 1.3f);
  // More slots than 151: only 151 steps are filled.
  auto* long_ = RouletteAnimationPanel::Create(*w.ui.root, 160, 6);
  long_->SetSpinRewards(Rewards(160), 0, core::RoulettePanelTheme::Thematic, false);
  EXPECT_EQ(long_->slots[(6 + 150) % 160]->shown.amount, 151);
  EXPECT_EQ(long_->slots[(6 + 151) % 160]->shown.amount, 0);
  EXPECT_TRUE(long_->ornaments->activeSelf());
  // No rewards at all: nothing is filled or opened.
  auto* empty = RouletteAnimationPanel::Create(*w.ui.root, 4, 1);
  empty->SetSpinRewards({}, 0, core::RoulettePanelTheme::Gem, false);
  EXPECT_EQ(empty->slots[1]->shown.amount, 0);
  EXPECT_FALSE(empty->Shown());
}

TEST(RouletteAnimationPanelTest, OpeningPuffsSmokeForItsTimeAndTheRevealStreamsTheRewardsSparkles) {
  ShopWorld w;
  auto* panel = RouletteAnimationPanel::Create(*w.ui.root, 12, 6);
  ASSERT_EQ(panel->smokeFader.size(), 2u);
  auto& smoke = panel->smokeFader[0]->gameObject();
  for (bool shard : {false, true}) {
    panel->SetSpinRewards(Rewards(4), 3, core::RoulettePanelTheme::Gem, shard);
    panel->SetPanelEnabled(true, 2);
    auto& sparkle = *(shard ? panel->shardShine : panel->shine);
    auto& other = *(shard ? panel->shine : panel->shardShine);
    w.Run(0.5f);
    // Thirty a second, each living 1.4 s: fifteen by now.
    EXPECT_NEAR(mtd::test::LiveParticles(smoke), 15, 1) << shard;
    EXPECT_EQ(mtd::test::LiveParticles(sparkle), 0) << "no shine before the reveal";
    w.Run(1.5f);
    // Emission stopped at 1.2 s: the puffs of its last 0.6 s are still rising.
    EXPECT_NEAR(mtd::test::LiveParticles(smoke), 18, 1) << shard;
    w.Run(1.5f);
    EXPECT_EQ(mtd::test::LiveParticles(smoke), 0) << "the smoke is gone 2.6 s after the opening";
    // The reveal at 2.9 s: its own sparkles stream for as long as it shows.
    EXPECT_GT(mtd::test::LiveParticles(sparkle), 20) << shard;
    EXPECT_EQ(mtd::test::LiveParticles(other), 0) << shard;
    w.Run(5);
    EXPECT_GT(mtd::test::LiveParticles(sparkle), 20) << shard;
    panel->Close();
  }
}

TEST(RouletteAnimationPanelTest, ThePatternDriftsDiagonallyOverFifteenSecondsAndStartsAgain) {
  ShopWorld w;
  auto* panel = RouletteAnimationPanel::Create(*w.ui.root, 12, 6);
  panel->SetSpinRewards(Rewards(4), 3, core::RoulettePanelTheme::Ad, false);
  panel->SetPanelEnabled(true, 2);
  struct Case {
    float at;  // seconds since the opening
    platform::Vector2 origin;
  } cases[] = {{3.75f, {1.5f, 0.75f}}, {7.5f, {1, 0.5f}}, {15 + 3.75f, {1.5f, 0.75f}}};
  float now = 0;
  for (const auto& c : cases) {
    w.Run(c.at - now);
    now = c.at;
    EXPECT_NEAR(panel->patternOffset.x, c.origin.x, 0.01f) << c.at;
    EXPECT_NEAR(panel->patternOffset.y, c.origin.y, 0.01f) << c.at;
    // The dots drawn are the ones the loop moved.
    EXPECT_EQ(panel->patternDots->origin.x, panel->patternOffset.x) << c.at;
  }
  // Reopened, the loop starts again from its beginning.
  panel->Close();
  panel->SetPanelEnabled(true, 2);
  w.Run(0.5f);
  EXPECT_NEAR(panel->patternOffset.x, 2 - 2 * 0.5f / 15, 0.01f);
}

TEST(RouletteAnimationPanelTest, ThePinTicksForSixAndAHalfSecondsOnTenSpinsAndTwoPointTwoOnOne) {
  for (const auto& [index, seconds] : std::vector<std::pair<int32_t, float>>{{1, 6.5f}, {2, 2.2f}}) {
    ShopWorld w;
    auto* panel = RouletteAnimationPanel::Create(*w.ui.root);
    panel->SetPanelEnabled(true, index);
    EXPECT_EQ(panel->moveObjects->anchoredPosition().y, RouletteAnimationPanel::kStripStartY);
    // The ticking starts 0.1 s after the panel opens.
    w.Run(0.05f);
    EXPECT_FALSE(panel->PinTicking());
    w.Run(seconds);
    EXPECT_TRUE(panel->PinTicking()) << index;
    EXPECT_NE(panel->PinAngle(), 0) << index;
    w.Run(0.1f);
    EXPECT_FALSE(panel->PinTicking()) << index;
    EXPECT_EQ(panel->PinAngle(), 0) << index;
    EXPECT_FLOAT_EQ(panel->moveObjects->anchoredPosition().y, panel->moveDistance);
    // The result's slot ends under the pin, inside the window, with its
    // neighbours above and below it; the slots further on stay hidden.
    const auto window = panel->window->ScreenRect();
    const auto pin = panel->pin->ScreenRect();
    const auto slot = [&](int i) { return platform::ui::Rt(panel->slots[static_cast<size_t>(i)]->gameObject()).ScreenRect(); };
    const int result = panel->objectResultIndex;
    EXPECT_NEAR(slot(result).center().y, pin.center().y, 10) << index;
    for (int i : {result - 1, result, result + 1}) EXPECT_TRUE(window.Overlaps(slot(i))) << i;
    for (int i : {result - 3, result + 3}) EXPECT_FALSE(window.Overlaps(slot(i))) << i;
    EXPECT_NE(panel->window->gameObject().GetComponent<platform::ui::Mask>(), nullptr);
  }
}

TEST(RouletteAnimationPanelTest, ClosingTwiceRunsTheFinishOnce) {
  ShopWorld w;
  auto* panel = RouletteAnimationPanel::Create(*w.ui.root);
  int finished = 0;
  panel->SetSpinRewards(Rewards(3), 1, core::RoulettePanelTheme::Ad, false);
  panel->SetFinishAction([&] { ++finished; });
  panel->SetPanelEnabled(true, 2);
  panel->ClosePanel();
  panel->ClosePanel();
  w.Run(0.9f);
  EXPECT_EQ(finished, 0);
  EXPECT_TRUE(panel->Shown());
  w.Run(0.2f);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(panel->Shown());
  w.Run(1.0f);
  EXPECT_EQ(finished, 1);
}

TEST(RouletteAnimationPanelTest, ARowOfCardsLandsAtOneTwoAndThreeAndAHalfSecondsAndCompletesASecondLater) {
  ShopWorld w;
  auto& root = platform::ui::Rt(*w.ui.Add("Mover"));
  auto* mover = root.gameObject().AddComponent<CardMover>();
  std::vector<platform::ui::RectTransform*> cards;
  for (int i = 0; i < 3; ++i) {
    cards.push_back(&platform::ui::Rt(*w.ui.Add("Card" + std::to_string(i), {50, 50}, {}, &root)));
    mover->targets.push_back({100.0f * static_cast<float>(i), 300});
  }
  mover->lastCardDelayTime = 0.5f;
  mover->SetCards(cards);
  int completed = 0;
  mover->MoveCards([&] { ++completed; });
  const std::pair<float, int32_t> landings[] = {{0.95f, 0}, {1.05f, 1}, {2.05f, 2}, {3.45f, 2}, {3.55f, 3}};
  float at = 0;
  for (const auto& [t, landed] : landings) {
    w.Run(t - at);
    at = t;
    EXPECT_EQ(mover->landed, landed) << t;
  }
  EXPECT_EQ(cards[2]->anchoredPosition(), (platform::Vector2{200, 300}));
  // The third card waited: it started at 2.5 s, so mid-way at 3 s it was half-way.
  w.Run(4.45f - at);
  EXPECT_EQ(completed, 0);
  w.Run(0.1f);
  EXPECT_EQ(completed, 1);
  // An empty row ends at once without its completion.
  mover->ClearCards();
  mover->MoveCards([&] { ++completed; });
  w.Run(6);
  EXPECT_EQ(completed, 1);
}

TEST(RouletteAnimationPanelTest, FlyingCardsTrailSparklesTheRowKeepsThemAndTheSingleCardStopsThem) {
  ShopWorld w;
  auto* panel = RouletteAnimationPanel::Create(*w.ui.root, 12, 6);
  auto trail = [](RewardSlot* card) {
    auto* fx = card->gameObject().GetComponentInChildren<platform::anim::ParticleEffect>(true);
    return fx ? mtd::test::LiveParticles(fx->gameObject()) : -1;
  };
  // Ten spins: the row's cards sparkle from their flight on, landed or not.
  panel->SetSpinRewards(Rewards(4), 3, core::RoulettePanelTheme::Thematic, false);
  panel->SetTensPinRewards(nlohmann::json::array({{{"gold", 10}}, {{"gem", 2}}}));
  panel->SetPanelEnabled(true, 1);
  w.Run(0.5f);
  EXPECT_GT(trail(panel->usedResourceCards.at(0)), 5) << "in flight";
  EXPECT_EQ(trail(panel->usedResourceCards.at(1)), 0) << "not yet flying";
  w.Run(1.0f);
  EXPECT_EQ(panel->cardMover->landed, 1);
  EXPECT_GT(trail(panel->usedResourceCards.at(0)), 5) << "landed, still sparkling";
  w.Run(4);
  ASSERT_FALSE(panel->Shown()) << "the row's flight ended and closed the panel";
  // One spin: the single card is told to stop as it sets off.
  panel->SetSpinRewards(Rewards(4), 3, core::RoulettePanelTheme::Thematic, false);
  panel->SetSingleSpinReward({{"gold", 10}});
  panel->SetPanelEnabled(true, 2);
  w.Run(3.5f);
  EXPECT_TRUE(panel->singleResourceCard->gameObject().activeInHierarchy());
  EXPECT_EQ(trail(panel->singleResourceCard), 0);
}

TEST(RouletteAnimationPanelTest, ASingleRewardFliesItsLastCardAndTenRewardsGrowThePool) {
  ShopWorld w;
  auto* panel = RouletteAnimationPanel::Create(*w.ui.root);
  panel->SetPanelEnabled(true, 2);
  panel->SetSingleSpinReward(nlohmann::json::parse(R"({"gold": 200, "units": [{"id": "unit_archer", "count": 3}]})"));
  EXPECT_EQ(panel->cardMover->singleCard, &platform::ui::Rt(panel->singleCardRewardUI->gameObject()));
  EXPECT_EQ(panel->singleResourceCard->shown.amount, 200);
  EXPECT_EQ(panel->singleCardRewardUI->shown.cardId, "unit_archer");
  w.Run(3.0f);
  EXPECT_EQ(panel->cardMover->landed, 0);
  w.Run(1.2f);
  EXPECT_EQ(panel->cardMover->landed, 1);
  // Twelve results for a pool of ten: the pool grows; the flight's end closes the panel.
  nlohmann::json ten = nlohmann::json::array();
  for (int i = 0; i < 12; ++i) ten.push_back({{"gold", 10 * (i + 1)}});
  panel->SetPanelEnabled(true, 1);
  panel->SetTensPinRewards(ten);
  EXPECT_EQ(panel->cards.size(), 12u);
  EXPECT_EQ(panel->animIndex, 1);
  w.Run(20);
  EXPECT_FALSE(panel->Shown());
  EXPECT_TRUE(panel->cards.empty());
  EXPECT_EQ(panel->resourceCards.size(), 12u);
  // A malformed reward shows nothing.
  panel->SetSingleSpinReward(nlohmann::json("nothing"));
  EXPECT_EQ(panel->animIndex, 2);
}

}  // namespace
}  // namespace menu::economy
