/*
 * Mixes clips into one stereo float stream that SDL pulls from its own audio thread, while the
 * main thread controls playback through sources. Open starts the device, LoadClip decodes a file
 * to the device's rate, and CreateSource hands out a source whose channel the callback mixes from
 * then on. The output, its sources and the callback share one Mixer, whose mutex guards the
 * channel state, the clip table and the frame counter. A source plays only clips loaded by the
 * output that created it.
 */
#include "platform/audio/sdl_output.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

#include "platform/base/log.h"

namespace platform::audio {

namespace {

// A clip decoded for the device: interleaved float stereo frames.
struct SdlClip : AudioClip {
  // Left and right samples alternate, so frame i sits at 2i and 2i + 1, and the frame count is
  // half the size.
  std::vector<float> frames;
};

struct Voice {
  // The voice's own reference keeps the samples alive if the caller drops the clip while it is
  // sounding.
  std::shared_ptr<const SdlClip> clip;
  // Fractional, because it advances by the pitch: at pitch 1.5 it goes 0, 1.5, 3, and reads frames
  // 0, 1, 3 with no interpolation.
  double position = 0;  // in frames
  bool loop = false, oneShot = false;
};

}  // namespace

struct SdlAudioOutput::Mixer {
  SDL_AudioDeviceID device = 0;
  int rate = 48000;
  std::mutex mutex;
  struct Channel {
    Voice main;
    // One-shots overlap each other and the main voice; each is dropped once it runs out of frames.
    std::vector<Voice> shots;
    bool playing = false;
    float volume = 1, pitch = 1;
    // Cleared when the source is destroyed; the callback then removes the channel from the list.
    bool alive = true;
  };
  std::vector<std::shared_ptr<Channel>> channels;
  // Frames handed to the device so far (the position in its stream).
  int64_t framesMixed = 0;
  // The clips this output made (clips are plain records, so they are
  // recognised by address).
  std::map<const AudioClip*, std::weak_ptr<const SdlClip>> clips;
  // Gives null for a null clip, one this output did not load, or one already freed. Callers hold
  // the mutex.
  std::shared_ptr<const SdlClip> Find(const std::shared_ptr<const AudioClip>& clip) {
    auto it = clip ? clips.find(clip.get()) : clips.end();
    return it == clips.end() ? nullptr : it->second.lock();
  }

