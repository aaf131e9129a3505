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

#include <functional>
#include <optional>

#include <nlohmann/json.hpp>

#include "core/singleton.h"
#include "platform/assets/delivery.h"
#include "platform/task/task.h"

namespace platform::ui {
class Button;
class RectTransform;
class Text;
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

// What the downloads need of the app around them: the signed query string
// of the backend's "/file-sync" answer, and the loading screen.
class ContentDataSource {
 public:
  virtual ~ContentDataSource() = default;
  // The answer's data, or none when there was no answer.
  virtual platform::task::Task<std::optional<nlohmann::json>> GetContentData() = 0;
};
class LoadingScreenPort {
 public:
  virtual ~LoadingScreenPort() = default;
  virtual void UpdateLoadingText(const std::string& text, bool progressDisplay) = 0;
  virtual void UpdateLoadingProgressFromStart(float progress, const std::string& text) = 0;
};

class AddressableHandler {
 public:
  static constexpr const char* allAssets = "allAssetsExceptTutorialMatch";
  static constexpr const char* tutorialMatchAssets = "tutorialMatchAssets";
  static constexpr const char* tutorialMatchDontDeleteAsset = "TutorialMatchDontDelete";
  // The fallback sprite: a plain white one.
  static constexpr const char* whitePixel = "white";
  static constexpr int64_t queryParameterTTLDefault = 3'600'000;

  // The handler's state in the current Runtime (one app instance).
  struct State {
    std::map<std::string, std::string, std::less<>> full, tutorial;  // the two texture dictionaries
    platform::task::Task<void> _addressableTask, _tutorialMatchAddressableTask;
    std::string _addressableSign;
    int64_t queryParameterUTCExpireDate = 0;
    int64_t queryParameterTTL = queryParameterTTLDefault;
    platform::task::Task<bool> _queryParameterTask;
    int64_t _downloadStartTime = 0;
    std::shared_ptr<platform::assets::LoadHandle> _textureDownloadTask, _spriteAtlasDownloadTask,
        _tutorialMatchSpriteAtlasDownloadTask, _tutorialMatchAudioDownloadTask, _tutorialMatchTextureDownloadTask;
    int64_t spritesDownloadedBytes = 0, tutorialMatchDownloadedBytes = 0;
    bool _canDownload = false;
    // The player accepted the tutorial set's download in this load: the full
    // set that follows downloads without asking a second time.
    bool downloadAccepted = false;
    bool relogUser = false;
    bool _ready = false, _tutorialMatchReady = false;
    bool loadMenu = false;
    // The delivery system, the content host whose https locations get the
    // signed query, and the app's ports.
    std::shared_ptr<platform::assets::DeliverySystem> delivery;
    std::string contentHost;
    ContentDataSource* contentData = nullptr;
    LoadingScreenPort* loadingScreen = nullptr;
    int relogs = 0;  // relog paths taken (diagnostics and tests)
  };
  static State& S();

  // Set up the delivery system of this app instance; `contentHost` is the
  // host (with its port, if any) that the signed query string is for.
  static void Configure(std::shared_ptr<platform::assets::DeliverySystem> delivery, std::string contentHost,
                        ContentDataSource* contentData, LoadingScreenPort* loadingScreen = nullptr);

  // The reference without its last extension ("a.b.png" gives "a.b").
  static std::string ClearReferenceExtension(std::string_view reference);
  // The sprite of that name (full set first), else the white sprite.
  static std::string GetTexture(std::string_view key);
  static bool TextureExists(std::string_view key);
  static std::map<std::string, std::string, std::less<>>& TextureDictionary() { return S().full; }
  static std::map<std::string, std::string, std::less<>>& TutorialMatchTextureDictionary() { return S().tutorial; }

  // ---- the runs (every menu load) ----
  static platform::task::Task<void> TextureDownloadTask(bool tutorialMatchExists);
  static platform::task::Task<void> TutorialMatchTextureDownloadTask();
  static void SetTestEnvironment() {}
  // Installs CustomTransform as the delivery system's location rewrite hook.
  static void SetInternalIdTransform();
  static std::string CustomTransform(const platform::assets::ResourceLocation& location);

  static platform::task::Task<bool> GetQueryParameter();
  static platform::task::Task<bool> CheckQueryParameter();
  static platform::task::Task<void> GetAddressableTextures(bool tutorialMatchExists);
  static platform::task::Task<bool> CheckCatalogUpdate(bool tutorialMatchExists);
  static int64_t GetDownloadSize();
  static platform::task::Task<void> ShowPopup(int64_t downloadSize);
  static platform::task::Task<void> StartDownload();
  static platform::task::Task<void> Download(bool tutorialMatchExists);
  static platform::task::Task<void> AddressableDownloadTask(bool tutorialMatchExists);
  static void StartTimer();
  static void SpriteAtlasDownloaded(platform::assets::LoadHandle& handle);
  static void TexturesDownloaded(platform::assets::LoadHandle& handle);
  static void SendErrorEventsAndLog(platform::assets::LoadHandle& handle, bool isTutorialAddressable);

  static platform::task::Task<void> TutorialMatchGetAddressableTextures();
  static platform::task::Task<bool> CheckTutorialMatchCatalogUpdate();
  static int64_t GetTutorialMatchDownloadSize();
  static platform::task::Task<void> ShowTutorialMatchPopup(int64_t downloadSize);
  static platform::task::Task<void> StartTutorialMatchDownload();
  static platform::task::Task<void> TutorialMatchDownload();
  static platform::task::Task<void> TutorialMatchAddressableDownloadTask();
  static void TutorialMatchSpriteAtlasDownloaded(platform::assets::LoadHandle& handle);
  static void TutorialMatchAudioDownloaded(platform::assets::LoadHandle& handle);
  static void TutorialMatchTexturesDownloaded(platform::assets::LoadHandle& handle);

  // A load counts when it is done, valid, not failed and gave at least one asset.
  static bool IsGoodLoad(const platform::assets::LoadHandle* handle);

  // ---- stores ----
  static void ClearHandler();
  static void ClearTutorialMatchHandler();
  static void ReleaseAsyncOperations();
  static void ReleaseTutorialMatchAsyncOperations();
  static platform::task::Task<void> UnloadAssetBundles();
  static platform::task::Task<void> UnloadTutorialMatchAssetBundles();
  static platform::task::Task<void> CheckAndUnloadAssetBundle(
      std::shared_ptr<platform::assets::DeliverySystem::LoadedBundle> assetBundle, bool isTutorialBundles);

 private:
  static void RelogPath();
};

// The byte count scaled to the largest unit of 1024 with one decimal: 5.2 MB.
std::string SizeSuffixString(int64_t value, int decimalPlaces = 1);

// The loading screen's consent popup before a download.
class AddressableDownloadPopup : public platform::engine::Behaviour {
 public:
  static AddressableDownloadPopup* Instance();
  platform::ui::Button* popupButton = nullptr;
  platform::engine::GameObject* popupObject = nullptr;
  platform::ui::Text* contentText = nullptr;

  // Shows the popup; complete once shown (it does not wait for the button).
  platform::task::Task<void> OpenPopup(std::function<void()> action, std::string downloadSize);
  void ClosePopup();
  // Builds the popup's widgets under `parent` (the loading screen's canvas).
  static AddressableDownloadPopup* Create(platform::ui::RectTransform* parent);

 protected:
  void Awake() override;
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
