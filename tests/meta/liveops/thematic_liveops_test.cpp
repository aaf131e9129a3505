// The themed event: the pass's levels from the tokens, the roulette's
// milestone road and token offers, the collection's sets, the quests' local
// progress and the shop's tiles on recording views; the controller's phases,
// popups, guarded blocks and credit hooks over the shipped event; and spins,
// claims, purchases and refusals against the local backend over HTTP.
#include "meta/liveops/thematic_liveops_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "backend/local/sqlite_db.h"
#include "core/service.h"
#include "core/services/rewards.h"
#include "core/user.h"
#include "platform/base/log.h"
#include "platform/base/settings_store.h"
#include "platform/task/awaitables.h"
#include "tests/client/flow_world.h"
#include "tests/support/log_capture.h"
#include "tests/support/source_files.h"
#include "tests/support/ui/ui_world.h"

namespace meta::liveops {
namespace {

using nlohmann::json;
using S = RewardState;

using test_support::LogCapture;

// ---- Recording views ----

struct RecordingPass final : progression::IPassPanel {
  // The empty overrides drop calls whose values the tests here do not read. The others keep the
  // last value they were given, so a test sees the panel's end state and not the calls that led to
  // it.
  void SetCanvasesActive(bool) override {}
  void InitializeButtons(const std::vector<PassReward>&, const std::vector<PassReward>&, progression::PassClaimAction,
                         progression::PassClaimAllAction) override {}
  void SetSeasonName(const std::string&) override {}
  void SetButtonStates(const std::vector<PassReward>&, const std::vector<PassReward>&) override {}
  void SetButtonState(int32_t, RewardState, bool, bool) override {}
  void SetUIItemsClickable(bool on) override { clickable = on; }
  void SetInnerBannerImage(const std::string&) override {}
  void SetSeasonPassTopPanelBackgroundImage(const std::string&) override {}
  void SetSeasonPassTopPanelSliderBackgroundImage(const std::string&) override {}
  void SetDateText(int64_t date) override { dateText = date; }
  void SetSlider(int32_t min, int32_t max, int32_t tokens) override { slider = {min, max, tokens}; }
  void SetMainSlider(int32_t) override {}
  void SetSliderMax(int32_t) override {}
  void SetLevelText(int32_t level) override { levelText = level; }
  void SetUnclaimedRewards(int32_t, bool) override {}
  void ClosePanel() override {}
  void OpenPanel(bool) override {}
  void SetIsShowcaseAnimationRunning(bool) override {}
  std::vector<int32_t> slider;
  // Starts at a value that no case expects, so a level text that is never set fails the comparison
  // instead of passing by luck.
  int32_t levelText = -99;
  int64_t dateText = 0;
  // Starts as true, the state the tests expect again once a claim has ended, accepted or refused.
  bool clickable = true;
};

struct RecordingRoulette final : IThematicLiveOpsRoulettePanel {
  // Keeps the whole sequence of calls, not just the last one. A request that locks and then frees
  // the buttons reads {false, true}, and a spin refused before any request leaves the list empty.
  void SetButtonsInteractable(bool on) override { interactable.push_back(on); }
  void SetMilestoneRoadActive(bool on) override { roadActive = on; }
  void SetMilestoneRewardButtonInteractable(bool on) override { claimButton = on; }
  void SetMilestoneSlider(int32_t total, int32_t next, float f) override {
    // The total is written as it comes and may exceed the next milestone: 35 spins on the way to
    // 30 read "35/30".
    text = std::to_string(total) + "/" + std::to_string(next);
    fill = f;
  }
  void SetMilestoneComplete() override { complete = true; }
  void ShowSpinResults(const json& results, int32_t index) override {
    shown = results.size();
    shownIndex = index;
  }
  void SetTokenOffers(const std::vector<std::pair<int32_t, int32_t>>&, const std::vector<bool>& a) override {
    affordable = a;
  }
  std::vector<bool> interactable, affordable;
  bool roadActive = true, claimButton = false, complete = false;
  std::string text;
  // -1 lies outside the 0 to 1 range of a bar, so a fill that was never set cannot pass for a real
  // one. The shown index below starts at -1 for the same reason.
  float fill = -1;
  size_t shown = 0;
  int32_t shownIndex = -1;
};

struct RecordingCollection final : IThematicLiveOpsCollectionPanel {
  // The callback is dropped without being run, so whatever the manager leaves to it does not
  // happen in these tests. The rarity indexes an array of three with no check, so the manager must
  // filter out other values before it calls the panel.
  void CompleteOrnamentSetState(int32_t rarity, std::function<void()>) override { complete[rarity] = true; }
  void InCompleteOrnamentSetState(int32_t rarity) override { complete[rarity] = false; }
  // Adds the amounts up, so gains of 1 and then 3 leave 4 here. A gain of 0 would not show in the
  // sum.
  void SetNewOrnamentAnimAmount(int32_t rarity, int32_t amount) override { anim[rarity] += amount; }
  bool complete[3] = {false, false, false};
  int32_t anim[3] = {0, 0, 0};
};

struct RecordingShop final : IThematicLiveOpsShopPanel {
  void SetCollectionOfferItems(const std::vector<GemOffer>& offers, std::function<void(int32_t)>) override {
    // Each call replaces the tiles of the one before. Without the clear, a second set-up with two
    // offers would still show the three of the first.
    tiles.clear();
    for (const auto& o : offers) tiles.push_back(o.offerIndex);
  }
  // Keeps which offer was refreshed together with its claim count at that moment, so a refresh
  // made before the count went up would show as 0.
  void UpdateLimitedCardOffer(int32_t index, const CurrencyOffer& o) override { refreshed.emplace_back(index, o.claimCount); }
  std::vector<int32_t> tiles;
  std::vector<std::pair<int32_t, int32_t>> refreshed;
};

struct RecordingQuests final : IThematicLiveOpsQuestPanel {
  void SetEventPin(int32_t count) override { pin = count; }
  int32_t pin = -1;
};

struct RecordingEntry final : IThematicLiveOpsMenuEntry {
  void SetGrayScale(bool on) override { grey = on; }
  void SetResourceInfosEnabled(bool on) override { infos = on; }
  void SetResourceInfo(bool isHard, const std::string& name, const std::string& amount) override {
    // A written resource counts as info being shown. A test that expects no infos therefore fails
    // on either call, this one or the enabling one. The text is the amount followed by the name,
    // as in "12 Snowflakes".
    infos = true;
    (isHard ? hard : soft) = amount + " " + name;
  }
  // Keeps the first callback, so that a test can press the entry, and drops the second.
  void SetButtonOnClick(std::function<void()> m, std::function<void()>) override { tap = std::move(m); }
  bool grey = false, infos = false;
  std::string hard, soft;
  std::function<void()> tap;
};

// ---- The pass's levels ----

PassReward Tier(int32_t tokens, bool premium = false) {
  PassReward r;
  r.tokenCount = tokens;
  r.rewardType = 0;
  r.amount = 10;
  r.isPremiumReward = premium;
  return r;
}

// The index is the last tier whose tokens are reached, or -1 below the first. With tiers at 50,
// 100 and 150, 149 tokens give index 1 and a slider from 100 to 150. The level text is 0 below the
// first tier and otherwise the index plus 2, up to the last tier, where it is the number of tiers
// plus the grind levels gained.
TEST(ThemedPass, IndexAndLevelTextFromTheTokens) {
  mtd::test::UiWorld world;
  auto* pass = world.runtime.CreateGameObject("Pass")->AddComponent<ThematicLiveOpsPassManager>();
  RecordingPass panel;
  pass->Bind(&panel, {});
  pass->levelCap = 30;
  pass->grindStep = 100;
  pass->freeRewards = {Tier(50), Tier(100), Tier(150)};
  pass->premiumRewards = {Tier(50, true), Tier(100, true), Tier(150, true)};
  const struct {
    int32_t tokens, index, level;
    std::vector<int32_t> slider;
    bool waiting;
  } cases[] = {
      {30, -1, 0, {0, 50, 30}, false},   // below the first tier
      {50, 0, 2, {50, 100, 50}, true},   // exactly at it
      {149, 1, 3, {100, 150, 149}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tokens);
    // The two empty lists mean that nothing has been collected yet, so a tier that is reached is
    // waiting to be claimed and not already claimed.
    pass->InitializeSeasonPassData(c.tokens, {}, {});
    pass->InitializeSeasonPassUI();
    EXPECT_EQ(pass->currentIndex, c.index);
    EXPECT_EQ(panel.levelText, c.level);
    EXPECT_EQ(panel.slider, c.slider);
    EXPECT_EQ(pass->StateAt(0, false) == S::Waiting, c.waiting);
  }
  // Gains below 1 change nothing; a gain moves the level.
  for (int32_t gain : {0, -5}) pass->AddToken(gain);
  // The 149 is left over from the last case, because all cases run on the same pass. Adding or
  // reordering cases changes this value and the single token needed to reach the tier at 150.
  EXPECT_EQ(pass->tokenCount, 149);
  pass->AddToken(1);
  EXPECT_EQ(pass->currentIndex, 2);
  EXPECT_EQ(panel.levelText, 3 + 0);  // the last tier: the grind range, level n + 0
}

// ---- The roulette's road and offers ----

TEST(ThemedRoulette, MilestoneRoadOffersAndTooFewTokens) {
  mtd::test::UiWorld world;
  auto* roulette = world.runtime.CreateGameObject("Roulette")->AddComponent<ThematicLiveOpsRouletteManager>();
  RecordingRoulette panel;
  roulette->Bind(&panel, {});
  std::string floating;
  roulette->hooks.showFloatingText = [&](const std::string& t) { floating = t; };
  // Replaces the player's gems with a fixed 45, so which offers are affordable does not depend on
  // a signed-in user.
  roulette->hooks.gems = [] { return 45; };
  roulette->hooks.player = &core::User::Instance;
  const json road = json::parse(R"([{"spin_amount": 10, "reward": {"type": 1, "amount": 5}},
    {"spin_amount": 30, "reward": {"type": 0, "amount": 50}}, {"spin_amount": 60, "reward": {"type": 77}}])");
  // The prices lie on both sides of the 45 gems, and one equals it, so a comparison that demands
  // more gems than the price would be caught.
  const json offers = json::parse(R"([{"reward": {"amount": 5}, "price": 20}, {"reward": {"amount": 12}, "price": 45},
    {"reward": {"amount": 30}, "price": 100}, {"reward": {"amount": 80}, "price": 200}])");
  roulette->InitializeRouletteLobbyData(json::parse(R"([{"probability": 100, "reward": {"type": 0, "amount": 1}}])"),
                                        road, offers);
  roulette->InitializeRouletteUserData(9, 35, json::array({true, false, false}), false);
  // Milestones at 10, 30 and 60 with the first claimed and 35 spins: the second is claimable, its bar full.
  EXPECT_EQ(roulette->GetCurrentMilestoneIndex(), 1);
  // Distances count from the milestone before the current one, at 10 spins: 30 - 10 = 20 to cover
  // and 35 - 10 = 25 covered. 25 / 20 is more than 1, so the fill has to be capped.
  EXPECT_EQ(roulette->GetMilestoneDiff(), 20);
  EXPECT_EQ(roulette->GetTotalSpinDiff(), 25);
  EXPECT_EQ(panel.text, "35/30");
  EXPECT_FLOAT_EQ(panel.fill, 1.0f);
  EXPECT_TRUE(panel.claimButton);
  roulette->mileStoneStates[1] = true;  // as an accepted claim leaves it
  roulette->SetTotalSpinCount(35);
  // With the second milestone claimed, the current one is at 60 and distances count from 30: 35 -
  // 30 = 5 covered out of 60 - 30 = 30. As 35 is short of 60, the claim button goes off again.
  EXPECT_EQ(panel.text, "35/60");
  EXPECT_FLOAT_EQ(panel.fill, 5.0f / 30.0f);
  EXPECT_FALSE(panel.claimButton);
  // One entry per offer (four here); 45 gems buy the offer of exactly 45.
  roulette->CalculateAffordableGemOffers();
  EXPECT_EQ(panel.affordable, (std::vector<bool>{true, true, false, false}));
  // Ten spins with nine tokens: refused before any request.
  platform::task::Forget(roulette->SpinRequest(10));
  // Checked straight after the call with no waiting in between, so the refusal has to happen
  // before the task first suspends. The buttons are never locked on this path, which matters
  // because no reply would come to free them.
  EXPECT_EQ(floating, "Not Enough Tokens");
  EXPECT_TRUE(panel.interactable.empty());
  EXPECT_EQ(roulette->GetRouletteCurrency(), 9);
  // Two milestones at the same total: the bar is full. No milestones: the road is hidden, its button off.
  roulette->InitializeRouletteLobbyData(json::array(), json::parse(R"([{"spin_amount": 10, "reward": {"type": 1}},
    {"spin_amount": 10, "reward": {"type": 1}}])"), json::array());
  roulette->InitializeRouletteUserData(0, 10, json::array({true}), false);
  // Both milestones are at 10, so the distance between them is 10 - 10 = 0. Dividing by it would
  // give no number to fill the bar with, so this case needs a rule of its own.
  EXPECT_FLOAT_EQ(panel.fill, 1.0f);
  roulette->InitializeRouletteLobbyData(json::array(), json::array(), json::array());
  roulette->InitializeRouletteUserData(0, 10, json::array(), false);
  EXPECT_FALSE(panel.roadActive);
  EXPECT_FALSE(panel.claimButton);
}