  // Runs on SDL's audio thread. The length is in bytes, 8 per stereo frame, so 8192 bytes ask for
  // 1024 frames.
  static void Callback(void* user, Uint8* stream, int length) {
    auto* m = static_cast<Mixer*>(user);
    auto* out = reinterpret_cast<float*>(stream);
    const int frames = length / static_cast<int>(2 * sizeof(float));
    // SDL2 does not clear the buffer, and the voices below add to what is there.
    std::fill(out, out + frames * 2, 0.0f);
    // Held for the whole mix, so a setter on the main thread waits until the buffer is done.
    std::lock_guard lock(m->mutex);
    // Adds one voice to the buffer and returns whether it still has something to play; false ends
    // the voice.
    auto mix = [&](Voice& v, float volume, float pitch) {
      if (!v.clip || v.clip->frames.empty()) return false;
      const size_t count = v.clip->frames.size() / 2;
      for (int i = 0; i < frames; ++i) {
        auto at = static_cast<size_t>(v.position);
        if (at >= count) {
          if (!v.loop) return false;
          v.position = 0;
          at = 0;
        }
        out[i * 2] += v.clip->frames[at * 2] * volume;
        out[i * 2 + 1] += v.clip->frames[at * 2 + 1] * volume;
        v.position += pitch;
      }
      return true;
    };
    for (auto& c : m->channels) {
      if (c->playing) c->playing = mix(c->main, c->volume, c->pitch);
      // One-shots use the channel's present volume and pitch, so a later change also affects those
      // already sounding.
      std::erase_if(c->shots, [&](Voice& v) { return !mix(v, c->volume, c->pitch); });
    }
    std::erase_if(m->channels, [](const std::shared_ptr<Channel>& c) { return !c->alive; });
    // Voices are summed, so two at 0.8 and 0.7 give 1.5, which is cut to 1.
    for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
    // Counts silent buffers too, so it follows the stream and not any clip.
    m->framesMixed += frames;
  }
};

namespace {

class SdlSource : public AudioSource {
 public:
  // Sharing the mixer lets a source outlive the output; its calls still work, but nothing is mixed
  // once the device is closed.
  SdlSource(std::shared_ptr<SdlAudioOutput::Mixer> mixer) : mixer_(std::move(mixer)) {
    channel_ = std::make_shared<SdlAudioOutput::Mixer::Channel>();
    std::lock_guard lock(mixer_->mutex);
    mixer_->channels.push_back(channel_);
  }
  ~SdlSource() override {
    std::lock_guard lock(mixer_->mutex);
    channel_->alive = false;
    channel_->playing = false;
  }
  void SetClip(std::shared_ptr<const AudioClip> clip) override {
    std::lock_guard lock(mixer_->mutex);
    clip_ = clip;
    channel_->main.clip = mixer_->Find(clip);
    // Changing the clip stops the main voice until the next Play; one-shots carry on.
    channel_->playing = false;
  }
  // Needs no lock, since the callback never touches clip_. It returns what was set, even when Find
  // did not recognise it and Play stays silent.
  std::shared_ptr<const AudioClip> clip() const override { return clip_; }
  void Play() override {
    std::lock_guard lock(mixer_->mutex);
    channel_->main.position = 0;
    channel_->playing = channel_->main.clip != nullptr;
  }
  void PlayOneShot(std::shared_ptr<const AudioClip> clip) override {
    std::lock_guard lock(mixer_->mutex);
    auto c = mixer_->Find(clip);
    if (!c) return;
    channel_->shots.push_back({c, 0, false, true});
  }
  void Stop() override {
    std::lock_guard lock(mixer_->mutex);
    channel_->playing = false;
    channel_->shots.clear();
  }
  bool isPlaying() const override {
    std::lock_guard lock(mixer_->mutex);
    return channel_->playing || !channel_->shots.empty();
  }
  void SetVolume(float v) override {
    std::lock_guard lock(mixer_->mutex);
    channel_->volume = std::clamp(v, 0.0f, 1.0f);
  }
  float volume() const override {
    std::lock_guard lock(mixer_->mutex);
    return channel_->volume;
  }
  void SetPitch(float p) override {
    std::lock_guard lock(mixer_->mutex);
    // The lower bound keeps the position moving, so a voice that does not loop always ends.
    channel_->pitch = std::clamp(p, 0.05f, 4.0f);
  }
  float pitch() const override {
    std::lock_guard lock(mixer_->mutex);
    return channel_->pitch;
  }
  void SetLoop(bool loop) override {
    std::lock_guard lock(mixer_->mutex);
    channel_->main.loop = loop;
  }
  bool loop() const override {
    std::lock_guard lock(mixer_->mutex);
    return channel_->main.loop;
  }

 private:
  std::shared_ptr<SdlAudioOutput::Mixer> mixer_;
  std::shared_ptr<SdlAudioOutput::Mixer::Channel> channel_;
  std::shared_ptr<const AudioClip> clip_;
};

}  // namespace

namespace {

// Whether the machine has no sound device SDL could open: no ALSA playback
// device under /dev/snd and no sound server's socket. SDL's probing there
// prints ALSA's errors ("cannot find card '0'") and opens nothing; an
// SDL_AUDIODRIVER the caller set (the disk driver of a recording) is tried
// whatever the machine has.
bool NoSoundDevice() {
  if (const char* driver = std::getenv("SDL_AUDIODRIVER"); driver && *driver) return false;
  if (std::getenv("PULSE_SERVER")) return false;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
    for (const char* socket : {"pulse/native", "pipewire-0"}) {
      std::error_code ec;
      if (std::filesystem::exists(std::filesystem::path(runtime) / socket, ec)) return false;
    }
  }
  std::error_code ec;
  // With the error code, a missing folder gives an empty loop instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", ec)) {
    const std::string name = entry.path().filename().string();
    // ALSA names playback devices like pcmC0D0p and capture devices like pcmC0D0c, so the last
    // letter tells them apart.
    if (name.starts_with("pcm") && name.ends_with("p")) return false;
  }
  return true;
}

}  // namespace

