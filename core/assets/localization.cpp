/*
 * Turns a text key into the label text of the chosen language, with optional casing.
 * InitLocalizationManager switches look-ups on, settles the language code, lets SetLocale map it
 * to a language and then copies the records into a dictionary by key. Look-ups go through Find,
 * pick the language's field with TextOf and may pass through ApplyCase, which works on code points
 * between Decode and Encode. All of this shares one LocalizationState per Runtime, so texts and
 * language set under one Runtime do not reach another. A language change is stored by
 * SetSystemLanguagePref and takes effect at the next SetLocaleAndCheckInitialize.
 */
#include "core/assets/localization.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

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
  // The transparent comparator lets Find search with a string_view without building a string.
  std::map<std::string, LocalizationSO, std::less<>> LocalizedTexts;
  SelectedLanguage selectedLanguage = SelectedLanguage::English;
  // The two-letter code as stored or detected. It keeps its value even where SetLocale falls back
  // to English, so it can differ from selectedLanguage.
  std::string currentSystemLanguage;
  std::string deviceLanguage;
  // Kept apart from the string so that a device language set to empty still overrides LANG.
  bool deviceLanguageSet = false;
  LocalizationMainSO shippedTexts;
  // The keys looked up and not found, each logged once.
  std::set<std::string, std::less<>> missingKeys;
};

LocalizationState& State() {
  if (auto* runtime = platform::engine::Runtime::Current()) return GetRuntimeState<LocalizationState>(*runtime);
  // Without a Runtime nothing can enable localization: a disabled state.
  thread_local LocalizationState disabled;
  // Reset on each call, so nothing written without a Runtime survives to the next State() call,
  // and references from earlier calls on this thread see the reset too.
  disabled = LocalizationState{};
  return disabled;
}

// Null without a current Runtime; callers then use their fallback or skip the write.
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
  // The order matters: a hub with records wins, then the shipped table, and last the hub's empty
  // table. Null comes back only when there is no hub and the shipped table is empty, so callers
  // must handle both null and an empty list.
  auto* content = Service<ContentServices>::Get();
  if (content && !content->GetLocalizationMainSO().localizationItems.empty()) return &content->GetLocalizationMainSO();
  if (const auto& shipped = State().shippedTexts; !shipped.localizationItems.empty()) return &shipped;
  if (!content && !quiet) platform::log::Warn("LocalizationManager: no content hub, no localization records");
  return content ? &content->GetLocalizationMainSO() : nullptr;
}

// Returns a reference into the record, valid only as long as the record is. An empty text is
// returned as it is; there is no fallback to English here.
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

