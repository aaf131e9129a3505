// The quests screen of the main menu: a panel over the menu with the daily
// and the seasonal quest lists as rows, sorted by state (claimable, in
// progress, locked, claimed), pins with the claimable counts, the daily
// refill with its countdown, the ad chest and the pass name and time left.
// The rows follow the quest manager's change events; the whole screen is
// rebuilt at each quest refresh of the player data.
//
// The career tab holds the beginner section until the beginner stage is
// claimed, then the career screen (both menu/shell's, driven by their
// managers). The zero-to-hero tab holds the onboarding event's missions and
// road (menu/economy's ZeroToHeroManager) while the event runs.
//
// Object paths: "<parent>/QuestPanel" (hidden until Open) with
// "Tabs/{Daily,Career,Seasonal,ZeroToHero,Event}TabButton", "CloseButton",
// "DailyContent", "SeasonalContent", "CareerContent" (with "BeginnerQuests"
// and "CareerPanel"), "ZeroToHeroContent", "AdChest"; the opening button "QuestButton" with its pin
// and "CareerButton" (the career tab) under the button parent. Main thread
// only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/lobby/menu_records.h"
#include "meta/economy/menu_economy.h"
#include "platform/base/math.h"
#include "meta/progression/quest_manager.h"
#include "platform/engine/behaviour.h"
#include "platform/tween/tween.h"

namespace client {
class ConnectionManager;
}
namespace core {
class RewardedAds;
}
namespace menu::economy {
class ChestInfoPopup;
}
namespace platform::ui {
class Button;
class Image;
class LayoutElement;
class RectTransform;
class ScrollRect;
class Text;
}  // namespace platform::ui
namespace battle::screen {
class Tooltip;
}
namespace menu::liveops {
class ZeroToHeroManager;
}

namespace meta::progression {
class BeginnerQuestManager;
class CareerManager;
}  // namespace meta::progression

namespace menu::progression {

using meta::progression::BeginnerQuestManager;
using meta::progression::CareerManager;
using meta::progression::QuestCategory;
using meta::progression::QuestList;
using meta::progression::QuestManager;
using meta::progression::QuestTypeListElement;

class BeginnerQuestSection;
class CareerPanel;

// ---- texts and measures the screen shows ----

// "2 Quests Refill in: Hh Mm" toward the next 02:00, 08:00, 14:00 or 20:00 UTC.
std::string RefillTimerText(int hourUtc, int minuteUtc);
// Time left of the pass in lower case: "42s", "7h 05m", "2d 5h"; empty when over.
std::string ExpiryText(int64_t leftMs);
// Fill width of a bar of `length` for amount of required; a required amount
// of 0 or less shows the bar full.
float BarFill(int32_t amount, int32_t required, float length);
// "Unlocks In: 3 Days" (singular below 2).
std::string UnlocksInText(int32_t days);

// The ad chest: 10 ads fill it, 50 units each.
class AdChestProgress {
 public:
  static constexpr float BAR_LENGHT = 500;
  static constexpr int32_t BAR_INDEX = core::lobby::kAdsPerQuestChest;
  struct View {
    float width = 0;
    std::string text;
    bool claims = false;  // the chest button claims (else it previews)
  };
  static View For(int32_t watchedAds);

  void Build(platform::ui::RectTransform& parent, float y);
  // Redraws bar and text from the player's count and binds the button:
  // below 10 ads the QuestAd chest's information popup (the chest and the
  // player's highest arena as they stand now), `chestClaim` from 10.
  void SetAdChestFillBarr(std::function<void()> chestClaim);
  int32_t mileStoneIndex = 0;
  platform::engine::GameObject* root = nullptr;
  // The chest preview, with its ad-watch bar (none: the button previews nothing).
  menu::economy::ChestInfoPopup* chestInfoPopup = nullptr;

