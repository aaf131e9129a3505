#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/abilities/attacks/base_attack.h"
#include "battle/abilities/effects/auras.h"
#include "battle/abilities/gfx/gfx_object.h"
#include "battle/abilities/projectiles/bullet.h"
#include "tests/support/abilities/ability_doubles.h"
#include "tests/support/abilities/match_world.h"

namespace battle::abilities {
namespace {

using testing::AbilityWorld;
using testing::FakeEnemy;
using testing::PlainAttackData;

std::shared_ptr<const platform::anim::AnimatorController> Controller() {
  auto c = platform::anim::AnimatorController::FromJsonText(R"({
    "parameters": [ {"name": "Attack", "type": "trigger"}, {"name": "AttackType", "type": "int"},
                    {"name": "Random Attack", "type": "int"} ],
    "layers": [ { "name": "Base Layer", "defaultState": "Idle",
      "states": [ {"name": "Idle", "length": 1, "loop": true},
                  {"name": "Attack", "length": 1},
                  {"name": "ConstantAttack", "length": 1} ],
      "transitions": [ {"from": "Attack", "to": "Idle", "exitTime": 1.0} ] } ] })");
  EXPECT_TRUE(c.ok());
  return c.value();
}

// A model object on its own scene object that counts the shots it releases.
struct Model {
  explicit Model(platform::engine::Runtime& rt, bool manaPool = false) {
    auto* go = rt.CreateGameObject("Model");
    animator = go->AddComponent<platform::anim::Animator>(Controller());
    gfx = go->AddComponent<GFXObject>();
    gfx->Bind(animator, [this] { shots.push_back(now()); }, manaPool);
  }
  double now() const { return platform::engine::Runtime::Current()->time().time(); }
  platform::anim::Animator* animator;
  GFXObject* gfx;
  std::vector<double> shots;
};

TEST(ShotTiming, ShotLeavesAtLengthTimesFiringPoint) {
  AbilityWorld w;
  Model m(w.runtime);
  m.gfx->GFXAttack({}, 0.8f, 0, -1, 0.5f, false);
  EXPECT_FLOAT_EQ(m.animator->GetSpeed(), 1.0f / 0.8f);
  w.Step(0.38, 0.01f);
  EXPECT_TRUE(m.shots.empty());
  w.Step(0.04, 0.01f);
  ASSERT_EQ(m.shots.size(), 1u);
  EXPECT_NEAR(m.shots[0], 0.4, 0.011);
}

TEST(ShotTiming, ZeroLengthFiresAtOnceAndLateReplayNever) {
  AbilityWorld w;
  Model m(w.runtime);
  m.gfx->GFXAttack({}, 0, 0, -1, 0.5f, false);
  EXPECT_EQ(m.shots.size(), 1u);  // no frame needed
  m.gfx->GFXAttack({}, 1, 0.5f, -1, 0.5f, false);  // replay already at the firing point
  w.Step(2);
  EXPECT_EQ(m.shots.size(), 1u);
}

TEST(ShotTiming, AnimatorSpeedIsCappedAt12) {
  AbilityWorld w;
  Model m(w.runtime);
  m.gfx->GFXAttack({}, 0.05f, 0, -1, 0.5f, false);
  EXPECT_FLOAT_EQ(m.animator->GetSpeed(), 12);
}

TEST(ShotTiming, PauseKeepsOnlyTheManaPoolShot) {
  AbilityWorld w;
  Model pool(w.runtime, true), other(w.runtime, false);
  pool.gfx->GFXAttackWithoutTransition(1, 0, 0.85f);
  other.gfx->GFXAttack({}, 1, 0, -1, 0.5f, false);
  w.Step(0.2);
  pool.gfx->SetAnimatorPause(true);
  other.gfx->SetAnimatorPause(true);
  EXPECT_FLOAT_EQ(pool.animator->GetSpeed(), 0);
  w.Step(2);
  EXPECT_TRUE(pool.shots.empty());
  pool.gfx->SetAnimatorPause(false);
  other.gfx->SetAnimatorPause(false);
  w.Step(1);
  EXPECT_EQ(pool.shots.size(), 1u);
  EXPECT_TRUE(other.shots.empty());
}

TEST(ShotTiming, CyborcAttackFollowsItsBuffsAndAlternatesUnbuffed) {
  AbilityWorld w;
  Model m(w.runtime);
  std::vector<std::pair<int, int>> seen;  // type, bullet look
  for (int i = 0; i < 3; ++i) {
    const int type = m.gfx->SetCyborcAttackType(false, false);
    seen.push_back({type, m.gfx->bulletSubState});
    m.gfx->GFXAttack({}, 1, 0, type, 0.5f, false);
  }
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 0}, {0, 1}, {1, 0}}));
  struct Case {
    bool column, row;
    int type, look;
  };
  for (const Case c : {Case{true, false, 1, 4}, Case{false, true, 0, 2}, Case{true, true, 2, 3}}) {
    EXPECT_EQ(m.gfx->SetCyborcAttackType(c.column, c.row), c.type);
    EXPECT_EQ(m.gfx->bulletSubState, c.look);
  }
  // Unbuffed after a shown lasered axe: the type and look stay.
  m.gfx->GFXAttack({}, 1, 0, 2, 0.5f, false);
  EXPECT_EQ(m.gfx->SetCyborcAttackType(false, false), 2);
  EXPECT_EQ(m.gfx->bulletSubState, 3);
}

TEST(ShotTiming, SequentialClipsCycleAndRandomClipsStayInRange) {
  AbilityWorld w;
  Model m(w.runtime);
  std::vector<int> clips;
  for (int i = 0; i < 4; ++i) {
    m.gfx->SetNextGFXAttack(2);
    clips.push_back(m.animator->GetInteger("Random Attack"));
  }
  EXPECT_EQ(clips, (std::vector<int>{1, 0, 1, 0}));
  for (int i = 0; i < 20; ++i) {
    m.gfx->SetNextRandomGFXAttack(2);
    const int clip = m.animator->GetInteger("Random Attack");
    EXPECT_TRUE(clip == 0 || clip == 1) << clip;
  }
  EXPECT_EQ(w.random.draws, 0);  // no match stream spent
}

