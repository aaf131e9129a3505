#include "battle/enemies/boss_models.h"

#include <algorithm>

namespace battle::enemies {

std::shared_ptr<const platform::anim::AnimatorController> BuildBossModelController(float attackLength,
                                                                                   float spellEventTime) {
  nlohmann::json attack = {{"length", std::max(attackLength, 0.01f)},
                           {"loop", false},
                           {"events", {{{"time", std::clamp(spellEventTime, 0.0f, 1.0f)}, {"name", Boss::SPELL_EVENT}}}}};
  nlohmann::json states = nlohmann::json::array({{{"name", "Move"}, {"length", 1}, {"loop", true}}});
  for (const char* name : {"Attack", "ShuffleAttack", "PowerUpAttack"}) {
    nlohmann::json s = attack;
    s["name"] = name;
    states.push_back(s);
  }
  nlohmann::json doc = {{"parameters", nlohmann::json::array()},
                        {"layers", {{{"name", "Base Layer"}, {"defaultState", "Move"}, {"states", states},
                                     {"transitions", nlohmann::json::array()}}}}};
  auto r = platform::anim::AnimatorController::FromJson(doc);
  return r.ok() ? r.value() : nullptr;
}

platform::Result<BossModels> LoadBossModels(const nlohmann::json& document) {
  BossModels out;
  out.controllers.resize(BossIndex::COUNT);
  auto bosses = document.find("bosses");
  if (bosses == document.end() || !bosses->is_array())
    return platform::Fail("boss_models.missing", "\"bosses\" array missing");
  for (const auto& b : *bosses) {
    const int index = b.value("index", -1);
    if (index < 0 || index >= BossIndex::COUNT)
      return platform::Fail("boss_models.index", "boss index outside the nine kinds");
    out.scales[index] = b.value("scale", 1.0f);
    out.controllers[index] = BuildBossModelController(b.value("attackClipLength", 1.0f), b.value("spellEventTime", 0.5f));
  }
  for (int i = 0; i < BossIndex::COUNT; ++i)
    if (!out.controllers[i]) return platform::Fail("boss_models.missing_kind", "a boss kind has no model");
  return out;
}

}  // namespace battle::enemies
