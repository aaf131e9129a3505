#include "core/assets/addressable_handler.h"

#include <stdexcept>

#include "core/assets/audio_manager.h"
#include "platform/base/log.h"
#include "platform/engine/game_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/material.h"
#include "platform/ui/sprites.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/world_view.h"

namespace core {

namespace {

struct Dictionaries {
  std::map<std::string, std::string, std::less<>> full, tutorial;
  bool ready = false, tutorialMatchReady = false;
};


Dictionaries& Dicts() {
  auto* runtime = platform::engine::Runtime::Current();
  if (!runtime) throw std::logic_error("AddressableHandler used without a Runtime");
  return runtime->OwnedSlot<Dictionaries>();
}

}  // namespace

const std::string* SpriteAtlas::GetSprite(std::string_view spriteName) const {
  auto it = sprites.find(spriteName);
  return it != sprites.end() ? &it->second : nullptr;
}

std::string AddressableHandler::ClearReferenceExtension(std::string_view reference) {
  const size_t dot = reference.rfind('.');
  if (dot == std::string_view::npos) return std::string(reference);
  return std::string(reference.substr(0, dot));
}

std::map<std::string, std::string, std::less<>>& AddressableHandler::TextureDictionary() { return Dicts().full; }
std::map<std::string, std::string, std::less<>>& AddressableHandler::TutorialMatchTextureDictionary() {
  return Dicts().tutorial;
}

std::string AddressableHandler::GetTexture(std::string_view key) {
  const std::string name = ClearReferenceExtension(key);
  Dictionaries& d = Dicts();
  if (auto it = d.full.find(name); it != d.full.end()) return it->second;
  if (auto it = d.tutorial.find(name); it != d.tutorial.end()) return it->second;
  return whitePixel;
}

bool AddressableHandler::TextureExists(std::string_view key) {
  const std::string name = ClearReferenceExtension(key);
  Dictionaries& d = Dicts();
  return d.full.contains(name) || d.tutorial.contains(name);
}

void AddressableHandler::ClearHandler() {
  Dicts().full.clear();
  SpriteAtlasHandler::Get().ClearSpriteAtlasDictionary();
  Dicts().ready = false;
}

void AddressableHandler::ClearTutorialMatchHandler() {
  Dicts().tutorial.clear();
  SpriteAtlasHandler::Get().ClearTutorialMatchSpriteAtlasDictionary();
  if (auto* audio = AudioManager::Instance()) audio->ClearAudioClipDictionary();
  Dicts().tutorialMatchReady = false;
}

// ---------------------------------------------------------------- atlases

SpriteAtlasHandler& SpriteAtlasHandler::Get() {
  if (auto* h = Instance()) return *h;
  auto* go = platform::engine::GameObject::Create("SpriteAtlasHandler");
  return *go->AddComponent<SpriteAtlasHandler>();
}

void SpriteAtlasHandler::AddSpriteAtlasToDictionary(const std::string& atlasName,
                                                    std::shared_ptr<const SpriteAtlas> atlas) {
  if (_spriteAtlasMap.emplace(atlasName, std::move(atlas)).second)
    platform::log::Warn("Atlas added: {}", atlasName);
}

void SpriteAtlasHandler::AddTutorialMatchSpriteAtlasToDictionary(const std::string& atlasName,
                                                                 std::shared_ptr<const SpriteAtlas> atlas) {
  if (_tutorialMatchSpriteAtlasMap.emplace(atlasName, std::move(atlas)).second)
    platform::log::Warn("Atlas added: {}", atlasName);
}

bool SpriteAtlasHandler::HasSpriteAtlas(std::string_view n) const { return _spriteAtlasMap.contains(n); }
bool SpriteAtlasHandler::HasTutorialMatchSpriteAtlas(std::string_view n) const {
  return _tutorialMatchSpriteAtlasMap.contains(n);
}

const std::string* SpriteAtlasHandler::HasSpriteAtlasAndSprite(std::string_view a, std::string_view s) const {
  auto it = _spriteAtlasMap.find(a);
  return it != _spriteAtlasMap.end() && it->second ? it->second->GetSprite(s) : nullptr;
}

const std::string* SpriteAtlasHandler::HasTutorialMatchSpriteAtlasAndSprite(std::string_view a,
                                                                           std::string_view s) const {
  auto it = _tutorialMatchSpriteAtlasMap.find(a);
  return it != _tutorialMatchSpriteAtlasMap.end() && it->second ? it->second->GetSprite(s) : nullptr;
}

std::string SpriteAtlasHandler::GetSprite(std::string_view atlasName, std::string_view spriteName) const {
  if (const std::string* s = HasSpriteAtlasAndSprite(atlasName, spriteName)) return *s;
  if (const std::string* s = HasTutorialMatchSpriteAtlasAndSprite(atlasName, spriteName)) return *s;
  return AddressableHandler::whitePixel;
}

// ---------------------------------------------------------------- setters

void AddressableSetter::Awake() {
  switch (objectType) {
    case ObjectType::Image:
      if (!image) image = gameObject().GetComponent<platform::ui::Image>();
      if (image) image->SetSprite(AddressableHandler::GetTexture(addressableName));
      break;
    case ObjectType::SpriteRenderer:
      if (!spriteRenderer) spriteRenderer = gameObject().GetComponent<platform::ui::SpriteRenderer>();
      if (spriteRenderer) spriteRenderer->sprite = AddressableHandler::GetTexture(addressableName);
      break;
    case ObjectType::Texture:
    case ObjectType::Material: break;
    default: throw std::out_of_range("AddressableSetter: object type out of range");
  }
}

void ShaderAddressableSetter::Awake() {
  AddressableSetter::Awake();
  if (!material) return;
  // The sprite's texture: its catalogue texture key.
  const std::string sprite = AddressableHandler::GetTexture(addressableName);
  const auto& catalog = platform::ui::UiSystem::Of(runtime()).sprites();
  material->SetTexture(MainTex, catalog.Resolve(sprite).texture);
}

}  // namespace core
