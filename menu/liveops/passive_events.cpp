/*
 * Drives the popups, the battle-button display and the upgrade discount from the player's event
 * records. `Initialize` is the entry: it joins each record with the lobby's entry of the same id,
 * queues a popup, then switches on the effect of the event's type. Ids stored at the last arrival
 * decide what counts as new, so they are read before the loop and overwritten after it. The gold
 * rush part runs on by itself through a repeating tween that ends in `DisableGoldRushOnTimeEnd`.
 * The discount is held in statics and copied to the card manager, so both copies have to change
 * together.
 */
#include "menu/liveops/passive_events.h"

#include <fmt/format.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "backend/lobby/resource_manager.h"
#include "battle/screen/tooltip.h"
#include "gui/screen_parts.h"
#include "core/assets/localization.h"
#include "core/constants.h"
#include "core/epoch_time.h"
#include "core/user.h"
#include "menu/shell/popup_manager.h"
#include "menu/shell/ui_manager.h"
#include "menu/liveops/login_parts.h"
#include "meta/economy/card_manager.h"
#include "platform/base/log.h"
#include "platform/base/settings_store.h"
#include "platform/engine/ref.h"
#include "platform/engine/runtime.h"
#include "platform/tween/runner.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace menu::liveops {

namespace ui = platform::ui;
using namespace login_parts;
using platform::engine::Ref;

bool PassiveEventManager::slashCashActive = false;
int32_t PassiveEventManager::slashClashDiscountAmount = 0;

namespace {

// Set by `Awake` and cleared by `OnDestroy`, so `Instance` is null outside the manager's life.
PassiveEventManager* gPassiveEvents = nullptr;

void Swipe(bool on) {
  if (auto* shell = menu::shell::UIManager::Instance()) shell->EnableMainMenuSwipe(on);
}

// Gives null both when there is no resource manager and when the id is unknown, so callers need
// one test. The pointer leads into the lobby's table and is looked up anew at each use instead of
// being kept.
const core::lobby::PassiveEventLobbyData* LobbyEvent(platform::engine::Runtime& runtime, const std::string& id) {
  const auto* hub = backend::lobby::ResourceManager::Of(runtime);
  if (!hub) return nullptr;
  const auto& events = hub->tables().passiveEventLobbyData;
  const auto it = events.find(id);
  return it == events.end() ? nullptr : &it->second;
}

}  // namespace

std::vector<std::string> StoredActiveEventIDs(platform::engine::Runtime& runtime) {
  std::vector<std::string> ids;
  const std::string text = runtime.settings().GetString(kActiveEventIDsKey, "");
  if (text.empty()) return ids;
  // With exceptions off, malformed text parses to a discarded value. That is no array either, so
  // broken text and valid JSON of another shape end in the same warning below.
  const auto stored = nlohmann::json::parse(text, nullptr, false);
  if (!stored.is_array()) {
    platform::log::Warn("passive events: \"{}\" is not a list of ids; read as none", kActiveEventIDsKey);
    return ids;
  }
  for (const auto& id : stored)
    if (id.is_string()) ids.push_back(id.get<std::string>());
  return ids;
}

// ---- PassiveEventPopUp ----

void PassiveEventPopUp::AddToPopUpManager(const std::string& eventId) {
  // Compares with the ids in the settings, not with `activeEventIDs`. `Initialize` must therefore
  // call this before it writes the new list, or each event would count as seen and no popup would
  // be queued.
  const auto seen = StoredActiveEventIDs(runtime());
  if (std::find(seen.begin(), seen.end(), eventId) != seen.end()) return;
  if (auto* queue = menu::shell::PopUpManager::Instance())
    queue->AddPopupToQueue(menu::shell::PopUpType::PassiveEvents, closeButton, gotItButton,
                           core::Constants::PASSIVE_EVENTS_POP_UP_PRIORITY, eventId, false, 0);
}

