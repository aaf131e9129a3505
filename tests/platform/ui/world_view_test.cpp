/*
 * Builds small scenes in a UiWorld, renders them, and compares the draw list or the live particle
 * counts with values worked out by hand. Objects take their place through transforms and
 * components, the renderer turns them into ordered draw commands, and the tests read order,
 * vertices and textures back from lastDrawList(). The camera test runs the opposite way, from a
 * world point to the screen and back into the physics colliders. Each test makes its UiWorld
 * before any object, and time moves only through w.driver->Step.
 */
#include <gtest/gtest.h>

#include "platform/anim/particle_effect.h"
#include "platform/anim/sprite_sheet_timer.h"
#include "platform/physics/collider.h"
#include "platform/ui/graphic.h"
#include "platform/ui/particles.h"
#include "platform/ui/sprites.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/world_view.h"
#include "tests/support/ui/ui_world.h"

namespace {

using platform::Vector2;
using platform::Vector3;
using namespace platform::ui;
namespace engine = platform::engine;
namespace physics = platform::physics;
using mtd::test::UiWorld;

// A camera tilted over the boards, as the battle uses it.
Camera* TiltedCamera(UiWorld& w, bool orthographic) {
  auto* g = engine::GameObject::Create("Main Camera");
  g->tag = "MainCamera";
  g->transform().SetPosition({0, 12, -10});
  // LookAt aims from the current position, so the position has to be set first.
  g->transform().LookAt({0, 0, 0});
  auto* cam = g->AddComponent<Camera>();
  cam->orthographic = orthographic;
  return cam;
}

TEST(Camera, ScreenRaysRoundTripIntoThePhysicsWorld) {
  // Each projection gets a fresh world, so the camera and boxes of the first pass cannot answer
  // for the second.
  for (bool ortho : {false, true}) {
    UiWorld w(540, 960);
    Camera* cam = TiltedCamera(w, ortho);
    ASSERT_EQ(Camera::main(), cam);
    auto* box = engine::GameObject::Create("Tile");
    box->transform().SetPosition({2, 0, 3});
    auto* collider = box->AddComponent<physics::BoxCollider>();
    // A second box off the ray, so the hit must be the right collider and not merely some
    // collider.
    auto* other = engine::GameObject::Create("Other");
    other->transform().SetPosition({-3, 0, -2});
    other->AddComponent<physics::BoxCollider>();

    Vector3 screen = cam->WorldToScreenPoint({2, 0, 3});
    // A positive z means the point lies in front of the camera. The same z is the depth that
    // ScreenToWorldPoint needs to undo the projection.
    EXPECT_GT(screen.z, 0);
    Vector3 back = cam->ScreenToWorldPoint(screen);
    EXPECT_NEAR(Vector3::Distance(back, {2, 0, 3}), 0, 1e-3f) << ortho;
    Ray ray = cam->ScreenPointToRay({screen.x, screen.y});
    // The ray passes through the point it came from.
    Vector3 to = Vector3{2, 0, 3} - ray.origin;
    // Projecting the offset onto the ray gives the nearest point on it, so the distance checked
    // next is how far the ray misses the target.
    float along = Vector3::Dot(to, ray.direction);
    EXPECT_NEAR(Vector3::Distance(ray.GetPoint(along), {2, 0, 3}), 0, 1e-3f) << ortho;
    auto hit = cam->RaycastFromScreen({screen.x, screen.y});
    ASSERT_TRUE(hit.has_value()) << ortho;
    EXPECT_EQ(hit->collider, collider);
    EXPECT_FALSE(cam->RaycastFromScreen({5, 5}).has_value());
  }
}

// Renders a frame and returns the name of the object behind each draw command, in draw order. The
// static_cast is unchecked, so it relies on each command's source being a component.
std::vector<std::string> WorldOrder(UiWorld& w) {
  w.renderer->Render();
  std::vector<std::string> out;
  for (const DrawCommand& c : w.renderer->lastDrawList().commands)
    out.push_back(static_cast<const engine::Component*>(c.source)->gameObject().name);
  return out;
}

TEST(WorldView, DrawsUnderTheCanvasBySortingLayerOrderAndDistance) {
  UiWorld w(540, 960);
  TiltedCamera(w, false);
  // Layers are listed from back to front. Layer outranks order: Board has order 99 and still comes
  // first.
  SortingLayers::Of(w.runtime).Set({"Board", "Default", "Effects"});
  auto sprite = [&](const char* name, Vector3 at, const char* layer, int order) {
    auto* g = engine::GameObject::Create(name);
    g->transform().SetPosition(at);
    auto* r = g->AddComponent<SpriteRenderer>();
    r->sortingLayerName = layer;
    r->sortingOrder = order;
    r->size = {1, 1};
    return r;
  };
  // Creation order differs from the expected draw order, so insertion order alone cannot pass.
  // Within Default at order 0 the farther object draws first: from the camera at (0, 12, -10), Far
  // is about 18.4 away, the origin, where Line sits, 15.6, and Near 14.4. Top is closest but goes
  // last in its layer because of its order 5.
  sprite("Spark", {0, 0, 0}, "Effects", 0);
  sprite("Near", {0, 0, -2}, "Default", 0);
  sprite("Far", {0, 0, 4}, "Default", 0);
  sprite("Top", {0, 0, -3}, "Default", 5);
  sprite("Board", {0, 0, 0}, "Board", 99);
  auto* label = engine::GameObject::Create("Damage");
  label->transform().SetPosition({1, 1, 0});
  auto* text = label->AddComponent<WorldText>();
  text->text = "120";
  text->sortingLayerName = "Effects";
  text->sortingOrder = 3;
  auto* line = engine::GameObject::Create("Line");
  line->AddComponent<LineRenderer>()->positions = {{-2, 0, 0}, {0, 0, 2}, {2, 0, 0}};
  w.Add("Hud")->AddComponent<Image>();
  EXPECT_EQ(WorldOrder(w), (std::vector<std::string>{"Board", "Far", "Line", "Near", "Top", "Spark", "Damage", "Hud"}));

  const DrawList& list = w.renderer->lastDrawList();
  const DrawCommand& damage = list.commands[6];
  EXPECT_EQ(damage.kind, DrawKind::Text);
  Vector3 at = Camera::main()->WorldToScreenPoint({1, 1, 0});
  // Corners 0 and 2 are opposite, so their midpoint is the centre of the quad.
  Vector2 centre = (damage.vertices[0].position + damage.vertices[2].position) * 0.5f;
  EXPECT_NEAR(centre.x, at.x, 0.01f);
  EXPECT_NEAR(centre.y, at.y, 0.01f);
  EXPECT_EQ(list.commands[2].indices.size(), 12u);  // two segments
  EXPECT_EQ(list.clearColor, Camera::main()->backgroundColor);
}

TEST(WorldView, DrawsTheAnimationLayersParticlesAndSpriteSheets) {
  UiWorld w(540, 960);
  TiltedCamera(w, false);
  auto* fxObject = engine::GameObject::Create("Hit");
  auto* fx = fxObject->AddComponent<platform::anim::ParticleEffect>();
  fx->duration = 1;
  fx->startLifetime = 0.5f;
  auto* particles = fxObject->AddComponent<ParticleRenderer>();
  particles->rate = 20;
  // One particle every 1/20 s gives 0.4 / 0.05 = 8 intervals, plus the one emitted at time 0.
  w.driver->Step(24);  // 0.4 s: 9 emitted (0 to 0.4 s), none dead yet
  w.renderer->Render();
  EXPECT_EQ(particles->liveCount(), 9);
  w.driver->Step(58);  // 1.37 s: emission ended at 1 s; those born at 0.9, 0.95 and 1 s live
  w.renderer->Render();
  EXPECT_EQ(particles->liveCount(), 3);
  // 92 steps in all make 1.53 s, past the 1.5 s at which the last particle, born at 1 s, dies.
  w.driver->Step(10);
  w.renderer->Render();
  EXPECT_EQ(particles->liveCount(), 0);

  SpriteCatalog& cat = UiSystem::Of(w.runtime).sprites();
  for (int i = 0; i < 4; ++i) cat.AddSprite("coin:" + std::to_string(i), Pixels(8, 8, PackColor({1, 0.8f, 0.1f * i, 1})));
  auto* coin = engine::GameObject::Create("Coin");
  auto* timer = coin->AddComponent<platform::anim::SpriteSheetTimer>();
  timer->frameCount = 4;
  timer->framesPerSecond = 10;
  coin->AddComponent<SpriteSheetRenderer>()->sheet = "coin";
  // 0.25 s x 10 = 2.5 frames, which rounds down to frame 2, half a frame away from either
  // neighbour.
  w.driver->Step(15);  // 0.25 s at 10 frames a second
  w.renderer->Render();
  EXPECT_EQ(w.renderer->lastDrawList().commands.back().texture, "coin:2");
}

TEST(UiParticles, DrawInTheCanvasAmongTheWidgets) {
  UiWorld w;
  w.Add("Panel", {400, 400})->AddComponent<Image>();
  auto* burst = w.Add("Burst", {10, 10}, {100, 50});
  auto* fx = burst->AddComponent<platform::anim::ParticleEffect>();
  fx->duration = 0.5f;
  fx->startLifetime = 1;
  auto* particles = burst->AddComponent<UiParticles>();
  particles->rate = 40;
  particles->spreadDegrees = 0;  // straight up
  particles->speed = 100;
  w.Add("Top", {50, 50}, {-300, 0})->AddComponent<Image>();
  // 0.5 s x 40 = 20 intervals plus the one at time 0. With a lifetime of 1 s none has died.
  w.driver->Step(30);  // 0.5 s: 21 emitted, at 0 to 0.5 s
  w.renderer->Render();
  EXPECT_EQ(particles->liveCount(), 21);
  const DrawList& list = w.renderer->lastDrawList();
  // Panel, Burst and Top draw in the order they were added, and the whole burst is a single
  // command with four vertices per particle.
  ASSERT_EQ(list.commands.size(), 3u);
  EXPECT_EQ(list.commands[1].source, particles);
  EXPECT_EQ(list.commands[1].vertices.size(), 21u * 4);
  // The oldest flew 0.5 s at 100 units a second up from the centre of its rectangle.
  float top = 0;
  for (const DrawVertex& v : list.commands[1].vertices) top = std::max(top, v.position.y);
  Vector2 centre = Rt(*burst).ScreenRect().center();
  // The oldest particle is halfway through its life, so 24 has moved halfway to 8, giving 16. Half
  // of that reaches above its centre: 50 + 8 = 58 over the middle of the rectangle.
  EXPECT_NEAR(top, centre.y + 50 + (24 + (8 - 24) * 0.5f) / 2, 0.5f);
  EXPECT_FALSE(particles->raycastTarget);
}

}  // namespace
