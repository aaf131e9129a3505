// AudioManager: the single sound service. Two music sources (menu and battle
// loops), a general pool and a battle pool of effect sources made once at
// creation and reused, clips registered by name, and the volume of each sound
// category. Bullet hits take their own throttled, pitch-varied path on the
// battle pool. The settings "musicActiveSetting" and "sfxActiveSetting" (read
// through PrefsManager at each use) switch music and effects.
//
// Sound goes to the Runtime's audio output (Service<AudioOutput>), or to a
// silent output when none is provided (tests, the match server). Every
// unplayable request (unknown clip, busy pool, effects off, reconnection
// phase, throttle) ends silently; an unknown clip is logged.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/singleton.h"
#include "platform/audio/audio_output.h"

namespace core {

enum class SFX : int32_t {
  None = 0, Battle = 1, Menu = 2, MenuLoop = 3, BattleLoop = 4, Error = 5, Merge = 6, Summon = 7,
  HeroSpell = 8, DamageFlash = 9, PopUp = 10, Trap = 11, ShieldBreak = 12, FreezeEffect = 13,
  UnitClicked = 14, EnemyDeath = 15, BossSpell = 16,
};

enum class CachedSFX : int32_t { None = 0, UserBossAttack = 1, OpponentBossAttack = 2 };

// One pooled effect source and the category it last played.
struct Sound {
  SFX type = SFX::None;
  std::unique_ptr<platform::audio::AudioSource> audio;
};

class AudioManager : public GenericSingletonClass<AudioManager> {
 public:
  // The values set in the editor.
  struct Settings {
    float volumeBooster = 1.0f;
    float minSoundTimeDifference = 0.05f;  // seconds of game time
    int SourcePool = 12;
    int BattleSourcePool = 6;
    float menuMusicVolume = 0.5f;
    float battleMusicVolume = 0.5f;
    // Folder holding "Sounds/<name>.wav"; empty: the Runtime's data folder.
    std::filesystem::path resourceRoot;
    std::shared_ptr<const platform::audio::AudioClip> clickAudio;
  };

  AudioManager() = default;
  explicit AudioManager(Settings settings) : settings_(std::move(settings)) {}

  // Category volume factor; 0 for None (not playable).
  static float VolumeFactor(SFX type);

  // Plays a sound of a category; a non-zero prefVolume replaces the factor.
  // MenuLoop and BattleLoop apply the music rule and restart that loop.
  // None and Battle are refused (logged).
  void PlaySfx(std::string_view clipName, SFX type, float prefVolume = 0, CachedSFX tempCacheType = CachedSFX::None);
  // The hit sound of a bullet of unit kind `unitIndex`, or `customClip`.
  void PlayBulletHitSfx(int unitIndex, float prefVolume = 0, std::string_view customClip = {});
  static void PlayPitched(float amount, platform::audio::AudioSource& pitchedAudioSource,
                          std::shared_ptr<const platform::audio::AudioClip> clip);
  // Music rule: audible loops when music is on, volume 0 when off; loops keep playing.
  void ToggleMusic();
  // Stops the general pool and both music sources (not the battle pool).
  void StopAllSound();
  void StopTemporaryCacheClip(CachedSFX tempCacheType);
  void AddClipToDictionary(const std::string& clipName, std::shared_ptr<const platform::audio::AudioClip> audioClip);
  bool CheckAudioExist(std::string_view clipName) const;
  void AddClickAudioClip();
  // Removes every clip, then registers "click" again and the game's own
  // clips when RegisterBuiltInClips has loaded them: a cleared download
  // takes only what it brought.
  void ClearAudioClipDictionary();
  // Loads "Sounds/<clipName>.wav" from the resources; null (logged) when
  // missing or when the name is not a plain file name.
  std::shared_ptr<const platform::audio::AudioClip> GetAudioClip(std::string_view clipName);
  // Registers every "Sounds/<name>.wav" of the resources under its name (the
  // game's own clips, shipped in the data folder); returns how many. They
  // stay registered through ClearAudioClipDictionary.
  int RegisterBuiltInClips();
  void SetReconnectionSoundPhase(bool active) { reconnectionPhase = active; }
  // Told each effect PlaySfx hands to a source (one dropped with every
  // source busy, or with effects off, is not): a recording's scan looks
  // for these.
  std::function<void(std::string_view clipName)> sfxPlayed;

  // For tools and tests.
  const std::vector<Sound>& sfxSourceList() const { return sfxSourceList_; }
  const std::vector<Sound>& sfxBattleSourceList() const { return sfxBattleSourceList_; }
  platform::audio::AudioSource* backgroundMenuMusicAudioSource() const { return menuMusic_.get(); }
  platform::audio::AudioSource* backgroundBattleMusicAudioSource() const { return battleMusic_.get(); }
  platform::audio::AudioSource* tempCacheSource(CachedSFX slot) const;

 protected:
  void Awake() override;

 private:
  platform::audio::AudioOutput& Output();

  Settings settings_;
  std::unique_ptr<platform::audio::AudioOutput> ownOutput_;
  platform::audio::AudioOutput* output_ = nullptr;
  std::unique_ptr<platform::audio::AudioSource> menuMusic_, battleMusic_;
  std::vector<Sound> sfxSourceList_, sfxBattleSourceList_;
  std::map<std::string, std::shared_ptr<const platform::audio::AudioClip>, std::less<>> audioClipDictionary;
  std::map<std::string, std::shared_ptr<const platform::audio::AudioClip>, std::less<>> builtInClips_;
  std::map<CachedSFX, platform::audio::AudioSource*> sfxTempCache;
  bool reconnectionPhase = false;
  double lastSoundTime = -1e9;
  float menuLoopCachedVolume = 0, battleLoopCachedVolume = 0;
};

}  // namespace core
