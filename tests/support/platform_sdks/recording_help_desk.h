// A recording help-desk SDK: every call with the configuration it carried.
#pragma once

#include <string>
#include <vector>

#include "services/help_desk.h"

namespace test_support {

// `configs` has no entry for RequestUnreadMessagesCount, so its indexes can differ from those of
// `calls`: after Install, RequestUnreadMessagesCount and ShowFAQs, calls[2] goes with configs[1].
class RecordingHelpDesk final : public services::HelpDeskSdk {
 public:
  void Install(const std::string& platformId, const std::string& domain, const nlohmann::ordered_json& c) override {
    calls.push_back("Install " + platformId + " " + domain);
    configs.push_back(c);
  }
  void RequestUnreadMessagesCount(bool fromServer) override {
    calls.push_back(fromServer ? "RequestUnreadMessagesCount server" : "RequestUnreadMessagesCount cached");
  }
  void ShowFAQs(const nlohmann::ordered_json& c) override {
    calls.push_back("ShowFAQs");
    configs.push_back(c);
  }
  void ShowConversation(const nlohmann::ordered_json& c) override {
    calls.push_back("ShowConversation");
    configs.push_back(c);
  }
  std::vector<std::string> calls;
  // ordered_json keeps keys in insertion order, so a test can check their order as well as the
  // values.
  std::vector<nlohmann::ordered_json> configs;
};

}  // namespace test_support
