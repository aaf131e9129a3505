// The themed event's screens over its managers and the local backend: the
// pass road (rows from the tiers and a pool that grows, the reward looks, the
// state table, time texts, the pictures of the shipped kinds, the first-open
// showcase, claims tapped on the road), the quest tab (populate, progress, premium lock and unlock, claims,
// an unknown reward) and the collection (ornament counts, complete and grey
// boxes, the once-per-scene opening, exchanges, the completed-set popup).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "backend/local/sqlite_db.h"
#include "battle/screen/battle_art.h"
#include "battle/screen/tooltip.h"
#include "core/constants.h"
#include "menu/progression/event_quest_rows.h"
#include "menu/progression/quest_rows.h"
#include "menu/liveops/thematic_collection_panel.h"
#include "menu/liveops/thematic_pass_panel.h"
#include "menu/liveops/thematic_pass_popups.h"
#include "menu/liveops/thematic_quest_panel.h"
#include "meta/liveops/thematic_liveops_manager.h"
#include "menu/progression/season_pass_ui_item.h"
#include "menu/progression/season_pass_widgets.h"
#include "platform/base/log.h"
#include "platform/task/awaitables.h"
#include "platform/render/atlas_file.h"
#include "platform/task/task.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widgets.h"
#include "tests/menu/liveops/login_test_world.h"
#include "tests/support/log_capture.h"
#include "tests/support/source_files.h"

namespace menu::liveops {

using menu::liveops::CollectionCompletedPopup;
using menu::liveops::EventPassShopButton;
using menu::liveops::LiveOpsPassBuyPanel;
using menu::liveops::LiveOpsPassInfoPanel;
using menu::liveops::PassReward;
using menu::liveops::RewardState;
using menu::liveops::ThematicLiveOpsCollectionPanel;
using menu::liveops::ThematicLiveOpsPassPanel;
using menu::liveops::ThematicLiveOpsQuestPanel;
using menu::liveops::ThemedPassTimeLeftText;
namespace {

using meta::liveops::ThematicLiveOpsManager;
using nlohmann::json;
using S = RewardState;

constexpr const char* kState = "'$.event_data.winter_festival.";

using test_support::LogCapture;

// The shell and the event's screens over the signed-up player's themed
// state; `state` holds SQLite json_set pairs applied before a second login.
struct ThemedScreensWorld : testing::LoginWorld {
  explicit ThemedScreensWorld(const std::string& state = {}) {
    if (!state.empty()) {
      backend::local::SqliteDb db(f.world.folder + "/backend.sqlite");
      db.Exec("UPDATE accounts SET player=json_set(player, " + state + ")");
      Restart();
    }
    auto& overlay = shell->OverlayRoot();
    pass = ThematicLiveOpsPassPanel::Create(overlay, {});
    collection = ThematicLiveOpsCollectionPanel::Create(overlay);
    quests = ThematicLiveOpsQuestPanel::Create(overlay);
    m = f.world.runtime.CreateGameObject("ThematicLiveOpsManager")->AddComponent<ThematicLiveOpsManager>();
    m->Build({nullptr, pass, nullptr, collection, nullptr, quests}, {.player = [this] { return f.world.user; }},
             [this] { return f.flow.get(); });
    m->StartUp();
  }
  size_t Requests(const std::string& route) {
    return f.world.backend->CountRequests("/api/user/events/thematic-liveops/" + route);
  }
  void Settle() {
    f.Wait([&] { return !m->pass().busy() && !m->quests().busy() && !m->collection().busy(); });
    f.Run(0.1);
  }

