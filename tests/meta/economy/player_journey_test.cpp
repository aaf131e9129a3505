// A new player's first days against the local backend, as the phone plays it:
// the phone's flow controller signs in and loads the menu, its managers (the
// deck page, chest slots, trophy road, co-op chest, shop, mailbox, quests and
// the quest screen with its beginner quests, career and advert chest) make
// every request and apply every answer, adverts come from the stand-in SDK,
// the match server reports the matches, and after each step a fresh phone
// session (a new runtime and player model on the same data folder, the
// backend restarted on the same SQLite file) signs in again and must own
// exactly what the phone showed before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/lobby/resource_manager.h"
#include "client/ads_manager.h"
#include "core/client_manager.h"
#include "core/enums.h"
#include "core/player_records.h"
#include "core/user.h"
#include "meta/economy/card_manager.h"
#include "meta/economy/chest_slots.h"
#include "meta/economy/coop_reward_manager.h"
#include "meta/economy/deck_building_manager.h"
#include "meta/economy/economy_manager.h"
#include "meta/economy/reward_manager.h"
#include "meta/economy/shop_manager.h"
#include "meta/progression/beginner_quest_manager.h"
#include "meta/progression/career_manager.h"
#include "meta/progression/mail_manager.h"
#include "meta/progression/quest_manager.h"
#include "meta/progression/trophy_road_manager.h"
#include "menu/progression/quest_panel.h"
#include "platform/render/renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "services/local_ads.h"
#include "tests/client/flow_world.h"
#include "tests/meta/economy/recording_shop_views.h"
#include "tests/support/backend/match_reports.h"
#include "tests/support/backend/stored_players.h"
#include "tests/support/source_files.h"
#include "tests/support/ui/ui_driver.h"

namespace meta::economy {
namespace {

using nlohmann::json;

constexpr int64_t kHour = 3'600'000;
// 2027-01-15 00:00 UTC: no passive event of the shipped lobby runs that day.
constexpr int64_t kDayStart = 1'799'971'200'000;
constexpr int64_t kDay = 24 * kHour;
// The operator's mail with a chest.
constexpr const char* kChestMail = "mail_chest";

// The shipped lobby document, read as the test's own copy: the records each
// grant and price is checked against, so that a table both sides price from
// cannot agree with itself.
const json& Lobby() {
  static const json lobby = json::parse(test_support::ReadSourceFile("data/lobby/lobby_config.json"));
  return lobby;
}
const json& LobbyRecord(const char* list, const std::string& id) {
  static const json none;
  for (const auto& r : Lobby()[list])
    if (r.value("id", "") == id) return r;
  ADD_FAILURE() << "the lobby has no " << list << " record " << id;
  return none;
}
// The first grant of the trophy-road level at `trophies`.
const json& RoadGrant(int trophies) { return Lobby()["trophy"][std::to_string(trophies)][0]; }
// The arena (1-based) the lobby's thresholds put `trophies` in.
int ArenaOf(int trophies) {
  int arena = 0;
  for (const auto& threshold : Lobby()["resources"]["arena_trophy_thresholds"]) arena += trophies >= threshold.get<int>();
  return arena;
}

// The game day's next turn (20:00 UTC) after `nowMs`.
int64_t NextTurn(int64_t nowMs) {
  const int64_t turn = nowMs - nowMs % kDay + 20 * kHour;
  return turn > nowMs ? turn : turn + kDay;
}

struct NoSlotViews : ChestSlotViews {
  void SetSlot(int32_t, ChestSlotState, const std::string&, const std::string&, const std::string&) override {}
  void OpenChestInfo(int32_t, const core::ChestSO&, int32_t, int32_t, ChestSlotState, bool, float) override {}
  void SetGemPrice(int32_t, int32_t) override {}
  void CloseChestInfo() override {}
};

struct NoCoopViews : CoopChestViews {
  void OpenPopup() override {}
  void UpdateChestCount(int32_t, int32_t, int32_t) override {}
  void SetButtonsClickable(bool) override {}
  void SetArenaText(int32_t) override {}
  void SetChestNameText(const std::string&) override {}
  void SetButtonGFX(int32_t, int32_t) override {}
  void OpenChestInfo(const core::ChestSO&, int32_t, int32_t, int32_t) override {}
};

// One phone session: the flow controller and the menu's managers, signed in
// (a new player when `folder` is empty) with the menu loaded at `nowMs`.
class Phone {
 public:
  Phone(const std::string& folder, const std::string& database, int64_t nowMs)
      : f(test_support::BackendWorldOptions{.https = false, .trustCertificate = true, .databasePath = database,
                                            .dataFolder = folder}) {
    auto& runtime = f.world.runtime;
    f.world.nowMs = nowMs;
    core::ClientManager::Boot(runtime, core::AppRole::Client).tutorialEnabled = false;
    client::AddEmptyScenes(runtime);
    if (folder.empty()) {
      f.SignUp();
    } else {
      f.NewController();
      f.flow->Start();
      f.Wait([&] { return f.flow->menuFlow().menuLoads > 0 || f.flow->restartRequested(); });
    }
    // The pass's tokens as the season pass's menu set-up hands them to the
    // model (the journey builds no pass screen); claims add to them there.
    user().SetSeasonPassToken(user().RawSeasonPassToken);
    // The managers run on while the world winds down, after the controller has gone.
    const EconomyContext context{.player = &core::User::Instance,
                                 .actions = [this] { return f.flow ? &f.flow->actions() : nullptr; },
                                 .tables = [this] { return f.flow ? &f.flow->lobbyApi().tables : nullptr; }};
    // The menu scene's own objects, made once it has loaded.
    runtime.CreateGameObject("Economy")->AddComponent<EconomyManager>()->Bind(&core::User::Instance);
    deck.Initialize();
    slots = runtime.CreateGameObject("Slots")->AddComponent<ChestSlotManager>();
    slots->Initialize(&slotViews, context);
    road = runtime.CreateGameObject("Road")->AddComponent<progression::TrophyRoadManager>();
    road->Initialize(nullptr, context);
    road->InitializeTrophyRewardManager();
    coop = runtime.CreateGameObject("Coop")->AddComponent<CoopRewardManager>();
    coop->Initialize(&coopViews, context);
    shop = runtime.CreateGameObject("Shop")->AddComponent<ShopManager>();
    shop->Initialize(&shopViews, context);
    // The mailbox takes the login's mails, as the menu's set-up hands them on.
    mail = runtime.CreateGameObject("Mail")->AddComponent<progression::MailManager>();
    mail->Initialize(nullptr, nullptr, nullptr, context);
    mail->InitializeMailData(user().Mails, false);
    // The quest screen, with its career tab's beginner section and career,
    // on a headless canvas; the beginner quests read the login's list.
    renderer = std::make_unique<platform::render::HeadlessRenderer>(runtime, 1080, 1920);
    auto* canvas = platform::ui::CreateUiObject("Canvas");
    canvas->AddComponent<platform::ui::Canvas>();
    canvas->AddComponent<platform::ui::CanvasScaler>();
    driver = std::make_unique<mtd::test::UiDriver>(runtime);
    auto& root = platform::ui::Rt(*canvas);
    questScreen = menu::progression::BuildQuestScreen(runtime, [this] { return f.flow.get(); }, root, &root);
    beginner = progression::BeginnerQuestManager::Instance();
    if (beginner) beginner->Initialize();
    driver->Step();
    // Adverts from the stand-in SDK, asked for once the tutorial is past.
    sdk = services::LocalAdSdk::Install(runtime, {});
    ads.RequestAds();
  }

