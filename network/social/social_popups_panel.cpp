/*
 * Turns an incoming social message into popup state: the Fill methods copy the sender's details
 * into public fields, build the button actions and then call the matching Open method, which plays
 * the transition and sets the visibility flags. Answers leave through optional hooks, and
 * CloseRequest lowers the flags again. SocialSystemManager reads currentPopUpUserID and the
 * invitation flag when a friend list arrives.
 */
#include "network/social/social_popups_panel.h"

namespace network::social {

namespace {
void Play(const SocialPopupsHooks& h, const char* clip) {
  if (h.playSound) h.playSound(clip);
}
}  // namespace

void SocialPopupsPanel::FillFriendRequestPanelData(const SocialMessage& message) {
  if (message.requester) {
    currentPopUpUserID = message.requester->id;
    FriendUserName = message.requester->name;
    FriendAvatar = message.requester->avatar_index;
    // The id is read when the button is pressed, not when the action is built, so the answer goes
    // to whichever user currentPopUpUserID names by then.
    AcceptButton = [this] {
      Play(hooks, "click");
      if (hooks.respondFriendRequest) hooks.respondFriendRequest(currentPopUpUserID, true);
    };
    RejectButton = [this] {
      Play(hooks, "click");
      if (hooks.respondFriendRequest) hooks.respondFriendRequest(currentPopUpUserID, false);
    };
  }
  OpenFriendRequest();
}

void SocialPopupsPanel::FillMatchRequestPanelData(const SocialMessage& message) {
  if (!message.invitation) return;
  const MatchInvitation& inv = *message.invitation;
  const std::string mode = inv.gameMode;
  if (hooks.storeInvitation) hooks.storeInvitation(inv.roomCode, mode);
  if (hooks.setCoOpGamePlay) hooks.setCoOpGamePlay(mode == "coop");
  const std::string inviter = inv.inviter.user_basic_data.id;
  // Refusing needs both co-op hooks set; with either one empty the invitation is shown. The check
  // runs before currentPopUpUserID and the card fields are written, so a refused invitation leaves
  // a popup already open as it was.
  if (mode == "coop" && hooks.isCoopBanSystemActive && hooks.isCoopBanSystemActive() && hooks.canJoinCoop &&
      !hooks.canJoinCoop()) {
    if (hooks.respondMatchRequest) hooks.respondMatchRequest(inviter, false, mode);
    return;
  }
  currentPopUpUserID = inviter;
  MatchRequestUsername = inv.inviter.user_basic_data.name;
  MatchRequestHeroImage = hooks.heroIndex ? hooks.heroIndex(inv.inviter.hero.id) : -1;
  HeroLevel = "LVL." + std::to_string(inv.inviter.hero.level);
  // Five card slots: later entries are not shown, missing ones show the placeholder.
  for (size_t i = 0; i < kUnitImages; ++i) {
    if (i < inv.inviter.deck.size()) {
      UnitLevels[i] = "LVL." + std::to_string(inv.inviter.deck[i].level);
      MatchRequestUnitImages[i] = hooks.unitIndex ? hooks.unitIndex(inv.inviter.deck[i].id) : -1;
    } else {
      UnitLevels[i].clear();
      MatchRequestUnitImages[i] = -1;
    }
  }
  // The mode is captured by value because the message it came from may be gone when the button is
  // pressed.
  AcceptMatchButton = [this, mode] {
    Play(hooks, "click");
    if (hooks.respondMatchRequest) hooks.respondMatchRequest(currentPopUpUserID, true, mode);
  };
  RejectMatchButton = [this, mode] {
    Play(hooks, "click");
    if (hooks.respondMatchRequest) hooks.respondMatchRequest(currentPopUpUserID, false, mode);
  };
  OpenMatchRequest(mode == "pvp");
}

void SocialPopupsPanel::OpenFriendRequest() {
  Play(hooks, "ui_transition_up");
  friendRequestShown = true;
  matchRequestShown = false;
  isPopUpActive = true;
}

void SocialPopupsPanel::OpenMatchRequest(bool isPvP) {
  Play(hooks, "ui_transition_up");
  friendRequestShown = false;
  matchRequestShown = true;
  isPopUpActive = true;
  isMatchRequestPopupActive = true;
  acceptShowsPvpIcon = isPvP;
}

void SocialPopupsPanel::CloseRequest() {
  // UpdateFriendData can call this on update after update, so a closed panel returns before the
  // sound.
  if (!isPopUpActive) return;
  Play(hooks, "ui_transition_down");
  friendRequestShown = matchRequestShown = false;
  isPopUpActive = false;
  isMatchRequestPopupActive = false;
}

}  // namespace network::social