// One unit on the board with a plain attack, a model and a bullet pool.
struct Shooter {
  explicit Shooter(AbilityWorld& w, float interval = 1, float damage = 10,
                   core::AnimationType type = core::AnimationType::Attack,
                   core::UnitName kind = core::UnitName::ARCHER,
                   core::Targeting targeting = core::Targeting::First)
      : world(w), pool(4, &w.context), unit(w.Place(0, 0, static_cast<int>(kind), 1, targeting)),
        model(w.runtime) {
    w.context.bullets = &pool;
    unit.EditModel().animationType = type;
    unit.EditModel().attack = std::make_shared<BaseAttack>(PlainAttackData(interval, damage), &w.context);
    loop = unit.GetComponent<UnitAttack>();
    loop->SetGraphics(model.gfx);
    model.gfx->Bind(model.animator, [this] { loop->Attack(); }, false);
    loop->UpdateAttackValues();
  }
  AbilityWorld& world;
  BulletPool pool;
  units::Unit& unit;
  Model model;
  UnitAttack* loop = nullptr;
};

TEST(AttackLoop, DamageScaledByTheUnitsPercentage) {
  AbilityWorld w;
  Shooter s(w, 1, 15);
  w.Buffs(0, 0).SetDamageBuff(150);
  s.loop->SetDamage();
  EXPECT_EQ(s.loop->attack()->currentDamage, 22);
  w.Buffs(0, 0).SetSpeedBuff(0);
  s.loop->SetDamage();
  EXPECT_TRUE(std::isinf(s.loop->attack()->attackInterval));
}

TEST(AttackLoop, UnitKillsAnEnemyWithBulletsAndPublishesTheTimer) {
  AbilityWorld w;
  Shooter s(w, 1, 10);
  FakeEnemy enemy(1, 30, {10, 0, 0});
  w.targets.enemies = {&enemy};
  w.match.now = 42;
  w.Step(5);
  EXPECT_FALSE(enemy.IsAlive());
  EXPECT_EQ(enemy.hits.size(), 3u);
  ASSERT_FALSE(w.network.attackTimers.empty());
  EXPECT_EQ(w.network.attackTimers.front(), (std::pair<int, double>{0, 42}));
  // The server drew one critical per shot (no splash kind).
  EXPECT_EQ(w.random.criticalChances.size(), 3u);
}

TEST(AttackLoop, ShortIntervalsPublishNoTimer) {
  AbilityWorld w;
  Shooter s(w, 0.3f, 1);
  FakeEnemy enemy(1, 1000, {3, 0, 0});
  w.targets.enemies = {&enemy};
  w.match.now = 7;
  w.Step(1);
  ASSERT_FALSE(w.network.attackTimers.empty());
  for (const auto& [tower, value] : w.network.attackTimers) EXPECT_EQ(value, 0);
}

// Steps frame by frame; the times at which the server started an attack
// (it publishes the attack timer then), with the counter seen at each.
struct Starts {
  std::vector<double> at;
  std::vector<float> counter;
};
Starts RunAndWatchStarts(AbilityWorld& w, const UnitAttack& loop, double seconds) {
  Starts r;
  const int frames = static_cast<int>(seconds * 30 + 0.5);
  for (int f = 0; f < frames; ++f) {
    const size_t before = w.network.attackTimers.size();
    w.Step(1.0 / 30);
    if (w.network.attackTimers.size() > before) {
      r.at.push_back(w.runtime.time().time());
      r.counter.push_back(loop.attackCounter);
    }
  }
  return r;
}

TEST(AttackLoop, CounterRestartsAtEveryAttackStartAndHoldsWhilePaused) {
  AbilityWorld w;
  Shooter s(w, 1, 1);
  FakeEnemy enemy(1, 100000, {200, 0, 0});  // bullets stay in flight for 8 s
  w.targets.enemies = {&enemy};
  w.match.now = 9;
  // A new kind starts half an animation in, so the first attack comes early.
  EXPECT_FLOAT_EQ(s.loop->attackCounter, 0.5f);
  double shotAt = -1;
  float counterAtShot = -1;
  Starts starts;
  for (int f = 0; f < 95; ++f) {
    const int flying = s.pool.InFlight();
    Starts one = RunAndWatchStarts(w, *s.loop, 1.0 / 30);
    starts.at.insert(starts.at.end(), one.at.begin(), one.at.end());
    starts.counter.insert(starts.counter.end(), one.counter.begin(), one.counter.end());
    if (shotAt < 0 && s.pool.InFlight() > flying) {
      shotAt = w.runtime.time().time();
      counterAtShot = s.loop->attackCounter;
    }
  }
  ASSERT_EQ(starts.at.size(), 3u);
  for (float c : starts.counter) EXPECT_EQ(c, 0);
  EXPECT_NEAR(starts.at[0], 0.5, 0.07);
  EXPECT_NEAR(starts.at[1] - starts.at[0], 1.0, 0.07);
  EXPECT_NEAR(starts.at[2] - starts.at[1], 1.0, 0.07);
  // The shot half-way through the animation leaves the counter running.
  ASSERT_GT(shotAt, 0);
  EXPECT_NEAR(shotAt - starts.at[0], 0.5, 0.07);
  EXPECT_NEAR(counterAtShot, shotAt - starts.at[0], 0.07);

  s.unit.SetAnimatorPause(true);
  const float held = s.loop->attackCounter;
  const Starts paused = RunAndWatchStarts(w, *s.loop, 2);
  EXPECT_TRUE(paused.at.empty());
  EXPECT_EQ(s.loop->attackCounter, held);
}

TEST(AttackLoop, AnimationLengthAndMinibossSlow) {
  struct Case {
    core::AnimationType type;
    float interval, length;
  };
  using core::AnimationType;
  for (const Case c : {Case{AnimationType::Both, 1.0f, 1.0f}, Case{AnimationType::Both, 1.5f, 1.0f},
                       Case{AnimationType::Both, 0.8f, 0.8f}, Case{AnimationType::Attack, 1.5f, 1.5f}}) {
    AbilityWorld w;
    Shooter s(w, c.interval, 1, c.type);
    EXPECT_FLOAT_EQ(s.loop->attackCounter, 0.5f * c.length) << c.interval;
    FakeEnemy enemy(1, 100000, {200, 0, 0});
    w.targets.enemies = {&enemy};
    s.loop->attackCounter = c.interval;
    w.Step(1.0 / 30);
    EXPECT_FLOAT_EQ(s.model.animator->GetSpeed(), 1.0f / c.length) << c.interval;
  }
  // A mini-boss slow stretches an interval of 2 to 2.4 s.
  AbilityWorld w;
  Shooter s(w, 2, 1);
  FakeEnemy enemy(1, 100000, {200, 0, 0});
  w.targets.enemies = {&enemy};
  s.unit.SetMinibossSlowed(true);
  const Starts starts = RunAndWatchStarts(w, *s.loop, 6);
  ASSERT_GE(starts.at.size(), 2u);
  EXPECT_NEAR(starts.at[1] - starts.at[0], 2.4, 0.07);
}

