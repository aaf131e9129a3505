/*
 * Keeps the enabled cameras and renderers of a Runtime and turns them into screen-space draw
 * commands. The components register themselves when enabled and leave when disabled, and the first
 * use of the registry hooks DrawWorld into the UI as a world layer. When that layer is drawn,
 * DrawWorld picks the main camera, sorts the active renderers and calls their Draw. The renderers
 * project points through Camera::WorldToScreenPoint and append quads in pixels, so no world
 * coordinates reach the draw list.
 */
#include "platform/ui/world_view.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/anim/particle_effect.h"
#include "platform/anim/sprite_sheet_timer.h"
#include "platform/engine/runtime.h"
#include "platform/ui/font.h"
#include "platform/ui/screen.h"
#include "platform/ui/sprites.h"
#include "platform/ui/ui_system.h"

namespace platform::ui {

namespace {

// One counter serves all Runtimes, hence the atomic. The values are compared within one view, so
// gaps do no harm.
std::atomic<uint64_t> nextSerial{0};

// Enabled cameras and renderers of one Runtime, and its world draw layer.
struct WorldView {
  std::vector<Camera*> cameras;
  std::vector<std::pair<WorldRenderer*, uint64_t>> renderers;
  bool installed = false;
};

void DrawWorld(engine::Runtime& runtime, DrawList& out);

// The flag makes the layer go in once per Runtime, however often components are enabled. The layer
// holds a bare pointer, so it must not run after the Runtime is gone.
WorldView& ViewOf(engine::Runtime& runtime) {
  WorldView& v = runtime.OwnedSlot<WorldView>();
  if (!v.installed) {
    v.installed = true;
    engine::Runtime* r = &runtime;
    UiSystem::Of(runtime).AddWorldLayer([r](DrawList& out) { DrawWorld(*r, out); });
  }
  return v;
}

// Undoes the camera's position, then its rotation; scale is left out, so scaling a camera does not
// zoom. An unrotated camera at (0, 0, -10) sees world (1, 2, 0) as (1, 2, 10), where z is the
// depth.
Vector3 ToView(const engine::Transform& t, Vector3 world) {
  return Quaternion::Inverse(t.rotation()) * (world - t.position());
}

void DrawWorld(engine::Runtime& runtime, DrawList& out) {
  Camera* cam = nullptr;
  {
    // Camera::main() works on Runtime::Current(), so this Runtime has to be the current one during
    // the lookup.
    engine::Runtime::Scope scope(runtime);
    cam = Camera::main();
  }
  // Without an enabled camera the clear colour stays as it was and no renderer runs.
  if (!cam) return;
  out.clearColor = cam->backgroundColor;
  WorldView& v = runtime.OwnedSlot<WorldView>();
  SortingLayers& layers = SortingLayers::Of(runtime);
  struct Item {
    WorldRenderer* r;
    int layer;
    float depth;
    uint64_t serial;
  };
  // Layer and depth are worked out once here instead of in every comparison. The items hold bare
  // pointers, so a Draw must not destroy another renderer.
  std::vector<Item> items;
  items.reserve(v.renderers.size());
  for (auto& [r, serial] : v.renderers)
    if (r->isActiveAndEnabled())
      items.push_back({r, layers.IndexOf(r->sortingLayerName), ToView(cam->transform(), r->transform().position()).z, serial});
  // The serial is unique, so no two items compare equal and the unstable std::sort still gives the
  // same order every frame. With equal layer and order, depth 12 is drawn before depth 8, which
  // then covers it.
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.r->sortingOrder != b.r->sortingOrder) return a.r->sortingOrder < b.r->sortingOrder;
    if (a.depth != b.depth) return a.depth > b.depth;
    return a.serial < b.serial;
  });
  for (Item& i : items) i.r->Draw(*cam, out);
}

// The reference points into the list, so callers finish with it before another command is added.
DrawCommand& Command(DrawList& out, const std::string& texture, const void* source, ShaderKind shader) {
  DrawCommand& c = out.commands.emplace_back();
  c.texture = texture;
  c.source = source;
  c.shader = shader;
  return c;
}

