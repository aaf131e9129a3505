/*
 * Opens the database file anew for each call, runs one statement and closes it again, so no
 * connection stays open between calls.
 */
#include "tests/support/backend/stored_players.h"

#include <sqlite3.h>

namespace test_support {

std::string StoreQuery(const std::string& databasePath, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open(databasePath.c_str(), &db);
  sqlite3_stmt* st = nullptr;
  std::string out;
  // Only the first row is stepped. No row, an SQL NULL and a statement that does not prepare all
  // give the same empty string.
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
    const auto* t = sqlite3_column_text(st, 0);
    out = t ? reinterpret_cast<const char*>(t) : "";
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

nlohmann::json StoredPlayer(const std::string& databasePath, const std::string& account) {
  sqlite3* db = nullptr;
  sqlite3_open(databasePath.c_str(), &db);
  sqlite3_stmt* st = nullptr;
  std::string text;
  if (sqlite3_prepare_v2(db, "SELECT player FROM accounts WHERE id=?", -1, &st, nullptr) == SQLITE_OK) {
    sqlite3_bind_text(st, 1, account.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW) {
      const auto* t = sqlite3_column_text(st, 0);
      // The column text belongs to the statement, so it is copied before the finalize below.
      text = t ? reinterpret_cast<const char*>(t) : "";
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return nlohmann::json::parse(text, nullptr, false);
}

bool StorePlayer(const std::string& databasePath, const std::string& account, const nlohmann::json& player) {
  sqlite3* db = nullptr;
  sqlite3_open(databasePath.c_str(), &db);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "UPDATE accounts SET player=? WHERE id=?", -1, &st, nullptr);
  const std::string text = player.dump();
  sqlite3_bind_text(st, 1, text.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 2, account.c_str(), -1, SQLITE_TRANSIENT);
  // An UPDATE that matches no id also finishes as done, so the change count of 1 is what shows
  // that the account's row was written.
  const bool stored = sqlite3_step(st) == SQLITE_DONE && sqlite3_changes(db) == 1;
  sqlite3_finalize(st);
  sqlite3_close(db);
  return stored;
}

}  // namespace test_support
