/*
 * Turns the "chests" and "passive_events" lists of the lobby document, and a separate list of
 * avatars, into typed records. Section fetches a list, and a loop gives each entry a RecordReader
 * of its own that appends every problem it meets to a shared error vector. An entry is stored only
 * while its reader has not failed, so one bad entry costs only itself. When an id repeats, the
 * entry stored first stays and the later one is reported.
 */
#include "core/lobby/reward_sections.h"

#include <set>
#include <utility>

#include "core/lobby/record_reader.h"
#include "platform/base/json.h"

namespace core::lobby {
namespace {

using Json = nlohmann::ordered_json;
namespace pj = platform::json;


// The list under `key`, or nullptr (absent, or not a list: reported).
const Json* Section(const Json& document, const char* key, std::vector<platform::Error>& errors) {
  // A document that is not an object is treated like an absent section: nullptr, and no error.
  if (!document.is_object()) return nullptr;
  auto it = document.find(key);
  if (it == document.end() || it->is_null()) return nullptr;
  if (!it->is_array()) {
    errors.push_back(platform::Error{kRewardSectionError, std::string(key) + ": not an array"});
    return nullptr;
  }
  // The pointer reaches into `document`, so it holds only while the caller keeps the document
  // alive and unchanged.
  return &*it;
}

// At("chests", 2) gives "chests[2]", and a missing time in that entry is then reported as
// "chests[2].time: missing".
std::string At(const char* key, size_t i) { return std::string(key) + "[" + std::to_string(i) + "]"; }

void ReadChests(const Json& list, RewardSections& out) {
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string path = At("chests", i);
    if (!list[i].is_object()) {
      out.errors.push_back(platform::Error{kRewardSectionError, path + ": not an object"});
      continue;
    }
    // The reader is made afresh for each entry because `failed` never goes back to false. It keeps
    // going after a problem, so one chest can add several errors.
    RecordReader r{list[i], path, out.errors, kRewardSectionError};
    core::ChestSO c;
    r.Required("id", c.Id);
    r.Optional("name", c.Name);
    r.Required("time", c.Time);
    r.Required("chest", c.ChestName);
    r.List("golds", c.GoldReward);
    r.List("common_units", c.CommonUnitCardRewardCount);
    r.List("legendary_unit_chance", c.LegendaryUnitCardProbabilty);
    r.List("rare_units", c.RareUnitCardRewardCount);
    r.List("epic_units", c.EpicUnitCardRewardCount);
    r.List("legendary_units", c.LegendaryUnitCardRewardCount);
    r.List("common_heroes", c.CommonHeroCardRewardCount);
    r.List("rare_heroes", c.RareHeroCardRewardCount);
    r.List("epic_heroes", c.EpicHeroCardRewardCount);
    r.List("legendary_heroes", c.LegendaryHeroCardRewardCount);
    r.List("legendary_max_hero_count", c.LegendarHeroCardMaxRewardCount);
    // Asked only of a record that has read without errors, so a missing id is not reported a
    // second time as empty.
    if (!r.failed && c.Id.empty()) r.Report("id", "empty");
    if (r.failed) continue;
    // Checked by hand because emplace would drop a repeat silently. A chest that failed above
    // never claimed its id, so a later entry with the same id can still load.
    if (out.Chests.contains(c.Id)) {
      r.Report("id", "\"" + c.Id + "\" repeats an earlier chest; the first is kept");
      continue;
    }
    // The key gets its own copy, since the record moved in beside it keeps its Id too.
    std::string id = c.Id;
    out.Chests.emplace(std::move(id), std::move(c));
  }
}

void ReadPassiveEvents(const Json& list, RewardSections& out) {
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string path = At("passive_events", i);
    if (!list[i].is_object()) {
      out.errors.push_back(platform::Error{kRewardSectionError, path + ": not an object"});
      continue;
    }
    RecordReader r{list[i], path, out.errors, kRewardSectionError};
    std::string id;
    PassiveEventLobbyData d;
    // Every key of a passive event is optional. An entry without an id is filed under the empty
    // string, and a second such entry counts as a repeat.
    r.Optional("id", id);
    r.Optional("passive_event_type", d.eventType);
    r.Optional("start_date", d.eventStartDate);
    r.Optional("end_date", d.eventEndDate);
    r.Optional("threshold", d.eventThreshold);
    r.Optional("event_icon", d.eventIcon);
    r.Optional("popup_header", d.eventPopUpHeader);
    r.Optional("popup_subheader", d.eventPopUpSubHeader);
    r.Optional("popup_info", d.eventPopUpInfo);
    r.Optional("event_asset", d.eventAssetId);
    if (r.failed) continue;
    if (out.passiveEventLobbyData.contains(id)) {
      r.Report("id", "\"" + id + "\" repeats an earlier passive event; the first is kept");
      continue;
    }
    out.passiveEventLobbyData.emplace(std::move(id), std::move(d));
  }
}

}  // namespace

RewardSections RewardSections::Read(const Json& document) {
  RewardSections out;
  if (const Json* chests = Section(document, "chests", out.errors)) ReadChests(*chests, out);
  if (const Json* events = Section(document, "passive_events", out.errors)) ReadPassiveEvents(*events, out);
  return out;
}

// Errors are appended to whatever `errors` already holds, and the avatars kept stay in document
// order.
std::vector<core::AvatarSO> ReadAvatarRecords(const Json& document, std::vector<platform::Error>& errors) {
  std::vector<core::AvatarSO> avatars;
  const Json* list = Section(document, "avatars", errors);
  if (!list) return avatars;
  std::set<int32_t> ids;
  // Kept for the process (the end screen's): built to size.
  avatars.reserve(list->size());
  for (size_t i = 0; i < list->size(); ++i) {
    const std::string path = At("avatars", i);
    if (!(*list)[i].is_object()) {
      errors.push_back(platform::Error{kRewardSectionError, path + ": not an object"});
      continue;
    }
    RecordReader r{(*list)[i], path, errors, kRewardSectionError};
    core::AvatarSO a;
    // Read as a plain number first, so that the range can be checked before the cast to the enum
    // below.
    int32_t type = 0;
    r.Required("id", a.ID);
    r.Required("avatar_index", a.avatarIndex);
    r.Required("avatar_type", type);
    r.Required("sprite", a.avatarSpriteName);
    if (!r.failed && (type < static_cast<int32_t>(core::AvatarType::Unit) ||
                      type > static_cast<int32_t>(core::AvatarType::Other)))
      r.Report("avatar_type", "not an avatar type (" + std::to_string(type) + ")");
    // The failure test comes first on purpose: insert would otherwise reserve the id of a rejected
    // avatar and turn away a later valid one.
    if (!r.failed && !ids.insert(a.ID).second) r.Report("id", std::to_string(a.ID) + " repeats an earlier avatar");
    if (r.failed) continue;
    a.AvatarType = static_cast<core::AvatarType>(type);
    avatars.push_back(std::move(a));
  }
  return avatars;
}

}  // namespace core::lobby
