/*
 * Turns two parsed JSON documents into checked tables and makers of pooled objects.
 * LoadEnemyTemplates has to run first, because LoadPoolProfiles looks its result up by name and
 * binds each pool to a maker from MakePoolTemplate or from the caller's extra map.
 * ApplyPoolProfiles then copies the finished profiles into a pooler, which calls the makers when
 * it needs objects. Both loaders stop at the first error and return that error alone, so a
 * half-filled table does not get out.
 */
#include "battle/enemies/pool_data.h"

#include <algorithm>
#include <memory>
#include <set>

#include "battle/enemies/boss.h"
#include "battle/enemies/enemy_kinds.h"
#include "platform/base/json.h"
#include "platform/anim/particle_effect.h"
#include "platform/engine/game_object.h"
#include "platform/physics/collider.h"

namespace battle::enemies {

using nlohmann::json;
using platform::engine::GameObject;

namespace {

// Puts the module's prefix before the code, so "pools.size" reaches the caller as
// "enemy_data.pools.size".
platform::Error Err(const std::string& code, const std::string& message) {
  return platform::Error{"enemy_data." + code, message};
}

// Reads an optional typed field; a present field of the wrong kind, or a
// number outside the type (a float that would overflow, an integer past
// int32), is an error.
template <class T>
bool Read(const json& entry, const char* key, T& out, std::string& error, const std::string& where) {
  // An absent key counts as success and leaves out untouched, so the default in EnemyTemplate
  // stands: a template without healthDamage keeps 1.
  auto it = entry.find(key);
  if (it == entry.end()) return true;
  auto r = platform::json::As<T>(*it, key);
  if (!r.ok()) {
    error = where + ": " + r.error().message;
    return false;
  }
  // Written only after the conversion succeeded; a failed read leaves the old value in place.
  out = r.value();
  return true;
}

// Both ends are included. A NaN fails both comparisons and so counts as outside.
bool Within(float v, float lo, float hi) { return v >= lo && v <= hi; }

// These names have to match the branches in MakePoolTemplate. "Effect" has no branch there on
// purpose of the kind: it yields an object without an Enemy component, and so would a name added
// only here.
const std::set<std::string>& Kinds() {
  static const std::set<std::string> kinds{"Monster", "FastMonster", "MiniBoss", "Boss", "Effect"};
  return kinds;
}

}  // namespace

platform::Result<EnemyTemplates> LoadEnemyTemplates(const json& document, BossModels bossModels) {
  EnemyTemplates out;
  // Stored before the entries are read, because the check of a "Boss" entry below looks at the
  // controllers held in out.
  out.bossModels = std::move(bossModels);
  auto list = document.find("templates");
  if (list == document.end() || !list->is_array())
    return Err("templates.missing", "\"templates\" array missing");
  for (size_t i = 0; i < list->size(); ++i) {
    const json& entry = (*list)[i];
    const std::string where = "template " + std::to_string(i);
    if (!entry.is_object()) return Err("templates.entry", where + " is not an object");
    EnemyTemplate t;
    // The key is tested with contains first: operator[] on a const json object must not be used
    // with a missing key.
    if (!entry.contains("name") || !entry["name"].is_string() || entry["name"].get<std::string>().empty())
      return Err("templates.name", where + " has no name");
    t.name = entry["name"].get<std::string>();
    if (!entry.contains("kind") || !entry["kind"].is_string())
      return Err("templates.kind", "template \"" + t.name + "\" has no kind");
    t.kind = entry["kind"].get<std::string>();
    if (!Kinds().count(t.kind))
      return Err("templates.kind", "template \"" + t.name + "\" has the unknown kind \"" + t.kind + "\"");
    std::string error;
    const std::string named = "template \"" + t.name + "\"";
    // The chain stops at the first failed read, so error holds the message of exactly that field.
    if (!Read(entry, "healthDamage", t.healthDamage, error, named) ||
        !Read(entry, "oneShottable", t.oneShottable, error, named) ||
        !Read(entry, "isShaderBakedMob", t.isShaderBakedMob, error, named) ||
        !Read(entry, "isGraveyardMiniboss", t.isGraveyardMiniboss, error, named) ||
        !Read(entry, "pathDuration", t.pathDuration, error, named) ||
        !Read(entry, "coopPathDuration", t.coopPathDuration, error, named) ||
        !Read(entry, "modelChildren", t.modelChildren, error, named) ||
        !Read(entry, "particleDuration", t.particleDuration, error, named) ||
        !Read(entry, "colliderRadius", t.colliderRadius, error, named) ||
        !Read(entry, "freezeAuraRadius", t.freezeAuraRadius, error, named))
      return Err("templates.type", error);
    if (t.healthDamage < 0) return Err("templates.value", named + ": healthDamage below 0");
    // Written as "not above 0" rather than "at most 0", so that a NaN is refused as well. 3600
    // itself is allowed, 0 is not.
    if (!(t.pathDuration > 0) || !(t.coopPathDuration > 0) || t.pathDuration > 3600 || t.coopPathDuration > 3600)
      return Err("templates.value", named + ": a path duration is outside (0, 3600] seconds");
    if (t.modelChildren < 0 || t.modelChildren > 16)
      return Err("templates.value", named + ": modelChildren outside 0..16");
    // Zero is fine for any kind, a positive duration only for an effect: 600 on an "Effect"
    // passes, 2 on a "Monster" is refused.
    if (!Within(t.particleDuration, 0, 600) || (t.particleDuration > 0 && t.kind != "Effect"))
      return Err("templates.value", named + ": particleDuration outside 0..600 or on an enemy");
    if (!Within(t.colliderRadius, 0, 1000)) return Err("templates.value", named + ": colliderRadius outside 0..1000");
    if (!Within(t.freezeAuraRadius, 0, 1000) || (t.freezeAuraRadius > 0 && t.kind != "MiniBoss"))
      return Err("templates.value", named + ": freezeAuraRadius outside 0..1000 or not on a mini boss");
    // An effect may have no model child at all. An enemy needs the first one, since that is the
    // child the path turns.
    if (t.kind != "Effect" && t.modelChildren < 1)
      return Err("templates.value", named + ": an enemy needs its model child");
    if (t.kind == "Boss" && out.bossModels.controllers.size() < BossIndex::COUNT)
      return Err("templates.boss_models", named + ": the boss models are not loaded");
    // emplace does not overwrite an existing entry; a false second member means the name was
    // already taken by an earlier entry.
    if (!out.byName.emplace(t.name, t).second) return Err("templates.duplicate", named + " is given twice");
  }
  return out;
}

// Returns a closure that builds one new object per call. Everything it reads from the template
// sits in the shared values, so neither argument has to outlive this call; only the BattleContext
// is handed in anew each time.
PoolTemplate MakePoolTemplate(const EnemyTemplates& templates, const EnemyTemplate& t) {
  // Only a boss's maker reads the boss models: the other pools' makers (most
  // of the profiles' pools) hold no copy of them.
  // The template values and the models are held once, shared by every copy
  // of the maker (the content's profiles, each match's pooler and its pools'
  // lists): a copy takes a reference, not the values.
  struct Values {
    EnemyTemplate t;
    std::shared_ptr<const BossModels> models;
  };
  // The models are copied once per boss maker. For the other kinds the pointer is null, which is
  // fine because only the "Boss" branch below dereferences it.
  auto values = std::make_shared<const Values>(
      Values{t, t.kind == "Boss" ? std::make_shared<const BossModels>(templates.bossModels) : nullptr});
  return [values](BattleContext& ctx) -> GameObject* {
    const EnemyTemplate& t = values->t;
    const std::shared_ptr<const BossModels>& models = values->models;
    GameObject* obj = GameObject::Create(t.name);
    // The first model child is the one the path turns and scales; the others
    // are looks only a client's copy shows (the trojan's turned second
    // model): where no client shows the match they are not made.
    const int made = ctx.role.clientActive ? t.modelChildren : std::min(t.modelChildren, 1);
    // With modelChildren 2 a client makes both models and a process without a client makes one; an
    // effect with 0 makes none in either case.
    for (int i = 0; i < made; ++i) {
      GameObject* model = GameObject::Create(t.name + " model " + std::to_string(i));
      model->transform().SetParent(&obj->transform(), false);
    }
    if (t.particleDuration > 0) {
      auto* particles = obj->AddComponent<platform::anim::ParticleEffect>();
      particles->duration = t.particleDuration;
    }
    // Stays null for an effect, which then skips the whole enemy set-up further down.
    Enemy* e = nullptr;
    if (t.kind == "Monster") e = obj->AddComponent<Monster>(&ctx);
    else if (t.kind == "FastMonster") e = obj->AddComponent<FastMonster>(&ctx);
    else if (t.kind == "MiniBoss") {
      auto* m = obj->AddComponent<MiniBoss>(&ctx);
      m->IsGraveyardMiniboss = t.isGraveyardMiniboss;
      // The aura gets its own child object and sphere, apart from the body's collider below, so
      // the two radii are independent. The MiniBoss must exist first: the contact component is
      // built with it, and it receives the sphere.
      if (t.freezeAuraRadius > 0) {
        GameObject* aura = GameObject::Create(t.name + " freeze aura");
        aura->transform().SetParent(&obj->transform(), false);
        auto* sphere = aura->AddComponent<platform::physics::SphereCollider>();
        sphere->SetRadius(t.freezeAuraRadius);
        sphere->SetTrigger(true);
        aura->AddComponent<FreezeAuraContact>(m);
        m->SetFreezeAuraCollider(sphere);
      }
      e = m;
    } else if (t.kind == "Boss") e = obj->AddComponent<Boss>(&ctx, models->controllers, models->scales);
    if (e) {
      obj->tag = "Enemy";
      // With radius 0 the object is still tagged as an enemy but carries no sphere on its root.
      if (t.colliderRadius > 0) {
        auto* collider = obj->AddComponent<platform::physics::SphereCollider>();
        collider->SetRadius(t.colliderRadius);
        collider->SetTrigger(true);
      }
      e->healthDamage = t.healthDamage;
      e->oneShottable = t.oneShottable;
      e->isShaderBakedMob = t.isShaderBakedMob;
      e->pathDuration = t.pathDuration;
      e->CoopPathDuration = t.coopPathDuration;
    }
    return obj;
  };
}

platform::Result<PoolProfiles> LoadPoolProfiles(const json& document, const EnemyTemplates& templates,
                                                const std::map<std::string, PoolTemplate>& extra) {
  PoolProfiles out;
  auto profiles = document.find("profiles");
  if (profiles == document.end() || !profiles->is_object())
    return Err("profiles.missing", "\"profiles\" object missing");
  // Ties each JSON name to the member it fills. The pointers aim into out, so they are used only
  // before it is returned. A new profile needs a row here and a line in ApplyPoolProfiles.
  const std::pair<const char*, PoolProfile*> slots[] = {
      {"basic", &out.basic},         {"unitSpecific", &out.unitSpecific}, {"unitVfx", &out.unitVfx},
      {"heroVfx", &out.heroVfx},     {"bossVfx", &out.bossVfx},           {"arenaVfx", &out.arenaVfx},
      {"eventSpecific", &out.eventSpecific}};
  std::set<std::string> known;
  for (const auto& [name, profile] : slots) {
    known.insert(name);
    auto list = profiles->find(name);
    if (list == profiles->end()) return Err("profiles.missing", std::string("profile \"") + name + "\" missing");
    if (!list->is_array()) return Err("profiles.type", std::string("profile \"") + name + "\" is not a list");
    // A fresh set for each profile: a tag may not repeat within one list, but the same tag in two
    // profiles passes this check.
    std::set<std::string> tags;
    for (size_t i = 0; i < list->size(); ++i) {
      const json& entry = (*list)[i];
      const std::string where = std::string("profile \"") + name + "\" pool " + std::to_string(i);
      if (!entry.is_object() || !entry.contains("tag") || !entry["tag"].is_string() ||
          entry["tag"].get<std::string>().empty())
        return Err("pools.tag", where + " has no tag");
      Pool pool;
      pool.nameTag = entry["tag"].get<std::string>();
      const std::string named = std::string("pool \"") + pool.nameTag + "\" of profile \"" + name + "\"";
      if (!tags.insert(pool.nameTag).second) return Err("pools.duplicate", named + " is listed twice");
      // Typed: 4294967297 is out of range, not 1.
      auto size = platform::json::Require<int32_t>(entry, "size");
      if (!size.ok()) return Err("pools.size", named + ": " + size.error().message);
      pool.size = size.value();
      if (pool.size < 1 || pool.size > 1000) return Err("pools.size", named + ": size outside 1..1000");
      // A missing template key and one that is not a string both become the empty string, so the
      // single test below covers them together with an empty name.
      const std::string templateName =
          entry.contains("template") && entry["template"].is_string() ? entry["template"].get<std::string>() : "";
      if (templateName.empty()) return Err("pools.template", named + " names no template");
      // An entry found by tag ends the search in extra even if its maker is empty; the file's own
      // templates are then tried.
      auto x = extra.find(pool.nameTag);
      if (x == extra.end()) x = extra.find(templateName);
      if (x != extra.end() && x->second) {
        pool.objectPrefab = x->second;
      } else if (auto t = templates.byName.find(templateName); t != templates.byName.end()) {
        // Without this an enemy pool could hand out objects that have no Enemy component. It
        // covers the file's templates only; makers from extra are taken as given.
        if (IsEnemyTag(pool.nameTag) && t->second.kind == "Effect")
          return Err("pools.template", named + ": an enemy tag needs an enemy template");
        pool.objectPrefab = MakePoolTemplate(templates, t->second);
      } else {
        return Err("pools.template", named + ": unknown template \"" + templateName + "\"");
      }
      profile->pools.push_back(std::move(pool));
    }
  }
  // Runs after the required names, so a misspelt key shows up as missing first: "heroVFX" in place
  // of "heroVfx" reports that "heroVfx" is missing.
  for (const auto& [key, value] : profiles->items())
    if (!known.count(key)) return Err("profiles.unknown", "unknown profile \"" + key + "\"");
  return out;
}

// Copies each profile and leaves the source unchanged, so one loaded set can serve several
// poolers.
void ApplyPoolProfiles(ObjectPooler& pooler, const PoolProfiles& p) {
  pooler.basicPoolProfile = p.basic;
  pooler.unitSpecificPoolProfile = p.unitSpecific;
  pooler.unitVfxPoolProfile = p.unitVfx;
  pooler.heroVFXPoolProfile = p.heroVfx;
  pooler.bossVfxPoolProfile = p.bossVfx;
  pooler.arenaVfxPoolProfile = p.arenaVfx;
  pooler.eventSpecificPoolProfile = p.eventSpecific;
}

}  // namespace battle::enemies
