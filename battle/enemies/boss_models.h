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
// Needs one entry per boss kind, "index" 0 to 8.
platform::Result<BossModels> LoadBossModels(const nlohmann::json& document);

}  // namespace battle::enemies
