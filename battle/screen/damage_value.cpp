/*
 * Animates floating numbers and reuses them through a pool keyed by tag. Take finds or builds a
 * number, the setters write its text and colour, tweens change position, scale_ and alpha_, and
 * Draw projects position onto the text's anchors. Recycle stops the sequence, resets the look and
 * passes the number to Return, which marks it free and hides it. The pool owns its numbers
 * throughout, so a pointer from Take is only borrowed.
 */
#include "battle/screen/damage_value.h"

#include <cstdlib>

#include "battle/screen/battle_ui_manager.h"
#include "battle/screen/screen_widgets.h"
#include "platform/engine/runtime.h"
#include "platform/tween/runner.h"

namespace battle::screen {

namespace ui = platform::ui;
using platform::Color;

namespace {
platform::tween::TweenRunner& Tweens() { return platform::engine::Runtime::Current()->tweens(); }
}  // namespace

// Replaces only the alpha of the current colour, so the heal or critical colour set by
// SetDamageValue survives every frame of a fade.
void DamageValue::Apply() {
  if (!damageText) return;
  ui::Rt(damageText->gameObject()).SetLocalScale({scale_, scale_});
  Color c = damageText->color();
  c.a = alpha_;
  damageText->SetColor(c);
}

void DamageValue::Draw(const BattleCamera& camera) const {
  if (!damageText) return;
  const platform::Vector2 at = camera.WorldToView(position);
  ui::Rt(damageText->gameObject()).SetAnchors(at, at);
}

void DamageValue::SpawnDamageValue(platform::Vector3 initPos, bool isCritical) {
  // An earlier sequence writes the same position, scale_ and alpha_, so it must stop before they
  // are reset.
  tween_.Kill();
  position = initPos;
  scale_ = initialScale;
  alpha_ = 1;
  tween_ = Tweens().NewSequence();
  // Has to precede the helpers below, because scaleTo reads scale_ as its start when it is called.
  // With initialScale 1 a critical number grows from 1.3 to 1.6.
  if (isCritical) scale_ += 0.3f;
  Apply();
  auto moveTo = [this](float z, float d) {
    return Tweens().Value<float>(position.z, z, d, [this](float v) { position.z = v; }).SetEase(platform::tween::Ease::OutQuad);
  };
  auto scaleTo = [this](float s, float d) {
    return Tweens().Value<float>(scale_, s, d, [this](float v) {
      scale_ = v;
      Apply();
    });
  };
  if (isCritical) {
    tween_.Append(moveTo(initPos.z + 1.15f, 0.3f));
    if (!newEffect) tween_.Join(scaleTo(1.6f, 0.2f));
    // The rise ends at 0.3 s, the number then holds still, fades from 0.7 s and is recycled at 1.2
    // s.
    tween_.Insert(0.7f, Tweens().Value<float>(1.0f, 0.0f, 0.5f, [this](float a) {
      alpha_ = a;
      Apply();
    }));
    tween_.OnComplete([this] {
      scale_ = initialScale;
      Recycle();
    });
  } else {
    tween_.Append(moveTo(initPos.z + 1.1f, 0.8f));
    if (!newEffect) tween_.Join(scaleTo(1.3f, 0.2f));
    tween_.Join(scaleTo(0.7f, 0.3f).OnComplete([this] {
      scale_ = initialScale;
      Recycle();
    }));
  }
}

void DamageValue::SetDamageValue(int damageValue, bool isHeal, bool isCritical) {
  // A new number starts with its text disabled and Recycle disables it again, so it has to be
  // switched on here.
  damageText->SetEnabled(true);
  damageText->SetColor(isCritical ? kCritical : Color::white());
  sortingOrder = isCritical ? 31 : 30;
  // Comes after the critical colour, so a critical heal is green but keeps sorting order 31.
  if (isHeal) damageText->SetColor(kHeal);
  alpha_ = 1;
  damageText->SetText(std::to_string(damageValue));
  if (sortingOrder == 31) damageText->gameObject().transform().SetAsLastSibling();
}

void DamageValue::SetDamageValue(const std::string& damageValue) {
  damageText->SetColor(Color::white());
  damageText->SetText(damageValue);
}

void DamageValue::SetDamageEffectValue(int effectValue, bool isSteal, bool isCoop, bool settingOn) {
  if (!settingOn) {
    // Taken for nothing: straight back to its pool.
    Recycle();
    return;
  }
  damageText->SetEnabled(true);
  if (!newEffect) damageText->SetColor(blueColor);
  // For negative values isSteal is ignored: -5 shows as a red "-5", or as a magenta "+5" when
  // isCoop is set. Otherwise isCoop is ignored: 5 shows as "+5", green and 0.33 lower when stolen.
  if (effectValue < 0) {
    position.z -= 0.33f;
    damageText->SetColor(isCoop ? Color{1, 0, 1, 1} : Color{1, 0, 0, 1});
    damageText->SetText(isCoop ? std::string("+").append(std::to_string(std::abs(effectValue))) : std::to_string(effectValue));
  } else {
    if (isSteal) {
      position.z -= 0.33f;
      damageText->SetColor({0, 1, 0, 1});
    }
    damageText->SetText(std::string("+").append(std::to_string(effectValue)));
  }
  // The number rises for a second and goes.
  tween_.Kill();
  tween_ = Tweens().NewSequence();
  // Read after the 0.33 shift, so a lowered number still rises by a full 1.0 from its lower start.
  const float z = position.z;
  tween_.Append(Tweens().Value<float>(z, z + 1.0f, 1.0f, [this](float v) { position.z = v; }));
  tween_.OnComplete([this] { Recycle(); });
}

// Ends without Recycle: position returns to the copy taken here, the text object is hidden, and
// inPool stays as it was.
void DamageValue::ThiefEffect() {
  const platform::Vector3 from = position;
  tween_.Kill();
  tween_ = Tweens().NewSequence();
  tween_.Append(Tweens().Value<float>(from.z, from.z + 1, 1.0f, [this](float v) { position.z = v; }));
  tween_.OnComplete([this, from] {
    position = from;
    if (damageText) damageText->gameObject().SetActive(false);
  });
}

void DamageValue::Recycle() {
  tween_.Kill();
  if (!newEffect && damageText) damageText->SetColor(Color::white());
  scale_ = initialScale;
  alpha_ = 1;
  Apply();
  if (damageText) damageText->SetEnabled(false);
  // Without a pool, or with dissappearEffect set, the number is only reset and its text disabled;
  // inPool does not change.
  if (!dissappearEffect && pool) pool->Return(this);
}

// ---------------------------------------------------------------- pool

DamageValuePool::~DamageValuePool() {
  for (Entry& e : entries_) e.value->pool = nullptr;
}

DamageValue* DamageValuePool::Take(const std::string& tag, platform::Vector3 at, bool isCritical) {
  if (tag == "DamageValue" && !settingOn) return nullptr;
  DamageValue* v = nullptr;
  // The scan runs to the end, so the last free entry of the tag is reused. One is built only when
  // none is free, so the list grows to the peak in use.
  for (Entry& e : entries_)
    if (e.tag == tag && e.value->inPool) v = e.value.get();
  if (!v) {
    auto value = std::make_unique<DamageValue>();
    value->damageText = widgets::AddLabel(board_, tag, "", tag == "DamageValue" ? 26 : 24);
    ui::Rt(value->damageText->gameObject()).SetSizeDelta({120, 40});
    value->damageText->SetEnabled(false);
    value->pool = this;
    // Taken before the unique_ptr is moved away. The number lives on the heap, so this pointer
    // stays valid when entries_ reallocates.
    v = value.get();
    entries_.push_back({tag, std::move(value)});
  }
  v->inPool = false;
  v->position = at;
  v->damageText->gameObject().SetActive(true);
  v->damageText->gameObject().transform().SetAsLastSibling();
  // Only damage numbers start moving here; mana numbers get their sequence from
  // SetDamageEffectValue.
  if (tag == "DamageValue") v->SpawnDamageValue(at, isCritical);
  return v;
}

void DamageValuePool::Return(DamageValue* value) {
  value->inPool = true;
  if (value->damageText) value->damageText->gameObject().SetActive(false);
}

void DamageValuePool::Draw() {
  for (Entry& e : entries_)
    if (!e.value->inPool) e.value->Draw(*camera_);
}

int DamageValuePool::active(const std::string& tag) const {
  int n = 0;
  for (const Entry& e : entries_) n += e.tag == tag && !e.value->inPool;
  return n;
}

}  // namespace battle::screen
