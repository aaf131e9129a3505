/*
 * Builds the emoji panel and its bubbles, and carries a pick from a button to the match and back.
 * A tap runs OnEmojiSelected, which turns a deck slot into an emoji index, marks the own bubble of
 * that kind busy, starts a timer and calls the send port; the bubble itself opens when EmojiUpdate
 * receives the echo. The shared state is isUserEmotePlaying on the two own bubbles: it blocks the
 * panel until the bubble closes, the timer runs out or a reset clears it. Build has to run first,
 * since the other methods use the objects it creates, while LateUpdate swaps the two open buttons
 * when play ends.
 */
#include "battle/screen/emoji_battle_manager.h"

#include <algorithm>

#include "battle/screen/screen_widgets.h"
#include "core/assets/audio_manager.h"
#include "core/assets/localization.h"
#include "core/emoji_list.h"
#include "core/prefs_manager.h"
#include "platform/base/settings_store.h"
#include "platform/engine/runtime.h"
#include "platform/tween/runner.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tweens.h"

namespace battle::screen {

namespace ui = platform::ui;
namespace tw = platform::tween;
using core::LocalizedStringEnum;
using platform::Color;
using platform::engine::GameObject;
using namespace widgets;

namespace {

constexpr std::string_view kEmoteMute = core::PrefsManager::EMOTE_MUTE;
constexpr Color kPicture{0.98f, 0.86f, 0.35f, 1};
constexpr Color kMutedPicture{0.5f, 0.5f, 0.5f, 1};
constexpr Color kTextButton{0.92f, 0.92f, 0.95f, 1};

void Sound(std::string_view clip, core::SFX type) {
  if (auto* audio = core::AudioManager::Instance()) audio->PlaySfx(clip, type);
}

// Deck slots and echoes both pass through this range test, so -1 (an empty slot) and an index past
// the card table are refused before kEmojiCards is read.
bool ImageEmoji(int index) { return index >= 0 && index < static_cast<int>(core::kEmojiCards.size()); }

std::string Face(int index) { return ImageEmoji(index) ? std::string(core::kEmojiCards[index].face) : std::string(); }
// The emoji's picture from the game's art; "" without the atlas.
std::string Picture(int index) {
  // An index outside the table gives "" as well, so callers need one empty test to choose their
  // fallback.
  return ImageEmoji(index) ? ArtSprite(core::kEmojiCards[static_cast<size_t>(index)].name) : std::string();
}

}  // namespace

std::string TextEmojiText(int emojiIndex) {
  struct Entry {
    LocalizedStringEnum key;
    const char* fallback;
  };
  static constexpr Entry kTexts[] = {{LocalizedStringEnum::EMOTEONE, "Good Luck!"},
                                     {LocalizedStringEnum::EMOTETWO, "well played!"},
                                     {LocalizedStringEnum::EMOTETHREE, "WOW!"},
                                     {LocalizedStringEnum::EMOTEFOUR, "thanks!"},
                                     {LocalizedStringEnum::EMOTEFIVE, "good game!"},
                                     {LocalizedStringEnum::EMOTESIX, "oops!"}};
  // Valid indices run downwards from -1, and -emojiIndex - 1 turns them into table positions: -1
  // reads entry 0 and -6 reads entry 5. The table needs an entry for each of the kTextEmojiCount
  // indices this test lets through.
  if (emojiIndex > -1 || emojiIndex < -core::kTextEmojiCount) return {};
  const Entry& e = kTexts[-emojiIndex - 1];
  return core::LocalizationManager::GetTextWithKeyWithDefault(e.key, e.fallback);
}

// ---- PopUpEmoji ----

void PopUpEmoji::Build(ui::RectTransform& parent, const std::string& name, bool textEmoji, bool top) {
  isTextEmoji = textEmoji;
  // Image bubbles span 0.18 to 0.48 of the width and text bubbles 0.52 to 0.82, so one side's two
  // bubbles can be open together without overlapping.
  const float y0 = top ? 0.72f : 0.30f, x0 = textEmoji ? 0.52f : 0.18f;
  body_ = Node(name, &parent, {x0, y0}, {x0 + 0.30f, y0 + 0.07f});
  AddImage(body_, kRoundSprite, {1, 1, 1, 0.92f});
  content_ = AddLabel(&ui::Rt(*body_), "Content", "", textEmoji ? 36.0f : 64.0f, {0.1f, 0.1f, 0.12f, 1});
  if (!textEmoji) {
    GameObject* picture = Node("Picture", &ui::Rt(*body_), {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {120, 120});
    // Stays null in a text bubble, which is why SetPopUpAnimation tests it before use.
    picture_ = AddImage(picture, "", Color::white());
    picture_->preserveAspect = true;
    picture->SetActive(false);
  }
  // A closed bubble is one at scale zero; the object itself stays active. shown() and the open and
  // close tweens all work on this scale.
  ui::Rt(*body_).SetLocalScale({0, 0});
}

// The sequence's callbacks hold a raw this, so it must not outlive the bubble.
void PopUpEmoji::OnDestroy() { sequence_.Kill(); }

bool PopUpEmoji::shown() const { return ui::Rt(*body_).localScale().x > 0; }
const std::string& PopUpEmoji::shownText() const { return content_->text(); }

void PopUpEmoji::SetPopUpAnimation(int emojiIndex, const std::string& textPopUpStr) {
  const std::string picture = isTextEmoji ? std::string() : Picture(emojiIndex);
  // Picture and typed face exclude each other: with a picture the label is emptied, and without
  // one the picture object is switched off and the label shows the face. Both are set each time
  // because the bubble is reused and may still hold the previous emoji.
  content_->SetText(isTextEmoji ? textPopUpStr : picture.empty() ? Face(emojiIndex) : std::string());
  if (picture_) {
    if (!picture.empty()) picture_->SetSprite(picture);
    picture_->gameObject().SetActive(!picture.empty());
  }
}

// Grows the bubble, holds it and hands over to CloseEmojiPopUp: 0.1 s + 1.5 s + 0.1 s, about 1.7 s
// in all. `own` is kept in isUser and decides whether closing releases the busy flag. Killing the
// running sequence first gives a second emoji its full time instead of being shut by the first
// one's callback.
void PopUpEmoji::OpenPopUpEmoji(bool own) {
  isUser = own;
  sequence_.Kill();
  const float scale = isTextEmoji ? 1.3f : 1.0f;
  sequence_ = runtime().tweens().NewSequence();
  sequence_.Append(ui::TweenScale(ui::Rt(*body_), {scale, scale}, kOpenSeconds).SetEase(tw::Ease::OutBack))
      .AppendInterval(kShowSeconds)
      .AppendCallback([this] { CloseEmojiPopUp(); })
      .SetUnscaled()
      .SetTarget(this);
}

void PopUpEmoji::CloseEmojiPopUp() {
  sequence_.Kill();
  sequence_ = runtime().tweens().NewSequence();
  sequence_.Append(ui::TweenScale(ui::Rt(*body_), {0, 0}, kCloseSeconds).SetEase(tw::Ease::InFlash))
      .AppendCallback([this] {
        // Released only after the shrink has finished, so the player cannot open the panel while
        // the bubble is still visible.
        if (isUser) isUserEmotePlaying = false;
      })
      .SetUnscaled()
      .SetTarget(this);
}

// Killing the sequence also drops the callback that would have released the busy flag, so the flag
// is cleared here directly; otherwise the panel would stay blocked.
void PopUpEmoji::ReconnectionReset(bool isPlayer) {
  sequence_.Kill();
  ui::Rt(*body_).SetLocalScale({0, 0});
  if (isPlayer) isUserEmotePlaying = false;
}

// ---- EmojiBattleManager ----

void EmojiBattleManager::AddFace(GameObject* button) {
  // The button's face: the smiling emoji's picture, else a typed face.
  if (const std::string art = Picture(0); !art.empty()) {
    GameObject* face = Node("Face", &ui::Rt(*button), {0.16f, 0.16f}, {0.84f, 0.84f});
    AddImage(face, art, Color::white())->preserveAspect = true;
  } else {
    AddLabel(&ui::Rt(*button), "Label", ":)", 48, {0.05f, 0.15f, 0.05f, 1});
  }
}

void EmojiBattleManager::Build(ui::RectTransform& screen, Port port, std::vector<int32_t> emojiDeck) {
  port_ = std::move(port);
  emojiBattleDeck = std::move(emojiDeck);
  // An absent setting reads as 0, so emojis start unmuted.
  emoteMute = runtime().settings().GetInt(kEmoteMute, 0) == 1;

  GameObject* root = Node("EmojiBattle", &screen, {0, 0}, {1, 1});
  safeArea_ = root;
  for (int k = 0; k < 4; ++k) {
    // The loop order has to match the index computed by bubble(): own ones first, text at odd
    // places. For example k = 3 is the opponent's text bubble, and bubble(false, true) reads 2 + 1
    // = 3. The opponent's pair is built in the upper place.
    const bool own = k < 2, text = k % 2 == 1;
    auto* holder = Node(std::string(own ? "User" : "Opponent") + (text ? "TextEmoji" : "Emoji"), &ui::Rt(*root),
                        {0, 0}, {1, 1});
    bubbles_[static_cast<size_t>(k)] = holder->AddComponent<PopUpEmoji>();
    bubbles_[static_cast<size_t>(k)]->Build(ui::Rt(*holder), "Bubble", text, !own);
  }

  GameObject* open = Node("EmojiButton", &ui::Rt(*root), {0.05f, 0}, {0.05f, 0}, {90, 130}, {150, 150});
  openButton_ = open;
  AddButton(open, {0.35f, 0.75f, 0.35f, 1}, [this] { OpenEmojiPanel(); });
  AddFace(open);

  // Above the end screen's button row, clear of its buttons.
  battleEndButton_ = Node("BattleEndEmojiButton", &ui::Rt(*root), {0.9f, 0.25f}, {0.9f, 0.25f}, {}, {150, 150});
  AddButton(battleEndButton_, {0.35f, 0.75f, 0.35f, 1}, [this] { OpenEmojiPanel(); });
  AddFace(battleEndButton_);
  battleEndButton_->SetActive(false);

  endBackground_ = Node("EmojiBattleEndBackground", &ui::Rt(*root), {0, 0}, {1, 1});
  AddImage(endBackground_, "white", {0, 0, 0, 0.45f});
  endBackground_->SetActive(false);

  // A tap on the panel's background is a cancel.
  panel_ = Node("EmojiBattlePanel", &ui::Rt(*root), {0, 0}, {1, 1});
  AddButton(panel_, {0, 0, 0, 0.01f}, [this] { OnCancelEmoji(); });
  GameObject* layout = Node("EmojiBattlePanelLayout", &ui::Rt(*panel_), {0.03f, 0.22f}, {0.97f, 0.40f});
  AddImage(layout, kRoundSprite, {0, 0, 0, 0.7f}, true);

  // The emoji objects: one image button per deck slot, then the text ones.
  std::vector<GameObject*> emojiObjects;
  const int slots = static_cast<int>(emojiBattleDeck.size());
  for (int i = 0; i < slots; ++i) {
    // Slots share the row's width equally with a 0.01 margin at each side: with five slots, slot 2
    // runs from 0.41 to 0.59.
    const float x0 = static_cast<float>(i) / static_cast<float>(std::max(slots, 1));
    GameObject* e = Node("Emoji" + std::to_string(i), &ui::Rt(*layout), {x0 + 0.01f, 0.55f},
                         {x0 + 1.0f / static_cast<float>(std::max(slots, 1)) - 0.01f, 0.95f});
    // No handler yet; the listeners are attached in one pass below, once image and text buttons
    // are in the same list.
    AddButton(e, {0.2f, 0.2f, 0.25f, 1}, nullptr);
    GameObject* picture = Node("Picture", &ui::Rt(*e), {0.1f, 0.1f}, {0.9f, 0.9f});
    const std::string art = Picture(emojiBattleDeck[static_cast<size_t>(i)]);
    // The round sprite doubles as the mark of a placeholder: ApplyMute compares the sprite name
    // with it to choose the icon's colour.
    emojiObjectIcons_.push_back(AddImage(picture, art.empty() ? kRoundSprite : art, kPicture));
    if (!art.empty()) emojiObjectIcons_.back()->preserveAspect = true;
    else AddLabel(&ui::Rt(*picture), "Face", Face(emojiBattleDeck[static_cast<size_t>(i)]), 44, {0.1f, 0.1f, 0.1f, 1});
    emojiObjects.push_back(e);
  }
  for (int t = 0; t < core::kTextEmojiCount; ++t) {
    const float x0 = static_cast<float>(t) / core::kTextEmojiCount;
    GameObject* e = Node("Text" + std::to_string(t + 1), &ui::Rt(*layout), {x0 + 0.005f, 0.05f},
                         {x0 + 1.0f / core::kTextEmojiCount - 0.005f, 0.45f});
    AddButton(e, kTextButton, nullptr);
    AddLabel(&ui::Rt(*e), "Label", TextEmojiText(-(t + 1)), 26, {0.1f, 0.1f, 0.1f, 1});
    emojiObjects.push_back(e);
  }
  // Text buttons take -1, -2, ... in order of appearance; any other object at
  // position i sends deck slot i's emoji.
  int nextText = -1;
  for (size_t i = 0; i < emojiObjects.size(); ++i) {
    auto* button = emojiObjects[i]->GetComponent<ui::Button>();
    // The object's name decides the kind of button, so the "Emoji" and "Text" prefixes given above
    // matter. Image buttons come first in the list, which makes i equal to the deck slot; text
    // buttons carry their negative emoji index directly.
    if (emojiObjects[i]->name.find("Text") != std::string::npos) {
      const int index = nextText--;
      button->onClick.AddListener([this, index] { OnEmojiSelected(index, true); });
    } else {
      const int index = static_cast<int>(i);
      button->onClick.AddListener([this, index] { OnEmojiSelected(index, false); });
    }
    // Keeps the same order as the objects, so ApplyMute can treat the first emojiBattleDeck.size()
    // buttons as deck slots.
    emojiObjectButtons_.push_back(button);
  }

  GameObject* mute = Node("MuteButton", &ui::Rt(*layout), {0.9f, 1.02f}, {0.99f, 1.2f});
  // Not added to emojiObjectButtons_, so muting does not disable the button that unmutes.
  AddButton(mute, {0.8f, 0.3f, 0.3f, 1}, [this] { OnMuteEmoji(); });
  mutedMark_ = Node("MutedMark", &ui::Rt(*mute), {0, 0}, {1, 1});
  AddLabel(&ui::Rt(*mutedMark_), "Label", "X", 40, {1, 1, 1, 1});
  panel_->SetActive(false);
  // Comes last because it touches the muted mark, the buttons and the icons made above.
  ApplyMute();
}

void EmojiBattleManager::OnDestroy() {
  // The delayed calls capture this and must not fire after the manager is gone.
  for (auto& t : unanswered_) t.Kill();
}

bool EmojiBattleManager::panelOpen() const { return panel_ && panel_->activeSelf(); }

void EmojiBattleManager::ApplyMute() {
  mutedMark_->SetActive(emoteMute);
  for (size_t i = 0; i < emojiObjectButtons_.size(); ++i) {
    // A slot without an emoji has nothing to send.
    const bool empty = i < emojiBattleDeck.size() && !ImageEmoji(emojiBattleDeck[i]);
    // Text buttons lie past the deck's size, so they are never counted as empty and depend on the
    // mute switch alone.
    emojiObjectButtons_[i]->SetInteractable(!emoteMute && !empty);
  }
  for (size_t i = 0; i < emojiObjectIcons_.size() && i < 8; ++i) {
    // A picture keeps its colours (greyed when muted); a placeholder disc is coloured.
    const bool art = emojiObjectIcons_[i]->sprite() != kRoundSprite;
    emojiObjectIcons_[i]->SetColor(emoteMute ? kMutedPicture : art ? Color::white() : kPicture);
  }
}

void EmojiBattleManager::OpenEmojiPanel() {
  // Either kind being busy blocks the whole panel, so a text emoji cannot be sent while an image
  // emoji is still pending or showing.
  if (bubble(true, false).isUserEmotePlaying || bubble(true, true).isUserEmotePlaying) {
    Sound("error", core::SFX::Error);
    return;
  }
  // The dark backdrop is for the end screen; without an isPlaying port the match counts as still
  // running and it stays off.
  if (port_.isPlaying && !port_.isPlaying()) endBackground_->SetActive(true);
  Sound("click", core::SFX::Menu);
  panel_->SetActive(true);
  if (port_.toggleForEmoteLayout) port_.toggleForEmoteLayout(false);
}

void EmojiBattleManager::ClosePanel() {
  panel_->SetActive(false);
  endBackground_->SetActive(false);
  if (port_.toggleForEmoteLayout) port_.toggleForEmoteLayout(true);
}

// For an image emoji `index` arrives as a deck slot and is replaced by the emoji in that slot
// before sending: with a deck of {4, 7}, slot 1 sends 7. For a text emoji it is already the
// negative index and goes out unchanged.
void EmojiBattleManager::OnEmojiSelected(int index, bool isTextEmoji) {
  if (emoteMute) return;
  if (!isTextEmoji) {
    if (index < 0 || index >= static_cast<int>(emojiBattleDeck.size())) return;
    if (!ImageEmoji(emojiBattleDeck[static_cast<size_t>(index)])) return;  // an empty slot sends nothing
  }
  Sound("click", core::SFX::Menu);
  PopUpEmoji& own = bubble(true, isTextEmoji);
  own.isUserEmotePlaying = true;
  if (!isTextEmoji) index = emojiBattleDeck[static_cast<size_t>(index)];
  selectedEmojiIndex = index;
  ClosePanel();
  // A pick whose echo never comes frees its bubble after a while.
  auto& wait = unanswered_[isTextEmoji ? 1 : 0];
  wait.Kill();
  // Image and text picks have separate timers, so a new pick restarts only its own kind's wait.
  // Unscaled time lets it run out even when the game's time scale is zero.
  wait = runtime()
             .tweens()
             .DelayedCall(kUnansweredPickSeconds, [this, isTextEmoji] { bubble(true, isTextEmoji).isUserEmotePlaying = false; })
             .SetUnscaled()
             .SetTarget(this);
  // Sending comes last so that an echo delivered inside the call already finds the busy flag set
  // and the timer there to be killed.
  if (port_.send) port_.send(selectedEmojiIndex);
}

void EmojiBattleManager::OnCancelEmoji() {
  // While a pick is pending or its bubble shows, a cancel tap does nothing.
  if (bubble(true, false).isUserEmotePlaying || bubble(true, true).isUserEmotePlaying) return;
  ClosePanel();
}

void EmojiBattleManager::OnMuteEmoji() {
  Sound("click", core::SFX::Menu);
  // Must also be stored, not just held: EmojiUpdate reads the settings and not this field when it
  // decides whether to drop the opponent's emojis.
  emoteMute = !emoteMute;
  if (auto* prefs = core::PrefsManager::Instance()) prefs->SetBool(kEmoteMute, emoteMute);
  else runtime().settings().SetInt(kEmoteMute, emoteMute ? 1 : 0);
  ApplyMute();
}

// Clears the flags alone; open bubbles play on and pending timers still run.
void EmojiBattleManager::ResetEmoji() {
  bubble(true, false).isUserEmotePlaying = false;
  bubble(true, true).isUserEmotePlaying = false;
}

void EmojiBattleManager::DisableBattleEndEmojiButton() {
  // A latch: LateUpdate would otherwise show the button again on the next frame.
  battleEndButtonDisabled_ = true;
  battleEndButton_->SetActive(false);
}

void EmojiBattleManager::EmojiUpdate(int side, int emojiIndex) {
  const bool own = side == 0;
  // Muting silences the opponent only; the echo of an own pick still gets through, for instance
  // one sent just before the switch was turned on.
  if (!own && runtime().settings().GetInt(kEmoteMute, 0) == 1) return;
  const bool text = emojiIndex < 0;
  // An index without a text or card is dropped before the timer is touched, so after a bad echo
  // the timer still releases the own bubble.
  if (text ? TextEmojiText(emojiIndex).empty() : !ImageEmoji(emojiIndex)) return;
  // From here the bubble's own closing releases the flag. Left running, the timer would interfere
  // with a late echo: one arriving 2.5 s after the pick shows until about 4.2 s, but the flag
  // would already drop at 3 s.
  if (own) unanswered_[text ? 1 : 0].Kill();
  PopUpEmoji& b = bubble(own, text);
  if (text) {
    // Text bubbles open as the player's own on either side.
    b.SetPopUpAnimation(emojiIndex, TextEmojiText(emojiIndex));
    b.OpenPopUpEmoji(true);
  } else {
    b.SetPopUpAnimation(emojiIndex, "");
    b.OpenPopUpEmoji(own);
  }
}

void EmojiBattleManager::ReconnectionReset() {
  // Bubbles 0 and 1 are the player's, so only their busy flags are cleared.
  for (size_t k = 0; k < bubbles_.size(); ++k) bubbles_[k]->ReconnectionReset(k < 2);
  for (auto& t : unanswered_) t.Kill();
}

void EmojiBattleManager::MoveUnder(ui::RectTransform& parent) {
  ui::RectTransform& rt = ui::Rt(*safeArea_);
  rt.SetParent(&parent, false);
  // Anchors, position and size are all reset so that the root fills its new parent whatever layout
  // it had under the old one.
  rt.SetAnchors({0, 0}, {1, 1});
  rt.SetAnchoredPosition({});
  rt.SetSizeDelta({});
  safeArea_->transform().SetAsLastSibling();
}

void EmojiBattleManager::LateUpdate() {
  const bool ended = port_.isPlaying && !port_.isPlaying();
  const bool showEnd = ended && !battleEndButtonDisabled_;
  // The active state is changed only when it differs, so most frames leave both buttons alone.
  if (battleEndButton_->activeSelf() != showEnd) battleEndButton_->SetActive(showEnd);
  // On the end screen its own button replaces the match's one.
  if (openButton_->activeSelf() == ended) openButton_->SetActive(!ended);
}

}  // namespace battle::screen
