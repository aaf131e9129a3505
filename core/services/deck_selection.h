// The phone's co-op deck selection as the match manager drives it: the flow
// controller opens the selection screen with the partner's decks (plain
// indexes, as the match server sent them), and the manager reaches the
// screen for its countdown, the two shown decks and the ready marks.
// Implemented by client/ (present only on a phone).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/event.h"

namespace core {

// What the selection screen opens with.
struct DeckSelectionOffer {
  bool isBotMatch = false;
  // The partner's name, avatar and first shown deck (0 to 4).
  std::string botName;
  int32_t botDeckIndex = 0;
  int32_t opponentAvatarIndex = 0;
  // The player's own selected deck, from the profile.
  int32_t selectedDeckIndex = 0;
  // The partner's five decks (unit kind indexes) and their heroes.
  std::array<std::vector<int32_t>, 5> unitIndexes;
  std::vector<int32_t> heroIndexes;
  // Seconds of the countdown already gone when the screen opens.
  float elapsed = 0;
};

// The flow controller's part (ConnectionManager.DeckSelection and its event).
class DeckSelectionFlow {
 public:
  virtual ~DeckSelectionFlow() = default;
  // Raises StartDeckSelection with the match's bot flag, the profile's
  // selected deck and 0 s elapsed.
  virtual void DeckSelection(const std::array<std::vector<int32_t>, 5>& unitIndexes,
                             const std::vector<int32_t>& heroIndexes, int32_t botDeckIndex,
                             int32_t opponentAvatarIndex, const std::string& botName) = 0;
  virtual Event<const DeckSelectionOffer&>& StartDeckSelection() = 0;
};

// The selection screen (DeckSelectionUIManager), one a scene.
class DeckSelectionScreen {
 public:
  virtual ~DeckSelectionScreen() = default;
  // Subscribes to the flow controller's StartDeckSelection once.
  virtual void SubscribeToDeckSelectionEvent() = 0;
  // Starts the countdown display (only while the panel is shown).
  virtual void StartTimer(float seconds) = 0;
  // Seconds left; 0 when no countdown runs.
  virtual float GetCounterValue() const = 0;
  // Shows deck `deckIndex` (0 to 4, else ignored) as the own (userIndex 0)
  // or the partner's (1).
  virtual void DeckUpdateClient(int32_t userIndex, int32_t deckIndex) = 0;
  // Marks a side ready: its buttons go (the partner's after 1 s).
  virtual void ClientSetReady(int32_t playerIndex) = 0;
  virtual void DisableDeckSelectionPanel() = 0;
};

}  // namespace core