// ---- Collection, quests and shop on their own ----

TEST(ThemedCollection, SetsOfSixAndTheFirstCompletionOnce) {
  mtd::test::UiWorld world;
  auto* collection = world.runtime.CreateGameObject("Collection")->AddComponent<ThematicLiveOpsCollectionManager>();
  RecordingCollection panel;
  collection->Bind(&panel, {});
  int completed = 0;
  collection->OnCollectionCompleted = [&] { ++completed; };
  // nlohmann::json keeps object keys sorted, so "a", "b" and "c" arrive in that order and stand
  // for rarities 0, 1 and 2.
  collection->InitializeCollectionLobbyData(json::parse(R"({"a": {"exchange_token_count": 1},
    "b": {"exchange_token_count": 2}, "c": {"exchange_token_count": 3}})"));
  collection->InitializeCollectionUserData(json::parse(R"({"a": {"count": 5, "completed": false},
    "b": {"count": 5, "completed": true}, "c": {"count": 6, "completed": false}})"));
  collection->InitializeCollectionCanvasUI();
  EXPECT_FALSE(panel.complete[0]);
  // This set is already full at load, with 6 items and "completed" false. It shows as complete but
  // does not fire the completion callback, or the count below would be 2.
  EXPECT_TRUE(panel.complete[2]);
  collection->OnCollectionItemGained(0, 1);  // 6: complete, the first time
  collection->OnCollectionItemGained(0, 3);
  collection->OnCollectionItemGained(1, 1);  // "completed" already on record
  collection->OnCollectionItemGained(0, 0);  // no new-item animation
  collection->OnCollectionItemGained(7, 6);  // not a rarity
  // Of the five gains, one fires the callback: the first takes rarity 0 from 5 to 6. The second
  // takes it to 9, which is past the first completion, and rarity 1 also reaches 6 but was
  // completed before.
  EXPECT_EQ(completed, 1);
  EXPECT_TRUE(panel.complete[0] && panel.complete[1]);
  EXPECT_EQ(panel.anim[0], 4);
  EXPECT_EQ(collection->ornamentResource[0], 9);
  // User data with fields missing raises an exception instead of being filled with defaults. The
  // controller's guard around each block depends on that to notice a bad block.
  EXPECT_THROW(collection->InitializeCollectionUserData(json::parse(R"({"a": {"count": 1}})")), std::exception);
}

