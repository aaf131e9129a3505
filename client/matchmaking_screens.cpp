/*
 * Builds and drives the searching view on the loading canvas and the menu's friendly-battle panel,
 * and routes the matchmaking client's screen requests to them. The two views meet in the runtime's
 * LoadingManager, where the searching view registers itself and the cancel flag is kept. Button
 * clicks leave the panel through MatchMakingPanelDeps callbacks to the matchmaking client, and
 * results come back through MatchmakingScreenRequests. The searching view should be built before
 * the panel is initialized, because Initialize rewires the cancel button only if it finds that
 * view.
 */
#include "client/matchmaking_screens.h"

#include <charconv>
#include <iterator>
#include <utility>

#include "backend/lobby/lobby_tables.h"
#include "gui/screen_parts.h"
#include "client/connection_manager.h"
#include "core/assets/audio_manager.h"
#include "core/assets/localization.h"
#include "core/client_manager.h"
#include "network/matchmaking/gamelift_client.h"
#include "platform/engine/runtime.h"
#include "platform/tween/runner.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tweens.h"
#include "platform/ui/widgets.h"

namespace client {

namespace ui = platform::ui;
namespace tw = platform::tween;
using core::LocalizedStringEnum;
using platform::Color;
using platform::engine::GameObject;
using namespace gui::parts;

namespace {

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kRed{0.9f, 0.15f, 0.15f, 1};
constexpr Color kGreyLabel{0.5f, 0.5f, 0.5f, 1};
constexpr Color kRedButton{0.85f, 0.22f, 0.20f, 1};
constexpr Color kGreyButton{0.45f, 0.45f, 0.48f, 1};
constexpr float kDotSeconds = 0.5f;


std::string Localized(LocalizedStringEnum key, std::string_view fallback) {
  return core::LocalizationManager::GetTextWithKeyWithDefault(key, fallback);
}

// Takes the button's first child as its label, so a button whose first child carries no text gives
// null, as does one without children.
ui::Text* ButtonLabel(ui::Button& button) {
  auto* child = button.gameObject().transform().childCount() ? button.gameObject().transform().GetChild(0) : nullptr;
  return child ? child->gameObject().GetComponent<ui::Text>() : nullptr;
}

const char* const kTips[] = {"Merge two equal units to rank them up.", "Summoning costs more with every unit.",
                             "Bosses come every few waves: save mana for them."};

}  // namespace

// Wraps around the list, so any counter value is valid: with three tips, n = 4 gives index 1, the
// second tip.
std::string LoadingTip(size_t n) { return kTips[n % std::size(kTips)]; }

// ---- The searching view ----

void MatchMakingSearchPanel::Build(ui::RectTransform& parent) {
  area_ = ui::CreateUiObject("MatchmakingArea", &parent);
  ui::Rt(*area_).Stretch();
  status_ = Label("MatchmakingText", ui::Rt(*area_), "", 64, {900, 120}, 60);
  auto* tips = Box("TipsArea", ui::Rt(*area_), {900, 220}, -260, {0, 0, 0, 0.35f});
  tipsGroup_ = tips->AddComponent<ui::CanvasGroup>();
  auto* heading = Label("Heading", ui::Rt(*tips), Localized(LocalizedStringEnum::TIP, "TIP"), 44, {860, 60}, 70);
  tip_ = Label("Tip", ui::Rt(*tips), "", 40, {860, 130}, -30);
  cancel_ = MakeButton("CancelButton", ui::Rt(*area_), Localized(LocalizedStringEnum::CANCEL, "CANCEL"), -520, nullptr);
  texts_ = {status_, heading, tip_, ButtonLabel(*cancel_)};
  // The cancel button's image must stay first, because FadeAll attaches its completion callback to
  // the first image.
  images_ = {cancel_->gameObject().GetComponent<ui::Image>(), tips->GetComponent<ui::Image>()};
  SetCancelButton(true);
  LoadingManager::Of(runtime()).searchingView = this;
}

void MatchMakingSearchPanel::OnDestroy() {
  auto& loading = LoadingManager::Of(runtime());
  // A newer view may have registered since, so the pointer is cleared only if it still names this
  // one. The tweens are killed because their callbacks hold this object.
  if (loading.searchingView == this) loading.searchingView = nullptr;
  dotsSequence_.Kill();
  for (auto& t : fades_) t.Kill();
}

const std::string& MatchMakingSearchPanel::statusText() const { return status_->text(); }
ui::RectTransform& MatchMakingSearchPanel::tipsArea() const { return ui::Rt(tipsGroup_->gameObject()); }

void MatchMakingSearchPanel::SetMatchmakingSearchPanelText(const std::string& text) {
  // The old sequence must stop first, or its next callback would write the previous text over the
  // new one.
  dotsSequence_.Kill();
  status_->SetText(text);
  // Each callback keeps its own copy of the text because it runs long after this call returns. The
  // dots can be held as a plain pointer since they are string literals.
  auto show = [this, text](const char* dots) {
    return [this, text, dots] { status_->SetText(text + dots); };
  };
  // With kDotSeconds at 0.5, one, two and three dots appear at 0.5, 1.0 and 1.5 seconds. After one
  // more interval the bare text returns and the cycle repeats until the sequence is killed.
  dotsSequence_ = runtime().tweens().NewSequence();
  dotsSequence_.InsertCallback(kDotSeconds, show("."))
      .InsertCallback(2 * kDotSeconds, show(".."))
      .InsertCallback(3 * kDotSeconds, show("..."))
      .AppendInterval(kDotSeconds)
      .AppendCallback(show(""))
      .SetLoops(-1)
      .SetEase(tw::Ease::Linear)
      .SetUnscaled()
      .SetTarget(this);
}

void MatchMakingSearchPanel::FadeAll(float textAlpha, float imageAlpha, float textSeconds, float imageSeconds,
                                     std::function<void()> onFirstImage) {
  // Earlier fades are stopped so that two tweens never drive the same alpha. The new ones start
  // from the current alpha, which lets a half-finished fade-out turn back smoothly.
  for (auto& t : fades_) t.Kill();
  fades_.clear();
  for (auto* t : texts_) fades_.push_back(ui::TweenFade(*t, textAlpha, textSeconds).SetEase(tw::Ease::OutQuad));
  fades_.push_back(ui::TweenFade(*tipsGroup_, textAlpha, textSeconds).SetEase(tw::Ease::OutQuad));
  for (size_t i = 0; i < images_.size(); ++i) {
    auto fade = ui::TweenFade(*images_[i], imageAlpha, imageSeconds).SetEase(tw::Ease::OutQuad);
    if (i == 0 && onFirstImage) fade.OnComplete(std::move(onFirstImage));
    fades_.push_back(fade);
  }
}

// Showing restarts the text and fades everything in. Hiding depends on the cause: without a cancel
// click the deactivate callback runs at once, and after a click the view fades out first.
void MatchMakingSearchPanel::SetSearchingPanelActive(bool active, std::function<void()> deactivate,
                                                     bool isCancelButtonClicked) {
  if (active) {
    fading_ = false;
    // A set onShown takes over what happens on showing, and the built-in tip rotation then does
    // not advance.
    if (onShown) onShown();
    else tip_->SetText(LoadingTip(tipIndex_++));
    const bool coop = isCoOpGamePlay && isCoOpGamePlay();
    const auto& texts = LoadingManager::Of(runtime()).texts;
    SetMatchmakingSearchPanelText(coop ? texts.lookingCoopLocalizedString : texts.lookingForBattleLocalizedString);
    // From wherever an earlier fade left them.
    FadeAll(1, 1, 0.25f, 0.25f, nullptr);
    return;
  }
  dotsSequence_.Kill();
  if (!isCancelButtonClicked) {
    if (deactivate) deactivate();
    return;
  }
  fading_ = true;
  // Completion follows the first image's 0.25 second fade, not the 0.5 second text fade. The
  // caller's deactivate runs before the canvas is switched off, and the click flag is cleared last
  // so that the next close is not taken for a cancel.
  FadeAll(0, 0, 0.5f, 0.25f, [this, deactivate = std::move(deactivate)] {
    fading_ = false;
    auto& loading = LoadingManager::Of(runtime());
    if (deactivate) deactivate();
    loading.EnableLoadingCanvas(false);
    loading.isCancelButtonClicked = false;
  });
}

void MatchMakingSearchPanel::SetCancelButton(bool isEnabled) {
  cancel_->SetInteractable(isEnabled);
  if (auto* image = cancel_->gameObject().GetComponent<ui::Image>()) {
    Color c = isEnabled ? kRedButton : kGreyButton;
    // The current alpha is kept, so changing the button's state during a fade changes its colour
    // without making it jump to full opacity. The label below is treated the same way.
    c.a = image->color().a;
    image->SetColor(c);
  }
  if (auto* label = ButtonLabel(*cancel_)) {
    Color c = isEnabled ? kWhite : kGreyLabel;
    c.a = label->color().a;
    label->SetColor(c);
  }
}

// ---- The menu panel ----

void UseGameliftClient(platform::engine::Runtime& runtime, MatchMakingPanelDeps& deps) {
  using network::matchmaking::GameliftClient;
  // The callbacks outlive this call, so they hold the runtime's address and look the client up on
  // each use. The runtime must outlive them; a missing client turns the actions into no-ops and
  // availability into false.
  auto* rt = &runtime;
  deps.newMatchmakingAvailable = [rt] {
    auto* c = GameliftClient::Instance(*rt);
    return c && c->NewMatchmakingAvailable();
  };
  deps.matchMakingConnect = [rt] {
    if (auto* c = GameliftClient::Instance(*rt)) c->MatchMakingConnect();
  };
  deps.friendlyMatchmakingConnect = [rt](int32_t code) {
    if (auto* c = GameliftClient::Instance(*rt)) c->FriendlyMatchmakingConnect(code);
  };
  deps.matchmakingCancel = [rt] {
    if (auto* c = GameliftClient::Instance(*rt)) c->MatchmakingCancel();
  };
}

MatchMakingPanelDeps MenuMatchmakingDeps(platform::engine::Runtime& runtime, std::function<ConnectionManager*()> flow) {
  MatchMakingPanelDeps deps;
  UseGameliftClient(runtime, deps);
  // Builds a getter for one MenuFlow switch. It reads the switch when called, so configuration
  // loaded after the panel was built still counts, and no controller reads as off.
  auto flag = [flow](bool MenuFlow::*member) {
    return [flow, member] {
      auto* f = flow ? flow() : nullptr;
      return f && f->menuFlow().*member;
    };
  };
  deps.friendlyPvpActive = flag(&MenuFlow::friendlyPvpActiveConfig);
  deps.friendlyCoopActive = flag(&MenuFlow::friendlyCoopActiveConfig);
  deps.beforeMaintenance = [flow] {
    auto* f = flow ? flow() : nullptr;
    return f && f->recoveryFlow().BeforeMaintenance;
  };
  deps.setIsCoOpGamePlay = [](bool coop) {
    if (auto* root = core::ClientManager::Instance()) root->isCoOpGamePlay = coop;
  };
  deps.setGameModeId = [](const std::string& id) {
    if (auto* root = core::ClientManager::Instance()) root->gameModeId = id;
  };
  deps.challengeEventId = [flow] {
    auto* f = flow ? flow() : nullptr;
    if (!f) return std::string();
    const auto& events = f->lobbyApi().tables.GameModeChallengeEvents;
    // The first entry of the event table is used, and an empty id stands for no challenge event.
    return events.empty() ? std::string() : events.begin()->first;
  };
  return deps;
}

// The whole text must be one number that fits int32_t: "0123" gives 123, while "", "12a", " 12"
// and "2147483648" give nullopt.
std::optional<int32_t> MatchMakingPanel::ParseRoomCode(const std::string& text) {
  int32_t code = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, code);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return code;
}

