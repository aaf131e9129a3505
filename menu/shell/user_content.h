// The player profile: a panel of the main menu with two tabs. The profile
// tab shows the player's name, avatar, trophies, match statistics and the
// selected battle deck, with the avatar choice (UserAvatarPopup) and the
// name change (UsernameChanger: the first change free, then 100 gems); the
// level tab shows the level road, one entry per level with its cumulative
// experience and its gold and gem reward, each claimable once when reached.
// A claim shows as collected at once and is undone (flag, badge count,
// button) when the backend refuses it. The badges show the number of
// claimable rewards and hide at none.
//
// Objects: "ProfileButton" (with "Badge/Count") under the battle page;
// "UserContent" under the overlay root with "ProfileTab", "LevelTab" (with
// "Badge"), "CloseButton", "Profile" ("Name", "Avatar", "Trophy",
// "Victories", "WinRate", "MaxTrophy", "Defeats", "BestWave", "LevelText",
// "LevelFill", "AvatarButton", "NameChangeButton", "Cards/Card{k}") and
// "Level" ("Road/Rows/Level{n}" each with "Level", "Exp", "Gold", "Gem",
// "RewardButton", "Check", "Shadow", "Bar/Fill"); "UserAvatarPopup" with
// "Avatar{id}" (each with "Selected"), "ConfirmButton", "CloseButton";
// "UsernameChanger" with "Input", "Info", "ConfirmButton" (its "Label"
// the price), "GemIcon", "CloseButton".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/services/menu_actions.h"
#include "meta/economy/menu_economy.h"
#include "platform/engine/behaviour.h"
#include "platform/task/task.h"

namespace platform::engine {
class GameObject;
class Runtime;
}  // namespace platform::engine
namespace platform::ui {
class Button;
class Image;
class InputField;
class RectTransform;
class Text;
}  // namespace platform::ui

namespace menu::shell {

class UserContent;

// The card tile of the profile's deck (also for other profile panels).
class CardObject final : public platform::engine::Behaviour {
 public:
  platform::ui::Image* cardRender = nullptr;
  platform::engine::GameObject* legendaryGlow = nullptr;
  platform::ui::Button* unitInfoButton = nullptr;
  void SetCardFields(const std::string& picture, bool isLegendary);
};

// One entry of the level road.
class UserLevelObject final : public platform::engine::Behaviour {
 public:
  UserContent* userContent = nullptr;
  int32_t level = 0;
  platform::ui::Text *levelText = nullptr, *cumulativeExperienceText = nullptr, *gemText = nullptr,
                     *goldRewardText = nullptr;
  platform::ui::Image *progressBarFill = nullptr, *progressBar = nullptr;
  platform::ui::Button* rewardFrameButton = nullptr;
  platform::engine::GameObject *rewardFrame = nullptr, *collectedCheck = nullptr, *shadow = nullptr;

  void InstantiateUserLevelObjects(int32_t level, int32_t cumulativeExp, int32_t gemReward, int32_t goldReward,
                                   bool isCollected);
  void OnUserLevelUp(int32_t level);
  void FillProgressBar();
  void RefreshProgressBar();
  void SetCollected(bool collected);
  bool claimable() const;
};

// The avatar choice over the profile.
class UserAvatarPopup final : public platform::engine::Behaviour {
 public:
  UserContent* userContent = nullptr;
  int32_t selectedAvatarIndex = 0;
  void InitializeAvatars();
  void OpenUserAvatarPopup();
  void CloseUserAvatarPopup();
  void OnAvatarClicked(int32_t id);
  void OnConfirmButtonClicked();

