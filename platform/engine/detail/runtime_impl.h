// Internal state of a Runtime, shared by the engine's source files.
#pragma once

#include <atomic>
#include <bit>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/guarded_call.h"
#include "platform/engine/routine.h"
#include "platform/engine/runtime.h"

namespace platform::engine {

// Room for one more in a registry: a quarter more than it holds where a
// push would double it. The registries grow while a match is built and its
// pools fill, and the room they have then stays until the match ends.
template <class V>
inline void RoomForOne(V& v) {
  if (v.size() == v.capacity()) v.reserve(v.size() + v.size() / 4 + 16);
}

struct Runtime::Impl {
  explicit Impl(Runtime& runtime) : rt(runtime) {}

  Runtime& rt;

  // See Runtime::hierarchyVersion(): each change takes a number no Runtime
  // had before. A thread takes them from a block of its own, so Runtimes
  // stepped on many threads at once do not share a counter's cache line on
  // every change.
  uint64_t hierarchyVersion = NextHierarchyVersion();
  void HierarchyChanged() { hierarchyVersion = NextHierarchyVersion(); }
  static uint64_t NextHierarchyVersion() {
    static constexpr uint64_t kBlock = uint64_t{1} << 16;
    static std::atomic<uint64_t> blocks{0};
    thread_local uint64_t next = 0, end = 0;
    if (next == end) {
      next = blocks.fetch_add(1, std::memory_order_relaxed) * kBlock + 1;
      end = next + kBlock - 1;
    }
    return next++;
  }
  // See Runtime::watchedComponentChanges().
  uint64_t watchedComponentChanges = 0;

  // See Runtime::TakeOrder(): the last place handed out, and while a kept
  // place is being filled, the next of its own and where it ends.
  uint64_t lastOrder = 0;
  uint64_t fillNext = 0, fillEnd = 0;
  bool filling = false;
  bool fillOverrun = false;

  // Owned objects in creation order; null slots are compacted at frame end.
  std::vector<std::unique_ptr<GameObject>> objects;
  std::vector<Component*> components;
  std::vector<Behaviour*> behaviours;
  // Bit i is set while behaviours[i] has had OnEnable and not OnDisable, so
  // the frame passes skip the many disabled (pooled) behaviours a word at a
  // time instead of visiting each one.
  std::vector<uint64_t> enabledBits;
  // Bumped by every OnEnable, so the Start pass notices behaviours enabled
  // while it runs.
  uint64_t enableCount = 0;
  // An unstarted behaviour was enabled since the last Start pass began: only
  // then can an enabled behaviour be left unstarted, so until one is the
  // Start pass has nothing to do (enabling a started one leaves it so).
  bool startWanted = true;
  // One frame pass (Update, LateUpdate, FixedUpdate): the started behaviours
  // whose class has its own callback for it, in registration order, each
  // with the function its class runs, so a pass walks a short dense list
  // and calls straight through. A behaviour joins when it is started or,
  // once started, enabled; a disabled one stays (the passes skip it) until
  // enough are disabled that a pass sweeps them out; a forgotten one leaves
  // at once, as its memory goes at frame end.
  using PassRun = void (*)(Behaviour*);
  struct PassEntry {
    Behaviour* behaviour;
    PassRun run;
  };
  struct PassList {
    std::vector<PassEntry> entries;
    // While the pass runs, the entry it calls next (those before it are
    // done): kept by the pass as `cursor` while it calls a behaviour, and as
    // the index `next` once a join or leave has needed it (which clears the
    // cursor, so the pass reads the list again from there).
    const PassEntry* cursor = nullptr;
    size_t next = 0;
    bool running = false;
    // Listed behaviours now disabled: the entries a sweep would drop.
    size_t stale = 0;
    uint8_t bit = 0;  // the pass's bit in Behaviour::ownPasses_ and listed_
    // The order_ of the entry being called, once the cursor has been let go
    // (see Calling).
    uint64_t held = 0;
    // The first frame whose pass may sweep the list again.
    int64_t sweepFrom = 0;
    // The running pass's place as an index, before the entries change.
    void HoldPlace() {
      if (!cursor) return;
      held = cursor[-1].behaviour->order_;
      next = static_cast<size_t>(cursor - entries.data());
      cursor = nullptr;
    }
    // While the pass runs: the order_ of the entry it is calling.
    uint64_t Calling() const { return cursor ? cursor[-1].behaviour->order_ : held; }
  };
  PassList updateList{{}, nullptr, 0, false, 0, 1}, lateUpdateList{{}, nullptr, 0, false, 0, 2},
      fixedUpdateList{{}, nullptr, 0, false, 0, 4};
  // The last frame whose update pass has finished.
  int64_t updatePassDone = 0;
  // Bit i is set until behaviours[i] has been started.
  std::vector<uint64_t> unstartedBits;
  size_t deadSlots = 0;
  // Destroyed objects and components, freed at the end of the frame so code
  // still running inside them stays safe.
  std::vector<std::unique_ptr<GameObject>> deadObjects;
  std::vector<std::unique_ptr<Component>> deadComponents;
  std::unordered_map<int, std::vector<Transform*>> roots;
  int frameDepth = 0;
  // Moves at every immediate destruction of an object; the objects it
  // collects carry its value (GameObject::destroyMark_).
  uint64_t destroyEpoch = 0;

