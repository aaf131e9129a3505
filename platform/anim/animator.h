// The animator component: an AnimatorCore (states, parameters, transitions,
// events; see animator_core.h) stepped by its object's frame. It draws
// nothing, so a match server without a screen plays the same states, at the
// same times, with the same events, as a client.
//
// Each Update it advances by the frame's scaled delta time (or the unscaled
// one). Disabling the component pauses it where it is. Deactivating its
// object stops it too and, unless keepStateOnDisable is set, rebinds it, so it
// starts from its default states when the object is shown again.
//
// An animator with no event listener has nothing to show for its steps until
// it is asked: after its first Update it leaves the update pass and owes its
// frames, which its Runtime's AnimatorClock keeps the deltas of. Any call
// that reads or changes what steps move first replays them, the same steps
// the pass would have made, so its states and times stay bit for bit those
// of an animator stepped every frame. A speed change only marks the frame
// (the frames before it are stepped at the old speed), and a Play at a given
// time of a lone layer whose steps reset no trigger drops the frames owed.
// Disabling it, or adding a listener, settles it and puts it back in the pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/anim/animator_core.h"
#include "platform/engine/behaviour.h"

namespace platform::anim {

enum class AnimatorUpdateMode { Scaled, Unscaled };

class Animator;

// Per Runtime: each frame's deltas, as an animator's Update would step by
// them, kept while an animator owes frames.
class AnimatorClock {
 public:
  void Attach(engine::Runtime& runtime);
  void Add(Animator& animator);
  void Remove(Animator& animator);
  // The deltas of frames `first` on, as many as asked.
  const double* Deltas(AnimatorUpdateMode mode, int64_t first) const;

 private:
  // Records the frame's deltas; drops those no animator owes.
  void Record(engine::Runtime& runtime);

  // Deltas kept before the animators behind are settled and the list begun
  // again, so a long run keeps little.
  static constexpr size_t kKeptFrames = 256;

  bool attached_ = false;
  int64_t firstFrame_ = 0;  // the frame of the first deltas kept
  size_t kept_ = 0;
  double scaled_[kKeptFrames] = {}, unscaled_[kKeptFrames] = {};
  std::vector<Animator*> behind_;
};

class Animator : public engine::Behaviour, public AnimatorCore {
 public:
  Animator() = default;
  explicit Animator(std::shared_ptr<const AnimatorController> controller) : AnimatorCore(std::move(controller)) {}
  ~Animator() override;

  AnimatorUpdateMode updateMode() const { return updateMode_; }
  void SetUpdateMode(AnimatorUpdateMode mode);
  bool keepStateOnDisable = false;

 protected:
  void Update() override;
  void OnDisable() override;

 private:
  friend class AnimatorClock;
  void CatchUp(bool keepUp) override;
  bool OweAtSpeed(float oldSpeed) override;
  void DropOwed() override;
  // Back in the update pass, owing nothing.
  void KeepUp();

  AnimatorUpdateMode updateMode_ = AnimatorUpdateMode::Scaled;
  AnimatorClock* clock_ = nullptr;
  size_t clockIndex_ = 0;    // place in the clock's list while behind
  int64_t settledFrame_ = 0; // last frame stepped while behind
  // Speeds changed while behind: the frames owed up to `frame` (from the
  // mark before) are stepped at `speed`, those after the last at the
  // current speed. A change past the last room settles.
  struct SpeedMark {
    int64_t frame;
    float speed;
  };
  static constexpr int kSpeedMarks = 4;
  SpeedMark speedMarks_[kSpeedMarks] = {};
  int speedMarkCount_ = 0;
};

}  // namespace platform::anim
