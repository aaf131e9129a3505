// Shared by the fuzz targets.
#pragma once

#include "platform/base/log.h"

namespace fuzz {

// Refused input is logged by design; millions of those lines would only slow
// the run, so targets log nothing (a crash still prints its own report).
inline void Quiet() {
  platform::log::Options options;
  options.console = false;
  (void)platform::log::Init(options);
}

}  // namespace fuzz

#define MTD_FUZZ_QUIET_LOG                                        \
  extern "C" int LLVMFuzzerInitialize(int*, char***) {            \
    fuzz::Quiet();                                                \
    return 0;                                                     \
  }
