// The analytics client and the local backend's gateway stand-in over real
// HTTP on loopback: batches arrive signed and in order, a non-ASCII text is
// signed alike on both sides, and a forged or altered post is refused.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "backend/local/local_backend.h"
#include "platform/engine/runtime.h"
#include "services/orvane_core.h"
#include "tests/support/backend/backend_world.h"
#include "tests/support/http/test_server.h"
#include "tests/support/source_files.h"

namespace backend::local {
namespace {

using nlohmann::json;

// Puts a real LocalBackend and a real analytics client in one process: the client runs on the
// test's thread and moves only while the runtime is stepped, while the backend takes its posts on
// a server thread. Tests read what arrived through `backend->analytics()`.
class AnalyticsCollectorTest : public ::testing::Test {
 protected:
  AnalyticsCollectorTest() : folder(test_support::TempFolder("collector")) {
    settings = test_support::TestBackendSettings();
    auto o = ProgramOptions(settings, test_support::SourcePath("data"));
    o.databasePath = folder + "/backend.sqlite";
    // Runs on the server's thread while the test thread may be reading, hence the lock around the
    // shared list.
    o.printAnalyticsBatch = [this](const std::string& line) {
      std::lock_guard lock(linesMutex);
      lines.push_back(line);
    };
    backend = std::make_unique<LocalBackend>(o);
    // The address exists only once the backend is built, and the core below is made from these
    // settings, so this has to stand between the two. Each environment gets it, so whichever one
    // the core picks leads to loopback.
    for (auto& env : settings.environments) env.orvaneGatewayEndpoint = backend->base();
    platform::engine::RuntimeOptions r;
    r.dataPath = folder;
    r.epochClock = [this] { return now.load(); };
    runtime = std::make_unique<platform::engine::Runtime>(r);
    scope = std::make_unique<platform::engine::Runtime::Scope>(*runtime);
    core = services::OrvaneCore::Install(*runtime, services::OrvaneCore::FromSettings(settings));
  }
  // The client goes first, while the backend it posts to is still up; the backend follows with the
  // members.
  ~AnalyticsCollectorTest() override {
    core.reset();
    scope.reset();
    runtime.reset();
  }
  // Steps the client until the collector holds at least `n` batches in total, counted from the
  // start of the test and not from this call.
  bool BatchesArrive(size_t n) {
    return test_support::StepUntil(*runtime, [&] { return backend->analytics().Batches().size() >= n; }, 0.0f);
  }

