// The card picks: candidates by rarity (the first arena's two starter units
// joining once each), the row's scale, the claim before the reveal, a
// failed claim offering the cards again, no candidate closing at once, and
// the pick of two.
#include "menu/economy/card_pick_popups.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/lobby/lobby_tables.h"
#include "backend/lobby/resource_manager.h"
#include "backend/lobby/section_writers.h"
#include "core/user.h"
#include "menu/economy/card_reward_ui.h"
#include "meta/economy/card_manager.h"
#include "platform/task/completion_source.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "tests/support/source_files.h"
#include "tests/support/ui/ui_world.h"

namespace menu::economy {

using menu::economy::CardPickClaim;
using menu::economy::CardRewardClaimPopup;
using menu::economy::PickOneOfTwoPopup;
namespace {

using core::Rarity;

// Fixture for both pick popups, filled from the real lobby config. A test unlocks units, offers
// them, then picks. Claim() logs each claim and returns a task that stays pending until Answer()
// completes it, so the state between pick and reply can be checked. hub and cards are initialized
// from w.runtime and tables, so those two must stay declared above them.
struct PickWorld {
  PickWorld() {
    backend::lobby::LobbySectionWriters writers{tables, backend::lobby::LobbyRole::Phone};
    EXPECT_TRUE(writers
                    .WriteAllSections(nlohmann::ordered_json::parse(
                        test_support::ReadSourceFile("data/lobby/lobby_config.json")))
                    .ok());
    // cards was given the address of User::Instance rather than a user, so the user can be created
    // here, after the member initializers have run.
    w.runtime.CreateGameObject("User")->AddComponent<core::User>();
    pick = CardRewardClaimPopup::Create(*w.root);
    two = PickOneOfTwoPopup::Create(*w.root);
    pick->sound = two->sound = nullptr;
    // Reads arena at the time of the call, so a test may change f.arena after construction. The
    // captured this also means a PickWorld must not be copied or moved.
    pick->highestArena = [this] { return arena; };
    w.runtime.Step(0);
  }
  // Unlocks the rare units at these content indexes.
  void UnlockRare(const std::vector<int32_t>& indexes) {
    // A failed ASSERT in this helper leaves only the helper; the calling test carries on.
    for (int32_t i : indexes) {
      auto* card = hub.UnitCard(i);
      ASSERT_NE(card, nullptr) << i;
      // List 1 is the one the Rare offers draw from. The cards go in as copies, in the order
      // given.
      cards.UnlockedUnitSOs[1].push_back(std::make_shared<core::UnitCardSO>(*card));
    }
  }
  // A claim the test answers.
  CardPickClaim Claim() {
    return [this](int32_t index, std::string id, int32_t tokens, bool premium) {
      // For example "7 <unit id> 40 premium"; without premium the line ends at the token count.
      calls.push_back(std::to_string(index) + " " + id + " " + std::to_string(tokens) + (premium ? " premium" : ""));
      // Each claim replaces answer, so Answer() completes the latest one. Before the first claim
      // answer is null and Answer() must not be called.
      answer = std::make_shared<platform::task::TaskCompletionSource<bool>>();
      return answer->GetTask();
    };
  }
  void Answer(bool ok) {
    answer->SetResult(ok);
    // The frames after the reply let the popup act on it before the test looks again.
    for (int i = 0; i < 5; ++i) w.runtime.Step(1.0f / 60);
  }
  // Takes only indexes that the loaded tables hold.
  std::string Name(int32_t index) { return hub.UnitCard(index)->localized_name; }

