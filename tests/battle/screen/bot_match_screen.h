// A battle screen over a real bot match on the stepped clock, for the screen
// tests: the data folder's match content (read once), a headless renderer, a
// UI driver, and the local match session with the server and the client
// stepped in turn.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "battle/bot/bot_match.h"
#include "battle/screen/battle_session.h"
#include "platform/engine/runtime.h"
#include "platform/render/renderer.h"
#include "tests/support/source_files.h"
#include "tests/support/ui/ui_driver.h"

namespace battle::screen::match_screen {

constexpr float kFrame = 1.0f / 30.0f;

inline const bot::BotMatchContent& Content() {
  static const bot::BotMatchContent content = [] {
    auto loaded = bot::BotMatchContent::Load(test_support::SourcePath("data"));
    EXPECT_TRUE(loaded.ok()) << (loaded.ok() ? "" : loaded.error().message);
    return loaded.ok() ? std::move(loaded.value()) : bot::BotMatchContent{};
  }();
  return content;
}

class BotMatchScreen : public ::testing::Test {
 protected:
  explicit BotMatchScreen(const bot::BotMatchContent& content = Content(), int seed = 7) {
    renderer = std::make_unique<platform::render::HeadlessRenderer>(runtime, 540, 960);
    driver = std::make_unique<mtd::test::UiDriver>(runtime, kFrame);
    LocalMatchOptions options;
    options.seed = seed;
    options.trophy = 100;
    session = std::make_unique<BattleSession>(runtime, content, options);
  }
  ~BotMatchScreen() override { session.reset(); }

  // Frames of the server and the client in turn.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      session->Frame(kFrame);
      driver->Step();
    }
  }
  bool FramesUntil(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }

  platform::engine::Runtime runtime;
  platform::engine::Runtime::Scope scope{runtime};
  std::unique_ptr<platform::render::HeadlessRenderer> renderer;
  std::unique_ptr<mtd::test::UiDriver> driver;
  std::unique_ptr<BattleSession> session;
};

}  // namespace battle::screen::match_screen
