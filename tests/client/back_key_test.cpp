// The desktop's Escape key, on the headless renderer and the stepped clock:
// on the menu it asks to quit (YES ends the Runtime, NO and Escape again
// close the question); in a match it opens the battle screen's surrender
// question once the match plays, and closes it again.
#include "client/quit_popup.h"

#include <gtest/gtest.h>

#include <memory>

#include "battle/bot/bot_match.h"
#include "battle/screen/battle_session.h"
#include "platform/render/renderer.h"
#include "tests/support/source_files.h"
#include "tests/support/ui/ui_driver.h"

namespace client {
namespace {

constexpr float kFrame = 1.0f / 30.0f;

struct World {
  World() {
    renderer = std::make_unique<platform::render::HeadlessRenderer>(runtime, 540, 960);
    driver = std::make_unique<mtd::test::UiDriver>(runtime, kFrame);
  }
  bool Shown(const char* path) {
    auto s = driver->State(path);
    return s && s->active;
  }
  platform::engine::Runtime runtime;
  platform::engine::Runtime::Scope scope{runtime};
  std::unique_ptr<platform::render::HeadlessRenderer> renderer;
  std::unique_ptr<mtd::test::UiDriver> driver;
};

TEST(BackKeyTest, OnTheMenuEscapeAsksToQuitAndOnlyYesQuits) {
  World w;
  auto* popup = w.runtime.CreateGameObject("QuitPopup")->AddComponent<QuitPopup>();
  popup->Build();
  w.driver->Step();
  EXPECT_FALSE(w.Shown("QuitCanvas/QuitPopup"));
  EXPECT_TRUE(OnBackKey(popup, nullptr));
  w.driver->Step();
  EXPECT_TRUE(w.Shown("QuitCanvas/QuitPopup"));
  EXPECT_EQ(w.driver->State("QuitCanvas/QuitPopup/Body/Text")->text, "Quit the game?");
  // Escape again closes the question, as NO does.
  OnBackKey(popup, nullptr);
  w.driver->Step();
  EXPECT_FALSE(w.Shown("QuitCanvas/QuitPopup"));
  OnBackKey(popup, nullptr);
  ASSERT_TRUE(w.driver->Tap("QuitCanvas/QuitPopup/Body/NoButton"));
  w.driver->Step();
  EXPECT_FALSE(w.Shown("QuitCanvas/QuitPopup"));
  EXPECT_FALSE(w.runtime.quitRequested());
  OnBackKey(popup, nullptr);
  w.driver->Step();
  ASSERT_TRUE(w.driver->Tap("QuitCanvas/QuitPopup/Body/YesButton"));
  EXPECT_TRUE(w.runtime.quitRequested());
}

TEST(BackKeyTest, InAMatchEscapeOpensAndClosesTheSurrenderQuestion) {
  World w;
  auto content = battle::bot::BotMatchContent::Load(test_support::SourcePath("data"));
  ASSERT_TRUE(content.ok()) << content.error().message;
  battle::screen::LocalMatchOptions options;
  options.seed = 7;
  auto session = std::make_unique<battle::screen::BattleSession>(w.runtime, content.value(), options);
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      session->Frame(kFrame);
      w.driver->Step();
    }
  };
  frames(1);
  // Before the match plays there is nothing to surrender.
  EXPECT_FALSE(OnBackKey(nullptr, &session->screen()));
  EXPECT_FALSE(w.Shown("BattleCanvas/SurrenderPopUpPanel"));
  for (int i = 0; i < 900 && !(session->match().serverManager() && session->match().serverManager()->IsPlaying.Get());
       ++i)
    frames(1);
  frames(2);
  EXPECT_TRUE(OnBackKey(nullptr, &session->screen()));
  frames(1);
  EXPECT_TRUE(w.Shown("BattleCanvas/SurrenderPopUpPanel"));
  EXPECT_TRUE(OnBackKey(nullptr, &session->screen()));
  frames(1);
  EXPECT_FALSE(w.Shown("BattleCanvas/SurrenderPopUpPanel"));
  EXPECT_FALSE(session->match().serverManager()->finished());
  // No question and no match: the key is not taken.
  EXPECT_FALSE(OnBackKey(nullptr, nullptr));
  session.reset();
}

}  // namespace
}  // namespace client
