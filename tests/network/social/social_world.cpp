#include "tests/network/social/social_world.h"

#include <chrono>
#include <thread>

#include "core/service.h"
#include "core/services/client_flow.h"
#include "platform/http/web_request.h"
#include "platform/ws/text_socket.h"

namespace network::social::testing {

using platform::ws::TextSocket;
using platform::ws::TextSocketEvents;
using platform::ws::TextSocketOptions;

// Each call is counted, failing ones too. Without a world the token is made from the count,
// "token-1" first; with one it comes from the backend, and only tokens really obtained are
// recorded.
platform::task::Task<std::optional<std::string>> RecordingHost::GetSocialApiAccessToken() {
  ++tokenRequests;
  if (tokenFails) co_return std::nullopt;
  if (!world) co_return std::string("token-") + std::to_string(tokenRequests);
  std::optional<std::string> token = co_await world->auth->GetSocialApiAccessToken();
  if (token) tokens.push_back(*token);
  co_return token;
}

UserBasicData RecordingHost::CurrentUser() const {
  if (!world) return {"me", "Me", 1, 100};
  return {world->user->UserID(), world->user->UserName, world->user->AvatarIndex, world->user->Trophy};
}

// Keeps just the newest list, whereas the two popup calls below append every message.
void RecordingHost::UpdateFriendData(const SocialMessage& m) {
  calls.push_back("UpdateFriendData");
  lastList = m.friendList;
}
void RecordingHost::FillFriendRequestPanelData(const SocialMessage& m) {
  calls.push_back("FillFriendRequestPanelData " + (m.requester ? m.requester->id : std::string("(previous)")));
  messages.push_back(m);
}
// The message must carry an invitation, as it is dereferenced unconditionally.
void RecordingHost::FillMatchRequestPanelData(const SocialMessage& m) {
  calls.push_back("FillMatchRequestPanelData " + m.invitation->inviter.user_basic_data.id + " " +
                  m.invitation->gameMode);
  messages.push_back(m);
}
void RecordingHost::ShowWaitingForOpponent(std::function<void()> cancel) {
  // The line is built before the move below, after which cancel could no longer be tested.
  calls.push_back(std::string("ShowWaitingForOpponent") + (cancel ? " cancellable" : ""));
  cancelWaiting = std::move(cancel);
}
size_t RecordingHost::Count(const std::string& prefix) const {
  size_t n = 0;
  // rfind from position 0 is a starts-with test, so "SetCoOpGamePlay" counts both its "1" and "0"
  // lines, and an empty prefix counts every call.
  for (const auto& c : calls) n += c.rfind(prefix, 0) == 0 ? 1 : 0;
  return n;
}

namespace {

// A real socket that counts its traffic.
class CountingSocket : public TextSocket {
 public:
  CountingSocket(std::unique_ptr<TextSocket> inner, std::shared_ptr<SocketStats> stats)
      : inner_(std::move(inner)), stats_(std::move(stats)) {}
  void Connect(const std::string& url) override { inner_->Connect(url); }
  void Send(std::string text) override {
    // Counted before the text leaves, so a text under way shows as sent but not arrived and cannot
    // pass for settled.
    ++stats_->sent;
    inner_->Send(std::move(text));
  }
  void Close() override { inner_->Close(); }
  bool IsOpen() const override { return inner_->IsOpen(); }

