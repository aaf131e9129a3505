/*
 * Connects a match to the screen's effects in two ways: event handlers on the spawner and the
 * networked boards, and a per-frame poll of the spell records. Sync attaches the handlers when a
 * source appears, detaches them when the scene changes, then polls the spells and lets the
 * EffectLayer compare the boards. Most handlers spawn from the one shared pool, while unit
 * indicators go to a slot's GFXManager and mana numbers and blizzards to optional callbacks. The
 * counters rise only when an object was really obtained.
 */
#include "battle/screen/effect_triggers.h"

#include "battle/enemies/spawner.h"
#include "battle/flow/match_scene.h"
#include "battle/screen/battle_effects.h"
#include "battle/screen/effect_layer.h"
#include "battle/screen/kind_effects.h"
#include "battle/screen/unit_gfx.h"
#include "battle/units/board.h"
#include "battle/units/networked_unit_manager.h"
#include "battle/units/spell_flights.h"
#include "battle/units/unit.h"
#include "battle/units/unit_manager.h"
#include "platform/engine/game_object.h"

namespace battle::screen {

using platform::Vector3;
using platform::engine::GameObject;
using units::SpellFamily;

// The layer works on the same pool, which is held by reference and must outlive this object. The
// gfx function maps a board and tower to its drawing and may answer null.
EffectTriggers::EffectTriggers(EffectPool& pool, std::function<GFXManager*(int, int)> gfx)
    : pool_(pool), layer_(std::make_unique<EffectLayer>(pool)), gfx_(std::move(gfx)) {}

// The handlers capture this object, so they have to be gone before it is.
EffectTriggers::~EffectTriggers() { Unsubscribe(); }

void EffectTriggers::Unsubscribe() {
  // The references are tested first: a source that no longer exists has no event left to detach
  // from.
  if (auto* s = spawner_.get(); s && spawnerSub_) {
    s->EffectSpawned.Unsubscribe(spawnerSub_);
    s->BoltSpawned.Unsubscribe(boltSub_);
  }
  if (auto* b = boards_.get()) {
    // The indices must match those used in Sync and SubscribeUnitEffects, since each id is valid
    // only for the event that issued it.
    b->UnitChangeReplayed.Unsubscribe(boardSubs_[0]);
    b->SkyRiseEffect.Unsubscribe(boardSubs_[1]);
    b->SummonDestroyIndicator.Unsubscribe(boardSubs_[2]);
    b->MergeFailIndicator.Unsubscribe(boardSubs_[3]);
    b->RankBoostIndicator.Unsubscribe(boardSubs_[4]);
    b->MergeRankDamageIndicator.Unsubscribe(boardSubs_[5]);
    b->ManaValueOnUnit.Unsubscribe(boardSubs_[6]);
    b->ManaValueOnEnemy.Unsubscribe(boardSubs_[7]);
    b->MergeFxPlayed.Unsubscribe(boardSubs_[8]);
    b->GrowthEffect.Unsubscribe(boardSubs_[9]);
    b->BabaYagaEffect.Unsubscribe(boardSubs_[10]);
    b->BlizzardEffect.Unsubscribe(boardSubs_[11]);
  }
  // Clearing the references makes the next Sync see its sources as new and subscribe again.
  spawner_.reset();
  boards_.reset();
  spawnerSub_ = boltSub_ = 0;
  boardSubs_ = {};
}

void EffectTriggers::Sync(flow::MatchScene& scene, int localPlayerIndex, bool playing) {
  // Several handlers capture a pointer to the scene, so they must be dropped before another scene
  // takes over. The flight memory is cleared as well, or a flight in the new scene could pass for
  // one already started.
  if (scene_ != &scene) {
    Unsubscribe();
    scene_ = &scene;
    inFlight_ = {};
  }
  flow::MatchScene* s = &scene;
  // Tested on every call because the spawner may appear later than the scene; once stored, it is
  // not subscribed to twice.
  if (enemies::Spawner* spawner = scene.spawner(); spawner && spawner != spawner_.get()) {
    spawner_ = platform::engine::Ref<enemies::Spawner>(spawner);
    spawnerSub_ = spawner->EffectSpawned.Subscribe([this](const std::string& tag, Vector3 at) {
      if (layer_->Play(tag, at)) ++effectsStarted_;
      // The skull is the client's notice of an instant kill; the kill's
      // own flash plays over the same enemy, as part of the one effect.
      using T = enemies::EffectTakers;
      // The reported point already includes the skull's offset, so that is taken off before the
      // flash's own is added. The flash does not raise effectsStarted_.
      if (tag == T::Skull.tag) layer_->Play(T::InstaKill.tag, at - T::Skull.offset + T::InstaKill.offset);
    });
    boltSub_ = spawner->BoltSpawned.Subscribe([this](const std::vector<Vector3>& points) {
      // A line needs two ends; a single point draws nothing and takes nothing from the pool.
      if (points.size() < 2) return;
      GameObject* go = pool_.Spawn(kLineEffect, points.front());
      auto* beam = go ? go->GetComponent<VFXLineRenderer>() : nullptr;
      if (!beam) return;
      // The bolt stays to its end even when an enemy it hit goes.
      beam->SetRenderPositions(points, false);
      beam->Play();
      ++beamsPlayed_;
    });
  }
  units::NetworkedUnitManager* boards = scene.boardsNetwork();
  if (boards && boards != boards_.get()) {
    boards_ = platform::engine::Ref<units::NetworkedUnitManager>(boards);
    boardSubs_[0] = boards->UnitChangeReplayed.Subscribe(
        [this, s](int board, int tower, core::UnitAction action, int before, int after) {
          // The unit is looked up when the event fires, so its position is the one at that moment.
          const units::Unit& u = s->unit(board, tower);
          if (action == core::UnitAction::MENTOR_MERGE) {
            if (GameObject* go = pool_.Spawn(kMentorMergeFx, u.WorldPosition())) {
              // The flag is set for a rise of more than one: from 3 to 5 passes true, from 3 to 4
              // false.
              go->GetComponent<MentorMergeVFX>()->InitializeEffect(after - before > 1);
              ++effectsStarted_;
            }
          } else if (action == core::UnitAction::TRANSFORMER_MERGE ||
                     action == core::UnitAction::TRANSFORMER_AWAKEN_MERGE) {
            if (StartSpawnedEffect(pool_, kTransformerFx, u.WorldPosition())) ++effectsStarted_;
          } else if (action == core::UnitAction::SWITCH_POSITION) {
            if (GFXManager* g = gfx_(board, tower)) g->PlaySwitchEffect();
          } else if (action == core::UnitAction::SHUFFLE) {
            // The Magician's shuffle sparkles on each unit it moved.
            using T = enemies::EffectTakers;
            if (layer_->Play(T::MagicianSparkle.tag, u.WorldPosition() + T::MagicianSparkle.offset)) ++effectsStarted_;
          } else if (action == core::UnitAction::CHEF_DESTROY) {
            using T = enemies::EffectTakers;
            if (layer_->Play(T::ChefDemote.tag, u.WorldPosition() + T::ChefDemote.offset)) ++effectsStarted_;
          }
        });
    boardSubs_[1] = boards->SkyRiseEffect.Subscribe([this, s](int board, int x, int y) {
      // This event names a grid cell, not a tower index, so the unit comes from the board and may
      // be null.
      const units::Unit* u = s->unitManager(board).board().GetUnit(x, y);
      if (u && StartSpawnedEffect(pool_, kUnitShuffleFx, u->WorldPosition())) ++effectsStarted_;
    });
    // Builds a handler for one GFXManager switch. The member pointer is captured by value, so the
    // handler outlives this local helper; a slot without a manager is skipped.
    auto indicator = [this](void (GFXManager::*set)(bool)) {
      return [this, set](int board, int tower, bool on) {
        if (GFXManager* g = gfx_(board, tower)) (g->*set)(on);
      };
    };
    boardSubs_[2] = boards->SummonDestroyIndicator.Subscribe(indicator(&GFXManager::SetSummonDestroyEffectActive));
    boardSubs_[3] = boards->MergeFailIndicator.Subscribe(indicator(&GFXManager::SetMergeFailEffectActive));
    boardSubs_[4] = boards->RankBoostIndicator.Subscribe(indicator(&GFXManager::SetMergeBoostRankEffectActive));
    boardSubs_[5] =
        boards->MergeRankDamageIndicator.Subscribe(indicator(&GFXManager::SetMergeRankDamageBuffEffectActive));
    SubscribeUnitEffects(*boards, scene);
  }
  // These two run on every call, since they find changes by comparing states and not through
  // events.
  SyncSpells(scene);
  layer_->Sync(scene, localPlayerIndex, playing);
}

// Fills subscriptions 6 to 11. It must run once for each newly attached network object, as a
// second run would overwrite the ids needed to unsubscribe.
void EffectTriggers::SubscribeUnitEffects(units::NetworkedUnitManager& boards, flow::MatchScene& scene) {
  flow::MatchScene* s = &scene;
  boardSubs_[6] = boards.ManaValueOnUnit.Subscribe([this, s](int board, int tower, int amount, bool isSteal) {
    // The callback is optional; while it is unset the event is ignored.
    if (showManaNumber) showManaNumber(s->unit(board, tower).WorldPosition(), amount, isSteal);
  });
  boardSubs_[7] = boards.ManaValueOnEnemy.Subscribe([this](int, Vector3 at, int amount, bool isSteal) {
    // The event brings its own position, so the board number is not needed.
    if (showManaNumber) showManaNumber(at, amount, isSteal);
  });
  boardSubs_[8] = boards.MergeFxPlayed.Subscribe([this, s](int board, int tower) {
    if (StartSpawnedEffect(pool_, kMergeFx, s->unit(board, tower).WorldPosition())) ++effectsStarted_;
  });
  boardSubs_[9] = boards.GrowthEffect.Subscribe([this, s](int board, int tower, int animation) {
    GameObject* go = pool_.Spawn(kProphetFx, s->unit(board, tower).WorldPosition());
    auto* fx = go ? go->GetComponent<ProphetVFX>() : nullptr;
    if (!fx) return;
    // The event's number is cast to the effect's state unchecked, so sender and enum must agree on
    // the values.
    fx->PlayAnimation(static_cast<ProphetVFX::ProphetEffectState>(animation));
    ++effectsStarted_;
  });
  // The shuffled unit's effect and the Baba Yaga's laser from the other board.
  boardSubs_[10] = boards.BabaYagaEffect.Subscribe([this, s](int board, int tower, int shuffler) {
    const Vector3 to = s->unit(board, tower).WorldPosition();
    // Counted apart from the laser: if no line object can be had, the unit's own effect still
    // plays.
    if (StartSpawnedEffect(pool_, kBabaYagaFx, to)) ++effectsStarted_;
    GameObject* go = pool_.Spawn(kLineEffect, to);
    auto* laser = go ? go->GetComponent<VFXLineRenderer>() : nullptr;
    if (!laser) return;
    // The shuffler is a tower on the opposite board; the line runs from it to the shuffled unit.
    laser->SetRenderPositions(std::vector<Vector3>{s->unit(1 - board, shuffler).WorldPosition(), to}, false);
    laser->Play();
    ++beamsPlayed_;
  });
  // Over the board whose enemies the storm slows.
  boardSubs_[11] = boards.BlizzardEffect.Subscribe([this](int board) {
    if (playBlizzard) playBlizzard(board);
  });
}

// Fires one rocket for each spell record that has appeared since the last call. A flight that ends
// and is followed by another in the same slot between two calls looks like one flight and fires
// once.
void EffectTriggers::SyncSpells(flow::MatchScene& scene) {
  static constexpr SpellFamily kFamilies[] = {SpellFamily::Snowball,     SpellFamily::ArtilleryStrike,
                                              SpellFamily::Valentines,   SpellFamily::HeartBreaker,
                                              SpellFamily::Rocketeer,    SpellFamily::VoodooWitch,
                                              SpellFamily::VoodooSpread, SpellFamily::ManaBlocker};
  for (int board = 0; board < 2; ++board) {
    units::UnitManager& m = scene.unitManager(board);
    for (SpellFamily family : kFamilies) {
      auto& seen = inFlight_[static_cast<size_t>(board)][static_cast<size_t>(family)];
      for (int slot = 0; slot < 25; ++slot) {
        const std::optional<units::SpellFlight>* record = m.spells.Slot(family, slot);
        // Only slots 0 to 14 stand for towers here; higher ones always read as empty.
        const bool now = record && record->has_value() && slot < 15;
        bool& was = seen[static_cast<size_t>(slot)];
        const bool began = now && !was;
        // Updated before the skips below, so a flight whose target is missing is passed over once
        // and not tried again each frame.
        was = now;
        if (!began) continue;
        const units::SpellFlight& f = **record;
        // Splits the slot number into column and row, with the cells of a column numbered
        // consecutively.
        units::Unit* target = m.board().GetUnit(slot / units::Board::HEIGHT, slot % units::Board::HEIGHT);
        if (!target) continue;
        // The throw starts at the thrower: a unit of the other board (the
        // spread: of this board), or the other side's hero for the blocker.
        Vector3 from{10, 0, board == 0 ? 30.0f : -10.0f};
        const int sourceBoard = family == SpellFamily::VoodooSpread ? board : 1 - board;
        // Any index outside 0 to 14 keeps the default point: a flight at board 0 with source -1
        // starts at (10, 0, 30), one at board 1 at (10, 0, -10).
        if (f.sourceTower >= 0 && f.sourceTower < 15) from = scene.unit(sourceBoard, f.sourceTower).WorldPosition();
        GameObject* go = pool_.Spawn(kRocketEffect, from);
        auto* rocket = go ? go->GetComponent<RocketEffect>() : nullptr;
        if (!rocket) continue;
        // Dressed before it is fired, so a reused rocket does not fly in the look of its last
        // throw.
        DressRocket(pool_, *rocket, RocketTag(family));
        const bool rotate = family != SpellFamily::Valentines;
        // Success, duration and marker height come from the record, so the drawn flight follows
        // the values kept by the match.
        rocket->FireProjectile(nullptr, f.success, *target, f.duration, f.markerHeight, m.userIndex(), rotate,
                               family == SpellFamily::Valentines, family == SpellFamily::Rocketeer);
        ++rocketsFired_;
      }
    }
  }
}

}  // namespace battle::screen
