/*
 * Checks that an event raised by one player's board is carried out on the other player's board,
 * and that this stops when the match ends. A recorder replaces the server's sequences and writes
 * down each call with the board it was given. The test starts a real match, raises thirteen events
 * from each board in turn and compares the log with the expected names in order. It then finishes
 * the match and raises them all again, expecting an empty log.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "battle/flow/base_game_manager.h"
#include "battle/flow/unit_kind_events.h"
#include "battle/units/unit.h"
#include "battle/units/unit_manager.h"
#include "tests/support/flow/real_match.h"

namespace battle::flow {
namespace {

using flow_test::RealMatch;

// Writes which board each sequence was called on ("0" or "1" by the server's
// player index) and lets the curse reach the board.
class RecordingSequences : public UnitKindSequences {
 public:
  explicit RecordingSequences(MatchScene& scene) : scene_(scene) {}
  void RemoveClockEffect(units::UnitManager& on, units::Unit&) override { Log("clock-", on); }
  void PowerUpNinjas(units::UnitManager& on) override { Log("ninja", on); }
  void SnowballSequence(units::UnitManager& on, units::Unit&) override { Log("snowball", on); }
  void ValentinesSequence(units::UnitManager& on, units::Unit&) override { Log("valentines", on); }
  void ArtilleryStrikeSequence(units::UnitManager& on, units::Unit&) override { Log("artillery", on); }
  void ClockEffect(units::UnitManager& on, units::Unit&) override { Log("clock+", on); }
  void RocketeerSequence(units::UnitManager& on, units::Unit&, bool) override { Log("rocketeer", on); }
  void HeartBreakerSequence(units::UnitManager& on, units::Unit&, bool, bool, bool) override { Log("heart", on); }
  void VoodooWitchSequence(units::UnitManager& on, units::Unit&, float, bool, float) override { Log("voodoo", on); }
  void BabaYagaAttack(units::UnitManager& on, units::Unit&) override { Log("babayaga", on); }
  void ToxinAttack(units::UnitManager& on, bool) override { Log("toxin", on); }
  void ProcessVoodooWitchSecondAbility(units::UnitManager& on) override { Log("voodoo2", on); }
  void PowerUpSlayers(units::UnitManager& on) override { Log("slayer", on); }
  // Unlike the other overrides, this one also runs the base version, because the test looks at the
  // curse algorithm that the base sets on the board.
  void SetCurseAlgorithm(units::UnitManager& on, const units::Awakening& a, int owner) override {
    Log("curse(owner " + std::to_string(owner) + ")", on);
    UnitKindSequences::SetCurseAlgorithm(on, a, owner);
  }
  std::vector<std::string> calls;

 private:
  void Log(const std::string& what, units::UnitManager& on) {
    // The board is told apart by address: it is either the server's unit manager 0 or, failing
    // that, counted as 1.
    calls.push_back(what + " on " + (&on == &scene_.unitManager(0) ? "0" : "1"));
  }
  MatchScene& scene_;
};

TEST(UnitKindEvents, EachEventOfOneBoardIsCarriedOutOnTheOtherUntilTheMatchEnds) {
  constexpr int kVoodooWitch = static_cast<int>(core::UnitName::VOODOOWITCH);
  RealMatch m;
  RecordingSequences rec(*m.server);
  // The recorder has to be installed before the match starts, since the curse is set during the
  // start and would otherwise be missed.
  m.h.OnServer([&] { m.server->unitEvents().SetSequences(&rec); });
  // A Voodoo Witch in player 0's deck only.
  m.Start(99, {{{kVoodooWitch, 1, 2, 3, 4}, {1, 2, 3, 12, 0}}});
  // The deck holding the witch belongs to player 0, so the curse lands on board 1 with owner 0.
  // Nothing else may have been logged by then.
  EXPECT_EQ(rec.calls, std::vector<std::string>({"curse(owner 0) on 1"}));
  m.h.OnServer([&] {
    EXPECT_NE(m.server->unitManager(1).curseAlgorithm(), nullptr);
    EXPECT_EQ(m.server->unitManager(0).curseAlgorithm(), nullptr);
  });

  // Each board raises each event with its own flag.
  const std::function<void(units::UnitManager&)> raises[] = {
      [](units::UnitManager& um) { um.RemoveClockEvent.Raise(um.userIndex() == 0, *um.units()[0]); },
      [](units::UnitManager& um) { um.MergeForNinja.Raise(um.isUser()); },
      [](units::UnitManager& um) { um.SnowballEvent.Raise(*um.units()[1], um.isUser()); },
      [](units::UnitManager& um) { um.ValentinesEvent.Raise(*um.units()[2], um.isUser()); },
      [](units::UnitManager& um) { um.ArtilleryStrikeEvent.Raise(*um.units()[3], um.isUser()); },
      [](units::UnitManager& um) { um.ClockGenerated.Raise(!um.isUser(), *um.units()[4]); },
      [](units::UnitManager& um) { um.SetRandomUnitMergeLevel.Raise(!um.isUser(), *um.units()[5], true); },
      [](units::UnitManager& um) { um.HeartBreakerEvent.Raise(!um.isUser(), *um.units()[6], false, true, true); },
      [](units::UnitManager& um) { um.MergeForVoodooWitch.Raise(!um.isUser(), *um.units()[7], 30, true, 50); },
      [](units::UnitManager& um) { um.BabaYagaEvent.Raise(!um.isUser(), *um.units()[8]); },
      [](units::UnitManager& um) { um.MergeForToxin.Raise(um.isUser()); },
      [](units::UnitManager& um) { um.VoodooSecondAbiliyAction.Raise(um.isUser()); },
      [](units::UnitManager& um) { um.SummonLegendary.Raise(um.isUser()); },
  };
  // Clears the log first, so the returned copy holds only the calls of this round.
  auto raiseAll = [&](int board) {
    rec.calls.clear();
    m.h.OnServer([&] {
      for (const auto& raise : raises) raise(m.server->unitManager(board));
    });
    return rec.calls;
  };
  // The names stand in the same order as the raises above, because the logs are compared as whole
  // sequences. An event added to one list needs its name at the same place in the other.
  const std::string names[] = {"clock-", "ninja",   "snowball", "valentines", "artillery", "clock+", "rocketeer",
                               "heart",  "voodoo",  "babayaga", "toxin",      "voodoo2",   "slayer"};
  // Some events pass isUser() and others its opposite, so a flag read the wrong way round puts
  // that entry on the raiser's own board. For raiser 0 every entry must end in "on 1", for raiser
  // 1 in "on 0".
  for (int raiser = 0; raiser < 2; ++raiser) {
    std::vector<std::string> expected;
    for (const auto& n : names) expected.push_back(n + " on " + std::to_string(1 - raiser));
    EXPECT_EQ(raiseAll(raiser), expected) << "raised by player " << raiser;
  }

  // The end of the match unwires them.
  m.h.OnServer([&] { m.ServerManager()->ClientFinish(true, false); });
  EXPECT_TRUE(raiseAll(0).empty());
  EXPECT_TRUE(raiseAll(1).empty());
}

}  // namespace
}  // namespace battle::flow
