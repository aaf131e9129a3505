/*
 * Turns each player's hero card into a spell object and forwards casts to it by side.
 * HeroSpells::Initialize picks the class from the hero index, and the spell's own Initialize
 * scales the catalogue values to the card's level; until then calls for that side do nothing. A
 * cast is split into separate calls: the check, the server action, the client display and the mana
 * statistics, and the caller has to make them in that order. The spells reach boards, enemies,
 * spawner and manager through one shared world and skip what is not wired there. Several kinds act
 * differently in co-op, where the other side is a partner.
 */
#include "battle/flow/hero_spells.h"

#include <cmath>

#include "battle/abilities/effects/buffs.h"
#include "battle/enemies/active_targets.h"
#include "battle/enemies/spawner.h"
#include "battle/flow/base_game_manager.h"
#include "battle/flow/total_unit_damage_calculator.h"
#include "battle/units/unit_manager.h"
#include "platform/base/log.h"
#include "platform/engine/runtime.h"
#include "platform/tween/runner.h"

namespace battle::flow {

// Only the first effect supplies a duration; the second and third supply a value alone. An effect
// absent from the catalogue leaves its fields at the HeroValues defaults.
HeroValues HeroValuesOf(const core::lobby::HeroSerializable& hero) {
  HeroValues v;
  v.name = hero.name;
  v.cooldown = hero.cooldown;
  v.cooldownUpgrade = hero.upgrade_cooldown;
  if (hero.effect1) {
    v.duration = hero.effect1->duration;
    v.durationUpgrade = hero.effect1->duration_upgrade;
    v.effect = hero.effect1->value;
    v.effectUpgrade = hero.effect1->value_upgrade;
  }
  if (hero.effect2) {
    v.effect2 = hero.effect2->value;
    v.effect2Upgrade = hero.effect2->value_upgrade;
  }
  if (hero.effect3) {
    v.effect3 = hero.effect3->value;
    v.effect3Upgrade = hero.effect3->value_upgrade;
  }
  return v;
}

// MrMissile serves as the upper bound, so it has to stay the highest enumerator: a kind numbered
// above it would be refused here.
std::optional<HeroSpellKind> HeroSpellKindOf(int heroIndex) {
  if (heroIndex < 0 || heroIndex > static_cast<int>(HeroSpellKind::MrMissile)) return std::nullopt;
  return static_cast<HeroSpellKind>(heroIndex);
}

// Without a manager this is false, so spells then take their versus branch.
bool HeroSpellWorld::coop() const { return manager && manager->IsCoop(); }

// ---------------------------------------------------------------- the base

float HeroSpell::Initialize(int playerIndex, const BattleDeckElement& deckHero) {
  userIndex = playerIndex;
  opponentIndex = playerIndex == 0 ? 1 : 0;
  // Stays null when there is no catalogue, the index is out of range or the slot is empty; all
  // three end in the same error path.
  const core::lobby::HeroSerializable* entry = nullptr;
  if (world_.heroes && deckHero.index >= 0 && static_cast<size_t>(deckHero.index) < world_.heroes->size()) {
    const auto& slot = (*world_.heroes)[static_cast<size_t>(deckHero.index)];
    if (slot) entry = &*slot;
  }
  if (!entry) {
    platform::log::Error("HeroSpell: no hero catalogue entry for index {}", deckHero.index);
    // Clears the values, so nothing of an earlier set-up survives. The caller gets a cooldown of
    // 0, and the spell object itself remains in place.
    HeroName.clear();
    cooldown = duration = effect = effect2 = effect3 = 0;
    return 0;
  }
  const HeroValues v = HeroValuesOf(*entry);
  // Level 1 is the base, so upgrades count from level 2. With a cooldown of 20, an upgrade of -0.5
  // and level 4, the step is 3 and the cooldown becomes 18.5.
  const float step = static_cast<float>(deckHero.rankLevel - 1);
  HeroName = v.name;
  cooldown = v.cooldown + v.cooldownUpgrade * step;
  duration = v.duration + v.durationUpgrade * step;
  effect = v.effect + v.effectUpgrade * step;
  effect2 = v.effect2 + v.effect2Upgrade * step;
  effect3 = v.effect3 + v.effect3Upgrade * step;
  return cooldown;
}

// The default for kinds with no client display of their own. Where the world is marked as a server
// it warns, so a kind that wants neither display nor warning overrides it with an empty body.
void HeroSpell::ClientActivateSpell() {
  if (world_.server) platform::log::Warn("HeroSpell: the client action of {} ran where no client runs", HeroName);
}

// Booked under HeroName, so it needs the name that Initialize took from the catalogue.
void HeroSpell::AfterSpell(int manaChange) {
  if (world_.statistics)
    world_.statistics->AddUnitHeroExtraValue(HeroName, userIndex, core::UnitHeroExtraValue::SecondValue,
                                             static_cast<float>(manaChange));
}

// Any index other than 1 gives board 0. The result may be null, which callers check.
battle::units::UnitManager* HeroSpell::Board(int index) const {
  return world_.boards[index == 1 ? 1 : 0];
}

// Reads as no enemies when no target list is wired, so checks built on it refuse the cast.
int HeroSpell::EnemiesOn(int side) const { return world_.targets ? world_.targets->EnemyNumber(side) : 0; }

void HeroSpell::ShowLook(HeroLook look, int side, float seconds) const {
  if (world_.looks) world_.looks->Raise(look, side == 1 ? 1 : 0, seconds);
}

namespace {

abilities::DamageBuffData MultiplierDamage(float value) {
  abilities::DamageBuffData d;
  d.damageBuffValue = value;
  d.damageBuffType = 2;
  return d;
}

abilities::SpeedBuffData MultiplierSpeed(float value) {
  abilities::SpeedBuffData d;
  d.speedBuffValue = value;
  d.speedBuffType = 2;
  return d;
}

// ---------------------------------------------------------------- the kinds

class Freeze final : public HeroSpell {
 public:
  using HeroSpell::HeroSpell;
  void ActivateSpell() override {
    if (world_.targets) world_.targets->FreezeEnemies(userIndex, duration);
  }
  // Refused on an empty side, so the cast is not spent without a target.
  bool CheckSpellCast() const override { return EnemiesOn(userIndex) > 0; }
};

class Summon final : public HeroSpell {
 public:
  using HeroSpell::HeroSpell;
  void ActivateSpell() override {
    if (!world_.manager) return;
    // One cast asks for two summons. The check below requires only that the board is not full, not
    // that there is room for both.
    world_.manager->HeroSummonUpdate(userIndex);
    world_.manager->HeroSummonUpdate(userIndex);
  }
  bool CheckSpellCast() const override {
    const battle::units::UnitManager* board = Board(userIndex);
    return board && !board->IsBoardFull();
  }
};

class MonkeyKing final : public HeroSpell {
 public:
  using HeroSpell::HeroSpell;
  void ActivateSpell() override {
    if (!world_.targets) return;
    // In co-op the caster's own call slows enemies; in versus the enemies of the opponent are sped
    // up instead. The look and the cast check branch on the same condition and have to change
    // along with this one.
    if (world_.coop()) {
      world_.targets->SlowdownAllEnemies(userIndex, duration, effect, HeroName);
    } else {
      world_.targets->SpeedupEnemies(userIndex, opponentIndex, duration, effect, HeroName);
    }
  }
  // The look over the board whose enemies the spell changes, for its time.
  void ClientActivateSpell() override { ShowLook(HeroLook::MonkeyKing, world_.coop() ? userIndex : opponentIndex, duration); }
  bool CheckSpellCast() const override {
    if (!world_.targets) return false;
    // Co-op counts through its own enemy number, while versus looks only at the side that will be
    // sped up.
    return world_.coop() ? world_.targets->EnemyNumberCoop() > 0 : EnemiesOn(opponentIndex) > 0;
  }
};

class Thief final : public HeroSpell {
 public:
  using HeroSpell::HeroSpell;
  void ActivateSpell() override {
    if (!world_.server) {
      platform::log::Warn("Thief: server-only spell called where no server runs");
      return;
    }
    // The percentage and its time go to the manager, which holds the steal; this object keeps no
    // record of it.
    if (world_.manager) world_.manager->SetManaStealPercentage(effect, duration, userIndex);
  }
  // Empty on purpose of the base's warning: the spell has no look to raise here.
  void ClientActivateSpell() override {}
  bool CheckSpellCast() const override { return true; }
};

class Medusa final : public HeroSpell {
 public:
  using HeroSpell::HeroSpell;
  void ActivateSpell() override {
    if (world_.targets) world_.targets->StoneEnemies(userIndex, duration, effect, HeroName);
  }
  void ClientActivateSpell() override {}
  bool CheckSpellCast() const override { return EnemiesOn(userIndex) > 0; }
};

class Siren final : public HeroSpell {
 public:
  using HeroSpell::HeroSpell;
  void ActivateSpell() override { Cast(); }
  // The client's copy of the caster's board shows the buff for its time.
  void ClientActivateSpell() override { Cast(); }
  bool CheckSpellCast() const override { return true; }