void PassiveEventPopUp::SetPopUp(const std::string& eventId) {
  const auto* event = LobbyEvent(runtime(), eventId);
  if (!event) {
    platform::log::Warn("passive events: the lobby has no event \"{}\"; its popup shows no texts", eventId);
    return;
  }
  if (!event->eventAssetId.empty() && passiveEventBanner) passiveEventBanner->SetSprite(event->eventAssetId);
  // The glow object is hidden when its sprite is not available, as its plain white image would
  // otherwise cover part of the panel.
  const bool glows = gui::parts::HasSprite(GLOW_TEXTURE_ID);
  if (glow) {
    Show(glow, glows);
    if (glows)
      if (auto* image = glow->GetComponent<ui::Image>()) image->SetSprite(GLOW_TEXTURE_ID);
  }
  passiveEventHeaderText->SetText(event->eventPopUpHeader);
  passiveEventSubHeaderText->SetText(event->eventPopUpSubHeader);
  passiveEventInfoText->SetText(event->eventPopUpInfo);
}

// Fills the texts before the canvas is shown. The menu swipe switched off here is switched on
// again by `ClosePassiveEventPopUp`, so the two calls have to stay paired.
void PassiveEventPopUp::OpenPassiveEventPopUp(const std::string& eventId) {
  SetPopUp(eventId);
  gui::parts::Click();
  Swipe(false);
  Show(popUpCanvas, true);
}

void PassiveEventPopUp::ClosePassiveEventPopUp() {
  gui::parts::Click();
  Swipe(true);
  Show(popUpCanvas, false);
}

// ---- PassiveEventManager ----

PassiveEventManager* PassiveEventManager::Instance() { return gPassiveEvents; }

void PassiveEventManager::Awake() { gPassiveEvents = this; }

void PassiveEventManager::OnDestroy() {
  goldRushTimerTween.Kill();
  // The test keeps a manager that is destroyed late from clearing the pointer of one that has
  // registered since.
  if (gPassiveEvents == this) gPassiveEvents = nullptr;
}

// Being static, this works without a manager in the scene. It clears the statics and the card
// manager's copies alike; clearing one side alone would leave the other still granting the
// discount.
void PassiveEventManager::ResetSlashClash() {
  slashCashActive = false;
  slashClashDiscountAmount = 0;
  if (auto* cards = meta::economy::CardManager::Instance()) {
    cards->slashCashActive = false;
    cards->slashClashDiscountAmount = 0;
  }
}

void PassiveEventManager::PushDiscount() {
  if (auto* cards = meta::economy::CardManager::Of(runtime())) {
    cards->slashCashActive = slashCashActive;
    cards->slashClashDiscountAmount = slashClashDiscountAmount;
  }
}

