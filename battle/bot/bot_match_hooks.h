// The bot's side of a bot match's manager, for whatever hosts the match (the
// match server, the play app, the simulation tool): starts each bot when the
// first wave plays, has the bots react to lost lives (the loser's bot is
// sorry while it still has lives, the other one gloats) and starts each
// bot's after-boss merge check when a boss phase ends.
#pragma once

#include <array>

#include "battle/bot/bot_manager.h"
#include "battle/flow/base_game_manager.h"
#include "platform/engine/behaviour.h"

namespace battle::bot {

class BotMatchHooks : public platform::engine::Behaviour {
 public:
  // `bots[p]`: the bot playing player p's board, or null for a person.
  // The bot on player 1 also answers player 0's emojis.
  BotMatchHooks(flow::BaseGameManager* manager, std::array<BotManager*, 2> bots);

  // Runs the checks now (also done every frame).
  void Check();

 protected:
  void Update() override { Check(); }

 private:
  flow::BaseGameManager* manager_;
  std::array<BotManager*, 2> bots_;
  bool wasBossPhase_ = false;
  std::array<int, 2> lives_{flow::BaseGameManager::START_LIVES, flow::BaseGameManager::START_LIVES};
};

}  // namespace battle::bot
