/*
 * Turns effect tags and frame-to-frame changes on the two boards into objects taken from a shared
 * EffectPool. The constructor registers one factory per composed look, so that Play can later
 * spawn a look by its art key. Play tries a tag's own look first and the composed one second, and
 * Record counts what was really drawn. Sync compares each of the 30 slots with what it stored on
 * the call before, and plays an effect when a state switches on or an attack timer moves. Its
 * first call also builds the badges, which later calls only show, hide and move.
 */
#include "battle/screen/effect_layer.h"

#include <algorithm>
#include <string_view>

#include "battle/abilities/ability_ports.h"
#include "battle/enemies/active_targets.h"
#include "battle/enemies/enemy.h"
#include "battle/enemies/spawner.h"
#include "battle/flow/match_scene.h"
#include "battle/flow/network_attack_sync.h"
#include "battle/screen/battle_effects.h"
#include "battle/screen/unit_gfx.h"
#include "battle/units/networked_unit_manager.h"
#include "battle/units/spell_flights.h"
#include "battle/units/unit.h"
#include "battle/units/unit_manager.h"
#include "core/enums.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ref.h"
#include "platform/engine/runtime.h"
#include "platform/tween/runner.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/sprites.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace battle::screen {

namespace ui = platform::ui;
using core::UnitName;
using platform::Color;
using platform::Vector2;
using platform::Vector3;
using platform::engine::GameObject;
using platform::engine::Ref;