void MatchMakingPanel::Initialize(ui::RectTransform& parent, MatchMakingPanelDeps deps,
                                  std::function<void()> enableAfterMatchMakingPanelClose) {
  deps_ = std::move(deps);
  // The listener is appended, not replaced, and runs on each CloseMatchMakingPanel.
  if (enableAfterMatchMakingPanelClose) OnMatchMakingClosed.push_back(std::move(enableAfterMatchMakingPanelClose));
  root_ = ui::CreateUiObject("MatchMakingPanel", &parent);
  ui::Rt(*root_).Stretch();
  root_->AddComponent<ui::Image>()->SetColor({0, 0, 0, 0.6f});

  battleMode_ = Box("BattleModePanel", ui::Rt(*root_), {900, 760}, 0, kPanel);
  Label("Title", ui::Rt(*battleMode_), "FRIENDLY BATTLE", 60, {820, 120}, 280);
  pvp_ = MakeButton("PvpButton", ui::Rt(*battleMode_), "PVP", 110, [this] { FriendlyClick(false); });
  coop_ = MakeButton("CoopButton", ui::Rt(*battleMode_), "CO-OP", -70, [this] { FriendlyClick(true); });
  MakeButton("CloseButton", ui::Rt(*battleMode_), "CLOSE", -250, [this] { CloseMatchMakingPanel(); });

  friendlyMode_ = Box("FriendlyModePanel", ui::Rt(*root_), {900, 760}, 0, kPanel);
  MakeButton("CreateRoomButton", ui::Rt(*friendlyMode_), "CREATE ROOM", 180, [this] { CreateClick(); });
  MakeButton("JoinButton", ui::Rt(*friendlyMode_), "JOIN ROOM", 0, [this] { JoinClick(); });
  MakeButton("CloseButton", ui::Rt(*friendlyMode_), "CLOSE", -180, [this] { CloseMatchMakingPanel(); });

  friendlyCreate_ = Box("FriendlyCreatePanel", ui::Rt(*root_), {900, 620}, 0, kPanel);
  Label("Title", ui::Rt(*friendlyCreate_), "ROOM CODE", 52, {820, 100}, 200);
  matchCode_ = Label("MatchCodeText", ui::Rt(*friendlyCreate_), "", 90, {820, 150}, 50);
  // Cancel only asks the client to stop and does not hide this page. The page goes away when a
  // close request reaches the panel.
  MakeButton("CancelButton", ui::Rt(*friendlyCreate_), "CANCEL", -180, [this] { Cancel(); });

  friendlyJoin_ = Box("FriendlyJoinPanel", ui::Rt(*root_), {900, 760}, 0, kPanel);
  auto* input = Box("CodeInputField", ui::Rt(*friendlyJoin_), {700, 140}, 200, {1, 1, 1, 0.15f});
  codeInput_ = input->AddComponent<ui::InputField>();
  codeInput_->contentType = ui::InputField::ContentType::IntegerNumber;
  // Ten characters are enough for the largest int32_t, 2147483647. Larger ten-digit entries are
  // refused by ParseRoomCode.
  codeInput_->characterLimit = 10;
  codeInput_->textComponent = Label("Text", ui::Rt(*input), "", 64, {680, 130});
  placeholder_ = Label("Placeholder", ui::Rt(*input), "", 56, {680, 130});
  codeInput_->placeholder = placeholder_;
  connect_ = MakeButton("ConnectButton", ui::Rt(*friendlyJoin_), "CONNECT", 0, [this] { ConnectClick(); });
  MakeButton("CloseButton", ui::Rt(*friendlyJoin_), "CLOSE", -180, [this] { Cancel(); });

  // The loading canvas's cancel button cancels the search, whatever it did before.
  if (auto* view = LoadingManager::Of(runtime()).searchingView; view && view->cancelButton()) {
    view->cancelButton()->onClick.RemoveAllListeners();
    // It outlives the menu: it holds the client's cancel, not the panel.
    view->cancelButton()->onClick.AddListener([rt = &runtime(), cancel = deps_.matchmakingCancel] {
      Click();
      auto& loading = LoadingManager::Of(*rt);
      // The flag is set before the cancel runs, so a close triggered by that cancel can already
      // see that the player clicked.
      loading.isCancelButtonClicked = true;
      // The invitation callback is taken out before it is called, so it runs once even if the
      // button is pressed again.
      if (auto invitation = std::exchange(loading.invitationCancel, nullptr)) invitation();
      if (cancel) cancel();
    });
  }
  root_->SetActive(false);
}

