// The matchmaking screens on stepped time: the searching view's status dots
// and fades, the menu panel's chooser, room creation and joining by code,
// and the loading canvas's cancel button.
#include "client/matchmaking_screens.h"

#include <gtest/gtest.h>

#include "client/client_screens.h"
#include "client/loading_manager.h"
#include "menu/shell/ui_manager.h"
#include "platform/engine/runtime.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/widgets.h"

namespace client {
namespace {

namespace ui = platform::ui;

// The searching view on a loading canvas and the menu panel, with the
// matchmaking client and the switches as recorded doubles.
// With `withMenu` the panel is the main menu's, with its battle buttons.
struct Screens {
  // Builds the searching view first, then either the menu with its own panel or a bare panel. Only
  // the bare panel gets the callback that raises closed, so with the menu that count stays 0.
  explicit Screens(bool withMenu = false) {
    auto* canvas = ui::CreateUiObject("LoadingOverlay");
    canvas->AddComponent<ui::Canvas>();
    search = canvas->AddComponent<MatchMakingSearchPanel>();
    search->Build(ui::Rt(*canvas));
    // Reads the same flag that setIsCoOpGamePlay writes, so a press on a battle button also
    // decides the wording of the searching view.
    search->isCoOpGamePlay = [this] { return coop; };
    if (withMenu) {
      menu::shell::UIManager::BattleActions actions;
      actions.matchmaking = Deps();
      menu = runtime.CreateGameObject("UIManager")->AddComponent<menu::shell::UIManager>();
      menu->Build(std::move(actions));
      panel = menu->matchMakingPanel();
    } else {
      auto* root = ui::CreateUiObject("MainMenuCanvas");
      root->AddComponent<ui::Canvas>();
      panel = root->AddComponent<MatchMakingPanel>();
      panel->Initialize(ui::Rt(*root), Deps(), [this] { ++closed; });
    }
    runtime.Step(0);
  }
  // The getters read the fields when they are called, so a test can flip a switch in the middle of
  // a run. Calls to the client are recorded in order as text. The closures capture this, so a
  // Screens must not be moved.
  MatchMakingPanelDeps Deps() {
    MatchMakingPanelDeps deps;
    deps.newMatchmakingAvailable = [this] { return available; };
    deps.matchMakingConnect = [this] { calls.push_back("search"); };
    deps.friendlyMatchmakingConnect = [this](int32_t code) { calls.push_back("room " + std::to_string(code)); };
    deps.matchmakingCancel = [this] { calls.push_back("cancel"); };
    deps.friendlyPvpActive = [this] { return pvpOn; };
    deps.friendlyCoopActive = [this] { return coopOn; };
    deps.beforeMaintenance = [this] { return maintenance; };
    deps.setIsCoOpGamePlay = [this](bool on) { coop = on; };
    deps.setGameModeId = [this](const std::string& id) { gameMode = id; };
    deps.challengeEventId = [this] { return challengeEvent; };
    return deps;
  }
  // Steps in frames of 0.05 s. The small margin keeps float rounding from adding a frame: 0.25 s
  // is five steps, not six. A length between frames is rounded up, so 0.12 s becomes three steps.
  void Advance(float seconds) {
    for (float t = 0; t < seconds - 1e-4f; t += 0.05f) runtime.Step(0.05f);
  }
  // Finds a button by the end of its object path and returns null when none matches. Pressing the
  // result directly skips the checks PressButton makes, so tests use that when the press must be
  // accepted by the screen.
  ui::Button* ButtonAt(const std::string& path) {
    for (auto* b : platform::engine::Object::FindObjectsOfType<ui::Button>())
      if (ObjectPath(b->gameObject()).ends_with(path)) return b;
    return nullptr;
  }
  // Needs at least one input field to exist, since front() on an empty list is undefined.
  ui::InputField& CodeInput() {
    return *platform::engine::Object::FindObjectsOfType<ui::InputField>().front();
  }
  // Null when there is no placeholder or when it is not a Text.
  ui::Text* Placeholder() { return CodeInput().placeholder.get() ? dynamic_cast<ui::Text*>(CodeInput().placeholder.get()) : nullptr; }

