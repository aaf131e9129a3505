// Auras: which units of the owner's board receive a unit's buff or hit
// effect, and taking them back. Only the Cyborc aura keeps state (its row
// and column flags); the others remember nothing of the units they touched.
#pragma once

#include "battle/units/unit_model.h"

namespace battle::abilities {

using units::AuraData;
using units::Board;
using units::Unit;

// Effect and buff to the slot's neighbours; the Totem also records its
// speed buff on each neighbour it reached.
class AdjacentAura : public units::Aura {
 public:
  void ApplyAura(Unit& applying, Board& board, const AuraData& auraData) override;
  void RemoveAura(Unit& removing, Board& board, const AuraData& auraData) override;
};

// Effect or buff (a damage-and-speed buff as its two parts) to every active unit.
class BoardWideAura : public units::Aura {
 public:
  void ApplyAura(Unit& applying, Board& board, const AuraData& auraData) override;
};

// A full row of Cyborcs gives each the damage part, a full column the speed part.
class CyborcAura : public units::Aura {
 public:
  void ApplyAura(Unit& applying, Board& board, const AuraData& auraData) override;
  void RemoveAura(Unit& removing, Board& board, const AuraData& auraData) override;

  bool IsRowBuffed = false;
  bool IsColumnBuffed = false;
  bool isAbilityRowBuffed = false;
  bool isAbilityColumnBuffed = false;
  bool isAbilityMegaBuffed = false;
  bool isAlreadyAbilityBuffed = false;
};

// The buff to every active unit of the same merge level not itself a protector.
class ProtectorAura : public units::Aura {
 public:
  void ApplyAura(Unit& applying, Board& board, const AuraData& auraData) override;
};

// The effect to its own unit.
class SelfAura : public units::Aura {
 public:
  void ApplyAura(Unit& applying, Board& board, const AuraData& auraData) override;
};

// The buff to its own unit.
class BandOfBrothersAura : public units::Aura {
 public:
  void ApplyAura(Unit& applying, Board& board, const AuraData& auraData) override;
};

// Shapes that reach no unit.
class HorizontalAura : public units::Aura {};
class VerticalAura : public units::Aura {};
class HorizontalAndVerticalAura : public units::Aura {};
class PrayingMantisAura : public units::Aura {};

}  // namespace battle::abilities
