// The access-token cycle and the account operations against the local backend.
#include <gtest/gtest.h>

#include "core/event_logger.h"
#include "core/service.h"
#include "platform/base/base64.h"
#include "tests/support/backend/backend_world.h"

namespace backend::http {
namespace {

using backend::local::TestMode;

// Reads the expiry, in seconds, from the token's middle segment. It expects a token with two dots
// and an integer `exp`, and the signature is not looked at.
int64_t Exp(const std::string& token) {
  const auto a = token.find('.'), b = token.rfind('.');
  std::string claims = token.substr(a + 1, b - a - 1);
  // Tokens use the URL-safe alphabet without padding, while the decoder is given the standard one:
  // '-' becomes '+', '_' becomes '/', and a segment of 22 characters gets two '=' to reach 24.
  for (char& c : claims) c = c == '-' ? '+' : c == '_' ? '/' : c;
  while (claims.size() % 4) claims += '=';
  const auto bytes = platform::Base64Decode(claims).value();
  return nlohmann::json::parse(bytes.begin(), bytes.end())["exp"].get<int64_t>();
}

// The reverse of Exp: wraps any JSON as the middle segment of a three-part token. The header and
// signature are dummies, which is enough for the expiry table because its kept rows pass with
// them.
std::string Claims(const std::string& json) {
  std::string b = platform::Base64Encode(std::span(reinterpret_cast<const uint8_t*>(json.data()), json.size()));
  for (char& c : b) c = c == '+' ? '-' : c == '/' ? '_' : c;
  while (!b.empty() && b.back() == '=') b.pop_back();
  return "h." + b + ".s";
}

// Records the conflict and makes no choice, so the test itself decides what happens next by
// calling the transfer.
struct Popup : core::AccountLinkPopup {
  std::vector<nlohmann::json> opened;
  void OpenAccountLinkPopup(const nlohmann::json& existing, core::LoginProvider) override { opened.push_back(existing); }
};

class AuthTest : public ::testing::Test {
 protected:
  // Counts what reached the backend, so a renewal that was answered locally or never sent does not
  // show here.
  size_t Refreshes() { return w.backend->CountRequests("/api/auth/token/refresh"); }
  // As callers do: inside the common guard, which turns a request never made into nothing.
  Answer Claim() {
    // The claim serves as a probe: it needs an access token, so sending it makes the manager use
    // the cached one or renew it first.
    return w.Await(core::HandleException(w.http->Send(Action::ShopClaim, w.http->BaseAddress(), "/api/user/shop/daily-deals/collect",
        ShopClaimSerializable{.shop_index = 1})));
  }
  test_support::BackendWorld w;
};

TEST_F(AuthTest, TokenExpiryTable) {
  // The world's clock runs in milliseconds and `exp` is in seconds, hence the division.
  const int64_t now = w.nowMs / 1000;
  struct Case {
    std::optional<std::string> token;
    bool expired;
  };
  // The two numeric rows around the limit fix it exactly: 31 seconds left is still kept, 30 is
  // already expired. Malformed tokens must count as expired rather than fail, so that they lead to
  // a renewal.
  const std::vector<Case> cases = {
      {std::nullopt, true},
      {"", true},
      {"a.b", true},                                                     // two segments
      {Claims(R"({"exp":)" + std::to_string(now + 31) + "}"), false},  // kept
      {Claims(R"({"exp":)" + std::to_string(now + 30) + "}"), true},   // renewed
      {Claims(R"({"sub":"x"})"), true},                                  // no exp
      {Claims(R"({"exp":"soon"})"), true},                               // not an integer
      {"h.!!!.s", true},                                                 // undecodable: expired, not a failure
      {Claims(R"({"exp":)" + std::to_string(now + 999) + R"(,"a":"bc"})"), false},
  };
  for (const auto& c : cases) EXPECT_EQ(w.auth->CheckTokenExpiration(c.token), c.expired) << c.token.value_or("(none)");
}

TEST_F(AuthTest, TheCachedTokenServesUntilThirtySecondsBeforeItsExpiry) {
  ASSERT_TRUE(w.Await(w.auth->SignUpAnonymously()));
  const int64_t exp = Exp(w.auth->accessToken());
  // Moves the clock relative to the token's own expiry, back in milliseconds. With `exp` at 1000
  // the claims would run at 969 s, served from the cache, and at 970 s, which renews.
  w.nowMs = (exp - 31) * 1000;
  EXPECT_TRUE(Claim());
  EXPECT_EQ(Refreshes(), 0u);
  w.nowMs = (exp - 30) * 1000;
  EXPECT_TRUE(Claim());
  EXPECT_EQ(Refreshes(), 1u);
  // A changed expiry shows that the renewed token replaced the cached one, not merely that a
  // refresh was requested.
  EXPECT_NE(Exp(w.auth->accessToken()), exp);
}

TEST_F(AuthTest, RequestsOfOneFrameShareOneRenewal) {
  ASSERT_TRUE(w.Await(w.auth->SignUpAnonymously()));
  // A new run: the access token starts empty, the refresh token is stored.
  w.auth = std::make_unique<AuthAPIManager>(*w.http);
  // Both requests are sent before either is awaited, so the second finds the first one's renewal
  // still pending. Awaiting `a` before sending `b` would test only the cached token.
  auto a = w.http->Send(Action::ShopClaim, w.http->BaseAddress(), "/api/user/shop/daily-deals/collect",
      ShopClaimSerializable{.shop_index = 1});
  auto b = w.http->Send(Action::ShopExchange, w.http->BaseAddress(), "/api/user/shop/gold/collect",
      ShopExchangeSerializable{.gold_amount = 5});
  EXPECT_TRUE(w.Await(a));
  EXPECT_TRUE(w.Await(b));
  EXPECT_EQ(Refreshes(), 1u);
  EXPECT_TRUE(Claim());  // a later request asks again and is answered from the cached token
  EXPECT_EQ(Refreshes(), 1u);
}

TEST_F(AuthTest, RefusedRenewals) {
  struct Case {
    std::string name;
    std::function<void()> setUp;
    // The exact calls expected on the flow, in order; an empty list means the refusal must leave
    // the flow alone.
    std::vector<std::string> flow;
  };
  const std::vector<Case> cases = {
      {"no answer", [&] { w.backend->SetMode("/api/auth/token/refresh", TestMode::Status500); }, {"Popup 1 2 true false"}},
      {"unknown user", [&] { w.backend->SetCannedReply("/api/auth/token/refresh", R"({"success":false,"message":"user_not_found"})"); },
       {"ForceSignOut"}},
      {"refused, anonymous", [&] { w.backend->SetMode("/api/auth/token/refresh", TestMode::Status401); }, {"Popup 1 2 true false"}},
      {"refused, registered",
       [&] {
         w.user->SetAnonymous(false);
         w.backend->SetMode("/api/auth/token/refresh", TestMode::Status401);
       },
       {"ForceSignOut"}},
      {"other reason", [&] { w.backend->SetCannedReply("/api/auth/token/refresh", R"({"success":false,"message":"later"})"); }, {}},
      {"any refusal outside production",
       [&] {
         w.flow->appEnvironment = core::KZEnvironment::STAGING;
         w.backend->SetCannedReply("/api/auth/token/refresh", R"({"success":false,"message":"later"})");
       },
       {"ForceSignOut"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts again from production, an anonymous user and a stored refresh token. The
    // new manager drops the state of the case before, and setUp runs last so that it can override
    // these defaults.
    w.flow->appEnvironment = core::KZEnvironment::PRODUCTION;
    w.user->SetAnonymous(true);
    w.user->SetRefreshToken("stored-refresh-token");
    w.auth = std::make_unique<AuthAPIManager>(*w.http);
    c.setUp();
    // Cleared after setUp, so only the calls caused by the claim are compared.
    w.flow->calls.clear();
    // The backend is shared by all cases, so the count is compared with its value before the claim
    // rather than with zero.
    const size_t claims = w.backend->CountRequests("/api/user/");
    EXPECT_EQ(Claim(), std::nullopt);
    EXPECT_EQ(w.backend->CountRequests("/api/user/"), claims);  // the request itself was never sent
    EXPECT_EQ(w.flow->calls, c.flow);
    w.backend->SetMode("/api/auth/token/refresh", TestMode::Normal);
  }
}

// One manager is kept for all three attempts, unlike in the table above, so the refusals add up:
// the popup's first value is 1 twice and turns to 0 on the third.
TEST_F(AuthTest, ThreeRefusedAnonymousRenewalsStopAtThePopup) {
  w.user->SetRefreshToken("stored-refresh-token");
  w.backend->SetMode("/api/auth/token/refresh", TestMode::Status401);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(w.Await(w.auth->RefreshToken()));
  EXPECT_EQ(w.flow->calls, (std::vector<std::string>{"Popup 1 2 true false", "Popup 1 2 true false", "Popup 0 2 true false"}));
}

TEST_F(AuthTest, AnEmptyRefreshTokenIsRefusedUnsent) {
  // The client answers this itself with the "unauthorized" message, as the refresh count of zero
  // below confirms.
  EXPECT_EQ(w.Await(w.http->RefreshToken(w.http->BaseAddress(), "/api/auth/token/refresh", "")),
            (JsonProperty{"message", "unauthorized"}));
  EXPECT_EQ(Refreshes(), 0u);
  // Nor does a refresh token travel over plain HTTP to another machine.
  EXPECT_EQ(w.Await(core::HandleException(w.http->RefreshToken("http://example.invalid", "/api/auth/token/refresh", "t"))),
            std::nullopt);
}

// One Google identity passes through four states: owned by A, refused to B as a conflict, moved to
// B, then unlinked. The steps build on each other and cannot be reordered.
TEST_F(AuthTest, LinkConflictTransferAndUnlink) {
  auto popup = std::make_shared<Popup>();
  core::Service<core::AccountLinkPopup>::Provide(w.runtime, popup);
  const std::string google = w.backend->ProviderToken("google", "g1");
  // Account A owns the identity.
  ASSERT_TRUE(w.Await(w.auth->SignUpWithGoogle(google, false)));
  const std::string a = w.user->UserID();
  EXPECT_EQ(w.user->Providers, (std::vector<std::string>{"google"}));
  EXPECT_FALSE(w.user->Anonymous());
  // Account B of this device links the same identity: a conflict, no provider added.
  ASSERT_TRUE(w.Await(w.auth->SignUpAnonymously()));
  // Emptied by hand so that A's provider cannot linger here; the emptiness check after the
  // conflict then speaks only for the link attempt.
  w.user->Providers.clear();
  ASSERT_NE(w.user->UserID(), a);
  int events = 0;
  // The event is raised on the conflict too, although nothing was linked: the count is 1 there and
  // reaches 3 after the transfer and the unlink.
  w.auth->LoginProviderEvent.Subscribe([&] { ++events; });
  w.Await(w.auth->GoogleLogin(google, false));
  ASSERT_EQ(popup->opened.size(), 1u);
  EXPECT_TRUE(popup->opened[0].contains("last_login"));
  EXPECT_TRUE(w.user->Providers.empty());
  EXPECT_TRUE(w.user->Anonymous());
  EXPECT_EQ(events, 1);
  // The transfer below takes no token argument, so the one from the conflicting login has to be
  // kept until then.
  EXPECT_EQ(w.auth->CachedToken, google);
  // Keep this device's account: the identity moves here.
  EXPECT_TRUE(w.Await(w.auth->TransferGoogleAccount()));
  EXPECT_EQ(w.user->Providers, (std::vector<std::string>{"google"}));
  EXPECT_FALSE(w.user->Anonymous());
  EXPECT_TRUE(w.auth->ProviderCheck(core::LoginProvider::Google));
  // Removing the last provider makes the account anonymous again.
  w.Await(w.auth->LinkUnlink(core::LoginProvider::Google));
  EXPECT_TRUE(w.user->Providers.empty());
  EXPECT_TRUE(w.user->Anonymous());
  EXPECT_EQ(events, 3);
}

TEST_F(AuthTest, LoginOptionsThroughTheLocalSignIn) {
  auto providers = std::make_shared<LocalSignInProviders>("device-1");
  core::Service<core::SignInProviders>::Provide(w.runtime, providers);
  // The vector comparison also fixes the order: the options panel is disabled before the main menu
  // loads.
  w.Await(w.auth->LoginWith(core::LoginProvider::Google, true));
  EXPECT_EQ(w.flow->calls, (std::vector<std::string>{"DisableLoginOptionsPanel", "UserSignAndLoadMainMenuFromStart"}));
  EXPECT_EQ(w.user->Providers, (std::vector<std::string>{"google"}));
  w.flow->calls.clear();
  // A cancelled sign-in must bring the options panel back and must not load the main menu.
  providers->cancel = true;
  w.Await(w.auth->LoginWith(core::LoginProvider::Apple, true));
  EXPECT_EQ(w.flow->calls, (std::vector<std::string>{"ShowLoginOptionsPanel"}));
  w.flow->calls.clear();
  // Neither the anonymous express login nor this CheckLogin call may touch the flow.
  w.Await(w.auth->ExpressLoginWith(core::LoginProvider::Anonymous, true));
  w.auth->CheckLogin(false, false);
  EXPECT_TRUE(w.flow->calls.empty());
  EXPECT_TRUE(w.Await(w.auth->AuthCheck()));
  // The same signed-in account passes AuthCheck just before, so the failure comes from the version
  // check alone.
  w.flow->versionCheck = false;
  EXPECT_FALSE(w.Await(w.auth->AuthCheck()));
}

// Two anonymous sign-ups in one millisecond (two phones, whose bodies are
// alike but for the nonce): neither is refused as the other's bytes again.
TEST(AuthSignUpTest, TwoSignUpsInOneMillisecondGetTwoAccounts) {
  test_support::BackendWorld w;
  const int64_t at = w.nowMs.load();
  ASSERT_TRUE(w.Await(w.auth->SignUpAnonymously()));
  const std::string first = w.user->UserID();
  // Puts the clock back to where the first sign-up began, whatever time has passed in the world
  // since.
  w.nowMs = at;
  ASSERT_TRUE(w.Await(w.auth->SignUpAnonymously()));
  EXPECT_NE(w.user->UserID(), first);
  const auto log = w.backend->RequestLog();
  // Must stop the test here, since `log.size() - 2` would wrap around on a shorter log.
  ASSERT_GE(log.size(), 2u);
  // Proves the premise: both requests really carried the same date. Otherwise two accounts would
  // say nothing about the nonce.
  EXPECT_EQ(log[log.size() - 2].headers.at("req-date"), log.back().headers.at("req-date"));
}

TEST(AuthRestartTest, ARestartedBackendKeepsTheAccount) {
  const std::string folder = test_support::TempFolder("restart");
  std::string id;
  {
    // The block destroys this world, backend included, before the second one opens the same
    // folder; only what was stored there carries over.
    test_support::BackendWorld w({.databasePath = {}, .dataFolder = folder});
    ASSERT_TRUE(w.Await(w.auth->SignUpAnonymously()));
    id = w.user->UserID();
  }
  test_support::BackendWorld w({.databasePath = {}, .dataFolder = folder});
  // The id is already known before the test makes a request. The renewal that follows then shows
  // that the restarted backend still accepts the stored refresh token for that account.
  EXPECT_EQ(w.user->UserID(), id);
  EXPECT_TRUE(w.Await(w.auth->RefreshToken()));
  EXPECT_EQ(w.user->UserID(), id);
}

}  // namespace
}  // namespace backend::http
