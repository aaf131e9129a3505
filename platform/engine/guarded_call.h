// Engine callbacks into game code run guarded: what one throws is logged
// ("engine: <what> threw: <message>") and the frame goes on, so one faulty
// behaviour does not stop the others. Code that calls behaviours in the
// engine's place (a pool calling its own objects) uses the same guard.
#pragma once

#include <exception>

namespace platform::engine {

void ReportCallbackError(const char* what, const char* message);

template <class F>
void GuardedCall(const char* what, F&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    ReportCallbackError(what, e.what());
  } catch (...) {
    ReportCallbackError(what, "unknown exception");
  }
}

}  // namespace platform::engine