void MatchMakingPanel::OnDestroy() { openTween_.Kill(); }

void MatchMakingPanel::Interactable(ui::Button* button, bool on) { SetButton(button, on); }

// Resets to the mode chooser, whichever page was open last. The conditions are checked after
// showing, so a refusal goes through CloseMatchMakingPanel and its listeners still run, as the
// opener may rely on them.
void MatchMakingPanel::OpenMatchMakingPanel() {
  Show(friendlyMode_, false);
  Show(friendlyCreate_, false);
  Show(friendlyJoin_, false);
  auto& chooser = ui::Rt(*battleMode_);
  chooser.SetLocalScale({0.8f, 0.8f});
  Show(battleMode_, true);
  Show(root_, true);
  const bool maintenance = deps_.beforeMaintenance && deps_.beforeMaintenance();
  const bool pvpOn = deps_.friendlyPvpActive && deps_.friendlyPvpActive();
  const bool coopOn = deps_.friendlyCoopActive && deps_.friendlyCoopActive();
  if (maintenance || !(pvpOn || coopOn)) return CloseMatchMakingPanel();
  // One active mode is enough to open the panel, so the button of an inactive mode is disabled
  // here.
  Interactable(pvp_, pvpOn);
  Interactable(coop_, coopOn);
  openTween_.Kill();
  openTween_ = ui::TweenScale(chooser, {1, 1}, 0.2f).SetEase(tw::Ease::OutBack).SetUnscaled();
}

