// The hero spells' looks on the battle screen, per side of the local view:
// the Monkey King's look over the board whose enemies its spell speeds up or
// slows (for the spell's time), the Arc Angel's look over the caster's board
// with its canvas flash (5 s of unscaled time), Freya's druid at the
// caster's hero (3 s; its own look in co-op) and the druid over the lives of
// a side whose lives went back to full (2 s of unscaled time). A client's
// casts raise the looks (`flow::HeroSpells::LookShown`); this only draws.
#pragma once

#include <array>
#include <memory>

#include "battle/flow/hero_spells.h"
#include "platform/engine/behaviour.h"
#include "platform/tween/tween.h"

namespace battle::flow {
class MatchScene;
}
namespace platform::engine {
class GameObject;
}

namespace battle::screen {

class BattleCamera;

class HeroLooks : public platform::engine::Behaviour {
 public:
  static constexpr float REFILL_LOOK_SECONDS = 2.0f;

  // The looks' widgets under this object's rectangle (the board), placed
  // where the camera puts each side's board and hero.
  void Build(const BattleCamera& camera);
  // Follows the scene's hero spells (once a frame; a new scene replaces the
  // old one).
  void Sync(flow::MatchScene& scene);
  // Shows a look on a side (0 the own) for its seconds; again while shown
  // restarts its time.
  void Show(flow::HeroLook look, int side, float seconds);
  // The druid over the side's lives after a refill.
  void ShowRefill(int side);
  bool IsShown(flow::HeroLook look, int side) const;
  bool IsRefillShown(int side) const;

 protected:
  void OnDestroy() override;

 private:
  enum Widget { kMonkeyKing, kArcAngel, kArcAngelCanvas, kDruid, kCoopDruid, kRefill, kWidgets };
  void ShowWidget(int side, Widget w, float seconds, bool unscaled);
  bool Shown(int side, Widget w) const;
  std::array<std::array<platform::engine::GameObject*, kWidgets>, 2> widgets_{};
  std::array<std::array<platform::tween::Tween, kWidgets>, 2> timers_{};
  flow::MatchScene* scene_ = nullptr;
  // The handlers a scene holds check this before they draw: the scene may
  // outlive the screen.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace battle::screen
