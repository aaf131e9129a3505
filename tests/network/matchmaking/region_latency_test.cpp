/*
 * Checks how region latencies are measured, filtered and replaced by defaults, and that a TCP ping
 * completes only against a listening port. The region tests run a real GameliftClient and region
 * handler on a stepped Runtime, with scripted round trips in place of the network.
 * MeasureLatencies drives that run and returns the list, the stepped duration, the ping counts and
 * the log lines for the tests to compare. The TCP test uses a real loopback socket and real time
 * instead.
 */
#include "network/matchmaking/region_latency.h"

#include <map>
#include <thread>

#include <gtest/gtest.h>

#include "network/matchmaking/gamelift_client.h"
#include "platform/base/log.h"
#include "platform/ws/text_server.h"
#include "tests/network/matchmaking/matchmaking_doubles.h"

namespace {

using network::matchmaking::GameliftClient;
using network::matchmaking::LatencyBasedRegionHandler;
using network::matchmaking::LatencyItem;

// Round trips per region host, one per ping in order (-1: never answers).
using Script = std::map<std::string, std::vector<int64_t>>;

struct Measure {
  std::vector<LatencyItem> list;
  double seconds = 0;
  std::map<std::string, int> pings;
  std::vector<std::string> logs;
};

Measure MeasureLatencies(const Script& script, const std::string& zone) {
  Measure out;
  platform::engine::Runtime rt;
  platform::engine::Runtime::Scope scope(rt);
  std::map<std::string, size_t> next;
  // The factory captures out, script, next and rt by reference, so the handler must not be used
  // after this function returns.
  auto handler = std::make_shared<LatencyBasedRegionHandler>(
      [&](const std::string& host) -> std::unique_ptr<platform::ws::HostPing> {
        out.pings[host]++;
        const auto& rtts = script.at(host);
        // Round trips are dealt out in turn and start over at the end of the list: {40} answers 40
        // to all five pings, while us-east-1 gets 100 to 500 once each, 300 on average.
        return std::make_unique<mm_test::SteppedPing>(rt, rtts[next[host]++ % rtts.size()]);
      },
      [](const std::string& region) { return region; });
  mm_test::RecordingPort port;
  port.zone = zone;
  network::matchmaking::GameliftClientOptions options;
  options.latencyService = handler;
  GameliftClient client(rt, port, options);
  // Listening starts before the measurement, so messages logged while it is being set up are kept
  // too. The level is not stored.
  const int listener = platform::log::AddListener([&](platform::log::Level, std::string_view m) { out.logs.emplace_back(m); });
  auto task = client.GetAwsRegionalLatencies();
  while (!task.IsCompleted() && rt.time().unscaledTime() < 5) rt.Step(0.01f);
  platform::log::RemoveListener(listener);
  out.seconds = rt.time().unscaledTime();
  out.list = task.Result();
  return out;
}

const Script kTypical = {{"eu-central-1", {40}},
                         {"us-east-1", {100, 200, 300, 400, 500}},
                         {"ap-southeast-1", {-1}},
                         {"sa-east-1", {450}}};

TEST(RegionLatencyTest, MeasuresEveryRegionAtOnceAndKeepsTheFastOnes) {
  struct Case {
    const char* name;
    Script script;
    std::string zone;
    std::vector<LatencyItem> expected;
  };
  // 401 sits just over the 400 limit, so no region qualifies and the default list must appear.
  const Script slow = {{"eu-central-1", {450}}, {"us-east-1", {401}}, {"ap-southeast-1", {-1}}, {"sa-east-1", {900}}};
  for (const Case& c : {
           Case{"own region unpinged first, average 300 kept, time-outs and 450 dropped", kTypical, "us-east-1",
                {{"us-east-1", 50}, {"eu-central-1", 40}}},
           Case{"own region outside the four", kTypical, "me-south-1", {{"eu-central-1", 40}, {"us-east-1", 300}}},
           Case{"all above 400: the default list", slow, "me-south-1", {{"me-south-1", 50}}},
           Case{"all above 400 with an empty default region", slow, "", {{"eu-central-1", 50}}},
       }) {
    SCOPED_TRACE(c.name);
    Measure m = MeasureLatencies(c.script, c.zone);
    EXPECT_EQ(m.list, c.expected);
    // Measuring the regions one after another would take several times as long and fail here.
    EXPECT_LE(m.seconds, 0.55);  // about five 100 ms polls, all regions together
    // The player's own region is listed with a fixed 50 and must not be pinged. An empty zone
    // names no region to look up.
    if (!c.zone.empty()) {
      EXPECT_EQ(m.pings.count(c.zone), 0u);
    }
    for (const auto& [host, n] : m.pings) EXPECT_EQ(n, 5) << host;
  }
}

TEST(RegionLatencyTest, AnEmptyDefaultRegionIsReportedAsFatal) {
  Measure m = MeasureLatencies(kTypical, "");
  bool fatal = false;
  for (const auto& line : m.logs) fatal = fatal || line.find("Default Region is empty") != std::string::npos;
  EXPECT_TRUE(fatal);
}

// A latency of 0 and an empty region name each turn the entry into 500. Such entries keep their
// place in the list, and the valid 90 passes unchanged.
TEST(RegionLatencyTest, InvalidEntriesAreSentAs500) {
  network::matchmaking::LatencyResponse r;
  r.Ok({{"eu-central-1", 0}, {"", 80}, {"us-east-1", 90}});
  std::vector<LatencyItem> measured;
  auto list = network::matchmaking::ChooseLatencies(r, {{"eu-central-1", 50}}, measured, "eu-central-1", 0);
  EXPECT_EQ(list, (std::vector<LatencyItem>{{"eu-central-1", 500}, {"", 500}, {"us-east-1", 90}}));
}

TEST(RegionLatencyTest, ATcpPingFinishesOnlyForAListeningHost) {
  platform::ws::TextServer server;
  // Port 0 lets the system choose a free port, which the result carries.
  auto bound = server.Start("/", 0, {});
  ASSERT_TRUE(bound.ok());
  auto open = platform::ws::StartTcpPing("127.0.0.1:" + std::to_string(bound.value()));
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!open->isDone() && std::chrono::steady_clock::now() < end) std::this_thread::yield();
  EXPECT_TRUE(open->isDone());
  EXPECT_GE(open->time(), 0);
  server.Stop();
  // The same port is tried again once nothing listens on it. The 300 ms wait outlasts the ping's
  // 200 ms limit, so a ping that wrongly finished at its time-out would be caught.
  auto closed = platform::ws::StartTcpPing("127.0.0.1:" + std::to_string(bound.value()), std::chrono::milliseconds(200));
  end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (!closed->isDone() && std::chrono::steady_clock::now() < end) std::this_thread::yield();
  EXPECT_FALSE(closed->isDone());
}

}  // namespace
