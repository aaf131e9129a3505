#include "platform/tween/runner.h"

#include <algorithm>
#include <cmath>
#include <iterator>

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

inline float Add(float a, float b) { return a + b; }
inline int Add(int a, int b) { return a + b; }
inline Vector2 Add(Vector2 a, Vector2 b) { return a + b; }
inline Vector3 Add(Vector3 a, Vector3 b) { return a + b; }
inline Color Add(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
inline Quaternion Add(Quaternion a, Quaternion b) { return a * b; }

// ---- tween kinds -----------------------------------------------------------

// Base of the tween kinds that drive one value through a getter and a setter.
template <class T>
class AccessorNode : public Node {
 public:
  // A missing setter becomes one that does nothing.
  void Bind(std::function<T()> get, std::function<void(T)> set) {
    getter = std::move(get);
    setter = set ? std::move(set) : [](T) {};
  }
  void Release() override {
    getter = nullptr;
    setter = [](T) {};
    Node::Release();
  }

  std::function<T()> getter;
  std::function<void(T)> setter;
};

template <class T>
class ValueNode final : public AccessorNode<T> {
 public:
  using AccessorNode<T>::getter;
  using AccessorNode<T>::setter;
  using Node::cycle;
  using Node::loopType;

  void Capture() override {
    if (!fixedStart && getter) start = getter();
    if (relative && !fromMode) end = Add(start, end);
  }
  void Render(float e, int, bool) override {
    setter(Interp(start, end, e, loopType == LoopType::Incremental ? cycle : 0));
  }
  void SetRelative(bool r) override {
    relative = r;
    if (!fromMode) return;
    start = r ? Add(end, fromValue) : fromValue;
    setter(start);
  }

  T start{}, end{}, fromValue{};
  bool relative = false;
  bool fromMode = false;
  bool fixedStart = false;
};

// Base of the tween kinds that move a Vector3 from its value at start.
class Vector3Node : public AccessorNode<Vector3> {
 public:
  void Capture() override {
    if (getter) start = getter();
  }
  Vector3 start;
};

class RotationNode final : public AccessorNode<Quaternion> {
 public:
  void Capture() override {
    if (getter) startQ = getter();
    startEuler = startQ.eulerAngles();
    endEuler = relative ? startEuler + euler : euler;
    endQ = Quaternion::Euler(endEuler);
  }
  void Render(float e, int, bool) override {
    const float f = e + (loopType == LoopType::Incremental ? cycle : 0);
    switch (path) {
      case RotationPath::Shortest:
        setter(Interp(startQ, endQ, e, loopType == LoopType::Incremental ? cycle : 0));
        break;
      case RotationPath::Beyond360:
        setter(Quaternion::Euler(startEuler + (endEuler - startEuler) * f));
        break;
      case RotationPath::AddWorld:
        setter((Quaternion::Euler(euler * f) * startQ).normalized());
        break;
      case RotationPath::AddLocal:
        setter((startQ * Quaternion::Euler(euler * f)).normalized());
        break;
    }
  }
  void SetRelative(bool r) override { relative = r; }

  Vector3 euler, startEuler, endEuler;
  Quaternion startQ, endQ;
  RotationPath path = RotationPath::Shortest;
  bool relative = false;
};

class PunchNode final : public Vector3Node {
 public:
  void Render(float e, int, bool) override { setter(start + punch * Wave(e)); }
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
    setter(start + Vector3::LerpUnclamped(points[i], points[i + 1], p - i));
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
    setter(v);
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
      setter(waypoints.empty() ? start : waypoints.back());
      return;
    }
    const float want = std::clamp(e, 0.0f, 1.0f) * lengths.back();
    auto it = std::lower_bound(lengths.begin() + 1, lengths.end(), want);
    if (it == lengths.end()) --it;
    const size_t i = static_cast<size_t>(it - lengths.begin());
    const float a = lengths[i - 1], b = lengths[i];
    const float frac = b > a ? (want - a) / (b - a) : 1.0f;
    const float u = ((i - 1) % resolution + frac) / resolution;
    setter(Point((i - 1) / resolution, u));
  }
  // Catmull-Rom through waypoints; the ends mirror their neighbour.
  Vector3 Point(size_t seg, float u) const {
    const Vector3 p1 = waypoints[seg], p2 = waypoints[seg + 1];
    const Vector3 p0 = seg > 0 ? waypoints[seg - 1] : p1 * 2.0f - p2;
    const Vector3 p3 = seg + 2 < waypoints.size() ? waypoints[seg + 2] : p2 * 2.0f - p1;
    const float u2 = u * u, u3 = u2 * u;
    return (p1 * 2.0f + (p2 - p0) * u + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * u2 +
            (p1 * 3.0f - p0 - p2 * 3.0f + p3) * u3) *
           0.5f;
  }
  std::vector<Vector3> waypoints;
  std::vector<float> lengths;
  int resolution = 10;
};

