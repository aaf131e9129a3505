/*
 * Builds two hidden video surfaces once, then compares the clip the tutorial view asks for with
 * the last request on each Frame(). Only a change has an effect: the old clip is stopped and the
 * surfaces hidden before the new one starts. A null session, match or view counts as asking for
 * nothing, which ends the clip.
 */
#include "apps/client/tutorial_videos.h"

#include <fmt/core.h>

#include <cstdio>

#include "battle/screen/battle_session.h"
#include "battle/screen/local_match.h"
#include "battle/screen/tutorial_view.h"
#include "gui/screen_parts.h"
#include "platform/engine/runtime.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "services/video_loader.h"

namespace apps::client {

TutorialVideos::TutorialVideos(platform::engine::Runtime& runtime, const std::string& dataFolder) {
  manager_ = runtime.CreateGameObject("VideoLoaderManager")->AddComponent<::services::VideoLoaderManager>();
  // Clips that fail to load are reported and the program goes on without them.
  for (const std::string& why : manager_->LoadClips(dataFolder)) fmt::print(stderr, "client: {}\n", why);
  auto* canvas = ::gui::parts::Canvas("TutorialVideoCanvas", 60);
  platform::engine::Object::DontDestroyOnLoad(canvas);
  for (const char* id : {"tuto1", "tuto2"}) {
    auto* box = ::gui::parts::Box(std::string("Video ") + id, platform::ui::Rt(*canvas), {500, 240}, kSurfaceY,
                                     {0, 0, 0, 0});
    auto* image = platform::ui::CreateUiObject("Surface", &platform::ui::Rt(*box))->AddComponent<platform::ui::RawImage>();
    platform::ui::Rt(image->gameObject()).Stretch();
    box->SetActive(false);
    auto* loader = box->AddComponent<::services::VideoLoader>();
    loader->id = id;
    loader->renderTexture = image;
    surfaces_.push_back(box);
  }
}

void TutorialVideos::Frame(battle::screen::BattleSession* session, bool printSteps) {
  auto* match = session ? session->currentMatch() : nullptr;
  const std::string asked = match && match->tutorialView() ? match->tutorialView()->video : std::string();
  // Two steps in a row that ask for the same string let the clip run on rather than restart it.
  if (asked == playing_) return;
  if (const auto colon = playing_.find(':'); colon != std::string::npos) {
    manager_->StopVideoById(playing_.substr(0, colon));
    for (auto* s : surfaces_) s->SetActive(false);
  }
  playing_ = asked;
  // Split at the first colon: "tuto1:intro" gives surface tuto1 and clip intro. A request without
  // a colon is remembered but plays nothing.
  const auto colon = asked.find(':');
  if (colon == std::string::npos) return;
  const std::string id = asked.substr(0, colon), clip = asked.substr(colon + 1);
  for (auto* s : surfaces_) s->SetActive(s->GetComponent<::services::VideoLoader>()->Id() == id);
  manager_->PlayVideoLocal(id, clip);
  if (printSteps) {
    fmt::print("step: tutorial video {} on {}\n", clip, id);
    // Piped stdout is block buffered, so a reader would otherwise see the step late.
    std::fflush(stdout);
  }
}

}  // namespace apps::client
