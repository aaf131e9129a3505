/*
 * Turns the bot sections of a lobby document into plain records. Read hands each section it finds
 * to its member function, which goes on to ReadDecks or ReadConditions; decks pass through
 * ReadDeck and, card by card, ReadElement. Problems at every level land in one shared error list,
 * while a reader's failed flag decides whether the record at hand is kept. The output vectors are
 * appended to and not cleared, so reading a section twice into one object gives its records twice.
 */
#include "core/lobby/bot_sections.h"

#include <algorithm>
#include <optional>

#include "core/lobby/record_reader.h"
#include "platform/base/json.h"

namespace core::lobby {
namespace {

using Json = nlohmann::ordered_json;
namespace pj = platform::json;


// A bot's cards may stand above a player's last level (the project's decks
// go to 14), but within this, so the level scaling stays in range.
constexpr int32_t kMaxBotCardLevel = 100;

// The configuration writes "no bound" as 0, so 0 becomes the lowest value an int32_t holds; other
// values, negative ones too, stay. With OrHighest, a minimum of 0 and a maximum of 500 give a
// range from the lowest int32_t up to 500.
int32_t OrLowest(int32_t v) { return v == 0 ? std::numeric_limits<int32_t>::min() : v; }
int32_t OrHighest(int32_t v) { return v == 0 ? std::numeric_limits<int32_t>::max() : v; }

bool ReadElement(RecordReader& r, const Json& e, const std::string& key, BotDeckElement& out) {
  if (!e.is_object()) {
    r.Report(key, "not an object");
    return false;
  }
  // The inner reader shares the error list but has its own failed flag, which is why a failure is
  // copied to the deck's reader below. Its path grows by the key, as in "bot_decks[3].units[1]".
  RecordReader inner{e, r.path + "." + key, r.errors, r.code};
  inner.Optional("id", out.id);
  inner.Optional("level", out.rankLevel);
  // Tested only when both fields were read without trouble, so a card that already failed gets no
  // second error about its level.
  if (!inner.failed && (out.rankLevel < 0 || out.rankLevel > kMaxBotCardLevel))
    inner.Report("level", "outside 0.." + std::to_string(kMaxBotCardLevel) + " (" + std::to_string(out.rankLevel) + ")");
  if (inner.failed) r.failed = true;
  return !inner.failed;
}

enum class List { BotDecks, GameModeDecks };

std::optional<BotDeckSO> ReadDeck(const Json& e, const std::string& path, List list, BotDeckReader reader,
                                  std::vector<platform::Error>& errors) {
  if (!e.is_object()) {
    errors.push_back(platform::Error{kBotSectionError, path + ": not an object"});
    return std::nullopt;
  }
  RecordReader r{e, path, errors, kBotSectionError};
  // Marks where this deck's errors begin in the shared list. Card errors go to the same list, so
  // they fall after the mark too.
  const size_t firstError = errors.size();
  BotDeckSO d;
  r.Optional("name", d.name);
  r.Optional("is_pvp", d.pvpDeck);
  int32_t level = 0;
  r.Optional("bot_level", level);
  // The integer is checked before it becomes an enum value. An absent "bot_level" is judged as 0,
  // not as the Beginner default of the record. After a failed check the cast still runs, but the
  // deck is dropped at the end.
  if (level < static_cast<int32_t>(BotDifficulty::VeryBeginner) || level > static_cast<int32_t>(BotDifficulty::Uber))
    r.Report("bot_level", "not a bot difficulty (" + std::to_string(level) + ")");
  d.botDifficulty = static_cast<BotDifficulty>(level);
  r.Optional("hero_cooldown_reduction", d.heroCooldownReduction);
  float minAction = 3, maxAction = 5;
  r.Optional("min_action_time", minAction);
  r.Optional("max_action_time", maxAction);
  d.minActionTime = minAction;
  // Keeps the range from turning round: with a minimum of 6 and no maximum, the default 5 is
  // raised to 6 and both ends are 6.
  d.maxActionTime = std::max(minAction, maxAction);

  // Each list fills only its own bounds. A bot deck keeps the record's win range of 0 to 0, and an
  // event deck keeps the unlimited trophy range.
  if (list == List::BotDecks) {
    int32_t minTrophy = 0, maxTrophy = 0;
    r.Optional("min_trophy", minTrophy);
    r.Optional("max_trophy", maxTrophy);
    d.minTrophy = OrLowest(minTrophy);
    d.maxTrophy = OrHighest(maxTrophy);
    r.Optional("used_in_leaderbots", d.isLeaderBotDeck);
  } else {
    int32_t minWin = 0, maxWin = 0;
    r.Optional("min_win", minWin);
    r.Optional("max_win", maxWin);
    // With both bounds 0 the phone's deck fits any win count, while the match server's record
    // holds exactly 0 to 0. On the phone eventType stays NotSelected.
    if (reader == BotDeckReader::Phone) {
      d.minWin = OrLowest(minWin);
      d.maxWin = OrHighest(maxWin);
    } else {
      d.minWin = minWin;
      d.maxWin = maxWin;
      int32_t eventType = 0;
      r.Optional("event_type", eventType);
      // Must come before the check below, which accepts just the two event kinds and would
      // otherwise be given the raw 0.
      if (eventType == 0) eventType = static_cast<int32_t>(DeckEventType::Challenge);
      if (eventType != static_cast<int32_t>(DeckEventType::Challenge) &&
          eventType != static_cast<int32_t>(DeckEventType::RandomKravo))
        r.Report("event_type", "not an event deck kind (" + std::to_string(eventType) + ")");
      d.eventType = static_cast<DeckEventType>(eventType);
    }
  }

  // ReadElement's result can be ignored here and for the units, because a bad card also marks the
  // deck's reader as failed.
  auto hero = e.find("hero");
  if (hero == e.end() || hero->is_null()) r.Report("hero", "missing");
  else ReadElement(r, *hero, "hero", d.hero);

  auto units = e.find("units");
  if (units == e.end() || !units->is_array()) {
    r.Report("units", "missing or not an array");
  } else if (units->size() < d.units.size()) {
    r.Report("units", "holds " + std::to_string(units->size()) + " cards; a deck needs 5");
  } else {
    // Cards past the fifth are not read. The loop goes on after a bad card, so one load reports
    // all the bad cards of a deck.
    for (size_t k = 0; k < d.units.size(); ++k)
      ReadElement(r, (*units)[k], "units[" + std::to_string(k) + "]", d.units[k]);
  }
  if (r.failed) {
    // Relies on nothing but this deck's errors having been added since firstError; earlier decks'
    // messages stay as they are.
    for (size_t i = firstError; i < errors.size(); ++i) errors[i].message += "; the deck is left out";
    return std::nullopt;
  }
  return d;
}

void ReadDecks(const Json& section, const char* key, List list, BotDeckReader reader,
               std::vector<BotDeckSO>& out, std::vector<platform::Error>& errors) {
  const Json* it = &section;
  // A null section counts as an absent one: no records and no error.
  if (it->is_null()) return;
  if (!it->is_array()) {
    errors.push_back(platform::Error{kBotSectionError, std::string(key) + ": not an array"});
    return;
  }
  // Built to size: the match server keeps the decks for its whole life.
  out.reserve(out.size() + it->size());
  // The path carries the position in the configuration, which can differ from the one in the
  // output: if the second of three decks is bad, "bot_decks[2]" ends up as the second deck added.
  for (size_t i = 0; i < it->size(); ++i) {
    auto deck = ReadDeck((*it)[i], std::string(key) + "[" + std::to_string(i) + "]", list, reader, errors);
    if (deck) out.push_back(std::move(*deck));
  }
}

void ReadConditions(const Json& section, std::vector<LeaderBotMatchingCondition>& out,
                    std::vector<platform::Error>& errors) {
  const char* key = "leaderbot_system_config";
  const Json* it = &section;
  if (it->is_null()) return;
  if (!it->is_object()) {
    errors.push_back(platform::Error{kBotSectionError, std::string(key) + ": not an object"});
    return;
  }
  auto conditions = it->find("conditions");
  // A configuration object without conditions is valid and simply adds none.
  if (conditions == it->end() || conditions->is_null()) return;
  if (!conditions->is_array()) {
    errors.push_back(platform::Error{kBotSectionError, std::string(key) + ".conditions: not an array"});
    return;
  }
  for (size_t i = 0; i < conditions->size(); ++i) {
    const Json& c = (*conditions)[i];
    const std::string path = std::string(key) + ".conditions[" + std::to_string(i) + "]";
    if (!c.is_object()) {
      errors.push_back(platform::Error{kBotSectionError, path + ": not an object"});
      continue;
    }
    RecordReader r{c, path, errors, kBotSectionError};
    LeaderBotMatchingCondition cond;
    r.Optional("win_rate", cond.WinRate);
    r.Optional("trophy", cond.Trophy);
    r.Optional("win_streak", cond.WinStreak);
    r.Optional("probability", cond.Probability);
    // A condition with an unreadable field is dropped whole. Its threshold could otherwise stay 0,
    // which means any, and the condition would match more widely than configured.
    if (!r.failed) out.push_back(cond);
  }
}

}  // namespace

// The sections are independent: errors in one don't keep the next from being read. A document that
// is no object gives one error and empty tables.
BotSections BotSections::Read(const nlohmann::ordered_json& document, BotDeckReader reader) {
  BotSections s;
  if (!document.is_object()) {
    s.errors.push_back(platform::Error{kBotSectionError, "document: not an object"});
    return s;
  }
  if (auto it = document.find("bot_decks"); it != document.end()) s.ReadBotDecks(*it);
  if (auto it = document.find("game_mode_decks"); it != document.end()) s.ReadGameModeDecks(*it, reader);
  if (auto it = document.find("leaderbot_system_config"); it != document.end()) s.ReadLeaderBotSystemConfig(*it);
  return s;
}

void BotSections::ReadBotDecks(const nlohmann::ordered_json& section) {
  // The reader argument has no effect here, since ReadDeck looks at it for event decks only.
  ReadDecks(section, "bot_decks", List::BotDecks, BotDeckReader::MatchServer, BotDecks, errors);
}

void BotSections::ReadGameModeDecks(const nlohmann::ordered_json& section, BotDeckReader reader) {
  ReadDecks(section, "game_mode_decks", List::GameModeDecks, reader, GameModeBotDecks, errors);
}

void BotSections::ReadLeaderBotSystemConfig(const nlohmann::ordered_json& section) {
  ReadConditions(section, leaderBotMatchingConditions, errors);
}

}  // namespace core::lobby
