// Phones against the social stand-in over real loopback websockets: each
// phone is a backend world (stepped Runtime, local backend, signed-in
// account) with a SocialClient whose host records what reaches the screens.
// Its sockets are real ones wrapped to count traffic, so a test can wait
// until everything sent has arrived before it moves the stepped clock on.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "network/social/social_client.h"
#include "tests/support/backend/backend_world.h"
#include "tests/support/core/doubles.h"
#include "network/social/local/social_stand_in.h"

namespace network::social::testing {

// What reached the screens and the matchmaking client, one line per call.
struct RecordingHost : SocialClientHost {
  test_support::BackendWorld* world = nullptr;
  bool tokenFails = false;
  int tokenRequests = 0;
  std::vector<std::string> tokens;
  bool menuShell = true;
  std::vector<std::string> calls;
  std::vector<SocialMessage> messages;  // the popups' and the friend list's messages

  platform::task::Task<std::optional<std::string>> GetSocialApiAccessToken() override;
  UserBasicData CurrentUser() const override;
  bool MenuShellExists() const override { return menuShell; }
  void ShowSocialSystemFadingText(const std::string& text) override { calls.push_back("FadingText " + text); }
  void UpdateFriendData(const SocialMessage& m) override;
  void FillFriendRequestPanelData(const SocialMessage& m) override;
  void FillMatchRequestPanelData(const SocialMessage& m) override;
  void CloseRequest() override { calls.push_back("CloseRequest"); }
  void SetCoOpGamePlay(bool coop) override { calls.push_back(std::string("SetCoOpGamePlay ") + (coop ? "1" : "0")); }
  void SetMatchmakingCancelButtonActive(bool a) override {
    calls.push_back(std::string("SetMatchmakingCancelButtonActive ") + (a ? "1" : "0"));
  }
  void ShowWaitingForOpponent(std::function<void()> cancel) override;
  void CloseMatchMakingSearchPanel() override { calls.push_back("CloseMatchMakingSearchPanel"); }
  void ToggleFriendlyMatchCanceledPanel(bool s) override {
    calls.push_back(std::string("ToggleFriendlyMatchCanceledPanel ") + (s ? "1" : "0"));
  }
  void FriendlyMatchmakingConnect(int32_t roomCode) override {
    calls.push_back("FriendlyMatchmakingConnect " + std::to_string(roomCode));
  }
  std::function<void()> cancelWaiting;
  size_t Count(const std::string& prefix) const;
  // The last friend-list update, if any.
  std::optional<FriendListUpdate> lastList;
};

// Counts what the phone's sockets sent and received.
struct SocketStats {
  std::atomic<int> made{0}, sent{0}, received{0};
  struct State {
    std::atomic<bool> opened{false}, closed{false};
  };
  std::shared_ptr<State> last;  // main thread only
};

class Phone {
 public:
  Phone(network::social::local::SocialStandIn& standIn, bool signIn = true);
  ~Phone();

  // Adds the client (it opens on its first frame).
  void CreateClient();
  SocialClient* client() const;
  std::string id() const { return userId; }

  // Steps once without moving the clock.
  void Pump();
  // Steps without moving the clock until `done` holds (bounded by real time).
  bool WaitFor(const std::function<bool()>& done, double seconds = 10.0);
  // Until nothing is in flight: the socket opened or closed, every text sent
  // arrived at the stand-in and every text it sent arrived and was processed.
  bool Settle();
  // Moves the clock on by `seconds` in quarter-second frames, settling after each.
  void Advance(double seconds);

  network::social::local::SocialStandIn& standIn;
  RecordingHost host;  // outlives the world, whose last frames may still answer it
  test_support::BackendWorld world;
  std::shared_ptr<SocketStats> stats = std::make_shared<SocketStats>();
  std::shared_ptr<core::testing::RecordingClientFlow> flow = std::make_shared<core::testing::RecordingClientFlow>();
  std::string userId;
  platform::engine::GameObject* object = nullptr;
};

}  // namespace network::social::testing
