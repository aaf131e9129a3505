// The treasure hunt's controller and screens over the real lobby's event,
// the player's standing set in the user record and the backend's answers
// canned per test: the unlock, the guidance in its order, spins and shots
// charged only on an answer, quests and their pins, the mirrored quest
// progress; and the screens' rules (strip, milestone bar, countdown, pins).
#include "meta/liveops/robust_event_manager.h"
#include "menu/liveops/robust_event_panels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/user.h"
#include "platform/base/settings_store.h"
#include "platform/task/awaitables.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "tests/client/flow_world.h"
#include "tests/support/ui/live_particles.h"
#include "tests/support/ui/ui_driver.h"
#include "tests/support/ui/ui_world.h"

namespace meta::liveops {

using menu::liveops::BuildRobustEventScreensFor;
using menu::liveops::CanonballPanel;
using menu::liveops::ReobustEventMilestoneBar;
using menu::liveops::RewardProbContent;
using menu::liveops::RobustEventScreensOf;
using menu::liveops::RobustQuestCanvas;
using menu::liveops::RobustQuestMissionParent;
using menu::liveops::RouletteAndGeneralPanel;
using menu::liveops::TreasureHuntLayout;
namespace {

namespace ui = platform::ui;
using nlohmann::json;

// Builds an event entry with 3 spin tokens, 2 cannon balls and four unclaimed milestones. The
// tests' expected totals are worked out from these amounts, so a change here shifts them.
core::GameModeRobustEventUserData Standing(int64_t endDate) {
  core::GameModeRobustEventUserData d;
  d.BaseData.EndDate = endDate;
  d.SoftCurrency = 3;
  d.HardCurrency = 2;
  d.RoadRewardStates = std::vector<bool>(4, false);
  // The tests address these quests by index. At the start only quest 1 can be claimed, with 3 of 3
  // done. Quest 3 is past its requirement at 9 of 5 but needs the pass, while quests 0 and 2 stand
  // at zero for the progress test.
  d.robustEventQuests = std::vector<json>{
      {{"type", 38}, {"description", "Watch an ad"}, {"amount", 0}, {"required_amount", 1}, {"reward", {{"soft_currency", 2}}}},
      {{"type", 4}, {"description", "Win 3"}, {"amount", 3}, {"required_amount", 3}, {"reward", {{"soft_currency", 4}}}},
      {{"type", 46}, {"description", "Spend gold"}, {"amount", 0}, {"required_amount", 5}, {"reward", {{"soft_currency", 1}}}},
      {{"type", 32}, {"description", "Cards"}, {"amount", 9}, {"required_amount", 5}, {"is_premium", true},
       {"reward", {{"soft_currency", 5}}}}};
  std::vector<core::CanonBallGameRewardState> states(16);
  // The eight rewards repeat over the sixteen barrels, all unopened: barrels 3 and 11 both hold
  // reward index 3.
  for (int i = 0; i < 16; ++i) states[static_cast<size_t>(i)] = {i % 8, false};
  d.canonBallGameRewardStates = states;
  return d;
}

// A signed-up player, the manager and its screens, with each backend call replaced by a hook that
// logs into calls and gives a preset answer. The constructor stops short of starting the event, so
// a test can still edit the user record before Start. The hooks capture this, so a HuntWorld must
// stay where it was built.
struct HuntWorld {
  explicit HuntWorld(int arena = 5, bool withStanding = true) {
    f.SignUp();
    // Emptied first, so that the case without standing has no entry at all, whatever the sign-up
    // put there.
    user().RobustEvents.clear();
    // The event ends two hours from the world's own clock, far beyond the few seconds a test runs.
    if (withStanding) user().RobustEvents[RobustEventManager::EVENT_ID] = Standing(f.world.nowMs.load() + 7'200'000);
    // Set here so that the guidance starts as not yet completed, whatever the sign-up leaves in
    // the record.
    user().IsRobustEventTutorialCompleted = false;
    auto* canvas = ui::CreateUiObject("Canvas");
    canvas->AddComponent<ui::Canvas>();
    auto* overlay = ui::CreateUiObject("Overlay", &ui::Rt(*canvas));
    ui::Rt(*overlay).Stretch();
    RobustEventManager::Hooks h;
    h.player = &core::User::Instance;
    h.highestArena = [arena] { return arena; };
    // The answer is read when the coroutine runs, so a test can change spinAnswer between two
    // presses; nullopt stands for no answer. A coroutine lambda reaches its captures through the
    // closure, so the stored hook has to outlive the task it started.
    h.spin = [this]() -> RobustEventManager::Answer {
      calls.push_back("spin");
      co_return spinAnswer;
    };
    // The barrel's index goes into the log entry, which lets a test tell an ignored shot at barrel
    // 4 from the one at barrel 3.
    h.slotReward = [this](int32_t i) -> RobustEventManager::Answer {
      calls.push_back("shot " + std::to_string(i));
      co_return shotAnswer;
    };
    h.milestone = [this](int32_t i) -> RobustEventManager::Answer {
      calls.push_back("milestone " + std::to_string(i));
      co_return json{{"rewards", json::object()}};
    };
    // Unlike the other backend hooks this one gives a plain bool: false is a refused claim.
    h.questCollect = [this](int32_t i) -> platform::task::Task<bool> {
      calls.push_back("claim " + std::to_string(i));
      co_return claimAccepted;
    };
    h.tutorialEnd = [this]() -> RobustEventManager::Answer {
      calls.push_back("tutorial end");
      co_return json{{"success", true}};
    };
    h.closePopup = [this]() -> RobustEventManager::Answer {
      calls.push_back("popup closed");
      co_return json{{"success", true}};
    };
    h.setIconActive = [this](bool on) { calls.push_back(on ? "icon shown" : "icon hidden"); };
    h.releaseIcon = [this] { calls.push_back("icon released"); };
    // The tooltip and the pin keep just their latest state and are not logged in calls. Switched
    // off, the tooltip reads as an empty string and the pin as -1, which keeps a hidden pin apart
    // from one showing 0.
    h.setIconTooltip = [this](bool on, const std::string& t) { tooltip = on ? t : ""; };
    h.toggleIconPin = [this](bool on, int n) { iconPin = on ? n : -1; };
    // The popup is recorded and never shown, so no test has to dismiss it.
    h.queueStartedPopup = [this](ui::Button*, ui::Button*) { calls.push_back("popup queued"); };
    TreasureHuntLayout layout;
    // Four columns 200 apart and four rows 150 apart: barrel 5 is column 1 of row 1, at (-100,
    // 150).
    for (int i = 0; i < 16; ++i) layout.barrels.push_back({static_cast<float>(i % 4) * 200 - 300, static_cast<float>(i / 4) * 150});
    for (int i = 0; i < 20; ++i) layout.slotRewardIndexes.push_back(i % 8);
    layout.speed = 2000;
    // The component has to exist before the screens, which are built for it and take over the
    // hooks. The local h is moved from in that call and must not be used after it.
    manager = f.world.runtime.CreateGameObject("RobustEventManager")->AddComponent<RobustEventManager>();
    BuildRobustEventScreensFor(*manager, ui::Rt(*overlay), layout, std::move(h));
  }
  core::User& user() { return *f.world.user; }
  // Initialize alone does not set up the guidance, so the usual start makes both calls in this
  // order. The popup test makes them separately to cover a skipped Initialize.
  void Start() {
    manager->Initialize();
    manager->InitializeTutorialStatement();
  }
  RouletteAndGeneralPanel& roulette() { return *RobustEventScreensOf(*manager).roulette; }
  CanonballPanel& cannon() { return *RobustEventScreensOf(*manager).cannon; }
  // Reading with at() makes a wrong row number throw instead of reading past the list.
  RobustQuestMissionParent& row(int i) { return *RobustEventScreensOf(*manager).quests->rows.at(static_cast<size_t>(i)); }
  // Reads the manager's working data, not the entry in the user record that it was set up from.
  int Tokens() const { return manager->CurrentRobustEventData.eventSoftCurrency; }
  // A guidance step counts as done when the settings hold 1 under its key, so this checks what was
  // stored and not what the screen shows.
  bool Flag(int step) { return f.world.runtime.settings().GetInt(RobustEventManager::kTutorialKeys[static_cast<size_t>(step)]) == 1; }

