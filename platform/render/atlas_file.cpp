/*
 * Reads a JSON catalogue and its PNG pages, cuts each listed rectangle out of its page and hands
 * it to the sprite catalogue as a picture of its own. The work runs in two passes: the first fills
 * local lists and returns at the first error, the second copies pixels and calls AddSprite. The
 * pages stay in memory until the second pass is done, since the sprites refer to them by key.
 */
#include "platform/render/atlas_file.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "platform/base/json.h"
#include "platform/render/renderer.h"

namespace platform::render {

namespace pj = platform::json;

namespace {

Error Bad(const std::filesystem::path& file, const std::string& why) {
  return Error{"atlas.file", file.string() + ": " + why};
}

// A page is named by a plain file name beside the catalogue, never a path.
bool PlainFileName(const std::string& n) {
  // Both kinds of slash are refused on every platform; "." and ".." hold no slash, so they need
  // tests of their own.
  return !n.empty() && n.find_first_of("/\\") == std::string::npos && n != "." && n != "..";
}

}  // namespace

Result<AtlasFileInfo> LoadAtlasFile(ui::SpriteCatalog& catalog, const std::filesystem::path& catalogueFile,
                                    const std::string& prefix) {
  std::ifstream in(catalogueFile, std::ios::binary);
  if (!in) return Bad(catalogueFile, "cannot open");
  std::stringstream text;
  text << in.rdbuf();
  auto doc = pj::Parse<nlohmann::json>(text.str());
  if (!doc.ok()) return Bad(catalogueFile, doc.error().message);
  auto pageNames = pj::Require<pj::Array>(doc.value(), "pages");
  auto spriteList = pj::Require<pj::Array>(doc.value(), "sprites");
  if (!pageNames.ok()) return Bad(catalogueFile, pageNames.error().message);
  if (!spriteList.ok()) return Bad(catalogueFile, spriteList.error().message);

  std::vector<std::pair<std::string, ui::Pixels>> pages;
  for (const auto& entry : *pageNames.value()) {
    auto name = pj::As<std::string>(entry, "page");
    if (!name.ok() || !PlainFileName(name.value())) return Bad(catalogueFile, "a page is not a plain file name");
    // Pages are sought in the catalogue's own folder: "ui/atlas.json" with the page "a.png" opens
    // "ui/a.png".
    auto pixels = LoadPng((catalogueFile.parent_path() / name.value()).string());
    if (!pixels.ok()) return Bad(catalogueFile, pixels.error().message);
    pages.emplace_back(prefix + "/" + name.value(), std::move(pixels.value()));
  }
  std::vector<ui::Sprite> sprites;
  std::set<std::string, std::less<>> names;
  for (const auto& entry : *spriteList.value()) {
    auto id = pj::Require<std::string>(entry, "id");
    auto page = pj::Require<int32_t>(entry, "page");
    auto x = pj::Require<int32_t>(entry, "x");
    auto y = pj::Require<int32_t>(entry, "y");
    auto w = pj::Require<int32_t>(entry, "w");
    auto h = pj::Require<int32_t>(entry, "h");
    for (const auto* r : {&page, &x, &y, &w, &h})
      if (!r->ok()) return Bad(catalogueFile, r->error().message);
    // The id is checked before the tests below because their messages quote it.
    if (!id.ok() || id.value().empty()) return Bad(catalogueFile, "a sprite has no id");
    if (page.value() < 0 || page.value() >= static_cast<int>(pages.size()))
      return Bad(catalogueFile, id.value() + ": no page " + std::to_string(page.value()));
    const ui::Pixels& p = pages[static_cast<size_t>(page.value())].second;
    // Subtracting on the page's side avoids the sum x + w, which could overflow for huge values.
    // On a page 256 wide, a sprite 64 wide may start at x 192 (256 - 64) but not at 193.
    if (x.value() < 0 || y.value() < 0 || w.value() <= 0 || h.value() <= 0 || x.value() > p.width - w.value() ||
        y.value() > p.height - h.value())
      return Bad(catalogueFile, id.value() + ": its rectangle leaves its page");
    if (!names.insert(id.value()).second) return Bad(catalogueFile, id.value() + " is listed twice");
    ui::Sprite s;
    s.name = id.value();
    // This is the page's key, kept to find the pixels again in the second pass; AddSprite is not
    // given it.
    s.texture = pages[static_cast<size_t>(page.value())].first;
    s.pixelRect = {static_cast<float>(x.value()), static_cast<float>(y.value()), static_cast<float>(w.value()),
                   static_cast<float>(h.value())};
    sprites.push_back(std::move(s));
  }
  AtlasFileInfo info{static_cast<int>(pages.size()), static_cast<int>(sprites.size())};
  std::map<std::string, const ui::Pixels*, std::less<>> byKey;
  // The pointers stay valid because `pages` no longer grows.
  for (const auto& [key, pixels] : pages) byKey[key] = &pixels;
  for (auto& s : sprites) {
    const ui::Pixels& page = *byKey.at(s.texture);
    const int x0 = static_cast<int>(s.pixelRect.x), y0 = static_cast<int>(s.pixelRect.y);
    ui::Pixels own(static_cast<int>(s.pixelRect.width), static_cast<int>(s.pixelRect.height));
    // A sprite at (32, 16) of 8 x 8 takes its last pixel, (7, 7), from (39, 23) on the page.
    for (int y = 0; y < own.height; ++y)
      for (int x = 0; x < own.width; ++x) own.at(x, y) = page.at(x0 + x, y0 + y);
    catalog.AddSprite(s.name, std::move(own));
  }
  return info;
}

}  // namespace platform::render