// Builds a quest at 0 of 10. A kind of 0 gives a plain quest and 1 a composite, which also needs
// its "subquests" added by the caller.
json Quest(const std::string& id, int type, int rarity, bool locked = false, int kind = 0) {
  json q = {{"id", id}, {"quest_type", kind}, {"is_locked", locked}, {"type", type}, {"required_amount", 10},
            {"amount", 0}, {"rarity", rarity}};
  if (type == 61) q["collection_rarity"] = rarity;
  return q;
}

TEST(ThemedQuests, ListsAndLocalProgress) {
  mtd::test::UiWorld world;
  auto* quests = world.runtime.CreateGameObject("Quests")->AddComponent<ThematicLiveOpsQuestManager>();
  RecordingQuests panel;
  quests->Bind(&panel, {}, &core::User::Instance);
  json composite = Quest("c1", 32, 0, false, 1);
  composite["subquests"] = json::array({Quest("s4", 32, 4), Quest("s2", 32, 2), Quest("su", 33, 1)});
  quests->InitializeQuestLobbyData(json::array({Quest("card2", 32, 2), Quest("unit1", 33, 1), Quest("locked", 32, 4, true),
                                                Quest("kind2", 32, 4, false, 2), composite, "not an object"}));
  // The string at the end of the input is skipped without an exception. The asserts stop the test
  // here if a size is wrong, because the lines below index into both lists.
  ASSERT_EQ(quests->ThematicLiveOpsBaseQuests.size(), 2u);  // the locked quest and kind 2 are left out
  ASSERT_EQ(quests->ThematicLiveOpsCompositeSubQuests.size(), 3u);
  // These references lead to quests held through the manager's lists, so nothing may load the
  // lists again while they are in use. The load at the end comes after their last use.
  auto& card2 = *quests->ThematicLiveOpsBaseQuests[0].quest;
  auto& unit1 = *quests->ThematicLiveOpsBaseQuests[1].quest;
  // Sub-quests are numbered in the order of the composite's array: 0 is the card quest of rarity
  // 4, 1 the card quest of rarity 2 and 2 the unit quest of rarity 1.
  auto sub = [&](size_t i) { return quests->ThematicLiveOpsCompositeSubQuests[i].quest->amount; };
  // Rarity 4 advances every plain card quest but only the sub-quest of rarity 4.
  quests->ProgressQuest(core::QuestTypes::ObtainCard, 3, 4);
  EXPECT_EQ(card2.amount, 3);
  EXPECT_EQ(sub(0), 3);
  EXPECT_EQ(sub(1), 0);
  quests->ProgressQuest(core::QuestTypes::ObtainHero, 5, 4);  // no rarity rule for heroes
  // One grant of 2 rare and 3 common units: a rare unit quest advances by its 2, once.
  quests->ProgressCardGains({{1, "f", 2}, {0, "f", 3}}, {});
  // Only the 2 copies of rarity 1 count for this quest; the 3 of rarity 0 do not. The card quest
  // takes both on top of its earlier 3, so 3 + 2 + 3 = 8, and the 5 heroes are not in that sum.
  EXPECT_EQ(unit1.amount, 2);
  EXPECT_EQ(sub(2), 2);
  EXPECT_EQ(card2.amount, 8);  // every unit copy
  // Writing the amount directly tells the panel nothing, so another progress call is needed before
  // the pin is counted again. This quest is then at 10 of 10, while the plain card quest is still
  // at 8.
  unit1.amount = 10;
  quests->ProgressQuest(core::QuestTypes::Kill, 1);  // a recount
  EXPECT_EQ(panel.pin, 1);
  // An entry that is no object is skipped, as above, but an object that lacks its fields raises an
  // exception.
  EXPECT_THROW(quests->InitializeQuestLobbyData(json::array({json{{"quest_type", 0}}})), std::exception);
}