// Corners run bottom-left, bottom-right, top-right, top-left. Indices are offset by the vertices
// already there, so several quads can share a command: with 4 present, the new triangles are 4, 5,
// 6 and 4, 6, 7.
void PushQuad(DrawCommand& c, const Vector2 p[4], const Vector2 uv[4], Color col) {
  int base = static_cast<int>(c.vertices.size());
  for (int k = 0; k < 4; ++k) c.vertices.push_back({p[k], uv[k], col});
  for (int k : {0, 1, 2, 0, 2, 3}) c.indices.push_back(base + k);
}

Vector2 Flat(Vector3 v) { return {v.x, v.y}; }

}  // namespace

void SortingLayers::Set(std::vector<std::string> names) {
  names_ = std::move(names);
  // IndexOf falls back on "Default", so it must be in the list. Set({"A", "B"}) gives Default 0, A
  // 1, B 2.
  if (std::find(names_.begin(), names_.end(), "Default") == names_.end()) names_.insert(names_.begin(), "Default");
}

int SortingLayers::IndexOf(const std::string& name) const {
  auto it = std::find(names_.begin(), names_.end(), name);
  if (it == names_.end()) it = std::find(names_.begin(), names_.end(), "Default");
  return static_cast<int>(it - names_.begin());
}

// Camera

Camera* Camera::main() {
  engine::Runtime* r = engine::Runtime::Current();
  if (!r) return nullptr;
  // GetSlot is used rather than ViewOf, so asking for the camera does not install the draw layer.
  WorldView* v = r->GetSlot<WorldView>();
  if (!v) return nullptr;
  Camera* first = nullptr;
  for (Camera* c : v->cameras) {
    if (!c->isActiveAndEnabled()) continue;
    if (c->CompareTag("MainCamera")) return c;
    if (!first) first = c;
  }
  return first;
}

void Camera::OnEnable() { ViewOf(runtime()).cameras.push_back(this); }
// The list holds bare pointers, so a camera must be taken out before it is destroyed.
void Camera::OnDisable() { std::erase(ViewOf(runtime()).cameras, this); }

// Goes from view space to a -1..1 range and then to pixels. On a 1600x800 screen with
// orthographicSize 5, view point (5, 2.5) becomes (0.5, 0.5) and lands on pixel (1200, 600).
Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  Screen& s = Screen::Of(runtime());
  float w = static_cast<float>(s.width()), h = static_cast<float>(s.height()), aspect = w / h;
  Vector3 v = ToView(transform(), world);
  Vector2 ndc;
  if (orthographic) {
    ndc = {v.x / (orthographicSize * aspect), v.y / orthographicSize};
  } else {
    float t = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    // Avoids dividing by zero at the camera's own plane. A negative depth is kept and mirrors the
    // point, so callers must check the returned z.
    float z = std::fabs(v.z) > 1e-6f ? v.z : 1e-6f;
    ndc = {v.x / (z * t * aspect), v.y / (z * t)};
  }
  return {(ndc.x + 1) * 0.5f * w, (ndc.y + 1) * 0.5f * h, v.z};
}

// Inverse of WorldToScreenPoint. The z is depth along the forward axis, not distance from the
// camera, so points with equal z lie on one plane.
Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  Screen& s = Screen::Of(runtime());
  float w = static_cast<float>(s.width()), h = static_cast<float>(s.height()), aspect = w / h;
  Vector2 ndc{screen.x / w * 2 - 1, screen.y / h * 2 - 1};
  Vector3 v;
  if (orthographic) {
    v = {ndc.x * orthographicSize * aspect, ndc.y * orthographicSize, screen.z};
  } else {
    float t = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    v = {ndc.x * screen.z * t * aspect, ndc.y * screen.z * t, screen.z};
  }
  return transform().position() + transform().rotation() * v;
}

Ray Camera::ScreenPointToRay(Vector2 screen) const {
  Vector3 nearPoint = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane});
  // Orthographic rays are parallel, so the pixel moves the origin and not the direction.
  if (orthographic) return {nearPoint, transform().forward()};
  // A second point one unit deeper under the same pixel gives the perspective direction. The
  // origin lies on the near plane, so ray distances count from there.
  Vector3 far = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane + 1});
  return {nearPoint, (far - nearPoint).normalized()};
}

