// The real pieces of one match on one Runtime, wired to the match manager:
// the two boards (fifteen unit objects each, their unit managers and the
// boards' networked object), and on the match server the enemies (pools,
// target lists, spawner) and the units' attack loops and bullets. The
// manager drives the boards and the spawner through the adapters in
// match_adapters.h; the enemies and the abilities report kills, leaks and
// mana back to it through the same adapters.
//
// A scene is built inside its Runtime's scope, before the match manager
// exists; Attach binds it to the manager once the manager is created (the
// GameManager's configure hook). It must be destroyed inside the same scope.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/abilities/ability_ports.h"
#include "battle/enemies/battle_context.h"
#include "battle/enemies/pool_data.h"
#include "battle/flow/hero_spells.h"
#include "battle/flow/match_adapters.h"
#include "battle/flow/total_unit_damage_calculator.h"
#include "battle/flow/kind_sequences.h"
#include "battle/flow/match_quest_counters.h"
#include "battle/flow/match_types.h"
#include "battle/flow/unit_kind_events.h"
#include "battle/units/board.h"
#include "battle/units/unit_model_builder.h"
#include "core/event.h"
#include "core/lobby/enemy_sections.h"
#include "core/lobby/lobby_configuration.h"
#include "core/lobby/reward_sections.h"
#include "platform/base/result.h"
#include "platform/engine/ref.h"

namespace platform::engine {
class GameObject;
class Runtime;
}  // namespace platform::engine

namespace platform::net {
class NetworkIdentity;
}

namespace battle::abilities {
class ActiveTargetsAdapter;
class BulletPool;
class KindRules;
class SpawnerEffects;
class PoseidonWaves;
}  // namespace battle::abilities

namespace battle::enemies {
class ArenaModifier;
class NetEnemyNetwork;
}

namespace battle::units {
class NetworkedUnitManager;
class Unit;
class UnitManager;
}  // namespace battle::units

namespace battle::flow {

class BaseGameManager;

// What a match reads from the game's data folder.
struct MatchContent {
  core::lobby::LobbyConfiguration lobby;
  core::lobby::EnemySections enemies;
  battle::enemies::EnemyTemplates enemyTemplates;
  battle::enemies::PoolProfiles poolProfiles;
  // The chests and passive events of the lobby document and the avatar
  // records, which the end screen shows.
  core::lobby::RewardSections rewards;
  std::vector<core::AvatarSO> avatars;
  // Every record or value the files held that could not be read, and what
  // was done instead; each message starts with the file (under the data
  // folder) and the key path: "lobby/lobby_config.json: spawner[0].pvp.mob.
  // mob_spawn_amount: ...; the default 1 is used". The programs print them.
  std::vector<platform::Error> errors;

  // Reads lobby/lobby_config.json (units, heroes, the spawner, boss and
  // modifier sections, chests and passive events), the enemies' boss models,
  // templates and pool profiles, and visuals/avatars.json under `dataFolder`.
  // Without the avatar file the end screen shows placeholder avatars.
  // `alsoRead` sees the lobby document too, while it is in memory: callers
  // with sections of their own there read them without parsing it again.
  static platform::Result<MatchContent> Load(
      const std::string& dataFolder, const std::function<void(const nlohmann::ordered_json& lobbyDocument)>& alsoRead = {});
};

// The manager's options of a PvP match in `arenaIndex` from the content:
// unit and hero ids, the arena's spawner values, the arena's modifier pool.
MatchOptions MatchOptionsFor(const MatchContent& content, int arenaIndex);

class MatchScene {
 public:
  static constexpr uint32_t BOARDS_ASSET = 0x5B0A7D;

  // `server`: this process runs the match (enemies and attacks live here);
  // otherwise the boards replay the server's records. The content must
  // outlive the scene.
  MatchScene(platform::engine::Runtime& runtime, const MatchContent& content, bool server, int arenaIndex = 0);
  ~MatchScene();
  MatchScene(const MatchScene&) = delete;
  MatchScene& operator=(const MatchScene&) = delete;

  // Binds the manager (its options already set: the faction system comes
  // from them): boards, spawner and the services the boards, enemies
  // and abilities call. Called once, before the manager starts. When the
  // manager (or the boards' networked object) is destroyed, the scene
  // unbinds it at once; the scene goes on without it.
  void Attach(BaseGameManager& manager);

  // The boards' networked object: spawn it on the server; a client makes its
  // copy from the spawn handler with the client's own player index.
  platform::engine::GameObject* MakeBoardsObject(int localPlayerIndex);
  battle::units::NetworkedUnitManager* boardsNetwork() const { return boardsNetwork_; }

