/*
 * Serves the lobby document with the current faction put in, either as JSON or as ready text. The
 * LobbyRoute overloads build an answer object for one call, while LobbyDocumentCache keeps the
 * parsed document and each member's text, so that RouteText can join the full answer without
 * writing every member again. Both ways leave out the units when the request names the document's
 * version and locale. A missing or malformed document is thrown as a runtime_error.
 */
#include "backend/local/lobby_routes.h"

#include "backend/local/faction_rotation.h"

#include <stdexcept>

namespace backend::local {

using nlohmann::json;

json LobbyVersionCheck() { return json{{"is_test_env", false}}; }

namespace {

std::string Query(const std::multimap<std::string, std::string>& query, const std::string& key) {
  const auto it = query.find(key);
  return it == query.end() ? std::string() : it->second;
}

// A value that is no string is given as its JSON text, so a version stored as the number 7 matches
// a query value of 7.
std::string DocumentText(const nlohmann::ordered_json& document, const char* key) {
  const auto it = document.find(key);
  if (it == document.end()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

std::string ReadText(const std::string& documentFile) {
  auto text = ReadFileText(documentFile);
  if (!text) throw std::runtime_error("lobby document missing: " + documentFile);
  return std::move(*text);
}

nlohmann::ordered_json ParseDocument(const std::string& text, const std::string& documentFile) {
  // Without exceptions a syntax error gives a discarded value, so the one test catches both broken
  // text and a top level that is no object.
  auto document = nlohmann::ordered_json::parse(text, nullptr, false);
  if (!document.is_object()) throw std::runtime_error("lobby document is not a JSON object: " + documentFile);
  return document;
}

}  // namespace

std::shared_ptr<const nlohmann::ordered_json> LobbyDocumentCache::Get(const std::string& documentFile) {
  // A throw in here keeps the bad text out of the cache, so the next call reads the file and tries
  // again.
  return document_.Get(documentFile, [&](const std::optional<std::string>& text) {
    if (!text) throw std::runtime_error("lobby document missing: " + documentFile);
    return ParseDocument(*text, documentFile);
  });
}

std::optional<std::string> LobbyDocumentCache::RouteText(const std::string& documentFile, const std::string& route,
                                                         const std::multimap<std::string, std::string>& query,
                                                         std::optional<int64_t> nowMs) {
  if (route != "/all" && route != "/all/server") {
    auto answer = LobbyRoute(*Get(documentFile), route, query, nowMs);
    return answer ? std::optional<std::string>(answer->dump()) : std::nullopt;
  }
  auto document = Get(documentFile);
  std::shared_ptr<const Members> members;
  {
    std::lock_guard lock(mutex_);
    // Written once for each document.
    if (!members_ || members_->document != document) {
      auto m = std::make_shared<Members>();
      // Holding the document also keeps its address in use, so a newer document cannot compare
      // equal to it by chance.
      m->document = document;
      for (const auto& [key, value] : document->items())
        m->texts.emplace_back(key, nlohmann::ordered_json(key).dump() + ":" + value.dump());
      m->version = DocumentText(*document, "version");
      m->locale = DocumentText(*document, "locale");
      if (document->contains("faction_config")) {
        // The rotation takes json, not ordered_json, so its lists are converted through text once
        // here instead of on each request.
        m->factionLists = json::object();
        for (const char* key : {"faction_config", "faction_data", "skill_data"})
          if (document->contains(key)) m->factionLists[key] = json::parse(document->at(key).dump());
      }
      members_ = std::move(m);
    }
    // Copied under the lock so that the answer can be joined without it: another thread replacing
    // members_ cannot free the texts in use.
    members = members_;
  }
  const bool current = Query(query, "version") == members->version && Query(query, "locale") == members->locale;
  const std::string faction =
      nowMs && !members->factionLists.is_null()
          ? "\"faction_config\":" + nlohmann::ordered_json(CurrentFactionConfig(members->factionLists, *nowMs)).dump()
          : std::string();
  // Two braces, then a comma for each member: an upper bound that lets the appends run without
  // reallocating.
  size_t size = 2;
  for (const auto& [key, text] : members->texts) size += text.size() + 1;
  std::string answer;
  answer.reserve(size + faction.size());
  answer += '{';
  for (const auto& [key, text] : members->texts) {
    if (current && key == "units") continue;
    // The answer's size is tested, not the member's position, since the first member may be the
    // skipped units.
    if (answer.size() > 1) answer += ',';
    answer += !faction.empty() && key == "faction_config" ? faction : text;
  }
  answer += '}';
  return answer;
}

std::optional<nlohmann::ordered_json> LobbyRoute(const std::string& documentFile, const std::string& route,
                                                 const std::multimap<std::string, std::string>& query,
                                                 std::optional<int64_t> nowMs) {
  // The route is tested before the file is read, so an unknown one costs no read and cannot throw
  // for a missing document.
  if (route != "/config" && route != "/all" && route != "/all/server") return std::nullopt;
  return LobbyRoute(ParseDocument(ReadText(documentFile), documentFile), route, query, nowMs);
}

std::optional<nlohmann::ordered_json> LobbyRoute(const nlohmann::ordered_json& document, const std::string& route,
                                                 const std::multimap<std::string, std::string>& query,
                                                 std::optional<int64_t> nowMs) {
  if (route == "/config") {
    // The light refresh: the switches, news and mails only.
    auto light = nlohmann::ordered_json::object();
    for (const char* key : {"config", "news", "mails"})
      if (document.contains(key)) light[key] = document[key];
    return light;
  }
  if (route != "/all" && route != "/all/server") return std::nullopt;
  const bool current = Query(query, "version") == DocumentText(document, "version") &&
                       Query(query, "locale") == DocumentText(document, "locale");
  nlohmann::ordered_json answer = nlohmann::ordered_json::object();
  for (const auto& [key, value] : document.items())
    if (!current || key != "units") answer[key] = value;
  if (nowMs && document.contains("faction_config")) {
    json lists = json::object();
    for (const char* key : {"faction_config", "faction_data", "skill_data"})
      if (document.contains(key)) lists[key] = json::parse(document.at(key).dump());
    // Assigning to a key already present keeps its place in ordered_json, so the members stay in
    // the document's order.
    answer["faction_config"] = CurrentFactionConfig(lists, *nowMs);
  }
  return answer;
}

}  // namespace backend::local
