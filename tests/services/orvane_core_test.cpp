// The analytics client against a loopback gateway over real HTTP, with its
// real backlog file in a temporary folder: property typing, the flush
// triggers, failed batches, the signature, the session rule, and the backlog
// surviving a restart or a corrupt file.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "backend/http/backend_settings.h"
#include "backend/http/http_manager.h"
#include "backend/http/key_generator.h"
#include "core/client_manager.h"
#include "core/device_identity.h"
#include "core/user.h"
#include "platform/base/log.h"
#include "platform/base/settings_store.h"
#include "platform/engine/runtime.h"
#include "platform/http/web_request.h"
#include "core/service.h"
#include "core/services/host_and_social.h"
#include "services/local_reporting.h"
#include "services/orvane_core.h"
#include "client/connection_manager.h"
#include "tests/support/http/test_server.h"

namespace services {
namespace {

using nlohmann::json;

// In milliseconds. The clock stands still unless a test moves `now`, so timestamps and signatures
// can be compared exactly.
constexpr int64_t kStart = 1'800'000'000'000;

// A gateway that records each batch, or answers 500 while `failing`.
struct Gateway {
  struct Batch {
    json body;
    std::string rs, ts, authorization;
  };
  // Guards `batches` and `others`, which the handlers fill on the server's threads while the test
  // thread reads them.
  std::mutex mutex;
  std::vector<Batch> batches;
  std::vector<std::pair<std::string, json>> others;  // "/user/android", "/notification/click"
  std::atomic<bool> failing{false};
  // Both count refusals too, while a refused post leaves no entry in the vectors. Tests of an
  // outage therefore wait on these numbers and not on count().
  std::atomic<int> answered{0}, otherAnswered{0};
  // Declared after the data its handlers use, so it is destroyed first and no handler can touch a
  // dead vector or mutex. The lambda is called on the spot to build the routes.
  test_support::ServerThread server{[this] {
    auto s = std::make_unique<httplib::Server>();
    s->Post("/log/android", [this](const httplib::Request& req, httplib::Response& res) {
      if (failing) {
        res.status = 500;
        res.set_content("busy", "text/plain");
      } else {
        std::lock_guard lock(mutex);
        batches.push_back({json::parse(req.body), req.get_header_value("rs"), req.get_header_value("ts"),
                           req.get_header_value("authorization")});
        res.set_content("{}", "application/json");
      }
      // Raised last, so whoever sees the new number also finds the batch stored. The response has
      // not left yet at this point, which is why tests also wait for inFlight() to reach 0 before
      // they look at the client.
      ++answered;
    });
    // One handler serves both side paths; the stored path is what tells a registration from a
    // notification tap afterwards.
    auto other = [this](const httplib::Request& req, httplib::Response& res) {
      if (failing) {
        res.status = 500;
      } else {
        std::lock_guard lock(mutex);
        others.emplace_back(req.path, json::parse(req.body));
        res.set_content("{}", "application/json");
      }
      ++otherAnswered;
    };
    s->Post("/user/android", other);
    s->Post("/notification/click", other);
    return s;
  }()};
  size_t count() {
    std::lock_guard lock(mutex);
    return batches.size();
  }
  // Returns a copy made under the lock, so the caller can read it while the server goes on adding
  // batches. An index out of range throws instead of reading past the end.
  Batch at(size_t i) {
    std::lock_guard lock(mutex);
    return batches.at(i);
  }
  std::vector<std::pair<std::string, json>> Others() {
    std::lock_guard lock(mutex);
    return others;
  }
};

std::vector<std::string> Names(const json& body) {
  std::vector<std::string> out;
  for (const auto& e : body["event_logs"]) out.push_back(e["event_name"]);
  return out;
}

// Holds one gateway for the whole test and a runtime that can be started repeatedly. The gateway
// is declared before the runtime and the core, so it outlives them.
class OrvaneCoreTest : public ::testing::Test {
 protected:
  OrvaneCoreTest() : folder(test_support::TempFolder("orvane")) {}

  // Starts a runtime and a core on the test's folder. After Shutdown() a second call plays an app
  // restart: the settings and the backlog file are still there, while everything in memory is new.
  // The order matters: `beforeStart` needs the runtime and its scope, and has to run before
  // Install starts the core.
  void Boot(size_t maxBacklog = 5000) {
    platform::engine::RuntimeOptions o;
    o.dataPath = folder;
    o.randomSeed = 7;
    o.epochClock = [this] { return now; };
    runtime = std::make_unique<platform::engine::Runtime>(o);
    scope = std::make_unique<platform::engine::Runtime::Scope>(*runtime);
    OrvaneCore::Options options;
    options.gatewayBaseURL = gateway.server.base();
    options.apiKey = "TestApiKey0123456789";
    options.keys.orvanePrivateKey = "test-orvane-key";
    options.keys.orvaneString = "testses";
    options.appId = "com.test.app";
    options.version = "9.9.9";
    options.maxBacklog = maxBacklog;
    if (beforeStart) beforeStart();
    core = OrvaneCore::Install(*runtime, options);
  }
  // Releases in reverse order of Boot(): the core uses the runtime, and the scope refers to it.
  // Resetting an empty pointer does nothing, so a test may call this before the destructor does,
  // or before its first Boot().
  void Shutdown() {
    core.reset();
    scope.reset();
    runtime.reset();
  }
  ~OrvaneCoreTest() override { Shutdown(); }

  // Frames without time passing, so only the size rule and app events send.
  bool Settle(const std::function<bool()>& done) { return test_support::StepUntil(*runtime, done, 0.0f); }
  void Log(const std::string& name) { core->LogEvent(name, std::nullopt, nullptr, std::nullopt, std::nullopt); }
  // Past the start-up: the registration accepted, and "app_start" and the
  // registration's events sent (two batches); `base` batches are in.
  void BootAndSendStart() {
    Boot();
    // The first batch leaves while the registration is still under way, so it can't contain the
    // registration's result. That event waits in the backlog until the five seconds below trigger
    // the timer's flush as a second batch.
    ASSERT_TRUE(Settle([&] { return gateway.count() == 1 && core->inFlight() == 0 && !core->RegistrationPending(); }));
    runtime->Step(5.0f);
    ASSERT_TRUE(Settle([&] { return gateway.count() == 2 && core->inFlight() == 0; }));
    base = gateway.count();
  }
  // Counts from the first batch after the start-up: with `base` at 2, Sent(0) is the gateway's
  // batch 2.
  Gateway::Batch Sent(size_t i) { return gateway.at(base + i); }

