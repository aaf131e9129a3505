/*
 * Turns images and raw textures from local rectangles into screen draw commands. Populate picks
 * the sprite's texture region and cuts the rectangle into quads or a triangle fan; MeshWriter maps
 * the points to the screen, multiplies in its own alpha and appends to the command list. Commands
 * keep the order of the calls, so the shine has to be written after its image. Local y points up
 * while texture v runs down, hence the vertical flips.
 */
#include "platform/ui/graphic.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/runtime.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/sprites.h"
#include "platform/ui/ui_system.h"

namespace platform::ui {

// The reference points into the output vector and holds only until the next command is added. Clip
// rectangles matter for joining only when clipping is on.
DrawCommand& MeshWriter::Begin(DrawKind kind, const std::string& texture) {
  // Consecutive triangles of one texture and state join one command.
  if (kind == DrawKind::Triangles && !out_.empty()) {
    DrawCommand& last = out_.back();
    if (last.kind == kind && last.texture == texture && last.source == source_ && last.shader == shader_ &&
        last.clipped == clipped_ && (!clipped_ || last.clip == clip_))
      return last;
  }
  DrawCommand& c = out_.emplace_back();
  c.kind = kind;
  c.texture = texture;
  c.shader = shader_;
  c.clipped = clipped_;
  c.clip = clip_;
  c.source = source_;
  return c;
}

void MeshWriter::Quad(const std::string& texture, Rect l, Rect uv, Color color) {
  color.a *= alpha_;
  DrawCommand& c = Begin(DrawKind::Triangles, texture);
  // Indices count from the start of the command, so a quad joined to one that already holds 4
  // vertices uses 4, 5, 6 and 4, 6, 7.
  int base = static_cast<int>(c.vertices.size());
  c.vertices.push_back({toScreen_.Apply({l.xMin(), l.yMin()}), {uv.x, uv.y + uv.height}, color});
  c.vertices.push_back({toScreen_.Apply({l.xMax(), l.yMin()}), {uv.x + uv.width, uv.y + uv.height}, color});
  c.vertices.push_back({toScreen_.Apply({l.xMax(), l.yMax()}), {uv.x + uv.width, uv.y}, color});
  c.vertices.push_back({toScreen_.Apply({l.xMin(), l.yMax()}), {uv.x, uv.y}, color});
  for (int i : {0, 1, 2, 0, 2, 3}) c.indices.push_back(base + i);
}

void MeshWriter::Triangles(const std::string& texture, const std::vector<DrawVertex>& local, const std::vector<int>& indices) {
  DrawCommand& c = Begin(DrawKind::Triangles, texture);
  int base = static_cast<int>(c.vertices.size());
  for (DrawVertex v : local) {
    v.position = toScreen_.Apply(v.position);
    v.color.a *= alpha_;
    c.vertices.push_back(v);
  }
  for (int i : indices) c.indices.push_back(base + i);
}

void MeshWriter::Text(const std::string& text, const FontStyle& font, float canvasSize, Rect l, Color color,
                      bool underline, bool strikethrough) {
  color.a *= alpha_;
  DrawCommand& c = Begin(DrawKind::Text, {});
  c.text = text;
  c.font = font;
  // The square root of the determinant is the map's mean scale, which rotation leaves alone: size
  // 14 under a uniform scale of 2 has determinant 4 and gives 28 pixels.
  c.pixelSize = canvasSize * std::sqrt(std::fabs(toScreen_.Determinant()));
  c.underline = underline;
  c.strikethrough = strikethrough;
  c.vertices.push_back({toScreen_.Apply({l.xMin(), l.yMin()}), {0, 1}, color});
  c.vertices.push_back({toScreen_.Apply({l.xMax(), l.yMin()}), {1, 1}, color});
  c.vertices.push_back({toScreen_.Apply({l.xMax(), l.yMax()}), {1, 0}, color});
  c.vertices.push_back({toScreen_.Apply({l.xMin(), l.yMax()}), {0, 0}, color});
  c.indices = {0, 1, 2, 0, 2, 3};
}

void Graphic::SetColor(Color c) { color_ = c; }

void Graphic::SetSharedMaterial(std::shared_ptr<Material> m) {
  material_ = std::move(m);
  // Dropping ownership makes the next material() call copy again instead of changing the material
  // now shared.
  ownsMaterial_ = false;
}

// Later calls return the same copy. With no material set, the copy starts from a default one.
Material& Graphic::material() {
  if (!ownsMaterial_) {
    material_ = std::make_shared<Material>(material_ ? *material_ : Material());
    ownsMaterial_ = true;
  }
  return *material_;
}

RectTransform& Graphic::rectTransform() const {
  if (!rect_) rect_ = gameObject().GetComponent<RectTransform>();
  return *rect_;
}
void Graphic::OnEnable() { MarkLayoutDirty(); }
void Graphic::OnDisable() { MarkLayoutDirty(); }

namespace {
Rect SpriteUv(const Sprite& s, const SpriteCatalog& catalog) {
  // An unknown texture or one without a size divides by 1, so nothing divides by zero and pixel
  // numbers pass through as they are.
  const Texture* t = catalog.FindTexture(s.texture);
  float tw = t && t->pixels.width > 0 ? static_cast<float>(t->pixels.width) : 1;
  float th = t && t->pixels.height > 0 ? static_cast<float>(t->pixels.height) : 1;
  return {s.pixelRect.x / tw, s.pixelRect.y / th, s.pixelRect.width / tw, s.pixelRect.height / th};
}
// The uv of a local point inside `local` mapped onto `uv` (origin top-left).
Vector2 UvAt(const Rect& local, const Rect& uv, Vector2 p) {
  float fx = local.width != 0 ? (p.x - local.x) / local.width : 0;
  float fy = local.height != 0 ? (p.y - local.y) / local.height : 0;
  return {uv.x + uv.width * fx, uv.y + uv.height * (1 - fy)};
}
}  // namespace

void Image::SetSprite(std::string name) { sprite_ = std::move(name); }
void Image::SetFillAmount(float v) { fillAmount_ = Mathf::Clamp01(v); }

const Sprite& Image::resolvedSprite() const { return UiSystem::Of(runtime()).sprites().Resolve(sprite_); }

void Image::SetNativeSize() {
  const Sprite& s = resolvedSprite();
  RectTransform& rt = rectTransform();
  // With both anchors at one point the size delta alone sets the size; stretched anchors would add
  // the parent's span.
  rt.SetAnchorMax(rt.anchorMin());
  rt.SetSizeDelta(s.size());
}

void Image::Populate(MeshWriter& out, const Rect& localIn) {
  const SpriteCatalog& catalog = UiSystem::Of(runtime()).sprites();
  const Sprite& s = catalog.Resolve(sprite_);
  Rect uv = SpriteUv(s, catalog);
  Rect local = localIn;
  // Shrinks the side that is too long and keeps it centred: a square sprite in a 200 by 100
  // rectangle gets width 100, shifted right by 50. Sliced images keep the full rectangle.
  if (preserveAspect && type != Type::Sliced && s.pixelRect.width > 0 && s.pixelRect.height > 0) {
    float aspect = s.pixelRect.width / s.pixelRect.height;
    if (local.width / std::max(local.height, 1e-6f) > aspect) {
      float w = local.height * aspect;
      local.x += (local.width - w) * 0.5f;
      local.width = w;
    } else {
      float h = local.width / aspect;
      local.y += (local.height - h) * 0.5f;
      local.height = h;
    }
  }
  Rect drawn = local;
  if (type == Type::Filled) {
    PopulateFilled(out, local, s, uv);
    // An empty fill ends here, before the shine, so no band shows over an undrawn image.
    if (fillAmount_ <= 0) return;
    // A bar's shine runs over its filled part.
    if (fillMethod == FillMethod::Horizontal) {
      drawn.width = local.width * fillAmount_;
      if (fillOrigin == 1) drawn.x = local.xMax() - drawn.width;
    }
  } else if (type == Type::Sliced && s.hasBorder()) {
    PopulateSliced(out, local, s, uv);
  } else {
    out.Quad(s.texture, local, uv, drawColor());
  }
  if (const auto& m = sharedMaterial(); m && m->HasProperty(kShineProperty))
    PopulateShine(out, drawn, m->GetFloat(kShineProperty));
}

void Image::PopulateShine(MeshWriter& out, const Rect& area, float t) {
  if (area.width <= 0 || area.height <= 0 || !std::isfinite(t)) return;
  // For an area from 0 to 100, t = -1 puts the centre on 0 with a half band of 10, so -10 to 10 is
  // cut to 0 to 10. At t = 2 the band starts at 140 and nothing is drawn.
  const float centre = area.center().x + t * area.width * 0.5f;
  const float half = std::max(area.width * kShineBandWidth, 6.0f) * 0.5f;
  const float xMin = std::max(area.xMin(), centre - half), xMax = std::min(area.xMax(), centre + half);
  if (xMax <= xMin) return;
  out.Quad(SpriteCatalog::kWhiteTexture, Rect::MinMax(xMin, area.yMin(), xMax, area.yMax()), {0, 0, 1, 1},
           {1, 1, 1, kShineAlpha * drawColor().a});
}

void Image::PopulateSliced(MeshWriter& out, const Rect& local, const Sprite& s, Rect uv) {
  // Two borders of 30 in a width of 40 are scaled by 40/60 to 20 each, leaving no middle column.
  // The texture cuts below keep the sprite's full borders, so corners are squeezed, not cropped.
  float l = s.borderLeft, r = s.borderRight, b = s.borderBottom, t = s.borderTop;
  // Borders shrink evenly when the rectangle is smaller than they are.
  if (l + r > local.width && l + r > 0) { float k = local.width / (l + r); l *= k; r *= k; }
  if (b + t > local.height && b + t > 0) { float k = local.height / (b + t); b *= k; t *= k; }
  float xs[4] = {local.xMin(), local.xMin() + l, local.xMax() - r, local.xMax()};
  float ys[4] = {local.yMin(), local.yMin() + b, local.yMax() - t, local.yMax()};
  float pw = s.pixelRect.width > 0 ? s.pixelRect.width : 1, ph = s.pixelRect.height > 0 ? s.pixelRect.height : 1;
  float us[4] = {uv.x, uv.x + uv.width * (s.borderLeft / pw), uv.x + uv.width * (1 - s.borderRight / pw), uv.x + uv.width};
  // v runs from the top of the texture.
  float vs[4] = {uv.y + uv.height, uv.y + uv.height * (1 - s.borderBottom / ph), uv.y + uv.height * (s.borderTop / ph), uv.y};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
      out.Quad(s.texture, Rect::MinMax(xs[i], ys[j], xs[i + 1], ys[j + 1]),
               Rect::MinMax(us[i], vs[j + 1], us[i + 1], vs[j]), drawColor());
    }
}

