// The journey a scripted phone makes through the flow (--autoplay): taps
// through the panels by widget path, one action a frame at most, visits
// every page and popup of the menu in a set order and plays its matches
// with the scripted player. Its member functions live in the flow_*.cpp
// file of the feature they visit; the order of the menu's visits is the
// table in flow_client.cpp.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "apps/client/flow_chests.h"
#include "apps/client/flow_claims.h"
#include "apps/client/flow_events.h"
#include "apps/client/flow_hunt.h"
#include "apps/client/flow_journey.h"
#include "apps/client/flow_login.h"
#include "apps/client/flow_menu_tutorial.h"
#include "apps/client/flow_pages.h"
#include "apps/client/flow_players.h"
#include "apps/client/flow_shop.h"
#include "apps/client/flow_themed.h"
#include "apps/client/flow_zero_to_hero.h"
#include "client/client_screens.h"
#include "meta/liveops/pass_manager.h"

namespace client {
class ClientApp;
}
namespace battle::screen {
class ShownMatch;
}

namespace apps::client::journey {

class Autoplay {
 public:
  // How the menu starts each match.
  enum class Start { BattleButton, Coop, Invite, AcceptInvitation };

  // `serverGone`: the match server's connection is down (or there is no
  // server match); `shot` writes a picture of the last frame by name.
  struct Result {
    double holdSeconds = 0;
    std::function<bool()> serverGone;
    std::function<void(const std::string& name)> shot;
    // How many adverts the ad SDK has shown so far.
    std::function<size_t()> advertsShown;
    bool watchAds = false;
    // The journey's matches that are an event's ("random-deck": from its
    // panel after the draft; "challenge": from the run entered on the events
    // page; both: the challenge's first, the random deck's last), surrendered once they play unless
    // `noSurrender`. A "challenge" journey with no match to play shows the
    // run's panel and ends.
    std::set<std::string> eventMatches;
    bool noSurrender = false;
    // `shot` writes its pictures somewhere (--shots): only then are the
    // pictures a popup covered taken again.
    bool picturesKept = false;
    // The journey's match played from the CO-OP button (its index among the
    // matches; -1: none beyond what `start` says).
    int coopMatch = -1;
    // With "random-deck": how many of the journey's last matches the run
    // plays (its losses end it after as many).
    int randomDeckMatches = 1;
  };

  Autoplay(::client::ClientApp& app, int matches, Start start, Clock::time_point launch,
           std::function<battle::screen::ShownMatch*()> serverMatch, Result result)
      : app_(app),
        matches_(matches),
        start_(start),
        launch_(launch),
        serverMatch_(std::move(serverMatch)),
        result_(std::move(result)) {
    eventsVisit_.playMatch = result_.eventMatches.count("challenge") && matches_ > 0;
  }

  // Returns an exit code once the journey is over.
  std::optional<int> Frame(int scene);

 private:
  // The journey's steps on the menu, first to last (flow_client.cpp): each
  // frame the first step whose turn it is and whose visit takes the frame
  // has it; when none does, the menu starts the next match.
  enum class When {
    Always,         // every menu frame
    AfterMatches,   // the journey's matches played, no challenge panel owed
    BeforeMatches,  // otherwise
    ToPlay,         // a match still to play
    Pictures,       // a match still to play, the pictures kept (--shots)
  };
  struct JourneyStep {
    const char* name;  // where a stall says the journey waited; null: not said
    When when;
    bool (*visit)(Autoplay&);  // true while it takes the frame
  };
  static const std::vector<JourneyStep>& Journey();
  // Fails the journey at `step`, with what was seen and the last refused tap.
  static void Fail(const std::string& step, const std::string& seen);

  // Every frame: the phone's answers, the arrival's lines, the match's scene (flow_autoplay.cpp).
  bool ResultHeld(double now);
  // Whether this match's result panel is held: only the journey's first match's is.
  bool Holding() const { return result_.holdSeconds > 0 && played_ == 0; }
  void AdvertFrame();
  static std::string DeckPictures(const std::string& panel);
  void DeckSelectionFrame();
  void EventMatchStarted(const std::string& eventId);
  std::string EventMatchName() const;
  void SurrenderFrame(const battle::screen::ShownMatch* match);
  void EventMatchLine();
  void InvitationAnswerFrame();

  // The battle page's buttons and what covers the menu at arrival (flow_battle_page.cpp).
  bool ArrivalPanelsFrame();
  bool CareerVisit();
  bool TrophyRoadVisit();
  bool VisitQuests();
  bool BattlePageVisit();
  bool EmojiTabFrame();
  void MenuLayoutVisit();

