// The emoji tab of the deck page: every emoji of the game as a card,
// unlocked ones in one grid and locked (greyed) ones in another, the count of
// unlocked emojis, and the player's emoji deck as a row of slots. Tapping an
// unlocked card shows its "use" bubble; "use" enters placing mode, and a tap
// on a deck slot then puts the emoji there and saves the deck at once.
//
// Stable object names ("EmojiDeckPage/UnlockedGrid/Card3", "DeckRow/Slot1",
// "UsePanel/UseButton") let a driver press the cards.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/tween/tween.h"

namespace platform::ui {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace platform::ui

namespace client {

class EmojiDeckManager final : public platform::engine::Behaviour {
 public:
  static constexpr float kMoveSeconds = 0.2f;
  static constexpr float kAllUnlockedPadding = 200;

  struct EmojiData {
    int32_t index = 0;
    bool isUnlocked = false;  // only ever set
  };

  // Builds the page under `parent` from the player's data (hidden); `save`
  // sends the whole emoji deck (ConnectionManager.SaveEmojiDeck).
  void Build(platform::ui::RectTransform& parent, std::function<void()> save);
  // Both report the page view "DeckBuilding" with "Tab" "Emote".
  void Open();
  void Close();
  // The page's own way out (its CLOSE button and Escape): Close, then
  // `onClosed` (the menu gives its page swipe back).
  void CloseFromPage();
  std::function<void()> onClosed;
  platform::engine::GameObject* page() const { return page_; }

  // The card tapped last: which grid or row, and its place there.
  enum class Place { None, Unlocked, Locked, Deck };
  void OnEmojiCardClicked(Place place, int index);
  // A deck slot's tap while placing.
  void OnCardSwap(int slot);
  void OnUseButtonClicked();
  void OnCloseEmojiSwap();
  void OnExitCloseEmojiSwap();
  void HideUsePanel();
  void CloseAnimationStates();
  void UnlockEmojiByIndex(int index);
  void SetEmojiLockStates();

  std::vector<EmojiData> emojiData;
  int selectedEmojiIndex = -1;
  bool cardSwapActive = false, cardMovementActive = false;
  float unlockedGridBottomPadding = 0;
  // The floating message last shown (EMOTEALREADYINDECK).
  std::string floatingText;
  bool usePanelShown() const;
  bool useButtonEnabled() const;
  // The emoji each deck slot shows.
  std::vector<std::string> DeckFaces() const;

 protected:
  void OnDestroy() override;

 private:
  void LogPageView();
  struct Card {
    platform::engine::GameObject* object = nullptr;
    platform::ui::Text* face = nullptr;
    platform::ui::Image* picture = nullptr;  // the emoji's picture (with the atlas)
    bool previewing = false;
  };
  void SetCardEmoji(Card& card, int emoji);
  Card MakeCard(platform::ui::RectTransform& parent, const std::string& name, int emoji, int slot, bool grey);
  void Preview(Card& card);
  bool DeckHolds(int emoji) const;
  void LeaveSwap(bool resetScroll);

  std::function<void()> save_;
  platform::engine::GameObject *page_ = nullptr, *lockedGrid_ = nullptr, *lockedTab_ = nullptr, *usePanel_ = nullptr,
                               *selectionPanel_ = nullptr, *backdrop_ = nullptr;
  platform::ui::RectTransform *unlockedGrid_ = nullptr, *deckRow_ = nullptr, *content_ = nullptr;
  platform::ui::Text *count_ = nullptr, *selectionText_ = nullptr;
  platform::ui::Button* useButton_ = nullptr;
  std::vector<Card> unlockedCards_, lockedCards_;
  // One per deck slot; an empty slot has no card object's face.
  std::vector<Card> deckCards_;
  Place selectedPlace_ = Place::None;
  int selectedLayoutIndex_ = -1;
  platform::tween::Tween move_, scroll_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace client
