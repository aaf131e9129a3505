#include "platform/tween/runner.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>

#include "platform/tween/node.h"

namespace platform::tween {

using detail::Node;
using detail::SequenceNode;

namespace {

thread_local TweenRunner* tBound = nullptr;

// ---- value arithmetic ------------------------------------------------------

// `k` is the number of whole cycles already added (incremental loops).
inline float Interp(float a, float b, float e, int k) { return a + (b - a) * (e + k); }
inline int Interp(int a, int b, float e, int k) {
  return Mathf::RoundToInt(static_cast<float>(a) + static_cast<float>(b - a) * (e + k));
}
inline Vector2 Interp(Vector2 a, Vector2 b, float e, int k) { return a + (b - a) * (e + k); }
inline Vector3 Interp(Vector3 a, Vector3 b, float e, int k) { return a + (b - a) * (e + k); }
inline Color Interp(Color a, Color b, float e, int k) {
  const float f = e + k;
  return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f};
}
Quaternion Interp(Quaternion a, Quaternion b, float e, int k) {
  Quaternion q = Quaternion::SlerpUnclamped(a, b, e);
  if (k == 0) return q;
  // Each finished cycle adds the whole turn from a to b once more.
  Quaternion d = (b * Quaternion::Inverse(a)).normalized();
  if (d.w < 0) d = {-d.x, -d.y, -d.z, -d.w};
  const float angle = 2.0f * std::acos(std::clamp(d.w, -1.0f, 1.0f)) * Mathf::Rad2Deg;
  const Vector3 axis{d.x, d.y, d.z};
  if (axis.sqrMagnitude() < 1e-12f) return q;
  return (Quaternion::AngleAxis(angle * k, axis) * q).normalized();
}

// Quaternion::SlerpUnclamped from a fixed `a` to a fixed `b`: what depends
// on the two ends alone (the short way's sign, the angle and its sine) is
// worked out once, the same operations on the same values, so every
// result is SlerpUnclamped's own to the last bit. The ends stay with the
// caller, who passes the same two to At: the short way's `b` is `to`
// or its negation, which is exact.
struct FixedSlerp {
  void Between(Quaternion a, Quaternion b) {
    d = Quaternion::Dot(a, b);
    flip = d < 0;
    if (flip) d = -d;
    if (d > 0.9995f) return;
    th = std::acos(d);
    s = std::sin(th);
  }
  Quaternion At(float t, Quaternion a, Quaternion to) const {
    const Quaternion b = flip ? Quaternion{-to.x, -to.y, -to.z, -to.w} : to;
    if (d > 0.9995f) {
      return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                        a.w + (b.w - a.w) * t}.normalized();
    }
    const float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
  }
  float d = 1, th = 0, s = 0;
  bool flip = false;
};

