#include "backend/http/backend_settings.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace backend::http {

namespace {

constexpr std::array<const char*, 4> kEnvNames = {"PRODUCTION", "STAGING", "DEVELOPMENT", "TEST"};

void Override(std::string& key, const std::string& variable) {
  if (const char* v = std::getenv(variable.c_str()); v && *v) key = v;
}

SigningKeys ReadKeys(const nlohmann::json& j) {
  SigningKeys k;
  k.apiKey = j.value("api_key", "");
  k.hmacsha256Key = j.value("signing_key", "");
  k.orvanePrivateKey = j.value("orvane_private_key", "");
  k.orvaneString = j.value("orvane_string", "");
  return k;
}

}  // namespace

const EnvironmentSettings& BackendSettings::Current() const {
  const auto i = static_cast<size_t>(environment);
  return environments.at(i < environments.size() ? i : 0);
}

platform::Result<void> BackendSettings::Validate() const {
  if (IsLocalHost && environment == core::KZEnvironment::PRODUCTION) {
    return platform::Error{"backend_settings", "IsLocalHost: plain HTTP to a local backend is refused in PRODUCTION"};
  }
  if (static_cast<size_t>(environment) >= environments.size()) {
    return platform::Error{"backend_settings", "environment: no backend address for " + std::string(core::EnumToText(environment))};
  }
  if (!IsLocalHost && Current().endpoints.empty()) {
    return platform::Error{"backend_settings", "endpoints: none for " + std::string(core::EnumToText(environment))};
  }
  return {};
}

platform::Result<BackendSettings> BackendSettings::Parse(const std::string& text) {
  const auto j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) return platform::Error{"backend_settings", "backend settings: not a JSON object"};
  BackendSettings s;
  try {
    for (size_t i = 0; i < kEnvNames.size(); ++i) {
      const auto it = j.find(kEnvNames[i]);
      if (it == j.end() || !it->is_object()) continue;
      auto& env = s.environments[i];
      env.endpoints = it->value("endpoints", std::vector<std::string>{});
      env.orvaneConfigEndpoint = it->value("orvane_config_endpoint", "");
      env.orvaneGatewayEndpoint = it->value("orvane_gateway_endpoint", "");
      if (auto p = it->find("phone"); p != it->end()) env.phoneKeys = ReadKeys(*p);
      if (auto p = it->find("server"); p != it->end()) env.serverKeys = ReadKeys(*p);
      const std::string prefix = std::string("MTD_") + kEnvNames[i];
      Override(env.phoneKeys.apiKey, prefix + "_API_KEY");
      Override(env.phoneKeys.hmacsha256Key, prefix + "_SIGNING_KEY");
      Override(env.phoneKeys.orvanePrivateKey, prefix + "_ORVANE_PRIVATE_KEY");
      Override(env.phoneKeys.orvaneString, prefix + "_ORVANE_STRING");
      Override(env.serverKeys.apiKey, prefix + "_SERVER_API_KEY");
      Override(env.serverKeys.hmacsha256Key, prefix + "_SERVER_SIGNING_KEY");
    }
    s.LOCAL_TEST_ENDPOINT = j.value("local_test_endpoint", s.LOCAL_TEST_ENDPOINT);
    s.appVersion = j.value("app_version", s.appVersion);
    s.appId = j.value("app_id", s.appId);
    s.orvaneApiKey = j.value("orvane_api_key", "");
    Override(s.orvaneApiKey, "MTD_ORVANE_API_KEY");
  } catch (const nlohmann::json::exception& e) {
    return platform::Error{"backend_settings", e.what()};
  }
  return s;
}

platform::Result<BackendSettings> BackendSettings::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return platform::Error{"backend_settings", "cannot read " + path};
  std::stringstream text;
  text << in.rdbuf();
  return Parse(text.str());
}

std::string PercentEncode(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : value) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

bool IsLoopbackUrl(std::string_view url) {
  const auto scheme = url.find("://");
  if (scheme == std::string_view::npos) return false;
  std::string_view host = url.substr(scheme + 3);
  host = host.substr(0, host.find_first_of("/?#"));
  if (host.starts_with("[")) return host.starts_with("[::1]");
  host = host.substr(0, host.find(':'));
  return host == "localhost" || host.starts_with("127.");
}

}  // namespace backend::http
