/*
 * Shows deck, summon and upgrade state on the battle screen's widgets. Callers pass in levels,
 * costs and names already worked out, and the setters turn them into text, sprites, materials and
 * visibility, mostly skipping widgets that are null. A power-up level goes through
 * PowerUpBar::Set, whose result tells the user panel whether to play its particles. Most labels go
 * through Write.
 */
#include "battle/screen/deck_panels.h"

#include <algorithm>

#include "battle/screen/screen_widgets.h"
#include "platform/engine/game_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/material.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace battle::screen {

namespace ui = platform::ui;

namespace {
// Does nothing when the label already holds the text, so callers may repeat the same value freely.
void Write(ui::Text* t, const std::string& s) {
  if (t && t->text() != s) t->SetText(s);
}
}  // namespace

// Returns true only when the level drops; a rise or an equal level returns false.
bool PowerUpBar::Set(int level) {
  if (level < powerUpLevel) {
    // The dot of the old level sits at level - 1: going from 3 to 2 hides index 2. The clamp keeps
    // the index within 0 to 4 for an old level of 0 or above 5.
    const size_t taken = static_cast<size_t>(std::clamp(powerUpLevel - 1, 0, 4));
    Show(backgroundDots[taken], false);
    Show(frontDots[taken], false);
    powerUpLevel = level;
    return true;
  }
  powerUpLevel = level;
  // Level 7 still lights only five dots, and level 0 lights none.
  for (int i = 0; i < std::min(level, 5); ++i) {
    Show(backgroundDots[static_cast<size_t>(i)], true);
    Show(frontDots[static_cast<size_t>(i)], true);
  }
  return false;
}

void SetAbilityFlag(ui::Image* flag, int level, const units::UnitModel& model) {
  // Below level 9, or for a model that is not awakeable, the flag is left as it is. Levels 9 and
  // 10 get the first icon, 11 and up the second.
  if (!flag || !model.is_awakeable || level < 9) return;
  flag->SetSprite(level <= 10 ? kFirstAbilityFlagIcon : kSecondAbilityFlagIcon);
  Show(&flag->gameObject(), true);
}

// ---------------------------------------------------------------- user panel

void UserPowerUpUnitPanel::TogglePowerUpButton(bool active) {
  // In the tutorial both the button and the grey look stay untouched until ReleaseGreyScale is
  // set.
  if (isTutorial && !ReleaseGreyScale) return;
  if (powerUpButton) powerUpButton->SetInteractable(active);
  if (unitRenderImage) unitRenderImage->SetSharedMaterial(active ? nullptr : ui::Material::GreyScale());
}

void UserPowerUpUnitPanel::SetPowerUpBar(int powerUpLevel) {
  // bar.Set stands first so that the dots follow the level in the tutorial too; only the particles
  // are held back there.
  if (bar.Set(powerUpLevel) && !isTutorial) PlayParticle();
}

void UserPowerUpUnitPanel::PlayParticle() {
  ++particlePlays;
  if (powerUpVFX) {
    // Switching off first makes the object go through activation again, which restarts the effect
    // even if it is still showing.
    powerUpVFX->SetActive(false);
    powerUpVFX->SetActive(true);
  }
}

void UserPowerUpUnitPanel::SetUnitRenderImage(const std::string& sprite) {
  if (unitRenderImage) unitRenderImage->SetSprite(sprite);
}

void UserPowerUpUnitPanel::SetUnitAbilityFlag(int level, const units::UnitModel& unitModel) {
  SetAbilityFlag(abilityFlag, level, unitModel);
}

void UserPowerUpUnitPanel::SetTotalMergeLevelText(const std::string& text) { Write(totalMergeLevelText, text); }

void UserPowerUpUnitPanel::SetRequiredManaText(const std::string& text) {
  // "MAX" means there is no further cost, so the whole cost group is hidden.
  Show(requiredManaParent, text != "MAX");
  Write(requiredManaText, text);
}

void UserPowerUpUnitPanel::SetDiscountedText(const std::string& text) {
  // Drives the same parent as SetRequiredManaText, so the later of the two calls decides whether
  // it shows.
  Show(requiredManaParent, text != "MAX");
  Write(discountedManaText, text);
}

void UserPowerUpUnitPanel::ShowDiscountedPowerupText(int manaCost, bool isActive) {
  Write(discountedManaText, std::to_string(manaCost));
  Show(discountedPowerupText, isActive);
}

