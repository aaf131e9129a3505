// The first tutorial match against the bot: its fixed decks and its end. The
// phone is its own match server there; the end shows the step-completed
// message for 3 s of unscaled time, then finishes with a local win, marks the
// first tutorial match done and stops the local server. It never contacts
// the backend.
#pragma once

#include <functional>
#include <string>

#include "battle/flow/base_game_manager.h"
#include "battle/flow/match_results.h"
#include "platform/base/settings_store.h"
#include "platform/tween/tween.h"

namespace battle::bot {

// Settings key of the finished first tutorial match (1 once finished).
inline constexpr const char* FIRST_TUTORIAL_MATCH_FINISHED = "firstTutorialMatchFinished";

// Both sides play the unit kinds 0 to 4 at card level 0; the player with hero
// 4, the bot with hero 3, avatar 0, the bot's critical damage 0.
void SetTutorialMatchMakingData(flow::BaseGameManager& manager, const std::string& opponentName);

// The tutorial's result: a won online match with a 100 win rate and no
// currency; stores the finished flag.
flow::MatchResultValues CheckTutorialEndFromServer(platform::SettingsStore& settings);

// What the tutorial end shows and does on the phone.
struct TutorialEndHost {
  // Hides the damage flashes and shows the step-completed message.
  std::function<void(const std::string& text)> showStepCompleted;
  std::function<void()> hideStepCompleted;
  // The client's common end with the local result.
  std::function<void(const flow::MatchResultValues&)> finish;
  // Marks the first tutorial match finished in memory.
  std::function<void()> setFirstTutorialMatchFinished;
  // Stops the local server and its transport.
  std::function<void()> killLocalServer;
};

// Starts the end of the first tutorial match; the returned timer is the 3 s
// wait (unscaled) before the finish.
platform::tween::Tween StartTutorialMatchEnd(platform::SettingsStore& settings, TutorialEndHost host);

}  // namespace battle::bot
