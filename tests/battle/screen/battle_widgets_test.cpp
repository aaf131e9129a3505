// The screen's widgets on their own (no match bound): the life-loss flash
// and the hero spell button's countdown display.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "battle/screen/battle_ui_manager.h"
#include "core/assets/audio_manager.h"
#include "battle/screen/hero_looks.h"
#include "platform/engine/game_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/material.h"
#include "platform/ui/selectable.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "battle/screen/battle_texts.h"
#include "tests/support/source_files.h"
#include "tests/support/ui/ui_world.h"

namespace battle::screen {
namespace {

namespace ui = platform::ui;

// One step of the clock in seconds. The waits below are multiples of it, so a check lands within a
// frame of the moment it names.
constexpr float kFrame = 0.01f;
constexpr const char* kUserFlash = "BattleCanvas/DamageFlashEffectUser";
constexpr const char* kOpponentFlash = "BattleCanvas/DamageFlashEffectOpponent";

// Adds the battle screen to a bare UI world. With no match behind it, each test plays the match's
// part by calling the screen's handlers itself.
struct ScreenWorld : mtd::test::UiWorld {
  ScreenWorld() : UiWorld(540, 960) {
    screen = platform::engine::GameObject::Create("BattleUIManager")->AddComponent<BattleUIManager>();
    // One frame runs before a test reads the screen, so every test starts from a tree that has
    // been stepped once.
    driver->Step();
  }
  // Looks the object up by path on each call, so nothing is cached between frames. The path must
  // name an object in the tree, as the result is used unchecked.
  float Alpha(const char* path) { return driver->State(path)->colour.a; }
  void StepFor(float seconds) {
    // Adding 0.5 before the cast rounds to the nearest frame. 0.15 / 0.01 can come out just under
    // 15 in floats, and plain truncation would then run 14 frames.
    for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) runtime.Step(kFrame);
  }
  BattleUIManager* screen = nullptr;
};

TEST(BattleFlash, AlossFlashesRedAndBackAndASecondLossWithinTheFlashRestartsIt) {
  ScreenWorld w;
  EXPECT_FLOAT_EQ(w.Alpha(kUserFlash), 0);
  w.screen->OnPlayerHealth(0, 4);
  w.StepFor(0.15f);
  // The tolerance leaves room for the sample falling about a frame away from the peak.
  EXPECT_NEAR(w.Alpha(kUserFlash), 1, 0.08f);
  EXPECT_FLOAT_EQ(w.Alpha(kOpponentFlash), 0) << "only the side that lost";
  w.StepFor(0.1f);
  EXPECT_LT(w.Alpha(kUserFlash), 0.5f);
  // A second loss at 0.25 s starts again from clear red.
  w.screen->OnPlayerHealth(0, 3);
  // No frame has run since the second loss, so the handler itself must set the alpha back to 0.
  // Leaving that to the next step would fail here.
  EXPECT_FLOAT_EQ(w.Alpha(kUserFlash), 0);
  w.StepFor(0.15f);
  EXPECT_NEAR(w.Alpha(kUserFlash), 1, 0.08f);
  w.StepFor(0.2f);
  EXPECT_FLOAT_EQ(w.Alpha(kUserFlash), 0);
  // Lives that do not drop do not flash.
  w.screen->OnPlayerHealth(0, 3);
  // The first report for side 1: 5 is no drop from the count the screen starts with, whereas 4 was
  // one for side 0.
  w.screen->OnPlayerHealth(1, 5);
  w.StepFor(0.1f);
  EXPECT_FLOAT_EQ(w.Alpha(kUserFlash), 0);
  EXPECT_FLOAT_EQ(w.Alpha(kOpponentFlash), 0);
}

// The local cast of the summoner, the monkey king and Medusa plays their
// spell clip, each one the game ships; the other heroes cast silently.
TEST(HeroSpellSound, TheThreeHeroesWithASpellClipPlayAShippedOne) {
  platform::engine::RuntimeOptions options;
  // The process id keeps test processes running at the same time out of each other's folder.
  options.dataPath = std::filesystem::temp_directory_path() / ("battle_hero_clips_" + std::to_string(::getpid()));
  std::filesystem::create_directories(options.dataPath);
  {
    // The runtime lives in an inner block, so it is destroyed before its data folder is removed.
    // The scope is declared after it and therefore ends first.
    platform::engine::Runtime runtime{options};
    platform::engine::Runtime::Scope scope{runtime};
    core::AudioManager::Settings settings;
    // Clips are read from the source tree's data folder; the temporary folder only serves as the
    // runtime's own data path.
    settings.resourceRoot = test_support::SourcePath("data");
    auto* shipped = runtime.CreateGameObject("audio")->AddComponent<core::AudioManager>(settings);
    // Stops here when nothing was registered, since the lookups in the loop would then fail for a
    // reason that has nothing to do with the heroes.
    ASSERT_GT(shipped->RegisterBuiltInClips(), 0);
    for (int hero = 0; hero < 14; ++hero) {
      const std::string clip(HeroSpellClip(hero));
      // Compares both ways: heroes 1, 2 and 4 must have a clip, and any other index up to 13 must
      // have none.
      EXPECT_EQ(!clip.empty(), hero == 1 || hero == 2 || hero == 4) << hero;
      if (!clip.empty()) {
        EXPECT_TRUE(shipped->CheckAudioExist(clip)) << clip;
      }
    }
  }
  std::filesystem::remove_all(options.dataPath);
}

TEST(HeroSpellButton, TheFirstValueIsSwallowedThenTheFillAndTheReadyLookFollow) {
  mtd::test::UiWorld w(540, 960);
  auto* hero = w.Add("Hero")->AddComponent<platform::ui::Image>();
  auto* fill = w.Add("Fill")->AddComponent<platform::ui::Image>();
  auto* button = hero->gameObject().AddComponent<platform::ui::Button>();
  // Starts switched off, so the interactable state seen later can only come from the countdown
  // reaching 1.
  button->SetInteractable(false);
  // The last argument marks the local player's button, the one whose interactability follows the
  // countdown.
  NewHeroSpellButton b(hero, fill, button, true);

  // An unforced first value is dropped whole: the fill keeps its 1 and the button does not become
  // ready.
  b.SetCountDownText(0.3f, false);
  EXPECT_FALSE(b.ready());
  EXPECT_FLOAT_EQ(fill->fillAmount(), 1) << "swallowed";
  b.SetCountDownText(0.3f, false);
  // The fill covers what is still to wait: 1 - 0.3 = 0.7.
  EXPECT_NEAR(fill->fillAmount(), 0.7f, 1e-5);
  EXPECT_FALSE(button->interactable());
  EXPECT_EQ(hero->color().r, NewHeroSpellButton::greyColour.r);
  b.SetCountDownText(1, false);
  EXPECT_TRUE(b.ready());
  EXPECT_TRUE(button->interactable());
  EXPECT_FALSE(fill->gameObject().activeSelf());
  EXPECT_EQ(hero->color().r, 1);

  // A rejoin with a ready spell: the first, forced call shows it at once.
  NewHeroSpellButton rejoin(hero, fill, button, true);
  // The same three widgets are used again and the part before left the button on, so it is
  // switched off to make the next check mean something.
  button->SetInteractable(false);
  rejoin.SetCountDownText(1, true);
  EXPECT_TRUE(button->interactable());
  // The opponent's button never changes its interactability.
  NewHeroSpellButton other(hero, fill, button, false);
  button->SetInteractable(false);
  other.SetCountDownText(1, true);
  EXPECT_FALSE(button->interactable());
}

constexpr const char* kCard0 = "BattleCanvas/UserPanel/DeckRow/Card0";

TEST(DeckPanels, PowerUpButtonsFollowManaAndTheFirstSummonAndTheTopLevelShowsMax) {
  ScreenWorld w;
  auto& panels = w.screen->userPanels();
  // Reads the button afresh on each call, so one lambda serves before and after every mana change.
  auto on = [&](size_t i) { return panels[i].powerUpButton->interactable(); };
  // Match start: every price 100, but mana changes keep the buttons off
  // until the first summon has raised the summon cost.
  w.screen->OnManaChanged(100, 10);
  // 100 mana would pay the price of 100; the summon cost of 10 is what keeps the button off.
  EXPECT_FALSE(on(0));
  EXPECT_TRUE(w.screen->userSummonPanel().summonButton->interactable());
  w.screen->OnManaChanged(100, 20);
  EXPECT_TRUE(on(0));
  EXPECT_EQ(panels[0].requiredManaText->text(), "100");
  // One short of the price: 99 < 100 switches the power-up off, though the summon cost is still
  // 20.
  w.screen->OnManaChanged(99, 20);
  EXPECT_FALSE(on(0));
  EXPECT_TRUE(w.screen->userSummonPanel().summonButton->interactable()) << "99 pays a summon of 20";
  w.screen->OnManaChanged(10, 20);
  EXPECT_FALSE(w.screen->userSummonPanel().summonButton->interactable());
  // A power-up toggles by mana alone.
  w.screen->OnManaChanged(500, 10);
  // Panel 1 goes to level 3, priced 400. With 500 mana the button comes on although the summon
  // cost is back at 10, which would have kept it off on a mana change.
  w.screen->OnUnitUpgrade(true, 1, 3);
  EXPECT_TRUE(on(1));
  EXPECT_EQ(panels[1].requiredManaText->text(), "400");
  // The top level: "MAX", the cost group hidden, the button off.
  w.screen->OnManaChanged(1 << 30, 20);
  // The huge mana amount rules out the price as the reason for the button being off; only the top
  // level, 5, is left.
  w.screen->OnUnitUpgrade(true, 1, 5);
  EXPECT_EQ(panels[1].requiredManaText->text(), "MAX");
  EXPECT_FALSE(panels[1].requiredManaParent->activeSelf());
  EXPECT_FALSE(on(1));
  // The undiscounted price shows only while a discount is on.
  UserPowerUpUnitPanel& p = const_cast<UserPowerUpUnitPanel&>(panels[2]);
  // The screen hands its panels out as const, so the cast is needed to call the method that
  // changes one.
  p.ShowDiscountedPowerupText(100, true);
  EXPECT_TRUE(p.discountedPowerupText->activeSelf());
  EXPECT_EQ(p.discountedManaText->text(), "100");
  p.ShowDiscountedPowerupText(100, false);
  EXPECT_FALSE(p.discountedPowerupText->activeSelf());
}

TEST(DeckPanels, ALevelTakenAwayHidesOneDotPairAndPlaysTheParticles) {
  ScreenWorld w;
  const auto& p = w.screen->userPanels()[0];
  auto dots = [&] {
    int n = 0;
    // A pair counts only when both its back and front dot are active, so a half-hidden pair lowers
    // the sum.
    for (size_t i = 0; i < 5; ++i) n += p.bar.backgroundDots[i]->activeSelf() && p.bar.frontDots[i]->activeSelf();
    return n;
  };
  // Climbs to 3 first, because the particles answer a drop from the level shown before, not a
  // level as such.
  w.screen->OnUnitUpgrade(true, 0, 2);
  w.screen->OnUnitUpgrade(true, 0, 3);
  EXPECT_EQ(dots(), 3);
  EXPECT_EQ(p.particlePlays, 0);
  w.screen->OnUnitUpgrade(true, 0, 2);
  EXPECT_EQ(dots(), 2);
  // Dots count from 0, so going from level 3 to 2 hides index 2.
  EXPECT_FALSE(p.bar.frontDots[2]->activeSelf());
  EXPECT_EQ(p.particlePlays, 1);
  // The opponent's row shows its levels without particles.
  w.screen->OnUnitUpgrade(false, 4, 4);
  EXPECT_EQ(w.screen->opponentPanels()[4].bar.powerUpLevel, 4);
  EXPECT_TRUE(w.screen->opponentPanels()[4].bar.frontDots[3]->activeSelf());
}

TEST(DeckPanels, TheAbilityFlagShowsForAwakeableKindsFromLevelNine) {
  mtd::test::UiWorld w(540, 960);
  auto* flag = w.Add("Flag")->AddComponent<platform::ui::Image>();
  // The rows sit on the edges: 8 and 9 around the first flag, 10 and 11 around the change to the
  // second, and one kind that cannot awake at a level that would otherwise show it.
  struct Case {
    int level;
    bool awakeable;
    const char* sprite;  // null: hidden
  } cases[] = {{8, true, nullptr}, {9, false, nullptr}, {9, true, kFirstAbilityFlagIcon},
               {10, true, kFirstAbilityFlagIcon}, {11, true, kSecondAbilityFlagIcon}};
  for (const auto& c : cases) {
    // Hidden again before each row, so a flag that shows was switched on by this call and not left
    // over from the last row.
    flag->gameObject().SetActive(false);
    units::UnitModel model;
    model.is_awakeable = c.awakeable;
    SetAbilityFlag(flag, c.level, model);
    EXPECT_EQ(flag->gameObject().activeSelf(), c.sprite != nullptr) << c.level << " " << c.awakeable;
    if (c.sprite) { EXPECT_EQ(flag->sprite(), c.sprite); }
  }
}

TEST(DeckPanels, TheStandAloneUpgradeButtonShowsArtColourTextsAndLevelMarks) {
  mtd::test::UiWorld w(540, 960);
  UpgradeButton b;
  b.buttonImage = w.Add("Button")->AddComponent<ui::Image>();
  // The button sits on the same object as its image, while the unit's art is a separate object
  // with its own enabled state.
  b.button = b.buttonImage->gameObject().AddComponent<ui::Button>();
  b.unitImage = w.Add("Unit")->AddComponent<ui::Image>();
  b.unitImage->SetEnabled(false);
  b.manaText = w.Add("Mana")->AddComponent<ui::Text>();
  for (int i = 0; i < 4; ++i) b.upgradeLevelIndicators.push_back(w.Add("Mark" + std::to_string(i)));
  EXPECT_EQ(b.Button(), b.button);

  // Without a unit sprite only the colour changes; with one the art shows.
  const platform::Color red{1, 0, 0, 1};
  b.SetImage(red, "button_sprite", "");
  EXPECT_EQ(b.buttonImage->color().g, 0);
  EXPECT_FALSE(b.unitImage->enabled());
  b.SetImage(red, "button_sprite", "unit_sprite");
  EXPECT_EQ(b.buttonImage->sprite(), "button_sprite");
  EXPECT_EQ(b.unitImage->sprite(), "unit_sprite");
  EXPECT_TRUE(b.unitImage->enabled());
  // The colour given is kept as the unit's own, which is what the dimming below starts from and
  // returns to.
  EXPECT_EQ(b.unitColor.r, 1);

  b.SetInteractable(false);
  EXPECT_FALSE(b.button->interactable());
  // Switching off halves the colour, 1 to 0.5, and leaves the alpha alone, so the art darkens
  // without turning see-through.
  EXPECT_FLOAT_EQ(b.unitImage->color().r, 0.5f);
  EXPECT_FLOAT_EQ(b.unitImage->color().a, 1);
  b.SetInteractable(true);
  EXPECT_FLOAT_EQ(b.unitImage->color().r, 1);
  b.SetManaText("200");
  EXPECT_EQ(b.manaText->text(), "200");

  // Marks: the first `level` shown, none below 1, no more than there are.
  struct Case {
    int level, shown;
  } cases[] = {{3, 3}, {1, 1}, {0, 0}, {-2, 0}, {9, 4}};
  for (const auto& c : cases) {
    b.SetLevelIndicators(c.level);
    int shown = 0;
    for (size_t i = 0; i < b.upgradeLevelIndicators.size(); ++i) {
      const bool on = b.upgradeLevelIndicators[i]->activeSelf();
      shown += on;
      // Checks which marks are lit as well as how many: level 3 must light indexes 0, 1 and 2, not
      // any three. Level 9 stops at the 4 marks there are.
      EXPECT_EQ(on, static_cast<int>(i) < c.shown) << c.level << " mark " << i;
    }
    EXPECT_EQ(shown, c.shown) << c.level;
  }
}

TEST(DeckDeployment, TheSummonPanelComesFirstThenEachCardInTurnThenTheHeroButton) {
  ScreenWorld w;
  // The card's place on screen while it waits, taken before the animation starts and compared with
  // its final place at the end.
  const float home = w.driver->State(kCard0)->screenRect.y;
  w.screen->UserDeckDeploymentAnimation();
  w.driver->Step();
  auto y = [&](const std::string& path) { return ui::Rt(*w.driver->Find(path)).anchoredPosition().y; };
  const std::string card = "BattleCanvas/UserPanel/DeckRow/Card";
  EXPECT_LT(y(card + "0"), -400) << "the cards wait for the summon panel";
  w.StepFor(0.55f);
  EXPECT_NEAR(y("BattleCanvas/UserPanel/UserSummonPanel"), 130, 1);
  // At about 0.55 s the summon panel has arrived and card 0 is on its way, while card 4 has yet to
  // leave. Changing the delays between cards moves this window.
  EXPECT_GT(y(card + "0"), -460);
  EXPECT_LT(y(card + "4"), -400);
  w.StepFor(1.0f);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(y(card + std::to_string(i)), 0, 0.5f) << i;
  EXPECT_NEAR(y("BattleCanvas/UserPanel/HeroSpellButton"), 130, 0.5f);
  EXPECT_GT(w.driver->State(kCard0)->screenRect.y, home) << "on screen, above where it waited";
  // The rewind sends them away again; a rejoin places them at once.
  w.screen->RewindDeckPanels();
  w.StepFor(0.6f);
  EXPECT_LT(y(card + "2"), -400);
  w.screen->OnReconnectUserPanel();
  // No frame runs after the rejoin call, so the cards must be placed directly and not by a tween.
  EXPECT_NEAR(y(card + "2"), 0, 0.01f);
}

TEST(BattleScreenParts, PedestalsLightsArenaAndCoopCounters) {
  ScreenWorld w;
  BattleUIManager& s = *w.screen;
  // Heroes 1 to 8 stand on their pedestal; 0 shows nothing.
  EXPECT_FALSE(s.ChangeSelectedUserHeroAndReturnAnimator(0));
  EXPECT_FALSE(w.driver->State("BattleCanvas/Board/PlayerHeroPedestal/Model")->active);
  EXPECT_TRUE(s.ChangeSelectedOpponentHeroAndReturnAnimator(3));
  EXPECT_TRUE(w.driver->State("BattleCanvas/Board/OpponentHeroPedestal/Model")->active);
  EXPECT_FALSE(s.ChangeSelectedOpponentHeroAndReturnAnimator(9));
  // The boss of a new wave replaces the last one; its spawn clears them.
  s.SetBossModels(2);
  EXPECT_TRUE(w.driver->State("BattleCanvas/Board/PlayerBossPedestal/Model")->active);
  EXPECT_EQ(w.driver->State("BattleCanvas/Board/PlayerBossPedestal/Model/Initials")->text, "M");
  s.SetBossModels(4);
  EXPECT_EQ(s.previousBossIndex, 4);
  s.DeactiveBosses(4);
  // The player's pedestal was checked when the boss appeared and the opponent's is checked here,
  // as one call serves both sides.
  EXPECT_FALSE(w.driver->State("BattleCanvas/Board/OpponentBossPedestal/Model")->active);

  s.EnemyEffectsPrep(0, {0, 0, 0});
  s.EnemyEffectsPrep(0, {0.3f, 0, 0});
  s.EnemyEffectsPrep(0, {1, 0, 0});
  s.EnemyEffectsPrep(1, {5, 0, 5});
  s.StartBossPhaseLightEffects();
  // Four points give three lights: two of side 0's lie only 0.3 apart and share one. The count is
  // a running total, so it stays at 3 when a later call spawns nothing.
  EXPECT_EQ(s.lightEffectsSpawned(), 3);
  s.StartBossPhaseLightEffects();
  EXPECT_EQ(s.lightEffectsSpawned(), 3) << "both lists are empty after a boss phase";

  // Arena 11 and above take the first background and no effect layer.
  s.SetArenaBackground(11);
  EXPECT_EQ(w.driver->State("BattleCanvas/Board")->sprite, "board_background_0");
  for (int a = 0; a < kArenaVfxCount; ++a) EXPECT_FALSE(w.driver->State("BattleCanvas/Board/" + ArenaVfxName(a))->active);
  s.SetArenaBackground(5);
  EXPECT_TRUE(w.driver->State("BattleCanvas/Board/oceanFloorArenaVFX")->active);
  s.SetArenaBackground(8);
  EXPECT_EQ(w.driver->State("BattleCanvas/Board")->sprite, "board_background_8");
  // Arena 8 follows 5 directly, which shows that choosing an arena also switches off the layer of
  // the one before.
  EXPECT_FALSE(w.driver->State("BattleCanvas/Board/oceanFloorArenaVFX")->active);

  // Co-op counters: a final boss of wave 99 reports 100 waves.
  s.isCoop = true;
  s.SetCoopRewardsText();
  EXPECT_EQ(w.driver->State("BattleCanvas/TopBar/WaveInfoPanel/WaveText")->text, "WAVE:  0");
  EXPECT_EQ(w.driver->State("BattleCanvas/CoopKeyReward/TotalKeys")->text, "0");
  // Wave, total keys and keys just gained, in that order; the last one feeds the "+3" label, which
  // is gone again after about a second.
  s.OnCoOpRewardsRefreshed(99, 12, 3);
  EXPECT_EQ(w.driver->State("BattleCanvas/CoopKeyReward/KeyAddition")->text, "+3");
  EXPECT_TRUE(w.driver->State("BattleCanvas/CoopKeyReward/KeyAddition")->active);
  w.StepFor(1.05f);
  EXPECT_FALSE(w.driver->State("BattleCanvas/CoopKeyReward/KeyAddition")->active);
  s.isFinalBossAndIsKilled = true;
  // The wave count still stands at 99 from the refresh above; the killed final boss adds one.
  EXPECT_EQ(s.ReturnWaveCount(), 100);

  s.ShowReconnectionCountdown(12);
  EXPECT_EQ(w.driver->State("BattleCanvas/ReconnectionCountdown/CountdownText")->text,
            ReconnectionCountdownText(12));
  EXPECT_TRUE(w.driver->State("BattleCanvas/ReconnectionCountdown")->active);
  w.StepFor(2.05f);
  EXPECT_FALSE(w.driver->State("BattleCanvas/ReconnectionCountdown")->active);
}

// The hero spells' looks: each on its own side for its time; a second cast
// while shown restarts the time; the refill's druid over the lives for 2 s.
TEST(HeroLooksTest, EachLookShowsOnItsSideForItsTimeAndTheRefillOverTheLives) {
  ScreenWorld w;
  HeroLooks& looks = *w.screen->heroLooks();
  using flow::HeroLook;
  struct Case {
    HeroLook look;
    int side;
    float seconds;
  };
  for (const Case c : {Case{HeroLook::MonkeyKing, 1, 4.4f}, Case{HeroLook::ArcAngel, 0, flow::ARC_ANGEL_LOOK_SECONDS},
                       Case{HeroLook::Druid, 0, flow::DRUID_LOOK_SECONDS}, Case{HeroLook::CoopDruid, 1, 3}}) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.look) << " on side " << c.side);
    looks.Show(c.look, c.side, c.seconds);
    EXPECT_TRUE(looks.IsShown(c.look, c.side));
    EXPECT_FALSE(looks.IsShown(c.look, 1 - c.side));
    // With the monkey king's 4.4 s: cast again at 2.2 s, then 4.3 s more makes 6.5 s since the
    // first cast, long past its end, yet the look still shows. Another 0.2 s is 4.5 s after the
    // second cast, and it is gone. This needs looks longer than 0.2 s, or the first cast would not
    // have run out by the check.
    w.StepFor(c.seconds / 2);
    looks.Show(c.look, c.side, c.seconds);
    w.StepFor(c.seconds - 0.1f);
    EXPECT_TRUE(looks.IsShown(c.look, c.side)) << "the second cast restarted the time";
    w.StepFor(0.2f);
    EXPECT_FALSE(looks.IsShown(c.look, c.side));
  }
  w.screen->OnHealthRefilled(1);
  EXPECT_TRUE(looks.IsRefillShown(1));
  EXPECT_FALSE(looks.IsRefillShown(0));
  // The margin of 0.05 s is five frames, enough to be past the end despite rounding.
  w.StepFor(HeroLooks::REFILL_LOOK_SECONDS + 0.05f);
  EXPECT_FALSE(looks.IsRefillShown(1));
}

