// The one compact JSON writer of request bodies: one object per record, keys
// in the record's declaration order, no whitespace, every field written
// (a null string or array as null, a whole float with its decimal point:
// 180.0). A record lists its fields in `template <class W> void Fields(W& w)
// const` as `w("key", field)`; nested records nest the same way.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace backend::http {

// A string field that may hold no string (written as null).
using Str = std::optional<std::string>;

class BodyWriter {
 public:
  template <class R>
  static std::string Write(const R& record) {
    BodyWriter w;
    w.Value(record);
    return std::move(w.text_);
  }

  template <class T>
  void operator()(std::string_view key, const T& value) {
    text_ += first_ ? "" : ",";
    first_ = false;
    String(key);
    text_ += ':';
    Value(value);
  }

 private:
  void String(std::string_view s);
  void Number(double value, bool isFloat);
  void Value(const std::string& s) { String(s); }
  void Value(const char* s) { String(s); }
  void Value(bool b) { text_ += b ? "true" : "false"; }
  void Value(int32_t v) { text_ += std::to_string(v); }
  void Value(int64_t v) { text_ += std::to_string(v); }
  void Value(float v) { Number(v, true); }
  void Value(double v) { Number(v, false); }
  void Value(const nlohmann::json& j) { text_ += j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }
  void Value(const nlohmann::ordered_json& j) {
    text_ += j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  }
  template <class T>
  void Value(const std::optional<T>& v) {
    if (v) {
      Value(*v);
    } else {
      text_ += "null";
    }
  }
  template <class T>
  void Value(const std::vector<T>& v) {
    text_ += '[';
    for (size_t i = 0; i < v.size(); ++i) {
      if (i) text_ += ',';
      Value(v[i]);
    }
    text_ += ']';
  }
  template <class T>
  void Value(const std::map<std::string, T>& m) {
    BodyWriter inner;
    inner.text_ = "{";
    for (const auto& [k, v] : m) inner(k, v);
    text_ += inner.text_ + "}";
  }
  template <class R>
    requires requires(const R& r, BodyWriter& w) { r.Fields(w); }
  void Value(const R& record) {
    BodyWriter inner;
    inner.text_ = "{";
    record.Fields(inner);
    text_ += inner.text_ + "}";
  }
  template <class R>
  void Value(const R* record) {
    if (record) {
      Value(*record);
    } else {
      text_ += "null";
    }
  }

  std::string text_;
  bool first_ = true;
};

}  // namespace backend::http
