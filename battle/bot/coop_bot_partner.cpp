/*
 * Builds the bot partner's five decks for a co-op match. Configured decks that are not PvP decks
 * are filtered by trophy range, padded to at least five, shuffled by random keys and turned from
 * card ids into the match's kind indexes. The results gather in local arrays and reach the manager
 * only after the last id has resolved, so a failed set-up leaves the manager unchanged, although
 * the random source has already advanced.
 */
#include "battle/bot/coop_bot_partner.h"

#include <algorithm>
#include <numeric>

#include "battle/bot/bot_deck_choice.h"

namespace battle::bot {

namespace {
int IndexIn(const std::vector<std::string>& ids, const std::string& id) {
  auto it = std::find(ids.begin(), ids.end(), id);
  return it == ids.end() ? -1 : static_cast<int>(it - ids.begin());
}
}  // namespace

std::vector<core::lobby::BotDeckSO> CoopBotCandidates(const core::lobby::BotSections& bots, int32_t userTrophy) {
  std::vector<core::lobby::BotDeckSO> c;
  for (const auto& d : bots.BotDecks) {
    if (!d.pvpDeck && d.minTrophy <= userTrophy && userTrophy <= d.maxTrophy) c.push_back(d);
  }
  const size_t n = c.size();
  if (n == 0 || n >= 5) return c;
  if (n >= 3) {
    // Three decks A B C become A B C A B; four become A B C D A.
    for (size_t i = 0; i < 5 - n; ++i) c.push_back(c[i]);
  } else if (n == 2) {
    c.push_back(c[0]);
    c.push_back(c[1]);
    c.push_back(c[0]);
  } else {
    for (int i = 0; i < 4; ++i) c.push_back(c[0]);
  }
  return c;
}

platform::Result<void> SetBotMatchMakingData(flow::BotCoOpGameManager& m, const core::lobby::BotSections& bots,
                                             int32_t userTrophy, platform::SeededRandom& random) {
  const auto candidates = CoopBotCandidates(bots, userTrophy);
  if (candidates.empty())
    return platform::Fail(kNoBotDeck, "no co-op bot deck for " + std::to_string(userTrophy) + " trophies");
  // Five distinct candidates in random order: a random key each, sorted
  // stably by key.
  std::vector<std::pair<int32_t, size_t>> keyed;
  // Padded copies get keys of their own, so the same deck can fill several of the five places.
  // With more than five candidates, those sorted after the fifth go unused.
  for (size_t i = 0; i < candidates.size(); ++i) keyed.push_back({random.Range(0, 2147483647), i});
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::array<std::vector<flow::BattleDeckElement>, 5> decks;
  std::array<flow::BattleDeckElement, 5> heroes;
  const auto& options = m.options();
  for (size_t k = 0; k < 5; ++k) {
    const auto& deck = candidates[keyed[k].second];
    for (const auto& card : deck.units) {
      const int kind = IndexIn(options.unitIds, card.id);
      if (kind < 0) return platform::Fail(kBotSetupFailed, "co-op bot deck " + deck.name + " names unknown unit " + card.id);
      decks[k].push_back({kind, card.id, std::max(1, card.rankLevel), 1});
    }
    const int hero = IndexIn(options.heroIds, deck.hero.id);
    if (hero < 0) return platform::Fail(kBotSetupFailed, "co-op bot deck " + deck.name + " names unknown hero " + deck.hero.id);
    heroes[k] = {hero, deck.hero.id, std::max(1, deck.hero.rankLevel), 1};
  }
  // This index counts in shuffled order, as `decks` and `heroes` do, so the candidate behind it is
  // reached through `keyed`.
  m.botSelectedDeckIndex = random.Range(0, 5);
  const auto& shown = candidates[keyed[static_cast<size_t>(m.botSelectedDeckIndex)].second];
  m.botDifficulty = static_cast<flow::BotDifficulty>(static_cast<int>(shown.botDifficulty));
  m.syncBotDeckName = shown.name;
  m.CoopBattleData(m.opponentName, decks, heroes, m.opponentAvatarID, shown.heroCooldownReduction);
  return {};
}

}  // namespace battle::bot
