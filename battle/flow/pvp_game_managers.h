// The manager variants, one per match kind. The PvP family ignores a game
// state that repeats the current one; the PvP manager between two people sets
// the bot difficulty by arena (read by the bot-test switch).
#pragma once

#include "battle/flow/base_game_manager.h"

namespace battle::flow {

class BasePvPGameManager : public BaseGameManager {
 public:
  void SetGameState(GameState state) override;
  // The wave timer ran out: while playing, the spawner stops, the clients
  // hear of it and both bosses walk with the health left in the queues.
  void WaveEnd() override;

 protected:
  // The person-against-person manager keeps the boss health of the phase.
  virtual bool StoresBossHealth() const { return false; }
};

class PvPGameManager : public BasePvPGameManager {
 public:
  MatchKind kind() const override { return MatchKind::PvP; }
  // Bot difficulty and action times by the current arena index.
  void SetCurrentDifficulty();
  float botMinActionTime = 0, botMaxActionTime = 0, botActionTime = -1;

 protected:
  void AwakeInitializeGameManager() override { SetCurrentDifficulty(); }
  bool StoresBossHealth() const override { return true; }
};

class BotPvPGameManager : public BasePvPGameManager {
 public:
  MatchKind kind() const override { return MatchKind::BotPvP; }
};

// Co-op kinds: the shared rules of the base (steal bonus, enemy layers); the
// co-op deck selection and waves build on these.
class CoOpGameManager : public BaseGameManager {
 public:
  MatchKind kind() const override { return MatchKind::CoOp; }
};

class BotCoOpGameManager : public BaseGameManager {
 public:
  MatchKind kind() const override { return MatchKind::BotCoOp; }
};

}  // namespace battle::flow
