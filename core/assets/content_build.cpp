/*
 * Paints flat tiles and synthesises tones in memory, groups them into labelled bundles and writes
 * these with a catalogue that describes them. Colours travel as packed 32-bit values from Pack
 * through Tile into single sprites or an atlas. BuildContent first collects the bundles, then
 * encodes and writes them one by one, and writes the catalogue last, since its entries need the
 * hash and size of the encoded bytes.
 */
#include "core/assets/content_build.h"

#include <cmath>
#include <fstream>

#include "core/assets/addressable_handler.h"

namespace core {

namespace assets = platform::assets;

namespace {

// Red ends up in the highest byte and alpha in the lowest. Inputs are clamped, then rounded:
// Pack(1, 0.4f, 0) gives 0xFF6600FF.
uint32_t Pack(float r, float g, float b, float a = 1) {
  auto c = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  return c(r) << 24 | c(g) << 16 | c(b) << 8 | c(a);
}

// A rarity outside 1 to 3, such as the default 0, gets the grey.
uint32_t RarityColour(int rarity) {
  switch (rarity) {
    case 1: return Pack(0.20f, 0.48f, 0.95f);
    case 2: return Pack(0.62f, 0.28f, 0.90f);
    case 3: return Pack(0.98f, 0.76f, 0.16f);
    default: return Pack(0.62f, 0.66f, 0.70f);
  }
}

// A tile with a darker frame.
assets::SpriteData Tile(int w, int h, uint32_t fill) {
  assets::SpriteData s{w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, fill)};
  // Halves each colour channel by shifting one bit further than its position; the 0x7F masks drop
  // the bit that slides in from the neighbouring channel. Alpha is forced to full, so 0xFF6600FF
  // gives a frame of 0x7F3300FF.
  const uint32_t frame = ((fill >> 25) << 24) | (((fill >> 17) & 0x7F) << 16) | (((fill >> 9) & 0x7F) << 8) | 0xFF;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (x < 3 || y < 3 || x >= w - 3 || y >= h - 3) s.rgba[static_cast<size_t>(y) * w + x] = frame;
  return s;
}

assets::Asset SpriteAsset(std::string name, assets::SpriteData s) {
  return {assets::AssetKind::Sprite, std::move(name), std::move(s)};
}

// An atlas of equal tiles in rows of eight.
assets::Asset Atlas(const std::string& name, const std::vector<std::pair<std::string, uint32_t>>& tiles, int w, int h) {
  assets::AtlasData atlas;
  // Rounds up to whole rows: 9 tiles need (9 + 7) / 8 = 2. An empty list still gets one row, so
  // the texture never has a height of 0 rows.
  const int columns = 8, rows = std::max<int>(1, (static_cast<int>(tiles.size()) + columns - 1) / columns);
  atlas.texture = {columns * w, rows * h, std::vector<uint32_t>(static_cast<size_t>(columns * w * rows * h), 0)};
  for (size_t i = 0; i < tiles.size(); ++i) {
    // With tiles of 48 by 64, index 9 lands in column 1 of row 1, at x 48 and y 64. Cells past the
    // last tile keep pixel value 0.
    const int x0 = static_cast<int>(i % columns) * w, y0 = static_cast<int>(i / columns) * h;
    const assets::SpriteData tile = Tile(w, h, tiles[i].second);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        atlas.texture.rgba[static_cast<size_t>(y0 + y) * atlas.texture.width + x0 + x] = tile.rgba[static_cast<size_t>(y) * w + x];
    atlas.sprites.push_back({tiles[i].first, x0, y0, w, h});
  }
  return {assets::AssetKind::SpriteAtlas, name, std::move(atlas)};
}

}  // namespace

// The sample count is cut to a whole number: 0.25 seconds at 22050 gives 5512 samples and 11024
// data bytes. The RIFF size is 36 more, as it covers everything after its own field.
std::string ToneWav(float frequency, float seconds, int sampleRate) {
  const auto samples = static_cast<uint32_t>(seconds * static_cast<float>(sampleRate));
  std::string out;
  // WAV numbers are little-endian, so the low byte goes first whatever the byte order of the
  // machine.
  auto u16 = [&](uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
  };
  auto u32 = [&](uint32_t v) {
    u16(static_cast<uint16_t>(v & 0xFFFF));
    u16(static_cast<uint16_t>(v >> 16));
  };
  out += "RIFF";
  u32(36 + samples * 2);
  out += "WAVEfmt ";
  // The format chunk: 16 bytes long, PCM, one channel, the sample rate, bytes per second (22050 *
  // 2 = 44100), 2 bytes per frame and 16 bits per sample. These depend on each other and must
  // change together.
  u32(16);
  u16(1);
  u16(1);
  u32(static_cast<uint32_t>(sampleRate));
  u32(static_cast<uint32_t>(sampleRate) * 2);
  u16(2);
  u16(16);
  out += "data";
  u32(samples * 2);
  for (uint32_t i = 0; i < samples; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(sampleRate);
    // Falls in a straight line from 1 towards 0, so the tone does not break off at a loud sample,
    // which would be heard as a click.
    const float fade = 1 - static_cast<float>(i) / static_cast<float>(samples);
    u16(static_cast<uint16_t>(static_cast<int16_t>(std::sin(6.2831853f * frequency * t) * 9000 * fade)));
  }
  return out;
}

