// The local backend's player records: the snapshot the login answers with.
// A new account starts from the player fixture (data/backend/player.json);
// the stored record then carries every later change.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace backend::local {

// The player of `account` from its stored text; a record that is not yet a
// snapshot (no "orvane_id") is made from the fixture at `fixturePath`, or a
// minimal record when that is empty or unreadable.
nlohmann::json PlayerSnapshot(const std::string& stored, const std::string& fixturePath, const std::string& account);

}  // namespace backend::local