void Image::PopulateFilled(MeshWriter& out, const Rect& local, const Sprite& s, Rect uv) {
  float f = fillAmount_;
  if (f <= 0) return;
  if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
    Rect part = local;
    if (fillMethod == FillMethod::Horizontal) {
      part.width = local.width * f;
      if (fillOrigin == 1) part.x = local.xMax() - part.width;
    } else {
      part.height = local.height * f;
      if (fillOrigin == 1) part.y = local.yMax() - part.height;
    }
    // The texture is cropped with the bar, not squeezed: 0.25 of a 200 wide bar with origin 1
    // covers its last 50 units and u from 0.75 to 1 of the sprite's region. The bottom point has
    // the larger v, hence a.y as the upper bound.
    Vector2 a = UvAt(local, uv, part.min()), b = UvAt(local, uv, part.max());
    out.Quad(s.texture, part, Rect::MinMax(a.x, b.y, b.x, a.y), drawColor());
    return;
  }
  // Radial: a fan from the centre to the rectangle's edge over f of a turn.
  Vector2 c = local.center();
  float hw = local.width * 0.5f, hh = local.height * 0.5f;
  if (hw <= 0 || hh <= 0) return;
  static const float kStart[4] = {-90, 0, 90, 180};
  float start = kStart[std::clamp(fillOrigin, 0, 3)] * Mathf::Deg2Rad;
  // Angles grow counter-clockwise, so a clockwise fill has a negative sweep: a quarter from the
  // bottom runs from -90 to -180 degrees, ending at the left.
  float sweep = (fillClockwise ? -1.0f : 1.0f) * f * 2 * Mathf::PI;
  std::vector<float> angles{start, start + sweep};
  // Corners inside the sweep become fan points, or the outline would cut straight across them. A
  // sweep can reach -450 or 540 degrees, beyond atan2's range, so whole turns are added. Dividing
  // by the signed sweep gives 0 to 1 along the fill in both directions; for a clockwise quarter of
  // a square from the bottom, the corner at -135 gives 0.5.
  for (float corner : {std::atan2(hh, hw), std::atan2(hh, -hw), std::atan2(-hh, -hw), std::atan2(-hh, hw)})
    for (int k = -2; k <= 2; ++k) {
      float a = corner + k * 2 * Mathf::PI;
      if ((a - start) / sweep > 0 && (a - start) / sweep < 1) angles.push_back(a);
    }
  std::sort(angles.begin(), angles.end(), [&](float x, float y) { return (x - start) / sweep < (y - start) / sweep; });
  std::vector<DrawVertex> v;
  std::vector<int> idx;
  Color col = drawColor();
  v.push_back({c, UvAt(local, uv, c), col});
  for (float a : angles) {
    float cs = std::cos(a), sn = std::sin(a);
    // Distance along the ray to the nearer pair of edges; 1e9 rules out a pair the ray runs
    // parallel to. With half sizes 50 and 20, angle 0 gives 50.
    float t = std::min(std::fabs(cs) > 1e-6f ? hw / std::fabs(cs) : 1e9f, std::fabs(sn) > 1e-6f ? hh / std::fabs(sn) : 1e9f);
    Vector2 p{c.x + cs * t, c.y + sn * t};
    v.push_back({p, UvAt(local, uv, p), col});
  }
  for (int i = 1; i + 1 < static_cast<int>(v.size()); ++i) idx.insert(idx.end(), {0, i, i + 1});
  out.Triangles(s.texture, v, idx);
}

// uvRect is passed on unclamped, so it may reach outside 0 to 1.
void RawImage::Populate(MeshWriter& out, const Rect& local) {
  out.Quad(texture.empty() ? std::string(SpriteCatalog::kWhiteTexture) : texture, local, uvRect, drawColor());
}

}  // namespace platform::ui