// Returns at the first error it meets; bundles written before that stay in the folder.
platform::Result<assets::Catalog> BuildContent(const std::vector<ContentCard>& cards, const std::filesystem::path& folder,
                                               const ContentBuildOptions& options) {
  std::error_code ec;
  std::filesystem::create_directories(folder / "bundles", ec);
  // A folder that already exists is no error, so content can be built again over an earlier build.
  if (ec) return platform::Error{"content_build", "cannot make " + (folder / "bundles").string() + ": " + ec.message()};
  const std::string full = AddressableHandler::allAssets, tutorial = AddressableHandler::tutorialMatchAssets;
  const std::string marker = AddressableHandler::tutorialMatchDontDeleteAsset;

  struct Made {
    std::string name;
    std::vector<std::string> labels;
    std::vector<assets::Asset> assets;
  };
  std::vector<Made> bundles;
  std::vector<std::pair<std::string, uint32_t>> cardTiles;
  for (const auto& c : cards) cardTiles.push_back({c.id, RarityColour(c.rarity)});
  bundles.push_back({"unit_cards", {full}, {Atlas("Unit Cards", cardTiles, 48, 64)}});
  Made menu{"menu_art", {full}, {}};
  // With the option set, the menu bundle is not added at all, and the card atlas alone carries the
  // full set's label.
  if (!options.withoutFullSetSprites) {
    menu.assets.push_back(SpriteAsset("banner", Tile(256, 96, Pack(0.9f, 0.5f, 0.2f))));
    menu.assets.push_back(SpriteAsset("pop-up-glow", Tile(64, 64, Pack(1, 0.95f, 0.6f, 0.8f))));
    for (int a = 1; a <= 3; ++a)
      menu.assets.push_back(SpriteAsset("arena_bg_" + std::to_string(a), Tile(108, 192, Pack(0.1f * a, 0.3f, 0.2f + 0.1f * a))));
    menu.assets.push_back(SpriteAsset("lava_mask", Tile(64, 64, Pack(1, 0.4f, 0.1f))));
    menu.assets.push_back(SpriteAsset("swamp_mask", Tile(64, 64, Pack(0.3f, 0.8f, 0.2f))));
    for (size_t i = 0; i < options.avatarSprites.size(); ++i) {
      // The tint repeats after twelve pictures: index 6 gives 0.5, and index 12 gives 0 again.
      const float hue = static_cast<float>(i % 12) / 12.0f;
      menu.assets.push_back(SpriteAsset(options.avatarSprites[i], Tile(48, 48, Pack(0.3f + 0.6f * hue, 0.8f - 0.5f * hue, 0.6f))));
    }
    bundles.push_back(std::move(menu));
  }
  Made tut{"tutorial_match", {tutorial}, {}};
  // Takes five cards, or all of them when there are fewer; the bound keeps the end iterator inside
  // the list.
  std::vector<std::pair<std::string, uint32_t>> firstCards(cardTiles.begin(), cardTiles.begin() + std::min<size_t>(5, cardTiles.size()));
  tut.assets.push_back(Atlas("Tutorial Cards", firstCards, 48, 64));
  tut.assets.push_back(SpriteAsset("tutorial_hand", Tile(48, 48, Pack(1, 0.85f, 0.7f))));
  tut.assets.push_back(SpriteAsset(marker, Tile(4, 4, Pack(0, 0, 0, 0))));
  tut.assets.push_back({assets::AssetKind::AudioClip, "click", assets::AudioData{ToneWav(880, 0.05f)}});
  tut.assets.push_back({assets::AssetKind::AudioClip, "tutorial_summon", assets::AudioData{ToneWav(523, 0.25f)}});
  bundles.push_back(std::move(tut));

  assets::Catalog catalog;
  catalog.version = options.version;
  for (auto& m : bundles) {
    const std::string bytes = assets::EncodeBundle(m.assets);
    assets::CatalogBundle entry;
    entry.name = m.name;
    // Serves both as the address in the catalogue and as the path below the folder, so the two
    // cannot drift apart.
    entry.url = "bundles/" + m.name + ".bundle";
    // Hash and size are taken from the same bytes that are written below.
    entry.hash = assets::ContentHash(bytes);
    entry.size = static_cast<int64_t>(bytes.size());
    entry.labels = m.labels;
    for (const auto& a : m.assets) entry.assets.push_back({a.name, a.kind});
    std::ofstream out(folder / entry.url, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) return platform::Error{"content_build", "cannot write " + (folder / entry.url).string()};
    catalog.bundles.push_back(std::move(entry));
  }
  std::ofstream out(folder / "catalog.json", std::ios::binary | std::ios::trunc);
  out << assets::WriteCatalog(catalog);
  if (!out) return platform::Error{"content_build", "cannot write the catalogue"};
  return catalog;
}

}  // namespace core
