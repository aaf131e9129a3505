// What the settings menu's mail, news and knowledge managers ask of the
// settings screen that holds their tabs. Passive: the screen is built above
// this layer (menu/shell) and only reacts.
#pragma once

#include <string>

namespace meta::progression {

class InfoSettingsHost {
 public:
  virtual ~InfoSettingsHost() = default;
  // A reading view opened: the knowledge reader (true) or the mail or news
  // reader (false).
  virtual void ContentOpened(bool knowledge) = 0;
  // The unread or unseen counts changed: recompute the settings button's pin.
  virtual void RecomputeNotificationPin() = 0;
};

// A name from outside that must name a catalogue entry (a banner texture, a
// header picture): letters, digits, '_', '-' and '.', no ".." and at most
// 128 characters. Anything else is not looked up at all.
bool IsCatalogueKey(const std::string& name);

}  // namespace meta::progression
