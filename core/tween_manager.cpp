/*
 * Keeps the tweens to complete and the tween ids to spare, and applies them when KillAllTweens
 * clears the current runner. The add and remove calls edit the lists, and the list-specific kill
 * calls drop an entry before they kill its tween. The lists are reached through Current(), so a
 * call made under another Runtime works on other lists.
 */
#include "core/tween_manager.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "core/runtime_slots.h"
#include "platform/engine/runtime.h"

namespace core {
namespace {

using platform::tween::TweenRunner;

struct Lists {
  std::vector<platform::tween::Sequence> sequenceListToCompleteOnKill;
  std::vector<platform::tween::Tween> tweenListToCompleteOnKill;
  std::vector<platform::tween::TweenId> tweenIDListExcludedFromKill;
};

// The lists of the current Runtime (they die with it); without a Runtime,
// those of the process-wide default tween runner.
Lists& Current() {
  if (auto* runtime = platform::engine::Runtime::Current()) return GetRuntimeState<Lists>(*runtime);
  static std::mutex mutex;
  static std::map<const TweenRunner*, Lists> byRunner;
  // The lock covers the lookup and a possible insertion. The returned reference outlives it, which
  // works because std::map does not move its elements when others are added.
  std::lock_guard lock(mutex);
  return byRunner[&TweenRunner::Current()];
}

template <class T>
void RemoveOne(std::vector<T>& list, const T& t) {
  // Erases the first match and no more: a tween added twice stays listed once.
  auto it = std::find(list.begin(), list.end(), t);
  if (it != list.end()) list.erase(it);
}

}  // namespace

void TweenManager::AddTweenToCompleteOnKillList(const Sequence& s) { Current().sequenceListToCompleteOnKill.push_back(s); }
void TweenManager::AddTweenToCompleteOnKillList(const Tween& t) { Current().tweenListToCompleteOnKill.push_back(t); }
void TweenManager::RemoveTweenFromCompleteOnKillList(const Sequence& s) { RemoveOne(Current().sequenceListToCompleteOnKill, s); }
void TweenManager::RemoveTweenFromCompleteOnKillList(const Tween& t) { RemoveOne(Current().tweenListToCompleteOnKill, t); }

void TweenManager::AddTweenToExcludedList(const platform::tween::TweenRef& t) {
  auto id = GetTweenID(t);
  if (!id || id->empty()) return;
  auto& ids = Current().tweenIDListExcludedFromKill;
  // One entry stands for all tweens sharing this id, so removing it on behalf of one ends the
  // sparing for the others too.
  if (std::find(ids.begin(), ids.end(), *id) == ids.end()) ids.push_back(*id);
}

void TweenManager::RemoveTweenFromExcludedList(const platform::tween::TweenRef& t) {
  auto id = GetTweenID(t);
  if (!id) return;
  RemoveOne(Current().tweenIDListExcludedFromKill, *id);
}

std::optional<TweenManager::TweenId> TweenManager::GetTweenID(const platform::tween::TweenRef& t) {
  if (!t.valid()) return std::nullopt;
  return t.Id();
}

void TweenManager::CheckAndKillTween(const platform::tween::TweenRef& t) {
  // Kill is called through a cast because the handle arrives as const; false means that the tween
  // is not completed.
  if (t.valid() && t.IsActive()) const_cast<platform::tween::TweenRef&>(t).Kill(false);
}

void TweenManager::CheckAndKillTweenOnCompleteList(const Sequence& s) {
  RemoveTweenFromCompleteOnKillList(s);
  CheckAndKillTween(s);
}
void TweenManager::CheckAndKillTweenOnCompleteList(const Tween& t) {
  RemoveTweenFromCompleteOnKillList(t);
  CheckAndKillTween(t);
}
void TweenManager::CheckAndKillTweenOnExcludedList(const platform::tween::TweenRef& t) {
  RemoveTweenFromExcludedList(t);
  CheckAndKillTween(t);
}

void TweenManager::KillAllTweens() {
  auto& runner = TweenRunner::Current();
  auto& lists = Current();
  // Completion actions may touch the lists (they remove themselves), so work
  // on copies taken first.
  auto sequences = std::move(lists.sequenceListToCompleteOnKill);
  auto tweens = std::move(lists.tweenListToCompleteOnKill);
  // A moved-from vector has no guaranteed content, so both are emptied explicitly before
  // completion actions can add to them.
  lists.sequenceListToCompleteOnKill.clear();
  lists.tweenListToCompleteOnKill.clear();
  for (auto& s : sequences)
    if (s.valid()) s.Kill(true);
  for (auto& t : tweens)
    if (t.valid()) t.Kill(true);
  // Tweens that completion actions listed in the meantime are dropped here uncompleted; the sweep
  // below then kills them unless their id is excluded.
  lists.sequenceListToCompleteOnKill.clear();
  lists.tweenListToCompleteOnKill.clear();
  // Exclusion matters just for this sweep: a tween that is also on a complete-on-kill list has
  // already been completed above, whatever its id.
  runner.KillAllExcept(lists.tweenIDListExcludedFromKill);
}

size_t TweenManager::completeOnKillCount() {
  auto& l = Current();
  return l.sequenceListToCompleteOnKill.size() + l.tweenListToCompleteOnKill.size();
}
size_t TweenManager::excludedCount() { return Current().tweenIDListExcludedFromKill.size(); }

}  // namespace core
