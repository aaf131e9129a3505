// iOSPlugin: the bridge to the native iOS features (alerts, sharing, the
// battery, cloud key-value storage). This client does not run on iOS, so
// each operation writes one error line, its own signature followed by
// NOT_SUPPORTED, and returns the empty text, 0 or false.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace services {

class iOSPlugin {
 public:
  static constexpr std::string_view NOT_SUPPORTED = "not supported on this platform";
  // The cloud key of the bridge's test screen.
  static constexpr std::string_view ICLOUD_KEY = "myAppKey";
  enum class BatteryStatus : int32_t {
    UIDeviceBatteryStateUnknown = 0,
    UIDeviceBatteryStateUnplugged = 1,
    UIDeviceBatteryStateCharging = 2,
    UIDeviceBatteryStateFull = 3,
  };

  static void ShowAlert(const std::string& title, const std::string& message);
  static void ShowAlertWithDescription(const std::string& title, const std::string& message,
                                       const std::string& actionMessage, const std::function<void()>& callBack);
  static void ShowAlertConfirmation(const std::string& title, const std::string& message,
                                    const std::function<void()>& callBack);
  static void ShareMessage(const std::string& title, const std::string& url);
  static int32_t GetBatteryStatus();
  static float GetBatteryLevel();
  static std::string iCloudGetValue(const std::string& key);
  static bool iCloudSaveValue(const std::string& key, const std::string& value);
  static int32_t iCloudGetIntValue(const std::string& key);
  static bool iCloudSaveIntValue(const std::string& key, int32_t value);
  static bool iCloudGetBoolValue(const std::string& key);
  static bool iCloudSaveBoolValue(const std::string& key, bool value);
};

}  // namespace services