TEST(ThemedShop, TheLastThreeUnlockedGemOffersShow) {
  mtd::test::UiWorld world;
  auto* shop = world.runtime.CreateGameObject("Shop")->AddComponent<ThematicLiveOpsShopManager>();
  RecordingShop panel;
  shop->Bind(&panel, {});
  json gems = json::array();
  for (int i = 0; i < 6; ++i)
    gems.push_back({{"limit", 0}, {"price", 10 * (i + 1)}, {"rewards", json::array({{{"type", 20}, {"rarity", 0}, {"amount", 1}}})}});
  shop->InitializeShopLobbyData(json::array(), gems);
  auto unlock = [&](std::vector<bool> on) {
    json list = json::array();
    for (bool b : on) list.push_back({{"claim_count", 0}, {"unlocked", b}});
    // The user's list matches the lobby's offers by position, so the helper must be given one flag
    // for each of the six offers.
    shop->InitializeShopUserData({{"gem_offers", list}}, 0);
    shop->InitializeGemOffers();
  };
  unlock({true, false, true, true, true, true});  // five unlocked: the 3rd, 4th and 5th of them
  // The tiles carry positions in the full list of offers, not among the unlocked ones. With 0, 2,
  // 3, 4 and 5 unlocked, the last three are 3, 4 and 5.
  EXPECT_EQ(panel.tiles, (std::vector<int32_t>{3, 4, 5}));
  unlock({false, true, false, false, false, true});  // two: both shown, the set-up goes on
  EXPECT_EQ(panel.tiles, (std::vector<int32_t>{1, 5}));
  EXPECT_THROW(shop->InitializeShopUserData({{"gem_offers", json::array({json{{"unlocked", true}}})}}, 0), std::exception);
}

