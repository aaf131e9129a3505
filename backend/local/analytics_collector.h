// AnalyticsCollector: the local stand-in for the analytics gateway, mounted
// on the local backend's server. It takes the phone's signed posts to
// "/log/android" (event batches), "/user/android" and "/notification/click",
// checks each "rs" with its own HMAC over the ASCII bytes of body "_" key
// "_" ts "_" path, and keeps the bodies (the latest, within a bounded size)
// for tests and prints one line per batch for the services log.
//
// The signing key ships inside every client, so a matching "rs" only shows
// that the body arrived as signed; it says nothing of who sent it. Nothing
// here grants, links or trusts an account because of it: the account ids in
// a batch are the sender's claim and are only recorded.
//
// A batch is recorded once per "request_id": a resend of it (the client's
// watchdog re-signs a stalled post) is accepted and not recorded again.
// Thread-safe.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace backend::local {

class AnalyticsCollector {
 public:
  struct Options {
    std::string apiKey;      // the "authorization" the client sends
    std::string privateKey;  // the key "rs" is made with
    // One line per accepted batch (its index, size and event names; never a property value).
    std::function<void(const std::string&)> printLine;
  };
  struct Answer {
    int status = 200;
    std::string text;
  };
  struct Batch {
    int32_t requestIndex = 0;
    std::string requestId;
    std::vector<std::string> eventNames;
    std::string body;
  };

  explicit AnalyticsCollector(Options options);
  static bool Handles(const std::string& path);
  static std::string Signature(const std::string& key, const std::string& text);

  Answer Receive(const std::string& path, const std::string& authorization, const std::string& rs,
                 const std::string& ts, const std::string& body);

  std::vector<Batch> Batches() const;            // "/log/android", oldest first
  std::vector<std::string> Bodies(const std::string& path) const;  // the other two paths
  int Refused() const;                           // posts refused for a bad key, signature or body

 private:
  Options options_;
  mutable std::mutex mutex_;
  std::deque<Batch> batches_;
  std::deque<std::pair<std::string, std::string>> others_;  // path, body
  std::set<std::string> seenIds_;
  std::deque<std::string> seenOrder_;
  size_t bytes_ = 0;
  int refused_ = 0;
};

}  // namespace backend::local
