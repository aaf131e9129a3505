/*
 * Holds the state of one pass and turns it into panel calls and claims. The road, the player's
 * tokens and claim flags must be set before InitializeSeasonPassUI, which draws them once and
 * raises uiSet; from then on a token change redraws through UpdateUI. Both claims are coroutines
 * that share busy_, so one request runs at a time, and they hand the backend's answer to the
 * reward service. Whatever can finish later (a claim, the showcase timer, the panel's claim
 * action) holds a weak copy of alive_ and stops once OnDestroy has dropped it.
 */
#include "meta/liveops/thematic_pass_manager.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>

#include <fmt/format.h>

#include "backend/actions/menu_actions.h"
#include "core/constants.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "core/services/rewards.h"
#include "platform/base/log.h"
#include "platform/base/settings_store.h"
#include "platform/engine/runtime.h"

namespace meta::liveops {

using nlohmann::json;
using Kind = core::GenericRewardType;
using platform::task::Task;

namespace {

constexpr const char* kNotEnoughTokens = "Not Enough Tokens";

// Strict read: a missing key, a text such as "5" and a fraction such as 5.0 all throw, with `at`
// naming the place in the message.
int32_t IntOf(const json& object, const char* key, const std::string& at) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number_integer())
    throw std::runtime_error(fmt::format("{}: \"{}\" is not a whole number", at, key));
  return it->get<int32_t>();
}

// Lenient read: a value of the wrong type gives the fallback just as a missing key does, without a
// log line.
int32_t OptionalInt(const json& object, const char* key, int32_t fallback) {
  const auto it = object.find(key);
  return it != object.end() && it->is_number_integer() ? it->get<int32_t>() : fallback;
}

std::string OptionalText(const json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Splits the value into two 32-bit settings. 4294967298 (2^32 + 2) is stored as low 2 and high 1;
// -1 is stored as -1 in both. Code that joins them again must treat the low half as unsigned, or
// its sign would spill into the high half.
void SetInt64(platform::SettingsStore& settings, std::string_view key, int64_t value) {
  const auto bits = static_cast<uint64_t>(value);
  settings.SetInt(std::string(key) + "_lowBits", static_cast<int32_t>(static_cast<uint32_t>(bits & 0xffffffffu)));
  settings.SetInt(std::string(key) + "_highBits", static_cast<int32_t>(static_cast<uint32_t>(bits >> 32)));
}

}  // namespace

// Only "type" is required. The type decides which other fields are read, and those fall back to 0
// or an empty text.
PassReward ReadThemedPassReward(const json& reward, int32_t tokenCount, const std::string& at) {
  if (!reward.is_object()) throw std::runtime_error(at + " is not a reward object");
  PassReward r;
  r.tokenCount = tokenCount;
  r.rewardType = IntOf(reward, "type", at);
  switch (static_cast<core::GenericRewardType>(r.rewardType)) {
    case Kind::Gold: case Kind::Gem: case Kind::ThematicLiveOpsSoftCurrency: case Kind::ThematicLiveOpsHardCurrency:
    case Kind::ThematicEventPassToken:
      r.amount = OptionalInt(reward, "amount", 0);
      break;
    case Kind::Chest: r.id = OptionalText(reward, "id"); break;
    case Kind::Unit: case Kind::Hero: case Kind::PickedUnit: case Kind::PickedHero:
      r.card_rarity = OptionalInt(reward, "rarity", 0);
      r.amount = OptionalInt(reward, "amount", 0);
      r.id = OptionalText(reward, "id");
      break;
    case Kind::Emoji: r.emoji_id = OptionalInt(reward, "emoji_index", 0); break;
    case Kind::Avatar: r.avatar_id = OptionalInt(reward, "avatar_index", 0); break;
    // Throwing here would reject the whole road. Keeping the reward with its type and token total
    // leaves the tier in its place, so the two tracks still pair by position.
    default:
      platform::log::Warn("themed pass: {} has the reward type {}, which no tile shows; an empty tile", at, r.rewardType);
      break;
  }
  return r;
}

