/*
 * Compares each frame's wave timer and boards with what the last call left behind and writes a
 * line when they matter to a checkpoint, so Frame must also run for frames outside a checkpoint's
 * second.
 */
#include "network/match/checkpoint_log.h"

#include "network/match/match_client.h"

namespace network::match {

void CheckpointLog::Frame(int wave, int waveTimer, bool playing, const std::string& boards) {
  if (playing && CheckpointWaveTimer(waveTimer)) {
    const int name = CheckpointName(wave, waveTimer);
    if (name != last_) {
      last_ = name;
      Write(name, "", boards);
      if (!previous_.empty() && previous_ != boards) Write(name, "also ", previous_);
    } else if (boards != previous_) {
      Write(name, "also ", boards);
    }
    open_ = true;
  } else if (open_) {
    // Written under last_, because this frame's timer is already past the checkpoint.
    if (boards != previous_) Write(last_, "also ", boards);
    open_ = false;
  }
  if (previous_ != boards) previous_ = boards;
}

void CheckpointLog::Write(int name, const char* also, const std::string& boards) {
  if (sink_) sink_("checkpoint " + std::to_string(name) + " " + also + boards);
}

}  // namespace network::match
