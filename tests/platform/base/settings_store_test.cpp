/*
 * Exercises a settings store backed by a JSON file, mostly by writing through one instance and
 * reading through another on the same path, so that values have to pass through the file. The
 * fixture gives each test its own temporary folder and gathers Error log messages. Between them
 * the tests check the values read back, the names left in the folder and the number of errors
 * reported. Inner blocks end one store's life before the file is altered or opened again.
 */
#include "platform/base/settings_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/log.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X's in place, so the pattern has to be a writable string and holds
    // the real folder name afterwards.
    std::string pattern = (fs::temp_directory_path() / "mtd-settings-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    file_ = dir_ / "prefs.json";
    // The listener captures this fixture, so TearDown has to remove it before the fixture goes
    // away.
    listener_ = log::AddListener([this](log::Level level, std::string_view text) {
      if (level == log::Level::Error) errors_.emplace_back(text);
    });
  }
  void TearDown() override {
    log::RemoveListener(listener_);
    fs::remove_all(dir_);
  }

  // Binary mode keeps the bytes exactly as given, and truncation drops whatever the file held
  // before.
  static void WriteFile(const fs::path& p, std::string_view text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
  }
  static std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> Folder() const {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    // directory_iterator promises no order, so the names are sorted to compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_, file_;
  int listener_ = 0;
  std::vector<std::string> errors_;
};

