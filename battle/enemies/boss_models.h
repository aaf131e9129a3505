// The editor-authored values of the boss models: per boss kind its model
// scale and its attack clip, whose spell event (at a normalized time of the
// clip) applies the spell. Read from data/enemies/boss_models.json.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "battle/enemies/boss.h"
#include "platform/anim/animator_controller.h"
#include "platform/base/result.h"

namespace battle::enemies {

struct BossModels {
  std::vector<std::shared_ptr<const platform::anim::AnimatorController>> controllers;
  std::array<float, BossIndex::COUNT> scales{1, 1, 1, 1, 1, 1, 1, 1, 1};
};

// A model with a looping "Move" state and attack states of `attackLength`
// seconds whose spell event fires at `spellEventTime` (0..1).
std::shared_ptr<const platform::anim::AnimatorController> BuildBossModelController(float attackLength,
                                                                                   float spellEventTime);
// Needs one entry per boss kind, "index" 0 to 8. An entry that cannot be
// read is left out and a value that cannot be read keeps its default; both
// are reported in `errors`, each message starting with its key path. Fails
// when "bosses" is missing or a kind is left without a model.
platform::Result<BossModels> LoadBossModels(const nlohmann::json& document, std::vector<platform::Error>& errors);

}  // namespace battle::enemies
