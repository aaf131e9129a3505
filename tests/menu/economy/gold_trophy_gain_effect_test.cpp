// The top bar's fly-in on the stepped clock: the counters' start values and
// count timings, the sound, the flights, and a count cut short by a new call.
#include "menu/economy/gold_trophy_gain_effect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/screen/battle_art.h"
#include "core/user.h"
#include "meta/economy/economy_manager.h"
#include "platform/render/atlas_file.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "tests/support/source_files.h"
#include "tests/support/ui/ui_world.h"

namespace menu::economy {

using menu::economy::BuildCurrencyFlyIns;
using menu::economy::FindTopBarCounters;
using menu::economy::GoldTrophyGainEffect;
using menu::economy::TopBarCounters;
namespace {

namespace ui = platform::ui;

// A gain effect wired by hand to three labels and three icons, with no economy behind it. Time
// passes only when a test steps it, so the delays can be checked to about one step. The runtime
// owns the user and the effect; the pointers here merely refer to them.
struct FlyInWorld {
  FlyInWorld() {
    user = w.runtime.CreateGameObject("User")->AddComponent<core::User>();
    auto* object = w.Add("GainEffect", {1080, 1920});
    effect = object->AddComponent<GoldTrophyGainEffect>();
    // The recorder captures this world by address, so a FlyInWorld must stay where it was made.
    // Each sound is kept with the clock's value at the moment it plays.
    effect->playSound = [this](std::string_view clip) { sounds.push_back({std::string(clip), clock}); };
    effect->GoldText = Label("GoldText");
    effect->TrophyText = Label("TrophyText");
    effect->GemText = Label("GemText");
    effect->GoldIcon = &ui::Rt(*w.Add("GoldIcon", {60, 60}, {-300, 900}));
    effect->TrophyIcon = &ui::Rt(*w.Add("TrophyIcon", {60, 60}, {0, 900}));
    effect->KeyIcon = &ui::Rt(*w.Add("KeyIcon", {60, 60}, {300, 900}));
    effect->CreateIcons(ui::Rt(*object), 3, "", {0, 0});
    // A step of no length lets the new objects go through one frame while the clock stays at 0.
    // Tests that start their gain at once can therefore use absolute times as times since the
    // gain.
    Step(0);
  }
  ui::Text* Label(const std::string& name) {
    auto* text = w.Add(name, {200, 60})->AddComponent<ui::Text>();
    // The dash is a text the effect would not write itself, so a label that reads as a number has
    // been set by the effect.
    text->SetText("-");
    return text;
  }
  // Steps until `seconds` after the start of the world's clock.
  void StepTo(double seconds) {
    while (clock + 1e-6 < seconds) Step(std::min(0.01, seconds - clock));
  }
  // The clock moves on after the runtime has stepped, so anything that happens during a step is
  // stamped with the time the step began, up to 0.01 s early. This is why the time checks allow
  // 0.011. StepTo cuts longer waits into such steps and takes a point on the clock, not a
  // duration.
  void Step(double dt) {
    w.runtime.Step(static_cast<float>(dt));
    clock += dt;
  }
  int ShownIcons() const {
    int shown = 0;
    for (auto* icon : effect->Icons) shown += icon->gameObject().activeSelf() ? 1 : 0;
    return shown;
  }

