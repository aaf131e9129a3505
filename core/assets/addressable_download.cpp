// The two remote asset sets' runs: the signed query string, the catalogue
// check and download size, the player's consent, the loads and their
// completion handlers, and the failure report.
#include <cmath>
#include <filesystem>
#include <fstream>

#include "core/assets/addressable_handler.h"
#include "core/assets/audio_manager.h"
#include "core/assets/localization.h"
#include "core/epoch_time.h"
#include "core/event_logger.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "core/services/backend_hooks.h"
#include "platform/audio/silent_output.h"
#include "platform/base/log.h"
#include "platform/task/awaitables.h"
#include "platform/ui/sprites.h"
#include "platform/ui/ui_system.h"

namespace core {

namespace assets = platform::assets;
using platform::task::Task;

namespace {

// Milliseconds, the unit of the signed query's expiry date and of the download start time; the
// reports divide differences of it by 1000 to get seconds.
int64_t Now() { return CurrentEpochTime::GetCurrentUTCEpochTimeInMilliseconds(); }

void Info(const char* module) { KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, module); }

std::string Number(double v) {
  std::string s = std::to_string(v);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// Does nothing when no analytics service is registered, so the callers report without a check of
// their own.
void Analytics(const char* name, double seconds) {
  if (auto* a = Service<AnalyticsServices>::Get())
    a->LogEvent(name, a->GetCurrentPageString(), {{"task_duration", static_cast<float>(seconds)}}, std::nullopt,
                std::nullopt);
}

platform::ui::Pixels ToPixels(const assets::SpriteData& s) {
  platform::ui::Pixels p(s.width, s.height);
  p.rgba = s.rgba;
  return p;
}

// Bakes a downloaded sprite into the Runtime's catalogue; returns its catalogue name.
std::string BakeSprite(const assets::Asset& a) {
  // Needs a current Runtime, since the pointer is dereferenced unchecked, and an asset that holds
  // SpriteData, since std::get throws on another alternative; the callers test the kind first.
  // Both asset sets bake through here, so sprites of the same name in the two sets share one
  // "remote/" key.
  auto& catalog = platform::ui::UiSystem::Of(*platform::engine::Runtime::Current()).sprites();
  const std::string key = "remote/" + a.name;
  catalog.AddSprite(key, ToPixels(std::get<assets::SpriteData>(a.data)));
  return key;
}

// Turns an atlas asset into one catalogue texture plus a sprite per region. The returned atlas
// holds no pixels: it maps each short sprite name to its catalogue name, so region "coin" of atlas
// "ui" becomes "remote/ui/coin". The asset must hold AtlasData.
std::shared_ptr<const SpriteAtlas> BakeAtlas(const assets::Asset& a) {
  auto& catalog = platform::ui::UiSystem::Of(*platform::engine::Runtime::Current()).sprites();
  const auto& data = std::get<assets::AtlasData>(a.data);
  const std::string texture = "remote_atlas/" + a.name;
  // The texture is added before the sprites, which refer to it by this name.
  catalog.AddTexture(texture, ToPixels(data.texture));
  auto atlas = std::make_shared<SpriteAtlas>();
  atlas->name = a.name;
  for (const auto& r : data.sprites) {
    platform::ui::Sprite s;
    s.name = "remote/" + a.name + "/" + r.name;
    s.texture = texture;
    s.pixelRect = {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.width),
                   static_cast<float>(r.height)};
    catalog.AddSprite(s);
    atlas->sprites[r.name] = s.name;
  }
  return atlas;
}

// Tells whether a name can serve as a single file name: without separators, and not empty, "." or
// "..", it cannot lead out of the folder it is joined to. The audio handler asks this before it
// writes a clip.
bool PlainName(const std::string& n) {
  return !n.empty() && n.find_first_of("/\\") == std::string::npos && n != "." && n != "..";
}

}  // namespace

void AddressableHandler::Configure(std::shared_ptr<assets::DeliverySystem> delivery, std::string contentHost,
                                   ContentDataSource* contentData, LoadingScreenPort* loadingScreen) {
  // The content source and loading screen arrive as plain pointers and are used later by runs that
  // suspend in between, so they must outlive those runs. Either may be null: without a source the
  // signature fetch gives false, without a screen the texts are skipped.
  State& s = S();
  s.delivery = std::move(delivery);
  s.contentHost = std::move(contentHost);
  s.contentData = contentData;
  s.loadingScreen = loadingScreen;
}

