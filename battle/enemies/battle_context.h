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

  // Asked by every enemy in every frame: inline, with the do-nothing
  // services behind a call only when a member is null.
  EnemyMatchServices& Match() const { return match ? *match : FallbackMatch(); }
  EnemyRandom& Random() const { return random ? *random : FallbackRandom(); }
  EnemyNetwork& Network() const { return network ? *network : FallbackNetwork(); }

 private:
  static EnemyMatchServices& FallbackMatch();
  static EnemyRandom& FallbackRandom();
  static EnemyNetwork& FallbackNetwork();
};

}  // namespace battle::enemies
