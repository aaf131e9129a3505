// The foundation reaches the flow controller through its seam: the player's
// deck and avatar saves, the day-end refresh of the login rewards and the
// diagnostic uploads all arrive at the backend from the running controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/event_logger.h"
#include "core/managers.h"
#include "core/services/login_rewards.h"
#include "core/user.h"
#include "tests/client/flow_world.h"

namespace client {
namespace {

// Counts its calls, so a test can tell one delivery from none or from two.
struct DayEndFeature final : platform::engine::Behaviour, core::SevenDayLoginRefresh {
  int refreshes = 0;
  void HandleSevenDayLoginRefresh() override { ++refreshes; }
};

// Every test starts from a player freshly signed up at the local backend; if the sign-up fails,
// the ASSERT in SetUp keeps the test body from running. Request counts only add up, so a test
// takes the count first and compares against it.
struct SignedIn : ::testing::Test {
  void SetUp() override { ASSERT_TRUE(w.world.Await(w.flow->authApi().SignUpAnonymously())); }
  size_t Count(const std::string& path) { return w.world.backend->CountRequests(path); }
  void Settle() { w.Wait([&] { return !w.flow->busy(); }); }
  FlowWorld w;
};

TEST_F(SignedIn, DeckAndAvatarChangesSendOneSaveEach) {
  auto& user = *w.world.user;
  const size_t before = Count("/api/user/update");
  core::DeckScriptableObject deck;
  deck.assignedDeckSlot = 1;
  deck.heroIndex = 0;
  deck.unitIndexes = {0, 1, 2, 3, 4};
  user.SaveDeck(deck);
  Settle();
  EXPECT_EQ(Count("/api/user/update"), before + 1);

  // Picks a deck other than the selected one: from 2 it goes to 3, from anything else to 2, so the
  // call is a real change.
  user.ChangeSelectedDeck(user.SelectedDeckIndex == 2 ? 3 : 2);
  Settle();
  EXPECT_EQ(Count("/api/user/update"), before + 2);

  user.ChangeAvatar(user.AvatarIndex + 1);
  user.ChangeAvatar(user.AvatarIndex);  // no change: nothing sent
  Settle();
  EXPECT_EQ(Count("/api/user/update"), before + 3);
}

TEST_F(SignedIn, TheEventManagerTakesTheControllersDayEnd) {
  auto& runtime = w.world.runtime;
  auto* root = runtime.CreateGameObject("events");
  auto* child = runtime.CreateGameObject("seven-day");
  child->transform().SetParent(&root->transform());
  auto* feature = child->AddComponent<DayEndFeature>();
  // Added after the feature hangs under the root, so the receiver is already in place when the
  // manager starts.
  root->AddComponent<core::EventManager>();
  w.flow->menuFlow().InvokeDayEndRefreshEvent();
  EXPECT_EQ(feature->refreshes, 1);
  // The controller outlives this root. A subscription left on its day-end event would still lead
  // to the destroyed manager.
  platform::engine::Object::Destroy(root);
  runtime.Step(0.016f);
  EXPECT_EQ(w.flow->menuFlow().dayEndRefreshForDailies.subscriberCount(), 0u);
}

TEST_F(SignedIn, AFatalEventLogIsUploaded) {
  const size_t before = Count("/api/log");
  core::KZEventLogger::EventLog(core::EventLogLevel::Fatal, core::EventLogType::Error, "FlowTest", "broken");
  // Waits for the upload to arrive and then for the controller to go idle, so a doubled upload
  // would show as before + 2.
  w.Wait([&] { return Count("/api/log") > before; });
  Settle();
  EXPECT_EQ(Count("/api/log"), before + 1);
  const auto log = w.world.backend->RequestLog();
  // Reads from the newest request back, to find the latest upload and not an earlier one.
  const auto it = std::find_if(log.rbegin(), log.rend(), [](const auto& r) { return r.target == "/api/log"; });
  ASSERT_NE(it, log.rend());
  EXPECT_NE(it->body.find("broken"), std::string::npos);
  EXPECT_NE(it->body.find("FlowTest"), std::string::npos);
}

}  // namespace
}  // namespace client
