// Sound output: clips loaded by path and sources that play them. The client
// plays through SDL2; tests and the match server use the silent output, which
// keeps every source's state (playing, volume, pitch, clip) without sound.
//
// Main thread only.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace platform::audio {

// Decoded sound data, shared by the sources that play it.
struct AudioClip {
  std::string name;
  float lengthSeconds = 0;
};

class AudioSource {
 public:
  virtual ~AudioSource() = default;
  virtual void SetClip(std::shared_ptr<const AudioClip> clip) = 0;
  virtual std::shared_ptr<const AudioClip> clip() const = 0;
  // Plays the current clip from its start.
  virtual void Play() = 0;
  // Plays `clip` once, without changing the current clip.
  virtual void PlayOneShot(std::shared_ptr<const AudioClip> clip) = 0;
  virtual void Stop() = 0;
  virtual bool isPlaying() const = 0;
  virtual void SetVolume(float volume) = 0;
  virtual float volume() const = 0;
  virtual void SetPitch(float pitch) = 0;
  virtual float pitch() const = 0;
  virtual void SetLoop(bool loop) = 0;
  virtual bool loop() const = 0;
};

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual std::unique_ptr<AudioSource> CreateSource() = 0;
  // Null (logged) when the file is missing or cannot be decoded.
  virtual std::shared_ptr<const AudioClip> LoadClip(const std::filesystem::path& file) = 0;
};

}  // namespace platform::audio
