/*
 * Fills the two popups from the grant records and keeps the manager's chain of continuations
 * moving. Each show call resolves card indexes and icons through the lobby's resource manager,
 * wraps the continuation it was given with Once and leaves it on the popup as NextPopup. The
 * wrapped slot is also held in pending_, so destruction can run a continuation that no popup has
 * reached yet. Both popup pointers must be set before the manager can call in.
 */
#include "menu/economy/reward_popups.h"

#include <memory>
#include <utility>
#include <vector>

#include "backend/lobby/resource_manager.h"
#include "core/emoji_list.h"
#include "core/service.h"
#include "menu/economy/chest_reward_popup.h"
#include "menu/economy/reward_claim_popup.h"
#include "platform/base/log.h"
#include "platform/engine/runtime.h"
#include "platform/ui/rect_transform.h"

namespace menu::economy {

namespace ui = platform::ui;

namespace {

// Cards by content index -> the records and their counts, in index order.
template <class Card, class Lookup>
void Cards(const meta::economy::CardCounts& counts, Lookup lookup, std::vector<Card>& cards,
           std::vector<int32_t>& amounts) {
  for (const auto& [index, count] : counts) {
    const Card* card = lookup(index);
    if (!card) {
      platform::log::Warn("reward popup: no card at index {}; not shown", index);
      continue;
    }
    // Both vectors grow together or not at all, so amounts[k] belongs to cards[k]: counts {4: 2,
    // 9: 1} with no record at 9 give one card and the single amount 2.
    cards.push_back(*card);
    amounts.push_back(count);
  }
}

}  // namespace

void MenuRewardPopups::Install(meta::economy::RewardManager& rewards) {
  rewards_ = &rewards;
  rewards.popups = this;
}

// The slot is shared by pending_ and the returned callable, and it is emptied before the call, so
// a second trigger, even from inside the continuation, finds nothing to run. The local `run` keeps
// the continuation alive while it shows the next popup and so replaces NextPopup and pending_.
std::function<void()> MenuRewardPopups::Once(std::function<void()> next) {
  pending_ = std::make_shared<std::function<void()>>(std::move(next));
  return [slot = pending_] {
    if (auto run = std::exchange(*slot, nullptr)) run();
  };
}

void MenuRewardPopups::OnDestroy() {
  // The manager may have gone first (the run ends): it is alive while it
  // provides the grant service.
  if (!rewards_ || core::Service<core::RewardGrantServices>::Get(runtime()) !=
                       static_cast<core::RewardGrantServices*>(rewards_))
    return;
  // Cleared before the chain runs, so the rest of the chain does not come back to this dying
  // object. Another installer that has since taken the place is left alone.
  if (rewards_->popups == this) rewards_->popups = nullptr;
  // A chain still on screen goes on without popups, so its grant is written.
  if (pending_)
    if (auto run = std::exchange(*pending_, nullptr)) run();
}

void MenuRewardPopups::ShowLooseRewards(const meta::economy::LooseRewards& r, bool isShopItem, bool claimAllMode,
                                        bool isSeasonPassItem, std::function<void()> next) {
  auto* hub = backend::lobby::ResourceManager::Of(runtime());
  auto& p = *rewardPopup;
  p.NextPopup = Once(std::move(next));
  p.SetGoldAmount(r.gold);
  p.SetGemAmount(r.gem);
  p.SetTokenAmount(r.token);
  if (r.avatar > 0) p.SetAvatarReward(r.avatar, hub ? hub->GetAvatarIconByID(r.avatar) : std::string());
  for (int32_t position : r.emojis) {
    // A negative position turns into a huge index here, so both range checks below turn it down
    // and the sprite name stays empty.
    const auto at = static_cast<size_t>(position);
    std::string sprite;
    if (hub && at < hub->Emojis.size() && hub->Emojis[at].emojiCard) sprite = std::string(hub->Emojis[at].emojiCard->name);
    else if (at < core::kEmojiCards.size()) sprite = std::string(core::kEmojiCards[at].name);
    p.SetEmojiSheet(sprite);
  }
  if (r.cannonBall > 0) p.SetCanonballAmount(r.cannonBall);
  if (r.tloSoft > 0) p.SetTLOSoftCurrencyAmount(r.tloSoft, currencyName ? currencyName(false) : std::string());
  if (r.tloHard > 0) p.SetTLOHardCurrencyAmount(r.tloHard, currencyName ? currencyName(true) : std::string());
  p.SetCollectionItems(r.tloCollection);
  // One positive amount sends all three, zeros included, so each keeps its own index: {0, 2, 0}
  // sets 0, 2 and 0.
  if (r.tloCollection[0] > 0 || r.tloCollection[1] > 0 || r.tloCollection[2] > 0)
    for (int32_t i = 0; i < 3; ++i) p.SetTLOCollectionAmount(r.tloCollection[static_cast<size_t>(i)], i);
  std::vector<core::UnitCardSO> units;
  std::vector<core::HeroCardSO> heroes;
  std::vector<int32_t> unitCounts, heroCounts;
  Cards(r.units, [hub](int32_t i) { return hub ? hub->UnitCard(i) : nullptr; }, units, unitCounts);
  Cards(r.heroes, [hub](int32_t i) { return hub ? hub->HeroCard(i) : nullptr; }, heroes, heroCounts);
  p.Initialize(std::move(units), std::move(heroes), std::move(unitCounts), std::move(heroCounts), isShopItem,
               claimAllMode, isSeasonPassItem);
}

void MenuRewardPopups::ShowChest(const meta::economy::ChestRewards& chest, bool isSeasonPassItem,
                                 std::function<void()> next) {
  auto* hub = backend::lobby::ResourceManager::Of(runtime());
  auto& p = *chestPopup;
  // The popup holds no continuation while it is refilled; the new one is attached after the
  // initialization at the end.
  p.NextPopup = nullptr;
  p.SetGoldAmount(chest.gold);
  std::string icon = hub && hub->HasChest(chest.chestID) ? hub->GetChestById(chest.chestID).chestIcon : std::string();
  // Chest pictures go by the chest's id where the record names none.
  if (icon.empty()) icon = chest.chestID;
  p.SetAnimationHandler(ChestIconHolder::ForIcon(icon));
  std::vector<core::UnitCardSO> units;
  std::vector<core::HeroCardSO> heroes;
  std::vector<int32_t> unitCounts, heroCounts;
  Cards(chest.unitRewards, [hub](int32_t i) { return hub ? hub->UnitCard(i) : nullptr; }, units, unitCounts);
  Cards(chest.heroRewards, [hub](int32_t i) { return hub ? hub->HeroCard(i) : nullptr; }, heroes, heroCounts);
  p.InitializeChestRewardPopup(std::move(units), std::move(heroes), std::move(unitCounts), std::move(heroCounts),
                               isSeasonPassItem);
  p.NextPopup = Once(std::move(next));
}

MenuRewardPopups* BuildRewardPopups(platform::engine::Runtime& runtime, ui::RectTransform& overlayParent,
                                    meta::economy::RewardManager& rewards, std::function<bool()> tutorialFinished) {
  auto* installer = runtime.CreateGameObject("RewardPopups")->AddComponent<MenuRewardPopups>();
  installer->rewardPopup = RewardClaimPopup::Create(overlayParent);
  installer->chestPopup = ChestRewardClaimPopup::Create(overlayParent);
  installer->chestPopup->tutorialFinished = std::move(tutorialFinished);
  // Installed last: from here on the manager may call the show methods, which use both popup
  // pointers without a check.
  installer->Install(rewards);
  return installer;
}

}  // namespace menu::economy
