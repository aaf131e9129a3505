/*
 * Turns the player's token count, claim flags and the lobby tables' reward tracks into reward
 * states, a level and a token bar, and hands the results to the panel. A menu arrival first copies
 * the inputs into members and then draws from those copies; a later token change redraws only what
 * depends on the count. The states are written into the copied rewards, so code that reads them,
 * such as the choice of the row to scroll to, needs InitRewardStates to have run on the current
 * copies.
 */
#include "meta/progression/menu_season_pass.h"

#include <algorithm>

#include "client/connection_manager.h"
#include "core/managers.h"
#include "core/user.h"
#include "meta/progression/season_pass_panel.h"
#include "platform/base/log.h"
#include "platform/engine/runtime.h"

namespace meta::progression {

void MenuSeasonPass::Initialize(SeasonPassPanel& panel, FlowSource flow) {
  panel_ = &panel;
  flow_ = std::move(flow);
  if (auto* user = core::User::Instance()) user->seasonPassManager.SetObject<MenuSeasonPass>(this);
  auto* hub = core::ManagerReferenceHub::Instance();
  if (!hub) hub = runtime().CreateGameObject("ManagerReferenceHub")->AddComponent<core::ManagerReferenceHub>();
  hub->SeasonPassManager.SetObject<MenuSeasonPass>(this);
}

// The premium flag goes in first because storing the tokens can already lead to a redraw through
// SetToken, and InitRewardStates reads the flag there.
void MenuSeasonPass::OnMenuArrival() {
  auto* user = core::User::Instance();
  if (!user) return;
  SetUserIsPremium(user->isPremium);
  InitializeSeasonPassData(user->RawSeasonPassToken, user->FreeSeasonPassState, user->PremiumSeasonPassState);
  InitializeSeasonPassUI();
}

void MenuSeasonPass::InitializeSeasonPassData(int32_t tokens, const std::vector<bool>& freeStates,
                                              const std::vector<bool>& premiumStates) {
  tokens_ = tokens;
  freeStates_ = freeStates;
  premiumStates_ = premiumStates;
  // Without a live controller the tracks, cap and grind values of the previous call stay in place.
  if (auto* f = flow_ ? flow_() : nullptr) {
    const auto& season = f->lobbyApi().tables.SeasonPass;
    free_ = season.FreeSeasonPassRewards;
    premium_ = season.PremiumSeasonPassRewards;
    levelCap_ = season.LevelCap;
    grindReward_ = season.grindReward;
    grindStep_ = season.grindStep;
  }
  // The model's count is what token rewards add to during the menu.
  if (auto* user = core::User::Instance()) user->SetSeasonPassToken(tokens);
}

// Walks the road row by row, free side before premium, so the first reached and unclaimed reward
// becomes Waiting and later ones InQueue. With thresholds 0, 10, 20, a premium player with 10
// tokens and no claims gets Waiting on the free side of row 0, InQueue on its premium side and on
// both sides of row 1, CantClaim on row 2, and a count of 4.
void MenuSeasonPass::InitRewardStates() {
  unclaimedRewards_ = 0;
  bool waiting = false;
  auto queue = [&](PassReward& r) {
    r.reward_state = static_cast<int32_t>(waiting ? RewardState::InQueue : RewardState::Waiting);
    waiting = true;
    ++unclaimedRewards_;
  };
  // An index past the end of the player's flag list counts as not claimed, so the list may be
  // shorter than the road.
  auto flag = [](const std::vector<bool>& v, size_t i) { return i < v.size() && v[i]; };
  const size_t n = std::min(free_.size(), premium_.size());
  for (size_t i = 0; i < n; ++i) {
    PassReward& fr = free_[i];
    if (flag(freeStates_, i)) fr.reward_state = static_cast<int32_t>(RewardState::Claimed);
    else if (tokens_ < fr.tokenCount) fr.reward_state = static_cast<int32_t>(RewardState::CantClaim);
    else queue(fr);
    PassReward& pr = premium_[i];
    if (!isPremium_) pr.reward_state = static_cast<int32_t>(RewardState::FreeCantClaim);
    else if (flag(premiumStates_, i)) pr.reward_state = static_cast<int32_t>(RewardState::Claimed);
    else if (tokens_ >= pr.tokenCount) queue(pr);
    else pr.reward_state = static_cast<int32_t>(RewardState::CantClaim);
  }
}

// Counts the thresholds reached after the first one, then adds the full grind steps beyond the
// last. With thresholds 0, 10, 20, a step of 5 and 32 tokens, that is 2 + (32 - 20) / 5 = 4, cut
// to the cap. The loop stops at the first threshold not reached, so the track must be in ascending
// order.
int32_t MenuSeasonPass::GetRewardIndex() const {
  const auto n = static_cast<int32_t>(free_.size());
  if (n == 0) return 0;
  int32_t b = 0;
  for (int32_t k = 1; k < n && free_[static_cast<size_t>(k)].tokenCount <= tokens_; ++k) ++b;
  const int32_t last = free_.back().tokenCount;
  if (tokens_ >= last && grindStep_ > 0) b += (tokens_ - last) / grindStep_;
  return std::min(b, levelCap_);
}

void MenuSeasonPass::UpdateSlider() {
  const auto n = static_cast<int32_t>(std::min(free_.size(), premium_.size()));
  if (n == 0) return;
  const int32_t index = GetRewardIndex();
  const int32_t last = free_.back().tokenCount;
  const bool onGrind = index >= n - 1;
  if (index >= levelCap_) {
    // Row n - 1 is the last road level and has zero grind steps, so the cap stands for levelCap_ -
    // (n - 1) of them: a cap of 10 on 3 rows pays 8 times the grind amount.
    const int32_t maxGold = grindReward_.amount * (levelCap_ - n + 1);
    panel_->SetSliderMax(levelCap_);
    panel_->SetGrindCurrentGold(maxGold);
  } else if (!onGrind) {
    const auto i = static_cast<size_t>(index);
    panel_->SetSlider(free_[i].tokenCount, free_[i + 1].tokenCount, tokens_);
    panel_->SetLevelText(index + 1);
  } else {
    // The grind: one level per step beyond the road's last threshold.
    const int32_t g = grindStep_ > 0 ? (tokens_ - last) / grindStep_ : 0;
    // Continuing the 32-token example, g is 2: the bar runs from 30 to 35, the level text is 5 and
    // the gold is two grind amounts.
    panel_->SetSlider(last + g * grindStep_, last + grindStep_ * (g + 1), tokens_);
    panel_->SetLevelText(g + n);
    panel_->SetGrindCurrentGold(g * grindReward_.amount);
  }
  panel_->SetGrindNotification(isPremium_, onGrind);
}

void MenuSeasonPass::InitializeSeasonPassUI() {
  auto* f = flow_ ? flow_() : nullptr;
  if (!panel_ || !f) return;
  const auto& season = f->lobbyApi().tables.SeasonPass;
  // Banner pictures only where the lobby names one.
  if (!season.InnerBannerAssetReference.empty()) panel_->SetInnerBannerImage(season.InnerBannerAssetReference);
  if (!season.MainMenuBannerAssetReference.empty()) panel_->SetOuterBannerImage(season.MainMenuBannerAssetReference);
  if (!season.SeasonPassTopPanelBackgroundAssetReference.empty())
    panel_->SetSeasonPassTopPanelBackgroundImage(season.SeasonPassTopPanelBackgroundAssetReference);
  if (!season.SeasonPassTopPanelSliderBackgroundAssetReference.empty())
    panel_->SetSeasonPassTopPanelSliderBackgroundImage(season.SeasonPassTopPanelSliderBackgroundAssetReference);
  // The states must be set before the buttons are built and coloured, and before the unclaimed
  // count is read below.
  InitRewardStates();
  panel_->SetDateText(season.SeasonPassExiprationDate);
  panel_->SetSeasonName(season.SeasonName.value_or(""));
  // Claims and the boost are the live-ops season pass's: none bound here.
  panel_->InitializeButtons(free_, premium_, nullptr, nullptr);
  panel_->SetButtonStates(free_, premium_);
  if (unclaimedRewards_ == 0) panel_->SetClaimAllButtonActive(false);
  panel_->SetUnclaimedRewards(unclaimedRewards_, true);
  const auto n = static_cast<int32_t>(std::min(free_.size(), premium_.size()));
  panel_->SetGrindMaxGold(grindReward_.amount * (levelCap_ - n + 1));
  panel_->SetGemBoostCost(season.GemBoostCost);
  UpdateSlider();
  panel_->SetHighlightList(season.HighlightIndexes);
  std::map<int32_t, PassReward> highlights;
  // Indexes outside the premium track get no highlight reward, though the list passed above still
  // holds them.
  for (int32_t h : season.HighlightIndexes)
    if (h >= 0 && h < static_cast<int32_t>(premium_.size())) highlights[h] = premium_[static_cast<size_t>(h)];
  panel_->SetHighlightRewards(std::move(highlights));
  panel_->SetSeasonPassPanelButtonActive(isPremium_, false);
  panel_->StartPremiumBackGlow();
  panel_->SetBoostBars(free_, tokens_);
  panel_->SetCanvasesActive(false);
  panel_->SetOpenButtonOnClick([this] { OpenPanel(false); });
  // From here on SetToken may redraw; before this it only stores the count, as there is no built
  // road to update.
  uiSet_ = true;
}

void MenuSeasonPass::EnableSeasonPass() {
  if (panel_) panel_->EnableSeasonPassOpenButton(unclaimedRewards_, true);
}

void MenuSeasonPass::SetToken(int32_t amount) {
  tokens_ = amount;
  if (!uiSet_) return;
  InitRewardStates();
  panel_->SetButtonStates(free_, premium_);
  panel_->SetUnclaimedRewards(unclaimedRewards_, true);
  UpdateSlider();
  panel_->SetBoostBars(free_, tokens_);
}

// Any state but Claimed ends the search, so once every reached reward is claimed the result is the
// first row not yet reached. The premium side counts only for premium players, as otherwise its
// FreeCantClaim would stop the search at row 0. The last row is the fallback and is not tested; an
// empty road gives 0.
int32_t MenuSeasonPass::FirstUnclaimedIndex() const {
  const auto n = static_cast<int32_t>(std::min(free_.size(), premium_.size()));
  for (int32_t k = 0; k + 1 < n; ++k) {
    const auto i = static_cast<size_t>(k);
    if (StateOf(free_[i]) != RewardState::Claimed) return k;
    if (isPremium_ && StateOf(premium_[i]) != RewardState::Claimed) return k;
  }
  return std::max(n - 1, 0);
}

void MenuSeasonPass::OpenPanel(bool isShop) {
  if (!panel_) return;
  panel_->OpenPanel(isShop);
  const int32_t index = GetRewardIndex();
  // currentSliderIndex_ starts at 0, so without the second test a player at level 0 would never
  // have the main slider set.
  if (index != currentSliderIndex_ || index == 0) {
    currentSliderIndex_ = index;
    panel_->SetMainSlider(index);
  }
  panel_->SnapToIndex(FirstUnclaimedIndex(), 0.1f, 0, platform::tween::Ease::Linear, 0, nullptr);
}

}  // namespace meta::progression
