// Timed effects the flying spells and the arena put on one unit (server).
#include "battle/units/unit.h"
#include "platform/base/log.h"
#include "platform/tween/runner.h"

namespace battle::units {

namespace {
// Gate for the effects below: without the server role the process logs a warning and the unit
// stays as it was.
bool Server(const Unit& u, const char* what) {
  if (u.context().role.serverActive) return true;
  platform::log::Warn("{} is a server operation; no server runs here", what);
  return false;
}

// A freeze of `seconds` (unscaled) that a later hit restarts.
void FreezeFor(Unit& u, platform::tween::Tween& timer, int seconds) {
  u.SetUnitFrozenServer(true, true);
  // The earlier timer has to go first, or its unfreeze would cut the new freeze short: two 3
  // second hits 2 seconds apart thaw the unit at second 5, not at second 3.
  timer.Kill();
  Unit* unit = &u;
  timer = platform::tween::TweenRunner::Current()
              .DelayedCall(static_cast<float>(seconds), [unit] { unit->SetUnitFrozenServer(false, true); })
              .SetUnscaled();
}
}  // namespace

void Unit::SnowballEffect(int seconds) {
  if (Server(*this, "SnowballEffect")) FreezeFor(*this, EditTimers().snowBallStunTween, seconds);
}

void Unit::ArtilleryStrikeEffect(int seconds) {
  if (Server(*this, "ArtilleryStrikeEffect")) FreezeFor(*this, EditTimers().artilleryStrikeStunTween, seconds);
}

void Unit::ValentinesEffect(int seconds) {
  // A boss's sleep takes precedence: while it holds, nothing is sent and no timer starts.
  if (!Server(*this, "ValentinesEffect") || isSleptByBoss) return;
  context().Network().SetUnitSleeping(userIndex, towerIndex, true);
  SetUnitSleeping(true, false);
  platform::tween::Tween& timer = EditTimers().valentinesStunTween;
  timer.Kill();
  timer = platform::tween::TweenRunner::Current()
              .DelayedCall(static_cast<float>(seconds),
                          [this] {
                            // Read again at expiry, since a boss may have put the unit to sleep
                            // after this effect began; waking it here would end the boss's sleep
                            // early.
                            if (isSleptByBoss) return;
                            context().Network().SetUnitSleeping(userIndex, towerIndex, false);
                            // The network has been told by now, but a unit under a Baba Yaga stun
                            // keeps its own sleeping state.
                            if (isBabaYagaStunned) return;
                            IsSleeping = false;
                            SetSleep(false, false);
                          })
              .SetUnscaled();
}

void Unit::UnitSummonSleepEffect(int seconds) {
  if (!Server(*this, "UnitSummonSleepEffect") || isSleptByBoss) return;
  UnitNetwork& net = context().Network();
  net.SetUnitSleptByArena(userIndex, towerIndex, true);
  net.SetUnitSleeping(userIndex, towerIndex, true);
  SetUnitSleeping(true, true);
  platform::tween::Tween& timer = EditTimers().unitSummonSleepTween;
  // A second arena sleep restarts the wait. This timer is separate from the Valentines one, so
  // neither effect kills the other's.
  timer.Kill();
  timer = platform::tween::TweenRunner::Current()
              .DelayedCall(static_cast<float>(seconds),
                          [this] {
                            if (isSleptByBoss) return;
                            UnitNetwork& n = context().Network();
                            // The flag is written again so the clients
                            // take the arena-sleep look off.
                            n.SetUnitSleptByArena(userIndex, towerIndex, true);
                            n.SetUnitSleeping(userIndex, towerIndex, false);
                            // As above, the stun outlasts the arena sleep: the network calls have
                            // gone out, and the local wake is skipped.
                            if (isBabaYagaStunned) return;
                            IsSleeping = false;
                            SetSleep(false, true);
                          })
              .SetUnscaled();
}

}  // namespace battle::units
