// Sound through SDL2: clips are WAV files converted once to the device's
// format (float stereo); sources are mixed in SDL's audio callback with
// their volume, pitch (as a playback rate) and loop flag. Open() fails
// (with the reason) when the machine has no audio device; callers then keep
// the silent output.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/audio_output.h"
#include "platform/base/result.h"

namespace platform::audio {

class SdlAudioOutput : public AudioOutput {
 public:
  // Opens the default device; an error when there is none.
  static platform::Result<std::unique_ptr<SdlAudioOutput>> Open();
  ~SdlAudioOutput() override;

  std::unique_ptr<AudioSource> CreateSource() override;
  std::shared_ptr<const AudioClip> LoadClip(const std::filesystem::path& file) override;

  int deviceRate() const;
  // Stereo frames handed to the device so far: where in its stream (a
  // recording of it) a sound started now begins, within a buffer.
  int64_t framesMixed() const;
  struct Mixer;

 private:
  SdlAudioOutput() = default;
  std::shared_ptr<Mixer> mixer_;
};

}  // namespace platform::audio
