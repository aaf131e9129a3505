// SocialPopupsPanel: the panel that slides in from the top of the main menu
// with an incoming friend request or friendly-match invitation and its two
// answers. A co-op invitation the player may not take now is refused at once
// and shows nothing. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "network/social/social_messages.h"

namespace network::social {

struct SocialPopupsHooks {
  // The social client's answers.
  std::function<void(const std::string& userId, bool accept)> respondFriendRequest;
  std::function<void(const std::string& userId, bool accept, const std::string& gameMode)> respondMatchRequest;
  // Stores the invitation's room code and game mode in the social client.
  std::function<void(int32_t roomCode, const std::string& gameMode)> storeInvitation;
  std::function<void(bool coop)> setCoOpGamePlay;
  std::function<bool()> isCoopBanSystemActive;
  std::function<bool()> canJoinCoop;
  // Content look-ups: -1 when the id is unknown.
  std::function<int32_t(const std::string&)> heroIndex, unitIndex;
  std::function<void(const std::string& clip)> playSound;
};

class SocialPopupsPanel {
 public:
  static constexpr size_t kUnitImages = 5;

  void FillFriendRequestPanelData(const SocialMessage& message);
  void FillMatchRequestPanelData(const SocialMessage& message);
  void OpenFriendRequest();
  void OpenMatchRequest(bool isPvP);
  void CloseRequest();

  SocialPopupsHooks hooks;
  bool isPopUpActive = false;
  bool isMatchRequestPopupActive = false;
  std::string currentPopUpUserID;
  bool friendRequestShown = false, matchRequestShown = false;
  // Friend request.
  std::string FriendUserName;
  int32_t FriendAvatar = 0;
  // Invitation: -1 images show the placeholder card.
  std::string MatchRequestUsername;
  int32_t MatchRequestHeroImage = -1;
  std::string HeroLevel;
  std::array<int32_t, kUnitImages> MatchRequestUnitImages{-1, -1, -1, -1, -1};
  std::array<std::string, kUnitImages> UnitLevels;
  bool acceptShowsPvpIcon = true;
  // The current buttons' actions.
  std::function<void()> AcceptButton, RejectButton, AcceptMatchButton, RejectMatchButton;
};

}  // namespace network::social
