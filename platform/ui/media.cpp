/*
 * Hands generated pictures to the sprite catalogue and drives two players from the Runtime's
 * clock. A VideoSurface goes from preparing to prepared to playing: a timer runs Ready, which
 * uploads the first picture, and Update advances the time and uploads again when the frame index
 * changes. A TimelinePlayer runs its callbacks in Evaluate, with one state per clip recording what
 * has already run.
 */
#include "platform/ui/media.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/engine/runtime.h"
#include "platform/ui/graphic.h"
#include "platform/ui/sprites.h"
#include "platform/ui/ui_system.h"

namespace platform::ui {

RenderTexture::RenderTexture(SpriteCatalog& catalog, std::string key, int width, int height)
    : catalog_(catalog), key_(std::move(key)), width_(std::max(1, width)), height_(std::max(1, height)) {
  Clear();
}

void RenderTexture::Clear(Color c) { catalog_.AddTexture(key_, Pixels(width_, height_, PackColor(c))); }

// VideoSurface

std::string VideoSurface::textureKey() const { return "video:" + gameObject().name + ":" + std::to_string(reinterpret_cast<uintptr_t>(this)); }

void VideoSurface::Prepare() {
  if (preparing_ || prepared_) return;
  preparing_ = true;
  Invoke("prepare", prepareSeconds, [this] { Ready(); });
}

void VideoSurface::Unprepare() {
  // Without this, the timer of the dropped preparation would still run Ready and mark the surface
  // prepared.
  CancelInvoke("prepare");
  preparing_ = prepared_ = playing_ = playWhenReady_ = false;
  time_ = 0;
  shownFrame_ = -1;
}

void VideoSurface::Ready() {
  preparing_ = false;
  prepared_ = true;
  shownFrame_ = -1;
  if (frames.empty()) {
    // A placeholder frame: dark, with a light play mark.
    Pixels frame(160, 90, PackColor({0.08f, 0.08f, 0.1f, 1}));
    bake::Blit(frame, bake::Triangle(40, 40, {0.9f, 0.9f, 0.9f, 1}), 60, 25);
    UiSystem::Of(runtime()).sprites().AddTexture(textureKey(), std::move(frame));
  } else {
    UiSystem::Of(runtime()).sprites().AddTexture(textureKey(), Pixels(160, 90, PackColor(frames.front())));
    shownFrame_ = 0;
  }
  if (RawImage* t = target.get()) t->texture = textureKey();
  prepareCompleted.Invoke();
  // Checked after the listeners have run, so one that calls Stop or Unprepare cancels the pending
  // start.
  if (playWhenReady_) {
    playWhenReady_ = false;
    playing_ = true;
  }
}

void VideoSurface::Play() {
  if (!prepared_) {
    playWhenReady_ = true;
    Prepare();
    return;
  }
  playing_ = true;
}

// Also withdraws a Play that waits for preparation. The prepared state stays, so a later Play
// starts from 0 without preparing again.
void VideoSurface::Stop() {
  playing_ = false;
  playWhenReady_ = false;
  time_ = 0;
}

void VideoSurface::Start() {
  if (playOnAwake) Play();
}

void VideoSurface::Update() {
  if (!playing_) return;
  time_ += runtime().time().deltaTime();
  if (!frames.empty() && length > 0) {
    const int n = static_cast<int>(frames.size());
    // With 4 frames over 2 seconds, a time of 1.2 gives 0.6 * 4 = 2.4, so frame 2.
    const int at = std::clamp(static_cast<int>(std::fmod(time_, static_cast<double>(length)) / length * n), 0, n - 1);
    if (at != shownFrame_) {
      shownFrame_ = at;
      UiSystem::Of(runtime()).sprites().AddTexture(textureKey(), Pixels(160, 90, PackColor(frames[at])));
    }
  }
  if (length > 0 && time_ >= length) {
    loopPointReached.Invoke();
    if (loop) time_ = std::fmod(time_, static_cast<double>(length));
    else Stop();
  }
}

// Timeline

float Timeline::length() const {
  float end = 0;
  for (const Clip& c : clips) end = std::max(end, c.start + c.duration);
  for (const Signal& s : signals) end = std::max(end, s.time);
  return end;
}

void TimelinePlayer::Reset() {
  time_ = 0;
  clipState_.assign(timeline ? timeline->clips.size() : 0, 0);
}

void TimelinePlayer::Play() {
  Reset();
  state_ = State::Playing;
  Evaluate(0);
}

void TimelinePlayer::Pause() {
  if (state_ == State::Playing) state_ = State::Paused;
}
void TimelinePlayer::Resume() {
  if (state_ == State::Paused) state_ = State::Playing;
}

void TimelinePlayer::Stop() {
  bool was = state_ != State::Stopped;
  state_ = State::Stopped;
  Reset();
  // Sent after the reset, so listeners see the Stopped state and time 0 and may call Play again.
  // Stopping a paused player also counts.
  if (was) stopped.Invoke();
}

void TimelinePlayer::Start() {
  if (playOnAwake) Play();
}

void TimelinePlayer::Evaluate(double t) {
  if (!timeline) return;
  std::shared_ptr<Timeline> tl = timeline;  // callbacks may replace it
  if (clipState_.size() != tl->clips.size()) clipState_.assign(tl->clips.size(), 0);
  double before = time_;
  time_ = t;
  // Signals run when they lie after the old time and up to the new one, so steps that meet do not
  // repeat them. The extra case lets Evaluate(0) from Play reach a signal at 0.
  for (const Timeline::Signal& s : tl->signals)
    if ((s.time > before || (before == 0 && s.time == 0 && t == 0)) && s.time <= t && s.fn) s.fn();
  for (size_t i = 0; i < tl->clips.size(); ++i) {
    const Timeline::Clip& c = tl->clips[i];
    if (clipState_[i] == 2 || t < c.start) continue;
    if (clipState_[i] == 0) {
      clipState_[i] = 1;
      if (c.onStart) c.onStart();
    }
    bool done = t >= c.start + c.duration;
    // A clip from 1 lasting 2 gets 0.5 at time 2. One step from 0 to 5 still runs its start, an
    // update with 1 and its end. Zero duration goes straight to 1.
    float n = c.duration > 0 ? std::clamp(static_cast<float>((t - c.start) / c.duration), 0.0f, 1.0f) : 1.0f;
    if (c.onUpdate) c.onUpdate(n);
    if (done) {
      clipState_[i] = 2;
      if (c.onEnd) c.onEnd();
    }
  }
}

void TimelinePlayer::Update() {
  if (state_ != State::Playing || !timeline) return;
  float dt = useUnscaledTime ? runtime().time().unscaledDeltaTime() : runtime().time().deltaTime();
  double len = duration();
  double next = time_ + dt;
  if (next < len) {
    Evaluate(next);
    return;
  }
  // Plays up to the exact end before wrapping, so closing callbacks are not skipped. With length
  // 3, time 2.9 and a step of 0.3, this evaluates 3 and a loop then continues at about 0.2.
  Evaluate(len);
  if (wrapMode == WrapMode::Hold) return;
  if (wrapMode == WrapMode::Loop && len > 0) {
    double rest = std::fmod(next, len);
    Reset();
    Evaluate(rest);
    return;
  }
  Stop();
}

}  // namespace platform::ui