  core::User& user() { return *core::User::Instance(); }
  backend::lobby::ResourceManager& hub() { return f.flow->resources(); }
  // One advert of `show` watched to its end.
  void WatchAdvert(void (client::AdsManager::*show)(core::RewardedAds::Finished)) {
    f.Wait([&] { return sdk->IsRewardedAdReady(std::string(client::AdsManager::AndroidRewardedID)); });
    std::optional<core::AdOutcome> outcome;
    (ads.*show)([&](core::AdOutcome o) { outcome = o; });
    f.Wait([&] { return outcome.has_value(); });
    EXPECT_EQ(outcome, core::AdOutcome::Rewarded);
    Settle();
  }
  void Settle() {
    f.Run(0.2);
    f.Wait([&] { return !f.flow->busy() && !f.flow->actions().busy() && !rewards.busy(); });
  }

  // What the phone shows: currencies, trophies, every card's level and
  // copies, the chest slots, the daily quests, the claimed road levels, the
  // day's deals and the shop's free chest time.
  json Shown() {
    auto& u = user();
    json shown = {{"gold", u.Gold}, {"gem", u.Gem}, {"trophy", u.Trophy}, {"highest_trophy", u.HighestTrophy},
                  {"coop_key", u.CoopKey}};
    for (const auto& [index, record] : deck.unitCardData)
      if (const auto* card = hub().UnitCard(index); card && (card->Pieces > 0 || card->Rank > 0))
        shown["units"][std::to_string(index)] = {card->Rank, card->Pieces};
    for (const auto& [index, record] : deck.heroCardData)
      if (const auto* card = hub().HeroCard(index); card && (card->Pieces > 0 || card->Rank > 0 || card->Summoned))
        shown["heroes"][std::to_string(index)] = {card->Rank, card->Pieces, card->Summoned};
    for (const auto& slot : u.ChestSlots) shown["slots"].push_back({slot.chestId, slot.counting, slot.unlockTime});
    for (const auto& q : core::PlayerLists().DailyQuests)
      shown["quests"].push_back({q.description, q.amount, q.requiredAmount, q.isCompleted, q.questReward});
    for (const auto& [level, claimed] : u.TrophyRoad) shown["road"][std::to_string(level)] = claimed;
    // A bought deal's tile shows it collected; the player data learns it at the next login.
    for (size_t i = 0; i < u.UserDailyShopData.size(); ++i) {
      const auto& deal = u.UserDailyShopData[i];
      const auto tile = shopViews.deals.find(static_cast<int32_t>(i));
      const bool collected = deal.isClaimed || (tile != shopViews.deals.end() && tile->second.collected);
      shown["deals"].push_back({deal.RewardType, deal.UnitCardID, deal.HeroCardID, deal.ChestID, deal.RewardAmount,
                                deal.GoldPrice, deal.GemPrice, collected});
    }
    shown["free_chest_time"] = u.dailyShopChestRefreshTime;
    for (const auto& m : mail->mails()) shown["mails"].push_back({m.id, m.claimed});
    shown["adverts"] = u.DailyQuestWatchedADCount;
    shown["beginner_complete"] = beginner && beginner->BeginnerQuestsComplete;
    shown["career"] = {u.currentCareerStageIndex, u.currentCareerQuestIndex, u.currentCareerQuestProgress};
    shown["pass_tokens"] = u.SeasonPassToken();
    shown["experience"] = {u.Level, u.Experience};
    shown["profile"] = {u.victoryCount, u.defeatCount, u.winrate, u.bestWave, u.maximumTrophies};
    shown["coop_waves"] = u.CoopWaves;
    return shown;
  }

