// A user-interface world for the shop's views: a player, the epoch clock
// the test moves, and the content the tiles read from a small card table.
#pragma once

#include <algorithm>
#include <cctype>
#include <map>
#include <string>

#include "core/user.h"
#include "menu/economy/shop_tiles.h"
#include "tests/support/ui/ui_world.h"

namespace menu::economy::testing {

using menu::economy::CardState;
using menu::economy::ShopContent;

struct ShopWorld {
  ShopWorld() {
    user = ui.runtime.CreateGameObject("User")->AddComponent<core::User>();
    // The callbacks capture `this` and read the fields when called, so a test can change `now`,
    // `gold` or a cost at any time. For the same reason the world must not be copied or moved.
    ui.runtime.SetEpochClock([this] { return now; });
    content.now = [this] { return now; };
    content.gold = [this] { return gold; };
    content.gems = [this] { return gems; };
    content.card = [this](const std::string& id, bool hero) -> std::optional<CardState> {
      const auto it = cards.find(id);
      // An unknown id gives no card rather than a default one.
      if (it == cards.end()) return std::nullopt;
      CardState c = it->second;
      // The caller's `hero` overrides the table's flag, so a test need not set it.
      c.isHero = hero;
      return c;
    };
    content.pieceCost = [this](const CardState&) { return pieceCost; };
    content.upgradeGold = [this](const CardState&) { return upgradeGold; };
    content.chestIcon = [](const std::string& id) { return "icon_" + id; };
    content.chestName = [](const std::string& id) { return "name_" + id; };
  }
  // `seconds` of frames.
  void Run(float seconds) { ui.driver->Step(static_cast<int>(seconds * 60 + 0.5f)); }

  mtd::test::UiWorld ui;
  core::User* user = nullptr;
  ShopContent content;
  // Epoch milliseconds, which stand still unless a test changes them: `Run` only steps frames.
  int64_t now = 1'800'000'000'000, gold = 0, gems = 0, upgradeGold = 100;
  int32_t pieceCost = 10;
  std::map<std::string, CardState> cards;
};

inline std::string Lower(std::string s) {
  // `std::tolower` is undefined for negative values, hence the `unsigned char`.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace menu::economy::testing
