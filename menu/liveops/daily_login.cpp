/*
 * Builds the grid of day cards, fills each with its reward's picture and turns a tap into a
 * backend claim. The user's reward list is the source of truth, and a reward's position in it is
 * also its card's position in `dailyContents` and the index sent with a claim. Control runs from
 * BuildDailyLogin through Initialize to a fill pass and then a status pass; refreshes repeat the
 * last two, while a claim repeats only the status pass. The fill has to come first, because the
 * status pass switches off the button of a chest visual that the fill creates.
 */
#include "menu/liveops/daily_login.h"

#include <fmt/format.h>

#include <tuple>

#include "backend/lobby/arena_manager.h"
#include "backend/lobby/resource_manager.h"
#include "battle/screen/battle_art.h"
#include "client/connection_manager.h"
#include "gui/screen_parts.h"
#include "core/assets/localization.h"
#include "core/player_records.h"
#include "core/service.h"
#include "core/services/rewards.h"
#include "core/user.h"
#include "menu/economy/chest_info_popup.h"
#include "menu/liveops/login_parts.h"
#include "menu/economy/shop_tiles.h"
#include "platform/base/log.h"
#include "platform/engine/ref.h"
#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace menu::liveops {

using menu::economy::RewardPicture;

namespace ui = platform::ui;
using namespace login_parts;
using platform::engine::Ref;

// Static, so it can be read without a manager and keeps its last value after one is destroyed.
// SetNotificationStatus writes it.
bool DailyLoginManager::hasUncollectedReward = false;

namespace {

DailyLoginManager* gInstance = nullptr;

// CardPosition steps by 240 and 330, which leaves gaps of 20 and 30 between cards of this size;
// change the two together.
constexpr platform::Vector2 kCardSize{220, 300};
constexpr int kCardsPerRow = 4;
// A day still to come: its padlock in the card's own blue, dimmed.
constexpr platform::Color kLockedDayTint{0.55f, 0.62f, 0.80f, 0.85f};

// Fills rows left to right, then downwards. Index 5 gives column 1, row 1, so x = -360 + 240 =
// -120 and y = 420 - 330 = 90.
platform::Vector2 CardPosition(size_t index) {
  const float column = static_cast<float>(index % kCardsPerRow), row = static_cast<float>(index / kCardsPerRow);
  return {-360.0f + 240.0f * column, 420.0f - 330.0f * row};
}

}  // namespace

// Does nothing while the hook is empty. The index is passed on as a unit (true) with no event id.
void ManiacReward::OpenUnitInfoPanel(int32_t unitIndex) {
  if (openInfoPanelFromOutsideEvent) openInfoPanelFromOutsideEvent(unitIndex, true, "");
}

// Null until a manager has awakened, and again once the current one is destroyed.
DailyLoginManager* DailyLoginManager::Instance() { return gInstance; }

void DailyLoginManager::Awake() { gInstance = this; }

// The comparison keeps a manager that is destroyed late from clearing the pointer to a newer one.
void DailyLoginManager::OnDestroy() {
  if (gInstance == this) gInstance = nullptr;
}

