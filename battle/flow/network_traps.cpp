/*
 * Keeps a client's record of shown traps in step with synced lists that the server writes, for
 * three kinds of trap. List changes reach OnListChange, which does nothing on a server and
 * otherwise adds or drops a ShownTrap. Porcupine and grave digger entries stay in their list and
 * are flagged when spent, so their index identifies them; cactivist entries are removed, so they
 * carry ids. A rebuild clears the shown traps and replays the lists through the same throw
 * methods, marked as a reconnect.
 */
#include "battle/flow/network_traps.h"

#include <algorithm>

#include "core/assets/audio_manager.h"
#include "platform/base/log.h"
#include "platform/tween/runner.h"

namespace battle::flow {

using battle::units::SyncCactivistTrap;
using battle::units::SyncGravediggerTrap;
using battle::units::SyncPorcupineTrap;
using platform::net::SyncListOp;

namespace {
// A client's black holes come back this long after it starts.
constexpr float kRebuildDelay = 0.1f;

template <class T>
void EraseIndex(std::vector<ShownTrap>& shown, int index) {
  // Matches the list index stored in the trap, not its place in the vector. After a rebuild that
  // skipped a spent entry 0, trap 1 sits at place 0.
  std::erase_if(shown, [index](const ShownTrap& t) { return t.trapIndex == index; });
}
}  // namespace

// ---------------------------------------------------------------- porcupine

NetworkPorcupineTrap::NetworkPorcupineTrap()
    : UserTraps(this, [this](SyncListOp op, size_t i, const SyncPorcupineTrap& o, const SyncPorcupineTrap& n) {
        OnListChange(0, op, i, o, n);
      }),
      OpponentTraps(this, [this](SyncListOp op, size_t i, const SyncPorcupineTrap& o, const SyncPorcupineTrap& n) {
        OnListChange(1, op, i, o, n);
      }) {}

int NetworkPorcupineTrap::AddTrapToList(int p, int tower, float interpolation, bool isEnhanced) {
  if (!ServerOnly("AddTrapToList")) return 0;
  auto& list = p == 0 ? UserTraps : OpponentTraps;
  list.Add(SyncPorcupineTrap{interpolation, tower, false, isEnhanced});
  // The index works as a lasting handle because explosions flag entries without removing them: the
  // third trap stays 2 after the first has gone off.
  return static_cast<int>(list.size()) - 1;
}

void NetworkPorcupineTrap::SetTrapExploded(int p, int index) {
  if (!ServerOnly("SetTrapExploded")) return;
  auto& list = p == 0 ? UserTraps : OpponentTraps;
  if (index < 0 || static_cast<size_t>(index) >= list.size()) return;
  // Changes a copy and writes it back whole, so that the change goes through Set and is reported
  // to clients.
  SyncPorcupineTrap e = list[static_cast<size_t>(index)];
  e.isExploded = true;
  // An equal entry sends nothing: a second explosion is no change.
  list.Set(static_cast<size_t>(index), e);
}

void NetworkPorcupineTrap::OnListChange(int p, SyncListOp op, size_t index, const SyncPorcupineTrap& o,
                                        const SyncPorcupineTrap& n) {
  if (isServer()) return;
  if (op == SyncListOp::Add) {
    ThrowPorcupineTrap(p, static_cast<int>(index), n, false);
  } else if (op == SyncListOp::Set && !o.isExploded && n.isExploded) {
    // Reached on the step from unexploded to exploded; a Set that changes something else leaves
    // the shown trap alone.
    EraseIndex<SyncPorcupineTrap>(Objects(p), static_cast<int>(index));
  }
}

void NetworkPorcupineTrap::ThrowPorcupineTrap(int p, int index, const SyncPorcupineTrap& e, bool isReconnect) {
  // A rebuild also passes spent entries, which are still in the list but have nothing to show.
  if (e.isExploded) return;
  const bool thrown = UnitThrows(p, e.towerIndex, isReconnect);
  Objects(p).push_back(ShownTrap{index, e.towerIndex, e.interpolation, e.isEnhanced, isReconnect, thrown});
}

void NetworkPorcupineTrap::RebuildShown() {
  UserTrapObjects.clear();
  OpponentTrapObjects.clear();
  // Placed after the clearing, so on a server both vectors end empty.
  if (isServer()) return;
  for (size_t i = 0; i < UserTraps.size(); ++i) ThrowPorcupineTrap(0, static_cast<int>(i), UserTraps[i], true);
  for (size_t i = 0; i < OpponentTraps.size(); ++i) ThrowPorcupineTrap(1, static_cast<int>(i), OpponentTraps[i], true);
}

// ---------------------------------------------------------------- cactivist

NetworkCactivistTrap::NetworkCactivistTrap()
    : UserTraps(this, [this](SyncListOp op, size_t, const SyncCactivistTrap& o, const SyncCactivistTrap& n) {
        OnListChange(0, op, o, n);
      }),
      OpponentTraps(this, [this](SyncListOp op, size_t, const SyncCactivistTrap& o, const SyncCactivistTrap& n) {
        OnListChange(1, op, o, n);
      }) {}

int NetworkCactivistTrap::AddTrapToList(int p, int tower, float interpolation) {
  if (!ServerOnly("AddTrapToList")) return 0;
  const size_t k = p == 0 ? 0 : 1;
  // The id is taken before the counter moves. Counting starts at 1 or -1, so the 0 returned on
  // refusal is not among the first ids of either player.
  const int16_t id = currentTrapIndexes[k];
  // Player 0's ids count up from 1, player 1's down from -1: one id space.
  currentTrapIndexes[k] = static_cast<int16_t>(k == 0 ? id + 1 : id - 1);
  (k == 0 ? UserTraps : OpponentTraps).Add(SyncCactivistTrap{interpolation, static_cast<int16_t>(tower), id});
  return id;
}

void NetworkCactivistTrap::RemoveTrapFromList(int p, int id) {
  if (!ServerOnly("RemoveTrapFromList")) return;
  auto& list = p == 0 ? UserTraps : OpponentTraps;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].trapIndex == id) {
      // Removal shifts later entries: with ids 1, 2, 3, removing 2 moves 3 from position 2 to
      // position 1. That is why callers hold ids, not positions. An unknown id changes nothing.
      list.RemoveAt(i);
      return;
    }
  }
}

