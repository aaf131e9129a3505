// Card reward tiles on the stepped clock: the bar's looks and count-ups by
// the upgrade tables, the legendary reveal, the delayed reveal and the
// rarity label; the showcase's placement and the chest panels.
#include "menu/economy/card_reward_ui.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/lobby/lobby_tables.h"
#include "backend/lobby/resource_manager.h"
#include "core/user.h"
#include "menu/economy/showcase_panels.h"
#include "meta/economy/card_manager.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "tests/support/ui/ui_world.h"

namespace menu::economy {

using menu::economy::BuildDeckShowcase;
using menu::economy::CardGlow;
using menu::economy::CardRewardUI;
using menu::economy::CardRewardUIExtension;
using menu::economy::ChestInfoPanel;
using menu::economy::ChestOpenResponsePanel;
using menu::economy::DeckShowcaseManager;
using menu::economy::LegendaryCardEffect;
using menu::economy::VFXCardRewardUI;
using menu::economy::kTopRank;
namespace {

namespace ui = platform::ui;
using core::Rarity;

// Rank r (0 to 11) of a rare card: 100 * (r + 1) gold, 10 copies, 4 shards.
struct TileWorld {
  // Fills the tables by hand so the expected numbers can be worked out from the loops below. The
  // second column of each row is the Rare one, which most tests use.
  TileWorld() {
    user = w.runtime.CreateGameObject("User")->AddComponent<core::User>();
    auto& t = tables.CardManager;
    for (int r = 0; r < 12; ++r) {
      // At rank 2 the Rare cost is 100 * (2 + 1) = 300 gold, and at rank 1 it is 200.
      t.CardRankUpgradeGoldCosts.push_back({50, 100 * (r + 1), 0, 0});
      t.CardRankUpgradePieceCosts.push_back({5, 10, 0, 0});
    }
    // The shard cost is the same at every rank, 4 for Rare, so a hero test does not depend on the
    // row for its shard count.
    for (int r = 0; r < 14; ++r) t.CardRankFragmentCost.push_back({2, 4, 6, 8});
    tile = CardRewardUI::Create(*w.root, "Tile");
    w.runtime.Step(0);
  }
  // Makes a card by value with just the fields the tile tests need; the rest keep their defaults.
  core::UnitCardSO Unit(int32_t rank, int32_t pieces, Rarity rarity = Rarity::Rare) {
    core::UnitCardSO card;
    card.Rank = rank;
    card.Pieces = pieces;
    card.CardRarity = rarity;
    card.localized_name = "Archer";
    return card;
  }
  void Run(double seconds) {
    // The small margin absorbs rounding in the running sum. Ten additions of 0.01 give slightly
    // less than 0.1, so without it Run(0.1) would take an eleventh step.
    for (double t = 0; t + 1e-6 < seconds; t += 0.01) w.runtime.Step(0.01f);
  }