  ThematicLiveOpsPassPanel* pass = nullptr;
  ThematicLiveOpsCollectionPanel* collection = nullptr;
  ThematicLiveOpsQuestPanel* quests = nullptr;
  ThematicLiveOpsManager* m = nullptr;
};

PassReward Reward(int32_t type, int32_t amount, int32_t tokens) {
  PassReward r;
  r.rewardType = type;
  r.amount = amount;
  r.tokenCount = tokens;
  return r;
}

// ---- The pass road ----

TEST(ThemedPassRoad, TheShippedRoadGrowsThePoolAndShowsItsLevelsAndClaim) {
  ThemedScreensWorld w;
  auto& road = *w.pass;
  // Twelve tiers for a pool of ten: the pool grew, every tier has its row.
  ASSERT_EQ(road.rewardCount, 12);
  ASSERT_EQ(road.uiItems.size(), 12u);
  ASSERT_EQ(road.passItems.size(), 12u);
  EXPECT_EQ(road.row(0).levelText().text(), "1");
  EXPECT_EQ(road.row(11).levelText().text(), "12");
  // Only the last row is taller and has no separators.
  EXPECT_FLOAT_EQ(road.row(11).rectTransform().sizeDelta().y, menu::progression::SeasonPassUIItem::kHeight + 60);
  EXPECT_FLOAT_EQ(road.row(10).rectTransform().sizeDelta().y, menu::progression::SeasonPassUIItem::kHeight);
  EXPECT_FALSE(road.row(11).separatorsShown());
  EXPECT_TRUE(road.row(10).separatorsShown());
  // 30 tokens: tier 1 (0 tokens) waits on the free track, the next level needs 40.
  EXPECT_EQ(road.claimPinAt(), (std::pair<bool, int32_t>{false, 0}));
  EXPECT_EQ(road.levelTextValue(), "2");
  EXPECT_EQ(road.sliderTextValue(), "30/40");
  EXPECT_TRUE(road.row(1).lockShown(false));
  // The shipped rewards' texts: 2 snowflakes, 10 ice crystals, 6 unit cards.
  EXPECT_EQ(road.row(1).amountText(false).text(), "2");
  EXPECT_EQ(road.row(0).amountText(true).text(), "10");
  EXPECT_EQ(road.row(3).amountText(false).text(), "<size=46>x</size>6");
  // The grind tile is not the manager's to show; the claim-all never shows.
  EXPECT_FALSE(road.claimAllButtonWidget().gameObject().activeSelf());
  EXPECT_EQ(road.claimAllButtonWidget().onClick.listenerCount(), 0);
}

TEST(ThemedPassRoad, RewardLooksStatesAndTexts) {
  ThemedScreensWorld w;
  // Its own parent: the event's road has the same object names.
  auto* holder = platform::ui::CreateUiObject("Standalone", &w.shell->OverlayRoot());
  platform::ui::Rt(*holder).Stretch();
  auto& road = *ThematicLiveOpsPassPanel::Create(platform::ui::Rt(*holder), {});
  const std::vector<PassReward> free = {Reward(0, 9999, 0),  Reward(0, 10000, 10), Reward(0, 49999, 20),
                                        Reward(0, 50000, 30), Reward(17, 1, 40),   Reward(17, 2, 50),
                                        Reward(99, 1, 60)};
  std::vector<PassReward> premium(free.size(), Reward(1, 5, 0));
  std::vector<std::tuple<int32_t, std::string, int32_t, bool>> claims;
  road.InitializeButtons(
      free, premium,
      [&](int32_t i, std::string rarity, int32_t tokens, bool isPremium) -> platform::task::Task<void> {
        claims.emplace_back(i, rarity, tokens, isPremium);
        co_return;
      },
      {});
  // Seven tiers: the pool's other rows stay as they were made (hidden).
  EXPECT_EQ(road.rewardCount, 7);
  EXPECT_TRUE(road.row(6).rectTransform().gameObject().activeSelf());
  EXPECT_FALSE(road.row(7).rectTransform().gameObject().activeSelf());
  struct Case {
    int32_t tier;
    float scale, dx;  // the icon's size against the plain size, its move right
    std::string amount;  // "" the amount text is off
    float amountDy;      // the amount text's move down
  };
  const Case cases[] = {{0, 1, 0, "9999", 0},  {1, 1.2f, 2, "10000", 0}, {2, 1.2f, 2, "49999", 0},
                        {3, 1, 0, "50000", 0}, {4, 1, 0, "", 0},         {5, 1, 0, "2", 40}};
  const auto plain = road.row(0).GetIconTransform(false).sizeDelta();
  const auto baseIcon = road.row(0).GetIconTransform(false).anchoredPosition().x;
  const float baseText = road.row(6).amountText(false).rectTransform().anchoredPosition().y;
  for (const Case& c : cases) {
    auto& row = road.row(c.tier);
    EXPECT_FLOAT_EQ(row.GetIconTransform(false).sizeDelta().x, plain.x * c.scale) << c.tier;
    EXPECT_FLOAT_EQ(row.GetIconTransform(false).anchoredPosition().x, baseIcon + c.dx) << c.tier;
    EXPECT_EQ(row.amountText(false).gameObject().activeSelf(), !c.amount.empty()) << c.tier;
    if (!c.amount.empty()) {
      EXPECT_EQ(row.amountText(false).text(), c.amount) << c.tier;
    }
    EXPECT_FLOAT_EQ(row.amountText(false).rectTransform().anchoredPosition().y, baseText - c.amountDy) << c.tier;
  }
  // A kind no tile shows leaves the track empty.
  EXPECT_FALSE(road.row(6).GetIconTransform(false).gameObject().activeSelf());

  // Premium first, then free: with both waiting on tier 1 the pin ends on the free track.
  auto states = [](std::vector<PassReward> list, std::vector<S> s) {
    for (size_t i = 0; i < s.size(); ++i) list[i].reward_state = static_cast<int32_t>(s[i]);
    return list;
  };
  road.SetButtonStates(states(free, {S::Waiting, S::Claimed, S::CantClaim, S::InQueue, S::CantClaim, S::CantClaim}),
                       states(premium, {S::Waiting, S::FreeCantClaim, S::FreeCantClaim, S::FreeCantClaim}));
  EXPECT_EQ(road.claimPinAt(), (std::pair<bool, int32_t>{false, 0}));
  EXPECT_TRUE(road.row(1).claimedShown(false));
  EXPECT_FALSE(road.row(1).lockShown(false));
  EXPECT_TRUE(road.row(1).lockShown(true));
  EXPECT_TRUE(road.row(1).tokenIsGold());  // FreeCantClaim keeps the badge the free track gave
  EXPECT_TRUE(road.row(2).lockShown(false));
  EXPECT_FALSE(road.row(2).tokenIsGold());
  EXPECT_FALSE(road.row(3).lockShown(false));
  road.SetButtonState(3, static_cast<S>(7), false, false);  // outside the table: nothing changes
  EXPECT_FALSE(road.row(3).lockShown(false));

  // A locked currency reward shows its tooltip and is still handed to the claim.
  road.OpenPanel(false);
  ASSERT_TRUE(w.Tap(road.row(4).rewardButton(false).gameObject()));
  EXPECT_TRUE(road.tooltipWidget().isOpen());
  ASSERT_EQ(claims.size(), 1u);
  EXPECT_EQ(claims[0], std::make_tuple(4, std::string("Common"), 40, false));

  // A level spanning no tokens shows a full bar.
  road.SetSlider(40, 40, 40);
  EXPECT_FLOAT_EQ(road.sliderValue(), 1);
  EXPECT_EQ(road.sliderTextValue(), "0/0");
  const std::pair<int64_t, std::string> times[] = {{0, ""}, {59'999, "59s"}, {60'000, "0h 01m"}, {86'400'000, "1d 0h"}};
  for (const auto& [ms, text] : times) EXPECT_EQ(ThemedPassTimeLeftText(ms), text) << ms;
}

// The top bar: the rules and token buttons draw the information mark, and
// every part of the bar stands inside it, clear of the road below.
TEST(ThemedPassRoad, TheTopBarsPartsStayInTheBarAndTheRulesButtonIsTheInfoMark) {
  ThemedScreensWorld w;
  auto* holder = platform::ui::CreateUiObject("Standalone", &w.shell->OverlayRoot());
  platform::ui::Rt(*holder).Stretch();
  auto* panel = ThematicLiveOpsPassPanel::Create(platform::ui::Rt(*holder), {});
  ASSERT_NE(panel, nullptr);
  w.f.Run(0.1);
  // The object at `path` (names joined by "/") below the screen.
  auto find = [&](const std::string& path) -> platform::engine::GameObject* {
    platform::engine::GameObject* at = &holder->transform().GetChild(0)->gameObject();
    size_t from = 0;
    while (at && from <= path.size()) {
      const size_t to = std::min(path.find('/', from), path.size());
      const std::string name = path.substr(from, to - from);
      platform::engine::GameObject* next = nullptr;
      for (int i = 0; i < at->transform().childCount() && !next; ++i)
        if (at->transform().GetChild(i)->gameObject().name == name) next = &at->transform().GetChild(i)->gameObject();
      at = next;
      from = to + 1;
    }
    EXPECT_NE(at, nullptr) << path;
    return at;
  };
  const std::string info = battle::screen::MenuMarkSprite(platform::ui::UiSystem::Of(w.f.world.runtime).sprites(),
                                                          battle::screen::MenuMark::Info);
  for (const char* button : {"TopPanel/RulesButton", "TopPanel/TokenButton"}) {
    auto* o = find(button);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->GetComponent<platform::ui::Image>()->sprite(), info) << button;
    EXPECT_EQ(o->GetComponentInChildren<platform::ui::Text>(true)->text(), "") << button;
  }
  auto rect = [&](const std::string& path) {
    auto* o = find(path);
    return o ? platform::ui::Rt(*o).ScreenRect() : platform::ui::Rect{};
  };
  // With the claim-all button and without it: the parts stay in the bar,
  // the road starts at the bar's lower edge, and the bar keeps no empty
  // band under its lowest shown part.
  for (const bool claimAll : {false, true, false}) {
    SCOPED_TRACE(claimAll ? "claim-all shown" : "claim-all hidden");
    panel->SetClaimAllButtonActive(claimAll);
    w.f.Run(0.1);
    const auto bar = rect("TopPanel"), road = rect("Road");
    EXPECT_NEAR(road.yMax(), bar.y, 0.5f) << "the road starts at the bar";
    float lowest = bar.yMax();
    for (const char* part : {"RulesButton", "TokenButton", "CloseButton", "LevelText", "SliderBackground", "NameText",
                             "ExpirationDateText", "ClaimAllButton"}) {
      auto* o = find(std::string("TopPanel/") + part);
      ASSERT_NE(o, nullptr);
      if (!o->activeSelf()) continue;  // the screen itself stays closed here
      const auto r = rect(std::string("TopPanel/") + part);
      lowest = std::min(lowest, r.y);
      EXPECT_TRUE(bar.Contains(r.min()) && bar.Contains(r.max())) << part << " leaves the top bar";
      EXPECT_FALSE(r.Overlaps(road)) << part << " is drawn over the road";
    }
    EXPECT_EQ(find("TopPanel/ClaimAllButton")->activeSelf(), claimAll);
    EXPECT_LT(lowest - bar.y, 60) << "an empty band under the bar's parts";
  }
}

TEST(ThemedPassRoad, EveryTileOfTheShippedKindsDrawsThePicturesOfTheArt) {
  ThemedScreensWorld w;
  auto& sprites = platform::ui::UiSystem::Of(w.f.world.runtime).sprites();
  ASSERT_TRUE(platform::render::LoadAtlasFile(
      sprites, test_support::SourcePath(std::string("data/") + battle::screen::kArtCatalogue), "art"));
  auto* holder = platform::ui::CreateUiObject("Standalone", &w.shell->OverlayRoot());
  platform::ui::Rt(*holder).Stretch();
  auto& road = *ThematicLiveOpsPassPanel::Create(platform::ui::Rt(*holder), {});
  auto card = [](int32_t type, std::string id) {
    PassReward r = Reward(type, 4, 0);
    r.id = std::move(id);
    return r;
  };
  // Gold, gems, a chest, a unit, the snowflakes and the ice crystals, on both tracks.
  std::vector<PassReward> free = {Reward(0, 80, 0), Reward(1, 20, 0), card(2, "chest_legendary"),
                                  card(3, "unit_bolt"), Reward(17, 2, 0), Reward(18, 20, 0)};
  std::vector<PassReward> premium(free.rbegin(), free.rend());
  road.InitializeButtons(free, premium, nullptr, {});
  std::set<std::string> seen;
  for (int32_t tier = 0; tier < 6; ++tier)
    for (bool isPremium : {false, true}) {
      auto& icon = road.row(tier).GetIconTransform(isPremium);
      const std::string sprite = icon.gameObject().GetComponent<platform::ui::Image>()->sprite();
      EXPECT_TRUE(icon.gameObject().activeSelf()) << tier << (isPremium ? " premium" : " free");
      EXPECT_TRUE(sprites.Has(sprite)) << tier << (isPremium ? " premium" : " free") << ": \"" << sprite << "\"";
      seen.insert(sprite);
    }
  EXPECT_EQ(seen.size(), 6u) << "each kind its own picture";
}

TEST(ThemedPassRoad, TheFirstOpenShowcasesTheRoadAndLaterOpensJumpAtOnce) {
  ThemedScreensWorld w;
  auto& road = *w.pass;
  auto& button = road.row(0).rewardButton(false);
  w.m->OpenEventPanel();
  EXPECT_TRUE(road.shown());
  EXPECT_TRUE(road.showcaseAnimationRunning);
  EXPECT_EQ(w.f.world.runtime.settings().GetString(core::Constants::LIVE_OPS_PASS_ID), w.m->pass().eventId);
  // The delayed scroll keeps the road and its buttons still for 0.5 s, then scrolls for 2 s.
  w.f.Run(1.0);
  EXPECT_TRUE(road.snapping());
  EXPECT_FALSE(button.interactable());
  EXPECT_FALSE(road.closeButtonWidget().interactable());
  w.f.Run(2.0);
  EXPECT_FALSE(road.snapping());
  EXPECT_FALSE(road.showcaseAnimationRunning);
  EXPECT_TRUE(button.interactable());
  w.m->CloseEventPanel();
  EXPECT_FALSE(road.shown());
  // The same pass again: no showcase, the road is usable at once.
  w.m->OpenEventPanel();
  EXPECT_FALSE(road.showcaseAnimationRunning);
  w.f.Run(0.1);
  EXPECT_FALSE(road.snapping());
  EXPECT_TRUE(button.interactable());
}

TEST(ThemedPassRoad, ATappedRewardIsClaimedOnceOverHttp) {
  ThemedScreensWorld w;
  auto& road = *w.pass;
  w.m->OpenEventPanel();
  w.f.Run(3.0);
  auto& button = road.row(0).rewardButton(false);
  ASSERT_TRUE(w.Tap(button.gameObject()));
  // The rows stay unusable while the claim runs.
  EXPECT_TRUE(w.m->pass().busy());
  EXPECT_FALSE(button.interactable());
  w.Settle();
  EXPECT_EQ(w.Requests("pass-collect"), 1u);
  EXPECT_TRUE(road.row(0).claimedShown(false));
  EXPECT_EQ(road.claimPinAt().second, -1);
  EXPECT_EQ(w.grant->grants.size(), 1u);
  // A claimed reward taps through to the manager, which sends nothing.
  ASSERT_TRUE(w.Tap(button.gameObject()));
  w.Settle();
  EXPECT_EQ(w.Requests("pass-collect"), 1u);
}

// ---- The quest tab ----

std::string QuestState() {
  json quests = json::array({
      {{"id", "q_ready"}, {"quest_type", 0}, {"is_locked", false}, {"type", 62}, {"required_amount", 1}, {"amount", 1},
       {"reward", {{"gold", 5}}}},
      {{"id", "q_prog"}, {"quest_type", 0}, {"is_locked", false}, {"type", 62}, {"required_amount", 3}, {"amount", 0},
       {"reward", {{"gold", 5}}}},
      {{"id", "q_prem"}, {"quest_type", 0}, {"is_locked", false}, {"type", 62}, {"required_amount", 1}, {"amount", 1},
       {"is_premium", true}, {"reward", {{"gold", 5}}}},
      {{"id", "q_done"}, {"quest_type", 0}, {"is_locked", false}, {"type", 62}, {"required_amount", 1}, {"amount", 1},
       {"is_completed", true}, {"reward", {{"gold", 5}}}},
      {{"id", "q_odd"}, {"quest_type", 0}, {"is_locked", false}, {"type", 62}, {"required_amount", 9}, {"amount", 0},
       {"reward", {{"type", 99}, {"amount", 1}}}},
      {{"id", "c1"}, {"quest_type", 1}, {"is_locked", false}, {"amount", 0},
       {"subquests", json::array({{{"id", "s1"}, {"type", 62}, {"required_amount", 1}, {"amount", 1}, {"reward", {{"gold", 5}}}},
                                  {{"id", "s2"}, {"type", 62}, {"required_amount", 2}, {"amount", 0}, {"reward", {{"gold", 5}}}}})}},
  });
  // The lobby's own quests join the list at login; claimed here, they stay out of the counts.
  for (const char* id : {"tq_welcome", "tq_spin", "tq_match"}) quests.push_back({{"id", id}, {"is_completed", true}});
  return std::string(kState) + "quests', json('" + quests.dump() + "')";
}

TEST(ThemedQuestTab, PopulateProgressPremiumUnlockAndClaims) {
  LogCapture log;
  ThemedScreensWorld w(QuestState());
  auto& tab = *w.quests;
  w.m->quests().SetMainQuestPanel(true);
  // Claimed rows hide; the free ready quest and the ready sub-quest are counted, the premium one is locked.
  EXPECT_FALSE(tab.RowOf("q_done")->gameObject().activeSelf());
  EXPECT_TRUE(tab.RowOf("q_ready")->gameObject().activeSelf());
  auto ids = tab.ClaimableIds();
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::string>{"q_ready", "s1"}));
  EXPECT_EQ(tab.unclaimedQuestCount, 2);
  EXPECT_TRUE(tab.pinShown());
  EXPECT_EQ(tab.pinText(), "2");
  EXPECT_TRUE(tab.RowOf("q_prem")->lockedObj->activeSelf());
  EXPECT_TRUE(tab.RowOf("q_prem")->getPassButton->gameObject().activeSelf());
  // One unknown reward: that row's picture is empty, the rest of the tab is built; logged once.
  EXPECT_EQ(tab.RowOf("q_odd")->rewardAmount->text(), "");
  EXPECT_EQ(tab.RowOf("q_ready")->rewardAmount->text(), "5");
  EXPECT_EQ(log.Count("rows cannot show"), 1);

  // Progress makes q_prog and s2 ready: each is counted once, however often it moves.
  w.m->quests().ProgressQuest(core::QuestTypes::SpinEventRoulette, 3);
  EXPECT_EQ(tab.unclaimedQuestCount, 4);
  w.m->quests().ProgressQuest(core::QuestTypes::SpinEventRoulette, 1);
  EXPECT_EQ(tab.unclaimedQuestCount, 4);
  EXPECT_FALSE(tab.RowOf("q_done")->gameObject().activeSelf());

  // A tap claims over HTTP; the count drops once the backend granted it.
  ASSERT_TRUE(w.Tap(tab.RowOf("q_ready")->gameObject()));
  EXPECT_EQ(tab.unclaimedQuestCount, 4);
  w.f.Run(1.2);
  w.Settle();
  EXPECT_EQ(w.Requests("quests/claim"), 1u);
  EXPECT_FALSE(tab.RowOf("q_ready")->gameObject().activeSelf());
  EXPECT_EQ(tab.unclaimedQuestCount, 3);
  // Ids not (or no longer) listed lower nothing.
  tab.SetQuestClaimed("q_ready", "");
  tab.SetQuestClaimed("nope", "nope");
  EXPECT_EQ(tab.unclaimedQuestCount, 3);

  // The pass turns premium: the premium row opens and becomes claimable.
  w.m->pass().SetUserIsPremium(true);
  w.m->quests().ProgressBuyEventPassQuest();
  EXPECT_FALSE(tab.RowOf("q_prem")->lockedObj->activeSelf());
  ids = tab.ClaimableIds();
  EXPECT_NE(std::find(ids.begin(), ids.end(), "q_prem"), ids.end());
  EXPECT_EQ(tab.unclaimedQuestCount, 4);

  tab.SetTimerText("3h 07m");
  EXPECT_EQ(tab.timerTextValue(), "New Quests In: 3h 07m") << "one colon, the label's";
}

