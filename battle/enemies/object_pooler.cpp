/*
 * Sets up pools by tag and moves their objects between a free list and an in-use list.
 * InitializeDictionary prepares a tag, Take hands an object out and DisableObject brings it back;
 * SpawnEnemy builds on a take to start an enemy with an id. The lists live in two maps that
 * tagLists_ points into, so OnStartServer clears them all together. For an enemy tag, inUseEnemies
 * runs parallel to the in-use list, and a change to one must be made to the other.
 */
#include "battle/enemies/object_pooler.h"

#include <algorithm>
#include <memory>

#include "battle/enemies/enemy.h"
#include "battle/enemies/enemy_sync.h"
#include "platform/base/log.h"
#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"
#include "platform/net/network.h"
#include "platform/net/network_identity.h"

namespace battle::enemies {

using platform::engine::GameObject;

bool IsNetworkedTag(const std::string& tag) {
  const auto& t = NetworkedObjects();
  return std::find(t.begin(), t.end(), tag) != t.end();
}

// A tag added to NetworkedObjects counts as an enemy unless it is excluded here, which gives its
// pool the growing behaviour and the inUseEnemies list.
bool IsEnemyTag(const std::string& tag) { return IsNetworkedTag(tag) && tag != "JokerBomb" && tag != "NukeDukeBomb"; }

const Pool* PoolProfile::Find(const std::string& tag) const {
  for (const auto& p : pools)
    if (p.nameTag == tag) return &p;
  return nullptr;
}

uint32_t ObjectPooler::AssetIdOfTag(const std::string& tag) {
  return platform::net::NetworkIdentity::AssetIdFromName("pool/" + tag);
}

void ObjectPooler::MakeNetworked(GameObject& obj, const std::string& tag) {
  auto* identity = obj.GetComponent<platform::net::NetworkIdentity>();
  if (!identity) identity = obj.AddComponent<platform::net::NetworkIdentity>();
  identity->SetAssetId(AssetIdOfTag(tag));
  if (IsEnemyTag(tag) && obj.GetComponent<Enemy>() && !obj.GetComponent<EnemySync>()) obj.AddComponent<EnemySync>();
}

platform::net::NetworkServer* ObjectPooler::SpawningServer(const std::string& tag) {
  auto* net = platform::net::Network::Of(runtime());
  if (!net || !IsNetworkedTag(tag) || !ctx_->role.serverActive || !net->server().active()) return nullptr;
  return &net->server();
}

GameObject* ObjectPooler::MakeInstance(const Pool& pool, uint32_t keptNetId) {
  if (!pool.objectPrefab) return nullptr;
  GameObject* obj = pool.objectPrefab(*ctx_);
  if (!obj) return nullptr;
  // DisableObject finds the tag's lists by this name, so an object renamed later would no longer
  // be filed back.
  obj->name = pool.nameTag;
  obj->transform().SetParent(&transform(), false);
  auto* net = platform::net::Network::Of(runtime());
  const bool networked = net && IsNetworkedTag(pool.nameTag);
  if (networked) MakeNetworked(*obj, pool.nameTag);
  // The identity is added and the object switched off before the spawn below, so the server spawns
  // an inactive object that already has its asset id.
  obj->SetActive(false);
  if (auto* server = SpawningServer(pool.nameTag)) {
    if (keptNetId != 0)
      server->SpawnKept(obj, keptNetId);
    else
      server->Spawn(obj);
  }
  return obj;
}

void ObjectPooler::RegisterClientSpawnHandlers(platform::net::NetworkClient& client) {
  for (const PoolProfile* profile : {&basicPoolProfile, &unitSpecificPoolProfile, &unitVfxPoolProfile,
                                     &heroVFXPoolProfile, &bossVfxPoolProfile, &arenaVfxPoolProfile,
                                     &eventSpecificPoolProfile}) {
    for (const Pool& pool : profile->pools) {
      if (!IsNetworkedTag(pool.nameTag)) continue;
      // The handlers outlive this loop, so they hold their own copy of the tag and look the pool
      // up at each spawn.
      const std::string tag = pool.nameTag;
      client.RegisterSpawnHandler(
          AssetIdOfTag(tag),
          [this, tag](const platform::net::SpawnInfo&) -> GameObject* {
            const Pool* p = FindPool(tag);
            GameObject* obj = p ? MakeInstance(*p) : nullptr;
            // Copies go to these two collections and not into the free or in-use lists, so a Take
            // on the client cannot hand one out.
            if (auto* e = obj ? obj->GetComponent<Enemy>() : nullptr) clientEnemyCopies_.emplace_back(e);
            else if (obj) clientCopies_[tag].emplace_back(obj);
            return obj;
          },
          [this](GameObject* obj) { DisableObject(obj, true); });
    }
  }
}

void ObjectPooler::InitializeDictionary(const Pool& pool) {
  // The first set-up of a tag stands; a later pool with the same tag, even from another profile,
  // is ignored.
  if (poolDictionary.count(pool.nameTag)) return;
  std::vector<GameObject*> list;
  std::vector<Unmade> unmade;
  const bool networked = IsNetworkedTag(pool.nameTag);
  // Without the server role a networked tag still gets entries, but empty ones, so taking from it
  // gives null instead of the missing-tag error.
  if ((!networked || ctx_->role.serverActive) && pool.objectPrefab) {
    // An instance is made when first taken, in a place kept for it now.
    // Where the server shows the pool's objects to its clients, the first
    // is made now: the others are shown as it was when spawned.
    platform::net::NetworkServer* server = SpawningServer(pool.nameTag);
    std::shared_ptr<const std::vector<uint8_t>> shownState;
    // The list stays for the match: built to the pool's size, not grown.
    unmade.reserve(static_cast<size_t>(std::max(pool.size, 0)));
    for (int i = 0; i < pool.size; ++i) {
      if (server && !shownState) {
        GameObject* obj = MakeInstance(pool);
        if (!obj) continue;
        list.push_back(obj);
        // An instance that did not become a server object has no state to share. Dropping the
        // server makes the remaining passes keep places with id 0 and no kept spawn.
        if (auto* identity = obj->GetComponent<platform::net::NetworkIdentity>(); identity && identity->isServer())
          shownState =
              std::make_shared<const std::vector<uint8_t>>(platform::net::NetworkServer::FullStateOf(*identity));
        else
          server = nullptr;
        continue;
      }
      const uint32_t netId = server ? server->KeepSpawn(AssetIdOfTag(pool.nameTag), shownState) : 0;
      if (server && netId == 0) {
        // The server cannot show an object not made yet (its host's client
        // shows the objects themselves): made now.
        if (GameObject* obj = MakeInstance(pool)) list.push_back(obj);
        continue;
      }
      unmade.push_back({runtime().KeepPlace(), netId});
    }
  }
  // Both map types keep their values at fixed addresses while other keys are added, so pointers to
  // them in TagLists, enemiesInUse_ and literalLists_ hold until the maps are cleared.
  auto& free = poolDictionary[pool.nameTag] = std::move(list);
  auto& inUse = poolActiveDictionary[pool.nameTag];
  const bool enemy = IsEnemyTag(pool.nameTag);
  // Everything in free at this moment was made just now, so madeFirst starts at its size and Take
  // hands those out before turning to unmade.
  TagLists& lists = tagLists_[pool.nameTag] = TagLists{&free, &inUse, enemy, {}, {}, std::move(unmade), 0, free.size()};
  if (!lists.unmade.empty()) lists.pool = pool;
  if (enemy) enemiesInUse_.push_back(&lists.inUseEnemies);
}

// Makes the next instance that has only a place so far. The index moves on before the template
// runs, so an entry whose template gives nothing is used up and the next is tried; null means none
// are left.
GameObject* ObjectPooler::MakeKept(TagLists& lists) {
  auto& rt = runtime();
  while (lists.nextUnmade < lists.unmade.size()) {
    const Unmade kept = lists.unmade[lists.nextUnmade++];
    rt.BeginAt(kept.place);
    GameObject* obj = MakeInstance(lists.pool, kept.netId);
    rt.EndAt();
    if (obj) return obj;
  }
  return nullptr;
}

// Releases the network ids set aside but not used. Moving nextUnmade to the end makes a second
// call do nothing and stops MakeKept from using a released id.
void ObjectPooler::ForgetUnmade() {
  for (auto& [tag, lists] : tagLists_) {
    platform::net::NetworkServer* server = SpawningServer(tag);
    for (size_t i = lists.nextUnmade; i < lists.unmade.size(); ++i)
      if (server && lists.unmade[i].netId != 0) server->ForgetKept(lists.unmade[i].netId);
    lists.nextUnmade = lists.unmade.size();
  }
}

void ObjectPooler::OnDestroy() { ForgetUnmade(); }

void ObjectPooler::OnStartServer() {
  // Must come before the clears: the kept ids are stored in tagLists_ and could not be given back
  // afterwards.
  ForgetUnmade();
  poolDictionary.clear();
  poolActiveDictionary.clear();
  enemiesInUse_.clear();
  literalLists_.clear();
  tagLists_.clear();
  // Unit and hero pools are left to the Initialize methods below, and GetObjectFromDictionary adds
  // a unit-specific one on demand.
  for (const PoolProfile* profile : {&basicPoolProfile, &bossVfxPoolProfile, &arenaVfxPoolProfile, &eventSpecificPoolProfile})
    for (const auto& pool : profile->pools) InitializeDictionary(pool);
}

void ObjectPooler::OnStartClient() {
  if (clientPoolerReady) return;
  clientPoolerReady = true;
  OnStartServer();
}

// The id only has to be nonempty; it does not choose among the pools.
void ObjectPooler::InitializeEventSpecificObject(const std::string& gameModeId) {
  if (gameModeId.empty()) return;
  for (const auto& pool : eventSpecificPoolProfile.pools) InitializeDictionary(pool);
}

namespace {
bool Has(const std::vector<int>& list, int v) { return std::find(list.begin(), list.end(), v) != list.end(); }
}  // namespace

// Indices may share a tag: with {21, 54} the row for 21 builds Blocker and StunnedCirclingStars,
// and the row for 54 finds the latter already known. Tags the profile lacks are skipped.
void ObjectPooler::InitializeUnitSpecificObject(const std::vector<int>& indexList) {
  static const std::vector<std::pair<int, std::vector<std::string>>> table{
      {7, {"Trap"}},         {8, {"VoodooWitchEffect"}},  {13, {"Orbiter"}},
      {21, {"Blocker", "StunnedCirclingStars"}},          {28, {"PlagueCloud"}},
      {37, {"JokerBomb"}},   {45, {"PoseidonWave"}},      {46, {"BlackHole"}},
      {47, {"Magnet"}},      {54, {"StunnedCirclingStars"}}, {62, {"StunnedCirclingStars"}},
      {56, {"BoneBreakerEffect"}}, {63, {"NukeDukeBomb"}}};
  for (const auto& [index, tags] : table)
    if (Has(indexList, index))
      for (const auto& tag : tags)
        if (const Pool* p = unitSpecificPoolProfile.Find(tag)) InitializeDictionary(*p);
}

void ObjectPooler::InitializeHeroVfxObject(const std::vector<int>& indexList) {
  if (Has(indexList, 4))
    if (const Pool* p = heroVFXPoolProfile.Find("StunnedCirclingStars")) InitializeDictionary(*p);
  if (Has(indexList, 1))
    if (const Pool* p = heroVFXPoolProfile.Find("FrankeinsteinFX")) InitializeDictionary(*p);
}

void ObjectPooler::InitializeUnitVFXPools(const std::vector<int>& indexList) {
  static const std::vector<std::pair<int, std::vector<std::string>>> table{
      {0, {"FireBlastFX"}},   {3, {"BoltFX"}}, {8, {"VodooTravel", "VoodooSplashEffect", "VoodooTravelCoop"}},
      {10, {"SkullFX", "InstakillEffect", "PomPomAbilityExplosion"}}, {11, {"HBEffect"}},
      {14, {"MentorMergeVFX"}}, {19, {"ChefDemoteEffect"}}, {20, {"ProtectionEffect"}},
      {24, {"PaladinBlastFX"}}, {26, {"VampirismFX"}}, {30, {"ProphetFX"}}, {32, {"SkullFX"}},
      {46, {"SkullFX"}}, {39, {"TSEffect"}}, {42, {"DwarfBlastFX", "DwarfMergeBlastFX"}},
      {50, {"CowgirlOneShotFX"}}, {52, {"BabaYagaVFX"}}, {55, {"TransformerVFX"}},
      {58, {"BlackjackBlastVFX"}}, {62, {"SkullFX", "RankedOfficerBlastVFX"}}};
  if (const Pool* p = unitVfxPoolProfile.Find("SkullFX")) InitializeDictionary(*p);
  for (const auto& [index, tags] : table)
    if (Has(indexList, index))
      for (const auto& tag : tags)
        if (const Pool* p = unitVfxPoolProfile.Find(tag)) InitializeDictionary(*p);
}

Enemy* ObjectPooler::EnemyOf(GameObject* obj) const {
  // A kept reference that is still alive is the object's Enemy: its object
  // is then alive too, so the address is still that object's.
  auto& kept = enemyOf_[obj];
  if (Enemy* e = kept.get()) return e;
  Enemy* e = obj->GetComponent<Enemy>();
  kept = platform::engine::Ref<Enemy>(e);
  return e;
}

// Only living enemies block an id, so one held by a dead enemy still in the in-use list can be
// given out again.
bool ObjectPooler::IdInUse(int id) const {
  for (const std::vector<platform::engine::Ref<Enemy>>* inUse : enemiesInUse_)
    for (const platform::engine::Ref<Enemy>& kept : *inUse)
      if (const Enemy* e = kept.get(); e && e->IsAlive && e->enemyID == id) return true;
  return false;
}

// A nonzero id is handed back unchanged and does not advance the counter. Otherwise a side's first
// id fixes its sign: from {0, 0} player 1 gets 1, and player 0, seeing the other side above zero,
// then gets -1.
int ObjectPooler::CreateEnemyID(int playerIndex, int enemyID) {
  if (enemyID != 0) return enemyID;
  const int p = playerIndex == 0 ? 0 : 1;
  const int v = lastEnemyIDs[p];
  const int step = (v < 0 || (v == 0 && lastEnemyIDs[1 - p] > 0)) ? -1 : 1;
  int next = v;
  // Stay inside the side's half of the 16-bit range, skipping live ids.
  for (int tries = 0; tries < 32767; ++tries) {
    next += step;
    // 32767 is followed by 1 and -32767 by -1, so a side never reaches zero or the other's sign.
    // If all its ids are live, the last one tried is used.
    if (next > INT16_MAX) next = 1;
    if (next < -INT16_MAX) next = -1;
    if (!IdInUse(next)) break;
  }
  lastEnemyIDs[p] = next;
  return next;
}

const Pool* ObjectPooler::FindPool(const std::string& tag) const {
  for (const PoolProfile* profile : {&basicPoolProfile, &unitSpecificPoolProfile, &unitVfxPoolProfile,
                                     &heroVFXPoolProfile, &bossVfxPoolProfile, &arenaVfxPoolProfile,
                                     &eventSpecificPoolProfile})
    if (const Pool* p = profile->Find(tag)) return p;
  return nullptr;
}

bool ObjectPooler::CheckIfTagExistsInDictionary(const std::string& tag) const {
  return poolDictionary.count(tag) || poolActiveDictionary.count(tag);
}

GameObject* ObjectPooler::GetObjectFromDictionary(const std::string& tag) {
  auto known = tagLists_.find(tag);
  if (known == tagLists_.end()) {
    const Pool* p = unitSpecificPoolProfile.Find(tag);
    if (!p) {
      if (missingTags_.insert(tag).second) platform::log::Error("Pool with tag {} not found", tag);
      return nullptr;
    }
    InitializeDictionary(*p);
    known = tagLists_.find(tag);
    if (known == tagLists_.end()) return nullptr;
  }
  return Take(known->second, tag);
}

// The key is the pointer, not the text, so a reused character buffer would fetch the lists of
// whatever tag it held first. An unknown tag is not remembered and takes the slower path each
// time.
GameObject* ObjectPooler::TakeLiteral(const char* tag) {
  if (auto it = literalLists_.find(tag); it != literalLists_.end()) return Take(*it->second, tag);
  const std::string name(tag);
  GameObject* obj = GetObjectFromDictionary(name);
  if (auto known = tagLists_.find(name); known != tagLists_.end()) literalLists_.emplace(tag, &known->second);
  return obj;
}

// Returned objects join the end of free, so its first madeFirst entries are still the untouched
// start instances. With one made and two kept, three takes give the made one and then the two kept
// ones; the fourth gives the earliest one returned, if any.
GameObject* ObjectPooler::Take(TagLists& lists, std::string_view tag) {
  auto& free = *lists.free;
  auto& inUse = *lists.inUse;
  GameObject* obj = nullptr;
  // The instances made at the start come first, then those not made yet,
  // then those given back.
  if (GameObject* made = lists.madeFirst == 0 ? MakeKept(lists) : nullptr) {
    obj = made;
  } else if (!free.empty()) {
    obj = free.front();
    free.erase(free.begin());
    if (lists.madeFirst > 0) --lists.madeFirst;
  } else if (lists.enemy && ctx_->role.serverActive) {
    // Enemy pools grow rather than take over an enemy that is still walking.
    if (const Pool* p = FindPool(std::string(tag))) obj = MakeInstance(*p);
    // Normal in a busy wave: the pool's first size is a guess, not a limit.
    if (obj) platform::log::Debug("pool {} ran dry; one more instance was made", tag);
  } else if (!inUse.empty()) {
    // The front was taken longest ago, because takes append to the end. It moves to the back
    // without passing through DisableObject, so it is not switched off on the way.
    obj = inUse.front();
    inUse.erase(inUse.begin());
    if (lists.enemy) lists.inUseEnemies.erase(lists.inUseEnemies.begin());
  }
  if (obj) {
    inUse.push_back(obj);
    if (lists.enemy) lists.inUseEnemies.emplace_back(EnemyOf(obj));
  }
  return obj;
}

// The server files any object that was in use as free again; a client does so only when it is not
// a network object. An object that is not filed is still reparented and switched off.
void ObjectPooler::DisableObject(GameObject* obj, bool isNetworkObject) {
  if (!obj) return;
  std::vector<GameObject*>* fileIn = nullptr;
  if (ctx_->role.serverActive || (ctx_->role.clientActive && !isNetworkObject)) {
    auto it = tagLists_.find(obj->name);
    if (it != tagLists_.end()) {
      auto& inUse = *it->second.inUse;
      auto pos = std::find(inUse.begin(), inUse.end(), obj);
      // Only an object in use goes back: a second return never files it twice.
      if (pos != inUse.end()) {
        if (it->second.enemy) {
          auto& enemies = it->second.inUseEnemies;
          // Uses the object's index, so it must run before the erase from inUse shifts the
          // positions.
          enemies.erase(enemies.begin() + (pos - inUse.begin()));
        }
        inUse.erase(pos);
        fileIn = it->second.free;
      }
    }
  }
  if (isNetworkObject && ctx_->role.serverActive)
    if (auto* e = EnemyOf(obj)) e->SetEnemyIsActive(false);
  obj->transform().SetParent(&transform(), true);
  obj->SetActive(false);
  // Filed last, so that code run while the object is being switched off cannot take this same
  // object again.
  if (fileIn) fileIn->push_back(obj);
}

Enemy* ObjectPooler::SpawnEnemy(const std::string& tag, platform::Vector3 spawnPosition, float speed, int playerIndex,
                                float tweenPosition, bool isCoop, int health,
                                const std::array<platform::Vector3, 4>& path,
                                const std::array<platform::Vector3, 2>& right,
                                const std::array<platform::Vector3, 2>& down, bool canSpawnExtra,
                                float manaGainFactor, int enemyID, bool isTrojanMob, bool isPuppeteerMob) {
  GameObject* obj = GetObjectFromDictionary(tag);
  if (!obj) return nullptr;
  obj->transform().SetParent(nullptr, true);
  obj->transform().SetPositionAndRotation(spawnPosition, platform::Quaternion::identity());
  obj->layer = playerIndex == 0 ? USER_ENEMY_LAYER_INDEX : OPPONENT_ENEMY_LAYER_INDEX;
  const int id = CreateEnemyID(playerIndex, enemyID);
  obj->SetActive(true);
  Enemy* enemy = EnemyOf(obj);
  if (enemy)
    enemy->OnEnemySpawn(playerIndex, id, tweenPosition, health, speed, path, isCoop, canSpawnExtra, manaGainFactor,
                        right, down, isTrojanMob, isPuppeteerMob);
  return enemy;
}

std::vector<GameObject*> ObjectPooler::ClientCopies(const std::string& tag) const {
  std::vector<GameObject*> out;
  if (auto it = clientCopies_.find(tag); it != clientCopies_.end())
    for (const auto& copy : it->second)
      if (GameObject* obj = copy.get()) out.push_back(obj);
  return out;
}

void ObjectPooler::HandlePlayerReconnection(int playerIndex) {
  // The enemies are gathered first, so a call that changes clientEnemyCopies_ cannot disturb the
  // walk over it.
  std::vector<Enemy*> copies;
  for (const auto& copy : clientEnemyCopies_)
    if (Enemy* e = copy.get(); e && e->isEnemyActive && e->gameObject().activeSelf()) copies.push_back(e);
  for (Enemy* e : copies) e->HandlePlayerReconnection(playerIndex);
}

void ObjectPooler::ReconnectionClear() {
  // DisableObject erases from the lists walked here, so the pointers are copied out first. Passing
  // false files the objects back on a client too and skips SetEnemyIsActive on the server.
  std::vector<GameObject*> all;
  for (auto& [tag, list] : poolActiveDictionary) all.insert(all.end(), list.begin(), list.end());
  for (GameObject* obj : all) DisableObject(obj, false);
}

void ObjectPooler::GameEndClear() {
  for (const auto& tag : ObjectsToDestroyAtGameEnd()) {
    auto it = poolActiveDictionary.find(tag);
    if (it == poolActiveDictionary.end()) continue;
    const auto copy = it->second;
    for (GameObject* obj : copy) DisableObject(obj, false);
  }
}

const std::vector<GameObject*>& ObjectPooler::FreeList(const std::string& tag) const {
  static const std::vector<GameObject*> none;
  auto it = poolDictionary.find(tag);
  return it == poolDictionary.end() ? none : it->second;
}

// For a pool of 10 with one made at the start this gives 1 + 9 = 10, and after three takes 0 + (9
// - 2) = 7.
size_t ObjectPooler::FreeCount(const std::string& tag) const {
  auto it = tagLists_.find(tag);
  if (it == tagLists_.end()) return 0;
  return it->second.free->size() + (it->second.unmade.size() - it->second.nextUnmade);
}

const std::vector<GameObject*>& ObjectPooler::InUseList(const std::string& tag) const {
  static const std::vector<GameObject*> none;
  auto it = poolActiveDictionary.find(tag);
  return it == poolActiveDictionary.end() ? none : it->second;
}

}  // namespace battle::enemies
