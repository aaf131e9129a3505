/*
 * Runs the client side of a token roulette: it parses the event's JSON blocks into lists, keeps
 * the token, spin and milestone state, and pushes changes to a panel. Lobby data must be loaded
 * before user data, because the claim flags are sized from the milestone list. Player requests are
 * coroutines that test their preconditions, raise a busy counter, await the backend and confirm
 * that the object still lives before touching members again. Spins and milestone claims share one
 * counter, gem purchases and advert payouts the other, so a purchase can overlap a spin but two
 * spins cannot overlap.
 */
#include "meta/liveops/thematic_roulette_manager.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>

#include <fmt/format.h>

#include "backend/actions/menu_actions.h"
#include "core/epoch_time.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "core/services/rewards.h"
#include "core/user.h"
#include "platform/base/log.h"
#include "platform/engine/runtime.h"

namespace meta::liveops {

using nlohmann::json;
using Kind = core::GenericRewardType;
using platform::task::Task;

namespace {

constexpr const char* kSource = "Thematic Live Ops Roulette";
constexpr const char* kRouletteNotEnoughTokens = "Not Enough Tokens";

// Hands the same value back so that a loop condition can check and size it at once. The condition
// runs at least once, so a null or an object throws even though no element is ever read.
const json& ArrayOf(const json& v, const char* what) {
  if (!v.is_array()) throw std::runtime_error(fmt::format("\"{}\" is not a list", what));
  return v;
}

int32_t IntAt(const json& object, const char* key, const std::string& at) {
  const auto it = object.is_object() ? object.find(key) : object.end();
  // The number must be stored as an integer: 3 passes, while 3.0, "3" and true throw just as a
  // missing key does.
  if (!object.is_object() || it == object.end() || !it->is_number_integer())
    throw std::runtime_error(fmt::format("{}: \"{}\" is not a whole number", at, key));
  return it->get<int32_t>();
}

}  // namespace

// Strict about the shape and the type, lenient about the rest: a non-object or a missing "type"
// throws with the path in at, while the other fields fall back to zero or an empty string. Which
// fields are read depends on the type, so a key that does not belong to it is ignored.
GameModeEventReward ReadThemedReward(const json& reward, const std::string& at) {
  if (!reward.is_object()) throw std::runtime_error(at + " is not a reward object");
  GameModeEventReward r;
  r.rewardType = IntAt(reward, "type", at);
  auto num = [&](const char* key) {
    const auto it = reward.find(key);
    return it != reward.end() && it->is_number_integer() ? it->get<int32_t>() : 0;
  };
  auto text = [&](const char* key) {
    const auto it = reward.find(key);
    return it != reward.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  switch (static_cast<core::GenericRewardType>(r.rewardType)) {
    case Kind::Gold: case Kind::Gem: case Kind::SpinToken: case Kind::CannonBall: case Kind::ThematicLiveOpsSoftCurrency:
    case Kind::ThematicLiveOpsHardCurrency: case Kind::ThematicEventPassToken:
      r.amount = num("amount");
      break;
    case Kind::Chest: r.chestId = text("id"); break;
    case Kind::Unit: case Kind::Hero: r.cardId = text("id"); r.cardRarity = num("rarity"); r.amount = num("amount"); break;
    case Kind::Emoji: r.emojiIndex = num("emoji_index"); break;
    case Kind::Avatar: r.avatarIndex = num("avatar_index"); break;
    case Kind::ThematicEventCollectionCard:
      r.amountType = num("amount_type");
      r.cardRarity = num("rarity");
      r.minAmount = num("min_amount");
      r.amount = num("amount");
      break;
    // An unlisted type does not throw, so one new reward kind cannot stop the whole roulette from
    // loading; the entry keeps its place in the list.
    default: platform::log::Warn("themed event: {} has the reward type {}, which no tile shows; an empty tile", at, r.rewardType); break;
  }
  return r;
}

void ThematicLiveOpsRouletteManager::Bind(IThematicLiveOpsRoulettePanel* panel, progression::FlowSource flow) {
  // A null panel is replaced by the member noPanel_, which lets the other methods call through
  // panel_ without testing it.
  panel_ = panel ? panel : &noPanel_;
  flow_ = std::move(flow);
}

void ThematicLiveOpsRouletteManager::OnDestroy() {
  // This object holds the one shared owner of the flag, so the reset makes every weak copy in
  // button callbacks and suspended requests expire at once.
  alive_.reset();
  core::Service<core::ThematicRouletteAdRewards>::Withdraw(runtime(), this);
}

// Everything is parsed into local lists first and moved into the members at the end. A malformed
// entry in the last block therefore throws while the earlier lists are still whole and matched to
// each other.
void ThematicLiveOpsRouletteManager::InitializeRouletteLobbyData(const json& spinRewards, const json& milestones,
                                                                 const json& offers) {
  // Covers set-up without a preceding Bind; the later set-up steps use panel_ unchecked.
  if (!panel_) panel_ = &noPanel_;
  std::vector<RouletteReward> slots;
  for (size_t i = 0; i < ArrayOf(spinRewards, "spin_rewards").size(); ++i) {
    const json& e = spinRewards[i];
    const std::string at = fmt::format("spin_rewards[{}]", i);
    // The order of the tests matters: reading a missing key from a const JSON object with [] is
    // undefined, so contains has to come first.
    if (!e.is_object() || !e.contains("probability") || !e["probability"].is_number())
      throw std::runtime_error(at + " has no \"probability\"");
    // A missing "reward" turns into null here, which ReadThemedReward rejects, so no slot loads
    // without one.
    slots.push_back({e["probability"].get<float>(), ReadThemedReward(e.value("reward", json()), at + ".reward")});
  }
  std::vector<GameModeEventReward> road;
  std::vector<int32_t> counts;
  for (size_t i = 0; i < ArrayOf(milestones, "spin_milestone_rewards").size(); ++i) {
    const std::string at = fmt::format("spin_milestone_rewards[{}]", i);
    road.push_back(ReadThemedReward(milestones[i].is_object() ? milestones[i].value("reward", json()) : json(), at));
    // Pushed in step with road, so index i names the same milestone in both lists, and later in
    // mileStoneStates.
    counts.push_back(IntAt(milestones[i], "spin_amount", at));
  }
  std::vector<GemOffers> packs;
  for (size_t i = 0; i < ArrayOf(offers, "spin_currency_offers").size(); ++i) {
    const std::string at = fmt::format("spin_currency_offers[{}]", i);
    packs.push_back({IntAt(offers[i].is_object() ? offers[i].value("reward", json()) : json(), "amount", at),
                     IntAt(offers[i], "price", at)});
  }
  rouletteRewards = std::move(slots);
  milestoneRewards = std::move(road);
  mileStoneRewardSpinCounts = std::move(counts);
  gemOffersList = std::move(packs);
  affordableArray.assign(gemOffersList.size(), false);
}

void ThematicLiveOpsRouletteManager::InitializeRouletteUserData(int32_t currency, int32_t totalSpins, const json& claims,
                                                                bool isAdWatched) {
  SetTokenCount(currency);
  // Starts with every milestone unclaimed. A claims list shorter than the road leaves the
  // remaining ones that way; a longer one throws below.
  mileStoneStates.assign(milestoneRewards.size(), false);
  for (size_t i = 0; i < ArrayOf(claims, "spin_milestone_reward_road").size(); ++i) {
    if (i >= mileStoneStates.size()) throw std::runtime_error("\"spin_milestone_reward_road\" is longer than the road");
    if (!claims[i].is_boolean()) throw std::runtime_error("\"spin_milestone_reward_road\" holds a value that is not a flag");
    mileStoneStates[i] = claims[i].get<bool>();
  }
  adWatched = isAdWatched;
  panel_->SetAdButtonActive(!adWatched);
  // Without a player the earlier refresh time stays in place.
  if (auto* user = Player()) adRefreshTime = user->AdRefreshTime;
  totalSpinCount = totalSpins;
  ShowMilestones();
}

// The empty road has to be handled first: with no flags IsMilestoneComplete is also true, and
// back() on an empty list would be undefined.
void ThematicLiveOpsRouletteManager::ShowMilestones() {
  if (milestoneRewards.empty()) {
    // A road without milestones: hidden, its button off.
    panel_->SetMilestoneRoadActive(false);
    panel_->SetMilestoneRewardButtonInteractable(false);
    return;
  }
  panel_->SetMilestoneRoadActive(true);
  if (IsMilestoneComplete()) {
    panel_->SetMilestoneComplete();
    // With everything claimed, the last milestone stays on display as the single entry.
    panel_->SetMilestonePanel({milestoneRewards.back()}, 0);
    panel_->SetMilestoneRewardButtonInteractable(false);
    return;
  }
  SetTotalSpinCount(totalSpinCount);
}

void ThematicLiveOpsRouletteManager::SetButtonOnClick() {
  // The callbacks hold a weak copy of the flag, since the panel may keep them longer than this
  // object exists; an expired copy turns the click into nothing.
  std::weak_ptr<bool> alive = alive_;
  auto live = [this, alive](auto fn) {
    return [this, alive, fn] {
      if (!alive.expired()) fn(this);
    };
  };
  panel_->SetButtonsOnClick(live([](auto* self) { self->SpinRequest(1); }),
                            live([](auto* self) { self->SpinRequest(multipleSpinCount); }),
                            live([](auto* self) { self->ClaimMilestoneReward(self->GetCurrentMilestoneIndex()); }),
                            [this, alive](int32_t i) {
                              if (!alive.expired()) BuyRouletteTokenWithGem(i);
                            },
                            live([](auto* self) { self->AdButton(); }));
}

void ThematicLiveOpsRouletteManager::InitializeUI() {
  // A fresh event drops earlier subscriptions. Without this, a second call would leave two
  // handlers, and one advert would ask for its payout twice.
  adWatchedEvent_ = core::Event<>();
  std::weak_ptr<bool> alive = alive_;
  adWatchedEvent_.Subscribe([this, alive] {
    if (!alive.expired()) GetRouletteTokenWithAd();
  });
  core::Service<core::ThematicRouletteAdRewards>::Provide(runtime(), this, &gameObject());
  panel_->SetRouletteRewards(rouletteRewards);
  CalculateAffordableGemOffers();
}

void ThematicLiveOpsRouletteManager::SetTexts(const std::string& purchasePopup, const std::string& advert,
                                              const std::string& milestoneTooltip) {
  panel_->SetTexts(purchasePopup, advert, milestoneTooltip);
}

void ThematicLiveOpsRouletteManager::SetTimerText(const std::string& text) { panel_->SetTimerText(text); }
void ThematicLiveOpsRouletteManager::OpenPanel() { panel_->SetCanvasEnabled(true); }

void ThematicLiveOpsRouletteManager::SetTokenCount(int32_t current) {
  tokenCount = current;
  panel_->SetCurrentTokenAmount(tokenCount);
  if (TokenChanged) TokenChanged(tokenCount);
}

void ThematicLiveOpsRouletteManager::AddTokenCount(int32_t gained) {
  if (gained < 1) return;
  tokenCount += gained;
  panel_->SetCurrentTokenAmount(tokenCount);
}

// True for an empty road as well, so callers that need a real milestone test milestoneRewards
// separately.
bool ThematicLiveOpsRouletteManager::IsMilestoneComplete() const {
  return std::all_of(mileStoneStates.begin(), mileStoneStates.end(), [](bool b) { return b; });
}

// Finds the first unclaimed milestone. With all claimed it stays on the last one, and with none it
// returns 0, so callers must rule out an empty list before indexing.
int32_t ThematicLiveOpsRouletteManager::GetCurrentMilestoneIndex() const {
  const int32_t n = static_cast<int32_t>(mileStoneStates.size());
  for (int32_t k = 0; k < n; ++k)
    if (!mileStoneStates[static_cast<size_t>(k)]) return k;
  return std::max(n - 1, 0);
}

// Gives the length of the current stretch. With counts 5, 15, 30 and the first claimed, the index
// is 1 and the result is 15 - 5 = 10.
int32_t ThematicLiveOpsRouletteManager::GetMilestoneDiff() const {
  if (mileStoneRewardSpinCounts.empty()) return 0;
  const auto k = static_cast<size_t>(GetCurrentMilestoneIndex());
  return k == 0 ? mileStoneRewardSpinCounts[0] : mileStoneRewardSpinCounts[k] - mileStoneRewardSpinCounts[k - 1];
}

// Gives the progress inside the current stretch, starting from the previous milestone's count. For
// counts 5, 15, 30 with the first claimed, 12 total spins give 12 - 5 = 7.
int32_t ThematicLiveOpsRouletteManager::GetTotalSpinDiff() const {
  if (mileStoneRewardSpinCounts.empty()) return totalSpinCount;
  const auto k = static_cast<size_t>(GetCurrentMilestoneIndex());
  return k == 0 ? totalSpinCount : totalSpinCount - mileStoneRewardSpinCounts[k - 1];
}

// This is the absolute spin total the milestone asks for, not the length of its stretch: 15 rather
// than 10 in the case of counts 5, 15, 30 with the first claimed.
int32_t ThematicLiveOpsRouletteManager::GetMilestoneCost() const {
  if (mileStoneRewardSpinCounts.empty()) return 0;
  return mileStoneRewardSpinCounts[static_cast<size_t>(GetCurrentMilestoneIndex())];
}

// Stores the total and redraws the road. With counts 5, 15, 30, the first claimed and 12 spins,
// the bar fills to 7 / 10 = 0.7 and the claim button is off because 12 < 15. At 40 spins the ratio
// would be 3.5, which the clamp holds at 1.
void ThematicLiveOpsRouletteManager::SetTotalSpinCount(int32_t total) {
  totalSpinCount = total;
  if (milestoneRewards.empty()) return;
  const int32_t k = GetCurrentMilestoneIndex(), cost = GetMilestoneCost(), diff = GetMilestoneDiff();
  panel_->SetMilestoneRewardButtonInteractable(total >= cost);
  // No spins between two milestones: the bar is full.
  const float fill = diff <= 0 ? 1.0f : std::clamp(static_cast<float>(GetTotalSpinDiff()) / static_cast<float>(diff), 0.0f, 1.0f);
  panel_->SetMilestoneSlider(total, cost, fill);
  // Passes the current milestone and those after it, together with the index the first of them has
  // on the full road.
  panel_->SetMilestonePanel(std::vector<GameModeEventReward>(milestoneRewards.begin() + k, milestoneRewards.end()), k);
}

// Must run again whenever the gem balance changes, since the flags are a snapshot. The gems hook
// takes precedence over the player's own field, and with neither the balance counts as 0. An exact
// match is affordable.
void ThematicLiveOpsRouletteManager::CalculateAffordableGemOffers() {
  const int32_t gems = hooks.gems ? hooks.gems() : (Player() ? Player()->Gem : 0);
  affordableArray.assign(gemOffersList.size(), false);
  std::vector<std::pair<int32_t, int32_t>> shown;
  for (size_t i = 0; i < gemOffersList.size(); ++i) {
    affordableArray[i] = gems >= gemOffersList[i].price;
    shown.emplace_back(gemOffersList[i].price, gemOffersList[i].amount);
  }
  panel_->SetTokenOffers(shown, affordableArray);
}

Task<void> ThematicLiveOpsRouletteManager::SpinRequest(int32_t n) {
  // Tested before the busy check, so a shortage is reported even while another request runs. One
  // spin costs one token.
  if (tokenCount < n) {
    if (hooks.showFloatingText) hooks.showFloatingText(kRouletteNotEnoughTokens);
    platform::log::Info("themed roulette: {} for {} spin(s) with {}", kRouletteNotEnoughTokens, n, tokenCount);
    co_return;
  }
  auto* f = flow_ ? flow_() : nullptr;
  if (busy_ > 0 || !f) co_return;
  // From here on, every path that finds the object alive has to lower busy_ and turn the buttons
  // back on, or the roulette stays locked.
  SetButtonsInteractable(false);
  std::weak_ptr<bool> alive = alive_;
  ++busy_;
  auto call = f->actions().LiveOpsSpinRequest(n);
  auto reply = co_await call;
  // The object may be gone after the wait, so this has to precede any use of a member, the counter
  // included.
  if (alive.expired()) co_return;
  --busy_;
  // An empty list counts as a failure too; up to this point no token has been taken.
  if (!reply.ok() || !reply.value().is_array() || reply.value().empty()) {
    platform::log::Warn("themed roulette: {} spin(s) not made: {}", n,
                        reply.ok() ? "the answer is not a list of results" : reply.error().message);
    SetButtonsInteractable(true);
    co_return;
  }
  const json& results = reply.value();
  // Reads tokenCount after the wait, so a credit that arrived meanwhile survives: 5 tokens, 3
  // credited during a single spin, gives 8 - 1 = 7.
  SetTokenCount(tokenCount - n);
  if (hooks.progressSpinQuests) hooks.progressSpinQuests(n);
  totalSpinCount += n;
  auto* grant = core::Service<core::RewardGrantServices>::Get(runtime());
  int32_t shown = 0;
  for (size_t i = 0; i < results.size(); ++i) {
    const json& e = results[i];
    if (!e.is_object() || !e.contains("index") || !e["index"].is_number_integer()) {
      platform::log::Warn("themed roulette: spin result {} has no slot index; its rewards are still granted", i);
    } else {
      // Later results overwrite earlier ones, so a multiple spin shows the slot of its last result
      // with a valid index, or slot 0 if none has one.
      shown = e["index"].get<int32_t>();
    }
    if (grant && e.is_object() && e.contains("rewards")) {
      grant->SetConfigs(true);
      grant->ParseRewardsWithoutPopup(e["rewards"], kSource, "Thematic Live Ops Spin");
    }
  }
  if (grant) grant->ResetConfigs();
  if (auto* analytics = core::Service<core::AnalyticsServices>::Get(runtime())) {
    analytics->LogEvent("roulette_spin", "Thematic Live Ops Roulette",
                        json{{"robust_event_name", eventName}, {"spin_currency", "Event Currency 1"}, {"spin_cost", n}},
                        std::nullopt, std::nullopt);
    analytics->LogEvent("event_currency1_spent", "Thematic Live Ops Roulette",
                        json{{"amount", n}, {"sub_source", "Roulette Spin"}, {"robust_event_name", eventName}},
                        std::nullopt, std::nullopt);
  }
  panel_->ShowSpinResults(results, shown);
  // Once all milestones are claimed the finished road stays as drawn, though the total above keeps
  // growing.
  if (!IsMilestoneComplete()) SetTotalSpinCount(totalSpinCount);
  SetButtonsInteractable(true);
}

Task<void> ThematicLiveOpsRouletteManager::ClaimMilestoneReward(int32_t i) {
  if (milestoneRewards.empty() || IsMilestoneComplete()) co_return;
  auto* f = flow_ ? flow_() : nullptr;
  // The index is checked against the claim flags, because the success path writes to that slot.
  // Whether enough spins were made is not tested here; the button state and the backend decide
  // that.
  if (busy_ > 0 || !f || i < 0 || static_cast<size_t>(i) >= mileStoneStates.size()) co_return;
  SetButtonsInteractable(false);
  std::weak_ptr<bool> alive = alive_;
  ++busy_;
  auto call = f->actions().ClaimLiveOpsRouletteMilestone(i);
  const json reply = co_await call;
  if (alive.expired()) co_return;
  --busy_;
  // This reply is bare JSON without an error message, so anything but an object is taken as a
  // refusal and the flag stays unset.
  if (!reply.is_object()) {
    platform::log::Warn("themed roulette: milestone {} was not granted", i);
    SetButtonsInteractable(true);
    co_return;
  }
  // The flag is set before the redraw, which moves the road on to the next unclaimed milestone or
  // to its finished state.
  mileStoneStates[static_cast<size_t>(i)] = true;
  ShowMilestones();
  if (auto* grant = core::Service<core::RewardGrantServices>::Get(runtime()))
    grant->ParseRewards(reply, kSource, "Thematic Live Ops Milestone", false, false, false);
  SetButtonsInteractable(true);
}

Task<void> ThematicLiveOpsRouletteManager::BuyRouletteTokenWithGem(int32_t i) {
  if (i < 0 || static_cast<size_t>(i) >= gemOffersList.size()) co_return;
  // Copied before the wait, so the amount spent afterwards is the one compared with the balance
  // here, even if the offers are reloaded meanwhile.
  const int32_t price = gemOffersList[static_cast<size_t>(i)].price;
  const int32_t gems = hooks.gems ? hooks.gems() : (Player() ? Player()->Gem : 0);
  if (gems < price) {
    if (hooks.openNotEnoughGems) hooks.openNotEnoughGems();
    platform::log::Info("themed roulette: token offer {} costs {} gems, the player holds {}", i, price, gems);
    co_return;
  }
  auto* f = flow_ ? flow_() : nullptr;
  if (tokenShopBusy_ > 0 || !f) co_return;
  panel_->SetTokenShopInteractable(false);
  std::weak_ptr<bool> alive = alive_;
  ++tokenShopBusy_;
  auto call = f->actions().BuyRouletteTokenWithGem(i);
  auto reply = co_await call;
  if (alive.expired()) co_return;
  --tokenShopBusy_;
  if (!reply.ok() || !reply.value().is_object()) {
    platform::log::Warn("themed roulette: token offer {} not bought: {}", i,
                        reply.ok() ? "the answer is not an object" : reply.error().message);
    panel_->SetTokenShopInteractable(true);
    co_return;
  }
  if (hooks.spendGems) hooks.spendGems(price);
  // Follows the spending so that the flags reflect the lower balance: with 100 gems and offers at
  // 40 and 80, buying the first leaves 60 and the second becomes unaffordable.
  CalculateAffordableGemOffers();
  if (auto* grant = core::Service<core::RewardGrantServices>::Get(runtime()))
    grant->ParseRewards(reply.value(), kSource, "Thematic Live Ops Purchase Popup", false, false, false);
  panel_->SetTokenShopInteractable(true);
}

// Showing the advert grants nothing by itself. The payout arrives through adWatchedEvent_, whose
// handler calls GetRouletteTokenWithAd.
void ThematicLiveOpsRouletteManager::AdButton() {
  if (!adWatched) {
    if (auto* ads = core::Service<core::RewardedAds>::Get(runtime())) ads->ShowLiveopsRouletteTokenAdMax({});
    else platform::log::Info("themed roulette: no advert service; no advert shown");
    return;
  }
  // Both values are UTC epoch milliseconds, so their difference is the time still to wait.
  const int64_t left = adRefreshTime - core::CurrentEpochTime::GetCurrentUTCEpochTimeInMilliseconds();
  const std::string text = core::CurrentEpochTime::GetTimeTextByMilliseconds(left) + " Left Until Refresh";
  if (hooks.showFloatingText) hooks.showFloatingText(text);
}

Task<void> ThematicLiveOpsRouletteManager::GetRouletteTokenWithAd() {
  auto* f = flow_ ? flow_() : nullptr;
  if (tokenShopBusy_ > 0 || !f) co_return;
  panel_->SetTokenShopInteractable(false);
  std::weak_ptr<bool> alive = alive_;
  ++tokenShopBusy_;
  auto call = f->actions().GetRouletteTokenWithAds();
  auto reply = co_await call;
  if (alive.expired()) co_return;
  --tokenShopBusy_;
  // Unlocked ahead of the reply check, so success and failure share this one line.
  panel_->SetTokenShopInteractable(true);
  if (!reply.ok() || !reply.value().is_object()) {
    platform::log::Warn("themed roulette: the advert's tokens were not granted: {}",
                        reply.ok() ? "the answer is not an object" : reply.error().message);
    co_return;
  }
  // Set after the backend's answer, not when the advert ends, so a failed grant leaves the advert
  // button available.
  adWatched = true;
  panel_->SetAdButtonActive(false);
  if (auto* grant = core::Service<core::RewardGrantServices>::Get(runtime()))
    grant->ParseRewards(reply.value(), kSource, "Thematic Live Ops Ad Watch", false, false, false);
}

}  // namespace meta::liveops