namespace {

// The spawn front's tags with no look of their own on the screen.
constexpr ComposedLook kLooks[] = {
    {"ManaBlockerEffect", FxShape::Ring, {0.4f, 0.55f, 1, 1}, "X", 0.8f},
    {"HBEffect", FxShape::Burst, {1, 0.35f, 0.55f, 1}, "<3", 0.8f},
    {"TSEffect", FxShape::Burst, {1, 0.6f, 0.2f, 1}, "!", 0.8f},
    {"SnowballEffect", FxShape::Burst, {0.85f, 0.95f, 1, 1}, "o", 0.8f},
    {"ArtilleryStrike", FxShape::Burst, {1, 0.45f, 0.15f, 1}, "!", 0.8f},
    {"VodooTravel", FxShape::Sparkle, {0.75f, 0.35f, 0.95f, 1}, "~", 0.8f},
    {"VoodooSplashEffect", FxShape::Burst, {0.6f, 0.25f, 0.85f, 1}, "~", 0.8f},
    {"VoodooTravelCoop", FxShape::Sparkle, {0.55f, 0.75f, 0.95f, 1}, "~", 0.8f},
    {"ChefDemoteEffect", FxShape::Glyph, {1, 0.55f, 0.35f, 1}, "v", 1.0f},
    {"InstakillEffect", FxShape::Glyph, {0.95f, 0.2f, 0.2f, 1}, "X", 0.8f},
    {"ProtectionEffect", FxShape::Ring, {0.5f, 0.8f, 1, 1}, "", 0.8f},
    {"IceFX", FxShape::Ring, {0.7f, 0.92f, 1, 1}, "*", 0.8f},
    {"BoneBreakerEffect", FxShape::Burst, {0.95f, 0.9f, 0.8f, 1}, "/", 0.6f},
    {"StunnedCirclingStars", FxShape::Sparkle, {1, 0.95f, 0.4f, 1}, "***", 1.0f},
    {"FrankeinsteinFX", FxShape::Ring, {0.55f, 1, 0.6f, 1}, "", 0.6f},
    {"WerewolfFX", FxShape::Burst, {1, 0.5f, 0.2f, 1}, "", 0.8f},
    {"VoodooWitchEffect", FxShape::Glyph, {0.7f, 0.3f, 0.9f, 1}, "@", 1.0f},
    {"ArenaProjectile", FxShape::Burst, {0.6f, 0.9f, 0.4f, 1}, "", 0.6f},
    {"PlagueCloud", FxShape::Ring, {0.45f, 0.75f, 0.3f, 0.8f}, "", 2.0f},
    {"Orbiter", FxShape::Sparkle, {0.85f, 0.85f, 0.95f, 1}, "", 0.6f},
};

// Drawn by the enemy, trap and thrown-object views and the damage numbers,
// from what the client's match keeps; the bullets have no look of their own.
constexpr std::string_view kElsewhere[] = {
    "Bullet", "Trap", "Blocker", "BlackHole", "JokerBomb", "NukeDukeBomb", "Magnet", "PoseidonWave",
    "DamageValue", "DamageEffectValue", kEnemyDeathFx, kBossDeathEffect, kBossStartEffect,
    kTrojanHorseDeathEffect, kSleepingBeautyEffect, kSleepingBeautyHeart, "Starfall"};

// The composed looks sit in the pool under their art key, so a tag that
// also has a look of its own elsewhere never shares its objects.
const char* ShapeSprite(FxShape s) {
  // Gives the still sprite a shape starts with; bursts and sparkles are then animated from a
  // sheet. A Glyph look borrows the ring as the backdrop for its text.
  switch (s) {
    case FxShape::Burst: return "fx_burst_2";
    case FxShape::Ring: return "fx_ring";
    case FxShape::Sparkle: return "fx_sparkle_0";
    case FxShape::Glyph: return "fx_ring";
  }
  return "fx_ring";
}

// Null while the pool has no layer, because the catalogue is reached through the layer's runtime.
// Callers must test the result before they look up a key.
ui::SpriteCatalog* Sprites(EffectPool& pool) {
  ui::RectTransform* layer = pool.layer();
  return layer ? &ui::UiSystem::Of(layer->runtime()).sprites() : nullptr;
}

// Marks a pooled object that carries its tag's catalogue art.
class EffectArt : public platform::engine::Behaviour {
 public:
  // The child that carries the art, null until ApplyArt makes it. Keeping it on the pooled object
  // is what stops a reused object from gaining a second child.
  GameObject* art = nullptr;
};

// A tag's catalogue art laid over its own look, made once per pooled object.
void ApplyArt(EffectPool& pool, GameObject& go, const std::string& tag) {
  ui::SpriteCatalog* sprites = Sprites(pool);
  const std::string key = EffectArtKey(tag);
  // Without art for the tag the object keeps the look it was spawned with, and no mark is added.
  if (!sprites || !sprites->Has(key)) return;
  auto* mark = go.GetComponent<EffectArt>();
  if (!mark) mark = go.AddComponent<EffectArt>();
  // A reference into the mark, so the assignment below is remembered for the object's next use.
  GameObject*& art = mark->art;
  if (!art) {
    art = ui::CreateUiObject("Art", &ui::Rt(go));
    // Anchors at both corners with no size delta stretch the art over the whole object, whatever
    // its size.
    ui::Rt(*art).SetAnchors({0, 0}, {1, 1});
    ui::Rt(*art).SetSizeDelta({});
    auto* image = art->AddComponent<ui::Image>();
    image->raycastTarget = false;
    image->SetSprite(key);
  }
  art->SetActive(true);
  // Siblings are drawn in order, so the last one covers the object's own look.
  art->transform().SetAsLastSibling();
}


// The first awakening of the unit's kind is open on its board's deck (a
// kind that is not in the deck, as a replayed change may show, is not).
bool FirstAwakeningOpen(const units::UnitManager& manager, const units::Unit& u) {
  if (!u.model.is_awakeable) return false;
  // The first card of the same kind decides; a rankLevel of 3 is the lowest that counts as open.
  for (const auto& card : manager.BattleDeck())
    if (card.index == u.Index()) return card.rankLevel > 2;
  return false;
}

}  // namespace

// A linear search with an exact, case-sensitive match. The result points into the constant table,
// so it stays valid for the whole run; an unknown tag gives null.
const ComposedLook* FindComposedLook(const std::string& tag) {
  for (const ComposedLook& l : kLooks)
    if (tag == l.tag) return &l;
  return nullptr;
}

