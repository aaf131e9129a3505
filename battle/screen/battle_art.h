// The battle's art. Pictures of content ids (units, heroes, enemies, bosses,
// chests, currencies, emojis, arena motifs, effect objects) come from the
// game's atlas (data/visuals/art, made from open icon sets), loaded into the
// Runtime's sprite catalogue under each id. What icons alone do not serve is
// composed here in code: the rarity frames, merge pips, faction badges,
// button and bar shapes and the board's ground and path textures. Without
// the atlas the placeholder shapes below draw instead: unit cards as rounded
// tiles coloured by rarity (the kind's initials go on top as text), enemies
// as discs by class.
#pragma once

#include <string>
#include <string_view>

#include "battle/enemies/enemy.h"
#include "platform/base/math.h"
#include "platform/ui/sprites.h"

namespace platform::ui {
class Button;
class Image;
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
// Composed in code (white-based where a colour tints them).
std::string FrameSprite(int rarity);    // a tile framed in the rarity's colour
std::string FactionBadge(std::string_view factionId);  // "" for an unknown faction
inline constexpr const char* kPipSprite = "art_pip";        // one merge level
inline constexpr const char* kButtonSprite = "art_button";  // glossy, tinted by the button's colour
inline constexpr const char* kBarSprite = "art_bar";        // the top bar and panels
inline constexpr const char* kPathSprite = "art_path";      // the path's stones
inline constexpr const char* kPedestalSprite = "art_pedestal";
inline constexpr const char* kBarBackSprite = "art_health_back";  // a health bar's trough
inline constexpr const char* kArtWhiteSprite = "art_white";       // plain fills beside the pictures
inline constexpr const char* kPlateSprite = "art_plate";           // a slot's plate, beside the pictures

// The claimed mark of the reward roads and rows: a green disc with a white
// tick, composed into the catalogue the first time it is asked for (the
// icon sets hold no tick). Returns its sprite name.
inline constexpr const char* kClaimedSprite = "art_claimed";
std::string ClaimedMark(platform::ui::SpriteCatalog& sprites);
// The same in the current Runtime's catalogue ("" without a Runtime).
std::string ClaimedMark();

// The menu's other drawn marks, where the icon sets hold no fitting picture;
// each is composed into the catalogue the first time it is asked for, as the
// claimed mark is:
//   Info     a blue disc with a white "i" (a currency's information)
//   Plus     a green disc with a white plus (a shortcut to buy more)
//   Lock     a padlock, white-based (a locked reward or step; its image's colour tints it)
//   LockBody, LockShackle   the padlock's two parts apart, for a lock whose shackle swings open
//   Medal    a medal disc with a rim and a ribbon notch, white-based (tinted gold, silver, bronze)
//   Coin     a rimmed disc, white-based (a tier's token, tinted silver or gold)
//   Step     a diamond, white-based (one upgrade step of a card; tinted by kind)
//   Advert   a purple disc with a white play triangle (an advert to watch)
//   Badge    a round disc with a darker rim, white-based (a count badge or pin; its colour tints it)
//   Avatar   a slate tile with a pale bust (a player whose avatar the art does not picture)
enum class MenuMark { Info, Plus, Lock, LockBody, LockShackle, Medal, Coin, Step, Advert, Badge, Avatar };
std::string MenuMarkSprite(platform::ui::SpriteCatalog& sprites, MenuMark mark);
// The same in the current Runtime's catalogue ("" without a Runtime).
std::string MenuMarkSprite(MenuMark mark);
// Draws a lettered button (an information "i", a "+") as `mark`: its image
// shows the mark untinted and its label goes blank.
void DrawAsMark(platform::ui::Button& button, MenuMark mark);
// Draws a count badge or pin as a round badge of its image's colour.
void DrawAsBadge(platform::ui::Image& image);

// Where the client finds the atlas, under the game's data folder.
inline constexpr const char* kArtCatalogue = "visuals/art/art_catalog.json";

// The group of a content id, from its prefix: "unit", "hero", "enemy",
// "boss", "chest", "emoji", "arena", "fx", "generic"; anything else is
// "currency" (gold, gems, keys, tokens).
std::string ArtGroupOf(std::string_view id);
// True once the atlas is in the catalogue.
bool ArtLoaded(const platform::ui::SpriteCatalog& sprites);
// The sprite of a content id: its own picture, else its group's generic
// picture (the first miss of each id is logged), else "" when no atlas is
// loaded (the caller draws its placeholder).
std::string ArtSprite(const platform::ui::SpriteCatalog& sprites, std::string_view id);
// The same from the current Runtime's catalogue.
std::string ArtSprite(std::string_view id);
// The picture of an avatar's icon name: an "avatar_<card>" shows the card it
// is named after; no name (an avatar the records do not hold), or no atlas,
// the drawn avatar mark ("" without a Runtime).
std::string AvatarArt(std::string_view icon);
// The sprite of an enemy template by the enemy's kind ("enemy_Monster", ...).
std::string EnemyArtId(enemies::Enemy::Kind kind);

// A board ground of `colour`, with soft blotches so it reads as a surface.
platform::ui::Pixels GroundTexture(platform::Color colour, int size = 256);

// Adds the sprites to the catalogue (again only when missing).
void BakeBattleArt(platform::ui::SpriteCatalog& sprites);

}  // namespace battle::screen
