// Hero spells: each player's hero brings one spell, cast on the match server
// when its cooldown has run and the player asks for it. `HeroSpell` turns
// the hero's values at its card level (cooldown, duration, three effect
// values) into one action on the enemies, on a board or on the match's lives
// and mana; `HeroSpells` holds both players' spells for the match manager
// (its `HeroSpellPort`), which keeps the cooldowns and decides when a cast
// may happen.
//
// On the server a spell acts through the target lists, the unit managers,
// the spawner and the manager; on a client its client action is the
// presentation of the cast: the Siren's buff display on the caster's board,
// and the looks the battle screen draws (`HeroSpells::LookShown`).
// A client's spells are set up in the local view: element 0 is its own hero.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/flow/battle_deck.h"
#include "battle/flow/match_types.h"
#include "core/event.h"
#include "core/lobby/unit_records.h"

namespace battle::enemies {
class ActiveTargets;
class Spawner;
}  // namespace battle::enemies
namespace battle::units {
class UnitManager;
}

namespace battle::flow {

class BaseGameManager;
class TotalUnitDamageCalculator;

// The battle's values of one hero catalogue entry: the cooldown, effect 1's
// duration and the three effect values, each with its growth per card level.
struct HeroValues {
  std::string name;
  float cooldown = 0, cooldownUpgrade = 0;
  float duration = 0, durationUpgrade = 0;
  float effect = 0, effectUpgrade = 0;
  float effect2 = 0, effect2Upgrade = 0;
  float effect3 = 0, effect3Upgrade = 0;
};
// An effect the entry does not carry leaves its values at 0.
HeroValues HeroValuesOf(const core::lobby::HeroSerializable& hero);

// Every spell kind; the first nine are the ones a hero index selects.
enum class HeroSpellKind {
  Freeze, Summon, MonkeyKing, Thief, Medusa, Siren, ArcAngel, Freya, MrMissile,
  Phoenix, FearHero, Necromancer, Chameleon, GuardianAngel,
};
// The kind of a hero index (its HeroName value); nullopt outside 0 to 8.
std::optional<HeroSpellKind> HeroSpellKindOf(int heroIndex);

// A look a phone shows for a cast: the Monkey King's over the board whose
// enemies it speeds up or slows, the Arc Angel's board and canvas looks over
// the caster's board, Freya's druid at the caster's hero (its co-op form in
// co-op).
enum class HeroLook { MonkeyKing, ArcAngel, Druid, CoopDruid };
inline constexpr float ARC_ANGEL_LOOK_SECONDS = 5.0f;  // unscaled time
inline constexpr float DRUID_LOOK_SECONDS = 3.0f;

// What the spells act on. The manager is the match's; the boards are in the
// process's own order (server: player order; client: its own board first).
struct HeroSpellWorld {
  BaseGameManager* manager = nullptr;
  battle::enemies::ActiveTargets* targets = nullptr;
  battle::enemies::Spawner* spawner = nullptr;
  std::array<battle::units::UnitManager*, 2> boards{nullptr, nullptr};
  TotalUnitDamageCalculator* statistics = nullptr;
  // The hero catalogue by index (null entries: no hero there).
  const std::vector<std::optional<core::lobby::HeroSerializable>>* heroes = nullptr;
  bool server = false;
  // Where a client's casts show their looks (set by `HeroSpells`): the look,
  // the side in the local view (0 the phone's own) and its seconds.
  core::Event<HeroLook, int, float>* looks = nullptr;
  bool coop() const;
};

class HeroSpell {
 public:
  explicit HeroSpell(HeroSpellWorld& world) : world_(world) {}
  virtual ~HeroSpell() = default;
  HeroSpell(const HeroSpell&) = delete;
  HeroSpell& operator=(const HeroSpell&) = delete;

  // Takes the hero entry of `deckHero.index` and its values at the card's
  // level (catalogue value + upgrade x (level - 1)); returns the cooldown.
  // An index without a catalogue entry leaves every value 0.
  virtual float Initialize(int playerIndex, const BattleDeckElement& deckHero);
  // The server's action on the battle.
  virtual void ActivateSpell() {}
  // The client's presentation of the cast.
  virtual void ClientActivateSpell();
  // Whether the spell may be cast now.
  virtual bool CheckSpellCast() const = 0;
  // The mana the spell brought in, kept as the hero's second statistic value.
  void AfterSpell(int manaChange);

  std::string HeroName;
  float cooldown = 0, duration = 0, effect = 0, effect2 = 0, effect3 = 0;
  int userIndex = 0, opponentIndex = 1;

 protected:
  battle::units::UnitManager* Board(int index) const;
  int EnemiesOn(int side) const;
  void ShowLook(HeroLook look, int side, float seconds) const;
  HeroSpellWorld& world_;
};

// A spell of that kind over the world.
std::unique_ptr<HeroSpell> MakeHeroSpell(HeroSpellKind kind, HeroSpellWorld& world);

// Both players' spells, as the match manager uses them.
class HeroSpells final : public HeroSpellPort {
 public:
  explicit HeroSpells(HeroSpellWorld world) : world_(std::move(world)) { world_.looks = &LookShown; }
  HeroSpells(const HeroSpells&) = delete;
  HeroSpells& operator=(const HeroSpells&) = delete;

  HeroSpellWorld& world() { return world_; }
  // Replaces the player's spell with the kind of the hero's index; returns
  // its cooldown, or nullopt (no spell left) for an index outside 0 to 8.
  std::optional<float> Initialize(int playerIndex, const BattleDeckElement& hero) override;
  bool CheckSpellCast(int playerIndex) override;
  void ActivateHeroSpell(int playerIndex) override;
  void ClientActivateHeroSpell(int side) override;
  void AfterSpell(int playerIndex, int manaChange) override;
  HeroSpell* spell(int playerIndex) const;
  // A client's cast look (see `HeroLook`); the battle screen draws it.
  core::Event<HeroLook, int, float> LookShown;

 private:
  HeroSpellWorld world_;
  std::array<std::unique_ptr<HeroSpell>, 2> spells_;
};

}  // namespace battle::flow
