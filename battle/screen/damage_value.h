// Floating numbers over the board: the damage an enemy took (white, yellow
// for a critical hit, green for a heal) and mana effects (mana gained,
// stolen or lost). Each number is a pooled text placed at a world point
// through the screen's camera; it goes back to its pool when its animation
// ends.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/base/math.h"
#include "platform/tween/tween.h"

namespace platform::ui {
class RectTransform;
class Text;
}  // namespace platform::ui

namespace battle::screen {

class BattleCamera;
class DamageValuePool;

class DamageValue {
 public:
  static constexpr platform::Color kCritical{1, 0.92156863f, 0.015686275f, 1};
  static constexpr platform::Color kHeal{0, 1, 0, 1};
  platform::Color blueColor{209 / 255.0f, 254 / 255.0f, 249 / 255.0f, 1};
  bool newEffect = false;
  // A variant whose recycle leaves it out of the pool.
  bool dissappearEffect = false;
  platform::ui::Text* damageText = nullptr;
  int sortingOrder = 30;
  float initialScale = 1;

  // The damage number's animation from initPos.
  void SpawnDamageValue(platform::Vector3 initPos, bool isCritical);
  void SetDamageValue(int damageValue, bool isHeal, bool isCritical);
  void SetDamageValue(const std::string& damageValue);
  // Mana effect numbers; `settingOn` is the damage-number setting.
  void SetDamageEffectValue(int effectValue, bool isSteal, bool isCoop, bool settingOn);
  void ThiefEffect();
  void Recycle();

  platform::Vector3 position;
  bool inPool = true;
  DamageValuePool* pool = nullptr;

  // Places the text where the camera shows `position`.
  void Draw(const BattleCamera& camera) const;

 private:
  platform::tween::Sequence tween_;
  float scale_ = 1;
  float alpha_ = 1;
  void Apply();
};

// The pools of the two tags ("DamageValue", "DamageEffectValue"), their
// texts under one board rectangle.
class DamageValuePool {
 public:
  DamageValuePool(platform::ui::RectTransform* board, const BattleCamera* camera) : board_(board), camera_(camera) {}
  ~DamageValuePool();
  // An object of the tag placed at `at`, or null while the damage-number
  // setting is off (damage numbers only).
  DamageValue* Take(const std::string& tag, platform::Vector3 at, bool isCritical = false);
  void Return(DamageValue* value);
  // Each frame: every number out of its pool is drawn at its place.
  void Draw();
  int active(const std::string& tag) const;
  bool settingOn = true;

 private:
  struct Entry {
    std::string tag;
    std::unique_ptr<DamageValue> value;
  };
  platform::ui::RectTransform* board_;
  const BattleCamera* camera_;
  std::vector<Entry> entries_;
};

}  // namespace battle::screen
