// The game's art over the game's data: every content id of the lobby
// document, the enemy data and the emoji list has a picture of its own in
// the committed atlas, and the atlas loader refuses a damaged catalogue
// without touching the sprite catalogue.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "battle/screen/battle_art.h"
#include "core/emoji_list.h"
#include "platform/base/log.h"
#include "platform/render/atlas_file.h"
#include "platform/ui/sprites.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/source_files.h"

namespace {

namespace fs = std::filesystem;
using battle::screen::ArtSprite;
using nlohmann::json;
using platform::ui::SpriteCatalog;

json ReadJson(const std::string& relative) { return json::parse(test_support::ReadSourceFile(relative)); }

// Every id the game draws a picture for, from the data itself.
std::vector<std::string> ContentIds() {
  std::vector<std::string> ids;
  const json lobby = ReadJson("data/lobby/lobby_config.json");
  for (const char* section : {"units", "heroes", "bosses", "chests"})
    for (const auto& r : lobby.at(section)) ids.push_back(r.at("id").get<std::string>());
  std::set<std::string> enemyTemplates;
  const json templates = ReadJson("data/enemies/enemy_templates.json");
  for (const auto& t : templates.at("templates")) {
    ids.push_back("enemy_" + t.at("name").get<std::string>());
    enemyTemplates.insert(t.at("name").get<std::string>());
  }
  // Pooled objects that are not enemies are the effect objects.
  std::set<std::string> effects;
  const json profiles = ReadJson("data/enemies/pool_profiles.json");
  for (const auto& [profile, pools] : profiles.at("profiles").items())
    for (const auto& p : pools)
      if (!enemyTemplates.contains(p.at("tag").get<std::string>()) || p.at("template") == "Effect")
        effects.insert(p.at("tag").get<std::string>());
  for (const auto& tag : effects) ids.push_back("fx_" + tag);
  for (size_t a = 0; a < lobby.at("spawner").at("spawners").size(); ++a) ids.push_back("arena_" + std::to_string(a));
  for (const auto& e : core::kEmojiCards) ids.emplace_back(e.name);
  for (const char* currency : {"gold", "gems", "keys", "tokens"}) ids.emplace_back(currency);
  return ids;
}

// The ids of `ids` whose picture is not their own (a generic one or none).
std::vector<std::string> WithoutOwnPicture(const SpriteCatalog& sprites, const std::vector<std::string>& ids) {
  std::vector<std::string> missing;
  for (const auto& id : ids)
    if (ArtSprite(sprites, id) != id) missing.push_back(id);
  return missing;
}

fs::path Catalogue() { return test_support::SourcePath(std::string("data/") + battle::screen::kArtCatalogue); }

// A copy of the committed catalogue in a temporary folder (the pages
// copied beside it), changed by `edit`.
fs::path EditedCopy(const std::string& name, const std::function<void(json&)>& edit) {
  // One folder for the program's copies, removed when it ends.
  static const test_support::ScratchFolder copies(fs::temp_directory_path() /
                                                  ("mtd_art_test_" + std::to_string(::getpid())));
  const fs::path folder = copies.path() / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  json doc = json::parse(std::ifstream(Catalogue()));
  for (const auto& page : doc.at("pages")) fs::copy_file(Catalogue().parent_path() / page.get<std::string>(), folder / page.get<std::string>());
  edit(doc);
  std::ofstream(folder / "art_catalog.json") << doc.dump();
  return folder / "art_catalog.json";
}

TEST(BattleArt, EveryContentIdHasItsOwnPictureAndNoTwoUnitsShareOne) {
  SpriteCatalog sprites;
  auto loaded = platform::render::LoadAtlasFile(sprites, Catalogue(), "art");
  ASSERT_TRUE(loaded.ok()) << loaded.error().message;
  EXPECT_LE(loaded.value().pages, 4) << "the atlas files stay four 1024 x 1024 pages at most";
  const auto ids = ContentIds();
  ASSERT_GT(ids.size(), 64u + 9 + 9 + 23);
  EXPECT_EQ(WithoutOwnPicture(sprites, ids), std::vector<std::string>{});

  // Each picture is a real one: over a hundred opaque pixels of more than
  // two colours; and no two units' pictures are the same pixels.
  std::map<std::vector<uint32_t>, std::string> unitPictures;
  for (const auto& id : ids) {
    const platform::ui::Sprite* s = sprites.Find(id);
    ASSERT_NE(s, nullptr) << id;
    const platform::ui::Texture* page = sprites.FindTexture(s->texture);
    ASSERT_NE(page, nullptr) << id;
    std::set<uint32_t> colours;
    int opaque = 0;
    for (int y = 0; y < static_cast<int>(s->pixelRect.height); ++y)
      for (int x = 0; x < static_cast<int>(s->pixelRect.width); ++x) {
        const uint32_t p = page->pixels.at(static_cast<int>(s->pixelRect.x) + x, static_cast<int>(s->pixelRect.y) + y);
        if ((p & 0xFF) < 200) continue;
        ++opaque;
        colours.insert(p);
      }
    EXPECT_GT(opaque, 100) << id;
    EXPECT_GT(colours.size(), 2u) << id;
    if (id.starts_with("unit_")) {
      auto [it, fresh] = unitPictures.emplace(page->pixels.rgba, id);
      EXPECT_TRUE(fresh) << id << " shares its picture with " << it->second;
    }
  }
}

TEST(BattleArt, AnIdWhoseLineIsGoneDrawsItsGroupsGenericPictureAndIsListed) {
  SpriteCatalog sprites;
  const fs::path trimmed = EditedCopy("trimmed", [](json& doc) {
    auto& list = doc.at("sprites");
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].at("id") == "unit_archer" || list[i].at("id") == "emoji_wink") list.erase(i--);
  });
  ASSERT_TRUE(platform::render::LoadAtlasFile(sprites, trimmed, "art").ok());
  EXPECT_EQ(WithoutOwnPicture(sprites, ContentIds()), (std::vector<std::string>{"unit_archer", "emoji_wink"}));
  EXPECT_EQ(ArtSprite(sprites, "unit_archer"), "generic_unit");
  EXPECT_EQ(ArtSprite(sprites, "emoji_wink"), "generic_emoji");
  EXPECT_EQ(ArtSprite(sprites, "gold"), "gold");
  // A bare group prefix draws the group's picture and is not reported missing.
  std::vector<std::string> warned;
  const int listener = platform::log::AddListener([&](platform::log::Level, std::string_view m) { warned.emplace_back(m); });
  EXPECT_EQ(ArtSprite(sprites, "unit_"), "generic_unit");
  EXPECT_EQ(ArtSprite(sprites, "hero_"), "generic_hero");
  platform::log::RemoveListener(listener);
  EXPECT_TRUE(warned.empty()) << warned.front();
  // Without any atlas the screens keep their placeholder shapes.
  EXPECT_EQ(ArtSprite(SpriteCatalog{}, "unit_archer"), "");
}

