/*
 * Turns the boss model document into one animator controller and one scale per boss kind.
 * LoadBossModels walks the entries, ReadNumber supplies each value or its default, and
 * BuildBossModelController wraps the clip values in an animator description. A bad value costs a
 * message and a bad entry is dropped, but a kind left without a model fails the whole load.
 */
#include "battle/enemies/boss_models.h"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "platform/base/json.h"

namespace battle::enemies {

std::shared_ptr<const platform::anim::AnimatorController> BuildBossModelController(float attackLength,
                                                                                   float spellEventTime) {
  // A length of at least 0.01 s and an event time inside 0..1 hold here too, for callers that do
  // not come through LoadBossModels and its range checks.
  nlohmann::json attack = {{"length", std::max(attackLength, 0.01f)},
                           {"loop", false},
                           {"events", {{{"time", std::clamp(spellEventTime, 0.0f, 1.0f)}, {"name", Boss::SPELL_EVENT}}}}};
  nlohmann::json states = nlohmann::json::array({{{"name", "Move"}, {"length", 1}, {"loop", true}}});
  // The three attack states differ in name alone, so whichever one Boss plays still fires the
  // spell event.
  for (const char* name : {"Attack", "ShuffleAttack", "PowerUpAttack"}) {
    nlohmann::json s = attack;
    s["name"] = name;
    states.push_back(s);
  }
  nlohmann::json doc = {{"parameters", nlohmann::json::array()},
                        {"layers", {{{"name", "Base Layer"}, {"defaultState", "Move"}, {"states", states},
                                     {"transitions", nlohmann::json::array()}}}}};
  auto r = platform::anim::AnimatorController::FromJson(doc);
  // A null result is not reported here; the last loop of LoadBossModels finds it as a kind without
  // a model.
  return r.ok() ? r.value() : nullptr;
}

namespace {

// One optional number of a boss entry: a value of the wrong kind or outside
// [lo, hi] is reported and the default is kept.
float ReadNumber(const nlohmann::json& entry, const char* key, float fallback, float lo, float hi,
                 const std::string& path, std::vector<platform::Error>& errors) {
  auto it = entry.find(key);
  if (it == entry.end() || it->is_null()) return fallback;
  auto v = platform::json::As<float>(*it, path + "." + key);
  const std::string keep = fmt::format("; the default {} is used", fallback);
  if (!v.ok()) {
    errors.push_back(platform::Error{"boss_models.value", v.error().message + keep});
    return fallback;
  }
  // Written as a negated range so that NaN, which fails both comparisons, is rejected as well.
  if (!(v.value() >= lo && v.value() <= hi)) {
    errors.push_back(platform::Error{"boss_models.value",
                                     fmt::format("{}.{}: {} is outside {}..{}{}", path, key, v.value(), lo, hi, keep)});
    return fallback;
  }
  return v.value();
}

}  // namespace

platform::Result<BossModels> LoadBossModels(const nlohmann::json& document, std::vector<platform::Error>& errors) {
  BossModels out;
  out.controllers.resize(BossIndex::COUNT);
  auto bosses = platform::json::Require<platform::json::Array>(document, "bosses");
  if (!bosses.ok()) return platform::Fail("boss_models.missing", bosses.error().message);
  const nlohmann::json& list = *bosses.value();
  for (size_t i = 0; i < list.size(); ++i) {
    const nlohmann::json& b = list[i];
    const std::string path = "bosses[" + std::to_string(i) + "]";
    auto entry = platform::json::As<platform::json::Object>(b, path);
    if (!entry.ok()) {
      errors.push_back(platform::Error{"boss_models.entry", entry.error().message + "; the entry is left out"});
      continue;
    }
    auto index = platform::json::Require<int32_t>(b, "index");
    // A readable index outside the kinds, such as 9, is turned into an error and so shares the
    // report below with a missing one.
    if (index.ok() && (index.value() < 0 || index.value() >= BossIndex::COUNT))
      index = platform::Fail(platform::json::kOutOfRange, "index: " + std::to_string(index.value()) + " is not a boss kind (0..8)");
    if (!index.ok()) {
      errors.push_back(platform::Error{"boss_models.index", path + "." + index.error().message + "; the entry is left out"});
      continue;
    }
    // Two entries with the same index do not clash: the later one replaces both scale and model.
    const auto k = static_cast<size_t>(index.value());
    out.scales[k] = ReadNumber(b, "scale", 1.0f, 0.01f, 100.0f, path, errors);
    out.controllers[k] = BuildBossModelController(ReadNumber(b, "attackClipLength", 1.0f, 0.01f, 60.0f, path, errors),
                                                  ReadNumber(b, "spellEventTime", 0.5f, 0.0f, 1.0f, path, errors));
  }
  // Runs after the whole list, since entries may come in any order, and stops at the first kind
  // without a model.
  for (int i = 0; i < BossIndex::COUNT; ++i)
    if (!out.controllers[static_cast<size_t>(i)])
      return platform::Fail("boss_models.missing_kind", "bosses: boss kind " + std::to_string(i) + " has no model");
  return out;
}

}  // namespace battle::enemies
