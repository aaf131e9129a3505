#include "core/assets/menu_sounds.h"

#include "core/assets/audio_manager.h"

namespace core {

namespace {

class AudioSounds final : public MenuSounds {
 public:
  void Play(std::string_view clip, bool error) override {
    if (auto* audio = AudioManager::Instance())
      audio->PlaySfx(clip, error ? SFX::Error : SFX::Menu, error ? 0.0f : 0.2f);
  }
};

}  // namespace

MenuSounds& AudioMenuSounds() {
  static AudioSounds sounds;
  return sounds;
}

}  // namespace core
