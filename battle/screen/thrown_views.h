// The thrown objects the client's match holds, drawn where they are: the
// Poseidon's rolling stones of both sides, the nuke-duke and joker bombs
// (their explosion drawn at its scale while it plays) and the falling stars
// (the star until it lands, then its trail shrinking) and the black widows'
// magnets (a disc of the magnet's radius). They only show.
#pragma once

#include <array>
#include <vector>

#include "platform/base/math.h"

namespace platform::engine {
class GameObject;
}
namespace platform::ui {
class RectTransform;
}
namespace battle::flow {
class MatchScene;
}
namespace battle::abilities {
class PoseidonBullet;
}
namespace core::lobby {
class LobbyConfiguration;
}

namespace battle::screen {

class BattleCamera;

// The phone's shortcut: every falling star of the client's match falls onto
// its target again, without a completion (a key of the phone's own input;
// the match server reads no keys).
void TriggerStarfalls(const flow::MatchScene& scene);

// The stone's heading (degrees about the up axis) at its run's current
// time. In PvP a stone starts facing along its side (180 for player 1, 0 for
// player 0), turns to -90 with the first bend and to 180 (player 0) or 0
// (player 1) with the second; in co-op it faces -90 at once and turns with
// its one bend to 180 (the local player's) or 0 (the partner's). Each turn
// takes the shortest way.
float PoseidonStoneHeading(const abilities::PoseidonBullet& stone, int localPlayerIndex);

class ThrownObjectViews {
 public:
  enum Kind { Stone, DukeBomb, JokerBomb, Star, Magnet, KindCount };
  ThrownObjectViews(platform::ui::RectTransform* board, const BattleCamera* camera);

  // Shows every object of the client's match and hides the rest. With the
  // lobby's unit records, the phone's magnet of every black widow first takes
  // the radius of the widow's levels (the phone builds no effect objects).
  void Sync(const flow::MatchScene& scene, const core::lobby::LobbyConfiguration* lobby = nullptr,
            int localPlayerIndex = 0);
  int shown(Kind kind) const { return shown_[kind]; }
  // The widget of the kind's n-th object this frame (null past the shown ones).
  platform::engine::GameObject* widget(Kind kind, int n) const;

 private:
  platform::engine::GameObject* Take(Kind kind, int n);
  platform::engine::GameObject* Place(Kind kind, platform::Vector3 world, float scale);
  // Sizes the phone's magnets and draws each one over its radius.
  void SyncMagnets(const flow::MatchScene& scene, const core::lobby::LobbyConfiguration* lobby);
  // Hides the widgets this frame did not place.
  void HideUnused();
  platform::ui::RectTransform* board_;
  const BattleCamera* camera_;
  std::array<std::vector<platform::engine::GameObject*>, KindCount> widgets_;
  std::array<int, KindCount> shown_{};
  std::array<bool, KindCount> art_{};  // drawn with the catalogue's art
};

}  // namespace battle::screen
