#include "services/sign_in_managers.h"

#include <sys/random.h>

#include <openssl/evp.h>

#include <array>
#include <optional>
#include <stdexcept>
#include <utility>

#include "core/event_logger.h"
#include "core/service.h"
#include "platform/base/log.h"
#include "platform/base/shared_library.h"
#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"
#include "platform/task/completion_source.h"

namespace services {

using core::EventLogLevel;
using core::EventLogType;
using core::KZEventLogger;
using core::ProviderSignIn;
using platform::task::Task;
using platform::task::TaskCompletionSource;

namespace {

// libcrypto is opened on the first digest rather than linked, as for the
// request signatures.
struct Digest {
  decltype(&EVP_Digest) digest = nullptr;
  decltype(&EVP_sha256) sha256 = nullptr;
  bool ready = false;
};
const Digest& digest() {
  static const Digest loaded = [] {
    Digest d;
    platform::base::SharedLibrary lib("libcrypto.so.3");
    lib.Find(d.digest, "EVP_Digest");
    lib.Find(d.sha256, "EVP_sha256");
    d.ready = lib.ok();
    return d;
  }();
  return loaded;
}

void Info(std::string_view tag) { KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, tag); }
void Fatal(std::string_view tag, std::string_view message = {}) {
  KZEventLogger::EventLog(EventLogLevel::Fatal, EventLogType::Error, tag, message);
}

}  // namespace

// ---- Apple ----

std::string AppleSignInManager::RandomStringGenerator(int length) {
  if (length < 1) throw std::invalid_argument("Expected nonce to have positive length");
  std::string result;
  result.reserve(static_cast<size_t>(length));
  while (result.size() < static_cast<size_t>(length)) {
    std::array<unsigned char, 16> bytes{};
    for (auto& byte : bytes) {
      if (getrandom(&byte, 1, 0) != 1) throw std::runtime_error("no random bytes from the system");
    }
    for (const unsigned char byte : bytes) {
      if (result.size() < static_cast<size_t>(length) && byte < kNonceAlphabet.size()) result += kNonceAlphabet[byte];
    }
  }
  return result;
}

std::string AppleSignInManager::GenerateSHA256(std::string_view rawNonce) {
  const Digest& d = digest();
  if (!d.ready) throw std::runtime_error("SHA-256 is not available");
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int outLen = 0;
  if (!d.digest(rawNonce.data(), rawNonce.size(), out, &outLen, d.sha256(), nullptr))
    throw std::runtime_error("SHA-256 is not available");
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(outLen * 2);
  for (unsigned int i = 0; i < outLen; ++i) {
    hex += kDigits[out[i] >> 4];
    hex += kDigits[out[i] & 15];
  }
  return hex;
}

void AppleSignInManager::Update() {
  if (_appleAuthManager) _appleAuthManager->Update();
}

Task<ProviderSignIn> AppleSignInManager::Login() { return Run(false); }
Task<ProviderSignIn> AppleSignInManager::ExpressLogin() { return Run(true); }

Task<ProviderSignIn> AppleSignInManager::Run(bool quick) {
  const std::string rawNonce = RandomStringGenerator(kNonceLength);
  AppleLoginArgs args;
  args.nonce = GenerateSHA256(rawNonce);
  // The quick login asks for the nonce only.
  args.requestFullName = args.requestEmail = !quick;
  TaskCompletionSource<ProviderSignIn> done(runtime().tasks());
  platform::engine::Ref<AppleSignInManager> self(this);
  auto succeeded = [self, done, rawNonce, quick](const AppleIdCredential& credential) mutable {
    if (auto* manager = self.get()) {
      manager->appleSignInValues.credential = credential;
      manager->appleSignInValues.rawNonce = rawNonce;
    }
    Info(quick ? "AppleExpressLogin" : "AppleLogin");
    // The backend checks the token against the raw nonce.
    done.SetResult(ProviderSignIn{credential.identityToken, rawNonce});
  };
  auto failed = [done, quick](const AppleSignInError& error) mutable {
    Fatal(quick ? "AppleExpressLoginFail" : "AppleLoginFail",
          (quick ? "Quick Login Failed " : "Sign in with Apple failed ") + error.code + " " + error.description);
    done.SetResult(ProviderSignIn{});
  };
  if (quick) _appleAuthManager->QuickLogin(args, succeeded, failed);
  else _appleAuthManager->LoginWithAppleId(args, succeeded, failed);
  co_return co_await done.GetTask();
}

