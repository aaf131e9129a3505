// A local backend's SQLite file read and written straight, as tests check
// what the backend stored or plant a player state it should meet.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace test_support {

// The first column of the first row `sql` gives (empty when none).
std::string StoreQuery(const std::string& databasePath, const std::string& sql);
// The stored player of `account`; null when there is none.
nlohmann::json StoredPlayer(const std::string& databasePath, const std::string& account);
// Replaces the stored player of `account` with `player`; false when no row took it.
bool StorePlayer(const std::string& databasePath, const std::string& account, const nlohmann::json& player);

}  // namespace test_support
