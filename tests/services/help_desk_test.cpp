// The help desk manager over a recording SDK, and the iOS bridge's lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/log.h"
#include "platform/engine/game_object.h"
#include "services/help_desk.h"
#include "services/ios_plugin.h"
#include "tests/support/platform_sdks/recording_help_desk.h"
#include "tests/support/ui/ui_world.h"

namespace services {
namespace {

using test_support::RecordingHelpDesk;

constexpr const char* kAppId = "example_platform_20251231123456789-0123456789abcde";

// Configures the runtime before any manager exists, since a manager picks up its SDK and settings
// as it is created. The world and the SDK are ready when the constructor body runs, because their
// own initialisers go first.
struct HelpDeskWorld {
  explicit HelpDeskWorld(bool production) {
    setup = HelpShiftManager::Configure(w.runtime, {sdk, kAppId, "example.helpdesk.test", production});
  }
  HelpShiftManager* Create() {
    return w.runtime.CreateGameObject("HelpShiftManager")->AddComponent<HelpShiftManager>();
  }
  mtd::test::UiWorld w;
  // Shared with the setup, so a test can read the recorded calls while the manager uses the same
  // object.
  std::shared_ptr<RecordingHelpDesk> sdk = std::make_shared<RecordingHelpDesk>();
  std::shared_ptr<HelpDeskSetup> setup;
};

TEST(HelpDeskTest, InstallsOnceWithItsConfigurationAndLogsOnlyOutsideProduction) {
  for (const bool production : {false, true}) {
    SCOPED_TRACE(production);
    HelpDeskWorld h(production);
    auto* manager = h.Create();
    // True before any frame has run, so the installation happens while the component is being
    // added.
    ASSERT_TRUE(manager->initialized);
    // An ordered_json keeps its insertion order, so comparing the dumps also checks the order of
    // the keys.
    const nlohmann::ordered_json expected = {{"enableInAppNotification", "yes"},
                                             {"enableLogging", production ? "no" : "yes"},
                                             {"screenOrientation", 1},
                                             {"supportedFileFormats", {"token"}}};
    EXPECT_EQ(manager->configMap.dump(), expected.dump()) << "keys, values and their order";
    EXPECT_EQ(h.sdk->calls, std::vector<std::string>{std::string("Install ") + kAppId + " example.helpdesk.test"});
    // The unread messages at the first frame; a second manager is destroyed unseen.
    h.w.runtime.Step(0.02f);
    auto* second = h.Create();
    // The duplicate is marked at once, then one more frame runs to let it be removed.
    EXPECT_TRUE(second->IsSingletonDuplicate());
    h.w.runtime.Step(0.02f);
    EXPECT_EQ(HelpShiftManager::Instance(), manager);
    manager->ShowFAQ();
    manager->ShowConversation();
    // The full list shows that the second manager added nothing: there is one Install and one
    // request for unread messages, although two managers were created and two frames ran.
    EXPECT_EQ(h.sdk->calls, (std::vector<std::string>{std::string("Install ") + kAppId + " example.helpdesk.test",
                                                      "RequestUnreadMessagesCount server", "ShowFAQs",
                                                      "ShowConversation"}));
    for (const auto& config : h.sdk->configs) EXPECT_EQ(config.dump(), expected.dump());
  }
}

TEST(HelpDeskTest, WithoutAnSdkTheScreensOpenNothing) {
  // Configure is not called here, so the manager finds no setup and stays uninitialised.
  mtd::test::UiWorld w;
  auto* manager = w.runtime.CreateGameObject("HelpShiftManager")->AddComponent<HelpShiftManager>();
  w.runtime.Step(0.02f);
  EXPECT_FALSE(manager->initialized);
  manager->ShowFAQ();
  manager->ShowConversation();  // no SDK to reach: nothing happens, nothing fails
}

TEST(IOSPluginTest, EachOperationWritesItsSignatureAndNotSupportedAndAnswersEmpty) {
  std::vector<std::string> lines;
  // The listener writes into a local vector, so it must be removed before the test ends. The
  // checks made while it is registered are EXPECTs, which do not return early and so cannot skip
  // the removal.
  const int id = platform::log::AddListener([&](platform::log::Level level, std::string_view line) {
    if (level == platform::log::Level::Error) lines.emplace_back(line);
  });
  iOSPlugin::ShowAlert("t", "m");
  iOSPlugin::ShowAlertWithDescription("t", "m", "a", [] {});
  iOSPlugin::ShowAlertConfirmation("t", "m", [] {});
  iOSPlugin::ShareMessage("t", "u");
  EXPECT_EQ(iOSPlugin::GetBatteryStatus(), 0);
  EXPECT_EQ(iOSPlugin::GetBatteryLevel(), 0);
  EXPECT_EQ(iOSPlugin::iCloudGetValue(std::string(iOSPlugin::ICLOUD_KEY)), "");
  EXPECT_FALSE(iOSPlugin::iCloudSaveValue("k", "v"));
  EXPECT_EQ(iOSPlugin::iCloudGetIntValue("k"), 0);
  EXPECT_FALSE(iOSPlugin::iCloudSaveIntValue("k", 3));
  EXPECT_FALSE(iOSPlugin::iCloudGetBoolValue("k"));
  EXPECT_FALSE(iOSPlugin::iCloudSaveBoolValue("k", true));
  platform::log::RemoveListener(id);
  // In the order of the calls above. The opening bracket keeps "ShowAlert(" from matching
  // ShowAlertWithDescription.
  const char* names[] = {"ShowAlert(", "ShowAlertWithDescription(", "ShowAlertConfirmation(", "ShareMessage(",
                         "GetBatteryStatus(", "GetBatteryLevel(", "iCloudGetValue(", "iCloudSaveValue(",
                         "iCloudGetIntValue(", "iCloudSaveIntValue(", "iCloudGetBoolValue(", "iCloudSaveBoolValue("};
  // One error line per call, no more and no fewer. It must stop the test on a mismatch, because
  // the loop uses the same index for both lists.
  ASSERT_EQ(lines.size(), std::size(names));
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_NE(lines[i].find(std::string("iOSPlugin::") + names[i]), std::string::npos) << lines[i];
    EXPECT_TRUE(lines[i].ends_with(") not supported on this platform")) << lines[i];
  }
}

}  // namespace
}  // namespace services
