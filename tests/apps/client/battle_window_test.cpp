// The client's window on a match against the bot, under a virtual display:
// the screenshot at a fixed seed and time shows the board, the deck row and
// the summon button where the screen's layout puts them (the layout read
// from the same screen built in this process).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "apps/client/tutorial_videos.h"
#include "battle/screen/battle_art.h"
#include "battle/screen/battle_session.h"
#include "battle/screen/local_match.h"
#include "battle/screen/tutorial_view.h"
#include "platform/render/renderer.h"
#include "platform/ui/sprites.h"
#include "tests/support/source_files.h"
#include "tests/support/ui/ui_driver.h"

namespace {

using platform::Color;
using platform::Vector2;
using platform::ui::Pixels;
using platform::ui::Rect;

int RunClient(const std::string& args, std::string& output) {
  std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 '") + MTD_CLIENT_PATH + "' " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) output += buf;
  int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool Near(Color a, Color b, float tol = 0.04f) {
  return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol;
}
Color At(const Pixels& p, Vector2 v) {
  const int x = static_cast<int>(v.x), y = static_cast<int>(v.y);
  return platform::ui::UnpackColor(p.at(x, p.height - 1 - y));
}

// The picture's time: the deck rows have deployed by then.
constexpr int kShotSeconds = 4;

// Where the layout puts the widgets at 540 x 960.
struct Layout {
  Rect board, powerUp0, summon;
  Vector2 emptyGround;
};

Layout ReadLayout() {
  auto content = battle::bot::BotMatchContent::Load(test_support::SourcePath("data"));
  EXPECT_TRUE(content.ok());
  platform::engine::Runtime runtime;
  platform::engine::Runtime::Scope scope(runtime);
  platform::render::HeadlessRenderer renderer(runtime, 540, 960);
  mtd::test::UiDriver driver(runtime, 1.0f / 60);
  Layout l;
  {
    battle::screen::BattleSession session(runtime, content.value(), {});
    // The deck rows deploy a second after the decks arrive.
    for (int i = 0; i < 60 * kShotSeconds; ++i) {
      session.Frame(1.0f / 60);
      driver.Step();
    }
    l.board = driver.State("BattleCanvas/Board")->screenRect;
    l.powerUp0 = driver.State("BattleCanvas/UserPanel/DeckRow/PowerUpButton")->screenRect;
    l.summon = driver.State("BattleCanvas/UserPanel/UserSummonPanel/SummonButton")->screenRect;
    // Open ground between the two paths, right of the boards.
    l.emptyGround = session.screen().camera().WorldToScreen({18, 0, 12});
  }
  return l;
}

TEST(BattleWindow, ScreenshotShowsTheBoardTheDeckRowAndTheSummonButtonWhereTheLayoutPutsThem) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
  const Layout l = ReadLayout();
  ASSERT_GT(l.board.height, 300);
  ASSERT_LT(l.summon.y + l.summon.height, l.board.y) << "the summon button sits below the board";
  ASSERT_LT(l.powerUp0.y + l.powerUp0.height, l.board.y + 1) << "the deck row sits below the board";

  const std::string path = testing::TempDir() + "/battle_window_shot.png";
  std::filesystem::remove(path);
  std::string out;
  ASSERT_EQ(RunClient("--size 540x960 --seed 3 --screenshot '" + path + "' --after " + std::to_string(kShotSeconds), out), 0) << out;
  auto shot = platform::render::LoadPng(path);
  ASSERT_TRUE(shot.ok()) << shot.error().message;
  const Pixels& p = shot.value();
  ASSERT_EQ(p.width, 540);
  ASSERT_EQ(p.height, 960);
  EXPECT_TRUE(Near(At(p, l.emptyGround), battle::screen::kBattleBackground)) << "board ground";
  EXPECT_TRUE(Near(At(p, {l.summon.x + l.summon.width * 0.08f, l.summon.y + l.summon.height * 0.5f}),
                   battle::screen::kSummonColour))
      << "summon button";
  EXPECT_TRUE(Near(At(p, {l.powerUp0.x + l.powerUp0.width * 0.12f, l.powerUp0.y + l.powerUp0.height * 0.5f}),
                   battle::screen::kPowerUpColour))
      << "first deck slot's power-up button";
  // The deck row's cards carry the kinds' initials: dark pixels inside the first card.
  int dark = 0;
  for (int y = static_cast<int>(l.powerUp0.y + l.powerUp0.height) + 4; y < l.board.y - 4; ++y)
    for (int x = static_cast<int>(l.powerUp0.x); x < l.powerUp0.x + l.powerUp0.width; ++x)
      if (Near(At(p, {static_cast<float>(x), static_cast<float>(y)}), {0.05f, 0.05f, 0.08f, 1}, 0.1f)) ++dark;
  EXPECT_GT(dark, 20) << "the first card's initials";
}

}  // namespace

