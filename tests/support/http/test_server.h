// Loopback HTTP(S) servers for tests of the HTTP stack, over cpp-httplib, on a
// free port; a self-made certificate for the HTTPS cases; and the bounded wait
// that steps a Runtime while real I/O completes.
#pragma once

#include <httplib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/engine/runtime.h"

namespace test_support {

// A key and a self-signed certificate for 127.0.0.1, written as PEM files
// into `folder` (cert.pem, key.pem).
struct TestCertificate {
  std::string certFile, keyFile;
};
TestCertificate MakeTestCertificate(const std::string& folder);

// Runs `server` on 127.0.0.1 at a free port on its own thread until destroyed.
class ServerThread {
 public:
  explicit ServerThread(std::unique_ptr<httplib::Server> server);
  ~ServerThread();
  httplib::Server& server() { return *server_; }
  int port() const { return port_; }
  std::string base(bool https = false) const;

 private:
  std::unique_ptr<httplib::Server> server_;
  int port_ = 0;
  std::thread thread_;
};

// Steps `runtime` by `dt` until `done()` holds, waiting on real I/O for at most
// `seconds` of real time; false when it ran out.
bool StepUntil(platform::engine::Runtime& runtime, const std::function<bool()>& done, float dt = 0.02f,
               double seconds = 10.0);

// A fresh empty folder under the system's temporary folder, removed with
// everything in it when the test program ends.
std::string TempFolder(const std::string& name);

}  // namespace test_support
