/*
 * Runs two account dialogs: one that settles a clash between the progress on this device and a
 * cloud account, and one that confirms signing out. In the first, OpenAccountLinkPopup fills both
 * columns and wires the buttons, a choice opens the confirmation panel, and YES starts
 * LoadProgress, which awaits the backend, closes the popup and reports through one of three
 * callbacks. While that request runs, running_ blocks a second start and keeps both close methods
 * from acting. Listeners on the popups hold a Ref and test it, so a tap after the popup is gone
 * does nothing.
 */
#include "menu/shell/account_popups.h"

#include <cmath>
#include <ctime>

#include <fmt/format.h>

#include "backend/http/auth_api_manager.h"
#include "gui/screen_parts.h"
#include "core/assets/localization.h"
#include "core/user.h"
#include "platform/base/log.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ref.h"
#include "platform/task/awaitables.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace menu::shell {

namespace ui = platform::ui;
using namespace gui::parts;
using nlohmann::json;

namespace {

// The text of a number or text field of the cloud account, as it shows.
std::string FieldText(const json& account, const char* key) {
  // The key is looked up before the access because operator[] on a const json object must not be
  // used with a missing key. Null, booleans, arrays and objects fall through to the empty string
  // at the end.
  if (!account.is_object() || !account.contains(key)) return {};
  const json& v = account[key];
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_integer()) return std::to_string(v.get<int64_t>());
  // The fraction is cut toward zero, so 12.7 counts as 12 and -2.7 as -2.
  if (v.is_number_float()) return fmt::format("{}", std::trunc(v.get<double>()));
  return {};
}

// The search resumes behind the inserted text, so a replacement that itself contains the searched
// words is not replaced again without end. The searched text must not be empty.
void ReplaceAll(std::string& text, std::string_view what, const std::string& with) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

// A column of five plain texts (names and numbers from outside show as typed).
template <class C>
C BuildColumn(const char* name, ui::RectTransform& card, float x, ui::Text** extra = nullptr, ui::Text** extraLabel = nullptr) {
  // The caller passes extra and extraLabel together or not at all, since only extra is tested
  // before both are written. The returned struct just points at labels that live under the card.
  auto* column = ui::CreateUiObject(name, &card);
  auto& c = ui::Rt(*column);
  c.SetSizeDelta({440, 620});
  c.SetAnchoredPosition({x, 40});
  auto line = [&](const char* field, float y, float size = 40) {
    auto* t = Label(field, c, "", size, {430, 64}, y);
    // With rich text off, a name such as <b>Ann</b> appears with its tags instead of in bold.
    t->SetRichText(false);
    return t;
  };
  C out;
  out.name = line("Name", 240, 44);
  out.level = line("Level", 160);
  out.trophy = line("Trophy", 90);
  out.gem = line("Gem", 20);
  out.gold = line("Gold", -50);
  if (extra) {
    *extraLabel = line("LastPlayedLabel", -130, 32);
    *extra = line("LastPlayed", -190, 34);
  }
  return out;
}

}  // namespace

// Takes milliseconds since 1970 as an integer, a float or a string of digits and returns
// day/month/year and time in UTC. Input it cannot use gives an empty string: 0 becomes 01/01/1970
// 00:00:00, while null or "12a" becomes nothing.
std::string LastPlayedText(const json& lastLogin) {
  int64_t ms = 0;
  if (lastLogin.is_number_integer()) {
    ms = lastLogin.get<int64_t>();
  } else if (lastLogin.is_number_float() && std::isfinite(lastLogin.get<double>()) &&
             std::fabs(lastLogin.get<double>()) < 9e15) {
    // The checks above are needed before this cast: converting a double that is infinite, not a
    // number or too large for int64_t is undefined.
    ms = static_cast<int64_t>(lastLogin.get<double>());
  } else if (lastLogin.is_string()) {
    const std::string& s = lastLogin.get_ref<const std::string&>();
    // Eighteen digits fit into a signed 64-bit number, so std::stoll below can neither overflow
    // nor meet a character it rejects. A minus sign is not a digit, so negative strings end here
    // too.
    if (s.empty() || s.size() > 18 || s.find_first_not_of("0123456789") != std::string::npos) return {};
    ms = std::stoll(s);
  } else {
    return {};
  }
  // Whole seconds from the epoch, rounded down (before 1970 too).
  const int64_t seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
  // 1999 ms gives second 1. -1 ms gives -((1 + 999) / 1000) = -1, one second before 1970, where
  // plain integer division would give 0.
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm utc{};
  // gmtime_r returns null when the year does not fit its field, which very large inputs can cause.
  if (!gmtime_r(&t, &utc)) return {};
  return fmt::format("{:02}/{:02}/{:04} {:02}:{:02}:{:02}", utc.tm_mday, utc.tm_mon + 1, utc.tm_year + 1900,
                     utc.tm_hour, utc.tm_min, utc.tm_sec);
}

