/*
 * Runs the season pass of the main menu: copies the season record from the lobby tables, tracks
 * the player's tokens and claim flags, fills the pass screen, and sends claims, claim-all and the
 * gem boost to the backend. `Initialize` must come first, since it stores the panel, the lobby
 * source and the player source that the rest reads. The player model then pushes the premium state
 * and tokens, `OnMenuArrival` builds the screen, and from there a token change travels through
 * `SetToken` into `UpdateUI`. Backend answers mark tiers as claimed here and in the player model,
 * and the reward popup's end moves the queue on and reopens the panel. Work that finishes late
 * checks a weak copy of `alive_` before touching the manager.
 */
#include "meta/liveops/season_pass_manager.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include "backend/actions/menu_actions.h"
#include "backend/lobby/arena_manager.h"
#include "backend/lobby/lobby_tables.h"
#include "core/constants.h"
#include "core/epoch_time.h"
#include "core/managers.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "core/services/backend_hooks.h"
#include "core/services/notifications.h"
#include "core/services/rewards.h"
#include "core/user.h"
#include "meta/economy/economy_manager.h"
#include "meta/economy/floating_text.h"
#include "meta/progression/mail_manager.h"
#include "meta/progression/quest_manager.h"
#include "platform/base/log.h"
#include "platform/base/settings_store.h"
#include "platform/engine/ref.h"
#include "platform/engine/runtime.h"

