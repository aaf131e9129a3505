// The client's remote content on this machine: the content made from the
// game's data, served by a local content server on 127.0.0.1, and the full
// asset set's run before the match (the consent popup asks before anything
// is downloaded; later starts load from the cache).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/assets/addressable_handler.h"
#include "core/assets/art_records.h"
#include "core/lobby/lobby_configuration.h"
#include "platform/assets/content_server.h"

namespace platform::audio {
class AudioOutput;
}
namespace platform::engine {
class Runtime;
}

namespace apps::client {

// The query string the local content server is given; the backend's
// "/file-sync" answer stands here for a server that checks none.
class LocalContentSign : public core::ContentDataSource {
 public:
  explicit LocalContentSign(std::string query) : query_(std::move(query)) {}
  platform::task::Task<std::optional<nlohmann::json>> GetContentData() override;

 private:
  std::string query_;
};

class LocalContent {
 public:
  // Builds the content under <folder>/content, serves it and configures the
  // handler with a cache under <folder>/asset_cache; an error text on failure.
  // The avatar records name the avatar pictures it makes.
  static std::unique_ptr<LocalContent> Start(const core::lobby::LobbyConfiguration& lobby,
                                             const std::vector<core::AvatarSO>& avatars,
                                             const std::filesystem::path& folder, std::string& error);
  // The run of the full set (the popup under `canvas` asks first).
  platform::task::Task<void> Run(platform::ui::RectTransform* canvas);
  ~LocalContent();

 private:
  LocalContent() : sign_("") {}
  std::unique_ptr<platform::assets::ContentServer> server_;
  LocalContentSign sign_;
};

// Sound for a window: the SDL2 output as the Runtime's audio output and the
// audio manager with every clip of <dataFolder>/Sounds registered (the menu,
// battle and music clips; data/tools/make_sounds.py makes them). Where the
// machine has no audio device it says so once (stderr) and returns null: the
// client goes on silent.
std::shared_ptr<platform::audio::AudioOutput> OpenSound(platform::engine::Runtime& runtime,
                                                         const std::filesystem::path& dataFolder);

}  // namespace apps::client