// Makes an unlabelled, unbound and unclaimable card; LabelCards, BindClaimButtons and the status
// pass complete it. The caller must add it to the lists itself.
DailyContent* DailyLoginManager::MakeCard(size_t index) {
  if (!contentsRoot) return nullptr;
  auto* object = Obj(fmt::format("Day{}", index + 1), *contentsRoot, kCardSize, CardPosition(index));
  auto& rt = ui::Rt(*object);
  auto* card = object->AddComponent<DailyContent>();
  // Every seventh card gets the special background: indices 6, 13, 20 and so on.
  card->isSeventhReward = index % 7 == 6;
  card->contentBgImage = Img("Background", rt, kCardSize, {}, {0.18f, 0.22f, 0.36f, 1});
  card->contentBgImage->SetSprite(card->isSeventhReward ? kDefaultSeventhDayDailyRewardBg : kDefaultDailyRewardBg);
  card->dayText = Txt("DayText", rt, "", 30, {kCardSize.x, 50}, {0, 120});
  card->rewardLayout = &ui::Rt(*Obj("RewardLayout", rt, {180, 180}, {0, 10}));
  // The drawn claimed mark, over the reward's corner.
  auto* claimed = Img("ClaimedMark", rt, {80, 80}, {60, 60}, platform::Color::white());
  claimed->SetSprite(battle::screen::ClaimedMark(ui::UiSystem::Of(runtime()).sprites()));
  // The mark lies above the claim button, so it must let taps through.
  claimed->raycastTarget = false;
  card->claimedImageGameObject = &claimed->gameObject();
  Show(card->claimedImageGameObject, false);
  // Over the whole card: a tap on a claimable card claims it.
  card->claimButtonOnContent = Btn("ClaimButton", rt, kCardSize, {}, {0, 0, 0, 0});
  // Stays off until the status pass finds the day's reward claimable.
  card->claimButtonOnContent->SetInteractable(false);
  // The visual stays above the claim area so a locked chest opens its information.
  card->rewardLayout->gameObject().transform().SetAsLastSibling();
  // The reward layout has just become the topmost child, so the day text and then the mark are
  // raised again to stay visible over it.
  card->dayText->gameObject().transform().SetAsLastSibling();
  card->claimedImageGameObject->transform().SetAsLastSibling();
  return card;
}

// Rebuilds the card list from the panels, skipping null panels and those without a DailyContent.
// Later cards then move up, and the position after skipping is the one that pairs with a reward.
void DailyLoginManager::Initialize() {
  dailyContents.clear();
  for (auto* panel : dailyContentPanels)
    if (auto* content = panel ? panel->GetComponent<DailyContent>() : nullptr) dailyContents.push_back(content);
  LabelCards();
  BindClaimButtons();
  SetDailyContent();
  SetDailyContentUnlockStatus();
}

void DailyLoginManager::LabelCards() {
  const std::string day = core::LocalizationManager::GetTextWithKeyWithDefault(core::LocalizedStringEnum::DAY, "DAY");
  for (size_t n = 0; n < dailyContents.size(); ++n)
    if (dailyContents[n]->dayText) dailyContents[n]->dayText->SetText(fmt::format("{} {}", day, n + 1));
}

// Can be run again at any time: the old listeners go first, otherwise one tap would start several
// claims.
void DailyLoginManager::BindClaimButtons() {
  // The listeners hold a Ref rather than a bare `this`, so a tap arriving after the manager's
  // destruction does nothing.
  Ref<DailyLoginManager> self(this);
  for (size_t i = 0; i < dailyContents.size(); ++i) {
    auto* button = dailyContents[i]->claimButtonOnContent;
    if (!button) continue;
    button->onClick.RemoveAllListeners();
    const int32_t index = static_cast<int32_t>(i);
    button->onClick.AddListener([self, index] {
      if (self) platform::task::Forget(self->OnDailyContentClaimButtonClicked(index));
    });
  }
}

// Opens nothing when the popup or the resource manager is absent or the chest id is unknown.
void DailyLoginManager::OpenChestInfo(const std::string& chestId, int32_t arena) {
  const auto* hub = backend::lobby::ResourceManager::Of(runtime());
  if (!chestInfoPopup || !hub || !hub->HasChest(chestId)) return;
  chestInfoPopup->Initialize(hub->GetChestById(chestId), arena, hub->LeagueArenaIndex, 1);
}

