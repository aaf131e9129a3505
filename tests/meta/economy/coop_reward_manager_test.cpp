// Co-op chest keys: choosing how many chests to open against the key count,
// and the claim against the local backend, whose key count wins.
#include "meta/economy/coop_reward_manager.h"

#include <gtest/gtest.h>

#include "backend/local/local_backend.h"
#include "tests/client/flow_world.h"
#include "tests/meta/economy/economy_world.h"

namespace meta::economy {
namespace {

// The floating messages the Runtime's FloatingTextManager started.
struct ShownTexts {
  // Kept in the order shown, so a test can check both which messages appeared and how often.
  std::vector<FloatingTextName> names;
  explicit ShownTexts(platform::engine::Runtime& runtime) {
    // The handler captures this object, so it must stay alive and in place while messages can be
    // shown.
    FloatingTextManager::Of(runtime).Shown.Subscribe(
        [this](FloatingTextName name, const std::string&) { names.push_back(name); });
  }
};

// Keeps the last value given to each display call, but the whole sequence of clickable changes,
// since a claim is judged by switching the buttons off and on again.
struct RecordingCoopViews : CoopChestViews {
  std::vector<bool> clickable;
  // Starting at -1 tells a view that was never updated from one that was given 0.
  int32_t shownCount = -1, buttonKeys = -1, arena = -1;
  std::string chestName, infoChest;
  void OpenPopup() override {}
  void UpdateChestCount(int32_t, int32_t, int32_t count) override { shownCount = count; }
  void SetButtonsClickable(bool c) override { clickable.push_back(c); }
  void SetArenaText(int32_t a) override { arena = a; }
  void SetChestNameText(const std::string& name) override { chestName = name; }
  void SetButtonGFX(int32_t keys, int32_t) override { buttonKeys = keys; }
  void OpenChestInfo(const core::ChestSO& chest, int32_t, int32_t, int32_t) override { infoChest = chest.Id; }
};

// Plays each case's steps on a new manager. A chest takes 40 keys, and the count is bounded by
// both the keys and the cap of ten.
TEST(CoopRewardManagerTest, TheChosenCountFollowsTheKeysAndTheTenChestCap) {
  struct Case {
    int32_t keys;
    std::string steps;  // o open, + plus, - minus, m maximum
    int32_t count;
    std::vector<FloatingTextName> texts;
  };
  // 79 keys pay for 79 / 40 = 1 chest; 1000 would pay for 25, so the cap holds it at 10. Going
  // below zero is ignored silently, while a plus beyond either bound shows the message for that
  // bound.
  const Case cases[] = {
      {39, "o", 0, {}},
      {40, "o", 1, {}},
      {40, "o--", 0, {}},
      {1000, "om", 10, {}},
      {1000, "om+", 10, {FloatingTextName::MAXCOOPCHEST}},
      {100, "o++", 2, {FloatingTextName::NOTENOUGHKEY}},  // a third chest would need 120
      {79, "om", 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.keys) + " keys, " + c.steps);
    // A new world for each case, so neither the chosen count nor earlier messages carry over.
    testing::EconomyWorld w;
    w.user->CoopKey = c.keys;
    ShownTexts shown(*w.runtime);
    RecordingCoopViews views;
    auto* coop = w.runtime->CreateGameObject("Coop")->AddComponent<CoopRewardManager>();
    // Choosing a count needs only the player; no actions are supplied because nothing is sent.
    coop->Initialize(&views, {.player = &core::User::Instance});
    for (char step : c.steps) {
      if (step == 'o') coop->OpenChestClaimPopup();
      if (step == '+') coop->Plus();
      if (step == '-') coop->Minus();
      if (step == 'm') coop->Maximum();
    }
    EXPECT_EQ(coop->currentChestCount, c.count);
    // Also checked at 0: the popup must be told the count even when no chest can be paid for.
    EXPECT_EQ(views.shownCount, c.count);
    EXPECT_EQ(shown.names, c.texts);
  }
}

TEST(CoopRewardManagerTest, WithoutEnoughKeysTheClaimSendsNothing) {
  client::FlowWorld f;
  f.SignUp();
  ASSERT_EQ(f.flow->menuFlow().menuLoads, 1);
  // One key short of a single chest.
  f.world.user->CoopKey = 39;
  ShownTexts shown(f.world.runtime);
  RecordingCoopViews views;
  auto* coop = f.world.runtime.CreateGameObject("Coop")->AddComponent<CoopRewardManager>();
  coop->Initialize(&views, {.player = &core::User::Instance, .actions = [&] { return &f.flow->actions(); }});
  coop->OpenChestClaimPopup();
  // With 39 keys the popup would leave the count at 0. Forcing 1 makes the claim's own key check
  // decide.
  coop->currentChestCount = 1;  // a stale choice from before a key change
  // Taken before the claim, so the comparison covers this claim alone.
  const size_t sent = f.world.backend->CountRequests("/api/user/reward/coop-chest");
  f.world.Await(coop->ClaimChest());
  EXPECT_EQ(shown.names, std::vector<FloatingTextName>{FloatingTextName::NOTENOUGHKEY});
  EXPECT_EQ(f.world.backend->CountRequests("/api/user/reward/coop-chest"), sent);
  // The refusal comes before the buttons are switched off, so there is no change to undo.
  EXPECT_TRUE(views.clickable.empty());
}

TEST(CoopRewardManagerTest, AClaimGrantsTheChestsAndTakesTheBackendsKeyCount) {
  client::FlowWorld f;
  auto reporting = services::LocalReporting::Install(f.world.runtime);
  auto grant = std::make_shared<testing::RecordingRewardGrant>();
  core::Service<core::RewardGrantServices>::Provide(f.world.runtime, grant);
  f.SignUp();
  ASSERT_EQ(f.world.user->CoopKey, 100);  // the player fixture's keys
  RecordingCoopViews views;
  auto* coop = f.world.runtime.CreateGameObject("Coop")->AddComponent<CoopRewardManager>();
  coop->Initialize(&views, {.player = &core::User::Instance, .actions = [&] { return &f.flow->actions(); },
                            .tables = [&] { return &f.flow->lobbyApi().tables; },
                            .currentArena = [] { return 3; }});
  EXPECT_EQ(coop->coopChestSO.Id, "chest_coop");
  // Initialize already draws the button with the player's keys, before the popup is opened.
  EXPECT_EQ(views.buttonKeys, 100);
  coop->OpenChestClaimPopup();
  EXPECT_EQ(views.arena, 3);
  EXPECT_EQ(views.chestName, coop->coopChestSO.Name);
  // The popup starts at one chest, so this makes two, for 80 keys.
  coop->Plus();
  coop->Information();
  EXPECT_EQ(views.infoChest, "chest_coop");

  // Held without awaiting at first, so the state during the claim can be seen: the buttons are
  // already off, which blocks a second press.
  auto claim = coop->ClaimChest();
  EXPECT_EQ(views.clickable, (std::vector<bool>{false}));
  f.world.Await(std::move(claim));
  EXPECT_EQ(views.clickable, (std::vector<bool>{false, true}));
  // 100 - 2 x 40 = 20.
  EXPECT_EQ(f.world.user->CoopKey, 20);
  EXPECT_EQ(views.buttonKeys, 20);
  // A successful claim clears the choice, so the next one has to start from the popup again.
  EXPECT_EQ(coop->currentChestCount, 0);
  ASSERT_EQ(grant->grants.size(), 1u);
  EXPECT_EQ(grant->grants[0].source, "Coop Chest");
  EXPECT_EQ(grant->grants[0].subSource, "Coop chests");
  EXPECT_EQ(grant->grants[0].data["chests"].size(), 2u);
  std::vector<nlohmann::json> logged;
  // Other analytics events are skipped. Only the custom values are kept, so the comparison also
  // fixes their order: the keys spent first, then the chests opened.
  for (const auto& r : reporting->Of("analytics"))
    if (r.name == "key_spent" || r.name == "chest_opened") logged.push_back(r.values["custom"]);
  EXPECT_EQ(logged, (std::vector<nlohmann::json>{{{"amount", 80}}, {{"amount", 2}, {"chest_name", "Coop"}}}));

  // A refused claim (20 keys cannot pay for one more chest) grants and logs nothing.
  f.world.user->CoopKey = 40;  // the client believes it has enough
  coop->OpenChestClaimPopup();
  f.world.Await(coop->ClaimChest());
  EXPECT_EQ(grant->grants.size(), 1u);
  // A refusal changes nothing locally: the key count and the choice stay as they were, and only
  // the buttons are switched on again.
  EXPECT_EQ(f.world.user->CoopKey, 40);
  EXPECT_EQ(views.clickable.back(), true);
  EXPECT_EQ(coop->currentChestCount, 1);
}

}  // namespace
}  // namespace meta::economy
