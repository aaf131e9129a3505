// The pieces the game's screens (the client flow's, the menu's) are built
// from: canvases, boxes, labels and buttons in one look.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/base/math.h"
#include "platform/engine/game_object.h"

namespace platform::anim {
class ParticleEffect;
}
namespace platform::ui {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace platform::ui

namespace gui::parts {

// Opaque: a panel hides the page under it, texts and all.
inline constexpr platform::Color kPanel{0.10f, 0.12f, 0.20f, 1};
inline constexpr platform::Color kButton{0.96f, 0.70f, 0.18f, 1};
inline constexpr platform::Color kDisabled{0.45f, 0.45f, 0.48f, 1};

// A root object with a canvas drawn at `sortingOrder`.
platform::engine::GameObject* Canvas(const std::string& name, int sortingOrder);
// A box of `size` at `y` from the parent's centre.
platform::engine::GameObject* Box(const std::string& name, platform::ui::RectTransform& parent, platform::Vector2 size,
                                  float y, platform::Color color);
// A picture of `size` at `at` from the parent's centre that keeps its
// aspect and lets taps through.
platform::ui::Image* Picture(const std::string& name, platform::ui::RectTransform& parent, platform::Vector2 size,
                             platform::Vector2 at);
platform::ui::Text* Label(const std::string& name, platform::ui::RectTransform& parent, const std::string& text,
                          float size, platform::Vector2 box = {900, 120}, float y = 0);
// A 560 x 150 button with a label.
platform::ui::Button* MakeButton(const std::string& name, platform::ui::RectTransform& parent, const std::string& text,
                                 float y, std::function<void()> onClick);
void Show(platform::engine::GameObject* object, bool shown);
// A sound of the menu's audio, when the audio manager exists.
void Sound(std::string_view clip, bool error = false);
inline void Click() { Sound("click"); }
// Interactable and coloured, or grey and not.
void SetButton(platform::ui::Button* button, bool enable);
// True when the current Runtime's sprite catalogue holds `name`.
bool HasSprite(std::string_view name);

// The look and timing of a particle effect drawn in a canvas: `rate`
// particles a second for `seconds` (for ever when `loop`), each flying out
// at `speed` within `spreadDegrees` about up, living `lifetime` seconds
// while it shrinks and fades.
struct ParticleLook {
  platform::Color colour = platform::Color::white();
  float rate = 60, speed = 300, startSize = 26, endSize = 6, spreadDegrees = 360;
  platform::Vector3 gravity;
  float seconds = 0.3f, lifetime = 0.8f;
  bool loop = false;
};
// Sparkles streaming out all round for as long as they show.
ParticleLook Sparkles(platform::Color colour);
// Puffs rising and swelling for `seconds`, each fading over `lifetime`.
ParticleLook Smoke(platform::Color colour, float seconds, float lifetime);
// Particles flying from `at` on the parent, hidden until shown; each showing
// plays them from their start (hiding stops them).
platform::anim::ParticleEffect* Particles(const std::string& name, platform::ui::RectTransform& parent,
                                          platform::Vector2 at, const ParticleLook& look);

}  // namespace gui::parts
