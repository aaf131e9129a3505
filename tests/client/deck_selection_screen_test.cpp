// The co-op deck-selection screen on two phones of a match between two
// people over the loopback harness: the server's deck offer opens it with
// the partner's decks, the join report starts the countdown, the partner's
// choice and ready mark show, the own buttons send the choice and Ready, the
// co-op start closes it; a rejoin offer opens it again with the time left.
#include "client/deck_selection_screen.h"

#include <gtest/gtest.h>

#include "battle/flow/coop_game_managers.h"
#include "battle/flow/player_battle_manager.h"
#include "battle/screen/local_match.h"
#include "client/client_screens.h"
#include "core/service.h"
#include "core/test_utility.h"
#include "core/user.h"
#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"
#include "tests/support/core/doubles.h"
#include "tests/support/flow/flow_match.h"
#include "tests/support/source_files.h"

namespace client {
namespace {

using battle::flow::BaseCoOpGameManager;
using battle::flow::GameManager;
using flow_test::FlowMatch;

constexpr const char* kPanel = "DeckSelectionCanvas/DeckSelectionPanel";
std::string At(const std::string& child) { return std::string(kPanel) + "/" + child; }

BaseCoOpGameManager* Coop() { return dynamic_cast<BaseCoOpGameManager*>(GameManager::Instance()); }

// The flow controller's event, raised with the profile's selected deck.
struct Flow final : core::DeckSelectionFlow {
  core::Event<const core::DeckSelectionOffer&> event;
  void DeckSelection(const std::array<std::vector<int32_t>, 5>& units, const std::vector<int32_t>& heroes, int32_t shown,
                     int32_t avatar, const std::string& name) override {
    core::DeckSelectionOffer o;
    o.botName = name;
    o.botDeckIndex = shown;
    o.opponentAvatarIndex = avatar;
    o.selectedDeckIndex = core::User::Instance()->SelectedDeckIndex;
    o.unitIndexes = units;
    o.heroIndexes = heroes;
    event.Raise(o);
  }
  core::Event<const core::DeckSelectionOffer&>& StartDeckSelection() override { return event; }
};

// A phone's match session: it notes each posted row's wire name and
// delivers it as the network match does.
struct PhoneSession final : battle::screen::MatchRequests {
  std::vector<std::string> posted;
  void Deliver(const battle::flow::MatchCommand& command) override {
    posted.push_back(std::visit([](const auto& row) { return std::string(row.kName); }, command));
    battle::flow::DeliverCommand(battle::flow::PlayerBattleManager::Local(), command);
  }
};

// Two phones with their screens; alice (0) and bob (1) hold three decks
// each (deck d: kinds 5d to 5d + 4, hero d); bob's default deck is 2. The
// profiles select deck 1 (alice) and 2 (bob).
struct SelectionWorld {
  FlowMatch m;
  std::array<std::shared_ptr<Flow>, 2> flows;
  std::array<DeckSelectionUIManager*, 2> screens{};
  std::array<PhoneSession, 2> sessions;

  static battle::flow::MatchOptions Options() {
    battle::flow::MatchOptions o;
    o.isCoOpGamePlay = true;
    for (int i = 0; i < 15; ++i) o.unitIds.push_back(std::string("u").append(std::to_string(i)));
    o.heroIds = {"h0", "h1", "h2"};
    return o;
  }

  SelectionWorld() : m(Options()) {
    m.Start();
    for (int i = 0; i < 2; ++i) {
      m.h.OnClient(i, [&] {
        auto& rt = *platform::engine::Runtime::Current();
        flows[static_cast<size_t>(i)] = std::make_shared<Flow>();
        core::Service<core::DeckSelectionFlow>::Provide(rt, flows[static_cast<size_t>(i)]);
        auto* user = rt.CreateGameObject("User")->AddComponent<core::User>();
        user->SelectedDeckIndex = i + 1;
        for (int d = 0; d < 5; ++d)
          for (int k = 0; k < 5; ++k) user->Decks[static_cast<size_t>(d)].unitIndexes[static_cast<size_t>(k)] = d * 5 + k;
        screens[static_cast<size_t>(i)] = NewScreen(&sessions[static_cast<size_t>(i)]);
        // The phone's spawn handler gives the network manager's index.
        Coop()->networkLocalPlayerIndex = [i] { return i; };
      });
    }
    m.h.OnServer([&] {
      std::vector<battle::flow::ServerPlayer> ps(2);
      for (int p = 0; p < 2; ++p) {
        ps[p].Username = p == 0 ? "alice" : "bob";
        ps[p].UserId = p == 0 ? "u-alice" : "u-bob";
        ps[p].AvatarIndex = 3 + p;
        ps[p].DefaultDeckIndex = p == 0 ? 0 : 2;
        for (int d = 0; d < 3; ++d) {
          battle::flow::ServerPlayerDeck deck;
          for (int k = 0; k < 5; ++k) {
            deck.UnitIndexes.push_back(d * 5 + k);
            deck.UnitLevels.push_back(1);
          }
          deck.HeroIndex = d;
          ps[p].Decks.push_back(deck);
        }
        ps[p].Deck = ps[p].Decks[static_cast<size_t>(ps[p].DefaultDeckIndex)];
      }
      (void)GameManager::Instance()->SetServerPlayerData(ps, false, false);
    });
    m.Settle();
  }

