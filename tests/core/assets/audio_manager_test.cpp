/*
 * Drives an AudioManager against a silent output, checking which requests take a source, at what
 * volume, and which are dropped. The AudioTest fixture builds a runtime, provides the output as a
 * service, then adds the preferences and audio components. Tests request sounds, step the runtime
 * to move playback on, and read the output's play count and the manager's source lists. The last
 * test skips the fixture and compares clip names found in source text with the clips registered
 * from the data folder.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

#include "core/assets/audio_manager.h"
#include "core/prefs_manager.h"
#include "core/service.h"
#include "platform/audio/silent_output.h"
#include "platform/base/settings_store.h"
#include "platform/engine/runtime.h"
#include "tests/support/source_files.h"

namespace core {
namespace {

using platform::audio::AudioClip;
using platform::engine::Runtime;

// The folder name holds the process id, so test processes running side by side do not share one.
// Tests in one process do share it, which is why each removes it at the end.
platform::engine::RuntimeOptions TempDataOptions() {
  platform::engine::RuntimeOptions options;
  options.dataPath = std::filesystem::temp_directory_path() / ("core_audio_" + std::to_string(::getpid()));
  std::filesystem::create_directories(options.dataPath);
  options.randomSeed = 7;
  return options;
}

// The scope refers to the runtime, so the runtime must be declared first: members are built in
// this order and destroyed in reverse.
struct AudioTest : ::testing::Test {
  Runtime runtime{TempDataOptions()};
  Runtime::Scope scope{runtime};
  std::shared_ptr<platform::audio::SilentAudioOutput> output;
  PrefsManager* prefs = nullptr;
  AudioManager* audio = nullptr;

  void SetUp() override {
    // The output reads the runtime's unscaled clock, so a test ends a clip by calling Step, with
    // no real waiting.
    output = std::make_shared<platform::audio::SilentAudioOutput>([this] { return runtime.time().unscaledTime(); });
    Service<platform::audio::AudioOutput>::Provide(runtime, output);
    runtime.settings().DeleteAll();
    prefs = runtime.CreateGameObject("prefs")->AddComponent<PrefsManager>();
    AudioManager::Settings settings;
    // With two sources per pool, a third overlapping sound already finds the pool full.
    settings.SourcePool = 2;
    settings.BattleSourcePool = 2;
    settings.minSoundTimeDifference = 0.1f;
    settings.clickAudio = Clip("click");
    audio = runtime.CreateGameObject("audio")->AddComponent<AudioManager>(settings);
    // These clips enter the dictionary by name, while "click" comes in through the settings, a
    // difference the clearing check below relies on.
    for (const char* name : {"error", "boss_sumo_attack", "music_battle", "hit_electric", "hit_physical_01",
                             "hit_physical_02", "hit_physical_03"})
      audio->AddClipToDictionary(name, Clip(name));
  }
  static std::shared_ptr<const AudioClip> Clip(const char* name, float length = 1.0f) {
    return std::make_shared<AudioClip>(AudioClip{name, length});
  }
  // Runs while the members still exist, so the path can be read from the runtime.
  void TearDown() override { std::filesystem::remove_all(runtime.dataPath()); }
  int PlayingGeneral() const {
    int n = 0;
    for (const auto& s : audio->sfxSourceList()) n += s.audio->isPlaying();
    return n;
  }
};

TEST_F(AudioTest, FullPoolDropsAndUnknownClipsAreSilent) {
  // Told only of the sounds a source took: a dropped one is not a sound played.
  int told = 0;
  audio->sfxPlayed = [&](std::string_view clip) { told += clip == "error"; };
  audio->PlaySfx("error", SFX::Error);
  audio->PlaySfx("error", SFX::Error);
  EXPECT_EQ(PlayingGeneral(), 2);
  EXPECT_FLOAT_EQ(audio->sfxSourceList()[0].audio->volume(), 0.015f);
  audio->PlaySfx("error", SFX::Error, 0.5f);  // pool full: dropped, not queued
  EXPECT_EQ(output->playCount(), 2);
  EXPECT_EQ(told, 2);
  // 60 steps of 0.02 make 1.2 seconds, longer than the 1 second clips.
  for (int i = 0; i < 60; ++i) runtime.Step(0.02f);  // the clips end
  EXPECT_EQ(PlayingGeneral(), 0);
  // Both sources are free again here, so a full pool cannot be why the counts stay at 2 through
  // the next three requests.
  audio->PlaySfx("nope", SFX::Menu);
  audio->PlaySfx("error", SFX::Battle);  // refused category
  audio->SetReconnectionSoundPhase(true);
  audio->PlaySfx("error", SFX::Error);
  EXPECT_EQ(output->playCount(), 2);
  EXPECT_EQ(told, 2);
  audio->SetReconnectionSoundPhase(false);
  audio->ClearAudioClipDictionary();
  EXPECT_TRUE(audio->CheckAudioExist("click"));
  EXPECT_FALSE(audio->CheckAudioExist("error"));
  EXPECT_EQ(audio->GetAudioClip("../secrets"), nullptr);
}

TEST_F(AudioTest, MusicRuleAndBossSlot) {
  // With music off the track still plays, at volume 0, so switching music on only has to raise the
  // volume.
  prefs->SetBool(PrefsManager::MUSIC_ACTIVE_SETTING, false);
  audio->PlaySfx("music_battle", SFX::BattleLoop);
  auto* battle = audio->backgroundBattleMusicAudioSource();
  EXPECT_TRUE(battle->isPlaying());
  EXPECT_EQ(battle->volume(), 0.0f);
  prefs->SetBool(PrefsManager::MUSIC_ACTIVE_SETTING, true);
  const int plays = output->playCount();
  audio->ToggleMusic();
  EXPECT_FLOAT_EQ(battle->volume(), 0.5f);
  EXPECT_EQ(output->playCount(), plays);  // not restarted

  // The second play takes another source and the slot with it. The first sound goes on, but
  // stopping the slot no longer reaches it.
  audio->PlaySfx("boss_sumo_attack", SFX::BossSpell, 0, CachedSFX::UserBossAttack);
  auto* first = audio->tempCacheSource(CachedSFX::UserBossAttack);
  audio->PlaySfx("boss_sumo_attack", SFX::BossSpell, 0, CachedSFX::UserBossAttack);
  auto* second = audio->tempCacheSource(CachedSFX::UserBossAttack);
  ASSERT_NE(first, second);
  audio->StopTemporaryCacheClip(CachedSFX::UserBossAttack);
  EXPECT_FALSE(second->isPlaying());
  EXPECT_TRUE(first->isPlaying());
  EXPECT_EQ(audio->tempCacheSource(CachedSFX::UserBossAttack), nullptr);
}

TEST_F(AudioTest, BulletHitsAreThrottledAndSurviveStopAll) {
  audio->PlayBulletHitSfx(3);  // BOLT
  audio->PlayBulletHitSfx(3);  // too soon
  EXPECT_EQ(output->playCount(), 1);
  // 0.15 seconds exceeds the 0.1 minimum gap, so the next hit is accepted.
  runtime.Step(0.15f);
  audio->PlayBulletHitSfx(1);  // ARCHER: a hit_physical_0N variant
  EXPECT_EQ(output->playCount(), 2);
  const auto& hit = *audio->sfxBattleSourceList()[0].audio;
  EXPECT_GE(hit.pitch(), 0.75f);
  EXPECT_LE(hit.pitch(), 1.25f);
  EXPECT_FLOAT_EQ(hit.volume(), 0.2f);
  audio->StopAllSound();
  EXPECT_TRUE(hit.isPlaying());

  prefs->SetBool(PrefsManager::SFX_ACTIVE_SETTING, false);
  runtime.Step(0.15f);
  audio->PlayBulletHitSfx(3);
  audio->PlaySfx("error", SFX::Error);  // source taken, nothing heard
  EXPECT_EQ(output->playCount(), 2);
}

// Every clip name the client's code plays, as a literal, and every numbered
// family the sound service and the battle build at run time, is a clip of
// data/Sounds that the built-in registration loads.
TEST(AudioClips, ShippedClipsCoverEverySoundTheClientPlays) {
  Runtime runtime{TempDataOptions()};
  Runtime::Scope scope{runtime};
  AudioManager::Settings settings;
  settings.resourceRoot = test_support::SourcePath("data");
  auto* shipped = runtime.CreateGameObject("audio")->AddComponent<AudioManager>(settings);
  // The run-time names come to 22: 2 tracks, 8 monster deaths and 4 families of 3.
  std::set<std::string> names = {"music_lobby", "music_battle"};
  for (int i = 1; i <= 8; ++i) names.insert("monster_death_0" + std::to_string(i));
  for (int i = 1; i <= 3; ++i)
    for (const char* family : {"hit_fireball_0", "hit_bite_0", "hit_physical_0", "hit_freeze_0"})
      names.insert(family + std::to_string(i));
  // The name must be followed by a comma or closing bracket, so a literal joined to a number with
  // + is not collected. Nothing anchors the start, so any function whose name ends in Sound also
  // matches.
  const std::regex call(R"re((?:Sound|PlaySfx|PlaySound|playSound)\("([a-z0-9_]+)"\s*[,)])re");
  int filesRead = 0;
  for (const char* folder : {"battle", "client", "core", "menu", "meta", "network"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(test_support::SourcePath(folder))) {
      if (entry.path().extension() != ".cpp") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      // The regex iterators point into this string, so it must be a named variable that outlives
      // the loop.
      const std::string body = text.str();
      ++filesRead;
      for (std::sregex_iterator m(body.begin(), body.end(), call), end; m != end; ++m) names.insert((*m)[1]);
    }
  }
  // Guards against an empty scan, which would let the final loop pass with little checked. More
  // than 40 names means at least 19 literals beyond the 22 built above.
  ASSERT_GT(filesRead, 100);
  ASSERT_GT(names.size(), 40u);  // the families and the literal names found
  EXPECT_GE(shipped->RegisterBuiltInClips(), 40);
  for (const std::string& name : names) EXPECT_TRUE(shipped->CheckAudioExist(name)) << name;
  std::filesystem::remove_all(runtime.dataPath());
}

}  // namespace
}  // namespace core
