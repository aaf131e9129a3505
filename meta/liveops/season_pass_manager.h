// The season pass: a PassManager whose tracks, dates and prices come from the
// lobby's "season_pass" record and whose progress comes from the player data.
// It drives the season pass screen (progression::SeasonPassView) and its
// menu button, claims rewards one at a time or all at once, buys single
// levels with gems, takes in the premium track, notices the first open of a
// season on this phone and offers the last season's end mail.
//
// One per main-menu scene, created with it (BuildSeasonPass); it is the
// player model's season pass (core::SeasonPassServices) and the menu's
// IPassManager. Backend calls go through backend::actions::MenuActions; a control that
// starts one stays unusable until its answer has been handled. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/services/liveops.h"
#include "meta/economy/economy_context.h"
#include "meta/liveops/pass_manager.h"
#include "meta/progression/season_pass_view.h"
#include "platform/task/task.h"
#include "core/assets/menu_sounds.h"

namespace platform::engine {
class Runtime;
}

namespace meta::liveops {

class SeasonPassManager final : public PassManager, public core::SeasonPassServices {
 public:
  // The menu's sounds this manager plays (the audio manager's; a test sets its own).
  core::MenuSounds* sounds = &core::AudioMenuSounds();

  // What the pass needs of the menu around it; each may be empty.
  struct Hooks {
    // The not-enough-currency popup for gems over the open pass screen;
    // `closing` runs when the player closes it. Empty: a floating notice.
    std::function<void(std::function<void()> closing)> openNotEnoughGems;
    // The premium track was bought from the events page's offer.
    std::function<void()> premiumBoughtThroughEvents;
  };

  // The current scene's pass; null when none.
  static SeasonPassManager* Instance();

  // Reads the season, links itself to `player`'s model and the scene's
  // manager hub and to the screen's card-pick closing.
  void Initialize(progression::SeasonPassView& panel, progression::FlowSource flow, economy::PlayerSource player,
                  Hooks hooks = {});

  // ---- IPassManager and core::SeasonPassServices ----
  // Keeps the claim flags, copies both tracks from the lobby's season and
  // stores the tokens in the player model (which passes them to SetToken).
  void InitializeSeasonPassData(int32_t tokens, const std::vector<bool>& freeSeasonPassStates,
                                const std::vector<bool>& premiumSeasonPassStates) override;
  // Works out the reward states and builds the screen; every menu arrival.
  void InitializeSeasonPassUI() override;
  // After the tutorial: the open button and its slider usable.
  void EnableSeasonPass() override;
  // Applied once per manager; later calls are ignored (premium activation
  // sets the flag itself).
  void SetUserIsPremium(bool premium) override;
  void SetToken(int32_t amount) override;
  void OpenPanel(bool isShop) override;

  // The menu's arrival: the player data's values when none arrived yet, then
  // the screen.
  void OnMenuArrival();
  void SetSeasonPassButtonActiveAfterTutorial();
  bool IsSeasonPassActive() const { return seasonPassActive; }

  // Claims one reward: (tier, picked card id or rarity name, the reward's
  // token count, premium track). Only the `Waiting` reward is sent.
  platform::task::Task<void> ClaimSend(int32_t rewardIndex, std::string pickedCardId, int32_t amount, bool isPremium);
  // Claims every reward the backend grants in one action.
  platform::task::Task<void> ClaimAll();
  // Buys one level with `gemBoostCost` gems.
  platform::task::Task<void> BuySeasonPassBoost();
  // A backend answer about the premium track ("is_premium", "is_renewal",
  // optionally "season_pass_token"); null: no answer, the connection error
  // popup with a relog.
  void ActivatePremium(const nlohmann::json& answer);
  void OpenSeasonPassBuyPanelFromShop();
  void OpenSeasonPassBuyPanelFromSecondLevel();

  progression::SeasonPassView& panel() const { return *panel_; }
  // A claim, claim-all or boost is waiting for the backend.
  bool busy() const { return busy_ > 0; }

  std::string seasonId, prevSeasonId, seasonName;
  int32_t seasonCount = -1;
  int64_t expirationDate = 0, startDate = 0;  // epoch ms
  std::vector<int32_t> highlightIndexes;
  int32_t gemBoostCost = 100;
  bool tokenChangeIsBoost = false, premiumLock = false, seasonPassActive = false;

 protected:
  void OnDestroy() override;
  int32_t BaseIndex() const override;
  void ShowRewardState(int32_t index, bool premium, RewardState state, bool isAnimated) override;
  void ReportUnclaimed() override;
  void OnNothingQueued() override;

 private:
  void ReadSeason();
  void SetSeasonPassRewards();
  void SetSlider(int32_t rewardIndex);
  void UpdateUI();
  bool CanClaimReward(int32_t rewardIndex, bool isPremium);
  void ClaimReward(const nlohmann::json& reply, int32_t index, bool isPremium);
  // Hands a claim's reply to the reward grant; `onEnd` runs when its popups
  // end (at once without a grant). Picked cards are written without popups
  // and without `onEnd`: their card pick's closing moves the queue.
  void SetRewardManager(const nlohmann::json& reply, bool pickedCard, bool claimAllMode, std::function<void()> onEnd);
  void SetRewardClaimed(PassReward& passReward);
  void SetRewardStateAfterClaimAll();
  void MarkClaimed(int32_t index, bool isPremium);
  void SetItemsClickable(bool clickable);
  void LogCurrentLevel(bool firstOpen);
  nlohmann::json SeasonIndexValue() const;

  progression::SeasonPassView* panel_ = nullptr;
  progression::FlowSource flow_;
  Hooks hooks_;
  economy::PlayerSource player_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  int busy_ = 0;
};
}  // namespace meta::liveops
