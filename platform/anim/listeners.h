// A small list of callbacks with ids, safe to change while it is being called:
// a callback added during a call waits for the next one; a removed one is not
// called again. Used by the anim components for their end signals.
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace platform::anim {

class CallbackList {
 public:
  // Returns an id for Remove (ids are never reused).
  int Add(std::function<void()> fn);
  void Remove(int id);
  void Clear();
  void Call();
  bool empty() const;

 private:
  struct Entry {
    int id;
    std::function<void()> fn;
    bool removed = false;
  };
  void Compact();
  std::vector<std::shared_ptr<Entry>> entries_;
  int nextId_ = 1;
  int depth_ = 0;
  bool dirty_ = false;
};

}  // namespace platform::anim
