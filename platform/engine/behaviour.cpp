// Named invokes and routines of behaviours.
#include <algorithm>

#include "platform/base/log.h"
#include "platform/engine/detail/runtime_impl.h"

namespace platform::engine {

namespace {
// Tolerance for comparing accumulated clock values against due times, so a
// call due at exactly 0.5 s is not pushed a frame late by rounding.
constexpr double kDueEpsilon = 1e-6;

struct InvokeLater {
  bool operator()(const Runtime::Impl::InvokeKey& a, const Runtime::Impl::InvokeKey& b) const {
    return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
  }
};
}  // namespace

// ---- Invokes

void Behaviour::Invoke(std::string name, float delaySeconds, std::function<void()> fn) {
  if (!alive()) return;
  runtime().impl_->AddInvoke(*this, std::move(name), delaySeconds, 0, std::move(fn));
}

void Behaviour::InvokeRepeating(std::string name, float firstSeconds, float periodSeconds, std::function<void()> fn) {
  if (!alive()) return;
  if (!(periodSeconds > 0)) {
    platform::log::Error("engine: InvokeRepeating(\"{}\") needs a period > 0, got {}", name, periodSeconds);
    return;
  }
  runtime().impl_->AddInvoke(*this, std::move(name), firstSeconds, periodSeconds, std::move(fn));
}

void Behaviour::CancelInvoke(std::string_view name) {
  if (!runtime_) return;
  Runtime::Impl& impl = *runtime().impl_;
  for (auto& e : impl.invokes)
    if (e.owner == this && !e.cancelled && !e.parked && e.name == name) impl.CancelInvoke(e);
}

void Behaviour::CancelInvoke() {
  if (!runtime_) return;
  Runtime::Impl& impl = *runtime().impl_;
  for (auto& e : impl.invokes)
    if (e.owner == this && !e.cancelled && !e.parked) impl.CancelInvoke(e);
}

bool Behaviour::IsInvoking(std::string_view name) const {
  if (!runtime_) return false;
  for (const auto& e : runtime().impl_->invokes)
    if (e.owner == this && !e.cancelled && !e.parked && e.name == name) return true;
  return false;
}

bool Behaviour::IsInvoking() const {
  if (!runtime_) return false;
  for (const auto& e : runtime().impl_->invokes)
    if (e.owner == this && !e.cancelled && !e.parked) return true;
  return false;
}

void Runtime::Impl::AddInvoke(Behaviour& owner, std::string name, float delay, float period,
                              std::function<void()> fn) {
  if (invokes.empty()) {
    // No slot is left (all were cleared at once): neither is a key or a free one.
    invokeHeap.clear();
    freeInvokes.clear();
  }
  uint32_t slot;
  if (freeInvokes.empty()) {
    slot = static_cast<uint32_t>(invokes.size());
    invokes.emplace_back();
  } else {
    slot = freeInvokes.back();
    freeInvokes.pop_back();
  }
  InvokeEntry& e = invokes[slot];
  e.owner = &owner;
  e.name = std::move(name);
  e.period = period;
  e.fn = std::move(fn);
  invokeHeap.push_back({rt.time_.time_ + std::max(0.0f, delay), nextInvokeSequence++, slot});
  std::push_heap(invokeHeap.begin(), invokeHeap.end(), InvokeLater{});
}

void Runtime::Impl::InvokePass() {
  const double now = rt.time_.time_ + kDueEpsilon;
  // Most frames have no call due and nothing to drop.
  const bool due = !invokeHeap.empty() && invokeHeap.front().due <= now;
  if (!due && !InvokesWantCompacting()) return;
  // Calls scheduled from inside this pass wait for the next one, so a call
  // that re-schedules itself with no delay cannot spin the frame.
  const uint64_t passStart = nextInvokeSequence;
  std::vector<InvokeKey>& parked = invokesParked;
  while (!invokeHeap.empty() && invokeHeap.front().due <= now) {
    std::pop_heap(invokeHeap.begin(), invokeHeap.end(), InvokeLater{});
    const InvokeKey key = invokeHeap.back();
    invokeHeap.pop_back();
    InvokeEntry& e = invokes[key.slot];
    if (e.cancelled) {
      --cancelledInvokes;
      FreeInvoke(key.slot);
      continue;
    }
    if (!e.owner->alive()) {
      FreeInvoke(key.slot);
      continue;
    }
    if (key.sequence >= passStart) {
      e.parked = true;
      parked.push_back(key);
      continue;
    }
    if (e.period > 0) {
      // Fixed phase: the next call is due one period after this one was due.
      // The call runs on a copy, as the slot keeps the function for later.
      invokeHeap.push_back({key.due + e.period, key.sequence, key.slot});
      std::push_heap(invokeHeap.begin(), invokeHeap.end(), InvokeLater{});
      std::function<void()> fn = e.fn;
      GuardedCall("invoke", [&] { fn(); });
    } else {
      std::function<void()> fn = std::move(e.fn);
      FreeInvoke(key.slot);
      GuardedCall("invoke", [&] { fn(); });
    }
  }
  for (const InvokeKey& key : parked) {
    invokes[key.slot].parked = false;
    invokeHeap.push_back(key);
    std::push_heap(invokeHeap.begin(), invokeHeap.end(), InvokeLater{});
  }
  parked.clear();
  // Drop cancelled entries now and then so the heap does not grow with them.
  if (InvokesWantCompacting()) {
    invokeHeap.erase(std::remove_if(invokeHeap.begin(), invokeHeap.end(),
                                    [this](const InvokeKey& key) {
                                      if (!invokes[key.slot].cancelled) return false;
                                      FreeInvoke(key.slot);
                                      return true;
                                    }),
                     invokeHeap.end());
    cancelledInvokes = 0;
    std::make_heap(invokeHeap.begin(), invokeHeap.end(), InvokeLater{});
  }
}

// ---- Routines

RoutineHandle Behaviour::StartCoroutine(Routine routine) {
  if (!routine) return {};
  if (!alive() || !gameObject().activeInHierarchy()) {
    platform::log::Error("engine: routine not started: \"{}\" is inactive or destroyed", name());
    return {};
  }
  return runtime().impl_->StartRoutine(*this, std::move(routine));
}

void Behaviour::StopCoroutine(RoutineHandle handle) {
  if (!handle || !runtime_) return;
  for (auto& r : runtime().impl_->routines)
    if (r->id == handle.id && r->owner == this) {
      runtime().impl_->StopRoutine(*r);
      return;
    }
}

void Behaviour::StopAllCoroutines() {
  if (runtime_) runtime().impl_->StopRoutinesOf(*this);
}

RoutineHandle Runtime::Impl::StartRoutine(Behaviour& owner, Routine routine) {
  auto entry = std::make_unique<RoutineEntry>();
  entry->id = nextRoutineId++;
  entry->owner = &owner;
  entry->root = routine.Release();
  RoutineEntry& e = *entry;
  routines.push_back(std::move(entry));
  RoutineHandle handle{e.id};
  ResumeRoutine(e);
  return handle;
}

void Runtime::Impl::ResumeRoutine(RoutineEntry& e) {
  auto& root = e.root.promise();
  e.running = true;
  std::coroutine_handle<Routine::promise_type>::from_promise(*root.leaf).resume();
  e.running = false;
  if (e.stopped || e.root.done()) {
    if (e.root.done() && root.error) {
      try {
        std::rethrow_exception(root.error);
      } catch (const std::exception& ex) {
        ReportCallbackError("routine", ex.what());
      } catch (...) {
        ReportCallbackError("routine", "unknown exception");
      }
    }
    StopRoutine(e);
    return;
  }
  if (root.waitRequested) {
    root.waitRequested = false;
    e.wait = root.waitKind;
    e.waitFrame = rt.time_.frameCount_;
    double base = e.wait == Routine::WaitKind::Unscaled ? rt.time_.unscaledTime_ : rt.time_.time_;
    e.wakeAt = base + root.waitSeconds;
  } else {
    // Suspended on something that is not a routine wait: treat as next frame.
    e.wait = Routine::WaitKind::NextFrame;
    e.waitFrame = rt.time_.frameCount_;
  }
}

void Runtime::Impl::StopRoutine(RoutineEntry& e) {
  e.stopped = true;
  if (e.running || !e.root) return;
  auto h = std::exchange(e.root, nullptr);
  h.destroy();
}

void Runtime::Impl::StopRoutinesOf(const Behaviour& owner) {
  for (auto& r : routines)
    if (r->owner == &owner && !r->stopped) StopRoutine(*r);
}

void Runtime::Impl::RoutinePass() {
  const int64_t frame = rt.time_.frameCount_;
  const size_t count = routines.size();
  for (size_t i = 0; i < count; ++i) {
    RoutineEntry& e = *routines[i];
    if (e.stopped || !e.root || frame <= e.waitFrame) continue;
    bool due = true;
    if (e.wait == Routine::WaitKind::Scaled)
      due = rt.time_.time_ + kDueEpsilon >= e.wakeAt;
    else if (e.wait == Routine::WaitKind::Unscaled)
      due = rt.time_.unscaledTime_ + kDueEpsilon >= e.wakeAt;
    if (due) ResumeRoutine(e);
  }
  routines.erase(std::remove_if(routines.begin(), routines.end(),
                                [](const std::unique_ptr<RoutineEntry>& r) { return r->stopped && !r->root; }),
                 routines.end());
}

}  // namespace platform::engine
