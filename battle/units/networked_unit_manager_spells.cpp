// The remote calls of the flying spells and the arena effects on a board.
// Each names the server player whose board it concerns; a client replays it
// on its local copy of that board. A host's boards are the server's: they
// ran the server side already, so the replays do not run there again.
#include "battle/units/networked_unit_manager.h"
#include "battle/units/unit.h"
#include "battle/units/unit_manager.h"

namespace battle::units {

namespace {
// The argument is unsigned, so the upper limit is the only test needed.
bool Tower(uint8_t t) { return t < 15; }
}  // namespace

// Holds the spell calls and their handlers. A sender checks that it runs on the server and passes
// its numbers on as bytes; the handler asks Replayer for the local board, gets null when there is
// nothing to replay, and otherwise starts the client sequence or raises an event. The handlers
// refer to the manager, which must therefore outlive this object.
struct NetworkedUnitManager::SpellCalls {
  using Towers = std::vector<uint8_t>;
  // Seven calls share one shape, but the last two bytes differ in meaning: target and source tower
  // for the first five, board coordinates x and y for the mana blocker and the sky rise. The
  // compiler cannot tell these apart.
  platform::net::Rpc<uint8_t, uint8_t, uint8_t> RpcSnowballVfx, RpcArtilleryStrikeVfx, RpcValentinesVfx,
      RpcPlayVoodooWitchVfx, RpcPlayVoodooWitchSpreadVfx, RpcPlayManaBlockerThrowVfx, RpcPlaySkyRiseVfx;
  platform::net::Rpc<uint8_t, uint8_t, uint8_t, uint8_t, bool, bool> RpcPlayHeartBreakerVfx;
  // The source tower comes before the target here, the reverse of the other tower-to-tower calls.
  // Both are bytes, so a swap would compile and fly the rocket the wrong way.
  platform::net::Rpc<uint8_t, uint8_t, uint8_t, bool> RpcPlayRocketeerSequence;
  platform::net::Rpc<uint8_t, uint8_t, float, bool> RpcPlayVoodooWitchEffect;
  platform::net::Rpc<uint8_t, uint8_t, bool> RpcPlayVoodooWitchCoopVFX;
  platform::net::Rpc<uint8_t, Towers> RpcPlayRoyalCastleVfx, RpcPlayDecreaseUnitsMergeLevels;
  platform::net::Rpc<uint8_t, uint8_t> RpcHandleLevelUpStarFallEffect;