// Letters are cased by code point: ASCII, the Latin-1 letters (à..þ and
// À..Þ, ÿ and Ÿ) and the Latin Extended-A pairs (ğ, ş, œ, ...), which cover
// the shipped languages. Bytes that are not UTF-8 pass through as they are.
std::vector<char32_t> Decode(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    // The lead byte gives the number of continuation bytes. 0xC0 and 0xC1 could only start
    // overlong two-byte forms, so they count as 0 and end up as stray bytes below.
    const int extra = b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : 0;
    char32_t c = extra == 3 ? b & 0x07u : extra == 2 ? b & 0x0Fu : extra == 1 ? b & 0x1Fu : b;
    // The last continuation byte must lie inside the text: a three-byte letter at index 0 needs a
    // size of at least 3, so one cut to two bytes is not whole.
    bool whole = i + static_cast<size_t>(extra) < text.size() || extra == 0;
    for (int k = 1; whole && k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      if ((next & 0xC0) != 0x80) whole = false;
      // Each continuation byte adds six bits. For ğ (C4 9F), C4 leaves 4, and 4 * 64 + 0x1F gives
      // 0x11F.
      c = (c << 6) | (next & 0x3Fu);
    }
    if (!whole || (extra == 0 && b >= 0x80)) {
      // A stray byte stands for itself, kept apart from the letters (above U+10FFFF).
      out.push_back(0x110000u + b);
      // Only the lead byte is consumed, so the bytes after it are read afresh and a valid letter
      // following a broken sequence is kept.
      ++i;
      continue;
    }
    out.push_back(c);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

std::string Encode(const std::vector<char32_t>& points) {
  std::string out;
  out.reserve(points.size());
  for (char32_t c : points) {
    // Tested first, because stray bytes sit above the code points and would otherwise be written
    // as four-byte sequences. A lone 0xE9 is held as 0x1100E9 and comes out as 0xE9 again.
    if (c >= 0x110000u) out.push_back(static_cast<char>(c - 0x110000u));
    else if (c < 0x80) out.push_back(static_cast<char>(c));
    else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// Latin Extended-A: a pair's upper case is its even member from U+0100 to
// U+0137 and from U+014A to U+0177, its odd member from U+0139 to U+0148 and
// from U+0179 to U+017E.
bool ExtendedPair(char32_t c, bool& upper) {
  // `upper` is written only when the result is true. U+0138, U+0149 and U+017F fall outside the
  // ranges and keep their case; U+0178 does too, as its partner ÿ is in Latin-1, and Upper and
  // Lower handle that pair themselves.
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) {
    upper = c % 2 == 0;
    return true;
  }
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) {
    upper = c % 2 == 1;
    return true;
  }
  return false;
}

bool IsLower(char32_t c) {
  bool upper = false;
  if (ExtendedPair(c, upper)) return !upper;
  // 0xF7 is the division sign, which sits among the Latin-1 lower case letters. ß counts as lower
  // case although Upper leaves it unchanged.
  return (c >= 'a' && c <= 'z') || (c >= 0xDF && c <= 0xFF && c != 0xF7);
}
char32_t Upper(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  if (c == 0xFF) return 0x178;
  // Latin-1 cases lie 0x20 apart: é (0xE9) becomes É (0xC9). ÿ is handled before this, since
  // subtracting 0x20 would give ß.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  bool upper = false;
  if (ExtendedPair(c, upper) && !upper) return c - 1;  // a pair's lower case follows its upper
  return c;  // ß has no single upper case letter
}
char32_t Lower(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c - 'A' + 'a';
  if (c == 0x178) return 0xFF;
  // 0xD7 is the multiplication sign, and ß (0xDF) lies just past the range, so both stay as they
  // are.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  bool upper = false;
  if (ExtendedPair(c, upper) && upper) return c + 1;
  return c;
}

}  // namespace

