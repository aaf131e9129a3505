#include "services/ios_plugin.h"

#include "platform/base/log.h"

namespace services {

namespace {
void NotSupported(std::string_view signature) { platform::log::Error("{} {}", signature, iOSPlugin::NOT_SUPPORTED); }
}  // namespace

// Each line names the operation by its own signature.
#define MTD_NOT_SUPPORTED() NotSupported(__PRETTY_FUNCTION__)

void iOSPlugin::ShowAlert(const std::string&, const std::string&) { MTD_NOT_SUPPORTED(); }
void iOSPlugin::ShowAlertWithDescription(const std::string&, const std::string&, const std::string&,
                                         const std::function<void()>&) {
  MTD_NOT_SUPPORTED();
}
void iOSPlugin::ShowAlertConfirmation(const std::string&, const std::string&, const std::function<void()>&) {
  MTD_NOT_SUPPORTED();
}
void iOSPlugin::ShareMessage(const std::string&, const std::string&) { MTD_NOT_SUPPORTED(); }
int32_t iOSPlugin::GetBatteryStatus() {
  MTD_NOT_SUPPORTED();
  return 0;
}
float iOSPlugin::GetBatteryLevel() {
  MTD_NOT_SUPPORTED();
  return 0;
}
std::string iOSPlugin::iCloudGetValue(const std::string&) {
  MTD_NOT_SUPPORTED();
  return {};
}
bool iOSPlugin::iCloudSaveValue(const std::string&, const std::string&) {
  MTD_NOT_SUPPORTED();
  return false;
}
int32_t iOSPlugin::iCloudGetIntValue(const std::string&) {
  MTD_NOT_SUPPORTED();
  return 0;
}
bool iOSPlugin::iCloudSaveIntValue(const std::string&, int32_t) {
  MTD_NOT_SUPPORTED();
  return false;
}
bool iOSPlugin::iCloudGetBoolValue(const std::string&) {
  MTD_NOT_SUPPORTED();
  return false;
}
bool iOSPlugin::iCloudSaveBoolValue(const std::string&, bool) {
  MTD_NOT_SUPPORTED();
  return false;
}

#undef MTD_NOT_SUPPORTED

}  // namespace services
