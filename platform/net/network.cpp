/*
 * Ties one server and one client to a Runtime's frame through two hooks: the early one updates the
 * local time and receives, the late one sends. The Runtime's slot is how Of and Current find the
 * object, from construction until destruction. Starting a host brings up the server first and then
 * joins the local client to it.
 */
#include "platform/net/network.h"

#include <stdexcept>

#include "platform/base/log.h"

namespace platform::net {


Network::Network(engine::Runtime& runtime, NetworkOptions options)
    : runtime_(runtime),
      options_(options),
      server_(std::make_unique<NetworkServer>(*this)),
      client_(std::make_unique<NetworkClient>(*this)) {
  // The endpoint lives in a slot of its Runtime, found without a lock.
  if (runtime.GetSlot<Network>() != nullptr) throw std::logic_error("a Runtime has one Network");
  runtime.SetSlot<Network>(this);
  time_.SetLocalTime(runtime.time().unscaledTime());
  // Both hooks capture this, so the destructor has to remove them.
  earlyHook_ = runtime.AddFrameHook(engine::FramePhase::EarlyFrame, [this] { Receive(); });
  lateHook_ = runtime.AddFrameHook(engine::FramePhase::LateFrame, [this] { Send(); });
}

Network::~Network() {
  // Stops while the slot is still set, so a lookup through Of during the stop finds this object.
  Stop();
  runtime_.RemoveFrameHook(earlyHook_);
  runtime_.RemoveFrameHook(lateHook_);
  if (runtime_.GetSlot<Network>() == this) runtime_.SetSlot<Network>(nullptr);
}

Network* Network::Of(const engine::Runtime& runtime) { return runtime.GetSlot<Network>(); }

Network* Network::Current() {
  engine::Runtime* runtime = engine::Runtime::Current();
  return runtime ? Of(*runtime) : nullptr;
}

platform::Result<void> Network::StartHost(Transport& transport, std::string_view address) {
  auto listening = server_->Listen(transport, address);
  if (!listening.ok()) return listening;
  auto joined = client_->ConnectLocal();
  // A host without its own client is not left running; the caller gets the client's failure.
  if (!joined.ok()) server_->Stop();
  return joined;
}

platform::Result<void> Network::StartLocalHost() {
  auto started = server_->StartLocal();
  if (!started.ok()) return started;
  auto joined = client_->ConnectLocal();
  if (!joined.ok()) server_->Stop();
  return joined;
}

void Network::Stop() {
  client_->Disconnect();
  server_->Stop();
}

NetworkIdentity* Network::FindSpawned(uint32_t netId) const {
  // There is no second try on the client when an active server does not know the id.
  if (server_->active()) return server_->FindSpawned(netId);
  return client_->FindSpawned(netId);
}

void Network::Receive() {
  // Updated before anything is taken in, so handlers see this frame's time.
  time_.SetLocalTime(runtime_.time().unscaledTime());
  server_->Receive();
  client_->Receive();
}

void Network::Send() {
  server_->Broadcast();
  client_->SendPings();
}

}  // namespace platform::net
