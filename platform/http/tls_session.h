// TlsSession: the client side of TLS over a connected non-blocking socket,
// for the lean transfer's https://. OpenSSL (libssl.so.3 and the libcrypto
// it pulls in) is opened on the first session of the process, not linked,
// so a process that only speaks plain HTTP maps none of it.
//
// The caller owns the socket and waits for it: each step says whether it is
// done or must wait until the socket can be read or written, then be
// called again with the same arguments.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace platform::http {

class TlsSession {
 public:
  enum class Want {
    Done,    // finished; `bytes` moved
    Read,    // wait until the socket is readable, then call again
    Write,   // wait until the socket is writable, then call again
    Closed,  // the peer ended the session (a read's end of stream)
    Failed   // see error(), certificateRejected()
  };
  struct Step {
    Want want = Want::Failed;
    size_t bytes = 0;
  };

  // A session over `fd` for `host` (a name or an IP address literal): the
  // peer's chain is verified against `caFile` when given, else against the
  // system's default authorities, and must name `host`; SNI is sent for a
  // name. Null when it cannot be made; `error` says why (the library
  // missing, an unreadable CA file).
  static std::unique_ptr<TlsSession> Open(int fd, const std::string& host, const std::string& caFile,
                                          std::string& error, bool& certificateProblem);
  ~TlsSession();
  TlsSession(const TlsSession&) = delete;
  TlsSession& operator=(const TlsSession&) = delete;

  Step Handshake();
  Step Read(char* data, size_t size);
  Step Write(const char* data, size_t size);

  // After a failed step: the library's text, and whether the peer's
  // certificate could not be verified (or did not name the host).
  const std::string& error() const { return error_; }
  bool certificateRejected() const { return certificateRejected_; }

  struct Handle;

 private:
  explicit TlsSession(std::unique_ptr<Handle> handle);
  Step Finish(int rc, bool isRead);
  std::unique_ptr<Handle> handle_;
  std::string error_;
  bool certificateRejected_ = false;
};

}  // namespace platform::http