  client::FlowWorld f;
  RobustEventManager* manager = nullptr;
  std::optional<json> spinAnswer = json{{"rewards", {{"cannon_ball", 1}}}, {"spin_reward_index", 0}};
  std::optional<json> shotAnswer = json{{"rewards", {{"gold", 100}}}};
  bool claimAccepted = true;
  std::vector<std::string> calls;
  std::string tooltip;
  int iconPin = -1;
};

// The arena and the entry are both required: arena 0 stays closed with the entry, arena 5 stays
// closed without it, and arena 1 is the lowest here that opens.
TEST(RobustEvent, OpensOnlyWithTheEventEntryFromItsArena) {
  struct Case {
    int arena;
    bool standing, open;
  } cases[] = {{0, true, false}, {5, false, false}, {1, true, true}, {5, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.arena) + (c.standing ? " with" : " without") + " the entry");
    HuntWorld w(c.arena, c.standing);
    w.Start();
    w.f.Run(0.1);
    EXPECT_EQ(w.manager->initialized(), c.open);
    if (c.open) {
      // The whole log is compared, so the order counts and one extra call, such as a second popup,
      // fails the case.
      EXPECT_EQ(w.calls, (std::vector<std::string>{"icon shown", "popup queued", "popup closed"}));
      EXPECT_EQ(w.tooltip, "New Event!");
    } else {
      EXPECT_TRUE(w.calls.empty());
    }
  }
}

// The arrival skips Initialize at a match count of 3 and still sets up the
// guidance: the started popup follows the player's record either way.
TEST(RobustEvent, TheStartedPopupIsQueuedOnlyForAPlayerWhoHasNotSeenIt) {
  struct Case {
    bool initialized, shown, queued;
  } cases[] = {{true, false, true}, {true, true, false}, {false, false, true}, {false, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.initialized ? "initialized" : "not initialized") + (c.shown ? ", seen" : ", not seen"));
    HuntWorld w;
    w.user().RobustEvents[RobustEventManager::EVENT_ID].shownPopup = c.shown;
    if (c.initialized) w.manager->Initialize();
    w.manager->InitializeTutorialStatement();
    w.f.Run(0.1);
    EXPECT_EQ(std::count(w.calls.begin(), w.calls.end(), "popup queued"), c.queued ? 1 : 0);
  }
}

