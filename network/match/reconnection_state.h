// The reconnection record of a running match: filled on the match server
// for a rejoining player from the match manager and the boards, and applied
// on the phone (names, both decks in the local view).
#pragma once

#include <string>

#include "battle/flow/base_game_manager.h"
#include "battle/flow/match_scene.h"

namespace network::match {

// The record text for player `playerIndex` (0 or 1) rejoining.
std::string BuildReconnectionData(battle::flow::BaseGameManager& manager, battle::flow::MatchScene& scene,
                                  int playerIndex);
// The boards' objects of a phone whose player index is `localPlayerIndex`
// (board 0 is that player's): the board mirror, the attack state, the traps.
void SetLocalPlayerOfBoards(battle::flow::MatchScene& scene, int localPlayerIndex);
// Clears the battle of a phone whose connection dropped, before it rejoins:
// both boards' units lose their debuffs and leave, the spawn queues and the
// target lists empty, every pooled object goes back and the screen clears.
// A failure is logged, never passed on.
void ClearOnConnectionLoss(battle::flow::BaseGameManager& manager, battle::flow::MatchScene& scene);
// Applies a record text on a phone whose player index is `localPlayerIndex`;
// false when the text does not decode (nothing is changed then).
bool ApplyReconnectionData(const std::string& text, battle::flow::BaseGameManager& manager,
                           battle::flow::MatchScene& scene, int localPlayerIndex);

}  // namespace network::match
