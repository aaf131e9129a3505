// Three small display panels of the main menu:
//   DeckShowcaseManager     the selected deck's hero as a large picture on
//                           the deck page, sized and placed per hero
//   ChestInfoPanel          a chest's contents: picture, name, gold, the unit
//                           and hero card slots with their counts, a claim button
//   ChestOpenResponsePanel  the waiting and failure state of a chest opening
// They set what they show and nothing else. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/assets/art_records.h"
#include "platform/engine/behaviour.h"

namespace platform::engine {
class GameObject;
class Runtime;
}
namespace platform::ui {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace platform::ui

namespace menu::economy {

// The hero picture's height and anchored position for a deck's hero index.
struct ShowcasePlacement {
  float height = 700, x = 0, y = 0;
};
ShowcasePlacement ShowcasePlacementFor(int32_t heroIndex);

class DeckShowcaseManager;
// Builds the deck showcase in the scene being built, behind the rest of
// `deckPage`; the deck page's screens refresh it through Instance().
DeckShowcaseManager* BuildDeckShowcase(platform::engine::Runtime& runtime, platform::ui::RectTransform& deckPage);

class DeckShowcaseManager final : public platform::engine::Behaviour {
 public:
  // "DeckShowcase/HeroImage" under `parent`.
  static DeckShowcaseManager* Create(platform::ui::RectTransform& parent);
  static DeckShowcaseManager* Instance();

  platform::ui::Image* heroImage = nullptr;
  float cachedWidth = 0;

  // The selected deck's hero: its information-panel picture, sized and placed
  // by the hero's index. Without a player, the hero record or a deck at the
  // selected index, the picture keeps what it shows.
  void SetShowcaseDeck();

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
};

class ChestInfoPanel final : public platform::engine::Behaviour {
 public:
  static constexpr int kSlots = 4;
  // "name" under `parent` with four unit and four hero slots; `onClaim` runs
  // on the claim button (none: the button hides).
  static ChestInfoPanel* Create(platform::ui::RectTransform& parent, const std::string& name,
                                std::function<void()> onClaim);

  platform::ui::Image* chestImage = nullptr;
  platform::ui::Text *chestName = nullptr, *goldAmount = nullptr;
  platform::engine::GameObject* goldParent = nullptr;
  std::vector<platform::engine::GameObject*> unitIcons, heroIcons;
  std::vector<platform::ui::Text*> unitCardAmounts, heroCardAmounts;
  platform::ui::Button* claimButton = nullptr;
  platform::ui::Button* ClaimButton() const { return claimButton; }

  void SetChestIcon(const std::string& icon);
  // "<name> CHEST".
  void SetChestName(const std::string& name);
  // The gold row shows exactly when the amount is not 0.
  void SetGoldText(int32_t amount);
  // Slot i shows when activeIcons[i]; its label reads "x<amount[i]>", also
  // for a hidden slot. Entries beyond the slots or the amounts are skipped
  // with a log line.
  void SetUnitCardIcons(const std::vector<bool>& activeIcons, const std::vector<int32_t>& amount);
  void SetHeroCardIcons(const std::vector<bool>& activeIcons, const std::vector<int32_t>& amount);

  // The chest's contents in the arena `chestArena` (0-based; past the
  // chest's table, its last column): the picture, the kind's name ("Silver
  // CHEST"; the id for an unknown kind), the gold and the card counts by rarity.
  void ShowChest(const core::ChestSO& chest, int32_t chestArena);

 private:
  void SetIcons(const char* kind, std::vector<platform::engine::GameObject*>& icons,
                std::vector<platform::ui::Text*>& labels, const std::vector<bool>& activeIcons,
                const std::vector<int32_t>& amount);
};

class ChestOpenResponsePanel final : public platform::engine::Behaviour {
 public:
  static ChestOpenResponsePanel* Create(platform::ui::RectTransform& parent, const std::string& name,
                                        std::function<void()> onOk);
  platform::engine::GameObject *failResponse = nullptr, *waitResponse = nullptr, *okButton = nullptr;
  // The waiting indicator only.
  void OnWait();
  // The failure message and the OK button.
  void OnFail();
};

}  // namespace menu::economy
