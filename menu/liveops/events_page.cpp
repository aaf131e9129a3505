/*
 * Builds the menu's scrollable list of events and keeps it current while it is open. Build creates
 * a fixed pool of hidden entries plus the overlay panels. Initialize then fills entries from the
 * lobby tables, binds their clicks and schedules notifications. A challenge entry re-reads its
 * record once a second and, when a date passes, rebinds itself as started or removes itself and
 * has the page lay out again. Sibling order under the content object is the display order, so code
 * that reorders or toggles entries must be followed by Relayout. The adapter at the end lets a
 * themed event write into one of the plain entries.
 */
#include "menu/liveops/events_page.h"

#include "core/constants.h"
#include <fmt/format.h>

#include "backend/lobby/arena_manager.h"
#include "backend/lobby/resource_manager.h"
#include "battle/screen/battle_art.h"
#include "gui/screen_parts.h"
#include "core/assets/localization.h"
#include "core/prefs_manager.h"
#include "core/service.h"
#include "core/services/notifications.h"
#include "meta/economy/floating_text.h"
#include "menu/liveops/challenge_deck_panel.h"
#include "menu/liveops/liveops_parts.h"
#include "platform/base/log.h"
#include "platform/base/settings_store.h"
#include "platform/task/awaitables.h"
#include "platform/base/settings_store.h"
#include "platform/ui/canvas.h"
#include "platform/ui/material.h"
#include "platform/ui/widgets.h"

namespace menu::liveops {

using meta::liveops::EventModifierTypes;
using meta::liveops::EventTimeText;
using meta::liveops::kChallengeLockedUpToArena;
using meta::liveops::kRandomKravoId;

namespace ui = platform::ui;
using namespace parts;
using core::LocalizedStringEnum;
using L = core::LocalizationManager;
using meta::economy::FloatingTextManager;
using meta::economy::FloatingTextName;
using platform::Color;
using platform::engine::Ref;

namespace {

// Build gives entries this height and Relayout advances by height plus spacing, 360 units per
// shown entry, so both places must use the same constants.
constexpr float kEntryHeight = 330, kEntrySpacing = 30;
// The six event entries are shared by random-deck and challenge events; the two plain ones are
// handed out separately by GetUnusedLiveOpsEventMenuObject.
constexpr size_t kEntries = 6, kLiveOpsEntries = 2;
constexpr const char* kEarliestKey = "GAME_MODE_EARLIEST_EVENT";
constexpr const char* kNotificationTitle = core::Constants::GAME_TITLE.data();

// Set by Build and cleared in OnDestroy, so it is null until a page has been built.
GameModeEventsManager* gEventsPage = nullptr;

// Returns null when the runtime has no resource hub, so callers test the result before touching a
// table.
backend::lobby::LobbyTables* EventTables() {
  auto* hub = backend::lobby::ResourceManager::Of(*platform::engine::Runtime::Current());
  return hub ? &hub->tables() : nullptr;
}
int32_t HighestArena() { return backend::lobby::ArenaManager::Current().currentHighestArena; }
int64_t Now() { return platform::engine::Runtime::Current()->EpochMilliseconds(); }

// Joins two 32-bit settings into one 64-bit value. Going through uint32_t keeps a negative low
// half from sign-extending over the high half. For example, high 1 and low 705032704 give
// 5000000000. Keys that were never stored read as 0.
int64_t GetLong(const platform::SettingsStore& store, const std::string& key) {
  const auto low = static_cast<uint32_t>(store.GetInt(key + "_lowBits", 0));
  const auto high = static_cast<uint32_t>(store.GetInt(key + "_highBits", 0));
  return static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low);
}
// Splits the value into the halves GetLong expects; the key suffixes must match there. 5000000000
// is stored as high 1 and low 705032704.
void SetLong(platform::SettingsStore& store, const std::string& key, int64_t value) {
  const auto bits = static_cast<uint64_t>(value);
  store.SetInt(key + "_lowBits", static_cast<int32_t>(static_cast<uint32_t>(bits & 0xffffffffu)));
  store.SetInt(key + "_highBits", static_cast<int32_t>(static_cast<uint32_t>(bits >> 32)));
}

// Shared answer to a tap on a locked entry: floating text plus the error sound. With no text
// given, an empty string is passed on.
void Locked(FloatingTextName name, const std::string& text = {}) {
  FloatingTextManager::ShowFloatingText(name, text);
  gui::parts::Sound("error", true);
}

}  // namespace

