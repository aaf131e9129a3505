/*
 * Sets up what HTTP tests need: a self-signed certificate, a server on its own thread, a loop that
 * steps a runtime while real I/O completes, and temporary folders. ServerThread owns the server it
 * is given, binds it on the caller's thread so that the port is known at once, and listens on
 * another. The temporary folders share one root, created on first use and deleted at program exit.
 */
#include "tests/support/http/test_server.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>

namespace test_support {

namespace {

// The certificate is both issuer and subject in the context, since it signs itself. X509_add_ext
// stores a copy, so the extension is freed here.
void AddExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

}  // namespace

TestCertificate MakeTestCertificate(const std::string& folder) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  // Version numbers count from zero, so 2 means X.509 v3, which extensions require.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600L * 24 * 30);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(cert, name);
  AddExtension(cert, NID_basic_constraints, "critical,CA:TRUE");
  AddExtension(cert, NID_subject_alt_name, "IP:127.0.0.1");
  // Signed last, as the signature covers the fields set above.
  X509_sign(cert, key, EVP_sha256());

  TestCertificate out{folder + "/cert.pem", folder + "/key.pem"};
  FILE* f = std::fopen(out.certFile.c_str(), "w");
  PEM_write_X509(f, cert);
  std::fclose(f);
  f = std::fopen(out.keyFile.c_str(), "w");
  // No cipher is given, so the key is written unencrypted and loads without a passphrase.
  PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(f);
  X509_free(cert);
  EVP_PKEY_free(key);
  return out;
}

ServerThread::ServerThread(std::unique_ptr<httplib::Server> server) : server_(std::move(server)) {
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("no free loopback port");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!server_->is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
}

ServerThread::~ServerThread() {
  // Makes listen_after_bind return; without it the join would not end.
  server_->stop();
  thread_.join();
}

std::string ServerThread::base(bool https) const {
  return std::string(https ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

bool StepUntil(platform::engine::Runtime& runtime, const std::function<bool()>& done, float dt, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // Tested before the first step, so a condition that already holds returns true without stepping.
  // The deadline is real time: `dt` does not count towards it.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    runtime.Step(dt);
    std::this_thread::yield();
  }
  return true;
}

namespace {

// The test program's own folder under the system's temporary folder: every
// TempFolder is made inside it, and it goes with everything in it when the
// program ends, so that no run of the tests leaves folders behind.
const std::filesystem::path& ProgramTempRoot() {
  struct Root {
    std::filesystem::path path;
    Root() {
      std::random_device rd;
      path = std::filesystem::temp_directory_path() / ("mtd-test-" + std::to_string(rd()));
      std::filesystem::remove_all(path);
      std::filesystem::create_directories(path);
    }
    // The error_code overload keeps a failed removal from throwing out of a destructor, which
    // would end the program.
    ~Root() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static const Root root;
  return root.path;
}

}  // namespace

std::string TempFolder(const std::string& name) {
  std::random_device rd;
  auto path = ProgramTempRoot() / ("mtd-" + name + "-" + std::to_string(rd()));
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
  return path.string();
}

}  // namespace test_support
