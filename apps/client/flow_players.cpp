/*
 * Plays matches without a person: ScriptedPlayer drives a shown match by taps and commands at a
 * fixed pace, and TutorialAutoplay steps the tutorial match. Both are called every frame, notice a
 * new match by its changed address and report progress through Step().
 */
#include "apps/client/flow_players.h"

#include <fmt/format.h>

#include <cstdio>
#include <utility>

#include "apps/client/flow_journey.h"
#include "battle/flow/match_scene.h"
#include "battle/screen/battle_session.h"
#include "battle/screen/tutorial_manager.h"
#include "battle/units/board.h"
#include "battle/units/unit.h"
#include "battle/units/unit_manager.h"
#include "client/client_screens.h"
#include "core/assets/audio_manager.h"
#include "core/service.h"
#include "platform/audio/sdl_output.h"

namespace apps::client::journey {

void ScriptedPlayer::Frame(battle::screen::ShownMatch& match, double now) {
  auto* game = match.clientManager();
  if (!game || !game->IsPlaying.Get()) return;
  if (shown_ != &match) {  // a new match: its clock starts
    shown_ = &match;
    startedAt_ = reportAt_ = now;
  }
  SoundMarks();
  if (now >= reportAt_) {
    // reportAt_ starts at the match's first frame, so a line comes at 0 s and then about every 10
    // s.
    reportAt_ = now + 10.0;
    Step(ProgressLine(*game, now - startedAt_));
  }
  if (now < next_) return;
  // Limits the actions below to one round a second, whatever the frame rate.
  next_ = now + 1.0;
  // The summon button as a person presses it (its sound with it), while it takes a tap.
  constexpr const char* kSummon = "UserSummonPanel/SummonButton";
  if (::client::IsTappable(kSummon)) ::client::Tap(kSummon);
  else match.Post<battle::flow::command::Summon>();
  if (const auto pair = match.clientScene().unitManager(0).board().FirstMergeablePair()) {
    // Board indices run three to a row: 7 becomes row 2 (7 / 3), column 1 (7 % 3).
    const auto [a, b] = *pair;
    match.Post<battle::flow::command::Merge>(a / 3, a % 3, b / 3, b % 3);
  }
  // Cycles through slots 0 to 4, one a round.
  match.Post<battle::flow::command::UpgradeUnit>(slot_++ % 5);
}

void ScriptedPlayer::SoundMarks() {
  auto* audio = core::AudioManager::Instance();
  // A callback already in place is kept, so calling this each frame installs it once. It captures
  // nothing and does not depend on this player's lifetime.
  if (!audio || audio->sfxPlayed) return;
  audio->sfxPlayed = [](std::string_view clip) {
    const char* kind = clip == "battle_action_summon" ? "summon" : clip == "battle_action_merge" ? "merge" : nullptr;
    auto* device = dynamic_cast<platform::audio::SdlAudioOutput*>(core::Service<platform::audio::AudioOutput>::Get());
    if (!kind || !device) return;
    fmt::print("sound: {} at frame {}\n", kind, device->framesMixed());
    std::fflush(stdout);
  };
}

std::string ScriptedPlayer::ProgressLine(const battle::flow::BaseGameManager& game, double seconds) {
  // Assumes two players, indexed 0 and 1. Waves count from 0, so Wave 0 prints as 1; a list too
  // short for an index prints "-".
  const size_t own = static_cast<size_t>(game.localPlayerIndex()), other = 1 - own;
  auto side = [](const auto& list, size_t i) { return i < list.size() ? std::to_string(list[i]) : std::string("-"); };
  return fmt::format("match {:.0f} s: wave {}{}, lives {}-{}, mana {}-{}", seconds, game.Wave.Get() + 1,
                     game.isBossPhase.Get() ? " (boss)" : "", side(game.PlayerHealths, own),
                     side(game.PlayerHealths, other), side(game.PlayerMana, own), side(game.PlayerMana, other));
}

void TutorialAutoplay::Frame(battle::screen::BattleSession* session) {
  battle::screen::LocalBotMatch* match = session ? session->currentMatch() : nullptr;
  if (!match || !match->options().tutorial) {
    match_ = nullptr;
    return;
  }
  if (match != match_) {
    match_ = match;
    // The player is built from *hands_, so it is dropped first and, below, created second.
    player_.reset();
    hands_.reset();
    step_ = -1;
    closed_ = false;
    Step("tutorial match");
  }
  auto* tutorial = match->tutorial();
  if (!tutorial) return;
  if (!player_) {
    hands_.emplace(*match);
    player_.emplace(*match, *hands_);
  }
  if (!tutorial->history().empty() && tutorial->history().back().first != step_) {
    step_ = tutorial->history().back().first;
    Step(fmt::format("tutorial step {}", step_));
  }
  if (++frame_ % 18 == 0) player_->Act();
  // Tap comes last, so it is tried only with the result on screen; if refused, closed_ stays false
  // and the next frame tries again.
  if (!closed_ && match->tutorialFinished() && session->currentScreen() && session->screen().resultShown() &&
      ::client::Tap("Buttons/QuitButton")) {
    closed_ = true;
    Step("tutorial finished, result closed");
  }
}

}  // namespace apps::client::journey
