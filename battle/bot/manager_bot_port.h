// The bot's port onto the match server's match manager: the manager's bot
// operations, synchronised state and decks, the two boards, and what the
// enemies and buffs of the match report (given as sources, since those
// pieces are wired by the match scene).
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "battle/bot/bot_match_port.h"
#include "battle/flow/base_game_manager.h"

namespace battle::bot {

// What the match scene reports to the bot besides the manager; every source
// may be empty (nothing: 0, false).
struct BotMatchSources {
  std::function<int(int playerIndex)> enemyCount;
  std::function<float(int playerIndex)> enemyCompletion;
  std::function<std::optional<platform::Vector3>(int playerIndex)> leadingEnemyPosition;
  std::function<int(int playerIndex)> mergeCount;
  std::function<int()> firstPlayerTrophy;
  std::function<bool(const units::Unit&)> hasChameleonBuff;
  std::function<bool(const units::Unit&)> hasNurseBuff;
  std::function<bool(const units::Unit&)> hasClockDebuff;
  std::function<bool(int playerIndex)> emoteShown;
  // The scripted tutorial summon of a deck slot.
  std::function<void(int playerIndex, int manaChange, int deckSlot)> tutorialSummon;
};

// The bot sees itself as player 1 (BotManager::botUserIndex). With
// `botPlayer` 0 the port mirrors every player index, so a second bot can play
// player 0's board in a bot-against-bot match; sources and boards are always
// given in the match's own player order.
class ManagerBotPort : public BotMatchPort {
 public:
  // `boards`: the two players' boards; `boardPorts`: the same boards' unit
  // managers as the match manager drives them (power-up levels).
  ManagerBotPort(flow::BaseGameManager& manager, std::array<units::Board*, 2> boards,
                 std::array<flow::BoardPort*, 2> boardPorts, BotMatchSources sources = {}, int botPlayer = 1);

  bool BotSummon(int botIndex, bool canSummon) override { return Count(manager_.BotSummon(P(botIndex), canSummon)); }
  bool BotMerge(int botIndex, units::Unit& dragged, units::Unit& target) override {
    return Count(manager_.BotMerge(P(botIndex), &dragged, &target));
  }
  bool BotHackedMerge(int botIndex, units::Unit& dragged, units::Unit& target) override {
    return Count(manager_.BotHackedMerge(P(botIndex), &dragged, &target));
  }
  bool BotUpgrade(int botIndex, int deckSlot) override { return Count(manager_.BotUpgrade(P(botIndex), deckSlot)); }
  void BotHeroSpell(int botIndex) override {
    manager_.BotHeroSpell(P(botIndex));
    Count(true);
  }
  int64_t ActionCount() const override { return actions_; }
  void SummonTutoUpdate(int playerIndex, int manaChange, int deckSlot) override;
  void SendBotEmoji(int emojiIndex) override;

