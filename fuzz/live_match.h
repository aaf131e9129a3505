// A real match in the loopback harness, kept across fuzz inputs: started
// afresh when a side has dropped its connection, the match has ended, or it
// has served a number of inputs.
#pragma once

#include <limits>
#include <memory>

#include "tests/support/flow/real_match.h"

namespace fuzz {

inline flow_test::RealMatch& LiveMatch(int inputsPerMatch = 2000) {
  static std::unique_ptr<flow_test::RealMatch> match;
  static int inputs = 0;
  auto* server = match ? match->ServerManager() : nullptr;
  const bool usable = match && server && !server->finished() && match->h.ServerConnectionOf(1) &&
                      match->h.clientNet(0).client().active() && match->ClientManager(1) && inputs < inputsPerMatch;
  if (!usable) {
    match.reset();
    auto options = flow_test::RealMatch::DefaultHarnessOptions();
    // Refused messages are the point here: they must never close the link.
    options.network.malformedLimit = std::numeric_limits<int>::max();
    match = std::make_unique<flow_test::RealMatch>(0, options);
    match->Start(4242, {{{0, 1, 2, 3, 4}, {1, 2, 3, 12, 0}}});
    match->h.StepFor(2.0);
    inputs = 0;
  }
  ++inputs;
  return *match;
}

}  // namespace fuzz