// Reads the same key from the runtime settings when no PrefsManager instance exists.
std::string LastEnteredEvent() {
  if (auto* prefs = core::PrefsManager::Instance()) return prefs->GetString(core::PrefsManager::LAST_ENTERED_EVENT);
  return platform::engine::Runtime::Current()->settings().GetString(core::PrefsManager::LAST_ENTERED_EVENT);
}

// ---- Entry ----

void GameModeEventMenuObject::Build(ui::RectTransform& content, int index) {
  auto& rt = ui::Rt(gameObject());
  rt.SetAnchors({0.5f, 1}, {0.5f, 1});
  rt.SetPivot({0.5f, 1});
  rt.SetSizeDelta({960, kEntryHeight});
  eventMenuObjectRender = gameObject().AddComponent<ui::Image>();
  eventMenuObjectRender->SetColor({0.22f, 0.28f, 0.45f, 1});
  eventButton = gameObject().AddComponent<ui::Button>();
  eventNameText = Txt("EventName", rt, "", 52, {700, 80}, {-100, 100});
  eventDescriptionText = Txt("Description", rt, "", 34, {700, 120}, {-100, 0});
  timerObject = Obj("Timer", rt, {600, 60}, {-100, -110});
  remainingTimerText = Txt("RemainingTimer", ui::Rt(*timerObject), "", 36, {600, 60});
  ArenaUnlockText = Txt("ArenaUnlockText", rt, "", 40, {400, 70}, {250, -110});
  // Hidden until SetMenuObject or ChallengeEventSetter finds the arena too low.
  Show(ArenaUnlockText, false);
  eventInfoButton = Btn("EventInfoButton", rt, {90, 90}, {410, 110}, {0.25f, 0.45f, 0.9f, 1}, "i", kLabelSize);
  battle::screen::DrawAsMark(*eventInfoButton, battle::screen::MenuMark::Info);
  (void)content;
  (void)index;
}

// The repeating check captures this entry, so it has to be cancelled before the entry goes away.
void GameModeEventMenuObject::OnDestroy() { StopChecker(); }

// Grey is a shared material put on the image; a null material brings back the normal look. The
// flag keeps the state readable from outside.
void GameModeEventMenuObject::SetGreyScale(bool on) {
  greyScale = on;
  eventMenuObjectRender->SetSharedMaterial(on ? ui::Material::GreyScale() : nullptr);
}

// Replaces both click actions instead of adding to them, so the latest call wins. Initialize
// relies on this when it binds the normal action first and then overrides it for a locked arena.
// An empty function leaves that button without a listener.
void GameModeEventMenuObject::SetButtons(std::function<void()> panelAction, std::function<void()> popupAction) {
  eventButton->onClick.RemoveAllListeners();
  eventInfoButton->onClick.RemoveAllListeners();
  if (panelAction) eventButton->onClick.AddListener(std::move(panelAction));
  if (popupAction) eventInfoButton->onClick.AddListener(std::move(popupAction));
}

// Fills the entry from the record with this id, choosing the table by the id itself. A null panel
// or popup keeps the one given earlier. If the tables or the record are not found, it returns
// early and the texts and picture stay as they were.
void GameModeEventMenuObject::SetMenuObject(const std::string& id, GameModeEventInfoPanel* panel,
                                            GameModeEventInfoPopUp* popup) {
  if (panel) panel_ = panel;
  if (popup) popup_ = popup;
  eventId = id;
  auto* t = EventTables();
  if (!t) return;
  const core::lobby::GameModeEventBaseData* base = nullptr;
  if (id == kRandomKravoId) {
    auto it = t->GameModeRandomKravoEvents.find(id);
    if (it == t->GameModeRandomKravoEvents.end()) return;
    // Initialize reads this flag afterwards to move the entry to the top of the list.
    isNonTimedEvent = true;
    SetGreyScale(false);
    Show(timerObject, false);
    const int32_t unlocked = it->second.UnlockedArena;
    // The required arena itself is enough here: with UnlockedArena 5, arena 4 is locked and arena
    // 5 is open.
    if (HighestArena() < unlocked) {
      // The number follows the event's own requirement.
      ArenaUnlockText->SetText(fmt::format("{} {}!", L::GetTextWithKeyWithDefault(LocalizedStringEnum::REACHARENA, "REACH ARENA "), unlocked));
      Show(ArenaUnlockText, true);
      SetGreyScale(true);
    } else {
      Show(ArenaUnlockText, false);
    }
    base = &it->second.BaseData;
  } else {
    auto it = t->GameModeChallengeEvents.find(id);
    if (it == t->GameModeChallengeEvents.end()) return;
    isNonTimedEvent = false;
    // Must be set before SetEventTimer, which uses it to pick the start or the end date, and
    // before ChallengeEventSetter, which greys upcoming events.
    isUpcomingEvent = Now() < it->second.BaseData.StartDate;
    // Writes the first countdown text at once, since the repeating check first fires a second
    // later. No end action is passed, so this call only updates the text.
    SetEventTimer(it->second.BaseData.EndDate, it->second.BaseData.StartDate, nullptr);
    Show(timerObject, true);
    AutoEventStatusChecker(id);
    ChallengeEventSetter(id);
    base = &it->second.BaseData;
  }
  if (!base->GameModeEventPageAsset.empty()) eventMenuObjectRender->SetSprite("remote/" + base->GameModeEventPageAsset);
  eventNameText->SetText(ui::NoParse(base->EventName));
  eventDescriptionText->SetText(ui::NoParse(base->EventShortDescription.value_or("")));
}