TEST(RobustEvent, TheCountdownReachingZeroReleasesTheIconOnceAndKeepsTicking) {
  HuntWorld w;
  // The end must be moved before Start. It lies 2 s ahead and the clock then jumps 3 s, so the
  // countdown is already past zero when the next ticks run.
  w.user().RobustEvents[RobustEventManager::EVENT_ID].BaseData.EndDate = w.f.world.runtime.EpochMilliseconds() + 2'000;
  w.Start();
  EXPECT_FALSE(w.manager->timerText().empty());
  w.f.world.nowMs += 3'000;  // the backend's clock, which the runtime reads
  w.f.Run(3);
  EXPECT_TRUE(w.manager->timerText().empty()) << "an ended event reads no time";
  // Several ticks pass after the end, so a release repeated on each of them would give a count
  // above 1.
  EXPECT_EQ(std::count(w.calls.begin(), w.calls.end(), "icon released"), 1);
}

// Each step is finished by the player's own action and the next bubble follows from it: open,
// spin, switch to the cannon, shoot, open the quests. The waits matter, because a bubble checked
// too early is not there yet.
TEST(RobustEvent, TheGuidanceRunsItsStepsInOrderAndEndsOnceAtTheBackend) {
  HuntWorld w;
  // The bytes C4 B1 are the UTF-8 form of the dotless i. The keys are compared byte for byte
  // because an ASCII i would name a different setting, and flags already stored would no longer be
  // found.
  EXPECT_EQ(std::string(RobustEventManager::kTutorialKeys[1]), "f\xC4\xB1rstSp\xC4\xB1nShot");
  EXPECT_EQ(std::string(RobustEventManager::kTutorialKeys[4]), "f\xC4\xB1rstEventQuest");
  w.Start();
  w.manager->OpenRobustEventCanvas();
  EXPECT_TRUE(w.roulette().bubbleShown(1));
  EXPECT_EQ(w.tooltip, "Ready to spin!");
  w.roulette().spinButton->Press();
  w.f.Run(0.1);
  // The step's flag is stored once the spin is answered, and its bubble goes at the same time.
  EXPECT_TRUE(w.Flag(1));
  EXPECT_FALSE(w.roulette().bubbleShown(1));
  w.f.Run(3.2);  // the next step waits 3 s after the answer, analytics or not
  EXPECT_TRUE(w.roulette().bubbleShown(2));
  w.manager->OpenCanonballGamePanel();
  EXPECT_TRUE(w.roulette().bubbleShown(3));
  ASSERT_TRUE(w.cannon().blockerActive());
  // Pressing the blocker is itself the shot, so the player cannot pick another barrel; the log
  // must later hold "shot 5" exactly once.
  w.cannon().blocker->Press();  // the guided shot goes to barrel 5
  w.f.Run(0.1);
  EXPECT_FALSE(w.cannon().blockerActive());
  w.f.Run(2.5);
  EXPECT_TRUE(w.roulette().bubbleShown(4));
  EXPECT_EQ(w.tooltip, "Collect quest rewards!");
  w.manager->OpenEventQuestPanel();
  w.f.Run(1.2);
  EXPECT_EQ(w.manager->newStateCounter, 4);
  // All five flags are checked, including step 0, which has no bubble check above.
  for (int s = 0; s < 5; ++s) EXPECT_TRUE(w.Flag(s)) << s;
  EXPECT_EQ(std::count(w.calls.begin(), w.calls.end(), "shot 5"), 1);
  EXPECT_EQ(std::count(w.calls.begin(), w.calls.end(), "tutorial end"), 1);
  EXPECT_TRUE(w.user().IsRobustEventTutorialCompleted);
  EXPECT_EQ(w.tooltip, "");
}

