/*
 * Turns unit state and recorded attack times into beams, with one line renderer per board slot.
 * Sync drives it: for each slot it works out the two ends and finishes in Show or Hide, so the
 * slot's state is settled anew on every call. Show fetches the renderer from the pool when it is
 * first needed, and Hide only blanks it, so the same one is used again.
 */
#include "battle/screen/unit_beams.h"

#include "battle/abilities/ability_ports.h"
#include "battle/flow/match_scene.h"
#include "battle/flow/network_attack_sync.h"
#include "battle/screen/battle_effects.h"
#include "battle/units/networked_unit_manager.h"
#include "battle/units/unit.h"
#include "core/enums.h"
#include "platform/engine/game_object.h"
#include "platform/ui/graphic.h"

namespace battle::screen {

using platform::Vector3;

namespace {
constexpr int kCyclops = static_cast<int>(core::UnitName::CYCLOPS);
constexpr int kBountyHunter = static_cast<int>(core::UnitName::BOUNTY_HUNTER);
// The beams leave from the model's raised hand.
constexpr Vector3 kBeamStart{0, 1.5f, 0};
}  // namespace

void UnitBeams::Hide(Slot& slot) {
  slot.on = false;
  slot.hideAt = -1;
  if (slot.line) {
    slot.line->test = false;
    slot.line->ClearRenderPositions();
  }
}

void UnitBeams::Show(Slot& slot, bool cyclops) {
  slot.on = true;
  // A spawn that yields no renderer leaves the line null, so the next Show tries again.
  if (!slot.line && pool_) {
    platform::engine::GameObject* go = pool_->Spawn(kLineEffect, slot.from);
    slot.line = go ? go->GetComponent<VFXLineRenderer>() : nullptr;
    if (slot.line) {
      // The unit's own beam: no hit looks, never back to the pool.
      for (auto& c : slot.line->contactPoints)
        if (c.explosion) c.explosion->SetActive(false);
      slot.line->contactPoints.clear();
    }
  }
  if (!slot.line) return;
  slot.line->test = true;
  slot.line->SetRenderPositions(std::vector<Vector3>{slot.from, slot.to}, cyclops);
  if (slot.line->renderer) {
    // A boss shot gives {1, 0.9, 1}, an ordinary one {0.6, 0.9, 0.35}; a Cyclops, whose whiteness
    // is set to 1, gives {0.6, 0.35, 0.35}.
    const float w = slot.whiteness > 1 ? 1.0f : 0.0f;
    slot.line->renderer->SetColor({0.6f + 0.4f * w, cyclops ? 0.35f + 0.5f * w : 0.9f, 0.35f + 0.65f * w, 1});
  }
}

void UnitBeams::Sync(flow::MatchScene& scene, bool playing, double now, int localPlayerIndex) {
  abilities::TargetLists* targets = scene.abilityContext().targets;
  const flow::NetworkAttackSync* attacks =
      scene.boardsNetwork() ? scene.boardsNetwork()->gameObject().GetComponent<flow::NetworkAttackSync>() : nullptr;
  for (int b = 0; b < 2; ++b) {
    for (int t = 0; t < 15; ++t) {
      Slot& slot = slots_[Board(b)][Tower(t)];
      const units::Unit& unit = scene.unit(b, t);
      const int kind = unit.IsActive() && !unit.IsEmptyUnit() ? unit.Index() : -1;
      if ((kind != kCyclops && kind != kBountyHunter) || !playing || unit.IsAnimatorPaused || !unit.CanAttack()) {
        Hide(slot);
        // Shots made while no beam may show count as seen, so none flashes late once the unit can
        // attack again.
        if (kind == kBountyHunter && attacks) slot.lastShot = attacks->GetAttackTimer(b, t);
        continue;
      }
      slot.from = unit.WorldPosition() + kBeamStart;
      // With localPlayerIndex 1, board 0 reads side 1 and board 1 reads side 0.
      const int side = b == 0 ? localPlayerIndex : 1 - localPlayerIndex;
      abilities::EnemyTarget* first = targets ? targets->FirstTarget(side) : nullptr;
      const bool alive = first && first->IsAlive();
      if (kind == kCyclops) {
        if (!alive) {
          Hide(slot);
          continue;
        }
        slot.to = first->HitPoint();
        slot.whiteness = 1;
        Show(slot, true);
        continue;
      }
      // A Bounty Hunter's new shot.
      const double shot = attacks ? attacks->GetAttackTimer(b, t) : 0;
      if (shot != slot.lastShot) {
        // Stored before the target test, so a shot without a living enemy is used up and not drawn
        // when one appears.
        slot.lastShot = shot;
        if (shot > 0 && alive) {
          slot.to = first->HitPoint();
          slot.whiteness = first->IsBossOrMiniBoss() ? 2.0f : 1.0f;
          // At distance 10 the beam lasts 10 / 25 = 0.4 s.
          slot.hideAt = now + Vector3::Distance(slot.from, slot.to) / BOUNTY_HUNTER_BEAM_SPEED;
        }
      }
      if (slot.hideAt >= 0 && now < slot.hideAt) Show(slot, false);
      else Hide(slot);
    }
  }
}

}  // namespace battle::screen