// Decides success for the completion handlers of both sets. The null test comes first because the
// rest dereferences the handle. A finished load with an empty result counts as bad, so a label
// that matches nothing ends in the failure branch.
bool AddressableHandler::IsGoodLoad(const assets::LoadHandle* h) {
  return h && h->IsDone() && h->IsValid() && h->Status() != assets::AsyncOperationStatus::Failed && h->Result() &&
         !h->Result()->empty();
}

void AddressableHandler::RelogPath() {
  // Counted before the hooks are looked up, so the count rises even when no popup can be opened.
  ++S().relogs;
  if (auto* hooks = Service<BackendFlowHooks>::Get())
    hooks->OpenErrorPopUpWithPredefinedAction(ErrorTypes::DataError, PredefinedActionTypes::Relog, true, false);
}

// ---------------------------------------------------------------- query string

std::string AddressableHandler::CustomTransform(const assets::ResourceLocation& location) {
  // Catalogue locations of other resource types keep their id, whatever host they name.
  if (location.resourceType != assets::ResourceType::AssetBundle && location.resourceType != assets::ResourceType::Text)
    return location.internalId;
  // Only our own content host over TLS gets the signed query: a plain or
  // foreign location would hand the signature to whoever serves it.
  const State& s = S();
  const std::string prefix = "https://" + s.contentHost;
  const std::string& id = location.internalId;
  // The character after the prefix must end the host name. A longer host that merely begins with
  // ours goes on with a dot or a letter there and stays unsigned. The size test comes first, so
  // the index is not read past the end. An empty contentHost signs nothing.
  const bool ours = !s.contentHost.empty() && id.starts_with(prefix) &&
                    (id.size() == prefix.size() || id[prefix.size()] == '/' || id[prefix.size()] == '?');
  if (!ours) return id;
  // Appended with no separator, so _addressableSign has to bring its own "?" or "&".
  return id + s._addressableSign;
}

void AddressableHandler::SetInternalIdTransform() {
  // Needs Configure first: without a delivery system nothing is installed. CustomTransform reads
  // the state on each call, so a signature fetched later takes effect without installing it again.
  if (auto& d = S().delivery) d->InternalIdTransformFunc = &AddressableHandler::CustomTransform;
}

Task<bool> AddressableHandler::GetQueryParameter() {
  // Up to three requests, one straight after the other. An answer without a string "query" uses up
  // an attempt and leaves the stored signature as it was. An exception from the source ends the
  // loop and faults the task, which CheckQueryParameter catches.
  for (int attempt = 0; attempt < 3; ++attempt) {
    ContentDataSource* source = S().contentData;
    if (!source) co_return false;
    std::optional<nlohmann::json> answer = co_await source->GetContentData();
    // The order matters: contains and the lookup are reached only once the answer is known to
    // exist and to be an object.
    if (answer && answer->is_object() && answer->contains("query") && (*answer)["query"].is_string()) {
      S()._addressableSign = (*answer)["query"].get<std::string>();
      co_return true;
    }
  }
  co_return false;
}

// Makes sure a signature is held that has not expired, fetching one if needed; true means the run
// may go on. Both sets share the stored task and expiry date, so a signature fetched for the
// tutorial set also serves the full set until it runs out.
Task<bool> AddressableHandler::CheckQueryParameter() {
  State& s = S();
  // Means completed without an exception. The task's bool is not looked at, so a finished fetch
  // that returned false passes too, and the expiry test below decides.
  auto succeeded = [](const Task<bool>& t) { return t.IsValid() && t.IsCompleted() && !t.IsFaulted(); };
  if (!succeeded(s._queryParameterTask)) s._queryParameterTask = GetQueryParameter();
  if (!succeeded(s._queryParameterTask)) {
    // The local copy keeps awaiting this fetch even if another run replaces the stored task
    // meanwhile.
    Task<bool> fetch = s._queryParameterTask;
    bool ok = false;
    try {
      ok = co_await fetch;
    } catch (...) {
      ok = false;
    }
    // When this fetch fails, control falls through to the expiry test: an earlier signature still
    // in date gives true, otherwise one more fetch is tried.
    if (ok && succeeded(fetch)) {
      // The lifetime counts from the arrival of the answer. With a TTL of 60000, a fetch that ends
      // at 1000000 holds up to and including 1060000, as the test below uses a strict comparison.
      S().queryParameterUTCExpireDate = Now() + S().queryParameterTTL;
      co_return true;
    }
  }
  if (Now() > S().queryParameterUTCExpireDate) {
    S()._queryParameterTask = GetQueryParameter();
    Task<bool> fetch = S()._queryParameterTask;
    bool ok = false;
    try {
      ok = co_await fetch;
    } catch (...) {
      ok = false;
    }
    if (ok) {
      S().queryParameterUTCExpireDate = Now() + S().queryParameterTTL;
      co_return true;
    }
    co_return false;
  }
  co_return true;
}

