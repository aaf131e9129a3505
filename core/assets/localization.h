// Localization: texts by key in seven languages. Disabled until
// InitLocalizationManager (the client's start-up calls it; the match server
// never does), so until then every look-up returns the caller's default
// text. The state belongs to the current Runtime.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/assets/localized_string_enum.h"
#include "core/enums.h"
#include "core/localization_records.h"
#include "platform/engine/behaviour.h"

namespace core {

class LocalizedString;

// How a found text is cased (casing rules of en-US, over the UTF-8 text's
// letters: ASCII, Latin-1 and Latin Extended-A; other letters are left as
// they are).
enum class CaseType : int32_t { Default = 0, LowerCase = 1, UpperCase = 2, TitleCase = 3 };
std::string ApplyCase(std::string_view text, CaseType caseType);

struct LocalizationManager {
  static constexpr std::array<std::string_view, 7> AvailableLanguages = {"en", "pt", "de", "es", "fr", "it", "tr"};

  // Enables localization, chooses the language (the stored "systemLanguage",
  // else the device language when available, else "en"; nothing is written)
  // and builds the dictionary from the content hub's records.
  static void InitLocalizationManager();
  static bool IsLocalizationDisabled();
  static bool CheckIfLanguageAvailable(std::string_view LanguageISOKey);
  static void SetLocale();
  static void GenerateLocalizedTextsDictionary();
  // After a language change: re-reads the stored language; rebuilds the
  // dictionary only when the record count changed.
  static void SetLocaleAndCheckInitialize();
  // Stores the code under "systemLanguage" when available, else "en".
  static void SetSystemLanguagePref(std::string_view LanguageISOKey);
  static bool CheckIfCurrentLanguageMatchesLocalLobbyData(std::string_view newlanguage);
  // The text in the selected language (returned as it is, even empty), or
  // `defaultText` when disabled or when the key has no record.
  static std::string GetTextWithKeyWithDefault(LocalizedStringEnum key, std::string_view defaultText);
  // The same with the found text cased; the default is returned uncased.
  static std::string GetTextWithKeyWithDefault(LocalizedStringEnum key, std::string_view defaultText,
                                               CaseType caseType);

  // The game's own table (data/localization): the records used while the
  // content hub holds none. Load reads a folder's table; false (logged) when
  // it cannot, and the shipped texts stay as they were.
  static void SetShippedTexts(LocalizationMainSO records);
  static bool LoadShippedTexts(const std::filesystem::path& folder);
  // Whether the table has any text in the language (true without a table:
  // nothing to go by). A language it has none in reads English (SetLocale).
  static bool LanguageShips(SelectedLanguage language);

  static SelectedLanguage CurrentLanguage();
  static std::string currentSystemLanguage();
  // The device culture's two-letter language (the platform has no culture
  // service: taken from LANG, e.g. "pt_BR.UTF-8" gives "pt"); tests set it.
  static void SetDeviceLanguage(std::string_view code);
  static std::string DeviceLanguage();
};

// A text label's localizer: when created, replaces its label's text with the
// localized text of its key (once).
class LocalizedString : public platform::engine::Behaviour {
 public:
  using CaseType = core::CaseType;

  LocalizedStringEnum localizedStringReferenceEnum = LocalizedStringEnum::NOTASSIGNEDREF;
  // The two possible targets (a rich-text label and a plain label); either
  // may be null. They must outlive this component.
  std::string* textMeshProReference = nullptr;
  std::string* textReference = nullptr;
  CaseType caseType = CaseType::Default;
  bool oldText = false;

  bool GetComponentCheck();
  void SetLocalizedText();

 protected:
  void Awake() override;
};

}  // namespace core
