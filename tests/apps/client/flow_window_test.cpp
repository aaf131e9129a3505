// The phone's flow in a real window (the "window" label: under xvfb-run), as
// a process: its sound set-up and the window's close request.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/network/match/process_support.h"
#include "tests/support/source_files.h"

// Last: Xlib's macros (None, Success, Status) would clash with the others.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using process_test::Child;

// The flow without the tutorial against its embedded backend, in the window;
// `audioDriver` names SDL's audio driver (empty: the machine's). The
// window's system libraries keep allocations past exit, so the child runs
// without the leak check, as the other window runs do.
std::unique_ptr<Child> Flow(const std::string& folder, const std::vector<std::string>& extra,
                            const std::string& audioDriver = "") {
  std::vector<std::string> argv{MTD_CLIENT_PATH, "--flow", "--no-tutorial", "--no-content", "--timeout", "300",
                                "--player-data", folder + "/player", "--data", test_support::SourcePath("data")};
  argv.insert(argv.end(), extra.begin(), extra.end());
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string saved = asan ? asan : "";
  setenv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1", 1);
  if (!audioDriver.empty()) setenv("SDL_AUDIODRIVER", audioDriver.c_str(), 1);
  auto child = std::make_unique<Child>(argv, folder + "/client.out");
  unsetenv("SDL_AUDIODRIVER");
  if (asan) setenv("ASAN_OPTIONS", saved.c_str(), 1);
  else unsetenv("ASAN_OPTIONS");
  return child;
}

std::string TempFolder(const std::string& name) {
  const auto folder = std::filesystem::temp_directory_path() / ("mtd_" + name + "_" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder.string();
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// What a window manager sends when the player closes the window: the
// WM_DELETE_WINDOW request to the top-level windows of process `pid`.
int RequestClose(int pid) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 0;
  const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", True);
  const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
  const Atom remove = XInternAtom(d, "WM_DELETE_WINDOW", False);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  int sent = 0;
  XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count);
  for (unsigned i = 0; i < count && pidAtom != None; ++i) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) !=
            Success ||
        !data)
      continue;
    const long owner = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    XFree(data);
    if (owner != pid) continue;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = children[i];
    e.xclient.message_type = protocols;
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(remove);
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, children[i], False, NoEventMask, &e);
    ++sent;
  }
  if (children) XFree(children);
  XCloseDisplay(d);
  return sent;
}

// A machine without an audio device: the flow says so once and plays on
// silent to the menu.
TEST(FlowWindow, WithoutAnAudioDeviceTheFlowSaysSoOnceAndGoesOnSilent) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
  const std::string folder = TempFolder("flow_window_sound");
  auto client = Flow(folder, {"--autoplay", "--matches", "0"}, "no_such_audio_driver");
  ASSERT_EQ(client->Wait(300), 0) << client->Output();
  const std::string out = client->Output();
  EXPECT_EQ(Count(out, "client: no sound:"), 1u) << out;
  EXPECT_NE(out.find("step: main menu after"), std::string::npos) << out;
}

// A machine with no sound device at all (no /dev/snd, no sound server) and no
// driver asked for: no probing of ALSA, whose errors would fill the log; the
// flow says once that it has no sound and goes on.
TEST(FlowWindow, OnAMachineWithoutSoundNoDriverIsProbed) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
  if (std::filesystem::exists("/dev/snd") || std::getenv("PULSE_SERVER") || std::getenv("XDG_RUNTIME_DIR"))
    GTEST_SKIP() << "this machine may have a sound device";
  const std::string folder = TempFolder("flow_window_no_sound");
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  const std::string saved = driver ? driver : "";
  unsetenv("SDL_AUDIODRIVER");
  auto client = Flow(folder, {"--autoplay", "--matches", "0"});
  if (driver) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  ASSERT_EQ(client->Wait(300), 0) << client->Output();
  const std::string out = client->Output();
  EXPECT_EQ(Count(out, "client: no sound: no sound device on this machine"), 1u) << out;
  EXPECT_EQ(out.find("ALSA lib"), std::string::npos) << out;
}

// The window's close request once the menu shows ends the program with
// exit 0, its embedded backend stopped with it.
TEST(FlowWindow, TheWindowsCloseRequestEndsTheClient) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
  const std::string folder = TempFolder("flow_window_close");
  auto client = Flow(folder, {"--autoplay", "--matches", "3"});
  ASSERT_TRUE(process_test::WaitForText(folder + "/client.out", "step: main menu after", 240)) << client->Output();
  ASSERT_GT(RequestClose(client->pid()), 0) << "no window of the client found";
  EXPECT_EQ(client->Wait(60), 0) << client->Output();
  EXPECT_EQ(client->Output().find("step: main menu again"), std::string::npos) << client->Output();
}

}  // namespace
