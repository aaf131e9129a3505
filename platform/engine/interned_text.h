// Texts that many objects share, such as game objects' names and tags: the
// process keeps one copy of each distinct text, and a holder keeps a pointer
// to it. A text lives while any holder has it.
//
// A holder reads like a const std::string (it converts to one, compares with
// text, formats and prints as its text) and is set by assigning text. Holders
// may live on any thread: the shared store is guarded, while reading a
// holder's text takes no lock.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace platform::engine {

class InternedText {
 public:
  InternedText() : InternedText(std::string_view{}) {}
  InternedText(std::string_view text);  // NOLINT(google-explicit-constructor)
  InternedText(const char* text) : InternedText(std::string_view(text)) {}  // NOLINT
  InternedText(const std::string& text) : InternedText(std::string_view(text)) {}  // NOLINT
  InternedText(const InternedText& other);
  InternedText& operator=(const InternedText& other);
  InternedText& operator=(std::string_view text);
  InternedText& operator=(const char* text) { return *this = std::string_view(text); }
  InternedText& operator=(const std::string& text) { return *this = std::string_view(text); }
  ~InternedText();

  const std::string& str() const { return *text_; }
  operator const std::string&() const { return *text_; }  // NOLINT(google-explicit-constructor)
  operator std::string_view() const { return *text_; }    // NOLINT(google-explicit-constructor)

  bool empty() const { return text_->empty(); }
  size_t size() const { return text_->size(); }
  size_t length() const { return text_->size(); }
  const char* c_str() const { return text_->c_str(); }
  const char* data() const { return text_->data(); }
  bool starts_with(std::string_view prefix) const { return text_->starts_with(prefix); }
  bool ends_with(std::string_view suffix) const { return text_->ends_with(suffix); }
  size_t find(std::string_view part, size_t from = 0) const { return text_->find(part, from); }
  size_t rfind(std::string_view part, size_t from = std::string::npos) const { return text_->rfind(part, from); }
  std::string substr(size_t from = 0, size_t count = std::string::npos) const { return text_->substr(from, count); }

  // Two holders of one text hold the same copy.
  friend bool operator==(const InternedText& a, const InternedText& b) { return a.text_ == b.text_; }
  friend bool operator==(const InternedText& a, std::string_view b) { return std::string_view(*a.text_) == b; }
  friend bool operator==(const InternedText& a, const char* b) { return std::string_view(*a.text_) == b; }
  friend bool operator==(const InternedText& a, const std::string& b) { return *a.text_ == b; }
  friend auto operator<=>(const InternedText& a, const InternedText& b) { return *a.text_ <=> *b.text_; }
  friend auto operator<=>(const InternedText& a, std::string_view b) { return std::string_view(*a.text_) <=> b; }
  friend std::string operator+(const InternedText& a, std::string_view b) { return std::string(*a.text_).append(b); }
  friend std::string operator+(const InternedText& a, const char* b) { return std::string(*a.text_).append(b); }
  friend std::string operator+(std::string_view a, const InternedText& b) { return std::string(a).append(*b.text_); }
  friend std::string operator+(const char* a, const InternedText& b) { return std::string(a).append(*b.text_); }
  friend std::string operator+(const std::string& a, const InternedText& b) { return a + *b.text_; }
  friend std::ostream& operator<<(std::ostream& out, const InternedText& t);

  // How many distinct texts the process holds now (for tests and tools).
  static size_t StoredCount();

 private:
  const std::string* text_;
};

}  // namespace platform::engine

template <>
struct fmt::formatter<platform::engine::InternedText> : fmt::formatter<fmt::string_view> {
  template <class Context>
  auto format(const platform::engine::InternedText& t, Context& ctx) const {
    return fmt::formatter<fmt::string_view>::format(fmt::string_view(t.data(), t.size()), ctx);
  }
};
