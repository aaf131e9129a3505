#include "battle/screen/battle_art.h"

#include "platform/ui/sprites.h"

namespace battle::screen {

namespace ui = platform::ui;
using platform::Color;

Color RarityColour(int rarity) {
  switch (rarity) {
    case 1: return {0.20f, 0.48f, 0.95f, 1};
    case 2: return {0.62f, 0.28f, 0.90f, 1};
    case 3: return {0.98f, 0.76f, 0.16f, 1};
    default: return {0.62f, 0.66f, 0.70f, 1};
  }
}

Color EnemyColour(enemies::Enemy::Kind kind) {
  switch (kind) {
    case enemies::Enemy::Kind::FastMonster: return {0.95f, 0.85f, 0.25f, 1};
    case enemies::Enemy::Kind::MiniBoss: return {0.90f, 0.45f, 0.15f, 1};
    case enemies::Enemy::Kind::Boss: return {0.85f, 0.10f, 0.15f, 1};
    default: return {0.80f, 0.20f, 0.25f, 1};
  }
}

std::string CardSprite(int rarity) { return "battle_card_" + std::to_string(rarity >= 0 && rarity <= 3 ? rarity : 0); }

std::string EnemySprite(enemies::Enemy::Kind kind) {
  switch (kind) {
    case enemies::Enemy::Kind::FastMonster: return "battle_enemy_fast";
    case enemies::Enemy::Kind::MiniBoss: return "battle_enemy_miniboss";
    case enemies::Enemy::Kind::Boss: return "battle_enemy_boss";
    default: return "battle_enemy_monster";
  }
}

void BakeBattleArt(ui::SpriteCatalog& sprites) {
  if (sprites.Has(kRoundSprite)) return;
  ui::AddRoundedSprite(sprites, kRoundSprite, 18, Color::white());
  sprites.AddSprite(kDiscSprite, ui::bake::Circle(64, Color::white()));
  for (int r = 0; r < 4; ++r) {
    const Color fill = RarityColour(r);
    ui::AddRoundedSprite(sprites, CardSprite(r), 16, fill, {0, 0, 0, 0.45f}, 4);
  }
  for (auto kind : {enemies::Enemy::Kind::Monster, enemies::Enemy::Kind::FastMonster, enemies::Enemy::Kind::MiniBoss,
                    enemies::Enemy::Kind::Boss}) {
    sprites.AddSprite(EnemySprite(kind), ui::bake::Circle(64, EnemyColour(kind), {0, 0, 0, 0.6f}, 4));
  }
  // Currency icons by amount: gold and gem discs, a thicker rim for more.
  const char* sizes[] = {"Small", "Pouch", "Bucket", "Barrel", "Vagon", "Mountain"};
  for (int i = 0; i < 6; ++i) {
    sprites.AddSprite(std::string("Gold") + sizes[i], ui::bake::Circle(64, {0.98f, 0.78f, 0.2f, 1}, {0.6f, 0.4f, 0, 1}, 2 + i));
    sprites.AddSprite(std::string("Gem") + sizes[i], ui::bake::Circle(64, {0.45f, 0.85f, 0.95f, 1}, {0.1f, 0.3f, 0.6f, 1}, 2 + i));
  }
}

}  // namespace battle::screen