  // The runtime and the tables are used to initialize hub and cards, so they must stay declared
  // before them.
  mtd::test::UiWorld w;
  core::User* user = nullptr;
  backend::lobby::LobbyTables tables;
  backend::lobby::ResourceManager hub{w.runtime, tables};
  meta::economy::CardManager cards{w.runtime, &core::User::Instance};
  CardRewardUI* tile = nullptr;
};

TEST(CardRewardUITest, TheTileShowsTheCardAndItsBarTowardTheNextLevel) {
  TileWorld f;
  // Gold far above the cost of 300, so the missing level-up look below is due to the copies alone.
  f.user->Gold = 5000;
  // The last flag, substract, is false, so the gain is added to the record: 4 + 3 = 7 of 10. The
  // level text is the rank plus one.
  f.tile->SetCardRewardUI(f.Unit(2, 4), 3, true, false, false);
  EXPECT_EQ(f.tile->unitName->text(), "Archer");
  EXPECT_EQ(f.tile->gainedAmount->text(), "<size=35>x</size><size=50>3</size>");
  EXPECT_EQ(f.tile->levelText->text(), "3");
  EXPECT_EQ(f.tile->rarityText->text(), "Rare CARD");
  EXPECT_EQ(f.tile->sliderText(), "7/10");
  EXPECT_FLOAT_EQ(f.tile->sliderValue(), 0.7f);
  EXPECT_FALSE(f.tile->levelUpLook());
  EXPECT_FALSE(f.tile->legendaryUnitGlow->activeSelf());

  // Enough copies: the level-up look asks for the table's gold (300 at rank 2) too.
  f.user->Gold = 299;
  // 8 + 3 = 11 copies pass the 10 needed, so only the one missing gold holds the look back.
  f.tile->SetCardRewardUI(f.Unit(2, 8), 3, true, false, false);
  EXPECT_FALSE(f.tile->levelUpLook());
  // Gold equal to the cost is enough.
  f.user->Gold = 300;
  f.tile->SetCardRewardUI(f.Unit(2, 8), 3, true, false, false);
  EXPECT_TRUE(f.tile->levelUpLook());
  EXPECT_TRUE(f.tile->upgradeAnimating());

  // The top rank: a full bar with the copies alone.
  f.tile->SetCardRewardUI(f.Unit(kTopRank, 40), 6, true, false, true);
  // With substract true the 40 copies already include the gain of 6, so the text is 40 and not 46.
  EXPECT_EQ(f.tile->sliderText(), "40");
  EXPECT_FLOAT_EQ(f.tile->sliderValue(), 1.0f);

  // A legendary unit shows the unit glow.
  f.tile->SetCardRewardUI(f.Unit(0, 0, Rarity::Legendary), 1, false, false, false);
  EXPECT_TRUE(f.tile->legendaryUnitGlow->activeSelf());
  EXPECT_FALSE(f.tile->legendaryHeroGlow->activeSelf());
}

// A counting tile differs from a settled one: it takes the level-up look as soon as the count
// passes the requirement, even with no gold. Without substract the count goes from 2 to 2 + 9 =
// 11; with it, from 12 - 10 = 2 to 12.
TEST(CardRewardUITest, CountsRunByTheGainAndReachTheLevelUpLookWhateverTheGold) {
  struct Case {
    int32_t gained;
    bool substract;
    int32_t pieces, from, to;
    double seconds;
  };
  // 9 copies count in 0.5 s, 10 in 1 s; substract: the record already holds the gain.
  for (const Case c : {Case{9, false, 2, 2, 11, 0.5}, Case{10, true, 12, 2, 12, 1.0}}) {
    TileWorld f;
    // No gold at all, so the look seen later can come only from the count.
    f.user->Gold = 0;
    f.tile->SetCardRewardUI(f.Unit(0, c.pieces), c.gained, true, true, c.substract);
    // The starting amount is written in the call itself, before any frame.
    EXPECT_EQ(f.tile->sliderText(), std::to_string(c.from) + "/10") << c.gained;
    EXPECT_FALSE(f.tile->levelUpLook());
    // Stops 0.05 s before the end. At an even rate the first case stands near 2 + 9 * 0.45 / 0.5 =
    // 10.1, past the 10 needed but short of 11.
    f.Run(c.seconds - 0.05);
    EXPECT_NE(f.tile->sliderText(), std::to_string(c.to) + "/10") << c.gained;
    EXPECT_TRUE(f.tile->levelUpLook()) << "the count passed 10 copies without the gold";
    // Goes 0.05 s past the end, so the last value must be written and kept.
    f.Run(0.1);
    EXPECT_EQ(f.tile->sliderText(), std::to_string(c.to) + "/10") << c.gained;
  }
}

// The progress count and the top-level counter are held in separate sequences. Starting one kind
// must leave the other running, while a second progress count must replace the first.
TEST(CardRewardUITest, ASecondCountStopsTheFirstButTheTopLevelCounterDoesNot) {
  TileWorld f;
  f.tile->SetSlider(0, 8, 10, 100, true);
  // Short enough that the count toward 8 is still under way.
  f.Run(0.25);
  f.tile->SetSliderMaxLevel(0, 4, true);  // another kind: the progress count runs on
  EXPECT_TRUE(f.tile->sequence.IsActive());
  EXPECT_TRUE(f.tile->sequence3.IsActive());
  // Stopped by hand, or this counter would still run during the slider checks below.
  f.tile->sequence3.Kill();
  // A new progress count starts from its own amount; the first one never reaches 8.
  f.tile->SetSlider(1, 2, 10, 100, true);
  EXPECT_EQ(f.tile->sliderText(), "1/10");
  // Longer than the 0.5 s of a small gain, so the new count ends at 1 + 2 = 3. Had the first count
  // survived, it would have gone on toward 8.
  f.Run(0.6);
  EXPECT_EQ(f.tile->sliderText(), "3/10");
  // A zero requirement shows an empty bar, not a division by zero.
  f.tile->SetSlider(3, 0, 0, 100, false);
  EXPECT_FLOAT_EQ(f.tile->sliderValue(), 0.0f);
}

// Heroes share the tile but count shards: 4 for each Rare step here, against 10 copies for a unit.
// Substract is true, so the 5 shards are shown as they are, with the gain of 1 already inside.
TEST(CardRewardUITest, HeroTilesTakeTheShardCostAndTheHeroUpgradeGold) {
  TileWorld f;
  core::HeroCardSO hero;
  hero.CardRarity = Rarity::Rare;
  hero.Rank = 1;
  hero.Pieces = 5;
  // The hero is marked as summoned because the expected cost is that of a rank step, which applies
  // once it is summoned.
  hero.Summoned = true;
  f.user->Gold = 10000;
  f.tile->SetCardRewardUI(hero, 1, true, false, true);
  EXPECT_EQ(f.tile->sliderText(), "5/4");  // the shards of the step from rank 1 once summoned
  EXPECT_TRUE(f.tile->levelUpLook());
  EXPECT_EQ(f.tile->rarityText->text(), "Rare CARD");
  f.user->Gold = 199;  // below the rank-1 step's 200 gold
  f.tile->SetCardRewardUI(hero, 1, true, false, true);
  EXPECT_FALSE(f.tile->levelUpLook());
}

// ---- the reveal tile ----

struct RevealWorld : TileWorld {
  // Adds the reveal tile to the base world. The end of the card animation and the tap switch write
  // to the same log, so a test can check their order as well as their number.
  RevealWorld() {
    reveal = VFXCardRewardUI::Create(*w.root, "Reveal", [this] { log.push_back("finished"); });
    reveal->legendaryCardEffect->EnableClickAction.Subscribe(
        [this](bool on) { log.push_back(std::string("click ") + (on ? "on" : "off")); });
    // The base constructor stepped its frame before the reveal tile existed, so the tile gets one
    // of its own.
    w.runtime.Step(0);
  }
  VFXCardRewardUI* reveal = nullptr;
  std::vector<std::string> log;
};

// Runs the same sequence for a unit and a hero, which differ in mask, glow and label. Taps go off
// at once, the card is uncovered at the reveal point, and taps come back only when the whole
// animation has ended.
TEST(VFXCardRewardUITest, TheLegendaryRevealBlocksTapsUntilItsAnimationEnds) {
  for (bool unit : {true, false}) {
    RevealWorld f;
    if (unit) {
      // The last argument asks for the legendary reveal; the next test passes false and gets no
      // overlay.
      f.reveal->SetCardRewardUI(f.Unit(0, 0, Rarity::Legendary), 1, true, false, false, true);
    } else {
      core::HeroCardSO hero;
      hero.CardRarity = Rarity::Legendary;
      f.reveal->SetCardRewardUI(hero, 1, true, false, false, true);
    }
    auto* effect = f.reveal->legendaryCardEffect;
    // The switch comes inside the call: no frame has been stepped yet.
    ASSERT_EQ(f.log, (std::vector<std::string>{"click off"})) << unit;
    EXPECT_TRUE(effect->gameObject().activeSelf());
    EXPECT_EQ(effect->legendaryUnitMask->activeSelf(), unit);
    EXPECT_EQ(effect->legendaryHeroMask->activeSelf(), !unit);
    EXPECT_FALSE(f.reveal->unitName->gameObject().activeSelf());
    EXPECT_EQ(f.reveal->rarityText->text(), unit ? "LEGENDARY CARD" : "LEGENDARY HERO SHARDS");
    EXPECT_EQ(f.reveal->currentFireFlyEffect, f.reveal->legendaryFireFlyEffect);
    f.Run(LegendaryCardEffect::kRevealAt + 0.05);
    EXPECT_TRUE(f.reveal->unitName->gameObject().activeSelf());  // uncovered at the reveal point
    EXPECT_FALSE(effect->legendaryUnitMask->activeSelf());
    EXPECT_EQ(effect->cardGlow->activeSelf(), unit);
    EXPECT_EQ(effect->cardGlowHero->activeSelf(), !unit);
    // The card is already visible here but taps are still blocked, so "click on" must not have
    // been logged.
    EXPECT_EQ(f.log.size(), 1u);
    // A full length on top of the time already run, so the end is passed wherever the reveal point
    // lies.
    f.Run(LegendaryCardEffect::kLength);
    EXPECT_EQ(f.log, (std::vector<std::string>{"click off", "click on"})) << unit;
  }
}

// Setting the card chooses the glow, and SetRarityFXActive starts or stops it. Only a glow that
// reports its end adds "finished" to the log.
TEST(VFXCardRewardUITest, GlowsAreChosenByRarityAndTheirEndReportsTheCardAnimation) {
  RevealWorld f;
  // Legendary without the reveal: the glow object, no particle glow, no overlay.
  f.reveal->SetCardRewardUI(f.Unit(0, 0, Rarity::Legendary), 1, false, false, false, false);
  EXPECT_TRUE(f.reveal->legendaryUnitGlow->activeSelf());
  EXPECT_EQ(f.reveal->currentParticleSystem, nullptr);
  EXPECT_FALSE(f.reveal->legendaryCardEffect->gameObject().activeSelf());
  EXPECT_TRUE(f.log.empty());

  // An Epic card ignores the request for the legendary reveal: the log below holds no click
  // entries.
  f.reveal->SetCardRewardUI(f.Unit(0, 0, Rarity::Epic), 1, false, false, false, true);
  ASSERT_EQ(f.reveal->currentParticleSystem, f.reveal->epicCardGlow);
  f.reveal->SetRarityFXActive(true);
  f.Run(CardGlow::kSeconds + 0.05);
  EXPECT_EQ(f.log, (std::vector<std::string>{"finished"}));
  // Switching the glow off also clears the chosen one, so a glow has to be chosen again before the
  // next start.
  f.reveal->SetRarityFXActive(false);
  EXPECT_EQ(f.reveal->currentParticleSystem, nullptr);

  // The legendary glow does not report.
  f.reveal->SetRarityVFX(Rarity::Legendary, true);
  f.reveal->SetRarityFXActive(true);
  f.Run(CardGlow::kSeconds + 0.05);
  // The one entry is still the Epic glow's.
  EXPECT_EQ(f.log.size(), 1u);
}

TEST(VFXCardRewardUITest, TheDelayedRevealUncoversAfterItsDelayUnlessStopped) {
  RevealWorld f;
  // True covers the unit, false the hero.
  f.reveal->LegendaryDelayEffect(true);
  EXPECT_TRUE(f.reveal->unitMask->activeSelf());
  EXPECT_FALSE(f.reveal->levelText->gameObject().activeSelf());
  // Together with the next step this brackets the delay: still covered after 1.4 s, uncovered by
  // 1.5 s.
  f.Run(1.4);
  EXPECT_TRUE(f.reveal->unitMask->activeSelf());
  f.Run(0.1);
  EXPECT_FALSE(f.reveal->unitMask->activeSelf());
  EXPECT_TRUE(f.reveal->levelText->gameObject().activeSelf());
  EXPECT_TRUE(f.reveal->legendaryUnitGlow->activeSelf());

  f.reveal->LegendaryDelayEffect(false);
  // Stopped before any frame has run. It takes the mask away at the latest by the check below, but
  // does not show the texts as a finished reveal would.
  f.reveal->StopLegendaryEffect();
  // Well past the delay, so a call left pending would have run by now.
  f.Run(2);
  EXPECT_FALSE(f.reveal->heroMask->activeSelf());
  EXPECT_FALSE(f.reveal->unitName->gameObject().activeSelf());  // the pending call never ran
  // The glow lit by the first, completed reveal must be off too.
  EXPECT_FALSE(f.reveal->legendaryUnitGlow->activeSelf());
}

TEST(VFXCardRewardUITest, TheLevelUpLookPutsTheShineOnTheBar) {
  RevealWorld f;
  // A gain of 12 falls in the longer, 1 s count. The bar passes its 10 on the way, which brings
  // the level-up look and with it the shine.
  f.reveal->SetSlider(0, 12, 10, 0, true);
  EXPECT_FALSE(f.reveal->barShineOn());
  f.Run(1.05);
  EXPECT_TRUE(f.reveal->barShineOn());
  // Kept so that a later position can show the shine moves; the bounds are checked on the moved
  // one.
  const float a = f.reveal->shineLocation();
  f.Run(0.3);
  EXPECT_NE(f.reveal->shineLocation(), a);
  EXPECT_GE(f.reveal->shineLocation(), VFXCardRewardUI::kShineFrom);
  EXPECT_LE(f.reveal->shineLocation(), VFXCardRewardUI::kShineTo);
  // Set without a count, 1 of 10 drops the look at once, and the shine must go with it.
  f.reveal->SetSlider(0, 1, 10, 0, false);
  EXPECT_FALSE(f.reveal->barShineOn());
}

TEST(CardRewardUIExtensionTest, RarityColoursAndAZeroMaximum) {
  TileWorld f;
  auto* extension = CardRewardUIExtension::Create(*f.w.root, "Extension");
  extension->SetRarityText(Rarity::Legendary);
  EXPECT_EQ(extension->rarityText->text(), "Legendary");
  // The green part is 235 / 255.
  EXPECT_FLOAT_EQ(extension->rarityText->color().g, 0.92156863f);
  extension->SetSlider(3, 4);
  EXPECT_FLOAT_EQ(extension->slider->fillAmount(), 0.75f);
  EXPECT_EQ(extension->sliderText->text(), "3/4");
  // A maximum of 0 must give an empty bar instead of a division by zero.
  extension->SetSlider(3, 0);
  EXPECT_FLOAT_EQ(extension->slider->fillAmount(), 0.0f);
}

// ---- showcase and chest panels ----

TEST(DeckShowcaseTest, TheHeroPictureIsSizedAndPlacedByTheDeckHero) {
  TileWorld f;
  // Ten heroes, so that each index used below, up to 9, has a record. Each gets its own picture
  // name.
  for (int i = 0; i < 10; ++i) {
    auto hero = std::make_shared<core::HeroCardSO>();
    hero->infoPanelName = "hero_info_" + std::to_string(i);
    f.tables.HeroCardData.push_back(hero);
  }
  auto* page = f.w.Add("DeckBuildingPage", {1080, 1920});
  auto* showcase = BuildDeckShowcase(f.w.runtime, ui::Rt(*page));
  f.w.runtime.Step(0);  // the first frame keeps the laid-out width
  // This width is the one expected for every hero below; only height and position change.
  EXPECT_FLOAT_EQ(showcase->cachedWidth, 520);
  struct Case {
    int32_t hero;
    float height, x, y;
  };
  for (const Case c : {Case{0, 700, 0, 0}, Case{2, 650, -65, -87.4f}, Case{4, 650, -15.94f, -95}, Case{8, 700, 0, 0},
                       Case{9, 700, 0, 0}}) {
    // Deck 1 is both changed and selected, so the picture has to follow the selected deck and not
    // simply the first one.
    f.user->Decks[1].heroIndex = c.hero;
    f.user->SelectedDeckIndex = 1;
    DeckShowcaseManager::Instance()->SetShowcaseDeck();
    // Size, position and picture are read straight after the call, with no frame between.
    const auto& rt = ui::Rt(showcase->heroImage->gameObject());
    EXPECT_EQ(rt.sizeDelta(), (platform::Vector2{520, c.height})) << c.hero;
    EXPECT_EQ(rt.anchoredPosition(), (platform::Vector2{c.x, c.y})) << c.hero;
    // The expected sprite is asked from the same hero record the deck points to.
    EXPECT_EQ(showcase->heroImage->sprite(), f.tables.HeroCardData[static_cast<size_t>(c.hero)]->InfoPanelRenderedImage());
  }
}

TEST(ChestPanelsTest, GoldRowsSlotsAndResponses) {
  TileWorld f;
  auto* panel = ChestInfoPanel::Create(*f.w.root, "ChestInfo", nullptr);
  panel->SetChestName("Gold");
  EXPECT_EQ(panel->chestName->text(), "Gold CHEST");
  // Only an amount of exactly 0 hides the row: -5 below shows it again, so the rule is not
  // "greater than 0".
  panel->SetGoldText(0);
  EXPECT_FALSE(panel->goldParent->activeSelf());
  panel->SetGoldText(-5);
  EXPECT_TRUE(panel->goldParent->activeSelf());
  EXPECT_EQ(panel->goldAmount->text(), "-5");

  // Three flags for more than three slots. Slot 1 is switched off but its amount is still set, and
  // slot 3 has no flag at all.
  panel->SetUnitCardIcons({true, false, true}, {4, 2, 1});
  EXPECT_TRUE(panel->unitIcons[0]->activeSelf());
  EXPECT_FALSE(panel->unitIcons[1]->activeSelf());
  EXPECT_EQ(panel->unitCardAmounts[1]->text(), "x2");  // written for a hidden slot too
  EXPECT_TRUE(panel->unitIcons[3]->activeSelf());        // beyond the flags: untouched
  EXPECT_EQ(panel->unitCardAmounts[3]->text(), "");
  // More flags than slots or amounts: the rest is skipped, nothing read past the end.
  panel->SetHeroCardIcons({true, true, true, true, true, true}, {1, 2});
  // With six flags and two amounts, slot 1 is the last one to get a text and slot 2 keeps its
  // empty one.
  EXPECT_EQ(panel->heroCardAmounts[1]->text(), "x2");
  EXPECT_EQ(panel->heroCardAmounts[2]->text(), "");

  auto* response = ChestOpenResponsePanel::Create(*f.w.root, "Response", nullptr);
  // Failing first gives OnWait something to undo: the message and the button must both disappear
  // again.
  response->OnFail();
  EXPECT_FALSE(response->waitResponse->activeSelf());
  EXPECT_TRUE(response->failResponse->activeSelf() && response->okButton->activeSelf());
  response->OnWait();
  EXPECT_TRUE(response->waitResponse->activeSelf());
  EXPECT_FALSE(response->failResponse->activeSelf() || response->okButton->activeSelf());
}

}  // namespace
}  // namespace menu::economy
