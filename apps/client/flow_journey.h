// What every visit of the journey shares: its steps' printing, the time
// limit of a step's condition, and what a stalled journey names.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace apps::client::journey {

using Clock = std::chrono::steady_clock;

int64_t MsSince(Clock::time_point start);

// Prints one step ("step: ...") and counts it.
void Step(const std::string& text);

// Steps printed so far: a journey that prints none for a long while has
// stalled on something it does not know, and fails saying what it saw.
extern int64_t gStepsPrinted;
constexpr double kStallSeconds = 180;
// The visit the journey's menu frame waited in last, named by a stall.
extern const char* gWaitingIn;

// What covers the menu and which page it shows, for a stalled journey's failure.
std::string ShownScreens();

// The time limit of a step's condition: a limit, not a wait (the journeys
// run on a machine others load).
constexpr double kLimit = 60;

constexpr const char* kDownloadPopup = "LoadingOverlay/AddressableDownloadPopup/Popup";

// What the menu load built from the player data: the arena, the emoji
// records, the card records against the player's collection, the gold.
std::string MenuData();
// The balances a claim moves, read from the player data before and after it,
// so that each claim's step shows what it gave.
struct Balances {
  int64_t gold = 0, gems = 0, tokens = 0;
  static Balances Now();
};
// "gold 500 -> 600, gems 50 -> 50, pass tokens 0 -> 10".
std::string Change(const Balances& a, const Balances& b);

// The daily quests' progress as the player data has it ("quests: Kill 12/100, ...").
std::string QuestProgressLine();

}  // namespace apps::client::journey
