// What the local backend makes of a file it reads on every request (the
// lobby document, the daily quest pool), made once for as long as the file's
// text stays the same: a request stats the file, and while the stat shows it
// unchanged since a read and that change is settled (a second old) the kept
// value is answered without a read; otherwise the file is read, and only a
// changed text is made into a value again.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace backend::local {

// A file's identity and its last change as stat shows them.
struct FileStamp {
  uint64_t device = 0, inode = 0;
  int64_t size = 0, modifiedNs = 0, changedNs = 0;
  bool operator==(const FileStamp&) const = default;

  // None when the file cannot be stat'ed.
  static std::optional<FileStamp> Of(const std::string& path);
  // Whether the change is a second or more before the clock now: a write
  // within the clock's tick of a read may keep size and times alike.
  bool Settled() const;
};

// The whole text of a file; none when it cannot be opened.
std::optional<std::string> ReadFileText(const std::string& path);

template <class T>
class FileCache {
 public:
  // The value of `path`'s text now: `make(text)` (the text none when the
  // file cannot be read) when the text changed since the last call, the kept
  // value otherwise. What `make` throws is passed on, and nothing is kept.
  // Thread-safe; a holder keeps the value it was given.
  template <class Make>
  std::shared_ptr<const T> Get(const std::string& path, Make&& make) {
    // Taken before the read: a write during the read changes it.
    const auto stamp = FileStamp::Of(path);
    {
      std::lock_guard lock(mutex_);
      if (value_ && path_ == path && stamp && stamp == stamp_ && settled_) return value_;
    }
    std::optional<std::string> text = ReadFileText(path);
    std::lock_guard lock(mutex_);
    if (!value_ || path_ != path || text_ != text) {
      value_ = std::make_shared<const T>(make(text));
      path_ = path;
      text_ = std::move(text);
    }
    stamp_ = stamp;
    settled_ = stamp && stamp->Settled();
    return value_;
  }

 private:
  std::mutex mutex_;
  std::string path_;
  std::optional<std::string> text_;
  std::optional<FileStamp> stamp_;  // the file's when text_ was read
  bool settled_ = false;
  std::shared_ptr<const T> value_;
};

}  // namespace backend::local
