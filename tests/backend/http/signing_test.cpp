/*
 * Checks request signing from both ends. The first test compares the generator's output with fixed
 * signatures for a fixed time, so a change in what is signed or how shows at once. The second
 * sends real requests to the local backend, where headers made for one path, body and date must be
 * refused once any of these differs from what is sent.
 */
#include <gtest/gtest.h>

#include "backend/http/key_generator.h"
#include "tests/support/backend/backend_world.h"

namespace backend::http {
namespace {

// Vectors computed apart from this code (Python's hmac) with the TEST keys of
// data/backend/settings.json.
TEST(KeyGeneratorTest, GoldenVectors) {
  KeyGenerator keys;
  keys.SetKeys(test_support::TestBackendSettings().environments[3].phoneKeys);
  // A fixed time in milliseconds, because the date is part of what is signed and the expected
  // values hold for this one alone.
  const int64_t t = 1'800'000'000'000;
  struct Case {
    std::string path, body, signature;
  };
  const std::vector<Case> cases = {
      {"/api/lobby/version/check", "", "0ef5f8b49e753d0117cd566bb43d4dec408ae0c4337c2bb6fa06a9cd88723e59"},
      {"/api/log", "{\"a\":1}", "c71f1ce91b1caaca2570a45281c05b3d958ccc9637a3b147a5ced9f1058a1821"},
      // Signed as {"n":"?t?"}: one "?" per character outside ASCII.
      {"/api/log", "{\"n\":\"\xc3\xa9t\xc3\xa9\"}", "77e8d04a570b13f8106e8a323d9f388017e982e9529548942068c31161ab8d6b"},
  };
  for (const auto& c : cases) {
    // The result holds the signature, the API key and the date as decimal text, in that order.
    const auto& out = keys.GenerateHTTPKeys(c.path, c.body, t);
    EXPECT_EQ(out[0], c.signature) << c.body;
    EXPECT_EQ(out[1], keys.keys().apiKey);
    EXPECT_EQ(out[2], "1800000000000");
  }
  EXPECT_EQ(keys.GenerateOrvaneKey("", keys.keys().apiKey, "1800000000000", "/events"),
            "00b5d859a3201a03ed498e917e771c7e2085811739f001c9f289b981f98788f9");
  EXPECT_EQ(keys.GenerateSessionID("device-123"), "c6fea3908e454ab6815d11836de7d14a70afdcc3bc4f3ab788631c828c1fff81");
  EXPECT_EQ(ToAsciiBytes("a\xf0\x9f\x98\x80" "b"), "a??b");  // a character beyond 16 bits is two UTF-16 units
}

// Headers are made first and something is changed afterwards, so the signature is well formed but
// belongs to another request.
TEST(KeyGeneratorTest, TheBackendRefusesAChangedBodyPathOrDate) {
  test_support::BackendWorld w;
  const std::string base = w.backend->base();
  struct Case {
    std::string name;
    std::function<void(platform::http::WebRequest&)> tamper;
    bool accepted;
  };
  // The untouched case shows that the refusals come from the change and not from the request
  // itself.
  const std::vector<Case> cases = {
      {"as signed", [](platform::http::WebRequest&) {}, true},
      {"other date", [](platform::http::WebRequest& r) { r.SetRequestHeader("req-date", "1800000000001"); }, false},
      {"other key", [](platform::http::WebRequest& r) { r.SetRequestHeader("api-key", "0000000000000000"); }, false},
  };
  for (const auto& c : cases) {
    auto request = platform::http::WebRequest::Put(base + "/api/log", "{\"module_id\":\"x\"}");
    w.http->SetHeadersAndMethodWithoutToken(*request, "/api/log", "{\"module_id\":\"x\"}");
    // Has to run after the headers are set, or signing would overwrite the change.
    c.tamper(*request);
    w.Await(request->Send());
    EXPECT_EQ(request->result() == platform::http::Result::Success, c.accepted) << c.name << " " << request->error() << " " << request->text();
  }
  // A body or path other than the signed one.
  auto otherBody = platform::http::WebRequest::Put(base + "/api/log", "{\"module_id\":\"y\"}");
  w.http->SetHeadersAndMethodWithoutToken(*otherBody, "/api/log", "{\"module_id\":\"x\"}");
  w.Await(otherBody->Send());
  EXPECT_EQ(otherBody->error(), "HTTP/1.1 401 Unauthorized");
  auto otherPath = platform::http::WebRequest::Put(base + "/api/log?x=1", "{}");
  // Signed without the query that is sent, so the 401 shows that the query counts as part of the
  // signed path.
  w.http->SetHeadersAndMethodWithoutToken(*otherPath, "/api/log", "{}");
  w.Await(otherPath->Send());
  EXPECT_EQ(otherPath->error(), "HTTP/1.1 401 Unauthorized");
}

}  // namespace
}  // namespace backend::http
