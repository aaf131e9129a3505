/*
 * Draws the enemies of both sides as UI images with health bars, and starts the effects for those
 * that vanish. EnemyViews creates a fixed set of views once; each Sync hands them out in list
 * order to the current targets and copies over picture, light, ice, stone, health and position.
 * Ice, stone and light are written into a view's own material block, which Apply turns into a tint
 * on its images. Sync then compares the enemies it just drew with those of the previous call to
 * find deaths and, when a boss phase begins, the enemies that fly to the boss.
 */
#include "battle/screen/enemy_gfx.h"

#include <algorithm>
#include <cmath>

#include "battle/enemies/active_targets.h"
#include "battle/enemies/boss.h"
#include "battle/enemies/enemy.h"
#include "battle/screen/battle_art.h"
#include "battle/screen/battle_effects.h"
#include "battle/screen/battle_ui_manager.h"
#include "core/assets/audio_manager.h"
#include "core/assets/light_data.h"
#include "platform/engine/game_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/material.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace battle::screen {

namespace ui = platform::ui;
using platform::Color;
using platform::Vector2;
using platform::Vector3;
using platform::engine::GameObject;

// ---------------------------------------------------------------- graphics block

EnemyGFXManager::EnemyGFXManager() : sharedMaterialBlock(std::make_shared<ui::Material>("EnemyModel")) {}

// The block's values reach the images only through this tint, so each setter that writes the block
// has to end with it.
void EnemyGFXManager::Apply() {
  const Color c = core::LitTint(*sharedMaterialBlock);
  for (ui::Image* r : meshRenderers)
    if (r) r->SetTint(c);
}

void EnemyGFXManager::SetIceValue(float v) {
  currentIceValue = v;
  // Maps ice 0..1 onto a dissolve of -0.75..1.1: 0.5 gives 0.925 - 0.75 = 0.175. Values above 1
  // are capped and negative ones count as 0, yet currentIceValue keeps the raw number so that
  // Sync's comparison with the enemy's value settles.
  const float dissolve = v < 0 ? -0.75f : std::min(v, 1.0f) * 1.85f - 0.75f;
  sharedMaterialBlock->SetFloat(IceEffectDissolveProperty, dissolve);
  sharedMaterialBlock->SetFloat(IceEffectEnabledProperty, v > 0 ? 1.0f : 0.0f);
  Apply();
}

void EnemyGFXManager::SetStoneValue(float v) {
  // Clamped to 0..1 first, then stretched to 0..3.
  sharedMaterialBlock->SetFloat(StoneEffectDissolveProperty, std::clamp(v, 0.0f, 1.0f) * 3);
  Apply();
}

void EnemyGFXManager::SetStoneEffectActive(bool on) {
  sharedMaterialBlock->SetFloat(StoneEffectEnabledProperty, on ? 1.0f : 0.0f);
  Apply();
  // The ice look comes back after the stone.
  if (!on && currentIceValue > 0) SetIceValue(currentIceValue);
}

void EnemyGFXManager::SetTexture(int index) {
  core::SetTextureIndex(*sharedMaterialBlock, index);
  Apply();
}

void EnemyGFXManager::SetLight(const core::ArenaGlobalLightData& light, const core::EffectData& effect) {
  core::ApplyLight(*sharedMaterialBlock, light, effect);
  Apply();
}

// ---------------------------------------------------------------- health bar

void EnemyHealthUI::UpdateHealtSlider(int health, float maxHealth) {
  SetHealthBarActive(static_cast<float>(health) < maxHealth);
  // The fill is redrawn only when the health number changes; visibility is updated before this
  // return because it also depends on maxHealth and forcedOff.
  if (health == oldHealth) return;
  OnEnemyReconnect(health, maxHealth);
}

void EnemyHealthUI::OnEnemyReconnect(int health, float maxHealth) {
  // Health below zero draws an empty bar, and a maximum of zero avoids the division: 30 of 120
  // gives 0.25.
  const float value = maxHealth > 0 ? static_cast<float>(std::max(health, 0)) / maxHealth : 0;
  if (sharedMaterialBlock) sharedMaterialBlock->SetFloat("_Health", value);
  // The block is common to all bars and holds just the last value written, so the fill is copied
  // into this bar's own image at once.
  if (healthBarFillRenderer) healthBarFillRenderer->SetFillAmount(sharedMaterialBlock ? sharedMaterialBlock->GetFloat("_Health") : value);
  oldHealth = health;
}

