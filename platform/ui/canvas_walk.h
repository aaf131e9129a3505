// Walk of every drawn widget in draw order (internal to the UI layer and the
// renderers): each graphic with its local-to-screen map and the effective
// state of the canvas groups and masks above it.
#pragma once

#include <functional>

#include "platform/engine/runtime.h"
#include "platform/ui/geometry.h"

namespace platform::ui {

class Graphic;

struct WalkItem {
  Graphic* graphic = nullptr;
  Affine2D toScreen;
  Rect local;
  float alpha = 1;
  bool blocksRaycasts = true;
  bool clipped = false;
  Rect clip;
};

// Brings the layout up to date, then visits every visible graphic of every
// enabled canvas, bottom first.
void WalkCanvases(engine::Runtime& runtime, const std::function<void(const WalkItem&)>& visit);

}  // namespace platform::ui
