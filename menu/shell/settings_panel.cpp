/*
 * Builds the settings hub once and afterwards only shows and hides its parts: a main card, the
 * community and daily-login pages, the redemption box and the account popups. The mail, news and
 * knowledge pages belong to SettingsMenu, so OpenMainPanel hides the hub and opens that menu on
 * the right tab, while the menu's settings button leads back here through openHub. currentPage_
 * remembers the page, with -1 for none. Stored callbacks hold a checked reference to the panel,
 * and code that waits for the backend checks it again after the wait. The flow is fetched at each
 * use, and null means there is no backend to call.
 */
#include "menu/shell/settings_panel.h"

#include <algorithm>
#include <cctype>

#include "battle/screen/battle_art.h"
#include "client/connection_manager.h"
#include "gui/screen_parts.h"
#include "core/assets/audio_manager.h"
#include "core/assets/localization.h"
#include "core/client_manager.h"
#include "core/constants.h"
#include "core/prefs_manager.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "core/services/backend_hooks.h"
#include "core/services/player_actions.h"
#include "core/services/rewards.h"
#include "core/user.h"
#include "menu/shell/account_popups.h"
#include "menu/shell/language_choice.h"
#include "menu/shell/settings_menu.h"
#include "platform/base/log.h"
#include "platform/base/settings_store.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ref.h"
#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/widgets.h"

