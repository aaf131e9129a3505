/*
 * Runs the client side of TLS over a socket that the caller opened and still owns, one step at a
 * time. Open builds the session from a context that says which authorities count and from the host
 * the certificate must match; Handshake comes next, then Write and Read. Those three each make one
 * OpenSSL call and pass its return code to Finish, which turns it into done, wait, closed or
 * failed. A step that asks to wait is to be called again with the same arguments. OpenSSL is
 * loaded on the first Open, and a failed load is remembered.
 */
#include "platform/http/tls_session.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>

#include <algorithm>
#include <mutex>

#include "platform/base/shared_library.h"

namespace platform::http {

namespace {

// Only the functions used here are resolved (libcrypto's through libssl's
// handle, which searches the libraries it pulled in).
struct Ssl {
  decltype(&TLS_client_method) client_method;
  decltype(&SSL_CTX_new) ctx_new;
  decltype(&SSL_CTX_free) ctx_free;
  decltype(&SSL_CTX_set_verify) ctx_set_verify;
  decltype(&SSL_CTX_set_default_verify_paths) ctx_default_paths;
  decltype(&SSL_CTX_load_verify_locations) ctx_load_locations;
  decltype(&SSL_CTX_set_options) ctx_set_options;
  decltype(&SSL_new) ssl_new;
  decltype(&SSL_free) ssl_free;
  decltype(&SSL_set_fd) set_fd;
  decltype(&SSL_ctrl) ctrl;
  decltype(&SSL_set1_host) set1_host;
  decltype(&SSL_get0_param) get0_param;
  decltype(&X509_VERIFY_PARAM_set1_ip_asc) param_set1_ip;
  decltype(&SSL_connect) connect;
  decltype(&SSL_read) read;
  decltype(&SSL_write) write;
  decltype(&SSL_get_error) get_error;
  decltype(&SSL_get_verify_result) verify_result;
  decltype(&X509_verify_cert_error_string) verify_error_string;
  decltype(&ERR_get_error) err_get;
  decltype(&ERR_clear_error) err_clear;
  decltype(&ERR_error_string_n) err_string;
  std::string error;  // why the library cannot be used; empty when it can
};

Ssl OpenSsl() {
  Ssl s{};
  platform::base::SharedLibrary lib("libssl.so.3");
  lib.Find(s.client_method, "TLS_client_method");
  lib.Find(s.ctx_new, "SSL_CTX_new");
  lib.Find(s.ctx_free, "SSL_CTX_free");
  lib.Find(s.ctx_set_verify, "SSL_CTX_set_verify");
  lib.Find(s.ctx_default_paths, "SSL_CTX_set_default_verify_paths");
  lib.Find(s.ctx_load_locations, "SSL_CTX_load_verify_locations");
  lib.Find(s.ctx_set_options, "SSL_CTX_set_options");
  lib.Find(s.ssl_new, "SSL_new");
  lib.Find(s.ssl_free, "SSL_free");
  lib.Find(s.set_fd, "SSL_set_fd");
  lib.Find(s.ctrl, "SSL_ctrl");
  lib.Find(s.set1_host, "SSL_set1_host");
  lib.Find(s.get0_param, "SSL_get0_param");
  lib.Find(s.param_set1_ip, "X509_VERIFY_PARAM_set1_ip_asc");
  lib.Find(s.connect, "SSL_connect");
  lib.Find(s.read, "SSL_read");
  lib.Find(s.write, "SSL_write");
  lib.Find(s.get_error, "SSL_get_error");
  lib.Find(s.verify_result, "SSL_get_verify_result");
  lib.Find(s.verify_error_string, "X509_verify_cert_error_string");
  lib.Find(s.err_get, "ERR_get_error");
  lib.Find(s.err_clear, "ERR_clear_error");
  lib.Find(s.err_string, "ERR_error_string_n");
  if (!lib.ok()) s.error = "TLS library not available: " + lib.error();
  return s;
}

const Ssl& ssl() {
  static const Ssl loaded = OpenSsl();
  return loaded;
}

// The oldest error on this thread's queue, as text; empty when none.
std::string TakeError(const Ssl& api) {
  // ERR_get_error removes the entry it returns. The newer ones are dropped below, so they cannot
  // be taken for the cause of a later failure.
  const unsigned long code = api.err_get();
  if (code == 0) return {};
  char text[256];
  api.err_string(code, text, sizeof text);
  api.err_clear();
  return text;
}

SSL_CTX* NewContext(const Ssl& api) {
  SSL_CTX* ctx = api.ctx_new(api.client_method());
  if (!ctx) return nullptr;
  // With SSL_VERIFY_PEER a client handshake fails unless the certificate chain checks out. The
  // host is a separate check, set for each session in Open.
  api.ctx_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
  // A peer that closes without a close-notify ends the stream; the HTTP
  // framing (length or chunks) tells a cut reply from a whole one.
  api.ctx_set_options(ctx, SSL_OP_IGNORE_UNEXPECTED_EOF);
  return ctx;
}

// The context over the system's authorities, made on first use and kept, so
// their store is read once per process. SSL_CTX is safe to share.
SSL_CTX* SystemContext(const Ssl& api, std::string& error) {
  static std::mutex mutex;
  static SSL_CTX* shared = nullptr;
  std::lock_guard lock(mutex);
  if (shared) return shared;
  SSL_CTX* ctx = NewContext(api);
  if (!ctx || api.ctx_default_paths(ctx) != 1) {
    error = "TLS set-up failed: " + TakeError(api);
    if (ctx) api.ctx_free(ctx);
    return nullptr;
  }
  // Stored only after full success, so a failed attempt leaves `shared` null and the next request
  // tries again. The caller does not own the result.
  shared = ctx;
  return shared;
}

bool IsAddress(const std::string& host) {
  // Room for an IPv6 address, the longer of the two forms. The host has to come without brackets
  // to be recognised.
  unsigned char bytes[16];
  return inet_pton(AF_INET, host.c_str(), bytes) == 1 || inet_pton(AF_INET6, host.c_str(), bytes) == 1;
}

}  // namespace

struct TlsSession::Handle {
  const Ssl& api;
  SSL_CTX* ownContext = nullptr;  // made for a request's own CA file
  SSL* ssl = nullptr;
  // Runs on the early returns from Open too, so whatever was made by then is freed. The system
  // context is never put in `ownContext` and so is left alone.
  ~Handle() {
    if (ssl) api.ssl_free(ssl);
    if (ownContext) api.ctx_free(ownContext);
  }
};

TlsSession::TlsSession(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
TlsSession::~TlsSession() = default;

std::unique_ptr<TlsSession> TlsSession::Open(int fd, const std::string& host, const std::string& caFile,
                                             std::string& error, bool& certificateProblem) {
  certificateProblem = false;
  const Ssl& api = ssl();
  if (!api.error.empty()) {
    error = api.error;
    return nullptr;
  }
  api.err_clear();
  // The temporary is copied while both pointers are still null, so its destructor frees nothing.
  auto handle = std::make_unique<Handle>(Handle{api});
  SSL_CTX* ctx = nullptr;
  if (caFile.empty()) {
    ctx = SystemContext(api, error);
    if (!ctx) return nullptr;
  } else {
    // Goes into the handle at once, so that the failing returns below free it.
    ctx = handle->ownContext = NewContext(api);
    if (!ctx) {
      error = "TLS set-up failed: " + TakeError(api);
      return nullptr;
    }
    if (api.ctx_load_locations(ctx, caFile.c_str(), nullptr) != 1) {
      api.err_clear();
      certificateProblem = true;  // as an authority that cannot be read cannot vouch for the peer
      error = "cannot read the CA file " + caFile;
      return nullptr;
    }
  }
  handle->ssl = api.ssl_new(ctx);
  if (!handle->ssl || api.set_fd(handle->ssl, fd) != 1) {
    error = "TLS set-up failed: " + TakeError(api);
    return nullptr;
  }
  bool named = false;
  // Server name indication carries only DNS names, so an address is just set as what the
  // certificate must match. For a name, SSL_ctrl puts it in the handshake and set1_host makes
  // verification compare it. Without such a match, a certificate that a known authority issued for
  // another host would pass.
  if (IsAddress(host)) {
    named = api.param_set1_ip(api.get0_param(handle->ssl), host.c_str()) == 1;
  } else {
    named = api.ctrl(handle->ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                     const_cast<char*>(host.c_str())) == 1 &&
            api.set1_host(handle->ssl, host.c_str()) == 1;
  }
  if (!named) {
    error = "TLS set-up failed for the host " + host;
    return nullptr;
  }
  return std::unique_ptr<TlsSession>(new TlsSession(std::move(handle)));
}

TlsSession::Step TlsSession::Finish(int rc, bool isRead) {
  const Ssl& api = handle_->api;
  if (rc > 0) return {Want::Done, static_cast<size_t>(rc)};
  // get_error also looks at the thread's error queue, so an entry left from earlier work could
  // distort the answer; this is why each step clears the queue before its call.
  switch (api.get_error(handle_->ssl, rc)) {
    case SSL_ERROR_WANT_READ: return {Want::Read, 0};
    case SSL_ERROR_WANT_WRITE: return {Want::Write, 0};
    // The peer ended the stream. That is a normal end for a read, but a failure during a handshake
    // or a write.
    case SSL_ERROR_ZERO_RETURN:
      if (isRead) return {Want::Closed, 0};
      break;
    default: break;
  }
  const long verified = api.verify_result(handle_->ssl);
  // A rejected certificate is looked for first, because its own text says more than the general
  // error in the queue.
  if (verified != X509_V_OK) {
    certificateRejected_ = true;
    error_ = api.verify_error_string(verified);
    api.err_clear();
  } else {
    error_ = TakeError(api);
    if (error_.empty()) error_ = "the TLS connection was lost";
  }
  return {Want::Failed, 0};
}

TlsSession::Step TlsSession::Handshake() {
  handle_->api.err_clear();
  return Finish(handle_->api.connect(handle_->ssl), false);
}

TlsSession::Step TlsSession::Read(char* data, size_t size) {
  handle_->api.err_clear();
  // SSL_read takes an int, so the size is capped at 1 << 20 before the cast; the caller learns the
  // real count from the step.
  return Finish(handle_->api.read(handle_->ssl, data, static_cast<int>(std::min<size_t>(size, 1 << 20))), true);
}

TlsSession::Step TlsSession::Write(const char* data, size_t size) {
  handle_->api.err_clear();
  return Finish(handle_->api.write(handle_->ssl, data, static_cast<int>(std::min<size_t>(size, 1 << 20))), false);
}

}  // namespace platform::http