TEST_F(SettingsStoreTest, ValuesSurviveARestart) {
  {
    SettingsStore store(file_);
    EXPECT_FALSE(store.HasKey("userID"));
    EXPECT_EQ(store.GetInt("Match_count", 5), 5);
    store.SetInt("Match_count", 3);
    // A second set of the same key replaces the first, so 4 is read back and not 3.
    store.SetInt("Match_count", 4);
    store.SetInt("min", INT32_MIN);
    store.SetFloat("DeviceRatioDiff", 0.1f);
    // JSON has no number literal for infinity or NaN, so these two need a form of their own in the
    // file.
    store.SetFloat("inf", INFINITY);
    store.SetFloat("nan", NAN);
    store.SetString("userID", "u-42");
    store.SetString("empty", "");
    // The value holds a backslash, a u and four digits as plain characters, plus a real newline
    // and tab. If the backslash were not escaped on writing, the reload would yield an accented
    // letter instead.
    store.SetString("NotificationData", "[{\"a\":\"\\u00e9\"}]\n\t");
  }
  SettingsStore store(file_);
  EXPECT_EQ(store.GetInt("Match_count"), 4);
  EXPECT_EQ(store.GetInt("min"), INT32_MIN);
  EXPECT_EQ(store.GetFloat("DeviceRatioDiff"), 0.1f);
  EXPECT_EQ(store.GetFloat("inf"), INFINITY);
  // NaN compares unequal even to itself, so EXPECT_EQ could not pass here.
  EXPECT_TRUE(std::isnan(store.GetFloat("nan")));
  EXPECT_EQ(store.GetString("userID"), "u-42");
  // An empty string counts as a stored value: the key exists and the default "x" is not used.
  EXPECT_TRUE(store.HasKey("empty"));
  EXPECT_EQ(store.GetString("empty", "x"), "");
  EXPECT_EQ(store.GetString("NotificationData"), "[{\"a\":\"\\u00e9\"}]\n\t");
  EXPECT_TRUE(errors_.empty());
  // Only the store itself is left in the folder, readable by its owner alone.
  EXPECT_EQ(Folder(), std::vector<std::string>{"prefs.json"});
  struct stat st{};
  ASSERT_EQ(::stat(file_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SettingsStoreTest, KeysAreByteExact) {
  {
    // Dotted and dotless i are different byte sequences in UTF-8. Any case folding or normalising
    // of keys could merge some of these five entries, and a later set would then overwrite an
    // earlier one.
    SettingsStore store(file_);
    store.SetInt("fırstSpınShot", 1);   // dotless i
    store.SetInt("firstSpinShot", 2);
    store.SetInt("İlk", 3);
    store.SetInt("ilk", 4);
    store.SetInt("ılk", 5);
  }
  SettingsStore store(file_);
  EXPECT_EQ(store.GetInt("fırstSpınShot"), 1);
  EXPECT_EQ(store.GetInt("firstSpinShot"), 2);
  EXPECT_EQ(store.GetInt("İlk"), 3);
  EXPECT_EQ(store.GetInt("ilk"), 4);
  EXPECT_EQ(store.GetInt("ılk"), 5);
  EXPECT_FALSE(store.HasKey("FirstSpinShot"));
  EXPECT_FALSE(store.HasKey("ILK"));
}

TEST_F(SettingsStoreTest, OtherTypeReadsAsDefaultAndSetReplacesType) {
  SettingsStore store(file_);
  store.SetString("k", "abc");
  // A stored string is neither converted nor reported as missing: the getter for another type
  // returns its default while HasKey stays true.
  EXPECT_EQ(store.GetInt("k", 7), 7);
  EXPECT_EQ(store.GetFloat("k", 1.5f), 1.5f);
  EXPECT_TRUE(store.HasKey("k"));
  store.SetInt("k", 9);
  EXPECT_EQ(store.GetString("k", "d"), "d");
  EXPECT_EQ(store.GetInt("k"), 9);
  EXPECT_EQ(store.GetFloat("k", -1.0f), -1.0f);
  // The first store is still alive here, so the value must have reached the file during SetInt and
  // not at destruction.
  EXPECT_EQ(SettingsStore(file_).GetInt("k"), 9);
}

TEST_F(SettingsStoreTest, DeletesReachTheFile) {
  {
    SettingsStore store(file_);
    store.SetInt("a", 1);
    store.SetInt("b", 2);
    store.SetString("c", "3");
    store.DeleteKey("a");
    store.DeleteKey("never-set");
  }
  {
    SettingsStore store(file_);
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_EQ(store.GetInt("b"), 2);
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("b"));
  }
  SettingsStore store(file_);
  EXPECT_FALSE(store.HasKey("b"));
  EXPECT_FALSE(store.HasKey("c"));
  // Clearing everything must leave a store that still accepts and saves new values.
  store.SetInt("after", 1);
  EXPECT_EQ(SettingsStore(file_).GetInt("after"), 1);
}

TEST_F(SettingsStoreTest, CrashBetweenWritesLeavesTheLastWholeStore) {
  {
    SettingsStore store(file_);
    store.SetInt("level", 3);
    store.SetString("userID", "u-1");
  }
  // A crash while writing the next version leaves a half-written temporary.
  fs::path tmp = file_;
  tmp += ".tmp";
  // The text stops inside a key and carries level 4, while the real file has 3, so the reads below
  // show which of the two was loaded.
  WriteFile(tmp, "{\"format\": 1, \"values\": {\"level\": {\"int\": 4}, \"userI");
  {
    SettingsStore store(file_);
    EXPECT_EQ(store.GetInt("level"), 3);
    EXPECT_EQ(store.GetString("userID"), "u-1");
    EXPECT_TRUE(errors_.empty());
    store.SetInt("level", 5);
  }
  EXPECT_EQ(SettingsStore(file_).GetInt("level"), 5);
  // The next successful write also leaves no stale temporary behind.
  EXPECT_EQ(Folder(), std::vector<std::string>{"prefs.json"});
}

TEST_F(SettingsStoreTest, CorruptFileIsKeptAsideReportedOnceAndStoreStartsEmpty) {
  // Three braces are opened and one is closed. The entry for "a" is complete, yet it must not be
  // salvaged from the broken file.
  const std::string garbage = "{\"format\": 1, \"values\": {\"a\": {\"int\": 1}";
  WriteFile(file_, garbage);
  {
    SettingsStore store(file_);
    EXPECT_FALSE(store.HasKey("a"));
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find("corrupt"), std::string::npos);
    store.SetInt("fresh", 1);
    store.SetInt("fresh", 2);
    EXPECT_EQ(errors_.size(), 1u);
  }
  EXPECT_EQ(SettingsStore(file_).GetInt("fresh"), 2);
  fs::path aside1 = file_;
  aside1 += ".corrupt-1";
  EXPECT_EQ(ReadFile(aside1), garbage);

  // A second corruption never overwrites the first kept copy.
  WriteFile(file_, "\x01 not json");
  // This store never writes, so the folder listing below has the two kept copies and no
  // prefs.json: the bad file is moved aside, not copied.
  SettingsStore again(file_);
  EXPECT_FALSE(again.HasKey("fresh"));
  EXPECT_EQ(ReadFile(aside1), garbage);
  EXPECT_EQ(Folder(), (std::vector<std::string>{"prefs.json.corrupt-1", "prefs.json.corrupt-2"}));
  EXPECT_EQ(errors_.size(), 2u);
}

