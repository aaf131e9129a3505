// The journey's players: a scripted player for matches on a match server,
// and the tutorial's own scripted player for the first tutorial match.
#pragma once

#include <optional>
#include <string>

#include "battle/screen/tutorial_player.h"

namespace battle::flow {
class BaseGameManager;
}
namespace battle::screen {
class BattleSession;
class LocalBotMatch;
class ShownMatch;
}  // namespace battle::screen

namespace apps::client::journey {

// Plays a board over the player's real requests, once a second of match
// time: summon, merge the first same-kind pair of the own board, power the
// next deck slot up. Every ten seconds it prints the match's progress.
class ScriptedPlayer {
 public:
  void Frame(battle::screen::ShownMatch& match, double now);

 private:
  // "match 40 s: wave 3, lives 3-2, mana 120-85": the own side first.
  static std::string ProgressLine(const battle::flow::BaseGameManager& game, double seconds);

  // With a sound device: each summon and merge sound the game hands to a
  // source, with the device's stream position ("sound: summon at frame N"),
  // for a scan of a recording of that stream. A sound dropped because every
  // source was busy makes no mark.
  static void SoundMarks();

  const battle::screen::ShownMatch* shown_ = nullptr;
  double next_ = 0, startedAt_ = 0, reportAt_ = 0;
  int slot_ = 0;
};

// Plays the first tutorial match with the tutorial's scripted player, a
// press at most every 0.3 s of match time, printing each tutorial step, and
// closes the result panel once the tutorial has ended.
class TutorialAutoplay {
 public:
  void Frame(battle::screen::BattleSession* session);

 private:
  const battle::screen::LocalBotMatch* match_ = nullptr;
  std::optional<battle::screen::RequestHands> hands_;
  std::optional<battle::screen::TutorialScriptedPlayer> player_;
  int step_ = -1, frame_ = 0;
  bool closed_ = false;
};

}  // namespace apps::client::journey
