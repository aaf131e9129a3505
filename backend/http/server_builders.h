// What the match server's report bodies read of the running match, and an
// adapter over the battle flow's match manager. The builders themselves are
// members of HTTPManager (http_manager.h): each fills its record and
// returns the JSON text that the match server's backend client posts.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/http/records.h"

namespace battle::flow {
class BaseGameManager;
}

namespace backend::http {

class MatchReportSource {
 public:
  virtual ~MatchReportSource() = default;
  // The matched human players' user ids in match order.
  virtual std::vector<std::string> PlayerUserIds() const = 0;
  virtual std::string PlayerHeroId(int playerIndex) const = 0;
  virtual std::vector<std::string> PlayerDeck(int playerIndex) const = 0;
  // The player's kills of the match by enemy class.
  virtual MissionProgress Kills(int playerIndex) const = 0;
  // The player's match quest values (an object of their fields in order), null when none.
  virtual nlohmann::ordered_json QuestValues(int playerIndex) const = 0;
  virtual std::optional<std::string> LeaderBotOpponentId() const = 0;
  virtual std::string ServerIp() const = 0;
  virtual int32_t ServerPort() const = 0;
  // The arena drawn for this user, or the match's.
  virtual int32_t ArenaFor(const std::string& userId) const = 0;
};

// Decks, heroes and players from the match manager (ids through the content
// hub); kills, quest values, the leader bot and the host's address from the
// callbacks when set (zero, null and empty otherwise).
class BattleFlowMatchReport : public MatchReportSource {
 public:
  explicit BattleFlowMatchReport(const battle::flow::BaseGameManager& manager) : manager_(manager) {}
  std::function<MissionProgress(int)> kills;
  std::function<nlohmann::ordered_json(int)> questValues;
  std::optional<std::string> leaderBotOpponentId;
  std::string serverIp;
  int32_t serverPort = 0;
  int32_t arena = 0;

  std::vector<std::string> PlayerUserIds() const override;
  std::string PlayerHeroId(int playerIndex) const override;
  std::vector<std::string> PlayerDeck(int playerIndex) const override;
  MissionProgress Kills(int playerIndex) const override { return kills ? kills(playerIndex) : MissionProgress{}; }
  nlohmann::ordered_json QuestValues(int playerIndex) const override {
    return questValues ? questValues(playerIndex) : nlohmann::ordered_json();
  }
  std::optional<std::string> LeaderBotOpponentId() const override { return leaderBotOpponentId; }
  std::string ServerIp() const override { return serverIp; }
  int32_t ServerPort() const override { return serverPort; }
  int32_t ArenaFor(const std::string&) const override { return arena; }

 private:
  const battle::flow::BaseGameManager& manager_;
};

}  // namespace backend::http