// ---------------------------------------------------------------- full set

Task<void> AddressableHandler::TextureDownloadTask(bool tutorialMatchExists) {
  // Hands back the stored run or starts a new one. The stored run is shared while _ready is set,
  // which lasts from a run's start until its InitializeAsync step is over, unless it faulted or
  // completed with no sprites in the full set.
  State& s = S();
  const Task<void>& run = s._addressableTask;
  if (!s._ready || !run.IsValid() || run.IsFaulted() || (run.IsCompleted() && s.full.empty()))
    s._addressableTask = GetAddressableTextures(tutorialMatchExists);
  return S()._addressableTask;
}

Task<void> AddressableHandler::GetAddressableTextures(bool tutorialMatchExists) {
  {
    // The inner scope ends this reference before the first suspension; the later steps ask S()
    // afresh.
    State& s = S();
    s.relogUser = false;
    s._ready = true;
    s._canDownload = false;
  }
  Info("GetAddressableTextures/BeforeQueryParameter");
  const bool signedOk = co_await CheckQueryParameter();
  // With loadMenu set, a missing signature does not stop the run here; the expiry test in
  // AddressableDownloadTask meets it before a menu download begins.
  if (!signedOk && !S().loadMenu) {
    RelogPath();
    ReleaseAsyncOperations();
    co_return;
  }
  Info("GetAddressableTextures/BeforeInitializeAsync");
  if (auto d = S().delivery) co_await d->InitializeAsync();
  Info("GetAddressableTextures/BeforeCheckCatalogUpdate");
  // From here on a call to TextureDownloadTask starts a fresh run instead of joining this one.
  S()._ready = false;
  const bool updated = co_await CheckCatalogUpdate(tutorialMatchExists);
  // True from CheckCatalogUpdate means the popup path has already run the download, so a second
  // one is not started. False leads to a load only if no full-set sprite is held yet.
  if (!updated && S().full.empty()) co_await Download(tutorialMatchExists);
}

int64_t AddressableHandler::GetDownloadSize() {
  auto& d = S().delivery;
  return d ? d->GetDownloadSize(allAssets) : 0;
}

// Returns true once a download has gone through the popup path, false when the caller still has to
// decide on loading. The local shared pointer keeps the delivery system alive across the
// suspensions, even if Configure replaces it.
Task<bool> AddressableHandler::CheckCatalogUpdate(bool tutorialMatchExists) {
  auto delivery = S().delivery;
  if (!delivery) co_return false;
  std::vector<std::string> catalogs = co_await delivery->CheckForCatalogUpdates();
  const int64_t size = GetDownloadSize();
  if (size > 0) {
    // Old content goes before the new catalogues come in: the bundles outside the tutorial set are
    // unloaded and the handler is cleared. The size was measured beforehand, so it reflects the
    // catalogues held until then.
    co_await UnloadAssetBundles();
    ClearHandler();
    if (!catalogs.empty()) co_await delivery->UpdateCatalogs(catalogs);
    // While a tutorial match exists the player is not asked; false sends the caller on to
    // Download(true) if the full set is empty.
    if (tutorialMatchExists) co_return false;
    if (auto* screen = S().loadingScreen) screen->UpdateLoadingText("", true);
    co_await ShowPopup(size);
    co_return true;
  }
  if (!catalogs.empty()) co_await delivery->UpdateCatalogs(catalogs);
  if (!tutorialMatchExists)
    if (auto* screen = S().loadingScreen)
      screen->UpdateLoadingProgressFromStart(71, LocalizationManager::GetTextWithKeyWithDefault(LocalizedStringEnum::LOADING1, "Loading..."));
  co_return false;
}