TEST(AttackLoop, IdleLoopKindsFireAtOnceWithoutAnEnemy) {
  AbilityWorld w;
  Shooter chef(w, 1, 1, core::AnimationType::Idle, core::UnitName::CHEF, core::Targeting::None);
  w.Step(0.55);  // the first start, at half an interval
  EXPECT_EQ(w.random.criticalChances.size(), 1u);  // one shot, drawn on the start frame
}

TEST(AttackLoop, AnIdleKindNeverShootsAndARequestedShotIsRefundedOnTheServer) {
  AbilityWorld w;
  Shooter s(w, 2, 1, core::AnimationType::Idle);
  FakeEnemy enemy(1, 100, {3, 0, 0});
  w.targets.enemies = {&enemy};
  w.Step(5);
  EXPECT_TRUE(w.network.attackTimers.empty());
  s.unit.SetMinibossSlowed(true);
  s.loop->attackCounter = 0;
  s.loop->Attack();
  EXPECT_FLOAT_EQ(s.loop->attackCounter, 2.4f);
  EXPECT_EQ(w.random.draws, 0);
  EXPECT_EQ(s.pool.InFlight(), 0);
  EXPECT_TRUE(enemy.hits.empty());
  w.context.role = {false, true};  // a client waits for the server instead
  s.loop->attackCounter = 0;
  s.loop->RecycleOnFailedAttack();
  EXPECT_EQ(s.loop->attackCounter, 0);
}

TEST(AttackLoop, ServerDrawsPerShotHackThenCriticalThenThirtySplashEntries) {
  struct Case {
    core::UnitName kind;
    float hackValue;
    bool server;
    std::string order;
  };
  using core::UnitName;
  for (const Case& c : {Case{UnitName::ARCHER, 0, true, "c"}, Case{UnitName::ARCHER, 0.5f, true, "hc"},
                       Case{UnitName::FIRE_DRAGON, 0, true, std::string(31, 'c')},
                       Case{UnitName::FIRE_DRAGON, 0.5f, false, ""}}) {
    AbilityWorld w;
    Shooter s(w, 1, 1, core::AnimationType::Attack, c.kind);
    if (!c.server) w.context.role = {false, true};
    s.unit.SetHackState(s.unit.IsHacked, c.hackValue, s.unit.hackHitChance);
    // The shot, then splash entries 0 to 8: entry 8 is drawn but has no bit.
    w.random.critical = {false, true, false, false, false, false, false, false, false, true};
    s.loop->Attack();
    EXPECT_EQ(w.random.order, c.order);
    EXPECT_EQ(w.network.criticalStates.size(), c.server ? 1u : 0u);
    EXPECT_EQ(w.network.hackStates.size(), c.server ? 1u : 0u);
    if (c.kind == UnitName::FIRE_DRAGON && c.server) {
      EXPECT_EQ(w.network.splashBits, std::vector<uint8_t>{0x01});
      EXPECT_TRUE(s.loop->splashCriticalList[0]);
      EXPECT_TRUE(s.loop->splashCriticalList[8]);
    } else {
      EXPECT_TRUE(w.network.splashBits.empty());
    }
  }
}

TEST(AttackLoop, ClientCounterFollowsTheServerTimerEveryFiveSeconds) {
  AbilityWorld w;
  Shooter s(w, 2, 1);
  w.context.role = {false, true};
  w.Step(1.0 / 30);
  struct Case {
    double timer, now;
    float interval, expected;
  };
  const float kept = 0.9f;
  for (const Case c : {Case{10, 15.5, 2, 1.5f},      // behind: (now - t) mod interval
                       Case{17, 15.5, 2, 0.5f},      // ahead: interval - (t - now) mod interval
                       Case{10, 15.5, 0.25f, kept},  // short intervals are not resynced
                       Case{0, 15.5, 2, kept}}) {    // nothing published
    s.loop->attackCounter = kept;
    s.loop->attackSyncCounter = 5;
    w.network.serverAttackTimer = c.timer;
    w.match.now = c.now;
    s.loop->ClientAttackSyncToServer(c.interval);
    EXPECT_FLOAT_EQ(s.loop->attackCounter, c.expected) << c.timer << " " << c.interval;
  }
  // Between corrections the client counts on its own.
  w.network.serverAttackTimer = 10;
  s.loop->attackCounter = kept;
  s.loop->attackSyncCounter = 4.9f;
  s.loop->ClientAttackSyncToServer(2);
  EXPECT_FLOAT_EQ(s.loop->attackCounter, kept);
  EXPECT_NEAR(s.loop->attackSyncCounter, 4.9f + 1.0f / 30, 1e-4);
}

// The match as the board sees it, with an arena modifier running.
struct ModifierMatch : units::MatchServices {
  units::ArenaModifierState modifier;
  const units::ArenaModifierState& CurrentModifier() const override { return modifier; }
};

TEST(AttackLoop, CornerModifierBlocksTheAttacksOfItsBlockingSlots) {
  AbilityWorld w;
  Shooter s(w, 0.5f, 1);
  ModifierMatch match;
  units::BoardContext board;
  board.match = &match;
  s.unit.SetContext(&board);
  FakeEnemy enemy(1, 100000, {200, 0, 0});
  w.targets.enemies = {&enemy};
  w.board->GetGridSlot(0, 0)->isAttackBlockingTile = true;
  match.modifier.type = 9;  // another modifier: the slot mark means nothing
  EXPECT_FALSE(RunAndWatchStarts(w, *s.loop, 1).at.empty());
  match.modifier.type = 10;
  EXPECT_TRUE(RunAndWatchStarts(w, *s.loop, 2).at.empty());
  w.board->GetGridSlot(0, 0)->isAttackBlockingTile = false;
  EXPECT_FALSE(RunAndWatchStarts(w, *s.loop, 1).at.empty());
}

// The match's playing flag, bound (the loop then decides its counting and
// idle frames inline) or not (every frame is the whole frame); IsPlaying
// answers as the flag.
struct PlayingMatch : testing::FakeMatch {
  explicit PlayingMatch(bool bound) {
    if (bound) playingFlag_ = &playing;
  }
  bool IsPlaying() const override { return playing; }
  bool playing = true;
};

// An attack that hears the loop's attack state, counting what it hears.
struct HookedAttack : BaseAttack {
  using BaseAttack::BaseAttack;
  void UpdateAttackState(bool attacking) override { heard += attacking ? 1 : 100; }
  bool ActsOnAttackState() const override { return true; }
  int heard = 0;
};

