// One log line per refused client command, rate-limited per connection: a
// client flooding the server with bad commands costs a few lines a second,
// and the lines it was refused leave a count in the next line written.
#pragma once

#include <map>
#include <string_view>

namespace battle::flow {

class CommandRefusals {
 public:
  // Lines a connection may write at once, and how many seconds earn one more.
  static constexpr int BURST = 10;
  static constexpr double SECONDS_PER_LINE = 1.0;

  // Logs "<command> refused (connection <id>): <why>" unless the sender used
  // up its lines; `now` is the match's clock in seconds. True when logged.
  bool Refuse(int connectionId, std::string_view command, std::string_view why, double now);
  // Refusals of the connection not logged so far.
  int Suppressed(int connectionId) const;

 private:
  struct Budget {
    double lines = BURST;
    double updated = 0;
    int suppressed = 0;
  };
  std::map<int, Budget> budgets_;
};

}  // namespace battle::flow
