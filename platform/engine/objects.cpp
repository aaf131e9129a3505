// Object life cycle: creation, activation, enabling and deferred destruction.
#include <algorithm>
#include <typeinfo>
#include <utility>

#include "platform/base/log.h"
#include "platform/engine/detail/runtime_impl.h"

namespace platform::engine {

// Carries game objects and components from creation to freed memory. Create and Attach enter them
// in registry lists where each remembers its own slot. SetActive and SetEnabled change flags
// first, then reach DeliverEnable or DeliverDisable, which pair the callbacks and keep the enabled
// bits and the pass lists' stale counts in step. Destroy only queues; ProcessDestroys later runs
// DestroyNow, which calls OnDisable and OnDestroy, marks things dead, empties their slots and
// parks the memory. Compact closes the empty slots, and FreeDeadNow frees what was parked.
void ReportCallbackError(const char* what, const char* message) {
  platform::log::Error("engine: {} threw: {}", what, message);
}

// ---- Object

Object::Object() = default;
Object::~Object() {
  // The flag has to be cleared before the release, which may free the Lifetime. A Ref that
  // outlives the object keeps the Lifetime allocated and reads null through it.
  Died();
  detail::LifeHold::Release(life_);
}

// A new Lifetime starts with one holder, the object's own hold, which the destructor releases;
// each LifeHold made from the result adds one more.
detail::Lifetime* Object::SharedLife() const {
  if (!life_) {
    life_ = new detail::Lifetime;
    // An object can be dead while its memory is still parked. A first Ref made then must test
    // empty, so the flag is copied instead of left at its default of true.
    life_->alive = alive_;
  }
  return life_;
}

void Object::Destroy(Object* object, float delaySeconds) {
  // An object without a runtime_ was never attached, so there is no queue to put it in. One
  // already pending is queued again: after Destroy(o, 5) and then Destroy(o), the second entry
  // comes due first and the first is dropped once the Lifetime reads dead.
  if (!object || !object->alive() || !object->runtime_) return;
  object->runtime_->impl_->MarkDestroy(object, delaySeconds);
}

void Object::DontDestroyOnLoad(Object* object) {
  if (!object || !object->alive()) return;
  GameObject* go = dynamic_cast<GameObject*>(object);
  if (!go)
    if (auto* c = dynamic_cast<Component*>(object)) go = &c->gameObject();
  if (!go) return;
  Transform& root = go->transform().root();
  GameObject& r = root.gameObject();
  // Without this check a second call would go through the removal and the push again for a root
  // that has already moved.
  if (r.sceneHandle_ == kPersistentSceneHandle) return;
  auto& impl = *r.runtime_->impl_;
  auto& from = impl.roots[r.sceneHandle_];
  // Leaving the old scene's list is what spares the root: DestroyRootsOf destroys the roots listed
  // under a scene's handle.
  from.erase(std::remove(from.begin(), from.end(), &root), from.end());
  impl.roots[kPersistentSceneHandle].push_back(&root);
  root.SetSceneHandle(kPersistentSceneHandle);
}

Component* Object::FindFirst(bool (*match)(const Component*)) {
  Runtime* rt = Runtime::Current();
  if (!rt) return nullptr;
  // Registration appends and Compact keeps the order, so the first match is the oldest. Destroyed
  // components leave null slots until Compact runs. Only the game object's activity counts: a
  // disabled behaviour on an active object still matches.
  for (Component* c : rt->impl_->components)
    if (c && c->alive() && c->gameObject().activeInHierarchy() && match(c)) return c;
  return nullptr;
}

uint64_t Object::CurrentHierarchyVersion() {
  Runtime* rt = Runtime::Current();
  // FindFirstObjectOfType takes 0 as "do not use the kept answer", so a thread without a Runtime
  // searches each time and gets null.
  return rt ? rt->impl_->hierarchyVersion : 0;
}

// Matches are appended; whatever `out` already holds stays.
void Object::FindAll(bool (*match)(const Component*), std::vector<Component*>& out) {
  Runtime* rt = Runtime::Current();
  if (!rt) return;
  for (Component* c : rt->impl_->components)
    if (c && c->alive() && c->gameObject().activeInHierarchy() && match(c)) out.push_back(c);
}

// ---- GameObject

GameObject::GameObject(std::string objectName) : name(objectName) {}

GameObject* GameObject::Create(std::string name) {
  Runtime* rt = Runtime::Current();
  if (!rt) {
    platform::log::Error("engine: GameObject::Create(\"{}\") with no Runtime bound on this thread", name);
    return nullptr;
  }
  return rt->CreateGameObject(std::move(name));
}

// Gives -1 both for a persistent object and for one whose scene handle is not among the loaded
// scenes.
int GameObject::sceneIndex() const {
  if (sceneHandle_ == kPersistentSceneHandle) return -1;
  for (const auto& l : runtime_->scenes_->loaded_)
    if (l.handle == sceneHandle_) return l.index;
  return -1;
}

bool GameObject::persistent() const { return sceneHandle_ == kPersistentSceneHandle; }

void GameObject::SetActive(bool active) {
  if (!alive() || activeSelf_ == active) return;
  // Recorded even under an inactive parent. There the call below asks for false, which the object
  // already is, so no callback runs; when the parent turns active, its walk reads activeSelf_ and
  // includes this object.
  activeSelf_ = active;
  Transform* p = transform_->parent();
  bool parentActive = p ? p->gameObject().activeInHierarchy_ : true;
  runtime_->impl_->SetHierarchyActive(*this, parentActive && active);
}

void GameObject::ComponentsChanged() {
  ++componentsVersion_;
  if (watchComponents_) ++runtime_->impl_->watchedComponentChanges;
}

// Takes ownership whatever the outcome. A refused Transform is freed on return, while a component
// meant for a destroyed object is parked in deadComponents, so a raw pointer to it stays valid
// until FreeDeadNow.
void GameObject::Attach(std::unique_ptr<Component> component) {
  Component* c = component.get();
  // Transform is final: only its own type is one.
  if (typeid(*c) == typeid(Transform)) {
    platform::log::Error("engine: \"{}\" already has a Transform", name);
    return;
  }
  if (!alive()) {
    platform::log::Error("engine: AddComponent on destroyed object \"{}\"", name);
    runtime_->impl_->deadComponents.push_back(std::move(component));
    return;
  }
  // Both links must be set before Register and Awaken, since Awake may already use the game object
  // or the runtime.
  c->gameObject_ = this;
  c->runtime_ = runtime_;
  components_.push_back(std::move(component));
  ComponentsChanged();
  auto& impl = *runtime_->impl_;
  impl.Register(c);
  if (auto* b = c->AsBehaviour()) {
    // On an inactive object Awake waits: SetHierarchyActive delivers it the first time the object
    // turns active.
    if (activeInHierarchy_) {
      impl.Awaken(*b);
      // Awake may have disabled the behaviour or deactivated its object, so the state is read
      // again. If Awake already got OnEnable delivered by toggling, DeliverEnable returns at once.
      if (b->alive() && b->enabled_ && activeInHierarchy_) impl.DeliverEnable(*b);
    }
  }
}

// ---- Behaviour

void Behaviour::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Here only the flag changes; Attach or SetHierarchyActive reads it when the behaviour awakens
  // or its object turns active.
  if (!alive() || !awoken_ || !gameObject().activeInHierarchy()) return;
  auto& impl = *runtime().impl_;
  if (enabled)
    impl.DeliverEnable(*this);
  else
    impl.DeliverDisable(*this);
}

