// The battle scene's networked object that creates the match manager. On the
// match server it builds the variant the match kind selects, spawns it and
// publishes it (synchronised by network id); each client takes the same
// variant from the spawned object. Instance() is the running manager of the
// current Runtime.
#pragma once

#include <functional>
#include <string>

#include "battle/flow/base_game_manager.h"
#include "platform/engine/runtime.h"
#include "platform/net/network_behaviour.h"
#include "platform/net/network_client.h"

namespace battle::flow {

// Asset id of each variant's template.
uint32_t ManagerAssetId(MatchKind kind);
// A new, unspawned manager object of the variant (identity and component).
platform::engine::GameObject* CreateManagerObject(platform::engine::Runtime& runtime, MatchKind kind);
// Lets a client create its copies of every variant's manager object.
void RegisterManagerSpawnHandlers(platform::net::NetworkClient& client);

class GameManager : public platform::net::NetworkBehaviour {
 public:
  static constexpr uint32_t ASSET = 0x6A3E3A;

  // The running match manager of the current Runtime; null before Initialize.
  static BaseGameManager* Instance();

  // Server: the match kind flags and the bot's name (bot matches only).
  bool isBotGamePlay = false;
  bool isCoOpGamePlay = false;
  std::string botName;
  // Wires a manager (options, boards, players, screen) before its set-up
  // runs; called on every side.
  std::function<void(BaseGameManager&)> configure;

  platform::net::SyncVar<platform::net::NetworkObjectRef> manager{this};

  // Takes the variant's component from the manager object, makes it the
  // Instance and runs its first set-up.
  void Initialize(const std::string& name);

 protected:
  void OnStartServer() override;
  void OnStartClient() override;
};

}  // namespace battle::flow
