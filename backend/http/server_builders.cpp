// The match server's report bodies.
#include "backend/http/server_builders.h"

#include <stdexcept>

#include "backend/http/http_manager.h"
#include "core/service.h"
#include "core/services/host_and_social.h"

namespace backend::http {

// ---- Builders (members of HTTPManager) ----

const MatchReportSource& HTTPManager::Report() const {
  // Builders that need match data get it through here, so calling them without a running match
  // throws instead of dereferencing null.
  if (!matchReport) throw std::logic_error("no running match to report on");
  return *matchReport;
}

size_t HTTPManager::PlayerSlot(int playerIndex) {
  // The result indexes the per-player report and deck members, so a bad index throws before any of
  // them is touched.
  if (playerIndex != 0 && playerIndex != 1) throw std::out_of_range("playerIndex");
  return static_cast<size_t>(playerIndex);
}

Str HTTPManager::OpponentId(int playerIndex) const {
  const auto ids = Report().PlayerUserIds();
  // A single player has no opponent, which is a valid state; an empty list is an error and throws.
  // With two ids, index 0 gets ids[1] and index 1 gets ids[0].
  if (ids.size() == 1) return std::nullopt;
  if (ids.empty()) throw std::logic_error("no players");
  return ids.at(playerIndex == 0 ? 1 : 0);
}

// Returns a pointer into member storage, not a copy: the next call for the same player overwrites
// the deck it points to.
const GameEndDeckDataSerializable* HTTPManager::FillDeck(int playerIndex) {
  auto& deck = gameEndDeckDataSerializables[PlayerSlot(playerIndex)];
  deck.hero_id = Report().PlayerHeroId(playerIndex);
  deck.units = Report().PlayerDeck(playerIndex);
  return &deck;
}

std::string HTTPManager::UserGetMatchDataServerSerializable(const std::string& userId, const std::string& eventId,
                                                            int playerIndex, int32_t arena) {
  // The slot is a member that outlives the call, so a field added to this report must be assigned
  // here each time or it keeps its earlier value.
  auto& r = userGetMatchDataSerializables[PlayerSlot(playerIndex)];
  r.user_id = userId;
  r.event_id = eventId;
  r.arena = arena;
  return BodyWriter::Write(r);
}

std::string HTTPManager::CacheOngoingMatchSerializable(const std::string& userId) {
  // The role service may be null. The body is then still written, with empty match and event ids,
  // mode "pvp" and both flags false.
  const auto* role = core::Service<core::AppRoleServices>::Get(runtime_);
  UserMatchCacheSerializable r;
  r.user_id = userId;
  r.port = Report().ServerPort();
  r.host = Report().ServerIp();
  auto& info = r.game_session_info;
  info.match_id = role ? role->MatchID() : std::string();
  info.arena = Report().ArenaFor(userId);
  info.game_mode = std::string(role && role->IsCoOpGamePlay() ? "coop" : "pvp");
  info.event_id = role ? role->GameModeId() : std::string();
  info.is_bot_match = role && role->IsBotGamePlay();
  info.is_friendly = role && role->IsFriendlyGamePlay();
  return BodyWriter::Write(r);
}

std::string HTTPManager::DeleteCachedOngoingMatch(const std::string& userId) {
  const auto* role = core::Service<core::AppRoleServices>::Get(runtime_);
  deleteCachedMatchSerializable.user_id = userId;
  const bool coop = role && role->IsCoOpGamePlay();
  // Assigned in both cases because the member is reused: a co-op call clears the bot id left by an
  // earlier one. Co-op also skips Report(), so that path works without a running match.
  deleteCachedMatchSerializable.leaderbot_id = coop ? std::nullopt : Report().LeaderBotOpponentId();
  return BodyWriter::Write(deleteCachedMatchSerializable);
}

// Built from the arguments alone, so it needs no running match. The deck and the last opponent id
// are taken by value and moved into the report.
std::string HTTPManager::GetLeaderBotOpponent(const std::string& userId, std::vector<std::string> unitsInDeck,
                                              bool preferCounterDeck, Str lastLeaderBotOpponentId) {
  GetLeaderBotOpponentSerializable r;
  r.user_id = userId;
  r.deck = std::move(unitsInDeck);
  r.prioritize_counter_deck = preferCounterDeck;
  r.last_leaderbot_opponent_id = std::move(lastLeaderBotOpponentId);
  return BodyWriter::Write(r);
}

std::string HTTPManager::UserGetEndGameServer(bool isWin, int32_t opponentTrophy, int playerIndex,
                                              const std::string& userId, Str botDeckName) {
  // PlayerSlot checks the index first, and the next line throws if no match is running, both
  // before a field of the slot changes. OpponentId relies on this check, as it treats every index
  // other than 0 as player 1.
  auto& r = serverUserGetEndGameSendSerializables[PlayerSlot(playerIndex)];
  r.mission_progress = Report().Kills(playerIndex);
  r.user_id = userId;
  r.win = isWin;
  r.opponent_trophy = opponentTrophy;
  r.opponent_id = OpponentId(playerIndex);
  r.quest_data = Report().QuestValues(playerIndex);
  r.deck = FillDeck(playerIndex);
  r.bot_deck_name = std::move(botDeckName);
  r.leaderbot_id = Report().LeaderBotOpponentId();
  return BodyWriter::Write(r);
}

std::string HTTPManager::UserGetEndGameServerMock(const std::string& userId) {
  const auto ids = Report().PlayerUserIds();
  // An id that is not among the first two leaves index at 0. The bound of two keeps it within the
  // per-player slots, which are indexed below without PlayerSlot. UserGetEndGameServer writes to
  // the same slots.
  size_t index = 0;
  for (size_t i = 0; i < ids.size() && i < 2; ++i) {
    if (ids[i] == userId) {
      index = i;
      break;
    }
  }
  auto& r = serverUserGetEndGameSendSerializables[index];
  r.win = true;
  r.user_id = userId;
  r.mission_progress = MissionProgress{};
  r.opponent_id = std::nullopt;
  // With a single player the search is skipped, so a lone id that differs from userId is not taken
  // for an opponent. An empty list leaves the opponent unset here, whereas OpponentId throws.
  if (ids.size() != 1) {
    for (const auto& id : ids) {
      if (id != userId) {
        r.opponent_id = id;
        break;
      }
    }
  }
  return BodyWriter::Write(r);
}

std::string HTTPManager::UserGetCoopEndGameServer(int32_t wave, int32_t finalBossHealth, const std::string& userId,
                                                  bool isAfk) {
  // Each player's report carries that player's own kills, quest values and deck.
  const auto ids = Report().PlayerUserIds();
  // The caller passes no index, so it is looked up by id: with ids "a" and "b", user "b" gives 1,
  // and an id not found stays at 0.
  int playerIndex = 0;
  for (size_t i = 0; i < ids.size() && i < 2; ++i) {
    if (ids[i] == userId) playerIndex = static_cast<int>(i);
  }
  auto& r = userGetCoopEndGameSendSerializables[PlayerSlot(playerIndex)];
  r.user_id = userId;
  r.wave_number = wave;
  r.is_afk = isAfk;
  r.final_boss_hp = finalBossHealth;
  r.mission_progress = Report().Kills(playerIndex);
  r.quest_data = Report().QuestValues(playerIndex);
  r.deck = FillDeck(playerIndex);
  return BodyWriter::Write(r);
}

// The event end games: an empty user id is the local player's.
template <class R>
std::string HTTPManager::FillEventReport(R& r, const std::string& userId, int playerIndex) {
  // Runs as the last step of both event reports: it writes the body, so callers must set their own
  // fields before calling it. They also pass the index through PlayerSlot first, which OpponentId
  // depends on.
  r.user_id = userId.empty() ? UserId() : userId;
  r.quest_data = Report().QuestValues(playerIndex);
  r.deck = FillDeck(playerIndex);
  r.opponent_id = OpponentId(playerIndex);
  return BodyWriter::Write(r);
}

std::string HTTPManager::RandomKravoMatchEndServer(bool is_win, const std::string& userId, int playerIndex) {
  auto& r = randomKravoEndGameSerializables[PlayerSlot(playerIndex)];
  r.is_win = is_win;
  return FillEventReport(r, userId, playerIndex);
}

std::string HTTPManager::GameModeEventUpdateChallengeWinCountServer(const std::string& event_id, bool is_win,
                                                                    int32_t game_score, const std::string& userId,
                                                                    int playerIndex) {
  // The event id, result and score belong to this report alone and go in before FillEventReport
  // adds the shared fields and serializes.
  auto& r = gameModeEventUpdateChallengeWinCountSerializables[PlayerSlot(playerIndex)];
  r.event_id = event_id;
  r.is_win = is_win;
  r.game_score = game_score;
  return FillEventReport(r, userId, playerIndex);
}

}  // namespace backend::http
