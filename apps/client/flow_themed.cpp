/*
 * Mounts the themed event over the main menu and plays the autoplay's visit of it.
 * BuildThemedEventScene puts the borrowed views and the event's manager on one scene object,
 * builds the screens on a root under the shell's overlay, and gives the manager views and hooks;
 * the bar and popups are bound after StartUp, because they read what it sets. Callbacks made apart
 * from the screens find them through ThemedScreens::current when they run.
 * ThemedEventVisitor::Frame is a state machine called frame by frame: it taps controls by object
 * path as a player would, waits on a clock restarted between stretches, and returns true while it
 * holds the frame. Balances are noted before an action and printed beside the new ones afterwards.
 */
#include "apps/client/flow_themed.h"
#include "apps/client/flow_pages.h"

#include <initializer_list>
#include <memory>
#include <vector>

#include <fmt/format.h>

#include "backend/lobby/arena_manager.h"
#include "backend/lobby/resource_manager.h"
#include "battle/screen/battle_art.h"
#include "client/client_screens.h"
#include "client/connection_manager.h"
#include "core/epoch_time.h"
#include "core/service.h"
#include "core/services/player_actions.h"
#include "core/user.h"
#include "menu/economy/not_enough_popup.h"
#include "menu/shell/popup_manager.h"
#include "menu/progression/quest_rows.h"
#include "menu/shell/ui_manager.h"
#include "menu/economy/shop_page.h"
#include "menu/liveops/thematic_collection_panel.h"
#include "menu/liveops/thematic_event_popups.h"
#include "menu/liveops/thematic_pass_panel.h"
#include "menu/liveops/thematic_pass_popups.h"
#include "menu/liveops/thematic_quest_panel.h"
#include "menu/liveops/thematic_roulette_panel.h"
#include "menu/liveops/thematic_shop_panel.h"
#include "meta/economy/floating_text.h"
#include "menu/liveops/events_page.h"
#include "meta/liveops/thematic_liveops_manager.h"
#include "meta/progression/career_manager.h"
#include "meta/progression/quest_manager.h"
#include "platform/base/log.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ref.h"
#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"
#include "platform/task/task.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace apps::client {

using meta::liveops::ThematicLiveOpsManager;
using menu::shell::PopUpManager;
using menu::shell::PopUpType;

namespace {

// The event's screens over the menu (the shell's overlays): the pass road,
// the collection, the roulette and the shop with their popups, the
// navigation bar, the premium pass popups, the completed-set popup, the
// rules and the two greeting popups. They live on one root that goes with
// the scene, and hold the content the screens read; the quest tab lives in
// the quest screen's themed tab (on the root without a quest screen) and
// goes with the scene too.
class ThemedScreens final : public platform::engine::Behaviour {
 public:
  // Set at the end of Build and read at call time by the entry's tap, the popup queue's open
  // callback and the autoplay's visit. Going through a Ref lets those callbacks find nothing when
  // no screens stand, where a captured pointer would be left dangling.
  static inline platform::engine::Ref<ThemedScreens> current;

  // Returns null when there is no main menu shell. The caller carries on in that case: the views
  // stay null, the queued popups close themselves and Bind is skipped.
  static ThemedScreens* Build(platform::engine::Runtime& runtime, std::function<::client::ConnectionManager*()> flow) {
    auto* shell = menu::shell::UIManager::Instance();
    if (!shell) {
      platform::log::Warn("themed event: no main menu; its screens are not built");
      return nullptr;
    }
    auto& root = platform::ui::Rt(*platform::ui::CreateUiObject("ThematicLiveOpsScreens", &shell->OverlayRoot()));
    root.Stretch();
    auto* s = root.gameObject().AddComponent<ThemedScreens>();
    // Made before the panels, because the roulette, the shop and the rules popup are handed a
    // plain pointer to it. This is also the last use of flow in Build, so it can be moved.
    s->content = std::make_unique<menu::economy::ShopContent>(
        menu::economy::MakeShopContent(runtime,
                                    meta::economy::MakeEconomyContext(std::move(flow), &core::User::Instance)));
    // Both hooks look their target up when called and do nothing if it is absent. OpenRulesPopup
    // is a static callback of the manager, which is added to the scene only after the screens are
    // built, so it must not be read here and now.
    menu::liveops::ThematicLiveOpsPassPanel::Hooks hooks;
    hooks.enableMainMenuSwipe = [](bool on) {
      if (auto* shell = menu::shell::UIManager::Instance()) shell->EnableMainMenuSwipe(on);
    };
    hooks.openRules = [] {
      if (ThematicLiveOpsManager::OpenRulesPopup) ThematicLiveOpsManager::OpenRulesPopup();
    };
    // Drawn in this order: the pass road under the sub-screens, the bar over them, the popups on top.
    s->pass = menu::liveops::ThematicLiveOpsPassPanel::Create(root, std::move(hooks));
    s->collection = menu::liveops::ThematicLiveOpsCollectionPanel::Create(root);
    s->roulette = menu::liveops::ThematicLiveOpsRoulettePanel::Create(root, s->content.get());
    s->shop = menu::liveops::ThematicLiveOpsShopPanel::Create(root, s->content.get());
    s->navigation = menu::liveops::ThematicLiveOpsNavigationPanel::Create(root);
    s->buy = menu::liveops::LiveOpsPassBuyPanel::Create(root);
    s->info = menu::liveops::LiveOpsPassInfoPanel::Create(root);
    s->completed = menu::liveops::CollectionCompletedPopup::Create(root);
    s->rules = menu::liveops::LiveOpsRulesPopup::Create(root, s->content.get());
    s->started = menu::liveops::ThematicLiveOpsStartedPopUp::Create(root, "ThematicLiveOpsStartedPopUp", false);
    s->announcement = menu::liveops::ThematicLiveOpsStartedPopUp::Create(root, "ThematicLiveOpsAnnouncementPopUp", true);
    auto* career = meta::progression::CareerManager::Instance();
    auto* questHost = career ? career->GetTLOQuestPanel() : nullptr;
    s->quests = menu::liveops::ThematicLiveOpsQuestPanel::Create(questHost ? *questHost : root);
    // The tab also gets a Ref, because under the quest screen it is no child of this root and can
    // be destroyed at another time; OnDestroy relies on the Ref to tell.
    s->questTab = platform::engine::Ref<platform::engine::GameObject>(&s->quests->gameObject());
    // Published last, once every panel pointer is filled, so a lookup through current does not
    // meet half-built screens.
    current = platform::engine::Ref<ThemedScreens>(s);
    return s;
  }

  // The event opened from its entry or the started popup: the bar over the
  // landing screen, the pass road (the roulette without one).
  void OpenEvent() {
    // An event that is only announced has a manager too, but started is false and nothing opens.
    // With a pass road mounted only the bar is raised here; the road itself is not opened by this
    // method.
    auto* m = ThematicLiveOpsManager::Instance();
    if (!m || !m->started) return;
    navigation->SetPanelEnabled(true);
    if (!passMounted) m->roulette().OpenPanel();
  }
  // A sub-screen's back button: back to the pass road under it; without one the event closes.
  void Back() {
    if (passMounted) return;
    // Without a pass road there is nothing left under the sub-screen, so the bar has to go as
    // well; otherwise it would stay over the menu.
    navigation->SetPanelEnabled(false);
    if (auto* m = ThematicLiveOpsManager::Instance()) m->CloseEventPanel();
  }