void NetworkCactivistTrap::OnListChange(int p, SyncListOp op, const SyncCactivistTrap& o, const SyncCactivistTrap& n) {
  if (isServer()) return;
  // For a removal the entry that left arrives as the old value, so its id is read from `o`.
  if (op == SyncListOp::Add) ThrowCactivistTrap(p, n, false);
  else if (op == SyncListOp::RemoveAt) activeTraps.erase(o.trapIndex);
}

void NetworkCactivistTrap::ThrowCactivistTrap(int p, const SyncCactivistTrap& e, bool isReconnect) {
  const bool thrown = UnitThrows(p, e.towerIndex, isReconnect);
  // Both players share this map, which works because their ids have opposite signs. The board is
  // stored beside the trap, as the key tells the player but not the local board.
  activeTraps[e.trapIndex] = {BoardOf(p),
                              ShownTrap{e.trapIndex, e.towerIndex, e.interpolation, false, isReconnect, thrown}};
  // A blocker built without its unit's throw sounds on its own, for the own board.
  if (!thrown && BoardOf(p) == 0)
    if (auto* audio = core::AudioManager::Instance()) audio->PlaySfx("hit_trap", core::SFX::Trap);
}

void NetworkCactivistTrap::SyncTrapsOnReconnect() {
  if (!ClientOnly("SyncTrapsOnReconnect")) return;
  // Clearing first drops traps whose entries have since been removed. The loops need no test for
  // spent traps, since a removed one is no longer in the list.
  activeTraps.clear();
  for (const auto& e : UserTraps) ThrowCactivistTrap(0, e, true);
  for (const auto& e : OpponentTraps) ThrowCactivistTrap(1, e, true);
}

// ---------------------------------------------------------------- grave digger

NetworkGravediggerTrap::NetworkGravediggerTrap()
    : UserTraps(this, [this](SyncListOp op, size_t i, const SyncGravediggerTrap& o, const SyncGravediggerTrap& n) {
        OnListChange(0, op, i, o, n);
      }),
      OpponentTraps(this, [this](SyncListOp op, size_t i, const SyncGravediggerTrap& o, const SyncGravediggerTrap& n) {
        OnListChange(1, op, i, o, n);
      }) {}

int NetworkGravediggerTrap::AddTrapToList(int p, int tower, float interpolation) {
  if (!ServerOnly("AddTrapToList")) return 0;
  auto& list = p == 0 ? UserTraps : OpponentTraps;
  list.Add(SyncGravediggerTrap{interpolation, static_cast<int16_t>(tower), false});
  return static_cast<int>(list.size()) - 1;
}

