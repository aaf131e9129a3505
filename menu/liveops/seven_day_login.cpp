/*
 * Builds and runs the seven-day login popup: seven day panels, a claim pin, a mini icon and a
 * chest popup, driven by one manager. BuildSevenDayLogin only lays out the objects;
 * InitializeSevenDayLogin then collects the panels, binds their buttons and draws them in two
 * passes. The first pass draws the lobby's reward table, the second lays the player's claimed
 * flags over it, so their order matters. A claim goes from a button or the pin into one coroutine,
 * which asks the backend, marks the day claimed in the user's list and repeats the second pass.
 * Panels, lobby days and player days are matched by position alone.
 */
#include "menu/liveops/seven_day_login.h"

#include <fmt/format.h>

#include "backend/lobby/arena_manager.h"
#include "backend/lobby/resource_manager.h"
#include "client/connection_manager.h"
#include "gui/screen_parts.h"
#include "core/assets/localization.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "core/services/rewards.h"
#include "core/user.h"
#include "menu/economy/chest_info_popup.h"
#include "menu/shell/mini_icons.h"
#include "menu/shell/popup_manager.h"
#include "menu/shell/ui_manager.h"
#include "menu/liveops/login_parts.h"
#include "menu/economy/shop_tiles.h"
#include "menu/progression/season_pass_widgets.h"
#include "platform/anim/particle_effect.h"
#include "platform/base/log.h"
#include "platform/engine/ref.h"
#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"
#include "platform/tween/runner.h"
#include "platform/ui/graphic.h"
#include "platform/ui/material.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tweens.h"

