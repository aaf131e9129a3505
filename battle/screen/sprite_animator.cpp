/*
 * Steps sprite sheets on an image in two ways: an endless loop run by Update, and one-shot plays
 * whose progress sits in a play state. A running play takes Update over and the loop rests until
 * it ends. Both ways gather time in the same counter. A play takes its first step inside the call
 * that starts it, and the stored frame number keeps Update from stepping it twice in that frame.
 */
#include "battle/screen/sprite_animator.h"

#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"
#include "platform/ui/graphic.h"

namespace battle::screen {

void SpriteAnimator::Awake() {
  if (!spriteRenderer) spriteRenderer = gameObject().GetComponent<platform::ui::Image>();
}

void SpriteAnimator::Show(int frame) {
  if (!spriteRenderer || !spriteAnimSheet) return;
  const auto& frames = spriteAnimSheet->spriteSheet;
  // An index outside the sheet leaves the current picture in place.
  if (frame >= 0 && frame < static_cast<int>(frames.size())) spriteRenderer->SetSprite(frames[static_cast<size_t>(frame)]);
}

void SpriteAnimator::Play(bool deactivateOnComplete, bool leaveLastFrameOn, bool resetOnAnimationEnd) {
  play_ = {};
  if (!spriteAnimSheet || spriteAnimSheet->framesPerSecond <= 0) return;
  play_.running = true;
  play_.deactivateOnComplete = deactivateOnComplete;
  play_.leaveLastFrameOn = leaveLastFrameOn;
  play_.resetOnAnimationEnd = resetOnAnimationEnd;
  play_.period = 1.0f / static_cast<float>(spriteAnimSheet->framesPerSecond);
  // The play runs its first step at once, as a routine runs to its first wait.
  stepFrame_ = runtime().time().frameCount();
  StepOneShot(runtime().time().deltaTime());
}

void SpriteAnimator::DurationPlay(float duration, bool deactivateOnComplete) {
  play_ = {};
  if (!spriteAnimSheet || spriteAnimSheet->spriteSheet.empty() || duration <= 0) return;
  play_.running = true;
  play_.stretched = true;
  play_.deactivateOnComplete = deactivateOnComplete;
  play_.period = duration / static_cast<float>(spriteAnimSheet->spriteSheet.size());
  stepFrame_ = runtime().time().frameCount();
  StepStretched(runtime().time().deltaTime());
}

void SpriteAnimator::StepOneShot(float dt) {
  const int n = static_cast<int>(spriteAnimSheet ? spriteAnimSheet->spriteSheet.size() : 0);
  // A sprite appears once a full period has gathered: at 10 sprites a second and steps of 0.05 s,
  // the third step from a zero counter shows sprite 0. Each step shows at most one, so slow frames
  // delay sprites rather than skip them. An empty sheet ends on its first step.
  if (play_.i < n) {
    if (counter >= play_.period) {
      counter -= play_.period;
      Show(play_.i++);
    }
    counter += dt;
    if (OnAnimatingCallback) OnAnimatingCallback();
    return;
  }
  const PlayState done = play_;
  // Cleared before the end handler runs, so IsPlaying() is already false there; the copy keeps the
  // flags needed afterwards.
  play_ = {};
  if (OnAnimationEnd) {
    auto end = OnAnimationEnd;  // the handler may replace itself
    end();
  }
  counter = 0;
  if (done.deactivateOnComplete) gameObject().SetActive(false);
  else if (!done.leaveLastFrameOn && spriteRenderer) spriteRenderer->SetSprite("");
  // This callback lasts for one play and must be set again for the next; the end handler stays
  // unless its reset was asked for.
  OnAnimatingCallback = nullptr;
  if (done.resetOnAnimationEnd) OnAnimationEnd = nullptr;
}

void SpriteAnimator::StepStretched(float dt) {
  const int n = static_cast<int>(spriteAnimSheet ? spriteAnimSheet->spriteSheet.size() : 0);
  // Five sprites over 1 s give a period of 0.2 s; sprites 0 to 3 are shown and the play ends at
  // index 4. A single sprite ends at once, unshown.
  if (play_.i >= n - 1) {
    const PlayState done = play_;
    play_ = {};
    if (OnAnimationEnd) {
      auto end = OnAnimationEnd;
      end();
    }
    counter = 0;
    if (done.deactivateOnComplete) gameObject().SetActive(false);
    return;
  }
  if (counter >= play_.period) {
    counter -= play_.period;
    Show(play_.i++);
  } else {
    counter += dt;
  }
}

void SpriteAnimator::Update() {
  const float dt = runtime().time().deltaTime();
  if (play_.running) {
    // A play started in this frame has had its step.
    if (stepFrame_ == runtime().time().frameCount()) return;
    if (play_.stretched) StepStretched(dt);
    else StepOneShot(dt);
    return;
  }
  if (animateOnce || !spriteAnimSheet || spriteAnimSheet->spriteSheet.empty() || spriteAnimSheet->framesPerSecond <= 0)
    return;
  const float period = 1.0f / static_cast<float>(spriteAnimSheet->framesPerSecond);
  counter += dt;
  if (counter >= period) {
    counter -= period;
    // The index moves before the sprite is shown, so a loop of four from index 0 shows 1, 2, 3, 0.
    currentFrame = (currentFrame + 1) % static_cast<int>(spriteAnimSheet->spriteSheet.size());
    Show(currentFrame);
  }
}

void SpriteAnimationContainer::Play() {
  for (SpriteAnimator* a : spriteAnimators) {
    if (!a) continue;
    // The previous play switched this object off when it ended, so it is turned on again first.
    a->gameObject().SetActive(true);
    a->Play(true, false, true);
  }
}

void SpriteRotator::Update() {
  if (!spriteTransform) return;
  platform::Vector3 e = spriteTransform->localEulerAngles();
  e.z += rotationSpeed;
  spriteTransform->SetLocalEulerAngles(e);
}

}  // namespace battle::screen