  platform::engine::Runtime runtime;
  // Must stay between the runtime and what follows: members are initialised in this order, so the
  // runtime is current before the constructor body creates UI objects without naming one.
  // Destruction runs the other way, ending the scope before the runtime goes.
  platform::engine::Runtime::Scope scope{runtime};
  LoadingManager& loading = LoadingManager::Of(runtime);
  MatchMakingSearchPanel* search = nullptr;
  MatchMakingPanel* panel = nullptr;
  menu::shell::UIManager* menu = nullptr;
  bool available = true, pvpOn = true, coopOn = true, maintenance = false, coop = false;
  // event_x stands for a mode left from before. Finding it unchanged shows that a refused press
  // wrote nothing.
  std::string gameMode = "event_x", challengeEvent = "challenge";
  std::vector<std::string> calls;
  int closed = 0;
};

TEST(MatchmakingScreensTest, TheStatusTextRunsItsDotsOnATwoSecondCycleUntilReplaced) {
  Screens s;
  s.coop = true;
  s.loading.EnableMatchMakingPanel(true);
  EXPECT_TRUE(s.loading.CheckIfMatchmakingPanelIsActive());
  std::vector<std::string> seen;
  for (int i = 0; i < 5; ++i) {
    // Samples fall at 0.25, 0.75, 1.25, 1.75 and 2.25 s, the middle of each half second, so frame
    // rounding cannot move one across a change. The fifth is in the second cycle and has no dots
    // again.
    s.Advance(i == 0 ? 0.25f : 0.5f);
    seen.push_back(s.search->statusText());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"Looking for partner", "Looking for partner.", "Looking for partner..",
                                            "Looking for partner...", "Looking for partner"}));
  s.search->SetMatchmakingSearchPanelText("Match found");
  // Counted from the new text, 0.75 s lies in the second half second, which is the one-dot step.
  s.Advance(0.75f);
  EXPECT_EQ(s.search->statusText(), "Match found.");
  // The info shape's status line is the same label.
  s.loading.OpenReconnectionAndInfoPanel(InfoState::Reconnect);
  EXPECT_EQ(s.search->statusText(), "Reconnecting");
  s.loading.EnableMatchMakingPanel(false);
  // A cycle still running would have added dots within this second.
  s.Advance(1.0f);
  EXPECT_EQ(s.search->statusText(), "Reconnecting");  // stopped with the view
}

// The cancel click decides how the close runs. Without it the panel closes inside the call; with
// it the close waits for the fade, and the closed count rises only when that ends.
TEST(MatchmakingScreensTest, ClosingAfterACancelFadesOutBeforeThePanelClosesOtherwiseAtOnce) {
  Screens s;
  s.panel->OpenMatchMakingPanel();
  s.loading.EnableMatchMakingPanel(true);
  s.panel->CloseMatchMakingSearchPanel();
  EXPECT_EQ(s.closed, 1);  // no cancel click: at once
  EXPECT_FALSE(s.loading.matchMakingParent);

  s.panel->OpenMatchMakingPanel();
  s.loading.EnableMatchMakingPanel(true);
  s.Advance(0.3f);
  ASSERT_TRUE(s.ButtonAt("MatchmakingArea/CancelButton"));
  s.ButtonAt("MatchmakingArea/CancelButton")->Press();
  EXPECT_TRUE(s.loading.isCancelButtonClicked);
  EXPECT_EQ(s.calls, std::vector<std::string>{"cancel"});
  s.panel->CloseMatchMakingSearchPanel();  // what the client's cancel ends in
  EXPECT_EQ(s.closed, 1);
  EXPECT_TRUE(s.search->fading());
  // The fade has run 0.2 s here and 0.3 s after the next advance, so its end at 0.25 s lies
  // between the two checks.
  s.Advance(0.2f);
  EXPECT_EQ(s.closed, 1);
  s.Advance(0.1f);  // the first image's fade ends at 0.25 s
  EXPECT_EQ(s.closed, 2);
  // The click is forgotten along with the canvas, so it cannot turn a later close into a fading
  // one.
  EXPECT_FALSE(s.loading.isCancelButtonClicked);
  EXPECT_FALSE(s.loading.loadingCanvas);
}

// When the chooser may not open, the panel closes itself at once and the count is 1. One friendly
// switch is enough to open it; maintenance overrides both.
TEST(MatchmakingScreensTest, TheChooserOpensOnlyWithAFriendlySwitchOnAndNoMaintenance) {
  struct Case {
    const char* name;
    bool pvp, coop, maintenance, opens;
  };
  for (const Case& c : {Case{"both on", true, true, false, true}, Case{"pvp only", true, false, false, true},
                        Case{"both off", false, false, false, false}, Case{"maintenance", true, true, true, false}}) {
    SCOPED_TRACE(c.name);
    Screens s;
    s.pvpOn = c.pvp;
    s.coopOn = c.coop;
    s.maintenance = c.maintenance;
    s.panel->OpenMatchMakingPanel();
    // Gives the opening animation time to finish, so that the scale read below is the full 1.
    s.Advance(0.25f);
    EXPECT_EQ(IsShown("MatchMakingPanel/BattleModePanel"), c.opens);
    EXPECT_EQ(s.closed, c.opens ? 0 : 1);
    if (!c.opens) continue;
    EXPECT_FLOAT_EQ(s.ButtonAt("BattleModePanel/PvpButton")->gameObject().transform().parent()->localScale().x, 1.0f);
    // With pvp alone the co-op button is still there but greyed.
    EXPECT_EQ(s.ButtonAt("BattleModePanel/CoopButton")->interactable(), c.coop);
  }
}