 private:
  platform::ui::RectTransform* fill_ = nullptr;
  platform::ui::Text* text_ = nullptr;
  platform::ui::Button* chestButton_ = nullptr;
};

// One daily or seasonal quest row; it decides its state from the quest.
class QuestParentPrefab {
 public:
  static constexpr float BAR_LENGHT = 682;

  QuestParentPrefab(platform::ui::RectTransform& parent, const std::string& name);

  using Claim = std::function<platform::task::Task<void>()>;
  // First fill and refill; both return the row's state. `panelActions` runs
  // at the tap and again after the claim's bookkeeping.
  QuestCategory InitializeQuestPrefab(QuestManager& manager, QuestList list, core::QuestSO& quest, Claim completeAction,
                                      std::function<void()> adAction, std::function<void()> panelActions,
                                      bool isDaily);
  QuestCategory UpdateQuestPrefab(QuestManager& manager, QuestList list, core::QuestSO& quest, Claim completeAction,
                                  std::function<void()> adWatchAction, std::function<void()> panelActions,
                                  bool isDaily);
  void CompleteAction(QuestManager& manager, bool isDaily, const std::function<void()>& questPanelAction);
  void ResetQuest();
  void CompletedState();
  void LockedState(bool active, int32_t remainToUnlock);
  void PremiumState();
  void PremiumStateLocked();
  void ActivateShineSequence(bool active);
  // The claimable look's shine strength (the screen runs it for every row).
  void SetQuestClaimableShine(float t);
  bool shineShown() const;
  void CloseWatchAdBadge();
  void QuestCompleteAnimation(std::function<platform::task::Task<void>()> onComplete);

  platform::engine::GameObject& gameObject() const { return *root_; }
  platform::ui::Button* claimButton() const { return questButton_; }
  const std::string& description() const;
  const std::string& progressText() const;
  float fillWidth() const;
  // The reward's picture as shown ("" without one).
  std::string rewardPicture() const;

  int32_t remainingDaysToUnlock = 0;
  bool isAlreadyInReadyToTurnIn = false;
  std::function<void()> QuestCompleteEvent;
  // The list and position of the quest shown.
  QuestList list = QuestList::Daily;
  int32_t questIndex = -1;

 private:
  void Fill(const core::QuestSO& quest);
  void BindClaim(QuestManager& manager, Claim completeAction, std::function<void()> panelActions, bool isDaily,
                 bool clearReadyAfter);
  void BindAd(std::function<void()> adAction);

