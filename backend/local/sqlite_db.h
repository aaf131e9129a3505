// A thin guard over one SQLite connection: statements take bound text
// parameters only, and every row comes back as text columns. Every step is
// checked: a statement SQLite refuses (a busy store past the busy timeout, a
// full disk, a broken constraint) throws, so no caller answers for a write
// that was not made.
#pragma once

#include <sqlite3.h>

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
  virtual ~SqliteDb() { sqlite3_close(db_); }  // (a connection with its tables is kept as a SqliteDb)
  SqliteDb(const SqliteDb&) = delete;
  SqliteDb& operator=(const SqliteDb&) = delete;

  void Exec(const std::string& sql) { Query(sql, {}); }
  std::vector<std::vector<std::string>> Query(const std::string& sql, const std::vector<std::string>& args) {
    Statement st;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st.handle, nullptr) != SQLITE_OK) Fail(sql);
    for (size_t i = 0; i < args.size(); ++i) {
      if (sqlite3_bind_text(st.handle, static_cast<int>(i + 1), args[i].c_str(), static_cast<int>(args[i].size()),
                            SQLITE_TRANSIENT) != SQLITE_OK)
        Fail(sql);
    }
    std::vector<std::vector<std::string>> rows;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(st.handle)) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int c = 0; c < sqlite3_column_count(st.handle); ++c) {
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
  struct Statement {
    sqlite3_stmt* handle = nullptr;
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(handle); }
  };
  [[noreturn]] void Fail(const std::string& sql) {
    std::string statement = sql.substr(0, sql.find_first_of(" ("));
    throw SqliteError(statement + ": " + sqlite3_errmsg(db_));
  }
  sqlite3* db_ = nullptr;
};

}  // namespace backend::local