  explicit SpellCalls(NetworkedUnitManager& n)
      : RpcSnowballVfx(&n, "RpcSnowballVfx",
                       [&n](uint8_t p, uint8_t t, uint8_t from) {
                         // Replayer has already checked the player and both towers, so a non-null
                         // board means the numbers can be used as they are.
                         if (UnitManager* m = n.Replayer(p, t, from)) m->SnowballSequenceClient(t, from);
                       }),
        RpcArtilleryStrikeVfx(&n, "RpcArtilleryStrikeVfx",
                              [&n](uint8_t p, uint8_t t, uint8_t from) {
                                if (UnitManager* m = n.Replayer(p, t, from)) m->ArtilleryStrikeSequenceClient(t, from);
                              }),
        RpcValentinesVfx(&n, "RpcValentinesVfx",
                         [&n](uint8_t p, uint8_t t, uint8_t from) {
                           if (UnitManager* m = n.Replayer(p, t, from)) m->ValentinesSequenceClient(t, from);
                         }),
        RpcPlayVoodooWitchVfx(&n, "RpcPlayVoodooWitchVfx",
                              [&n](uint8_t p, uint8_t t, uint8_t from) {
                                if (UnitManager* m = n.Replayer(p, t, from)) m->VoodooWitchSequenceClient(t, from);
                              }),
        RpcPlayVoodooWitchSpreadVfx(&n, "RpcPlayVoodooWitchSpreadVfx",
                                    [&n](uint8_t p, uint8_t t, uint8_t from) {
                                      if (UnitManager* m = n.Replayer(p, t, from))
                                        m->VoodooWitchSpreadSequenceClient(t, from);
                                    }),
        RpcPlayManaBlockerThrowVfx(&n, "RpcPlayManaBlockerThrowVfx",
                                   [&n](uint8_t p, uint8_t x, uint8_t y) {
                                     // Replayer tests tower numbers and these are coordinates, so
                                     // the host, player and bounds tests are made here instead.
                                     if (n.isServer() || p > 1 || !Board::InBounds(x, y)) return;
                                     UnitManager* m = n.LocalManager(p);
                                     UnitManager* other = n.LocalManager(1 - p);
                                     // The thrower's manager runs the sequence, but the target
                                     // lies on the opponent's board, so both must exist. In the
                                     // flight records x = 2, y = 1 is slot 2 * 3 + 1 = 7.
                                     if (m && other) m->ManaBlockerThrowSequenceClient(*other, x, y);
                                   }),
        RpcPlaySkyRiseVfx(&n, "RpcPlaySkyRiseVfx",
                          [&n](uint8_t p, uint8_t x, uint8_t y) {
                            if (n.isServer() || p > 1 || !Board::InBounds(x, y)) return;
                            UnitManager* m = n.LocalManager(p);
                            // A board without units raises nothing.
                            if (m && !m->board().IsBoardEmpty()) n.SkyRiseEffect.Raise(n.GetLocalUnitManagerIndex(p), x, y);
                          }),
        RpcPlayHeartBreakerVfx(&n, "RpcPlayHeartBreakerVfx",
                               [&n](uint8_t p, uint8_t t, uint8_t from, uint8_t level, bool backfire, bool golden) {
                                 // The sequence takes its arguments in another order than the call
                                 // carries them: backfire and level move ahead of the towers. Two
                                 // are bools and three are bytes, so a mix-up would pass
                                 // unnoticed.
                                 if (UnitManager* m = n.Replayer(p, t, from))
                                   m->HearthBreakerSequenceClient(backfire, level, t, from, golden);
                               }),
        RpcPlayRocketeerSequence(&n, "RpcPlayRocketeerSequence",
                                 [&n](uint8_t p, uint8_t from, uint8_t t, bool success) {
                                   // The towers go to Replayer as target and source, and then to
                                   // the sequence as source and target, matching the order of the
                                   // call.
                                   if (UnitManager* m = n.Replayer(p, t, from))
                                     m->RocketeerSequenceClient(success, from, t);
                                 }),
        RpcPlayVoodooWitchEffect(&n, "RpcPlayVoodooWitchEffect",
                                 [&n](uint8_t p, uint8_t t, float partialHackValue, bool cursed) {
                                   // This effect concerns a single tower; the 0 fills the second
                                   // place and passes the range test.
                                   UnitManager* m = n.Replayer(p, t, 0);
                                   if (!m) return;
                                   Unit& u = *m->units()[t];
                                   // The client's unit takes on the state itself, beyond any
                                   // visual, with the hack value and curse that the server sent.
                                   u.SetHacked(true, partialHackValue, cursed, false, 0);
                                   // Must follow SetHacked, so that the attack values are worked
                                   // out from the new state.
                                   m->context().Buffs().UpdateAttackValues(u);
                                 }),
        RpcPlayVoodooWitchCoopVFX(&n, "RpcPlayVoodooWitchCoopVFX",
                                  [&n](uint8_t p, uint8_t t, bool cursed) {
                                    UnitManager* m = n.Replayer(p, t, 0);
                                    if (!m) return;
                                    Unit& u = *m->units()[t];
                                    // Only the curse flag is written here; unlike the handler
                                    // above, this one leaves attack values alone.
                                    u.isCursed = cursed;
                                    // Listeners to the hack state are told when a curse begins,
                                    // not when it ends, and the callback may be unset. The event
                                    // below is raised in both cases and carries the flag.
                                    if (cursed && u.OnUnitHackStateChanged) u.OnUnitHackStateChanged();
                                    n.VoodooWitchCoopEffect.Raise(n.GetLocalUnitManagerIndex(p), t, cursed);
                                  }),
        RpcPlayRoyalCastleVfx(&n, "RpcPlayRoyalCastleVfx",
                              [&n](uint8_t p, const Towers& towers) {
                                // The towers are passed on as one list, so the event is raised
                                // once for the whole board and not once per tower; an empty list
                                // still raises it.
                                if (n.isServer() || p > 1) return;
                                n.RoyalCastleEffect.Raise(n.GetLocalUnitManagerIndex(p), towers);
                              }),
        RpcPlayDecreaseUnitsMergeLevels(&n, "RpcPlayDecreaseUnitsMergeLevels",
                                        [&n](uint8_t p, const Towers& towers) {
                                          // Shown only: the lowered levels arrive in the
                                          // records, and a second demotion here would
                                          // leave the copy below the server's board.
                                          if (n.isServer() || p > 1) return;
                                          n.DecreaseMergeLevelsEffect.Raise(n.GetLocalUnitManagerIndex(p), towers);
                                        }),
        RpcHandleLevelUpStarFallEffect(&n, "RpcHandleLevelUpStarFallEffect", [&n](uint8_t p, uint8_t t) {
          UnitManager* m = n.Replayer(p, t, 0);
          // The star fall shows only while the local copy has at least one active unit below its
          // maximum, so a copy with no unit left to level up stays quiet.
          if (m && m->board().ActiveNotMaxedUnitExists()) n.LevelUpStarFall.Raise(n.GetLocalUnitManagerIndex(p), t);
        }) {}
};

// Has to run before any sender below, since they use spellCalls_ without a null test.
void NetworkedUnitManager::RegisterSpellCalls() { spellCalls_ = std::make_shared<SpellCalls>(*this); }

// The client board of player `p` when both towers are in range; null on a
// host (its boards already carry the server's result).
UnitManager* NetworkedUnitManager::Replayer(uint8_t p, uint8_t tower, uint8_t otherTower) const {
  // Towers 0 and 14 pass and 15 gives null. The order of the two towers does not matter, and a
  // caller with a single tower passes 0 for the other.
  if (isServer() || p > 1 || !Tower(tower) || !Tower(otherTower)) return nullptr;
  // The board itself may be absent too, so callers need just one null test for every reason not to
  // replay.
  return LocalManager(p);
}

// The pattern of the senders below: off the server nothing is sent, and the name given to
// ServerOnly tells which call was tried. Here p owns the board that is hit, t is the target tower
// and from is the thrower's tower.
void NetworkedUnitManager::SendSnowballEventToClient(int p, int t, int from) {
  if (ServerOnly("SendSnowballEventToClient")) spellCalls_->RpcSnowballVfx(Byte(p), Byte(t), Byte(from));
}
void NetworkedUnitManager::SendArtilleryStrikeEventToClient(int p, int t, int from) {
  if (ServerOnly("SendArtilleryStrikeEventToClient"))
    spellCalls_->RpcArtilleryStrikeVfx(Byte(p), Byte(t), Byte(from));
}
void NetworkedUnitManager::SendValentinesEventToClient(int p, int t, int from) {
  if (ServerOnly("SendValentinesEventToClient")) spellCalls_->RpcValentinesVfx(Byte(p), Byte(t), Byte(from));
}
// The merge level comes before backfire here and in the call; the handler does the reordering for
// the client sequence.
void NetworkedUnitManager::SendHeartBreakerEventToClient(int p, int t, int from, int mergeLevel, bool backfire,
                                                         bool isGolden) {
  if (ServerOnly("SendHeartBreakerEventToClient"))
    spellCalls_->RpcPlayHeartBreakerVfx(Byte(p), Byte(t), Byte(from), Byte(mergeLevel), backfire, isGolden);
}
// Takes the source tower first, as the call does, so the arguments go through unswapped.
void NetworkedUnitManager::SendRocketeerEventToClient(int p, int from, int t, bool success) {
  if (ServerOnly("SendRocketeerEventToClient"))
    spellCalls_->RpcPlayRocketeerSequence(Byte(p), Byte(from), Byte(t), success);
}
void NetworkedUnitManager::SendVoodooWitchEventToClient(int p, int t, int from) {
  if (ServerOnly("SendVoodooWitchEventToClient"))
    spellCalls_->RpcPlayVoodooWitchVfx(Byte(p), Byte(t), Byte(from));
}
// Both towers are on the board of p: the spread starts from a unit on the same board as its
// target.
void NetworkedUnitManager::SendVoodooWitchSpreadEventToClient(int p, int target, int source) {
  if (ServerOnly("SendVoodooWitchSpreadEventToClient"))
    spellCalls_->RpcPlayVoodooWitchSpreadVfx(Byte(p), Byte(target), Byte(source));
}
// Here p is the thrower, not the owner of the board that is hit, and x and y are coordinates on
// the opponent's board.
void NetworkedUnitManager::SendManaBlockerThrowEventToClient(int p, int x, int y) {
  if (ServerOnly("SendManaBlockerThrowEventToClient"))
    spellCalls_->RpcPlayManaBlockerThrowVfx(Byte(p), Byte(x), Byte(y));
}
// The hack value travels as a float and reaches the client's SetHacked unchanged.
void NetworkedUnitManager::RpcPlayVoodooWitchEffect(int p, int t, float partialHackValue, bool isCursed) {
  if (ServerOnly("RpcPlayVoodooWitchEffect"))
    spellCalls_->RpcPlayVoodooWitchEffect(Byte(p), Byte(t), partialHackValue, isCursed);
}
void NetworkedUnitManager::RpcPlayVoodooWitchCoopVFX(int p, int t, bool isCursed) {
  if (ServerOnly("RpcPlayVoodooWitchCoopVFX")) spellCalls_->RpcPlayVoodooWitchCoopVFX(Byte(p), Byte(t), isCursed);
}
void NetworkedUnitManager::RpcPlaySkyRiseVfx(int p, int x, int y) {
  if (ServerOnly("RpcPlaySkyRiseVfx")) spellCalls_->RpcPlaySkyRiseVfx(Byte(p), Byte(x), Byte(y));
}
// The towers are bytes already, so only the player index is converted.
void NetworkedUnitManager::RpcPlayRoyalCastleVfx(int p, const std::vector<uint8_t>& towers) {
  if (ServerOnly("RpcPlayRoyalCastleVfx")) spellCalls_->RpcPlayRoyalCastleVfx(Byte(p), towers);
}
// Lowers nothing itself. The server's board has to be changed separately, and the list says which
// towers show the effect.
void NetworkedUnitManager::RpcPlayDecreaseUnitsMergeLevels(int p, const std::vector<uint8_t>& towers) {
  if (ServerOnly("RpcPlayDecreaseUnitsMergeLevels")) spellCalls_->RpcPlayDecreaseUnitsMergeLevels(Byte(p), towers);
}
// The server sends this whatever the state of the board; each client decides from its own copy
// whether to show it.
void NetworkedUnitManager::SendLevelUpStarFallEventToClient(int p, int t) {
  if (ServerOnly("SendLevelUpStarFallEventToClient")) spellCalls_->RpcHandleLevelUpStarFallEffect(Byte(p), Byte(t));
}

}  // namespace battle::units
