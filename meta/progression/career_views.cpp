/*
 * Turns a reward object into the sprite, amount and art id that a card or row shows, and builds
 * the default set of row pictures. ReadRewardLook goes through two tolerant JSON helpers, so a
 * missing or mistyped field reads as zero or as no entry instead of throwing.
 */
#include "meta/progression/career_views.h"

#include <fmt/format.h>

namespace meta::progression {

using nlohmann::json;

namespace {

int32_t IntOf(const json& object, const char* key) {
  if (!object.is_object()) return 0;
  const auto it = object.find(key);
  return it != object.end() && it->is_number_integer() ? static_cast<int32_t>(it->get<int64_t>()) : 0;
}

// The first entry of a list (null when the list is missing, not a list or empty).
const json* FirstOf(const json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  if (it == object.end() || !it->is_array() || it->empty()) return nullptr;
  return &(*it)[0];
}

}  // namespace

// The order of the checks decides what shows: a reward with gold 50 and gem 3 gives GoldPouch with
// 50, and the gems are left out. Gold 0 falls through to the gem check.
RewardLook ReadRewardLook(const json& reward) {
  RewardLook look;
  if (!reward.is_object()) return look;
  auto set = [&](std::string sprite, int32_t amount, std::string art) {
    look.found = true;
    look.sprite = std::move(sprite);
    look.amount = amount;
    look.art = std::move(art);
    return look;
  };
  if (IntOf(reward, "gold") >= 1) return set("GoldPouch", IntOf(reward, "gold"), "gold");
  if (IntOf(reward, "gem") >= 1) return set("GemPouch", IntOf(reward, "gem"), "gems");
  if (IntOf(reward, "token") >= 1) return set("TokenIcon", IntOf(reward, "token"), "tokens");
  if (const json* unit = FirstOf(reward, "units"))
    return set(fmt::format("UnitCard{}", IntOf(*unit, "rarity")), IntOf(*unit, "amount"), "unit_");
  if (const json* hero = FirstOf(reward, "heroes"))
    return set(fmt::format("HeroCard{}", IntOf(*hero, "rarity")), IntOf(*hero, "amount"), "hero_");
  if (const json* chest = FirstOf(reward, "chests")) {
    const std::string id = chest->is_object() && chest->contains("id") && (*chest)["id"].is_string()
                               ? (*chest)["id"].get<std::string>()
                               : std::string();
    set(id, IntOf(*chest, "amount"), id.empty() ? "chest_" : id);
    // The lambda has already changed look itself through its reference capture, so its returned
    // copy is ignored here and the chest's id is added before returning.
    look.chestId = id;
    return look;
  }
  return look;
}

std::vector<QuestImageBundle> DefaultQuestImageBundles() {
  std::vector<QuestImageBundle> bundles;
  // The bound is inclusive and the index is cast to the category, so bundle i holds category i
  // with empty pictures.
  for (int32_t c = 0; c <= static_cast<int32_t>(QuestCategory::DailyPremiumLocked); ++c)
    bundles.push_back({static_cast<QuestCategory>(c), {}, {}, {}});
  return bundles;
}

}  // namespace meta::progression
