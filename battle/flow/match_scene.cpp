#include "battle/flow/match_scene.h"

#include <algorithm>

#include <fstream>

#include "battle/abilities/attacks/ability_factories.h"
#include "battle/abilities/attacks/unit_attack.h"
#include "battle/abilities/attacks/unit_targeter.h"
#include "battle/abilities/effects/buffs_and_effects_manager.h"
#include "battle/abilities/gfx/gfx_object.h"
#include "battle/flow/network_attack_sync.h"
#include "core/constants.h"
#include "core/emoji_list.h"
#include "battle/abilities/kinds/kind_rules.h"
#include "battle/abilities/projectiles/bullet.h"
#include "battle/abilities/projectiles/merge_spells.h"
#include "battle/abilities/projectiles/stones.h"
#include "battle/abilities/projectiles/thrown_templates.h"
#include "battle/abilities/targets/enemy_adapters.h"
#include "battle/enemies/active_targets.h"
#include "battle/enemies/arena_modifier.h"
#include "battle/enemies/boss_models.h"
#include "battle/enemies/enemy_sync.h"
#include "battle/enemies/object_pooler.h"
#include "battle/enemies/spawner.h"
#include "battle/flow/base_game_manager.h"
#include "battle/units/networked_unit_manager.h"
#include "battle/units/unit.h"
#include "battle/units/unit_manager.h"
#include "platform/anim/animator.h"
#include "platform/anim/animator_controller.h"
#include "platform/base/json.h"
#include "platform/base/json_stream.h"
#include "platform/base/log.h"
#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"
#include "platform/net/network.h"
#include "platform/net/network_identity.h"
#include "platform/physics/collider.h"

namespace battle::flow {

namespace units = battle::units;
using platform::engine::GameObject;

namespace {

// The match manager's mana numbers over enemies, sent through the boards'
// networked object. A component of the manager's own object, so it lives as
// long as the manager that holds it.
class BoardsManaDisplay final : public platform::engine::Behaviour, public ManaDisplayPort {
 public:
  platform::engine::Ref<units::NetworkedUnitManager> boards;
  void SendSpawnManaValueOnEnemy(int playerIndex, platform::Vector3 position, int amount, bool isSteal) override {
    if (auto* b = boards.get()) b->SendSpawnManaValueOnEnemy(playerIndex, position, amount, isSteal);
  }
};


platform::Result<std::string> ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return platform::Fail("match_content", "cannot read " + path);
  // Straight into one string: no second copy of a large file.
  std::string text;
  in.seekg(0, std::ios::end);
  if (const auto size = in.tellg(); size > 0) text.reserve(static_cast<size_t>(size));
  in.seekg(0);
  char chunk[64 * 1024];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) text.append(chunk, static_cast<size_t>(in.gcount()));
  if (in.bad()) return platform::Fail("match_content", "cannot read " + path);
  return text;
}

// Parses the lobby document at `path` into `doc`, its "units" list handed
// to `units` item by item (the list left empty in `doc`). Answers whether
// `units` holds the list: not when the document has no "units" list to take
// (none, or not an array: `doc` holds it as it is), and not when "units"
// repeats, where the document is parsed again whole (it keeps the last).
platform::Result<bool> ReadLobbyDocument(const std::string& path, nlohmann::ordered_json& doc,
                                         core::lobby::UnitSectionReader& units) {
  auto parse = [&](auto&& how) -> platform::Result<bool> {
    std::ifstream in(path, std::ios::binary);
    if (!in) return platform::Fail("match_content", "cannot read " + path);
    auto parsed = how(in);
    if (in.bad()) return platform::Fail("match_content", "cannot read " + path);
    return parsed;
  };
  bool repeated = false;
  auto taking = parse([&](std::istream& in) -> platform::Result<bool> {
    auto read = platform::json::ParseTaking<nlohmann::ordered_json>(
        in, "units", [&units](nlohmann::ordered_json&& item) { units.Take(item); });
    if (!read.ok()) return read.error();
    doc = std::move(read.value().document);
    repeated = read.value().keys > 1;
    return read.value().keys == 1 && read.value().arrays == 1;
  });
  if (!taking.ok() || !repeated) return taking;
  units = core::lobby::UnitSectionReader();
  return parse([&](std::istream& in) -> platform::Result<bool> {
    auto read = platform::json::Parse<nlohmann::ordered_json>(in);
    if (!read.ok()) return read.error();
    doc = std::move(read.value());
    return false;
  });
}