bool DrawnElsewhere(const std::string& tag) {
  return std::find(std::begin(kElsewhere), std::end(kElsewhere), tag) != std::end(kElsewhere);
}

std::string EffectArtKey(const std::string& tag) { return "fx_" + tag; }

// Checks the catalogue on each call and caches nothing. A missing layer gives the same empty
// answer as missing art, so callers need only one test.
std::string EffectArt(ui::RectTransform* layer, const std::string& tag) {
  if (!layer) return {};
  std::string key = EffectArtKey(tag);
  return ui::UiSystem::Of(layer->runtime()).sprites().Has(key) ? key : std::string();
}

const char* RocketTag(units::SpellFamily family) {
  using F = units::SpellFamily;
  switch (family) {
    case F::Snowball: return "SnowballEffect";
    case F::ArtilleryStrike: return "ArtilleryStrike";
    case F::Valentines: return "VodooTravel";
    case F::HeartBreaker: return "HBEffect";
    case F::Rocketeer: return "TSEffect";
    case F::VoodooWitch: return "VodooTravel";
    case F::VoodooSpread: return "VoodooSplashEffect";
    case F::ManaBlocker: return "ManaBlockerEffect";
  }
  // Reached only by a value outside the listed families, so the caller still gets a usable tag and
  // never null.
  return "SnowballEffect";
}

void DressRocket(EffectPool& pool, RocketEffect& rocket, const std::string& tag) {
  GameObject* body = rocket.rocketeerObject;
  auto* image = body ? body->GetComponent<ui::Image>() : nullptr;
  // A rocket without a body or an image is left as it is; it can still fly.
  if (!image) return;
  ui::SpriteCatalog* sprites = Sprites(pool);
  const std::string key = EffectArtKey(tag);
  if (sprites && sprites->Has(key)) {
    image->SetSprite(key);
    // The rocket comes from a pool and may still wear the tint of an earlier throw, which would
    // colour the picture.
    image->SetColor(Color::white());
  } else if (const ComposedLook* look = FindComposedLook(tag)) {
    // Composed rockets share one star and differ only by tint. A tag with neither art nor a look
    // changes nothing.
    image->SetSprite("fx_star");
    image->SetColor(look->colour);
  }
}

// ---------------------------------------------------------------- composed look

void ComposedEffectVFX::Play(float seconds) {
  // Ends a play still running on this object, so that two tweens never write its scale and colour
  // at once.
  life_.Kill();
  // Matches the tween's value at t = 0, so the first frame drawn before the tween steps has the
  // right size.
  ui::Rt(gameObject()).SetLocalScale(Vector2{0.6f, 0.6f});
  // From its own tint, whatever a play cut short left on the image.
  const Color base = colour;
  if (image) image->SetColor(base);
  if (glyph) glyph->SetEnabled(true);
  // Only a burst plays its frames here, spread over the same time as the tween. The floor of 0.05
  // seconds keeps a zero or negative length from reaching either of them.
  if (animator && animator->animateOnce) animator->DurationPlay(std::max(seconds, 0.05f), false);
  // The callbacks hold a Ref and test it on each call, because the object may be destroyed while
  // the tween is still known to the runner.
  Ref<ComposedEffectVFX> self(this);
  life_ = runtime()
              .tweens()
              .Value<float>(0.0f, 1.0f, std::max(seconds, 0.05f),
                            [self, base](float t) {
                              auto* s = self.get();
                              if (!s) return;
                              // Grows from 0.6 to 1.2 in the first half and then holds: t = 0.25
                              // gives 0.9, and t = 0.5 or later gives 1.2.
                              ui::Rt(s->gameObject()).SetLocalScale(Vector2::one() * (0.6f + 0.6f * std::min(t * 2, 1.0f)));
                              // Opaque up to t = 0.6, then linear to zero: t = 0.8 gives 0.5. For
                              // a look of 0.8 seconds the fade starts at 0.48 seconds.
                              const float fade = t < 0.6f ? 1.0f : 1.0f - (t - 0.6f) / 0.4f;
                              if (s->image) s->image->SetColor({base.r, base.g, base.b, base.a * fade});
                              // A text's colour change re-lays it out: the
                              // glyph goes when the fade starts instead.
                              if (s->glyph && s->glyph->enabled() == (fade < 1)) s->glyph->SetEnabled(fade >= 1);
                            })
              .OnComplete([self, base] {
                if (auto* s = self.get()) {
                  // Colour and glyph are put back before the object returns to the pool, since the
                  // fade has left the image transparent and the glyph off.
                  if (s->image) s->image->SetColor(base);
                  if (s->glyph) s->glyph->SetEnabled(true);
                  s->ReturnToPool();
                }
              });
}

