// A sprite atlas kept as files: PNG pages and a JSON catalogue
//   {"pages": ["page_0.png", ...], "sprites": [{"id", "page", "x", "y", "w", "h"}, ...]}
// (other members are the tool's and are ignored). Loading adds each picture
// as a texture of its own under its id ("<prefix>/<page file>" names the
// pages in errors only): a renderer puts small textures on its shared pages
// beside the texts and shapes drawn with them, so a tile with its icon,
// frame and label stays one batch.
#pragma once

#include <filesystem>
#include <string>

#include "platform/base/result.h"
#include "platform/ui/sprites.h"

namespace platform::render {

struct AtlasFileInfo {
  int pages = 0;
  int sprites = 0;
};

// Everything is read and checked before anything is added: a missing page,
// a page name with a folder in it, a rectangle outside its page or a sprite
// named twice fails the whole load and leaves the catalogue as it was.
Result<AtlasFileInfo> LoadAtlasFile(ui::SpriteCatalog& catalog, const std::filesystem::path& catalogueFile,
                                    const std::string& prefix);

}  // namespace platform::render
