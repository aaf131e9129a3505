// A match against the bot inside the client process: the match server runs
// on its own stepped Runtime (the bot plays player 1 there), the client
// Runtime (the window's, or a test's) joins it over the in-process loopback
// transport as player 0, and the screen reads the client's mirrored copy of
// the match. Until the match networking joins a real server, this is how the
// phone plays.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "battle/bot/bot_deck_choice.h"
#include "battle/bot/bot_match.h"
#include "battle/flow/base_game_manager.h"
#include "battle/flow/match_commands.h"
#include "battle/flow/match_scene.h"
#include "battle/flow/match_types.h"
#include "battle/flow/player_battle_manager.h"
#include "battle/screen/battle_result_panel.h"
#include "battle/screen/tutorial_data.h"
#include "battle/screen/tutorial_view.h"
#include "platform/net/connection.h"
#include "platform/net/network_behaviour.h"

namespace battle::bot {
class BotManager;
class ManagerBotPort;
class ManagerBotSetupHost;
}  // namespace battle::bot

namespace platform::net {
class LoopbackHub;
class LoopbackTransport;
class Network;
}  // namespace platform::net

namespace battle::screen {

class TutorialManager;

// What the screen reads of the session it plays in.
class SessionPort {
 public:
  virtual ~SessionPort() = default;
  // The server's index of this client's player; -1 before the join.
  virtual int LocalPlayerIndex() const = 0;
  // Round trip to the match server in milliseconds.
  virtual int PingMilliseconds() const = 0;
  // Seconds left before the match starts; 0 once it runs.
  virtual float Countdown() const = 0;
};

// The player's requests to the match server, one row of
// battle/flow/match_commands.h each; each reaches the server as the
// sender's own, which checks it against its board.
class MatchRequests {
 public:
  virtual ~MatchRequests() = default;
  // What a screen calls: `match.Post<flow::command::Merge>(fx, fy, tx, ty)`.
  template <class Row, class... Args>
  void Post(Args... args) {
    Deliver(flow::MatchCommand{Row{args...}});
  }
  // The session's delivery of a posted command.
  virtual void Deliver(const flow::MatchCommand& command) = 0;
};

// The match the battle screen shows: the client's mirrored copy of it and
// the player's requests, whether its server runs in this process or on a
// match server elsewhere.
class ShownMatch : public SessionPort, public MatchRequests {
 public:
  // The client's copy of the match; null before the manager arrives.
  virtual flow::BaseGameManager* clientManager() const = 0;
  virtual flow::MatchScene& clientScene() = 0;
  virtual const flow::MatchOptions& matchOptions() const = 0;
  virtual const bot::BotMatchContent& content() const = 0;
};

// Asset id of the player object (its `flow::PlayerBattleManager` sends the
// requests).
inline constexpr uint32_t kPlayerAsset = 0x5C7A11;

// Picture emojis of the emote panel (the player's emote deck until the
// player's collection is here).
inline constexpr int kEmoteCount = 4;

struct LocalMatchOptions {
  int32_t seed = 1;
  int arenaIndex = 0;
  // The trophies the bot's deck choice reads (the player's own deck is a
  // bot deck of the same choice until the player's collection is here).
  int32_t trophy = 0;
  // Frame length of the server's stepped clock while the set-up runs.
  float fixedDeltaTime = 0.02f;
  // The post-match survey's configuration (off unless set).
  SurveySettings survey;
  // The battle tutorial: fixed decks, the scripted steps, and the local end.
  bool tutorial = false;
  // Its script; the game's own when null.
  std::shared_ptr<const TutorialScript> tutorialScript;
  // The backend the match server reports the end to (as a match server's
  // report of a match against the bot), and the player's id it names; none:
  // the match ends without a report.
  flow::MatchBackend* backend = nullptr;
  std::string userId;
};

class LocalBotMatch : public ShownMatch {
 public:
  enum class Stage { Connecting, Spawned, DataSent, BotSetUp, Playing, Failed };

  // `client`: the Runtime the screen runs on, already bound when the match
  // is built. `screen` receives the client manager's display calls.
  LocalBotMatch(platform::engine::Runtime& client, const bot::BotMatchContent& content, LocalMatchOptions options,
                flow::MatchScreenPort* screen);
  ~LocalBotMatch() override;
  LocalBotMatch(const LocalBotMatch&) = delete;
  LocalBotMatch& operator=(const LocalBotMatch&) = delete;