void MatchMakingPanel::FriendlyClick(bool coop) {
  // Checked again on the click because maintenance may have begun or the mode been switched off
  // while the chooser was open. In that case the button is disabled and the page stays.
  const bool maintenance = deps_.beforeMaintenance && deps_.beforeMaintenance();
  const auto& on = coop ? deps_.friendlyCoopActive : deps_.friendlyPvpActive;
  if (maintenance || !(on && on())) return Interactable(coop ? coop_ : pvp_, false);
  // The co-op flag and the empty game mode id are set here, before a room can be created or
  // joined, so that an event id from an earlier choice does not carry over.
  if (deps_.setIsCoOpGamePlay) deps_.setIsCoOpGamePlay(coop);
  if (deps_.setGameModeId) deps_.setGameModeId("");
  Show(battleMode_, false);
  Show(friendlyMode_, true);
  Click();
}

void MatchMakingPanel::CreateClick() {
  if (!(deps_.newMatchmakingAvailable && deps_.newMatchmakingAvailable())) return;
  // The waiting text goes in before the request, so a room code that arrives during the call is
  // not overwritten by it.
  SetMatchMakingCode(Localized(LocalizedStringEnum::CREATING, "Creating..."));
  // Creating a room sends code 0, where joining sends the typed number.
  if (deps_.friendlyMatchmakingConnect) deps_.friendlyMatchmakingConnect(0);
  Show(friendlyMode_, false);
  Show(friendlyCreate_, true);
  Click();
}