// Adds one holder to the layout, or none if the reward can't be shown. It doesn't clear the
// layout, so SetDailyContent empties it beforehand; the status pass relies on the holder being
// child 0.
void DailyLoginManager::PlaceReward(DailyContent& card, const core::UserDailyLoginRewards& reward) {
  auto& layout = *card.rewardLayout;
  auto* hub = backend::lobby::ResourceManager::Of(runtime());
  // A clear holder (it takes a chest's taps) with the reward's picture and
  // its line below it, inside the card.
  auto visual = [&](const char* name) {
    auto* image = Img(name, layout, {160, 160}, {}, platform::Color::clear());
    auto& rt = ui::Rt(image->gameObject());
    auto* icon = Img("Icon", rt, {120, 120}, {0, 20}, platform::Color::white());
    icon->preserveAspect = true;
    auto* text = Txt("Text", rt, "", 30, {210, 40}, {0, -62});
    return std::tuple{image, icon, text};
  };
  using Kind = core::GenericRewardType;
  // Types are 0 gold, 1 gems, 2 chest, 3 unit card, 4 hero card and 6 emoji. Type 5 has no case
  // and ends in the default warning.
  switch (reward.type) {
    case 0:
    case 1: {
      const bool gold = reward.type == 0;
      auto [image, icon, text] = visual(gold ? "GoldReward" : "GemReward");
      icon->SetSprite(RewardPicture(gold ? Kind::Gold : Kind::Gem, "", 0,
                                    backend::lobby::ResourceManager::ReturnCurrencyIcon(gold, reward.amount)));
      text->SetText(std::to_string(reward.amount));
      break;
    }
    case 2: {
      if (!hub || !hub->HasChest(reward.chest_id)) {
        platform::log::Warn("daily login: day {} names the unknown chest \"{}\"; nothing shown", reward.item_id + 1,
                            reward.chest_id);
        break;
      }
      const auto& chest = hub->GetChestById(reward.chest_id);
      auto [image, icon, text] = visual("ChestReward");
      // A chest without an icon name of its own is looked up by its id.
      icon->SetSprite(RewardPicture(Kind::Chest, chest.Id, 0, chest.chestIcon.empty() ? chest.Id : chest.chestIcon));
      text->SetText(chest.Name);
      // The holder is a clear image, but it must receive raycasts for the button added to it to be
      // tapped.
      image->raycastTarget = true;
      auto* button = image->gameObject().AddComponent<ui::Button>();
      // The arena is read when the card is filled and kept by the listener, so a change of arena
      // reaches the popup only after the next fill.
      const int32_t arena = backend::lobby::ArenaManager::Of(runtime()).GetUserCurrentArena();
      Ref<DailyLoginManager> self(this);
      // A copy of the id, so the listener doesn't depend on the reward record still existing when
      // the tap comes.
      const std::string id = reward.chest_id;
      button->onClick.AddListener([self, id, arena] {
        if (self) self->OpenChestInfo(id, arena);
      });
      break;
    }
    case 3:
    case 4: {
      const bool hero = reward.type == 4;
      auto [image, icon, text] = visual(hero ? "HeroCardReward" : "UnitCardReward");
      icon->SetSprite(RewardPicture(hero ? Kind::Hero : Kind::Unit, "", reward.rarity, UnknownCardFrame(hero, reward.rarity)));
      if (hero) ui::Rt(image->gameObject()).SetAnchoredPosition({0, -2.6f});
      text->SetText(CardAmountText(reward.amount));
      break;
    }
    case 6: {
      // Without a resource manager the count is 0, so every index is turned away before `hub` is
      // dereferenced below.
      const size_t count = hub ? hub->Emojis.size() : 0;
      if (reward.emoji_index < 0 || static_cast<size_t>(reward.emoji_index) >= count) {
        platform::log::Warn("daily login: day {} names emoji {}, not in the emoji list; nothing shown",
                            reward.item_id + 1, reward.emoji_index);
        break;
      }
      auto [image, icon, text] = visual("EmojiReward");
      // The picture's name uses the entry's own `index` field, not its place in the list: an entry
      // at place 2 whose index is 17 gives "emoji_17".
      const std::string emoji = fmt::format("emoji_{}", hub->Emojis[static_cast<size_t>(reward.emoji_index)].index);
      icon->SetSprite(RewardPicture(Kind::Emoji, emoji, 0, emoji));
      break;
    }
    default:
      platform::log::Warn("daily login: day {} has a reward of type {}, which a day card cannot show", reward.item_id + 1,
                          reward.type);
      break;
  }
}