  bool IsPlaying() const override { return manager_.IsPlaying.Get(); }
  core::BotDifficulty botDifficulty() const override {
    return difficulty_ ? *difficulty_ : static_cast<core::BotDifficulty>(static_cast<int>(manager_.botDifficulty));
  }
  // The difficulty this bot plays at in place of the match's (a bot on
  // player 0's board plays its own deck's difficulty).
  void SetDifficulty(core::BotDifficulty difficulty) { difficulty_ = difficulty; }
  int currentBossIndex() const override { return manager_.currentBossIndex.Get(); }
  bool IsBossPhase() const override { return manager_.GetIsBossPhase(); }
  int PlayerMana(int p) const override { return At(manager_.PlayerMana, P(p)); }
  int PlayerSummonCost(int p) const override { return At(manager_.PlayerSummonCost, P(p)); }
  int PlayerHealth(int p) const override { return At(manager_.PlayerHealths, P(p)); }
  int GetUserMergeCount(int p) const override;
  bool IsHeroSpellEnabled(int p) const override { return manager_.HeroSpellEnabled(P(p)); }
  int FirstPlayerTrophy() const override { return sources_.firstPlayerTrophy ? sources_.firstPlayerTrophy() : 0; }
  int ArenaIndex() const override { return manager_.options().arenaIndex; }
  bool IsCoOpGamePlay() const override { return manager_.IsCoop(); }
  bool IsEmoteShown(int p) const override { return sources_.emoteShown && sources_.emoteShown(P(p)); }
  const std::vector<flow::BattleDeckElement>& BattleDeck(int p) const override;
  const flow::BattleDeckElement& BattleHero(int p) const override {
    return P(p) == 0 ? manager_.userBattleHero : manager_.opponentBattleHero;
  }
  units::Board& BoardOf(int p) override { return *boards_[P(p) == 0 ? 0 : 1]; }
  int EnemyCount(int p) const override { return sources_.enemyCount ? sources_.enemyCount(P(p)) : 0; }
  float EnemyCompletion(int p) const override { return sources_.enemyCompletion ? sources_.enemyCompletion(P(p)) : 0; }
  std::optional<platform::Vector3> LeadingEnemyPosition(int p) const override {
    return sources_.leadingEnemyPosition ? sources_.leadingEnemyPosition(P(p)) : std::nullopt;
  }
  bool HasChameleonBuff(const units::Unit& u) const override {
    return sources_.hasChameleonBuff && sources_.hasChameleonBuff(u);
  }
  bool HasNurseBuff(const units::Unit& u) const override { return sources_.hasNurseBuff && sources_.hasNurseBuff(u); }
  bool HasClockDebuff(const units::Unit& u) const override {
    return sources_.hasClockDebuff && sources_.hasClockDebuff(u);
  }

 private:
  bool Count(bool taken) {
    if (taken) ++actions_;
    return taken;
  }
  // The match's player index of the bot's view of player `p`.
  int P(int p) const { return botPlayer_ == 1 ? p : 1 - p; }
  template <class List>
  static int At(const List& list, int p) {
    return p >= 0 && static_cast<size_t>(p) < list.size() ? list[static_cast<size_t>(p)] : 0;
  }

  flow::BaseGameManager& manager_;
  std::array<units::Board*, 2> boards_;
  std::array<flow::BoardPort*, 2> boardPorts_;
  BotMatchSources sources_;
  int botPlayer_;
  std::optional<core::BotDifficulty> difficulty_;
  int64_t actions_ = 0;
  // The decks with the boards' live power-up levels.
  mutable std::array<std::vector<flow::BattleDeckElement>, 2> decks_;
};

}  // namespace battle::bot

#include "battle/bot/bot_deck_choice.h"

namespace battle::bot {

// Applies a bot deck choice to the match manager (difficulty, deck name,
// hero cooldown reduction, leader bot id, the battle data). Card ids become
// kind indexes through the content tables; an id the tables do not know
// fails the set-up. A failed choice goes to `onAbort`, which ends the hosted
// session and tells the player's client.
class ManagerBotSetupHost : public BotMatchSetupHost {
 public:
  // `avatars`: the avatar list the bot's avatar is drawn from (with the
  // arena index of the match), from `avatarRandom` or, without one, the
  // engine's general random source.
  ManagerBotSetupHost(flow::BaseGameManager& manager, std::string botName,
                      std::function<void(const platform::Error&)> onAbort, std::vector<BotAvatar> avatars = {},
                      platform::SeededRandom* avatarRandom = nullptr)
      : manager_(manager),
        botName_(std::move(botName)),
        onAbort_(std::move(onAbort)),
        avatars_(std::move(avatars)),
        avatarRandom_(avatarRandom) {}

  void ApplyBotDeck(const BotDeckChoice& choice) override;
  void AbortMatchStart(const platform::Error& error) override {
    if (onAbort_) onAbort_(error);
  }

 private:
  flow::BaseGameManager& manager_;
  std::string botName_;
  std::function<void(const platform::Error&)> onAbort_;
  std::vector<BotAvatar> avatars_;
  platform::SeededRandom* avatarRandom_;
};

}  // namespace battle::bot
