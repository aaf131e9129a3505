// The traps on the enemies' paths as the client keeps them: the
// porcupine's exploding traps, the cactivist's blockers and the grave
// digger's black holes, each drawn where its path position puts it on its
// board's trap path. A trap thrown live flies in a straight line from its
// unit's slot to its landing point first; one rebuilt after a (re)join sits
// where it landed. They only show; the server decides each trap.
#pragma once

#include <array>
#include <map>
#include <tuple>
#include <string>
#include <vector>

#include "platform/base/math.h"

namespace platform::engine {
class GameObject;
}
namespace platform::ui {
class RectTransform;
}
namespace battle::enemies {
class Spawner;
}
namespace battle::flow {
class MatchScene;
class NetworkCactivistTrap;
class NetworkGravediggerTrap;
class NetworkPorcupineTrap;
struct ShownTrap;
}  // namespace battle::flow

namespace battle::screen {

class BattleCamera;

class TrapViews {
 public:
  enum Kind { Porcupine, Cactivist, Gravedigger, KindCount };
  // A thrown trap's flight from its unit's slot to its landing point.
  static constexpr float FLIGHT_SECONDS = 0.1f;
  TrapViews(platform::ui::RectTransform* board, const BattleCamera* camera);

  // Shows every listed trap and hides the widgets of traps that ended. The
  // scene gives the throwing units' slots; `now` is the screen's clock
  // (seconds) that times the flights. Without a scene a trap shows landed.
  void Sync(const flow::NetworkPorcupineTrap* porcupine, const flow::NetworkCactivistTrap* cactivist,
            const flow::NetworkGravediggerTrap* gravedigger, const enemies::Spawner* spawner,
            const flow::MatchScene* scene = nullptr, float now = 0);
  // Whether the kind's n-th trap of this frame is still on its way.
  bool inFlight(Kind kind, int n) const;
  // Widgets of a kind in use now.
  int shown(Kind kind) const { return shown_[kind]; }
  // The widget shown for the kind's n-th trap of this frame (null past the shown ones).
  platform::engine::GameObject* widget(Kind kind, int n) const;

 private:
  platform::engine::GameObject* Take(Kind kind, int n);
  void Place(Kind kind, const flow::ShownTrap& trap, int board, const enemies::Spawner* spawner, bool enhanced,
             const flow::MatchScene* scene, float now);
  platform::ui::RectTransform* board_;
  const BattleCamera* camera_;
  std::array<std::vector<platform::engine::GameObject*>, KindCount> widgets_;
  std::array<int, KindCount> shown_{};
  std::array<std::vector<bool>, KindCount> flying_;
  // When each live-thrown trap (kind, board, index) was first seen; traps
  // that end leave it.
  std::map<std::tuple<int, int, int>, float> thrownAt_, seen_;
};

}  // namespace battle::screen