void NetworkGravediggerTrap::SetTrapDestroyed(int p, int index) {
  if (!ServerOnly("SetTrapDestroyed")) return;
  auto& list = p == 0 ? UserTraps : OpponentTraps;
  // A second destruction stops here, before any copy or write.
  if (index < 0 || static_cast<size_t>(index) >= list.size() || list[static_cast<size_t>(index)].isDestroyed) return;
  SyncGravediggerTrap e = list[static_cast<size_t>(index)];
  e.isDestroyed = true;
  list.Set(static_cast<size_t>(index), e);
}

void NetworkGravediggerTrap::OnListChange(int p, SyncListOp op, size_t index, const SyncGravediggerTrap& o,
                                          const SyncGravediggerTrap& n) {
  if (isServer()) return;
  if (op == SyncListOp::Add) {
    ThrowGravediggerTrap(p, static_cast<int>(index), n, false);
  } else if (op == SyncListOp::Set && !o.isDestroyed && n.isDestroyed) {
    // The index is still right however many traps came before, as destroyed entries keep their
    // place in the list.
    EraseIndex<SyncGravediggerTrap>(Objects(p), static_cast<int>(index));
  }
}

void NetworkGravediggerTrap::ThrowGravediggerTrap(int p, int index, const SyncGravediggerTrap& e, bool isReconnect) {
  if (e.isDestroyed) return;
  const bool thrown = UnitThrows(p, e.towerIndex, isReconnect);
  Objects(p).push_back(ShownTrap{index, e.towerIndex, e.interpolation, false, isReconnect, thrown});
}

// The repeating wait holds a bare `this`, so it must not outlive the object.
NetworkGravediggerTrap::~NetworkGravediggerTrap() { rebuildWait_.Kill(); }

void NetworkGravediggerTrap::OnStartClient() {
  UserTrapObjects.clear();
  OpponentTrapObjects.clear();
  // Numbers this start so that a rebuild still waiting from an earlier one can tell it is out of
  // date.
  const int start = ++clientStarts_;
  rebuildWait_.Kill();
  // The lists arrive with the object; the black holes come back once the
  // match runs (looked at every 0.1 s) and the pools they are drawn from
  // stand, once for this start.
  rebuildWait_ = platform::tween::TweenRunner::Current()
                     .DelayedCall(kRebuildDelay,
                                  [this, start] {
                                    // Returning leaves the loop running, so the question is asked
                                    // again 0.1 s later. With no matchStarted set, the match
                                    // counts as running.
                                    if (matchStarted && !matchStarted()) return;
                                    // Ends the endless loop before rebuilding; otherwise the
                                    // rebuild would be asked for again every 0.1 s.
                                    rebuildWait_.Kill();
                                    auto rebuild = [this, start] {
                                      // Tested when the rebuild runs, not when it is requested. If
                                      // start 1 waits for the pools while the client stops (2) and
                                      // starts again (3), its rebuild finds 1 against 3 and does
                                      // nothing.
                                      if (start == clientStarts_ && isClient()) RebuildShown();
                                    };
                                    if (whenPoolsReady) whenPoolsReady(rebuild);
                                    else rebuild();
                                  })
                     .SetLoops(-1);
}

void NetworkGravediggerTrap::OnStopClient() {
  rebuildWait_.Kill();
  // Kill stops the polling but can't recall a rebuild already handed to whenPoolsReady; the new
  // number makes that one do nothing.
  ++clientStarts_;
}

void NetworkGravediggerTrap::RebuildShown() {
  // Black holes added by OnListChange while the rebuild was waiting are dropped here too. They are
  // also in the lists, so they return once, not twice, now marked as a reconnect.
  UserTrapObjects.clear();
  OpponentTrapObjects.clear();
  if (isServer()) return;
  // Only live black holes come back.
  for (size_t i = 0; i < UserTraps.size(); ++i) ThrowGravediggerTrap(0, static_cast<int>(i), UserTraps[i], true);
  // `i` counts destroyed entries as well, so the stored index agrees with the one a later Set
  // reports.
  for (size_t i = 0; i < OpponentTraps.size(); ++i)
    ThrowGravediggerTrap(1, static_cast<int>(i), OpponentTraps[i], true);
}

}  // namespace battle::flow
