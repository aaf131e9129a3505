/*
 * Drives web requests against loopback servers running in the same process and checks what the
 * caller sees: result kind, error text, reply, byte counts and progress. The test thread sends a
 * request and steps the runtime until its task completes, while the handlers answer on the
 * server's side. The two sides share the record of the last request and the hold state, each under
 * its own mutex. The held and chunked routes wait on that state, which lets a test act while a
 * request is still running. A second fixture serves HTTPS and varies the CA file and the host name
 * dialled.
 */
#include "platform/http/web_request.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "tests/support/http/test_server.h"

namespace platform::http {
namespace {

using test_support::ServerThread;
using test_support::StepUntil;

// What the server saw of the last request.
struct Seen {
  // Guards the strings below, which a handler writes on the server's side and the test reads on
  // its own thread.
  std::mutex mutex;
  std::string method, body, contentType, auth;
};

// Gives each parameter a readable suffix, so a case is listed as, for example,
// Transfers/WebRequestTest.GetCarriesNoBodyAndNoContentType/Lean instead of ending in an index.
std::string TransferName(const ::testing::TestParamInfo<Transfer>& info) {
  return info.param == Transfer::Lean ? "Lean" : "Curl";
}

// Every case runs over both transfers, which must not differ in anything a
// caller can see.
class WebRequestTest : public ::testing::TestWithParam<Transfer> {
 protected:
  // The server is built in the initialiser list, but members are constructed in the order they are
  // declared, so the state its handlers reach through the captured pointer already exists by then.
  WebRequestTest() : server(MakeServer()) { UseTransfer(GetParam()); }

  std::unique_ptr<httplib::Server> MakeServer() {
    auto s = std::make_unique<httplib::Server>();
    // One recorder serves PUT, POST and GET, so a test can tell from the recorded method which one
    // really went out. A header that was not sent is recorded as an empty string.
    auto record = [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(seen.mutex);
      seen.method = req.method;
      seen.body = req.body;
      seen.contentType = req.get_header_value("content-type");
      seen.auth = req.get_header_value("authorization");
      res.set_content("{\"ok\":1}", "application/json");
    };
    s->Put("/echo", record);
    s->Post("/echo", record);
    s->Get("/echo", record);
    s->Get("/status/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
      // The digits in the path become the status: /status/401 answers 401 with the body "refused".
      res.status = std::stoi(req.matches[1]);
      res.set_content("refused", "text/plain");
    });
    s->Get("/hold", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(holdMutex);
      // The five seconds bound the wait if nobody calls Release, and they are well above the one
      // second timeout used against this route.
      holdChanged.wait_for(lock, std::chrono::seconds(5), [&] { return released; });
      res.set_content("late", "text/plain");
    });
    s->Get("/chunks", [this](const httplib::Request&, httplib::Response& res) {
      // The library calls this provider again and again until it calls done or returns false. Each
      // call sends at most one ten byte block, and only after AddChunk has allowed it.
      res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
        std::unique_lock lock(holdMutex);
        if (!holdChanged.wait_for(lock, std::chrono::seconds(5), [&] { return chunks > 0 || released; })) return false;
        // Release is looked at before the count, so blocks allowed but not yet sent are dropped. A
        // test that wants them must see them arrive before it releases.
        if (released) {
          sink.done();
          return true;
        }
        --chunks;
        sink.write("0123456789", 10);
        return true;
      });
    });
    s->Get("/huge", [](const httplib::Request&, httplib::Response& res) {
      // The reply goes out with its length in the header, ten bytes over the limit, so a client
      // can refuse it before reading the body.
      res.set_content(std::string(WebRequest::kMaxReplyBytes + 10, 'x'), "text/plain");
    });
    s->Get("/huge-chunks", [](const httplib::Request&, httplib::Response& res) {
      // No length is announced here, so the limit can only be noticed while bytes arrive. The
      // captured count persists between calls, and blocks of 1 MiB go out until their sum has
      // passed the limit.
      res.set_chunked_content_provider("text/plain", [sent = size_t{0}](size_t, httplib::DataSink& sink) mutable {
        const std::string block(1u << 20, 'y');
        if (sent > WebRequest::kMaxReplyBytes) {
          sink.done();
          return true;
        }
        sent += block.size();
        return sink.write(block.data(), block.size());
      });
    });
    return s;
  }

  // Release comes first because members are destroyed after this body: a handler still waiting is
  // let go before the server is taken down. The transfer choice outlives the fixture, so it is set
  // back too.
  ~WebRequestTest() override {
    Release();
    UseTransfer(Transfer::Curl);
  }

  void Release() {
    std::lock_guard lock(holdMutex);
    released = true;
    // More than one handler may be waiting, as after a timed out and an aborted request, so all
    // are woken. The flag is not cleared again within a test.
    holdChanged.notify_all();
  }
  void AddChunk() {
    std::lock_guard lock(holdMutex);
    ++chunks;
    holdChanged.notify_all();
  }

  // Sends and steps until the outcome is published.
  void Run(WebRequest& request) {
    auto task = request.Send();
    ASSERT_TRUE(StepUntil(rt, [&] { return task.IsCompleted(); }));
  }

  engine::Runtime rt;
  engine::Runtime::Scope scope{rt};
  Seen seen;
  std::mutex holdMutex;
  std::condition_variable holdChanged;
  bool released = false;
  int chunks = 0;
  // Declared last so that it is destroyed first, while the mutexes, flags and record used by its
  // handlers still exist.
  ServerThread server;
};