// Counts down to the start while the event is upcoming and to the end afterwards. Dates are epoch
// milliseconds: upcoming with a start of 10000 and a clock at 4000 leaves 6000. At 0 or below, the
// check stops and the end action runs, if there is one.
void GameModeEventMenuObject::SetEventTimer(int64_t expirationDate, int64_t startDate,
                                            const std::function<void()>& timerEndAction) {
  const int64_t r = (isUpcomingEvent ? startDate : expirationDate) - Now();
  if (r < 1) {
    // Stop before the action, because the start action launches a new check; stopping afterwards
    // would cancel that one.
    StopChecker();
    if (timerEndAction) timerEndAction();
  }
  const std::string label = isUpcomingEvent ? L::GetTextWithKeyWithDefault(LocalizedStringEnum::STARTSIN, "Starts In:")
                                            : L::GetTextWithKeyWithDefault(LocalizedStringEnum::ENDSIN, "Ends In:");
  remainingTimerText->SetText(label + " " + EventTimeText(r));
}

// checker_ mirrors whether the repeating call is registered, so calling this twice, or before any
// check started, does nothing.
void GameModeEventMenuObject::StopChecker() {
  if (!checker_) return;
  CancelInvoke("EventStatusChecker");
  checker_ = false;
}

// Starts the once-a-second check for this challenge. Any running check is stopped first, so an
// entry never has two, and an entry reused for another id drops the old one.
void GameModeEventMenuObject::AutoEventStatusChecker(const std::string& id) {
  auto* t = EventTables();
  if (!t) return;
  auto it = t->GameModeChallengeEvents.find(id);
  if (it == t->GameModeChallengeEvents.end()) return;
  StopChecker();
  // The checker runs whenever the event has not ended, so the start and the
  // end are handled whatever time was left when the page was built.
  if (it->second.BaseData.EndDate <= Now()) return;
  checker_ = true;
  // The id is captured by value because the callback outlives this call.
  InvokeRepeating("EventStatusChecker", 1.0f, 1.0f, [this, id] {
    // The record is looked up again on each tick, as it may have been erased in the meantime; if
    // it is gone, the check ends itself.
    auto* tables = EventTables();
    // Without tables this yields an empty iterator just to have a value of the right type; the
    // next condition tests the tables first, so it is never compared.
    auto e = tables ? tables->GameModeChallengeEvents.find(id) : decltype(tables->GameModeChallengeEvents.find(id)){};
    if (!tables || e == tables->GameModeChallengeEvents.end()) {
      StopChecker();
      return;
    }
    // Copied out of the record, because the end action below erases that record.
    const int64_t end = e->second.BaseData.EndDate, start = e->second.BaseData.StartDate;
    if (!isUpcomingEvent) {
      SetEventTimer(end, start, [this, id] {
        // Erasing the record first means later lookups, such as the reopening after a match, no
        // longer find the ended event.
        if (auto* tb = EventTables()) tb->GameModeChallengeEvents.erase(id);
        // Deactivate before onRemoved: Relayout skips inactive entries, and the gap would
        // otherwise stay in the list.
        gameObject().SetActive(false);
        if (onRemoved) onRemoved();
        // An entry that was never given a panel falls back to the panel's own instance. It is
        // closed only if it shows this very event.
        auto* panel = panel_ ? panel_ : GameModeEventInfoPanel::Instance();
        if (panel && panel->isEventPanelCurrentlyOpened && panel->currentEventIdCached == id)
          panel->CloseGameModeEventInfoPanel();
        if (auto* page = GameModeEventsManager::Instance(); page && page->gameModeEventDeckBuildingPanel) {
          auto* deck = page->gameModeEventDeckBuildingPanel;
          // The same test as for the panel: deck building opened for another event is left alone.
          if (deck->isEventDeckBuildingOpen && deck->currentEventIdCached == id)
            platform::task::Forget(deck->CloseEventDeckBuilding(false));
        }
      });
    } else {
      SetEventTimer(end, start, [this, id] {
        // Cleared first, so ChallengeEventSetter below removes the grey and the next tick counts
        // down to the end date.
        isUpcomingEvent = false;
        Ref<GameModeEventMenuObject> self(this);
        // Bind the open actions before ChallengeEventSetter, which replaces them when the arena is
        // still too low. The entry reference is tested at click time in case the entry is gone by
        // then.
        SetButtons(
            [self, id] {
              if (self && self->panel_) self->panel_->OpenGameModeEventInfoPanel(id, false, false);
            },
            [self, id] {
              if (self && self->popup_) self->popup_->InitializeInfoPopUp(id, false);
            });
        ChallengeEventSetter(id);
        // Now counting down to the end.
        AutoEventStatusChecker(id);
      });
    }
  });
}

