// Quest objects of the career, beginner and themed-event features and the
// builder that makes them from quest JSON. Daily and seasonal quests are the
// plain core::QuestSO records of the player data; they are held by the
// QuestManager, not here.
//
// A built quest is owned by whoever asked for it. The builder never throws on
// bad input: a record it cannot read is rejected with one log line and the
// caller goes on with the rest.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/http/records.h"
#include "core/enums.h"

namespace meta::progression {

// The state of a quest row; the quest screen sorts its rows by it.
enum class QuestCategory : int32_t {
  Daily = 0, Seasonal = 1, Premium = 2, ReadyToTurnIn = 3, Completed = 4, Locked = 5, PremiumLocked = 6,
  DailyPremium = 7, DailyPremiumLocked = 8,
};

// A quest's position in its list and its progress, as sent in progress reports.
using QuestProgressElement = backend::http::QuestProgressElement;

// "3/10": the progress, a slash and the target.
std::string ProgressText(int32_t progress, int32_t requiredAmount);

class BaseQuest {
 public:
  virtual ~BaseQuest() = default;

  core::QuestTypes type = core::QuestTypes::Kill;
  int32_t amount = 0;
  int32_t requiredAmount = 0;
  std::optional<nlohmann::json> reward;  // a reward object; none when the record had none or null
  std::string description;               // empty when the record had none
  bool isCompleted = false;
  bool isPremium = false;

  int32_t GetProgressMaxAmount() const { return requiredAmount; }
  int32_t GetProgressAmount() const { return amount; }
  std::string GetProgressText(int32_t progress) const { return ProgressText(progress, requiredAmount); }

  // Analytics properties in insertion order; a key already present is refused (false).
  bool AddEventProperties(const std::string& key, nlohmann::ordered_json value);
  virtual nlohmann::ordered_json& GetQuestEventProperties() { return questEventProperties; }

 protected:
  nlohmann::ordered_json questEventProperties = nlohmann::ordered_json::object();
};

class KillQuest : public BaseQuest {
 public:
  int32_t enemy_type = 0;  // kill target code
  int32_t game_type = 0;   // not in the records; 0
};

class ObtainCardQuest : public BaseQuest {
 public:
  int32_t rarity = 0;
};

class ObtainUnitQuest : public BaseQuest {
 public:
  int32_t rarity = 0;
};

class ObtainHeroQuest : public BaseQuest {
 public:
  int32_t rarity = 0;
};

class HaveHeroOnLevelQuest : public BaseQuest {
 public:
  int32_t level = 0;
};

class UpgradeUnitsToLevelQuest : public BaseQuest {
 public:
  int32_t level = 0;
};

class CompleteEventCollectionQuest : public BaseQuest {
 public:
  int32_t rarity = 0;  // the collection's card rarity
};

class ObtainCardFromFaction : public BaseQuest {
 public:
  std::string factionId;  // empty when the record names none
};

// A quest made of sub-quests; `quests` and `ids` run in the same order.
struct CompositeQuest {
  int32_t amount = 0;          // sub-quests done
  int32_t requiredAmount = 0;  // number of sub-quests
  bool isLock = false;
  bool isCompleted = false;
  std::string description;
  std::vector<std::unique_ptr<BaseQuest>> quests;
  std::optional<nlohmann::json> reward;
  std::vector<std::optional<std::string>> ids;

  int32_t GetProgressMaxAmount() const { return requiredAmount; }
  int32_t GetProgressAmount() const { return amount; }
  std::string GetProgressText(int32_t progress) const { return ProgressText(progress, requiredAmount); }
};

struct QuestBuilder {
  // The version texts callers pass.
  static constexpr const char* kCareer = "Career";
  static constexpr const char* kBeginner = "Beginner";

  // One quest of the class its type calls for. Null in, null out; a record
  // without "type", without both amount keys, or without the integer key of
  // its own type (or with a value of the wrong kind) is rejected: null and a
  // log line.
  static std::unique_ptr<BaseQuest> BuildQuest(const nlohmann::json& quest, const std::string& version);
  // Null and a log line for a record without a "subquests" array. A sub-quest
  // the builder rejects is left out with its id, so the target counts only the
  // sub-quests that loaded.
  static std::optional<CompositeQuest> BuildCompositeQuest(const nlohmann::json& quest, const std::string& version);

  // "required_amount" when present, else "amount"; "current_amount" when present, else "amount".
  static std::optional<int32_t> ParseRequiredAmount(const nlohmann::json& quest);
  static std::optional<int32_t> ParseCurrentAmount(const nlohmann::json& quest);
};

}  // namespace meta::progression