// Creates the popup hidden and attached as a component to its own object. The NO button and the
// dimmer get their handlers here for good; the two choice buttons and YES start without one and
// are wired on opening, since their work depends on the account and the choice.
AlreadyLinkedPopup* AlreadyLinkedPopup::Build(ui::RectTransform& parent,
                                              std::function<backend::http::AuthAPIManager*()> auth) {
  auto* object = ui::CreateUiObject("AlreadyLinkedPopup", &parent);
  ui::Rt(*object).SetSizeDelta({1080, 1920});
  auto* popup = object->AddComponent<AlreadyLinkedPopup>();
  popup->auth_ = std::move(auth);
  platform::engine::Ref<AlreadyLinkedPopup> self(popup);
  auto* dimmer = Box("Dimmer", ui::Rt(*object), {1080, 1920}, 0, {0, 0, 0, 0.5f});
  popup->dimmer_ = dimmer->AddComponent<ui::Button>();
  popup->dimmer_->onClick.AddListener([self] {
    if (self) self->CloseAccountLinkPopup();
  });
  popup->card_ = Box("Card", ui::Rt(*object), {1000, 1100}, 0, kPanel);
  auto& card = ui::Rt(*popup->card_);
  Label("Title", card, "This account is already linked", 50, {940, 100}, 470);
  ui::Rt(Label("LocalTitle", card, "THIS DEVICE", 36, {440, 60}, 370)->gameObject()).SetAnchoredPosition({-230, 370});
  ui::Rt(Label("CloudTitle", card, "CLOUD", 36, {440, 60}, 370)->gameObject()).SetAnchoredPosition({230, 370});
  popup->localColumn_ = BuildColumn<Column>("LocalColumn", card, -230);
  popup->cloudColumn_ = BuildColumn<Column>("CloudColumn", card, 230, &popup->lastPlayed_, &popup->lastPlayedLabel_);
  popup->local_ = MakeButton("LocalButton", card, "KEEP THIS", -360, nullptr);
  popup->cloud_ = MakeButton("CloudButton", card, "LOAD CLOUD", -360, nullptr);
  // MakeButton was given only a y, so both buttons are still in the same place until the next
  // lines move them apart.
  for (auto* b : {popup->local_, popup->cloud_}) ui::Rt(b->gameObject()).SetSizeDelta({420, 130});
  ui::Rt(popup->local_->gameObject()).SetAnchoredPosition({-230, -360});
  ui::Rt(popup->cloud_->gameObject()).SetAnchoredPosition({230, -360});

  // A child of the popup and not of the card, so it can be switched on and off while the
  // comparison stays as it is.
  popup->sure_ = Box("AreYouSurePanel", ui::Rt(*object), {960, 640}, 0, {0.16f, 0.18f, 0.28f, 1});
  auto& sure = ui::Rt(*popup->sure_);
  popup->sureText_ = Label("Text", sure, "", 40, {880, 300}, 120);
  popup->sureText_->SetWordWrapping(true);
  popup->yes_ = MakeButton("YesButton", sure, "YES", -200, nullptr);
  ui::Rt(popup->yes_->gameObject()).SetSizeDelta({380, 130});
  ui::Rt(popup->yes_->gameObject()).SetAnchoredPosition({-210, -200});
  auto* no = MakeButton("NoButton", sure, "NO", -200, [self] {
    if (self) self->CloseAreYouSurePopup();
  });
  ui::Rt(no->gameObject()).SetSizeDelta({380, 130});
  ui::Rt(no->gameObject()).SetAnchoredPosition({210, -200});
  popup->sure_->SetActive(false);
  object->SetActive(false);
  return popup;
}