  static DeckSelectionUIManager* NewScreen(battle::screen::MatchRequests* session) {
    auto* screen = platform::engine::Runtime::Current()
                       ->CreateGameObject("DeckSelectionUIManager")
                       ->AddComponent<DeckSelectionUIManager>();
    screen->session = [session] { return session; };
    screen->Build();
    return screen;
  }

  BaseCoOpGameManager* Server() { return dynamic_cast<BaseCoOpGameManager*>(m.ServerManager()); }
  // The join handshake's request to both phones to report in.
  void JoinBoth() {
    m.h.OnServer([&] {
      for (auto* c : m.players.connections) Server()->RpcClientSendReadyForDeckSelection(*c);
    });
    m.Settle();
  }
  template <class F>
  auto On(int i, F&& f) {
    return m.h.OnClient(i, std::forward<F>(f));
  }
  std::string Text(int i, const std::string& child) {
    return On(i, [&] { return TextAt(At(child)); });
  }
  bool Shown(int i) {
    return On(i, [&] { return IsShown(kPanel); });
  }
  bool Press(int i, const std::string& child) {
    return On(i, [&] { return PressButton(At(child)); });
  }
};

TEST(DeckSelectionScreenTest, TheOfferShowsThePartnersDecksAndBothReadiesStartTheMatch) {
  SelectionWorld w;
  // Each phone shows the partner's name, avatar and default deck, and its own profile deck.
  ASSERT_TRUE(w.Shown(0) && w.Shown(1));
  EXPECT_NE(w.Text(0, "PartnerName").find("bob"), std::string::npos);
  EXPECT_NE(w.Text(1, "PartnerName").find("alice"), std::string::npos);
  EXPECT_NE(w.Text(0, "PartnerAvatar").find("4"), std::string::npos);
  EXPECT_EQ(w.screens[0]->partnerDeckIndex(), 2);
  EXPECT_NE(w.Text(0, "PartnerDeck").find("10, 11, 12, 13, 14"), std::string::npos) << w.Text(0, "PartnerDeck");
  EXPECT_EQ(w.screens[1]->partnerDeckIndex(), 0);
  EXPECT_EQ(w.screens[0]->ownDeckIndex(), 1);
  EXPECT_EQ(w.Text(0, "Timer"), "");  // no countdown before both reported in

  // Both report in with their profile decks: the countdown starts on both.
  w.JoinBoth();
  EXPECT_TRUE(w.Server()->timerStarted);
  EXPECT_EQ(w.Server()->selectedDeckIndexes[0], 1);
  EXPECT_EQ(w.Server()->selectedDeckIndexes[1], 2);
  EXPECT_EQ(w.Text(0, "Timer"), "9") << "the seconds left rounded down, once a frame has run";
  w.m.h.StepFor(3.0);
  EXPECT_EQ(w.Text(0, "Timer"), "6");
  EXPECT_EQ(w.Text(1, "Timer"), "6");

  // Bob chooses his first deck and readies: alice sees both, the mark a second later.
  ASSERT_TRUE(w.Press(1, "DeckButton0"));
  w.m.Settle();
  EXPECT_EQ(w.Server()->selectedDeckIndexes[1], 0);
  EXPECT_EQ(w.screens[0]->partnerDeckIndex(), 0);
  ASSERT_TRUE(w.Press(1, "ReadyButton"));
  w.m.Settle();
  EXPECT_TRUE(w.Server()->isPlayersReady[1]);
  EXPECT_FALSE(w.screens[1]->buttonsEnabled());
  EXPECT_FALSE(w.Press(1, "DeckButton1"));
  EXPECT_FALSE(w.screens[0]->partnerReady());
  w.m.h.StepFor(1.0);
  EXPECT_TRUE(w.screens[0]->partnerReady());
  EXPECT_FALSE(w.Server()->coopGameStarted());
  // Both buttons posted their rows on the phone's session.
  EXPECT_EQ(w.sessions[1].posted, (std::vector<std::string>{"CmdUpdateDeckSelection", "CmdClientReady"}));

  // Alice readies with her profile deck: the match starts with both choices and both screens close.
  ASSERT_TRUE(w.Press(0, "ReadyButton"));
  w.m.Settle();
  ASSERT_TRUE(w.Server()->coopGameStarted());
  EXPECT_EQ(w.Server()->userBattleDeck.at(0).index, 5);
  EXPECT_EQ(w.Server()->opponentBattleDeck.at(0).index, 0);
  EXPECT_FALSE(w.Shown(0));
  EXPECT_FALSE(w.Shown(1));
}

// With the game's content the offer reads as the cards do: display names
// of the partner's five units and hero, the avatar as the card it shows.
TEST(DeckSelectionScreenTest, TheOfferNamesTheCardsAndTheAvatarByTheirDisplayNames) {
  SelectionWorld w;
  auto lobby = core::lobby::LobbyConfiguration::Parse(test_support::ReadSourceFile("data/lobby/lobby_config.json"));
  ASSERT_TRUE(lobby.ok()) << lobby.error().message;
  core::AvatarSO archer;
  archer.ID = archer.avatarIndex = 1;
  archer.avatarSpriteName = "avatar_unit_archer";
  const std::vector<core::AvatarSO> avatars{archer};
  std::array<std::vector<int32_t>, 5> decks;
  decks[0] = {0, 1, 2, 3, 4};
  w.On(0, [&] {
    // The profile keeps its decks by card id (the selected one is deck 2).
    core::User::Instance()->ConnectionDecks[1] = {"hero_summoner",
                                                  {"unit_gnomies", "unit_ice", "unit_bolt", "unit_cobra", "unit_archer"}};
    w.screens[0]->UseContentNames(lobby.value(), avatars);
    w.flows[0]->DeckSelection(decks, {0, 1, 2, 3, 4}, 0, 1, "bob");
  });
  EXPECT_EQ(w.Text(0, "PartnerDeck"), "Partner's deck 1: Fire Dragon, Archer, Cobra, Bolt, Ice\nHero: Freezer");
  EXPECT_EQ(w.Text(0, "PartnerAvatar"), "Avatar: Archer");
  EXPECT_EQ(w.Text(0, "OwnDeck"), "Your deck 2: Gnomies, Ice, Bolt, Cobra, Archer\nHero: Summoner");
}

// Ready confirms the deck the match manager holds for the player; before
// that list arrives, the profile's selected deck. The developer deck
// override replaces the cards only in STAGING and DEVELOPMENT.
TEST(DeckSelectionScreenTest, ReadyConfirmsTheProfileDeckUntilTheChoiceArrivesAndTheTestDeckOnlyInTestEnvironments) {
  SelectionWorld w;
  auto deck = [&] { return w.On(0, [&] { return w.screens[0]->DeckToConfirm(); }); };
  // Nothing synchronised yet: alice's profile selects deck 3.
  w.On(0, [] { core::User::Instance()->SelectedDeckIndex = 3; });
  EXPECT_EQ(deck().deckIndex, 3);
  EXPECT_EQ(deck().units, (std::vector<int32_t>{15, 16, 17, 18, 19}));
  EXPECT_EQ(deck().levels.size(), 5u);
  // Her choice on the server wins over the profile from then on.
  w.JoinBoth();
  ASSERT_TRUE(w.Press(0, "DeckButton2"));
  w.m.Settle();
  ASSERT_EQ(w.Server()->selectedDeckIndexes[0], 2);
  w.On(0, [] { core::User::Instance()->SelectedDeckIndex = 0; });
  EXPECT_EQ(deck().deckIndex, 2);
  EXPECT_EQ(deck().units, (std::vector<int32_t>{10, 11, 12, 13, 14}));

  auto role = std::make_shared<core::testing::FakeAppRole>();
  role->coop = true;
  w.On(0, [&] {
    auto& rt = *platform::engine::Runtime::Current();
    core::Service<core::AppRoleServices>::Provide(rt, role);
    auto* utility = rt.CreateGameObject("TestUtility")->AddComponent<core::TestUtility>();
    utility->testVariables->testUtilityEnabled = true;
    utility->testVariables->userDeckEnabled = true;
    auto& t = utility->testVariables->User_Deck;
    t.Unit1 = t.Unit2 = t.Unit3 = t.Unit4 = t.Unit5 = core::UnitName::ARCHER;
    t.hero = core::HeroName::MEDUSA;
  });
  const auto archer = static_cast<int32_t>(core::UnitName::ARCHER);
  struct Case {
    core::KZEnvironment env;
    bool overridden;
  };
  for (auto c : {Case{core::KZEnvironment::PRODUCTION, false}, Case{core::KZEnvironment::TEST, false},
                 Case{core::KZEnvironment::SERVER_TEST, false}, Case{core::KZEnvironment::STAGING, true},
                 Case{core::KZEnvironment::DEVELOPMENT, true}}) {
    role->environment = c.env;
    const auto d = deck();
    EXPECT_EQ(d.deckIndex, 2);
    const std::vector<int32_t> expected = c.overridden ? std::vector<int32_t>(5, archer) : std::vector<int32_t>{10, 11, 12, 13, 14};
    EXPECT_EQ(d.units, expected) << core::EnumToText(c.env);
    EXPECT_EQ(d.hero, c.overridden ? static_cast<int32_t>(core::HeroName::MEDUSA) : 0) << core::EnumToText(c.env);
  }
  // Ready still goes through, and the server plays its own record of the chosen deck.
  role->environment = core::KZEnvironment::STAGING;
  ASSERT_TRUE(w.Press(0, "ReadyButton"));
  w.m.Settle();
  EXPECT_TRUE(w.Server()->isPlayersReady[0]);
}

TEST(DeckSelectionScreenTest, TheCountdownShowsTheSecondsLeftRoundedDown) {
  SelectionWorld w;
  w.JoinBoth();
  w.On(0, [&] { w.screens[0]->StartTimer(3.7f); });
  EXPECT_EQ(w.Text(0, "Timer"), "3");
  w.On(0, [&] { w.screens[0]->StartTimer(0.4f); });
  EXPECT_EQ(w.Text(0, "Timer"), "0");
}

TEST(DeckSelectionScreenTest, ARejoinOfferCountsDownFromTheTimeLeftAndTheEndTakesTheButtons) {
  SelectionWorld w;
  w.JoinBoth();
  w.m.h.StepFor(4.0);
  // Bob's phone comes back with a fresh scene: no screen shown.
  w.On(1, [&] {
    platform::engine::GameObject::Destroy(&w.screens[1]->gameObject());
  });
  w.m.Settle();
  w.screens[1] = w.On(1, [&] { return SelectionWorld::NewScreen(&w.sessions[1]); });
  ASSERT_FALSE(w.Shown(1));
  // A rejoin offer with no time left opens nothing.
  w.m.h.OnServer([&] {
    w.Server()->RpcStartDeckSelectionReconnection(*w.m.players.connections[1], 0.0f, battle::flow::CoopDeckLists{},
                                                  {0, 1, 2, 3, 4}, 0, 3, "alice");
  });
  w.m.Settle();
  EXPECT_FALSE(w.Shown(1));
  // His report again: the server answers with the rejoin offer and the time left.
  w.On(1, [] { Coop()->CallOf<battle::flow::command::ReadyForDeckSelection>()(1, 0); });
  w.m.Settle();
  ASSERT_TRUE(w.Shown(1));
  EXPECT_EQ(w.Text(1, "Timer"), "5");  // 6 s left, less the frames since
  EXPECT_EQ(w.screens[1]->ownDeckIndex(), 2);      // his choice on the server
  EXPECT_EQ(w.screens[1]->partnerDeckIndex(), 1);  // alice's
  EXPECT_TRUE(w.screens[1]->buttonsEnabled());
  EXPECT_EQ(w.Server()->selectedDeckIndexes[1], 2);  // a repeated report changes no choice

  // The countdown runs out on both phones: the buttons go; the server makes
  // both ready with their choices and starts the match.
  w.m.h.StepFor(6.2);
  EXPECT_EQ(w.Text(0, "Timer"), "0");
  EXPECT_FALSE(w.screens[0]->buttonsEnabled());
  EXPECT_FALSE(w.screens[1]->buttonsEnabled());
  w.m.h.StepFor(1.5);
  ASSERT_TRUE(w.Server()->coopGameStarted());
  EXPECT_EQ(w.Server()->opponentBattleDeck.at(0).index, 10);
  EXPECT_FALSE(w.Shown(0));
}

}  // namespace
}  // namespace client
