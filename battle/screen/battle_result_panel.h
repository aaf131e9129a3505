// The end screen of a match: the result page (victory, defeat or the co-op
// wave reached, both players with trophies and win rates, the rewards and
// the deck row ranked by damage) and the statistics page (each player's
// five units with damage and kill bars against the best unit of either
// player, totals and heroes), over a dimming layer with the button row.
// Closing it hands over to the post-match survey when one is due, or
// straight to the battle's completion.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/flow/match_types.h"
#include "core/assets/art_records.h"
#include "core/lobby/reward_sections.h"
#include "platform/base/math.h"
#include "platform/tween/tween.h"

namespace core {
class AnalyticsServices;
class ChestInfoView;
class User;
}  // namespace core
namespace core::lobby {
class LobbyConfiguration;
}
namespace platform::engine {
class GameObject;
}
namespace platform::ui {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace platform::ui

namespace battle::flow {
class TotalUnitDamageCalculator;
}

namespace battle::screen {

// ---- the result page's texts ----

struct ResultInputs {
  bool isPvp = true;
  bool win = false;
  int trophyGain = 0;
  int tokenChange = 0;
  float winRate = 0;
  int coopWaves = 0;
  bool tutorial = false;
  bool friendly = false;
};

struct ResultTexts {
  std::string result;        // "VICTORY!", "DEFEAT!" or "100 WAVES!"
  bool winIcon = false;
  std::string trophyChange;  // "+25" or "-12"
  bool trophyWinSprite = false;
  bool showTrophyRow = false;
  bool showTokenRow = false;
  bool ownPanelBlue = true, otherPanelBlue = false;
  std::string userWinRate;  // "%" then the rate
};
ResultTexts MakeResultTexts(const ResultInputs& in);

// Deck position shown in each rank slot: slot 0 the most damage, equal
// damages in deck order.
std::array<int, 5> RankByDamage(const std::array<int, 5>& damages);
// A bar's share of the best value; 0 when the best is 0.
float BarShare(int value, int best);

// The gold (or gem) icon for an amount.
std::string CurrencyIcon(bool isGold, int amount);

// A passive event of the lobby configuration with the player's progress.
struct PassiveEvent {
  static constexpr int32_t GoldRush = core::lobby::PassiveEventLobbyData::GoldRush;
  int32_t eventType = 0;
  int64_t eventStartDate = 0, eventEndDate = 0;  // UTC epoch milliseconds
  int32_t eventThreshold = 0;
  int32_t currentAmount = 0;  // the player's amount in that event
};
// The configuration's passive events with the player's amount in each (0
// without a player or without progress in that event).
std::vector<PassiveEvent> PassiveEventsWithProgress(
    const std::map<std::string, core::lobby::PassiveEventLobbyData>& events, const core::User* user);
// A gold rush runs now (strictly inside its dates) and the player is still
// below its threshold.
bool GoldRushRunning(const std::vector<PassiveEvent>& events, int64_t nowMs);

// The picture of the first avatar record of that id; empty when none.
std::string AvatarIconByID(const std::vector<core::AvatarSO>& avatars, int32_t id);

// ---- the post-match survey ----

struct SurveySettings {
  bool active = false;  // the configuration's survey switch
  int minTrophy = 0, maxTrophy = 0;
};
struct SurveyContext {
  SurveySettings settings;
  bool coop = false, friendly = false;
  std::string gameModeId;
  int trophy = 0;
  bool win = false;
  int winStreak = 0, loseStreak = 0;
};
bool SurveyDue(const SurveyContext& c);

// One answer of the survey: its icons show whether it is picked.
struct SurveyAnswer {
  platform::ui::Text* answerText = nullptr;
  platform::engine::GameObject* buttonPositiveIcon = nullptr;
  platform::engine::GameObject* buttonDefaultIcon = nullptr;
  platform::ui::Button* answerButton = nullptr;
  // Replaces every click handler of the answer's button.
  void AddListener(std::function<void()> buttonAction);
  void ToggleIcon(bool active);
};

class PostBattleSurvey {
 public:
  platform::engine::GameObject* surveyPopUp = nullptr;
  platform::ui::Image* negativeSpace = nullptr;
  platform::ui::Button *sendButton = nullptr, *skipButton = nullptr, *closeButton = nullptr;
  std::vector<SurveyAnswer> surveyAnswers;
  platform::engine::GameObject* emptyQuestionError = nullptr;
  int currentAnswer = -1;
  std::map<std::string, std::string> propertyDictionary;
  // Where the event goes (none: it is only logged), the match's id, and
  // what follows the survey.
  core::AnalyticsServices* analytics = nullptr;
  std::string matchId;
  std::function<void()> battleCompleted;