// Starts the download on consent and returns when it has finished. Consent given in the tutorial
// popup leaves downloadAccepted set; it is used up here, so it spares the player one further
// question and not more.
Task<void> AddressableHandler::ShowPopup(int64_t downloadSize) {
  if (S().downloadAccepted) {
    S().downloadAccepted = false;
    // The download runs detached; the loop below learns of its end through _canDownload.
    platform::task::Forget(StartDownload());
  } else if (auto* popup = AddressableDownloadPopup::Instance()) {
    co_await popup->OpenPopup([] { platform::task::Forget(StartDownload()); }, SizeSuffixString(downloadSize, 1));
  }
  // No time-out: the run waits for the player's download.
  while (!S()._canDownload) co_await platform::task::Delay(0.5);
}

Task<void> AddressableHandler::StartDownload() {
  if (auto* screen = S().loadingScreen)
    screen->UpdateLoadingText(LocalizationManager::GetTextWithKeyWithDefault(LocalizedStringEnum::UPDATING, "Updating"),
                              false);
  co_await Download(false);
  // Download also returns normally after a failed load or an expired signature, so the wait in
  // ShowPopup ends then as well; relogUser carries that outcome.
  S()._canDownload = true;
}

void AddressableHandler::StartTimer() {
  // One start time serves both sets: a new start by either moves the base of the seconds in the
  // reports.
  S()._downloadStartTime = Now();
  platform::log::Info("AddressableTextures check started!");
}

Task<void> AddressableHandler::Download(bool tutorialMatchExists) {
  // Handles of the previous loads are released before AddressableDownloadTask overwrites them;
  // afterwards the state no longer refers to them.
  ReleaseAsyncOperations();
  if (!tutorialMatchExists) StartTimer();
  co_await AddressableDownloadTask(tutorialMatchExists);
}

Task<void> AddressableHandler::AddressableDownloadTask(bool tutorialMatchExists) {
  State& s = S();
  s.spritesDownloadedBytes = 0;
  // Read by the completion handlers: with loadMenu set a failure opens the relog popup at once,
  // without it the failure is just recorded and reported.
  s.loadMenu = !tutorialMatchExists;
  // Checked again although the run began with CheckQueryParameter, because the popup waits for the
  // player without a limit and the signature can expire meanwhile.
  if (!tutorialMatchExists && Now() > s.queryParameterUTCExpireDate) {
    s.relogUser = true;
    KZEventLogger::EventLog(EventLogLevel::Fatal, EventLogType::Error, "AddressableDownloadQueryExpire",
                            "Query parameter ttl expired, user will be relogged!");
    RelogPath();
    ReleaseAsyncOperations();
    co_return;
  }
  auto delivery = s.delivery;
  if (!delivery) co_return;
  Info("GetAddressableTextures/BeforeSpriteAtlasDownloadTask");
  // Kept in the state so that ReleaseAsyncOperations can find it, while the local copy below is
  // the one awaited. The completion handler is attached before the wait.
  S()._spriteAtlasDownloadTask = delivery->LoadAssetsAsync(assets::AssetKind::SpriteAtlas, allAssets);
  auto atlases = S()._spriteAtlasDownloadTask;
  atlases->AddCompleted(&SpriteAtlasDownloaded);
  co_await atlases->Task();
  // SpriteAtlasDownloaded sets relogUser on failure, and the sprites are then not requested. This
  // relies on the handler having run by the time the awaited task resumes.
  if (S().relogUser) co_return;
  Info("GetAddressableTextures/BeforeTextureDownloadTask");
  S()._textureDownloadTask = delivery->LoadAssetsAsync(assets::AssetKind::Sprite, allAssets);
  auto sprites = S()._textureDownloadTask;
  sprites->AddCompleted(&TexturesDownloaded);
  co_await sprites->Task();
}

void AddressableHandler::SpriteAtlasDownloaded(assets::LoadHandle& handle) {
  State& s = S();
  if (IsGoodLoad(&handle)) {
    platform::log::Info("--------- SpriteAtlasTask Success: {}", handle.DebugName());
    for (const auto& a : *handle.Result())
      if (a && a->kind == assets::AssetKind::SpriteAtlas) SpriteAtlasHandler::Get().AddSpriteAtlasToDictionary(a->name, BakeAtlas(*a));
    // Not reported yet: TexturesDownloaded adds this to the sprites' bytes for the total of the
    // whole set.
    s.spritesDownloadedBytes += handle.DownloadedBytes();
  } else {
    s.relogUser = true;
    SendErrorEventsAndLog(handle, false);
  }
  // Tests the shared flag rather than this load's own result, so a relog called for elsewhere
  // during the load also ends here.
  if (s.loadMenu && s.relogUser) {
    RelogPath();
    ReleaseAsyncOperations();
  }
}