// ---- Facebook ----

FacebookManager::FacebookManager(platform::engine::Runtime& runtime, std::shared_ptr<FacebookSdk> sdk)
    : runtime_(runtime), sdk_(std::move(sdk)) {
  if (sdk_->IsInitialized()) {
    sdk_->ActivateApp();
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  sdk_->Init(
      [this, alive] {
        if (!alive.expired()) InitCallback();
      },
      [this, alive](bool isGameShown) {
        if (!alive.expired()) OnHideUnity(isGameShown);
      });
}

FacebookManager::~FacebookManager() { *alive_ = false; }

void FacebookManager::InitCallback() {
  if (sdk_->IsInitialized()) sdk_->ActivateApp();
  else Fatal("FacebookSDKInitFail");
}

void FacebookManager::OnHideUnity(bool isGameShown) { runtime_.time().SetTimeScale(isGameShown ? 1.0f : 0.0f); }

Task<ProviderSignIn> FacebookManager::Login() {
  TaskCompletionSource<ProviderSignIn> done(runtime_.tasks());
  std::weak_ptr<bool> alive = alive_;
  sdk_->LogInWithReadPermissions({"public_profile", "email"}, [this, alive, done](const FacebookLoginResult&) mutable {
    // What counts is whether the player is logged in afterwards.
    const auto token = alive.expired() ? std::nullopt : sdk_->CurrentAccessToken();
    if (alive.expired() || !sdk_->IsLoggedIn() || !token) {
      Fatal("FacebookLoginFail", "User didn't login facebook, will show login options panel again!");
      done.SetResult(ProviderSignIn{});
      return;
    }
    Info("FacebookLogin");
    done.SetResult(ProviderSignIn{token, {}});
  });
  co_return co_await done.GetTask();
}

Task<ProviderSignIn> FacebookManager::ExpressLogin() {
  TaskCompletionSource<ProviderSignIn> done(runtime_.tasks());
  sdk_->RetrieveLoginStatus([done](const FacebookLoginStatus& status) mutable {
    if (!status.error.empty()) {
      Fatal("FacebookExpressLoginError", "Error: " + status.error);
      done.SetResult(ProviderSignIn{});
    } else if (status.failed || !status.accessToken) {
      Fatal("FacebookExpressLoginError", "Failure: Access Token could not be retrieved!");
      done.SetResult(ProviderSignIn{});
    } else {
      Info("FacebookExpressLogin");
      done.SetResult(ProviderSignIn{status.accessToken, {}});
    }
  });
  co_return co_await done.GetTask();
}

// ---- Google ----

GoogleSignInManager::GoogleSignInManager(platform::engine::Runtime& runtime, std::shared_ptr<GoogleSignInSdk> sdk,
                                         std::string clientId, double signInTimeoutSeconds)
    : androidClientID(std::move(clientId)), signInTimeout(signInTimeoutSeconds), runtime_(runtime), sdk_(std::move(sdk)) {
  configuration.webClientId = androidClientID;
  configuration.requestIdToken = true;
}

GoogleSignInManager::~GoogleSignInManager() { *alive_ = false; }

void GoogleSignInManager::SetConfiguration() {
  configuration.useGameSignIn = false;
  configuration.requestEmail = true;
  configuration.requestIdToken = true;
  sdk_->SetConfiguration(configuration);
}

Task<ProviderSignIn> GoogleSignInManager::Login() { return Run(false); }
Task<ProviderSignIn> GoogleSignInManager::ExpressLogin() { return Run(true); }

Task<ProviderSignIn> GoogleSignInManager::Run(bool silent) {
  SetConfiguration();
  // Whichever ends first, the sign-in or the time-out, decides; the other is ignored.
  struct Race {
    bool decided = false;
  };
  auto race = std::make_shared<Race>();
  TaskCompletionSource<ProviderSignIn> done(runtime_.tasks());
  auto finished = [race, done, silent](const GoogleSignInOutcome& outcome) mutable {
    if (race->decided) {
      platform::log::Info("Google sign-in: it finished after its time-out; ignored");
      return;
    }
    race->decided = true;
    if (outcome.faulted) {
      if (!outcome.innerErrors.empty()) {
        const GoogleSignInError& first = outcome.innerErrors.front();
        Fatal("GoogleLoginError", "Got Error: " + first.status + " " + first.message);
      } else {
        Fatal(silent ? "GoogleExpressLoginError" : "GoogleLoginError", "Got Unexpected Exception?!?" + outcome.errorText);
      }
      done.SetResult(ProviderSignIn{});
      return;
    }
    Info(silent ? "GoogleExpressLogin" : "GoogleLogin");
    done.SetResult(ProviderSignIn{outcome.idToken, {}});
  };
  if (silent) sdk_->SignInSilently(finished);
  else sdk_->SignIn(finished);
  if (!race->decided) {
    platform::engine::Runtime::Scope scope(runtime_);
    platform::task::Forget([](std::shared_ptr<Race> race, TaskCompletionSource<ProviderSignIn> done, double seconds,
                              bool silent) -> Task<void> {
      // Unscaled: the provider's screens may stop the game's clock.
      auto wait = platform::task::Delay(seconds, platform::task::DelayKind::Unscaled);
      co_await wait;
      if (race->decided) co_return;
      race->decided = true;
      Fatal(silent ? "GoogleExpressLoginFail" : "GoogleLoginFail");
      done.SetResult(ProviderSignIn{});
    }(race, done, signInTimeout, silent));
  }
  co_return co_await done.GetTask();
}

// ---- The login flow's providers ----

std::shared_ptr<SignInManagers> SignInManagers::Install(platform::engine::Runtime& runtime, Services services,
                                                        Options options) {
  auto managers = std::make_shared<SignInManagers>(runtime, std::move(services), std::move(options));
  core::Service<core::SignInProviders>::Provide(runtime, std::shared_ptr<core::SignInProviders>(managers));
  return managers;
}

SignInManagers::SignInManagers(platform::engine::Runtime& runtime, Services services, Options options)
    : runtime_(runtime) {
  if (services.apple) {
    auto* object = runtime.CreateGameObject("AppleSignInManager");
    platform::engine::Object::DontDestroyOnLoad(object);
    auto* manager = object->AddComponent<AppleSignInManager>();
    manager->Init(std::move(services.apple));
    apple_ = platform::engine::Ref<AppleSignInManager>(manager);
  }
  if (services.facebook) facebook_ = std::make_unique<FacebookManager>(runtime, std::move(services.facebook));
  if (services.google)
    google_ = std::make_unique<GoogleSignInManager>(runtime, std::move(services.google), std::move(options.androidClientID),
                                                    options.googleSignInTimeoutSeconds);
}

SignInManagers::~SignInManagers() {
  if (auto* manager = apple_.get()) platform::engine::Object::Destroy(&manager->gameObject());
}

Task<ProviderSignIn> SignInManagers::Login(core::LoginProvider provider) { return SignIn(provider, false); }
Task<ProviderSignIn> SignInManagers::ExpressLogin(core::LoginProvider provider) { return SignIn(provider, true); }

Task<ProviderSignIn> SignInManagers::SignIn(core::LoginProvider provider, bool express) {
  // The call is made into a local before it is awaited: a temporary task in
  // a conditional inside co_await is not safe with this compiler.
  std::optional<Task<ProviderSignIn>> call;
  switch (provider) {
    case core::LoginProvider::Apple:
      if (auto* apple = apple_.get()) call.emplace(express ? apple->ExpressLogin() : apple->Login());
      break;
    case core::LoginProvider::Facebook:
      if (facebook_) call.emplace(express ? facebook_->ExpressLogin() : facebook_->Login());
      break;
    case core::LoginProvider::Google:
      if (google_) call.emplace(express ? google_->ExpressLogin() : google_->Login());
      break;
    default: break;
  }
  if (!call) {
    platform::log::Warn("sign-in: no {} sign-in on this device", core::EnumToText(provider));
    co_return ProviderSignIn{};
  }
  co_return co_await *call;
}

}  // namespace services
