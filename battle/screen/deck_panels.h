// The panels of the two deck rows and the summon panel: each holds the
// widgets it writes (built by the screen) and the rules of what they show.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "battle/units/unit_model.h"
#include "platform/base/math.h"

namespace platform::engine {
class GameObject;
}
namespace platform::ui {
class Button;
class Image;
class Text;
}  // namespace platform::ui

namespace battle::screen {

// The five-dot power-up bar of a deck panel: one dot pair per level.
struct PowerUpBar {
  std::array<platform::engine::GameObject*, 5> backgroundDots{};
  std::array<platform::engine::GameObject*, 5> frontDots{};
  int powerUpLevel = 1;
  // A lower level hides only the dot pair of the level taken away and
  // answers true; a higher or equal one shows the pairs up to the level.
  bool Set(int level);
};

// The ability flag of awakened card levels: the first icon for levels 9
// and 10, the second from 11; only awakeable kinds show it.
void SetAbilityFlag(platform::ui::Image* flag, int level, const units::UnitModel& model);
inline constexpr const char* kFirstAbilityFlagIcon = "ability_flag_1";
inline constexpr const char* kSecondAbilityFlagIcon = "ability_flag_2";

// One slot of the local player's deck row.
class UserPowerUpUnitPanel {
 public:
  platform::ui::Image* unitRenderImage = nullptr;
  platform::ui::Image* abilityFlag = nullptr;
  platform::ui::Text* totalMergeLevelText = nullptr;
  platform::engine::GameObject* requiredManaParent = nullptr;
  platform::ui::Text* requiredManaText = nullptr;
  platform::engine::GameObject* discountedPowerupText = nullptr;
  platform::ui::Text* discountedManaText = nullptr;
  platform::ui::Button* powerUpButton = nullptr;
  platform::engine::GameObject* powerUpVFX = nullptr;
  PowerUpBar bar;
  bool ReleaseGreyScale = false;
  // In the tutorial match the buttons stay as they are until released.
  bool isTutorial = false;
  int particlePlays = 0;

  void TogglePowerUpButton(bool active);
  // Plays the power-up particles when a level was taken away (not in the tutorial).
  void SetPowerUpBar(int powerUpLevel);
  void PlayParticle();
  void SetUnitRenderImage(const std::string& sprite);
  void SetUnitAbilityFlag(int level, const units::UnitModel& unitModel);
  void SetTotalMergeLevelText(const std::string& text);
  void SetRequiredManaText(const std::string& text);
  void SetDiscountedText(const std::string& text);
  void ShowDiscountedPowerupText(int manaCost, bool isActive);
  void SetGrayScale(bool active);
};

// One slot of the opponent's (in co-op, the partner's) deck row.
class OpponentPowerUpUnitPanel {
 public:
  platform::ui::Image* unitRenderImage = nullptr;
  platform::ui::Image* abilityFlag = nullptr;
  platform::ui::Text* totalMergeLevelText = nullptr;
  PowerUpBar bar;

  void SetUnitInfo(int level, const units::UnitModel& unitModel);
  void SetPowerUpBar(int powerUpLevel) { bar.Set(powerUpLevel); }
  void SetUnitRenderImage(const std::string& sprite);
  void SetTotalMergeLevelText(const std::string& text);
  void SetGrayScale(bool active);
  int level() const { return level_; }
  const units::UnitModel& unitModel() const { return unitModel_; }

 private:
  units::UnitModel unitModel_;
  int level_ = 0;
};

class UserSummonPanel {
 public:
  platform::ui::Text* requiredManaText = nullptr;
  platform::ui::Text* currentManaText = nullptr;
  platform::ui::Button* summonButton = nullptr;
  std::array<platform::ui::Image*, 2> greyScaleImages{};
  platform::engine::GameObject* doubleIncomeVFX = nullptr;

  void SetManaTexts(int currentMana, int requiredMana);
  void ToggleSummonButton(bool active);
  void ActivateDoubleIncomeVFX(bool isActive);
};

class OpponentInfo {
 public:
  platform::ui::Text* opponentName = nullptr;
  platform::ui::Text* clanName = nullptr;
  void SetOpponentName(const std::string& name);
  void SetClanName(const std::string& name);
  std::string GetOpponentName() const;
};

// The next summon's merge hint: it has no widgets and shows nothing.
class NextSummonMergeInfo {
 public:
  void ChangeUnitRenderImage(const std::string& sprite) { (void)sprite; }
};

// A stand-alone deck button: the unit's art or colour, its mana price,
// power-up and merge level texts and a row of level marks.
class UpgradeButton {
 public:
  platform::ui::Button* button = nullptr;
  platform::ui::Image* buttonImage = nullptr;
  platform::ui::Image* deactiveImage = nullptr;
  platform::ui::Image* unitImage = nullptr;
  platform::ui::Text* manaText = nullptr;
  platform::ui::Text* powerUpLevelText = nullptr;
  platform::ui::Text* mergeLevelText = nullptr;
  std::vector<platform::engine::GameObject*> upgradeLevelIndicators;
  platform::Color unitColor = platform::Color::white();

  platform::ui::Button* Button() const { return button; }
  // Without a unit sprite the button takes the colour; with one it takes
  // the button sprite and the unit image shows the unit.
  void SetImage(platform::Color color, const std::string& buttonSprite, const std::string& sprite);
  // The unit image is dimmed to half while the button is off.
  void SetInteractable(bool interactable);
  void SetManaText(const std::string& text);
  void SetPowerUpLevelText(const std::string& text);
  void SetTotalMergeLevelText(const std::string& text);
  // Shows the first upgradeLevel marks and hides the others.
  void SetLevelIndicators(int upgradeLevel);
};

}  // namespace battle::screen
