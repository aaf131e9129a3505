// Per-Runtime state of the user interface: the enabled canvases in the order
// they were enabled, the layout dirty mark, the font metrics, sprites and
// textures, and a version that changes whenever something drawn changes.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/runtime.h"

namespace platform::ui {

class Canvas;
class FontMetrics;
class SpriteCatalog;
class EventSystem;
struct DrawList;

class UiSystem {
 public:
  UiSystem();
  ~UiSystem();
  static UiSystem& Of(engine::Runtime& runtime) { return runtime.OwnedSlot<UiSystem>(); }
  static UiSystem& Current() { return Of(*engine::Runtime::Current()); }

  // Lays the canvases out at the end of every frame (once per Runtime).
  void EnsureFrameHook(engine::Runtime& runtime);

  const std::vector<Canvas*>& canvases() const { return canvases_; }
  void AddCanvas(Canvas* c);
  void RemoveCanvas(Canvas* c);

  // Marks the layout to be worked out again before the next draw or hit test.
  // Marks made while the layout pass runs are its own and ignored.
  void MarkLayoutDirty() { if (!layingOut_) layoutDirty_ = true; }
  bool layoutDirty() const { return layoutDirty_; }
  void BeginLayout() { layingOut_ = true; }
  void EndLayout() { layingOut_ = false; layoutDirty_ = false; }
  // The screen version the last layout pass saw.
  unsigned seenScreenVersion = 0;

  // Text measuring; the fixed-advance fallback when no renderer installed one.
  FontMetrics& fonts() const;
  // The metrics must outlive their use here (the renderer owns them); null
  // goes back to the fallback.
  void SetFonts(FontMetrics* metrics);
  // Changes with the metrics, so texts lay out again.
  unsigned fontsVersion() const { return fontsVersion_; }

  SpriteCatalog& sprites() { return *sprites_; }

  // Drawers of the world under the canvases (the world view), called in the
  // order added at each draw-list build; returns an id for RemoveWorldLayer.
  int AddWorldLayer(std::function<void(DrawList&)> draw);
  void RemoveWorldLayer(int id);
  void DrawWorld(DrawList& out);

 private:
  std::vector<Canvas*> canvases_;
  bool layoutDirty_ = true;
  bool layingOut_ = false;
  FontMetrics* fonts_ = nullptr;
  unsigned fontsVersion_ = 1;
  std::unique_ptr<FontMetrics> fallback_;
  std::unique_ptr<SpriteCatalog> sprites_;
  std::vector<std::pair<int, std::function<void(DrawList&)>>> worldLayers_;
  int nextLayerId_ = 0;
  bool hooked_ = false;
};

// Marks the current Runtime's layout dirty (no-op without a Runtime).
void MarkLayoutDirty();

}  // namespace platform::ui