// A co-op wave end plays the banner with the new wave as shown and
// refreshes the keys; a manager's start (a rejoin too) resets the display
// to the match as it stands.
TEST(BattleScreenParts, TheCoopWaveEndPlaysTheBannerAndTheStartResetsTheDisplay) {
  ScreenWorld w;
  BattleUIManager& s = *w.screen;
  // Outside co-op the call must leave the keys alone; the same call is made again once the flag is
  // set, so the flag is the only difference.
  s.OnCoopWaveEnd(3, 4, 2);
  EXPECT_EQ(w.driver->State("BattleCanvas/CoopKeyReward/TotalKeys")->text, "0") << "not in PvP";
  s.isCoop = true;
  s.SetCoopRewardsText();
  s.OnCoopWaveEnd(3, 4, 2);
  // Wave 3 has ended, so the counter and the banner both speak of wave 4.
  EXPECT_EQ(w.driver->State("BattleCanvas/TopBar/WaveInfoPanel/WaveText")->text, CoopWaveText(4));
  EXPECT_EQ(w.driver->State("BattleCanvas/CoOpWavePanel/Image/Text")->text, CoopBannerText(4));
  EXPECT_EQ(w.driver->State("BattleCanvas/CoopKeyReward/TotalKeys")->text, "4");
  EXPECT_EQ(w.driver->State("BattleCanvas/CoopKeyReward/KeyAddition")->text, "+2");
  w.StepFor(0.5f);
  EXPECT_GT(w.Alpha("BattleCanvas/CoOpWavePanel/Image/Text"), 0.5f) << "the banner fades in";
  s.OnCoopWaveReset(6, 9);
  // Read without a frame in between: the reset has to cut the running banner at once, not let it
  // fade out.
  EXPECT_FLOAT_EQ(w.Alpha("BattleCanvas/CoOpWavePanel/Image/Text"), 0);
  // After a reset the wave is worded by its own text function, not the one used at a wave's end.
  EXPECT_EQ(w.driver->State("BattleCanvas/TopBar/WaveInfoPanel/WaveText")->text, CoopReconnectionWaveText(6));
  EXPECT_EQ(w.driver->State("BattleCanvas/CoopKeyReward/TotalKeys")->text, "9");
  s.OnCoopRewardsRefreshed(5, 9, 3);
  EXPECT_EQ(w.driver->State("BattleCanvas/CoopKeyReward/KeyAddition")->text, "+3");
}

}  // namespace
}  // namespace battle::screen
