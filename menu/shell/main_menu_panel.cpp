/*
 * Runs the main menu's battle and co-op buttons, together with the co-op match count, refill
 * countdown, ban notice and ad button. Build must come first; it also offers the panel as the
 * CoopAdRewards service until OnDestroy withdraws it. Refresh then works out the co-op state from
 * the current User, and a repeating timer keeps the refill countdown going. A co-op press goes
 * through CoopClicked, which chooses between the ban notice, the cached handler and a floating
 * message. The matchmaking methods at the end pass their calls on to a separate panel.
 */
#include "menu/shell/main_menu_panel.h"

#include <utility>

#include <fmt/format.h>

#include "client/matchmaking_screens.h"
#include "gui/screen_parts.h"
#include "core/assets/localization.h"
#include "core/epoch_time.h"
#include "core/service.h"
#include "core/user.h"
#include "meta/economy/floating_text.h"
#include "platform/engine/runtime.h"
#include "platform/ui/graphic.h"
#include "platform/ui/material.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace menu::shell {

namespace ui = platform::ui;
using namespace gui::parts;
using core::LocalizedStringEnum;

namespace {

// The play buttons stack between the emoji button and the switch bar (the
// menu controller adds its further search buttons below them).
constexpr float kPlayButtonTop = 280, kPlayButtonPitch = 140, kPlayButtonHeight = 120;
// The refill countdown is rewritten at this interval, so its end may be noticed up to half a
// second late.
constexpr float kRefreshSeconds = 0.5f;
constexpr const char* kRefreshTimer = "CoopRefreshTimer";

ui::Button* PlayButton(ui::RectTransform& page, const std::string& name, const std::string& label, int row) {
  // Row 0 sits at y 280 and row 1 at 140; with a height of 120 that leaves 20 between buttons. No
  // handler is given here, as the listeners are added later.
  auto* button = MakeButton(name, page, label, kPlayButtonTop - kPlayButtonPitch * static_cast<float>(row), nullptr);
  ui::Rt(button->gameObject()).SetSizeDelta({560, kPlayButtonHeight});
  return button;
}

std::string Text(LocalizedStringEnum key, std::string_view fallback) {
  return core::LocalizationManager::GetTextWithKeyWithDefault(key, fallback);
}

}  // namespace

void MainMenuPanel::Build(ui::RectTransform& page, ui::RectTransform& overlays) {
  mainMenuBackgroundObject = Box("PanelBackground", page, {640, 300}, 210, {0.06f, 0.12f, 0.18f, 0.6f});
  mainMenuBackgroundObject->GetComponent<ui::Image>()->raycastTarget = false;
  // Under the top bar's profile button and clear above the profile
  // opener, beside the trophy road's button.
  trophyText = Label("Trophies", page, "", 36, {300, 50}, 650);
  // Label takes only a height, so the sideways position needs this second call.
  ui::Rt(trophyText->gameObject()).SetAnchoredPosition({-400, 650});
  battleButton = PlayButton(page, "PvpButton", "BATTLE", 0);
  coopButton = PlayButton(page, "CoopButton", "CO-OP", 1);
  coopButtonImage = coopButton->gameObject().GetComponent<ui::Image>();
  auto& coopRect = ui::Rt(coopButton->gameObject());
  // The rights count and the refill countdown inside the button, right of
  // its label (the next play button sits just below it).
  coopJoinCountText = Label("CoopCount", coopRect, "", 34, {130, 46}, 0);
  ui::Rt(coopJoinCountText->gameObject()).SetAnchoredPosition({205, 20});
  refreshParent = ui::CreateUiObject("RefreshGroup", &coopRect);
  ui::Rt(*refreshParent).SetSizeDelta({150, 40});
  coopRefreshTimeText = Label("RefreshTime", ui::Rt(*refreshParent), "", 26, {150, 40}, 0);
  ui::Rt(*refreshParent).SetAnchoredPosition({200, -28});
  refreshParent->SetActive(false);
  coopAdButton = MakeButton("CoopAdButton", coopRect, "AD", 0, [this] { AdClicked(); });
  auto& adRect = ui::Rt(coopAdButton->gameObject());
  adRect.SetSizeDelta({110, 70});
  // The co-op button is 560 wide and ends at x 280, so this one, covering 295 to 405, stands just
  // outside its right edge. As its child, it disappears whenever the co-op button is hidden.
  adRect.SetAnchoredPosition({350, 0});
  watchAdButtonImage = coopAdButton->gameObject().GetComponent<ui::Image>();
  coopAdButton->gameObject().SetActive(false);
  // This listener stays for good, and SetCoopButtonOnClick changes only the function it may call.
  // Each press therefore meets the ban and match checks first.
  coopButton->onClick.AddListener([this] { CoopClicked(); });

  coopPopup = Box("CoopBanPopup", overlays, {900, 620}, 0, kPanel);
  Label("Title", ui::Rt(*coopPopup), Text(LocalizedStringEnum::COOPBANMENUTITLE, "You Have Been Banned!"), 56,
        {820, 120}, 200);
  Label("Description", ui::Rt(*coopPopup),
        Text(LocalizedStringEnum::COOPBANMENU,
             "Your account has been banned from Co-Op Mode until xx.xx.xxxx, due to your ongoing inactivity in "
             "Co-op battles, even though you\u2019ve been warned several times."),
        36, {820, 260}, 20);
  MakeButton("CloseButton", ui::Rt(*coopPopup), "OK", -200, [this] { SetCoopPopupActive(false); });
  coopPopup->SetActive(false);
  // The last argument names this panel as the provider, and OnDestroy withdraws with the same
  // pointer, so the service does not outlast the panel.
  core::Service<core::CoopAdRewards>::Provide(runtime(), static_cast<core::CoopAdRewards*>(this), this);
}

