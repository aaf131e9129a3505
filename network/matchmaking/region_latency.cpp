/*
 * Measures how far the player is from each hosting region and picks the latency list for a
 * matchmaking start message. GetRegionListForPlayer creates one task per region, each averages
 * several pings and appends its result to a shared list, and the list ends up in cachedResponse.
 * ChooseLatencies then turns that response into the list to send, or falls back to the caller's
 * default. The tasks use the handler's members, so the handler must outlive them.
 */
#include "network/matchmaking/region_latency.h"

#include "core/event_logger.h"
#include "platform/task/awaitables.h"

namespace network::matchmaking {

using core::EventLogLevel;
using core::EventLogType;
using core::KZEventLogger;
using platform::task::Task;

Task<PingResult> PingWrapper::SendPingToAwsAsync(std::string hostNameOrAddress) {
  PingResult result;
  auto ping = start_(hostNameOrAddress);
  // Each check waits first, so an unfinished ping is given up after about half a second and keeps
  // the preset 500. A null ping skips the loop and also counts 500. The time comes from the ping
  // itself, so the polling step doesn't round it.
  for (int check = 0; check < 5 && ping; ++check) {
    co_await platform::task::Delay(0.1, platform::task::DelayKind::Unscaled);
    if (ping->isDone()) {
      result.RoundtripTime = ping->time();
      break;
    }
  }
  co_return result;
}

// Null arguments are replaced here, so later code can call both functions without testing them.
LatencyBasedRegionHandler::LatencyBasedRegionHandler(platform::ws::PingStarter start,
                                                     std::function<std::string(const std::string&)> endpointFor)
    : _pingWrapper(start ? std::move(start)
                         : platform::ws::PingStarter([](const std::string& a) { return platform::ws::StartTcpPing(a); })),
      endpointFor_(endpointFor ? std::move(endpointFor) : GetEc2EndpointFromRegion) {}

std::string LatencyBasedRegionHandler::GetEc2EndpointFromRegion(const std::string& region) {
  return "ec2." + region + ".amazonaws.com:443";
}

// The parameters are taken by value because a coroutine can outlive its caller's variables across
// a co_await; the shared pointer keeps the list alive for every task that appends to it.
Task<void> LatencyBasedRegionHandler::CalculateLatencyForRegion(
    std::shared_ptr<std::vector<std::pair<std::string, int64_t>>> map, std::string region, std::string defaultRegion) {
  if (region == defaultRegion) {
    map->emplace_back(region, MATCHMAKING_DEFAULT_ACCEPTABLE_LATENCY);
    co_return;
  }
  try {
    const std::string address = endpointFor_(region);
    std::vector<Task<PingResult>> pings;
    // All pings are created before the first is awaited; awaiting inside this loop would run them
    // one after another.
    for (int i = 0; i < _pingCount; ++i) pings.push_back(_pingWrapper.SendPingToAwsAsync(address));
    int64_t sum = 0;
    for (auto& ping : pings) sum += (co_await ping).RoundtripTime;
    // Unfinished pings weigh in as 500: four of 100 ms and one unfinished give 900 / 5 = 180,
    // which is kept, while two of 300 and three unfinished give 2100 / 5 = 420, which is dropped.
    // A ping count of zero yields 500 and drops the region too.
    const int64_t average = _pingCount > 0 ? sum / _pingCount : MATCHMAKING_DEFAULT_NON_ACCEPTABLE_LATENCY;
    if (average <= MATCHMAKING_HIGHEST_ACCEPTABLE_LATENCY) map->emplace_back(region, average);
  } catch (const std::exception& e) {
    // The error ends here, so one failing region is just absent from the list and the others still
    // count.
    platform::log::Error("region latency of {} failed: {}", region, e.what());
  }
}

Task<LatencyResponse> LatencyBasedRegionHandler::GetRegionListForPlayer(std::string defaultRegion) {
  if (regions.empty()) {
    cachedResponse.Fail();
    co_return cachedResponse;
  }
  auto map = std::make_shared<std::vector<std::pair<std::string, int64_t>>>();
  try {
    std::vector<Task<void>> all;
    for (const auto& region : regions) all.push_back(CalculateLatencyForRegion(map, region, defaultRegion));
    for (auto& task : all) co_await task;
    // Success with an empty list is possible, when every region was dropped; ChooseLatencies
    // treats it like a failure but logs another reason.
    cachedResponse.Ok(*map);
  } catch (const std::exception& e) {
    platform::log::Error("region latencies failed: {}", e.what());
    cachedResponse.Fail();
  }
  co_return cachedResponse;
}

std::vector<LatencyItem> ChooseLatencies(const LatencyResponse& response, const std::vector<LatencyItem>& defaultList,
                                         std::vector<LatencyItem>& measured, const std::string& defaultRegion,
                                         int64_t elapsedMs) {
  const std::string regionText = "Default Region: " + defaultRegion;
  const char* fallback = "User will match on EU if default region is empty => because ";
  if (!response.Success) {
    KZEventLogger::EventLog(EventLogLevel::Important, EventLogType::None, "GetAwsRegionalLatencies",
                            std::string(fallback) + "list doesn't exist! " + regionText);
    return defaultList;
  }
  if (response.RegionLatencies.empty()) {
    KZEventLogger::EventLog(EventLogLevel::Important, EventLogType::None, "GetAwsRegionalLatencies",
                            std::string(fallback) + "list is empty! " + regionText);
    return defaultList;
  }
  // The loop writes by index, so the sizes must match. Each slot is overwritten below, so nothing
  // from an earlier measurement survives.
  if (measured.size() != response.RegionLatencies.size()) measured.assign(response.RegionLatencies.size(), {});
  bool usable = false;
  for (size_t i = 0; i < response.RegionLatencies.size(); ++i) {
    const auto& [region, latency] = response.RegionLatencies[i];
    // An invalid entry keeps its place but can't make the list usable: {"us-east-1", 0} is stored
    // as 500, and if no other entry is at or below 400 the default list is returned.
    if (latency < 1 || region.empty()) {
      measured[i] = {region, MATCHMAKING_DEFAULT_NON_ACCEPTABLE_LATENCY};
      KZEventLogger::EventLog(EventLogLevel::Important, EventLogType::None, "GetAwsRegionalLatencies",
                              "Wrong data! Latency: " + std::to_string(latency) +
                                  " region: " + (region.empty() ? std::string("null") : region),
                              regionText);
      continue;
    }
    measured[i] = {region, latency};
    usable = usable || latency <= MATCHMAKING_HIGHEST_ACCEPTABLE_LATENCY;
    KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "GetAwsRegionalLatencies",
                            "User will match on different region. Option: " + region +
                                " Time passed: " + std::to_string(elapsedMs),
                            regionText);
  }
  if (!usable) {
    KZEventLogger::EventLog(EventLogLevel::Important, EventLogType::None, "GetAwsRegionalLatencies",
                            std::string(fallback) + "list has high latency values! " + regionText);
    return defaultList;
  }
  return measured;
}

}  // namespace network::matchmaking
