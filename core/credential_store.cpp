#include "core/credential_store.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/base/settings_store.h"
#include "platform/engine/runtime.h"

namespace core {

platform::SettingsStore& CredentialStore::For(platform::engine::Runtime& runtime) {
  // Keyed by file so two Runtimes over one folder share one store.
  static std::mutex mutex;
  static std::map<std::filesystem::path, std::unique_ptr<platform::SettingsStore>> stores;
  const auto file = runtime.settings().file().parent_path() / kFileName;
  std::lock_guard lock(mutex);
  auto& store = stores[file];
  if (!store) store = std::make_unique<platform::SettingsStore>(file);
  return *store;
}

std::string CredentialStore::Get(platform::engine::Runtime& runtime, std::string_view key) {
  auto& secrets = For(runtime);
  auto& plain = runtime.settings();
  if (!secrets.HasKey(key) && plain.HasKey(key)) {
    secrets.SetString(key, plain.GetString(key));
    plain.DeleteKey(key);
  }
  return secrets.GetString(key);
}

void CredentialStore::Set(platform::engine::Runtime& runtime, std::string_view key, std::string_view value) {
  For(runtime).SetString(key, value);
  // A plain copy left from before would otherwise come back after a delete.
  runtime.settings().DeleteKey(key);
}

void CredentialStore::DeleteAll(platform::engine::Runtime& runtime) { For(runtime).DeleteAll(); }

}  // namespace core
