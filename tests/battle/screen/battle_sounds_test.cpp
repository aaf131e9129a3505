// The phone's boss and hit sounds over a real bot match: each clip asked of
// the audio manager, as its sources play it.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "battle/enemies/active_targets.h"
#include "battle/enemies/boss.h"
#include "battle/enemies/enemy.h"
#include "battle/enemies/spawner.h"
#include "battle/flow/base_game_manager.h"
#include "battle/screen/battle_session.h"
#include "battle/screen/battle_sounds.h"
#include "battle/units/unit.h"
#include "battle/units/unit_manager.h"
#include "core/assets/audio_manager.h"
#include "core/prefs_manager.h"
#include "core/service.h"
#include "platform/audio/silent_output.h"
#include "platform/base/settings_store.h"
#include "platform/engine/object.h"
#include "tests/battle/screen/bot_match_screen.h"
#include "tests/support/source_files.h"

namespace battle::screen {
namespace {

namespace audio = platform::audio;
namespace B = enemies::BossIndex;

// The silent output, with every clip a source starts written down by name.
class RecordingOutput final : public audio::AudioOutput {
 public:
  // The clock is handed on to the silent output, which makes the real sources and loads the clips;
  // this class adds nothing but the log.
  explicit RecordingOutput(audio::SilentAudioOutput::Clock clock) : silent_(std::move(clock)) {}
  std::unique_ptr<audio::AudioSource> CreateSource() override {
    // Each source gets the same log, so a clip is written down whichever source starts it.
    return std::make_unique<Source>(silent_.CreateSource(), played);
  }
  std::shared_ptr<const audio::AudioClip> LoadClip(const std::filesystem::path& file) override {
    return silent_.LoadClip(file);
  }
  // Shared with the sources, so the list stays valid for a source that outlives this output. Names
  // are appended in the order of the starts and nothing clears them during a test.
  std::shared_ptr<std::vector<std::string>> played = std::make_shared<std::vector<std::string>>();

 private:
  class Source final : public audio::AudioSource {
   public:
    Source(std::unique_ptr<audio::AudioSource> inner, std::shared_ptr<std::vector<std::string>> log)
        : inner_(std::move(inner)), log_(std::move(log)) {}
    void SetClip(std::shared_ptr<const audio::AudioClip> c) override { inner_->SetClip(std::move(c)); }
    std::shared_ptr<const audio::AudioClip> clip() const override { return inner_->clip(); }
    void Play() override {
      // A source without a clip logs nothing, since it has no name to give. A second Play of the
      // same clip adds a second entry, which lets the tests count repeats.
      if (inner_->clip()) log_->push_back(inner_->clip()->name);
      inner_->Play();
    }
    void PlayOneShot(std::shared_ptr<const audio::AudioClip> c) override {
      // The name has to be read before the next line moves the pointer away.
      if (c) log_->push_back(c->name);
      inner_->PlayOneShot(std::move(c));
    }
    void Stop() override { inner_->Stop(); }
    bool isPlaying() const override { return inner_->isPlaying(); }
    void SetVolume(float v) override { inner_->SetVolume(v); }
    float volume() const override { return inner_->volume(); }
    void SetPitch(float p) override { inner_->SetPitch(p); }
    float pitch() const override { return inner_->pitch(); }
    void SetLoop(bool l) override { inner_->SetLoop(l); }
    bool loop() const override { return inner_->loop(); }

