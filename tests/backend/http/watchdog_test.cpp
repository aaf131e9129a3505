// The stall watchdog on the stepped clock against held, trickled and refused
// replies, the certificate fall-back and the latency probe.
#include <gtest/gtest.h>

#include "backend/http/reliable_http.h"
#include "tests/support/backend/backend_world.h"

namespace backend::http {
namespace {

using backend::local::TestMode;

class WatchdogTest : public ::testing::Test {
 protected:
  WatchdogTest() {
    EXPECT_TRUE(w.Await(w.auth->SignUpAnonymously()));
    w.http->requestObserver = [this](const platform::http::WebRequest& r) {
      sent.push_back({r.url(), r.timeout(), r.GetRequestHeader("authorization"), r.GetRequestHeader("req-date")});
      last = &r;
    };
  }
  struct Sent {
    std::string url;
    int timeout;
    std::string auth, date;
  };
  std::vector<Sent> SentTo(const std::string& path) const {
    std::vector<Sent> out;
    for (const auto& s : sent) {
      if (s.url.ends_with(path)) out.push_back(s);
    }
    return out;
  }
  // Steps 0.25 s a frame while the transfers to `path` stand (each first
  // reaches the backend), the epoch clock with it.
  template <class T>
  T Stalled(platform::task::Task<T> task, const std::string& path, const std::function<void()>& eachFrame = [] {}) {
    w.Stall([&] {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (w.backend->CountRequests(path) < SentTo(path).size() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
      }
      w.nowMs += 250;
      eachFrame();
      return task.IsCompleted();
    });
    return task.Result();
  }
  test_support::BackendWorld w;
  std::vector<Sent> sent;
  const platform::http::WebRequest* last = nullptr;
};

TEST_F(WatchdogTest, AHeldReplyIsSentFourTimesThenEndsAsAConnectionError) {
  w.backend->SetMode("/api/login", TestMode::Hold);
  const int64_t exp = w.nowMs / 1000 + 3600;
  // The token expires after the first transfer: copies fetch the current one.
  const auto answer = Stalled(w.http->UserLoginRequest(w.http->BaseAddress(), "/api/login", true), "/api/login", [&] {
    if (sent.size() == 1 && w.nowMs / 1000 < exp) w.nowMs = exp * 1000;
  });
  EXPECT_EQ(answer, std::nullopt);
  EXPECT_EQ(w.backend->CountRequests("/api/login"), 4u);
  const auto logins = SentTo("/api/login");
  ASSERT_EQ(logins.size(), 4u);
  for (const auto& s : logins) EXPECT_EQ(s.timeout, 45);
  EXPECT_NE(logins[1].auth, logins[0].auth);
  EXPECT_EQ(SentTo("/token/refresh").size(), 1u);
  EXPECT_EQ(w.flow->calls, std::vector<std::string>{});  // the login does not relog on a lost connection
}

TEST_F(WatchdogTest, SignedCopiesCarryANewSignature) {
  w.backend->SetMode("/api/lobby/version/check", TestMode::Hold);
  (void)Stalled(w.http->VersionCheckPostRequest(w.http->BaseAddress(), "/api/lobby/version/check"), "/api/lobby/version/check");
  ASSERT_EQ(sent.size(), 4u);
  for (size_t i = 1; i < sent.size(); ++i) {
    EXPECT_NE(sent[i].date, sent[i - 1].date);
    EXPECT_NE(sent[i].auth, sent[i - 1].auth);
    EXPECT_EQ(sent[i].timeout, 20);
  }
}

TEST_F(WatchdogTest, ATrickleWithoutLengthIsNotResent) {
  w.backend->SetMode("/api/user/match/endgame/tutorial", TestMode::Trickle);
  auto task = w.http->UserGetTutorialEndSendRequest(w.http->BaseAddress(), "/api/user/match/endgame/tutorial");
  int frame = 0;
  uint64_t bytes = 0;
  w.Stall([&] {
    if (task.IsCompleted()) return true;  // the request is gone with its completion
    const auto arrive = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while ((w.backend->CountRequests("/api/user/match/endgame/tutorial") == 0 || !last || last->uploadProgress() < 1.0f) &&
           std::chrono::steady_clock::now() < arrive) {
      std::this_thread::yield();
    }
    if (++frame % 2 == 0 && frame < 80) {
      // One byte every half stepped second, received before the clock goes on.
      w.backend->TrickleStep();
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (last && last->downloadedBytes() == bytes && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
      bytes = last ? last->downloadedBytes() : 0;
    }
    if (frame >= 80) {
      // The rest of the reply, received before the clock goes on: the watchdog
      // judges a transfer that has ended, not one still on its way.
      if (frame == 80) w.backend->ReleaseHeld();
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (platform::http::ActiveTransfers() > 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    }
    return task.IsCompleted();
  });
  EXPECT_EQ(task.Result(), (JsonProperty{"data", nlohmann::json::object()}));
  EXPECT_EQ(w.backend->CountRequests("/api/user/match/endgame/tutorial"), 1u);
  EXPECT_GE(frame, 80);  // 20 stepped seconds: far beyond four unchanged samples
}

TEST_F(WatchdogTest, AStatusIsFinalAfterOneTransfer) {
  w.backend->SetMode("/api/login", TestMode::Status401);
  EXPECT_EQ(w.Await(w.http->UserLoginRequest(w.http->BaseAddress(), "/api/login", true)), std::nullopt);
  EXPECT_EQ(w.backend->CountRequests("/api/login"), 1u);
}

TEST_F(WatchdogTest, AResentLoginIsAppliedOnce) {
  w.backend->SetMode("/api/login", TestMode::Drop);
  (void)w.Await(w.http->UserLoginRequest(w.http->BaseAddress(), "/api/login", true));
  EXPECT_EQ(w.backend->CountRequests("/api/login"), 1u);  // a dropped reply is a data error: final
  w.backend->SetMode("/api/login", TestMode::Normal);
  const auto first = w.Await(w.http->UserLoginRequest(w.http->BaseAddress(), "/api/login", true));
  const auto again = w.Await(w.http->UserLoginRequest(w.http->BaseAddress(), "/api/login", true));
  EXPECT_EQ(first, again);
  EXPECT_EQ(w.backend->AppliedCount("/api/login"), 1);
}

TEST(WatchdogTlsTest, AnUntrustedCertificateSwitchesTheDomainOnce) {
  test_support::BackendWorld w({.https = true, .trustCertificate = false, .databasePath = {}, .dataFolder = {}});
  ASSERT_EQ(w.http->domainIndex, 0);
  int transfers = 0;
  w.http->requestObserver = [&](const platform::http::WebRequest&) { ++transfers; };
  EXPECT_EQ(w.Await(w.http->VersionCheckPostRequest(w.http->BaseAddress(), "/api/lobby/version/check")), std::nullopt);
  EXPECT_EQ(transfers, 4);
  EXPECT_EQ(w.http->domainIndex, 1);
}

TEST(WatchdogProbeTest, LatencyIsHalfTheRoundTripOrMinusOne) {
  test_support::BackendWorld w;
  int64_t reads = 0;
  w.runtime.SetEpochClock([&] { return reads++ == 0 ? 1000 : 1101; });
  EXPECT_EQ(w.Await(w.gateway->OneWayLatencyMSCheck()), 50);
  w.gateway->endPoint = "http://127.0.0.1:1";
  EXPECT_EQ(w.Await(w.gateway->OneWayLatencyMSCheck()), -1);
  // The probe carries none of the system's headers.
  const auto log = w.backend->RequestLog();
  EXPECT_EQ(log.back().target, "/health");
  EXPECT_EQ(log.back().headers.count("authorization") + log.back().headers.count("api-key") +
                log.back().headers.count("req-date"),
            0u);
}

TEST(SpeedLogTest, UnitsByDigits) {
  EXPECT_EQ(ReliableHTTP::GetSpeedLog(5, 5), std::nullopt);
  EXPECT_EQ(ReliableHTTP::GetSpeedLog(9999, 0), "9999B/s");
  EXPECT_EQ(ReliableHTTP::GetSpeedLog(10000, 0), "10KB/s");
  EXPECT_EQ(ReliableHTTP::GetSpeedLog(12'000'000, 0), "12MB/s");
}

}  // namespace
}  // namespace backend::http
