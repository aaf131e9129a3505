/*
 * Draws the traps from a pool of widgets per kind, rebuilt in use but not in memory on every Sync.
 * Sync resets the counts, Place takes the next pooled widget for each listed trap and positions
 * it, and the widgets left over are hidden. A widget's index follows the order of the lists and
 * not a trap's identity, so a trap can change widgets between frames. Flight times are therefore
 * kept apart, under kind, board and trap index.
 */
#include "battle/screen/trap_views.h"

#include "battle/enemies/spawner.h"
#include "battle/flow/match_scene.h"
#include "battle/flow/network_traps.h"
#include "battle/screen/battle_ui_manager.h"
#include "battle/screen/effect_layer.h"
#include "battle/screen/screen_widgets.h"
#include "battle/units/board.h"
#include "battle/units/unit.h"

namespace battle::screen {

namespace ui = platform::ui;
using platform::Color;
using platform::engine::GameObject;
using namespace widgets;

namespace {
// This table and the three below are indexed by Kind, so their order must match the enum.
constexpr const char* kNames[] = {"PorcupineTrap", "CactivistTrap", "GravediggerTrap"};
// The spawn front's tags of the traps, for their catalogue art.
constexpr const char* kTags[] = {"Trap", "Blocker", "BlackHole"};
constexpr Color kColours[] = {{0.75f, 0.55f, 0.3f, 1}, {0.3f, 0.75f, 0.35f, 1}, {0.12f, 0.05f, 0.2f, 1}};
constexpr platform::Vector2 kSizes[] = {{34, 34}, {40, 40}, {46, 46}};
}  // namespace

TrapViews::TrapViews(ui::RectTransform* board, const BattleCamera* camera) : board_(board), camera_(camera) {}

GameObject* TrapViews::widget(Kind kind, int n) const {
  return n >= 0 && n < shown_[kind] ? widgets_[kind][static_cast<size_t>(n)] : nullptr;
}

// Grows the pool until index n exists and never shrinks it. New widgets start inactive, and Place
// switches them on once they are positioned.
GameObject* TrapViews::Take(Kind kind, int n) {
  auto& list = widgets_[kind];
  while (static_cast<int>(list.size()) <= n) {
    GameObject* go = Node(kNames[kind] + std::to_string(list.size()), board_, {0.5f, 0.5f}, {0.5f, 0.5f}, {},
                          kSizes[kind]);
    const std::string art = EffectArt(board_, kTags[kind]);
    if (!art.empty()) AddImage(go, art, Color::white());
    else AddImage(go, kind == Cactivist ? kRoundSprite : kDiscSprite, kColours[kind]);
    if (kind == Gravedigger) {
      // The black hole's rim.
      AddImage(Node("Rim", &ui::Rt(*go), {-0.15f, -0.15f}, {1.15f, 1.15f}), kDiscSprite, {0.55f, 0.3f, 0.8f, 0.5f})
          ->gameObject()
          .transform()
          .SetAsFirstSibling();
    }
    go->SetActive(false);
    list.push_back(go);
  }
  return list[static_cast<size_t>(n)];
}

bool TrapViews::inFlight(Kind kind, int n) const {
  // The count is checked first because the flags are not cut back when fewer traps show, so
  // entries past it are stale.
  return n >= 0 && n < shown_[kind] && static_cast<size_t>(n) < flying_[kind].size() &&
         flying_[kind][static_cast<size_t>(n)];
}

void TrapViews::Place(Kind kind, const flow::ShownTrap& trap, int board, const enemies::Spawner* spawner,
                      bool enhanced, const flow::MatchScene* scene, float now) {
  // Returns before the count is raised, so the shown widgets stay a gapless run from 0.
  if (!spawner || !camera_) return;
  const int n = shown_[kind]++;
  GameObject* go = Take(kind, n);
  const platform::Vector3 landing = spawner->GetThrowableTargetPosition(board, trap.interpolation);
  platform::Vector3 world = landing;
  bool flying = false;
  // A live throw leaves its unit's slot when the record first shows and
  // lands after the flight; a rebuilt trap has landed already.
  const bool fromSlot = !trap.isReconnect && scene && board >= 0 && board < 2 && trap.towerIndex >= 0 &&
                        trap.towerIndex < units::Board::SLOT_COUNT;
  if (fromSlot) {
    const auto key = std::make_tuple(static_cast<int>(kind), board, trap.trapIndex);
    // Stores the time only on the first sight of a trap; later frames get that same time back, so
    // a landed trap does not fly again.
    const auto it = thrownAt_.try_emplace(key, now).first;
    // Sync swaps this map in at its end, so a trap not copied here loses its start time.
    seen_[key] = it->second;
    // First seen at 10.00 and drawn at 10.05, a trap has t = 0.05 / 0.1 = 0.5 and is halfway; from
    // 10.10 on it sits at its landing point. A clock behind the first sight is held at the slot.
    const float t = (now - it->second) / FLIGHT_SECONDS;
    if (t < 1) {
      const platform::Vector3 slot = scene->unit(board, trap.towerIndex).WorldPosition();
      world = platform::Vector3::Lerp(slot, landing, std::max(t, 0.0f));
      flying = true;
    }
  }
  auto& fly = flying_[kind];
  if (fly.size() <= static_cast<size_t>(n)) fly.resize(static_cast<size_t>(n) + 1);
  fly[static_cast<size_t>(n)] = flying;
  const platform::Vector2 at = camera_->WorldToView(world);
  ui::Rt(*go).SetAnchors(at, at);
  // An enhanced porcupine trap is drawn larger.
  const float scale = enhanced ? 1.35f : 1.0f;
  // Set every time, also to 1, because the widget may have shown an enhanced trap before.
  ui::Rt(*go).SetLocalScale({scale, scale});
  if (!go->activeSelf()) go->SetActive(true);
}

void TrapViews::Sync(const flow::NetworkPorcupineTrap* porcupine, const flow::NetworkCactivistTrap* cactivist,
                     const flow::NetworkGravediggerTrap* gravedigger, const enemies::Spawner* spawner,
                     const flow::MatchScene* scene, float now) {
  shown_ = {};
  seen_.clear();
  if (porcupine) {
    // Board 0 is the user's list and board 1 the opponent's.
    for (int b = 0; b < 2; ++b)
      for (const flow::ShownTrap& t : b == 0 ? porcupine->UserTrapObjects : porcupine->OpponentTrapObjects)
        Place(Porcupine, t, b, spawner, t.isEnhanced, scene, now);
  }
  if (cactivist) {
    // Here the entry itself carries the board first and the trap second.
    for (const auto& [id, entry] : cactivist->activeTraps) Place(Cactivist, entry.second, entry.first, spawner, false, scene, now);
  }
  if (gravedigger) {
    for (int b = 0; b < 2; ++b)
      for (const flow::ShownTrap& t : b == 0 ? gravedigger->UserTrapObjects : gravedigger->OpponentTrapObjects)
        Place(Gravedigger, t, b, spawner, false, scene, now);
  }
  // Flights of traps that ended are forgotten.
  thrownAt_.swap(seen_);
  // With five widgets pooled and three shown, indexes 3 and 4 are switched off and wait for reuse.
  for (int k = 0; k < KindCount; ++k)
    for (size_t i = static_cast<size_t>(shown_[k]); i < widgets_[k].size(); ++i)
      if (widgets_[k][i]->activeSelf()) widgets_[k][i]->SetActive(false);
}

}  // namespace battle::screen