  // The season pass and the pictures a queued popup covered (flow_season_pass.cpp).
  void SeasonPassPicture();
  bool SeasonPassVisit();
  bool RetakenPicturesFrame();

  // The deck page and the card panel (flow_deck_page.cpp).
  bool DeckPageFrame();
  void CardPanelVisit();
  static std::string CardCopies();
  static bool CopiesFull(const std::string& tile);
  static std::string UpgradableTile();
  static std::string UpgradableCollectionTile();
  static std::string FirstCollectionTile();

  // The random-deck event's panel (flow_random_deck.cpp).
  bool RandomDeckVisit();
  // The random deck's panel that the arrival after its match reopens over
  // the bar, closed by its X as a player does before tapping the bar.
  bool RandomDeckReopenedFrame();

  // The settings hub, profile, language choice and mail (flow_settings.cpp).
  void LanguageChoiceVisit();
  bool SettingsVisit();
  void MailVisitFrame();

  // Popups that cover the menu (flow_popups.cpp).
  bool QueuedPopupsFrame();
  bool EventPanelDue();
  bool RewardPopupsVisit();

  // The leaderboard and the mini tournament (flow_boards.cpp).
  bool LeaderboardVisit();
  bool TournamentVisit();

  // The menu's frame: the journey's steps walked, then the next match started.
  void MenuFrame();
  // The steps that are no single visit's frame (flow_autoplay.cpp).
  bool StripFrame();
  bool ThemedStartedFrame();
  bool HuntStartedFrame();
  void MatchStartFrame();
  void Waiting(const char* where) { gWaitingIn = where; }
  // Once per run: the events page, a challenge's panel and a run entered
  // with its deck saved, then back to the battle page.
  bool EventsPageVisit() { return eventsVisit_.Frame(Step, result_.shot); }
  // A challenge journey with no match to play ends once the run's panel has shown.
  bool ChallengePanelPending() const {
    return result_.eventMatches.count("challenge") && matches_ == 0 && !eventsVisit_.done();
  }
  // Whether the journey is all done: back in the menu after its matches with every visit over.
  bool Finished() const;