TEST(ThemedQuestTab, ARefusedClaimKeepsItsRowAndItsCount) {
  ThemedScreensWorld w(QuestState());
  auto& tab = *w.quests;
  w.m->quests().SetMainQuestPanel(true);
  // The backend's quest was claimed elsewhere: the claim is refused.
  backend::local::SqliteDb db(w.f.world.folder + "/backend.sqlite");
  db.Exec(std::string("UPDATE accounts SET player=json_set(player, ") + kState + "quests[0].is_completed', json('true'))");
  auto* row = tab.RowOf("q_ready");
  ASSERT_TRUE(w.Tap(row->gameObject()));
  w.f.Run(1.2);
  w.Settle();
  EXPECT_EQ(w.Requests("quests/claim"), 1u);
  EXPECT_TRUE(row->gameObject().activeSelf());
  EXPECT_TRUE(row->button->interactable());
  EXPECT_EQ(tab.unclaimedQuestCount, 2);
  EXPECT_EQ(tab.pinText(), "2");
}

TEST(ThemedQuestTab, ASubQuestClaimShowsTheCheckAndRaisesItsComposite) {
  ThemedScreensWorld w(QuestState());
  auto& tab = *w.quests;
  w.m->quests().SetMainQuestPanel(true);
  auto* sub = tab.SubRowOf("s1");
  ASSERT_NE(sub, nullptr);
  ASSERT_TRUE(w.Tap(sub->gameObject()));
  w.Settle();
  EXPECT_EQ(w.Requests("quests/claim"), 1u);
  EXPECT_EQ(sub->rewardIcon->sprite(), ThematicLiveOpsQuestPanel::kCheckMark);
  EXPECT_TRUE(platform::ui::UiSystem::Of(w.f.world.runtime).sprites().Has(sub->rewardIcon->sprite()))
      << "the check is a drawn picture";
  EXPECT_EQ(w.m->quests().ThematicLiveOpsCompositeQuests[0].quest->amount, 1);
  EXPECT_EQ(tab.unclaimedQuestCount, 1);  // q_ready
}