  struct PendingDestroy {
    Object* object;
    detail::LifeHold life;
    double due;
  };
  std::vector<PendingDestroy> pendingDestroys;

  // A named call's own data, in a slot that stays put while it waits; the
  // heap orders small keys that name their slot, so keeping it moves no
  // strings or functions.
  struct InvokeEntry {
    Behaviour* owner = nullptr;  // null: a free slot
    std::string name;
    float period = 0;  // 0: one-shot
    std::function<void()> fn;
    bool cancelled = false;
    // Taken out of the heap by the running pass (made during it, it waits
    // for the next): neither cancelled nor seen as invoking meanwhile.
    bool parked = false;
  };
  struct InvokeKey {
    double due;
    uint64_t sequence;
    uint32_t slot;
  };
  std::vector<InvokeEntry> invokes;      // slots
  std::vector<uint32_t> freeInvokes;     // free slots
  std::vector<InvokeKey> invokeHeap;     // min-heap by (due, sequence)
  std::vector<InvokeKey> invokesParked;  // the running pass's, kept with their room
  // How many of the heap's calls are cancelled, so a pass need not count them.
  size_t cancelledInvokes = 0;
  void CancelInvoke(InvokeEntry& e) {
    e.cancelled = true;
    ++cancelledInvokes;
  }
  // Enough of them are cancelled that the pass drops them from the heap.
  bool InvokesWantCompacting() const {
    return cancelledInvokes > 32 && cancelledInvokes * 2 > invokeHeap.size();
  }
  void FreeInvoke(uint32_t slot) {
    InvokeEntry& e = invokes[slot];
    e.owner = nullptr;
    e.name.clear();
    e.fn = nullptr;
    e.cancelled = false;
    freeInvokes.push_back(slot);
  }
  uint64_t nextInvokeSequence = 0;

  struct RoutineEntry {
    uint64_t id;
    Behaviour* owner;
    std::coroutine_handle<Routine::promise_type> root;
    Routine::WaitKind wait = Routine::WaitKind::None;
    double wakeAt = 0;
    int64_t waitFrame = 0;
    bool running = false;
    bool stopped = false;
  };
  std::vector<std::unique_ptr<RoutineEntry>> routines;
  uint64_t nextRoutineId = 1;

  struct Hook {
    int id;
    std::function<void()> fn;
    bool removed = false;
  };
  // Per phase, in registration order. Each hook keeps its place in memory,
  // so a running hook is called in place while others are added; one
  // removed while its phase runs is only marked, and dropped once it is over.
  std::vector<std::unique_ptr<Hook>> hooks[3];
  bool hooksRunning[3] = {false, false, false};
  int nextHookId = 1;

  bool started = false;
  double lastFrameStart = 0;
  // Real clock pacing: when the next frame is due, for which target rate.
  double nextFrameDue = 0;
  int pacedRate = -1;
  double lastFrameWork = 0, lastFrameLateness = 0;

