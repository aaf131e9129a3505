/*
 * Draws the stones, bombs, stars and magnets of a match as widgets over the board. Each sync sets
 * the per-kind counts to zero, hands every object it draws the next widget of its kind, and hides
 * the widgets left over. Widgets are made on demand and reused, so a widget's number says nothing
 * about which object it showed before. Positions go through the battle camera and become anchors
 * on the board. Two free functions stand beside this: one works out a stone's heading, the other
 * triggers the live stars.
 */
#include "battle/screen/thrown_views.h"

#include <algorithm>
#include <cmath>

#include "battle/abilities/projectiles/bombs.h"
#include "battle/abilities/projectiles/merge_spells.h"
#include "battle/abilities/effects/hit_effects.h"
#include "battle/abilities/projectiles/stones.h"
#include "battle/abilities/projectiles/traps.h"
#include "battle/enemies/object_pooler.h"
#include "battle/enemies/spawner.h"
#include "battle/flow/match_scene.h"
#include "battle/screen/battle_ui_manager.h"
#include "battle/screen/effect_layer.h"
#include "battle/screen/screen_widgets.h"
#include "battle/units/board.h"
#include "battle/units/unit.h"
#include "core/enums.h"
#include "core/lobby/lobby_configuration.h"

namespace battle::screen {

namespace ui = platform::ui;
using platform::Color;
using platform::engine::GameObject;
using namespace widgets;

namespace {
// The four tables here are read by the same kind index, so their entries must stay in the same
// order and number.
constexpr const char* kThrownNames[] = {"PoseidonStone", "DukeNukeBomb", "JokerBomb", "Starfall", "Magnet"};
// The spawn front's tags of the objects, for their catalogue art.
constexpr const char* kThrownTags[] = {"PoseidonWave", "NukeDukeBomb", "JokerBomb", "Starfall", "Magnet"};
constexpr Color kThrownColours[] = {{0.55f, 0.6f, 0.68f, 1},
                              {0.85f, 0.3f, 0.15f, 1},
                              {0.65f, 0.25f, 0.8f, 1},
                              {1, 0.9f, 0.35f, 1},
                              {0.45f, 0.2f, 0.6f, 0.3f}};
// The magnet has no size of its own, because its anchors are stretched over its area at each sync.
constexpr platform::Vector2 kThrownSizes[] = {{40, 40}, {30, 30}, {30, 30}, {26, 26}, {0, 0}};
constexpr int kBlackWidow = static_cast<int>(core::UnitName::BLACK_WIDOW);
// A magnet is its widow's when it stands this close to the widow's point.
constexpr float kMagnetAtWidow = 0.25f;

// The values are passed by position, so their order has to follow the group's own.
abilities::ScaleGroup SingleOf(const core::lobby::UnitActionSerializable& r) {
  return {r.single_value,         r.upgrade_single_value,      r.upgrade_single_value_type,
          r.powerup_single_value, r.powerup_single_value_type, r.merge_single_value,
          r.merge_single_value_type};
}
const Color kExplosion{1, 0.65f, 0.2f, 0.8f};
}  // namespace

namespace {
// From `from` towards `to` the shortest way, `share` of the turn done.
float TurnTowards(float from, float to, float share) {
  // The remainder keeps its sign and is then folded into -180 to 180. From -90 to 180 the
  // difference of 270 becomes -90, so the turn ends at -180, which is the same direction as 180.
  float delta = std::fmod(to - from, 360.0f);
  if (delta > 180) delta -= 360;
  if (delta < -180) delta += 360;
  return from + delta * std::clamp(share, 0.0f, 1.0f);
}
// Brings an angle above -180 and up to 180, so -180 comes out as 180 and 270 as -90.
float Wrapped(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}
}  // namespace

// Gives the heading in degrees, 0 up and -90 left, from the time since the stone started. The
// turns sit at fixed shares of the path, so they scale with its duration, and outside a turn the
// clamped share holds the heading still.
float PoseidonStoneHeading(const abilities::PoseidonBullet& stone, int localPlayerIndex) {
  constexpr float kUp = 0, kLeft = -90, kDown = 180;
  const float t = stone.elapsed();
  if (stone.isCoop) {
    // A co-op path of 2.5 s makes this unit 1 s: the stone heads left until 1.3 s and has turned
    // by 1.7 s, down for the local player's own stone and up for the other's.
    const float v = stone.pathDuration / 2.5f;
    const float last = stone.userIndex == localPlayerIndex ? kDown : kUp;
    if (v <= 0) return Wrapped(last);
    return Wrapped(TurnTowards(kLeft, last, (t - 1.3f * v) / (0.4f * v)));
  }
  // A path of 3.5 s makes this unit 1 s: the first turn runs from 0.81 to 1.21 s, the second from
  // 2.29 to 2.69 s, with the stone heading left in between.
  const float u = stone.pathDuration / 3.5f;
  const float start = stone.userIndex == 1 ? kDown : kUp;
  const float last = stone.userIndex == 1 ? kUp : kDown;
  // A path without duration has no timeline to divide by, so the final heading stands.
  if (u <= 0) return Wrapped(last);
  if (t < 1.21f * u) return Wrapped(TurnTowards(start, kLeft, (t - 0.81f * u) / (0.4f * u)));
  return Wrapped(TurnTowards(kLeft, last, (t - 2.29f * u) / (0.4f * u)));
}

void TriggerStarfalls(const flow::MatchScene& scene) {
  const enemies::Spawner* spawner = scene.spawner();
  const auto* pool = spawner ? spawner->gameObject().GetComponent<enemies::ObjectPooler>() : nullptr;
  if (!pool) return;
  // The loop walks a local copy, so a trigger that changes the pool's in-use list cannot upset it.
  const std::vector<GameObject*> live = pool->InUseList("Starfall");
  for (GameObject* obj : live)
    if (auto* star = obj ? obj->GetComponent<abilities::StarfallEffect>() : nullptr; star && obj->activeInHierarchy())
      star->ManualTrigger();
}

ThrownObjectViews::ThrownObjectViews(ui::RectTransform* board, const BattleCamera* camera)
    : board_(board), camera_(camera) {}

GameObject* ThrownObjectViews::widget(Kind kind, int n) const {
  // Only widgets handed out by the latest sync count; spare hidden ones give null.
  return n >= 0 && n < shown_[kind] ? widgets_[kind][static_cast<size_t>(n)] : nullptr;
}

// Returns the n-th widget of a kind, building as many as are needed to reach it. New widgets start
// hidden, and the caller places them before turning them on.
GameObject* ThrownObjectViews::Take(Kind kind, int n) {
  auto& list = widgets_[kind];
  while (static_cast<int>(list.size()) <= n) {
    GameObject* go =
        Node(kThrownNames[kind] + std::to_string(list.size()), board_, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, kThrownSizes[kind]);
    const std::string art = EffectArt(board_, kThrownTags[kind]);
    art_[kind] = !art.empty();
    if (art_[kind]) AddImage(go, art, Color::white());
    else AddImage(go, kind == Star ? "fx_sparkle_0" : kDiscSprite, kThrownColours[kind]);
    if (kind == Magnet) {
      // The web's rim; the magnet lies under the board's other objects.
      AddImage(Node("Rim", &ui::Rt(*go), {0.06f, 0.06f}, {0.94f, 0.94f}), kRoundSprite, {0.75f, 0.5f, 0.95f, 0.45f});
      go->transform().SetAsFirstSibling();
    }
    // Sync reaches the trail as the star's first child, so no other child may come before it.
    if (kind == Star) {
      // The trail above the star, in its fall's direction.
      GameObject* trail = Node("Trail", &ui::Rt(*go), {0.35f, 1}, {0.65f, 1}, {0, 0}, {0, 0});
      // With its pivot at the bottom and its anchors on the star's top edge, the trail grows
      // upwards only.
      ui::Rt(*trail).SetPivot({0.5f, 0});
      AddImage(trail, kRoundSprite, {1, 0.95f, 0.6f, 0.6f});
    }
    go->SetActive(false);
    list.push_back(go);
  }
  return list[static_cast<size_t>(n)];
}

GameObject* ThrownObjectViews::Place(Kind kind, platform::Vector3 world, float scale) {
  if (!camera_) return nullptr;
  GameObject* go = Take(kind, shown_[kind]++);
  const platform::Vector2 at = camera_->WorldToView(world);
  // Both anchors on one point pin the widget to that spot of the board, and it stays there when
  // the board is resized.
  ui::Rt(*go).SetAnchors(at, at);
  ui::Rt(*go).SetLocalScale({scale, scale});
  if (!go->activeSelf()) go->SetActive(true);
  return go;
}

void ThrownObjectViews::SyncMagnets(const flow::MatchScene& scene, const core::lobby::LobbyConfiguration* lobby) {
  const enemies::Spawner* spawner = scene.spawner();
  const auto* pool = spawner ? spawner->gameObject().GetComponent<enemies::ObjectPooler>() : nullptr;
  if (!pool || !camera_) return;
  std::vector<GameObject*> magnets;
  for (GameObject* obj : pool->InUseList("Magnet"))
    if (obj && obj->activeInHierarchy() && obj->GetComponent<abilities::Magnet>()) magnets.push_back(obj);
  if (magnets.empty()) return;
  // Each widow's magnet stands on its slot; it takes the widow's radius.
  const core::lobby::UnitSerializable* widow = lobby ? lobby->Unit(kBlackWidow) : nullptr;
  // Without a lobby entry for the unit, the magnets keep the radius they already have and are
  // still drawn.
  if (widow) {
    for (int b = 0; b < 2; ++b)
      for (int t = 0; t < units::Board::SLOT_COUNT; ++t) {
        const units::Unit& u = scene.unit(b, t);
        if (!u.IsActive() || u.IsEmptyUnit() || u.Index() != kBlackWidow) continue;
        for (GameObject* obj : magnets) {
          if (platform::Vector3::Distance(obj->transform().position(), u.WorldPosition()) > kMagnetAtWidow) continue;
          // The widow's magnet effect at the widow's levels, as the server
          // builds it.
          abilities::MagnetEffect effect(abilities::MagnetData{SingleOf(widow->effect1), SingleOf(widow->effect2)});
          effect.SetEffect(u.RankLevel(), u.MergeLevel(), u.PowerUpLevel(), 0);
          // This changes the magnet in the scene, not just its widget, and has to come before the
          // discs below are measured. A negative radius is raised to 0.
          obj->GetComponent<abilities::Magnet>()->SetMagnet(std::max(effect.CurrentRadius(), 0.0f),
                                                           effect.CurrentSlowPercentage());
          break;
        }
      }
  }
  // The disc covers the magnet's trigger sphere (radius 1 at scale 1).
  for (GameObject* obj : magnets) {
    const platform::Vector3 at = obj->transform().position();
    const float r = obj->transform().lossyScale().x;
    // Two opposite ground corners of the magnet's area are projected. The view may swap their
    // order, so corners at (0.6, 0.7) and (0.4, 0.5) are sorted into anchors from (0.4, 0.5) to
    // (0.6, 0.7).
    const platform::Vector2 a = camera_->WorldToView(at - platform::Vector3{r, 0, r});
    const platform::Vector2 c = camera_->WorldToView(at + platform::Vector3{r, 0, r});
    GameObject* go = Take(Magnet, shown_[Magnet]++);
    ui::Rt(*go).SetAnchors({std::min(a.x, c.x), std::min(a.y, c.y)}, {std::max(a.x, c.x), std::max(a.y, c.y)});
    // With no extra size the disc fills its anchors exactly.
    ui::Rt(*go).SetSizeDelta({0, 0});
    if (!go->activeSelf()) go->SetActive(true);
  }
}

void ThrownObjectViews::Sync(const flow::MatchScene& scene, const core::lobby::LobbyConfiguration* lobby,
                             int localPlayerIndex) {
  // The counts must be zero before anything is placed, since each placement takes the next number
  // and the final hiding starts from the totals.
  shown_ = {};
  SyncMagnets(scene, lobby);
  // Stones come from the wave lists and not from the object pool, so they are drawn even when
  // there is no pool.
  if (const abilities::PoseidonWaves* waves = scene.poseidonWaves())
    for (const auto& list : waves->activePoseidonWaves)
      for (const auto& ref : list)
        if (const abilities::PoseidonBullet* stone = ref.get(); stone && stone->rolling())
          if (GameObject* go = Place(Stone, stone->transform().position(), 1))
            ui::Rt(*go).SetLocalRotation(-PoseidonStoneHeading(*stone, localPlayerIndex));
  const enemies::Spawner* spawner = scene.spawner();
  const auto* pool = spawner ? spawner->gameObject().GetComponent<enemies::ObjectPooler>() : nullptr;
  // Leaving here still hides leftovers, or bombs and stars of the last sync would stay on the
  // board.
  if (!pool) return HideUnused();
  // A bomb is drawn at its explosion's scale while it explodes. A phone draws
  // the copies the server spawned to it, a host its own pool's.
  for (const auto& [kind, tag] : {std::pair{DukeBomb, "NukeDukeBomb"}, std::pair{JokerBomb, "JokerBomb"}})
    for (const std::vector<GameObject*>& list : {pool->ClientCopies(tag), pool->InUseList(tag)})
      for (GameObject* obj : list) {
        const auto* b = obj ? obj->GetComponent<abilities::BombBase>() : nullptr;
        if (!b || !obj->activeInHierarchy()) continue;
        const bool exploding = b->exploding();
        // The explosion scale only enlarges: 0.4 is drawn as 1, 2.5 as 2.5.
        GameObject* go = Place(kind, obj->transform().position(), exploding ? std::max(1.0f, b->shownExplosionScale) : 1);
        // The colour is set every time because this widget may have shown an exploding bomb at the
        // last sync.
        if (auto* image = go ? go->GetComponent<ui::Image>() : nullptr)
          image->SetColor(exploding ? kExplosion : (art_[kind] ? Color::white() : kThrownColours[kind]));
      }
  for (GameObject* obj : pool->InUseList("Starfall")) {
    const auto* star = obj ? obj->GetComponent<abilities::StarfallEffect>() : nullptr;
    if (!star || !obj->activeInHierarchy()) continue;
    GameObject* go = Place(Star, obj->transform().position(), 1);
    if (!go) continue;
    // The star shows until it lands; the trail shrinks after it.
    if (auto* image = go->GetComponent<ui::Image>())
      image->SetColor(star->starShown ? (art_[Star] ? Color::white() : kThrownColours[Star]) : kExplosion);
    // The trail's height is 12 times its scale, so 0.5 gives 6; its width comes from its anchors
    // alone.
    ui::Rt(go->transform().GetChild(0)->gameObject()).SetSizeDelta({0, 12 * star->trailScale});
  }
  HideUnused();
}

void ThrownObjectViews::HideUnused() {
  // Widgets from the count upwards were not handed out this time; they are switched off and kept
  // for reuse.
  for (int k = 0; k < KindCount; ++k)
    for (size_t i = static_cast<size_t>(shown_[k]); i < widgets_[k].size(); ++i)
      if (widgets_[k][i]->activeSelf()) widgets_[k][i]->SetActive(false);
}

}  // namespace battle::screen
