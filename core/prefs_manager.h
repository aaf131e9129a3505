// PrefsManager: a cache of ten player settings over the Runtime's settings
// store, so the battle and the menus read them without touching the store.
// Reads come from the cache only: a key that is not one of the ten (of that
// type) reads as false, 0, 0 or empty without reading the store. Writes
// always go through to the store, known key or not. Booleans are stored as
// 1 and 0 and read true only when the stored value is 1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/singleton.h"

namespace core {

class PrefsManager : public GenericSingletonClass<PrefsManager> {
 public:
  static constexpr std::string_view LAST_ONLINE_DATE = "lastOnlineDate";
  static constexpr std::string_view FIREBASE_UA_EVENT_INDEX = "firebaseUAEventIndex";
  static constexpr std::string_view DAMAGE_VALUE_ACTIVE_SETTING = "damageValueActiveSetting";
  static constexpr std::string_view MUSIC_ACTIVE_SETTING = "musicActiveSetting";
  static constexpr std::string_view SFX_ACTIVE_SETTING = "sfxActiveSetting";
  static constexpr std::string_view EMOTE_MUTE = "emoteMute";
  static constexpr std::string_view IS_NEW_EVENT = "isNewEvent";
  static constexpr std::string_view FLOAT_TEST = "floatTest";
  static constexpr std::string_view OPPONENT_ID = "opponentID";
  static constexpr std::string_view LAST_ENTERED_EVENT = "lastEnteredEvent";

  int32_t lastOnlineDate = 0;
  int32_t firebaseUAEventIndex = -1;
  bool damageValueActive = false;
  bool musicActive = false;
  bool sfxActive = false;
  bool emoteMute = false;
  bool isNewEvent = false;
  float floatTest = 0;
  std::string opponentID;
  std::string lastEnteredEvent;

  // Applies the defaults to the cache (not to the store).
  void SetDefaultValues();
  // Reads the ten keys from the store, each with its cached value as default.
  void GetPrefs();
  // Deletes every key of the settings store (and the credential store),
  // then SetDefaultValues(); firebaseUAEventIndex and isNewEvent keep their values.
  void ClearPrefs();

  bool GetBool(std::string_view key) const;
  int32_t GetInt(std::string_view key) const;
  float GetFloat(std::string_view key) const;
  std::string GetString(std::string_view key) const;
  void SetBool(std::string_view key, bool value);
  void SetInt(std::string_view key, int32_t value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);

  static bool GetBoolValue(int32_t intValue) { return intValue == 1; }
  static int32_t GetIntValue(bool boolValue) { return boolValue ? 1 : 0; }

  // The cached setting of the current Runtime's manager; false/0/empty when
  // there is none.
  static bool Bool(std::string_view key);

 protected:
  void Awake() override;

 private:
  bool* BoolField(std::string_view key);
  int32_t* IntField(std::string_view key);
  float* FloatField(std::string_view key);
  std::string* StringField(std::string_view key);
};

}  // namespace core
