// What the lobby configuration's feature switches, matchmaking texts and
// away-detector switch reach on the phone: the loading screen, the flow
// controller (ConnectionManager), the root object (ClientManager) and the
// player model. Implemented by client/ (the phone only); the configuration
// writers skip these keys when no provider is registered.
#pragma once

#include <string>

namespace core {

// The loading screen (LoadingManager).
class LoadingScreenServices {
 public:
  virtual ~LoadingScreenServices() = default;
  virtual void EnableSupportButton(bool enabled) = 0;
  // The tips line and the cancel button's text.
  virtual void SetTexts(const std::string& tips, const std::string& cancel) = 0;
};

// The flow controller and the root object, as the "config" switches set them.
class LobbyConfigServices {
 public:
  virtual ~LobbyConfigServices() = default;
  // True once the backend accepted this run's A/B category.
  virtual bool ABCategorySet() const = 0;
  // Stored as given (out-of-range values included).
  virtual void SetABTestSection(int value) = 0;
  virtual void SetClientMatchConnectionMode(int value) = 0;
  virtual void SetClientTrophyManipulatorOn(bool on) = 0;
  virtual void EnablePvpButton(bool on) = 0;
  virtual void EnableCoopButton(bool on) = 0;
  virtual void EnableFriendlyPvpButton(bool on) = 0;
  virtual void EnableFriendlyCoopButton(bool on) = 0;
  virtual void EnableRandomKravoButton(bool on) = 0;
  virtual void EnableEventsKravoButton(bool on) = 0;
  virtual void SetBattleEndSurveyActive(bool on) = 0;
  // Values of 0 or below are ignored by the owner.
  virtual void SetMatchmakingMatchLoadDelay(float seconds) = 0;
};

}  // namespace core
