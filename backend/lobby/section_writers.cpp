/*
 * Loads the sections of a lobby configuration document into the shared content tables, for the
 * phone or the match server. An entry point walks a fixed section order, checks each value's JSON
 * kind where the section asks for it, and hands the value to a writer that parses it and fills
 * `tables_`. Some writers go through the core readers, which collect unreadable records as
 * warnings; others read key by key and throw at the first bad value. The entry points turn a throw
 * into an error naming the section, and nothing already written is rolled back. The unit and hero
 * writers also leave parsed value lines behind, which their info writers take when handed the same
 * JSON object.
 */
#include "backend/lobby/section_writers.h"

#include <algorithm>
#include <set>

#include "core/lobby/lobby_configuration.h"
#include "backend/lobby/section_reads.h"
#include "platform/base/json.h"
#include "platform/base/log.h"

namespace backend::lobby {
namespace {

using Json = nlohmann::ordered_json;
namespace pj = platform::json;
using namespace section_reads;

// Brings a table of shared records to `n` slots: a table of another length is
// made anew (empty slots), so an unchanged count keeps every record.
template <class T>
void Renew(std::vector<std::shared_ptr<T>>& table, size_t n) {
  // Going from 3 records to 4 gives four null slots, not three records and a gap, so a writer that
  // skips a bad record after a resize leaves null there.
  if (table.size() != n) table.assign(n, nullptr);
}

// Makes the record on first use and otherwise hands back the existing one, so a rewrite changes
// the object that other holders of the pointer already see. `i` must be below the table's size;
// callers run Renew first.
template <class T>
T& Slot(std::vector<std::shared_ptr<T>>& table, size_t i) {
  if (!table[i]) table[i] = std::make_shared<T>();
  return *table[i];
}

// A card slot without a record gets its own copy of the template, so two
// such slots never share one record.
template <class T>
T& CardSlot(std::vector<std::shared_ptr<T>>& table, size_t i, const T& empty) {
  // The template is copied just once, when the slot is empty. A later write finds the card as it
  // was and changes the fields it assigns, leaving the others alone.
  if (!table[i]) table[i] = std::make_shared<T>(empty);
  return *table[i];
}

// Assigns each deck whole into its slot. With an unchanged deck count the record objects stay and
// their contents are replaced; with another count they are new objects.
void FillDeckTable(std::vector<std::shared_ptr<BotDeckSO>>& table, const std::vector<BotDeckSO>& decks) {
  Renew(table, decks.size());
  for (size_t i = 0; i < decks.size(); ++i) Slot(table, i) = decks[i];
}

}  // namespace

// Keeps a reference to `tables`, so the tables must outlive the writers.
LobbySectionWriters::LobbySectionWriters(LobbyTables& tables, LobbyRole role) : tables_(tables), role_(role) {}

// Appends without clearing. The three entry points clear the list when they start, so writers
// called directly pile up their warnings across calls.
void LobbySectionWriters::Warn(std::vector<platform::Error> errors) {
  for (auto& e : errors) {
    platform::log::Warn("lobby configuration: {}", e.message);
    warnings_.push_back(std::move(e));
  }
}

// Reads the whole list before touching a table, then fills three tables that share one index:
// record, model and card of a unit all sit at its position in the list. The loop relies on the
// reader giving `records` one slot per list entry, empty for a record it left out.
void LobbySectionWriters::WriteUnitData(const Json& unitsData) {
  Array(unitsData, "units");
  std::vector<std::optional<core::lobby::UnitSerializable>> records;
  std::map<int32_t, std::vector<core::lobby::UnitSpecsSerializable>> specs;
  std::vector<platform::Error> errors;
  core::lobby::ReadUnitSection(unitsData, records, specs, errors);
  Warn(std::move(errors));
  // The address is an identity for the list: WriteUnitInfoData compares it with its own argument
  // and does not read through it. An equal list at another address does not match.
  unitSpecSource_ = &unitsData;
  unitSpecs_ = std::move(specs);

  LobbyTables& t = tables_;
  const size_t n = unitsData.size();
  // With an unchanged count the earlier entries stay, so a record skipped below keeps the data its
  // slot had from the previous write.
  if (t.UnitData.size() != n) t.UnitData.assign(n, std::nullopt);
  Renew(t.Units, n);
  if (t.UnitCardData.size() != n) t.UnitCardData = ResizeArray(t.UnitCardData, static_cast<int>(n));
  for (size_t i = 0; i < n; ++i) {
    if (!records[i]) continue;  // left out by the reader, with its key path
    const core::lobby::UnitSerializable& unit = *records[i];
    t.UnitData[i] = unit;
    Slot(t.Units, i).model = core::lobby::MakeUnitModelRecord(unit);
    UnitCardSO& card = CardSlot(t.UnitCardData, i, t.EMPTY_UNIT_MODEL);
    const int32_t rank = core::lobby::GetStartingRank(unit.rarity).value();  // checked by the reader
    card.Index = static_cast<int32_t>(i);
    card.Name = unit.name;
    card.CardRarity = static_cast<core::Rarity>(unit.rarity);
    card.StartingRank = rank;
    // On the phone every write puts the current rank back to the starting rank, so a rank stored
    // in the card earlier is overwritten here.
    if (role_ == LobbyRole::Phone) card.Rank = rank;
    card.localized_name = unit.localized_name;
    card.factionId = unit.faction_id;
    // The card's picture is named by the kind's content id in the atlases.
    if (card.renderedImageName.empty()) card.renderedImageName = unit.id;
  }
}

// Gives the unit value lines to the tables. After WriteUnitData on the same JSON object they are
// moved over, which saves a second parse and a second round of the same warnings; any other object
// is read afresh.
void LobbySectionWriters::WriteUnitInfoData(const Json& unitSpecData) {
  Array(unitSpecData, "units");
  tables_.UnitSpecList.clear();
  if (unitSpecSource_ == &unitSpecData) {
    tables_.UnitSpecList = std::move(unitSpecs_);
  } else {
    // `records` is filled because the reader wants somewhere to put them, then dropped: this
    // writer stores the value lines alone.
    std::vector<std::optional<core::lobby::UnitSerializable>> records;
    std::vector<platform::Error> errors;
    core::lobby::ReadUnitSection(unitSpecData, records, tables_.UnitSpecList, errors);
    Warn(std::move(errors));
  }
  // The move above leaves `unitSpecs_` without dependable content, so the address is forgotten
  // with it. A second call with the same list therefore parses it again.
  unitSpecSource_ = nullptr;
}

// Follows the same pattern as WriteUnitData: read everything, remember the list's address for
// WriteHeroInfoData, then fill record, hero object and card at the same index.
void LobbySectionWriters::WriteHeroData(const Json& heroesData) {
  Array(heroesData, "heroes");
  std::vector<std::optional<core::lobby::HeroSerializable>> records;
  std::map<int32_t, std::vector<core::lobby::HeroSpecsSerializable>> specs;
  std::vector<platform::Error> errors;
  core::lobby::ReadHeroSection(heroesData, records, specs, errors);
  Warn(std::move(errors));
  heroSpecSource_ = &heroesData;
  heroSpecs_ = std::move(specs);

  LobbyTables& t = tables_;
  const size_t n = heroesData.size();
  Renew(t.Heroes, n);
  if (t.HeroData.size() != n) t.HeroData.assign(n, std::nullopt);
  if (t.HeroCardData.size() != n) t.HeroCardData = ResizeArray(t.HeroCardData, static_cast<int>(n));
  for (size_t i = 0; i < n; ++i) {
    if (!records[i]) continue;
    const core::lobby::HeroSerializable& r = *records[i];
    t.HeroData[i] = r;
    HeroScriptableObject& h = Slot(t.Heroes, i);
    h.id = r.id;
    h.index = r.index;
    h.name = r.name;
    h.description = r.description;
    h.rarity = static_cast<core::Rarity>(r.rarity);
    h.cooldown = r.cooldown;
    h.cooldownUpgrade = r.upgrade_cooldown;
    // In these type fields 1 sets the percentage flag and any other number clears it. An upgrade
    // of 5 with type 1 is stored as 5 with the flag true; the number itself is not converted.
    h.coolDownUpgradePercentage = r.upgrade_cooldown_type == 1;
    h.active = r.status == 1;
    h.trophyLevel = r.trophy_level;
    h.arena = r.arena;
    h.localized_name = r.localized_name;

    HeroCardSO& card = CardSlot(t.HeroCardData, i, t.EMPTY_HERO_MODEL);
    const int32_t rank = core::lobby::GetStartingRank(r.rarity).value();
    card.Index = static_cast<int32_t>(i);
    card.Name = r.name;
    card.CardRarity = h.rarity;
    card.StartingRank = rank;
    if (role_ == LobbyRole::Phone) card.Rank = rank;
    card.localized_name = r.localized_name;
    // Fills in the id just where no image name is set, so a name that came with the template or
    // from an earlier write wins.
    if (card.renderedImageName.empty()) card.renderedImageName = r.id;

    // An effect the record does not carry leaves its fields as they were.
    auto effect = [](const std::optional<core::lobby::HeroEffectSerializable>& e, bool& is, std::string& name,
                     float& duration, float& durationUpgrade, bool& durationUpgradePercentage, float& value,
                     bool& valuePercentage, float& upgrade, bool& upgradePercentage) {
      if (!e) return;
      is = true;
      name = e->name;
      duration = e->duration;
      durationUpgrade = e->duration_upgrade;
      durationUpgradePercentage = e->duration_upgrade_type == 1;
      value = e->value;
      valuePercentage = e->value_type == 1;
      upgrade = e->value_upgrade;
      upgradePercentage = e->value_upgrade_type == 1;
    };
    // The three calls map the record's effects onto three parallel sets of fields. Arguments are
    // matched by position and neighbours such as duration and its upgrade are both floats, so a
    // swapped pair would still compile.
    effect(r.effect1, h.isEffect1, h.effectName, h.duration, h.durationUpgrade, h.durationUpgradePercentage, h.effect,
           h.effectPercentage, h.effectUpgrade, h.effectUpgradePercentage);
    effect(r.effect2, h.isEffect2, h.effect2Name, h.duration2, h.duration2Upgrade, h.duration2UpgradePercentage,
           h.effect2, h.effect2Percentage, h.effect2Upgrade, h.effect2UpgradePercentage);
    effect(r.effect3, h.isEffect3, h.effect3Name, h.duration3, h.duration3Upgrade, h.duration3UpgradePercentage,
           h.effect3, h.effect3Percentage, h.effect3Upgrade, h.effect3UpgradePercentage);
  }
}

// The hero counterpart of WriteUnitInfoData: moves the lines kept by WriteHeroData if the address
// matches, otherwise parses the list again and reports its warnings.
void LobbySectionWriters::WriteHeroInfoData(const Json& heroSpecData) {
  Array(heroSpecData, "heroes");
  tables_.HeroSpecList.clear();
  if (heroSpecSource_ == &heroSpecData) {
    tables_.HeroSpecList = std::move(heroSpecs_);
  } else {
    std::vector<std::optional<core::lobby::HeroSerializable>> records;
    std::vector<platform::Error> errors;
    core::lobby::ReadHeroSection(heroSpecData, records, tables_.HeroSpecList, errors);
    Warn(std::move(errors));
  }
  heroSpecSource_ = nullptr;
}

// One section feeds two tables: spawner records are assigned into their slots, while the co-op
// waves are replaced as a whole.
void LobbySectionWriters::WriteSpawnerData(const Json& spawnerData) {
  core::lobby::EnemySections read;
  read.ReadSpawnerSection(spawnerData);
  Warn(std::move(read.errors));
  Renew(tables_.SpawnerData, read.SpawnerData.size());
  for (size_t i = 0; i < read.SpawnerData.size(); ++i) Slot(tables_.SpawnerData, i) = read.SpawnerData[i];
  tables_.CoopWaveDatas = std::move(read.CoopWaveDatas);
}

void LobbySectionWriters::WriteCriticalDamageData(const Json& data) {
  if (data.is_null()) return;  // the phone's "resources" is absent or of another kind
  // The path has to begin with the key the caller is working on, because WriteError adds the key
  // to any message that does not start with it. Using "resources" for the match server would give
  // "critical_damage_data: resources.base_critical_rate: ...".
  const std::string path = role_ == LobbyRole::MatchServer ? "critical_damage_data" : "resources";
  // An absent or null key gives the default rather than keeping the table's value:
  // {"base_critical_rate": 8} stores 200 and 8. A value of the wrong kind throws, and if that is
  // the rate, the damage is already stored.
  tables_.BaseCriticalDamage = Optional<int32_t>(data, "base_critical_damage", 200, path);
  tables_.BaseCriticalRate = Optional<int32_t>(data, "base_critical_rate", 5, path);
}

void LobbySectionWriters::WriteBotDecksData(const Json& botDecksData) {
  core::lobby::BotSections read;
  read.ReadBotDecks(botDecksData);
  Warn(std::move(read.errors));
  FillDeckTable(tables_.BotDecks, read.BotDecks);
}

// The role selects how the reader treats the decks; storing them is the same for both, and the
// result goes to a table separate from the plain bot decks.
void LobbySectionWriters::WriteGameModeDecksData(const Json& data) {
  core::lobby::BotSections read;
  read.ReadGameModeDecks(data, role_ == LobbyRole::MatchServer ? core::lobby::BotDeckReader::MatchServer
                                                               : core::lobby::BotDeckReader::Phone);
  Warn(std::move(read.errors));
  FillDeckTable(tables_.GameModeBotDecks, read.GameModeBotDecks);
}

// Writes a few fields into each boss and leaves the rest of an existing record as it was. A boss
// the reader left out is skipped without shifting the others.
void LobbySectionWriters::WriteBossData(const Json& bossesData) {
  core::lobby::EnemySections read;
  read.ReadBossSection(bossesData);
  Warn(std::move(read.errors));
  Renew(tables_.Bosses, read.Bosses.size());
  for (size_t i = 0; i < read.Bosses.size(); ++i) {
    if (!read.Bosses[i]) continue;
    EnemyScriptableObject& boss = Slot(tables_.Bosses, i);
    boss.name = read.Bosses[i]->name;
    boss.id = read.Bosses[i]->id;
    boss.description = read.Bosses[i]->description;
    // The index is the list position, not a value from the record. If the second of three bosses
    // is left out, the others still get 0 and 2, matching their slots.
    boss.index = static_cast<int32_t>(i);
    boss.enemyType = core::EnemyType::Boss;
  }
}

// The checks come before the clear, so a missing or wrongly typed list on the phone throws with
// the former rewards intact. On the match server the same case leaves the table empty and is no
// error.
void LobbySectionWriters::WriteCoOpRewardInfos(const Json& resources) {
  const std::string path = "resources.coop_endgame_rewards";
  Object(resources, "resources");
  // The phone needs the list; the match server takes one only when it is one.
  if (role_ == LobbyRole::Phone) Required<pj::Array>(resources, "coop_endgame_rewards", "resources");
  tables_.CoOpRewardInfoDatas.clear();
  auto it = resources.find("coop_endgame_rewards");
  if (it == resources.end() || !it->is_array()) return;
  tables_.CoOpRewardInfoDatas.reserve(it->size());
  // An entry that is not an object still adds a default reward, so rewards keep their list
  // positions: [{"gold": 50}, 7] gives two rewards, the second with its defaults.
  for (size_t i = 0; i < it->size(); ++i) {
    const Json& entry = (*it)[i];
    CoOpRewardInfoData reward;
    if (entry.is_object()) {
      reward.gold = Optional<int32_t>(entry, "gold", 0, At(path, i));
      // Text accepts any JSON kind, so a chest written as the number 3 is stored as "3", and a
      // missing one as an empty string.
      reward.chestId = Text(entry, "chest");
    }
    tables_.CoOpRewardInfoDatas.push_back(std::move(reward));
  }
}

// The threshold is required and read first; when it is missing the throw leaves the milestones
// untouched. The milestones are optional: anything but an array clears them, and the array's
// entries are not checked here.
void LobbySectionWriters::WriteArenaMileStoneData(const Json& resources) {
  tables_.LeagueTrophyThreshold = Required<int32_t>(resources, "league_trophy_threshold", "resources");
  auto it = resources.find("arena_trophy_thresholds");
  if (it != resources.end() && it->is_array())
    tables_.MileStoneData = *it;
  else
    tables_.MileStoneData.reset();
}

void LobbySectionWriters::WriteGameModeEventsData(const Json& events) {
  Array(events, "events");
  // Built aside and swapped in whole: the map is never left half-filled.
  std::map<std::string, GameModeEventServerData> datas;
  for (size_t i = 0; i < events.size(); ++i) {
    const std::string path = At(std::string("events"), i);
    const Json& e = Object(events[i], path);
    GameModeEventServerData d;
    // An id may be a number or a string, and both end up as text, so 7 and "7" count as the same
    // event. A missing id becomes an empty string, which makes a second event without an id a
    // repeat.
    d.GameModeEventId = Text(e, "id");
    d.GameModeEventType = Optional<int32_t>(e, "type", 0, path);
    d.GameModeEventModifierType = Optional<int32_t>(e, "modifier_type", 0, path);
    d.CriticalDamage = Optional<int32_t>(e, "critical_damage", 200, path);
    d.CriticalRate = Optional<int32_t>(e, "critical_rate", 5, path);
    d.GameModeEventCardLevelCap = Optional<int32_t>(e, "card_level", 0, path);
    d.ArenaIndex = Optional<int32_t>(e, "arena", 0, path);
    // emplace refuses an existing key, which is how a repeat is found. The throw happens before
    // the assignment below, so the table keeps the former events.
    if (!datas.emplace(d.GameModeEventId, d).second)
      Fail(At(path, "id"), "\"" + d.GameModeEventId + "\" repeats an earlier event");
  }
  tables_.GameModeEventServerDatas = std::move(datas);
}

// A value without a "conditions" array changes nothing and raises no error: the former conditions
// stay in force.
void LobbySectionWriters::WriteLeaderBotSystemConfig(const Json& data) {
  auto conditions = data.is_object() ? data.find("conditions") : data.end();
  if (!data.is_object() || conditions == data.end() || !conditions->is_array()) return;
  core::lobby::BotSections read;
  read.ReadLeaderBotSystemConfig(data);
  Warn(std::move(read.errors));
  tables_.leaderBotMatchingConditions = std::move(read.leaderBotMatchingConditions);
}

void LobbySectionWriters::WriteFactionConfigData(const Json& data) {
  FactionConfig& c = tables_.FactionConfig;
  // Absence switches the feature off and leaves the other fields at their last values.
  if (data.is_null()) {
    c.enabled = false;
    return;
  }
  const std::string path = "faction_config";
  // Collected in a fresh object and moved over at the end, so a bad field throws with the old
  // configuration still whole. Keys left out take the defaults given here, not the previous
  // values. The first read also rejects a section that is not an object.
  FactionConfig read;
  read.enabled = Optional<bool>(data, "enabled", false, path);
  read.pickedFactionId = Optional<std::string>(data, "picked_faction", "", path);
  read.pickedSkillId = Optional<std::string>(data, "picked_skill", "", path);
  read.lastEditTime = Optional<int64_t>(data, "last_edit_time", 0, path);
  read.schedule = Optional<int64_t>(data, "schedule", 0, path);
  c = std::move(read);
}

void LobbySectionWriters::WriteFactionData(const Json& data) {
  Array(data, "faction_data");
  std::map<std::string, FactionData> factions;
  for (size_t i = 0; i < data.size(); ++i) {
    const std::string path = At(std::string("faction_data"), i);
    const Json& e = Object(data[i], path);
    FactionData f;
    // "units" must be present and an array, though it may be empty. Each unit must be an object,
    // while its name and id may be of any kind or missing.
    const Json& units = *Required<pj::Array>(e, "units", path);
    for (size_t k = 0; k < units.size(); ++k) {
      const Json& unit = Object(units[k], At(At(path, "units"), k));
      f.nameIdPairs.emplace_back(Text(unit, "name"), Text(unit, "id"));
    }
    f.name = Optional<std::string>(e, "name", "", path);
    f.description = Optional<std::string>(e, "description", "", path);
    f.displayIndex = Optional<int32_t>(e, "display_index", 0, path);
    f.id = Optional<std::string>(e, "id", "", path);
    // The id is copied first because `f` is moved into the map, and the error message still needs
    // the id if the insertion is refused. Two factions without an id both read as "" and so
    // collide.
    const std::string id = f.id;
    if (!factions.emplace(id, std::move(f)).second) Fail(At(path, "id"), "\"" + id + "\" repeats an earlier faction");
  }
  tables_.Factions = std::move(factions);
}

// Builds the skills aside, like the factions, so one bad entry leaves the former table in place.
// The list and a key inside each entry are both called "skill_data", hence paths such as
// skill_data[0].skill_data.pvp.value.effects[2].amount.
void LobbySectionWriters::WriteFactionSkillData(const Json& data) {
  Array(data, "skill_data");
  std::map<std::string, FactionSkillData> skills;
  for (size_t i = 0; i < data.size(); ++i) {
    const std::string path = At(std::string("skill_data"), i);
    const Json& e = Object(data[i], path);
    FactionSkillData s;
    s.id = Optional<std::string>(e, "id", "", path);
    s.name = Optional<std::string>(e, "name", "", path);
    s.description = Optional<std::string>(e, "description", "", path);
    // The number is cast directly, so the enum's numbering has to agree with the numbers used in
    // the configuration.
    s.behaviour = static_cast<core::FactionSkillType>(Optional<int32_t>(e, "type", 0, path));
    // The inner block is optional as a whole. Once it is there, both "pvp" and "coop" are
    // required, each with a "value" object holding an "effects" array; without it both sides keep
    // their defaults.
    if (auto it = e.find("skill_data"); it != e.end() && !it->is_null()) {
      const std::string sidePath = At(path, "skill_data");
      // Reads one side into `out`. The description sits beside "value", while duration and effects
      // sit inside it, which is why the two use different error paths.
      auto side = [&](const char* name, core::lobby::FactionSkillSubData& out) {
        const std::string at = At(sidePath, name);
        const Json& sub = *Required<pj::Object>(Object(*it, sidePath), name, sidePath);
        const Json& value = *Required<pj::Object>(sub, "value", at);
        out.description = Optional<std::string>(sub, "description", "", at);
        out.duration = Optional<float>(value, "duration", 0, At(at, "value"));
        const Json& effects = *Required<pj::Array>(value, "effects", At(at, "value"));
        for (size_t k = 0; k < effects.size(); ++k) {
          const std::string ep = At(At(At(at, "value"), "effects"), k);
          out.values.push_back({Optional<int32_t>(effects[k], "type", 0, ep), Optional<float>(effects[k], "amount", 0, ep)});
        }
      };
      side("pvp", s.pvpSkillValues);
      side("coop", s.coopSkillValues);
    }
    const std::string id = s.id;
    if (!skills.emplace(id, std::move(s)).second) Fail(At(path, "id"), "\"" + id + "\" repeats an earlier skill");
  }
  tables_.FactionSkills = std::move(skills);
}

void LobbySectionWriters::WriteGameModifierData(const Json& data) {
  core::lobby::EnemySections read;
  read.ReadGameModifierSection(data);
  Warn(std::move(read.errors));
  tables_.ModifiersEnabledAtCoop = read.ModifiersEnabledAtCoop;
  tables_.ArenaModifierDictionary = std::move(read.ArenaModifierDictionary);
  // The clear is needed because emplace keeps an existing entry: without it, a group from the
  // previous load would win over a new one with the same range.
  tables_.ArenaGroupsMap.clear();
  for (auto& group : read.ArenaGroupsList) {
    // Groups are keyed by their exact begin and end. Ranges 1 to 5 and 1 to 6 are separate entries
    // even though they overlap; for two groups of 1 to 5 the first stays and the second is dropped
    // without an error.
    const std::pair<int32_t, int32_t> key{group.ArenaBegin, group.ArenaEnd};
    tables_.ArenaGroupsMap.emplace(key, std::move(group));
  }
  tables_.CoopArenaModifierPool = std::move(read.CoopArenaModifierPool);
}

namespace {

// A list section: a JSON array of objects.
const Json& ListOfObjects(const Json& v, const char* key) {
  // Checks every entry before the writer starts, so a stray string at the end of a list fails the
  // section with its tables untouched, as in "units[3]: expected object, got string". It returns
  // the very object it was given, which keeps the address comparison of the info writers working.
  Array(v, key);
  for (size_t i = 0; i < v.size(); ++i) Object(v[i], At(std::string(key), i));
  return v;
}

platform::Error WriteError(const std::exception& e, const char* key) {
  // SectionError messages carry their key path; anything else gets the key.
  const std::string what = e.what();
  // With the key "events", "events[2].id: ..." stays as it is, while a library message such as
  // "bad value" becomes "events: bad value".
  const bool named = what.starts_with(key);
  return platform::Error{kSectionWriteError, named ? what : std::string(key) + ": " + what};
}

}  // namespace

platform::Result<void> LobbySectionWriters::WriteAllSections(const Json& document) {
  warnings_.clear();
  // Drops addresses kept from an earlier write, so an info writer can match just a list read
  // during this one.
  unitSpecSource_ = heroSpecSource_ = nullptr;
  if (!document.is_object()) return platform::Error{kSectionWriteError, "lobby configuration: not an object"};
  // A shared null value that stands in for an absent section or one of the wrong kind.
  static const Json kNone;
  enum class Kind { List, Object, Array, Value };
  using Writer = void (LobbySectionWriters::*)(const Json&);
  struct Step {
    const char* key;
    Kind kind;
    std::vector<std::pair<const char*, Writer>> writers;
  };
  using W = LobbySectionWriters;
  // This table, not the key order in the document, sets the order of writing. Writers of one step
  // get the same value, so the info writers find the list their data writers have just parsed;
  // they must stay second in their steps.
  static const std::vector<Step> kOrder = {
      {"units", Kind::List, {{"WriteUnitData", &W::WriteUnitData}, {"WriteUnitInfoData", &W::WriteUnitInfoData}}},
      {"heroes", Kind::List, {{"WriteHeroData", &W::WriteHeroData}, {"WriteHeroInfoData", &W::WriteHeroInfoData}}},
      {"config", Kind::Object, {{"WriteConfigData", &W::WriteConfigData}}},
      {"chests", Kind::List, {{"WriteChestData", &W::WriteChestData}}},
      {"trophy", Kind::Object, {{"WriteTrophyData", &W::WriteTrophyData}}},
      {"spawner", Kind::Value, {{"WriteSpawnerData", &W::WriteSpawnerData}}},
      {"season_pass", Kind::Object, {{"WriteSeasonPassData", &W::WriteSeasonPassData}}},
      {"news", Kind::List, {{"WriteNewsData", &W::WriteNewsData}}},
      {"mails", Kind::List, {{"WriteMailData", &W::WriteMailData}}},
      {"shop", Kind::Object, {{"WriteShopData", &W::WriteShopData}}},
      {"experience", Kind::Object, {{"WriteExperienceData", &W::WriteExperienceData}}},
      {"wiki", Kind::List, {{"WriteWikiData", &W::WriteWikiData}}},
      {"bot_decks", Kind::List, {{"WriteBotDecksData", &W::WriteBotDecksData}}},
      {"game_mode_decks", Kind::List, {{"WriteGameModeDecksData", &W::WriteGameModeDecksData}}},
      {"bosses", Kind::List, {{"WriteBossData", &W::WriteBossData}}},
      {"seven_day_rewards", Kind::Object, {{"WriteSevenDayLoginData", &W::WriteSevenDayLoginData}}},
      {"resources", Kind::Object,
       {{"WriteTipsAndTricksData", &W::WriteTipsAndTricksData},
        {"WriteArenaMileStoneData", &W::WriteArenaMileStoneData},
        {"WriteCardUpgradeMapData", &W::WriteCardUpgradeMapData},
        {"WriteAdsRelatedData", &W::WriteAdsRelatedData},
        {"WriteCoOpRewardInfos", &W::WriteCoOpRewardInfos},
        {"WritePostSurveyTrophyLimits", &W::WritePostSurveyTrophyLimits},
        {"WriteCriticalDamageData", &W::WriteCriticalDamageData}}},
      {"events", Kind::Array, {{"ParseGameModeEventsData", &W::ParseGameModeEventsData}}},
      {"career_quests", Kind::Object, {{"WriteCareerData", &W::WriteCareerData}}},
      {"matchmaking_texts", Kind::Object, {{"WriteMatchmakingTextData", &W::WriteMatchmakingTextData}}},
      {"passive_events", Kind::Array, {{"WritePassiveEventsData", &W::WritePassiveEventsData}}},
      {"faction_config", Kind::Value, {{"WriteFactionConfigData", &W::WriteFactionConfigData}}},
      {"faction_data", Kind::Array, {{"WriteFactionData", &W::WriteFactionData}}},
      {"skill_data", Kind::Array, {{"WriteFactionSkillData", &W::WriteFactionSkillData}}},
      {"game_modifiers", Kind::Object, {{"WriteGameModifierData", &W::WriteGameModifierData}}},
      {"afk_detector_config", Kind::Object, {{"WriteAfkDetectorConfigData", &W::WriteAfkDetectorConfigData}}},
  };
  for (const Step& step : kOrder) {
    auto it = document.find(step.key);
    // Without this exception a document that drops "faction_config" would leave the feature as the
    // last load set it. The null passed instead turns it off.
    const bool always = std::string_view(step.key) == "faction_config";
    if (it == document.end() && !always) continue;
    try {
      // Points at the element inside the document rather than at a copy, so its address is the
      // same for each writer of the step.
      const Json* value = it == document.end() ? &kNone : &*it;
      switch (step.kind) {
        case Kind::List: value = &ListOfObjects(*value, step.key); break;
        case Kind::Object: if (!value->is_object()) value = &kNone; break;
        case Kind::Array: if (!value->is_array()) value = &kNone; break;
        case Kind::Value: break;
      }
      // Writers of a step run one after another with no undo: if the third throws, the results of
      // the first two stay and the later ones do not run.
      for (const auto& [name, writer] : step.writers) {
        if (beforeWriter) beforeWriter(name);
        (this->*writer)(*value);
      }
    } catch (const std::exception& e) {
      return WriteError(e, step.key);
    }
  }
  return {};
}

platform::Result<void> LobbySectionWriters::WriteLightSections(const Json& payload) {
  warnings_.clear();
  // The check for "config" comes before the indexing below, since operator[] on a const JSON
  // object requires the key to exist. A payload without it counts as success with no table
  // touched.
  if (!payload.is_object() || !payload.contains("config")) return {};
  // Follows the section in progress so that the handler can name it. If "news" fails, the new
  // config is already in the tables and "mails" is not tried.
  const char* key = "config";
  try {
    if (beforeWriter) beforeWriter("WriteConfigData");
    WriteConfigData(payload["config"].is_object() ? payload["config"] : Json());
    key = "news";
    if (payload.contains("news")) {
      if (beforeWriter) beforeWriter("WriteNewsData");
      WriteNewsData(ListOfObjects(payload["news"], "news"));
    }
    key = "mails";
    if (payload.contains("mails")) {
      if (beforeWriter) beforeWriter("WriteMailData");
      WriteMailData(ListOfObjects(payload["mails"], "mails"));
    }
  } catch (const std::exception& e) {
    return WriteError(e, key);
  }
  return {};
}

// Unlike WriteAllSections, this calls the writers directly: `beforeWriter` is not run, and the
// unit and hero value lines are not handed to the tables.
platform::Result<void> LobbySectionWriters::WriteServerSections(const Json& document) {
  warnings_.clear();
  if (!document.is_object()) return platform::Error{kSectionWriteError, "lobby configuration: not an object"};
  static const Json kNone;
  // A section handed over as an object must be one.
  auto object = [](const Json& v, const char* key) -> const Json& {
    if (!v.is_object()) Fail(key, std::string("expected object, got ") + v.type_name());
    return v;
  };
  const char* key = "";
  try {
    // Besides testing for the key, this records it for the error handler, so each section has to
    // be asked about through `has` before its writer runs.
    auto has = [&](const char* k) {
      key = k;
      return document.contains(k);
    };
    if (has("units")) WriteUnitData(ListOfObjects(document["units"], key));
    if (has("heroes")) WriteHeroData(ListOfObjects(document["heroes"], key));
    if (has("spawner")) WriteSpawnerData(document["spawner"]);
    if (has("critical_damage_data")) WriteCriticalDamageData(object(document["critical_damage_data"], key));
    if (has("bot_decks")) WriteBotDecksData(ListOfObjects(document["bot_decks"], key));
    if (has("game_mode_decks")) WriteGameModeDecksData(ListOfObjects(document["game_mode_decks"], key));
    if (has("bosses")) WriteBossData(ListOfObjects(document["bosses"], key));
    // One value serves two writers, rewards first. If the milestones then fail, the new rewards
    // remain.
    if (has("resources")) {
      const Json& resources = object(document["resources"], key);
      WriteCoOpRewardInfos(resources);
      WriteArenaMileStoneData(resources);
    }
    if (has("events")) WriteGameModeEventsData(ListOfObjects(document["events"], key));
    if (has("leaderbot_system_config")) WriteLeaderBotSystemConfig(object(document["leaderbot_system_config"], key));
    // Called for its side effect of setting `key`; the result is not needed, as the writer runs
    // either way.
    has("faction_config");
    WriteFactionConfigData(document.contains("faction_config") ? document["faction_config"] : kNone);
    // For the last three sections a value of another kind is passed over and the tables keep what
    // they had, whereas the list sections above fail the whole write.
    if (has("faction_data") && document["faction_data"].is_array()) WriteFactionData(document["faction_data"]);
    if (has("skill_data") && document["skill_data"].is_array()) WriteFactionSkillData(document["skill_data"]);
    if (has("game_modifiers") && document["game_modifiers"].is_object())
      WriteGameModifierData(document["game_modifiers"]);
  } catch (const std::exception& e) {
    return WriteError(e, key);
  }
  return {};
}

}  // namespace backend::lobby
