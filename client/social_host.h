// The phone's side of the social client: its token comes from the given
// fetch (the flow controller's authentication client), the player's data from the player
// object, what the service pushes goes to the friend list and the popups,
// and an accepted invitation joins the friendly room through the
// matchmaking client. MakeSocialClient creates the persistent client object
// once (a later call returns the live one). Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "core/services/host_and_social.h"
#include "network/social/social_client.h"
#include "network/social/social_popups_panel.h"
#include "network/social/social_system_manager.h"
#include "platform/engine/runtime.h"

namespace client {

using SocialTokenFetch = std::function<platform::task::Task<std::optional<std::string>>()>;

class ClientSocialHost : public network::social::SocialClientHost, public core::EndScreenFriendRequests {
 public:
  ClientSocialHost(platform::engine::Runtime& runtime, SocialTokenFetch token);

  platform::task::Task<std::optional<std::string>> GetSocialApiAccessToken() override;
  network::social::UserBasicData CurrentUser() const override;
  bool MenuShellExists() const override;
  void UpdateFriendData(const network::social::SocialMessage& message) override;
  void FillFriendRequestPanelData(const network::social::SocialMessage& message) override;
  void FillMatchRequestPanelData(const network::social::SocialMessage& message) override;
  void CloseRequest() override { popups.CloseRequest(); }
  int32_t FriendCount() const override { return friends.FriendCount; }
  void SetCoOpGamePlay(bool coop) override;
  void FriendlyMatchmakingConnect(int32_t roomCode) override;
  network::social::UserBasicData BotOpponent() const override { return botOpponent_; }
  void AddOpponentAsFriend(bool botMatch, const std::string& botName, int32_t botAvatarIndex) override;
  bool CheckIfOpponentIsFriend() const override;
  // The loading canvas's searching view: an invitation waits there for its answer.
  void ShowWaitingForOpponent(std::function<void()> cancel) override;
  void CloseMatchMakingSearchPanel() override;
  void SetMatchmakingCancelButtonActive(bool active) override;
  // The invited friend refused: the loading screen's cancelled popup; the
  // answered invitation has nothing left to withdraw.
  void ToggleFriendlyMatchCanceledPanel(bool show) override;
  // The social screen's floating message, while the screen exists.
  void ShowSocialSystemFadingText(const std::string& text) override {
    if (showFadingText) showFadingText(text);
  }
  std::function<void(const std::string&)> showFadingText;

  network::social::SocialSystemManager friends;
  network::social::FriendListPanel friendList;
  network::social::SocialPopupsPanel popups;

 private:
  platform::engine::Runtime& runtime_;
  SocialTokenFetch token_;
  network::social::UserBasicData botOpponent_;
};

// The client with its host, created on the first call; the host lives as
// long as the client's object.
network::social::SocialClient* MakeSocialClient(platform::engine::Runtime& runtime, SocialTokenFetch token,
                                                network::social::SocialClientOptions options);

}  // namespace client
