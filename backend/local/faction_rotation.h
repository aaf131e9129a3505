// The weekly faction of the local backend: the lobby document's
// "faction_config" names the first period's faction, skill and start; each
// period that has ended since moves both on to the next in the lobby's lists.
#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

namespace backend::local {

// The "faction_config" object current at `nowMs` ("enabled", "picked_faction",
// "picked_skill", "last_edit_time" = the period's start, "schedule" = its end,
// both epoch ms). The document's "schedule" is the first period's end, or
// the period's length when it is not after "last_edit_time". The factions go
// round in "faction_data"'s display order, the skills in "skill_data"'s
// order. A document without the object, or with a period of 0 or less,
// gives the object as it stands (null when absent).
nlohmann::json CurrentFactionConfig(const nlohmann::json& lobby, int64_t nowMs);

}  // namespace backend::local
