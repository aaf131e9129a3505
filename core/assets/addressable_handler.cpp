/*
 * Resolves sprite names against maps kept in the current Runtime and puts the results on screen
 * objects. Textures come from two maps in the shared State, atlases from two maps on a handler
 * object, and in both cases the full map is asked before the tutorial one. The setters read those
 * maps once, in Awake, so the maps must be filled before such an object wakes. A consent popup
 * also lives here: Create builds it hidden, OpenPopup fills and shows it, and its button runs the
 * caller's action and then hides it.
 */
#include "core/assets/addressable_handler.h"

#include "core/constants.h"
#include <stdexcept>

#include "core/assets/audio_manager.h"
#include "core/assets/localization.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "core/user.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/rect_transform.h"
#include "platform/base/log.h"
#include "platform/engine/game_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/material.h"
#include "platform/ui/sprites.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/world_view.h"

namespace core {

AddressableHandler::State& AddressableHandler::S() {
  // The state hangs off the Runtime, so without a current one there is nothing to return by
  // reference; throwing makes that a caller error.
  auto* runtime = platform::engine::Runtime::Current();
  if (!runtime) throw std::logic_error("AddressableHandler used without a Runtime");
  return runtime->OwnedSlot<State>();
}

const std::string* SpriteAtlas::GetSprite(std::string_view spriteName) const {
  auto it = sprites.find(spriteName);
  return it != sprites.end() ? &it->second : nullptr;
}

// Cuts at the last dot wherever it stands, so "hero.v2" also becomes "hero". Look-ups strip the
// key this way, so map entries are only found if stored under the stripped name.
std::string AddressableHandler::ClearReferenceExtension(std::string_view reference) {
  const size_t dot = reference.rfind('.');
  if (dot == std::string_view::npos) return std::string(reference);
  return std::string(reference.substr(0, dot));
}

// Returns a copy, so the result stays usable after the maps are cleared. For example "chest.png"
// looks up "chest" in both maps before falling back.
std::string AddressableHandler::GetTexture(std::string_view key) {
  const std::string name = ClearReferenceExtension(key);
  State& d = S();
  if (auto it = d.full.find(name); it != d.full.end()) return it->second;
  if (auto it = d.tutorial.find(name); it != d.tutorial.end()) return it->second;
  return whitePixel;
}

// Tells a real entry from the fallback, which GetTexture's result alone can't do.
bool AddressableHandler::TextureExists(std::string_view key) {
  const std::string name = ClearReferenceExtension(key);
  State& d = S();
  return d.full.contains(name) || d.tutorial.contains(name);
}

// Leaves the tutorial maps alone, so names found there still resolve afterwards. The atlas handler
// is created here if none exists yet.
void AddressableHandler::ClearHandler() {
  S().full.clear();
  SpriteAtlasHandler::Get().ClearSpriteAtlasDictionary();
  S()._ready = false;
}

// The counterpart for the tutorial set. Audio clips are dropped here and not in ClearHandler, and
// that step is skipped when there is no audio manager.
void AddressableHandler::ClearTutorialMatchHandler() {
  S().tutorial.clear();
  SpriteAtlasHandler::Get().ClearTutorialMatchSpriteAtlasDictionary();
  if (auto* audio = AudioManager::Instance()) audio->ClearAudioClipDictionary();
  S()._tutorialMatchReady = false;
}

// ---------------------------------------------------------------- atlases

SpriteAtlasHandler& SpriteAtlasHandler::Get() {
  if (auto* h = Instance()) return *h;
  auto* go = platform::engine::GameObject::Create("SpriteAtlasHandler");
  return *go->AddComponent<SpriteAtlasHandler>();
}

void SpriteAtlasHandler::AddSpriteAtlasToDictionary(const std::string& atlasName,
                                                    std::shared_ptr<const SpriteAtlas> atlas) {
  // emplace keeps the first atlas stored under a name: a second add with the same name changes
  // nothing and logs nothing. Replacing an atlas needs a clear first.
  if (_spriteAtlasMap.emplace(atlasName, std::move(atlas)).second)
    platform::log::Info("Atlas added: {}", atlasName);
}

void SpriteAtlasHandler::AddTutorialMatchSpriteAtlasToDictionary(const std::string& atlasName,
                                                                 std::shared_ptr<const SpriteAtlas> atlas) {
  if (_tutorialMatchSpriteAtlasMap.emplace(atlasName, std::move(atlas)).second)
    platform::log::Info("Atlas added: {}", atlasName);
}

bool SpriteAtlasHandler::HasSpriteAtlas(std::string_view n) const { return _spriteAtlasMap.contains(n); }
bool SpriteAtlasHandler::HasTutorialMatchSpriteAtlas(std::string_view n) const {
  return _tutorialMatchSpriteAtlasMap.contains(n);
}

// Gives null when the atlas is unknown, was stored as a null pointer, or lacks the sprite. The
// returned pointer refers into the atlas, so use it before the maps are cleared.
const std::string* SpriteAtlasHandler::HasSpriteAtlasAndSprite(std::string_view a, std::string_view s) const {
  auto it = _spriteAtlasMap.find(a);
  return it != _spriteAtlasMap.end() && it->second ? it->second->GetSprite(s) : nullptr;
}

const std::string* SpriteAtlasHandler::HasTutorialMatchSpriteAtlasAndSprite(std::string_view a,
                                                                           std::string_view s) const {
  auto it = _tutorialMatchSpriteAtlasMap.find(a);
  return it != _tutorialMatchSpriteAtlasMap.end() && it->second ? it->second->GetSprite(s) : nullptr;
}

// The fallback works per sprite, not per atlas: if both maps hold the atlas but the full one lacks
// this sprite, the tutorial copy is still tried.
std::string SpriteAtlasHandler::GetSprite(std::string_view atlasName, std::string_view spriteName) const {
  if (const std::string* s = HasSpriteAtlasAndSprite(atlasName, spriteName)) return *s;
  if (const std::string* s = HasTutorialMatchSpriteAtlasAndSprite(atlasName, spriteName)) return *s;
  return AddressableHandler::whitePixel;
}

// ---------------------------------------------------------------- setters

void AddressableSetter::Awake() {
  switch (objectType) {
    case ObjectType::Image:
      // A target that was already assigned is kept; the component look-up only fills a null one.
      // With neither, the setter does nothing.
      if (!image) image = gameObject().GetComponent<platform::ui::Image>();
      if (image) image->SetSprite(AddressableHandler::GetTexture(addressableName));
      break;
    case ObjectType::SpriteRenderer:
      if (!spriteRenderer) spriteRenderer = gameObject().GetComponent<platform::ui::SpriteRenderer>();
      if (spriteRenderer) spriteRenderer->sprite = AddressableHandler::GetTexture(addressableName);
      break;
    case ObjectType::Texture:
    // Nothing to do in this class for these two; ShaderAddressableSetter handles its material
    // after calling this method.
    case ObjectType::Material: break;
    default: throw std::out_of_range("AddressableSetter: object type out of range");
  }
}

void ShaderAddressableSetter::Awake() {
  // The base runs first, so an object type of Image or SpriteRenderer gets its sprite set as well
  // as the material, and an out-of-range type throws before the material is touched.
  AddressableSetter::Awake();
  if (!material) return;
  // The sprite's texture: its catalogue texture key.
  const std::string sprite = AddressableHandler::GetTexture(addressableName);
  const auto& catalog = platform::ui::UiSystem::Of(runtime()).sprites();
  material->SetTexture(MainTex, catalog.Resolve(sprite).texture);
}

}  // namespace core