platform::Result<nlohmann::json> ReadJson(const std::string& path) {
  auto text = ReadText(path);
  if (!text.ok()) return text.error();
  // Depth-limited: a deeply nested file cannot exhaust the stack.
  auto doc = platform::json::Parse<nlohmann::json>(text.value());
  if (!doc.ok()) return platform::Fail("match_content", path + " is not JSON (" + doc.error().message + ")");
  return std::move(doc.value());
}

constexpr const char* kLobbyFile = "lobby/lobby_config.json";
// A unit's body: its front row stands 3 from its path, which the mini boss's
// freeze aura (enemy_templates.json) reaches with this body.
constexpr float kUnitBodyRadius = 0.5f;

// Collected problems of one file, each message led by the file's name under
// the data folder so "units[4].interval: ..." says where to look.
void Collect(std::vector<platform::Error>& into, const char* file, const std::vector<platform::Error>& errors) {
  for (const auto& e : errors) into.push_back(platform::Error{e.code, std::string(file) + ": " + e.message});
}

// A load that cannot go on: the file's own reason, then what was collected
// before it (often the cause: a boss entry left out leaves its kind bare).
platform::Error Failed(const char* file, const platform::Error& cause, const std::vector<platform::Error>& collected) {
  std::string message = std::string(file) + ": " + cause.message;
  for (const auto& e : collected) message += "\n  " + e.message;
  return platform::Error{cause.code, message};
}

// The attack animation every unit model plays: idle, a one-second attack
// that fires at its event, and the looping attack of constant attackers.
std::shared_ptr<const platform::anim::AnimatorController> UnitController() {
  static const auto controller = platform::anim::AnimatorController::FromJsonText(R"({
    "parameters": [ {"name": "Attack", "type": "trigger"}, {"name": "AttackType", "type": "int"} ],
    "layers": [ { "name": "Base Layer", "defaultState": "Idle",
      "states": [ {"name": "Idle", "length": 1, "loop": true},
                  {"name": "Attack", "length": 1},
                  {"name": "ConstantAttack", "length": 1, "loop": true} ],
      "transitions": [ {"from": "Attack", "to": "Idle", "exitTime": 1.0} ] } ] })");
  return controller.ok() ? controller.value() : nullptr;
}

}  // namespace

platform::Result<MatchContent> MatchContent::Load(const std::string& dataFolder,
                                                 const std::function<void(const nlohmann::ordered_json&)>& alsoRead) {
  MatchContent c;
  {
    // The lobby document is the largest by far: parsed once, straight from
    // the file so its text is never held beside the document, its "units"
    // list (most of it) read into records item by item as it is parsed, and
    // the rest dropped once the tables are built.
    nlohmann::ordered_json lobbyDoc;
    core::lobby::UnitSectionReader unitReader;
    auto taken = ReadLobbyDocument(dataFolder + "/lobby/lobby_config.json", lobbyDoc, unitReader);
    if (!taken.ok()) return taken.error();
    auto lobby = core::lobby::LobbyConfiguration::FromJson(lobbyDoc, taken.value() ? &unitReader : nullptr);
    if (!lobby.ok()) return lobby.error();
    c.lobby = std::move(lobby.value());
    Collect(c.errors, kLobbyFile, c.lobby.errors());
    // The spawner, boss and modifier sections are in the same lobby document.
    c.enemies = core::lobby::EnemySections::Read(lobbyDoc);
    Collect(c.errors, kLobbyFile, c.enemies.errors);
    c.rewards = core::lobby::RewardSections::Read(lobbyDoc);
    Collect(c.errors, kLobbyFile, c.rewards.errors);
    if (alsoRead) alsoRead(lobbyDoc);
  }
  if (auto avatarDoc = ReadJson(dataFolder + "/visuals/avatars.json"); avatarDoc.ok()) {
    std::vector<platform::Error> avatarErrors;
    c.avatars = core::lobby::ReadAvatarRecords(avatarDoc.value(), avatarErrors);
    Collect(c.errors, "visuals/avatars.json", avatarErrors);
  } else {
    c.errors.push_back(platform::Error{avatarDoc.error().code, "visuals/avatars.json: " + avatarDoc.error().message +
                                                                   "; no avatar records"});
  }
  auto bossDoc = ReadJson(dataFolder + "/enemies/boss_models.json");
  if (!bossDoc.ok()) return bossDoc.error();
  std::vector<platform::Error> bossErrors;
  auto bosses = battle::enemies::LoadBossModels(bossDoc.value(), bossErrors);
  Collect(c.errors, "enemies/boss_models.json", bossErrors);
  if (!bosses.ok()) return Failed("enemies/boss_models.json", bosses.error(), c.errors);
  auto templateDoc = ReadJson(dataFolder + "/enemies/enemy_templates.json");
  if (!templateDoc.ok()) return templateDoc.error();
  auto templates = battle::enemies::LoadEnemyTemplates(templateDoc.value(), bosses.value());
  if (!templates.ok()) return Failed("enemies/enemy_templates.json", templates.error(), c.errors);
  c.enemyTemplates = std::move(templates.value());
  auto profileDoc = ReadJson(dataFolder + "/enemies/pool_profiles.json");
  if (!profileDoc.ok()) return profileDoc.error();
  auto profiles = battle::enemies::LoadPoolProfiles(profileDoc.value(), c.enemyTemplates,
                                                    battle::abilities::ThrownObjectTemplates());
  if (!profiles.ok()) return Failed("enemies/pool_profiles.json", profiles.error(), c.errors);
  c.poolProfiles = std::move(profiles.value());
  return c;
}

