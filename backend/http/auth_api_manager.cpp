#include "backend/http/auth_api_manager.h"

#include <algorithm>

#include "core/constants.h"
#include "core/event_logger.h"
#include "core/service.h"
#include "core/user.h"
#include "platform/base/base64.h"
#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"

namespace backend::http {

using core::LoginProvider;
using platform::task::Task;
using Level = core::EventLogLevel;
using Type = core::EventLogType;

struct AuthAPIManager::ProviderRow {
  LoginProvider provider;
  const char* word;
  const char* module;
};

namespace {

const AuthAPIManager::ProviderRow* Row(LoginProvider p);

bool IsAnswer(const Answer& a) { return a && a->name != "message"; }

Task<void> Done() { co_return; }

std::string Text(const nlohmann::json& j, const char* key) {
  const auto it = j.is_object() ? j.find(key) : j.end();
  if (it == j.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

std::string Flag(bool b) { return b ? "True" : "False"; }

}  // namespace

namespace {
const AuthAPIManager::ProviderRow kRows[] = {
    {LoginProvider::Apple, "apple", "AppleLoginCheck"},
    {LoginProvider::Facebook, "facebook", "FacebookLoginCheck"},
    {LoginProvider::Google, "google", "GoogleLoginCheck"},
};
const AuthAPIManager::ProviderRow* Row(LoginProvider p) {
  for (const auto& r : kRows) {
    if (r.provider == p) return &r;
  }
  return nullptr;
}
}  // namespace

AuthAPIManager::AuthAPIManager(HTTPManager& httpManager) : _httpManager(httpManager) {
  _httpManager.tokenProvider = this;
  SetEnvironment();
}

AuthAPIManager::~AuthAPIManager() {
  if (_httpManager.tokenProvider == this) _httpManager.tokenProvider = nullptr;
}

void AuthAPIManager::SetEnvironment() { endPoint = _httpManager.BaseAddress(); }

core::BackendFlowHooks* AuthAPIManager::Flow() const { return core::Service<core::BackendFlowHooks>::Get(); }

// ---- Token cycle ----

bool AuthAPIManager::CheckTokenExpiration(const std::optional<std::string>& token) const {
  if (!token) return true;
  const auto first = token->find('.');
  const auto second = first == std::string::npos ? first : token->find('.', first + 1);
  if (second == std::string::npos) return true;
  std::string claims = token->substr(first + 1, second - first - 1);
  for (char& c : claims) c = c == '-' ? '+' : c == '_' ? '/' : c;
  while (claims.size() % 4) claims += '=';
  const auto bytes = platform::Base64Decode(claims, 64 * 1024);
  if (!bytes.ok()) return true;  // an undecodable token counts as expired
  const auto json = nlohmann::json::parse(bytes.value().begin(), bytes.value().end(), nullptr, false);
  if (!json.is_object()) return true;
  const auto exp = json.find("exp");
  if (exp == json.end() || !exp->is_number_integer()) return true;
  const int64_t now = platform::engine::Runtime::Current()->EpochMilliseconds() / 1000;
  return !(now + 30 < exp->get<int64_t>());
}

Task<std::optional<std::string>> AuthAPIManager::GetToken() {
  const std::optional<std::string> current = _accessToken;
  const bool expired = CheckTokenExpiration(current);
  std::optional<std::string> result;
  if (!expired) {
    result = _accessToken;
  } else {
    auto renewal = RefreshToken();
    if (co_await renewal) result = _accessToken;
  }
  co_return result;
}

Task<void> AuthAPIManager::Relog() {
  co_await platform::task::Delay(1.0, platform::task::DelayKind::Unscaled);
  if (auto* flow = Flow()) {
    flow->OpenErrorPopUpWithPredefinedAction(core::ErrorTypes::DataError, core::PredefinedActionTypes::Relog, true, false);
  }
}

void AuthAPIManager::StoreIdentity(const nlohmann::json& data) {
  auto* user = core::User::Instance();
  if (user) {
    user->SetUserID(Text(data, "id"));
    user->SetRefreshToken(Text(data, "refresh_token"));
  }
  _accessToken = Text(data, "access_token");
}

Task<bool> AuthAPIManager::RefreshToken() {
  auto* user = core::User::Instance();
  const std::string refreshToken = user ? user->RefreshToken() : std::string();
  auto call = core::HandleException(_httpManager.RefreshToken(endPoint, prePath + "/token/refresh", refreshToken));
  const Answer answer = co_await call;
  if (!answer) {
    co_await Relog();
    co_return false;
  }
  if (answer->name == "message") {
    const std::string text = answer->value.is_string() ? answer->value.get<std::string>() : answer->value.dump();
    auto* flow = Flow();
    if (flow && flow->AppIDEnvironment() != core::KZEnvironment::PRODUCTION) {
      flow->ForceSignOut();
      co_return false;
    }
    if (text == "user_not_found") {
      core::KZEventLogger::EventLog(Level::Fatal, Type::Error, "UserNotFound",
                                    "RefreshToken Error! Check Staging/Dev/Test environments.", "", "");
      if (flow) flow->ForceSignOut();
    } else if (text == core::Constants::UNAUTHORIZED && user && user->Anonymous()) {
      core::KZEventLogger::EventLog(Level::Important, Type::Error, "Unauthorized",
                                    "Anonymous user is unauthorized. Showing error popup and relogging!", "", "");
      if (++anonymousRefusals_ >= kMaxAnonymousRefusals) {
        // Renewing again would fail the same way: wait for the player at the popup.
        if (flow) {
          flow->OpenErrorPopUpWithPredefinedAction(core::ErrorTypes::ConnectionError, core::PredefinedActionTypes::Relog,
                                                   true, false);
        }
      } else {
        co_await Relog();
      }
    } else if (text == core::Constants::UNAUTHORIZED) {
      core::KZEventLogger::EventLog(Level::Warning, Type::None, "Unauthorized",
                                    "Not anonymous user is unauthorized. Signing out!", "", "");
      if (flow) flow->ForceSignOut();
    }
    co_return false;
  }
  anonymousRefusals_ = 0;
  StoreIdentity(answer->value);
  co_return true;
}

Task<std::optional<std::string>> AuthAPIManager::GetSocialApiAccessToken() {
  auto call = core::HandleException(_httpManager.GetSocialAccessToken(endPoint, prePath + "/token/social-api"));
  const Answer answer = co_await call;
  if (!IsAnswer(answer) || !answer->value.is_object() || !answer->value.contains("token")) co_return std::nullopt;
  co_return Text(answer->value, "token");
}

// ---- Accounts ----

Task<bool> AuthAPIManager::SignUp(const ProviderRow& row, Task<Answer> call, bool chooseCloudAccount) {
  auto guarded = core::HandleException(std::move(call));
  const Answer answer = co_await guarded;
  if (!IsAnswer(answer)) co_return false;
  if (chooseCloudAccount) {
    if (auto* flow = Flow()) flow->ClearLocalDataAfterChoosingCloudAccount();
  }
  StoreIdentity(answer->value);
  if (auto* user = core::User::Instance()) {
    if (row.word) {
      user->SetAnonymous(false);
      user->Providers.push_back(row.word);
    } else {
      user->SetAnonymous(true);
    }
  }
  anonymousRefusals_ = 0;
  co_return true;
}

Task<bool> AuthAPIManager::SignUpAnonymously() {
  static const ProviderRow anonymous{LoginProvider::Anonymous, nullptr, nullptr};
  return SignUp(anonymous, _httpManager.SignUpAnonymously(endPoint, prePath + "/account/sign-up/anonymous"), false);
}
Task<bool> AuthAPIManager::SignUpWithApple(std::string idToken, std::string nonce, bool chooseCloudAccount) {
  return SignUp(*Row(LoginProvider::Apple),
                _httpManager.SignUpWithApple(endPoint, prePath + "/account/sign-up/apple", std::move(idToken), std::move(nonce)),
                chooseCloudAccount);
}
Task<bool> AuthAPIManager::SignUpWithFacebook(std::string facebookToken, bool chooseCloudAccount) {
  return SignUp(*Row(LoginProvider::Facebook),
                _httpManager.SignUpWithFacebook(endPoint, prePath + "/account/sign-up/facebook", std::move(facebookToken)),
                chooseCloudAccount);
}
Task<bool> AuthAPIManager::SignUpWithGoogle(std::string googleIdToken, bool chooseCloudAccount) {
  return SignUp(*Row(LoginProvider::Google),
                _httpManager.SignUpWithGoogle(endPoint, prePath + "/account/sign-up/google", std::move(googleIdToken)),
                chooseCloudAccount);
}

bool AuthAPIManager::CheckHasExistingAccount(const nlohmann::json& data, LoginProvider loginProvider) {
  const auto it = data.is_object() ? data.find("existing_account") : data.end();
  if (it == data.end() || it->is_null()) return false;
  if (auto* popup = core::Service<core::AccountLinkPopup>::Get()) popup->OpenAccountLinkPopup(*it, loginProvider);
  return true;
}

Task<bool> AuthAPIManager::Link(const ProviderRow& row, Task<Answer> call) {
  auto guarded = core::HandleException(std::move(call));
  const Answer answer = co_await guarded;
  if (!IsAnswer(answer)) co_return false;
  if (!CheckHasExistingAccount(answer->value, row.provider)) {
    if (auto* user = core::User::Instance()) {
      user->SetAnonymous(false);
      user->Providers.push_back(row.word);
    }
  }
  co_return true;
}

Task<bool> AuthAPIManager::LinkAppleAccount(std::string idToken, std::string nonce) {
  return Link(*Row(LoginProvider::Apple),
              _httpManager.LinkAppleAccount(endPoint, prePath + "/account/link/apple", std::move(idToken), std::move(nonce)));
}
Task<bool> AuthAPIManager::LinkFacebookAccount(std::string facebookToken) {
  return Link(*Row(LoginProvider::Facebook),
              _httpManager.LinkFacebookAccount(endPoint, prePath + "/account/link/facebook", std::move(facebookToken)));
}
Task<bool> AuthAPIManager::LinkGoogleAccount(std::string googleIdToken) {
  return Link(*Row(LoginProvider::Google),
              _httpManager.LinkGoogleAccount(endPoint, prePath + "/account/link/google", std::move(googleIdToken)));
}

Task<bool> AuthAPIManager::Transfer(const ProviderRow& row) {
  const std::string nonce = row.provider == LoginProvider::Apple ? CachedNonce : std::string();
  auto call = core::HandleException(_httpManager.TransferAccount(endPoint, prePath + "/account/transfer/" + row.word,
                                                                 CachedToken, row.provider, nonce));
  const Answer answer = co_await call;
  if (!IsAnswer(answer)) co_return false;
  if (auto* user = core::User::Instance()) {
    user->SetAnonymous(false);
    user->Providers.push_back(row.word);
  }
  LoginProviderEvent.Raise();
  co_return true;
}
Task<bool> AuthAPIManager::TransferAppleAccount() { return Transfer(*Row(LoginProvider::Apple)); }
Task<bool> AuthAPIManager::TransferFacebookAccount() { return Transfer(*Row(LoginProvider::Facebook)); }
Task<bool> AuthAPIManager::TransferGoogleAccount() { return Transfer(*Row(LoginProvider::Google)); }

Task<bool> AuthAPIManager::Disconnect(const ProviderRow& row) {
  auto call = core::HandleException(_httpManager.DisconnectAccount(endPoint, prePath + "/account/disconnect/" + row.word));
  const Answer answer = co_await call;
  if (!IsAnswer(answer)) co_return false;
  if (auto* user = core::User::Instance()) {
    auto& list = user->Providers;
    if (auto it = std::find(list.begin(), list.end(), row.word); it != list.end()) list.erase(it);
    if (list.empty()) user->SetAnonymous(true);
  }
  co_return true;
}
Task<bool> AuthAPIManager::DisconnectAppleAccount() { return Disconnect(*Row(LoginProvider::Apple)); }
Task<bool> AuthAPIManager::DisconnectFacebookAccount() { return Disconnect(*Row(LoginProvider::Facebook)); }
Task<bool> AuthAPIManager::DisconnectGoogleAccount() { return Disconnect(*Row(LoginProvider::Google)); }

Task<void> AuthAPIManager::ProviderLogin(const ProviderRow& row, std::optional<std::string> token, std::string nonce,
                                         bool isLoginScene) {
  const bool missing = !token || token->empty();
  bool success = false;
  if (!missing) {
    if (row.provider == LoginProvider::Google) {
      if (auto* flow = Flow()) flow->DisableLoginOptionsPanel();
    }
    if (isLoginScene) {
      auto call = row.provider == LoginProvider::Apple      ? SignUpWithApple(*token, nonce, false)
                  : row.provider == LoginProvider::Facebook ? SignUpWithFacebook(*token, false)
                                                            : SignUpWithGoogle(*token, false);
      success = co_await call;
      CheckLogin(true, success);
    } else {
      CachedToken = *token;
      if (row.provider == LoginProvider::Apple) CachedNonce = nonce;
      auto call = row.provider == LoginProvider::Apple      ? LinkAppleAccount(*token, nonce)
                  : row.provider == LoginProvider::Facebook ? LinkFacebookAccount(*token)
                                                            : LinkGoogleAccount(*token);
      success = co_await call;
      if (success) LoginProviderEvent.Raise();
    }
  }
  core::KZEventLogger::EventLog(success ? Level::Info : Level::Fatal, Type::None, row.module,
                                "IsLoginScene: " + Flag(isLoginScene) + " success:" + Flag(success) +
                                    " access token is null: " + Flag(missing),
                                "", "");
}

Task<void> AuthAPIManager::AppleLogin(std::optional<std::string> identityToken, std::string rawNonce, bool isLoginScene) {
  return ProviderLogin(*Row(LoginProvider::Apple), std::move(identityToken), std::move(rawNonce), isLoginScene);
}
Task<void> AuthAPIManager::FacebookLogin(std::optional<std::string> accessToken, bool isLoginScene) {
  return ProviderLogin(*Row(LoginProvider::Facebook), std::move(accessToken), {}, isLoginScene);
}
Task<void> AuthAPIManager::GoogleLogin(std::optional<std::string> idToken, bool isLoginScene) {
  return ProviderLogin(*Row(LoginProvider::Google), std::move(idToken), {}, isLoginScene);
}

bool AuthAPIManager::ProviderCheck(LoginProvider loginProvider) {
  auto* user = core::User::Instance();
  if (!user || user->UserID().empty()) return false;
  if (loginProvider == LoginProvider::Anonymous) return user->Anonymous();
  const auto* row = Row(loginProvider);
  if (!row) return false;
  return std::find(user->Providers.begin(), user->Providers.end(), row->word) != user->Providers.end();
}

Task<void> AuthAPIManager::Unlink(LoginProvider loginProvider) {
  bool done = false;
  switch (loginProvider) {
    case LoginProvider::Google: done = co_await DisconnectGoogleAccount(); break;
    case LoginProvider::Apple: done = co_await DisconnectAppleAccount(); break;
    case LoginProvider::Facebook: done = co_await DisconnectFacebookAccount(); break;
    default: co_return;
  }
  if (done) LoginProviderEvent.Raise();
}

Task<void> AuthAPIManager::LinkUnlink(LoginProvider loginProvider) {
  if (ProviderCheck(loginProvider)) {
    co_await Unlink(loginProvider);
  } else {
    co_await LoginWith(loginProvider, false);
  }
}

// ---- Version check and login options ----

Task<bool> AuthAPIManager::AuthCheck() {
  if (auto* funnel = core::Service<core::OnboardingFunnel>::Get()) funnel->UAEvent(3);
  auto* flow = Flow();
  if (!flow) co_return true;  // no version gate without a flow controller
  co_return co_await flow->AuthVersionCheck();
}

Task<void> AuthAPIManager::AuthCheckAndLoginOnReconnect() {
  auto* flow = Flow();
  if (!flow || !co_await flow->AuthVersionCheck()) co_return;
  auto* user = core::User::Instance();
  if (user && user->RegisteredUser()) {
    flow->UserSignAndLoadMainMenuFromStart();
  } else {
    flow->ShowLoginOptionsPanel();
  }
}

Task<void> AuthAPIManager::ProviderSignIn(LoginProvider loginProvider, bool isLoginScene, bool express) {
  auto* providers = core::Service<core::SignInProviders>::Get();
  core::ProviderSignIn signIn;
  if (providers) {
    auto call = express ? providers->ExpressLogin(loginProvider) : providers->Login(loginProvider);
    signIn = co_await call;
  }
  if (!signIn.token) {
    ShowLoginOptionsPanel(isLoginScene);
    co_return;
  }
  auto entry = ProviderLogin(*Row(loginProvider), signIn.token, signIn.nonce, isLoginScene);
  co_await entry;
}

Task<void> AuthAPIManager::LoginWith(LoginProvider loginProvider, bool isLoginScene) {
  if (loginProvider == LoginProvider::Anonymous) return AnonymousLogin(isLoginScene);
  return ProviderSignIn(loginProvider, isLoginScene, false);
}

Task<void> AuthAPIManager::ExpressLoginWith(LoginProvider loginProvider, bool isLoginScene) {
  if (loginProvider == LoginProvider::Anonymous) return Done();
  return ProviderSignIn(loginProvider, isLoginScene, true);
}

Task<void> AuthAPIManager::AnonymousLogin(bool isLoginScene) {
  const bool success = co_await SignUpAnonymously();
  CheckLogin(isLoginScene, success);
}

void AuthAPIManager::CheckLogin(bool isLoginScene, bool success) {
  auto* flow = Flow();
  if (!isLoginScene || !flow) return;
  if (success) {
    flow->UserSignAndLoadMainMenuFromStart();
  } else {
    flow->ShowLoginOptionsPanel();
  }
}

void AuthAPIManager::ShowLoginOptionsPanel(bool isLoginScene) {
  if (auto* flow = Flow(); flow && isLoginScene) flow->ShowLoginOptionsPanel();
}

// ---- Local sign-in stand-in ----

Task<core::ProviderSignIn> LocalSignInProviders::Login(LoginProvider provider) {
  if (cancel) co_return core::ProviderSignIn{};
  const auto* row = Row(provider);
  if (!row) co_return core::ProviderSignIn{};
  co_return core::ProviderSignIn{"test:" + std::string(row->word) + ":" + identity_,
                                 provider == LoginProvider::Apple ? "nonce-" + identity_ : std::string()};
}

Task<core::ProviderSignIn> LocalSignInProviders::ExpressLogin(LoginProvider provider) { return Login(provider); }

}  // namespace backend::http