void EnemyHealthUI::SetHealthBarActive(bool active) {
  // forcedOff wins over any request to show the bar, including the one UpdateHealtSlider makes on
  // each call.
  if (forcedOff) active = false;
  if (healthBarObject && healthBarObject->activeSelf() != active) healthBarObject->SetActive(active);
}

// ---------------------------------------------------------------- views

EnemyViews::EnemyViews(ui::RectTransform* board, const BattleCamera* camera, EffectPool* pool)
    : camera_(camera), pool_(pool) {
  // Every bar shares the material manager's block (one of its own without a manager).
  auto* materials = core::MaterialManager::Instance();
  healthBlock_ = materials && materials->healthBarMaterialBlock ? materials->healthBarMaterialBlock
                                                               : std::make_shared<ui::Material>("HealthBar");
  // Decided once here: the bar's sprites, the fill's inset and later the enemy pictures and sizes
  // all follow this flag.
  art_ = ArtLoaded(ui::UiSystem::Of(*platform::engine::Runtime::Current()).sprites());
  // The views are made up front and start inactive; Sync only switches them on and off and creates
  // no objects during play.
  for (int e = 0; e < kViews; ++e) {
    auto v = std::make_unique<View>();
    v->object = ui::CreateUiObject("Enemy" + std::to_string(e), board);
    ui::Rt(*v->object).SetSizeDelta({36, 36});
    v->body = v->object->AddComponent<ui::Image>();
    v->body->SetSprite(EnemySprite(enemies::Enemy::Kind::Monster));
    v->body->raycastTarget = false;
    v->gfx.meshRenderers.push_back(v->body);
    GameObject* bar = ui::CreateUiObject("HealthBar", &ui::Rt(*v->object));
    // The bar's anchors sit at 1.05 of the body's height, just above it, and span 5% to 95% of its
    // width, so the bar widens with the size Sync gives the enemy.
    ui::Rt(*bar).SetAnchors({0.05f, 1.05f}, {0.95f, 1.05f});
    ui::Rt(*bar).SetSizeDelta({0, 7});
    auto* back = bar->AddComponent<ui::Image>();
    back->SetColor({0.1f, 0.05f, 0.05f, 0.9f});
    if (art_) {
      // A dark rounded trough; the fill sits inside its rim.
      back->SetSprite(kBarBackSprite);
      back->type = ui::Image::Type::Sliced;
      back->SetColor(Color::white());
    }
    back->raycastTarget = false;
    GameObject* fill = ui::CreateUiObject("Fill", &ui::Rt(*bar));
    ui::Rt(*fill).SetAnchors({0, 0}, {1, 1});
    ui::Rt(*fill).SetSizeDelta(art_ ? Vector2{-3, -3} : Vector2{0, 0});
    auto* fillImage = fill->AddComponent<ui::Image>();
    fillImage->SetColor({0.35f, 0.95f, 0.35f, 1});
    if (art_) fillImage->SetSprite(kArtWhiteSprite);  // on the pictures' page: one batch per enemy
    fillImage->type = ui::Image::Type::Filled;
    fillImage->fillMethod = ui::Image::FillMethod::Horizontal;
    fillImage->raycastTarget = false;
    v->health.healthBarObject = bar;
    v->health.healthBarFillRenderer = fillImage;
    v->health.sharedMaterialBlock = healthBlock_;
    bar->SetActive(false);
    v->object->SetActive(false);
    views_.push_back(std::move(v));
  }
}

EnemyViews::~EnemyViews() = default;

