// Passive events: live-ops periods without a screen of their own (a gold
// rush, a shop chest discount, the card-upgrade discount "slash cash"). At
// each arrival in the menu the manager queues one information popup per
// event not seen at the last arrival (priority 102; the ids seen are kept
// under "ActiveEventIDs" as the text of a JSON array), shows the gold rush's
// countdown and progress on the battle button (ticking every second in the
// event's last hour) and switches the upgrade discount on while a slash-cash
// event runs.
//
// Object names: "PassiveEventPopUp" (under the overlay, hidden) with
// "Panel" holding "Banner", "Glow", "Header", "SubHeader", "Info",
// "CloseButton" and "GotItButton"; "GoldRush" on the battle button with
// "Timer" and "Amount".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/lobby/reward_sections.h"
#include "platform/engine/behaviour.h"
#include "platform/tween/tween.h"

namespace platform::engine {
class GameObject;
class Runtime;
}  // namespace platform::engine
namespace platform::ui {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace platform::ui
namespace battle::screen {
class Tooltip;
}

namespace menu::liveops {

inline constexpr const char* kActiveEventIDsKey = "ActiveEventIDs";
inline constexpr const char* kKravoButtonWithNoIcon = "kravo_button_no_icon";
inline constexpr const char* kKravoButtonWithIcon = "kravo_button_icon";
inline constexpr int32_t kSlashCashDiscount = core::lobby::PassiveEventLobbyData::kSlashCashDiscount;

// The event ids stored under "ActiveEventIDs" (empty for none or an unreadable text).
std::vector<std::string> StoredActiveEventIDs(platform::engine::Runtime& runtime);

class PassiveEventPopUp final : public platform::engine::Behaviour {
 public:
  static constexpr const char* GLOW_TEXTURE_ID = "pop-up-glow";

  // Queues the event's popup unless the stored ids hold it.
  void AddToPopUpManager(const std::string& eventId);
  void OpenPassiveEventPopUp(const std::string& eventId);
  void SetPopUp(const std::string& eventId);
  void ClosePassiveEventPopUp();

  platform::engine::GameObject *popUpCanvas = nullptr, *glow = nullptr;
  platform::ui::Image* passiveEventBanner = nullptr;
  platform::ui::Text *passiveEventHeaderText = nullptr, *passiveEventSubHeaderText = nullptr,
                     *passiveEventInfoText = nullptr;
  platform::ui::Button *closeButton = nullptr, *gotItButton = nullptr;
};

class PassiveEventManager final : public platform::engine::Behaviour {
 public:
  enum PassiveEventTypes : int32_t { GoldRush = 0, ShopChestDiscount = 1, SlashCash = 2 };
  static PassiveEventManager* Instance();

  // The menu's arrival.
  void Initialize();
  void SetGoldRushActiveOnKravoButton(const std::string& eventId);
  void DisableGoldRushOnTimeEnd(int64_t timeLeft);
  static void ResetSlashClash();

  PassiveEventPopUp* passiveEventPopUp = nullptr;
  battle::screen::Tooltip* goldRushInfoTooltip = nullptr;
  platform::ui::Text *goldRushTimerText = nullptr, *goldRushAmountText = nullptr, *kravoButtonText = nullptr;
  platform::engine::GameObject* goldRushObject = nullptr;
  platform::ui::Image* kravoButtonImage = nullptr;
  std::vector<std::string> activeEventIDs;
  platform::tween::Tween goldRushTimerTween;

  // The upgrade discount, pushed to the card collection when it changes.
  static bool slashCashActive;
  static int32_t slashClashDiscountAmount;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void PushDiscount();
  void SetTimerText(int64_t timeLeft);
};

// Builds the popup under `overlay` and the manager on `holder`; the gold
// rush's block goes on `battleButton` (may be missing: no display).
PassiveEventManager& BuildPassiveEvents(platform::engine::GameObject& holder, platform::ui::RectTransform& overlay,
                                        platform::ui::Button* battleButton);

}  // namespace menu::liveops
