// The wave presentations, damage numbers, tooltips, settings and the arena
// info button of the battle screen, on the stepped clock without a match.
#include <gtest/gtest.h>

#include "battle/screen/battle_ui_manager.h"
#include "core/assets/audio_manager.h"
#include "core/prefs_manager.h"
#include "platform/engine/game_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "tests/support/ui/ui_world.h"

namespace battle::screen {
namespace {

namespace ui = platform::ui;
// Runs the battle screen's wave presentations, damage numbers, tooltips, settings and arena
// displays with no match behind them. World builds a whole BattleUIManager, and the tests call its
// parts directly, then read fields or look objects up by their path. Time moves by hand in steps
// of kFrame, so a test can look just before and just after a moment. Parts that depend on a
// running match ask an `isPlaying` callback, which a test replaces when it needs play.
constexpr float kFrame = 0.01f;

struct World : mtd::test::UiWorld {
  World() : UiWorld(540, 960) {
    screen = platform::engine::GameObject::Create("BattleUIManager")->AddComponent<BattleUIManager>();
    // Gives the new screen its first frame before a test reaches into its parts.
    driver->Step();
  }
  void StepFor(float seconds) {
    // The added half rounds to the nearest whole step. A plain cast would drop a step when a
    // quotient such as 4.35 / 0.01 lands just under 435.
    for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) runtime.Step(kFrame);
  }
  // A hidden object is still found by its path, so false means inactive, not missing. The path has
  // to exist, as the result is used unchecked.
  bool Active(const std::string& path) { return driver->State(path)->active; }
  BattleUIManager* screen = nullptr;
};

TEST(Presentations, TheChoiceFollowsTheMatchTrophiesAndModifier) {
  struct Case {
    bool coop, modifiersAtCoop;
    int trophies;
    bool hasModifier, firstWave, isDouble, faction;
  } cases[] = {
      {false, false, 150, true, true, false, false},  // below 200: single, never the faction effect
      {false, false, 450, true, true, true, true},
      {false, false, 450, false, true, false, true},
      {false, false, 300, true, true, false, true},  // below 400: no modifier shown
      {false, false, 450, true, false, true, false},
      {true, true, 0, true, true, true, true},
      {true, true, 0, false, false, false, false},  // on in co-op, none current: single
      {true, false, 0, true, true, false, true},
  };
  for (const auto& c : cases) {
    // In PvP the double form needs a current modifier and 400 trophies, and the faction effect
    // needs 200 trophies and the first wave. In co-op trophies do not count, so 0 passes, and
    // `modifiersAtCoop` decides whether a modifier may be shown.
    const PresentationChoice p = ChoosePresentation(c.coop, c.modifiersAtCoop, c.trophies, c.hasModifier, c.firstWave);
    EXPECT_EQ(p.isDouble, c.isDouble) << c.coop << " " << c.trophies << " " << c.hasModifier;
    EXPECT_EQ(p.withFaction, c.faction) << c.coop << " " << c.trophies << " " << c.hasModifier;
  }
}

TEST(Presentations, SingleRunsFiveAndAHalfSecondsAndEightAndAHalfWithTheFactionEffect) {
  World w;
  BattleStartAnimation& a = w.screen->battleStartAnimation;
  PresentationContent content{"Sumo", "battle_disc", "Frenzy", "battle_round"};
  // The call returns the whole running time at once; the steps below check that the screen keeps
  // to it.
  EXPECT_FLOAT_EQ(a.StartBattleAnimation({false, false}, content), 5.5f);
  EXPECT_TRUE(w.Active("BattleCanvas/SoloAnimation"));
  // The noparse tags make markup inside a name appear as plain characters.
  EXPECT_EQ(w.driver->State("BattleCanvas/SoloAnimation/BossName")->text, "<noparse>Sumo</noparse>");
  w.StepFor(4.35f);
  EXPECT_FALSE(w.Active("BattleCanvas/SoloAnimation/BossIcon")) << "the icon gives way to its fading copy";
  EXPECT_TRUE(w.Active("BattleCanvas/SoloAnimation/FakeBossIcon"));
  // 5.6 s in all, just past the 5.5 s returned.
  w.StepFor(1.25f);
  EXPECT_FALSE(w.Active("BattleCanvas/SoloAnimation"));

  // The double one with the faction effect: the boss waits three seconds,
  // and the modifier icon lands in its slot at the end.
  w.screen->factionInitialEffect.SetLists({1, 3}, {0});
  // The faction effect's three seconds come before the usual 5.5. The readings below fall at 2.1,
  // 2.6, 3.1, 5.1, 8.4 and 8.6 s after this call.
  EXPECT_FLOAT_EQ(a.StartBattleAnimation({true, true}, content), 8.5f);
  EXPECT_FALSE(w.Active("BattleCanvas/DoubleAnimation"));
  EXPECT_TRUE(w.Active("BattleCanvas/FactionInitialEffect/Icon"));
  EXPECT_FALSE(w.Active("BattleCanvas/Board/ModifierIconSlot"));
  w.StepFor(2.1f);
  int trails = 0;
  for (const auto& t : w.screen->factionInitialEffect.trailParticlesUser) trails += t.parent->activeSelf();
  for (const auto& t : w.screen->factionInitialEffect.trailParticlesOpponent) trails += t.parent->activeSelf();
  // Two user cards, 1 and 3, and one opponent card, 0, give three trails.
  EXPECT_EQ(trails, 3);
  w.StepFor(0.5f);
  // The glow arrays use the same slot numbers as SetLists, so the user's slot 0, which is not in
  // the list, stays dark.
  EXPECT_TRUE(w.screen->factionInitialEffect.cardGlowParticlesUser[3].parent->activeSelf());
  EXPECT_TRUE(w.screen->factionInitialEffect.cardGlowParticlesOpponent[0].parent->activeSelf());
  EXPECT_FALSE(w.screen->factionInitialEffect.cardGlowParticlesUser[0].parent->activeSelf());
  w.StepFor(0.5f);
  EXPECT_TRUE(w.Active("BattleCanvas/DoubleAnimation")) << "the boss after the three seconds";
  w.StepFor(2.0f);
  EXPECT_FALSE(w.Active("BattleCanvas/FactionInitialEffect/Icon")) << "closed at 5 s";
  EXPECT_FALSE(w.screen->factionInitialEffect.cardGlowParticlesUser[3].parent->activeSelf());
  w.StepFor(3.3f);
  EXPECT_TRUE(w.Active("BattleCanvas/Board/ModifierIconSlot")) << "the flying icon has landed";
  w.StepFor(0.2f);
  EXPECT_FALSE(w.Active("BattleCanvas/DoubleAnimation"));
}

TEST(Presentations, TheBossShuffleNeverShowsTheCoopFinalBossButEndsOnIt) {
  World w;
  BossStartAnimation& b = w.screen->bossStartAnimation;
  // Turns the index into a readable name, so the pictures shown can be compared without real art.
  b.bossSprite = [](int i) { return "boss_" + std::to_string(i); };
  EXPECT_FLOAT_EQ(b.StartBossAnimation(7), 3.5f);
  w.StepFor(0.9f);
  // The shuffled pictures are recorded apart from the final one: the image already shows boss 7
  // while the list must not contain it.
  ASSERT_EQ(b.shuffled().size(), 8u);
  for (const auto& s : b.shuffled()) EXPECT_NE(s, "boss_7");
  EXPECT_EQ(b.bossShuffleImage->sprite(), "boss_7");
  w.StepFor(2.7f);
  EXPECT_FALSE(w.Active("BattleCanvas/BossStartPanel"));
}

TEST(DamageNumbers, ColoursOrdersAndRecycleTimes) {
  World w;
  DamageValuePool& pool = w.screen->damageValues();
  struct Case {
    bool heal, critical;
    platform::Color colour;
    int order;
    float back;  // seconds until it is back in its pool
  } cases[] = {{false, false, platform::Color::white(), 30, 0.3f},
               {false, true, DamageValue::kCritical, 31, 1.2f},
               {true, true, DamageValue::kHeal, 31, 1.2f},
               {true, false, DamageValue::kHeal, 30, 0.3f}};
  for (const auto& c : cases) {
    // The critical flag is given twice: here it sets how long the number lives, and in
    // SetDamageValue it sets the colour and the sorting order.
    DamageValue* v = pool.Take("DamageValue", {5, 0, 5}, c.critical);
    ASSERT_NE(v, nullptr);
    v->SetDamageValue(42, c.heal, c.critical);
    EXPECT_EQ(v->damageText->text(), "42");
    EXPECT_EQ(v->damageText->color().r, c.colour.r);
    EXPECT_EQ(v->damageText->color().g, c.colour.g);
    EXPECT_EQ(v->sortingOrder, c.order);
    // Looks 0.05 s before and after the due time: a normal number is still out at 0.25 s and back
    // at 0.35 s.
    w.StepFor(c.back - 0.05f);
    EXPECT_EQ(pool.active("DamageValue"), 1) << c.critical;
    w.StepFor(0.1f);
    EXPECT_EQ(pool.active("DamageValue"), 0) << c.critical;
  }
  // A new spawn on a running number starts over.
  DamageValue* v = pool.Take("DamageValue", {5, 0, 5}, true);
  w.StepFor(1.0f);
  // As a critical number it was due at 1.2 s. Spawned again as a normal one at 1.0 s, it is due at
  // 1.3 s, so the pool has it back at 1.35 s.
  v->SpawnDamageValue({5, 0, 5}, false);
  w.StepFor(0.35f);
  EXPECT_EQ(pool.active("DamageValue"), 0);

  // Mana effects: -15 in red with its sign in PvP, "+15" in magenta in co-op.
  DamageValue* e = pool.Take("DamageEffectValue", {1, 0, 1});
  // The third argument selects co-op, where the sign is turned round; the last one says whether
  // the numbers are switched on.
  e->SetDamageEffectValue(-15, false, false, true);
  EXPECT_EQ(e->damageText->text(), "-15");
  EXPECT_EQ(e->damageText->color().g, 0);
  e->SetDamageEffectValue(-15, false, true, true);
  EXPECT_EQ(e->damageText->text(), "+15");
  EXPECT_EQ(e->damageText->color().b, 1);
  // With the setting off no damage number comes, and a taken mana-effect
  // object goes back at once with its text as it was.
  pool.settingOn = false;
  // With the setting off Take returns null for a damage number, so a caller has to check, yet it
  // still hands out a mana-effect object.
  EXPECT_EQ(pool.Take("DamageValue", {1, 0, 1}), nullptr);
  // Long enough for the "+15" object to return, so the next Take gets that same one with its old
  // text.
  w.StepFor(1.1f);
  DamageValue* off = pool.Take("DamageEffectValue", {1, 0, 1});
  off->SetDamageEffectValue(7, false, false, false);
  // No step lies between, so the object went back inside the call, before its text was written.
  EXPECT_EQ(pool.active("DamageEffectValue"), 0);
  EXPECT_EQ(off->damageText->text(), "+15");
}

TEST(Tooltip, PlacementTable) {
  struct Case {
    // Direction and alignment as plain numbers: 0 left, 1 top, 2 right, 3 bottom for the pointer's
    // side, and 0 to 2 along that side with 1 in the middle.
    int d, a;
    bool child, edge, move;
    bool body;
    platform::Vector2 bodyAnchor, bodyOffset, pointerAnchor, pointerOffset, pointerSize;
  } cases[] = {
      {0, 1, true, false, false, true, {0, 0.5f}, {129, 0}, {0, 0.5f}, {-29, 0}, {45, 72}},
      {2, 1, false, false, false, true, {1, 0.5f}, {-129, 0}, {1, 0.5f}, {29, 0}, {44, 70}},
      {1, 1, true, false, false, true, {0.5f, 1}, {0, -79}, {0.5f, 1}, {0, 29}, {62, 42}},
      {1, 0, true, true, false, true, {0, 1}, {0, -79}, {0, 1}, {29, 29}, {62, 42}},
      {1, 0, true, false, false, true, {0, 1}, {-79, -79}, {0, 1}, {100, 29}, {62, 42}},
      {1, 0, false, false, false, true, {0, 1}, {-29, -79}, {0, 1}, {100, 29}, {62, 42}},
      {1, 2, true, true, false, true, {1, 1}, {0, -79}, {1, 1}, {-19, 29}, {62, 42}},
      {1, 2, false, false, false, true, {1, 1}, {100, -79}, {1, 1}, {-100, 29}, {62, 42}},
      {3, 0, true, false, false, true, {0, 0}, {-100, 79}, {0, 0}, {100, -29}, {80, 48}},
      {3, 1, false, false, false, true, {0.5f, 0}, {0, 79}, {0.5f, 0}, {0, -29}, {80, 48}},
      {3, 2, true, false, false, true, {1, 0}, {100, 79}, {1, 0}, {-100, -29}, {80, 48}},
  };
  for (const auto& c : cases) {
    // Placement and error are separate, and the body inside a placement is optional too: without
    // one the tooltip stays where it is and just the pointer is set.
    const TooltipPlacementResult r = PlaceTooltip(c.d, c.a, c.child, c.edge, c.move, 100, 50);
    ASSERT_TRUE(r.placement && r.error.empty()) << c.d << c.a;
    const TooltipPlacement& p = *r.placement;
    EXPECT_EQ(p.pointerSize.x, c.pointerSize.x) << c.d << c.a;
    ASSERT_TRUE(p.body && p.pointer) << c.d << c.a;
    EXPECT_EQ(p.body->first.x, c.bodyAnchor.x) << c.d << c.a;
    EXPECT_EQ(p.body->second.x, c.bodyOffset.x) << c.d << c.a;
    EXPECT_EQ(p.body->second.y, c.bodyOffset.y) << c.d << c.a;
    EXPECT_EQ(p.pointer->second.x, c.pointerOffset.x) << c.d << c.a;
    EXPECT_EQ(p.pointer->second.y, c.pointerOffset.y) << c.d << c.a;
  }
  // Top middle against the parent moves the body only when asked.
  EXPECT_FALSE(PlaceTooltip(1, 1, false, false, false, 100, 50).placement->body);
  EXPECT_TRUE(PlaceTooltip(1, 1, false, false, true, 100, 50).placement->body);
  // Left and right with a side alignment keep their place.
  EXPECT_FALSE(PlaceTooltip(0, 0, true, false, false, 100, 50).placement->body);
  // The pointer still gets the size of its side, 44 for right, though the body is not moved.
  EXPECT_EQ(PlaceTooltip(2, 2, true, false, false, 100, 50).placement->pointerSize.x, 44);
  EXPECT_EQ(PlaceTooltip(1, 3, true, false, false, 100, 50).error, "pointerAlignment: Tooltip Pointer Direction Error");
  // 4 is past the last direction, so there is no placement to read.
  EXPECT_FALSE(PlaceTooltip(4, 1, true, false, false, 100, 50).placement);
}

TEST(Tooltip, LongTextsWidenHeadersAndClosing) {
  World w;
  Tooltip* t = w.screen->arenaInfo.infoTooltip;
  auto* parent = &ui::Rt(*w.Add("Parent"));
  parent->SetSizeDelta({100, 50});
  // The two lengths sit on either side of the limit: 150 characters keep the width of 400, and 151
  // get the large one.
  const std::string t150(150, 'a'), t151(151, 'a');
  t->InitializeTooltipAsChild(parent, t150, PointerDirection::Top, PointerAlignment::Middle, "Head", 0, false);
  EXPECT_FLOAT_EQ(t->preferredWidth, 400);
  t->InitializeTooltipAsChild(parent, t151, PointerDirection::Top, PointerAlignment::Middle, "", 0, false);
  EXPECT_FLOAT_EQ(t->preferredWidth, Tooltip::LargeWidth);
  // The calls work on one tooltip, so "Head" is left from the first of them and their order
  // matters.
  EXPECT_EQ(t->headerText->text(), "<noparse>Head</noparse>") << "an empty header leaves the old one";
  t->InitializeTooltipAsChild(parent, t151, PointerDirection::Top, PointerAlignment::Middle, "", 300, false);
  EXPECT_FLOAT_EQ(t->preferredWidth, 300) << "a given width wins";
  t->InitializeTooltipWithParent(t151, PointerDirection::Top, PointerAlignment::Middle, "", false);
  EXPECT_FLOAT_EQ(t->preferredWidth, Tooltip::LargeWidth);
  EXPECT_FALSE(t->headerText->gameObject().activeSelf()) << "with parent an empty header hides it";

  // Opened without auto-close it stays open when deselected.
  ui::BaseEventData e;
  // The first argument is auto-close; without it a deselect changes nothing, and CloseTooltip has
  // to be called.
  t->OpenTooltip(false, false);
  t->OnDeselect(e);
  EXPECT_TRUE(t->isOpen());
  t->CloseTooltip();
  t->OpenTooltip(true, false);
  ui::PointerEventData p;
  // Pressing the tooltip takes the selection away while the pointer is over it, so a deselect with
  // the pointer inside must not close it. After the exit the same deselect does.
  t->OnPointerEnter(p);
  t->OnDeselect(e);
  EXPECT_TRUE(t->isOpen()) << "a press on the tooltip itself";
  t->OnPointerExit(p);
  t->OnDeselect(e);
  EXPECT_FALSE(t->isOpen());
}

TEST(BattleTooltip, AwakeningParagraphsByLevel) {
  World w;
  BattleTooltip& t = *w.screen->battleTooltip();
  units::UnitModel m;
  m.localized_name = "Archer";
  m.battleDescription = "Shoots.";
  m.awakeningOne.description = "Faster.";
  m.awakeningTwo.description = "Stronger.";
  struct Case {
    int level;
    bool awakeable, second, third;
  } cases[] = {{8, true, false, false}, {9, true, true, false}, {10, true, true, false},
               {11, true, true, true},  {12, false, false, false}};
  // The second header comes from level 9 and the third from level 11. Level 12 is high enough for
  // both, but the unit is not awakeable and shows neither.
  for (const auto& c : cases) {
    m.is_awakeable = c.awakeable;
    t.InitializeUnitFields(c.level, m);
    EXPECT_EQ(t.secondHeader->gameObject().activeSelf(), c.second) << c.level;
    EXPECT_EQ(t.thirdHeader->gameObject().activeSelf(), c.third) << c.level;
    if (c.second) { EXPECT_EQ(t.secondHeader->text(), "Level 9"); }
    if (c.third) { EXPECT_EQ(t.thirdHeader->text(), "Level 11"); }
  }
  // A press on an opponent deck panel outside play opens nothing.
  t.ActiveUnitInfoCanvas(false);
  w.screen->ShowOpponentUnitInfo(0);
  EXPECT_FALSE(w.Active("BattleCanvas/TooltipCanvas"));
}

TEST(BattleSettings, InertOutsidePlayAndTheCloserClosesWhatItOpened) {
  World w;
  BattleSettingsPanel& s = w.screen->settingsPanel;
  s.InitializeSettingsPanel(false);
  // Kept to compare with, since the starting value is not set by this test.
  const bool music = s.isMusicOn;
  s.OnMusicButtonPressed();
  s.OnSfxButtonPressed();
  s.OpenSettingsPanel();
  EXPECT_EQ(s.isMusicOn, music);
  EXPECT_EQ(s.clicks, 0);
  EXPECT_FALSE(s.panel->activeSelf());

  s.isPlaying = [] { return true; };
  s.OpenSettingsPanel();
  EXPECT_TRUE(s.panel->activeSelf());
  EXPECT_TRUE(w.Active("BattleCanvas/BattleGeneralNegativeSpace"));
  s.OnSfxButtonPressed();  // off: this press still clicks
  s.OnSfxButtonPressed();  // on again: no click, it was off before the sound
  // Opening the panel was the first click and switching the sound off the second.
  EXPECT_EQ(s.clicks, 2);
  EXPECT_TRUE(s.isSfxOn);
  // The music switch is applied at once to the playing loop, and stored.
  auto* prefs = w.runtime.CreateGameObject("prefs")->AddComponent<core::PrefsManager>();
  prefs->SetBool(core::PrefsManager::MUSIC_ACTIVE_SETTING, true);
  auto* audio = w.runtime.CreateGameObject("audio")->AddComponent<core::AudioManager>();
  // Set by hand so the press below is sure to switch the music off.
  s.isMusicOn = true;
  audio->PlaySfx("music_battle", core::SFX::BattleLoop);
  // Without a sounding loop here the zero after the press would prove nothing.
  ASSERT_GT(audio->backgroundBattleMusicAudioSource()->volume(), 0.0f);
  s.OnMusicButtonPressed();
  EXPECT_EQ(audio->backgroundBattleMusicAudioSource()->volume(), 0.0f);
  EXPECT_FALSE(prefs->GetBool(core::PrefsManager::MUSIC_ACTIVE_SETTING));
  // The settings button again closes the panel through the closer.
  s.OpenSettingsPanel();
  // Closing is not instant; the wait lets it finish.
  w.StepFor(0.25f);
  EXPECT_FALSE(s.panel->activeSelf());
  // The closer must not hold on to a panel that was closed by its own button.
  EXPECT_TRUE(w.screen->negativeSpace.idle());
  // A tap on the closer closes an open panel.
  s.OpenSettingsPanel();
  w.screen->negativeSpace.button->onClick.Invoke();
  w.StepFor(0.25f);
  EXPECT_FALSE(s.panel->activeSelf());
  EXPECT_FALSE(w.Active("BattleCanvas/BattleGeneralNegativeSpace"));
}

TEST(BattleSettings, CoopHasNoSurrenderAndIsShorter) {
  World w;
  BattleSettingsPanel& s = w.screen->settingsPanel;
  // Read before InitializeSettingsPanel, which takes 90 off the height in co-op along with hiding
  // the surrender button.
  const float h = s.settingsPanelRT->sizeDelta().y;
  s.InitializeSettingsPanel(true);
  EXPECT_FALSE(s.surrenderButton->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(s.settingsPanelRT->sizeDelta().y, h - 90);
}

TEST(ArenaInfo, OneHandlerPerButtonAndNothingWithoutAModifierOrOutsidePlay) {
  World w;
  ArenaInfo& a = w.screen->arenaInfo;
  std::string name;
  // Captures the name by reference, so the test can bring in a modifier later without setting the
  // callback again.
  a.modifierName = [&] { return name; };
  a.modifierDescription = [] { return std::string("Prices fall."); };
  a.SetArenaInfoButtons();
  EXPECT_FALSE(a.firstDescriptionButton->gameObject().activeSelf());
  EXPECT_EQ(a.firstDescriptionButton->onClick.listenerCount(), 0);
  name = "Discount";
  // Set again for three waves, yet the count must stay at one, or a single press would run the
  // handler several times.
  for (int wave = 0; wave < 3; ++wave) a.SetArenaInfoButtons();
  EXPECT_TRUE(a.firstDescriptionButton->gameObject().activeSelf());
  EXPECT_EQ(a.firstDescriptionButton->onClick.listenerCount(), 1);
  a.firstDescriptionButton->onClick.Invoke();
  EXPECT_FALSE(a.infoTooltip->isOpen()) << "outside play";
  // The callback is asked at the moment of the press, so the handler added earlier obeys the new
  // one.
  a.isPlaying = [] { return true; };
  a.firstDescriptionButton->onClick.Invoke();
  EXPECT_TRUE(a.infoTooltip->isOpen());
  EXPECT_EQ(a.infoTooltip->headerText->text(), "<noparse>Discount</noparse>");
}

}  // namespace
}  // namespace battle::screen