// ---- The controller over the shipped event ----

json ShippedLobbyEvent() {
  // The controller tests run on the game's own data files, so the amounts they expect (12 soft
  // currency, 40 hard currency, 30 pass tokens, 4 collection items) must change together with
  // those files.
  const json lobby = json::parse(std::ifstream(test_support::SourcePath("data/lobby/lobby_config.json")));
  for (const auto& e : lobby["events"])
    if (e.value("type", 0) == 5) return e;
  return json();
}
json ShippedPlayerEvent() {
  const json player = json::parse(std::ifstream(test_support::SourcePath("data/backend/player.json")));
  // Player events are stored by id in an object, while the lobby has them in an array. The
  // is_object check keeps value() away from entries that are no objects, on which it would throw.
  for (const auto& [id, e] : player["event_data"].items())
    if (e.is_object() && e.value("type", 0) == 5) return e;
  return json();
}

struct ControllerWorld {
  // Times are in milliseconds. The default now falls while the shipped event is running: its end,
  // 1'801'000'000'000, is 2'000'000'000 ms later, about 23 days. Calling Load again adds a further
  // manager to the same world and leaves the earlier one in place.
  ThematicLiveOpsManager& Load(const json& lobby, const json& player, int64_t now = 1'799'000'000'000) {
    auto* m = world.runtime.CreateGameObject("ThematicLiveOpsManager")->AddComponent<ThematicLiveOpsManager>();
    ThematicLiveOpsManager::Hooks hooks;
    hooks.player = &core::User::Instance;
    // The hooks hold a pointer to this object, so it must not be copied or moved once an event is
    // loaded.
    hooks.queueAnnouncement = [this](const std::string& t) { announcements.push_back(t); };
    hooks.queueStarted = [this](const std::string& t) { started.push_back(t); };
    hooks.showFloatingText = [this](const std::string& t) { floating.push_back(t); };
    hooks.showUnlocksAtArena = [this] { floating.push_back("UNLOCKSATARENAX"); };
    hooks.highestArena = [this] { return arena; };
    // The shop gets no view. Its currency is still kept and credited, as the tests read it from
    // the manager itself.
    m->Build({&entry, &pass, &roulette, &collection, nullptr, &quests}, std::move(hooks), {});
    m->StartUp(lobby, player, now);
    return *m;
  }
  // Looked up anew at each use, so after a second Load a test gets the service as it is then.
  core::ThematicRewardHooks* Credits() { return core::Service<core::ThematicRewardHooks>::Get(world.runtime); }
  // The views first: they outlive the world, whose manager keeps calling them until it goes.
  RecordingEntry entry;
  RecordingPass pass;
  RecordingRoulette roulette;
  RecordingCollection collection;
  RecordingQuests quests;
  mtd::test::UiWorld world;
  std::vector<std::string> announcements, started, floating;
  int32_t arena = 0;
};

TEST(ThemedController, TheShippedEventSetsUpEveryBlockAndCreditsOnlyAmountsAboveZero) {
  LogCapture log;
  ControllerWorld w;
  auto& m = w.Load(ShippedLobbyEvent(), ShippedPlayerEvent());
  EXPECT_EQ(log.Count("Error on event"), 0) << (log.lines.empty() ? "" : log.lines.back());
  EXPECT_TRUE(m.started);
  EXPECT_FALSE(w.entry.grey);
  EXPECT_EQ(w.entry.soft, "12 Snowflakes");
  EXPECT_EQ(w.started.size(), 1u);  // "popup_shown" false: the started popup, at once
  EXPECT_EQ(m.pass().expirationDate, 1'801'000'000'000);  // the pass knows its end
  ASSERT_EQ(LiveOpsResourceManager::Instance, &m.resources());
  EXPECT_EQ(m.resources().SoftCurrencyTooltipText, "Snowflakes spin the festival roulette.");
  EXPECT_EQ(LiveOpsResourceManager::GetCollectionName(2), "Epic Collection");
  EXPECT_EQ(LiveOpsResourceManager::GetCollectionName(3), "");
  EXPECT_EQ(w.pass.dateText, 1'801'000'000'000);
  for (auto* credits : {w.Credits()}) {
    ASSERT_NE(credits, nullptr);
    // These amounts must change no balance. If the -2 got through, the shop would read 38 below
    // instead of 40.
    credits->SoftCurrencyGained(0, "s", "ss");
    credits->HardCurrencyGained(-2, "s", "ss");
    credits->EventTokenGained(0);
    credits->CollectionCardGained(0, 0, "s", "ss");
  }
  EXPECT_EQ(m.roulette().GetRouletteCurrency(), 12);
  EXPECT_EQ(m.shop().GetCurrency(), 40);
  EXPECT_EQ(m.pass().tokenCount, 30);
  EXPECT_EQ(m.collection().ornamentResource[0], 4);
  // 12 + 3 = 15 has to appear both in the roulette and on the menu entry. The 2 collection items
  // join the 4 already held and fill the set of six, which the panel shows at once without a new
  // load.
  w.Credits()->SoftCurrencyGained(3, "s", "ss");
  w.Credits()->CollectionCardGained(0, 2, "s", "ss");
  EXPECT_EQ(m.roulette().GetRouletteCurrency(), 15);
  EXPECT_EQ(w.entry.soft, "15 Snowflakes");
  EXPECT_TRUE(w.collection.complete[0]);
  // The first open of this pass on the phone stores its id and its end date (two 32-bit halves).
  m.OpenEventPanel();
  auto& settings = w.world.runtime.settings();
  EXPECT_EQ(settings.GetString("LIVE_OPS_PASS_ID"), "1798400000000");
  // Each half is made unsigned before it is widened. Otherwise a low half with its top bit set
  // would be extended with ones and spoil the high half. Here the halves are 419 and
  // 1'408'702'976.
  const int64_t end = (static_cast<int64_t>(static_cast<uint32_t>(settings.GetInt("LIVE_OPS_EXP_DATE_highBits"))) << 32) |
                      static_cast<uint32_t>(settings.GetInt("LIVE_OPS_EXP_DATE_lowBits"));
  EXPECT_EQ(end, 1'801'000'000'000);
  // "popup_shown" true: no started popup.
  json shown = ShippedPlayerEvent();
  shown["popup_shown"] = true;
  w.Load(ShippedLobbyEvent(), shown);
  EXPECT_EQ(w.started.size(), 1u);
}

