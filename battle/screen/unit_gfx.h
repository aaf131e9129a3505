// The drawing of one board slot's unit: a model for every unit kind of the
// player's deck (the kind's icon in its rarity frame with its faction badge,
// or without the atlas a tile coloured by rarity with the kind's initials;
// lit by the arena's light data), the slot's plate, and the unit's effect
// looks: ice, stun and sleep, shields, buffs, the Siren look, the arena
// modifier looks and the Cyborc row and column looks. It decides nothing:
// Sync reads the client's unit each frame and calls the setters.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/math.h"
#include "platform/engine/behaviour.h"
#include "platform/tween/tween.h"

namespace platform::anim {
class ParticleEffect;
}
namespace platform::ui {
class Image;
class Material;
class Text;
}  // namespace platform::ui

namespace core::lobby {
struct UnitSerializable;
}

namespace battle::units {
class Board;
class Unit;
}

namespace battle::screen {

class EffectPool;
class SpriteAnimator;
class UnitParticleController;

// Whether the opposing board's Clocks slow `u`: a Clock slows every unit of
// the other board whose merge level is at most its own, unless a shield
// protects the unit. Both boards are mirrored on the phone, so their records
// answer it.
bool SlowedByClock(units::Unit& u, const units::Board& opposingBoard);

// One kind's model on a slot.
struct GFXModel {
  int Index = -1;
  platform::engine::GameObject* object = nullptr;
  platform::ui::Image* body = nullptr;
  platform::ui::Text* initials = nullptr;
  platform::ui::Image* icon = nullptr;   // the kind's picture (with the atlas)
  platform::ui::Image* badge = nullptr;  // its faction's badge
  platform::ui::Image* detail = nullptr;  // the golden look
  std::shared_ptr<platform::ui::Material> block;  // light, ice and texture values
  bool iceShown = false;
  bool mergeable = true;
  UnitParticleController* particleController = nullptr;  // the Peacemaker's and Seer's
};

class GFXManager : public platform::engine::Behaviour {
 public:
  // Unit kinds this class tests.
  static constexpr int MANA_POOL = 6, RAGE = 9, POM_POM_DEMON = 10, CYCLOPS = 12, MENTOR = 14, CYBORC = 15,
                       PRAYING_MANTIS = 20, NURSE = 31, CHAMELEON = 36, JOKER = 37, SWITCHERO = 53, PEACEMAKER = 57,
                       TOTEM = 60;

  // The records of the unit kinds (rarity and name), by kind index; set
  // before the models are made.
  std::function<const core::lobby::UnitSerializable*(int)> unitRecord;
  EffectPool* pool = nullptr;

  platform::Color disabledSpecularColor{0.33f, 0.33f, 0.33f, 1};
  platform::Color activatedSpecularColor{0.1f, 0.1f, 0.1f, 1};

  // ---- set-up ----
  void Clear();
  // Makes one model per kind (a kind listed twice is made once) and the
  // effect objects the deck's kinds need.
  void Initialize(const std::vector<int>& deckKinds);
  // The effect objects of the arena modifier types in the pool.
  void InitializeArenaModesEffect(const std::vector<int>& modifierTypes);

  // ---- model ----
  void SetGraphics(int index, bool resetAnimation, bool resumeAnimation);
  void DisableGfx();
  int ActiveModelIndex() const { return activeModelIndex; }
  const GFXModel* CurrentActiveModel() const;
  void SetMergeable(bool mergeable);
  void SetDetailActive(bool active);
  // The merge partner highlight while a unit is dragged.
  void SetHighlight(bool on);

  // ---- status, shields, buffs ----
  void SetFreezeEffect(bool active);
  void SetStunEffectActive(bool active) { Show(stunEffect, active); }
  void SetSleepEffect(bool active);
  // Shown: restarts the Siren particles for `duration` seconds and shows the
  // look; hidden: hides both.
  void SetSirenEffect(bool active, float duration);
  void SetSwitcheroSleepActive(bool active) { Show(switcherooSleep, active); }
  void SetArenaModifierSleepActive(bool active) { Show(arenaSleepEffect, active); }
  void SetSwitcheroShieldActive(bool active) { Show(switcherooShield, active); }
  void SetPeacemakerShieldActive(bool active) { Show(peacemakerShield, active); }
  void SetPrayingMantisShieldActive(bool active) { Show(prayingMantisShield, active); }
  void SetJokerEffect(bool active) { Show(jokerEffect, active); }
  void SetChameleonEffect(bool active) { Show(chameleonEffect, active); }
  void SetChameleonSpeedBuffEffectActive(bool active) { Show(chameleonSpeedBuffEffect, active); }
  void SetTotemBuffActive(bool active) { Show(attackSpeedBuff, active); }
  void SetMentorEffectActive(bool active) { Show(mentorEffect, active); }
  void SetNurseEffect(bool isDamage, bool isSpeed, bool isBoth);
  void SetDamageBuffEffectActive(bool active) { Show(arenaDamageBuff, active); }
  void SetSpeedBuffEffectActive(bool active) { Show(arenaSpeedBuff, active); }
  void SetSpeedDebuffEffectActive(bool active) { Show(arenaSpeedDebuff, active); }
  void SetMergeRankDamageBuffEffectActive(bool active) { Show(mergeRankDamageBuffEffect, active); }
  void SetMergeFailEffectActive(bool active) { Show(mergeFailEffect, active); }
  void SetSummonDestroyEffectActive(bool active) { Show(summonDestroyEffect, active); }
  void SetMergeBoostRankEffectActive(bool active) { Show(mergeRankBoostEffect, active); }
  // ---- one-shots of the slot ----
  // The unit's throw (its attack look): the shown model swells and settles
  // back over `seconds`. False when no model is shown, so nothing can throw.
  bool PlayThrow(float seconds = THROW_SECONDS);
  bool throwing() const { return throwTween_.IsActive(); }
  int throwsPlayed() const { return throwsPlayed_; }
  static constexpr float THROW_SECONDS = 0.3f;
  // The Switchero switch: shown, played once, hidden at its end.
  void PlaySwitchEffect();
  // The cultist boss's switch and the tutorial's unit destruction.
  void CultistSwitchEffect();
  void TutorialDestroyEffect() { CultistSwitchEffect(); }
  // The Clock's and the Voodoo witch's looks on the unit.
  void SetClockEffectActive(bool active) { Show(clockEffect, active); }
  void SetVoodooWitchEffectActive(bool active) { Show(voodooWitchEffect, active); }
  void SetVoodooWitchCoopEffectActive(bool active) { Show(voodooWitchEffectCoop, active); }
  // Returns the demote look's length in seconds; 0 when the arena has none.
  float SetArenaDemoteEffectActive(bool active);
  void DisableAllEffectVFX();
  void DisableAllBuffVFX();