MatchOptions MatchOptionsFor(const MatchContent& content, int arenaIndex) {
  MatchOptions o;
  o.arenaIndex = arenaIndex;
  for (const auto& unit : content.lobby.UnitData()) {
    o.unitIds.push_back(unit ? unit->id : std::string());
    o.unitNames.push_back(unit ? unit->name : std::string());
  }
  for (const auto& hero : content.lobby.HeroData()) {
    o.heroIds.push_back(hero ? hero->id : std::string());
    o.heroNames.push_back(hero ? hero->name : std::string());
  }
  o.heroCount = static_cast<int>(o.heroIds.size());
  o.emojiCount = static_cast<int>(core::kEmojiCards.size());
  o.coopWaves = content.enemies.CoopWaveDatas;
  o.afkDetector.WriteConfig(content.lobby.AfkDetectorConfig());
  o.passiveEvents = content.rewards.passiveEventLobbyData;
  const core::lobby::SpawnerScriptableObject& s = content.enemies.SpawnerFor(arenaIndex);
  o.arena = ArenaSpawnerData{s.criticalRate, s.mobBaseManaReward, s.smallMobManaMultiplier, s.miniBossManaMultiplier,
                             s.bossBaseManaMultiplier};
  int id = 0;
  for (const auto& [key, m] : content.enemies.ArenaModifierDictionary) {
    o.modifiers[key] = battle::units::ArenaModifierState{id++, m.Type, m.modifierValues};
  }
  for (const auto& group : content.enemies.ArenaGroupsList) {
    if (arenaIndex >= group.ArenaBegin && arenaIndex <= group.ArenaEnd) {
      for (const auto& mid : group.modifierIDList) {
        if (o.modifiers.count(mid)) o.modifierPool.push_back(mid);
      }
      break;
    }
  }
  return o;
}

MatchScene::MatchScene(platform::engine::Runtime& runtime, const MatchContent& content, bool server, int arenaIndex)
    : runtime_(runtime), content_(content), server_(server) {
  root_ = GameObject::Create("MatchScene");
  boardContext_.role = units::NetworkRole{server, !server};
  boardContext_.random = &random_;
  boardContext_.buffs = &buffs_;
  boardContext_.attackStamp = &attackStamp_;

  abilityContext_.role = abilities::AbilityRole{server, !server};
  abilityContext_.random = &abilityRandom_;
  abilityContext_.match = &abilityMatch_;
  abilityContext_.network = &abilityNetwork_;
  abilityStatistics_.Bind(&statistics_);
  abilityContext_.statistics = &abilityStatistics_;
  enemyServices_.SetStatistics(&statistics_);
  if (server) {
    factory_ = std::make_shared<abilities::AbilityFactory>(&abilityContext_);
    builder_ = units::UnitModelBuilder(factory_);
  }
  BuildEnemies(arenaIndex);
  kindRules_ = std::make_unique<abilities::KindRules>();
  kindRules_->SetSpawner(enemyContext_.spawner);
  for (int b = 0; b < 2; ++b) BuildUnits(b);
  enemyServices_.SetBoards(unitManagers_[0].get(), unitManagers_[1].get());
  kindRules_->SetBoards(unitManagers_[0].get(), unitManagers_[1].get());
  kindSequences_ = std::make_unique<BoardKindSequences>(*kindRules_, *unitManagers_[0], *unitManagers_[1]);
  unitEvents_ = std::make_unique<UnitKindEventRouter>(*unitManagers_[0], *unitManagers_[1], kindSequences_.get());
  HeroSpellWorld heroWorld;
  heroWorld.targets = enemyContext_.targets;
  heroWorld.spawner = server ? enemyContext_.spawner : nullptr;
  heroWorld.boards = {unitManagers_[0].get(), unitManagers_[1].get()};
  heroWorld.statistics = &statistics_;
  heroWorld.heroes = &content_.lobby.HeroData();
  heroWorld.server = server;
  heroSpells_ = std::make_unique<HeroSpells>(heroWorld);
}

