// A thin guard over one SQLite connection: statements take bound text
// parameters only, and every row comes back as text columns. Every step is
// checked: a statement SQLite refuses (a busy store past the busy timeout, a
// full disk, a broken constraint) throws, so no caller answers for a write
// that was not made.
#pragma once

#include <sqlite3.h>

#include <map>
#include <stdexcept>
#include <type_traits>
#include <string>
#include <utility>
#include <vector>

namespace backend::local {

// A statement SQLite refused.
struct SqliteError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class SqliteDb {
 public:
  // An empty path opens a store in memory. A locked store is retried for up
  // to `busyTimeoutMs` before a statement fails.
  explicit SqliteDb(const std::string& path, int busyTimeoutMs = 5000) {
    if (sqlite3_open(path.empty() ? ":memory:" : path.c_str(), &db_) != SQLITE_OK) {
      const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw SqliteError("cannot open " + path + ": " + why);
    }
    sqlite3_busy_timeout(db_, busyTimeoutMs);
  }
  // (a connection with its tables is kept as a SqliteDb)
  virtual ~SqliteDb() {
    for (auto& [sql, statement] : prepared_) sqlite3_finalize(statement);
    sqlite3_close(db_);
  }
  SqliteDb(const SqliteDb&) = delete;
  SqliteDb& operator=(const SqliteDb&) = delete;

  void Exec(const std::string& sql) { Query(sql, {}); }
  // A statement's rows. The connection keeps each statement it prepared (a
  // request's statements are the same few texts), reset and unbound after
  // every use, so that no read stays open.
  std::vector<std::vector<std::string>> Query(const std::string& sql, const std::vector<std::string>& args) {
    Statement st(*this, sql);
    for (size_t i = 0; i < args.size(); ++i) {
      // The arguments outlive the statement's use: its bindings are cleared
      // before Query returns.
      if (sqlite3_bind_text(st.handle, static_cast<int>(i + 1), args[i].c_str(), static_cast<int>(args[i].size()),
                            SQLITE_STATIC) != SQLITE_OK)
        Fail(sql);
    }
    std::vector<std::vector<std::string>> rows;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(st.handle)) == SQLITE_ROW) {
      std::vector<std::string> row;
      const int columns = sqlite3_column_count(st.handle);
      row.reserve(static_cast<size_t>(columns));
      for (int c = 0; c < columns; ++c) {
        const auto* t = sqlite3_column_text(st.handle, c);
        row.emplace_back(t ? reinterpret_cast<const char*>(t) : "", static_cast<size_t>(sqlite3_column_bytes(st.handle, c)));
      }
      rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) Fail(sql);
    return rows;
  }

  // Runs `work` in one transaction: all of its writes are kept, or none when
  // it throws (or the commit fails). The write lock is taken at the start, so
  // a store another connection writes is waited for within the busy time-out;
  // a transaction that read first would be refused at its first write.
  template <class Work>
  auto InTransaction(Work work) {
    Exec("BEGIN IMMEDIATE");
    try {
      if constexpr (std::is_void_v<decltype(work())>) {
        work();
        Exec("COMMIT");
      } else {
        auto result = work();
        Exec("COMMIT");
        return result;
      }
    } catch (...) {
      if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }

  sqlite3* handle() const { return db_; }

 private:
  // The most statements a connection keeps prepared; any beyond are made
  // for their one use.
  static constexpr size_t kKeptStatements = 64;

  // A prepared statement for one use: the connection's kept one, reset and
  // unbound when done, or its own, finalized.
  struct Statement {
    Statement(SqliteDb& db, const std::string& sql) {
      if (auto it = db.prepared_.find(sql); it != db.prepared_.end()) {
        handle = it->second;
        kept_ = true;
        return;
      }
      if (sqlite3_prepare_v2(db.db_, sql.c_str(), -1, &handle, nullptr) != SQLITE_OK) {
        sqlite3_finalize(handle);
        handle = nullptr;
        db.Fail(sql);
      }
      if (db.prepared_.size() < kKeptStatements) {
        db.prepared_.emplace(sql, handle);
        kept_ = true;
      }
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() {
      if (!kept_) {
        sqlite3_finalize(handle);
        return;
      }
      sqlite3_reset(handle);
      sqlite3_clear_bindings(handle);
    }
    sqlite3_stmt* handle = nullptr;

   private:
    bool kept_ = false;
  };
  [[noreturn]] void Fail(const std::string& sql) {
    std::string statement = sql.substr(0, sql.find_first_of(" ("));
    throw SqliteError(statement + ": " + sqlite3_errmsg(db_));
  }
  sqlite3* db_ = nullptr;
  std::map<std::string, sqlite3_stmt*> prepared_;
};

}  // namespace backend::local