  // The views outlive the world, whose managers draw on them to its end.
  NoSlotViews slotViews;
  NoCoopViews coopViews;
  testing::RecordingShopViews shopViews;
  client::FlowWorld f;
  CardManager cards{f.world.runtime, &core::User::Instance};
  RewardManager rewards{f.world.runtime, cards};
  DeckBuildingManager deck{f.world.runtime, cards, [this] { return f.flow.get(); }};
  progression::QuestManager quests{f.world.runtime, [this] { return f.flow.get(); }};
  client::AdsManager ads{f.world.runtime, [this] { return f.flow.get(); }};
  std::shared_ptr<services::LocalAdSdk> sdk;
  std::unique_ptr<platform::render::HeadlessRenderer> renderer;
  std::unique_ptr<mtd::test::UiDriver> driver;
  menu::progression::QuestPanel* questScreen = nullptr;
  progression::BeginnerQuestManager* beginner = nullptr;
  ChestSlotManager* slots = nullptr;
  progression::TrophyRoadManager* road = nullptr;
  CoopRewardManager* coop = nullptr;
  ShopManager* shop = nullptr;
  progression::MailManager* mail = nullptr;
};

class PlayerJourneyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    phone = std::make_unique<Phone>("", "", now);
    ASSERT_EQ(phone->f.flow->menuFlow().menuLoads, 1);
    folder = phone->f.world.folder;
  }
  // A fresh session signs in again; it must own what `shown` held.
  void Reload(const json& shown, const std::string& step) {
    SCOPED_TRACE(step);
    now = phone->f.world.nowMs.load() + 61'000;  // a login a minute on is answered afresh
    phone.reset();
    phone = std::make_unique<Phone>(folder, folder + "/backend.sqlite", now);
    ASSERT_GE(phone->f.flow->menuFlow().menuLoads, 1) << "the fresh session did not reach the menu";
    const json owned = phone->Shown();
    for (const auto& [key, value] : shown.items()) EXPECT_EQ(owned.value(key, json()), value) << step << ": " << key;
  }
  // The stored player changed while no session runs; the next session signs
  // in to it.
  template <class Change>
  void EditStored(Change change) {
    const std::string id = phone->user().UserID(), database = folder + "/backend.sqlite";
    phone.reset();
    json player = test_support::StoredPlayer(database, id);
    ASSERT_TRUE(player.is_object()) << "no stored player " << id;
    change(player);
    ASSERT_TRUE(test_support::StorePlayer(database, id, player));
    phone = std::make_unique<Phone>(folder, database, now);
  }
  // The step's own actions, then the reload against what they showed.
  template <class Step>
  void Play(const std::string& step, Step act) {
    act();
    phone->Settle();
    Reload(phone->Shown(), step);
  }

