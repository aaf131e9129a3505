// What the menu actions (client MenuActions) reach beyond the backend: the flow
// controller's after-match reload and name display, the main menu's name
// changer and profile panel, the quest, treasure-hunt, promotion and deck
// screens, and the reward kept for the menu across the match-end scene
// change. Each screen registers itself through core::Service when the main
// menu loads; an action whose screen is absent skips that step.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/enums.h"

namespace core {

// The flow controller's share (ConnectionManager).
class MenuActionFlow {
 public:
  virtual ~MenuActionFlow() = default;
  // Starts the after-match reload (once per match end).
  virtual void BattleCompleted() = 0;
  // Stores the accepted name in User.UserName and shows it on the main menu.
  virtual void SetUserNameAndUpdateUI(const std::string& userName) = 0;
};

// The main menu's user-name changer (UsernameChanger).
class UsernameChangerServices {
 public:
  virtual ~UsernameChangerServices() = default;
  virtual void EnableConfirmButton(bool enabled) = 0;
  // The changer's info line, in red.
  virtual void UpdateResponseMessage(const std::string& text) = 0;
  virtual void CloseUsernameChanger(bool withSound) = 0;
};

// The main menu's profile panel (UserContent).
class UserContentServices {
 public:
  virtual ~UserContentServices() = default;
  virtual void UpdateUsername(const std::string& userName) = 0;
};

// The deck screen a card upgrade came from (DeckBuildingManager).
class DeckBuildingServices {
 public:
  virtual ~DeckBuildingServices() = default;
  // Shows User.CriticalDamage.
  virtual void SetCritDamageText() = 0;
};

// The promotions an action's reward data triggered (PromotionManager).
class PromotionTriggerServices {
 public:
  virtual ~PromotionTriggerServices() = default;
  virtual void CheckTriggeredPromotion(const nlohmann::json& rewardData) = 0;
};

// The quest manager's completion marks (QuestManager).
class QuestCompletionServices {
 public:
  virtual ~QuestCompletionServices() = default;
  virtual void CompleteDailyQuest(int32_t questIndex) = 0;
  virtual void CompleteSeasonalQuest(int32_t questIndex) = 0;
  virtual void CompletePremiumQuest(int32_t questIndex) = 0;
};

// The treasure-hunt event's manager on the main menu (RobustEventManager).
class RobustEventServices {
 public:
  virtual ~RobustEventServices() = default;
  virtual void UpdateRobustQuests(core::QuestTypes questType, int32_t amount) = 0;
};

// The match-end chest reward kept for the main menu's reward manager
// (RewardManager.battleReward and RewardManager.ChestName): set before the
// after-match reload, granted and cleared by the menu once it has loaded.
struct BattleRewardHold {
  nlohmann::json battleReward;              // null: no reward to show
  std::optional<core::ChestName> ChestName;  // none for a chest id the catalogue does not hold
};

// The current Runtime's hold (throws std::logic_error without a current Runtime).
BattleRewardHold& BattleReward();

}  // namespace core
