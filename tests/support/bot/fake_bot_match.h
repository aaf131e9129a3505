// A scripted match for the bot: two boards of real unit objects in a stepped
// Runtime, match values the test sets, and a record of every bot operation.
// With `applyActions` the operations also change the boards, mana and
// power-up levels in a simple way (summon onto the first free slot, merge
// raises the target's level), enough to play the bot for minutes.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "battle/bot/bot_manager.h"
#include "battle/bot/bot_match_port.h"
#include "battle/flow/match_types.h"
#include "platform/engine/runtime.h"
#include "tests/support/units/board_fixture.h"
#include "tests/support/units/recording_random.h"

namespace battle::bot::testing {

struct RecordedMerge {
  int draggedTower;
  int targetTower;
  bool operator==(const RecordedMerge&) const = default;
};

class FakeBotMatch : public BotMatchPort {
 public:
  FakeBotMatch();

  // Loads a unit into (x, y) of `player`'s board and occupies the slot (the
  // list order is the order of these calls). `dps` gives an attack of that
  // many damage per second; non-damage kinds pass a type.
  units::Unit& Place(int player, int x, int y, int kind, int level = 1, float dps = 10,
                     core::UnitType type = core::UnitType::Damage);
  void Clear(int player);
  // Sets a player's deck from kinds (card level `rank`, power-up level 1).
  void SetDeck(int player, std::vector<int> kinds, int rank = 1, int hero = 0);

  // ---- BotMatchPort ----
  bool BotSummon(int botIndex, bool canSummon) override;
  bool BotMerge(int botIndex, units::Unit& dragged, units::Unit& target) override;
  bool BotHackedMerge(int botIndex, units::Unit& dragged, units::Unit& target) override {
    hackedMerges.push_back({dragged.TowerIndex(), target.TowerIndex()});
    return !refuseMerges;
  }
  bool BotUpgrade(int botIndex, int deckSlot) override;
  void BotHeroSpell(int botIndex) override { ++heroSpells; }
  void SummonTutoUpdate(int playerIndex, int manaChange, int deckSlot) override { tutoSummons.push_back(deckSlot); }
  void SendBotEmoji(int emojiIndex) override { emojis.push_back(emojiIndex); }
  bool IsPlaying() const override { return playing; }
  core::BotDifficulty botDifficulty() const override { return difficulty; }
  int currentBossIndex() const override { return bossIndex; }
  bool IsBossPhase() const override { return bossPhase; }
  int PlayerMana(int p) const override { return mana[p]; }
  int PlayerSummonCost(int p) const override { return summonCost[p]; }
  int PlayerHealth(int p) const override { return health[p]; }
  int GetUserMergeCount(int p) const override { return mergeCount[p]; }
  bool IsHeroSpellEnabled(int p) const override { return heroEnabled; }
  int FirstPlayerTrophy() const override { return trophy; }
  int ArenaIndex() const override { return arena; }
  bool IsCoOpGamePlay() const override { return coop; }
  const std::vector<flow::BattleDeckElement>& BattleDeck(int p) const override { return decks[p]; }
  const flow::BattleDeckElement& BattleHero(int p) const override { return heroes[p]; }
  units::Board& BoardOf(int p) override { return *boards[p]; }
  int EnemyCount(int p) const override { return enemies[p]; }
  float EnemyCompletion(int p) const override { return completion[p]; }
  bool HasChameleonBuff(const units::Unit& u) const override;
  bool HasNurseBuff(const units::Unit& u) const override;
  bool HasClockDebuff(const units::Unit& u) const override;

  // Steps the Runtime by `seconds` in frames of 1/30 s.
  void Advance(double seconds);

  platform::engine::Runtime runtime;
  platform::engine::Runtime::Scope scope;
  units::testing::RecordingRandom random;
  std::array<std::unique_ptr<units::testing::UnitObjects>, 2> objects;
  std::array<std::unique_ptr<units::Board>, 2> boards;

  bool applyActions = false;
  // With refuseMerges every merge is turned down (recorded all the same).
  bool refuseMerges = false;
  bool playing = true;
  core::BotDifficulty difficulty = core::BotDifficulty::Normal;
  int bossIndex = 0;
  bool bossPhase = false;
  std::array<int, 2> mana{100, 100}, summonCost{10, 10}, health{5, 5}, mergeCount{0, 0}, enemies{0, 0};
  std::array<float, 2> completion{0, 0};
  bool heroEnabled = false;
  int trophy = 1000;
  int arena = 0;
  bool coop = false;
  std::array<std::vector<flow::BattleDeckElement>, 2> decks;
  std::array<flow::BattleDeckElement, 2> heroes;
  std::vector<const units::Unit*> chameleonBuffed, nurseBuffed, clockDebuffed;

  // What the bot asked for.
  int summonsAsked = 0, summonsRefused = 0, heroSpells = 0;
  std::vector<RecordedMerge> merges, hackedMerges;
  std::vector<int> upgrades;
  std::vector<int> tutoSummons;
  std::vector<int> emojis;
  // Board actions per decision tick can be checked against this count.
  int BoardActions() const { return summonsAsked + static_cast<int>(merges.size()) + static_cast<int>(hackedMerges.size()) +
                                  static_cast<int>(upgrades.size()); }
};

// Loads a unit of `kind` into (x, y) and occupies the slot when it is free;
// `dps` damage per second from a fixed attack.
units::Unit& PlaceUnit(units::Board& board, int x, int y, int kind, int level, float dps,
                       core::UnitType type = core::UnitType::Damage);

// A unit manager as the match manager drives it, over a real board: summons
// go to a free slot in turn with the deck's kinds in turn, merges raise the
// target, power-ups count per deck slot.
class UnitsBoardPort : public flow::BoardPort {
 public:
  explicit UnitsBoardPort(bool userTower);
  bool IsBoardFull() const override { return board.IsBoardFull(); }
  void GenerateUnit(bool nextUnit, bool heroSummon, bool destroyed) override;
  bool TryMergeUnits(int fromX, int fromY, int toX, int toY) override;
  int PowerUpLevel(int deckSlot) const override { return levels.at(static_cast<size_t>(deckSlot)); }
  int UpgradeUnit(int deckSlot) override { return ++levels.at(static_cast<size_t>(deckSlot)); }
  void SetBattleDeck(const std::vector<flow::BattleDeckElement>& d, const flow::BattleDeckElement&) override {
    deck = d;
  }

  units::testing::RecordingRandom random;
  units::testing::UnitObjects objects;
  units::Board board;
  std::vector<flow::BattleDeckElement> deck;
  std::array<int, 5> levels{1, 1, 1, 1, 1};
  int generated = 0, merged = 0;
};

// A bot on its own object, wired to `match`.
BotManager* AddBot(FakeBotMatch& match);

}  // namespace battle::bot::testing
