// Frame-by-frame sprite animation of the battle's effect objects and small
// display widgets. A sheet is a list of catalogue sprites and a frame rate;
// the animator shows them on the ui::Image of its object, looping or played
// once with an end signal.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/behaviour.h"

namespace platform::ui {
class Image;
}

namespace battle::screen {

struct SpriteAnimationSheet {
  std::vector<std::string> spriteSheet;
  int framesPerSecond = 24;
};

class SpriteAnimator : public platform::engine::Behaviour {
 public:
  platform::ui::Image* spriteRenderer = nullptr;  // the image of this object when unset
  const SpriteAnimationSheet* spriteAnimSheet = nullptr;
  // Only one-shot plays animate (no looping).
  bool animateOnce = false;
  int currentFrame = 0;
  float counter = 0;
  std::function<void()> OnAnimationEnd;
  std::function<void()> OnAnimatingCallback;

  // Stops a running one-shot play (without its end) and starts a new one.
  void Play(bool deactivateOnComplete, bool leaveLastFrameOn, bool resetOnAnimationEnd);
  // A one-shot play stretched to `duration` seconds that keeps its last
  // frame shown (frames 0 to n - 2).
  void DurationPlay(float duration, bool deactivateOnComplete);
  void SetSpireSheet(const SpriteAnimationSheet* animationSheet) { spriteAnimSheet = animationSheet; }
  bool IsPlaying() const { return play_.running; }

 protected:
  void Awake() override;
  void Update() override;

 private:
  struct PlayState {
    bool running = false, stretched = false;
    bool deactivateOnComplete = false, leaveLastFrameOn = false, resetOnAnimationEnd = false;
    int i = 0;
    float period = 0;
  };
  void Show(int frame);
  void StepOneShot(float dt);
  void StepStretched(float dt);
  PlayState play_;
  int64_t stepFrame_ = -1;
};

// A group of animators played together.
class SpriteAnimationContainer {
 public:
  std::vector<SpriteAnimator*> spriteAnimators;
  void Play();
};

// Turns its target about the screen's forward axis by a number of degrees
// each frame.
class SpriteRotator : public platform::engine::Behaviour {
 public:
  platform::engine::Transform* spriteTransform = nullptr;
  float rotationSpeed = 0;

 protected:
  void Update() override;
};

}  // namespace battle::screen