  platform::engine::GameObject* root_ = nullptr;
  platform::ui::RectTransform* inner_ = nullptr;
  platform::ui::Button* questButton_ = nullptr;
  platform::ui::Text *questDescription_ = nullptr, *completeText_ = nullptr, *rewardAmount_ = nullptr,
                     *questProgressAmount_ = nullptr;
  platform::ui::RectTransform* fillTransform_ = nullptr;
  platform::engine::GameObject *questProgressParent_ = nullptr, *lockedObj_ = nullptr, *premiumMark_ = nullptr,
                               *shine_ = nullptr;
  platform::ui::Button* adButton_ = nullptr;
  platform::ui::Image* rewardIcon_ = nullptr;
  platform::tween::Sequence sequence;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The prompt that asks the player to allow notifications ("<panel>/AllowNotificationPopup"
// with "AcceptButton" and "DeclineButton"), shown over the quest screen the
// first time the daily list opens after the beginner stage. Either answer
// closes it and gives the menu its swipe back.
class AllowNotificationPopup {
 public:
  void Build(platform::ui::RectTransform& parent, std::function<void(bool)> enableMainMenuSwipe);
  void Show();
  bool shown() const;
  platform::engine::GameObject* NegativeSpace() const { return negativeSpace_; }

 private:
  void Answer(bool accept);
  platform::engine::GameObject* negativeSpace_ = nullptr;
  std::function<void(bool)> enableMainMenuSwipe_;
};

// One tab button: the open tab shows its label, takes three times the width
// of the others, gives a short vertical punch and lifts its icon; the
// others show only their icon. A press squashes the button a little and a
// release stretches it, each springing back.
class QuestCanvasTabPrefab {
 public:
  static constexpr float kPressSeconds = 0.1f, kPunchSeconds = 0.2f;
  static constexpr platform::Vector2 kIconUp{0, 42.5f};

  // The tab "<name>" in `parent` (a horizontal layout), its picture `icon`.
  void Build(platform::ui::RectTransform& parent, const std::string& name, const std::string& label,
             const std::string& icon, std::function<void()> onClick);
  void SetActive(bool active);
  bool active() const { return active_; }
  float widthWeight() const;
  bool labelShown() const;
  platform::Vector2 iconPosition() const;
  float iconScale() const;
  platform::ui::Button& button() const { return *button_; }
  platform::ui::RectTransform& rect() const;

 private:
  void Squash(float by);
  platform::ui::Button* button_ = nullptr;
  platform::ui::LayoutElement* layout_ = nullptr;
  platform::ui::Text* label_ = nullptr;
  platform::ui::RectTransform* icon_ = nullptr;
  platform::tween::Tween punch_, press_, iconMove_;
  float startScale_ = 1;
  bool active_ = false;
};

// What the menu gives the quest screen; each may be empty.
struct QuestScreenHooks {
  std::function<void(bool)> enableMainMenuSwipe;
  // The watch-ad quest's and the refill's rewarded adverts.
  std::function<void()> showWatchAdQuestAd;
  std::function<void()> showQuestRefillAd;
};

class QuestPanel final : public platform::engine::Behaviour {
 public:
  static constexpr int32_t INPROGRESS = 0, COMPLETED = 3, CLAIMED = 4, LOCKED = 5;
  static constexpr float EFFECT_DURATION = 1.0f;
  static constexpr float YValueTop = 10, YValueBottom = 20;

  void Build(QuestManager& manager, std::function<client::ConnectionManager*()> flow,
             platform::ui::RectTransform& parent, platform::ui::RectTransform* buttonParent, QuestScreenHooks hooks);

  void OpenQuestPanel();
  // Opens straight on `tab` (the career button's way in).
  enum Tab : size_t { DailyTab = 0, CareerTab = 1, SeasonalTab = 2, ZeroToHeroTab = 3, ThemedTab = 4 };
  void OpenQuestPanel(Tab tab);
  void CloseQuestPanel();
  void OpenDailyQuests();
  void OpenSeasonalQuests();
  void OpenCareerQuests();
  void OpenZeroToHeroQuests();
  // The themed event's tab: opens the screen on it (the event's quest tab is
  // built into themedContent()). Its tab button shows once the event's
  // quests are open (SetLiveOpsQuestPanel, on the quest manager's word).
  void OpenThemedQuests();
  void SetLiveOpsQuestPanel();
  bool themedTabShown() const;
  platform::ui::RectTransform& themedContent() const;
  bool isOpen() const;

  // The beginner stage: until it is claimed the daily and seasonal lists give
  // way to a notice and the screen opens on its career tab. The screen starts
  // locked when the player data lists beginner quests; whoever claims the
  // stage calls SetQuestsAvailable(true).
  void SetQuestsAvailable(bool active);
  void LockedSeasonalQuests(bool locked);
  // The career tab's content: the beginner section while the beginner stage
  // is open, else the career screen. Hosting sets their hooks: the section
  // locks and unlocks the lists and both set the career tab's pin.
  platform::ui::RectTransform& careerContent() const;
  void HostCareer(CareerPanel& panel, CareerManager* manager);
  void HostBeginnerSection(BeginnerQuestSection& section, BeginnerQuestManager* manager);
  // The career tab's pin: a count of ready beginner quests while the
  // beginner stage is open, the career's pin after it.
  void SetBeginnerPin(int32_t count);
  // The zero-to-hero tab's content and its event: the tab's count pin is the
  // event's badge, its end removes the tab (until the menu loads again).
  platform::ui::RectTransform& zeroToHeroContent() const;
  void HostZeroToHero(menu::liveops::ZeroToHeroManager& manager);
  void DisableZeroToHeroEvent();
  bool zeroToHeroTabShown() const;
  std::string ZeroToHeroPinText() const;
  void SetCareerPin(bool on);
  std::string CareerPinText() const;
  bool careerPinShown() const;
  // The menu's quest button badge: the claimable quests, plus the career's
  // waiting reward, the zero-to-hero event's unclaimed items while it runs
  // and, while the beginner stage is open, the ready beginner quests.
  void UpdateQuestMenuIndicator();
  AllowNotificationPopup& notificationPopup() { return notificationPopup_; }

  // The top tint shows once the current list is scrolled past YValueTop,
  // the bottom tint and arrow while more than 20 units of it lie below.
  void ActivateTint();
  // The celebration over the screen for EFFECT_DURATION (real time).
  void PlayShineParticles();
  // The info buttons' tooltip: "Watch"... at the ad chest, the seasonal and the career tabs.
  enum class Info { WatchAd, Seasonal, Career };
  void OpenInfo(Info which);
  std::string InfoText() const;
  QuestCanvasTabPrefab& tab(size_t i) { return tabs_[i]; }
  bool topTintShown() const;
  bool bottomTintShown() const;
  bool shineParticlesShown() const;
  // The claimable rows' shine, running -0.6 to 0.6 and back once a second.
  float shineValue() const { return shineValue_; }

  // Event handlers.
  void UpdateChangedQuests(core::QuestTypes kind);
  void OnDailyQuestRefreshUsed();
  void OnKravoPassBought();
  void DayEndRefreshForQuest();
  void InitializeAdChestProgress();
  void UpdatePanel();

  // The rows top to bottom as shown.
  std::vector<QuestParentPrefab*> DailyRowsShown() const;
  std::vector<QuestParentPrefab*> SeasonalRowsShown() const;
  std::string DailyCounterText() const;
  std::string RefillCounterText() const;
  std::string DailyPinText() const;
  std::string SeasonalPinText() const;
  AdChestProgress& adChest() { return adChest_; }

  std::vector<QuestParentPrefab*> completedDailyQuests, readyToTurnInDailyQuests, inProgressDailylQuests,
      completedSeasonalQuests, readyToTurnInSeasonalQuests, inProgressSeasonalQuests, lockedSeasonalQuests;
  bool BeginnerQuestsComplete = true;
  std::string seasonName;
  int64_t expirationDate = 0;
  int32_t totalSeaosanlQuest = 0;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void BuildRows();
  void RenderDaily(size_t i, bool update);
  void RenderSeasonal(QuestList list, size_t i, QuestParentPrefab& row, bool update);
  void FileDaily(QuestParentPrefab& row, QuestCategory c);
  void FileSeasonal(QuestParentPrefab& row, QuestCategory c);
  void SortDaily();
  void SortSeasonal();
  void SetPins();
  void ShowCareerContent();
  void SetRefillButton();
  void SetDailyCounter();
  void UpdateQuestPanel(bool daily, QuestParentPrefab& row);
  void UpdateSeasonalQuest(const QuestTypeListElement& e);
  void UpdateDailyQuest(const QuestTypeListElement& e);
  void RefreshRefillTimer();
  void ShowTab(platform::engine::GameObject* content);
  struct ScrollView {
    platform::ui::ScrollRect* scroll = nullptr;
    platform::ui::RectTransform *viewport = nullptr, *content = nullptr;
    platform::engine::GameObject *topTint = nullptr, *bottomTint = nullptr, *bottomArrow = nullptr;
  };
  ScrollView MakeScrollView(platform::ui::RectTransform& viewport, platform::ui::RectTransform& content,
                            platform::ui::ScrollRect& scroll);
  void ApplyShine(float t);
  void OpenRefillPopup();
  void CloseRefillPopup(bool click);
  void MaybeAskForNotifications();
  platform::task::Task<void> AttemptAdWatchComplete();
  QuestParentPrefab& DailyRow(size_t i);
  QuestParentPrefab& SeasonalRow(size_t i);
  backend::actions::MenuActions* Actions() const;

  QuestManager* manager_ = nullptr;
  std::function<client::ConnectionManager*()> flow_;
  QuestScreenHooks hooks_;
  platform::engine::GameObject *panel_ = nullptr, *dailyContent_ = nullptr, *seasonalContent_ = nullptr,
                               *careerContent_ = nullptr, *themedContent_ = nullptr, *refillPopup_ = nullptr, *refillWindow_ = nullptr, *dailyNotice_ = nullptr, *seasonalNotice_ = nullptr,
                               *comeBackForDaily_ = nullptr, *dailyPin_ = nullptr, *seasonalPin_ = nullptr,
                               *buttonPin_ = nullptr, *careerPin_ = nullptr, *zeroToHeroContent_ = nullptr,
                               *zeroToHeroPin_ = nullptr;
  platform::ui::RectTransform *dailyRows_ = nullptr, *seasonalRows_ = nullptr;
  platform::ui::Text *dailyCounterText_ = nullptr, *newQuestCounterText_ = nullptr, *seasonText_ = nullptr,
                     *expiryText_ = nullptr, *dailyPinText_ = nullptr, *seasonalPinText_ = nullptr,
                     *buttonPinText_ = nullptr, *refillMessage_ = nullptr, *careerPinText_ = nullptr, *zeroToHeroPinText_ = nullptr;
  CareerPanel* careerPanel_ = nullptr;
  BeginnerQuestSection* beginnerSection_ = nullptr;
  CareerManager* careerManager_ = nullptr;
  BeginnerQuestManager* beginnerManager_ = nullptr;
  menu::liveops::ZeroToHeroManager* zeroToHero_ = nullptr;
  int32_t beginnerPinCount_ = 0;
  bool beginnerStagePin_ = false, careerQuestPin_ = false;
  platform::ui::Button* refillButton_ = nullptr;
  std::vector<std::unique_ptr<QuestParentPrefab>> dailyQuestPrefabs, seasonalQuestPrefabs;
  AdChestProgress adChest_;
  AllowNotificationPopup notificationPopup_;
  platform::tween::Tween refillTween_, shineTween_, effectTween_;
  QuestCanvasTabPrefab tabs_[5];
  ScrollView dailyScroll_, seasonalScroll_, beginnerScroll_;
  ScrollView* scrollRect_ = nullptr;  // the current list (none on the career screen)
  battle::screen::Tooltip* tooltip_ = nullptr;
  platform::engine::GameObject *tooltipNegativeSpace_ = nullptr, *effectParent_ = nullptr;
  platform::ui::RectTransform *watchAdInfo_ = nullptr, *seasonalInfo_ = nullptr, *careerInfo_ = nullptr;
  float shineValue_ = 0;
  bool built_ = false;
  std::vector<int> subscriptions_;
  int refreshSubscription_ = -1;
  core::RewardedAds* ads_ = nullptr;
  int adSubscription_ = -1;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Builds the quest screen hidden under `parent` and its opening buttons under
// `buttonParent` (the battle page), over the client's quest manager, with the
// career screen and the beginner section (and their managers) in its career tab.
QuestPanel* BuildQuestScreen(platform::engine::Runtime& runtime, std::function<client::ConnectionManager*()> flow,
                             platform::ui::RectTransform& parent, platform::ui::RectTransform* buttonParent,
                             QuestScreenHooks hooks = {});

}  // namespace menu::progression
