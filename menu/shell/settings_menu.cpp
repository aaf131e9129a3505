/*
 * Builds the settings button and the tabbed panel behind it, then keeps the page, dimmer and pin
 * in step with what the player opens. Build runs once and first: it makes the views, hands their
 * pointers to the info managers and leaves the panel hidden. A click on the settings button runs
 * openHub if it is set, otherwise Open, which shows the panel and goes through ShowTab. The
 * managers report back through ContentOpened and RecomputeNotificationPin. The backend flow is
 * looked up again at each use and may be null, so each use checks it.
 */
#include "menu/shell/settings_menu.h"

#include "backend/lobby/resource_manager.h"
#include "battle/screen/battle_art.h"
#include "client/connection_manager.h"
#include "core/user.h"
#include "gui/screen_parts.h"
#include "core/assets/addressable_handler.h"
#include "menu/progression/knowledge_panel.h"
#include "menu/progression/mail_panel.h"
#include "menu/progression/news_panel.h"
#include "meta/liveops/season_pass_manager.h"
#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/selectable.h"

namespace menu::shell {

using menu::progression::KnowledgeContentPanel;
using menu::progression::KnowledgePanel;
using menu::progression::KnowledgePictures;
using menu::progression::MailContentPanel;
using menu::progression::MailPanel;
using menu::progression::NewsContentPanel;
using menu::progression::NewsPanel;
using menu::progression::RewardCatalogue;

namespace ui = platform::ui;
using namespace gui::parts;

namespace {

constexpr platform::Color kPin{0.85f, 0.15f, 0.15f, 1}, kTab{0.3f, 0.4f, 0.7f, 1};
// The settings button while a mail waits unread: a warm gold.
constexpr platform::Color kMailReceived{0.95f, 0.72f, 0.2f, 1};

// Answers whether a reward id is known, by asking the flow at the moment of the question. Each
// closure keeps its own copy of the source, so the catalogue outlives this call. Without a source
// or a flow the answer is no.
RewardCatalogue CatalogueOf(meta::economy::FlowSource flow) {
  RewardCatalogue c;
  c.chest = [flow](const std::string& id) {
    auto* f = flow ? flow() : nullptr;
    return f && f->lobbyTables().Chests.count(id) > 0;
  };
  c.unit = [flow](const std::string& id) {
    auto* f = flow ? flow() : nullptr;
    return f && f->resources().GetUnitIndex(id) >= 0;
  };
  c.hero = [flow](const std::string& id) {
    auto* f = flow ? flow() : nullptr;
    return f && f->resources().GetHeroIndex(id) >= 0;
  };
  c.emoji = [flow](int32_t index) {
    auto* f = flow ? flow() : nullptr;
    // The index must lie inside the list: with five emojis 4 is accepted, while 5 and -1 are
    // refused.
    return f && index >= 0 && static_cast<size_t>(index) < f->resources().Emojis.size();
  };
  return c;
}

// Finds wiki header pictures by id in two steps: the resources turn the id into an index, and that
// index picks the card from the lobby tables. The two tables therefore have to agree in order.
KnowledgePictures PicturesOf(meta::economy::FlowSource flow) {
  KnowledgePictures p;
  p.unitHeader = [flow](const std::string& id) -> std::string {
    auto* f = flow ? flow() : nullptr;
    if (!f) return {};
    const int32_t i = f->resources().GetUnitIndex(id);
    const auto& cards = f->lobbyTables().UnitCardData;
    // A negative index, one past the end of the cards and an empty card slot all give an empty
    // name instead of a read outside the table.
    return i >= 0 && static_cast<size_t>(i) < cards.size() && cards[static_cast<size_t>(i)]
               ? cards[static_cast<size_t>(i)]->WikiHeaderImage()
               : std::string();
  };
  p.heroHeader = [flow](const std::string& id) -> std::string {
    auto* f = flow ? flow() : nullptr;
    if (!f) return {};
    const int32_t i = f->resources().GetHeroIndex(id);
    const auto& cards = f->lobbyTables().HeroCardData;
    return i >= 0 && static_cast<size_t>(i) < cards.size() && cards[static_cast<size_t>(i)]
               ? cards[static_cast<size_t>(i)]->WikiHeaderImage()
               : std::string();
  };
  p.factionSkillIcon = [](const std::string& name) { return core::AddressableHandler::GetTexture(name); };
  return p;
}

}  // namespace

void SettingsMenu::Build(platform::engine::Runtime& runtime, meta::economy::FlowSource flow, ui::RectTransform& battlePage,
                         ui::RectTransform& overlayRoot, SettingsMenuOptions options) {
  flow_ = flow;
  // openHub is read at click time, not here, so the hub can be attached after this button has been
  // made.
  auto* opener = MakeButton("SettingsButton", battlePage, "Settings", 0, [this] {
    if (openHub) openHub();
    else Open();
  });
  ui::Rt(opener->gameObject()).SetSizeDelta({260, 110});
  ui::Rt(opener->gameObject()).SetAnchoredPosition({380, 820});
  if (auto* label = opener->gameObject().GetComponentInChildren<ui::Text>(true)) {
    label->SetFontSize(44);
    ui::Rt(label->gameObject()).SetSizeDelta({250, 100});
  }
  openerImage_ = opener->gameObject().GetComponent<ui::Image>();
  // The colour is kept before anything tints the button; RecomputeNotificationPin goes back to it
  // when no mail is unread.
  if (openerImage_) openerDefault_ = openerImage_->color();
  pin_ = Box("Pin", ui::Rt(opener->gameObject()), {40, 40}, 45, kPin);
  battle::screen::DrawAsBadge(*pin_->GetComponent<ui::Image>());
  ui::Rt(*pin_).SetAnchoredPosition({120, 45});
  Show(pin_, false);

  panel_ = Box("SettingsPanel", overlayRoot, {1080, 1920}, 0, kPanel);
  auto& p = ui::Rt(*panel_);
  // This helper captures locals by reference, which is fine as it runs only inside Build. The
  // click handler it makes lives longer and so captures just this and the tab by value.
  auto tabButton = [&](const char* name, const char* text, float x, Tab tab) {
    auto* b = MakeButton(name, p, text, 840, [this, tab] {
      Click();
      ShowTab(tab);
    });
    ui::Rt(b->gameObject()).SetSizeDelta({300, 110});
    ui::Rt(b->gameObject()).SetAnchoredPosition({x, 840});
    b->gameObject().GetComponent<ui::Image>()->SetColor(kTab);
  };
  tabButton("MailTab", "Mail", -340, Tab::Mail);
  tabButton("NewsTab", "News", 0, Tab::News);
  tabButton("KnowledgeTab", "Wiki", 340, Tab::Knowledge);
  auto* close = MakeButton("CloseButton", p, "X", 0, [this] {
    Click();
    Close();
  });
  ui::Rt(close->gameObject()).SetSizeDelta({110, 110});
  ui::Rt(close->gameObject()).SetAnchoredPosition({470, 900});
  auto page = [&](const char* name) {
    auto* g = ui::CreateUiObject(name, &p);
    ui::Rt(*g).SetSizeDelta({1040, 1700});
    ui::Rt(*g).SetAnchoredPosition({0, -80});
    return g;
  };
  mailPage_ = page("MailPage");
  newsPage_ = page("NewsPage");
  knowledgePage_ = page("KnowledgePage");
  // The readers cover the tabs; the dimmer behind them closes nothing by itself.
  dimmer_ = Box("Dimmer", p, {1080, 1920}, 0, {0, 0, 0, 0.5f});
  // The button has no listener here. It gives setDimmerActive, further down, something to switch
  // on and off.
  dimmer_->AddComponent<ui::Button>();
  Show(dimmer_, false);
  auto readerClosed = [this] { Show(dimmer_, false); };

  mailPanel = mailPage_->AddComponent<MailPanel>();
  mailPanel->Build(ui::Rt(*mailPage_));
  // ShowTab calls this when the mail page becomes visible, and the backend is then told that the
  // mail was seen. Nobody waits for the answer.
  mailPanel->PanelOpened = [flow] {
    if (auto* f = flow ? flow() : nullptr) platform::task::Forget(f->actions().LastSeenMail());
  };
  newsPanel = newsPage_->AddComponent<NewsPanel>();
  newsPanel->Build(ui::Rt(*newsPage_));
  knowledgePanel = knowledgePage_->AddComponent<KnowledgePanel>();
  knowledgePanel->Build(ui::Rt(*knowledgePage_));

  mailReader = panel_->AddComponent<MailContentPanel>();
  mailReader->Build(p, CatalogueOf(flow), options.openCommunity, readerClosed);
  newsReader = panel_->AddComponent<NewsContentPanel>();
  // An article's general button offers the premium pass (it shows only to
  // players without it); its season-pass button opens the pass screen. Both
  // leave the settings menu first.
  newsReader->Build(
      p, options.openLink,
      [this] {
        Close();
        if (auto* pass = meta::liveops::SeasonPassManager::Instance()) pass->OpenSeasonPassBuyPanelFromShop();
      },
      [this] {
        Close();
        if (auto* pass = meta::liveops::SeasonPassManager::Instance()) pass->OpenPanel(false);
      },
      readerClosed);
  knowledgeReader = panel_->AddComponent<KnowledgeContentPanel>();
  knowledgeReader->Build(p, PicturesOf(flow), [this, readerClosed] {
    readerClosed();
    if (managers.knowledge) managers.knowledge->BackToKnowledgePanel();
  });
  knowledgeReader->setDimmerActive = [this](bool on) {
    if (auto* b = dimmer_->GetComponent<ui::Button>()) b->SetInteractable(on);
  };

  // The managers get plain pointers to the views, so all six views must exist before this point.
  meta::progression::InfoViews views;
  views.settings = this;
  views.mailList = mailPanel;
  views.mailReader = mailReader;
  views.newsList = newsPanel;
  views.newsReader = newsReader;
  views.knowledgeList = knowledgePanel;
  views.knowledgeReader = knowledgeReader;
  // The flow may be moved away here because flow_ and the closures above already hold copies. The
  // user is passed as a function, not as a pointer fetched now, so it can be looked up later.
  managers = meta::progression::BuildInfoManagers(runtime, std::move(flow), &core::User::Instance, views);
  ShowTab(Tab::Mail);
  Show(panel_, false);
}

// The hub passes false for withSound, since it opens this menu as one of its own pages.
void SettingsMenu::Open(bool withSound) {
  if (withSound) Click();
  Show(panel_, true);
  // The main page shows: every news so far counts as seen.
  if (managers.news) managers.news->SetNewsSeen();
  if (auto* f = flow_ ? flow_() : nullptr) f->actions().LastSeenNews();
  // ShowTab must follow the showing of the panel, because it reports mail as seen only while
  // isOpen() is true. tab_ is not reset by Close, so the menu comes back on the tab used last.
  ShowTab(tab_);
  RecomputeNotificationPin();
}

// The readers are closed along with the panel; otherwise an open article could still be there at
// the next opening.
void SettingsMenu::Close() {
  Show(dimmer_, false);
  if (mailReader) mailReader->ClosePanel();
  if (newsReader) newsReader->Close();
  if (knowledgeReader) knowledgeReader->Close();
  Show(panel_, false);
}

// Asks for activity in the whole hierarchy, so the menu also counts as closed while a parent such
// as the overlay root is hidden.
bool SettingsMenu::isOpen() const { return panel_ && panel_->activeInHierarchy(); }

void SettingsMenu::ShowTab(Tab tab) {
  tab_ = tab;
  Show(mailPage_, tab == Tab::Mail);
  Show(newsPage_, tab == Tab::News);
  Show(knowledgePage_, tab == Tab::Knowledge);
  // A tab chosen while the menu is closed changes the page but does not mark the mail as seen.
  if (tab == Tab::Mail && isOpen() && mailPanel && mailPanel->PanelOpened) mailPanel->PanelOpened();
}

// Both kinds of reader need the same dimmer, so the argument makes no difference.
void SettingsMenu::ContentOpened(bool) { Show(dimmer_, true); }

// Works out the pin and the button colour together, but from different inputs: unseen news alone
// shows the pin and leaves the button in its default colour, while unread mail changes both. A
// missing manager or callback counts as nothing waiting.
void SettingsMenu::RecomputeNotificationPin() {
  const bool mail = managers.mail && managers.mail->HasUnreadMail();
  const bool news = managers.news && managers.news->HasUnseenNews();
  const bool daily = hasUncollectedDailyReward && hasUncollectedDailyReward();
  Show(pin_, mail || news || daily);
  // The button has its mail-received look while a mail waits unread.
  mailReceivedLook_ = mail;
  if (openerImage_) openerImage_->SetColor(mail ? kMailReceived : openerDefault_);
}

// Looks at the pin's own switch, so the answer stays the same while the battle page around it is
// hidden.
bool SettingsMenu::pinShown() const { return pin_ && pin_->activeSelf(); }

SettingsMenu* BuildSettingsMenu(platform::engine::Runtime& runtime, meta::economy::FlowSource flow,
                                ui::RectTransform& battlePage, ui::RectTransform& overlayRoot, SettingsMenuOptions options) {
  // The menu component sits on an object of its own, not on the panel, so hiding the panel does
  // not deactivate it.
  auto* menu = runtime.CreateGameObject("SettingsMenu")->AddComponent<SettingsMenu>();
  menu->Build(runtime, std::move(flow), battlePage, overlayRoot, std::move(options));
  return menu;
}

}  // namespace menu::shell
