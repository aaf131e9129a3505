#include "platform/anim/animator.h"

#include "platform/engine/runtime.h"

namespace platform::anim {

void AnimatorClock::Attach(engine::Runtime& runtime) {
  if (attached_) return;
  attached_ = true;
  // Attached from an Update: the hook runs from the next frame on.
  firstFrame_ = runtime.time().frameCount() + 1;
  runtime.AddFrameHook(engine::FramePhase::EarlyFrame, [this, &runtime] { Record(runtime); });
}

void AnimatorClock::Record(engine::Runtime& runtime) {
  if (kept_ == kKeptFrames || behind_.empty()) {
    // Before this frame's passes, every animator behind owes the frames kept.
    for (Animator* a : behind_) a->CatchUp(false);
    kept_ = 0;
    firstFrame_ = runtime.time().frameCount();
  }
  const engine::Time& t = runtime.time();
  scaled_[kept_] = Animator::StepSeconds(t.deltaTime());
  unscaled_[kept_] = Animator::StepSeconds(t.unscaledDeltaTime());
  ++kept_;
}

void AnimatorClock::Add(Animator& animator) {
  animator.clockIndex_ = behind_.size();
  behind_.push_back(&animator);
}

void AnimatorClock::Remove(Animator& animator) {
  Animator* moved = behind_.back();
  behind_[animator.clockIndex_] = moved;
  moved->clockIndex_ = animator.clockIndex_;
  behind_.pop_back();
}

const double* AnimatorClock::Deltas(AnimatorUpdateMode mode, int64_t first) const {
  const double* d = mode == AnimatorUpdateMode::Unscaled ? unscaled_ : scaled_;
  return d + (first - firstFrame_);
}

Animator::~Animator() {
  if (behind_) clock_->Remove(*this);
}

void Animator::SetUpdateMode(AnimatorUpdateMode mode) {
  // The frames owed were stepped in the old mode.
  Settle();
  updateMode_ = mode;
}

void Animator::Update() {
  const engine::Time& t = runtime().time();
  Advance(updateMode_ == AnimatorUpdateMode::Unscaled ? t.unscaledDeltaTime() : t.deltaTime());
  if (HasListeners() || !HasController()) return;
  // Nothing to hear: owe the frames from here on.
  if (!clock_) {
    clock_ = &runtime().OwnedSlot<AnimatorClock>();
    clock_->Attach(runtime());
  }
  settledFrame_ = t.frameCount();
  behind_ = true;
  clock_->Add(*this);
  SetInPass(Pass::Update, false);
}

void Animator::CatchUp(bool keepUp) {
  const int64_t upTo = updatePassFrame();
  for (int k = 0; k < speedMarkCount_; ++k) {
    const SpeedMark& m = speedMarks_[k];
    Replay(m.speed, clock_->Deltas(updateMode_, settledFrame_ + 1), static_cast<size_t>(m.frame - settledFrame_));
    settledFrame_ = m.frame;
  }
  speedMarkCount_ = 0;
  if (upTo > settledFrame_) {
    Replay(GetSpeed(), clock_->Deltas(updateMode_, settledFrame_ + 1), static_cast<size_t>(upTo - settledFrame_));
    settledFrame_ = upTo;
  }
  if (keepUp) KeepUp();
}

bool Animator::OweAtSpeed(float oldSpeed) {
  const int64_t upTo = updatePassFrame();
  // No frame owed at the old speed: nothing to mark.
  if (upTo <= (speedMarkCount_ > 0 ? speedMarks_[speedMarkCount_ - 1].frame : settledFrame_)) return true;
  if (speedMarkCount_ == kSpeedMarks) return false;
  speedMarks_[speedMarkCount_++] = {upTo, oldSpeed};
  return true;
}

void Animator::DropOwed() {
  speedMarkCount_ = 0;
  const int64_t upTo = updatePassFrame();
  if (upTo > settledFrame_) settledFrame_ = upTo;
}

void Animator::KeepUp() {
  behind_ = false;
  speedMarkCount_ = 0;
  clock_->Remove(*this);
  SetInPass(Pass::Update, true);
}

void Animator::OnDisable() {
  // Still enabled here means the object went inactive (or is being destroyed).
  const bool rebind = !keepStateOnDisable && enabled();
  // Frames from here on are not owed: the pass would skip it. Those owed
  // are not needed when a rebind sets every state and parameter anew.
  if (behind_) {
    if (rebind)
      KeepUp();
    else
      CatchUp(true);
  }
  if (rebind) Rebind();
}

}  // namespace platform::anim
