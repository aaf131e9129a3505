// One card's tile in the collection grids, the deck slots and the faction
// card list: picture, name, level, and a level bar with the pieces; it greys
// out cards that are locked or not found and says why, marks legendary cards
// with a glow, and carries the card's badge (upgradable, new). Its look comes
// from one of eight states computed from the card record; a reused tile takes
// every element a state shows from the new card.
//
// Child names ("Name", "Level", "Bar/Pieces", "ArenaText", "Badge/Green",
// "Badge/RedLabel", "FactionArrow", "InfoBackground") let a driver read it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/behaviour.h"

namespace platform::ui {
class Button;
class Image;
class Material;
class RectTransform;
class Text;
}  // namespace platform::ui

namespace meta::economy {
struct CardData;
}  // namespace meta::economy

namespace menu::economy {

using meta::economy::CardData;


// The pictures the tile's bar uses (the atlas names of the bar art).
inline constexpr const char* kNonUpgradeableBarSprite = "CardLevelBarNonUpgradeable";
inline constexpr const char* kUpgradeableBarSprite = "CardLevelBarUpgradeable";
inline constexpr const char* kShardIconSprite = "GeneralShardIcon";
inline constexpr const char* kBlueProgressSprite = "BlueProgressBar";
inline constexpr const char* kGreenProgressSprite = "GreenProgressBar";
inline constexpr const char* kBarShineMaterial = "BarShine";

// The sprite of a card's picture: the kind's icon in the game's art, else its
// picture in the downloaded card atlas, else "" (the caller draws its empty
// frame).
std::string CardPicture(const CardData& card);

// A badge: a green count and a red count or a red label (the label, shown,
// hides the green count).
struct CardBadge {
  platform::ui::RectTransform* root = nullptr;
  platform::engine::GameObject* green = nullptr;
  platform::ui::Text* greenCount = nullptr;
  platform::engine::GameObject* red = nullptr;
  platform::ui::Text* redCount = nullptr;
  platform::engine::GameObject* redLabel = nullptr;
  int32_t greenValue = 0, redValue = 0;
  bool redLabelShown = false;

  // Builds "Badge" under `parent`, top right.
  void Build(platform::ui::RectTransform& parent);
  void SetGreenBadge(int32_t count);
  void SetRedBadge(int32_t count);
  void SetRedLabel(int32_t count);
};

class CardInfoDisplay : public platform::engine::Behaviour {
 public:
  enum class CardState : int32_t {
    IsMaxRank = 0,
    IsArenaLocked = 1,
    IsUpgradable = 2,
    NotFound = 3,
    NotSummoned = 4,
    CanSummon = 5,
    HasEnoughCardForUpgrade = 6,
    Default = 7,
  };
  static constexpr platform::Color kGrey{0.5f, 0.5f, 0.5f, 1};

  // Builds the tile's elements on its own object (a UI object).
  void Build();
  virtual void ConfigureCard(const CardData& cardData, bool nameTextActive);
  static CardState CalculateCardState(const CardData& cardData);

  void SetButtonOnClick(std::function<void()> onClick);
  void ClearButtonClick();
  void SetButtonInteractable(bool interactable);
  void SetCardRenderDirectly(const std::string& sprite);
  void SetLegendaryGlowActive(bool active, bool isUnit);
  void SetUpgradableNotificationActive(bool active);
  void SetNewCardNotificationActive(bool active);
  void CloseNotifications();
  void SetNotifiactionPosition(bool isUnit);
  void SetFactionArrowActive(bool active);
  void SetInfoPanelBGActive(bool active);
  void SetBarShine(float t);
  void ToggleBarShine(bool active);

  platform::ui::RectTransform& PanelPos() const { return *panelPos_; }
  platform::ui::Button& button() const { return *cardButton_; }
  CardState state() const { return state_; }
  bool levelBarAnimating() const { return levelBarAnimator_; }
  const CardBadge& badge() const { return badge_; }
  bool factionArrowShown() const;
  // The card this tile was configured with last (none before the first).
  int32_t modelIndex() const { return modelIndex_; }
  bool isUnit() const { return isUnit_; }

 private:
  void ApplyState(const CardData& card);
  std::string ArenaText(const CardData& card, bool locked) const;

  platform::ui::Text *nameText_ = nullptr, *rankText_ = nullptr, *pieceText_ = nullptr, *unlockedArenaText_ = nullptr;
  platform::engine::GameObject *levelBarObject_ = nullptr, *emptyUnitImage_ = nullptr, *legendaryCardGlow_ = nullptr,
                               *heroLegendaryCardGlow_ = nullptr, *infoPanelBG_ = nullptr, *factionArrow_ = nullptr;
  platform::ui::Image *pieceFillImage_ = nullptr, *levelBar_ = nullptr, *cardRender_ = nullptr, *background_ = nullptr;
  platform::ui::Button* cardButton_ = nullptr;
  platform::ui::RectTransform *panelPos_ = nullptr, *unitPositionRef_ = nullptr, *heroPositionRef_ = nullptr;
  CardBadge badge_;
  std::shared_ptr<platform::ui::Material> barShineMaterial_;
  bool isMaterialInitialized_ = false;
  bool levelBarAnimator_ = false;
  CardState state_ = CardState::Default;
  int32_t modelIndex_ = -1;
  bool isUnit_ = true;
};

}  // namespace menu::economy