// A null panel is replaced by the empty one, so the other methods call panel_ without a check. The
// flow is kept as a source and asked again at each claim.
void ThematicLiveOpsPassManager::Bind(progression::IPassPanel* panel, progression::FlowSource flow) {
  panel_ = panel ? panel : &noPanel_;
  flow_ = std::move(flow);
}

// Expires the weak copies, so callbacks and claims still pending return before they touch a
// member.
void ThematicLiveOpsPassManager::OnDestroy() { alive_.reset(); }

void ThematicLiveOpsPassManager::SetUserIsPremium(bool premium) {
  isPremium = premium;
  // panel_ starts as null; this covers a set-up that reaches here before Bind.
  if (!panel_) panel_ = &noPanel_;
}

void ThematicLiveOpsPassManager::SetEventRewards(const json& road) {
  if (!road.is_object()) throw std::runtime_error("\"event_pass_road\" is not an object");
  levelCap = OptionalInt(road, "level_cap", 100);
  const auto grind = road.find("grind");
  if (grind == road.end() || !grind->is_object()) throw std::runtime_error("\"event_pass_road\" has no \"grind\" object");
  grindStep = IntOf(*grind, "step", "grind");
  // The grind reward carries "token_required" as its token count, which SetSlider uses for the
  // upper end of a grind level.
  grindReward = ReadThemedPassReward(*grind, IntOf(*grind, "token_required", "grind"), "grind");
  const auto free = road.find("ep_rewards"), premium = road.find("epp_rewards");
  if (free == road.end() || premium == road.end() || !free->is_object() || !premium->is_object())
    throw std::runtime_error("\"event_pass_road\" lacks its \"ep_rewards\" or \"epp_rewards\" track");
  // A track's tiers in token order (a JSON object's properties may come sorted as text).
  auto track = [](const json& rewards, const char* name, bool premium) {
    std::vector<PassReward> out;
    for (auto it = rewards.begin(); it != rewards.end(); ++it) {
      size_t used = 0;
      int value = 0;
      try {
        value = std::stoi(it.key(), &used);
      } catch (const std::exception&) {
        // Text that is no number and a number too large for int both end here; used = 0 sends them
        // to the throw below.
        used = 0;
      }
      // stoi accepts a leading number, so "100abc" gives 100 with used = 3. Comparing used with
      // the key's length of 6 rejects it.
      if (used == 0 || used != it.key().size())
        throw std::runtime_error(fmt::format("the tier \"{}\" of \"{}\" is not a token total", it.key(), name));
      PassReward r = ReadThemedPassReward(it.value(), static_cast<int32_t>(value), std::string(name) + "." + it.key());
      r.isPremiumReward = premium;
      out.push_back(std::move(r));
    }
    // As text "1000" sorts before "200"; by number 200 comes first. BaseIndex stops at the first
    // total above the player's, so it depends on this order.
    std::stable_sort(out.begin(), out.end(), [](const PassReward& a, const PassReward& b) { return a.tokenCount < b.tokenCount; });
    return out;
  };
  // Both tracks are built as locals, so a bad tier throws before either stored track is replaced.
  std::vector<PassReward> f = track(*free, "ep_rewards", false), p = track(*premium, "epp_rewards", true);
  if (f.size() < p.size()) throw std::runtime_error("\"ep_rewards\" holds fewer tiers than \"epp_rewards\"");
  // The tracks must be equally long because one index addresses both. With 10 free and 8 premium
  // tiers the last two free ones are dropped; the check above keeps this from adding empty tiers
  // instead.
  f.resize(p.size());
  freeRewards = std::move(f);
  premiumRewards = std::move(p);
}

void ThematicLiveOpsPassManager::InitializeSeasonPassData(int32_t tokens, const std::vector<bool>& free,
                                                          const std::vector<bool>& premium) {
  tokenCount = tokens;
  freeClaimStates = free;
  premiumClaimStates = premium;
}

// Finds the last tier reached; hitting a total exactly counts. With totals 100, 200 and 300, 250
// tokens give 1, 300 give 2 and 50 give -1. A road without tiers also gives -1.
int32_t ThematicLiveOpsPassManager::BaseIndex() const {
  const int32_t n = TierCount();
  for (int32_t k = 0; k < n; ++k)
    if (tokenCount < freeRewards[static_cast<size_t>(k)].tokenCount) return k - 1;
  return n - 1;
}

