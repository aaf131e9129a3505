#include "platform/engine/interned_text.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <ostream>
#include <type_traits>
#include <unordered_map>

namespace platform::engine {

namespace {

struct Entry {
  std::string text;
  size_t holders = 0;
};

// Kept for the life of the process (holders in static objects may outlive
// any static store); entries go when their last holder does.
struct Store {
  std::mutex lock;
  std::unordered_map<std::string_view, std::unique_ptr<Entry>> entries;
};

Store& TheStore() {
  static Store* store = new Store;
  return *store;
}

// The entry a holder's text points at: the text is the entry's first member.
Entry* EntryOf(const std::string* text) {
  return reinterpret_cast<Entry*>(const_cast<std::string*>(text));
}

const std::string* Take(std::string_view text) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> hold(s.lock);
  auto found = s.entries.find(text);
  if (found == s.entries.end()) {
    auto entry = std::make_unique<Entry>();
    entry->text.assign(text);
    const std::string_view key = entry->text;
    found = s.entries.emplace(key, std::move(entry)).first;
  }
  ++found->second->holders;
  return &found->second->text;
}

void Share(const std::string* text) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> hold(s.lock);
  ++EntryOf(text)->holders;
}

void Drop(const std::string* text) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> hold(s.lock);
  if (--EntryOf(text)->holders == 0) s.entries.erase(std::string_view(*text));
}

}  // namespace

static_assert(std::is_standard_layout_v<Entry> && offsetof(Entry, text) == 0);

InternedText::InternedText(std::string_view text) : text_(Take(text)) {}

InternedText::InternedText(const InternedText& other) : text_(other.text_) { Share(text_); }

InternedText& InternedText::operator=(const InternedText& other) {
  if (text_ != other.text_) {
    Share(other.text_);
    Drop(text_);
    text_ = other.text_;
  }
  return *this;
}

InternedText& InternedText::operator=(std::string_view text) {
  // Setting the text held already (a pooled object renamed as it is reused)
  // touches no shared state.
  if (std::string_view(*text_) == text) return *this;
  const std::string* taken = Take(text);
  Drop(text_);
  text_ = taken;
  return *this;
}

InternedText::~InternedText() { Drop(text_); }

std::ostream& operator<<(std::ostream& out, const InternedText& t) { return out << *t.text_; }

size_t InternedText::StoredCount() {
  Store& s = TheStore();
  std::lock_guard<std::mutex> hold(s.lock);
  return s.entries.size();
}

}  // namespace platform::engine
