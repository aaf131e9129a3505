// The top bar and the currency bar: the quest button's count with its
// frozen "new" label, the level bar's guarded division, the announcement,
// the tooltips and the shop shortcuts.
#include "menu/shell/top_bar.h"

#include <gtest/gtest.h>

#include "battle/screen/battle_art.h"
#include "battle/screen/tooltip.h"
#include "gui/screen_parts.h"
#include "core/user.h"
#include "menu/shell/notif_badge_handler.h"
#include "meta/liveops/thematic_event_parts.h"
#include "meta/progression/beginner_quest_manager.h"
#include "platform/base/settings_store.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widgets.h"
#include "tests/support/ui/ui_world.h"

namespace menu::shell {
namespace {

// A battle page with a quest button and the top bar on it. A test changes counts and then calls
// the bar, which asks for the numbers through questCounts.
struct TopWorld {
  TopWorld() {
    // Stored settings are wiped here and again in the destructor, so a key written by one test, or
    // by one row that builds its own world, is not seen by the next.
    ui.runtime.settings().DeleteAll();
    user = ui.runtime.CreateGameObject("User")->AddComponent<core::User>();
    page = &platform::ui::Rt(*ui.Add("BattlePage", {1080, 1920}));
    // Made before the bar because Build takes the finished button.
    quest = gui::parts::MakeButton("QuestButton", *page, "QUESTS", -560, nullptr);
    top = page->gameObject().AddComponent<MainMenuTopButtons>();
    // Reads the member at each call, so a later change to counts reaches the bar without building
    // it again. The capture of this ties the bar to this TopWorld object.
    top->questCounts = [this] { return counts; };
    top->Build(*page, quest);
    ui.driver->Step();
  }
  ~TopWorld() { ui.runtime.settings().DeleteAll(); }
  NotifBadgeHandler& badge() { return *top->questNotifBadgeHandler; }
  // Returns "-" for a hidden badge, so one comparison covers both visibility and text, and an old
  // number left in a hidden label cannot pass for a shown one.
  std::string Green() { return badge().GreenBadge->activeSelf() ? badge().greenBadgeText->text() : "-"; }
  mtd::test::UiWorld ui;
  core::User* user = nullptr;
  platform::ui::RectTransform* page = nullptr;
  platform::ui::Button* quest = nullptr;
  MainMenuTopButtons* top = nullptr;
  QuestButtonCounts counts;
};

TEST(TopBarTest, TheQuestCountAddsDailyQuestsOnlyAfterTheBeginnerQuests) {
  struct Case {
    const char* name;
    QuestButtonCounts counts;
    int total;
  };
  // The totals are plain sums of what counts. Before the beginner quests are done, 1 seasonal + 2
  // career + 4 beginner = 7 and the 3 daily ones are left out; afterwards 3 + 1 + 2 = 6 and the 4
  // beginner ones are left out. Zero-to-hero still counts in the second row although it is
  // complete: 1 + 2 + 1 = 4.
  const Case cases[] = {
      {"nothing", {}, 0},
      {"before: daily ignored, beginner counted", {.daily = 3, .seasonal = 1, .career = 2, .beginnerUnclaimed = 4}, 7},
      {"before: zero-to-hero and themed",
       {.seasonal = 1, .zeroToHeroUnclaimed = 2, .themed = 1, .zeroToHeroComplete = true},
       4},
      {"after: daily counted, beginner ignored",
       {.daily = 3, .seasonal = 1, .career = 2, .beginnerUnclaimed = 4, .beginnerComplete = true, .zeroToHeroComplete = true},
       6},
      {"after: zero-to-hero while it runs",
       {.daily = 1, .zeroToHeroUnclaimed = 2, .themed = 1, .beginnerComplete = true},
       4},
  };
  for (const auto& c : cases) EXPECT_EQ(QuestButtonTotal(c.counts), c.total) << c.name;
}

// The scene's counts take the themed event's unclaimed quests and
// zero-to-hero's unclaimed items, the latter only while the event runs.
TEST(TopBarTest, TheScenesCountsTakeTheThemedQuestsAndZeroToHeroWhileItRuns) {
  TopWorld w;
  auto* beginner = w.ui.runtime.CreateGameObject("Beginner")->AddComponent<meta::progression::BeginnerQuestManager>();
  // Needed for the row with zero-to-hero complete: while the beginner quests are unfinished, its
  // items are counted even then.
  beginner->BeginnerQuestsComplete = true;
  struct Case {
    int themed, zeroToHero;
    bool complete;
    int total;
  };
  // 2 themed + 3 zero-to-hero = 5 while it runs, only the 2 themed once it is complete, and 0 + 1
  // = 1 when there are no themed ones.
  const Case cases[] = {{2, 3, false, 5}, {2, 3, true, 2}, {0, 1, false, 1}};
  for (const auto& c : cases) {
    meta::liveops::ThematicLiveOpsQuestManager::unclaimedQuestCount = c.themed;
    ZeroToHeroQuestState::unclaimed = c.zeroToHero;
    ZeroToHeroQuestState::complete = c.complete;
    EXPECT_EQ(QuestButtonTotal(SceneQuestCounts()), c.total) << c.themed << " " << c.zeroToHero << " " << c.complete;
  }
  // These are static values that outlive the world, so they are put back by hand; otherwise later
  // tests in the same process would start with the last row's counts.
  meta::liveops::ThematicLiveOpsQuestManager::unclaimedQuestCount = 0;
  ZeroToHeroQuestState::unclaimed = 0;
  ZeroToHeroQuestState::complete = false;
}

TEST(TopBarTest, TheNewLabelFreezesTheQuestCountUntilTheButtonIsTapped) {
  TopWorld w;
  w.counts = {.daily = 2, .seasonal = 1, .beginnerComplete = true, .zeroToHeroComplete = true};
  // A 1 means the quests have been opened before, so the check shows the plain count, 2 + 1 = 3,
  // and no label.
  w.ui.runtime.settings().SetInt("FirstTimeQuestOpened", 1);
  w.top->CheckIfQuestsRefreshed();
  EXPECT_EQ(w.Green(), "3");
  w.counts.daily = 0, w.counts.seasonal = 0;
  w.top->UpdateQuestButtonIndicator();
  EXPECT_EQ(w.Green(), "-") << "a total of 0 hides the badge";

  // Never opened: the label with the shine, the counts hidden and then left alone.
  w.ui.runtime.settings().SetInt("FirstTimeQuestOpened", 0);
  w.counts.seasonal = 5;
  w.top->CheckIfQuestsRefreshed();
  EXPECT_TRUE(w.badge().isNewLabelActive());
  EXPECT_TRUE(w.top->questNotificationBackground->enabled());
  EXPECT_EQ(w.Green(), "-");
  // Changed from 5 to 7 under the label, so that the 7 after the tap proves the total is worked
  // out again then and not restored from when the label appeared.
  w.counts.seasonal = 7;
  w.top->UpdateQuestButtonIndicator();
  EXPECT_EQ(w.Green(), "-") << "the label freezes the count";
  // The shine runs over the background while it is on.
  w.ui.driver->Step(60);
  EXPECT_NEAR(w.top->questNotificationBackground->material().GetFloat("_ShineLocation", -99), 0.35f, 0.05f);

  // The tap takes the label off; the count shows again, with the advert refill mark.
  w.ui.runtime.settings().SetInt("IsWatchAdCompleted", 0);
  ASSERT_TRUE(w.ui.driver->Tap("Canvas/BattlePage/QuestButton"));
  EXPECT_FALSE(w.badge().isNewLabelActive());
  EXPECT_FALSE(w.top->questNotificationBackground->enabled());
  EXPECT_EQ(w.Green(), "7");
  EXPECT_TRUE(w.badge().PurpleBadge->activeSelf());
}

TEST(TopBarTest, ThePurpleRefillMarkFollowsTheQuestScreensDailyPinRule) {
  struct Case {
    int watched, refill;  // -2: the key unset
    bool purple;
  };
  // The mark is off only in the rows where the advert key holds something other than 0 and the
  // refill key is 1. With both keys unset it is on, so a missing key must not be read as an advert
  // already watched.
  const Case cases[] = {{-2, -2, true}, {0, 1, true}, {1, 1, false}, {1, 0, true}, {-1, 1, false}};
  for (const auto& c : cases) {
    // A new world for each row wipes the settings, so that -2 really means a missing key. The
    // marker cannot be -1, because that is one of the stored values tested.
    TopWorld w;
    w.counts.beginnerComplete = true;
    if (c.watched != -2) w.ui.runtime.settings().SetInt("IsWatchAdCompleted", c.watched);
    if (c.refill != -2) w.ui.runtime.settings().SetInt("IsRefillOpen", c.refill);
    w.top->OnQuestButtonClicked();
    EXPECT_EQ(w.badge().PurpleBadge->activeSelf(), c.purple) << c.watched << " " << c.refill;
  }
}

TEST(TopBarTest, TheLevelBarGuardsItsRangeAndClampsTheLevel) {
  struct Case {
    const char* name;
    int level, experience;
    float bar;
  };
  // The bar is (experience - min) / (max - min): at level 2, (150 - 100) / (200 - 100) = 0.5.
  // Level 3 has 300 for both ends, so the division is skipped and the bar is full. Level 0 uses
  // the first row, 50 / 100 = 0.5, and level 9 the last one.
  const Case cases[] = {
      {"middle of level 2", 2, 150, 0.5f},
      {"empty range (max = min)", 3, 300, 1.0f},
      {"level 0 reads level 1", 0, 50, 0.5f},
      {"level above the table reads its last", 9, 300, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TopWorld w;
    w.user->ExperienceRequirements = {{1, 0, 100}, {2, 100, 200}, {3, 300, 300}};
    w.user->Level = c.level;
    w.user->Experience = c.experience;
    w.top->SetLevel();
    // The label shows the player's level as it is, even 0 or 9; only the lookup of the range is
    // clamped.
    EXPECT_EQ(w.top->levelText->text(), std::to_string(c.level));
    EXPECT_FLOAT_EQ(w.top->levelSlider->value(), c.bar);
  }
}

TEST(TopBarTest, TheAnnouncementHidesOnlyWithoutAText) {
  TopWorld w;
  w.top->ActivateAnnouncement(std::string("Maintenance in 10 min"));
  EXPECT_TRUE(w.top->announcementParent->activeSelf());
  EXPECT_EQ(w.top->announcementText->text(), "Maintenance in 10 min");
  // An empty text is still an announcement and keeps the parent visible; only nullopt hides it, so
  // the two must not be treated alike.
  w.top->ActivateAnnouncement(std::string());
  EXPECT_TRUE(w.top->announcementParent->activeSelf());
  EXPECT_EQ(w.top->announcementText->text(), "");
  w.top->ActivateAnnouncement(std::nullopt);
  EXPECT_FALSE(w.top->announcementParent->activeSelf());
}

TEST(TopBarTest, TheCurrencyBarsTooltipIsOneObjectAndItsShortcutsNameTheSection) {
  TopWorld w;
  std::vector<bool> shops;
  auto* bar = w.page->gameObject().AddComponent<ResourcePanel>();
  bar->Build(*w.page, [&](bool isGold) { shops.push_back(isGold); });
  w.ui.driver->Step();
  ASSERT_TRUE(w.ui.driver->Tap("Canvas/BattlePage/ResourcePanel/GoldInfoButton"));
  EXPECT_TRUE(bar->resourceBarTooltip->isOpen());
  // The tooltip is told apart by its anchor: the gold button sets goldTooltipRT, and the gem
  // button below moves the same object to gemTooltipRT.
  EXPECT_EQ(bar->resourceBarTooltip->parentRect, bar->goldTooltipRT);
  EXPECT_NE(bar->resourceBarTooltip->innerText->text().find("is used to buy and upgrade cards"), std::string::npos);
  bar->resourceBarTooltip->CloseTooltip();  // a tap elsewhere closes it
  ASSERT_TRUE(w.ui.driver->Tap("Canvas/BattlePage/ResourcePanel/GemInfoButton"));
  EXPECT_EQ(bar->resourceBarTooltip->parentRect, bar->gemTooltipRT) << "the same tooltip, re-anchored";
  EXPECT_TRUE(bar->resourceBarTooltip->isOpen());
  bar->resourceBarTooltip->CloseTooltip();
  ASSERT_TRUE(w.ui.driver->Tap("Canvas/BattlePage/ResourcePanel/MoreGemButton"));
  ASSERT_TRUE(w.ui.driver->Tap("Canvas/BattlePage/ResourcePanel/MoreGoldButton"));
  // The gem shortcut is tapped first and the gold one second, so the recorded isGold flags are
  // false, then true.
  EXPECT_EQ(shops, (std::vector<bool>{false, true}));
}

// The currency bar's shortcuts draw the menu's marks, not lettered boxes;
// the quest button's purple badge draws the advert mark as a plain mark and
// its count on a round badge otherwise, as the green and red badges are.
TEST(TopBarTest, TheShortcutsAndThePurpleMarkDrawTheMenusMarks) {
  using battle::screen::MenuMark;
  TopWorld w;
  auto* bar = w.page->gameObject().AddComponent<ResourcePanel>();
  // The shop callback is left empty, as this test only looks at the shortcuts and does not tap
  // them.
  bar->Build(*w.page, {});
  w.ui.driver->Step();
  auto& sprites = platform::ui::UiSystem::Of(w.ui.runtime).sprites();
  const struct {
    const char* button;
    MenuMark mark;
  } shortcuts[] = {{"GoldInfoButton", MenuMark::Info},
                   {"GemInfoButton", MenuMark::Info},
                   {"MoreGoldButton", MenuMark::Plus},
                   {"MoreGemButton", MenuMark::Plus}};
  for (const auto& c : shortcuts) {
    const auto state = w.ui.driver->State(std::string("Canvas/BattlePage/ResourcePanel/") + c.button);
    ASSERT_TRUE(state.has_value()) << c.button;
    EXPECT_EQ(state->sprite, battle::screen::MenuMarkSprite(sprites, c.mark)) << c.button;
    // Comparing names alone would pass for a sprite the atlas does not hold, so its presence is
    // checked as well.
    EXPECT_TRUE(sprites.Has(state->sprite)) << c.button;
    EXPECT_EQ(state->text, "") << c.button << " keeps its letter";
  }
  auto* purple = w.badge().PurpleBadge->GetComponent<platform::ui::Image>();
  // A bool asks for the advert mark without a number, while the int below asks for a count on the
  // round badge. The argument's type therefore matters: true is not the same as a count of 1.
  w.badge().SetPurpleBadge(true);
  EXPECT_EQ(purple->sprite(), battle::screen::MenuMarkSprite(sprites, MenuMark::Advert));
  EXPECT_FALSE(w.badge().purpleBadgeText->gameObject().activeSelf());
  w.badge().SetPurpleBadge(3);
  const std::string round = battle::screen::MenuMarkSprite(sprites, MenuMark::Badge);
  EXPECT_EQ(purple->sprite(), round);
  for (auto* badge : {w.badge().GreenBadge, w.badge().RedBadge})
    EXPECT_EQ(badge->GetComponent<platform::ui::Image>()->sprite(), round) << badge->name;
  EXPECT_EQ(w.badge().purpleBadgeText->text(), "3");
  // Checks the whole chain of parents, so the count is really visible and not merely switched on
  // inside a hidden badge.
  EXPECT_TRUE(w.badge().purpleBadgeText->gameObject().activeInHierarchy());
}

// The profile button's avatar: a card's picture where the records name one
// the art holds; an avatar the records do not hold (no icon name) or one
// the art does not picture draws the avatar mark, never the plain square.
TEST(TopBarTest, AnAvatarTheArtDoesNotHoldDrawsTheAvatarMark) {
  using battle::screen::MenuMark;
  TopWorld w;
  auto& sprites = platform::ui::UiSystem::Of(w.ui.runtime).sprites();
  // Resolved once from the same sprites the bar draws from, then expected for both icon names
  // below.
  const std::string mark = battle::screen::MenuMarkSprite(sprites, MenuMark::Avatar);
  for (const char* icon : {"", "avatar_unit_not_in_the_art"}) {
    SCOPED_TRACE(icon);
    w.top->SetProfileAvatar(battle::screen::AvatarArt(icon));
    w.ui.driver->Step();
    const auto avatar = w.ui.driver->State("Canvas/BattlePage/UserProfileButton/Avatar");
    ASSERT_TRUE(avatar.has_value());
    EXPECT_EQ(avatar->sprite, mark);
    // The fallback itself has to be in the art, or the button would still draw a plain square.
    EXPECT_TRUE(sprites.Has(avatar->sprite));
    EXPECT_EQ(avatar->colour, platform::Color::white()) << "the mark keeps its own colours";
  }
}

}  // namespace
}  // namespace menu::shell