  // Binds each answer's button to picking it.
  void BindAnswers();
  void OpenSurveyPopUp();
  void ToggleSurveyAnswer(int index);
  void SendSurvey();
  void CloseSurveyPopUp();
  void DisableButtons();
  int eventsSent() const { return eventsSent_; }

 private:
  void Send(const std::string& response);
  int eventsSent_ = 0;
};

// ---- the panel ----

class BattleResultPanel {
 public:
  // How long taps are ignored once the buttons have shown.
  static constexpr float kTapGuardSeconds = 0.5f;
  // What the panel reads besides the call's arguments.
  struct Context {
    const flow::TotalUnitDamageCalculator* statistics = nullptr;
    const core::lobby::LobbyConfiguration* lobby = nullptr;
    std::vector<flow::BattleDeckElement> decks[2];
    flow::BattleDeckElement heroes[2];
    std::string userName, opponentName;
    int userTrophy = 0;
    bool tutorial = false, friendly = false, coop = false;
    std::string gameModeId;
    SurveyContext survey;
    // Avatars: the records, the player's own avatar and the other's.
    std::vector<core::AvatarSO> avatars;
    int32_t userAvatarIndex = 0, opponentAvatarID = 0;
    // The chests by id, the passive events, and the time now.
    std::map<std::string, core::ChestSO> chests;
    int highestArena = 0, leagueArenaIndex = 0;
    std::vector<PassiveEvent> passiveEvents;
    int64_t nowMs = 0;
    bool opponentIsFriend = false;
    bool botMatch = false;  // the add-friend button asks for the bot
  };

  BattleResultPanel();
  ~BattleResultPanel();
  BattleResultPanel(const BattleResultPanel&) = delete;
  BattleResultPanel& operator=(const BattleResultPanel&) = delete;

  // Builds the panel's widgets under `parent` (hidden).
  void Build(platform::ui::RectTransform* parent);
  platform::engine::GameObject* rootObject() const { return root_; }
  void SetContext(Context context) { context_ = std::move(context); }

  void UpdateTotalDamagePanelValues();
  void OpenBattleResultPanel(bool isPvp, bool isMatchResultWin, int trophyGain, int tokenChange, float winRate,
                             int opponentTrophy, int opponentTrophyChange, int opponentWinRate, int goldGain,
                             std::array<int, 2> criticalDamage, int coopWaves, int coopKeys, bool isAfk);
  void SetAvatars(int32_t opponentAvatarID);
  void SetOpponentUsername(const std::string& opponentUserName);
  // Without a chest the close button leaves; with one, it and the chest's
  // button open the chest's popup, whose continue button leaves. The popup
  // is the menu's chest information popup (core::ChestInfoPopups) when the
  // client provides it, else the panel's own name, icon and gold.
  void SetChestPanel(const std::string& chestId);
  void OpenChestInfoPopup();
  bool chestPopupShown() const;
  bool coopPopupShown() const;
  // The popup's watch-ad button: the battle-chest advert of the client's
  // rewarded-ad service (core::RewardedAds), whose reward claims the chest
  // and starts the after-match reload; the panel then hands over once.
  void WatchBattleChestAd();
  void SwitchToGameModeCanvas(int userGameModeScore, int opponentGameModeScore, bool isRandomKravo);
  void PlayParticles(bool isWin);
  void SwitchPanels(bool isBattleResultPanel);
  // The player leaves the panel: the survey when due, else the battle's
  // completion; playAgain is the sitting's choice of what follows.
  void CloseBattleResultPanel(bool playAgain);
  void SendEndGameFriendRequest();
  void SetAdButtonActive();
  // The double-gold advert through the client's rewarded-ad service; its
  // reward claims the gold and starts the after-match reload. The buttons
  // lock meanwhile; a cancelled or failed advert gives them back. Either way
  // the battle completes, once, back to the menu (not a new match).
  void WatchAdButtonOnClick();
  bool doubleGoldClaimed = false;
  // The watch-ad button shows at opening when an advert can pay out: a PvP
  // match with gold won, no tutorial, friendly or event match, and a ready
  // advert (any time in a test build).
  static bool AdAvailable(bool isPvp, int goldGain, const Context& context, bool adReady);

  bool shown() const;
  void Hide();
  // The sitting's hand-over once the panel (and the survey) are done.
  std::function<void(bool playAgain)> battleCompleted;
  core::AnalyticsServices* analytics = nullptr;
  std::string matchId;
  PostBattleSurvey& survey() { return survey_; }
  bool isMatchResultWin = false;