// Two runs of the same frames, one with every frame whole: the counter, the
// shots, the attack's hack values and the Cyborc's shown attack type agree
// bit for bit, through stops, changes of the read values and changes the
// loop takes without reading anything.
TEST(AttackLoop, FramesDecidedInlineAgreeWithTheWholeFrame) {
  using core::AnimationType;
  using core::UnitName;
  using Change = std::function<void(units::Unit&, PlayingMatch&)>;
  struct Case {
    const char* name;
    UnitName kind;
    AnimationType type;
    float interval;
    Change change, undo;  // on frames 15 and 30
  };
  const Case cases[] = {
      {"count and fire", UnitName::ARCHER, AnimationType::Attack, 0.5f, nullptr, nullptr},
      {"both animation", UnitName::ARCHER, AnimationType::Both, 1.5f, nullptr, nullptr},
      {"idle loop kind", UnitName::CHEF, AnimationType::Idle, 0.4f, nullptr, nullptr},
      {"animator paused", UnitName::ARCHER, AnimationType::Attack, 0.5f,
       [](units::Unit& u, PlayingMatch&) { u.SetAnimatorPause(true); },
       [](units::Unit& u, PlayingMatch&) { u.SetAnimatorPause(false); }},
      {"inactive", UnitName::ARCHER, AnimationType::Attack, 0.5f,
       [](units::Unit& u, PlayingMatch&) { u.SetUnitActive(false); },
       [](units::Unit& u, PlayingMatch&) { u.SetUnitActive(true); }},
      {"out of play, a Cyborc", UnitName::CYBORC, AnimationType::Attack, 0.5f,
       [](units::Unit&, PlayingMatch& m) { m.playing = false; },
       [](units::Unit&, PlayingMatch& m) { m.playing = true; }},
      {"cannot attack, a Cyborc", UnitName::CYBORC, AnimationType::Attack, 0.5f,
       [](units::Unit& u, PlayingMatch&) { u.SetUnitCanAttack(false); },
       [](units::Unit& u, PlayingMatch&) { u.SetUnitCanAttack(true); }},
      {"mini-boss slow", UnitName::ARCHER, AnimationType::Attack, 0.5f,
       [](units::Unit& u, PlayingMatch&) { u.SetMinibossSlowed(true); },
       [](units::Unit& u, PlayingMatch&) { u.SetMinibossSlowed(false); }},
      {"idle animation", UnitName::ARCHER, AnimationType::Attack, 0.5f,
       [](units::Unit& u, PlayingMatch&) { u.EditModel().animationType = AnimationType::Idle; },
       [](units::Unit& u, PlayingMatch&) { u.EditModel().animationType = AnimationType::Attack; }},
      {"merge level", UnitName::ARCHER, AnimationType::Attack, 0.5f,
       [](units::Unit& u, PlayingMatch&) { u.SetMergeLevelTo(3, {}, {}, false); },
       [](units::Unit& u, PlayingMatch&) { u.SetMergeLevelTo(2, {}, {}, false); }},
      {"hacked alone", UnitName::ARCHER, AnimationType::Attack, 0.5f,
       [](units::Unit& u, PlayingMatch&) { u.SetHackState(true, u.partialHackValue, u.hackHitChance); },
       [](units::Unit& u, PlayingMatch&) { u.SetHackState(false, u.partialHackValue, u.hackHitChance); }},
      {"hack value alone", UnitName::ARCHER, AnimationType::Attack, 0.5f,
       [](units::Unit& u, PlayingMatch&) { u.SetHackState(u.IsHacked, 0.25f, u.hackHitChance); },
       [](units::Unit& u, PlayingMatch&) { u.SetHackState(u.IsHacked, -0.0f, u.hackHitChance); }},
      {"hack chance alone", UnitName::ARCHER, AnimationType::Attack, 0.5f,
       [](units::Unit& u, PlayingMatch&) { u.SetHackState(u.IsHacked, u.partialHackValue, 30); },
       [](units::Unit& u, PlayingMatch&) { u.SetHackState(u.IsHacked, u.partialHackValue, 0); }},
      {"hooked attack", UnitName::ARCHER, AnimationType::Attack, 0.5f,
       [](units::Unit& u, PlayingMatch&) { u.EditModel().attack = std::make_shared<HookedAttack>(PlainAttackData(0.4f, 1)); },
       [](units::Unit& u, PlayingMatch&) { u.EditModel().attack = std::make_shared<BaseAttack>(PlainAttackData(0.3f, 1)); }},
      {"emptied", UnitName::ARCHER, AnimationType::Attack, 0.5f,
       [](units::Unit& u, PlayingMatch&) { u.DeactivateUnit(false); }, nullptr},
  };
  struct Seen {
    float counter;
    size_t shots;
    bool hacked;
    float hackValue, hackChance;
    int shownType;
    int heard;
    bool operator==(const Seen&) const = default;
  };
  for (const Case& c : cases) {
    std::vector<Seen> runs[2];
    for (const bool bound : {true, false}) {
      AbilityWorld w;
      PlayingMatch match(bound);
      w.context.match = &match;
      ModifierMatch services;
      units::BoardContext board;
      board.match = &services;
      Shooter s(w, c.interval, 1, c.type, c.kind, core::Targeting::None);
      s.unit.SetContext(&board);
      for (int f = 0; f < 50; ++f) {
        if (f == 15 && c.change) c.change(s.unit, match);
        if (f == 30 && c.undo) c.undo(s.unit, match);
        w.Step(1.0 / 30);
        const BaseAttack* a = s.loop->attack();
        if (a) {
          // What the unit's hack state is, its attack holds by the frame's end.
          EXPECT_EQ(a->isHacked, s.unit.IsHacked) << c.name << " frame " << f;
          EXPECT_EQ(a->partialHackValue, s.unit.partialHackValue) << c.name << " frame " << f;
          EXPECT_EQ(a->hackHitChance, s.unit.hackHitChance) << c.name << " frame " << f;
        }
        runs[bound].push_back({s.loop->attackCounter, w.network.attackTimers.size(), a && a->isHacked,
                               a ? a->partialHackValue : -1, a ? a->hackHitChance : -1,
                               s.model.animator->GetInteger("AttackType"),
                               a && a->ActsOnAttackState() ? static_cast<const HookedAttack*>(a)->heard : -1});
      }
      EXPECT_GE(w.network.attackTimers.size(), 1u) << c.name;
    }
    EXPECT_EQ(runs[true], runs[false]) << c.name;
  }
}

