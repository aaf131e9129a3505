/*
 * Builds card and avatar content from the game's data, serves it from a local server and points
 * the asset handler at that server. Start must succeed before Run, which shows the consent popup's
 * canvas and waits for the download. OpenSound stands apart from this: it opens the audio device,
 * publishes it as a service of the Runtime and creates the audio manager that holds the clips.
 */
#include "apps/client/client_content.h"

#include <cstdio>
#include <fstream>

#include "core/assets/audio_manager.h"
#include "core/assets/content_build.h"
#include "core/service.h"
#include "platform/audio/sdl_output.h"
#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"
#include "platform/ui/rect_transform.h"

namespace apps::client {

platform::task::Task<std::optional<nlohmann::json>> LocalContentSign::GetContentData() {
  co_return nlohmann::json{{"query", query_}};
}

std::unique_ptr<LocalContent> LocalContent::Start(const core::lobby::LobbyConfiguration& lobby,
                                                  const std::vector<core::AvatarSO>& avatars,
                                                  const std::filesystem::path& folder, std::string& error) {
  std::vector<core::ContentCard> cards;
  // Null entries are skipped, so only real units become cards.
  for (const auto& u : lobby.UnitData())
    if (u) cards.push_back({u->id, u->rarity});
  core::ContentBuildOptions options;
  for (const auto& a : avatars) options.avatarSprites.push_back(a.avatarSpriteName);
  auto built = core::BuildContent(cards, folder / "content", options);
  if (!built.ok()) {
    error = built.error().message;
    return nullptr;
  }
  auto content = std::unique_ptr<LocalContent>(new LocalContent());
  content->server_ = std::make_unique<platform::assets::ContentServer>(
      platform::assets::ContentServer::Options{folder / "content", "", ""});
  // Both failure returns come before the handler is configured, so a failed start leaves the
  // handler as it was, and the half-made object is freed on return.
  if (!content->server_->ok()) {
    error = "the local content server did not start";
    return nullptr;
  }
  auto delivery = std::make_shared<platform::assets::DeliverySystem>(
      platform::assets::DeliverySystem::Options{content->server_->CatalogUrl(), folder / "asset_cache", 20, {}});
  // The handler is given the address of sign_. The object lives on the heap, so that address stays
  // the same when the returned pointer is moved, but it is valid only while the LocalContent
  // lives.
  core::AddressableHandler::Configure(delivery, content->server_->host(), &content->sign_);
  core::AddressableHandler::SetInternalIdTransform();
  return content;
}

platform::task::Task<void> LocalContent::Run(platform::ui::RectTransform* canvas) {
  // Created only when no popup exists: a second run reuses the first one and ignores its own
  // canvas.
  if (!core::AddressableDownloadPopup::Instance()) core::AddressableDownloadPopup::Create(canvas);
  co_await core::AddressableHandler::TextureDownloadTask(false);
}

LocalContent::~LocalContent() = default;

std::shared_ptr<platform::audio::AudioOutput> OpenSound(platform::engine::Runtime& runtime,
                                                         const std::filesystem::path& dataFolder) {
  auto opened = platform::audio::SdlAudioOutput::Open();
  if (!opened.ok()) {
    std::fprintf(stderr, "client: no sound: %s\n", opened.error().message.c_str());
    return nullptr;
  }
  // The rate is read here because the next statement moves the output out of the result.
  std::printf("sound: device open, %d frames a second\n", opened.value()->deviceRate());
  std::shared_ptr<platform::audio::AudioOutput> sound(std::move(opened.value()));
  core::Service<platform::audio::AudioOutput>::Provide(runtime, sound);
  core::AudioManager::Settings audio;
  audio.resourceRoot = dataFolder;
  audio.clickAudio = sound->LoadClip(audio.resourceRoot / "Sounds" / "click.wav");
  // Makes this Runtime the current one for the object created below, until the function returns.
  platform::engine::Runtime::Scope scope(runtime);
  auto* manager = platform::engine::GameObject::Create("AudioManager");
  auto* clips = manager->AddComponent<core::AudioManager>(audio);
  // Finding no clips is only reported; the open output is still returned.
  if (clips->RegisterBuiltInClips() == 0)
    std::fprintf(stderr, "client: no sound clips under %s/Sounds\n", dataFolder.string().c_str());
  // The flow's scene loads keep the sound.
  platform::engine::Object::DontDestroyOnLoad(manager);
  return sound;
}

}  // namespace apps::client
