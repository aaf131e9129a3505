/*
 * Checks how a bot's deck is read and chosen, from the JSON sections up to the start of the match.
 * BotSections::Read turns the document into deck records and leader-bot conditions;
 * BotDeckCandidates filters the records by trophies, win rate, arena and event, and ChooseBotDeck
 * draws one of them. SetBotMatchMakingData may put a leader bot in front of that choice, and
 * BotMatchSetup hands the result to a host or aborts. The rules are tested on a small hand-made
 * catalogue, the coverage on the project's lobby data. Randomness comes from fixed seeds, so
 * results repeat from run to run.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <vector>

#include "battle/bot/bot_deck_choice.h"
#include "battle/bot/leader_bot.h"
#include "core/lobby/bot_sections.h"
#include "platform/engine/runtime.h"
#include "tests/support/bot/recording_leader_bot_backend.h"
#include "tests/support/source_files.h"

namespace battle::bot {
namespace {

using core::lobby::BotDeckReader;
using core::lobby::BotDeckSO;
using core::lobby::BotSections;
using core::lobby::LeaderBotMatchingCondition;
using nlohmann::json;

// The two ends of the int32 range stand for an open bound. Code that steps one past a bound has to
// skip them, or the sum overflows.
constexpr int32_t kLowest = std::numeric_limits<int32_t>::min();
constexpr int32_t kHighest = std::numeric_limits<int32_t>::max();

json Cards() {
  json units = json::array();
  for (int i = 0; i < 5; ++i) units.push_back({{"id", "unit_" + std::to_string(i)}, {"level", i + 1}});
  return units;
}

// extra replaces whole top-level values: passing a hero swaps the entire hero object, not single
// keys in it. An empty object gives the plain deck.
json DeckJson(json extra) {
  json d = {{"name", "D"}, {"is_pvp", true}, {"bot_level", 1}, {"hero", {{"id", "hero_x"}, {"level", 7}}},
            {"units", Cards()}};
  d.update(extra);
  return d;
}

TEST(BotSections, ReadsDeckRecordsWithTheirBoundsAndDefaults) {
  // Deck one has a lower trophy bound of 0, which is read as open. Deck two has its action times
  // the wrong way round, 6 and 4, and the upper one is raised to 6. Deck three names neither and
  // gets 3, 5 and an open upper trophy bound.
  json doc = {{"bot_decks",
               {DeckJson({{"min_trophy", 0}, {"max_trophy", 3000}, {"used_in_leaderbots", true}}),
                DeckJson({{"min_action_time", 6}, {"max_action_time", 4}}),
                DeckJson(json::object())}},
              {"game_mode_decks",
               {DeckJson({{"min_win", 0}, {"max_win", 4}}), DeckJson({{"event_type", 2}, {"min_win", 5}})}}};
  BotSections s = BotSections::Read(doc);
  ASSERT_TRUE(s.errors.empty()) << s.errors.front().message;
  ASSERT_EQ(s.BotDecks.size(), 3u);
  const BotDeckSO& a = s.BotDecks[0];
  EXPECT_EQ(a.minTrophy, kLowest);
  EXPECT_EQ(a.maxTrophy, 3000);
  EXPECT_TRUE(a.isLeaderBotDeck);
  EXPECT_EQ(a.botDifficulty, core::BotDifficulty::Normal);
  EXPECT_EQ(a.hero.id, "hero_x");
  EXPECT_EQ(a.hero.rankLevel, 7);
  EXPECT_EQ(a.units[4].id, "unit_4");
  EXPECT_EQ(a.units[4].rankLevel, 5);
  EXPECT_EQ(s.BotDecks[1].minActionTime, 6);
  EXPECT_EQ(s.BotDecks[1].maxActionTime, 6);
  EXPECT_EQ(s.BotDecks[2].minActionTime, 3);
  EXPECT_EQ(s.BotDecks[2].maxActionTime, 5);
  EXPECT_EQ(s.BotDecks[2].maxTrophy, kHighest);

  // The match server keeps win bounds of 0 and reads an absent kind as the challenge.
  ASSERT_EQ(s.GameModeBotDecks.size(), 2u);
  EXPECT_EQ(s.GameModeBotDecks[0].minWin, 0);
  EXPECT_EQ(s.GameModeBotDecks[0].eventType, core::DeckEventType::Challenge);
  EXPECT_EQ(s.GameModeBotDecks[1].eventType, core::DeckEventType::RandomKravo);
  EXPECT_EQ(s.GameModeBotDecks[1].maxWin, 0);

  // The same two records through the phone's reader: a lower win bound of 0 opens downwards, a
  // missing upper one opens upwards, and event_type 2, which the server reads as RandomKravo,
  // comes out as NotSelected.
  BotSections phone = BotSections::Read(doc, BotDeckReader::Phone);
  EXPECT_EQ(phone.GameModeBotDecks[0].minWin, kLowest);
  EXPECT_EQ(phone.GameModeBotDecks[1].maxWin, kHighest);
  EXPECT_EQ(phone.GameModeBotDecks[1].eventType, core::DeckEventType::NotSelected);
}

TEST(BotSections, BadRecordsAreLeftOutWithTheirPath) {
  json shortUnits = DeckJson(json::object());
  shortUnits["units"].erase(4);
  json noHero = DeckJson(json::object());
  noHero.erase("hero");
  struct Case {
    const char* what;
    json deck;
    const char* path;
  } cases[] = {
      {"four units", shortUnits, "bot_decks[0].units"},
      {"no hero", noHero, "bot_decks[0].hero"},
      {"unknown difficulty", DeckJson({{"bot_level", 7}}), "bot_decks[0].bot_level"},
      {"text trophy", DeckJson({{"min_trophy", "100"}}), "bot_decks[0].min_trophy"},
      {"card level text", DeckJson({{"hero", {{"id", "h"}, {"level", "x"}}}}), "bot_decks[0].hero.level"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The broken deck comes first and a good one second, so the single deck left shows that a bad
    // record does not take its neighbour with it.
    BotSections s = BotSections::Read(json{{"bot_decks", {c.deck, DeckJson(json::object())}}});
    EXPECT_EQ(s.BotDecks.size(), 1u);
    ASSERT_FALSE(s.errors.empty());
    // rfind with position 0 matches only at the start, so the message has to begin with the key
    // path. No file name comes before it, as Read is given parsed JSON.
    EXPECT_EQ(s.errors[0].message.rfind(c.path, 0), 0u) << s.errors[0].message;
  }
  BotSections bad = BotSections::Read(json{{"game_mode_decks", {DeckJson({{"event_type", 3}})}}});
  EXPECT_TRUE(bad.GameModeBotDecks.empty());
  EXPECT_EQ(bad.errors.size(), 1u);
}

TEST(BotSections, ReadsLeaderBotConditionsInOrder) {
  // Missing thresholds are read as 0, so the second entry asks for nothing but its roll of 20. The
  // third has text for a number and is dropped with one error; the others keep their order.
  json doc = {{"leaderbot_system_config",
               {{"conditions",
                 {{{"win_rate", 60.5}, {"trophy", 1500}, {"win_streak", 3}, {"probability", 50}},
                  {{"probability", 20}},
                  {{"trophy", "many"}}}}}}};
  BotSections s = BotSections::Read(doc);
  ASSERT_EQ(s.leaderBotMatchingConditions.size(), 2u);
  EXPECT_EQ(s.leaderBotMatchingConditions[0], (LeaderBotMatchingCondition{60.5f, 1500, 3, 50}));
  EXPECT_EQ(s.leaderBotMatchingConditions[1], (LeaderBotMatchingCondition{0, 0, 0, 20}));
  EXPECT_EQ(s.errors.size(), 1u);
}

BotSections ProjectData() {
  return BotSections::Read(json::parse(test_support::ReadSourceFile("data/lobby/lobby_config.json")));
}

TEST(BotSections, ProjectDecksCoverEveryTrophyValueAndDifficulty) {
  BotSections s = ProjectData();
  ASSERT_TRUE(s.errors.empty()) << s.errors.front().message;
  std::set<int32_t> bounds{kLowest, kHighest, 0};
  // With the other inputs fixed, the set of matching decks can change only at a deck's bounds, so
  // testing both sides of each bound covers the whole range. A deck for 1000 to 1999 adds 999,
  // 1000, 1999 and 2000.
  for (const auto& d : s.BotDecks) {
    if (d.minTrophy != kLowest) bounds.insert({d.minTrophy - 1, d.minTrophy});
    if (d.maxTrophy != kHighest) bounds.insert({d.maxTrophy, d.maxTrophy + 1});
  }
  for (int32_t t : bounds) {
    BotMatchMakingInput in;
    in.userTrophy = t;
    in.arenaIndex = 0;
    EXPECT_FALSE(BotDeckCandidates(in, s).empty()) << "no deck at " << t << " trophies";
  }
  std::set<core::BotDifficulty> levels;
  for (const auto& d : s.BotDecks) levels.insert(d.botDifficulty);
  EXPECT_EQ(levels.size(), 9u);
  EXPECT_FALSE(s.leaderBotMatchingConditions.empty());
}

// The decks for strong players reach no one below a 90 % win rate: their
// trophy ranges lie inside their own arena's, where the choice takes them
// out for everyone else.
TEST(BotSections, ProjectStrongPlayerDecksReachOnlyStrongPlayers) {
  const json doc = json::parse(test_support::ReadSourceFile("data/lobby/lobby_config.json"));
  const BotSections s = BotSections::Read(doc);
  std::vector<int32_t> floors = doc["resources"]["arena_trophy_thresholds"].get<std::vector<int32_t>>();
  ASSERT_GE(floors.size(), 3u);
  // Counts the floors reached from the second on, so anything below the second floor is arena 0.
  // With floors 0, 100 and 300, 150 trophies give 1 and 300 give 2.
  auto arenaOf = [&](int32_t trophy) {
    int32_t arena = 0;
    for (size_t i = 1; i < floors.size(); ++i) arena += floors[i] <= trophy ? 1 : 0;
    return arena;
  };
  std::set<std::string> strong;
  // The names of arenas 0 to 20 go into one set, so a strong deck offered in a neighbouring arena
  // is caught as well.
  for (int32_t arena = 0; arena <= 20; ++arena)
    for (auto& name : StrongPlayerDeckNames(arena)) strong.insert(name);
  std::set<int32_t> trophies{0};
  for (int32_t f : floors) trophies.insert({f - 1, f});
  for (const auto& d : s.BotDecks) {
    if (d.minTrophy != kLowest) trophies.insert({d.minTrophy - 1, d.minTrophy});
    if (d.maxTrophy != kHighest) trophies.insert({d.maxTrophy, d.maxTrophy + 1});
  }
  int strongDecks = 0;
  for (const auto& d : s.BotDecks) strongDecks += strong.count(d.name) ? 1 : 0;
  EXPECT_GT(strongDecks, 0) << "the data holds no deck for strong players: the check checks nothing";
  for (int32_t t : trophies) {
    if (t < 0) continue;
    // 89 is the highest whole win rate that must not reach a strong deck; at 90 they may be
    // offered.
    for (int32_t winRate : {0, 50, 89}) {
      BotMatchMakingInput in;
      in.userTrophy = t;
      in.userWinRate = winRate;
      in.arenaIndex = arenaOf(t);
      for (const auto* d : BotDeckCandidates(in, s))
        EXPECT_EQ(strong.count(d->name), 0u) << d->name << " is offered at " << t << " trophies (arena index "
                                             << in.arenaIndex << ") and win rate " << winRate;
    }
  }
}

// The deck choice: a small catalogue and the rules that pick from it.
class DeckChoiceTest : public ::testing::Test {
 protected:
  // The trophy range is open by default. The rank levels are not set, and the event level test
  // relies on them being 0 in the catalogue.
  static BotDeckSO Deck(std::string name, bool pvp = true, int32_t minT = kLowest, int32_t maxT = kHighest) {
    BotDeckSO d;
    d.name = std::move(name);
    d.pvpDeck = pvp;
    d.minTrophy = minT;
    d.maxTrophy = maxT;
    for (int k = 0; k < 5; ++k) d.units[k].id = std::string("u").append(std::to_string(k));
    d.hero.id = "h";
    return d;
  }
  static BotDeckSO Event(std::string name, core::DeckEventType type, int32_t minW, int32_t maxW) {
    BotDeckSO d = Deck(std::move(name));
    d.eventType = type;
    d.minWin = minW;
    d.maxWin = maxW;
    return d;
  }
  // Low and High meet at 999 and 1000, so a trophy count fits one of them. The names with _90, _91
  // and _95 are the strong decks; Arena 3 belongs to arena index 2, as the index starts at 0. Coop
  // is the one deck that is not for pvp.
  DeckChoiceTest() {
    sections.BotDecks = {Deck("Low", true, kLowest, 999), Deck("High", true, 1000, kHighest),
                         Deck("Arena 3_90", true, 0, 1500), Deck("Arena 3_91"), Deck("League 1_95"),
                         Deck("Coop", false), Deck("Leader", true, kLowest, kHighest)};
    // Depends on Leader being the last deck in the list. The flag keeps it out of the normal
    // candidates although its trophy range is open.
    sections.BotDecks.back().isLeaderBotDeck = true;
    sections.GameModeBotDecks = {Event("Ch A", core::DeckEventType::Challenge, 0, 3),
                                 Event("Ch B", core::DeckEventType::Challenge, 4, 9),
                                 Event("Rk A", core::DeckEventType::RandomKravo, 0, 9)};
  }
  std::set<std::string> Names(const BotMatchMakingInput& in) {
    std::set<std::string> out;
    for (const auto* d : BotDeckCandidates(in, sections)) out.insert(d->name);
    return out;
  }
  BotSections sections;
};

TEST_F(DeckChoiceTest, CandidateRules) {
  struct Case {
    const char* what;
    BotMatchMakingInput in;
    std::set<std::string> expected;
  };
  auto in = [](int32_t trophy, int32_t winRate, int32_t arena) {
    BotMatchMakingInput i;
    i.userTrophy = trophy;
    i.userWinRate = winRate;
    i.arenaIndex = arena;
    return i;
  };
  auto with = [](BotMatchMakingInput i, auto f) {
    f(i);
    return i;
  };
  // Tracing 500 trophies in arena index 2: at win rate 90 the two Arena 3 decks remain; at 89
  // these two are removed and Low and League 1_95 are left. With 1500 trophies Arena 3_90 still
  // fits, as the upper bound counts; with 2000 it does not, and once the last deck, High, is
  // dropped two decks remain.
  const Case cases[] = {
      {"trophy range, arena without strong decks", in(500, 95, 0), {"Low", "Arena 3_90", "Arena 3_91", "League 1_95"}},
      {"win rate 90 draws the own arena's strong decks", in(500, 90, 2), {"Arena 3_90", "Arena 3_91"}},
      {"win rate 89 excludes them though the range fits", in(500, 89, 2), {"Low", "League 1_95"}},
      {"league decks from arena 15", in(500, 95, 15), {"League 1_95"}},
      {"forced deck of any kind", with(in(500, 50, 0), [](auto& i) { i.forcedBotDeck = "Coop"; }), {"Coop"}},
      {"random_deck is ignored", with(in(1500, 50, 0), [](auto& i) { i.forcedBotDeck = "random_deck"; }),
       {"High", "Arena 3_90", "Arena 3_91", "League 1_95"}},
      {"a forced name matching nothing falls through",
       with(in(1500, 50, 0), [](auto& i) { i.forcedBotDeck = "Nope"; }),
       {"High", "Arena 3_90", "Arena 3_91", "League 1_95"}},
      {"forced deck empties the exclusions", with(in(500, 50, 2), [](auto& i) { i.forcedBotDeck = "Arena 3_90"; }),
       {"Arena 3_90"}},
      {"tester deck by name, event list second",
       with(in(500, 50, 0), [](auto& i) { i.editorBotDeckTestEnabled = true; i.botDeck = "Rk A"; }), {"Rk A"}},
      {"last deck is dropped", with(in(2000, 50, 20), [](auto& i) { i.lastBotDeck = "High"; }),
       {"Arena 3_91", "League 1_95"}},
      {"a sole candidate equal to the last deck stays",
       with(in(500, 90, 15), [](auto& i) { i.lastBotDeck = "League 1_95"; }), {"League 1_95"}},
      {"challenge event by win range", with(in(500, 95, 2), [](auto& i) { i.gameModeId = "ev1"; i.serverWinCount = 4; }),
       {"Ch B"}},
      {"random-deck event takes only its kind",
       with(in(500, 95, 2), [](auto& i) { i.gameModeId = "random_kravo"; i.serverWinCount = 2; }), {"Rk A"}},
      {"event with no deck in range falls to trophy decks",
       with(in(500, 50, 0), [](auto& i) { i.gameModeId = "ev1"; i.serverWinCount = 20; }),
       {"Low", "Arena 3_90", "Arena 3_91", "League 1_95"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Names(c.in), c.expected);
  }
}

TEST_F(DeckChoiceTest, EventLevelsGoToACopyAndStayPositive) {
  BotMatchMakingInput in;
  in.gameModeId = "ev1";
  in.serverWinCount = 0;
  // The lookups give how far a card stays below the base level 5: 2 makes units u1 to u4 level 3,
  // and 4 makes the hero level 1.
  EventCardLevels levels{5, [](const std::string& id) { return id == "u0" ? 6 : 2; },
                         [](const std::string&) { return 4; }};
  platform::SeededRandom random(3);
  auto choice = ChooseBotDeck(in, sections, random, levels);
  ASSERT_TRUE(choice.ok());
  EXPECT_EQ(choice.value().deck.name, "Ch A");
  EXPECT_EQ(choice.value().deck.units[0].rankLevel, 1);  // 5 - 6 clamps to 1
  EXPECT_EQ(choice.value().deck.units[1].rankLevel, 3);
  EXPECT_EQ(choice.value().deck.hero.rankLevel, 1);
  EXPECT_EQ(sections.GameModeBotDecks[0].units[1].rankLevel, 0);
}

TEST_F(DeckChoiceTest, NoCandidateFails) {
  sections.BotDecks.clear();
  platform::SeededRandom random(1);
  auto choice = ChooseBotDeck(BotMatchMakingInput{}, sections, random);
  ASSERT_FALSE(choice.ok());
  EXPECT_EQ(choice.error().code, kNoBotDeck);
}

TEST(LeaderBotRoll, ConditionsAndRate) {
  platform::engine::Runtime runtime;
  platform::engine::Runtime::Scope scope(runtime);
  auto* manager = runtime.CreateGameObject("leader")->AddComponent<LeaderBotManager>();
  platform::SeededRandom random(11);

  EXPECT_FALSE(manager->ShouldMatchWithLeaderBot(100, 10000, 100, random));  // no conditions

  // The order is win rate, trophies, win streak and probability in percent. 100 takes chance out,
  // so each refusal below is down to the one threshold that was missed.
  manager->SetConditions({{60, 1500, 3, 100}});
  EXPECT_TRUE(manager->ShouldMatchWithLeaderBot(60, 1500, 3, random));  // thresholds inclusive
  EXPECT_FALSE(manager->ShouldMatchWithLeaderBot(59.9f, 1500, 3, random));
  EXPECT_FALSE(manager->ShouldMatchWithLeaderBot(60, 1499, 3, random));
  EXPECT_FALSE(manager->ShouldMatchWithLeaderBot(60, 1500, 2, random));

  manager->SetConditions({{0, 0, 0, 0}});
  int hits = 0;
  for (int i = 0; i < 1000; ++i) hits += manager->ShouldMatchWithLeaderBot(0, 0, 0, random);
  EXPECT_EQ(hits, 0);

  // Two eligible conditions of 50: the second rolls when the first fails.
  manager->SetConditions({{0, 0, 0, 50}, {0, 0, 0, 50}});
  hits = 0;
  const int rolls = 20000;
  // A new generator per seed keeps the trials apart and gives the same count in each run. The
  // expected rate is 0.5 + 0.5 * 0.5 = 0.75; a single shared roll would give 0.5. The margin of
  // 0.015 is about five standard deviations for 20000 trials.
  for (int seed = 0; seed < rolls; ++seed) {
    platform::SeededRandom r(seed);
    hits += manager->ShouldMatchWithLeaderBot(10, 10, 0, r);
  }
  EXPECT_NEAR(hits / double(rolls), 0.75, 0.015);
}

TEST(LeaderBotRoll, ConditionsAreCopiedWhenTheManagerWakes) {
  platform::engine::Runtime runtime;
  platform::engine::Runtime::Scope scope(runtime);
  std::vector<LeaderBotMatchingCondition> configured{{0, 0, 0, 100}};
  auto* manager = runtime.CreateGameObject("leader")->AddComponent<LeaderBotManager>(&configured);
  // Emptying the source shows that the manager kept a copy; had it kept the pointer alone, the
  // size would now be 0.
  configured.clear();
  ASSERT_EQ(manager->conditions().size(), 1u);
  EXPECT_EQ(LeaderBotManager::Instance(), manager);
}

// The async choice with the leader bot and the backend double.
class LeaderBotChoiceTest : public DeckChoiceTest {
 protected:
  LeaderBotChoiceTest() : scope(runtime) {
    manager = runtime.CreateGameObject("leader")->AddComponent<LeaderBotManager>();
    // A probability of 100 with no thresholds makes a non-event match ask the backend each time,
    // so the tests steer the outcome through its answers.
    manager->SetConditions({{0, 0, 0, 100}});
    player = LeaderBotPlayer{"user-1", {"u0", "u1", "u2", "u3", "u4"}, "lb-prev"};
  }
  // One step has to complete the task, since Result is read right after it.
  platform::Result<BotDeckChoice> Run(const BotMatchMakingInput& in) {
    auto task = SetBotMatchMakingData(in, sections, manager, &backend, player, random);
    runtime.Step(0.02f);
    EXPECT_TRUE(task.IsCompleted());
    return task.Result();
  }
  platform::engine::Runtime runtime;
  platform::engine::Runtime::Scope scope;
  LeaderBotManager* manager = nullptr;
  testing::RecordingLeaderBotBackend backend;
  std::optional<LeaderBotPlayer> player;
  platform::SeededRandom random{5};
};

TEST_F(LeaderBotChoiceTest, CounterDeckIsPlayedUnderTheLeaderBotsNameAndAvatar) {
  // The last field decides between the two deck names: with true the bot plays Leader instead of
  // Low. The catalogue's leader flag keeps that deck out of normal choices, not out of this
  // lookup.
  backend.answers.push_back(LeaderBot{"lb-7", "Grandmaster", 4000, 12, "Low", "Leader", true});
  auto choice = Run(BotMatchMakingInput{});
  ASSERT_TRUE(choice.ok());
  EXPECT_EQ(choice.value().deck.name, "Leader");
  EXPECT_EQ(choice.value().leaderBotId, "lb-7");
  EXPECT_EQ(choice.value().opponentName, "Grandmaster");
  EXPECT_EQ(choice.value().opponentAvatarId, 12);
  ASSERT_EQ(backend.requests.size(), 1u);
  EXPECT_EQ(backend.requests[0].userId, "user-1");
  EXPECT_EQ(backend.requests[0].unitsInDeck.size(), 5u);
  EXPECT_FALSE(backend.requests[0].isCounterDeck);
  EXPECT_EQ(backend.requests[0].lastLeaderBotOpponentId, "lb-prev");
  ASSERT_TRUE(manager->opponent().has_value());
}

TEST_F(LeaderBotChoiceTest, MissingDeckOrEmptyIdFallsBackToANormalDeck) {
  backend.answers.push_back(LeaderBot{"lb-8", "Ghost", 1, 1, "No such deck", "", false});
  auto missing = Run(BotMatchMakingInput{});
  ASSERT_TRUE(missing.ok());
  EXPECT_TRUE(missing.value().leaderBotId.empty());
  EXPECT_FALSE(missing.value().opponentName.has_value());
  EXPECT_FALSE(manager->opponent().has_value());  // the report must not name it

  // Here the deck exists and just the id is empty, so the fallback is due to the id.
  backend.answers.push_back(LeaderBot{"", "Nobody", 1, 1, "Low", "", false});
  auto empty = Run(BotMatchMakingInput{});
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty.value().leaderBotId.empty());
  EXPECT_FALSE(manager->opponent().has_value());
}

TEST_F(LeaderBotChoiceTest, EventMatchesNeverAskAndBackendErrorsFailTheChoice) {
  BotMatchMakingInput event;
  event.gameModeId = "ev1";
  EXPECT_TRUE(Run(event).ok());
  EXPECT_TRUE(backend.requests.empty());

  backend.failWith = "timeout";
  // A backend error is handed up with its own code, where an unusable answer falls back to a
  // normal deck.
  auto failed = Run(BotMatchMakingInput{});
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().code, kBotSetupFailed);
}

struct RecordingSetupHost : BotMatchSetupHost {
  void ApplyBotDeck(const BotDeckChoice& choice) override { applied.push_back(choice.deck.name); }
  void AbortMatchStart(const platform::Error& error) override { aborts.push_back(error); }
  std::vector<std::string> applied;
  std::vector<platform::Error> aborts;
};

TEST_F(LeaderBotChoiceTest, SetupRunsOnceAndAFailedChoiceAbortsTheStart) {
  RecordingSetupHost host;
  BotMatchSetup setup;
  auto first = setup.StartInitializeGameManager({}, sections, nullptr, nullptr, player, random, host);
  // Started before the first one has been stepped: both tasks report success, but the deck is
  // applied once. The null manager and backend leave the leader bot out.
  auto second = setup.StartInitializeGameManager({}, sections, nullptr, nullptr, player, random, host);
  runtime.Step(0.02f);
  EXPECT_TRUE(first.Result());
  EXPECT_TRUE(second.Result());
  EXPECT_EQ(host.applied.size(), 1u);
  EXPECT_TRUE(setup.botOpponentType == 1 || setup.botOpponentType == 2);

  RecordingSetupHost failedHost;
  // A fresh setup, as the first one has already run and would not choose again.
  BotMatchSetup failedSetup;
  sections.BotDecks.clear();
  auto failed = failedSetup.StartInitializeGameManager({}, sections, nullptr, nullptr, player, random, failedHost);
  runtime.Step(0.02f);
  EXPECT_FALSE(failed.Result());
  EXPECT_TRUE(failedHost.applied.empty());
  ASSERT_EQ(failedHost.aborts.size(), 1u);
  EXPECT_EQ(failedHost.aborts[0].code, kNoBotDeck);
}

}  // namespace
}  // namespace battle::bot

namespace battle::bot {
namespace {

TEST(BotAvatar, DrawsFromTheDeckAndClampsToTheList) {
  core::lobby::BotDeckSO deck;
  for (int k = 0; k < 5; ++k) deck.units[k].id = "u" + std::to_string(k);
  deck.hero.id = "h";
  auto unitKind = [](const std::string& id) { return std::stoi(id.substr(1)) + 10; };
  auto heroKind = [](const std::string&) { return 3; };
  std::vector<BotAvatar> avatars;
  // Ids 100 to 119 are unit avatars of kinds 0 to 19, ids 120 to 129 hero avatars of kinds 0 to 9.
  // Unit u2 is kind 12 and so avatar 112; hero kind 3 is avatar 123.
  for (int i = 0; i < 30; ++i) avatars.push_back({100 + i, i >= 20, i >= 20 ? i - 20 : i});
  // Units 10..14 and hero 3 all have avatars.
  for (int seed = 0; seed < 50; ++seed) {
    platform::SeededRandom r(seed);
    const int id = GetRandomAvatarIDFromDeck(deck, 3, avatars, unitKind, heroKind, r);
    EXPECT_TRUE((id >= 110 && id <= 114) || id == 123) << id;
  }
  // From the twelfth arena: never the last entry; one entry: that one.
  for (int seed = 0; seed < 200; ++seed) {
    platform::SeededRandom r(seed);
    // If the last of the 30 entries could be drawn evenly, 200 seeds would miss it about once in a
    // thousand, so a wrong upper bound is very likely to show.
    EXPECT_NE(GetRandomAvatarIDFromDeck(deck, 11, avatars, unitKind, heroKind, r), 129);
  }
  const std::vector<BotAvatar> one{{7, false, 99}};
  std::vector<BotAvatar> shortList{{1, false, 50}, {2, true, 50}};
  for (int seed = 0; seed < 50; ++seed) {
    platform::SeededRandom r(seed);
    EXPECT_EQ(GetRandomAvatarIDFromDeck(deck, 15, one, unitKind, heroKind, r), 7);
    // Nothing matches: the first for a unit pick, the last (not the 25th) for a hero pick.
    const int id = GetRandomAvatarIDFromDeck(deck, 0, shortList, unitKind, heroKind, r);
    EXPECT_TRUE(id == 1 || id == 2);
  }
  platform::SeededRandom r(1);
  EXPECT_EQ(GetRandomAvatarIDFromDeck(deck, 0, {}, unitKind, heroKind, r), 0);
}

}  // namespace
}  // namespace battle::bot
