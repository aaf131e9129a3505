// The cluster form of the gnome tactics: the bot's gnomes in connected
// groups (at most eight at a time, from a pool of reusable records), a
// switcheroo swap that brings a gnome of the smallest group next to the
// biggest, a switcheroo stolen from outside a group, or a merge of a unit
// outside the group onto its twin standing next to it. The bot creates none
// by itself: whoever holds one calls ApplyStrategy on the bot's tick.
#pragma once

#include <memory>
#include <vector>

#include "battle/bot/bot_manager.h"

namespace battle::bot {

class BotManager::GnomiesStrategy : public BotStrategy {
 public:
  static constexpr int CLUSTER_RECORDS = 8;

  // One connected group of gnomes, with the active units next to it.
  class GnomiesCluster {
   public:
    // Fills the group from its first gnome, walking neighbour to neighbour.
    void SetCluster(Unit& firstGnome, units::Board& board);
    void ClearCluster();
    // Whether the unit is one of the group's gnomes, switcheroos or other
    // neighbours.
    bool ContainsUnit(const Unit& unit) const;
    int GetGnomiesCount() const { return static_cast<int>(gnomiesDictionary.size()); }

    // Keyed by tower index, in the order found.
    UnitMap gnomiesDictionary, neighbourDictionary, switcherooDictionary;

   private:
    units::Board* botBoard = nullptr;
    std::vector<Unit*> gnomiesFound;
  };

  GnomiesStrategy(BotManager& bot, bool isSwitcherooInDeck);

  bool ApplyStrategy() override;
  // Groups the active gnomes not yet grouped while records are left, the
  // smallest group first; true when there is a group.
  bool SetClusters();
  bool TryUseSwitcheroo();
  bool TryStealSwitcherooOutsideCluster(const GnomiesCluster& cluster);
  bool TryArbitraryMerge(const GnomiesCluster& cluster);
  // Every record back in the pool, empty.
  void RecycleClusters();
  bool ClustersContainUnit(const Unit& unit) const;

  const std::vector<GnomiesCluster*>& Clusters() const { return clusters; }
  int PooledClusters() const { return static_cast<int>(clusterPool.size()); }

 private:
  BotManager& bot_;
  bool isSwitcherooInDeck;
  std::vector<std::unique_ptr<GnomiesCluster>> records_;
  std::vector<GnomiesCluster*> clusterPool;  // a stack: the last record goes first
  std::vector<GnomiesCluster*> clusters;
};

}  // namespace battle::bot
