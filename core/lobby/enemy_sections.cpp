/*
 * Turns the "spawner", "bosses" and "game_modifiers" values of a lobby document into the typed
 * tables of EnemySections. Read hands each section it finds to a member function, which wraps the
 * object's own error list in a Reader and calls the matching function of the unnamed namespace.
 * Those functions start from default-built records and overwrite a field once its JSON value has
 * passed the checks, so a refused number leaves the default standing and adds an error. Spawner
 * and boss records are handled one by one, while a structural fault in the modifiers empties their
 * tables as a whole.
 */
#include "core/lobby/enemy_sections.h"

#include <algorithm>
#include <limits>
#include <set>

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace core::lobby {
namespace {

using Json = nlohmann::ordered_json;

// Enemy path speed factors outside these would stall an enemy for ever or
// skip its path in a frame.
constexpr double kMinSpeed = 0.01;
constexpr double kMaxSpeed = 100;

template <class T>
std::string Shown(const T& v) { return fmt::format("{}", v); }

// Bounds of a number field by type: whatever the type holds (a float must
// stay finite), unless the field asks for less.
template <class T>
constexpr double Lowest() { return std::is_integral_v<T> ? -2147483648.0 : -std::numeric_limits<float>::max(); }
// These limits are exact as double, so Num can compare in double before it narrows. Example:
// 3000000000 for a 32-bit integer field is above 2147483647 and is refused, where a bare cast
// would overflow.
template <class T>
constexpr double Highest() { return std::is_integral_v<T> ? 2147483647.0 : std::numeric_limits<float>::max(); }

// Holds a reference to the caller's error list, so it must not outlive the EnemySections it
// reports into. Readers made one after another over the same object add to the same list.
struct Reader {
  std::vector<platform::Error>& errors;

  // All errors of the enemy sections carry this one code; the path in front of the text tells them
  // apart.
  void Report(const std::string& path, const std::string& what) {
    errors.push_back(platform::Error{"lobby.enemy_sections", path + ": " + what});
  }
  // A missing key and a value of another kind both give null without a report. Num and Cooldowns
  // return at once on null, so an absent sub-object leaves its fields at their defaults. The
  // pointer aims into `parent` and lives no longer than that document.
  const Json* Obj(const Json& parent, const char* key) {
    auto it = parent.find(key);
    return (it != parent.end() && it->is_object()) ? &*it : nullptr;
  }
  // A number within [lo, hi]; anything else keeps the default and says so.
  template <class T>
  void Num(const Json* obj, const char* key, T& out, const std::string& path, double lo = Lowest<T>(),
           double hi = Highest<T>()) {
    if (!obj) return;
    auto it = obj->find(key);
    // An explicit null counts as absent: the default stays and nothing is reported.
    if (it == obj->end() || it->is_null()) return;
    const std::string at = path + "." + key;
    // Built before `out` is written, so the text shows the value the field held on entry, which is
    // the one that stays.
    const std::string keep = "; the default " + Shown(out) + " is used";
    if (!it->is_number()) {
      Report(at, "not a number" + keep);
      return;
    }
    const double d = it->get<double>();
    // Negating the whole test also refuses a NaN, which fails both comparisons. Both ends are
    // allowed: with 0 to 100, the value 100 is taken and 100.5 is reported.
    if (!(d >= lo && d <= hi)) {
      Report(at, fmt::format("{} is outside {}..{}", d, lo, hi) + keep);
      return;
    }
    // An integer field drops the fraction toward zero, so 2.9 is stored as 2. The range was tested
    // before that: with a lower limit of 0, the value -0.5 is refused although it would truncate
    // to 0.
    out = static_cast<T>(d);
  }
  // Unlike Num, this stays silent: a missing key or a value that is not a string leaves `out` as
  // it was.
  void Text(const Json& obj, const char* key, std::string& out) {
    auto it = obj.find(key);
    if (it != obj.end() && it->is_string()) out = it->get<std::string>();
  }
  // Spawn cooldowns: a non-empty list of seconds, each above 0 (a zero
  // cooldown would spawn on every frame) and at most an hour.
  void Cooldowns(const Json* obj, const char* key, std::vector<float>& out, const std::string& path) {
    if (!obj) return;
    auto it = obj->find(key);
    if (it == obj->end() || it->is_null()) return;
    const std::string at = path + "." + key;
    const std::string keep = "; the default [" + fmt::format("{}", fmt::join(out, ", ")) + "] is used";
    if (!it->is_array()) {
      Report(at, "not an array" + keep);
      return;
    }
    // Collected apart from `out`, so a list is taken whole or not at all. With [2, 0, 3] the
    // report names element 1 and the complete default list stays, not a list that begins with 2.
    std::vector<float> v;
    for (size_t i = 0; i < it->size(); ++i) {
      const Json& e = (*it)[i];
      if (!e.is_number()) {
        Report(at + "[" + std::to_string(i) + "]", "not a number" + keep);
        return;
      }
      const double d = e.get<double>();
      if (!(d > 0 && d <= 3600)) {
        Report(at + "[" + std::to_string(i) + "]", fmt::format("{} seconds is not above 0 and at most 3600", d) + keep);
        return;
      }
      v.push_back(static_cast<float>(d));
    }
    // Refused because MatchLengths copies the last element of an end list, which an empty list
    // does not have.
    if (v.empty()) {
      Report(at, "empty" + keep);
      return;
    }
    out = std::move(v);
  }
};

// An end array shorter than its start array is padded with its last value so
// every wave that has a start cooldown also has an end cooldown.
void MatchLengths(Reader& r, std::vector<float>& start, std::vector<float>& end, const std::string& path) {
  // Start {5, 4, 3, 2} with end {3, 1} gives end {3, 1, 1, 1}. A longer end list is left as it is.
  if (end.size() < start.size()) {
    r.Report(path, "end cooldowns shorter than start cooldowns; padded with the last end value");
    end.resize(start.size(), end.back());
  }
}

// Builds the tuning of one arena from the nested "common" and "pvp" objects. The sub-object
// pointers may be null; the calls that use them then do nothing and the defaults of
// SpawnerScriptableObject remain, so an entry may give just the fields it wants to change.
SpawnerScriptableObject ReadSpawner(Reader& r, const Json& s, const std::string& path) {
  SpawnerScriptableObject d;
  r.Num(&s, "critical_rate", d.criticalRate, path, 0, 100);
  const Json* common = r.Obj(s, "common");
  const Json* pvp = r.Obj(s, "pvp");
  const Json* cmob = common ? r.Obj(*common, "mob") : nullptr;
  const Json* csmall = common ? r.Obj(*common, "small_mob") : nullptr;
  const Json* cmini = common ? r.Obj(*common, "miniboss") : nullptr;
  const Json* cboss = common ? r.Obj(*common, "boss") : nullptr;
  r.Num(cmob, "mob_base_mana_reward", d.mobBaseManaReward, path + ".common.mob", 0, 2147483647);
  r.Num(csmall, "small_mob_mana_multiplier", d.smallMobManaMultiplier, path + ".common.small_mob", 0, 1000);
  r.Num(cmini, "miniboss_mana_multiplier", d.miniBossManaMultiplier, path + ".common.miniboss", 0, 1000);
  r.Num(cboss, "boss_mana_multiplier", d.bossBaseManaMultiplier, path + ".common.boss", 0, 1000);
  r.Num(cboss, "trojan_mob_health_factor", d.trojanMobHealthFactor, path + ".common.boss", 0, 1000);
  r.Num(cboss, "trojan_miniboss_health_factor", d.trojanMiniBossHealthFactor, path + ".common.boss", 0, 1000);
  // Speed factors have a lower limit above 0, so a 0 is refused here although the mana and health
  // factors before them accept it.
  r.Num(cmob, "mob_speed_factor", d.mobSpeedFactor, path + ".common.mob", kMinSpeed, kMaxSpeed);
  r.Num(csmall, "small_mob_speed_factor", d.smallMobSpeedFactor, path + ".common.small_mob", kMinSpeed, kMaxSpeed);
  r.Num(cmini, "miniboss_speed_factor", d.miniBossSpeedFactor, path + ".common.miniboss", kMinSpeed, kMaxSpeed);
  r.Num(cboss, "boss_speed_factor", d.bossSpeedFactor, path + ".common.boss", kMinSpeed, kMaxSpeed);
  const Json* pgen = pvp ? r.Obj(*pvp, "general") : nullptr;
  const Json* pmob = pvp ? r.Obj(*pvp, "mob") : nullptr;
  const Json* psmall = pvp ? r.Obj(*pvp, "small_mob") : nullptr;
  const Json* pmini = pvp ? r.Obj(*pvp, "miniboss") : nullptr;
  const Json* pboss = pvp ? r.Obj(*pvp, "boss") : nullptr;
  const std::string pp = path + ".pvp";
  // The base health must be at least 1, while the current healths read further down may be 0.
  r.Num(pboss, "boss_base_health", d.bossBaseHealth, pp + ".boss", 1, 2147483647);
  r.Num(pgen, "wave_factor", d.waveFactor, pp + ".general", 0, 1000);
  r.Num(pmob, "mob_spawn_queue_timer", d.mobSpawnQueueTimer, pp + ".mob", 0, 60);
  r.Num(pmob, "mob_spawn_amount", d.mobSpawnAmount, pp + ".mob", 0, 100);
  r.Cooldowns(pmob, "mob_spawn_start_cooldowns", d.mobSpawnStartCooldowns, pp + ".mob");
  r.Cooldowns(pmob, "mob_spawn_end_cooldowns", d.mobSpawnEndCooldowns, pp + ".mob");
  r.Num(pmob, "mob_health_increase_cooldown", d.mobHealthIncreaseCooldown, pp + ".mob", 0, 3600);
  r.Num(pmob, "current_mob_health", d.currentMobHealth, pp + ".mob", 0, 2147483647);
  r.Num(pmob, "mob_health_increase", d.mobHealthIncrease, pp + ".mob", 0, 2147483647);
  r.Cooldowns(psmall, "small_mob_spawn_start_cooldowns", d.smallMobSpawnStartCooldowns, pp + ".small_mob");
  r.Cooldowns(psmall, "small_mob_spawn_end_cooldowns", d.smallMobSpawnEndCooldowns, pp + ".small_mob");
  r.Num(psmall, "small_mob_health_increase_cooldown", d.smallMobHealthIncreaseCooldown, pp + ".small_mob", 0, 3600);
  r.Num(psmall, "current_small_mob_health", d.currentSmallMobHealth, pp + ".small_mob", 0, 2147483647);
  r.Num(psmall, "small_mob_health_increase", d.smallMobHealthIncrease, pp + ".small_mob", 0, 2147483647);
  r.Cooldowns(pmini, "miniboss_spawn_start_cooldowns", d.miniBossSpawnStartCooldowns, pp + ".miniboss");
  r.Cooldowns(pmini, "miniboss_spawn_end_cooldowns", d.miniBossSpawnEndCooldowns, pp + ".miniboss");
  r.Num(pmini, "miniboss_health_increase_cooldown", d.miniBossHealthIncreaseCooldown, pp + ".miniboss", 0, 3600);
  r.Num(pmini, "current_miniboss_health", d.currentMiniBossHealth, pp + ".miniboss", 0, 2147483647);
  r.Num(pmini, "miniboss_health_increase", d.miniBossHealthIncrease, pp + ".miniboss", 0, 2147483647);
  // Runs after both lists of a pair are read, because either may have fallen back to its default.
  // A valid start list beside a refused end list is thus compared with the default end list, whose
  // length need not agree.
  MatchLengths(r, d.mobSpawnStartCooldowns, d.mobSpawnEndCooldowns, pp + ".mob");
  MatchLengths(r, d.smallMobSpawnStartCooldowns, d.smallMobSpawnEndCooldowns, pp + ".small_mob");
  MatchLengths(r, d.miniBossSpawnStartCooldowns, d.miniBossSpawnEndCooldowns, pp + ".miniboss");
  // Timers that divide or repeat must be positive.
  auto positive = [&](float& v, float fallback, const char* name) {
    // Num lets 0 through for these cooldowns, since its range there is 0 to 3600, so a 0 is caught
    // here. A configured 0 is reported and becomes 10, while 0.5 stays.
    if (!(v > 0)) {
      r.Report(pp + "." + name, "must be positive; the default is used");
      v = fallback;
    }
  };
  positive(d.mobHealthIncreaseCooldown, 10, "mob_health_increase_cooldown");
  positive(d.smallMobHealthIncreaseCooldown, 10, "small_mob_health_increase_cooldown");
  positive(d.miniBossHealthIncreaseCooldown, 10, "miniboss_health_increase_cooldown");
  if (d.mobSpawnQueueTimer < 0) {
    r.Report(pp + ".mob.mob_spawn_queue_timer", "negative; the default is used");
    d.mobSpawnQueueTimer = 0.5f;
  }
  return d;
}

// Appends to SpawnerData and CoopWaveDatas without clearing them, so positions match arenas and
// waves only when the tables start out empty, as they do in EnemySections::Read.
void ReadSpawnerSection(Reader& r, const Json& section, EnemySections& out) {
  if (!section.is_object()) {
    r.Report("spawner", "not an object");
    return;
  }
  if (auto it = section.find("spawners"); it != section.end()) {
    if (!it->is_array()) {
      r.Report("spawner.spawners", "not an array");
    } else {
      // The sections are kept for the process: their lists are built to size.
      out.SpawnerData.reserve(it->size());
      for (size_t i = 0; i < it->size(); ++i) {
        const std::string path = "spawner.spawners[" + std::to_string(i) + "]";
        if (!(*it)[i].is_object()) {
          r.Report(path, "not an object; defaults used");
          // A bad entry must still fill its slot, as SpawnerFor looks tunings up by position.
          // Skipping entry 2 would give arena 2 the tuning meant for arena 3 and shift the later
          // ones as well.
          out.SpawnerData.emplace_back();
          continue;
        }
        out.SpawnerData.push_back(ReadSpawner(r, (*it)[i], path));
      }
    }
  }
  // Also reached when "spawners" is absent or not an array. With 5 entries, arenas 5 to 11 get
  // entry 4 from SpawnerFor; with none, it hands out the defaults.
  if (out.SpawnerData.size() < EnemySections::ARENA_COUNT)
    r.Report("spawner.spawners", "fewer entries than arenas; later arenas use the last entry");
  // The co-op table is optional: an absent value or one that is not an array leaves it untouched,
  // without a report.
  if (auto it = section.find("coop_data"); it != section.end() && it->is_array()) {
    out.CoopWaveDatas.reserve(it->size());
    for (size_t i = 0; i < it->size(); ++i) {
      const std::string path = "spawner.coop_data[" + std::to_string(i) + "]";
      const Json& w = (*it)[i];
      CoopWaveData d;
      if (w.is_object()) {
        // No limits are passed for the wave fields, so the type-wide bounds of Lowest and Highest
        // apply.
        r.Num(&w, "monster_count", d.monster_count, path);
        r.Num(&w, "fastmonster_count", d.fastmonster_count, path);
        r.Num(&w, "miniboss_count", d.miniboss_count, path);
        r.Num(&w, "boss_count", d.boss_count, path);
        r.Num(&w, "monster_hp", d.monster_hp, path);
        r.Num(&w, "fastmonster_hp", d.fastmonster_hp, path);
        r.Num(&w, "miniboss_hp", d.miniboss_hp, path);
        r.Num(&w, "boss_hp", d.boss_hp, path);
        r.Num(&w, "monster_laptime", d.monster_laptime, path);
        r.Num(&w, "fastmonster_laptime", d.fastmonster_laptime, path);
        r.Num(&w, "miniboss_laptime", d.miniboss_laptime, path);
        r.Num(&w, "boss_laptime", d.boss_laptime, path);
        r.Num(&w, "key_count", d.key_count, path);
      } else {
        r.Report(path, "not an object");
      }
      // Pushed for a bad element too, as a default-built wave, so the waves after it keep their
      // position.
      out.CoopWaveDatas.push_back(d);
    }
  }
}

// Files each record under its own "index", not its place in the list. The table gets one slot per
// list element, at most nine, and an index must lie below that size: in a list of three, index 5
// is refused although nine boss kinds exist. Assigning the table also drops what an earlier read
// had put there.
void ReadBosses(Reader& r, const Json& section, EnemySections& out) {
  if (!section.is_array()) {
    r.Report("bosses", "not an array");
    return;
  }
  // Only nine boss models exist, whatever the catalogue's length.
  out.Bosses.assign(std::min<size_t>(section.size(), EnemySections::BOSS_KIND_COUNT), std::nullopt);
  // Runs past the ninth element too, because a record's place says nothing about its index: the
  // tenth element may still fill slot 3.
  for (size_t i = 0; i < section.size(); ++i) {
    const std::string path = "bosses[" + std::to_string(i) + "]";
    const Json& b = section[i];
    if (!b.is_object()) {
      r.Report(path, "not an object");
      continue;
    }
    EnemyScriptableObject rec;
    rec.enemyType = core::EnemyType::Boss;
    r.Text(b, "name", rec.name);
    r.Text(b, "description", rec.description);
    r.Text(b, "id", rec.id);
    // Starts at -1 so that a missing, null or non-numeric "index" fails the range test below
    // instead of landing on slot 0.
    int32_t index = -1;
    r.Num(&b, "index", index, path);
    if (index < 0 || index >= static_cast<int32_t>(out.Bosses.size())) {
      r.Report(path + ".index", "outside the boss kinds; record left out");
      continue;
    }
    // The first record of an index wins here, whereas the unit and hero tables of the lobby
    // configuration keep the later one.
    if (out.Bosses[index]) {
      r.Report(path + ".index", "repeated; record left out");
      continue;
    }
    rec.index = index;
    out.Bosses[index] = std::move(rec);
  }
}

// Filters a pool down to the ids found in `known`, keeping their order and any repeats; the result
// may be empty. `known` must be complete before the call, or valid ids would be dropped as
// unknown.
std::vector<std::string> Ids(Reader& r, const Json& arr, const std::string& path,
                             const std::map<std::string, Modifier>& known) {
  std::vector<std::string> ids;
  for (const auto& e : arr) {
    if (!e.is_string()) {
      r.Report(path, "holds a value that is not a text");
      continue;
    }
    std::string id = e.get<std::string>();
    if (!known.count(id)) {
      r.Report(path, "unknown modifier id \"" + id + "\" left out");
      continue;
    }
    ids.push_back(std::move(id));
  }
  return ids;
}

// Checks the required members first, then fills the modifier dictionary and only then the groups,
// since Ids tests each pool against that dictionary. A bad number or an unknown id is merely
// reported; a missing part or a repeat goes through `fail`.
void ReadGameModifiers(Reader& r, const Json& section, EnemySections& out) {
  // Any missing required part fails the whole section: no modifiers then.
  auto fail = [&](const std::string& what) {
    r.Report("game_modifiers", what + "; arena modifiers are off");
    out.ArenaModifierDictionary.clear();
    out.ArenaGroupsList.clear();
    out.CoopArenaModifierPool.reset();
  };
  // `fail` returns void, so `return fail(...)` reports, empties the tables and leaves in one
  // statement.
  if (!section.is_object()) return fail("not an object");
  const Json* config = r.Obj(section, "config");
  auto mods = section.find("modifiers");
  if (mods == section.end() || !mods->is_array()) return fail("\"modifiers\" missing");
  if (!config) return fail("\"config\" missing");
  auto enabled = config->find("enabled_on_coop");
  if (enabled == config->end() || !enabled->is_boolean()) return fail("\"config.enabled_on_coop\" missing");
  auto groups = config->find("arena_groups");
  if (groups == config->end() || !groups->is_array()) return fail("\"config.arena_groups\" missing");
  out.ModifiersEnabledAtCoop = enabled->get<bool>();
  for (size_t i = 0; i < mods->size(); ++i) {
    const std::string path = "game_modifiers.modifiers[" + std::to_string(i) + "]";
    const Json& m = (*mods)[i];
    if (!m.is_object()) return fail(path + " not an object");
    Modifier mod;
    r.Text(m, "id", mod.ID);
    r.Num(&m, "modifier_type", mod.Type, path);
    r.Text(m, "desc", mod.Description);
    r.Text(m, "name", mod.Name);
    r.Text(m, "icon_asset", mod.addressableReference);
    auto props = m.find("props");
    if (props == m.end() || !props->is_array()) return fail(path + ".props missing");
    for (const auto& p : *props) {
      std::string key;
      float value = 0;
      if (p.is_object()) {
        r.Text(p, "key", key);
        r.Num(&p, "value", value, path + ".props");
      }
      // emplace never overwrites, and its false result ends the whole section. Two props with the
      // same key but the values 1 and 2 therefore empty the tables rather than letting one value
      // win.
      if (!mod.modifierValues.emplace(key, value).second) return fail(path + ".props repeats \"" + key + "\"");
    }
    // `mod` is copied into the dictionary, not moved, so its ID is still intact for the message
    // when the insert is refused.
    if (!out.ArenaModifierDictionary.emplace(mod.ID, mod).second) return fail(path + " repeats id " + mod.ID);
  }
  // Only an identical pair counts as a repeat: 0 to 3 given twice fails the section, while 0 to 3
  // beside 2 to 5 passes. Groups may therefore overlap.
  std::set<std::pair<int, int>> seen;
  out.ArenaGroupsList.reserve(groups->size());
  for (size_t i = 0; i < groups->size(); ++i) {
    const std::string path = "game_modifiers.config.arena_groups[" + std::to_string(i) + "]";
    const Json& g = (*groups)[i];
    if (!g.is_object()) return fail(path + " not an object");
    ArenaGroups grp;
    r.Num(&g, "arena_begin", grp.ArenaBegin, path);
    r.Num(&g, "arena_end", grp.ArenaEnd, path);
    if (auto pool = g.find("modifier_pool"); pool != g.end() && pool->is_array())
      grp.modifierIDList = Ids(r, *pool, path + ".modifier_pool", out.ArenaModifierDictionary);
    if (!seen.insert({grp.ArenaBegin, grp.ArenaEnd}).second) return fail(path + " repeats its arena range");
    out.ArenaGroupsList.push_back(std::move(grp));
  }
  // Optional, unlike the members checked above. The result keeps absent apart from empty: without
  // an array the optional is not set, while [] sets it to an empty list.
  if (auto pool = config->find("coop_modifier_pool"); pool != config->end() && pool->is_array())
    out.CoopArenaModifierPool = Ids(r, *pool, "game_modifiers.config.coop_modifier_pool", out.ArenaModifierDictionary);
}

}  // namespace

// Has no failure result: a document that is not an object gives empty tables and one error, and
// callers learn of problems from `errors` alone.
EnemySections EnemySections::Read(const nlohmann::ordered_json& document) {
  EnemySections out;
  Reader r{out.errors};
  if (!document.is_object()) {
    r.Report("document", "not an object");
    return out;
  }
  // An absent section is not an error. The sections do not use each other's tables, so each can
  // also be read on its own through its member function.
  if (auto it = document.find("spawner"); it != document.end()) out.ReadSpawnerSection(*it);
  if (auto it = document.find("bosses"); it != document.end()) out.ReadBossSection(*it);
  if (auto it = document.find("game_modifiers"); it != document.end()) out.ReadGameModifierSection(*it);
  return out;
}

void EnemySections::ReadSpawnerSection(const nlohmann::ordered_json& section) {
  Reader r{errors};
  // The qualified name is needed: inside the class, the plain one finds this member function and
  // hides the free function.
  core::lobby::ReadSpawnerSection(r, section, *this);
}

void EnemySections::ReadBossSection(const nlohmann::ordered_json& section) {
  Reader r{errors};
  ReadBosses(r, section, *this);
}

void EnemySections::ReadGameModifierSection(const nlohmann::ordered_json& section) {
  Reader r{errors};
  ReadGameModifiers(r, section, *this);
}

// Starts at 11 and only goes down: groups beginning at 6 and 3 give 3, and a lone group beginning
// at 20 still gives 11.
int EnemySections::GetModifierPoolBeginArena() const {
  int begin = ARENA_COUNT - 1;
  for (const auto& g : ArenaGroupsList) begin = std::min(begin, static_cast<int>(g.ArenaBegin));
  return begin;
}

// Returns a reference into SpawnerData, which goes stale when that vector changes, or to a static
// that outlives the call. A negative index counts as arena 0.
const SpawnerScriptableObject& EnemySections::SpawnerFor(int arenaIndex) const {
  static const SpawnerScriptableObject defaults;
  if (SpawnerData.empty()) return defaults;
  if (arenaIndex < 0) arenaIndex = 0;
  if (arenaIndex >= static_cast<int>(SpawnerData.size())) return SpawnerData.back();
  return SpawnerData[arenaIndex];
}

}  // namespace core::lobby
