/*
 * Checks how localized text is chosen: enum value to key string, key to table row, row to the
 * current language's column, then letter casing. The fixture gives each test a fresh runtime and a
 * content service whose records the test can replace. Tests set a device language or a saved
 * preference, initialize the manager, and only then look texts up, since before that the caller's
 * default comes back. The last test needs no runtime and checks the shipped records themselves.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/assets/localization.h"
#include "core/constants.h"
#include "core/service.h"
#include "core/services/content.h"
#include "platform/base/log.h"
#include "platform/base/settings_store.h"
#include "platform/engine/runtime.h"
#include "tests/support/source_files.h"

namespace core {
namespace {

namespace fs = std::filesystem;
using platform::engine::Runtime;

// Only the records matter here; the other overrides return neutral values to satisfy the
// interface. GetLocalizationMainSO returns a reference, so a test can edit the records after the
// service has been provided.
struct LocalizationContent : ContentServices {
  LocalizationMainSO records;
  std::vector<UserLevelReward> rewards;
  std::map<int32_t, TrophyLevel> trophies;
  std::string GetUnitID(int32_t) const override { return ""; }
  std::string GetHeroID(int32_t) const override { return ""; }
  int32_t GetUnitIndex(const std::string&) const override { return -1; }
  int32_t GetHeroIndex(const std::string&) const override { return -1; }
  int32_t GetUnitRarityLevel(const std::string&) const override { return 0; }
  int32_t GetHeroRarityLevel(const std::string&) const override { return 0; }
  std::vector<UserLevelReward>& ExperienceRewards() override { return rewards; }
  std::map<int32_t, TrophyLevel>& TrophyLevels() override { return trophies; }
  const LocalizationMainSO& GetLocalizationMainSO() const override { return records; }
};

// The runtime and scope are held by pointer so that SetUp can create them after the folder is
// ready and TearDown can destroy them before it is deleted.
struct LocalizationTest : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("core_loc_" + std::to_string(::getpid()));
  std::unique_ptr<Runtime> runtime;
  std::unique_ptr<Runtime::Scope> scope;
  std::shared_ptr<LocalizationContent> content = std::make_shared<LocalizationContent>();

  void SetUp() override {
    // Tests in one process share this path, so anything left from an earlier run is cleared before
    // the runtime opens it.
    fs::remove_all(dir);
    fs::create_directories(dir);
    platform::engine::RuntimeOptions options;
    options.dataPath = dir;
    runtime = std::make_unique<Runtime>(options);
    scope = std::make_unique<Runtime::Scope>(*runtime);
    // Each row is a key followed by one text per language. The tests below read English from the
    // second field, French from the third, Portuguese from the sixth and Turkish from the last.
    content->records.localizationItems = {
        {"loading", "Loading", "Chargement", "", "", "Carregando", "", ""},
        {"top", "top text", "", "", "", "", "", ""},
        {"managenareted", "mana generated", "", "", "", "", "", "Mana"},
    };
    Service<ContentServices>::Provide(*runtime, content);
  }
  void TearDown() override {
    // The scope refers to the runtime, so it goes first.
    scope.reset();
    runtime.reset();
    fs::remove_all(dir);
  }
};

TEST_F(LocalizationTest, KeyStringsFollowTheTable) {
  using R = LocalizationStringEnumToStringReference;
  EXPECT_EQ(R::GetStringReference(LocalizedStringEnum::NOTASSIGNEDREF), "notAssignedReference");
  // kMemberCount is one past the last member. Values off either end give the unassigned key
  // instead of indexing outside the table.
  EXPECT_EQ(R::GetStringReference(static_cast<LocalizedStringEnum>(R::kMemberCount)), "notAssignedReference");
  EXPECT_EQ(R::GetStringReference(static_cast<LocalizedStringEnum>(-3)), "notAssignedReference");
  EXPECT_EQ(R::GetStringReference(LocalizedStringEnum::TOP), "top");
  // Pins the number as well as the string: a member inserted earlier in the enum would shift this
  // value and fail here.
  EXPECT_EQ(static_cast<int>(LocalizedStringEnum::TOP), 207);
  EXPECT_EQ(R::GetStringReference(LocalizedStringEnum::BOTTOM), "bottom");
  // Rows are found by exact spelling, so this string has to stay equal to the key used in the
  // table.
  EXPECT_EQ(R::GetStringReference(LocalizedStringEnum::MANAGENERATED), "managenareted");
  EXPECT_EQ(R::GetStringReference(LocalizedStringEnum::TUTOSTEP1), "tutoStep1");
  EXPECT_EQ(R::GetStringReference(LocalizedStringEnum::ORNAMENTEPIC), "ornamentepic");
  EXPECT_EQ(static_cast<int>(LocalizedStringEnum::ORNAMENTEPIC), 640);
  EXPECT_EQ(R::GetStringReference(static_cast<LocalizedStringEnum>(R::kMemberCount - 1)),
            LocalizationConstants::EVENTENDSINTENMINUTES);
}

TEST_F(LocalizationTest, DisabledUntilInitAndDeviceLanguageChoice) {
  // Before initialization the default is returned even though the table has a "loading" row.
  EXPECT_EQ(LocalizationManager::GetTextWithKeyWithDefault(LocalizedStringEnum::LOADING, "dflt"), "dflt");
  // Set before initialization, which picks the language from it when no preference is saved.
  LocalizationManager::SetDeviceLanguage("pt");
  LocalizationManager::InitLocalizationManager();
  EXPECT_EQ(LocalizationManager::CurrentLanguage(), SelectedLanguage::Portuguese);
  EXPECT_FALSE(runtime->settings().HasKey(Constants::SYSTEM_LANGUAGE));  // nothing written
  EXPECT_EQ(LocalizationManager::GetTextWithKeyWithDefault(LocalizedStringEnum::LOADING, "dflt"), "Carregando");
  // There is no "welcome" row, so the default is returned even with localization enabled.
  EXPECT_EQ(LocalizationManager::GetTextWithKeyWithDefault(LocalizedStringEnum::WELCOME, "dflt"), "dflt");

  // An unknown code is not stored as given; "en" is saved in its place.
  LocalizationManager::SetSystemLanguagePref("TR");  // case-sensitive: not available
  EXPECT_EQ(runtime->settings().GetString(Constants::SYSTEM_LANGUAGE), "en");
  // Turkish has a single text in this table, "Mana", and that is enough for it to be selected
  // rather than replaced by English.
  LocalizationManager::SetSystemLanguagePref("tr");
  LocalizationManager::SetLocaleAndCheckInitialize();
  EXPECT_EQ(LocalizationManager::CurrentLanguage(), SelectedLanguage::Turkish);
  // An empty translation is returned as it is.
  EXPECT_EQ(LocalizationManager::GetTextWithKeyWithDefault(LocalizedStringEnum::LOADING, "dflt"), "");
  EXPECT_EQ(LocalizationManager::GetTextWithKeyWithDefault(LocalizedStringEnum::MANAGENERATED, "d"), "Mana");

  // Another Runtime (a match server in the same process) stays disabled.
  Runtime server;
  // This scope nests inside the fixture's, so the static manager calls below act on the server
  // runtime. It is declared after the server and so ends before it.
  Runtime::Scope serverScope(server);
  EXPECT_TRUE(LocalizationManager::IsLocalizationDisabled());
  EXPECT_EQ(LocalizationManager::GetTextWithKeyWithDefault(LocalizedStringEnum::LOADING, "dflt"), "dflt");
}

TEST_F(LocalizationTest, UnavailableDeviceLanguageSelectsEnglishAndLobbyLanguageMatch) {
  LocalizationManager::SetDeviceLanguage("ja");
  LocalizationManager::InitLocalizationManager();
  EXPECT_EQ(LocalizationManager::CurrentLanguage(), SelectedLanguage::English);
  // With nothing saved for the lobby data, the empty code matches and "fr" does not.
  EXPECT_TRUE(LocalizationManager::CheckIfCurrentLanguageMatchesLocalLobbyData(""));
  EXPECT_FALSE(LocalizationManager::CheckIfCurrentLanguageMatchesLocalLobbyData("fr"));
  // The comparison is with this saved setting, not the language on display: "fr" matches now
  // although the current language is still English.
  runtime->settings().SetString(Constants::LOBBY_DATA_LOCAL_LANGUAGE, "fr");
  EXPECT_TRUE(LocalizationManager::CheckIfCurrentLanguageMatchesLocalLobbyData("fr"));
}

TEST_F(LocalizationTest, CasingAndLabels) {
  LocalizationManager::SetDeviceLanguage("en");
  LocalizationManager::InitLocalizationManager();
  using E = LocalizedStringEnum;
  EXPECT_EQ(LocalizationManager::GetTextWithKeyWithDefault(E::TOP, "d", CaseType::UpperCase), "TOP TEXT");
  EXPECT_EQ(LocalizationManager::GetTextWithKeyWithDefault(E::TOP, "d", CaseType::TitleCase), "Top Text");
  // Casing applies to text found in the table; a default comes back exactly as the caller wrote
  // it.
  EXPECT_EQ(LocalizationManager::GetTextWithKeyWithDefault(E::WELCOME, "dflt", CaseType::UpperCase), "dflt");
  // Title case raises the first letter of each word and leaves the others alone, so NASA is not
  // turned into Nasa.
  EXPECT_EQ(ApplyCase("hello NASA world", CaseType::TitleCase), "Hello NASA World");
  // The shipped languages' accented letters are cased too; other bytes pass.
  const struct {
    // Held as raw bytes, some of them not valid UTF-8. One row splits its literal after \xFF
    // because the following b is a hex digit and would be read as part of the escape.
    const char* text;
    CaseType to;
    const char* want;
  } accented[] = {{"Paramètres", CaseType::UpperCase, "PARAMÈTRES"},
                  {"Communauté", CaseType::UpperCase, "COMMUNAUTÉ"},
                  {"ÉTÉ À ÇA", CaseType::LowerCase, "été à ça"},
                  {"été œuvre", CaseType::TitleCase, "Été Œuvre"},
                  {"ğüşöç straße", CaseType::UpperCase, "ĞÜŞÖÇ STRAßE"},
                  {"ÿ × ÷", CaseType::UpperCase, "Ÿ × ÷"},
                  {"a\xFF" "b\xC3", CaseType::UpperCase, "A\xFF" "B\xC3"},
                  {"😀 ok", CaseType::UpperCase, "😀 OK"}};
  // ÿ becomes Ÿ, which lies outside the Latin-1 block, so a fixed offset between cases would not
  // do. × and ÷ sit among the accented letters in that block but must stay unchanged, as must ß, a
  // stray \xFF and a lead byte cut off at the end.
  for (const auto& c : accented) EXPECT_EQ(ApplyCase(c.text, c.to), c.want) << c.text;

  std::string label = "authored", rich;
  auto* holder = runtime->CreateGameObject("label");
  // Kept inactive until both components have their targets and keys, so the labels are filled from
  // complete settings when the object is activated.
  holder->SetActive(false);
  auto* plain = holder->AddComponent<LocalizedString>();
  plain->textReference = &label;
  plain->localizedStringReferenceEnum = E::WELCOME;  // no record
  plain->caseType = CaseType::UpperCase;
  auto* richLabel = holder->AddComponent<LocalizedString>();
  richLabel->textMeshProReference = &rich;
  richLabel->localizedStringReferenceEnum = E::LOADING;
  holder->SetActive(true);
  // A component whose key has no record overwrites the authored text with this marker, unlike a
  // direct lookup, which returns the caller's default.
  EXPECT_EQ(label, "LOCALIZATIONDISABLED");
  EXPECT_EQ(rich, "Loading");
}

// The game's own table serves while the content hub holds no records; a
// language it has no texts in reads English rather than blank labels.
TEST_F(LocalizationTest, TheShippedTableServesWhileTheHubHasNoneAndATextlessLanguageReadsEnglish) {
  // The hub's records take precedence, so they must be empty for the shipped table to be
  // consulted.
  content->records.localizationItems.clear();
  const fs::path shipped = fs::path(test_support::SourceRoot()) / "data" / "localization";
  EXPECT_FALSE(LocalizationManager::LoadShippedTexts(dir / "missing"));
  ASSERT_TRUE(LocalizationManager::LoadShippedTexts(shipped));
  EXPECT_FALSE(LocalizationManager::LoadShippedTexts(dir / "missing")) << "a failed read keeps the table";
  LocalizationManager::SetSystemLanguagePref("fr");
  LocalizationManager::InitLocalizationManager();
  EXPECT_EQ(LocalizationManager::CurrentLanguage(), SelectedLanguage::French);
  EXPECT_EQ(LocalizationManager::GetTextWithKeyWithDefault(LocalizedStringEnum::SETTINGS, "d"), "Paramètres");
  // The lookup leaves {0} in the text; filling it in is up to the caller.
  EXPECT_EQ(LocalizationManager::GetTextWithKeyWithDefault(LocalizedStringEnum::UNLOCKSATARENAX, "d"),
            "Débloqué à l'arène {0}");
  EXPECT_TRUE(LocalizationManager::LanguageShips(SelectedLanguage::French));
  EXPECT_FALSE(LocalizationManager::LanguageShips(SelectedLanguage::German));

  LocalizationManager::SetSystemLanguagePref("de");
  LocalizationManager::SetLocaleAndCheckInitialize();
  // The saved choice stays "de" while the texts are English, so the preference and the language in
  // use can differ.
  EXPECT_EQ(LocalizationManager::currentSystemLanguage(), "de");
  EXPECT_EQ(LocalizationManager::CurrentLanguage(), SelectedLanguage::English);
  EXPECT_EQ(LocalizationManager::GetTextWithKeyWithDefault(LocalizedStringEnum::SETTINGS, "d"), "Settings");

  // Records of the hub's own take over from the shipped ones.
  content->records.localizationItems = {{"settings", "Options", "Réglages", "", "", "", "", ""}};
  LocalizationManager::SetSystemLanguagePref("fr");
  LocalizationManager::SetLocaleAndCheckInitialize();
  EXPECT_EQ(LocalizationManager::GetTextWithKeyWithDefault(LocalizedStringEnum::SETTINGS, "d"), "Réglages");
  EXPECT_EQ(LocalizationManager::GetTextWithKeyWithDefault(LocalizedStringEnum::LOADING, "d"), "d");
}

// A key the table lacks is logged (once, however often it is looked up),
// so that a journey's log shows it; a found key and the unassigned one are not.
TEST_F(LocalizationTest, AKeyTheTableLacksIsLoggedOnce) {
  std::vector<std::string> lines;
  std::mutex mutex;
  // The listener captures the two locals above by reference, so it must be removed before they go
  // out of scope. The lock covers lines logged from other threads.
  const int id = platform::log::AddListener([&](platform::log::Level, std::string_view line) {
    std::lock_guard lock(mutex);
    // Other messages also pass through the listener, and keeping them would break the exact
    // comparison at the end.
    if (line.find("no text for key") != std::string_view::npos) lines.emplace_back(line);
  });
  LocalizationManager::SetDeviceLanguage("en");
  LocalizationManager::InitLocalizationManager();
  using E = LocalizedStringEnum;
  EXPECT_EQ(LocalizationManager::GetTextWithKeyWithDefault(E::WELCOME, "Hi"), "Hi");
  // The second lookup of the same key differs only in casing, and it must not add a second line.
  EXPECT_EQ(LocalizationManager::GetTextWithKeyWithDefault(E::WELCOME, "Hi", CaseType::UpperCase), "Hi");
  EXPECT_EQ(LocalizationManager::GetTextWithKeyWithDefault(E::LOADING, "d"), "Loading");
  EXPECT_EQ(LocalizationManager::GetTextWithKeyWithDefault(E::NOTASSIGNEDREF, "d"), "d");
  platform::log::RemoveListener(id);
  std::lock_guard lock(mutex);
  EXPECT_EQ(lines, std::vector<std::string>{"localization: no text for key 'welcome'"});
}

TEST(LocalizationData, ShippedRecordsLoadAndUseKnownKeys) {
  const fs::path root = test_support::SourceRoot();
  auto records = LocalizationMainSO::LoadFolder(root / "data" / "localization");
  // Stops the test on failure, because the checks that follow read the loaded value.
  ASSERT_TRUE(records.ok()) << records.error().message;
  ASSERT_FALSE(records.value().localizationItems.empty());
  std::set<std::string> keys;
  // Collects the key of every enum value from 0 to kMemberCount - 1, so a record whose key no
  // member can ask for is caught below.
  for (int v = 0; v < LocalizationStringEnumToStringReference::kMemberCount; ++v)
    keys.insert(std::string(LocalizationStringEnumToStringReference::GetStringReference(static_cast<LocalizedStringEnum>(v))));
  // A text's "{n}" places, in order.
  const auto places = [](const std::string& text) {
    std::vector<std::string> out;
    // For example, "a {0} b {1}" gives "{0}" and "{1}". A brace that is never closed yields the
    // rest of the text, so a damaged placeholder shows up as a mismatch.
    for (size_t at = text.find('{'); at != std::string::npos; at = text.find('{', at + 1)) {
      const size_t end = text.find('}', at);
      out.push_back(end == std::string::npos ? text.substr(at) : text.substr(at, end - at + 1));
    }
    return out;
  };
  for (const auto& r : records.value().localizationItems) {
    EXPECT_TRUE(keys.count(r.LocalizationKey)) << r.LocalizationKey;
    EXPECT_FALSE(r.English.empty()) << r.LocalizationKey;
    EXPECT_FALSE(r.French.empty()) << r.LocalizationKey;
    // Order counts as well as number: a French text with {1} before {0} fails if the English has
    // them the other way round.
    EXPECT_EQ(places(r.French), places(r.English)) << r.LocalizationKey;
  }
  // JSON without any records is reported as an error, not accepted as an empty table.
  EXPECT_FALSE(LocalizationMainSO::FromJson("{}").ok());
}

}  // namespace
}  // namespace core