 private:
  struct Row;
  void BuildResultPage(platform::ui::RectTransform* rt);
  void BuildStatisticsPage(platform::ui::RectTransform* rt);
  void BuildSurvey(platform::ui::RectTransform* rt);
  void LockButtons();
  void BuildChestPopup(platform::ui::RectTransform* rt);
  void HideChestPopup();
  void SetChestAdInteractable(bool interactable);
  void BuildCoopPopup(platform::ui::RectTransform* rt);
  void Leave(bool playAgain);
  // The one hand-over to the sitting: the survey first when due and
  // `surveyFirst` (the close buttons; an advert's end goes straight to the
  // battle's completion, whose reload its reward may have started).
  void Complete(bool playAgain, bool surveyFirst);
  void Funnel(int step);

  Context context_;
  platform::engine::GameObject* root_ = nullptr;
  platform::engine::GameObject *battleResultPanel = nullptr, *statisticsPanel = nullptr, *buttonsParent = nullptr,
                               *rewardParent = nullptr;
  platform::ui::Image* negativeSpace = nullptr;
  platform::ui::Text *resultText = nullptr, *statisticsResultText = nullptr;
  platform::ui::Image *resultImage = nullptr, *statisticsResultImage = nullptr;
  platform::engine::GameObject *TrophyReward = nullptr, *TokenReward = nullptr, *rewardGoldParent = nullptr,
                               *rewardKeyParent = nullptr, *chestParent = nullptr, *rewardGoldRushText = nullptr;
  platform::ui::Image* chestImage = nullptr;
  platform::ui::Button* chestCollectButton = nullptr;
  // The menu's chest information popup, when provided; else the panel's own
  // popup below (its name, icon, gold, and its buttons).
  std::unique_ptr<core::ChestInfoView> chestView_;
  struct ChestPopup {
    platform::engine::GameObject* root = nullptr;
    platform::ui::Text *name = nullptr, *gold = nullptr;
    platform::ui::Image* icon = nullptr;
    platform::ui::Button *closeButton = nullptr, *claimButton = nullptr, *startButton = nullptr,
                         *watchAdButton = nullptr, *continueButton = nullptr;
  } chestInfoPopup;
  std::string chestId_;
  // The co-op notice popup.
  platform::engine::GameObject* coopPopup = nullptr;
  platform::ui::Text *coopPopupTitle = nullptr, *coopPopupText = nullptr;
  platform::ui::Text *TrophyRewardChangeText = nullptr, *TokenChangeText = nullptr, *rewardGoldText = nullptr,
                     *rewardKeyText = nullptr, *chestName = nullptr, *adRewardGoldText = nullptr;
  platform::ui::Image *TrophyRewardImage = nullptr, *rewardGoldImage = nullptr;
  struct Side {
    platform::ui::Image *namePanel = nullptr, *statisticsNamePanel = nullptr, *avatar = nullptr,
                        *statisticsAvatar = nullptr;
    platform::engine::GameObject *trophyParent = nullptr, *winrateParent = nullptr, *statisticsTrophyParent = nullptr;
    platform::ui::Text *username = nullptr, *statisticsUsername = nullptr, *trophyText = nullptr,
                       *winRateText = nullptr, *criticalDamage = nullptr, *statisticsTrophy = nullptr,
                       *heroLevel = nullptr, *statisticsHeroLevel = nullptr, *totalDamage = nullptr,
                       *totalKills = nullptr;
    std::array<platform::ui::Image*, 5> units{};
    std::array<platform::ui::Text*, 5> unitInitials{}, unitLevels{};
    std::array<platform::engine::GameObject*, 5> unitArrows{}, factionArrows{};
    std::vector<std::unique_ptr<Row>> rows;
  };
  Side sides_[2];
  platform::ui::Button *statisticsButton = nullptr, *backButton = nullptr, *closeButton = nullptr,
                       *quitButton = nullptr, *addFriendButton = nullptr, *watchAdButton = nullptr;
  platform::engine::GameObject* winParticles = nullptr;
  PostBattleSurvey survey_;
  std::vector<platform::tween::TweenRef> tweens_;
  // Over the whole panel while it opens and for kTapGuardSeconds after its
  // buttons show: a tap meant for the match (a finger still tapping the
  // board) does not land on a button that has just come up under it.
  platform::engine::GameObject* tapGuard_ = nullptr;
  int trophyCounter_ = 0;
  bool closed_ = false;
  bool playAgain_ = true;
  // Expires with the panel: an advert that ends later finds it gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace battle::screen