  // Matches as the match server reports them: the result screen shows each
  // one's trophies and gold; the menu's next load brings their chests.
  void PlayMatches(int count) {
    json shown = phone->Shown();
    for (int match = 0; match < count; ++match) {
      test_support::PvpReport report;
      report.userId = phone->user().UserID();
      report.at = ++matches;
      const json result = test_support::ReportPvpMatch(phone->f.world.backend->port(), ServerKeys(), report,
                                                       phone->f.world.nowMs);
      ASSERT_TRUE(result.is_object()) << "match " << matches;
      for (const char* key : {"trophy", "highest_trophy"})
        shown[key] = shown[key].get<int>() + result["trophy"].get<int>();
      shown["gold"] = shown["gold"].get<int>() + result["gold"].get<int>();
      // The profile's victories (the reports are wins), whole-percent win rate and maximum trophies.
      json& profile = shown["profile"];
      profile[0] = profile[0].get<int>() + 1;
      const int victories = profile[0], defeats = profile[1];
      profile[2] = 100 * victories / (victories + defeats);
      profile[4] = shown["highest_trophy"];
    }
    shown.erase("slots");
    shown.erase("quests");
    Reload(shown, "matches");
  }
  // A report of the match server other than a PvP match's; its answer's data.
  json ReportMatch(const std::string& path, json body) {
    body["user_id"] = phone->user().UserID();
    body["at"] = ++matches;
    return test_support::ReportMatchEnd(phone->f.world.backend->port(), ServerKeys(), path, body,
                                        phone->f.world.nowMs);
  }
  json Stored() { return test_support::StoredPlayer(folder + "/backend.sqlite", phone->user().UserID()); }
  // The copies of each rarity `after` holds beyond `before`, of units or heroes.
  static std::map<int, int64_t> Gained(const json& before, const json& after, const char* list) {
    std::map<int, int64_t> gained;
    for (const auto& [id, card] : after[list].items()) {
      const int64_t had = before[list].contains(id) ? before[list][id].value("count", int64_t{0}) : 0;
      if (card.value("count", int64_t{0}) != had)
        gained[LobbyRecord(list, id).value("rarity", -1)] += card.value("count", int64_t{0}) - had;
    }
    return gained;
  }
  // The chest `id` opened at `arena` between `before` and `after`: its gold
  // and card copies of each rarity are the lobby's fixed counts (a legendary
  // chance adds at most one card).
  static void ExpectChestOpened(const std::string& id, int arena, const json& before, const json& after,
                                int64_t otherGold = 0) {
    SCOPED_TRACE(id + " at arena " + std::to_string(arena));
    const json& chest = LobbyRecord("chests", id);
    const size_t a = static_cast<size_t>(arena - 1);
    EXPECT_EQ(after["gold"].get<int64_t>() - before["gold"].get<int64_t>(), chest["golds"][a].get<int64_t>() + otherGold);
    const auto units = Gained(before, after, "units"), heroes = Gained(before, after, "heroes");
    auto count = [](const std::map<int, int64_t>& m, int r) { return m.count(r) ? m.at(r) : 0; };
    const char* kUnits[] = {"common_units", "rare_units", "epic_units", "legendary_units"};
    const char* kHeroes[] = {"common_heroes", "rare_heroes", "epic_heroes", "legendary_heroes"};
    for (int r = 0; r < 4; ++r) {
      const int64_t unitsWanted = chest[kUnits[r]][a], heroesWanted = chest[kHeroes[r]][a];
      EXPECT_GE(count(units, r), unitsWanted) << kUnits[r];
      EXPECT_LE(count(units, r), unitsWanted + (r == 3 ? 1 : 0)) << kUnits[r];
      EXPECT_GE(count(heroes, r), heroesWanted) << kHeroes[r];
      EXPECT_LE(count(heroes, r), heroesWanted + (r == 3 ? 1 : 0)) << kHeroes[r];
    }
  }
  // The daily quests' amounts as the store holds them.
  std::vector<int> StoredQuestAmounts() {
    const json stored = Stored();
    std::vector<int> amounts;
    for (const auto& q : stored["daily_quests"]) amounts.push_back(q.value("amount", 0));
    return amounts;
  }
  std::vector<int> ShownQuestAmounts() {
    std::vector<int> amounts;
    for (const auto& q : core::PlayerLists().DailyQuests) amounts.push_back(q.amount);
    return amounts;
  }

