/*
 * Connects the game's help buttons to whichever help-desk SDK the Runtime's setup names.
 * `Configure` registers the setup, `Awake` reads it and installs the SDK, and `Start` and the two
 * show methods then forward to it. Without a setup or SDK they stay silent no-ops. The local SDK
 * answers the same calls with log lines.
 */
#include "services/help_desk.h"

#include <utility>

#include "core/service.h"
#include "platform/base/log.h"
#include "platform/engine/runtime.h"

namespace services {

std::shared_ptr<HelpDeskSetup> HelpShiftManager::Configure(platform::engine::Runtime& runtime, HelpDeskSetup setup) {
  auto kept = std::make_shared<HelpDeskSetup>(std::move(setup));
  core::Service<HelpDeskSetup>::Provide(runtime, kept);
  return kept;
}

void HelpShiftManager::Awake() {
  GenericSingletonClass::Awake();
  // A duplicate manager stops here, so it never installs the SDK a second time.
  if (IsSingletonDuplicate() || initialized) return;
  auto* setup = core::Service<HelpDeskSetup>::Get(runtime());
  if (!setup || !setup->sdk) {
    platform::log::Warn("help desk: no help-desk SDK on this device");
    return;
  }
  // Insertion order is the SDK's documented order of these keys.
  configMap = nlohmann::ordered_json::object();
  configMap["enableInAppNotification"] = "yes";
  configMap["enableLogging"] = setup->production ? "no" : "yes";
  configMap["screenOrientation"] = 1;
  configMap["supportedFileFormats"] = nlohmann::ordered_json::array({"token"});
  helpShiftSdk = setup->sdk;
  appID = setup->appID;
  domainName = setup->domainName;
  helpShiftSdk->Install(appID, domainName, configMap);
  // Set last, because the other methods take this flag as proof that `helpShiftSdk` is not null.
  initialized = true;
}

void HelpShiftManager::Start() {
  if (initialized) helpShiftSdk->RequestUnreadMessagesCount(true);
}

void HelpShiftManager::ShowFAQ() {
  if (initialized) helpShiftSdk->ShowFAQs(configMap);
}

void HelpShiftManager::ShowConversation() {
  if (initialized) helpShiftSdk->ShowConversation(configMap);
}

// ---- Local stand-in ----

void LocalHelpDesk::Install(const std::string& platformId, const std::string& domain,
                            const nlohmann::ordered_json& config) {
  installed_ = true;
  // A missing key reads as an empty string and leaves logging off. The flag must be set before the
  // `Log` call below, which checks it.
  logging_ = config.value("enableLogging", std::string()) == "yes";
  Log("installed for " + domain);
}

void LocalHelpDesk::RequestUnreadMessagesCount(bool fromServer) {
  if (installed_) Log(std::to_string(unreadMessages) + " unread support messages");
}

void LocalHelpDesk::ShowFAQs(const nlohmann::ordered_json&) {
  if (installed_) Log("the questions would open here");
}

void LocalHelpDesk::ShowConversation(const nlohmann::ordered_json&) {
  if (installed_) Log("the support conversation would open here");
}

void LocalHelpDesk::Log(const std::string& what) const {
  if (logging_) platform::log::Info("help desk: {}", what);
}

}  // namespace services