// ---- Runtime::Impl: creation and activation

GameObject* Runtime::Impl::Create(std::string name) {
  auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
  GameObject* go = owned.get();
  go->runtime_ = &rt;
  // Must equal the slot the object gets in `objects`: DestroyNow moves the owner out of the list
  // by this index.
  go->registryIndex_ = static_cast<uint32_t>(objects.size());
  RoomForOne(objects);
  objects.push_back(std::move(owned));
  // Wired by hand because Attach refuses a Transform. It is therefore the first entry of
  // components_.
  auto t = std::make_unique<Transform>();
  go->transform_ = t.get();
  t->gameObject_ = go;
  t->runtime_ = &rt;
  go->components_.push_back(std::move(t));
  Register(go->transform_);
  go->sceneHandle_ = rt.scenes_->TargetSceneHandle();
  auto& sceneRoots = roots[go->sceneHandle_];
  RoomForOne(sceneRoots);
  sceneRoots.push_back(go->transform_);
  return go;
}

void Runtime::Impl::Register(Component* c) {
  // Drops the answers kept by FindFirstObjectOfType, which the new component could change.
  HierarchyChanged();
  c->registryIndex_ = static_cast<uint32_t>(components.size());
  RoomForOne(components);
  components.push_back(c);
  if (auto* b = c->AsBehaviour()) {
    b->behaviourIndex_ = static_cast<uint32_t>(behaviours.size());
    b->order_ = rt.TakeOrder();
    // Looks at the object's dynamic type, so the behaviour must be fully constructed by now.
    b->ownPasses_ = OwnPasses(*b);
    RoomForOne(behaviours);
    behaviours.push_back(b);
    // One word holds 64 behaviours: the 64th still fits the first word, and the 65th (64 < 65)
    // adds a second to both bit lists.
    if (enabledBits.size() * 64 < behaviours.size()) {
      enabledBits.push_back(0);
      unstartedBits.push_back(0);
    }
    MarkBehaviour(b->behaviourIndex_);
  }
}

