// Building blocks of the season pass screens' looks (private to them).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "backend/lobby/resource_manager.h"
#include "battle/screen/battle_art.h"
#include "gui/widgets.h"
#include "platform/anim/particle_effect.h"
#include "platform/base/math.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ref.h"
#include "platform/engine/runtime.h"
#include "platform/tween/runner.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace menu::progression::parts {

// The kit's builders (gui/widgets.h); the season pass's button labels are
// the kit's, 40 high.
using gui::parts::Btn;
using gui::parts::Img;
using gui::parts::Obj;
using gui::parts::Show;
using gui::parts::Tweens;
using gui::parts::Txt;

inline const char* RarityName(int32_t rarity) {
  static constexpr const char* kNames[] = {"Common", "Rare", "Epic", "Legendary"};
  return rarity >= 0 && rarity < 4 ? kNames[rarity] : "";
}

inline std::string CardIcon(int32_t rarity, bool hero) {
  return std::string(hero ? "HeroCardIcon" : "CardIcon") + RarityName(rarity);
}

// `name` when the catalogue holds it, else the game's art of the content id
// `fallbackId` (its own picture or its group's); "" without any art loaded.
inline std::string Pictured(platform::ui::Image& image, const std::string& name, std::string_view fallbackId) {
  const auto& sprites = platform::ui::UiSystem::Of(image.runtime()).sprites();
  if (!name.empty() && sprites.Find(name)) return name;
  return battle::screen::ArtSprite(sprites, fallbackId);
}

// The same, keeping `name` where no art is loaded (the catalogue's name, as
// the lobby gives it).
inline std::string PicturedOr(platform::ui::Image& image, const std::string& name, std::string_view fallbackId) {
  const std::string art = Pictured(image, name, fallbackId);
  return art.empty() ? name : art;
}

// An avatar reward's picture: the catalogue's "Avatar<id>" where the sprites
// hold it, else the art of the avatar's icon (the units' generic picture for
// an avatar the tables do not know); the catalogue's name without any art.
inline std::string AvatarPicture(platform::ui::Image& image, int32_t avatarId) {
  const std::string name = "Avatar" + std::to_string(avatarId);
  const auto& sprites = platform::ui::UiSystem::Of(image.runtime()).sprites();
  if (sprites.Find(name) || !battle::screen::ArtLoaded(sprites)) return name;
  const auto* hub = backend::lobby::ResourceManager::Of(image.runtime());
  const std::string icon = hub ? hub->GetAvatarIconByID(avatarId) : std::string();
  const std::string art = icon.empty() ? std::string() : battle::screen::AvatarArt(icon);
  return art.empty() ? battle::screen::ArtSprite(sprites, "generic_unit") : art;
}

// The picture's own size; the authored size while the picture is not loaded.
inline platform::Vector2 NaturalSize(platform::ui::Image& image, platform::Vector2 authored) {
  const auto* s = platform::ui::UiSystem::Of(image.runtime()).sprites().Find(image.sprite());
  return s ? s->size() : authored;
}

// `fn` after `seconds` of the stepped clock, unless `owner` was destroyed.
template <class T>
platform::tween::Tween After(T* owner, float seconds, std::function<void(T&)> fn) {
  platform::engine::Ref<T> self(owner);
  return Tweens().DelayedCall(seconds, [self, fn = std::move(fn)] {
    if (auto* o = self.get()) fn(*o);
  });
}

inline void Emit(platform::anim::ParticleEffect* e, bool on) {
  if (!e) return;
  if (on) {
    Show(&e->gameObject(), true);
    e->Play();
  } else {
    e->Stop();
  }
}

}  // namespace menu::progression::parts
