// No secret reaches a log line or a posted event, and ids built into paths
// arrive as they were.
#include <gtest/gtest.h>

#include <mutex>

#include <httplib.h>

#include "core/event_logger.h"
#include "core/service.h"
#include "platform/base/log.h"
#include "tests/support/backend/backend_world.h"

namespace backend::http {
namespace {

using backend::local::TestMode;

// Gathers every secret it can name while accounts are created, renewed and refused, then searches
// the log text and the posted events for each of them at the end.
TEST(PrivacyTest, TheAccountCycleLeavesNoSecretInALog) {
  test_support::BackendWorld w;
  std::mutex mutex;
  std::string lines;
  const int id = platform::log::AddListener([&](platform::log::Level, std::string_view text) {
    std::lock_guard lock(mutex);
    lines += std::string(text) + "\n";
  });
  std::vector<std::string> secrets;
  // Called after sign-ups and the renewal, so that tokens replaced by a later step are still
  // searched for.
  auto keep = [&] {
    secrets.push_back(w.auth->accessToken());
    secrets.push_back(w.user->RefreshToken());
  };
  const std::string google = w.backend->ProviderToken("google", "person-1");
  const std::string apple = w.backend->ProviderToken("apple", "person-1");
  secrets.insert(secrets.end(), {google, apple, "nonce-secret", w.http->keyGenerator.keys().apiKey,
                                 w.http->keyGenerator.keys().hmacsha256Key});

  ASSERT_TRUE(w.Await(w.auth->SignUpWithGoogle(google, false)));
  keep();
  ASSERT_TRUE(w.Await(w.auth->SignUpAnonymously()));
  keep();
  w.auth = std::make_unique<AuthAPIManager>(*w.http);  // a new run renews
  ASSERT_TRUE(w.Await(w.auth->RefreshToken()));
  keep();
  w.Await(w.auth->AppleLogin(apple, "nonce-secret", false));
  ASSERT_TRUE(w.Await(w.auth->GetSocialApiAccessToken()).has_value());
  // Failures log what they can: none of it may carry the request or the reply.
  w.backend->SetMode("/api/auth/account/link", TestMode::Status500);
  EXPECT_FALSE(w.Await(w.auth->LinkGoogleAccount(google)));
  w.backend->SetCannedReply("/api/auth/account/transfer", R"({"success":false,"message":"no"})");
  w.auth->CachedToken = google;
  EXPECT_FALSE(w.Await(w.auth->TransferGoogleAccount()));
  w.backend->SetCannedReply("/api/auth/token/refresh", R"({"success":false,"message":"later"})");
  w.auth = std::make_unique<AuthAPIManager>(*w.http);
  EXPECT_FALSE(w.Await(w.auth->RefreshToken()));
  (void)w.Await(w.http->GetContentData(w.http->BaseAddress(), "/api/lobby/file-sync"));
  // secrets[0] is the Google token, the first one inserted above. It is put into the event text on
  // purpose, and the posted event must arrive without it.
  w.Await(w.gateway->SendEventLog({core::EventLogLevel::Info, core::EventLogType::None, "m",
                                   "token=" + secrets[0], "", "", "", ""}));
  // The listener refers to local variables, and lines is read below without the lock, so it has to
  // be removed first.
  platform::log::RemoveListener(id);

  std::string posted;
  for (const auto& e : w.backend->EventLogs()) posted += e + "\n";
  // With no event posted, the search below would pass without having looked at anything.
  ASSERT_FALSE(posted.empty());
  for (const auto& secret : secrets) {
    // An empty string is found at position 0 of any text, so it would fail the search for the
    // wrong reason.
    ASSERT_FALSE(secret.empty());
    EXPECT_EQ(lines.find(secret), std::string::npos) << secret;
    EXPECT_EQ(posted.find(secret), std::string::npos) << secret;
  }
}

// The ids hold characters that would otherwise end a query value, start a fragment or split a
// path, plus text outside ASCII.
TEST(PrivacyTest, IdsInPathsArriveIntactAndStaySigned) {
  test_support::BackendWorld w;
  ASSERT_TRUE(w.Await(w.auth->SignUpAnonymously()));
  for (const std::string id : {"a&b=c", "x#y", "p/q", "s t", "\xc3\xa9\xe2\x98\x83", "plain-1.2_~"}) {
    SCOPED_TRACE(id);
    // The backend reads the query as the phone meant it (the route is none of its own).
    (void)w.Await(w.http->GetRequest(w.http->BaseAddress(), "/api/lobby/echo?id=" + PercentEncode(id)));
    const auto log = w.backend->RequestLog();
    ASSERT_FALSE(log.empty());
    const std::string& target = log.back().target;
    ASSERT_TRUE(target.starts_with("/api/lobby/echo?id=")) << target;
    // 19 is the length of "/api/lobby/echo?id=". The false leaves a plus sign as it is, so the
    // space in "s t" must have been sent as %20.
    EXPECT_EQ(httplib::detail::decode_url(target.substr(19), false), id);
    // A signed request's signature covers the path as sent.
    EXPECT_TRUE(w.Await(w.http->GetContentData(w.http->BaseAddress(), "/api/lobby/file-sync?id=" + PercentEncode(id))));
  }
  EXPECT_EQ(PercentEncode("plain-1.2_~"), "plain-1.2_~");
  // Escaping goes byte by byte: the two UTF-8 bytes of one accented letter give %C3%A9, and the
  // slash becomes %2F.
  EXPECT_EQ(PercentEncode("a b/\xc3\xa9"), "a%20b%2F%C3%A9");
}

}  // namespace
}  // namespace backend::http
