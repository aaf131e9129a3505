// The menu shell over the flow controller against the local backend on a
// loopback port, with a recording reward grant, for the login-reward screens.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/service.h"
#include "core/services/rewards.h"
#include "core/user.h"
#include "menu/shell/ui_manager.h"
#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"
#include "tests/client/flow_world.h"
#include "tests/support/ui/ui_driver.h"

namespace menu::liveops::testing {

struct RecordingGrant : core::RewardGrantServices {
  std::vector<nlohmann::json> grants;
  std::vector<std::string> sources;
  void ParseRewards(const nlohmann::json& data, const std::string& source, const std::string& subSource, bool, bool,
                    bool) override {
    grants.push_back(data);
    sources.push_back(source + "/" + subSource);
  }
  int32_t ParseRewardsWithRewardAmount(const nlohmann::json&, const std::string&, const std::string&, bool, bool,
                                       bool) override {
    return 0;
  }
  void ParseRewardsWithoutPopup(const nlohmann::json&, const std::string&, const std::string&, bool) override {}
  void ParseRewardsOutsideMainMenu(const nlohmann::json&, const std::string&, const std::string&) override {}
  void SetConfigs(bool) override {}
  void ResetConfigs() override {}
  void SetOnPopupEnded(std::function<void()>) override {}
};

// The object's path from its root, as the driver finds it.
inline std::string PathOf(const platform::engine::GameObject& o) {
  std::string path = o.name;
  for (auto* t = o.transform().parent(); t; t = t->parent()) path = t->gameObject().name + "/" + path;
  return path;
}

struct LoginWorld {
  LoginWorld() {
    f.SignUp();
    core::Service<core::RewardGrantServices>::Provide(f.world.runtime, grant);
    shell = f.world.runtime.CreateGameObject("UIManager")->AddComponent<menu::shell::UIManager>();
    shell->Build();
    shell->ShowMenu(true);
    f.Run(0.1);
  }
  core::User& user() { return *core::User::Instance(); }
  size_t Requests(const std::string& route) { return f.world.backend->CountRequests("/api/user" + route); }
  // A restart of the flow: the login reads the stored player again.
  void Restart() {
    f.world.nowMs += 61'000;  // a login a minute on is answered afresh
    f.NewController();
    f.flow->Start();
    f.Wait([&] { return f.flow->menuFlow().menuLoads > 0; });
  }
  bool Tap(const platform::engine::GameObject& o) {
    const bool tapped = driver.Tap(PathOf(o));
    EXPECT_TRUE(tapped) << PathOf(o);
    return tapped;
  }

  client::FlowWorld f;
  mtd::test::UiDriver driver{f.world.runtime};
  std::shared_ptr<RecordingGrant> grant = std::make_shared<RecordingGrant>();
  menu::shell::UIManager* shell = nullptr;
};

}  // namespace menu::liveops::testing
