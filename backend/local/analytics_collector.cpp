/*
 * Checks signed analytics posts and keeps their bodies in memory within a byte budget. Receive
 * does the work in order: signature, JSON shape, batch fields, resend check, storage, then
 * eviction. Batches, Bodies and Refused return copies of what it recorded, under the same mutex.
 * Event batches and other posts sit in separate queues that share one byte count.
 */
#include "backend/local/analytics_collector.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "backend/http/key_generator.h"
#include "backend/local/route_helpers.h"
#include "platform/base/json.h"

namespace backend::local {

namespace {

constexpr size_t kKeptBytes = 8u << 20;      // bodies kept, oldest dropped first
constexpr size_t kMaxEvents = 10000;         // events one batch may hold
constexpr size_t kShownNames = 12;           // event names printed per batch
constexpr size_t kSeenIds = 65536;           // batch ids remembered against resends

}  // namespace

AnalyticsCollector::AnalyticsCollector(Options options) : options_(std::move(options)) {}

bool AnalyticsCollector::Handles(const std::string& path) {
  return path == "/log/android" || path == "/user/android" || path == "/notification/click";
}

std::string AnalyticsCollector::Signature(const std::string& key, const std::string& text) {
  // Hashed as the client signs it (ASCII bytes, lower-case hex).
  return backend::http::HmacSha256Hex(key, text);
}

AnalyticsCollector::Answer AnalyticsCollector::Receive(const std::string& path, const std::string& authorization,
                                                       const std::string& rs, const std::string& ts,
                                                       const std::string& body) {
  std::lock_guard lock(mutex_);
  const bool digits = !ts.empty() && ts.size() <= 18 && ts.find_first_not_of("0123456789") == std::string::npos;
  // An empty configured key refuses every post. The signature covers the raw body, so it has to be
  // checked against the received text and not a re-serialised form. With body {}, key K, ts 5 and
  // path /log/android, the signed text is {}_K_5_/log/android.
  if (options_.apiKey.empty() || authorization != options_.apiKey || !digits ||
      Signature(options_.privateKey, body + "_" + authorization + "_" + ts + "_" + path) != rs) {
    ++refused_;
    return {400, "the request's signature does not match its body"};
  }
  auto parsed = platform::json::Parse(body);
  if (!parsed.ok() || !parsed.value().is_object()) {
    ++refused_;
    return {400, "the body is not a JSON object"};
  }
  const nlohmann::json& j = parsed.value();
  if (path != "/log/android") {
    others_.emplace_back(path, body);
    bytes_ += body.size();
  } else {
    Batch batch;
    try {
      // Fields are read into a local Batch first, so a BadField thrown halfway leaves no partial
      // batch behind, only a higher refused count.
      for (const auto& e : routes::ArrayField(j, "event_logs", kMaxEvents)) {
        batch.eventNames.push_back(routes::TextField(e, "event_name"));
      }
      batch.requestIndex = static_cast<int32_t>(routes::IntField(j, "request_index", 1));
      batch.requestId = routes::TextField(j, "request_id", 64);
    } catch (const routes::BadField& e) {
      ++refused_;
      return {400, e.what()};
    }
    if (batch.requestId.empty() || batch.eventNames.empty()) {
      ++refused_;
      return {400, "a batch needs a \"request_id\" and events"};
    }
    // The id is remembered only after the batch has passed its checks, so a refused batch can be
    // sent again under the same id. A repeat gets the same 200 answer but prints and stores
    // nothing.
    if (!seenIds_.insert(batch.requestId).second) return {200, "{}"};
    seenOrder_.push_back(batch.requestId);
    // The set answers lookups and the deque remembers age; both must drop the same id, or the set
    // would grow without bound.
    if (seenOrder_.size() > kSeenIds) {
      seenIds_.erase(seenOrder_.front());
      seenOrder_.pop_front();
    }
    if (options_.printLine) {
      std::string names;
      for (size_t i = 0; i < batch.eventNames.size() && i < kShownNames; ++i)
        names += (i ? ", " : "") + batch.eventNames[i];
      if (batch.eventNames.size() > kShownNames) names += ", ...";
      // Runs while the mutex is held, so printLine must not call back into this collector:
      // std::mutex is not recursive.
      options_.printLine(fmt::format("analytics batch {}: {} events ({})", batch.requestIndex,
                                     batch.eventNames.size(), names));
    }
    batch.body = body;
    bytes_ += body.size();
    batches_.push_back(std::move(batch));
  }
  // Event batches are evicted first, and other posts only once no batch is left. The size is
  // subtracted before the pop destroys the body. A single body above the budget is dropped too,
  // yet still answered with 200. Evicted batches keep their ids in seenIds_, so a resend is still
  // recognised.
  while (bytes_ > kKeptBytes && !batches_.empty()) {
    bytes_ -= batches_.front().body.size();
    batches_.pop_front();
  }
  while (bytes_ > kKeptBytes && !others_.empty()) {
    bytes_ -= others_.front().second.size();
    others_.pop_front();
  }
  return {200, "{}"};
}

std::vector<AnalyticsCollector::Batch> AnalyticsCollector::Batches() const {
  std::lock_guard lock(mutex_);
  return {batches_.begin(), batches_.end()};
}

std::vector<std::string> AnalyticsCollector::Bodies(const std::string& path) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& [p, body] : others_)
    if (p == path) out.push_back(body);
  return out;
}

int AnalyticsCollector::Refused() const {
  std::lock_guard lock(mutex_);
  return refused_;
}

}  // namespace backend::local
