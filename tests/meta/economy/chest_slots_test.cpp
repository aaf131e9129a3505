// The chest slots against the local backend: the login's slots drawn with
// their state, a countdown started and opened when due, its chest handed to
// the reward grant once, and nothing sent for an action the slot's state
// does not allow.
#include "meta/economy/chest_slots.h"

#include <gtest/gtest.h>

#include "tests/client/flow_world.h"
#include "tests/meta/economy/economy_world.h"

namespace meta::economy {
namespace {

struct RecordingSlotViews : ChestSlotViews {
  struct Slot {
    ChestSlotState state = ChestSlotState::Empty;
    std::string name, timer;
  };
  std::array<Slot, ChestSlotManager::SLOT_COUNT> slots;
  std::string infoChest;
  bool startable = false;
  float hours = -1;
  int32_t price = -1, speedUpPrice = -1, closed = 0;
  void SetSlot(int32_t i, ChestSlotState s, const std::string&, const std::string& n, const std::string& t) override {
    slots.at(static_cast<size_t>(i)) = {s, n, t};
  }
  void OpenChestInfo(int32_t, const core::ChestSO& chest, int32_t, int32_t, ChestSlotState, bool start,
                     float h) override {
    infoChest = chest.Id;
    startable = start;
    hours = h;
  }
  void SetGemPrice(int32_t, int32_t gems) override { price = gems; }
  void SetSpeedUpPrice(int32_t, int32_t gems) override { speedUpPrice = gems; }
  void CloseChestInfo() override { ++closed; }
};

TEST(ChestSlotManagerTest, ALockedChestCountsDownAndOpensWhenDueIntoTheRewardGrantOnce) {
  // The views outlive the world, whose manager draws on them to its end.
  RecordingSlotViews views;
  client::FlowWorld f;
  auto grant = std::make_shared<testing::RecordingRewardGrant>();
  core::Service<core::RewardGrantServices>::Provide(f.world.runtime, grant);
  f.SignUp();
  auto* slots = f.world.runtime.CreateGameObject("Slots")->AddComponent<ChestSlotManager>();
  slots->Initialize(&views, {.player = &core::User::Instance, .actions = [&] { return &f.flow->actions(); },
                             .tables = [&] { return &f.flow->lobbyApi().tables; }});
  // A new player's first slot: its silver chest, locked for its 3 hours.
  EXPECT_EQ(views.slots[0].state, ChestSlotState::Locked);
  EXPECT_EQ(views.slots[0].name, "Silver Chest");
  EXPECT_FALSE(views.slots[0].timer.empty());
  for (int i = 1; i < ChestSlotManager::SLOT_COUNT; ++i) EXPECT_EQ(views.slots[static_cast<size_t>(i)].state, ChestSlotState::Empty);
  EXPECT_TRUE(f.world.user->ChestSlots.size() == 4u && !f.world.user->IsChestSlotsFull);

  // Not due: an opening sends nothing.
  const size_t opens = f.world.backend->CountRequests("/api/user/chest-cycle/open");
  f.world.Await(slots->OpenChest(0));
  EXPECT_EQ(f.world.backend->CountRequests("/api/user/chest-cycle/open"), opens);

  slots->SlotClicked(0);
  EXPECT_EQ(views.infoChest, "chest_silver");
  EXPECT_TRUE(views.startable);
  EXPECT_FLOAT_EQ(views.hours, 3);
  f.Wait([&] { return views.price >= 0; });
  EXPECT_EQ(views.price, 18);  // the backend's price: a gem for each started ten minutes

  f.world.Await(slots->StartChest(0));
  EXPECT_EQ(slots->StateOf(0), ChestSlotState::Counting);
  EXPECT_EQ(f.world.user->ChestSlots[0].unlockTime, f.world.nowMs.load() + 3 * 3'600'000);
  f.world.nowMs += 3 * 3'600'000 + 1'000;
  slots->Refresh();
  EXPECT_EQ(views.slots[0].state, ChestSlotState::Ready);
  const int32_t gems = f.world.user->Gem;
  f.world.Await(slots->OpenChest(0));
  EXPECT_EQ(views.slots[0].state, ChestSlotState::Empty);
  EXPECT_EQ(f.world.user->Gem, gems);
  EXPECT_EQ(views.closed, 1);
  ASSERT_EQ(grant->grants.size(), 1u);
  EXPECT_EQ(grant->grants[0].source, "Chest Slot");
  EXPECT_EQ(grant->grants[0].data["chests"][0]["id"], "chest_silver");
  EXPECT_EQ(grant->grants[0].data["chests"][0]["gold"], 60);
  // The slot is empty now: nothing more to open, start or pay for.
  const size_t sent = f.world.backend->RequestLog().size();
  f.world.Await(slots->OpenChest(0));
  f.world.Await(slots->GemOpenChest(0));
  f.world.Await(slots->StartChest(0));
  EXPECT_EQ(f.world.backend->RequestLog().size(), sent);
  EXPECT_EQ(grant->grants.size(), 1u);
}

// The advert service: each chest advert ends as the test says.
struct ChestAdverts final : core::RewardedAds {
  core::AdOutcome outcome = core::AdOutcome::Rewarded;
  int shown = 0;
  void RequestAds() override {}
  bool IsRewardedAdReady() const override { return true; }
  void SetChestID(const std::string&) override {}
  void ShowWatchAdBattleDoubleGoldAdMax(Finished) override {}
  void ShowWatchAdBattleChestAdMax(Finished) override {}
  void ShowChestOpenAdMax(Finished finished) override {
    ++shown;
    finished(outcome);
  }
};

// A counting chest: the speed-up pays the price the backend named and takes
// half an hour off, a skipped advert does nothing, a watched one takes two
// hours off, and the next one, with half an hour left, opens the chest free.
TEST(ChestSlotManagerTest, ACountingChestIsSpedUpForItsPriceAndSkippedThenOpenedByAdverts) {
  RecordingSlotViews views;
  client::FlowWorld f;
  auto grant = std::make_shared<testing::RecordingRewardGrant>();
  core::Service<core::RewardGrantServices>::Provide(f.world.runtime, grant);
  auto ads = std::make_shared<ChestAdverts>();
  core::Service<core::RewardedAds>::Provide(f.world.runtime, ads);
  f.SignUp();
  auto* slots = f.world.runtime.CreateGameObject("Slots")->AddComponent<ChestSlotManager>();
  slots->Initialize(&views, {.player = &core::User::Instance, .actions = [&] { return &f.flow->actions(); },
                             .tables = [&] { return &f.flow->lobbyApi().tables; }});
  // Locked: nothing to speed up or skip.
  f.world.Await(slots->SpeedUpChest(0));
  f.world.Await(slots->AdSkipChest(0));
  EXPECT_EQ(ads->shown, 0);
  EXPECT_EQ(f.world.backend->CountRequests("/api/user/chest-cycle/accelerate"), 0u);
  f.world.Await(slots->StartChest(0));
  const int64_t due = f.world.user->ChestSlots[0].unlockTime;
  slots->SlotClicked(0);
  f.Wait([&] { return views.speedUpPrice >= 0; });
  EXPECT_EQ(views.speedUpPrice, 3);
  const int32_t gems = f.world.user->Gem;
  f.world.Await(slots->SpeedUpChest(0));
  EXPECT_EQ(f.world.user->ChestSlots[0].unlockTime, due - 1'800'000);
  EXPECT_EQ(f.world.user->Gem, gems - 3);
  ads->outcome = core::AdOutcome::Closed;
  f.world.Await(slots->AdSkipChest(0));
  EXPECT_EQ(f.world.user->ChestSlots[0].unlockTime, due - 1'800'000);
  ads->outcome = core::AdOutcome::Rewarded;
  EXPECT_FALSE(slots->AdOpens(0));
  f.world.Await(slots->AdSkipChest(0));
  EXPECT_EQ(f.world.user->ChestSlots[0].unlockTime, due - 1'800'000 - ChestSlotManager::kAdSkipMs);
  EXPECT_TRUE(slots->AdOpens(0));
  f.world.Await(slots->AdSkipChest(0));
  EXPECT_EQ(ads->shown, 3);
  EXPECT_EQ(views.slots[0].state, ChestSlotState::Empty);
  EXPECT_EQ(f.world.user->Gem, gems - 3);
  ASSERT_EQ(grant->grants.size(), 1u);
  EXPECT_EQ(grant->grants[0].data["chests"][0]["id"], "chest_silver");
  EXPECT_EQ(f.world.backend->CountRequests("/api/user/chest-cycle/accelerate"), 2u);
}

}  // namespace
}  // namespace meta::economy
