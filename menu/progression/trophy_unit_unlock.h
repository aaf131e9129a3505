// An arena block's contents on the trophy road: the arena's modifier pool
// (or the league's shuffle) and the unit and hero cards that unlock at the
// arena's trophies, in up to three rows. The block gives up the height its
// contents do not fill. TrophyArenaUnitUnlock is one card of it, also shown
// by the arena progress popup.
//
// Objects under the block: "ArenaInfo" ("Header", "PoolText",
// "Modifier<i>", "Spacer"), "Contents" with "Row1" .. "Row3" holding
// "Card<i>" entries (with "LegendaryFrame"), and "Tooltip".
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/services/content.h"

namespace platform::engine {
class GameObject;
}
namespace platform::ui {
class Image;
class RectTransform;
class Text;
}  // namespace platform::ui
namespace battle::screen {
class Tooltip;
}

namespace menu::progression {

class TrophyArenaUnitUnlock {
 public:
  static constexpr float kSize = 200;
  TrophyArenaUnitUnlock(platform::ui::RectTransform& row, int32_t at);
  // The card's rendered image, the legendary frame of its kind when
  // legendary; a tap opens the card's information.
  void InitializeUnitUnlock(int32_t modelIndex, bool isLegendary, bool isUnit);

  platform::engine::GameObject* root = nullptr;
  platform::ui::Image *image = nullptr, *legendaryFrame = nullptr;
  int32_t modelIndex = -1;
  bool isUnit = true;
};

class TrophyUnitUnlock {
 public:
  static constexpr float rowHeight = 233.6881f, modifierIconHeight = 300, kEmptyHeight = 824;
  // The contents' full height: the modifier area and the card area.
  static constexpr float kFullHeight = modifierIconHeight + kEmptyHeight;
  static constexpr int kCardsPerRow = 4;
  // The modifier icons' row: icons up to 140 wide, narrower for a pool too
  // large to fit them at that size.
  static constexpr float kModifierRowWidth = 860, kModifierIconSize = 140, kModifierGap = 30;

  // Built at the block's top, below its `top` offset.
  TrophyUnitUnlock(platform::ui::RectTransform& block, float top);
  // Fills the contents for the arena of `reward` at `trophyCount`; returns
  // the height the block gives up.
  float InstantiateTrophyUnitUnlock(const core::TrophyReward& reward, int32_t trophyCount, int32_t arenaNumber);
  void OpenArenaInfoTooltip(platform::ui::RectTransform& rect, const std::string& description,
                            const std::string& heading);

  const std::vector<std::unique_ptr<TrophyArenaUnitUnlock>>& cards() const { return cards_; }
  // The cards of row 1 .. 3, in placing order.
  std::vector<int32_t> RowCards(int row) const;
  platform::ui::Text* poolText() const { return poolText_; }
  bool modifierAreaShown() const;
  int modifiersShown() const;

 private:
  platform::engine::GameObject *contents_ = nullptr, *arenaInfo_ = nullptr, *header_ = nullptr, *spacer_ = nullptr;
  platform::ui::Text* poolText_ = nullptr;
  // The modifier icon `i`, made on first need.
  platform::ui::Image& ModifierImage(size_t i);
  // Lays the first `count` icons out in one centred row.
  void PlaceModifiers(size_t count);
  std::vector<platform::ui::Image*> modifiers_;
  platform::ui::RectTransform* info_ = nullptr;
  std::array<platform::ui::RectTransform*, 3> rows_{};
  std::vector<std::unique_ptr<TrophyArenaUnitUnlock>> cards_;
  std::array<std::vector<int32_t>, 3> rowCards_;
  battle::screen::Tooltip* tooltip_ = nullptr;
  float top_ = 0;
};

}  // namespace menu::progression