// An archer of a match in miniature with real enemy lists, a bound playing
// flag and a modifier, its match's stamp bound or not: without it every
// frame of the loop is decided in full.
struct StampedArcher {
  struct Playing : testing::MatchAbilities {
    Playing() { playingFlag_ = &playing; }
    bool IsPlaying() const override { return playing; }
    bool playing = true;
  };
  explicit StampedArcher(bool stamped) {
    w.context.match = &match;
    w.boardContext.match = &services;
    if (stamped) w.boardContext.attackStamp = &stamp;
    enemy = w.Spawn(0, 100000000, 0.1f);
    loop->attack()->attackInterval = 0.3f;
  }
  // What the match's own modifier writes do (BaseGameManager::SetCurrentModifier).
  void SetModifier(int type) {
    services.modifier.type = type;
    stamp.Bump();
  }
  testing::MatchWorld w{1};
  Playing match;
  ModifierMatch services;
  units::ChangeStamp stamp;
  units::Unit& unit = w.Place(0, 0, 0, K(core::UnitName::ARCHER));
  UnitAttack* loop = unit.GetComponent<UnitAttack>();
  enemies::Enemy* enemy = nullptr;
};

// Each change of what a counting frame tests, made while the stamped loop is
// on its short way and undone later, with its frames' delta: the stamped and
// the unstamped run agree in the counter, bit for bit, and in the attacks
// started, in every frame.
TEST(AttackLoop, ShortWayFramesDoWhatTheFullFrameDoes) {
  using Change = std::function<void(StampedArcher&)>;
  struct Case {
    const char* name;
    Change change, undo;  // before frames 23 and 47, both mid-count
    float dt = 1.0f / 30;  // of the frames between
  };
  const Case cases[] = {
      {"nothing", nullptr, nullptr},
      {"delta", nullptr, nullptr, 1.0f / 20},
      {"animator paused", [](StampedArcher& a) { a.unit.SetAnimatorPause(true); },
       [](StampedArcher& a) { a.unit.SetAnimatorPause(false); }},
      {"mini-boss slow", [](StampedArcher& a) { a.unit.SetMinibossSlowed(true); },
       [](StampedArcher& a) { a.unit.SetMinibossSlowed(false); }},
      {"inactive", [](StampedArcher& a) { a.unit.SetUnitActive(false); },
       [](StampedArcher& a) { a.unit.SetUnitActive(true); }},
      {"cannot attack", [](StampedArcher& a) { a.unit.SetUnitCanAttack(false); },
       [](StampedArcher& a) { a.unit.SetUnitCanAttack(true); }},
      {"merge level", [](StampedArcher& a) { a.unit.SetMergeLevelTo(3, {}, {}, false); }, nullptr},
      {"hacked", [](StampedArcher& a) { a.unit.SetHackState(true, 0.5f, 30); },
       [](StampedArcher& a) { a.unit.SetHackState(false, 0, 0); }},
      {"idle animation", [](StampedArcher& a) { a.unit.EditModel().animationType = core::AnimationType::Idle; },
       [](StampedArcher& a) { a.unit.EditModel().animationType = core::AnimationType::Attack; }},
      {"enemy list emptied", [](StampedArcher& a) { a.enemy->Destroy("x", 0, {}); },
       [](StampedArcher& a) { a.enemy = a.w.Spawn(0, 100000000, 0.1f); }},
      {"out of play", [](StampedArcher& a) { a.match.playing = false; },
       [](StampedArcher& a) { a.match.playing = true; }},
      {"corner modifier on a blocking slot",
       [](StampedArcher& a) {
         a.w.boards[0]->GetGridSlot(0, 0)->isAttackBlockingTile = true;
         a.SetModifier(10);
       },
       [](StampedArcher& a) { a.SetModifier(-1); }},
      {"interval", [](StampedArcher& a) { a.loop->attack()->attackInterval = 0.05f; },
       [](StampedArcher& a) { a.loop->attack()->attackInterval = 0.4f; }},
  };
  struct Seen {
    float counter;
    size_t starts;
    bool operator==(const Seen&) const = default;
  };
  for (const Case& c : cases) {
    std::vector<Seen> runs[2];
    for (const bool stamped : {true, false}) {
      StampedArcher a(stamped);
      for (int f = 0; f < 60; ++f) {
        if (f == 23 && c.change) c.change(a);
        if (f == 47 && c.undo) c.undo(a);
        const float dt = f >= 23 && f < 47 ? c.dt : 1.0f / 30;
        a.w.Run(dt, dt);
        runs[stamped].push_back({a.loop->attackCounter, a.w.network.attackTimers.size()});
      }
      EXPECT_GE(a.w.network.attackTimers.size(), 3u) << c.name;
    }
    ASSERT_EQ(runs[true].size(), runs[false].size());
    for (size_t f = 0; f < runs[true].size(); ++f)
      EXPECT_EQ(runs[true][f], runs[false][f]) << c.name << " frame " << f;
  }
}

// The short way is taken: a write that does not bump the stamp goes unseen
// by it (a corner modifier here), and the bump that should have come with it
// is heard in the next frame.
TEST(AttackLoop, ShortWayHearsOnlyTheStamp) {
  StampedArcher a(true);
  a.w.Run(0.2f);
  a.w.boards[0]->GetGridSlot(0, 0)->isAttackBlockingTile = true;
  a.loop->attackCounter = 0;
  a.services.modifier.type = 10;
  a.w.Run(0.2f);
  EXPECT_GT(a.loop->attackCounter, 0.1f);
  a.stamp.Bump();
  const float counter = a.loop->attackCounter;
  a.w.Run(0.2f);
  EXPECT_EQ(a.loop->attackCounter, counter);
}

// An empty slot's loop leaves the pass; the unit's own calls that load a
// kind again bring it back, and it counts and fires as before.
TEST(AttackLoop, AnEmptiedSlotFiresAgainOnceLoaded) {
  using Load = std::function<void(AbilityWorld&, units::Unit&)>;
  struct Case {
    const char* name;
    Load load;
  };
  const auto archer = [] {
    units::UnitModel m;
    m.index = static_cast<int>(core::UnitName::ARCHER);
    m.animationType = core::AnimationType::Attack;
    m.targeting = core::Targeting::None;
    m.attack = std::make_shared<BaseAttack>(PlainAttackData(0.5f, 1));
    return m;
  };
  const Case cases[] = {
      {"placed", [&](AbilityWorld& w, units::Unit& u) {
         w.Place(0, 0, static_cast<int>(core::UnitName::ARCHER), 1, core::Targeting::None);
         u.EditModel().attack = std::make_shared<BaseAttack>(PlainAttackData(0.5f, 1));
       }},
      {"model set", [&](AbilityWorld&, units::Unit& u) {
         u.SetModel(archer());
         u.SetUnitActive(true);
       }},
  };
  for (const Case& c : cases) {
    AbilityWorld w;
    PlayingMatch match(true);
    w.context.match = &match;
    Shooter s(w, 0.5f, 1, core::AnimationType::Attack, core::UnitName::ARCHER, core::Targeting::None);
    w.Step(1);
    const size_t before = w.network.attackTimers.size();
    EXPECT_GE(before, 1u) << c.name;
    s.unit.DeactivateUnit(false);
    w.Step(1);
    EXPECT_EQ(w.network.attackTimers.size(), before) << c.name;
    EXPECT_FALSE(s.loop->inPass(platform::engine::Behaviour::Pass::Update)) << c.name;
    c.load(w, s.unit);
    w.Step(1);
    EXPECT_TRUE(s.loop->inPass(platform::engine::Behaviour::Pass::Update)) << c.name;
    EXPECT_GE(w.network.attackTimers.size(), before + 1) << c.name;
  }
}