  // Advances the match server by `dt` seconds and the set-up by a stage
  // when it can; call once before each client frame. Runs on the client's
  // thread (the server Runtime is bound for the step and unbound after).
  void ServerFrame(float dt);

  // Leaves the match: the networks stop and the client's match objects go
  // at the end of the client's next frame; destroy this after that frame.
  void Retire();

  Stage stage() const { return stage_; }
  const std::string& failure() const { return failure_; }
  flow::BaseGameManager* clientManager() const override;
  flow::MatchScene& clientScene() override { return *clientScene_; }
  const flow::MatchOptions& matchOptions() const override { return matchOptions_; }
  const bot::BotMatchContent& content() const override { return content_; }
  const LocalMatchOptions& options() const { return options_; }
  // The match server's manager, for tests and the summary.
  flow::BaseGameManager* serverManager() const { return serverManager_; }
  flow::MatchScene& serverScene() { return *serverScene_; }
  platform::engine::Runtime& serverRuntime() { return *server_; }
  bool finished() const { return serverManager_ && serverManager_->finished(); }

  // ---- SessionPort ----
  int LocalPlayerIndex() const override;
  int PingMilliseconds() const override;
  float Countdown() const override;

  // ---- MatchRequests ----
  // In the tutorial the script takes the rows it has a step for first.
  void Deliver(const flow::MatchCommand& command) override;

  // ---- the battle tutorial (null and no-ops outside it) ----
  TutorialManager* tutorial() const;
  // What the tutorial shows; null outside it.
  TutorialView* tutorialView() const { return tutorialView_.get(); }
  // The tutorial's start and next buttons.
  void TutorialStart();
  void TutorialNext();
  // The tutorial's end has stored its result and stopped the local server.
  bool tutorialFinished() const { return tutorialFinished_; }

 private:
  class Directory;
  void Fail(std::string why);
  void Advance();
  void StartTutorial();
  void CheckTutorialEnd();
  // Runs `fn` on the match server's Runtime (the tutorial lives there).
  template <class F>
  void OnServer(F&& fn);
  flow::PlayerBattleManager* Player() const;
  // The tutorial's handling of a posted row on the phone's own server; false
  // for a row it leaves to the player's object.
  bool InTutorial(const flow::command::Summon& c);
  bool InTutorial(const flow::command::Merge& c);
  bool InTutorial(const flow::command::UpgradeUnit& c);
  bool InTutorial(const flow::command::HeroSpell& c);
  template <class Row>
  bool InTutorial(const Row&) {
    return false;
  }

  platform::engine::Runtime& client_;
  const bot::BotMatchContent& content_;
  LocalMatchOptions options_;
  flow::MatchScreenPort* screen_;
  flow::MatchOptions matchOptions_;
  std::unique_ptr<platform::engine::Runtime> server_;
  std::unique_ptr<platform::net::LoopbackHub> hub_;
  std::unique_ptr<platform::net::LoopbackTransport> serverTransport_, clientTransport_;
  std::unique_ptr<platform::net::Network> serverNet_, clientNet_;
  std::unique_ptr<flow::MatchScene> serverScene_, clientScene_;
  std::unique_ptr<Directory> players_;
  flow::BaseGameManager* serverManager_ = nullptr;
  bot::BotMatchSetup setup_;
  std::unique_ptr<bot::ManagerBotSetupHost> setupHost_;
  // The bot's avatar is drawn from its own stream, so the match's seeded
  // draws are the same with or without an avatar list.
  platform::SeededRandom avatarRandom_;
  std::string aborted_;
  std::optional<platform::task::Task<bool>> setUp_;
  std::optional<platform::task::Task<void>> data_;
  std::unique_ptr<bot::ManagerBotPort> botPort_;
  bot::BotManager* bot_ = nullptr;
  Stage stage_ = Stage::Connecting;
  std::string failure_;
  double stageStarted_ = 0;
  std::unique_ptr<TutorialView> tutorialView_;
  platform::engine::Ref<TutorialManager> tutorial_;
  bool tutorialEndStarted_ = false, tutorialFinished_ = false;
  std::optional<flow::MatchResultValues> tutorialResult_;
};

}  // namespace battle::screen
