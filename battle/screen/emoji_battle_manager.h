// The battle screen's emojis: the panel the player picks from (one image
// button per emoji-deck slot, then the six text emojis), the mute switch,
// and the four bubbles (the player's and the opponent's, image and text)
// that show the match's echo of each pick.
//
// A pick marks the player's own bubble of its kind busy; the panel opens
// again only once that bubble has closed (about 1.7 s after the echo showed
// it), or 3 s after a pick whose echo never came. The mute setting survives
// restarts under the settings key "emoteMute".
#pragma once

#include <array>
#include <cstdint>
#include <functional>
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

namespace battle::screen {

// The shown text of a text emoji (-1 .. -6); empty for any other index.
std::string TextEmojiText(int emojiIndex);

// One bubble.
class PopUpEmoji final : public platform::engine::Behaviour {
 public:
  static constexpr float kOpenSeconds = 0.1f, kShowSeconds = 1.5f, kCloseSeconds = 0.1f;

  void Build(platform::ui::RectTransform& parent, const std::string& name, bool textEmoji, bool top);
  // A text bubble takes the text, an image bubble the emoji's picture.
  void SetPopUpAnimation(int emojiIndex, const std::string& textPopUpStr);
  void OpenPopUpEmoji(bool own);
  void CloseEmojiPopUp();
  void ReconnectionReset(bool isPlayer);

  bool isTextEmoji = false;
  bool isUserEmotePlaying = false;
  bool isUser = false;
  bool shown() const;
  const std::string& shownText() const;

 protected:
  void OnDestroy() override;

 private:
  platform::engine::GameObject* body_ = nullptr;
  platform::ui::Text* content_ = nullptr;
  platform::ui::Image* picture_ = nullptr;  // an image bubble's emoji picture (with the atlas)
  platform::tween::Sequence sequence_;
};

class EmojiBattleManager final : public platform::engine::Behaviour {
 public:
  static constexpr float kUnansweredPickSeconds = 3.0f;

  struct Port {
    std::function<void(int emojiIndex)> send;      // the match's emoji command
    std::function<bool()> isPlaying;                // false on the end screen
    std::function<void(bool)> toggleForEmoteLayout;  // the summon panel shown or hidden
  };

  // Builds the panel for `emojiDeck` (one emoji index per slot; -1 empty)
  // under the battle canvas; the mute setting is read from the settings.
  void Build(platform::ui::RectTransform& screen, Port port, std::vector<int32_t> emojiDeck);

  void OpenEmojiPanel();
  void OnEmojiSelected(int index, bool isTextEmoji);
  void OnCancelEmoji();
  void OnMuteEmoji();
  void ResetEmoji();
  void DisableBattleEndEmojiButton();
  // Moves the panel, its buttons and bubbles under the end screen, above
  // what it holds.
  void MoveUnder(platform::ui::RectTransform& parent);
  // The match's echo: side 0 is the player's own emoji, 1 the opponent's.
  void EmojiUpdate(int side, int emojiIndex);
  // After a reconnection: every bubble closed at once, the own ones free.
  void ReconnectionReset();

  bool emoteMute = false;
  int selectedEmojiIndex = 0;
  std::vector<int32_t> emojiBattleDeck;
  bool panelOpen() const;
  PopUpEmoji& bubble(bool own, bool text) const { return *bubbles_[(own ? 0 : 2) + (text ? 1 : 0)]; }

 protected:
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void AddFace(platform::engine::GameObject* button);
  void ApplyMute();
  void ClosePanel();
  Port port_;
  platform::engine::GameObject *panel_ = nullptr, *endBackground_ = nullptr, *mutedMark_ = nullptr,
                               *battleEndButton_ = nullptr, *safeArea_ = nullptr, *openButton_ = nullptr;
  std::vector<platform::ui::Button*> emojiObjectButtons_;
  std::vector<platform::ui::Image*> emojiObjectIcons_;
  // Own image, own text, opponent image, opponent text.
  std::array<PopUpEmoji*, 4> bubbles_{};
  // Frees an own bubble whose echo never came.
  std::array<platform::tween::Tween, 2> unanswered_;
  bool battleEndButtonDisabled_ = false;
};

}  // namespace battle::screen