void Setup(Node& n, float duration, Ease ease) {
  n.duration = std::isfinite(duration) ? std::max(duration, 0.0f) : 0.0f;
  n.ease = ease;
  n.delayDone = true;
}

}  // namespace

// ---- runner ----------------------------------------------------------------

TweenRunner::TweenRunner() = default;

TweenRunner::~TweenRunner() {
  auto frame = std::move(active_[0]);
  auto fixed = std::move(active_[1]);
  auto pending = std::move(pending_);
  // In the order they were made, as one list would have them.
  std::vector<std::shared_ptr<Node>> all;
  all.reserve(frame.size() + fixed.size());
  std::merge(frame.begin(), frame.end(), fixed.begin(), fixed.end(), std::back_inserter(all),
             [](const auto& a, const auto& b) { return a->order < b->order; });
  ForEachWait([&](const std::shared_ptr<Node>& n) { all.push_back(n); });
  for (auto& kind : waits_) {
    for (WaitClock& c : kind) {
      c.waits.clear();
      c.head = 0;
    }
  }
  woken_.clear();
  std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a->order < b->order; });
  for (auto& n : all) n->Abandon();
  for (auto& n : pending) n->Abandon();
}

TweenRunner& TweenRunner::Current() {
  if (tBound) return *tBound;
  static TweenRunner fallback;
  return fallback;
}

TweenRunner::Scope::Scope(TweenRunner& runner) : previous_(tBound) { tBound = &runner; }
TweenRunner::Scope::~Scope() { tBound = previous_; }

namespace {
using NodeList = std::vector<std::shared_ptr<Node>>;

bool EarlierMade(const std::shared_ptr<Node>& a, const std::shared_ptr<Node>& b) { return a->order < b->order; }

// Puts `n` into `list` at its place in the making order.
void InsertInOrder(NodeList& list, std::shared_ptr<Node> n) {
  auto at = std::upper_bound(list.begin(), list.end(), n, EarlierMade);
  list.insert(at, std::move(n));
}

size_t KindIndex(UpdateKind kind) { return kind == UpdateKind::Fixed ? 1 : 0; }

// The parked waits' clocks and playheads stay multiples of 2^-40 s below
// 2^12 s: any sum or difference of two such values is then exact.
constexpr double kGridScale = 0x1p40;
constexpr double kClockLimit = 0x1p12;
bool OnGrid(double x) {
  if (!(x >= 0 && x < kClockLimit)) return false;
  const double scaled = x * kGridScale;  // a power of two: exact
  return scaled == std::floor(scaled);
}
}  // namespace

bool TweenRunner::Parkable(const Node& n) const {
  // What AdvanceWithinCycle asks of the tween, at time scale 1, with a
  // playhead on the grid; the delayed-call test first, as most fail it.
  return n.drawsNothing && !n.cb && n.alive && !n.parent && n.playing && !n.parked && n.timeScale == 1.0f &&
         n.delayDone && n.captured && n.playFired && n.startFired && !n.backwards && !n.complete &&
         !n.completing && n.cycle == 0 && n.loops >= 0 && n.loops <= 1 && n.duration > 0 && n.FiniteDuration() &&
         n.cyclePos < n.duration && OnGrid(n.cyclePos);
}

