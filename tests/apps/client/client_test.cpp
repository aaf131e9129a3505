/*
 * Runs the client program as a child process and judges it by its exit code, its printed text and
 * the screenshot it leaves on disk. The PNG is loaded back and sampled at fixed points of the 540
 * x 960 demo screen. The windowed case also draws the same screen offscreen in this process and
 * compares the two pictures; it is skipped when DISPLAY is unset.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "apps/client/demo_screen.h"
#include "platform/render/renderer.h"
#include "platform/ui/sprites.h"

namespace {

using platform::Color;
using platform::ui::Pixels;
using platform::ui::UnpackColor;
namespace render = platform::render;

// The code stays -1 when the program could not be started or did not exit normally, for instance
// when a signal ended it.
struct ClientRun {
  int code = -1;
  std::string output;
};

// Runs the client program with `args`, collecting what it prints.
ClientRun Client(const std::string& args) {
  // Stderr is merged into the pipe so that failure reasons land in the output too. The shell
  // parses `args`, so callers quote their own paths.
  std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 '") + MTD_CLIENT_PATH + "' " + args + " 2>&1";
  ClientRun r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) r.output += buf;
  int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Compares each channel on its own and ignores alpha; 0.03 allows about 7 steps of 255.
bool Near(Color a, Color b, float tol = 0.03f) {
  return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol;
}
// Pixel at screen coordinates (origin bottom-left).
Color At(const Pixels& p, int x, int y) { return UnpackColor(p.at(x, p.height - 1 - y)); }

// What the demo screen must show at 540 x 960: the background, the button's
// fill in its lower half and the white label in its upper half.
void ExpectDemoScreen(const Pixels& p) {
  ASSERT_EQ(p.width, 540);
  ASSERT_EQ(p.height, 960);
  // Heights count from the bottom: y 300 reads stored row 960 - 1 - 300 = 659.
  EXPECT_TRUE(Near(At(p, 20, 300), apps::client::kDemoBackground));
  EXPECT_TRUE(Near(At(p, 270, 450), apps::client::kDemoButtonFill));  // button 110..430 x 430..530
  EXPECT_TRUE(Near(At(p, 150, 440), apps::client::kDemoButtonFill));
  int white = 0;
  for (int y = 480; y < 530; ++y)
    for (int x = 200; x < 340; ++x)
      if (Near(At(p, x, y), apps::client::kDemoLabel, 0.05f)) ++white;
  EXPECT_GT(white, 200) << "the label's text";
}

TEST(ClientWindow, ScreenshotShowsTheDemoScreenAndMatchesTheOffscreenImage) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
  std::string path = testing::TempDir() + "/client_window_shot.png";
  // A picture left by an earlier run must not pass for this one's.
  std::filesystem::remove(path);
  ClientRun r = Client("--demo --size 540x960 --screenshot '" + path + "' --after 0.2");
  ASSERT_EQ(r.code, 0) << r.output;
  auto shot = render::LoadPng(path);
  ASSERT_TRUE(shot.ok()) << shot.error().message;
  ExpectDemoScreen(shot.value());

  platform::engine::Runtime runtime;
  render::OffscreenRenderer offscreen(runtime, 540, 960);
  apps::client::BuildDemoScreen(runtime);
  offscreen.Render();
  auto image = offscreen.ReadPixels();
  ASSERT_TRUE(image.ok());
  double total = 0;
  const Pixels &a = shot.value(), &b = image.value();
  for (size_t i = 0; i < a.rgba.size(); ++i) {
    Color x = UnpackColor(a.rgba[i]), y = UnpackColor(b.rgba[i]);
    total += std::fabs(x.r - y.r) + std::fabs(x.g - y.g) + std::fabs(x.b - y.b);
  }
  // At 540 x 960 there are 1,555,200 channel values, so the summed difference must stay below
  // 15,552.
  EXPECT_LT(total / (a.rgba.size() * 3), 0.01) << "mean difference per channel";
}

TEST(ClientHeadless, WritesTheScreenshotWithoutAWindow) {
  std::string path = testing::TempDir() + "/client_headless_shot.png";
  std::filesystem::remove(path);
  // No --size is given, so the size check also pins the headless default to 540 x 960.
  ClientRun r = Client("--demo --headless --screenshot '" + path + "' --after 0.1");
  ASSERT_EQ(r.code, 0) << r.output;
  auto shot = render::LoadPng(path);
  ASSERT_TRUE(shot.ok());
  ExpectDemoScreen(shot.value());
}

TEST(ClientHeadless, AScreenshotThatCannotBeWrittenFailsWithTheReason) {
  std::string path = testing::TempDir() + "/no/such/folder/shot.png";
  ClientRun r = Client("--demo --headless --screenshot '" + path + "' --after 0");
  EXPECT_NE(r.code, 0);
  EXPECT_NE(r.output.find("cannot write"), std::string::npos) << r.output;
  EXPECT_FALSE(std::filesystem::exists(path));
  ClientRun bad = Client("--demo --headless --size 12x");
  EXPECT_NE(bad.code, 0);
  EXPECT_NE(bad.output.find("--size"), std::string::npos);
}

}  // namespace
