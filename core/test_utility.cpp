/*
 * Writes the test switch records to their stored form, reads them back, and decides when the
 * switches count. One field list per record drives both FieldWriter and FieldReader, so the order
 * of the io calls is the order of the data. TestUtility owns the current record: Awake prepares
 * its decks and ApplyTestVariablesText can replace it with a peer's. Both that replacement and the
 * enabled check ask TestEnvironment first.
 */
#include "core/test_utility.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "core/service.h"
#include "core/services/host_and_social.h"
#include "platform/base/log.h"

namespace core {

namespace {

// Depends on T so that the static_assert in the last branch fires when a field of an unsupported
// type is handed over, not when the template itself is parsed.
template <class T>
inline constexpr bool kAlwaysFalse = false;

// Writes each field handed to it, in the order it is handed them.
class FieldWriter {
 public:
  explicit FieldWriter(platform::BinaryWriter& w) : w_(w) {}

  template <class T>
  void operator()(const T& value) {
    // The field's type picks its form at compile time, and FieldReader has to mirror each branch.
    // An enum travels as its int32_t value, so renumbering enumerators changes what existing
    // records mean.
    if constexpr (std::is_same_v<T, bool>) w_.WriteBool(value);
    else if constexpr (std::is_same_v<T, int32_t>) w_.WriteInt32(value);
    else if constexpr (std::is_same_v<T, float>) w_.WriteFloat(value);
    else if constexpr (std::is_enum_v<T>) w_.WriteInt32(static_cast<int32_t>(value));
    else if constexpr (std::is_same_v<T, std::string>) w_.WriteString(value);
    else if constexpr (std::is_same_v<T, std::vector<std::string>>)
      w_.WriteArray(value, [](platform::BinaryWriter& ww, const std::string& s) { ww.WriteString(s); });
    else if constexpr (std::is_same_v<T, DeckTestUtility>) SerializeExtension::WriteNested(w_, value);
    else if constexpr (std::is_same_v<T, std::unique_ptr<TestVariables>>)
      SerializeExtension::WriteOptionalNested<TestVariables>(w_, value);
    else static_assert(kAlwaysFalse<T>, "no record form for this field type");
  }

 private:
  platform::BinaryWriter& w_;
};

// Reads each field handed to it back, as FieldWriter wrote it; an enum value
// outside its type fails the read.
class FieldReader {
 public:
  // Limits handed to the reader for the length of one string and for the number of strings in a
  // list; the text being read can come from a peer.
  static constexpr size_t kMaxText = 256;
  static constexpr size_t kMaxModifiers = 1024;

  explicit FieldReader(RecordReader& r) : r_(r) {}

  template <class T>
  void operator()(T& value) {
    auto& in = r_.in();
    if constexpr (std::is_same_v<T, bool>) value = in.ReadBool();
    else if constexpr (std::is_same_v<T, int32_t>) value = in.ReadInt32();
    else if constexpr (std::is_same_v<T, float>) value = in.ReadFloat();
    else if constexpr (std::is_enum_v<T>) {
      value = static_cast<T>(in.ReadInt32());
      // After a failed read the number says nothing about the enum, so the range check runs just
      // while the reader is still ok.
      if (r_.ok() && !IsEnumDefined(value)) r_.Fail("enum value out of range");
    } else if constexpr (std::is_same_v<T, std::string>) value = in.ReadString(kMaxText);
    else if constexpr (std::is_same_v<T, std::vector<std::string>>)
      value = in.ReadArray<std::string>([](platform::BinaryReader& rr) { return rr.ReadString(kMaxText); },
                                        kMaxModifiers, 4);
    else if constexpr (std::is_same_v<T, DeckTestUtility>) r_.ReadNested(value);
    else if constexpr (std::is_same_v<T, std::unique_ptr<TestVariables>>)
      r_.ReadOptionalNested<TestVariables>(value);
    else static_assert(kAlwaysFalse<T>, "no record form for this field type");
  }

