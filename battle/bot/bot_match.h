// A whole bot-against-bot match on the real simulation, headless: a match
// server Runtime with its network layer (no clients), the match scene (both
// boards, the enemies, the attacks) built from the game's data, the bot match
// manager set up by the bot deck choice for player 1 and a second bot deck for
// player 0, and one BotManager on each board. Used by the play app and the
// simulation tool.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "battle/flow/match_scene.h"
#include "core/enums.h"
#include "core/lobby/battle_tables.h"
#include "core/lobby/bot_sections.h"
#include "core/lobby/menu_records.h"
#include "platform/base/result.h"
#include "platform/engine/runtime.h"

namespace battle::bot {

// Everything a bot match reads from the data folder; read once, shared by
// every match of the process (matches only read it).
struct BotMatchContent {
  flow::MatchContent match;
  core::lobby::BotSections bots;

  // The match content under `dataFolder`, with the bot sections of
  // lobby/lobby_config.json; what the bot sections could not read joins
  // `match.errors`. Fails when no bot deck is left, listing why.
  static platform::Result<BotMatchContent> Load(const std::string& dataFolder);

  // Plays an applied lobby configuration in place of the data folder's: the
  // units and heroes as the section writers read them from `document` (not
  // parsed again), the spawner, co-op waves, bosses, arena modifiers and bot
  // decks of the battle half, and the end screen's chests and passive events
  // of the menu half. The enemy templates, pool profiles and avatars stay as
  // they are. Fails, changing nothing, when the document is not an object
  // or the tables hold no bot deck.
  platform::Result<void> UseAppliedConfiguration(const nlohmann::ordered_json& document,
                                                 const core::lobby::BattleTables& battle,
                                                 const core::lobby::LobbyMenuTables& menu);
};

// What the summary line shows, taken from the match server's manager.
struct BotMatchStatus {
  double seconds = 0;  // simulated, since the match started
  int wave = 0;
  bool bossPhase = false;
  std::array<int, 2> lives{0, 0};
  std::array<int, 2> mana{0, 0};
  std::array<int, 2> units{0, 0};
  std::array<int, 2> enemiesDone{0, 0};  // killed or leaked
  std::array<int, 2> leaks{0, 0};
  std::array<int, 2> enemies{0, 0};          // on the path now
  std::array<float, 2> completion{0, 0};     // of the furthest enemy, 0 to 1
  // The engine's shared random generator was drawn from since the match
  // started. In a mirrored match nothing of the game should draw from it
  // but the two kinds of draw the game makes there on purpose: the board
  // that gets the Mana Blocker tile and Boxer's attack animation; sides that
  // part after such a draw may part for that reason.
  bool sharedRandomDrawn = false;
};

// Where the two sides of `s` differ, as one line naming both sides' values;
// empty when they are equal (what a mirrored match keeps while it is fair).
std::string SideDifference(const BotMatchStatus& s);

struct BotMatchOptions {
  // Seeds the Runtime's general random source (both bots' draws, the deck
  // choices) and the match seed: the same seed plays the same match.
  int32_t seed = 1;
  int arenaIndex = 0;
  // Trophies the deck choice reads for both sides; drawn from the seed in
  // [0, 4000) when empty.
  std::optional<int32_t> trophy;
  // Player 1 plays player 0's deck (the bot set-up applies that choice).
  bool sameDeck = false;
  // A mirrored match: the same deck, both players' streams seeded alike and
  // each bot with its own random source seeded alike, so every difference
  // between the sides is one the game makes. The game itself draws the
  // Mana Blocker board and Boxer's attack animation from the engine's shared
  // generator (see BotMatchStatus::sharedRandomDrawn).
  bool mirrored = false;
  // Each side's bot deck by name and its difficulty, in place of the deck
  // choice (empty name: chosen as usual; no difficulty: the deck's own).
  // Unknown names fail the set-up.
  std::array<std::string, 2> decks;
  std::array<std::optional<core::BotDifficulty>, 2> difficulties;
  // A co-op match: player 0's bot with a bot partner (the server's co-op
  // partner with its five co-op decks) through the deck selection and the
  // co-op waves to the final boss or the first leak.
  bool coop = false;
  // Stepped clock (frames of `frameSeconds`), or the real clock paced to
  // `frameRate` frames a second through `frameClock` (null: the process's
  // steady clock).
  bool realClock = false;
  float frameSeconds = 1.0f / 30.0f;
  int frameRate = 30;
  std::shared_ptr<platform::engine::FrameClock> frameClock;
  float fixedDeltaTime = 0.02f;
  // A match still running after this many simulated seconds ends without a
  // winner (reported as such).
  double timeLimit = 3600;
  // Called about every `statusInterval` simulated seconds while it plays.
  double statusInterval = 1.0;
  std::function<void(const BotMatchStatus&)> onStatus;
};

struct BotMatchResult {
  bool finished = false;  // false: the time limit ended it
  // Co-op: the wave reached, the final boss's health left (0: destroyed)
  // and player 0's keys.
  int coopWave = 0;
  int finalBossHp = 0;
  int keys = 0;
  int waveEnds = 0;
  bool finalBossKilled = false;
  int winner = -1;        // 0 or 1; -1 without a winner
  double seconds = 0;     // simulated, from the match start to its end
  int64_t frames = 0;
  BotMatchStatus last;
  std::array<std::string, 2> decks;
  std::array<int, 2> difficulties{0, 0};
  // Each side's bot: decision ticks run and the most board actions the match
  // took in one of them.
  std::array<int64_t, 2> botTicks{0, 0};
  std::array<int64_t, 2> mostActionsInTick{0, 0};
};

// A matched player's record from a bot deck, marked as played by a bot: its
// cards as kind indexes of the match's unit list. Fails on a card or hero the
// match does not know.
platform::Result<flow::ServerPlayer> PlayerFromBotDeck(const core::lobby::BotDeckSO& deck,
                                                       const flow::MatchOptions& options);

class ManagerBotPort;
// The bot's port onto `botPlayer`'s board of a match server's scene, with the
// scene's enemy counts and merge counts as its sources.
std::unique_ptr<ManagerBotPort> MakeBotPort(flow::BaseGameManager& manager, flow::MatchScene& scene,
                                            int32_t firstPlayerTrophy, int botPlayer);

// Plays one match to its end on the calling thread. Fails when the match
// cannot be set up (no bot deck, unknown cards, the manager not spawned).
platform::Result<BotMatchResult> RunBotMatch(const BotMatchOptions& options, const BotMatchContent& content);

}  // namespace battle::bot