void MatchMakingPanel::JoinClick() {
  if (!(deps_.newMatchmakingAvailable && deps_.newMatchmakingAvailable())) return;
  Click();
  // An earlier attempt may have left the button disabled by FriendlyMatchCodeJoin, so each visit
  // enables it again.
  Interactable(connect_, true);
  Show(friendlyMode_, false);
  Show(friendlyJoin_, true);
  codeInput_->SetTextWithoutNotify("");
  placeholder_->SetText(Localized(LocalizedStringEnum::ENTERCODE, "ENTER CODE!"));
  placeholder_->SetColor(kWhite);
  if (auto* events = ui::EventSystem::Find(runtime())) events->SetSelectedGameObject(&codeInput_->gameObject());
}

void MatchMakingPanel::ConnectClick() {
  Click();
  // Text that is not a valid code sends nothing and leaves the button enabled, so the player can
  // correct it.
  if (auto code = ParseRoomCode(codeInput_->text())) FriendlyMatchCodeJoin(*code);
  placeholder_->SetText("");
  placeholder_->SetColor(kWhite);
}

void MatchMakingPanel::FriendlyMatchCodeJoin(int32_t matchCode) {
  if (!(deps_.newMatchmakingAvailable && deps_.newMatchmakingAvailable())) return;
  if (deps_.friendlyMatchmakingConnect) deps_.friendlyMatchmakingConnect(matchCode);
  // Blocks a second request while the first is pending. SetFriendlyJoinMessage enables the button
  // again when the code is refused.
  Interactable(connect_, false);
}

void MatchMakingPanel::Cancel() {
  if (deps_.matchmakingCancel) deps_.matchmakingCancel();
}

void MatchMakingPanel::SetFriendlyJoinMessage() {
  Sound("error", true);
  // The field is emptied so that the placeholder, which carries the error message, can be seen.
  codeInput_->SetTextWithoutNotify("");
  placeholder_->SetText(Localized(LocalizedStringEnum::INVALIDCODE, "Invalid Code"));
  placeholder_->SetColor(kRed);
  Interactable(connect_, true);
}

