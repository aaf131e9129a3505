// MatchFlow: what the match scenes ask of the phone client's flow
// controller. The co-op deck selection raises its offer here; the match
// scene's screen subscribes to it. Main thread only; it lives inside the
// ConnectionManager that builds it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/event.h"
#include "core/services/deck_selection.h"

namespace client {

class MatchFlow final : public core::DeckSelectionFlow {
 public:
  MatchFlow() = default;
  MatchFlow(const MatchFlow&) = delete;
  MatchFlow& operator=(const MatchFlow&) = delete;

  // Raises StartDeckSelection with the match's bot flag, the partner's decks
  // and the profile's selected deck.
  void DeckSelection(const std::array<std::vector<int32_t>, 5>& unitIndexes, const std::vector<int32_t>& heroIndexes,
                     int32_t botDeckIndex, int32_t opponentAvatarIndex, const std::string& botName) override;
  core::Event<const core::DeckSelectionOffer&>& StartDeckSelection() override { return startDeckSelection_; }

 private:
  core::Event<const core::DeckSelectionOffer&> startDeckSelection_;
};

}  // namespace client