// A hack value that is NaN never equals itself: the loop reads the values
// again in every frame while it stays, and only then.
TEST(AttackLoop, ANaNHackValueIsReadAgainInEveryFrame) {
  for (const float value : {0.25f, std::nanf("")}) {
    AbilityWorld w;
    Shooter s(w, 0.5f, 1, core::AnimationType::Attack, core::UnitName::ARCHER, core::Targeting::None);
    s.unit.SetHackState(s.unit.IsHacked, value, s.unit.hackHitChance);
    s.unit.SetHackState(s.unit.IsHacked, s.unit.partialHackValue, 30);
    w.Step(1.0 / 30);
    int reads = 0;
    for (int f = 0; f < 5; ++f) {
      s.loop->attack()->hackHitChance = -1;  // marks the attack as not read since
      w.Step(1.0 / 30);
      reads += s.loop->attack()->hackHitChance == 30;
    }
    EXPECT_EQ(reads, std::isnan(value) ? 5 : 0) << value;
  }
}

TEST(AttackLoop, AttackValuesGiveTheAuraItsBuffAndEffect) {
  struct Case {
    std::shared_ptr<units::Aura> aura;
    bool spreadsBuff, spreadsEffect;
  };
  for (const Case& c : {Case{nullptr, false, false}, Case{std::make_shared<AdjacentAura>(), true, true},
                        Case{std::make_shared<BandOfBrothersAura>(), true, false}}) {
    AbilityWorld w;
    units::Unit& u = w.Place(1, 2, static_cast<int>(core::UnitName::POM_POM_DEMON), 3);
    u.EditModel().aura = c.aura;
    u.EditModel().buff = std::make_shared<DamageBuff>(DamageBuffData{10, 0, 0, 3, 0, 3, 0, 3});
    u.EditModel().effect = std::make_shared<InstaKillEffect>(OneValueData{});
    u.GetComponent<UnitAttack>()->UpdateAttackValues();
    const units::AuraData& spread = u.GetAuraData();
    EXPECT_EQ(spread.buff == u.model.buff, c.spreadsBuff);
    EXPECT_EQ(spread.effect == u.model.effect, c.spreadsEffect);
    EXPECT_EQ(u.model.buff->ApplierID(), units::MakeApplierId(0, u.TowerIndex()));
  }
}

// Target lists that answer every mode's query with the front live enemy.
class EveryModeTargets : public testing::FakeTargets {
 public:
  EnemyTarget* StrongestTarget(int) override { return First(); }
  EnemyTarget* RandomTarget(int) override { return First(); }
  EnemyTarget* UnpoisoneFirstTarget(int, int) override { return First(); }
  EnemyTarget* SlowableFirstTarget(int, int) override { return First(); }
  EnemyTarget* ManaStealFirstTarget(int, int) override { return First(); }
  EnemyTarget* UnpoisoneRandomTarget(int) override { return First(); }
  EnemyTarget* ManaStealRandomTarget(int) override { return First(); }
  EnemyTarget* TargetWithLowestStunStack(int) override { return First(); }
  EnemyTarget* TargetWithNotIncreasedDamageTaken(int) override { return First(); }
  EnemyTarget* UnInfectedFirstTarget(int, int) override { return First(); }
};

TEST(Targeting, EachModeTargetsAndPublishesAsTheServerShould) {
  using core::Targeting;
  struct Case {
    Targeting mode;
    bool targets, publishes;
  };
  for (const Case c : {Case{Targeting::None, false, false}, Case{Targeting::First, true, false},
                       Case{Targeting::Strongest, true, true}, Case{Targeting::Closest, false, false},
                       Case{Targeting::Random, true, true}, Case{Targeting::Not_Poisoned, true, true},
                       Case{Targeting::Not_Frozen_First, true, true}, Case{Targeting::Mana_Steal, true, true},
                       Case{Targeting::Not_Poisoned_Random, true, true},
                       Case{Targeting::Mana_Steal_Random, true, true},
                       Case{Targeting::Lowest_Stun_Stack, true, false},
                       Case{Targeting::Not_Increased_Damage_Taken_First, true, true},
                       Case{Targeting::Not_Infected, true, true}}) {
    AbilityWorld w;
    EveryModeTargets lists;
    w.context.targets = &lists;
    units::Unit& u = w.Place(0, 0, static_cast<int>(core::UnitName::ARCHER), 1, c.mode);
    auto* t = u.GetComponent<UnitTargeter>();
    t->SetModel(u.model);
    // Mode None may always attack; the others need an enemy on the side.
    EXPECT_EQ(t->CanAttack(), c.mode == Targeting::None) << static_cast<int>(c.mode);
    FakeEnemy enemy(4, 10);
    lists.enemies = {&enemy};
    EnemyTarget* picked = t->GetNewEnemyTarget();
    EXPECT_EQ(picked != nullptr, c.targets) << static_cast<int>(c.mode);
    EXPECT_EQ(t->TargetedEnemyID, c.targets ? 4 : -1);
    EXPECT_EQ(w.network.syncTarget.count(0), c.publishes ? 1u : 0u) << static_cast<int>(c.mode);
  }
}

// Lists that are each empty or not, logging the questions asked of them.
class ListFlags : public TargetLists {
 public:
  bool plain = false, slowable = false, manaSteal = false, unpoisoned = false, unInfected = false;
  mutable std::string asked;
  bool TargetExist(int) const override { return Ask('t', plain); }
  bool SlowableExists(int) const override { return Ask('s', slowable); }
  bool ManaStealExists(int) const override { return Ask('m', manaSteal); }
  bool UnpoisonedExists(int) const override { return Ask('p', unpoisoned); }
  bool UnInfectedExists(int) const override { return Ask('i', unInfected); }

 private:
  bool Ask(char list, bool value) const {
    asked += list;
    return value;
  }
};

