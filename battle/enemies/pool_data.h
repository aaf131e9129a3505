// The editor-authored object templates of the pools and the seven pool
// profiles, read from data/enemies/enemy_templates.json and
// data/enemies/pool_profiles.json. A template names the component kind the
// object carries (an enemy kind, or a plain effect object) and the enemy's
// template values; a profile lists pools of (tag, template, size). Every
// read is checked: a missing key, an unknown kind or template, a size below
// one or a tag twice in one profile is an error naming the entry.
#pragma once

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "battle/enemies/boss_models.h"
#include "battle/enemies/object_pooler.h"
#include "platform/base/result.h"

namespace battle::enemies {

struct EnemyTemplate {
  std::string name;
  // "Monster", "FastMonster", "MiniBoss", "Boss" or "Effect".
  std::string kind;
  int healthDamage = 1;
  bool oneShottable = true;
  bool isShaderBakedMob = false;
  bool isGraveyardMiniboss = false;
  float pathDuration = 14.118f;
  float coopPathDuration = 20.0f;
  // Model children under the object (the first is the one the path turns;
  // the others are looks, made only where a client shows the match).
  int modelChildren = 1;
  // Above 0: the object plays a particle effect of this many seconds when
  // shown (the signal effect objects wait for before going back).
  float particleDuration = 0;
  // Above 0: an enemy's trigger sphere of this radius (what traps, blasts
  // and unit contacts find; the object is tagged "Enemy").
  float colliderRadius = 0;
  // Above 0 (mini bosses): the reach of the freeze aura, a trigger sphere on
  // a child object that finds the board units the modified mini boss
  // freezes as it walks past.
  float freezeAuraRadius = 0;
};

struct EnemyTemplates {
  std::map<std::string, EnemyTemplate> byName;
  // Looks of the boss kinds, for templates of kind "Boss".
  BossModels bossModels;
};

platform::Result<EnemyTemplates> LoadEnemyTemplates(const nlohmann::json& document, BossModels bossModels);
// The maker of one template's instances.
PoolTemplate MakePoolTemplate(const EnemyTemplates& templates, const EnemyTemplate& t);

struct PoolProfiles {
  PoolProfile basic, unitSpecific, unitVfx, heroVfx, bossVfx, arenaVfx, eventSpecific;
};

// `extra` supplies templates the file does not describe (objects whose
// behaviour lives in other layers, such as the bombs and traps), by pool tag
// or by template name; it is looked up first, the tag before the name.
platform::Result<PoolProfiles> LoadPoolProfiles(const nlohmann::json& document, const EnemyTemplates& templates,
                                                const std::map<std::string, PoolTemplate>& extra = {});
// Hands the profiles to a pooler (before its start hook builds them).
void ApplyPoolProfiles(ObjectPooler& pooler, const PoolProfiles& profiles);

}  // namespace battle::enemies
