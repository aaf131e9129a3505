// The settings screen: the battle page's settings button opens a hub popup
// over the menu that holds the player's three switches (music, sound
// effects, battle damage numbers; the battle's own settings panel shares
// their keys), the language choice, the account section (link or unlink a
// provider, sign out), the redemption code box, the help-desk and legal
// links, the version and player-id line (tap to copy) and the buttons of
// its pages: mail, community, knowledge, news and daily login. The mail,
// news and knowledge pages are the settings menu's tabs (settings_menu.h),
// shown through it; the community page holds the two community gifts; the
// daily-login page is a root its owner fills.
//
// Objects under the overlay root: "SettingsHub" with "Dimmer" and "Card"
// (its buttons "MusicButton", "SfxButton", "DamageButton" each with "On"
// and "Off", "LanguageButton", "MailButton", "CommunityButton" with
// "Badge", "KnowledgeButton" with "Badge/Count", "NewsButton",
// "DailyLoginButton", "FacebookButton" and "GoogleButton" each with
// "Tick", "SignOutButton", "RedeemButton", "HelpButton", "FAQButton",
// "TermsButton", "PrivacyButton", "UserIdButton", "CloseButton", the texts
// "Version" and "UserIdButton/Label"); "CommunityPage" with
// "FacebookGift" and "DiscordGift" (each with "Claimed" and "Unclaimed"),
// "Message" and "BackButton"; "DailyLoginPage"; "RedemptionPanel/Card"
// with "CodeInput", "UseButton", "CloseButton" and "Result";
// "UserIdCopiedPopup"; "AlreadyLinkedPopup" (account_popups.h) under the
// overlay root.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "meta/economy/menu_economy.h"
#include "platform/engine/behaviour.h"
#include "platform/task/task.h"

namespace client {
class ConnectionManager;
}
namespace platform::engine {
class GameObject;
class Runtime;
}  // namespace platform::engine
namespace platform::ui {
class Button;
class InputField;
class RectTransform;
class Text;
}  // namespace platform::ui

namespace backend::http {
class AuthAPIManager;
}

namespace menu::shell {

class SettingsMenu;
class ChooseLanguagePopUp;
class SignOutPopup;
class AlreadyLinkedPopup;

// The web pages the settings open, set when the client is built.
struct SettingsLinks {
  std::string makerSite = "https://www.kravozentari.example";  // + "/termsofuse/", "/privacy/"
  std::string facebookPage = "https://facebook.kravozentari.example/game";
  std::string discordInvite;  // empty: core::Constants::DISCORD_INVITE_LINK
};

struct SettingsPanelOptions {
  // The shell's open-URL seam (UIManager::OpenURL).
  std::function<void(const std::string& url)> openUrl;
  // The help desk's conversation and FAQ screens.
  std::function<void()> showConversation, showFAQ;
  // The system clipboard.
  std::function<void(const std::string& text)> copyToClipboard;
  SettingsLinks links;
};

// The settings store's language code of a settings language index: 1 "fr",
// 2 "de", 3 "it", 4 "pt", 5 "es", 6 "tr"; any other index (English is 0) "en".
const char* SettingsLanguageCode(int32_t index);

class SettingsPanel final : public platform::engine::Behaviour {
 public:
  enum Page : int32_t { PopupPage = 0, MailPage = 1, CommunityPage = 2, KnowledgePage = 3, NewsPage = 4, DailyLoginPage = 5 };
  enum class Gift { Facebook, Discord };

  // The hub and its pages under `overlayRoot`; the settings button of
  // `menu` opens the hub from now on.
  static SettingsPanel* Build(platform::engine::Runtime& runtime, std::function<client::ConnectionManager*()> flow,
                              SettingsMenu& menu, platform::ui::RectTransform& overlayRoot,
                              SettingsPanelOptions options = {});

  // Switch state, read from the settings when built.
  bool damageValueActive = true, musicActive = true, sfxActive = true;