void PassiveEventManager::Initialize() {
  const auto* user = core::User::Instance();
  // Without passive events the discount keeps the value it has.
  if (!user || user->passiveEventUserData.empty()) return;
  // Read before this arrival's ids replace them.
  const auto seen = StoredActiveEventIDs(runtime());
  // One slot per event record, filled by position. A skipped event leaves its slot empty, so with
  // two events of which the second is unknown the stored list has two entries, the second one
  // empty.
  activeEventIDs.assign(user->passiveEventUserData.size(), std::string());
  // Cleared first and set again only by a slash-cash event in the loop, so a discount whose event
  // is gone from the player's records ends at this arrival.
  slashCashActive = false;
  slashClashDiscountAmount = 0;
  size_t slot = 0;
  for (const auto& [id, data] : user->passiveEventUserData) {
    // The slot advances before the `continue` below can skip the event, which keeps slots and
    // records in step.
    const size_t i = slot++;
    if (!LobbyEvent(runtime(), id)) {
      platform::log::Warn("passive events: the player's event \"{}\" is not in the lobby; skipped", id);
      continue;
    }
    if (passiveEventPopUp) passiveEventPopUp->AddToPopUpManager(id);
    activeEventIDs[i] = id;
    switch (data.eventType) {
      case GoldRush: {
        // The tooltip shows once per event: an id stored at the last arrival is found in `seen`
        // and gets the countdown alone.
        const bool firstSeen = std::find(seen.begin(), seen.end(), id) == seen.end();
        SetGoldRushActiveOnKravoButton(id);
        if (firstSeen && goldRushInfoTooltip && kravoButtonImage) {
          goldRushInfoTooltip->InitializeTooltipAsChild(
              &kravoButtonImage->rectTransform(),
              core::LocalizationManager::GetTextWithKeyWithDefault(core::LocalizedStringEnum::GOLDRUSHEVENTISONNOW,
                                                                   "Gold Rush event is on now! Earn bonus gold!"),
              battle::screen::PointerDirection::Bottom, battle::screen::PointerAlignment::Middle, "", 390, false);
          auto& rt = ui::Rt(goldRushInfoTooltip->gameObject());
          // Moves the tip by 30 from where its initialization has put it, so this has to come
          // after that call.
          rt.SetAnchoredPosition({rt.anchoredPosition().x, rt.anchoredPosition().y - 30});
          goldRushInfoTooltip->OpenTooltip();
        }
        break;
      }
      // Needs no effect in the menu here. The case exists so that the type does not fall into the
      // warning for unknown ones; its popup and stored id are already handled above.
      case ShopChestDiscount: break;
      case SlashCash:
        slashCashActive = true;
        slashClashDiscountAmount = kSlashCashDiscount;
        break;
      default: platform::log::Warn("passive events: \"{}\" has the unknown type {}", id, data.eventType); break;
    }
  }
  // Runs after the loop so that the card manager gets the final values, including "off" when no
  // slash-cash event was met.
  PushDiscount();
  // Replaces the whole list rather than adding to it. An event absent from this arrival is
  // forgotten, and would count as new if it came back.
  runtime().settings().SetString(kActiveEventIDsKey, nlohmann::json(activeEventIDs).dump());
}

void PassiveEventManager::SetTimerText(int64_t timeLeft) {
  if (!goldRushTimerText) return;
  goldRushTimerText->SetText(
      core::LocalizationManager::GetTextWithKeyWithDefault(core::LocalizedStringEnum::ENDSIN, "ENDS IN:",
                                                           core::CaseType::UpperCase) + " " +
      core::CurrentEpochTime::GetTimeTextByMilliseconds(timeLeft));
}

void PassiveEventManager::SetGoldRushActiveOnKravoButton(const std::string& eventId) {
  const auto* user = core::User::Instance();
  const auto* event = LobbyEvent(runtime(), eventId);
  if (!user || !event || !user->passiveEventUserData.contains(eventId)) return;
  const int64_t end = event->eventEndDate;
  const int64_t left = end - core::CurrentEpochTime::GetCurrentUTCEpochTimeInMilliseconds();
  // One timer: a second gold rush replaces the first one's.
  goldRushTimerTween.Kill();
  // An hour is 3,600,000 ms, so the ticking starts one millisecond below it. With 1,800,000 ms
  // left the text is renewed every second; with 7,200,000 ms left it is written once and stays
  // until the next arrival.
  if (left <= 3'599'999) {
    Ref<PassiveEventManager> self(this);
    // Each tick works out the remaining time from the captured end and the clock, so late ticks
    // add no drift. The tween ignores the time scale and repeats until the event ends, another
    // gold rush replaces it or the manager is destroyed.
    goldRushTimerTween = runtime()
                             .tweens()
                             .DelayedCall(1.0f,
                                          [self, end] {
                                            if (self)
                                              self->DisableGoldRushOnTimeEnd(
                                                  end - core::CurrentEpochTime::GetCurrentUTCEpochTimeInMilliseconds());
                                          })
                             .SetUnscaled()
                             .SetLoops(-1);
  }
  SetTimerText(left);
  if (goldRushAmountText)
    goldRushAmountText->SetText(
        fmt::format("{} / {}", user->passiveEventUserData.at(eventId).eventCurrentAmount, event->eventThreshold));
  if (kravoButtonImage) kravoButtonImage->SetSprite(kKravoButtonWithNoIcon);
  // Moves the label to make room for the block; `DisableGoldRushOnTimeEnd` puts it at -7 again
  // together with the sprite that has the icon.
  if (kravoButtonText) ui::Rt(kravoButtonText->gameObject()).SetAnchoredPosition({0, 37});
  Show(goldRushObject, true);
}

