/*
 * Turns the members of a JSON node into checked C++ values. A keyed read looks the value up by
 * reference, then passes it with its quoted path to a static converter that does the kind and
 * range checks. Reads without a fallback throw on an absent key, while those with one start from a
 * lookup that answers a shared null. Object() makes a child reader with a longer path, so an error
 * deep in the tree names the whole way down.
 */
#include "backend/user/snapshot_reader.h"

#include <cmath>
#include <limits>

namespace backend::user {

namespace {
// Handed out by reference for absent values, so it has to outlive the readers that may hold it.
const nlohmann::ordered_json kNull;

std::string Kind(const nlohmann::ordered_json& v) { return v.type_name(); }
}  // namespace

SnapshotReader::SnapshotReader(const nlohmann::ordered_json& node, std::string path) : node_(node), path_(std::move(path)) {}

// With an empty path the key type gives "type"; under "reward" it gives "reward"."type".
std::string SnapshotReader::PathOf(const char* key) const {
  return path_.empty() ? std::string("\"").append(key).append("\"") : path_ + "." + "\"" + key + "\"";
}

const nlohmann::ordered_json& SnapshotReader::ObjectOrNull(const nlohmann::ordered_json& v) { return v.is_object() ? v : kNull; }

// A key that holds null counts as present here, which is how Required tells "is missing" from "is
// null".
bool SnapshotReader::Has(const char* key) const { return node_.is_object() && node_.contains(key); }

const nlohmann::ordered_json& SnapshotReader::Get(const char* key) const {
  if (!node_.is_object()) return kNull;
  const auto it = node_.find(key);
  return it == node_.end() ? kNull : *it;
}

const nlohmann::ordered_json& SnapshotReader::Required(const char* key) const {
  if (!Has(key)) throw SnapshotError(PathOf(key) + " is missing");
  const auto& v = Get(key);
  if (v.is_null()) throw SnapshotError(PathOf(key) + " is null");
  return v;
}

SnapshotReader SnapshotReader::Object(const char* key) const {
  const auto& v = Required(key);
  if (!v.is_object()) throw SnapshotError(PathOf(key) + " is " + Kind(v) + ", not an object");
  return SnapshotReader(v, PathOf(key));
}

int64_t SnapshotReader::ToLong(const nlohmann::ordered_json& v, const std::string& what) {
  if (v.is_number_integer()) {
    // An unsigned 9223372036854775808 also counts as an integer and would turn negative in the
    // cast below.
    if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      throw SnapshotError(what + " is out of range");
    }
    return v.get<int64_t>();
  }
  if (v.is_number_float()) {
    const double d = v.get<double>();
    // 3.0 passes and 3.5 does not. The bounds sit just inside the int64_t limits, since casting a
    // double beyond them is undefined.
    if (!std::isfinite(d) || std::trunc(d) != d || d < -9.2e18 || d > 9.2e18) {
      throw SnapshotError(what + " is not a whole number");
    }
    return static_cast<int64_t>(d);
  }
  throw SnapshotError(what + " is " + Kind(v) + ", not a number");
}

int32_t SnapshotReader::ToInt(const nlohmann::ordered_json& v, const std::string& what) {
  // Whole floats are accepted through ToLong, so 5.0 gives 5, while 2147483648 passes there and
  // fails the range test here.
  const int64_t n = ToLong(v, what);
  if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max()) {
    throw SnapshotError(what + " is out of range");
  }
  return static_cast<int32_t>(n);
}

bool SnapshotReader::ToBool(const nlohmann::ordered_json& v, const std::string& what) {
  if (!v.is_boolean()) throw SnapshotError(what + " is " + Kind(v) + ", not a boolean");
  return v.get<bool>();
}

std::string SnapshotReader::ToText(const nlohmann::ordered_json& v, const std::string& what) {
  if (v.is_null()) return {};
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number() || v.is_boolean()) return v.dump();
  throw SnapshotError(what + " is " + Kind(v) + ", not a text");
}

int32_t SnapshotReader::Int(const char* key) const { return ToInt(Required(key), PathOf(key)); }
int32_t SnapshotReader::Int(const char* key, int32_t fallback) const {
  const auto& v = Get(key);
  return v.is_null() ? fallback : ToInt(v, PathOf(key));
}
int64_t SnapshotReader::Long(const char* key) const { return ToLong(Required(key), PathOf(key)); }
int64_t SnapshotReader::Long(const char* key, int64_t fallback) const {
  const auto& v = Get(key);
  return v.is_null() ? fallback : ToLong(v, PathOf(key));
}
bool SnapshotReader::Bool(const char* key) const { return ToBool(Required(key), PathOf(key)); }
bool SnapshotReader::Bool(const char* key, bool fallback) const {
  const auto& v = Get(key);
  return v.is_null() ? fallback : ToBool(v, PathOf(key));
}
std::string SnapshotReader::Text(const char* key) const {
  // Required is not used because a present null is valid for a text and becomes "".
  if (!Has(key)) throw SnapshotError(PathOf(key) + " is missing");
  return ToText(Get(key), PathOf(key));
}
std::string SnapshotReader::Text(const char* key, const std::string& fallback) const {
  // The fallback stands in for a missing key; a present null still gives "".
  return Has(key) ? ToText(Get(key), PathOf(key)) : fallback;
}

}  // namespace backend::user
