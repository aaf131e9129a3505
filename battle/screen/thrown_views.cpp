#include "battle/screen/thrown_views.h"

#include "battle/abilities/projectiles/bombs.h"
#include "battle/abilities/projectiles/merge_spells.h"
#include "battle/abilities/projectiles/stones.h"
#include "battle/enemies/object_pooler.h"
#include "battle/enemies/spawner.h"
#include "battle/flow/match_scene.h"
#include "battle/screen/battle_ui_manager.h"
#include "battle/screen/screen_widgets.h"

namespace battle::screen {

namespace ui = platform::ui;
using platform::Color;
using platform::engine::GameObject;
using namespace widgets;

namespace {
constexpr const char* kNames[] = {"PoseidonStone", "DukeNukeBomb", "JokerBomb", "Starfall"};
constexpr Color kColours[] = {
    {0.55f, 0.6f, 0.68f, 1}, {0.85f, 0.3f, 0.15f, 1}, {0.65f, 0.25f, 0.8f, 1}, {1, 0.9f, 0.35f, 1}};
constexpr platform::Vector2 kSizes[] = {{40, 40}, {30, 30}, {30, 30}, {26, 26}};
const Color kExplosion{1, 0.65f, 0.2f, 0.8f};
}  // namespace

void TriggerStarfalls(const flow::MatchScene& scene) {
  const enemies::Spawner* spawner = scene.spawner();
  const auto* pool = spawner ? spawner->gameObject().GetComponent<enemies::ObjectPooler>() : nullptr;
  if (!pool) return;
  const std::vector<GameObject*> live = pool->InUseList("Starfall");
  for (GameObject* obj : live)
    if (auto* star = obj ? obj->GetComponent<abilities::StarfallEffect>() : nullptr; star && obj->activeInHierarchy())
      star->ManualTrigger();
}

ThrownObjectViews::ThrownObjectViews(ui::RectTransform* board, const BattleCamera* camera)
    : board_(board), camera_(camera) {}

GameObject* ThrownObjectViews::widget(Kind kind, int n) const {
  return n >= 0 && n < shown_[kind] ? widgets_[kind][static_cast<size_t>(n)] : nullptr;
}

GameObject* ThrownObjectViews::Take(Kind kind, int n) {
  auto& list = widgets_[kind];
  while (static_cast<int>(list.size()) <= n) {
    GameObject* go =
        Node(kNames[kind] + std::to_string(list.size()), board_, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, kSizes[kind]);
    AddImage(go, kind == Star ? "fx_sparkle_0" : kDiscSprite, kColours[kind]);
    if (kind == Star) {
      // The trail above the star, in its fall's direction.
      GameObject* trail = Node("Trail", &ui::Rt(*go), {0.35f, 1}, {0.65f, 1}, {0, 0}, {0, 0});
      ui::Rt(*trail).SetPivot({0.5f, 0});
      AddImage(trail, kRoundSprite, {1, 0.95f, 0.6f, 0.6f});
    }
    go->SetActive(false);
    list.push_back(go);
  }
  return list[static_cast<size_t>(n)];
}

GameObject* ThrownObjectViews::Place(Kind kind, platform::Vector3 world, float scale) {
  if (!camera_) return nullptr;
  GameObject* go = Take(kind, shown_[kind]++);
  const platform::Vector2 at = camera_->WorldToView(world);
  ui::Rt(*go).SetAnchors(at, at);
  ui::Rt(*go).SetLocalScale({scale, scale});
  if (!go->activeSelf()) go->SetActive(true);
  return go;
}

void ThrownObjectViews::Sync(const flow::MatchScene& scene) {
  shown_ = {};
  if (const abilities::PoseidonWaves* waves = scene.poseidonWaves())
    for (const auto& list : waves->activePoseidonWaves)
      for (const auto& ref : list)
        if (const abilities::PoseidonBullet* stone = ref.get(); stone && stone->rolling())
          Place(Stone, stone->transform().position(), 1);
  const enemies::Spawner* spawner = scene.spawner();
  const auto* pool = spawner ? spawner->gameObject().GetComponent<enemies::ObjectPooler>() : nullptr;
  if (!pool) return HideUnused();
  // A bomb is drawn at its explosion's scale while it explodes. A phone draws
  // the copies the server spawned to it, a host its own pool's.
  for (const auto& [kind, tag] : {std::pair{DukeBomb, "NukeDukeBomb"}, std::pair{JokerBomb, "JokerBomb"}})
    for (const std::vector<GameObject*>& list : {pool->ClientCopies(tag), pool->InUseList(tag)})
      for (GameObject* obj : list) {
        const auto* b = obj ? obj->GetComponent<abilities::BombBase>() : nullptr;
        if (!b || !obj->activeInHierarchy()) continue;
        const bool exploding = b->exploding();
        GameObject* go = Place(kind, obj->transform().position(), exploding ? std::max(1.0f, b->shownExplosionScale) : 1);
        if (auto* image = go ? go->GetComponent<ui::Image>() : nullptr)
          image->SetColor(exploding ? kExplosion : kColours[kind]);
      }
  for (GameObject* obj : pool->InUseList("Starfall")) {
    const auto* star = obj ? obj->GetComponent<abilities::StarfallEffect>() : nullptr;
    if (!star || !obj->activeInHierarchy()) continue;
    GameObject* go = Place(Star, obj->transform().position(), 1);
    if (!go) continue;
    // The star shows until it lands; the trail shrinks after it.
    if (auto* image = go->GetComponent<ui::Image>()) image->SetColor(star->starShown ? kColours[Star] : kExplosion);
    ui::Rt(go->transform().GetChild(0)->gameObject()).SetSizeDelta({0, 12 * star->trailScale});
  }
  HideUnused();
}

void ThrownObjectViews::HideUnused() {
  for (int k = 0; k < KindCount; ++k)
    for (size_t i = static_cast<size_t>(shown_[k]); i < widgets_[k].size(); ++i)
      if (widgets_[k][i]->activeSelf()) widgets_[k][i]->SetActive(false);
}

}  // namespace battle::screen
