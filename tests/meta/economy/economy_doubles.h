// A recording economy for the collection's tests: every call is logged and
// the balances move as the real economy moves them.
#pragma once

#include <fmt/format.h>

#include "core/services/player_actions.h"
#include "core/user.h"
#include "tests/support/core/doubles.h"

namespace meta::economy::testing {

// Moves the current user's balances without checking that they suffice, so a spend can take them
// below zero. It tells no listeners: a test that needs the fan-out of a gold change must use the
// real manager.
struct RecordingEconomy : core::EconomyServices, core::testing::CallLog {
  void SpendGem(int32_t amount, const std::string& source, const std::string& subSource) override {
    Record(fmt::format("SpendGem {} {} {}", amount, source, subSource));
    // With no current user the call is still logged and only the balance change is skipped.
    if (auto* user = core::User::Instance()) user->Gem -= amount;
  }
  void SpendGold(int64_t amount, const std::string& source, const std::string& subSource) override {
    Record(fmt::format("SpendGold {} {} {}", amount, source, subSource));
    // Gold is kept in 32 bits, so amounts given to this double must fit that range.
    if (auto* user = core::User::Instance()) user->Gold -= static_cast<int32_t>(amount);
  }
  // The two flags are neither logged nor acted on.
  void GainGem(int32_t amount, const std::string& source, const std::string& subSource, bool, bool) override {
    Record(fmt::format("GainGem {} {} {}", amount, source, subSource));
    if (auto* user = core::User::Instance()) user->Gem += amount;
  }
  void GainGold(int32_t amount, const std::string& source, const std::string& subSource, bool, bool) override {
    Record(fmt::format("GainGold {} {} {}", amount, source, subSource));
    if (auto* user = core::User::Instance()) user->Gold += amount;
  }
  // Display only: like GainToken below, it leaves every balance alone.
  void AnimateGoldAndGem(int32_t gold, int32_t gem) override { Record(fmt::format("AnimateGoldAndGem {} {}", gold, gem)); }
  void GainToken(int32_t amount) override { Record(fmt::format("GainToken {}", amount)); }
};

}  // namespace meta::economy::testing