// Grows the cards if needed, then refills every one. With 7 cards and 9 rewards it makes indices 7
// and 8 (Day8 and Day9); with 7 cards and 5 rewards the last two show padlocks.
void DailyLoginManager::SetDailyContent() {
  const auto* user = core::User::Instance();
  if (!user) return;
  const auto& rewards = user->DailyLoginRewards;
  // A longer list grows the cards from the template.
  if (rewards.size() > dailyContents.size()) {
    for (size_t i = dailyContents.size(); i < rewards.size(); ++i) {
      auto* card = MakeCard(i);
      // MakeCard fails only without a `contentsRoot`, which no later index would change, so the
      // loop stops at the first failure.
      if (!card) {
        platform::log::Warn("daily login: {} rewards for {} cards; the first {} are shown", rewards.size(),
                            dailyContents.size(), dailyContents.size());
        break;
      }
      // Recorded in both lists, so a later Initialize, which rebuilds from the panels, finds the
      // grown cards too.
      dailyContentPanels.push_back(&card->gameObject());
      dailyContents.push_back(card);
    }
    // The new cards have neither text nor listener yet; running over all cards again is harmless
    // because both passes replace what was there.
    LabelCards();
    BindClaimButtons();
  }
  for (size_t i = 0; i < dailyContents.size(); ++i) {
    auto& card = *dailyContents[i];
    // A refill replaces the earlier visual.
    auto& layout = card.rewardLayout->gameObject().transform();
    // Detaching lowers `childCount` at once, so the loop ends whenever Destroy takes effect, and
    // the new visual becomes child 0.
    while (layout.childCount() > 0) {
      auto& child = layout.GetChild(layout.childCount() - 1)->gameObject();
      child.transform().SetParent(nullptr);
      platform::engine::Object::Destroy(&child);
    }
    if (i < rewards.size()) {
      PlaceReward(card, rewards[i]);
      continue;
    }
    // A day the list does not reach yet: a padlock, its reward still to come.
    auto* lock = Img("LockedDay", *card.rewardLayout, {96, 96}, {0, 0}, kLockedDayTint);
    lock->SetSprite(battle::screen::MenuMarkSprite(ui::UiSystem::Of(runtime()).sprites(), battle::screen::MenuMark::Lock));
    lock->raycastTarget = false;
  }
}

// Covers only days that have both a reward and a card. A day that is neither claimed nor claimable
// is left untouched, so a fresh card keeps MakeCard's plain background and disabled button.
void DailyLoginManager::SetDailyContentUnlockStatus() {
  const auto* user = core::User::Instance();
  if (!user) return;
  const auto& rewards = user->DailyLoginRewards;
  for (size_t i = 0; i < rewards.size() && i < dailyContents.size(); ++i) {
    auto& card = *dailyContents[i];
    const auto& reward = rewards[i];
    if (reward.isClaimed) {
      card.contentBgImage->SetSprite(card.isSeventhReward ? kDefaultSeventhDayDailyRewardBg : kDefaultDailyRewardBg);
      Show(card.claimedImageGameObject, true);
      card.claimButtonOnContent->SetInteractable(false);
    } else if (reward.isClaimable) {
      card.contentBgImage->SetSprite(kClaimableDailyRewardBg);
      Show(card.claimedImageGameObject, false);
      card.claimButtonOnContent->SetInteractable(true);
    }
    // A claimable chest claims on a tap instead of opening its information.
    if (reward.isClaimable && reward.type == 2 && card.rewardLayout->gameObject().transform().childCount() > 0) {
      // Child 0 is the chest's holder from PlaceReward. An unknown chest leaves the layout empty,
      // hence the child count check above.
      auto& chest = card.rewardLayout->gameObject().transform().GetChild(0)->gameObject();
      if (auto* button = chest.GetComponent<ui::Button>()) button->SetEnabled(false);
      // Disabling the button alone would still leave the image catching the tap; with raycasts off
      // it falls through to the claim button underneath.
      if (auto* graphic = chest.GetComponent<ui::Image>()) graphic->raycastTarget = false;
    }
  }
  SetNotificationStatus();
}

// Stops at the first claimable reward. For no, yes, no the flag goes false, then true and stays
// so; without the break the third day would reset it.
void DailyLoginManager::SetNotificationStatus() {
  const auto* user = core::User::Instance();
  if (user) {
    for (const auto& reward : user->DailyLoginRewards) {
      if (reward.isClaimable) {
        hasUncollectedReward = true;
        Show(dailyTabNotification, true);
        break;
      }
      hasUncollectedReward = false;
      Show(dailyTabNotification, false);
    }
  }
  // Runs even when there is no user, so the settings badge is recalculated after every pass.
  if (calculateSettingsNotification) calculateSettingsNotification();
}

