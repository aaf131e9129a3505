// The local backend's lobby service: the version gate and the configuration
// document served from a file (data/lobby/lobby_config.json by default).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/local/file_cache.h"

namespace backend::local {

// The "data" of a version check: a production backend.
nlohmann::json LobbyVersionCheck();

// The answer to "/all" and the match server's "/all/server" (after
// "/api/lobby") with the decoded query: the whole document when the caller's
// version or locale differs from it, else the document without "units" (the
// caller's copy is current). "/config" answers the light refresh: "config",
// "news" and "mails" of the document. Nothing when the route is not served
// here; throws when the file cannot be read or parsed.
// In document order: the configuration's readers take some objects'
// members in order (the card upgrade map's ranks). With `nowMs` (epoch ms)
// the whole document carries the faction period current then.
std::optional<nlohmann::ordered_json> LobbyRoute(const std::string& documentFile, const std::string& route,
                                                 const std::multimap<std::string, std::string>& query,
                                                 std::optional<int64_t> nowMs = std::nullopt);
// The same over a document already read.
std::optional<nlohmann::ordered_json> LobbyRoute(const nlohmann::ordered_json& document, const std::string& route,
                                                 const std::multimap<std::string, std::string>& query,
                                                 std::optional<int64_t> nowMs = std::nullopt);

// The lobby document of a file, parsed once for as long as the file's text
// stays the same: a request reads the file (a copy of a few hundred KB)
// unless its stat shows the file unchanged since a read and that change is
// settled (a second old), and only a changed text is parsed (and its
// members written) again. Thread-safe; throws as LobbyRoute does when the
// file cannot be read or parsed.
class LobbyDocumentCache {
 public:
  std::shared_ptr<const nlohmann::ordered_json> Get(const std::string& documentFile);
  // LobbyRoute's answer over the file's document as JSON text, the same
  // bytes as its dump. The whole-document answers are put together from
  // each member's text, written once a document, so a request copies text
  // instead of copying and writing the document again.
  std::optional<std::string> RouteText(const std::string& documentFile, const std::string& route,
                                       const std::multimap<std::string, std::string>& query,
                                       std::optional<int64_t> nowMs = std::nullopt);

 private:
  // A document's members, each as `"key":value` text, in document order.
  struct Members {
    std::shared_ptr<const nlohmann::ordered_json> document;
    std::vector<std::pair<std::string, std::string>> texts;
    std::string version, locale;
    // The lists the faction period is taken from; null without a
    // "faction_config".
    nlohmann::json factionLists;
  };
  FileCache<nlohmann::ordered_json> document_;
  std::mutex mutex_;  // members_
  std::shared_ptr<const Members> members_;
};

}  // namespace backend::local
