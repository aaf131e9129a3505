// A match's content from an applied lobby configuration: the units and
// heroes of its document, and the spawner, bosses, arena modifiers and bot
// decks of its tables, in place of the copies read from data/lobby/ (the
// enemy files stay the data folder's). The main job's bot match and the
// hosted match server (from its configuration copy) play by it.
#pragma once

#include <nlohmann/json.hpp>

#include "backend/lobby/lobby_tables.h"
#include "battle/bot/bot_match.h"
#include "platform/base/result.h"

namespace backend::lobby {

platform::Result<void> UseAppliedConfiguration(battle::bot::BotMatchContent& content, const nlohmann::ordered_json& document,
                                               const LobbyTables& tables);

}  // namespace backend::lobby
