// The phone client's whole flow as a desktop program: boot, licence, login
// options, sign-in, a new player's first tutorial match, the main menu, a match from the menu's battle or co-op button (a
// search and a match server, or the bot on this device) on the battle
// screen, the result, the reload and the menu again; every recovery runs as on the phone (restarts through the boot
// scene, the error popup, the forced-update and maintenance panels).
#pragma once

#include <string>

namespace apps::client {

struct FlowClientArgs {
  bool headless = false;
  int width = 540, height = 960;
  std::string data;        // the game's data folder
  std::string backend;     // the backend's address; empty: a local backend embedded in this process
  std::string playerData;  // the player's data (settings, credentials, configuration cache)
  std::string social;      // the social service's address ("ws://127.0.0.1:5200/social"); empty: none
  // The matchmaking service's address ("ws://127.0.0.1:5100/matchmaking"): the
  // battle button searches there and plays on the match server it names.
  // Empty: the battle button plays against the bot on this device.
  std::string matchmaking;
  // Taps through the panels by widget path and plays `matches` matches,
  // printing each step; exits 0 once back in the menu after the last one.
  bool autoplay = false;
  int matches = 1;
  // With autoplay and a social service, each match is a friendly battle by
  // invitation instead of the battle button's search: `invite` opens the
  // friend list and invites the first friend who can take it (PvP);
  // `acceptInvitation` waits on the menu for an invitation and accepts it.
  bool invite = false, acceptInvitation = false;
  // A new player plays the first tutorial match against the bot on this
  // device before the menu (the root object's tutorial switch); with
  // autoplay a scripted player plays it.
  bool tutorial = true;
  // With autoplay: each match is a co-op search (the menu's CO-OP button);
  // the deck selection takes the second deck and readies.
  // In the window (no autoplay): the menu's CO-OP button is pressed for the
  // player once the menu first shows, so the journey's match is a co-op one.
  bool coop = false;
  // With autoplay: the first match's result panel stays open until the match server has
  // gone and then this many clock seconds more (0: closed at once), with
  // nothing pressed; the journey ends with 1 unless the result panel is still
  // what shows (an error popup over it fails at once).
  double holdResultSeconds = 0;
  // With autoplay: where a match-end advert is offered, its button is
  // pressed (in the window the advert is closed once its reward is earned).
  bool watchAds = false;
  // With autoplay and matchmaking: the journey's match is an event's,
  // surrendered once it plays ("random-deck": from its panel after the
  // draft; "challenge": the run entered on the events page); the next menu
  // prints the run the backend recorded. Empty: the battle button's match.
  // "challenge" with no match to play (matches 0) opens the run's panel on
  // the events page, prints what it shows and ends there.
  std::string eventMatch;
  // With eventMatch: the event's match is played out by the scripted player
  // instead of surrendered.
  bool noSurrender = false;
  // With autoplay and matchmaking: after the battle button's matches, a
  // co-op match (its clock and lives read) and a random-deck run played to
  // its end, each of its matches surrendered until the run's losses end it.
  bool everyMode = false;
  // The player the journey starts from: "new" (data/backend/player.json) or
  // "seasoned" (data/backend/seasoned_player.json: the embedded backend seeds
  // new accounts from it; an outside backend is started with it). With
  // autoplay and matchmaking a seasoned journey plays the challenge run's
  // match first and the random deck's last (each surrendered, both counted
  // among its matches), the battle button's between them.
  std::string player = "new";
  // With autoplay: pictures (PNG) of the co-op deck offer once its countdown
  // runs ("deck_selection.png") and of the result panel at the end of its
  // hold ("result.png") are written to this folder.
  std::string shotsFolder;
  // The remote asset sets come from a local content server made from `data`
  // in `contentFolder` (empty: <playerData>/remote_content); the flow's menu
  // loads download them after sign-in. Off: no content server, the built-in
  // placeholder art stays.
  bool remoteContent = true;
  std::string contentFolder;
  bool stepped = false;    // the stepped clock (frames of 1/60 s) instead of the real one
  double timeoutSeconds = 0;  // of clock time; 0: none
  int32_t seed = 1;
  bool printReports = false;  // print every analytics and SDK event
  // The store's install referrer of this install; empty: the device has no
  // store service and it answers with an error.
  std::string installReferrer;
  std::string applicationId = "com.mergetd.gametest";
  std::string productionApplicationId = "com.mergetd.game";
};

// 0: done (autoplay) or the window closed; 1: a start-up failure or the
// time ran out; 4: parked on the forced-update panel (autoplay).
int RunFlowClient(const FlowClientArgs& args);

}  // namespace apps::client
