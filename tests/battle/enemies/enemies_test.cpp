#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>

#include "battle/units/faction_skills.h"
#include "platform/base/log.h"
#include "battle/units/unit_manager.h"
#include "tests/support/enemies/recording_match.h"

namespace battle::enemies {
namespace {

using testing::BattleWorld;

TEST(EnemyPath, PvpEnemyFinishesAtItsPathTimeAndCostsLivesOnce) {
  BattleWorld w;
  Enemy* e = w.Spawn("Monster", 0, 100);
  ASSERT_NE(e, nullptr);
  // A PvP walk, its legs and bends, lasts 4.25 thirds of the path time.
  const float walk = e->PathDuration() / 3 * 4.25f;
  w.Run(walk - 0.1f);
  EXPECT_TRUE(e->IsAlive);
  w.Run(0.2f);
  EXPECT_FALSE(e->IsAlive);
  ASSERT_EQ(w.match.finished.size(), 1u);
  EXPECT_EQ(w.match.finished[0], std::make_pair(0, 1));
  EXPECT_EQ(w.targets->EnemyNumber(0), 0);
  EXPECT_FALSE(e->Finish());
  // Back in its pool 0.1 s later.
  w.Run(0.2f);
  EXPECT_FALSE(e->gameObject().activeSelf());
}

TEST(EnemyPath, CoopPathTakesItsOwnTime) {
  BattleWorld w;
  Enemy* e = w.pooler->SpawnEnemy("Monster", {}, 1, 0, 0, true, 100, w.spawner->userPath,
                                  w.spawner->userRotationRightPath, w.spawner->userRotationDownPath, false, 1, 0,
                                  false, false);
  w.targets->SubscribeEnemy(*e);
  w.Run(19.8f);
  EXPECT_TRUE(e->IsAlive);
  w.Run(0.2f);
  EXPECT_FALSE(e->IsAlive);
}

TEST(EnemyPath, FastFeetSpeedsEachSideByTheOtherPlayersFactionUnits) {
  // Type 1, amount 10: player 0 has one faction card, player 1 two, so
  // player 0's enemies run 1.2 times as fast and player 1's 1.1 times.
  units::FactionSkillData skill;
  skill.behaviour = core::FactionSkillType::FastFeet;
  skill.pvpSkillValues.values = {{1, 10}};
  auto factionOf = [](int kind) { return kind == 1 || kind == 2 ? std::string("red") : std::string("blue"); };
  std::array<units::BattleDeckElement, 5> user{}, opponent{};
  for (int i = 0; i < 5; ++i) {
    user[i].index = i == 0 ? 1 : 10 + i;
    opponent[i].index = i < 2 ? i + 1 : 10 + i;
  }
  struct Case {
    int trophies;  // of the first player; below 200 no skill applies
    int side;
    float factor;
  };
  for (const Case& c : {Case{200, 0, 1.2f}, Case{200, 1, 1.1f}, Case{199, 0, 1.0f}, Case{199, 1, 1.0f}}) {
    units::FactionSkillHelper helper(units::FactionConfig{0, 0, "red", "skill", true}, skill, factionOf);
    helper.SetUnitCounts(user, opponent);
    helper.InitializeFactionEligibleServer(c.trophies);
    BattleWorld w;
    w.context.factionSkills = &helper;
    Enemy* e = w.Spawn("Monster", c.side, 100);
    ASSERT_NE(e, nullptr);
    const float plain = e->pathDuration;
    EXPECT_FLOAT_EQ(e->PathDuration(), plain / c.factor) << c.trophies << " side " << c.side;
    // The walk (4.25 thirds of the path duration) ends that much sooner.
    w.Run(plain * 4.25f / 3 / c.factor - 0.1f);
    EXPECT_TRUE(e->IsAlive) << c.trophies << " side " << c.side;
    w.Run(0.2f);
    EXPECT_FALSE(e->IsAlive) << c.trophies << " side " << c.side;
  }
}

TEST(EnemyPath, DestroyIsIdempotent) {
  BattleWorld w;
  Enemy* e = w.Spawn("Monster", 0, 100);
  int deaths = 0;
  e->OnDestroyed.Subscribe([&](int, Enemy*) { ++deaths; });
  EXPECT_TRUE(e->Destroy("x", 1, {}));
  EXPECT_FALSE(e->Destroy("x", 1, {}));
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(w.network.Count(EnemyRpc::DestroyOnClient), 1);
}

TEST(EnemyIds, SidesCountApartAndWrapWithinTheirRange) {
  BattleWorld w;
  EXPECT_EQ(w.pooler->CreateEnemyID(1, 0), 1);
  EXPECT_EQ(w.pooler->CreateEnemyID(0, 0), -1);
  EXPECT_EQ(w.pooler->CreateEnemyID(1, 0), 2);
  EXPECT_EQ(w.pooler->CreateEnemyID(0, 7), 7);
  w.pooler->lastEnemyIDs = {INT16_MAX, -INT16_MAX};
  EXPECT_EQ(w.pooler->CreateEnemyID(0, 0), 1);
  EXPECT_EQ(w.pooler->CreateEnemyID(1, 0), -1);
}

TEST(EnemyIds, SkipLiveEnemiesOfEveryEnemyTagAndFreeTheirIdsAtDeath) {
  BattleWorld w;
  Enemy* monster = w.Spawn("Monster", 0, 100);
  Enemy* fast = w.Spawn("FastMonster", 0, 100);
  Enemy* boss = w.Spawn("Boss", 0, 100);
  ASSERT_TRUE(monster && fast && boss);
  EXPECT_EQ(std::vector<int>({monster->enemyID, fast->enemyID, boss->enemyID}), std::vector<int>({1, 2, 3}));
  w.pooler->lastEnemyIDs[0] = 0;
  EXPECT_EQ(w.pooler->CreateEnemyID(0, 0), 4) << "ids of live enemies, whatever their pool, are skipped";
  EXPECT_TRUE(fast->Destroy("x", 1, {}));
  w.Run(0.1f);
  w.pooler->lastEnemyIDs[0] = 0;
  EXPECT_EQ(w.pooler->CreateEnemyID(0, 0), 2) << "a dead enemy's id is free again";
  // An enemy taken from the pool again holds its new id.
  Enemy* again = w.Spawn("FastMonster", 0, 100);
  ASSERT_TRUE(again);
  w.pooler->lastEnemyIDs[0] = again->enemyID - 1;
  EXPECT_EQ(w.pooler->CreateEnemyID(0, 0), again->enemyID + 1);
}

TEST(Pools, EffectPoolReusesOldestAndEnemyPoolGrows) {
  BattleWorld w(2);
  auto* a = w.pooler->GetObjectFromDictionary("DamageValue");
  auto* b = w.pooler->GetObjectFromDictionary("DamageValue");
  auto* c = w.pooler->GetObjectFromDictionary("DamageValue");
  EXPECT_EQ(c, a);
  EXPECT_EQ(w.pooler->InUseList("DamageValue"), (std::vector<platform::engine::GameObject*>{b, a}));
  // A second return never files an object twice.
  w.pooler->DisableObject(b, false);
  w.pooler->DisableObject(b, false);
  EXPECT_EQ(w.pooler->FreeList("DamageValue").size(), 1u);
  // Growing is how a busy wave is met: no warning for it.
  int warnings = 0;
  const int listener = platform::log::AddListener([&](platform::log::Level level, std::string_view) {
    warnings += level >= platform::log::Level::Warn;
  });
  Enemy* e1 = w.Spawn("Monster", 0, 10);
  Enemy* e2 = w.Spawn("Monster", 0, 10);
  Enemy* e3 = w.Spawn("Monster", 0, 10);
  platform::log::RemoveListener(listener);
  EXPECT_NE(e3, e1);
  EXPECT_NE(e3, e2);
  EXPECT_TRUE(e1->IsAlive && e2->IsAlive && e3->IsAlive);
  EXPECT_EQ(warnings, 0);
}

TEST(Pools, ARestartedPoolerWorksFromItsNewListsAndLateTagsJoinThem) {
  BattleWorld w(2);
  platform::engine::GameObject* oldEffect = w.pooler->TakeLiteral("DamageValue");
  ASSERT_TRUE(oldEffect);
  w.pooler->OnStartServer();  // every list made anew
  // A literal's take finds the new lists, not the ones it found before.
  platform::engine::GameObject* effect = w.pooler->TakeLiteral("DamageValue");
  ASSERT_TRUE(effect);
  EXPECT_NE(effect, oldEffect);
  EXPECT_EQ(w.pooler->InUseList("DamageValue"), (std::vector<platform::engine::GameObject*>{effect}));
  EXPECT_EQ(w.pooler->TakeLiteral("NoSuchTag"), nullptr);
  Enemy* a = w.Spawn("Monster", 0, 10);
  ASSERT_TRUE(a);
  EXPECT_EQ(w.pooler->InUseList("Monster"), (std::vector<platform::engine::GameObject*>{&a->gameObject()}));
  EXPECT_EQ(w.pooler->FreeCount("Monster"), 1u);
  w.pooler->lastEnemyIDs[0] = a->enemyID - 1;
  EXPECT_EQ(w.pooler->CreateEnemyID(0, 0), a->enemyID + 1) << "the live enemy of the new list is skipped";
  w.pooler->DisableObject(&a->gameObject(), true);
  EXPECT_TRUE(w.pooler->InUseList("Monster").empty());
  EXPECT_EQ(w.pooler->FreeList("Monster").back(), &a->gameObject());
  // A tag unknown to the start profiles: an error and nothing, every time.
  EXPECT_EQ(w.pooler->GetObjectFromDictionary("NoSuchTag"), nullptr);
  EXPECT_EQ(w.pooler->GetObjectFromDictionary("NoSuchTag"), nullptr);
}

// An instance is made when first taken, and is then called where one made
// with its pool would have been: before what was made after the pool was
// set up. Taken again once given back, it is the same object, after the
// pool's instances never taken.
TEST(Pools, AnInstanceMadeOnItsFirstTakeIsCalledInThePoolsPlace) {
  BattleWorld w(2);
  struct Later : platform::engine::Behaviour {
    const platform::engine::Behaviour* watched = nullptr;
    bool watchedWasPassed = false;
    void Update() override {
      watchedWasPassed = watched && watched->updatePassFrame() == runtime().time().frameCount();
    }
  };
  auto* later = platform::engine::GameObject::Create("later")->AddComponent<Later>();
  EXPECT_TRUE(w.pooler->FreeList("Monster").empty()) << "none is made before it is taken";
  Enemy* first = w.Spawn("Monster", 0, 100);
  ASSERT_TRUE(first);
  later->watched = first;
  w.Run(0.1f);
  EXPECT_TRUE(later->watchedWasPassed) << "the update pass reaches the enemy before the behaviour made after it";
  w.pooler->DisableObject(&first->gameObject(), true);
  EXPECT_EQ(w.pooler->FreeList("Monster"), (std::vector<platform::engine::GameObject*>{&first->gameObject()}));
  Enemy* second = w.Spawn("Monster", 0, 100);
  ASSERT_TRUE(second);
  EXPECT_NE(second, first) << "the instance never taken comes before the one given back";
  later->watched = second;
  w.Run(0.1f);
  EXPECT_TRUE(later->watchedWasPassed);
  EXPECT_EQ(w.Spawn("Monster", 0, 100), first);
}

TEST(Pools, NetworkedTagsAreEmptyOnAClient) {
  BattleWorld w;
  w.context.role = {false, true};
  ObjectPooler* client = w.pooler->gameObject().AddComponent<ObjectPooler>(&w.context);
  client->basicPoolProfile = w.pooler->basicPoolProfile;
  client->OnStartClient();
  EXPECT_EQ(client->FreeCount("Monster"), 0u);
  EXPECT_EQ(client->FreeCount("Bullet"), 2u);
}

TEST(TargetLists, QueriesAndFallbacks) {
  BattleWorld w;
  Enemy* a = w.Spawn("Monster", 0, 50, 0.5f);
  Enemy* b = w.Spawn("Monster", 0, 50, 0.1f);
  w.targets->SortLists();
  EXPECT_EQ(w.targets->FirstChainTargets(0, 4), (std::vector<Enemy*>{a, b, b, b}));
  EXPECT_EQ(w.targets->FirstTargets(0, 4), (std::vector<Enemy*>{a, b}));
  EXPECT_EQ(w.targets->StrongestTarget(0), a);  // tie keeps the earlier
  a->PoisonEffect(1, 0, false, -1, "", 1, 0, 0);
  b->PoisonEffect(1, 0, false, -1, "", 1, 0, 0);
  EXPECT_EQ(w.targets->UnpoisoneRandomTarget(0), nullptr);
  EXPECT_EQ(w.targets->UnpoisoneFirstTarget(0, 0), a);
  EXPECT_EQ(w.targets->GetTargetWithSpecificID(0, b->enemyID), b);
  EXPECT_TRUE(w.targets->FirstChainTargets(1, 3).empty());
}

namespace {
bool Lists(const ActiveTargets::List& list, const Enemy* e) {
  return std::any_of(list.begin(), list.end(), [&](const EnemyEntry& x) { return x.enemy == e; });
}
}  // namespace

TEST(TargetLists, HearAnEnemyWhileSubscribedBeforeItsEventsHandlersAndAgainInItsNextLife) {
  BattleWorld w(1);
  Enemy* a = w.Spawn("Monster", 0, 50);
  Enemy* b = w.Spawn("Monster", 0, 50);
  ASSERT_TRUE(a && b && a != b);
  ASSERT_TRUE(Lists(w.targets->UnpoisonedList(0), a) && Lists(w.targets->EnemyList(0), b));
  // Unsubscribed, b's statuses and death reach its handlers but not the lists.
  w.targets->UnsubscribeEnemy(*b);
  b->PoisonEffect(1, 0, false, -1, "", 1, 0, 0);
  EXPECT_TRUE(Lists(w.targets->UnpoisonedList(0), b));
  int bDeaths = 0;
  b->OnDestroyed.Subscribe([&](int, Enemy*) { ++bDeaths; });
  EXPECT_TRUE(b->Destroy("x", 1, {}));
  EXPECT_EQ(bDeaths, 1);
  EXPECT_TRUE(Lists(w.targets->EnemyList(0), b));
  w.targets->RemoveEnemy(0, b);
  // Subscribed, a is heard, and the lists have changed when its handlers run.
  a->PoisonEffect(1, 0, false, -1, "", 1, 0, 0);
  EXPECT_FALSE(Lists(w.targets->UnpoisonedList(0), a));
  int listedAtDeath = -1;
  a->OnDestroyed.Subscribe([&](int, Enemy*) { listedAtDeath = w.targets->EnemyNumber(0); });
  EXPECT_TRUE(a->Destroy("x", 1, {}));
  EXPECT_EQ(listedAtDeath, 0);
  // Back from its pool, the same object is listed and heard again; the
  // previous life's unsubscription does not carry over.
  w.Run(0.2f);
  Enemy* again = w.Spawn("Monster", 0, 50);
  ASSERT_TRUE(again == a || again == b);
  ASSERT_TRUE(Lists(w.targets->EnemyList(0), again));
  again->PoisonEffect(1, 0, false, -1, "", 1, 0, 0);
  EXPECT_FALSE(Lists(w.targets->UnpoisonedList(0), again));
  EXPECT_TRUE(again->Destroy("x", 1, {}));
  EXPECT_EQ(w.targets->EnemyNumber(0), 0);
}

TEST(TargetLists, CoopStatusesLeaveBothSidesLists) {
  BattleWorld w;
  w.match.coop = true;
  Enemy* e = w.Spawn("Monster", 0, 50);
  ASSERT_TRUE(e);
  w.targets->AddEnemyToOpponentLists(0, e->Entry());
  ASSERT_TRUE(Lists(w.targets->UnpoisonedList(1), e) && Lists(w.targets->SlowableList(1), e));
  e->PoisonEffect(1, 0, false, -1, "", 1, 0, 0);
  EXPECT_FALSE(Lists(w.targets->UnpoisonedList(0), e));
  EXPECT_FALSE(Lists(w.targets->UnpoisonedList(1), e));
  e->SlowEffect(40, 5);
  EXPECT_FALSE(Lists(w.targets->SlowableList(0), e));
  EXPECT_FALSE(Lists(w.targets->SlowableList(1), e));
  EXPECT_TRUE(Lists(w.targets->EnemyList(1), e));
  e->Clear();
  // A cleared enemy is no longer heard: its death leaves the lists alone.
  e->IsAlive = true;
  EXPECT_TRUE(e->Destroy("x", 1, {}));
  EXPECT_TRUE(Lists(w.targets->EnemyList(0), e));
}

TEST(TargetLists, SortsOnlyEveryIntervalFrameWhilePlaying) {
  BattleWorld w;
  Enemy* back = w.Spawn("Monster", 0, 50, 0.1f);
  Enemy* front = w.Spawn("Monster", 0, 50, 0.6f);
  w.match.playing = false;
  w.Run(1.0f);
  EXPECT_EQ(w.targets->FirstTarget(0), back);
  w.match.playing = true;
  while (w.runtime.time().frameCount() % 20 != 19) w.runtime.Step(0.02f);
  EXPECT_EQ(w.targets->FirstTarget(0), back);
  w.runtime.Step(0.02f);
  EXPECT_EQ(w.targets->FirstTarget(0), front);
}

TEST(TargetLists, MergeQueuesFoldsLeftoverHealth) {
  BattleWorld w;
  w.Spawn("Monster", 0, 50);
  Enemy* zero = w.Spawn("Monster", 0, 10);
  zero->health = 0;
  EXPECT_EQ(w.targets->MergeQueues(), (std::array<int, 2>{50, 0}));
  EXPECT_FALSE(w.targets->TargetExist(0));
}

TEST(Spawner, CooldownsBlendFromStartToEnd) {
  SpawnStream s;
  s.startCooldowns = {10};
  s.endCooldowns = {8};
  s.SetWave(0, 95, true);
  std::vector<float> seen;
  for (int i = 0; i < 13; ++i) {
    s.Advance();
    seen.push_back(s.spawnCooldown);
  }
  EXPECT_FLOAT_EQ(seen[0], 10);
  EXPECT_FLOAT_EQ(seen[1], 9.8f);
  EXPECT_FLOAT_EQ(seen[2], 9.6f);
  EXPECT_NEAR(seen.back(), 8, 1e-4);
  // A wave beyond the arrays uses their last element.
  s.startCooldowns = {10, 9, 8, 7, 6};
  s.endCooldowns = {5, 5, 5, 5, 4};
  s.SetWave(7, 95, true);
  EXPECT_FLOAT_EQ(s.cooldownMax, 6);
  EXPECT_FLOAT_EQ(s.cooldownMin, 4);
}

TEST(Spawner, QueueSpacesMobsHalfASecondApart) {
  BattleWorld w;
  w.spawner->IsSpawnerActive = true;
  w.Run(1.0f);
  w.spawner->QueueMob(0);
  w.spawner->QueueMob(0);
  EXPECT_EQ(w.targets->EnemyNumber(0), 1);
  w.Run(0.46f);
  EXPECT_EQ(w.targets->EnemyNumber(0), 1);
  w.Run(0.06f);
  EXPECT_EQ(w.targets->EnemyNumber(0), 2);
}

TEST(Spawner, HealthSaturatesInsteadOfWrapping) {
  BattleWorld w;
  w.spawner->waveFactor = 2;
  w.spawner->Wave = 18;
  w.spawner->SetWaveFactor();
  EXPECT_EQ(w.spawner->H(12000), INT32_MAX);
  EXPECT_EQ(SaturatingTruncate(std::numeric_limits<double>::infinity()), INT32_MAX);
  EXPECT_EQ(SaturatingTruncate(std::nan("")), 0);
  w.spawner->Wave = 0;
  w.spawner->SetWaveFactor();
  w.spawner->trojanMobHealthFactor = 0.25f;
  w.spawner->mob.currentHealth = 150;
  EXPECT_EQ(w.spawner->SpawnMob(0, true, true, 0)->health, 37);
}

TEST(Spawner, PathPositionStaysOnThePath) {
  BattleWorld w;
  const auto& p = w.spawner->userTrapPath;
  EXPECT_EQ(w.spawner->GetPathPosition(p, 0), p[0]);
  EXPECT_NEAR((w.spawner->GetPathPosition(p, 1) - p[3]).magnitude(), 0, 1e-4);
  EXPECT_NEAR((w.spawner->GetPathPosition(p, 5) - p[3]).magnitude(), 0, 1e-4);
}

TEST(DamageIntake, BotHandicapHelpsOnlyAPersonAgainstTheBot) {
  // bot: a bot plays player 1; person: a person plays player 0.
  struct Case { bool bot; bool person; int side; int trophies; int hit; int expected; };
  for (Case c : {Case{true, true, 1, 99, 10, 6}, Case{true, true, 1, 99, 2, 0}, Case{true, true, 1, 150, 10, 8},
                 Case{true, true, 1, 200, 10, 10}, Case{true, true, 0, 50, 10, 10},
                 Case{true, false, 1, 50, 10, 10},  // two bots: no handicap
                 Case{false, true, 1, 50, 10, 10}}) {  // two persons
    BattleWorld w;
    w.match.bot = c.bot;
    w.match.firstIsPerson = c.person;
    w.match.trophies = c.trophies;
    Enemy* e = w.Spawn("Monster", c.side, 1000);
    EXPECT_EQ(e->UpdateHealth(c.hit, c.side, false, true, -1, "u", false, false, 0, 0, 0, false), c.expected)
        << c.bot << c.person << " side " << c.side << " " << c.trophies << " " << c.hit;
  }
}

TEST(DamageIntake, CriticalsIncreaseAndOverkill) {
  BattleWorld w;
  Enemy* e = w.Spawn("Monster", 0, 100);
  EXPECT_EQ(e->UpdateHealth(41, 0, true, true, -1, "u", false, false, 0, 0, 0, false), 61);
  EXPECT_EQ(e->health, 39);
  Enemy* f = w.Spawn("Monster", 0, 45);
  f->IncreasedDamageTakenPercentage(0, "breaker", 20);
  w.match.extras.clear();
  EXPECT_EQ(f->UpdateHealth(41, 0, false, true, -1, "u", false, false, 0, 0, 0, false), 45);
  ASSERT_GE(w.match.extras.size(), 2u);  // then the kill itself
  EXPECT_EQ(std::get<2>(w.match.extras[0]), 4);
  EXPECT_EQ(std::get<2>(w.match.extras[1]), 8);
  EXPECT_FALSE(f->IsAlive);
}

TEST(DamageIntake, HacksHealCappedAndPartially) {
  BattleWorld w;
  Enemy* e = w.Spawn("Monster", 0, 100);
  e->health = 90;
  EXPECT_EQ(e->UpdateHealth(30, 0, false, true, -1, "u", true, false, 0, 0, 0, false), 10);
  EXPECT_EQ(e->health, 100);
  e->health = 50;
  w.random.chances = {true};
  EXPECT_EQ(e->UpdateHealth(30, 0, false, true, 3, "u", true, false, 50, 100, -4, false), 15);
  EXPECT_EQ(e->health, 65);
  w.random.chances = {false};
  EXPECT_EQ(e->UpdateHealth(30, 0, false, true, 3, "u", true, false, 50, 100, -4, false), 30);
  EXPECT_EQ(e->health, 35);
}

TEST(DamageIntake, ExecutionThresholds) {
  BattleWorld w;
  Enemy* a = w.Spawn("Monster", 0, 1000);
  a->health = 251;
  EXPECT_FALSE(a->CheckExecutionEffect(25, "x", 0));
  a->health = 250;
  EXPECT_TRUE(a->CheckExecutionEffect(25, "x", 0));
  Enemy* m = w.Spawn("MiniBoss", 0, 1000);
  m->health = 100;
  EXPECT_FALSE(m->CheckExecutionEffect(19, "x", 0));
  EXPECT_TRUE(m->CheckExecutionEffect(20, "x", 0));
  Enemy* f = w.Spawn("FastMonster", 0, 1000);
  f->health = 10;
  EXPECT_FALSE(f->CheckExecutionEffect(100, "x", 0));
}

TEST(Statuses, SlowCapMagnetAndSpeedUpTimers) {
  BattleWorld w;
  Enemy* e = w.Spawn("Monster", 0, 1000);
  int maxed = 0;
  e->OnMaxSlowed.Subscribe([&](int, Enemy*) { ++maxed; });
  e->SlowEffect(25, 5);
  e->SlowEffect(25, 5);
  EXPECT_FLOAT_EQ(e->Timescale().CurrentSlowValue(), 1);
  EXPECT_FLOAT_EQ(e->TweenTimeScale(), 0.6f);
  e->GetMagneted(30);
  EXPECT_FLOAT_EQ(e->TweenTimeScale(), 0.6f);
  EXPECT_EQ(maxed, 1);
  Enemy* s = w.Spawn("Monster", 0, 1000);
  s->SpeedupEffect(2, 50);
  EXPECT_FLOAT_EQ(s->TweenTimeScale(), 1.5f);
  w.Run(1.0f);
  s->SpeedupEffect(2, 50);  // the first timer must not cut this one short
  w.Run(1.5f);
  EXPECT_FLOAT_EQ(s->TweenTimeScale(), 1.5f);
  w.Run(0.6f);
  EXPECT_FLOAT_EQ(s->TweenTimeScale(), 1.0f);
}

TEST(Statuses, LongerBlockStandsAndCreditsTheDifference) {
  BattleWorld w;
  Enemy* e = w.Spawn("Monster", 0, 1000);
  e->GetStunnedForDuration(0, 3, false, "stunner");
  w.Run(2.0f);
  w.match.extras.clear();
  e->GetStunnedForDuration(0, 0.5f, false, "stunner");
  EXPECT_TRUE(w.match.extras.empty());
  e->GetStunnedForDuration(0, 4, false, "stunner");
  ASSERT_EQ(w.match.extras.size(), 1u);
  EXPECT_NEAR(std::get<2>(w.match.extras[0]), 3, 0.05);
  e->UnBlockEnemy();  // only a cactivist hold ends early
  EXPECT_TRUE(e->IsBlocked());
}

// A storm that freezes for about as long as it waits between storms: a
// freeze lands only once the one before has held its enemy and let it walk
// as long again, a boss too; a longer freeze does not stretch a running one,
// and stuns are not held back.
TEST(Statuses, FreezesHoldAnEnemyAtMostHalfTheTime) {
  for (const char* kind : {"Monster", "Boss"}) {
    BattleWorld w;
    Enemy* e = w.Spawn(kind, 0, 100000);
    ASSERT_TRUE(e) << kind;
    // A 2 s freeze every 2.1 s: every second storm lands.
    for (int storm = 0; storm < 10; ++storm) {
      e->GetFrozenForDuration(0, 2, false, "blizzard");
      EXPECT_EQ(e->IsBlocked(), storm % 2 == 0) << kind << ", storm " << storm;
      w.Run(2.1f);
    }

    e->GetFrozenForDuration(0, 2, false, "blizzard");
    ASSERT_TRUE(e->IsBlocked()) << kind;
    w.Run(1.0f);
    e->GetFrozenForDuration(0, 5, false, "blizzard");
    w.Run(1.1f);
    EXPECT_FALSE(e->IsBlocked()) << kind << ": a freeze stretched the running one";
    e->GetStunnedForDuration(0, 0.5f, false, "stunner");
    EXPECT_TRUE(e->IsBlocked()) << kind;
  }
}

TEST(Statuses, TheTimersOfAnEndedLifeNeverReachThePooledEnemysNextLife) {
  BattleWorld w(1);
  Enemy* e = w.Spawn("Monster", 0, 1000);
  ASSERT_TRUE(e);
  const uint32_t firstLife = e->Life();
  // Stunned for 5 s and feared for 1 s, then killed at once.
  e->GetStunnedForDuration(0, 5, false, "stunner");
  e->FearEffect(1);
  EXPECT_TRUE(e->Destroy("x", 1, {}));
  w.Run(0.2f);
  Enemy* again = w.Spawn("Monster", 0, 1000);
  ASSERT_EQ(again, e) << "a pool of one gives the same object back";
  EXPECT_NE(again->Life(), firstLife);
  EXPECT_FALSE(again->IsBlocked());
  // The new life's own short stun holds it and is credited in full.
  w.match.extras.clear();
  again->GetStunnedForDuration(0, 0.5f, false, "stunner");
  ASSERT_EQ(w.match.extras.size(), 1u);
  EXPECT_NEAR(std::get<2>(w.match.extras[0]), 0.5f, 1e-6);
  w.Run(0.6f);
  EXPECT_FALSE(again->IsBlocked());
  // Its own fear runs its whole time: the first life's 1 s timer is gone.
  again->FearEffect(2);
  w.Run(1.0f);
  EXPECT_TRUE(again->isFeared);
  w.Run(1.1f);
  EXPECT_FALSE(again->isFeared);
}

TEST(Statuses, PoisonAndCactivistTickOnTheirOwnIntervals) {
  BattleWorld w;
  Enemy* e = w.Spawn("Monster", 0, 10000);
  e->PoisonEffect(10, 0, false, -1, "p", 1.0f, 0, 0);
  e->CactivistEffect(1, 0, false, -1, "c", 0.5f, 0, 0);
  w.runtime.Step(0.02f);
  EXPECT_EQ(e->health, 9999);  // cactivist ticks at once, poison one interval later
  w.Run(1.0f);
  EXPECT_EQ(e->health, 9999 - 10 - 2);
}

// A server's enemy without a status leaves the update pass after its first
// frame; a status started later must tick exactly as on an enemy that had it
// from its spawn, in this life and after one that ended.
TEST(Statuses, AStatusStartedOnAnIdleEnemyTicksAsOnAFreshOne) {
  struct Case {
    const char* name;
    std::function<void(Enemy&)> start;
    float seconds;
  };
  const Case cases[] = {
      {"poison", [](Enemy& e) { e.PoisonEffect(10, 0, false, -1, "p", 1.0f, 0, 0); }, 2.5f},
      {"cactivist", [](Enemy& e) { e.CactivistEffect(1, 0, false, -1, "c", 0.5f, 0, 0); }, 1.2f},
      {"burn", [](Enemy& e) { e.BurnEffect(5, 0.5f, 0, "b"); }, 1.2f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BattleWorld w;
    Enemy* idle = w.Spawn("Monster", 0, 10000);
    ASSERT_TRUE(idle);
    w.Run(0.5f);
    Enemy* fresh = w.Spawn("Monster", 0, 10000);
    ASSERT_TRUE(fresh);
    c.start(*idle);
    c.start(*fresh);
    w.Run(c.seconds);
    EXPECT_LT(idle->health, 10000);
    EXPECT_EQ(idle->health, fresh->health);
  }
  // A burn that stopped leaves the enemy idle again; the next one ticks.
  BattleWorld w(1);
  Enemy* e = w.Spawn("Monster", 0, 10000);
  ASSERT_TRUE(e);
  e->BurnEffect(5, 0.5f, 0, "b");
  w.Run(0.6f);
  EXPECT_EQ(e->health, 10000 - 5);
  e->StopBurnEffect();
  w.Run(0.6f);
  EXPECT_EQ(e->health, 10000 - 5);
  e->BurnEffect(5, 0.5f, 0, "b");
  w.Run(0.6f);
  EXPECT_EQ(e->health, 10000 - 10);
  // Poisoned in its next life, after idle frames, the pooled enemy ticks.
  EXPECT_TRUE(e->Destroy("x", 1, {}));
  w.Run(0.2f);
  Enemy* again = w.Spawn("Monster", 0, 10000);
  ASSERT_EQ(again, e);
  w.Run(0.5f);
  again->CactivistEffect(1, 0, false, -1, "c", 0.5f, 0, 0);
  w.runtime.Step(0.02f);
  EXPECT_EQ(again->health, 10000 - 1);
}

// The statuses' timers, burn values and hack chances live in a part made at
// an enemy's first status and kept by the pooled object: a life after one
// that took every status ticks as an enemy's that never took any.
TEST(Statuses, ALifeAfterAStatusedOneTicksAsANeverStatusedEnemy) {
  struct Case {
    const char* name;
    std::function<void(Enemy&)> start;
    float seconds;
  };
  const auto everything = [](Enemy& e) {
    e.PoisonEffect(7, 0, false, 3, "p0", 0.3f, 0.5f, 100);
    e.CactivistEffect(3, 0, false, 4, "c0", 0.2f, 0.5f, 100);
    e.BurnEffect(40, 0.1f, 0, "b0");
    e.GetInfected(9, 3, 0.4f, 0, "g0", false, 5, 0.5f, 100);
  };
  const Case cases[] = {
      {"poison", [](Enemy& e) { e.PoisonEffect(10, 0, false, -1, "p", 1.0f, 0, 0); }, 1.9f},
      {"cactivist", [](Enemy& e) { e.CactivistEffect(1, 0, false, -1, "c", 0.5f, 0, 0); }, 1.2f},
      {"burn", [](Enemy& e) { e.BurnEffect(5, 0.5f, 0, "b"); }, 1.2f},
  };
  // The health the status leaves after its time, on a pool of one's second
  // life; the first took every status first, or none.
  const auto healthAfter = [&](const Case& c, bool statusedBefore) {
    BattleWorld w(1);
    Enemy* e = w.Spawn("Monster", 0, 100000);
    if (!e) return -1;
    if (statusedBefore) everything(*e);
    w.Run(0.5f);
    if (statusedBefore) {
      EXPECT_LT(e->health, 100000);
    }
    EXPECT_TRUE(e->Destroy("x", 1, {}));
    w.Run(0.2f);
    Enemy* again = w.Spawn("Monster", 0, 10000);
    EXPECT_EQ(again, e) << "a pool of one gives the same object back";
    if (again != e) return -1;
    EXPECT_FALSE(again->isPoisoned || again->isCactivisted || again->isBurning || again->isInfected);
    w.Run(0.5f);
    c.start(*again);
    w.Run(c.seconds);
    return again->health;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int fresh = healthAfter(c, false);
    EXPECT_LT(fresh, 10000);
    EXPECT_GT(fresh, 0);
    EXPECT_EQ(healthAfter(c, true), fresh);
  }
}

TEST(Kinds, GraveyardMiniBossIgnoresStatusesAndTargetingPassesOver) {
  BattleWorld w;
  auto* m = static_cast<MiniBoss*>(w.Spawn("MiniBoss", 0, 1000));
  Enemy* mob = w.Spawn("Monster", 0, 1000);
  m->IsGraveyardMiniboss = true;
  m->GetStunnedForDuration(0, 5, false, "");
  m->SlowEffect(25, 5);
  m->PoisonEffect(10, 0, false, -1, "p", 1, 0, 0);
  EXPECT_FALSE(m->IsBlocked());
  EXPECT_FALSE(m->isPoisoned);
  mob->currentStunStack = 3;
  EXPECT_EQ(w.targets->TargetWithLowestStunStack(0), mob);
}

TEST(Kinds, LivesLostAtThePathEnd) {
  BattleWorld w;
  w.Spawn("FastMonster", 0, 10);
  w.Spawn("MiniBoss", 1, 10);
  w.Run(21);
  EXPECT_EQ(w.match.finished.size(), 2u);
  for (auto [side, lives] : w.match.finished) EXPECT_EQ(lives, side == 0 ? 1 : 2);
}

struct ThrowingMatch : testing::RecordingMatch {
  void MobKilled(int, float, bool, bool, bool, float, platform::Vector3, const KillManaAction&) override {
    throw std::runtime_error("kill report failed");
  }
};

TEST(Kinds, ExceptionInFinishIsContained) {
  BattleWorld w;
  ThrowingMatch m;
  w.context.match = &m;
  Enemy* e = w.Spawn("Monster", 0, 10);
  EXPECT_NO_THROW(w.Run(e->PathDuration() / 3 * 4.25f + 1));
  EXPECT_FALSE(e->IsAlive);
  EXPECT_EQ(m.finished.size(), 1u);
}

TEST(Bosses, CastIntervalsByKind) {
  struct Case { int boss; std::vector<double> casts; };
  for (const Case& c : {Case{0, {2.0, 15.5}}, Case{1, {2.0, 13.0}}, Case{3, {}}}) {
    BattleWorld w;
    w.match.bossIndex = c.boss;
    std::vector<double> starts;
    auto* boss = static_cast<Boss*>(w.Spawn("Boss", 0, 100000));
    w.network.calls.clear();
    for (int i = 0; i < 1500; ++i) {
      w.runtime.Step(0.02f);
      if (w.network.Count(EnemyRpc::BossSpellAnimation) > static_cast<int>(starts.size())) starts.push_back(w.Now());
    }
    // The casts end when the boss reaches the end of its path.
    ASSERT_EQ(starts.size(), c.casts.size()) << c.boss;
    EXPECT_EQ(w.match.bossSpells.size(), c.casts.size()) << c.boss;  // each reached the board
    for (size_t i = 0; i < starts.size(); ++i) EXPECT_NEAR(starts[i], c.casts[i], 0.05) << c.boss;
    (void)boss;
  }
}

TEST(Bosses, FinalBossSpellSequenceWrapsAround) {
  std::vector<int> spells(20);
  for (int i = 0; i < 20; ++i) spells[i] = i % 3;
  CoopFinalBossSpellSequence seq(spells);
  for (int i = 0; i < 20; ++i) seq.Next();
  EXPECT_EQ(seq.Next(), spells[0]);
  EXPECT_EQ(CoopFinalBossSpellSequence{}.Next(), -1);
}

TEST(Bosses, StoneIsHalvedAndGhostIgnoresIt) {
  BattleWorld w;
  auto* boss = static_cast<Boss*>(w.Spawn("Boss", 0, 1000));
  boss->StoneEffect(0, "medusa", 6, 0);
  w.Run(2.9f);
  EXPECT_TRUE(boss->IsBlocked());
  w.Run(0.2f);
  EXPECT_FALSE(boss->IsBlocked());
  w.match.bossIndex = BossIndex::Ghost;
  auto* ghost = static_cast<Boss*>(w.Spawn("Boss", 1, 1000));
  ghost->StoneEffect(0, "medusa", 6, 0);
  EXPECT_FALSE(ghost->IsBlocked());
  EXPECT_EQ(w.targets->UnpoisonedList(1).size(), 0u);
}

TEST(Bosses, GhostDashesFourTimesAsFastForAShortSpellEveryLoop) {
  BattleWorld w;
  w.match.bossIndex = BossIndex::Ghost;
  auto* ghost = static_cast<Boss*>(w.Spawn("Boss", 0, 1000));
  // 5 s at pace 1, then 0.45 s at pace 4: each 5.45 s loop walks 6.8 s of the path.
  w.Run(5.0f);
  const float before = ghost->PathTime();
  EXPECT_NEAR(before, 5.0f, 0.05f);
  w.Run(0.46f);
  EXPECT_NEAR(ghost->PathTime(), 6.8f, 0.1f);
  w.Run(1.0f);
  EXPECT_NEAR(ghost->PathTime(), 7.8f, 0.1f);
  // Three loops and a bit of a fourth dash: the 20 s path ends near 16.25 s.
  w.Run(9.6f);
  EXPECT_TRUE(ghost->IsAlive);
  w.Run(0.4f);
  EXPECT_FALSE(ghost->IsAlive);
  ASSERT_EQ(w.match.finished.size(), 1u);

  // Another kind on the pooled objects (the ghost's among them) walks at pace 1.
  w.match.bossIndex = BossIndex::TrojanUnicorn;
  w.Run(0.3f);
  Boss* bosses[] = {static_cast<Boss*>(w.Spawn("Boss", 0, 1000)), static_cast<Boss*>(w.Spawn("Boss", 1, 1000))};
  EXPECT_TRUE(bosses[0] == ghost || bosses[1] == ghost);
  w.Run(6.0f);
  for (Boss* b : bosses) EXPECT_NEAR(b->PathTime(), 6.0f, 0.05f);
}

}  // namespace
}  // namespace battle::enemies

namespace battle::enemies {
namespace {

TEST(SpecialSpawns, PuppeteerAndTutorialMobs) {
  testing::BattleWorld w;
  w.spawner->mob.currentHealth = 150;
  w.spawner->PuppeteerSpawnMobOnOneSide(1, 150, 2);
  ASSERT_EQ(w.targets->EnemyNumber(1), 1);
  Enemy* p = w.targets->FirstTarget(1);
  EXPECT_EQ(p->health, 225);
  EXPECT_TRUE(p->isPuppeteerEnemy);
  EXPECT_FALSE(p->canSpawnExtra);
  EXPECT_FLOAT_EQ(p->manaGainFactor, 2);
  EXPECT_EQ(p->gameObject().name, "PuppeteerMonster");
  // A queued puppeteer entry keeps its factors.
  w.spawner->IsSpawnerActive = true;
  w.spawner->PuppeteerQueuedSpawnMobOnOneSide(0, 50, 1);
  ASSERT_EQ(w.targets->EnemyNumber(0), 1);
  EXPECT_EQ(w.targets->FirstTarget(0)->health, 75);
  Enemy* t = w.spawner->SpawnMobForTutorial(0, 33, 1, 1, true, false, 0.2f);
  EXPECT_EQ(t->health, 33);
  EXPECT_FALSE(t->canSpawnExtra);
  w.match.playing = false;
  w.spawner->PuppeteerSpawnMobOnOneSide(1, 150, 2);
  EXPECT_EQ(w.targets->EnemyNumber(1), 1);
}

// An enemy sent to the other side (a killed mob's extra mob, the Puppeteer's
// mob) joins that path at the end of the frame, so no unit of either board
// can see it in the frame it was sent; the end of a wave still takes it.
TEST(SpecialSpawns, SentEnemiesJoinThePathAtTheEndOfTheFrame) {
  testing::BattleWorld w;
  w.spawner->IsSpawnerActive = true;
  w.Run(1.0f);
  w.spawner->SendExtraMob(1);
  w.spawner->SendPuppeteerMob(0, 50, 1);
  EXPECT_EQ(w.targets->EnemyNumber(0), 0);
  EXPECT_EQ(w.targets->EnemyNumber(1), 0);
  w.runtime.Step(0.02f);
  EXPECT_EQ(w.targets->EnemyNumber(0), 1);
  EXPECT_TRUE(w.targets->FirstTarget(0)->isPuppeteerEnemy);
  EXPECT_EQ(w.targets->EnemyNumber(1), 1);
  EXPECT_EQ(w.spawner->SentEnemyCount(), 0u);

  // Sent in the frame the spawner stops: on the path before the path's
  // enemies merge into the boss.
  w.Run(1.0f);
  const int puppeteerHealth = w.targets->FirstTarget(0)->health;
  w.spawner->SendExtraMob(0);
  const auto merged = w.spawner->ActivateSpawner(false);
  ASSERT_TRUE(merged.has_value());
  EXPECT_EQ((*merged)[0], puppeteerHealth + w.spawner->H(w.spawner->mob.currentHealth));
  EXPECT_EQ(w.spawner->SentEnemyCount(), 0u);
  // Sent once the match is over: never spawned.
  w.spawner->ActivateSpawner(true);
  w.match.playing = false;
  w.spawner->SendExtraMob(1);
  w.runtime.Step(0.02f);
  EXPECT_EQ(w.targets->EnemyNumber(1), 0);
}

TEST(SpecialSpawns, RevivalsAndTrojansArriveOnTheirTimers) {
  testing::BattleWorld w;
  w.spawner->IsSpawnerActive = true;
  w.Run(1.0f);
  std::vector<double> revived;
  w.spawner->NecromancerRevive(0, 0);
  EXPECT_EQ(w.targets->EnemyNumber(0), 0);
  w.spawner->NecromancerRevive(0, 3);
  for (int i = 0; i < 100; ++i) {
    if (w.targets->EnemyNumber(0) > static_cast<int>(revived.size())) revived.push_back(w.Now());
    w.runtime.Step(0.02f);
  }
  ASSERT_EQ(revived.size(), 3u);
  EXPECT_NEAR(revived[1] - revived[0], 0.5, 0.05);
  EXPECT_NEAR(revived[2] - revived[1], 0.5, 0.05);
  EXPECT_FLOAT_EQ(w.targets->FirstTarget(0)->speed, 2);

  w.spawner->miniBoss.currentHealth = 1000;
  w.spawner->trojanMiniBossHealthFactor = 0.25f;
  w.spawner->SpawnThreeTrojanMiniBossOnOneSide(1, 0.6f);
  EXPECT_EQ(w.targets->EnemyNumber(1), 1);
  w.Run(0.26f);
  EXPECT_EQ(w.targets->EnemyNumber(1), 2);
  w.Run(0.2f);
  ASSERT_EQ(w.targets->EnemyNumber(1), 3);
  for (const auto& e : w.targets->EnemyList(1)) {
    EXPECT_EQ(e.enemy->health, 250);
    EXPECT_TRUE(e.enemy->isTrojanEnemy);
    EXPECT_GT(e.enemy->PathProgress(), 0.59f);
  }
}

}  // namespace
}  // namespace battle::enemies

namespace battle::enemies {
namespace {

TEST(TargetLists, MassFreezeHoldsTheSideUntilItsTimeOrAnUnfreeze) {
  testing::BattleWorld w;
  Enemy* a = w.Spawn("Monster", 0, 100);
  Enemy* other = w.Spawn("Monster", 1, 100);
  w.Run(1.0f);
  w.targets->FreezeEnemies(0, 2.0f);
  const float held = a->PathProgress();
  w.Run(1.0f);
  EXPECT_FLOAT_EQ(a->PathProgress(), held);
  EXPECT_GT(other->PathProgress(), held);
  w.Run(1.1f);
  EXPECT_GT(a->PathProgress(), held);
  w.targets->FreezeEnemies(0, 5.0f);
  const float again = a->PathProgress();
  w.targets->UnFreezeEnemies(0);
  w.Run(0.5f);
  EXPECT_GT(a->PathProgress(), again);
}

}  // namespace
}  // namespace battle::enemies

namespace battle::enemies {
namespace {

// A co-op world: the spawner on the co-op waves with one row.
struct CoopWorld : testing::BattleWorld {
  explicit CoopWorld(core::lobby::CoopWaveData row, int wave = 0) : testing::BattleWorld(64) {
    match.coop = true;
    spawner->SetSpawnerData(core::lobby::SpawnerScriptableObject{}, true);
    for (int side = 0; side < 2; ++side) {
      const float z = side == 0 ? 0.0f : 20.0f;
      (side == 0 ? spawner->coOpUserPath : spawner->coOpOpponentPath) =
          std::array<platform::Vector3, 4>{platform::Vector3{0, 0, z}, {10, 0, z}, {20, 0, z}, {20, 0, z}};
    }
    spawner->coopWaveDatas = {row, row};
    spawner->Wave = wave;
  }
  // The times (from the switch-on) at which side 0 got each new enemy, over
  // `seconds`.
  std::vector<double> SpawnTimes(float seconds) {
    const double start = Now();
    spawner->ActivateSpawner(true);
    std::vector<double> at;
    size_t seen = 0;
    // Each side's own enemies (the lists also take the partner's past halfway).
    auto own = [&](int side) {
      size_t n = 0;
      for (const auto& e : targets->EnemyList(side)) n += e.enemy->playerIndex == side ? 1 : 0;
      return n;
    };
    while (Now() - start < seconds) {
      runtime.Step(0.01f);
      const size_t n = own(0);
      for (; seen < n; ++seen) at.push_back(Now() - start);
      EXPECT_EQ(own(1), n) << "both sides spawn alike";
    }
    return at;
  }
  void KillAll() {
    std::vector<Enemy*> all;
    for (int side = 0; side < 2; ++side)
      for (const auto& e : targets->EnemyList(side))
        if (std::find(all.begin(), all.end(), e.enemy) == all.end()) all.push_back(e.enemy);
    for (Enemy* e : all) e->Destroy("test", e->playerIndex, {});
  }
};

core::lobby::CoopWaveData Row(int mobs, int fast, int minis, int bosses) {
  core::lobby::CoopWaveData r;
  r.monster_count = mobs;
  r.fastmonster_count = fast;
  r.miniboss_count = minis;
  r.boss_count = bosses;
  r.monster_hp = 300;
  r.fastmonster_hp = 250;
  r.miniboss_hp = 2500;
  r.boss_hp = 12000;
  return r;
}

TEST(CoopWaves, RowsSpawnAsTimedSequencesOnBothSides) {
  struct Case {
    const char* name;
    core::lobby::CoopWaveData row;
    std::vector<double> times;  // side 0's spawns, from the switch-on
  };
  const std::vector<Case> cases = {
      // Mini bosses 0.05 apart, two 0.25 s intervals, then a mob every 0.75 s.
      {"minis and mobs", Row(5, 0, 2, 0), {0.05, 0.10, 1.35, 2.10, 2.85, 3.60, 4.35}},
      // The boss first, then the mobs.
      {"boss and mobs", Row(2, 0, 0, 1), {0.05, 0.80, 1.55}},
      {"a count of one", Row(1, 1, 1, 0), {0.05, 1.05, 2.05}},
      {"fast monsters", Row(0, 3, 0, 0), {0.75, 1.50, 2.25}},
  };
  for (const Case& c : cases) {
    CoopWorld w(c.row);
    const auto at = w.SpawnTimes(6.0f);
    ASSERT_EQ(at.size(), c.times.size()) << c.name;
    // One fixed step of slack: the sequence starts on the first fixed step.
    for (size_t i = 0; i < at.size(); ++i) EXPECT_NEAR(at[i], c.times[i], 0.035) << c.name << " #" << i;
    EXPECT_FALSE(w.spawner->IsSpawnerActive) << c.name;
  }
}

TEST(CoopWaves, TheClearCheckEndsAWaveOnceAndNeverForBossesOnly) {
  {
    CoopWorld w(Row(2, 0, 0, 0));
    w.SpawnTimes(2.0f);
    EXPECT_EQ(w.match.waveEnds, 0);  // both sides still hold their mobs
    w.KillAll();
    w.Run(0.2f);
    EXPECT_EQ(w.match.waveEnds, 1);
    w.Spawn("Monster", 0, 10);
    w.KillAll();
    EXPECT_EQ(w.match.waveEnds, 1);  // the check disarmed when it fired
  }
  {
    // A row with nothing in it still ends its wave.
    CoopWorld w(Row(0, 0, 0, 0));
    w.SpawnTimes(0.5f);
    EXPECT_EQ(w.match.waveEnds, 1);
  }
  {
    CoopWorld w(Row(0, 0, 0, 1));
    w.SpawnTimes(0.5f);
    w.KillAll();
    w.Run(0.5f);
    EXPECT_EQ(w.match.waveEnds, 0);  // the boss kills end this wave
  }
  {
    // Switched off mid-sequence: the next wave's kills cannot end it early.
    CoopWorld w(Row(2, 0, 0, 0));
    w.SpawnTimes(2.0f);
    w.spawner->ActivateSpawner(false);
    w.KillAll();
    w.Run(0.3f);
    EXPECT_EQ(w.match.waveEnds, 0);
  }
}

TEST(CoopWaves, HealthsComeFromTheRowAndTheFinalWaveKeepsTheBosses) {
  CoopWorld w(Row(0, 0, 0, 0));
  auto boss = Row(4, 0, 0, 1);
  boss.boss_hp = 16000;
  auto mobs = Row(4, 1, 0, 0);
  mobs.monster_hp = 540;
  auto finalRow = Row(0, 0, 0, 1);
  finalRow.boss_hp = 99999;
  w.spawner->coopWaveDatas = {Row(0, 0, 0, 0), boss, mobs, finalRow};
  w.spawner->Wave = 0;
  w.spawner->NewWave(0);
  EXPECT_EQ(w.spawner->coOpBossHealth, 16000);
  EXPECT_EQ(w.spawner->coOpMobHealth, 400);  // a boss row sets only the boss health
  w.spawner->NewWave(0);
  EXPECT_EQ(w.spawner->coOpMobHealth, 540);
  EXPECT_EQ(w.spawner->coOpSmallMobHealth, 250);
  EXPECT_EQ(w.spawner->coOpMiniBossHealth, 5000);  // no mini bosses: kept
  w.spawner->NewWave(0);
  ASSERT_TRUE(w.spawner->CheckIfCurrentWaveIsFinalBoss());
  EXPECT_EQ(w.spawner->coOpBossHealth, 16000);
  EXPECT_EQ(w.spawner->CoopWave(4), nullptr);
  EXPECT_EQ(w.spawner->CoopWave(-1), nullptr);
}

TEST(CoopWaves, SpecialSpawnsTakeTheCoopPath) {
  CoopWorld w(Row(0, 0, 0, 0));
  w.spawner->coOpMobHealth = 400;
  w.spawner->CoOpPuppeteerSpawnMobOnOneSide(1, 150, 2);
  ASSERT_EQ(w.targets->EnemyNumber(1), 1);
  Enemy* p = w.targets->FirstTarget(1);
  EXPECT_EQ(p->health, 600);
  EXPECT_TRUE(p->isPuppeteerEnemy);
  EXPECT_TRUE(p->isCoop);
  // The co-op puppeteer does not wait for play.
  w.match.playing = false;
  w.spawner->CoOpPuppeteerSpawnMobOnOneSide(0, 100, 1);
  EXPECT_EQ(w.targets->EnemyNumber(0), 1);
  w.match.playing = true;
  w.spawner->coOpMiniBossHealth = 4000;
  w.spawner->SpawnThreeTrojanMiniBossOnOneSide(0, 0.5f);
  w.Run(0.5f);
  int trojans = 0;
  for (const auto& e : w.targets->EnemyList(0)) {
    if (!e.enemy->isTrojanEnemy) continue;
    ++trojans;
    EXPECT_EQ(e.enemy->health, 1000);
    EXPECT_TRUE(e.enemy->isCoop);
  }
  EXPECT_EQ(trojans, 3);
  // Beyond the halfway point the partner's units see them at once.
  int seenByPartner = 0;
  for (const auto& e : w.targets->EnemyList(1)) seenByPartner += e.enemy->isTrojanEnemy ? 1 : 0;
  EXPECT_EQ(seenByPartner, 3);
}

}  // namespace
}  // namespace battle::enemies
