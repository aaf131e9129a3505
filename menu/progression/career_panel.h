// The career screen: a ring of chapter cards (StageProgressItem), one per
// stage, that the player drags left and right or snaps back to the current
// chapter; the chapter label and the three chapter views under it; and the
// quest rows of the current stage. The screen is passive: CareerManager
// builds it and calls it on every change, the career quest tracker reports
// progress to it.
//
// Object names ("CareerPanel/Strip/Pivot/Card2/RewardButton",
// "CareerPanel/CurrentStage/Quests/Row0" (a CareerQuestItem), "CareerPanel/ChapterText")
// let a driver press and read it. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "menu/progression/quest_rows.h"
#include "meta/progression/career_views.h"
#include "meta/progression/quest_records.h"
#include "platform/base/math.h"
#include "platform/engine/behaviour.h"
#include "platform/task/task.h"
#include "platform/tween/tween.h"
#include "platform/ui/event_system.h"

namespace platform::ui {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace platform::ui

namespace menu::progression {

using meta::progression::BaseQuest;
using meta::progression::CareerPanelView;
using meta::progression::CareerStage;
using meta::progression::ClaimAction;
using meta::progression::QuestCategory;
using meta::progression::QuestImageBundle;
using meta::progression::RewardLook;
using meta::progression::StageAction;

// The drawn colour of a reward while no picture is loaded.
platform::Color RewardLookColour(const RewardLook& look);

class StageProgressItem final : public platform::engine::Behaviour {
 public:
  static constexpr float BAR_LENGHT = 500;
  static constexpr float INITIAL_BAR_LENGHT = 0;

  // Makes the card's parts on its own object, `width` x `height`.
  void Build(float width, float height);

  // "Chapter N".
  void SetHeader(int32_t stageNumber);
  // The bar: 500 / required x min(required, amount) wide (full for a
  // required amount of 0); "Chest is ready!" when the amount reaches it,
  // "Completed." when `completed`, else "amount/required".
  void SetFillBarr(int32_t amount, int32_t requiredAmount, bool completed);
  // "<size=46>X</size>N"; empty for 0.
  void SetRewardAmount(int32_t amount);
  void SetRewardImage(const std::string& sprite);
  // A tap on the reward opens the chest's information: `openChestInfo` with
  // the chest id and the player's highest arena as it is now.
  void SetRewardImageButton(const std::string& chestId,
                            std::function<void(const std::string&, int32_t highestArena)> openChestInfo);
  void UseIconDimensions(platform::Vector2 size);
  // The reward picture's size multiplied (grow) or divided by the factor.
  void ResizeIcon(float resizeAmount, bool isSizeIncrease);
  void MoveIcon(float dx, float dy);
  // The slider look of the bar: current / max full, "current/max".
  void SetProgressBar(int32_t current, int32_t max);
  // Removes every tap handler of the reward button; a tap then calls `action(stageIndex)`.
  void SetStageClaimButton(std::function<void(int32_t)> action);
  void SetStageIndex(int32_t index) { stageIndex = index; }
  int32_t StageIndex() const { return stageIndex; }
  platform::ui::RectTransform& rect() const;

  platform::ui::Text* header = nullptr;
  platform::ui::Image* rewardImage = nullptr;
  platform::ui::Button* rewardButton = nullptr;
  platform::ui::Text* rewardAmount = nullptr;
  platform::ui::RectTransform* fillTransform = nullptr;
  platform::ui::Text* progressText = nullptr;
  int32_t stageIndex = 0;
};

class CareerPanel final : public platform::engine::Behaviour, public CareerPanelView {
 public:
  // Row states, also the indexes into questImageBundles.
  static constexpr int32_t INPROGRESS = 0, COMPLETED = 1, LOCKED = 2, CLAIMED = 3;
  static constexpr float EFFECT_DURATION = 1.0f;
  static constexpr float SIDE_SCROLL_SENSITIVITY = 1.2f;
  static constexpr float SCREEN_SIZE_RATIO = 1000;
  static constexpr float kCardWidth = 560, kCardHeight = 460, kStageItemPadding = 40;
  // The layout in the career tab (1300 high, centred): the strip's centre,
  // the chapter label's line, the rows' top edge and their area's height.
  static constexpr float kStripY = 390, kChapterY = 80, kRowsTop = -30, kRowsHeight = 600, kRowGap = 190;
  static constexpr float kMoveSeconds = 0.5f, kQuickDragSeconds = 0.1f;


  // Builds the hidden screen on its own UI object (stretched over its
  // parent, the quest screen's career tab) with pools of `cards` chapter
  // cards and `rows` quest rows.
  void Build(int32_t cards, int32_t rows);
  // Told when the current quest becomes claimable through the tracker.
  std::function<void()> onQuestClaimable;
  void SetOnQuestClaimable(std::function<void()> action) override { onQuestClaimable = std::move(action); }
  void Open();
  void Close();
  bool isOpen() const;

