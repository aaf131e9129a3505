// The unit effect calls that show an event on a unit or enemy of a board:
// the slot indicators, mana numbers over enemies, the Nurse's merge look,
// the Prophet's growth, the Baba Yaga's shuffle, the boss's drag cancel and
// the blizzard. Each names the server player whose board it concerns (the
// player index travels first); a client shows it on its local copy of that
// board.
#include <cmath>

#include "battle/units/networked_unit_manager.h"
#include "battle/units/unit.h"
#include "battle/units/unit_manager.h"
#include "platform/base/log.h"
#include "platform/tween/runner.h"

namespace battle::units {

namespace {
// A board has fifteen towers, 0 to 14. Handlers test received numbers here before one indexes a
// unit list or goes out in an event, so 15 is dropped.
bool Tower(int t) { return t >= 0 && t < 15; }
// Only 0 and 1 pass, which is what lets a handler find the opponent as 1 - p.
bool Player(int p) { return p == 0 || p == 1; }
// The Baba Yaga's look at the shuffled unit, before its co-op buff shows.
constexpr float kBabaYagaLookSeconds = 3.0f;
}  // namespace

// Pairs each remote call with its handler. The manager's method of the same or a similar name
// packs the arguments and invokes the member here; on the receiving side the handler checks the
// ranges again, turns the server's player index into a local board index and raises an event or
// acts on the board. The handlers hold the manager by reference, so it must outlive them.
struct NetworkedUnitManager::EffectCalls {
  using Indicator = platform::net::Rpc<uint8_t, uint8_t, bool>;
  Indicator RpcSummonDestroyEffect, RpcMergeFailEffect, RpcMergeRankBoostEffect, RpcMergeRankDamageBuffEffect;
  platform::net::Rpc<uint8_t, float, float, float, int32_t, bool> RpcSpawnManaEffectOnEnemy;
  platform::net::Rpc<int16_t, int16_t> RpcPlayMergeVFX;
  platform::net::Rpc<uint8_t, uint8_t, uint8_t, bool> RpcPlayGrowthVfx;
  platform::net::Rpc<uint8_t, uint8_t, float, uint8_t> RpcPlayBabaYagaEffect;
  platform::net::Rpc<uint8_t> RpcCancelDragIfUnitIsSelected;
  platform::net::Rpc<uint8_t, uint8_t> RpcDisableMagnet;

  // The four indicators differ only in name and event, so one handler serves them. The event is
  // captured by reference, which means listeners added after registration are reached too.
  static Indicator MakeIndicator(NetworkedUnitManager& n, const char* name, core::Event<int, int, bool>& shown) {
    return Indicator(&n, name, [&n, &shown](uint8_t p, uint8_t t, bool active) {
      if (Player(p) && Tower(t)) shown.Raise(n.GetLocalUnitManagerIndex(p), t, active);
    });
  }