void MainMenuPanel::OnDestroy() { core::Service<core::CoopAdRewards>::Withdraw(runtime(), this); }

void MainMenuPanel::Refresh() {
  // Everything is set back to a neutral state before the user is read. The old timer goes first,
  // or it would keep writing to the countdown that a ban may now be using.
  CancelInvoke(kRefreshTimer);
  banned_ = false;
  SetGrey(false);
  Show(refreshParent, false);
  Show(&coopAdButton->gameObject(), false);
  auto* user = core::User::Instance();
  // With the ban system off there is no count, countdown or grey at all, whatever the user's match
  // figures say.
  if (!user || !user->IsCoopBanSystemActive) {
    Show(&coopJoinCountText->gameObject(), false);
    return;
  }
  // The ban holds strictly before its end time; at that very millisecond the normal state applies.
  // No timer runs for a ban, so its text and banned_ stay as set here until the next Refresh.
  if (runtime().EpochMilliseconds() < user->CoopBanTime) {
    banned_ = true;
    SetBanTimeOnUI();
    Show(&coopJoinCountText->gameObject(), false);
    SetGrey(true);
    return;
  }
  WriteCounter();
  // A full count needs no countdown: 5/5 stops here, while 3/5 goes on to start the timer.
  if (user->CoopRemainingMatches >= user->CoopMaxJoinCount) return;
  StartCoopRefreshTimer();
}

void MainMenuPanel::SetBanTimeOnUI() {
  auto* user = core::User::Instance();
  if (!user) return;
  Show(refreshParent, true);
  // Refresh calls this only while the end of the ban lies ahead, so the difference is positive
  // there.
  coopRefreshTimeText->SetText(
      core::CurrentEpochTime::GetTimeTextByMilliseconds(user->CoopBanTime - runtime().EpochMilliseconds()));
}

void MainMenuPanel::StartCoopRefreshTimer() {
  auto* user = core::User::Instance();
  if (!user) return;
  Show(refreshParent, true);
  // The first tick runs directly, so the text is right at once and not half a second later.
  CoopRefreshTimer();
  // If the refill time had already passed, that first tick hid the group and cancelled the timer.
  // Starting it now would bring it back for nothing.
  if (refreshParent->activeSelf()) InvokeRepeating(kRefreshTimer, kRefreshSeconds, kRefreshSeconds, [this] { CoopRefreshTimer(); });
  // No match left: grey, with the ad button while adverts are left.
  if (user->CoopRemainingMatches < 1) {
    SetGrey(true);
    Show(&coopAdButton->gameObject(), user->CoopRemainingAdCount > 0);
  }
}

void MainMenuPanel::CoopRefreshTimer() {
  auto* user = core::User::Instance();
  if (!user) return;
  const int64_t left = user->CoopRefreshTime - runtime().EpochMilliseconds();
  coopRefreshTimeText->SetText(core::CurrentEpochTime::GetTimeTextByMilliseconds(left));
  // While time is left the tick only rewrites the text. At zero or below it hides the countdown,
  // writes the count from the user's present figures and ends the timer.
  if (left > 0) return;
  Show(refreshParent, false);
  WriteCounter();
  CancelInvoke(kRefreshTimer);
}

void MainMenuPanel::WriteCounter() {
  auto* user = core::User::Instance();
  if (!user) return;
  coopJoinCountText->SetText(fmt::format("{}/{}", user->CoopRemainingMatches, user->CoopMaxJoinCount));
  Show(&coopJoinCountText->gameObject(), true);
}

void MainMenuPanel::SetMainMenuActive(bool active) {
  Show(mainMenuBackgroundObject, active);
  for (auto* b : {battleButton, coopButton}) Show(&b->gameObject(), active);
  Show(&trophyText->gameObject(), active);
}

void MainMenuPanel::SetTrophyText(const std::string& trophyAmount) { trophyText->SetText(trophyAmount); }

void MainMenuPanel::SetBattleButtonOnClick(std::function<void()> onClick) {
  // An empty function is ignored. A further call adds a second listener beside the first, whereas
  // the co-op setter below replaces its function.
  if (onClick) battleHandle_ = battleButton->onClick.AddListener(std::move(onClick));
}

