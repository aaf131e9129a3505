// The screen's widgets on their own (no match bound): the life-loss flash
// and the hero spell button's countdown display.
#include <gtest/gtest.h>

#include "battle/screen/battle_ui_manager.h"
#include "platform/engine/game_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/material.h"
#include "platform/ui/selectable.h"
#include "tests/support/ui/ui_world.h"

namespace battle::screen {
namespace {

constexpr float kFrame = 0.01f;
constexpr const char* kUserFlash = "BattleCanvas/DamageFlashEffectUser";
constexpr const char* kOpponentFlash = "BattleCanvas/DamageFlashEffectOpponent";

struct ScreenWorld : mtd::test::UiWorld {
  ScreenWorld() : UiWorld(540, 960) {
    screen = platform::engine::GameObject::Create("BattleUIManager")->AddComponent<BattleUIManager>();
    driver->Step();
  }
  float Alpha(const char* path) { return driver->State(path)->colour.a; }
  void StepFor(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) runtime.Step(kFrame);
  }
  BattleUIManager* screen = nullptr;
};

TEST(BattleFlash, AlossFlashesRedAndBackAndASecondLossWithinTheFlashRestartsIt) {
  ScreenWorld w;
  EXPECT_FLOAT_EQ(w.Alpha(kUserFlash), 0);
  w.screen->OnPlayerHealth(0, 4);
  w.StepFor(0.15f);
  EXPECT_NEAR(w.Alpha(kUserFlash), 1, 0.08f);
  EXPECT_FLOAT_EQ(w.Alpha(kOpponentFlash), 0) << "only the side that lost";
  w.StepFor(0.1f);
  EXPECT_LT(w.Alpha(kUserFlash), 0.5f);
  // A second loss at 0.25 s starts again from clear red.
  w.screen->OnPlayerHealth(0, 3);
  EXPECT_FLOAT_EQ(w.Alpha(kUserFlash), 0);
  w.StepFor(0.15f);
  EXPECT_NEAR(w.Alpha(kUserFlash), 1, 0.08f);
  w.StepFor(0.2f);
  EXPECT_FLOAT_EQ(w.Alpha(kUserFlash), 0);
  // Lives that do not drop do not flash.
  w.screen->OnPlayerHealth(0, 3);
  w.screen->OnPlayerHealth(1, 5);
  w.StepFor(0.1f);
  EXPECT_FLOAT_EQ(w.Alpha(kUserFlash), 0);
  EXPECT_FLOAT_EQ(w.Alpha(kOpponentFlash), 0);
}

TEST(HeroSpellButton, TheFirstValueIsSwallowedThenTheFillAndTheReadyLookFollow) {
  mtd::test::UiWorld w(540, 960);
  auto* hero = w.Add("Hero")->AddComponent<platform::ui::Image>();
  auto* fill = w.Add("Fill")->AddComponent<platform::ui::Image>();
  auto* button = hero->gameObject().AddComponent<platform::ui::Button>();
  button->SetInteractable(false);
  NewHeroSpellButton b(hero, fill, button, true);

  b.SetCountDownText(0.3f, false);
  EXPECT_FALSE(b.ready());
  EXPECT_FLOAT_EQ(fill->fillAmount(), 1) << "swallowed";
  b.SetCountDownText(0.3f, false);
  EXPECT_NEAR(fill->fillAmount(), 0.7f, 1e-5);
  EXPECT_FALSE(button->interactable());
  EXPECT_EQ(hero->color().r, NewHeroSpellButton::greyColour.r);
  b.SetCountDownText(1, false);
  EXPECT_TRUE(b.ready());
  EXPECT_TRUE(button->interactable());
  EXPECT_FALSE(fill->gameObject().activeSelf());
  EXPECT_EQ(hero->color().r, 1);

  // A rejoin with a ready spell: the first, forced call shows it at once.
  NewHeroSpellButton rejoin(hero, fill, button, true);
  button->SetInteractable(false);
  rejoin.SetCountDownText(1, true);
  EXPECT_TRUE(button->interactable());
  // The opponent's button never changes its interactability.
  NewHeroSpellButton other(hero, fill, button, false);
  button->SetInteractable(false);
  other.SetCountDownText(1, true);
  EXPECT_FALSE(button->interactable());
}

}  // namespace
}  // namespace battle::screen