TEST(ThemedController, BeforeTheStartTheEntryIsGreyAndNothingElseIsSetUp) {
  // The two cases show which message a tap gives before the start. At arena 4 the player is told
  // when the event starts; at arena 3 the arena requirement comes first. They also cover the
  // announcement, which is queued only when it has not been shown yet.
  const struct {
    int32_t arena;
    bool announcementShown;
    const char* floating;
  } cases[] = {{4, false, "Starts in "}, {3, true, "UNLOCKSATARENAX"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arena);
    ControllerWorld w;
    w.arena = c.arena;
    json player = ShippedPlayerEvent();
    // The start lies 100'000'000 ms after the load time, a little under 28 hours.
    player["start_date"] = 1'799'100'000'000;
    player["announcement_shown"] = c.announcementShown;
    auto& m = w.Load(ShippedLobbyEvent(), player, 1'799'000'000'000);
    EXPECT_TRUE(w.entry.grey);
    EXPECT_FALSE(w.entry.infos);
    EXPECT_EQ(w.announcements.size(), c.announcementShown ? 0u : 1u);
    EXPECT_TRUE(w.started.empty());
    // Stops the test if no tap handler was set, since calling an empty std::function throws.
    ASSERT_TRUE(w.entry.tap);
    w.entry.tap();
    ASSERT_EQ(w.floating.size(), 1u);
    // rfind from position 0 tests the beginning of the text, so the part after "Starts in " is
    // left open.
    EXPECT_EQ(w.floating[0].rfind(c.floating, 0), 0u) << w.floating[0];
    w.Credits()->SoftCurrencyGained(5, "s", "ss");  // no hook is bound before the start
    EXPECT_EQ(m.roulette().GetRouletteCurrency(), 0);
    m.OpenEventPanel();
    EXPECT_FALSE(m.eventPanelOpen);
  }
}

TEST(ThemedController, FailingBlocksAreLoggedAndTheRestSetsUp) {
  LogCapture log;
  ControllerWorld w;
  json lobby = ShippedLobbyEvent();
  // Taking away these two keys makes the pass and the collection fail in their set-up. Each
  // failure has to be caught on its own, or the blocks that come later would never be reached.
  lobby.erase("event_pass_road");
  lobby.erase("collections");
  auto& m = w.Load(lobby, ShippedPlayerEvent());
  EXPECT_EQ(log.Count("Live Ops Pass"), 1);
  EXPECT_EQ(log.Count("Error on event pass"), 1);
  EXPECT_EQ(log.Count("Live Ops Collection"), 1);
  EXPECT_EQ(log.Count("Error on event roulette"), 0);
  EXPECT_EQ(m.roulette().GetRouletteCurrency(), 12);          // the roulette after the pass
  EXPECT_EQ(m.quests().ThematicLiveOpsBaseQuests.size(), 2u);  // the quests after the collection
  // Read before the credit, so the comparison holds whatever the failed set-up left in the pass.
  const int32_t tokens = m.pass().tokenCount;
  w.Credits()->EventTokenGained(10);  // the failed blocks' hooks stay unbound
  w.Credits()->CollectionCardGained(0, 6, "s", "ss");
  EXPECT_EQ(m.pass().tokenCount, tokens);
  EXPECT_EQ(m.collection().ornamentResource[0], 0);
}

TEST(ThemedController, ASecondLoadLeavesOneHandlerBound) {
  ControllerWorld w;
  auto& first = w.Load(ShippedLobbyEvent(), ShippedPlayerEvent());
  auto& second = w.Load(ShippedLobbyEvent(), ShippedPlayerEvent());
  w.Credits()->HardCurrencyGained(5, "s", "ss");
  // Both managers are still alive at this point. If the first one had stayed bound, the 5 would
  // have reached it too and it would read 45.
  EXPECT_EQ(first.shop().GetCurrency(), 40);
  EXPECT_EQ(second.shop().GetCurrency(), 45);
  EXPECT_EQ(ThematicLiveOpsManager::Instance(), &second);
}

