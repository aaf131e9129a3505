// The three sign-in managers over recording provider services, through the
// login flow of AuthAPIManager against the local backend: what each hands
// over, the diagnostics of each failure, the login options after it, the
// Apple nonce and its digest, and Google's time-out.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "backend/http/auth_api_manager.h"
#include "platform/base/log.h"
#include "services/sign_in_local.h"
#include "services/sign_in_managers.h"
#include "tests/support/backend/backend_world.h"
#include "tests/support/platform_sdks/recording_sign_in.h"

namespace services {
namespace {

using core::LoginProvider;
using test_support::RecordingAppleAuth;
using test_support::RecordingFacebook;
using test_support::RecordingGoogleSignIn;

// The diagnostics written while it lives.
struct Diagnostics {
  // Registers a listener that holds this object's address, so a Diagnostics must stay where it was
  // built: a copy or a move would leave the listener writing into the old one.
  Diagnostics() {
    // The line arrives as a view, and emplace_back turns it into an owned string, so the kept text
    // does not depend on the logger's buffer after the call.
    id = platform::log::AddListener([this](platform::log::Level, std::string_view line) { lines.emplace_back(line); });
  }
  // Without the removal, the next logged line would be written into a destroyed vector.
  ~Diagnostics() { platform::log::RemoveListener(id); }
  // Matches part of a line, so a test may give just the start of it. The lines pile up for the
  // whole life of the object: a hit says the text was logged at some time, not when or how often.
  bool Has(const std::string& text) const {
    for (const auto& line : lines)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;
  int id = 0;
};

// Member order matters. The default initialisers run before the constructor body, so the recording
// services exist when Install receives them and the diagnostics already hear what Install logs.
// The backend world is declared first and so is destroyed last, after the managers that were
// installed on its runtime.
struct SignInWorld {
  explicit SignInWorld(bool withApple = true, double googleTimeout = 60) {
    SignInManagers::Services s;
    // When false, the Apple entry stays unset and Install has to cope without that service.
    if (withApple) s.apple = apple;
    s.facebook = facebook;
    s.google = google;
    managers = SignInManagers::Install(w.runtime, s, {"client-id.apps.example", googleTimeout});
  }
  // Starts the login flow's sign-in with `provider`; one frame runs.
  platform::task::Task<void> Start(LoginProvider provider, bool express = false) {
    // The task comes back unfinished: the test first makes the recording service succeed or fail,
    // then awaits it. The frame in between lets the login get as far as its call to the provider.
    auto task = express ? w.auth->ExpressLoginWith(provider, true) : w.auth->LoginWith(provider, true);
    w.runtime.Step(0.05f);
    return task;
  }
  test_support::BackendWorld w;
  std::shared_ptr<RecordingAppleAuth> apple = std::make_shared<RecordingAppleAuth>();
  std::shared_ptr<RecordingFacebook> facebook = std::make_shared<RecordingFacebook>();
  std::shared_ptr<RecordingGoogleSignIn> google = std::make_shared<RecordingGoogleSignIn>();
  std::shared_ptr<SignInManagers> managers;
  Diagnostics diagnostics;
};

// Compared with the whole list of flow calls, so equality also proves that the panel was shown
// exactly once and that nothing else was called.
const std::vector<std::string> kLoginOptions{"ShowLoginOptionsPanel"};
// The flow went on to the menu, without the login options.
bool SignedIn(const std::vector<std::string>& calls) {
  // The emptiness test must come first, since back() on an empty vector is undefined. One earlier
  // ShowLoginOptionsPanel anywhere in the list makes the result false, so a test that failed a
  // login before has to clear the calls.
  return !calls.empty() && calls.back() == "UserSignAndLoadMainMenuFromStart" &&
         std::find(calls.begin(), calls.end(), "ShowLoginOptionsPanel") == calls.end();
}

TEST(AppleNonceTest, ThirtyTwoCharactersOfTheAlphabetAndTheirLowerCaseDigest) {
  EXPECT_EQ(AppleSignInManager::kNonceAlphabet.size(), 64u);
  const std::string nonce = AppleSignInManager::RandomStringGenerator(32);
  EXPECT_EQ(nonce.size(), 32u);
  for (char c : nonce) EXPECT_NE(AppleSignInManager::kNonceAlphabet.find(c), std::string_view::npos) << c;
  // With 64 characters in 32 places there are 64^32 = 2^192 strings, so two uniform draws
  // practically never match; equal ones would point to a generator that repeats itself.
  EXPECT_NE(nonce, AppleSignInManager::RandomStringGenerator(32));
  EXPECT_EQ(AppleSignInManager::RandomStringGenerator(1).size(), 1u);
  for (int bad : {0, -3}) {
    try {
      AppleSignInManager::RandomStringGenerator(bad);
      // Reached only when nothing was thrown. An exception of another type passes the handler
      // below and fails the test as well.
      ADD_FAILURE() << bad;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "Expected nonce to have positive length");
    }
  }
  // The standard SHA-256 vectors.
  EXPECT_EQ(AppleSignInManager::GenerateSHA256("abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(AppleSignInManager::GenerateSHA256(""),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

// The nonce travels in two forms: the provider is given the SHA-256 digest, while the sign-in
// result carries the raw string. A backend can then hash the raw value itself and compare it with
// the digest inside the provider's token.
TEST(AppleSignInTest, TheProviderSignsTheDigestAndTheBackendGetsTheRawNonce) {
  SignInWorld s;
  // Goes to the managers directly, past the login flow, so the ProviderSignIn can be examined
  // before anything consumes it.
  auto manual = s.managers->Login(LoginProvider::Apple);
  s.w.runtime.Step(0.05f);
  ASSERT_EQ(s.apple->calls, std::vector<std::string>{"LoginWithAppleId"});
  EXPECT_TRUE(s.apple->lastArgs.requestFullName && s.apple->lastArgs.requestEmail);
  EXPECT_GT(s.apple->updates, 0) << "the service's callbacks are pumped every frame";
  s.apple->Succeed("test:apple:phone-a");
  const core::ProviderSignIn signIn = s.w.Await(std::move(manual));
  // Read after the sign-in has ended and before the second login below, so it is still the value
  // this attempt used.
  const std::string raw = s.managers->apple()->appleSignInValues.rawNonce;
  EXPECT_EQ(raw.size(), 32u);
  EXPECT_EQ(signIn.nonce, raw);
  EXPECT_EQ(s.apple->lastArgs.nonce, AppleSignInManager::GenerateSHA256(raw));
  EXPECT_EQ(signIn.token, "test:apple:phone-a");
  EXPECT_TRUE(s.diagnostics.Has("[Info/None] AppleLogin"));

  // Through the login flow: the backend signs the player up with Apple.
  auto login = s.Start(LoginProvider::Apple);
  s.apple->Succeed("test:apple:phone-a");
  s.w.Await(std::move(login));
  EXPECT_TRUE(SignedIn(s.w.flow->calls));
  EXPECT_EQ(s.w.user->Providers, std::vector<std::string>{"apple"});
}

// The logged line is a fixed text followed by the provider's code and message. For the express
// case, "Quick Login Failed" + "Failed" + "the player closed it" gives the doubled "Failed Failed"
// in the expected line.
TEST(AppleSignInTest, AFailedOrCancelledSignInLogsItsCodeAndShowsTheLoginOptions) {
  struct Case {
    bool express;
    const char* code;
    std::string line;
  } cases[] = {
      {false, "Canceled", "[Fatal/Error] AppleLoginFail: Sign in with Apple failed Canceled the player closed it"},
      {true, "Failed", "[Fatal/Error] AppleExpressLoginFail: Quick Login Failed Failed the player closed it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // A new world for each case keeps the calls and log lines of one from satisfying the checks of
    // the next.
    SignInWorld s;
    auto login = s.Start(LoginProvider::Apple, c.express);
    EXPECT_EQ(s.apple->calls, std::vector<std::string>{c.express ? "QuickLogin" : "LoginWithAppleId"});
    s.apple->Fail(c.code, "the player closed it");
    s.w.Await(std::move(login));
    EXPECT_EQ(s.w.flow->calls, kLoginOptions);
    EXPECT_TRUE(s.diagnostics.Has(c.line));
  }
}

TEST(AppleSignInTest, WithoutAnAppleServiceTheChoiceEndsInTheLoginOptions) {
  SignInWorld s(false);
  EXPECT_EQ(s.managers->apple(), nullptr);
  // No service has to be completed by hand here: with nobody to ask, the login runs to its end
  // within Await.
  s.w.Await(s.w.auth->LoginWith(LoginProvider::Apple, true));
  EXPECT_EQ(s.w.flow->calls, kLoginOptions);
}

TEST(FacebookSignInTest, InitialisationActivatesTheAppAndItsScreensStopTheClock) {
  SignInWorld s;
  // Installing the managers is enough to start the initialisation. This is an ASSERT because the
  // callbacks invoked below are the ones handed over during it.
  ASSERT_EQ(s.facebook->calls, std::vector<std::string>{"Init"});
  // Must be set before initDone runs, because the completion handler looks at this flag to tell
  // success from failure.
  s.facebook->initialized = true;
  s.facebook->initDone();
  EXPECT_EQ(s.facebook->calls.back(), "ActivateApp");
  // The argument says whether the game is visible: false, while a Facebook screen covers it, sets
  // the time scale to 0, and true puts it back to 1.
  s.facebook->hidden(false);
  EXPECT_EQ(s.w.runtime.time().timeScale(), 0);
  s.facebook->hidden(true);
  EXPECT_EQ(s.w.runtime.time().timeScale(), 1);

  // A failed initialisation is reported; an initialised service is only activated.
  auto failed = std::make_shared<RecordingFacebook>();
  // Built on the same runtime but outside the managers. Its service never has the initialized flag
  // set, so the completion callback takes the failure path.
  FacebookManager manager(s.w.runtime, failed);
  failed->initDone();
  EXPECT_TRUE(s.diagnostics.Has("[Fatal/Error] FacebookSDKInitFail"));
  auto ready = std::make_shared<RecordingFacebook>();
  ready->initialized = true;
  FacebookManager again(s.w.runtime, ready);
  // The list holds ActivateApp alone, which proves that Init is not called a second time on a
  // service that is already up.
  EXPECT_EQ(ready->calls, std::vector<std::string>{"ActivateApp"});
}

TEST(FacebookSignInTest, AnAbandonedLoginShowsTheOptionsAndALoggedInOneReachesTheBackend) {
  SignInWorld s;
  auto abandoned = s.Start(LoginProvider::Facebook);
  EXPECT_EQ(s.facebook->calls.back(), "LogInWithReadPermissions public_profile email");
  // No error text, but the cancelled flag set: the player left the dialog. This has its own
  // diagnostic and ends in the login options.
  s.facebook->login({"", true});
  s.w.Await(std::move(abandoned));
  EXPECT_EQ(s.w.flow->calls, kLoginOptions);
  EXPECT_TRUE(s.diagnostics.Has(
      "[Fatal/Error] FacebookLoginFail: User didn't login facebook, will show login options panel again!"));

  // The abandoned attempt left ShowLoginOptionsPanel in the list, and SignedIn would refuse the
  // second login because of it.
  s.w.flow->calls.clear();
  auto login = s.Start(LoginProvider::Facebook);
  // The result passed to the callback is empty, so the token has to be found on the service, and
  // it must be there before the callback runs.
  s.facebook->token = "test:facebook:phone-a";
  s.facebook->login({});
  s.w.Await(std::move(login));
  EXPECT_TRUE(SignedIn(s.w.flow->calls));
  EXPECT_EQ(s.w.user->Providers, std::vector<std::string>{"facebook"});
  EXPECT_TRUE(s.diagnostics.Has("[Info/None] FacebookLogin"));
}

// The three cases are told apart by what the status holds: an error text is logged after "Error:",
// a failure without text gets the message about the access token, and a token signs the player in.
TEST(FacebookSignInTest, TheSilentLoginTellsAnErrorFromAMissingToken) {
  struct Case {
    FacebookLoginStatus status;
    bool signedIn;
    std::string line;
  } cases[] = {
      {{"network down", false, std::nullopt}, false, "[Fatal/Error] FacebookExpressLoginError: Error: network down"},
      {{"", true, std::nullopt},
       false,
       "[Fatal/Error] FacebookExpressLoginError: Failure: Access Token could not be retrieved!"},
      {{"", false, "test:facebook:phone-b"}, true, "[Info/None] FacebookExpressLogin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    SignInWorld s;
    auto login = s.Start(LoginProvider::Facebook, true);
    ASSERT_EQ(s.facebook->calls.back(), "RetrieveLoginStatus");
    s.facebook->status(c.status);
    s.w.Await(std::move(login));
    if (c.signedIn) EXPECT_TRUE(SignedIn(s.w.flow->calls));
    else EXPECT_EQ(s.w.flow->calls, kLoginOptions);
    EXPECT_TRUE(s.diagnostics.Has(c.line));
  }
}

TEST(GoogleSignInTest, ASignInWithinTheTimeOutReachesTheBackendWithItsConfiguration) {
  SignInWorld s;
  auto login = s.Start(LoginProvider::Google);
  // The order is part of the check: the configuration has to be in place before SignIn is called.
  EXPECT_EQ(s.google->calls, (std::vector<std::string>{"SetConfiguration", "SignIn"}));
  EXPECT_EQ(s.google->configuration.webClientId, "client-id.apps.example");
  EXPECT_TRUE(s.google->configuration.requestIdToken);
  EXPECT_TRUE(s.google->configuration.requestEmail);
  EXPECT_FALSE(s.google->configuration.useGameSignIn);
  // Well past the old 5 ms, still within the time-out.
  for (int i = 0; i < 100; ++i) s.w.runtime.Step(0.5f);
  // Start ran 0.05 and the loop 100 x 0.5, so 50.05 of the 60 have passed. The flow must still be
  // waiting, with neither the menu nor the options called.
  ASSERT_TRUE(s.w.flow->calls.empty());
  s.google->Finish({false, {}, "", "test:google:phone-a"});
  s.w.Await(std::move(login));
  EXPECT_TRUE(SignedIn(s.w.flow->calls));
  EXPECT_EQ(s.w.user->Providers, std::vector<std::string>{"google"});
  EXPECT_TRUE(s.diagnostics.Has("[Info/None] GoogleLogin"));
}

TEST(GoogleSignInTest, ASignInThatOutlastsTheTimeOutShowsTheOptionsOnceAndItsLateCompletionIsIgnored) {
  for (const bool express : {false, true}) {
    SCOPED_TRACE(express);
    SignInWorld s(true, 10);
    auto login = s.Start(LoginProvider::Google, express);
    for (int i = 0; i < 18; ++i) s.w.runtime.Step(0.5f);
    // Start's 0.05 and 18 x 0.5 come to 9.05, just under the time-out of 10. Nobody has called
    // Finish, so only the time-out can end the Await that follows.
    EXPECT_FALSE(login.IsCompleted()) << "before the time-out";
    s.w.Await(std::move(login));
    EXPECT_EQ(s.w.flow->calls, kLoginOptions);
    EXPECT_TRUE(s.diagnostics.Has(express ? "[Fatal/Error] GoogleExpressLoginFail" : "[Fatal/Error] GoogleLoginFail"));
    // Counted after the time-out and before the late completion, so any growth could come only
    // from the late token being sent on.
    const size_t requests = s.w.backend->CountRequests("/api/auth");
    s.google->Finish({false, {}, "", "test:google:phone-a"});
    // Gives a continuation woken by the late Finish several frames to run; checking at once could
    // miss its effect.
    for (int i = 0; i < 10; ++i) s.w.runtime.Step(0.05f);
    EXPECT_EQ(s.w.flow->calls, kLoginOptions);
    EXPECT_EQ(s.w.backend->CountRequests("/api/auth"), requests);
    EXPECT_TRUE(s.w.user->Providers.empty());
  }
}

// Of several inner errors only the first is expected in the log, as its code and message:
// "Canceled closed" from the pair of errors in the first case. Without inner errors the text of
// the whole error is used. The express prefix appears only in that second form; an express sign-in
// with an inner error logs under GoogleLoginError.
TEST(GoogleSignInTest, AFaultedSignInLogsItsFirstInnerErrorOrTheWholeError) {
  struct Case {
    bool express;
    GoogleSignInOutcome outcome;
    std::string line;
  } cases[] = {
      {false,
       {true, {{"Canceled", "closed"}, {"Other", "second"}}, "", ""},
       "[Fatal/Error] GoogleLoginError: Got Error: Canceled closed"},
      {true, {true, {{"SignInRequired", "none"}}, "", ""}, "[Fatal/Error] GoogleLoginError: Got Error: SignInRequired none"},
      {false, {true, {}, "boom", ""}, "[Fatal/Error] GoogleLoginError: Got Unexpected Exception?!?boom"},
      {true, {true, {}, "boom", ""}, "[Fatal/Error] GoogleExpressLoginError: Got Unexpected Exception?!?boom"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    SignInWorld s;
    auto login = s.Start(LoginProvider::Google, c.express);
    s.google->Finish(c.outcome);
    s.w.Await(std::move(login));
    EXPECT_EQ(s.w.flow->calls, kLoginOptions);
    EXPECT_TRUE(s.diagnostics.Has(c.line));
  }
}

// The stand-ins sign in against the local backend as the providers would.
TEST(LocalSignInTest, EachLocalProviderSignsInAndTheSilentFormsNeedAnEarlierSession) {
  test_support::BackendWorld w;
  SignInManagers::Services s;
  // Kept under its concrete type as well, because the test sets its cancel flag at the end.
  auto google = std::make_shared<LocalGoogleSignIn>(w.runtime, "phone-c");
  s.apple = std::make_shared<LocalAppleAuthService>("phone-c");
  s.facebook = std::make_shared<LocalFacebookSdk>(w.runtime, "phone-c");
  s.google = google;
  auto managers = SignInManagers::Install(w.runtime, s, {"client-id", 60});
  // No session yet: the silent sign-ins fail.
  for (auto provider : {LoginProvider::Apple, LoginProvider::Facebook, LoginProvider::Google}) {
    SCOPED_TRACE(core::EnumToText(provider));
    EXPECT_FALSE(w.Await(managers->ExpressLogin(provider)).token);
  }
  // Goes through the whole login flow to the backend; the loop below asks only the managers.
  w.Await(w.auth->LoginWith(LoginProvider::Google, true));
  EXPECT_EQ(w.user->Providers, std::vector<std::string>{"google"});
  const std::pair<LoginProvider, std::string> words[] = {
      {LoginProvider::Apple, "apple"}, {LoginProvider::Facebook, "facebook"}, {LoginProvider::Google, "google"}};
  for (const auto& [provider, word] : words) {
    SCOPED_TRACE(word);
    const auto signIn = w.Await(managers->Login(provider));
    // An ASSERT, since the next line dereferences the optional token.
    ASSERT_TRUE(signIn.token);
    EXPECT_EQ(*signIn.token, "test:" + word + ":phone-c");
    // The silent form comes after the normal login on purpose: that login leaves the session which
    // the first loop showed to be missing.
    EXPECT_TRUE(w.Await(managers->ExpressLogin(provider)).token);
  }
  // The session from the earlier logins still exists, yet a cancelled interactive sign-in yields
  // no token.
  google->cancel = true;
  EXPECT_FALSE(w.Await(managers->Login(LoginProvider::Google)).token);
}

}  // namespace
}  // namespace services