  static const backend::http::SigningKeys& ServerKeys() {
    static const auto keys = test_support::TestBackendSettings().environments[3].serverKeys;
    return keys;
  }
  // Each slot's chest counted down (the clock moved to its end), then opened.
  void OpenSlotChests() {
    for (int32_t slot = 0; slot < ChestSlotManager::SLOT_COUNT; ++slot) {
      if (phone->slots->StateOf(slot) == ChestSlotState::Empty) continue;
      Play("chest countdown", [&] { phone->f.world.Await(phone->slots->StartChest(slot)); });
      AdvanceTo(phone->user().ChestSlots[static_cast<size_t>(slot)].unlockTime + 1'000);
      Play("slot chest", [&] {
        phone->slots->Refresh();
        phone->f.world.Await(phone->slots->OpenChest(slot));
        phone->Settle();
        EXPECT_EQ(phone->slots->StateOf(slot), ChestSlotState::Empty) << "slot " << slot;
      });
    }
  }
  // The clock moved on to `t`; each turn of the day on the way is passed
  // with the menu open: a session from three minutes before it, the clock
  // past 20:00 and the phone's own refresh timers running.
  void AdvanceTo(int64_t t) {
    for (int64_t turn = NextTurn(phone->f.world.nowMs); turn <= t; turn = NextTurn(phone->f.world.nowMs)) {
      SCOPED_TRACE("the turn at " + std::to_string(turn));
      phone->f.world.nowMs = std::max(phone->f.world.nowMs.load(), turn - 3 * 60'000);
      Reload(phone->Shown(), "before the turn");
      const json quests = phone->Shown()["quests"];
      Play("the day's turn", [&] {
        phone->f.world.nowMs = turn + 30'000;
        phone->f.Run(200, 0.1f);  // 200 s in the menu
        phone->Settle();
        // The first turn follows the day's claims: the phone shows new quests.
        if (turns == 0) {
          EXPECT_NE(phone->Shown()["quests"], quests) << "the phone kept the last day's quests";
        }
      });
      ++turns;
    }
    phone->f.world.nowMs = std::max(phone->f.world.nowMs.load(), t);
  }
  // Every kind of trophy-road level: gold, a chest, a unit of a rarity, a
  // pick of two, a hero and gems.
  void ClaimTrophyRoad() {
    Play("trophy road", [&] {
      for (int level : {100, 200, 300, 500, 600}) {
        phone->road->AttemptToGiveTrophyReward(level);
        phone->Settle();
      }
      phone->road->AttemptToGiveTrophyReward(400);
      phone->road->SelectReward(1);
    });
    EXPECT_EQ(phone->Shown()["road"].size(), 6u);
  }
  // Every career quest done so far claimed, and a stage whose quests are all
  // claimed: its chest.
  void ClaimCareer() {
    Play("career", [&] {
      auto* career = progression::CareerManager::Instance();
      ASSERT_NE(career, nullptr);
      for (int claims = 0; claims < 8 && career->unclaimedRewardCount > 0; ++claims) {
        const auto* stage = career->currentStage();
        ASSERT_NE(stage, nullptr);
        if (career->currentQuestStageIndex < static_cast<int32_t>(stage->quests.size()))
          phone->f.world.Await(career->CompleteQuest());
        else
          career->CompleteStage(career->currentStageIndex);
        phone->Settle();
      }
    });
  }
  std::map<int32_t, CardData>::const_iterator Upgradable() const {
    const auto& units = phone->deck.unitCardData;
    return std::find_if(units.begin(), units.end(), [](const auto& e) { return e.second.isUpgradable; });
  }

  int64_t now = kDayStart + 30 * 60'000;
  int matches = 0, turns = 0;
  std::string folder;
  std::unique_ptr<Phone> phone;
};

TEST_F(PlayerJourneyTest, EachStepOfTheFirstDaysIsOwnedAfterTheReload) {
  // The fragments of the summoned hero's upgrade, which weeks of the
  // random-deck event's and the festival's hero rewards leave (the first
  // days' road gives the summon of a second hero). The gems of the shop's
  // 500-gem pack, which a player buys with money the local backend cannot
  // take: this journey buys the day's gem deal before the shop's chest (the
  // next journey reaches that chest by play alone). And a mail with a chest,
  // which only an operator sends. And the tutorial done, which the journey
  // leaves off: adverts are shown from then on.
  EditStored([](json& p) {
    p["tutorial_progress"] = client::AdsManager::kMinTutorialProgress;
    p["gem"] = p["gem"].get<int>() + 500;
    p["heroes"]["hero_freezer"]["count"] = 20;
    p["mails"].push_back({{"id", kChestMail}, {"title", "A chest for you"}, {"type", 1}, {"claimed", false},
                          {"read", false}, {"expiration_date", kDayStart + 30 * kDay}, {"creation_date", kDayStart},
                          {"rewards", json::array({{{"type", 2}, {"chest_id", "chest_hero"}, {"amount", 1}}})}});
  });
  Reload(phone->Shown(), "sign-up");
  PlayMatches(20);
  ASSERT_GE(phone->user().HighestTrophy, 600);

  // The daily quests the matches completed.
  Play("quests", [&] {
    const auto& daily = core::PlayerLists().DailyQuests;
    int claimed = 0;
    for (size_t i = 0; i < daily.size(); ++i) {
      // A premium quest waits for the season's pass, which a new player lacks.
      if (daily[i].isPremium || daily[i].isCompleted || daily[i].amount < daily[i].requiredAmount) continue;
      phone->f.world.Await(phone->quests.AttemptDailyQuestComplete(static_cast<int32_t>(i)));
      ++claimed;
    }
    EXPECT_GE(claimed, 1);
  });

  // Every kind of trophy-road level: gold, a chest, a unit of a rarity, a
  // pick of two, a hero and gems.
  Play("trophy road", [&] {
    for (int level : {100, 200, 300, 500, 600}) {
      phone->road->AttemptToGiveTrophyReward(level);
      phone->Settle();
    }
    phone->road->AttemptToGiveTrophyReward(400);
    phone->road->SelectReward(1);
  });
  EXPECT_EQ(phone->Shown()["road"].size(), 6u);
  // The beginner quests the matches completed, each claimed, then the
  // beginner stage's reward: the first career stage's chest.
  Play("beginner stage", [&] {
    auto* beginner = phone->beginner;
    ASSERT_NE(beginner, nullptr);
    ASSERT_FALSE(beginner->BeginnerQuestsComplete);
    for (size_t i = 0; i < beginner->beginnerQuests.size(); ++i) phone->f.world.Await(beginner->CompleteQuest());
    ASSERT_TRUE(beginner->BeginnerQuestsComplete) << "claimed " << beginner->currentQuestIndex;
    const int32_t gold = phone->user().Gold;
    phone->f.world.Await(beginner->CompleteBeginnerStage());
    EXPECT_GT(phone->user().Gold, gold) << "the stage chest's gold";
  });

  // The co-op chest for the keys a new player holds.
  Play("co-op chest", [&] {
    phone->coop->OpenChestClaimPopup();
    phone->f.world.Await(phone->coop->ClaimChest());
  });

  // The shop's first daily deals (cards for gold, a chest for gems) and its
  // free chest (the advert watched).
  Play("daily deals", [&] {
    for (const int32_t deal : {0, 1}) {
      const int32_t gold = phone->user().Gold;
      phone->shop->AttemptBuyDailyShopItem(deal);
      phone->shop->ConfirmPurchase();
      phone->Settle();
      EXPECT_TRUE(phone->shopViews.deals[deal].collected) << "deal " << deal;
      if (deal == 1) {
        EXPECT_GT(phone->user().Gold, gold) << "the chest's gold";
      }
    }
  });
  Play("shop's free chest", [&] { phone->WatchAdvert(&client::AdsManager::ShowWatchAdShopChestAdMax); });
  EXPECT_GT(phone->user().dailyShopChestRefreshTime, phone->f.world.nowMs.load());
  ClaimCareer();

  // The match chests, each counted down and opened, and more matches,
  // until the copies allow an upgrade.
  for (int round = 0; round < 8 && Upgradable() == phone->deck.unitCardData.end(); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    OpenSlotChests();
    PlayMatches(4);
  }
  Play("upgrade", [&] {
    const auto card = Upgradable();
    ASSERT_NE(card, phone->deck.unitCardData.end()) << "no card the player can afford";
    const int32_t rank = phone->hub().UnitCard(card->first)->Rank;
    ASSERT_TRUE(phone->deck.OnCardUpgrade(card->first, true));
    EXPECT_EQ(phone->hub().UnitCard(card->first)->Rank, rank + 1);
  });

  // The mail's hero chest, opened for the player's arena.
  Play("mail chest", [&] {
    const auto* mail = phone->mail->Find(kChestMail);
    ASSERT_NE(mail, nullptr);
    ASSERT_FALSE(mail->claimed);
    phone->f.world.Await(phone->mail->ClaimMailRewards(kChestMail, mail->subSource));
    EXPECT_TRUE(phone->mail->Find(kChestMail)->claimed);
  });

  // The shop's first chest, bought with gems.
  Play("shop chest", [&] {
    const int32_t gems = phone->user().Gem, price = phone->shop->ChestPacks().at(0).price;
    ASSERT_GE(gems, price) << "the player cannot afford the shop's chest";
    phone->shop->AttemptToBuyChestItem(0);
    phone->f.world.Await(phone->shop->PurchaseChest());
    phone->Settle();
    EXPECT_EQ(phone->user().Gem, gems - price);
  });

  ClaimCareer();
  // The quest screen's advert chest, once the day's tenth advert is watched.
  Play("advert chest", [&] {
    auto& user = phone->user();
    ASSERT_LT(user.DailyQuestWatchedADCount, 10);
    while (user.DailyQuestWatchedADCount < 10) phone->WatchAdvert(&client::AdsManager::ShowWatchAdQuestAdMax);
    const int32_t gold = user.Gold;
    // The chest the quest screen previews is the lobby's advert chest; the
    // claim pays that record's gold at the player's highest arena.
    const core::ChestSO preview = phone->hub().GetChestByName(core::ChestName::QuestAd);
    ASSERT_FALSE(preview.Id.empty()) << "the lobby has no advert chest to preview";
    const int arena = ArenaOf(user.HighestTrophy);
    phone->questScreen->OpenQuestPanel();
    ASSERT_TRUE(phone->driver->Tap("Canvas/QuestPanel/DailyContent/AdChest/ChestButton"));
    phone->Settle();
    EXPECT_EQ(user.DailyQuestWatchedADCount, 0);
    EXPECT_EQ(user.Gold - gold, LobbyRecord("chests", preview.Id)["golds"][static_cast<size_t>(arena - 1)].get<int>())
        << "the claim opened another chest than the preview's " << preview.Id;
  });

  // The career's first stage: gold earned, a chest opened and an advert
  // watched, each claimed on the way, then the stage's chest.
  ClaimCareer();
  EXPECT_GE(phone->user().currentCareerStageIndex, 1)
      << "the first career stage was not claimed: " << phone->Shown()["career"];

  // A hero summoned with its fragments, and a summoned one a level up.
  Play("hero summon", [&] {
    const int32_t summoner = phone->hub().GetHeroIndex("hero_summoner");
    ASSERT_TRUE(phone->deck.OnHeroSummoned(summoner));
    EXPECT_TRUE(phone->hub().HeroCard(summoner)->Summoned);
  });
  Play("hero upgrade", [&] {
    const int32_t freezer = phone->hub().GetHeroIndex("hero_freezer");
    const int32_t rank = phone->hub().HeroCard(freezer)->Rank;
    ASSERT_TRUE(phone->deck.OnCardUpgrade(freezer, false));
    EXPECT_EQ(phone->hub().HeroCard(freezer)->Rank, rank + 1);
  });

  // At least one turn of the day with the menu open.
  if (turns == 0) AdvanceTo(NextTurn(phone->f.world.nowMs) + 60'000);
  EXPECT_GE(turns, 1);
}

// A new player's first day by play alone, nothing planted: a co-op match and
// an event match pay and count what the battle showed, the PvP matches keep
// the profile, each trophy-road level grants its lobby record, and the road
// and the day's rewards bring a common hero's summon and the shop's first
// chest. Every grant and price is checked against the shipped lobby's own
// record and then owned after the reload.
TEST_F(PlayerJourneyTest, ANewPlayersFirstDayPaysWhatTheLobbySaysUpToASummonAndAGemChest) {
  const json& lobby = Lobby();
  const json& waves = lobby["spawner"]["coop_data"];

  // A co-op match ended in wave 5: the keys of the five waves finished, the
  // gold of the fifth reward row, the wave recorded and the kills counted.
  {
    const std::vector<int> quests = StoredQuestAmounts();
    json shown = phone->Shown();
    int keys = 0;
    for (size_t w = 0; w < 5; ++w) keys += waves[w]["key_count"].get<int>();
    const json answer = ReportMatch("/api/user/server/endgame/coop", {{"wave_number", 5}, {"final_boss_hp", 900},
                                                                     {"is_afk", false},
                                                                     {"quest_data", {{"mobKillCount", 40}}}});
    ASSERT_TRUE(answer.is_object()) << "the co-op report was refused";
    EXPECT_EQ(answer.value("key", -1), keys);
    shown["coop_key"] = shown["coop_key"].get<int>() + keys;
    shown["gold"] = shown["gold"].get<int>() + lobby["resources"]["coop_endgame_rewards"][4]["gold"].get<int>();
    shown["coop_waves"] = {5};
    shown["profile"][3] = 5;  // the best wave
    shown.erase("quests");
    Reload(shown, "co-op match");
    ASSERT_EQ(phone->user().CoopKey, 100 + keys) << "the keys a new player starts with, and the match's";
    const std::vector<int> after = StoredQuestAmounts();
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after[0], std::min(quests[0] + 40, 100)) << "the kill quest";
    EXPECT_EQ(ShownQuestAmounts(), after);
  }

  // A match of the running challenge: its record and the quests it counts.
  {
    const std::vector<int> quests = StoredQuestAmounts();
    const json before = Stored()["event_data"]["challenge"];
    const json answer = ReportMatch("/api/user/server/event/update-record",
                                    {{"event_id", "challenge"}, {"is_win", true}, {"game_score", 120},
                                     {"quest_data", {{"mobKillCount", 30}}}});
    ASSERT_TRUE(answer.is_object()) << "the event report was refused";
    const json after = Stored()["event_data"]["challenge"];
    EXPECT_EQ(after["current_record"]["win"], before["current_record"]["win"].get<int>() + 1);
    json shown = phone->Shown();
    shown.erase("quests");
    Reload(shown, "event match");
    EXPECT_EQ(StoredQuestAmounts()[0], std::min(quests[0] + 30, 100)) << "the kill quest";
    EXPECT_EQ(ShownQuestAmounts(), StoredQuestAmounts());
    EXPECT_EQ(phone->user().ChallengeGameModeEvents.at("challenge").winCount, after["current_record"]["win"]);
  }

  // Twenty won PvP matches: the profile shows each.
  PlayMatches(20);
  ASSERT_GE(phone->user().HighestTrophy, 600);
  const auto& u = phone->user();
  EXPECT_EQ(u.victoryCount, 20);
  EXPECT_EQ(u.defeatCount, 0);
  EXPECT_EQ(u.winrate, 100);
  EXPECT_EQ(u.bestWave, 5);
  EXPECT_EQ(u.maximumTrophies, u.HighestTrophy);

  // Each road level reached, claimed: its lobby record's grant.
  for (const int level : {100, 200, 300, 400, 500, 600}) {
    SCOPED_TRACE("road level " + std::to_string(level));
    const json& grant = RoadGrant(level);
    const json before = Stored();
    const int32_t gems = phone->user().Gem;
    Play("road level", [&] {
      phone->road->AttemptToGiveTrophyReward(level);
      if (grant["type"] == 8) phone->road->SelectReward(1);
      phone->Settle();
    });
    const json after = Stored();
    ASSERT_EQ(after["trophy_road"].value(std::to_string(level), false), true) << "not claimed";
    switch (grant["type"].get<int>()) {
      case 0:
        EXPECT_EQ(after["gold"].get<int>() - before["gold"].get<int>(), grant["amount"].get<int>());
        break;
      case 1:
        EXPECT_EQ(after["gem"].get<int>() - before["gem"].get<int>(), grant["amount"].get<int>());
        EXPECT_EQ(phone->user().Gem - gems, grant["amount"].get<int>());
        break;
      case 2:
        ExpectChestOpened(grant["id"], grant["arena"], before, after);
        break;
      case 3:
        EXPECT_EQ(Gained(before, after, "units"), (std::map<int, int64_t>{{grant["rarity"], grant["amount"]}}));
        break;
      case 4: {
        const std::string hero = grant["card_id"];
        const int64_t had = before["heroes"].contains(hero) ? before["heroes"][hero].value("count", int64_t{0}) : 0;
        EXPECT_EQ(after["heroes"][hero]["count"].get<int64_t>() - had, grant["amount"].get<int64_t>()) << hero;
        break;
      }
      case 8: {
        const std::string picked = grant["options"][1];
        const int64_t had = before["units"].contains(picked) ? before["units"][picked].value("count", int64_t{0}) : 0;
        EXPECT_EQ(after["units"][picked]["count"].get<int64_t>() - had, grant["amount"].get<int64_t>()) << picked;
        break;
      }
      default:
        ADD_FAILURE() << "a road grant the journey does not know: " << grant;
    }
  }

  // A unit upgrade spends its cost row's gold and copies.
  Play("upgrade", [&] {
    const auto card = Upgradable();
    ASSERT_NE(card, phone->deck.unitCardData.end()) << "no card the player can afford";
    const std::string id = phone->hub().UnitCard(card->first)->Name;
    const json before = Stored();
    std::string unitId;
    for (const auto& [key, value] : before["units"].items())
      if (LobbyRecord("units", key).value("name", "") == id) unitId = key;
    ASSERT_FALSE(unitId.empty()) << id;
    const int level = before["units"][unitId]["level"];
    static const char* kRarities[] = {"common", "rare", "epic", "legendary"};
    // The row of the rank the card reaches.
    const json& row = lobby["resources"]["card_upgrade_map"]["rank_" + std::to_string(level + 1)]
                          [kRarities[LobbyRecord("units", unitId)["rarity"].get<int>()]];
    ASSERT_TRUE(phone->deck.OnCardUpgrade(card->first, true));
    phone->Settle();
    const json after = Stored();
    EXPECT_EQ(after["units"][unitId]["level"], level + 1);
    EXPECT_EQ(before["gold"].get<int>() - after["gold"].get<int>(), row["gold"].get<int>());
    EXPECT_EQ(before["units"][unitId]["count"].get<int>() - after["units"][unitId]["count"].get<int>(),
              row["count"].get<int>());
  });

  // The road's common hero, summoned with the fragments it granted: the
  // summon spends the first rank's fragments.
  Play("hero summon", [&] {
    const std::string hero = RoadGrant(500)["card_id"];
    ASSERT_EQ(LobbyRecord("heroes", hero)["rarity"], 0) << "the road's hero is not a common one";
    const int32_t index = phone->hub().GetHeroIndex(hero);
    const json before = Stored();
    ASSERT_FALSE(before["heroes"][hero].value("summoned", false));
    ASSERT_TRUE(phone->deck.OnHeroSummoned(index));
    phone->Settle();
    EXPECT_TRUE(phone->hub().HeroCard(index)->Summoned);
    const json after = Stored();
    EXPECT_TRUE(after["heroes"][hero].value("summoned", false));
    EXPECT_EQ(before["heroes"][hero]["count"].get<int>() - after["heroes"][hero]["count"].get<int>(),
              lobby["resources"]["card_upgrade_map"]["rank_1"]["common"]["fragment_count"].get<int>());
  });

  // The day's other rewards: the welcome mail, the quests the matches
  // completed, the beginner quests and the career's.
  Play("welcome mail", [&] {
    const auto* mail = phone->mail->Find("m1");
    ASSERT_NE(mail, nullptr);
    phone->f.world.Await(phone->mail->ClaimMailRewards("m1", mail->subSource));
  });
  Play("beginner quests", [&] {
    auto* beginner = phone->beginner;
    ASSERT_NE(beginner, nullptr);
    for (size_t i = 0; i < beginner->beginnerQuests.size(); ++i) phone->f.world.Await(beginner->CompleteQuest());
    if (beginner->BeginnerQuestsComplete) phone->f.world.Await(beginner->CompleteBeginnerStage());
  });
  ClaimCareer();

  // The shop's first chest, bought with the gems of the day: its lobby price
  // and the chest's fixed counts at the player's arena.
  Play("shop chest", [&] {
    const json& offer = lobby["shop"]["chests"][0];
    const int32_t gems = phone->user().Gem, price = offer["price"];
    ASSERT_GE(gems, price) << "the first day's play gives too few gems for the shop's first chest";
    ASSERT_EQ(phone->shop->ChestPacks().at(0).price, price);
    const json before = Stored();
    phone->shop->AttemptToBuyChestItem(0);
    phone->f.world.Await(phone->shop->PurchaseChest());
    phone->Settle();
    EXPECT_EQ(phone->user().Gem, gems - price);
    const json after = Stored();
    EXPECT_EQ(before["gem"].get<int>() - after["gem"].get<int>(), price);
    ExpectChestOpened(offer["chest_id"], ArenaOf(after["highest_trophy"]), before, after);
  });
}

}  // namespace
}  // namespace meta::economy
