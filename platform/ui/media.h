// Render textures, the video surface and the timeline player.
//
// RenderTexture: a texture of the sprite catalogue that code (or a renderer,
// render::RenderToTexture) draws into; new ones are transparent black.
// VideoSurface: stands in for a video player (there is no decoder here):
// Prepare completes on the Runtime's clock after prepareSeconds, Play runs its
// time over `length` seconds, and it shows a placeholder frame in its target.
// TimelinePlayer: plays a Timeline built in code: clips with start, update
// and end callbacks over their span, and signals at points in time.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/ref.h"
#include "platform/ui/event_types.h"

namespace platform::ui {

class RawImage;
class SpriteCatalog;

class RenderTexture {
 public:
  // Makes (or remakes) the texture `key` of width x height, transparent black.
  RenderTexture(SpriteCatalog& catalog, std::string key, int width, int height);
  const std::string& key() const { return key_; }
  int width() const { return width_; }
  int height() const { return height_; }
  void Clear(Color c = Color::clear());

 private:
  SpriteCatalog& catalog_;
  std::string key_;
  int width_, height_;
};

class VideoSurface : public engine::Behaviour {
 public:
  // Where the video comes from: the clip (a local file) or an address.
  enum class Source { Clip, Url };
  Source source = Source::Clip;
  std::string clip;
  std::string url;
  // The clip's frames as solid colours over `length` (our small clip
  // format); none: a placeholder frame.
  std::vector<Color> frames;
  float length = 0;  // seconds
  bool loop = false;
  float prepareSeconds = 0.25f;
  bool playOnAwake = false;
  // Shows the frame when set.
  engine::Ref<RawImage> target;
  UiEvent<> prepareCompleted;
  UiEvent<> loopPointReached;

  void Prepare();
  // Drops the prepared video (and a preparation under way), so that the
  // next Prepare or Play prepares the source anew.
  void Unprepare();
  // Prepares first when needed, then plays.
  void Play();
  void Pause() { playing_ = false; }
  void Stop();
  bool isPrepared() const { return prepared_; }
  bool isPlaying() const { return playing_; }
  double time() const { return time_; }
  // The texture key of its frame.
  std::string textureKey() const;

 protected:
  void Start() override;
  void Update() override;

 private:
  void Ready();
  bool preparing_ = false;
  bool prepared_ = false;
  bool playing_ = false;
  bool playWhenReady_ = false;
  double time_ = 0;
  int shownFrame_ = -1;
};

struct Timeline {
  struct Clip {
    float start = 0;
    float duration = 0;
    std::function<void()> onStart;
    std::function<void(float normalized)> onUpdate;
    std::function<void()> onEnd;
  };
  struct Signal {
    float time = 0;
    std::function<void()> fn;
  };
  std::vector<Clip> clips;
  std::vector<Signal> signals;
  Timeline& Add(Clip c) { clips.push_back(std::move(c)); return *this; }
  Timeline& At(float time, std::function<void()> fn) { signals.push_back({time, std::move(fn)}); return *this; }
  // End of the last clip or signal.
  float length() const;
};

class TimelinePlayer : public engine::Behaviour {
 public:
  enum class WrapMode { None, Hold, Loop };
  enum class State { Stopped, Playing, Paused };
  std::shared_ptr<Timeline> timeline;
  WrapMode wrapMode = WrapMode::None;
  bool playOnAwake = false;
  bool useUnscaledTime = false;
  UiEvent<> stopped;

  void Play();
  void Pause();
  void Resume();
  // Back to the start; the stopped listeners hear it when it was playing.
  void Stop();
  State state() const { return state_; }
  double time() const { return time_; }
  double duration() const { return timeline ? timeline->length() : 0; }
  // Moves the playhead (callbacks of what it passes run).
  void Evaluate(double newTime);

 protected:
  void Start() override;
  void Update() override;

 private:
  void Reset();
  State state_ = State::Stopped;
  double time_ = 0;
  std::vector<uint8_t> clipState_;  // 0 not started, 1 running, 2 ended
};

}  // namespace platform::ui