// Applies the arena lock and the grey look to a challenge entry. When locked, the main button only
// shows the locked message while the rules button still works. When not locked, the buttons are
// left to the caller.
void GameModeEventMenuObject::ChallengeEventSetter(const std::string& id) {
  auto* t = EventTables();
  if (!t) return;
  auto it = t->GameModeChallengeEvents.find(id);
  if (it == t->GameModeChallengeEvents.end()) return;
  // The limit is inclusive and the text therefore names the next arena: were the constant 3, arena
  // 3 would be locked and the text would ask for arena 4.
  const bool locked = HighestArena() <= kChallengeLockedUpToArena;
  Ref<GameModeEventMenuObject> self(this);
  auto bindLocked = [&] {
    SetGreyScale(true);
    SetButtons([] { Locked(FloatingTextName::EVENTSNOTUNLOCKED); },
               [self, id] {
                 if (self && self->popup_) self->popup_->InitializeInfoPopUp(id, false);
               });
  };
  // This modifier type is locked by the same arena rule but does not get the arena text.
  if (it->second.GameModeEventModifierType == static_cast<int32_t>(EventModifierTypes::Valentines)) {
    if (locked) return bindLocked();
  } else {
    if (locked) {
      ArenaUnlockText->SetText(fmt::format("{} {}!", L::GetTextWithKeyWithDefault(LocalizedStringEnum::REACHARENA, "REACH ARENA "),
                                           kChallengeLockedUpToArena + 1));
      Show(ArenaUnlockText, true);
      return bindLocked();
    }
    Show(ArenaUnlockText, false);
  }
  // Past the arena lock, grey means only that the event has not started yet.
  SetGreyScale(isUpcomingEvent);
}

// ---- Plain entry ----

void LiveOpsEventMenuObject::Build(ui::RectTransform& content, int index) {
  auto& rt = ui::Rt(gameObject());
  rt.SetAnchors({0.5f, 1}, {0.5f, 1});
  rt.SetPivot({0.5f, 1});
  rt.SetSizeDelta({960, kEntryHeight});
  buttonImage = gameObject().AddComponent<ui::Image>();
  buttonImage->SetColor({0.3f, 0.22f, 0.45f, 1});
  mainButton = gameObject().AddComponent<ui::Button>();
  header = Txt("Header", rt, "", 52, {700, 80}, {-100, 100});
  descriptionText = Txt("Description", rt, "", 34, {700, 120}, {-100, 0});
  timerText = Txt("Timer", rt, "", 36, {600, 60}, {-100, -110});
  eventRuleButton = Btn("EventRuleButton", rt, {90, 90}, {410, 110}, {0.25f, 0.45f, 0.9f, 1}, "i", kLabelSize);
  battle::screen::DrawAsMark(*eventRuleButton, battle::screen::MenuMark::Info);
  (void)content;
  (void)index;
}

