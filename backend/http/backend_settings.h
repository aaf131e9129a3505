// Deployment settings of the backend transport: the base addresses and the
// signing keys per environment, the local test backend's address, and the
// client's version and identifiers. Loaded from a JSON file (the project
// ships data/backend/settings.json with test keys); a key may be overridden
// from the process environment (MTD_<ENV>_API_KEY, _SIGNING_KEY,
// _ORVANE_PRIVATE_KEY, _ORVANE_STRING, _SERVER_API_KEY, _SERVER_SIGNING_KEY;
// MTD_ORVANE_API_KEY),
// so no key lives in the code or in a log.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "backend/http/key_generator.h"
#include "core/enums.h"
#include "platform/base/result.h"

namespace backend::http {

struct EnvironmentSettings {
  std::vector<std::string> endpoints;  // the gateway's alternative base addresses
  SigningKeys phoneKeys;               // the phone client's
  SigningKeys serverKeys;              // the match server's own credential
  std::string orvaneConfigEndpoint;    // the analytics configuration service
  std::string orvaneGatewayEndpoint;   // the analytics gateway (event batches), no trailing "/"
};

struct BackendSettings {
  // PRODUCTION, STAGING, DEVELOPMENT, TEST.
  std::array<EnvironmentSettings, 4> environments;
  core::KZEnvironment environment = core::KZEnvironment::TEST;
  // Plain HTTP to a local backend in place of the environment's addresses;
  // refused in PRODUCTION.
  bool IsLocalHost = false;
  std::string LOCAL_TEST_ENDPOINT = "http://127.0.0.1:5000";
  bool isServer = false;           // sign with the match server's credential
  std::string appVersion = "1.0.0";
  std::string appId = "com.mergetd.app";
  std::string caFile;              // extra trusted certificate authority (tests); empty: the system's
  // The analytics client's key, sent as "authorization" and signed over; one
  // for every environment (overridden by MTD_ORVANE_API_KEY).
  std::string orvaneApiKey;

  // Names the bad field and value: a local host in PRODUCTION, an empty address list.
  platform::Result<void> Validate() const;
  const EnvironmentSettings& Current() const;
  const SigningKeys& Keys() const { return isServer ? Current().serverKeys : Current().phoneKeys; }

  static platform::Result<BackendSettings> Parse(const std::string& jsonText);
  static platform::Result<BackendSettings> Load(const std::string& path);
};

// Percent-encodes a query value or path segment: unreserved characters
// (letters, digits, "-", ".", "_", "~") pass unchanged.
std::string PercentEncode(std::string_view value);

// Whether `url` points at this machine (127.0.0.0/8, ::1, localhost).
bool IsLoopbackUrl(std::string_view url);

}  // namespace backend::http
