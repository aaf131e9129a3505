// The silent audio output: sources keep their state and "play" for their
// clip's length as measured by the given clock (seconds), so pools fill and
// free as they would with sound. Clips are files that exist; without a known
// decoder their length is `defaultClipLength`.
#pragma once

#include <functional>

#include "platform/audio/audio_output.h"

namespace platform::audio {

class SilentAudioOutput : public AudioOutput {
 public:
  using Clock = std::function<double()>;
  // A null clock means sources play until stopped.
  explicit SilentAudioOutput(Clock clock = nullptr, float defaultClipLength = 1.0f);

  std::unique_ptr<AudioSource> CreateSource() override;
  std::shared_ptr<const AudioClip> LoadClip(const std::filesystem::path& file) override;

  // Counters for tests and tools.
  int playCount() const { return *plays_; }

 private:
  Clock clock_;
  float defaultClipLength_;
  std::shared_ptr<int> plays_ = std::make_shared<int>(0);
};

}  // namespace platform::audio