namespace {
// One bit for each pass, so ownPasses_, listed_ and leftPasses_ combine as masks. SetInPass casts
// a Pass straight to such a bit, so the values of Pass must agree with these.
constexpr uint8_t kOwnUpdate = 1, kOwnLateUpdate = 2, kOwnFixedUpdate = 4;
}  // namespace

// Only sets bits and never clears one, so it relies on the slot's bits being zero beforehand, as
// they are after Compact's reset. Slot 70 is bit 6 (70 & 63) of word 1 (70 >> 6).
void Runtime::Impl::MarkBehaviour(size_t i) {
  const Behaviour& b = *behaviours[i];
  const uint64_t bit = uint64_t{1} << (i & 63);
  const size_t word = i >> 6;
  if (b.enableDelivered_) enabledBits[word] |= bit;
  if (!b.started_) unstartedBits[word] |= bit;
}

void Runtime::Impl::Enlist(Behaviour& b) {
  // Passes the class has, less those it is listed in or has left. With ownPasses_ 3 (Update and
  // LateUpdate), listed_ 1 and leftPasses_ 0, the result is 2, so only LateUpdate gets an entry.
  const uint8_t missing = b.ownPasses_ & static_cast<uint8_t>(~(b.listed_ | b.leftPasses_));
  if (missing == 0) return;
  for (PassList* list : {&updateList, &lateUpdateList, &fixedUpdateList})
    if (missing & list->bit) Insert(*list, b);
}

std::vector<Runtime::Impl::PassEntry>::iterator Runtime::Impl::PlaceOf(std::vector<PassEntry>& entries,
                                                                        uint64_t order) {
  // Needs the entries sorted by order_, and reads each behaviour it compares, so no entry may
  // outlive its behaviour; ForgetBehaviour delists it before the memory is freed.
  return std::lower_bound(entries.begin(), entries.end(), order,
                          [](const PassEntry& e, uint64_t o) { return e.behaviour->order_ < o; });
}

