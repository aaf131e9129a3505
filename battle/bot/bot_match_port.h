// What the bot reads of its match and the operations it acts through: the
// match manager's bot operations (summon, merge, hacked merge, power-up, hero
// spell, the tutorial summon), the two boards, the decks, mana, merges, enemies and the
// emote remote call. The bot never sends network commands. The match
// manager's adapter implements this on the hosting process; tests use a
// scripted double.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "battle/flow/battle_deck.h"
#include "battle/units/board.h"
#include "battle/units/unit.h"
#include "core/enums.h"

namespace battle::bot {

class BotMatchPort {
 public:
  virtual ~BotMatchPort() = default;

  // ---- bot operations; each may refuse without effect ----
  // True when a summon was attempted (also on a full board); false when
  // refused (`canSummon` clear, mana short of the summon cost).
  virtual bool BotSummon(int botIndex, bool canSummon) = 0;
  // True when the board took the merge; false: refused, nothing changed.
  virtual bool BotMerge(int botIndex, units::Unit& dragged, units::Unit& target) = 0;
  // The same, only when one of the two is hacked and without the golden and
  // Chameleon exemption.
  virtual bool BotHackedMerge(int botIndex, units::Unit& dragged, units::Unit& target) = 0;
  // True when a power-up was performed or requested.
  virtual bool BotUpgrade(int botIndex, int deckSlot) = 0;
  virtual void BotHeroSpell(int botIndex) = 0;
  // The scripted summon of the first tutorial match: the kind of `deckSlot`.
  virtual void SummonTutoUpdate(int playerIndex, int manaChange, int deckSlot) = 0;
  // The opponent's emoji remote call carrying the bot's emote; nothing when
  // player 0 has no player object.
  virtual void SendBotEmoji(int emojiIndex) = 0;

  // Board actions the match has carried out for this bot so far (summons,
  // merges and power-ups taken, hero spells); 0 where nobody counts.
  virtual int64_t ActionCount() const { return 0; }

  // ---- match values ----
  virtual bool IsPlaying() const = 0;
  virtual core::BotDifficulty botDifficulty() const = 0;
  virtual int currentBossIndex() const = 0;
  virtual bool IsBossPhase() const = 0;
  virtual int PlayerMana(int playerIndex) const = 0;
  virtual int PlayerSummonCost(int playerIndex) const = 0;
  virtual int PlayerHealth(int playerIndex) const = 0;
  virtual int GetUserMergeCount(int playerIndex) const = 0;
  virtual bool IsHeroSpellEnabled(int playerIndex) const = 0;
  // Trophies of the match's first server player (the person).
  virtual int FirstPlayerTrophy() const = 0;
  virtual int ArenaIndex() const = 0;
  virtual bool IsCoOpGamePlay() const = 0;
  // The emoji display shows an emote on that player's side.
  virtual bool IsEmoteShown(int playerIndex) const { return false; }

  // ---- decks and boards ----
  virtual const std::vector<flow::BattleDeckElement>& BattleDeck(int playerIndex) const = 0;
  virtual const flow::BattleDeckElement& BattleHero(int playerIndex) const = 0;
  virtual units::Board& BoardOf(int playerIndex) = 0;

  // ---- enemies ----
  virtual int EnemyCount(int playerIndex) const = 0;
  // The elapsed path fraction (0 to 1) of that player's furthest enemy.
  virtual float EnemyCompletion(int playerIndex) const = 0;
  // Where that player's leading enemy (the furthest along its path) stands;
  // none without enemies.
  virtual std::optional<platform::Vector3> LeadingEnemyPosition(int playerIndex) const { return std::nullopt; }

  // ---- unit buffs ----
  virtual bool HasChameleonBuff(const units::Unit& unit) const = 0;
  virtual bool HasNurseBuff(const units::Unit& unit) const = 0;
  // The unit's buffs hold a Clock's slow-down.
  virtual bool HasClockDebuff(const units::Unit& unit) const { return false; }
};

}  // namespace battle::bot
