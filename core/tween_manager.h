// TweenManager: what happens to tweens at a scene change, when every tween of
// the Runtime is killed at once (match end, menu return, relog, sign-out).
// Tweens on the complete-on-kill lists are completed (their completion
// actions run); tweens whose id is on the excluded list are spared and keep
// running. The lists belong to the current Runtime's tween runner.
//
// Callers add a complete-on-kill tween when they make it and remove it in its
// own completion action; a spared tween's owner kills it through
// CheckAndKillTweenOnExcludedList before replacing it.
#pragma once

#include <optional>

#include "platform/tween/runner.h"
#include "platform/tween/tween.h"

namespace core {

struct TweenManager {
  using Tween = platform::tween::Tween;
  using Sequence = platform::tween::Sequence;
  using TweenId = platform::tween::TweenId;

  // Ids of long-lived tweens that may be spared: the match server host's
  // first-load time-out (ONE), health-log and auto-kill sequence (TWO) and
  // auto-start time-out (THREE).
  static inline const TweenId EXCLUDED_ID_ZERO{0};
  static inline const TweenId EXCLUDED_ID_ONE{1};
  static inline const TweenId EXCLUDED_ID_TWO{2};
  static inline const TweenId EXCLUDED_ID_THREE{3};

  // Appends (duplicates allowed) / removes one occurrence.
  static void AddTweenToCompleteOnKillList(const Sequence& s);
  static void AddTweenToCompleteOnKillList(const Tween& t);
  static void RemoveTweenFromCompleteOnKillList(const Sequence& s);
  static void RemoveTweenFromCompleteOnKillList(const Tween& t);
  // Lists the tween's id once; a tween without an id is not listed.
  static void AddTweenToExcludedList(const platform::tween::TweenRef& t);
  static void RemoveTweenFromExcludedList(const platform::tween::TweenRef& t);
  static std::optional<TweenId> GetTweenID(const platform::tween::TweenRef& t);
  // Kills without completing when the tween is still active.
  static void CheckAndKillTween(const platform::tween::TweenRef& t);
  static void CheckAndKillTweenOnCompleteList(const Sequence& s);
  static void CheckAndKillTweenOnCompleteList(const Tween& t);
  static void CheckAndKillTweenOnExcludedList(const platform::tween::TweenRef& t);
  // Completes the listed sequences, then the listed tweens, empties both lists,
  // and kills every other tween whose id is not excluded. The excluded list stays.
  static void KillAllTweens();

  static size_t completeOnKillCount();
  static size_t excludedCount();
};

}  // namespace core
