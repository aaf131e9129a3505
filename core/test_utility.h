// Developer overrides of a match (fixed decks, mana, boss, wave, timers,
// lives, hero cooldown, trophies) and coloured debug lines. The overrides
// apply only in the STAGING and DEVELOPMENT environments, never in
// PRODUCTION, TEST or SERVER_TEST, and each only when its own switch is set.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/enums.h"
#include "core/serialize_extension.h"
#include "core/singleton.h"
#include "platform/base/math.h"

namespace core {

// A fixed battle deck for tests.
struct DeckTestUtility {
  bool testEnabled = false;
  int32_t startingMergeLevel = 1;
  UnitName Unit1 = UnitName::FIRE_DRAGON, Unit2 = UnitName::ARCHER, Unit3 = UnitName::COBRA, Unit4 = UnitName::BOLT,
           Unit5 = UnitName::ICE;
  HeroName hero = HeroName::MEDUSA;
};

// Bot-match switches (read by the bot and the merge input).
struct BotMatchUtility {
  bool editorBotMatchTest = false;
  bool specificArenaModeEnabled = false;
  Arenas specificArena = Arenas::MagicForest;
  bool bothSidesSummonMergeEnabled = false;
};

// The switches of TestVariables, without the nested record.
struct TestVariablesFields {
  bool testUtilityEnabled = false;
  bool specificProtocolEnabled = false;
  ClientTransportProtocol selectedProtocol = ClientTransportProtocol::KCP;
  bool highQualityEnabled = false;
  bool healthBarEnabled = true;
  bool specificEnemyPathDurationEnabled = false;
  float enemyBasePathDuration = 0;
  bool specificTrophyEnabled = false;
  int32_t minTrophy = 0;
  bool specificManaEnabled = false;
  int32_t specificUserMana = 0, specificOpponentMana = 0;
  bool specificHeroCooldownEnabled = false;
  float specificHeroCooldown = 0;
  bool userDontLoseLifeEnabled = false, opponentDontLoseLifeEnabled = false;
  bool specificUserWinEnabled = false;
  IsUser specificUser = IsUser::User;
  bool specificCoopWaveStartEnabled = false;
  int32_t specificCoopWave = 0;
  bool specificWaveTimerEnabled = false;
  float specificWaveTimer = 0;
  bool specificBossEnabled = false;
  BossName specificBoss = BossName::RocketLauncher;
  bool specificModifierEnabled = false;
  std::vector<std::string> modifierIdByWave;
  bool pauseOnSync = false;
  BotMatchUtility BotMatchValues;
  bool editorBotDeckTestEnabled = false, marketingBotDeckTestEnabled = false;
  std::string botDeckName;
  bool abilityEnabled = false, firstAbilityEnabled = false, secondAbilityEnabled = false;
  bool userDeckEnabled = false;
  DeckTestUtility User_Deck;
  bool opponentDeckEnabled = false;
  DeckTestUtility Opponent_Deck;
  bool specificNextUnitCategoryEnabled = false;
  NextUnitCategory nextUnitCategory = NextUnitCategory::Random;
  bool afkDetectorLogsEnabled = false;
};

// The test switch record; travels as record text.
struct TestVariables : TestVariablesFields {
  TestVariables() = default;
  TestVariables(const TestVariables& o) : TestVariablesFields(o), testVariables(Clone(o.testVariables)) {}
  TestVariables& operator=(const TestVariables& o) {
    if (this != &o) {
      TestVariablesFields::operator=(o);
      testVariables = Clone(o.testVariables);
    }
    return *this;
  }
  TestVariables(TestVariables&&) = default;
  TestVariables& operator=(TestVariables&&) = default;

  std::unique_ptr<TestVariables> testVariables;  // a nested record of the same kind (may be absent)

 private:
  static std::unique_ptr<TestVariables> Clone(const std::unique_ptr<TestVariables>& p) {
    return p ? std::make_unique<TestVariables>(*p) : nullptr;
  }
};

template <>
struct RecordCodec<DeckTestUtility> {
  static constexpr std::string_view kKind = "DeckTestUtility";
  static void Write(platform::BinaryWriter& w, const DeckTestUtility& d);
  static void Read(RecordReader& r, DeckTestUtility& d);
};

template <>
struct RecordCodec<TestVariables> {
  static constexpr std::string_view kKind = "TestVariables";
  static void Write(platform::BinaryWriter& w, const TestVariables& v);
  static void Read(RecordReader& r, TestVariables& v);
};

class TestUtility : public GenericSingletonClass<TestUtility> {
 public:
  // Null when the scene set none.
  std::unique_ptr<TestVariables> testVariables = std::make_unique<TestVariables>();

  // STAGING or DEVELOPMENT, the record present and its master switch on.
  bool TestUtilityEnabledCheck() const;
  static bool EnabledCheck();
  // Clamps the starting merge level to 0..6.
  static void UpdateMergeLevel(DeckTestUtility& deckTestUtility);
  // A peer's test record text replaces this one, only in STAGING and
  // DEVELOPMENT; elsewhere, or for a malformed text, nothing changes.
  bool ApplyTestVariablesText(std::string_view recordText);

 protected:
  void Awake() override;
};

struct CustomDebug {
  // "<color=#RRGGBB><size=N>message</size></color>" on the console.
  static std::string Format(std::string_view message, platform::Color color, int textSize);
  static void Log(std::string_view message, platform::Color color, int textSize);
};

}  // namespace core
