// UserAPIManager: the phone client's gateway to the backend's user service:
// the login, the parse of the player snapshot it returns into User, and the
// player actions. Every call goes through HTTPManager and the backend-call
// guard; a null answer or a "message" property is a failed call, which the
// envelope check has already logged.
//
// One instance beside the client flow controller. Main thread only.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "backend/http/http_manager.h"
#include "platform/task/task.h"

namespace core {
class User;
class PlayerDataHooks;
}  // namespace core

namespace backend::user {

class SnapshotReader;

class UserAPIManager {
 public:
  // Set-up: takes the transport and chooses the address (throws
  // std::out_of_range for an environment without addresses).
  explicit UserAPIManager(http::HTTPManager& httpManager);

  void SetEnvironment();

  // The login: the snapshot parsed into User. Yields true, the version
  // gate's "forceUpdate" or "maintenance", or null (no player data).
  platform::task::Task<nlohmann::json> UserLogin(bool loadFromStart);

  // The snapshot parse; true when every key was read. Completes at once.
  platform::task::Task<bool> WriteUserData(nlohmann::json data);
  void UserTutorialState(int32_t tutorialProgressLogValue);
  void MailDataWrite(const nlohmann::json& data);

  // ---- The common pattern's results ----
  static bool Failed(const http::Answer& answer) { return !answer || answer->name == "message"; }
  // The value when it is an object; null otherwise or on failure.
  static nlohmann::json ObjectOf(const http::Answer& answer);
  // The value of whatever kind; null on failure.
  static nlohmann::json ValueOf(const http::Answer& answer);

  std::string endPoint;
  const std::string userAPIPrePath = "/api/user";
  const std::string matchmakingAPIPrePath = "/api/matchmaking";

 private:
  // False when the snapshot has no "orvane_id" (logged); throws on a bad key.
  bool ReadSnapshot(const SnapshotReader& r, core::User& user, core::PlayerDataHooks* hooks);
  http::HTTPManager& _httpManager;
};

}  // namespace backend::user