 private:
  friend class UserContent;
  struct Entry {
    int32_t id = 0;
    platform::ui::Button* button = nullptr;
    platform::engine::GameObject* selectedFrame = nullptr;
  };
  std::vector<Entry> avatars_;
  platform::ui::RectTransform* grid_ = nullptr;
  Entry* Find(int32_t id);
};

// The name change over the profile; the menu actions' name-change answer
// reaches it as core::UsernameChangerServices.
class UsernameChanger final : public platform::engine::Behaviour, public core::UsernameChangerServices {
 public:
  static constexpr int32_t kPrice = 100;
  UserContent* userContent = nullptr;
  void OpenUsernameChanger();
  void ConfirmUsernameChange();
  void CheckGemAmount();
  bool isOpen() const;
  platform::ui::InputField* usernameInput() const { return input_; }

  void EnableConfirmButton(bool enabled) override;
  void UpdateResponseMessage(const std::string& text) override;
  void CloseUsernameChanger(bool playSfx) override;

 private:
  friend class UserContent;
  platform::ui::Button* confirmButton_ = nullptr;
  platform::ui::Text *confirmText_ = nullptr, *infoText_ = nullptr;
  platform::ui::InputField* input_ = nullptr;
  platform::engine::GameObject* gemIcon_ = nullptr;
};

struct UserContentOptions {
  // The gems not-enough popup; `toShop` closes the changer and the profile
  // and opens the shop's gem section. None: the changer says it in red.
  std::function<void(std::function<void()> toShop)> openNotEnoughGems;
  // Refreshes the menu's avatar picture.
  std::function<void()> setMenuAvatar;
  // The shop's gem section.
  std::function<void()> goToShop;
};

class UserContent final : public platform::engine::Behaviour, public core::UserContentServices {
 public:
  // The profile button under `battlePage` and the panel under `overlayRoot`.
  static UserContent* Build(platform::engine::Runtime& runtime, meta::economy::FlowSource flow,
                            platform::ui::RectTransform& battlePage, platform::ui::RectTransform& overlayRoot,
                            UserContentOptions options = {});

  // The number of level rewards that can be claimed now.
  static int32_t unclaimedUserLevelObjects;
  int32_t cachedUserLevel = 0;
  bool isOpenedFromAnotherPanel = false;
  // Level claims sent and not answered yet.
  int32_t claimsInFlight = 0;

  void OpenUserContent();
  void CloseUserContent();
  bool isOpen() const;
  void TogglePanels(bool isProfile);
  void SetUserInfo();
  void SetBattleDeck();
  void FillUserLevelObjects();
  void RefreshUserProfile();
  void CheckNotifAndRefresh();
  int32_t LastCollectedLevelIndex() const;
  void SetAvatarLevelFill();
  void OnLevelObjectClicked(int32_t level);
  platform::task::Task<void> ClaimLevel(int32_t level);
  // The fraction of the current level's experience (0 at an empty range).
  static float LevelProgress();

  void UpdateUsername(const std::string& newUsername) override;
  void UpdateAvatar(const std::string& picture);

  UserLevelObject* LevelEntry(int32_t level) const;
  UserAvatarPopup* avatarPopup = nullptr;
  UsernameChanger* usernameChanger = nullptr;
  UserContentOptions options;
  meta::economy::FlowSource flow;

 private:
  platform::engine::Runtime* runtime_ = nullptr;
  platform::engine::GameObject *panel_ = nullptr, *profile_ = nullptr, *userLevel_ = nullptr, *menuBadge_ = nullptr,
                               *levelTabBadge_ = nullptr;
  platform::ui::Text *username_ = nullptr, *trophy_ = nullptr, *victories_ = nullptr, *winRate_ = nullptr,
                     *maxTrophy_ = nullptr, *defeats_ = nullptr, *bestWave_ = nullptr, *levelText_ = nullptr,
                     *menuBadgeText_ = nullptr;
  platform::ui::Image *avatar_ = nullptr, *levelFrame_ = nullptr;
  platform::ui::RectTransform* rows_ = nullptr;
  std::vector<CardObject*> cardObjects_;
  std::vector<UserLevelObject*> levels_;
};

}  // namespace menu::shell
