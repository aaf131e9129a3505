// ObjectPooler: the match's pools of short-lived battle objects by tag
// (enemies, bullets, thrown objects, effects, damage numbers), built from
// pool profiles when the match starts, and the per-side enemy ids. A pool
// makes each instance when it is first taken, in the place in the pass
// order kept for it at the start (where the server shows the pool's
// objects, the first is made at the start and the others' spawns are kept
// with its state), so a match plays as if all were made then. A take
// gives the object free the longest; an effect pool that runs dry hands out
// its oldest object in use again, while an enemy pool grows instead (a live
// enemy is never taken over). Networked tags (enemies, bombs) exist only
// where the server runs; clients receive those objects from the network.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "battle/enemies/battle_context.h"
#include "platform/base/math.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/runtime.h"

namespace platform::net {
class NetworkClient;
class NetworkServer;
}

namespace battle::enemies {

class Enemy;

// Makes one inactive instance of a pool's template.
using PoolTemplate = std::function<platform::engine::GameObject*(BattleContext& context)>;

struct Pool {
  std::string nameTag;
  PoolTemplate objectPrefab;
  int size = 0;
};

struct PoolProfile {
  std::vector<Pool> pools;
  const Pool* Find(const std::string& tag) const;
};

inline const std::vector<std::string>& NetworkedObjects() {
  static const std::vector<std::string> tags{"Monster",    "MiniBoss",         "Boss",     "TrojanMiniBoss",
                                             "PuppeteerMonster", "FastMonster", "JokerBomb", "NukeDukeBomb"};
  return tags;
}
inline const std::vector<std::string>& ObjectsToDestroyAtGameEnd() {
  static const std::vector<std::string> tags{"Bullet", "DamageValue", "DamageEffectValue"};
  return tags;
}
bool IsNetworkedTag(const std::string& tag);
bool IsEnemyTag(const std::string& tag);

class ObjectPooler : public platform::engine::Behaviour {
 public:
  static constexpr int USER_ENEMY_LAYER_INDEX = 7;
  static constexpr int OPPONENT_ENEMY_LAYER_INDEX = 8;

  explicit ObjectPooler(BattleContext* context) : ctx_(context) {}

  PoolProfile basicPoolProfile, unitSpecificPoolProfile, unitVfxPoolProfile, heroVFXPoolProfile,
      bossVfxPoolProfile, arenaVfxPoolProfile, eventSpecificPoolProfile;

  // Builds the start profiles (basic, boss effects, arena effects, event).
  void OnStartServer();
  void OnStartClient();

 protected:
  void OnDestroy() override;

 public:
  void InitializeDictionary(const Pool& pool);
  void InitializeEventSpecificObject(const std::string& gameModeId);
  void InitializeUnitSpecificObject(const std::vector<int>& indexList);
  void InitializeHeroVfxObject(const std::vector<int>& indexList);
  void InitializeUnitVFXPools(const std::vector<int>& indexList);

  // Ids: 1, 2, ... for the side that spawns first, -1, -2, ... for the other;
  // they wrap within the side's 16-bit range and skip ids still alive.
  int CreateEnemyID(int playerIndex, int enemyID);

  // The generic take and return; null when the tag cannot give an object.
  platform::engine::GameObject* GetObjectFromDictionary(const std::string& tag);
  // The same take for a tag with static storage (a string literal): once the
  // tag is known its address finds the lists, without the text's hash.
  platform::engine::GameObject* TakeLiteral(const char* tag);
  bool CheckIfTagExistsInDictionary(const std::string& tag) const;
  void DisableObject(platform::engine::GameObject* obj, bool isNetworkObject);

  Enemy* SpawnEnemy(const std::string& tag, platform::Vector3 spawnPosition, float speed, int playerIndex,
                    float tweenPosition, bool isCoop, int health, const std::array<platform::Vector3, 4>& path,
                    const std::array<platform::Vector3, 2>& rotationRightPath,
                    const std::array<platform::Vector3, 2>& rotationDownPath, bool canSpawnExtra,
                    float manaGainFactor, int enemyID, bool isTrojanMob, bool isPuppeteerMob);

  void ReconnectionClear();
  // Client: after its player reconnects, every enemy copy in play asks the
  // server for its state.
  void HandlePlayerReconnection(int playerIndex);
  void GameEndClear();