// Replaces the earlier actions. The rule button is hidden when no rule action is given, and its
// visibility is decided before the function is moved away, since a moved-from function can no
// longer be relied on to tell.
void LiveOpsEventMenuObject::SetButtonOnClick(std::function<void()> main, std::function<void()> rule) {
  mainButton->onClick.RemoveAllListeners();
  eventRuleButton->onClick.RemoveAllListeners();
  if (main) mainButton->onClick.AddListener(std::move(main));
  Show(eventRuleButton, static_cast<bool>(rule));
  if (rule) eventRuleButton->onClick.AddListener(std::move(rule));
}
void LiveOpsEventMenuObject::SetTimerText(const std::string& t) { timerText->SetText(t); }
void LiveOpsEventMenuObject::SetHeader(const std::string& t) { header->SetText(ui::NoParse(t)); }
void LiveOpsEventMenuObject::SetDescription(const std::string& t) { descriptionText->SetText(ui::NoParse(t)); }
void LiveOpsEventMenuObject::SetGrayScale(bool on) {
  buttonImage->SetSharedMaterial(on ? ui::Material::GreyScale() : nullptr);
}

// ---- Page ----

GameModeEventsManager* GameModeEventsManager::Instance() { return gEventsPage; }

// Does nothing unless the menu set initializeAtStart beforehand. Initialize runs first and the
// reopening follows a moment later.
void GameModeEventsManager::Start() {
  if (!initializeAtStart) return;
  Initialize();
  // After an event match the menu comes back on its event's panel (once the
  // arrival has told which match it was).
  After<GameModeEventsManager>(this, 0.1f, [](GameModeEventsManager& m) {
    const std::string last = m.lastGameModeMatchIDToLink ? m.lastGameModeMatchIDToLink() : std::string();
    // Nothing is reopened without a last match, or when that match belonged to the random-deck
    // event, which does not use this panel.
    if (last.empty() || last == kRandomKravoId || !m.gameModeEventInfoPanel) return;
    if (auto* t = EventTables(); !t || !t->GameModeChallengeEvents.count(last)) {
      platform::log::Info("events: the event \"{}\" of the last match has ended; the menu stays as it is", last);
      return;
    }
    // The menu is moved to the events page before the panel opens on it.
    if (m.hooks_.openEventsPageAfterMatch) m.hooks_.openEventsPageAfterMatch();
    m.gameModeEventInfoPanel->OpenAfterMatch(last);
  });
}

// The pointer is cleared only if it still refers to this page, so destroying an old page leaves a
// newer one registered.
void GameModeEventsManager::OnDestroy() {
  if (gEventsPage == this) gEventsPage = nullptr;
}

