// The small reward widgets: the locked chest's lines and warnings, the
// 8-second swap, the gold bank's grouping and its one claim per tap, and
// the hint that restarts from its start.
#include "menu/economy/reward_small_widgets.h"

#include <gtest/gtest.h>

#include <memory>

#include "menu/progression/season_pass_panel.h"
#include "platform/task/completion_source.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "tests/support/ui/ui_world.h"

namespace menu::economy {

using menu::economy::ConnectGoldBankNotice;
using menu::economy::GoldBankGoldClaimNotificationPanel;
using menu::economy::InitialEffectFire;
using menu::economy::LockedChestRewardPopup;
using menu::economy::NotificationTextPopup;
namespace {

// Steps whole 60 Hz frames until the time is covered, so 4 s is 240 steps and 0.1 s is 6. The 1e-6
// absorbs the rounding that builds up in t; without it a sum landing just under the target would
// cost an extra frame.
void Advance(mtd::test::UiWorld& w, double seconds) {
  for (double t = 0; t + 1e-6 < seconds; t += 1.0 / 60) w.runtime.Step(1.0f / 60);
}

TEST(LockedChestRewardPopupTest, ArenaLinesEntriesAndWarnings) {
  mtd::test::UiWorld w;
  auto* p = LockedChestRewardPopup::Create(*w.root);
  p->SetChestName("Gold Chest", 7);
  EXPECT_EQ(p->arenaName->text(), "ARENA 7");
  // One number higher switches the wording from arena to league, and the league has its own
  // numbering: 8 reads LEAGUE 2, not LEAGUE 8.
  p->SetChestName("Gold Chest", 8);
  EXPECT_EQ(p->arenaName->text(), "LEAGUE 2");
  p->SetCardAmount(core::Rarity::Rare, 4);
  EXPECT_TRUE(p->cardParents[1]->activeSelf());
  EXPECT_EQ(p->cardAmountTexts[1]->text(), "X4");
  // A zero amount hides the entry shown just before, rather than leaving it up as "X0".
  p->SetCardAmount(core::Rarity::Rare, 0);
  EXPECT_FALSE(p->cardParents[1]->activeSelf());
  // The cast makes a rarity outside the popup's entries. The call must be harmless, and cardAmount
  // reads 2 after two calls with Rare and this one.
  p->SetCardAmount(static_cast<core::Rarity>(7), 3);
  EXPECT_EQ(p->cardAmount, 2);
  struct Case {
    bool premiumReward, premiumUser, locked, premium;
  };
  // The premium warning needs a premium reward and a user without premium; the other two cases
  // show the locked one. One popup serves the whole loop, so each call must also hide what the
  // previous case left visible.
  for (const auto& c : {Case{false, false, true, false}, Case{true, false, false, true}, Case{true, true, true, false}}) {
    p->SetWarning(c.premiumReward, c.premiumUser);
    EXPECT_EQ(p->lockedRewardParent->activeSelf(), c.locked);
    EXPECT_EQ(p->premiumRewardParent->activeSelf(), c.premium);
  }
}

TEST(InitialEffectFireTest, EachFireRestoresEightSecondsLater) {
  mtd::test::UiWorld w;
  auto* on = w.Add("On");
  auto* off = w.Add("Off");
  // Starts inactive because the restore is expected to switch it off again, while the other object
  // comes back on.
  on->SetActive(false);
  auto* fire = w.Add("Effect")->AddComponent<InitialEffectFire>();
  fire->objectsToActivate = {on};
  fire->objectsToDeactivate = {off};
  fire->InitialFire();
  Advance(w, 4);
  // Fired again while the first restore is still pending, due at 8 s; this one's own falls at 12
  // s.
  fire->InitialFire();
  // The clock now reads 8.1 s, so only the first restore is due: the second fire neither cancels
  // nor postpones it.
  Advance(w, 4.1);
  EXPECT_FALSE(on->activeSelf());
  EXPECT_TRUE(off->activeSelf());
  // The second fire's own restore comes at its 8 s and changes nothing more.
  Advance(w, 4);
  EXPECT_FALSE(on->activeSelf());
  EXPECT_TRUE(off->activeSelf());
}

TEST(GoldBankNoticeTest, GroupsFromTenThousandAndClaimsOncePerTap) {
  mtd::test::UiWorld w;
  auto* notice = GoldBankGoldClaimNotificationPanel::Create(*w.root);
  // 9999 and 10000 sit on either side of the point where digit grouping begins.
  notice->SetGoldAmountText(9999);
  EXPECT_EQ(notice->goldText->text(), "9999");
  notice->SetGoldAmountText(10000);
  EXPECT_EQ(notice->goldText->text(), "10 000");

  int first = 0, second = 0;
  // Completed by hand further down, which holds the claim in flight between the taps. The
  // handler's copy of the shared pointer shares ownership of the source.
  auto claim = std::make_shared<platform::task::TaskCompletionSource<>>();
  notice->SetButtonOnClick([&]() -> platform::task::Task<void> {
    ++first;
    co_return;
  });
  // Opened again: the later binding replaces the earlier one.
  notice->SetButtonOnClick([&, claim]() {
    ++second;
    return claim->GetTask();
  });
  notice->SetPanelActive(true);
  notice->claimButton->Press();
  // The first tap's task is still pending, so this tap must not start a second claim; the panel
  // stays open until the task completes.
  notice->claimButton->Press();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_TRUE(notice->claiming());
  EXPECT_TRUE(notice->gameObject().activeSelf());
  claim->SetResult();
  Advance(w, 0.1);
  EXPECT_FALSE(notice->claiming());
  EXPECT_FALSE(notice->gameObject().activeSelf());
}

TEST(GoldBankNoticeTest, TheSeasonPassScreensLastSeasonGoldShowsInTheNoticeAndIsClaimedOnce) {
  mtd::test::UiWorld w;
  auto* screen = w.Add("Screen", {1080, 1920});
  auto* hud = w.Add("Hud", {1080, 1920});
  auto* pass = w.Add("Pass")->AddComponent<menu::progression::SeasonPassPanel>();
  pass->Build(platform::ui::Rt(*screen), platform::ui::Rt(*hud), {});
  auto* notice = GoldBankGoldClaimNotificationPanel::Create(*w.root);
  // Connected before the season's end is announced, so the announcement opens the notice by
  // itself; the test never calls SetPanelActive.
  ConnectGoldBankNotice(*pass, *notice);
  int claims = 0;
  auto claim = std::make_shared<platform::task::TaskCompletionSource<>>();
  pass->SetSeasonEndPopup(12345, [&claims, claim] {
    ++claims;
    return claim->GetTask();
  });
  EXPECT_TRUE(notice->gameObject().activeSelf());
  EXPECT_FALSE(pass->seasonEndPopupShown()) << "the notice, not the screen's own popup";
  EXPECT_EQ(notice->goldText->text(), "12 345");
  notice->claimButton->Press();
  // Both taps come before SetResult, so the second meets a claim still running and the count stays
  // at 1.
  notice->claimButton->Press();
  claim->SetResult();
  Advance(w, 0.1);
  EXPECT_EQ(claims, 1);
  EXPECT_FALSE(notice->gameObject().activeSelf());
}

TEST(NotificationTextPopupTest, ShowingAgainRestartsFromTheStart) {
  mtd::test::UiWorld w;
  auto* hint = NotificationTextPopup::Create(*w.root, "Not enough tokens");
  hint->ShowPopup();
  // Stops partway through the animation, where the text has risen and begun to fade, so a restart
  // is visible in both values.
  Advance(w, 0.5);
  auto& rt = platform::ui::Rt(hint->text->gameObject());
  EXPECT_GT(rt.anchoredPosition().y, 0);
  EXPECT_LT(hint->text->color().a, 1);
  // No frame runs between this call and the checks, so ShowPopup itself must put back position and
  // alpha.
  hint->ShowPopup();
  EXPECT_FLOAT_EQ(rt.anchoredPosition().y, 0);
  EXPECT_FLOAT_EQ(hint->text->color().a, 1);
  // Counted from the second showing; by then the text rests exactly on its end values.
  Advance(w, 1.1);
  EXPECT_FLOAT_EQ(rt.anchoredPosition().y, NotificationTextPopup::kRiseTo);
  EXPECT_FLOAT_EQ(hint->text->color().a, 0);
}

}  // namespace
}  // namespace menu::economy
