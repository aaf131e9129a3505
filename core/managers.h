// Three small scene components beside the singleton accessor:
//   ManagerReferenceHub  references to the main-menu managers, wired in the scene;
//   UpdateManager        a per-frame callback registry;
//   EventManager         forwards the day-end refresh to the login-reward features.
// Each Instance() is per Runtime; a newer hub or update manager replaces the
// older one without a check.
#pragma once

#include <vector>

#include "core/interface_ref.h"
#include "core/services/content.h"
#include "core/services/liveops.h"
#include "core/services/login_rewards.h"
#include "core/services/progression.h"
#include "platform/engine/behaviour.h"

namespace core {

class ManagerReferenceHub : public platform::engine::Behaviour {
 public:
  static ManagerReferenceHub* Instance();

  // Managers that the foundation calls are held by their interface; the
  // others only by reference, for the menu code that owns them.
  platform::engine::Ref<platform::engine::Behaviour> ChestManager;
  InterfaceRef<SeasonPassServices> SeasonPassManager;
  InterfaceRef<NewsServices> NewsManager;
  InterfaceRef<MailServices> MailManager;
  InterfaceRef<ShopServices> ShopManager;
  InterfaceRef<KnowledgeServices> KnowledgeManager;
  InterfaceRef<PromotionServices> PromotionManager;
  InterfaceRef<BeginnerQuestServices> BeginnerQuestManager;
  platform::engine::Ref<platform::engine::Behaviour> CareerManager;
  platform::engine::Ref<platform::engine::Behaviour> GameModeEventsManager;
  platform::engine::Ref<platform::engine::Behaviour> RewardManager;
  platform::engine::Ref<platform::engine::Behaviour> PopUpManager;
  platform::engine::Ref<platform::engine::Behaviour> DeckBuildingManager;

 protected:
  void Awake() override;
};

namespace UpdateSystem {
class IUpdatable {
 public:
  virtual ~IUpdatable() = default;
  virtual void OnUpdate() = 0;
};
}  // namespace UpdateSystem

class UpdateManager : public platform::engine::Behaviour {
 public:
  static UpdateManager* Instance();

  // Appends unless already registered. The caller unregisters before the
  // object dies.
  void RegisterUpdatable(UpdateSystem::IUpdatable* updatable);
  // Removes if registered; otherwise nothing.
  void UnregisterUpdatable(UpdateSystem::IUpdatable* updatable);
  size_t updatableCount() const { return _updatables.size(); }

 protected:
  void Awake() override;
  // Calls OnUpdate in registration order, indexing the list afresh at each
  // step, so one registered during the pass is called in the same pass.
  void Update() override;

 private:
  std::vector<UpdateSystem::IUpdatable*> _updatables;
};

class EventManager : public platform::engine::Behaviour {
 public:
  // The day-end refresh of the login-reward features, in this order: seven-day
  // login, daily login, zero-to-hero. Absent features are skipped.
  void RefreshEvents();

  bool sevenDayScrollInitialized = false;
  bool isZeroToHeroDisabled = false;
  SevenDayLoginRefresh* sevenDayLoginManager = nullptr;
  DailyLoginRefresh* dailyLoginManager = nullptr;
  ZeroToHeroRefresh* zeroToHeroManager = nullptr;

 protected:
  // Finds the three features among its children and subscribes to the flow
  // controller's day-end event.
  void Awake() override;
  void OnDestroy() override;

 private:
  int subscription_ = 0;
};

}  // namespace core