std::optional<physics::RaycastHit> Camera::RaycastFromScreen(Vector2 screen, float maxDistance, int layerMask) const {
  physics::PhysicsWorld* world = physics::PhysicsWorld::Find(runtime());
  if (!world) return std::nullopt;
  Ray r = ScreenPointToRay(screen);
  return world->Raycast(r.origin, r.direction, maxDistance, layerMask);
}

float Camera::PixelsPerUnitAt(Vector3 world) const {
  float h = static_cast<float>(Screen::Of(runtime()).height());
  if (orthographic) return h / (2 * orthographicSize);
  float z = ToView(transform(), world).z;
  float t = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
  // At or behind the camera plane the scale is 0, which makes WorldText skip itself. Orthographic
  // example: height 800 and size 5 give 80 pixels per unit at any depth.
  return z > 1e-6f ? h / (2 * z * t) : 0;
}

// Renderers

void WorldRenderer::OnEnable() { ViewOf(runtime()).renderers.emplace_back(this, ++nextSerial); }
// Enabling again takes a new serial, so the renderer then comes last among otherwise equal ones.
void WorldRenderer::OnDisable() {
  std::erase_if(ViewOf(runtime()).renderers, [this](const auto& e) { return e.first == this; });
}

void SpriteRenderer::Draw(const Camera& cam, DrawList& out) {
  const SpriteCatalog& cat = UiSystem::Of(runtime()).sprites();
  const Sprite& s = cat.Resolve(sprite);
  // The explicit size counts only if both sides are positive. Otherwise a 200x100 pixel sprite at
  // 100 pixels per unit is 2x1 units, and the lower bound avoids dividing by zero.
  Vector2 sz = (size.x > 0 && size.y > 0) ? size : s.size() / std::max(pixelsPerUnit, 1e-3f);
  float x0 = -pivot.x * sz.x, x1 = x0 + sz.x, y0 = -pivot.y * sz.y, y1 = y0 + sz.y;
  Vector3 local[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
  Vector2 p[4];
  for (int k = 0; k < 4; ++k) {
    Vector3 sp = cam.WorldToScreenPoint(transform().TransformPoint(local[k]));
    // Nothing is clipped: one corner nearer than the near plane drops the whole sprite.
    if (sp.z < cam.nearClipPlane && !cam.orthographic) return;  // behind the camera
    p[k] = Flat(sp);
  }
  const Texture* t = cat.FindTexture(s.texture);
  float tw = t ? static_cast<float>(t->pixels.width) : 1, th = t ? static_cast<float>(t->pixels.height) : 1;
  float u0 = s.pixelRect.x / tw, u1 = (s.pixelRect.x + s.pixelRect.width) / tw;
  float v0 = s.pixelRect.y / th, v1 = (s.pixelRect.y + s.pixelRect.height) / th;
  // Flipping swaps texture coordinates and leaves the corners alone, so the sprite does not move
  // around its pivot.
  if (flipX) std::swap(u0, u1);
  if (flipY) std::swap(v0, v1);
  Vector2 uv[4] = {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
  PushQuad(Command(out, s.texture, this, shader), p, uv, color);
}

void WorldText::Draw(const Camera& cam, DrawList& out) {
  if (text.empty()) return;
  Vector3 at = transform().position();
  Vector3 sp = cam.WorldToScreenPoint(at);
  if (sp.z < cam.nearClipPlane && !cam.orthographic) return;
  // World size to pixels: 0.5 units at 80 pixels per unit and scale 1 give 40. Only the x scale is
  // used.
  float px = fontSize * cam.PixelsPerUnitAt(at) * transform().lossyScale().x;
  if (px < 1) return;
  FontMetrics& fm = UiSystem::Of(runtime()).fonts();
  float w = fm.Width(font, px, text), h = fm.LineHeight(font, px);
  Vector2 c = Flat(sp);
  DrawCommand& cmd = Command(out, {}, this, ShaderKind::Default);
  cmd.kind = DrawKind::Text;
  cmd.text = text;
  cmd.font = font;
  cmd.pixelSize = px;
  Vector2 p[4] = {{c.x - w / 2, c.y - h / 2}, {c.x + w / 2, c.y - h / 2}, {c.x + w / 2, c.y + h / 2}, {c.x - w / 2, c.y + h / 2}};
  Vector2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  PushQuad(cmd, p, uv, color);
}

void LineRenderer::Draw(const Camera& cam, DrawList& out) {
  if (positions.size() < 2) return;
  std::vector<Vector3> world;
  for (Vector3 p : positions) world.push_back(useWorldSpace ? p : transform().TransformPoint(p));
  DrawCommand& cmd = Command(out, SpriteCatalog::kWhiteTexture, this, ShaderKind::Default);
  size_t n = world.size();
  for (size_t i = 0; i + 1 < n; ++i) {
    // Width and colour are blended by point index, not by length: three points give 0, 0.5 and 1
    // whatever their spacing.
    float ta = static_cast<float>(i) / (n - 1), tb = static_cast<float>(i + 1) / (n - 1);
    Vector3 sa = cam.WorldToScreenPoint(world[i]), sb = cam.WorldToScreenPoint(world[i + 1]);
    if (!cam.orthographic && (sa.z < cam.nearClipPlane || sb.z < cam.nearClipPlane)) continue;
    Vector2 a = Flat(sa), b = Flat(sb);
    Vector2 d = (b - a).normalized();
    // Perpendicular to the segment on the screen, so the strip faces the viewer.
    Vector2 nrm{-d.y, d.x};
    // Half the width in pixels, laid off on both sides. Widths 0.1 to 0.3 at the midpoint give 0.2
    // units, or 8 pixels per side at 80 pixels per unit.
    float wa = (startWidth + (endWidth - startWidth) * ta) * cam.PixelsPerUnitAt(world[i]) * 0.5f;
    float wb = (startWidth + (endWidth - startWidth) * tb) * cam.PixelsPerUnitAt(world[i + 1]) * 0.5f;
    Color ca = Color::LerpUnclamped(startColor, endColor, ta), cb = Color::LerpUnclamped(startColor, endColor, tb);
    ca = {ca.r * color.r, ca.g * color.g, ca.b * color.b, ca.a * color.a};
    cb = {cb.r * color.r, cb.g * color.g, cb.b * color.b, cb.a * color.a};
    int base = static_cast<int>(cmd.vertices.size());
    cmd.vertices.push_back({a - nrm * wa, {0, 1}, ca});
    cmd.vertices.push_back({b - nrm * wb, {1, 1}, cb});
    cmd.vertices.push_back({b + nrm * wb, {1, 0}, cb});
    cmd.vertices.push_back({a + nrm * wa, {0, 0}, ca});
    for (int k : {0, 1, 2, 0, 2, 3}) cmd.indices.push_back(base + k);
  }
}

void ParticleRenderer::Draw(const Camera& cam, DrawList& out) {
  // Reset before the early return, so an object without an effect reports zero. The count covers
  // the particles that got a quad.
  live_ = 0;
  auto* fx = gameObject().GetComponent<anim::ParticleEffect>();
  if (!fx) return;
  const Sprite& s = UiSystem::Of(runtime()).sprites().Resolve(sprite);
  DrawCommand& cmd = Command(out, s.texture, this, ShaderKind::Default);
  Vector3 origin = transform().position();
  ForEachParticle(*fx, *this, false, [&](const Particle& p) {
    Vector3 at = origin + p.offset;
    Vector3 sp = cam.WorldToScreenPoint(at);
    if (!cam.orthographic && sp.z < cam.nearClipPlane) return;
    float half = p.size * cam.PixelsPerUnitAt(at) * 0.5f;
    Color c{p.color.r * color.r, p.color.g * color.g, p.color.b * color.b, p.color.a * color.a};
    Vector2 q[4] = {{sp.x - half, sp.y - half}, {sp.x + half, sp.y - half}, {sp.x + half, sp.y + half}, {sp.x - half, sp.y + half}};
    Vector2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    PushQuad(cmd, q, uv, c);
    ++live_;
  });
}

void SpriteSheetRenderer::Draw(const Camera& cam, DrawList& out) {
  auto* timer = gameObject().GetComponent<anim::SpriteSheetTimer>();
  // Overwrites the inherited sprite name on every draw, so a value set from outside does not last.
  // Sheet "coin" at frame 3 gives "coin:3"; without a timer frame 0 is shown.
  sprite = sheet + ":" + std::to_string(timer ? timer->currentFrame() : 0);
  SpriteRenderer::Draw(cam, out);
}

}  // namespace platform::ui
