// A program started by a script that may die without cleaning up (kill -9)
// ends with it: when MTD_END_WITH_PARENT holds the starter's process id, the
// program gets SIGTERM once its parent is gone (at once when it is gone
// already), and stops the way SIGTERM stops it. The variable is taken out of
// the environment, so the program's own children are not bound to the script.
#pragma once

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

namespace apps {

inline void EndWithParent() {
  const char* starter = std::getenv("MTD_END_WITH_PARENT");
  if (!starter) return;
  const std::string pid = starter;
  unsetenv("MTD_END_WITH_PARENT");
  if (pid.empty()) return;
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  // The parent may have died before the line above took effect.
  if (std::to_string(getppid()) != pid) std::raise(SIGTERM);
}

}  // namespace apps