  mtd::test::UiWorld w;
  backend::lobby::LobbyTables tables;
  backend::lobby::ResourceManager hub{w.runtime, tables};
  meta::economy::CardManager cards{w.runtime, &core::User::Instance};
  CardRewardClaimPopup* pick = nullptr;
  PickOneOfTwoPopup* two = nullptr;
  // Any arena but the first keeps the starter units out of the offers.
  int32_t arena = 3;
  std::vector<std::string> calls;
  std::shared_ptr<platform::task::TaskCompletionSource<bool>> answer;
};

TEST(CardRewardClaimPopupTest, CandidatesAndTheRowScale) {
  struct Case {
    std::vector<int32_t> unlocked;
    int32_t arena;
    std::vector<int32_t> offered;
    float scale;
  };
  // Unlocks are given unsorted and offered by ascending index, so {5, 2} becomes {2, 5}. The scale
  // falls with the number of cards: 2 for two, 1.7 for three, 1.3 for five. In the last case unit
  // 44 is both unlocked and a starter, so three cards are offered, not four.
  for (const auto& c : std::vector<Case>{{{5, 2}, 3, {2, 5}, 2},
                                         {{5, 2, 9}, 3, {2, 5, 9}, 1.7f},
                                         {{5, 2, 9, 12, 1}, 3, {1, 2, 5, 9, 12}, 1.3f},
                                         // The first arena adds the starter units, each once.
                                         {{5, 44}, 1, {5, 33, 44}, 1.7f}}) {
    SCOPED_TRACE(c.offered.size());
    PickWorld f;
    // Set before the offer, because the candidates are already read back right after
    // SetUnitCardRewards.
    f.arena = c.arena;
    f.UnlockRare(c.unlocked);
    f.pick->SetUnitCardRewards(4, Rarity::Rare, 3, f.Claim(), 0, false);
    ASSERT_TRUE(f.pick->open());
    std::vector<std::string> want;
    for (int32_t i : c.offered) want.push_back(f.Name(i));
    EXPECT_EQ(f.pick->offered(), want);
    EXPECT_FLOAT_EQ(f.pick->rowScale(), c.scale);
  }
}

TEST(CardRewardClaimPopupTest, TheClaimComesBeforeTheRevealAndAFailureOffersAgain) {
  PickWorld f;
  f.UnlockRare({5, 2});
  int ended = 0;
  f.pick->OnPopupEnded = [&] { ++ended; };
  f.pick->SetUnitCardRewards(7, Rarity::Rare, 3, f.Claim(), 40, true);
  // A second offer while cards are up is ignored.
  f.pick->SetUnitCardRewards(8, Rarity::Rare, 9, f.Claim(), 0, false);
  // The offer is sorted to units 2 and 5, so position 1 is unit 5.
  ASSERT_TRUE(f.pick->Pick(1));
  // The 7 and the 40 come from the first offer; a replaced offer would have logged 8 and 0.
  ASSERT_EQ(f.calls, (std::vector<std::string>{"7 " + f.hub.GetUnitID(5) + " 40 premium"}));
  EXPECT_TRUE(f.pick->offered().empty());
  EXPECT_FALSE(f.pick->revealed());
  f.Answer(false);
  EXPECT_EQ(f.pick->offered(), (std::vector<std::string>{f.Name(2), f.Name(5)}));
  EXPECT_FALSE(f.pick->revealed());
  // The failed claim is spent, so this pick makes a second claim with its own answer.
  ASSERT_TRUE(f.pick->Pick(0));
  f.Answer(true);
  ASSERT_TRUE(f.pick->revealed());
  EXPECT_EQ(f.pick->vfxCard().unitName->text(), f.Name(2));
  // The reveal alone does not end the popup; the tap on the overlay does.
  EXPECT_EQ(ended, 0);
  f.pick->overlayButton().Press();
  EXPECT_FALSE(f.pick->open());
  EXPECT_EQ(ended, 1);
  // Closing a closed popup must not report the end a second time.
  f.pick->ClosePanel();
  EXPECT_EQ(ended, 1);
}

TEST(CardRewardClaimPopupTest, NoCandidateClosesAndEndsAtOnce) {
  PickWorld f;
  int ended = 0;
  f.pick->OnPopupEnded = [&] { ++ended; };
  // No hero is unlocked in this world, so a legendary hero offer has nothing to show. The end is
  // reported inside this call, with no frame stepped.
  f.pick->SetHeroCardRewards(1, Rarity::Legendary, 1, f.Claim(), 0, false);
  EXPECT_FALSE(f.pick->open());
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(f.calls.empty());
}

TEST(PickOneOfTwoPopupTest, ClaimThenRevealAndAFailureOffersBothAgain) {
  PickWorld f;
  std::vector<int32_t> claimed;
  // This popup passes on only the choice, so it needs its own callback. Storing the source in
  // f.answer keeps Answer() usable.
  f.two->SetButtonsOnClick([&](int32_t choice) {
    claimed.push_back(choice);
    f.answer = std::make_shared<platform::task::TaskCompletionSource<bool>>();
    return f.answer->GetTask();
  });
  f.two->Initialize(*f.hub.UnitCard(5), *f.hub.UnitCard(2), 5);
  EXPECT_EQ(f.two->choice(1).unitName->text(), f.Name(2));
  // The backdrop takes no tap until a card is revealed.
  f.two->overlayButton().Press();
  EXPECT_TRUE(f.two->open());
  f.two->choiceButton(1).Press();
  // The first claim is still pending, so this second press must not claim.
  f.two->choiceButton(0).Press();
  EXPECT_EQ(claimed, (std::vector<int32_t>{1}));
  EXPECT_FALSE(f.two->choicesShown());
  f.Answer(false);
  EXPECT_TRUE(f.two->choicesShown());
  EXPECT_FALSE(f.two->revealed());
  // After a failure the other card may be taken too: choice 0 is unit 5, the first card given to
  // Initialize.
  f.two->choiceButton(0).Press();
  f.Answer(true);
  ASSERT_TRUE(f.two->revealed());
  EXPECT_EQ(f.two->vfxCard().unitName->text(), f.Name(5));
  f.two->overlayButton().Press();
  EXPECT_FALSE(f.two->open());
}

}  // namespace
}  // namespace menu::economy
