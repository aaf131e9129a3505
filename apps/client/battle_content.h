// The content the phone's battles play: the tables of the configuration the
// phone downloaded and applied, as the hosted match server plays them; the
// data folder's copy when none is applied (offline, --no-content), said once
// in the log.
#pragma once

#include <cstdint>
#include <memory>

#include "backend/lobby/lobby_api_manager.h"
#include "battle/bot/bot_match.h"

namespace apps::client {

class BattleContent {
 public:
  // `dataFolder` must outlive this object.
  explicit BattleContent(const battle::bot::BotMatchContent& dataFolder) : dataFolder_(dataFolder) {}

  // The content of a match that starts now. The tables are copied again
  // only when the applied document changed; the copy a running match holds
  // stays alive while one newer copy is made.
  const battle::bot::BotMatchContent& ForMatch(const backend::lobby::LobbyAPIManager* lobby);
  // True when the last ForMatch answered with the applied configuration.
  bool applied() const { return applied_; }

 private:
  const battle::bot::BotMatchContent& dataFolder_;
  std::unique_ptr<battle::bot::BotMatchContent> current_, previous_;
  uint64_t generation_ = 0, tried_ = 0;
  bool applied_ = false, fallbackSaid_ = false;
};

}  // namespace apps::client
