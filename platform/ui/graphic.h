// Graphics: widgets that draw. Each has a colour, a material (shared until a
// copy of its own is asked for) and is a raycast target unless switched off.
// Graphics fill the draw list in their local space; the canvas walk maps them
// to the screen. Image draws a sprite from the catalogue (simple, nine-slice
// or filled); RawImage draws a texture with a UV rectangle.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/ref.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/geometry.h"
#include "platform/ui/material.h"

namespace platform::ui {

class RectTransform;
struct Sprite;

// Receives a graphic's geometry in local space and writes screen commands.
class MeshWriter {
 public:
  MeshWriter(std::vector<DrawCommand>& out, const Affine2D& toScreen, float alpha, bool clipped, Rect clip,
             const void* source, ShaderKind shader)
      : out_(out), toScreen_(toScreen), alpha_(alpha), clipped_(clipped), clip_(clip), source_(source), shader_(shader) {}
  // A quad from `local` with texture coordinates `uv` (origin top-left).
  void Quad(const std::string& texture, Rect local, Rect uv, Color color);
  // Triangles over local points (the uv and colour per point).
  void Triangles(const std::string& texture, const std::vector<DrawVertex>& localVertices, const std::vector<int>& indices);
  // A text run whose quad is `local`.
  void Text(const std::string& text, const FontStyle& font, float canvasSize, Rect local, Color color, bool underline,
            bool strikethrough);
  const Affine2D& toScreen() const { return toScreen_; }

 private:
  DrawCommand& Begin(DrawKind kind, const std::string& texture);
  std::vector<DrawCommand>& out_;
  Affine2D toScreen_;
  float alpha_;
  bool clipped_;
  Rect clip_;
  const void* source_;
  ShaderKind shader_;
};

class Graphic : public engine::Behaviour {
 public:
  Color color() const { return color_; }
  void SetColor(Color c);
  // A multiplier over the colour that selectables use to show their state.
  Color tint() const { return tint_; }
  void SetTint(Color c) { tint_ = c; }
  // Colour times tint: what is drawn.
  Color drawColor() const { return {color_.r * tint_.r, color_.g * tint_.g, color_.b * tint_.b, color_.a * tint_.a}; }
  bool raycastTarget = true;

  // The material drawn with (shared unless `material()` made a copy).
  const std::shared_ptr<Material>& sharedMaterial() const { return material_; }
  void SetSharedMaterial(std::shared_ptr<Material> m);
  // A copy of the shared material owned by this graphic, made on first use,
  // so changing its properties touches no other graphic.
  Material& material();
  ShaderKind shader() const { return material_ ? material_->shader : ShaderKind::Default; }

  RectTransform& rectTransform() const;
  // Writes this graphic's geometry (local space).
  virtual void Populate(MeshWriter& out, const Rect& local) = 0;
  // Local hit test beyond the rectangle (a text's links, a fill); true by default.
  virtual bool HitLocal(Vector2 local) const { return true; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  Color color_ = Color::white();
  Color tint_ = Color::white();
  std::shared_ptr<Material> material_;
  bool ownsMaterial_ = false;
  mutable engine::Ref<RectTransform> rect_;
};

class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };
  // Horizontal: 0 left, 1 right; Vertical: 0 bottom, 1 top; Radial360: 0 bottom,
  // 1 right, 2 top, 3 left.
  int fillOrigin = 0;
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  bool fillClockwise = true;
  bool preserveAspect = false;

  const std::string& sprite() const { return sprite_; }
  // A catalogue key; an unknown one draws the white fallback.
  void SetSprite(std::string name);
  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float v);
  // Sizes the rectangle to the sprite's pixel size.
  void SetNativeSize();
  const Sprite& resolvedSprite() const;

  void Populate(MeshWriter& out, const Rect& local) override;

  // The material float that draws the moving shine: a bright band across the
  // drawn area whose centre sits `t` half-widths from the area's middle
  // (-1 the left edge, 1 the right; beyond them the band is off the area).
  static constexpr const char* kShineProperty = "_ShineLocation";
  static constexpr float kShineBandWidth = 0.2f, kShineAlpha = 0.45f;

 private:
  void PopulateShine(MeshWriter& out, const Rect& area, float t);
  void PopulateSliced(MeshWriter& out, const Rect& local, const Sprite& s, Rect uv);
  void PopulateFilled(MeshWriter& out, const Rect& local, const Sprite& s, Rect uv);
  std::string sprite_;
  float fillAmount_ = 1;
};

class RawImage : public Graphic {
 public:
  // Texture key (a render texture or a baked one); empty draws white.
  std::string texture;
  Rect uvRect{0, 0, 1, 1};
  void Populate(MeshWriter& out, const Rect& local) override;
};

}  // namespace platform::ui