// ---------------------------------------------------------------- layer

EffectLayer::EffectLayer(EffectPool& pool) : pool_(pool) {
  // Only factories are set up here; no object is made yet. Each one captures its key, tag and look
  // by value because the loop's locals are gone when it runs, and it keeps a pointer to the pool,
  // which must therefore stay at its address.
  for (const ComposedLook& look : kLooks) {
    const std::string key = EffectArtKey(look.tag);
    const std::string tag = look.tag;
    EffectPool* p = &pool_;
    const ComposedLook l = look;
    pool_.Register(key, [p, key, tag, l](ui::RectTransform* layer) {
      GameObject* go = ui::CreateUiObject(key, layer);
      ui::Rt(*go).SetSizeDelta({64, 64});
      auto* fx = go->AddComponent<ComposedEffectVFX>(p);
      fx->tag = tag;
      fx->image = go->AddComponent<ui::Image>();
      fx->image->raycastTarget = false;
      // Art or composed shape is chosen once, when the object is built. With art, the colour field
      // stays white and there is neither an animator nor a glyph, which is why Play tests both for
      // null.
      ui::SpriteCatalog* sprites = Sprites(*p);
      if (sprites && sprites->Has(key)) {
        // The catalogue's picture, untinted.
        fx->image->SetSprite(key);
      } else {
        fx->image->SetSprite(ShapeSprite(l.shape));
        fx->colour = l.colour;
        // A burst flips through its frames once over the look's life; a
        // sparkle turns all the while.
        if (l.shape == FxShape::Burst || l.shape == FxShape::Sparkle) {
          fx->animator = go->AddComponent<SpriteAnimator>();
          fx->animator->spriteRenderer = fx->image;
          fx->animator->spriteAnimSheet = l.shape == FxShape::Burst ? &BurstSheet() : &SparkleSheet();
          // Play starts the animator itself only when this is set, so a sparkle's timing does not
          // depend on the look's seconds.
          fx->animator->animateOnce = l.shape == FxShape::Burst;
        }
        // Several looks have an empty glyph and get no text object at all.
        if (l.glyph && *l.glyph) {
          GameObject* g = ui::CreateUiObject("Glyph", &ui::Rt(*go));
          ui::Rt(*g).SetAnchors({0, 0}, {1, 1});
          ui::Rt(*g).SetSizeDelta({});
          fx->glyph = g->AddComponent<ui::Text>();
          fx->glyph->SetText(l.glyph);
          // On a Glyph look the text is the main picture, so it is larger than the mark laid over
          // other shapes.
          fx->glyph->SetFontSize(l.shape == FxShape::Glyph ? 40 : 26);
          fx->glyph->raycastTarget = false;
        }
      }
      return go;
    });
  }
}