TEST_F(SettingsStoreTest, WellFormedJsonOfTheWrongShapeIsCorrupt) {
  // Each text fails on one rule, such as an unknown format, an unknown type name, two types in one
  // entry, or 5000000000, which is above the int32 maximum of 2147483647.
  const char* cases[] = {
      "",
      "null",
      "[]",
      "{}",
      R"({"format": 2, "values": {}})",
      R"({"format": 1, "values": []})",
      R"({"format": 1, "values": {"a": 5}})",
      R"({"format": 1, "values": {"a": {"int": "x"}}})",
      R"({"format": 1, "values": {"a": {"int": 5000000000}}})",
      R"({"format": 1, "values": {"a": {"float": true}}})",
      R"({"format": 1, "values": {"a": {"float": "NaN!"}}})",
      R"({"format": 1, "values": {"a": {"int": 1, "string": "x"}}})",
      R"({"format": 1, "values": {"a": {"long": 1}}})",
  };
  int n = 0;
  for (const char* text : cases) {
    // Errors and kept copies both pile up over the loop, so n is the expected error count and also
    // the suffix: the third text, [], ends up in prefs.json.corrupt-3.
    ++n;
    WriteFile(file_, text);
    SettingsStore store(file_);
    EXPECT_FALSE(store.HasKey("a")) << text;
    EXPECT_EQ(errors_.size(), static_cast<size_t>(n)) << text;
    fs::path aside = file_;
    aside += ".corrupt-" + std::to_string(n);
    EXPECT_EQ(ReadFile(aside), text);
    EXPECT_FALSE(fs::exists(file_)) << text;
  }
}

TEST_F(SettingsStoreTest, InvalidUtf8IsRefusedWithoutBreakingTheFile) {
  SettingsStore store(file_);
  store.SetInt("good", 1);
  // The byte 0xff cannot occur in UTF-8, so here the key is at fault, while the next two calls
  // have bad values.
  store.SetInt("bad\xff", 2);
  store.SetString("text", "ok\xc3");           // truncated sequence
  store.SetString("surrogate", "\xed\xa0\x80");  // encoded surrogate half
  EXPECT_FALSE(store.HasKey("bad\xff"));
  EXPECT_FALSE(store.HasKey("text"));
  EXPECT_FALSE(store.HasKey("surrogate"));
  EXPECT_EQ(errors_.size(), 3u);
  SettingsStore reloaded(file_);
  EXPECT_EQ(reloaded.GetInt("good"), 1);
  // Still three errors, one for each refused set: reloading adds none, so the refused data never
  // spoiled the file.
  EXPECT_EQ(errors_.size(), 3u);
}

TEST_F(SettingsStoreTest, MissingFolderIsCreatedOnFirstWrite) {
  fs::path nested = dir_ / "data" / "app" / "prefs.json";
  // The temporary store is destroyed at the end of this statement, so the next line reads from the
  // file in the new folders.
  SettingsStore(nested).SetString("systemLanguage", "tr");
  EXPECT_EQ(SettingsStore(nested).GetString("systemLanguage"), "tr");
}

}  // namespace
}  // namespace platform