  void OpenPopupSettingsPanel();
  void OpenMainPanel(int32_t page);
  void ClosePanelsThroughNegativeSpace();
  void CloseSettings();
  bool isHubOpen() const;
  int32_t currentMainPanel() const { return currentPage_; }

  void ToggleMusicSetting();
  void ToggleSfxSetting();
  void ToggleDamageValueSetting();
  // The language change of a settings index (see SettingsLanguageCode):
  // only a new language is stored, then the client signs in again.
  // Returns whether it changed.
  bool ChangeLanguage(int32_t selectedLanguageIndex);

  void OpenHelpAndSupport();
  void OpenFAQ();
  void OpenTerms();
  void OpenPrivacy();
  void CopyUserId();
  void OpenSignOutPopup();
  void SignOutAction();

  void OpenRedeemCodePanel();
  void CloseRedeemCodePanel();
  // Sends the typed code; both buttons stay disabled until the answer.
  void SendPromoCodeButton();
  // A community gift: claimed once through the backend, then its page opens.
  void ClaimCommunityGift(Gift gift);
  // The provider ticks of the account section.
  void LoginSectionCheck();
  // The community and knowledge badges of the hub.
  void RefreshBadges();

  platform::task::Task<void> SendPromoCode(std::string code);
  platform::task::Task<void> ClaimGift(Gift gift);

  SettingsMenu* menu = nullptr;
  ChooseLanguagePopUp* languagePopup = nullptr;
  SignOutPopup* signOutPopup = nullptr;
  // The account link conflict (core::AccountLinkPopup while the hub lives).
  AlreadyLinkedPopup* accountLinkPopup = nullptr;
  // The daily-login page's root, which its owner fills.
  platform::ui::RectTransform* dailyLoginRoot = nullptr;
  // What the client does after a language change (sign in again from the start).
  std::function<void()> signInAgain;

 protected:
  void OnDestroy() override;

 private:
  // A callback running `method` (or opening `page`) while the panel lives.
  std::function<void()> Act(void (SettingsPanel::*method)());
  std::function<void()> Open(Page page);
  // The hub's parts, in the hub's order.
  void BuildCard();
  void BuildLanguageChoice(platform::ui::RectTransform& card);
  void BuildAccountSection(platform::ui::RectTransform& card);
  void BuildPlayerId(platform::ui::RectTransform& card);
  void BuildCommunityPage();
  void BuildDailyLoginPage();
  void BuildRedemptionPanel();
  void BuildAccountPopups(platform::ui::RectTransform& overlayRoot);
  void SetSwitchImages();
  void SetGiftClaimed(Gift gift, bool claimed);
  void OpenLink(const std::string& url);

  platform::engine::Runtime* runtime_ = nullptr;
  std::function<client::ConnectionManager*()> flow_;
  SettingsPanelOptions options_;
  int32_t currentPage_ = -1;
  std::string textEditor_;  // the clipboard copy's buffer
  // The sign-in client whose provider changes refresh the ticks, and the subscription's id.
  backend::http::AuthAPIManager* providerAuth_ = nullptr;
  int providerEvent_ = -1;
  platform::engine::GameObject *hub_ = nullptr, *card_ = nullptr, *communityPage_ = nullptr, *dailyLoginPage_ = nullptr,
                               *redemption_ = nullptr, *copied_ = nullptr, *communityBadge_ = nullptr,
                               *knowledgeBadge_ = nullptr, *facebookTick_ = nullptr, *googleTick_ = nullptr;
  struct SwitchImages {
    platform::engine::GameObject *on = nullptr, *off = nullptr;
  } music_, sfx_, damage_;
  struct GiftParts {
    platform::ui::Button* button = nullptr;
    platform::engine::GameObject *claimed = nullptr, *unclaimed = nullptr;
  } facebook_, discord_;
  platform::ui::Text *knowledgeCount_ = nullptr, *communityMessage_ = nullptr, *promoResult_ = nullptr;
  platform::ui::InputField* promoInput_ = nullptr;
  platform::ui::Button *promoUse_ = nullptr, *promoClose_ = nullptr;
};

}  // namespace menu::shell