void AddressableHandler::TexturesDownloaded(assets::LoadHandle& handle) {
  State& s = S();
  if (!IsGoodLoad(&handle)) {
    s.relogUser = true;
    SendErrorEventsAndLog(handle, false);
    if (s.loadMenu) {
      RelogPath();
      ReleaseAsyncOperations();
    }
    return;
  }
  platform::log::Info("--------- TexturesTask Success: {}", handle.DebugName());
  // Null entries and other kinds are passed over. The map leads from the plain asset name to the
  // "remote/" catalogue name, and a repeated name keeps the last sprite.
  for (const auto& a : *handle.Result())
    if (a && a->kind == assets::AssetKind::Sprite) s.full[a->name] = BakeSprite(*a);
  // A total of 0 means nothing had to be fetched, and the run is logged as a check; 1500 atlas
  // bytes and 500 sprite bytes give 2000 and are logged as a download.
  const int64_t total = handle.DownloadedBytes() + s.spritesDownloadedBytes;
  const double seconds = static_cast<double>(Now() - s._downloadStartTime) / 1000.0;
  platform::log::Info("AddressableTextures {} finished! It took {} seconds. Bytes: {}", total != 0 ? "download" : "check",
                      Number(seconds), total);
  KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, total != 0 ? "AllAddressablesDownload" : "AllAddressablesCheck",
                          "success after " + Number(seconds) + " downloadedbytes: " + std::to_string(total));
  Analytics("content_data", seconds);
}

void AddressableHandler::SendErrorEventsAndLog(assets::LoadHandle& handle, bool isTutorialAddressable) {
  // Both stay empty when the handle carries no exception, as with a load that merely came back
  // empty; the report is sent all the same.
  std::string message, source;
  if (const auto& f = handle.OperationException()) {
    message = f->message;
    source = f->source;
  }
  platform::log::Info("------- Message: {}", message);
  platform::log::Info("------- Source: {}", source);
  const double seconds = static_cast<double>(Now() - S()._downloadStartTime) / 1000.0;
  const std::string name = isTutorialAddressable ? "TutorialAddressables" : "NonTutorialAddressables";
  platform::log::Info("{} check finished with fail! It took {} seconds.", name, Number(seconds));
  KZEventLogger::EventLog(EventLogLevel::Fatal, EventLogType::Error, name, "error after " + Number(seconds),
                          "Source: " + source + "Message: " + message, "");
  Analytics("content_data_fail", seconds);
}

// ---------------------------------------------------------------- tutorial set

Task<void> AddressableHandler::TutorialMatchTextureDownloadTask() {
  // Same sharing rule as TextureDownloadTask, with the tutorial set's own flag, task and sprite
  // map, so the two sets' runs do not replace each other's stored task.
  State& s = S();
  const Task<void>& run = s._tutorialMatchAddressableTask;
  if (!s._tutorialMatchReady || !run.IsValid() || run.IsFaulted() || (run.IsCompleted() && s.tutorial.empty()))
    s._tutorialMatchAddressableTask = TutorialMatchGetAddressableTextures();
  return S()._tutorialMatchAddressableTask;
}

Task<void> AddressableHandler::TutorialMatchGetAddressableTextures() {
  {
    State& s = S();
    s._tutorialMatchReady = true;
    s.relogUser = false;
    s._canDownload = false;
    // Consent from an earlier run is dropped, so the full set skips its question only after a yes
    // given in this run or later.
    s.downloadAccepted = false;
  }
  Info("GetTutorialMatchAddressableTextures/BeforeQueryParameter");
  // Here a missing signature ends the run in every case; loadMenu plays no part.
  if (!co_await CheckQueryParameter()) {
    RelogPath();
    ReleaseTutorialMatchAsyncOperations();
    co_return;
  }
  Info("GetTutorialMatcAddressableTextures/BeforeInitializeAsync");
  if (auto d = S().delivery) co_await d->InitializeAsync();
  Info("GetTutorialMatcAddressableTextures/BeforeCheckCatalogUpdate");
  S()._tutorialMatchReady = false;
  const bool updated = co_await CheckTutorialMatchCatalogUpdate();
  if (!updated && S().tutorial.empty()) co_await TutorialMatchDownload();
}

int64_t AddressableHandler::GetTutorialMatchDownloadSize() {
  auto& d = S().delivery;
  return d ? d->GetDownloadSize(tutorialMatchAssets) : 0;
}

