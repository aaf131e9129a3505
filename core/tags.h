// Scene-object tags shared by every subsystem.
#pragma once

#include <string_view>

namespace core {

struct Tags {
  static constexpr std::string_view PLAYER = "Player";
  static constexpr std::string_view UI = "UI";
  static constexpr std::string_view FRONT_RENDER_PANEL = "FrontRenderPanel";
  static constexpr std::string_view BULLET = "Bullet";
  static constexpr std::string_view ENEMY = "Enemy";
};

}  // namespace core
