// The battle's settings panel (music and sound-effect switches, the
// surrender button outside co-op), the shared closer behind an open panel,
// and the arena-modifier info button with its tooltip.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/base/math.h"
#include "platform/tween/tween.h"

namespace platform::engine {
class GameObject;
}
namespace platform::ui {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace platform::ui

namespace battle::screen {

class Tooltip;

// A full-screen button behind the one open panel: a tap anywhere else runs
// the panel's close action.
class BattleGeneralNegativeSpace {
 public:
  platform::ui::Button* button = nullptr;
  // The close action of the open panel; its owner and name identify it.
  struct Action {
    const void* owner = nullptr;
    std::string name;
    std::function<void()> run;
    bool operator==(const Action& o) const { return owner == o.owner && name == o.name; }
  };
  // True when the call closed the panel whose action it is; false when it
  // opened the closer for `action`.
  bool OpenNegativeSpace(const Action& action);
  void CloseNegativeSpace();
  bool idle() const { return !cachedAction_.run; }

 private:
  Action cachedAction_;
};

class BattleSettingsPanel {
 public:
  platform::ui::Button *settingsButton = nullptr, *musicButton = nullptr, *sfxButton = nullptr,
                       *surrenderButton = nullptr;
  platform::engine::GameObject *musicOffCross = nullptr, *sfxOffCross = nullptr, *panel = nullptr;
  platform::ui::Image *settingsButtonImage = nullptr, *settingsPanelImage = nullptr;
  platform::ui::RectTransform* settingsPanelRT = nullptr;
  platform::Color transparentColor{1, 1, 1, 0.8f};
  bool isMusicOn = true, isSfxOn = true;
  BattleGeneralNegativeSpace* negativeSpace = nullptr;
  // The match is playing (the switches do nothing otherwise).
  std::function<bool()> isPlaying;
  // The click of a press, played only while sound effects are on.
  std::function<void()> playClick;
  int clicks = 0;

  // Builds the button and the panel under `parent`.
  void Build(platform::ui::RectTransform* parent, std::function<void()> onSurrender);
  void InitializeSettingsPanel(bool isCoop);
  void OnMusicButtonPressed();
  void OnSfxButtonPressed();
  void OpenSettingsPanel();
  void CloseSettingsPanel();

 private:
  bool Click();
  platform::tween::TweenRef scale_;
};

// The button showing the current arena modifier; a press opens its name
// and description in a tooltip.
class ArenaInfo {
 public:
  platform::ui::Button* firstDescriptionButton = nullptr;
  platform::ui::Image* firstDescriptionImage = nullptr;
  platform::ui::RectTransform* firstDescriptionButtonRT = nullptr;
  Tooltip* infoTooltip = nullptr;
  // The current modifier's icon, name and description (empty name: none).
  std::function<std::string()> modifierName, modifierDescription, modifierIcon;
  std::function<bool()> isPlaying;

  void SetArenaInfoButtons();
  void OpenInfoButton(platform::ui::RectTransform* buttonRT, const std::string& header,
                      const std::string& description);
};

}  // namespace battle::screen

namespace battle::screen {

// A short presentation that flips through random arena islands and names
// before it settles on the match's arena, and a board effect.
class ArenaShuffle {
 public:
  platform::engine::GameObject *islandShuffleParent = nullptr, *arenaShuffleGameboard = nullptr,
                               *arenaShuffleOutline = nullptr;
  platform::ui::Image* arenaImage = nullptr;
  platform::ui::Text* arenaName = nullptr;
  // The board sprite's effect amount (its material's "_Amount").
  float amount = 0;

  void Build(platform::ui::RectTransform* parent);
  // Five random arenas 200 ms apart, then `arenaIndex`; hidden a second later.
  void SetArenaIslandShuffle(int arenaIndex);
  void ActivateArenaIslandShuffleParent(bool active);
  void ActivateArenaShuffleGameBoard(bool active);
  void ArenaShuffleGameBoardVFX();
  // The arenas shown, in order.
  const std::vector<int>& shown() const { return shown_; }

 private:
  void Show(int arena);
  std::vector<int> shown_;
  std::vector<platform::tween::TweenRef> tweens_;
};

}  // namespace battle::screen