MatchScene::~MatchScene() {
  // The scene's objects outlive it until their Runtime destroys them. A mini
  // boss's freeze aura would then let go of the units it holds, through the
  // boards this destructor frees: it lets go now, while they are here.
  if (server_ && targets()) {
    for (int side = 0; side < 2; ++side) {
      for (const auto& entry : targets()->EnemyList(side))
        if (auto* miniBoss = dynamic_cast<battle::enemies::MiniBoss*>(entry.enemy)) miniBoss->ReleaseFrozenUnits();
    }
  }
  StopWatching(managerWatch_);
  StopWatching(boardsWatch_);
  if (BaseGameManager* m = stampedManager_.get()) m->SetAttackStamp(nullptr);
  heroSpells_.reset();
  unitEvents_.reset();
  kindSequences_.reset();
  boardPorts_ = {};
  unitManagers_ = {};
  spawnerAdapter_.reset();
  DestroyObjects();
  bullets_.reset();
}

void MatchScene::DestroyObjects() {
  if (objectsDestroyed_) return;
  objectsDestroyed_ = true;
  if (root_) GameObject::Destroy(root_);
  for (auto& side : units_) {
    for (units::Unit* u : side) {
      if (u) GameObject::Destroy(&u->gameObject());
    }
  }
}

units::UnitModel MatchScene::ModelOf(int kind, bool isCoop) const {
  const core::lobby::UnitSerializable* record = content_.lobby.Unit(kind);
  if (!record) {
    platform::log::Error("MatchScene: no unit record of kind {}", kind);
    return units::MakeEmptyUnitModel();
  }
  units::UnitModel model = builder_.BuildUnitModel(*record, isCoop);
  // A board unit never shows its kind's texts (the unit panels read them
  // from the record): its copy of the model goes without them.
  model.description = {};
  model.battleDescription = {};
  model.targeting_info = {};
  model.localized_name = {};
  model.awakeningOne.description = {};
  model.awakeningTwo.description = {};
  return model;
}

void MatchScene::BuildUnits(int b) {
  for (int i = 0; i < units::Board::SLOT_COUNT; ++i) {
    // Boards stand beside their side's path (z 0 and z 20), board 1 exactly
    // 20 along z from board 0 as the paths are, so both sides' units stand
    // equally far from their enemies.
    const platform::Vector3 at{2.0f + static_cast<float>(i / 3) * 3, 0,
                               (b == 0 ? -3.0f : 17.0f) - static_cast<float>(i % 3) * 2};
    auto* go = GameObject::Create("Unit" + std::to_string(b) + "_" + std::to_string(i));
    go->transform().SetPosition(at);
    auto* u = go->AddComponent<units::Unit>(i, b == 0);
    u->SetWorldPosition(at);
    if (server_) {
      auto* buffs = go->AddComponent<abilities::BuffsAndEffectsManager>();
      buffs->SetContext(&abilityContext_);
      buffs->SetUnit(u);
      auto* targeter = go->AddComponent<abilities::UnitTargeter>(b, i);
      targeter->SetContext(&abilityContext_);
      auto* attack = go->AddComponent<abilities::UnitAttack>();
      attack->SetContext(&abilityContext_);
      attack->Bind(u, targeter, buffs);
      // The shown model and the body stand where the unit stands, with its
      // scale: they are the unit's own components, not objects of their own.
      auto* animator = go->AddComponent<platform::anim::Animator>(UnitController());
      auto* gfx = go->AddComponent<abilities::GFXObject>();
      gfx->Bind(animator, [attack] { attack->Attack(); }, false);
      attack->SetGraphics(gfx);
      // The body the mini boss's freeze aura touches, on the board's unit
      // layer (no other collider is on the unit's object).
      go->layer = b == 0 ? core::Constants::USER_UNIT_LAYER_INDEX : core::Constants::OPPONENT_UNIT_LAYER_INDEX;
      go->AddComponent<platform::physics::SphereCollider>()->SetRadius(kUnitBodyRadius);
      go->AddComponent<UnitFreezeContact>(u);
    }
    units_[static_cast<size_t>(b)][static_cast<size_t>(i)] = u;
  }
  auto& list = units_[static_cast<size_t>(b)];
  unitManagers_[static_cast<size_t>(b)] = std::make_unique<units::UnitManager>(
      b == 0, std::span<units::Unit* const>(list.data(), list.size()), boardContext_,
      [this](int kind, bool isCoop) { return ModelOf(kind, isCoop); }, kindRules_.get());
  for (units::Unit* u : list) u->SetBoard(&unitManagers_[static_cast<size_t>(b)]->board());
  boardPorts_[static_cast<size_t>(b)] = std::make_unique<UnitBoardPort>(*unitManagers_[static_cast<size_t>(b)]);
}

