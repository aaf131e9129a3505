// The battle page's central panel: the battle (PvP) button, the co-op
// button with its match counter ("remaining/max"), its refresh countdown,
// its watch-ad button and the ban notice, and the trophy count. The menu
// controller (UIManager) binds the buttons to its own actions and drives the
// panel through the operations below; the rewarded-ad service reaches it as
// core::CoopAdRewards after a co-op advert.
//
// Objects on the page: "PvpButton", "CoopButton" with "CoopCount",
// "RefreshGroup/RefreshTime" and "CoopAdButton", "Trophies"; the ban notice
// "CoopBanPopup" (with "CloseButton") under the overlay root.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/services/ads.h"
#include "platform/engine/behaviour.h"
#include "platform/ui/event_types.h"

namespace client {
class MatchMakingPanel;
}
namespace platform::ui {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace platform::ui

namespace menu::shell {

class MainMenuPanel final : public platform::engine::Behaviour, public core::CoopAdRewards {
 public:
  // Builds the panel's widgets on `page` (its buttons as the page's own
  // children) and the ban notice under `overlays`.
  void Build(platform::ui::RectTransform& page, platform::ui::RectTransform& overlays);
  // The panel's start-up: the co-op state from the player's rights and ban
  // (grey with the ban notice while banned, the countdown while below the
  // maximum). Runs again at each call.
  void Refresh();

  void SetMainMenuActive(bool active);
  void SetTrophyText(const std::string& trophyAmount);
  // Adds a listener to the battle button.
  void SetBattleButtonOnClick(std::function<void()> onClick);
  // The co-op button runs `onClick` while the player may join co-op,
  // otherwise it shows why not; the ad button runs it while adverts are
  // left. A second binding replaces the first.
  void SetCoopButtonOnClick(std::function<void()> onClick);
  // One match earned by an advert: the counter shows 1/max and the button
  // runs the bound co-op action.
  void SetCoopButtonAfterWatchingAd() override;
  // One tick of the 0.5 s refresh countdown.
  void CoopRefreshTimer();
  void StartCoopRefreshTimer();
  void SetCoopPopupActive(bool active);
  void EnableBattleButton(bool enable);
  // Interactable with the normal material, or not with the grey one.
  void EnableCoopButton(bool enable);
  // The ban's remaining time in the countdown line.
  void SetBanTimeOnUI();

  // The matchmaking panel the page opens (the friendly one).
  client::MatchMakingPanel* matchMakingPanel = nullptr;
  void SetMatchMakingPanelActive(bool active);
  void OpenMatchMakingPanel();
  void StartDirectMatchMaking();
  void SetMatchMakingCode(const std::string& matchCode);
  void CloseMatchMakingPanel();
  void CloseMatchMakingSearchPanel();
  void SetMatchmakingSearchPanelText(const std::string& text);
  void SetFriendlyJoinMessage();
  void SetMatchmakingCancelButtonActive(bool isActive);

  // Whether the co-op button runs the ban notice (the player is banned).
  bool banned() const { return banned_; }
  // Whether the co-op button wears the grey material.
  bool coopGrey() const;

  platform::engine::GameObject* mainMenuBackgroundObject = nullptr;
  platform::ui::Text* trophyText = nullptr;
  platform::ui::Button *battleButton = nullptr, *coopButton = nullptr, *coopAdButton = nullptr;
  platform::engine::GameObject* coopPopup = nullptr;
  platform::ui::Image *coopButtonImage = nullptr, *watchAdButtonImage = nullptr;
  platform::ui::Text *coopJoinCountText = nullptr, *coopRefreshTimeText = nullptr;
  platform::engine::GameObject* refreshParent = nullptr;
  // Runs when the ban notice opens or closes (the menu's swipe, the analytics).
  std::function<void(bool active)> onBanNotice;

 protected:
  void OnDestroy() override;

 private:
  void CoopClicked();
  void AdClicked();
  void SetGrey(bool grey);
  void WriteCounter();
  std::function<void()> _cachedCoopButtonOnClick;
  platform::ui::ListenerHandle battleHandle_;
  bool banned_ = false, coopEnabled_ = false, grey_ = false;
};

}  // namespace menu::shell
