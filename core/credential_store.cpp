#include "core/credential_store.h"

#include <memory>

#include "core/runtime_slots.h"

#include "platform/base/settings_store.h"
#include "platform/engine/runtime.h"

namespace core {

namespace {
struct Secrets {
  std::unique_ptr<platform::SettingsStore> store;
};
}  // namespace

platform::SettingsStore& CredentialStore::For(platform::engine::Runtime& runtime) {
  // Opened once per Runtime, like its settings store.
  auto& secrets = GetRuntimeState<Secrets>(runtime);
  if (!secrets.store)
    secrets.store = std::make_unique<platform::SettingsStore>(runtime.settings().file().parent_path() / kFileName);
  return *secrets.store;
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
