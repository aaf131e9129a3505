// Canvases and what modifies drawing and hit tests below them.
//
// Canvas: the root of a widget tree laid over the screen (screen-space
// overlay). Root canvases are drawn by ascending sortingOrder (ties in the
// order they were enabled); a nested canvas with overrideSorting is drawn as
// its own layer at its sortingOrder, otherwise it is part of its parent's.
// Inside a canvas, widgets draw in hierarchy order (parents before children,
// children in sibling order), so later ones are on top.
// CanvasScaler: sets the root canvas's scale from the screen size against
// the reference resolution (1080 x 1920 by default).
// CanvasGroup: alpha, interactable and blocksRaycasts for a whole subtree.
// Mask: clips drawing and hit tests of its subtree to its rectangle.
// SafeAreaFitter: anchors its rectangle to the screen's safe area.
#pragma once

#include "platform/engine/behaviour.h"
#include "platform/ui/geometry.h"

namespace platform::ui {

class RectTransform;

class Canvas final : public engine::Behaviour {
 public:
  int sortingOrder = 0;
  // Nested canvases only: draw as a layer of its own at sortingOrder.
  bool overrideSorting = false;

  // Canvas units to screen pixels (set by a CanvasScaler; 1 without one).
  float scaleFactor() const { return scaleFactor_; }
  void SetScaleFactor(float f);
  bool isRootCanvas() const;
  Canvas* rootCanvas() const;
  // Sorting order used for drawing: its own for a root or override canvas,
  // the parent's otherwise.
  int effectiveSortingOrder() const;
  // True for a root canvas or an override-sorting nested one.
  bool isLayer() const { return isRootCanvas() || overrideSorting; }
  // Order in which it was enabled (ties of sortingOrder).
  uint64_t enableSerial() const { return enableSerial_; }

  // Lays out every canvas and draws nothing: canvas sizes, scalers, layout
  // groups and fitters of the current Runtime are brought up to date.
  static void ForceUpdateCanvases();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  float scaleFactor_ = 1;
  uint64_t enableSerial_ = 0;
};

class CanvasScaler final : public engine::Behaviour {
 public:
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  Vector2 referenceResolution{1080, 1920};
  // 0 matches the width, 1 the height, between: a logarithmic blend.
  float matchWidthOrHeight = 0;
  // ConstantPixelSize only.
  float scaleFactor = 1;

  // The scale this scaler gives on a screen of that size.
  float ScaleFor(Vector2 screenSize) const;
};

class CanvasGroup final : public engine::Behaviour {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  // Groups above this one do not apply to its subtree.
  bool ignoreParentGroups = false;
};

class Mask final : public engine::Behaviour {
 public:
  // Draw the masking graphic itself (when the object has one).
  bool showMaskGraphic = true;
};

class SafeAreaFitter final : public engine::Behaviour {
 public:
  // Re-anchors to the current safe area (the layout pass calls it).
  void Apply();

 private:
  unsigned screenVersion_ = 0;
  friend class LayoutPass;
};

// Effective state of the canvas groups above an object (and on it).
struct GroupState {
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};
GroupState GroupStateOf(const engine::GameObject& object);

}  // namespace platform::ui