TEST(MatchmakingScreensTest, AFriendlyRoomIsCreatedOnlyWhenNoSearchRunsAndShowsItsCode) {
  Screens s;
  s.coop = true;
  s.panel->OpenMatchMakingPanel();
  s.coopOn = false;  // switched off since the chooser opened
  // The button was enabled when the chooser opened, so the press goes through. The switch is read
  // again at that moment, and finding it off greys the button and keeps the friendly panel closed.
  s.ButtonAt("BattleModePanel/CoopButton")->Press();
  EXPECT_FALSE(s.ButtonAt("BattleModePanel/CoopButton")->interactable());
  EXPECT_FALSE(IsShown("MatchMakingPanel/FriendlyModePanel"));
  ASSERT_TRUE(PressButton("BattleModePanel/PvpButton"));
  // Choosing pvp overwrites the co-op flag set at the start and clears the event id, so a friendly
  // room does not inherit the last match's kind.
  EXPECT_FALSE(s.coop);
  EXPECT_EQ(s.gameMode, "");
  EXPECT_TRUE(IsShown("MatchMakingPanel/FriendlyModePanel"));

  s.available = false;  // a search still runs
  ASSERT_TRUE(PressButton("FriendlyModePanel/CreateRoomButton"));
  // The buttons accept these presses, but the panel neither calls the client nor moves on while a
  // search is running.
  ASSERT_TRUE(PressButton("FriendlyModePanel/JoinButton"));
  EXPECT_TRUE(s.calls.empty());
  EXPECT_TRUE(IsShown("MatchMakingPanel/FriendlyModePanel"));

  s.available = true;
  ASSERT_TRUE(PressButton("FriendlyModePanel/CreateRoomButton"));
  // Code 0 asks for a new room; joining sends the typed number through the same call.
  EXPECT_EQ(s.calls, std::vector<std::string>{"room 0"});
  EXPECT_EQ(TextAt("FriendlyCreatePanel/MatchCodeText"), "Creating...");
  // Built from the runtime alone: the requests find the open panel themselves, as the matchmaking
  // client's answers must.
  MatchmakingScreenRequests requests(s.runtime);
  ASSERT_TRUE(requests.MainMenuExists());
  requests.FriendlyBattleCode(40213);
  EXPECT_EQ(TextAt("FriendlyCreatePanel/MatchCodeText"), "40213");
  ASSERT_TRUE(PressButton("FriendlyCreatePanel/CancelButton"));
  EXPECT_EQ(s.calls.back(), "cancel");
}

// Connect is blocked from the moment a code is sent. The refusal unblocks it, empties the input
// and puts a red message in the placeholder.
TEST(MatchmakingScreensTest, JoiningSendsTheTypedCodeOnceUntilTheServiceRefusesIt) {
  Screens s;
  s.panel->OpenMatchMakingPanel();
  ASSERT_TRUE(PressButton("BattleModePanel/PvpButton"));
  ASSERT_TRUE(PressButton("FriendlyModePanel/JoinButton"));
  EXPECT_EQ(s.Placeholder()->text(), "ENTER CODE!");
  s.CodeInput().SetText("40213");
  ASSERT_TRUE(PressButton("FriendlyJoinPanel/ConnectButton"));
  EXPECT_EQ(s.calls, std::vector<std::string>{"room 40213"});
  EXPECT_FALSE(PressButton("FriendlyJoinPanel/ConnectButton"));  // waits for the answer
  MatchmakingScreenRequests(s.runtime).SetFriendlyJoinMessage();
  EXPECT_EQ(s.Placeholder()->text(), "Invalid Code");
  EXPECT_GT(s.Placeholder()->color().r, 0.8f);
  EXPECT_LT(s.Placeholder()->color().g, 0.3f);
  EXPECT_EQ(s.CodeInput().text(), "");
  // A code past 32 bits sends nothing.
  s.CodeInput().SetText("2147483648");
  ASSERT_TRUE(PressButton("FriendlyJoinPanel/ConnectButton"));
  // 2147483648 is one more than an int32_t holds. The press is accepted, but the calls still
  // contain just the first code.
  EXPECT_EQ(s.calls.size(), 1u);
  ASSERT_TRUE(PressButton("FriendlyJoinPanel/CloseButton"));
  EXPECT_EQ(s.calls.back(), "cancel");
}

