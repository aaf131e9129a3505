// The side icons: which are taken, how the two bars are filled, releases.
#include "menu/shell/mini_icons.h"

#include <gtest/gtest.h>

#include "menu/shell/popup_manager.h"
#include "meta/economy/promotion_manager.h"
#include "platform/engine/transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/rect_transform.h"
#include "tests/support/ui/ui_world.h"

namespace menu::shell {
namespace {

using Types = MiniIconTypes;

struct IconWorld {
  IconWorld() {
    manager = ui.runtime.CreateGameObject("MiniIconManager")->AddComponent<MiniIconManager>();
    manager->Build(*ui.root);
  }
  // Icons in play, in the scene's order, by name: P1 P2 P3 promotions, S
  // seven-day, T tournament, H treasure hunt, W slideshow.
  void InPlay(const std::vector<std::string>& names) {
    for (const auto& n : names) {
      const Types type = n[0] == 'P'   ? Types::Promotion
                         : n[0] == 'S' ? Types::SevenDay
                         : n[0] == 'T' ? Types::MiniTournament
                         : n[0] == 'H' ? Types::RobustEvent
                                       : Types::PromotionSlideshow;
      manager->CreateIcon(n, type, n)->SetIconActive(true);
    }
  }
  static std::string Bar(const platform::ui::RectTransform& bar) {
    std::string names;
    const auto& t = bar.gameObject().transform();
    for (int i = 0; i < t.childCount(); ++i) names += (i ? " " : "") + t.GetChild(i)->gameObject().name;
    return names;
  }
  std::string Left() const { return Bar(manager->leftBar()); }
  std::string Right() const { return Bar(manager->rightBar()); }
  mtd::test::UiWorld ui;
  MiniIconManager* manager = nullptr;
};

TEST(MiniIconsTest, TheBarsAreFilledByThePromotionOrThePlainLayout) {
  struct Case {
    std::vector<std::string> icons;
    std::string left, right;
  };
  const Case cases[] = {
      // One promotion, no slideshow: the plain layout, tournament first, then balanced in scene order.
      {{"P1", "S", "T", "H"}, "T S", "P1 H"},
      // Two promotions and the slideshow: the second promotion is not placed.
      {{"P1", "P2", "W", "S", "T"}, "P1 T", "W S"},
      {{"P1", "P2", "H"}, "P1 H", "P2"},
      // A third promotion is not taken.
      {{"P1", "P2", "P3"}, "P1", "P2"},
      {{"S", "H", "W"}, "S W", "H"},
  };
  for (const auto& c : cases) {
    IconWorld w;
    w.InPlay(c.icons);
    w.manager->InitializeMiniIcons();
    EXPECT_EQ(w.Left(), c.left) << c.icons.size();
    EXPECT_EQ(w.Right(), c.right) << c.icons.size();
    for (auto* icon : w.manager->miniIcons) {
      if (icon->gameObject().transform().parent() == &w.manager->rightBar().gameObject().transform()) {
        EXPECT_EQ(icon->iconPosition, MiniIconPosition::Right);
      }
    }
  }
}

TEST(MiniIconsTest, ARefreshTakesEachPromotionIconOnce) {
  IconWorld w;
  w.InPlay({"P1", "P2"});
  w.manager->InitializeMiniIcons();
  w.manager->InitializeMiniIcons();
  ASSERT_EQ(w.manager->activePromotions.size(), 2u);
  EXPECT_NE(w.manager->activePromotions[0], w.manager->activePromotions[1]);
  EXPECT_EQ(w.Left(), "P1");
  EXPECT_EQ(w.Right(), "P2");
}

TEST(MiniIconsTest, ReleasingAnIconTakesItOutAndResortsTheBars) {
  IconWorld w;
  w.InPlay({"P1", "P2", "S"});
  w.manager->InitializeMiniIcons();
  EXPECT_EQ(w.Left(), "P1 S");
  // Ids that no icon carries, or a type with nothing taken, only re-sort.
  w.manager->ReleaseIcon(Types::Promotion, "other");
  w.manager->ReleaseIcon(Types::MiniTournament);
  EXPECT_EQ(w.manager->activePromotions.size(), 2u);
  w.manager->ReleaseIcon(Types::Promotion, "P1");
  EXPECT_FALSE(w.manager->miniIcons[0]->GetIconActive());
  EXPECT_EQ(w.manager->activePromotions.size(), 1u);
  // One promotion left and no slideshow: the plain layout over the icons in play.
  EXPECT_EQ(w.Left(), "P2");
  EXPECT_EQ(w.Right(), "S");
  w.manager->ReleaseIcon(Types::SevenDay);
  EXPECT_EQ(w.manager->sevenDayMiniIcon, nullptr);
  EXPECT_EQ(w.Right(), "");
}

TEST(MiniIconsTest, SetOnClickTwiceRunsOnlyTheLastAction) {
  IconWorld w;
  auto* icon = w.manager->CreateIcon("Plain", Types::Default);
  icon->SetIconActive(true);
  std::vector<int> runs;
  icon->SetOnClick([&] { runs.push_back(1); });
  icon->SetOnClick([&] { runs.push_back(2); });
  icon->GetButton()->onClick.Invoke();
  EXPECT_EQ(runs, std::vector<int>{2});
  // An icon without a button takes a clickability change as nothing.
  icon->iconButton = nullptr;
  icon->SetIconClickable(false);
}

TEST(MiniIconsTest, APromotionIconQueuesItsPopupUnderItsProductKeyThenShowsTheNext) {
  struct Case {
    const char* name;
    int32_t type;
    std::string key;
  };
  const Case cases[] = {{"gem promotion: its own id", 2, "promo-7"}, {"store promotion: the product id", 1, "pack_99"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IconWorld w;
    auto* icon = w.manager->CreatePromotionIcon("Promotion", "promo-7");
    const std::string picture = icon->iconImage->sprite();
    meta::economy::UserPromotions promotion;
    promotion.id = "promo-7";
    promotion.type = c.type;
    promotion.priority = 4;
    promotion.price = 49.9f;
    promotion.title = "Archer Pack";
    EXPECT_EQ(icon->captionText->text(), "") << "an object's name is never drawn as its label";
    icon->SetMiniIconFields(promotion, nullptr, nullptr, "pack_99");
    EXPECT_TRUE(icon->GetIconActive());
    EXPECT_EQ(icon->captionText->text(), "Archer Pack");
    EXPECT_EQ(icon->iconImage->sprite(), picture) << "no picture named: the default stays";
    EXPECT_EQ(icon->price, 49);
    std::vector<std::string> calls;
    icon->checkNextPopup = [&] { calls.push_back("next"); };
    icon->SetOnClick([&](PopUpType type, platform::ui::Button*, platform::ui::Button*, int32_t priority,
                         const std::string& key, const std::string& data, bool showcase, bool toEnd) {
      EXPECT_EQ(type, PopUpType::Promotion);
      EXPECT_FALSE(showcase || toEnd);
      calls.push_back(key + " " + data + " " + std::to_string(priority));
    });
    icon->GetButton()->onClick.Invoke();
    // Queued ahead of every waiting popup, whatever the promotion's own priority.
    EXPECT_EQ(calls, (std::vector<std::string>{c.key + " promo-7 " + std::to_string(kTappedPopupPriority), "next"}));
    calls.clear();
    icon->SetGemOnClick([&](PopUpType, platform::ui::Button*, platform::ui::Button*, int32_t, const std::string& data,
                            bool toEnd, int32_t price) {
      calls.push_back(data + " " + std::to_string(price) + (toEnd ? " end" : ""));
    });
    icon->GetButton()->onClick.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{c.key + " 49 end", "next"})) << "the gem form replaces the other";
  }
}

// The seven-day icon shown once the menu has loaded (at the menu tutorial's
// end) goes to a side bar, not the middle of the page.
TEST(MiniIconsTest, ASevenDayIconShownLaterTakesItsPlaceInABar) {
  IconWorld w;
  w.InPlay({"P1", "T"});
  w.manager->InitializeMiniIcons();
  auto* icon = w.manager->CreateSevenDayIcon("SevenDayMiniIcon");
  icon->SetMiniIconFields(true, [] {});
  EXPECT_NE(w.Left().find("SevenDayMiniIcon") == std::string::npos, w.Right().find("SevenDayMiniIcon") == std::string::npos)
      << "left: " << w.Left() << "; right: " << w.Right();
}

TEST(MiniIconsTest, TheTreasureHuntPinShowsItsNumberFromOne) {
  IconWorld w;
  auto* icon = w.manager->CreateRobustEventIcon("Hunt");
  icon->TogglePin(true, 0);
  EXPECT_TRUE(icon->_notifPin->activeSelf());
  EXPECT_FALSE(icon->_notifPinAmountText->gameObject().activeSelf());
  icon->TogglePin(true, 3);
  EXPECT_TRUE(icon->_notifPinAmountText->gameObject().activeSelf());
  EXPECT_EQ(icon->_notifPinAmountText->text(), "3");
  icon->TogglePin(false, 3);
  EXPECT_FALSE(icon->_notifPin->activeSelf());
  auto* tournament = w.manager->CreateMiniTournamentIcon("Tournament");
  tournament->SetRankingText("#12");
  EXPECT_EQ(tournament->tournamentRankingText->text(), "#12");
}

}  // namespace
}  // namespace menu::shell
