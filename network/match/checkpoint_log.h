// The match server's side of the board checkpoints: once a frame, after the
// frame's sends, it is told the wave, the wave timer, whether the wave is
// being played and both boards as the server holds them ("board0 ..
// board1 .."), and it writes a "checkpoint N board0 .. board1 .." line at
// the first frame of a checkpoint's second, then a "checkpoint N also .."
// line for every other pair of boards the server held from the frame before
// that second to the frame that ends it.
//
// A phone takes the server's frames in whole but may take several in one
// frame of its own, and one frame's messages (the timer's and the boards')
// may straddle two of its frames; so the boards it shows at its checkpoint
// are one of these pairs. The frame before is the one before the second's
// first frame, whatever its timer: a server that falls behind catches up
// in one long frame, which may jump over the whole second before the
// checkpoint's, and a phone that takes that frame's timer before its boards
// shows the boards of the frame before the jump.
#pragma once

#include <functional>
#include <string>
#include <utility>

namespace network::match {

class CheckpointLog {
 public:
  using Sink = std::function<void(const std::string& line)>;
  explicit CheckpointLog(Sink sink) : sink_(std::move(sink)) {}

  void Frame(int wave, int waveTimer, bool playing, const std::string& boards);

 private:
  void Write(int name, const char* also, const std::string& boards);

  Sink sink_;
  int last_ = -1;
  // The last frame's boards (empty before the first frame), and whether
  // that frame was in a checkpoint's second.
  std::string previous_;
  bool open_ = false;
};

}  // namespace network::match