inline float Add(float a, float b) { return a + b; }
inline int Add(int a, int b) { return a + b; }
inline Vector2 Add(Vector2 a, Vector2 b) { return a + b; }
inline Vector3 Add(Vector3 a, Vector3 b) { return a + b; }
inline Color Add(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
inline Quaternion Add(Quaternion a, Quaternion b) { return a * b; }

// ---- tween kinds -----------------------------------------------------------

// Base of the tween kinds that drive one value through a getter and a
// setter: a step calls the bound access's plain functions, which are the
// property's own (Access) or call the caller's std::functions, kept apart
// so a tween bound to an Access holds none.
template <class T>
class AccessorNode : public Node {
 public:
  // A missing setter becomes one that does nothing.
  void Bind(std::function<T()> get, std::function<void(T)> set) {
    const bool gets = static_cast<bool>(get), sets = static_cast<bool>(set);
    DropFunctions();
    access = {new Functions{std::move(get), std::move(set)}, gets ? &CallGetter : nullptr,
              sets ? &CallSetter : &SetNothing};
    ownsFunctions = true;
  }
  void Bind(Access<T> a) {
    DropFunctions();
    access = a;
    if (!access.set) access.set = &SetNothing;
  }
  ~AccessorNode() override { DropFunctions(); }
  void Release() override {
    DropFunctions();
    access = {nullptr, nullptr, &SetNothing};
    Node::Release();
  }
  bool CanGet() const { return access.get != nullptr; }
  T Get() const { return access.get(access.object); }
  void Set(T v) const { access.set(access.object, v); }

  Access<T> access{nullptr, nullptr, &SetNothing};

 public:
  // The caller's functions, when bound to them: access.object points here.
  struct Functions {
    std::function<T()> get;
    std::function<void(T)> set;
    // A From tween's start before SetRelative (From binds functions).
    T fromValue{};
  };
  Functions* BoundFunctions() const { return ownsFunctions ? static_cast<Functions*>(access.object) : nullptr; }

 private:
  static T CallGetter(const void* f) { return static_cast<const Functions*>(f)->get(); }
  static void CallSetter(void* f, T v) { static_cast<Functions*>(f)->set(v); }
  static void SetNothing(void*, T) {}
  void DropFunctions() {
    if (!ownsFunctions) return;
    ownsFunctions = false;
    delete static_cast<Functions*>(access.object);
  }
  // access.object is the Functions this tween made (Bind with functions).
  bool ownsFunctions = false;
};

template <class T>
class ValueNode final : public AccessorNode<T> {
 public:
  using AccessorNode<T>::CanGet;
  using AccessorNode<T>::Get;
  using AccessorNode<T>::Set;
  using Node::cycle;
  using Node::loopType;

  void Capture() override {
    if (!fixedStart && CanGet()) start = Get();
    if (relative && !fromMode) end = Add(start, end);
  }
  void Render(float e, int, bool) override {
    Set(Interp(start, end, e, loopType == LoopType::Incremental ? cycle : 0));
  }
  void SetRelative(bool r) override {
    relative = r;
    if (!fromMode) return;
    // A From tween is bound to functions, which hold its `from` until the
    // tween dies (its start then no longer shows).
    if (const auto* f = this->BoundFunctions()) start = r ? Add(end, f->fromValue) : f->fromValue;
    Set(start);
  }

  T start{}, end{};
  bool relative = false;
  bool fromMode = false;
  bool fixedStart = false;
};

// Base of the tween kinds that move a Vector3 from its value at start.
class Vector3Node : public AccessorNode<Vector3> {
 public:
  void Capture() override {
    if (CanGet()) start = Get();
  }
  Vector3 start;
};

class RotationNode final : public AccessorNode<Quaternion> {
 public:
  void Capture() override {
    if (CanGet()) startQ = Get();
    startEuler = startQ.eulerAngles();
    endEuler = relative ? startEuler + euler : euler;
    endQ = Quaternion::Euler(endEuler);
    slerp.Between(startQ, endQ);
  }
  void Render(float e, int, bool) override {
    const int k = loopType == LoopType::Incremental ? cycle : 0;
    const float f = e + k;
    switch (path) {
      case RotationPath::Shortest:
        // Interp's slerp, then its whole turns for incremental loops.
        Set(k == 0 ? slerp.At(e, startQ, endQ) : Interp(startQ, endQ, e, k));
        break;
      case RotationPath::Beyond360:
        Set(Quaternion::Euler(startEuler + (endEuler - startEuler) * f));
        break;
      case RotationPath::AddWorld:
        Set((Quaternion::Euler(euler * f) * startQ).normalized());
        break;
      case RotationPath::AddLocal:
        Set((startQ * Quaternion::Euler(euler * f)).normalized());
        break;
    }
  }
  void SetRelative(bool r) override { relative = r; }

  Vector3 euler, startEuler, endEuler;
  Quaternion startQ, endQ;
  FixedSlerp slerp;
  RotationPath path = RotationPath::Shortest;
  bool relative = false;
};

class PunchNode final : public Vector3Node {
 public:
  void Render(float e, int, bool) override { Set(start + punch * Wave(e)); }
  // vibrato + 1 half swings; swing i reaches (h - i) / h of the punch, and
  // the swings past the start are scaled by the elasticity.
  float Wave(float t) const {
    if (t <= 0 || t >= 1) return 0;
    const float h = static_cast<float>(vibrato + 1);
    const float swing = std::floor(h * t);
    const float s = std::sin(Mathf::PI * h * t);
    const float amp = (h - swing) / h;
    return s * amp * (s < 0 ? elasticity : 1.0f);
  }
  Vector3 punch;
  int vibrato = 10;
  float elasticity = 1;
};

class ShakeNode final : public Vector3Node {
 public:
  void Capture() override {
    Vector3Node::Capture();
    const int n = std::max(2, static_cast<int>(std::lround(settings.vibrato * duration)));
    points.assign(static_cast<size_t>(n) + 1, Vector3::zero());
    Vector3 dir = RandomDirection();
    for (int i = 1; i < n; ++i) {
      if (settings.fullRandom) {
        dir = RandomDirection();
      } else {
        // Roughly back the other way, up to `randomness` degrees off.
        const float spread = std::clamp(settings.randomness, 0.0f, 180.0f) * Random01();
        dir = Masked(Quaternion::AngleAxis(spread, RandomDirection()) * -dir);
        if (dir.sqrMagnitude() < 1e-8f) dir = RandomDirection();
      }
      const float fade = settings.fadeOut ? 1.0f - static_cast<float>(i) / n : 1.0f;
      points[i] = Vector3::Scale(dir, strength) * fade;
    }
  }
  void Render(float e, int, bool) override {
    const float p = std::clamp(e, 0.0f, 1.0f) * (points.size() - 1);
    const size_t i = std::min(static_cast<size_t>(p), points.size() - 2);
    Set(start + Vector3::LerpUnclamped(points[i], points[i + 1], p - i));
  }

  float Random01() {
    rng ^= rng << 13;
    rng ^= rng >> 17;
    rng ^= rng << 5;
    return static_cast<float>(rng >> 8) / 16777216.0f;
  }
  // Keeps only the axes the shake may move.
  Vector3 Masked(Vector3 v) const {
    return Vector3{strength.x != 0 ? v.x : 0, strength.y != 0 ? v.y : 0, strength.z != 0 ? v.z : 0}
        .normalized();
  }
  Vector3 RandomDirection() {
    for (int tries = 0; tries < 8; ++tries) {
      Vector3 v = Masked({Random01() * 2 - 1, Random01() * 2 - 1, Random01() * 2 - 1});
      if (v.sqrMagnitude() > 1e-8f) return v;
    }
    return Masked(Vector3::one());
  }

  Vector3 strength;
  ShakeSettings settings;
  std::vector<Vector3> points;
  uint32_t rng = 1;
};

class JumpNode final : public Vector3Node {
 public:
  void Capture() override {
    Vector3Node::Capture();
    if (relative) end = start + end;
  }
  void Render(float e, int, bool) override {
    Vector3 v = Vector3::LerpUnclamped(start, end, e);
    const float hops = std::clamp(e, 0.0f, 1.0f) * jumps;
    const float u = hops - std::floor(hops);
    v.y += power * 4.0f * u * (1.0f - u);
    Set(v);
  }
  void SetRelative(bool r) override { relative = r; }
  Vector3 end;
  float power = 1;
  int jumps = 1;
  bool relative = false;
};

class PathNode final : public Vector3Node {
 public:
  void Capture() override {
    Vector3Node::Capture();
    waypoints.insert(waypoints.begin(), start);
    kept = kNoSegment;
    const size_t segs = waypoints.size() - 1;
    lengths.assign(segs * resolution + 1, 0.0f);
    Vector3 prev = waypoints[0];
    for (size_t s = 0; s < segs; ++s) {
      for (int r = 1; r <= resolution; ++r) {
        const Vector3 p = Point(s, static_cast<float>(r) / resolution);
        const size_t i = s * resolution + r;
        lengths[i] = lengths[i - 1] + Vector3::Distance(prev, p);
        prev = p;
      }
    }
  }
  void Render(float e, int, bool) override {
    if (waypoints.size() < 2 || lengths.back() <= 0) {
      Set(waypoints.empty() ? start : waypoints.back());
      return;
    }
    const float want = std::clamp(e, 0.0f, 1.0f) * lengths.back();
    // The first sample at or beyond `want` (as a binary search from sample 1
    // finds it): a path mostly moves forward, so the search walks on from
    // the last answer while everything before it is still short of `want`.
    // (Sums that overflowed keep the binary search, whose answer is then
    // its own.)
    size_t i;
    if (std::isfinite(lengths.back())) {
      i = hint >= 1 && hint < lengths.size() && lengths[hint - 1] < want ? hint : 1;
      while (i < lengths.size() && lengths[i] < want) ++i;
      hint = static_cast<uint32_t>(i);
    } else {
      i = static_cast<size_t>(std::lower_bound(lengths.begin() + 1, lengths.end(), want) - lengths.begin());
    }
    if (i == lengths.size()) --i;
    const float a = lengths[i - 1], b = lengths[i];
    const float frac = b > a ? (want - a) / (b - a) : 1.0f;
    const float u = ((i - 1) % resolution + frac) / resolution;
    Set(Point((i - 1) / resolution, u));
  }
  // Catmull-Rom through waypoints; the ends mirror their neighbour.
  // The factors of u^0..u^3 depend on the segment alone: they are worked
  // out when the segment changes (the same operations on the same points),
  // and the point is summed from them in the order of the whole formula,
  // (2 p1 + (p2 - p0) u + (...) u^2 + (...) u^3) / 2.
  Vector3 Point(size_t seg, float u) {
    if (seg != kept) {
      const Vector3 p1 = waypoints[seg], p2 = waypoints[seg + 1];
      const Vector3 p0 = seg > 0 ? waypoints[seg - 1] : p1 * 2.0f - p2;
      const Vector3 p3 = seg + 2 < waypoints.size() ? waypoints[seg + 2] : p2 * 2.0f - p1;
      factor[0] = p1 * 2.0f;
      factor[1] = p2 - p0;
      factor[2] = p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3;
      factor[3] = p1 * 3.0f - p0 - p2 * 3.0f + p3;
      kept = seg;
    }
    const float u2 = u * u, u3 = u2 * u;
    return (factor[0] + factor[1] * u + factor[2] * u2 + factor[3] * u3) * 0.5f;
  }
  std::vector<Vector3, detail::StoreAllocator<Vector3>> waypoints;
  std::vector<float, detail::StoreAllocator<float>> lengths;
  int resolution = 10;
  // Where the last render's search ended. Only a hint: the lengths never
  // fall, so any start whose sample before it is short of `want` finds
  // the same answer (hence 32 bits are enough, beside `resolution`).
  uint32_t hint = 1;
  // The segment whose factors Point keeps.
  static constexpr size_t kNoSegment = SIZE_MAX;
  size_t kept = kNoSegment;
  Vector3 factor[4];
};

void Setup(Node& n, float duration, Ease ease) {
  n.duration = std::isfinite(duration) ? std::max(duration, 0.0f) : 0.0f;
  n.ease = ease;
  n.EaseChanged();
  n.delayDone = true;
}

// A delayed call of `seconds` running `fn`, built afresh in the memory of
// `n`, a call that nothing else holds (so nobody can tell it from a new one).
// Its holders' count stays.
[[gnu::always_inline]] inline void RebuildCall(detail::CallNode& n, float seconds, std::function<void()>&& fn) {
  const uint32_t refs = n.refs;
  std::destroy_at(&n);
  std::construct_at(&n, std::move(fn));
  n.refs = refs;
  Setup(n, seconds, Ease::Linear);
}

// A new tween of kind N with its first hold, seen as N while it is set up.
template <class N>
struct Made {
  N* node;
  detail::NodeRef ref;
  N* operator->() const { return node; }
  N& operator*() const { return *node; }
  operator detail::NodeRef() && { return std::move(ref); }
};
template <class N, class... Args>
Made<N> MakeNode(Args&&... args) {
  N* n = new N(std::forward<Args>(args)...);
  return Made<N>{n, detail::NodeRef(n)};
}

}  // namespace

