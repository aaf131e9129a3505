// The challenge run's deck building: every eligible card (active units not
// excluded from chests, active heroes; owned or not) at the event's card
// level, sortable by rarity or unlock arena in two tabbed layouts, the run's
// five unit slots and hero banner, a use panel beside a tapped card, and the
// select-a-card state in which a chosen unit replaces a slot of the player's
// choice. Closing saves the deck through the flow's action and moves the run
// to playing; a refused save keeps the panel open with the deck as built.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "meta/economy/menu_economy.h"
#include "meta/liveops/game_mode_events.h"
#include "platform/engine/behaviour.h"
#include "platform/task/task.h"
#include "platform/tween/tween.h"

namespace platform::ui {
class Button;
class Image;
class RectTransform;
class ScrollRect;
class Text;
}  // namespace platform::ui

namespace menu::liveops {

class GameModeEventInfoPanel;
class GameModeEventInfoPopUp;

// One card view of the panel: a collection card, a deck slot or the banner.
class GameModeEventCard final : public platform::engine::Behaviour {
 public:
  void Build(platform::ui::RectTransform& parent, const std::string& name, bool withPlaceholder);
  // An index the content hub does not hold shows the placeholder look.
  void Initialize(std::function<void()> eventCardAction, int32_t cardIndex, bool isUnitCard, int32_t cardLevelCap,
                  bool isHeroBannerCard);
  void EnableEmptyCardImage(bool isBannerCard);
  void DisableEmptyCardImage(bool isBannerCard);
  void SetEventCardLevelCap(int32_t cardLevelCap);
  void ToggleCardButton(bool active);
  bool empty() const;

  int32_t cardIndex = -1;
  int32_t cardRarity = 0;
  int32_t cardUnlockArena = 0;
  platform::ui::Button* cardButton = nullptr;
  platform::ui::Text *cardName = nullptr, *cardRank = nullptr;
  platform::ui::Image* cardRender = nullptr;
  platform::engine::GameObject* emptyCardImage = nullptr;
};

class GameModeEventDeckBuildingPanel final : public platform::engine::Behaviour {
 public:
  void Build(platform::ui::RectTransform& parent, meta::economy::FlowSource flow, GameModeEventInfoPopUp& rules);
  // The challenge panel reopened after a save (set by its builder).
  GameModeEventInfoPanel* gameModeEventInfoPanel = nullptr;
  std::function<void(bool on)> enableMainMenuSwipe;
  // The card information panel of a card for this event; may be empty.
  std::function<void(int32_t cardIndex, bool isUnit, const std::string& eventId)> openCardInfo;

  void OpenEventDeckBuilding(const std::string& currentEventId, bool isFirstTimeOpened);
  platform::task::Task<bool> CloseEventDeckBuilding(bool openGameModeInfoPanel);
  void SortCollectionCards(bool isUnit, bool incrementSortCounter, bool playSfx);
  void ToggleLayout(bool playSfx);
  // Scrolls the collection to the tapped card, then opens its info/use panel.
  void SnapTo(GameModeEventCard& eventCard, bool isUnit);
  void InfoUsePanelMovement(GameModeEventCard& eventCard, bool isUnit);
  void InfoUseButtonClicked(GameModeEventCard& eventCard, bool isUnit);
  void CloseInfoUsePanel();
  void CheckCloseButtonState();
  void OnActiveDeckEventCardClickedOnSelectACardState(int32_t slot);
  void CloseSelectACardScreen();
  // The close button's and the dimmer's taps.
  void TapClose();
  void TapDimmer();

  bool isEventDeckBuildingOpen = false;
  std::string currentEventIdCached;
  int32_t currentLevelCap = 0;
  int32_t sortCounter = 0;
  bool unitsLayoutShown() const;
  bool selectACardShown() const;
  bool closeButtonUsable() const;
  bool useButtonGrey() const;
  std::string sortText() const;
  // The cards of each layout in their shown order.
  std::vector<GameModeEventCard*> LayoutOrder(bool isUnit) const;
  std::vector<GameModeEventCard*> unitCollection, heroCollection, deckUnits;
  GameModeEventCard* heroBanner = nullptr;
  // The collection card of a content-hub index; none when it is not shown.
  GameModeEventCard* CollectionCard(int32_t cardIndex, bool isUnit) const;

 private:
  void BindDeckCard(GameModeEventCard& card, bool isBanner);
  bool InDeck(const GameModeEventCard& card, bool isUnit) const;
  core::GameModeChallengeEventUserData* Run() const;
  bool Selecting() const;

  meta::economy::FlowSource flow_;
  GameModeEventInfoPopUp* rules_ = nullptr;
  platform::engine::GameObject *canvas_ = nullptr, *unitsLayout_ = nullptr, *heroesLayout_ = nullptr,
                               *infoUsePanel_ = nullptr, *selectACardScreen_ = nullptr;
  platform::ui::ScrollRect* collectionScroll_ = nullptr;
  platform::ui::RectTransform *panel_ = nullptr, *unitsContent_ = nullptr, *heroesContent_ = nullptr,
                              *selectACardPos_ = nullptr;
  platform::ui::Button *close_ = nullptr, *dimmer_ = nullptr, *sort_ = nullptr, *unitsTab_ = nullptr,
                       *heroesTab_ = nullptr, *infoButton_ = nullptr, *useButton_ = nullptr, *rulesButton_ = nullptr;
  platform::ui::Text *title_ = nullptr, *sortLabel_ = nullptr, *tabTitle_ = nullptr, *useLabel_ = nullptr;
  GameModeEventCard* infoUseCard_ = nullptr;
  bool infoUseIsUnit_ = true;
  GameModeEventCard* onUseClickedEventCard_ = nullptr;
  platform::ui::RectTransform* onUseClickedEventCardParent_ = nullptr;
  int currentEventCardLayoutIndex_ = 0;
  bool isFirstTimeOpened_ = false;
  bool saving_ = false;
  bool built_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace menu::liveops
