/*
 * Turns the match and player data into one deck for the bot and brings it to the match start.
 * BotMatchSetup lets the work run once and awaits SetBotMatchMakingData, which may take a leader
 * bot's deck and otherwise goes to ChooseBotDeck. That draws from the list made by
 * BotDeckCandidates, where later rules replace, fill in or thin out what earlier ones left. The
 * candidates are pointers into the caller's BotSections, so the sections must stay alive and
 * unmoved until the pick has been copied. A failure travels back as a Result and ends in the
 * host's abort call.
 */
#include "battle/bot/bot_deck_choice.h"

#include <algorithm>
#include <exception>

#include "core/event_logger.h"
#include "platform/base/log.h"

namespace battle::bot {
namespace {

using core::lobby::BotDeckSO;
using Decks = std::vector<const BotDeckSO*>;

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Only reports. The caller carries on with the empty list, and later rules or ChooseBotDeck deal
// with it.
void CheckBotDecks(const Decks& decks) {
  if (!decks.empty()) return;
  platform::log::Warn("Possible decks are empty!");
  core::KZEventLogger::EventLog(core::EventLogLevel::Fatal, core::EventLogType::Error, "NoBotDeck",
                                "Possible decks are empty!");
}

// The loop variable has to be a reference: the addresses stored are those of the configured decks,
// and a copy would leave them dangling.
Decks NamedPvp(const std::vector<BotDeckSO>& list, const std::string& name) {
  Decks out;
  for (const auto& d : list)
    if (d.pvpDeck && d.name == name) out.push_back(&d);
  return out;
}

}  // namespace

// There is no unknown event: any id that is neither empty nor the random-deck event counts as a
// challenge.
core::DeckEventType EventTypeOfGameMode(const std::string& gameModeId) {
  if (gameModeId.empty()) return core::DeckEventType::NotSelected;
  if (gameModeId == RANDOM_KRAVO_EVENT_ID) return core::DeckEventType::RandomKravo;
  return core::DeckEventType::Challenge;
}

std::vector<std::string> StrongPlayerDeckNames(int32_t arenaIndex) {
  std::string prefix;
  // Index 2 gives "Arena 3_90" to "Arena 3_99" and index 10 gives "Arena 11_90" onwards, one more
  // than the index. Indexes 11 to 19 all share the "League 1_" names.
  if (arenaIndex >= 2 && arenaIndex <= 10) prefix = "Arena " + std::to_string(arenaIndex + 1) + "_";
  else if (arenaIndex >= 11 && arenaIndex <= 19) prefix = "League 1_";
  else return {};
  std::vector<std::string> names;
  for (int n = 90; n <= 99; ++n) names.push_back(prefix + std::to_string(n));
  return names;
}

std::vector<const BotDeckSO*> BotDeckCandidates(const BotMatchMakingInput& input,
                                                 const core::lobby::BotSections& sections) {
  const core::DeckEventType kind = EventTypeOfGameMode(input.gameModeId);
  const bool normalBattle = kind == core::DeckEventType::NotSelected;
  Decks candidates, excluded;

  // The strong decks go one of two ways: at a win rate of 90 or more they are the candidates, at
  // 89 they are remembered in `excluded` and removed from whatever list is built later.
  if (normalBattle) {
    const auto names = StrongPlayerDeckNames(input.arenaIndex);
    Decks strong;
    for (const auto& d : sections.BotDecks)
      if (d.pvpDeck && Contains(names, d.name)) strong.push_back(&d);
    (input.userWinRate >= 90 ? candidates : excluded) = std::move(strong);
  }

  // A name that is found replaces the candidates and drops the exclusion, so a strong deck asked
  // for by name is not stripped again. A name found in neither section changes nothing.
  auto testerDeck = [&](const std::string& name) {
    Decks found = NamedPvp(sections.BotDecks, name);
    if (found.empty()) found = NamedPvp(sections.GameModeBotDecks, name);
    if (!found.empty()) {
      candidates = std::move(found);
      excluded.clear();
    }
  };
  if (input.editorBotDeckTestEnabled) testerDeck(input.botDeck);
  // Runs after the editor's request, so the developer's deck wins when both are on and found.
  if (input.developerBotDeckTestEnabled) testerDeck(input.developerBotDeckName);

  // Unlike a tester's name, a forced name clears the list before the search. If no deck has it,
  // the event or trophy rules below fill the empty list. The deck need not be marked as a pvp
  // deck.
  if (!input.forcedBotDeck.empty() && input.forcedBotDeck != "random_deck") {
    candidates.clear();
    for (const auto& d : sections.BotDecks)
      if (d.name == input.forcedBotDeck) candidates.push_back(&d);
    excluded.clear();
  }

  // Only fills an empty list. Both ends of the win range count, so with minWin 3 and maxWin 5 the
  // wins 3, 4 and 5 all qualify.
  if (!normalBattle && candidates.empty()) {
    for (const auto& d : sections.GameModeBotDecks)
      if (d.minWin <= input.serverWinCount && input.serverWinCount <= d.maxWin && d.eventType == kind)
        candidates.push_back(&d);
  }
  // Last resort for normal battles and events alike, including an event with no deck for the
  // player's win count.
  if (candidates.empty()) {
    for (const auto& d : sections.BotDecks)
      if (d.pvpDeck && d.minTrophy <= input.userTrophy && input.userTrophy <= d.maxTrophy && !d.isLeaderBotDeck)
        candidates.push_back(&d);
  }

  CheckBotDecks(candidates);
  // Comparing addresses is enough, as both lists point into the same sections.
  if (!excluded.empty()) {
    std::erase_if(candidates, [&](const BotDeckSO* d) {
      return std::find(excluded.begin(), excluded.end(), d) != excluded.end();
    });
    CheckBotDecks(candidates);
  }
  // The previous deck is dropped only if another remains. With A as the sole candidate and also
  // the last deck, `kept` ends up empty and A is played again.
  if (!input.lastBotDeck.empty()) {
    Decks kept = candidates;
    std::erase_if(kept, [&](const BotDeckSO* d) { return d->name == input.lastBotDeck; });
    if (!kept.empty()) candidates = std::move(kept);
    CheckBotDecks(candidates);
  }
  return candidates;
}

platform::Result<BotDeckChoice> ChooseBotDeck(const BotMatchMakingInput& input,
                                              const core::lobby::BotSections& sections,
                                              platform::SeededRandom& random,
                                              const std::optional<EventCardLevels>& eventLevels) {
  const Decks candidates = BotDeckCandidates(input, sections);
  if (candidates.empty()) return platform::Fail(kNoBotDeck, "Possible decks are empty!");
  BotDeckChoice choice;
  // The upper bound of Range is exclusive, so the index runs from 0 to size - 1; the empty list
  // was turned away above. The dereference copies the deck, which lets the levels below be changed
  // freely.
  choice.deck = *candidates[static_cast<size_t>(random.Range(0, static_cast<int>(candidates.size())))];

  if (EventTypeOfGameMode(input.gameModeId) != core::DeckEventType::NotSelected && eventLevels) {
    // A cap at or below a card's rarity level would give level 0 or less.
    auto level = [&](const std::function<int32_t(const std::string&)>& rarity, const std::string& id) {
      // With a cap of 9 a card of rarity level 6 gets level 3; with a cap of 5 it would get -1 and
      // is raised to 1. Without a rarity function the card gets the full cap.
      return std::max(1, eventLevels->cap - (rarity ? rarity(id) : 0));
    };
    choice.deck.hero.rankLevel = level(eventLevels->heroRarityLevel, choice.deck.hero.id);
    for (auto& u : choice.deck.units) u.rankLevel = level(eventLevels->unitRarityLevel, u.id);
  }
  return choice;
}

// The first deck with the name wins. A missing deck is no error for the caller, which goes on to a
// normal bot.
std::optional<BotDeckChoice> CompleteLeaderBotMatchmaking(const LeaderBot& leaderBot,
                                                          const core::lobby::BotSections& sections) {
  const std::string& name = leaderBot.PlayedDeckName();
  for (const auto& d : sections.BotDecks) {
    if (d.name != name) continue;
    BotDeckChoice choice;
    choice.deck = d;
    choice.leaderBotId = leaderBot.Id;
    choice.opponentName = leaderBot.Name;
    choice.opponentAvatarId = leaderBot.AvatarIndex;
    return choice;
  }
  core::KZEventLogger::EventLog(core::EventLogLevel::Important, core::EventLogType::Warning, "LeaderBotMatchMaking",
                                "BotDeck in LeaderBot with Id = " + leaderBot.Id + " not found");
  return std::nullopt;
}

int32_t GetRandomAvatarIDFromDeck(const core::lobby::BotDeckSO& deck, int32_t arenaIndex,
                                  const std::vector<BotAvatar>& avatars,
                                  const std::function<int32_t(const std::string&)>& kindOfUnit,
                                  const std::function<int32_t(const std::string&)>& kindOfHero,
                                  platform::SeededRandom& random) {
  const int n = static_cast<int>(avatars.size());
  if (n == 0) {
    core::KZEventLogger::EventLog(core::EventLogLevel::Fatal, core::EventLogType::Error, "GetRandomAvatarIDFromDeck",
                                  "The avatar list is empty");
    return 0;
  }
  // The last avatar is never drawn; a list of one still has its first.
  if (arenaIndex >= 11) return avatars[static_cast<size_t>(random.Range(0, n - 1))].ID;
  // Six equal chances: 0 to 4 pick one of the units and 5 the hero. The deck must hold at least
  // five units, since the index is not checked.
  const int r = random.Range(0, 6);
  const bool heroPick = r == 5;
  const int32_t kind = heroPick ? (kindOfHero ? kindOfHero(deck.hero.id) : -1)
                                : (kindOfUnit ? kindOfUnit(deck.units[static_cast<size_t>(r)].id) : -1);
  for (const auto& a : avatars)
    if (a.isHero == heroPick && a.avatarIndex == kind) return a.ID;
  core::KZEventLogger::EventLog(core::EventLogLevel::Fatal, core::EventLogType::Error, "GetRandomAvatarIDFromDeck",
                                "Can't find matching avatar!. It will be chosen among default. Error: no avatar for kind " +
                                    std::to_string(kind));
  platform::log::Error("GetRandomAvatarIDFromDeck No avatar found, setting default!");
  // For a hero pick a list of 30 gives index 24 and a list of 10 gives index 9, so the index stays
  // inside the list.
  return avatars[static_cast<size_t>(heroPick ? std::min(24, n - 1) : 0)].ID;
}

// `sections`, `random` and the two pointers are not copied into the coroutine, so they must
// outlive the whole await.
platform::task::Task<platform::Result<BotDeckChoice>> SetBotMatchMakingData(
    BotMatchMakingInput input, const core::lobby::BotSections& sections, LeaderBotManager* leaderBots,
    LeaderBotBackend* backend, std::optional<LeaderBotPlayer> player, platform::SeededRandom& random,
    std::optional<EventCardLevels> eventLevels) {
  const bool normalBattle = EventTypeOfGameMode(input.gameModeId) == core::DeckEventType::NotSelected;
  // The order of the tests matters: without a manager or backend, or in an event,
  // ShouldMatchWithLeaderBot is not called and draws nothing from `random`.
  if (normalBattle && leaderBots && backend &&
      leaderBots->ShouldMatchWithLeaderBot(static_cast<float>(input.userWinRate), input.userTrophy,
                                           input.winStreak, random)) {
    std::optional<LeaderBot> leader;
    std::string failure;
    try {
      leader = co_await leaderBots->GetLeaderBotOpponentForUser(false, player, *backend);
    } catch (const std::exception& e) {
      failure = e.what();
    } catch (...) {
      failure = "unknown error";
    }
    // A failed fetch ends the choice with an error, while a fetch that returns no leader bot falls
    // through to a normal deck.
    if (!failure.empty()) co_return platform::Fail(kBotSetupFailed, "leader bot fetch failed: " + failure);
    if (leader) {
      if (auto choice = CompleteLeaderBotMatchmaking(*leader, sections)) co_return *choice;
      // A normal bot is played; the report must not name the leader bot.
      leaderBots->ClearOpponent();
    }
  }
  co_return ChooseBotDeck(input, sections, random, eventLevels);
}

platform::task::Task<bool> BotMatchSetup::StartInitializeGameManager(
    BotMatchMakingInput input, const core::lobby::BotSections& sections, LeaderBotManager* leaderBots,
    LeaderBotBackend* backend, std::optional<LeaderBotPlayer> player, platform::SeededRandom& random,
    BotMatchSetupHost& host, std::optional<EventCardLevels> eventLevels) {
  if (gameManagerForBotInitialized) co_return succeeded;
  // Set before the co_await, so a call that arrives while the choice is suspended cannot choose
  // and apply a second deck.
  gameManagerForBotInitialized = true;
  platform::Result<BotDeckChoice> choice = co_await SetBotMatchMakingData(
      std::move(input), sections, leaderBots, backend, std::move(player), random, std::move(eventLevels));
  if (choice.ok()) {
    host.ApplyBotDeck(choice.value());
    succeeded = true;
  } else {
    core::KZEventLogger::EventLog(core::EventLogLevel::Fatal, core::EventLogType::Error, "SetBotMatchMakingDataPvp",
                                  "SetBotMatchMakingData error: " + choice.error().message);
    platform::log::Error("SetBotMatchMakingData Error! {}", choice.error().message);
    host.AbortMatchStart(choice.error());
  }
  // Range gives 0 or 1, so the type is 1 or 2. It is drawn after a failed choice as well.
  botOpponentType = random.Range(0, 2) + 1;
  co_return succeeded;
}

}  // namespace battle::bot
