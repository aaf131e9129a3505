// EconomyManager: the one place where the client changes the player's gold
// and gems, once the backend has accepted the action (a card upgrade: once it
// has been started). Every change fans out: the player model, the analytics
// event with its "sub_source", the daily quest tallies, the themed and
// treasure-hunt events' quests, the zero-to-hero sum, the career tracker, the
// top bar, the deck page's upgrade marks, the shop's gem listener, the gem
// milestones of the attribution and mobile analytics SDKs, and the fly-in.
// Pass tokens are counted by their callers; only their fly-in plays here.
//
// None of the operations checks the balance: callers check affordability
// first. The next player-data load replaces whatever the client computed.
//
// One object of the menu scene; it provides itself as the Runtime's
// core::EconomyServices. A second one leaves the registered one in place.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/services/player_actions.h"
#include "meta/economy/economy_context.h"
#include "platform/engine/behaviour.h"

namespace meta::economy {

// One fly-in effect object of the top bar (GoldTrophyGainEffect): flies the
// gained icons to the bar with count-up texts and calls `onEnd` at its end.
class CurrencyFlyIn {
 public:
  virtual ~CurrencyFlyIn() = default;
  virtual void AnimateGoldAndTrophy(int32_t goldGain, int32_t trophyGain, int32_t gemGain, int32_t keyGain,
                                    std::function<void()> onEnd, bool isInstantAnimation) = 0;
};

class EconomyManager final : public platform::engine::Behaviour, public core::EconomyServices {
 public:
  // The registered manager of the current Runtime; null when none.
  static EconomyManager* Instance();

  // The player whose balances change; without one a spend or gain only logs
  // its analytics event.
  void Bind(PlayerSource player) { player_ = std::move(player); }

  void SpendGold(int64_t amount, const std::string& source, const std::string& subSource) override;
  void SpendGem(int32_t amount, const std::string& source, const std::string& subSource) override;
  void GainGold(int32_t amount, const std::string& source, const std::string& subSource, bool isEffectAlreadyShown,
                bool zeroToHeroClaim = false) override;
  void GainGem(int32_t amount, const std::string& source, const std::string& subSource, bool isEffectAlreadyShown,
               bool zeroToHeroClaim = false) override;
  void AnimateGoldAndGem(int32_t gold, int32_t gem) override;
  // The token fly-in only; the caller has raised User.SeasonPassToken.
  void GainToken(int32_t amount) override;
  // Cannon balls are written by the reward grant.
  void GainCannonBall(int32_t, const std::string&, const std::string&, bool) {}

  // The five fly-in effect objects, linked by the menu; a missing one plays
  // nothing and its end (the top bar's refresh) runs at once.
  CurrencyFlyIn* goldTrophyGainEffect = nullptr;
  CurrencyFlyIn* TrophyTrophyGainEffect = nullptr;
  CurrencyFlyIn* GemTrophyGainEffect = nullptr;
  CurrencyFlyIn* KeyGainEffect = nullptr;
  CurrencyFlyIn* TokenGainEffect = nullptr;

  // Raised after every gem spend or gain (the shop recolours its roulette
  // price); the shop holds the only subscriber it wants.
  std::function<void()> OnGemChanged;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  enum class MilestoneKind { Spent, Earned };
  void LogCurrencyEvent(const char* eventName, int64_t amount, const std::string& source, const std::string& subSource);
  void Tally(core::QuestTypes type, int64_t amount);
  void UpdateResourcePanel();
  void PlayFlyIn(CurrencyFlyIn* effect, int32_t gold, int32_t gem, bool instant);
  void NotifyCurrencyEvent(core::GenericRewardType currency, int32_t balance);
  void SendGemMilestone(MilestoneKind kind, int64_t value);

  nlohmann::json propertyDictionary = nlohmann::json::object();
  std::map<std::string, std::string> eventValue;
  bool registered_ = false;
  PlayerSource player_;
};

}  // namespace meta::economy
