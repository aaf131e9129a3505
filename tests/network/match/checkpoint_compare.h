// The board checkpoints of a match's outputs, and their comparison: each
// checkpoint a phone logged is one of the pairs of boards the server held
// for it.
#pragma once

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace process_test {

// "checkpoint N ..." lines of an output: N -> the rest of each line, in
// order; a "rejoin ..." line (the boards a rejoin was given, the boards the
// phone rebuilt) under -1. The server adds "checkpoint N also ..." lines:
// the other pairs of boards it held while the phone could be taking its
// checkpoint N; and "rejoin also ..." lines: the pairs it held from sending
// the rejoin's state until the phone's first move after showing its boards.
inline std::map<int, std::vector<std::string>> Checkpoints(const std::string& output) {
  std::map<int, std::vector<std::string>> out;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    if (const auto at = line.find("rejoin "); at != std::string::npos && line.find(" own ") != std::string::npos) {
      out[-1].push_back(line.substr(at + 6));
      continue;
    }
    if (const auto at = line.find("rejoin board0 "); at != std::string::npos) {
      out[-1].push_back(line.substr(at + 6));
      continue;
    }
    if (const auto at = line.find("rejoin also board0 "); at != std::string::npos) {
      out[-1].push_back(line.substr(at + 11));
      continue;
    }
    const auto at = line.find("checkpoint ");
    if (at == std::string::npos) continue;
    std::istringstream words(line.substr(at + 11));
    int wave = -1;
    words >> wave;
    std::string rest;
    std::getline(words, rest);
    if (rest.rfind(" also ", 0) == 0) rest = rest.substr(5);
    out[wave].push_back(rest);
  }
  return out;
}

// Between two markers of a checkpoint line.
inline std::string Between(const std::string& s, const std::string& from, const std::string& to) {
  const auto a = s.find(from);
  if (a == std::string::npos) return "?";
  const auto b = to.empty() ? std::string::npos : s.find(to, a + from.size());
  return s.substr(a + from.size(), b == std::string::npos ? std::string::npos : b - a - from.size());
}

struct CheckpointComparison {
  int compared = 0;
  // One text per checkpoint the phone showed boards the server never held
  // for it: what the phone showed and what the server held.
  std::vector<std::string> mismatches;
};

// Each checkpoint a phone logged matches the server's of the same name: its
// own board is its player's board there, the other the other player's, both
// of one server frame. `ownOnly` leaves the other board out (a bot plays it
// on the server at any moment).
inline CheckpointComparison CompareCheckpoints(const std::string& server, const std::string& phone,
                                               bool ownOnly = false) {
  const auto serverPoints = Checkpoints(server);
  CheckpointComparison result;
  for (const auto& [wave, lines] : Checkpoints(phone)) {
    auto it = serverPoints.find(wave);
    if (it == serverPoints.end()) continue;
    const std::string& line = lines.front();
    const int player = std::stoi(Between(line, " player ", " own "));
    const std::string own = Between(line, " own ", " other "), other = Between(line, " other ", "");
    bool matched = false;
    std::string held;
    for (const std::string& frame : it->second) {
      const std::string boards[2] = {Between(frame, " board0 ", " board1 "), Between(frame, " board1 ", "")};
      matched |= own == boards[player] && (ownOnly || other == boards[1 - player]);
      held += "\n  own " + boards[player] + (ownOnly ? "" : " other " + boards[1 - player]);
    }
    if (!matched)
      result.mismatches.push_back("checkpoint " + std::to_string(wave) + " player " + std::to_string(player) +
                                  ": the phone showed\n  own " + own + (ownOnly ? "" : " other " + other) +
                                  "\nthe server held" + held);
    ++result.compared;
  }
  return result;
}

}  // namespace process_test
