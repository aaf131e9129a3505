// wss:// against a loopback TLS websocket server whose certificate is made
// here: the socket opens and carries texts only when the certificate is
// trusted and names the host it dialled.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <gtest/gtest.h>

#include "platform/ws/text_socket.h"

namespace platform::ws {
namespace {

using namespace std::chrono_literals;
namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

// A self-signed certificate for `host` (a DNS name) with its key, as PEM.
struct TestCertificate {
  // Both stay empty when MakeCertificate fails, which the test checks before it starts a server.
  std::string certificate, key;
};

// Fills an X509 object field by field, signs it with its own new key and writes both out as PEM. A
// failure that it checks for returns the still empty result, and the unique_ptrs free the OpenSSL
// objects on those early returns too.
TestCertificate MakeCertificate(const std::string& host) {
  TestCertificate out;
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
  std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
  if (!key || !cert) return out;
  // The version field counts from zero, so 2 means X.509 v3, the version that allows the
  // extensions added below.
  X509_set_version(cert.get(), 2);
  // The mask keeps 31 bits, so the serial is never negative and fits a long of any width.
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), static_cast<long>(std::random_device{}() & 0x7fffffff));
  // Valid from an hour ago to an hour from now, in seconds.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(host.c_str()), -1, -1,
                             0);
  // Issuer equals subject, as a self-signed certificate requires.
  X509_set_issuer_name(cert.get(), name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
  // CA:TRUE lets the certificate act as its own authority once a client trusts it. The alternative
  // name is of type DNS, so it covers the host name and not an IP address. Each string splits at
  // its first '=' into extension name and value.
  for (const std::string& ext : {std::string("basicConstraints=critical,CA:TRUE"), "subjectAltName=DNS:" + host}) {
    const size_t eq = ext.find('=');
    X509_EXTENSION* e = X509V3_EXT_conf(nullptr, &ctx, ext.substr(0, eq).c_str(), ext.substr(eq + 1).c_str());
    if (!e) return out;
    // X509_add_ext stores a copy, so the extension is still ours to free.
    X509_add_ext(cert.get(), e, -1);
    X509_EXTENSION_free(e);
  }
  // Signing comes last because the signature covers the fields set above.
  if (!X509_sign(cert.get(), key.get(), EVP_sha256())) return out;
  auto pem = [](auto write) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    write(bio.get());
    char* data = nullptr;
    // The pointer leads into the BIO's own buffer, so the text is copied into a string before the
    // BIO is freed.
    const long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<size_t>(size));
  };
  out.certificate = pem([&](BIO* b) { PEM_write_bio_X509(b, cert.get()); });
  // No cipher is given, so the key is written unencrypted and loads without a password.
  out.key = pem([&](BIO* b) { PEM_write_bio_PrivateKey(b, key.get(), nullptr, nullptr, 0, nullptr, nullptr); });
  return out;
}

// Accepts TLS websocket connections on 127.0.0.1 one at a time and answers
// each text with "echo:<text>" until the client closes.
class SecureEchoServer {
 public:
  explicit SecureEchoServer(const TestCertificate& identity) : tls_(asio::ssl::context::tls_server) {
    tls_.use_certificate_chain(asio::buffer(identity.certificate));
    tls_.use_private_key(asio::buffer(identity.key), asio::ssl::context::pem);
    acceptor_.open(tcp::v4());
    // Port 0 lets the system choose a free port, which is read back after the bind.
    acceptor_.bind({asio::ip::address_v4::loopback(), 0});
    acceptor_.listen();
    port = acceptor_.local_endpoint().port();
    // Started last: the acceptor is already listening, so clients can connect as soon as the
    // constructor returns, and members declared after thread_ already exist.
    thread_ = std::thread([this] { Run(); });
  }
  ~SecureEchoServer() {
    // Set before the shutdown, so that Run sees it when accept fails. The join also waits for a
    // connection still being served, so clients have to be gone by then.
    stopping_ = true;
    ::shutdown(acceptor_.native_handle(), SHUT_RDWR);  // wakes the blocked accept
    thread_.join();
  }
  std::vector<std::string> Received() {
    std::lock_guard lock(mutex_);
    return received_;
  }
  uint16_t port = 0;