namespace menu::liveops {

using menu::economy::CurrencyPicture;
using menu::economy::RewardPicture;

namespace ui = platform::ui;
namespace tw = platform::tween;
using namespace login_parts;
using platform::engine::Ref;

namespace {

// Set in Awake and cleared in OnDestroy, so Instance() returns null before the first manager wakes
// and after the current one is destroyed.
SevenDayLoginManager* gSevenDay = nullptr;

// Claimed days are drawn at alpha 125 of 255.
constexpr platform::Color kClaimedTint{1, 1, 1, 0.4901961f};
constexpr platform::Color kPanelColour{0.18f, 0.22f, 0.36f, 1};
constexpr platform::Color kClaimColour{0.96f, 0.70f, 0.18f, 1};
// A day's picture stands above its amount.
constexpr float kPictureY = 38;

// Opening the popup turns the main menu's swipe off and closing turns it back on; each close path
// has to reach the second call or the menu stays locked. Without a UIManager this does nothing.
void SevenDaySwipe(bool on) {
  if (auto* shell = menu::shell::UIManager::Instance()) shell->EnableMainMenuSwipe(on);
}

}  // namespace

// ---- SevenDayContent ----

void SevenDayContent::ToggleShine(bool active) {
  // A claimed day loses the material altogether, and that missing material is what
  // SetClaimableShine tests to leave the panel out of the sweep.
  if (rewardBackgroundImage) rewardBackgroundImage->SetSharedMaterial(active ? shineMaterial : nullptr);
}

void SevenDayContent::SetClaimableShine(float t) {
  // The manager's tween calls this for each active panel, claimed or not, so the material test is
  // what limits the shine to days still open.
  if (rewardBackgroundImage && rewardBackgroundImage->sharedMaterial())
    rewardBackgroundImage->material().SetFloat("_ShineLocation", t);
}

// ---- SevenDayPopup ----

void SevenDayPopup::AddPopupToPopupManagerQueue() {
  if (auto* queue = menu::shell::PopUpManager::Instance())
    queue->AddPopupToQueue(menu::shell::PopUpType::SevenDay, closeButton, nullptr, kSevenDayPopupPriority, "", false, 0);
}

// Shows the popup and plays its entrance. It counts on sevenDayPopupRectTransform being set
// whenever sevenDayPopupGameObject is, since only the latter is tested.
void SevenDayPopup::OpenSevenDayPopup(bool, bool isPopupQueue) {
  if (!sevenDayPopupGameObject) return;
  // The start scale is set before activation, so the popup never appears at full size first. The
  // transform is the popup's root, so the backdrop shrinks too: 4000 units wide at 0.8 is still
  // 3200.
  sevenDayPopupRectTransform->SetLocalScale({0.8f, 0.8f});
  sevenDayPopupGameObject->SetActive(true);
  if (auto* analytics = core::Service<core::AnalyticsClient>::Get(runtime())) analytics->LogPageView("7DayLogin", nullptr);
  // Reopening during an earlier entrance would otherwise leave two tweens writing the same scale.
  pop_.Kill();
  pop_ = ui::TweenScale(*sevenDayPopupRectTransform, {1, 1}, 0.2f).SetEase(tw::Ease::OutBack);
  SevenDaySwipe(false);
  // The queue brings its own dimmer.
  if (sevenDayPopupNegativeSpaceButton) Show(&sevenDayPopupNegativeSpaceButton->gameObject(), !isPopupQueue);
}

void SevenDayPopup::CloseSevenDayPopup(bool) {
  if (!sevenDayPopupGameObject) return;
  // The tween is stopped before the object is hidden, so it does not go on scaling a closed popup.
  pop_.Kill();
  SevenDaySwipe(true);
  sevenDayPopupGameObject->SetActive(false);
}

// Replaces the close action instead of adding to it. It is called both when the icon opens and
// after each successful claim, so without the removals one tap would run the action several times.
void SevenDayPopup::SetCloseButtonsOnClick(std::function<void()> action) {
  if (closeButton) {
    // The close button is also handed to the popup queue, so only the listener added here is
    // removed and listeners from elsewhere stay. The popup's own backdrop button below has no
    // other user in this code and is cleared outright.
    if (closeAction_.valid()) closeButton->onClick.RemoveListener(closeAction_);
    closeAction_ = closeButton->onClick.AddListener([action] {
      gui::parts::Click();
      if (action) action();
    });
  }
  if (sevenDayPopupNegativeSpaceButton) {
    sevenDayPopupNegativeSpaceButton->onClick.RemoveAllListeners();
    sevenDayPopupNegativeSpaceButton->onClick.AddListener([action] {
      if (action) action();
    });
  }
}

void SevenDayPopup::SetNegativeSpaceInteractable(bool interactable) {
  if (negativeSpaceButton) negativeSpaceButton->SetInteractable(interactable);
}

void SevenDayPopup::SetCloseButtonInteractable(bool interactable) {
  if (closeButton) closeButton->SetInteractable(interactable);
}

// ---- SevenDayLoginManager ----

SevenDayLoginManager* SevenDayLoginManager::Instance() { return gSevenDay; }

void SevenDayLoginManager::Awake() { gSevenDay = this; }

// The shine tween has to be stopped here because it repeats. The global is cleared only if it
// still points to this manager, so destroying an old one does not drop a newer one.
void SevenDayLoginManager::OnDestroy() {
  shine_.Kill();
  if (gSevenDay == this) gSevenDay = nullptr;
}

// Ties each claim button to its day number. Listeners are cleared first because every lobby
// refresh comes through here again, and a second listener would start a second claim per tap.
void SevenDayLoginManager::BindClaimButtons() {
  Ref<SevenDayLoginManager> self(this);
  for (size_t i = 0; i < sevenDayContents.size(); ++i) {
    auto* button = sevenDayContents[i]->claimButton;
    if (!button) continue;
    button->onClick.RemoveAllListeners();
    // Day numbers start at 1 and panel indexes at 0: the panel at index 2 claims day 3. The same
    // number is sent to the backend.
    const int32_t day = static_cast<int32_t>(i + 1);
    button->onClick.AddListener([self, day] {
      // The button can outlive the manager, so the captured Ref is tested at the time of the tap.
      if (self) platform::task::Forget(self->OnSevenDayContentClaimButtonClicked(day));
    });
  }
}

// Can be run again: it rebuilds the content list, rebinds the buttons and restarts the shine. The
// list must be filled first, since all later steps walk it.
void SevenDayLoginManager::InitializeSevenDayLogin() {
  sevenDayContents.clear();
  // A null panel or one without SevenDayContent is dropped, and the panels after it move up one
  // day.
  for (auto* panel : sevenDayContentPanels)
    if (auto* content = panel ? panel->GetComponent<SevenDayContent>() : nullptr) sevenDayContents.push_back(content);
  BindClaimButtons();
  // A second call without this would leave the old sweep running beside the new one.
  shine_.Kill();
  Ref<SevenDayLoginManager> self(this);
  shine_ = runtime()
               .tweens()
               .Value<float>(-1.0f, 1.7f, 2.0f,
                             [self](float t) {
                               if (self) self->SetRewardShineForChildren(t);
                             })
               .SetLoops(-1);
  // Rewards first, status second: FillPanel can switch the legendary effect on, and the status
  // pass switches it off again for claimed days.
  SetSevenDayContent();
  SetSevenDayContentUnlockStatus();
}

void SevenDayLoginManager::SetRewardShineForChildren(float t) {
  for (auto* content : sevenDayContents)
    if (content && content->gameObject().activeInHierarchy()) content->SetClaimableShine(t);
}

// The chest is looked up at the time of the tap by its id, so a lobby refresh between drawing and
// tapping leads to a warning at worst, not to a stale chest.
void SevenDayLoginManager::OpenChestInfo(const std::string& chestId) {
  const auto* hub = backend::lobby::ResourceManager::Of(runtime());
  if (!chestInfoPopup || !hub || !hub->HasChest(chestId)) {
    platform::log::Warn("seven-day login: no information for the chest \"{}\"", chestId);
    return;
  }
  const int32_t arena = backend::lobby::ArenaManager::Of(runtime()).GetUserHighestArena();
  chestInfoPopup->Initialize(hub->GetChestById(chestId), arena, hub->LeagueArenaIndex, 1);
}

// Draws one reward on a day's panel. It first undoes whatever an earlier reward left (chest
// button, effect, listeners, scale, position), because a refresh may turn a chest day into a gold
// day. The panel must have rewardImage and rewardAmountText, and the caller must have refused
// unknown types.
void SevenDayLoginManager::FillPanel(SevenDayContent& c, const core::lobby::SevenDayLoginReward& reward) {
  auto* hub = backend::lobby::ResourceManager::Of(runtime());
  auto& image = ui::Rt(c.rewardImage->gameObject());
  auto* imageButton = c.rewardImage->gameObject().GetComponent<ui::Button>();
  if (c.isSeventhReward && c.seventhDayChestRewardObject) c.seventhDayChestRewardObject->SetEnabled(false);
  if (imageButton) {
    imageButton->SetEnabled(false);
    imageButton->onClick.RemoveAllListeners();
  }
  Show(&c.rewardImage->gameObject(), true);
  if (c.seventhDayChestRewardObject) Show(&c.seventhDayChestRewardObject->gameObject(), false);
  Show(c.cardLegendaryEffect, false);
  Show(&c.rewardAmountText->gameObject(), true);
  // -1 stands for a day that shows no emoji from the list.
  c.shownEmoji = -1;
  image.SetLocalScale({1, 1});
  image.SetAnchoredPosition({0, kPictureY});
  Ref<SevenDayLoginManager> self(this);
  switch (reward.type) {
    // Type 0 is gold and type 1 the other currency; the amount also takes part in choosing the
    // icon.
    case 0:
    case 1: {
      const bool gold = reward.type == 0;
      image.SetLocalScale(gold ? platform::Vector2{1, 1} : platform::Vector2{1.2f, 1.2f});
      // The larger picture is moved down from 38 to 16 to keep its place above the amount.
      if (!gold) image.SetAnchoredPosition({image.anchoredPosition().x, kPictureY - 22});
      c.rewardImage->SetSprite(CurrencyPicture(gold, backend::lobby::ResourceManager::ReturnCurrencyIcon(gold, reward.amount)));
      c.rewardAmountText->SetText(std::to_string(reward.amount));
      break;
    }
    // A chest shows no amount. An id the lobby's tables do not know leaves the day without picture
    // and amount, but the panel itself stays.
    case 2: {
      if (!hub || !hub->HasChest(reward.chest_id)) {
        platform::log::Warn("seven-day login: the lobby names the unknown chest \"{}\"; the day shows no chest",
                            reward.chest_id);
        Show(&c.rewardImage->gameObject(), false);
        Show(&c.rewardAmountText->gameObject(), false);
        break;
      }
      const auto& chest = hub->GetChestById(reward.chest_id);
      // A chest without an icon name of its own uses its Id as the sprite name.
      const std::string icon = chest.chestIcon.empty() ? chest.Id : chest.chestIcon;
      const std::string id = reward.chest_id;
      image.SetLocalScale({1.1f, 1.1f});
      // The seventh day swaps the small picture for its wide chest button; the icon goes on that
      // button's first child. Other days keep the picture, lowered from 38 to 8.
      if (c.isSeventhReward && c.seventhDayChestRewardObject) {
        Show(&c.seventhDayChestRewardObject->gameObject(), true);
        Show(&c.rewardImage->gameObject(), false);
        c.seventhDayChestRewardObject->SetEnabled(true);
        c.seventhDayChestRewardObject->onClick.RemoveAllListeners();
        c.seventhDayChestRewardObject->onClick.AddListener([self, id] {
          if (self) self->OpenChestInfo(id);
        });
        auto& chestRt = c.seventhDayChestRewardObject->gameObject().transform();
        if (chestRt.childCount() > 0)
          if (auto* chestImage = chestRt.GetChild(0)->gameObject().GetComponent<ui::Image>()) chestImage->SetSprite(icon);
      } else {
        if (imageButton)
          imageButton->onClick.AddListener([self, id] {
            if (self) self->OpenChestInfo(id);
          });
        image.SetLocalScale({1, 1});
        image.SetAnchoredPosition({0, kPictureY - 30});
        c.rewardImage->SetSprite(icon);
      }
      Show(&c.rewardAmountText->gameObject(), false);
      break;
    }
    // Type 3 is a unit and type 4 a hero. Both start with the unknown-card frame of their rarity,
    // which remains if no card is named or the named one is not found.
    case 3:
    case 4: {
      const bool hero = reward.type == 4;
      using RewardType = core::GenericRewardType;
      const RewardType kind = hero ? RewardType::Hero : RewardType::Unit;
      // A card not named in advance: its frame, else the art's card of its kind.
      c.rewardImage->SetSprite(RewardPicture(kind, "", reward.rarity, UnknownCardFrame(hero, reward.rarity)));
      if (hero) {
        image.SetLocalScale({0.9f, 0.9f});
        image.SetAnchoredPosition({image.anchoredPosition().x, image.anchoredPosition().y - 10});
      }
      // Only selection type 1 names a card. The card's id is turned into an index, and a null card
      // for that index means the id is unknown here.
      if (reward.cardSelectionType == 1 && hub) {
        const int32_t index = hero ? hub->GetHeroIndex(reward.card_id) : hub->GetUnitIndex(reward.card_id);
        const std::string* picture = nullptr;
        bool legendary = false;
        if (hero) {
          if (auto* card = hub->HeroCard(index)) {
            picture = &card->renderedImageName;
            legendary = card->CardRarity == core::Rarity::Legendary;
          }
        } else if (auto* card = hub->UnitCard(index)) {
          picture = &card->renderedImageName;
          legendary = card->CardRarity == core::Rarity::Legendary;
        }
        if (!picture) {
          platform::log::Warn("seven-day login: the lobby names the unknown card \"{}\"", reward.card_id);
        } else {
          c.rewardImage->SetSprite(RewardPicture(kind, reward.card_id, reward.rarity, *picture));
          Show(c.cardLegendaryEffect, legendary);
          if (imageButton)
            imageButton->onClick.AddListener([self, index, hero] {
              // The second argument is true for a unit and false for a hero, because the index
              // alone does not tell which of the two lists it belongs to.
              if (self && self->hooks.openCardInfo) self->hooks.openCardInfo(index, !hero);
            });
        }
      }
      c.rewardAmountText->SetText(CardAmountText(reward.amount));
      // A single named card needs no count, so amount 1 hides the text while 5 keeps it. An
      // unnamed card shows its count even when it is 1.
      if (reward.cardSelectionType == 1 && reward.amount <= 1) Show(&c.rewardAmountText->gameObject(), false);
      break;
    }
    case 6: {
      // A missing hub counts as an empty list, so every index fails the range test below and the
      // branch that reads the hub runs only when there is one.
      const size_t count = hub && !hub->Emojis.empty() ? hub->Emojis.size() : 0;
      if (reward.emoji_index < 0 || static_cast<size_t>(reward.emoji_index) >= count) {
        platform::log::Warn("seven-day login: emoji {} is not in the emoji list; the day shows an emoji's picture",
                            reward.emoji_index);
        c.rewardImage->SetSprite(RewardPicture(core::GenericRewardType::Emoji, "", 0, ""));
      } else {
        // emoji_index is a position in the lobby's list, while the sprite is named after the
        // entry's own index: position 2 holding index 17 gives "emoji_17".
        c.shownEmoji = hub->Emojis[static_cast<size_t>(reward.emoji_index)].index;
        const std::string emoji = fmt::format("emoji_{}", c.shownEmoji);
        c.rewardImage->SetSprite(RewardPicture(core::GenericRewardType::Emoji, emoji, 0, emoji));
      }
      Show(&c.rewardAmountText->gameObject(), false);
      break;
    }
    default: break;  // refused before the call
  }
}

// Draws the lobby's reward table onto the panels and leaves them untouched while no hub exists.
// Only the shorter of the two lists is walked, so 8 days on 7 panels lose the eighth, with a
// warning.
void SevenDayLoginManager::SetSevenDayContent() {
  const auto* hub = backend::lobby::ResourceManager::Of(runtime());
  if (!hub) return;
  const auto& days = hub->tables().SevenDayLoginRewards;
  const std::string label =
      core::LocalizationManager::GetTextWithKeyWithDefault(core::LocalizedStringEnum::DAY, "DAY", core::CaseType::TitleCase);
  if (days.size() > sevenDayContents.size())
    platform::log::Warn("seven-day login: the lobby has {} days for {} panels; the first {} are shown", days.size(),
                        sevenDayContents.size(), sevenDayContents.size());
  for (size_t d = 0; d < days.size() && d < sevenDayContents.size(); ++d) {
    auto& content = *sevenDayContents[d];
    if (content.dayText) content.dayText->SetText(fmt::format("{} {}", label, d + 1));
    for (const auto& reward : days[d].rewards) {
      // Types 0 to 4 and 6 pass, exactly the cases FillPanel handles.
      const bool known = reward.type >= 0 && reward.type <= 6 && reward.type != 5;
      if (!known) {
        platform::log::Warn("seven-day login: day {} has a reward of type {}, which a day cannot show; skipped", d + 1,
                            reward.type);
        continue;
      }
      // Each call redraws the same panel, so if a day has several known rewards the last one is
      // what remains on show.
      FillPanel(content, reward);
    }
  }
}

// Lays the player's progress over the drawn panels and decides whether the event is still running.
// Days the player's list does not reach are not touched, so their claim buttons keep the disabled
// state they were built with.
void SevenDayLoginManager::SetSevenDayContentUnlockStatus() {
  const auto* user = core::User::Instance();
  if (!user) return;
  const auto& list = user->SevenDayLoginRewards;
  if (list.size() > sevenDayContents.size())
    platform::log::Warn("seven-day login: the player has {} days for {} panels; the first {} are shown", list.size(),
                        sevenDayContents.size(), sevenDayContents.size());
  bool pinned = false;
  for (size_t i = 0; i < list.size() && i < sevenDayContents.size(); ++i) {
    auto& c = *sevenDayContents[i];
    if (auto* imageButton = c.rewardImage->gameObject().GetComponent<ui::Button>()) imageButton->SetEnabled(false);
    c.rewardImage->raycastTarget = false;
    if (list[i].isClaimed) {
      if (c.claimButton) c.claimButton->SetInteractable(false);
      c.ToggleShine(false);
      Show(c.mainClaimedShadow, true);
      Show(c.dayTabClaimedShadow, true);
      c.rewardImage->SetColor(kClaimedTint);
      Show(c.cardLegendaryEffect, false);
      continue;
    }
    if (c.claimButton) c.claimButton->SetInteractable(true);
    c.ToggleShine(true);
    Show(c.mainClaimedShadow, false);
    Show(c.dayTabClaimedShadow, false);
    c.rewardImage->SetColor(platform::Color::white());
    // The pin goes to the first unclaimed day only. With days 1 and 2 claimed and day 3 open, i is
    // 2 when it is set and its action claims day 3; later open days keep just their own buttons.
    if (!pinned && seasonPassClaimIndicator) {
      pinned = true;
      seasonPassClaimIndicator->SetClaimPinActivePopup(true, c.positionReference);
      // The pin claims this day alone: its earlier action goes.
      Ref<SevenDayLoginManager> self(this);
      const int32_t day = static_cast<int32_t>(i + 1);
      seasonPassClaimIndicator->SetOnClick([self, day] {
        if (self) platform::task::Forget(self->OnSevenDayContentClaimButtonClicked(day));
      });
    }
  }
  // With no open day left the pin would otherwise stay on the day claimed last.
  if (!pinned && seasonPassClaimIndicator) seasonPassClaimIndicator->SetClaimPinActive(false, nullptr);
  SetNotificationStatus();
  // The size test matters because all_of is true for an empty list, and because a player with 3 of
  // 3 days claimed still has days to come. Only a full list with every day claimed ends the event.
  const bool allClaimed = list.size() == static_cast<size_t>(kSevenDays) &&
                          std::all_of(list.begin(), list.end(), [](const auto& d) { return d.isClaimed; });
  if (allClaimed) {
    sevenDayActive = false;
    if (auto* icons = menu::shell::MiniIconManager::Instance()) icons->ReleaseIcon(menu::shell::MiniIconTypes::SevenDay);
  } else {
    sevenDayActive = true;
  }
}

// Shows the dot while at least one listed day is unclaimed; an empty list hides it.
void SevenDayLoginManager::SetNotificationStatus() {
  const auto* user = core::User::Instance();
  if (!user) return;
  const auto& list = user->SevenDayLoginRewards;
  Show(sevenDayTabNotification, std::any_of(list.begin(), list.end(), [](const auto& d) { return !d.isClaimed; }));
}

// Only ever raises claimableReward; the flag is lowered after a successful claim.
void SevenDayLoginManager::SetClaimableReward() {
  const auto* user = core::User::Instance();
  if (!user) return;
  for (const auto& d : user->SevenDayLoginRewards)
    if (!d.isClaimed) claimableReward = true;
}

// Reads sevenDayActive, which SetSevenDayContentUnlockStatus decides, so that pass has to run
// first for the icon to follow the player's list.
void SevenDayLoginManager::LoadFirstLogin() {
  SetClaimableReward();
  if (claimableReward && sevenDayPopup) sevenDayPopup->AddPopupToPopupManagerQueue();
  if (sevenDayActive) OpenSevenDayIcon();
  isTutorialFinished = true;
}

// Besides the icon's tap, this gives the popup its close action for the first time; before it
// runs, the close button and the backdrop have none from the manager.
void SevenDayLoginManager::OpenSevenDayIcon() {
  Ref<SevenDayLoginManager> self(this);
  if (sevenDayMiniIcon)
    sevenDayMiniIcon->SetMiniIconFields(true, [self] {
      gui::parts::Click();
      if (self) self->OpenSevenDayPopup(false);
    });
  if (sevenDayPopup)
    sevenDayPopup->SetCloseButtonsOnClick([self] {
      if (self) self->CloseSevenDayPopup();
    });
}

// For new lobby or player data: the panels and the running shine stay as they are, and only
// bindings, rewards and status are redone, in the same order as at the start.
void SevenDayLoginManager::HandleSevenDayLoginRefresh() {
  BindClaimButtons();
  SetSevenDayContent();
  SetSevenDayContentUnlockStatus();
}

void SevenDayLoginManager::OpenSevenDayPopup(bool isPopupQueue) {
  SetClaimableReward();
  if (sevenDayPopup) sevenDayPopup->OpenSevenDayPopup(claimableReward, isPopupQueue);
}

void SevenDayLoginManager::CloseSevenDayPopup() {
  if (sevenDayPopup) sevenDayPopup->CloseSevenDayPopup(claimableReward);
}

// Claims one day, with itemId counted from 1. The panel changes only after the backend's answer; a
// failure gives the button back so the player can try again. Everything after the await has to
// allow for the manager or the button having been destroyed meanwhile.
platform::task::Task<void> SevenDayLoginManager::OnSevenDayContentClaimButtonClicked(int32_t itemId) {
  gui::parts::Click();
  if (itemId < 1 || static_cast<size_t>(itemId) > sevenDayContents.size()) {
    platform::log::Warn("seven-day login: no day {} to claim", itemId);
    co_return;
  }
  // One claim at a time: the pin and the day's button lead to the same request.
  if (claiming_) co_return;
  auto* button = sevenDayContents[static_cast<size_t>(itemId - 1)]->claimButton;
  // A raw pointer could dangle after the await, so the button is reached through this Ref when it
  // is enabled again.
  Ref<ui::Button> claim(button);
  if (button) button->SetInteractable(false);
  claiming_ = true;
  Ref<SevenDayLoginManager> self(this);
  nlohmann::json reply;
  bool failed = false;
  try {
    auto* f = flow ? flow() : nullptr;
    // Without a flow no request is sent and the reply stays null, which the check below treats as
    // not granted.
    if (f) reply = co_await f->actions().UserSevenDayLoginRewardClaim(std::to_string(itemId));
  } catch (const std::exception& e) {
    platform::log::Error("seven-day login: the claim of day {} failed: {}", itemId, e.what());
    failed = true;
  }
  // This must come before any member is touched, claiming_ included.
  if (!self) co_return;
  claiming_ = false;
  // The answer counts only if it is an object whose "rewards" is itself an object; an array under
  // that name is refused.
  const bool granted = !failed && reply.is_object() && reply.contains("rewards") && reply["rewards"].is_object();
  if (!granted) {
    // An exception has been logged already and a null reply has nothing to report, so only an
    // answer of the wrong shape is warned about.
    if (!failed && !reply.is_null()) platform::log::Warn("seven-day login: the answer for day {} holds no rewards", itemId);
    if (claim) claim->SetInteractable(true);
    co_return;
  }
  // The local list is marked before the status pass below, which reads it; otherwise the day would
  // be drawn as open again. The bounds test covers a list shorter than the claimed day.
  if (auto* user = core::User::Instance(); user && static_cast<size_t>(itemId) <= user->SevenDayLoginRewards.size())
    user->SevenDayLoginRewards[static_cast<size_t>(itemId - 1)].isClaimed = true;
  if (auto* grant = core::Service<core::RewardGrantServices>::Get(runtime()))
    grant->ParseRewards(reply, "7 Day Login Event", "7 Day Login", false, false, false);
  SetSevenDayContentUnlockStatus();
  claimableReward = false;
  if (sevenDayPopup) {
    sevenDayPopup->SetNegativeSpaceInteractable(true);
    sevenDayPopup->SetCloseButtonInteractable(true);
    sevenDayPopup->SetCloseButtonsOnClick([self] {
      if (self) self->CloseSevenDayPopup();
    });
  }
  if (seasonPassClaimIndicator) seasonPassClaimIndicator->SetClaimPinActive(false, nullptr);
}

// ---- building ----

SevenDayLoginManager& BuildSevenDayLogin(platform::engine::Runtime& runtime, meta::economy::FlowSource flow,
                                         platform::engine::GameObject& holder, ui::RectTransform& overlay,
                                         SevenDayLoginManager::Hooks hooks) {
  auto* popupObject = ui::CreateUiObject("SevenDayPopup", &overlay);
  auto& popupRt = ui::Rt(*popupObject);
  popupRt.Stretch();
  // Above the queue's dimmer (the overlay's first child), below later panels.
  if (menu::shell::PopUpManager::Instance() && overlay.gameObject().transform().childCount() > 1)
    popupObject->transform().SetSiblingIndex(1);
  auto* popup = popupObject->AddComponent<SevenDayPopup>();
  auto* backdrop = Img("Backdrop", popupRt, {4000, 4000}, {}, {0, 0, 0, 0.76f}, true);
  popup->sevenDayPopupNegativeSpaceButton = backdrop->gameObject().AddComponent<ui::Button>();
  auto* window = Img("Window", popupRt, {1000, 1500}, {}, {0.10f, 0.12f, 0.20f, 0.98f}, true);
  auto& windowRt = ui::Rt(window->gameObject());
  popup->sevenDayPopupGameObject = popupObject;
  popup->sevenDayPopupRectTransform = &popupRt;
  Txt("Title", windowRt, "7 DAY LOGIN", 60, {900, 100}, {0, 660});
  popup->closeButton = Btn("CloseButton", windowRt, {110, 110}, {430, 680}, {0.80f, 0.20f, 0.20f, 1}, "X", kLabelSize);
  // This is the queue's own dimmer button, separate from the backdrop made above, and it is set
  // only if a queue exists at build time.
  if (auto* queue = menu::shell::PopUpManager::Instance()) popup->negativeSpaceButton = queue->negativeSpace();

  auto* manager = holder.AddComponent<SevenDayLoginManager>();
  manager->flow = std::move(flow);
  manager->hooks = std::move(hooks);
  manager->sevenDayPopup = popup;
  manager->sevenDayTabNotification = &Img("TabDot", windowRt, {40, 40}, {-430, 680}, {0.86f, 0.16f, 0.18f, 1})->gameObject();
  // One shine material is shared by all seven panels; ToggleShine puts it on or takes it off.
  auto shine = std::make_shared<ui::Material>("RewardShine");
  for (int d = 0; d < kSevenDays; ++d) {
    const bool seventh = d == kSevenDays - 1;
    // Six days fill two rows of three and the seventh has a wide panel below. Day 5 is d = 4, so
    // column 1 and row 1 put it at (0, 0), while day 1 stands at (-300, 420).
    const platform::Vector2 size = seventh ? platform::Vector2{900, 380} : platform::Vector2{280, 380};
    const platform::Vector2 at = seventh ? platform::Vector2{0, -480}
                                         : platform::Vector2{-300.0f + 300.0f * (d % 3), 420.0f - 420.0f * (d / 3)};
    auto* panel = Obj(fmt::format("Day{}", d + 1), windowRt, size, at);
    auto& rt = ui::Rt(*panel);
    auto* content = panel->AddComponent<SevenDayContent>();
    content->isSeventhReward = seventh;
    content->shineMaterial = shine;
    content->rewardBackgroundImage = Img("Background", rt, size, {}, kPanelColour);
    content->rewardDayFrameImage = Img("Frame", rt, {size.x, 60}, {0, size.y / 2 - 30}, {0.30f, 0.36f, 0.55f, 1});
    content->dayText = Txt("DayText", rt, "", 34, {size.x, 60}, {0, size.y / 2 - 30});
    // The picture, its amount under it and the claim button under both.
    auto* rewardImage = Img("RewardImage", rt, {170, 170}, {0, kPictureY}, platform::Color::white(), true);
    // The picture's button exists from the start because FillPanel looks it up on the same object.
    rewardImage->gameObject().AddComponent<ui::Button>()->SetEnabled(false);
    content->rewardImage = rewardImage;
    // A legendary card's effect: warm sparkles streaming out round the card.
    content->cardLegendaryEffect =
        &gui::parts::Particles("LegendaryEffect", rt, {0, 10}, gui::parts::Sparkles({1, 0.62f, 0.15f, 1}))->gameObject();
    content->rewardAmountText = Txt("Amount", rt, "", 40, {size.x, 56}, {0, -78});
    if (seventh) {
      auto* chest = Btn("ChestButton", rt, {300, 260}, {0, 10}, {0, 0, 0, 0});
      // FillPanel sets the chest's icon on the first child of the button, so this image has to
      // stay at index 0.
      Img("ChestImage", ui::Rt(chest->gameObject()), {300, 260}, {}, platform::Color::white());
      content->seventhDayChestRewardObject = chest;
      Show(&chest->gameObject(), false);
    }
    content->mainClaimedShadow = &Img("Shadow", rt, size, {}, {0, 0, 0, 0.55f})->gameObject();
    Show(content->mainClaimedShadow, false);
    content->claimButton =
        Btn("ClaimButton", rt, {size.x - 40, 70}, {0, -size.y / 2 + 45}, kClaimColour, "CLAIM", kLabelSize);
    content->claimButton->SetInteractable(false);  // until the player's list reaches the day
    // The claim pin stands on the day's own claim button (it sits 165 below
    // its place), so the open day shows one CLAIM, not a second over its picture.
    content->positionReference = &ui::Rt(*Obj("PinPlace", rt, {10, 10}, {0, -size.y / 2 + 45 + 165}));
    manager->sevenDayContentPanels.push_back(panel);
  }
  auto* pin = ui::CreateUiObject("ClaimPin", &windowRt)->AddComponent<menu::progression::SeasonPassClaimIndicator>();
  pin->Build(windowRt);
  // The pin strobes on the open day's own CLAIM button; a tap goes through it
  // to that button, which claims the same day.
  for (auto* graphic : pin->rectTransform->gameObject().GetComponentsInChildren<ui::Graphic>(true))
    graphic->raycastTarget = false;
  pin->SetClaimPinActive(false, nullptr);
  manager->seasonPassClaimIndicator = pin;
  manager->chestInfoPopup = menu::economy::ChestInfoPopup::Create(overlay, "SevenDayChestInfoPopup");
  if (auto* icons = menu::shell::MiniIconManager::Instance()) {
    manager->sevenDayMiniIcon = icons->CreateSevenDayIcon("SevenDayMiniIcon");
    manager->sevenDayMiniIcon->SetCaption(
        core::LocalizationManager::GetTextWithKeyWithDefault(core::LocalizedStringEnum::SEVENDAYLOGINGIFT, "7-DAY GIFT"));
    // Stays inactive until OpenSevenDayIcon sets it up, which LoadFirstLogin does only while the
    // event is running.
    manager->sevenDayMiniIcon->SetIconActive(false);
  }
  // Hidden only once everything is built; OpenSevenDayPopup activates it.
  popupObject->SetActive(false);
  (void)runtime;
  return *manager;
}

}  // namespace menu::liveops
