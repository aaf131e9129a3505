// The tab bar: one outro and one intro per switch, one current tab, the
// battle tab taken as current when none is, the shine on active tabs, and
// the tabs' pictures from the shipped art.
#include "menu/shell/switch_panel.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "battle/screen/battle_art.h"
#include "menu/shell/notif_badge_handler.h"
#include "platform/render/atlas_file.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "tests/support/source_files.h"
#include "tests/support/ui/ui_world.h"

namespace menu::shell {
namespace {

using S = SwitchPanel::Slot;
constexpr S kSlots[] = {S::Shop, S::Deck, S::Battle, S::Events, S::Social};

struct BarWorld {
  // `art`: the game's atlas is loaded before the bar is built.
  explicit BarWorld(bool art = false) {
    if (art)
      loaded = !!platform::render::LoadAtlasFile(
          platform::ui::UiSystem::Of(ui.runtime).sprites(),
          test_support::SourcePath(std::string("data/") + battle::screen::kArtCatalogue), "art");
    bar = platform::ui::CreateUiObject("SwitchPanel", ui.root)->AddComponent<SwitchPanel>();
    bar->Build(*ui.root);
    ui.driver->Step();
  }
  void Seconds(float s) { ui.driver->Step(static_cast<int>(s * 60 + 0.5f)); }
  int Current() const {
    int current = -1, count = 0;
    for (S s : kSlots)
      if (bar->button(s).isCurrentPanel) current = s, ++count;
    return count == 1 ? current : -count - 1;
  }
  mtd::test::UiWorld ui;
  SwitchPanel* bar = nullptr;
  bool loaded = false;
};

TEST(SwitchPanelTest, ASwitchPlaysTheLeftTabsOutroAndTheNewTabsIntroOnce) {
  BarWorld w;
  EXPECT_EQ(w.Current(), S::Battle);
  w.bar->SwitchToShopPanelAnim();
  for (S s : kSlots) {
    SCOPED_TRACE(s);
    EXPECT_EQ(w.bar->button(s).outros, s == S::Battle ? 1 : 0);
    EXPECT_EQ(w.bar->button(s).intros, s == S::Shop ? 1 : 0);
  }
  EXPECT_EQ(w.Current(), S::Shop);
  w.Seconds(0.3f);
  auto& shop = w.bar->button(S::Shop);
  auto& battle = w.bar->button(S::Battle);
  EXPECT_FLOAT_EQ(shop.buttonRect->anchoredPosition().y, SwitchPanel::kSelectedTabY);
  EXPECT_FLOAT_EQ(battle.buttonRect->anchoredPosition().y, SwitchPanel::kTabY);
  EXPECT_FLOAT_EQ(platform::ui::Rt(shop.buttonIcon->gameObject()).anchoredPosition().y, SwitchPanel::kSelectedIconY);
  EXPECT_FLOAT_EQ(platform::ui::Rt(battle.buttonText->gameObject()).anchoredPosition().y, SwitchPanel::kLabelY);
  EXPECT_FLOAT_EQ(shop.buttonText->color().a, 1);
  EXPECT_FLOAT_EQ(battle.buttonText->color().a, 0);
  EXPECT_FLOAT_EQ(shop.buttonRect->localScale().x, 1);
  EXPECT_TRUE(shop.activeButtonImage->activeSelf());
  EXPECT_FALSE(battle.activeButtonImage->activeSelf());

  // Back to battle: the shop and events tabs' hints close. Each hint has
  // its words, never an empty bubble.
  for (S s : kSlots) EXPECT_FALSE(w.bar->button(s).notifBadgeHandler->toolTipText->text().empty()) << s;
  EXPECT_EQ(shop.notifBadgeHandler->toolTipText->text(), "NEW OFFERS");
  EXPECT_EQ(w.bar->button(S::Events).notifBadgeHandler->toolTipText->text(), "NEW EVENT");
  shop.ActivateToolTip(true);
  w.bar->button(S::Events).ActivateToolTip(true);
  w.bar->SwitchToBattlePanelAnim();
  EXPECT_EQ(shop.outros, 1);
  EXPECT_EQ(battle.intros, 1);
  EXPECT_EQ(w.Current(), S::Battle);
  EXPECT_FALSE(shop.notifBadgeHandler->toolTip->activeSelf());
  EXPECT_FALSE(w.bar->button(S::Events).notifBadgeHandler->toolTip->activeSelf());
}

TEST(SwitchPanelTest, WithNoCurrentTabTheBattleTabIsTheOneLeft) {
  BarWorld w;
  for (S s : kSlots) w.bar->button(s).isCurrentPanel = false;
  w.bar->SwitchToDeckPanelAnim();
  EXPECT_EQ(w.bar->button(S::Battle).outros, 1);
  EXPECT_EQ(w.bar->button(S::Deck).intros, 1);
  EXPECT_EQ(w.Current(), S::Deck);
}

TEST(SwitchPanelTest, TheShineLoopReachesOnlyTheActiveTabs) {
  BarWorld w;
  w.bar->SetButtons(nullptr, nullptr, nullptr, nullptr, nullptr);
  w.bar->button(S::Social).button->gameObject().SetActive(false);
  w.Seconds(1);
  auto shine = [&](S s) { return w.bar->button(s).notifImage->material().GetFloat("_ShineLocation", -99); };
  // A linear -1 to 1.7 over 2 s is halfway at 1 s.
  EXPECT_NEAR(shine(S::Shop), 0.35f, 0.03f);
  EXPECT_NEAR(shine(S::Battle), 0.35f, 0.03f);
  EXPECT_FLOAT_EQ(shine(S::Social), -99);
  w.Seconds(1.5f);  // it loops from -1 again
  EXPECT_NEAR(shine(S::Shop), -1 + 2.7f * 0.25f, 0.03f);
}

// With the art each tab's icon is a picture of its own that the atlas holds
// (an unknown sprite draws a white square), untinted and without the
// initial; without it, a tinted box with the initial.
TEST(SwitchPanelTest, TabIconsArePicturesOfTheShippedArtOrInitialsWithoutIt) {
  for (const bool art : {false, true}) {
    SCOPED_TRACE(art ? "art" : "no art");
    BarWorld w(art);
    ASSERT_EQ(w.loaded, art);
    const auto& sprites = platform::ui::UiSystem::Of(w.ui.runtime).sprites();
    std::set<std::string> pictures;
    for (S s : kSlots) {
      SCOPED_TRACE(s);
      auto* icon = w.bar->button(s).buttonIcon;
      const auto& t = icon->gameObject().transform();
      const bool letter = t.childCount() > 0 && t.GetChild(0)->gameObject().name == "Letter";
      EXPECT_EQ(letter, !art);
      if (!art) continue;
      EXPECT_EQ(icon->sprite(), TabPicture(sprites, s));
      EXPECT_TRUE(sprites.Has(icon->sprite())) << icon->sprite();
      EXPECT_NE(icon->sprite().rfind("generic_", 0), 0u) << "a picture of its own: " << icon->sprite();
      EXPECT_EQ(icon->color(), platform::Color::white());
      pictures.insert(icon->sprite());
    }
    EXPECT_EQ(pictures.size(), art ? 5u : 0u);
  }
}

TEST(SwitchPanelTest, BadgeCountsFollowTheHandlersRules) {
  BarWorld w;
  auto& h = *w.bar->button(S::Deck).notifBadgeHandler;
  h.SetGreenBadge(0);
  EXPECT_FALSE(h.GreenBadge->activeSelf());
  EXPECT_FALSE(h.greenBadgeText->gameObject().activeSelf());
  h.SetGreenBadge(1);
  EXPECT_TRUE(h.GreenBadge->activeSelf());
  EXPECT_EQ(h.greenBadgeText->text(), "1");
  // The red label hides the green badge and shows exactly for counts above 0.
  h.SetRedLabel(2);
  EXPECT_FALSE(h.GreenBadge->activeSelf());
  EXPECT_TRUE(h.isNewLabelActive());
  h.SetRedLabel(0);
  EXPECT_FALSE(h.isNewLabelActive());
  h.SetPurpleBadge(3);
  EXPECT_EQ(h.purpleBadgeText->text(), "3");
  h.SetPurpleBadge(-1);
  EXPECT_FALSE(h.PurpleBadge->activeSelf());
}

}  // namespace
}  // namespace menu::shell