TEST(BattleArt, TheMappingTableNamesEveryIdOfTheCatalogueOnce) {
  std::istringstream map(test_support::ReadSourceFile("data/visuals/art_map.txt"));
  std::set<std::string> mapped;
  for (std::string line; std::getline(map, line);) {
    std::istringstream words(line);
    std::string id;
    if (!(words >> id) || id.starts_with("#")) continue;
    EXPECT_TRUE(mapped.insert(id).second) << id << " is mapped twice";
  }
  std::set<std::string> catalogued;
  const json doc = json::parse(std::ifstream(Catalogue()));
  for (const auto& s : doc.at("sprites")) catalogued.insert(s.at("id").get<std::string>());
  EXPECT_EQ(mapped, catalogued) << "data/tools/make_art.py makes the catalogue again from the table";
}

// The menu's drawn marks: each composed once into a catalogue that holds no
// art, each its own picture, and each a shape (clear corners, only part of
// its square covered) rather than a filled square, with its sign and its
// ground where they belong.
TEST(BattleArt, EachMenuMarkIsComposedOnceAsAShapeOfItsOwn) {
  using battle::screen::MenuMark;
  struct Probe {
    int x, y;
    uint32_t rgba;
  };
  constexpr uint32_t kWhite = 0xFFFFFFFFu, kClear = 0;
  const struct {
    std::optional<MenuMark> mark;  // none: the claimed mark
    int width, height;
    Probe sign, ground;
  } cases[] = {
      {MenuMark::Info, 64, 64, {32, 40, kWhite}, {32, 56, 0x3071ceffu}},
      {MenuMark::Plus, 64, 64, {32, 32, kWhite}, {32, 56, 0x30a142ffu}},
      {MenuMark::Advert, 64, 64, {32, 32, kWhite}, {32, 56, 0x7e3db9ffu}},
      {std::nullopt, 64, 64, {32, 32, kWhite}, {32, 56, 0x30aa46ffu}},
      {MenuMark::Lock, 64, 64, {32, 32, 0xd8d8d8ffu}, {32, 22, kClear}},
      {MenuMark::LockBody, 64, 64, {32, 32, 0x0f0f1affu}, {8, 32, 0xe5e5e5ffu}},
      {MenuMark::LockShackle, 64, 48, {13, 40, 0xbcbcbcffu}, {32, 24, kClear}},
      {MenuMark::Medal, 64, 64, {32, 28, 0xebebebffu}, {20, 58, 0x8c8c99ffu}},
      {MenuMark::Coin, 64, 64, {32, 32, 0xe5e5e5ffu}, {32, 4, 0xcdcdcdffu}},
      {MenuMark::Badge, 64, 64, {32, 32, 0xf3f3f3ffu}, {32, 2, 0x8c8c8cffu}},
      {MenuMark::Step, 24, 24, {12, 12, 0xdfdfdfffu}, {12, 2, 0x1a1a1fffu}},
      {MenuMark::Avatar, 64, 64, {32, 24, 0xdbe5f7ffu}, {12, 32, 0x59699dffu}},
  };
  SpriteCatalog sprites;
  std::set<std::string> names;
  for (const auto& c : cases) {
    const std::string name = c.mark ? battle::screen::MenuMarkSprite(sprites, *c.mark) : battle::screen::ClaimedMark(sprites);
    ASSERT_TRUE(sprites.Has(name)) << name;
    EXPECT_EQ(c.mark ? battle::screen::MenuMarkSprite(sprites, *c.mark) : battle::screen::ClaimedMark(sprites), name);
    EXPECT_TRUE(names.insert(name).second) << name << " is shared";
    const auto* sprite = sprites.Find(name);
    const auto* texture = sprites.FindTexture(sprite->texture);
    ASSERT_NE(texture, nullptr) << name;
    const auto& p = texture->pixels;
    EXPECT_EQ(p.width, c.width) << name;
    EXPECT_EQ(p.height, c.height) << name;
    for (auto [x, y] : {std::pair{0, 0}, {p.width - 1, 0}, {0, p.height - 1}, {p.width - 1, p.height - 1}})
      EXPECT_EQ(p.at(x, y) & 0xFF, 0u) << name << ": a clear corner at " << x << "," << y;
    const auto covered = std::count_if(p.rgba.begin(), p.rgba.end(), [](uint32_t c) { return (c & 0xFF) > 0; });
    EXPECT_GT(covered, static_cast<long>(p.rgba.size()) / 10) << name;
    EXPECT_LT(covered, static_cast<long>(p.rgba.size()) * 9 / 10) << name;
    for (const Probe& probe : {c.sign, c.ground}) {
      const uint32_t got = p.at(probe.x, probe.y);
      for (int shift : {24, 16, 8, 0})
        EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF), static_cast<int>((probe.rgba >> shift) & 0xFF), 6)
            << name << " at " << probe.x << "," << probe.y << std::hex << ": 0x" << got;
    }
  }
}

