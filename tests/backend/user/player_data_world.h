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
#include "core/services/content.h"
#include "core/services/player_actions.h"
#include "core/services/player_data.h"
#include "tests/support/core/doubles.h"
#include "platform/base/log.h"
#include "tests/support/backend/backend_world.h"
#include "tests/support/source_files.h"

namespace backend::user {

// One object stands in for two interfaces. Most hooks add a line to the call list in the order
// they arrive, so tests can compare the whole sequence. Funnel steps and the match data are kept
// apart and do not disturb that comparison.
struct RecordingHooks : core::PlayerDataHooks, core::OnboardingFunnel {
  std::vector<std::string> calls;
  std::vector<int32_t> funnel;
  // Starts as JSON null, so a null here after a write shows that no running match was handed over.
  // A later match replaces an earlier one.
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
    // The listener holds this object's address, so the object must stay where it was built. The
    // text arrives as a view and is copied into a string, because the view need not outlive the
    // call.
    id = platform::log::AddListener([this](platform::log::Level, std::string_view t) { lines.emplace_back(t); });
  }
  // Unhooks before the list is destroyed; otherwise the next log line would be added to a dead
  // object.
  ~LogLines() { platform::log::RemoveListener(id); }
  // Counts lines, not occurrences: a line that holds the text twice adds 1. The search is a plain,
  // case-sensitive substring match.
  size_t Count(const std::string& needle) const {
    size_t n = 0;
    for (const auto& l : lines) n += l.find(needle) != std::string::npos;
    return n;
  }
};

inline nlohmann::json PlayerFixture() {
  // If the file cannot be opened the stream is empty and the parse below throws, so a wrong path
  // fails the test at once.
  std::ifstream in(test_support::SourcePath("data/backend/player.json"));
  auto j = nlohmann::json::parse(in);
  // Both ids are overwritten so that tests can expect "player-1" whatever the data file holds.
  j["id"] = "player-1";
  j["orvane_id"] = "player-1";
  return j;
}

// Records what the player actions ask of the flow controller, matchmaking,
// social client, economy, shop and quest manager, in one call list.
struct RecordingPlayerServices : core::PlayerActionFlow, core::OngoingMatchClient, core::SocialSyncClient,
                                 core::EconomyServices, core::ShopActionServices, core::QuestRefreshEvents,
                                 core::ChestCatalogue, core::testing::CallLog {
  // The answer matchmaking gives about a running match; a test sets it to false to play a declined
  // one.
  bool acceptMatch = true;
  // The packs and the id-to-name map are what the shop sees; both start empty, so a test fills
  // them before it claims a chest.
  std::vector<core::ChestPack> chestPacks;
  std::map<std::string, core::ChestName> chests;
  static std::string N(int64_t v) { return std::to_string(v); }
  void CheckSceneLoadAndConnectToGameSession(bool panel) override { Record(std::string("Connect ") + (panel ? "panel" : "quiet")); }
  void SetUserNameSet() override { Record("UserNameSet"); }
  void InvokeDayEndRefreshEvent() override { Record("DayEndRefreshEvent"); }
  void InvokeDayEndQuestRefreshEvent() override { Record("DayEndQuestRefreshEvent"); }
  bool CheckOngoingMatchOnMatchmaking(const nlohmann::json&) override { Record("CheckOngoingMatchOnMatchmaking"); return acceptMatch; }
  void SocialApiSyncData() override { Record("SocialApiSyncData"); }
  void SpendGem(int32_t a, const std::string& s, const std::string& sub) override { Record("SpendGem " + N(a) + " " + s + "/" + sub); }
  // Writes amount, source and sub-source in one line, with " shown" added when the fourth argument
  // is true: 20 gems give "GainGem 20 source/sub shown". The last flag is not recorded, so no test
  // can depend on it.
  void GainGem(int32_t a, const std::string& s, const std::string& sub, bool shown, bool) override {
    Record("GainGem " + N(a) + " " + s + "/" + sub + (shown ? " shown" : ""));
  }
  void GainGold(int32_t a, const std::string& s, const std::string& sub, bool shown, bool) override {
    Record("GainGold " + N(a) + " " + s + "/" + sub + (shown ? " shown" : ""));
  }
  void AnimateGoldAndGem(int32_t gold, int32_t gem) override { Record("FlyIn " + N(gold) + " " + N(gem)); }
  void SpendGold(int64_t a, const std::string& s, const std::string& sub) override {
    Record("SpendGold " + std::to_string(a) + " " + s + "/" + sub);
  }
  void GainToken(int32_t a) override { Record("GainToken " + N(a)); }
  const std::vector<core::ChestPack>& ChestPacks() const override { return chestPacks; }
  void ChestPopupSetButtonsActive(bool a) override { Record(std::string("Buttons ") + (a ? "on" : "off")); }
  void ShowPurchasedChestReward(const nlohmann::json& r, const std::string& name) override {
    // dump() without an indent gives compact text with sorted keys, which keeps the recorded line
    // stable for comparison.
    Record("ShowPurchasedChestReward " + name + " " + r.dump());
  }
  void RefreshDailyShopData() override { Record("RefreshDailyShopData"); }
  void InstantiateDailyDeals() override { Record("InstantiateDailyDeals"); }
  void SetRefreshing(bool r) override { Record(std::string("Refreshing ") + (r ? "on" : "off")); }
  void InvokeDailyRefreshUsedEvent() override { Record("DailyRefreshUsedEvent"); }
  std::optional<core::ChestName> ChestNameOf(const std::string& id) const override {
    auto it = chests.find(id);
    // An id outside the map gives no value, which is how a test plays a chest without a catalogue
    // name.
    return it == chests.end() ? std::nullopt : std::optional(it->second);
  }
};

