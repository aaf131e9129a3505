// Runs with LD_LIBRARY_PATH naming a folder whose libcurl.so.4 lacks the
// functions requests need (see CMakeLists.txt).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/engine/runtime.h"
#include "platform/http/web_request.h"
#include "tests/support/http/test_server.h"

namespace platform::http {
namespace {

TEST(WebRequestLibraryTest, AnUnusableHttpLibraryFailsEachRequestWithAClearError) {
  // The loader reads LD_LIBRARY_PATH when the process starts, so the test can't set it for itself.
  // It looks for the folder's name in the value and skips when that is absent, because a working
  // library would give another error text.
  const char* path = std::getenv("LD_LIBRARY_PATH");
  if (!path || std::string(path).find("broken_curl") == std::string::npos)
    GTEST_SKIP() << "needs the stand-in library on LD_LIBRARY_PATH (run through ctest)";
  engine::Runtime rt;
  engine::Runtime::Scope scope{rt};
  for (int i = 0; i < 2; ++i) {  // the library is opened once; every request reports it
    auto request = WebRequest::Get("http://127.0.0.1:1/anything");
    auto task = request->Send();
    ASSERT_TRUE(test_support::StepUntil(rt, [&] { return task.IsCompleted(); }));
    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(request->result(), Result::ConnectionError);
    // The kind of result proves little here, since a working library would most likely fail to
    // connect to port 1 as well. The exact text shows that the request stopped at the missing
    // function, before it dialled.
    EXPECT_EQ(request->error(), "HTTP library not available: libcurl.so.4 has no curl_global_init");
  }
  // Requests that fail this early must leave nothing counted as running.
  EXPECT_EQ(ActiveTransfers(), 0);
}

TEST(WebRequestLibraryTest, TheLeanTransferNeedsNoHttpLibrary) {
  const char* path = std::getenv("LD_LIBRARY_PATH");
  if (!path || std::string(path).find("broken_curl") == std::string::npos)
    GTEST_SKIP() << "needs the stand-in library on LD_LIBRARY_PATH (run through ctest)";
  auto http = std::make_unique<httplib::Server>();
  http->Get("/health", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
  test_support::ServerThread server(std::move(http));
  engine::Runtime rt;
  engine::Runtime::Scope scope{rt};
  // The choice of transfer is not tied to this request or runtime, so it is made before the
  // request is created and set back to Curl once the task has completed.
  UseTransfer(Transfer::Lean);
  auto request = WebRequest::Get(server.base() + "/health");
  auto task = request->Send();
  ASSERT_TRUE(test_support::StepUntil(rt, [&] { return task.IsCompleted(); }));
  UseTransfer(Transfer::Curl);
  EXPECT_EQ(request->result(), Result::Success) << request->error();
  EXPECT_EQ(request->text(), "ok");
}

}  // namespace
}  // namespace platform::http
