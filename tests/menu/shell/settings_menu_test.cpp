// The settings menu's mail, news and knowledge tabs with their managers,
// set up by the player model's menu set-up, against the local backend over
// real HTTP: reading, claiming and deleting by pressing the buttons.
#include "menu/shell/settings_menu.h"

#include <gtest/gtest.h>

#include "client/client_screens.h"
#include "gui/screen_parts.h"
#include "core/managers.h"
#include "core/service.h"
#include "core/services/rewards.h"
#include "menu/progression/knowledge_panel.h"
#include "menu/progression/mail_panel.h"
#include "menu/progression/news_panel.h"
#include "menu/progression/season_pass_panel.h"
#include "menu/progression/season_pass_widgets.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "tests/client/flow_world.h"
#include "tests/meta/economy/economy_doubles.h"

namespace menu::shell {

using menu::progression::KnowledgeObjectContent;
using menu::progression::MailItem;
using menu::progression::NewsObject;
namespace {

using client::IsShown;
using client::PressButton;
using client::TextAt;
using nlohmann::json;
namespace ui = platform::ui;

// Takes the place of the reward service and keeps what it is asked to grant. The four parsing
// variants write to one list, so a test can count grants without depending on which variant the
// caller picked. The flags are not recorded.
struct RecordingGrant : core::RewardGrantServices {
  struct Grant {
    json data;
    std::string source, subSource;
  };
  std::vector<Grant> grants;
  void ParseRewards(const json& d, const std::string& s, const std::string& ss, bool, bool, bool) override {
    grants.push_back({d, s, ss});
  }
  int32_t ParseRewardsWithRewardAmount(const json& d, const std::string& s, const std::string& ss, bool, bool, bool) override {
    grants.push_back({d, s, ss});
    return 1;
  }
  void ParseRewardsWithoutPopup(const json& d, const std::string& s, const std::string& ss, bool) override {
    grants.push_back({d, s, ss});
  }
  void ParseRewardsOutsideMainMenu(const json& d, const std::string& s, const std::string& ss) override {
    grants.push_back({d, s, ss});
  }
  void SetConfigs(bool) override {}
  void ResetConfigs() override {}
  // The callback is dropped, so nothing that waits for a reward popup to end will run in these
  // tests.
  void SetOnPopupEnded(std::function<void()>) override {}
};

// Matches the object's own name, not its path, and skips inactive objects. The mail and knowledge
// readers both have a ClaimButton, so the result is the one of the reader on show. Returns null
// when no active button has the name, so callers that may look too early must check.
ui::Button* FindButton(const std::string& name) {
  for (auto* b : platform::engine::Object::FindObjectsOfType<ui::Button>())
    if (b->gameObject().name == name && b->gameObject().activeInHierarchy()) return b;
  return nullptr;
}

// A signed-in player in the menu with the settings menu built under the
// battle page and overlay roots; `beforeSetUp` may change the lobby tables.
struct SettingsWorld {
  // The order is fixed: the recording services come before sign-up, the table changes after it,
  // and the menu set-up last. The set-up fills the managers from the tables, so a change made by
  // beforeSetUp has to be in place by then.
  explicit SettingsWorld(const std::function<void(backend::lobby::LobbyTables&)>& beforeSetUp = {}) {
    core::Service<core::RewardGrantServices>::Provide(f.world.runtime, grant);
    core::Service<core::EconomyServices>::Provide(f.world.runtime, economy);
    f.SignUp();
    // Checks that signing up reached the menu once. It is an EXPECT because the fatal ASSERT
    // macros return from the function and cannot be used in a constructor.
    EXPECT_EQ(f.flow->menuFlow().menuLoads, 1);
    if (beforeSetUp) beforeSetUp(f.flow->lobbyApi().tables);
    auto* canvas = gui::parts::Canvas("MainMenuCanvas", 20);
    // These object names are part of the paths the tests press and check, such as
    // BattlePage/SettingsButton.
    auto* battle = ui::CreateUiObject("BattlePage", &ui::Rt(*canvas));
    auto* overlays = ui::CreateUiObject("Overlays", &ui::Rt(*canvas));
    // The flow is passed as a getter, so the menu looks it up when needed instead of holding a
    // pointer.
    menu = BuildSettingsMenu(f.world.runtime, [this] { return f.flow.get(); }, ui::Rt(*battle), ui::Rt(*overlays));
    f.world.user->SetMainMenuDependencies(*core::ManagerReferenceHub::Instance());
  }
  // A press starts a backend call that is answered later, so tests wait for a visible result
  // before checking what depends on the answer.
  void Wait(const std::function<bool()>& done) { f.world.Wait(done); }