// ---- The collection ----

TEST(ThemedCollection, CountsCompleteAndGreyBoxesAndTheOpeningOncePerScene) {
  ThemedScreensWorld w(std::string(kState) + "collection.\"0_silver\".count', 13, " + kState +
                       "collection.\"1_golden\".count', 5");
  auto& screen = *w.collection;
  auto& silver = *screen.Box(0);
  auto& golden = *screen.Box(1);
  // 13 ornaments: six shown and two full sets; 5: five shown and none.
  EXPECT_EQ(silver.ornamentsShown(), 6);
  EXPECT_EQ(silver.remainingText(), "x2");
  EXPECT_EQ(golden.ornamentsShown(), 5);
  EXPECT_EQ(golden.remainingText(), "x0");
  EXPECT_TRUE(screen.complete(0));
  EXPECT_FALSE(silver.grayScaled());
  EXPECT_TRUE(silver.animationEnabled());
  EXPECT_EQ(silver.exchangeListeners(), 1);
  EXPECT_FALSE(screen.complete(1));
  EXPECT_TRUE(golden.grayScaled());
  EXPECT_FALSE(golden.animationEnabled());
  EXPECT_EQ(golden.exchangeListeners(), 0);
  EXPECT_EQ(silver.passTokenText(), "40");
  // A second complete state leaves one action; rarities outside 0..2 change nothing.
  screen.CompleteOrnamentSetState(0, [&] { platform::task::Forget(w.m->collection().ClaimSend(0)); });
  EXPECT_EQ(silver.exchangeListeners(), 1);
  EXPECT_EQ(screen.Box(3), nullptr);
  screen.SetOrnamentAmount(3, 1);
  screen.SetOrnamentAmount(-1, 1);
  screen.CompleteOrnamentSetState(-1, [] {});
  EXPECT_EQ(silver.ornamentsShown(), 6);
  EXPECT_EQ(golden.ornamentsShown(), 5);

  // The first open flies every box in; a second open in the same scene does not.
  w.m->OpenCollectionPanel();
  EXPECT_TRUE(screen.shown());
  EXPECT_EQ(silver.giftFlights, 1);
  EXPECT_EQ(golden.ornamentFlights, 1);
  EXPECT_EQ(w.f.world.runtime.settings().GetInt(ThematicLiveOpsCollectionPanel::kOpenAnimKey), 1);
  ASSERT_TRUE(w.Tap(screen.backButtonWidget().gameObject()));
  EXPECT_FALSE(screen.shown());
  // An ornament gained in between replays only that box's ornament flight.
  w.m->collection().OnCollectionItemGained(1, 1);
  w.m->OpenCollectionPanel();
  EXPECT_EQ(silver.giftFlights, 1);
  EXPECT_EQ(silver.ornamentFlights, 1);
  EXPECT_EQ(golden.ornamentFlights, 2);
  EXPECT_TRUE(screen.complete(1));  // six golden now

  // The exchange over HTTP takes one set.
  ASSERT_TRUE(w.Tap(silver.exchangeButton().gameObject()));
  w.Settle();
  EXPECT_EQ(w.Requests("collection/exchange"), 1u);
  EXPECT_EQ(silver.ornamentsShown(), 6);
  EXPECT_EQ(silver.remainingText(), "x1");
  // The scene's end (its controller and the screen) lets the next scene play the opening again.
  platform::engine::GameObject::Destroy(&w.m->gameObject());
  platform::engine::GameObject::Destroy(&screen.gameObject());
  w.f.Run(0.1);
  EXPECT_EQ(w.f.world.runtime.settings().GetInt(ThematicLiveOpsCollectionPanel::kOpenAnimKey), 0);
}