 private:
  std::unique_ptr<TextSocket> inner_;
  std::shared_ptr<SocketStats> stats_;
};

}  // namespace

Phone::Phone(network::social::local::SocialStandIn& standIn, bool signIn) : standIn(standIn) {
  host.world = &world;
  platform::engine::Runtime::Scope scope(world.runtime);
  core::Service<core::ClientFlowServices>::Provide(world.runtime, flow);
  if (signIn) {
    world.Await(world.auth->SignUpAnonymously());
    userId = world.user->UserID();
  }
}

Phone::~Phone() {
  // The client is looked up and destroyed with this phone's runtime current, and the step gives it
  // a last frame while the members still exist.
  platform::engine::Runtime::Scope scope(world.runtime);
  if (SocialClient* c = SocialClient::Instance()) platform::engine::Object::Destroy(&c->gameObject());
  world.runtime.Step(0);
}

void Phone::CreateClient() {
  platform::engine::Runtime::Scope scope(world.runtime);
  object = world.runtime.CreateGameObject("SocialClient");
  auto* c = object->AddComponent<SocialClient>();
  SocialClientOptions o;
  o.endpoints = {"wss://unused.example", "wss://unused.example", standIn.Endpoint()};
  o.environment = core::KZEnvironment::DEVELOPMENT;
  // The callbacks hold this copy instead of the phone, so the counters live as long as any socket
  // that reports to them.
  auto stats = this->stats;
  o.makeSocket = [stats](TextSocketEvents events, TextSocketOptions options) -> std::unique_ptr<TextSocket> {
    // Each socket gets its own state and last points to the newest, so a late close of an old
    // socket cannot mark its successor closed.
    auto state = std::make_shared<SocketStats::State>();
    stats->last = state;
    ++stats->made;
    auto onMessage = std::move(events.on_message);
    // Counted after the client's handler ran, so a settled count means the
    // client already holds the event.
    events.on_message = [stats, onMessage](std::string text) {
      onMessage(std::move(text));
      ++stats->received;
    };
    auto onOpen = std::move(events.on_open);
    events.on_open = [state, onOpen] {
      onOpen();
      state->opened = true;
    };
    auto onClose = std::move(events.on_close);
    events.on_close = [state, onClose](int code, std::string reason) {
      onClose(code, std::move(reason));
      state->closed = true;
    };
    return std::make_unique<CountingSocket>(platform::ws::MakeTextSocket(std::move(events), options), stats);
  };
  c->Configure(&host, std::move(o));
}

SocialClient* Phone::client() const {
  platform::engine::Runtime::Scope scope(const_cast<platform::engine::Runtime&>(world.runtime));
  return SocialClient::Instance();
}

void Phone::Pump() { world.runtime.Step(0); }

bool Phone::WaitFor(const std::function<bool()>& done, double seconds) {
  return test_support::StepUntil(world.runtime, done, 0.0f, seconds);
}

bool Phone::Settle() {
  auto steady = [&] {
    SocialClient* c = client();
    // False only while the newest socket is still connecting; having no client or no socket counts
    // as steady.
    const bool socketSteady =
        !c || !c->HasSocket() || !stats->last || stats->last->opened || stats->last->closed;
    const bool delivered = static_cast<size_t>(stats->sent) == standIn.Received(userId).size() &&
                           static_cast<size_t>(stats->received) == standIn.SentTo(userId);
    return socketSteady && delivered && (!c || c->QueuedMessages() == 0);
  };
  // The second wait covers what the first one's last events handed to the
  // main thread.
  if (!WaitFor(steady)) {
    SocialClient* c = client();
    fprintf(stderr, "SETTLE TIMEOUT sent=%d recv=%zu received=%d sentTo=%zu hasSocket=%d opened=%d closed=%d queued=%zu\n",
            int(stats->sent), standIn.Received(userId).size(), int(stats->received), standIn.SentTo(userId),
            c ? int(c->HasSocket()) : -1, stats->last ? int(stats->last->opened) : -1,
            stats->last ? int(stats->last->closed) : -1, c ? c->QueuedMessages() : 0);
    return false;
  }
  Pump();
  return WaitFor(steady);
}

void Phone::Advance(double seconds) {
  // The last frame takes the remainder: 0.6 s runs as 0.25, 0.25 and 0.1. The small tolerance
  // avoids an extra frame of almost no length from rounding.
  for (double t = 0; t < seconds - 1e-6; t += 0.25) {
    // The clock stands while a backend request (a token fetch) is in flight.
    WaitFor([] { return platform::http::ActiveTransfers() == 0; });
    world.runtime.Step(static_cast<float>(std::min(0.25, seconds - t)));
    Settle();
  }
}

}  // namespace network::social::testing