// Called by every tick. With 1 ms left only the text changes; at 0 or below the button gets its
// usual look back, the block and tooltip go, and the tween is killed so that no further tick
// follows.
void PassiveEventManager::DisableGoldRushOnTimeEnd(int64_t timeLeft) {
  SetTimerText(timeLeft);
  if (timeLeft > 0) return;
  if (kravoButtonImage) kravoButtonImage->SetSprite(kKravoButtonWithIcon);
  if (kravoButtonText) ui::Rt(kravoButtonText->gameObject()).SetAnchoredPosition({0, -7});
  Show(goldRushObject, false);
  if (goldRushInfoTooltip) goldRushInfoTooltip->CloseTooltip();
  goldRushTimerTween.Kill();
}

// ---- building ----

PassiveEventManager& BuildPassiveEvents(platform::engine::GameObject& holder, ui::RectTransform& overlay,
                                        ui::Button* battleButton) {
  auto* root = ui::CreateUiObject("PassiveEventPopUp", &overlay);
  ui::Rt(*root).Stretch();
  auto* popup = root->AddComponent<PassiveEventPopUp>();
  popup->popUpCanvas = root;
  auto& panel = ui::Rt(Img("Panel", ui::Rt(*root), {900, 1100}, {}, {0.10f, 0.12f, 0.20f, 0.98f}, true)->gameObject());
  popup->glow = &Img("Glow", panel, {900, 500}, {0, 250}, platform::Color::white())->gameObject();
  popup->passiveEventBanner = Img("Banner", panel, {800, 400}, {0, 250}, platform::Color::white());
  popup->passiveEventHeaderText = Txt("Header", panel, "", 60, {860, 90}, {0, 0});
  popup->passiveEventSubHeaderText = Txt("SubHeader", panel, "", 44, {860, 70}, {0, -90});
  popup->passiveEventInfoText = Txt("Info", panel, "", 36, {820, 160}, {0, -210});
  popup->closeButton = Btn("CloseButton", panel, {100, 100}, {390, 490}, {0.80f, 0.20f, 0.20f, 1}, "X", kLabelSize);
  popup->gotItButton = Btn("GotItButton", panel, {420, 120}, {0, -430}, {0.96f, 0.70f, 0.18f, 1}, "GOT IT", kLabelSize);
  // Built hidden; `OpenPassiveEventPopUp` shows it.
  root->SetActive(false);

  auto* manager = holder.AddComponent<PassiveEventManager>();
  manager->passiveEventPopUp = popup;
  // Without a battle button the image, texts and tooltip stay null, which is why the manager's
  // methods test them before use.
  if (battleButton) {
    auto& button = ui::Rt(battleButton->gameObject());
    manager->kravoButtonImage = battleButton->gameObject().GetComponent<ui::Image>();
    auto& t = battleButton->gameObject().transform();
    // Looks at direct children alone and takes the first one with a text as the button's label.
    for (int i = 0; i < t.childCount(); ++i)
      if (auto* text = t.GetChild(i)->gameObject().GetComponent<ui::Text>()) {
        manager->kravoButtonText = text;
        break;
      }
    manager->goldRushObject = Obj("GoldRush", button, {540, 60}, {0, -30});
    auto& block = ui::Rt(*manager->goldRushObject);
    manager->goldRushTimerText = Txt("Timer", block, "", 26, {300, 50}, {-120, 0});
    manager->goldRushAmountText = Txt("Amount", block, "", 26, {220, 50}, {150, 0});
    Show(manager->goldRushObject, false);
    auto* tip = ui::CreateUiObject("GoldRushTooltip", &button);
    manager->goldRushInfoTooltip = tip->AddComponent<battle::screen::Tooltip>();
    manager->goldRushInfoTooltip->Build();
    tip->SetActive(false);
  }
  return *manager;
}

}  // namespace menu::liveops
