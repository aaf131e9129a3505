/*
 * Keeps a fixed set of sound sources for the life of the manager and hands requests to them. Awake
 * creates two music sources and two effect pools on the output that Output() resolves. The other
 * methods then look up a clip by name, take the first idle source of a pool and set its volume
 * before playing. A null menuMusic_ means Awake has not set this object up, and the music and
 * PlaySfx paths test for it. Clips have to be registered through AddClipToDictionary before they
 * can be played by name.
 */
#include "core/assets/audio_manager.h"

#include "core/enums.h"
#include "core/prefs_manager.h"
#include "core/service.h"
#include "platform/audio/silent_output.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/engine/runtime.h"

namespace core {

// MenuLoop and BattleLoop also fall to the 0 of the default, because their loudness comes from
// ToggleMusic and not from here.
float AudioManager::VolumeFactor(SFX type) {
  switch (type) {
    case SFX::Battle: return 0.2f;
    case SFX::Menu: return 0.11f;
    case SFX::Error: return 0.015f;
    case SFX::Merge: return 0.25f;
    case SFX::Summon: return 0.12f;
    case SFX::UnitClicked: return 0.04f;
    case SFX::EnemyDeath: return 0.06f;
    case SFX::HeroSpell: case SFX::DamageFlash: case SFX::PopUp: case SFX::Trap: case SFX::ShieldBreak:
    case SFX::FreezeEffect: case SFX::BossSpell: return 0.2f;
    default: return 0.0f;
  }
}

// Resolved on first use and then kept. A provided output is borrowed, while the silent one is
// owned by ownOutput_, with output_ pointing at it. Its clock reads unscaledTime through the
// Runtime, so the Runtime must outlive the output.
platform::audio::AudioOutput& AudioManager::Output() {
  if (output_) return *output_;
  if (auto* provided = Service<platform::audio::AudioOutput>::Get(runtime())) {
    output_ = provided;
  } else {
    auto* rt = &runtime();
    ownOutput_ = std::make_unique<platform::audio::SilentAudioOutput>([rt] { return rt->time().unscaledTime(); });
    output_ = ownOutput_.get();
  }
  return *output_;
}

void AudioManager::Awake() {
  GenericSingletonClass::Awake();
  // A duplicate stops here without making any source, so its menuMusic_ stays null and later play
  // requests return early.
  if (IsSingletonDuplicate()) return;
  auto& out = Output();
  menuMusic_ = out.CreateSource();
  battleMusic_ = out.CreateSource();
  menuMusic_->SetLoop(true);
  battleMusic_->SetLoop(true);
  menuMusic_->SetVolume(settings_.menuMusicVolume);
  battleMusic_->SetVolume(settings_.battleMusicVolume);
  audioClipDictionary.clear();
  sfxTempCache.clear();
  AddClickAudioClip();
  // The volumes are cached before ToggleMusic applies the booster. Read back afterwards, they
  // would be boosted again at each toggle: with 0.5 and a booster of 2, the cached 0.5 always
  // gives 1.0.
  menuLoopCachedVolume = menuMusic_->volume();
  battleLoopCachedVolume = battleMusic_->volume();
  for (int i = 0; i < settings_.SourcePool; ++i) {
    Sound s{SFX::None, out.CreateSource()};
    s.audio->SetVolume(settings_.volumeBooster * 0.07f);
    sfxSourceList_.push_back(std::move(s));
  }
  for (int i = 0; i < settings_.BattleSourcePool; ++i) {
    Sound s{SFX::Battle, out.CreateSource()};
    s.audio->SetVolume(settings_.volumeBooster * 0.1f);
    sfxBattleSourceList_.push_back(std::move(s));
  }
  ToggleMusic();
}

void AudioManager::ToggleMusic() {
  if (!menuMusic_) return;
  const bool on = PrefsManager::Bool(PrefsManager::MUSIC_ACTIVE_SETTING);
  menuMusic_->SetVolume(on ? menuLoopCachedVolume * settings_.volumeBooster : 0.0f);
  battleMusic_->SetVolume(on ? battleLoopCachedVolume * settings_.volumeBooster : 0.0f);
}

void AudioManager::PlaySfx(std::string_view clipName, SFX type, float prefVolume, CachedSFX tempCacheType) {
  if (reconnectionPhase || !menuMusic_) return;
  // The clip name is ignored for loops; the clip was attached when it was registered. ToggleMusic
  // runs first so that the loop starts at the volume the music setting asks for, which is 0 when
  // music is off.
  if (type == SFX::MenuLoop || type == SFX::BattleLoop) {
    ToggleMusic();
    (type == SFX::MenuLoop ? menuMusic_ : battleMusic_)->Play();
    return;
  }
  if (type == SFX::None || type == SFX::Battle) {
    platform::log::Warn("AudioManager: category {} cannot be played here (clip '{}')", static_cast<int>(type), clipName);
    return;
  }
  auto clip = audioClipDictionary.find(clipName);
  if (clip == audioClipDictionary.end() || !clip->second) {
    platform::log::Warn("AudioManager: no clip '{}'", clipName);
    return;
  }
  Sound* free = nullptr;
  for (auto& s : sfxSourceList_)
    if (!s.audio->isPlaying()) { free = &s; break; }
  if (!free) return;  // every source busy: the sound is dropped
  free->audio->SetClip(clip->second);
  free->audio->SetLoop(false);
  // Keeps a plain pointer to the source for StopTemporaryCacheClip. The pool still owns the
  // source, so the pointer must not be deleted.
  if (tempCacheType != CachedSFX::None) sfxTempCache[tempCacheType] = free->audio.get();
  free->type = type;
  // Exactly 0 means no preference: Summon with a booster of 2 plays at 2 * 0.12 = 0.24, and with a
  // prefVolume of 0.5 at 1.0.
  free->audio->SetVolume(settings_.volumeBooster * (prefVolume != 0 ? prefVolume : VolumeFactor(type)));
  if (!PrefsManager::Bool(PrefsManager::SFX_ACTIVE_SETTING)) return;
  free->audio->PlayOneShot(clip->second);
  if (sfxPlayed) sfxPlayed(clipName);
}

// The cheap refusals come first: setting, throttle, then a free source. With a gap of 0.05, a hit
// at 1.00 plays, one at 1.03 is dropped and one at 1.06 plays.
void AudioManager::PlayBulletHitSfx(int unitIndex, float prefVolume, std::string_view customClip) {
  if (!PrefsManager::Bool(PrefsManager::SFX_ACTIVE_SETTING)) return;
  const double now = runtime().time().time();
  if (now - lastSoundTime < settings_.minSoundTimeDifference) return;
  Sound* free = nullptr;
  for (auto& s : sfxBattleSourceList_)
    if (!s.audio->isPlaying()) { free = &s; break; }
  if (!free) return;
  std::string name(customClip);
  if (name.empty()) {
    switch (static_cast<UnitName>(unitIndex)) {
      case UnitName::FIRE_DRAGON: name = "hit_fireball_0"; break;
      case UnitName::BOLT: name = "hit_electric"; break;
      case UnitName::ICE: name = "hit_snowball"; break;
      case UnitName::DRACOOLA: name = "hit_bite_0"; break;
      default: name = "hit_physical_0"; break;
    }
    // Names ending in "_0" are families of variants: drawing 2 turns "hit_bite_0" into
    // "hit_bite_02". A custom clip name never gets a number.
    if (name.ends_with("_0")) name += std::to_string(runtime().random().Range(1, 4));
  }
  auto clip = audioClipDictionary.find(name);
  if (clip == audioClipDictionary.end() || !clip->second) {
    platform::log::Warn("AudioManager: no clip '{}'", name);
    return;
  }
  free->type = SFX::Battle;
  free->audio->SetLoop(false);
  free->audio->SetVolume(settings_.volumeBooster * (prefVolume != 0 ? prefVolume : 0.2f));
  PlayPitched(runtime().random().Range(-2.5f, 2.5f), *free->audio, clip->second);
  // Recorded only once a sound has played, so a hit with no free source or no clip does not use up
  // the interval.
  lastSoundTime = now;
}

// The amount counts tenths of pitch: -2.5 gives 0.75 and 2.5 gives 1.25.
void AudioManager::PlayPitched(float amount, platform::audio::AudioSource& source,
                               std::shared_ptr<const platform::audio::AudioClip> clip) {
  source.SetPitch(1.0f + amount / 10.0f);
  source.PlayOneShot(std::move(clip));
}

void AudioManager::StopAllSound() {
  for (auto& s : sfxSourceList_) s.audio->Stop();
  if (menuMusic_) menuMusic_->Stop();
  if (battleMusic_) battleMusic_->Stop();
}

// The slot is erased after stopping, so a second call finds nothing and does nothing.
void AudioManager::StopTemporaryCacheClip(CachedSFX slot) {
  auto it = sfxTempCache.find(slot);
  if (it == sfxTempCache.end() || !it->second) return;
  it->second->Stop();
  sfxTempCache.erase(it);
}

platform::audio::AudioSource* AudioManager::tempCacheSource(CachedSFX slot) const {
  auto it = sfxTempCache.find(slot);
  return it == sfxTempCache.end() ? nullptr : it->second;
}

// The first clip registered under a name stays; a later one is ignored until the dictionary is
// cleared. The two music names also attach the clip to their source.
void AudioManager::AddClipToDictionary(const std::string& clipName,
                                       std::shared_ptr<const platform::audio::AudioClip> audioClip) {
  if (!audioClip || audioClipDictionary.count(clipName)) return;
  audioClipDictionary.emplace(clipName, audioClip);
  if (clipName == "music_lobby" && menuMusic_) menuMusic_->SetClip(audioClip);
  if (clipName == "music_battle" && battleMusic_) battleMusic_->SetClip(audioClip);
}

bool AudioManager::CheckAudioExist(std::string_view clipName) const {
  return audioClipDictionary.find(clipName) != audioClipDictionary.end();
}

void AudioManager::AddClickAudioClip() {
  if (!CheckAudioExist("click") && settings_.clickAudio) AddClipToDictionary("click", settings_.clickAudio);
}

// The click from the settings goes in before the built-in clips, so it wins over a built-in clip
// of the same name.
void AudioManager::ClearAudioClipDictionary() {
  audioClipDictionary.clear();
  AddClickAudioClip();
  for (const auto& [name, clip] : builtInClips_) AddClipToDictionary(name, clip);
}

std::shared_ptr<const platform::audio::AudioClip> AudioManager::GetAudioClip(std::string_view clipName) {
  // Clip names come from data; only plain names, never a path.
  if (clipName.empty() || clipName.find_first_of("/\\") != std::string_view::npos || clipName.find("..") != std::string_view::npos) {
    platform::log::Warn("AudioManager: '{}' is not a clip name", clipName);
    return nullptr;
  }
  const auto root = settings_.resourceRoot.empty() ? runtime().dataPath() : settings_.resourceRoot;
  return Output().LoadClip(root / "Sounds" / (std::string(clipName) + ".wav"));
}

int AudioManager::RegisterBuiltInClips() {
  const auto root = settings_.resourceRoot.empty() ? runtime().dataPath() : settings_.resourceRoot;
  std::error_code ec;
  int registered = 0;
  for (const auto& entry : std::filesystem::directory_iterator(root / "Sounds", ec)) {
    // A name already registered is skipped and is not added to builtInClips_ either.
    if (entry.path().extension() != ".wav" || CheckAudioExist(entry.path().stem().string())) continue;
    const std::string name = entry.path().stem().string();
    if (auto clip = GetAudioClip(name)) {
      // Must stay ahead of the next line, which moves the clip away.
      builtInClips_.emplace(name, clip);
      AddClipToDictionary(name, std::move(clip));
      ++registered;
    }
  }
  // When the folder cannot be opened, the loop runs zero times and the result is 0.
  if (ec) platform::log::Warn("AudioManager: no clip folder under {}: {}", root.string(), ec.message());
  return registered;
}

}  // namespace core
