/*
 * Packs assets into a binary bundle format and back, parses the JSON catalogue that lists the
 * bundles, and loads bundles by label from memory, a disk cache or HTTP. InitializeAsync fills
 * current_ from the cached catalogue, then from the remote one. RunLoad walks the labelled entries
 * of current_, checks a download's size and hash against its entry before caching and decoding it,
 * and keeps the decoded bundle in loaded_ under its name. A later catalogue change takes two
 * steps, CheckForCatalogUpdates to fetch and UpdateCatalogs to switch, joined by fetchedRemote_.
 */
#include "platform/assets/delivery.h"

#include <cstdio>
#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/http/web_request.h"

namespace platform::assets {

using nlohmann::json;

std::string_view AssetKindName(AssetKind kind) {
  switch (kind) {
    case AssetKind::Sprite: return "sprite";
    case AssetKind::SpriteAtlas: return "atlas";
    case AssetKind::AudioClip: return "audio";
  }
  return "?";
}

namespace {

// Searches through AssetKindName, so both directions share one spelling. A new kind has to be
// added to this list as well as to that switch, or catalogues naming it are refused.
std::optional<AssetKind> KindOf(std::string_view name) {
  for (AssetKind k : {AssetKind::Sprite, AssetKind::SpriteAtlas, AssetKind::AudioClip})
    if (AssetKindName(k) == name) return k;
  return std::nullopt;
}

// ---- little-endian writing and bounded reading
void U8(std::string& o, uint8_t v) { o.push_back(static_cast<char>(v)); }
// Low byte first: 0x1234 is written as 34 12.
void U16(std::string& o, uint16_t v) {
  U8(o, static_cast<uint8_t>(v));
  U8(o, static_cast<uint8_t>(v >> 8));
}
void U32(std::string& o, uint32_t v) {
  U16(o, static_cast<uint16_t>(v));
  U16(o, static_cast<uint16_t>(v >> 16));
}
// The length prefix has 16 bits, so a longer name is cut to 65535 bytes; prefix and text use the
// same cap, which keeps the reader in step.
void Name(std::string& o, const std::string& s) {
  U16(o, static_cast<uint16_t>(std::min<size_t>(s.size(), 0xFFFF)));
  o.append(s.data(), std::min<size_t>(s.size(), 0xFFFF));
}
// Each pixel goes out from its high byte to its low one, unlike the integers: 0x11223344 becomes
// 11 22 33 44. The pixel count is not stored, so rgba must hold width * height entries.
void Pixels(std::string& o, const SpriteData& s) {
  U16(o, static_cast<uint16_t>(s.width));
  U16(o, static_cast<uint16_t>(s.height));
  for (uint32_t p : s.rgba) {
    U8(o, static_cast<uint8_t>(p >> 24));
    U8(o, static_cast<uint8_t>(p >> 16));
    U8(o, static_cast<uint8_t>(p >> 8));
    U8(o, static_cast<uint8_t>(p));
  }
}

struct Reader {
  explicit Reader(std::string_view bytes, size_t start = 0) : in(bytes), at(start) {}
  std::string_view in;
  size_t at = 0;
  std::string error;
  // The first error sticks: after it each read returns zero or empty text without moving, so a
  // caller may read several fields and check error once. Comparing with the bytes left avoids the
  // overflow that at + n could have.
  bool Need(size_t n, const char* what) {
    if (!error.empty()) return false;
    if (in.size() - at < n) {
      error = std::string("bundle ends inside ") + what;
      return false;
    }
    return true;
  }
  uint8_t U8(const char* what) { return Need(1, what) ? static_cast<uint8_t>(in[at++]) : 0; }
  uint16_t U16(const char* what) {
    if (!Need(2, what)) return 0;
    const auto v = static_cast<uint16_t>(static_cast<uint8_t>(in[at]) | static_cast<uint8_t>(in[at + 1]) << 8);
    at += 2;
    return v;
  }
  uint32_t U32(const char* what) {
    // Separate declarators are evaluated in order, low half first; two calls inside one expression
    // could run in either order. Bytes 01 00 02 00 give lo 1 and hi 2, so 131073.
    const uint32_t lo = U16(what), hi = U16(what);
    return lo | hi << 16;
  }
  std::string Text(const char* what) {
    const uint16_t n = U16(what);
    if (!Need(n, what)) return {};
    std::string s(in.substr(at, n));
    at += n;
    return s;
  }
  // Reads with a Reader of its own over the payload, leaving this one's position alone; only the
  // error and the unread tail, rest, come back to this object.
  bool ReadPixels(SpriteData& s, std::string_view payload) {
    Reader r(payload);
    s.width = r.U16("sprite size");
    s.height = r.U16("sprite size");
    const size_t n = static_cast<size_t>(s.width) * static_cast<size_t>(s.height);
    // Checked before the resize, so a size the payload cannot back allocates nothing. A 2 by 3
    // image needs 24 bytes after its 4 size bytes.
    if (!r.Need(n * 4, "sprite pixels")) return error = r.error, false;
    s.rgba.resize(n);
    for (size_t i = 0; i < n; ++i) {
      const auto b = [&](size_t k) { return static_cast<uint32_t>(static_cast<uint8_t>(payload[r.at + i * 4 + k])); };
      s.rgba[i] = b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
    }
    r.at += n * 4;
    rest = payload.substr(r.at);
    return true;
  }
  std::string_view rest;
};

}  // namespace

std::string EncodeBundle(const std::vector<Asset>& assets) {
  std::string out = "MTDB";
  U8(out, 1);
  U32(out, static_cast<uint32_t>(assets.size()));
  for (const Asset& a : assets) {
    U8(out, static_cast<uint8_t>(a.kind));
    Name(out, a.name);
    // Built apart from out because its length is written ahead of it. The content is chosen by
    // what data holds while the kind byte comes from a.kind, so the two must agree for
    // DecodeBundle to read it back.
    std::string payload;
    if (const auto* s = std::get_if<SpriteData>(&a.data)) Pixels(payload, *s);
    if (const auto* t = std::get_if<AtlasData>(&a.data)) {
      Pixels(payload, t->texture);
      U16(payload, static_cast<uint16_t>(t->sprites.size()));
      for (const auto& r : t->sprites) {
        Name(payload, r.name);
        for (int v : {r.x, r.y, r.width, r.height}) U16(payload, static_cast<uint16_t>(v));
      }
    }
    if (const auto* w = std::get_if<AudioData>(&a.data)) payload = w->wav;
    U32(out, static_cast<uint32_t>(payload.size()));
    out += payload;
  }
  return out;
}

platform::Result<std::vector<Asset>> DecodeBundle(std::string_view bytes) {
  auto fail = [](const std::string& what) { return platform::Error{"bad_bundle", what}; };
  if (bytes.size() > kMaxBundleBytes) return fail("bundle larger than the limit");
  if (bytes.substr(0, 4) != "MTDB") return fail("not a bundle (no MTDB mark)");
  // The matched mark proves that at least 4 bytes exist, which Need relies on: its subtraction
  // would wrap if the start lay past the end.
  Reader r(bytes, 4);
  if (r.U8("version") != 1) return fail(r.error.empty() ? "unknown bundle version" : r.error);
  // Mark, version and count take 9 bytes, and an asset's kind, name length and payload length take
  // 7. A bundle of 30 bytes therefore has 21 left and can claim at most 3 assets.
  const uint32_t count = r.U32("asset count");
  // Each asset takes at least 7 bytes, so a count beyond that is a lie.
  if (!r.error.empty() || count > (bytes.size() - r.at) / 7) return fail(r.error.empty() ? "asset count too large" : r.error);
  std::vector<Asset> out;
  for (uint32_t i = 0; i < count; ++i) {
    Asset a;
    const uint8_t kind = r.U8("asset kind");
    a.name = r.Text("asset name");
    const uint32_t length = r.U32("payload length");
    if (!r.Need(length, "asset payload")) return fail(r.error);
    // The outer position skips the whole payload here, so the next asset is found by the stored
    // length, however much of this one its decoder uses.
    const std::string_view payload = bytes.substr(r.at, length);
    r.at += length;
    if (a.name.empty()) return fail("asset without a name");
    switch (kind) {
      case static_cast<uint8_t>(AssetKind::Sprite): {
        SpriteData s;
        if (!r.ReadPixels(s, payload)) return fail(r.error);
        a.kind = AssetKind::Sprite;
        a.data = std::move(s);
        break;
      }
      case static_cast<uint8_t>(AssetKind::SpriteAtlas): {
        AtlasData t;
        if (!r.ReadPixels(t.texture, payload)) return fail(r.error);
        // Continues right after the texture's pixels, with errors kept in q until the check below
        // the loop.
        Reader q(r.rest);
        const uint16_t regions = q.U16("atlas region count");
        for (uint16_t k = 0; k < regions && q.error.empty(); ++k) {
          AtlasData::Region g;
          g.name = q.Text("region name");
          g.x = q.U16("region");
          g.y = q.U16("region");
          g.width = q.U16("region");
          g.height = q.U16("region");
          // A region may touch the texture's edge but not cross it: in a texture 64 wide, x 56
          // with width 8 passes and x 60 with width 8 is refused. The values come from 16-bit
          // reads, so the sums fit in an int.
          if (q.error.empty() && (g.x + g.width > t.texture.width || g.y + g.height > t.texture.height))
            return fail("atlas region " + g.name + " outside its texture");
          t.sprites.push_back(std::move(g));
        }
        if (!q.error.empty()) return fail(q.error);
        a.kind = AssetKind::SpriteAtlas;
        a.data = std::move(t);
        break;
      }
      case static_cast<uint8_t>(AssetKind::AudioClip):
        a.kind = AssetKind::AudioClip;
        a.data = AudioData{std::string(payload)};
        break;
      default: return fail("unknown asset kind " + std::to_string(kind));
    }
    out.push_back(std::move(a));
  }
  return out;
}

// The result is 16 lower-case hex digits, zero-padded, and is compared as text with the
// catalogue's hash. Changing either constant or the format would make existing catalogues and
// cached files stop matching.
std::string ContentHash(std::string_view bytes) {
  uint64_t h = 1469598103934665603ull;
  for (char c : bytes) {
    // The cast matters where char is signed: a byte of 0x80 or more would otherwise be
    // sign-extended and flip the upper bits too.
    h ^= static_cast<uint8_t>(c);
    h *= 1099511628211ull;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

bool CatalogBundle::HasLabel(std::string_view label) const {
  for (const auto& l : labels)
    if (l == label) return true;
  return false;
}

// Refuses the whole catalogue at the first broken rule, with the place in the message, such as
// "bundles[2].size".
platform::Result<Catalog> ParseCatalog(std::string_view text) {
  auto parsed = platform::json::Parse<json>(text);
  if (!parsed.ok()) return parsed.error();
  const json& doc = parsed.value();
  auto fail = [](const std::string& what) { return platform::Error{"bad_catalog", what}; };
  if (!doc.is_object()) return fail("catalogue is not an object");
  Catalog c;
  // contains has to come first: operator[] on a const json with a missing key is undefined
  // behaviour.
  if (!doc.contains("version") || !doc["version"].is_string()) return fail("version: missing or not a string");
  c.version = doc["version"].get<std::string>();
  if (!doc.contains("bundles") || !doc["bundles"].is_array()) return fail("bundles: missing or not a list");
  for (size_t i = 0; i < doc["bundles"].size(); ++i) {
    const json& b = doc["bundles"][i];
    const std::string at = "bundles[" + std::to_string(i) + "]";
    if (!b.is_object()) return fail(at + ": not an object");
    CatalogBundle e;
    for (auto [key, field] : {std::pair{"name", &e.name}, {"url", &e.url}, {"hash", &e.hash}}) {
      if (!b.contains(key) || !b[key].is_string()) return fail(at + "." + key + ": missing or not a string");
      *field = b[key].get<std::string>();
    }
    // The upper bound is the one DecodeBundle applies, so an entry too large to decode is refused
    // before it is downloaded.
    if (!b.contains("size") || !b["size"].is_number_integer() || b["size"].get<int64_t>() < 0 ||
        b["size"].get<int64_t>() > static_cast<int64_t>(kMaxBundleBytes))
      return fail(at + ".size: missing or out of range");
    e.size = b["size"].get<int64_t>();
    // The name becomes part of the cache file's name in BundleFile, so separators and a leading
    // dot are refused.
    if (e.name.empty() || e.name.find_first_of("/\\") != std::string::npos || e.name.starts_with("."))
      return fail(at + ".name: not a plain file name");
    // Labels and assets are optional. A label that is not a string is skipped, but a malformed
    // asset entry fails the catalogue.
    if (b.contains("labels") && b["labels"].is_array())
      for (const json& l : b["labels"])
        if (l.is_string()) e.labels.push_back(l.get<std::string>());
    if (b.contains("assets") && b["assets"].is_array())
      for (const json& a : b["assets"]) {
        if (!a.is_object() || !a.contains("name") || !a["name"].is_string() || !a.contains("type") ||
            !a["type"].is_string())
          return fail(at + ".assets: an entry without name and type");
        auto kind = KindOf(a["type"].get<std::string>());
        if (!kind) return fail(at + ".assets: unknown type " + a["type"].get<std::string>());
        e.assets.push_back({a["name"].get<std::string>(), *kind});
      }
    c.bundles.push_back(std::move(e));
  }
  return c;
}

// Has to write the keys ParseCatalog requires, because UpdateCatalogs caches this text for the
// next InitializeAsync to parse.
std::string WriteCatalog(const Catalog& c) {
  json doc = {{"version", c.version}, {"bundles", json::array()}};
  for (const auto& b : c.bundles) {
    json assets = json::array();
    for (const auto& a : b.assets) assets.push_back({{"name", a.name}, {"type", std::string(AssetKindName(a.kind))}});
    doc["bundles"].push_back(
        {{"name", b.name}, {"url", b.url}, {"hash", b.hash}, {"size", b.size}, {"labels", b.labels}, {"assets", assets}});
  }
  return doc.dump(1);
}

// ---------------------------------------------------------------- handles

void LoadHandle::AddCompleted(std::function<void(LoadHandle&)> handler) {
  // Calling an empty std::function throws, so an empty handler is dropped here.
  if (!handler) return;
  // A load already over calls the handler at once.
  if (done_) handler(*this);
  else completed_.push_back(std::move(handler));
}

// ---------------------------------------------------------------- delivery

namespace {

bool WriteAtomically(const std::filesystem::path& file, std::string_view bytes) {
  std::error_code ec;
  // A failure here surfaces when the file below does not open; rename then sets ec afresh, so the
  // return value speaks for the rename alone.
  std::filesystem::create_directories(file.parent_path(), ec);
  const auto temp = file.string() + ".part";
  {
    // The inner scope closes the stream, and so flushes it, before the file is renamed over the
    // target.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) return false;
  }
  std::filesystem::rename(temp, file, ec);
  return !ec;
}

std::optional<std::string> ReadFile(const std::filesystem::path& file, size_t limit) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec || size > limit) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string s(static_cast<size_t>(size), '\0');
  in.read(s.data(), static_cast<std::streamsize>(size));
  // A file that shrank after its size was taken gives a short read, which counts as unreadable.
  if (!in) return std::nullopt;
  return s;
}

}  // namespace

DeliverySystem::DeliverySystem(Options options) : options_(std::move(options)) {}
DeliverySystem::~DeliverySystem() = default;

// Replaces what follows the last slash of the catalogue's address: with "dir/catalog.json",
// "a.bundle" becomes "dir/a.bundle". An address with a scheme is returned as it is.
std::string DeliverySystem::Resolve(const std::string& url) const {
  if (url.find("://") != std::string::npos) return url;
  const auto slash = options_.catalogUrl.rfind('/');
  return (slash == std::string::npos ? std::string() : options_.catalogUrl.substr(0, slash + 1)) + url;
}

platform::task::Task<DeliverySystem::Fetch> DeliverySystem::Get(ResourceLocation location) {
  // The transform, when set, decides the address; fetched_ records its result rather than the
  // original id.
  const std::string url = InternalIdTransformFunc ? InternalIdTransformFunc(location) : location.internalId;
  fetched_.push_back(url);
  auto request = platform::http::WebRequest::Get(url);
  request->SetTimeout(options_.timeoutSeconds);
  if (!options_.caFile.empty()) request->SetCaFile(options_.caFile);
  co_await request->Send();
  Fetch f;
  f.ok = request->result() == platform::http::Result::Success;
  f.body = request->text();
  f.error = f.ok ? "" : std::string(platform::http::ResultName(request->result())) + ": " + request->error();
  co_return f;
}

platform::task::Task<bool> DeliverySystem::InitializeAsync() {
  // A cached catalogue over 4 << 20 = 4194304 bytes reads as absent.
  if (auto cached = ReadFile(options_.cacheFolder / "catalog.json", 4u << 20)) {
    auto c = ParseCatalog(*cached);
    if (c.ok()) current_ = std::move(c.value());
    else platform::log::Warn("assets: cached catalogue dropped: {}", c.error().message);
  }
  // A named location: g++ 12 destroys a braced temporary under co_await twice.
  const ResourceLocation location{ResourceType::Text, options_.catalogUrl};
  const Fetch f = co_await Get(location);
  if (f.ok) {
    auto c = ParseCatalog(f.body);
    if (c.ok()) {
      current_ = std::move(c.value());
      WriteAtomically(options_.cacheFolder / "catalog.json", f.body);
      co_return true;
    }
    platform::log::Warn("assets: remote catalogue refused: {}", c.error().message);
  } else {
    platform::log::Warn("assets: catalogue not fetched ({}); the cached one stays", f.error);
  }
  // Reached only without a usable remote catalogue; a catalogue with a version already in current_
  // still counts as success.
  co_return !current_.version.empty();
}

// Leaves current_ alone and parks a catalogue with another version in fetchedRemote_. Versions are
// compared for equality only, not for order, and a failed fetch or parse gives the same empty list
// as no change.
platform::task::Task<std::vector<std::string>> DeliverySystem::CheckForCatalogUpdates() {
  const ResourceLocation location{ResourceType::Text, options_.catalogUrl};
  const Fetch f = co_await Get(location);
  if (!f.ok) co_return std::vector<std::string>{};
  auto c = ParseCatalog(f.body);
  if (!c.ok() || c.value().version == current_.version) co_return std::vector<std::string>{};
  fetchedRemote_ = std::move(c.value());
  co_return std::vector<std::string>{options_.catalogUrl};
}

platform::task::Task<bool> DeliverySystem::UpdateCatalogs(std::vector<std::string> ids) {
  // The ids are only tested for being non-empty. The parked catalogue is used up below, so a
  // second call returns false until another check finds a change.
  if (ids.empty() || !fetchedRemote_) co_return false;
  current_ = std::move(*fetchedRemote_);
  fetchedRemote_.reset();
  WriteAtomically(options_.cacheFolder / "catalog.json", WriteCatalog(current_));
  co_return true;
}

// The hash is part of the name, so new content gets a new file: name "ui" with hash "12ab" gives
// "ui_12ab.bundle".
std::filesystem::path DeliverySystem::BundleFile(const CatalogBundle& b) const {
  return options_.cacheFolder / "bundles" / (b.name + "_" + b.hash + ".bundle");
}

// Compares the size only, which avoids reading the file; RunLoad checks the hash once it has the
// bytes.
bool DeliverySystem::Cached(const CatalogBundle& b) const {
  std::error_code ec;
  return std::filesystem::file_size(BundleFile(b), ec) == static_cast<uintmax_t>(b.size) && !ec;
}

int64_t DeliverySystem::GetDownloadSize(std::string_view label) const {
  int64_t total = 0;
  for (const auto& b : current_.bundles)
    if (b.HasLabel(label) && !loaded_.contains(b.name) && !Cached(b)) total += b.size;
  return total;
}

std::shared_ptr<LoadHandle> DeliverySystem::LoadAssetsAsync(AssetKind kind, std::string label) {
  auto handle = std::make_shared<LoadHandle>();
  handle->debugName_ = "LoadAssets(" + std::string(AssetKindName(kind)) + ", " + label + ")";
  handle->task_ = RunLoad(handle, kind, std::move(label));
  return handle;
}

// The handle and label are taken by value because the coroutine may still be suspended after its
// caller has returned.
platform::task::Task<void> DeliverySystem::RunLoad(std::shared_ptr<LoadHandle> handle, AssetKind kind,
                                                   std::string label) {
  std::vector<std::shared_ptr<const Asset>> result;
  std::optional<LoadHandle::Failure> failure;
  const std::vector<CatalogBundle> bundles = current_.bundles;  // a catalogue update may come meanwhile
  for (const CatalogBundle& b : bundles) {
    if (!b.HasLabel(label)) continue;
    std::shared_ptr<LoadedBundle> bundle;
    if (auto it = loaded_.find(b.name); it != loaded_.end()) bundle = it->second;
    if (!bundle) {
      std::optional<std::string> bytes;
      if (Cached(b)) {
        bytes = ReadFile(BundleFile(b), kMaxBundleBytes);
        if (bytes && ContentHash(*bytes) != b.hash) bytes.reset();  // corrupt: fetch it again
      }
      if (!bytes) {
        const std::string url = Resolve(b.url);
        const ResourceLocation location{ResourceType::AssetBundle, url};
        const Fetch f = co_await Get(location);
        if (!f.ok) {
          failure = LoadHandle::Failure{"bundle " + b.name + " not downloaded: " + f.error, url};
          break;
        }
        if (static_cast<int64_t>(f.body.size()) != b.size || ContentHash(f.body) != b.hash) {
          failure = LoadHandle::Failure{"bundle " + b.name + " does not match its catalogue entry", url};
          break;
        }
        handle->downloadedBytes_ += static_cast<int64_t>(f.body.size());
        // A failed cache write only warns: the bytes are already in memory, so this load goes on.
        if (!WriteAtomically(BundleFile(b), f.body)) platform::log::Warn("assets: bundle {} not cached", b.name);
        bytes = f.body;
      }
      auto decoded = DecodeBundle(*bytes);
      if (!decoded.ok()) {
        failure = LoadHandle::Failure{"bundle " + b.name + ": " + decoded.error().message, BundleFile(b).string()};
        break;
      }
      bundle = std::make_shared<LoadedBundle>();
      bundle->name = b.name;
      for (auto& a : decoded.value()) {
        // The name is copied before the next line moves the asset away; both lists keep the same
        // order.
        bundle->assetNames.push_back(a.name);
        bundle->assets.push_back(std::make_shared<const Asset>(std::move(a)));
      }
      loaded_[b.name] = bundle;
    }
    for (const auto& a : bundle->assets)
      if (a->kind == kind) result.push_back(a);
  }
  handle->done_ = true;
  // One failed bundle fails the whole load. Assets gathered from earlier bundles are not handed
  // out, though those bundles were put in loaded_ and can serve a later load.
  if (failure) {
    handle->status_ = AsyncOperationStatus::Failed;
    handle->failure_ = std::move(failure);
  } else {
    handle->status_ = AsyncOperationStatus::Succeeded;
    handle->result_ = std::move(result);
  }
  // Handlers first, then the awaiters.
  auto handlers = std::move(handle->completed_);
  // done_ is already true, so a handler that calls AddCompleted has its new one run at once
  // instead of growing this list.
  for (auto& h : handlers) h(*handle);
}

// Only marks the handle; the bundles stay in loaded_ until UnloadAsync.
void DeliverySystem::Release(const std::shared_ptr<LoadHandle>& handle) {
  if (handle) handle->valid_ = false;
}

std::vector<std::shared_ptr<DeliverySystem::LoadedBundle>> DeliverySystem::GetAllLoadedAssetBundles() const {
  std::vector<std::shared_ptr<LoadedBundle>> out;
  for (const auto& [name, b] : loaded_) out.push_back(b);
  return out;
}

platform::task::Task<void> DeliverySystem::UnloadAsync(std::shared_ptr<LoadedBundle> bundle) {
  if (bundle) {
    loaded_.erase(bundle->name);
    // Drops the bundle's own references; an asset still held by a handle's result lives on. A
    // later load of this name decodes the bundle again.
    bundle->assets.clear();
  }
  co_return;
}

}  // namespace platform::assets