// True greys the image here, while TogglePowerUpButton greys it on false. Both set the same
// material, so the last call wins; the button itself is not changed.
void UserPowerUpUnitPanel::SetGrayScale(bool active) {
  if (unitRenderImage) unitRenderImage->SetSharedMaterial(active ? ui::Material::GreyScale() : nullptr);
}

// ---------------------------------------------------------------- opponent panel

void OpponentPowerUpUnitPanel::SetUnitInfo(int level, const units::UnitModel& unitModel) {
  level_ = level;
  unitModel_ = unitModel;
  SetAbilityFlag(abilityFlag, level, unitModel_);
}

void OpponentPowerUpUnitPanel::SetUnitRenderImage(const std::string& sprite) {
  if (unitRenderImage) unitRenderImage->SetSprite(sprite);
}

void OpponentPowerUpUnitPanel::SetTotalMergeLevelText(const std::string& text) { Write(totalMergeLevelText, text); }

void OpponentPowerUpUnitPanel::SetGrayScale(bool active) {
  if (unitRenderImage) unitRenderImage->SetSharedMaterial(active ? ui::Material::GreyScale() : nullptr);
}

// ---------------------------------------------------------------- summon panel, name

void UserSummonPanel::SetManaTexts(int currentMana, int requiredMana) {
  Write(currentManaText, std::to_string(currentMana));
  Write(requiredManaText, std::to_string(requiredMana));
}

void UserSummonPanel::ToggleSummonButton(bool active) {
  if (summonButton) {
    summonButton->SetInteractable(active);
    // A button disabled while scaled would otherwise keep that size, so it goes back to 1.
    if (!active) ui::Rt(summonButton->gameObject()).SetLocalScale({1, 1});
  }
  for (ui::Image* i : greyScaleImages)
    if (i) i->SetSharedMaterial(active ? nullptr : ui::Material::GreyScale());
}

void UserSummonPanel::ActivateDoubleIncomeVFX(bool isActive) { Show(doubleIncomeVFX, isActive); }

// Names are free text; NoParse keeps any markup in them from being read as formatting.
void OpponentInfo::SetOpponentName(const std::string& name) { Write(opponentName, ui::NoParse(name)); }
void OpponentInfo::SetClanName(const std::string& name) { Write(clanName, ui::NoParse(name)); }
// Gives back the label's text as NoParse left it, which may differ from the name passed in, or an
// empty string without a label.
std::string OpponentInfo::GetOpponentName() const { return opponentName ? opponentName->text() : std::string(); }

// ---------------------------------------------------------------- upgrade button

void UpgradeButton::SetImage(platform::Color color, const std::string& buttonSprite, const std::string& sprite) {
  unitColor = color;
  // Without a sprite the button is only tinted and unitImage is left alone. With one, the colour
  // is just remembered in unitColor and not applied.
  if (sprite.empty()) {
    if (buttonImage) buttonImage->SetColor(color);
    return;
  }
  if (buttonImage) buttonImage->SetSprite(buttonSprite);
  if (unitImage) {
    unitImage->SetSprite(sprite);
    unitImage->SetEnabled(true);
  }
}

void UpgradeButton::SetInteractable(bool interactable) {
  if (button) button->SetInteractable(interactable);
  // Dims the unit picture to half brightness through its colour, replacing any tint it had; the
  // button's own colour from SetImage stays.
  if (unitImage) unitImage->SetColor(interactable ? platform::Color{1, 1, 1, 1} : platform::Color{0.5f, 0.5f, 0.5f, 1});
}

void UpgradeButton::SetManaText(const std::string& text) { Write(manaText, text); }
void UpgradeButton::SetPowerUpLevelText(const std::string& text) { Write(powerUpLevelText, text); }
void UpgradeButton::SetTotalMergeLevelText(const std::string& text) { Write(mergeLevelText, text); }

void UpgradeButton::SetLevelIndicators(int upgradeLevel) {
  // Clearing all of them first lets the count go down as well as up. A level above the number of
  // indicators lights them all.
  for (platform::engine::GameObject* go : upgradeLevelIndicators) Show(go, false);
  for (int i = 0; i < upgradeLevel && i < static_cast<int>(upgradeLevelIndicators.size()); ++i)
    Show(upgradeLevelIndicators[static_cast<size_t>(i)], true);
}

}  // namespace battle::screen