// ---- runner ----------------------------------------------------------------

TweenRunner::TweenRunner() = default;

TweenRunner::~TweenRunner() {
  auto frame = std::move(active_[0]);
  auto fixed = std::move(active_[1]);
  auto pending = std::move(pending_);
  // In the order they were made, as one list would have them.
  std::vector<Node*> all;
  all.reserve(frame.size() + fixed.size() + pending.size());
  std::merge(frame.begin(), frame.end(), fixed.begin(), fixed.end(), std::back_inserter(all),
             [](const Node* a, const Node* b) { return a->order < b->order; });
  all.insert(all.end(), pending.begin(), pending.end());
  // The lists' holds go only after every tween was abandoned.
  std::vector<detail::NodeRef> holds;
  holds.reserve(all.size());
  for (Node* n : all) {
    n->Abandon();
    holds.push_back(n->Unlist());
  }
}

TweenRunner& TweenRunner::Current() {
  if (tBound) return *tBound;
  static TweenRunner fallback;
  return fallback;
}

TweenRunner::Scope::Scope(TweenRunner& runner) : previous_(tBound) { tBound = &runner; }
TweenRunner::Scope::~Scope() { tBound = previous_; }

namespace {
using NodeList = std::vector<Node*>;

bool EarlierMade(const Node* a, const Node* b) { return a->order < b->order; }

// Puts `n` into `list` at its place in the making order.
void InsertInOrder(NodeList& list, Node* n) {
  auto at = std::upper_bound(list.begin(), list.end(), n, EarlierMade);
  list.insert(at, n);
}

size_t KindIndex(UpdateKind kind) { return kind == UpdateKind::Fixed ? 1 : 0; }
// How many tweens ahead a pass asks for the fields it will read.
constexpr size_t kLookAhead = 4;
// Spare delayed calls a runner keeps at most (a sweep mostly finds one or
// two dead).
constexpr size_t kSpareCalls = 8;
}  // namespace