  void InitializeCareerPanel(const std::vector<CareerStage>& stages, int32_t currentStageIndex,
                             int32_t currentQuestIndex, StageAction onStageComplete, ClaimAction onClick) override;
  // Nothing without a stage.
  void PopulateQuestPanel(const CareerStage* currentStage, int32_t currentQuestIndex) override;
  void ClearQuestDictionary() override;
  void SetStageProgressItemContent(int32_t id, const CareerStage& stage, int32_t currentStageIndex,
                                   int32_t currentQuestIndex, StageAction onStageComplete) override;
  void SetStageProgressBar(int32_t id, int32_t current, int32_t max, bool completed) override;
  // The tracker's progress listener.
  void SetQuestProgress(const BaseQuest& quest, int32_t progress) override;
  void SetQuestClaimed(int32_t questIndex) override;
  void SetQuestInProgress(const BaseQuest& quest, int32_t questIndex, bool interactable) override;
  void RemoveQuestListeners(int32_t questIndex) override;
  void SnapToStage(int32_t stageIndex, float duration) override;
  void OpenPanel(bool isComplete) override;
  void SetCurrentStageIndex(int32_t index) override { currentStageIndex = index; }
  void PlayShineParticles();

  // -1 stores the default (1.2) / the screen width.
  float SideScrollSensitivity() const { return sideScrollSensitivity; }
  void SetSideScrollSensitivity(float value) override;
  float ScreenSizeRatio() const { return screenSizeRatio; }
  void SetScreenSizeRatio(float value) override;

  // ---- the strip's drag, also driven by tests through the event system ----
  void OnBeginDrag();
  void OnDrag(float pointerDeltaX);
  void OnEndDrag();

  // The row pictures by row state.
  std::vector<QuestImageBundle> questImageBundles = {{QuestCategory::Daily, {}, {}, {}},
                                                     {QuestCategory::ReadyToTurnIn, {}, {}, {}},
                                                     {QuestCategory::Locked, {}, {}, {}},
                                                     {QuestCategory::Completed, {}, {}, {}}};

  // ---- state ----
  int32_t currentShownStageIndex = 0;
  int32_t stageCount = 0;
  int32_t currentStageIndex = 0;
  float stageProgressItemWidth = kCardWidth;
  float stageItemPadding = kStageItemPadding;
  float dragAmount = 0, initialX = 0;
  double swpipeStartTime = 0;
  bool dragInput() const { return dragInput_; }
  bool backButtonEnabled() const;
  // One card step: 2 x padding + card width.
  float Step() const { return 2 * stageItemPadding + stageProgressItemWidth; }
  // The card of stage `stage` (null when none is in use).
  StageProgressItem* Card(int32_t stage) const;
  // The card's x on the strip, in steps from the first stage's.
  float CardOffsetSteps(int32_t stage) const;
  float PivotX() const;
  std::string ChapterText() const;
  // Which of the three views shows: 0 current, 1 completed, 2 unreached, -1 none.
  int32_t ShownView() const;
  // The row state of quest `i` of the shown stage (-1 when the row is not registered).
  int32_t RowState(int32_t i) const;
  std::string RowProgressText(int32_t i) const;
  bool RowShown(int32_t i) const;
  // The row of quest `i` of the shown stage (null when not registered).
  CareerQuestItem* Row(int32_t i) const;
  bool popUpShown() const;
  bool effectShown() const;
  // The chest information's text while it is shown, else empty.
  std::string ChestInfoText() const;

 protected:
  void OnEnable() override;
  void OnDestroy() override;

 private:
  void LayOutRing();
  void BindClaim(CareerQuestItem& row);
  platform::task::Task<void> Claim(CareerQuestItem* row, int32_t index);
  void SetRowState(CareerQuestItem& row, int32_t state);
  void ShowPopUp();
  void ShiftLeft();
  void ShiftRight();
  void MovePivot(float x, float duration, std::function<void()> done);
  void SetDragInput(bool on) { dragInput_ = on; }
  void SetBackButtons(bool on);
  void OpenChestInfo(const std::string& chestId, int32_t highestArena);
  float ScreenScale() const;

  platform::engine::GameObject *panel_ = nullptr, *currentView_ = nullptr, *completedView_ = nullptr,
                               *unreachedView_ = nullptr, *popUp_ = nullptr, *effectParent_ = nullptr,
                               *chestInfo_ = nullptr;
  platform::ui::RectTransform* pivot_ = nullptr;
  platform::ui::Button *backButton_ = nullptr, *goToCurrentButton_ = nullptr;
  platform::ui::Text *chapterText_ = nullptr, *chestInfoText_ = nullptr;
  std::vector<StageProgressItem*> pool_;
  std::vector<StageProgressItem*> active_;
  std::map<int32_t, StageProgressItem*> progressItems_;
  std::vector<CareerQuestItem*> rows_;
  std::map<int32_t, CareerQuestItem*> questItems_;
  ClaimAction onCompleteProcess_;
  float sideScrollSensitivity = SIDE_SCROLL_SENSITIVITY;
  float screenSizeRatio = SCREEN_SIZE_RATIO;
  bool dragInput_ = true;
  platform::tween::Tween move_, effect_, backDelay_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace menu::progression