Task<bool> AddressableHandler::CheckTutorialMatchCatalogUpdate() {
  auto delivery = S().delivery;
  if (!delivery) co_return false;
  std::vector<std::string> catalogs = co_await delivery->CheckForCatalogUpdates();
  const int64_t size = GetTutorialMatchDownloadSize();
  if (size > 0) {
    // Unloads just the bundles that carry the tutorial marker, the counterpart of what
    // CheckCatalogUpdate does.
    co_await UnloadTutorialMatchAssetBundles();
    ClearTutorialMatchHandler();
    if (!catalogs.empty()) co_await delivery->UpdateCatalogs(catalogs);
    if (auto* screen = S().loadingScreen) screen->UpdateLoadingText("", true);
    co_await ShowTutorialMatchPopup(size);
    co_return true;
  }
  if (!catalogs.empty()) co_await delivery->UpdateCatalogs(catalogs);
  if (auto* screen = S().loadingScreen)
    screen->UpdateLoadingProgressFromStart(71, LocalizationManager::GetTextWithKeyWithDefault(LocalizedStringEnum::LOADING1, "Loading..."));
  co_return false;
}

Task<void> AddressableHandler::ShowTutorialMatchPopup(int64_t downloadSize) {
  if (auto* popup = AddressableDownloadPopup::Instance())
    co_await popup->OpenPopup(
        [] {
          // Remembered for ShowPopup, which then starts the full set's download without asking
          // again.
          S().downloadAccepted = true;
          platform::task::Forget(StartTutorialMatchDownload());
        },
        SizeSuffixString(downloadSize, 1));
  while (!S()._canDownload) co_await platform::task::Delay(0.5);
}

Task<void> AddressableHandler::StartTutorialMatchDownload() {
  if (auto* screen = S().loadingScreen)
    screen->UpdateLoadingText(LocalizationManager::GetTextWithKeyWithDefault(LocalizedStringEnum::UPDATING, "Updating"),
                              false);
  co_await TutorialMatchDownload();
  // Reached after a failed download too, as TutorialMatchDownload returns normally then; otherwise
  // the polling in ShowTutorialMatchPopup would go on.
  S()._canDownload = true;
}

Task<void> AddressableHandler::TutorialMatchDownload() {
  ReleaseTutorialMatchAsyncOperations();
  StartTimer();
  co_await TutorialMatchAddressableDownloadTask();
}

// Loads atlases, then audio, then sprites, each awaited before the next is requested. A handler
// that sets relogUser stops the chain at the following check. The handlers add up the bytes, and
// the success report is made here after the last load, unlike the full set, whose sprite handler
// reports.
Task<void> AddressableHandler::TutorialMatchAddressableDownloadTask() {
  S().tutorialMatchDownloadedBytes = 0;
  if (Now() > S().queryParameterUTCExpireDate) {
    S().relogUser = true;
    KZEventLogger::EventLog(EventLogLevel::Fatal, EventLogType::Error, "TutorialMatchAddressableDownloadQueryExpire",
                            "Query parameter ttl expired, user will be relogged!");
    RelogPath();
    ReleaseTutorialMatchAsyncOperations();
    co_return;
  }
  auto delivery = S().delivery;
  if (!delivery) co_return;
  Info("GetTutorialMatchAddressableAssets");
  S()._tutorialMatchSpriteAtlasDownloadTask = delivery->LoadAssetsAsync(assets::AssetKind::SpriteAtlas, tutorialMatchAssets);
  auto atlases = S()._tutorialMatchSpriteAtlasDownloadTask;
  atlases->AddCompleted(&TutorialMatchSpriteAtlasDownloaded);
  co_await atlases->Task();
  if (S().relogUser) co_return;
  S()._tutorialMatchAudioDownloadTask = delivery->LoadAssetsAsync(assets::AssetKind::AudioClip, tutorialMatchAssets);
  auto audio = S()._tutorialMatchAudioDownloadTask;
  audio->AddCompleted(&TutorialMatchAudioDownloaded);
  co_await audio->Task();
  if (S().relogUser) co_return;
  S()._tutorialMatchTextureDownloadTask = delivery->LoadAssetsAsync(assets::AssetKind::Sprite, tutorialMatchAssets);
  auto sprites = S()._tutorialMatchTextureDownloadTask;
  sprites->AddCompleted(&TutorialMatchTexturesDownloaded);
  co_await sprites->Task();
  // The failing handler has already sent its report and opened the relog popup, so the success
  // report below is left out.
  if (S().relogUser) co_return;
  const int64_t bytes = S().tutorialMatchDownloadedBytes;
  const double seconds = static_cast<double>(Now() - S()._downloadStartTime) / 1000.0;
  platform::log::Info("AddressableTextures {} finished! It took {} seconds. Bytes: {}", bytes != 0 ? "download" : "check",
                      Number(seconds), bytes);
  KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None,
                          bytes != 0 ? "TutorialAddressablesDownload" : "TutorialAddressablesCheck",
                          "success after " + Number(seconds) + " downloadedbytes: " + std::to_string(bytes));
  Analytics("content_data", seconds);
}

