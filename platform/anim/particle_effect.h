// A particle system's timing without the particles: it plays for `duration`
// seconds of emission (forever when looping), and stops once the last
// particle would have died, `startLifetime` seconds after emission ends. The
// stopped signal is what effect objects wait for before going back to their
// pool, so it fires the same on a server without a screen.
//
// Time is the frame's scaled delta time (unscaled with useUnscaledTime) times
// simulationSpeed. With playOnAwake it starts whenever its object becomes
// active; deactivating the object stops it silently (no stopped signal).
#pragma once

#include <functional>

#include "platform/anim/listeners.h"
#include "platform/engine/behaviour.h"

namespace platform::anim {

class ParticleEffect : public engine::Behaviour {
 public:
  float duration = 1;       // seconds of emission, > 0
  bool loop = false;
  float startLifetime = 0;  // seconds each particle lives, >= 0
  float simulationSpeed = 1;
  bool playOnAwake = true;
  bool useUnscaledTime = false;

  // Starts from time 0 (again, when already playing; no stopped signal then).
  void Play();
  // Stops at once; the stopped listeners hear it when it was playing.
  void Stop();
  bool isPlaying() const { return playing_; }
  // Playing and still within its emission time.
  bool isEmitting() const;
  // Simulation seconds since Play.
  float time() const { return static_cast<float>(time_); }

  // Called when it stops (end of its time or Stop), after isPlaying turned false.
  int AddStoppedListener(std::function<void()> fn) { return stopped_.Add(std::move(fn)); }
  void RemoveStoppedListener(int id) { stopped_.Remove(id); }

  // Moves time forward by `seconds` (before simulationSpeed); Update calls it.
  void Advance(float seconds);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  double time_ = 0;
  bool playing_ = false;
  CallbackList stopped_;
};

}  // namespace platform::anim
