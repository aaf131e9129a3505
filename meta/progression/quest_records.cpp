/*
 * Turns JSON quest records into typed quest objects. BuildQuest checks the type, the amounts and
 * any number the type requires before it creates anything, then lets Make choose the class and
 * fills the common fields and event properties. BuildCompositeQuest runs each subquest through
 * BuildQuest and keeps those that pass. Missing required numbers reject a record with a log line,
 * whereas missing texts and flags fall back to empty and false.
 */
#include "meta/progression/quest_records.h"

#include <limits>

#include "platform/base/log.h"

namespace meta::progression {

namespace {

using nlohmann::json;

void Reject(const json& quest, std::string_view why) {
  platform::log::Warn("quest record rejected ({}): {}", why, quest.dump());
}

// An integer that fits 32 bits; nothing for an absent key or any other kind of value.
std::optional<int32_t> Int(const json& quest, const char* key) {
  const auto it = quest.find(key);
  if (it == quest.end() || !it->is_number_integer()) return std::nullopt;
  // Unsigned values are tested in their own type. Read as int64, 18446744073709551615 would turn
  // into -1 and pass the range check below.
  if (it->is_number_unsigned()) {
    const auto v = it->get<uint64_t>();
    if (v > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return std::nullopt;
    return static_cast<int32_t>(v);
  }
  const auto v = it->get<int64_t>();
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(v);
}

// Only a real boolean true counts; an absent key, null or the number 1 reads as false.
bool Flag(const json& quest, const char* key) {
  const auto it = quest.find(key);
  return it != quest.end() && it->is_boolean() && it->get<bool>();
}

std::string Text(const json& quest, const char* key) {
  const auto it = quest.find(key);
  return it != quest.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// An absent reward and a null one both become nothing. Any other value is copied as it is, without
// checking its shape.
std::optional<json> Reward(const json& quest) {
  const auto it = quest.find("reward");
  if (it == quest.end() || it->is_null()) return std::nullopt;
  return *it;
}

// The integer key a type's own class reads, or null for a type without one.
const char* OwnIntKey(core::QuestTypes type) {
  using T = core::QuestTypes;
  // A key named here becomes mandatory, as BuildQuest rejects a record without it. Make must
  // handle the same type, or the value is read and then dropped.
  switch (type) {
    case T::Kill: return "enemy_type";
    case T::ObtainCard:
    case T::ObtainUnit: return "rarity";
    case T::ObtainHero: return "hero_rarity";
    case T::HaveHeroOnLevel:
    case T::UpgradeUnitsToLevel: return "level";
    case T::CompleteEventCollection: return "collection_rarity";
    default: return nullptr;
  }
}

template <class Q>
std::unique_ptr<BaseQuest> WithRarity(int32_t rarity) {
  auto q = std::make_unique<Q>();
  q->rarity = rarity;
  return q;
}

// The own argument is the number read under OwnIntKey, or 0 for types without such a key.
std::unique_ptr<BaseQuest> Make(core::QuestTypes type, int32_t own, const json& quest) {
  using T = core::QuestTypes;
  switch (type) {
    case T::Kill: {
      auto q = std::make_unique<KillQuest>();
      q->enemy_type = own;
      return q;
    }
    case T::ObtainCard: return WithRarity<ObtainCardQuest>(own);
    case T::ObtainUnit: return WithRarity<ObtainUnitQuest>(own);
    case T::ObtainHero: return WithRarity<ObtainHeroQuest>(own);
    case T::CompleteEventCollection: return WithRarity<CompleteEventCollectionQuest>(own);
    case T::HaveHeroOnLevel: {
      auto q = std::make_unique<HaveHeroOnLevelQuest>();
      q->level = own;
      return q;
    }
    case T::UpgradeUnitsToLevel: {
      auto q = std::make_unique<UpgradeUnitsToLevelQuest>();
      q->level = own;
      return q;
    }
    case T::ObtainCardFromFaction: {
      auto q = std::make_unique<ObtainCardFromFaction>();
      // Read as optional text, so a record without a faction id is still built, with an empty
      // factionId.
      q->factionId = Text(quest, "faction_id");
      return q;
    }
    // Type numbers with no class of their own, unknown ones included, become a plain BaseQuest
    // instead of being rejected.
    default: return std::make_unique<BaseQuest>();
  }
}

}  // namespace

// Progress is not capped: 12 of 10 shows as "12/10".
std::string ProgressText(int32_t progress, int32_t requiredAmount) {
  return std::to_string(progress) + "/" + std::to_string(requiredAmount);
}

bool BaseQuest::AddEventProperties(const std::string& key, nlohmann::ordered_json value) {
  // The first value wins: adding a key again changes nothing and returns false.
  if (questEventProperties.contains(key)) return false;
  questEventProperties[key] = std::move(value);
  return true;
}

std::optional<int32_t> QuestBuilder::ParseRequiredAmount(const json& quest) {
  if (!quest.is_object()) return std::nullopt;
  // The key is chosen by presence, not by validity. A record with required_amount 10 and amount 3
  // gives 10, but a required_amount holding text gives nothing, even beside a valid amount.
  return Int(quest, quest.contains("required_amount") ? "required_amount" : "amount");
}

std::optional<int32_t> QuestBuilder::ParseCurrentAmount(const json& quest) {
  if (!quest.is_object()) return std::nullopt;
  // Mirrors ParseRequiredAmount: with current_amount 3 and amount 10, the current value is 3 and
  // amount serves as the required one.
  return Int(quest, quest.contains("current_amount") ? "current_amount" : "amount");
}

std::unique_ptr<BaseQuest> QuestBuilder::BuildQuest(const json& quest, const std::string& version) {
  // Null is treated as no quest and returns without a log line, unlike the malformed records
  // below.
  if (quest.is_null()) return nullptr;
  if (!quest.is_object()) {
    Reject(quest, "not an object");
    return nullptr;
  }
  const std::optional<int32_t> typeNumber = Int(quest, "type");
  if (!typeNumber) {
    Reject(quest, "no integer \"type\"");
    return nullptr;
  }
  const auto type = static_cast<core::QuestTypes>(*typeNumber);
  const std::optional<int32_t> required = ParseRequiredAmount(quest);
  const std::optional<int32_t> current = ParseCurrentAmount(quest);
  if (!required || !current) {
    Reject(quest, "no integer amounts");
    return nullptr;
  }
  // Starts at 0 so that types without a key of their own can still be dereferenced in the Make
  // call.
  std::optional<int32_t> own = 0;
  if (const char* key = OwnIntKey(type)) {
    own = Int(quest, key);
    if (!own) {
      Reject(quest, std::string("no integer \"") + key + "\"");
      return nullptr;
    }
  }

  std::unique_ptr<BaseQuest> q = Make(type, *own, quest);
  q->type = type;
  q->reward = Reward(quest);
  q->requiredAmount = *required;
  q->description = Text(quest, "description");
  q->isPremium = Flag(quest, "is_premium");
  q->amount = *current;
  q->isCompleted = Flag(quest, "is_completed");

  q->AddEventProperties("quest_version", version);
  q->AddEventProperties("quest_type", core::EnumToText(type));
  q->AddEventProperties("required_amount", q->requiredAmount);
  // Only kill quests carry these two properties; the cast gives null for the other classes.
  if (auto* kill = dynamic_cast<KillQuest*>(q.get())) {
    q->AddEventProperties("game_type", kill->game_type);
    q->AddEventProperties("enemy_type", kill->enemy_type);
  }
  q->AddEventProperties("description", q->description);
  return q;
}

std::optional<CompositeQuest> QuestBuilder::BuildCompositeQuest(const json& quest, const std::string& version) {
  // The empty iterator is a placeholder for non-objects; the test below checks is_object first and
  // so never uses it.
  const auto subs = quest.is_object() ? quest.find("subquests") : json::const_iterator{};
  if (!quest.is_object() || subs == quest.end() || !subs->is_array()) {
    Reject(quest, "composite without a \"subquests\" array (" + version + ")");
    return std::nullopt;
  }
  CompositeQuest c;
  // More lenient than BuildQuest: a missing or unusable amount counts as 0 and does not reject the
  // composite.
  c.amount = Int(quest, "amount").value_or(0);
  c.description = Text(quest, "description");
  c.reward = Reward(quest);
  c.isCompleted = Flag(quest, "is_completed");
  for (const json& element : *subs) {
    // Subquests are labelled kCareer whatever version was passed in; that argument appears only in
    // the rejection text above.
    std::unique_ptr<BaseQuest> sub = BuildQuest(element, kCareer);
    // A rejected subquest is skipped before either vector grows, so quests and ids keep matching
    // positions.
    if (!sub) continue;
    c.quests.push_back(std::move(sub));
    const auto id = element.find("id");
    // An absent or null id still adds an empty entry. Other ids are stored as text, so the number
    // 7 becomes "7".
    if (id == element.end() || id->is_null()) c.ids.emplace_back(std::nullopt);
    else c.ids.emplace_back(id->is_string() ? id->get<std::string>() : id->dump());
  }
  // Counts the subquests that were kept: five elements with two rejected give 3, and an empty
  // array gives 0.
  c.requiredAmount = static_cast<int32_t>(c.quests.size());
  return c;
}

}  // namespace meta::progression
