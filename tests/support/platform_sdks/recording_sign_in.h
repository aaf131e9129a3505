// Recording sign-in services of the three providers: each keeps the calls
// and the pending callbacks, and the test answers them (success, failure,
// refusal) or leaves them unanswered (silence).
#pragma once

#include <functional>
#include <utility>
#include <optional>
#include <string>
#include <vector>

#include "services/sign_in_sdks.h"

namespace test_support {

// Holds one sign-in at a time, whichever method started it. Nothing is called back until the test
// uses Succeed or Fail, and a login must come before either: calling an empty std::function throws
// std::bad_function_call.
class RecordingAppleAuth final : public services::AppleAuthService {
 public:
  void LoginWithAppleId(const services::AppleLoginArgs& args,
                        std::function<void(const services::AppleIdCredential&)> succeeded,
                        std::function<void(const services::AppleSignInError&)> failed) override {
    calls.push_back("LoginWithAppleId");
    Keep(args, std::move(succeeded), std::move(failed));
  }
  void QuickLogin(const services::AppleLoginArgs& args, std::function<void(const services::AppleIdCredential&)> succeeded,
                  std::function<void(const services::AppleSignInError&)> failed) override {
    calls.push_back("QuickLogin");
    Keep(args, std::move(succeeded), std::move(failed));
  }
  // Counted apart from `calls`, which therefore lists sign-in attempts only.
  void Update() override { ++updates; }

  // Answers the pending sign-in.
  void Succeed(const std::string& identityToken) {
    services::AppleIdCredential credential;
    credential.identityToken = identityToken;
    // The member is emptied before the callback runs, so pending() is already false inside it.
    std::exchange(succeeded_, nullptr)(credential);
    failed_ = nullptr;
  }
  void Fail(const std::string& code, const std::string& text) {
    std::exchange(failed_, nullptr)({code, text});
    succeeded_ = nullptr;
  }
  bool pending() const { return static_cast<bool>(succeeded_); }

  std::vector<std::string> calls;
  services::AppleLoginArgs lastArgs;
  int updates = 0;

 private:
  // A second login before an answer replaces the callbacks of the first, which then never run.
  void Keep(const services::AppleLoginArgs& args, std::function<void(const services::AppleIdCredential&)> succeeded,
            std::function<void(const services::AppleSignInError&)> failed) {
    lastArgs = args;
    succeeded_ = std::move(succeeded);
    failed_ = std::move(failed);
  }
  std::function<void(const services::AppleIdCredential&)> succeeded_;
  std::function<void(const services::AppleSignInError&)> failed_;
};

// The test sets `initialized` and `token` itself: Init and the login calls only log and store
// their callbacks. To play a successful login, it sets `token` and then calls `login` with a
// result.
class RecordingFacebook final : public services::FacebookSdk {
 public:
  bool IsInitialized() const override { return initialized; }
  void Init(std::function<void()> done, std::function<void(bool)> hiddenCallback) override {
    calls.push_back("Init");
    initDone = std::move(done);
    hidden = std::move(hiddenCallback);
  }
  void ActivateApp() override { calls.push_back("ActivateApp"); }
  void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                std::function<void(const services::FacebookLoginResult&)> done) override {
    std::string call = "LogInWithReadPermissions";
    // Permissions follow the name in the order given: email and public_profile give
    // "LogInWithReadPermissions email public_profile".
    for (const auto& p : permissions) call += " " + p;
    calls.push_back(call);
    login = std::move(done);
  }
  bool IsLoggedIn() const override { return token.has_value(); }
  std::optional<std::string> CurrentAccessToken() const override { return token; }
  void RetrieveLoginStatus(std::function<void(const services::FacebookLoginStatus&)> done) override {
    calls.push_back("RetrieveLoginStatus");
    status = std::move(done);
  }

  std::vector<std::string> calls;
  bool initialized = false;
  std::optional<std::string> token;  // the logged-in session's token
  // The pending answers; the test calls them.
  std::function<void()> initDone;
  // Calling one of these members does not clear it; it holds the latest callback until the SDK
  // method that stores it is called again.
  std::function<void(bool)> hidden;
  std::function<void(const services::FacebookLoginResult&)> login;
  std::function<void(const services::FacebookLoginStatus&)> status;
};

// Both ways of signing in share the one `pending` slot, so a later call replaces an unanswered
// one; `calls` tells which was used.
class RecordingGoogleSignIn final : public services::GoogleSignInSdk {
 public:
  void SetConfiguration(const services::GoogleSignInConfiguration& c) override {
    calls.push_back("SetConfiguration");
    configuration = c;
  }
  void SignIn(std::function<void(const services::GoogleSignInOutcome&)> done) override {
    calls.push_back("SignIn");
    pending = std::move(done);
  }
  void SignInSilently(std::function<void(const services::GoogleSignInOutcome&)> done) override {
    calls.push_back("SignInSilently");
    pending = std::move(done);
  }
  // Emptied before the call, so the callback may start another sign-in: when a silent attempt
  // fails and its callback calls SignIn, the new callback stays in `pending`. A sign-in must be
  // waiting, as an empty std::function throws.
  void Finish(const services::GoogleSignInOutcome& outcome) { std::exchange(pending, nullptr)(outcome); }

  std::vector<std::string> calls;
  services::GoogleSignInConfiguration configuration;
  std::function<void(const services::GoogleSignInOutcome&)> pending;
};

}  // namespace test_support
