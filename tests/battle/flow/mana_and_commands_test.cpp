/*
 * Checks mana accounting and the players' commands on a FlowMatch whose boards, screens and quest
 * counters record what reaches them. The mana tests call the server's BaseGameManager directly
 * under chosen match options; the command tests send through a scripted client, let the match
 * settle and then compare server state, boards and client screens. Players start with 100 mana and
 * a five-unit deck at level 1, and the first summon costs 10, each further one 10 more. Recorders
 * hooked into the manager are locals of a test and are unhooked before it ends, because the match
 * outlives them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "battle/flow/game_manager.h"
#include "platform/base/log.h"
#include "tests/support/flow/flow_match.h"

namespace battle::flow {
namespace {

using flow_test::FlowMatch;
using flow_test::RecordingActions;
using flow_test::ScriptedPlayer;

// A null key leaves modifierValues empty. The tests pass type -1 for no modifier, which also
// replaces the one a previous row left.
battle::units::ArenaModifierState Modifier(int type, const char* key = nullptr, float value = 0) {
  battle::units::ArenaModifierState m;
  m.id = 1;
  m.type = type;
  if (key) m.modifierValues[key] = value;
  return m;
}

class ManaTest : public ::testing::Test {
 protected:
  // Called by each test in place of SetUp because the options differ, in some tables once per row.
  // A further call destroys the previous match and points s at the new manager, so nothing taken
  // from the old match may be kept across it.
  void Open(MatchOptions o = {}) {
    match = std::make_unique<FlowMatch>(o);
    match->Start();
    s = match->ServerManager();
  }
  // Runs f on the server side and hands back its result by value.
  template <class F>
  auto Server(F&& f) {
    return match->h.OnServer(std::forward<F>(f));
  }
  std::unique_ptr<FlowMatch> match;
  BaseGameManager* s = nullptr;
};

TEST_F(ManaTest, GainPipelineDoublesThenAppliesTheFactionBonus) {
  struct Case {
    const char* name;
    EventModifierTypes event;
    int modifierType;
    bool pomPom, enemy, exact;
    ManaWealthSkill faction;
    int gain, expected;
  };
  const ManaWealthSkill none{};
  // factionUnitCounts is indexed by player. valueType 1 takes amount as a percentage per unit, 0
  // as mana per unit.
  const ManaWealthSkill pct{.active = true, .valueType = 1, .amount = 5, .factionUnitCounts = {3, 0}};
  const ManaWealthSkill flat{.active = true, .valueType = 0, .amount = 2, .factionUnitCounts = {3, 0}};
  // Doublings multiply: 10 * 2 * 2 * 2 = 80 for event, arena modifier and pomPom together. Three
  // units at 5 % give 15 % of 10 = 1.5, rounded up to 2, so 12; three units at a flat 2 give 6, so
  // 16.
  const Case cases[] = {
      {"plain", EventModifierTypes::NoModifier, -1, false, true, false, none, 10, 10},
      {"all doublings", EventModifierTypes::DoubleMana, ArenaModifierType::DOUBLE_INCOME, true, true, false, none, 10, 80},
      {"double income needs an enemy source", EventModifierTypes::NoModifier, ArenaModifierType::DOUBLE_INCOME, false,
       false, false, none, 10, 10},
      {"faction percent rounds up", EventModifierTypes::NoModifier, -1, false, true, false, pct, 10, 12},
      {"faction flat", EventModifierTypes::NoModifier, -1, false, true, false, flat, 10, 16},
      {"exact skips the faction", EventModifierTypes::NoModifier, -1, false, true, true, pct, 10, 10},
  };
  for (const Case& c : cases) {
    MatchOptions o;
    o.eventModifier = c.event;
    o.manaWealth = c.faction;
    Open(o);
    Server([&] {
      s->SetCurrentModifier(Modifier(c.modifierType));
      // The returned gain, the balance and the running total must agree; a bonus left out of one
      // of them shows here.
      EXPECT_EQ(s->UpdateMana(c.gain, 0, false, c.pomPom, c.exact, c.enemy), c.expected) << c.name;
      EXPECT_EQ(s->PlayerMana[0], 100 + c.expected) << c.name;
      EXPECT_EQ(s->ServertotalManaGained[0], c.expected) << c.name;
    });
  }
}

TEST_F(ManaTest, StealRoundsHalfToEvenAndOnlyPvPVictimsLoseIt) {
  struct Case {
    bool coop;
    int gain, victimGets, thiefGets;
  };
  // A 50 % steal of 5 is 2.5, rounded to the even 2; of 7 it is 3.5, rounded to 4. In PvP the
  // victim gets the rest, 3 either way. In co-op the earner keeps its 5 or 7 and the thief's share
  // is extra mana.
  for (Case c : {Case{false, 5, 3, 2}, Case{false, 7, 3, 4}, Case{true, 5, 5, 2}, Case{true, 7, 7, 4}}) {
    MatchOptions o;
    o.isCoOpGamePlay = c.coop;
    Open(o);
    Server([&] {
      // Percentage, duration in seconds, then the thief: player 1 takes from what player 0 earns.
      s->SetManaStealPercentage(50, 10, 1);
      if (c.coop) {
        // The co-op partner's bonus comes on top; the earner keeps its gain.
        s->UpdateMana(c.gain, 0);
      } else {
        EXPECT_EQ(s->UpdateMana(c.gain, 0), c.victimGets);
      }
      EXPECT_EQ(s->PlayerMana[0], 100 + c.victimGets) << c.coop << c.gain;
      EXPECT_EQ(s->PlayerMana[1], 100 + c.thiefGets) << c.coop << c.gain;
      EXPECT_EQ(s->lastManaSteal[1], c.thiefGets);
    });
  }
}

TEST_F(ManaTest, SharedCoopGainTakesEachPlayersBonusAndThePartnersSteal) {
  struct Case {
    int change, earner;
    int mana0, mana1, result;
  };
  // Player 0 has two faction units (+5 mana each a gain), player 1 none, and
  // player 0 steals 25 % of what player 1 earns (2.5 rounds to 2).
  for (Case c : {Case{10, 1, 122, 110, 20}, Case{10, 0, 120, 110, 20}, Case{-5, 1, 95, 95, -5}}) {
    MatchOptions o;
    o.isCoOpGamePlay = true;
    o.manaWealth = ManaWealthSkill{true, 0, 5, {2, 0}};
    Open(o);
    Server([&] {
      s->SetManaStealPercentage(25, 10, 0);
      // Earner 1: player 0 gets 10 + 2 * 5 = 20 and steals 2, so 122, while player 1 keeps its 10.
      // Earner 0: player 0 steals from its partner's earnings and not its own, so 120. The spend
      // of 5 takes 5 from both, with no bonus.
      EXPECT_EQ(s->UpdateBothUserMana(c.change, c.earner), c.result) << c.change << " " << c.earner;
      EXPECT_EQ(s->PlayerMana.ToVector(), (std::vector<int32_t>{c.mana0, c.mana1})) << c.change << " " << c.earner;
      // This total counts gains; a spend leaves it at 0.
      EXPECT_EQ(s->ServertotalManaGained[1], c.change > 0 ? 10 : 0);
    });
  }
}

TEST_F(ManaTest, StealsAndFactionBonusesSaturateAtTheTopOfTheRange) {
  constexpr int kMax = std::numeric_limits<int>::max();
  // 1e9 percent for each of three units on both sides, so on a top gain the bonus alone overruns
  // an int.
  const ManaWealthSkill huge{.active = true, .valueType = 1, .amount = 1e9f, .factionUnitCounts = {3, 3}};
  {
    // PvP: the faction bonus and a 200 % steal of the top gain.
    MatchOptions o;
    o.manaWealth = huge;
    Open(o);
    Server([&] {
      // 200 % of the top gain is twice what an int holds. The thief's share must stop at kMax, and
      // the victim's gain at 0 instead of going negative.
      s->SetManaStealPercentage(200, 10, 1);
      EXPECT_EQ(s->UpdateMana(kMax, 0), 0);
      EXPECT_EQ(s->PlayerMana[1], kMax);
      EXPECT_EQ(s->lastManaSteal[1], kMax);
      // A second steal on top of a full total must hold at kMax and not wrap round to a negative
      // number.
      s->UpdateMana(kMax, 0);
      EXPECT_EQ(s->lastManaSteal[1], kMax);
    });
  }
  {
    // Co-op's shared gain, twice, with the partner stealing.
    MatchOptions o;
    o.isCoOpGamePlay = true;
    o.manaWealth = huge;
    Open(o);
    Server([&] {
      s->SetManaStealPercentage(200, 10, 0);
      // The first round already passes the top with 100 + kMax; the second adds to balances and
      // totals that are full.
      for (int i = 0; i < 2; ++i) s->UpdateBothUserMana(kMax, 1);
      EXPECT_EQ(s->PlayerMana.ToVector(), (std::vector<int32_t>{kMax, kMax}));
      EXPECT_EQ(s->ServertotalManaGained[0], kMax);
      EXPECT_EQ(s->ServertotalManaGained[1], kMax);
      EXPECT_EQ(s->lastManaSteal[0], kMax);
    });
  }
}

TEST_F(ManaTest, BlockAndEndingDropGainsButSpendsStillApply) {
  Open();
  Server([&] {
    // The block is per player and stops gains alone: the spend of 40 goes through, 100 to 60, and
    // player 1 still earns its 30.
    s->SetManaBlockActive(0, true);
    EXPECT_EQ(s->UpdateMana(30, 0), 0);
    EXPECT_EQ(s->UpdateMana(-40, 0), -40);
    EXPECT_EQ(s->PlayerMana[0], 60);
    EXPECT_EQ(s->ServertotalManaGained[0], 0);
    EXPECT_EQ(s->UpdateMana(30, 1), 30);
    // Ending drops the gain of player 1 too, who has no block: the balance stays at 130.
    s->SetGameState(GameState::Ending);
    EXPECT_EQ(s->UpdateMana(30, 1), 0);
    EXPECT_EQ(s->PlayerMana[1], 130);
  });
}

TEST_F(ManaTest, ANewerStealRunsItsFullDurationAfterReplacingTheOlder) {
  // Records the call made to the hero spells when a steal is over. It is a local, so it has to be
  // taken out of the manager again before the test returns.
  struct RecordingHeroSpells : HeroSpellPort {
    std::vector<std::pair<int, int>> afterSpell;  // (player, mana)
    void AfterSpell(int p, int mana) override { afterSpell.emplace_back(p, mana); }
  } spells;
  Open();
  Server([&] {
    s->SetHeroSpells(&spells);
    s->SetManaStealPercentage(50, 2, 1);
    s->UpdateMana(10, 0);  // 5 stolen
  });
  match->h.StepFor(1.0);
  Server([&] {
    // The older steal would end at 2 s. This one starts at 1 s and runs 3 s, to 4 s. The check at
    // 2.5 s shows that the older timer neither clears the 20 % nor announces an end; the one at
    // 4.2 s comes after the newer steal's own end.
    s->SetManaStealPercentage(20, 3, 1);
    s->UpdateMana(10, 0);  // 2 more
  });
  match->h.StepFor(1.5);  // past the first steal's end
  EXPECT_FLOAT_EQ(s->StealPercentage(1), 20);
  EXPECT_TRUE(spells.afterSpell.empty());
  match->h.StepFor(1.7);
  EXPECT_FLOAT_EQ(s->StealPercentage(1), 0);
  // The screens are fed by messages, so they are read after these have been delivered.
  match->Settle();
  // The end was announced once, to every client, and the hero spell was
  // told the whole steal.
  ASSERT_EQ(match->clients[0].screen.steals.size(), 1u);
  // 5 from the first steal and 2 from the second make 7.
  EXPECT_EQ(match->clients[0].screen.steals[0], std::make_pair(1, 7));
  EXPECT_EQ(spells.afterSpell, (std::vector<std::pair<int, int>>{{1, 7}}));
  // The total is cleared with the end, so the next steal starts from 0.
  EXPECT_EQ(s->lastManaSteal[1], 0);
  Server([&] { s->SetHeroSpells(nullptr); });
}

TEST_F(ManaTest, PowerUpPricesFollowTheLevelAndTheDiscount) {
  struct Case {
    int level;
    std::optional<float> discount;  // none: no discount modifier
    std::optional<int> price;
  };
  const auto none = std::nullopt;
  // Undiscounted prices are 100, 200 and 800 at levels 1, 2 and 4. 25 % off 200 is 150 and 33 %
  // off 100 is 67. The discount is held to 0..100: 150 % gives 0 and not a negative price, -20 %
  // leaves 200. Level 5 has no price even at 100 % off, which is not the same as a price of 0.
  const Case cases[] = {
      {1, none, 100}, {2, none, 200}, {4, none, 800}, {5, none, std::nullopt},
      {2, 25, 150},   {1, 33, 67},    {3, 100, 0},    {3, 150, 0}, {2, -20, 200}, {5, 100, std::nullopt},
  };
  Open();
  for (const Case& c : cases) {
    Server([&] {
      // The rows share one match, so each sets both level and modifier anew. The slot set here, 2,
      // is the one priced below.
      match->server.boards[0].levels[2] = c.level;
      s->SetCurrentModifier(c.discount ? Modifier(ArenaModifierType::UPGRADE_DISCOUNT, "percentage", *c.discount)
                                       : Modifier(-1));
      EXPECT_EQ(s->PowerUpPrice(0, 2), c.price) << c.level << " " << c.discount.value_or(-1);
    });
  }
}

class CommandsTest : public ::testing::Test {
 protected:
  // The command tests need player objects to send from and a match that is playing, since most of
  // their commands are refused otherwise. With emojiCount 4, they send 2 as a valid id and 4 as
  // one too high.
  void SetUp() override {
    MatchOptions o;
    o.emojiCount = 4;
    m = std::make_unique<FlowMatch>(o);
    m->Start();
    m->SetUpPlayers();
    m->SetPlaying(true);
    s = m->ServerManager();
  }
  // Settles after sending, so server state and client screens can be read as soon as this returns.
  void Send(int client, const std::function<void(ScriptedPlayer&)>& fn) {
    m->AsPlayer(client, fn);
    m->Settle();
  }
  std::vector<int32_t> Mana() { return s->PlayerMana.ToVector(); }
  std::unique_ptr<FlowMatch> m;
  BaseGameManager* s = nullptr;
};

TEST_F(CommandsTest, SummonsPayARisingCostAndAFullBoardCostsNothing) {
  // The three cost 10 + 20 + 30 = 60 of player 1's 100. The 40 left is exactly the price of the
  // fourth.
  for (int i = 0; i < 3; ++i) Send(1, [](ScriptedPlayer& p) { p.CmdSummon(); });
  EXPECT_EQ(Mana(), (std::vector<int32_t>{100, 40}));
  EXPECT_EQ(s->PlayerSummonCost[1], 40);
  EXPECT_EQ(m->server.boards[1].generated, 3);
  EXPECT_EQ(m->server.boards[0].generated, 0);
  EXPECT_EQ(m->clients[0].screen.summons, (std::vector<int>{1, 1, 1}));
  // Client 1 shows its own balance and cost.
  EXPECT_EQ(m->clients[1].screen.lastMana, std::make_pair(40, 40));

  // Exactly enough mana leaves 0; then too little does nothing.
  Send(1, [](ScriptedPlayer& p) { p.CmdSummon(); });
  EXPECT_EQ(s->PlayerMana[1], 0);
  Send(1, [](ScriptedPlayer& p) { p.CmdSummon(); });
  EXPECT_EQ(m->server.boards[1].generated, 4);

  // A full board must refuse before paying: neither the balance nor the cost moves.
  m->h.OnServer([&] { m->server.boards[0].full = true; });
  Send(0, [](ScriptedPlayer& p) { p.CmdSummon(); });
  EXPECT_EQ(s->PlayerMana[0], 100);
  EXPECT_EQ(s->PlayerSummonCost[0], 10);
  // Client 0 also holds player 1's cost: four paid summons make it 50, and the refused fifth adds
  // nothing.
  EXPECT_EQ(m->ClientManager(0)->PlayerSummonCost[1], 50);
}

TEST_F(CommandsTest, TheTenthSummonCostsOneHundred) {
  // Ten summons cost 550, more than the starting 100. The fifth argument makes the gain exact,
  // without a faction bonus.
  m->h.OnServer([&] { s->UpdateMana(1000, 0, false, false, true, false); });
  for (int i = 0; i < 10; ++i) Send(0, [](ScriptedPlayer& p) { p.CmdSummon(); });
  EXPECT_EQ(s->ServertotalSummonSpent[0], 10 + 20 + 30 + 40 + 50 + 60 + 70 + 80 + 90 + 100);
  EXPECT_EQ(s->PlayerSummonCost[0], 110);
}

// What a command could change on the server.
struct ServerState {
  std::vector<int32_t> mana, summonCost;
  std::array<int, 2> generated{}, merges{}, emojis{}, heroSpells{};
  std::array<std::array<int, 5>, 2> levels{};
  bool finished = false;
  // Compares every member, so a field added to the struct takes part at once, but the state lambda
  // has to fill it in as well.
  bool operator==(const ServerState&) const = default;
};

TEST_F(CommandsTest, HostileCommandsChangeNothing) {
  RecordingActions actions;
  m->h.OnServer([&] { s->SetPlayerActions(&actions); });
  // Copies everything in a single server call, so the values belong to the same moment.
  auto state = [&] {
    return m->h.OnServer([&] {
      ServerState st;
      st.mana = s->PlayerMana.ToVector();
      st.summonCost = s->PlayerSummonCost.ToVector();
      for (size_t p = 0; p < 2; ++p) {
        st.generated[p] = m->server.boards[p].generated;
        st.merges[p] = static_cast<int>(m->server.boards[p].merges.size());
        st.levels[p] = m->server.boards[p].levels;
        st.emojis[p] = s->ServerEmojiUseCount[p];
        st.heroSpells[p] = s->ServerHeroSpellUseAmount[p];
      }
      st.finished = s->finished();
      return st;
    });
  };
  // Includes the forfeit, which would end the match for the later rows if it got through.
  auto everyCommand = [](ScriptedPlayer& p) {
    p.CmdSummon();
    p.CmdMerge(0, 0, 1, 0);
    p.CmdUpgradeUnit(0);
    p.CmdUseHeroSpell();
    p.CmdSendEmoji(1);
    p.CmdScreenTapOnWarning();
    p.CmdForfeitMatch();
  };
  struct Case {
    const char* what;
    std::function<void()> arrange;
    int client;
    bool otherPlayersObject;
    std::function<void(ScriptedPlayer&)> send;
    // The players whose actions were recorded, in order. A command can be refused and still count
    // as an action.
    std::vector<int> recordedActions;
  };
  const std::vector<Case> cases = {
      {"on the other player's object", [] {}, 0, true, everyCommand, {}},
      {"from a connection of no player", [] {}, FlowMatch::OUTSIDER, false, everyCommand, {}},
      {"while the match is not playing", [&] { m->SetPlaying(false); }, 1, false,
       [](ScriptedPlayer& p) {
         // Of these five the merge alone is recorded; the others are turned away without counting
         // as an action.
         p.CmdSummon();
         p.CmdUpgradeUnit(0);
         p.CmdUseHeroSpell();
         p.CmdForfeitMatch();
         p.CmdMerge(0, 0, 1, 0);  // answered, and counted as an action
       },
       {1}},
      {"out-of-range bytes", [] {}, 0, false,
       [](ScriptedPlayer& p) {
         // The board is 5 by 3, so a slot's numbers run 0 to 4 and 0 to 2. The first two calls are
         // one past either edge, and the third merges a slot with itself.
         p.CmdMerge(5, 0, 0, 0);
         p.CmdMerge(0, 3, 0, 0);
         p.CmdMerge(1, 1, 1, 1);
         p.CmdMerge(255, 255, 0, 0);
         p.CmdUpgradeUnit(5);
         p.CmdUpgradeUnit(200);
         p.CmdSendEmoji(-7);
         p.CmdSendEmoji(4);
         p.CmdSendEmoji(32767);
       },
       {}},
      // The top level is refused whatever the discount.
      {"a power-up at level 5",
       [&] {
         m->h.OnServer([&] {
           // At 100 % off the price is no obstacle, so the refusal has to come from the level.
           m->server.boards[0].levels[1] = 5;
           s->SetCurrentModifier(Modifier(ArenaModifierType::UPGRADE_DISCOUNT, "percentage", 100));
         });
       },
       0, false, [](ScriptedPlayer& p) { p.CmdUpgradeUnit(1); }, {}},
      // A summon short of mana still counts as the player's action.
      {"short of mana", [&] { m->h.OnServer([&] { s->UpdateMana(-100, 1, false, false, true, false); }); }, 1, false,
       [](ScriptedPlayer& p) {
         p.CmdSummon();
         p.CmdUpgradeUnit(0);
       },
       {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows share one match. Playing state and modifier are put back here; levels and mana
    // changed by a row stay for the rows after it.
    m->SetPlaying(true);
    m->h.OnServer([&] { s->SetCurrentModifier(Modifier(-1)); });
    c.arrange();
    // Taken after arrange, so the row's own preparation does not count as a change.
    const ServerState before = state();
    actions.actions.clear();
    const size_t upgradesShown = m->clients[0].screen.upgrades.size();
    const size_t emojisShown = m->clients[0].screen.emojis.size();
    if (c.otherPlayersObject) {
      // A client's copy of the other player's object: its commands are not
      // this client's to send.
      m->h.OnClient(c.client, [&] {
        // isOwned tells the client's own player object from its copy of the other player's; the
        // commands are called on the latter.
        for (auto* identity : m->h.clientNet(c.client).client().spawned()) {
          auto* other = identity->gameObject().GetComponent<ScriptedPlayer>();
          if (other && !identity->isOwned()) c.send(*other);
        }
      });
      m->Settle();
    } else {
      Send(c.client, c.send);
    }
    EXPECT_EQ(state(), before);
    EXPECT_EQ(actions.actions, c.recordedActions);
    EXPECT_EQ(m->clients[0].screen.upgrades.size(), upgradesShown);
    EXPECT_EQ(m->clients[0].screen.emojis.size(), emojisShown);
  }
  m->h.OnServer([&] { s->SetPlayerActions(nullptr); });
}

TEST_F(CommandsTest, AcceptedCommandsRecordTheSendersAction) {
  RecordingActions actions;
  m->h.OnServer([&] {
    s->SetPlayerActions(&actions);
    // The summon costs 10 and the power-up 100, together more than the starting 100.
    s->UpdateMana(500, 1, false, false, true, false);
  });
  Send(1, [](ScriptedPlayer& p) {
    p.CmdSummon();
    p.CmdMerge(0, 0, 1, 0);
    p.CmdUpgradeUnit(0);
    p.CmdSendEmoji(2);
    p.CmdScreenTapOnWarning();
  });
  Send(0, [](ScriptedPlayer& p) { p.CmdUseHeroSpell(); });  // refused by the spell, still an action
  EXPECT_EQ(actions.actions, (std::vector<int>{1, 1, 1, 1, 1, 0}));
  m->h.OnServer([&] { s->SetPlayerActions(nullptr); });
}

// Each row posted on the player's object goes out under its own call and
// reaches its own handler with its arguments in order, as the sender's own.
TEST_F(CommandsTest, EveryRowPostedOnThePlayerReachesItsOwnHandler) {
  struct Case {
    MatchCommand command;
    std::function<void()> expect;
  };
  RecordingActions actions;
  m->h.OnServer([&] {
    s->SetPlayerActions(&actions);
    s->UpdateMana(500, 1, false, false, true, false);
  });
  // Forfeit has to stay last: it finishes the match, and a command after it would be refused.
  const Case cases[] = {
      {command::Summon{}, [&] { EXPECT_EQ(m->server.boards[1].generated, 1); }},
      {command::Merge{0, 1, 4, 2},
       [&] { EXPECT_EQ(m->server.boards[1].merges, (std::vector<std::array<int, 4>>{{0, 1, 4, 2}})); }},
      {command::UpgradeUnit{3}, [&] { EXPECT_EQ(m->server.boards[1].levels[3], 2); }},
      {command::HeroSpell{}, [] {}},  // refused by the spell, still the sender's action
      {command::Emoji{-3}, [&] { EXPECT_EQ(m->clients[0].screen.emojis, (std::vector<std::pair<int, int>>{{1, -3}})); }},
      {command::ScreenTapOnWarning{}, [] {}},
      {command::Forfeit{}, [&] { EXPECT_EQ(s->winnerUserIndex(), 0); }},
  };
  // Ties the list to the command table: a row added there fails to compile here until it has a
  // case.
  static_assert(sizeof(cases) / sizeof(cases[0]) == command::OnPlayer::kSize, "one case per row");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::visit([](const auto& row) { return std::string(row.kName); }, c.command));
    actions.actions.clear();
    Send(1, [&](ScriptedPlayer& p) { DeliverCommand(&p, c.command); });
    if (!std::holds_alternative<command::Forfeit>(c.command)) { EXPECT_EQ(actions.actions, (std::vector<int>{1})); }
    c.expect();
  }
  EXPECT_TRUE(s->finished());
  m->h.OnServer([&] { s->SetPlayerActions(nullptr); });
}

TEST_F(CommandsTest, ValidMergeUpgradeAndEmojiReachBoardsAndClients) {
  Send(1, [](ScriptedPlayer& p) {
    p.CmdMerge(0, 0, 4, 2);
    p.CmdUpgradeUnit(4);
    p.CmdSendEmoji(-3);
    p.CmdSendEmoji(2);
  });
  ASSERT_EQ(m->server.boards[1].merges.size(), 1u);
  EXPECT_EQ(m->server.boards[1].merges[0], (std::array<int, 4>{0, 0, 4, 2}));
  EXPECT_EQ(s->ServertotalMergeAmount[1], 1);
  EXPECT_EQ(m->server.boards[1].levels[4], 2);
  // The power-up from level 1 costs 100, the whole balance; the merge and the emojis are free.
  EXPECT_EQ(s->PlayerMana[1], 0);
  EXPECT_EQ(s->ServertotalPowerupSpent[1], 100);
  // Here the first number is 1 on the sender's own screen and 0 on the other one. The emoji pairs
  // below go the other way round: 0 is the viewer's own side and 1 the opponent's.
  EXPECT_EQ(m->clients[1].screen.upgrades, (std::vector<std::array<int, 3>>{{1, 4, 2}}));
  EXPECT_EQ(m->clients[0].screen.upgrades, (std::vector<std::array<int, 3>>{{0, 4, 2}}));
  EXPECT_EQ(m->clients[0].screen.emojis, (std::vector<std::pair<int, int>>{{1, -3}, {1, 2}}));
  EXPECT_EQ(m->clients[1].screen.emojis, (std::vector<std::pair<int, int>>{{0, -3}, {0, 2}}));

  // A merge while not playing is answered with failure and merges nothing.
  m->SetPlaying(false);
  Send(1, [](ScriptedPlayer& p) { p.CmdMerge(1, 0, 2, 0); });
  EXPECT_EQ(m->server.boards[1].merges.size(), 1u);
  EXPECT_EQ(m->clients[1].screen.merges.back(), std::make_pair(1, false));

  // A merge the board turns down is no merge for the counters, and the
  // sender is told it failed.
  EXPECT_EQ(m->clients[1].screen.merges.front(), std::make_pair(1, true));
  m->SetPlaying(true);
  m->server.boards[1].refuseMerges = true;
  Send(1, [](ScriptedPlayer& p) { p.CmdMerge(1, 0, 2, 0); });
  EXPECT_EQ(s->ServertotalMergeAmount[1], 1);
  EXPECT_EQ(m->server.boards[1].merges.size(), 1u);
  EXPECT_EQ(m->clients[1].screen.merges.back(), std::make_pair(1, false));
}

TEST_F(CommandsTest, PlayerActionsRaiseTheQuestCountersOfTheActingPlayerOnly) {
  auto& q = m->quests;
  m->h.OnServer([&] {
    // 100 + 2000 = 2100 is the new maximum. It covers the power-up from level 4 for 800, the one
    // from level 1 for 100 and the summon for 10.
    s->UpdateMana(2000, 1, false, false, true, false);
    m->server.boards[1].levels[3] = 4;
  });
  EXPECT_EQ(q.maxMana, (std::array<int, 2>{0, 2100}));
  Send(1, [](ScriptedPlayer& p) {
    p.CmdSummon();
    p.CmdMerge(0, 0, 1, 0);
    p.CmdUpgradeUnit(3);  // 4 -> 5: the top level
    p.CmdUpgradeUnit(0);
    p.CmdSendEmoji(-1);
  });
  EXPECT_EQ(q.summons, (std::array<int, 2>{0, 1}));
  EXPECT_EQ(q.merges, (std::array<int, 2>{0, 1}));
  EXPECT_EQ(q.powerUps, (std::array<int, 2>{0, 2}));
  EXPECT_EQ(q.topLevelPowerUps, (std::array<int, 2>{0, 1}));
  EXPECT_EQ(q.poweredKinds, (std::vector<int>{8, 5}));  // player 1's deck is kinds 5..9
  EXPECT_EQ(q.emojis, (std::array<int, 2>{0, 1}));

  // A merge the board turns down and a spend raise nothing; a fast-monster
  // kill and a hero-spell summon count for their player.
  m->server.boards[0].refuseMerges = true;
  Send(0, [](ScriptedPlayer& p) {
    p.CmdMerge(0, 0, 1, 0);
    // Player 0's 100 mana pay for exactly this one power-up.
    p.CmdUpgradeUnit(0);
  });
  m->h.OnServer([&] {
    s->UpdateMana(-100, 0);
    s->FastMonsterKilled(0, 1.0f);
    s->HeroSummonUpdate(0);
  });
  EXPECT_EQ(q.merges[0], 0);
  EXPECT_EQ(q.powerUps[0], 1);
  EXPECT_EQ(q.fastKills, (std::array<int, 2>{1, 0}));
  EXPECT_EQ(q.summons[0], 1);  // the hero-spell summon counts
}

TEST_F(CommandsTest, AForfeitEndsTheMatchOnceForTheOtherPlayer) {
  Send(1, [](ScriptedPlayer& p) { p.CmdForfeitMatch(); });
  EXPECT_TRUE(s->finished());
  EXPECT_EQ(s->winnerUserIndex(), 0);
  EXPECT_FALSE(m->ClientManager(0)->IsPlaying.Get());
  // A late second finish must not replace the winner already set.
  m->h.OnServer([&] { s->ClientFinish(false, false); });
  EXPECT_EQ(s->winnerUserIndex(), 0);
}

TEST(ForfeitTest, PvPResignsGoToTheOtherPlayerAndCoOpHasNone) {
  struct Case {
    bool coop;
    int sender;
    bool finished;
    int winner;
  };
  // Each row gets its own match, since a forfeit ends it. The sender loses, so sender 1 gives
  // winner 0. The -1 in the co-op rows is not compared, because those matches must not finish.
  for (const Case c : {Case{false, 1, true, 0}, Case{false, 0, true, 1}, Case{true, 0, false, -1}, Case{true, 1, false, -1}}) {
    MatchOptions o;
    o.isCoOpGamePlay = c.coop;
    FlowMatch m(o);
    m.Start();
    m.SetUpPlayers();
    m.SetPlaying(true);
    m.AsPlayer(c.sender, [](ScriptedPlayer& p) { p.CmdForfeitMatch(); });
    m.Settle();
    BaseGameManager* s = m.ServerManager();
    EXPECT_EQ(s->finished(), c.finished) << c.coop << " " << c.sender;
    if (c.finished) { EXPECT_EQ(s->winnerUserIndex(), c.winner) << c.sender; }
    // The request operation sends nothing in co-op either.
    if (c.coop) {
      // A second way to post the forfeit, besides CmdForfeitMatch; both must leave a co-op match
      // running.
      m.AsPlayer(c.sender, [](ScriptedPlayer& p) { p.Send(battle::flow::command::Forfeit{}); });
      m.Settle();
      EXPECT_FALSE(s->finished());
    }
  }
}

TEST(InactivityWarningTest, ThePanelShowsInCoOpOnlyAndATapClosesIt) {
  for (bool coop : {true, false}) {
    SCOPED_TRACE(coop ? "co-op" : "PvP");
    MatchOptions o;
    o.isCoOpGamePlay = coop;
    FlowMatch m(o);
    m.Start();
    m.SetUpPlayers();
    m.SetPlaying(true);
    RecordingActions actions;
    BaseGameManager* s = m.ServerManager();
    m.h.OnServer([&] {
      s->SetPlayerActions(&actions);
      // The server's copy of each player object sends to that player's connection: player 0 is
      // warned, and player 1 is told about the teammate.
      auto* own = m.h.ServerConnectionOf(0)->identity()->gameObject().GetComponent<ScriptedPlayer>();
      auto* mate = m.h.ServerConnectionOf(1)->identity()->gameObject().GetComponent<ScriptedPlayer>();
      own->RpcSendAfkWaring(*m.h.ServerConnectionOf(0), static_cast<uint8_t>(AfkWarnTypes::NoAction));
      mate->RpcSendAfkTeammateWaring(*m.h.ServerConnectionOf(1), static_cast<uint8_t>(AfkWarnTypes::NoSummon));
    });
    m.Settle();
    // References and not copies: own.back() further down must see the entry that the tap adds.
    auto& own = m.clients[0].screen.tapPanels;
    auto& mate = m.clients[1].screen.tapPanels;
    if (coop) {
      ASSERT_EQ(own.size(), 1u);
      EXPECT_TRUE(own[0].first);
      EXPECT_NE(own[0].second.find("Please be active in battle."), std::string::npos);
      ASSERT_EQ(mate.size(), 1u);
      EXPECT_EQ(mate[0].second, "Your companion is being warned due to not taking any actions for a while.");
    } else {
      EXPECT_TRUE(own.empty());
      EXPECT_TRUE(mate.empty());
    }
    // Either way the flag is set, and the tap closes the panel and counts.
    m.AsPlayer(0, [](ScriptedPlayer& p) {
      EXPECT_TRUE(p.isAfkWarningMessageActive);
      p.CloseCoopAfkWarningPanel();
      EXPECT_FALSE(p.isAfkWarningMessageActive);
    });
    m.Settle();
    EXPECT_EQ(actions.actions, (std::vector<int>{0}));
    // Closing shows as one more entry, false with an empty text.
    if (coop) { EXPECT_EQ(own.back(), std::make_pair(false, std::string())); }
    m.h.OnServer([&] { s->SetPlayerActions(nullptr); });
  }
}

// Every refused command leaves one line naming the command and the reason,
// and a flood from one connection is held to a few lines a second.
class RefusalLines {
 public:
  // The listener sees the whole log but keeps just the lines with the refusal wording, so other
  // lines a test causes do not disturb the counts.
  RefusalLines() {
    id_ = platform::log::AddListener([this](platform::log::Level, std::string_view line) {
      if (line.find(" refused (connection ") == std::string_view::npos) return;
      // The lock lets lines be logged on a thread other than the one that calls Take.
      std::lock_guard lock(mutex_);
      lines_.emplace_back(line);
    });
  }
  // The listener captured this, so it has to be removed before the members are destroyed.
  ~RefusalLines() { platform::log::RemoveListener(id_); }
  // Empties the list as it returns it, so a call yields the lines since the previous one.
  std::vector<std::string> Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(lines_, {});
  }

 private:
  int id_ = 0;
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

TEST_F(CommandsTest, EveryRefusedCommandLeavesOneLine) {
  RefusalLines log;
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::function<void(ScriptedPlayer&)> send;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"summon without mana", [&] { m->h.OnServer([&] { s->UpdateMana(-100, 0, false, false, true, false); }); },
       [](ScriptedPlayer& p) { p.CmdSummon(); }, "CmdSummon refused"},
      {"summon on a full board", [&] { m->h.OnServer([&] { m->server.boards[1].full = true; }); },
       [](ScriptedPlayer& p) { p.CmdSummon(); }, "board is full"},
      {"power-up at the top level", [&] { m->h.OnServer([&] { m->server.boards[1].levels[2] = 5; }); },
       [](ScriptedPlayer& p) { p.CmdUpgradeUnit(2); }, "top level"},
      {"merge off the board", [] {}, [](ScriptedPlayer& p) { p.CmdMerge(9, 0, 0, 0); }, "CmdMerge refused"},
      {"emoji out of range", [] {}, [](ScriptedPlayer& p) { p.CmdSendEmoji(99); }, "CmdSendEmoji refused"},
      {"summon before the match plays", [&] { m->SetPlaying(false); }, [](ScriptedPlayer& p) { p.CmdSummon(); },
       "not playing"},
  };
  for (const Case& c : cases) {
    // Arrangements pile up. Player 1's board is still full in the last row, yet the reason
    // expected there is that the match is not playing, so that reason takes precedence over the
    // full board.
    c.arrange();
    // Drops earlier lines, so that the count of one belongs to this row's command.
    log.Take();
    // The first row empties player 0's mana and is therefore sent by client 0. The others come
    // from client 1, whose five refusals stay below the burst limit, so none is held back.
    Send(c.what == std::string("summon without mana") ? 0 : 1, c.send);
    const auto lines = log.Take();
    ASSERT_EQ(lines.size(), 1u) << c.what;
    EXPECT_NE(lines[0].find(c.expected), std::string::npos) << c.what << ": " << lines[0];
  }

  // After the end every command is refused with a line of its own.
  m->SetPlaying(true);
  Send(1, [](ScriptedPlayer& p) { p.CmdForfeitMatch(); });
  log.Take();
  Send(0, [](ScriptedPlayer& p) { p.CmdForfeitMatch(); });
  EXPECT_EQ(log.Take().size(), 1u);
}

TEST_F(CommandsTest, AFloodOfRefusedCommandsIsHeldToAFewLines) {
  RefusalLines log;
  Send(0, [](ScriptedPlayer& p) {
    for (int k = 0; k < 500; ++k) p.CmdMerge(9, 9, 0, 0);
  });
  // 500 are sent and 490 later reported as unlogged, so the text checked below rests on a BURST of
  // 10 and must change with it.
  EXPECT_EQ(log.Take().size(), static_cast<size_t>(CommandRefusals::BURST));
  // The other player's lines are its own, and the flooder earns a line back
  // each second; that line counts what went unlogged.
  Send(1, [](ScriptedPlayer& p) { p.CmdMerge(9, 9, 0, 0); });
  EXPECT_EQ(log.Take().size(), 1u);
  m->h.StepFor(1.0);
  Send(0, [](ScriptedPlayer& p) { p.CmdMerge(9, 9, 0, 0); });
  const auto lines = log.Take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("490 earlier refusals not logged"), std::string::npos) << lines[0];
  EXPECT_EQ(Mana(), (std::vector<int32_t>{100, 100}));
}

TEST_F(CommandsTest, BotPowerUpNeedsTheFullPriceAndPaysTheDiscountedOne) {
  m->h.OnServer([&] {
    m->server.boards[1].levels[0] = 2;
    s->SetCurrentModifier(Modifier(ArenaModifierType::UPGRADE_DISCOUNT, "percentage", 50));
    // Level 2 costs 200, or 100 at half price. With 150 the bot could pay the discounted price but
    // is refused; with 200 it is let through and pays 100, leaving 100.
    s->UpdateMana(50, 1, false, false, true, false);  // 150 in hand
    EXPECT_FALSE(s->BotUpgrade(1, 0));
    s->UpdateMana(50, 1, false, false, true, false);  // 200
    EXPECT_TRUE(s->BotUpgrade(1, 0));
    EXPECT_EQ(s->PlayerMana[1], 100);
    // The deck has five slots, 0 to 4, so 7 is out of range.
    EXPECT_FALSE(s->BotUpgrade(1, 7));
    // A bot summon on a full board answers true and does nothing.
    m->server.boards[1].full = true;
    EXPECT_TRUE(s->BotSummon(1));
    EXPECT_EQ(s->PlayerMana[1], 100);
  });
}

}  // namespace
}  // namespace battle::flow