  // Binds the bar's buttons and the screens' backs to the scene's managers.
  void Bind(ThematicLiveOpsManager& m, const ThematicLiveOpsManager::Views& views) {
    using Nav = menu::liveops::ThematicLiveOpsNavigationPanel;
    // Taken from the views the manager was given, not from the pass member, so that OpenEvent and
    // Back agree with what the manager drives. Until Bind runs it is false.
    passMounted = views.pass != nullptr;
    // The bar shows and hides its screens through these callbacks. The shop and roulette are the
    // panels built here, while the quests and the collection come from the views, whose pointers
    // start as null, hence their tests.
    navigation->SetScreen(Nav::Shop, [s = shop](bool on) { s->SetCanvasEnabled(on); });
    navigation->SetScreen(Nav::Roulette, [r = roulette](bool on) { r->SetCanvasEnabled(on); });
    navigation->SetScreen(Nav::Quest, [q = views.quests](bool on) {
      if (q) q->SetCanvasEnabled(on);
    });
    navigation->SetScreen(Nav::Collection, [c = views.collection](bool on) {
      if (c) c->SetCanvasEnabled(on);
    });
    // The button handlers keep a reference to the manager. That holds because the manager sits on
    // the scene object, and ThemedSceneParts on the same object destroys these screens when it
    // goes.
    navigation->SetButtonShopOnClick([&m] { m.shop().OpenPanel(); });
    navigation->SetButtonRouletteOnClick([&m] { m.roulette().OpenPanel(); });
    // The event's quests are a tab of the quest screen: the button opens the screen on it.
    navigation->SetButtonQuestOnClick([&m] {
      // The event's tab is chosen first, then the screen is opened on it. Without a career manager
      // the choice is made but no screen opens.
      m.quests().SetMainQuestPanel(true);
      if (auto* career = meta::progression::CareerManager::Instance()) career->OpenQuestPanelFromOutside();
    });
    navigation->SetButtonCollectionOnClick([&m] { m.OpenCollectionPanel(); });
    // Lets the pass switch the bar's buttons off and on again. The autoplay's Opening state
    // depends on this: it waits until the roulette button takes a tap.
    m.pass().setNavButtonsEnabled = [n = navigation](bool on) { n->SetButtonsInteractable(on); };
    for (auto* back : {roulette->backButton, shop->backButton})
      back->onClick.AddListener([this] { Back(); });
    // From here on the manager's eventUnitId, liveOpsName and started are read, which is why Bind
    // has to come after StartUp.
    rules->SetUnitImage(m.eventUnitId);
    // The event's hero and unit on the greeting that is queued.
    auto* greeting = m.started ? started : announcement;
    // Only one of the two greetings is filled: the started popup for a running event, the
    // announcement otherwise. The other keeps the state it was created with.
    greeting->eventNameText->SetText(m.liveOpsName);
    // A card the tables do not hold shows no picture.
    if (content->card) {
      // The flag tells a hero (true) from a unit (false) in the card lookup. The result is tested
      // before its picture is read, and an empty name is passed on when there is no card.
      const auto hero = content->card(ThematicLiveOpsManager::HERO_ID, true);
      greeting->SetHeroRewardImag(hero ? menu::economy::RewardPicture(core::GenericRewardType::Hero,
                                                                   ThematicLiveOpsManager::HERO_ID, 0, hero->picture)
                                       : std::string());
      const auto unit = content->card(m.eventUnitId, false);
      greeting->SetUnitRewardImage(
          unit ? menu::economy::RewardPicture(core::GenericRewardType::Unit, m.eventUnitId, 0, unit->picture)
               : std::string());
    }
  }

  // Owned here while the roulette, the shop and the rules popup hold plain pointers to it, so it
  // has to live as long as they do. They share one root with this component.
  std::unique_ptr<menu::economy::ShopContent> content;
  // The panel pointers below do not own anything: the panels hang on the root and are destroyed
  // with it. The quest tab is the exception when the quest screen hosts it.
  menu::liveops::ThematicLiveOpsPassPanel* pass = nullptr;
  menu::liveops::ThematicLiveOpsCollectionPanel* collection = nullptr;
  menu::liveops::ThematicLiveOpsQuestPanel* quests = nullptr;
  platform::engine::Ref<platform::engine::GameObject> questTab;
  menu::liveops::CollectionCompletedPopup* completed = nullptr;
  menu::liveops::LiveOpsPassBuyPanel* buy = nullptr;
  menu::liveops::LiveOpsPassInfoPanel* info = nullptr;
  menu::liveops::ThematicLiveOpsRoulettePanel* roulette = nullptr;
  menu::liveops::ThematicLiveOpsShopPanel* shop = nullptr;
  menu::liveops::ThematicLiveOpsNavigationPanel* navigation = nullptr;
  menu::liveops::LiveOpsRulesPopup* rules = nullptr;
  menu::liveops::ThematicLiveOpsStartedPopUp *started = nullptr, *announcement = nullptr;
  bool passMounted = false;

 protected:
  // The quest tab sits in the quest screen, which may have gone first.
  void OnDestroy() override {
    // A tab hosted by the quest screen would outlive this root if it were not destroyed here. The
    // Ref reads null when the quest screen has already taken it along, so nothing is destroyed
    // twice.
    if (auto* tab = questTab.get()) platform::engine::Object::Destroy(tab);
  }
};

// The events page entry, with the event's screens opened after its own tap.
class EntryOpeningScreens final : public meta::liveops::IThematicLiveOpsMenuEntry {
 public:
  // Keeps only a reference, so the wrapped entry must outlive this object. Everything but the
  // button handler is passed straight through.
  explicit EntryOpeningScreens(meta::liveops::IThematicLiveOpsMenuEntry& entry) : entry_(entry) {}
  void SetHeader(const std::string& t) override { entry_.SetHeader(t); }
  void SetTimerText(const std::string& t) override { entry_.SetTimerText(t); }
  void SetGrayScale(bool on) override { entry_.SetGrayScale(on); }
  void SetResourceInfosEnabled(bool on) override { entry_.SetResourceInfosEnabled(on); }
  void SetResourceInfo(bool isHard, const std::string& name, const std::string& amount) override {
    entry_.SetResourceInfo(isHard, name, amount);
  }
  // Wraps the main handler so that the manager's own opening runs first and the bar (or the
  // roulette, without a pass road) comes up after it. The rules handler goes through unchanged. An
  // empty main is allowed; the screens are then still opened.
  void SetButtonOnClick(std::function<void()> main, std::function<void()> rules) override {
    entry_.SetButtonOnClick(
        [main = std::move(main)] {
          if (main) main();
          if (auto* s = ThemedScreens::current.get()) s->OpenEvent();
        },
        std::move(rules));
  }

