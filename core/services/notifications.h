// Local notifications as the features see them: the reminders that other
// features schedule on the phone (special offers, game-mode events), their
// A/B lead times, and the permission prompt the popup queue shows.
//
// The notification manager (services/) provides it on the phone client;
// where none is provided a feature schedules nothing. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "core/enums.h"

namespace core {

class NotificationServices {
 public:
  virtual ~NotificationServices() = default;

  // Schedules a local notification at `notifEpochTime` (epoch ms) under the
  // numeric id `androidID` (a later one with the same id replaces it) and
  // logs that it was set; schedules nothing when the moment lies 24 hours or
  // less ahead.
  virtual void CreateAndSchedulePromotionNotification(int64_t notifEpochTime, bool isRepeating,
                                                      const std::string& notifIdentifier,
                                                      const std::string& title, const std::string& body,
                                                      bool showInForeground, ABTestSection testSection,
                                                      int32_t androidID) = 0;
  // Schedules a local notification at `notifEpochTime` (epoch ms) under the
  // numeric id `androidID` and logs that it was set; a moment not in the
  // future is never scheduled. Without a scheduler nothing happens.
  virtual void CreateAndScheduleNotification(int64_t notifEpochTime, bool isRepeating,
                                             const std::string& notifIdentifier, const std::string& title,
                                             const std::string& body, bool showInForeground,
                                             ABTestSection testSection, int32_t androidID) {
    (void)notifEpochTime, (void)isRepeating, (void)notifIdentifier, (void)title, (void)body, (void)showInForeground,
        (void)testSection, (void)androidID;
  }
  // The season's reminders (a day and a week before `seasonEnd`, epoch ms,
  // and at it), re-armed by their ids at each arrival in the menu; nothing
  // before the permission was granted or without a season.
  virtual void SetSeasonNotifications(int64_t seasonEnd, const std::string& seasonName) {
    (void)seasonEnd, (void)seasonName;
  }
  // The zero-to-hero reminder, once the player data holds the event's start
  // (the menu calls it); nothing before the local reminders were allowed.
  virtual void ArmZeroToHeroReminder() {}
  // Removes the scheduled notification with that numeric id, if any.
  virtual void CancelNotification(int32_t androidID) = 0;
  // The lead time (ms) of the player's A/B category for that section: for
  // SPECIAL_OFFERS 3,600,000 / 43,200,000 / 86,400,000 (categories 0/1/2);
  // 0 otherwise.
  virtual int64_t GetABHoursInMilliSeconds(ABTestSection testSection) const = 0;
  // The reminder text of that section's A/B variant, with `name` filled in
  // where the text names something (an event's name).
  virtual std::string GetABTestTexts(ABTestSection testSection, const std::string& name) const = 0;

  // The pre-permission prompt (the popup queue's AllowChestNotif entry).
  virtual void ShowChestLocalNotificationPopUp() = 0;
  virtual void CloseChestLocalNotificationPopUp() = 0;
  virtual void ShowRealChestLocalNotificationRequest() = 0;
};

}  // namespace core

namespace core {

// The data clear's half of the notification manager: every scheduled and
// shown notification goes with the local player data.
class NotificationClearing {
 public:
  virtual ~NotificationClearing() = default;
  virtual void RemoveAllNotifications() = 0;
};

}  // namespace core