  // Where this Runtime has a network layer, an instance of a networked tag
  // gets a NetworkIdentity (asset id from its tag) and, for enemies, an
  // EnemySync; the server spawns each one as it is made, so every client
  // holds a copy for the whole match. A client makes its copies through the
  // spawn handlers registered here (from the same pool profiles) and takes
  // them back into its own pooler on unspawn.
  void RegisterClientSpawnHandlers(platform::net::NetworkClient& client);
  static uint32_t AssetIdOfTag(const std::string& tag);

  // The made objects free to take (given back, or made with the pool).
  const std::vector<platform::engine::GameObject*>& FreeList(const std::string& tag) const;
  // How many takes the tag can give before it reuses or grows: its free
  // objects and its instances not made yet.
  size_t FreeCount(const std::string& tag) const;
  const std::vector<platform::engine::GameObject*>& InUseList(const std::string& tag) const;
  // Client: the copies of a networked tag the server spawned to it (enemies
  // are listed apart, for their reconnection); none on the server.
  std::vector<platform::engine::GameObject*> ClientCopies(const std::string& tag) const;

  float damageValueOffset = 0.01f;
  float damageEffectValueOffset = 0.01f;
  std::array<int, 2> lastEnemyIDs{0, 0};

 private:
  platform::engine::GameObject* MakeInstance(const Pool& pool, uint32_t keptNetId = 0);
  // The server that shows the tag's objects to its clients, if any.
  platform::net::NetworkServer* SpawningServer(const std::string& tag);
  // Gives up the kept spawns of the instances never made.
  void ForgetUnmade();
  void MakeNetworked(platform::engine::GameObject& obj, const std::string& tag);
  const Pool* FindPool(const std::string& tag) const;
  bool IdInUse(int id) const;
  // The object's Enemy component, kept per object once found.
  Enemy* EnemyOf(platform::engine::GameObject* obj) const;

  BattleContext* ctx_;
  std::map<std::string, std::vector<platform::engine::GameObject*>> poolDictionary;
  std::map<std::string, std::vector<platform::engine::GameObject*>> poolActiveDictionary;
  // An instance not made yet: its place, and where the server shows it, the
  // spawn kept for it (its network id; 0 for none).
  struct Unmade {
    platform::engine::Runtime::Place place;
    uint32_t netId = 0;
  };
  // Each known tag's pair of lists (the two maps' values), found with one
  // hash lookup by the takes and returns.
  struct TagLists {
    std::vector<platform::engine::GameObject*>* free = nullptr;
    std::vector<platform::engine::GameObject*>* inUse = nullptr;
    bool enemy = false;
    // An enemy tag's in-use objects' Enemy components, in the in-use list's
    // order: the id scan reads them without a lookup per object.
    std::vector<platform::engine::Ref<Enemy>> inUseEnemies;
    // The pool's instances not made yet: each is made when first taken, in
    // the place kept for it when the pool was set up (so it is met, and its
    // behaviours called, where one made then would have been). They come
    // before every object in `free`, in the order their places were kept.
    Pool pool;
    std::vector<Unmade> unmade;
    size_t nextUnmade = 0;
    // How many of `free`'s first objects were made when the pool was set
    // up and not taken yet: they come before those not made.
    size_t madeFirst = 0;
  };
  // The enemy tags' in-use components (the table's values stay put).
  std::vector<const std::vector<platform::engine::Ref<Enemy>>*> enemiesInUse_;
  std::unordered_map<std::string, TagLists> tagLists_;
  // The literals TakeLiteral has seen, by address (values of tagLists_).
  std::unordered_map<const char*, TagLists*> literalLists_;
  platform::engine::GameObject* Take(TagLists& lists, std::string_view tag);
  platform::engine::GameObject* MakeKept(TagLists& lists);
  mutable std::unordered_map<const platform::engine::GameObject*, platform::engine::Ref<Enemy>> enemyOf_;
  // Tags asked for that no pool profile has; each is reported once.
  std::set<std::string> missingTags_;
  bool clientPoolerReady = false;
  // Client: the enemy copies the server spawned to it.
  std::vector<platform::engine::Ref<Enemy>> clientEnemyCopies_;
  // Client: the other networked copies, by tag.
  std::map<std::string, std::vector<platform::engine::Ref<platform::engine::GameObject>>> clientCopies_;
};

}  // namespace battle::enemies
