/*
 * Draws the career screen: a sideways strip of stage cards that loops as a ring, and below it one
 * of three views, with quest rows shown for the current stage only. Build makes fixed pools of
 * cards and rows; InitializeCareerPanel lays the cards out and fills them, and PopulateQuestPanel
 * fills the rows. Cards sit under one pivot, so dragging or snapping slides the pivot, and on
 * arrival the outermost cards are moved to the other end to keep the ring going.
 * currentShownStageIndex, the card positions and the pivot position must change together, which is
 * why drag input is off while a move runs. Taps on a row run the claim action given at
 * initialization, and the row's state afterwards tells whether the claim went through.
 */
#include "menu/progression/career_panel.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "backend/lobby/arena_manager.h"
#include "backend/lobby/resource_manager.h"
#include "battle/screen/battle_art.h"
#include "gui/screen_parts.h"
#include "core/assets/localization.h"
#include "core/user.h"
#include "platform/base/log.h"
#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"
#include "platform/tween/runner.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/screen.h"
#include "platform/ui/selectable.h"
#include "platform/ui/sprites.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_tweens.h"

namespace menu::progression {

using meta::progression::BaseQuest;
using meta::progression::CareerStage;
using meta::progression::ClaimAction;
using meta::progression::ReadRewardLook;
using meta::progression::RewardLook;
using meta::progression::StageAction;

namespace ui = platform::ui;
namespace tw = platform::tween;
using namespace gui::parts;
using core::LocalizationManager;
using core::LocalizedStringEnum;
using platform::Color;
using platform::engine::GameObject;
using nlohmann::json;

namespace {

constexpr Color kCardColour{0.16f, 0.22f, 0.40f, 1};
constexpr Color kBarBack{0.06f, 0.07f, 0.12f, 1};
constexpr Color kBarFill{0.36f, 0.80f, 0.36f, 1};

std::string Titled(LocalizedStringEnum key, std::string_view fallback) {
  return LocalizationManager::GetTextWithKeyWithDefault(key, fallback, core::CaseType::TitleCase);
}

// The drag source of the strip: hands the pointer's moves to the panel
// while the panel takes drag input.
class StripDrag final : public platform::engine::Behaviour,
                        public ui::IBeginDragHandler,
                        public ui::IDragHandler,
                        public ui::IEndDragHandler {
 public:
  CareerPanel* panel = nullptr;
  void OnBeginDrag(ui::PointerEventData& data) override {
    // The panel's consent is read once, at the start of the drag. A drag that begins while a move
    // is running is ignored to its end, even if input comes back on halfway, so OnDrag and
    // OnEndDrag never run without their OnBeginDrag.
    dragging_ = panel && panel->dragInput();
    if (dragging_) panel->OnBeginDrag();
  }
  void OnDrag(ui::PointerEventData& data) override {
    if (dragging_ && panel) panel->OnDrag(data.delta.x);
  }
  void OnEndDrag(ui::PointerEventData& data) override {
    if (dragging_ && panel) panel->OnEndDrag();
    dragging_ = false;
  }

 private:
  bool dragging_ = false;
};

}  // namespace

// A chest id decides before the sprite name does, and an unknown sprite gets a near-white tint.
// The colour is a stand-by: SetRewardImage turns the image white once it finds real art.
Color RewardLookColour(const RewardLook& look) {
  if (!look.chestId.empty()) return {0.60f, 0.38f, 0.18f, 1};
  if (look.sprite == "GemPouch") return {0.30f, 0.62f, 0.95f, 1};
  if (look.sprite == "TokenIcon") return {0.62f, 0.38f, 0.90f, 1};
  if (look.sprite == "GoldPouch") return {0.98f, 0.80f, 0.22f, 1};
  return {0.90f, 0.90f, 0.92f, 1};
}

// ---- StageProgressItem ----

ui::RectTransform& StageProgressItem::rect() const { return ui::Rt(gameObject()); }

void StageProgressItem::Build(float width, float height) {
  auto& root = rect();
  root.SetSizeDelta({width, height});
  gameObject().AddComponent<ui::Image>()->SetColor(kCardColour);
  header = Label("Header", root, "", 52, {width, 70}, height / 2 - 45);
  // A fully transparent box serves as the tap area; the picture inside it has raycastTarget off
  // and takes no taps of its own.
  auto* button = Box("RewardButton", root, {200, 200}, 10, {0, 0, 0, 0});
  rewardButton = button->AddComponent<ui::Button>();
  auto* picture = ui::CreateUiObject("RewardImage", &ui::Rt(*button));
  ui::Rt(*picture).SetSizeDelta({160, 160});
  rewardImage = picture->AddComponent<ui::Image>();
  rewardImage->SetColor({1, 1, 1, 0});  // nothing shows until a reward does
  rewardImage->raycastTarget = false;
  rewardImage->preserveAspect = true;
  rewardAmount = Label("RewardAmount", ui::Rt(*button), "", 40, {220, 60}, -100);
  auto* bar = Box("ProgressBar", root, {BAR_LENGHT, 50}, -height / 2 + 70, kBarBack);
  auto* fill = ui::CreateUiObject("Fill", &ui::Rt(*bar));
  fillTransform = &ui::Rt(*fill);
  // Anchored to the left edge and stretched over the bar's height, with the pivot on the left, so
  // the x of the size delta is the fill's width and it grows to the right. A y of 0 means as high
  // as the bar, which is why later resizes keep the y they find.
  fillTransform->SetAnchors({0, 0}, {0, 1});
  fillTransform->SetPivot({0, 0.5f});
  fillTransform->SetSizeDelta({INITIAL_BAR_LENGHT, 0});
  fill->AddComponent<ui::Image>()->SetColor(kBarFill);
  progressText = Label("ProgressText", ui::Rt(*bar), "", 34, {BAR_LENGHT, 50});
}

void StageProgressItem::SetHeader(int32_t stageNumber) {
  header->SetText(Titled(LocalizedStringEnum::CHAPTER, "Chapter") + " " + std::to_string(stageNumber));
}

// Sets the bar's width and its text from the same count. Only the width clamps the amount; the
// plain text shows it as passed. INITIAL_BAR_LENGHT is added on top of the proportional part, so a
// stage with nothing done still shows that much fill.
void StageProgressItem::SetFillBarr(int32_t amount, int32_t requiredAmount, bool completed) {
  // A stage without quests reads as full rather than dividing by zero.
  const float width = requiredAmount <= 0 ? BAR_LENGHT
                                          : BAR_LENGHT / static_cast<float>(requiredAmount) *
                                                    static_cast<float>(std::clamp(amount, 0, requiredAmount)) +
                                                INITIAL_BAR_LENGHT;
  fillTransform->SetSizeDelta({width, fillTransform->sizeDelta().y});
  // Tested before the counts, because a finished stage also has amount equal to requiredAmount and
  // would otherwise read as a chest waiting. With 5 of 5 a past stage says completed, the current
  // one says the chest is ready, and 3 of 5 reads "3/5".
  if (completed) {
    progressText->SetText("<size=38>" + Titled(LocalizedStringEnum::COMPLETED, "Completed.") + "</size>");
  } else if (amount == requiredAmount) {
    progressText->SetText("<size=38>" + Titled(LocalizedStringEnum::CHESTISREADY, "Chest is ready!") + "</size>");
  } else {
    progressText->SetText(fmt::format("{}/{}", amount, requiredAmount));
  }
}

// Zero clears the label, which callers use to hide the amount.
void StageProgressItem::SetRewardAmount(int32_t amount) {
  rewardAmount->SetText(amount == 0 ? std::string() : fmt::format("<size=46>X</size>{}", amount));
}

// Without art for the sprite the image keeps its sprite and colour, so a tint set beforehand stays
// visible.
void StageProgressItem::SetRewardImage(const std::string& sprite) {
  const std::string art = battle::screen::ArtSprite(sprite);
  if (art.empty()) return;
  rewardImage->SetSprite(art);
  // The atlas pictures carry their own colours.
  rewardImage->SetColor(platform::Color::white());
}

void StageProgressItem::SetRewardImageButton(const std::string& chestId,
                                             std::function<void(const std::string&, int32_t)> openChestInfo) {
  // The arena is read when the button is bound and travels with the listener; it is not looked up
  // again at the tap.
  const int32_t arena = backend::lobby::ArenaManager::Of(runtime()).currentHighestArena;
  rewardButton->onClick.AddListener([chestId, arena, open = std::move(openChestInfo)] {
    if (open) open(chestId, arena);
  });
}

void StageProgressItem::UseIconDimensions(platform::Vector2 size) { ui::Rt(rewardImage->gameObject()).SetSizeDelta(size); }

// Multiplies or divides both sides by the factor, so the shape is kept: 220 by 110 with 1.1 and no
// increase becomes 200 by 100. A factor of 0 is ignored, since it would divide by zero or shrink
// the icon to nothing.
void StageProgressItem::ResizeIcon(float resizeAmount, bool isSizeIncrease) {
  if (resizeAmount == 0) return;
  auto& rt = ui::Rt(rewardImage->gameObject());
  const platform::Vector2 s = rt.sizeDelta();
  rt.SetSizeDelta(isSizeIncrease ? platform::Vector2{s.x * resizeAmount, s.y * resizeAmount}
                                 : platform::Vector2{s.x / resizeAmount, s.y / resizeAmount});
}

void StageProgressItem::MoveIcon(float dx, float dy) {
  auto& rt = ui::Rt(rewardImage->gameObject());
  rt.SetAnchoredPosition({rt.anchoredPosition().x + dx, rt.anchoredPosition().y + dy});
}

// Unlike SetFillBarr, the width here is purely proportional and the text is always the two
// numbers: 5 of 20 fills a quarter of the bar. A max of 0 or less reads as full.
void StageProgressItem::SetProgressBar(int32_t current, int32_t max) {
  const float part = max <= 0 ? 1.0f : std::clamp(static_cast<float>(current) / static_cast<float>(max), 0.0f, 1.0f);
  fillTransform->SetSizeDelta({BAR_LENGHT * part, fillTransform->sizeDelta().y});
  progressText->SetText(fmt::format("{}/{}", current, max));
}

// Clears the button first, so the claim replaces a chest info listener instead of running beside
// it. stageIndex is read at the tap, so the action gets the index the card holds then.
void StageProgressItem::SetStageClaimButton(std::function<void(int32_t)> action) {
  rewardButton->onClick.RemoveAllListeners();
  rewardButton->onClick.AddListener([this, action = std::move(action)] {
    if (action) action(stageIndex);
  });
}

// ---- CareerPanel: building ----

void CareerPanel::Build(int32_t cards, int32_t rows) {
  // The panel is its own game object, so Open, Close and isOpen switch the object this component
  // sits on. Build leaves it inactive.
  panel_ = &gameObject();
  auto& root = ui::Rt(*panel_);
  root.Stretch();
  // The quest screen's career tab holds the screen: the strip on top, the
  // chapter label with the back button beside it, the stage's rows below.
  auto* strip = Box("Strip", root, {1080, kCardHeight + 40}, kStripY, {0, 0, 0, 0.25f});
  strip->AddComponent<StripDrag>()->panel = this;
  auto* pivot = ui::CreateUiObject("Pivot", &ui::Rt(*strip));
  pivot_ = &ui::Rt(*pivot);
  pivot_->SetSizeDelta({kCardWidth, kCardHeight});
  // At least one card is made even for a count of 0 or less. Cards stay hidden until LayOutRing
  // hands them to stages.
  for (int32_t i = 0; i < std::max(cards, 1); ++i) {
    auto* card = ui::CreateUiObject("Card" + std::to_string(i), pivot_);
    auto* item = card->AddComponent<StageProgressItem>();
    item->Build(kCardWidth, kCardHeight);
    card->SetActive(false);
    pool_.push_back(item);
  }
  chapterText_ = Label("ChapterText", root, "", 52, {460, 90}, kChapterY);
  ui::Rt(chapterText_->gameObject()).SetAnchoredPosition({-190, kChapterY});
  backButton_ = MakeButton("BackButton", root, "Back to current", kChapterY, [this] {
    Click();
    // The button goes dead for 0.2 seconds so that it can't be tapped again during the move. The
    // timer is needed because SnapToStage returns early when the current stage is already shown,
    // and then nothing else would turn the button back on.
    SetBackButtons(false);
    std::weak_ptr<bool> alive = alive_;
    backDelay_ = runtime().tweens().DelayedCall(0.2f, [this, alive] {
      if (!alive.expired()) SetBackButtons(true);
    });
    SnapToStage(currentStageIndex, 0.2f);
  });
  ui::Rt(backButton_->gameObject()).SetSizeDelta({400, 90});
  ui::Rt(backButton_->gameObject()).SetAnchoredPosition({300, kChapterY});
  if (auto* label = backButton_->gameObject().GetComponentInChildren<ui::Text>(true)) {
    label->SetFontSize(40);
    ui::Rt(label->gameObject()).SetSizeDelta({380, 80});
  }
  // The rows start below the label and its button.
  currentView_ = ui::CreateUiObject("CurrentStage", &root);
  ui::Rt(*currentView_).SetSizeDelta({1000, kRowsHeight});
  ui::Rt(*currentView_).SetAnchoredPosition({0, kRowsTop - kRowsHeight / 2});
  auto* quests = ui::CreateUiObject("Quests", &ui::Rt(*currentView_));
  ui::Rt(*quests).SetSizeDelta({1000, kRowsHeight});
  for (int32_t i = 0; i < std::max(rows, 1); ++i) {
    auto* object = ui::CreateUiObject("Row" + std::to_string(i), &ui::Rt(*quests));
    auto* row = object->AddComponent<CareerQuestItem>();
    row->Build();
    // Positions count from the centre of the view: half its height minus half a row puts the first
    // row's top edge at the view's top. kRowGap is the distance between the centres of
    // neighbouring rows, not the space between them.
    ui::Rt(*object).SetAnchoredPosition(
        {0, kRowsHeight / 2 - CareerQuestItem::kHeight / 2 - kRowGap * static_cast<float>(i)});
    object->SetActive(false);
    rows_.push_back(row);
  }
  const float viewY = kRowsTop - 200;
  completedView_ = &Label("CompletedStage", root, "", 44, {900, 200}, viewY)->gameObject();
  completedView_->GetComponent<ui::Text>()->SetText(
      Titled(LocalizedStringEnum::ALLQUESTSINTHISCHAPTERCOMPLETED, "All quests in this chapter completed"));
  unreachedView_ = &Label("UnreachedStage", root, "", 44, {900, 200}, viewY)->gameObject();
  unreachedView_->GetComponent<ui::Text>()->SetText(
      Titled(LocalizedStringEnum::COMPLETETHECURRENTCHAPTER, "Complete the current chapter"));
  popUp_ = Box("PopUp", root, {800, 140}, kRowsTop - kRowsHeight + 70, {0.05f, 0.05f, 0.08f, 0.95f});
  Label("Text", ui::Rt(*popUp_), Titled(LocalizedStringEnum::COMPLETETHEPREVIOUSQUEST, "Complete the previous quest"), 38,
        {780, 120});
  popUp_->SetActive(false);
  effectParent_ = Box("Effect", root, {1080, kCardHeight + 40}, kStripY, {1, 0.92f, 0.5f, 0.25f});
  // The glow covers the same area as the strip, so it must let the pointer through or dragging
  // would stop while it shows.
  effectParent_->GetComponent<ui::Image>()->raycastTarget = false;
  effectParent_->SetActive(false);
  chestInfo_ = Box("ChestInfo", root, {760, 300}, kStripY, {0.05f, 0.05f, 0.08f, 0.97f});
  chestInfoText_ = Label("Text", ui::Rt(*chestInfo_), "", 40, {740, 200});
  // The chest info is itself a button: a tap on it closes it.
  chestInfo_->AddComponent<ui::Button>()->onClick.AddListener([this] { chestInfo_->SetActive(false); });
  chestInfo_->SetActive(false);
  panel_->SetActive(false);
}

void CareerPanel::Open() {
  if (panel_) panel_->SetActive(true);
}

void CareerPanel::Close() {
  if (panel_) panel_->SetActive(false);
}

bool CareerPanel::isOpen() const { return panel_ && panel_->activeSelf(); }

// Each time the panel is enabled it jumps to the current stage without animation. Before the cards
// are laid out active_ is empty and SnapToStage returns before it touches the pivot.
void CareerPanel::OnEnable() { SnapToStage(currentStageIndex, 0); }

// Delayed and awaited work holds a weak pointer to alive_. The flag goes false here because the
// component's memory, and with it the pointer, may outlast this call; checks of both expiry and
// value cover either case. The running tweens are stopped as well, as they act on the panel's
// objects.
void CareerPanel::OnDestroy() {
  *alive_ = false;
  move_.Kill();
  effect_.Kill();
  backDelay_.Kill();
}

// A value of -1 asks for the built-in default.
void CareerPanel::SetSideScrollSensitivity(float value) {
  sideScrollSensitivity = value == -1 ? SIDE_SCROLL_SENSITIVITY : value;
}

// With -1 the screen's present width is stored, which makes the width factor in OnDrag equal 1 for
// as long as the screen keeps that width.
void CareerPanel::SetScreenSizeRatio(float value) {
  screenSizeRatio = value == -1 ? static_cast<float>(ui::Screen::Of(runtime()).width()) : value;
}

// Rebuilds the strip for a new list of stages. LayOutRing must run before the cards are filled,
// since Card finds nothing until it has mapped the stage indices. stageIndex and questIndex only
// shape the cards; currentStageIndex, which the views and the snapping read, is not written here.
void CareerPanel::InitializeCareerPanel(const std::vector<CareerStage>& stages, int32_t stageIndex,
                                        int32_t questIndex, StageAction onStageComplete, ClaimAction onClick) {
  OpenPanel(false);
  stageCount = static_cast<int32_t>(stages.size());
  LayOutRing();
  for (int32_t i = 0; i < stageCount; ++i)
    SetStageProgressItemContent(i, stages[static_cast<size_t>(i)], stageIndex, questIndex, onStageComplete);
  onCompleteProcess_ = std::move(onClick);
}

// Deals pooled cards out to the stages and resets the strip so that stage 0 is centred. It can be
// called again at any time: earlier cards are hidden and the maps emptied first. With more stages
// than cards the ring holds only as many as the pool, and Card returns null for the rest.
void CareerPanel::LayOutRing() {
  for (auto* card : active_) card->gameObject().SetActive(false);
  active_.clear();
  progressItems_.clear();
  if (pool_.empty()) return;
  stageProgressItemWidth = pool_[0]->rect().sizeDelta().x;
  if (stageCount > static_cast<int32_t>(pool_.size()))
    platform::log::Error("career screen: {} stages but {} cards; the rest are not shown", stageCount, pool_.size());
  const int32_t n = std::min(stageCount, static_cast<int32_t>(pool_.size()));
  for (int32_t i = 0; i < n; ++i) {
    active_.push_back(pool_[static_cast<size_t>(i)]);
    active_.back()->gameObject().SetActive(true);
  }
  auto place = [&](int32_t i, int32_t offset) {
    StageProgressItem* card = active_[static_cast<size_t>(i)];
    card->SetHeader(i + 1);
    card->SetStageIndex(i);
    progressItems_[i] = card;
    card->rect().SetAnchoredPosition({static_cast<float>(offset) * Step(), 0});
  };
  // The first half to the right of the first stage, the rest to its left:
  // the last stage sits one step left of the first.
  for (int32_t i = 0; i < n / 2; ++i) place(i, i);
  // With five stages, 0 and 1 land at offsets 0 and 1, then 4, 3 and 2 land at -1, -2 and -3. The
  // offsets run without a gap, which the shifting and the step counts in SnapToStage depend on.
  for (int32_t i = n - 1; i >= n / 2; --i) place(i, i - n);
  // The pivot and the shown index go back together: a pivot at 0 centres the card at offset 0,
  // which is stage 0.
  pivot_->SetAnchoredPosition({0, pivot_->anchoredPosition().y});
  currentShownStageIndex = 0;
}

// Fills one card from its stage. A stage that has no card is skipped, and one without a readable
// reward still gets its progress bar.
void CareerPanel::SetStageProgressItemContent(int32_t id, const CareerStage& stage, int32_t stageIndex,
                                              int32_t questIndex, StageAction onStageComplete) {
  StageProgressItem* card = Card(id);
  if (!card) return;
  const int32_t count = static_cast<int32_t>(stage.quests.size());
  // Stages before the current one count as fully done, later ones as untouched. With stageIndex 2,
  // questIndex 3 and five quests each, stage 1 shows 5 done, stage 2 shows 3 and stage 3 shows 0.
  // The min keeps a quest index past the end from exceeding the count.
  const int32_t done = id < stageIndex ? count : id == stageIndex ? std::min(questIndex, count) : 0;
  const RewardLook look = ReadRewardLook(stage.rewardData);
  if (look.found) {
    // The tint goes first because SetRewardImage overwrites it with white when art exists; the
    // other way round would colour the art.
    card->rewardImage->SetColor(RewardLookColour(look));
    card->SetRewardImage(look.art);
    if (!look.chestId.empty()) {
      card->SetRewardImageButton(look.chestId,
                                 [this](const std::string& chest, int32_t arena) { OpenChestInfo(chest, arena); });
      // The chest picture at its own size, a little smaller.
      if (auto* found = ui::UiSystem::Of(runtime()).sprites().Find(card->rewardImage->sprite())) {
        card->UseIconDimensions(found->size());
        card->ResizeIcon(1.1f, false);
      }
      // A single chest shows no number; only two or more get one.
      card->SetRewardAmount(look.amount >= 2 ? look.amount : 0);
    } else {
      card->SetRewardAmount(look.amount);
    }
  }
  // Comes after the reward block because SetStageClaimButton removes the listeners. Once the count
  // is met, a tap runs the stage action instead of opening the chest info.
  if (done == count) card->SetStageClaimButton(std::move(onStageComplete));
  card->SetFillBarr(done, count, id < stageIndex);
}

void CareerPanel::SetStageProgressBar(int32_t id, int32_t current, int32_t max, bool completed) {
  if (StageProgressItem* card = Card(id)) card->SetFillBarr(current, max, completed);
}

// Shows the chest's name and its gold for the given arena. For a chest the lobby doesn't hold, it
// logs a warning and leaves the info box as it was.
void CareerPanel::OpenChestInfo(const std::string& chestId, int32_t highestArena) {
  const auto* resources = backend::lobby::ResourceManager::Of(runtime());
  if (!resources || !resources->HasChest(chestId)) {
    platform::log::Warn("career screen: the stage reward names chest '{}', which the lobby does not hold", chestId);
    return;
  }
  const core::ChestSO& chest = resources->GetChestById(chestId);
  // NoParse keeps markup characters in a name from being read as rich text. A chest without a name
  // shows its id.
  std::string text = ui::NoParse(chest.Name.empty() ? chestId : chest.Name);
  // The gold of the chest at that arena (the last entry past its end).
  if (!chest.GoldReward.empty()) {
    // The arena is held within the list at both ends: with four entries, arena 7 reads entry 3 and
    // arena -1 reads entry 0. The list is known to have entries here, so size minus 1 can't wrap.
    const size_t arena = static_cast<size_t>(std::max(highestArena, 0));
    text += fmt::format("\nGold: {}", chest.GoldReward[std::min(arena, chest.GoldReward.size() - 1)]);
  }
  chestInfoText_->SetText(text);
  chestInfo_->SetActive(true);
}

std::string CareerPanel::ChestInfoText() const {
  return chestInfo_ && chestInfo_->activeSelf() ? chestInfoText_->text() : std::string();
}

// ---- quest rows ----

void CareerPanel::SetRowState(CareerQuestItem& row, int32_t state) {
  // The state is stored even when no image bundle exists for it, since Claim and RowState rely on
  // it; only the picture is skipped.
  row.state = state;
  if (state >= 0 && state < static_cast<int32_t>(questImageBundles.size()))
    row.SetQuestImage(questImageBundles[static_cast<size_t>(state)]);
}

// Makes a tap on the row start its claim. The row must already be in questItems_, because its
// index is found by searching there; otherwise it is bound with -1. Callers clear old listeners
// first so that one tap does not claim twice.
void CareerPanel::BindClaim(CareerQuestItem& row) {
  const int32_t index = [&] {
    for (const auto& [i, r] : questItems_)
      if (r == &row) return i;
    return -1;
  }();
  row.SetButtonOnClick([this, r = &row, index] { return Claim(r, index); }, true);
}

// Runs the claim action and, if the quest is still unclaimed afterwards, makes the row claimable
// again. The row and index are passed by value and so live in the coroutine's frame, which keeps
// them valid even if the button's listener is removed during the wait.
platform::task::Task<void> CareerPanel::Claim(CareerQuestItem* row, int32_t index) {
  if (!onCompleteProcess_) co_return;
  // Both locals are taken before the wait. The weak pointer tells afterwards whether members may
  // still be touched, and the copied action stays alive even if InitializeCareerPanel replaces the
  // member meanwhile.
  std::weak_ptr<bool> alive = alive_;
  const ClaimAction action = onCompleteProcess_;
  // The awaited result is not used. Success shows in the row instead: SetQuestClaimed moves its
  // state to CLAIMED, and the check below then ends the coroutine.
  co_await platform::task::Catch(action());
  if (alive.expired() || !*alive.lock()) co_return;
  // A claim that did not go through leaves the quest current and claimable:
  // its row comes back from the slide-out and claims again on a tap.
  if (Row(index) != row || row->state != COMPLETED) co_return;
  row->gameObject().SetActive(true);
  row->SetRewardCompleteIcon(false);
  row->SetInteractable(true);
  row->RemoveButtonListeners();
  BindClaim(*row);
  row->ActivateShineSequence(true);
}

void CareerPanel::ShowPopUp() {
  // Activating an object that is already active changes nothing, so it goes off first and a
  // further tap on a locked row enables it anew.
  popUp_->SetActive(false);
  popUp_->SetActive(true);
}

// Fills the pooled rows for one stage, with current as the index of the quest in play: lower ones
// are claimed and hidden, higher ones locked, and that one is in progress or claimable depending
// on the user's progress. A null stage leaves the rows as they are.
void CareerPanel::PopulateQuestPanel(const CareerStage* stage, int32_t current) {
  if (!stage) return;
  for (auto* row : rows_) row->gameObject().SetActive(false);
  questItems_.clear();
  const auto* user = core::User::Instance();
  const int32_t userProgress = user ? user->currentCareerQuestProgress : 0;
  const int32_t n = std::min(static_cast<int32_t>(stage->quests.size()), static_cast<int32_t>(rows_.size()));
  if (static_cast<int32_t>(stage->quests.size()) > n)
    platform::log::Error("career screen: {} quests but {} rows; the rest are not shown", stage->quests.size(), n);
  for (int32_t i = 0; i < n; ++i) {
    CareerQuestItem& row = *rows_[static_cast<size_t>(i)];
    const auto& quest = stage->quests[static_cast<size_t>(i)];
    // A missing quest leaves its row hidden and out of questItems_, so Row returns null for that
    // index.
    if (!quest) continue;
    // Rows are reused, so the listeners, texts, icon and animations of the previous quest are
    // reset before the new state is applied.
    row.gameObject().SetActive(true);
    row.quest = quest;
    row.RemoveButtonListeners();
    row.SetInteractable(true);
    row.SetQuestClaimTexts(false);
    row.SetQuestDescription(true);
    row.SetRewardCompleteIcon(false);
    row.SetClaimStrobeAnimationActive(false, row.GetParentRectTransform());
    row.ActivateShineSequence(false);
    // Must come before BindClaim below, which looks the row up in this map.
    questItems_[i] = &row;
    int32_t progress = 0;
    int32_t state = INPROGRESS;
    // Claimed rows are hidden but stay in the map, so Row and RowState still answer for them.
    if (i < current) {
      row.SetButtonResponseActive(true);
      row.SetRewardCompleteIcon(true);
      progress = quest->requiredAmount;
      row.gameObject().transform().SetAsLastSibling();
      row.gameObject().SetActive(false);
      state = CLAIMED;
    } else if (i > current) {
      // A locked row stays tappable, but a tap only shows the pop-up about finishing the previous
      // quest.
      row.SetButtonResponseActive(true);
      row.SetButtonOnClick(
          [this]() -> platform::task::Task<void> {
            ShowPopUp();
            co_return;
          },
          false);
      // Progress stays 0 for a locked row, because the user's progress belongs to the current
      // quest.
      state = LOCKED;
    } else if (userProgress < quest->requiredAmount) {
      row.SetButtonResponseActive(true);
      // The user's progress is already below the requirement here, so the clamp matters for a
      // negative value, which shows as 0.
      progress = std::clamp(userProgress, 0, quest->requiredAmount);
      state = INPROGRESS;
    } else {
      BindClaim(row);
      row.SetClaimStrobeAnimationActive(true, row.GetParentRectTransform());
      row.SetQuestProgressParent(false);
      row.SetQuestClaimTexts(true);
      row.ActivateShineSequence(true);
      // Progress above the requirement is cut down to it: 14 of 10 shows as 10. The inner max
      // keeps the upper bound from falling below 0, which std::clamp does not allow.
      progress = std::clamp(userProgress, 0, std::max(quest->requiredAmount, 0));
      state = COMPLETED;
    }
    row.InitializeQuestPrefab(*quest, progress, i == current);
    if (quest->reward) row.DrawReward(*quest->reward);
    SetRowState(row, state);
    row.PlayShineEffectEvent = [this] { PlayShineParticles(); };
  }
}

// Hides and resets only the mapped rows, then empties the map; until the next PopulateQuestPanel,
// Row returns null and the row methods do nothing.
void CareerPanel::ClearQuestDictionary() {
  for (auto& [i, row] : questItems_) {
    row->SetInteractable(true);
    row->ResetRewardIcon();
    row->gameObject().SetActive(false);
  }
  questItems_.clear();
}

// Updates the current quest's row and turns it claimable once the quest is met. The text uses the
// progress argument, but the test uses the progress stored on the user, so the user must be
// updated before this call.
void CareerPanel::SetQuestProgress(const BaseQuest& quest, int32_t progress) {
  const auto* user = core::User::Instance();
  if (!user) return;
  CareerQuestItem* row = Row(user->currentCareerQuestIndex);
  if (!row) return;
  row->SetQuestProgress(quest, progress);
  if (user->currentCareerQuestProgress < quest.requiredAmount) return;
  // Called each time this runs with the requirement met, including while the row is already being
  // claimed.
  if (onQuestClaimable) onQuestClaimable();
  // A row already sliding out with its claim keeps that claim.
  if (row->claiming()) return;
  SetRowState(*row, COMPLETED);
  row->SetButtonResponseActive(false);
  // Clearing first keeps repeated progress updates from stacking several claims on one tap.
  row->RemoveButtonListeners();
  BindClaim(*row);
  row->SetQuestProgressParent(false);
  row->SetQuestClaimTexts(true);
  row->ActivateShineSequence(true);
}

// Marks a quest as claimed and hides its row. When this happens while Claim is waiting, the
// CLAIMED state is what keeps it from bringing the row back.
void CareerPanel::SetQuestClaimed(int32_t questIndex) {
  CareerQuestItem* row = Row(questIndex);
  if (!row) return;
  SetRowState(*row, CLAIMED);
  row->SetClaimStrobeAnimationActive(false, row->GetParentRectTransform());
  row->gameObject().transform().SetAsLastSibling();
  row->RemoveButtonListeners();
  row->SetQuestDescription(true);
  row->SetQuestProgressParent(true);
  row->SetQuestClaimTexts(false);
  row->gameObject().SetActive(false);
}

// Shows a row as the quest in play, for instance one that was locked until now. The state becomes
// INPROGRESS whatever the progress is; SetQuestProgress is what makes the row claimable. Without a
// user the progress reads as 0.
void CareerPanel::SetQuestInProgress(const BaseQuest& quest, int32_t questIndex, bool interactable) {
  CareerQuestItem* row = Row(questIndex);
  if (!row) return;
  row->SetInteractable(interactable);
  row->gameObject().SetActive(true);
  // The player's own copy of the quest replaces the stage's.
  const auto* user = core::User::Instance();
  row->InitializeQuestPrefab(quest, user ? user->currentCareerQuestProgress : 0, true);
  row->SetQuestProgress(quest, user ? user->currentCareerQuestProgress : 0);
  row->ActivateQuest(true);
  row->SetRewardCompleteIcon(false);
  if (quest.reward) row->DrawReward(*quest.reward);
  SetRowState(*row, INPROGRESS);
  row->SetButtonResponseActive(!interactable);
}

void CareerPanel::RemoveQuestListeners(int32_t questIndex) {
  if (CareerQuestItem* row = Row(questIndex)) row->RemoveButtonListeners();
}

// ---- chapter label, snapping and dragging ----

void CareerPanel::OpenPanel(bool isComplete) {
  // Picks the view by comparing the shown stage with the current one, so currentShownStageIndex
  // has to be updated before the call. isComplete forces the completed view and leaves the chapter
  // label alone. Nothing happens before Build.
  if (!currentView_) return;
  if (isComplete) {
    currentView_->SetActive(false);
    unreachedView_->SetActive(false);
    completedView_->SetActive(true);
    return;
  }
  currentView_->SetActive(false);
  completedView_->SetActive(false);
  unreachedView_->SetActive(false);
  // When currentStageIndex equals the number of stages, each stage counts as past: with five
  // stages and index 5, the last card, 4, shows the completed view.
  if (currentShownStageIndex == currentStageIndex) {
    currentView_->SetActive(true);
    chapterText_->SetText(Titled(LocalizedStringEnum::CURRENTCHAPTER, "Current Chapter"));
  } else if (currentShownStageIndex < currentStageIndex) {
    completedView_->SetActive(true);
    chapterText_->SetText(Titled(LocalizedStringEnum::PASTCHAPTER, "Past Chapter"));
  } else {
    unreachedView_->SetActive(true);
    chapterText_->SetText(Titled(LocalizedStringEnum::NEXTCHAPTER, "Next Chapter"));
  }
}

// Moves the rightmost card to one step left of the leftmost, so there is a card ahead when the
// strip travels that way. Cards are picked by position, as active_ stays in stage order while the
// positions rotate: offsets -3 to 1 become -4 to 0. Fewer than two cards have nothing to swap.
void CareerPanel::ShiftLeft() {
  if (active_.size() < 2) return;
  auto [lo, hi] = std::minmax_element(active_.begin(), active_.end(), [](auto* a, auto* b) {
    return a->rect().anchoredPosition().x < b->rect().anchoredPosition().x;
  });
  (*hi)->rect().SetAnchoredPosition({(*lo)->rect().anchoredPosition().x - Step(), 0});
}

// The mirror of ShiftLeft: the leftmost card goes to one step right of the rightmost.
void CareerPanel::ShiftRight() {
  if (active_.size() < 2) return;
  auto [lo, hi] = std::minmax_element(active_.begin(), active_.end(), [](auto* a, auto* b) {
    return a->rect().anchoredPosition().x < b->rect().anchoredPosition().x;
  });
  (*lo)->rect().SetAnchoredPosition({(*hi)->rect().anchoredPosition().x + Step(), 0});
}

void CareerPanel::SetBackButtons(bool on) {
  if (backButton_) backButton_->SetInteractable(on);
}

bool CareerPanel::backButtonEnabled() const { return backButton_ && backButton_->interactable(); }

// Slides the pivot to x and runs done on arrival, unless the panel is gone by then. It replaces a
// move in progress, so two tweens never pull at the pivot.
void CareerPanel::MovePivot(float x, float duration, std::function<void()> done) {
  move_.Kill();
  move_ = ui::TweenAnchorPos(*pivot_, {x, pivot_->anchoredPosition().y}, duration);
  std::weak_ptr<bool> alive = alive_;
  move_.OnComplete([alive, done = std::move(done)] {
    if (!alive.expired() && *alive.lock()) done();
  });
}

// Brings a stage's card to where the shown one stands, sliding or at once when duration is 0 or
// less. Nothing happens without cards, for a stage that has no card, or when the stage is already
// shown; the view is not refreshed in those cases.
void CareerPanel::SnapToStage(int32_t stageIndex, float duration) {
  if (stageCount == 0 || active_.empty()) return;
  // A move still on its way lands first, so the steps count from where it ends.
  if (move_.IsActive()) move_.Kill(true);
  // An index one past the end means that all stages are done; the last one is shown.
  if (stageIndex == stageCount) stageIndex = stageCount - 1;
  StageProgressItem* shown = Card(currentShownStageIndex);
  StageProgressItem* target = Card(stageIndex);
  if (!shown || !target) return;
  const int32_t n = static_cast<int32_t>(active_.size());
  const float shownX = shown->rect().anchoredPosition().x, targetX = target->rect().anchoredPosition().x;
  int32_t steps = 0;
  bool left = false;
  // The direction comes from where the cards stand, the distance from the indices around the ring.
  // With five stages laid out afresh, going from 0 to 4 finds the target one step to the left: (0
  // - 4) % 5 is -4, plus 5 gives 1. The added n is needed because % keeps the sign in C++.
  if (targetX < shownX) {
    left = true;
    steps = ((currentShownStageIndex - stageIndex) % n + n) % n;
  } else if (targetX > shownX) {
    steps = ((stageIndex - currentShownStageIndex) % n + n) % n;
  }
  if (steps == 0) return;
  // Moving the pivot by the difference puts the target exactly where the shown card was. The cards
  // themselves don't move until arrival.
  const float x = pivot_->anchoredPosition().x + shownX - targetX;
  SetDragInput(false);
  // The index is set before OpenPanel, which reads it. One shift for each step passed then leaves
  // as many cards on either side of the shown one as before the move.
  auto arrive = [this, stageIndex, steps, left] {
    currentShownStageIndex = stageIndex;
    SetDragInput(true);
    OpenPanel(false);
    for (int32_t i = 0; i < steps; ++i) left ? ShiftLeft() : ShiftRight();
  };
  if (duration <= 0) {
    move_.Kill();
    pivot_->SetAnchoredPosition({x, pivot_->anchoredPosition().y});
    arrive();
    return;
  }
  SetBackButtons(false);
  MovePivot(x, duration, [this, arrive] {
    arrive();
    SetBackButtons(true);
  });
}

// Turns screen pixels into canvas units. It falls back to 1 without a canvas or with a scale of 0,
// so OnDrag never divides by zero.
float CareerPanel::ScreenScale() const {
  const auto* canvas = panel_ ? ui::Rt(*panel_).canvas() : nullptr;
  return canvas && canvas->scaleFactor() > 0 ? canvas->scaleFactor() : 1.0f;
}

void CareerPanel::OnBeginDrag() {
  // The start position is kept so that OnEndDrag can aim at a whole step from it, however far the
  // finger has pulled the strip.
  initialX = pivot_->anchoredPosition().x;
  swpipeStartTime = runtime().time().time();
}

// Moves the strip with the pointer and adds up the distance in canvas units. A delta of 60 pixels
// at scale 2, with a sensitivity and width factor of 1, moves it by 30.
void CareerPanel::OnDrag(float pointerDeltaX) {
  const float d = pointerDeltaX / ScreenScale() * sideScrollSensitivity *
                  static_cast<float>(ui::Screen::Of(runtime()).width()) / screenSizeRatio;
  pivot_->SetAnchoredPosition({pivot_->anchoredPosition().x + d, pivot_->anchoredPosition().y});
  dragAmount += d;
}

// Decides whether the drag turns to the neighbouring stage or rolls back. A quick drag turns at
// any distance; a slow one must pass half a card's width. Input stays off until the move lands, as
// a new drag would take a start position from mid-move.
void CareerPanel::OnEndDrag() {
  SetDragInput(false);
  const bool quick = runtime().time().time() - swpipeStartTime < kQuickDragSeconds;
  const float half = stageProgressItemWidth / 2;
  const int32_t n = std::max(static_cast<int32_t>(active_.size()), 1);
  auto rollBack = [this] {
    SetBackButtons(false);
    MovePivot(initialX, kMoveSeconds, [this] {
      SetBackButtons(true);
      SetDragInput(true);
    });
  };
  if (dragAmount > 0) {
    if (quick || dragAmount > half) {
      // Dragging right reveals the card on the left, so the shown index goes down, and the n added
      // keeps it from going negative: from stage 0 of five it becomes 4. One drag turns at most
      // one stage, whatever its length.
      SetBackButtons(false);
      MovePivot(initialX + Step(), kMoveSeconds, [this, n] {
        SetBackButtons(true);
        ShiftLeft();
        currentShownStageIndex = (currentShownStageIndex - 1 + n) % n;
        OpenPanel(false);
        SetDragInput(true);
      });
    } else {
      rollBack();
    }
  } else if (dragAmount < 0) {
    if (quick || dragAmount < -half) {
      SetBackButtons(false);
      MovePivot(initialX - Step(), kMoveSeconds, [this, n] {
        SetBackButtons(true);
        ShiftRight();
        currentShownStageIndex = (currentShownStageIndex + 1) % n;
        OpenPanel(false);
        SetDragInput(true);
      });
    } else {
      rollBack();
    }
  } else {
    // With no net sideways movement the strip is already in place and no move will run, so input
    // has to come back on here.
    SetDragInput(true);
  }
  // Reset at once, not on arrival; the callbacks above don't read it, and the next drag must start
  // from 0.
  dragAmount = 0;
}

void CareerPanel::PlayShineParticles() {
  effectParent_->SetActive(true);
  // Ends the earlier timer, so a second shine soon after the first lasts its full time instead of
  // being cut off by it.
  effect_.Kill();
  std::weak_ptr<bool> alive = alive_;
  effect_ = runtime().tweens().DelayedCall(EFFECT_DURATION, [this, alive] {
    if (!alive.expired() && *alive.lock()) effectParent_->SetActive(false);
  });
  // Unscaled time lets the glow end on time even when the game's time scale is slowed or stopped.
  effect_.SetUnscaled(true);
}

// ---- queries ----

StageProgressItem* CareerPanel::Card(int32_t stage) const {
  const auto it = progressItems_.find(stage);
  return it == progressItems_.end() ? nullptr : it->second;
}

// The card's distance from the centre in steps, with the pivot counted in: a card at -1 step under
// a pivot at +1 step gives 0. A stage without a card also gives 0, so the result alone does not
// prove that a card is centred.
float CareerPanel::CardOffsetSteps(int32_t stage) const {
  const StageProgressItem* card = Card(stage);
  return card ? (card->rect().anchoredPosition().x + pivot_->anchoredPosition().x) / Step() : 0.0f;
}

float CareerPanel::PivotX() const { return pivot_->anchoredPosition().x; }

std::string CareerPanel::ChapterText() const { return chapterText_ ? chapterText_->text() : std::string(); }

// 0 is the current stage's view, 1 the completed one, 2 the unreached one and -1 means none is
// active. It reads each view's own flag, so the answer holds even while the whole panel is closed.
int32_t CareerPanel::ShownView() const {
  if (currentView_ && currentView_->activeSelf()) return 0;
  if (completedView_ && completedView_->activeSelf()) return 1;
  if (unreachedView_ && unreachedView_->activeSelf()) return 2;
  return -1;
}

CareerQuestItem* CareerPanel::Row(int32_t i) const {
  const auto it = questItems_.find(i);
  return it == questItems_.end() ? nullptr : it->second;
}

int32_t CareerPanel::RowState(int32_t i) const {
  // -1 stands for a quest without a mapped row.
  const CareerQuestItem* row = Row(i);
  return row ? row->state : -1;
}

std::string CareerPanel::RowProgressText(int32_t i) const {
  const CareerQuestItem* row = Row(i);
  return row ? row->questProgressAmount->text() : std::string();
}

bool CareerPanel::RowShown(int32_t i) const {
  const CareerQuestItem* row = Row(i);
  return row && row->gameObject().activeSelf();
}

bool CareerPanel::popUpShown() const { return popUp_ && popUp_->activeSelf(); }
bool CareerPanel::effectShown() const { return effectParent_ && effectParent_->activeSelf(); }

}  // namespace menu::progression
