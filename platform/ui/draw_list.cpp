/*
 * Builds one frame's draw commands, world layers first and then the canvas graphics in walk order,
 * and compares two such lists within a tolerance.
 */
#include "platform/ui/draw_list.h"

#include <cmath>

#include <fmt/format.h>

#include "platform/ui/canvas_walk.h"
#include "platform/ui/graphic.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui_system.h"

namespace platform::ui {

void BuildDrawList(engine::Runtime& runtime, DrawList& out) {
  Screen& s = Screen::Of(runtime);
  out.screenWidth = s.width();
  out.screenHeight = s.height();
  // Emptied but not replaced, so a caller can reuse one DrawList; clearColor is not set here.
  out.commands.clear();
  UiSystem::Of(runtime).DrawWorld(out);
  WalkCanvases(runtime, [&](const WalkItem& item) {
    // Fully transparent graphics add no commands, yet the walk still visits them, so
    // EventSystem::RaycastAll can still hit them.
    if (item.alpha <= 0) return;
    MeshWriter w(out.commands, item.toScreen, item.alpha, item.clipped, item.clip, item.graphic, item.graphic->shader());
    item.graphic->Populate(w, item.local);
  });
}

namespace {
// A difference equal to tol counts as near, and NaN is near nothing.
bool Near(float a, float b, float tol) { return std::fabs(a - b) <= tol; }
bool NearColor(Color a, Color b, float tol) {
  return Near(a.r, b.r, tol) && Near(a.g, b.g, tol) && Near(a.b, b.b, tol) && Near(a.a, b.a, tol);
}
}  // namespace

bool SameDrawList(const DrawList& a, const DrawList& b, float tol, std::string* why) {
  // Returns false so that a check can report and leave in one statement; why may be null.
  auto fail = [&](std::string m) {
    if (why) *why = std::move(m);
    return false;
  };
  if (a.screenWidth != b.screenWidth || a.screenHeight != b.screenHeight) return fail("screen sizes differ");
  if (a.commands.size() != b.commands.size())
    return fail(fmt::format("{} commands against {}", a.commands.size(), b.commands.size()));
  for (size_t i = 0; i < a.commands.size(); ++i) {
    const DrawCommand &x = a.commands[i], &y = b.commands[i];
    // Keys, text and indices must match exactly, while pixelSize gets the tolerance. Equal vertex
    // counts are checked here so the loop below can index both lists with v.
    if (x.kind != y.kind || x.texture != y.texture || x.text != y.text || !(x.font == y.font) || x.shader != y.shader ||
        x.clipped != y.clipped || x.indices != y.indices || x.vertices.size() != y.vertices.size() ||
        !Near(x.pixelSize, y.pixelSize, tol))
      return fail(fmt::format("command {} differs ('{}' '{}')", i, x.text.empty() ? x.texture : x.text,
                              y.text.empty() ? y.texture : y.text));
    for (size_t v = 0; v < x.vertices.size(); ++v) {
      const DrawVertex &p = x.vertices[v], &q = y.vertices[v];
      if (!Near(p.position.x, q.position.x, tol) || !Near(p.position.y, q.position.y, tol) || !Near(p.uv.x, q.uv.x, tol) ||
          !Near(p.uv.y, q.uv.y, tol) || !NearColor(p.color, q.color, tol))
        return fail(fmt::format("command {} vertex {} differs", i, v));
    }
  }
  return true;
}

}  // namespace platform::ui
