// The settings hub over a signed-in player against the local backend over
// real HTTP: the switches, the language table, the redemption code and the
// community gifts, the account link conflict and the sign-out text.
#include "menu/shell/settings_panel.h"

#include <gtest/gtest.h>

#include "backend/http/auth_api_manager.h"
#include "backend/local/local_backend.h"
#include "backend/local/sqlite_db.h"
#include "client/client_screens.h"
#include "gui/screen_parts.h"
#include "core/constants.h"
#include "core/managers.h"
#include "core/prefs_manager.h"
#include "core/service.h"
#include "core/services/rewards.h"
#include "menu/shell/account_popups.h"
#include "menu/shell/language_choice.h"
#include "menu/shell/settings_menu.h"
#include "platform/base/settings_store.h"
#include "platform/engine/game_object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/widgets.h"
#include "tests/client/flow_world.h"
#include "tests/meta/economy/economy_doubles.h"

namespace menu::shell {
namespace {

using client::IsShown;
using client::PressButton;
using client::TextAt;
using nlohmann::json;
namespace ui = platform::ui;

// Stands in for the reward service: nothing is paid out, and the raw reward data are kept next to
// the joined source so that a test can check both the amounts and the wording the caller passed.
struct RecordingGrant : core::RewardGrantServices {
  std::vector<std::pair<json, std::string>> grants;  // the data and "source/subSource"
  void ParseRewards(const json& d, const std::string& s, const std::string& ss, bool, bool, bool) override {
    grants.emplace_back(d, s + "/" + ss);
  }
  // Goes through ParseRewards, so a grant is recorded once whichever of the two entry points the
  // caller picks. The result is a fixed 1 and does not depend on the amounts in the data.
  int32_t ParseRewardsWithRewardAmount(const json& d, const std::string& s, const std::string& ss, bool a, bool b,
                                       bool c) override {
    ParseRewards(d, s, ss, a, b, c);
    return 1;
  }
  // This call and those below it leave no entry in grants, so a test that counts grants sees
  // nothing of a reward sent this way.
  void ParseRewardsWithoutPopup(const json&, const std::string&, const std::string&, bool) override {}
  void ParseRewardsOutsideMainMenu(const json&, const std::string&, const std::string&) override {}
  void SetConfigs(bool) override {}
  void ResetConfigs() override {}
  void SetOnPopupEnded(std::function<void()>) override {}
};

// Finds a button by its whole object path or by the tail of it. The tail has to begin at a slash,
// so "Card/UseButton" matches "RedemptionPanel/Card/UseButton" but not "BigCard/UseButton". The
// first match in search order wins, and without one the result is null, which the callers here do
// not test for.
ui::Button* Button(const std::string& path) {
  for (auto* b : platform::engine::Object::FindObjectsOfType<ui::Button>()) {
    const std::string at = client::ObjectPath(b->gameObject());
    if (at == path || at.ends_with("/" + path)) return b;
  }
  return nullptr;
}

// A signed-in player in the menu with the settings menu and its hub.
struct HubWorld {
  // The order matters: the doubles are provided before the sign-up and the builds, so a lookup
  // made from then on finds them, and the settings menu is built before the hub because the hub's
  // Build takes it by reference.
  HubWorld() {
    core::Service<core::RewardGrantServices>::Provide(f.world.runtime, grant);
    core::Service<core::EconomyServices>::Provide(f.world.runtime, economy);
    f.SignUp();
    // Adds a PrefsManager only when there is no instance yet, so the world does not end up with a
    // second one.
    if (!core::PrefsManager::Instance()) f.world.runtime.CreateGameObject("PrefsManager")->AddComponent<core::PrefsManager>();
    auto* canvas = gui::parts::Canvas("MainMenuCanvas", 20);
    auto* battle = ui::CreateUiObject("BattlePage", &ui::Rt(*canvas));
    auto* overlays = ui::CreateUiObject("Overlays", &ui::Rt(*canvas));
    // The flow is passed as a getter that reads f.flow at each call, not as a pointer taken once,
    // so the menu and the hub follow whatever flow the world holds at that moment.
    menu = BuildSettingsMenu(f.world.runtime, [this] { return f.flow.get(); }, ui::Rt(*battle), ui::Rt(*overlays));
    SettingsPanelOptions options;
    // These callbacks capture this and write into the fixture's own members, so a HubWorld has to
    // stay where it was built. Opened pages are appended in order, and the gift test relies on
    // their count and positions.
    options.openUrl = [this](const std::string& url) { urls.push_back(url); };
    options.copyToClipboard = [this](const std::string& text) { copied = text; };
    panel = SettingsPanel::Build(f.world.runtime, [this] { return f.flow.get(); }, *menu, ui::Rt(*overlays), options);
    panel->signInAgain = [this] { ++signIns; };
    f.world.user->SetMainMenuDependencies(*core::ManagerReferenceHub::Instance());
  }
  void Wait(const std::function<bool()>& done) { f.world.Wait(done); }