// Creates the whole pool and the overlay panels once; all entries start hidden and wait for
// Initialize. It must run before any method that uses the content or the panels.
void GameModeEventsManager::Build(ui::RectTransform& page, ui::RectTransform& overlay, meta::economy::FlowSource flow,
                                  EventsPageHooks hooks) {
  gEventsPage = this;
  hooks_ = std::move(hooks);
  flow_ = flow;
  Txt("Title", page, "EVENTS", 64, {900, 100}, {0, 760});
  auto* scroll = Obj("Events", page, {1000, 1300}, {0, -60});
  eventsScreenScrollRect = scroll->AddComponent<ui::ScrollRect>();
  auto* viewport = Obj("Viewport", ui::Rt(*scroll), {0, 0});
  ui::Rt(*viewport).SetAnchors({0, 0}, {1, 1});
  viewport->AddComponent<ui::Image>()->SetColor({0, 0, 0, 0.01f});
  viewport->AddComponent<ui::Mask>();
  viewport_ = &ui::Rt(*viewport);
  auto* content = Obj("Content", *viewport_, {0, 0});
  content_ = &ui::Rt(*content);
  content_->SetAnchors({0, 1}, {1, 1});
  // With the pivot at the top edge, the content grows downwards and Relayout can place entries at
  // negative offsets from the top.
  content_->SetPivot({0.5f, 1});
  eventsScreenScrollRect->viewport = Ref<ui::RectTransform>(viewport_);
  eventsScreenScrollRect->content = Ref<ui::RectTransform>(content_);
  eventsScreenScrollRect->horizontal = false;
  // A sideways drag over the list swipes the menu's pages, as on every page.
  eventsScreenScrollRect->passCrossDragsToParent = true;
  for (size_t k = 0; k < kEntries; ++k) {
    auto* entry = Obj(fmt::format("Entry{}", k), *content_, {960, kEntryHeight})->AddComponent<GameModeEventMenuObject>();
    entry->Build(*content_, static_cast<int>(k));
    entry->gameObject().SetActive(false);
    Ref<GameModeEventsManager> self(this);
    // Runs after an ended challenge has hidden its entry: close the gap, jump to the top, then
    // decide a second later whether the list still scrolls.
    entry->onRemoved = [self] {
      if (!self) return;
      self->Relayout();
      self->content_->SetAnchoredPosition({0, 0});
      After<GameModeEventsManager>(self.get(), 1.0f, [](GameModeEventsManager& m) { m.SetScroll(); });
    };
    gameModeEventMenuObjects.push_back(entry);
  }
  for (size_t k = 0; k < kLiveOpsEntries; ++k) {
    auto* entry = Obj(fmt::format("LiveOpsEntry{}", k), *content_, {960, kEntryHeight})->AddComponent<LiveOpsEventMenuObject>();
    entry->Build(*content_, static_cast<int>(k));
    entry->gameObject().SetActive(false);
    _liveOpsEventMenuObjects.push_back(entry);
  }
  // The popup and the deck panel objects are created before the challenge panel, because its Build
  // takes references to both.
  gameModeEventInfoPopUp = Obj("EventRules", overlay, {0, 0})->AddComponent<GameModeEventInfoPopUp>();
  ui::Rt(gameModeEventInfoPopUp->gameObject()).SetAnchors({0, 0}, {1, 1});
  gameModeEventInfoPopUp->Build(ui::Rt(gameModeEventInfoPopUp->gameObject()));
  gameModeEventInfoPopUp->enableMainMenuSwipe = hooks_.enableMainMenuSwipe;
  gameModeEventDeckBuildingPanel = Obj("EventDeckBuilding", overlay, {0, 0})->AddComponent<GameModeEventDeckBuildingPanel>();
  ui::Rt(gameModeEventDeckBuildingPanel->gameObject()).SetAnchors({0, 0}, {1, 1});
  gameModeEventDeckBuildingPanel->enableMainMenuSwipe = hooks_.enableMainMenuSwipe;
  gameModeEventInfoPanel = Obj("ChallengePanel", overlay, {0, 0})->AddComponent<GameModeEventInfoPanel>();
  ui::Rt(gameModeEventInfoPanel->gameObject()).SetAnchors({0, 0}, {1, 1});
  gameModeEventInfoPanel->Build(ui::Rt(gameModeEventInfoPanel->gameObject()), flow, hooks_, *gameModeEventInfoPopUp,
                                *gameModeEventDeckBuildingPanel);
  // The deck building lies over the challenge panel.
  gameModeEventDeckBuildingPanel->gameObject().transform().SetAsLastSibling();
  gameModeEventDeckBuildingPanel->Build(ui::Rt(gameModeEventDeckBuildingPanel->gameObject()), flow,
                                        *gameModeEventInfoPopUp);
  // Links the deck panel back to the challenge panel, which received the deck panel in its own
  // Build.
  gameModeEventDeckBuildingPanel->gameModeEventInfoPanel = gameModeEventInfoPanel;
  // Moved last so that the rules popup lies over both other panels.
  gameModeEventInfoPopUp->gameObject().transform().SetAsLastSibling();
}

GameModeEventMenuObject& GameModeEventsManager::Entry(size_t k) { return *gameModeEventMenuObjects[k]; }

