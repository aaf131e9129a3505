// The local backend's passive events: the lobby's "passive_events" running
// now are listed in the player's "event_data" (type 3, with the event's
// "passive_event_type" and the player's progress "user_threshold"), ended
// ones leave it. Refreshed at every login.
#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

namespace backend::local {

void RefreshPassiveEvents(nlohmann::json& player, const nlohmann::json& lobby, int64_t nowMs);

}  // namespace backend::local