void Runtime::Impl::Insert(PassList& list, Behaviour& b) {
  auto& entries = list.entries;
  // Most join after everyone listed (made later than them).
  auto at = entries.empty() || entries.back().behaviour->order_ < b.order_ ? entries.end()
                                                                           : PlaceOf(entries, b.order_);
  // Taken as an index because the insert invalidates `at`. With next at 3, an insert at 1 moves
  // the upcoming entry to 4, so next becomes 4 and nobody is called twice. An insert at 3 leaves
  // next alone, and the newcomer is called in this pass.
  const size_t place = static_cast<size_t>(at - entries.begin());
  if (list.running) list.HoldPlace();
  entries.insert(at, PassEntry{&b, PassFunction(b, list.bit)});
  b.listed_ |= list.bit;
  // One that joins before the running entry is not met in this pass.
  if (list.running && place < list.next) ++list.next;
}

void Runtime::Impl::DelistFrom(PassList& list, Behaviour& b) {
  auto& entries = list.entries;
  auto at = PlaceOf(entries, b.order_);
  // The search gives the nearest place even when the behaviour is absent, so the entry found has
  // to be compared.
  if (at != entries.end() && at->behaviour == &b) {
    // With next at 3, erasing entry 1 moves the upcoming entry to 2, and next follows it;
    // otherwise one behaviour would be skipped.
    const size_t place = static_cast<size_t>(at - entries.begin());
    if (list.running) list.HoldPlace();
    entries.erase(at);
    // The running pass goes on with the entry it was to call next.
    if (list.running && place < list.next) --list.next;
    // A disabled behaviour's entry was counted as stale by DeliverDisable, so the count goes down
    // with it.
    if (!b.enableDelivered_ && list.stale > 0) --list.stale;
  }
  b.listed_ &= static_cast<uint8_t>(~list.bit);
}

void Runtime::Impl::Delist(Behaviour& b) {
  for (PassList* list : {&updateList, &lateUpdateList, &fixedUpdateList})
    if (b.listed_ & list->bit) DelistFrom(*list, b);
  b.listed_ = 0;
}

void Behaviour::SetInPass(Pass pass, bool called) {
  const uint8_t bit = static_cast<uint8_t>(pass);
  if (inPass(pass) == called) return;
  // Kept even before the behaviour has a runtime: Enlist masks these bits out whenever it lists
  // the behaviour later.
  leftPasses_ = called ? static_cast<uint8_t>(leftPasses_ & ~bit) : static_cast<uint8_t>(leftPasses_ | bit);
  if (!runtime_) return;
  Runtime::Impl& impl = *runtime().impl_;
  if (!called) {
    if (listed_ & bit) impl.DelistFrom(impl.ListOf(bit), *this);
  } else if (started_ && enableDelivered_ && behaviourIndex_ < impl.behaviours.size() &&
             impl.behaviours[behaviourIndex_] == this) {
    // Back in the lists it would be in had it never left (a forgotten one
    // is in none).
    impl.Enlist(*this);
  }
}

