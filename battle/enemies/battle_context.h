// The per-match wiring of the enemies: the role of this process, the match
// services and the match's own target lists, pools, spawner and arena
// modifiers. One context per match; every enemy, pool and spawner of the
// match holds a pointer to it. Null services fall back to do-nothing ones.
#pragma once

#include "battle/enemies/services.h"

namespace battle::units {
class FactionSkillHelper;
}

namespace battle::enemies {

class ActiveTargets;
class ObjectPooler;
class Spawner;
class ArenaModifier;

struct BattleContext {
  Role role;
  EnemyMatchServices* match = nullptr;
  EnemyRandom* random = nullptr;
  EnemyNetwork* network = nullptr;
  ActiveTargets* targets = nullptr;
  ObjectPooler* pooler = nullptr;
  Spawner* spawner = nullptr;
  ArenaModifier* arenaModifier = nullptr;
  // The match's faction skill (FastFeet changes the enemies' speed); null: none.
  const battle::units::FactionSkillHelper* factionSkills = nullptr;

  EnemyMatchServices& Match() const;
  EnemyRandom& Random() const;
  EnemyNetwork& Network() const;
};

}  // namespace battle::enemies