platform::Result<std::unique_ptr<SdlAudioOutput>> SdlAudioOutput::Open() {
  if (NoSoundDevice())
    return platform::Error{"no_audio", "no sound device on this machine (no /dev/snd playback device, no sound server)"};
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return platform::Error{"no_audio", SDL_GetError()};
  auto out = std::unique_ptr<SdlAudioOutput>(new SdlAudioOutput());
  out->mixer_ = std::make_shared<Mixer>();
  SDL_AudioSpec want{}, have{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &Mixer::Callback;
  want.userdata = out->mixer_.get();
  // Allowing no changes (the last 0) makes SDL convert for the hardware, so the callback can rely
  // on float stereo.
  out->mixer_->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (out->mixer_->device == 0) {
    std::string why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return platform::Error{"no_audio", "no audio device: " + why};
  }
  out->mixer_->rate = have.freq;
  // SDL opens devices paused; callbacks start here, after the rate is stored.
  SDL_PauseAudioDevice(out->mixer_->device, 0);
  return out;
}

SdlAudioOutput::~SdlAudioOutput() {
  // Closing ends the callbacks before the mixer they point to can be freed.
  if (mixer_ && mixer_->device) SDL_CloseAudioDevice(mixer_->device);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int SdlAudioOutput::deviceRate() const { return mixer_->rate; }

int64_t SdlAudioOutput::framesMixed() const {
  std::lock_guard lock(mixer_->mutex);
  return mixer_->framesMixed;
}

std::unique_ptr<AudioSource> SdlAudioOutput::CreateSource() { return std::make_unique<SdlSource>(mixer_); }

std::shared_ptr<const AudioClip> SdlAudioOutput::LoadClip(const std::filesystem::path& file) {
  SDL_AudioSpec spec{};
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV(file.string().c_str(), &spec, &buffer, &length)) {
    platform::log::Warn("audio: cannot load {}: {}", file.string(), SDL_GetError());
    return nullptr;
  }
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_F32SYS, 2, mixer_->rate) < 0) {
    SDL_FreeWAV(buffer);
    platform::log::Warn("audio: cannot convert {}: {}", file.string(), SDL_GetError());
    return nullptr;
  }
  // SDL converts in place and may need len_mult times the input size on the way.
  std::vector<Uint8> work(static_cast<size_t>(length) * static_cast<size_t>(std::max(cvt.len_mult, 1)));
  std::copy(buffer, buffer + length, work.begin());
  SDL_FreeWAV(buffer);
  cvt.buf = work.data();
  cvt.len = static_cast<int>(length);
  if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
    platform::log::Warn("audio: cannot convert {}: {}", file.string(), SDL_GetError());
    return nullptr;
  }
  // len_cvt is set only by a conversion; otherwise the input length stands.
  const int bytes = cvt.needed ? cvt.len_cvt : static_cast<int>(length);
  auto clip = std::make_shared<SdlClip>();
  clip->name = file.stem().string();
  clip->frames.assign(reinterpret_cast<const float*>(work.data()),
                      reinterpret_cast<const float*>(work.data()) + bytes / static_cast<int>(sizeof(float)));
  // At 48000 Hz, 96000 floats are 48000 frames, or one second.
  clip->lengthSeconds = static_cast<float>(clip->frames.size() / 2) / static_cast<float>(mixer_->rate);
  // Taken only now, so decoding does not hold up the audio thread.
  std::lock_guard lock(mixer_->mutex);
  // Entries are weak and do not keep clips alive; dropping the expired ones here stops the table
  // growing with every load.
  std::erase_if(mixer_->clips, [](const auto& e) { return e.second.expired(); });
  mixer_->clips[clip.get()] = clip;
  return clip;
}

}  // namespace platform::audio
