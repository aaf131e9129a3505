// The deck page's card marks: upgradable (green) and new (red) on the card
// tiles, as counts on the units and heroes tabs, and on the deck page's
// bottom button (the green upgradable count, or the red new label while
// another page shows). A mark goes when the player looks at the card. The
// marks are kept in the settings store under "NotificationData" (a JSON list
// of holders, written in full after each change), so a mark cleared by a tap
// stays cleared after a restart. Stored data that cannot be read is logged
// and replaced at the next write; holders naming no card are dropped.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {
class SettingsStore;
}

namespace meta::economy {
struct CardData;
}  // namespace meta::economy

namespace menu::economy {

using meta::economy::CardData;

struct CardBadge;
class CardInfoDisplay;

inline constexpr const char* kNotificationDataKey = "NotificationData";

struct CardNotificationDataHolder {
  int32_t modelIndex = 0;
  bool isUnit = true;
  bool isJustUpgradable = false;
  bool isNewCard = false;
  bool operator==(const CardNotificationDataHolder&) const = default;
};

// The deck page's bottom button in the main menu's switch bar.
struct DeckButtonBadge {
  std::function<void(int32_t)> setGreenBadge, setRedLabel;
  std::function<void(bool)> toggleNotif;
};

class NotificationHandler {
 public:
  // `deckPageShown` tells whether the main menu shows the deck page (the
  // bottom button's red label is for the other pages only).
  NotificationHandler(platform::SettingsStore& store, DeckButtonBadge deckSwitchPanelButton, CardBadge* unitTab,
                      CardBadge* heroTab, std::function<bool()> deckPageShown);

  void LoadUnitCollectionNotifications(const std::vector<CardData*>& records);
  void LoadHeroCollectionNotifications(const std::vector<CardData*>& records);
  void AddNotificationState(CardData& card, CardInfoDisplay* tile);
  void RemoveNotificationState(CardData& card, CardInfoDisplay* tile);
  void SetNotifications();
  void ResetNotificationsCountIfNegative();
  void ActivateUpgradableNotificationOnSwitchPanel(int32_t count);
  void ActivateNewCardNotificationOnSwitchPanel(int32_t count);
  void ActivateUpgradableNotificationOnUnitTab(int32_t count);
  void ActivateNewCardNotificationOnUnitTab(int32_t count);
  void ActivateUpgradableNotificationOnHeroTab(int32_t count);
  void ActivateNewCardNotificationOnHeroTab(int32_t count);
  void ClearAllNotifications(bool isUnit);

  int32_t unitUpgradeableCount = 0, unitNewCount = 0, heroUpgradeableCount = 0, heroNewCount = 0;
  // The holders as they would be stored, in the map's order.
  std::vector<CardNotificationDataHolder> Holders() const;
  const std::vector<CardNotificationDataHolder>& loadedHolders() const { return notificationDataHolderLoaderHelperList; }

 private:
  struct Entry {
    CardData* card = nullptr;
    CardNotificationDataHolder holder;
  };
  void Load(const std::vector<CardData*>& records, bool isUnit);
  Entry* Find(const CardData& card);
  void Store();
  bool DeckPageShown() const { return deckPageShown_ && deckPageShown_(); }

  platform::SettingsStore& store_;
  DeckButtonBadge deckSwitchPanelButton_;
  CardBadge *unitTab_, *heroTab_;
  std::function<bool()> deckPageShown_;
  std::vector<Entry> cardToNotificationDict_;
  std::vector<CardNotificationDataHolder> notificationDataHolderLoaderHelperList;
};

}  // namespace menu::economy
