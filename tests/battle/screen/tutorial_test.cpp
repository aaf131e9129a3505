// The battle tutorial on its real path: the tutorial match on the phone's
// own server with the battle screen and the tutorial's overlay, played by
// the scripted player through screen taps and board drags on the stepped
// clock, from the first step to the match's local end.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <filesystem>
#include <memory>

#include "battle/bot/bot_tutorial.h"
#include "battle/enemies/active_targets.h"
#include "battle/flow/base_game_manager.h"
#include "battle/flow/match_scene.h"
#include "battle/flow/total_unit_damage_calculator.h"
#include "battle/screen/battle_session.h"
#include "battle/screen/tutorial_manager.h"
#include "battle/screen/tutorial_player.h"
#include "battle/units/unit.h"
#include "battle/units/unit_manager.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "core/services/player_data.h"
#include "platform/base/settings_store.h"
#include "platform/render/renderer.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "tests/support/log_capture.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/source_files.h"
#include "tests/support/ui/ui_driver.h"

namespace battle::screen {
namespace {

using platform::Vector2;

const bot::BotMatchContent& Content() {
  static const bot::BotMatchContent content = [] {
    auto loaded = bot::BotMatchContent::Load(test_support::SourcePath("data"));
    EXPECT_TRUE(loaded.ok()) << (loaded.ok() ? "" : loaded.error().message);
    return loaded.ok() ? std::move(loaded.value()) : bot::BotMatchContent{};
  }();
  return content;
}

constexpr float kFrame = 1.0f / 30.0f;

// The flow controller's and analytics' side of the tutorial's reports.
struct RecordingReports : core::PlayerDataHooks, core::AnalyticsServices {
  std::vector<int> progress, analyticsPhases;
  int firstMatchFinished = 0;
  void SetShowLatencyOnMatch(bool) override {}
  void CheckTestUser() override {}
  void SetDefaultRegion(const std::string&) override {}
  void SetFirstTutorialMatchFinished() override { ++firstMatchFinished; }
  void SetTutorialFinished() override {}
  void SetUserNameSet() override {}
  void TutorialProgressLog(int32_t phase) override { progress.push_back(phase); }
  void SetReconnectionMatchData(const nlohmann::json&) override {}
  void LogEvent(const std::string& name, const std::optional<std::string>&, const nlohmann::json& properties,
                const std::optional<std::string>&, const std::optional<std::map<std::string, std::string>>&) override {
    if (name != "tutorial_phase_1") {
      // The match's end sends the tutorial's completion events.
      EXPECT_TRUE(name == "tutorial_1_match_completed" || name == "tutorial_completed") << name;
      return;
    }
    analyticsPhases.push_back(properties.value("phase", -1));
  }
  std::string GetCurrentPageString() const override { return ""; }
};

platform::engine::RuntimeOptions ClientOptions(const std::filesystem::path& folder) {
  platform::engine::RuntimeOptions o;
  o.dataPath = folder.string();
  return o;
}

// One folder a test: a parameterised test's names hold slashes, which
// would make it a folder inside another.
std::string FolderName(int32_t seed) {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = "mtd-tutorial-" + std::to_string(::getpid()) + "-" + std::to_string(seed) + "-" +
                     test->test_suite_name() + "-" + test->name();
  std::replace(name.begin(), name.end(), '/', '-');
  return name;
}

class TutorialMatch : public TutorialScriptedPlayer::Hands {
 protected:
  explicit TutorialMatch(std::shared_ptr<const TutorialScript> script = nullptr, int32_t seed = 11)
      : folder(std::filesystem::temp_directory_path() / FolderName(seed)),
        runtime(ClientOptions(folder.path())),
        scope(runtime) {
    renderer = std::make_unique<platform::render::HeadlessRenderer>(runtime, 540, 960);
    driver = std::make_unique<mtd::test::UiDriver>(runtime, kFrame);
    core::Service<core::PlayerDataHooks>::Provide(runtime, std::shared_ptr<core::PlayerDataHooks>(reports, reports.get()));
    core::Service<core::AnalyticsServices>::Provide(runtime,
                                                    std::shared_ptr<core::AnalyticsServices>(reports, reports.get()));
    LocalMatchOptions options;
    options.seed = seed;
    options.tutorial = true;
    options.tutorialScript = std::move(script);
    session = std::make_unique<BattleSession>(runtime, Content(), options);
  }
  ~TutorialMatch() override {
    session.reset();
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      clock += kFrame;
      session->Frame(kFrame);
      driver->Step();
    }
  }
  LocalBotMatch& Match() { return session->match(); }
  TutorialManager& Tutorial() { return *Match().tutorial(); }
  Vector2 SlotPoint(int tower) {
    return session->screen().camera().WorldToScreen(Match().clientScene().unit(0, tower).WorldPosition());
  }
  void TapPath(const char* path) { EXPECT_TRUE(driver->Tap(path)) << path; }

