// The network layer of one Runtime: its NetworkServer, NetworkClient and
// NetworkTime, attached to the Runtime's frame. Create one per Runtime that
// takes part in a match (the match server's, each client's; a host's runs
// both roles) and keep it for as long as that Runtime networks; destroy it
// before its Runtime.
//
// Frame: in the EarlyFrame hook the server, then the client, take in what
// arrived (connections, messages, commands, remote calls, spawns, state);
// in the LateFrame hook the server sends one state update per dirty object
// (only its dirty members) and the client sends its pings.
//
//   Network net(runtime);
//   net.server().Listen(transport, "match");          // match server
//   net.client().Connect(transport, "match");         // phone
//   net.StartHost(transport, "match");                // both in one Runtime
#pragma once

#include <memory>
#include <string_view>

#include "platform/base/result.h"
#include "platform/engine/runtime.h"
#include "platform/net/network_client.h"
#include "platform/net/network_server.h"
#include "platform/net/network_time.h"

namespace platform::net {

struct NetworkOptions {
  // A connection that sends this many malformed messages is closed.
  int malformedLimit = 5;
  // The client becomes ready as soon as it is connected.
  bool autoReady = true;
  // The client asks for its player object once ready (see
  // NetworkServer::SetPlayerFactory).
  bool autoAddPlayer = false;
  // Unscaled seconds between a client's pings.
  double pingInterval = NetworkTime::PING_INTERVAL;
};

class Network {
 public:
  explicit Network(engine::Runtime& runtime, NetworkOptions options = {});
  ~Network();
  Network(const Network&) = delete;
  Network& operator=(const Network&) = delete;

  // The network layer of a Runtime; null when it has none.
  static Network* Of(const engine::Runtime& runtime);
  // The network layer of the Runtime bound on this thread.
  static Network* Current();

  engine::Runtime& runtime() const { return runtime_; }
  const NetworkOptions& options() const { return options_; }
  NetworkServer& server() { return *server_; }
  const NetworkServer& server() const { return *server_; }
  NetworkClient& client() { return *client_; }
  const NetworkClient& client() const { return *client_; }
  NetworkTime& time() { return time_; }
  const NetworkTime& time() const { return time_; }

  // Host mode: listens on the transport and joins this Runtime's own client
  // through the local connection.
  platform::Result<void> StartHost(Transport& transport, std::string_view address);
  // Host mode without remote clients (no transport).
  platform::Result<void> StartLocalHost();
  // Stops the client, then the server.
  void Stop();

  // A spawned object by network id: the server's when the server is active,
  // else the client's; null when unknown.
  NetworkIdentity* FindSpawned(uint32_t netId) const;

 private:
  void Receive();
  void Send();

  engine::Runtime& runtime_;
  NetworkOptions options_;
  NetworkTime time_;
  std::unique_ptr<NetworkServer> server_;
  std::unique_ptr<NetworkClient> client_;
  int earlyHook_ = 0;
  int lateHook_ = 0;
};

}  // namespace platform::net