void MatchScene::BuildEnemies(int arenaIndex) {
  enemyContext_.role = battle::enemies::Role{server_, !server_};
  enemyContext_.match = &enemyServices_;
  enemyServices_.SetModifierPoolBeginArena(content_.enemies.GetModifierPoolBeginArena());
  enemyContext_.random = &enemyRandom_;
  // Enemies' calls travel to the clients' copies (a scene without a network
  // layer sends nothing).
  enemyNetwork_ = std::make_unique<battle::enemies::NetEnemyNetwork>();
  enemyContext_.network = enemyNetwork_.get();
  arenaModifier_ = std::make_unique<battle::enemies::ArenaModifier>(&content_.enemies);
  enemyContext_.arenaModifier = arenaModifier_.get();
  GameObject* spawnerObject = GameObject::Create("Spawner");
  spawnerObject->transform().SetParent(&root_->transform(), false);
  auto* pooler = spawnerObject->AddComponent<battle::enemies::ObjectPooler>(&enemyContext_);
  auto* targets = spawnerObject->AddComponent<battle::enemies::ActiveTargets>(&enemyContext_);
  auto* spawner = spawnerObject->AddComponent<battle::enemies::Spawner>(&enemyContext_);
  enemyContext_.pooler = pooler;
  enemyContext_.targets = targets;
  enemyContext_.spawner = spawner;
  battle::enemies::ApplyPoolProfiles(*pooler, content_.poolProfiles);
  // Straight paths along x, one per side, with short corners.
  for (int side = 0; side < 2; ++side) {
    const float z = side == 0 ? 0.0f : 20.0f;
    std::array<platform::Vector3, 4> path{platform::Vector3{0, 0, z}, {10, 0, z}, {10, 0, z + 5}, {20, 0, z + 5}};
    std::array<platform::Vector3, 2> right{platform::Vector3{10, 0, z + 1}, {10, 0, z + 2}};
    std::array<platform::Vector3, 2> down{platform::Vector3{11, 0, z + 5}, {12, 0, z + 5}};
    (side == 0 ? spawner->userPath : spawner->opponentPath) = path;
    (side == 0 ? spawner->userBossPath : spawner->opponentBossPath) = path;
    (side == 0 ? spawner->userTrapPath : spawner->OpponentTrapPath) = path;
    (side == 0 ? spawner->userRotationRightPath : spawner->OpponentRotationRightPath) = right;
    (side == 0 ? spawner->userRotationDownPath : spawner->OpponentRotationDownPath) = down;
    // The phoenix flies over the side's path.
    const platform::Vector3 up{0, 0.5f, 0};
    (side == 0 ? spawner->UserPhoenixPath : spawner->OpponentPhoenixPath) = {path[0] + up, path[1] + up,
                                                                             path[2] + up, path[3] + up};
  }
  spawner->SetSpawnerData(content_.enemies.SpawnerFor(arenaIndex), false);
  if (server_) {
    pooler->OnStartServer();
  } else {
    if (auto* net = platform::net::Network::Of(runtime_)) pooler->RegisterClientSpawnHandlers(net->client());
    pooler->OnStartClient();
  }
  spawnerAdapter_ = std::make_unique<SpawnerAdapter>(*spawner, targets, nullptr);
  spawnerAdapter_->SetTargets(targets);
  // The co-op paths: one straight path a side, entered at its start.
  for (int side = 0; side < 2; ++side) {
    const float z = side == 0 ? 0.0f : 20.0f;
    (side == 0 ? spawner->coOpUserPath : spawner->coOpOpponentPath) =
        std::array<platform::Vector3, 4>{platform::Vector3{0, 0, z}, {10, 0, z}, {20, 0, z}, {20, 0, z}};
    (side == 0 ? spawner->coOpUserPhoenixPath : spawner->coOpOpponentPhoenixPath) =
        std::array<platform::Vector3, 4>{platform::Vector3{0, 0.5f, z}, {0, 0.5f, z}, {20, 0.5f, z}, {22, 0.5f, z}};
  }
  spawner->coopWaveDatas = content_.enemies.CoopWaveDatas;

  targetsAdapter_ = std::make_unique<abilities::ActiveTargetsAdapter>(*targets, spawner);
  abilityContext_.targets = targetsAdapter_.get();
  effects_ = std::make_unique<abilities::SpawnerEffects>(*spawner);
  abilityContext_.effects = effects_.get();
  abilityContext_.spawner = spawner;
  // Stones roll each side's enemy path backwards, bending at its corners.
  poseidonWaves_ = std::make_unique<abilities::PoseidonWaves>(spawner);
  for (int side = 0; side < 2; ++side) {
    const auto& p = side == 0 ? spawner->userPath : spawner->opponentPath;
    poseidonWaves_->paths[static_cast<size_t>(side)] = {
        {p[3], p[2], p[1], p[0]}, {p[2], p[2] + platform::Vector3{0, 0, -1}}, {p[1] + platform::Vector3{0, 0, 1}, p[1]}};
  }
  abilityContext_.poseidonWaves = poseidonWaves_.get();
  if (server_) {
    bullets_ = std::make_unique<abilities::BulletPool>(32, &abilityContext_);
    abilityContext_.bullets = bullets_.get();
  }
}

