/*
 * Builds and runs the page where a player looks through the emoji cards and places an unlocked one
 * in a deck slot. Build creates a card for every emoji in both an unlocked and a locked grid, and
 * SetEmojiLockStates decides which of the two is shown. Tapping an unlocked card offers USE, which
 * moves that card into a selection panel and starts a swap; tapping a slot then writes the emoji
 * into the user's deck and calls the save function. LeaveSwap returns the card to its grid.
 * cardSwapActive decides what a tap means, and cardMovementActive delays leaving until the card
 * has arrived.
 */
#include "client/emoji_deck_screen.h"

#include <algorithm>

#include "battle/screen/battle_art.h"
#include "client/quit_popup.h"
#include "gui/screen_parts.h"
#include "core/assets/audio_manager.h"
#include "core/assets/localization.h"
#include "core/emoji_list.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "core/user.h"
#include "platform/engine/runtime.h"
#include "platform/tween/runner.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tweens.h"

namespace client {

namespace ui = platform::ui;
namespace tw = platform::tween;
using namespace gui::parts;
using platform::Color;
using platform::engine::GameObject;

namespace {

constexpr Color kCard{0.98f, 0.86f, 0.35f, 1};
constexpr Color kPictureCard{0.20f, 0.26f, 0.46f, 1};
constexpr Color kLockedPictureCard{0.16f, 0.17f, 0.22f, 1};
// 150 / 255 in each channel; used for a locked card without a picture and for the locked face
// text.
constexpr Color kLockedGrey{0.5882353f, 0.5882353f, 0.5882353f, 1};
constexpr float kCardSize = 160, kCardStep = 180;


// An index outside the emoji list gives an empty text instead of reading past its end.
std::string Face(int emoji) {
  return emoji >= 0 && emoji < static_cast<int>(core::kEmojiCards.size()) ? std::string(core::kEmojiCards[emoji].face)
                                                                          : std::string();
}

// The emoji's picture from the game's art; "" without the atlas.
std::string Picture(int emoji) {
  return emoji >= 0 && emoji < static_cast<int>(core::kEmojiCards.size())
             ? battle::screen::ArtSprite(core::kEmojiCards[static_cast<size_t>(emoji)].name)
             : std::string();
}

// Five cards to a row, filled left to right and then downwards. Card 7 is in column 2 of row 1: x
// = -360 + 2 * 180 = 0 and y = -180. The row relies on integer division, so the cast must stay
// outside it.
platform::Vector2 GridPosition(int i) {
  return {-360 + kCardStep * static_cast<float>(i % 5), -kCardStep * static_cast<float>(i / 5)};
}

}  // namespace

// Whether a card has a picture object is settled here from its first emoji. SetCardEmoji later
// only changes the contents of what was made.
EmojiDeckManager::Card EmojiDeckManager::MakeCard(ui::RectTransform& parent, const std::string& name, int emoji,
                                                  int slot, bool grey) {
  Card c;
  // A picture reads on a deep card; the typed face on the bright one.
  const bool picture = !Picture(emoji).empty();
  c.object = Box(name, parent, {kCardSize, kCardSize}, 0,
                 grey ? (picture ? kLockedPictureCard : kLockedGrey) : picture ? kPictureCard : kCard);
  c.object->AddComponent<ui::Button>();
  c.face = Label("Face", ui::Rt(*c.object), Face(emoji), 56, {kCardSize, kCardSize});
  if (grey) c.face->SetColor(kLockedGrey);
  if (!Picture(emoji).empty()) {
    // The picture shows; the face stays as the card's text, unseen.
    auto* picture = ui::CreateUiObject("Picture", &ui::Rt(*c.object));
    ui::Rt(*picture).SetSizeDelta({kCardSize * 0.8f, kCardSize * 0.8f});
    c.picture = picture->AddComponent<ui::Image>();
    c.picture->preserveAspect = true;
    c.picture->raycastTarget = false;
    if (grey) c.picture->SetColor({0.45f, 0.45f, 0.45f, 0.8f});
    // Set after the grey above so that it wins for locked cards too. The text itself stays in
    // place, and DeckFaces reads it from there.
    c.face->SetColor(Color::clear());
  }
  SetCardEmoji(c, emoji);
  // This scale is on the whole card, while Preview and CloseAnimationStates work on the face or
  // picture inside it, so an animation never disturbs it.
  ui::Rt(*c.object).SetLocalScale({1.15f, 1.15f});
  (void)slot;
  return c;
}

// The face text is updated even when a picture covers it, so text and picture always name the same
// emoji.
void EmojiDeckManager::SetCardEmoji(Card& card, int emoji) {
  card.face->SetText(Face(emoji));
  if (card.picture) card.picture->SetSprite(Picture(emoji));
}

// Has to run before the other methods, which use the widgets made here. The save function is kept
// and called after each swap. The page ends up hidden until Open.
void EmojiDeckManager::Build(ui::RectTransform& parent, std::function<void()> save) {
  save_ = std::move(save);
  page_ = Box("EmojiDeckPage", parent, {0, 0}, 0, kPanel);
  ui::Rt(*page_).Stretch();
  auto& page = ui::Rt(*page_);
  content_ = &ui::Rt(*ui::CreateUiObject("Content", &page));
  count_ = Label("EmojiCollectionCount", *content_, "", 48, {900, 80}, 380);

  // The deck row.
  deckRow_ = &ui::Rt(*ui::CreateUiObject("DeckRow", &page));
  deckRow_->SetAnchoredPosition({0, 700});
  const auto* user = core::User::Instance();
  // The number of slots is fixed here by the length of the user's deck; without a user there are
  // none.
  const std::vector<int32_t> deck = user ? user->EmojiDeck : std::vector<int32_t>{};
  for (size_t i = 0; i < deck.size(); ++i) {
    Card c = MakeCard(*deckRow_, "Slot" + std::to_string(i), deck[i], static_cast<int>(i), false);
    ui::Rt(*c.object).SetAnchoredPosition({-360 + kCardStep * static_cast<float>(i), 0});
    const int slot = static_cast<int>(i);
    // The swap first, then the slot's own preview.
    c.object->GetComponent<ui::Button>()->onClick.AddListener([this, slot] {
      // Without a swap running, OnCardSwap returns at once. When it has finished a swap,
      // cardSwapActive is false again and the click below previews the new emoji; in the other
      // order the click would be ignored because the swap was still active.
      OnCardSwap(slot);
      OnEmojiCardClicked(Place::Deck, slot);
    });
    deckCards_.push_back(c);
  }

  // Every emoji has one card in each grid, at its index.
  emojiData.clear();
  // Position and index are equal in this list, which lets the rest of the code use an emoji index
  // directly on emojiData and on both grids' cards.
  for (size_t i = 0; i < core::kEmojiCards.size(); ++i) emojiData.push_back({static_cast<int32_t>(i), false});
  // Unlocked indexes that are not in the emoji list are skipped.
  if (user)
    for (int32_t index : user->EmojiUnlockStatus)
      if (index >= 0 && index < static_cast<int32_t>(emojiData.size())) emojiData[static_cast<size_t>(index)].isUnlocked = true;
  unlockedGrid_ = &ui::Rt(*ui::CreateUiObject("UnlockedGrid", content_));
  unlockedGrid_->SetAnchoredPosition({0, 250});
  lockedTab_ = &Label("LockedTab", *content_, "TO BE FOUND", 44, {900, 70}, -120)->gameObject();
  lockedGrid_ = ui::CreateUiObject("LockedGrid", content_);
  ui::Rt(*lockedGrid_).SetAnchoredPosition({0, -220});
  // Both cards of an emoji stand at the same place in their grids, so unlocking one only switches
  // which card is shown and moves no others.
  for (const EmojiData& e : emojiData) {
    const int index = e.index;
    Card open = MakeCard(*unlockedGrid_, "Card" + std::to_string(index), index, -1, false);
    ui::Rt(*open.object).SetAnchoredPosition(GridPosition(index));
    open.object->GetComponent<ui::Button>()->onClick.AddListener(
        [this, index] { OnEmojiCardClicked(Place::Unlocked, index); });
    unlockedCards_.push_back(open);
    Card locked = MakeCard(ui::Rt(*lockedGrid_), "Card" + std::to_string(index), index, -1, true);
    ui::Rt(*locked.object).SetAnchoredPosition(GridPosition(index));
    locked.object->GetComponent<ui::Button>()->onClick.AddListener(
        [this, index] { OnEmojiCardClicked(Place::Locked, index); });
    lockedCards_.push_back(locked);
  }

  usePanel_ = Box("UsePanel", page, {220, 120}, 0, {0, 0, 0, 0.7f});
  useButton_ = MakeButton("UseButton", ui::Rt(*usePanel_), "USE", 0, [this] { OnUseButtonClicked(); });
  ui::Rt(useButton_->gameObject()).SetSizeDelta({200, 100});
  usePanel_->SetActive(false);

  // Covers the whole page during a swap, so a tap beside the slots cancels it.
  backdrop_ = Box("EmojiSelectionPanelTopBg", page, {0, 0}, 0, {0, 0, 0, 0.5f});
  ui::Rt(*backdrop_).Stretch();
  backdrop_->AddComponent<ui::Button>()->onClick.AddListener([this] { OnCloseEmojiSwap(); });
  backdrop_->SetActive(false);
  // Made after the backdrop so that the chosen card, which is moved in here during a swap, lies
  // above it.
  selectionPanel_ = Box("EmojiSelectionPanel", page, {1000, 300}, 480, {0, 0, 0, 0});
  selectionText_ = Label("Text", ui::Rt(*selectionPanel_), "Choose a slot", 44, {900, 70}, 100);
  selectionText_->SetColor({1, 1, 1, 0});
  // The deck row above the backdrop so that its slots take the tap.
  deckRow_->transform().SetAsLastSibling();
  MakeButton("CloseButton", page, "CLOSE", -860, [this] { CloseFromPage(); });
  // The back key takes the same way out as the CLOSE button, so onClosed is called in both cases.
  page_->AddComponent<BackKeyCloses>()->close = [this] { CloseFromPage(); };
  SetEmojiLockStates();
  page_->SetActive(false);
}

void EmojiDeckManager::OnDestroy() {
  *alive_ = false;
  // These two tweens have callbacks that capture this. The preview tweens are not kept in a
  // member, so they check the alive flag instead.
  move_.Kill();
  scroll_.Kill();
}

void EmojiDeckManager::Open() {
  Click();
  page_->SetActive(true);
  LogPageView();
}

// Clears previews, the USE panel and a swap before the page is hidden, so that it does not reopen
// in the middle of one.
void EmojiDeckManager::Close() {
  CloseAnimationStates();
  HideUsePanel();
  OnExitCloseEmojiSwap();
  page_->SetActive(false);
  LogPageView();  // hiding the tab reports it too
}

// Used when the player closes the page from within. Close alone does not call onClosed, so an
// owner that closes the page itself gets no call back.
void EmojiDeckManager::CloseFromPage() {
  Click();
  Close();
  if (onClosed) onClosed();
}

// Reports nothing when no analytics service is registered.
void EmojiDeckManager::LogPageView() {
  if (auto* analytics = core::Service<core::AnalyticsClient>::Get(runtime())) {
    nlohmann::json properties = {{"Tab", "Emote"}};
    analytics->LogPageView("DeckBuilding", &properties);
  }
}

bool EmojiDeckManager::usePanelShown() const { return usePanel_->activeSelf(); }
bool EmojiDeckManager::useButtonEnabled() const { return useButton_->interactable(); }

// One text per slot, in slot order, also for the slots that show a picture.
std::vector<std::string> EmojiDeckManager::DeckFaces() const {
  std::vector<std::string> out;
  for (const Card& c : deckCards_) out.push_back(c.face->text());
  return out;
}

// False without a user.
bool EmojiDeckManager::DeckHolds(int emoji) const {
  const auto* user = core::User::Instance();
  return user && std::find(user->EmojiDeck.begin(), user->EmojiDeck.end(), emoji) != user->EmojiDeck.end();
}

void EmojiDeckManager::SetEmojiLockStates() {
  for (const EmojiData& e : emojiData) {
    Show(unlockedCards_[static_cast<size_t>(e.index)].object, e.isUnlocked);
    Show(lockedCards_[static_cast<size_t>(e.index)].object, !e.isUnlocked);
  }
  const auto* user = core::User::Instance();
  // The count is the length of the user's unlock list, while the cards follow the flags in
  // emojiData. UnlockEmojiByIndex changes only the flags, so the user's list has to be updated
  // before it for the number to change as well.
  const size_t unlocked = user ? user->EmojiUnlockStatus.size() : 0;
  count_->SetText(std::to_string(unlocked) + " / " + std::to_string(unlockedCards_.size()));
  const bool all = unlocked == unlockedCards_.size();
  // With everything unlocked the locked grid would be empty, so it goes away together with its
  // heading.
  Show(lockedGrid_, !all);
  Show(lockedTab_, !all);
  unlockedGridBottomPadding = all ? kAllUnlockedPadding : 0;
}

// An index out of range is ignored, and unlocking the same emoji twice changes nothing further.
void EmojiDeckManager::UnlockEmojiByIndex(int index) {
  if (index < 0 || index >= static_cast<int>(emojiData.size())) return;
  emojiData[static_cast<size_t>(index)].isUnlocked = true;
  SetEmojiLockStates();
}

// Two yoyo loops grow the picture or face to 1.25 and bring it back, 0.25 seconds each way, half a
// second in all. The callback holds a reference to the card's flag, so the card lists must not
// grow or move after Build.
void EmojiDeckManager::Preview(Card& card) {
  card.previewing = true;
  ui::TweenScale(ui::Rt(card.picture ? card.picture->gameObject() : card.face->gameObject()), {1.25f, 1.25f}, 0.25f)
      .SetLoops(2, tw::LoopType::Yoyo)
      .OnComplete([alive = alive_, &previewing = card.previewing] {
        if (*alive) previewing = false;
      });
}

void EmojiDeckManager::OnEmojiCardClicked(Place place, int index) {
  // During a swap the only card taps that count are those on the deck slots, and OnCardSwap
  // handles them.
  if (cardSwapActive) return;
  selectedPlace_ = place;
  ui::Rt(*usePanel_).SetLocalScale({1, 1});
  switch (place) {
    case Place::Unlocked: {
      if (index < 0 || index >= static_cast<int>(unlockedCards_.size())) return;
      Click();
      // An emoji already in the deck can be looked at but not used.
      SetButton(useButton_, !DeckHolds(index));
      selectedEmojiIndex = index;
      Card& card = unlockedCards_[static_cast<size_t>(index)];
      // The USE panel belongs to the page, not to the grid, so the offsets of card, grid and
      // content are added up and 140 puts it above the card. With the content at 0, card 7 gives
      // (0, -180 + 250 + 140) = (0, 210).
      const platform::Vector2 at = ui::Rt(*card.object).anchoredPosition() + unlockedGrid_->anchoredPosition() +
                                   content_->anchoredPosition() + platform::Vector2{0, 140};
      ui::Rt(*usePanel_).SetAnchoredPosition(at);
      usePanel_->SetActive(true);
      usePanel_->transform().SetAsLastSibling();
      Preview(card);
      return;
    }
    case Place::Deck:
    case Place::Locked: {
      auto& cards = place == Place::Deck ? deckCards_ : lockedCards_;
      if (index < 0 || index >= static_cast<int>(cards.size())) return;
      // Only unlocked cards can be used, so a USE panel left from an earlier tap is taken away.
      HideUsePanel();
      // For a deck slot this is the slot number, not an emoji index. OnUseButtonClicked therefore
      // checks selectedPlace_ before it reads the value.
      selectedEmojiIndex = index;
      // A slot previews its own card, whatever the slots before it hold.
      Preview(cards[static_cast<size_t>(index)]);
      return;
    }
    case Place::None: return;
  }
}

void EmojiDeckManager::OnUseButtonClicked() {
  if (selectedPlace_ != Place::Unlocked || selectedEmojiIndex < 0) return;
  const int chosen = selectedEmojiIndex;
  // The button is disabled for such an emoji, but the method checks again because the deck
  // decides, not the button. The selection stays as it was.
  if (DeckHolds(chosen)) {
    Sound("error", true);
    floatingText = core::LocalizationManager::GetTextWithKeyWithDefault(core::LocalizedStringEnum::EMOTEALREADY,
                                                                        "This emote is already in your deck!");
    return;
  }
  Click();
  // The first flag turns slot taps into swaps and blocks new selections. The second holds off
  // LeaveSwap until the card's move completes.
  cardSwapActive = cardMovementActive = true;
  HideUsePanel();
  backdrop_->SetActive(true);
  deckRow_->transform().SetAsLastSibling();
  scroll_.Kill();
  // Slides the grids down by 360 while the selection panel is in use: the unlocked grid goes from
  // 250 to -110. The hint text fades in only once they have arrived.
  scroll_ = ui::TweenAnchorPos(*content_, {content_->anchoredPosition().x, -360}, kMoveSeconds).OnComplete([this] {
    ui::TweenFade(*selectionText_, 1, 0.15f).SetEase(tw::Ease::OutBack);
  });
  // Remembered for LeaveSwap, because the grid's own card is moved to the panel, not a copy, and
  // has to be put back.
  selectedLayoutIndex_ = chosen;
  Card& card = unlockedCards_[static_cast<size_t>(chosen)];
  card.object->transform().SetParent(&selectionPanel_->transform(), true);
  card.object->transform().SetAsFirstSibling();
  move_.Kill();
  move_ = ui::TweenAnchorPos(ui::Rt(*card.object), {0, -40}, kMoveSeconds).OnComplete([this] {
    cardMovementActive = false;
  });
}

// Replaces the emoji in a slot and ends the swap. The slot is checked against both the user's deck
// and the cards, since the cards were counted once in Build.
void EmojiDeckManager::OnCardSwap(int slot) {
  if (!cardSwapActive) return;
  auto* user = core::User::Instance();
  if (!user || slot < 0 || slot >= static_cast<int>(user->EmojiDeck.size()) ||
      slot >= static_cast<int>(deckCards_.size()))
    return;
  Click();
  SetCardEmoji(deckCards_[static_cast<size_t>(slot)], selectedEmojiIndex);
  // The user's deck is changed before save_ runs, so that the save sees the new emoji.
  user->EmojiDeck[static_cast<size_t>(slot)] = selectedEmojiIndex;
  if (save_) save_();
  OnCloseEmojiSwap();
}

// Ends a swap whether or not an emoji was placed. The place in the grid is worked out from the
// card's index, so the order of the grid's children does not matter.
void EmojiDeckManager::LeaveSwap(bool resetScroll) {
  cardSwapActive = false;
  backdrop_->SetActive(false);
  ui::TweenFade(*selectionText_, 0, 0.15f);
  if (selectedLayoutIndex_ >= 0 && selectedLayoutIndex_ < static_cast<int>(unlockedCards_.size())) {
    Card& card = unlockedCards_[static_cast<size_t>(selectedLayoutIndex_)];
    card.object->transform().SetParent(&unlockedGrid_->transform(), false);
    ui::Rt(*card.object).SetAnchoredPosition(GridPosition(selectedLayoutIndex_));
  }
  // Asked for when the page closes, so that it opens unscrolled the next time. The tween is killed
  // first because it would go on moving the content away from 0.
  if (resetScroll) {
    scroll_.Kill();
    content_->SetAnchoredPosition({0, 0});
  }
}

void EmojiDeckManager::OnCloseEmojiSwap() {
  if (cardMovementActive) return;
  LeaveSwap(false);
}

// Called on every closing of the page, hence the check that a swap is running at all. Unlike
// OnCloseEmojiSwap it also resets the scroll position.
void EmojiDeckManager::OnExitCloseEmojiSwap() {
  if (!cardSwapActive || cardMovementActive) return;
  LeaveSwap(true);
}

void EmojiDeckManager::HideUsePanel() { usePanel_->SetActive(false); }

// Resets face and picture alike on every card, because Preview scales whichever of the two the
// card shows.
void EmojiDeckManager::CloseAnimationStates() {
  for (auto* cards : {&unlockedCards_, &lockedCards_, &deckCards_})
    for (Card& c : *cards) {
      c.previewing = false;
      ui::Rt(c.face->gameObject()).SetLocalScale({1, 1});
      if (c.picture) ui::Rt(c.picture->gameObject()).SetLocalScale({1, 1});
    }
}

}  // namespace client
