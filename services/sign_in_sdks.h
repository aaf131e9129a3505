// The sign-in services of the three providers (Apple, Facebook, Google), as
// platform SDKs that this client talks to. Their sign-in screens, sessions
// and token formats are the platforms' own; here each is a small interface
// with a local implementation (sign_in_local.h) and a recording fake for the
// tests. Every callback comes on the main thread, never from inside the call
// that asked.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace services {

// ---- Apple ----

// The Apple ID credential of a finished sign-in.
struct AppleIdCredential {
  std::string user, identityToken, authorizationCode, email, fullName;
};
struct AppleSignInError {
  std::string code;         // the authorization error code's name ("Canceled", "Failed", ...)
  std::string description;  // the error's text
};
struct AppleLoginArgs {
  std::string nonce;  // what the provider signs into the identity token
  bool requestFullName = false, requestEmail = false;
};

class AppleAuthService {
 public:
  virtual ~AppleAuthService() = default;
  virtual void LoginWithAppleId(const AppleLoginArgs& args, std::function<void(const AppleIdCredential&)> succeeded,
                                std::function<void(const AppleSignInError&)> failed) = 0;
  // The remembered session's sign-in, without the provider's screen.
  virtual void QuickLogin(const AppleLoginArgs& args, std::function<void(const AppleIdCredential&)> succeeded,
                          std::function<void(const AppleSignInError&)> failed) = 0;
  // Runs the pending callbacks; called once a frame.
  virtual void Update() = 0;
};

// ---- Facebook ----

struct FacebookLoginResult {
  std::string error;  // empty unless the login failed
  bool cancelled = false;
};
struct FacebookLoginStatus {
  std::string error;  // empty unless the status query failed
  bool failed = false;
  std::optional<std::string> accessToken;
};

class FacebookSdk {
 public:
  virtual ~FacebookSdk() = default;
  virtual bool IsInitialized() const = 0;
  // `initialized` runs once the initialisation ended (IsInitialized tells
  // whether it worked); `hidden(isGameShown)` whenever the provider's screens
  // cover the game or give it back.
  virtual void Init(std::function<void()> initialized, std::function<void(bool isGameShown)> hidden) = 0;
  virtual void ActivateApp() = 0;
  virtual void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                        std::function<void(const FacebookLoginResult&)> done) = 0;
  virtual bool IsLoggedIn() const = 0;
  virtual std::optional<std::string> CurrentAccessToken() const = 0;
  // The stored login of an earlier run.
  virtual void RetrieveLoginStatus(std::function<void(const FacebookLoginStatus&)> done) = 0;
};

// ---- Google ----

struct GoogleSignInConfiguration {
  std::string webClientId;
  bool requestIdToken = false, requestEmail = false, useGameSignIn = true;
};
struct GoogleSignInError {
  std::string status;  // the status code's name ("Canceled", "SignInRequired", ...)
  std::string message;
};
struct GoogleSignInOutcome {
  bool faulted = false;
  std::vector<GoogleSignInError> innerErrors;  // a faulted sign-in's errors, first one first
  std::string errorText;                       // the whole error, when it has no inner one
  std::string idToken;                         // a finished sign-in's id token
};

class GoogleSignInSdk {
 public:
  virtual ~GoogleSignInSdk() = default;
  virtual void SetConfiguration(const GoogleSignInConfiguration& configuration) = 0;
  virtual void SignIn(std::function<void(const GoogleSignInOutcome&)> done) = 0;
  virtual void SignInSilently(std::function<void(const GoogleSignInOutcome&)> done) = 0;
};

}  // namespace services
