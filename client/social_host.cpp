/*
 * Binds the friend list, the popups and the social client together with callbacks, and forwards
 * the client's requests to the player object, the matchmaking client and the loading screen. An
 * answer tapped in a row or popup goes through a hook to SocialClient::Instance(), which is looked
 * up at the call, so without a live client the tap does nothing. The waiting view's cancel
 * callback, invitationCancel, is state shared by the methods that open the wait, close it and
 * report a refusal.
 */
#include "client/social_host.h"

#include "client/connection_manager.h"
#include "client/loading_manager.h"
#include "client/matchmaking_screens.h"
#include "core/service.h"
#include "core/user.h"
#include "core/client_manager.h"
#include "network/matchmaking/gamelift_client.h"

namespace client {

using namespace network::social;

namespace {
// Keeps the host beside the client on the client's object.
class SocialHostHolder final : public platform::engine::Behaviour {
 public:
  // Owned here; the client and the end screen's service receive the raw pointer.
  std::unique_ptr<ClientSocialHost> host;
};
}  // namespace

ClientSocialHost::ClientSocialHost(platform::engine::Runtime& runtime, SocialTokenFetch token)
    : runtime_(runtime), token_(std::move(token)) {
  friends.menuShellExists = true;
  friends.popups = &popups;
  friends.friendList = &friendList;
  friends.page = [] {
    SocialClient* c = SocialClient::Instance();
    return c ? c->currentPage : ClientPages::MAIN_MENU;
  };
  friendList.hooks.respondFriendRequest = [](const std::string& id, bool ok) {
    if (auto* c = SocialClient::Instance()) c->RespondFriendRequest(id, ok);
  };
  friendList.hooks.cancelFriendRequest = [](const std::string& id) {
    if (auto* c = SocialClient::Instance()) c->CancelFriendRequest(id);
  };
  // Copies the list's hook, so it must stand after that hook's assignment; earlier it would copy
  // an empty function.
  popups.hooks.respondFriendRequest = friendList.hooks.respondFriendRequest;
  popups.hooks.respondMatchRequest = [](const std::string& id, bool ok, const std::string& mode) {
    if (auto* c = SocialClient::Instance()) c->RespondMatchRequest(id, ok, mode);
  };
  popups.hooks.storeInvitation = [](int32_t room, const std::string& mode) {
    if (auto* c = SocialClient::Instance()) {
      c->roomCodeForFriendlyMatch = room;
      c->gameCodeForFriendlyMatch = mode;
    }
  };
  popups.hooks.setCoOpGamePlay = [this](bool coop) { SetCoOpGamePlay(coop); };
  // Without a player the ban system counts as off, while canJoinCoop below answers no.
  popups.hooks.isCoopBanSystemActive = [] {
    auto* u = core::User::Instance();
    return u && u->IsCoopBanSystemActive;
  };
  popups.hooks.canJoinCoop = [] {
    auto* u = core::User::Instance();
    return u && u->CanJoinCoop();
  };
}

platform::task::Task<std::optional<std::string>> ClientSocialHost::GetSocialApiAccessToken() {
  // Calling an empty std::function would throw, so a missing fetch answers with no token.
  if (!token_) co_return std::nullopt;
  co_return co_await token_();
}

UserBasicData ClientSocialHost::CurrentUser() const {
  auto* u = core::User::Instance();
  if (!u) return {};
  return {u->UserID(), u->UserName, u->AvatarIndex, u->Trophy};
}

bool ClientSocialHost::MenuShellExists() const {
  return runtime_.scenes().activeSceneIndex() == kMainMenuScene;
}

void ClientSocialHost::UpdateFriendData(const SocialMessage& message) {
  // The model keeps its own copy of this flag, so it is refreshed from the active scene before the
  // message is handled.
  friends.menuShellExists = MenuShellExists();
  friends.UpdateFriendData(message);
}

void ClientSocialHost::FillFriendRequestPanelData(const SocialMessage& message) {
  popups.FillFriendRequestPanelData(message);
}

void ClientSocialHost::FillMatchRequestPanelData(const SocialMessage& message) {
  popups.FillMatchRequestPanelData(message);
}

void ClientSocialHost::SetCoOpGamePlay(bool coop) {
  if (auto* root = core::ClientManager::Instance()) root->isCoOpGamePlay = coop;
}

void ClientSocialHost::FriendlyMatchmakingConnect(int32_t roomCode) {
  if (auto* mm = network::matchmaking::GameliftClient::Instance(runtime_)) mm->FriendlyMatchmakingConnect(roomCode);
}

void ClientSocialHost::AddOpponentAsFriend(bool botMatch, const std::string& botName, int32_t botAvatarIndex) {
  SocialClient* social = SocialClient::Instance();
  if (!social) return;
  if (botMatch) {
    // A bot's data comes from the caller. It is stored first, so that BotOpponent() already
    // returns this bot while AddBotFriend runs.
    botOpponent_.id = "BotUserID";
    botOpponent_.name = botName;
    botOpponent_.avatar_index = botAvatarIndex;
    social->AddBotFriend();
    return;
  }
  auto* root = core::ClientManager::Instance();
  if (root && !root->opponentId.empty()) social->AddFriend(root->opponentId);
}

bool ClientSocialHost::CheckIfOpponentIsFriend() const {
  auto* root = core::ClientManager::Instance();
  return friends.CheckIfOpponentIsFriend(root ? root->opponentId : std::string());
}

void ClientSocialHost::ShowWaitingForOpponent(std::function<void()> cancel) {
  auto& loading = LoadingManager::Of(runtime_);
  loading.isCancelButtonClicked = false;
  loading.EnableMatchMakingPanel(true);
  // Read after the panel is enabled. Without a view only the text is skipped; the cancel callback
  // is still set.
  SearchingView* view = loading.searchingView;
  if (view) view->SetMatchmakingSearchPanelText(loading.texts.waitingForOpponentLocalizedString);
  loading.invitationCancel = std::move(cancel);
}

void ClientSocialHost::CloseMatchMakingSearchPanel() {
  // Dropped before the panel closes, so that no cancel can withdraw an invitation whose wait has
  // ended.
  LoadingManager::Of(runtime_).invitationCancel = nullptr;
  MatchmakingScreenRequests(runtime_).CloseMatchMakingSearchPanel();
}

void ClientSocialHost::SetMatchmakingCancelButtonActive(bool active) {
  MatchmakingScreenRequests(runtime_).SetMatchmakingSearchButtonActive(active);
}

void ClientSocialHost::ToggleFriendlyMatchCanceledPanel(bool show) {
  auto& loading = LoadingManager::Of(runtime_);
  // Only showing the popup drops the callback; hiding it leaves a callback set since then in
  // place.
  if (show) loading.invitationCancel = nullptr;
  loading.ToggleFriendlyMatchCanceledPanel(show);
}

SocialClient* MakeSocialClient(platform::engine::Runtime& runtime, SocialTokenFetch token, SocialClientOptions options) {
  // A live client is returned as it is, and the token fetch and options of this call are ignored.
  if (SocialClient* live = SocialClient::Instance()) return live;
  auto* object = runtime.CreateGameObject("SocialClient");
  // Added before the client, so that the host exists when Configure takes its pointer.
  auto* holder = object->AddComponent<SocialHostHolder>();
  holder->host = std::make_unique<ClientSocialHost>(runtime, std::move(token));
  auto* client = object->AddComponent<SocialClient>();
  client->Configure(holder->host.get(), std::move(options));
  core::Service<core::EndScreenFriendRequests>::Provide(runtime, holder->host.get(), holder);
  return client;
}

}  // namespace client
