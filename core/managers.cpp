/*
 * Keeps the current hub and update manager reachable through per-runtime slots, and drives the
 * per-frame and day-end callbacks. Awake stores a component in the slot for its type, and
 * Instance() reads that slot back through the current runtime. The event manager has no slot: it
 * subscribes in Awake, and OnDestroy ends that subscription.
 */
#include "core/managers.h"

#include <algorithm>
#include <typeindex>

#include "core/runtime_slots.h"
#include "core/service.h"
#include "core/services/client_flow.h"
#include "platform/engine/runtime.h"

namespace core {
namespace {

constexpr int kSceneInstanceSlots = 2;

// The slot is keyed by the type as well as the number, so the hub and the update manager share the
// constant without sharing a slot.
template <class T>
RuntimeSlot& InstanceSlot(const platform::engine::Runtime& runtime) {
  return GetRuntimeSlot(runtime, kSceneInstanceSlots, std::type_index(typeid(T)));
}

// Returns null when no runtime is current. The cast relies on Awake storing a pointer of exactly
// this T in the slot.
template <class T>
T* CurrentInstance() {
  auto* runtime = platform::engine::Runtime::Current();
  return runtime ? static_cast<T*>(InstanceSlot<T>(*runtime).get()) : nullptr;
}

}  // namespace

ManagerReferenceHub* ManagerReferenceHub::Instance() { return CurrentInstance<ManagerReferenceHub>(); }

void ManagerReferenceHub::Awake() { InstanceSlot<ManagerReferenceHub>(runtime()).SetOwned(this, this); }

UpdateManager* UpdateManager::Instance() { return CurrentInstance<UpdateManager>(); }

void UpdateManager::Awake() { InstanceSlot<UpdateManager>(runtime()).SetOwned(this, this); }

void UpdateManager::RegisterUpdatable(UpdateSystem::IUpdatable* updatable) {
  if (!updatable) return;
  if (std::find(_updatables.begin(), _updatables.end(), updatable) == _updatables.end())
    _updatables.push_back(updatable);
}

void UpdateManager::UnregisterUpdatable(UpdateSystem::IUpdatable* updatable) {
  auto it = std::find(_updatables.begin(), _updatables.end(), updatable);
  if (it != _updatables.end()) _updatables.erase(it);
}

void UpdateManager::Update() {
  // An index stays valid when OnUpdate registers another object and the vector reallocates; an
  // iterator would not.
  for (size_t i = 0; i < _updatables.size(); ++i) _updatables[i]->OnUpdate();
}

void EventManager::Awake() {
  sevenDayLoginManager = GetComponentInChildren<SevenDayLoginRefresh>(true);
  dailyLoginManager = GetComponentInChildren<DailyLoginRefresh>(true);
  zeroToHeroManager = GetComponentInChildren<ZeroToHeroRefresh>(true);
  // The callback captures this, so the subscription must not outlive the component. Without the
  // flow service the id stays 0 and OnDestroy has nothing to undo.
  if (auto* flow = Service<ClientFlowServices>::Get(runtime()))
    subscription_ = flow->DayEndRefreshForDailies().Subscribe([this] { RefreshEvents(); });
}

void EventManager::OnDestroy() {
  if (subscription_ == 0) return;
  // The service is looked up again and not kept from Awake, so a null result at teardown just
  // skips the call.
  if (auto* flow = Service<ClientFlowServices>::Get(runtime())) flow->DayEndRefreshForDailies().Unsubscribe(subscription_);
  subscription_ = 0;
}

void EventManager::RefreshEvents() {
  if (sevenDayLoginManager) sevenDayLoginManager->HandleSevenDayLoginRefresh();
  if (dailyLoginManager) dailyLoginManager->HandleDailyLoginRefresh();
  if (zeroToHeroManager) zeroToHeroManager->HandleZeroToHeroRefresh();
}

}  // namespace core