// The whole text must be digits: a letter after them, a space before them, a hex prefix or an
// empty text gives no code. 2147483647 is the largest accepted value.
TEST(MatchmakingScreensTest, ARoomCodeIsADecimal32BitInteger) {
  struct Case {
    std::string text;
    std::optional<int32_t> code;
  };
  for (const Case& c : {Case{"7", 7}, Case{"2147483647", 2147483647}, Case{"2147483648", std::nullopt},
                        Case{"", std::nullopt}, Case{"12a", std::nullopt}, Case{" 12", std::nullopt},
                        Case{"0x10", std::nullopt}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(MatchMakingPanel::ParseRoomCode(c.text), c.code);
  }
}

// The same requests object greys the cancel button, enables it again, changes the status text and
// closes the view, with no reference to the screens passed to it.
TEST(MatchmakingScreensTest, TheClientsRequestsGreyTheCancelButtonAndShowTheMatchFound) {
  Screens s;
  MatchmakingScreenRequests requests(s.runtime);
  s.loading.EnableMatchMakingPanel(true);
  requests.DisableMatchmakingCancelButton();
  EXPECT_FALSE(PressButton("MatchmakingArea/CancelButton"));
  requests.SetMatchmakingSearchButtonActive(true);
  EXPECT_TRUE(PressButton("MatchmakingArea/CancelButton"));
  requests.ShowMatchFound();
  EXPECT_EQ(s.search->statusText(), "Match found");
  EXPECT_TRUE(requests.CheckIfMatchmakingPanelIsActive());
  requests.CloseMatchMakingSearchPanel();
  EXPECT_FALSE(requests.CheckIfMatchmakingPanelIsActive());
}

TEST(MatchmakingScreensTest, TheMenusBattleButtonsSetTheMatchKindAndStartOneSearch) {
  struct Case {
    const char* button;
    bool coop;
    std::string gameMode;
  };
  // (RANDOM DECK opens its event's panel instead: the panel's own battle button searches.)
  for (const Case& c : {Case{"PvpButton", false, ""}, Case{"CoopButton", true, ""},
                        Case{"EventsKravoButton", false, "challenge"}}) {
    SCOPED_TRACE(c.button);
    Screens s(true);
    const std::string path = std::string("BattlePage/") + c.button;
    s.menu->ActivateMainMenuCanvas("");
    // Enables all four battle buttons through member pointers, so that a press in the cases below
    // is not refused for a dim button.
    for (auto enable : {&menu::shell::UIManager::EnablePvpButton, &menu::shell::UIManager::EnableCoopButton,
                        &menu::shell::UIManager::EnableRandomKravoButton,
                        &menu::shell::UIManager::EnableEventsKravoButton})
      (s.menu->*enable)(true);
    // Starts from the opposite of the expected kind, so the later check passes only if the press
    // wrote it.
    s.coop = !c.coop;
    // A running search, or an event button with no event running, starts nothing.
    s.available = false;
    ASSERT_TRUE(PressButton(path));
    s.available = true;
    // The event id is read at the press: empty, it starts nothing even though matchmaking is
    // available. The id is then put back for the real search.
    if (c.gameMode == "challenge") {
      s.challengeEvent.clear();
      ASSERT_TRUE(PressButton(path));
      s.challengeEvent = "challenge";
    }
    EXPECT_TRUE(s.calls.empty());
    EXPECT_EQ(s.gameMode, "event_x");

    // Leaves the state of an earlier cancelled search behind, with the cancel button greyed and
    // its click remembered. The new search must reset both, or its own cancel could not be pressed
    // and its close would fade.
    s.panel->SetMatchmakingCancelButton(false);
    s.loading.isCancelButtonClicked = true;
    ASSERT_TRUE(PressButton(path));
    EXPECT_EQ(s.calls, std::vector<std::string>{"search"});
    EXPECT_EQ(s.coop, c.coop);
    EXPECT_EQ(s.gameMode, c.gameMode);
    EXPECT_TRUE(s.loading.CheckIfMatchmakingPanelIsActive());
    EXPECT_FALSE(s.loading.isCancelButtonClicked);
    // A step of no time lets the view write its status line before it is read, without moving the
    // dots on.
    s.runtime.Step(0);
    EXPECT_EQ(s.search->statusText(), c.coop ? "Looking for partner" : "Looking for battle");
    EXPECT_TRUE(PressButton("MatchmakingArea/CancelButton"));
  }
}

}  // namespace
}  // namespace client
