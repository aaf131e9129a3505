// The local backend's locking layer: the store's connections, one a thread,
// so that reads run side by side (the store is in WAL mode) while one
// writer at a time holds the store's write transaction; the gate between a
// player's own requests, which run beside each other, and every other
// request, which runs alone; and a lock for each player.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "backend/local/sqlite_db.h"

namespace backend::local {

class StoreConnections {
 public:
  using Rows = std::vector<std::vector<std::string>>;

  // `first` is the connection that made the store's tables. An empty `path`
  // is a store in memory, which is that connection's own: every thread then
  // shares it, and the caller serialises every request.
  StoreConnections(std::unique_ptr<SqliteDb> first, std::string path, int busyTimeoutMs)
      : path_(std::move(path)), busyTimeoutMs_(busyTimeoutMs), id_(NextId()) {
    Settle(*first);
    if (path_.empty()) {
      shared_ = std::make_unique<Connection>();
      shared_->db = std::move(first);
    } else {
      auto& c = connections_[std::this_thread::get_id()];
      c = std::make_unique<Connection>();
      c->db = std::move(first);
    }
  }
  StoreConnections(const StoreConnections&) = delete;
  StoreConnections& operator=(const StoreConnections&) = delete;

  // Whether threads have connections of their own.
  bool PerThread() const { return !shared_; }

  // A statement on the calling thread's connection. Within a request, its
  // first write takes the write lock and starts the request's transaction;
  // reads before it see the latest commit. Outside a request a write is a
  // transaction of its own, one writer at a time.
  Rows Query(const std::string& sql, const std::vector<std::string>& args) {
    Connection& c = Mine();
    if (c.writing || sql.starts_with("SELECT")) return c.db->Query(sql, args);
    if (c.inRequest) {
      BeginWrite(c);
      return c.db->Query(sql, args);
    }
    std::lock_guard lock(writer_);
    return c.db->Query(sql, args);
  }
  void Exec(const std::string& sql) { Query(sql, {}); }

  // Runs one request's store work: all of its writes are kept, or none when
  // it throws (or the commit fails). `writeFirst` takes the write lock at
  // the start, so every read is of the transaction too; otherwise the
  // caller holds whatever keeps the rows it reads before its first write
  // (a player's lock for that player's records).
  template <class Work>
  void Request(bool writeFirst, Work work) {
    Connection& c = Mine();
    c.inRequest = true;
    try {
      if (writeFirst) BeginWrite(c);
      work();
      if (c.writing) c.db->Exec("COMMIT");
    } catch (...) {
      if (c.writing && !sqlite3_get_autocommit(c.db->handle()))
        sqlite3_exec(c.db->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
      EndRequest(c);
      throw;
    }
    EndRequest(c);
  }

 private:
  struct Connection {
    std::unique_ptr<SqliteDb> db;
    bool inRequest = false, writing = false;
  };
  static uint64_t NextId() {
    static std::atomic<uint64_t> next{1};
    return next++;
  }
  Connection& Mine() {
    if (shared_) return *shared_;
    // The thread's last store and its connection, so that a request finds
    // its connection without the map's lock.
    thread_local uint64_t cachedStore = 0;
    thread_local Connection* cached = nullptr;
    if (cachedStore == id_) return *cached;
    std::lock_guard lock(connectionsMutex_);
    auto& c = connections_[std::this_thread::get_id()];
    if (!c) {
      c = std::make_unique<Connection>();
      c->db = std::make_unique<SqliteDb>(path_, busyTimeoutMs_);
      Settle(*c->db);
    }
    cachedStore = id_;
    cached = c.get();
    return *c;
  }
  // A commit is kept on disk at the next checkpoint rather than synced
  // itself: in WAL mode the store stays whole after any crash, and a power
  // cut may lose only the last commits. A sync in every commit held the
  // write lock for the disk's time, which every other writer waited out.
  static void Settle(SqliteDb& db) { db.Exec("PRAGMA synchronous=NORMAL"); }
  void BeginWrite(Connection& c) {
    writer_.lock();
    try {
      c.db->Exec("BEGIN IMMEDIATE");
    } catch (...) {
      writer_.unlock();
      throw;
    }
    c.writing = true;
  }
  void EndRequest(Connection& c) {
    if (c.writing) {
      c.writing = false;
      writer_.unlock();
    }
    c.inRequest = false;
  }

  const std::string path_;
  const int busyTimeoutMs_;
  const uint64_t id_;
  std::unique_ptr<Connection> shared_;
  std::mutex connectionsMutex_;
  std::map<std::thread::id, std::unique_ptr<Connection>> connections_;
  std::mutex writer_;  // the write transaction, within this process
};

// Many holders at once, or one alone. One waiting to be alone is let in
// before any new holder, so a steady stream of holders does not keep it out.
class RequestGate {
 public:
  void lock_shared() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !alone_ && waitingAlone_ == 0; });
    ++holders_;
  }
  void unlock_shared() {
    std::lock_guard lock(mutex_);
    if (--holders_ == 0) changed_.notify_all();
  }
  void lock() {
    std::unique_lock lock(mutex_);
    ++waitingAlone_;
    changed_.wait(lock, [&] { return !alone_ && holders_ == 0; });
    --waitingAlone_;
    alone_ = true;
  }
  void unlock() {
    std::lock_guard lock(mutex_);
    alone_ = false;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int holders_ = 0, waitingAlone_ = 0;
  bool alone_ = false;
};

// A lock for each player, made on first use and forgotten once unused.
class PlayerLocks {
 public:
  std::shared_ptr<std::mutex> Of(const std::string& account) {
    std::lock_guard lock(mutex_);
    auto& kept = locks_[account];
    auto held = kept.lock();
    if (!held) {
      held = std::make_shared<std::mutex>();
      kept = held;
    }
    if (locks_.size() > 2 * swept_ + 64) {
      std::erase_if(locks_, [](const auto& entry) { return entry.second.expired(); });
      swept_ = locks_.size();
    }
    return held;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::weak_ptr<std::mutex>> locks_;
  size_t swept_ = 0;
};

}  // namespace backend::local