// Covers a spin with no answer, then one with an answer. The first must leave the 3 tokens alone
// and free the controls again, or the player would be stuck on the screen.
TEST(RobustEvent, SpinsChargeTokensOnlyOnAnAnswer) {
  HuntWorld w;
  w.Start();
  w.manager->OpenRobustEventCanvas();
  w.spinAnswer.reset();
  w.roulette().spinButton->Press();
  w.f.Run(0.1);
  EXPECT_EQ(w.Tokens(), 3);
  EXPECT_FALSE(w.roulette().spinning());
  EXPECT_TRUE(w.roulette().spinButton->interactable()) << "the spin button works again";
  EXPECT_TRUE(w.roulette().switchPanel->shootTab->button->interactable());
  // An answer whose slot no tile carries: 17 swings over 17 slots, the reward still granted.
  w.spinAnswer = json{{"rewards", {{"cannon_ball", 2}}}, {"spin_reward_index", 99}};
  const float start = w.roulette().strip->anchoredPosition().x;
  w.roulette().spinButton->Press();
  w.f.Run(0.1);
  // One token is charged as soon as the answer is in, while the strip is still turning: 3 - 1 = 2.
  EXPECT_EQ(w.Tokens(), 2);
  EXPECT_EQ(w.roulette().ownedText(), "2");
  EXPECT_EQ(w.roulette().lastPinSwings(), 17);
  (void)start;
  const auto& strip = w.roulette().strip->gameObject().transform();
  const float third = strip.GetChild(2)->gameObject().GetComponent<ui::RectTransform>()->anchoredPosition().x;
  // The strip stops at the third tile's negated position less 4420, the distance at which slots
  // wrap. With that tile at x 520 the target would be -520 - 4420 = -4940.
  EXPECT_FLOAT_EQ(w.roulette().lastSpinTarget(), -third - 4420);
  EXPECT_TRUE(w.roulette().spinning());
  w.f.Run(2.2);
  EXPECT_FALSE(w.roulette().spinning());
  // The 2 balls held at the start plus the 2 won give 4, although no tile matched the answered
  // slot.
  EXPECT_EQ(w.manager->CurrentRobustEventData.eventHardCurrency, 4) << "2 balls won";
}