void MainMenuPanel::SetCoopButtonOnClick(std::function<void()> onClick) { _cachedCoopButtonOnClick = std::move(onClick); }

void MainMenuPanel::CoopClicked() {
  // The ban is tested before the user is looked at, using the flag from the last Refresh.
  if (banned_) {
    SetCoopPopupActive(true);
    return;
  }
  auto* user = core::User::Instance();
  // Without a user there are no limits to check, so the press goes through to the handler.
  if (!user || user->CanJoinCoop()) {
    if (_cachedCoopButtonOnClick) _cachedCoopButtonOnClick();
    return;
  }
  // Reached only when the user may not join: with no adverts left the player is told to wait,
  // otherwise to watch one.
  if (user->CoopRemainingAdCount < 1) {
    meta::economy::FloatingTextManager::ShowCustomFloatingText(
        Text(LocalizedStringEnum::COOPADCAPMESSAGE, "Wait until your Co-Op rights are filled."));
  } else {
    meta::economy::FloatingTextManager::ShowCustomFloatingText(
        Text(LocalizedStringEnum::COOPCAPMESSAGE, "Watch an ad to play Co-Op."));
  }
}

void MainMenuPanel::AdClicked() {
  auto* user = core::User::Instance();
  // Runs the same handler as the co-op button but skips CanJoinCoop, because this button is shown
  // only when no match is left. No advert is started here.
  if (user && user->CoopRemainingAdCount > 0 && _cachedCoopButtonOnClick) _cachedCoopButtonOnClick();
}

void MainMenuPanel::SetCoopButtonAfterWatchingAd() {
  Show(&coopAdButton->gameObject(), false);
  SetGrey(false);
  EnableCoopButton(true);
  auto* user = core::User::Instance();
  if (!user) return;
  // The count is set to one, not raised by one, so with a maximum of 5 the text reads 1/5 even if
  // this runs twice.
  user->CoopRemainingMatches = 1;
  coopJoinCountText->SetText(fmt::format("{}/{}", user->CoopRemainingMatches, user->CoopMaxJoinCount));
}

void MainMenuPanel::SetCoopPopupActive(bool active) {
  Show(coopPopup, active);
  // The callback hears of both opening and closing, with the flag telling which.
  if (onBanNotice) onBanNotice(active);
}

void MainMenuPanel::EnableBattleButton(bool enable) { SetButton(battleButton, enable); }

void MainMenuPanel::EnableCoopButton(bool enable) {
  coopEnabled_ = enable;
  SetButton(coopButton, enable);
  // Applies the stored grey again, so enabling the button does not wipe out the grey of a ban or
  // an empty count.
  SetGrey(grey_);
}

void MainMenuPanel::SetGrey(bool grey) {
  grey_ = grey;
  // Either reason is enough: a button enabled during a ban stays grey, and a disabled one is grey
  // even with matches left. Colour returns only when both are gone.
  const bool shownGrey = grey_ || !coopEnabled_;
  coopButtonImage->SetSharedMaterial(shownGrey ? ui::Material::GreyScale() : nullptr);
  if (watchAdButtonImage) watchAdButtonImage->SetSharedMaterial(shownGrey ? ui::Material::GreyScale() : nullptr);
}

// Reads the image's shader and not the two flags, so it reports what is drawn.
bool MainMenuPanel::coopGrey() const { return coopButtonImage->shader() == ui::ShaderKind::GreyScale; }

void MainMenuPanel::SetMatchMakingPanelActive(bool active) {
  // The panel may be absent. This method and those after it then do nothing, and the caller is not
  // told.
  if (matchMakingPanel) matchMakingPanel->SetActive(active);
}
void MainMenuPanel::OpenMatchMakingPanel() {
  if (matchMakingPanel) matchMakingPanel->OpenMatchMakingPanel();
}
void MainMenuPanel::StartDirectMatchMaking() {
  if (matchMakingPanel) matchMakingPanel->StartDirectMatchMaking();
}
void MainMenuPanel::SetMatchMakingCode(const std::string& matchCode) {
  if (matchMakingPanel) matchMakingPanel->SetMatchMakingCode(matchCode);
}
void MainMenuPanel::CloseMatchMakingPanel() {
  if (matchMakingPanel) matchMakingPanel->CloseMatchMakingPanel();
}
void MainMenuPanel::CloseMatchMakingSearchPanel() {
  if (matchMakingPanel) matchMakingPanel->CloseMatchMakingSearchPanel();
}
void MainMenuPanel::SetMatchmakingSearchPanelText(const std::string& text) {
  if (matchMakingPanel) matchMakingPanel->SetMatchmakingSearchPanelText(text);
}
void MainMenuPanel::SetFriendlyJoinMessage() {
  if (matchMakingPanel) matchMakingPanel->SetFriendlyJoinMessage();
}
void MainMenuPanel::SetMatchmakingCancelButtonActive(bool isActive) {
  if (matchMakingPanel) matchMakingPanel->SetMatchmakingCancelButton(isActive);
}

}  // namespace menu::shell
