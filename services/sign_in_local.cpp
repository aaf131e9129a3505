#include "services/sign_in_local.h"

#include <utility>

#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"

namespace services {

namespace {

// `then` on the next frame of `runtime`, unless `alive` has lapsed.
void NextFrame(platform::engine::Runtime& runtime, std::weak_ptr<bool> alive, std::function<void()> then) {
  platform::engine::Runtime::Scope scope(runtime);
  platform::task::Forget([](std::weak_ptr<bool> alive, std::function<void()> then) -> platform::task::Task<void> {
    co_await platform::task::NextFrame();
    if (!alive.expired()) then();
  }(std::move(alive), std::move(then)));
}

std::string Token(const char* provider, const std::string& identity) { return std::string("test:") + provider + ":" + identity; }

}  // namespace

// ---- Apple ----

void LocalAppleAuthService::LoginWithAppleId(const AppleLoginArgs&, std::function<void(const AppleIdCredential&)> succeeded,
                                             std::function<void(const AppleSignInError&)> failed) {
  Answer(false, std::move(succeeded), std::move(failed));
}

void LocalAppleAuthService::QuickLogin(const AppleLoginArgs&, std::function<void(const AppleIdCredential&)> succeeded,
                                       std::function<void(const AppleSignInError&)> failed) {
  Answer(true, std::move(succeeded), std::move(failed));
}

void LocalAppleAuthService::Answer(bool quick, std::function<void(const AppleIdCredential&)> succeeded,
                                   std::function<void(const AppleSignInError&)> failed) {
  pending_.push_back([this, quick, succeeded = std::move(succeeded), failed = std::move(failed)] {
    if (cancel) {
      failed({"Canceled", "The user canceled the sign-in"});
    } else if (quick && !signedIn_) {
      failed({"Failed", "No credential is stored on this device"});
    } else {
      signedIn_ = true;
      AppleIdCredential credential;
      credential.user = identity_;
      credential.identityToken = Token("apple", identity_);
      succeeded(credential);
    }
  });
}

void LocalAppleAuthService::Update() {
  for (auto& answer : std::exchange(pending_, {})) answer();
}

// ---- Facebook ----

LocalFacebookSdk::LocalFacebookSdk(platform::engine::Runtime& runtime, std::string identity)
    : runtime_(runtime), identity_(std::move(identity)) {}
LocalFacebookSdk::~LocalFacebookSdk() { *alive_ = false; }

void LocalFacebookSdk::Later(std::function<void()> then) { NextFrame(runtime_, alive_, std::move(then)); }

void LocalFacebookSdk::Init(std::function<void()> initialized, std::function<void(bool isGameShown)> hidden) {
  hidden_ = std::move(hidden);
  Later([this, initialized = std::move(initialized)] {
    initialized_ = true;
    if (initialized) initialized();
  });
}

void LocalFacebookSdk::LogInWithReadPermissions(const std::vector<std::string>&,
                                                std::function<void(const FacebookLoginResult&)> done) {
  // The provider's screen covers the game while the player answers.
  if (hidden_) hidden_(false);
  Later([this, done = std::move(done)] {
    if (hidden_) hidden_(true);
    FacebookLoginResult result;
    result.cancelled = cancel;
    if (!cancel) token_ = Token("facebook", identity_);
    done(result);
  });
}

void LocalFacebookSdk::RetrieveLoginStatus(std::function<void(const FacebookLoginStatus&)> done) {
  Later([this, done = std::move(done)] {
    FacebookLoginStatus status;
    status.failed = !token_;
    status.accessToken = token_;
    done(status);
  });
}

// ---- Google ----

LocalGoogleSignIn::LocalGoogleSignIn(platform::engine::Runtime& runtime, std::string identity)
    : runtime_(runtime), identity_(std::move(identity)) {}
LocalGoogleSignIn::~LocalGoogleSignIn() { *alive_ = false; }

void LocalGoogleSignIn::Later(std::function<void()> then) { NextFrame(runtime_, alive_, std::move(then)); }

void LocalGoogleSignIn::SignIn(std::function<void(const GoogleSignInOutcome&)> done) {
  Later([this, done = std::move(done)] {
    GoogleSignInOutcome outcome;
    if (cancel) {
      outcome.faulted = true;
      outcome.innerErrors.push_back({"Canceled", "The user canceled the sign-in"});
    } else {
      signedIn_ = true;
      outcome.idToken = Token("google", identity_);
    }
    done(outcome);
  });
}

void LocalGoogleSignIn::SignInSilently(std::function<void(const GoogleSignInOutcome&)> done) {
  Later([this, done = std::move(done)] {
    GoogleSignInOutcome outcome;
    if (!signedIn_) {
      outcome.faulted = true;
      outcome.innerErrors.push_back({"SignInRequired", "No account is signed in on this device"});
    } else {
      outcome.idToken = Token("google", identity_);
    }
    done(outcome);
  });
}

}  // namespace services
