#include "backend/local/lobby_routes.h"

#include "backend/local/faction_rotation.h"

#include <sys/stat.h>

#include <ctime>
#include <fstream>
#include <stdexcept>

namespace backend::local {

using nlohmann::json;

json LobbyVersionCheck() { return json{{"is_test_env", false}}; }

namespace {

std::string Query(const std::multimap<std::string, std::string>& query, const std::string& key) {
  const auto it = query.find(key);
  return it == query.end() ? std::string() : it->second;
}

std::string DocumentText(const nlohmann::ordered_json& document, const char* key) {
  const auto it = document.find(key);
  if (it == document.end()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

std::string ReadText(const std::string& documentFile) {
  std::ifstream in(documentFile, std::ios::binary | std::ios::ate);
  if (!in) throw std::runtime_error("lobby document missing: " + documentFile);
  // One read of the whole file into a string of its size.
  const auto size = in.tellg();
  std::string text(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  in.seekg(0);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  return text;
}

// A file's identity and its last change as stat shows them; none when the
// file cannot be stat'ed. The same stamp as a read earlier stands for the
// same text only while the change is older than the clock's tick: a write
// within the tick of a read may keep size and times alike.
std::optional<LobbyDocumentCache::Stamp> StampOf(const std::string& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return std::nullopt;
  return LobbyDocumentCache::Stamp{static_cast<uint64_t>(st.st_dev),
                                   static_cast<uint64_t>(st.st_ino),
                                   static_cast<int64_t>(st.st_size),
                                   static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
                                   static_cast<int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec};
}
// Whether a stamp's changes are a second or more before the clock now.
bool Settled(const LobbyDocumentCache::Stamp& stamp) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const int64_t nowNs = static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
  return std::max(stamp.modifiedNs, stamp.changedNs) <= nowNs - 1'000'000'000;
}

nlohmann::ordered_json ParseDocument(const std::string& text, const std::string& documentFile) {
  auto document = nlohmann::ordered_json::parse(text, nullptr, false);
  if (!document.is_object()) throw std::runtime_error("lobby document is not a JSON object: " + documentFile);
  return document;
}

}  // namespace

std::shared_ptr<const nlohmann::ordered_json> LobbyDocumentCache::Get(const std::string& documentFile) {
  // Taken before the read: a write during the read changes it.
  const auto stamp = StampOf(documentFile);
  {
    std::lock_guard lock(mutex_);
    if (document_ && file_ == documentFile && stamp && stamp == stamp_ && settled_) return document_;
  }
  std::string text = ReadText(documentFile);
  std::lock_guard lock(mutex_);
  if (!document_ || file_ != documentFile || text_ != text) {
    document_ = std::make_shared<const nlohmann::ordered_json>(ParseDocument(text, documentFile));
    file_ = documentFile;
    text_ = std::move(text);
  }
  stamp_ = stamp;
  settled_ = stamp && Settled(*stamp);
  return document_;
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
      m->document = document;
      for (const auto& [key, value] : document->items())
        m->texts.emplace_back(key, nlohmann::ordered_json(key).dump() + ":" + value.dump());
      m->version = DocumentText(*document, "version");
      m->locale = DocumentText(*document, "locale");
      if (document->contains("faction_config")) {
        m->factionLists = json::object();
        for (const char* key : {"faction_config", "faction_data", "skill_data"})
          if (document->contains(key)) m->factionLists[key] = json::parse(document->at(key).dump());
      }
      members_ = std::move(m);
    }
    members = members_;
  }
  const bool current = Query(query, "version") == members->version && Query(query, "locale") == members->locale;
  const std::string faction =
      nowMs && !members->factionLists.is_null()
          ? "\"faction_config\":" + nlohmann::ordered_json(CurrentFactionConfig(members->factionLists, *nowMs)).dump()
          : std::string();
  size_t size = 2;
  for (const auto& [key, text] : members->texts) size += text.size() + 1;
  std::string answer;
  answer.reserve(size + faction.size());
  answer += '{';
  for (const auto& [key, text] : members->texts) {
    if (current && key == "units") continue;
    if (answer.size() > 1) answer += ',';
    answer += !faction.empty() && key == "faction_config" ? faction : text;
  }
  answer += '}';
  return answer;
}

std::optional<nlohmann::ordered_json> LobbyRoute(const std::string& documentFile, const std::string& route,
                                                 const std::multimap<std::string, std::string>& query,
                                                 std::optional<int64_t> nowMs) {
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
    answer["faction_config"] = CurrentFactionConfig(lists, *nowMs);
  }
  return answer;
}

}  // namespace backend::local