TEST(AtlasFile, ADamagedCatalogueFailsWholeAndLeavesTheCatalogueAsItWas) {
  const std::pair<const char*, std::function<void(json&)>> cases[] = {
      {"outside", [](json& d) { d["sprites"][0]["x"] = 1020; }},
      {"no_page", [](json& d) { d["sprites"][0]["page"] = 9; }},
      {"path_page", [](json& d) { d["pages"][0] = "../page_0.png"; }},
      {"twice", [](json& d) { d["sprites"][1]["id"] = d["sprites"][0]["id"]; }},
      {"wrong_kind", [](json& d) { d["sprites"][0]["w"] = "wide"; }},
      {"no_list", [](json& d) { d.erase("sprites"); }},
  };
  for (const auto& [name, edit] : cases) {
    SpriteCatalog sprites;
    const size_t textures = sprites.textures().size();
    auto loaded = platform::render::LoadAtlasFile(sprites, EditedCopy(name, edit), "art");
    EXPECT_FALSE(loaded.ok()) << name;
    EXPECT_EQ(sprites.textures().size(), textures) << name;
    EXPECT_FALSE(sprites.Has("unit_archer")) << name;
  }
  SpriteCatalog sprites;
  EXPECT_FALSE(platform::render::LoadAtlasFile(sprites, "/nonexistent/art_catalog.json", "art").ok());
}

}  // namespace
