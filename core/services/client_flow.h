// What the foundation needs of the client flow controller (ConnectionManager).
// Implemented by client/ (present only in the client role).
#pragma once

#include "core/event.h"
#include "core/services/backend_http.h"

namespace core {

class ClientFlowServices {
 public:
  virtual ~ClientFlowServices() = default;
  // Sends a diagnostic record through the gateway client when it is bound
  // (with the current match id as game id); otherwise nothing.
  virtual void EventLogDontCall(const EventLogRecord& record) = 0;
  // Start, without waiting, the backend save of the avatar choice / the decks.
  virtual void SaveAvatarIndex() = 0;
  virtual void SaveDecks() = 0;
  virtual bool FirstTutorialMatchFinished() const = 0;
  // Raised at each game-day turn for the daily features.
  virtual Event<>& DayEndRefreshForDailies() = 0;
};

}  // namespace core
