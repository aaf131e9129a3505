/*
 * Connects a bot to the match manager. ManagerBotPort translates the bot's player indexes into the
 * match's and reads manager state, boards and optional scene sources with them.
 * ManagerBotSetupHost writes a chosen deck into the manager. It resolves the card ids before its
 * first write, so an unknown id aborts with the manager's fields untouched.
 */
#include "battle/bot/manager_bot_port.h"

namespace battle::bot {

// A `botPlayer` other than 0 is stored as 1, so P() either passes an index through or mirrors it:
// for bot 0, its own index 1 becomes the match's 0.
ManagerBotPort::ManagerBotPort(flow::BaseGameManager& manager, std::array<units::Board*, 2> boards,
                               std::array<flow::BoardPort*, 2> boardPorts, BotMatchSources sources, int botPlayer)
    : manager_(manager), boards_(boards), boardPorts_(boardPorts), sources_(std::move(sources)),
      botPlayer_(botPlayer == 0 ? 0 : 1) {}

void ManagerBotPort::SummonTutoUpdate(int playerIndex, int manaChange, int deckSlot) {
  if (sources_.tutorialSummon) sources_.tutorialSummon(P(playerIndex), manaChange, deckSlot);
}

void ManagerBotPort::SendBotEmoji(int emojiIndex) {
  // Goes out as the other player's emoji call, like a person's would.
  manager_.RpcEmojiClient(static_cast<uint8_t>(botPlayer_), static_cast<int16_t>(emojiIndex));
}

// The source, when set, takes precedence and receives the match's index. The manager's totals
// answer only for 0 and 1; other indexes give 0.
int ManagerBotPort::GetUserMergeCount(int p) const {
  p = P(p);
  if (sources_.mergeCount) return sources_.mergeCount(p);
  return p == 0 || p == 1 ? manager_.ServertotalMergeAmount[static_cast<size_t>(p)] : 0;
}

// Rebuilds the cached copy on each call, so a reference from an earlier call for the same side
// sees the new contents. Without a board port the power-up levels stay as the manager's deck has
// them.
const std::vector<flow::BattleDeckElement>& ManagerBotPort::BattleDeck(int p) const {
  const size_t i = P(p) == 0 ? 0 : 1;
  decks_[i] = i == 0 ? manager_.userBattleDeck : manager_.opponentBattleDeck;
  if (flow::BoardPort* port = boardPorts_[i]) {
    for (size_t slot = 0; slot < decks_[i].size() && slot < static_cast<size_t>(flow::DECK_SIZE); ++slot)
      decks_[i][slot].powerUpLevel = port->PowerUpLevel(static_cast<int>(slot));
  }
  return decks_[i];
}

}  // namespace battle::bot

#include <algorithm>

#include "core/event_logger.h"

namespace battle::bot {
namespace {

int IndexOfId(const std::vector<std::string>& ids, const std::string& id) {
  auto it = std::find(ids.begin(), ids.end(), id);
  return it == ids.end() ? -1 : static_cast<int>(it - ids.begin());
}

}  // namespace

void ManagerBotSetupHost::ApplyBotDeck(const BotDeckChoice& choice) {
  const auto& options = manager_.options();
  std::vector<flow::BattleDeckElement> units;
  for (const auto& card : choice.deck.units) {
    const int index = IndexOfId(options.unitIds, card.id);
    if (index < 0) {
      AbortMatchStart(platform::Fail(kBotSetupFailed, "bot deck " + choice.deck.name + " names unknown unit " + card.id));
      return;
    }
    units.push_back(flow::BattleDeckElement{index, card.id, card.rankLevel, 1});
  }
  const int heroIndex = IndexOfId(options.heroIds, choice.deck.hero.id);
  if (heroIndex < 0) {
    AbortMatchStart(
        platform::Fail(kBotSetupFailed, "bot deck " + choice.deck.name + " names unknown hero " + choice.deck.hero.id));
    return;
  }
  manager_.botDifficulty = static_cast<flow::BotDifficulty>(static_cast<int>(choice.deck.botDifficulty));
  manager_.syncBotDeckName = choice.deck.name;
  manager_.opponentHeroSpellCooldownReduction = choice.deck.heroCooldownReduction;
  // An empty id leaves the manager's current LeaderBotId in place.
  if (!choice.leaderBotId.empty()) manager_.LeaderBotId = choice.leaderBotId;
  const std::string name = choice.opponentName.value_or(botName_);
  int32_t avatar = 0;
  // An avatar given by the choice wins and costs no random draw. Without one, the avatar list
  // decides, and an empty list leaves avatar 0.
  if (choice.opponentAvatarId) {
    avatar = *choice.opponentAvatarId;
  } else if (!avatars_.empty()) {
    avatar = GetRandomAvatarIDFromDeck(
        choice.deck, options.arenaIndex, avatars_, [&](const std::string& id) { return IndexOfId(options.unitIds, id); },
        [&](const std::string& id) { return IndexOfId(options.heroIds, id); },
        avatarRandom_ ? *avatarRandom_ : manager_.runtime().random());
  }
  manager_.SetBattleData(name, units, flow::BattleDeckElement{heroIndex, choice.deck.hero.id, choice.deck.hero.rankLevel, 1},
                         avatar, choice.deck.heroCooldownReduction);
}

}  // namespace battle::bot
