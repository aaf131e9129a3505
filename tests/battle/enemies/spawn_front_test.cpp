/*
 * Checks how the spawner takes objects from the pooler, places them, sets them up and gives them
 * back. The fixture registers tiny pools whose makers build hidden objects, some with a recorder
 * in place of the real trap, black hole or bomb behaviour. A spawn call reaches the recorder
 * through its pooled interface, and the test then reads what was handed over and in what state the
 * object was. Later tests cover effects that return by themselves and the heights of damage
 * numbers.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "battle/enemies/pooled_objects.h"
#include "platform/anim/particle_effect.h"
#include "platform/engine/game_object.h"
#include "tests/support/enemies/recording_match.h"

namespace battle::enemies {
namespace {

using platform::Vector3;
using platform::engine::GameObject;
using testing::BattleWorld;

// A thrown object's hook that records what the spawner handed it and
// whether the object was already shown at that moment.
struct ThrownRecorder : platform::engine::Component, IPooledTrap, IPooledBlackHole, IPooledBomb {
  Vector3 target;
  // -1 marks a value the spawner never handed over; a black hole, for example, sets neither field.
  float interpolation = -1, flightTime = -1;
  bool enhanced = false, shownAtSetUp = false;
  int userIndex = -1, calls = 0;
  Vector3 scaleAtSetUp;
  // Active state and scale are captured during the call, because the spawner may still change them
  // afterwards, as it does when it shows a bomb.
  void Record(Vector3 t, int user) {
    target = t;
    userIndex = user;
    shownAtSetUp = gameObject().activeSelf();
    scaleAtSetUp = transform().localScale();
    ++calls;
  }
  void OnTrapSpawn(Vector3 t, float interp, float flight, bool isEnhanced, int user) override {
    Record(t, user);
    interpolation = interp;
    flightTime = flight;
    enhanced = isEnhanced;
  }
  void OnBlackHoleSpawn(Vector3 t, int user) override { Record(t, user); }
  // The path value goes into `interpolation`, so bomb and trap tests read the same field;
  // `flightTime` stays at -1.
  void SetBombPosition(Vector3 p, int user, float pathValue) override {
    Record(p, user);
    interpolation = pathValue;
  }
};

// The maker keeps the pointer, not a copy of the text, so `name` must outlive it; the callers pass
// string literals.
PoolTemplate Thrown(const char* name) {
  return [name](BattleContext&) {
    GameObject* obj = GameObject::Create(name);
    obj->AddComponent<ThrownRecorder>();
    obj->SetActive(false);
    return obj;
  };
}

PoolTemplate Plain(const char* name) {
  return [name](BattleContext&) {
    GameObject* obj = GameObject::Create(name);
    obj->SetActive(false);
    return obj;
  };
}

struct SpawnFront : ::testing::Test {
  BattleWorld w;
  void SetUp() override {
    w.pooler->InitializeDictionary({"Trap", Thrown("Trap"), 2});
    w.pooler->InitializeDictionary({"BlackHole", Thrown("BlackHole"), 1});
    w.pooler->InitializeDictionary({"NukeDukeBomb", Thrown("NukeDukeBomb"), 1});
    // `SpawnCactivistTrap` draws from this pool. Its object has no recorder, which lets a test
    // reach the path where the hook is not found.
    w.pooler->InitializeDictionary({"Blocker", Plain("Blocker"), 1});
  }
  // Dereferences without a check, so pass only objects built by `Thrown`.
  static ThrownRecorder& Hook(GameObject* obj) { return *obj->GetComponent<ThrownRecorder>(); }
};

TEST_F(SpawnFront, TrapLandsJustAboveItsTargetAfterItsFlight) {
  GameObject* obj = w.spawner->SpawnTrap({1, 2, 3}, {5, 0, 0}, 0.25f, 1, true);
  ASSERT_NE(obj, nullptr);
  const ThrownRecorder& t = Hook(obj);
  EXPECT_TRUE(obj->activeSelf());
  // The object stays at its start point because moving it is the hook's work, and the recorder
  // does not move it.
  EXPECT_EQ(obj->transform().position(), (Vector3{1, 2, 3}));
  EXPECT_FLOAT_EQ(t.target.y, 0.001f);
  EXPECT_FLOAT_EQ(t.target.x, 5);
  EXPECT_FLOAT_EQ(t.flightTime, 0.1f);
  EXPECT_FLOAT_EQ(t.interpolation, 0.25f);
  EXPECT_TRUE(t.enhanced);
  EXPECT_EQ(t.userIndex, 1);
}

TEST_F(SpawnFront, BlackHoleOpensSmallAtItsPoint) {
  GameObject* obj = w.spawner->SpawnBlackHole({4, 0, 0}, {4, 0, 0}, 0);
  ASSERT_NE(obj, nullptr);
  // The scale is already 0.1 when the hook runs, so it is set before the call and not after.
  EXPECT_FLOAT_EQ(Hook(obj).scaleAtSetUp.x, 0.1f);
  EXPECT_FLOAT_EQ(obj->transform().localScale().z, 0.1f);
  EXPECT_EQ(Hook(obj).target, (Vector3{4, 0, 0}));
}

TEST_F(SpawnFront, ObjectWithoutItsHookGoesBackAndGivesNothing) {
  EXPECT_EQ(w.spawner->SpawnCactivistTrap({}, {}, 0, 0), nullptr);
  // The object taken for the failed spawn must be back on the free list, or the pool of one would
  // be used up.
  EXPECT_EQ(w.pooler->FreeList("Blocker").size(), 1u);
  EXPECT_TRUE(w.pooler->InUseList("Blocker").empty());
}

TEST_F(SpawnFront, DukeNukeBombLandsAtTheFrontEnemyAndIsPlacedBeforeShown) {
  // No enemy on the side: the start of the trap path.
  GameObject* first = w.spawner->SpawnDukeNukeBomb(0);
  ASSERT_NE(first, nullptr);
  EXPECT_FLOAT_EQ(Hook(first).interpolation, 0);
  EXPECT_EQ(Hook(first).target, w.spawner->userTrapPath[0]);
  // Hidden during set-up and active on return: the bomb gets its position first, so it is not
  // shown at a stale place.
  EXPECT_FALSE(Hook(first).shownAtSetUp);
  EXPECT_TRUE(first->activeSelf());
  // This pool holds a single bomb, so it has to go back before the second spawn below.
  w.pooler->DisableObject(first, true);

  w.Spawn("Monster", 1, 50, 0.1f);
  Enemy* front = w.Spawn("Monster", 1, 50, 0.6f);
  // The enemy at 0.1 was added first. Sorting brings the one at 0.6 to the front, where the
  // spawner looks for its target.
  w.targets->SortLists();
  GameObject* bomb = w.spawner->SpawnDukeNukeBomb(1);
  ASSERT_NE(bomb, nullptr);
  // No time passes between the spawn and this reading, so the bomb must have received the same
  // value.
  const float t = w.targets->EnemyList(1).front().tween.ElapsedPercentage(true);
  EXPECT_EQ(w.targets->EnemyList(1).front().enemy, front);
  EXPECT_GT(t, 0.5f);
  EXPECT_FLOAT_EQ(Hook(bomb).interpolation, t);
  const Vector3 expected = w.spawner->GetThrowableTargetPosition(1, t);
  EXPECT_NEAR(Hook(bomb).target.x, expected.x, 1e-4);
  EXPECT_NEAR(Hook(bomb).target.z, expected.z, 1e-4);
  EXPECT_EQ(Hook(bomb).userIndex, 1);
}

TEST_F(SpawnFront, BombsAreTakenOnlyOnTheServer) {
  // A client that is not the server.
  w.context.role = {false, true};
  EXPECT_EQ(w.spawner->SpawnDukeNukeBomb(0), nullptr);
  EXPECT_EQ(w.spawner->SpawnJokerBomb({}), nullptr);
  EXPECT_EQ(w.pooler->FreeCount("NukeDukeBomb"), 1u);
}

TEST_F(SpawnFront, HeartReturnsOnceWhenItsParticlesStopOnEveryUse) {
  w.pooler->InitializeDictionary({"SleepingBeautyHeart",
                                  [](BattleContext&) {
                                    GameObject* obj = GameObject::Create("SleepingBeautyHeart");
                                    obj->AddComponent<platform::anim::ParticleEffect>()->duration = 1;
                                    obj->SetActive(false);
                                    return obj;
                                  },
                                  1});
  int stops = 0;
  for (int use = 0; use < 3; ++use) {
    w.spawner->SpawnSleepingBeautyHeart({2, 0, 0});
    ASSERT_EQ(w.pooler->InUseList("SleepingBeautyHeart").size(), 1u) << use;
    GameObject* heart = w.pooler->InUseList("SleepingBeautyHeart").front();
    EXPECT_EQ(heart->transform().position(), (Vector3{2, 2.5f, 0}));
    auto* particles = heart->GetComponent<platform::anim::ParticleEffect>();
    // The same particle object serves all three uses, so the probe is removed after each run. Left
    // in place, the probes would count 1, 2 and 3 stops, 6 in total instead of 3.
    const int probe = particles->AddStoppedListener([&] { ++stops; });
    // Just past the effect's duration of 1, so the particles have stopped by themselves.
    w.Run(1.1f);
    particles->RemoveStoppedListener(probe);
    EXPECT_TRUE(w.pooler->InUseList("SleepingBeautyHeart").empty()) << use;
    EXPECT_EQ(w.pooler->FreeList("SleepingBeautyHeart").size(), 1u) << use;
    EXPECT_FALSE(heart->activeSelf());
  }
  EXPECT_EQ(stops, 3);
}

TEST_F(SpawnFront, SleepingBeautyEffectSitsAboveTheModel) {
  w.pooler->InitializeDictionary({"SleepingBeautyEffect", Plain("SleepingBeautyEffect"), 1});
  GameObject* model = GameObject::Create("model");
  model->transform().SetPosition({3, 0, 1});
  GameObject* fx = w.spawner->SpawnSleepingBeautyEffect(model->transform());
  ASSERT_NE(fx, nullptr);
  EXPECT_EQ(fx->transform().parent(), &model->transform());
  // This is the world position: the model's own place raised by 2.5, even though the effect is now
  // its child.
  EXPECT_EQ(fx->transform().position(), (Vector3{3, 2.5f, 1}));
}

TEST(DamageNumbers, OffNothingTakenAndThe241stSitsWithTheFirst) {
  BattleWorld w;
  GameObject* enemy = GameObject::Create("enemy");
  // With damage numbers off, nothing is spawned and the shared height offset does not move.
  EXPECT_EQ(w.spawner->SpawnDamageValue(enemy->transform(), false, false, false), nullptr);
  EXPECT_FLOAT_EQ(w.pooler->damageValueOffset, 0.01f);
  w.match.damageNumbers = true;
  std::vector<float> heights;
  for (int i = 0; i < 241; ++i) {
    GameObject* n = w.spawner->SpawnDamageValue(enemy->transform(), i == 0, false, false);
    ASSERT_NE(n, nullptr);
    heights.push_back(n->transform().position().y);
  }
  EXPECT_NEAR(heights[0], 8.02f, 1e-4);
  // Heights repeat after 240 numbers. The first sits at 8.02, the 240th is back at 8.01, and the
  // 241st lands at 8.02 again.
  EXPECT_NEAR(heights[240], heights[0], 1e-4);
  EXPECT_NEAR(heights[239], 8.01f, 1e-4);
}

}  // namespace
}  // namespace battle::enemies