// The loop's one question gives what asking CanAttack() and each
// Has...Target() in turn gives, for every mix of empty lists, with each list
// asked at most once and in the same order.
TEST(Targeting, AnyTargetAnswersAsEveryListQuestionInTurn) {
  using core::Targeting;
  for (Targeting mode : {Targeting::None, Targeting::First}) {
    for (int mask = 0; mask < 32; ++mask) {
      AbilityWorld w;
      ListFlags lists;
      lists.plain = mask & 1;
      lists.slowable = mask & 2;
      lists.manaSteal = mask & 4;
      lists.unpoisoned = mask & 8;
      lists.unInfected = mask & 16;
      w.context.targets = &lists;
      units::Unit& u = w.Place(0, 0, static_cast<int>(core::UnitName::ARCHER), 1, mode);
      auto* t = u.GetComponent<UnitTargeter>();
      t->SetModel(u.model);
      const bool expected = t->CanAttack() || t->HasSlowableTargetOrNormalTarget() ||
                            t->HasManaStealTargetOrNormalTarget() || t->HasUnpoisonedTarget() ||
                            t->HasUnInfectedTarget();
      lists.asked.clear();
      EXPECT_EQ(t->HasAnyTarget(), expected) << static_cast<int>(mode) << " " << mask;
      const std::string order = "tsmpi";
      EXPECT_EQ(order.compare(0, lists.asked.size(), lists.asked), 0) << lists.asked;
      if (mode == Targeting::None) {
        EXPECT_EQ(lists.asked, "");
      }
    }
  }
}

TEST(Targeting, ClientTakesThePublishedEnemyAndFallsBackWhenItIsGone) {
  AbilityWorld w;
  w.context.role = {false, true};
  units::Unit& u = w.Place(0, 0, static_cast<int>(core::UnitName::ARCHER));
  auto* t = u.GetComponent<UnitTargeter>();
  t->SetModel(u.model);
  FakeEnemy front(7, 10), published(6, 10);
  w.targets.enemies = {&front, &published};
  w.network.syncTarget[0] = 6;
  EXPECT_EQ(t->GetNewEnemyTarget(), &published);
  published.cleared = true;  // died before the client caught up
  EXPECT_EQ(t->GetNewEnemyTarget(), &front);
  EXPECT_EQ(t->TargetedEnemyID, 7);
  EXPECT_EQ(w.network.syncTarget[0], 6);  // clients publish nothing
}

TEST(Bullets, TargetDyingInFlightReturnsTheShotWithoutDamage) {
  AbilityWorld w;
  Shooter s(w, 2, 10);
  FakeEnemy enemy(1, 100, {50, 0, 0});  // 2 s of flight
  w.targets.enemies = {&enemy};
  s.loop->attackCounter = 2;
  w.Step(0.1);
  w.Step(1.1);  // the shot has left
  ASSERT_EQ(s.pool.InFlight(), 1);
  s.loop->attackCounter = 0;
  enemy.cleared = true;
  w.Step(0.05);
  EXPECT_EQ(s.pool.InFlight(), 0);
  EXPECT_TRUE(enemy.hits.empty());
  EXPECT_FLOAT_EQ(s.loop->attackCounter, 2);  // may fire again at once
}

TEST(Bullets, FlightTimeIsFixedAtLaunchWhileTheEnemyWalks) {
  AbilityWorld w;
  BulletPool pool(1, &w.context);
  FakeEnemy enemy(1, 100, {25, 0, 0});
  auto attack = std::make_shared<BaseAttack>(PlainAttackData(1, 10), &w.context);
  attack->SetDamage(1, 1, 1, nullptr);
  Bullet* b = pool.SpawnBullet({0, 0, 0});
  b->BulletSingleFire(&enemy, attack, 0, false, 0, 0, 0, false);
  w.Step(0.5, 0.05f);
  enemy.pos = {40, 0, 0};  // walked on; arrival still about 1 s after launch
  w.Step(0.4, 0.05f);
  EXPECT_TRUE(enemy.hits.empty());
  w.Step(0.2, 0.05f);
  ASSERT_EQ(enemy.hits.size(), 1u);
  EXPECT_EQ(enemy.health, 90);
}

// A launch takes the side's first free bullet in the order they were made,
// past the first 64 too, and grows the side only when none is free.
TEST(Bullets, ALaunchTakesTheFirstFreeBulletOfItsSide) {
  AbilityWorld w;
  BulletPool pool(0, &w.context);
  std::vector<Bullet*> made;
  for (int i = 0; i < 70; ++i) made.push_back(pool.SpawnBullet({}, 0));
  Bullet* other = pool.SpawnBullet({}, 1);
  for (int i : {66, 3}) pool.RecycleObject(*made[static_cast<size_t>(i)]);
  EXPECT_EQ(pool.SpawnBullet({}, 0), made[3]);
  EXPECT_EQ(pool.SpawnBullet({}, 0), made[66]);
  Bullet* grown = pool.SpawnBullet({}, 0);
  EXPECT_EQ(std::count(made.begin(), made.end(), grown), 0);
  pool.RecycleObject(*other);
  pool.RecycleObject(*made[64]);
  EXPECT_EQ(pool.SpawnBullet({}, 1), other);
  EXPECT_EQ(pool.SpawnBullet({}, 0), made[64]);
}

TEST(Bullets, AFlightCopyIsTakenAgainOnlyOnceNoOneHoldsIt) {
  AbilityWorld w;
  ArcherAttack a(PlainAttackData(1, 10), {}, &w.context);
  testing::Ready(a);
  a.speedBuffValue = 3;
  auto first = a.FlightCopy();
  ASSERT_NE(first.get(), &a);
  a.currentDamage = 20;
  a.speedBuffValue = 4;
  auto second = a.FlightCopy();  // the first is still in flight
  ASSERT_NE(second.get(), first.get());
  auto* held = dynamic_cast<ArcherAttack*>(first.get());
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->currentDamage, 10);
  EXPECT_FLOAT_EQ(held->speedBuffValue, 3);

  BaseAttack* landed = first.get();
  first.reset();
  a.currentDamage = 30;
  a.speedBuffValue = 5;
  auto third = a.FlightCopy();
  ASSERT_EQ(third.get(), landed);
  auto* again = dynamic_cast<ArcherAttack*>(third.get());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->currentDamage, 30);
  EXPECT_FLOAT_EQ(again->speedBuffValue, 5);  // the kind's own members too
  EXPECT_EQ(again->UnitName, "Kind");
  EXPECT_EQ(second->currentDamage, 20);  // the one in flight is left alone
}