template <class I, class T>
void ProvideAs(platform::engine::Runtime& runtime, const std::shared_ptr<T>& provider) {
  core::Service<I>::Provide(runtime, std::shared_ptr<I>(provider, provider.get()));
}

// The member order matters: members are destroyed in reverse, so the manager, built on the world's
// HTTP client, goes before the world does.
struct PlayerDataWorld {
  test_support::BackendWorld w;
  std::shared_ptr<RecordingHooks> hooks = std::make_shared<RecordingHooks>();
  std::shared_ptr<RecordingPlayerServices> services = std::make_shared<RecordingPlayerServices>();
  std::shared_ptr<core::testing::FakeContent> content = std::make_shared<core::testing::FakeContent>();
  std::unique_ptr<UserAPIManager> api;
  explicit PlayerDataWorld(test_support::BackendWorldOptions options = {}) : w(std::move(options)) {
    ProvideAs<core::PlayerDataHooks>(w.runtime, hooks);
    ProvideAs<core::OnboardingFunnel>(w.runtime, hooks);
    ProvideAs<core::PlayerActionFlow>(w.runtime, services);
    ProvideAs<core::OngoingMatchClient>(w.runtime, services);
    ProvideAs<core::SocialSyncClient>(w.runtime, services);
    ProvideAs<core::EconomyServices>(w.runtime, services);
    ProvideAs<core::ShopActionServices>(w.runtime, services);
    ProvideAs<core::QuestRefreshEvents>(w.runtime, services);
    ProvideAs<core::ChestCatalogue>(w.runtime, services);
    ProvideAs<core::ContentServices>(w.runtime, content);
    // Built last, when the doubles it may look up are already registered with the runtime.
    api = std::make_unique<UserAPIManager>(*w.http);
  }
  // Gives false when the parse stops at a key; what was applied before that stays.
  bool Write(const nlohmann::json& snapshot) { return w.Await(api->WriteUserData(snapshot)); }
  // ASSERT_TRUE needs a void function and leaves just this one on failure, so the caller runs on
  // with the failure already reported.
  void SignUp() { ASSERT_TRUE(w.Await(w.auth->SignUpAnonymously())); }
};

}  // namespace backend::user
