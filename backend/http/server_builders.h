// What the match server's report bodies read of the running match (the host
// adapts its session and match manager to it). The builders themselves are
// members of HTTPManager (http_manager.h): each fills its record and
// returns the JSON text that the match server's backend client posts.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/http/records.h"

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

}  // namespace backend::http
