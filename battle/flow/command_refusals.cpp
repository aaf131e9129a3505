/*
 * Gives each connection a budget of log lines that refills as the match clock advances; a refusal
 * spends a line or, with none left, is only counted.
 */
#include "battle/flow/command_refusals.h"

#include <algorithm>

#include "platform/base/log.h"

namespace battle::flow {

bool CommandRefusals::Refuse(int connectionId, std::string_view command, std::string_view why, double now) {
  auto [it, fresh] = budgets_.try_emplace(connectionId);
  Budget& b = it->second;
  if (fresh) b.updated = now;
  // With 0 lines left, 2.5 quiet seconds earn 2.5 lines: two refusals are logged, the third is
  // counted. A clock that steps back earns nothing.
  b.lines = std::min<double>(BURST, b.lines + std::max(0.0, now - b.updated) / SECONDS_PER_LINE);
  b.updated = now;
  if (b.lines < 1.0) {
    ++b.suppressed;
    return false;
  }
  b.lines -= 1.0;
  if (b.suppressed > 0) {
    platform::log::Warn("{} refused (connection {}): {} ({} earlier refusals not logged)", command, connectionId, why,
                        b.suppressed);
    b.suppressed = 0;
  } else {
    platform::log::Warn("{} refused (connection {}): {}", command, connectionId, why);
  }
  return true;
}

int CommandRefusals::Suppressed(int connectionId) const {
  auto it = budgets_.find(connectionId);
  return it == budgets_.end() ? 0 : it->second.suppressed;
}

}  // namespace battle::flow
