// One sitting at the battle screen: a match against the bot on the local
// match server with its screen, and after the result panel the player's
// choice: a new match (the next seed) or quit. Until the menus exist this
// is what the client shows.
#pragma once

#include <memory>

#include "battle/screen/battle_ui_manager.h"
#include "battle/screen/local_match.h"

namespace battle::screen {

class BattleSession {
 public:
  BattleSession(platform::engine::Runtime& client, const bot::BotMatchContent& content, LocalMatchOptions options);
  ~BattleSession();

  // Call before each client frame with the last frame's length: steps the
  // match server and swaps in a new match when one was asked for.
  void Frame(float dt);
  // The result panel's buttons: true starts a new match, false quits.
  void BattleCompleted(bool playAgain);

  // Leaves the match for good: its objects go in the next client frame;
  // destroy the session only after that frame.
  void Leave();

  bool quitRequested() const { return quit_; }
  int matchesStarted() const { return matchesStarted_; }
  LocalBotMatch& match() { return *match_; }
  BattleUIManager& screen() { return *screen_; }
  // Null while one match is swapped for the next.
  LocalBotMatch* currentMatch() const { return match_.get(); }
  BattleUIManager* currentScreen() const { return screen_; }

 private:
  void StartMatch();
  void EndMatch();

  platform::engine::Runtime& client_;
  const bot::BotMatchContent& content_;
  LocalMatchOptions options_;
  std::unique_ptr<LocalBotMatch> match_;
  // The match left for a new one, kept for one client frame while its
  // objects go.
  std::unique_ptr<LocalBotMatch> retired_;
  BattleUIManager* screen_ = nullptr;
  platform::engine::GameObject* screenObject_ = nullptr;
  // The player's standing over the sitting's matches (streaks, trophies).
  SurveyContext standing_;
  bool restart_ = false, quit_ = false;
  int matchesStarted_ = 0;
};

}  // namespace battle::screen
