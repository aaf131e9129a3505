// The lobby configuration's chests ("chests") and passive events
// ("passive_events"), read for the match's end screen: the chest won and
// whether a gold rush runs. Each record is checked on its own: a record that
// cannot be read (a required key missing, a key of the wrong kind, an integer
// out of range, an id used twice) is left out with an error naming its path,
// and the others still load.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/assets/art_records.h"
#include "platform/base/result.h"

namespace core::lobby {

// Error code of every problem found in these sections.
inline constexpr const char* kRewardSectionError = "lobby.reward_sections";

// One passive event: a gold rush, a shop chest discount or a slashed price,
// running between its dates.
struct PassiveEventLobbyData {
  static constexpr int32_t GoldRush = 0, ShopChestDiscount = 1, SlashCash = 2;
  // Percent off card upgrade gold while a slash-cash event runs.
  static constexpr int32_t kSlashCashDiscount = 20;
  int32_t eventType = 0;
  int32_t eventIcon = 0;
  int32_t eventThreshold = 0;
  int64_t eventStartDate = 0;  // UTC epoch milliseconds
  int64_t eventEndDate = 0;
  std::string eventPopUpHeader, eventPopUpSubHeader, eventPopUpInfo, eventAssetId;
};

struct RewardSections {
  std::map<std::string, core::ChestSO> Chests;                         // by chest id
  std::map<std::string, PassiveEventLobbyData> passiveEventLobbyData;  // by event id
  std::vector<platform::Error> errors;

  // Reads both sections of the lobby document; an absent section leaves its
  // table empty.
  static RewardSections Read(const nlohmann::ordered_json& document);
};

// The avatar records of data/visuals/avatars.json: {"avatars": [{"id",
// "avatar_index", "avatar_type", "sprite"}]}. A record with a key missing or
// of the wrong kind, an unknown type or an id used twice is left out with an
// error naming its path.
std::vector<core::AvatarSO> ReadAvatarRecords(const nlohmann::ordered_json& document, std::vector<platform::Error>& errors);

}  // namespace core::lobby
