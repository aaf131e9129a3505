// Region latencies for the matchmaking start messages: five host pings to
// each hosting region at the same time, on the frame loop; regions slower
// than 400 ms are dropped. Also LatencyCounter, the main-menu latency samples
// the flow controller reports.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "network/matchmaking/matchmaking_messages.h"
#include "platform/task/task.h"
#include "platform/ws/host_ping.h"

namespace network::matchmaking {

inline constexpr int64_t MATCHMAKING_DEFAULT_ACCEPTABLE_LATENCY = 50;
inline constexpr int64_t MATCHMAKING_HIGHEST_ACCEPTABLE_LATENCY = 400;
inline constexpr int64_t MATCHMAKING_DEFAULT_NON_ACCEPTABLE_LATENCY = 500;
inline constexpr const char* kDefaultRegion = "eu-central-1";

struct LatencyResponse {
  bool Success = false;
  // Region code and ms, in the order the results arrived.
  std::vector<std::pair<std::string, int64_t>> RegionLatencies;
  void Ok(std::vector<std::pair<std::string, int64_t>> map) {
    RegionLatencies = std::move(map);
    Success = true;
  }
  void Fail() {
    RegionLatencies.clear();
    Success = false;
  }
};

struct PingResult {
  int64_t RoundtripTime = MATCHMAKING_DEFAULT_NON_ACCEPTABLE_LATENCY;
};

class IServerRegionHandler {
 public:
  virtual ~IServerRegionHandler() = default;
  // `defaultRegion` is the player's own region (measured as 50 without a ping).
  virtual platform::task::Task<LatencyResponse> GetRegionListForPlayer(std::string defaultRegion) = 0;
};

// One ping polled every 100 ms of unscaled frame time, five times at most;
// unfinished it counts 500.
class PingWrapper {
 public:
  explicit PingWrapper(platform::ws::PingStarter start) : start_(std::move(start)) {}
  platform::task::Task<PingResult> SendPingToAwsAsync(std::string hostNameOrAddress);

 private:
  platform::ws::PingStarter start_;
};

class LatencyBasedRegionHandler final : public IServerRegionHandler {
 public:
  // Null starter: TCP-connect pings. Null endpointFor: the provider's public
  // regional endpoint ("ec2.<region>.amazonaws.com").
  explicit LatencyBasedRegionHandler(platform::ws::PingStarter start = nullptr,
                                     std::function<std::string(const std::string&)> endpointFor = nullptr);
  platform::task::Task<LatencyResponse> GetRegionListForPlayer(std::string defaultRegion) override;
  static std::string GetEc2EndpointFromRegion(const std::string& region);

  std::vector<std::string> regions{"eu-central-1", "us-east-1", "ap-southeast-1", "sa-east-1"};
  int _pingCount = 5;

 private:
  platform::task::Task<void> CalculateLatencyForRegion(std::shared_ptr<std::vector<std::pair<std::string, int64_t>>> map,
                                                       std::string region, std::string defaultRegion);
  PingWrapper _pingWrapper;
  std::function<std::string(const std::string&)> endpointFor_;
  LatencyResponse cachedResponse;
};

// The list to send from a measurement: the measured list when some valid
// region is at or below 400 ms, else `defaultList`. Invalid entries (latency
// below 1, empty region) are sent as 500. `measured` is reused when its size fits.
std::vector<LatencyItem> ChooseLatencies(const LatencyResponse& response, const std::vector<LatencyItem>& defaultList,
                                         std::vector<LatencyItem>& measured, const std::string& defaultRegion,
                                         int64_t elapsedMs);

// Main-menu one-way latency samples, for the flow controller's report.
class LatencyCounter {
 public:
  void UpdateMenuLatencyEventData(int32_t oneWayLatency) { menuLatencyList.push_back(oneWayLatency); }
  void ClearMenuLatencyData() {
    menuLatencyList.clear();
    LastMenuLatencyIndex = 0;
  }
  const std::vector<int32_t>& MenuLatencyList() const { return menuLatencyList; }
  int32_t LastMenuLatencyIndex = 0;

 private:
  std::vector<int32_t> menuLatencyList;
};

}  // namespace network::matchmaking