 private:
  void Run() {
    while (!stopping_) {
      beast::error_code ec;
      tcp::socket peer(io_);
      acceptor_.accept(peer, ec);
      // Goes back to the stopping_ test, which ends the loop after the destructor's shutdown.
      if (ec) continue;
      try {
        beast::websocket::stream<beast::ssl_stream<tcp::socket>> ws(std::move(peer), tls_);
        ws.next_layer().handshake(asio::ssl::stream_base::server);
        ws.accept();
        for (;;) {
          // A new buffer for each message, because read appends to what the buffer already holds.
          beast::flat_buffer buffer;
          ws.read(buffer);
          const std::string text = beast::buffers_to_string(buffer.data());
          {
            // Recorded before the echo is written, so a client that has its echo can rely on
            // Received() holding the text.
            std::lock_guard lock(mutex_);
            received_.push_back(text);
          }
          ws.text(true);
          ws.write(asio::buffer("echo:" + text));
        }
      } catch (const std::exception&) {
        // A refused handshake or the client's close ends this connection.
      }
    }
  }

  // Declared before acceptor_, which is built on it and must be destroyed first.
  asio::io_context io_;
  asio::ssl::context tls_;
  tcp::acceptor acceptor_{io_};
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::vector<std::string> received_;
};

class Log {
 public:
  void Add(std::string entry) {
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
    changed_.notify_all();
  }
  // Searches everything logged so far, so an entry that arrived before the call counts as well.
  // Returns false after 5 s.
  bool WaitFor(const std::string& entry) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 5s, [&] { return std::find(entries_.begin(), entries_.end(), entry) != entries_.end(); });
  }
  std::vector<std::string> Entries() {
    std::lock_guard lock(mutex_);
    return entries_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> entries_;
};

// The callbacks hold the log by reference, so it must outlive the socket; the tests declare it
// first. Close reasons and error texts are left out, so comparisons rest on the codes.
TextSocketEvents Recording(Log& log) {
  TextSocketEvents events;
  events.on_open = [&log] { log.Add("open"); };
  events.on_message = [&log](std::string text) { log.Add("message " + text); };
  events.on_close = [&log](int code, std::string) { log.Add("close " + std::to_string(code)); };
  events.on_error = [&log](std::string) { log.Add("error"); };
  return events;
}

TEST(SecureTextSocketTest, OpensOnlyWithATrustedCertificateForTheDialledHost) {
  if (!TlsAvailable()) GTEST_SKIP() << "built without TLS";
  // Both certificates name the same host but have different keys, so trusting the stranger must
  // not vouch for the service.
  const TestCertificate service = MakeCertificate("localhost"), stranger = MakeCertificate("localhost");
  ASSERT_FALSE(service.certificate.empty());
  ASSERT_FALSE(stranger.certificate.empty());
  SecureEchoServer server(service);
  const std::string port = std::to_string(server.port);

  {
    SCOPED_TRACE("trusted, named host");
    Log log;
    TextSocketOptions options;
    // The self-signed certificate serves as its own authority here.
    options.extra_ca_pem = service.certificate;
    auto socket = MakeTextSocket(Recording(log), options);
    socket->Connect("wss://localhost:" + port + "/social?user_id=a%20b");
    ASSERT_TRUE(log.WaitFor("open"));
    socket->Send("hello");
    ASSERT_TRUE(log.WaitFor("message echo:hello"));
    socket->Close();
    ASSERT_TRUE(log.WaitFor("close 1000"));
    EXPECT_EQ(log.Entries(), (std::vector<std::string>{"open", "message echo:hello", "close 1000"}));
  }

  struct Case {
    std::string name, url, trusted;
  };
  for (const Case& c : {Case{"system authorities only", "wss://localhost:" + port + "/social", ""},
                        Case{"another authority", "wss://localhost:" + port + "/social", stranger.certificate},
                        Case{"certificate names another host", "wss://127.0.0.1:" + port + "/social",
                             service.certificate},
                        Case{"unreadable authority", "wss://localhost:" + port + "/social", "not a certificate"}}) {
    SCOPED_TRACE(c.name);
    Log log;
    TextSocketOptions options;
    options.extra_ca_pem = c.trusted;
    auto socket = MakeTextSocket(Recording(log), options);
    socket->Connect(c.url);
    // Sent without waiting for an open, to show that nothing is delivered ahead of a completed
    // handshake.
    socket->Send("secret");
    // 1006 is the websocket code for a connection that ended without a close frame.
    ASSERT_TRUE(log.WaitFor("close 1006"));
    const auto entries = log.Entries();
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "close 1006"), 1);
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "open"), 0);
  }
  // Only the text from the trusted connection arrived; a "secret" from any refused case would show
  // up here.
  EXPECT_EQ(server.Received(), std::vector<std::string>{"hello"});
}

}  // namespace
}  // namespace platform::ws