  // ---- the scripted player's hands: the screen's own widgets ----
  void Start() override { TapPath("TutorialCanvas/StartButton"); }
  void Next() override { TapPath("TutorialCanvas/NextButton"); }
  void Summon() override { TapPath("BattleCanvas/UserPanel/UserSummonPanel/SummonButton"); }
  void Merge(int fromTower, int toTower) override {
    const int step = Tutorial().CurrentMergeStep();
    driver->DragAt(SlotPoint(fromTower), SlotPoint(toTower), 4);
    if (Tutorial().CurrentMergeStep() != step)
      mergedKinds.push_back(Match().serverScene().unit(0, toTower).Index());
  }
  void UpgradeHighlighted() override { TapPath("TutorialCanvas/SpecificUpgradeButton"); }
  void HeroSpell() override { TapPath("TutorialCanvas/HeroButton"); }

  // Plays with the scripted player (a press at most every 0.3 s) until
  // `done` or `seconds` of match time.
  bool PlayUntil(const std::function<bool()>& done, float seconds) {
    TutorialScriptedPlayer player(Match(), *this);
    for (float t = 0; t < seconds; t += kFrame * 9) {
      if (done()) return true;
      if (Match().tutorial()) player.Act();
      Frames(9);
    }
    return done();
  }

  std::shared_ptr<RecordingReports> reports = std::make_shared<RecordingReports>();
  test_support::ScratchFolder folder;
  platform::engine::Runtime runtime;
  platform::engine::Runtime::Scope scope;
  std::unique_ptr<platform::render::HeadlessRenderer> renderer;
  std::unique_ptr<mtd::test::UiDriver> driver;
  std::unique_ptr<BattleSession> session;
  std::vector<int> mergedKinds;
  float clock = 0;
};

// The whole tutorial, from the first step to the local win, at every seed
// of the table: the seed draws the match's randomness (the bot's hits,
// step 3's summons and their slots).
class TutorialMatchTest : public ::testing::TestWithParam<int32_t>, public TutorialMatch {
 protected:
  TutorialMatchTest() : TutorialMatch(nullptr, GetParam()) {}
};

TEST_P(TutorialMatchTest, AScriptedPlayerGoesThroughEveryStepToTheLocalWin) {
  test_support::LogCapture log;  // a finger waits for the board: no merge is refused
  ASSERT_TRUE(PlayUntil([&] { return Match().tutorial() != nullptr; }, 10)) << Match().failure();
  // The welcome bubble stays until 3 s after the first state; the summon
  // button waits for the deck.
  Frames(60);
  EXPECT_TRUE(Match().tutorialView()->Shown("welcomeBubbleSpeech"));
  EXPECT_NE(driver->State("TutorialCanvas/speechBubbleObject/Text")->text, "");
  // No wave clock runs in the tutorial, and none is shown.
  ASSERT_TRUE(driver->State("BattleCanvas/TopBar/WaveInfoPanel/WaveTimer"));
  EXPECT_FALSE(driver->State("BattleCanvas/TopBar/WaveInfoPanel/WaveTimer")->active);
  EXPECT_FALSE(Match().tutorialView()->Enabled("summonButton"));
  // The opponent's row is drawn grey until step 3 brings the bot in.
  auto opponentGrey = [&] {
    int grey = 0;
    for (const auto& panel : session->screen().opponentPanels())
      grey += panel.unitRenderImage && panel.unitRenderImage->sharedMaterial() ? 1 : 0;
    return grey;
  };
  EXPECT_EQ(opponentGrey(), 5);
  // The tutorial's bot shows the first avatar.
  EXPECT_EQ(Match().clientManager()->opponentAvatarID, 0);
  auto bossInfoLocked = [&] { return !session->screen().waveInfoPanel.bossInfoButton->interactable(); };

  // While step 3 holds both sides still, no routine spawns any more: the
  // stop cancelled the two that ran.
  std::array<int, 2> atStop{-1, -1};
  bool grew = false;
  int greyAtStep3 = -1;
  bool lockedInStep0 = false, lockedAtStep3 = false;
  // When the opponent lost each life, for the failure message.
  std::string opponentLosses;
  int opponentLives = 5, firstWaveLives = 5;
  // Every banner on the screen reads its step.
  std::set<std::string> banners;
  int emptyBanners = 0;
  // The merge hand runs from the unit to drag to its target, both standing.
  std::string strayHands;
  ASSERT_TRUE(PlayUntil(
      [&] {
        if (const TutorialView& v = *Match().tutorialView(); v.Shown("mergeHandUI")) {
          const auto& pair = Tutorial().MergeUnitList();
          const bool onPair = pair.size() == 2 && v.handPath[0] == pair[0]->TowerIndex() &&
                              v.handPath[1] == pair[1]->TowerIndex();
          const bool standing = !Match().clientScene().unit(0, v.handPath[0]).IsEmptyUnit() &&
                                !Match().clientScene().unit(0, v.handPath[1]).IsEmptyUnit();
          if (!onPair || !standing) {
            strayHands.append(" ").append(std::to_string(v.handPath[0])).append("->");
            strayHands.append(std::to_string(v.handPath[1])).append(" at merge ");
            strayHands.append(std::to_string(Tutorial().CurrentMergeStep()));
            if (pair.size() == 2) {
              strayHands.append(" (pair ").append(std::to_string(pair[0]->TowerIndex())).append("->");
              strayHands.append(std::to_string(pair[1]->TowerIndex())).append(")");
            }
          }
        }
        if (driver->State("TutorialCanvas/tutorialStep")->active) {
          const std::string text = driver->State("TutorialCanvas/tutorialStep/Text")->text;
          if (text.empty()) ++emptyBanners;
          else banners.insert(text);
        }
        auto* targets = Match().serverScene().targets();
        const int lives = Match().serverManager()->PlayerHealths[1];
        if (lives < opponentLives)
          opponentLosses += std::string(" ").append(std::to_string(clock)) + "s(" + std::to_string(Tutorial().CurrentTutorialStep()) +
                            "." + std::to_string(Tutorial().StateCounter()) + ")";
        opponentLives = lives;
        // The first wave is a lesson, not a loss: the defenders hold it.
        if (Tutorial().CurrentTutorialStep() == 0)
          firstWaveLives = std::min(firstWaveLives, Match().serverManager()->PlayerHealths[0]);
        if (Tutorial().CurrentTutorialStep() == 0 && Tutorial().StateCounter() == 1) lockedInStep0 = bossInfoLocked();
        if (Tutorial().CurrentTutorialStep() == 3 && Tutorial().StateCounter() == 3) {
          if (greyAtStep3 < 0) greyAtStep3 = opponentGrey();
          lockedAtStep3 = bossInfoLocked();
          for (int p = 0; p < 2; ++p) {
            const int n = targets->EnemyCount(p);
            if (atStop[p] < 0) atStop[p] = n;
            grew = grew || n > atStop[p];
          }
        }
        return Match().finished();
      },
      400))
      << "stuck at step " << Tutorial().CurrentTutorialStep() << " sub-state " << Tutorial().StateCounter();
  EXPECT_EQ(firstWaveLives, 5) << "the player lost lives in step 0";
  EXPECT_GE(atStop[0], 0);
  EXPECT_FALSE(grew);
  // Step 0's deck made the boss info button inert, and nothing frees it;
  // step 3 released the opponent's row.
  EXPECT_EQ(strayHands, "");
  EXPECT_EQ(emptyBanners, 0);
  EXPECT_EQ(banners.size(), 8u) << "four step banners and four step-completed ones, the last at the match end";
  EXPECT_TRUE(lockedInStep0);
  EXPECT_TRUE(lockedAtStep3);
  EXPECT_EQ(greyAtStep3, 0);

  // The sub-states of every step in order, each entered once, through the
  // script's last one: the opponent, released in step 3, keeps a life until
  // the script is over and then runs out of them; the player never does.
  const std::vector<int> lengths{8, 18, 7, 8};
  std::vector<std::pair<int, int>> expected;
  for (int step = 0; step < 4; ++step)
    for (int s = 0; s < lengths[static_cast<size_t>(step)]; ++s) expected.emplace_back(step, s);
  // A wave check that fires on after its sub-state moves the counter into
  // sub-states without an entry until the step ends; those do nothing.
  std::vector<std::pair<int, int>> history;
  for (const auto& h : Tutorial().history())
    if (h.second < lengths[static_cast<size_t>(h.first)]) history.push_back(h);
  EXPECT_EQ(history, expected) << "the opponent lost its lives at" << opponentLosses;
  EXPECT_EQ(Match().serverManager()->PlayerHealths[1], 0);
  EXPECT_GT(Match().serverManager()->PlayerHealths[0], 0);
  // Step 1's seven scripted merges gave their prescribed kinds.
  EXPECT_EQ(mergedKinds, (std::vector<int>{2, 3, 2, 3, 4, 4, 1}));
  EXPECT_EQ(Tutorial().upgradeCount(), 1);
  EXPECT_EQ(Tutorial().CurrentMergeStep(), 7);
  EXPECT_EQ(Match().serverManager()->ServerHeroSpellUseAmount[0], 1);
  // The match-wide switches stay as the script left them, on the screen too.
  EXPECT_FALSE(Match().tutorialView()->isTutoManaPrevention);
  EXPECT_TRUE(Match().tutorialView()->firstMatchTutorialManaChangeRelease);
  EXPECT_FALSE(session->screen().isTutoManaPrevention);
  EXPECT_TRUE(session->screen().firstMatchTutorialManaChangeRelease);

  // The end: the step-completed banner for 3 s, then the local win on the
  // result panel and the stored flag.
  Frames(2);
  EXPECT_TRUE(Match().tutorialView()->Shown("tutorialStepCompleted"));
  EXPECT_TRUE(driver->State("TutorialCanvas/tutorialStep")->active);
  EXPECT_EQ(driver->State("TutorialCanvas/tutorialStep/Text")->text, "Tutorial complete!");
  EXPECT_EQ(runtime.settings().GetInt(bot::FIRST_TUTORIAL_MATCH_FINISHED), 0);
  ASSERT_TRUE(PlayUntil([&] { return Match().tutorialFinished(); }, 5));
  Frames(2);
  EXPECT_EQ(runtime.settings().GetInt(bot::FIRST_TUTORIAL_MATCH_FINISHED), 1);
  EXPECT_TRUE(session->screen().resultShown());
  // The statistics page shows what the phone's own match server counted.
  const int damage = Match().clientScene().statistics().TotalDamageOf(0);
  EXPECT_GT(damage, 0);
  EXPECT_GT(Match().clientScene().statistics().TotalKillOf(0), 0);
  EXPECT_EQ(driver->State("BattleCanvas/ResultPanel/StatisticsPage/User/TotalDamage")->text,
            "Damage: " + std::to_string(damage));

  // Every phase of the steps entered reached the backend and analytics, and
  // the end reported 403 with the finished flag.
  std::vector<int> phases;
  for (int p = 100; p <= 104; ++p) phases.push_back(p);
  for (int p = 200; p <= 214; ++p) phases.push_back(p);
  for (int p = 300; p <= 303; ++p) phases.push_back(p);
  for (int p = 400; p <= 402; ++p) phases.push_back(p);
  EXPECT_EQ(reports->analyticsPhases, phases);
  phases.push_back(403);
  EXPECT_EQ(reports->progress, phases);
  EXPECT_EQ(reports->firstMatchFinished, 1);
  EXPECT_EQ(log.Count("Merge refused"), 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, TutorialMatchTest, ::testing::Values(11, 1, 3, 5, 8, 13, 21));

// A script without summon entries or texts: the taps are counted, nothing
// is placed, the bubble stays empty, and the match goes on.
class ShortScriptTest : public ::testing::Test, public TutorialMatch {
 protected:
  static std::shared_ptr<const TutorialScript> Short() {
    auto s = std::make_shared<TutorialScript>(TutorialScript::Default());
    s->tutorialStateContainer[0].gridSlotContainers.clear();
    s->tutorialTextContainer.clear();
    return s;
  }
  ShortScriptTest() : TutorialMatch(Short()) {}
};

TEST_F(ShortScriptTest, MissingSummonsAndTextsAreSkipped) {
  ASSERT_TRUE(PlayUntil([&] { return Match().tutorial() && Match().tutorialView()->Enabled("summonButton"); }, 15));
  EXPECT_EQ(Match().tutorialView()->bubbleText, "");
  Summon();
  Frames(3);
  EXPECT_EQ(Tutorial().StateCounter(), 1);  // the milestone still counts
  EXPECT_TRUE(Match().serverScene().unitManager(0).board().ActiveUnits().empty());
  EXPECT_EQ(Match().serverManager()->PlayerMana[0], 100);
}

}  // namespace
}  // namespace battle::screen

