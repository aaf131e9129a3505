// The world view: a camera over the boards and the things drawn in the world
// under the canvases (sprites, world texts, lines, particles, sprite sheets).
// World drawing is ordered by sorting layer (SortingLayers), then sorting
// order, then distance from the camera (farther first), then the order the
// renderers were enabled. Nothing here is needed by the simulation: the
// server never creates these components.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/physics/physics_world.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/geometry.h"
#include "platform/ui/particles.h"

namespace platform::ui {

struct Ray {
  Vector3 origin;
  Vector3 direction;  // unit length
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// Names of the sorting layers, drawn in this order (per Runtime); an unknown
// name sorts as "Default".
class SortingLayers {
 public:
  static SortingLayers& Of(engine::Runtime& runtime) { return runtime.OwnedSlot<SortingLayers>(); }
  void Set(std::vector<std::string> names);
  int IndexOf(const std::string& name) const;

 private:
  std::vector<std::string> names_{"Default"};
};

// Looks along its transform's forward axis. Perspective (vertical field of
// view in degrees) or orthographic (half the view's height in world units).
class Camera : public engine::Behaviour {
 public:
  bool orthographic = false;
  float fieldOfView = 60;
  float orthographicSize = 5;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  Color backgroundColor{0.1f, 0.1f, 0.12f, 1};

  // The enabled camera tagged "MainCamera", else the first enabled one.
  static Camera* main();
  // Screen pixels (origin bottom-left) and, in z, the depth along forward.
  Vector3 WorldToScreenPoint(Vector3 world) const;
  // The world point at screen (x, y) and depth z.
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Ray ScreenPointToRay(Vector2 screen) const;
  // The nearest collider under a screen point (the physics world's ray query).
  std::optional<physics::RaycastHit> RaycastFromScreen(Vector2 screen, float maxDistance = 1000,
                                                       int layerMask = physics::kAllLayers) const;
  // Screen pixels per world unit at a world point.
  float PixelsPerUnitAt(Vector3 world) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

// Base of the world's drawn components.
class WorldRenderer : public engine::Behaviour {
 public:
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;
  Color color = Color::white();
  virtual void Draw(const Camera& camera, DrawList& out) = 0;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

// A sprite in the object's local x-y plane, centred on its pivot.
class SpriteRenderer : public WorldRenderer {
 public:
  std::string sprite;
  // World size; zero uses the sprite's pixels at pixelsPerUnit.
  Vector2 size;
  float pixelsPerUnit = 100;
  Vector2 pivot{0.5f, 0.5f};
  bool flipX = false, flipY = false;
  ShaderKind shader = ShaderKind::Default;
  void Draw(const Camera& camera, DrawList& out) override;
};

// Text in the world, facing the screen, with a sorting order (damage numbers).
class WorldText : public WorldRenderer {
 public:
  std::string text;
  float fontSize = 0.5f;  // world units
  FontStyle font;
  void Draw(const Camera& camera, DrawList& out) override;
};

// A strip between points, width in world units.
class LineRenderer : public WorldRenderer {
 public:
  std::vector<Vector3> positions;
  bool useWorldSpace = true;
  float startWidth = 0.1f, endWidth = 0.1f;
  Color startColor = Color::white(), endColor = Color::white();
  void Draw(const Camera& camera, DrawList& out) override;
};

// Draws the particles of the ParticleEffect on the same object in the world
// (see particles.h), each facing the screen.
class ParticleRenderer : public WorldRenderer, public ParticleSettings {
 public:
  // Particles alive now (for tests and tools).
  int liveCount() const { return live_; }
  void Draw(const Camera& camera, DrawList& out) override;

 private:
  int live_ = 0;
};

// Draws frame "<sheet>:<currentFrame>" of the SpriteSheetTimer on the same object.
class SpriteSheetRenderer : public SpriteRenderer {
 public:
  std::string sheet;
  void Draw(const Camera& camera, DrawList& out) override;
};

}  // namespace platform::ui