  std::string folder;
  std::atomic<int64_t> now{1'800'000'000'000};
  backend::http::BackendSettings settings;
  std::mutex linesMutex;
  std::vector<std::string> lines;  // written on the server's thread
  // Declared after `lines` and `linesMutex` so that it is destroyed before them: its print
  // callback uses both.
  std::unique_ptr<LocalBackend> backend;
  std::unique_ptr<platform::engine::Runtime> runtime;
  std::unique_ptr<platform::engine::Runtime::Scope> scope;
  std::shared_ptr<services::OrvaneCore> core;
};

TEST_F(AnalyticsCollectorTest, SignedBatchesArriveInOrderWithRisingIndex) {
  ASSERT_TRUE(BatchesArrive(1));
  // With the registration settled before "page_view" is logged, its success event can only close
  // the first batch or open the second, which the sorting out below relies on.
  ASSERT_TRUE(test_support::StepUntil(*runtime, [&] { return !core->RegistrationPending(); }, 0.0f));
  core->LogEvent("page_view", std::string("Shop"), json{{"name", "Özgür ✓"}}, std::nullopt, std::nullopt);
  runtime->RaiseAppEvent({platform::engine::AppEventKind::Focus, false});
  ASSERT_TRUE(BatchesArrive(2));
  const auto batches = backend->analytics().Batches();
  // The registration's answer may come before or after the first batch
  // went: its event is in one of the two, once.
  auto first = batches[0].eventNames, second = batches[1].eventNames;
  const std::string success = "orvane_user_data_success";
  const bool inFirst = !first.empty() && first.back() == success;
  if (inFirst) first.pop_back();
  // Stripped here only if the first batch had none, so an event sent in both would fail the
  // comparison below.
  if (!inFirst && !second.empty() && second.front() == success) second.erase(second.begin());
  EXPECT_EQ(first, (std::vector<std::string>{"app_start", "orvane_user_data_call"}));
  EXPECT_EQ(second, (std::vector<std::string>{"page_view", "app_unfocus"}));
  // The start's registration took number 1, on its own path.
  const auto registrations = backend->analytics().Bodies("/user/android");
  ASSERT_EQ(registrations.size(), 1u);
  EXPECT_EQ(json::parse(registrations[0])["request_index"], 1);
  // Registration and batches draw from one counter: 1 for the registration, then 2 and 3.
  EXPECT_EQ(batches[0].requestIndex, 2);
  EXPECT_EQ(batches[1].requestIndex, 3);
  const auto body = json::parse(batches[1].body);
  // Counts from the end of the unstripped names: "page_view" is second to last, at index 1 when
  // the success event leads the batch and at 0 when it does not.
  EXPECT_EQ(body["event_logs"][batches[1].eventNames.size() - 2]["properties"][0]["value"]["string_value"],
            "Özgür ✓");
  EXPECT_EQ(backend->analytics().Refused(), 0);
  std::lock_guard lock(linesMutex);
  ASSERT_EQ(lines.size(), 2u);
  // The number printed is the request index, so the second batch reads 3.
  EXPECT_TRUE(lines[1].starts_with("analytics batch 3: ")) << lines[1];
  EXPECT_TRUE(lines[1].ends_with("page_view, app_unfocus)")) << lines[1];
}

TEST_F(AnalyticsCollectorTest, ForgedAlteredOrMalformedPostsAreRefusedAndAResendIsKeptOnce) {
  ASSERT_TRUE(BatchesArrive(1));
  const std::string body = backend->analytics().Batches()[0].body;
  httplib::Client client("127.0.0.1", backend->port());
  // Sends `text` but signs `signedText`, so a case can make the two differ; key, time and path are
  // part of what is signed.
  auto post = [&](const std::string& path, const std::string& text, const std::string& signedText,
                  const std::string& key) {
    const std::string ts = "1800000000500";
    const std::string rs = AnalyticsCollector::Signature(settings.environments[3].phoneKeys.orvanePrivateKey,
                                                         signedText + "_" + key + "_" + ts + "_" + path);
    return client.Post(path, {{"authorization", key}, {"rs", rs}, {"ts", ts}}, text, "application/json");
  };
  const std::string key = settings.orvaneApiKey;
  // Still the same JSON value, but with a trailing space: the signature covers the bytes, not the
  // parsed content.
  const std::string altered = json::parse(body).dump() + " ";
  struct Case {
    const char* what;
    std::string text, signedText, key;
    int status;
  };
  // Only the first case breaks the signature. The second is signed consistently with its wrong
  // key, and the next three are signed correctly, so their content alone gets them refused. The
  // accepted resend shows that the signing done here is valid.
  const Case cases[] = {
      {"altered after signing", altered, body, key, 400},
      {"another api key", body, body, "NoaLrcWpeSlr04830667", 400},
      {"not an object", "[1]", "[1]", key, 400},
      {"no request id", R"({"event_logs":[{"event_name":"x"}],"request_index":1})",
       R"({"event_logs":[{"event_name":"x"}],"request_index":1})", key, 400},
      {"event name of another kind", R"({"event_logs":[{"event_name":5}],"request_index":1,"request_id":"z"})",
       R"({"event_logs":[{"event_name":5}],"request_index":1,"request_id":"z"})", key, 400},
      // The watchdog's resend: fresh "ts" and "rs", the same batch.
      {"a resend", body, body, key, 200},
  };
  for (const auto& c : cases) {
    auto res = post("/log/android", c.text, c.signedText, c.key);
    ASSERT_TRUE(res) << c.what;
    EXPECT_EQ(res->status, c.status) << c.what;
  }
  EXPECT_EQ(backend->analytics().Refused(), 5);
  // The resend was answered 200 yet added no second batch, and the five refused posts left none
  // either.
  EXPECT_EQ(backend->analytics().Batches().size(), 1u);
}

}  // namespace
}  // namespace backend::local