 private:
  meta::liveops::IThematicLiveOpsMenuEntry& entry_;
};

// What the scene's controller borrows: the events page entry's view and the screens.
class ThemedSceneParts final : public platform::engine::Behaviour {
 public:
  // Declared before openingEntry on purpose: members are destroyed in reverse order, so the
  // wrapper goes before the entry it refers to.
  std::unique_ptr<menu::liveops::EventsPageThemedEntry> entry;
  std::unique_ptr<EntryOpeningScreens> openingEntry;
  platform::engine::Ref<ThemedScreens> screens;

 protected:
  // The screens go with the scene: the next load builds its own.
  void OnDestroy() override {
    // Destroying the root's object also runs ThemedScreens::OnDestroy, which takes down a quest
    // tab living in the quest screen. The Ref is null when no screens were built.
    if (auto* s = screens.get()) platform::engine::Object::Destroy(&s->gameObject());
  }
};

// What the controller's start-up leaves to the screens around the pass road.
void WireScreens(ThemedScreens& screens, ThematicLiveOpsManager& m, const nlohmann::json& lobby) {
  // Runs only for a started event and after Bind. The handlers below copy these panel pointers and
  // do not capture the screens object itself.
  auto* pass = screens.pass;
  auto* buy = screens.buy;
  auto* info = screens.info;
  pass->SetSeasonPassPanelButtonActive(m.IsUserPremium(), false);
  pass->SetPassBuyButtonOnClick([buy] { buy->SetPanelEnabled(true); });
  pass->SetClaimAllButtonActive(false);
  // A click handler cannot await, so the claim's task is let go with Forget and finishes by
  // itself. The same is done with the backend notices in WirePopups.
  pass->SetGrindItem(m.pass().grindReward, [&m] { platform::task::Forget(m.pass().ClaimGrindReward()); });
  // The same two steps as ThemedScreens::Back without a pass road: hide the bar, then let the
  // manager close the event.
  pass->SetCloseButtonAction([&m, nav = screens.navigation] {
    nav->SetPanelEnabled(false);
    m.CloseEventPanel();
  });
  buy->SetInfoButtonOnClick([info] { info->SetPanelEnabled(true); });
  // Worked out once, here, from the milliseconds left: an event expiring one day from now passes
  // 86,400,000. The running countdown comes through SetTimeTextEvent below instead.
  buy->SetDateText(menu::liveops::ThemedPassTimeLeftText(m.expirationTime -
                                                      core::CurrentEpochTime::GetCurrentUTCEpochTimeInMilliseconds()));
  // Appended to the manager's list, so listeners already there keep working. One text serves both
  // the pass road and its purchase popup.
  m.SetTimeTextEvent.push_back([pass, buy](const std::string& t) {
    pass->SetTimerText(t);
    buy->SetTimerText(t);
  });
  // The contents panel: the "text" of the event's first four info fields.
  std::string texts[4];
  // A null lobby gives an empty array. The is_object test is needed because value() throws on
  // anything that is not an object; an info_fields of another type is caught by is_array in the
  // loop.
  const auto fields = lobby.is_object() ? lobby.value("info_fields", nlohmann::json::array()) : nlohmann::json::array();
  // Fields that are missing or malformed leave their text empty without shifting the others. With
  // three fields of which the second has no "text", texts[0] and texts[2] are filled, and texts[1]
  // and texts[3] stay empty.
  for (size_t i = 0; i < 4 && fields.is_array() && i < fields.size(); ++i)
    if (fields[i].is_object() && fields[i].contains("text") && fields[i]["text"].is_string())
      texts[i] = fields[i]["text"].get<std::string>();
  const auto& res = m.resources();
  // The position in info_fields decides the meaning: 0 is the unit, 1 the emoji, 2 the hard
  // currency, 3 the soft currency. A change of order in the event's data would put the texts under
  // the wrong pictures.
  info->SetUnitInfo(battle::screen::ArtSprite(m.eventUnitId), texts[0]);
  info->SetEmojiInfo(menu::economy::RewardPicture(core::GenericRewardType::Emoji, "", 0, "Emoji52"), texts[1]);
  info->SetHardCurrencyInfo(
      menu::economy::RewardPicture(core::GenericRewardType::ThematicLiveOpsHardCurrency, "", 0, res.HardCurrencyIcon),
      texts[2]);
  info->SetSoftCurrencyInfo(
      menu::economy::RewardPicture(core::GenericRewardType::ThematicLiveOpsSoftCurrency, "", 0, res.SoftCurrencyIcon),
      texts[3]);
  // A locked premium quest opens the premium pass popup over the event screen.
  m.quests().OpenBuyPassPanel = [&m, buy] {
    // The event screen is opened first, since the tap comes from the quest screen and the purchase
    // popup belongs over the event.
    m.OpenEventPanel();
    buy->SetPanelEnabled(true);
  };
  auto* completed = screens.completed;
  completed->SetButtonOnClick([&m, completed] {
    // The popup closes itself before the collection opens, so that it does not stay on top of the
    // screen it leads to.
    completed->SetPanelEnabled(false);
    m.OpenCollectionPanel();
  });
}

// The started and announcement popups in the shell's queue; showing one
// tells the backend (the player object's "popup_shown" and
// "announcement_shown"). Without screens a shown one closes itself on the
// next frame.
void WirePopups(std::function<::client::ConnectionManager*()> flow, ThemedScreens* screens) {
  // The popup queue reaches the event through callbacks and buttons stored in its features. With
  // no popup manager nothing is wired, and the event can still be opened from its entry.
  auto* popups = PopUpManager::Instance();
  if (!popups) return;
  auto& f = popups->features;
  // Makes an open callback that closes its own popup. The close goes through a zero-delay Invoke
  // so that it runs after the queue's opening call has returned, and the manager is looked up
  // again at that time. Without it a popup with no screen would hold up the ones queued behind it.
  auto selfClose = [](PopUpType type) {
    return [type] {
      if (auto* p = PopUpManager::Instance()) p->Invoke("ThemedPopupWithoutScreen", 0.0f, [type] {
          if (auto* q = PopUpManager::Instance()) q->ClosePopUpAndCheckQueue(type);
        });
    };
  };
  // Both greetings are the same class, so their wiring is the same: open, close, timer text, and
  // the two buttons the queue listens to. Without screens only the open callbacks are replaced.
  if (screens) {
    auto* started = screens->started;
    auto* announcement = screens->announcement;
    f.openTloStarted = [started] { started->OpenThematicLiveOpsStartedPopUp(); };
    f.closeTloStarted = [started] { started->CloseTLOStartedEventPopUp(); };
    f.setTloStartedTimer = [started](const std::string& t) { started->SetTimerTxt(t); };
    f.tloStartedClose = platform::engine::Ref<platform::ui::Button>(started->GetCloseButton());
    f.tloStartedAccept = platform::engine::Ref<platform::ui::Button>(started->GetGotItButton());
    f.openTloAnnouncement = [announcement] { announcement->OpenThematicLiveOpsStartedPopUp(); };
    f.closeTloAnnouncement = [announcement] { announcement->CloseTLOStartedEventPopUp(); };
    f.setTloAnnouncementTimer = [announcement](const std::string& t) { announcement->SetTimerTxt(t); };
    f.tloAnnouncementClose = platform::engine::Ref<platform::ui::Button>(announcement->GetCloseButton());
    f.tloAnnouncementAccept = platform::engine::Ref<platform::ui::Button>(announcement->GetGotItButton());
  } else {
    f.openTloStarted = selfClose(PopUpType::ThematicLiveOpsStarted);
    f.openTloAnnouncement = selfClose(PopUpType::ThematicLiveOpsAnnouncement);
  }
  // Outside the branch above, so the backend is told with or without screens. Each handler keeps
  // its own copy of flow.
  f.tloStartedShown = [flow] { platform::task::Forget(ThematicLiveOpsManager::LiveOpsEventClosePopup(flow)); };
  f.tloAnnouncementShown = [flow] {
    platform::task::Forget(ThematicLiveOpsManager::LiveOpsAnnouncementPopupShown(flow));
  };
  // The same order as in EntryOpeningScreens: the manager opens the event, then the bar is raised
  // over it. Either half may be missing without stopping the other.
  f.openLiveOpsPanelFromMainMenu = [] {
    if (ThematicLiveOpsManager::OpenLiveOpsPanelFromMainMenu) ThematicLiveOpsManager::OpenLiveOpsPanelFromMainMenu();
    if (auto* s = ThemedScreens::current.get()) s->OpenEvent();
  };
}

}  // namespace