   private:
    std::unique_ptr<audio::AudioSource> inner_;
    std::shared_ptr<std::vector<std::string>> log_;
  };
  audio::SilentAudioOutput silent_;
};

// Runs a bot match with a server side and a client side. The tests change the server's state
// inside a Runtime::Scope, then step frames until the client shows the result, and read the sounds
// from the recorded log or from the audio manager's cached slots.
class BattleSoundsTest : public match_screen::BotMatchScreen {
 protected:
  void SetUp() override {
    output = std::make_shared<RecordingOutput>([this] { return runtime.time().unscaledTime(); });
    core::Service<audio::AudioOutput>::Provide(runtime, output);
    // Settings left by an earlier run could otherwise switch the sound effects off; the assertion
    // on SFX_ACTIVE_SETTING below relies on the default.
    runtime.settings().DeleteAll();
    auto* prefs = runtime.CreateGameObject("prefs")->AddComponent<core::PrefsManager>();
    platform::engine::Object::DontDestroyOnLoad(&prefs->gameObject());
    core::AudioManager::Settings settings;
    settings.resourceRoot = test_support::SourcePath("data");
    audioManager = runtime.CreateGameObject("audio")->AddComponent<core::AudioManager>(settings);
    platform::engine::Object::DontDestroyOnLoad(&audioManager->gameObject());
    // With no clips registered, the tests that expect silence would pass without proving anything.
    ASSERT_GT(audioManager->RegisterBuiltInClips(), 0);
    ASSERT_TRUE(core::PrefsManager::Bool(core::PrefsManager::SFX_ACTIVE_SETTING));
    // The match needs some frames to start, so the wait is bounded at 300; on a timeout the
    // match's own failure text is printed.
    ASSERT_TRUE(FramesUntil([&] { return session->match().stage() == LocalBotMatch::Stage::Playing; }, 300))
        << session->match().failure();
    ASSERT_TRUE(FramesUntil([&] { return session->match().serverManager()->IsPlaying.Get(); }, 300));
    // The index is 0 or 1, and the tests reach the other side as 1 - local.
    local = session->match().LocalPlayerIndex();
  }
  // Counts every start since SetUp whose clip name begins with the prefix, so "hit_" covers all
  // hit clips. To judge a single stretch of time, compare the count before and after it.
  int Played(std::string_view prefix) const {
    int n = 0;
    for (const std::string& clip : *output->played) n += clip.starts_with(prefix) ? 1 : 0;
    return n;
  }
  // The client's boss on a player's path, once it shows.
  enemies::Boss* ClientBoss(int player) {
    // Returns the first boss on the path, or null when there is none. The tests ask again each
    // time instead of keeping the pointer, because the client's boss goes away once it is killed.
    for (const enemies::EnemyEntry& e : session->match().clientScene().targets()->EnemyList(player))
      if (e.enemy && e.enemy->IsBoss()) return dynamic_cast<enemies::Boss*>(e.enemy);
    return nullptr;
  }
  enemies::Enemy* SpawnServerBoss(int player, int bossIndex) {
    // The scope lasts until the function returns, so both the index change and the spawn happen
    // under the server's runtime.
    platform::engine::Runtime::Scope server(session->match().serverRuntime());
    // The index must be set first: SpawnBoss is given the player but not which boss to make.
    session->match().serverManager()->currentBossIndex.Set(bossIndex);
    return session->match().serverScene().spawner()->SpawnBoss(player, 0);
  }
  // A kill as a unit's hit makes it, on the server.
  void Kill(enemies::Enemy& enemy) {
    platform::engine::Runtime::Scope server(session->match().serverRuntime());
    // One more than the health left, so the blow is deadly at whatever health the enemy has.
    enemy.UpdateHealth(enemy.Health() + 1, local, false, true, -1, "", false, false, 0, 0, 0, false);
  }
  // Null when the slot holds no source, which is how the tests see that a sound was stopped.
  platform::audio::AudioSource* Slot(core::CachedSFX slot) const { return audioManager->tempCacheSource(slot); }