void TweenRunner::Regroup() {
  kindChanged_ = false;
  moved_.clear();
  for (size_t k = 0; k < 2; ++k) {
    NodeList& list = active_[k];
    size_t w = 0;
    for (size_t i = 0; i < list.size(); ++i) {
      if (KindIndex(list[i]->updateKind) != k) {
        moved_.push_back(list[i]);
      } else {
        list[w] = list[i];
        ++w;
      }
    }
    list.resize(w);
  }
  for (Node* n : moved_) InsertInOrder(active_[KindIndex(n->updateKind)], n);
  moved_.clear();
}

void TweenRunner::KindChanged(Node* n, UpdateKind from) {
  if (n->alive && !n->parent && n->order + 1 == nextOrder_ && n->listed) {
    if (!pending_.empty() && pending_.back() == n) return;
    NodeList& old = active_[KindIndex(from)];
    // While the runner is busy (a pass, a kill pass) its lists keep their
    // sizes.
    if (depth_ == 0 && !old.empty() && old.back() == n) {
      old.pop_back();
      active_[KindIndex(n->updateKind)].push_back(n);
      return;
    }
  }
  KindChanged();
}

void TweenRunner::Update(UpdateKind kind, float scaledDelta, float unscaledDelta) {
  if (depth_ > 0) return;
  ++depth_;
  // A tween switched to this kind since the last pass runs in it now.
  if (kindChanged_) Regroup();
  NodeList& list = active_[KindIndex(kind)];
  updating_ = true;
  // Tweens made meanwhile wait in pending_, so the list keeps its size and
  // its place in memory.
  const size_t count = list.size();
  Node* const* const at = list.data();
  // A tween's delta is its clock's times its time scale, or 0 unless that
  // is above 0. With each clock's delta taken to 0 unless above 0 and
  // both finite, the product is never below 0, -0 or NaN (the scale is a
  // finite +0 or more), so needs no such test; an infinite delta times a
  // zero scale would be NaN. Indexed by a tween's unscaled flag.
  const double deltas[2] = {scaledDelta > 0 ? scaledDelta : 0.0, unscaledDelta > 0 ? unscaledDelta : 0.0};
  const uint64_t steadyWord = Node::SteadyWord(kind, false);
  const uint64_t steadyBareWord = Node::SteadyWord(kind, true);
  const uint64_t freshBareWord = Node::FreshWord(kind, true);
  // The route's unscaled bit, in a step word.
  constexpr uint64_t unscaledBit = Node::kUnscaledWordBit;
  const detail::Lane lane = Node::LaneOf(kind);
  auto pass = [&](auto anyProduct) {
    auto delta = [&](const Node* n) {
      const double dt = deltas[n->unscaled] * n->timeScale;
      if constexpr (decltype(anyProduct)::value) return dt > 0 ? dt : 0.0;
      return dt;
    };
    // The scaled clock's, for a word that tells a tween runs on it.
    auto scaledDelta = [&](const Node* n) {
      const double dt = deltas[0] * n->timeScale;
      if constexpr (decltype(anyProduct)::value) return dt > 0 ? dt : 0.0;
      return dt;
    };
    auto step = [&](Node* n) __attribute__((always_inline)) {
      // The step word is read once: a steady tween of this pass on the
      // scaled clock (the common case: a waiting delayed call, else a
      // drawing tween) goes straight to its short step, any other that runs
      // to the full one.
      const uint64_t word = n->StepWord();
      if (word == steadyBareWord) {
        const double dt = scaledDelta(n);
        if (!n->SteadyBareStep(dt)) n->Advance(dt);
        return;
      }
      if (word == steadyWord) {
        const double dt = scaledDelta(n);
        if (!n->SteadyInsideCycle(dt)) n->Advance(dt);
        return;
      }
      // The same on the unscaled clock.
      if (word == (steadyBareWord | unscaledBit)) {
        const double dt = delta(n);
        if (!n->SteadyBareStep(dt)) n->Advance(dt);
        return;
      }
      if (word == (steadyWord | unscaledBit)) {
        const double dt = delta(n);
        if (!n->SteadyInsideCycle(dt)) n->Advance(dt);
        return;
      }
      if ((word & Node::kRunMask) != Node::kRunMask || n->LaneNow() != lane) return;
      // A plain delayed call's first step (most often a timer armed again).
      if (word == freshBareWord) {
        n->FirstPlainStep(scaledDelta(n));
        return;
      }
      n->Advance(delta(n));
    };
    size_t i = 0;
    for (; i + kLookAhead < count; ++i) {
      // The tweens lie apart in memory: ask for a later one's fields ahead.
      const Node* later = at[i + kLookAhead];
      __builtin_prefetch(&later->alive);
      __builtin_prefetch(&later->cb);
      step(at[i]);
    }
    for (; i < count; ++i) step(at[i]);
  };
  if (std::isinf(deltas[0]) || std::isinf(deltas[1])) {
    pass(std::true_type{});
  } else {
    pass(std::false_type{});
  }
  updating_ = false;
  if (changed_ || !pending_.empty()) Sweep();
  --depth_;
}