void AlreadyLinkedPopup::OpenAccountLinkPopup(const json& existingAccount, core::LoginProvider loginProvider) {
  // LoadProgress treats a provider that is neither Facebook nor Apple as Google, so an anonymous
  // sign-in has to be turned away before it is stored.
  if (loginProvider == core::LoginProvider::Anonymous) {
    platform::log::Warn("account link popup: an anonymous sign-in has no account to transfer; not opened");
    return;
  }
  loginProvider_ = loginProvider;
  // The popup is reused, so handlers of an earlier opening are removed first; otherwise one tap
  // would run several of them.
  local_->onClick.RemoveAllListeners();
  cloud_->onClick.RemoveAllListeners();
  yes_->onClick.RemoveAllListeners();
  platform::engine::Ref<AlreadyLinkedPopup> self(this);
  local_->onClick.AddListener([self] {
    if (self) self->UseLocalProgress();
  });
  cloud_->onClick.AddListener([self] {
    if (self) self->UseCloudProgress();
  });
  auto& cloud = cloudColumn_;
  auto& local = localColumn_;
  // Kept apart from the label because both confirmation texts need it.
  cloudName_ = FieldText(existingAccount, "name");
  cloud.name->SetText(cloudName_);
  cloud.level->SetText(FieldText(existingAccount, "level"));
  cloud.trophy->SetText(FieldText(existingAccount, "trophy"));
  cloud.gold->SetText(FieldText(existingAccount, "gold"));
  cloud.gem->SetText(FieldText(existingAccount, "gem"));
  // A missing last_login is passed on as a null value, for which LastPlayedText returns an empty
  // string.
  lastPlayed_->SetText(LastPlayedText(existingAccount.is_object() && existingAccount.contains("last_login")
                                          ? existingAccount["last_login"]
                                          : json()));
  lastPlayedLabel_->SetText(core::LocalizationManager::GetTextWithKeyWithDefault(core::LocalizedStringEnum::LASTPLAYED,
                                                                                 "Last Played") +
                            " (UTC)");
  if (auto* user = core::User::Instance()) {
    local.name->SetText(user->UserName);
    local.level->SetText(std::to_string(user->Level));
    local.trophy->SetText(std::to_string(user->Trophy));
    local.gem->SetText(std::to_string(user->Gem));
    local.gold->SetText(std::to_string(user->Gold));
  }
  // A confirmation left open by an earlier use must not cover the new comparison.
  sure_->SetActive(false);
  gameObject().SetActive(true);
}

// The progress to keep comes first and the one to be overwritten second; UseCloudProgress passes
// the same two names the other way round.
void AlreadyLinkedPopup::UseLocalProgress() {
  Click();
  OpenAreYouSurePopup(localColumn_.name->text(), cloudName_, ProgressType::Local);
}

void AlreadyLinkedPopup::UseCloudProgress() {
  Click();
  OpenAreYouSurePopup(cloudName_, localColumn_.name->text(), ProgressType::Cloud);
}

// Both strings are player names: the first belongs to the progress that will be loaded, the second
// to the one it replaces.
void AlreadyLinkedPopup::OpenAreYouSurePopup(const std::string& username, const std::string& level, ProgressType type) {
  // The names are the players' own: their markup shows as typed.
  const std::string fallback = "Are you sure you want to load " + ui::NoParse(username) + "\xE2\x80\x99s progress with " +
                               ui::NoParse(level) + "? Warning: progress in the current game will be lost.";
  std::string text =
      core::LocalizationManager::GetTextWithKeyWithDefault(core::LocalizedStringEnum::LOGGINGOUTTEXT, fallback);
  // The fallback already contains the names; the placeholders belong to the localized text. The
  // bold tags stay outside NoParse so that they take effect while markup in the name does not.
  ReplaceAll(text, "[USERNAME]", "<b>" + ui::NoParse(username) + "</b>");
  ReplaceAll(text, "[PLAYER LEVEL X]", "<b>" + ui::NoParse(level) + "</b>");
  sureText_->SetText(text);
  // Choosing one side and then the other opens this panel twice. Without the removal the handler
  // with the earlier type would stay next to the new one.
  yes_->onClick.RemoveAllListeners();
  platform::engine::Ref<AlreadyLinkedPopup> self(this);
  yes_->onClick.AddListener([self, type] {
    if (self) platform::task::Forget(self->LoadProgress(type));
  });
  sure_->SetActive(true);
}