// Refills the pool from the tables and can run again, because entries, flags and the earliest
// event are reset first. Without tables it warns and changes nothing. Random-deck events take
// entries before challenges do.
void GameModeEventsManager::Initialize() {
  auto* t = EventTables();
  if (!t) {
    platform::log::Warn("events: no content hub; the events page stays empty");
    return;
  }
  earliestEventId.clear();
  earliestEventName.clear();
  // The constant serves as an upper bound for the search below: a start date at or after it never
  // counts as the earliest event.
  earliestEventStartDate = kNoEarliestEvent;
  for (auto* e : gameModeEventMenuObjects) {
    e->gameObject().SetActive(false);
    e->isNonTimedEvent = false;
    e->isUpcomingEvent = false;
  }
  const int32_t arena = HighestArena();
  const std::string lastEntered = LastEnteredEvent();
  auto* notifications = core::Service<core::NotificationServices>::Get();
  auto* panel = gameModeEventInfoPanel;
  auto* popup = gameModeEventInfoPopUp;
  size_t k = 0;
  // Both loops share the counter k. With one random-deck event and six challenges, the seventh
  // record finds all six entries taken, is logged, and ends its loop.
  auto full = [&](const std::string& id) {
    if (k < gameModeEventMenuObjects.size()) return false;
    platform::log::Warn("events: the page holds {} entries; the event \"{}\" is not shown", gameModeEventMenuObjects.size(), id);
    return true;
  };
  auto rules = [popup](const std::string& id) {
    return [popup, id] { popup->InitializeInfoPopUp(id, false); };
  };
  for (const auto& [id, event] : t->GameModeRandomKravoEvents) {
    if (full(id)) break;
    auto& entry = Entry(k++);
    entry.gameObject().SetActive(true);
    entry.SetMenuObject(id, panel, popup);
    // The click action keeps a pointer into the table, so the record must stay there for as long
    // as the entry can be tapped.
    const auto* record = &event;
    auto open = hooks_.openRandomDeckEvent;
    entry.SetButtons(
        [open, record, id] {
          if (open) open(*record);
          else platform::log::Info("events: the random-deck panel is not connected; \"{}\" opens nothing", id);
        },
        rules(id));
    // Overrides the action bound just above; the rules remain reachable while the event is locked.
    if (arena < event.UnlockedArena) {
      const std::string text = fmt::format(
          "{} {} {}", L::GetTextWithKeyWithDefault(LocalizedStringEnum::UNLOCKSAT, "Unlocks At", core::CaseType::TitleCase),
          L::GetTextWithKeyWithDefault(LocalizedStringEnum::ARENA, "Arena", core::CaseType::TitleCase), event.UnlockedArena);
      entry.SetButtons([text] { Locked(FloatingTextName::UNLOCKSATARENAX, text); }, rules(id));
    }
  }
  bool marked = false, mark = false;
  for (const auto& [id, event] : t->GameModeChallengeEvents) {
    if (full(id)) break;
    auto& entry = Entry(k++);
    entry.gameObject().SetActive(true);
    // Must come before the test below, since it is what sets isUpcomingEvent.
    entry.SetMenuObject(id, panel, popup);
    if (entry.isUpcomingEvent) {
      entry.SetButtons([] { FloatingTextManager::ShowFloatingText(FloatingTextName::COMINGSOON); }, rules(id));
      // Last among all children, so upcoming challenges also sort below the plain entries of
      // themed events.
      entry.gameObject().transform().SetAsLastSibling();
      // The start notification goes to the earliest upcoming event.
      if (arena > kChallengeLockedUpToArena && event.BaseData.StartDate < earliestEventStartDate) {
        earliestEventStartDate = event.BaseData.StartDate;
        earliestEventName = event.BaseData.EventName;
        earliestEventId = id;
      }
    } else {
      entry.SetButtons([panel, id] { panel->OpenGameModeEventInfoPanel(id, false, false); }, rules(id));
      if (arena > kChallengeLockedUpToArena) {
        marked = true;
        mark = lastEntered.empty() || lastEntered != id;
        // No reminder is scheduled for the event entered last. The time is 3600000 milliseconds,
        // one hour, before the end date.
        if (lastEntered != id && notifications) {
          notifications->CreateAndScheduleNotification(event.BaseData.EndDate - 3'600'000, false, "GameEventsNotifID",
                                                       kNotificationTitle,
                                                       "Event will end in 1 hour! Don't miss the chance to participate!",
                                                       false, core::ABTestSection::NOTHING, kEndNotificationId);
        }
      }
    }
    // Locked by arena, upcoming or started: the entry only tells so.
    if (arena <= kChallengeLockedUpToArena)
      entry.SetButtons([] { Locked(FloatingTextName::EVENTSNOTUNLOCKED); }, rules(id));
  }
  // The hook is called only if a started challenge is open to this player; a false mark is passed
  // on too, which lets the button drop its mark.
  if (marked && hooks_.markEventsButton) hooks_.markEventsButton(mark, mark);
  if (arena > kChallengeLockedUpToArena && !earliestEventId.empty()) {
    auto& store = platform::engine::Runtime::Current()->settings();
    // The start date already scheduled is kept in the settings, so coming back to the menu does
    // not schedule the same start again. A different date does.
    if (GetLong(store, kEarliestKey) != earliestEventStartDate && notifications) {
      SetLong(store, kEarliestKey, earliestEventStartDate);
      notifications->CreateAndScheduleNotification(
          earliestEventStartDate, false, "GameEventsStartNotifID", kNotificationTitle,
          notifications->GetABTestTexts(core::ABTestSection::EVENTS, earliestEventName), false,
          core::ABTestSection::EVENTS, kStartNotificationId);
    }
  }
  // Done after the loops so that it has the final say over the top of the list; the entries that
  // were moved to the end are unaffected.
  for (auto* e : gameModeEventMenuObjects)
    if (e->gameObject().activeSelf() && e->isNonTimedEvent) e->gameObject().transform().SetAsFirstSibling();
  Relayout();
  After<GameModeEventsManager>(this, 0.2f, [](GameModeEventsManager& m) { m.SetScroll(); });
}