// The first shot gets no answer and must leave the balls, the barrel and the shooting flag as they
// were. That cleared flag is what lets the next shot at the same barrel go through.
TEST(RobustEvent, ASecondShotWhileOneRunsIsIgnoredAndAFailedOneChargesNothing) {
  HuntWorld w;
  w.Start();
  w.shotAnswer.reset();
  platform::task::Forget(w.manager->EventCannonballShootRequest(3));
  w.f.Run(0.1);
  EXPECT_EQ(w.manager->CurrentRobustEventData.eventHardCurrency, 2);
  EXPECT_FALSE(w.cannon().isShootingInProcess);
  EXPECT_FALSE(w.manager->CurrentRobustEventData.canonBallGameRewardStates[3].claimed);
  w.shotAnswer = json{{"rewards", {{"gold", 100}}}};
  platform::task::Forget(w.manager->EventCannonballShootRequest(3));
  w.f.Run(0.05);
  // Sent 0.05 s after the shot at barrel 3, while that one still runs. It has to be dropped before
  // it reaches the backend, so one ball is spent and not two: 2 - 1 = 1.
  platform::task::Forget(w.manager->EventCannonballShootRequest(4));
  w.f.Run(3);
  EXPECT_EQ(std::count(w.calls.begin(), w.calls.end(), "shot 4"), 0);
  EXPECT_EQ(w.manager->CurrentRobustEventData.eventHardCurrency, 1);
  EXPECT_EQ(w.cannon().countText(), "1");
  EXPECT_TRUE(w.cannon().TreasureChests[3]->TreasureImage->gameObject().activeSelf());
  EXPECT_FALSE(w.cannon().isShootingInProcess);
}

TEST(RobustEvent, AShotFlashesTheCannonThenBurstsTheBarrelInParticlesThatDieOut) {
  HuntWorld w;
  w.Start();
  w.manager->OpenRobustEventCanvas();
  // The shot is fired by a direct request below, but the cannon's panel has to be on screen first
  // for its particles to be drawn and counted.
  w.roulette().switchPanel->shootTab->button->Press();
  w.f.Run(0.1);
  auto& c = w.cannon();
  ASSERT_TRUE(c.root->activeInHierarchy());
  auto& flash = *c.muzzleFlashParent;
  // The smoke is the flash object's first child. Its particles are counted apart from the fire's,
  // as the checks show when the fire is at 0 and the smoke is still alive.
  auto& smoke = *flash.transform().GetChild(0)->gameObject().GetComponent<ui::RectTransform>();
  auto& burst = *c.explosionParent;
  platform::task::Forget(w.manager->EventCannonballShootRequest(3));
  w.f.Run(0.3);
  // Fired 0.2 s in: fire out of the muzzle and smoke behind it.
  EXPECT_GT(mtd::test::LiveParticles(flash), 5);
  EXPECT_GT(mtd::test::LiveParticles(smoke.gameObject()), 1);
  EXPECT_EQ(mtd::test::LiveParticles(burst), 0) << "no burst while the ball flies";
  // The fire is spent after its 0.15 s and 0.4 s of life; the smoke rises on.
  w.f.Run(0.5);
  // The clock is now 0.8 s after the request. Fired at 0.2 s, emitting for 0.15 s and living 0.4
  // s, the last fire particle is gone by 0.75 s.
  EXPECT_EQ(mtd::test::LiveParticles(flash), 0);
  EXPECT_GT(mtd::test::LiveParticles(smoke.gameObject()), 1);
  // The ball lands (the flight at 2000 a second is short): the burst, at the barrel.
  w.f.Run(0.4);
  EXPECT_GT(mtd::test::LiveParticles(burst), 10);
  // One burst object serves the barrels, so it has to be moved to the one that was hit.
  EXPECT_EQ(ui::Rt(burst).anchoredPosition(), c.TreasureChests[3]->Transform()->anchoredPosition());
  w.f.Run(2.5);
  // Both effect objects are switched off once spent, not merely left without particles.
  EXPECT_FALSE(burst.activeSelf());
  EXPECT_FALSE(flash.activeSelf());
}