// The order of the steps matters: the entry view, the screens and the popup wiring come first,
// because the manager borrows plain pointers to them and its StartUp may already use them.
void BuildThemedEventScene(platform::engine::Runtime& runtime, std::function<::client::ConnectionManager*()> flow) {
  auto* object = runtime.CreateGameObject("ThematicLiveOpsManager");
  auto* parts = object->AddComponent<ThemedSceneParts>();
  menu::liveops::LiveOpsEventMenuObject* entry = nullptr;
  if (auto* page = menu::liveops::GameModeEventsManager::Instance()) {
    // May be null when the page has no unused entry; the screens and popups are still built then.
    entry = page->GetUnusedLiveOpsEventMenuObject();
    if (entry) {
      entry->gameObject().SetActive(true);
      entry->gameObject().transform().SetAsFirstSibling();
    }
    // Called after the entry has been activated and moved to the front, so the scroll is set with
    // the entry in its final place.
    page->SetScroll();
  } else {
    platform::log::Warn("themed event: no events page; its entry is not shown");
  }
  // Made even when entry is null, so the manager gets a menu entry view in every case and only the
  // object behind it is missing.
  parts->entry = std::make_unique<menu::liveops::EventsPageThemedEntry>(entry);
  parts->openingEntry = std::make_unique<EntryOpeningScreens>(*parts->entry);
  // A copy of flow is passed here and to WirePopups, as it is needed again when the manager is
  // built.
  auto* screens = ThemedScreens::Build(runtime, flow);
  parts->screens = platform::engine::Ref<ThemedScreens>(screens);
  WirePopups(flow, screens);

  // The screen pointers are filled only when the screens were built; the menu entry is set either
  // way.
  ThematicLiveOpsManager::Views views;
  views.menuEntry = parts->openingEntry.get();
  if (screens) {
    views.pass = screens->pass;
    views.collection = screens->collection;
    views.quests = screens->quests;
    views.roulette = screens->roulette;
    views.shop = screens->shop;
  }
  ThematicLiveOpsManager::Hooks hooks;
  // The function itself is passed, not its result, so the manager asks for the current user each
  // time. The gems and gold hooks likewise read live values and answer 0 when there is no user.
  hooks.player = &core::User::Instance;
  hooks.queueAnnouncement = [](const std::string& timer) {
    if (auto* p = PopUpManager::Instance()) p->AddTLOAnnouncementToPopupManager(timer);
  };
  hooks.queueStarted = [](const std::string& timer) {
    if (auto* p = PopUpManager::Instance()) p->AddTLOStartedToPopUpManager(timer);
  };
  hooks.showFloatingText = [](const std::string& text) { meta::economy::FloatingTextManager::ShowCustomFloatingText(text); };
  hooks.showUnlocksAtArena = [] {
    meta::economy::FloatingTextManager::ShowFloatingText(meta::economy::FloatingTextName::UNLOCKSATARENAX);
  };
  // The hooks capture runtime by reference, so it must outlive the manager.
  hooks.highestArena = [&runtime] { return backend::lobby::ArenaManager::Of(runtime).currentHighestArena; };
  hooks.enableMainMenuSwipe = [](bool on) {
    if (auto* s = menu::shell::UIManager::Instance()) s->EnableMainMenuSwipe(on);
  };
  hooks.invokeLiveOpsEvent = [](bool open) {
    if (auto* quests = meta::progression::QuestManager::Instance()) quests->InvokeLiveOpsEvent(open);
  };
  hooks.gems = [] { return core::User::Instance() ? core::User::Instance()->Gem : 0; };
  hooks.gold = [] { return core::User::Instance() ? core::User::Instance()->Gold : 0; };
  if (screens) {
    hooks.openRulesPopup = [rules = screens->rules] { rules->SetCanvasEnabled(true); };
    hooks.showCollectionCompletedPopup = [completed = screens->completed] { completed->SetPanelEnabled(true); };
  }
  hooks.openNotEnoughGems = [] {
    if (auto* popup = menu::economy::NotEnoughPopup::Instance()) popup->OpenNotEnoughPopup(false, true);
  };
  // Without an economy service the call does nothing and the caller is not told, as the hook
  // returns no result.
  hooks.spendGems = [&runtime](int32_t price, const std::string& source, const std::string& sub) {
    if (auto* economy = core::Service<core::EconomyServices>::Get(runtime)) economy->SpendGem(price, source, sub);
  };
  auto* manager = object->AddComponent<ThematicLiveOpsManager>();
  // The hooks and flow are moved away here and must not be used below. The views are passed
  // unmoved because Bind needs them again.
  manager->Build(views, std::move(hooks), std::move(flow));
  manager->StartUp();
  // Without screens the event ends up with its entry on the events page and popups that close
  // themselves; there is nothing more to bind.
  if (!screens) return;
  screens->Bind(*manager, views);
  // An event that is only announced needs just the greeting Bind has filled; the pass road, its
  // popups and the completed-set popup are wired for a running one.
  if (manager->started) {
    nlohmann::json lobby;
    // Copied through its text form, so that WireScreens gets a plain nlohmann::json of its own.
    // With no resource manager or a null table, lobby stays null and the info texts come out
    // empty.
    if (auto* hub = backend::lobby::ResourceManager::Of(runtime); hub && !hub->tables().LiveOpsEventObject.is_null())
      lobby = nlohmann::json::parse(hub->tables().LiveOpsEventObject.dump());
    WireScreens(*screens, *manager, lobby);
  }
}

