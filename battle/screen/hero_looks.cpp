/*
 * Fills six hidden widgets per side and afterwards only switches them on and off, each with a
 * timer that hides it again. Build has to run before a look can appear, because ShowWidget skips a
 * slot that is still null. Sync ties the object to one scene at a time: a cast raised there
 * reaches Show, which picks the widgets and the clock, and ShowWidget does the switching. Widgets
 * and timers share the same side and Widget indices, so a slot's timer belongs to exactly that
 * widget.
 */
#include "battle/screen/hero_looks.h"

#include "battle/flow/match_scene.h"
#include "battle/screen/battle_ui_manager.h"
#include "battle/screen/screen_widgets.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ref.h"
#include "platform/engine/runtime.h"
#include "platform/tween/runner.h"

namespace battle::screen {

namespace ui = platform::ui;
using platform::Color;
using platform::Vector2;
using platform::Vector3;
using platform::engine::GameObject;
using widgets::AddImage;
using widgets::Node;

void HeroLooks::Build(const BattleCamera& camera) {
  ui::RectTransform* board = &ui::Rt(gameObject());
  // Each side's board, and its hero's pedestal right of it.
  const std::array<Vector3, 2> heroAt{Vector3{18, 0, -5}, Vector3{18, 0, 21.5f}};
  for (int side = 0; side < 2; ++side) {
    const std::string name = side == 0 ? "User" : "Opponent";
    // The corners below span 21 by 6 world units: z 0 gives -5.5 to 0.5 and z 20 gives 14.5 to
    // 20.5, both from x -0.5 to 20.5.
    const float z = side == 0 ? 0.0f : 20.0f;
    const Vector2 a = camera.WorldToView({-0.5f, 0, z - 5.5f}), b = camera.WorldToView({20.5f, 0, z + 0.5f});
    const Vector2 hero = camera.WorldToView(heroAt[static_cast<size_t>(side)]);
    auto& w = widgets_[static_cast<size_t>(side)];
    w[kMonkeyKing] = Node(name + "MonkeyKingVFX", board, a, b);
    AddImage(w[kMonkeyKing], "white", {1.0f, 0.75f, 0.2f, 0.2f});
    w[kArcAngel] = Node(name + "ArcAngelVFX", board, a, b);
    AddImage(w[kArcAngel], "white", {1.0f, 1.0f, 0.7f, 0.25f});
    w[kArcAngelCanvas] = Node(name + "ArcAngelCanvasVFX", board, {a.x, b.y}, {b.x, b.y}, {0, 0}, {0, 24});
    AddImage(w[kArcAngelCanvas], kRoundSprite, {1.0f, 0.95f, 0.5f, 0.9f});
    w[kDruid] = Node(name + "DruidParticle", board, hero, hero, {}, {110, 110});
    AddImage(w[kDruid], kDiscSprite, {0.35f, 0.9f, 0.4f, 0.6f});
    w[kCoopDruid] = Node(name + "DruidCoopParticle", board, hero, hero, {}, {110, 110});
    AddImage(w[kCoopDruid], kDiscSprite, {0.3f, 0.8f, 0.9f, 0.6f});
    w[kRefill] = Node(name + "LivesDruidParticle", board, hero, hero, {0, 70}, {70, 70});
    AddImage(w[kRefill], kDiscSprite, {0.4f, 1.0f, 0.5f, 0.7f});
    // The loop dereferences every slot, so a new Widget value needs its node made above.
    for (GameObject* go : w) go->SetActive(false);
  }
}

void HeroLooks::Sync(flow::MatchScene& scene) {
  if (scene_ == &scene) return;
  // The old scene's handler stays there and does nothing (the scene may be
  // gone already, so it is not touched).
  scene_ = &scene;
  std::weak_ptr<int> alive = alive_;
  flow::MatchScene* s = &scene;
  scene.heroSpells().LookShown.Subscribe([this, alive, s](flow::HeroLook look, int side, float seconds) {
    // The alive test comes first because reading scene_ after this object is gone would touch
    // freed memory. The second test silences handlers left on a replaced scene.
    if (alive.expired() || scene_ != s) return;
    Show(look, side, seconds);
  });
}

void HeroLooks::Show(flow::HeroLook look, int side, float seconds) {
  switch (look) {
    case flow::HeroLook::MonkeyKing: ShowWidget(side, kMonkeyKing, seconds, false); break;
    case flow::HeroLook::ArcAngel:
      ShowWidget(side, kArcAngel, seconds, true);
      ShowWidget(side, kArcAngelCanvas, seconds, true);
      break;
    case flow::HeroLook::Druid: ShowWidget(side, kDruid, seconds, false); break;
    case flow::HeroLook::CoopDruid: ShowWidget(side, kCoopDruid, seconds, false); break;
  }
}

void HeroLooks::ShowRefill(int side) { ShowWidget(side, kRefill, REFILL_LOOK_SECONDS, true); }

void HeroLooks::ShowWidget(int side, Widget w, float seconds, bool unscaled) {
  if (side != 0 && side != 1) return;
  GameObject* go = widgets_[static_cast<size_t>(side)][w];
  if (!go) return;
  go->SetActive(true);
  auto& timer = timers_[static_cast<size_t>(side)][w];
  // Without this the earlier timer would still fire: a 5 s look shown again after 3 s would vanish
  // at 5 s instead of 8 s.
  timer.Kill();
  platform::engine::Ref<GameObject> ref(go);
  timer = runtime().tweens().DelayedCall(seconds > 0 ? seconds : 0.0f, [ref] {
    if (auto* o = ref.get()) o->SetActive(false);
  });
  if (unscaled) timer.SetUnscaled();
}

bool HeroLooks::Shown(int side, Widget w) const {
  if (side != 0 && side != 1) return false;
  const GameObject* go = widgets_[static_cast<size_t>(side)][w];
  return go && go->activeSelf();
}

bool HeroLooks::IsShown(flow::HeroLook look, int side) const {
  switch (look) {
    case flow::HeroLook::MonkeyKing: return Shown(side, kMonkeyKing);
    // The two widgets are shown together, so the look counts as shown only while both are.
    case flow::HeroLook::ArcAngel: return Shown(side, kArcAngel) && Shown(side, kArcAngelCanvas);
    case flow::HeroLook::Druid: return Shown(side, kDruid);
    case flow::HeroLook::CoopDruid: return Shown(side, kCoopDruid);
  }
  return false;
}

bool HeroLooks::IsRefillShown(int side) const { return Shown(side, kRefill); }

void HeroLooks::OnDestroy() {
  // Expires the weak pointers the scene handlers hold, so a later cast returns before it reaches
  // this object.
  alive_.reset();
  for (auto& side : timers_)
    for (auto& t : side) t.Kill();
}

}  // namespace battle::screen