 private:
  // A damage and a speed multiplier of `effect` percent each.
  void Cast() {
    // The one `effect` value feeds both multipliers, so changing it in the catalogue moves damage
    // and speed together.
    if (battle::units::UnitManager* board = Board(userIndex)) board->SirenEffect(effect, effect, duration);
  }
};

class ArcAngel final : public HeroSpell {
 public:
  using HeroSpell::HeroSpell;
  // The base has to run first, since it computes effect2 and effect3. The three values have
  // separate jobs: effect is the lightning, effect2 the damage buff and effect3 the speed buff.
  float Initialize(int playerIndex, const BattleDeckElement& deckHero) override {
    const float c = HeroSpell::Initialize(playerIndex, deckHero);
    damage_ = MultiplierDamage(effect2);
    speed_ = MultiplierSpeed(effect3);
    return c;
  }
  void ActivateSpell() override {
    // The lightning comes before the board check, so a missing board costs only the buff.
    if (world_.targets) world_.targets->StrikeLightningEnemies(userIndex, effect, HeroName);
    battle::units::UnitManager* board = Board(userIndex);
    if (!board) return;
    // Fresh buff objects for each cast, so a buff handed out earlier is not changed by a later
    // one. The current value is set explicitly from the prepared data.
    auto damage = std::make_shared<abilities::DamageBuff>(damage_);
    damage->currentDamageBuff = damage_.damageBuffValue;
    auto speed = std::make_shared<abilities::SpeedBuff>(speed_);
    speed->currentSpeedBuff = speed_.speedBuffValue;
    board->ArcAngelRandomBuffSlot(damage, speed);
  }
  // Shown for a fixed time, not for the hero's `duration`.
  void ClientActivateSpell() override { ShowLook(HeroLook::ArcAngel, userIndex, ARC_ANGEL_LOOK_SECONDS); }
  bool CheckSpellCast() const override { return true; }