void MatchScene::Watch(Watched& watch, GameObject& object, void (MatchScene::*unbind)()) {
  StopWatching(watch);
  auto* identity = object.GetComponent<platform::net::NetworkIdentity>();
  if (!identity) return;
  watch.identity = identity;
  watch.handler = identity->onDestroyed.Add([this, unbind] { (this->*unbind)(); });
}

void MatchScene::StopWatching(Watched& watch) {
  if (auto* identity = watch.identity.get()) identity->onDestroyed.Remove(watch.handler);
  watch.identity.reset();
}

void MatchScene::Attach(BaseGameManager& manager) {
  BindManager(&manager);
  manager.SetBoards(boardPorts_[0].get(), boardPorts_[1].get());
  manager.SetUnitEvents(unitEvents_.get());
  manager.SetStatistics(&statistics_);
  manager.SetHeroSpells(heroSpells_.get());
  enemyModifierAdapter_ = std::make_unique<EnemyModifierAdapter>(*arenaModifier_, manager.options(), server_);
  manager.SetEnemyModifier(enemyModifierAdapter_.get());
  // A rejoin restored before the scene was bound.
  if (!manager.CurrentModifierId().empty()) enemyModifierAdapter_->Restore(manager.CurrentModifierId());
  // A co-op manager turns the spawner to the co-op waves (first arena's tuning).
  if (manager.IsCoop() && enemyContext_.spawner && !enemyContext_.spawner->IsCoop())
    enemyContext_.spawner->SetSpawnerData(content_.enemies.SpawnerFor(0), true);
  manager.SetDeckPools(spawnerAdapter_.get());
  if (server_) {
    auto* display = manager.gameObject().GetComponent<BoardsManaDisplay>();
    if (!display) display = manager.gameObject().AddComponent<BoardsManaDisplay>();
    display->boards = platform::engine::Ref<units::NetworkedUnitManager>(boardsNetwork_);
    manager.SetManaDisplay(display);
    manager.SetSpawner(spawnerAdapter_.get());
    manager.SetQuestCounters(&questCounters_);
    std::vector<std::string> factionIds;
    // Every faction the unit table names.
    for (const auto& unit : content_.lobby.UnitData()) {
      if (unit && !unit->faction_id.empty() &&
          std::find(factionIds.begin(), factionIds.end(), unit->faction_id) == factionIds.end())
        factionIds.push_back(unit->faction_id);
    }
    questCounters_.SetFactions(std::move(factionIds), [this](int kind) {
      const core::lobby::UnitSerializable* unit = content_.lobby.Unit(kind);
      return unit ? unit->faction_id : std::string();
    });
  }
  // The manager is a networked object: a client's copy goes with its
  // connection, the server's at the end of the match.
  Watch(managerWatch_, manager.gameObject(), &MatchScene::UnbindManager);
}

