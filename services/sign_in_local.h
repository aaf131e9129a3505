// The sign-in services' stand-ins on this machine: each provider signs the
// player in on a later frame with a test token ("test:<provider>:<identity>")
// for a fixed identity, which the local backend accepts. A player who
// cancels (`cancel`) ends the sign-in as the provider reports it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/task/task.h"
#include "services/sign_in_sdks.h"

namespace platform::engine {
class Runtime;
}

namespace services {

// Answers from Update, as the platform's service does from its callback pump.
class LocalAppleAuthService final : public AppleAuthService {
 public:
  explicit LocalAppleAuthService(std::string identity) : identity_(std::move(identity)) {}
  void LoginWithAppleId(const AppleLoginArgs& args, std::function<void(const AppleIdCredential&)> succeeded,
                        std::function<void(const AppleSignInError&)> failed) override;
  void QuickLogin(const AppleLoginArgs& args, std::function<void(const AppleIdCredential&)> succeeded,
                  std::function<void(const AppleSignInError&)> failed) override;
  void Update() override;
  bool cancel = false;

 private:
  void Answer(bool quick, std::function<void(const AppleIdCredential&)> succeeded,
              std::function<void(const AppleSignInError&)> failed);
  std::string identity_;
  bool signedIn_ = false;
  std::vector<std::function<void()>> pending_;
};

class LocalFacebookSdk final : public FacebookSdk {
 public:
  LocalFacebookSdk(platform::engine::Runtime& runtime, std::string identity);
  ~LocalFacebookSdk() override;
  bool IsInitialized() const override { return initialized_; }
  void Init(std::function<void()> initialized, std::function<void(bool isGameShown)> hidden) override;
  void ActivateApp() override { ++activations; }
  void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                std::function<void(const FacebookLoginResult&)> done) override;
  bool IsLoggedIn() const override { return token_.has_value(); }
  std::optional<std::string> CurrentAccessToken() const override { return token_; }
  void RetrieveLoginStatus(std::function<void(const FacebookLoginStatus&)> done) override;
  bool cancel = false;
  int activations = 0;

 private:
  void Later(std::function<void()> then);
  platform::engine::Runtime& runtime_;
  std::string identity_;
  bool initialized_ = false;
  std::optional<std::string> token_;
  std::function<void(bool)> hidden_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class LocalGoogleSignIn final : public GoogleSignInSdk {
 public:
  LocalGoogleSignIn(platform::engine::Runtime& runtime, std::string identity);
  ~LocalGoogleSignIn() override;
  void SetConfiguration(const GoogleSignInConfiguration& c) override { configuration = c; }
  void SignIn(std::function<void(const GoogleSignInOutcome&)> done) override;
  void SignInSilently(std::function<void(const GoogleSignInOutcome&)> done) override;
  bool cancel = false;
  GoogleSignInConfiguration configuration;

 private:
  void Later(std::function<void()> then);
  platform::engine::Runtime& runtime_;
  std::string identity_;
  bool signedIn_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace services
