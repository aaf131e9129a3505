/*
 * Builds a table from pool names to functions that each make one thrown object with its colliders
 * and behaviour. The functions capture nothing and receive the battle context when called, so the
 * table itself is tied to no battle. Behaviours are handed either the context's spawner or the
 * context's address; in the latter case the context must outlive the object.
 */
#include "battle/abilities/projectiles/thrown_templates.h"

#include "battle/abilities/projectiles/area_objects.h"
#include "battle/abilities/projectiles/bombs.h"
#include "battle/abilities/projectiles/merge_spells.h"
#include "battle/abilities/projectiles/stones.h"
#include "battle/abilities/projectiles/traps.h"
#include "battle/enemies/battle_context.h"
#include "platform/anim/sprite_sheet_timer.h"
#include "platform/engine/game_object.h"
#include "platform/physics/collider.h"

namespace battle::abilities {

using platform::engine::GameObject;

namespace {

// The object with a trigger box and its graphics as the first child.
GameObject* Body(const std::string& name, platform::Vector3 box) {
  GameObject* obj = GameObject::Create(name);
  auto* collider = obj->AddComponent<platform::physics::BoxCollider>();
  collider->SetSize(box);
  // A trigger reports what enters it without pushing it away.
  collider->SetTrigger(true);
  GameObject* gfx = GameObject::Create(name + " graphics");
  gfx->transform().SetParent(&obj->transform(), false);
  return obj;
}

}  // namespace

std::map<std::string, enemies::PoolTemplate> ThrownObjectTemplates() {
  std::map<std::string, enemies::PoolTemplate> t;
  t["Trap"] = [](enemies::BattleContext& ctx) {
    GameObject* obj = Body("Trap", {0.8f, 0.6f, 0.8f});
    // The explosion: a one-shot sprite sheet, the trap's second child.
    GameObject* explosion = GameObject::Create("Trap explosion");
    // Body has already attached the graphics, so attaching here makes this the second child; the
    // order of these steps matters.
    explosion->transform().SetParent(&obj->transform(), false);
    auto* sheet = explosion->AddComponent<platform::anim::SpriteSheetTimer>();
    // Six frames at 20 a second play for 0.3 s, once.
    sheet->frameCount = 6;
    sheet->framesPerSecond = 20;
    sheet->loop = false;
    sheet->playOnAwake = false;
    // Hidden, and with playOnAwake off, so a newly made trap does not show its explosion.
    explosion->SetActive(false);
    obj->AddComponent<Trap>(ctx.spawner);
    return obj;
  };
  t["Blocker"] = [](enemies::BattleContext& ctx) {
    GameObject* obj = Body("Blocker", {1.2f, 0.6f, 1.2f});
    obj->AddComponent<CactivistTrap>(ctx.spawner);
    return obj;
  };
  t["BlackHole"] = [](enemies::BattleContext& ctx) {
    GameObject* obj = Body("BlackHole", {1.2f, 0.6f, 1.2f});
    obj->AddComponent<BlackHole>(ctx.spawner);
    return obj;
  };
  // Scaled to its radius: a unit sphere trigger.
  t["Magnet"] = [](enemies::BattleContext&) {
    // With a radius of 1 the object's scale is the reach: a uniform scale of 2.5 gives a radius of
    // 2.5.
    GameObject* obj = GameObject::Create("Magnet");
    auto* sphere = obj->AddComponent<platform::physics::SphereCollider>();
    sphere->SetRadius(1);
    sphere->SetTrigger(true);
    obj->AddComponent<Magnet>();
    return obj;
  };
  // Has no collider, so this object raises no trigger events of its own.
  t["NukeDukeBomb"] = [](enemies::BattleContext& ctx) {
    GameObject* obj = GameObject::Create("NukeDukeBomb");
    obj->AddComponent<DukeNukeBomb>(&ctx);
    return obj;
  };
  t["JokerBomb"] = [](enemies::BattleContext& ctx) {
    GameObject* obj = Body("JokerBomb", {1.0f, 0.6f, 1.0f});
    obj->AddComponent<JokerBomb>(&ctx);
    return obj;
  };
  t["PlagueCloud"] = [](enemies::BattleContext& ctx) {
    GameObject* obj = Body("PlagueCloud", {2.0f, 1.5f, 2.0f});
    obj->AddComponent<PlagueCloud>(&ctx);
    return obj;
  };
  t["Orbiter"] = [](enemies::BattleContext& ctx) {
    GameObject* obj = GameObject::Create("Orbiter");
    obj->AddComponent<Orbiter>(&ctx);
    return obj;
  };
  // PoseidonWaves::Take asks for this exact name and then for the PoseidonBullet component, so
  // both must stay in step with it. The stone gets no spawner here; its owner is set when a wave
  // is spawned, and recycling goes through that owner.
  t["PoseidonWave"] = [](enemies::BattleContext&) {
    GameObject* obj = GameObject::Create("PoseidonWave");
    auto* sphere = obj->AddComponent<platform::physics::SphereCollider>();
    // The trigger is what calls the stone's OnTriggerEnter, so this radius sets how near the path
    // an object must be to get hit.
    sphere->SetRadius(0.7f);
    sphere->SetTrigger(true);
    obj->AddComponent<PoseidonBullet>();
    return obj;
  };
  // The star returns itself to the spawner given here when its explosion ends. It needs no
  // collider, because its landing is decided by time.
  t["Starfall"] = [](enemies::BattleContext& ctx) {
    GameObject* obj = GameObject::Create("Starfall");
    obj->AddComponent<StarfallEffect>(ctx.spawner);
    return obj;
  };
  return t;
}

}  // namespace battle::abilities
