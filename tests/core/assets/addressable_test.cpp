// The remote asset sets against a local content server over HTTPS: the
// consent popup before missing content, loads from a complete cache, the
// relog path of a failed or empty load and of a missing query string, the
// signing of locations, and the by-name look-ups with their fallbacks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "core/assets/addressable_handler.h"
#include "core/assets/art_records.h"
#include "core/assets/audio_manager.h"
#include "core/assets/content_build.h"
#include "core/service.h"
#include "core/services/backend_hooks.h"
#include "platform/assets/content_server.h"
#include "platform/engine/game_object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "tests/support/http/raw_connection.h"
#include "tests/support/http/test_server.h"

namespace core {
namespace {

namespace assets = platform::assets;

// Tests look up unit_archer and unit_cobra by name in the built sprite atlases, so these two must
// stay in the list.
std::vector<ContentCard> Cards() {
  return {{"unit_archer", 0}, {"unit_fire_dragon", 3}, {"unit_cobra", 1}, {"unit_mana_pool", 2}, {"unit_cyborc", 2},
          {"unit_nurse", 1}};
}

// Answers the backend's "/file-sync" data: `query` while set, else an object without it.
struct FakeContentData : ContentDataSource {
  // Its parameters come back in another order: the server's record lists them as exp=1&sig=abc,
  // which is what the first test compares with.
  std::optional<std::string> query = "?sig=abc&exp=1";
  // Counts each request, answered with a query or not; the expiry checks tell a cached answer from
  // a new one by it.
  int calls = 0;
  platform::task::Task<std::optional<nlohmann::json>> GetContentData() override {
    ++calls;
    if (query) co_return nlohmann::json{{"query", *query}};
    co_return nlohmann::json::object();
  }
};

struct FakeLoading : LoadingScreenPort {
  std::vector<std::pair<float, std::string>> progress;
  std::vector<std::string> texts;
  void UpdateLoadingText(const std::string& text, bool) override { texts.push_back(text); }
  void UpdateLoadingProgressFromStart(float p, const std::string& text) override { progress.push_back({p, text}); }
};

struct RelogCounter : BackendFlowHooks {
  int relogs = 0;
  void BeforeMaintenanceMode(int64_t) override {}
  void ForceUpdate() override {}
  void MaintenanceMode() override {}
  // Counts one exact call: a data error with the relog action, from the start and without clearing
  // all. Other popups are dropped silently, so relogs staying 0 does not mean that none was asked
  // for.
  void OpenErrorPopUpWithPredefinedAction(ErrorTypes e, PredefinedActionTypes a, bool fromStart, bool clearAll) override {
    if (e == ErrorTypes::DataError && a == PredefinedActionTypes::Relog && fromStart && !clearAll) ++relogs;
  }
  void ForceSignOut() override {}
  KZEnvironment AppIDEnvironment() const override { return {}; }
  void ShowLoginOptionsPanel() override {}
  void DisableLoginOptionsPanel() override {}
  void UserSignAndLoadMainMenuFromStart() override {}
  void ClearLocalDataAfterChoosingCloudAccount() override {}
  platform::task::Task<bool> AuthVersionCheck() override { co_return true; }
};

// One content folder and one HTTPS server for the file; each App is a fresh
// app instance (its own Runtime and handler state) over a cache folder.
struct Content {
  // The folder is filled and the certificate written before the server is made from their paths.
  // GoogleTest's ASSERT macros cannot be used in a constructor, so the build's result is kept in
  // built for the test to check.
  explicit Content(ContentBuildOptions o = {}) {
    folder = test_support::TempFolder("gfx_content");
    cert = test_support::MakeTestCertificate(test_support::TempFolder("gfx_cert"));
    built = BuildContent(Cards(), folder, o).ok();
    server = std::make_unique<assets::ContentServer>(assets::ContentServer::Options{folder, cert.certFile, cert.keyFile});
  }
  std::string folder;
  test_support::TestCertificate cert;
  bool built = false;
  std::unique_ptr<assets::ContentServer> server;
};

struct App {
  // Sets up the handler's state in the order it is needed: the clock and UI system, the delivery
  // system, then Configure with it. The handler gets plain pointers to sign and loading, so the
  // App has to outlive the work it started.
  App(Content& content, std::string cache) {
    // The clock reads now on each call, so a test ages the signed query by adding to it; stepping
    // the runtime does not move it.
    runtime.SetEpochClock([this] { return now; });
    platform::ui::UiSystem::Of(runtime);
    delivery = std::make_shared<assets::DeliverySystem>(
        assets::DeliverySystem::Options{content.server->CatalogUrl(), cache, 10, content.cert.certFile});
    AddressableHandler::Configure(delivery, content.server->host(), &sign, &loading);
    AddressableHandler::SetInternalIdTransform();
    Service<BackendFlowHooks>::Provide(runtime, hooks);
    auto* canvas = platform::ui::CreateUiObject("Loading");
    popup = AddressableDownloadPopup::Create(&platform::ui::Rt(*canvas));
    AudioManager::Settings audio;
    // A sound that belongs to the app and not to downloaded content; the tutorial test checks that
    // it outlives the tutorial's clearing.
    audio.clickAudio = std::make_shared<platform::audio::AudioClip>(platform::audio::AudioClip{"click", 0.05f});
    platform::engine::GameObject::Create("Audio")->AddComponent<AudioManager>(audio);
  }
  // Steps until the task completes (real I/O underneath), at most `seconds` of real time.
  bool Finish(const platform::task::Task<void>& t, double seconds = 10) {
    // False on a timeout, which a test also uses with a short limit to show that a task is still
    // waiting.
    return test_support::StepUntil(runtime, [&] { return t.IsCompleted(); }, 0.1f, seconds);
  }
  bool PopupShown() const { return popup->popupObject->activeSelf(); }