namespace {

// Every tutorial load ends the same way on failure.
void TutorialFailure(assets::LoadHandle& handle) {
  // Marks and reports only; the relog itself follows in TutorialAfter, which each tutorial handler
  // calls last.
  AddressableHandler::S().relogUser = true;
  AddressableHandler::SendErrorEventsAndLog(handle, true);
}

// Runs after good loads as well and looks at the shared flag, so a relog requested during a load
// that itself succeeded still releases the tutorial handles.
void TutorialAfter() {
  if (AddressableHandler::S().relogUser) {
    ++AddressableHandler::S().relogs;
    if (auto* hooks = Service<BackendFlowHooks>::Get())
      hooks->OpenErrorPopUpWithPredefinedAction(ErrorTypes::DataError, PredefinedActionTypes::Relog, true, false);
    AddressableHandler::ReleaseTutorialMatchAsyncOperations();
  }
}

}  // namespace

void AddressableHandler::TutorialMatchSpriteAtlasDownloaded(assets::LoadHandle& handle) {
  if (IsGoodLoad(&handle)) {
    platform::log::Info("--------- SpriteAtlasTask Success: {}", handle.DebugName());
    for (const auto& a : *handle.Result())
      if (a && a->kind == assets::AssetKind::SpriteAtlas)
        SpriteAtlasHandler::Get().AddTutorialMatchSpriteAtlasToDictionary(a->name, BakeAtlas(*a));
    S().tutorialMatchDownloadedBytes += handle.DownloadedBytes();
  } else {
    TutorialFailure(handle);
  }
  TutorialAfter();
}

void AddressableHandler::TutorialMatchAudioDownloaded(assets::LoadHandle& handle) {
  if (IsGoodLoad(&handle)) {
    platform::log::Info("--------- AudioTask Success: {}", handle.DebugName());
    AudioManager* audio = AudioManager::Instance();
    // Without a delivery system the clips go to a "clips" folder relative to the working
    // directory.
    const auto folder = S().delivery ? S().delivery->options().cacheFolder / "clips" : std::filesystem::path("clips");
    for (const auto& a : *handle.Result()) {
      // A clip the audio manager already knows is skipped before its file is touched, so the first
      // one under a name stays. Without an audio manager no clip is written at all.
      if (!a || a->kind != assets::AssetKind::AudioClip || !audio || audio->CheckAudioExist(a->name)) continue;
      // The name becomes part of a path below, so one with a separator is logged and skipped while
      // the other clips go on.
      if (!PlainName(a->name)) {
        platform::log::Warn("assets: audio clip name {} is not a plain name; left out", a->name);
        continue;
      }
      // The output loads clips from files: the clip goes next to the bundles.
      std::error_code ec;
      std::filesystem::create_directories(folder, ec);
      const auto file = folder / (a->name + ".wav");
      {
        // The enclosing block closes the stream, and with it flushes the file, before LoadClip
        // reads it. Binary mode keeps the bytes as they are, and trunc drops what an earlier run
        // left under the name.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        const auto& wav = std::get<assets::AudioData>(a->data).wav;
        out.write(wav.data(), static_cast<std::streamsize>(wav.size()));
      }
      std::shared_ptr<const platform::audio::AudioClip> clip;
      // With no audio output registered, the silent one loads the file, so the clip can still be
      // entered in the dictionary.
      if (auto* output = Service<platform::audio::AudioOutput>::Get()) clip = output->LoadClip(file);
      else clip = platform::audio::SilentAudioOutput().LoadClip(file);
      if (clip) audio->AddClipToDictionary(a->name, clip);
    }
    // Asked for after the loop, so a "click" clip from the download or from before takes
    // precedence.
    if (audio && !audio->CheckAudioExist("click")) audio->AddClickAudioClip();
    S().tutorialMatchDownloadedBytes += handle.DownloadedBytes();
  } else {
    TutorialFailure(handle);
  }
  TutorialAfter();
}

