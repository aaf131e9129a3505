// AuthAPIManager: the client of the backend's authentication service
// ("/api/auth"): the access token held in memory and renewed with the stored
// refresh token; sign-up, provider login, linking, transfer and disconnect;
// the start-up version check and the login options.
//
// Main thread only. Failures are values (false, nothing); the pipeline has
// logged them. The flow controller's screens and recoveries are reached
// through core::BackendFlowHooks when one is provided.
#pragma once

#include <optional>
#include <string>

#include "backend/http/http_manager.h"
#include "core/event.h"
#include "core/services/backend_hooks.h"

namespace backend::http {

class AuthAPIManager : public TokenProvider {
 public:
  // Registers itself as the token provider of `httpManager`.
  explicit AuthAPIManager(HTTPManager& httpManager);
  ~AuthAPIManager() override;

  HTTPManager& _httpManager;
  std::string endPoint;
  const std::string prePath = "/api/auth";
  std::string CachedToken, CachedNonce;
  core::Event<> LoginProviderEvent;
  // Three refused anonymous renewals in a row stop at the error popup
  // instead of relogging again.
  static constexpr int kMaxAnonymousRefusals = 3;

  void SetEnvironment();
  const std::string& accessToken() const { return _accessToken; }

  // ---- Token cycle ----
  platform::task::Task<std::optional<std::string>> GetToken() override;
  // True when the token must be renewed: undecodable, no integer `exp`, or
  // `exp` within 30 s of now.
  bool CheckTokenExpiration(const std::optional<std::string>& token) const;
  platform::task::Task<bool> RefreshToken();
  platform::task::Task<std::optional<std::string>> GetSocialApiAccessToken();

  // ---- Accounts ----
  platform::task::Task<bool> SignUpAnonymously();
  platform::task::Task<bool> SignUpWithApple(std::string idToken, std::string nonce, bool chooseCloudAccount);
  platform::task::Task<bool> SignUpWithFacebook(std::string facebookToken, bool chooseCloudAccount);
  platform::task::Task<bool> SignUpWithGoogle(std::string googleIdToken, bool chooseCloudAccount);
  platform::task::Task<bool> LinkAppleAccount(std::string idToken, std::string nonce);
  platform::task::Task<bool> LinkFacebookAccount(std::string facebookToken);
  platform::task::Task<bool> LinkGoogleAccount(std::string googleIdToken);
  platform::task::Task<bool> TransferAppleAccount();
  platform::task::Task<bool> TransferFacebookAccount();
  platform::task::Task<bool> TransferGoogleAccount();
  platform::task::Task<bool> DisconnectAppleAccount();
  platform::task::Task<bool> DisconnectFacebookAccount();
  platform::task::Task<bool> DisconnectGoogleAccount();
  // Provider entry points, after the provider's sign-in (token none: it failed).
  platform::task::Task<void> AppleLogin(std::optional<std::string> identityToken, std::string rawNonce, bool isLoginScene);
  platform::task::Task<void> FacebookLogin(std::optional<std::string> accessToken, bool isLoginScene);
  platform::task::Task<void> GoogleLogin(std::optional<std::string> idToken, bool isLoginScene);
  platform::task::Task<void> LinkUnlink(core::LoginProvider loginProvider);
  platform::task::Task<void> Unlink(core::LoginProvider loginProvider);
  bool ProviderCheck(core::LoginProvider loginProvider);
  bool CheckHasExistingAccount(const nlohmann::json& data, core::LoginProvider loginProvider);

  // ---- Version check and login options ----
  platform::task::Task<bool> AuthCheck();
  platform::task::Task<void> AuthCheckAndLoginOnReconnect();
  platform::task::Task<void> LoginWith(core::LoginProvider loginProvider, bool isLoginScene);
  platform::task::Task<void> ExpressLoginWith(core::LoginProvider loginProvider, bool isLoginScene);
  platform::task::Task<void> AnonymousLogin(bool isLoginScene);
  void CheckLogin(bool isLoginScene, bool success);
  void ShowLoginOptionsPanel(bool isLoginScene);

  struct ProviderRow;  // a provider's word and log module

 private:
  platform::task::Task<bool> SignUp(const ProviderRow& row, platform::task::Task<Answer> call, bool chooseCloudAccount);
  platform::task::Task<bool> Link(const ProviderRow& row, platform::task::Task<Answer> call);
  platform::task::Task<bool> Transfer(const ProviderRow& row);
  platform::task::Task<bool> Disconnect(const ProviderRow& row);
  // The provider's sign-in (silent when `express`), then its entry point.
  platform::task::Task<void> ProviderSignIn(core::LoginProvider loginProvider, bool isLoginScene, bool express);
  platform::task::Task<void> ProviderLogin(const ProviderRow& row, std::optional<std::string> token, std::string nonce,
                                           bool isLoginScene);
  void StoreIdentity(const nlohmann::json& data);
  platform::task::Task<void> Relog();
  core::BackendFlowHooks* Flow() const;

  std::string _accessToken;
  int anonymousRefusals_ = 0;
};

// The sign-in providers' stand-in on this machine: each provider signs in at
// once with a test token ("test:<provider>:<identity>") for a fixed identity
// per provider, which the local backend accepts.
class LocalSignInProviders : public core::SignInProviders {
 public:
  explicit LocalSignInProviders(std::string identity) : identity_(std::move(identity)) {}
  platform::task::Task<core::ProviderSignIn> Login(core::LoginProvider provider) override;
  platform::task::Task<core::ProviderSignIn> ExpressLogin(core::LoginProvider provider) override;
  bool cancel = false;  // answer as a cancelled sign-in

 private:
  std::string identity_;
};

}  // namespace backend::http
