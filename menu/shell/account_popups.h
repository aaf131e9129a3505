// The two confirmations of the settings' account section.
//
// AlreadyLinkedPopup opens when a provider the player links already belongs
// to another account: the local progress (this device's account) and the
// cloud progress (the other account, from the backend's "existing_account")
// side by side; keeping one asks once more, then either moves the
// provider's identity to the local account or signs in to the other account
// and reloads the client with it. A failure of either relogs from the start
// through the data-error handling. Player names are shown as plain text.
//
// SignOutPopup confirms a sign-out; its text warns anonymous players.
//
// Objects: "AlreadyLinkedPopup" with "Dimmer" and "Card" ("LocalColumn" and
// "CloudColumn" with "Name", "Level", "Trophy", "Gem", "Gold"; the cloud
// column also "LastPlayed" and "LastPlayedLabel"; "LocalButton",
// "CloudButton"), "AreYouSurePanel" with "Text", "YesButton", "NoButton";
// "SignOutPopup" with "Card" ("Info", "SignOutButton", "CloseButton").
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/services/backend_hooks.h"
#include "platform/engine/behaviour.h"
#include "platform/task/task.h"

namespace backend::http {
class AuthAPIManager;
}
namespace platform::engine {
class GameObject;
}
namespace platform::ui {
class Button;
class RectTransform;
class Text;
}  // namespace platform::ui

namespace menu::shell {

// "dd/MM/yyyy HH:mm:ss" (UTC) of a "last_login" value in epoch
// milliseconds; empty when the value is missing or not a number.
std::string LastPlayedText(const nlohmann::json& lastLogin);

class AlreadyLinkedPopup final : public platform::engine::Behaviour, public core::AccountLinkPopup {
 public:
  enum class ProgressType { Local = 0, Cloud = 1 };

  // The popup under `parent`, hidden; `auth` returns the live sign-in
  // client (none while the client restarts).
  static AlreadyLinkedPopup* Build(platform::ui::RectTransform& parent,
                                   std::function<backend::http::AuthAPIManager*()> auth);

  void OpenAccountLinkPopup(const nlohmann::json& existingAccount, core::LoginProvider loginProvider) override;
  void UseLocalProgress();
  void UseCloudProgress();
  platform::task::Task<void> LoadProgress(ProgressType type);
  void CloseAccountLinkPopup();
  void CloseAreYouSurePopup();
  bool isOpen() const;

  // After a successful cloud choice: the client reloads with that account.
  std::function<void()> relogUser;
  // After a failure: the data-error relog from the start.
  std::function<void()> dataErrorRelog;
  // After a successful local choice (the settings' provider ticks).
  std::function<void()> linked;

 private:
  void OpenAreYouSurePopup(const std::string& username, const std::string& level, ProgressType type);

  std::function<backend::http::AuthAPIManager*()> auth_;
  core::LoginProvider loginProvider_ = core::LoginProvider::Anonymous;
  std::string cloudName_;
  bool running_ = false;
  platform::engine::GameObject *card_ = nullptr, *sure_ = nullptr;
  platform::ui::Button *local_ = nullptr, *cloud_ = nullptr, *yes_ = nullptr, *dimmer_ = nullptr;
  platform::ui::Text *sureText_ = nullptr, *lastPlayed_ = nullptr, *lastPlayedLabel_ = nullptr;
  struct Column {
    platform::ui::Text *name = nullptr, *level = nullptr, *trophy = nullptr, *gem = nullptr, *gold = nullptr;
  } localColumn_, cloudColumn_;
};

class SignOutPopup final : public platform::engine::Behaviour {
 public:
  static SignOutPopup* Build(platform::ui::RectTransform& parent, std::function<void()> signOut);
  void OpenSignOutPopup(bool isUserAnonymous);
  void CloseSignOutPopup();
  bool isOpen() const;

 private:
  platform::ui::Text* info_ = nullptr;
};

}  // namespace menu::shell