// The order of the three steps matters: tags drawn by other views are refused before anything is
// spawned, and a tag's own look wins over a composed one of the same name. Only an object that was
// really started reaches Record, so a null result leaves the counters alone.
GameObject* EffectLayer::Play(const std::string& tag, Vector3 at) {
  if (DrawnElsewhere(tag)) return nullptr;
  if (GameObject* own = StartSpawnedEffect(pool_, tag, at)) {
    ApplyArt(pool_, *own, tag);
    return Record(tag, own);
  }
  const ComposedLook* look = FindComposedLook(tag);
  if (!look) return nullptr;
  // The key must be built as in the constructor, or the pool would not find the factory registered
  // for the look.
  GameObject* go = pool_.Spawn(EffectArtKey(tag), at);
  auto* fx = go ? go->GetComponent<ComposedEffectVFX>() : nullptr;
  if (!fx) return nullptr;
  fx->Play(look->seconds);
  return Record(tag, go);
}

// Counts one drawn effect in the total and under its tag, whose entry is created on first use. The
// stored pointer does not own the object, which the pool may since have handed out for another
// effect.
GameObject* EffectLayer::Record(const std::string& tag, GameObject* go) {
  ++played_;
  Played& p = playedByTag_[tag];
  ++p.count;
  p.last = go;
  return go;
}

void EffectLayer::BuildBadges() {
  // Set before the layer is tested, so building is tried once. Without a layer the roots and
  // badges stay null, and Sync skips null ones.
  built_ = true;
  ui::RectTransform* layer = pool_.layer();
  if (!layer) return;
  ui::SpriteCatalog* sprites = Sprites(pool_);
  struct Look {
    const char* name;
    Color colour;
    const char* glyph;
    Vector2 anchor;
  };
  // The rows must stay in the order of the Badge enum, since the index is used for both. On the
  // 120 wide root the anchors fall at 24, 48, 72 and 96 along the top edge.
  static constexpr Look kBadges[BadgeCount] = {{"Hacked", {0.3f, 0.9f, 0.4f, 1}, "#", {0.2f, 1}},
                                               {"Cursed", {0.6f, 0.2f, 0.8f, 1}, "@", {0.4f, 1}},
                                               {"Awakened", {1, 0.8f, 0.2f, 1}, "^", {0.6f, 1}},
                                               {"Shielded", {0.5f, 0.8f, 1, 1}, "O", {0.8f, 1}}};
  // Two boards of 15 slots give 30 roots and 120 badges, all made up front so that Sync never has
  // to create one.
  for (int b = 0; b < 2; ++b) {
    for (int t = 0; t < 15; ++t) {
      Slot& slot = slots_[static_cast<size_t>(b)][static_cast<size_t>(t)];
      slot.root = ui::CreateUiObject("States" + std::to_string(b) + "_" + std::to_string(t), layer);
      ui::Rt(*slot.root).SetSizeDelta({120, 60});
      for (int i = 0; i < BadgeCount; ++i) {
        const Look& l = kBadges[i];
        GameObject* go = ui::CreateUiObject(l.name, &ui::Rt(*slot.root));
        ui::Rt(*go).SetAnchors(l.anchor, l.anchor);
        ui::Rt(*go).SetSizeDelta({26, 26});
        auto* image = go->AddComponent<ui::Image>();
        image->raycastTarget = false;
        const std::string key = EffectArtKey(l.name);
        // Art is shown untinted and alone; the fallback is a ring with a text over it, both in the
        // badge's colour.
        if (sprites && sprites->Has(key)) {
          image->SetSprite(key);
        } else {
          image->SetSprite("fx_ring");
          image->SetColor(l.colour);
          GameObject* g = ui::CreateUiObject("Glyph", &ui::Rt(*go));
          ui::Rt(*g).SetAnchors({0, 0}, {1, 1});
          ui::Rt(*g).SetSizeDelta({});
          auto* text = g->AddComponent<ui::Text>();
          text->SetText(l.glyph);
          text->SetFontSize(20);
          text->SetColor(l.colour);
          text->raycastTarget = false;
        }
        go->SetActive(false);
        slot.badges[static_cast<size_t>(i)] = go;
      }
      // Roots start hidden too; Sync shows one as soon as a badge of its slot is on.
      slot.root->SetActive(false);
    }
  }
}