// Switches the card off, asks the backend, and marks the reward claimed only once the answer holds
// a rewards object. Any other answer makes the card tappable again.
platform::task::Task<void> DailyLoginManager::OnDailyContentClaimButtonClicked(int32_t itemIndex) {
  gui::parts::Click();
  if (itemIndex < 0 || static_cast<size_t>(itemIndex) >= dailyContents.size()) {
    platform::log::Warn("daily login: no card {} to claim", itemIndex);
    co_return;
  }
  // A Ref, because the button may be destroyed while the claim is awaited.
  Ref<ui::Button> button(dailyContents[static_cast<size_t>(itemIndex)]->claimButtonOnContent);
  // Done before the await so that a second tap can't send the same claim while the first is under
  // way.
  if (button) button->SetInteractable(false);
  Ref<DailyLoginManager> self(this);
  // Stays null when there is no flow; that case gives the button back below without a warning.
  nlohmann::json reply;
  if (auto* f = flow ? flow() : nullptr) reply = co_await f->actions().UserDailyLoginRewardClaim(itemIndex);
  // The manager may have gone during the await, so no member may be touched before this check.
  if (!self) co_return;
  if (!reply.is_object() || !reply.contains("rewards") || !reply["rewards"].is_object()) {
    if (!reply.is_null()) platform::log::Warn("daily login: the answer for card {} holds no rewards", itemIndex + 1);
    if (button) button->SetInteractable(true);
    co_return;
  }
  // The user is fetched and the index checked after the await, since the list may have changed
  // meanwhile.
  if (auto* user = core::User::Instance(); user && static_cast<size_t>(itemIndex) < user->DailyLoginRewards.size()) {
    auto& reward = user->DailyLoginRewards[static_cast<size_t>(itemIndex)];
    // Both flags are set locally so that the status pass below shows the tick and updates the
    // badge without waiting for reloaded player data.
    reward.isClaimed = true;
    reward.isClaimable = false;
  }
  if (auto* grant = core::Service<core::RewardGrantServices>::Get(runtime()))
    grant->ParseRewards(reply, "Login", "Login", false, false, false);
  SetDailyContentUnlockStatus();
}

// Works on `dailyContents`, so Initialize must have run: BuildDailyLogin fills only the panels,
// and with an empty card list the fill would make new cards on top of the placed ones.
void DailyLoginManager::HandleDailyLoginRefresh() {
  BindClaimButtons();
  SetDailyContent();
  SetDailyContentUnlockStatus();
}

// Leaves the cards unlabelled, unbound and empty; Initialize has to follow before the page is of
// use.
DailyLoginManager& BuildDailyLogin(meta::economy::FlowSource flow, platform::engine::GameObject& holder,
                                   ui::RectTransform& page, ui::RectTransform& overlay,
                                   platform::engine::GameObject* dailyTabButton, int cards) {
  auto* manager = holder.AddComponent<DailyLoginManager>();
  manager->flow = std::move(flow);
  Txt("Title", page, "DAILY LOGIN", 56, {900, 90}, {0, 620});
  // Must be set before the loop below, as MakeCard returns null without it.
  manager->contentsRoot = &ui::Rt(*Obj("DailyContents", page, {1000, 1100}, {0, 20}));
  for (int i = 0; i < cards; ++i)
    if (auto* card = manager->MakeCard(static_cast<size_t>(i))) manager->dailyContentPanels.push_back(&card->gameObject());
  // Without a tab button the badge sits on the page itself.
  auto& badgeParent = dailyTabButton ? ui::Rt(*dailyTabButton) : page;
  manager->dailyTabNotification = &Img("DailyTabNotification", badgeParent, {40, 40}, {150, 50}, {0.86f, 0.16f, 0.18f, 1})->gameObject();
  Show(manager->dailyTabNotification, false);
  manager->chestInfoPopup = menu::economy::ChestInfoPopup::Create(overlay, "DailyChestInfoPopup");
  return *manager;
}

}  // namespace menu::liveops
