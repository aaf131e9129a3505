// Device identity and platform build information.
#pragma once

#include <cstdint>
#include <string>

namespace platform::engine {
class Runtime;
}

namespace core {

struct DeviceUID {
  static constexpr const char* kFileName = "device_id";
  // A text that stays the same for the app on this device: made once from the
  // operating system's entropy and kept in "<data folder>/device_id" (not in
  // the settings store, so clearing the settings keeps it).
  static std::string GetDeviceUID();
  static std::string GetDeviceUID(platform::engine::Runtime& runtime);
};

// The Android build version fields. This build runs on desktop, where the
// Android class does not exist: IsAvailable() is false and the fields are
// empty texts and zeros. Callers read them only on Android.
struct AndroidOSInformation {
  static bool IsAvailable() { return false; }
  static std::string BASE_OS() { return ""; }
  static std::string CODENAME() { return ""; }
  static std::string INCREMENTAL() { return ""; }
  static int32_t PREVIEW_SDK_INT() { return 0; }
  static std::string RELEASE() { return ""; }
  static std::string SDK() { return ""; }
  static int32_t SDK_INT() { return 0; }
  static std::string SECURITY_PATCH() { return ""; }
  // Eight "LABEL: value" lines joined by a line feed, none after the last.
  static std::string ALL_VERSION();
};

}  // namespace core