// Local progress is transferred to the provider's account, cloud progress is fetched by signing up
// with the cached token. Without an auth manager ok stays false and the call ends like a failed
// request.
platform::task::Task<void> AlreadyLinkedPopup::LoadProgress(ProgressType type) {
  if (running_) co_return;
  running_ = true;
  Click();
  SetButton(yes_, false);
  // The NO button stays enabled, but its close method returns early while running_ is set.
  dimmer_->SetInteractable(false);
  platform::engine::Ref<AlreadyLinkedPopup> self(this);
  bool relogUserDirectly = false, ok = false;
  // The manager is asked for at the moment of use, so one that was created or replaced after Build
  // is found.
  auto* auth = auth_ ? auth_() : nullptr;
  if (auth) {
    using P = core::LoginProvider;
    if (type == ProgressType::Local) {
      auto call = loginProvider_ == P::Facebook ? auth->TransferFacebookAccount()
                  : loginProvider_ == P::Apple  ? auth->TransferAppleAccount()
                                                : auth->TransferGoogleAccount();
      ok = co_await call;
    } else {
      auto call = loginProvider_ == P::Facebook ? auth->SignUpWithFacebook(auth->CachedToken, true)
                  : loginProvider_ == P::Apple  ? auth->SignUpWithApple(auth->CachedToken, auth->CachedNonce, true)
                                                : auth->SignUpWithGoogle(auth->CachedToken, true);
      ok = co_await call;
      // Only the cloud path sets this: after a success there the user is logged in again, while a
      // successful local transfer just reports linked.
      relogUserDirectly = ok;
    }
  }
  // The popup may have been destroyed during the await, so no member may be touched before this
  // check.
  if (!self) co_return;
  // Must be cleared before the two close calls below, which do nothing while it is set.
  running_ = false;
  SetButton(yes_, true);
  CloseAreYouSurePopup();
  CloseAccountLinkPopup();
  dimmer_->SetInteractable(true);
  // Exactly one outcome is chosen, and an unset callback is skipped. The popup is closed and its
  // buttons are restored by now, so a callback can open it again.
  if (!ok) {
    if (dataErrorRelog) dataErrorRelog();
  } else if (relogUserDirectly) {
    if (relogUser) relogUser();
  } else if (linked) {
    linked();
  }
}

void AlreadyLinkedPopup::CloseAreYouSurePopup() {
  if (running_) return;
  sure_->SetActive(false);
  yes_->onClick.RemoveAllListeners();
}

// Hides the confirmation as well, so a tap on the dimmer leaves from either stage.
void AlreadyLinkedPopup::CloseAccountLinkPopup() {
  if (running_) return;
  sure_->SetActive(false);
  gameObject().SetActive(false);
}

bool AlreadyLinkedPopup::isOpen() const { return gameObject().activeSelf(); }

SignOutPopup* SignOutPopup::Build(ui::RectTransform& parent, std::function<void()> signOut) {
  auto* object = ui::CreateUiObject("SignOutPopup", &parent);
  ui::Rt(*object).SetSizeDelta({1080, 1920});
  auto* popup = object->AddComponent<SignOutPopup>();
  platform::engine::Ref<SignOutPopup> self(popup);
  // A plain box without a button, so unlike in the other popup a tap beside the card has no
  // handler that closes it.
  Box("Dimmer", ui::Rt(*object), {1080, 1920}, 0, {0, 0, 0, 0.5f});
  auto* card = Box("Card", ui::Rt(*object), {940, 620}, 0, kPanel);
  popup->info_ = Label("Info", ui::Rt(*card), "", 42, {860, 240}, 120);
  popup->info_->SetWordWrapping(true);
  // The handler is the caller's function alone; it does not call CloseSignOutPopup, so hiding the
  // popup after a sign-out is up to the caller.
  auto* out = MakeButton("SignOutButton", ui::Rt(*card), "SIGN OUT", -180, std::move(signOut));
  ui::Rt(out->gameObject()).SetSizeDelta({400, 130});
  ui::Rt(out->gameObject()).SetAnchoredPosition({-220, -180});
  auto* close = MakeButton("CloseButton", ui::Rt(*card), "CANCEL", -180, [self] {
    if (self) self->CloseSignOutPopup();
  });
  ui::Rt(close->gameObject()).SetSizeDelta({400, 130});
  ui::Rt(close->gameObject()).SetAnchoredPosition({220, -180});
  object->SetActive(false);
  return popup;
}

void SignOutPopup::OpenSignOutPopup(bool isUserAnonymous) {
  Click();
  // The text is chosen on each opening, so the same popup serves both kinds of user: an anonymous
  // one is warned of losing progress, another is told that logging in again is possible.
  info_->SetText(isUserAnonymous
                     ? core::LocalizationManager::GetTextWithKeyWithDefault(
                           core::LocalizedStringEnum::SIGNOUTTEXT, "If you sign out, all progression stored will be lost!")
                     : core::LocalizationManager::GetTextWithKeyWithDefault(
                           core::LocalizedStringEnum::SIGNOUTRELOG,
                           "If you sign out, you can re-login with the same account."));
  gameObject().SetActive(true);
}

void SignOutPopup::CloseSignOutPopup() { gameObject().SetActive(false); }
bool SignOutPopup::isOpen() const { return gameObject().activeSelf(); }

}  // namespace menu::shell
