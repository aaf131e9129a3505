// Names and tags: each object reads its own text after a rename, objects of
// one text share one stored copy, and the store lets a text go with its last
// holder, also while Runtimes on other threads name objects at once.
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/game_object.h"
#include "tests/platform/engine/engine_fixture.h"

namespace platform::engine::enginetest {
namespace {

class NamesTest : public EngineTest {};

// The objects of `all` named `name`, in order (as the menus' finders look).
std::vector<GameObject*> Named(const std::vector<GameObject*>& all, std::string_view name) {
  std::vector<GameObject*> out;
  for (GameObject* g : all)
    if (g->name == name) out.push_back(g);
  return out;
}

TEST_F(NamesTest, ARenamedObjectReadsItsNewNameAndItsNamesakesKeepTheirs) {
  const size_t before = InternedText::StoredCount();
  GameObject* a = GameObject::Create("Unit0_1");
  GameObject* b = GameObject::Create(std::string("Unit0_") + "1");
  GameObject* c = GameObject::Create();
  EXPECT_EQ(a->name.data(), b->name.data()) << "one stored copy per text";
  EXPECT_EQ(a->name, b->name);
  EXPECT_EQ(c->name, "GameObject");
  EXPECT_EQ(Named({a, b, c}, "Unit0_1"), (std::vector<GameObject*>{a, b}));

  a->name = "a pooled enemy's name, longer than a short string holds";
  EXPECT_EQ(a->name, "a pooled enemy's name, longer than a short string holds");
  EXPECT_EQ(a->GetComponent<Transform>()->name(), a->name.str()) << "a component reads its object's name";
  EXPECT_EQ(b->name, "Unit0_1");
  EXPECT_EQ(Named({a, b, c}, "Unit0_1"), (std::vector<GameObject*>{b}));
  // Set from its own text, from another object's, and back.
  a->name = a->name.str();
  b->name = a->name;
  EXPECT_EQ(b->name.data(), a->name.data());
  a->name = "Unit0_1";
  EXPECT_EQ(a->name, "Unit0_1");
  EXPECT_EQ(b->name, "a pooled enemy's name, longer than a short string holds");
  EXPECT_EQ(a->name + "_x", "Unit0_1_x");
  EXPECT_EQ(fmt::format("[{}]", a->name), "[Unit0_1]");
  a->name = "";
  EXPECT_TRUE(a->name.empty());

  EXPECT_TRUE(a->CompareTag("Untagged"));
  a->tag = "Enemy";
  EXPECT_TRUE(a->CompareTag("Enemy"));
  EXPECT_FALSE(a->CompareTag("Untagged"));
  EXPECT_TRUE(b->CompareTag("Untagged"));

  Object::Destroy(a);
  Object::Destroy(b);
  Object::Destroy(c);
  runtime.Step(0.01f);
  EXPECT_EQ(InternedText::StoredCount(), before) << "texts go with their last holder";
}

// Runtimes on two threads name, rename and destroy objects of the same texts
// at once; every object reads what it was given.
TEST(NamesAcrossThreadsTest, RuntimesOnOtherThreadsShareTextsSafely) {
  const size_t before = InternedText::StoredCount();
  auto worker = [](int seed, int& wrong) {
    Runtime rt(SteppedOptions());
    Runtime::Scope s(rt);
    std::vector<GameObject*> made;
    for (int i = 0; i < 400; ++i) {
      GameObject* g = GameObject::Create("shared " + std::to_string(i % 7));
      if ((i + seed) % 3 == 0) g->name = "renamed " + std::to_string(i % 5);
      made.push_back(g);
      if (i % 4 == 0) {
        Object::Destroy(made[static_cast<size_t>(i / 2)]);
        made[static_cast<size_t>(i / 2)] = nullptr;
      }
      if (i % 50 == 0) rt.Step(0.01f);
    }
    for (size_t i = 0; i < made.size(); ++i) {
      if (!made[i]) continue;
      const int n = static_cast<int>(i);
      const std::string want =
          (n + seed) % 3 == 0 ? "renamed " + std::to_string(n % 5) : "shared " + std::to_string(n % 7);
      wrong += made[i]->name != want;
    }
  };
  int wrongA = 0, wrongB = 0;
  std::thread a(worker, 0, std::ref(wrongA)), b(worker, 1, std::ref(wrongB));
  a.join();
  b.join();
  EXPECT_EQ(wrongA, 0);
  EXPECT_EQ(wrongB, 0);
  EXPECT_EQ(InternedText::StoredCount(), before);
}

}  // namespace
}  // namespace platform::engine::enginetest
