/*
 * Tracks which cards carry an upgradable or a new mark, counts them per kind, shows the counts on
 * the tabs and the bottom button, and saves the marks. The constructor only parses the stored
 * holders; the two collection loads then match them to card records and set the flags there,
 * without counting. AddNotificationState counts a card once until RemoveNotificationState clears
 * it, and both rewrite the saved list when they change a mark. Load both collections before the
 * first such write, because it saves only entries already tied to a card.
 */
#include "menu/economy/card_notifications.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "meta/economy/card_data.h"
#include "menu/economy/card_info_display.h"
#include "platform/base/log.h"
#include "platform/base/settings_store.h"

namespace menu::economy {

using meta::economy::CardData;

NotificationHandler::NotificationHandler(platform::SettingsStore& store, DeckButtonBadge deckSwitchPanelButton,
                                         CardBadge* unitTab, CardBadge* heroTab, std::function<bool()> deckPageShown)
    : store_(store),
      deckSwitchPanelButton_(std::move(deckSwitchPanelButton)),
      unitTab_(unitTab),
      heroTab_(heroTab),
      deckPageShown_(std::move(deckPageShown)) {
  if (!store_.HasKey(kNotificationDataKey)) return;
  const std::string text = store_.GetString(kNotificationDataKey);
  // With exceptions turned off, text that isn't JSON gives a discarded value. That isn't an array
  // either, so broken text and a wrong top-level type end in the same branch.
  const auto data = nlohmann::json::parse(text, nullptr, false);
  if (!data.is_array()) {
    // Replaced by the next write; nothing else is lost.
    platform::log::Warn("stored card marks \"{}\" are not a list; starting without them", kNotificationDataKey);
    return;
  }
  for (const auto& item : data) {
    // is_object comes first because value() throws on anything else. A missing flag falls back to
    // a null value, which is not a boolean, so an item lacking one of its four fields is dropped
    // whole instead of being half read.
    const bool readable = item.is_object() && item.contains("modelIndex") && item["modelIndex"].is_number_integer() &&
                          item.value("isUnit", nlohmann::json()).is_boolean() &&
                          item.value("isJustUpgradable", nlohmann::json()).is_boolean() &&
                          item.value("isNewCard", nlohmann::json()).is_boolean();
    if (!readable) {
      platform::log::Warn("a stored card mark is unreadable ({}); dropped", item.dump());
      continue;
    }
    notificationDataHolderLoaderHelperList.push_back({item["modelIndex"].get<int32_t>(), item["isUnit"].get<bool>(),
                                                      item["isJustUpgradable"].get<bool>(),
                                                      item["isNewCard"].get<bool>()});
  }
}

// Restores the marks of one kind onto the card records. The counters and isNotifAlreadySet stay as
// they are, so a restored card still has to pass through AddNotificationState to be counted.
void NotificationHandler::Load(const std::vector<CardData*>& records, bool isUnit) {
  for (const auto& holder : notificationDataHolderLoaderHelperList) {
    if (holder.isUnit != isUnit) continue;
    auto it = std::find_if(records.begin(), records.end(), [&](const CardData* c) {
      return c && c->isUnit == isUnit && c->ModelIndex == holder.modelIndex;
    });
    if (it == records.end()) continue;  // no such card any more: gone at the next write
    CardData& card = **it;
    // The first holder for a card wins: a duplicate in the stored list, or a second load, doesn't
    // overwrite flags that may have changed since.
    if (Find(card)) continue;
    card.isJustUpgradable = holder.isJustUpgradable;
    card.isFirstGain = holder.isNewCard;
    cardToNotificationDict_.push_back({&card, holder});
  }
}

void NotificationHandler::LoadUnitCollectionNotifications(const std::vector<CardData*>& records) { Load(records, true); }
void NotificationHandler::LoadHeroCollectionNotifications(const std::vector<CardData*>& records) { Load(records, false); }

// The result points into a vector, so it holds only until the next push_back. The kind is part of
// the key, so a unit and a hero with the same index stay apart.
NotificationHandler::Entry* NotificationHandler::Find(const CardData& card) {
  for (auto& e : cardToNotificationDict_)
    if (e.holder.isUnit == card.isUnit && e.holder.modelIndex == card.ModelIndex) return &e;
  return nullptr;
}

void NotificationHandler::AddNotificationState(CardData& card, CardInfoDisplay* tile) {
  // isNotifAlreadySet keeps a card from being counted twice when its tile is configured again; a
  // repeated call changes nothing, the tile included.
  if ((!card.isJustUpgradable && !card.isFirstGain) || card.isNotifAlreadySet) return;
  card.isNotifAlreadySet = true;
  Entry* entry = Find(card);
  if (!entry) {
    cardToNotificationDict_.push_back({&card, {card.ModelIndex, card.isUnit, false, false}});
    entry = &cardToNotificationDict_.back();
  }
  // The entry was found by kind and index, so it may still point to an earlier record object of
  // the same card; SetNotifications has to read the flags of the current one.
  entry->card = &card;
  int32_t& upgradable = card.isUnit ? unitUpgradeableCount : heroUpgradeableCount;
  int32_t& fresh = card.isUnit ? unitNewCount : heroNewCount;
  if (card.isJustUpgradable) ++upgradable;
  if (card.isFirstGain) ++fresh;
  entry->holder.isJustUpgradable = card.isJustUpgradable;
  entry->holder.isNewCard = card.isFirstGain;
  if (tile) {
    tile->SetUpgradableNotificationActive(card.isJustUpgradable);
    tile->SetNewCardNotificationActive(card.isFirstGain);
  }
  Store();
  SetNotifications();
}

void NotificationHandler::RemoveNotificationState(CardData& card, CardInfoDisplay* tile) {
  // Reset even for a card without marks, so that a mark it gains later can be counted.
  card.isNotifAlreadySet = false;
  if (!card.isJustUpgradable && !card.isFirstGain) return;
  if (tile) tile->CloseNotifications();
  // A mark set without a holder (a later configuration) gets one, cleared,
  // so that the cleared state is what is stored.
  Entry* entry = Find(card);
  if (!entry) {
    cardToNotificationDict_.push_back({&card, {card.ModelIndex, card.isUnit, false, false}});
    entry = &cardToNotificationDict_.back();
  }
  entry->holder.isJustUpgradable = entry->holder.isNewCard = false;
  int32_t& upgradable = card.isUnit ? unitUpgradeableCount : heroUpgradeableCount;
  int32_t& fresh = card.isUnit ? unitNewCount : heroNewCount;
  // The card's flags say which counters to lower, so they are read before being cleared. With 3
  // upgradable units and this one marked only upgradable, that count goes to 2 and the new count
  // stays.
  if (card.isJustUpgradable) --upgradable;
  if (card.isFirstGain) --fresh;
  card.isJustUpgradable = card.isFirstGain = false;
  if (card.isUnit && card.unitCard) card.unitCard->isFirstGain = false;
  // Pushed here directly, zeros included, because SetNotifications skips a badge once no card of
  // its sort is marked; without this the last count, say 1, would stay on show.
  ActivateUpgradableNotificationOnUnitTab(unitUpgradeableCount);
  ActivateNewCardNotificationOnUnitTab(unitNewCount);
  ActivateUpgradableNotificationOnHeroTab(heroUpgradeableCount);
  ActivateNewCardNotificationOnHeroTab(heroNewCount);
  ActivateUpgradableNotificationOnSwitchPanel(unitUpgradeableCount + heroUpgradeableCount);
  if (!DeckPageShown()) ActivateNewCardNotificationOnSwitchPanel(unitNewCount + heroNewCount);
  Store();
  SetNotifications();
}

void NotificationHandler::SetNotifications() {
  auto any = [&](auto pred) {
    return std::any_of(cardToNotificationDict_.begin(), cardToNotificationDict_.end(),
                       [&](const Entry& e) { return e.card && pred(*e.card); });
  };
  if (any([](const CardData& c) { return c.isJustUpgradable; }))
    ActivateUpgradableNotificationOnSwitchPanel(unitUpgradeableCount + heroUpgradeableCount);
  if (any([](const CardData& c) { return c.isUnit && c.isJustUpgradable; }))
    ActivateUpgradableNotificationOnUnitTab(unitUpgradeableCount);
  if (any([](const CardData& c) { return !c.isUnit && c.isJustUpgradable; }))
    ActivateUpgradableNotificationOnHeroTab(heroUpgradeableCount);
  if (!any([](const CardData& c) { return c.isFirstGain; })) return;
  if (!DeckPageShown()) ActivateNewCardNotificationOnSwitchPanel(unitNewCount + heroNewCount);
  if (any([](const CardData& c) { return c.isUnit && c.isFirstGain; })) ActivateNewCardNotificationOnUnitTab(unitNewCount);
  if (any([](const CardData& c) { return !c.isUnit && c.isFirstGain; })) ActivateNewCardNotificationOnHeroTab(heroNewCount);
}

void NotificationHandler::ResetNotificationsCountIfNegative() {
  for (int32_t* c : {&unitUpgradeableCount, &unitNewCount, &heroUpgradeableCount, &heroNewCount}) *c = std::max(*c, 0);
}

void NotificationHandler::ActivateUpgradableNotificationOnSwitchPanel(int32_t count) {
  if (deckSwitchPanelButton_.setGreenBadge) deckSwitchPanelButton_.setGreenBadge(count);
}
void NotificationHandler::ActivateNewCardNotificationOnSwitchPanel(int32_t count) {
  if (deckSwitchPanelButton_.setRedLabel) deckSwitchPanelButton_.setRedLabel(count);
}
void NotificationHandler::ActivateUpgradableNotificationOnUnitTab(int32_t count) {
  if (unitTab_) unitTab_->SetGreenBadge(count);
}
void NotificationHandler::ActivateNewCardNotificationOnUnitTab(int32_t count) {
  if (unitTab_) unitTab_->SetRedBadge(count);
}
void NotificationHandler::ActivateUpgradableNotificationOnHeroTab(int32_t count) {
  if (heroTab_) heroTab_->SetGreenBadge(count);
}
void NotificationHandler::ActivateNewCardNotificationOnHeroTab(int32_t count) {
  if (heroTab_) heroTab_->SetRedBadge(count);
}

// Changes only the two counters of one kind: entries, card flags and the saved list stay, and the
// badges keep their numbers until the next Activate call.
void NotificationHandler::ClearAllNotifications(bool isUnit) {
  (isUnit ? unitUpgradeableCount : heroUpgradeableCount) = 0;
  (isUnit ? unitNewCount : heroNewCount) = 0;
}

std::vector<CardNotificationDataHolder> NotificationHandler::Holders() const {
  std::vector<CardNotificationDataHolder> out;
  for (const auto& e : cardToNotificationDict_) out.push_back(e.holder);
  return out;
}

void NotificationHandler::Store() {
  auto list = nlohmann::json::array();
  for (const auto& e : cardToNotificationDict_)
    list.push_back({{"modelIndex", e.holder.modelIndex},
                    {"isUnit", e.holder.isUnit},
                    {"isJustUpgradable", e.holder.isJustUpgradable},
                    {"isNewCard", e.holder.isNewCard}});
  store_.DeleteKey(kNotificationDataKey);
  store_.SetString(kNotificationDataKey, list.dump());
}

}  // namespace menu::economy