  // Members are initialised in this order before the constructor's body runs, so the runtime
  // inside f and both doubles already exist when the body provides them.
  client::FlowWorld f;
  std::shared_ptr<RecordingGrant> grant = std::make_shared<RecordingGrant>();
  std::shared_ptr<meta::economy::testing::RecordingEconomy> economy =
      std::make_shared<meta::economy::testing::RecordingEconomy>();
  // Plain pointers to what the two Build calls return; they are null until the constructor's body
  // has set them, and the fixture does not delete them.
  SettingsMenu* menu = nullptr;
  SettingsPanel* panel = nullptr;
  std::vector<std::string> urls;
  std::string copied;
  int signIns = 0;
};

TEST(SettingsPanelTest, AFreshInstallHasEverySwitchOnAndATapStoresOneOrZero) {
  HubWorld h;
  ASSERT_TRUE(PressButton("BattlePage/SettingsButton"));
  ASSERT_TRUE(h.panel->isHubOpen());
  EXPECT_FALSE(h.menu->isOpen());  // the hub, not the tabs
  struct Case {
    const char* button;
    std::string_view key;
  };
  for (const Case& c : {Case{"MusicButton", core::PrefsManager::MUSIC_ACTIVE_SETTING},
                        Case{"SfxButton", core::PrefsManager::SFX_ACTIVE_SETTING},
                        Case{"DamageButton", core::PrefsManager::DAMAGE_VALUE_ACTIVE_SETTING}}) {
    SCOPED_TRACE(c.button);
    const std::string at = std::string("SettingsHub/Card/") + c.button;
    EXPECT_TRUE(IsShown(at + "/On"));
    EXPECT_FALSE(IsShown(at + "/Off"));
    ASSERT_TRUE(PressButton(at));
    // The default of -1 tells a stored 0 from a key that was never written. With a default of 0
    // the check would pass even if the tap stored nothing.
    EXPECT_EQ(h.f.world.runtime.settings().GetInt(std::string(c.key), -1), 0);
    // The battle's settings panel reads the same cached key.
    EXPECT_FALSE(core::PrefsManager::Bool(c.key));
    EXPECT_TRUE(IsShown(at + "/Off"));
    ASSERT_TRUE(PressButton(at));
    EXPECT_EQ(h.f.world.runtime.settings().GetInt(std::string(c.key), -1), 1);
    EXPECT_TRUE(IsShown(at + "/On"));
  }
  // The mail button opens the settings menu's mail tab in place of the hub.
  ASSERT_TRUE(PressButton("SettingsHub/Card/MailButton"));
  EXPECT_FALSE(h.panel->isHubOpen());
  EXPECT_TRUE(h.menu->isOpen());
  EXPECT_EQ(h.menu->tab(), SettingsMenu::Tab::Mail);
}

TEST(SettingsPanelTest, TheLanguageIndexTableAndOnlyANewLanguageSignsInAgain) {
  // Indexes 0 to 6 have a code each; 7 and -1 lie just outside on either side and must fall back
  // to "en".
  const std::pair<int32_t, const char*> table[] = {{0, "en"}, {1, "fr"}, {2, "de"}, {3, "it"}, {4, "pt"},
                                                  {5, "es"}, {6, "tr"}, {7, "en"}, {-1, "en"}};
  for (const auto& [index, code] : table) EXPECT_STREQ(SettingsLanguageCode(index), code) << index;
  HubWorld h;
  const std::string key(core::Constants::SYSTEM_LANGUAGE);
  // Choosing the language already in use returns false and leaves signIns at 0. Index 6 then
  // stores "tr" and raises it to 1, and choosing 6 again changes nothing.
  EXPECT_FALSE(h.panel->ChangeLanguage(0));  // English is the default
  EXPECT_EQ(h.signIns, 0);
  EXPECT_TRUE(h.panel->ChangeLanguage(6));
  EXPECT_EQ(h.f.world.runtime.settings().GetString(key, ""), "tr");
  EXPECT_EQ(h.signIns, 1);
  EXPECT_FALSE(h.panel->ChangeLanguage(6));
  EXPECT_EQ(h.signIns, 1);
  // The popup's French (its English is 1) is the settings' index 1.
  h.panel->languagePopup->onLanguageChosen(core::SelectedLanguage::French);
  EXPECT_EQ(h.f.world.runtime.settings().GetString(key, ""), "fr");
  EXPECT_EQ(h.signIns, 2);
  // Ends on English, so the test does not finish with French selected.
  h.panel->ChangeLanguage(0);
}

TEST(SettingsPanelTest, ARedemptionCodeGrantsOnceAndEveryFailureSaysWhy) {
  HubWorld h;
  ASSERT_TRUE(PressButton("BattlePage/SettingsButton"));
  ASSERT_TRUE(PressButton("SettingsHub/Card/RedeemButton"));
  // Any input field serves as a start value; the loop then replaces it with the one whose path
  // belongs to the redemption panel, since the scene may hold several fields and their search
  // order says nothing about which is which.
  auto* input = platform::engine::Object::FindFirstObjectOfType<ui::InputField>();
  for (auto* i : platform::engine::Object::FindObjectsOfType<ui::InputField>())
    if (client::ObjectPath(i->gameObject()).ends_with("RedemptionPanel/Card/CodeInput")) input = i;
  struct Case {
    const char* code;
    backend::local::TestMode mode;
    const char* result;
    bool granted;
  };
  using M = backend::local::TestMode;
  // The rows share one player and one backend, so their order is part of the test. The second
  // WELCOME fails because the first one used it up, and LOCAL-TEST succeeds at the end only if the
  // two failed attempts before it did not consume the code.
  const Case cases[] = {
      {"WELCOME", M::Normal, "Reward is claimed", true},
      {"WELCOME", M::Normal, "promo code already used", false},
      {"NOPE", M::Normal, "invalid promo code", false},
      // No answer, or one that cannot be read: the connection error, not an empty line.
      {"LOCAL-TEST", M::Status500, "Connection Error!", false},
      {"LOCAL-TEST", M::NotJson, "Connection Error!", false},
      {"LOCAL-TEST", M::Normal, "Reward is claimed", true},  // nothing was lost
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + c.result);
    // Set anew for each row, so that a forced failure does not carry over into the next one.
    h.f.world.backend->SetMode("/api/user/reward/promo-code/collect", c.mode);
    const size_t before = h.grant->grants.size();
    input->SetText(c.code);
    ASSERT_TRUE(PressButton("RedemptionPanel/Card/UseButton"));
    // Read before Wait, while the request is still unanswered: the panel must not be closable
    // during that time.
    EXPECT_FALSE(Button("RedemptionPanel/Card/CloseButton")->interactable());
    // The use button becoming interactable again marks the end of the request, for a success and a
    // failure alike, so the result line and the grants are read only after this.
    h.Wait([&] { return Button("RedemptionPanel/Card/UseButton")->interactable(); });
    EXPECT_TRUE(Button("RedemptionPanel/Card/CloseButton")->interactable());
    EXPECT_EQ(TextAt("RedemptionPanel/Card/Result"), c.result);
    // The number of grants goes from 0 to 1 on the first row, stays at 1 through the four failures
    // and reaches 2 on the last. It is an ASSERT because back() below needs an entry to exist.
    ASSERT_EQ(h.grant->grants.size(), before + (c.granted ? 1 : 0));
    if (c.granted) {
      // The recorder joins source and sub-source with a slash, so WELCOME gives "Promotion
      // Code/<WELCOME> promo".
      EXPECT_EQ(h.grant->grants.back().second, std::string("Promotion Code/<") + c.code + "> promo");
    }
  }
  h.f.world.backend->SetMode("/api/user/reward/promo-code/collect", M::Normal);
  // Entry 0 comes from the first row, WELCOME. The backend's reward data must arrive unchanged,
  // here with 100 gems.
  EXPECT_EQ(h.grant->grants[0].first["rewards"]["gem"], 100);
}

TEST(SettingsPanelTest, AGiftIsClaimedOnceWithTheReturnedGemsAndAFailureLeavesItToClaim) {
  HubWorld h;
  ASSERT_TRUE(PressButton("BattlePage/SettingsButton"));
  EXPECT_TRUE(IsShown("SettingsHub/Card/CommunityButton/Badge"));
  ASSERT_TRUE(PressButton("SettingsHub/Card/CommunityButton"));
  auto* user = h.f.world.user;
  const std::string discord(core::Constants::DISCORD_INVITE_LINK);

  // A failed claim: the connection error, the gift still to claim; the page opens anyway.
  h.f.world.backend->SetMode("/api/user/reward/discord/collect", backend::local::TestMode::Status500);
  ASSERT_TRUE(PressButton("CommunityPage/DiscordGift"));
  // The page opens after the claim has been answered, whether it succeeded or not, so the growing
  // count of opened pages serves as the signal that a tap is finished. Each later tap waits for
  // one more.
  h.Wait([&] { return h.urls.size() == 1; });
  EXPECT_EQ(h.urls.back(), discord);
  EXPECT_EQ(TextAt("CommunityPage/Message"), "Connection Error!");
  EXPECT_TRUE(IsShown("CommunityPage/DiscordGift/Unclaimed"));
  // The flag on the user must stay false after a failure, as the next tap has to send the claim
  // again.
  EXPECT_FALSE(user->DiscordGemClaimed);
  EXPECT_TRUE(h.economy->calls.empty());

  // Claimed: the gems the backend returned fly in.
  h.f.world.backend->SetMode("/api/user/reward/discord/collect", backend::local::TestMode::Normal);
  ASSERT_TRUE(PressButton("CommunityPage/DiscordGift"));
  h.Wait([&] { return h.urls.size() == 2; });
  EXPECT_EQ(TextAt("CommunityPage/Message"), "");
  EXPECT_TRUE(IsShown("CommunityPage/DiscordGift/Claimed"));
  EXPECT_TRUE(user->DiscordGemClaimed);
  // Compares the whole list, not just its end: the failed claim left it empty, so these two calls
  // are all that one successful claim makes. The same 20 gems are credited and animated, with 0
  // gold.
  EXPECT_EQ(h.economy->calls,
            (std::vector<std::string>{"GainGem 20 Discord Community Subscription Subs Gem Direct", "AnimateGoldAndGem 0 20"}));

  ASSERT_TRUE(PressButton("CommunityPage/FacebookGift"));
  h.Wait([&] { return h.urls.size() == 3; });
  EXPECT_TRUE(user->FacebookGemClaimed);
  // Both claimed: a tap only opens the page, the badge is gone.
  const size_t calls = h.economy->calls.size();
  ASSERT_TRUE(PressButton("CommunityPage/FacebookGift"));
  h.Wait([&] { return h.urls.size() == 4; });
  EXPECT_EQ(h.economy->calls.size(), calls);
  ASSERT_TRUE(PressButton("CommunityPage/BackButton"));
  ASSERT_TRUE(PressButton("BattlePage/SettingsButton"));
  EXPECT_FALSE(IsShown("SettingsHub/Card/CommunityButton/Badge"));

  // The legal pages, the player id's copy and the knowledge badge's count.
  ASSERT_TRUE(PressButton("SettingsHub/Card/TermsButton"));
  ASSERT_TRUE(PressButton("SettingsHub/Card/PrivacyButton"));
  // The four gift taps filled positions 0 to 3, so the terms are at 4 and the privacy page at 5.
  // There is no Wait here because these buttons open their page within the tap.
  EXPECT_TRUE(h.urls[4].ends_with("/termsofuse/"));
  EXPECT_TRUE(h.urls[5].ends_with("/privacy/"));
  ASSERT_TRUE(PressButton("SettingsHub/Card/UserIdButton"));
  EXPECT_EQ(h.copied, user->UserID());
  EXPECT_TRUE(IsShown("SettingsHub/Card/UserIdCopiedPopup"));
  EXPECT_EQ(TextAt("SettingsHub/Card/UserIdButton/Label"), "Player ID : " + user->UserID());
  // The expected count is read from the manager instead of being fixed, so the check holds for any
  // number: the badge shows from 1 upwards, and its text is compared only when it shows.
  const int32_t knowledge = h.menu->managers.knowledge->ReturnRemainingKnowledge();
  EXPECT_EQ(IsShown("SettingsHub/Card/KnowledgeButton/Badge"), knowledge >= 1);
  if (knowledge >= 1) {
    EXPECT_EQ(TextAt("SettingsHub/Card/KnowledgeButton/Badge/Count"), std::to_string(knowledge));
  }
}

// A provider's link, transfer or unlink made anywhere refreshes the open
// hub's ticks at once, without the hub opening again.
TEST(SettingsPanelTest, TheProviderTicksFollowEverySignInEventWhileTheHubIsOpen) {
  HubWorld h;
  ASSERT_TRUE(PressButton("BattlePage/SettingsButton"));
  EXPECT_FALSE(IsShown("SettingsHub/Card/GoogleButton/Tick"));
  auto& user = *h.f.world.user;
  // The list is edited directly and the event raised by hand, so no real sign-in is involved. The
  // hub has to read the user's providers again when the event arrives; the edit alone announces
  // nothing.
  user.Providers.push_back("google");
  h.f.flow->authApi().LoginProviderEvent.Raise();
  EXPECT_TRUE(IsShown("SettingsHub/Card/GoogleButton/Tick"));
  user.Providers.clear();
  h.f.flow->authApi().LoginProviderEvent.Raise();
  EXPECT_FALSE(IsShown("SettingsHub/Card/GoogleButton/Tick"));
}

// Numbers and strings of digits are taken as milliseconds and cut down to whole seconds: "1500"
// gives second 1, and 1999.9 also gives 1, not 2. Null, arrays and text that is not all digits,
// "12e4" included, give an empty string instead of a made-up date.
TEST(AccountPopupsTest, LastPlayedReadsEpochMillisecondsAndNothingElse) {
  const std::pair<json, const char*> table[] = {
      {0, "01/01/1970 00:00:00"},         {1'800'000'000'000, "15/01/2027 08:00:00"},
      {"1500", "01/01/1970 00:00:01"},    {1999.9, "01/01/1970 00:00:01"},
      {"soon", ""},                       {json(), ""},
      {json::array(), ""},                {"12e4", ""},
  };
  for (const auto& [value, text] : table) EXPECT_EQ(LastPlayedText(value), text) << value.dump();
}

TEST(AccountPopupsTest, AConflictShowsBothProgressesAndKeepingEitherSideEndsRight) {
  HubWorld h;
  auto& auth = h.f.flow->authApi();
  auto* popup = h.panel->accountLinkPopup;
  ASSERT_NE(popup, nullptr);
  // The popup the hub built must be the very one the service hands out, since the login code finds
  // it through the service.
  ASSERT_EQ(core::Service<core::AccountLinkPopup>::Get(), popup);
  int relogs = 0, errors = 0;
  // Both ways of signing in again are replaced by counters, so the test can tell an ordinary relog
  // from one caused by a data error, and neither really runs.
  popup->relogUser = [&] { ++relogs; };
  popup->dataErrorRelog = [&] { ++errors; };
  // One token is used throughout, so each later Google login presents the same identity and meets
  // the account created just below.
  const std::string google = h.f.world.backend->ProviderToken("google", "g1");
  // Another account owns the identity; its name carries markup.
  ASSERT_TRUE(h.f.world.Await(auth.SignUpWithGoogle(google, false)));
  const std::string other = h.f.world.user->UserID();
  // Opens the backend's own database file to give that account a name and level that differ from
  // those of the local player, so the two columns of the popup cannot be mixed up unnoticed.
  backend::local::SqliteDb db(h.f.world.folder + "/backend.sqlite");
  db.Query("UPDATE accounts SET player=json_set(player, '$.name', '<b>Rex</b>', '$.level', 9) WHERE id=?", {other});

  struct Case {
    const char* choose;
    backend::local::TestMode mode;
    int relogs, errors;
    bool ticked;
  };
  using M = backend::local::TestMode;
  // The numbers are running totals, not counts per row: the first row raises errors to 1, the
  // second raises relogs to 1, and the third adds to neither. LocalButton has to come last,
  // because once the identity has moved there is no conflict left to show.
  const Case cases[] = {
      {"CloudButton", M::Status500, 0, 1, false},  // a failed sign-up relogs through the data error
      {"CloudButton", M::Normal, 1, 1, false},     // the other account loads
      {"LocalButton", M::Normal, 1, 1, true},      // the identity moves here
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choose);
    // A new anonymous account of this device, a minute on.
    h.f.world.nowMs += 61'000;
    // Each row starts from an account that does not own the Google identity, otherwise the login
    // below would succeed without opening the popup.
    ASSERT_TRUE(h.f.world.Await(auth.SignUpAnonymously()));
    h.f.world.user->Providers.clear();
    h.f.world.user->UserName = "Me";
    // The result is not asserted, unlike that of the other awaited calls: the login is meant to
    // run into the conflict, and the open popup is what proves it.
    h.f.world.Await(auth.GoogleLogin(google, false));
    ASSERT_TRUE(popup->isOpen());
    EXPECT_EQ(TextAt("AlreadyLinkedPopup/Card/CloudColumn/Name"), "<b>Rex</b>");  // shown as typed
    EXPECT_EQ(TextAt("AlreadyLinkedPopup/Card/CloudColumn/Level"), "9");
    EXPECT_EQ(TextAt("AlreadyLinkedPopup/Card/LocalColumn/Name"), "Me");
    EXPECT_EQ(TextAt("AlreadyLinkedPopup/Card/CloudColumn/LastPlayedLabel"), "Last Played (UTC)");
    // The time itself varies, so only the length is checked: a date of 10 characters, a space and
    // a time of 8 make 19. An unreadable time would give an empty text and fail.
    EXPECT_EQ(TextAt("AlreadyLinkedPopup/Card/CloudColumn/LastPlayed").size(), 19u);
    ASSERT_TRUE(PressButton(std::string("AlreadyLinkedPopup/Card/") + c.choose));
    const std::string sure = TextAt("AlreadyLinkedPopup/AreYouSurePanel/Text");
    EXPECT_NE(sure.find("<b>Rex</b>"), std::string::npos) << sure;
    // Set only now, after the popup has opened, so that the failure hits the request sent by the
    // yes button. It is put back to Normal once the popup has closed, before the next row signs
    // up.
    h.f.world.backend->SetMode("/api/auth/account", c.mode);
    ASSERT_TRUE(PressButton("AlreadyLinkedPopup/AreYouSurePanel/YesButton"));
    h.Wait([&] { return !popup->isOpen(); });
    h.f.world.backend->SetMode("/api/auth/account", M::Normal);
    EXPECT_EQ(relogs, c.relogs);
    EXPECT_EQ(errors, c.errors);
    if (c.ticked) {
      EXPECT_TRUE(auth.ProviderCheck(core::LoginProvider::Google));
    }
  }
  // The hub is opened with the state the LocalButton row left behind, so the Google tick comes
  // from the moved identity.
  ASSERT_TRUE(PressButton("BattlePage/SettingsButton"));
  EXPECT_TRUE(IsShown("SettingsHub/Card/GoogleButton/Tick"));
  EXPECT_FALSE(IsShown("SettingsHub/Card/FacebookButton/Tick"));
  // Not anonymous any more: the sign-out text says the account stays.
  ASSERT_TRUE(PressButton("SettingsHub/Card/SignOutButton"));
  EXPECT_EQ(TextAt("SignOutPopup/Card/Info"), "If you sign out, you can re-login with the same account.");
}

}  // namespace
}  // namespace menu::shell