namespace battle::screen {
namespace {

// Step 1's first two summons of different kinds: the merge finds no pair,
// so no hand or arrow shows and nothing can be dragged onto a partner.
class NoPairScriptTest : public ::testing::Test, public TutorialMatch {
 protected:
  static std::shared_ptr<const TutorialScript> NoPair() {
    auto s = std::make_shared<TutorialScript>(TutorialScript::Default());
    s->tutorialStateContainer[1].gridSlotContainers[1].unitName = 2;
    return s;
  }
  NoPairScriptTest() : TutorialMatch(NoPair()) {}
};

// A person may drag either unit of the pair onto the other: the second onto
// the first merges too, and a merge made is never sent twice.
class ReversedDragTest : public ::testing::Test, public TutorialMatch {
 protected:
  void Merge(int fromTower, int toTower) override { TutorialMatch::Merge(toTower, fromTower); }
};

TEST_F(ReversedDragTest, TheSecondUnitOfThePairDraggedOntoTheFirstMerges) {
  test_support::LogCapture log;
  ASSERT_TRUE(PlayUntil([&] { return Match().tutorial() && Tutorial().CurrentMergeStep() >= 2; }, 240))
      << "merge step " << (Match().tutorial() ? Tutorial().CurrentMergeStep() : -1);
  EXPECT_GE(mergedKinds.size(), 2u);
  EXPECT_EQ(log.Count("Merge refused"), 0);
}

TEST_F(NoPairScriptTest, AMergeWithoutAPairShowsNoHand) {
  ASSERT_TRUE(PlayUntil(
      [&] { return Match().tutorial() && Tutorial().CurrentTutorialStep() == 1 && Tutorial().StateCounter() == 1; },
      120));
  Frames(10);
  EXPECT_TRUE(Tutorial().MergeUnitList().empty());
  EXPECT_TRUE(Tutorial().MergeInputEnabled());
  EXPECT_FALSE(Match().tutorialView()->Shown("mergeHandUI"));
  EXPECT_EQ(Match().tutorialView()->mergeArrow, -1);
  EXPECT_EQ(Tutorial().StateCounter(), 1);
}

}  // namespace
}  // namespace battle::screen

