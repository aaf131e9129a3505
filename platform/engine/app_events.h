// Application events from the host (window or phone shell): pause and resume,
// focus, low memory, quit. Raised on the main thread; subscribers are called
// in subscription order, then the OnApplication... callbacks of active and
// enabled behaviours in the order they were added. From another thread, post
// the raise through the Dispatcher.
#pragma once

#include <functional>
#include <vector>

namespace platform::engine {

enum class AppEventKind { Pause, Focus, LowMemory, Quit };

struct AppEvent {
  AppEventKind kind = AppEventKind::Pause;
  // Pause: true when pausing, false when resuming. Focus: true when gained.
  bool state = false;
};

class AppEvents {
 public:
  using Listener = std::function<void(const AppEvent&)>;

  // Returns an id for Unsubscribe. Safe to call from inside a listener.
  int Subscribe(Listener listener);
  void Unsubscribe(int id);

 private:
  friend class Runtime;
  void Notify(const AppEvent& event);

  struct Entry {
    int id;
    Listener listener;
  };
  std::vector<Entry> entries_;
  int nextId_ = 1;
};

}  // namespace platform::engine