// The same quest is claimed twice, refused and then accepted. A refusal has to leave the row
// usable and the pins up, since the player's next press is the retry.
TEST(RobustEvent, ARefusedClaimKeepsItsPinsAndAnAcceptedOnePaysOnce) {
  HuntWorld w;
  w.Start();
  EXPECT_EQ(w.manager->readyToTurnInQuestCount, 1) << "the premium quest without the pass is not counted";
  EXPECT_EQ(w.row(3).state(), RobustQuestStates::PremiumLocked);
  EXPECT_EQ(w.iconPin, 1);
  EXPECT_EQ(w.roulette().switchPanel->questTab->pinText(), "1");
  w.manager->OpenRobustEventCanvas();
  w.manager->OpenEventQuestPanel();
  w.claimAccepted = false;
  w.row(1).questButton->Press();
  w.f.Run(0.1);
  EXPECT_EQ(w.manager->readyToTurnInQuestCount, 1);
  EXPECT_EQ(w.row(1).state(), RobustQuestStates::ReadyToTurnIn);
  EXPECT_TRUE(w.row(1).claimUsable());
  w.claimAccepted = true;
  w.row(1).questButton->Press();
  w.f.Run(0.1);
  EXPECT_EQ(w.row(1).state(), RobustQuestStates::Completed);
  // The 3 tokens held plus the quest's reward of 4 give 7.
  EXPECT_EQ(w.Tokens(), 7);
  EXPECT_EQ(w.manager->readyToTurnInQuestCount, 0);
  // With nothing left to claim the pin is taken away on the icon and on the quest tab, where a
  // count of 0 would otherwise still show a pin.
  EXPECT_EQ(w.iconPin, -1);
  EXPECT_FALSE(w.roulette().switchPanel->questTab->pinShown());
  w.row(1).questButton->Press();
  // Three presses make two calls, the refused and the accepted one: a completed row sends nothing.
  EXPECT_EQ(std::count(w.calls.begin(), w.calls.end(), "claim 1"), 2);
}

TEST(RobustEvent, MirroredProgressCountsAdsFromZeroOnlyAndShowsBeyondTheRequirement) {
  HuntWorld w;
  w.Start();
  w.manager->UpdateRobustQuests(core::QuestTypes::WatchAd, 1);
  // The second ad is ignored because the amount is no longer zero: it goes from 0 to 1 and stays
  // at 1.
  w.manager->UpdateRobustQuests(core::QuestTypes::WatchAd, 1);
  EXPECT_EQ(w.manager->CurrentRobustEventData.quests[0].amount, 1);
  EXPECT_EQ(w.row(0).questProgressAmount->text(), "1/1");
  w.manager->UpdateRobustQuests(core::QuestTypes::SpendGold, 7);
  // The progress is not cut at the requirement, so 7 gold spent on a quest for 5 reads 7/5.
  EXPECT_EQ(w.row(2).questProgressAmount->text(), "7/5");
  EXPECT_EQ(w.manager->spendGoldAmount, 0);
  // The quest ready from the start, the ad quest and the gold quest make 3; the premium one is
  // still locked.
  EXPECT_EQ(w.manager->readyToTurnInQuestCount, 3);
  w.manager->UpdateRobustQuests(core::QuestTypes::Kill, 4);  // not mirrored
  EXPECT_EQ(w.manager->readyToTurnInQuestCount, 3);
  // The lucky pass unlocks the premium row; an absent grant answer changes nothing.
  w.manager->BuyPremium(json{{"is_premium", true}, {"soft_currency", 10}});
  EXPECT_EQ(w.row(3).state(), RobustQuestStates::ReadyToTurnIn);
  // The pass brings 10 tokens on top of the 3 held.
  EXPECT_EQ(w.Tokens(), 13);
  w.manager->BuyPremium(std::nullopt);
  EXPECT_EQ(w.Tokens(), 13);
}

