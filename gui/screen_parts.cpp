/*
 * Builds screen pieces as UI objects: a builder creates an object under its parent, sets size and
 * position, adds the component that draws it and returns a pointer to the object or component.
 * MakeButton is assembled from Box and Label, so the face that SetButton later recolours is the
 * image Box added. The helpers that show objects or switch buttons accept null, so screens can
 * call them for pieces they did not build.
 */
#include "gui/screen_parts.h"

#include <utility>

#include "core/assets/menu_sounds.h"
#include "platform/anim/particle_effect.h"
#include "platform/engine/runtime.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/particles.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/sprites.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace gui {

namespace ui = platform::ui;
using platform::Color;
using platform::engine::GameObject;

namespace parts {

GameObject* Canvas(const std::string& name, int sortingOrder) {
  auto* root = ui::CreateUiObject(name);
  root->AddComponent<ui::Canvas>()->sortingOrder = sortingOrder;
  root->AddComponent<ui::CanvasScaler>()->matchWidthOrHeight = 0.5f;
  return root;
}

// A box of `size` at `y` from the parent's centre.
GameObject* Box(const std::string& name, ui::RectTransform& parent, platform::Vector2 size, float y, Color color) {
  auto* box = ui::CreateUiObject(name, &parent);
  ui::Rt(*box).SetSizeDelta(size);
  ui::Rt(*box).SetAnchoredPosition({0, y});
  box->AddComponent<ui::Image>()->SetColor(color);
  return box;
}

ui::Image* Picture(const std::string& name, ui::RectTransform& parent, platform::Vector2 size, platform::Vector2 at) {
  auto* object = ui::CreateUiObject(name, &parent);
  ui::Rt(*object).SetSizeDelta(size);
  ui::Rt(*object).SetAnchoredPosition(at);
  auto* image = object->AddComponent<ui::Image>();
  image->preserveAspect = true;
  image->raycastTarget = false;
  return image;
}

// Fields left out keep the defaults of ParticleLook, here the full 360 degree spread. At 40 a
// second and a life of 1 second, about 40 sparkles are alive at a time.
ParticleLook Sparkles(Color colour) {
  return {.colour = colour, .rate = 40, .speed = 150, .startSize = 20, .endSize = 4, .lifetime = 1, .loop = true};
}

// Not looped, so emission ends after `seconds` and the last puff is gone about `lifetime` later: 2
// seconds of smoke make about 60 puffs.
ParticleLook Smoke(Color colour, float seconds, float lifetime) {
  return {.colour = colour,
          .rate = 30,
          .speed = 110,
          .startSize = 35,
          .endSize = 90,
          .spreadDegrees = 65,
          .seconds = seconds,
          .lifetime = lifetime};
}

// Splits the look over two components on one object: ParticleEffect gets the timing, UiParticles
// the emission, sizes and colours.
platform::anim::ParticleEffect* Particles(const std::string& name, ui::RectTransform& parent, platform::Vector2 at,
                                          const ParticleLook& look) {
  auto* object = ui::CreateUiObject(name, &parent);
  ui::Rt(*object).SetSizeDelta({0, 0});
  ui::Rt(*object).SetAnchoredPosition(at);
  auto* effect = object->AddComponent<platform::anim::ParticleEffect>();
  effect->duration = look.seconds;
  effect->loop = look.loop;
  effect->startLifetime = look.lifetime;
  auto* particles = object->AddComponent<ui::UiParticles>();
  particles->rate = look.rate;
  particles->speed = look.speed;
  particles->startSize = look.startSize;
  particles->endSize = look.endSize;
  particles->spreadDegrees = look.spreadDegrees;
  particles->gravity = look.gravity;
  particles->startColor = look.colour;
  // The same colour at zero alpha, so a particle fades without changing its tint on the way.
  particles->endColor = {look.colour.r, look.colour.g, look.colour.b, 0};
  // Hidden last, once both components hold their full settings, so that the first showing already
  // plays with them.
  object->SetActive(false);
  return effect;
}

// Leaves the text's raycastTarget as it is; a label laid over something tappable needs it turned
// off by the caller, as MakeButton does.
ui::Text* Label(const std::string& name, ui::RectTransform& parent, const std::string& text, float size,
                platform::Vector2 box, float y) {
  auto* label = ui::CreateUiObject(name, &parent);
  ui::Rt(*label).SetSizeDelta(box);
  ui::Rt(*label).SetAnchoredPosition({0, y});
  auto* t = label->AddComponent<ui::Text>();
  t->SetText(text);
  t->SetFontSize(size);
  t->SetWordWrapping(true);
  return t;
}

ui::Button* MakeButton(const std::string& name, ui::RectTransform& parent, const std::string& text, float y,
                       std::function<void()> onClick) {
  auto* object = Box(name, parent, {560, 150}, y, kButton);
  auto* button = object->AddComponent<ui::Button>();
  // The button's own picture takes its taps: the label, which may stand
  // wider than a button made smaller, takes none meant for its neighbours.
  Label("Label", ui::Rt(*object), text, 60, {540, 130})->raycastTarget = false;
  // An empty function is not registered, since calling one throws std::bad_function_call. A button
  // built without an action can get its listener later.
  if (onClick) button->onClick.AddListener(std::move(onClick));
  return button;
}

void Sound(std::string_view clip, bool error) { core::AudioMenuSounds().Play(clip, error); }

// Compares the object's own active flag first, so repeated calls with the same value do not reach
// SetActive.
void Show(GameObject* object, bool shown) {
  if (object && object->activeSelf() != shown) object->SetActive(shown);
}

// The enabled colour is kButton whatever the face had before, so a button given another colour
// loses it here.
void SetButton(ui::Button* button, bool enable) {
  if (!button) return;
  button->SetInteractable(enable);
  if (auto* image = button->gameObject().GetComponent<ui::Image>()) image->SetColor(enable ? kButton : kDisabled);
}

// Also false without a current Runtime or for an empty name; both are checked before the catalogue
// is reached.
bool HasSprite(std::string_view name) {
  auto* runtime = platform::engine::Runtime::Current();
  return runtime && !name.empty() && ui::UiSystem::Of(*runtime).sprites().Has(name);
}

}  // namespace parts

}  // namespace gui
