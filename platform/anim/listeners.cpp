/*
 * Keeps callbacks in a vector of shared entries and lets the list change while Call walks it:
 * removal only marks an entry, and Compact erases the marked ones once the outermost Call is done.
 */
#include "platform/anim/listeners.h"

#include <algorithm>

namespace platform::anim {

int CallbackList::Add(std::function<void()> fn) {
  int id = nextId_++;
  entries_.push_back(std::make_shared<Entry>(Entry{id, std::move(fn)}));
  return id;
}

void CallbackList::Remove(int id) {
  for (auto& e : entries_)
    if (e->id == id) e->removed = dirty_ = true;
  Compact();
}

void CallbackList::Clear() {
  for (auto& e : entries_) e->removed = dirty_ = true;
  Compact();
}

bool CallbackList::empty() const {
  return std::none_of(entries_.begin(), entries_.end(), [](const auto& e) { return !e->removed; });
}

void CallbackList::Call() {
  ++depth_;
  size_t n = entries_.size();
  for (size_t i = 0; i < n && i < entries_.size(); ++i) {
    std::shared_ptr<Entry> e = entries_[i];  // alive while it runs, even if the list grows
    if (!e->removed && e->fn) e->fn();
  }
  --depth_;
  Compact();
}

void CallbackList::Compact() {
  // depth_ counts nested calls; erasing inside one would shift the indexes its loop still walks.
  if (depth_ > 0 || !dirty_) return;
  std::erase_if(entries_, [](const auto& e) { return e->removed; });
  dirty_ = false;
}

}  // namespace platform::anim