namespace battle::screen {
namespace {

// Where the frame's draw list holds what `root` and the objects under it
// drew (the order is the drawing order).
std::vector<size_t> DrawnAt(const platform::ui::DrawList& list, const platform::engine::GameObject* root) {
  std::set<const void*> graphics;
  for (const auto* g : root->GetComponentsInChildren<platform::ui::Graphic>()) graphics.insert(g);
  std::vector<size_t> at;
  for (size_t i = 0; i < list.commands.size(); ++i)
    if (graphics.count(list.commands[i].source)) at.push_back(i);
  return at;
}

// A summon tap the script refuses (before its step lets the button work,
// or with too little mana) is told over the summon button, for a moment,
// rather than doing nothing; the tap summons nothing.
class SummonRefusalTest : public ::testing::Test, public TutorialMatch {
 protected:
  // Taps the summon button through the hit test; the words it shows then.
  std::string RefusedTap() {
    const int pulses = Match().tutorialView()->summonPulses;
    TapPath("BattleCanvas/UserPanel/UserSummonPanel/SummonButton");
    Frames(2);
    EXPECT_EQ(Match().tutorialView()->summonPulses, pulses) << "a refused tap summoned";
    const auto toast = driver->State("TutorialCanvas/SummonRefusal");
    return toast && toast->active ? driver->State("TutorialCanvas/SummonRefusal/Text")->text : "";
  }
};

TEST_F(SummonRefusalTest, ARefusedSummonTapSaysWhyOverTheButtonForAMoment) {
  Frames(30);  // the welcome: the script has not opened the summon button
  EXPECT_EQ(RefusedTap(), "Not yet: follow the hint first.");
  Frames(120);
  EXPECT_FALSE(driver->State("TutorialCanvas/SummonRefusal")->active) << "the words go after a moment";
  ASSERT_TRUE(PlayUntil([&] { return Match().tutorialView()->Enabled("summonButton") &&
                                     Match().tutorialView()->summonPulses > 0; }, 60));
  // With the button open and the mana spent, the words say so.
  Match().serverManager()->PlayerMana.Set(0, 0);
  Frames(2);
  EXPECT_EQ(RefusedTap(), "Not enough mana yet: wait for it to fill.");
}

// A player who taps the "tap anywhere" bubble itself, never the start or
// next button under it; where the bubble is another one, the buttons.
class TapBubbleTest : public ::testing::Test, public TutorialMatch {
 protected:
  bool TapBubble() {
    if (!Match().tutorialView()->Shown("tapAnywhereBubbleSpeech")) return false;
    TapPath("TutorialCanvas/speechBubbleObject");
    ++bubbleTaps;
    return true;
  }
  void Start() override {
    if (!TapBubble()) TutorialMatch::Start();
  }
  void Next() override {
    if (!TapBubble()) TutorialMatch::Next();
  }
  int bubbleTaps = 0;
};

TEST_F(TapBubbleTest, ATapOnTheTapBubbleGoesOnAndOtherBubblesWaitForTheirButton) {
  // Step 0's start, then step 1's two "next" bubbles after the first merge.
  ASSERT_TRUE(PlayUntil(
      [&] { return Match().tutorial() && Tutorial().CurrentTutorialStep() == 0 && Tutorial().StateCounter() == 3; },
      60))
      << "the start bubble did not go on";
  EXPECT_EQ(bubbleTaps, 1);
  // The video bubble of sub-state 3 is not a tap bubble: a tap on it waits.
  ASSERT_TRUE(PlayUntil([&] { return Match().tutorialView()->Shown("usefulButton"); }, 30));
  TapPath("TutorialCanvas/speechBubbleObject");
  Frames(3);
  EXPECT_EQ(Tutorial().StateCounter(), 3);
  ASSERT_TRUE(PlayUntil(
      [&] { return Tutorial().CurrentTutorialStep() == 1 && Tutorial().StateCounter() == 4; }, 120))
      << "stuck at step " << Tutorial().CurrentTutorialStep() << " sub-state " << Tutorial().StateCounter();
  EXPECT_EQ(bubbleTaps, 3);
}

// Surrendering in the tutorial: the question is drawn over the tutorial's
// guides, the end is a defeat, and the result panel is drawn with nothing
// of the tutorial over it.
TEST_F(TapBubbleTest, ASurrenderAsksOverTheGuidesAndEndsInADefeatWithTheGuidesGone) {
  ASSERT_TRUE(PlayUntil([&] { return Match().tutorial() && Match().tutorialView()->Shown("usefulButton"); }, 60));
  ASSERT_TRUE(driver->Tap("BattleCanvas/TopBar/SurrenderButton"));
  Frames(2);
  renderer->Render();
  const auto* tutorialCanvas = driver->Find("TutorialCanvas");
  auto* question = driver->Find("BattleCanvas/SurrenderPopUpPanel");
  ASSERT_NE(tutorialCanvas, nullptr);
  ASSERT_NE(question, nullptr);
  const auto guides = DrawnAt(renderer->lastDrawList(), tutorialCanvas);
  const auto asked = DrawnAt(renderer->lastDrawList(), question);
  ASSERT_FALSE(guides.empty());
  ASSERT_FALSE(asked.empty());
  EXPECT_GT(asked.front(), guides.back()) << "the surrender question is drawn under the tutorial";

  ASSERT_TRUE(driver->Tap("BattleCanvas/SurrenderPopUpPanel/Body/Yes"));
  ASSERT_TRUE(PlayUntil([&] { return session->screen().resultShown(); }, 10));
  Frames(30);
  renderer->Render();
  ASSERT_TRUE(driver->State("BattleCanvas/ResultPanel/Title"));
  EXPECT_EQ(driver->State("BattleCanvas/ResultPanel/Title")->text, "DEFEAT!");
  if (auto* guidesNow = driver->Find("TutorialCanvas")) {
    EXPECT_TRUE(DrawnAt(renderer->lastDrawList(), guidesNow).empty()) << "the tutorial is drawn over the result";
  }
}

}  // namespace
}  // namespace battle::screen

