// The client's opening screen until the battle screen takes over: a title,
// a play button that counts taps, and a row of coloured tiles laid out by a
// horizontal group. Its art is baked in code. The window tests look for its
// colours: the background, the button's fill and the label's white text.
#pragma once

#include "platform/base/math.h"
#include "platform/engine/runtime.h"

namespace apps::client {

inline constexpr platform::Color kDemoBackground{0.10f, 0.14f, 0.24f, 1};
inline constexpr platform::Color kDemoButtonFill{0.94f, 0.50f, 0.12f, 1};
inline constexpr platform::Color kDemoLabel{1, 1, 1, 1};

// Builds the screen in the Runtime's active scene; returns its root canvas.
platform::engine::GameObject* BuildDemoScreen(platform::engine::Runtime& runtime);

}  // namespace apps::client
