// The draw list: everything one frame draws, in order (first drawn first),
// in screen pixels (origin bottom-left, y up). The user interface and the
// world view write it; every renderer (headless, offscreen, window) draws the
// same list, so hit tests and layout seen by tests are what the window shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/math.h"
#include "platform/engine/runtime.h"
#include "platform/ui/geometry.h"
#include "platform/ui/material.h"

namespace platform::ui {

struct DrawVertex {
  Vector2 position;
  Vector2 uv;  // texture coordinates, 0..1, origin top-left
  Color color;
  bool operator==(const DrawVertex&) const = default;
};

enum class DrawKind { Triangles, Text };

// Font face of a text run.
struct FontStyle {
  std::string family = "DejaVuSans";
  bool bold = false;
  bool italic = false;
  bool operator==(const FontStyle&) const = default;
};

struct DrawCommand {
  DrawKind kind = DrawKind::Triangles;
  // Triangles: the texture key (empty: untextured colour).
  std::string texture;
  std::vector<DrawVertex> vertices;
  std::vector<int> indices;
  ShaderKind shader = ShaderKind::Default;
  // Clip rectangle in screen pixels when clipped.
  bool clipped = false;
  Rect clip;
  // Text: one run in one style, drawn into the quad of the first four
  // vertices (bottom-left, bottom-right, top-right, top-left) at pixelSize.
  std::string text;
  FontStyle font;
  float pixelSize = 0;
  bool underline = false;
  bool strikethrough = false;
  // The widget or world object that made it (for tests and tools).
  const void* source = nullptr;
};

struct DrawList {
  int screenWidth = 0;
  int screenHeight = 0;
  Color clearColor{0, 0, 0, 1};
  std::vector<DrawCommand> commands;
  void Clear() { commands.clear(); }
};

// Writes the frame of the Runtime: the world view's layers (see
// UiSystem::AddWorldLayer) first, then every canvas, for the screen's size.
void BuildDrawList(engine::Runtime& runtime, DrawList& out);

// Same commands within `tolerance` pixels and colour steps; explains the
// first difference in `why` when given.
bool SameDrawList(const DrawList& a, const DrawList& b, float tolerance = 1e-3f, std::string* why = nullptr);

}  // namespace platform::ui
