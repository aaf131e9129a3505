// The server's checkpoint window against the phone's checkpoint: the
// boards a phone may show at its checkpoint (the frame before the
// checkpoint's second, whatever that frame's timer, every frame of the
// second, the frame that ends it) are held; boards from any other frame
// are not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/match/checkpoint_log.h"
#include "tests/network/match/checkpoint_compare.h"

namespace {

using network::match::CheckpointLog;

struct Frame {
  int timer;
  bool playing;
  std::string boards;  // a name for the pair
};

std::string Pair(const std::string& name) { return "board0 " + name + ":0 board1 " + name + ":1"; }

// The server's log of wave 4's frames.
std::string ServerLog(const std::vector<Frame>& frames) {
  std::string log;
  CheckpointLog checkpoints([&log](const std::string& line) { log += line + "\n"; });
  for (const Frame& f : frames) checkpoints.Frame(4, f.timer, f.playing, Pair(f.boards));
  return log;
}

std::string PhoneShows(int player, const std::string& name) {
  const std::string own = name + ":" + std::to_string(player), other = name + ":" + std::to_string(1 - player);
  return "checkpoint 4022 player " + std::to_string(player) + " own " + own + " other " + other + "\n";
}

TEST(CheckpointLogTest, TheWindowHoldsExactlyTheBoardsAPhoneMayShow) {
  struct Case {
    const char* what;
    std::vector<Frame> frames;
    std::vector<std::string> held, neverHeld;
  };
  const std::vector<Case> cases = {
      {"a steady second: the frame before, the second's frames, the frame that ends it",
       {{25, true, "A"}, {23, true, "B"}, {22, true, "C"}, {22, true, "D"}, {21, true, "E"}, {20, true, "F"}},
       {"B", "C", "D", "E"},
       {"A", "F"}},
      // A server that fell behind: its catch-up frame jumps from 24 over the
      // whole of 23; a phone that takes that frame's timer before its boards
      // shows the boards of 24.
      {"a catch-up frame jumps over the second before",
       {{25, true, "A"}, {24, true, "B"}, {22, true, "C"}, {21, true, "C"}},
       {"B", "C"},
       {"A"}},
      {"the wave was not being played in the frame before",
       {{23, true, "A"}, {23, false, "B"}, {22, true, "C"}, {21, true, "C"}},
       {"B", "C"},
       {"A"}},
      {"a catch-up frame jumps from the second past its end",
       {{23, true, "A"}, {22, true, "A"}, {19, true, "B"}, {18, true, "C"}},
       {"A", "B"},
       {"C"}},
  };
  for (const Case& c : cases) {
    const std::string server = ServerLog(c.frames);
    for (int player : {0, 1}) {
      for (const std::string& name : c.held) {
        const auto compared = process_test::CompareCheckpoints(server, PhoneShows(player, name));
        EXPECT_EQ(compared.compared, 1) << c.what;
        EXPECT_TRUE(compared.mismatches.empty()) << c.what << ": " << name << "\n" << server;
      }
      for (const std::string& name : c.neverHeld)
        EXPECT_EQ(process_test::CompareCheckpoints(server, PhoneShows(player, name)).mismatches.size(), 1u)
            << c.what << ": " << name << "\n" << server;
    }
  }
}

// A phone's own board from one frame and the other board from another is
// no pair the server held.
TEST(CheckpointLogTest, BoardsOfTwoFramesAreNoPair) {
  const std::string server = ServerLog({{23, true, "A"}, {22, true, "B"}, {21, true, "B"}});
  EXPECT_EQ(process_test::CompareCheckpoints(server, "checkpoint 4022 player 0 own A:0 other B:1\n").mismatches.size(),
            1u)
      << server;
  EXPECT_TRUE(
      process_test::CompareCheckpoints(server, "checkpoint 4022 player 0 own B:0 other B:1\n").mismatches.empty());
}

}  // namespace
