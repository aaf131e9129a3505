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
#include "platform/base/result.h"

namespace core::lobby {

// Error code of every problem found in these sections.
inline constexpr const char* kBotSectionError = "lobby.bot_sections";

// One card of a bot deck: the content id and card level from the
// configuration; `index` (the kind) and `powerUpLevel` are filled by whoever
// turns the deck into a battle deck.
struct BotDeckElement {
  std::string id;
  int32_t rankLevel = 0;
  int32_t index = 0;
  int32_t powerUpLevel = 0;

  bool operator==(const BotDeckElement&) const = default;
};

// One bot deck: five units and a hero with card levels, when it may be
// chosen, and the bot's play settings that come with it.
struct BotDeckSO {
  std::array<BotDeckElement, 5> units{};
  BotDeckElement hero;
  std::string name;
  bool pvpDeck = false;
  // Player trophies for which the deck may be chosen (both ends included).
  int32_t minTrophy = std::numeric_limits<int32_t>::min();
  int32_t maxTrophy = std::numeric_limits<int32_t>::max();
  // Player event win counts for which an event deck may be chosen.
  int32_t minWin = 0;
  int32_t maxWin = 0;
  float minActionTime = 3;
  float maxActionTime = 5;
  BotDifficulty botDifficulty = BotDifficulty::Beginner;
  int32_t heroCooldownReduction = 0;
  DeckEventType eventType = DeckEventType::NotSelected;
  // Reserved for leader bots: never chosen by the trophy range.
  bool isLeaderBotDeck = false;

  bool operator==(const BotDeckSO&) const = default;
};

// One condition of the leader-bot roll; a threshold of 0 means any.
struct LeaderBotMatchingCondition {
  float WinRate = 0;
  int32_t Trophy = 0;
  int32_t WinStreak = 0;
  float Probability = 0;  // percent

  bool operator==(const LeaderBotMatchingCondition&) const = default;
};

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