  // ---- Cyborc rows and columns ----
  void SetCyborcColumnEffectActive(bool isAdd, bool isOnCenter, bool isAbilityBuff);
  void SetCyborcRowEffectActive(bool isAdd, bool isOnCenter, bool isAbilityBuff);
  void CheckBothBuffed();
  void DisableCyborcVfx();
  bool columnBuffed() const { return _columnBuffed; }
  bool rowBuffed() const { return _rowBuffed; }

  // Follows the client's unit: kind, level looks and every shown state.
  void Sync(const units::Unit& unit);

  // The arena's light on the models; ice and golden looks on top.
  void ApplyLight(int arena);

  // Effect objects (null when the deck or arena has none).
  platform::engine::GameObject *instaKillEffect = nullptr, *mentorEffect = nullptr, *jokerEffect = nullptr,
                               *prayingMantisShield = nullptr, *switcherooShield = nullptr,
                               *chameleonSpeedBuffEffect = nullptr, *peacemakerShield = nullptr,
                               *attackSpeedBuff = nullptr, *cyborcBlueBuffEffect = nullptr,
                               *cyborcRedBuffEffect = nullptr, *cyborcPurpleBuffEffect = nullptr,
                               *cyborcAbilityBlueBuffEffect = nullptr, *cyborcAbilityRedBuffEffect = nullptr,
                               *cyborcHorizontalBuffEffect = nullptr, *cyborcVerticalBuffEffect = nullptr,
                               *chameleonEffect = nullptr, *nurseEffect = nullptr, *arenaDemoteEffect = nullptr,
                               *arenaSleepEffect = nullptr, *arenaDamageBuff = nullptr, *arenaSpeedBuff = nullptr,
                               *arenaSpeedDebuff = nullptr, *mergeFailEffect = nullptr, *summonDestroyEffect = nullptr,
                               *mergeRankBoostEffect = nullptr, *mergeRankDamageBuffEffect = nullptr,
                               *sleepEffect = nullptr, *stunEffect = nullptr, *sirenEffect = nullptr,
                               *switcherooSleep = nullptr, *platform = nullptr, *clockEffect = nullptr,
                               *voodooWitchEffect = nullptr, *voodooWitchEffectCoop = nullptr;
  SpriteAnimator *switcherooSwitchEffect = nullptr, *cultistBossSwitchEffect = nullptr;
  std::vector<platform::engine::GameObject*> allBuffVFXList, allEffectVFXList;
  // The nurse's three bears: blue (speed), red (damage), purple (both).
  platform::ui::Image *blueBearImage = nullptr, *redBearImage = nullptr, *purpleBearImage = nullptr;
  float sirenDuration = 0;
  // The Siren look's particles, restarted by every cast that reaches the unit.
  std::vector<platform::anim::ParticleEffect*> sirenParticles;
  static constexpr float ARENA_DEMOTE_SECONDS = 1.5f;

  const std::map<int, GFXModel>& gfxDictionary() const { return gfxDictionary_; }
  // The particle look of a kind's model, or null.
  UnitParticleController* GetUnitParticleController(int index) const;

 protected:
  void Awake() override;

 private:
  static void Show(platform::engine::GameObject* go, bool active);
  platform::engine::GameObject* Badge(const std::string& name, const std::string& sprite, platform::Color colour,
                                      platform::Vector2 anchor, platform::Vector2 size);
  platform::engine::GameObject* Label(const std::string& name, const std::string& text, platform::Color colour,
                                      platform::Vector2 anchor);
  void ActivateModel(int index);
  void RefreshTint(GFXModel& model);
  void ResetMergeableEffect();

  std::map<int, GFXModel> gfxDictionary_;
  int activeModelIndex = -1;
  bool _columnBuffed = false, _rowBuffed = false, _columnAbilityBuffed = false, _rowAbilityBuffed = false;
  bool highlight_ = false, golden_ = false;
  int arena_ = 0;
  std::vector<int> shownModifierTypes_;
  platform::Vector3 sleepAt_{};
  // The unit's Siren timer last seen: a new one is a new cast.
  platform::tween::Tween sirenCastSeen_;
  platform::tween::Tween throwTween_;
  int throwsPlayed_ = 0;
};

}  // namespace battle::screen