namespace {
// Puts a wait into its clock's list at its place in due order.
template <class Clock, class P>
void Insert(Clock& c, P&& p) {
  auto at = std::upper_bound(c.waits.begin() + static_cast<std::ptrdiff_t>(c.head), c.waits.end(), p.due,
                             [](double due, const auto& q) { return due < q.due; });
  c.waits.insert(at, std::move(p));
}

// Drops the spent slots once they are the larger part.
template <class Clock>
void Compact(Clock& c) {
  if (c.head == c.waits.size()) {
    c.waits.clear();
    c.head = 0;
  } else if (c.head >= 32 && c.head * 2 >= c.waits.size()) {
    c.waits.erase(c.waits.begin(), c.waits.begin() + static_cast<std::ptrdiff_t>(c.head));
    c.head = 0;
  }
}

// A pass delta on the grid (see OnGrid), without a library call.
bool DeltaOnGrid(double x) {
  if (!(x >= 0 && x < kClockLimit)) return false;
  const double scaled = x * kGridScale;
  return scaled == static_cast<double>(static_cast<int64_t>(scaled));
}
}  // namespace

template <class Fn>
void TweenRunner::ForEachWait(Fn&& fn) const {
  for (auto& kind : waits_) {
    for (const WaitClock& c : kind) {
      for (size_t i = c.head; i < c.waits.size(); ++i) fn(c.waits[i].node);
    }
  }
  for (auto& n : woken_) fn(n);
}

void TweenRunner::Park(std::shared_ptr<Node> n) {
  WaitClock& c = waits_[KindIndex(n->updateKind)][n->unscaled ? 1 : 0];
  n->parked = true;
  n->parkBase = n->cyclePos - c.clock;
  const double due = n->duration - n->parkBase;
  Insert(c, Parked{due, std::move(n)});
}

void TweenRunner::Unpark(std::shared_ptr<Node> n, double clock, bool visit) {
  n->parked = false;
  n->cyclePos = n->parkBase + clock;
  if (visit) late_.push_back(n.get());
  woken_.push_back(std::move(n));
}

void TweenRunner::Wake(Node& n) {
  const size_t kind = KindIndex(n.updateKind);
  WaitClock& c = waits_[kind][n.unscaled ? 1 : 0];
  size_t at = c.head;
  while (c.waits[at].node.get() != &n) ++at;
  std::shared_ptr<Node> owner = std::move(c.waits[at].node);
  c.waits.erase(c.waits.begin() + static_cast<std::ptrdiff_t>(at));
  Compact(c);
  // In its kind's pass, a wait the pass has passed took this pass's step.
  const bool inPass = updating_ && kind == passKind_;
  Unpark(std::move(owner), inPass && n.order < passOrder_ ? c.next : c.clock, false);
  changed_ = true;
  if (inPass && n.order > passOrder_) {
    // Still to be advanced in this pass, at its place among the rest.
    auto pos = std::upper_bound(late_.begin() + static_cast<std::ptrdiff_t>(lateNext_), late_.end(), n.order,
                                [](uint64_t o, const Node* x) { return o < x->order; });
    late_.insert(pos, &n);
  }
}

void TweenRunner::TidyWaits(bool sweeping) {
  size_t w = 0;
  for (size_t i = 0; i < woken_.size(); ++i) {
    std::shared_ptr<Node>& n = woken_[i];
    if (n->alive) {
      NodeList& list = active_[KindIndex(n->updateKind)];
      InsertInOrder(list, std::move(n));
    } else if (sweeping) {
      deadWaits_.push_back(std::move(n));
    } else {
      if (w != i) woken_[w] = std::move(n);
      ++w;
    }
  }
  woken_.resize(w);
  if (!std::is_sorted(deadWaits_.begin(), deadWaits_.end(), EarlierMade)) {
    std::sort(deadWaits_.begin(), deadWaits_.end(), EarlierMade);
  }
}