 private:
  RecordReader& r_;
};

// The record forms' field orders, one list for writing and reading alike (D is
// the record, const when writing).
template <class D, class IO>
void DeckFields(D& d, IO&& io) {
  // Adding, removing or moving a line here changes writing and reading together, but records
  // written before the change no longer line up.
  io(d.testEnabled);
  io(d.startingMergeLevel);
  io(d.Unit1);
  io(d.Unit2);
  io(d.Unit3);
  io(d.Unit4);
  io(d.Unit5);
  io(d.hero);
}

template <class V, class IO>
void TestVariablesFieldList(V& v, IO&& io) {
  io(v.testUtilityEnabled);
  io(v.specificProtocolEnabled);
  io(v.selectedProtocol);
  io(v.highQualityEnabled);
  io(v.healthBarEnabled);
  io(v.specificEnemyPathDurationEnabled);
  io(v.enemyBasePathDuration);
  io(v.specificTrophyEnabled);
  io(v.minTrophy);
  io(v.specificManaEnabled);
  io(v.specificUserMana);
  io(v.specificOpponentMana);
  io(v.specificHeroCooldownEnabled);
  io(v.specificHeroCooldown);
  io(v.userDontLoseLifeEnabled);
  io(v.opponentDontLoseLifeEnabled);
  io(v.specificUserWinEnabled);
  io(v.specificUser);
  io(v.specificCoopWaveStartEnabled);
  io(v.specificCoopWave);
  io(v.specificWaveTimerEnabled);
  io(v.specificWaveTimer);
  io(v.specificBossEnabled);
  io(v.specificBoss);
  io(v.specificModifierEnabled);
  io(v.modifierIdByWave);
  io(v.pauseOnSync);
  io(v.BotMatchValues.editorBotMatchTest);
  io(v.BotMatchValues.specificArenaModeEnabled);
  io(v.BotMatchValues.specificArena);
  io(v.BotMatchValues.bothSidesSummonMergeEnabled);
  io(v.editorBotDeckTestEnabled);
  io(v.marketingBotDeckTestEnabled);
  io(v.botDeckName);
  io(v.abilityEnabled);
  io(v.firstAbilityEnabled);
  io(v.secondAbilityEnabled);
  io(v.userDeckEnabled);
  io(v.User_Deck);
  io(v.opponentDeckEnabled);
  io(v.Opponent_Deck);
  io(v.specificNextUnitCategoryEnabled);
  io(v.nextUnitCategory);
  io(v.afkDetectorLogsEnabled);
  // The nested record has the same type as its parent, so one record can carry a chain of them.
  io(v.testVariables);
}

}  // namespace

void RecordCodec<DeckTestUtility>::Write(platform::BinaryWriter& w, const DeckTestUtility& d) {
  DeckFields(d, FieldWriter(w));
}

void RecordCodec<DeckTestUtility>::Read(RecordReader& r, DeckTestUtility& d) { DeckFields(d, FieldReader(r)); }

void RecordCodec<TestVariables>::Write(platform::BinaryWriter& w, const TestVariables& v) {
  TestVariablesFieldList(v, FieldWriter(w));
}

void RecordCodec<TestVariables>::Read(RecordReader& r, TestVariables& v) {
  TestVariablesFieldList(v, FieldReader(r));
}

void TestUtility::Awake() {
  GenericSingletonClass::Awake();
  // A duplicate is already being destroyed, and a scene may have set no record; in both cases
  // there are no decks to prepare.
  if (IsSingletonDuplicate() || !testVariables) return;
  // The record's own switch overrides the flag stored in the deck: with userDeckEnabled false,
  // User_Deck ends up disabled even if its testEnabled was true.
  testVariables->User_Deck.testEnabled = testVariables->userDeckEnabled;
  testVariables->Opponent_Deck.testEnabled = testVariables->opponentDeckEnabled;
  UpdateMergeLevel(testVariables->User_Deck);
  UpdateMergeLevel(testVariables->Opponent_Deck);
}

namespace {
// Without an AppRoleServices provider the environment is unknown and counts as not being a test
// one, so the overrides stay off.
bool TestEnvironment(const platform::engine::Runtime& runtime) {
  auto* role = Service<AppRoleServices>::Get(runtime);
  if (!role) return false;
  const auto env = role->ServerEnvironment();
  return env == KZEnvironment::STAGING || env == KZEnvironment::DEVELOPMENT;
}
}  // namespace

bool TestUtility::TestUtilityEnabledCheck() const {
  return TestEnvironment(runtime()) && testVariables && testVariables->testUtilityEnabled;
}

bool TestUtility::EnabledCheck() {
  // Instance() can be null when no Runtime is bound or no TestUtility is found; callers then get
  // false.
  auto* utility = Instance();
  return utility && utility->TestUtilityEnabledCheck();
}

void TestUtility::UpdateMergeLevel(DeckTestUtility& deck) {
  // A level of 9 becomes 6 and -1 becomes 0.
  deck.startingMergeLevel = std::clamp(deck.startingMergeLevel, 0, 6);
}

bool TestUtility::ApplyTestVariablesText(std::string_view recordText) {
  if (!TestEnvironment(runtime())) {
    platform::log::Warn("TestUtility: test record from a peer ignored outside staging and development");
    return false;
  }
  // The text is parsed into a separate record that is moved in once it is complete, so a malformed
  // one leaves the current switches as they were. The assignment destroys the old record, so
  // pointers into it must not be kept across this call.
  auto record = SerializeExtension::DeserializeData<TestVariables>(recordText);
  if (!record) return false;
  testVariables = std::make_unique<TestVariables>(std::move(*record));
  return true;
}

std::string CustomDebug::Format(std::string_view message, platform::Color color, int textSize) {
  // Clamping keeps each channel to two hex digits: 0.5 gives 127.5, rounded to 128 and printed as
  // 80, while 1.7 is cut to 1 and printed as FF.
  auto byte = [](float c) { return static_cast<int>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); };
  return fmt::format("<color=#{:02X}{:02X}{:02X}><size={}>{}</size></color>", byte(color.r), byte(color.g),
                     byte(color.b), textSize, message);
}

void CustomDebug::Log(std::string_view message, platform::Color color, int textSize) {
  // The finished text goes in as an argument and not as the format string, so braces in a message
  // are not taken for placeholders.
  platform::log::Info("{}", Format(message, color, textSize));
}

}  // namespace core