TEST_P(WebRequestTest, PutWithBodyGoesOutWithTheMethodAndHeadersSetBeforeSend) {
  // A body request is made as PUT; the caller may switch it to POST before sending.
  for (const std::string method : {"PUT", "POST"}) {
    auto request = WebRequest::Put(server.base() + "/echo", "{\"name\":\"\xc3\xa9t\xc3\xa9\"}");
    request->SetMethod(method);
    request->SetRequestHeader("content-type", "application/json");
    request->SetRequestHeader("Authorization", "first");
    request->SetRequestHeader("authorization", "second");  // replaces, whatever the case
    request->SetTimeout(5);
    EXPECT_FALSE(request->isDone());
    Run(*request);
    EXPECT_EQ(request->result(), Result::Success);
    EXPECT_EQ(request->text(), "{\"ok\":1}");
    // Counts are in bytes, not characters: the 14 characters of this body are 16 bytes in UTF-8,
    // because each accented letter takes two.
    EXPECT_EQ(request->uploadedBytes(), request->body().size());
    EXPECT_EQ(request->uploadProgress(), 1.0f);
    EXPECT_EQ(request->downloadedBytes(), request->text().size());
    EXPECT_TRUE(request->downloadLengthKnown());
    // The lock ends with each pass of the loop; held any longer, it would block the handler of the
    // next request.
    std::lock_guard lock(seen.mutex);
    EXPECT_EQ(seen.method, method);
    EXPECT_EQ(seen.body, "{\"name\":\"\xc3\xa9t\xc3\xa9\"}");  // UTF-8 bytes unchanged
    EXPECT_EQ(seen.contentType, "application/json");
    EXPECT_EQ(seen.auth, "second");
  }
}

TEST_P(WebRequestTest, GetCarriesNoBodyAndNoContentType) {
  auto request = WebRequest::Get(server.base() + "/echo");
  Run(*request);
  EXPECT_EQ(request->result(), Result::Success);
  std::lock_guard lock(seen.mutex);
  EXPECT_EQ(seen.method, "GET");
  EXPECT_EQ(seen.body, "");
  EXPECT_EQ(seen.contentType, "");
}