  mtd::test::UiWorld w;
  core::User* user = nullptr;
  GoldTrophyGainEffect* effect = nullptr;
  struct Played {
    std::string clip;
    double at;
  };
  std::vector<Played> sounds;
  double clock = 0;
};

TEST(GoldTrophyGainEffectTest, AGoldGainCountsFromTheOldAmountWithTheSoundAndTheFlights) {
  struct Case {
    bool instant;
    int32_t held;
  };
  // Already granted (125 held) and granted later (100 held): both count 100 to 125.
  for (const Case c : {Case{false, 125}, Case{true, 100}}) {
    // Names the case in a failure message, since both run through the same checks.
    SCOPED_TRACE(c.instant);
    FlyInWorld f;
    f.effect->isGold = true;
    // Without the instant flag the held amount already includes the gain, so the start is 125 - 25
    // = 100. With it the gain is still to come, so the count starts at the held 100 and ends at
    // 100 + 25 = 125.
    f.user->Gold = c.held;
    int ended = 0;
    double endedAt = -1;
    const double start = f.clock;
    // The callback counts its calls as well as noting the time, so an end reported twice would
    // show.
    f.effect->AnimateGoldAndTrophy(25, 0, 0, 0, [&] { ++ended, endedAt = f.clock - start; }, c.instant);
    // The start value is written within the call, before any step. Otherwise the new total could
    // show for a moment before the count.
    EXPECT_EQ(f.effect->GoldText->text(), "100");
    // The trophy label is filled in too, although no trophies were gained.
    EXPECT_EQ(f.effect->TrophyText->text(), "0");
    // By now the last of the three icons, which starts at 0.2 s, is out, while the number has not
    // moved yet.
    f.StepTo(start + 0.29);
    EXPECT_EQ(f.effect->GoldText->text(), "100");
    EXPECT_EQ(f.ShownIcons(), 3);  // icon i starts its burst at 0.1 i
    f.StepTo(start + 0.7);
    // The bounds are loose, so the exact curve of the count is left free. An even count from the
    // sound at 0.45 s to the end at 1.05 s would show about 110 here.
    const int mid = std::stoi(f.effect->GoldText->text());
    EXPECT_GT(mid, 105);
    EXPECT_LT(mid, 120);
    f.StepTo(start + 1.0);
    // Together with the check at 1.06 s this pins the end from both sides: not yet at 1.0 s, and
    // exactly once shortly after.
    EXPECT_EQ(ended, 0);
    f.StepTo(start + 1.06);
    EXPECT_EQ(f.effect->GoldText->text(), "125");
    EXPECT_EQ(ended, 1);
    EXPECT_NEAR(endedAt, 1.05, 0.011);
    // Ends the test if the count is wrong, since the first entry is read next. It also shows that
    // the sound plays once for the gain and not once for each icon.
    ASSERT_EQ(f.sounds.size(), 1u);
    EXPECT_EQ(f.sounds[0].clip, "collect_gold_count");
    EXPECT_NEAR(f.sounds[0].at - start, 0.45, 0.011);
    // The last icon lands at 0.2 + 0.3 + 0.1 + 0.55 s and goes home hidden.
    f.StepTo(start + 1.2);
    EXPECT_EQ(f.ShownIcons(), 0);
    // An icon that has landed must be back at its home position, or the next flight would start
    // from the counter.
    EXPECT_EQ(f.effect->Icons[2]->anchoredPosition(), (platform::Vector2{0, 0}));
  }
}

TEST(GoldTrophyGainEffectTest, ATrophyCountEndsAfterItsPause) {
  FlyInWorld f;
  f.effect->isTrophy = true;
  f.user->Trophy = 130;
  int ended = 0;
  f.effect->AnimateGoldAndTrophy(0, 30, 0, 0, [&] { ++ended; }, false);
  EXPECT_EQ(f.effect->TrophyText->text(), "100");
  // The number is complete at 1.1 s, yet the end is reported only later, by 1.81 s. Code that
  // waits for the callback therefore also waits out the pause.
  f.StepTo(1.1);
  EXPECT_EQ(f.effect->TrophyText->text(), "130");
  EXPECT_EQ(ended, 0);
  f.StepTo(1.81);
  EXPECT_EQ(ended, 1);
}

TEST(GoldTrophyGainEffectTest, KeyAndTokenGainsFlyWithoutCountOrSoundAndEndAtOnce) {
  FlyInWorld f;
  f.effect->isKey = true;
  f.user->Gold = 50;
  int ended = 0;
  f.effect->AnimateGoldAndTrophy(0, 0, 0, 2, [&] { ++ended; }, false);
  // With nothing to count, the callback runs inside the call itself, before any step. A caller
  // must be ready for that.
  EXPECT_EQ(ended, 1);
  // The gold label goes straight to the held amount, as no gold was gained.
  EXPECT_EQ(f.effect->GoldText->text(), "50");
  f.StepTo(0.35);
  EXPECT_EQ(f.ShownIcons(), 3);
  f.StepTo(2);
  EXPECT_TRUE(f.sounds.empty());

  // The token object flies on every call, gains or none; a gold gain on an
  // object without the gold flag counts without flying.
  FlyInWorld token;
  token.effect->isToken = true;
  token.effect->AnimateGoldAndTrophy(0, 0, 0, 0, nullptr, false);
  token.StepTo(0.05);
  // At 0.05 s the first icon alone has started, as the next follows at 0.1 s.
  EXPECT_EQ(token.ShownIcons(), 1);
  FlyInWorld gem;
  gem.user->Gold = 20;
  // No kind flag is set on this object, and the missing callback is accepted.
  gem.effect->AnimateGoldAndTrophy(10, 0, 0, 0, nullptr, false);
  gem.StepTo(0.5);
  EXPECT_EQ(gem.ShownIcons(), 0);
  gem.StepTo(1.1);
  EXPECT_EQ(gem.effect->GoldText->text(), "20");
}

TEST(GoldTrophyGainEffectTest, ACountCutShortByANewCallRunsItsEndFirstAndTheNewCountTakesOver) {
  FlyInWorld f;
  f.effect->isGold = true;
  f.user->Gold = 125;
  std::vector<std::string> log;
  f.effect->AnimateGoldAndTrophy(25, 0, 0, 0, [&] { log.push_back("first@" + f.effect->GoldText->text()); }, false);
  f.StepTo(0.6);
  const std::string stoppedAt = f.effect->GoldText->text();
  // These two checks make sure that the count was really cut in the middle. Had it not begun or
  // already ended, the rest would prove nothing about an interruption.
  EXPECT_NE(stoppedAt, "100");
  EXPECT_NE(stoppedAt, "125");
  f.user->Gold = 135;
  f.effect->AnimateGoldAndTrophy(10, 0, 0, 0, [&] { log.push_back("second"); }, false);
  // The first count stopped where it was and reported its end before the new start.
  EXPECT_EQ(log, std::vector<std::string>{"first@" + stoppedAt});
  // The new count starts from 135 - 10 = 125, the full amount before this gain, and not from the
  // number at which the first count was stopped.
  EXPECT_EQ(f.effect->GoldText->text(), "125");
  f.StepTo(2);
  EXPECT_EQ(f.effect->GoldText->text(), "135");
  // The first callback is still there once, so the interrupted count does not report its end again
  // later.
  EXPECT_EQ(log, (std::vector<std::string>{"first@" + stoppedAt, "second"}));
}

TEST(GoldTrophyGainEffectTest, TheTopBarsFlyInsAreLinkedToTheEconomyAndCountOnItsCounters) {
  mtd::test::UiWorld w;
  auto* user = w.runtime.CreateGameObject("User")->AddComponent<core::User>();
  auto* bar = w.Add("BattlePage", {1080, 1920});
  auto label = [&](const char* name, platform::Vector2 at) {
    auto* text = w.Add(name, {300, 80}, at, &ui::Rt(*bar))->AddComponent<ui::Text>();
    return text;
  };
  const TopBarCounters made{label("Gold", {-300, 880}), label("Trophies", {0, 580}), label("Gems", {300, 880})};
  // The lookup must return the very labels made above, not merely labels with the same text.
  const TopBarCounters counters = FindTopBarCounters(ui::Rt(*bar));
  EXPECT_EQ(counters.gold, made.gold);
  EXPECT_EQ(counters.trophy, made.trophy);
  EXPECT_EQ(counters.gem, made.gem);
  // No economy controller: nothing to link.
  EXPECT_EQ(BuildCurrencyFlyIns(w.runtime, ui::Rt(*bar), counters), nullptr);

  auto* economy = w.runtime.CreateGameObject("EconomyManager")->AddComponent<meta::economy::EconomyManager>();

  economy->Bind(&core::User::Instance);
  auto* gold = BuildCurrencyFlyIns(w.runtime, ui::Rt(*bar), counters);
  ASSERT_NE(gold, nullptr);
  EXPECT_EQ(economy->goldTrophyGainEffect, gold);
  for (auto* effect : {economy->TrophyTrophyGainEffect, economy->GemTrophyGainEffect, economy->KeyGainEffect,
                       economy->TokenGainEffect})
    EXPECT_NE(effect, nullptr);
  w.runtime.Step(0);
  user->Gold = 125;
  bool ended = false;
  economy->goldTrophyGainEffect->AnimateGoldAndTrophy(25, 0, 0, 0, [&] { ended = true; }, false);
  EXPECT_EQ(counters.gold->text(), "100");
  // 120 steps of 0.01 s make 1.2 s, which is past the end of a gold count at 1.05 s.
  for (int i = 0; i < 120; ++i) w.runtime.Step(0.01f);
  EXPECT_EQ(counters.gold->text(), "125");
  EXPECT_TRUE(ended);
  // A fly-in that goes away leaves no dangling link.
  platform::engine::Object::Destroy(&gold->gameObject());
  w.runtime.Step(0);
  EXPECT_EQ(economy->goldTrophyGainEffect, nullptr);
}

// With the game's art loaded each kind flies the art's picture of what it
// counts (the trophies a gold medal mark), every one a picture the
// catalogue holds: none draws as a white square.
TEST(GoldTrophyGainEffectTest, TheTopBarsFlyInsFlyTheArtsPictures) {
  mtd::test::UiWorld w;
  auto& sprites = ui::UiSystem::Of(w.runtime).sprites();
  ASSERT_TRUE(platform::render::LoadAtlasFile(
                  sprites, test_support::SourcePath(std::string("data/") + battle::screen::kArtCatalogue), "art")
                  .ok());
  auto* bar = w.Add("BattlePage", {1080, 1920});
  auto* economy = w.runtime.CreateGameObject("EconomyManager")->AddComponent<meta::economy::EconomyManager>();
  economy->Bind(&core::User::Instance);
  // The bar has no labels here, so this also shows that the fly-ins can be built without any
  // counters.
  ASSERT_NE(BuildCurrencyFlyIns(w.runtime, ui::Rt(*bar), FindTopBarCounters(ui::Rt(*bar))), nullptr);
  const struct {
    meta::economy::CurrencyFlyIn* effect;
    std::string picture;
  } kinds[] = {{economy->goldTrophyGainEffect, "gold"},
               {economy->TrophyTrophyGainEffect, battle::screen::MenuMarkSprite(sprites, battle::screen::MenuMark::Medal)},
               {economy->GemTrophyGainEffect, "gems"},
               {economy->KeyGainEffect, "keys"},
               {economy->TokenGainEffect, "tokens"}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.picture);
    // The economy holds its links by their base type, and the icons belong to the derived one. The
    // cast gives null for a missing link as well as for another type, so one check covers both.
    auto* effect = dynamic_cast<GoldTrophyGainEffect*>(k.effect);
    ASSERT_NE(effect, nullptr);
    // Without this, an effect with no icons would pass, because the loop below would have nothing
    // to check.
    ASSERT_FALSE(effect->Icons.empty());
    for (auto* icon : effect->Icons) {
      auto* image = icon->gameObject().GetComponent<ui::Image>();
      // A matching name alone does not prove that anything is drawn, so the next check asks the
      // catalogue for the picture too.
      EXPECT_EQ(image->sprite(), k.picture);
      EXPECT_TRUE(sprites.Has(image->sprite()));
    }
  }
}

}  // namespace
}  // namespace menu::economy
