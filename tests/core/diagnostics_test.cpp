/*
 * Exercises the support code around the game: record text, the tween kill lists, test overrides,
 * event logging with redaction, the guard around backend tasks, and the server log file. Each
 * fixture test gets its own Runtime, and services are bound to that runtime with Service::Provide,
 * so the order in which a test provides fakes decides what the code under test finds. The fakes
 * keep what they receive in plain vectors or expose fields that the test changes between calls.
 * Time moves only through runtime.Step, so a tween that finishes before a step was finished by the
 * kill, not by the clock.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

#include "core/event_logger.h"
#include "core/serialize_extension.h"
#include "core/service.h"
#include "core/services/client_flow.h"
#include "core/services/host_and_social.h"
#include "core/test_utility.h"
#include "core/tween_manager.h"
#include "platform/base/base64.h"
#include "platform/engine/runtime.h"
#include "platform/task/task.h"
#include "platform/tween/runner.h"

namespace core {
namespace {

using platform::engine::Runtime;

// The scope refers to the runtime, so it is declared second: members are built in order and
// destroyed in reverse, and the runtime outlives its scope.
struct DiagnosticsTest : ::testing::Test {
  Runtime runtime;
  Runtime::Scope scope{runtime};
};

// Sets fields of many kinds: flags, numbers, enums, a list with an empty item, text outside ASCII,
// nested records and an owned record of the same type. The inner record's own testVariables stays
// null, which ends the recursion.
TestVariables SampleVariables() {
  TestVariables v;
  v.testUtilityEnabled = true;
  v.specificManaEnabled = true;
  v.specificUserMana = 700;
  v.specificBoss = BossName::PuppeteerBoss;
  v.modifierIdByWave = {"m1", "", "m3"};
  v.BotMatchValues.specificArena = Arenas::League;
  v.botDeckName = "deck \xC4\xB1";
  v.User_Deck.Unit3 = UnitName::NUKE_DUKE;
  v.Opponent_Deck.hero = HeroName::MRMISILLE;
  v.testVariables = std::make_unique<TestVariables>();
  v.testVariables->minTrophy = 42;
  return v;
}

TEST_F(DiagnosticsTest, RecordTextRoundTripsNestedRecords) {
  const TestVariables original = SampleVariables();
  const std::string text = SerializeExtension::SerializeData(original);
  auto back = SerializeExtension::DeserializeData<TestVariables>(text);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->specificUserMana, 700);
  EXPECT_EQ(back->specificBoss, BossName::PuppeteerBoss);
  EXPECT_EQ(back->modifierIdByWave, original.modifierIdByWave);
  EXPECT_EQ(back->BotMatchValues.specificArena, Arenas::League);
  EXPECT_EQ(back->botDeckName, original.botDeckName);
  EXPECT_EQ(back->User_Deck.Unit3, UnitName::NUKE_DUKE);
  EXPECT_EQ(back->Opponent_Deck.hero, HeroName::MRMISILLE);
  ASSERT_NE(back->testVariables, nullptr);
  EXPECT_EQ(back->testVariables->minTrophy, 42);
  EXPECT_EQ(back->testVariables->testVariables, nullptr);
  // Writing the restored record again must give the same text, which also covers the fields not
  // compared one by one above.
  EXPECT_EQ(SerializeExtension::SerializeData(*back), text);
}

TEST_F(DiagnosticsTest, GarbageAndHostileRecordTextReadsAsNothing) {
  const std::string good = SerializeExtension::SerializeData(SampleVariables());
  auto bytes = platform::Base64Decode(good).value();

  // Nesting far deeper than any real record.
  TestVariables deep;
  // Walks down the chain while building it, leaving deep with 40 records nested below it. Each
  // pointer stays valid because the unique_ptr above owns the record.
  TestVariables* at = &deep;
  for (int i = 0; i < 40; ++i) {
    at->testVariables = std::make_unique<TestVariables>();
    at = at->testVariables.get();
  }
  auto truncated = bytes;
  truncated.resize(bytes.size() / 2);
  auto trailing = bytes;
  trailing.push_back(0);
  auto badEnum = bytes;  // selectedProtocol sits after the header and two bools
  // The type name has 13 characters, so the header takes 4 + 1 + 4 + 13 = 22 bytes. Two one-byte
  // bools follow, which puts the enum at byte 24. A new field placed before selectedProtocol would
  // move it and make this case corrupt something else.
  const size_t header = 4 + 1 + 4 + std::string("TestVariables").size();
  badEnum[header + 2] = 0x7f;

  struct Case { std::string name; std::string text; };
  // Each row must be refused with an empty optional, not an exception. The truncated, trailing and
  // bad enum rows are valid Base64, so they get past decoding and test the record reader itself.
  // The "other kind" row is well-formed text of a different record type.
  for (const auto& c : std::vector<Case>{
           {"not base64", "@@@not base64@@@"},
           {"empty", ""},
           {"random bytes", platform::Base64Encode(std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8})},
           {"truncated", platform::Base64Encode(truncated)},
           {"trailing byte", platform::Base64Encode(trailing)},
           {"enum out of range", platform::Base64Encode(badEnum)},
           {"other kind", SerializeExtension::SerializeData(DeckTestUtility{})},
           {"too deep", SerializeExtension::SerializeData(deep)},
           {"oversized", std::string(SerializeExtension::kMaxTextSize + 4, 'A')}}) {
    EXPECT_FALSE(SerializeExtension::DeserializeData<TestVariables>(c.text).has_value()) << c.name;
  }
}

TEST_F(DiagnosticsTest, TweenRegistryCompletesListedAndSparesExcluded) {
  auto& tweens = platform::tween::TweenRunner::Current();
  // The lambdas below capture these counters by reference. Two completions are expected in
  // completed: the listed delayed call and the callback at the end of the sequence.
  int completed = 0, sparedRuns = 0, killedRuns = 0, selfRemoved = 0;
  auto listed = tweens.DelayedCall(5.0f, [&] { ++completed; });
  TweenManager::AddTweenToCompleteOnKillList(listed);
  auto selfRemoving = tweens.DelayedCall(5.0f, [&] { ++selfRemoved; });
  // This handler takes its own tween off the list while KillAllTweens is completing listed tweens,
  // so the kill must cope with a list that changes under it. The tween is captured by reference
  // because the handle is still being set up here.
  selfRemoving.OnComplete([&] { TweenManager::RemoveTweenFromCompleteOnKillList(selfRemoving); });
  TweenManager::AddTweenToCompleteOnKillList(selfRemoving);
  auto seq = tweens.NewSequence();
  seq.AppendInterval(3.0f).AppendCallback([&] { ++completed; });
  TweenManager::AddTweenToCompleteOnKillList(seq);
  // Exclusion needs an id as well as the listing. noId below is passed to the same call without
  // one, so it isn't counted and dies with the rest.
  auto spared = tweens.DelayedCall(1.0f, [&] { ++sparedRuns; }).SetId(TweenManager::EXCLUDED_ID_TWO);
  TweenManager::AddTweenToExcludedList(spared);
  auto noId = tweens.DelayedCall(1.0f, [&] { ++killedRuns; });
  TweenManager::AddTweenToExcludedList(noId);  // no id: not listed
  auto plain = tweens.DelayedCall(1.0f, [&] { ++killedRuns; });
  EXPECT_EQ(TweenManager::excludedCount(), 1u);

  TweenManager::KillAllTweens();
  EXPECT_EQ(completed, 2);
  EXPECT_EQ(selfRemoved, 1);
  EXPECT_EQ(TweenManager::completeOnKillCount(), 0u);
  EXPECT_TRUE(spared.IsActive());
  EXPECT_FALSE(noId.IsActive());
  EXPECT_FALSE(plain.IsActive());
  TweenManager::KillAllTweens();  // spared again, any number of times
  EXPECT_TRUE(spared.IsActive());
  EXPECT_EQ(TweenManager::excludedCount(), 1u);
  // 70 steps of 0.02 s make about 1.4 s, past the 1 s delay of the spared and the killed calls
  // alike. The spared one therefore runs once, and a killed one that had survived would show up in
  // killedRuns.
  for (int i = 0; i < 70; ++i) runtime.Step(0.02f);
  EXPECT_EQ(sparedRuns, 1);
  EXPECT_EQ(killedRuns, 0);

  TweenManager::CheckAndKillTween(spared);  // already finished: nothing
  TweenManager::CheckAndKillTweenOnExcludedList(spared);
  EXPECT_EQ(TweenManager::excludedCount(), 0u);
}

// Stands in for the role service as a client in production. Tests change env and server through
// their shared pointer, and the code under test sees the change at its next call.
struct FakeRole : AppRoleServices {
  KZEnvironment env = KZEnvironment::PRODUCTION;
  bool server = false;
  bool IsServerClient() const override { return server; }
  KZEnvironment ServerEnvironment() const override { return env; }
  std::string MatchID() const override { return "match"; }
  bool IsCoOpGamePlay() const override { return false; }
  bool IsTutorialGameplay() const override { return false; }
  bool IsBotGamePlay() const override { return false; }
  bool IsFriendlyGamePlay() const override { return false; }
  std::string GameModeId() const override { return ""; }
};

TEST_F(DiagnosticsTest, TestOverridesOnlyInStagingAndDevelopment) {
  auto role = std::make_shared<FakeRole>();
  Service<AppRoleServices>::Provide(runtime, role);
  auto* holder = runtime.CreateGameObject("tests");
  // The holder is inactive while the component is added and filled, so the values are in place
  // when SetActive(true) starts it. Only then are they checked: the merge level 9 is brought down
  // to 6 and -1 up to 0.
  holder->SetActive(false);
  auto* utility = holder->AddComponent<TestUtility>();
  utility->testVariables->testUtilityEnabled = true;
  utility->testVariables->User_Deck.startingMergeLevel = 9;
  utility->testVariables->Opponent_Deck.startingMergeLevel = -1;
  utility->testVariables->userDeckEnabled = true;
  holder->SetActive(true);
  EXPECT_EQ(utility->testVariables->User_Deck.startingMergeLevel, 6);
  EXPECT_EQ(utility->testVariables->Opponent_Deck.startingMergeLevel, 0);
  EXPECT_TRUE(utility->testVariables->User_Deck.testEnabled);

  TestVariables fromPeer;
  fromPeer.specificOpponentMana = 9999;
  const std::string text = SerializeExtension::SerializeData(fromPeer);
  struct Case { KZEnvironment env; bool applies; };
  for (auto c : {Case{KZEnvironment::PRODUCTION, false}, Case{KZEnvironment::TEST, false},
                 Case{KZEnvironment::SERVER_TEST, false}, Case{KZEnvironment::STAGING, true},
                 Case{KZEnvironment::DEVELOPMENT, true}}) {
    role->env = c.env;
    // Set again on each turn because the reset at the end of the loop brings in a fresh record.
    // With the flag on, only the environment can decide the result.
    utility->testVariables->testUtilityEnabled = true;
    EXPECT_EQ(TestUtility::EnabledCheck(), c.applies) << EnumToText(c.env);
    EXPECT_EQ(utility->ApplyTestVariablesText(text), c.applies) << EnumToText(c.env);
    EXPECT_EQ(utility->testVariables->specificOpponentMana, c.applies ? 9999 : 0);
    // Without this reset the 9999 applied under STAGING would still be there for DEVELOPMENT, and
    // that row would pass even if nothing had been applied.
    utility->testVariables = std::make_unique<TestVariables>();
  }
  role->env = KZEnvironment::STAGING;
  EXPECT_FALSE(utility->ApplyTestVariablesText("garbage"));
  EXPECT_NE(utility->testVariables, nullptr);
  // The middle channel 0.5 becomes 127.5 on the 0 to 255 scale and is rounded up to 128, hex 80.
  EXPECT_EQ(CustomDebug::Format("hi", {1, 0.5f, 0}, 20), "<color=#FF8000><size=20>hi</size></color>");
}

// Both the plain and the async call append to the same vector, so its size counts records from
// either route. The async one takes its record by value, which keeps it alive in the coroutine,
// and completes without waiting.
struct RecordingServer : ServerBackendClient {
  std::vector<EventLogRecord> sent;
  void EventLogDontCall(const EventLogRecord& r) override { sent.push_back(r); }
  platform::task::Task<void> EventLogDontCallAsync(EventLogRecord r) override {
    sent.push_back(std::move(r));
    co_return;
  }
};

struct RecordingFlow : ClientFlowServices {
  std::vector<EventLogRecord> sent;
  Event<> dayEnd;
  void EventLogDontCall(const EventLogRecord& r) override { sent.push_back(r); }
  void SaveAvatarIndex() override {}
  void SaveDecks() override {}
  bool FirstTutorialMatchFinished() const override { return false; }
  Event<>& DayEndRefreshForDailies() override { return dayEnd; }
};

TEST_F(DiagnosticsTest, EventLogRoutesByRoleAndRedactsSecrets) {
  // With neither a server nor a client flow provided, the call must return quietly instead of
  // failing.
  KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "NoRole");  // nothing bound: dropped

  auto server = std::make_shared<RecordingServer>();
  Service<ServerBackendClient>::Provide(runtime, server);
  KZEventLogger::EventLogServerWithUserID(EventLogLevel::Warning, EventLogType::Warning, "Join", "u-7",
                                          R"({"refreshToken":"abc123","x":1})");
  ASSERT_EQ(server->sent.size(), 1u);
  EXPECT_EQ(server->sent[0].userID, "u-7");
  EXPECT_EQ(server->sent[0].exceptionMessage, R"({"refreshToken":"***","x":1})");

  auto flow = std::make_shared<RecordingFlow>();
  Service<ClientFlowServices>::Provide(runtime, flow);
  KZEventLogger::LogCertificateIssue("https://api.example");
  ASSERT_EQ(flow->sent.size(), 1u);  // the client's flow controller comes first
  EXPECT_EQ(flow->sent[0].level, EventLogLevel::Fatal);
  EXPECT_EQ(flow->sent[0].module, "Certificate Issue");
  EXPECT_EQ(flow->sent[0].exceptionMessage, "Endpoint: https://api.example");
  // Still one record: once a client flow is bound, a plain log goes there instead of to the
  // server, not to both. The async call below does reach the server, raising its count to 2.
  EXPECT_EQ(server->sent.size(), 1u);

  auto task = KZEventLogger::EventLogAsync(EventLogLevel::Important, EventLogType::Error, "End");
  EXPECT_TRUE(task.IsCompleted());
  EXPECT_EQ(server->sent.size(), 2u);

  struct Case { const char* in; const char* out; };
  // The rows mark where redaction stops. "tokens" and xpassword are kept because the secret name
  // must stand as a word of its own, though my_token counts. An unclosed quoted value is left as
  // it is, while an empty secret= still gets the stars. A bare token needs three long enough
  // parts, so eyJ.x.y and eyJa.b stay.
  for (auto c : {Case{"Authorization: Bearer eyJhbGci.x-y", "Authorization: Bearer ***"},
                 Case{R"({"access_token": "t0k", "password":"pw"})", R"({"access_token": "***", "password":"***"})"},
                 Case{"GET /a?user=1&token=zz&b=2", "GET /a?user=1&token=***&b=2"},
                 Case{"no secrets here", "no secrets here"},
                 Case{R"({"apiKey" : "k", "tokens":"kept", "token":"open)", R"({"apiKey" : "***", "tokens":"kept", "token":"open)"},
                 Case{"a password=1;my_token=2 xpassword=3 secret=", "a password=***;my_token=*** xpassword=3 secret=***"},
                 Case{"id eyJhbGci.eyJzdWIi.c2ln, eyJ.x.y eyJa.b", "id ***, eyJ.x.y eyJa.b"},
                 Case{"bearer  abc,Bearer \"x\"", "bearer  ***,Bearer \"x\""}}) {
    EXPECT_EQ(RedactSecrets(c.in), c.out) << c.in;
  }
  // Megabytes of text, one secret or none: redacted in one pass, without
  // recursing per character.
  const std::string long_value(4u << 20, 'a');
  EXPECT_EQ(RedactSecrets(R"({"token":")" + long_value + R"("})"), R"({"token":"***"})");
  std::string jwt_like;
  // About a million possible token starts, none of which completes. Rescanning the rest of the
  // text from each start would take quadratic time.
  for (int i = 0; i < 1 << 20; ++i) jwt_like += "eyJ.";
  EXPECT_EQ(RedactSecrets(jwt_like), jwt_like);
}

// The co_return is never reached, but it makes this function a coroutine, so the throw happens
// inside the task that HandleException receives.
platform::task::Task<bool> FailingBool() {
  throw std::runtime_error("boom token=abc");
  co_return true;
}
platform::task::Task<std::optional<int>> FailingObject() {
  throw std::runtime_error("boom");
  co_return 5;
}
platform::task::Task<bool> Succeeding() { co_return true; }

TEST_F(DiagnosticsTest, BackendGuardTurnsErrorsIntoDefaults) {
  auto a = HandleException(FailingBool());
  auto b = HandleException(FailingObject());
  auto c = HandleException(Succeeding());
  // Result is read below without waiting, so the tasks must have completed first. The failed ones
  // then give false and an empty optional, and the successful one keeps its true.
  ASSERT_TRUE(a.IsCompleted() && b.IsCompleted() && c.IsCompleted());
  EXPECT_FALSE(a.Result());
  EXPECT_EQ(b.Result(), std::nullopt);
  EXPECT_TRUE(c.Result());
}

TEST_F(DiagnosticsTest, ServerLogFileOnlyInServerRole) {
  auto role = std::make_shared<FakeRole>();
  Service<AppRoleServices>::Provide(runtime, role);
  // The process id keeps runs at the same time from sharing a directory.
  const auto dir = std::filesystem::temp_directory_path() / ("core_serverlog_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto* logger = runtime.CreateGameObject("log")->AddComponent<FileLogger>();
  EXPECT_EQ(FileLogger::Instance(), logger);
  // The {0} is filled with the number given to InitLogger, so 7777 leads to serverlog-7777.txt,
  // the file opened below.
  logger->pathTemplate = (dir / "serverlog-{0}.txt").string();
  EXPECT_FALSE(logger->InitLogger(7777));  // client role: nothing
  role->server = true;
  ASSERT_TRUE(logger->InitLogger(7777));
  logger->PrintLogToFile("hello", "at Frame()", platform::log::Level::Info);
  // The logger is destroyed and the runtime stepped once before the file is read back, so reading
  // doesn't overlap the logger's use of it.
  platform::engine::Object::Destroy(&logger->gameObject());
  runtime.Step(0.01f);
  std::ifstream in(dir / "serverlog-7777.txt");
  std::string first, second;
  std::getline(in, first);
  std::getline(in, second);
  // The first line begins with a bracketed prefix that isn't compared, so the check starts at its
  // closing bracket. If there were none, substr would throw and fail the test.
  EXPECT_EQ(first.substr(first.find(']')), "] hello");
  EXPECT_EQ(second, "at Frame()");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace core