TEST(RobustEvent, TheStripCutsFlingsAndWrapsItsSlots) {
  HuntWorld w;
  w.Start();
  auto& scroll = *w.roulette().scroll;
  auto& strip = w.roulette().strip->gameObject().transform();
  scroll.velocity = {-4000, 30};
  scroll.HandleHorizontalScroll();
  // A leftward fling of 4000 is cut to 1500, and the vertical part is dropped because the strip
  // moves sideways only.
  EXPECT_EQ(scroll.velocity.x, -1500);
  EXPECT_EQ(scroll.velocity.y, 0);
  scroll.velocity = {60, 0};
  scroll.HandleHorizontalScroll();
  // A slow movement to the right is replaced by the drift to the left, so the sign changes as well
  // as the size.
  EXPECT_EQ(scroll.velocity.x, -100) << "slow: back to the idle drift";
  // Moved right until the last slot passes 4420: it wraps to the front.
  auto* last = strip.GetChild(strip.childCount() - 1)->gameObject().GetComponent<ui::RectTransform>();
  // Places the strip so that the last slot lies one unit past the limit: a slot at x 4160 needs
  // the strip at 261, and 4160 + 261 = 4421. The pointer is taken beforehand because the wrap
  // changes the child order.
  w.roulette().strip->SetAnchoredPosition({4420 - last->anchoredPosition().x + 1, 0});
  scroll.PositiveDrag = true;
  scroll.velocity = {800, 0};
  scroll.HandleHorizontalScroll();
  EXPECT_EQ(strip.GetChild(0)->gameObject().GetComponent<ui::RectTransform>(), last);
  // Tokens below the cost without the pass: a red cost, the spin opens the pass offer.
  w.manager->OpenRobustEventCanvas();
  // A cost of 5 against 3 tokens without the pass. It is set after the canvas is opened, so that
  // the opening does not replace it.
  w.roulette().SetSpinButtonCostText(5, 3, false, [] {});
  EXPECT_EQ(w.roulette().costColor().g, 0);
  w.roulette().spinButton->Press();
  EXPECT_TRUE(w.roulette().luckyPassPopup->isOpen());
}

TEST(RobustEvent, TheMilestoneBarFillsAndOffersReachedMilestones) {
  HuntWorld w;
  w.Start();
  auto& bar = *w.cannon().milestoneBar;
  struct Case {
    // The fill does not grow evenly: the first 4 opened barrels add 204 to the width of 44, the
    // next 3 add only 90. The second milestone is still out of reach at 7 and is reached at 8
    // below.
    int opened, width;
    bool first, second;
  } cases[] = {{0, 44, false, false}, {4, 248, true, false}, {7, 338, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opened);
    std::vector<bool> claimed(4, false);
    // The same bar is set up again for each case, so every call must replace the widths and states
    // of the one before.
    bar.InitializeMilestoneBar([](int32_t) {}, std::vector<core::GameModeEventReward>(4), c.opened, claimed);
    EXPECT_EQ(bar.fillWidth(), c.width);
    EXPECT_EQ(bar.claimable(0), c.first);
    EXPECT_EQ(bar.claimable(1), c.second);
  }
  bar.InitializeMilestoneBar([](int32_t) {}, std::vector<core::GameModeEventReward>(4), 8, {true, false, false, false});
  EXPECT_TRUE(bar.claimedShown(0));
  EXPECT_EQ(bar.bouncing(), 1) << "the claimed milestone does not bounce";
  bar.SetRoadRewardState(1);
  // The value -1 means that no milestone bounces: the first was claimed already, the second has
  // just been, and the other two are not reached.
  EXPECT_EQ(bar.bouncing(), -1);
  EXPECT_FALSE(bar.claimable(1));
}

