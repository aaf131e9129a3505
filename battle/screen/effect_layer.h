// The phone's one pooled effect layer over the board. Every effect object
// the client's spawn front hands out is drawn here at the point the spawn
// front placed it: a tag with a look of its own (kind_effects.h,
// battle_effects.h) plays that look, every other tag a composed one (its
// catalogue art "fx_" + tag when the catalogue has it, else a coloured
// burst, ring or glyph), and the objects other views draw (traps, bombs,
// stones, stars, magnets, enemy deaths, boss start and death) are left to
// them. The phones run no attack loop and the match leaves some effects to
// the presentation, so the layer also reads the client's boards each frame
// and starts the effects their changes stand for: freeze ice, shields, the
// execution slash, the Clock's slow, the Voodoo witch's hit, and the area
// blasts of Fire Dragon, Paladin, the dwarves, Blackjack and Ranked
// Officer on each new attack the server publishes, at the enemy it aims at. It also keeps the
// small per-slot state badges the unit drawing has no look for (hacked,
// cursed, awakened, a protection shield). It decides nothing.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "platform/base/math.h"
#include "battle/screen/kind_effects.h"

namespace battle::flow {
class MatchScene;
}
namespace platform::ui {
class RectTransform;
class Text;
}
namespace battle::units {
enum class SpellFamily : uint8_t;
}

namespace battle::screen {

class EffectPool;

// A composed look: a shape, its tint and a glyph, played for a time.
enum class FxShape { Burst, Ring, Sparkle, Glyph };
struct ComposedLook {
  const char* tag;
  FxShape shape;
  platform::Color colour;
  const char* glyph;  // drawn over the shape when there is no art
  float seconds;
};
// The composed looks, by spawn-front tag.
const ComposedLook* FindComposedLook(const std::string& tag);
// Tags whose objects another view of the screen draws.
bool DrawnElsewhere(const std::string& tag);
// The catalogue key of a tag's art.
std::string EffectArtKey(const std::string& tag);
// The tag's art key when the catalogue of the layer's Runtime has it, else
// empty (the caller draws its composed look).
std::string EffectArt(platform::ui::RectTransform* layer, const std::string& tag);

// The spawn-front tag of a spell flight's rocket.
const char* RocketTag(units::SpellFamily family);
// A rocket's flying body wears its tag's art, else its composed tint.
void DressRocket(EffectPool& pool, RocketEffect& rocket, const std::string& tag);

// A pooled composed look: grows in, fades out and returns to its pool.
class ComposedEffectVFX : public PooledEffect {
 public:
  using PooledEffect::PooledEffect;
  platform::ui::Image* image = nullptr;
  platform::ui::Text* glyph = nullptr;
  SpriteAnimator* animator = nullptr;  // the shape's frames, when it has some
  platform::Color colour = platform::Color::white();  // the image's own tint
  std::string tag;
  void Play(float seconds);
  bool playing() const { return life_.IsActive(); }

 protected:
  void OnDisable() override { life_.Kill(); }

 private:
  platform::tween::Tween life_;
};

class EffectLayer {
 public:
  // The per-slot badges, in their order on the slot.
  enum Badge { Hacked, Cursed, Awakened, Shielded, BadgeCount };

  explicit EffectLayer(EffectPool& pool);
  EffectLayer(const EffectLayer&) = delete;
  EffectLayer& operator=(const EffectLayer&) = delete;

  // Plays the effect of `tag` whose object stands at `at` (the spawn
  // front's placement already added). Returns the drawn object; null for a
  // tag drawn elsewhere or one with no look at all.
  platform::engine::GameObject* Play(const std::string& tag, platform::Vector3 at);
  // Starts the effects the client's boards changed into since the last
  // frame and keeps the badges on their units. `localPlayerIndex`: the
  // phone's own player (its boards are views, its enemies players);
  // `playing`: the match plays (no blast is drawn outside play).
  void Sync(flow::MatchScene& scene, int localPlayerIndex, bool playing);

  int played() const { return played_; }
  int played(const std::string& tag) const {
    auto it = playedByTag_.find(tag);
    return it == playedByTag_.end() ? 0 : it->second.count;
  }
  // The object the last Play of the tag drew (it may be back in its pool).
  platform::engine::GameObject* lastPlayed(const std::string& tag) const {
    auto it = playedByTag_.find(tag);
    return it == playedByTag_.end() ? nullptr : it->second.last;
  }
  // The badge of a slot, or null before the first Sync.
  platform::engine::GameObject* badge(int board, int tower, Badge which) const;

 private:
  struct Slot {
    bool frozen = false, shielded = false, targeted = false, clocked = false, voodoo = false;
    int kind = -1;
    double lastAttack = 0;
    platform::engine::GameObject* root = nullptr;
    std::array<platform::engine::GameObject*, BadgeCount> badges{};
  };
  void BuildBadges();
  void SyncBlast(flow::MatchScene& scene, int board, const units::Unit& unit, Slot& slot, double attack,
                 int targetId, int localPlayerIndex, bool playing);
  EffectPool& pool_;
  std::array<std::array<Slot, 15>, 2> slots_{};
  bool built_ = false;
  int played_ = 0;
  struct Played {
    int count = 0;
    platform::engine::GameObject* last = nullptr;
  };
  platform::engine::GameObject* Record(const std::string& tag, platform::engine::GameObject* go);
  std::map<std::string, Played> playedByTag_;
};

}  // namespace battle::screen
