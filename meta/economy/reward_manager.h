// The reward grant: every backend answer that gives the player something
// goes through here. It parses the answer's reward object (checking each
// id against the content hub: unknown chests, cards and avatars, emoji
// positions out of range and collection rarities above 2 are logged and
// skipped; a missing list reads as empty; a card listed twice adds up),
// shows the popups one after another (the loose rewards, then each chest)
// and writes the rewards into the local model when the last one closes:
// gold and gems through core::EconomyServices, cards through CardManager,
// avatars, emojis, tokens and event currencies directly. One grant at a
// time: a grant that arrives during a chain waits its turn. Main thread.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/services/rewards.h"

namespace platform::engine {
class Runtime;
}

namespace meta::economy {

class AvatarManager;
class CardManager;
class DeckBuildingManager;

// Cards by content index -> count.
using CardCounts = std::map<int32_t, int32_t>;

struct ChestRewards {
  std::string chestID;
  int32_t gold = 0;
  CardCounts unitRewards, heroRewards;
};

// What a grant holds outside its chests.
struct LooseRewards {
  int32_t gold = 0, gem = 0, token = 0, zeroToHeroPoints = 0, cannonBall = 0, avatar = 0;
  std::vector<int32_t> emojis;
  int32_t tloSoft = 0, tloHard = 0, tloToken = 0;
  std::array<int32_t, 3> tloCollection{};
  CardCounts units, heroes;

  // Any of them is worth the loose-reward popup.
  bool Any() const;
};

struct ParsedGrant {
  std::vector<ChestRewards> chests;
  LooseRewards loose;
  int32_t Popups() const { return static_cast<int32_t>(chests.size()) + (loose.Any() ? 1 : 0); }
};

// The menu's two reward popups. Each calls `next` once when it closes.
class RewardPopups {
 public:
  virtual ~RewardPopups() = default;
  virtual void ShowLooseRewards(const LooseRewards& rewards, bool isShopItem, bool claimAllMode, bool isSeasonPassItem,
                                std::function<void()> next) = 0;
  virtual void ShowChest(const ChestRewards& chest, bool isSeasonPassItem, std::function<void()> next) = 0;
};

class RewardManager final : public core::RewardGrantServices {
 public:
  // Provides core::RewardGrantServices for `runtime` while it lives.
  RewardManager(platform::engine::Runtime& runtime, CardManager& cards);
  ~RewardManager() override;
  RewardManager(const RewardManager&) = delete;
  RewardManager& operator=(const RewardManager&) = delete;

  // Optional collaborators; without popups a grant is written at once.
  RewardPopups* popups = nullptr;
  AvatarManager* avatars = nullptr;
  DeckBuildingManager* deckBuilding = nullptr;

  // The reward object of an answer ("rewards" when it is an object, else
  // the answer itself) read against the content hub; problems are logged
  // with the key and skipped.
  ParsedGrant Parse(const nlohmann::json& rewards) const;

  // ---- core::RewardGrantServices ----
  void ParseRewards(const nlohmann::json& data, const std::string& source, const std::string& subSource,
                    bool isShopItem = false, bool claimAllMode = false, bool isSeasonPassItem = false) override;
  int32_t ParseRewardsWithRewardAmount(const nlohmann::json& data, const std::string& source,
                                       const std::string& subSource, bool isShopItem = false,
                                       bool claimAllMode = false, bool isSeasonPassItem = false) override;
  void ParseRewardsWithoutPopup(const nlohmann::json& data, const std::string& source, const std::string& subSource,
                                bool isZeroToHeroMissionClaim = false) override;
  void ParseRewardsOutsideMainMenu(const nlohmann::json& data, const std::string& source,
                                   const std::string& subSource) override;
  void SetConfigs(bool dontShowCurrencyAnimation) override { dontShowCurrencyAnims_ = dontShowCurrencyAnimation; }
  void ResetConfigs() override { dontShowCurrencyAnims_ = false; }
  void SetOnPopupEnded(std::function<void()> onPopupEnded) override { onPopupEnded_ = std::move(onPopupEnded); }

  // The menu has started: the post-match ad chest kept by the flow
  // (core::BattleReward()) is shown, then cleared.
  void Start();

  bool busy() const { return active_; }
  size_t waiting() const { return queue_.size(); }
  // The kinds the last write gained, for the deck page.
  std::vector<int32_t> gainedUnitModelIndexes, gainedHeroesModelIndexes;

 private:
  enum class Mode { Popups, OutsideMainMenu };
  struct Grant {
    nlohmann::json data;
    std::string source, subSource;
    bool isShopItem = false, claimAllMode = false, isSeasonPassItem = false;
    Mode mode = Mode::Popups;
  };

  void Begin(Grant grant);
  void ShowRewardPopups(bool hasMiscReward, bool isShopItem, bool claimAllMode, bool isSeasonPassItem);
  void EndChain();
  void WriteRewards(const ParsedGrant& grant, bool isZeroToHeroMissionClaim);
  bool WriteUnitCards(const CardCounts& cards);
  bool WriteHeroCards(const CardCounts& cards);
  void CountChests(const ParsedGrant& grant) const;
  // The cards of one write, by rarity, for the career quest tracker.
  void ReportCareerCardGains(const CardCounts& units, const CardCounts& heroes) const;
  // The same for the themed event's quest tracker.
  void ReportThemedCardGains(const CardCounts& units, const CardCounts& heroes) const;
  void CheckTriggeredPromotion(const nlohmann::json& data) const;

  platform::engine::Runtime& runtime_;
  CardManager& cards_;
  std::shared_ptr<RewardManager> self_;
  std::deque<Grant> queue_;
  bool active_ = false;
  Grant grant_;
  ParsedGrant parsed_;
  int32_t rewardAmount_ = 0;
  bool dontShowCurrencyAnims_ = false;
  bool hasFirstGainUnit_ = false, hasFirstGainHero_ = false;
  std::function<void()> onPopupEnded_;
};

}  // namespace meta::economy
