// The battle page of the main menu: the battle buttons and their searches,
// the co-op rights and ban, the announcement line, the user-name panel, the
// friendly matchmaking panel and the emoji page, and the attribution events
// of the play buttons and trophy milestones.
#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "client/emoji_deck_screen.h"
#include "gui/screen_parts.h"
#include "core/assets/localization.h"
#include "core/client_manager.h"
#include "core/constants.h"
#include "core/epoch_time.h"
#include "core/service.h"
#include "core/services/ads.h"
#include "core/services/analytics.h"
#include "core/services/client_reporting.h"
#include "core/user.h"
#include "menu/shell/main_menu_panel.h"
#include "menu/shell/safe_area.h"
#include "menu/shell/ui_manager.h"
#include "menu/liveops/random_kravo_panel.h"
#include "platform/base/log.h"
#include "platform/base/settings_store.h"
#include "platform/engine/runtime.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/widgets.h"

namespace menu::shell {

namespace ui = platform::ui;
using namespace gui::parts;
using P = MainMenuCanvasPanel;

namespace {

// Under the central panel's battle and co-op buttons: the friendly door (its
// PvP and co-op choices are the matchmaking panel's), then the random-deck
// and game-mode event shortcuts side by side; low enough to take the 60-unit
// move of a screen without a bottom cut.
constexpr float kPlayButtonTop = 280, kPlayButtonPitch = 140, kPlayButtonHeight = 120, kNoCutMove = 60;
constexpr float kPlayButtonWidth = 560, kShortcutGap = 20;

// A play button in `row` under the panel; `column` -1 and 1 are the halves of
// the row, 0 the whole width.
ui::Button* BattleButton(ui::RectTransform& page, const std::string& name, const std::string& label, int row,
                         int column = 0) {
  // Row n stands at 280 - 140 n, so FRIENDLY in row 2 sits at 0 and the shortcuts in row 3 at
  // -140, with 20 units between rows. No click handler is passed; BuildBattlePage adds the
  // listeners.
  auto* button = MakeButton(name, page, label, kPlayButtonTop - kPlayButtonPitch * static_cast<float>(row), nullptr);
  auto& rt = ui::Rt(button->gameObject());
  const float width = column == 0 ? kPlayButtonWidth : (kPlayButtonWidth - kShortcutGap) / 2;
  rt.SetSizeDelta({width, kPlayButtonHeight});
  // For column -1 the offset is -(270 + 20) / 2 = -145, so the button spans -280 to -10 and its
  // twin 10 to 280, with the same outer edges as a full-width button. The vertical position from
  // MakeButton is kept.
  rt.SetAnchoredPosition({static_cast<float>(column) * (width + kShortcutGap) / 2, rt.anchoredPosition().y});
  if (column != 0) {
    if (auto* text = button->gameObject().GetComponentInChildren<ui::Text>(true)) {
      ui::Rt(text->gameObject()).SetSizeDelta({width - 10, kPlayButtonHeight});
      text->SetFontSize(std::min(text->fontSize(), 40.0f));
    }
  }
  return button;
}

// One trophy count that is reported once: key names the stored flag that says it was sent, event
// the name it is sent under. Changing a key would make its milestone count as unsent again.
struct TrophyMilestone {
  int32_t trophies;
  const char* key;
  const char* event;
};
constexpr TrophyMilestone kTrophyMilestones[] = {
    {50, "Trophy50Event", "Trophy_50"},       {100, "Trophy100Event", "Trophy_100"},
    {200, "Trophy200Event", "Trophy_200"},    {300, "Trophy300Event", "Trophy_300"},
    {400, "Trophy400Event", "Trophy_400"},    {500, "Trophy500Event", "Trophy_500"},
    {600, "Trophy600Event", "Trophy_600"},    {1000, "Trophy1000Event", "Trophy_1000"},
    {1300, "Trophy1300Event", "Trophy_1300"}, {1600, "Trophy1600Event", "Trophy_1600"},
    {2000, "Trophy2000Event", "Trophy_2000"},
};

}  // namespace

// Lowers the five play buttons once, on the first call that finds the safe area asking for it. The
// move is relative, so without playButtonsMoved_ a second call would lower them by 120 instead of
// 60. A call that comes too early leaves the flag unset, and a later one can still act.
void UIManager::FitPlayButtonsToSafeArea() {
  auto* safeArea = SafeAreaManager::Instance();
  if (!safeArea || !safeArea->isSwitchPanelCutRequired || playButtonsMoved_) return;
  playButtonsMoved_ = true;
  for (auto* b : {pvp_, coop_, friendly_, randomKravo_, eventsKravo_}) {
    auto& rt = ui::Rt(b->gameObject());
    rt.SetAnchoredPosition(rt.anchoredPosition() + platform::Vector2{0, -kNoCutMove});
  }
}

// Makes the page's objects and wires them. The methods below use the stored pointers without a
// null check, so this has to run before them.
void UIManager::BuildBattlePage() {
  auto& page = PageRoot(P::Battle);
  announcement_ = Label("Announcement", page, "", 40, {1000, 90}, 800);
  userName_ = Label("UserName", page, "", 56, {900, 100}, 680);
  // The resource counters of the top bar.
  gold_ = Label("Gold", page, "", 44, {400, 80}, 880);
  ui::Rt(gold_->gameObject()).SetAnchoredPosition({-300, 880});
  gems_ = Label("Gems", page, "", 44, {400, 80}, 880);
  ui::Rt(gems_->gameObject()).SetAnchoredPosition({300, 880});
  // The central panel: the battle and co-op buttons, the co-op rights, the trophies.
  panel_ = page.gameObject().AddComponent<MainMenuPanel>();
  panel_->Build(page, OverlayRoot());
  pvp_ = panel_->battleButton;
  coop_ = panel_->coopButton;
  trophies_ = panel_->trophyText;
  friendly_ = BattleButton(page, "FriendlyButton", "FRIENDLY", 2);
  randomKravo_ = BattleButton(page, "RandomKravoButton", "RANDOM DECK", 3, -1);
  eventsKravo_ = BattleButton(page, "EventsKravoButton", "EVENT", 3, 1);
  // The battleClicks_ listeners run first in either case. An actions_.pvp handler then replaces
  // the page's own search and its click events; it is looked up at each click.
  panel_->SetBattleButtonOnClick([this] {
    for (auto& click : battleClicks_) click();
    if (actions_.pvp) actions_.pvp();
    else OnPvPButtonClicked();
  });
  panel_->SetCoopButtonOnClick([this] { OnCoOpButtonClicked(); });
  // Swiping goes off while the ban notice is up and returns when it closes; the analytics event is
  // sent for the appearance only.
  panel_->onBanNotice = [this](bool active) {
    if (active) {
      if (auto* analytics = core::Service<core::AnalyticsServices>::Get(runtime()))
        analytics->LogEvent("coop_ban", std::nullopt, nlohmann::json::object(), std::nullopt,
                            std::map<std::string, std::string>{{"popup", "coop_ban_popup"}});
    }
    EnableMainMenuSwipe(!active);
  };
  // The random-deck event plays from its own panel: joined and drafted
  // there first, its battle button then searches.
  randomKravo_->onClick.AddListener([this] { OpenRandomDeckEvent(); });
  eventsKravo_->onClick.AddListener([this] {
    // The id is asked for at each click, and an empty one stops here: passed on, it would make
    // StartSearch begin an ordinary PvP search.
    const std::string id = searchDeps_.challengeEventId ? searchDeps_.challengeEventId() : std::string();
    if (!id.empty()) GameModeMatchmaking(id);
  });
  // All five start switched off; the Enable methods below turn them on.
  for (auto* b : {pvp_, coop_, friendly_, randomKravo_, eventsKravo_}) {
    SetButton(b, false);
    AddPressEffect(b->gameObject());
  }

  // This copy has to come before the std::move into Initialize. The page goes on asking
  // searchDeps_ for availability, friendly modes and the event id, and after the move those
  // functions could be empty.
  searchDeps_ = actions_.matchmaking;
  matchMaking_ = gameObject().AddComponent<client::MatchMakingPanel>();
  matchMaking_->Initialize(page, std::move(actions_.matchmaking), [this] { EnablePanelsAndInteraction(); });
  panel_->matchMakingPanel = matchMaking_;
  friendly_->onClick.AddListener([this] { OpenMatchMakingPanel(); });
  // The emoji page is a full page over the strip and the switch bar: its
  // CLOSE (or Escape) is the way back, and the strip stays put meanwhile.
  emojiDeck_ = gameObject().AddComponent<client::EmojiDeckManager>();
  emojiDeck_->Build(OverlayRoot(), std::move(actions_.saveEmojiDeck));
  emojiDeck_->onClosed = [this] { EnableMainMenuSwipe(true); };
  auto* emojis = MakeButton("EmojisButton", page, "EMOJIS", 400, [this] {
    // Moved to the end of its siblings at each opening, so that objects added to the overlay later
    // don't cover it. Swiping goes off here and comes back through onClosed.
    emojiDeck_->page()->transform().SetAsLastSibling();
    EnableMainMenuSwipe(false);
    emojiDeck_->Open();
  });
  ui::Rt(emojis->gameObject()).SetSizeDelta({360, 120});
  if (!hooks.closeEmojiStates) hooks.closeEmojiStates = [this] {
    emojiDeck_->CloseAnimationStates();
    emojiDeck_->HideUsePanel();
    emojiDeck_->OnExitCloseEmojiSwap();
  };

  // The name prompt: a dimmer that holds the page still, and over it an
  // opaque box with the name to type, light text on the dark box.
  nameDimmer_ = Box("UserNameDimmer", page, {0, 0}, 0, {0, 0, 0, 0.7f});
  ui::Rt(*nameDimmer_).Stretch();
  nameDimmer_->SetActive(false);
  namePanel_ = Box("UserNamePanel", page, {900, 640}, 0, {0.13f, 0.16f, 0.27f, 1});
  Label("Text", ui::Rt(*namePanel_), "Choose your name", 56, {820, 120}, 220);
  auto* nameBox = Box("NameInput", ui::Rt(*namePanel_), {760, 110}, 80, {1, 1, 1, 0.18f});
  nameInput_ = nameBox->AddComponent<ui::InputField>();
  nameInput_->characterLimit = 24;
  nameInput_->textComponent = Label("Text", ui::Rt(*nameBox), "", 48, {740, 100});
  nameInput_->textComponent->SetRichText(false);
  // userNameInput follows each edit and is what CONFIRM hands over; the field itself is not read
  // then.
  nameInput_->onValueChanged.AddListener([this](const std::string& typed) { userNameInput = typed; });
  nameMessage_ = Label("Message", ui::Rt(*namePanel_), "", 40, {820, 100}, -40);
  nameMessage_->SetColor({1, 0.6f, 0.5f, 1});
  // Confirming only passes the name on. The prompt stays until CloseUserNameSetPanel, which leaves
  // room for a message and another try.
  nameConfirm_ = MakeButton("ConfirmButton", ui::Rt(*namePanel_), "CONFIRM", -200, [this] {
    if (onNameConfirm_) onNameConfirm_(userNameInput);
  });
  namePanel_->SetActive(false);

  // The advert-not-loaded notice, over the strip; it goes by itself.
  adNotLoaded_ = Box("AdNotLoadedPopup", OverlayRoot(), {900, 480}, 0, kPanel);
  Label("Text", ui::Rt(*adNotLoaded_), "The advert could not be loaded. Try again later.", 44, {820, 200}, 80);
  MakeButton("CloseButton", ui::Rt(*adNotLoaded_), "OK", -140, [this] { adNotLoaded_->SetActive(false); });
  adNotLoaded_->AddComponent<AdNotLoadedNotice>();
  adNotLoaded_->SetActive(false);
}

void UIManager::SetAnnouncementText(const std::string& text) { announcement_->SetText(text); }
void UIManager::EnablePvpButton(bool enable) { SetButton(pvp_, enable); }
void UIManager::EnableCoopButton(bool enable) { panel_->EnableCoopButton(enable); }
void UIManager::EnableFriendlyButton(bool enable) { SetButton(friendly_, enable); }
// The friendly choices are the matchmaking panel's (behind FRIENDLY).
void UIManager::EnableFriendlyPvpButton(bool enable) { matchMaking_->EnableFriendlyPvpButton(enable); }
void UIManager::EnableFriendlyCoopButton(bool enable) { matchMaking_->EnableFriendlyCoopButton(enable); }
void UIManager::EnableRandomKravoButton(bool enable) { SetButton(randomKravo_, enable); }
void UIManager::EnableEventsKravoButton(bool enable) { SetButton(eventsKravo_, enable); }

// Opens the prompt afresh: the confirm button is on again and the old message gone. userNameInput
// is set by hand because SetTextWithoutNotify does not raise onValueChanged; without that,
// confirming an untouched name would send the previous text.
void UIManager::OpenUserNameSetPanel(const std::string& userName,
                                     std::function<void(const std::string& userName)> onConfirm) {
  onNameConfirm_ = std::move(onConfirm);
  userNameInput = userName;
  nameInput_->SetTextWithoutNotify(userName);
  SetButton(nameConfirm_, true);
  nameMessage_->SetText("");
  // Over whatever the page gained since it was built (the co-op chest box).
  nameDimmer_->transform().SetAsLastSibling();
  // The box goes last so that it lies above the dimmer; in the opposite order the dimmer would
  // cover it.
  namePanel_->transform().SetAsLastSibling();
  nameDimmer_->SetActive(true);
  namePanel_->SetActive(true);
}

void UIManager::EnableUserNameConfirmButton(bool enable) { SetButton(nameConfirm_, enable); }
void UIManager::SetUserNamePanelMessage(const std::string& text) { nameMessage_->SetText(text); }

// Dropping the callback also frees what it captured.
void UIManager::CloseUserNameSetPanel() {
  nameDimmer_->SetActive(false);
  namePanel_->SetActive(false);
  onNameConfirm_ = nullptr;
}

// A player name is outside text: its tags must not change the line.
void UIManager::SetUserName(const std::string& userName) { userName_->SetText(ui::NoParse(userName)); }

// ---- Searches ----

void UIManager::OnPvPButtonClicked() {
  DirectMatchMaking(true);
  PlayButtonEvent("battle_button_click", "Battle button clicked");
  PlayButtonEvent("battle_coop_button_click", "Battle or Coop button clicked");
}

void UIManager::OnCoOpButtonClicked() {
  auto* user = core::User::Instance();
  // A user who cannot join is passed to the rewarded adverts instead of a search, at a remaining
  // count of 0 as well as above it, and no click event is sent. With no user the search goes
  // ahead.
  if (user && !user->CanJoinCoop() && user->CoopRemainingAdCount >= 0) {
    if (auto* ads = core::Service<core::RewardedAds>::Get(runtime())) ads->ShowWatchAdCoopAdMax(nullptr);
    return;
  }
  DirectMatchMaking(false);
  PlayButtonEvent("coop_button_click", "Coop Button Clicked");
  PlayButtonEvent("battle_coop_button_click", "Battle or Coop button clicked");
}

// A missing newMatchmakingAvailable hook counts as unavailable. StartSearch takes the mode as
// co-op, hence the negation, and the empty id marks a search outside the events.
void UIManager::DirectMatchMaking(bool isPvp) {
  if (!(searchDeps_.newMatchmakingAvailable && searchDeps_.newMatchmakingAvailable())) return;
  Click();
  StartSearch(!isPvp, "");
  if (FirstClickAfterTutorial) FirstClickAfterTutorial(isPvp);
}

void UIManager::OpenRandomDeckEvent() {
  auto* panel = menu::liveops::RandomKravoManager::Instance();
  if (!panel) {
    platform::log::Warn("random deck: no event panel in this menu");
    return;
  }
  panel->OpenRandomKravoInfoPanel(std::string(core::Constants::RANDOM_KRAVO_EVENT_ID), false, false);
}

void UIManager::GameModeMatchmaking(const std::string& eventID) {
  if (!(searchDeps_.newMatchmakingAvailable && searchDeps_.newMatchmakingAvailable())) return;
  StartSearch(false, eventID);
}

// Common end of the battle, co-op and event searches; checking availability is left to the caller.
// Mode and event id are both written each time, even when the id is empty, so an ordinary search
// does not inherit the last event. They must be in place before StartDirectMatchMaking.
void UIManager::StartSearch(bool coop, const std::string& eventId) {
  matchMaking_->SetMatchmakingCancelButton(true);
  if (searchDeps_.setIsCoOpGamePlay) searchDeps_.setIsCoOpGamePlay(coop);
  if (searchDeps_.setGameModeId) searchDeps_.setGameModeId(eventId);
  EnableMainMenuSwipe(false);
  // Only an ordinary PvP search releases the tutorial, and not once tutorialFinished says yes; a
  // missing tutorialFinished counts as not finished.
  if (!coop && eventId.empty() && isTutorialGameplay && TutorialRelease) {
    if (!(actions_.tutorialFinished && actions_.tutorialFinished())) TutorialRelease();
  }
  matchMaking_->SetActive(true);
  matchMaking_->StartDirectMatchMaking();
}

// One active friendly mode is enough to open the panel. Unset hooks read as false: without a
// maintenance hook nothing is blocked, but without both friendly hooks the panel stays shut. No
// search starts here, so mode and event id are left alone.
void UIManager::OpenMatchMakingPanel() {
  const bool maintenance = searchDeps_.beforeMaintenance && searchDeps_.beforeMaintenance();
  const bool friendly = (searchDeps_.friendlyPvpActive && searchDeps_.friendlyPvpActive()) ||
                        (searchDeps_.friendlyCoopActive && searchDeps_.friendlyCoopActive());
  if (maintenance || !friendly) return;
  Click();
  matchMaking_->SetMatchmakingCancelButton(true);
  EnableMainMenuSwipe(false);
  matchMaking_->SetActive(true);
  matchMaking_->OpenMatchMakingPanel();
}

void UIManager::CloseMatchMakingPanel() {
  matchMaking_->CloseMatchMakingPanel();
  EnableMainMenuSwipe(true);
}

// The matchmaking panel gets this as its callback in Initialize. Swiping comes back only if
// ClientManager holds no game mode id; no ClientManager counts as none.
void UIManager::EnablePanelsAndInteraction() {
  switchPanel_->gameObject().SetActive(true);
  auto* root = core::ClientManager::Instance();
  if (!root || root->gameModeId.empty()) EnableMainMenuSwipe(true);
}

// ---- Co-op rights ----

void UIManager::RefreshCoopButton() { panel_->Refresh(); }

void UIManager::SetCoopPopupActive(bool active) { panel_->SetCoopPopupActive(active); }

// ---- Attribution ----

void UIManager::Attribution(const std::string& event, const std::string& key, const std::string& value, bool mirror) {
  // Each service is optional and skipped when missing. With mirror the same pair also goes to the
  // analytics client; play buttons ask for that, trophy milestones do not.
  if (auto* attribution = core::Service<core::AttributionSdk>::Get(runtime())) attribution->LogEvent(event, {{key, value}});
  if (!mirror) return;
  if (auto* analytics = core::Service<core::AnalyticsClient>::Get(runtime()))
    analytics->LogAppsflyerEvent(event, {{key, value}});
}

// Reports a click in two shapes: under its own name, and as button_clicked with that name as the
// key. The co-op button thus sends coop_button_click, then button_clicked with coop_button_click =
// Coop Button Clicked. The panel key has a space for attribution and none for the mobile service.
void UIManager::PlayButtonEvent(const std::string& event, const std::string& text) {
  Attribution(event, "Battle Panel", text, true);
  Attribution("button_clicked", event, text, true);
  if (auto* mobile = core::Service<core::MobileAnalyticsSdk>::Get(runtime())) {
    mobile->SendLog(event, {{"BattlePanel", text}});
    mobile->SendLog("button_clicked", {{event, text}});
  }
}

// Sends the milestones reached but not yet reported. With a highest count of 320 and no flags
// stored, 50, 100, 200 and 300 go out in one call, each under its own name and as Trophy_reached;
// after that nothing is sent until 400. Trophies lost in between don't matter, since HighestTrophy
// is compared.
void UIManager::CheckTrophyEventsAppsFlyer() {
  auto* user = core::User::Instance();
  if (!user) return;
  auto& store = runtime().settings();
  for (const auto& m : kTrophyMilestones) {
    if (store.GetInt(m.key, 0) != 0 || user->HighestTrophy < m.trophies) continue;
    const std::string score = std::to_string(m.trophies);
    Attribution(m.event, "af_score", score, false);
    store.SetInt(m.key, 1);
    Attribution("Trophy_reached", "af_score", score, false);
    if (auto* mobile = core::Service<core::MobileAnalyticsSdk>::Get(runtime())) {
      mobile->SendLog(m.event, {{"af_score", score}});
      mobile->SendLog("Trophy_reached", {{"af_score", score}});
    }
  }
}

// ---- The foundation's shell ----

void UIManager::ToggleShopButtonNotif(bool active) { switchPanel_->button(SwitchPanel::Shop).ToggleButtonNotif(active); }
void UIManager::ActivateShopBadgeToolTip(bool isActive) {
  switchPanel_->button(SwitchPanel::Shop).ActivateToolTip(isActive);
}
void UIManager::SetShopRedBadge(int32_t count) { switchPanel_->button(SwitchPanel::Shop).SetRedLabel(count); }

void AdNotLoadedNotice::Update() {
  // Unscaled time lets the notice close by itself even when game time is slowed or stopped.
  shownFor_ += runtime().time().unscaledDeltaTime();
  if (shownFor_ >= kShownSeconds) gameObject().SetActive(false);
}

platform::engine::Ref<platform::engine::Behaviour> UIManager::adNotLoadedPopup() const {
  return platform::engine::Ref<platform::engine::Behaviour>(adNotLoaded_->GetComponent<AdNotLoadedNotice>());
}

}  // namespace menu::shell
