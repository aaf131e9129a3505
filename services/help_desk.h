// The help desk: HelpShiftManager opens the frequently asked questions and
// the support conversation through the help-desk SDK (HelpDeskSdk; a local
// stand-in here, LocalHelpDesk). The SDK is installed once, with the
// account's platform id and domain and the configuration map, when the
// manager is created; at its first frame the manager asks for the unread
// support messages.
//
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/singleton.h"

namespace platform::engine {
class Runtime;
}

namespace services {

class HelpDeskSdk {
 public:
  virtual ~HelpDeskSdk() = default;
  virtual void Install(const std::string& platformId, const std::string& domain, const nlohmann::ordered_json& config) = 0;
  // The number of unread support messages, from the help desk's server when `fromServer`.
  virtual void RequestUnreadMessagesCount(bool fromServer) = 0;
  virtual void ShowFAQs(const nlohmann::ordered_json& config) = 0;
  virtual void ShowConversation(const nlohmann::ordered_json& config) = 0;
};

// What the manager installs the help desk with; provided to the Runtime
// before the manager is created.
struct HelpDeskSetup {
  std::shared_ptr<HelpDeskSdk> sdk;
  // The account name, "platform" and the 33-character id, joined by underscores.
  std::string appID;
  std::string domainName;
  // The SDK's own logging is on only outside production.
  bool production = true;
};

class HelpShiftManager final : public core::GenericSingletonClass<HelpShiftManager> {
 public:
  // Makes `setup` the one the next manager of `runtime` installs with, while
  // the caller keeps the returned handle.
  [[nodiscard]] static std::shared_ptr<HelpDeskSetup> Configure(platform::engine::Runtime& runtime, HelpDeskSetup setup);

  // Each does nothing before the SDK is installed.
  void ShowFAQ();
  void ShowConversation();

  std::shared_ptr<HelpDeskSdk> helpShiftSdk;
  std::string domainName, appID;
  bool initialized = false;
  nlohmann::ordered_json configMap;

 protected:
  void Awake() override;
  void Start() override;
};

// The stand-in: it opens nothing, but tells what it was asked on the log
// when its configuration turns logging on.
class LocalHelpDesk final : public HelpDeskSdk {
 public:
  void Install(const std::string& platformId, const std::string& domain, const nlohmann::ordered_json& config) override;
  void RequestUnreadMessagesCount(bool fromServer) override;
  void ShowFAQs(const nlohmann::ordered_json& config) override;
  void ShowConversation(const nlohmann::ordered_json& config) override;
  int unreadMessages = 0;

 private:
  void Log(const std::string& what) const;
  bool installed_ = false, logging_ = false;
};

}  // namespace services