void ThematicLiveOpsPassManager::ShowRewardState(int32_t index, bool premium, RewardState state, bool isAnimated) {
  panel_->SetButtonState(index, state, premium, isAnimated);
}

void ThematicLiveOpsPassManager::InitializeSeasonPassUI() {
  if (!panel_) panel_ = &noPanel_;
  currentIndex = -1;
  // One below the lowest index, so the first OpenPanel moves the main slider even when
  // currentIndex is -1.
  currentSliderIndex = -2;
  InitRewardStates();
  panel_->SetDateText(expirationDate);
  panel_->SetSeasonName(seasonName);
  std::weak_ptr<bool> alive = alive_;
  panel_->InitializeButtons(
      freeRewards, premiumRewards,
      [this, alive](int32_t index, std::string picked, int32_t amount, bool premium) -> Task<void> {
        // Once the manager is gone the panel may still hold this action; it then gets a task that
        // does nothing, and `this` is not used.
        if (alive.expired()) return [] () -> Task<void> { co_return; }();
        return ClaimSend(index, std::move(picked), amount, premium);
      },
      [] () -> Task<void> {
        // The themed pass has no claim-all.
        platform::log::Warn("themed pass: claim-all is not part of this pass");
        co_return;
      });
  panel_->SetButtonStates(freeRewards, premiumRewards);
  GetRewardIndex();
  // Tiers reached before set-up count as already shown, so UpdateUI does not take them for newly
  // passed ones.
  lastSetIndex = currentIndex;
  SetSlider(currentIndex);
  // Must come before SetToken, which only stores the amount while uiSet is false. Passing the
  // current total then forces one redraw.
  uiSet = true;
  SetToken(tokenCount);
  panel_->SetCanvasesActive(false);
}

// Picks the slider's range around the player's total. With totals 100, 200 and 300, index -1 shows
// 0 to 100 and index 0 shows 100 to 200. From the last tier on it shows the current grind level.
void ThematicLiveOpsPassManager::SetSlider(int32_t i) {
  const int32_t n = TierCount();
  // Without tiers there is no total to read; t(n - 1) would index before the start of the track.
  if (n == 0) return;
  const auto t = [&](int32_t k) { return freeRewards[static_cast<size_t>(k)].tokenCount; };
  // Tested first, so the cap wins over both the tier and the grind display.
  if (i >= levelCap) {
    panel_->SetSliderMax(levelCap);
    panel_->SetLevelText(levelCap);
  } else if (i < n - 1) {
    if (i < 0) {
      panel_->SetSlider(0, t(0), tokenCount);
      panel_->SetLevelText(0);
    } else {
      panel_->SetSlider(t(i), t(i + 1), tokenCount);
      panel_->SetLevelText(i + 2);
    }
  } else {
    // With a last tier of 300, a step of 50 and a "token_required" of 300, grind level g = 2 shows
    // the range 400 to 450.
    const int32_t g = GetGrindLevel(tokenCount, grindStep, t(n - 1));
    panel_->SetSlider(t(n - 1) + g * grindStep, grindReward.tokenCount + grindStep * (g + 1), tokenCount);
    panel_->SetLevelText(n + g);
  }
}

void ThematicLiveOpsPassManager::SetToken(int32_t amount) {
  tokenCount = amount;
  if (uiSet) UpdateUI();
}

void ThematicLiveOpsPassManager::AddToken(int32_t gainedAmount) {
  if (gainedAmount < 1) return;
  tokenCount += gainedAmount;
  if (uiSet) UpdateUI();
}

// The slider follows every token change, while reward states and the main slider move only when a
// level was passed. lastSetIndex is replaced after the reward update, which still needs the old
// value, and levelPassed is cleared last so the next gain does not repeat the work.
void ThematicLiveOpsPassManager::UpdateUI() {
  const int32_t i = GetRewardIndex();
  SetSlider(i);
  if (!levelPassed) return;
  if (TierCount() - 1 >= lastSetIndex) SetRewardStateOnTokenChangeUpwards(lastSetIndex + 1);
  lastSetIndex = i;
  panel_->SetMainSlider(i);
  levelPassed = false;
}

