// The external sign-ins of the login flow: AppleSignInManager,
// FacebookManager and GoogleSignInManager each run their provider's sign-in
// and hand its result (the Apple credential with its raw nonce, the Facebook
// access token, the Google id token) to AuthAPIManager, which signs up,
// links or logs in at the backend. They reach it through
// core::SignInProviders (SignInManagers below): a failure is an empty result
// after a Fatal diagnostic, and AuthAPIManager then shows the login options
// of the scene that asked.
//
// Main thread only. One sign-in at a time per provider.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/services/backend_hooks.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/ref.h"
#include "platform/task/task.h"
#include "services/sign_in_sdks.h"

namespace platform::engine {
class Runtime;
}

namespace services {

struct AppleSignInValues {
  AppleIdCredential credential;
  std::string rawNonce;
};

// Lives on its own object across scenes: it lets the Apple service run its
// pending callbacks every frame.
class AppleSignInManager final : public platform::engine::Behaviour {
 public:
  // 32 characters of the nonce alphabet: the ten digits, the letters without
  // the capital O (which reads as a zero), "-", "." and "_".
  static constexpr std::string_view kNonceAlphabet =
      "0123456789ABCDEFGHIJKLMNPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-._";
  static constexpr int kNonceLength = 32;

  void Init(std::shared_ptr<AppleAuthService> service) { _appleAuthManager = std::move(service); }
  platform::task::Task<core::ProviderSignIn> Login();
  platform::task::Task<core::ProviderSignIn> ExpressLogin();

  // `length` characters of the alphabet from a cryptographic random source:
  // bytes below 64 pick a character, the others are dropped. Throws
  // std::invalid_argument for a length below 1.
  static std::string RandomStringGenerator(int length);
  // Lower-case hex SHA-256 of the nonce's UTF-8 bytes (64 characters).
  static std::string GenerateSHA256(std::string_view rawNonce);

  AppleSignInValues appleSignInValues;

 protected:
  void Update() override;

 private:
  platform::task::Task<core::ProviderSignIn> Run(bool quick);
  std::shared_ptr<AppleAuthService> _appleAuthManager;
};

class FacebookManager {
 public:
  // Initialises the service unless it is already, then reports the app's
  // activation. The provider's screens stop the game's clock while they cover it.
  FacebookManager(platform::engine::Runtime& runtime, std::shared_ptr<FacebookSdk> sdk);
  ~FacebookManager();
  platform::task::Task<core::ProviderSignIn> Login();
  platform::task::Task<core::ProviderSignIn> ExpressLogin();

 private:
  void InitCallback();
  void OnHideUnity(bool isGameShown);
  platform::engine::Runtime& runtime_;
  std::shared_ptr<FacebookSdk> sdk_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class GoogleSignInManager {
 public:
  // The time a sign-in may take before the login options come back; a
  // sign-in that finishes later is ignored.
  static constexpr double kDefaultSignInTimeoutSeconds = 60;

  GoogleSignInManager(platform::engine::Runtime& runtime, std::shared_ptr<GoogleSignInSdk> sdk,
                      std::string androidClientID, double signInTimeoutSeconds = kDefaultSignInTimeoutSeconds);
  ~GoogleSignInManager();
  platform::task::Task<core::ProviderSignIn> Login();
  platform::task::Task<core::ProviderSignIn> ExpressLogin();
  void SetConfiguration();

  const std::string androidClientID;
  GoogleSignInConfiguration configuration;
  double signInTimeout;  // seconds of unscaled time

 private:
  platform::task::Task<core::ProviderSignIn> Run(bool silent);
  platform::engine::Runtime& runtime_;
  std::shared_ptr<GoogleSignInSdk> sdk_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The three managers as the login flow's sign-in providers. A provider
// without a service on this device (Apple on this client) answers as a
// failed sign-in.
class SignInManagers final : public core::SignInProviders {
 public:
  struct Services {
    std::shared_ptr<AppleAuthService> apple;  // none: no Apple sign-in here
    std::shared_ptr<FacebookSdk> facebook;
    std::shared_ptr<GoogleSignInSdk> google;
  };
  struct Options {
    std::string androidClientID;
    double googleSignInTimeoutSeconds = GoogleSignInManager::kDefaultSignInTimeoutSeconds;
  };
  // Makes the managers and provides them as `runtime`'s sign-in providers.
  static std::shared_ptr<SignInManagers> Install(platform::engine::Runtime& runtime, Services services,
                                                 Options options);
  SignInManagers(platform::engine::Runtime& runtime, Services services, Options options);
  ~SignInManagers() override;

  platform::task::Task<core::ProviderSignIn> Login(core::LoginProvider provider) override;
  platform::task::Task<core::ProviderSignIn> ExpressLogin(core::LoginProvider provider) override;

  AppleSignInManager* apple() const { return apple_.get(); }  // none where no Apple service exists
  FacebookManager* facebook() const { return facebook_.get(); }
  GoogleSignInManager* google() const { return google_.get(); }

 private:
  platform::task::Task<core::ProviderSignIn> SignIn(core::LoginProvider provider, bool express);
  platform::engine::Runtime& runtime_;
  platform::engine::Ref<AppleSignInManager> apple_;
  std::unique_ptr<FacebookManager> facebook_;
  std::unique_ptr<GoogleSignInManager> google_;
};

}  // namespace services
