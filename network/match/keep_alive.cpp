/*
 * Keeps a match link under watch from both ends with repeating timers. On the server one loop
 * records each ping under a 16-bit id, the pong marks that record answered, and a second loop
 * drops settled records and disconnects the owners of overdue ones; the three share _sentPings
 * under one mutex. A connection is pinged only after InitializeConnection has noted its time. On
 * the phone two repeating calls feed the latency figures, while the display reads the round trip
 * on its own tween.
 */
#include "network/match/keep_alive.h"

#include <cmath>
#include <typeindex>

#include "core/event_logger.h"
#include "core/runtime_slots.h"
#include "platform/base/log.h"
#include "platform/net/network.h"
#include "platform/tween/runner.h"

namespace network::match {

namespace {
constexpr int kKeepAliveSlots = 22;

// One slot per type within a Runtime, so several Runtimes in one process each keep their own
// manager and checker.
template <class T>
core::RuntimeSlot& SlotOf(const platform::engine::Runtime& runtime) {
  return core::GetRuntimeSlot(runtime, kKeepAliveSlots, std::type_index(typeid(T)));
}
}  // namespace

// ---------------------------------------------------------------- server

NetworkConnectionManager* NetworkConnectionManager::Instance() {
  auto* runtime = platform::engine::Runtime::Current();
  return runtime ? static_cast<NetworkConnectionManager*>(SlotOf<NetworkConnectionManager>(*runtime).get()) : nullptr;
}

void NetworkConnectionManager::Awake() {
  auto& slot = SlotOf<NetworkConnectionManager>(runtime());
  // The first manager keeps the slot; a later one destroys its own game object and leaves the slot
  // as it was.
  if (slot.get() && slot.get() != this) {
    platform::engine::Object::Destroy(&gameObject());
    return;
  }
  slot.SetOwned(this, this);
}

void NetworkConnectionManager::OnDestroy() {
  // Both loops call back into this object, so they are stopped before it goes.
  ServerStopLoops();
  NetworkBehaviour::OnDestroy();
}

double NetworkConnectionManager::Now() const {
  auto* net = platform::net::Network::Of(runtime());
  return net ? net->time().time() : 0.0;
}

// Notes when the connection was accepted. A second call for the same id starts its 10 s wait
// again.
void NetworkConnectionManager::InitializeConnection(int connectionID) { initializedConnection[connectionID] = Now(); }

void NetworkConnectionManager::RemoveConnection(int connectionID) { initializedConnection.erase(connectionID); }

void NetworkConnectionManager::ServerStartLoops() {
  // Stopping first means that a repeated start never leaves two pairs of loops running.
  ServerStopLoops();
  _serverSendLoop =
      runtime().tweens().DelayedCall(static_cast<float>(SERVER_SEND_INTERVAL * clockSpeed), [this] { SendPingToActiveConnections(); }).SetLoops(-1).SetUnscaled();
  _serverCheckLoop =
      runtime().tweens().DelayedCall(static_cast<float>(SERVER_CHECK_INTERVAL * clockSpeed), [this] { CheckConnections(); }).SetLoops(-1).SetUnscaled();
}

void NetworkConnectionManager::ServerStopLoops() {
  if (_serverSendLoop.IsActive()) _serverSendLoop.Kill();
  if (_serverCheckLoop.IsActive()) _serverCheckLoop.Kill();
}

void NetworkConnectionManager::SendPingToActiveConnections() {
  std::lock_guard lock(mutex_);
  auto* net = platform::net::Network::Of(runtime());
  if (!net) return;
  const double now = Now();
  for (platform::net::NetworkConnection* c : net->server().connections()) {
    auto it = initializedConnection.find(c->connectionId());
    // Connections without a noted time are skipped, and the limit is strict: one accepted at 50 s
    // gets its first ping in a round later than 60 s.
    if (it == initializedConnection.end() || !(now - it->second > FIRST_TIMEOUT * clockSpeed)) continue;
    _lastUsedId = static_cast<uint16_t>(_lastUsedId + 1);  // 65535 wraps to 0
    // Recorded before it is sent, so the pong finds its entry.
    _sentPings[_lastUsedId] = ServerPing{now, false, c->connectionId()};
    RpcServerPing(*c, _lastUsedId);
  }
}

void NetworkConnectionManager::OnPong(platform::net::NetworkConnection& sender, uint16_t id) {
  std::lock_guard lock(mutex_);
  auto it = _sentPings.find(id);
  // Only the pinged connection's own answer counts: no client can keep
  // another one alive.
  if (it != _sentPings.end() && it->second.connId == sender.connectionId()) it->second.clientResponded = true;
}

void NetworkConnectionManager::CheckConnections() {
  std::lock_guard lock(mutex_);
  auto* net = platform::net::Network::Of(runtime());
  if (!net) return;
  _disconnectedConnections.clear();
  // Answered pings and those of connections already gone are removed first, so what remains is
  // still waiting for an answer.
  std::erase_if(_sentPings, [&](const auto& e) {
    return e.second.clientResponded || !net->server().FindConnection(e.second.connId);
  });
  const double now = Now();
  for (const auto& [id, ping] : _sentPings) {
    if (std::find(_disconnectedConnections.begin(), _disconnectedConnections.end(), ping.connId) !=
        _disconnectedConnections.end())
      continue;
    // Exactly 3 s is still in time: a ping sent at 20 s passes the check at 23 s and fails the one
    // at 24 s.
    if (!(now - ping.sentTime > TIMEOUT * clockSpeed)) continue;
    if (auto* c = net->server().FindConnection(ping.connId); c && c->isOpen()) {
      c->Disconnect();
      core::KZEventLogger::EventLog(core::EventLogLevel::Important, core::EventLogType::None, "PongFailedUserKick");
    }
    _disconnectedConnections.push_back(ping.connId);
  }
  // Removes the kicked connections' other pings too. If those sent at 20 s and 22 s are both open,
  // the older one causes the kick and the newer one must not cause another.
  std::erase_if(_sentPings, [&](const auto& e) {
    return std::find(_disconnectedConnections.begin(), _disconnectedConnections.end(), e.second.connId) !=
           _disconnectedConnections.end();
  });
}

// ---------------------------------------------------------------- client

LatencyChecker* LatencyChecker::Instance() {
  auto* runtime = platform::engine::Runtime::Current();
  return runtime ? static_cast<LatencyChecker*>(SlotOf<LatencyChecker>(*runtime).get()) : nullptr;
}

double LatencyChecker::RttMs() const {
  if (roundTrip) return roundTrip() * 1000.0;
  auto* net = platform::net::Network::Of(runtime());
  return net ? net->time().rtt() * 1000.0 : 0.0;
}

void LatencyChecker::OnStartClient() {
  SlotOf<LatencyChecker>(runtime()).SetOwned(this, this);
  // Only the short buffer starts afresh; the match-long mean, maximum and sample count are not
  // reset here.
  latencyBuffer.clear();
  InvokeRepeating("CollectLatencyData", 1.0f, 3.0f, [this] { CollectLatencyData(); });
  InvokeRepeating("UpdateAverageLatency", 1.0f, 10.0f, [this] { UpdateAverageLatency(); });
}

void LatencyChecker::OnStopClient() { CancelInvoke(); }

void LatencyChecker::OnDestroy() {
  CancelInvoke();
  NetworkBehaviour::OnDestroy();
}

void LatencyChecker::CollectLatencyData() {
  const double rtt = RttMs();
  auto* net = platform::net::Network::Of(runtime());
  latencyBuffer.push_back({net ? net->time().time() : 0.0, rtt});
  if (latencyBuffer.size() > 10) latencyBuffer.pop_front();
  lastLatency = rtt;
  if (rtt > 500) platform::log::Info("Latency is high!");
  float sum = 0;
  for (const auto& d : latencyBuffer) sum += static_cast<float>(d.latencyInMs);
  // A sample was pushed just above, so the size is at least 1 and the division is defined.
  currentAverageLatency = sum / static_cast<float>(latencyBuffer.size());
}

void LatencyChecker::UpdateAverageLatency() {
  const int n = sampleCount;
  sampleCount = n + 1;
  const double rtt = RttMs();
  // A running mean that needs no stored samples. With 100, 200 and 300 ms it goes 100, then (200 +
  // 100 * 1) / 2 = 150, then (300 + 150 * 2) / 3 = 200.
  averageLatency = static_cast<float>((rtt + static_cast<double>(averageLatency) * n) / (n + 1));
  if (rtt > maxLatency) maxLatency = static_cast<float>(rtt);
}

// ---------------------------------------------------------------- display

long NetworkPingDisplay::RoundMs(double milliseconds) { return std::lrint(milliseconds); }

void NetworkPingDisplay::Initialize() {
  auto* net = platform::net::Network::Of(runtime_);
  if (!net || !net->client().active()) return;
  port_.SetLatencyTextVisible(showLatency);
  // A repeated Initialize replaces the timer instead of adding a second one.
  DestroyPingTween();
  pingTween = runtime_.tweens().DelayedCall(0.1f, [this] { Refresh(); }).SetLoops(-1);
}

void NetworkPingDisplay::DestroyPingTween() {
  if (pingTween.IsActive()) pingTween.Kill();
}

void NetworkPingDisplay::Refresh() {
  double rtt = 0;
  if (roundTrip) rtt = roundTrip();
  else if (auto* net = platform::net::Network::Of(runtime_)) rtt = net->time().rtt();
  const long value = RoundMs(rtt * 1000.0);
  if (showLatency) port_.SetLatencyText("RTT: " + std::to_string(value) + "ms");
  // Tests the rounded value, so 499.6 ms becomes 500 and shows the icon. HideIcon is called on
  // every firing below the limit, ShowIcon only while the icon is not shown.
  if (value < 500) port_.HideIcon();
  else if (!port_.IsIconShown()) port_.ShowIcon();
}

}  // namespace network::match
