/*
 * Simulates playback by time alone, without producing any samples. Starting a clip computes when
 * it would end on the clock, and isPlaying compares that moment with the present, so sources need
 * no periodic update. Each source holds its own copy of the clock and shares the play counter with
 * its output, so it can outlive that output.
 */
#include "platform/audio/silent_output.h"

#include <system_error>

#include "platform/base/log.h"

namespace platform::audio {
namespace {

class SilentSource : public AudioSource {
 public:
  SilentSource(SilentAudioOutput::Clock clock, std::shared_ptr<int> plays)
      : clock_(std::move(clock)), plays_(std::move(plays)) {}

  void SetClip(std::shared_ptr<const AudioClip> clip) override { clip_ = std::move(clip); }
  std::shared_ptr<const AudioClip> clip() const override { return clip_; }
  void Play() override { Start(clip_); }
  void PlayOneShot(std::shared_ptr<const AudioClip> clip) override { Start(clip); }
  void Stop() override { playing_ = false; }
  bool isPlaying() const override {
    if (!playing_) return false;
    // Looping counts only while the started clip is also the set clip, so a one-shot of another
    // clip still ends at endsAt_.
    if (loop_ && playingClip_ == clip_) return true;
    return !clock_ || clock_() < endsAt_;
  }
  void SetVolume(float v) override { volume_ = v; }
  float volume() const override { return volume_; }
  void SetPitch(float p) override { pitch_ = p; }
  float pitch() const override { return pitch_; }
  void SetLoop(bool l) override { loop_ = l; }
  bool loop() const override { return loop_; }

 private:
  void Start(const std::shared_ptr<const AudioClip>& clip) {
    if (!clip) return;
    playing_ = true;
    playingClip_ = clip;
    // The floor keeps the division finite: a 1 s clip lasts 0.5 s at pitch 2 and 100 s at pitch 0
    // or below. Later pitch changes do not move endsAt_.
    const double speed = pitch_ > 0.01f ? pitch_ : 0.01;
    endsAt_ = (clock_ ? clock_() : 0.0) + clip->lengthSeconds / speed;
    ++*plays_;
  }

  SilentAudioOutput::Clock clock_;
  std::shared_ptr<int> plays_;
  std::shared_ptr<const AudioClip> clip_, playingClip_;
  bool playing_ = false, loop_ = false;
  float volume_ = 1, pitch_ = 1;
  double endsAt_ = 0;
};

}  // namespace

SilentAudioOutput::SilentAudioOutput(Clock clock, float defaultClipLength)
    : clock_(std::move(clock)), defaultClipLength_(defaultClipLength) {}

std::unique_ptr<AudioSource> SilentAudioOutput::CreateSource() { return std::make_unique<SilentSource>(clock_, plays_); }

std::shared_ptr<const AudioClip> SilentAudioOutput::LoadClip(const std::filesystem::path& file) {
  std::error_code ec;
  // The error_code overload reports a failed lookup as false instead of throwing.
  if (!std::filesystem::is_regular_file(file, ec)) {
    platform::log::Warn("audio: no clip file {}", file.string());
    return nullptr;
  }
  return std::make_shared<AudioClip>(AudioClip{file.stem().string(), defaultClipLength_});
}

}  // namespace platform::audio