namespace core {

// ---------------------------------------------------------------- download popup

namespace {
// Needs a current Runtime, as it dereferences it unchecked. Instance tests for one first and gives
// null instead.
platform::engine::Ref<AddressableDownloadPopup>& PopupSlot() {
  return platform::engine::Runtime::Current()->OwnedSlot<platform::engine::Ref<AddressableDownloadPopup>>();
}
}  // namespace

AddressableDownloadPopup* AddressableDownloadPopup::Instance() {
  if (!platform::engine::Runtime::Current()) return nullptr;
  return PopupSlot().get();
}

// The newest popup to wake takes the slot, replacing an earlier one.
void AddressableDownloadPopup::Awake() { PopupSlot() = platform::engine::Ref<AddressableDownloadPopup>(this); }

platform::task::Task<void> AddressableDownloadPopup::OpenPopup(std::function<void()> action, std::string downloadSize) {
  if (popupObject) popupObject->SetActive(true);
  if (popupButton) {
    // Each opening installs its own listener; without this removal, a popup opened twice would run
    // both actions on one click.
    popupButton->onClick.RemoveAllListeners();
    // The listener stays on the button after this call has ended, so it holds its own copy of
    // action. It also holds this popup by plain pointer, so the popup must live as long as the
    // listener can fire.
    popupButton->onClick.AddListener([this, action] {
      if (auto* audio = AudioManager::Instance()) audio->PlaySfx("click", SFX::Menu, 0.2f, CachedSFX::None);
      if (auto* a = Service<AnalyticsServices>::Get()) {
        // These values stand when no user exists, so the event keeps the same two keys either way.
        nlohmann::json props{{"account_id", ""}, {"current_trophy", 0}};
        if (auto* user = User::Instance()) props = {{"account_id", user->UserID()}, {"current_trophy", user->Trophy}};
        a->LogEvent("download_started", a->GetCurrentPageString(), props, std::nullopt, std::nullopt);
      }
      if (action) action();
      ClosePopup();
    });
  }
  // The default text already contains the size; a localized text carries the word "downloadSize"
  // as a placeholder, filled in below.
  std::string text = LocalizationManager::GetTextWithKeyWithDefault(
      LocalizedStringEnum::ADDRESSABLETEXT,
      std::string(Constants::GAME_TITLE) + " needs to download an extra " + downloadSize + " of content before you can play.");
  // Replaces each placeholder, whose length is the 12 passed to replace. The search resumes behind
  // the inserted text so that it is never scanned again: with "5.2 MB", "Get downloadSize now"
  // matches at 4, becomes "Get 5.2 MB now" and continues from 10.
  for (size_t at = text.find("downloadSize"); at != std::string::npos; at = text.find("downloadSize", at + downloadSize.size()))
    text.replace(at, 12, downloadSize);
  if (contentText) contentText->SetText(platform::ui::NoParse(text));
  co_return;
}

void AddressableDownloadPopup::ClosePopup() {
  if (popupObject) popupObject->SetActive(false);
}

// The component sits on the outer holder while popupObject is the inner panel, so opening and
// closing toggle the panel and leave the holder active.
AddressableDownloadPopup* AddressableDownloadPopup::Create(platform::ui::RectTransform* parent) {
  namespace ui = platform::ui;
  auto* holder = ui::CreateUiObject("AddressableDownloadPopup", parent);
  ui::Rt(*holder).SetAnchors({0, 0}, {1, 1});
  ui::Rt(*holder).SetSizeDelta({0, 0});
  auto* popup = holder->AddComponent<AddressableDownloadPopup>();
  auto* root = ui::CreateUiObject("Popup", &ui::Rt(*holder));
  // Anchors are fractions of the parent: the panel takes the middle 80% of the width and 30% of
  // the height. The zero size delta adds nothing to that.
  ui::Rt(*root).SetAnchors({0.1f, 0.35f}, {0.9f, 0.65f});
  ui::Rt(*root).SetSizeDelta({0, 0});
  root->AddComponent<ui::Image>()->SetColor({0.12f, 0.14f, 0.24f, 0.97f});
  auto* textObject = ui::CreateUiObject("Content", &ui::Rt(*root));
  ui::Rt(*textObject).SetAnchors({0.06f, 0.4f}, {0.94f, 0.95f});
  ui::Rt(*textObject).SetSizeDelta({0, 0});
  popup->contentText = textObject->AddComponent<ui::Text>();
  popup->contentText->SetFontSize(40);
  popup->contentText->SetWordWrapping(true);
  auto* button = ui::CreateUiObject("PopupButton", &ui::Rt(*root));
  // The button ends at 0.32 of the panel's height and the text starts at 0.4, so they don't
  // overlap.
  ui::Rt(*button).SetAnchors({0.25f, 0.08f}, {0.75f, 0.32f});
  ui::Rt(*button).SetSizeDelta({0, 0});
  button->AddComponent<ui::Image>()->SetColor({0.96f, 0.62f, 0.1f, 1});
  popup->popupButton = button->AddComponent<ui::Button>();
  auto* label = ui::CreateUiObject("Label", &ui::Rt(*button));
  ui::Rt(*label).SetAnchors({0, 0}, {1, 1});
  ui::Rt(*label).SetSizeDelta({0, 0});
  auto* t = label->AddComponent<ui::Text>();
  t->SetText(LocalizationManager::GetTextWithKeyWithDefault(LocalizedStringEnum::ADDRESSABLEBUTTONTEXT, "Download"));
  t->SetFontSize(40);
  // The label covers the whole button, so it must not catch pointer hits meant for the button
  // beneath it.
  t->raycastTarget = false;
  popup->popupObject = root;
  // Hidden until OpenPopup activates it.
  root->SetActive(false);
  return popup;
}

}  // namespace core
