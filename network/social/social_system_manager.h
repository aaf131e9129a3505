// The player's friends and pending friend requests as the social service last
// pushed them (SocialSystemManager), the friend list's rows and their states
// (FriendListPanel, FriendObject), and the fetched profile of one friend
// (FriendProfileData). Main thread only.
//
// The entries grow to what an update holds, up to kMaxFriendEntries (more is
// cut with a warning), and every update rewrites them from the start; entries
// not in use keep their last id but never count as friends.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "network/social/social_messages.h"
#include "platform/task/task.h"

namespace network::social {

class SocialPopupsPanel;

struct DynamicFriendData {
  bool isOccupied = false;
  bool isPending = false;
  bool isSender = false;
  int64_t expirationDate = 0;
  std::string userID;
  std::string userName;
  int32_t avatarIndex = 0;
  int32_t trophyCount = 0;
  bool isOnline = false, isInMatch = false, isWaitingForMatch = false;
};

struct FriendProfileData {
  std::string userName;
  std::vector<int32_t> unitIndexes;
  int32_t heroIndex = -1;
  int32_t avatarIndex = 0;
  int32_t victories = 0;
  int32_t defeats = 0;
  float winRate = 0;
  int32_t bestWave = 0;
  int32_t currentTrophy = 0;
  int32_t maxTrophies = 0;
  int32_t unlockedUnitCount = 0;
};

// Reads a public profile with the defaults of missing keys ("Unerror" for the
// name, 0 for numbers); ids map through the look-ups (-1 when unknown).
FriendProfileData ReadFriendProfile(const nlohmann::json& profile,
                                    const std::function<int32_t(const std::string&)>& heroIndex,
                                    const std::function<int32_t(const std::string&)>& unitIndex);

// The profile panel's texts.
struct FriendProfileTexts {
  std::string username, trophyCount, victories, winRate, maxTrophy, defeats, bestWave, unitsUnlocked;
  int32_t avatarIndex = 0;
  int32_t heroIndex = -1;                 // the first card tile
  std::vector<int32_t> unitTiles;         // tiles 1.. (at most kMaxDeckTiles); -1 shows the placeholder
};
inline constexpr size_t kMaxDeckTiles = 5;
FriendProfileTexts FillFriendProfile(const FriendProfileData& data, int32_t activeUnitKinds);

// One row of the friend list.
struct FriendObject {
  enum class State { None, OnlineAndAvailable, OfflineAndOnlineUnavailable, SenderPending, ReceiverPending };
  std::string userID, userName, trophyCount;
  int32_t avatarIndex = 0;
  State state = State::None;
  bool shown = false;
  int32_t stripSpacing = 0;
  // The shown buttons' actions (empty when hidden).
  std::function<void()> accept, decline, cancel, remove, match, profile;
};

// What the list needs of the rest of the phone (the social client, the menu
// shell, the popups). Every member may be left empty.
struct FriendListHooks {
  std::function<void(const std::string& userId, bool accept)> respondFriendRequest;
  std::function<void(const std::string& userId)> cancelFriendRequest;
  std::function<void(const std::string& userId)> openDeletePopUp;
  std::function<void(const std::string& userId)> openFriendlyMatchPopUp;
  std::function<void(const std::string& userId)> openProfile;
  std::function<void(bool active, int32_t count)> setSocialPinActive;
  std::string allFriendsText = "All Friends";  // the localised ALLFRIENDS, title case
};

class FriendListPanel {
 public:
  // Rebuilds the rows from the manager's entries.
  void GenerateFriendsItems(const std::vector<DynamicFriendData>& entries, int32_t totalFriendCount);
  void ResetFriendsRelatedLists();

  FriendListHooks hooks;
  std::vector<FriendObject> FriendItems;  // grows with the entries
  std::vector<DynamicFriendData> OnlineFriends, OfflineFriends, PendingFriendsReceived, PendingFriendsSent;
  bool isOnlineFriendAvailable = false;
  bool noFriendsSectionShown = true, onlineHeaderShown = false, allFriendsHeaderShown = false;
  int32_t allFriendsHeaderSibling = 0;
  std::string allFriendsLabel;
  bool isAnotherProfileOpen = false;
};

class SocialSystemManager {
 public:
  static constexpr size_t kMaxFriendEntries = 200;

  // Applies a friend-list update: rewrites the entries and counts, closes a
  // friend-request popup whose request left the list (never an invitation),
  // and rebuilds the list when its page (or the main menu after the first
  // tutorial match) is shown.
  void UpdateFriendData(const SocialMessage& message);
  // True when the opponent's id sits in an occupied entry (a friend or a
  // pending request), or when there is no social client.
  bool CheckIfOpponentIsFriend(const std::string& opponentId) const;
  // Fetches, fills and opens a profile; a failed fetch clears the list's
  // isAnotherProfileOpen. `fetch` gives the profile object or nothing.
  platform::task::Task<void> GetFriendProfileData(
      std::string playerId,
      std::function<platform::task::Task<std::optional<nlohmann::json>>(std::string)> fetch);

  std::vector<DynamicFriendData> dynamicFriendData;
  int32_t FriendCount = 0;
  int32_t totalFriendCount = 0;
  bool isUpdateFriendCountEventSent = false;

  // Wiring (all optional).
  bool socialClientExists = true;
  bool menuShellExists = false;
  bool firstTutorialMatchFinished = false;
  std::function<ClientPages()> page;
  SocialPopupsPanel* popups = nullptr;
  FriendListPanel* friendList = nullptr;
  std::function<void(int32_t totalFriendCount)> friendCountEvent;
  std::function<int32_t(const std::string&)> heroIndex, unitIndex;
  int32_t activeUnitKinds = 0;
  std::optional<FriendProfileTexts> shownProfile;  // the open profile panel
};

}  // namespace network::social