  // Declared first, so the flow and its runtime are destroyed after the shared recorders and the
  // menu pointer, which points into that runtime.
  client::FlowWorld f;
  std::shared_ptr<RecordingGrant> grant = std::make_shared<RecordingGrant>();
  std::shared_ptr<meta::economy::testing::RecordingEconomy> economy =
      std::make_shared<meta::economy::testing::RecordingEconomy>();
  SettingsMenu* menu = nullptr;
};

TEST(SettingsMenuTest, ThePinAlsoShowsForAnUncollectedDailyReward) {
  SettingsWorld s;
  // Mail and news are cleared so that the daily reward is the single reason left for the pin.
  s.menu->managers.mail->unreadMails = 0;
  s.menu->managers.news->unseenNews = false;
  bool daily = false;
  s.menu->hasUncollectedDailyReward = [&] { return daily; };
  // True comes first and false second, so the second round also proves that the pin goes away
  // again. The hook reads daily at each recompute.
  for (const bool uncollected : {true, false}) {
    daily = uncollected;
    s.menu->RecomputeNotificationPin();
    EXPECT_EQ(s.menu->pinShown(), uncollected);
    EXPECT_EQ(IsShown("BattlePage/SettingsButton/Pin"), uncollected);
  }
}

// The settings button has its mail-received look while a mail waits
// unread, its default look once none does (the pin may stay for news).
TEST(SettingsMenuTest, TheSettingsButtonLooksMailReceivedWhileAMailIsUnread) {
  SettingsWorld s;
  auto* mail = s.menu->managers.mail;
  ASSERT_EQ(mail->unreadMails, 2);
  EXPECT_TRUE(s.menu->mailReceivedLook());
  ASSERT_TRUE(PressButton("BattlePage/SettingsButton"));
  // Opens the mails one by one: unread 1 follows from Row0 and unread 0 from Row1. With one mail
  // still unread the look must stay.
  for (int unread : {1, 0}) {
    ASSERT_TRUE(PressButton("MailPage/List/Row" + std::to_string(1 - unread)));
    // The count falls some time after the press, so the look is checked once it has changed.
    s.Wait([&] { return mail->unreadMails == unread; });
    EXPECT_EQ(s.menu->mailReceivedLook(), unread > 0);
    // Returns to the list, where the next round presses its row.
    ASSERT_TRUE(PressButton("MailReader/BackButton"));
  }
}

TEST(SettingsMenuTest, MailIsReadClaimedAndDeletedOnTheBackend) {
  SettingsWorld s;
  auto* mail = s.menu->managers.mail;
  EXPECT_EQ(mail->unreadMails, 2);
  EXPECT_TRUE(s.menu->pinShown());
  ASSERT_TRUE(PressButton("BattlePage/SettingsButton"));
  EXPECT_EQ(TextAt("MailPage/UnreadBadge/Count"), "2");
  EXPECT_EQ(TextAt("MailPage/List/Row0/Header"), "A gift to start");  // the newer of the fixture's two

  ASSERT_TRUE(PressButton("MailPage/List/Row0"));
  EXPECT_EQ(TextAt("MailReader/Title"), "A gift to start");
  // Opening the mail marks it read; the badge follows the manager's count down from 2 to 1.
  s.Wait([&] { return mail->unreadMails == 1; });
  EXPECT_EQ(TextAt("MailPage/UnreadBadge/Count"), "1");

  ASSERT_TRUE(PressButton("MailReader/ClaimButton"));
  EXPECT_TRUE(IsShown("MailReader/ClaimOverlay"));
  // The overlay stays up while the claim is under way, so its disappearance marks the answer,
  // whether granted or refused. The ghost mail below relies on the same signal.
  s.Wait([&] { return !IsShown("MailReader/ClaimOverlay"); });
  ASSERT_EQ(s.grant->grants.size(), 1u);
  EXPECT_EQ(s.grant->grants[0].subSource, "Welcome Mail");
  // The grant arrives as amounts keyed by currency, not as the list of type and amount that a mail
  // carries.
  EXPECT_EQ(s.grant->grants[0].data["gold"], 100);
  EXPECT_EQ(s.grant->grants[0].data["gem"], 10);
  EXPECT_TRUE(mail->Find("m1")->claimed);
  EXPECT_EQ(TextAt("MailReader/ClaimButton/Label"), "Claimed");
  EXPECT_FALSE(FindButton("ClaimButton")->interactable());
  // The backend holds the claim: a second one is refused.
  EXPECT_TRUE(s.f.world.Await(s.f.flow->actions().ClaimMailRewards("m1")).is_null());

  // A mail the backend does not hold: the refused claim grants nothing and
  // leaves it claimable.
  json mails = s.f.world.user->Mails;
  // Added to the player's local mail data, not to the backend. Its creation date puts it above the
  // fixture's mails, which is why Row0 opens it below.
  mails[0].push_back({{"id", "ghost"}, {"title", "Ghost"}, {"type", 1}, {"creation_date", 1799000000000},
                      {"expiration_date", 1830000000000}, {"rewards", json::array({{{"type", 0}, {"amount", 5}}})}});
  mail->InitializeMailData(mails, true);
  ASSERT_TRUE(PressButton("MailReader/BackButton"));
  ASSERT_TRUE(PressButton("MailPage/List/Row0"));
  EXPECT_EQ(TextAt("MailReader/Title"), "Ghost");
  ASSERT_TRUE(PressButton("MailReader/ClaimButton"));
  s.Wait([&] { return !IsShown("MailReader/ClaimOverlay"); });
  // Still the one grant of the welcome mail. The claimed flag and the button's label must not
  // change before the backend agrees.
  EXPECT_EQ(s.grant->grants.size(), 1u);
  EXPECT_FALSE(mail->Find("ghost")->claimed);
  EXPECT_EQ(TextAt("MailReader/ClaimButton/Label"), "Claim");
  EXPECT_TRUE(FindButton("ClaimButton")->interactable());

  // The notice has nothing to claim: a long press asks to delete it.
  ASSERT_TRUE(PressButton("MailReader/BackButton"));
  MailItem* notice = s.menu->mailPanel->Row("m2");
  ASSERT_NE(notice, nullptr);
  notice->OnButtonDownAt(0);
  // The times of press and release are passed in, so the long hold needs no real waiting. It
  // brings up the confirmation, and deleting takes a second press there.
  notice->OnButtonUpAt(3001);
  ASSERT_TRUE(PressButton("MailPage/DeleteOverlay/Body/DeleteButton"));
  // The mail leaves the manager after the backend's answer. The panel's row must go with it, and a
  // repeated delete must fail.
  s.Wait([&] { return mail->Find("m2") == nullptr; });
  EXPECT_EQ(s.menu->mailPanel->Row("m2"), nullptr);
  EXPECT_FALSE(s.f.world.Await(s.f.flow->actions().DeleteMail("m2")));  // gone on the backend too
}

TEST(SettingsMenuTest, NewsIsReadOnTheBackendAndOnlyNewerNewsIsUnseen) {
  SettingsWorld s;
  auto* news = s.menu->managers.news;
  ASSERT_EQ(news->news().size(), 2u);  // the other store's article is not shown
  EXPECT_TRUE(news->HasUnseenNews());
  EXPECT_EQ(news->unreadNews, 2);
  ASSERT_TRUE(PressButton("BattlePage/SettingsButton"));
  // Unseen and unread are separate states. Opening the settings menu is enough to clear unseen,
  // before the news tab is even pressed, while the unread count falls one article at a time as
  // each is opened.
  EXPECT_FALSE(news->HasUnseenNews());
  ASSERT_TRUE(PressButton("SettingsPanel/NewsTab"));
  ASSERT_TRUE(PressButton("NewsPage/List/Row0"));
  EXPECT_EQ(news->currentNewsId, "news_season");
  s.Wait([&] { return news->unreadNews == 1; });
  EXPECT_EQ(TextAt("NewsPage/UnreadBadge/Count"), "1");

  auto& tables = s.f.flow->lobbyApi().tables;
  // No news is passed in; the articles pushed into the lobby tables below still turn up, so a
  // refresh takes them from there.
  auto refresh = [&] { news->InitializeNewsData({}, 0, true); };
  refresh();  // nothing new: nothing changes
  EXPECT_EQ(news->unreadNews, 1);
  EXPECT_FALSE(news->HasUnseenNews());
  // News created before the last opening is listed but not unseen; newer news is.
  NewsObject older;
  older.id = "news_older";
  // The menu was last opened at a time between this date and the one of news_newer, which is what
  // makes the first seen and the second unseen.
  older.creation_date = 1798100000000;
  tables.NewsObjects.push_back(older);
  refresh();
  EXPECT_EQ(news->news().size(), 3u);
  // One left unread from before plus the older article. The article already read stays read
  // through the refresh.
  EXPECT_EQ(news->unreadNews, 2);
  EXPECT_FALSE(news->HasUnseenNews());
  // A copy that differs in id and date alone, so the date must be what makes it unseen.
  NewsObject newer = older;
  newer.id = "news_newer";
  newer.creation_date = 1798500000000;
  tables.NewsObjects.push_back(newer);
  refresh();
  EXPECT_TRUE(news->HasUnseenNews());
  EXPECT_TRUE(s.menu->pinShown());
}

// An article's general button offers the premium pass and its season-pass
// button opens the pass; each leaves the settings menu.
TEST(SettingsMenuTest, TheNewsReadersGeneralAndSeasonPassButtonsOpenThePass) {
  SettingsWorld s;
  auto* overlay = ui::CreateUiObject("PassOverlay", &ui::Rt(*gui::parts::Canvas("PassCanvas", 30)));
  ui::Rt(*overlay).Stretch();
  auto* hud = ui::CreateUiObject("PassHud", &ui::Rt(*overlay));
  auto& pass = menu::progression::BuildSeasonPass(s.f.world.runtime, [&s] { return s.f.flow.get(); }, ui::Rt(*overlay),
                                              ui::Rt(*hud));
  auto& screen = menu::progression::SeasonPassScreen(pass);
  // The offer is tested for a player who does not hold the premium pass yet.
  s.f.world.user->isPremium = false;
  NewsObject article;
  article.id = "offer";
  // One article carries both actions, so both rounds use the same content and differ in the button
  // pressed.
  article.action_buttons = {{"", "", 0}, {"", "", 4}};
  struct Case {
    const char* button;
    bool buyPanel;
  };
  for (const Case c : {Case{"NewsReader/GeneralButton", true}, Case{"NewsReader/SeasonPassButton", false}}) {
    SCOPED_TRACE(c.button);
    ASSERT_TRUE(PressButton("BattlePage/SettingsButton"));
    // Handed straight to the reader, so the article needs no place in the news list or on the
    // backend.
    s.menu->newsReader->OpenNews(article);
    ASSERT_TRUE(PressButton(c.button));
    EXPECT_FALSE(s.menu->isOpen());
    // The settings menu is closed as soon as the press returns, but the pass is given half a
    // second to appear. Then exactly one of the buy panel and the pass panel must be open.
    s.f.Run(0.5);
    EXPECT_EQ(screen.buyPanel().gameObject().activeInHierarchy(), c.buyPanel);
    EXPECT_EQ(screen.panelOpen, !c.buyPanel);
    // Hides the offer by hand. Otherwise it would still be active in the second round, which
    // expects it hidden.
    screen.buyPanel().gameObject().SetActive(false);
  }
}

TEST(SettingsMenuTest, TheLateKnowledgeSectionShowsFrom200Trophies) {
  // The two sides of the limit: 199 is still too few and 200 is enough. Each value needs a new
  // world, since the sections are chosen during the menu set-up.
  for (int32_t trophy : {199, 200}) {
    SCOPED_TRACE(trophy);
    SettingsWorld s([trophy](backend::lobby::LobbyTables& tables) {
      auto late = std::make_shared<core::lobby::KnowledgeObject>();
      // This index marks the section as the late one and ties it to the trophy limit.
      late->index = meta::progression::kLateKnowledgeSection;
      late->title = "Factions";
      auto entry = std::make_shared<KnowledgeObjectContent>();
      entry->id = "wiki_late";
      late->KnowledgeObjectContent.push_back(entry);
      tables.KnowledgeObjects.push_back(late);
      // Set after sign-up and before the set-up reads it; a later change would not test the choice
      // made there.
      core::User::Instance()->Trophy = trophy;
    });
    auto* knowledge = s.menu->managers.knowledge;
    EXPECT_EQ(knowledge->Find("wiki_late") != nullptr, trophy >= 200);
    // The fixture has three entries left to collect, and the late section's entry makes four. A
    // hidden section must not count, or the player would be told of a reward that cannot be
    // reached.
    EXPECT_EQ(knowledge->ReturnRemainingKnowledge(), trophy >= 200 ? 4 : 3);
    EXPECT_EQ(s.menu->knowledgePanel->Item("wiki_late") != nullptr, trophy >= 200);
  }
}

TEST(SettingsMenuTest, AKnowledgeClaimCreditsTheBackendsGoldAndARefusedOneNothing) {
  SettingsWorld s([](backend::lobby::LobbyTables& tables) {
    // An entry the backend's configuration does not hold.
    auto entry = std::make_shared<KnowledgeObjectContent>();
    entry->id = "wiki_unknown";
    entry->title = "Unknown";
    // The entry carries a reward of its own, so the client offers a claim for it that the backend
    // then refuses.
    entry->KnowledgeObjectReward.push_back(std::make_shared<core::lobby::KnowledgeObjectReward>(core::lobby::KnowledgeObjectReward{0, 10}));
    tables.KnowledgeObjects.front()->KnowledgeObjectContent.push_back(entry);
  });
  auto* knowledge = s.menu->managers.knowledge;
  ASSERT_TRUE(PressButton("BattlePage/SettingsButton"));
  ASSERT_TRUE(PressButton("SettingsPanel/KnowledgeTab"));
  auto* spells = s.menu->knowledgePanel->Item("wiki_spells");
  ASSERT_NE(spells, nullptr);
  EXPECT_TRUE(spells->pinShown());
  ASSERT_TRUE(PressButton(client::ObjectPath(spells->gameObject())));
  ASSERT_TRUE(PressButton("KnowledgeReader/ClaimButton"));
  // The tick appears once the claim is granted, so the checks on gold, pin and claimed flag wait
  // for it.
  s.Wait([&] { return IsShown("KnowledgeReader/CollectedTick"); });
  // The claim gives 100 gold and no gems: one call for the animation and one for the credit.
  // Repeated or reordered calls would fail the comparison.
  EXPECT_EQ(s.economy->calls, (std::vector<std::string>{"AnimateGoldAndGem 100 0", "GainGold 100 Wiki Wiki Gold Direct"}));
  EXPECT_FALSE(spells->pinShown());
  EXPECT_TRUE(knowledge->Find("wiki_spells")->isClaimed);

  auto* unknown = s.menu->knowledgePanel->Item("wiki_unknown");
  ASSERT_NE(unknown, nullptr);
  // Leaves the reader so that the other item in the list can be pressed.
  ASSERT_TRUE(PressButton("KnowledgeReader/CloseButton"));
  ASSERT_TRUE(PressButton(client::ObjectPath(unknown->gameObject())));
  ASSERT_TRUE(PressButton("KnowledgeReader/ClaimButton"));
  // The reader's navigation is tappable again once the backend answered.
  s.Wait([&] { return FindButton("PrevButton") && FindButton("PrevButton")->interactable(); });
  EXPECT_FALSE(IsShown("KnowledgeReader/CollectedTick"));
  EXPECT_TRUE(FindButton("ClaimButton")->interactable());
  EXPECT_TRUE(unknown->pinShown());
  EXPECT_FALSE(knowledge->Find("wiki_unknown")->isClaimed);
  // Both calls are from the first claim; the refused one adds none, and the entry keeps its pin
  // and can be claimed again.
  EXPECT_EQ(s.economy->calls.size(), 2u);
}

}  // namespace
}  // namespace menu::shell