  explicit EffectCalls(NetworkedUnitManager& n)
      : RpcSummonDestroyEffect(MakeIndicator(n, "RpcSummonDestroyEffect", n.SummonDestroyIndicator)),
        RpcMergeFailEffect(MakeIndicator(n, "RpcMergeFailEffect", n.MergeFailIndicator)),
        RpcMergeRankBoostEffect(MakeIndicator(n, "RpcMergeRankBoostEffect", n.RankBoostIndicator)),
        RpcMergeRankDamageBuffEffect(MakeIndicator(n, "RpcMergeRankDamageBuffEffect", n.MergeRankDamageIndicator)),
        RpcSpawnManaEffectOnEnemy(
            &n, "RpcSpawnManaEffectOnEnemy",
            [&n](uint8_t p, float x, float y, float z, int32_t amount, bool isSteal) {
              // A NaN or infinite coordinate would put the number at no usable place, so the whole
              // call is dropped.
              if (!Player(p) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return;
              // A steal is a loss on the victim's own board and a gain elsewhere.
              const int shown = isSteal && p == n.localPlayerIndex_ ? -amount : amount;
              // The sign is settled on each receiver because it depends on who is looking. With 30
              // mana stolen and p = 1, the machine whose local player is 1 raises -30 and the
              // other raises 30; without a steal both raise 30.
              n.ManaValueOnEnemy.Raise(n.GetLocalUnitManagerIndex(p), platform::Vector3{x, y, z}, shown, isSteal);
            }),
        RpcPlayMergeVFX(&n, "RpcPlayMergeVFX",
                        [&n](int16_t p, int16_t t) {
                          if (Player(p) && Tower(t)) n.MergeFxPlayed.Raise(n.GetLocalUnitManagerIndex(p), t);
                        }),
        RpcPlayGrowthVfx(&n, "RpcPlayGrowthVfx",
                         [&n](uint8_t p, uint8_t t, uint8_t mergeLevel, bool success) {
                           if (!Player(p) || !Tower(t)) return;
                           // Success gives 0 at every merge level. A failure gives 2 at level 0
                           // and 1 from level 1 up.
                           const int animation = success ? 0 : mergeLevel < 1 ? 2 : 1;
                           n.GrowthEffect.Raise(n.GetLocalUnitManagerIndex(p), t, animation);
                         }),
        RpcPlayBabaYagaEffect(&n, "RpcPlayBabaYagaEffect",
                              [&n](uint8_t p, uint8_t t, float coopBuffDuration, uint8_t shuffler) {
                                if (!Player(p) || !Tower(t) || !Tower(shuffler)) return;
                                // Here p owns the shuffled unit, and the Baba Yaga stands on the
                                // opposite board: for p = 0 the shuffler is looked up on player
                                // 1's board.
                                UnitManager* other = n.LocalManager(1 - p);
                                UnitManager* own = n.LocalManager(p);
                                // The local copy must still show a Baba Yaga on the shuffler's
                                // tower; if that unit has been replaced or a board is absent,
                                // neither the look nor the buff is shown.
                                if (!own || !other ||
                                    other->units()[shuffler]->Index() != static_cast<int>(core::UnitName::BABAYAGA))
                                  return;
                                const int board = n.GetLocalUnitManagerIndex(p);
                                n.BabaYagaEffect.Raise(board, t, shuffler);
                                // The look above plays in every mode, while the buff needs a co-op
                                // match and a finite duration above zero, since the duration
                                // becomes a timer interval.
                                if (own->context().Match().IsCoop() && std::isfinite(coopBuffDuration) &&
                                    coopBuffDuration > 0)
                                  n.ShowBabaYagaCoopBuff(board, *own->units()[t], coopBuffDuration);
                              }),
        RpcCancelDragIfUnitIsSelected(&n, "RpcCancelDragIfUnitIsSelected", [&n](uint8_t p) {
          // Only the local player drags, and only on their own board.
          if (!Player(p) || n.GetLocalUnitManagerIndex(p) != 0) return;
          if (UnitManager* m = n.LocalManager(p)) m->context().Match().CancelDragIfUnitIsSelected();
        }),
        RpcDisableMagnet(&n, "RpcDisableMagnet", [&n](uint8_t p, uint8_t t) {
          // A host stops here, as its board is the server's own and not a copy to bring up to
          // date.
          if (n.isServer() || !Player(p) || !Tower(t)) return;
          if (UnitManager* m = n.LocalManager(p)) m->DisableMagnetClient(t);
        }) {}
};

// Has to run before any sender below, because they use effectCalls_ without a null test.
void NetworkedUnitManager::RegisterEffectCalls() { effectCalls_ = std::make_shared<EffectCalls>(*this); }

void NetworkedUnitManager::RpcSummonDestroyEffect(int p, int t, bool active) {
  if (ServerOnly("RpcSummonDestroyEffect")) effectCalls_->RpcSummonDestroyEffect(Byte(p), Byte(t), active);
}
void NetworkedUnitManager::RpcMergeFailEffect(int p, int t, bool active) {
  if (ServerOnly("RpcMergeFailEffect")) effectCalls_->RpcMergeFailEffect(Byte(p), Byte(t), active);
}
void NetworkedUnitManager::RpcMergeRankBoostEffect(int p, int t, bool active) {
  if (ServerOnly("RpcMergeRankBoostEffect")) effectCalls_->RpcMergeRankBoostEffect(Byte(p), Byte(t), active);
}
void NetworkedUnitManager::RpcMergeRankDamageBuffEffect(int p, int t, bool active) {
  if (ServerOnly("RpcMergeRankDamageBuffEffect"))
    effectCalls_->RpcMergeRankDamageBuffEffect(Byte(p), Byte(t), active);
}

// The amount travels with the sign it was given, and the position as three plain floats that the
// handler joins again.
void NetworkedUnitManager::SendSpawnManaValueOnEnemy(int p, platform::Vector3 at, int amount, bool isSteal) {
  if (ServerOnly("SendSpawnManaValueOnEnemyToServer"))
    effectCalls_->RpcSpawnManaEffectOnEnemy(Byte(p), at.x, at.y, at.z, amount, isSteal);
}

// Signed 16-bit values keep a negative number negative, so a tower of -1 arrives as -1 and fails
// the handler's range test.
void NetworkedUnitManager::SendMergeVfx(int p, int t) {
  effectCalls_->RpcPlayMergeVFX(static_cast<int16_t>(p), static_cast<int16_t>(t));
}

// A negative level is sent as 0, so a failed growth at level -1 shows the same animation, 2, as
// one at level 0.
void NetworkedUnitManager::SendGrowthEventToClient(int p, int t, int mergeLevel, bool success) {
  if (ServerOnly("SendGrowthEventToClient"))
    effectCalls_->RpcPlayGrowthVfx(Byte(p), Byte(t), Byte(mergeLevel < 0 ? 0 : mergeLevel), success);
}

void NetworkedUnitManager::RpcPlayBabaYagaEffect(int p, int t, float coopBuffDuration, int shuffler) {
  if (ServerOnly("RpcPlayBabaYagaEffect"))
    effectCalls_->RpcPlayBabaYagaEffect(Byte(p), Byte(t), coopBuffDuration, Byte(shuffler));
}

// The shuffled unit shows the co-op speed buff once the Baba Yaga's look has
// played, for the buff's duration; a unit gone empty meanwhile shows none.
void NetworkedUnitManager::ShowBabaYagaCoopBuff(int board, Unit& unit, float duration) {
  // One running show is kept per board and tower, held by reference so that the new sequence can
  // replace it at the end.
  platform::tween::Tween& show = babaYagaBuffShows_[static_cast<size_t>(board)][static_cast<size_t>(unit.TowerIndex())];
  // Without this, the earlier show's last callback would switch the flag off in the middle of the
  // new one.
  show.Kill();
  // The callbacks run seconds later, when the unit may be gone, so they hold a Ref and test it
  // instead of keeping the raw reference.
  platform::engine::Ref<Unit> ref(&unit);
  auto seq = platform::tween::TweenRunner::Current().NewSequence();
  seq.AppendInterval(kBabaYagaLookSeconds).AppendCallback([ref] {
    if (Unit* u = ref.get(); u && !u->IsEmptyUnit()) u->babaYagaCoOpBuffShown = true;
  });
  // Appended steps run one after another: with a duration of 4 the flag goes on at 3 seconds and
  // off at 7. Clearing skips the empty test, so a unit emptied in between does not keep the flag.
  seq.AppendInterval(duration).AppendCallback([ref] {
    if (Unit* u = ref.get()) u->babaYagaCoOpBuffShown = false;
  });
  seq.Play();
  show = seq;
}

void NetworkedUnitManager::RpcCancelDragIfUnitIsSelected(int p) {
  if (ServerOnly("RpcCancelDragIfUnitIsSelected")) effectCalls_->RpcCancelDragIfUnitIsSelected(Byte(p));
}

void NetworkedUnitManager::RpcDisableMagnet(int p, int t) {
  if (ServerOnly("RpcDisableMagnet")) effectCalls_->RpcDisableMagnet(Byte(p), Byte(t));
}

// Sends nothing: it raises the event directly on a machine that runs a client, with the index as
// given, and an index other than 0 or 1 raises nothing.
void NetworkedUnitManager::RpcPlayBlizzardVfx(int playerIndex) {
  if (!isClient()) {
    platform::log::Warn("RpcPlayBlizzardVfx: no client runs here");
    return;
  }
  if (Player(playerIndex)) BlizzardEffect.Raise(playerIndex);
}

}  // namespace battle::units