  std::shared_ptr<RecordingOutput> output;
  core::AudioManager* audioManager = nullptr;
  int local = 0;
};

TEST(BossSpellSoundTable, EachSpellWithASoundHasItsClipVolumeAndDelay) {
  struct Case {
    int spell;
    std::string_view clip;
    float volume, delay;
  };
  // The rows with an empty clip are bosses whose spell has no sound; -1 stands for an index that
  // is no boss at all and must give the same empty result.
  const Case cases[] = {
      {B::RocketLauncher, "boss_rocklauncher_attack", 0.27f, 1.24f}, {B::Sumo, "boss_sumo_attack", 0.2f, 0},
      {B::Magician, "boss_magician_attack", 0.2f, 0},                {B::SwitchWitch, "boss_switchwitch_attack", 0.2f, 0},
      {B::SleepingBeauty, "boss_sleepingbeauty_attack", 0.16f, 0},   {B::TrojanUnicorn, "", 0, 0},
      {B::Ghost, "", 0, 0},  {B::PuppeteerBoss, "", 0, 0},  {-1, "", 0, 0},
  };
  for (const Case& c : cases) {
    const BossSpellSound s = BossSpellSoundOf(c.spell);
    EXPECT_EQ(s.clip, c.clip) << c.spell;
    EXPECT_FLOAT_EQ(s.volume, c.volume) << c.spell;
    EXPECT_FLOAT_EQ(s.delay, c.delay) << c.spell;
  }
}

// The local boss's cast sounds at once under the user's slot; the
// opponent's rocket launcher sounds 1.24 s into its cast under the
// opponent's slot, and its death stops that sound.
TEST_F(BattleSoundsTest, ABossCastPlaysItsSpellSoundUnderItsSidesSlotUntilTheBossDies) {
  SpawnServerBoss(local, B::Sumo);
  ASSERT_TRUE(FramesUntil([&] { return ClientBoss(local) && ClientBoss(local)->IsCasting(); }, 200)) << "no cast";
  EXPECT_EQ(Played("boss_sumo_attack"), 1) << "the frame the cast shows";
  ASSERT_NE(Slot(core::CachedSFX::UserBossAttack), nullptr);
  EXPECT_EQ(Slot(core::CachedSFX::UserBossAttack)->clip()->name, "boss_sumo_attack");
  EXPECT_FLOAT_EQ(Slot(core::CachedSFX::UserBossAttack)->volume(), 0.2f);
  // Further frames of the same match would reveal a sound started again on each frame of the cast.
  Frames(20);
  EXPECT_EQ(Played("boss_sumo_attack"), 1) << "once a cast";

  enemies::Enemy* rocket = SpawnServerBoss(1 - local, B::RocketLauncher);
  ASSERT_TRUE(FramesUntil([&] { return ClientBoss(1 - local) && ClientBoss(1 - local)->IsCasting(); }, 200));
  // Taken on the frame the client first shows the cast, because the delay is measured from there
  // and not from the spawn on the server.
  const double castSeen = runtime.time().time();
  ASSERT_TRUE(FramesUntil([&] { return Played("boss_rocklauncher_attack") > 0; }, 90));
  // Both ends are only seen at whole frames, so the measured delay may be off by a frame at each
  // end.
  EXPECT_NEAR(runtime.time().time() - castSeen, 1.24, 2 * match_screen::kFrame);
  ASSERT_NE(Slot(core::CachedSFX::OpponentBossAttack), nullptr);
  EXPECT_EQ(Slot(core::CachedSFX::OpponentBossAttack)->clip()->name, "boss_rocklauncher_attack");
  // The sound must still be running here, or the empty slot after the kill could just mean that
  // the clip had ended.
  EXPECT_TRUE(Slot(core::CachedSFX::OpponentBossAttack)->isPlaying());
  Kill(*rocket);
  // The kill happens on the server, and the client drops its boss some frames later.
  ASSERT_TRUE(FramesUntil([&] { return ClientBoss(1 - local) == nullptr; }, 60));
  Frames(1);
  EXPECT_EQ(Slot(core::CachedSFX::OpponentBossAttack), nullptr) << "a killed boss's sound stops";
  EXPECT_NE(Slot(core::CachedSFX::UserBossAttack), nullptr) << "the other side's stays";
}

// A killed rocket launcher's sound still to come never plays.
TEST_F(BattleSoundsTest, ABossKilledBeforeItsDelayedSoundStaysSilent) {
  enemies::Enemy* rocket = SpawnServerBoss(local, B::RocketLauncher);
  ASSERT_TRUE(FramesUntil([&] { return ClientBoss(local) && ClientBoss(local)->IsCasting(); }, 200));
  // Three frames into the cast is well short of the 1.24 s delay, so the sound is still pending
  // when the boss dies.
  Frames(3);
  Kill(*rocket);
  Frames(60);
  EXPECT_EQ(Played("boss_rocklauncher_attack"), 0);
}

// The local player's hits sound with the hitting kind's clip; the
// opponent's stay silent while the local path has enemies.
TEST_F(BattleSoundsTest, TheLocalPlayersHitsSoundAndTheOpponentsStaySilentWhileItsPathHasEnemies) {
  auto& client = session->match().clientScene();
  // Only the bot's units fire: every hit is on the opponent's path.
  std::map<const enemies::Enemy*, int> health;
  // Counts drops in health seen from one frame to the next: an enemy going from 100 to 80 adds
  // one, while an enemy seen for the first time is only recorded.
  int opponentHits = 0;
  for (int frame = 0; frame < 900 && opponentHits < 20; ++frame) {
    // Taken anew before each frame, so the check below covers the sounds of that one frame.
    const int before = Played("hit_");
    Frames(1);
    const bool localHasEnemies = client.targets()->EnemyNumber(local) > 0;
    // Frames with an empty local path are left out, as the opponent's hits are not required to be
    // silent then.
    if (localHasEnemies) {
      ASSERT_EQ(Played("hit_"), before) << "frame " << frame;
    }
    for (enemies::Enemy* e : client.targets()->FirstTargets(1 - local, 200)) {
      if (auto it = health.find(e); it != health.end() && e->Health() < it->second && localHasEnemies) ++opponentHits;
      health[e] = e->Health();
    }
  }
  // Without enough real hits the silence checked above would mean nothing.
  ASSERT_GE(opponentHits, 20) << "the bot's units hit its enemies";

  // A fire dragon of the local player's.
  units::UnitManager& server = session->match().serverScene().unitManager(local);
  {
    // The braces end the server scope before the frames are stepped.
    platform::engine::Runtime::Scope scope(session->match().serverRuntime());
    server.GenerateUnit(true, false, false);
  }
  Frames(5);
  // Guards the index 0 used below.
  ASSERT_FALSE(server.board().ActiveUnits().empty());
  {
    platform::engine::Runtime::Scope scope(session->match().serverRuntime());
    // Whatever kind the generated unit turned out to be, it is turned into the dragon, so the clip
    // to expect is known.
    server.ChangeUnit(*server.board().ActiveUnits()[0], static_cast<int>(core::UnitName::FIRE_DRAGON), 1);
  }
  ASSERT_TRUE(FramesUntil([&] { return Played("hit_fireball_0") >= 3; }, 900)) << "no dragon hits sound";
  // The log is never cleared, so this also covers the frames before the dragon appeared.
  EXPECT_EQ(Played("hit_physical_0"), 0) << "the dragon's own clip, not the plain hit";
  for (const std::string& clip : *output->played) {
    if (clip.starts_with("hit_fireball_0")) {
      // The prefix has 14 characters, so the variant digit is at index 14 and the whole name is 15
      // long: hit_fireball_02 passes, hit_fireball_04 fails.
      EXPECT_TRUE(clip.size() == 15 && clip[14] >= '1' && clip[14] <= '3') << clip;
    }
  }
}

}  // namespace
}  // namespace battle::screen