GameObject* EffectLayer::badge(int board, int tower, Badge which) const {
  // BadgeCount is itself a value of the enum, so it has to be refused along with out-of-range
  // boards and towers.
  if (board < 0 || board > 1 || tower < 0 || tower >= 15 || which < 0 || which >= BadgeCount) return nullptr;
  return slots_[static_cast<size_t>(board)][static_cast<size_t>(tower)].badges[static_cast<size_t>(which)];
}

void EffectLayer::SyncBlast(flow::MatchScene& scene, int board, const units::Unit& unit, Slot& slot, double attack,
                            int targetId, int localPlayerIndex, bool playing) {
  // A shot is a change of the published timer to a positive value. From 3.2 to 4.1 is one shot, a
  // second frame at 4.1 is none, and a drop to 0 is none either.
  const bool shot = attack != slot.lastAttack && attack > 0;
  // Stored even when nothing is drawn, so a shot seen outside play does not go off later when play
  // resumes.
  slot.lastAttack = attack;
  if (!shot || !playing) return;
  const units::BoardKindState& k = unit.kindState;
  const enemies::EffectTaker* taker = nullptr;
  using T = enemies::EffectTakers;
  // Picks the blast by unit kind. Apart from the Fire Dragon, each kind needs its state flag; for
  // the dwarves the second awakening only selects the merge blast once they are enraged. Other
  // kinds leave the taker null and draw nothing.
  switch (unit.Index()) {
    case K(UnitName::FIRE_DRAGON): taker = &T::FireBlast; break;
    case K(UnitName::PALADIN): taker = k.isEnraged ? &T::PaladinBlast : nullptr; break;
    case K(UnitName::SEVEN_DWARVES):
      taker = k.dwarfEnraged ? (k.dwarfSecondAwakening ? &T::DwarfMergeBlast : &T::DwarfBlast) : nullptr;
      break;
    case K(UnitName::BLACKJACK): taker = k.blackjacksEnraged ? &T::BlackjackBlast : nullptr; break;
    case K(UnitName::RANKED_OFFICER): taker = k.isSplashEnabled ? &T::RankedOfficerBlast : nullptr; break;
    default: break;
  }
  if (!taker) return;
  // Board 0 is the phone's own, while enemy lists go by player index. With localPlayerIndex 1,
  // board 0 reads side 1 and board 1 reads side 0.
  const int side = board == 0 ? localPlayerIndex : 1 - localPlayerIndex;
  // At the enemy the server says the unit aims at, else its side's front one.
  if (const enemies::ActiveTargets* lists = scene.targets(); lists && targetId >= 0) {
    for (const enemies::EnemyEntry& e : lists->EnemyList(side)) {
      // The id must belong to a living enemy; if it has died or left the list, the loop ends
      // without a hit and the front target below is used.
      if (e.enemy && e.enemy->IsAlive && e.enemy->EnemyID() == targetId) {
        Play(taker->tag, e.enemy->transform().position() + taker->offset);
        return;
      }
    }
  }
  abilities::TargetLists* targets = scene.abilityContext().targets;
  abilities::EnemyTarget* first = targets ? targets->FirstTarget(side) : nullptr;
  // With no living enemy on the side there is nowhere to place the blast, so the shot passes
  // unseen.
  if (!first || !first->IsAlive()) return;
  Play(taker->tag, first->Position() + taker->offset);
}

