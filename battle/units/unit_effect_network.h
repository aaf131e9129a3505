// The unit effect calls of the boards' networked object that the board code
// and the kind rules send besides the record writers of UnitNetwork. A board
// whose network object carries them reaches them through Of(); a board
// without one (a test's, an offline board) sends nothing.
#pragma once

namespace battle::units {

class UnitNetwork;

class UnitEffectNetwork {
 public:
  virtual ~UnitEffectNetwork() = default;
  // The Prophet's growth draw on a unit: its level after the draw (below 1:
  // destroyed) and whether it rose.
  virtual void SendGrowthEventToClient(int playerIndex, int towerIndex, int mergeLevel, bool success) = 0;
  // A Baba Yaga of the other board takes this unit for a shuffle: the co-op
  // speed buff's duration (0: none) and the Baba Yaga's tower.
  virtual void RpcPlayBabaYagaEffect(int playerIndex, int towerIndex, float coopBuffDuration,
                                     int shufflerTowerIndex) = 0;
  // The clients cancel a drag in progress before the board is rearranged.
  virtual void RpcCancelDragIfUnitIsSelected(int playerIndex) = 0;
  // Not a remote call: the blizzard's look at each cast, on this process's
  // board `playerIndex`; where no client runs it only warns.
  virtual void RpcPlayBlizzardVfx(int playerIndex) = 0;

  static UnitEffectNetwork* Of(UnitNetwork& network);
};

}  // namespace battle::units
