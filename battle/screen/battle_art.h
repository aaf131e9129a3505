// Placeholder art made in code, under the names the screen asks for: unit
// cards as rounded tiles coloured by rarity (the kind's initials go on top
// as text), enemies as discs by class, the board's slots, paths and
// buttons. Baked once into the Runtime's sprite catalogue.
#pragma once

#include <string>

#include "battle/enemies/enemy.h"
#include "platform/base/math.h"

namespace platform::ui {
class SpriteCatalog;
}

namespace battle::screen {

inline constexpr platform::Color kBattleBackground{0.12f, 0.30f, 0.18f, 1};
inline constexpr platform::Color kPathColour{0.62f, 0.50f, 0.33f, 1};
inline constexpr platform::Color kSlotColour{0.08f, 0.18f, 0.11f, 1};
inline constexpr platform::Color kPanelColour{0.10f, 0.12f, 0.20f, 1};
inline constexpr platform::Color kSummonColour{0.96f, 0.62f, 0.10f, 1};
inline constexpr platform::Color kPowerUpColour{0.25f, 0.60f, 0.95f, 1};
inline constexpr platform::Color kHighlightColour{1.0f, 1.0f, 0.55f, 1};

// Card colour of a rarity value (0 common to 3 legendary; others common).
platform::Color RarityColour(int rarity);
platform::Color EnemyColour(enemies::Enemy::Kind kind);
// Sprite names.
std::string CardSprite(int rarity);
std::string EnemySprite(enemies::Enemy::Kind kind);
inline constexpr const char* kRoundSprite = "battle_round";
inline constexpr const char* kDiscSprite = "battle_disc";

// Adds the sprites to the catalogue (again only when missing).
void BakeBattleArt(platform::ui::SpriteCatalog& sprites);

}  // namespace battle::screen
