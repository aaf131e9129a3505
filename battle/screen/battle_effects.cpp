#include "battle/screen/battle_effects.h"

#include <cmath>
#include <fstream>

#include "battle/screen/battle_ui_manager.h"
#include "battle/units/unit.h"
#include "core/assets/addressable_handler.h"
#include "platform/ui/material.h"
#include "platform/base/json.h"
#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"
#include "platform/tween/runner.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/sprites.h"

namespace battle::screen {

namespace ui = platform::ui;
using platform::Color;
using platform::Vector2;
using platform::Vector3;
using platform::engine::GameObject;

// ---------------------------------------------------------------- visuals

BattleVisuals& BattleVisuals::Of(platform::engine::Runtime& runtime) { return runtime.OwnedSlot<BattleVisuals>(); }

std::vector<std::string> BattleVisuals::Load(platform::engine::Runtime& runtime, const std::string& dataFolder) {
  const std::string file = dataFolder + "/visuals/light_data.json";
  std::ifstream in(file, std::ios::binary);
  if (!in) return {file + ": missing; default light kept"};
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto doc = platform::json::Parse<nlohmann::json>(text);
  if (!doc.ok()) return {file + ": " + doc.error().message + "; default light kept"};
  BattleVisuals& v = Of(runtime);
  v.light = core::ReadLightDocument(doc.value());
  return v.light.errors;
}

void ApplyArenaBackground(ui::Image& background, const BattleVisuals& visuals) {
  const auto& effects = visuals.light.arenaEffects;
  if (visuals.arena == core::Arenas::OceanFloor && !effects.oceanMaterial.empty()) {
    const std::string sprite = core::AddressableHandler::GetTexture(effects.oceanMaterial);
    if (sprite != core::AddressableHandler::whitePixel) background.SetSprite(sprite);
    return;
  }
  auto material = std::make_shared<ui::Material>("ArenaBackground");
  effects.SetArenaEffect(visuals.arena, *material);
  background.SetSharedMaterial(material);
  // A wash of the effect's colour over the board's own.
  background.SetTint(Color::Lerp(Color::white(), material->GetColor(core::ArenaEffectData::Color), 0.35f));
}

// ---------------------------------------------------------------- art

namespace {

SpriteAnimationSheet MakeSheet(const std::string& prefix, int frames, int fps) {
  SpriteAnimationSheet s;
  for (int i = 0; i < frames; ++i) s.spriteSheet.push_back(prefix + std::to_string(i));
  s.framesPerSecond = fps;
  return s;
}

}  // namespace

const SpriteAnimationSheet& BurstSheet() {
  static const SpriteAnimationSheet s = MakeSheet("fx_burst_", 6, 24);
  return s;
}
const SpriteAnimationSheet& SparkleSheet() {
  static const SpriteAnimationSheet s = MakeSheet("fx_sparkle_", 4, 12);
  return s;
}
const SpriteAnimationSheet& BeamSheet() {
  static const SpriteAnimationSheet s = MakeSheet("fx_beam_", 4, 24);
  return s;
}

void BakeEffectArt(ui::SpriteCatalog& sprites) {
  if (sprites.Has("fx_burst_0")) return;
  // Burst: a ring that grows and fades.
  for (int i = 0; i < 6; ++i) {
    const int d = 64;
    ui::Pixels p(d, d, 0);
    const float t = static_cast<float>(i + 1) / 6.0f;
    const float outer = 0.5f * d * (0.35f + 0.65f * t), inner = outer * (0.55f + 0.3f * t);
    const float alpha = 1.0f - 0.8f * t;
    for (int y = 0; y < d; ++y)
      for (int x = 0; x < d; ++x) {
        const float r = std::hypot(static_cast<float>(x) + 0.5f - d / 2.0f, static_cast<float>(y) + 0.5f - d / 2.0f);
        const float edge = std::clamp(std::min(outer - r, r - inner), 0.0f, 1.0f);
        if (edge > 0) p.at(x, y) = ui::PackColor({1, 1, 1, alpha * edge});
      }
    sprites.AddSprite("fx_burst_" + std::to_string(i), std::move(p));
  }
  // Sparkle: a small four-point star turning.
  for (int i = 0; i < 4; ++i) {
    const int d = 32;
    ui::Pixels p(d, d, 0);
    const float a0 = static_cast<float>(i) * 0.3927f;
    for (int y = 0; y < d; ++y)
      for (int x = 0; x < d; ++x) {
        const float dx = static_cast<float>(x) + 0.5f - d / 2.0f, dy = static_cast<float>(y) + 0.5f - d / 2.0f;
        const float r = std::hypot(dx, dy), a = std::atan2(dy, dx) - a0;
        const float arm = (d / 2.0f) * (0.25f + 0.75f * std::pow(std::abs(std::cos(2 * a)), 8.0f));
        if (r < arm) p.at(x, y) = ui::PackColor({1, 1, 1, 1 - r / (d / 2.0f)});
      }
    sprites.AddSprite("fx_sparkle_" + std::to_string(i), std::move(p));
  }
  for (int i = 0; i < 4; ++i) {
    ui::Pixels p(32, 8, 0);
    for (int x = 0; x < 32; ++x)
      for (int y = 0; y < 8; ++y)
        if (((x + i * 8) / 4) % 2 == 0) p.at(x, y) = ui::PackColor({1, 1, 1, 1 - std::abs(y - 3.5f) / 4});
    sprites.AddSprite("fx_beam_" + std::to_string(i), std::move(p));
  }
  sprites.AddSprite("fx_ring", ui::bake::Circle(64, Color::clear(), Color::white(), 5));
  sprites.AddSprite("fx_star", ui::bake::Triangle(24, 24, Color::white()));
  sprites.AddSprite("fx_heart", ui::bake::Circle(20, {1, 0.45f, 0.7f, 1}));
}

// ---------------------------------------------------------------- pool

GameObject* EffectPool::Spawn(const std::string& tag, Vector3 world) {
  GameObject* go = nullptr;
  auto& free = free_[tag];
  if (!free.empty()) {
    go = free.back();
    free.pop_back();
  } else {
    auto it = factories_.find(tag);
    if (it == factories_.end()) return nullptr;
    go = it->second(layer_);
    if (!go) return nullptr;
  }
  live_[go] = tag;
  Place(go, world);
  go->SetActive(true);
  go->transform().SetAsLastSibling();
  return go;
}

void EffectPool::RecycleObject(GameObject* object) {
  auto it = live_.find(object);
  if (it == live_.end()) return;
  free_[it->second].push_back(object);
  live_.erase(it);
  object->SetActive(false);
}

void EffectPool::Place(GameObject* object, Vector3 world) const {
  if (!camera_ || !object) return;
  const Vector2 at = camera_->WorldToView(world);
  ui::Rt(*object).SetAnchors(at, at);
}

size_t EffectPool::freeCount(const std::string& tag) const {
  auto it = free_.find(tag);
  return it == free_.end() ? 0 : it->second.size();
}

// ---------------------------------------------------------------- one-shots

void OneShotEffect::SetAnimationActive() {
  if (!animator) return Recycle();
  // The end handler is cleared by each play, so it is added before each.
  animator->OnAnimationEnd = [this] { Recycle(); };
  animator->Play(false, false, true);
}

void OneShotEffect::Recycle() {
  if (pool_) pool_->RecycleObject(&gameObject());
}

ColorSelectionBossDeathEffect::ColorSelectionBossDeathEffect() {
  // One entry per boss index.
  const std::array<std::pair<const char*, Color>, 9> bosses{{
      {"RocketLauncher", {1.0f, 0.45f, 0.1f, 1}},
      {"Sumo", {0.95f, 0.8f, 0.3f, 1}},
      {"Magician", {0.6f, 0.3f, 1.0f, 1}},
      {"TrojanUnicorn", {1.0f, 0.6f, 0.9f, 1}},
      {"SwitchWitch", {0.35f, 0.9f, 0.4f, 1}},
      {"SleepingBeauty", {1.0f, 0.5f, 0.75f, 1}},
      {"Ghost", {0.75f, 0.9f, 1.0f, 1}},
      {"CoopFinalBoss", {0.9f, 0.15f, 0.15f, 1}},
      {"PuppeteerBoss", {0.7f, 0.55f, 0.35f, 1}},
  }};
  for (size_t i = 0; i < bosses.size(); ++i)
    bossColors.push_back({bosses[i].first, static_cast<int>(i), {bosses[i].second}, i % 2 ? 1.25f : 1.0f});
}

void ColorSelectionBossDeathEffect::ApplyChangesOnPrefab(int bossIndex, ui::Image* image, SpriteAnimator* animator,
                                                         const SpriteAnimationSheet& base,
                                                         SpriteAnimationSheet& scaled) const {
  if (bossIndex < 0 || bossIndex >= static_cast<int>(bossColors.size())) return;
  const BossColors& entry = bossColors[static_cast<size_t>(bossIndex)];
  if (image && !entry.colors.empty()) image->SetColor(entry.colors.front());
  scaled = base;
  scaled.framesPerSecond = std::max(1, static_cast<int>(std::lround(static_cast<float>(base.framesPerSecond) * entry.speed)));
  if (animator) animator->spriteAnimSheet = &scaled;
}

void BossDeathEffect::ApplyBossColor(int bossIndex) {
  _colorSelectionBossDeathEffect.ApplyChangesOnPrefab(bossIndex, image, animator, BurstSheet(), sheet_);
}

void BossDeathEffect::StopParticle() {
  if (animator) animator->OnAnimationEnd = nullptr;
  if (image) image->SetSprite("");
}

void BossStartEffect::MoveToBossPosition(Vector3 bossPosition, Vector3 from) {
  move_.Kill();
  at_ = from;
  if (pool_) pool_->Place(&gameObject(), at_);
  platform::engine::Ref<BossStartEffect> self(this);
  move_ = runtime().tweens().Value<Vector3>(from, bossPosition, MOVE_SECONDS, [self](Vector3 p) {
    if (auto* s = self.get()) {
      s->at_ = p;
      if (s->pool_) s->pool_->Place(&s->gameObject(), p);
    }
  });
  move_.SetEase(platform::tween::Ease::InCubic);
  move_.OnComplete([self] {
    if (auto* s = self.get()) s->Recycle();
  });
}

void BossStartEffect::Recycle() {
  if (pool_) pool_->RecycleObject(&gameObject());
}

// ---------------------------------------------------------------- arena projectile

float AngleBetweenVector2(Vector2 from, Vector2 to) {
  const Vector2 up{0, 1};
  const Vector2 d{to.x - from.x, to.y - from.y};
  const float len = std::sqrt(d.x * d.x + d.y * d.y);
  if (len * 1.0f < 1e-15f) return 0;
  const float cosine = std::clamp((up.x * d.x + up.y * d.y) / len, -1.0f, 1.0f);
  const float angle = std::acos(cosine) * 57.29578f;
  return to.x < from.x ? -angle : angle;
}

float ArenaProjectile::FlightSeconds(float d) { return 0.5f + std::clamp((d - 1.77f) / 8.798941f, 0.0f, 1.0f); }

void ArenaProjectile::SetPosition(Vector3 p) {
  at_ = p;
  if (pool_) pool_->Place(&gameObject(), p);
}

void ArenaProjectile::SetGraphics(core::Arenas arena, int subState) {
  specialCase = false;
  auto set = [](SpriteAnimator* a, const SpriteAnimationSheet* s) {
    if (a) a->spriteAnimSheet = s;
  };
  switch (arena) {
    case core::Arenas::LavaPit:
      set(_projectileSpriteAnimator, lavaPitSpawnProjectileSheet);
      set(_explosionSpriteAnimator, lavaPitSpawnExplosionSheet);
      break;
    case core::Arenas::SkyRise:
      if (subState != 0) {
        set(_projectileSpriteAnimator, oceanFloorLevelUpSpawnProjectileSheet);
        specialCase = true;
      } else {
        set(_projectileSpriteAnimator, oceanFloorShuffleSpawnProjectileSheet);
        set(_explosionSpriteAnimator, oceanFloorShuffleSpawnExplosionSheet);
      }
      break;
    case core::Arenas::ToxicSwamp:
      set(_projectileSpriteAnimator, toxicSpawnProjectileSheet);
      set(_explosionSpriteAnimator, toxicSpawnExplosionSheet);
      break;
    default: break;
  }
}

void ArenaProjectile::FireProjectile(std::function<void(units::Unit&, int)> effectAction, int playerIndex,
                                     units::Unit& targetUnit) {
  movementTween_.Kill();
  const Vector3 target = targetUnit.WorldPosition();
  const float d = std::sqrt((target.x - at_.x) * (target.x - at_.x) + (target.y - at_.y) * (target.y - at_.y) +
                            (target.z - at_.z) * (target.z - at_.z));
  const float duration = FlightSeconds(d);
  const float angle = AngleBetweenVector2({at_.x, at_.z}, {target.x, target.z});
  if (_projectileSpriteAnimator) _projectileSpriteAnimator->gameObject().SetActive(true);
  if (_explosionSpriteAnimator) _explosionSpriteAnimator->gameObject().SetActive(false);
  // Seen from above: the turn about the up axis is a turn in the screen plane.
  if (projectileGFXTransfrom) projectileGFXTransfrom->transform().SetLocalEulerAngles({0, 0, -angle});
  platform::engine::Ref<ArenaProjectile> self(this);
  const Vector3 end{target.x, target.y + 2.5f, target.z};
  movementTween_ = runtime().tweens().Jump(
      [self] { return self ? self->at_ : Vector3{}; },
      [self](Vector3 p) {
        if (auto* s = self.get()) s->SetPosition(p);
      },
      end, 1, 1, duration);
  platform::engine::Ref<units::Unit> unit(&targetUnit);
  movementTween_.OnComplete([self, unit, effectAction = std::move(effectAction), playerIndex] {
    auto* s = self.get();
    if (!s) return;
    if (auto* u = unit.get(); u && u->IsActive() && effectAction) effectAction(*u, playerIndex);
    if (s->_projectileSpriteAnimator) s->_projectileSpriteAnimator->gameObject().SetActive(false);
    if (s->specialCase && s->oceanFloorExplosionParticle) {
      SpriteAnimator* p = s->oceanFloorExplosionParticle;
      p->gameObject().SetActive(true);
      p->OnAnimationEnd = [s] {
        s->oceanFloorExplosionParticle->gameObject().SetActive(false);
        s->ReturnToPool();
      };
      p->Play(false, false, true);
    } else if (s->_explosionSpriteAnimator) {
      SpriteAnimator* e = s->_explosionSpriteAnimator;
      e->gameObject().SetActive(true);
      e->OnAnimationEnd = [s] { s->ReturnToPool(); };
      e->Play(true, false, true);
    } else {
      s->ReturnToPool();
    }
  });
}

void ArenaProjectile::ReturnToPool() {
  if (_projectileSpriteAnimator) _projectileSpriteAnimator->gameObject().SetActive(true);
  if (pool_) pool_->RecycleObject(&gameObject());
}

// ---------------------------------------------------------------- factories

namespace {

GameObject* EffectObject(const std::string& name, ui::RectTransform* layer, Vector2 size) {
  GameObject* go = ui::CreateUiObject(name, layer);
  ui::Rt(*go).SetSizeDelta(size);
  return go;
}

ui::Image* EffectImage(GameObject* go, Color colour) {
  auto* image = go->AddComponent<ui::Image>();
  image->SetColor(colour);
  image->raycastTarget = false;
  return image;
}

template <class T>
T* OneShot(EffectPool& pool, const std::string& name, ui::RectTransform* layer, Vector2 size, Color colour,
           const SpriteAnimationSheet& sheet) {
  GameObject* go = EffectObject(name, layer, size);
  ui::Image* image = EffectImage(go, colour);
  auto* animator = go->AddComponent<SpriteAnimator>();
  animator->spriteRenderer = image;
  animator->spriteAnimSheet = &sheet;
  animator->animateOnce = true;
  auto* effect = go->AddComponent<T>(&pool);
  effect->animator = animator;
  effect->image = image;
  return effect;
}

}  // namespace

void RegisterBattleEffects(EffectPool& pool) {
  EffectPool* p = &pool;
  pool.Register(kEnemyDeathFx, [p](ui::RectTransform* layer) {
    return &OneShot<EnemyDeathVfx>(*p, kEnemyDeathFx, layer, {70, 70}, {1, 0.85f, 0.6f, 1}, BurstSheet())->gameObject();
  });
  pool.Register(kBossDeathEffect, [p](ui::RectTransform* layer) {
    return &OneShot<BossDeathEffect>(*p, kBossDeathEffect, layer, {190, 190}, Color::white(), BurstSheet())
                ->gameObject();
  });
  pool.Register(kSleepingBeautyHeart, [p](ui::RectTransform* layer) {
    return &OneShot<OneShotEffect>(*p, kSleepingBeautyHeart, layer, {40, 40}, {1, 0.5f, 0.75f, 1}, SparkleSheet())
                ->gameObject();
  });
  pool.Register(kSleepingBeautyEffect, [](ui::RectTransform* layer) {
    GameObject* go = EffectObject(kSleepingBeautyEffect, layer, {48, 48});
    EffectImage(go, {1, 0.55f, 0.8f, 0.9f})->SetSprite("fx_heart");
    return go;
  });
  pool.Register(kBossStartEffect, [p](ui::RectTransform* layer) {
    GameObject* go = EffectObject(kBossStartEffect, layer, {30, 30});
    EffectImage(go, {1, 0.3f, 0.3f, 0.9f})->SetSprite("fx_sparkle_0");
    go->AddComponent<BossStartEffect>(p);
    return go;
  });
  pool.Register(kArenaProjectile, [p](ui::RectTransform* layer) {
    GameObject* go = EffectObject(kArenaProjectile, layer, {50, 50});
    GameObject* flight = EffectObject("Flight", &ui::Rt(*go), {36, 36});
    auto* flightAnim = flight->AddComponent<SpriteAnimator>();
    flightAnim->spriteRenderer = EffectImage(flight, {0.6f, 1, 0.4f, 1});
    flightAnim->spriteAnimSheet = &SparkleSheet();
    GameObject* boom = EffectObject("Explosion", &ui::Rt(*go), {80, 80});
    auto* boomAnim = boom->AddComponent<SpriteAnimator>();
    boomAnim->spriteRenderer = EffectImage(boom, {0.7f, 1, 0.3f, 1});
    boomAnim->spriteAnimSheet = &BurstSheet();
    boomAnim->animateOnce = true;
    boom->SetActive(false);
    GameObject* particle = EffectObject("Particle", &ui::Rt(*go), {90, 90});
    auto* particleAnim = particle->AddComponent<SpriteAnimator>();
    particleAnim->spriteRenderer = EffectImage(particle, {0.4f, 0.8f, 1, 1});
    particleAnim->spriteAnimSheet = &BurstSheet();
    particleAnim->animateOnce = true;
    particle->SetActive(false);
    auto* projectile = go->AddComponent<ArenaProjectile>(p);
    projectile->_projectileSpriteAnimator = flightAnim;
    projectile->_explosionSpriteAnimator = boomAnim;
    projectile->oceanFloorExplosionParticle = particleAnim;
    projectile->projectileGFXTransfrom = flight;
    for (auto* s : {&projectile->toxicSpawnProjectileSheet, &projectile->lavaPitSpawnProjectileSheet,
                    &projectile->oceanFloorShuffleSpawnProjectileSheet,
                    &projectile->oceanFloorLevelUpSpawnProjectileSheet})
      *s = &SparkleSheet();
    for (auto* s : {&projectile->toxicSpawnExplosionSheet, &projectile->lavaPitSpawnExplosionSheet,
                    &projectile->oceanFloorShuffleSpawnExplosionSheet})
      *s = &BurstSheet();
    return go;
  });
}

}  // namespace battle::screen