void TweenRunner::Sweep() {
  changed_ = false;
  if (kindChanged_) Regroup();
  // Drop dead tweens and those now owned by a sequence; keep the order.
  // Those made before the list's `from` all stay.
  const bool known = leavingKnown_;
  leavingKnown_ = true;
  for (size_t k = 0; k < 2; ++k) {
    const uint64_t from = sweepFrom_[k];
    sweepFrom_[k] = UINT64_MAX;
    // Some of these may be pending ones, which only makes the walk longer.
    size_t leaving = known ? leaving_[k] : SIZE_MAX;
    leaving_[k] = 0;
    NodeList& list = active_[k];
    if (from == UINT64_MAX) continue;
    const auto first = std::lower_bound(list.begin(), list.end(), from,
                                        [](const Node* n, uint64_t o) { return n->order < o; });
    size_t w = static_cast<size_t>(first - list.begin());
    const size_t count = list.size();
    for (size_t i = w; i < count; ++i) {
      if (leaving == 0) {
        // Every one that leaves is out: the rest stay, in their order.
        std::copy(list.begin() + static_cast<ptrdiff_t>(i), list.end(), list.begin() + static_cast<ptrdiff_t>(w));
        w += count - i;
        break;
      }
      Node* n = list[i];
      if (!n->alive) {
        dead_.push_back(n->Unlist());
        --leaving;
      } else if (n->parent) {
        // Its sequence holds it now.
        n->Unlist();
        --leaving;
      } else {
        list[w] = n;
        ++w;
      }
    }
    list.resize(w);
  }
  // Made after every listed one, so appending keeps each list in order.
  for (Node* n : pending_) {
    if (!n->alive) {
      dead_.push_back(n->Unlist());
    } else if (!n->parent) {
      active_[KindIndex(n->updateKind)].push_back(n);
    } else {
      n->Unlist();
    }
  }
  pending_.clear();
  // Freed last: a capture's destructor may call back into the runner.
  for (size_t i = 0; i < dead_.size(); ++i) {
    detail::NodeRef& n = dead_[i];
    n->Release();
    // No handle left: nobody can tell a call built in its memory from a
    // newly allocated one.
    if (n.use_count() == 1 && n->IsCall() && spareCalls_.size() < kSpareCalls) spareCalls_.push_back(std::move(n));
  }
  dead_.clear();
}