namespace meta::liveops {

using nlohmann::json;
using platform::task::Task;

namespace {

constexpr const char* kPassSource = "Season Pass";

// A finished task for callbacks that must return one but have nothing to do; `Discard` likewise
// fits a `Task<bool>` into a callback typed `Task<void>`.
Task<void> Nothing() { co_return; }
Task<void> Discard(Task<bool> task) { co_await task; }

void LogEvent(platform::engine::Runtime& runtime, const std::string& name, const json& properties) {
  // Without an analytics service the event is dropped and the caller carries on.
  if (auto* analytics = core::Service<core::AnalyticsServices>::Get(runtime))
    analytics->LogEvent(name, std::nullopt, properties, std::nullopt, std::nullopt);
}

// The indexes a claim-all reply names under `key`; entries that are not whole
// numbers are skipped with a log line.
std::vector<int32_t> Indexes(const json& reply, const char* key) {
  std::vector<int32_t> out;
  const auto it = reply.find(key);
  // A missing or null list means that nothing was claimed on that road, so it gives an empty
  // result without a log line; only a value of another type is worth a warning.
  if (it == reply.end() || it->is_null()) return out;
  if (!it->is_array()) {
    platform::log::Warn("season pass: claim-all \"{}\" is not a list; none taken", key);
    return out;
  }
  for (const auto& v : *it) {
    // The range is checked at 64 bits before narrowing, so a large number cannot wrap into a valid
    // tier. For example [0, 2, -1, 3.0] yields 0 and 2: -1 is out of range, and 3.0 is stored as a
    // float, not an integer.
    if (v.is_number_integer() && v.get<int64_t>() >= 0 && v.get<int64_t>() <= INT32_MAX) out.push_back(v.get<int32_t>());
    else platform::log::Warn("season pass: claim-all \"{}\" holds {}, not a tier; skipped", key, v.dump());
  }
  return out;
}

}  // namespace

SeasonPassManager* SeasonPassManager::Instance() {
  return platform::engine::Object::FindFirstObjectOfType<SeasonPassManager>();
}

void SeasonPassManager::Initialize(progression::SeasonPassView& panel, progression::FlowSource flow,
                                   economy::PlayerSource player, Hooks hooks) {
  panel_ = &panel;
  flow_ = std::move(flow);
  player_ = std::move(player);
  hooks_ = std::move(hooks);
  // Reads through `flow_` and sets pictures on `panel_`, so both must already be stored.
  ReadSeason();
  prevSeasonId = runtime().settings().GetString(core::Constants::PREV_SEASON_ID, "");
  // The panel keeps these callbacks and may call them after the manager is destroyed. They hold a
  // weak copy of `alive_` and test it before using `this`.
  std::weak_ptr<bool> alive = alive_;
  panel.SetRewardOnClaim([this, alive](int32_t index, bool premium) {
    if (!alive.expired()) SetRewardStateOnClaim(index, premium);
  });
  panel.SetConfirmBoost([this, alive] {
    if (!alive.expired()) BuySeasonPassBoost();
  });
  panel.SetOpenButtonOnClick([this, alive] {
    if (!alive.expired()) OpenPanel(false);
  });
  // The player model and the hub each receive a reference to this pass. A hub is created when none
  // exists, so that the reference has somewhere to live.
  if (auto* user = economy::PlayerOf(player_)) user->seasonPassManager.SetObject<SeasonPassManager>(this);
  auto* hub = core::ManagerReferenceHub::Instance();
  if (!hub) hub = runtime().CreateGameObject("ManagerReferenceHub")->AddComponent<core::ManagerReferenceHub>();
  hub->SeasonPassManager.SetObject<SeasonPassManager>(this);
}

// Replacing the shared flag releases the old one, and the weak copies held by callbacks and
// suspended requests expire at once, even if the object's memory lasts a little longer.
void SeasonPassManager::OnDestroy() {
  // Pending answers and popup ends find the pass gone.
  alive_ = std::make_shared<bool>(true);
}

// Copies the season's settings but not its reward lists, which `SetSeasonPassRewards` takes when
// the player's data arrives. Without a lobby source the fields keep their present values.
void SeasonPassManager::ReadSeason() {
  auto* f = flow_ ? flow_() : nullptr;
  if (!f) return;
  const auto& season = f->lobbyTables().SeasonPass;
  seasonId = season.SeasonId.value_or("");
  seasonName = season.SeasonName.value_or("");
  seasonCount = season.SeasonCount;
  expirationDate = season.SeasonPassExiprationDate;
  startDate = season.SeasonPassActivationDate;
  levelCap = season.LevelCap;
  highlightIndexes = season.HighlightIndexes;
  gemBoostCost = season.GemBoostCost;
  grindReward = season.grindReward;
  grindStep = season.grindStep;
  // The pictures the lobby names; none named keeps the screen's own.
  if (!season.InnerBannerAssetReference.empty()) panel_->SetInnerBannerImage(season.InnerBannerAssetReference);
  if (!season.MainMenuBannerAssetReference.empty()) panel_->SetOuterBannerImage(season.MainMenuBannerAssetReference);
  if (!season.SeasonPassTopPanelBackgroundAssetReference.empty())
    panel_->SetSeasonPassTopPanelBackgroundImage(season.SeasonPassTopPanelBackgroundAssetReference);
  if (!season.SeasonPassTopPanelSliderBackgroundAssetReference.empty()) {
    panel_->SetSeasonPassTopPanelSliderBackgroundImage(season.SeasonPassTopPanelSliderBackgroundAssetReference);
    panel_->SetSeasonPassButtonSliderBackgroundImage(season.SeasonPassTopPanelSliderBackgroundAssetReference);
  }
}

void SeasonPassManager::SetSeasonPassRewards() {
  auto* f = flow_ ? flow_() : nullptr;
  if (!f) return;
  const auto& season = f->lobbyTables().SeasonPass;
  freeRewards = season.FreeSeasonPassRewards;
  premiumRewards = season.PremiumSeasonPassRewards;
  // The mark is put on this manager's own copy; the lobby's table is const and stays as it was.
  for (auto& r : premiumRewards) r.isPremiumReward = true;
}

// ---- the player model's calls ----

void SeasonPassManager::SetUserIsPremium(bool premium) {
  // Only the first call counts: the lock makes later ones return without effect. A purchase during
  // the session therefore goes through `ActivatePremium`, which writes `isPremium` itself.
  if (premiumLock) return;
  isPremium = premium;
  premiumLock = true;
  if (panel_) panel_->SetSeasonPassPanelButtonActive(isPremium, false);
}

void SeasonPassManager::InitializeSeasonPassData(int32_t tokens, const std::vector<bool>& freeStates,
                                                 const std::vector<bool>& premiumStates) {
  // The claim flags and reward lists are stored before the tokens, because setting the tokens on
  // the model comes back through `SetToken` and can refresh the screen from them.
  freeClaimStates = freeStates;
  premiumClaimStates = premiumStates;
  SetSeasonPassRewards();
  // The model's count is what token rewards add to during the menu; it passes it back through SetToken.
  if (auto* user = economy::PlayerOf(player_)) user->SetSeasonPassToken(tokens);
  else tokenCount = tokens;
}

void SeasonPassManager::SetToken(int32_t amount) {
  tokenCount = amount;
  // Until `InitializeSeasonPassUI` has finished, a new amount is only stored; the screen picks it
  // up when it is built.
  if (!uiSet) return;
  UpdateUI();
  if (auto* economy = meta::economy::EconomyManager::Instance()) economy->GainToken(0);
}

void SeasonPassManager::OnMenuArrival() {
  auto* user = economy::PlayerOf(player_);
  // A negative `tokenCount` means that no amount has been set yet, which is different from a
  // player who has 0 tokens.
  if (user && tokenCount < 0) {
    // The player data never reached this pass (no menu set-up linked it).
    SetUserIsPremium(user->isPremium);
    InitializeSeasonPassData(user->RawSeasonPassToken, user->FreeSeasonPassState, user->PremiumSeasonPassState);
  }
  InitializeSeasonPassUI();
  if (auto* notifications = core::Service<core::NotificationServices>::Get(runtime()))
    notifications->SetSeasonNotifications(expirationDate, seasonName);
}

// ---- the screen ----

int32_t SeasonPassManager::BaseIndex() const {
  const int32_t n = TierCount();
  int32_t b = 0;
  // Counts the tiers after the first whose threshold is reached, stopping at the first one that is
  // not, so thresholds must ascend. With thresholds 0, 100, 250 and 120 tokens it returns 1. Tier
  // 0 is not tested: the result is 0 for an empty road and also for a player still below the first
  // tier. It never exceeds the last tier's index.
  for (int32_t k = 1; k < n && freeRewards[static_cast<size_t>(k)].tokenCount <= tokenCount; ++k) ++b;
  return b;
}

void SeasonPassManager::ShowRewardState(int32_t index, bool premium, RewardState state, bool isAnimated) {
  panel_->SetButtonState(index, state, premium, isAnimated);
}

void SeasonPassManager::ReportUnclaimed() { panel_->SetUnclaimedRewards(unclaimedRewards, seasonPassActive); }
void SeasonPassManager::OnNothingQueued() { panel_->SetClaimAllButtonActive(false); }

void SeasonPassManager::InitializeSeasonPassUI() {
  if (!panel_) return;
  // With no player data at all the screen is still built, as for a player with 0 tokens.
  if (tokenCount < 0) tokenCount = 0;
  InitRewardStates();
  panel_->SetDateText(expirationDate);
  panel_->SetSeasonName(seasonName);
  panel_->SetSeasonId(seasonId);
  std::weak_ptr<bool> alive = alive_;
  // The two lambdas are plain functions that return the member's task, not coroutines themselves,
  // so a running claim does not depend on the lambda's captures staying alive.
  panel_->InitializeButtons(
      freeRewards, premiumRewards,
      [this, alive](int32_t index, std::string picked, int32_t amount, bool premium) -> Task<void> {
        if (alive.expired()) return Nothing();
        return ClaimSend(index, std::move(picked), amount, premium);
      },
      [this, alive]() -> Task<void> {
        if (alive.expired()) return Nothing();
        return ClaimAll();
      });
  panel_->SetButtonStates(freeRewards, premiumRewards);
  const int32_t n = TierCount();
  panel_->SetGrindDescription(n - 1, grindReward.amount, grindStep);
  // The grind covers the levels from the last tier up to the cap. With 25 tiers, a cap of 30 and
  // 100 gold per level, the maximum is 100 * (30 - 25 + 1) = 600, the same sum `SetSlider` shows
  // at the cap.
  panel_->SetGrindMaxGold(grindReward.amount * (levelCap - n + 1));
  panel_->SetGemBoostCost(gemBoostCost);
  // The returned index is dropped and `currentIndex` is read below instead. Clearing `levelPassed`
  // keeps the next `UpdateUI` from treating the opening position as a tier just gained.
  GetRewardIndex();
  levelPassed = false;
  lastSetIndex = currentIndex;
  SetSlider(currentIndex);
  std::map<int32_t, PassReward> highlights;
  // Indexes without a premium reward are left out of the map, while the list given to the panel
  // still holds them.
  for (int32_t h : highlightIndexes)
    if (const PassReward* r = RewardAt(h, true)) highlights[h] = *r;
  panel_->SetHighlightList(highlightIndexes);
  panel_->SetHighlightRewards(std::move(highlights));
  panel_->SetSeasonPassPanelButtonActive(isPremium, false);
  panel_->StartPremiumBackGlow();
  panel_->SetBoostBars(freeRewards, tokenCount);
  // Set only after the panel has its buttons, states and slider, because from here on `SetToken`
  // runs `UpdateUI` against them.
  uiSet = true;
  panel_->SetCanvasesActive(false);
}

void SeasonPassManager::EnableSeasonPass() {
  seasonPassActive = true;
  if (panel_) panel_->EnableSeasonPassOpenButton(unclaimedRewards, true);
}

// Shows the open button without setting `seasonPassActive`, unlike `EnableSeasonPass`.
void SeasonPassManager::SetSeasonPassButtonActiveAfterTutorial() {
  if (panel_) panel_->EnableSeasonPassOpenButton(unclaimedRewards, true);
}

// Picks one of three displays for index `i`: the cap reached, a step between two tiers, or a grind
// level past the last tier. Take thresholds 0, 100, 250 and a grind step of 50. With 120 tokens
// and `i` = 1 the bar runs from 100 to 250 and the level reads 2. At grind level 2 it runs from
// 350 to 400, the level reads 3 + 2 = 5 and the gold is twice the grind reward.
void SeasonPassManager::SetSlider(int32_t i) {
  const int32_t n = TierCount();
  panel_->SetGrindNotification(isPremium, IsOnGrindLevel());
  // The lines below read the last tier, which an empty road does not have; the grind notification
  // is already updated by then.
  if (n == 0) return;
  const int32_t last = freeRewards[static_cast<size_t>(n - 1)].tokenCount;
  if (i >= levelCap) {
    panel_->SetSliderMax(levelCap);
    panel_->SetGrindCurrentGold(grindReward.amount * (levelCap - n + 1));
  } else if (i < n - 1) {
    const int32_t from = freeRewards[static_cast<size_t>(i)].tokenCount;
    if (tokenCount < from) {
      // Below a first tier above 0 tokens: the bar runs toward that tier.
      panel_->SetSlider(0, from, tokenCount);
    } else {
      panel_->SetSlider(from, freeRewards[static_cast<size_t>(i) + 1].tokenCount, tokenCount);
    }
    panel_->SetLevelText(i + 1);
  } else {
    // Each grind level spans one step beyond the last tier's total.
    const int32_t g = GetGrindLevel(tokenCount, grindStep, last);
    panel_->SetSlider(last + g * grindStep, last + grindStep * (g + 1), tokenCount);
    panel_->SetLevelText(n + g);
    panel_->SetGrindCurrentGold(g * grindReward.amount);
  }
}

// Refreshes the bar and queues newly reached rewards on each token change; the level animation and
// the quest progress follow only when a tier was passed.
void SeasonPassManager::UpdateUI() {
  const int32_t i = GetRewardIndex();
  SetSlider(i);
  // Taking the flag and clearing it in one step ties the boost animation to this one change; the
  // next gain of tokens moves the slider the ordinary way.
  const bool boost = std::exchange(tokenChangeIsBoost, false);
  const int32_t queued = QueueReachedRewards(boost);
  if (queued > 0) ReportUnclaimed();
  if (!levelPassed) return;
  levelPassed = false;
  const int32_t n = TierCount();
  if (boost) {
    std::weak_ptr<bool> alive = alive_;
    // When the boost lands exactly on the last tier there is no next tier bar to fill, so a single
    // bar is animated and the road then snaps to that tier.
    if (i + 1 == n) {
      panel_->AnimateNextLevelBarSingle(prevIndex, nullptr, [this, alive, n] {
        if (!alive.expired()) panel_->SnapToIndex(n - 1, 0.2f, 0, platform::tween::Ease::Linear, 0, nullptr);
      });
    } else {
      panel_->AnimateNextLevelBar(prevIndex, nullptr, nullptr);
    }
  } else {
    panel_->SetMainSlider(i);
  }
  lastSetIndex = i;
  if (auto* quests = progression::QuestManager::Instance()) {
    // Adds the number of tiers gained, so a jump from index 3 to 5 adds 2. The tally is raised
    // before the event goes out, so a listener reading it sees the new count.
    quests->tallies.CompleteKravoPassCount += i - prevIndex;
    quests->PassQuestData(false);
    quests->InvokeQuestChangeEvent(core::QuestTypes::CompleteXTierKravoPass);
  }
}

void SeasonPassManager::OpenPanel(bool isShop) {
  if (!panel_) return;
  panel_->OpenPanel(isShop);
  // The slider is only moved forward here, to catch up with tiers gained since it was last set.
  if (currentSliderIndex < currentIndex) {
    currentSliderIndex = currentIndex;
    panel_->SetMainSlider(currentIndex);
  }
  auto& settings = runtime().settings();
  const std::string stored = settings.GetString(core::Constants::SEASON_ID, "");
  // The stored season id decides this: a player with nothing stored, or with last season's id,
  // gets the showcase run, and later openings go straight to the first unclaimed tier.
  const bool firstOpen = stored != seasonId;
  if (firstOpen) {
    // The old id is saved as the previous season before it is overwritten, since the season-end
    // mail below is looked up by it.
    settings.SetString(core::Constants::PREV_SEASON_ID, stored);
    prevSeasonId = stored;
    settings.SetString(core::Constants::SEASON_ID, seasonId);
    // 64-bit: kept as decimal text, as the season-end notifications read it.
    settings.SetString(core::Constants::SEASON_TIMER, std::to_string(expirationDate));
    panel_->SetIsShowcaseAnimationRunning(true);
    // This callback uses only the view, not the manager, so it checks that the screen still exists
    // rather than `alive_`.
    platform::engine::Ref<platform::engine::Object> screen(&panel_->viewObject());
    panel_->SnapToIndex(0, 2.0f, 0.5f, platform::tween::Ease::InCubic, 3, [screen, view = panel_] {
      if (screen.get()) view->SetIsShowcaseAnimationRunning(false);
    });
  } else {
    panel_->SnapToIndex(GetFirstUnclaimedIndex(), 0.1f, 0, platform::tween::Ease::Linear, 0, nullptr);
  }
  std::optional<progression::MailObject> mail;
  auto* mails = progression::MailManager::Instance();
  if (mails && mails->GetSeasonEndMail(prevSeasonId, mail) && mail) {
    const json& rewards = mail->rewards;
    const json* first = rewards.is_array() && !rewards.empty() ? &rewards[0] : nullptr;
    // When the first reward is not an object, `rewards.end()` merely fills the variable. The next
    // condition therefore tests `first` again before comparing, because iterators of different
    // json values must not be compared. Only the first reward's whole "amount" is shown; anything
    // else shows 0.
    const auto amount = first && first->is_object() ? first->find("amount") : rewards.end();
    const int32_t gold = first && first->is_object() && amount != first->end() && amount->is_number_integer()
                             ? amount->get<int32_t>()
                             : 0;
    // Copied out because `mail` ends with this call while the popup's button may be pressed much
    // later. The mail manager is looked up afresh then, too.
    std::string id = mail->id, subSource = mail->subSource;
    panel_->SetSeasonEndPopup(gold, [id, subSource]() -> Task<void> {
      auto* m = progression::MailManager::Instance();
      return m ? Discard(m->ClaimMailRewardOuter(id, subSource)) : Nothing();
    });
  }
  LogCurrentLevel(firstOpen);
}

json SeasonPassManager::SeasonIndexValue() const {
  // The property is text for a count of -1 and a number otherwise, so its json type varies.
  return seasonCount == -1 ? json("Test") : json(seasonCount);
}

void SeasonPassManager::LogCurrentLevel(bool firstOpen) {
  LogEvent(runtime(), "season_pass_current_level",
           {{"level", GetRewardIndex()},
            {"token_count", tokenCount},
            {"season_start", core::CurrentEpochTime::UTCDateText(startDate)},
            {"season_end", core::CurrentEpochTime::UTCDateText(expirationDate)},
            {"season_id", seasonId},
            {"season_index", SeasonIndexValue()},
            {"season_first_open", firstOpen ? "True" : "False"}});
}

void SeasonPassManager::OpenSeasonPassBuyPanelFromShop() {
  if (panel_) panel_->OpenKravoPassPanel(true, false);
}
void SeasonPassManager::OpenSeasonPassBuyPanelFromSecondLevel() {
  if (panel_) panel_->OpenKravoPassPanel(true, true);
}

// ---- claims ----

void SeasonPassManager::SetItemsClickable(bool clickable) {
  panel_->SetUIItemsClickable(clickable);
  panel_->SetCloseButtonEnable(clickable);
}

// More than a query: for a tier that is neither waiting nor claimed it also tells the player why,
// with a popup for a chest or a card pick. An already claimed tier and an index off the road
// return false silently.
bool SeasonPassManager::CanClaimReward(int32_t index, bool premium) {
  const PassReward* r = RewardAt(index, premium);
  if (!r) return false;
  const RewardState state = progression::StateOf(*r);
  if (state == RewardState::Waiting) return true;
  if (state == RewardState::Claimed) return false;
  if (static_cast<core::GenericRewardType>(r->rewardType) == core::GenericRewardType::Chest) {
    panel_->SetChestRewardCantClaimPopup(*r, premium, isPremium,
                                         backend::lobby::ArenaManager::Of(runtime()).currentArena);
  } else if (IsPickedCard(*r)) {
    sounds->Click();
    panel_->ShowCardPickInfoPopup(index, premium);
  }
  panel_->SetCloseButtonEnable(true);
  return false;
}

// Locks the screen, sends the claim, applies the reply and unlocks. The request carries the picked
// card, the amount and the road but no tier index; `rewardIndex` serves only to mark the tier on
// this side.
Task<void> SeasonPassManager::ClaimSend(int32_t rewardIndex, std::string pickedCardId, int32_t amount, bool premium) {
  SetItemsClickable(false);
  if (!CanClaimReward(rewardIndex, premium)) {
    SetItemsClickable(true);
    co_return;
  }
  auto* f = flow_ ? flow_() : nullptr;
  if (!f) {
    SetItemsClickable(true);
    co_return;
  }
  std::weak_ptr<bool> alive = alive_;
  ++busy_;
  const json reply = co_await f->actions().SeasonPassCollect(std::move(pickedCardId), amount, premium);
  // The manager may have been destroyed during the wait. `alive` is a local of the coroutine, so
  // it can be tested without touching `this`, and even `busy_` must wait until after the test.
  if (alive.expired()) co_return;
  --busy_;
  // A reply that is not an object counts as no answer: the tier stays claimable and only the
  // controls come back.
  if (reply.is_object()) ClaimReward(reply, rewardIndex, premium);
  panel_->SetUIItemsClickable(true);
  if (reply.is_object()) panel_->SetButtonStates(freeRewards, premiumRewards);
  panel_->SetCloseButtonEnable(true);
}

// Writes the claim to both copies of the flags, this manager's and the player model's, so they
// agree. Either list may be shorter than the road: index 4 in a list of 2 grows it to 5, with 2
// and 3 false and 4 true. The index must not be negative; callers look it up with `RewardAt`
// first.
void SeasonPassManager::MarkClaimed(int32_t index, bool premium) {
  auto& flags = premium ? premiumClaimStates : freeClaimStates;
  if (flags.size() <= static_cast<size_t>(index)) flags.resize(static_cast<size_t>(index) + 1, false);
  flags[static_cast<size_t>(index)] = true;
  if (auto* user = economy::PlayerOf(player_)) {
    auto& model = premium ? user->PremiumSeasonPassState : user->FreeSeasonPassState;
    if (model.size() <= static_cast<size_t>(index)) model.resize(static_cast<size_t>(index) + 1, false);
    model[static_cast<size_t>(index)] = true;
  }
}

void SeasonPassManager::ClaimReward(const json& reply, int32_t index, bool premium) {
  PassReward* r = RewardAt(index, premium);
  if (!r) return;
  MarkClaimed(index, premium);
  panel_->SetButtonState(index, RewardState::Claimed, premium, false);
  SetRewardClaimed(*r);
  std::weak_ptr<bool> alive = alive_;
  // The queue advances and the panel reopens only when the reward popup ends. For a picked card
  // this callback is not run; the panel's own claim callback, set in `Initialize`, reaches
  // `SetRewardStateOnClaim` instead.
  SetRewardManager(reply, IsPickedCard(*r), false, [this, alive, index, premium] {
    if (alive.expired()) return;
    SetRewardStateOnClaim(index, premium);
    OpenPanel(false);
  });
}

void SeasonPassManager::SetRewardManager(const json& reply, bool pickedCard, bool claimAllMode,
                                         std::function<void()> onEnd) {
  auto* grant = core::Service<core::RewardGrantServices>::Get(runtime());
  // A single picked card is granted without a popup, so there is no popup end to wait for and
  // `onEnd` is dropped.
  if (pickedCard && !claimAllMode) {
    if (grant) grant->ParseRewardsWithoutPopup(reply, kPassSource, kPassSource);
    return;
  }
  if (!grant) {
    platform::log::Warn("season pass: no reward grant; the claim's rewards show after the next load");
    // Run at once, since no popup will appear; otherwise the queue would stay on the tier just
    // claimed.
    if (onEnd) onEnd();
    return;
  }
  // Registered before the rewards are parsed, so that it is in place when their popup ends.
  grant->SetOnPopupEnded(std::move(onEnd));
  grant->ParseRewards(reply, kPassSource, kPassSource, false, claimAllMode, true);
}

void SeasonPassManager::SetRewardClaimed(PassReward& passReward) {
  passReward.reward_state = static_cast<int32_t>(RewardState::Claimed);
  unclaimedRewards = std::max(unclaimedRewards - 1, 0);
  const PassReward* head = rewardQueue.empty() ? nullptr : RewardAt(rewardQueue.front().index, rewardQueue.front().isPremium);
  // Claim-all needs at least two rewards to be worth offering, and is withheld while the front of
  // the queue is a card the player must pick. Going from 2 unclaimed to 1 hides the button; going
  // from 1 to 0 also stops the shine and the indicator.
  if (unclaimedRewards < 2 || (head && IsPickedCard(*head))) panel_->SetClaimAllButtonActive(false);
  if (unclaimedRewards == 0) {
    panel_->DisableStageShine();
    panel_->DisableClaimIndicator();
  }
  ReportUnclaimed();
}

Task<void> SeasonPassManager::ClaimAll() {
  SetItemsClickable(false);
  auto* f = flow_ ? flow_() : nullptr;
  if (!f) {
    SetItemsClickable(true);
    co_return;
  }
  std::weak_ptr<bool> alive = alive_;
  ++busy_;
  const json reply = co_await f->actions().SeasonPassClaimAll();
  if (alive.expired()) co_return;
  --busy_;
  if (reply.is_object()) {
    for (const bool premium : {false, true}) {
      // The reply decides which tiers were claimed, not the local queue, so a tier it leaves out
      // stays unclaimed here.
      for (const int32_t index : Indexes(reply, premium ? "premium_indexes" : "free_indexes")) {
        PassReward* r = RewardAt(index, premium);
        if (!r) {
          platform::log::Warn("season pass: claim-all names {} tier {}, which the road does not hold; skipped",
                              premium ? "premium" : "free", index);
          continue;
        }
        MarkClaimed(index, premium);
        panel_->SetButtonState(index, RewardState::Claimed, premium, false);
        SetRewardClaimed(*r);
        // The claimed reward leaves the queue wherever it stands in it.
        const auto it = std::find(rewardQueue.begin(), rewardQueue.end(), QueuedReward{index, premium});
        if (it != rewardQueue.end()) rewardQueue.erase(it);
      }
    }
    // One popup covers the whole batch, so the queue's new front is set up once, after it ends,
    // rather than for each tier.
    SetRewardManager(reply, false, true, [this, alive] {
      if (alive.expired()) return;
      SetRewardStateAfterClaimAll();
      OpenPanel(false);
    });
  }
  SetItemsClickable(true);
}

void SeasonPassManager::SetRewardStateAfterClaimAll() {
  if (rewardQueue.empty()) {
    panel_->SetClaimAllButtonActive(false);
    return;
  }
  // What is left at the front becomes the claimable reward. The lookup below is dereferenced
  // directly, so the queue must hold only tiers that are on the road.
  const QueuedReward head = rewardQueue.front();
  SetState(head.index, head.isPremium, RewardState::Waiting, false);
  if (IsPickedCard(*RewardAt(head.index, head.isPremium))) panel_->SetClaimAllButtonActive(false);
}

Task<void> SeasonPassManager::BuySeasonPassBoost() {
  sounds->Click();
  SetItemsClickable(false);
  panel_->SetSkipTierPopupButtonsClickable(false);
  auto* f = flow_ ? flow_() : nullptr;
  std::weak_ptr<bool> alive = alive_;
  // Stays null without a lobby source, in which case the checks below change nothing and the
  // controls are simply restored.
  json reply;
  if (f) {
    ++busy_;
    reply = co_await f->actions().SeasonPassGemBoost();
    if (alive.expired()) co_return;
    --busy_;
  }
  const auto token = reply.is_object() ? reply.find("season_pass_token") : reply.end();
  if (reply.is_object() && token != reply.end() && token->is_number_integer()) {
    const int32_t tokens = token->get<int32_t>();
    if (tokens == -1) {
      // Not enough gems: the backend spent nothing.
      platform::engine::Ref<platform::engine::Object> screen(&panel_->viewObject());
      auto closing = [screen, view = panel_] {
        if (screen.get()) {
          view->CloseGemBoostPanel();
          view->ClosePanel();
        }
      };
      if (hooks_.openNotEnoughGems) hooks_.openNotEnoughGems(std::move(closing));
      else meta::economy::FloatingTextManager::ShowFloatingText(meta::economy::FloatingTextName::NOTENOUGHCURRENCY);
    } else {
      // Must be set before the tokens, because the model passes them back through `SetToken` and
      // `UpdateUI` reads the flag during that call. It is cleared afterwards in case `UpdateUI`
      // did not run, so a later ordinary gain is not shown as a boost. `tokens` is the new total,
      // not the amount added.
      tokenChangeIsBoost = true;
      if (auto* user = economy::PlayerOf(player_)) user->SetSeasonPassToken(tokens);
      else SetToken(tokens);
      tokenChangeIsBoost = false;
      if (auto* economy = meta::economy::EconomyManager::Instance())
        economy->SpendGem(gemBoostCost, kPassSource, "Season Pass Gem Level Up");
      panel_->CloseGemBoostPanel();
    }
  } else if (reply.is_object()) {
    platform::log::Warn("season pass: the gem boost's answer has no whole \"season_pass_token\"; nothing changes");
  }
  SetItemsClickable(true);
  panel_->SetSkipTierPopupButtonsClickable(true);
}

// Applies the purchase's answer. No answer opens the connection error with a relog, and an answer
// without a true "is_premium" changes nothing.
void SeasonPassManager::ActivatePremium(const json& answer) {
  if (!answer.is_object()) {
    if (auto* f = flow_ ? flow_() : nullptr)
      f->OpenErrorPopUpWithPredefinedAction(core::ErrorTypes::ConnectionError, core::PredefinedActionTypes::Relog,
                                            false, false);
    return;
  }
  const auto flag = [&](const char* key) {
    const auto it = answer.find(key);
    return it != answer.end() && it->is_boolean() && it->get<bool>();
  };
  if (!flag("is_premium")) return;
  if (auto* user = economy::PlayerOf(player_)) {
    // The model has a lock of its own, opened just for this one change. This pass's `premiumLock`
    // may be closed already, which is why `isPremium` is written directly below.
    user->premiumLock = false;
    user->SetUserPremium(true);
    user->premiumLock = true;
  }
  isPremium = true;
  LogEvent(runtime(), "season_pass_bought",
           {{"season_id", seasonId},
            {"season_end_date", core::CurrentEpochTime::UTCDateText(expirationDate)},
            {"season_index", SeasonIndexValue()},
            {"renewal", flag("is_renewal") ? "True" : "False"}});
  if (auto* quests = progression::QuestManager::Instance()) {
    quests->InvokeKravoPassBoughtEvent();
    quests->premiumQuests.clear();
  }
  if (panel_) {
    // Read before the buy panel closes, so the hook further down does not depend on what closing
    // does to this state.
    const bool throughEvents = panel_->openedThroughEvents();
    panel_->CloseSeasonPassBuyPanel();
    panel_->SetGrindNotification(isPremium, IsOnGrindLevel());
    panel_->PlayPremiumBoughtSkeletonAnimation();
    panel_->SetSeasonPassPanelButtonActive(true, true);
    if (throughEvents && hooks_.premiumBoughtThroughEvents) hooks_.premiumBoughtThroughEvents();
  }
  // The queue was built before the purchase, so it is emptied and the states are rebuilt with
  // `isPremium` already true. The tokens come last, so that tiers they reach are queued on the
  // rebuilt road.
  ClearRewardQueue();
  InitRewardStates();
  if (panel_) panel_->SetButtonStates(freeRewards, premiumRewards);
  const auto token = answer.find("season_pass_token");
  if (token != answer.end() && token->is_number_integer()) {
    if (auto* user = economy::PlayerOf(player_)) user->SetSeasonPassToken(token->get<int32_t>());
    else SetToken(token->get<int32_t>());
  }
}

}  // namespace meta::liveops
