// The reply envelope against the local backend's test modes: what each reply
// answers and which recoveries it starts.
#include <gtest/gtest.h>

#include <mutex>

#include "platform/base/log.h"
#include "tests/support/backend/backend_world.h"

namespace backend::http {
namespace {

using backend::local::TestMode;
using platform::task::Task;

// Collects the local log lines while it lives.
struct LogLines {
  // The listener captures this, so the object has to stay where it was built. The text arrives as
  // a view, and emplace_back makes an owned string of it that can be read after the call.
  LogLines() {
    id = platform::log::AddListener([this](platform::log::Level, std::string_view text) {
      // The listener and the readers take the same mutex, so a line logged on another thread
      // cannot change the vector while a test walks it.
      std::lock_guard lock(mutex);
      lines.emplace_back(text);
    });
  }
  // The listener must go before the members do; a line logged afterwards would be pushed into a
  // destroyed vector.
  ~LogLines() { platform::log::RemoveListener(id); }
  // Counts lines, not occurrences: a line that holds the part twice counts once.
  size_t Count(const std::string& part) {
    std::lock_guard lock(mutex);
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](auto& l) { return l.find(part) != std::string::npos; }));
  }
  // Returns a copy, so a caller can loop over it without the lock while new lines still arrive.
  std::vector<std::string> Lines() {
    std::lock_guard lock(mutex);
    return lines;
  }
  void Clear() {
    std::lock_guard lock(mutex);
    lines.clear();
  }
  // Joins the lines for failure messages, where a bare count would not show what was logged
  // instead.
  std::string All() {
    std::lock_guard lock(mutex);
    std::string all;
    for (auto& l : lines) all += l + "\n";
    return all;
  }
  std::mutex mutex;
  std::vector<std::string> lines;
  int id = 0;
};

// Gives each test a world of its own with an anonymous account signed up, and an empty record of
// recoveries.
class EnvelopeTest : public ::testing::Test {
 protected:
  EnvelopeTest() {
    // EXPECT and not ASSERT, because a fatal assertion returns from its function with a value,
    // which a constructor does not allow.
    EXPECT_TRUE(w.Await(w.auth->SignUpAnonymously()));
    // Drops whatever the sign-up recorded, so that a test sees only the calls its own requests
    // start.
    w.flow->calls.clear();
  }
  // The path begins with the prefix the tests set canned replies on, so one SetCannedReply governs
  // the answer given here.
  Answer Chest() { return w.Await(w.http->Send(Action::UserChestOpen, w.http->BaseAddress(), "/api/user/chest-cycle/open",
      UserChestSendSerializable{.item_index = 1})); }
  test_support::BackendWorld w;
};

// Sends the same chest request against each canned body and compares two things: the answer, and
// the exact list of recoveries started.
TEST_F(EnvelopeTest, RepliesOfASuccessfulRequest) {
  struct Case {
    // The raw body as the backend sends it, so broken JSON can be given too.
    std::string reply;
    Answer answer;
    std::vector<std::string> flow;
  };
  const std::vector<Case> cases = {
      {R"({"success":true,"data":{"x":1}})", JsonProperty{"data", {{"x", 1}}}, {}},
      {R"({"success":true})", std::nullopt, {}},  // success without data answers nothing
      {R"({"success":false,"message":"nope"})", JsonProperty{"message", "nope"}, {}},
      {R"({"success":false,"error":"boom"})", std::nullopt, {}},
      {R"({"success":false})", std::nullopt, {}},
      {R"({"success":false,"message":"m","maintenance_date":123})", JsonProperty{"message", "m"}, {"BeforeMaintenanceMode 123"}},
      {R"({"success":true,"data":1,"maintenance_date":"soon"})", JsonProperty{"data", 1}, {}},  // logged, ignored
      // Not an envelope: a data error, nothing answered.
      {"<html>busy</html>", std::nullopt, {}},
      {R"({"success":"yes","data":1})", std::nullopt, {}},
      {R"([true])", std::nullopt, {}},
      {R"({"success":tr)", std::nullopt, {}},
      {std::string(50000, '[') + std::string(50000, ']'), std::nullopt, {}},
      {std::string(10u << 20, ' ') + "x", std::nullopt, {}},
      // An envelope whose data is nested past the readers' depth limit.
      {R"({"success":true,"data":)" + std::string(100000, '[') + std::string(100000, ']') + "}", std::nullopt, {}},
  };
  // The cases share one world and one session, so a bad reply that upset either would show up in
  // the cases after it.
  for (const auto& c : cases) {
    // Cut to 60 characters, since some replies run to 10 MB and would flood a failure message.
    SCOPED_TRACE(c.reply.substr(0, 60));
    w.backend->SetCannedReply("/api/user/chest-cycle", c.reply);
    w.flow->calls.clear();
    EXPECT_EQ(Chest(), c.answer);
    EXPECT_EQ(w.flow->calls, c.flow);
  }
  // Nothing was lost: the next request goes through (slot 1 holds no chest).
  w.backend->SetMode("/api/user/chest-cycle", TestMode::Normal);
  // This refusal comes from the route itself, which shows that the last canned reply is no longer
  // in force and that the request reached the backend.
  EXPECT_EQ(Chest(), (JsonProperty{"message", "no chest in that slot"}));
}