// The bullets a pool makes are called by its own behaviour, the bullets it
// grows by entries of their own. Both must be called at the same places in
// the update pass. A twin pool makes no bullets and grows its four at the
// place where the first pool makes them, so they get entries of their own
// there. Both worlds run each case, and the logs of calls must agree.
struct FlightLog {
  std::vector<std::string> lines;
  int frame = 0;
};

// Logs a flight frame of the bullet aimed at it (a flight asks whether its
// target lives once a frame) and may act at one frame.
class LoggedTarget final : public EnemyTarget {
 public:
  LoggedTarget(FlightLog& log, std::string name, float x) : log_(log), name_(std::move(name)), x_(x) {}
  int16_t EnemyID() const override { return 1; }
  bool IsAlive() const override {
    log_.lines.push_back(name_);
    if (act && log_.frame == actAt) std::exchange(act, nullptr)();
    return true;
  }
  platform::Vector3 Position() const override { return {x_, 0, 0}; }
  int UpdateHealth(const HitInfo&) override { return 1; }
  mutable std::function<void()> act;
  int actAt = 0;

 private:
  FlightLog& log_;
  std::string name_;
  float x_;
};

class PassMark final : public platform::engine::Behaviour {
 public:
  FlightLog* log = nullptr;
  std::string name;
  std::function<void()> act;
  int actAt = 0;

 protected:
  void Update() override {
    log->lines.push_back(name);
    if (act && log->frame == actAt) std::exchange(act, nullptr)();
  }
};

struct FlightWorld {
  explicit FlightWorld(bool poolMakesThem) {
    before = Mark("before");
    pool = std::make_unique<BulletPool>(poolMakesThem ? 2 : 0, &w.context);
    if (!poolMakesThem) {
      std::vector<Bullet*> grown;
      for (int i = 0; i < 4; ++i) grown.push_back(pool->SpawnBullet({}, i % 2));
      for (Bullet* b : grown) pool->RecycleObject(*b);
    }
    after = Mark("after");
    attack = std::make_shared<BaseAttack>(PlainAttackData(1, 10), &w.context);
    attack->SetDamage(1, 1, 1, nullptr);
  }
  PassMark* Mark(const char* name) {
    auto* m = w.runtime.CreateGameObject(name)->AddComponent<PassMark>();
    m->log = &log;
    m->name = name;
    return m;
  }
  // The side's oldest free bullet, at a target `x` away (25 a second).
  LoggedTarget& Launch(int side, float x) {
    targets.push_back(std::make_unique<LoggedTarget>(log, "t" + std::to_string(targets.size()), x));
    Bullet* b = pool->SpawnBullet({}, side);
    flown.push_back(b);
    b->BulletSingleFire(targets.back().get(), attack, 0, false, 0, 0, 0, false);
    return *targets.back();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      log.frame += 1;
      log.lines.push_back("frame " + std::to_string(log.frame));
      w.runtime.Step(1.0f / 30);
    }
  }
  // Every bullet flown once and back: started, as after a match's first shots.
  void Warm() {
    for (int i = 0; i < 4; ++i) Launch(i % 2, 0.1f);
    Frames(3);
    ASSERT_EQ(pool->InFlight(), 0);
    log.lines.clear();
    flown.clear();
  }

  AbilityWorld w;
  FlightLog log;
  PassMark* before = nullptr;
  PassMark* after = nullptr;
  std::unique_ptr<BulletPool> pool;
  std::shared_ptr<BaseAttack> attack;
  std::vector<std::unique_ptr<LoggedTarget>> targets;
  std::vector<Bullet*> flown;
};

TEST(Bullets, APoolsOwnBulletsAreCalledWhereEntriesOfTheirOwnWouldBe) {
  struct Case {
    const char* name;
    std::function<void(FlightWorld&)> run;
  };
  const Case cases[] = {
      {"launched between frames, the later made first",
       [](FlightWorld& f) {
         f.Launch(1, 30);
         f.Launch(0, 30);
         f.Frames(3);
       }},
      {"first launches from inside the pass wait for their start",
       [](FlightWorld& f) {
         f.before->actAt = 1;
         f.before->act = [&f] { f.Launch(0, 30); };
         f.after->actAt = 1;
         f.after->act = [&f] { f.Launch(1, 30); };
         f.Frames(3);
       }},
      {"launches ahead of and behind the pass's place",
       [](FlightWorld& f) {
         f.Warm();
         f.before->actAt = f.log.frame + 1;
         f.before->act = [&f] { f.Launch(0, 30); };
         f.after->actAt = f.log.frame + 1;
         f.after->act = [&f] { f.Launch(1, 30); };
         f.Frames(3);
       }},
      {"launches from a bullet's own call, ahead and behind",
       [](FlightWorld& f) {
         f.Warm();
         f.Launch(0, 30);
         LoggedTarget& second = f.Launch(0, 30);  // the third made
         second.actAt = f.log.frame + 2;
         second.act = [&f] {
           f.Launch(1, 30);  // the second made: behind
           f.Launch(1, 30);  // the fourth: ahead
         };
         f.Frames(4);
       }},
      {"a bullet returned before its turn, by a behaviour ahead or by an earlier bullet",
       [](FlightWorld& f) {
         f.Warm();
         LoggedTarget& first = f.Launch(0, 30);
         for (int i = 1; i < 4; ++i) f.Launch(i % 2, 30);
         f.before->actAt = f.log.frame + 2;
         f.before->act = [&f] { f.pool->RecycleObject(*f.flown[1]); };
         first.actAt = f.log.frame + 3;
         first.act = [&f] { f.pool->RecycleObject(*f.flown[2]); };
         f.Frames(4);
       }},
      {"arrivals and returns, then the bullets taken again",
       [](FlightWorld& f) {
         f.Launch(0, 1);
         f.Launch(1, 2);
         f.Launch(0, 4);
         f.Frames(5);
         f.Launch(1, 1);
         f.Launch(0, 1);
         f.Frames(4);
       }},
      {"a third bullet on one side is grown, after the later behaviours",
       [](FlightWorld& f) {
         f.Warm();
         for (int i = 0; i < 3; ++i) f.Launch(0, 30);
         f.Frames(2);
         f.Launch(1, 30);
         f.Frames(2);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One world at a time: a grown bullet is made in the current Runtime.
    const auto logOf = [&c](bool poolMakesThem) {
      FlightWorld f(poolMakesThem);
      c.run(f);
      return f.log.lines;
    };
    const std::vector<std::string> called = logOf(true);
    EXPECT_EQ(called, logOf(false));
    EXPECT_TRUE(std::any_of(called.begin(), called.end(), [](const std::string& l) { return l[0] == 't'; }));
  }
}

}  // namespace
}  // namespace battle::abilities