std::string ApplyCase(std::string_view text, CaseType caseType) {
  // Returns before decoding, so uncased text keeps its exact bytes.
  if (caseType == CaseType::Default) return std::string(text);
  std::vector<char32_t> s = Decode(text);
  switch (caseType) {
    case CaseType::LowerCase: std::transform(s.begin(), s.end(), s.begin(), Lower); break;
    case CaseType::UpperCase: std::transform(s.begin(), s.end(), s.begin(), Upper); break;
    // Words are split at plain spaces only, so a hyphen or apostrophe does not start a new word.
    // "hello WORLD" gives "Hello WORLD", while "iPHONE" has a lower case letter and gives
    // "Iphone".
    case CaseType::TitleCase: {
      size_t i = 0;
      while (i < s.size()) {
        while (i < s.size() && s[i] == ' ') ++i;
        size_t end = i;
        while (end < s.size() && s[end] != ' ') ++end;
        const bool hasLower = std::any_of(s.begin() + static_cast<std::ptrdiff_t>(i),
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
  return Encode(s);
}

void LocalizationManager::SetDeviceLanguage(std::string_view code) {
  auto& st = State();
  st.deviceLanguage = std::string(code);
  st.deviceLanguageSet = true;
}

std::string LocalizationManager::DeviceLanguage() {
  auto& st = State();
  // Without a set language this reads LANG on each call. A value such as "C" yields a code that is
  // not available, which InitLocalizationManager turns into "en".
  if (st.deviceLanguageSet) return st.deviceLanguage;
  const char* lang = std::getenv("LANG");
  std::string code = lang ? std::string(lang).substr(0, 2) : "";
  return code;
}

void LocalizationManager::InitLocalizationManager() {
  auto& st = State();
  // SetDeviceLanguage and the shipped texts should be in place before this runs: the language
  // choice and the dictionary below are both made from what is there now.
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
  // The match is exact and case-sensitive: "pt" is available, "PT" and "pt_BR" are not.
  return std::find(AvailableLanguages.begin(), AvailableLanguages.end(), code) != AvailableLanguages.end();
}

void LocalizationManager::SetLocale() {
  auto& st = State();
  static constexpr std::pair<std::string_view, SelectedLanguage> kCodes[] = {
      {"en", SelectedLanguage::English}, {"fr", SelectedLanguage::French},     {"de", SelectedLanguage::German},
      {"it", SelectedLanguage::Italian}, {"pt", SelectedLanguage::Portuguese}, {"es", SelectedLanguage::Spanish},
      {"tr", SelectedLanguage::Turkish}};
  // The starting value also covers codes that match no entry.
  st.selectedLanguage = SelectedLanguage::English;
  for (auto [code, language] : kCodes)
    if (st.currentSystemLanguage == code) st.selectedLanguage = language;
  // A language without texts would blank every label.
  if (!LanguageShips(st.selectedLanguage)) st.selectedLanguage = SelectedLanguage::English;
}

// Replaces the table only. The dictionary holds copies, so look-ups change after the next
// GenerateLocalizedTextsDictionary.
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
  // Asks quietly, because GenerateLocalizedTextsDictionary reports an absent hub itself.
  const auto* records = Records(true);
  // With no records the chosen language stands; SetLocale must run again once texts arrive for the
  // English fallback to apply.
  if (!records || records->localizationItems.empty()) return true;
  return std::any_of(records->localizationItems.begin(), records->localizationItems.end(),
                     [language](const LocalizationSO& r) { return !TextOf(r, language).empty(); });
}

void LocalizationManager::GenerateLocalizedTextsDictionary() {
  auto& st = State();
  const auto* records = Records();
  // Copies the records, so look-ups do not depend on the hub's table staying alive or unchanged.
  st.LocalizedStrings = records ? records->localizationItems : std::vector<LocalizationSO>{};
  // Invalidates record pointers returned by Find, so none may be held across a rebuild.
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
  // A new language alone needs no rebuild: each record carries its texts in all the languages, and
  // the field is picked at look-up.
  if (count != st.LocalizedTexts.size()) GenerateLocalizedTextsDictionary();
}

void LocalizationManager::SetSystemLanguagePref(std::string_view code) {
  // Writes the setting only; the language in use stays until SetLocaleAndCheckInitialize reads it
  // back.
  if (auto* store = Store()) store->SetString(Constants::SYSTEM_LANGUAGE, CheckIfLanguageAvailable(code) ? code : "en");
}

bool LocalizationManager::CheckIfCurrentLanguageMatchesLocalLobbyData(std::string_view newlanguage) {
  std::string language(newlanguage);
  // An empty argument stands for the stored language. With neither setting stored, both sides read
  // "en" and match.
  if (language.empty()) language = Stored(Constants::SYSTEM_LANGUAGE, "en");
  return Stored(Constants::LOBBY_DATA_LOCAL_LANGUAGE, "en") == language;
}

namespace {

// The record of `key`, or null; a key the table lacks is logged once (the
// label then shows its caller's default, in English whatever the language).
const LocalizationSO* Find(LocalizationState& st, LocalizedStringEnum key) {
  const std::string_view name = LocalizationStringEnumToStringReference::GetStringReference(key);
  if (auto it = st.LocalizedTexts.find(name); it != st.LocalizedTexts.end()) return &it->second;
  // An unassigned key is no error, and an empty dictionary would report every key. The insertion
  // comes last, so a key looked up while the dictionary is empty can still be logged later.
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
  // The rich-text label wins when both targets are set; the plain one is used only without it.
  oldText = textMeshProReference == nullptr;
  return true;
}

void LocalizedString::SetLocalizedText() {
  // The placeholder appears when the key has no record, and it is cased like any found text.
  std::string text = ApplyCase(
      LocalizationManager::GetTextWithKeyWithDefault(localizedStringReferenceEnum, "LocalizationDisabled"), caseType);
  // Relies on GetComponentCheck having returned true: it sets oldText, and the other branch writes
  // through textMeshProReference without a null test.
  if (oldText) {
    if (textReference) *textReference = std::move(text);
  } else {
    *textMeshProReference = std::move(text);
  }
}

void LocalizedString::Awake() {
  // While localization is disabled the label keeps the text it already has, instead of receiving
  // the placeholder.
  if (LocalizationManager::IsLocalizationDisabled()) return;
  if (!GetComponentCheck()) return;
  SetLocalizedText();
}

}  // namespace core