// Checks that cutting and redacting apply to the log text alone: the caller still gets the full
// value.
TEST_F(EnvelopeTest, AHugeReplyIsAnsweredAndLoggedAsABoundedRedactedPrefix) {
  LogLines log;
  // 10 MB of one string after two credentials.
  const std::string huge(10u << 20, 'x');
  // The credentials stand before the long string, so they fall inside the part that is logged and
  // have to be masked there.
  w.backend->SetCannedReply("/api/user/chest-cycle",
                            R"({"success":true,"data":{"jwt":"eyJa.b.c","refresh_token":"r1","zz":")" + huge + R"("}})");
  const Answer answer = Chest();
  ASSERT_TRUE(answer.has_value());
  // All 10,485,760 characters must reach the caller, however short the logged line is.
  EXPECT_EQ(answer->value["zz"].get<std::string>().size(), huge.size());
  size_t received = 0;
  for (const auto& line : log.Lines()) {
    if (line.find("Received: ") == std::string::npos) continue;
    ++received;
    EXPECT_LT(line.size(), 4096u);
    EXPECT_NE(line.find(R"("jwt":"***","refresh_token":"***")"), std::string::npos) << line;
  }
  // Without this count the loop would pass when no such line was logged at all.
  EXPECT_EQ(received, 1u);
  // A 10 MB refusal is answered whole; every line about it stays short.
  log.Clear();
  w.backend->SetCannedReply("/api/user/chest-cycle", R"({"success":false,"message":")" + huge + R"("})");
  const Answer refused = Chest();
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->value.get<std::string>().size(), huge.size());
  const auto lines = log.Lines();
  // Guards the next loop, which would prove nothing on an empty list.
  ASSERT_FALSE(lines.empty());
  for (const auto& line : lines) EXPECT_LT(line.size(), 8192u);
}