void TweenRunner::Enlist(const detail::NodeRef& node) {
  node->runner = this;
  node->order = nextOrder_++;
  node->List();
  (updating_ ? pending_ : active_[KindIndex(node->updateKind)]).push_back(node.get());
}

Tween TweenRunner::Adopt(detail::NodeRef node) {
  Enlist(node);
  return Tween(std::move(node));
}

namespace {
// A new tween of kind N, bound to the caller's std::functions or to an
// Access.
template <class N, class... Binding>
Made<N> MakeBound(float duration, Ease ease, Binding&&... binding) {
  auto n = MakeNode<N>();
  Setup(*n, duration, ease);
  n->Bind(std::forward<Binding>(binding)...);
  return n;
}

template <class T>
Made<ValueNode<T>> Ending(Made<ValueNode<T>> n, T end) {
  n->end = end;
  return n;
}

Made<RotationNode> Turning(Made<RotationNode> n, Vector3 euler, RotationPath path) {
  n->euler = euler;
  n->path = path;
  return n;
}

Made<PunchNode> Punching(Made<PunchNode> n, Vector3 punch, int vibrato, float elasticity) {
  n->punch = punch;
  n->vibrato = std::max(vibrato, 0);
  n->elasticity = std::clamp(elasticity, 0.0f, 1.0f);
  return n;
}

Made<ShakeNode> Shaking(Made<ShakeNode> n, Vector3 strength, ShakeSettings settings,
                                   uint32_t serial) {
  n->strength = strength;
  n->settings = settings;
  n->settings.vibrato = std::max(settings.vibrato, 0);
  n->rng = 0x9E3779B9u ^ (serial * 2654435761u);
  if (n->rng == 0) n->rng = 1;
  return n;
}

Made<JumpNode> Jumping(Made<JumpNode> n, Vector3 end, float power, int jumps) {
  n->end = end;
  n->power = power;
  n->jumps = std::max(jumps, 1);
  return n;
}

Made<PathNode> Walking(Made<PathNode> n, std::span<const Vector3> points, int resolution) {
  // Room for the start, which the capture puts first.
  n->waypoints.reserve(points.size() + 1);
  n->waypoints.assign(points.begin(), points.end());
  n->resolution = std::clamp(resolution, 1, 1000);
  return n;
}
}  // namespace

template <TweenValue T>
Tween TweenRunner::To(Getter<T> getter, Setter<T> setter, T end, float duration) {
  return Adopt(Ending(MakeBound<ValueNode<T>>(duration, defaultEase_, std::move(getter), std::move(setter)), end));
}

template <TweenValue T>
Tween TweenRunner::To(Access<T> access, T end, float duration) {
  return Adopt(Ending(MakeBound<ValueNode<T>>(duration, defaultEase_, access), end));
}

