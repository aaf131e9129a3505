#include "backend/local/lobby_routes.h"

#include "backend/local/faction_rotation.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace backend::local {

using nlohmann::json;

json LobbyVersionCheck() { return json{{"is_test_env", false}}; }

namespace {

std::string Query(const std::multimap<std::string, std::string>& query, const std::string& key) {
  const auto it = query.find(key);
  return it == query.end() ? std::string() : it->second;
}

std::string Text(const nlohmann::ordered_json& document, const char* key) {
  const auto it = document.find(key);
  if (it == document.end()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

nlohmann::ordered_json ReadDocument(const std::string& documentFile) {
  std::ifstream in(documentFile, std::ios::binary);
  if (!in) throw std::runtime_error("lobby document missing: " + documentFile);
  std::ostringstream text;
  text << in.rdbuf();
  auto document = nlohmann::ordered_json::parse(text.str(), nullptr, false);
  if (!document.is_object()) throw std::runtime_error("lobby document is not a JSON object: " + documentFile);
  return document;
}

}  // namespace

std::optional<nlohmann::ordered_json> LobbyRoute(const std::string& documentFile, const std::string& route,
                                                 const std::multimap<std::string, std::string>& query,
                                                 std::optional<int64_t> nowMs) {
  if (route == "/config") {
    // The light refresh: the switches, news and mails only.
    const auto document = ReadDocument(documentFile);
    auto light = nlohmann::ordered_json::object();
    for (const char* key : {"config", "news", "mails"})
      if (document.contains(key)) light[key] = document[key];
    return light;
  }
  if (route != "/all" && route != "/all/server") return std::nullopt;
  auto document = ReadDocument(documentFile);
  const bool current = Query(query, "version") == Text(document, "version") &&
                       Query(query, "locale") == Text(document, "locale");
  if (current) document.erase("units");
  if (nowMs && document.contains("faction_config")) {
    json lists = json::object();
    for (const char* key : {"faction_config", "faction_data", "skill_data"})
      if (document.contains(key)) lists[key] = json::parse(document[key].dump());
    document["faction_config"] = CurrentFactionConfig(lists, *nowMs);
  }
  return document;
}

}  // namespace backend::local
