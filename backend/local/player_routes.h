// The local backend's player actions: each route under "/api/user" reads and
// changes the stored player snapshot, so the next login shows what an action
// changed. Prices and rewards follow the lobby document's "shop" and
// "chests" sections; one-time rewards (the tutorial chest, the community and
// notification rewards, promotion codes, login and zero-to-hero claims) are
// granted once, a second claim gets "message".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace backend::local {

class LobbyRules;
struct HandlerRow;

struct ActionAnswer {
  nlohmann::json data;  // the envelope's "data" when `message` is empty
  std::string message;  // a refusal
};

// Gems a name change costs after the first, free one.
inline constexpr int32_t kNameChangeGems = 100;

// Applies the action of `route` (the path after "/api/user") to `player`,
// by its row's handler (action_handlers.h); nothing when the route is no
// row's or its row is not a counted one. `lobby` is the lobby
// document (null when unreadable); `nowMs` the backend's clock.
std::optional<ActionAnswer> PlayerAction(nlohmann::json& player, const std::string& route, const nlohmann::json& body,
                                         const nlohmann::json& lobby, int64_t nowMs);
// The same with the lobby's records already read (from the document's text,
// whose key order the card upgrade map keeps).
std::optional<ActionAnswer> PlayerAction(nlohmann::json& player, const std::string& route, const nlohmann::json& body,
                                         const nlohmann::json& lobby, const LobbyRules& rules, int64_t nowMs);

// Runs the handler of `row` (action_handlers.h) for `route` on `player`: a
// counted row as PlayerAction does, a day row on its own; nothing for a
// match-report row, which the backend applies itself. The action runs on
// `player` itself, with no working copy: after a refusal the caller must
// drop it (the stored record is left as it was).
std::optional<ActionAnswer> ServeAction(const HandlerRow& row, nlohmann::json& player, const std::string& route,
                                        const nlohmann::json& body, const nlohmann::json& lobby,
                                        const LobbyRules& rules, const nlohmann::json& questPool, int64_t nowMs);

// The snapshot as the login answers it (the backend's own claim records left out).
nlohmann::json LoginView(const nlohmann::json& player);
// The same made of the record itself, which it takes.
nlohmann::json LoginView(nlohmann::json&& player);
// The player-level table of the login answer, "experience_requirements": one
// {"level", "min_exp", "max_exp"} per level of the lobby's "experience"
// section, from each level's "min_exp" (the top level ends where it starts);
// empty when a level has no whole "min_exp".
nlohmann::json ExperienceRequirements(const nlohmann::json& lobby);

}  // namespace backend::local
