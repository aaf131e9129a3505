// Downloaded art and sounds, held by name. AddressableHandler keeps the
// sprites of the two remote asset sets (the tutorial match's and the full
// set) and serves them by name; SpriteAtlasHandler does the same for sprite
// atlases. Every look-up has a fallback: an unknown name gives the white
// sprite. Sprites are names in the Runtime's ui::SpriteCatalog; a loaded
// sprite is baked there under "remote/<name>".
//
// State is per Runtime (one app instance), touched on its main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "core/singleton.h"

namespace platform::ui {
class Image;
class Material;
class SpriteRenderer;
}  // namespace platform::ui

namespace core {

// One atlas: its sprites by name, each a catalogue sprite.
struct SpriteAtlas {
  std::string name;
  std::map<std::string, std::string, std::less<>> sprites;
  // The catalogue sprite of that name, or none.
  const std::string* GetSprite(std::string_view spriteName) const;
};

class AddressableHandler {
 public:
  static constexpr const char* allAssets = "allAssetsExceptTutorialMatch";
  static constexpr const char* tutorialMatchAssets = "tutorialMatchAssets";
  static constexpr const char* tutorialMatchDontDeleteAsset = "TutorialMatchDontDelete";
  // The fallback sprite: a plain white one.
  static constexpr const char* whitePixel = "white";

  // The reference without its last extension ("a.b.png" gives "a.b").
  static std::string ClearReferenceExtension(std::string_view reference);
  // The sprite of that name (full set first), else the white sprite.
  static std::string GetTexture(std::string_view key);
  static bool TextureExists(std::string_view key);

  // The dictionaries (filled by the downloads' completion handlers).
  static std::map<std::string, std::string, std::less<>>& TextureDictionary();
  static std::map<std::string, std::string, std::less<>>& TutorialMatchTextureDictionary();

  // Empty one set's stores.
  static void ClearHandler();
  static void ClearTutorialMatchHandler();
};

class SpriteAtlasHandler : public GenericSingletonClass<SpriteAtlasHandler> {
 public:
  // The handler of the current Runtime, made on first use.
  static SpriteAtlasHandler& Get();

  void AddSpriteAtlasToDictionary(const std::string& atlasName, std::shared_ptr<const SpriteAtlas> atlas);
  void AddTutorialMatchSpriteAtlasToDictionary(const std::string& atlasName, std::shared_ptr<const SpriteAtlas> atlas);
  bool HasSpriteAtlas(std::string_view atlasName) const;
  bool HasTutorialMatchSpriteAtlas(std::string_view atlasName) const;
  const std::string* HasSpriteAtlasAndSprite(std::string_view atlasName, std::string_view spriteName) const;
  const std::string* HasTutorialMatchSpriteAtlasAndSprite(std::string_view atlasName,
                                                          std::string_view spriteName) const;
  // Full map, then tutorial map, then the white sprite.
  std::string GetSprite(std::string_view atlasName, std::string_view spriteName) const;
  void ClearSpriteAtlasDictionary() { _spriteAtlasMap.clear(); }
  void ClearTutorialMatchSpriteAtlasDictionary() { _tutorialMatchSpriteAtlasMap.clear(); }

 private:
  std::map<std::string, std::shared_ptr<const SpriteAtlas>, std::less<>> _spriteAtlasMap, _tutorialMatchSpriteAtlasMap;
};

// A component that puts a downloaded sprite into its object's image when the
// object is created (a later download does not update it).
class AddressableSetter : public platform::engine::Behaviour {
 public:
  enum class ObjectType : int { Image = 0, Texture = 1, Material = 2, SpriteRenderer = 3 };
  ObjectType objectType = ObjectType::Image;
  std::string addressableName;
  platform::ui::Image* image = nullptr;
  platform::ui::SpriteRenderer* spriteRenderer = nullptr;

 protected:
  void Awake() override;
};

// The same for a material's main texture.
class ShaderAddressableSetter : public AddressableSetter {
 public:
  static constexpr const char* MainTex = "_MainTex";
  platform::ui::Material* material = nullptr;

 protected:
  void Awake() override;
};

}  // namespace core