  // Runs on the new Runtime before the core starts (the phone's SDKs).
  std::function<void()> beforeStart;
  std::string folder;
  size_t base = 0;
  int64_t now = kStart;
  Gateway gateway;
  std::unique_ptr<platform::engine::Runtime> runtime;
  std::unique_ptr<platform::engine::Runtime::Scope> scope;
  std::shared_ptr<OrvaneCore> core;
};

TEST(OrvanePropertiesTest, OnlyThirtyTwoBitNumbersTextsAndArraysBecomeProperties) {
  // One entry per JSON kind, named so that the sorted key order matches the order of the expected
  // list. The JSON value stores floats as doubles, so only the number itself can separate 1.5,
  // which a float holds exactly, from 0.1, which it does not. 5'000'000'000 is too large for 32
  // bits.
  const json map = {{"a_int", 7},
                    {"b_float", 1.5f},
                    {"c_text", "x"},
                    {"d_triple", json::array({3, "a", 7, 1.5f})},
                    {"e_no_text", json::array({2, 0.25f})},
                    {"f_int64", int64_t{5'000'000'000}},
                    {"g_double", 0.1},
                    {"h_bool", true},
                    {"i_null", nullptr},
                    {"j_object", json::object({{"k", 1}})}};
  // Boolean, null, object, wide integer and inexact double are left out without an error. An array
  // becomes one triple whatever the order of its elements; of the two integers 3 and 7 the later
  // one stays, and a missing text becomes an empty one.
  const std::vector<CustomProperty> expected = {
      {"a_int", IntProperty{7}},
      {"b_float", FloatProperty{1.5f}},
      {"c_text", StringProperty{"x"}},
      {"d_triple", TripleProperty{1.5f, 7, "a"}},
      {"e_no_text", TripleProperty{0.25f, 2, ""}},
  };
  EXPECT_EQ(OrvaneCore::CustomPropertyArrayFromDictionary(map), expected);
  EXPECT_TRUE(OrvaneCore::CustomPropertyArrayFromDictionary(nullptr).empty());
  // The record carries each kind's own keys only.
  OrvaneEvent e;
  e.properties = expected;
  const auto j = e.ToJson();
  EXPECT_EQ(j["properties"][3]["value"].dump(), R"({"float_value":1.5,"int_value":7,"string_value":"a"})");
  EXPECT_EQ(j["properties"][0]["value"].dump(), R"({"int_value":7})");
  EXPECT_TRUE(j["result"].is_null());
  // Goes through text on purpose: the backlog file is read back this way, so each property has to
  // return as the same kind with the same value.
  EXPECT_EQ(OrvaneEvent::FromJson(json::parse(j.dump())).properties, expected);
}

TEST_F(OrvaneCoreTest, CustomPropertiesWinOverStringProperties) {
  Boot();
  // Gives both kinds of property at once: only "n" from the JSON map may survive, not "s" from the
  // string map. The empty page has to come out as absent, while the result text is kept as it is.
  auto e = core->CreateEventWithName("x", std::string(""), json{{"n", 1}}, std::string("won"),
                                     std::map<std::string, std::string>{{"s", "t"}});
  ASSERT_TRUE(e);
  EXPECT_EQ(e->properties, (std::vector<CustomProperty>{{"n", IntProperty{1}}}));
  EXPECT_FALSE(e->page);
  EXPECT_EQ(e->result, "won");
  // Without a name there is no event; the result is empty and callers have to check it.
  EXPECT_FALSE(core->CreateEventWithName("", std::nullopt, nullptr, std::nullopt, std::nullopt));
}

TEST_F(OrvaneCoreTest, HundredQueuedSendNothingTheHundredAndFirstSendsAll) {
  // Uses up request numbers 1 to 3: the registration takes 1, the two start-up batches take 2 and
  // 3. The batch sent below must therefore carry 4.
  BootAndSendStart();
  // The registration at start took the first number.
  EXPECT_EQ(gateway.Others().at(0).second["request_index"], 1);
  EXPECT_EQ(gateway.at(0).body["request_index"], 2);
  EXPECT_EQ(Names(gateway.at(0).body), (std::vector<std::string>{"app_start", "orvane_user_data_call"}));
  EXPECT_EQ(Names(gateway.at(1).body), std::vector<std::string>{"orvane_user_data_success"});
  // Exactly 100 waiting events are still within the limit. The frames after the loop give a
  // wrongly triggered batch the chance to show up, and as they last zero seconds the timer can't
  // be the one that sends.
  for (int i = 0; i < 100; ++i) Log("e" + std::to_string(i));
  for (int i = 0; i < 5; ++i) runtime->Step(0.0f);
  EXPECT_EQ(gateway.count(), base);
  EXPECT_EQ(core->eventBacklog.size(), 100u);
  Log("e100");
  ASSERT_TRUE(Settle([&] { return gateway.count() == base + 1; }));
  const auto batch = Sent(0).body;
  EXPECT_EQ(batch["event_logs"].size(), 101u);
  EXPECT_EQ(batch["event_logs"][100]["event_name"], "e100");
  EXPECT_EQ(batch["request_index"], 4);
  // The length of a UUID written as text with its four hyphens.
  EXPECT_EQ(batch["request_id"].get<std::string>().size(), 36u);
}

TEST_F(OrvaneCoreTest, AFullBacklogWaitsWhileABatchIsInFlight) {
  BootAndSendStart();
  Log("first");
  core->FlushEventBacklog();  // its answer lands on a later frame
  // The last of these takes the backlog past 100, which would normally send at once. With a batch
  // already under way it must not start a second one, so inFlight() stays at 1.
  for (int i = 0; i < 101; ++i) Log("e");
  EXPECT_EQ(core->inFlight(), 1u);
  EXPECT_EQ(core->eventBacklog.size(), 101u);
  ASSERT_TRUE(Settle([&] { return gateway.count() == base + 1 && core->inFlight() == 0; }));
  EXPECT_EQ(core->eventBacklog.size(), 101u);  // until the timer
  // Five seconds is enough for the timer. The answer to the first batch did not by itself send the
  // events that had piled up behind it.
  runtime->Step(5.0f);
  ASSERT_TRUE(Settle([&] { return gateway.count() == base + 2; }));
  EXPECT_EQ(Sent(1).body["event_logs"].size(), 101u);
}

TEST_F(OrvaneCoreTest, FailedBatchGoesBehindNewerEventsIsStampedOnceAndNeverLogged) {
  std::mutex linesMutex;
  std::vector<std::string> lines;
  // Collects the client's log output. The lambda refers to locals of this test, so it has to be
  // removed before they go out of scope; the mutex covers lines logged from another thread.
  const int listener = platform::log::AddListener([&](platform::log::Level, std::string_view line) {
    std::lock_guard lock(linesMutex);
    lines.emplace_back(line);
  });
  BootAndSendStart();
  auto* user = runtime->CreateGameObject("user")->AddComponent<core::User>();
  user->SetUserID("acct-secret-1");
  user->Trophy = 42;
  // Set only after the start-up, so the first refused post is the one with "a" and "b".
  gateway.failing = true;
  core->LogEvent("a", std::nullopt, json{{"marker", "private-text"}}, std::nullopt, std::nullopt);
  Log("b");
  // Copies taken before the failed send. The retried event has to keep the time and session of the
  // moment it was logged, not those of the resend.
  const auto aTime = core->eventBacklog[0].event_time;
  const auto session = core->eventBacklog[0].session_id;
  core->FlushEventBacklog();
  // Logged while "a" and "b" are on their way. When they come back they are appended, which gives
  // the order c, a, b.
  Log("c");
  ASSERT_TRUE(Settle([&] { return core->inFlight() == 0; }));
  ASSERT_EQ(core->eventBacklog.size(), 3u);
  EXPECT_EQ(core->eventBacklog[0].event_name, "c");
  EXPECT_EQ(core->eventBacklog[1].event_name, "a");
  EXPECT_EQ(core->eventBacklog[1].event_time, aTime);
  EXPECT_EQ(core->eventBacklog[1].session_id, session);

  // During the outage a full backlog waits for the timer.
  for (int i = 0; i < 100; ++i) Log("f");
  for (int i = 0; i < 5; ++i) runtime->Step(0.0f);
  EXPECT_EQ(core->inFlight(), 0u);
  // The start-up's accepted batches plus the one refusal. A higher number would mean that the 103
  // waiting events had triggered another try during the outage.
  EXPECT_EQ(gateway.answered.load(), static_cast<int>(base) + 1);

  gateway.failing = false;
  runtime->Step(5.0f);
  ASSERT_TRUE(Settle([&] { return gateway.count() == base + 1 && core->inFlight() == 0; }));
  const auto sent = Sent(0).body["event_logs"];
  ASSERT_EQ(sent.size(), 103u);
  EXPECT_EQ(sent[0]["event_name"], "c");
  EXPECT_EQ(sent[1]["event_name"], "a");
  // The refused batch used up 4; its events go out again under a new number.
  EXPECT_EQ(Sent(0).body["request_index"], 5);
  // Account first, then the event's own; once, though "a" went out twice.
  const auto& props = sent[1]["properties"];
  // Three account properties plus the event's own marker. Stamping at each send instead of once
  // would give seven.
  ASSERT_EQ(props.size(), 4u);
  EXPECT_EQ(props[0]["key"], "account_id");
  EXPECT_EQ(props[1]["value"]["int_value"], 42);
  EXPECT_EQ(props[2]["key"], "server_environment");
  EXPECT_EQ(props[3]["key"], "marker");
  // The event's user is the device id; the account id appears only among the properties.
  EXPECT_EQ(sent[1]["user_id"], core::DeviceUID::GetDeviceUID(*runtime));
  EXPECT_TRUE(core->eventBacklog.empty());

  platform::log::RemoveListener(listener);
  bool sawFailure = false;
  for (const auto& line : lines) {
    sawFailure = sawFailure || line.find("Error sending event") != std::string::npos;
    EXPECT_EQ(line.find("private-text"), std::string::npos) << line;
    EXPECT_EQ(line.find("acct-secret-1"), std::string::npos) << line;
  }
  EXPECT_TRUE(sawFailure);
}

TEST_F(OrvaneCoreTest, BacklogIsCappedDroppingTheOldest) {
  // Refusing from the very first post keeps the start's events in the backlog, so they take part
  // in the count below.
  gateway.failing = true;
  Boot(10);
  // PausedRuns() at 1 means the registration has failed once and is waiting for its next attempt.
  // Only then has its failure event been logged, so the number of events is fixed from here on.
  ASSERT_TRUE(Settle([&] { return gateway.answered == 1 && core->PausedRuns() == 1 && core->inFlight() == 0; }));
  for (int i = 0; i < 15; ++i) Log("e" + std::to_string(i));
  ASSERT_EQ(core->eventBacklog.size(), 10u);
  // 3 + 15 = 18 events for 10 places, so 8 are dropped.
  EXPECT_EQ(core->droppedEvents, 8u);  // the start's three (start, registration call and failure) and e0..e4
  EXPECT_EQ(core->eventBacklog.front().event_name, "e5");
}

TEST_F(OrvaneCoreTest, SignsTheBodyAsAsciiWithTheApiKeyTimeAndPath) {
  Boot();
  // Nothing is sent here; the request is only built and its headers are read back. It starts as a
  // PUT, so the check for POST shows that the method is changed too.
  auto request = platform::http::WebRequest::Put("http://127.0.0.1:1/log/android", R"({"name":"Özgür"})");
  // The signature covers an ASCII form of the body in which each non-ASCII character, not each of
  // its bytes, becomes one question mark. With 'Ö' and 'ü' the signed text therefore differs from
  // the text in the request.
  core->SetHeadersAndMethodWithoutToken(*request, "/log/android", request->body());
  EXPECT_EQ(request->method(), "POST");
  EXPECT_EQ(request->GetRequestHeader("authorization"), "TestApiKey0123456789");
  EXPECT_EQ(request->GetRequestHeader("ts"), "1800000000000");
  EXPECT_EQ(request->GetRequestHeader("content-type"), "application/json");
  // HMAC-SHA256("test-orvane-key", '{"name":"?zg?r"}_TestApiKey0123456789_1800000000000_/log/android').
  EXPECT_EQ(request->GetRequestHeader("rs"), "0c9cb3c1fce533ed20cf21ed7a71ba3850fa4eae0d53f7351cefeb8ed73f22e4");
}

TEST_F(OrvaneCoreTest, SessionKeptAt119SecondsRenewedAt120) {
  Boot();
  // Loses focus, lets `ms` pass on the epoch clock and comes back, either by a focus gain or by
  // the end of a pause. The flag is true for a focus gain and false for a resume, hence the
  // comparison.
  auto background = [&](int64_t ms, platform::engine::AppEventKind back) {
    runtime->RaiseAppEvent({platform::engine::AppEventKind::Focus, false});
    now += ms;
    runtime->RaiseAppEvent({back, back == platform::engine::AppEventKind::Focus});
    return core->SessionID();
  };
  const std::string first = core->SessionID();
  EXPECT_EQ(first.size(), 64u);
  // The first focus gain after start always renews.
  runtime->RaiseAppEvent({platform::engine::AppEventKind::Focus, true});
  const std::string second = core->SessionID();
  EXPECT_NE(second, first);
  EXPECT_EQ(background(119'000, platform::engine::AppEventKind::Focus), second);
  // The limit is inclusive: 120 seconds away is already enough for a new session.
  const std::string third = background(120'000, platform::engine::AppEventKind::Focus);
  EXPECT_NE(third, second);
  // A resume measures from the last focus loss.
  EXPECT_EQ(background(119'000, platform::engine::AppEventKind::Pause), third);
  // No new focus loss took place, so this second resume is 119 + 1 = 120 seconds from the same
  // one. The resume before it did not restart the measurement.
  now += 1'000;
  runtime->RaiseAppEvent({platform::engine::AppEventKind::Pause, false});
  EXPECT_NE(core->SessionID(), third);
}

TEST_F(OrvaneCoreTest, FocusLossAndPauseFlushWithTheLastPage) {
  BootAndSendStart();
  core->SetCurrentPage(core::CurrentPage::Shop);
  runtime->RaiseAppEvent({platform::engine::AppEventKind::Focus, false});
  // Settle() steps frames of zero length, so the timer can't have sent this batch; the loss of
  // focus did.
  ASSERT_TRUE(Settle([&] { return gateway.count() == base + 1; }));
  const auto unfocus = Sent(0).body["event_logs"][0];
  EXPECT_EQ(unfocus["event_name"], "app_unfocus");
  EXPECT_EQ(unfocus["properties"][0].dump(), R"({"key":"last_page","value":{"string_value":"Shop"}})");
  runtime->RaiseAppEvent({platform::engine::AppEventKind::Pause, true});
  ASSERT_TRUE(Settle([&] { return gateway.count() == base + 2; }));
  EXPECT_EQ(Names(Sent(1).body), std::vector<std::string>{"app_paused"});
  EXPECT_EQ(Sent(1).body["event_logs"][0]["properties"][1]["key"], "match_id");
}

TEST_F(OrvaneCoreTest, EventsQueuedBeforeTheRuntimeDiesAreSentByTheNextCore) {
  gateway.failing = true;
  Boot();
  // The first batch and the registration attempt both refused, as the client saw it.
  ASSERT_TRUE(Settle([&] { return gateway.answered == 1 && core->PausedRuns() == 1 && core->inFlight() == 0; }));
  Log("kept");
  core->FlushEventBacklog();  // unanswered when the runtime goes
  // Waits without stepping the runtime. The gateway has handled the post, but the client has run
  // no frame in which it could take in the answer, so from its view the batch is still open when
  // it shuts down.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (gateway.answered < 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  ASSERT_EQ(gateway.answered.load(), 2);
  Shutdown();
  gateway.failing = false;
  Boot();
  // The gateway stores only accepted batches, so the two refusals of the first run are not counted
  // and the restarted core's batch has index 0.
  ASSERT_TRUE(Settle([&] { return gateway.count() == 1 && core->inFlight() == 0; }));
  // The first run's three start events (their order is the answers'), "kept", then this run's start.
  auto names = Names(gateway.at(0).body);
  ASSERT_EQ(names.size(), 6u);
  // The first three can come in different orders, depending on whether the batch or the
  // registration was refused first. Sorting just these keeps the check that "kept" and the new
  // start's events follow them.
  std::sort(names.begin(), names.begin() + 3);
  EXPECT_EQ(names, (std::vector<std::string>{"app_start", "orvane_user_data_call", "orvane_user_data_fail", "kept",
                                             "app_start", "orvane_user_data_call"}));
  ASSERT_TRUE(Settle([&] { return !core->RegistrationPending(); }));
  // One more frame gets the backlog file written with the current state before the test reads it.
  runtime->Step(0.0f);
  // Only what came after the batch is left: the registration's answer.
  std::ifstream in(core->backlogFile());
  const auto left = json::parse(in)["events"];
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0]["event_name"], "orvane_user_data_success");
}

// The start hands the device id to every SDK after funnel step 19; an SDK
// that throws is logged as step 20 and the start still sends "app_start".
TEST_F(OrvaneCoreTest, TheStartGivesTheDeviceIdToEverySdkAndSurvivesOneThatThrows) {
  struct ThrowingCrashReporter final : core::CrashReporter {
    void SetUserIdentifier(const std::string&) override { throw std::runtime_error("no crash service"); }
  };
  std::shared_ptr<LocalReporting> reporting;
  // Services are held weakly: the test keeps the throwing one alive.
  const std::shared_ptr<core::CrashReporter> crash = std::make_shared<ThrowingCrashReporter>();
  bool throwing = false;
  // Runs in each Boot(). Install comes first, so that the throwing reporter, when it is wanted,
  // takes the place of the one the local reporting provides.
  beforeStart = [&] {
    reporting = LocalReporting::Install(*runtime);
    if (throwing) core::Service<core::CrashReporter>::Provide(*runtime, crash);
  };
  for (bool withThrow : {false, true}) {
    SCOPED_TRACE(withThrow);
    throwing = withThrow;
    // The old core has to be gone before its folder is deleted, or it could still write there. The
    // empty folder makes the second pass a first start again.
    Shutdown();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The gateway is shared by both passes, so this is the index the coming boot's first batch
    // will get.
    const size_t sent = gateway.count();
    Boot();
    const std::string id = core::DeviceUID::GetDeviceUID(*runtime);
    ASSERT_FALSE(id.empty());
    using Given = std::vector<std::pair<std::string, std::string>>;
    Given given;
    auto funnel = [&] {
      std::vector<std::string> steps;
      for (const auto& r : reporting->records)
        if (r.sink == "funnel") steps.push_back(r.name);
      return steps;
    };
    // Picks the records whose value is a plain string; those are the ids handed to the SDKs.
    for (const auto& r : reporting->records)
      if (r.values.is_string()) given.emplace_back(r.sink + " " + r.name, r.values.get<std::string>());
    if (!withThrow) {
      EXPECT_EQ(given, (Given{{"crash user_id", id}, {"mobile user_id", id}, {"attribution customer_user_id", id},
                              {"milestone device_token", id}}));
    } else {
      // The crash reporter is the first to be given the id. Its exception ends the round, so the
      // other three get nothing, yet the start itself goes on.
      EXPECT_TRUE(given.empty());
    }
    // The start-up comes before the boot's first funnel step: it reports none.
    EXPECT_EQ(funnel(), std::vector<std::string>{});
    // Handed over with the funnel, the id reports step 19, and 20 when an SDK throws.
    client::ConnectionManager::SetIDForEvents(*runtime, id);
    // Step 19 is reported before the ids are handed out, so it appears even when an SDK throws; 20
    // is added only in that case.
    EXPECT_EQ(funnel(), withThrow ? (std::vector<std::string>{"19", "20"}) : std::vector<std::string>{"19"});
    ASSERT_TRUE(Settle([&] { return gateway.count() > sent; }));
    EXPECT_EQ(Names(gateway.at(sent).body).front(), "app_start");
  }
}

// Every report of a certificate failure goes out at once, also the second
// one that switches no domain.
TEST_F(OrvaneCoreTest, ADomainSwitchAfterACertificateFailureIsSentAtOnce) {
  BootAndSendStart();
  auto& root = core::ClientManager::Boot(*runtime, core::AppRole::Client);
  // The same domain twice: the first call switches to it, the second changes nothing but still has
  // to report. No time passes in Settle(), so both batches were sent by the calls and not by the
  // timer.
  root.SetAlternativeDomain(0, "https://one.example");
  root.SetAlternativeDomain(0, "https://one.example");
  ASSERT_TRUE(Settle([&] { return gateway.count() == base + 2; }));
  for (size_t i = 0; i < 2; ++i) {
    const json event = Sent(i).body["event_logs"][0];
    EXPECT_EQ(event["event_name"], "certificate_issue");
    EXPECT_EQ(event.dump().find("https://one.example") != std::string::npos, true) << event.dump();
  }
  // Still 1 after two calls, as the repeated domain was not added or switched to again.
  EXPECT_EQ(root.DomainIndex(), 1);
}

TEST_F(OrvaneCoreTest, InstallDateIsWrittenOnTheFirstStartOnly) {
  Boot();
  const std::string stored = runtime->settings().GetString("InstallDate");
  // A tick is 100 nanoseconds, so milliseconds are multiplied by 10'000, and the second number is
  // the distance from year 1 to 1970. For `kStart` this gives 639'355'968'000'000'000, which fits
  // into 64 bits.
  EXPECT_EQ(stored, std::to_string(kStart * 10000 + 621'355'968'000'000'000));  // ticks since 0001-01-01
  // On the first start the member stays 0 although the setting has been written; it is filled from
  // the setting on a later start.
  EXPECT_EQ(core->installDate, 0);
  Shutdown();
  // Moves a day on, so that a start which wrote the date again would leave a different value.
  now += 86'400'000;
  Boot();
  EXPECT_EQ(runtime->settings().GetString("InstallDate"), stored);
  EXPECT_EQ(std::to_string(core->installDate), stored);
}

TEST_F(OrvaneCoreTest, CorruptBacklogFileIsMovedAside) {
  // The file put here is valid JSON, but its event has none of the fields of a real record except
  // a type. So parsing alone succeeds, and the file must still be rejected when the event is read.
  const auto file = std::filesystem::path(folder) / "analytics_backlog.json";
  { std::ofstream(file) << R"({"events":[{"type":"event"}]})"; }
  // A gateway that accepted the batch could empty the backlog before the file is checked; with
  // refusals "app_start" stays to be found.
  gateway.failing = true;
  Boot();
  EXPECT_TRUE(std::filesystem::exists(file.string() + ".corrupt-1"));
  ASSERT_EQ(core->eventBacklog.size(), 2u);  // this start's own two only
  runtime->Step(0.0f);
  std::ifstream in(file);
  EXPECT_EQ(json::parse(in)["events"][0]["event_name"], "app_start");
}

}  // namespace
}  // namespace services

namespace services {
namespace {

// The order is kept, since the tests check the sequence of the properties and not just their
// presence.
std::vector<std::string> Keys(const OrvaneEvent& e) {
  std::vector<std::string> out;
  for (const auto& p : e.properties) out.push_back(p.key);
  return out;
}

// A fixed game state for the connection events: the match id and the bot flag below reappear as
// "match-7" and "true" in the expected properties.
struct Role : core::AppRoleServices {
  bool IsServerClient() const override { return false; }
  core::KZEnvironment ServerEnvironment() const override { return core::KZEnvironment::TEST; }
  std::string MatchID() const override { return "match-7"; }
  bool IsCoOpGamePlay() const override { return false; }
  bool IsTutorialGameplay() const override { return false; }
  bool IsBotGamePlay() const override { return true; }
  bool IsFriendlyGamePlay() const override { return false; }
  std::string GameModeId() const override { return ""; }
};

TEST_F(OrvaneCoreTest, CatalogueEventsCarryTheirFixedPropertiesInOrder) {
  Boot();
  // Drops the start's own events so that the indexes below begin at 0. No frame runs in this test,
  // so nothing from the first batch can come back into the backlog.
  core->eventBacklog.clear();
  auto* user = runtime->CreateGameObject("user")->AddComponent<core::User>();
  user->HighestTrophy = 1234;
  // The service is held weakly, so this local pointer is what keeps the role alive until the
  // events are logged.
  auto role = std::make_shared<Role>();
  core::Service<core::AppRoleServices>::Provide(*runtime, std::shared_ptr<core::AppRoleServices>(role));

  core->LogPageView("Settings", nullptr);  // an absent map is an empty one
  json map = {{"prev_page", "MainMenu"}, {"zz", 1}};
  // The trophy is added to the map passed in and placed last in the event. Plain key order would
  // put "highest_trophy" ahead of "prev_page", so the sequence checked below shows that it is
  // appended.
  core->LogPageView("Shop", &map);
  EXPECT_EQ(map["highest_trophy"], 1234);  // the caller's map holds it afterwards
  EXPECT_TRUE(core->ConnectionEvent("ClientConnectedEvent"));
  // An unknown name returns false and logs nothing, which is why seven calls leave six events.
  EXPECT_FALSE(core->ConnectionEvent("NoSuchEvent"));
  core->LogAppsflyerEvent("battle_button_clicked", {{"Battle Panel", "PvP"}});
  // The empty fourth argument leaves "specific_legendary" out of the event altogether; the click
  // below passes one, and the key appears ahead of the title.
  core->LogIAPImpression("gem_pack", "Shop", "Gems", "", "Consumable");
  core->LogIAPClicked("hero_pack", "Popup", "Hero", "HERO_9", "Consumable");

  const auto& b = core->eventBacklog;
  ASSERT_EQ(b.size(), 6u);
  EXPECT_EQ(b[0].event_name, "page_view");
  EXPECT_EQ(b[0].page, "Settings");
  EXPECT_EQ(b[0].properties, (std::vector<CustomProperty>{{"highest_trophy", IntProperty{1234}}}));
  EXPECT_EQ(Keys(b[1]), (std::vector<std::string>{"prev_page", "zz", "highest_trophy"}));
  EXPECT_EQ(b[1].properties.back().value, PropertyBase(IntProperty{1234}));
  EXPECT_EQ(b[2].event_name, "con_connected");
  EXPECT_EQ(b[2].properties, (std::vector<CustomProperty>{{"match_id", StringProperty{"match-7"}},
                                                           {"is_bot", StringProperty{"true"}},
                                                           {"is_coop", StringProperty{"false"}}}));
  EXPECT_EQ(b[3].event_name, "af_battle_button_clicked");
  EXPECT_EQ(b[3].properties, (std::vector<CustomProperty>{{"Battle Panel", StringProperty{"PvP"}}}));
  EXPECT_EQ(b[4].event_name, "iap_impression");
  EXPECT_EQ(Keys(b[4]), (std::vector<std::string>{"product_id", "page", "product_type", "localized_title"}));
  EXPECT_EQ(b[5].event_name, "iap_clicked");
  EXPECT_EQ(Keys(b[5]),
            (std::vector<std::string>{"product_id", "page", "product_type", "specific_legendary", "localized_title"}));
}

TEST_F(OrvaneCoreTest, RegistrationCallsRunOneAtATimeWithAtMostOneWaiting) {
  BootAndSendStart();
  const size_t before = gateway.Others().size();
  core->eventBacklog.clear();
  // The first call starts a run, the second waits behind it and the third finds one waiting
  // already. That makes two posts, but each call still logs its own event, so three are counted
  // below.
  for (int i = 0; i < 3; ++i) core->TrySendOrvaneUserData();
  ASSERT_TRUE(Settle([&] { return !core->RegistrationPending(); }));
  const auto others = gateway.Others();
  // The running run and the one waiting behind it; the third call joined the waiting one.
  ASSERT_EQ(others.size(), before + 2);
  // The number depends on what was sent earlier, so it is read from the first post; the second has
  // to follow directly, with no number lost to the joined call.
  const int32_t first = others[before].second["request_index"];
  EXPECT_EQ(others[before + 1].second["request_index"], first + 1);
  int calls = 0;
  for (const auto& e : core->eventBacklog) calls += e.event_name == "orvane_user_data_call";
  EXPECT_EQ(calls, 3);
  const auto& body = others[before].second;
  EXPECT_EQ(others[before].first, "/user/android");
  EXPECT_EQ(body["properties"]["max_arena"], "");
  EXPECT_TRUE(body["properties"]["max_trophy"].is_string());
  EXPECT_EQ(body["user_id"], core::DeviceUID::GetDeviceUID(*runtime));
}

TEST_F(OrvaneCoreTest, ARegistrationTheServiceKeepsRefusingGivesUpAfter100AttemptsThreeSecondsApart) {
  gateway.failing = true;
  Boot();
  auto* user = runtime->CreateGameObject("user")->AddComponent<core::User>();
  user->UserName = "Private Player Name";
  std::mutex linesMutex;
  std::vector<std::string> lines;
  const int listener = platform::log::AddListener([&](platform::log::Level, std::string_view line) {
    std::lock_guard lock(linesMutex);
    lines.emplace_back(line);
  });
  auto reporting = LocalReporting::Install(*runtime);
  // One run: 100 attempts 3 s apart, then it gives up.
  auto run = [&](int answered) {
    // Covers the 99 attempts that are followed by a pause; the hundredth has none and is awaited
    // after the loop. `answered` is the gateway's count before the run, so the second run, which
    // begins at 100, can use the same lambda.
    for (int attempt = 1; attempt < 100; ++attempt) {
      ASSERT_TRUE(Settle([&] { return gateway.otherAnswered == answered + attempt && core->PausedRuns() == 1; }))
          << attempt;
      EXPECT_EQ(core->orvaneUserDataRetryAmount, attempt);
      // 2.9 seconds must not be enough. The empty frames then give an early post the chance to
      // reach the gateway before the count is checked, and the 0.2 seconds below take the total to
      // 3.1, past the pause.
      runtime->Step(2.9f);
      for (int i = 0; i < 3; ++i) runtime->Step(0.0f);
      ASSERT_EQ(gateway.otherAnswered.load(), answered + attempt);  // not before 3 s
      runtime->Step(0.2f);
    }
    ASSERT_TRUE(Settle([&] { return !core->RegistrationPending(); }));
    // Back to 0 once the run gives up, so that a later run gets its full hundred attempts. The
    // five seconds after it would be enough for another try, and the count shows there is none.
    EXPECT_EQ(core->orvaneUserDataRetryAmount, 0);
    runtime->Step(5.0f);
    for (int i = 0; i < 3; ++i) runtime->Step(0.0f);
    EXPECT_EQ(gateway.otherAnswered.load(), answered + 100);
  };
  // The start-up's run reports no funnel steps (it comes before the boot's first one).
  run(0);
  EXPECT_TRUE(reporting->Of("mobile").empty());
  // The flow's run after the menu data reports its start and its failure.
  core->TrySendOrvaneUserData();
  run(100);
  const auto mobile = reporting->Of("mobile");
  ASSERT_EQ(mobile.size(), 2u);
  EXPECT_EQ(mobile[0].name, "ua_event_50");
  EXPECT_EQ(mobile[1].name, "ua_event_51");
  platform::log::RemoveListener(listener);
  for (const auto& line : lines) EXPECT_EQ(line.find("Private Player Name"), std::string::npos) << line;
}

TEST_F(OrvaneCoreTest, PushTokenAndTapsGoToTheirPathsAndTheTokenReachesNoLog) {
  BootAndSendStart();
  std::mutex linesMutex;
  std::vector<std::string> lines;
  const int listener = platform::log::AddListener([&](platform::log::Level, std::string_view line) {
    std::lock_guard lock(linesMutex);
    lines.emplace_back(line);
  });
  const size_t before = gateway.Others().size();
  core->SendDeviceToken("push-token-secret", "Start");
  core->SendStatistics("message-5");
  ASSERT_TRUE(Settle([&] { return gateway.Others().size() == before + 2; }));
  gateway.failing = true;
  core->SendDeviceToken("push-token-secret", "OnTokenReceived");
  // The refused post leaves no entry at the gateway, so the failure's log line is the sign that it
  // has ended. The lock is needed as the listener may be adding lines meanwhile.
  ASSERT_TRUE(Settle([&] {
    std::lock_guard lock(linesMutex);
    return std::any_of(lines.begin(), lines.end(),
                       [](const std::string& l) { return l.find("Error sending device token") != std::string::npos; });
  }));
  platform::log::RemoveListener(listener);

  // The two posts run side by side, so they may arrive in either order.
  const auto others = gateway.Others();
  // Looks up a post by its path among the two that were accepted. If there is none it records a
  // failure and returns an empty JSON value; decltype gives both returns the same type.
  auto sentTo = [&](const std::string& path) {
    for (size_t i = before; i < before + 2 && i < others.size(); ++i)
      if (others[i].first == path) return others[i].second;
    ADD_FAILURE() << "nothing sent to " << path;
    return decltype(others[0].second){};
  };
  const auto token = sentTo("/user/android");
  EXPECT_EQ(token["device_token"], "push-token-secret");
  EXPECT_EQ(token["is_sandbox_device_token"], true);
  // The token post shares the registration's path but takes no request number, so it leaves the
  // numbering of the batches alone.
  EXPECT_FALSE(token.contains("request_index"));
  const auto tap = sentTo("/notification/click");
  EXPECT_EQ(tap["message_id"], "message-5");
  EXPECT_EQ(tap["ab_type"], "");
  bool sawFailure = false;
  for (const auto& line : lines) {
    sawFailure = sawFailure || line.find("Error sending device token") != std::string::npos;
    EXPECT_EQ(line.find("push-token-secret"), std::string::npos) << line;
  }
  EXPECT_TRUE(sawFailure);
}

}  // namespace
}  // namespace services

namespace services {
namespace {

// A loopback TCP server that answers each connection with `reply` and closes
// it, or, with no reply, holds it open until the server goes.
class RawServer {
 public:
  // Binds to port 0, so the system picks a free one, and asks for it afterwards with getsockname.
  // The thread starts last, once the socket listens and the port is known.
  explicit RawServer(std::string reply) : reply_(std::move(reply)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 8);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] {
      while (true) {
        const int c = ::accept(fd_, nullptr, nullptr);
        // accept fails once the destructor has shut the socket down, which is how the loop ends.
        if (c < 0) return;
        if (reply_.empty()) {
          // Only the server thread touches this list while it runs; the destructor reads it after
          // the join, so it needs no lock.
          held_.push_back(c);
          continue;
        }
        // The request is read before the reply is sent. Closing a socket with unread data can
        // reset the connection, and the client might then never see the reply.
        char buffer[4096];
        (void)::recv(c, buffer, sizeof buffer, 0);
        (void)::send(c, reply_.data(), reply_.size(), MSG_NOSIGNAL);
        ::close(c);
      }
    });
  }
  // Shutting the listening socket down wakes the thread from accept; without that the join would
  // wait for another connection. The held connections are closed last, when nothing can add to
  // them.
  ~RawServer() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
    for (int c : held_) ::close(c);
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  std::string reply_;
  int fd_ = -1, port_ = 0;
  std::vector<int> held_;
  std::thread thread_;
};

TEST(OrvaneOutageTest, EachKindOfFailureIsLoggedPlainlyAndLosesNothing) {
  const auto folder = test_support::TempFolder("orvane-outage");
  // Made for this test, so no certificate authority the client knows has signed it. The handler
  // behind it would accept the batch, which leaves the certificate as the reason for the failure.
  const auto cert = test_support::MakeTestCertificate(folder);
  auto https = std::make_unique<httplib::SSLServer>(cert.certFile.c_str(), cert.keyFile.c_str());
  https->Post("/log/android", [](const httplib::Request&, httplib::Response& res) { res.set_content("{}", "text/plain"); });
  test_support::ServerThread tls(std::move(https));
  Gateway busy;
  busy.failing = true;
  RawServer garbage("this is not HTTP\r\n\r\n"), hang("");
  struct Case {
    const char* name;
    std::string base;
    std::string expected;  // in the failure's log line
  } cases[] = {
      {"a 500", busy.server.base(), "Error sending events: ProtocolError"},
      {"garbage", garbage.base(), "Error sending events: ConnectionError"},
      {"a hang", hang.base(), "Error sending events: ConnectionError"},
      {"an untrusted certificate", tls.base(true), "SSL CA certificate error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::mutex linesMutex;
    std::vector<std::string> lines;
    const int listener = platform::log::AddListener([&](platform::log::Level, std::string_view line) {
      std::lock_guard lock(linesMutex);
      lines.emplace_back(line);
    });
    platform::engine::RuntimeOptions o;
    // A new folder per case, because the event that one case keeps would otherwise be loaded from
    // its backlog file by the next.
    o.dataPath = test_support::TempFolder("orvane-outage-case");
    auto runtime = std::make_unique<platform::engine::Runtime>(o);
    platform::engine::Runtime::Scope scope(*runtime);
    OrvaneCore::Options options;
    options.gatewayBaseURL = c.base;
    options.apiKey = "TestApiKey0123456789";
    options.keys.orvanePrivateKey = "test-orvane-key";
    options.keys.orvaneString = "testses";
    options.timeoutSeconds = 1;  // the hang ends here
    // Built directly and not through Install, so no start events join the backlog and "kept" is
    // the only one to be found afterwards.
    auto core = std::make_shared<OrvaneCore>(*runtime, options);
    core->LogEvent("kept", std::nullopt, nullptr, std::nullopt, std::nullopt);
    core->FlushEventBacklog();
    ASSERT_TRUE(test_support::StepUntil(*runtime, [&] { return core->inFlight() == 0; }, 0.0f));
    platform::log::RemoveListener(listener);
    // The event has left the backlog for the batch and has to be back after the failure, exactly
    // once.
    ASSERT_EQ(core->eventBacklog.size(), 1u);
    EXPECT_EQ(core->eventBacklog[0].event_name, "kept");
    std::lock_guard lock(linesMutex);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [&](const std::string& l) { return l.find(c.expected) != std::string::npos; }));
    core.reset();
  }
}

}  // namespace
}  // namespace services

namespace services {
namespace {

TEST_F(OrvaneCoreTest, AStalledBatchIsResentByTheWatchdogWithAFreshMatchingSignature) {
  // The first post never answers; the resend is accepted.
  std::mutex mutex;
  std::condition_variable release;
  bool released = false;
  struct Post {
    std::string body, rs, ts;
  };
  std::vector<Post> posts;
  test_support::ServerThread stalling{[&] {
    auto s = std::make_unique<httplib::Server>();
    s->Post("/log/android", [&](const httplib::Request& req, httplib::Response& res) {
      std::unique_lock lock(mutex);
      posts.push_back({req.body, req.get_header_value("rs"), req.get_header_value("ts")});
      // Holds the first post until the test lets go. The wait releases the mutex, so the second
      // post and postCount() can still get in.
      if (posts.size() == 1) release.wait(lock, [&] { return released; });
      res.set_content("{}", "application/json");
    });
    return s;
  }()};
  platform::engine::RuntimeOptions o;
  o.dataPath = folder;
  o.epochClock = [this] { return now; };
  runtime = std::make_unique<platform::engine::Runtime>(o);
  scope = std::make_unique<platform::engine::Runtime::Scope>(*runtime);
  // Boot() creates no HTTPManager, so this test sets up its runtime by hand and adds one before
  // the core sends anything.
  backend::http::BackendSettings settings;
  auto& http = backend::http::HTTPManager::Create(*runtime, settings);
  (void)http;
  OrvaneCore::Options options;
  options.gatewayBaseURL = stalling.base();
  options.apiKey = "TestApiKey0123456789";
  options.keys.orvanePrivateKey = "test-orvane-key";
  options.keys.orvaneString = "testses";
  core = std::make_shared<OrvaneCore>(*runtime, options);
  Log("stalled");
  core->FlushEventBacklog();
  auto postCount = [&] {
    std::lock_guard lock(mutex);
    return posts.size();
  };
  ASSERT_TRUE(Settle([&] { return postCount() == 1; }));
  // The watchdog samples every 2 s; a few still samples replace the post.
  for (int i = 0; i < 12 && postCount() < 2; ++i) {
    // Moves the epoch clock along with the frame time. The resend reads it for its "ts" header, so
    // without this both posts would carry the same time and the comparison below would fail.
    now += 2'000;
    runtime->Step(2.0f);
    // Gives the resend a short while to arrive after each sample. Its result isn't needed, as the
    // loop condition counts the posts again.
    test_support::StepUntil(*runtime, [&] { return postCount() == 2; }, 0.0f, 0.2);
  }
  {
    std::lock_guard lock(mutex);
    ASSERT_EQ(posts.size(), 2u);
  }
  // The watchdog reads the copy's answer at its next sample.
  ASSERT_TRUE(test_support::StepUntil(*runtime, [&] { return core->inFlight() == 0; }, 0.5f));
  {
    // Set only after the core has finished with the batch, so it was the copy's answer that
    // settled it. The first handler needs the signal to return at all.
    std::lock_guard lock(mutex);
    released = true;
  }
  release.notify_all();
  std::lock_guard lock(mutex);
  ASSERT_GE(posts.size(), 2u);  // a copy answered between two samples may be judged still too
  // A resend has to be signed again: the time is part of the signed text, so reusing the old
  // headers would show up here.
  EXPECT_GT(std::stoll(posts[1].ts), std::stoll(posts[0].ts));
  for (const auto& post : posts) {
    // The body must be the same byte for byte, request number and id included; only the time and
    // the signature may differ between the posts.
    EXPECT_EQ(post.body, posts[0].body);
    // The signed text is body, API key, time and path joined by underscores, worked out here from
    // what the gateway received.
    EXPECT_EQ(post.rs, backend::http::HmacSha256Hex("test-orvane-key",
                                                    post.body + "_TestApiKey0123456789_" + post.ts + "_/log/android"));
  }
}

}  // namespace
}  // namespace services

namespace services {
namespace {

TEST_F(OrvaneCoreTest, ConversionDataNamesTheTrackerOfTheConversionRunOnlyWhenOrganic) {
  BootAndSendStart();
  const size_t before = gateway.Others().size();
  // "Organic" goes into this one post and is not remembered, so the registration that follows
  // sends an empty tracker name. "campaign-7" further down is remembered, and the registration
  // after it sends it too.
  core->TrySendConversionDataForOrvane("Organic");
  ASSERT_TRUE(Settle([&] { return gateway.Others().size() == before + 1; }));
  core->TrySendOrvaneUserData();
  ASSERT_TRUE(Settle([&] { return gateway.Others().size() == before + 2 && !core->RegistrationPending(); }));
  core->TrySendConversionDataForOrvane("campaign-7");
  core->TrySendOrvaneUserData();  // waits for the conversion run
  // Both runs were requested without a frame in between. Their posts still have to arrive in the
  // order of the calls, or the registration would miss the new tracker name.
  ASSERT_TRUE(Settle([&] { return gateway.Others().size() == before + 4 && !core->RegistrationPending(); }));
  const auto others = gateway.Others();
  EXPECT_EQ(others[before].second["tracker_name"], "Organic");  // the conversion run
  EXPECT_EQ(others[before + 1].second["tracker_name"], "");     // the registration keeps its own
  EXPECT_EQ(others[before + 2].second["tracker_name"], "campaign-7");
  EXPECT_EQ(others[before + 3].second["tracker_name"], "campaign-7");
  // The registration's events carry the conversion data once there is some.
  bool sawCall = false;
  // The start-up's events have been sent already, so those left here belong to the registrations
  // made after the first conversion data came in.
  for (const auto& e : core->eventBacklog) {
    if (e.event_name != "orvane_user_data_call") continue;
    sawCall = true;
    EXPECT_EQ(e.properties.front().key, "conversion_data");
  }
  // Without this the test would also pass if the loop had found no such event.
  EXPECT_TRUE(sawCall);
}

}  // namespace
}  // namespace services