void TweenRunner::WakeDue(size_t kind, float scaledDelta, float unscaledDelta) {
  for (size_t u = 0; u < 2; ++u) {
    WaitClock& c = waits_[kind][u];
    if (c.empty()) {
      // Nothing reads this clock: it restarts from 0 (any value serves).
      c.clock = c.next = 0;
      continue;
    }
    // A parked wait's step, as the pass would work it out at time scale 1.
    double dt = static_cast<double>(u ? unscaledDelta : scaledDelta);
    if (!(dt > 0)) dt = 0.0;
    if (!DeltaOnGrid(dt) || !(c.clock + dt < kClockLimit)) {
      // The sums would leave the grid: every wait of this clock takes this
      // step in the pass and goes back to its list.
      for (size_t i = c.head; i < c.waits.size(); ++i) Unpark(std::move(c.waits[i].node), c.clock, true);
      c.waits.clear();
      c.head = 0;
      c.clock = c.next = 0;
      continue;
    }
    c.next = c.clock + dt;
    if (!(c.waits[c.head].due <= c.next)) continue;
    for (; c.head < c.waits.size() && c.waits[c.head].due <= c.next; ++c.head) {
      Parked& p = c.waits[c.head];
      // The step's end reaches the wait's end: it finishes in this pass.
      // (The rounded due only rules out the waits that surely go on.)
      if (p.node->parkBase + c.next >= p.node->duration) {
        Unpark(std::move(p.node), c.clock, true);
      } else {
        aside_.push_back(std::move(p));
      }
    }
    Compact(c);
    for (Parked& p : aside_) Insert(c, std::move(p));
    aside_.clear();
  }
  auto earlier = [](const Node* a, const Node* b) { return a->order < b->order; };
  if (!std::is_sorted(late_.begin(), late_.end(), earlier)) std::sort(late_.begin(), late_.end(), earlier);
}

void TweenRunner::Regroup() {
  kindChanged_ = false;
  moved_.clear();
  for (size_t k = 0; k < 2; ++k) {
    NodeList& list = active_[k];
    size_t w = 0;
    for (size_t i = 0; i < list.size(); ++i) {
      if (KindIndex(list[i]->updateKind) != k) {
        moved_.push_back(std::move(list[i]));
      } else {
        if (w != i) list[w] = std::move(list[i]);
        ++w;
      }
    }
    list.resize(w);
  }
  for (auto& n : moved_) {
    NodeList& list = active_[KindIndex(n->updateKind)];
    InsertInOrder(list, std::move(n));
  }
  moved_.clear();
}

void TweenRunner::Update(UpdateKind kind, float scaledDelta, float unscaledDelta) {
  if (depth_ > 0) return;
  ++depth_;
  // A tween switched to this kind since the last pass runs in it now.
  if (kindChanged_) Regroup();
  if (!woken_.empty()) TidyWaits(false);
  const size_t k = KindIndex(kind);
  late_.clear();
  lateNext_ = 0;
  WakeDue(k, scaledDelta, unscaledDelta);
  NodeList& list = active_[k];
  updating_ = true;
  passKind_ = k;
  // Tweens made meanwhile wait in pending_, so the list keeps its size.
  const size_t count = list.size();
  size_t i = 0;
  while (true) {
    Node* n;
    // Parked waits woken before their turn take it among the listed ones.
    if (lateNext_ < late_.size() && (i >= count || late_[lateNext_]->order < list[i]->order)) {
      n = late_[lateNext_++];
    } else if (i < count) {
      n = list[i++].get();
    } else {
      break;
    }
    passOrder_ = n->order;
    if (!n->alive || n->parent || !n->playing || n->updateKind != kind) continue;
    double dt = static_cast<double>(n->unscaled ? unscaledDelta : scaledDelta) * n->timeScale;
    if (!(dt > 0)) dt = 0.0;
    if (n->AdvanceWithinCycle(dt)) {
      if (n->order < parkFrom_[k]) parkFrom_[k] = n->order;
    } else {
      n->Advance(dt);
      if (n->drawsNothing && n->order < parkFrom_[k]) parkFrom_[k] = n->order;
    }
  }
  updating_ = false;
  late_.clear();
  for (WaitClock& c : waits_[k]) c.clock = c.next;
  if (changed_ || !pending_.empty() || parkFrom_[k] != UINT64_MAX || !woken_.empty()) Sweep();
  --depth_;
}

