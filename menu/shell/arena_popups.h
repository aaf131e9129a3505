// Four small popups of the main menu: the arena progress popup that greets
// a newly reached arena (its island and name, the units and heroes it
// unlocks, the modifiers whose pool starts there), the new-arena and Epic
// Sunday views whose buttons the popup queue and their managers bind, and
// the popup shown when a unit card reaches a level that unlocks one of its
// two abilities (9 and 11).
//
// Objects (under the given parent): "ArenaProgressPopUp" ("ArenaImage",
// "ArenaName", "SingleRowUnlock", "DoubleRowUnlock", "Unlock0".., "BottomPart"
// with "Passive0".., "NegativeSpaceButton"), "NewArenaPopup" ("Card0"..),
// "EpicSundayPopup", "UnitAbilityUnlockedPopup".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/enums.h"
#include "platform/engine/behaviour.h"

namespace backend::lobby {
class ResourceManager;
}
namespace battle::screen {
class Tooltip;
}
namespace core {
struct UnitCardSO;
struct HeroCardSO;
}  // namespace core
namespace core::lobby {
struct UnitModelRecord;
}
namespace platform::ui {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace platform::ui

namespace menu::economy {
class CardRewardUI;
}  // namespace menu::economy

namespace menu::shell {

using menu::economy::CardRewardUI;


// One unlocked card of an arena: its index, whether it is legendary, and
// whether it is a unit (else a hero).
struct ArenaUnlock {
  int32_t index = 0;
  bool legendary = false;
  bool isUnit = true;
  core::Rarity rarity = core::Rarity::Common;
};

class ArenaProgressPopUp final : public platform::engine::Behaviour {
 public:
  static constexpr int kUnlockSlots = 10, kPassiveSlots = 6;
  // The last arena, which never shows the modifier row.
  static constexpr int32_t kLastArena = 12;

  void Build(platform::ui::RectTransform& parent);
  // `arenaIndex` is 1-based; the unlocks are those of the player's current
  // arena (its lowest trophy count), by rarity.
  void InitializePopUpData(int32_t arenaIndex, const backend::lobby::ResourceManager& resources, int32_t minTrophy);
  // Fewer than five unlocks fit one row.
  void SetUnitHeroUnlockedData(bool isSingleRow, const std::vector<ArenaUnlock>& units,
                               const std::vector<ArenaUnlock>& heroes);
  void ActivateNegativeSpace(bool active);

  platform::ui::Text* ArenaName = nullptr;
  battle::screen::Tooltip* passiveTooltip = nullptr;
  bool isSingleRowForUnlocks = true;
  platform::engine::GameObject *bottomPart = nullptr, *SingleRowUnlock = nullptr, *DoubleRowUnlock = nullptr;
  platform::ui::Image* ArenaImage = nullptr;
  std::vector<platform::ui::Image*> ArenaPassiveImages;
  std::vector<platform::ui::Button*> ArenaPassiveButtons;
  // The unlock slots: each shows a card index text.
  std::vector<platform::engine::GameObject*> UnlockObjects;
  platform::ui::Button* negativeSpaceButton = nullptr;
  int currentInstantiateCount = 0;
};

class NewArenaPopup final : public platform::engine::Behaviour {
 public:
  void Build(platform::ui::RectTransform& parent, int cardSlots = 6);
  // Fills the first (units + heroes) slots, units first, with no gained
  // amount and the bar updated; the rest stay hidden.
  void SetCardRewardUIsUnit(const std::vector<const core::UnitCardSO*>& units,
                            const std::vector<const core::HeroCardSO*>& heroes);
  platform::ui::Button* CloseButton() const { return closeButton; }
  platform::ui::Button* AcceptButton() const { return acceptButton; }

  std::vector<CardRewardUI*> cardRewardUIs;
  platform::ui::Text *title = nullptr, *subheader = nullptr;
  platform::ui::Image* banner = nullptr;
  platform::ui::Button *closeButton = nullptr, *acceptButton = nullptr;
};

class EpicSundayPopup final : public platform::engine::Behaviour {
 public:
  void Build(platform::ui::RectTransform& parent);
  platform::ui::Button* CloseButton() const { return closeButton; }
  platform::ui::Button* AcceptButton() const { return acceptButton; }
  platform::ui::Button *closeButton = nullptr, *acceptButton = nullptr;
};

class UnitAbilityUnlockedPopup final : public platform::engine::Behaviour {
 public:
  static constexpr int32_t kFirstAbilityLevel = 9, kSecondAbilityLevel = 11;

  void Build(platform::ui::RectTransform& parent);
  // Opens only at levels 9 (the first ability) and 11 (the second).
  void OpenUnitAbilityUnlockedPopup(const core::lobby::UnitModelRecord& unitModel, const core::UnitCardSO& unitCardSo,
                                    int32_t cardLevel);
  bool shown() const;

  platform::ui::Image *unitCard = nullptr, *abilityFlagImage = nullptr, *abilityImage = nullptr;
  platform::ui::Button* abilityIconButton = nullptr;
  platform::ui::Text *unitName = nullptr, *abilityName = nullptr;
  battle::screen::Tooltip* abilityTooltip = nullptr;
  std::string firstAbilityFlagIcon = "AbilityFlagOne", secondAbilityFlagIcon = "AbilityFlagTwo";
};

}  // namespace menu::shell
