/*
 * Keeps the cached settings and the Runtime's settings store in step. Waking fills the cache with
 * defaults and then with stored values; after that the getters answer from the cache through one
 * key lookup per type, and the setters change the cache and then the store. The public fields are
 * the cache itself, so assigning one directly changes what the getters return but stores nothing.
 */
#include "core/prefs_manager.h"

#include "core/credential_store.h"
#include "platform/base/settings_store.h"

namespace core {

void PrefsManager::Awake() {
  GenericSingletonClass::Awake();
  if (IsSingletonDuplicate()) return;
  // Defaults must come before the load, because GetPrefs falls back on whatever the cache holds.
  // With an empty store musicActive ends up true, not the false of its initialiser; in the other
  // order the defaults would overwrite the loaded values.
  SetDefaultValues();
  GetPrefs();
}

void PrefsManager::SetDefaultValues() {
  lastOnlineDate = 0;
  damageValueActive = true;
  musicActive = true;
  sfxActive = true;
  emoteMute = false;
  floatTest = 0;
  opponentID.clear();
  lastEnteredEvent.clear();
}

void PrefsManager::GetPrefs() {
  auto& store = runtime().settings();
  // A missing key leaves the field as it was, since its own value goes in as the default; a stored
  // 2 reads as false.
  auto readBool = [&](std::string_view key, bool& field) {
    field = GetBoolValue(store.GetInt(key, GetIntValue(field)));
  };
  lastOnlineDate = store.GetInt(LAST_ONLINE_DATE, lastOnlineDate);
  // SetDefaultValues leaves this field and isNewEvent alone, so on waking their fallbacks are the
  // initialisers, -1 and false.
  firebaseUAEventIndex = store.GetInt(FIREBASE_UA_EVENT_INDEX, firebaseUAEventIndex);
  readBool(DAMAGE_VALUE_ACTIVE_SETTING, damageValueActive);
  readBool(MUSIC_ACTIVE_SETTING, musicActive);
  readBool(SFX_ACTIVE_SETTING, sfxActive);
  readBool(EMOTE_MUTE, emoteMute);
  readBool(IS_NEW_EVENT, isNewEvent);
  floatTest = store.GetFloat(FLOAT_TEST, floatTest);
  opponentID = store.GetString(OPPONENT_ID, opponentID);
  lastEnteredEvent = store.GetString(LAST_ENTERED_EVENT, lastEnteredEvent);
}

// The defaults are not written back: the store stays empty until a setter runs.
void PrefsManager::ClearPrefs() {
  runtime().settings().DeleteAll();
  CredentialStore::DeleteAll(runtime());
  SetDefaultValues();
}

// Getters and setters share these lookups, so a new cached setting needs its key here or in the
// lookup of its type, and a line in GetPrefs. A key of another type gives null.
bool* PrefsManager::BoolField(std::string_view key) {
  if (key == DAMAGE_VALUE_ACTIVE_SETTING) return &damageValueActive;
  if (key == MUSIC_ACTIVE_SETTING) return &musicActive;
  if (key == SFX_ACTIVE_SETTING) return &sfxActive;
  if (key == EMOTE_MUTE) return &emoteMute;
  if (key == IS_NEW_EVENT) return &isNewEvent;
  return nullptr;
}

int32_t* PrefsManager::IntField(std::string_view key) {
  if (key == LAST_ONLINE_DATE) return &lastOnlineDate;
  if (key == FIREBASE_UA_EVENT_INDEX) return &firebaseUAEventIndex;
  return nullptr;
}

float* PrefsManager::FloatField(std::string_view key) { return key == FLOAT_TEST ? &floatTest : nullptr; }

std::string* PrefsManager::StringField(std::string_view key) {
  if (key == OPPONENT_ID) return &opponentID;
  if (key == LAST_ENTERED_EVENT) return &lastEnteredEvent;
  return nullptr;
}

bool PrefsManager::GetBool(std::string_view key) const {
  auto* f = const_cast<PrefsManager*>(this)->BoolField(key);
  return f ? *f : false;
}
int32_t PrefsManager::GetInt(std::string_view key) const {
  auto* f = const_cast<PrefsManager*>(this)->IntField(key);
  return f ? *f : 0;
}
float PrefsManager::GetFloat(std::string_view key) const {
  auto* f = const_cast<PrefsManager*>(this)->FloatField(key);
  return f ? *f : 0.0f;
}
std::string PrefsManager::GetString(std::string_view key) const {
  auto* f = const_cast<PrefsManager*>(this)->StringField(key);
  return f ? *f : std::string();
}

void PrefsManager::SetBool(std::string_view key, bool value) {
  if (auto* f = BoolField(key)) *f = value;
  runtime().settings().SetInt(key, GetIntValue(value));
}
// Use the setter of the key's own type: SetInt on MUSIC_ACTIVE_SETTING would write the store but
// leave musicActive unchanged until the next GetPrefs.
void PrefsManager::SetInt(std::string_view key, int32_t value) {
  if (auto* f = IntField(key)) *f = value;
  runtime().settings().SetInt(key, value);
}
void PrefsManager::SetFloat(std::string_view key, float value) {
  if (auto* f = FloatField(key)) *f = value;
  runtime().settings().SetFloat(key, value);
}
void PrefsManager::SetString(std::string_view key, std::string_view value) {
  if (auto* f = StringField(key)) *f = std::string(value);
  runtime().settings().SetString(key, value);
}

bool PrefsManager::Bool(std::string_view key) {
  auto* prefs = Instance();
  return prefs ? prefs->GetBool(key) : false;
}

}  // namespace core