void TweenRunner::Sweep() {
  changed_ = false;
  if (kindChanged_) Regroup();
  if (!woken_.empty()) TidyWaits(true);
  const uint64_t from = sweepFrom_;
  sweepFrom_ = UINT64_MAX;
  // Drop dead tweens and those now owned by a sequence; keep the order.
  // Those made before `from` all stay. Waits from `park` on are parked.
  for (NodeList& list : active_) {
    const size_t kind = static_cast<size_t>(&list - active_);
    const uint64_t park = parkFrom_[kind];
    parkFrom_[kind] = UINT64_MAX;
    const auto first = std::lower_bound(list.begin(), list.end(), std::min(from, park),
                                        [](const std::shared_ptr<Node>& n, uint64_t o) { return n->order < o; });
    size_t w = static_cast<size_t>(first - list.begin());
    // Dead waits of this kind join the dead at their place in the order.
    size_t j = 0;
    auto flushDeadWaits = [&](uint64_t before) {
      for (; j < deadWaits_.size(); ++j) {
        std::shared_ptr<Node>& d = deadWaits_[j];
        if (!d) continue;
        if (d->order >= before) break;
        if (KindIndex(d->updateKind) == kind) dead_.push_back(std::move(d));
      }
    };
    for (size_t i = w; i < list.size(); ++i) {
      std::shared_ptr<Node>& n = list[i];
      if (!n->alive) {
        flushDeadWaits(n->order);
        dead_.push_back(std::move(n));
      } else if (!n->parent) {
        if (n->drawsNothing && n->order >= park && Parkable(*n)) {
          Park(std::move(n));
          continue;
        }
        if (w != i) list[w] = std::move(n);
        ++w;
      }
    }
    flushDeadWaits(UINT64_MAX);
    list.resize(w);
  }
  deadWaits_.clear();
  // Made after every listed one, so appending keeps each list in order.
  for (auto& n : pending_) {
    if (!n->alive) {
      dead_.push_back(std::move(n));
    } else if (!n->parent) {
      NodeList& list = active_[KindIndex(n->updateKind)];
      list.push_back(std::move(n));
    }
  }
  pending_.clear();
  // Freed last: a capture's destructor may call back into the runner.
  for (size_t i = 0; i < dead_.size(); ++i) dead_[i]->Release();
  dead_.clear();
}

Tween TweenRunner::Adopt(std::shared_ptr<Node> node) {
  node->runner = this;
  node->order = nextOrder_++;
  (updating_ ? pending_ : active_[KindIndex(node->updateKind)]).push_back(node);
  return Tween(std::move(node));
}

template <TweenValue T>
Tween TweenRunner::To(Getter<T> getter, Setter<T> setter, T end, float duration) {
  auto n = std::make_shared<ValueNode<T>>();
  Setup(*n, duration, defaultEase_);
  n->Bind(std::move(getter), std::move(setter));
  n->end = end;
  return Adopt(std::move(n));
}

template <TweenValue T>
Tween TweenRunner::From(Getter<T> getter, Setter<T> setter, T from, float duration) {
  auto n = std::make_shared<ValueNode<T>>();
  Setup(*n, duration, defaultEase_);
  n->Bind(std::move(getter), std::move(setter));
  n->end = n->getter ? n->getter() : T{};
  n->start = n->fromValue = from;
  n->fromMode = n->fixedStart = true;
  n->setter(from);
  return Adopt(std::move(n));
}

