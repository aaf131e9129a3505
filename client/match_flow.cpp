#include "client/match_flow.h"

#include "core/client_manager.h"
#include "core/user.h"

namespace client {

void MatchFlow::DeckSelection(const std::array<std::vector<int32_t>, 5>& unitIndexes,
                              const std::vector<int32_t>& heroIndexes, int32_t botDeckIndex,
                              int32_t opponentAvatarIndex, const std::string& botName) {
  core::DeckSelectionOffer offer;
  auto* root = core::ClientManager::Instance();
  offer.isBotMatch = root && root->isBotGamePlay;
  offer.botName = botName;
  offer.botDeckIndex = botDeckIndex;
  offer.opponentAvatarIndex = opponentAvatarIndex;
  auto* user = core::User::Instance();
  offer.selectedDeckIndex = user ? user->SelectedDeckIndex : 0;
  offer.unitIndexes = unitIndexes;
  offer.heroIndexes = heroIndexes;
  offer.elapsed = 0;
  startDeckSelection_.Raise(offer);
}

}  // namespace client
