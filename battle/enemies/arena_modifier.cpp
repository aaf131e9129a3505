/*
 * Fills a match's modifier pool, draws an id from it and puts that id in force. A pool setter has
 * to run first; ArenaModifierRandomNext then only returns an id, and SelectArenaModifier makes it
 * current. The current modifier is a pointer into the configuration's dictionary, so that entry
 * must stay in place while in force.
 */
#include "battle/enemies/arena_modifier.h"

#include <algorithm>

#include "battle/enemies/services.h"
#include "platform/base/log.h"

namespace battle::enemies {

void ArenaModifier::SetArenaModifierPool(int arenaIndex, bool isLeaguePool) {
  pool_.reset();
  if (!config_) return;
  if (isLeaguePool) arenaIndex = core::lobby::EnemySections::ARENA_COUNT - 1;
  if (arenaIndex < config_->GetModifierPoolBeginArena()) return;
  for (const auto& g : config_->ArenaGroupsList) {
    if (g.ArenaBegin <= arenaIndex && arenaIndex <= g.ArenaEnd) {
      pool_ = g.modifierIDList;  // a copy: draws reorder it
      return;
    }
  }
}

// With no configuration set, each id is left out and the pool ends up empty.
void ArenaModifier::SetArenaModifierPool(std::optional<std::vector<std::string>> pool) {
  pool_.reset();
  if (!pool) return;
  std::vector<std::string> ids;
  for (auto& id : *pool) {
    if (config_ && config_->ArenaModifierDictionary.count(id)) ids.push_back(std::move(id));
    else platform::log::Warn("arena modifier pool: unknown id \"{}\" left out", id);
  }
  pool_ = std::move(ids);
}

bool ArenaModifier::IgnoreArenaModifier() const {
  if (kind_.isTutorial || !kind_.gameModeId.empty()) return true;
  if (kind_.isCoop && !(config_ && config_->ModifiersEnabledAtCoop)) return true;
  // An empty pool draws nothing, the same as no pool.
  return !pool_ || pool_->empty();
}

std::string ArenaModifier::ArenaModifierRandomNext(EnemyRandom& random) {
  if (IgnoreArenaModifier()) return {};
  auto& pool = *pool_;
  const std::string inForce = modifier_ ? modifier_->ID : std::string();
  auto it = std::find(pool.begin(), pool.end(), inForce);
  // With pool {a, b, c} and b in force, the draw is over {a, c}; r = 1 gives c, and the pool
  // becomes {a, c, b}. That order carries into the next draw, so the same random numbers give the
  // same ids only from the same pool order. Requiring two ids keeps the pool non-empty after the
  // erase.
  const bool leaveOut = !inForce.empty() && pool.size() >= 2 && it != pool.end();
  if (leaveOut) pool.erase(it);
  const int r = random.ArenaModifierRandomNext(static_cast<int>(pool.size()));
  std::string id = pool[std::clamp(r, 0, static_cast<int>(pool.size()) - 1)];
  if (leaveOut) pool.push_back(inForce);
  return id;
}

void ArenaModifier::SelectArenaModifier(const std::string& modifierID) {
  if (modifier_ && !modifier_->ID.empty()) previous_ = modifier_->ID;
  if (modifierID.empty()) return;
  // Cleared before the lookup, so an unconfigured id leaves no modifier in force and raises no
  // event.
  modifier_ = nullptr;
  if (!pool_ || !config_) return;
  auto it = config_->ArenaModifierDictionary.find(modifierID);
  if (it == config_->ArenaModifierDictionary.end()) {
    platform::log::Error("arena modifier \"{}\" is not configured; no modifier this wave", modifierID);
    return;
  }
  modifier_ = &it->second;
  ArenaModifierChanged.Raise();
  if (onModifierChangeOnServer) onModifierChangeOnServer();
}

// Restores silently, with no event, hook or change to previous_; an unknown id keeps the current
// modifier.
void ArenaModifier::ReconnectionSelectArenaModifier(const std::string& modifierID) {
  if (modifierID.empty() || !config_) return;
  auto it = config_->ArenaModifierDictionary.find(modifierID);
  if (it != config_->ArenaModifierDictionary.end()) modifier_ = &it->second;
}

// Draws return an empty id afterwards, until a pool is set again.
void ArenaModifier::ResetArenaModifier() {
  modifier_ = nullptr;
  previous_.clear();
  if (pool_) pool_->clear();
}

float ArenaModifier::Value(const char* key) const {
  // Having no modifier gives 0 without a log entry; only a missing key is logged.
  if (!modifier_) return 0;
  auto it = modifier_->modifierValues.find(key);
  if (it == modifier_->modifierValues.end()) {
    platform::log::Error("arena modifier {} has no value \"{}\"; 0 is used", modifier_->ID, key);
    return 0;
  }
  return it->second;
}

}  // namespace battle::enemies
