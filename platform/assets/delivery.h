// The remote-asset delivery system: a catalogue of asset bundles (each with
// labels, a size, a content hash and the names and kinds of its assets)
// fetched from a content server, a local bundle cache, the download size of
// a label, loads of every asset of one kind under a label through handles,
// the loaded bundles and their unloading, and a location rewrite hook that
// sees every URL before it is fetched.
//
// Formats (ours): the catalogue is JSON; a bundle is "MTDB" binary (see
// EncodeBundle). Bundles are fetched over the HTTP stack (libcurl) and kept
// in the cache under their name and hash; a cached file whose size or hash
// does not match is fetched again. Every reader is bounded: a malformed
// catalogue or bundle fails its operation with a clear message.
//
// Main thread of a Runtime; downloads run on the HTTP stack's threads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/base/result.h"
#include "platform/task/task.h"

namespace platform::assets {

enum class AssetKind : uint8_t { Sprite = 1, SpriteAtlas = 2, AudioClip = 3 };
std::string_view AssetKindName(AssetKind kind);

// What the rewrite hook is told about a location.
enum class ResourceType { AssetBundle, Text, Other };
struct ResourceLocation {
  ResourceType resourceType = ResourceType::Other;
  std::string internalId;  // the URL or path
};

struct SpriteData {
  int width = 0, height = 0;
  std::vector<uint32_t> rgba;  // 0xRRGGBBAA, rows from the top
};
struct AtlasData {
  SpriteData texture;
  struct Region {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
  };
  std::vector<Region> sprites;
};
struct AudioData {
  std::string wav;  // the clip's RIFF/WAVE bytes
};

struct Asset {
  AssetKind kind = AssetKind::Sprite;
  std::string name;
  std::variant<SpriteData, AtlasData, AudioData> data;
};

// Bundle file: "MTDB", u8 version 1, u32 asset count, then per asset: u8
// kind, u16 name length, name, u32 payload length, payload. Sprite payload:
// u16 width, u16 height, RGBA bytes. Atlas: a sprite payload, u16 region
// count, per region u16 name length, name, u16 x, y, width, height (inside
// the texture). Audio: the WAV bytes. Little-endian.
std::string EncodeBundle(const std::vector<Asset>& assets);
platform::Result<std::vector<Asset>> DecodeBundle(std::string_view bytes);
inline constexpr size_t kMaxBundleBytes = 64u << 20;

// The content hash of a bundle file: FNV-1a 64 in hex (a corruption check,
// not a signature).
std::string ContentHash(std::string_view bytes);

struct CatalogBundle {
  std::string name;
  std::string url;  // absolute, or relative to the catalogue's URL
  std::string hash;
  int64_t size = 0;
  std::vector<std::string> labels;
  struct Entry {
    std::string name;
    AssetKind kind = AssetKind::Sprite;
  };
  std::vector<Entry> assets;
  bool HasLabel(std::string_view label) const;
};
struct Catalog {
  std::string version;
  std::vector<CatalogBundle> bundles;
};
platform::Result<Catalog> ParseCatalog(std::string_view json);
std::string WriteCatalog(const Catalog& catalog);

enum class AsyncOperationStatus { None, Succeeded, Failed };

// One load of every asset of one kind under a label.
class LoadHandle {
 public:
  struct Failure {
    std::string message, source;
  };
  bool IsDone() const { return done_; }
  // False once released.
  bool IsValid() const { return valid_; }
  AsyncOperationStatus Status() const { return status_; }
  // The loaded assets; null when the load failed.
  const std::vector<std::shared_ptr<const Asset>>* Result() const { return result_ ? &*result_ : nullptr; }
  const std::string& DebugName() const { return debugName_; }
  // Bytes fetched from the server by this load (cached bundles count 0).
  int64_t DownloadedBytes() const { return downloadedBytes_; }
  const std::optional<Failure>& OperationException() const { return failure_; }
  // Run once when the load ends, before its task's awaiters resume.
  void AddCompleted(std::function<void(LoadHandle&)> handler);
  platform::task::Task<void> Task() const { return task_; }

 private:
  friend class DeliverySystem;
  bool done_ = false, valid_ = true;
  AsyncOperationStatus status_ = AsyncOperationStatus::None;
  std::optional<std::vector<std::shared_ptr<const Asset>>> result_;
  std::string debugName_;
  int64_t downloadedBytes_ = 0;
  std::optional<Failure> failure_;
  std::vector<std::function<void(LoadHandle&)>> completed_;
  platform::task::Task<void> task_;
};

class DeliverySystem {
 public:
  struct Options {
    std::string catalogUrl;              // the remote catalogue
    std::filesystem::path cacheFolder;   // catalogue and bundles kept here
    int timeoutSeconds = 20;
    std::string caFile;                  // trust this CA (tests); empty: the system's
  };
  explicit DeliverySystem(Options options);
  ~DeliverySystem();

  // Every URL goes through it before it is fetched; the identity when unset.
  std::function<std::string(const ResourceLocation&)> InternalIdTransformFunc;

  // Takes the cached catalogue (if any) as the current one.
  platform::task::Task<bool> InitializeAsync();
  // Fetches the remote catalogue; the ids of the catalogues whose remote
  // version differs from the current one (empty when none, or when the
  // fetch failed: then the current one stays).
  platform::task::Task<std::vector<std::string>> CheckForCatalogUpdates();
  // Adopts the fetched catalogues and keeps them in the cache (bundles stay).
  platform::task::Task<bool> UpdateCatalogs(std::vector<std::string> ids);
  // Bytes of the label's bundles that are not in the cache, from the
  // current catalogue, answered at once.
  int64_t GetDownloadSize(std::string_view label) const;
  // Loads (downloading what is not cached) every asset of `kind` under the label.
  std::shared_ptr<LoadHandle> LoadAssetsAsync(AssetKind kind, std::string label);
  void Release(const std::shared_ptr<LoadHandle>& handle);

  struct LoadedBundle {
    std::string name;
    std::vector<std::string> assetNames;
    std::vector<std::shared_ptr<const Asset>> assets;
  };
  std::vector<std::shared_ptr<LoadedBundle>> GetAllLoadedAssetBundles() const;
  // Unloads the bundle with every object loaded from it.
  platform::task::Task<void> UnloadAsync(std::shared_ptr<LoadedBundle> bundle);

  const Catalog& catalog() const { return current_; }
  const Options& options() const { return options_; }
  // URLs fetched so far, after the rewrite hook (tests).
  const std::vector<std::string>& fetched() const { return fetched_; }

 private:
  struct Fetch {
    bool ok = false;
    std::string body, error;
  };
  platform::task::Task<Fetch> Get(ResourceLocation location);
  platform::task::Task<void> RunLoad(std::shared_ptr<LoadHandle> handle, AssetKind kind, std::string label);
  std::filesystem::path BundleFile(const CatalogBundle& b) const;
  bool Cached(const CatalogBundle& b) const;
  std::string Resolve(const std::string& url) const;

  Options options_;
  Catalog current_;
  std::optional<Catalog> fetchedRemote_;
  std::map<std::string, std::shared_ptr<LoadedBundle>> loaded_;
  std::vector<std::string> fetched_;
};

}  // namespace platform::assets
