// What the battle tutorial shows over the battle screen, as plain state: the
// tutorial (on the phone's own match server) writes it, the screen's overlay
// draws it and the screen's buttons read which of them take a press. Objects
// go by their scene names ("maskObject", "summonTutorialHand",
// "usefulButton", ...).
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace battle::screen {

enum class BubbleType { Normal = 0, Video = 1, Tap = 2 };

// Why the script let a summon tap do nothing.
enum class SummonRefusal { None, NotEnoughMana, BoardFull, NotNow };

class TutorialView {
 public:
  void Show(std::string_view name, bool shown) { Set(shown_, name, shown); }
  bool Shown(std::string_view name) const { return Get(shown_, name, false); }
  // Buttons and the merge input; an unnamed one takes presses.
  void Enable(std::string_view name, bool enabled) { Set(enabled_, name, enabled); }
  bool Enabled(std::string_view name) const { return Get(enabled_, name, true); }
  // Grey looks of the power-up panels and hero buttons.
  void Grey(std::string_view name, bool grey) { Set(grey_, name, grey); }
  bool Greyed(std::string_view name) const { return Get(grey_, name, false); }
  const std::map<std::string, bool, std::less<>>& shown() const { return shown_; }

  // The text of the bubble shown last and the two banners.
  std::string bubbleText;
  BubbleType bubbleType = BubbleType::Normal;
  std::string stepBannerText, stepCompletedText;
  // Board slots (tower index 0..14 of the player's board) under the three
  // merge highlights; -1 where a highlight has no unit.
  std::array<int, 3> highlightSlots{-1, -1, -1};
  // The merge arrow on show (-1 none) and the hand's drag path between two
  // board slots.
  int mergeArrow = -1;
  std::array<int, 2> handPath{-1, -1};
  // The local video clip playing in the video bubble ("" none).
  std::string video;
  // Screen switches the tutorial owns for the rest of the match.
  bool isTutoManaPrevention = false;
  bool firstMatchTutorialManaChangeRelease = false;
  // Counters the screen follows: deck rewinds, deck deployments (the
  // player's row), summon button pulses, hero countdown refills.
  int deckRewinds = 0, deckDeployments = 0, summonPulses = 0, heroCountdownRefills = 0;
  // Summon taps the script refused, and why the last one was; the screen
  // tells the player each time rather than doing nothing.
  int summonRefusals = 0;
  SummonRefusal lastSummonRefusal = SummonRefusal::None;
  void RefuseSummon(SummonRefusal why) {
    ++summonRefusals;
    lastSummonRefusal = why;
  }

 private:
  using Flags = std::map<std::string, bool, std::less<>>;
  static void Set(Flags& f, std::string_view name, bool v) {
    auto it = f.find(name);
    if (it == f.end()) f.emplace(std::string(name), v);
    else it->second = v;
  }
  static bool Get(const Flags& f, std::string_view name, bool fallback) {
    auto it = f.find(name);
    return it == f.end() ? fallback : it->second;
  }
  Flags shown_, enabled_, grey_;
};

}  // namespace battle::screen