TEST(ThemedCollection, TheCompletedPopupKeepsOneOpenActionAndCloses) {
  ThemedScreensWorld w;
  auto& popup = *CollectionCompletedPopup::Create(w.shell->OverlayRoot());
  int first = 0, second = 0;
  popup.SetButtonOnClick([&] { ++first; });
  popup.SetButtonOnClick([&] { ++second; });
  popup.SetPanelEnabled();
  ASSERT_TRUE(w.Tap(popup.openButtonWidget().gameObject()));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  ASSERT_TRUE(w.Tap(popup.closeButtonWidget().gameObject()));
  EXPECT_FALSE(popup.shown());
}

// ---- The premium pass popups ----

TEST(ThemedPassPopups, TheBuyPopupOpensTheContentsAndBuysNothing) {
  LogCapture log;
  ThemedScreensWorld w;
  auto& overlay = w.shell->OverlayRoot();
  auto& buy = *LiveOpsPassBuyPanel::Create(overlay);
  auto& info = *LiveOpsPassInfoPanel::Create(overlay);
  buy.SetInfoButtonOnClick([&] { info.SetPanelEnabled(true); });
  info.SetUnitInfo("unit", "Win the festival unit on the pass.");
  buy.SetPanelEnabled(true);
  const int32_t gems = w.user().Gem;
  ASSERT_TRUE(w.Tap(buy.buyButtonWidget().gameObject()));
  EXPECT_EQ(log.Count("no store sells the premium pass"), 1);
  EXPECT_EQ(w.user().Gem, gems);
  EXPECT_FALSE(w.m->IsUserPremium());
  ASSERT_TRUE(w.Tap(buy.infoButtonWidget().gameObject()));
  EXPECT_TRUE(info.shown());
  EXPECT_EQ(info.description(0), "Win the festival unit on the pass.");
  ASSERT_TRUE(w.Tap(info.backButtonWidget().gameObject()));
  EXPECT_FALSE(info.shown());
  ASSERT_TRUE(w.Tap(buy.closeButtonWidget().gameObject()));
  EXPECT_FALSE(buy.shown());
  // The shop's pass button, mounted where the shop puts it, runs its one action.
  int opened = 0;
  auto& shopButton = *EventPassShopButton::Mount(overlay, {0, 0}, [&] { ++opened; });
  shopButton.SetAction([&] { opened += 10; });
  ASSERT_TRUE(w.Tap(shopButton.button().gameObject()));
  EXPECT_EQ(opened, 10);
}

}  // namespace
}  // namespace menu::liveops