// ---- The autoplay's visit ----

namespace {

// The balances a themed action may change, for the before/after lines.
std::string Balances(const ThematicLiveOpsManager& m) {
  // One fixed format, so that the two halves of an "a -> b" line can be compared field by field.
  // Without a user, gold and gems read 0.
  const auto* user = core::User::Instance();
  const auto& c = m.collection().ornamentResource;
  return fmt::format("{} tokens, {} spins, {} gold, {} gems, {} {}, {} pass tokens, collection {}/{}/{}",
                     m.roulette().GetRouletteCurrency(), m.roulette().totalSpinCount, user ? user->Gold : 0,
                     user ? user->Gem : 0, m.shop().GetCurrency(), m.hardCurrencyName, m.pass().tokenCount, c[0], c[1],
                     c[2]);
}

const char* Track(bool premium) { return premium ? "premium" : "free"; }

// Gives -1 for anything unusable, so a gap in the log is told apart from a real 0: {"token": 7}
// gives 7, while {"token": "7"}, {"token": 7.5}, a missing key and a value that is no object all
// give -1. For the last, the iterator is end() itself, so the test below fails as it should.
int64_t Int(const nlohmann::json& object, const char* key) {
  const auto it = object.is_object() ? object.find(key) : object.end();
  return it != object.end() && it->is_number_integer() ? it->get<int64_t>() : -1;
}

// The path of the events page's themed entry's button (empty when none is shown).
std::string EventsPageEntry() {
  // Takes the first active entry with a button in the order the search returns them. The path is
  // built from the live object, because the entry is whichever unused one the page handed out.
  for (auto* e : platform::engine::Object::FindObjectsOfType<menu::liveops::LiveOpsEventMenuObject>())
    if (e->mainButton && e->gameObject().activeInHierarchy()) return ::client::ObjectPath(e->mainButton->gameObject());
  return {};
}

// The strip rests on the events page (a page beside the current one may be
// shown too, before the first move or during a swipe).
bool OnEventsPage() {
  auto* shell = menu::shell::UIManager::Instance();
  // All three tests are needed: the current panel alone does not say the page is drawn, and a
  // drawn page may still be sliding, when a tap could miss its target.
  return shell && shell->currentPanel() == menu::shell::MainMenuCanvasPanel::GameModeEvents &&
         ::client::IsShown("MainMenuCanvas/Strip/GameModeEventsPage") && apps::client::StripSettled();
}

// The time limit of a step's condition (a limit, not a wait).
constexpr double kLimit = 60;

// The completed-set popup comes over whatever is open once a set fills (a
// spin's card can fill one); a player closes it before going on. True when
// it was shown and closed.
bool CloseCompletedPopup(ThemedScreens* screens, const std::function<void(const std::string&)>& step) {
  // Callers return true after a successful close, so the same state runs again on the next frame
  // with the popup out of the way. A refused tap is reported but gives false, and the caller goes
  // on in the same frame instead of trying forever.
  if (!screens || !screens->completed->shown()) return false;
  const bool closed = ::client::Tap("CollectionCompletedPopup/Window/CloseButton");
  step(fmt::format("themed collection: the completed-set popup shown, {}",
                   closed ? "closed" : "its close takes no tap: " + ::client::TapRefusal()));
  return closed;
}

}  // namespace

// Works from the player object alone, so it needs neither the manager nor the screens. Numbers the
// data does not hold are printed as -1.
void ThemedEventVisitor::Arrival(const std::function<void(const std::string&)>& step) const {
  if (!ThematicLiveOpsManager::IsLiveOpsActive()) return;
  const auto* user = core::User::Instance();
  if (!user) return;
  const auto& e = user->ThematicLiveOpsUserData;
  // The test guards value(), which throws on a null or any other value that is not an object.
  // Without the data an empty object stands in, and the pass tokens print as -1.
  const auto pass = e.is_object() ? e.value("event_pass", nlohmann::json::object()) : nlohmann::json::object();
  step(fmt::format("themed event: player data {}: {} spins, {} tokens, {} pass tokens", user->ThematicLiveOpsId,
                   Int(e, "current_spin_count"), Int(e, "soft_currency"), Int(pass, "token")));
}

bool ThemedEventVisitor::Frame(const std::function<void(const std::string&)>& step,
                               const std::function<void(const std::string&)>& shot) {
  auto* m = ThematicLiveOpsManager::Instance();
  // The scene, and with it the manager, may go in the middle of a visit; the visit then ends
  // quietly. The states from Entering on may therefore use the manager without a test. NotSeen is
  // left out because it is the one that waits for the scene to load.
  if (state_ != State::NotSeen && state_ != State::Seen && !m) {
    state_ = State::Seen;
    return false;
  }
  // The path is NotSeen, Entering, Opening, Spinning, Reveal, Shop, ShopShown, PassRoad, Quests,
  // Collection, Closing, Leaving, Seen. PassClaiming, QuestClaiming, Exchanging and Advert are
  // entered only when there is something to claim, exchange or watch. Failures before the pass
  // road jump to Seen, later ones skip ahead so that the event still gets closed.
  switch (state_) {
    case State::NotSeen:
    case State::Entering:
    case State::Opening:
    case State::Spinning:
    case State::Reveal:
      return OpenFrame(step, shot);
    case State::Shop:
    case State::ShopShown:
    case State::PassRoad:
    case State::PassClaiming:
      return ShopPassFrame(step, shot);
    case State::Quests:
    case State::QuestClaiming:
    case State::Collection:
    case State::Exchanging:
      return QuestsFrame(step, shot);
    case State::Closing:
    case State::Advert:
    case State::Leaving:
      return CloseFrame(step, shot);
    case State::Seen: return false;
  }
  return false;
}

