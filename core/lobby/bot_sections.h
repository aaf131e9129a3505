// The bot's sections of the lobby configuration: the bot decks ("bot_decks"),
// the game-mode event decks ("game_mode_decks") and the conditions under
// which a bot match is played against a leader bot
// ("leaderbot_system_config"). A deck record that cannot be read is left out
// with an error naming its path; the other records still load.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/enums.h"
#include "core/lobby/battle_records.h"
#include "platform/base/result.h"

namespace core::lobby {

// Error code of every problem found in these sections.
inline constexpr const char* kBotSectionError = "lobby.bot_sections";

// Which reader's rules apply. The two differ only for event decks: the match
// server keeps a win bound of 0 as it is and reads "event_type" (0 or absent
// meaning the challenge event); the phone reads a win bound of 0 as no bound
// and ignores "event_type". Event decks are chosen on the match server only.
enum class BotDeckReader { MatchServer, Phone };

struct BotSections {
  std::vector<BotDeckSO> BotDecks;
  std::vector<BotDeckSO> GameModeBotDecks;
  // In the configuration's order.
  std::vector<LeaderBotMatchingCondition> leaderBotMatchingConditions;
  std::vector<platform::Error> errors;

  // Reads the three sections of a lobby document; absent sections stay empty.
  static BotSections Read(const nlohmann::ordered_json& document,
                          BotDeckReader reader = BotDeckReader::MatchServer);
  // Each reads one section's value into these tables.
  void ReadBotDecks(const nlohmann::ordered_json& section);
  void ReadGameModeDecks(const nlohmann::ordered_json& section, BotDeckReader reader);
  void ReadLeaderBotSystemConfig(const nlohmann::ordered_json& section);
};

}  // namespace core::lobby
