// A stand-in for the fleet manager's sidecar on loopback (cpp-httplib): it
// takes a match server's /ready, /health, /allocate, /accept and /shutdown, answers
// /gameserver with the state the test gives it (holding a call that asks
// with wait=S while the state is "Ready", as the supervisor does), and can
// answer garbage.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace test_support {

struct SidecarCall {
  std::string method, path, body;
  std::string wait;  // the call's wait parameter, when it had one
  std::chrono::steady_clock::time_point at;
};

class SidecarStandIn {
 public:
  SidecarStandIn();
  ~SidecarStandIn();
  int port() const;

  // Allocates the process: /gameserver then answers "Allocated" with these annotations.
  void Allocate(const std::string& sessionId, const std::string& matchmakerData, const std::string& gameProperties,
                const std::string& playerSessions);
  // /gameserver answers this text (not JSON, say) from now on.
  void AnswerGarbage(std::string text);
  std::vector<SidecarCall> Calls() const;
  size_t Count(const std::string& path) const;
  std::string State() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace test_support
