// The battle tutorial's video clips: the two video surfaces over the match,
// and the clip the tutorial asks for ("surface:clip" in its view) played on
// its surface through the video manager, stopped when the step ends. The
// surfaces sit above the tutorial's speech bubble, clear of its text.
#pragma once

#include <string>
#include <vector>

namespace platform::engine {
class GameObject;
class Runtime;
}  // namespace platform::engine
namespace services {
class VideoLoaderManager;
}
namespace battle::screen {
class BattleSession;
}

namespace apps::client {

class TutorialVideos {
 public:
  // Centre of a surface above the screen's centre, in the canvas's
  // reference pixels (1080 x 1920): just over the speech bubble.
  static constexpr float kSurfaceY = 585;

  TutorialVideos(platform::engine::Runtime& runtime, const std::string& dataFolder);
  // Follows the tutorial's view; `printSteps` prints each clip started.
  void Frame(battle::screen::BattleSession* session, bool printSteps);

 private:
  ::services::VideoLoaderManager* manager_ = nullptr;
  std::vector<platform::engine::GameObject*> surfaces_;
  std::string playing_;
};

}  // namespace apps::client
