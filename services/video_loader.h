// Tutorial video playback: VideoLoaderManager keeps the video surfaces
// (VideoLoader) and the named local clips, and plays or stops a clip on the
// surfaces with a given id, through the one video player they all share (so
// the last request wins). A surface registers while it is active.
//
// Clips are files of our own small format in the data folder's video/
// (video/clips.json names them): a JSON object with "length" (seconds) and
// "frames" (colours as "#rrggbb", shown in turn over the length).
//
// Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/singleton.h"
#include "platform/base/result.h"
#include "platform/engine/ref.h"
#include "platform/ui/event_types.h"
#include "platform/ui/media.h"

namespace platform::ui {
class RawImage;
}  // namespace platform::ui

namespace services {

struct VideoClip {
  std::string name;  // the file's name
  float length = 0;  // seconds
  std::vector<platform::Color> frames;
};

// Reads one clip file; an error names what is wrong with it.
platform::Result<VideoClip> LoadVideoClip(const std::string& path);

class VideoLoader;

class VideoLoaderManager final : public core::GenericSingletonClass<VideoLoaderManager> {
 public:
  struct VideoClipContainer {
    std::string videoId;
    std::optional<VideoClip> videoClip;
  };

  // The clips that video/clips.json of `dataFolder` names; the reasons of
  // those that could not be read.
  std::vector<std::string> LoadClips(const std::string& dataFolder);

  void PlayVideoLocal(const std::string& id, const std::string& videoId);
  void PlayVideoURL(const std::string& id, const std::string& videoName);
  void StopVideoById(const std::string& id);
  // The clip of the first container with `videoId`, or none.
  std::optional<VideoClip> GetVideoClip(const std::string& videoId) const;
  void AddVideoLoader(VideoLoader* loader);
  void RemoveVideoLoader(VideoLoader* loader);

  platform::ui::VideoSurface* VideoPlayer() const { return videoPlayer; }
  std::vector<VideoClipContainer> videoClips;

 protected:
  void Awake() override;

 private:
  platform::ui::VideoSurface* videoPlayer = nullptr;
  std::vector<platform::engine::Ref<VideoLoader>> _videoLoaders;
};

class VideoLoader final : public platform::engine::Behaviour {
 public:
  // The base address of the remote video folder (a local test location).
  static constexpr std::string_view VideoUrl = "http://127.0.0.1:8765/videos/";

  const std::string& Id() const { return id; }
  void PlayVideo(std::optional<VideoClip> clip);
  void PlayVideo(const std::string& videoName);
  void StopVideo();
  void Initialize();
  void ClearOutRenderTexture();
  // The address the player was last given (address playback only).
  const std::string& lastUrl() const { return lastUrl_; }

  std::string id;
  // The image the surface shows its video in.
  platform::engine::Ref<platform::ui::RawImage> renderTexture;
  // Shown while the clip is prepared.
  platform::engine::Ref<platform::engine::GameObject> loadingObject;
  bool playVideoUrl = false;
  std::string _videoName = "Mana_1250X600.webm";
  std::optional<VideoClip> _videoClip;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void OnPrepareCompleted();
  platform::engine::Ref<platform::ui::VideoSurface> _videoPlayer;
  std::unique_ptr<platform::ui::RenderTexture> cleared_;
  std::optional<platform::ui::ListenerHandle> prepared_;
  std::string lastUrl_;
};

}  // namespace services
