/*
 * Builds enemy pools from the project's JSON data and checks the objects that come out. Boss
 * models feed the enemy templates, templates feed the pool profiles, and the profiles are applied
 * to an `ObjectPooler` before it starts; objects are then taken from it by tag. One test skips the
 * pooler and calls the makers directly under a server or client role. The last one feeds faulty
 * documents to the loaders and compares error codes and messages.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "battle/enemies/pool_data.h"
#include "tests/support/enemies/recording_match.h"
#include "tests/support/source_files.h"

namespace battle::enemies {
namespace {

// Parsing does not throw: a malformed file reaches the loader as a discarded JSON value, and the
// failure shows up in the loader's result.
nlohmann::json ReadData(const std::string& file) {
  return nlohmann::json::parse(test_support::ReadSourceFile("data/enemies/" + file), nullptr, false);
}

// A gtest `ASSERT_` needs a void function, so failures here are recorded with `EXPECT_` and the
// caller goes on with empty templates.
EnemyTemplates ProjectTemplates() {
  std::vector<platform::Error> errors;
  // Problems can come back in the result or in the error list, so both are checked.
  auto models = LoadBossModels(ReadData("boss_models.json"), errors);
  EXPECT_TRUE(models.ok());
  EXPECT_TRUE(errors.empty());
  auto t = LoadEnemyTemplates(ReadData("enemy_templates.json"), models.ok() ? models.value() : BossModels{});
  EXPECT_TRUE(t.ok()) << (t.ok() ? "" : t.error().message);
  return t.ok() ? t.value() : EnemyTemplates{};
}

TEST(PoolData, ProjectFilesBuildThePoolsWithTheirTemplates) {
  testing::BattleWorld w;
  auto profiles = LoadPoolProfiles(ReadData("pool_profiles.json"), ProjectTemplates());
  ASSERT_TRUE(profiles.ok()) << profiles.error().message;
  // A second pooler on the world's pooler object, so the counts below come from the profiles
  // applied here and not from pools the world set up.
  ObjectPooler* pooler = w.pooler->gameObject().AddComponent<ObjectPooler>(&w.context);
  ApplyPoolProfiles(*pooler, profiles.value());
  pooler->OnStartServer();
  EXPECT_EQ(pooler->FreeCount("Monster"), 40u);
  EXPECT_EQ(pooler->FreeCount("Bullet"), 150u);
  EXPECT_EQ(pooler->FreeCount("JokerBomb"), 0u);  // follows the decks
  // Unit-specific pools stay empty at the start; passing 37 takes JokerBomb from 0 to 10.
  pooler->InitializeUnitSpecificObject({37});
  EXPECT_EQ(pooler->FreeCount("JokerBomb"), 10u);
  // Every tag the spawn front takes without a deck table is there from the start.
  for (const char* tag : {"EnemyDeathFx1", "StunnedCirclingStars", "BossDeathEffect", "TrojanHorseDeathEffect",
                          "DamageValue", "DamageEffectValue", "SleepingBeautyHeart", "ManaBlockerEffect"})
    EXPECT_GT(pooler->FreeCount(tag), 0u) << tag;
  auto* mini = pooler->GetObjectFromDictionary("TrojanMiniBoss")->GetComponent<MiniBoss>();
  ASSERT_NE(mini, nullptr);
  // The trojan shares the `MiniBoss` component but has a template value of its own: 1 here,
  // against 2 for the plain MiniBoss pool.
  EXPECT_EQ(mini->healthDamage, 1);
  auto* boss = pooler->GetObjectFromDictionary("Boss")->GetComponent<Boss>();
  ASSERT_NE(boss, nullptr);
  EXPECT_FALSE(boss->oneShottable);
}

// A maker's copies (the pooler's profiles) hold its template values once for
// all of them: they make whole instances after the profiles and templates
// they came from are gone, and each instance takes the values as its own.
TEST(PoolData, MakersCopiedIntoAPoolerOutliveTheirProfilesAndGiveEachInstanceItsOwnValues) {
  testing::BattleWorld w;
  ObjectPooler* pooler = w.pooler->gameObject().AddComponent<ObjectPooler>(&w.context);
  {
    // The temporary templates end with this statement and the profiles with this block. Objects
    // made from `OnStartServer` on can therefore rely only on what the pooler copied; a maker
    // holding a reference into either would dangle.
    auto profiles = LoadPoolProfiles(ReadData("pool_profiles.json"), ProjectTemplates());
    ASSERT_TRUE(profiles.ok()) << profiles.error().message;
    ApplyPoolProfiles(*pooler, profiles.value());
  }
  pooler->OnStartServer();
  platform::engine::GameObject* first = pooler->GetObjectFromDictionary("MiniBoss");
  platform::engine::GameObject* second = pooler->GetObjectFromDictionary("MiniBoss");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // The first object is still in use, so the second request must hand out another one.
  ASSERT_NE(first, second);
  auto* a = first->GetComponent<MiniBoss>();
  auto* b = second->GetComponent<MiniBoss>();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // Changing one instance must leave the other at the template's 2. If the values were shared, the
  // second would read 7.
  a->healthDamage = 7;
  a->pathDuration = 1;
  EXPECT_EQ(b->healthDamage, 2);
  EXPECT_TRUE(b->oneShottable);
  for (platform::engine::GameObject* o : {first, second}) {
    EXPECT_EQ(o->name, "MiniBoss");
    EXPECT_EQ(o->tag, "Enemy");
    // The first model child and the freeze aura's child (no client shows
    // this world's match: the second model is not made).
    EXPECT_EQ(o->transform().childCount(), 2);
    auto* body = o->GetComponent<platform::physics::SphereCollider>();
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->radius(), 0.9f);
  }
  // Taken after the change, so this also shows that the template values themselves were not
  // altered: 2 rather than 7, and the same path duration as the untouched instance.
  platform::engine::GameObject* third = pooler->GetObjectFromDictionary("MiniBoss");
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->GetComponent<MiniBoss>()->healthDamage, 2);
  EXPECT_FLOAT_EQ(third->GetComponent<MiniBoss>()->pathDuration, b->pathDuration);
  auto* boss = pooler->GetObjectFromDictionary("Boss")->GetComponent<Boss>();
  ASSERT_NE(boss, nullptr);
  EXPECT_EQ(boss->healthDamage, 3);
}

// The first model child (the path's) is made everywhere, the other models
// (looks) only where a client shows the match; the trojan's turn of its
// second model never turns the freeze aura's object where that model is not.
TEST(PoolData, LookModelsAreMadeOnlyWhereAClientShowsTheMatch) {
  struct Case {
    const char* tag;
    bool client;
    int children;
  };
  // Being a client adds one child for the tags with a second model: MiniBoss goes from 2 to 3,
  // TrojanMiniBoss and PuppeteerMonster from 1 to 2. Monster stays at 1 in both roles.
  const Case cases[] = {
      {"MiniBoss", false, 2},         {"MiniBoss", true, 3},       {"TrojanMiniBoss", false, 1},
      {"TrojanMiniBoss", true, 2},    {"PuppeteerMonster", false, 1}, {"PuppeteerMonster", true, 2},
      {"Monster", false, 1},          {"Monster", true, 1},
  };
  auto profiles = LoadPoolProfiles(ReadData("pool_profiles.json"), ProjectTemplates());
  ASSERT_TRUE(profiles.ok()) << profiles.error().message;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + (c.client ? " on a client" : " on a server"));
    testing::BattleWorld w;
    // The role is server first, client second. It must be set before the maker runs, since the
    // maker decides from the context which models to build.
    w.context.role = Role{!c.client, c.client};
    const Pool* pool = profiles.value().basic.Find(c.tag);
    ASSERT_NE(pool, nullptr);
    platform::engine::GameObject* o = pool->objectPrefab(w.context);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->transform().childCount(), c.children);
    auto* mini = o->GetComponent<MiniBoss>();
    // Without a `MiniBoss` there is no trojan turn to test, so the child count is the whole check.
    if (!mini) continue;
    // Rotations are noted before the trojan call so that each child can be compared with its own
    // starting pose.
    std::vector<platform::Quaternion> before;
    for (int i = 0; i < o->transform().childCount(); ++i) before.push_back(o->transform().GetChild(i)->rotation());
    mini->SetTrojanMiniBoss(true, false, 0);
    // On a server, child 1 of a MiniBoss is the aura's object and must keep its rotation. On a
    // client, child 1 is the second model and must turn. Code that picked the child by index alone
    // would fail the server case.
    for (int i = 0; i < o->transform().childCount(); ++i) {
      const platform::engine::Transform* child = o->transform().GetChild(i);
      const bool turned = child->rotation() != before[static_cast<size_t>(i)];
      // Only the second model turns.
      EXPECT_EQ(turned, c.client && i == 1) << "child " << i;
    }
  }
}

TEST(PoolData, BadEntriesAreReportedByName) {
  const EnemyTemplates templates = ProjectTemplates();
  // Wraps a basic list in a document whose other six lists are present but empty, so the error can
  // come only from the entry under test.
  const auto profiles = [](const std::string& basic) {
    return R"({"profiles": {"basic": )" + basic +
           R"(, "unitSpecific": [], "unitVfx": [], "heroVfx": [], "bossVfx": [], "arenaVfx": [], "eventSpecific": []}})";
  };
  // Each row holds the document, the expected code and a text the message must contain. A template
  // that exists but does not suit its tag is reported under the tag, as with Monster built from
  // Effect. An entry without a tag is named by its position, "pool 0". Sizes must be whole and
  // above zero, so 0 and 2.5 both fail.
  const std::string cases[][3] = {
      {R"({})", "enemy_data.profiles.missing", "profiles"},
      {R"({"profiles": {"basic": []}})", "enemy_data.profiles.missing", "unitSpecific"},
      {profiles(R"([{"tag": "Monster", "template": "Nope", "size": 3}])"), "enemy_data.pools.template", "Nope"},
      {profiles(R"([{"tag": "Monster", "template": "Effect", "size": 3}])"), "enemy_data.pools.template", "Monster"},
      {profiles(R"([{"tag": "Bullet", "template": "Effect", "size": 0}])"), "enemy_data.pools.size", "Bullet"},
      {profiles(R"([{"tag": "Bullet", "template": "Effect", "size": 2.5}])"), "enemy_data.pools.size", "Bullet"},
      {profiles(R"([{"tag": "Bullet", "template": "Effect", "size": 2}, {"tag": "Bullet", "template": "Effect", "size": 2}])"),
       "enemy_data.pools.duplicate", "Bullet"},
      {profiles(R"([{"template": "Effect", "size": 2}])"), "enemy_data.pools.tag", "pool 0"},
  };
  for (const auto& c : cases) {
    auto r = LoadPoolProfiles(nlohmann::json::parse(c[0]), templates);
    ASSERT_FALSE(r.ok()) << c[0];
    EXPECT_EQ(r.error().code, c[1]) << c[0];
    EXPECT_NE(r.error().message.find(c[2]), std::string::npos) << r.error().message;
  }
  // Rows here hold a document and a code. The Boss row is well formed in itself and fails because
  // the loader is given empty `BossModels` below.
  const std::string templateCases[][2] = {
      {R"({"templates": [{"name": "A", "kind": "Dragon"}]})", "enemy_data.templates.kind"},
      {R"({"templates": [{"kind": "Monster"}]})", "enemy_data.templates.name"},
      {R"({"templates": [{"name": "A", "kind": "Monster", "healthDamage": "two"}]})", "enemy_data.templates.type"},
      {R"({"templates": [{"name": "A", "kind": "Monster", "pathDuration": 0}]})", "enemy_data.templates.value"},
      {R"({"templates": [{"name": "A", "kind": "Boss"}]})", "enemy_data.templates.boss_models"},
      {R"({"templates": [{"name": "A", "kind": "Monster"}, {"name": "A", "kind": "Effect"}]})",
       "enemy_data.templates.duplicate"},
  };
  for (const auto& c : templateCases) {
    auto r = LoadEnemyTemplates(nlohmann::json::parse(c[0]), BossModels{});
    ASSERT_FALSE(r.ok()) << c[0];
    EXPECT_EQ(r.error().code, c[1]) << c[0];
  }
}

}  // namespace
}  // namespace battle::enemies