void MatchScene::BindManager(BaseGameManager* manager) {
  RandomManager* random = manager ? &manager->random() : nullptr;
  random_.Bind(random);
  boardContext_.match = manager;
  enemyServices_.Bind(manager);
  enemyRandom_.Bind(random);
  abilityMatch_.Bind(manager);
  abilityContext_.factionSkills = manager ? manager->factionSkills() : nullptr;
  enemyContext_.factionSkills = abilityContext_.factionSkills;
  abilityRandom_.Bind(random);
  spawnerAdapter_->Bind(manager);
  if (heroSpells_) heroSpells_->world().manager = manager;
  if (BaseGameManager* old = stampedManager_.get(); old && old != manager) old->SetAttackStamp(nullptr);
  if (manager) manager->SetAttackStamp(&attackStamp_);
  stampedManager_ = manager;
  // The loops' playing flag, match and modifier are others now.
  attackStamp_.Bump();
}

void MatchScene::UnbindManager() { BindManager(nullptr); }

void MatchScene::UnbindBoardsNetwork() {
  boardsNetwork_ = nullptr;
  boardContext_.network = nullptr;
  abilityNetwork_.Bind(nullptr, nullptr);
  abilityNetwork_.BindTraps(nullptr, nullptr, nullptr);
}

void MatchScene::SetTutorialMergeScript(units::TutorialMergeScript* script) {
  for (auto& m : unitManagers_) m->SetTutorialMergeScript(script);
}

GameObject* MatchScene::MakeBoardsObject(int localPlayerIndex) {
  auto* go = GameObject::Create("Boards");
  go->AddComponent<platform::net::NetworkIdentity>()->SetAssetId(BOARDS_ASSET);
  auto* net = go->AddComponent<units::NetworkedUnitManager>();
  net->SetUnitManagers(unitManagers_[0].get(), unitManagers_[1].get());
  net->SetLocalPlayerIndex(localPlayerIndex);
  net->SetContext(&boardContext_);
  // A repair request is answered only to the connection of its player.
  net->SetConnectionLookup([this](int player) -> platform::net::NetworkConnection* {
    auto* manager = static_cast<BaseGameManager*>(boardContext_.match);
    return manager && manager->playerDirectory() ? manager->playerDirectory()->ConnectionOfPlayer(player) : nullptr;
  });
  auto* attacks = go->AddComponent<NetworkAttackSync>();
  attacks->SetLocalPlayerIndex(localPlayerIndex);
  attacks->animatorSpeed = [this](int player, int tower) {
    auto* attack = unitManager(player).units()[static_cast<size_t>(tower)]->gameObject().GetComponent<abilities::UnitAttack>();
    auto* gfx = attack ? attack->graphics() : nullptr;
    return gfx && gfx->animator() ? gfx->animator()->GetSpeed() : 1.0f;
  };
  attacks->onPeacemakerBulletState = [this](int board, int tower, int state) {
    auto* attack = unitManager(board).units()[static_cast<size_t>(tower)]->gameObject().GetComponent<abilities::UnitAttack>();
    if (attack && attack->graphics()) attack->graphics()->bulletSubState = state;
  };
  attacks->onStartAttackAnimation = [this](int board, int tower, float speed, float animationTimer) {
    auto* attack = unitManager(board).units()[static_cast<size_t>(tower)]->gameObject().GetComponent<abilities::UnitAttack>();
    auto* gfx = attack ? attack->graphics() : nullptr;
    if (!gfx || !gfx->animator()) return;
    gfx->animator()->SetSpeed(speed);
    gfx->animator()->Play("Attack", 0, animationTimer);
  };
  // The server's stones start alike on the client's paths, drawn on the user
  // side when they are the client's own.
  attacks->onSpawnPoseidonWave = [this, localPlayerIndex](int player, float duration, bool isCoop) {
    if (poseidonWaves_) poseidonWaves_->ClientSpawnPoseidonWave(player, localPlayerIndex, duration, isCoop, -1, 0);
  };
  // A level-up or royal-castle star falls onto each named unit of the
  // board; the raised levels themselves come with the unit records.
  if (!server_) {
    net->LevelUpStarFall.Subscribe([this](int board, int tower) { DropStar(board, tower); });
    net->RoyalCastleEffect.Subscribe([this](int board, const std::vector<uint8_t>& towers) {
      for (uint8_t tower : towers) DropStar(board, tower);
    });
  }
  boardsNetwork_ = net;
  boardContext_.network = net;
  if (auto* manager = static_cast<BaseGameManager*>(boardContext_.match))
    if (auto* display = manager->gameObject().GetComponent<BoardsManaDisplay>())
      display->boards = platform::engine::Ref<units::NetworkedUnitManager>(net);
  abilityNetwork_.Bind(net, attacks);
  auto* porcupine = go->AddComponent<NetworkPorcupineTrap>();
  auto* cactivist = go->AddComponent<NetworkCactivistTrap>();
  auto* gravedigger = go->AddComponent<NetworkGravediggerTrap>();
  for (TrapSynchroniser* t : std::initializer_list<TrapSynchroniser*>{porcupine, cactivist, gravedigger})
    t->SetLocalPlayerIndex(localPlayerIndex);
  abilityNetwork_.BindTraps(porcupine, cactivist, gravedigger);
  // A phone's live trap comes with its unit's throw, unless that unit has no attack.
  auto unitThrow = [this](int board, int tower) {
    units::Unit& unit = *unitManager(board).units()[static_cast<size_t>(tower)];
    if (unit.IsEmptyUnit() || !unit.model.attack) return false;
    auto* attack = unit.gameObject().GetComponent<abilities::UnitAttack>();
    if (auto* gfx = attack ? attack->graphics() : nullptr; gfx && gfx->animator()) gfx->animator()->Play("Attack", 0, 0);
    return true;
  };
  porcupine->unitThrow = unitThrow;
  cactivist->unitThrow = unitThrow;
  gravedigger->matchStarted = [this] {
    auto* manager = static_cast<BaseGameManager*>(boardContext_.match);
    return manager && manager->isGameStarted.Get();
  };
  gravedigger->whenPoolsReady = [this, holes = platform::engine::Ref<NetworkGravediggerTrap>(gravedigger)](
                                    std::function<void()> rebuild) {
    enemies::Spawner* spawner = this->spawner();
    if (!spawner || spawner->PoolsReady()) return rebuild();
    auto once = std::make_shared<int>(0);
    *once = spawner->OnPoolerInitialized.Subscribe([spawner, once, holes, rebuild] {
      spawner->OnPoolerInitialized.Unsubscribe(*once);
      if (holes.get()) rebuild();
    });
  };
  // The board rebuild after a rejoin rebuilds the blockers too.
  net->onBoardsRebuilt = [cactivist] { cactivist->SyncTrapsOnReconnect(); };
  Watch(boardsWatch_, *go, &MatchScene::UnbindBoardsNetwork);
  return go;
}