// Runs one request per failing status or broken connection and checks its answer and the recovery
// it sets off.
TEST_F(EnvelopeTest, StatusLinesAndLostConnections) {
  const std::string base = w.http->BaseAddress();
  struct Case {
    std::string name;
    std::string prefix;
    TestMode mode;
    // A function and not a started request, because the table is built before the loop sets the
    // mode that the call has to meet.
    std::function<Task<Answer>()> call;
    Answer answer;
    // Compared whole and in order, so an empty list means that no recovery may start.
    std::vector<std::string> flow;
  };
  auto& h = *w.http;
  const std::string refresh = w.user->RefreshToken();
  const std::vector<Case> cases = {
      {"401 on the refresh path", "/api/auth/token/refresh", TestMode::Status401,
       [&] { return h.RefreshToken(base, "/api/auth/token/refresh", refresh); }, JsonProperty{"message", "unauthorized"}, {}},
      {"401 elsewhere relogs", "/api/user/", TestMode::Status401, [&] { return h.Send(Action::UserChestStart, base, "/api/user/x",
          UserChestSendSerializable{.item_index = 1}); },
       std::nullopt, {"Popup 1 1 false false"}},
      {"426 with versioning", "/api/lobby/", TestMode::Status426, [&] { return h.VersionCheckPostRequest(base, "/api/lobby/version/check"); },
       JsonProperty{"versioning", "forceUpdate"}, {"ForceUpdate"}},
      {"426 without", "/api/lobby/", TestMode::Status426, [&] { return h.GetAddressableVersion(base, "/api/lobby/addressable/version"); },
       std::nullopt, {"ForceUpdate"}},
      {"428 with versioning", "/api/login", TestMode::Status428, [&] { return h.UserLoginRequest(base, "/api/login", true); },
       JsonProperty{"versioning", "maintenance"}, {"MaintenanceMode"}},
      {"428 without", "/api/user/", TestMode::Status428, [&] { return h.Send(Action::UserChestStart, base, "/api/user/x",
          UserChestSendSerializable{.item_index = 1}); },
       std::nullopt, {"MaintenanceMode"}},
      {"500", "/api/user/", TestMode::Status500, [&] { return h.Send(Action::UserChestStart, base, "/api/user/x",
          UserChestSendSerializable{.item_index = 1}); }, std::nullopt, {}},
      {"dropped mid-reply", "/api/user/", TestMode::Drop, [&] { return h.Send(Action::UserChestStart, base, "/api/user/x",
          UserChestSendSerializable{.item_index = 1}); },
       std::nullopt, {}},
      {"lost connection, relog", "", TestMode::Normal, [&] { return h.Send(Action::UserChestStart, "http://127.0.0.1:1", "/api/user/x",
          UserChestSendSerializable{.item_index = 1}); },
       std::nullopt, {"Popup 1 1 false false"}},
      {"lost connection, no relog", "", TestMode::Normal, [&] { return h.Send(Action::UserDeckUpdate, "http://127.0.0.1:1", "/api/user/update",
          HTTPManager::DeckRecord()); },
       std::nullopt, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The lost-connection cases have no prefix: they aim at port 1 of the loopback address instead
    // of the backend, so there is no mode to set.
    if (!c.prefix.empty()) w.backend->SetMode(c.prefix, c.mode);
    w.flow->calls.clear();
    EXPECT_EQ(w.Await(c.call()), c.answer);
    EXPECT_EQ(w.flow->calls, c.flow);
    // Several cases share a prefix, "/api/user/" for one, so a mode left on could answer a later
    // case.
    if (!c.prefix.empty()) w.backend->SetMode(c.prefix, TestMode::Normal);
  }
}

TEST_F(EnvelopeTest, ALostLogRequestLogsNothingMore) {
  LogLines log;
  const auto answer = w.Await(w.http->EventLog("http://127.0.0.1:1", "/api/log", core::EventLogLevel::Info,
                                               core::EventLogType::None, "m", "e", "s", "r", "g"));
  EXPECT_EQ(answer, std::nullopt);
  EXPECT_EQ(log.Count("[Warning/None] /api/log"), 0u) << log.All();  // no event record, only the console line
  // Counted before the second request, which logs the same words and would make it two.
  EXPECT_EQ(log.Count("Connection Error"), 1u) << log.All();
  EXPECT_TRUE(w.flow->calls.empty());
  // The same loss on another path records the event.
  (void)w.Await(w.http->Send(Action::UserDeckUpdate, "http://127.0.0.1:1", "/api/user/update",
      HTTPManager::DeckRecord()));
  // Shows that the pattern counted as zero above does appear when the lost request is not the log
  // request.
  EXPECT_EQ(log.Count("[Warning/None] /api/user/update: Connection Error"), 1u) << log.All();
}

// Works on a manager of its own with no backend behind it, since only the choice and joining of
// addresses is checked.
TEST_F(EnvelopeTest, AddressStepRules) {
  auto s = test_support::TestBackendSettings();
  platform::engine::Runtime rt;
  HTTPManager m(rt, s);
  m.domainIndex = 1;
  EXPECT_EQ(m.BaseAddress(), s.environments[3].endpoints[1]);
  m.domainIndex = 5;  // a missing entry takes the first
  EXPECT_EQ(m.BaseAddress(), s.environments[3].endpoints[0]);
  m.settings.environment = core::KZEnvironment::SERVER_TEST;
  // An environment without a usable address throws instead of falling back as a missing endpoint
  // does.
  EXPECT_THROW((void)m.BaseAddress(), std::out_of_range);
  m.settings.environment = core::KZEnvironment::PRODUCTION;
  m.settings.IsLocalHost = true;
  // Production together with the local host flag is refused twice: here on use, and by Validate
  // below.
  EXPECT_THROW((void)m.BaseAddress(), std::invalid_argument);
  EXPECT_FALSE(m.settings.Validate().ok());
  // An empty last part adds nothing, and the query stays where the path had it.
  EXPECT_EQ(HTTPManager::URI("https://a", "/p?q=1", ""), "https://a/p?q=1");
  EXPECT_EQ(HTTPManager::URI("https://a", "/p", "/x"), "https://a/p/x");
}

}  // namespace
}  // namespace backend::http