  ::client::ClientApp& app_;
  int matches_;
  Start start_;
  bool invitationSent_ = false;
  std::string invited_;
  Clock::time_point launch_, reloadStart_;
  std::function<battle::screen::ShownMatch*()> serverMatch_;
  Result result_;
  apps::client::EventsPageVisitor eventsVisit_;
  LoginRewardsVisitor loginVisit_;
  ZeroToHeroVisitor zeroToHeroVisit_;
  apps::client::TreasureHuntVisitor huntVisit_;
  ShopPageVisitor shopVisit_;
  ChestSlotVisitor chestVisit_;
  PagesVisitor pagesVisit_;
  bool themedStarted_ = false;
  QuestClaimVisitor questClaim_;
  apps::client::ThemedEventVisitor themedVisit_;
  bool resultSeen_ = false, deckShot_ = false;
  // The settings hub's MUSIC switch turned off; then seen off in the match
  // and in the menu after it.
  enum class Music { On, Off, SeenInMatch, Seen } music_ = Music::On;
  void MusicInMatchFrame();
  // True while it looks (the settings hub opened, its switch read, closed).
  bool MusicAfterMatchVisit();
  ::client::StepClock musicClock_;
  double goneAt_ = -1;
  ScriptedPlayer player_;
  int played_ = 0, menuLoadsSeen_ = 0, restartsSeen_ = 0;
  size_t advertsSeen_ = 0;
  bool chestAdPressed_ = false;
  bool adPressed_ = false;
  enum class EmojiTab { NotSeen, Open, Seen } emojiTab_ = EmojiTab::NotSeen;
  ::client::StepClock emojiClock_, stripClock_;
  enum class Visit { NotSeen, Open, Chest, CoopAd, Seen };
  // The grant popups' taps since one opened, and the frames since the last tap.
  int rewardTaps_ = 0;
  ::client::StepClock rewardClock_;
  bool rewardSeen_ = false;
  Visit career_ = Visit::NotSeen;
  Visit trophyRoad_ = Visit::NotSeen;
  enum class Tournament { NotSeen, Open, Closing, Seen } tournament_ = Tournament::NotSeen;
  ::client::StepClock tournamentClock_;
  std::string tournamentPlace_;
  ::client::StepClock careerClock_;
  ::client::StepClock trophyRoadClock_, arrivalRoadClock_, queuedPopupClock_, eventPanelClock_;
  // The event panel a close was tapped on, until it has gone.
  std::string closingPanel_;
  // The menu loads whose after-match event panel has shown (or was waited out), and was waited for.
  int eventPanelLoad_ = 0, eventPanelDueLoad_ = 0;
  ::client::StepClock eventPanelDueClock_;
  enum class BoardVisit { NotSeen, Road, Board, Profile, Close, Seen };
  BoardVisit board_ = BoardVisit::NotSeen;
  bool boardClosed_ = false;
  ::client::StepClock boardClock_;
  enum class CardPanel { NotSeen, ToDeck, Dropdown, Opening, Upgrading, Closing, Leaving, Seen } cardPanel_ =
      CardPanel::NotSeen;
  bool upgradeWanted_ = true, huntStarted_ = false;
  MenuTutorialVisitor menuTutorial_;
  enum class RandomDeck { NotSeen, Entry, Opening, Joining, Drafting, Battle, Leaving, Seen } randomDeck_ = RandomDeck::NotSeen;
  enum class EventMatch { None, Started, Played, Reported } eventMatch_ = EventMatch::None;
  std::string eventMatchId_;
  // The run's wins and losses before its match, for the recorded step's change.
  std::pair<int32_t, int32_t> eventRecordBefore_;
  std::pair<int32_t, int32_t> EventRecord() const;
  bool surrendered_ = false, matchDeckShown_ = false;
  ::client::StepClock randomDeckClock_, randomDeckReopenedClock_;
  int randomDeckPicks_ = 0, randomDeckPlayed_ = 0;
  bool randomDeckShot_ = false;
  // The run's losses ended it: its panel, when the arrival reopens it, is
  // seen to offer no further match.
  enum class RunEnd { Running, Ended, Seen } runEnd_ = RunEnd::Running;
  void RunEndFrame();
  // The panel the arrival after the random deck's match reopened: its X not
  // yet tapped, tapped, or given up on (its failure reported once).
  enum class ReopenedPanel { None, Closed, GaveUp } reopenedPanel_ = ReopenedPanel::None;
  Clock::time_point randomDeckStart_;
  ::client::StepClock cardPanelClock_;
  std::string cardLevel_, cardCopies_;
  int32_t cardGold_ = 0;
  bool returnPressed_ = false;
  enum class QuestVisit { NotSeen, Open, Career, Seen } questVisit_ = QuestVisit::NotSeen;
  ::client::StepClock questClock_;
  enum class SeasonPassTab { NotSeen, Open, Claiming, BuyPanel, Closing, Seen } seasonPass_ = SeasonPassTab::NotSeen;
  meta::liveops::QueuedReward seasonPassClaim_;
  ::client::StepClock seasonPassClock_;
  enum class DeckPage { NotSeen, Open, Sorted, Emotes, Leave, Seen } deckPage_ = DeckPage::NotSeen;
  int deckPageLoad_ = -1;
  ::client::StepClock deckPageClock_;
  bool deckChanged_ = false;
  enum class MailVisit { NotSeen, Open, Reading, Claiming, Closing, News, Knowledge, KnowledgeClaim, Leaving, Done };
  MailVisit mailVisit_ = MailVisit::NotSeen;
  ::client::StepClock knowledgeClock_, mailClock_;
  bool languageSeen_ = false;
  Visit battlePage_ = Visit::NotSeen;
  ::client::StepClock battlePageClock_;
  enum class Picture { None, Owed, Settling, Taken };
  Picture battlePicture_ = Picture::None;
  ::client::StepClock battlePictureClock_;
  Picture questPicture_ = Picture::None;
  ::client::StepClock questPictureClock_;
  bool careerPictureOwed_ = false, careerPictureTaking_ = false;
  Picture passPicture_ = Picture::None;
  ::client::StepClock passPictureClock_;
  enum class SettingsStep { NotSeen, Hub, Profile, Naming, Levels, Claiming, Done };
  SettingsStep settingsStep_ = SettingsStep::NotSeen;
  ::client::StepClock settingsClock_;
  int32_t claimedLevel_ = 0;
  // The balances before the claim under way (the mail, knowledge, level road and season pass claims).
  Balances claimFrom_;
  bool inMenu_ = false, forceUpdateSeen_ = false, maintenanceSeen_ = false;
  bool deckShown_ = false, deckChosen_ = false, countUpStarted_ = false;
  // The co-op match's clock and lives as the screen shows them: the clock's
  // first reading once the deck is chosen, then once it has moved.
  std::string coopClockFirst_;
  bool coopClockSeen_ = false;
  void CoopClockFrame();
  std::string banner_;
};

}  // namespace apps::client::journey