std::string EnemyArtIdOf(const enemies::Enemy& e) {
  static constexpr const char* kBosses[] = {"boss_rocket_launcher", "boss_sumo",     "boss_magician",
                                            "boss_trojan_unicorn",  "boss_switch_witch", "boss_sleeping_beauty",
                                            "boss_ghost",           "boss_cultist",  "boss_puppeteer"};
  // Bosses are named by currentBossIndex, which indexes kBosses, so the table's order matters. An
  // index outside it gives the bare "boss_" prefix instead of reading past the end.
  if (const auto* boss = dynamic_cast<const enemies::Boss*>(e.IsBoss() ? &e : nullptr)) {
    const int i = boss->currentBossIndex;
    return i >= 0 && i < static_cast<int>(std::size(kBosses)) ? kBosses[i] : "boss_";
  }
  // The trojan and puppeteer variants share their kind with ordinary enemies, so they are checked
  // before the general name by kind.
  if (e.kind() == enemies::Enemy::Kind::MiniBoss && e.isTrojanEnemy) return "enemy_TrojanMiniBoss";
  if (e.kind() == enemies::Enemy::Kind::Monster && e.isPuppeteerEnemy) return "enemy_PuppeteerMonster";
  return EnemyArtId(e.kind());
}

// Runs in three steps: draw the current targets and record them in `now`, hide the views left
// over, then look for enemies in seen_ that are missing from `now`. With null targets nothing is
// drawn and all previously seen enemies count as gone.
void EnemyViews::Sync(const enemies::ActiveTargets* targets, bool bossPhase, core::Arenas arena) {
  std::map<const enemies::Enemy*, Seen> now;
  size_t used = 0;
  const auto& light = BattleVisuals::Of(*platform::engine::Runtime::Current()).light.light;
  if (targets) {
    for (int side = 0; side < 2; ++side) {
      for (enemies::Enemy* e : targets->FirstTargets(side, kViews)) {
        // Both sides draw from one pool and side 0 is served first; an enemy that finds no free
        // view is neither drawn nor recorded.
        if (!e || used >= views_.size()) continue;
        View& v = *views_[used++];
        if (!v.object->activeSelf()) v.object->SetActive(true);
        const Vector3 at = e->transform().position();
        // Views go by list position, so when an enemy leaves, the ones behind it move up to other
        // views. Picture and light are therefore set again whenever a view changes its enemy, and
        // not on other calls.
        if (v.shown != e) {
          v.shown = e;
          v.body->SetSprite(art_ ? ArtSprite(EnemyArtIdOf(*e)) : EnemySprite(e->kind()));
          switch (e->kind()) {
            case enemies::Enemy::Kind::Boss: v.gfx.SetLight(light.GetArenaGlobalLightData(arena), light.GetBossEffectData(arena)); break;
            case enemies::Enemy::Kind::MiniBoss:
              v.gfx.SetLight(light.GetArenaGlobalLightData(arena), light.GetMiniBossEffectData(arena));
              break;
            case enemies::Enemy::Kind::FastMonster:
              v.gfx.SetLight(light.GetArenaGlobalLightData(arena), light.GetFastMonsterEffectData(arena));
              break;
            default: v.gfx.SetLight(light.GetArenaGlobalLightData(arena), light.GetTrashMonsterEffectData(arena)); break;
          }
          // Forces a redraw of the bar, as the new enemy may have exactly the health the previous
          // one showed.
          v.health.oldHealth = -1;
        }
        // Ice and stone can change while the view keeps its enemy, so they are compared on each
        // call, outside the block above.
        if (v.gfx.GetCurrentIceValue() != e->iceValue) v.gfx.SetIceValue(e->iceValue);
        // The block itself holds the view's stone state, so a view taken over from a stoned enemy
        // is corrected by the same comparison.
        const bool stoned = v.gfx.sharedMaterialBlock->GetFloat(EnemyGFXManager::StoneEffectEnabledProperty) >= 0.5f;
        if (stoned != e->isStoned) {
          // The dissolve is set to full before the effect is enabled, so the stone look appears
          // complete.
          if (e->isStoned) v.gfx.SetStoneValue(1);
          v.gfx.SetStoneEffectActive(e->isStoned);
        }
        v.health.UpdateHealtSlider(e->Health(), static_cast<float>(e->MaxHealth()));
        const Vector2 view = camera_->WorldToView(at);
        ui::RectTransform& rt = ui::Rt(*v.object);
        // Both anchors at one point pin the view to the enemy's place and leave its size to the
        // size delta alone.
        rt.SetAnchors(view, view);
        // Pictures read smaller than discs: they get more room.
        const float size = (e->IsBoss() ? 72.0f : e->IsMiniBoss() ? 54.0f
                                                 : e->kind() == enemies::Enemy::Kind::FastMonster ? 32.0f : 36.0f) *
                           (art_ ? 1.3f : 1.0f);
        // With the pictures loaded a boss measures 72 * 1.3 = 93.6 and an ordinary monster 36 *
        // 1.3 = 46.8.
        rt.SetSizeDelta({size, size});
        // Health, position and boss data are copied because the enemy may no longer exist when the
        // next call needs them for its death effect.
        Seen s{platform::engine::Ref<enemies::Enemy>(e), e->Health(), at, side, e->IsBoss(), 0};
        if (const auto* boss = dynamic_cast<const enemies::Boss*>(e)) s.bossIndex = boss->currentBossIndex;
        now[e] = s;
      }
    }
  }
  for (size_t i = used; i < views_.size(); ++i) {
    View& v = *views_[i];
    if (v.object->activeSelf()) v.object->SetActive(false);
    // Forgetting the enemy makes the view set up picture, light and bar afresh the next time it is
    // used.
    v.shown = nullptr;
  }
  // Enemies that left the lists: the dead ones get their death effect; on
  // the boss phase's start the walking ones fly to their boss.
  const bool bossStarts = bossPhase && !wasBossPhase_;
  std::array<std::vector<Vector3>, 2> starts;
  for (const auto& [enemy, s] : seen_) {
    if (now.contains(enemy)) continue;
    // A despawned enemy counts by the health it last showed.
    const bool dead = (s.enemy ? s.enemy->Health() : s.health) <= 0;
    // Without a pool a death is neither shown, counted nor sounded.
    if (dead && pool_) {
      if (s.boss) {
        // Recoloured for its boss; the trojan unicorn falls as a horse and
        // the co-op final boss's particles stay unplayed.
        if (GameObject* fx = pool_->Spawn(kBossDeathEffect, s.at))
          if (auto* b = fx->GetComponent<BossDeathEffect>()) {
            b->ApplyBossColor(s.bossIndex);
            if (s.bossIndex == enemies::BossIndex::TrojanUnicorn) {
              // The effect just spawned is not wanted for this boss, so it goes back and the horse
              // effect takes its place at the same spot.
              b->Recycle();
              if (GameObject* horse = pool_->Spawn(kTrojanHorseDeathEffect, s.at))
                if (auto* h = horse->GetComponent<OneShotEffect>()) h->SetAnimationActive();
            } else if (s.bossIndex == enemies::BossIndex::CoopFinalBoss) {
              b->Recycle();
            } else {
              b->StartParticle();
            }
          }
      } else if (GameObject* fx = pool_->Spawn(kEnemyDeathFx, s.at)) {
        if (auto* d = fx->GetComponent<EnemyDeathVfx>()) d->SetAnimationActive();
      }
      // Counted before the clip is chosen, so the first death plays clip 1, the eighth clip 8 and
      // the ninth clip 1 again.
      ++deaths_;
      // The eight death clips in turn, "monster_death_01" to "monster_death_08".
      if (auto* audio = core::AudioManager::Instance())
        audio->PlaySfx("monster_death_0" + std::to_string((deaths_ - 1) % 8 + 1), core::SFX::EnemyDeath);
    } else if (!dead && !s.boss && bossStarts) {
      // Takes living enemies that left the lists in the very call where the boss phase starts;
      // those that left a call earlier get no flight.
      starts[static_cast<size_t>(s.side)].push_back(s.at);
    }
  }
  if (bossStarts && pool_) {
    for (size_t side = 0; side < 2; ++side) {
      const Vector3* previous = nullptr;
      for (const Vector3& p : starts[side]) {
        // Distance is measured from the last point kept, not the last one looked at. With points
        // at 0, 0.6 and 1.2 times the spacing on a line, the second is skipped and the third, 1.2
        // from the first, is used.
        if (previous && (p - *previous).magnitude() < BOSS_START_SPACING) continue;
        previous = &p;
        if (GameObject* fx = pool_->Spawn(kBossStartEffect, p))
          if (auto* b = fx->GetComponent<BossStartEffect>()) {
            // Each side's flights end at that side's own pivot.
            b->MoveToBossPosition(bossEffectPivot[side], p);
            ++bossStarts_;
          }
      }
    }
  }
  // Both assignments have to stay at the end: the steps above compare against the previous call's
  // phase and enemies.
  wasBossPhase_ = bossPhase;
  seen_ = std::move(now);
}

}  // namespace battle::screen