  bool server() const { return server_; }
  battle::units::UnitManager& unitManager(int board) const { return *unitManagers_[board == 1 ? 1 : 0]; }
  UnitBoardPort& boardPort(int board) { return *boardPorts_[board == 1 ? 1 : 0]; }
  battle::units::Unit& unit(int board, int towerIndex) const {
    return *units_[board == 1 ? 1 : 0][static_cast<size_t>(towerIndex)];
  }
  // Null on a client.
  battle::enemies::Spawner* spawner() const { return enemyContext_.spawner; }
  battle::enemies::ActiveTargets* targets() const { return enemyContext_.targets; }
  battle::enemies::ObjectPooler* pooler() const { return enemyContext_.pooler; }
  // The enemies' copy of the arena modifier in force.
  const battle::enemies::ArenaModifier* arenaModifier() const { return arenaModifier_.get(); }
  const battle::abilities::AbilityContext& abilityContext() const { return abilityContext_; }
  // Both sides' rolling stones (on the server and on clients).
  battle::abilities::PoseidonWaves* poseidonWaves() const { return poseidonWaves_.get(); }
  // The battle tutorial's merge script, on both boards (null: a plain match).
  void SetTutorialMergeScript(units::TutorialMergeScript* script);
  // The match statistics of both players (fed on the server, installed
  // from the end-of-match records on a client).
  TotalUnitDamageCalculator& statistics() { return statistics_; }
  const TotalUnitDamageCalculator& statistics() const { return statistics_; }
  // The match server's quest counters (raised only on the server).
  MatchQuestCounters& questCounters() { return questCounters_; }
  // Both players' hero spells (the manager casts them).
  HeroSpells& heroSpells() { return *heroSpells_; }
  // The unit-kind event routing between the two boards (the manager wires it).
  UnitKindEventRouter& unitEvents() { return *unitEvents_; }

  // Marks the scene's objects for destruction at the end of the frame (the
  // destructor does it too); a host that drops a scene while its Runtime
  // goes on calls it one frame before, so the objects go while the scene's
  // services they use are still there.
  void DestroyObjects();

  // Client: a falling star (level-up or royal castle) reached the unit of
  // (board, tower).
  core::Event<int, int> StarfallLanded;

  // Slot x*3+y of a board as "kind:level" texts, for comparisons of the
  // server's boards with a client's.
  std::string Picture(int board) const;
  // What Picture writes of a board as numbers (for each slot whether a unit
  // is there, its kind and level; then the free slots): the same key, the
  // same text, so a caller can tell a change without writing the text.
  using PictureKey = std::array<int32_t, 3 * units::Board::WIDTH * units::Board::HEIGHT + 1>;
  PictureKey PictureKeyOf(int board) const;

 private:
  // A networked object the scene points into, and the handler that unbinds
  // it when the object is destroyed.
  struct Watched {
    platform::engine::Ref<platform::net::NetworkIdentity> identity;
    int handler = 0;
  };
  void Watch(Watched& watch, platform::engine::GameObject& object, void (MatchScene::*unbind)());
  void StopWatching(Watched& watch);
  void BindManager(BaseGameManager* manager);
  void UnbindManager();
  void UnbindBoardsNetwork();

  void BuildUnits(int board);
  // Client: a star from the spawn front falls onto the unit.
  void DropStar(int board, int tower);
  void BuildEnemies(int arenaIndex);
  units::UnitModel ModelOf(int kind, bool isCoop) const;

  platform::engine::Runtime& runtime_;
  const MatchContent& content_;
  bool server_;
  platform::engine::GameObject* root_ = nullptr;
  std::shared_ptr<const units::UnitAbilityFactory> factory_;
  units::UnitModelBuilder builder_;

  // Services, bound to the manager by Attach.
  RandomProxy random_;
  AbilityBuffs buffs_;
  BoardsAbilityNetwork abilityNetwork_;
  // The units' attack loops' stamp, bound in the board context and the
  // manager; it outlives every object that reads it.
  battle::units::ChangeStamp attackStamp_;
  battle::units::BoardContext boardContext_;
  ManagerEnemyServices enemyServices_;
  ManagerEnemyRandom enemyRandom_;
  ManagerAbilityMatch abilityMatch_;
  ManagerAbilityRandom abilityRandom_;
  battle::enemies::BattleContext enemyContext_;
  battle::abilities::AbilityContext abilityContext_;
  TotalUnitDamageCalculator statistics_;
  MatchQuestCounters questCounters_;
  ManagerAbilityStatistics abilityStatistics_;
  std::unique_ptr<battle::enemies::ArenaModifier> arenaModifier_;
  std::unique_ptr<battle::enemies::NetEnemyNetwork> enemyNetwork_;
  std::unique_ptr<battle::abilities::ActiveTargetsAdapter> targetsAdapter_;
  std::unique_ptr<battle::abilities::BulletPool> bullets_;
  std::unique_ptr<battle::abilities::SpawnerEffects> effects_;
  std::unique_ptr<battle::abilities::PoseidonWaves> poseidonWaves_;

  std::array<std::array<units::Unit*, 15>, 2> units_{};
  // Before the managers: they use the rules until they are gone.
  std::unique_ptr<battle::abilities::KindRules> kindRules_;
  std::array<std::unique_ptr<units::UnitManager>, 2> unitManagers_;
  std::array<std::unique_ptr<UnitBoardPort>, 2> boardPorts_;
  std::unique_ptr<SpawnerAdapter> spawnerAdapter_;
  std::unique_ptr<EnemyModifierAdapter> enemyModifierAdapter_;
  std::unique_ptr<BoardKindSequences> kindSequences_;
  std::unique_ptr<UnitKindEventRouter> unitEvents_;
  std::unique_ptr<HeroSpells> heroSpells_;
  battle::units::NetworkedUnitManager* boardsNetwork_ = nullptr;
  Watched managerWatch_;
  // The manager that bumps attackStamp_ (its modifier), taken back from it
  // when the scene or the manager goes.
  platform::engine::Ref<BaseGameManager> stampedManager_;
  Watched boardsWatch_;
  bool objectsDestroyed_ = false;
};

}  // namespace battle::flow
