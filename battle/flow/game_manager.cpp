/*
 * Gives a match its one manager: the kind flags choose a variant, and the server creates, wires
 * and spawns it, then publishes a reference to it. Server and pure client both end in Initialize,
 * which finds the object through that reference, tells the variant by its asset id and stores it
 * in the runtime's slot, where Instance() reads it. A client can build its copy only if
 * RegisterManagerSpawnHandlers ran before the spawn arrives.
 */
#include "battle/flow/game_manager.h"

#include "battle/flow/pvp_game_managers.h"
#include "core/runtime_slots.h"
#include "platform/base/log.h"
#include "platform/net/network.h"
#include "platform/net/network_identity.h"

namespace battle::flow {

namespace {

constexpr int kGameManagerSlots = 7;

// Initialize writes and Instance() reads through this one lookup, so both must keep using it to
// reach the same slot.
core::RuntimeSlot& InstanceSlot(const platform::engine::Runtime& runtime) {
  return core::GetRuntimeSlot(runtime, kGameManagerSlots, std::type_index(typeid(GameManager)));
}

BaseGameManager* ComponentOf(platform::engine::GameObject& go, MatchKind kind) {
  switch (kind) {
    case MatchKind::PvP: return go.GetComponent<PvPGameManager>();
    case MatchKind::CoOp: return go.GetComponent<CoOpGameManager>();
    case MatchKind::BotPvP: return go.GetComponent<BotPvPGameManager>();
    case MatchKind::BotCoOp: return go.GetComponent<BotCoOpGameManager>();
  }
  return nullptr;
}

}  // namespace

// Server and client derive the id from the same string, so they must agree on these names. The id
// is stamped on the object, keys the spawn handler and is compared again in Initialize.
uint32_t ManagerAssetId(MatchKind kind) {
  switch (kind) {
    case MatchKind::PvP: return platform::net::NetworkIdentity::AssetIdFromName("PvPGameManagerPrefab");
    case MatchKind::CoOp: return platform::net::NetworkIdentity::AssetIdFromName("CoopGameManagerPrefab");
    case MatchKind::BotPvP: return platform::net::NetworkIdentity::AssetIdFromName("BotPvPGameManagerPrefab");
    case MatchKind::BotCoOp: return platform::net::NetworkIdentity::AssetIdFromName("BotCoopGameManagerPrefab");
  }
  return 0;
}

platform::engine::GameObject* CreateManagerObject(platform::engine::Runtime& runtime, MatchKind kind) {
  auto* go = runtime.CreateGameObject("GameManagerVariant");
  go->AddComponent<platform::net::NetworkIdentity>()->SetAssetId(ManagerAssetId(kind));
  switch (kind) {
    case MatchKind::PvP: go->AddComponent<PvPGameManager>(); break;
    case MatchKind::CoOp: go->AddComponent<CoOpGameManager>(); break;
    case MatchKind::BotPvP: go->AddComponent<BotPvPGameManager>(); break;
    case MatchKind::BotCoOp: go->AddComponent<BotCoOpGameManager>(); break;
  }
  return go;
}

void RegisterManagerSpawnHandlers(platform::net::NetworkClient& client) {
  for (MatchKind kind : {MatchKind::PvP, MatchKind::CoOp, MatchKind::BotPvP, MatchKind::BotCoOp}) {
    client.RegisterSpawnHandler(ManagerAssetId(kind), [kind](const platform::net::SpawnInfo&) {
      return CreateManagerObject(*platform::engine::Runtime::Current(), kind);
    });
  }
}

BaseGameManager* GameManager::Instance() {
  auto* runtime = platform::engine::Runtime::Current();
  if (!runtime) return nullptr;
  return static_cast<BaseGameManager*>(InstanceSlot(*runtime).get());
}

void GameManager::OnStartServer() {
  const MatchKind kind = MatchKindFor(isBotGamePlay, isCoOpGamePlay);
  platform::engine::GameObject* go = CreateManagerObject(runtime(), kind);
  BaseGameManager* variant = ComponentOf(*go, kind);
  // Wired before Spawn and Initialize, so the set-up finds its options in place.
  if (configure) configure(*variant);
  auto* net = platform::net::Network::Of(runtime());
  if (!net || !net->server().Spawn(go)) {
    platform::log::Error("GameManager: the match manager could not be spawned");
    return;
  }
  // Set only after a successful spawn and before Initialize, which resolves the manager through
  // it.
  manager = platform::net::NetworkObjectRef(go->GetComponent<platform::net::NetworkIdentity>());
  Initialize(isBotGamePlay ? botName : std::string());
}

void GameManager::OnStartClient() {
  if (isServer()) return;  // a host's client shares the server's manager
  Initialize(std::string());
}

void GameManager::Initialize(const std::string& name) {
  auto* identity = Resolve(manager.Get());
  if (!identity) {
    platform::log::Error("GameManager: the match manager object is not here");
    return;
  }
  BaseGameManager* variant = nullptr;
  // The asset id decides here, because the kind flags are plain members that are not synchronised
  // to clients.
  for (MatchKind kind : {MatchKind::PvP, MatchKind::CoOp, MatchKind::BotPvP, MatchKind::BotCoOp}) {
    if (identity->assetId() == ManagerAssetId(kind)) variant = ComponentOf(identity->gameObject(), kind);
  }
  if (!variant) {
    platform::log::Error("Unsupported game type");
    return;
  }
  // The server wired its variant in OnStartServer; skipping it here keeps configure to one run a
  // side.
  if (!isServer() && configure) configure(*variant);
  // Stored before the set-up call, so code reached from SetVariablesInitialize can already use
  // Instance().
  InstanceSlot(runtime()).SetOwned(variant, variant);
  variant->SetVariablesInitialize(name);
}

}  // namespace battle::flow