  platform::engine::Runtime runtime;
  platform::engine::Runtime::Scope scope{runtime};
  int64_t now = 1'700'000'000'000;
  FakeContentData sign;
  FakeLoading loading;
  std::shared_ptr<RelogCounter> hooks = std::make_shared<RelogCounter>();
  std::shared_ptr<assets::DeliverySystem> delivery;
  AddressableDownloadPopup* popup = nullptr;
};

int BundleFetches(const assets::DeliverySystem& d) {
  int n = 0;
  // Adds the comparison as 0 or 1; addresses without ".bundle", such as the catalogue's, are left
  // out.
  for (const auto& url : d.fetched()) n += url.find(".bundle") != std::string::npos;
  return n;
}

// One cache folder passes through three app instances: an empty cache asks and downloads, a
// complete one loads without fetching, and one with a damaged file fetches just that file again.
TEST(AddressableRunTest, MissingContentWaitsBehindThePopupThenLoadsAndACompleteCacheLoadsWithoutIt) {
  Content content;
  ASSERT_TRUE(content.built && content.server->ok());
  const std::string cache = test_support::TempFolder("gfx_cache");
  {
    App app(content, cache);
    auto run = AddressableHandler::TextureDownloadTask(false);
    // The task stops at the popup, so waiting for its completion here would time out.
    ASSERT_TRUE(test_support::StepUntil(app.runtime, [&] { return app.PopupShown(); }, 0.1f, 10));
    // The size text of what is missing; nothing is fetched before the press.
    const std::string text = app.popup->contentText->text();
    // Compared before the press, while the content is still missing; the amount is what remains to
    // be downloaded.
    EXPECT_NE(text.find(SizeSuffixString(app.delivery->GetDownloadSize(AddressableHandler::allAssets))), std::string::npos);
    EXPECT_NE(text.find(" KB"), std::string::npos) << text;
    // Half a second of stepping shows that the task really waits for the press and has asked for
    // no bundle by then.
    EXPECT_FALSE(app.Finish(run, 0.5));
    EXPECT_EQ(BundleFetches(*app.delivery), 0);
    app.popup->popupButton->onClick.Invoke();
    EXPECT_FALSE(app.PopupShown());
    ASSERT_TRUE(app.Finish(run));
    EXPECT_FALSE(AddressableHandler::S().relogUser);
    EXPECT_EQ(app.hooks->relogs, 0);
    EXPECT_EQ(BundleFetches(*app.delivery), 2);
    // Looked up with its extension here and without it on the next line; both name the same entry.
    EXPECT_TRUE(AddressableHandler::TextureExists("banner.png"));
    EXPECT_NE(AddressableHandler::GetTexture("banner"), AddressableHandler::whitePixel);
    EXPECT_NE(SpriteAtlasHandler::Get().GetSprite("Unit Cards", "unit_cobra"), AddressableHandler::whitePixel);
    EXPECT_GT(AddressableHandler::S().spritesDownloadedBytes, 0);
    // Every request to our https host carried the signed query.
    for (const auto& r : content.server->requests()) EXPECT_EQ(r.query, "exp=1&sig=abc") << r.path;

    // Again in the same app: the dictionary is full, so no popup and no load.
    auto again = AddressableHandler::TextureDownloadTask(false);
    ASSERT_TRUE(app.Finish(again));
    EXPECT_EQ(BundleFetches(*app.delivery), 2);
    ASSERT_FALSE(app.loading.progress.empty());
    EXPECT_EQ(app.loading.progress.back(), (std::pair<float, std::string>{71, "Loading..."}));
  }
  {
    // A new app instance over the complete cache: loaded from it, no popup.
    App app(content, cache);
    auto run = AddressableHandler::TextureDownloadTask(false);
    ASSERT_TRUE(app.Finish(run));
    EXPECT_FALSE(app.PopupShown());
    EXPECT_EQ(BundleFetches(*app.delivery), 0);
    // Both counters stay at zero, sprites and textures, so nothing of the load came over the
    // network.
    EXPECT_EQ(AddressableHandler::S().spritesDownloadedBytes + AddressableHandler::S()._textureDownloadTask->DownloadedBytes(), 0);
    EXPECT_TRUE(AddressableHandler::TextureExists("arena_bg_2"));
  }
  // A cached bundle damaged in place is fetched again, and the load still succeeds.
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(cache) / "bundles")) {
    if (entry.path().filename().string().starts_with("menu_art")) {
      // Opening for reading and writing keeps the other bytes, where writing alone would empty the
      // file. The length stays right, so only a look at the contents can find the damage.
      std::fstream f(entry.path(), std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(40);
      f.put('\x5A');
    }
  }
  App app(content, cache);
  auto run = AddressableHandler::TextureDownloadTask(false);
  ASSERT_TRUE(app.Finish(run));
  // One of the two bundles: the intact one is still taken from the cache.
  EXPECT_EQ(BundleFetches(*app.delivery), 1);
  EXPECT_FALSE(AddressableHandler::S().relogUser);
  EXPECT_TRUE(AddressableHandler::TextureExists("banner"));
}

TEST(AddressableRunTest, TheTutorialSetRegistersItsSoundsAndSurvivesTheFullSetsUnload) {
  Content content;
  App app(content, test_support::TempFolder("gfx_cache_tutorial"));
  auto run = AddressableHandler::TutorialMatchTextureDownloadTask();
  // Its missing content is always announced.
  ASSERT_TRUE(test_support::StepUntil(app.runtime, [&] { return app.PopupShown(); }, 0.1f, 10));
  app.popup->popupButton->onClick.Invoke();
  ASSERT_TRUE(app.Finish(run));
  EXPECT_FALSE(AddressableHandler::S().relogUser);
  // The white sprite is the answer for an unknown name, so anything else means that the asset was
  // registered.
  EXPECT_NE(AddressableHandler::GetTexture("tutorial_hand"), AddressableHandler::whitePixel);
  auto* audio = AudioManager::Instance();
  EXPECT_TRUE(audio->CheckAudioExist("tutorial_summon"));
  EXPECT_TRUE(audio->CheckAudioExist("click"));
  EXPECT_NE(SpriteAtlasHandler::Get().GetSprite("Tutorial Cards", "unit_archer"), AddressableHandler::whitePixel);
  // The full set's unloading leaves tutorial bundles alone; the tutorial's takes them.
  auto unload = AddressableHandler::UnloadAssetBundles();
  ASSERT_TRUE(unload.IsCompleted());
  // Only the tutorial set was loaded here, so the one bundle left is its own.
  EXPECT_EQ(app.delivery->GetAllLoadedAssetBundles().size(), 1u);
  auto unloadTutorial = AddressableHandler::UnloadTutorialMatchAssetBundles();
  ASSERT_TRUE(unloadTutorial.IsCompleted());
  EXPECT_TRUE(app.delivery->GetAllLoadedAssetBundles().empty());
  // After the unload and the clear the tutorial's sound is gone from the audio manager, while the
  // app's own click stays.
  AddressableHandler::ClearTutorialMatchHandler();
  EXPECT_FALSE(audio->CheckAudioExist("tutorial_summon"));
  EXPECT_TRUE(audio->CheckAudioExist("click"));
}

// A player without a tutorial match loads both sets in a row: one question.
TEST(AddressableRunTest, TheFullSetAfterAnAcceptedTutorialSetDownloadsWithoutASecondPopup) {
  Content content;
  App app(content, test_support::TempFolder("gfx_cache_both"));
  auto tutorial = AddressableHandler::TutorialMatchTextureDownloadTask();
  ASSERT_TRUE(test_support::StepUntil(app.runtime, [&] { return app.PopupShown(); }, 0.1f, 10));
  app.popup->popupButton->onClick.Invoke();
  ASSERT_TRUE(app.Finish(tutorial));
  // The acceptance given to the tutorial set covers this load and is used up by it.
  auto full = AddressableHandler::TextureDownloadTask(false);
  bool asked = false;
  ASSERT_TRUE(test_support::StepUntil(app.runtime, [&] {
    // Kept up over each poll, since a popup that opened and closed during the load would be missed
    // by a check at the end.
    asked = asked || app.PopupShown();
    return full.IsCompleted();
  }, 0.1f, 10));
  EXPECT_FALSE(asked);
  EXPECT_TRUE(AddressableHandler::TextureExists("banner"));
  // A later load that finds content missing asks again.
  EXPECT_FALSE(AddressableHandler::S().downloadAccepted);
}

TEST(AddressableRunTest, AnEmptySuccessfulLoadCountsAsFailedAndRelogs) {
  ContentBuildOptions o;
  o.withoutFullSetSprites = true;  // the sprite load finds none
  // Built with the option set, so there is still content to announce and download; only the full
  // set's sprites are not in it.
  Content content(o);
  App app(content, test_support::TempFolder("gfx_cache_empty"));
  auto run = AddressableHandler::TextureDownloadTask(false);
  ASSERT_TRUE(test_support::StepUntil(app.runtime, [&] { return app.PopupShown(); }, 0.1f, 10));
  app.popup->popupButton->onClick.Invoke();
  ASSERT_TRUE(app.Finish(run));
  const auto& s = AddressableHandler::S();
  ASSERT_TRUE(s._textureDownloadTask);
  // The texture load itself succeeded, so its status alone gives no reason for the relog; the
  // empty sprite result does.
  EXPECT_EQ(s._textureDownloadTask->Status(), assets::AsyncOperationStatus::Succeeded);
  EXPECT_TRUE(s.relogUser);
  EXPECT_EQ(app.hooks->relogs, 1);
  EXPECT_FALSE(s._textureDownloadTask->IsValid());  // released after the relog decision
}

TEST(AddressableRunTest, ThreeAnswersWithoutAQueryTakeTheRelogPath) {
  Content content;
  App app(content, test_support::TempFolder("gfx_cache_noquery"));
  app.sign.query.reset();
  auto run = AddressableHandler::TextureDownloadTask(false);
  ASSERT_TRUE(app.Finish(run));
  // Three attempts, and three more since no expiry was ever set.
  EXPECT_EQ(app.sign.calls, 6);
  EXPECT_EQ(app.hooks->relogs, 1);
  EXPECT_TRUE(app.delivery->fetched().empty());  // nothing asked of the content server

  // With an answer, a check within the hour needs no second call.
  app.sign.query = "?s=1";
  auto ok = AddressableHandler::CheckQueryParameter();
  ASSERT_TRUE(test_support::StepUntil(app.runtime, [&] { return ok.IsCompleted(); }));
  EXPECT_TRUE(ok.Result());
  const int calls = app.sign.calls;
  // 30 minutes are 1,800,000 ms, inside the hour; the 31 added later make 61 and pass it.
  app.now += 30 * 60 * 1000;
  auto cached = AddressableHandler::CheckQueryParameter();
  ASSERT_TRUE(cached.IsCompleted());
  EXPECT_TRUE(cached.Result());
  EXPECT_EQ(app.sign.calls, calls);
  // Past the hour: fetched again.
  app.now += 31 * 60 * 1000;
  auto renewed = AddressableHandler::CheckQueryParameter();
  ASSERT_TRUE(test_support::StepUntil(app.runtime, [&] { return renewed.IsCompleted(); }));
  EXPECT_EQ(app.sign.calls, calls + 1);
}

TEST(AddressableSigningTest, OnlyHttpsLocationsOfTheContentHostAreSigned) {
  platform::engine::Runtime runtime;
  platform::engine::Runtime::Scope scope(runtime);
  // The transform needs only the host and the sign, so the delivery system and the data source
  // stay null.
  AddressableHandler::Configure(nullptr, "cdn.example.com:8443", nullptr);
  AddressableHandler::S()._addressableSign = "?sig=1";
  using T = assets::ResourceType;
  // A location is signed when its type, its scheme and the whole host with its port all fit. The
  // other rows miss on the type, the scheme, more characters after the port, another host, a local
  // path, and a word that merely starts like the scheme.
  const struct {
    T type;
    const char* id;
    const char* expected;
  } cases[] = {
      {T::AssetBundle, "https://cdn.example.com:8443/b/x.bundle", "https://cdn.example.com:8443/b/x.bundle?sig=1"},
      {T::Text, "https://cdn.example.com:8443/catalog.json", "https://cdn.example.com:8443/catalog.json?sig=1"},
      {T::Other, "https://cdn.example.com:8443/a.png", "https://cdn.example.com:8443/a.png"},
      {T::AssetBundle, "http://cdn.example.com:8443/b/x.bundle", "http://cdn.example.com:8443/b/x.bundle"},
      {T::AssetBundle, "https://cdn.example.com:8443.evil.net/x", "https://cdn.example.com:8443.evil.net/x"},
      {T::AssetBundle, "https://other.example.com/x.bundle", "https://other.example.com/x.bundle"},
      {T::AssetBundle, "/local/cache/x.bundle", "/local/cache/x.bundle"},
      {T::Text, "httpsish", "httpsish"},
  };
  for (const auto& c : cases) EXPECT_EQ(AddressableHandler::CustomTransform({c.type, c.id}), c.expected) << c.id;
}

TEST(AddressableLookupTest, NamesFallBackInOrderToTheWhiteSprite) {
  platform::engine::Runtime runtime;
  platform::engine::Runtime::Scope scope(runtime);
  // Only the last extension is cut, so "a.b.png" gives "a.b"; a name without a dot and an empty
  // one come back as they are.
  const std::pair<const char*, const char*> extensions[] = {
      {"banner.png", "banner"}, {"a.b.png", "a.b"}, {"plain", "plain"}, {"", ""}};
  for (auto [in, out] : extensions) EXPECT_EQ(AddressableHandler::ClearReferenceExtension(in), out);
  // "card" is in both dictionaries and the full set's entry wins; "hand" is in the tutorial's
  // alone and is still found.
  AddressableHandler::TextureDictionary()["card"] = "remote/card";
  AddressableHandler::TutorialMatchTextureDictionary()["card"] = "remote/tutorial_card";
  AddressableHandler::TutorialMatchTextureDictionary()["hand"] = "remote/hand";
  EXPECT_EQ(AddressableHandler::GetTexture("card.png"), "remote/card");
  EXPECT_EQ(AddressableHandler::GetTexture("hand"), "remote/hand");
  EXPECT_EQ(AddressableHandler::GetTexture("nothing"), "white");
  // Both have to be cleared: with the first alone, "card" would still be answered by the
  // tutorial's entry.
  AddressableHandler::ClearHandler();
  AddressableHandler::ClearTutorialMatchHandler();
  EXPECT_EQ(AddressableHandler::GetTexture("card"), "white");
  EXPECT_FALSE(AddressableHandler::TextureExists("card"));

  // The three atlases share one name: "a" tells the first from the second, "b" is found only in
  // the tutorial's. The fall-back thus works for each sprite and not for the whole atlas.
  auto atlas = std::make_shared<SpriteAtlas>();
  atlas->sprites["a"] = "remote/x/a";
  auto second = std::make_shared<SpriteAtlas>();
  second->sprites["a"] = "remote/y/a";
  auto tutorial = std::make_shared<SpriteAtlas>();
  tutorial->sprites["b"] = "remote/t/b";
  auto& h = SpriteAtlasHandler::Get();
  h.AddSpriteAtlasToDictionary("Unit Cards", atlas);
  h.AddSpriteAtlasToDictionary("Unit Cards", second);  // the first stays
  h.AddTutorialMatchSpriteAtlasToDictionary("Unit Cards", tutorial);
  EXPECT_EQ(h.GetSprite("Unit Cards", "a"), "remote/x/a");
  EXPECT_EQ(h.GetSprite("Unit Cards", "b"), "remote/t/b");  // falls through to the tutorial map
  EXPECT_EQ(h.GetSprite("Unit Cards", "c"), "white");
}

TEST(ArtRecordsTest, ImagesResolveTheirNamesAtEachRead) {
  platform::engine::Runtime runtime;
  platform::engine::Runtime::Scope scope(runtime);
  UnitCardSO card;
  // The card stores the image names as text; nothing is looked up before an image is read, so a
  // card may be created ahead of the download.
  card.CreateUnitCard(Rarity::Epic, 12, "Cyclops", 2, 3, 10, "unit_cyclops", "cyclops_info", "", "");
  EXPECT_EQ(card.RenderedImage(), "white");  // nothing loaded yet; the name stays
  EXPECT_EQ(card.renderedImageName, "unit_cyclops");
  auto atlas = std::make_shared<SpriteAtlas>();
  atlas->sprites["unit_cyclops"] = "remote/Unit Cards/unit_cyclops";
  SpriteAtlasHandler::Get().AddSpriteAtlasToDictionary(kUnitCardsAtlas, atlas);
  AddressableHandler::TextureDictionary()["cyclops_info"] = "remote/cyclops_info";
  EXPECT_EQ(card.RenderedImage(), "remote/Unit Cards/unit_cyclops");
  EXPECT_EQ(card.InfoPanelRenderedImage(), "remote/cyclops_info");
  card.SetRenderedImage("unit_cyclops");
  EXPECT_EQ(card.RenderedImage(), "remote/Unit Cards/unit_cyclops");

  // The list [10,20] gives two gold rewards, while a string among the golds makes the whole entry
  // fail in the second parse below.
  auto chest = ChestSO::FromEntry(nlohmann::json::parse(
      R"({"id":"c1","name":"Wooden","time":3.5,"chest":2,"golds":[10,20],"legendary_unit_chance":[0.5]})"));
  ASSERT_TRUE(chest.ok());
  EXPECT_EQ(chest.value().GoldReward, (std::vector<int32_t>{10, 20}));
  EXPECT_FALSE(ChestSO::FromEntry(nlohmann::json::parse(R"({"golds":["x"]})")).ok());
}

TEST(AddressableSetterTest, ASetterFillsItsImageOnceWhenCreated) {
  platform::engine::Runtime runtime;
  platform::engine::Runtime::Scope scope(runtime);
  AddressableHandler::TextureDictionary()["banner"] = "remote/banner";
  auto* go = platform::ui::CreateUiObject("Banner");
  auto* image = go->AddComponent<platform::ui::Image>();
  // The object is active, so the setter runs inside AddComponent, before a name could be given;
  // with no name the image gets white.
  auto* setter = go->AddComponent<AddressableSetter>();  // created with its defaults: Image, no name
  EXPECT_EQ(image->sprite(), "white");
  auto* named = platform::ui::CreateUiObject("Named");
  auto* namedImage = named->AddComponent<platform::ui::Image>();
  named->SetActive(false);  // the creation step runs at the first activation
  // Added while inactive, so the name set on the next line is there when the activation runs the
  // setter.
  auto* s2 = named->AddComponent<AddressableSetter>();
  s2->addressableName = "banner.png";
  named->SetActive(true);
  EXPECT_EQ(namedImage->sprite(), "remote/banner");
  // A later download does not update it; Texture and Material change nothing.
  AddressableHandler::TextureDictionary()["banner"] = "remote/banner2";
  EXPECT_EQ(namedImage->sprite(), "remote/banner");
  auto* plain = platform::ui::CreateUiObject("Plain");
  auto* plainImage = plain->AddComponent<platform::ui::Image>();
  plainImage->SetSprite("mine");
  plain->SetActive(false);
  auto* s3 = plain->AddComponent<AddressableSetter>();
  // "banner" exists in the dictionary, so the untouched sprite is due to the type and not to a
  // failed look-up.
  s3->objectType = AddressableSetter::ObjectType::Texture;
  s3->addressableName = "banner";
  plain->SetActive(true);
  EXPECT_EQ(plainImage->sprite(), "mine");
  (void)setter;
}

TEST(AddressableTextTest, SizeTextsAndThePopupText) {
  // 1023 * 1024 bytes are 1023 KB but read "1.0 MB": 1047552 / 1048576 is 0.999 and rounds to 1.0.
  // The LL keeps 3 << 30 = 3221225472 from overflowing a 32-bit int.
  const std::pair<int64_t, const char*> sizes[] = {
      {0, "0.0 B"}, {512, "512.0 B"}, {5452595, "5.2 MB"}, {1023 * 1024, "1.0 MB"}, {3LL << 30, "3.0 GB"}};
  for (auto [bytes, text] : sizes) EXPECT_EQ(SizeSuffixString(bytes, 1), text) << bytes;

  platform::engine::Runtime runtime;
  platform::engine::Runtime::Scope scope(runtime);
  auto* canvas = platform::ui::CreateUiObject("Loading");
  auto* popup = AddressableDownloadPopup::Create(&platform::ui::Rt(*canvas));
  // One counter for each opening, so the press shows which of the two actions ran: a popup that
  // collected them would leave first at 1.
  int first = 0, second = 0;
  (void)popup->OpenPopup([&] { ++first; }, "5.2 MB");
  // The game's name, as the window's title has it.
  EXPECT_NE(popup->contentText->text().find(">Merge TD needs to download an extra 5.2 MB of content"), std::string::npos)
      << popup->contentText->text();
  (void)popup->OpenPopup([&] { ++second; }, "1.0 KB");  // reopening replaces the action
  popup->popupButton->onClick.Invoke();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_FALSE(popup->popupObject->activeSelf());
}

// GCC 12 takes the temporary atlas for one that may be read uninitialized (a false positive).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
TEST(BundleTest, ABundleRoundTripsAndMalformedBytesFailCleanly) {
  std::vector<assets::Asset> in;
  // The pixel count matches the size: 2 x 1 takes two values here, and the atlas of 2 x 2 on the
  // next line four.
  in.push_back({assets::AssetKind::Sprite, "s", assets::SpriteData{2, 1, {0xFF0000FF, 0x00FF00FF}}});
  in.push_back({assets::AssetKind::SpriteAtlas, "atlas", assets::AtlasData{{2, 2, std::vector<uint32_t>(4, 1)}, {{"r", 0, 0, 2, 1}}}});
  in.push_back({assets::AssetKind::AudioClip, "clip", assets::AudioData{"RIFF..."}});
  const std::string bytes = assets::EncodeBundle(in);
  auto out = assets::DecodeBundle(bytes);
  ASSERT_TRUE(out.ok()) << out.error().message;
  ASSERT_EQ(out.value().size(), 3u);
  // std::get throws if an asset came back as another kind, so these lines check the kind as well.
  EXPECT_EQ(std::get<assets::SpriteData>(out.value()[0].data).rgba[1], 0x00FF00FFu);
  EXPECT_EQ(std::get<assets::AtlasData>(out.value()[1].data).sprites[0].name, "r");

  // The region starts at 1,1 and is 2 x 2, so it ends at 3 in an atlas only 2 wide and high.
  std::string badRegion = assets::EncodeBundle({{assets::AssetKind::SpriteAtlas, "a",
                                                 assets::AtlasData{{2, 2, std::vector<uint32_t>(4, 1)}, {{"r", 1, 1, 2, 2}}}}});
  // As long as the good bundle with two bytes changed, so it cannot be refused for being cut
  // short.
  std::string hugeCount = bytes;
  hugeCount[5] = '\xFF';
  hugeCount[8] = '\x7F';
  const std::string cases[] = {"", "MTDB", bytes.substr(0, bytes.size() - 3), "XXXX" + bytes.substr(4), hugeCount, badRegion};
  for (const auto& c : cases) EXPECT_FALSE(assets::DecodeBundle(c).ok()) << c.size();
  // A bundle name with a step to the parent folder fails the catalogue.
  EXPECT_FALSE(assets::ParseCatalog(R"({"version":"1","bundles":[{"name":"../x","url":"u","hash":"h","size":1}]})").ok());
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// The content server reads a request within the bounds of every HTTP server
// of the programs: a request line or header block without its end is
// answered and closed before it is buffered (a line of 100 MB was held
// whole), and the files are served on.
TEST(ContentServerTest, AnEndlessHeadIsAnsweredAndClosedAndTheFilesAreServedOn) {
  const std::string folder = test_support::TempFolder("bounded_content");
  std::ofstream(folder + "/catalog.json") << "{}";
  assets::ContentServer server(assets::ContentServer::Options{folder, "", ""});
  ASSERT_TRUE(server.ok());
  // Neither text finishes its head: the first has no line end at all, the second a full request
  // line but no blank line after the headers. The refusal therefore has to come while the head is
  // still incomplete, and the status tells which part was too long.
  const std::pair<std::string, const char*> cases[] = {
      {"GET /" + std::string(64 * 1024, 'a'), "HTTP/1.1 414"},
      {"GET /catalog.json HTTP/1.1\r\n" + std::string(64 * 1024, 'h') + ": x\r\n", "HTTP/1.1 431"},
  };
  for (const auto& [head, status] : cases) {
    // A new connection for each case, as the one before is closed after its refusal.
    test_support::RawConnection raw(server.port());
    raw.Send(head);  // a refusal may close the connection before the last bytes are taken
    const auto answer = raw.Answer(5000);
    ASSERT_TRUE(answer) << "no answer within 5 s";
    EXPECT_TRUE(answer->starts_with(status)) << answer->substr(0, 80);
  }
  httplib::Client client("127.0.0.1", server.port());
  auto r = client.Get("/catalog.json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->body, "{}");
}

// A NUL byte in a name ended it for the file system (the catalogue was
// served as "catalog.json%00.png", "/%00" answered 500); idle connections
// and slow heads held every worker for the head's 10 s.
TEST(ContentServerTest, OnlyFilesAreServedByTheirWholeNameAndAFloodLeavesThemServed) {
  const std::string folder = test_support::TempFolder("named_content");
  std::ofstream(folder + "/catalog.json") << "{}";
  // The folder exists, so the two 404 answers below are for a directory and not for a missing
  // path.
  std::filesystem::create_directories(folder + "/bundles");
  assets::ContentServer server(assets::ContentServer::Options{folder, "", ""});
  ASSERT_TRUE(server.ok());
  httplib::Client client("127.0.0.1", server.port());
  const std::pair<const char*, int> cases[] = {
      {"/%00", 400}, {"/catalog.json%00.png", 400}, {"/bundles", 404}, {"/bundles/", 404}, {"/catalog.json", 200}};
  for (const auto& [path, status] : cases) {
    auto r = client.Get(path);
    ASSERT_TRUE(r) << path;
    EXPECT_EQ(r->status, status) << path;
  }
  for (const auto& flood : test_support::kFloods) {
    SCOPED_TRACE(flood.name);
    // Bound to a name so that the flood's connections live until the end of the pass, while the
    // request below is made.
    auto held = test_support::Flood(server.port(), test_support::kFloodConnections, flood.head);
    test_support::RawConnection raw(server.port());
    raw.Send("GET /catalog.json HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    // The 3 s limit is shorter than the 10 s a head may take, so an answer cannot come from
    // waiting until the held connections run out.
    const auto answer = raw.Answer(3000);
    ASSERT_TRUE(answer) << "no answer within 3 s";
    EXPECT_TRUE(answer->starts_with("HTTP/1.1 200")) << answer->substr(0, 80);
  }
}

}  // namespace
}  // namespace core
