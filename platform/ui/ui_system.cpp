/*
 * Keeps the registered canvases, the world layers, the current font metrics and the screen's size
 * and safe area. Version counters let users of the fonts or the screen notice a change; Text
 * compares the fonts version before reusing a layout.
 */
#include "platform/ui/ui_system.h"

#include <algorithm>

#include "platform/ui/canvas.h"
#include "platform/ui/font.h"
#include "platform/ui/screen.h"
#include "platform/ui/sprites.h"

namespace platform::ui {

UiSystem::UiSystem() : fallback_(std::make_unique<FixedAdvanceMetrics>()), sprites_(std::make_unique<SpriteCatalog>()) {}
UiSystem::~UiSystem() = default;

void UiSystem::AddCanvas(Canvas* c) {
  if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.push_back(c);
}
void UiSystem::RemoveCanvas(Canvas* c) { std::erase(canvases_, c); }

FontMetrics& UiSystem::fonts() const { return fonts_ ? *fonts_ : *fallback_; }
// Null returns to the built-in fallback metrics.
void UiSystem::SetFonts(FontMetrics* metrics) {
  fonts_ = metrics;
  ++fontsVersion_;
  layoutDirty_ = true;
}

int UiSystem::AddWorldLayer(std::function<void(DrawList&)> draw) {
  worldLayers_.emplace_back(++nextLayerId_, std::move(draw));
  return nextLayerId_;
}
void UiSystem::RemoveWorldLayer(int id) {
  std::erase_if(worldLayers_, [&](const auto& e) { return e.first == id; });
}
void UiSystem::DrawWorld(DrawList& out) {
  // Iterates over a copy, so a layer may add or remove layers while drawing; the change applies
  // from the next call.
  auto layers = worldLayers_;
  for (auto& [id, draw] : layers) draw(out);
}

void MarkLayoutDirty() {
  if (auto* r = engine::Runtime::Current()) UiSystem::Of(*r).MarkLayoutDirty();
}

void Screen::SetSize(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  // Resizing resets the safe area to the whole screen, so SetSafeArea must follow SetSize.
  safeArea_ = {0, 0, static_cast<float>(width_), static_cast<float>(height_)};
  ++version_;
}

void Screen::SetSafeArea(Rect area) {
  safeArea_ = area.Intersect({0, 0, static_cast<float>(width_), static_cast<float>(height_)});
  ++version_;
}

}  // namespace platform::ui
