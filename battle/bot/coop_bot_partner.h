// The bot partner of a co-op match: its five decks from the configuration's
// co-op bot decks in the player's trophy range, and the one it shows first.
#pragma once

#include "battle/flow/coop_game_managers.h"
#include "core/lobby/bot_sections.h"
#include "platform/base/random.h"
#include "platform/base/result.h"

namespace battle::bot {

// The candidates (co-op decks whose trophy range holds `userTrophy`) padded
// to at least five: three or four get their first ones appended, two become
// first, second, first, one is repeated four times.
std::vector<core::lobby::BotDeckSO> CoopBotCandidates(const core::lobby::BotSections& bots, int32_t userTrophy);

// Fills the manager's bot-partner decks, heroes, shown deck, difficulty and
// deck name; fails (nothing changed) when no co-op deck matches or a card is
// unknown to the match.
platform::Result<void> SetBotMatchMakingData(flow::BotCoOpGameManager& manager, const core::lobby::BotSections& bots,
                                             int32_t userTrophy, platform::SeededRandom& random);

}  // namespace battle::bot