template <TweenValue T>
Tween TweenRunner::From(Getter<T> getter, Setter<T> setter, T from, float duration) {
  auto n = MakeBound<ValueNode<T>>(duration, defaultEase_, std::move(getter), std::move(setter));
  n->end = n->CanGet() ? n->Get() : T{};
  n->start = n->BoundFunctions()->fromValue = from;
  n->fromMode = n->fixedStart = true;
  n->Set(from);
  return Adopt(std::move(n));
}

template <TweenValue T>
Tween TweenRunner::Value(T from, T to, float duration, Setter<T> onValue) {
  auto n = MakeBound<ValueNode<T>>(duration, defaultEase_, nullptr, std::move(onValue));
  n->start = from;
  n->end = to;
  n->fixedStart = true;
  return Adopt(std::move(n));
}

#define MTD_TWEEN_INSTANTIATE(T)                                         \
  template Tween TweenRunner::To<T>(Getter<T>, Setter<T>, T, float);   \
  template Tween TweenRunner::To<T>(Access<T>, T, float);              \
  template Tween TweenRunner::From<T>(Getter<T>, Setter<T>, T, float); \
  template Tween TweenRunner::Value<T>(T, T, float, Setter<T>);
MTD_TWEEN_INSTANTIATE(float)
MTD_TWEEN_INSTANTIATE(int)
MTD_TWEEN_INSTANTIATE(Vector2)
MTD_TWEEN_INSTANTIATE(Vector3)
MTD_TWEEN_INSTANTIATE(Quaternion)
MTD_TWEEN_INSTANTIATE(Color)
#undef MTD_TWEEN_INSTANTIATE

Tween TweenRunner::Rotate(Getter<Quaternion> getter, Setter<Quaternion> setter, Vector3 euler,
                          float duration, RotationPath path) {
  return Adopt(Turning(MakeBound<RotationNode>(duration, defaultEase_, std::move(getter), std::move(setter)),
                       euler, path));
}

Tween TweenRunner::Rotate(Access<Quaternion> access, Vector3 euler, float duration, RotationPath path) {
  return Adopt(Turning(MakeBound<RotationNode>(duration, defaultEase_, access), euler, path));
}

Tween TweenRunner::Punch(Getter<Vector3> getter, Setter<Vector3> setter, Vector3 punch, float duration,
                         int vibrato, float elasticity) {
  return Adopt(Punching(MakeBound<PunchNode>(duration, defaultEase_, std::move(getter), std::move(setter)),
                        punch, vibrato, elasticity));
}

Tween TweenRunner::Punch(Access<Vector3> access, Vector3 punch, float duration, int vibrato, float elasticity) {
  return Adopt(Punching(MakeBound<PunchNode>(duration, defaultEase_, access), punch, vibrato, elasticity));
}

Tween TweenRunner::Shake(Getter<Vector3> getter, Setter<Vector3> setter, float duration,
                         Vector3 strength, ShakeSettings settings) {
  return Adopt(Shaking(MakeBound<ShakeNode>(duration, Ease::Linear, std::move(getter), std::move(setter)),
                       strength, settings, ++serial_));
}

Tween TweenRunner::Shake(Access<Vector3> access, float duration, Vector3 strength, ShakeSettings settings) {
  return Adopt(Shaking(MakeBound<ShakeNode>(duration, Ease::Linear, access), strength, settings, ++serial_));
}

Tween TweenRunner::Jump(Getter<Vector3> getter, Setter<Vector3> setter, Vector3 end, float power,
                        int jumps, float duration) {
  return Adopt(Jumping(MakeBound<JumpNode>(duration, defaultEase_, std::move(getter), std::move(setter)),
                       end, power, jumps));
}

Tween TweenRunner::Jump(Access<Vector3> access, Vector3 end, float power, int jumps, float duration) {
  return Adopt(Jumping(MakeBound<JumpNode>(duration, defaultEase_, access), end, power, jumps));
}

Tween TweenRunner::Path(Getter<Vector3> getter, Setter<Vector3> setter, std::vector<Vector3> points,
                        float duration, int resolution) {
  return Adopt(Walking(MakeBound<PathNode>(duration, defaultEase_, std::move(getter), std::move(setter)),
                       points, resolution));
}

Tween TweenRunner::Path(Access<Vector3> access, std::span<const Vector3> points, float duration, int resolution) {
  return Adopt(Walking(MakeBound<PathNode>(duration, defaultEase_, access), points, resolution));
}