void MatchMakingPanel::StartDirectMatchMaking() {
  auto& loading = LoadingManager::Of(runtime());
  // Clears a click left from an earlier search before the view opens, so that it is not applied to
  // this one.
  loading.isCancelButtonClicked = false;
  loading.EnableMatchMakingPanel(true);
  if (deps_.matchMakingConnect) deps_.matchMakingConnect();
}

void MatchMakingPanel::SetMatchMakingCode(const std::string& matchCode) { matchCode_->SetText(matchCode); }

void MatchMakingPanel::CloseMatchMakingPanel() {
  // Iterates over a copy, so a listener may add or remove listeners without invalidating the loop.
  // They run while the panel is still shown.
  for (auto& fn : std::vector<std::function<void()>>(OnMatchMakingClosed))
    if (fn) fn();
  openTween_.Kill();
  Show(root_, false);
  LoadingManager::Of(runtime()).ResetLoadingBackground();
  ui::Rt(*battleMode_).SetLocalScale({0.85f, 0.85f});
}

void MatchMakingPanel::CloseMatchMakingSearchPanel() {
  // The panel closes through the callback, after the searching view has been dealt with. The
  // callback holds this panel, which must stay alive until then.
  LoadingManager::Of(runtime()).EnableMatchMakingPanel(false, [this] { CloseMatchMakingPanel(); });
}

void MatchMakingPanel::SetMatchmakingSearchPanelText(const std::string& text) {
  if (auto* view = LoadingManager::Of(runtime()).searchingView) view->SetMatchmakingSearchPanelText(text);
}

void MatchMakingPanel::SetMatchmakingCancelButton(bool isEnabled) {
  if (auto* view = LoadingManager::Of(runtime()).searchingView) view->SetCancelButton(isEnabled);
}

void MatchMakingPanel::SetActive(bool active) { Show(root_, active); }

void MatchMakingPanel::EnableFriendlyPvpButton(bool enable) {
  // Only a chooser on screen is updated, since OpenMatchMakingPanel reads the switches afresh each
  // time.
  if (battleMode_ && battleMode_->activeInHierarchy()) Interactable(pvp_, enable);
}

void MatchMakingPanel::EnableFriendlyCoopButton(bool enable) {
  if (battleMode_ && battleMode_->activeInHierarchy()) Interactable(coop_, enable);
}

// ---- The matchmaking client's screen requests ----

MatchMakingPanel* MatchmakingScreenRequests::Panel() const {
  // The search is not limited to one runtime, so panels belonging to another are skipped. Null
  // means that this runtime has no menu panel at the moment.
  for (auto* panel : platform::engine::Object::FindObjectsOfType<MatchMakingPanel>())
    if (&panel->runtime() == &runtime_) return panel;
  return nullptr;
}

void MatchmakingScreenRequests::CloseMatchMakingSearchPanel() {
  if (auto* panel = Panel()) return panel->CloseMatchMakingSearchPanel();
  // Outside the menu only a search's view closes; a match scene load keeps its canvas.
  auto& loading = LoadingManager::Of(runtime_);
  if (loading.matchMakingParent) loading.EnableMatchMakingPanel(false);
}

void MatchmakingScreenRequests::FriendlyBattleCode(int32_t code) {
  // The code is dropped without a panel, since only the menu has a place to show it.
  if (auto* panel = Panel()) panel->FriendlyBattleCode(code);
}

void MatchmakingScreenRequests::SetFriendlyJoinMessage() {
  if (auto* panel = Panel()) panel->SetFriendlyJoinMessage();
}

void MatchmakingScreenRequests::ShowMatchFound() {
  auto& loading = LoadingManager::Of(runtime_);
  // Uses the ordinary status text path, so the dots start over behind the new message.
  if (loading.searchingView) loading.searchingView->SetMatchmakingSearchPanelText(loading.texts.matchFoundLocalizedString);
}

void MatchmakingScreenRequests::SetCancelButton(bool enabled) {
  if (auto* view = LoadingManager::Of(runtime_).searchingView) view->SetCancelButton(enabled);
}

}  // namespace client
