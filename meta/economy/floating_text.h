// The menu's short transient messages by a closed list of names, and the
// avatar catalogue with the avatars the player may pick. Main thread.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/assets/art_records.h"
#include "core/event.h"
#include "meta/economy/economy_context.h"

namespace platform::engine {
class Runtime;
}

namespace meta::economy {

enum class FloatingTextName : int32_t {
  NOTENOUGHCARDS = 0, EMOTEALREADYINDECK = 1, ALREADYINDECK = 2, MAXUPGRADE = 3, UNLOCKPOPUPMENU = 4,
  UNLOCKPOPUPSHOP = 5, QUESTSEASONPASS = 6, COMINGSOON = 7, EVENTSNOTUNLOCKED = 8, USERIDCOPIED = 9,
  COMPLETEPRIORQUEST = 10, ADSNOTLOADED = 11, SOCIALSYSTEM = 12, BEGINNERQUESTNOTIFICATION = 13,
  EVENTENDSINTENMINUTES = 14, NOTENOUGHCURRENCY = 15, BUYEVENTPASS = 16, UNLOCKSATARENAX = 17, NOTSUMMONED = 18,
  NOTENOUGHKEY = 19, MAXCOOPCHEST = 20, ORNAMANETNOTFOUND = 21, CUSTOM = 22, LOCKED = 23, ALREADYFILLED = 24,
};
inline constexpr int32_t kFloatingTextNames = 25;

// One message of the list: a single object per name, so a repeat restarts
// its show instead of stacking a second copy.
struct FloatingTextMessage {
  bool active = false;
  int32_t shows = 0;   // how often its show started
  std::string text;    // the free text last put in; empty: the object's own wording
};

class FloatingTextManager {
 public:
  static FloatingTextManager& Of(platform::engine::Runtime& runtime);
  // The current Runtime's messages.
  static void ShowFloatingText(FloatingTextName name);
  // An empty text keeps the message's own wording.
  static void ShowFloatingText(FloatingTextName name, const std::string& customText);
  static void ShowCustomFloatingText(const std::string& customText);

  void Show(FloatingTextName name, const std::string& customText);
  const FloatingTextMessage& Message(FloatingTextName name) const;
  // Raised at each (re)start, for the menu's message objects.
  core::Event<FloatingTextName, const std::string&> Shown;

 private:
  std::array<FloatingTextMessage, kFloatingTextNames> messages_{};
};

// The avatar catalogue (one per menu load).
class AvatarManager {
 public:
  // `player` owns the avatars; with none, the catalogue stays empty.
  AvatarManager(platform::engine::Runtime& runtime, PlayerSource player)
      : runtime_(runtime), player_(std::move(player)) {}

  std::map<int32_t, core::AvatarSO> Avatars;
  std::map<int32_t, core::AvatarSO> availableAvatars;
  // Raised when an avatar becomes available (the avatar popup listens).
  core::Event<int32_t> OnAvatarUnlocked;

  // The catalogue from the hub's avatar records; available: owned unit or
  // hero kinds, and stand-alone avatars the player owns.
  void SetAvatars();
  // False (logged) for an id outside the catalogue.
  bool UnlockNewAvatar(int32_t id);
  // The first catalogue avatar of that kind and index; false (logged) when none.
  bool UnlockNewAvatarByIndex(int32_t unitIndex, core::AvatarType avatarType);

 private:
  platform::engine::Runtime& runtime_;
  PlayerSource player_;
  std::vector<int32_t> order_;  // catalogue order
};

}  // namespace meta::economy