namespace {

// The tutorial's clip plays beside its speech bubble, not over the text.
TEST(BattleWindow, TheTutorialClipLeavesTheSpeechBubbleClear) {
  auto content = battle::bot::BotMatchContent::Load(test_support::SourcePath("data"));
  ASSERT_TRUE(content.ok());
  platform::engine::Runtime runtime;
  platform::engine::Runtime::Scope scope(runtime);
  platform::render::HeadlessRenderer renderer(runtime, 540, 960);
  mtd::test::UiDriver driver(runtime, 1.0f / 60);
  battle::screen::LocalMatchOptions options;
  options.tutorial = true;
  battle::screen::BattleSession session(runtime, content.value(), options);
  apps::client::TutorialVideos videos(runtime, test_support::SourcePath("data"));
  for (int i = 0; i < 120; ++i) {
    session.Frame(1.0f / 60);
    driver.Step();
  }
  ASSERT_NE(session.match().tutorialView(), nullptr);
  for (const char* clip : {"tuto1:Mana", "tuto2:DefeatedMonsters"}) {
    session.match().tutorialView()->video = clip;
    videos.Frame(&session, false);
    driver.Step();
    const std::string id = std::string(clip).substr(0, 5);
    const auto video = driver.State("TutorialVideoCanvas/Video " + id);
    const auto bubble = driver.State("TutorialCanvas/speechBubbleObject");
    ASSERT_TRUE(video && video->active && bubble && bubble->active) << clip;
    const Rect v = video->screenRect, b = bubble->screenRect;
    const bool apart = v.y >= b.y + b.height || v.y + v.height <= b.y || v.x >= b.x + b.width || v.x + v.width <= b.x;
    EXPECT_TRUE(apart) << clip << ": the clip at y " << v.y << "-" << v.y + v.height << ", the bubble at " << b.y << "-"
                       << b.y + b.height;
  }
}

// The tutorial's overlay in the window: at 2 s the welcome bubble stands
// where its layout puts it, over the board's ground.
TEST(BattleWindow, TutorialScreenshotShowsTheWelcomeBubbleOverTheBoard) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
  constexpr int kSeconds = 2;
  Rect bubble, board;
  {
    auto content = battle::bot::BotMatchContent::Load(test_support::SourcePath("data"));
    ASSERT_TRUE(content.ok());
    platform::engine::Runtime runtime;
    platform::engine::Runtime::Scope scope(runtime);
    platform::render::HeadlessRenderer renderer(runtime, 540, 960);
    mtd::test::UiDriver driver(runtime, 1.0f / 60);
    battle::screen::LocalMatchOptions options;
    options.tutorial = true;
    battle::screen::BattleSession session(runtime, content.value(), options);
    for (int i = 0; i < 60 * kSeconds; ++i) {
      session.Frame(1.0f / 60);
      driver.Step();
    }
    auto state = driver.State("TutorialCanvas/speechBubbleObject");
    ASSERT_TRUE(state && state->active);
    bubble = state->screenRect;
    board = driver.State("BattleCanvas/Board")->screenRect;
  }
  ASSERT_GT(bubble.width, 200);
  ASSERT_GT(bubble.y, board.y) << "the bubble stands over the board";

  const std::string path = testing::TempDir() + "/tutorial_window_shot.png";
  std::filesystem::remove(path);
  std::string out;
  ASSERT_EQ(RunClient("--size 540x960 --seed 3 --tutorial --screenshot '" + path + "' --after " +
                          std::to_string(kSeconds),
                      out),
            0)
      << out;
  auto shot = platform::render::LoadPng(path);
  ASSERT_TRUE(shot.ok()) << shot.error().message;
  const Pixels& p = shot.value();
  // The bubble's left margin (no text there) is near white.
  EXPECT_TRUE(Near(At(p, {bubble.x + 6, bubble.y + bubble.height * 0.5f}), Color::white(), 0.12f)) << "bubble";
  // Below the bubble the board's ground shows undimmed.
  EXPECT_FALSE(Near(At(p, {bubble.x + 6, bubble.y - 40}), Color::white(), 0.12f)) << "board under the bubble";
}

}  // namespace
