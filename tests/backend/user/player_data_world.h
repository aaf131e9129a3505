// A backend world with the user-service client and a recording double of the
// flow controller's player-data hooks and of the onboarding funnel.
#pragma once

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "backend/user/user_api_manager.h"
#include "core/service.h"
#include "core/services/player_data.h"
#include "platform/base/log.h"
#include "tests/support/backend/backend_world.h"
#include "tests/support/source_files.h"

namespace backend::user {

struct RecordingHooks : core::PlayerDataHooks, core::OnboardingFunnel {
  std::vector<std::string> calls;
  std::vector<int32_t> funnel;
  nlohmann::json match;
  void SetShowLatencyOnMatch(bool show) override { calls.push_back(show ? "latency on" : "latency off"); }
  void CheckTestUser() override { calls.push_back("CheckTestUser"); }
  void SetDefaultRegion(const std::string& zone) override { calls.push_back("region " + zone); }
  void SetFirstTutorialMatchFinished() override { calls.push_back("FirstTutorialMatchFinished"); }
  void SetTutorialFinished() override { calls.push_back("TutorialFinished"); }
  void SetUserNameSet() override { calls.push_back("UserNameSet"); }
  void TutorialProgressLog(int32_t phase) override { calls.push_back("TutorialProgressLog " + std::to_string(phase)); }
  void SetReconnectionMatchData(const nlohmann::json& m) override { match = m; }
  void UAEvent(int32_t step) override { funnel.push_back(step); }
};

// Collects the lines written to the local log while it lives.
struct LogLines {
  std::vector<std::string> lines;
  int id;
  LogLines() {
    id = platform::log::AddListener([this](platform::log::Level, std::string_view t) { lines.emplace_back(t); });
  }
  ~LogLines() { platform::log::RemoveListener(id); }
  size_t Count(const std::string& needle) const {
    size_t n = 0;
    for (const auto& l : lines) n += l.find(needle) != std::string::npos;
    return n;
  }
};

inline nlohmann::json PlayerFixture() {
  std::ifstream in(test_support::SourcePath("data/backend/player.json"));
  auto j = nlohmann::json::parse(in);
  j["id"] = "player-1";
  j["orvane_id"] = "player-1";
  return j;
}

struct PlayerDataWorld {
  test_support::BackendWorld w;
  std::shared_ptr<RecordingHooks> hooks = std::make_shared<RecordingHooks>();
  std::unique_ptr<UserAPIManager> api;
  PlayerDataWorld() {
    core::Service<core::PlayerDataHooks>::Provide(w.runtime, std::shared_ptr<core::PlayerDataHooks>(hooks, hooks.get()));
    core::Service<core::OnboardingFunnel>::Provide(w.runtime, std::shared_ptr<core::OnboardingFunnel>(hooks, hooks.get()));
    api = std::make_unique<UserAPIManager>(*w.http);
  }
  bool Write(const nlohmann::json& snapshot) { return w.Await(api->WriteUserData(snapshot)); }
  void SignUp() { ASSERT_TRUE(w.Await(w.auth->SignUpAnonymously())); }
};

}  // namespace backend::user
