/*
 * Reads tutorial clips from JSON files, keeps them by id, and plays them on whichever surfaces
 * carry a requested id. A play request goes from the manager to each matching surface, which
 * clears its image, loads the shared player with its own clip or address and waits for preparation
 * to finish before starting playback. Surfaces get the player from the manager when enabled, so
 * the manager must have run its Awake by then. Malformed clip data is reported as error text and
 * does not throw.
 */
#include "services/video_loader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/base/log.h"
#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"
#include "platform/ui/graphic.h"
#include "platform/ui/media.h"
#include "platform/ui/ui_system.h"

namespace services {

namespace {

platform::Error Bad(const std::string& path, const std::string& why) { return platform::Error{"video", path + ": " + why}; }

// Accepts exactly seven characters: "#ff8000" gives red 255/255 = 1, green 128/255 (about 0.5) and
// blue 0, with alpha fixed at 1.
std::optional<platform::Color> ParseColour(const std::string& text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  float parts[3];
  for (int i = 0; i < 3; ++i) {
    const std::string hex = text.substr(1 + 2 * i, 2);
    // Checked before the conversion because std::stoi would accept a sign or a leading space
    // ("+f", " f") and would throw on text such as "zz".
    if (!std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
      return std::nullopt;
    parts[i] = static_cast<float>(std::stoi(hex, nullptr, 16)) / 255.0f;
  }
  return platform::Color{parts[0], parts[1], parts[2], 1};
}

}  // namespace

platform::Result<VideoClip> LoadVideoClip(const std::string& path) {
  std::ifstream in(path);
  if (!in) return Bad(path, "cannot be opened");
  // With exceptions off, malformed text yields a discarded value, which the object check below
  // turns into an error.
  const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (!doc.is_object()) return Bad(path, "is not a JSON object");
  const auto length = doc.find("length");
  const auto frames = doc.find("frames");
  if (length == doc.end() || !length->is_number() || length->get<double>() <= 0)
    return Bad(path, "\"length\" is not a positive number");
  if (frames == doc.end() || !frames->is_array() || frames->empty()) return Bad(path, "\"frames\" is not a list of colours");
  VideoClip clip;
  clip.name = std::filesystem::path(path).filename().string();
  clip.length = length->get<float>();
  // One bad frame rejects the whole clip, so a loaded clip has all its frames in file order.
  for (const auto& frame : *frames) {
    const auto colour = frame.is_string() ? ParseColour(frame.get<std::string>()) : std::nullopt;
    if (!colour) return Bad(path, "a frame is not a \"#rrggbb\" colour");
    clip.frames.push_back(*colour);
  }
  return clip;
}

// ---- Manager ----

void VideoLoaderManager::Awake() {
  GenericSingletonClass::Awake();
  // A duplicate gets no surface component, so its player pointer stays null.
  if (IsSingletonDuplicate()) return;
  videoPlayer = gameObject().AddComponent<platform::ui::VideoSurface>();
  // The next frame's update completes a preparation.
  videoPlayer->prepareSeconds = 0;
}

// Bad entries are reported and skipped while the rest still load. Clips are appended to those
// already held, so a second call adds to the list and does not replace it.
std::vector<std::string> VideoLoaderManager::LoadClips(const std::string& dataFolder) {
  std::vector<std::string> problems;
  const std::filesystem::path folder = std::filesystem::path(dataFolder) / "video";
  std::ifstream in(folder / "clips.json");
  // A file that cannot be opened leaves a null value, which fails the array check just as
  // malformed text does.
  const nlohmann::json list = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
  if (!list.is_array()) return {(folder / "clips.json").string() + ": not a list of clips"};
  for (const auto& entry : list) {
    // The object test must come first, since value() throws on other types. The null default makes
    // an absent key fail the string test.
    if (!entry.is_object() || !entry.value("videoId", nlohmann::json()).is_string() ||
        !entry.value("file", nlohmann::json()).is_string()) {
      problems.push_back((folder / "clips.json").string() + ": an entry lacks its \"videoId\" or \"file\" text");
      continue;
    }
    // Only a file inside the video folder.
    const std::string file = entry["file"].get<std::string>();
    // A name such as "../a.json" fails on its slash, and ".." on its leading dot.
    if (file.find('/') != std::string::npos || file.find('\\') != std::string::npos || file.starts_with(".")) {
      problems.push_back((folder / "clips.json").string() + ": \"" + file + "\" is not a file name");
      continue;
    }
    auto clip = LoadVideoClip((folder / file).string());
    if (!clip.ok()) {
      problems.push_back(clip.error().message);
      continue;
    }
    videoClips.push_back({entry["videoId"].get<std::string>(), std::move(clip).value()});
  }
  return problems;
}

std::optional<VideoClip> VideoLoaderManager::GetVideoClip(const std::string& videoId) const {
  for (const auto& container : videoClips)
    if (container.videoId == videoId) return container.videoClip;
  return std::nullopt;
}

// An unknown videoId still reaches the surface, as an empty clip that clears its image and gives
// the player no frames.
void VideoLoaderManager::PlayVideoLocal(const std::string& id, const std::string& videoId) {
  // A copy: a surface may unregister while it starts.
  for (auto loader : std::vector(_videoLoaders))
    if (auto* l = loader.get(); l && l->Id() == id) l->PlayVideo(GetVideoClip(videoId));
}

// The name comes without its extension: "intro" is passed on as "intro.webm". The surface uses it
// only when its playVideoUrl is set.
void VideoLoaderManager::PlayVideoURL(const std::string& id, const std::string& videoName) {
  for (auto loader : std::vector(_videoLoaders))
    if (auto* l = loader.get(); l && l->Id() == id) l->PlayVideo(videoName + ".webm");
}

void VideoLoaderManager::StopVideoById(const std::string& id) {
  for (auto loader : std::vector(_videoLoaders))
    if (auto* l = loader.get(); l && l->Id() == id) l->StopVideo();
}

void VideoLoaderManager::AddVideoLoader(VideoLoader* loader) {
  // Removing first keeps a surface from being listed twice; adding it again moves it to the end.
  RemoveVideoLoader(loader);
  _videoLoaders.emplace_back(loader);
}

void VideoLoaderManager::RemoveVideoLoader(VideoLoader* loader) {
  // Also sweeps out references whose surface no longer exists.
  std::erase_if(_videoLoaders, [loader](const auto& l) { return !l.get() || l.get() == loader; });
}

// ---- Surface ----

void VideoLoader::OnEnable() {
  auto* manager = VideoLoaderManager::Instance();
  if (!manager) {
    platform::log::Warn("video: no video manager; surface \"{}\" plays nothing", id);
    return;
  }
  _videoPlayer = manager->VideoPlayer();
  manager->AddVideoLoader(this);
}

void VideoLoader::OnDisable() {
  ClearOutRenderTexture();
  if (auto* manager = VideoLoaderManager::Instance()) manager->RemoveVideoLoader(this);
}

void VideoLoader::OnDestroy() {
  // The player is reached through a Ref because it may be gone before this surface.
  if (auto* player = _videoPlayer.get(); player && prepared_) player->prepareCompleted.RemoveListener(*prepared_);
  prepared_.reset();
}

// The clip is stored before Initialize, which copies it into the player. The loading object stays
// visible until OnPrepareCompleted hides it.
void VideoLoader::PlayVideo(std::optional<VideoClip> clip) {
  _videoClip = std::move(clip);
  ClearOutRenderTexture();
  Initialize();
  if (auto* loading = loadingObject.get()) loading->SetActive(true);
}

void VideoLoader::PlayVideo(const std::string& videoName) {
  _videoName = videoName;
  ClearOutRenderTexture();
  Initialize();
  if (auto* loading = loadingObject.get()) loading->SetActive(true);
}

void VideoLoader::Initialize() {
  if (!_videoPlayer.get()) return;
  auto& player = *_videoPlayer.get();
  player.Unprepare();
  if (playVideoUrl) {
    player.source = platform::ui::VideoSurface::Source::Url;
    // Built in a local value, so that the stored name keeps its own form.
    lastUrl_ = std::string(VideoUrl) + _videoName;
    player.url = lastUrl_;
  } else {
    player.source = platform::ui::VideoSurface::Source::Clip;
  }
  // Without a clip these become an empty name, length 0 and no frames, so nothing of the previous
  // request stays in the player.
  player.clip = _videoClip ? _videoClip->name : std::string();
  player.length = _videoClip ? _videoClip->length : 0;
  player.frames = _videoClip ? _videoClip->frames : std::vector<platform::Color>{};
  player.target = renderTexture;
  // The shared player serves whichever surface asked last.
  if (prepared_) player.prepareCompleted.RemoveListener(*prepared_);
  // The listener holds a Ref and not `this`, because the shared player can outlive the surface.
  platform::engine::Ref<VideoLoader> self(this);
  prepared_ = player.prepareCompleted.AddListener([self] {
    if (auto* loader = self.get()) loader->OnPrepareCompleted();
  });
  player.Prepare();
}

void VideoLoader::OnPrepareCompleted() {
  if (auto* loading = loadingObject.get()) loading->SetActive(false);
  if (auto* player = _videoPlayer.get()) {
    player->Play();
    if (prepared_) player->prepareCompleted.RemoveListener(*prepared_);
  }
  // An empty handle means no listener is registered, so each Initialize leads to at most one start
  // by this surface.
  prepared_.reset();
}

void VideoLoader::ClearOutRenderTexture() {
  auto* image = renderTexture.get();
  if (!image) return;
  // Transparent black, in the surface's own texture.
  if (!cleared_) {
    // Made on first use and then reused. The object's address in the key keeps surfaces with equal
    // ids from sharing a texture.
    cleared_ = std::make_unique<platform::ui::RenderTexture>(
        platform::ui::UiSystem::Of(runtime()).sprites(),
        "video-surface:" + id + ":" + std::to_string(reinterpret_cast<uintptr_t>(this)), 160, 90);
  }
  cleared_->Clear(platform::Color::clear());
  image->texture = cleared_->key();
}

// Stops playback only; the image's texture and the loading object stay as they are.
void VideoLoader::StopVideo() {
  if (auto* player = _videoPlayer.get()) player->Stop();
}

}  // namespace services
