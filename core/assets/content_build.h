// The remote content of this game, made in code from the game's data: the
// "Unit Cards" atlas (one card per unit kind, coloured by rarity), the menu
// and arena art with the avatar pictures, and the tutorial match's set (its atlas, sprites and
// sounds, each bundle marked TutorialMatchDontDelete). Written as a
// catalogue and bundles into a folder that a content server serves.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/assets/delivery.h"
#include "platform/base/result.h"

namespace core {

struct ContentCard {
  std::string id;  // the kind's content id, the card's sprite name
  int rarity = 0;
};

struct ContentBuildOptions {
  std::string version = "1";
  // Leave the sprites out of the full set (a set that loads but has none).
  bool withoutFullSetSprites = false;
  // Texture names of the avatar pictures to make (one tile each, in the
  // menu art).
  std::vector<std::string> avatarSprites;
};

// Writes <folder>/catalog.json and <folder>/bundles/*.bundle.
platform::Result<platform::assets::Catalog> BuildContent(const std::vector<ContentCard>& cards,
                                                         const std::filesystem::path& folder,
                                                         const ContentBuildOptions& options = {});

// A short tone as WAV bytes (16-bit mono).
std::string ToneWav(float frequency, float seconds, int sampleRate = 22050);

}  // namespace core