namespace battle::screen {
namespace {

TEST(ArenaShuffle, FiveRandomArenasThenTheMatchsArenaThenItHides) {
  World w;
  ArenaShuffle& a = w.screen->arenaShuffle;
  a.SetArenaIslandShuffle(5);
  // The first arena appears at once and the others follow 0.2 s apart, at 0.2, 0.4, 0.6 and 0.8 s:
  // five by now. The match's own arena comes as the sixth at 1.0 s.
  w.StepFor(0.85f);
  EXPECT_EQ(a.shown().size(), 5u) << "200 ms apart";
  for (int arena : a.shown()) EXPECT_TRUE(arena >= 0 && arena <= 10);
  w.StepFor(0.2f);
  ASSERT_EQ(a.shown().size(), 6u);
  EXPECT_EQ(a.shown().back(), 5);
  EXPECT_EQ(a.arenaName->text(), "OceanFloor");
  EXPECT_TRUE(a.islandShuffleParent->activeSelf());
  w.StepFor(1.0f);
  EXPECT_FALSE(a.islandShuffleParent->activeSelf());
  // The game board has to be on before its effect runs; the effect brings `amount` up to 1.5 and
  // then hides the board itself.
  a.ActivateArenaShuffleGameBoard(true);
  a.ArenaShuffleGameBoardVFX();
  w.StepFor(1.55f);
  EXPECT_FLOAT_EQ(a.amount, 1.5f);
  EXPECT_FALSE(a.arenaShuffleGameboard->activeSelf());
}

}  // namespace
}  // namespace battle::screen
