#include "meta/progression/trophy_road_manager.h"

#include <algorithm>
#include <climits>

#include "backend/lobby/arena_manager.h"
#include "backend/lobby/resource_manager.h"
#include "battle/screen/tutorial_menu.h"
#include "client/screen_parts.h"
#include "core/service.h"
#include "core/services/player_actions.h"
#include "core/services/rewards.h"
#include "client/menu_actions.h"
#include "core/user.h"
#include "meta/economy/menu_economy.h"
#include "platform/base/log.h"
#include "platform/base/settings_store.h"
#include "platform/engine/ref.h"
#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"
#include "platform/tween/runner.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tweens.h"
#include "platform/ui/widgets.h"

namespace meta::progression {

namespace ui = platform::ui;
namespace tw = platform::tween;
using platform::Color;
using platform::Vector2;
using platform::engine::GameObject;
using core::TrophyRewardType;
using namespace client::parts;

namespace {

constexpr const char* kLastReachedKey = "LastReachedTrophyMileStone";
constexpr const char* kArenaBoundKey = "PrevLastReachedTrophyMileStone";
constexpr const char* kSource = "Trophy Road";
constexpr float kReturnSlack = 7;

const core::User* Player() { return core::User::Instance(); }
int32_t Trophies() { return Player() ? Player()->Trophy : 0; }
int32_t HighestTrophies() { return Player() ? Player()->HighestTrophy : 0; }

}  // namespace

// ---- the menu's trophy button ----

TrophyRoadMenuButton::TrophyRoadMenuButton(ui::RectTransform& parent, std::function<void()> onClick) {
  button_ = MakeButton("TrophyRoadButton", parent, "", 560, std::move(onClick));
  auto& rt = ui::Rt(button_->gameObject());
  rt.SetSizeDelta({420, 150});
  trophies_ = button_->gameObject().GetComponentInChildren<ui::Text>();
  bar_ = Box("Bar", rt, {360, 16}, -56, {0.05f, 0.06f, 0.12f, 1});
  auto* fill = ui::CreateUiObject("Fill", &ui::Rt(*bar_));
  ui::Rt(*fill).Stretch();
  barFill_ = fill->AddComponent<ui::Image>();
  barFill_->type = ui::Image::Type::Filled;
  barFill_->SetColor({0.98f, 0.70f, 0.15f, 1});
  unclaimed_ = Box("UnclaimedReward", rt, {130, 60}, 0, {0.25f, 0.85f, 0.35f, 1});
  ui::Rt(*unclaimed_).SetAnchoredPosition({260, 30});
  reward_ = Label("Text", ui::Rt(*unclaimed_), "", 26, {130, 60});
  unclaimed_->SetActive(false);
  badge_ = Box("RedBadge", rt, {56, 56}, 0, {0.9f, 0.15f, 0.15f, 1});
  ui::Rt(*badge_).SetAnchoredPosition({200, 70});
  badgeText_ = Label("Count", ui::Rt(*badge_), "", 32, {56, 56});
  badge_->SetActive(false);
}

void TrophyRoadMenuButton::SetCurrentTrophyRoadBar(int32_t lastReachedTrophy, int32_t range, int32_t trophy,
                                                   int32_t latestArenaMilestone) {
  if (trophy > latestArenaMilestone) {
    bar_->SetActive(false);
    return;
  }
  bar_->SetActive(true);
  // A range of 0 has nothing to divide: full once passed, else empty.
  const float value = range > 0 ? static_cast<float>(trophy - lastReachedTrophy) / static_cast<float>(range)
                                : (trophy > lastReachedTrophy ? 1.0f : 0.0f);
  barFill_->SetFillAmount(std::clamp(value, 0.0f, 1.0f));
}

void TrophyRoadMenuButton::ChangeRewardIcon(const core::TrophyLevel& level, bool unclaimed) {
  unclaimed_->SetActive(unclaimed);
  const auto type = level.trophyRewards.empty() ? TrophyRewardType::Card : level.trophyRewards[0].TrophyRewardType;
  reward_->SetText(std::string(core::EnumToText(type)));
}

void TrophyRoadMenuButton::HideUnclaimedLook() { unclaimed_->SetActive(false); }

void TrophyRoadMenuButton::SetBadge(int32_t count) {
  badge_->SetActive(count >= 1);
  badgeText_->SetText(std::to_string(count));
}

void TrophyRoadMenuButton::SetTrophyText(int32_t amount) { trophies_->SetText(std::to_string(amount)); }

bool TrophyRoadMenuButton::badgeShown() const { return badge_->activeSelf(); }
std::string TrophyRoadMenuButton::badgeText() const { return badgeText_->text(); }
bool TrophyRoadMenuButton::unclaimedShown() const { return unclaimed_->activeSelf(); }
bool TrophyRoadMenuButton::barShown() const { return bar_->activeSelf(); }
float TrophyRoadMenuButton::barValue() const { return barFill_->fillAmount(); }

// ---- the manager ----

TrophyRoadManager* TrophyRoadManager::Instance() { return core::Service<TrophyRoadManager>::Get(); }

void TrophyRoadManager::Awake() {
  if (Instance() && Instance() != this) return;
  core::Service<TrophyRoadManager>::Provide(runtime(), this, this);
  registered_ = true;
}

void TrophyRoadManager::OnDestroy() {
  *alive_ = false;
  sequence.Kill();
  move_.Kill();
  if (registered_) core::Service<TrophyRoadManager>::Withdraw(runtime(), this);
}

void TrophyRoadManager::Log(const std::string& message) const { platform::log::Warn("TrophyRoadManager: {}", message); }

std::map<int32_t, core::TrophyLevel>* TrophyRoadManager::Levels() const {
  auto* content = core::Service<core::ContentServices>::Get(runtime());
  return content ? &content->TrophyLevels() : nullptr;
}

void TrophyRoadManager::Build(ui::RectTransform& panelParent, ui::RectTransform& buttonParent,
                              economy::EconomyContext context) {
  context_ = std::move(context);
  menuButton_ = std::make_unique<TrophyRoadMenuButton>(buttonParent, [this] {
    Click();
    Open();
  });
  menuButton_->SetTrophyText(Trophies());

  panel_ = Box("TrophyRoad", panelParent, {0, 0}, 0, {0.06f, 0.08f, 0.16f, 1});
  auto& panel = ui::Rt(*panel_);
  panel.Stretch();
  Label("Title", panel, "TROPHY ROAD", 72, {900, 110}, 860);
  auto* view = ui::CreateUiObject("Viewport", &panel);
  viewport_ = &ui::Rt(*view);
  viewport_->Stretch(0, 220, 0, 200);
  view->AddComponent<ui::Image>()->SetColor({0, 0, 0, 0.25f});
  view->AddComponent<ui::Mask>()->showMaskGraphic = true;
  scroll_ = view->AddComponent<ui::ScrollRect>();
  scroll_->horizontal = false;
  auto* content = ui::CreateUiObject("Content", viewport_);
  content_ = &ui::Rt(*content);
  content_->SetAnchors({0.5f, 0}, {0.5f, 0});
  content_->SetPivot({0.5f, 0});
  content_->SetSizeDelta({1000, 0});
  scroll_->content = content_;
  scroll_->onValueChanged.AddListener([this](Vector2) { OnScrollChanged(); });

  sparkle_ = Box("LastRewardSparkle", *content_, {940, 8}, 0, {1, 0.9f, 0.3f, 1});
  sparkle_->SetActive(false);
  closeButton_ = MakeButton("CloseButton", panel, "CLOSE", -860, [this] { Close(); });
  goUp_ = &MakeButton("GoUpButton", panel, "^", -700, [this] { MoveToCurrentReward(); })->gameObject();
  goDown_ = &MakeButton("GoDownButton", panel, "v", -700, [this] { MoveToCurrentReward(); })->gameObject();
  for (GameObject* b : {goUp_, goDown_}) {
    ui::Rt(*b).SetSizeDelta({150, 120});
    ui::Rt(*b).SetAnchoredPosition({420, -700});
    b->SetActive(false);
  }
  arenaReached_ = &Label("ArenaReachedEffect", panel, "NEW ARENA REACHED!", 60, {900, 100}, 700)->gameObject();
  arenaReached_->SetActive(false);
  hand_ = Box("TutorialHand", panel, {80, 80}, 0, {1, 1, 1, 0.9f});
  hand_->SetActive(false);
  tutorialText_ = Label("TutorialText", panel, "", 40, {900, 100}, -560);
  tutorialText_->gameObject().SetActive(false);

  blocker_ = Box("Blocker", panel, {0, 0}, 0, {0, 0, 0, 0.35f});
  ui::Rt(*blocker_).Stretch();
  blocker_->AddComponent<ui::Button>();  // takes the taps while a claim waits
  blocker_->SetActive(false);

  pickPopup_ = Box("PickOneOfTwoPopup", panel, {900, 600}, 0, kPanel);
  Label("Title", ui::Rt(*pickPopup_), "PICK ONE", 60, {800, 90}, 220);
  firstChoice_ = MakeButton("FirstChoice", ui::Rt(*pickPopup_), "", 40, [this] { SelectReward(0); });
  secondChoice_ = MakeButton("SecondChoice", ui::Rt(*pickPopup_), "", -150, [this] { SelectReward(1); });
  pickPopup_->SetActive(false);

  chestInfo_ = Box("ChestInfoPopup", panel, {900, 500}, 0, kPanel);
  chestInfoText_ = Label("Text", ui::Rt(*chestInfo_), "", 48, {820, 200}, 80);
  MakeButton("CloseButton", ui::Rt(*chestInfo_), "OK", -150, [this] { Show(chestInfo_, false); });
  chestInfo_->SetActive(false);

  newArenaPopup_ = Box("NewArenaPopup", panel, {900, 500}, 0, kPanel);
  newArenaText_ = Label("Text", ui::Rt(*newArenaPopup_), "NEW ARENA UNLOCKED", 56, {820, 200}, 80);
  MakeButton("CloseButton", ui::Rt(*newArenaPopup_), "OK", -150, [this] { SetNewArenaPopupActive(false); });
  newArenaPopup_->SetActive(false);
  panel_->SetActive(false);
}

void TrophyRoadManager::Open() {
  panel_->SetActive(true);
  SetLastCollectedItem();
  SetScrollToCurrentTrophy();
  SetScrollRectToReturnBack();
}

void TrophyRoadManager::Close() {
  SetScrollToCurrentTrophy();
  panel_->SetActive(false);
}

bool TrophyRoadManager::IsOpen() const { return panel_ && panel_->activeInHierarchy(); }
bool TrophyRoadManager::blockerShown() const { return blocker_->activeSelf(); }
bool TrophyRoadManager::pickPopupShown() const { return pickPopup_->activeSelf(); }
bool TrophyRoadManager::chestInfoShown() const { return chestInfo_->activeSelf(); }
bool TrophyRoadManager::newArenaPopupShown() const { return newArenaPopup_->activeSelf(); }
bool TrophyRoadManager::sparkleShown() const { return sparkle_->activeSelf(); }
bool TrophyRoadManager::goUpShown() const { return goUp_->activeSelf(); }
bool TrophyRoadManager::goDownShown() const { return goDown_->activeSelf(); }
std::string TrophyRoadManager::chestInfoText() const { return chestInfoText_->text(); }

void TrophyRoadManager::InitializeTrophyRewardManager() {
  CalculateUnclaimedRewards();
  InitializeTrophyRoad();
  SetLastCollectedItem();
  SetScrollRectToReturnBack();
  SetMenuButton();
  menuButton_->SetTrophyText(Trophies());
}

void TrophyRoadManager::CalculateUnclaimedRewards() {
  auto* levels = Levels();
  const int32_t H = HighestTrophies();
  int32_t count = 0;
  const core::TrophyLevel* first = nullptr;
  if (levels) {
    for (const auto& [key, level] : *levels) {
      if (level.trophyCount > H) break;
      if (level.isClaimed) continue;
      if (!first) first = &level;
      ++count;
    }
  }
  if (!first) {
    menuButton_->HideUnclaimedLook();
  } else {
    lastUnclaimedIndex = first->trophyCount;
    lastUnclaimedTrophy = first->trophyCount;
    menuButton_->ChangeRewardIcon(*first, true);
  }
  unclaimedRewardAmount = count;
  menuButton_->SetBadge(count);
}

void TrophyRoadManager::InitializeTrophyRoad() {
  if (built_) return;  // once per menu scene: the scene is loaded afresh after every match
  built_ = true;
  auto& settings = runtime().settings();
  prevLastReachedTrophy = settings.GetInt(kLastReachedKey, 0);
  lastReachedArena = settings.GetInt(kArenaBoundKey, 0);
  const int64_t H = HighestTrophies();
  auto* levels = Levels();
  if (!levels) {
    Log("no content hub; the road is empty");
    return;
  }
  auto& arenas = backend::lobby::ArenaManager::Of(runtime());
  std::vector<int32_t> counts;
  for (const auto& [key, level] : *levels) counts.push_back(level.trophyCount);
  const int n = static_cast<int>(counts.size());
  float y = 0;
  int i = -1;
  for (auto& [key, level] : *levels) {
    ++i;
    milestoneRange = 50;
    if (i > 1 && i < n - 1) milestoneRange = counts[static_cast<size_t>(i) + 1] - counts[static_cast<size_t>(i) - 1];
    latestArenaMilestone = std::max(latestArenaMilestone, level.trophyCount);
    if (level.trophyRewards.empty()) {
      Log(fmt::format("level {} has no reward; nothing shown", key));
      continue;
    }
    const core::TrophyReward& r = level.trophyRewards[0];
    const int32_t T = level.trophyCount;
    const bool reached = H >= T, near = H >= int64_t{T} - kNearTrophies;
    const int32_t claimKey = key;
    auto claim = [this, claimKey] { AttemptToGiveTrophyReward(claimKey); };
    ui::RectTransform* built = nullptr;
    float height = 0;
    if (r.TrophyRewardType == TrophyRewardType::ArenaUnlock) {
      auto block = std::make_unique<TrophyArenaUnlock>(*content_, T);
      block->InstantiateTrophyArenaUnlock(r, T, arenaNumber, milestoneRange);
      ++arenaNumber;
      trophyArenaInfoDictionary[key] = block.get();
      if (near) {
        if (H - arenas.GetCurrentArenaMinTrophy(T) <= kArenaReachedTrophies) {
          if (lastReachedArenaBar) lastReachedArenaBar->IsLastReachedArenaBar = false;
          lastReachedArenaBar = &block->SideBar();
          lastReachedArenaBar->IsLastReachedArenaBar = true;
        }
        trophyRoadBars[key] = &block->SideBar();
      }
      currentArena = r.ArenaType;
      built = &block->rect();
      height = TrophyArenaUnlock::kHeight;
      arenaItems_.push_back(std::move(block));
    } else {
      auto item = std::make_unique<TrophyRewardParent>(*content_, T);
      switch (r.TrophyRewardType) {
        case TrophyRewardType::Gold:
        case TrophyRewardType::Gem:
          item->InstantiateCurrencyReward(r, level.isClaimed, T, reached, claim, milestoneRange);
          break;
        case TrophyRewardType::Chest:
          item->InstantiateChestReward(r, level.isClaimed, T, reached, claim,
                                       [this, claimKey] { ShowChestInfoUnclaimable(claimKey); }, milestoneRange);
          break;
        case TrophyRewardType::Unit:
        case TrophyRewardType::Hero:
          if (level.trophyRewards.size() >= 2)
            item->InstantiateUnitReward(r, level.trophyRewards[1], level.isClaimed, T, reached, claim, milestoneRange);
          else
            item->InstantiateUnitReward(r, level.isClaimed, T, reached, claim, milestoneRange);
          break;
        case TrophyRewardType::PickOneOfTwo:
          item->InstantiatePickOneOfTwo(r, level.isClaimed, T, reached, claim, milestoneRange);
          break;
        default:
          // The road shows nothing for other kinds (the lobby never sends them).
          platform::engine::Object::Destroy(&item->rect().gameObject());
          continue;
      }
      trophyRewardsDictionary[key] = item.get();
      if (near) trophyRoadBars[key] = &item->SideBar();
      built = &item->rect();
      height = TrophyRewardParent::kHeight;
      rewardItems_.push_back(std::move(item));
    }
    // The road runs upwards: the lowest trophies at the bottom.
    built->SetAnchors({0.5f, 0}, {0.5f, 0});
    built->SetAnchoredPosition({0, y + height / 2});
    y += height;
    if (reached) {
      lastReachedTrophy = T;
      latestReachedItem = built;
    }
  }
  content_->SetSizeDelta({1000, y});
  settings.SetInt(kLastReachedKey, lastReachedTrophy);
}

TrophyRoadManager::MileStoneReach TrophyRoadManager::StartLastReachedMileStoneProcess() {
  MileStoneReach reach;
  const int32_t H = HighestTrophies();
  if (H <= kLastArenaCheck && H >= lastReachedArena) {
    int32_t bound = backend::lobby::ArenaManager::Of(runtime()).GetCurrentArenaMaxTrophy(H);
    // No arena holds these trophies: the largest bound, so that the
    // new-arena sequence does not replay at every arrival.
    if (bound == INT_MIN) bound = INT_MAX;
    lastReachedArena = bound;
    runtime().settings().SetInt(kArenaBoundKey, bound);
    reach.newArenaReached = H > kNewArenaAbove;
  }
  reach.newItemReached = prevLastReachedTrophy < lastReachedTrophy;
  return reach;
}

void TrophyRoadManager::SetLastCollectedItem() {
  auto* levels = Levels();
  auto item = trophyRewardsDictionary.find(lastUnclaimedTrophy);
  const auto level = levels ? levels->find(lastUnclaimedTrophy) : std::map<int32_t, core::TrophyLevel>::iterator{};
  if (item != trophyRewardsDictionary.end() && levels && level != levels->end() && !level->second.isClaimed) {
    lastCollectedItem = &item->second->rect();
    item->second->BounceRewards(true);
    ui::Rt(*sparkle_).SetAnchors({0.5f, 0}, {0.5f, 0});
    ui::Rt(*sparkle_).SetAnchoredPosition(lastCollectedItem->anchoredPosition() -
                                          Vector2{0, TrophyRewardParent::kHeight / 2 - 4});
    sparkle_->transform().SetAsLastSibling();
    sparkle_->SetActive(true);
  } else {
    lastUnclaimedTrophy = lastReachedTrophy;
    lastCollectedItem = latestReachedItem;
    sparkle_->SetActive(false);
  }
}

void TrophyRoadManager::SetMenuButton() {
  menuButton_->SetCurrentTrophyRoadBar(lastReachedTrophy, milestoneRange, Trophies(), latestArenaMilestone);
}

void TrophyRoadManager::UpdateMenuButton() {
  SetMenuButton();
  CalculateUnclaimedRewards();
  SetLastCollectedItem();
}

void TrophyRoadManager::SetTrophyText(int32_t amount) { menuButton_->SetTrophyText(amount); }

// ---- scrolling ----

void TrophyRoadManager::CentreOn(ui::RectTransform& item) {
  content_->SetAnchoredPosition({0, [&] {
    const float view = viewport_->rect().height, height = content_->rect().height;
    const float target = view / 2 - item.anchoredPosition().y;
    return height > view ? std::clamp(target, view - height, 0.0f) : 0.0f;
  }()});
  scroll_->StopMovement();
}

void TrophyRoadManager::SetScrollToCurrentTrophy() {
  if (lastCollectedItem) CentreOn(*lastCollectedItem);
}

ui::RectTransform* TrophyRoadManager::ItemAt(int32_t key) const {
  if (auto it = trophyRewardsDictionary.find(key); it != trophyRewardsDictionary.end()) return &it->second->rect();
  if (auto it = trophyArenaInfoDictionary.find(key); it != trophyArenaInfoDictionary.end()) return &it->second->rect();
  return nullptr;
}

void TrophyRoadManager::SetScrollToFirstTrophyItem() {
  ui::RectTransform* target = nullptr;
  if (auto it = trophyArenaInfoDictionary.find(0); it != trophyArenaInfoDictionary.end()) target = &it->second->rect();
  if (lastReachedTrophy > 250)
    if (auto* earlier = ItemAt(lastReachedTrophy - 150)) target = earlier;
  if (target) CentreOn(*target);
}

void TrophyRoadManager::SetScrollRectToReturnBack() {
  // Where the item sits once the road is centred on it.
  contentPosition = viewport_ ? viewport_->rect().height / 2 : 0;
  OnScrollChanged();
}

void TrophyRoadManager::OnScrollChanged() {
  if (!lastCollectedItem || _lockReturnButtons) {
    Show(goUp_, false);
    Show(goDown_, false);
    return;
  }
  const float y = content_->anchoredPosition().y + lastCollectedItem->anchoredPosition().y;
  const bool below = y < contentPosition - kReturnSlack, above = y > contentPosition + kReturnSlack;
  Show(goDown_, below);
  Show(goUp_, above && !below);
}

void TrophyRoadManager::MoveToLastReached() {
  if (!latestReachedItem) return;
  SetBlockerActive(true);
  const Vector2 from = content_->anchoredPosition();
  CentreOn(*latestReachedItem);
  const Vector2 to = content_->anchoredPosition();
  content_->SetAnchoredPosition(from);
  move_.Kill();
  std::weak_ptr<bool> alive = alive_;
  move_ = ui::TweenAnchorPos(*content_, to, 0.5f).SetEase(tw::Ease::InOutCubic).OnComplete([this, alive] {
    if (!alive.expired()) SetBlockerActive(false);
  });
}

void TrophyRoadManager::MoveToCurrentReward() {
  if (!lastCollectedItem) return;
  const Vector2 from = content_->anchoredPosition();
  CentreOn(*lastCollectedItem);
  const Vector2 to = content_->anchoredPosition();
  content_->SetAnchoredPosition(from);
  move_.Kill();
  move_ = ui::TweenAnchorPos(*content_, to, 1.0f).SetEase(tw::Ease::OutCubic).OnUpdate([this] { OnScrollChanged(); });
}

void TrophyRoadManager::ResetHighestFills() {
  for (auto& [key, bar] : trophyRoadBars) bar->ResetHighestFill();
}

void TrophyRoadManager::AnimateSideBars() {
  sequence.Kill();
  sequence = runtime().tweens().NewSequence();
  if (trophyRoadBars.empty()) return;
  const float duration = 1.0f / static_cast<float>(trophyRoadBars.size());
  bool lastArena = false;
  for (auto& [key, bar] : trophyRoadBars) {
    sequence.Append(bar->CreateTrophyBarAnimation(key, duration));
    sequence.Join(bar->CreateHighestFillAnimation(key, duration));
    lastArena = lastArena || bar == lastReachedArenaBar;
  }
  if (lastArena) {
    std::weak_ptr<bool> alive = alive_;
    sequence.OnComplete([this, alive] {
      if (alive.expired()) return;
      arenaReached_->SetActive(true);
      runtime().tweens().DelayedCall(4, [this, alive] {
        if (!alive.expired()) arenaReached_->SetActive(false);
      });
    });
  }
  sequence.Play();
}

// ---- small operations and the tutorial ----

void TrophyRoadManager::SetBlockerActive(bool active) { Show(blocker_, active); }

void TrophyRoadManager::SetBackButtonActive(bool active) {
  _lockReturnButtons = active;
  OnScrollChanged();
}

void TrophyRoadManager::SetNewArenaPopupActive(bool active) {
  Show(newArenaPopup_, active);
  if (active) newArenaPopup_->transform().SetAsLastSibling();
  if (enableMenuSwipe) enableMenuSwipe(!active);
}

void TrophyRoadManager::TrophyTutorialStart() { closeButton_->SetInteractable(false); }

void TrophyRoadManager::TrophyTutorialEnd() {
  closeButton_->SetInteractable(true);
  scroll_->SetEnabled(true);
  hand_->SetActive(false);
  tutorialText_->SetText("You gain new rewards as you win battles and earn trophy.");
}

void TrophyRoadManager::DeactivateTutorialHand() { hand_->SetActive(false); }

void TrophyRoadManager::EnableButtonsAfterTutorial() {
  scroll_->SetEnabled(true);
  closeButton_->SetInteractable(true);
}

// ---- claims ----

void TrophyRoadManager::Grant(const nlohmann::json& data, bool withoutPopup) {
  auto* grant = core::Service<core::RewardGrantServices>::Get(runtime());
  if (!grant) {
    Log("no reward grant; the claimed reward shows at the next load");
    return;
  }
  if (withoutPopup) grant->ParseRewardsWithoutPopup(data, kSource, kSource, false);
  else grant->ParseRewards(data, kSource, kSource, false, false, false);
}

void TrophyRoadManager::MarkClaimed(int32_t key) {
  if (auto* levels = Levels())
    if (auto it = levels->find(key); it != levels->end()) it->second.isClaimed = true;
  if (auto* user = core::User::Instance()) user->TrophyRoad[key] = true;
}

void TrophyRoadManager::AttemptToGiveTrophyReward(int32_t key) {
  auto* levels = Levels();
  const auto it = levels ? levels->find(key) : std::map<int32_t, core::TrophyLevel>::iterator{};
  if (!levels || it == levels->end() || it->second.trophyRewards.empty()) {
    Log(fmt::format("no level {} to claim", key));
    return;
  }
  const core::TrophyReward& r = it->second.trophyRewards[0];
  if (r.TrophyRewardType == TrophyRewardType::Chest) {
    if (r.ChestID.empty()) return;
    SetBlockerActive(true);
    platform::task::Forget(ClaimChestReward(key));
    return;
  }
  if (r.TrophyRewardType == TrophyRewardType::PickOneOfTwo) {
    currentPickOneOfTwoIndex = key;
    SetBlockerActive(true);
    auto* content = core::Service<core::ContentServices>::Get(runtime());
    // Hero levels offer hero cards in the same popup.
    const bool units = r.PickOneOfTwoType == 0;
    auto known = [&](const std::string& id) {
      return content && (units ? content->GetUnitIndex(id) : content->GetHeroIndex(id)) >= 0;
    };
    if (!known(r.FirstChoiceID) || !known(r.SecondChoiceID)) {
      Log(fmt::format("level {} offers an unknown card (\"{}\", \"{}\"); nothing opens", key, r.FirstChoiceID,
                      r.SecondChoiceID));
      SetBlockerActive(false);
      return;
    }
    const std::string amount = " x" + std::to_string(r.CardRewardAmount);
    firstChoice_->gameObject().GetComponentInChildren<ui::Text>()->SetText(r.FirstChoiceID + amount);
    secondChoice_->gameObject().GetComponentInChildren<ui::Text>()->SetText(r.SecondChoiceID + amount);
    SetButton(firstChoice_, true);
    SetButton(secondChoice_, true);
    pickPopup_->SetActive(true);
    pickPopup_->transform().SetAsLastSibling();
    return;
  }
  SetBlockerActive(true);
  platform::task::Forget(Claim(key));
}

platform::task::Task<void> TrophyRoadManager::Claim(int32_t key) {
  auto* actions = context_.Actions();
  if (!actions) {
    Log("no backend to claim with");
    SetBlockerActive(false);
    co_return;
  }
  platform::engine::Ref<TrophyRoadManager> self(this);
  auto request = actions->TrophyRoadCollect(std::to_string(key));
  const nlohmann::json reply = co_await request;
  if (!self) co_return;
  if (!reply.is_object()) {
    // Refused or failed: the level stays claimable.
    SetBlockerActive(false);
    co_return;
  }
  if (auto* tutorial = battle::screen::MainMenuTutorialManager::Instance()) tutorial->Release();
  auto* levels = Levels();
  const auto type = levels && levels->count(key) && !levels->at(key).trophyRewards.empty()
                        ? levels->at(key).trophyRewards[0].TrophyRewardType
                        : TrophyRewardType::Card;
  if (auto it = trophyRewardsDictionary.find(key); it != trophyRewardsDictionary.end()) it->second->ClaimedState(type);
  Grant(reply.contains("rewards") ? reply["rewards"] : nlohmann::json::object(), false);
  MarkClaimed(key);
  SetBlockerActive(false);
  UpdateMenuButton();
}

platform::task::Task<void> TrophyRoadManager::ClaimChestReward(int32_t key) {
  auto* actions = context_.Actions();
  if (!actions) {
    Log("no backend to claim with");
    SetBlockerActive(false);
    co_return;
  }
  platform::engine::Ref<TrophyRoadManager> self(this);
  auto request = actions->TrophyRoadCollect(std::to_string(key));
  const nlohmann::json reply = co_await request;
  if (!self) co_return;
  if (!reply.is_object()) {
    SetBlockerActive(false);
    co_return;
  }
  Grant(reply, false);  // the grant takes the reply's "rewards" itself
  if (auto it = trophyRewardsDictionary.find(key); it != trophyRewardsDictionary.end())
    it->second->ClaimedState(TrophyRewardType::Chest);
  MarkClaimed(key);
  UpdateMenuButton();
  SetBlockerActive(false);
}

void TrophyRoadManager::SelectReward(int32_t choice) {
  auto* levels = Levels();
  const auto it = levels ? levels->find(currentPickOneOfTwoIndex) : std::map<int32_t, core::TrophyLevel>::iterator{};
  if (!levels || it == levels->end() || it->second.trophyRewards.empty()) {
    Log(fmt::format("no pick level {}", currentPickOneOfTwoIndex));
    return;
  }
  const core::TrophyReward& r = it->second.trophyRewards[0];
  // One choice per opening: the buttons wait for the answer.
  SetButton(firstChoice_, false);
  SetButton(secondChoice_, false);
  platform::task::Forget(PickedCardClaim(currentPickOneOfTwoIndex, choice != 0 ? r.SecondChoiceID : r.FirstChoiceID));
}

platform::task::Task<void> TrophyRoadManager::PickedCardClaim(int32_t key, std::string pickedId) {
  auto* actions = context_.Actions();
  platform::engine::Ref<TrophyRoadManager> self(this);
  nlohmann::json reply;
  if (actions) {
    auto request = actions->TrophyPickedCardCollect(std::to_string(key), pickedId);
    reply = co_await request;
  } else {
    Log("no backend to claim with");
  }
  if (!self) co_return;
  if (!reply.is_object()) {
    SetBlockerActive(false);
    pickPopup_->SetActive(false);
    co_return;
  }
  if (auto it = trophyRewardsDictionary.find(key); it != trophyRewardsDictionary.end())
    it->second->ClaimedState(TrophyRewardType::PickOneOfTwo);
  MarkClaimed(key);
  UpdateMenuButton();
  Grant(reply.contains("rewards") ? reply["rewards"] : nlohmann::json::object(), true);
  SetBlockerActive(false);
  pickPopup_->SetActive(false);
}

void TrophyRoadManager::ShowChestInfoUnclaimable(int32_t key) {
  auto* levels = Levels();
  const auto it = levels ? levels->find(key) : std::map<int32_t, core::TrophyLevel>::iterator{};
  if (!levels || it == levels->end() || it->second.trophyRewards.empty()) return;
  const core::TrophyReward& r = it->second.trophyRewards[0];
  if (r.ChestID.empty()) return;
  const auto* hub = backend::lobby::ResourceManager::Of(runtime());
  if (!hub || !hub->HasChest(r.ChestID)) {
    Log(fmt::format("level {} names the unknown chest \"{}\"", key, r.ChestID));
    return;
  }
  chestInfoText_->SetText(r.ChestID + " CHEST\nArena " + std::to_string(r.ChestArena));
  chestInfo_->SetActive(true);
  chestInfo_->transform().SetAsLastSibling();
}

TrophyRoadManager* BuildTrophyRoad(platform::engine::Runtime& runtime, std::function<client::ConnectionManager*()> flow,
                                   ui::RectTransform& panelParent, ui::RectTransform& buttonParent) {
  auto* manager = runtime.CreateGameObject("TrophyRoadManager")->AddComponent<TrophyRoadManager>();
  manager->Build(panelParent, buttonParent, economy::MakeEconomyContext(std::move(flow)));
  return manager;
}

}  // namespace meta::progression