// Meant to run once per frame. Apart from the blasts, the effects and badges follow the boards
// even when the match is not playing.
void EffectLayer::Sync(flow::MatchScene& scene, int localPlayerIndex, bool playing) {
  if (!built_) BuildBadges();
  using T = enemies::EffectTakers;
  // Stays null when there is no network object or it lacks the component; then no blasts are
  // drawn, but state effects and badges still work.
  const flow::NetworkAttackSync* attacks =
      scene.boardsNetwork() ? scene.boardsNetwork()->gameObject().GetComponent<flow::NetworkAttackSync>() : nullptr;
  // Once the match's connection has closed (its end) the attack clocks are gone.
  if (attacks && !attacks->clientActive()) attacks = nullptr;
  for (int b = 0; b < 2; ++b) {
    units::UnitManager& manager = scene.unitManager(b);
    for (int t = 0; t < 15; ++t) {
      Slot& slot = slots_[static_cast<size_t>(b)][static_cast<size_t>(t)];
      units::Unit& u = scene.unit(b, t);
      // Each state below is tied to this, so an emptied slot reads as all off and a later unit
      // that arrives frozen plays its ice.
      const bool present = u.IsActive() && !u.IsEmptyUnit();
      const Vector3 at = u.WorldPosition();
      const bool frozen = present && (u.IsFrozen || u.freezeShown);
      const bool shielded = present && u.HasProtection(false, false);
      const bool targeted = present && u.isTargeted;
      // The slowing units stand on the opposite board, so that one is passed for the check.
      const bool clocked = present && SlowedByClock(u, scene.unitManager(1 - b).board());
      const bool voodoo = present && u.voodooEffectShown;
      // A new kind on the slot starts over: its states were the old unit's.
      const int kind = present ? u.Index() : -1;
      if (kind != slot.kind) {
        slot.kind = kind;
        // Takes the current timer as already seen. Otherwise a unit placed on the slot would blast
        // at once for an attack made before it came.
        slot.lastAttack = attacks ? attacks->GetAttackTimer(b, t) : 0;
      }
      // Effects start on the change from off to on: a unit frozen for 100 frames plays its ice
      // once, on the first. The stored values must therefore be updated only after these tests.
      if (frozen && !slot.frozen) Play(T::FreezeIce.tag, at + T::FreezeIce.offset);
      if (shielded && !slot.shielded) Play(T::Shield.tag, at + T::Shield.offset);
      if (targeted && !slot.targeted) Play(T::ExecutionerSlash.tag, at + T::ExecutionerSlash.offset);
      if (clocked && !slot.clocked) Play(T::Clock.tag, at + T::Clock.offset);
      if (voodoo && !slot.voodoo) Play(T::VoodooWitch.tag, at + T::VoodooWitch.offset);
      slot.frozen = frozen;
      slot.shielded = shielded;
      slot.targeted = targeted;
      slot.clocked = clocked;
      slot.voodoo = voodoo;
      // Runs after the reseeding above, which writes the same lastAttack that SyncBlast compares
      // with.
      if (present && attacks)
        SyncBlast(scene, b, u, slot, attacks->GetAttackTimer(b, t), attacks->GetSyncTargetedEnemyId(b, t),
                  localPlayerIndex, playing);

      // The badges.
      const bool badges[BadgeCount] = {present && u.IsHacked && !u.isCursed, present && u.isCursed,
                                       present && FirstAwakeningOpen(manager, u),
                                       shielded && !u.isPeacemakerShieldActive && !u.switcheroShield};
      // Cursed takes precedence over hacked, so those two badges never show together. The shield
      // badge stays off for the Peacemaker's and Switchero's shields, though the shield effect
      // above still plays for them.
      bool any = false;
      for (int i = 0; i < BadgeCount; ++i) {
        GameObject* g = slot.badges[static_cast<size_t>(i)];
        // Compares first, so an unchanged badge costs no activation call.
        if (g && g->activeSelf() != badges[i]) g->SetActive(badges[i]);
        any = any || badges[i];
      }
      if (slot.root) {
        if (slot.root->activeSelf() != any) slot.root->SetActive(any);
        // Only a visible root is moved, each frame, so the badges follow their unit; the offset
        // lifts them 2.5 along y from its position.
        if (any) pool_.Place(slot.root, at + Vector3{0, 2.5f, 0});
      }
    }
  }
}

}  // namespace battle::screen