detail::NodeRef TweenRunner::MakeCall(float seconds, std::function<void()> fn) {
  if (spareCalls_.empty()) {
    auto n = MakeNode<detail::CallNode>(std::move(fn));
    Setup(*n, seconds, Ease::Linear);
    return std::move(n.ref);
  }
  detail::NodeRef n = std::move(spareCalls_.back());
  spareCalls_.pop_back();
  RebuildCall(static_cast<detail::CallNode&>(*n), seconds, std::move(fn));
  return n;
}

Tween TweenRunner::DelayedCall(float seconds, std::function<void()> fn) {
  return Adopt(MakeCall(seconds, std::move(fn)));
}

void TweenRunner::Rearm(Tween& call, float seconds, std::function<void()> fn) {
  call.Kill();
  const detail::NodeRef& held = call.node_;
  // Held by nothing else, so out of every list (a live tween is in one,
  // a dead one until the sweep after its death) and out of any sequence
  // (one holds its children); its functions went at that sweep. Nobody
  // can tell it from the new call, which is built afresh in its place.
  if (held && held.use_count() == 1 && held->runner == this && !held->alive && held->IsCall()) {
    RebuildCall(static_cast<detail::CallNode&>(*held), seconds, std::move(fn));
    Enlist(held);
    return;
  }
  call = DelayedCall(seconds, std::move(fn));
}

Sequence TweenRunner::NewSequence() {
  auto n = MakeNode<SequenceNode>();
  Setup(*n, 0, Ease::Linear);
  Enlist(n.ref);
  return Sequence(std::move(n.ref));
}

// ---- kills and queries -----------------------------------------------------

template <class Fn>
int TweenRunner::KillWhere(Fn&& match, bool complete) {
  ++depth_;
  int killed = 0;
  auto visit = [&](NodeList& list, size_t i) {
    // Taken before the list may grow; a listed tween lives until a sweep,
    // which cannot run meanwhile.
    Node* n = list[i];
    if (!n->alive || n->parent || !match(*n) || !n->alive) return;
    if (complete) n->CompleteNow();
    n->KillNow();
    ++killed;
  };
  // Both kinds' lists together in the order the tweens were made, then the
  // pending ones; tweens made by the kills are spared. No list shrinks while
  // the runner is busy, and a list only grows at its end.
  NodeList& frame = active_[0];
  NodeList& fixed = active_[1];
  const size_t frameCount = frame.size(), fixedCount = fixed.size();
  size_t f = 0, x = 0;
  while (f < frameCount || x < fixedCount) {
    const bool takeFrame = x >= fixedCount || (f < frameCount && frame[f]->order < fixed[x]->order);
    if (takeFrame) visit(frame, f++);
    else visit(fixed, x++);
  }
  const size_t pendingCount = pending_.size();
  for (size_t i = 0; i < pendingCount; ++i) visit(pending_, i);
  --depth_;
  return killed;
}

int TweenRunner::KillTarget(const void* target, bool complete) {
  if (!target || targetCount_[TargetBucket(target)] == 0) return 0;
  int nested = 0;
  const int top = KillWhere(
      [&](Node& n) {
        if (n.target == target) return true;
        if (n.IsSequence()) nested += static_cast<SequenceNode&>(n).KillNestedTarget(target);
        return false;
      },
      complete);
  return top + nested;
}

int TweenRunner::KillById(const TweenId& id, bool complete) {
  if (id.empty()) return 0;
  return KillWhere([&](Node& n) { return n.rare && n.rare->id == id; }, complete);
}

int TweenRunner::KillAll(bool complete) {
  return KillWhere([](Node&) { return true; }, complete);
}

int TweenRunner::KillAllExcept(std::span<const TweenId> ids, std::span<const void* const> targets) {
  return KillWhere(
      [&](Node& n) {
        if (n.rare && !n.rare->id.empty() && std::find(ids.begin(), ids.end(), n.rare->id) != ids.end())
          return false;
        if (n.target && std::find(targets.begin(), targets.end(), n.target) != targets.end()) return false;
        return true;
      },
      false);
}

int TweenRunner::ActiveCount() const {
  int count = 0;
  for (auto* list : {&active_[0], &active_[1], &pending_}) {
    for (const Node* n : *list) count += (n->alive && !n->parent) ? 1 : 0;
  }
  return count;
}

bool TweenRunner::IsTweening(const TweenId& id) const {
  if (id.empty()) return false;
  for (auto* list : {&active_[0], &active_[1], &pending_}) {
    for (const Node* n : *list) {
      if (n->alive && !n->parent && n->rare && n->rare->id == id) return true;
    }
  }
  return false;
}

bool TweenRunner::IsTweening(const void* target) const {
  if (!target) return false;
  for (auto* list : {&active_[0], &active_[1], &pending_}) {
    for (const Node* n : *list) {
      if (n->alive && !n->parent && n->target == target) return true;
    }
  }
  return false;
}

}  // namespace platform::tween
