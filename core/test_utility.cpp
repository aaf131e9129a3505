#include "core/test_utility.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "core/service.h"
#include "core/services/host_and_social.h"
#include "platform/base/log.h"

namespace core {

namespace {
template <class E>
void WriteEnum(platform::BinaryWriter& w, E e) { w.WriteInt32(static_cast<int32_t>(e)); }
template <class E>
E ReadEnum(RecordReader& r) {
  const int32_t v = r.in().ReadInt32();
  E e = static_cast<E>(v);
  if (r.ok() && !IsEnumDefined(e)) r.Fail("enum value out of range");
  return e;
}
}  // namespace

void RecordCodec<DeckTestUtility>::Write(platform::BinaryWriter& w, const DeckTestUtility& d) {
  w.WriteBool(d.testEnabled);
  w.WriteInt32(d.startingMergeLevel);
  for (UnitName u : {d.Unit1, d.Unit2, d.Unit3, d.Unit4, d.Unit5}) WriteEnum(w, u);
  WriteEnum(w, d.hero);
}

void RecordCodec<DeckTestUtility>::Read(RecordReader& r, DeckTestUtility& d) {
  auto& in = r.in();
  d.testEnabled = in.ReadBool();
  d.startingMergeLevel = in.ReadInt32();
  for (UnitName* u : {&d.Unit1, &d.Unit2, &d.Unit3, &d.Unit4, &d.Unit5}) *u = ReadEnum<UnitName>(r);
  d.hero = ReadEnum<HeroName>(r);
}

void RecordCodec<TestVariables>::Write(platform::BinaryWriter& w, const TestVariables& v) {
  w.WriteBool(v.testUtilityEnabled);
  w.WriteBool(v.specificProtocolEnabled);
  WriteEnum(w, v.selectedProtocol);
  w.WriteBool(v.highQualityEnabled);
  w.WriteBool(v.healthBarEnabled);
  w.WriteBool(v.specificEnemyPathDurationEnabled);
  w.WriteFloat(v.enemyBasePathDuration);
  w.WriteBool(v.specificTrophyEnabled);
  w.WriteInt32(v.minTrophy);
  w.WriteBool(v.specificManaEnabled);
  w.WriteInt32(v.specificUserMana);
  w.WriteInt32(v.specificOpponentMana);
  w.WriteBool(v.specificHeroCooldownEnabled);
  w.WriteFloat(v.specificHeroCooldown);
  w.WriteBool(v.userDontLoseLifeEnabled);
  w.WriteBool(v.opponentDontLoseLifeEnabled);
  w.WriteBool(v.specificUserWinEnabled);
  WriteEnum(w, v.specificUser);
  w.WriteBool(v.specificCoopWaveStartEnabled);
  w.WriteInt32(v.specificCoopWave);
  w.WriteBool(v.specificWaveTimerEnabled);
  w.WriteFloat(v.specificWaveTimer);
  w.WriteBool(v.specificBossEnabled);
  WriteEnum(w, v.specificBoss);
  w.WriteBool(v.specificModifierEnabled);
  w.WriteArray(v.modifierIdByWave, [](platform::BinaryWriter& ww, const std::string& s) { ww.WriteString(s); });
  w.WriteBool(v.pauseOnSync);
  w.WriteBool(v.BotMatchValues.editorBotMatchTest);
  w.WriteBool(v.BotMatchValues.specificArenaModeEnabled);
  WriteEnum(w, v.BotMatchValues.specificArena);
  w.WriteBool(v.BotMatchValues.bothSidesSummonMergeEnabled);
  w.WriteBool(v.editorBotDeckTestEnabled);
  w.WriteBool(v.marketingBotDeckTestEnabled);
  w.WriteString(v.botDeckName);
  w.WriteBool(v.abilityEnabled);
  w.WriteBool(v.firstAbilityEnabled);
  w.WriteBool(v.secondAbilityEnabled);
  w.WriteBool(v.userDeckEnabled);
  SerializeExtension::WriteNested(w, v.User_Deck);
  w.WriteBool(v.opponentDeckEnabled);
  SerializeExtension::WriteNested(w, v.Opponent_Deck);
  w.WriteBool(v.specificNextUnitCategoryEnabled);
  WriteEnum(w, v.nextUnitCategory);
  w.WriteBool(v.afkDetectorLogsEnabled);
  SerializeExtension::WriteOptionalNested<TestVariables>(w, v.testVariables);
}

void RecordCodec<TestVariables>::Read(RecordReader& r, TestVariables& v) {
  auto& in = r.in();
  v.testUtilityEnabled = in.ReadBool();
  v.specificProtocolEnabled = in.ReadBool();
  v.selectedProtocol = ReadEnum<ClientTransportProtocol>(r);
  v.highQualityEnabled = in.ReadBool();
  v.healthBarEnabled = in.ReadBool();
  v.specificEnemyPathDurationEnabled = in.ReadBool();
  v.enemyBasePathDuration = in.ReadFloat();
  v.specificTrophyEnabled = in.ReadBool();
  v.minTrophy = in.ReadInt32();
  v.specificManaEnabled = in.ReadBool();
  v.specificUserMana = in.ReadInt32();
  v.specificOpponentMana = in.ReadInt32();
  v.specificHeroCooldownEnabled = in.ReadBool();
  v.specificHeroCooldown = in.ReadFloat();
  v.userDontLoseLifeEnabled = in.ReadBool();
  v.opponentDontLoseLifeEnabled = in.ReadBool();
  v.specificUserWinEnabled = in.ReadBool();
  v.specificUser = ReadEnum<IsUser>(r);
  v.specificCoopWaveStartEnabled = in.ReadBool();
  v.specificCoopWave = in.ReadInt32();
  v.specificWaveTimerEnabled = in.ReadBool();
  v.specificWaveTimer = in.ReadFloat();
  v.specificBossEnabled = in.ReadBool();
  v.specificBoss = ReadEnum<BossName>(r);
  v.specificModifierEnabled = in.ReadBool();
  v.modifierIdByWave = in.ReadArray<std::string>([](platform::BinaryReader& rr) { return rr.ReadString(256); },
                                                 1024, 4);
  v.pauseOnSync = in.ReadBool();
  v.BotMatchValues.editorBotMatchTest = in.ReadBool();
  v.BotMatchValues.specificArenaModeEnabled = in.ReadBool();
  v.BotMatchValues.specificArena = ReadEnum<Arenas>(r);
  v.BotMatchValues.bothSidesSummonMergeEnabled = in.ReadBool();
  v.editorBotDeckTestEnabled = in.ReadBool();
  v.marketingBotDeckTestEnabled = in.ReadBool();
  v.botDeckName = in.ReadString(256);
  v.abilityEnabled = in.ReadBool();
  v.firstAbilityEnabled = in.ReadBool();
  v.secondAbilityEnabled = in.ReadBool();
  v.userDeckEnabled = in.ReadBool();
  r.ReadNested(v.User_Deck);
  v.opponentDeckEnabled = in.ReadBool();
  r.ReadNested(v.Opponent_Deck);
  v.specificNextUnitCategoryEnabled = in.ReadBool();
  v.nextUnitCategory = ReadEnum<NextUnitCategory>(r);
  v.afkDetectorLogsEnabled = in.ReadBool();
  r.ReadOptionalNested<TestVariables>(v.testVariables);
}

void TestUtility::Awake() {
  GenericSingletonClass::Awake();
  if (IsSingletonDuplicate() || !testVariables) return;
  testVariables->User_Deck.testEnabled = testVariables->userDeckEnabled;
  testVariables->Opponent_Deck.testEnabled = testVariables->opponentDeckEnabled;
  UpdateMergeLevel(testVariables->User_Deck);
  UpdateMergeLevel(testVariables->Opponent_Deck);
}

namespace {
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
  auto* utility = Instance();
  return utility && utility->TestUtilityEnabledCheck();
}

void TestUtility::UpdateMergeLevel(DeckTestUtility& deck) {
  deck.startingMergeLevel = std::clamp(deck.startingMergeLevel, 0, 6);
}

bool TestUtility::ApplyTestVariablesText(std::string_view recordText) {
  if (!TestEnvironment(runtime())) {
    platform::log::Warn("TestUtility: test record from a peer ignored outside staging and development");
    return false;
  }
  auto record = SerializeExtension::DeserializeData<TestVariables>(recordText);
  if (!record) return false;
  testVariables = std::make_unique<TestVariables>(std::move(*record));
  return true;
}

std::string CustomDebug::Format(std::string_view message, platform::Color color, int textSize) {
  auto byte = [](float c) { return static_cast<int>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); };
  return fmt::format("<color=#{:02X}{:02X}{:02X}><size={}>{}</size></color>", byte(color.r), byte(color.g),
                     byte(color.b), textSize, message);
}

void CustomDebug::Log(std::string_view message, platform::Color color, int textSize) {
  platform::log::Info("{}", Format(message, color, textSize));
}

}  // namespace core
