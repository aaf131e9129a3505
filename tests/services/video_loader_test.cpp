// The tutorial video surfaces and their shared player, headless: clips from
// the data folder, surfaces that share an id, a missing clip, address
// playback and the clip format's errors.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/engine/game_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/media.h"
#include "platform/ui/sprites.h"
#include "platform/ui/ui_system.h"
#include "services/video_loader.h"
#include "tests/support/source_files.h"
#include "tests/support/ui/ui_world.h"

namespace services {
namespace {

using platform::ui::RawImage;

struct VideoWorld {
  // The clips are loaded before any surface exists, so each test can ask for them by id at once.
  // An empty result from LoadClips is expected for the project's own data folder.
  VideoWorld() {
    manager = w.runtime.CreateGameObject("VideoLoaderManager")->AddComponent<VideoLoaderManager>();
    EXPECT_TRUE(manager->LoadClips(test_support::SourcePath("data")).empty());
  }
  // An active surface with its image and loading indicator.
  VideoLoader* Surface(const std::string& id) {
    auto* image = w.Add("Image " + id)->AddComponent<RawImage>();
    auto* loading = w.Add("Loading " + id);
    // Starts hidden, so an indicator seen active later was switched on by the loader.
    loading->SetActive(false);
    auto* object = w.runtime.CreateGameObject("Surface " + id);
    // The object is inactive while the component is added and its fields are filled. A loader
    // reacts to requests only while active, so it is activated last, when its id, image and
    // indicator are in place.
    object->SetActive(false);
    auto* loader = object->AddComponent<VideoLoader>();
    loader->id = id;
    loader->renderTexture = image;
    loader->loadingObject = loading;
    object->SetActive(true);
    return loader;
  }
  static bool Loading(VideoLoader* l) { return l->loadingObject.get()->activeSelf(); }
  mtd::test::UiWorld w;
  VideoLoaderManager* manager = nullptr;
};

TEST(VideoLoaderTest, AClipFromTheDataFolderPlaysAfterOneFrameOfPreparation) {
  VideoWorld v;
  ASSERT_TRUE(v.manager->GetVideoClip("Mana"));
  // The id is the file name without its extension: "Mana" finds the clip that the player later
  // names "Mana.json".
  EXPECT_EQ(v.manager->GetVideoClip("Mana")->frames.size(), 8u);
  auto* surface = v.Surface("tuto1");
  v.manager->PlayVideoLocal("tuto1", "Mana");
  auto* player = v.manager->VideoPlayer();
  EXPECT_TRUE(VideoWorld::Loading(surface));
  // Asking for a clip only begins the preparation. The indicator covers that gap, and the next
  // frame both starts the playback and hides it.
  EXPECT_FALSE(player->isPrepared());
  v.w.runtime.Step(0.02f);
  EXPECT_TRUE(player->isPlaying());
  EXPECT_FALSE(VideoWorld::Loading(surface));
  EXPECT_EQ(player->clip, "Mana.json");
  EXPECT_EQ(surface->renderTexture.get()->texture, player->textureKey());
  v.manager->StopVideoById("tuto1");
  EXPECT_FALSE(player->isPlaying());
  // An inactive surface is cleared and hears no more requests.
  surface->gameObject().SetActive(false);
  // The player keeps its texture key, so an inequality here means that the surface has let go of
  // it.
  EXPECT_NE(surface->renderTexture.get()->texture, player->textureKey());
  v.manager->PlayVideoLocal("tuto1", "Mana");
  EXPECT_FALSE(VideoWorld::Loading(surface));
}

// Requests are addressed by id, and every active surface with that id reacts, while "tuto1" stays
// untouched. There is one player for all of them, so creation order matters here: the second
// surface reacts after the first and ends up with the player.
TEST(VideoLoaderTest, SurfacesThatShareAnIdBothReactAndTheLastRequestHasThePlayer) {
  VideoWorld v;
  auto* first = v.Surface("tuto2");
  auto* second = v.Surface("tuto2");
  auto* other = v.Surface("tuto1");
  v.manager->PlayVideoLocal("tuto2", "DefeatedMonsters");
  EXPECT_TRUE(VideoWorld::Loading(first));
  EXPECT_TRUE(VideoWorld::Loading(second));
  EXPECT_FALSE(VideoWorld::Loading(other));
  v.w.runtime.Step(0.02f);
  auto* player = v.manager->VideoPlayer();
  EXPECT_TRUE(player->isPlaying());
  // The shared player shows in the surface that asked last; the first one's
  // wait for the preparation was taken over, so it keeps its indicator.
  EXPECT_EQ(second->renderTexture.get()->texture, player->textureKey());
  EXPECT_FALSE(VideoWorld::Loading(second));
  // The first surface did receive the clip, although the player went to the other one.
  EXPECT_EQ(first->_videoClip->name, "DefeatedMonsters.json");
  v.manager->StopVideoById("tuto2");
  EXPECT_FALSE(player->isPlaying());
}

TEST(VideoLoaderTest, AnUnknownClipHandsNoClipAndTheIndicatorStaysUntilAPreparationCompletes) {
  VideoWorld v;
  auto* surface = v.Surface("tuto1");
  EXPECT_FALSE(v.manager->GetVideoClip("mana"));  // ids are exact
  v.manager->PlayVideoLocal("tuto1", "NoSuchClip");
  // The request still reaches the surface, with a null clip, and raises the indicator like any
  // other.
  EXPECT_FALSE(surface->_videoClip);
  EXPECT_TRUE(VideoWorld::Loading(surface));
  v.w.runtime.Step(0.02f);
  EXPECT_FALSE(VideoWorld::Loading(surface)) << "hidden once the (empty) preparation completed";
}

TEST(VideoLoaderTest, TheAddressIsBuiltAnewForEachPlay) {
  VideoWorld v;
  auto* surface = v.Surface("tuto1");
  // Set before the request, because it decides whether the surface plays from the address or from
  // the clip it is handed.
  surface->playVideoUrl = true;
  v.manager->PlayVideoURL("tuto1", "Mana_1250X600");
  for (int i = 0; i < 3; ++i) {
    // Each play request prepares anew from the stored name.
    if (i > 0) surface->PlayVideo(v.manager->GetVideoClip("Mana"));
    EXPECT_EQ(surface->lastUrl(), std::string(VideoLoader::VideoUrl) + "Mana_1250X600.webm");
    // The extension is added to the stored name once. If each play appended it again, the second
    // round would end in ".webm.webm".
    EXPECT_EQ(surface->_videoName, "Mana_1250X600.webm");
    EXPECT_EQ(v.manager->VideoPlayer()->url, surface->lastUrl());
    v.w.runtime.Step(0.02f);
  }
}

// Each text breaks one rule and the reason must name it. An empty frame list is refused just as a
// missing list would be worded, and "#00000g" has the right length but a digit outside
// hexadecimal, so length alone is not enough.
TEST(VideoClipTest, ABadClipFileIsRefusedWithItsReason) {
  const std::string folder = ::testing::TempDir();
  struct Case {
    const char* text;
    const char* reason;
  } cases[] = {
      {"[1, 2]", "is not a JSON object"},
      {"{\"length\": 0, \"frames\": [\"#000000\"]}", "\"length\" is not a positive number"},
      {"{\"length\": 2, \"frames\": []}", "\"frames\" is not a list of colours"},
      {"{\"length\": 2, \"frames\": [\"#00000g\"]}", "a frame is not a \"#rrggbb\" colour"},
      {"{\"length\": 2, \"frames\": [\"red\"]}", "a frame is not a \"#rrggbb\" colour"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string path = folder + "/clip.json";
    // The stream is a temporary, destroyed at the end of this statement, so the text is flushed
    // and the file closed before it is loaded. Opening it also truncates what the previous case
    // wrote to the same path.
    std::ofstream(path) << c.text;
    auto clip = LoadVideoClip(path);
    // An ASSERT, because the error is read next and exists only when the load failed.
    ASSERT_FALSE(clip.ok());
    EXPECT_NE(clip.error().message.find(c.reason), std::string::npos) << clip.error().message;
  }
  EXPECT_FALSE(LoadVideoClip(folder + "/missing.json").ok());
}

}  // namespace
}  // namespace services