// Drops entries whose behaviours have been disabled for at least kSweepAge frames. Until then they
// stay, so a behaviour switched off and on quickly costs no erase and insert. Unlike DelistFrom,
// this leaves list.next as it is, so entries would shift under a running pass.
void Runtime::Impl::Sweep(PassList& list) {
  auto& entries = list.entries;
  const uint8_t bit = list.bit;
  const auto frame = static_cast<uint32_t>(rt.time_.frameCount_);
  size_t kept = 0;
  entries.erase(std::remove_if(entries.begin(), entries.end(),
                               [bit, frame, &kept](const PassEntry& e) {
                                 Behaviour& b = *e.behaviour;
                                 if (b.enableDelivered_) return false;
                                 // Unsigned subtraction stays right when the 32-bit frame number
                                 // wraps: disabled at 4294967290 and swept at 5 gives an age of
                                 // 11.
                                 if (frame - b.disabledFrame_ < kSweepAge) {
                                   ++kept;
                                   return false;
                                 }
                                 // Without clearing the bit, Enlist would take the behaviour as
                                 // still listed and never put it back after it is enabled again.
                                 b.listed_ &= static_cast<uint8_t>(~bit);
                                 return true;
                               }),
                entries.end());
  list.stale = kept;
  // By that frame each entry kept now will be old enough to drop, if still disabled.
  list.sweepFrom = rt.time_.frameCount_ + kSweepAge;
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
#pragma GCC diagnostic ignored "-Wpedantic"
// g++ resolves a virtual member bound to an object to the function the
// object's class runs (for a class with Behaviour as a later base, a thunk
// that takes the Behaviour part); a class whose function is the base's empty
// one has nothing to run in that pass.
Runtime::Impl::PassRun Runtime::Impl::PassFunction(Behaviour& b, uint8_t pass) {
  switch (pass) {
    case kOwnUpdate: return (PassRun)(b.*(&Behaviour::Update));
    case kOwnLateUpdate: return (PassRun)(b.*(&Behaviour::LateUpdate));
    default: return (PassRun)(b.*(&Behaviour::FixedUpdate));
  }
}

// Compares the function each pass would run with the one a behaviour that overrides nothing would
// run. A class overriding Update and FixedUpdate gets 1 | 4 = 5, and so never has an entry in the
// LateUpdate list.
uint8_t Runtime::Impl::OwnPasses(Behaviour& b) {
  struct Plain final : Behaviour {};
  static Plain plain;
  static const PassRun baseUpdate = PassFunction(plain, kOwnUpdate);
  static const PassRun baseLateUpdate = PassFunction(plain, kOwnLateUpdate);
  static const PassRun baseFixedUpdate = PassFunction(plain, kOwnFixedUpdate);
  uint8_t own = 0;
  if (PassFunction(b, kOwnUpdate) != baseUpdate) own |= kOwnUpdate;
  if (PassFunction(b, kOwnLateUpdate) != baseLateUpdate) own |= kOwnLateUpdate;
  if (PassFunction(b, kOwnFixedUpdate) != baseFixedUpdate) own |= kOwnFixedUpdate;
  return own;
}
#pragma GCC diagnostic pop
#else
// Without a way to tell, every behaviour takes part in every pass, through
// its virtual callback.
Runtime::Impl::PassRun Runtime::Impl::PassFunction(Behaviour&, uint8_t pass) {
  // Lambdas without captures convert to plain function pointers, so the pass entries have the same
  // form as in the other branch.
  switch (pass) {
    case kOwnUpdate: return [](Behaviour* b) { b->Update(); };
    case kOwnLateUpdate: return [](Behaviour* b) { b->LateUpdate(); };
    default: return [](Behaviour* b) { b->FixedUpdate(); };
  }
}

uint8_t Runtime::Impl::OwnPasses(Behaviour&) { return kOwnUpdate | kOwnLateUpdate | kOwnFixedUpdate; }
#endif

void Runtime::Impl::Awaken(Behaviour& b) {
  if (b.awoken_) return;
  // Set before the call, so an Awake that turns its object off and on does not run a second time.
  b.awoken_ = true;
  GuardedCall("Awake", [&] { b.Awake(); });
}

void Runtime::Impl::DeliverEnable(Behaviour& b) {
  if (b.enableDelivered_) return;
  // This flag makes OnEnable and OnDisable alternate, whichever of the object's or the behaviour's
  // own switches changed.
  b.enableDelivered_ = true;
  MarkEnabled(b, true);
  ++enableCount;
  if (!b.started_) startWanted = true;
  // An entry it kept while disabled counts as live again.
  if (b.listed_ != 0)
    for (PassList* list : {&updateList, &lateUpdateList, &fixedUpdateList})
      if ((b.listed_ & list->bit) && list->stale > 0) --list->stale;
  // A behaviour not yet started gets no list entry here; startWanted records that one is waiting.
  if (b.started_) Enlist(b);
  // Called last because OnEnable may disable its own behaviour: the nested DeliverDisable then
  // finds the flag, the bits and the stale counts complete.
  GuardedCall("OnEnable", [&] { b.OnEnable(); });
}

void Runtime::Impl::DeliverDisable(Behaviour& b) {
  if (!b.enableDelivered_) return;
  b.enableDelivered_ = false;
  // Starts the age that Sweep measures. The list entries themselves stay, counted as stale.
  b.disabledFrame_ = static_cast<uint32_t>(rt.time_.frameCount_);
  MarkEnabled(b, false);
  if (b.listed_ != 0)
    for (PassList* list : {&updateList, &lateUpdateList, &fixedUpdateList})
      if (b.listed_ & list->bit) ++list->stale;
  GuardedCall("OnDisable", [&] { b.OnDisable(); });
}

void Runtime::Impl::SetHierarchyActive(GameObject& go, bool active) {
  if (go.activeInHierarchy_ == active || !go.alive()) return;
  // Set before any callback, so that a nested change sees the new state and the checks below can
  // notice a reversal.
  go.activeInHierarchy_ = active;
  HierarchyChanged();
  // Callbacks may add components, children or flip the state again: walk by
  // index and stop as soon as the object's state no longer matches.
  for (size_t i = 0; i < go.components_.size(); ++i) {
    auto* b = go.components_[i]->AsBehaviour();
    if (!b) continue;
    if (active) {
      Awaken(*b);
      // Awake may have switched the object back. The nested call has then already walked it the
      // other way, and going on would enable behaviours of an inactive object.
      if (go.activeInHierarchy_ != active) return;
      if (b->alive() && b->enabled_) DeliverEnable(*b);
    } else {
      DeliverDisable(*b);
      // Deactivating the object stops its behaviours' routines; disabling a behaviour through
      // SetEnabled does not.
      StopRoutinesOf(*b);
    }
    if (go.activeInHierarchy_ != active) return;
  }
  auto& children = go.transform_->children_;
  for (size_t i = 0; i < children.size(); ++i) {
    GameObject& child = children[i]->gameObject();
    // A child switched off by itself stays inactive either way, and its whole subtree is skipped
    // with it.
    if (child.activeSelf_) SetHierarchyActive(child, active);
    if (go.activeInHierarchy_ != active) return;
  }
}

// ---- Runtime::Impl: destruction

void Runtime::Impl::MarkDestroy(Object* object, float delay) {
  if (dynamic_cast<Transform*>(object)) {
    platform::log::Error("engine: a Transform cannot be destroyed; destroy its game object");
    return;
  }
  // Set at once, even when the delay puts the destruction many frames away.
  object->destroyPending_ = true;
  // A negative delay counts as 0. At time 10 a delay of 2 comes due at 12.
  double due = rt.time_.time_ + (delay > 0 ? delay : 0);
  // The hold lets the queue learn that the object died earlier, say along with its parent, without
  // reading the object's memory, which may be gone by then.
  pendingDestroys.push_back({object, detail::LifeHold(object->SharedLife()), due});
}

void Runtime::Impl::ProcessDestroys() {
  // Destroys requested by OnDestroy callbacks in this pass run in it too.
  const double now = rt.time_.time_ + 1e-9;
  bool any = true;
  while (any) {
    any = false;
    for (size_t i = 0; i < pendingDestroys.size();) {
      // Copied, and erased below before destroying, because OnDestroy may queue more entries and
      // move the list's storage.
      PendingDestroy p = pendingDestroys[i];
      // Must come before any use of p.object, which may point to freed memory once the Lifetime
      // reads dead.
      if (!p.life.get()->alive) {
        pendingDestroys.erase(pendingDestroys.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      if (p.due > now) {
        ++i;
        continue;
      }
      pendingDestroys.erase(pendingDestroys.begin() + static_cast<std::ptrdiff_t>(i));
      any = true;
      if (auto* go = dynamic_cast<GameObject*>(p.object))
        DestroyNow(*go);
      else if (auto* c = dynamic_cast<Component*>(p.object))
        DestroyNow(*c);
      break;  // the list may have changed; rescan
    }
  }
}

namespace {
// Lists a parent before its children. DestroyNow disables in this order and walks it backwards to
// tear down, children first.
void CollectSubtree(GameObject& go, std::vector<GameObject*>& out) {
  out.push_back(&go);
  Transform& t = go.transform();
  for (int i = 0; i < t.childCount(); ++i) CollectSubtree(t.GetChild(i)->gameObject(), out);
}
}  // namespace

void Runtime::Impl::ForgetBehaviour(Behaviour& b) {
  for (auto& inv : invokes)
    if (inv.owner == &b && !inv.cancelled) CancelInvoke(inv);
  StopRoutinesOf(b);
  MarkEnabled(b, false);
  Delist(b);
  // Emptied, not erased, so the other behaviours' indexes stay right until Compact renumbers them.
  behaviours[b.behaviourIndex_] = nullptr;
}

void Runtime::Impl::DestroyNow(GameObject& go) {
  if (!go.alive()) return;
  std::vector<GameObject*> subtree;
  CollectSubtree(go, subtree);
  // Marks this call's subtree so that the check for late children needs no search. If this is
  // epoch 7 and a nested destruction makes it 8, marks may have been overwritten, and the check
  // searches the list instead.
  const uint64_t epoch = ++destroyEpoch;
  for (GameObject* g : subtree) {
    g->destroyPending_ = true;
    g->destroyMark_ = epoch;
  }
  // Disable everything first, then destroy: a child's OnDestroy still sees
  // its parent's state as it was while disabled.
  for (GameObject* g : subtree) {
    // By index, because OnDisable may add components and so move the vector's storage.
    for (size_t i = 0; i < g->components_.size(); ++i)
      if (auto* b = g->components_[i]->AsBehaviour()) DeliverDisable(*b);
  }
  for (GameObject* g : subtree) {
    // A behaviour whose object was never active has not had Awake, and gets no OnDestroy either.
    for (size_t i = 0; i < g->components_.size(); ++i)
      if (auto* b = g->components_[i]->AsBehaviour(); b && b->awoken_ && b->alive())
        GuardedCall("OnDestroy", [&] { b->OnDestroy(); });
  }
  // Children added by the callbacks above go too.
  for (GameObject* g : subtree) {
    auto& children = g->transform_->children_;
    for (size_t i = 0; i < children.size();) {
      GameObject& child = children[i]->gameObject();
      // Until another destruction runs, the marks tell what was collected
      // here; after one, the list itself does.
      const bool collected = destroyEpoch == epoch
                                 ? child.destroyMark_ == epoch
                                 : std::find(subtree.begin(), subtree.end(), &child) != subtree.end();
      // The nested call takes the child out of `children`, but its memory is only parked, so the
      // comparison below may still use it. With [A, new, B] and i at 1, the list becomes [A, B]
      // and i stays on B.
      if (!collected) DestroyNow(child);
      // A destroyed child has left the list: the next one is in its place.
      if (i < children.size() && children[i] == &child.transform()) ++i;
    }
  }
  // Detach the root from its parent or scene.
  Transform& t = *go.transform_;
  // A transform sits once in its list; a scene's teardown takes its roots
  // from the front.
  auto& siblings = t.Siblings();
  if (auto at = std::find(siblings.begin(), siblings.end(), &t); at != siblings.end()) siblings.erase(at);
  // Only the top of the subtree is unlinked; the objects below keep their links to each other.
  t.parent_ = nullptr;
  t.WorldChanged();
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    GameObject* g = *it;
    KillTweensOf(g);
    for (auto& c : g->components_) {
      KillTweensOf(c.get());
      // Clears what still refers to the behaviour, its invokes, routines, bits and list entries,
      // before its slot and memory go.
      if (auto* b = c->AsBehaviour()) ForgetBehaviour(*b);
      c->Died();
      components[c->registryIndex_] = nullptr;
      ++deadSlots;
    }
    g->ComponentsChanged();
    g->Died();
    g->activeInHierarchy_ = false;
    // Parking the owner keeps `go` and the pointers in callers' loops valid until FreeDeadNow. The
    // components stay inside their game object and are freed with it.
    deadObjects.push_back(std::move(objects[g->registryIndex_]));
    ++deadSlots;
  }
  HierarchyChanged();
}

void Runtime::Impl::DestroyNow(Component& c) {
  if (!c.alive()) return;
  GameObject& go = c.gameObject();
  c.destroyPending_ = true;
  if (auto* b = c.AsBehaviour()) {
    DeliverDisable(*b);
    if (b->awoken_) GuardedCall("OnDestroy", [&] { b->OnDestroy(); });
    // OnDestroy may itself have got this component destroyed; going on would count its slot as
    // dead twice.
    if (!c.alive()) return;
    ForgetBehaviour(*b);
  }
  KillTweensOf(&c);
  HierarchyChanged();
  c.Died();
  go.ComponentsChanged();
  components[c.registryIndex_] = nullptr;
  ++deadSlots;
  auto& list = go.components_;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() == &c) {
      // The owner moves before the erase, which would otherwise free the component while callers
      // may still be using it.
      deadComponents.push_back(std::move(*it));
      list.erase(it);
      break;
    }
  }
}

