// The battle sounds the phone plays from what its copy of the match shows:
// the bosses' spell sounds and the hits on the enemies. The phones run no
// attack loop and no boss timers of their own; a boss's cast reaches them as
// the server's remote call (the boss pauses to cast), and a hit as the
// enemy's synchronised health going down. Both play through the audio
// manager; a Runtime without one is silent.
#pragma once

#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "core/assets/audio_manager.h"
#include "platform/engine/ref.h"

namespace battle::enemies {
class ActiveTargets;
class Boss;
}  // namespace battle::enemies
namespace battle::flow {
class MatchScene;
}

namespace battle::screen {

// A boss spell's sound: clip, volume and how long into the cast it starts.
struct BossSpellSound {
  std::string_view clip;
  float volume = 0;
  float delay = 0;
};
// By spell index (a boss index); a spell without a sound gives an empty clip.
BossSpellSound BossSpellSoundOf(int spellIndex);

class BossSpellSounds {
 public:
  // Follows the bosses of both sides' lists (`localPlayerIndex`'s boss plays
  // under the user's cached slot, the other under the opponent's): a cast
  // that starts plays its spell's sound, at once or after its delay; a boss
  // that left its list dead stops its slot's sound. `now`: game seconds.
  void Sync(const enemies::ActiveTargets* targets, int localPlayerIndex, double now);

 private:
  struct Seen {
    platform::engine::Ref<enemies::Boss> boss;
    int side = 0;
    bool casting = false;
  };
  struct Pending {
    const enemies::Boss* boss = nullptr;
    double at = 0;
    BossSpellSound sound;
    core::CachedSFX slot = core::CachedSFX::None;
  };
  static void Play(const BossSpellSound& sound, core::CachedSFX slot);
  std::map<const enemies::Boss*, Seen> seen_;
  std::vector<Pending> pending_;
};

// One drop of an enemy's health as the phone saw it.
struct EnemyHit {
  int side = 0;  // the player whose path the enemy walks
  int enemyId = -1;
};

// The hit sound of a unit kind, at the volume of a bullet's hit: the
// local player's hits, and the opponent's while the local path is empty.
// How often they sound is the audio manager's (one per minimum gap).
class HitSounds {
 public:
  static constexpr float HIT_VOLUME = 0.07f;
  void Play(flow::MatchScene& scene, const std::vector<EnemyHit>& hits, int localPlayerIndex);
  // The kind whose hit it most likely is: the unit of the enemy's side that
  // the server says aims at it, else that side's latest published shot, else
  // none (-1: the plain physical hit).
  static int HitKind(flow::MatchScene& scene, int board, int enemyId);
};

}  // namespace battle::screen