// Covers the way from the menu to the end of one roulette spin. A failed step is reported once and
// ends the visit, since the stretches after it need the event open.
bool ThemedEventVisitor::OpenFrame(const std::function<void(const std::string&)>& step,
                                   const std::function<void(const std::string&)>& shot) {
  using ::client::IsShown;
  using ::client::Tap;
  auto* m = ThematicLiveOpsManager::Instance();
  auto* screens = ThemedScreens::current.get();
  switch (state_) {
    case State::NotSeen: {
      // No event is no failure: the visit ends without taking a single frame.
      if (!ThematicLiveOpsManager::IsLiveOpsActive()) {
        state_ = State::Seen;
        return false;
      }
      // The scene loads over the menu without being awaited.
      if ((!m || !m->started) && clock_.Within(10)) return true;
      if (!m || !m->started) {
        ::client::FailStep("themed event", "its scene did not load");
        state_ = State::Seen;
        return false;
      }
      step(fmt::format("themed event: scene 6 loaded: {}, {} slots, milestones at {}, pass {} tiers, {} claimable",
                       m->liveOpsName, m->roulette().rouletteRewards.size(),
                       fmt::join(m->roulette().mileStoneRewardSpinCounts, "/"), m->pass().TierCount(),
                       m->pass().rewardQueue.size()));
      // Kept until the Spinning state, which prints it against the balances after the spin.
      before_ = Balances(*m);
      state_ = State::Entering;
      clock_.Start();
      return true;
    }
    case State::Entering: {
      // As the player: the event opened from its started popup's "Go!",
      // else from its entry on the events page; then the bar's roulette
      // button and the screen's one-spin button.
      if (screens && screens->started->IsOpen()) {
        // Read before the tap, while the popup is still up, because both report lines below quote
        // it.
        const std::string go = ::client::TextAt("ThematicLiveOpsStartedPopUp/EventPopUp/GotItButton/Label");
        if (!Tap("ThematicLiveOpsStartedPopUp/EventPopUp/GotItButton")) {
          // A refused tap is tried again on each frame, as something may still cover the button or
          // be moving; only after 60 s does it count as a failure.
          if (clock_.Within(kLimit)) return true;
          ::client::FailStep("themed event started popup", "its \"" + go + "\" takes no tap: " + ::client::TapRefusal());
          state_ = State::Seen;
          return false;
        }
        step(fmt::format("themed event: started popup \"{}\" pressed, bar {}", go,
                         screens->navigation->IsOpen() ? "shown" : "hidden"));
      } else if (!entryTapped_) {
        // The events page's entry of the event, from the bar's events button:
        // one tap once it takes one, then the strip's slide to the page.
        const bool onEvents = OnEventsPage();
        // If the strip already rests on the events page, the tab is not tapped, and eventsTab_
        // stays false. Leaving reads that flag to decide whether to go back to the battle page.
        if (!onEvents && !eventsTab_) {
          if (!Tap("MainMenuCanvas/SwitchPanel/EventsButton")) {
            if (clock_.Within(kLimit)) return true;
            ::client::FailStep("themed event", "the bar's events button takes no tap: " + ::client::TapRefusal());
            state_ = State::Seen;
            return false;
          }
          // Remembered so the tab is tapped once and not on each frame of the slide. Restarting
          // the clock gives the slide its own 60 s, apart from the time spent waiting for the tap.
          eventsTab_ = true;
          clock_.Start();
          return true;
        }
        if (!onEvents) {
          if (clock_.Within(kLimit)) return true;
          auto* shell = menu::shell::UIManager::Instance();
          ::client::FailStep("themed event",
                             fmt::format("the bar's events button was tapped, yet the strip did not come to the "
                                         "events page (it is on {})",
                                         shell ? menu::shell::PanelName(shell->currentPanel()) : "-"));
          state_ = State::Seen;
          return false;
        }
        // Looked up again on each frame, since the entry may appear late. The empty check keeps an
        // empty path from being tapped.
        const std::string entry = EventsPageEntry();
        if (entry.empty() || !Tap(entry)) {
          if (clock_.Within(kLimit)) return true;
          ::client::FailStep("themed event", "no started popup and no entry on the events page to open it from: " +
                                                 ::client::TapRefusal());
          state_ = State::Seen;
          return false;
        }
        entryTapped_ = true;
        step("themed event: opened from its events-page entry");
      }
      // Both ways in, the popup's button and the entry's tap, meet here with the event open.
      state_ = State::Opening;
      clock_.Start();
      return true;
    }
    case State::Opening: {
      // The bar's buttons are off while the pass plays its first-open showcase.
      if (!::client::IsTappable("ThematicLiveOpsNavigationPanel/RouletteButton") && clock_.Within(30)) return true;
      // Tried even when the 30 s have run out, so that a failure carries the reason the tap was
      // refused. The screen is expected to be up in the same frame as the bar's tap, and the two
      // flags pick the message: no bar button, screen not opened, or no spin button.
      const bool bar = Tap("ThematicLiveOpsNavigationPanel/RouletteButton");
      const bool shown = bar && IsShown("ThematicLiveOpsRoulettePanel");
      if (shown && Tap("ThematicLiveOpsRoulettePanel/OneSpinButton")) {
        step(fmt::format("themed roulette: opened from the bar, {} tokens shown, one spin pressed",
                         ::client::TextAt("ThematicLiveOpsRoulettePanel/AvailableTokenText")));
      } else {
        ::client::FailStep("themed roulette", std::string(!bar ? "no bar button" : !shown ? "the screen did not open"
                                                                                     : "no spin button") +
                                                  ": " + ::client::TapRefusal());
        state_ = State::Seen;
        return false;
      }
      state_ = State::Spinning;
      clock_.Start();
      return true;
    }
    case State::Spinning: {
      // The spin is finished by the backend's answer. After 30 s the report is written anyway, and
      // unchanged balances then show that nothing came.
      if (m->roulette().busy() && clock_.Within(30)) return true;
      step(fmt::format("themed event: one spin: {} -> {}", before_, Balances(*m)));
      if (screens) {
        const bool spinShown = IsShown("RouletteAnimationPanel");
        step(fmt::format("themed roulette: granted {}; slot {} under the pin, spin screen {}",
                         screens->roulette->lastGranted.empty() ? "nothing" : screens->roulette->lastGranted,
                         screens->roulette->lastShownIndex, spinShown ? "shown" : "not shown"));
      }
      state_ = State::Reveal;
      clock_.Start();
      return true;
    }
    // The wait of 4.5 s leaves 0.4 s after the card has landed, so the picture shows it at rest.
    // The close tap's result is not looked at; the Shop state waits for the spin screen to vanish.
    case State::Reveal: {
      // The reward card lands 4.1 s after the spin screen opens.
      if (clock_.Within(4.5)) return true;
      if (shot && IsShown("RouletteAnimationPanel")) shot("themed_roulette.png");
      Tap("RouletteAnimationPanel/CloseButton");
      state_ = State::Shop;
      clock_.Start();
      return true;
    }
    default: break;
  }
  return false;
}

