// What a change of the player's gold and gems fans out to beyond the economy
// (meta/economy's EconomyManager): the daily quest tallies, the themed event's
// and the career's quest trackers, the themed event's shop, the menu's top
// bar and the deck page's upgrade marks. Each is optional: where none is
// provided the economy skips that step. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/enums.h"

namespace core {

// The daily quest counters (QuestManager): raises the counter that belongs to
// `type` (SpendGold: SpendGoldCount, SpendGem: SpendGemCount, GainGold:
// EarnedGoldCount, FreeShopClaim: freeItemClaimCount, DailyDealClaim:
// DailyDealClaimCount) by `amount`. The caller then runs the progress pass
// and the change event of QuestServices.
class QuestTallyServices {
 public:
  virtual ~QuestTallyServices() = default;
  virtual void AddQuestTally(QuestTypes type, int64_t amount) = 0;
};

// The themed live-ops event's quest tracker (ThematicLiveOpsQuestTracker).
class ThematicQuestTracker {
 public:
  // One granted card kind: its rarity (Rarity's value), its faction (units;
  // empty for heroes) and the copies granted.
  struct CardGain {
    int32_t rarity = 0;
    std::string factionId;
    int32_t count = 0;
  };
  using CardGains = std::vector<CardGain>;
  virtual ~ThematicQuestTracker() = default;
  virtual void ProgressQuest(QuestTypes type, int64_t amount) = 0;
  // The cards of one reward write (loose cards, then each chest's): the
  // card-count, unit, hero and faction quests advance once per write.
  virtual void ProgressCardGains(const CardGains& unitRewards, const CardGains& heroRewards) {}
};

// The career's quest tracker (CareerQuestTracker): gold gained, chests
// opened and adverts watched through ProgressQuest; cards granted through
// ProgressCardGainQuests, with the rarity (Rarity's value) and the copies of
// each granted card.
class CareerQuestTracker {
 public:
  using CardGains = std::vector<std::pair<int32_t, int32_t>>;
  virtual ~CareerQuestTracker() = default;
  virtual void ProgressQuest(QuestTypes type, int64_t amount) = 0;
  virtual void ProgressCardGainQuests(const CardGains& unitRewards, const CardGains& heroRewards) {}
};

// The themed event's shop, which shows the balances it sells for
// (ThematicLiveOpsShopManager.UpdateCurrencyEvent): `balance` is the new one.
class CurrencyEventListener {
 public:
  virtual ~CurrencyEventListener() = default;
  virtual void UpdateCurrencyEvent(GenericRewardType currency, int32_t balance) = 0;
};

// The menu's top bar of balances (UIManager.UpdateResourcePanel).
class ResourcePanelServices {
 public:
  virtual ~ResourcePanelServices() = default;
  virtual void UpdateResourcePanel() = 0;
};

// The deck page, whose cards mark what the gold balance can upgrade
// (DeckBuildingManager.GoldChangeProcess).
class GoldChangeListener {
 public:
  virtual ~GoldChangeListener() = default;
  virtual void GoldChangeProcess() = 0;
};

}  // namespace core