// `r` is the first tier not yet shown as reached. Going from index 1 to 3 gives r = 2, which
// differs from 4, so the reached rewards are queued; with the index still at 1, r equals 2 and
// nothing is new.
void ThematicLiveOpsPassManager::SetRewardStateOnTokenChangeUpwards(int32_t r) {
  if (r == currentIndex + 1) return;
  QueueReachedRewards(false);
}

// The id is the start date as decimal text, so a pass with another start date counts as new in
// OpenPanel.
void ThematicLiveOpsPassManager::SetStartDateAndId(int64_t start) {
  startDate = start;
  eventId = std::to_string(start);
}

void ThematicLiveOpsPassManager::SetTimerText(const std::string& text) { timerText = text; }

void ThematicLiveOpsPassManager::OpenPanel(bool isShop) {
  panel_->OpenPanel(isShop);
  if (currentSliderIndex < currentIndex) {
    currentSliderIndex = currentIndex;
    panel_->SetMainSlider(currentIndex);
  }
  auto& settings = runtime().settings();
  if (settings.GetString(core::Constants::LIVE_OPS_PASS_ID) != eventId) {
    settings.SetString(core::Constants::PREV_LIVE_OPS_PASS_ID, "");
    // Stored before the showcase starts, so opening the panel again within the 2.5 seconds takes
    // the other branch and does not start a second one.
    settings.SetString(core::Constants::LIVE_OPS_PASS_ID, eventId);
    SetInt64(settings, core::Constants::LIVE_OPS_EXP_DATE, expirationDate);
    if (setNavButtonsEnabled) setNavButtonsEnabled(false);
    panel_->SetIsShowcaseAnimationRunning(true);
    std::weak_ptr<bool> alive = alive_;
    // Ends the showcase and unlocks the tab bar that was locked above.
    Invoke("PassShowcase", 2.5f, [this, alive] {
      if (alive.expired()) return;
      panel_->SetIsShowcaseAnimationRunning(false);
      if (setNavButtonsEnabled) setNavButtonsEnabled(true);
    });
  } else {
    // Later opens go to the first unclaimed tier, overriding the position set above.
    panel_->SetMainSlider(GetFirstUnclaimedIndex());
  }
  if (auto* analytics = core::Service<core::AnalyticsServices>::Get(runtime())) {
    // A start date of -1 is reported as the text "Test", any other as a number. The level sent is
    // the index plus one, so a player below the first tier reports 0.
    const json pid = startDate == -1 ? json("Test") : json(startDate);
    analytics->LogEvent("event_pass_current_level", std::nullopt,
                        json{{"level", GetRewardIndex() + 1}, {"token_count", tokenCount},
                             {"event_start", std::to_string(startDate)}, {"event_end", std::to_string(expirationDate)},
                             {"pass_id", eventId}, {"pass_index", pid}},
                        std::nullopt, std::nullopt);
  }
}

void ThematicLiveOpsPassManager::ClosePanel() { panel_->ClosePanel(); }

void ThematicLiveOpsPassManager::SetItemsClickable(bool clickable) { panel_->SetUIItemsClickable(clickable); }

