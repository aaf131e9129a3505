// The traps thrown onto the enemies' paths, one synchroniser per kind: the
// porcupine's exploding traps, the cactivist's blockers and the grave
// digger's black holes. The server decides each throw, runs the object and
// records it in its player's list ("User" player 0, "Opponent" player 1,
// server numbering); clients build and end their shown traps from the list
// changes, and rebuild the live ones after a (re)join.
//
// A porcupine or black-hole trap's index is its place in its list (entries
// stay, with their end flag, for the match); a cactivist's is an id, 1, 2, 3
// ... for player 0 and -1, -2, -3 ... for player 1, and its entry goes when
// the blocker ends.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "battle/units/sync_records.h"
#include "platform/net/network_behaviour.h"
#include "platform/net/sync_list.h"
#include "platform/tween/tween.h"

namespace battle::flow {

// A trap a client shows, on one of its boards (0 own, 1 other).
struct ShownTrap {
  int trapIndex = 0;
  int towerIndex = 0;
  float interpolation = 0;
  bool isEnhanced = false;
  // Built as a rebuild after a join.
  bool isReconnect = false;
  // The throwing unit played its throw; otherwise the trap travelled from
  // the unit's slot on its own (a rebuild, or a unit with no attack).
  bool unitThrew = false;
  bool operator==(const ShownTrap&) const = default;
};

// What the three have in common: the client's local board numbering.
class TrapSynchroniser : public platform::net::NetworkBehaviour {
 public:
  // Client: the unit on slot `towerIndex` of local board `board` plays its
  // throw; false when that unit has no attack to throw with.
  std::function<bool(int board, int towerIndex)> unitThrow;

  // A change on a client maps the shown traps again.
  void SetLocalPlayerIndex(int index) {
    const int next = index == 1 ? 1 : 0;
    if (next == localPlayerIndex_) return;
    localPlayerIndex_ = next;
    if (isClient() && !isServer()) RebuildShown();
  }

 protected:
  virtual void RebuildShown() {}
  int BoardOf(int playerIndex) const { return playerIndex == localPlayerIndex_ ? 0 : 1; }
  // A live throw by the unit of `towerIndex` on that player's board.
  bool UnitThrows(int playerIndex, int towerIndex, bool isReconnect) const {
    return !isReconnect && unitThrow && towerIndex >= 0 && towerIndex < 15 && unitThrow(BoardOf(playerIndex), towerIndex);
  }
  int localPlayerIndex_ = 0;
};

class NetworkPorcupineTrap : public TrapSynchroniser {
 public:
  NetworkPorcupineTrap();
  platform::net::SyncList<battle::units::SyncPorcupineTrap> UserTraps, OpponentTraps;
  // Server: the new trap's index (0 where no server runs).
  int AddTrapToList(int playerIndex, int towerIndex, float trapInterpolation, bool isEnhanced);
  void SetTrapExploded(int playerIndex, int trapIndex);
  // Client: the shown traps of the own board and of the other board.
  std::vector<ShownTrap> UserTrapObjects, OpponentTrapObjects;

 protected:
  void OnStartClient() override { RebuildShown(); }
  void RebuildShown() override;

 private:
  void OnListChange(int player, platform::net::SyncListOp op, size_t index, const battle::units::SyncPorcupineTrap& o,
                    const battle::units::SyncPorcupineTrap& n);
  void ThrowPorcupineTrap(int player, int index, const battle::units::SyncPorcupineTrap& entry, bool isReconnect);
  std::vector<ShownTrap>& Objects(int player) { return BoardOf(player) == 0 ? UserTrapObjects : OpponentTrapObjects; }
};

class NetworkCactivistTrap : public TrapSynchroniser {
 public:
  NetworkCactivistTrap();
  platform::net::SyncList<battle::units::SyncCactivistTrap> UserTraps, OpponentTraps;
  // Server: the new blocker's id (0 where no server runs).
  int AddTrapToList(int playerIndex, int towerIndex, float trapInterpolation);
  void RemoveTrapFromList(int playerIndex, int trapIndex);
  // Client: rebuilds every listed blocker (the board rebuild after a join).
  void SyncTrapsOnReconnect();
  // Client: the shown blockers of both boards by id, with their board.
  std::map<int, std::pair<int, ShownTrap>> activeTraps;

 protected:
  void RebuildShown() override { SyncTrapsOnReconnect(); }

 private:
  void OnListChange(int player, platform::net::SyncListOp op, const battle::units::SyncCactivistTrap& o,
                    const battle::units::SyncCactivistTrap& n);
  void ThrowCactivistTrap(int player, const battle::units::SyncCactivistTrap& entry, bool isReconnect);
  // The next ids of players 0 and 1.
  int16_t currentTrapIndexes[2] = {1, -1};
};

class NetworkGravediggerTrap : public TrapSynchroniser {
 public:
  NetworkGravediggerTrap();
  ~NetworkGravediggerTrap() override;
  // Client: whether the match has started, and a way to run a call once the
  // spawner's pools are ready (at once when they are). A (re)join rebuilds
  // the live black holes 0.1 s after the client starts, in a started match,
  // once the pools are ready; without these it rebuilds at that point.
  std::function<bool()> matchStarted;
  std::function<void(std::function<void()>)> whenPoolsReady;
  platform::net::SyncList<battle::units::SyncGravediggerTrap> UserTraps, OpponentTraps;
  int AddTrapToList(int playerIndex, int towerIndex, float trapInterpolation);
  // Once per trap: a second call changes nothing.
  void SetTrapDestroyed(int playerIndex, int trapIndex);
  std::vector<ShownTrap> UserTrapObjects, OpponentTrapObjects;

 protected:
  void OnStartClient() override;
  void OnStopClient() override;
  void RebuildShown() override;

 private:
  void OnListChange(int player, platform::net::SyncListOp op, size_t index,
                    const battle::units::SyncGravediggerTrap& o, const battle::units::SyncGravediggerTrap& n);
  platform::tween::Tween rebuildWait_;
  // Counts client starts: a pools-ready call of an earlier start is stale.
  int clientStarts_ = 0;
  void ThrowGravediggerTrap(int player, int index, const battle::units::SyncGravediggerTrap& entry, bool isReconnect);
  std::vector<ShownTrap>& Objects(int player) { return BoardOf(player) == 0 ? UserTrapObjects : OpponentTrapObjects; }
};

}  // namespace battle::flow
