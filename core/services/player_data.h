// What the player-data parse asks of the client flow controller, the root
// object and the matchmaking client. Optional: where none is provided (tests
// without a flow controller) the parse does without it.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace core {

class PlayerDataHooks {
 public:
  virtual ~PlayerDataHooks() = default;
  virtual void SetShowLatencyOnMatch(bool show) = 0;
  virtual void CheckTestUser() = 0;
  virtual void SetDefaultRegion(const std::string& awsZone) = 0;
  virtual void SetFirstTutorialMatchFinished() = 0;
  virtual void SetTutorialFinished() = 0;
  virtual void SetUserNameSet() = 0;
  // Sends the phase to the backend without waiting.
  virtual void TutorialProgressLog(int32_t phase) = 0;
  // A running match the flow controller rejoins.
  virtual void SetReconnectionMatchData(const nlohmann::json& match) = 0;
};

}  // namespace core