void MatchScene::DropStar(int board, int tower) {
  auto* spawner = enemyContext_.spawner;
  if (!spawner || board < 0 || board > 1 || tower < 0 || tower >= units::Board::SLOT_COUNT) return;
  GameObject* obj = spawner->SpawnEffect(battle::enemies::EffectTakers::Starfall, unit(board, tower).WorldPosition());
  auto* star = obj ? obj->GetComponent<abilities::StarfallEffect>() : nullptr;
  if (!star) return;
  star->StartStarfallEffect(obj->transform().position(), [this, board, tower] { StarfallLanded.Raise(board, tower); });
}

std::string MatchScene::Picture(int board) const {
  units::UnitManager& m = unitManager(board);
  std::string out;
  for (int x = 0; x < units::Board::WIDTH; ++x) {
    for (int y = 0; y < units::Board::HEIGHT; ++y) {
      const units::Unit* u = m.board().GetUnit(x, y);
      out += u ? std::to_string(u->Index()) + ":" + std::to_string(u->MergeLevel()) : std::string("?");
      out += " ";
    }
  }
  return out + "| " + std::to_string(m.board().FreeSlotCount()) + " free";
}

MatchScene::PictureKey MatchScene::PictureKeyOf(int board) const {
  units::UnitManager& m = unitManager(board);
  PictureKey key{};
  size_t at = 0;
  for (int x = 0; x < units::Board::WIDTH; ++x) {
    for (int y = 0; y < units::Board::HEIGHT; ++y) {
      const units::Unit* u = m.board().GetUnit(x, y);
      key[at++] = u ? 1 : 0;
      key[at++] = u ? u->Index() : 0;
      key[at++] = u ? u->MergeLevel() : 0;
    }
  }
  key[at] = m.board().FreeSlotCount();
  return key;
}

}  // namespace battle::flow