void Runtime::Impl::DestroyRootsOf(int sceneHandle) {
  auto it = roots.find(sceneHandle);
  if (it == roots.end()) return;
  // Copy: each destroy edits the root list.
  std::vector<Transform*> list = it->second;
  // One root's callbacks may destroy another in the copy. Its parked memory can still be asked
  // whether it is alive.
  for (Transform* t : list)
    if (t->alive()) DestroyNow(t->gameObject());
}

namespace {
// Closes the empty slots of a registry list, keeping the order and telling
// each entry its new place.
template <class List, class Item, class Index>
void CloseGaps(List& list, Index Item::*place) {
  // Turns [A, null, B] into [A, B], giving A place 0 and B place 1.
  size_t n = 0;
  for (auto& entry : list)
    if (entry) {
      (*entry).*place = static_cast<Index>(n);
      // The place is written first, since a moved-from unique_ptr is null. With no gap so far the
      // entry is moved onto itself, which a unique_ptr survives with its pointer intact.
      list[n++] = std::move(entry);
    }
  list.resize(n);
}
}  // namespace

void Runtime::Impl::Compact() {
  // Nothing is renumbered inside a frame, where running loops may hold slot indexes.
  if (deadSlots == 0 || frameDepth > 0) return;
  CloseGaps(objects, &GameObject::registryIndex_);
  CloseGaps(components, &Component::registryIndex_);
  CloseGaps(behaviours, &Behaviour::behaviourIndex_);
  // Rounds up: 64 behaviours need 1 word, 65 need 2, none need 0. The bits are indexed by slot, so
  // they are rebuilt from the behaviours' flags after the renumbering; the pass lists hold
  // pointers and need no change.
  const size_t words = (behaviours.size() + 63) / 64;
  for (auto* bits : {&enabledBits, &unstartedBits})
    bits->assign(words, 0);
  for (size_t i = 0; i < behaviours.size(); ++i) MarkBehaviour(i);
  deadSlots = 0;
}

void Runtime::Impl::FreeDeadNow() {
  // Freeing may run destructors that destroy more; loop until quiet.
  while (!deadObjects.empty() || !deadComponents.empty()) {
    // Destructors run when these locals go out of scope at the end of the round. Anything they
    // park goes into the emptied members, not into the vectors being destroyed, and the next round
    // frees it.
    auto objs = std::move(deadObjects);
    auto comps = std::move(deadComponents);
    deadObjects.clear();
    deadComponents.clear();
  }
}

}  // namespace platform::engine