void AddressableHandler::TutorialMatchTexturesDownloaded(assets::LoadHandle& handle) {
  if (IsGoodLoad(&handle)) {
    platform::log::Info("--------- TexturesTask Success: {}", handle.DebugName());
    for (const auto& a : *handle.Result())
      if (a && a->kind == assets::AssetKind::Sprite) S().tutorial[a->name] = BakeSprite(*a);
    S().tutorialMatchDownloadedBytes += handle.DownloadedBytes();
  } else {
    TutorialFailure(handle);
  }
  TutorialAfter();
}

// ---------------------------------------------------------------- release and unload

void AddressableHandler::ReleaseAsyncOperations() {
  State& s = S();
  // Null and invalid handles are passed over, so Download can call this before anything was
  // loaded. The sprites already baked into the catalogue and the name maps are not touched.
  for (auto* h : {&s._textureDownloadTask, &s._spriteAtlasDownloadTask})
    if (*h && (*h)->IsValid() && s.delivery) s.delivery->Release(*h);
}

void AddressableHandler::ReleaseTutorialMatchAsyncOperations() {
  State& s = S();
  // Covers all three tutorial loads, so a failure in one also releases those that succeeded before
  // it.
  for (auto* h : {&s._tutorialMatchTextureDownloadTask, &s._tutorialMatchAudioDownloadTask,
                  &s._tutorialMatchSpriteAtlasDownloadTask})
    if (*h && (*h)->IsValid() && s.delivery) s.delivery->Release(*h);
}

Task<void> AddressableHandler::UnloadAssetBundles() {
  auto delivery = S().delivery;
  if (!delivery) co_return;
  // The bundles are handled one at a time; false selects those without the tutorial marker.
  for (auto& b : delivery->GetAllLoadedAssetBundles()) co_await CheckAndUnloadAssetBundle(b, false);
}

Task<void> AddressableHandler::UnloadTutorialMatchAssetBundles() {
  auto delivery = S().delivery;
  if (!delivery) co_return;
  for (auto& b : delivery->GetAllLoadedAssetBundles()) co_await CheckAndUnloadAssetBundle(b, true);
}

// Unloads the bundle if it belongs to the set named by the flag. The shared pointer is taken by
// value so the bundle lives through the suspension.
Task<void> AddressableHandler::CheckAndUnloadAssetBundle(std::shared_ptr<assets::DeliverySystem::LoadedBundle> bundle,
                                                         bool isTutorialBundles) {
  if (!bundle) co_return;
  bool tutorial = false;
  // One asset name containing the marker makes the whole bundle a tutorial bundle, so a bundle of
  // mixed content is kept by the full set's unload.
  for (const auto& n : bundle->assetNames)
    if (n.find(tutorialMatchDontDeleteAsset) != std::string::npos) tutorial = true;
  if (tutorial == isTutorialBundles)
    if (auto delivery = S().delivery) co_await delivery->UnloadAsync(bundle);
}

// Formats a byte count in steps of 1024, a negative one as a minus sign before its positive text.
// 1536 with one decimal has magnitude 1 and gives "1.5 KB".
std::string SizeSuffixString(int64_t value, int decimalPlaces) {
  static const char* const units[] = {"B", "KB", "MB", "GB", "TB", "PB", "EB", "ZB", "YB"};
  if (value < 0) return std::string("-").append(SizeSuffixString(-value, decimalPlaces));
  // The logarithm of 0 is not finite, so 0 takes magnitude 0 directly and prints as "0.0 B" with
  // one decimal.
  int mag = value > 0 ? static_cast<int>(std::log(static_cast<double>(value)) / std::log(1024.0)) : 0;
  mag = std::clamp(mag, 0, 8);
  double adjusted = static_cast<double>(value) / std::pow(1024.0, mag);
  const double scale = std::pow(10.0, decimalPlaces);
  // Moves to the next unit when the rounded number would need four digits: 1023 bytes become 0.999
  // and print as "1.0 KB", while 999 stays "999.0 B". It also mends a logarithm that came out just
  // under a whole number, where the value would otherwise show as 1024 of the smaller unit.
  if (std::round(adjusted * scale) / scale >= 1000 && mag < 8) {
    ++mag;
    adjusted /= 1024;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%.*f %s", decimalPlaces, adjusted, units[mag]);
  return text;
}

}  // namespace core
