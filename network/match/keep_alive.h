// The link between a phone and the match server. On the server,
// NetworkConnectionManager pings every player connection accepted more than
// 10 s ago every 2 s and, checking every second, disconnects one that leaves
// a ping unanswered for more than 3 s. On the phone, LatencyChecker samples
// the round-trip time into a short mean (the last 10 samples) and a
// match-long mean and maximum, and NetworkPingDisplay shows it with a
// warning icon at 500 ms and above.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/net/network_behaviour.h"
#include "platform/tween/tween.h"

namespace network::match {

struct ServerPing {
  double sentTime = 0;  // network time, seconds
  bool clientResponded = false;
  int connId = 0;
};

class NetworkConnectionManager : public platform::net::NetworkBehaviour {
 public:
  static constexpr uint32_t ASSET = 0x4EC0A1;
  static constexpr float SERVER_SEND_INTERVAL = 2.0f;
  static constexpr float SERVER_CHECK_INTERVAL = 1.0f;
  static constexpr float TIMEOUT = 3.0f;
  static constexpr float FIRST_TIMEOUT = 10.0f;

  // The manager of the current Runtime; null when none.
  static NetworkConnectionManager* Instance();

  void InitializeConnection(int connectionID);
  void RemoveConnection(int connectionID);
  // Every 2 s a ping round, every 1 s a check; the first 2 s and 1 s on.
  void ServerStartLoops();
  void ServerStopLoops();
  void SendPingToActiveConnections();
  void CheckConnections();

  platform::net::TargetRpc<uint16_t> RpcServerPing{this, "RpcServerPing", [this](uint16_t id) { CmdClientPong(id); }};
  platform::net::Command<uint16_t> CmdClientPong{
      this, "CmdClientPong", [this](platform::net::NetworkConnection& s, uint16_t id) { OnPong(s, id); },
      platform::net::CommandOptions{false}};

  // Seconds of the Runtime's clock per real second (a sped-up test server):
  // the link's times stay real ones.
  double clockSpeed = 1.0;

  std::map<uint16_t, ServerPing> _sentPings;
  std::map<int, double> initializedConnection;
  uint16_t _lastUsedId = 0;
  std::vector<int> _disconnectedConnections;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  double Now() const;
  void OnPong(platform::net::NetworkConnection& sender, uint16_t id);

  std::mutex mutex_;
  platform::tween::Tween _serverSendLoop, _serverCheckLoop;
};

struct LatencyData {
  double time = 0;
  double latencyInMs = 0;
};

class LatencyChecker : public platform::net::NetworkBehaviour {
 public:
  static constexpr uint32_t ASSET = 0x4EC0A2;
  static LatencyChecker* Instance();

  // The round-trip time in seconds; the network layer's own by default.
  std::function<double()> roundTrip;

  float currentAverageLatency = 100;
  float maxLatency = 0;
  float averageLatency = 0;
  int sampleCount = 0;
  double lastLatency = 100;
  std::deque<LatencyData> latencyBuffer;

  void CollectLatencyData();
  void UpdateAverageLatency();

 protected:
  void OnStartClient() override;
  void OnStopClient() override;
  void OnDestroy() override;

 private:
  double RttMs() const;
};

// The battle screen's RTT text and high-latency icon, through a port.
class PingDisplayPort {
 public:
  virtual ~PingDisplayPort() = default;
  virtual void SetLatencyTextVisible(bool visible) = 0;
  virtual void SetLatencyText(const std::string& text) = 0;
  // The icon: scale to 0 over 0.1 s (back-in) then hide; or show at 0.7 and
  // scale to 1 over 0.2 s (back-out).
  virtual bool IsIconShown() const = 0;
  virtual void HideIcon() = 0;
  virtual void ShowIcon() = 0;
};

class NetworkPingDisplay {
 public:
  NetworkPingDisplay(platform::engine::Runtime& runtime, PingDisplayPort& port) : runtime_(runtime), port_(port) {}
  ~NetworkPingDisplay() { DestroyPingTween(); }

  // The round-trip time in seconds; the network layer's own by default.
  std::function<double()> roundTrip;
  bool showLatency = false;

  // While a client is active: every 0.1 s shows "RTT: <ms>ms" and the icon.
  void Initialize();
  void DestroyPingTween();
  // One firing of the timer.
  void Refresh();
  // The shown value: milliseconds rounded to the nearest, halves to even.
  static long RoundMs(double milliseconds);

 private:
  platform::engine::Runtime& runtime_;
  PingDisplayPort& port_;
  platform::tween::Tween pingTween;
};

}  // namespace network::match
