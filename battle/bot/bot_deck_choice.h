// The choice of the bot's deck for a bot match: the leader bot, the decks for
// strong players, a tester's or developer's deck, a deck the backend forces,
// the event decks, the trophy-range decks and the rule that avoids the deck
// of the player's previous bot match. The pick draws from the engine's
// general random source, never from the match's seeded streams.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "battle/bot/leader_bot.h"
#include "core/lobby/bot_sections.h"
#include "platform/base/random.h"
#include "platform/base/result.h"
#include "platform/task/task.h"

namespace battle::bot {

// Error codes of a failed choice.
inline constexpr const char* kNoBotDeck = "bot.no_deck";
inline constexpr const char* kBotSetupFailed = "bot.setup_failed";

// The event id of the random-deck event.
inline constexpr const char* RANDOM_KRAVO_EVENT_ID = "random_kravo";

// Everything the choice reads of the match and of player 0's record.
struct BotMatchMakingInput {
  int32_t userTrophy = 0;
  int32_t userWinRate = 0;  // percent
  int32_t arenaIndex = 0;
  std::string lastBotDeck;
  int32_t winStreak = 0;
  // A tester's request for a deck by name.
  bool editorBotDeckTestEnabled = false;
  std::string botDeck;
  // The developer switches' deck (staging and development only).
  bool developerBotDeckTestEnabled = false;
  std::string developerBotDeckName;
  std::string forcedBotDeck;
  // Empty for a normal battle, otherwise the event id.
  std::string gameModeId;
  int32_t serverWinCount = 0;
};

// The card levels of an event match: the event's level cap minus each card's
// rarity level (0 common, 2 rare, 4 epic, 6 legendary).
struct EventCardLevels {
  int32_t cap = 0;
  std::function<int32_t(const std::string& unitId)> unitRarityLevel;
  std::function<int32_t(const std::string& heroId)> heroRarityLevel;
};

// The chosen deck and what comes with it.
struct BotDeckChoice {
  // A copy of the configured deck (event card levels are applied here, never
  // to the shared configuration).
  core::lobby::BotDeckSO deck;
  // Set only when a leader bot's deck is played.
  std::string leaderBotId;
  // The leader bot's name and avatar; none for a normal bot deck (the bot's
  // configured name is used and its avatar drawn from the deck).
  std::optional<std::string> opponentName;
  std::optional<int32_t> opponentAvatarId;
};

core::DeckEventType EventTypeOfGameMode(const std::string& gameModeId);

// The names of the strong-player decks of an arena index (empty for arenas
// 0, 1 and from 20, or below 0).
std::vector<std::string> StrongPlayerDeckNames(int32_t arenaIndex);

// The candidate decks after every rule but the leader bot (pointers into
// `sections`), in configuration order. Empty when nothing qualifies.
std::vector<const core::lobby::BotDeckSO*> BotDeckCandidates(const BotMatchMakingInput& input,
                                                              const core::lobby::BotSections& sections);

// Picks one candidate with equal chance and applies the event card levels
// (at least 1) in an event match; fails with kNoBotDeck when there is none.
platform::Result<BotDeckChoice> ChooseBotDeck(const BotMatchMakingInput& input,
                                              const core::lobby::BotSections& sections,
                                              platform::SeededRandom& random,
                                              const std::optional<EventCardLevels>& eventLevels = std::nullopt);

// The leader bot's deck from `BotDecks` by the name it plays (kind and leader
// flag play no part); none when it is missing (logged).
std::optional<BotDeckChoice> CompleteLeaderBotMatchmaking(const LeaderBot& leaderBot,
                                                          const core::lobby::BotSections& sections);

// One entry of the avatar list: its id, whether it shows a hero (else a
// unit), and the hero or unit kind it shows.
struct BotAvatar {
  int32_t ID = 0;
  bool isHero = false;
  int32_t avatarIndex = 0;
};

// The bot's avatar for a deck, drawn from `random` (the general source): from
// the twelfth arena on any avatar but the last; below it the avatar of one
// of the deck's five units or of its hero, falling back to the first avatar
// (unit pick) or the 25th (hero pick, the last one on a shorter list). An
// empty list gives 0. `kindOfUnit` / `kindOfHero` turn card ids into kinds.
int32_t GetRandomAvatarIDFromDeck(const core::lobby::BotDeckSO& deck, int32_t arenaIndex,
                                  const std::vector<BotAvatar>& avatars,
                                  const std::function<int32_t(const std::string&)>& kindOfUnit,
                                  const std::function<int32_t(const std::string&)>& kindOfHero,
                                  platform::SeededRandom& random);

// The whole choice: in a normal battle first the leader-bot roll and fetch
// (the manager and backend may be null: no leader bot), then ChooseBotDeck.
// When the leader bot's deck is missing the manager forgets that opponent so
// the end-of-match report does not name it. Every failure, a backend error
// included, comes back as an error value.
platform::task::Task<platform::Result<BotDeckChoice>> SetBotMatchMakingData(
    BotMatchMakingInput input, const core::lobby::BotSections& sections, LeaderBotManager* leaderBots,
    LeaderBotBackend* backend, std::optional<LeaderBotPlayer> player, platform::SeededRandom& random,
    std::optional<EventCardLevels> eventLevels = std::nullopt);

}  // namespace battle::bot

namespace battle::bot {

// What the bot match set-up needs of its match manager.
class BotMatchSetupHost {
 public:
  virtual ~BotMatchSetupHost() = default;
  // Applies the chosen deck: difficulty, deck name, action times, hero
  // cooldown reduction, the leader bot's id, name and avatar, the battle data.
  virtual void ApplyBotDeck(const BotDeckChoice& choice) = 0;
  // The bot has no deck: the battle must not start. The host ends the hosted
  // session and tells the player's client, which returns to the menu.
  virtual void AbortMatchStart(const platform::Error& error) = 0;
};

// The once-per-match start of a bot match's set-up.
class BotMatchSetup {
 public:
  // Chooses and applies the deck, or aborts the match start when the choice
  // fails (logged). A second call completes at once with the first outcome.
  platform::task::Task<bool> StartInitializeGameManager(
      BotMatchMakingInput input, const core::lobby::BotSections& sections, LeaderBotManager* leaderBots,
      LeaderBotBackend* backend, std::optional<LeaderBotPlayer> player, platform::SeededRandom& random,
      BotMatchSetupHost& host, std::optional<EventCardLevels> eventLevels = std::nullopt);

  bool gameManagerForBotInitialized = false;
  bool succeeded = false;
  // 1 or 2 (a regular or a weak opponent), drawn after the deck choice.
  int32_t botOpponentType = 0;
};

}  // namespace battle::bot