TEST_P(WebRequestTest, ResultKindsAndErrorTexts) {
  struct Case {
    std::string url;
    Result result;
    std::string error;
  };
  const std::vector<Case> cases = {
      {server.base() + "/status/401", Result::ProtocolError, "HTTP/1.1 401 Unauthorized"},
      {server.base() + "/status/426", Result::ProtocolError, "HTTP/1.1 426 Upgrade Required"},
      {server.base() + "/status/428", Result::ProtocolError, "HTTP/1.1 428 Precondition Required"},
      {server.base() + "/status/500", Result::ProtocolError, "HTTP/1.1 500 Internal Server Error"},
      {server.base() + "/huge", Result::DataProcessingError, "Reply too long"},
      {server.base() + "/huge-chunks", Result::DataProcessingError, "Reply too long"},
      {"http://127.0.0.1:1/nothing", Result::ConnectionError, ""},
      {"ftp://127.0.0.1:" + std::to_string(server.port()) + "/echo", Result::ConnectionError, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto request = WebRequest::Get(c.url);
    Run(*request);
    EXPECT_EQ(request->result(), c.result);
    // An empty text means the wording is not checked, only the kind of result.
    if (!c.error.empty()) {
      EXPECT_EQ(request->error(), c.error);
    }
    if (c.result == Result::ProtocolError) {
      EXPECT_EQ(request->text(), "refused");
    }
  }
}

TEST_P(WebRequestTest, TimeOutAndAbortAreConnectionErrors) {
  auto timed = WebRequest::Get(server.base() + "/hold");
  timed->SetTimeout(1);
  Run(*timed);
  EXPECT_EQ(timed->result(), Result::ConnectionError);
  EXPECT_EQ(timed->error(), "Request timeout");

  auto aborted = WebRequest::Get(server.base() + "/hold");
  // Run would step to the end, so the request is sent by hand to let Abort fall between the send
  // and the outcome.
  auto task = aborted->Send();
  rt.Step(0.02f);
  EXPECT_FALSE(aborted->isDone());
  aborted->Abort();
  ASSERT_TRUE(StepUntil(rt, [&] { return task.IsCompleted(); }));
  EXPECT_EQ(aborted->result(), Result::ConnectionError);
  EXPECT_EQ(aborted->error(), "Request aborted");
}

TEST_P(WebRequestTest, DisposingARunningRequestIsSafe) {
  auto request = WebRequest::Get(server.base() + "/hold");
  auto task = request->Send();
  rt.Step(0.02f);
  (void)request->downloadProgress();
  // The task is held apart from the request, so its completion can still be awaited after the
  // request object is gone.
  request.reset();  // the worker still holds what it shares
  Release();
  ASSERT_TRUE(StepUntil(rt, [&] { return task.IsCompleted(); }));
}

TEST_P(WebRequestTest, AReplyWithoutLengthShowsItsBytesArriving) {
  auto request = WebRequest::Get(server.base() + "/chunks");
  auto task = request->Send();
  // The second block is allowed only once the first has been counted, so 10 and then 20 bytes are
  // seen while the request is still running.
  for (uint64_t expected : {10u, 20u}) {
    AddChunk();
    ASSERT_TRUE(StepUntil(rt, [&] { return request->downloadedBytes() >= expected; }));
    EXPECT_FALSE(request->downloadLengthKnown());
    EXPECT_FALSE(request->isDone());
  }
  Release();
  ASSERT_TRUE(StepUntil(rt, [&] { return task.IsCompleted(); }));
  EXPECT_EQ(request->text(), "01234567890123456789");
  // Without a length no fraction can be worked out on the way, yet a finished request must still
  // report full progress.
  EXPECT_EQ(request->downloadProgress(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Transfers, WebRequestTest, ::testing::Values(Transfer::Curl, Transfer::Lean), TransferName);

// A loopback HTTPS server whose self-made certificate names 127.0.0.1 only.
class WebRequestTlsTest : public ::testing::TestWithParam<Transfer> {
 protected:
  WebRequestTlsTest() { UseTransfer(GetParam()); }
  ~WebRequestTlsTest() override { UseTransfer(Transfer::Curl); }

  static std::unique_ptr<httplib::Server> MakeServer(const test_support::TestCertificate& cert) {
    auto https = std::make_unique<httplib::SSLServer>(cert.certFile.c_str(), cert.keyFile.c_str());
    https->Get("/health", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    return https;
  }

  // The order matters: the certificate is written into this folder, and the server below loads its
  // files.
  const std::string folder = test_support::TempFolder("tls");
  const test_support::TestCertificate cert = test_support::MakeTestCertificate(folder);
  ServerThread server{MakeServer(cert)};
  engine::Runtime rt;
  engine::Runtime::Scope scope{rt};
};

// The certificate is its own authority, so its file doubles as the CA file. The localhost case
// reaches the same server with that file and must fail on the name alone.
TEST_P(WebRequestTlsTest, OnlyATrustedCertificateForTheDialledHostIsAccepted) {
  const std::string port = std::to_string(server.port());
  struct Case {
    std::string name, url, caFile;
    Result result;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"trusted", "https://127.0.0.1:" + port + "/health", cert.certFile, Result::Success, ""},
      {"not among the system's authorities", "https://127.0.0.1:" + port + "/health", "", Result::ConnectionError,
       std::string(WebRequest::kCertificateError)},
      {"trusted but for another host", "https://localhost:" + port + "/health", cert.certFile,
       Result::ConnectionError, std::string(WebRequest::kCertificateError)},
      {"an unreadable CA file", "https://127.0.0.1:" + port + "/health", folder + "/missing.pem",
       Result::ConnectionError, std::string(WebRequest::kCertificateError)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto request = WebRequest::Get(c.url);
    // Without a call to SetCaFile the request relies on the system's authorities, which do not
    // know this certificate.
    if (!c.caFile.empty()) request->SetCaFile(c.caFile);
    auto task = request->Send();
    ASSERT_TRUE(StepUntil(rt, [&] { return task.IsCompleted(); }));
    EXPECT_EQ(request->result(), c.result);
    EXPECT_EQ(request->error(), c.error);
    // A refused certificate must leave no reply text, even though the server would have answered
    // "ok".
    EXPECT_EQ(request->text(), c.result == Result::Success ? "ok" : "");
  }
}

INSTANTIATE_TEST_SUITE_P(Transfers, WebRequestTlsTest, ::testing::Values(Transfer::Curl, Transfer::Lean), TransferName);

}  // namespace
}  // namespace platform::http