Task<void> ThematicLiveOpsPassManager::ClaimSend(int32_t rewardIndex, std::string, int32_t amount, bool premium) {
  platform::log::Info("themed pass: claim send ({} reward {})", premium ? "premium" : "free", rewardIndex);
  auto* f = flow_ ? flow_() : nullptr;
  // Returns without a notice. Nothing is awaited between this test and ++busy_, so a second tap on
  // the main thread cannot slip in between.
  if (busy_ > 0 || !f || !IsClaimable(rewardIndex, premium)) co_return;
  SetItemsClickable(false);
  std::weak_ptr<bool> alive = alive_;
  ++busy_;
  auto call = f->actions().EventPassCollect(amount, premium);
  auto reply = co_await call;
  // `alive` lives in the coroutine's own frame and stays readable after the manager is gone. No
  // member, busy_ included, may be touched before this check.
  if (alive.expired()) co_return;
  --busy_;
  // The order matters: the value is read only from a good reply, and "rewards" is looked up only
  // in an object that has it.
  if (!reply.ok() || !reply.value().is_object() || !reply.value().contains("rewards") ||
      !reply.value()["rewards"].is_object()) {
    platform::log::Warn("themed pass: the claim of {} reward {} was not granted: {}", premium ? "premium" : "free",
                        rewardIndex, reply.ok() ? "no \"rewards\" object" : reply.error().message);
    SetItemsClickable(true);
    co_return;
  }
  auto& flags = premium ? premiumClaimStates : freeClaimStates;
  // The flags may be shorter than the track. Claiming tier 4 with three flags grows them to five,
  // the new ones unclaimed.
  if (flags.size() <= static_cast<size_t>(rewardIndex)) flags.resize(static_cast<size_t>(rewardIndex) + 1, false);
  flags[static_cast<size_t>(rewardIndex)] = true;
  const PassReward* r = RewardAt(rewardIndex, premium);
  SetState(rewardIndex, premium, RewardState::Claimed, false);
  if (auto* grant = core::Service<core::RewardGrantServices>::Get(runtime())) {
    // A picked card is granted without the reward popup; everything else, including a tier
    // RewardAt does not find, goes through the usual grant.
    if (r && IsPickedCard(*r)) grant->ParseRewardsWithoutPopup(reply.value(), "Thematic Live Ops", "Thematic Live Ops Pass");
    else grant->ParseRewards(reply.value(), "Thematic Live Ops", "Thematic Live Ops Pass", false, false, true);
  }
  SetRewardStateOnClaim(rewardIndex, premium);
  SetItemsClickable(true);
  panel_->SetButtonStates(freeRewards, premiumRewards);
}

Task<void> ThematicLiveOpsPassManager::ClaimGrindReward() {
  auto notEnough = [this] {
    if (showFloatingText) showFloatingText(kNotEnoughTokens);
    else platform::log::Info("themed pass: {}", kNotEnoughTokens);
  };
  const int32_t n = TierCount();
  // The tier count is tested first because the last tier's total is read below.
  if (n == 0 || !IsOnGrindLevel()) {
    notEnough();
    co_return;
  }
  const int32_t g = GetGrindLevel(tokenCount, grindStep, freeRewards[static_cast<size_t>(n - 1)].tokenCount);
  // Compares the levels reached with those claimed: 3 reached and 2 claimed allow one more claim,
  // 3 and 3 show the notice.
  if (g - claimedGrindCount < 1) {
    notEnough();
    co_return;
  }
  auto* f = flow_ ? flow_() : nullptr;
  if (busy_ > 0 || !f) co_return;
  SetItemsClickable(false);
  std::weak_ptr<bool> alive = alive_;
  ++busy_;
  auto call = f->actions().EventPassGrindCollect();
  auto reply = co_await call;
  if (alive.expired()) co_return;
  --busy_;
  // Unlocks the items before the answer is examined, so the refused path needs no unlock of its
  // own.
  SetItemsClickable(true);
  if (!reply.ok() || !reply.value().is_object()) {
    platform::log::Warn("themed pass: the grind claim was not granted: {}",
                        reply.ok() ? "the answer is not an object" : reply.error().message);
    co_return;
  }
  const json& answer = reply.value();
  // The count is taken from the backend's answer, not added up here. If it is absent the old count
  // stays and the reward is still granted below.
  if (const auto it = answer.find("claimed_grind_reward_count"); it != answer.end() && it->is_number_integer())
    claimedGrindCount = it->get<int32_t>();
  else platform::log::Warn("themed pass: the grind answer has no \"claimed_grind_reward_count\"; the count stays {}",
                           claimedGrindCount);
  if (auto* grant = core::Service<core::RewardGrantServices>::Get(runtime()))
    grant->ParseRewards(answer, "Event Pass", "Event Pass Grind", false, false, false);
}

}  // namespace meta::liveops