template <TweenValue T>
Tween TweenRunner::Value(T from, T to, float duration, Setter<T> onValue) {
  auto n = std::make_shared<ValueNode<T>>();
  Setup(*n, duration, defaultEase_);
  n->Bind(nullptr, std::move(onValue));
  n->start = from;
  n->end = to;
  n->fixedStart = true;
  return Adopt(std::move(n));
}

#define MTD_TWEEN_INSTANTIATE(T)                                         \
  template Tween TweenRunner::To<T>(Getter<T>, Setter<T>, T, float);   \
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
  auto n = std::make_shared<RotationNode>();
  Setup(*n, duration, defaultEase_);
  n->Bind(std::move(getter), std::move(setter));
  n->euler = euler;
  n->path = path;
  return Adopt(std::move(n));
}

namespace {
template <class N>
std::shared_ptr<N> MakeVector3Node(Getter<Vector3> getter, Setter<Vector3> setter, float duration,
                                   Ease ease) {
  auto n = std::make_shared<N>();
  Setup(*n, duration, ease);
  n->Bind(std::move(getter), std::move(setter));
  return n;
}
}  // namespace

Tween TweenRunner::Punch(Getter<Vector3> getter, Setter<Vector3> setter, Vector3 punch, float duration,
                         int vibrato, float elasticity) {
  auto n = MakeVector3Node<PunchNode>(std::move(getter), std::move(setter), duration, defaultEase_);
  n->punch = punch;
  n->vibrato = std::max(vibrato, 0);
  n->elasticity = std::clamp(elasticity, 0.0f, 1.0f);
  return Adopt(std::move(n));
}

Tween TweenRunner::Shake(Getter<Vector3> getter, Setter<Vector3> setter, float duration,
                         Vector3 strength, ShakeSettings settings) {
  auto n = MakeVector3Node<ShakeNode>(std::move(getter), std::move(setter), duration, Ease::Linear);
  n->strength = strength;
  n->settings = settings;
  n->settings.vibrato = std::max(settings.vibrato, 0);
  n->rng = 0x9E3779B9u ^ (++serial_ * 2654435761u);
  if (n->rng == 0) n->rng = 1;
  return Adopt(std::move(n));
}

Tween TweenRunner::Jump(Getter<Vector3> getter, Setter<Vector3> setter, Vector3 end, float power,
                        int jumps, float duration) {
  auto n = MakeVector3Node<JumpNode>(std::move(getter), std::move(setter), duration, defaultEase_);
  n->end = end;
  n->power = power;
  n->jumps = std::max(jumps, 1);
  return Adopt(std::move(n));
}

Tween TweenRunner::Path(Getter<Vector3> getter, Setter<Vector3> setter, std::vector<Vector3> points,
                        float duration, int resolution) {
  auto n = MakeVector3Node<PathNode>(std::move(getter), std::move(setter), duration, defaultEase_);
  n->waypoints = std::move(points);
  n->resolution = std::clamp(resolution, 1, 1000);
  return Adopt(std::move(n));
}

Tween TweenRunner::DelayedCall(float seconds, std::function<void()> fn) {
  auto n = std::make_shared<detail::CallNode>();
  Setup(*n, seconds, Ease::Linear);
  n->fn = std::move(fn);
  return Adopt(std::move(n));
}

Sequence TweenRunner::NewSequence() {
  auto n = std::make_shared<SequenceNode>();
  Setup(*n, 0, Ease::Linear);
  n->runner = this;
  n->order = nextOrder_++;
  (updating_ ? pending_ : active_[KindIndex(n->updateKind)]).push_back(n);
  return Sequence(std::move(n));
}

// ---- kills and queries -----------------------------------------------------

