// The clock of a sprite-sheet animation: which frame of `frameCount` shows at
// `framesPerSecond`, looping or once. Each frame shows for one period; a
// one-shot play ends after the last frame's period, keeps the last frame as
// current, and calls its finished listeners. Nothing is drawn here; a
// renderer or a game component reads currentFrame().
//
// Time is the frame's scaled delta time (unscaled with useUnscaledTime). With
// playOnAwake it starts whenever its object becomes active.
#pragma once

#include <functional>

#include "platform/anim/listeners.h"
#include "platform/engine/behaviour.h"

namespace platform::anim {

class SpriteSheetTimer : public engine::Behaviour {
 public:
  int frameCount = 1;          // values below 1 count as 1
  float framesPerSecond = 12;  // <= 0 holds the current frame
  bool loop = true;
  bool playOnAwake = true;
  bool useUnscaledTime = false;

  // Starts from frame 0 (again, when already playing).
  void Play();
  // Stops where it is, without the finished signal.
  void Stop() { playing_ = false; }
  bool isPlaying() const { return playing_; }
  int currentFrame() const { return frame_; }

  int AddFinishedListener(std::function<void()> fn) { return finished_.Add(std::move(fn)); }
  void RemoveFinishedListener(int id) { finished_.Remove(id); }

  // Moves time forward by `seconds`; Update calls it.
  void Advance(float seconds);

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  double counter_ = 0;  // seconds into the current frame
  int frame_ = 0;
  bool playing_ = false;
  CallbackList finished_;
};

}  // namespace platform::anim