// ---- Against the local backend ----

struct RecordingGrant final : core::RewardGrantServices {
  // Keeps a grant as one line of text. When the data has a "rewards" field, just its content is
  // written, otherwise the whole data. The variant without popups writes its data unchanged, so
  // there the expected text still has the "rewards" wrapper.
  void ParseRewards(const json& data, const std::string&, const std::string& sub, bool, bool, bool) override {
    calls.push_back("popups " + sub + " " + data.value("rewards", data).dump());
  }
  int32_t ParseRewardsWithRewardAmount(const json& d, const std::string& s, const std::string& ss, bool a, bool b,
                                       bool c) override {
    ParseRewards(d, s, ss, a, b, c);
    return 1;
  }
  void ParseRewardsWithoutPopup(const json& data, const std::string&, const std::string& sub, bool) override {
    calls.push_back("no popup " + sub + " " + data.dump());
  }
  void ParseRewardsOutsideMainMenu(const json&, const std::string&, const std::string&) override {}
  void SetConfigs(bool) override {}
  void ResetConfigs() override {}
  void SetOnPopupEnded(std::function<void()>) override {}
  std::vector<std::string> calls;
};

// The order of the set-up matters: signing up creates the account that Store changes, the login
// after it reads the changed state, and the manager is built on the result.
struct ThemedFlowWorld {
  // `state`: SQLite json_set pairs on the stored themed state, applied before the next login.
  explicit ThemedFlowWorld(const std::string& state = {}) {
    f.SignUp();
    if (!state.empty()) Store(state);
    Relogin();
    core::Service<core::RewardGrantServices>::Provide(f.world.runtime, grant);
    Build();
  }
  void Store(const std::string& pairs) {
    // Writes to the backend's database file directly, so the player data already loaded on the
    // client stays as it was until the next login. The pairs go into the SQL as they stand, so
    // text values need their own quotes.
    backend::local::SqliteDb db(f.world.folder + "/backend.sqlite");
    db.Exec("UPDATE accounts SET player=json_set(player, " + pairs + ")");
  }
  void Relogin() {
    f.world.nowMs += 61'000;
    f.NewController();
    f.flow->Start();
    // Ends on the menu or on the login options, so a login that fails does not keep the wait
    // going.
    f.Wait([&] { return f.flow->menuFlow().menuLoads > 0 || f.flow->signInFlow().loginOptionsPanel; });
  }
  void Build() {
    m = f.world.runtime.CreateGameObject("ThematicLiveOpsManager")->AddComponent<ThematicLiveOpsManager>();
    ThematicLiveOpsManager::Hooks hooks;
    // The user, and the flow below, are looked up at each call and not captured as pointers,
    // because Relogin sets up a new controller while a built manager lives on.
    hooks.player = [this] { return f.world.user; };
    hooks.showFloatingText = [this](const std::string& t) { floating.push_back(t); };
    hooks.gems = [this] { return f.world.user->Gem; };
    m->Build({nullptr, &pass, &roulette, nullptr, &shop, nullptr}, std::move(hooks), [this] { return f.flow.get(); });
    // Started without arguments, unlike in ControllerWorld, so the event comes from what the login
    // brought.
    m->StartUp();
  }
  size_t Requests(const std::string& route) const {
    return f.world.backend->CountRequests("/api/user/events/thematic-liveops/" + route);
  }
  void Await(platform::task::Task<void> task) { f.world.Await(std::move(task)); }

  // The views first: they outlive the world, whose manager keeps calling them until it goes.
  RecordingPass pass;
  RecordingRoulette roulette;
  RecordingShop shop;
  client::FlowWorld f;
  std::shared_ptr<RecordingGrant> grant = std::make_shared<RecordingGrant>();
  std::vector<std::string> floating;
  ThematicLiveOpsManager* m = nullptr;
};

// Opens a quote that it does not close. The caller appends the field and the closing quote, so
// adding "soft_currency', 10" gives the path '$.event_data.winter_festival.soft_currency' and the
// value 10.
constexpr const char* kState = "'$.event_data.winter_festival.";

TEST(ThemedFlow, TenSpinsGrantTenResultsWithoutPopupsAndTheProgressIsKept) {
  ThemedFlowWorld w(std::string(kState) + "soft_currency', 10");
  ASSERT_TRUE(w.m->started);
  w.Await(w.m->roulette().SpinRequest(10));
  EXPECT_EQ(w.roulette.shown, 10u);
  EXPECT_EQ(std::count_if(w.grant->calls.begin(), w.grant->calls.end(),
                          [](const std::string& c) { return c.rfind("no popup Thematic Live Ops Spin", 0) == 0; }),
            10);
  EXPECT_GE(w.roulette.shownIndex, 0);
  EXPECT_EQ(w.m->roulette().GetRouletteCurrency(), 0);
  EXPECT_EQ(w.m->roulette().totalSpinCount, 10);
  EXPECT_TRUE(w.roulette.claimButton);  // 10 spins reach the first milestone
  // A new login reads what the backend kept.
  w.Relogin();
  // Reads the user's data and not the manager, which was not built again after this login and
  // still holds its own counts.
  EXPECT_EQ(w.f.world.user->ThematicLiveOpsUserData["current_spin_count"], 10);
  EXPECT_EQ(w.f.world.user->ThematicLiveOpsUserData["soft_currency"], 0);
}

