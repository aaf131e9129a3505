// What acts on one board unit: the hit effects and buffs other units put on
// it (one entry per applier), and the three percentages its attack reads:
// damage (100 unbuffed), speed (100, never below 0) and the faction speed
// bonus (0). The match server owns the percentages: the setters change them
// only where the server runs and forward each new value to the clients;
// clients store the values the synchronised record brings.
//
// A component on the unit's object; the unit is found when it comes alive.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "battle/abilities/ability_ports.h"
#include "battle/abilities/effects/buffs.h"
#include "battle/abilities/effects/hit_effects.h"
#include "platform/engine/behaviour.h"

namespace battle::units {
class Unit;
}

namespace battle::abilities {

class UnitAttack;

// Which buff markers the unit shows; the graphics read these, they carry no rules.
struct BuffMarkers {
  bool mantisShield = false;
  bool clock = false;
  bool chameleon = false;
  bool mentor = false;
  bool nurse = false;
  bool nurseDamage = false, nurseSpeed = false, nurseBoth = false;
  bool voodooCoop = false;
  bool speedBuff = false;
  bool oneShot = false;
  bool cyborcRow = false, cyborcColumn = false;

  void HideBuffs() {
    const bool keepOneShot = oneShot;
    *this = {};
    oneShot = keepOneShot;
  }
};

class BuffsAndEffectsManager : public platform::engine::Behaviour {
 public:
  static constexpr int PRAYING_MANTIS_INDEX = 20;

  void SetContext(const AbilityContext* c) { context_ = c; }
  const AbilityContext& context() const { return context_ ? *context_ : AbilityContext::Default(); }
  // Binds the unit when the component is used before it comes alive.
  void SetUnit(units::Unit* u) { unit = u; }

  // Percentages.
  float DamageBuff() const { return _damageBuff; }
  void SetDamageBuff(float value);
  float SpeedBuff() const { return _speedBuff <= 0 ? 0 : _speedBuff; }
  void SetSpeedBuff(float value);
  float FactionSpeedBuff() const { return factionSpeedBuff; }
  void SetFactionSpeedBuff(float value);
  // The unit's speed with the faction bonus; 0 while speed is 0 or below.
  float ModifiedSpeedBuff() const;
  void ClientSetDamageBuff(float v) { _damageBuff = v; }
  void ClientSetSpeedBuff(float v) { _speedBuff = v; }
  void ClientFactionSpeedBuff(float v) { factionSpeedBuff = v; }
  void AddSpeed(float v) { SetSpeedBuff(SpeedBuff() + v); }

  void AddBuff(const std::shared_ptr<units::Buff>& buff);
  void RemoveBuff(const std::shared_ptr<units::Buff>& buff);
  void EraseMentorBuff();
  void AddEffect(const std::shared_ptr<units::Effect>& effect);
  void RemoveEffect(const std::shared_ptr<units::Effect>& effect);
  void RemoveDebuffs();
  void AddClockBuff(const ClockBuff& cb);
  void RemoveClockBuff(const ClockBuff& cb);
  void ApplyPresentClockBuffs();
  void RemovePresentClockBuffs();
  bool HasProtection() const;
  bool CheckMantisBuffExist() const { return HasProtection(); }
  bool IsPrayingMantis() const;
  bool HasClockDebuff() const;
  void SetVFXOnSlotActive(bool activeEffects, bool activeBuffs);
  // Takes the protection buffs (and the Totem buffs) off for a swap; returns
  // the protection buffs for the other unit.
  std::vector<std::shared_ptr<units::Buff>> RemoveSwapBuffs();
  std::vector<std::shared_ptr<units::Effect>> RemoveSwapEffects();
  void ResetDamageAndSpeedValues();
  void ResetAuras();

  // The effects held, in applier order (the attack's effect list).
  std::vector<std::shared_ptr<units::Effect>> CurrentEffectList() const;

  std::map<int, std::shared_ptr<units::Effect>> currentEffects;
  std::map<int, std::shared_ptr<units::Buff>> currentBuffs;

  // The buffs of the few kinds that give them, and the Totems' speed buffs:
  // most units never hold one, so they live in a part made when the first
  // is written and let go when the debuffs are taken off.
  struct HeldBuffs {
    std::shared_ptr<ChameleonBuff> chameleonBuff;
    std::shared_ptr<MentorBuff> mentorBuff;
    std::shared_ptr<abilities::DamageBuff> sirenDamageBuff;
    std::shared_ptr<abilities::SpeedBuff> sirenSpeedBuff;
    std::shared_ptr<abilities::NurseBuff> NurseBuff;
    std::shared_ptr<abilities::VoodooWitchCoOpBuff> VoodooWitchCoOpBuff;
    std::shared_ptr<abilities::BabaYagaCoOpBuff> babaYagaCoOpBuff;
    std::map<int, std::shared_ptr<abilities::SpeedBuff>> totemSpeedBuffs;
    // Every Chameleon and Mentor buff held, by applier, so each removal takes
    // back exactly the share its add gave.
    std::map<int, std::shared_ptr<ChameleonBuff>> chameleonByApplier;
    std::map<int, std::shared_ptr<MentorBuff>> mentorByApplier;
  };
  // What is held; all empty while the part is not made.
  const HeldBuffs& Held() const { return held_ ? *held_ : kNoneHeld; }
  // The part to write, made if it was not.
  HeldBuffs& EditHeld() {
    if (!held_) held_ = std::make_unique<HeldBuffs>();
    return *held_;
  }
  // The part if made (null: nothing was ever written since the last let-go).
  HeldBuffs* HeldIfMade() { return held_.get(); }
  BuffMarkers markers;

  // The attack loop on the manager's object, kept once found (buff changes
  // ask for it to take the new values).
  UnitAttack* AttackLoop();

 protected:
  void Awake() override;

 private:
  template <class Buff>
  bool DropApplierBuff(std::map<int, std::shared_ptr<Buff>> HeldBuffs::*byApplier,
                       std::shared_ptr<Buff> HeldBuffs::*shown, int applier);
  bool UnitEmpty() const;
  bool UnitProtected(bool destroyPeacemakerShield) const;
  int UnitMergeLevel() const;
  void AddNurse(const abilities::NurseBuff& n, float sign);
  bool ClockPresent() const;

  units::Unit* unit = nullptr;
  const AbilityContext* context_ = nullptr;
  platform::engine::Ref<UnitAttack> attackLoop_;
  float _damageBuff = 100;
  float _speedBuff = 100;
  float factionSpeedBuff = 0;
  std::unique_ptr<HeldBuffs> held_;
  static const HeldBuffs kNoneHeld;
};

}  // namespace battle::abilities
