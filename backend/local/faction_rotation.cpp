/*
 * Works out which faction and skill are current by counting the whole periods from the document's
 * start to now, with nothing stored between calls. CurrentFactionConfig reads both id lists, moves
 * each pick on by that count and rewrites the dates on a copy, so the lobby itself stays
 * unchanged.
 */
#include "backend/local/faction_rotation.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace backend::local {

using nlohmann::json;

namespace {

int64_t Whole(const json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_number_integer() ? it->get<int64_t>() : 0;
}

std::string StringAt(const json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The ids of a lobby list, in display order when the entries carry one.
std::vector<std::string> Ids(const json& lobby, const char* key) {
  std::vector<std::pair<int64_t, std::string>> entries;
  const auto it = lobby.find(key);
  if (it == lobby.end() || !it->is_array()) return {};
  for (const auto& e : *it)
    if (e.is_object() && !StringAt(e, "id").empty())
      entries.emplace_back(e.contains("display_index") ? Whole(e, "display_index") : static_cast<int64_t>(entries.size()),
                           StringAt(e, "id"));
  // Stable, so entries with the same display_index keep the document's order. An entry without one
  // was given its position among the entries accepted so far.
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> ids;
  for (auto& [order, id] : entries) ids.push_back(std::move(id));
  return ids;
}

// `picked` moved on `steps` places round `ids` (kept when not listed).
std::string MovedOn(const std::vector<std::string>& ids, const std::string& picked, int64_t steps) {
  const auto at = std::find(ids.begin(), ids.end(), picked);
  if (at == ids.end() || ids.empty()) return picked;
  const auto n = static_cast<int64_t>(ids.size());
  // With three ids, index 2 and 5 steps, (2 + 2) % 3 gives index 1.
  return ids[static_cast<size_t>(((at - ids.begin()) + steps % n) % n)];
}

}  // namespace

json CurrentFactionConfig(const json& lobby, int64_t nowMs) {
  const auto it = lobby.find("faction_config");
  if (it == lobby.end() || !it->is_object()) return it == lobby.end() ? json() : *it;
  json config = *it;
  const int64_t start = Whole(config, "last_edit_time");
  const int64_t end = Whole(config, "schedule");
  // A start of 1000 and a schedule of 1700 give a period of 700; at 2500 two periods have ended,
  // so the result runs from 2400 to 3100.
  const int64_t period = end > start ? end - start : end;
  if (period <= 0) return config;
  // Before the start the count is 0, never negative, which MovedOn needs for a valid index.
  const int64_t periods = nowMs > start ? (nowMs - start) / period : 0;
  config["picked_faction"] = MovedOn(Ids(lobby, "faction_data"), StringAt(config, "picked_faction"), periods);
  config["picked_skill"] = MovedOn(Ids(lobby, "skill_data"), StringAt(config, "picked_skill"), periods);
  config["last_edit_time"] = start + periods * period;
  config["schedule"] = start + (periods + 1) * period;
  return config;
}

}  // namespace backend::local