TEST(ThemedFlow, PassAndGrindClaimsOneLevelAtATime) {
  // 30 tokens reach the first tier (0 tokens); 440 reach the last tier (440) and no grind level.
  ThemedFlowWorld w;
  ASSERT_TRUE(w.m->pass().IsClaimable(0, false));
  w.Await(w.m->pass().ClaimSend(0, "", 0, false));
  EXPECT_EQ(w.m->pass().StateAt(0, false), S::Claimed);
  EXPECT_EQ(w.grant->calls.back(), "popups Thematic Live Ops Pass {\"gold\":80}");
  EXPECT_TRUE(w.pass.clickable);
  // Two grind levels reached (last tier 440, step 100): one claimed sends, both claimed does not.
  w.Store(std::string(kState) + "event_pass.token', 640, " + kState + "event_pass.collected_grind_reward_count', 1");
  // Store changes the database alone, so it takes a login to bring the new values to the client
  // and a new manager to read them.
  w.Relogin();
  w.Build();
  w.Await(w.m->pass().ClaimGrindReward());
  EXPECT_EQ(w.Requests("grind-collect"), 1u);
  EXPECT_EQ(w.m->pass().claimedGrindCount, 2);
  w.Await(w.m->pass().ClaimGrindReward());
  // (640 - 440) / 100 gives 2 grind levels and both are claimed now, so the refusal comes on the
  // client and the request count stays at 1.
  EXPECT_EQ(w.Requests("grind-collect"), 1u);
  EXPECT_EQ(w.floating.back(), "Not Enough Tokens");
}

TEST(ThemedFlow, RefusedRequestsChangeNothingAndLeaveTheButtonsUsable) {
  ThemedFlowWorld w;
  const int32_t gems = w.f.world.user->Gem;
  // The backend's state moves on without the phone: every request is refused.
  w.Store(std::string(kState) + "soft_currency', 0, " + kState + "event_pass.ep_rewards[0]', json('true'), " + kState +
          "is_currency_ad_watched', json('true'), '$.gem', 0");
  // The client still believes in its 12 tokens, the unclaimed tier, its gems and the unwatched ad.
  // Its own checks therefore pass, and it is the backend that refuses, which the request counts at
  // the end confirm.
  w.Await(w.m->roulette().SpinRequest(1));
  EXPECT_EQ(w.m->roulette().GetRouletteCurrency(), 12);
  EXPECT_EQ(w.m->roulette().totalSpinCount, 0);
  EXPECT_EQ(w.roulette.interactable, (std::vector<bool>{false, true}));
  w.Await(w.m->pass().ClaimSend(0, "", 0, false));
  EXPECT_EQ(w.m->pass().StateAt(0, false), S::Waiting);
  EXPECT_TRUE(w.pass.clickable);
  w.Await(w.m->roulette().BuyRouletteTokenWithGem(0));
  w.Await(w.m->roulette().GetRouletteTokenWithAd());
  EXPECT_FALSE(w.m->roulette().adWatched);
  EXPECT_EQ(w.f.world.user->Gem, gems);
  EXPECT_TRUE(w.grant->calls.empty());
  for (const char* route : {"roulette/spin", "pass-collect", "roulette/buy-currency", "roulette/ad-currency"})
    EXPECT_EQ(w.Requests(route), 1u) << route;
}

TEST(ThemedFlow, ExchangeSubQuestClaimAndALimitedOffer) {
  ThemedFlowWorld w(std::string(kState) + "collection.\"0_silver\".count', 12, " + kState + "quests', json('" +
                    R"([{"id": "c1", "quest_type": 1, "is_locked": false, "amount": 0, "subquests": [
                       {"id": "s1", "type": 62, "required_amount": 1, "amount": 1, "reward": {"gold": 5}}]}])" + "'), " +
                    kState + "hard_currency', 60");
  auto& collection = w.m->collection();
  EXPECT_EQ(collection.ornamentResource[0], 12);
  w.Await(collection.ClaimSend(0));
  // One exchange uses up one set: 12 - 6 = 6.
  EXPECT_EQ(collection.ornamentResource[0], 6);
  EXPECT_EQ(w.grant->calls.back(), "no popup Thematic Live Ops Card Exchange {\"rewards\":{\"thematic_event_rewards\":{\"token\":40}}}");
  auto& quests = w.m->quests();
  ASSERT_EQ(quests.ThematicLiveOpsCompositeQuests.size(), 1u);
  w.Await(quests.CompleteEventQuest("c1", "s1"));
  // Claiming the sub-quest also moves its parent on from 0 to 1.
  EXPECT_EQ(quests.ThematicLiveOpsCompositeQuests[0].quest->amount, 1);
  EXPECT_TRUE(quests.ThematicLiveOpsCompositeSubQuests[0].quest->isCompleted);
  // The limited card offer (limit 3) for 60 ice crystals: bought with exactly 60, refreshed; the gold offer is not limited.
  w.Await(w.m->shop().PurchaseShopItemByCurrency(0));
  EXPECT_EQ(w.m->shop().GetCurrency(), 0);
  // The one refresh is for offer 0, and its claim count is already up to 1 out of the limit of 3.
  EXPECT_EQ(w.shop.refreshed, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}}));
}

}  // namespace
}  // namespace meta::liveops