// Places the active children in sibling order, plain entries included, and sizes the content to
// match. Three shown entries land at 0, -360 and -720 and give a height of 1080; with none shown
// the height is 0.
void GameModeEventsManager::Relayout() {
  float y = 0;
  auto& children = content_->gameObject().transform();
  for (int i = 0; i < children.childCount(); ++i) {
    auto& child = children.GetChild(i)->gameObject();
    if (!child.activeSelf()) continue;
    ui::Rt(child).SetAnchoredPosition({0, -y});
    y += kEntryHeight + kEntrySpacing;
  }
  content_->SetSizeDelta({0, y});
}

// Lays out first so that the height is current. Scrolling is enabled as soon as one entry is
// shown, even if the list would fit the viewport.
void GameModeEventsManager::SetScroll() {
  Relayout();
  eventsScreenScrollRect->vertical = content_->sizeDelta().y > 0;
}

bool GameModeEventsManager::scrolls() const { return eventsScreenScrollRect && eventsScreenScrollRect->vertical; }

// Sorts by sibling index, the same order Relayout uses. Plain entries are not listed, as they
// carry no event id.
std::vector<std::string> GameModeEventsManager::ShownEntries() const {
  std::vector<std::pair<int, std::string>> order;
  for (auto* e : gameModeEventMenuObjects)
    if (e->gameObject().activeSelf()) order.emplace_back(e->gameObject().transform().GetSiblingIndex(), e->eventId);
  std::sort(order.begin(), order.end());
  std::vector<std::string> ids;
  for (auto& [i, id] : order) ids.push_back(id);
  return ids;
}

// Reserves the first free plain entry by marking it used, but does not activate it. When both are
// taken, the first one is returned again, so its callers then share it. Build must have run,
// because Relayout needs the content object.
LiveOpsEventMenuObject* GameModeEventsManager::GetUnusedLiveOpsEventMenuObject() {
  LiveOpsEventMenuObject* found = nullptr;
  for (auto* e : _liveOpsEventMenuObjects) {
    if (!e->IsUsed) {
      e->IsUsed = true;
      found = e;
      break;
    }
  }
  Relayout();
  if (found) return found;
  return _liveOpsEventMenuObjects.empty() ? nullptr : _liveOpsEventMenuObjects[0];
}

// Creates and builds the page but does not fill it: the caller either sets initializeAtStart
// before the page starts or calls Initialize itself.
GameModeEventsManager& BuildEventsPage(platform::engine::Runtime& runtime, meta::economy::FlowSource flow,
                                       ui::RectTransform& page, ui::RectTransform& overlay, EventsPageHooks hooks) {
  auto* manager = runtime.CreateGameObject("GameModeEventsManager")->AddComponent<GameModeEventsManager>();
  manager->Build(page, overlay, std::move(flow), std::move(hooks));
  return *manager;
}

// ---- The themed event's entry as the events page shows it ----

void EventsPageThemedEntry::SetHeader(const std::string& text) {
  // The entry may be null, as in the other setters of this adapter; the call then has no effect.
  if (entry_) entry_->SetHeader(text);
}
void EventsPageThemedEntry::SetTimerText(const std::string& text) {
  if (entry_) entry_->SetTimerText(text);
}
void EventsPageThemedEntry::SetGrayScale(bool on) {
  if (entry_) entry_->SetGrayScale(on);
}
// Only toggles the display; the stored texts are kept and come back when it is switched on again.
void EventsPageThemedEntry::SetResourceInfosEnabled(bool on) {
  infos_ = on;
  ShowInfos();
}
void EventsPageThemedEntry::SetResourceInfo(bool isHard, const std::string& name, const std::string& amount) {
  (isHard ? hard_ : soft_) = amount + " " + name;
  // Setting an amount also switches the display on, even after it was turned off.
  infos_ = true;
  ShowInfos();
}
// Writes the soft text, then the hard one, with two spaces between only if both exist: "50 A" and
// "5 B" become "50 A  5 B", while "5 B" alone has no leading gap. Switched off, the description is
// cleared.
void EventsPageThemedEntry::ShowInfos() {
  if (entry_) entry_->SetDescription(infos_ ? soft_ + (soft_.empty() || hard_.empty() ? "" : "  ") + hard_ : "");
}
void EventsPageThemedEntry::SetButtonOnClick(std::function<void()> main, std::function<void()> rules) {
  if (entry_) entry_->SetButtonOnClick(std::move(main), std::move(rules));
}

}  // namespace menu::liveops