bool ThemedEventVisitor::ShopPassFrame(const std::function<void(const std::string&)>& step,
                                       const std::function<void(const std::string&)>& shot) {
  using ::client::IsShown;
  using ::client::Tap;
  auto* m = ThematicLiveOpsManager::Instance();
  auto* screens = ThemedScreens::current.get();
  auto* parts = screens;
  switch (state_) {
    case State::Shop: {
      // The spin screen closes 1 s after its close.
      if (IsShown("RouletteAnimationPanel") && clock_.Within(10)) return true;
      // A tap that lands without opening the shop counts as not there yet: the whole condition is
      // tried again on later frames until the limit.
      if (Tap("ThematicLiveOpsNavigationPanel/ShopButton") && screens && screens->shop->IsOpen()) {
        const int deals = screens->shop->DealsShown();
        int offers = 0;
        // Offer slots exist whether used or not, so only the active ones are counted.
        for (auto* o : screens->shop->collectionOfferItems) offers += o->gameObject().activeSelf() ? 1 : 0;
        step(fmt::format("themed shop: shown \"{}\", {} deals, {} collection offers, {} {}; roulette {}",
                         ::client::TextAt("ThematicLiveOpsShopPanel/ShopTitle"), deals, offers,
                         ::client::TextAt("ThematicLiveOpsShopPanel/CurrencyButton/Label"), m->hardCurrencyName,
                         screens->roulette->IsOpen() ? "still shown" : "hidden"));
        state_ = State::ShopShown;
        clock_.Start();
        return true;
      }
      if (clock_.Within(kLimit)) return true;
      ::client::FailStep("themed shop", "not shown: " + ::client::TapRefusal());
      state_ = State::Seen;
      return false;
    }
    case State::ShopShown: {
      // A frame drawn with the shop before its picture.
      if (clock_.Within(0.05)) return true;
      if (screens) {
        if (shot) shot("themed_shop.png");
        Tap("ThematicLiveOpsShopPanel/BackButton");
        step(fmt::format("themed shop: back, pass road {}, bar {}", screens->pass->shown() ? "shown" : "hidden",
                         screens->navigation->IsOpen() ? "shown" : "hidden"));
      }
      // From PassRoad on the screens are used without a null test, so a visit without them has to
      // end here.
      if (!screens) {
        state_ = State::Seen;
        return false;
      }
      state_ = State::PassRoad;
      clock_.Start();
      return true;
    }
    case State::PassRoad: {
      auto& road = *parts->pass;
      const auto [premium, tier] = road.claimPinAt();
      // The pin gives a zero-based tier, below 0 when nothing can be claimed. A premium pin on
      // tier 2 leads to "Row2/PremiumRewardButton" and is reported as tier 3. An empty path stands
      // for no pin.
      path_ = tier < 0 ? std::string()
                       : fmt::format("ThematicLiveOpsPassPanel/Road/Viewport/Content/Row{}/{}RewardButton", tier,
                                     premium ? "Premium" : "Free");
      // The road scrolls by itself after opening, and its button takes no tap until it rests. With
      // no pin only the scrolling is waited for. After 30 s the state goes on and lets the tap
      // itself report the trouble.
      if ((road.snapping() || (!path_.empty() && !::client::IsTappable(path_))) && clock_.Within(30)) return true;
      step(fmt::format("themed pass road: {} tiers, level {}, {} tokens, claim pin {}", road.rewardCount,
                       road.levelTextValue(), road.sliderTextValue(),
                       tier < 0 ? std::string("hidden") : fmt::format("on the {} reward of tier {}", Track(premium), tier + 1)));
      if (shot) shot("themed_pass.png");
      before_ = Balances(*m);
      // The claimed reward is remembered, because the pin can move on once the claim is granted
      // and PassClaiming has to ask about the one that was tapped.
      tier_ = tier;
      premium_ = premium;
      if (tier < 0) {
        // A later start meets its rewards claimed: nothing to claim is no fault.
        step("themed pass: nothing to claim");
        state_ = State::Quests;
      } else if (!::client::Tap(path_)) {
        ::client::FailStep("themed pass", "its claim takes no tap: " + ::client::TapRefusal());
        state_ = State::Quests;
      } else {
        state_ = State::PassClaiming;
      }
      // Restarted on every way out: Quests presses its button when clock_.First() is true, so the
      // clock must be fresh when that state begins.
      clock_.Start();
      return true;
    }
    case State::PassClaiming: {
      // The claim's reward popups write the grant as they close.
      if ((m->pass().busy() || clock_.Within(0.5)) && clock_.Within(30)) {
        return true;
      }
      step(fmt::format("themed pass claim: the {} reward of tier {} {}: {} left to claim; {} -> {}", Track(premium_),
                       tier_ + 1, m->pass().StateAt(tier_, premium_) == meta::progression::RewardState::Claimed ? "claimed" : "not claimed",
                       m->pass().rewardQueue.size(), before_, Balances(*m)));
      state_ = State::Quests;
      clock_.Start();
      return true;
    }
    default: break;
  }
  return false;
}

