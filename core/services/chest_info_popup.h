// The menu's chest information popup as the screens below the menu see it
// (the match's result panel): a factory that builds one under a parent and
// the player's arena standing the popup is read for. The client program
// provides it; without a provider a screen shows the chest its own way.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform::ui {
class RectTransform;
}

namespace core {

// One built popup. It lives under its parent's object; a view whose object
// is gone does nothing.
class ChestInfoView {
 public:
  virtual ~ChestInfoView() = default;
  // Fills and opens the popup for the chest of `chestId` (the lobby's
  // record) rolled in `arenaNo`, `chestCount` of them, with its close, claim
  // and start buttons off; its watch-ad button runs `watchAd` and its
  // continue button `onContinue`.
  virtual void Open(const std::string& chestId, int32_t arenaNo, int32_t leagueArena, int32_t chestCount,
                    std::function<void()> watchAd, std::function<void()> onContinue) = 0;
  virtual void SetWatchAdInteractable(bool interactable) = 0;
  virtual void Close() = 0;
  virtual bool open() const = 0;
};

class ChestInfoPopups {
 public:
  virtual ~ChestInfoPopups() = default;
  // A hidden popup named "ChestInfoPopup" under `parent`.
  virtual std::unique_ptr<ChestInfoView> Create(platform::ui::RectTransform& parent) = 0;
  // The player's highest arena reached and the first league arena (0: none).
  virtual int32_t HighestArena() const = 0;
  virtual int32_t LeagueArenaIndex() const = 0;
};

}  // namespace core
