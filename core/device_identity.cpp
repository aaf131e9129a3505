/*
 * Gives the device a random id that is created on first need, kept in a file next to the Runtime's
 * settings file and cached for the life of the process. A request looks in the cache first, then
 * in the file, and makes a new id only when neither holds a usable one. One mutex covers the whole
 * sequence, so threads of this process asking at the same time get the same id. The Android part
 * only formats the build fields into one text.
 */
#include "core/device_identity.h"

#include <fmt/format.h>

#include <fstream>
#include <map>
#include <mutex>

#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/base/settings_store.h"
#include "platform/engine/runtime.h"

namespace core {
namespace {

// Accepts exactly the form generated below: 32 lower-case hexadecimal digits. An empty, cut-off or
// upper-case line, or one with a trailing carriage return, is refused and leads to a new id, so a
// change to the generated format must be made here as well.
bool LooksLikeId(const std::string& s) { return s.size() == 32 && s.find_first_not_of("0123456789abcdef") == std::string::npos; }

}  // namespace

// Uses the Runtime bound to the calling thread. The empty text means that none was bound; it is
// not an id and is not cached, so a later call can still succeed.
std::string DeviceUID::GetDeviceUID() {
  auto* runtime = platform::engine::Runtime::Current();
  if (!runtime) {
    platform::log::Warn("DeviceUID: no Runtime bound on this thread");
    return "";
  }
  return GetDeviceUID(*runtime);
}

std::string DeviceUID::GetDeviceUID(platform::engine::Runtime& runtime) {
  // Both statics are shared by all Runtimes of the process, so the map is keyed by the full file
  // path: Runtimes with different data folders keep separate ids, and those sharing a folder share
  // one.
  static std::mutex mutex;
  static std::map<std::filesystem::path, std::string> keyChainStoredUID;
  const auto file = runtime.settings().file().parent_path() / kFileName;
  // Held until return, across the file read and write as well. If it covered the map alone, two
  // first calls could each generate an id, and the one returned to one caller could differ from
  // the one left in the file.
  std::lock_guard lock(mutex);
  // The look-up inserts an empty text for a new path, and empty stands for "not known yet". Map
  // references stay valid when other paths are added, so the assignments below fill this same
  // entry.
  auto& cached = keyChainStoredUID[file];
  if (!cached.empty()) return cached;
  {
    // The block closes the reader before the same file is opened for truncation below. A missing
    // file and an unusable first line both fall through to generation.
    std::ifstream in(file);
    std::string stored;
    if (in && std::getline(in, stored) && LooksLikeId(stored)) return cached = stored;
  }
  auto random = platform::SeededRandom::FromEntropy();
  std::string id;
  // Four 32-bit numbers of eight digits each give the 32 digits that LooksLikeId expects. The zero
  // padding matters: 0x1f must become "0000001f", or the id would be too short and be refused at
  // the next start.
  for (int i = 0; i < 4; ++i) id += fmt::format("{:08x}", random.NextUInt32());
  std::ofstream out(file, std::ios::trunc);
  out << id << "\n";
  // A file that cannot be opened is not fatal. The id is still cached and returned, so it holds
  // for this process, but the next start finds no file and makes another.
  if (!out) platform::log::Warn("DeviceUID: cannot keep the device id in {}", file.string());
  return cached = id;
}

// The placeholders are filled by position, so the arguments must stay in the order of the labels.
// Most fields are texts, and swapping two of them would still compile and print a value under the
// wrong label.
std::string AndroidOSInformation::ALL_VERSION() {
  return fmt::format("BASE_OS: {}\nCODENAME: {}\nINCREMENTAL: {}\nPREVIEW_SDK_INT: {}\nRELEASE: {}\nSDK: {}\nSDK_INT: {}\nSECURITY_PATCH: {}",
                     BASE_OS(), CODENAME(), INCREMENTAL(), PREVIEW_SDK_INT(), RELEASE(), SDK(), SDK_INT(),
                     SECURITY_PATCH());
}

}  // namespace core