bool ThemedEventVisitor::QuestsFrame(const std::function<void(const std::string&)>& step,
                                     const std::function<void(const std::string&)>& shot) {
  using ::client::IsShown;
  using ::client::Tap;
  auto* m = ThematicLiveOpsManager::Instance();
  auto* screens = ThemedScreens::current.get();
  auto* parts = screens;
  switch (state_) {
    case State::Quests: {
      auto& tab = *parts->quests;
      // The opening tap belongs to the state's first frame only; later frames wait for the tab and
      // read it. When the tap is refused there is no quest screen to close, so Collection is
      // skipped as well.
      if (clock_.First()) {
        // The bar's quest button opens the quest screen on the event's tab.
        if (!Tap("ThematicLiveOpsNavigationPanel/QuestButton")) {
          ::client::FailStep("themed quests", "the bar's quest button takes no tap: " + ::client::TapRefusal());
          state_ = State::Closing;
        }
        return true;
      }
      if (!tab.gameObject().activeInHierarchy() && clock_.Within(kLimit)) return true;
      // The screen's notification prompt, answered first.
      if (Tap("QuestPanel/AllowNotificationPopup/Window/DeclineButton")) step("themed quests: notification prompt declined");
      // Asked again on each frame of the wait, so the row tapped below is one that is claimable
      // now.
      const auto ids = tab.ClaimableIds();
      // A claimable row takes the tap once the screen has slid in.
      if (auto* r = ids.empty() ? nullptr : tab.RowOf(ids.front());
          r && !::client::IsTappable("ThematicLiveOpsQuestPanel/Viewport/Content/" + r->gameObject().name) &&
          clock_.Within(kLimit))
        return true;
      step(fmt::format("themed quests: {} quests, {} claimable, pin {}", m->quests().ThematicLiveOpsBaseQuests.size() +
                           m->quests().ThematicLiveOpsCompositeQuests.size(),
                       ids.size(), tab.pinShown() ? tab.pinText() : std::string("off")));
      auto* row = ids.empty() ? nullptr : tab.RowOf(ids.front());
      before_ = Balances(*m);
      // The id is kept, not the row, so QuestClaiming can look the row up again after the claim
      // has changed the list.
      pending_ = ids.empty() ? std::string() : ids.front();
      // Also taken when an id has no row in the tab: there is nothing to tap, and the visit moves
      // on without reporting a failure.
      if (!row) {
        state_ = State::Collection;
      } else if (!::client::Tap("ThematicLiveOpsQuestPanel/Viewport/Content/" + row->gameObject().name)) {
        ::client::FailStep("themed quests claim", "\"" + pending_ + "\" takes no tap: " + ::client::TapRefusal());
        state_ = State::Collection;
      } else {
        state_ = State::QuestClaiming;
      }
      clock_.Start();
      return true;
    }
    case State::QuestClaiming: {
      auto& tab = *parts->quests;
      auto* row = tab.RowOf(pending_);
      // The row slides out, then its claim goes; a granted claim hides it for good.
      const bool done = !m->quests().busy() && row && !row->claiming();
      // The same window as for the pass claim. A row that can no longer be found does not count as
      // done, so the wait runs to its 30 s and the quest is reported as not claimed.
      if ((!done || clock_.Within(0.5)) && clock_.Within(30)) {
        return true;
      }
      step(fmt::format("themed quests claim: \"{}\" {}, pin {}; {} -> {}", pending_,
                       row && !row->gameObject().activeSelf() ? "claimed" : "not claimed",
                       tab.pinShown() ? tab.pinText() : std::string("off"), before_, Balances(*m)));
      state_ = State::Collection;
      clock_.Start();
      return true;
    }
    case State::Collection: {
      // Both taps happen in one frame. If the quest screen's close is refused the second is not
      // tried, so the reason printed belongs to the first tap that failed.
      if (clock_.First()) {
        // The quest screen closed, then the bar's collection button.
        if (!::client::Tap("QuestPanel/CloseButton") || !::client::Tap("ThematicLiveOpsNavigationPanel/CollectionButton")) {
          ::client::FailStep("themed collection", "the quest screen's close or the bar's collection button takes no tap: " +
                                                      ::client::TapRefusal());
          state_ = State::Closing;
        }
        return true;
      }
      if (!IsShown("ThematicLiveOpsCollectionPanel") && clock_.Within(kLimit)) return true;
      // Must come before the boxes are read and tapped, as the popup lies over them. The state
      // then runs again, but First() is no longer true, so the opening taps are not repeated.
      if (CloseCompletedPopup(parts, step)) return true;
      auto& screen = *parts->collection;
      static constexpr const char* kNames[] = {"silver", "golden", "diamond"};
      std::string boxes;
      rarity_ = -1;
      for (int32_t r = 0; r < 3; ++r) {
        const auto* box = screen.Box(r);
        boxes += fmt::format("{}{} {} {}{}", r ? ", " : "", kNames[r], box->ornamentsShown(), box->remainingText(),
                             screen.complete(r) ? " (exchange)" : "");
        // Keeps the first complete set in the order silver, golden, diamond: with golden and
        // diamond complete, rarity_ is 1 and the golden box is the one exchanged. It stays -1 when
        // none is complete.
        if (rarity_ < 0 && screen.complete(r)) rarity_ = r;
      }
      step(fmt::format("themed collection: {}; opening flight {}", boxes,
                       screen.Box(0)->giftFlights > 0 ? "played" : "not played"));
      before_ = Balances(*m);
      static constexpr const char* kBoxes[] = {"SilverGiftBox", "GoldGiftBox", "DiamondGiftBox"};
      // kBoxes follows the order of kNames, so rarity_ indexes both. With nothing to exchange, or
      // a refused tap, the visit goes on to closing without a failure.
      if (rarity_ >= 0 &&
          ::client::Tap(fmt::format("ThematicLiveOpsCollectionPanel/{}/ExchangeButton", kBoxes[rarity_]))) {
        state_ = State::Exchanging;
      } else {
        state_ = State::Closing;
      }
      clock_.Start();
      return true;
    }
    case State::Exchanging: {
      if ((m->collection().busy() || clock_.Within(0.5)) && clock_.Within(30)) {
        return true;
      }
      step(fmt::format("themed collection exchange: rarity {}: {} -> {}", rarity_, before_, Balances(*m)));
      // The clock is not restarted, as Closing does not read it; Advert gets a fresh one when it
      // is entered.
      state_ = State::Closing;
      return true;
    }
    default: break;
  }
  return false;
}

bool ThemedEventVisitor::CloseFrame(const std::function<void(const std::string&)>& step,
                                    const std::function<void(const std::string&)>& shot) {
  using ::client::Tap;
  auto* m = ThematicLiveOpsManager::Instance();
  auto* screens = ThemedScreens::current.get();
  auto* parts = screens;
  switch (state_) {
    case State::Closing: {
      if (CloseCompletedPopup(screens, step)) return true;
      ::client::Tap("ThematicLiveOpsCollectionPanel/BackButton");
      // An advert already watched leaves nothing to do at the roulette, so the visit goes straight
      // to leaving.
      if (m->roulette().adWatched) {
        state_ = State::Leaving;
        return true;
      }
      // The roulette's advert: the bar's roulette, its token shop, the advert
      // button; the tokens come with the backend's answer.
      before_ = Balances(*m);
      // Each tap opens the screen holding the next button, so the order is fixed. The first
      // refusal ends the chain and is the one reported; leaving follows, so the event does not
      // stay open over the menu.
      if (!Tap("ThematicLiveOpsNavigationPanel/RouletteButton") || !Tap("ThematicLiveOpsRoulettePanel/TokenShopButton") ||
          !Tap("RouletteCurrencyPurchasePopup/MainPopup/AdWatchButton")) {
        ::client::FailStep("themed roulette advert", "no way to its advert button: " + ::client::TapRefusal());
        state_ = State::Leaving;
        return true;
      }
      state_ = State::Advert;
      clock_.Start();
      return true;
    }
    case State::Advert: {
      if (!m) {
        state_ = State::Seen;
        return false;
      }
      // The tokens are granted by the backend's answer, so the wait is on adWatched and not on the
      // tap. Past this line a false adWatched means the 60 s are over.
      if (!m->roulette().adWatched && clock_.Within(kLimit)) return true;
      if (!m->roulette().adWatched) {
        ::client::FailStep("themed roulette advert", fmt::format("not watched, {}", Balances(*m)));
      } else {
        step(fmt::format("themed event: advert tokens: {} -> {}", before_, Balances(*m)));
      }
      ::client::Tap("RouletteCurrencyPurchasePopup/MainPopup/CloseButton");
      ::client::Tap("ThematicLiveOpsRoulettePanel/BackButton");
      // Reached with and without the tokens: the token shop and the roulette have been closed
      // above, which leaves the pass road in front for Leaving.
      state_ = State::Leaving;
      return true;
    }
    case State::Leaving: {
      if (CloseCompletedPopup(screens, step)) return true;
      // A refused close is a failure only while the pass road is still shown; if it is hidden
      // already, there is nothing to close and the visit goes on.
      if (!::client::Tap("ThematicLiveOpsPassPanel/TopPanel/CloseButton") && parts->pass->shown()) {
        ::client::FailStep("themed event", "its screen cannot be closed: " + ::client::TapRefusal());
        state_ = State::Seen;
        return false;
      }
      step(fmt::format("themed event: screen closed: pass road {}, bar {}", parts->pass->shown() ? "shown" : "hidden",
                       parts->navigation->IsOpen() ? "shown" : "hidden"));
      // Only a visit that came by the events button moved the strip, so only then is the menu put
      // back on the battle page. After the started popup the strip was not touched.
      if (eventsTab_) ::client::Tap("MainMenuCanvas/SwitchPanel/BattleButton");
      state_ = State::Seen;
      // The closing frame still belongs to the visit; the next call finds Seen and returns false.
      return true;
    }
    default: break;
  }
  return false;
}

}  // namespace apps::client
