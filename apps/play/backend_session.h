// The main job's session with the backend: starts the local backend embedded
// (its SQLite file beside the player's data) unless given an address, then
// signs up on the first run and renews the stored session on later runs, and
// logs the session start, all over libcurl as with any backend.
#pragma once

#include <memory>
#include <string>

#include "platform/base/result.h"

namespace play {

struct BackendSessionOptions {
  std::string dataFolder;    // the player's data (settings, credentials, device id)
  std::string settingsFile;  // data/backend/settings.json
  std::string backendUrl;    // empty: the embedded local backend
  double timeoutSeconds = 30;
};

struct BackendSessionResult {
  bool signedUp = false;  // true: a new account; false: the stored session was renewed
  std::string userId;
  std::string backend;    // the address used
  bool logged = false;    // the session start reached "/api/log"
};

platform::Result<BackendSessionResult> RunBackendSession(const BackendSessionOptions& options);

}  // namespace play