namespace menu::shell {

namespace ui = platform::ui;
using namespace gui::parts;
using nlohmann::json;

namespace {

// A label's word from the text table in the current language, in capitals.
std::string Caps(core::LocalizedStringEnum key, std::string_view fallback) {
  return core::LocalizationManager::GetTextWithKeyWithDefault(key, fallback, core::CaseType::UpperCase);
}

constexpr platform::Color kOn{0.25f, 0.7f, 0.35f, 1}, kOff{0.55f, 0.2f, 0.2f, 1}, kBadge{0.85f, 0.15f, 0.15f, 1};
constexpr platform::Color kResultGood{1.0f / 255, 56.0f / 255, 89.0f / 255, 1}, kRed{1, 0, 0, 1};
constexpr const char* kConnectionError = "Connection Error!";

// Places a button at an exact point. The height given to MakeButton is just a placeholder, as the
// position is set right after.
ui::Button* At(const char* name, ui::RectTransform& parent, const std::string& text, platform::Vector2 pos,
               std::function<void()> onClick, platform::Vector2 size = {300, 96}) {
  auto* b = MakeButton(name, parent, text, 0, std::move(onClick));
  ui::Rt(b->gameObject()).SetSizeDelta(size);
  ui::Rt(b->gameObject()).SetAnchoredPosition(pos);
  if (auto* label = b->gameObject().GetComponentInChildren<ui::Text>(true)) label->SetFontSize(34);
  return b;
}

// A small badge (with an optional count) on a button's corner.
platform::engine::GameObject* BadgeOn(ui::Button& button, ui::Text** count = nullptr) {
  // The badge starts hidden; RefreshBadges decides when it shows. A caller that wants no number
  // leaves count null and gets no label, as the community button does.
  auto* badge = Box("Badge", ui::Rt(button.gameObject()), {46, 46}, 38, kBadge);
  battle::screen::DrawAsBadge(*badge->GetComponent<ui::Image>());
  ui::Rt(*badge).SetAnchoredPosition({130, 38});
  if (count) *count = Label("Count", ui::Rt(*badge), "", 30, {46, 46});
  badge->SetActive(false);
  return badge;
}

// The links of the hub's lower rows, each opening its page or popup.
struct HubLink {
  const char* name;
  const char* text;
  platform::Vector2 at;
  // A pointer to a method rather than a closure keeps the table constexpr; Act binds it to the
  // panel when the buttons are made.
  void (SettingsPanel::*open)();
};

}  // namespace

// Turns a zero-based language index into its code. Index 3 gives it, while 0, -1 and 7 all give
// en, so no value can read outside the table.
const char* SettingsLanguageCode(int32_t index) {
  static constexpr const char* kCodes[] = {"en", "fr", "de", "it", "pt", "es", "tr"};
  return index >= 1 && index <= 6 ? kCodes[index] : "en";
}

// The order matters here. hub_, flow_ and options_ are set before the Build methods that use them,
// and the switches, ticks and gift marks are set after the objects they show or hide exist. The
// hub itself is hidden at the very end.
SettingsPanel* SettingsPanel::Build(platform::engine::Runtime& runtime,
                                    std::function<client::ConnectionManager*()> flow,
                                    SettingsMenu& menu, ui::RectTransform& overlayRoot, SettingsPanelOptions options) {
  auto* hub = ui::CreateUiObject("SettingsHub", &overlayRoot);
  ui::Rt(*hub).SetSizeDelta({1080, 1920});
  auto* panel = hub->AddComponent<SettingsPanel>();
  panel->runtime_ = &runtime;
  panel->flow_ = std::move(flow);
  panel->options_ = std::move(options);
  panel->menu = &menu;
  panel->hub_ = hub;

  // The switches from the settings (a fresh install has all three on).
  if (auto* prefs = core::PrefsManager::Instance()) {
    // Read before SetSwitchImages further down, which draws these three flags. Without a
    // preference store they keep their initial values.
    panel->damageValueActive = prefs->GetBool(core::PrefsManager::DAMAGE_VALUE_ACTIVE_SETTING);
    panel->musicActive = prefs->GetBool(core::PrefsManager::MUSIC_ACTIVE_SETTING);
    panel->sfxActive = prefs->GetBool(core::PrefsManager::SFX_ACTIVE_SETTING);
  }

  auto* dimmer = Box("Dimmer", ui::Rt(*hub), {1080, 1920}, 0, {0, 0, 0, 0.5f});
  // A tap on the dimmer beside the card closes the hub, just as the X button does.
  dimmer->AddComponent<ui::Button>()->onClick.AddListener(panel->Act(&SettingsPanel::ClosePanelsThroughNegativeSpace));
  panel->BuildCard();
  panel->BuildCommunityPage();
  panel->BuildDailyLoginPage();
  panel->BuildRedemptionPanel();
  panel->BuildAccountPopups(overlayRoot);

  // The gifts as the player data has them.
  if (auto* user = core::User::Instance()) {
    panel->SetGiftClaimed(Gift::Facebook, user->FacebookGemClaimed);
    panel->SetGiftClaimed(Gift::Discord, user->DiscordGemClaimed);
  }
  panel->SetSwitchImages();
  panel->LoginSectionCheck();
  // Every link, transfer or unlink of a provider refreshes the ticks.
  if (auto* f = panel->flow_ ? panel->flow_() : nullptr) {
    // The address of the sign-in client is kept with the subscription, so that OnDestroy can tell
    // whether the flow still uses the same client.
    panel->providerAuth_ = &f->authApi();
    panel->providerEvent_ =
        panel->providerAuth_->LoginProviderEvent.Subscribe(panel->Act(&SettingsPanel::LoginSectionCheck));
  }
  // From now on the settings button opens this hub; until this line it opens the tabs directly.
  menu.openHub = panel->Act(&SettingsPanel::OpenPopupSettingsPanel);
  hub->SetActive(false);
  return panel;
}

// Wraps a method as a callback that does nothing once the panel is gone. Buttons, popups and
// events may hold the callback longer than the panel lives, so a bare this would be dangerous in
// it.
std::function<void()> SettingsPanel::Act(void (SettingsPanel::*method)()) {
  return [self = platform::engine::Ref<SettingsPanel>(this), method] {
    if (auto* p = self.get()) (p->*method)();
  };
}

// The same protection as Act, for a callback that has to carry a page.
std::function<void()> SettingsPanel::Open(Page page) {
  return [self = platform::engine::Ref<SettingsPanel>(this), page] {
    if (auto* p = self.get()) p->OpenMainPanel(page);
  };
}

// The hub's card: the switches, the language, the pages, the account
// section, the links and the player id, top to bottom.
void SettingsPanel::BuildCard() {
  card_ = Box("Card", ui::Rt(*hub_), {1020, 1640}, 0, kPanel);
  auto& card = ui::Rt(*card_);
  Label("Title", card, Caps(core::LocalizedStringEnum::SETTINGS, "SETTINGS"), 60, {600, 100}, 760);
  At("CloseButton", card, "X", {440, 760}, Act(&SettingsPanel::ClosePanelsThroughNegativeSpace), {100, 100});

  // The on and off marks lie on the same spot, and SetSwitchImages shows one of them. The images
  // are taken by reference because the helper fills the panel's own music_, sfx_ or damage_.
  auto switchButton = [&](const char* name, const std::string& text, float x, void (SettingsPanel::*toggle)(),
                          SwitchImages& images) {
    auto* b = At(name, card, text, {x, 600}, Act(toggle));
    images.on = Box("On", ui::Rt(b->gameObject()), {60, 20}, -36, kOn);
    images.off = Box("Off", ui::Rt(b->gameObject()), {60, 20}, -36, kOff);
  };
  switchButton("MusicButton", Caps(core::LocalizedStringEnum::MUSIC, "MUSIC"), -330, &SettingsPanel::ToggleMusicSetting,
               music_);
  switchButton("SfxButton", "SOUND", 0, &SettingsPanel::ToggleSfxSetting, sfx_);
  switchButton("DamageButton", "DAMAGE", 330, &SettingsPanel::ToggleDamageValueSetting, damage_);

  BuildLanguageChoice(card);

  // The pages.
  At("MailButton", card, Caps(core::LocalizedStringEnum::MAIL, "MAIL"), {-330, 330}, Open(MailPage));
  auto* community = At("CommunityButton", card, Caps(core::LocalizedStringEnum::COMMUNITY, "COMMUNITY"), {0, 330},
                       Open(CommunityPage));
  communityBadge_ = BadgeOn(*community);
  auto* knowledge = At("KnowledgeButton", card, "WIKI", {330, 330}, Open(KnowledgePage));
  // Unlike the community badge this one carries a number, which RefreshBadges writes through
  // knowledgeCount_.
  knowledgeBadge_ = BadgeOn(*knowledge, &knowledgeCount_);
  At("NewsButton", card, Caps(core::LocalizedStringEnum::NEWS, "NEWS"), {-165, 220}, Open(NewsPage));
  At("DailyLoginButton", card, "DAILY LOGIN", {165, 220}, Open(DailyLoginPage));

  BuildAccountSection(card);
  static constexpr HubLink kLinks[] = {
      {"RedeemButton", "REDEEM CODE", {-165, -100}, &SettingsPanel::OpenRedeemCodePanel},
      {"HelpButton", "SUPPORT", {165, -100}, &SettingsPanel::OpenHelpAndSupport},
      {"FAQButton", "FAQ", {-330, -230}, &SettingsPanel::OpenFAQ},
      {"TermsButton", "TERMS", {0, -230}, &SettingsPanel::OpenTerms},
      {"PrivacyButton", "PRIVACY", {330, -230}, &SettingsPanel::OpenPrivacy},
  };
  for (const auto& link : kLinks) At(link.name, card, link.text, link.at, Act(link.open));
  BuildPlayerId(card);
}

// The language choice; its popup hands the chosen language back here.
void SettingsPanel::BuildLanguageChoice(ui::RectTransform& card) {
  // The popup comes first, because the language button is built with a reference to it.
  languagePopup = ChooseLanguagePopUp::Build(ui::Rt(*hub_));
  platform::engine::Ref<SettingsPanel> self(this);
  // A popup value of 2 becomes settings index 1, which SettingsLanguageCode turns into fr.
  languagePopup->onLanguageChosen = [self](core::SelectedLanguage language) {
    // The popup's languages count from English 1; the settings' from English 0.
    if (auto* p = self.get()) p->ChangeLanguage(static_cast<int32_t>(language) - 1);
  };
  auto* language = BuildLanguageButton(card, *languagePopup);
  ui::Rt(language->gameObject()).SetSizeDelta({300, 96});
  if (auto* label = language->gameObject().GetComponentInChildren<ui::Text>(true)) label->SetFontSize(34);
  ui::Rt(language->gameObject()).SetAnchoredPosition({0, 470});
}

// The account section: a provider's button unlinks it when linked and
// starts its linking otherwise; then signing out.
void SettingsPanel::BuildAccountSection(ui::RectTransform& card) {
  platform::engine::Ref<SettingsPanel> self(this);
  auto provider = [&](const char* name, const char* text, float x, core::LoginProvider which) {
    auto* b = At(name, card, text, {x, 60}, [self, which] {
      // The flow is fetched at the click, not when the button is built. With no panel or no flow
      // the tap ends here, before the click sound.
      auto* p = self.get();
      auto* f = p && p->flow_ ? p->flow_() : nullptr;
      if (!f) return;
      Click();
      // This lambda is a coroutine and captures nothing on purpose: its parameters are copied into
      // the coroutine's own frame, whereas captures would die with the temporary lambda at the
      // first suspension. The panel is tested after the wait because it may be destroyed in the
      // meantime.
      platform::task::Forget([](platform::engine::Ref<SettingsPanel> panel,
                                platform::task::Task<void> call) -> platform::task::Task<void> {
        co_await call;
        if (panel) panel->LoginSectionCheck();
      }(self, f->authApi().LinkUnlink(which)));
    });
    auto* tick = Box("Tick", ui::Rt(b->gameObject()), {40, 40}, 0, kOn);
    ui::Rt(*tick).SetAnchoredPosition({125, 0});
    tick->SetActive(false);
    return tick;
  };
  facebookTick_ = provider("FacebookButton", "FACEBOOK", -330, core::LoginProvider::Facebook);
  googleTick_ = provider("GoogleButton", "GOOGLE", 0, core::LoginProvider::Google);
  At("SignOutButton", card, "SIGN OUT", {330, 60}, Act(&SettingsPanel::OpenSignOutPopup));
}

// The version and the player id; tapping the id copies it.
void SettingsPanel::BuildPlayerId(ui::RectTransform& card) {
  auto* client = core::ClientManager::Instance();
  Label("Version", card, "v" + (client ? client->GetVersion() : std::string()), 34, {900, 60}, -560);
  const std::string playerId = core::User::Instance() ? core::User::Instance()->UserID() : std::string();
  auto* id = At("UserIdButton", card,
                core::LocalizationManager::GetTextWithKeyWithDefault(core::LocalizedStringEnum::PLAYERID, "Player ID") +
                    " : " + playerId,
                {0, -660}, Act(&SettingsPanel::CopyUserId), {940, 90});
  // With rich text off, characters in the id that look like markup are shown as they are.
  if (auto* label = id->gameObject().GetComponentInChildren<ui::Text>(true)) label->SetRichText(false);
  copied_ = Box("UserIdCopiedPopup", card, {500, 80}, -740, {0.1f, 0.5f, 0.3f, 1});
  Label("Text", ui::Rt(*copied_), "Copied!", 36, {480, 70});
  copied_->SetActive(false);
}

// The community page: its two gifts, each paying gems once.
void SettingsPanel::BuildCommunityPage() {
  platform::engine::Ref<SettingsPanel> self(this);
  communityPage_ = Box("CommunityPage", ui::Rt(*hub_), {1020, 1200}, 0, kPanel);
  auto& page = ui::Rt(*communityPage_);
  Label("Title", page, "COMMUNITY", 56, {800, 100}, 500);
  // Makes one gift button with two texts on the same spot, CLAIMED and + GEMS. SetGiftClaimed
  // shows one and hides the other, so both must be made before Build applies the player's data.
  auto giftParts = [&](const char* name, const char* text, float y, Gift which) {
    GiftParts parts;
    parts.button = At(name, page, text, {0, y}, [self, which] {
      if (auto* p = self.get()) p->ClaimCommunityGift(which);
    }, {700, 140});
    auto& b = ui::Rt(parts.button->gameObject());
    parts.claimed = ui::CreateUiObject("Claimed", &b);
    Label("Text", ui::Rt(*parts.claimed), "CLAIMED", 28, {300, 40}, -50);
    parts.unclaimed = ui::CreateUiObject("Unclaimed", &b);
    Label("Text", ui::Rt(*parts.unclaimed), "+ GEMS", 28, {300, 40}, -50);
    return parts;
  };
  facebook_ = giftParts("FacebookGift", "FOLLOW US", 250, Gift::Facebook);
  discord_ = giftParts("DiscordGift", "JOIN THE CHAT", 60, Gift::Discord);
  communityMessage_ = Label("Message", page, "", 36, {900, 80}, -120);
  communityMessage_->SetColor(kRed);
  At("BackButton", page, "BACK", {0, -480}, Act(&SettingsPanel::ClosePanelsThroughNegativeSpace));
  communityPage_->SetActive(false);
}

// The daily-login page: a root its owner fills.
void SettingsPanel::BuildDailyLoginPage() {
  dailyLoginPage_ = Box("DailyLoginPage", ui::Rt(*hub_), {1020, 1400}, 0, kPanel);
  // Published so that the owner can put its content in; the page's visibility stays in the hands
  // of this panel.
  dailyLoginRoot = &ui::Rt(*dailyLoginPage_);
  At("BackButton", *dailyLoginRoot, "BACK", {0, -600}, Act(&SettingsPanel::ClosePanelsThroughNegativeSpace));
  dailyLoginPage_->SetActive(false);
}

// The redemption code box.
void SettingsPanel::BuildRedemptionPanel() {
  redemption_ = ui::CreateUiObject("RedemptionPanel", &ui::Rt(*hub_));
  ui::Rt(*redemption_).SetSizeDelta({1080, 1920});
  // Unlike the hub's own dimmer, this one gets no click action.
  Box("Dimmer", ui::Rt(*redemption_), {1080, 1920}, 0, {0, 0, 0, 0.5f});
  auto* redeem = Box("Card", ui::Rt(*redemption_), {940, 640}, 0, kPanel);
  auto& r = ui::Rt(*redeem);
  Label("Title", r, core::LocalizationManager::GetTextWithKeyWithDefault(core::LocalizedStringEnum::REDEMPTIONCODE,
                                                                          "Redemption Code"),
        50, {860, 90}, 230);
  auto* input = Box("CodeInput", r, {760, 110}, 100, {1, 1, 1, 0.15f});
  promoInput_ = input->AddComponent<ui::InputField>();
  promoInput_->characterLimit = 64;
  promoInput_->textComponent = Label("Text", ui::Rt(*input), "", 44, {740, 100});
  promoInput_->textComponent->SetRichText(false);
  promoResult_ = Label("Result", r, "", 36, {860, 70}, -20);
  // The result line may carry words from the backend, so they too are shown as plain text.
  promoResult_->SetRichText(false);
  promoUse_ = At("UseButton", r, "USE", {-200, -200}, Act(&SettingsPanel::SendPromoCodeButton), {340, 120});
  promoClose_ = At("CloseButton", r, "CLOSE", {200, -200}, Act(&SettingsPanel::CloseRedeemCodePanel), {340, 120});
  redemption_->SetActive(false);
}

// The sign-out popup, and the conflict popup that opens over the menu when a
// link meets another account.
void SettingsPanel::BuildAccountPopups(ui::RectTransform& overlayRoot) {
  platform::engine::Ref<SettingsPanel> self(this);
  // This popup is a child of the hub and is hidden along with it. The conflict popup below hangs
  // on the overlay root instead, so it can appear while the hub is closed.
  signOutPopup = SignOutPopup::Build(ui::Rt(*hub_), Act(&SettingsPanel::SignOutAction));
  // The popup gets a way to ask for the sign-in client, not the client itself, and so has to
  // expect null.
  accountLinkPopup = AlreadyLinkedPopup::Build(overlayRoot, [self]() -> backend::http::AuthAPIManager* {
    auto* f = self && self->flow_ ? self->flow_() : nullptr;
    return f ? &f->authApi() : nullptr;
  });
  accountLinkPopup->relogUser = [self] {
    // Load from the start with the other account, keeping the rest.
    if (auto* f = self && self->flow_ ? self->flow_() : nullptr) f->recoveryFlow().RelogUser(true, false, false);
  };
  accountLinkPopup->dataErrorRelog = [self] {
    if (!self) return;
    // The error popup with its relog action is preferred; where no such service is registered, the
    // relog starts directly.
    if (auto* hooks = core::Service<core::BackendFlowHooks>::Get(*self->runtime_)) {
      hooks->OpenErrorPopUpWithPredefinedAction(core::ErrorTypes::DataError, core::PredefinedActionTypes::Relog, true,
                                                false);
    } else if (auto* f = self->flow_ ? self->flow_() : nullptr) {
      f->recoveryFlow().RelogUser(true, false, false);
    }
  };
  accountLinkPopup->linked = Act(&SettingsPanel::LoginSectionCheck);
  // Registered after its callbacks are set, so whoever fetches the service finds a popup that can
  // already act.
  core::Service<core::AccountLinkPopup>::Provide(*runtime_, accountLinkPopup, &accountLinkPopup->gameObject());
}

void SettingsPanel::OnDestroy() {
  // The subscription goes with the panel while its sign-in client is still the flow's.
  auto* f = flow_ ? flow_() : nullptr;
  // The stored pointer is used only if the current flow still returns the same client. If the flow
  // is gone or has another client, the old address is compared but never followed.
  if (providerAuth_ && f && &f->authApi() == providerAuth_) providerAuth_->LoginProviderEvent.Unsubscribe(providerEvent_);
}

// True only while the main card shows: on the community or daily-login page the hub object is
// active but its card is not, so the answer is false.
bool SettingsPanel::isHubOpen() const { return hub_ && hub_->activeSelf() && card_->activeSelf(); }

namespace {

void LogPage(platform::engine::Runtime& runtime, const char* page) {
  if (auto* analytics = core::Service<core::AnalyticsClient>::Get(runtime)) analytics->LogPageView(page, nullptr);
}

}  // namespace

void SettingsPanel::OpenPopupSettingsPanel() {
  Click();
  LogPage(*runtime_, "Settings");
  // The tabs and the hub should not lie over each other, so an open menu is closed first.
  if (menu && menu->isOpen()) menu->Close();
  hub_->SetActive(true);
  // OpenMainPanel hides the card when it shows a page, so opening the hub has to switch it back on
  // and the pages off.
  card_->SetActive(true);
  communityPage_->SetActive(false);
  dailyLoginPage_->SetActive(false);
  currentPage_ = -1;
  RefreshBadges();
  LoginSectionCheck();
}

void SettingsPanel::RefreshBadges() {
  auto* user = core::User::Instance();
  // Lit while at least one of the two gifts is unclaimed, and also while there is no user to ask.
  // With one gift taken and the other not, the badge stays.
  Show(communityBadge_, !(user && user->DiscordGemClaimed && user->FacebookGemClaimed));
  const int32_t n = menu && menu->managers.knowledge ? menu->managers.knowledge->ReturnRemainingKnowledge() : 0;
  Show(knowledgeBadge_, n >= 1);
  // The number is written only when the badge shows; at 0 the label keeps its old text, hidden
  // with the badge.
  if (n >= 1) knowledgeCount_->SetText(std::to_string(n));
}

// Splits the pages into two groups. Mail, news and knowledge hand over to the settings menu and
// return early; the others replace the card inside the hub.
void SettingsPanel::OpenMainPanel(int32_t page) {
  // The page number itself is the index, so these names must stay in the order of the Page values.
  static constexpr const char* kPages[] = {"Settings", "Mail", "Community", "Knowledge", "News", "DailyLogin"};
  if (page >= MailPage && page <= DailyLoginPage) LogPage(*runtime_, kPages[page]);
  if (page == MailPage || page == NewsPage || page == KnowledgePage) {
    // The settings menu's tabs are these three pages.
    hub_->SetActive(false);
    // Closing the tabs does not clear this value; the next opening of the hub sets it back to -1.
    currentPage_ = page;
    if (!menu) return;
    // Open shows whichever tab was used last, so the wanted tab is chosen afterwards. The call is
    // silent because Open would otherwise play its click.
    menu->Open(/*withSound=*/false);
    menu->ShowTab(page == MailPage   ? SettingsMenu::Tab::Mail
                  : page == NewsPage ? SettingsMenu::Tab::News
                                     : SettingsMenu::Tab::Knowledge);
    return;
  }
  Sound("ui_transition_up");
  card_->SetActive(false);
  // An error from an earlier claim should not greet the player on the next visit.
  communityMessage_->SetText("");
  communityPage_->SetActive(page == CommunityPage);
  dailyLoginPage_->SetActive(page == DailyLoginPage);
  currentPage_ = page;
}

void SettingsPanel::ClosePanelsThroughNegativeSpace() {
  // The closing sound answers the opening one in OpenMainPanel, so it plays when leaving a page
  // but not when closing from the card. It must come before CloseSettings, which resets
  // currentPage_.
  if (currentPage_ == CommunityPage || currentPage_ == DailyLoginPage) Sound("ui_transition_down");
  CloseSettings();
}

// Puts the parts back in their starting state as well as hiding the hub: pages and code box off,
// card on. The next opening then begins at the card, whichever way the hub was left.
void SettingsPanel::CloseSettings() {
  communityPage_->SetActive(false);
  dailyLoginPage_->SetActive(false);
  redemption_->SetActive(false);
  card_->SetActive(true);
  hub_->SetActive(false);
  currentPage_ = -1;
}

void SettingsPanel::SetSwitchImages() {
  // Each pair holds a pointer to the images and a copy of the flag, so the loop reaches the
  // panel's own marks. Exactly one mark of each switch is asked to show.
  for (auto [images, on] : {std::pair{&music_, musicActive}, {&sfx_, sfxActive}, {&damage_, damageValueActive}}) {
    Show(images->on, on);
    Show(images->off, !on);
  }
}

void SettingsPanel::ToggleMusicSetting() {
  Click();
  musicActive = !musicActive;
  // The new value is stored before the audio manager is told to toggle the music.
  if (auto* prefs = core::PrefsManager::Instance()) prefs->SetBool(core::PrefsManager::MUSIC_ACTIVE_SETTING, musicActive);
  if (auto* audio = core::AudioManager::Instance()) audio->ToggleMusic();
  SetSwitchImages();
}

void SettingsPanel::ToggleSfxSetting() {
  Click();
  sfxActive = !sfxActive;
  // Only the preference is stored; unlike the music switch, no call to the audio manager follows.
  if (auto* prefs = core::PrefsManager::Instance()) prefs->SetBool(core::PrefsManager::SFX_ACTIVE_SETTING, sfxActive);
  SetSwitchImages();
}

void SettingsPanel::ToggleDamageValueSetting() {
  Click();
  damageValueActive = !damageValueActive;
  if (auto* prefs = core::PrefsManager::Instance())
    prefs->SetBool(core::PrefsManager::DAMAGE_VALUE_ACTIVE_SETTING, damageValueActive);
  SetSwitchImages();
}

// Returns whether the language really changed. Choosing the stored language ends after the click,
// and with nothing stored en is assumed, so picking English then does not start a new sign-in.
bool SettingsPanel::ChangeLanguage(int32_t selectedLanguageIndex) {
  Click();
  const std::string code = SettingsLanguageCode(selectedLanguageIndex);
  if (runtime_->settings().GetString(std::string(core::Constants::SYSTEM_LANGUAGE), "en") == code) return false;
  // The language has to be stored and applied before the sign-in below, which is meant to run in
  // the new one.
  core::LocalizationManager::SetSystemLanguagePref(code);
  core::LocalizationManager::SetLocaleAndCheckInitialize();
  if (auto* audio = core::AudioManager::Instance()) audio->StopAllSound();
  // When signInAgain is set it replaces the relog through the flow; the two never both run.
  if (signInAgain) {
    signInAgain();
  } else if (auto* f = flow_ ? flow_() : nullptr) {
    // The whole sign-in again, from the start, in the new language.
    f->recoveryFlow().RelogUser(true, false, false);
  }
  return true;
}

void SettingsPanel::OpenLink(const std::string& url) {
  if (options_.openUrl) options_.openUrl(url);
  else platform::log::Warn("settings: no link opener for {}", url);
}

void SettingsPanel::OpenHelpAndSupport() {
  Click();
  if (auto* analytics = core::Service<core::AnalyticsServices>::Get(*runtime_))
    analytics->LogEvent("settings_support_clicked", analytics->GetCurrentPageString(), json::object(), std::nullopt,
                        std::nullopt);
  if (options_.showConversation) options_.showConversation();
}

void SettingsPanel::OpenFAQ() {
  Click();
  if (options_.showFAQ) options_.showFAQ();
}

void SettingsPanel::OpenTerms() {
  Click();
  // The path brings its own leading slash, so makerSite should be given without one at the end.
  OpenLink(options_.links.makerSite + "/termsofuse/");
}

void SettingsPanel::OpenPrivacy() {
  Click();
  OpenLink(options_.links.makerSite + "/privacy/");
}

void SettingsPanel::CopyUserId() {
  // The id is read from the current user again, not taken from the text on the button.
  textEditor_ = core::User::Instance() ? core::User::Instance()->UserID() : std::string();
  if (options_.copyToClipboard) options_.copyToClipboard(textEditor_);
  // Shown again, so its animation plays again.
  copied_->SetActive(false);
  copied_->SetActive(true);
}

void SettingsPanel::OpenSignOutPopup() {
  // Without a user nothing opens. The popup is told whether the account is anonymous.
  if (auto* user = core::User::Instance()) signOutPopup->OpenSignOutPopup(user->Anonymous());
}

void SettingsPanel::SignOutAction() {
  Click();
  if (auto* audio = core::AudioManager::Instance()) audio->StopAllSound();
  if (auto* f = flow_ ? flow_() : nullptr) f->recoveryFlow().ForceSignOut();
}

// Sets both ticks from the sign-in client's present state, so it can be called at any time and as
// often as needed. Without a flow both are hidden.
void SettingsPanel::LoginSectionCheck() {
  auto* f = flow_ ? flow_() : nullptr;
  Show(googleTick_, f && f->authApi().ProviderCheck(core::LoginProvider::Google));
  Show(facebookTick_, f && f->authApi().ProviderCheck(core::LoginProvider::Facebook));
}

// ---- Redemption code ----

void SettingsPanel::OpenRedeemCodePanel() {
  // Clears what the previous code left behind: its result, its text and the disabled state of the
  // buttons.
  Click();
  promoResult_->gameObject().SetActive(false);
  promoInput_->SetText("");
  SetButton(promoUse_, true);
  SetButton(promoClose_, true);
  redemption_->SetActive(true);
}

void SettingsPanel::CloseRedeemCodePanel() {
  Click();
  promoResult_->gameObject().SetActive(false);
  promoInput_->SetText("");
  redemption_->SetActive(false);
}

void SettingsPanel::SendPromoCodeButton() {
  // Both buttons stay off until SendPromoCode has finished, so the same code cannot be sent twice
  // by a double tap, nor the box closed with its button during the wait.
  SetButton(promoUse_, false);
  SetButton(promoClose_, false);
  platform::task::Forget(SendPromoCode(promoInput_->text()));
}

// The code is taken by value because the coroutine goes on after the caller has returned; a
// reference to the input's text might be gone by then.
platform::task::Task<void> SettingsPanel::SendPromoCode(std::string code) {
  platform::engine::Ref<SettingsPanel> self(this);
  auto* f = flow_ ? flow_() : nullptr;
  // Stays null when there is no flow, which then ends in the connection error below, just like an
  // answer that is not an object.
  json answer;
  if (f) {
    auto call = f->actions().PromotionCodeClaim(code);
    answer = co_await call;
  }
  // Past the wait no member may be touched until this check has passed.
  if (!self) co_return;
  promoResult_->gameObject().SetActive(true);
  // Success is recognised by the presence of a rewards entry, not by a status value.
  if (answer.is_object() && answer.contains("rewards")) {
    std::string upper = code;
    // std::toupper needs a value in the range of unsigned char, hence the parameter type. A typed
    // code of abc1 is passed to the reward service as <ABC1> promo.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    if (auto* grant = core::Service<core::RewardGrantServices>::Get(*runtime_))
      grant->ParseRewards(answer, "Promotion Code", "<" + upper + "> promo", false, false, false);
    promoResult_->SetColor(kResultGood);
    promoResult_->SetText(core::LocalizationManager::GetTextWithKeyWithDefault(core::LocalizedStringEnum::THECODEEXPIRED,
                                                                                "Reward is claimed"));
  } else {
    // A refusal shows the backend's words; no answer the connection error.
    const bool message = answer.is_object() && answer.contains("message") && answer["message"].is_string() &&
                         !answer["message"].get<std::string>().empty();
    promoResult_->SetColor(kRed);
    // The flag is true only for a text that is present and not empty, so reading it as a string
    // here cannot fail on its type.
    promoResult_->SetText(message ? answer["message"].get<std::string>() : std::string(kConnectionError));
  }
  // Reached after success and refusal alike, so the player can try another code or close the box.
  SetButton(promoUse_, true);
  SetButton(promoClose_, true);
}

// ---- Community gifts ----

void SettingsPanel::SetGiftClaimed(Gift gift, bool claimed) {
  auto& parts = gift == Gift::Facebook ? facebook_ : discord_;
  Show(parts.claimed, claimed);
  Show(parts.unclaimed, !claimed);
}

void SettingsPanel::ClaimCommunityGift(Gift gift) {
  Click();
  platform::task::Forget(ClaimGift(gift));
}

// Claims the gems if they are still open, then opens the community page in either case. An already
// claimed gift, or a missing flow, goes straight to the link.
platform::task::Task<void> SettingsPanel::ClaimGift(Gift gift) {
  platform::engine::Ref<SettingsPanel> self(this);
  // This refers into the panel itself, so after the wait it may be used only once self has been
  // checked.
  auto& parts = gift == Gift::Facebook ? facebook_ : discord_;
  auto* user = core::User::Instance();
  const bool facebook = gift == Gift::Facebook;
  // Configured links are used here; only the chat invitation has a built-in one to fall back on
  // when its option is empty.
  const std::string link = facebook ? options_.links.facebookPage
                           : options_.links.discordInvite.empty() ? std::string(core::Constants::DISCORD_INVITE_LINK)
                                                                  : options_.links.discordInvite;
  const bool claimed = user && (facebook ? user->FacebookGemClaimed : user->DiscordGemClaimed);
  auto* f = flow_ ? flow_() : nullptr;
  if (!claimed && f) {
    // One claim at a time: the button waits for the answer.
    parts.button->SetInteractable(false);
    communityMessage_->SetText("");
    auto call = facebook ? f->actions().FacebookGemClaim() : f->actions().DiscordGemClaim();
    const int32_t gems = co_await call;
    if (!self) co_return;
    parts.button->SetInteractable(true);
    // A negative count means the claim failed, while 0 and above count as granted. For example, -1
    // shows the error and leaves the gift open, and 50 animates 50 gems and marks it claimed.
    if (gems < 0) {
      // Not granted: the gift stays to claim.
      communityMessage_->SetText(kConnectionError);
    } else {
      if (auto* economy = core::Service<core::EconomyServices>::Get(*runtime_)) economy->AnimateGoldAndGem(0, gems);
      // The user is fetched again because the instance seen before the wait may have been
      // replaced. The flag must be set before RefreshBadges, which reads it to decide on the
      // community badge.
      if (auto* u = core::User::Instance()) (facebook ? u->FacebookGemClaimed : u->DiscordGemClaimed) = true;
      SetGiftClaimed(gift, true);
      RefreshBadges();
    }
  }
  // A refused claim still leads to the page; only a panel destroyed during the wait skips it.
  OpenLink(link);
}

}  // namespace menu::shell
