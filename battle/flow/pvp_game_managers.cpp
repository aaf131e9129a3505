#include "battle/flow/pvp_game_managers.h"

namespace battle::flow {

void BasePvPGameManager::SetGameState(GameState state) {
  if (state == currentGameState.Get()) return;
  BaseGameManager::SetGameState(state);
}

void BasePvPGameManager::WaveEnd() {
  if (!IsPlaying.Get()) return;
  ResetBossPhaseExtraChecks(false, true);
  const std::array<int, 2> health = spawner_ ? spawner_->ActivateSpawner(false) : std::array<int, 2>{0, 0};
  RpcWaveEnd();
  if (StoresBossHealth()) {
    userBossHealth = health[0];
    opponentBossHealth = health[1];
  }
  SpawnBoss(health[0], health[1]);
}

void PvPGameManager::SetCurrentDifficulty() {
  switch (options_.arenaIndex) {
    case 0: botDifficulty = BotDifficulty::Normal; botMinActionTime = 2; botMaxActionTime = 5; break;
    case 1: botDifficulty = BotDifficulty::Normal; botMinActionTime = 1; botMaxActionTime = 4; break;
    case 2: botDifficulty = BotDifficulty::Hard; botMinActionTime = 1; botMaxActionTime = 3; break;
    case 3: botDifficulty = BotDifficulty::Hard; botMinActionTime = 1; botMaxActionTime = 2; break;
    default: botDifficulty = BotDifficulty::Hard; botActionTime = 1; break;
  }
}

}  // namespace battle::flow
