#include "core/assets/localization.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "core/constants.h"
#include "core/runtime_slots.h"
#include "core/service.h"
#include "core/services/content.h"
#include "platform/base/log.h"
#include "platform/base/settings_store.h"
#include "platform/engine/runtime.h"

namespace core {
namespace {

struct LocalizationState {
  bool isLocalizationDisabled = true;
  std::vector<LocalizationSO> LocalizedStrings;
  std::map<std::string, LocalizationSO, std::less<>> LocalizedTexts;
  SelectedLanguage selectedLanguage = SelectedLanguage::English;
  std::string currentSystemLanguage;
  std::string deviceLanguage;
  bool deviceLanguageSet = false;
  LocalizationMainSO shippedTexts;
  // The keys looked up and not found, each logged once.
  std::set<std::string, std::less<>> missingKeys;
};

LocalizationState& State() {
  if (auto* runtime = platform::engine::Runtime::Current()) return GetRuntimeState<LocalizationState>(*runtime);
  // Without a Runtime nothing can enable localization: a disabled state.
  thread_local LocalizationState disabled;
  disabled = LocalizationState{};
  return disabled;
}

platform::SettingsStore* Store() {
  auto* runtime = platform::engine::Runtime::Current();
  return runtime ? &runtime->settings() : nullptr;
}

std::string Stored(std::string_view key, std::string_view fallback) {
  auto* store = Store();
  return store ? store->GetString(key, fallback) : std::string(fallback);
}

// The content hub's records, else the shipped table while the hub has none.
const LocalizationMainSO* Records(bool quiet = false) {
  auto* content = Service<ContentServices>::Get();
  if (content && !content->GetLocalizationMainSO().localizationItems.empty()) return &content->GetLocalizationMainSO();
  if (const auto& shipped = State().shippedTexts; !shipped.localizationItems.empty()) return &shipped;
  if (!content && !quiet) platform::log::Warn("LocalizationManager: no content hub, no localization records");
  return content ? &content->GetLocalizationMainSO() : nullptr;
}

const std::string& TextOf(const LocalizationSO& r, SelectedLanguage language) {
  switch (language) {
    case SelectedLanguage::French: return r.French;
    case SelectedLanguage::German: return r.German;
    case SelectedLanguage::Italian: return r.Italian;
    case SelectedLanguage::Portuguese: return r.Portuguese;
    case SelectedLanguage::Spanish: return r.Spanish;
    case SelectedLanguage::Turkish: return r.Turkish;
    default: return r.English;
  }
}

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
char Upper(char c) { return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
char Lower(char c) { return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string ApplyCase(std::string_view text, CaseType caseType) {
  std::string s(text);
  switch (caseType) {
    case CaseType::LowerCase: std::transform(s.begin(), s.end(), s.begin(), Lower); break;
    case CaseType::UpperCase: std::transform(s.begin(), s.end(), s.begin(), Upper); break;
    case CaseType::TitleCase: {
      size_t i = 0;
      while (i < s.size()) {
        while (i < s.size() && s[i] == ' ') ++i;
        size_t end = s.find(' ', i);
        if (end == std::string::npos) end = s.size();
        bool hasLower = std::any_of(s.begin() + static_cast<std::ptrdiff_t>(i),
                                    s.begin() + static_cast<std::ptrdiff_t>(end), IsLower);
        if (hasLower && i < end) {  // a word wholly in upper case stays as it is
          s[i] = Upper(s[i]);
          for (size_t k = i + 1; k < end; ++k) s[k] = Lower(s[k]);
        }
        i = end;
      }
      break;
    }
    case CaseType::Default: break;
  }
  return s;
}

void LocalizationManager::SetDeviceLanguage(std::string_view code) {
  auto& st = State();
  st.deviceLanguage = std::string(code);
  st.deviceLanguageSet = true;
}

std::string LocalizationManager::DeviceLanguage() {
  auto& st = State();
  if (st.deviceLanguageSet) return st.deviceLanguage;
  const char* lang = std::getenv("LANG");
  std::string code = lang ? std::string(lang).substr(0, 2) : "";
  return code;
}

void LocalizationManager::InitLocalizationManager() {
  auto& st = State();
  st.isLocalizationDisabled = false;
  const std::string device = DeviceLanguage();
  const std::string fallback = CheckIfLanguageAvailable(device) ? device : "en";
  auto* store = Store();
  st.currentSystemLanguage =
      store && store->HasKey(Constants::SYSTEM_LANGUAGE) ? store->GetString(Constants::SYSTEM_LANGUAGE) : fallback;
  SetLocale();
  GenerateLocalizedTextsDictionary();
}

bool LocalizationManager::IsLocalizationDisabled() { return State().isLocalizationDisabled; }

bool LocalizationManager::CheckIfLanguageAvailable(std::string_view code) {
  return std::find(AvailableLanguages.begin(), AvailableLanguages.end(), code) != AvailableLanguages.end();
}

void LocalizationManager::SetLocale() {
  auto& st = State();
  static constexpr std::pair<std::string_view, SelectedLanguage> kCodes[] = {
      {"en", SelectedLanguage::English}, {"fr", SelectedLanguage::French},     {"de", SelectedLanguage::German},
      {"it", SelectedLanguage::Italian}, {"pt", SelectedLanguage::Portuguese}, {"es", SelectedLanguage::Spanish},
      {"tr", SelectedLanguage::Turkish}};
  st.selectedLanguage = SelectedLanguage::English;
  for (auto [code, language] : kCodes)
    if (st.currentSystemLanguage == code) st.selectedLanguage = language;
  // A language without texts would blank every label.
  if (!LanguageShips(st.selectedLanguage)) st.selectedLanguage = SelectedLanguage::English;
}

void LocalizationManager::SetShippedTexts(LocalizationMainSO records) { State().shippedTexts = std::move(records); }

bool LocalizationManager::LoadShippedTexts(const std::filesystem::path& folder) {
  auto records = LocalizationMainSO::LoadFolder(folder);
  if (!records.ok()) {
    platform::log::Warn("localization: {}", records.error().message);
    return false;
  }
  SetShippedTexts(std::move(records.value()));
  return true;
}

bool LocalizationManager::LanguageShips(SelectedLanguage language) {
  const auto* records = Records(true);
  if (!records || records->localizationItems.empty()) return true;
  return std::any_of(records->localizationItems.begin(), records->localizationItems.end(),
                     [language](const LocalizationSO& r) { return !TextOf(r, language).empty(); });
}

void LocalizationManager::GenerateLocalizedTextsDictionary() {
  auto& st = State();
  const auto* records = Records();
  st.LocalizedStrings = records ? records->localizationItems : std::vector<LocalizationSO>{};
  st.LocalizedTexts.clear();
  for (const auto& r : st.LocalizedStrings)
    if (!st.LocalizedTexts.emplace(r.LocalizationKey, r).second)
      platform::log::Warn("localization: key '{}' defined twice, the first record is used", r.LocalizationKey);
}

void LocalizationManager::SetLocaleAndCheckInitialize() {
  auto& st = State();
  st.currentSystemLanguage = Stored(Constants::SYSTEM_LANGUAGE, "en");
  SetLocale();
  const auto* records = Records();
  const size_t count = records ? records->localizationItems.size() : 0;
  if (count != st.LocalizedTexts.size()) GenerateLocalizedTextsDictionary();
}

void LocalizationManager::SetSystemLanguagePref(std::string_view code) {
  if (auto* store = Store()) store->SetString(Constants::SYSTEM_LANGUAGE, CheckIfLanguageAvailable(code) ? code : "en");
}

bool LocalizationManager::CheckIfCurrentLanguageMatchesLocalLobbyData(std::string_view newlanguage) {
  std::string language(newlanguage);
  if (language.empty()) language = Stored(Constants::SYSTEM_LANGUAGE, "en");
  return Stored(Constants::LOBBY_DATA_LOCAL_LANGUAGE, "en") == language;
}

namespace {

// The record of `key`, or null; a key the table lacks is logged once (the
// label then shows its caller's default, in English whatever the language).
const LocalizationSO* Find(LocalizationState& st, LocalizedStringEnum key) {
  const std::string_view name = LocalizationStringEnumToStringReference::GetStringReference(key);
  if (auto it = st.LocalizedTexts.find(name); it != st.LocalizedTexts.end()) return &it->second;
  if (key != LocalizedStringEnum::NOTASSIGNEDREF && !st.LocalizedTexts.empty() && st.missingKeys.emplace(name).second)
    platform::log::Warn("localization: no text for key '{}'", name);
  return nullptr;
}

}  // namespace

std::string LocalizationManager::GetTextWithKeyWithDefault(LocalizedStringEnum key, std::string_view defaultText) {
  auto& st = State();
  if (st.isLocalizationDisabled) return std::string(defaultText);
  const LocalizationSO* record = Find(st, key);
  return record ? TextOf(*record, st.selectedLanguage) : std::string(defaultText);
}

std::string LocalizationManager::GetTextWithKeyWithDefault(LocalizedStringEnum key, std::string_view defaultText,
                                                           CaseType caseType) {
  auto& st = State();
  if (st.isLocalizationDisabled) return std::string(defaultText);
  const LocalizationSO* record = Find(st, key);
  return record ? ApplyCase(TextOf(*record, st.selectedLanguage), caseType) : std::string(defaultText);
}

SelectedLanguage LocalizationManager::CurrentLanguage() { return State().selectedLanguage; }
std::string LocalizationManager::currentSystemLanguage() { return State().currentSystemLanguage; }

bool LocalizedString::GetComponentCheck() {
  if (!textMeshProReference && !textReference) return false;
  oldText = textMeshProReference == nullptr;
  return true;
}

void LocalizedString::SetLocalizedText() {
  std::string text = ApplyCase(
      LocalizationManager::GetTextWithKeyWithDefault(localizedStringReferenceEnum, "LocalizationDisabled"), caseType);
  if (oldText) {
    if (textReference) *textReference = std::move(text);
  } else {
    *textMeshProReference = std::move(text);
  }
}

void LocalizedString::Awake() {
  if (LocalizationManager::IsLocalizationDisabled()) return;
  if (!GetComponentCheck()) return;
  SetLocalizedText();
}

}  // namespace core