template <class Fn>
int TweenRunner::KillWhere(Fn&& match, bool complete) {
  ++depth_;
  int killed = 0;
  auto kill = [&](Node& n) {
    if (complete) n.CompleteNow();
    n.KillNow();
    ++killed;
  };
  auto visit = [&](NodeList& list, size_t i) {
    Node* raw = list[i].get();
    if (!raw->alive || raw->parent || !match(*raw) || !raw->alive) return;
    std::shared_ptr<Node> keep = list[i];  // the list may grow meanwhile
    kill(*keep);
  };
  // Both kinds' lists and the parked waits together in the order the tweens
  // were made, then the pending ones; tweens made by the kills are spared.
  // No list shrinks while the runner is busy, and a list only grows at its
  // end. The waits are taken as they are now; none is freed before the
  // runner's next pass.
  NodeList& frame = active_[0];
  NodeList& fixed = active_[1];
  std::vector<Node*> parked;
  // The kills' predicates have no effect on a wait (only a sequence's
  // nested kills do): the waits are taken along when one of them matches.
  bool anyParked = false;
  ForEachWait([&](const std::shared_ptr<Node>& n) { anyParked = anyParked || (n->alive && match(*n)); });
  if (anyParked) {
    ForEachWait([&](const std::shared_ptr<Node>& n) { parked.push_back(n.get()); });
    std::sort(parked.begin(), parked.end(), [](const Node* a, const Node* b) { return a->order < b->order; });
  }
  const size_t frameCount = frame.size(), fixedCount = fixed.size(), parkedCount = parked.size();
  size_t f = 0, x = 0, q = 0;
  constexpr uint64_t kNone = UINT64_MAX;
  while (f < frameCount || x < fixedCount || q < parkedCount) {
    const uint64_t of = f < frameCount ? frame[f]->order : kNone;
    const uint64_t ox = x < fixedCount ? fixed[x]->order : kNone;
    const uint64_t oq = q < parkedCount ? parked[q]->order : kNone;
    if (of < ox && of < oq) {
      visit(frame, f++);
    } else if (ox < oq) {
      visit(fixed, x++);
    } else {
      Node* n = parked[q++];
      if (n->alive && !n->parent && match(*n) && n->alive) kill(*n);
    }
  }
  const size_t pendingCount = pending_.size();
  for (size_t i = 0; i < pendingCount; ++i) visit(pending_, i);
  --depth_;
  return killed;
}

int TweenRunner::KillTarget(const void* target, bool complete) {
  if (!target) return 0;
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
  return KillWhere([&](Node& n) { return n.id == id; }, complete);
}

int TweenRunner::KillAll(bool complete) {
  return KillWhere([](Node&) { return true; }, complete);
}

int TweenRunner::KillAllExcept(std::span<const TweenId> ids, std::span<const void* const> targets) {
  return KillWhere(
      [&](Node& n) {
        if (!n.id.empty() && std::find(ids.begin(), ids.end(), n.id) != ids.end()) return false;
        if (n.target && std::find(targets.begin(), targets.end(), n.target) != targets.end()) return false;
        return true;
      },
      false);
}

template <class Fn>
bool TweenRunner::AnyRunning(Fn&& match) const {
  for (auto* list : {&active_[0], &active_[1], &pending_}) {
    for (auto& n : *list) {
      if (n->alive && !n->parent && match(*n)) return true;
    }
  }
  bool found = false;
  ForEachWait([&](const std::shared_ptr<Node>& n) { found = found || (n->alive && match(*n)); });
  return found;
}

int TweenRunner::ActiveCount() const {
  int count = 0;
  AnyRunning([&](const Node&) {
    ++count;
    return false;
  });
  return count;
}

bool TweenRunner::IsTweening(const TweenId& id) const {
  if (id.empty()) return false;
  return AnyRunning([&](const Node& n) { return n.id == id; });
}

bool TweenRunner::IsTweening(const void* target) const {
  if (!target) return false;
  return AnyRunning([&](const Node& n) { return n.target == target; });
}

}  // namespace platform::tween
