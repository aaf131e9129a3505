// A menu world for the economy's managers: a stepped Runtime with a settable
// epoch clock, the player model, the local reporting stand-in and recording
// doubles of the listeners the currencies fan out to.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/services/menu_actions.h"
#include "core/service.h"
#include "core/services/economy_listeners.h"
#include "core/services/progression.h"
#include "core/services/rewards.h"
#include "core/user.h"
#include "meta/economy/economy_manager.h"
#include "platform/engine/runtime.h"
#include "services/local_reporting.h"
#include "tests/support/http/test_server.h"

namespace meta::economy::testing {

using meta::economy::EconomyManager;

// Every listener of a currency change, one line per call in one shared order.
struct RecordingListeners : core::QuestTallyServices,
                            core::QuestServices,
                            core::CurrencyEventListener,
                            core::ResourcePanelServices,
                            core::GoldChangeListener,
                            core::RobustEventServices {
  // Shared by the listener interfaces and both quest trackers, so its order is the order of the
  // fan-out. Clear it between two changes to compare the second alone.
  std::vector<std::string> calls;
  void AddQuestTally(core::QuestTypes t, int64_t n) override { Log("tally " + core::EnumToText(t), n); }
  // This and AddEarnedExpCount leave no line, so they never show up in an expected list.
  void Initialize() override {}
  void AddEarnedExpCount(int32_t) override {}
  // The flag is dropped: the line says that quest data was passed, not how.
  void PassQuestData(bool) override { calls.push_back("pass"); }
  void InvokeQuestChangeEvent(core::QuestTypes t) override { calls.push_back("quest " + core::EnumToText(t)); }
  void UpdateCurrencyEvent(core::GenericRewardType c, int32_t b) override { Log("currency " + core::EnumToText(c), b); }
  void UpdateResourcePanel() override { calls.push_back("panel"); }
  void GoldChangeProcess() override { calls.push_back("deck"); }
  void UpdateRobustQuests(core::QuestTypes t, int32_t n) override { Log("robust " + core::EnumToText(t), n); }
  void Log(const std::string& what, int64_t n) { calls.push_back(what + " " + std::to_string(n)); }
  // The two quest trackers share one signature, so each is its own object.
  struct Themed : core::ThematicQuestTracker {
    // Points back to the recorder that owns this tracker, and is set by ProvideListeners before
    // the tracker is registered. It is a plain pointer because a shared one would make the two
    // keep each other alive.
    RecordingListeners* log;
    void ProgressQuest(core::QuestTypes t, int64_t n) override { log->Log("themed " + core::EnumToText(t), n); }
  };
  struct Career : core::CareerQuestTracker {
    RecordingListeners* log;
    void ProgressQuest(core::QuestTypes t, int64_t n) override { log->Log("career " + core::EnumToText(t), n); }
  };
  std::shared_ptr<Themed> themed = std::make_shared<Themed>();
  std::shared_ptr<Career> career = std::make_shared<Career>();
};

// Keeps each grant; `Close()` ends the current one's popups.
struct RecordingRewardGrant : core::RewardGrantServices {
  struct Grant {
    nlohmann::json data;
    std::string source, subSource;
    // Stays false for the two grant methods that take no shop flag.
    bool isShopItem = false;
  };
  std::vector<Grant> grants;
  // Holds just the latest callback: each SetOnPopupEnded replaces the one before, and nothing in
  // this double runs it.
  std::function<void()> onPopupEnded;
  void ParseRewards(const nlohmann::json& d, const std::string& s, const std::string& ss, bool shop, bool,
                    bool) override {
    grants.push_back({d, s, ss, shop});
  }
  int32_t ParseRewardsWithRewardAmount(const nlohmann::json& d, const std::string& s, const std::string& ss, bool shop,
                                       bool, bool) override {
    grants.push_back({d, s, ss, shop});
    // A fixed answer that does not depend on the rewards passed in.
    return 1;
  }
  void ParseRewardsWithoutPopup(const nlohmann::json& d, const std::string& s, const std::string& ss, bool) override {
    grants.push_back({d, s, ss, false});
  }
  void ParseRewardsOutsideMainMenu(const nlohmann::json& d, const std::string& s, const std::string& ss) override {
    grants.push_back({d, s, ss, false});
  }
  void SetConfigs(bool) override {}
  void ResetConfigs() override {}
  void SetOnPopupEnded(std::function<void()> f) override { onPopupEnded = std::move(f); }
};

// Builds the smallest runtime in which the real EconomyManager can run, with each neighbour it
// reports to replaced by a recorder. Time moves only through Step and nowMs.
struct EconomyWorld {
  // The runtime and its scope come first, since the components and services below live in them.
  // Listeners and reporting are in place before the manager is created, and Bind comes last to
  // give it the player.
  EconomyWorld() {
    platform::engine::RuntimeOptions options;
    options.clock = platform::engine::ClockKind::Stepped;
    // Read at each call, so a test moves the epoch time by assigning nowMs. The lambda holds this
    // world's address, so the world must stay where it was built.
    options.epochClock = [this] { return nowMs; };
    options.dataPath = folder;  // the settings store of this world alone
    runtime = std::make_unique<platform::engine::Runtime>(options);
    // Makes this runtime the current one, for lookups such as Instance() and Get() that name no
    // runtime.
    scope = std::make_unique<platform::engine::Runtime::Scope>(*runtime);
    user = runtime->CreateGameObject("User")->AddComponent<core::User>();
    reporting = services::LocalReporting::Install(*runtime);
    listeners = std::make_shared<RecordingListeners>();
    ProvideListeners();
    grant = std::make_shared<RecordingRewardGrant>();
    core::Service<core::RewardGrantServices>::Provide(*runtime, grant);
    economy = runtime->CreateGameObject("EconomyManager")->AddComponent<EconomyManager>();
    economy->Bind([this] { return user; });
  }
  // The scope refers to the runtime and goes first; the folder is removed only when the runtime
  // that kept its settings there is gone.
  ~EconomyWorld() {
    scope.reset();
    runtime.reset();
    std::filesystem::remove_all(folder);
  }
  // Registers the one recorder under every interface it implements. Each converted pointer shares
  // ownership with the original, so all services end up at the same object and the same list.
  void ProvideListeners() {
    auto& r = *runtime;
    core::Service<core::QuestTallyServices>::Provide(r, std::shared_ptr<core::QuestTallyServices>(listeners));
    core::Service<core::QuestServices>::Provide(r, std::shared_ptr<core::QuestServices>(listeners));
    // Must come before any currency change, because the trackers write through this pointer
    // without checking it.
    listeners->themed->log = listeners->career->log = listeners.get();
    core::Service<core::ThematicQuestTracker>::Provide(r, std::shared_ptr<core::ThematicQuestTracker>(listeners->themed));
    core::Service<core::CareerQuestTracker>::Provide(r, std::shared_ptr<core::CareerQuestTracker>(listeners->career));
    core::Service<core::CurrencyEventListener>::Provide(r, std::shared_ptr<core::CurrencyEventListener>(listeners));
    core::Service<core::ResourcePanelServices>::Provide(r, std::shared_ptr<core::ResourcePanelServices>(listeners));
    core::Service<core::GoldChangeListener>::Provide(r, std::shared_ptr<core::GoldChangeListener>(listeners));
    core::Service<core::RobustEventServices>::Provide(r, std::shared_ptr<core::RobustEventServices>(listeners));
  }
  // The names of the records of one reporting sink, in order.
  std::vector<std::string> Names(const std::string& sink) const {
    std::vector<std::string> names;
    for (const auto& r : reporting->Of(sink)) names.push_back(r.name);
    return names;
  }
  void Step(float dt = 0.1f) { runtime->Step(dt); }

  // Epoch time in milliseconds. It stands still until a test changes it; Step does not touch it.
  int64_t nowMs = 1'800'000'000'000;
  // Set by its initializer before the constructor body runs, which already needs it as the data
  // path.
  std::string folder = test_support::TempFolder("economy");
  std::unique_ptr<platform::engine::Runtime> runtime;
  std::unique_ptr<platform::engine::Runtime::Scope> scope;
  // Owned by the runtime through its game object, like the economy pointer below: neither may be
  // used after that object is destroyed.
  core::User* user = nullptr;
  std::shared_ptr<services::LocalReporting> reporting;
  std::shared_ptr<RecordingListeners> listeners;
  std::shared_ptr<RecordingRewardGrant> grant;
  EconomyManager* economy = nullptr;
};

}  // namespace meta::economy::testing