  // Objects.
  GameObject* Create(std::string name);
  void Register(Component* component);
  void SetHierarchyActive(GameObject& object, bool active);
  void Awaken(Behaviour& b);
  void DeliverEnable(Behaviour& b);
  void DeliverDisable(Behaviour& b);
  void MarkDestroy(Object* object, float delay);
  void DestroyNow(GameObject& object);
  void DestroyNow(Component& component);
  void DestroyRootsOf(int sceneHandle);
  void ProcessDestroys();
  void ForgetBehaviour(Behaviour& b);
  void MarkEnabled(const Behaviour& b, bool on);
  // Sets the bits of behaviours[i] in the lists above.
  void MarkBehaviour(size_t i);
  // Which of Update, LateUpdate and FixedUpdate the behaviour's class has of its own.
  static uint8_t OwnPasses(Behaviour& b);
  // What a pass runs for the behaviour: its class's callback for that pass.
  static PassRun PassFunction(Behaviour& b, uint8_t pass);
  // Puts a started, enabled behaviour in the pass lists of its own passes
  // that do not hold it yet.
  void Enlist(Behaviour& b);
  void Insert(PassList& list, Behaviour& b);
  // The first entry not before `order` (a Behaviour::order_).
  static std::vector<PassEntry>::iterator PlaceOf(std::vector<PassEntry>& entries, uint64_t order);
  // Takes a forgotten behaviour out of every pass list.
  void Delist(Behaviour& b);
  // Takes the behaviour out of one pass list that holds it.
  void DelistFrom(PassList& list, Behaviour& b);
  PassList& ListOf(uint8_t bit) {
    return bit == updateList.bit ? updateList : bit == lateUpdateList.bit ? lateUpdateList : fixedUpdateList;
  }
  // Drops the entries of behaviours disabled for kSweepAge frames or more.
  static constexpr uint32_t kSweepAge = 32;
  void Sweep(PassList& list);
  // Calls every entry whose behaviour is enabled when the pass reaches it,
  // in list order; one that throws is reported and the pass goes on with
  // the next.
  void RunPass(PassList& list, const char* what);
  // Calls visit(i) for every behaviour index below count that is enabled when
  // the pass reaches it and has its bit in `only`, in index order, as a plain
  // scan of every index would.
  template <class Visit>
  void ForEachEnabled(size_t count, const std::vector<uint64_t>& only, Visit&& visit);
  void KillTweensOf(const void* target);
  void Compact();
  // Frees what was destroyed, outside a frame; most frames destroy nothing,
  // so the test stays at the caller.
  void FreeDead() {
    if (frameDepth == 0 && (!deadObjects.empty() || !deadComponents.empty())) FreeDeadNow();
  }
  void FreeDeadNow();

  // Passes.
  void RunHooks(FramePhase phase);
  void FixedSteps();
  void UpdatePass();
  void LateUpdatePass();
  void RoutinePass();
  void InvokePass();

  // Invokes.
  void AddInvoke(Behaviour& owner, std::string name, float delay, float period, std::function<void()> fn);

  // Routines.
  RoutineHandle StartRoutine(Behaviour& owner, Routine routine);
  void ResumeRoutine(RoutineEntry& entry);
  void StopRoutine(RoutineEntry& entry);
  void StopRoutinesOf(const Behaviour& owner);
};

inline void Runtime::Impl::MarkEnabled(const Behaviour& b, bool on) {
  const size_t i = b.behaviourIndex_;
  if (i >= behaviours.size() || behaviours[i] != &b) return;
  const uint64_t bit = uint64_t{1} << (i & 63);
  if (on)
    enabledBits[i >> 6] |= bit;
  else
    enabledBits[i >> 6] &= ~bit;
}

template <class Visit>
void Runtime::Impl::ForEachEnabled(size_t count, const std::vector<uint64_t>& only, Visit&& visit) {
  if (count == 0) return;
  const size_t lastWord = (count - 1) >> 6;
  uint64_t seen = enableCount;
  for (size_t word = 0; word <= lastWord; ++word) {
    const uint64_t mask = only[word];
    uint64_t bits = enabledBits[word] & mask;
    if (bits == ~uint64_t{0} && (word << 6) + 64 <= count) {
      // All 64 enabled: visit them in turn; the visit rechecks each one.
      for (size_t i = word << 6, end = i + 64; i < end; ++i) visit(i);
      continue;
    }
    while (bits != 0) {
      const size_t i = (word << 6) + static_cast<size_t>(std::countr_zero(bits));
      if (i >= count) return;
      bits &= bits - 1;
      visit(i);
      if (enableCount != seen) {
        // Someone was enabled: read the rest of this word again.
        seen = enableCount;
        const unsigned done = static_cast<unsigned>(i & 63) + 1;
        bits = done == 64 ? 0 : enabledBits[word] & mask & (~uint64_t{0} << done);
      }
    }
  }
}

}  // namespace platform::engine
