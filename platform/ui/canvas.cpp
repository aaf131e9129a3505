/*
 * Registers canvases with the runtime's UiSystem, keeps them laid out, and walks their graphics
 * from bottom to top for drawing and hit tests. A layout pass first sets root scales and checks
 * the screen version, since either can mark the layout dirty, then applies safe areas and rebuilds
 * the root canvases. It is forced once a frame by a LateFrame hook and runs on demand before a
 * walk. The walk sorts the layer canvases, gathers the groups and masks above a nested layer, and
 * recurses with that state passed by value.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/engine/runtime.h"
#include "platform/ui/canvas_walk.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui_system.h"

namespace platform::ui {

namespace {
std::atomic<uint64_t> nextEnableSerial{0};
}

void Canvas::SetScaleFactor(float f) {
  if (f == scaleFactor_) return;
  scaleFactor_ = f;
  MarkLayoutDirty();
}

bool Canvas::isRootCanvas() const {
  engine::Transform* p = transform().parent();
  return !p || !p->gameObject().GetComponentInParent<Canvas>();
}

Canvas* Canvas::rootCanvas() const {
  Canvas* root = const_cast<Canvas*>(this);
  for (engine::Transform* t = transform().parent(); t; t = t->parent())
    if (auto* c = t->gameObject().GetComponent<Canvas>()) root = c;
  return root;
}

int Canvas::effectiveSortingOrder() const {
  if (isLayer()) return sortingOrder;
  engine::Transform* p = transform().parent();
  Canvas* above = p ? p->gameObject().GetComponentInParent<Canvas>() : nullptr;
  // Recurses until it reaches a layer: a plain nested canvas with sortingOrder 9 under a root at 5
  // reports 5.
  return above ? above->effectiveSortingOrder() : sortingOrder;
}

void Canvas::OnEnable() {
  // Re-enabling takes a new serial, which moves the canvas above its equals in sortingOrder.
  enableSerial_ = ++nextEnableSerial;
  UiSystem::Of(runtime()).AddCanvas(this);
  UiSystem::Of(runtime()).EnsureFrameHook(runtime());
  MarkLayoutDirty();
}
void Canvas::OnDisable() {
  UiSystem::Of(runtime()).RemoveCanvas(this);
  MarkLayoutDirty();
}

float CanvasScaler::ScaleFor(Vector2 screen) const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor;
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
  float w = std::log2(screen.x / referenceResolution.x);
  float h = std::log2(screen.y / referenceResolution.y);
  // For a 2160 x 1920 screen against 1080 x 1920, w is 1 and h is 0: match 0 gives 2, match 1
  // gives 1, and 0.5 gives about 1.41.
  return std::pow(2.0f, w + (h - w) * Mathf::Clamp01(matchWidthOrHeight));
}

void SafeAreaFitter::Apply() {
  Screen& s = Screen::Of(runtime());
  auto* rt = gameObject().GetComponent<RectTransform>();
  if (!rt || s.width() <= 0 || s.height() <= 0) return;
  Rect a = s.safeArea();
  // Anchors are fractions of the screen: a safe area from y 100 to 1900 on a screen 2000 high
  // gives 0.05 and 0.95. The zero offsets below then put the edges right on the anchors.
  rt->SetAnchors({a.xMin() / s.width(), a.yMin() / s.height()}, {a.xMax() / s.width(), a.yMax() / s.height()});
  rt->SetOffsetMin({0, 0});
  rt->SetOffsetMax({0, 0});
  screenVersion_ = s.version();
}

GroupState GroupStateOf(const engine::GameObject& object) {
  GroupState g;
  for (const engine::Transform* t = &object.transform(); t; t = t->parent()) {
    for (CanvasGroup* cg : t->gameObject().GetComponents<CanvasGroup>()) {
      if (!cg->isActiveAndEnabled()) continue;
      g.alpha *= cg->alpha;
      g.interactable = g.interactable && cg->interactable;
      g.blocksRaycasts = g.blocksRaycasts && cg->blocksRaycasts;
      // Returns after this group's own values are counted, so it still applies while those above
      // it do not.
      if (cg->ignoreParentGroups) return g;
    }
  }
  return g;
}

namespace {

void RunLayoutPass(engine::Runtime& runtime, bool force = false) {
  UiSystem& ui = UiSystem::Of(runtime);
  Screen& screen = Screen::Of(runtime);
  for (Canvas* c : ui.canvases()) {
    if (!c->isRootCanvas()) continue;
    // Scales come before the dirty check because SetScaleFactor marks the layout dirty when the
    // value changes.
    if (auto* scaler = c->gameObject().GetComponent<CanvasScaler>(); scaler && scaler->enabled())
      c->SetScaleFactor(scaler->ScaleFor(screen.size()));
  }
  if (ui.seenScreenVersion != screen.version()) {
    ui.seenScreenVersion = screen.version();
    ui.MarkLayoutDirty();
  }
  if (!ui.layoutDirty() && !force) return;
  ui.BeginLayout();
  // Collected up front so a canvas enabled or disabled during a rebuild does not change the list
  // being iterated.
  std::vector<Canvas*> roots;
  for (Canvas* c : ui.canvases())
    if (c->isRootCanvas()) roots.push_back(c);
  for (Canvas* c : roots) {
    for (SafeAreaFitter* f : c->gameObject().GetComponentsInChildren<SafeAreaFitter>())
      if (f->enabled()) f->Apply();
    if (auto* rt = c->gameObject().GetComponent<RectTransform>()) LayoutRebuilder::ForceRebuildLayoutImmediate(*rt);
  }
  ui.EndLayout();
}

struct WalkState {
  GroupState group;
  bool clipped = false;
  Rect clip;
};

void WalkObject(engine::GameObject& g, const Affine2D& parentToScreen, WalkState state, bool isLayerRoot,
                const std::function<void(const WalkItem&)>& visit) {
  if (!g.activeInHierarchy()) return;
  auto* rt = g.GetComponent<RectTransform>();
  if (!rt) return;
  const UiParts& parts = rt->parts();
  // isLayerRoot exempts the canvas the walk started from; otherwise an overrideSorting canvas
  // would skip itself and never be drawn.
  if (Canvas* c = parts.canvas; c && !isLayerRoot) {
    if (!c->enabled() || c->overrideSorting) return;  // hidden, or drawn as its own layer
  }
  for (CanvasGroup* cg : parts.groups) {
    if (!cg->isActiveAndEnabled()) continue;
    // Inherited state is dropped first, then this group's own values apply, matching the bottom-up
    // result of GroupStateOf.
    if (cg->ignoreParentGroups) state.group = {};
    state.group.alpha *= cg->alpha;
    state.group.interactable = state.group.interactable && cg->interactable;
    state.group.blocksRaycasts = state.group.blocksRaycasts && cg->blocksRaycasts;
  }
  Affine2D toScreen = parentToScreen * rt->LocalToParent();
  Rect local = rt->rect();
  Mask* mask = parts.mask;
  bool maskOn = mask && mask->isActiveAndEnabled();
  if (Graphic* gr = parts.graphic; gr && gr->isActiveAndEnabled() && !(maskOn && !mask->showMaskGraphic)) {
    WalkItem item;
    item.graphic = gr;
    item.toScreen = toScreen;
    item.local = local;
    item.alpha = state.group.alpha;
    item.blocksRaycasts = state.group.blocksRaycasts;
    item.clipped = state.clipped;
    item.clip = state.clip;
    visit(item);
  }
  // The clip starts after the visit, so a mask's own graphic is cut by outer masks but not by
  // itself. Nested masks intersect: x 0..100 with 50..200 leaves 50..100.
  if (maskOn) {
    Rect r = TransformBounds(toScreen, local);
    state.clip = state.clipped ? state.clip.Intersect(r) : r;
    state.clipped = true;
  }
  engine::Transform& t = g.transform();
  // Children get a copy of the state, so a mask or group on one sibling does not affect the next.
  for (int i = 0; i < t.childCount(); ++i) WalkObject(t.GetChild(i)->gameObject(), toScreen, state, false, visit);
}

}  // namespace

void UiSystem::EnsureFrameHook(engine::Runtime& runtime) {
  if (hooked_) return;
  hooked_ = true;
  engine::Runtime* r = &runtime;
  // Every frame, so fields set directly (a layout element's sizes) are seen too.
  runtime.AddFrameHook(engine::FramePhase::LateFrame, [r] { RunLayoutPass(*r, true); });
}

void Canvas::ForceUpdateCanvases() {
  // Not forced: with nothing marked dirty and the screen version unchanged, the pass stops after
  // the scalers.
  if (auto* r = engine::Runtime::Current()) RunLayoutPass(*r);
}

void WalkCanvases(engine::Runtime& runtime, const std::function<void(const WalkItem&)>& visit) {
  RunLayoutPass(runtime);
  UiSystem& ui = UiSystem::Of(runtime);
  std::vector<Canvas*> layers;
  for (Canvas* c : ui.canvases())
    if (c->isActiveAndEnabled() && c->isLayer()) layers.push_back(c);
  std::stable_sort(layers.begin(), layers.end(), [](Canvas* a, Canvas* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    // Ties: a nested layer above the canvas it sits in, else the earlier enabled first.
    if (a->transform().IsChildOf(b->transform())) return false;
    if (b->transform().IsChildOf(a->transform())) return true;
    return a->enableSerial() < b->enableSerial();
  });
  for (Canvas* c : layers) {
    // A nested layer is hidden by a disabled canvas above it and inherits the
    // groups and masks above it.
    WalkState state;
    Affine2D parentToScreen;
    bool hidden = false;
    if (engine::Transform* p = c->transform().parent()) {
      for (engine::Transform* t = p; t; t = t->parent())
        if (auto* above = t->gameObject().GetComponent<Canvas>(); above && !above->enabled()) hidden = true;
      if (hidden) continue;
      // WalkObject starts at the layer itself, so the groups, transform and masks of its ancestors
      // have to be collected here.
      state.group = GroupStateOf(p->gameObject());
      if (auto* prt = p->gameObject().GetComponent<RectTransform>()) parentToScreen = prt->LocalToScreen();
      for (engine::Transform* t = p; t; t = t->parent()) {
        auto* m = t->gameObject().GetComponent<Mask>();
        auto* mrt = t->gameObject().GetComponent<RectTransform>();
        if (!m || !m->isActiveAndEnabled() || !mrt) continue;
        Rect r = mrt->ScreenRect();
        state.clip = state.clipped ? state.clip.Intersect(r) : r;
        state.clipped = true;
      }
    }
    WalkObject(c->gameObject(), parentToScreen, state, true, visit);
  }
}

}  // namespace platform::ui
