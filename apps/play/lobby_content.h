// The bot match's content from the lobby configuration the session applied:
// the units and heroes of its document, and the spawner, bosses, arena
// modifiers and bot decks of its tables, in place of the copies read from
// data/lobby/ (the enemy files stay the data folder's).
#pragma once

#include <nlohmann/json.hpp>

#include "backend/lobby/lobby_tables.h"
#include "battle/bot/bot_match.h"
#include "platform/base/result.h"

namespace play {

platform::Result<void> UseAppliedConfiguration(battle::bot::BotMatchContent& content, const nlohmann::json& document,
                                               const backend::lobby::LobbyTables& tables);

}  // namespace play