// A chest milestone's picture opens that chest's details at a tap; a gold
// milestone's and a claimed chest's picture open nothing.
TEST(RobustEvent, AChestMilestonesPictureOpensItsDetails) {
  mtd::test::UiWorld w;
  auto& bar = *w.Add("BarHolder")->AddComponent<ReobustEventMilestoneBar>();
  bar.Build(*w.root, 3);
  std::vector<std::string> opened;
  bar.openChestInfo = [&](const std::string& id) { opened.push_back(id); };
  std::vector<core::GameModeEventReward> rewards(3);
  rewards[0].rewardType = static_cast<int32_t>(core::GenericRewardType::Gold);
  rewards[0].amount = 50;
  for (size_t m : {1u, 2u}) {
    rewards[m].rewardType = static_cast<int32_t>(core::GenericRewardType::Chest);
    rewards[m].chestId = "chest_" + std::to_string(m);
  }
  bar.InitializeMilestoneBar([](int32_t) {}, rewards, 1, {false, false, true});
  w.driver->Step();
  // Each tap has to land, including the two that open nothing. Without that check a missed tap
  // would look the same as a picture that rightly does nothing.
  for (const char* path : {"Canvas/MilestoneBar/Milestone0", "Canvas/MilestoneBar/Milestone1",
                           "Canvas/MilestoneBar/Milestone2"})
    EXPECT_TRUE(w.driver->Tap(path)) << path;
  EXPECT_EQ(opened, std::vector<std::string>{"chest_1"});
  // Built again (the next menu load), the picture still opens it once.
  bar.InitializeMilestoneBar([](int32_t) {}, rewards, 1, {false, false, true});
  EXPECT_TRUE(w.driver->Tap("Canvas/MilestoneBar/Milestone1"));
  // Two in total, one from each round. A handler added again by the second setup would make it
  // three.
  EXPECT_EQ(opened.size(), 2u);
}

TEST(RobustEvent, ScreenTextsAndPins) {
  struct Clock {
    int h, m;
    const char* text;
  } clocks[] = {{18, 0, "2h 0m"}, {19, 59, "0h 1m"}, {20, 0, "24h 0m"}, {21, 30, "22h 30m"}, {0, 0, "20h 0m"}};
  for (const auto& c : clocks) {
    const std::string text = RobustQuestCanvas::QuestRefreshText(c.h, c.m);
    // The space in front of the expected text matters: without it "12h 0m" would also pass for "2h
    // 0m".
    EXPECT_TRUE(text.ends_with(std::string(" ") + c.text)) << c.h << ":" << c.m << " reads " << text;
  }
  EXPECT_EQ(RewardProbContent::ProbText(12.5f), "12.5%");
  EXPECT_EQ(RewardProbContent::ProbText(30), "30%");
  // The rewards may come bare or inside a "rewards" object, and a value that is no object gives an
  // empty id. An empty list is passed over, and a list's entry gives its own id, a number as text.
  // The json object sorts its keys, so the order written here does not reach the function.
  struct Id {
    json rewards;
    const char* id;
  } ids[] = {{json(), ""},
             {{{"rewards", 5}}, ""},
             {{{"rewards", {{"gold", 5}, {"gem", 1}}}}, "gem"},
             {{{"cannon_ball", 1}, {"gold", 5}}, "cannon_ball"},
             {{{"emojis", json::array()}, {"chests", {{{"id", "chest_gold"}}}}}, "chest_gold"},
             {{{"avatars", {4}}, {"gold", 5}}, "4"}};
  for (const auto& i : ids) EXPECT_EQ(GetRewardId(i.rewards), i.id) << i.rewards.dump();
  HuntWorld w;
  w.Start();
  w.manager->OpenRobustEventCanvas();
  auto& tabs = *w.roulette().switchPanel;
  tabs.ToggleSwitchButtonPin(RobustSwitchPanelEnum::Shoot, true, 0);
  EXPECT_TRUE(tabs.shootTab->pinShown());
  EXPECT_EQ(tabs.shootTab->pinText(), "") << "a pin at 0 shows without a number";
  // The quest tab never becomes the selected tab.
  tabs.questTab->button->Press();
  // Pressing the quest tab leaves the spin tab selected, whereas the shoot tab below takes the
  // selection and hides the roulette.
  EXPECT_EQ(tabs.currentPanelButton, tabs.spinTab);
  tabs.shootTab->button->Press();
  EXPECT_EQ(tabs.currentPanelButton, tabs.shootTab);
  EXPECT_FALSE(w.roulette().rouletteView->activeSelf());
}

}  // namespace
}  // namespace meta::liveops
