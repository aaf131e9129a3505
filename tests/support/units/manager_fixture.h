// A stepped Runtime with one player's unit manager over recording doubles of
// the match, the board networking and the streams, for tests of the board's
// rules. Units are put into slots directly, without summon draws.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "battle/units/unit_manager.h"
#include "tests/support/units/board_fixture.h"
#include "tests/support/units/match_doubles.h"

namespace battle::units::testing {

// Records the board's synchronised writes and remote calls as text lines.
class BoardLog : public RecordingNetwork {
 public:
  void UpdateUnitMergeLevel(int p, int t, int level, bool mentored) override {
    log.push_back("level " + std::to_string(t) + " " + std::to_string(level) + (mentored ? " mentored" : ""));
  }
  void SetUnitHacked(int, int t, float partial, bool cursed, float chance) override {
    log.push_back("hacked " + std::to_string(t) + " " + std::to_string(static_cast<int>(partial)) +
                  (cursed ? " cursed" : "") + " " + std::to_string(static_cast<int>(chance)));
  }
  void SetUnitSleeping(int, int t, bool s) override { log.push_back("sleeping " + std::to_string(t) + " " + B(s)); }
  void SetUnitSleptByBoss(int, int t, bool s) override { log.push_back("byBoss " + std::to_string(t) + " " + B(s)); }
  void SendBossSwitchEvent(int, int a, int b, int sa, int sb) override {
    log.push_back("bossSwitch " + std::to_string(sa) + "<->" + std::to_string(sb));
  }
  void RpcProcessSpecialUnits(int) override { log.push_back("processSpecial"); }
  void RpcReduceUnit(int) override { log.push_back("reduce"); }
  void SetUnitGolden(int, int t, bool g) override { log.push_back("golden " + std::to_string(t) + " " + B(g)); }
  void SendSpawnManaValueOnUnit(int, int t, int amount, bool steal) override {
    log.push_back("mana " + std::to_string(t) + " " + std::to_string(amount) + (steal ? " steal" : ""));
  }
  void SetSwitcheroSleeping(int, int t, bool s) override {
    log.push_back("switcheroSleeping " + std::to_string(t) + " " + B(s));
  }
  void SetCyborcBuff(int, int t, core::CyborcBuffType type) override {
    log.push_back("cyborc " + std::to_string(t) + " " + std::to_string(static_cast<int>(type)));
  }
  void RpcPlayBabaYagaEffect(int, int t, float duration, int shuffler) override {
    log.push_back("babaYaga " + std::to_string(t) + " " + std::to_string(duration) + " from " + std::to_string(shuffler));
  }
  void RpcDisableMagnet(int, int t) override { log.push_back("disableMagnet " + std::to_string(t)); }
  static std::string B(bool v) { return v ? "1" : "0"; }
  int Count(const std::string& prefix) const {
    int n = 0;
    for (const auto& l : log) n += l.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
};

class ManagerTest : public ::testing::Test {
 protected:
  explicit ManagerTest(UnitKindRules* rules = nullptr);
  // Deck: archer, cobra, bolt, ice, fire dragon (card levels 1) unless set.
  void SetDeck(const std::array<BattleDeckElement, 5>& deck) { manager.SetBattleDeck(deck); }
  Unit& Place(int x, int y, int kind, int level = 1);
  Unit& At(int x, int y) { return *manager.board().GetUnit(x, y); }
  void Advance(double seconds);
  // Kind and level of each slot in slot order ("-" for an empty slot).
  std::string Picture();

  platform::engine::Runtime runtime;
  platform::engine::Runtime::Scope scope;
  RecordingRandom random;
  BoardLog network;
  FakeMatch match;
  UnitObjects objects;
  BoardContext context;
  UnitManager manager;
};

std::array<BattleDeckElement, 5> DeckOfKinds(std::array<int, 5> kinds, int rankLevel = 1);

}  // namespace battle::units::testing