 private:
  abilities::DamageBuffData damage_;
  abilities::SpeedBuffData speed_;
};

class Freya final : public HeroSpell {
 public:
  using HeroSpell::HeroSpell;
  void ActivateSpell() override {
    if (!world_.manager) return;
    // Co-op pays mana, with the fraction cut off (an effect of 150.9 pays 150); versus refills
    // health. The look below follows the same branch.
    if (world_.coop()) {
      world_.manager->UpdateMana(static_cast<int>(effect), userIndex);
    } else {
      world_.manager->RefillHealth(userIndex);
    }
  }
  void ClientActivateSpell() override {
    ShowLook(world_.coop() ? HeroLook::CoopDruid : HeroLook::Druid, userIndex, DRUID_LOOK_SECONDS);
  }
  bool CheckSpellCast() const override { return true; }
};

class MrMissile final : public HeroSpell {
 public:
  using HeroSpell::HeroSpell;
  void ActivateSpell() override {
    // Aimed at the other side's board, unlike Siren and ArcAngel, which work on the caster's.
    if (battle::units::UnitManager* board = Board(opponentIndex)) board->MrMissileEffect();
  }
  void ClientActivateSpell() override {}
  bool CheckSpellCast() const override { return true; }
};

class Phoenix final : public HeroSpell {
 public:
  using HeroSpell::HeroSpell;
  // Turns the percentage into a fraction, so an effect of 25 burns with 0.25. It reads the scaled
  // values and therefore follows the base call.
  float Initialize(int playerIndex, const BattleDeckElement& deckHero) override {
    const float c = HeroSpell::Initialize(playerIndex, deckHero);
    burnHealthPercentage = effect / 100.0f;
    burnInterval = duration;
    return c;
  }
  void ActivateSpell() override {
    if (!world_.spawner) return;
    // The duration is used twice: whole as the burn interval and truncated as the flight. A
    // duration of 2.5 gives an interval of 2.5 and a flight of 2.
    const int flight = static_cast<int>(duration);
    if (world_.coop()) {
      world_.spawner->CoOpSpawnPhoenix(userIndex, burnHealthPercentage, burnInterval, flight);
    } else {
      world_.spawner->SpawnPhoenix(userIndex, burnHealthPercentage, burnInterval, flight);
    }
  }
  bool CheckSpellCast() const override { return true; }
  float burnHealthPercentage = 0, burnInterval = 0;
};

class FearHero final : public HeroSpell {
 public:
  using HeroSpell::HeroSpell;
  void ActivateSpell() override {
    if (world_.targets) world_.targets->FearEnemies(userIndex, duration);
  }
  bool CheckSpellCast() const override { return EnemiesOn(userIndex) > 0; }
};

class Necromancer final : public HeroSpell {
 public:
  using HeroSpell::HeroSpell;
  float Initialize(int playerIndex, const BattleDeckElement& deckHero) override {
    const float c = HeroSpell::Initialize(playerIndex, deckHero);
    // Done at set-up, ahead of any cast, so the target list must be wired by then or this step is
    // skipped. When Chameleon draws this hero, it happens only at the moment of that cast.
    if (world_.targets) world_.targets->SetNecromancerReviveableForOpponent(opponentIndex, reviveableTimer);
    return c;
  }
  void ActivateSpell() override {
    // In co-op the cast does nothing, although the check below still allows it.
    if (world_.coop() || !world_.targets || !world_.spawner) return;
    world_.spawner->NecromancerRevive(opponentIndex,
                                      world_.targets->OpponentNecromancerRevivableEnemyNumber(opponentIndex));
  }
  bool CheckSpellCast() const override { return true; }
  float reviveableTimer = 5;
};

class GuardianAngel final : public HeroSpell {
 public:
  using HeroSpell::HeroSpell;
  void ActivateSpell() override {
    // The amount is fixed and does not grow with the hero's level. The co-op managers override
    // GainHealth with an empty body, so there it changes nothing.
    if (world_.manager) world_.manager->GainHealth(userIndex, healthValue);
  }
  bool CheckSpellCast() const override { return true; }
  int healthValue = 1;
};

// Casts the spell of a hero drawn from the caster's hero stream at level 1;
// the borrowed spell lives 5 s, so timers it started run with it there.
class Chameleon final : public HeroSpell {
 public:
  using HeroSpell::HeroSpell;
  void ActivateSpell() override {
    if (!world_.manager) return;
    // Drawn from the manager's random source for this player, so the draw advances that player's
    // hero stream at each cast.
    const int drawn = world_.manager->random().HeroIndexRandomNext(userIndex);
    const auto kind = HeroSpellKindOf(drawn);
    if (!kind) {
      platform::log::Error("Chameleon: drawn hero index {} is out of range", drawn);
      return;
    }
    auto borrowed = MakeHeroSpell(*kind, world_);
    BattleDeckElement card;
    card.index = drawn;
    // Initialize has to precede the cast, as it sets the side, the name and the scaled values.
    // Effects are then booked under the drawn hero's name, while AfterSpell still books under
    // Chameleon's.
    borrowed->Initialize(userIndex, card);
    borrowed->ActivateSpell();
    // The callback body is empty because its capture does the work: it holds the spell that would
    // otherwise be destroyed when this method returns.
    std::shared_ptr<HeroSpell> held(std::move(borrowed));
    platform::tween::TweenRunner::Current().DelayedCall(5.0f, [held] {});
  }
  bool CheckSpellCast() const override { return true; }
};

}  // namespace

// The new spell has no side or scaled values until its Initialize runs. A value outside the
// enumerators gives null; callers here get their kind from HeroSpellKindOf, which rules that out.
std::unique_ptr<HeroSpell> MakeHeroSpell(HeroSpellKind kind, HeroSpellWorld& world) {
  switch (kind) {
    case HeroSpellKind::Freeze: return std::make_unique<Freeze>(world);
    case HeroSpellKind::Summon: return std::make_unique<Summon>(world);
    case HeroSpellKind::MonkeyKing: return std::make_unique<MonkeyKing>(world);
    case HeroSpellKind::Thief: return std::make_unique<Thief>(world);
    case HeroSpellKind::Medusa: return std::make_unique<Medusa>(world);
    case HeroSpellKind::Siren: return std::make_unique<Siren>(world);
    case HeroSpellKind::ArcAngel: return std::make_unique<ArcAngel>(world);
    case HeroSpellKind::Freya: return std::make_unique<Freya>(world);
    case HeroSpellKind::MrMissile: return std::make_unique<MrMissile>(world);
    case HeroSpellKind::Phoenix: return std::make_unique<Phoenix>(world);
    case HeroSpellKind::FearHero: return std::make_unique<FearHero>(world);
    case HeroSpellKind::Necromancer: return std::make_unique<Necromancer>(world);
    case HeroSpellKind::Chameleon: return std::make_unique<Chameleon>(world);
    case HeroSpellKind::GuardianAngel: return std::make_unique<GuardianAngel>(world);
  }
  return nullptr;
}

// ---------------------------------------------------------------- the set

std::optional<float> HeroSpells::Initialize(int p, const BattleDeckElement& hero) {
  // A bad side returns before either slot is touched.
  if (p != 0 && p != 1) return std::nullopt;
  auto& slot = spells_[static_cast<size_t>(p)];
  // Emptied before the index is checked, so a refused hero leaves the side without a spell instead
  // of with its previous one. An empty result means no spell was made; a result of 0 can mean a
  // spell without a catalogue entry.
  slot.reset();
  const auto kind = HeroSpellKindOf(hero.index);
  if (!kind) {
    platform::log::Error("HeroSpells: hero index {} of player {} is out of range", hero.index, p);
    return std::nullopt;
  }
  slot = MakeHeroSpell(*kind, world_);
  return slot->Initialize(p, hero);
}

// The forwarding methods below all go through this lookup, so a bad side or an empty slot makes
// them do nothing, and CheckSpellCast false.
HeroSpell* HeroSpells::spell(int p) const { return p == 0 || p == 1 ? spells_[static_cast<size_t>(p)].get() : nullptr; }

bool HeroSpells::CheckSpellCast(int p) {
  const HeroSpell* s = spell(p);
  return s && s->CheckSpellCast();
}

// Does not repeat the check, so the caller has to ask CheckSpellCast first.
void HeroSpells::ActivateHeroSpell(int p) {
  if (HeroSpell* s = spell(p)) s->ActivateSpell();
}

// Uses the spell stored in this set, so the client must have initialised the side with the same
// card for look times to match.
void HeroSpells::ClientActivateHeroSpell(int side) {
  if (HeroSpell* s = spell(side)) s->ClientActivateSpell();
}

// A separate call, because the mana change is known to the caller and not to the spell.
void HeroSpells::AfterSpell(int p, int manaChange) {
  if (HeroSpell* s = spell(p)) s->AfterSpell(manaChange);
}

}  // namespace battle::flow
