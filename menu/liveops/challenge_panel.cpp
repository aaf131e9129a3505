/*
 * Fills and opens the rules popup and drives the challenge panel, from joining an event to
 * claiming its rewards. Opening the panel is the central refresh: it finds the event and the
 * player's run, creates the run if needed, picks a screen from its state and binds the reused
 * buttons again. Joining and claiming wait for the flow's action, change the run only after a
 * positive answer, then move on to deck building or refresh the panel in place. The cached event
 * id, the time left and the claim popup's state link these steps. Build has to run before the
 * panel or popup is opened.
 */
#include "menu/liveops/challenge_panel.h"

#include <algorithm>

#include <fmt/format.h>

#include "backend/lobby/resource_manager.h"
#include "battle/screen/battle_art.h"
#include "client/connection_manager.h"
#include "gui/screen_parts.h"
#include "core/assets/localization.h"
#include "core/prefs_manager.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "core/services/player_actions.h"
#include "core/services/rewards.h"
#include "core/user.h"
#include "meta/economy/floating_text.h"
#include "menu/liveops/challenge_deck_panel.h"
#include "menu/liveops/liveops_parts.h"
#include "platform/base/log.h"
#include "platform/base/settings_store.h"
#include "platform/task/awaitables.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_tweens.h"
#include "platform/ui/widgets.h"

namespace menu::liveops {

using meta::liveops::ClaimFlags;
using meta::liveops::EntryTypeName;
using meta::liveops::EventEntryTypes;
using meta::liveops::EventNameUnLocalized;
using meta::liveops::EventStates;
using meta::liveops::EventTimeText;
using meta::liveops::NewChallengeRun;
using meta::liveops::RewardClaimed;
using meta::liveops::RulesPopupHeight;
using meta::liveops::RunRewards;
using meta::liveops::TEN_MINUTES;
using meta::liveops::kRandomKravoId;

namespace ui = platform::ui;
namespace tw = platform::tween;
using namespace parts;
using core::LocalizedStringEnum;
using L = core::LocalizationManager;
using platform::Color;
using platform::engine::Ref;

namespace {

constexpr Color kChallengePanel{0.13f, 0.16f, 0.27f, 1}, kGreen{0.2f, 0.75f, 0.35f, 1}, kChallengeYellow{0.95f, 0.75f, 0.2f, 1},
    kChallengeGrey{0.45f, 0.45f, 0.5f, 1}, kBlue{0.25f, 0.45f, 0.9f, 1};
// This is also the slide distance: the closed panel is parked at y = -1600 and slides to 0.
constexpr float kChallengePanelHeight = 1600;

// Build stores the newest panel here, and OnDestroy clears it. The pointer does not own the panel.
GameModeEventInfoPanel* gInstance = nullptr;

backend::lobby::LobbyTables* Tables() {
  // A current runtime must exist, since it is dereferenced. A runtime without a hub gives null,
  // which callers have to test.
  auto* hub = backend::lobby::ResourceManager::Of(*platform::engine::Runtime::Current());
  return hub ? &hub->tables() : nullptr;
}

// A short text of one reward for the points and the preview.
std::string RewardText(const core::GameModeEventReward& r) {
  using Kind = core::GenericRewardType;
  // The reward type is stored as a plain number. One that matches none of the cases ends in the
  // default branch and gives an empty text.
  const auto kind = static_cast<Kind>(r.rewardType);
  switch (kind) {
    case Kind::Gold: return fmt::format("{} gold", r.amount);
    case Kind::Gem: return fmt::format("{} gems", r.amount);
    // The chest id is optional, and a chest without one is shown by the plain word. The amount is
    // not shown for chests, emojis and avatars.
    case Kind::Chest: return r.chestId ? *r.chestId : "chest";
    case Kind::Unit: return fmt::format("x{} unit", r.amount);
    case Kind::Hero: return fmt::format("x{} hero", r.amount);
    case Kind::Emoji: return "emoji";
    case Kind::Avatar: return "avatar";
    default: return {};
  }
}

// Without an analytics service the event is dropped, so entering and claiming work the same with
// or without it.
void LogEvent(const std::string& name, nlohmann::json properties) {
  if (auto* analytics = core::Service<core::AnalyticsServices>::Get())
    analytics->LogEvent(name, std::nullopt, properties, std::nullopt, std::nullopt);
}

void Floating(meta::economy::FloatingTextName name) { meta::economy::FloatingTextManager::ShowFloatingText(name); }

}  // namespace

// ---- Rules popup ----

void GameModeEventInfoPopUp::Build(ui::RectTransform& parent) {
  canvas_ = Obj("GameModeEventInfoPopUp", parent, {0, 0});
  // Anchors on opposite corners together with a zero size make the canvas cover its parent. The
  // dimmer below is stretched the same way.
  ui::Rt(*canvas_).SetAnchors({0, 0}, {1, 1});
  auto* dim = Img("Dimmer", ui::Rt(*canvas_), {0, 0}, {}, {0, 0, 0, 0.5f}, true);
  ui::Rt(dim->gameObject()).SetAnchors({0, 0}, {1, 1});
  auto* popup = Img("Window", ui::Rt(*canvas_), {960, 800}, {}, kChallengePanel, true);
  popUpRect_ = &ui::Rt(popup->gameObject());
  title_ = Txt("Title", *popUpRect_, "", 56, {900, 90});
  ui::Rt(title_->gameObject()).SetAnchors({0.5f, 1}, {0.5f, 1});
  ui::Rt(title_->gameObject()).SetAnchoredPosition({0, -70});
  auto* close = Btn("CloseButton", *popUpRect_, {100, 100}, {0, 0}, {0.8f, 0.25f, 0.25f, 1}, "X", kLabelSize);
  ui::Rt(close->gameObject()).SetAnchors({1, 1}, {1, 1});
  ui::Rt(close->gameObject()).SetAnchoredPosition({-60, -60});
  // The listeners hold a Ref and test it before use, so a tap that arrives after the popup is gone
  // does nothing.
  Ref<GameModeEventInfoPopUp> self(this);
  close->onClick.AddListener([self] {
    if (self) self->CloseInfoPopUp(true);
  });
  dim->gameObject().AddComponent<ui::Button>()->onClick.AddListener([self] {
    if (self) self->CloseInfoPopUp(true);
  });
  canvas_->SetActive(false);
}

// Looks the rules up first and changes the window only once they are found. For an unknown event
// only the click sound is heard, and the rows, the swipe and the canvas stay as they were.
void GameModeEventInfoPopUp::InitializeInfoPopUp(const std::string& event_id, bool openedThroughInfoOrDeck) {
  gui::parts::Click();
  const std::vector<std::optional<core::lobby::EventRule>>* rules = nullptr;
  if (auto* t = Tables()) {
    // The random event has its rules in a table of its own. Every other id is looked up among the
    // challenge events.
    if (event_id == kRandomKravoId) {
      if (auto it = t->GameModeRandomKravoEvents.find(event_id); it != t->GameModeRandomKravoEvents.end())
        rules = &it->second.Rules;
    } else if (auto it = t->GameModeChallengeEvents.find(event_id); it != t->GameModeChallengeEvents.end()) {
      rules = &it->second.Rules;
    }
  }
  if (!rules) {
    platform::log::Warn("events: no rules for the event \"{}\"; the rules popup stays closed", event_id);
    return;
  }
  // Rows are kept and reused between openings. Hiding them all first keeps old rows from showing
  // when this event has fewer rules than the last one.
  for (auto& row : rows_) Show(row.root, false);
  title_->SetText(L::GetTextWithKeyWithDefault(LocalizedStringEnum::EVENTRULES, "EVENT RULES", core::CaseType::TitleCase));
  size_t shown = 0;
  for (const auto& rule : *rules) {
    // An empty entry is skipped before the counter moves, so it leaves no gap: with rules A, none,
    // B the second row shows B.
    if (!rule) continue;
    // A row is built only when the existing ones have run out. Its place follows from its index,
    // so it stays right on reuse: row 0 sits at y = -320, row 1 at -693 and row 2 at -1066.
    if (shown == rows_.size()) {
      Row row;
      row.root = Obj(fmt::format("Rule{}", shown), *popUpRect_, {880, 340});
      ui::Rt(*row.root).SetAnchors({0.5f, 1}, {0.5f, 1});
      ui::Rt(*row.root).SetAnchoredPosition({0, -320.0f - 373.0f * static_cast<float>(shown)});
      row.icon = Img("Icon", ui::Rt(*row.root), {160, 160}, {-350, 0}, kChallengeYellow);
      row.name = Txt("Name", ui::Rt(*row.root), "", 44, {640, 80}, {90, 80});
      row.description = Txt("Description", ui::Rt(*row.root), "", 34, {640, 200}, {90, -50});
      rows_.push_back(row);
    }
    // The reference is taken after the possible push_back, because growing the list could move its
    // rows.
    Row& row = rows_[shown++];
    Show(row.root, true);
    row.name->SetText(ui::NoParse(rule->ruleName));
    row.description->SetText(ui::NoParse(rule->ruleDescription));
    row.icon->SetSprite(fmt::format("rule_icon_{}", rule->ruleIcon));
  }
  // The height follows the number of rows shown, not the size of the rule list, so empty entries
  // add no blank space. The width is kept.
  popUpRect_->SetSizeDelta({popUpRect_->sizeDelta().x, RulesPopupHeight(shown)});
  // Closing needs this flag. Every opening turns the menu swipe off, but a popup opened from the
  // challenge panel must not turn it on again while that panel is still up.
  isOpenedThroughInfoOrDeck = openedThroughInfoOrDeck;
  if (enableMainMenuSwipe) enableMainMenuSwipe(false);
  // Starting at 0.8 gives the tween a distance to cover. Without it the window, left at full size
  // by the last close, would not pop.
  popUpRect_->SetLocalScale({0.8f, 0.8f});
  canvas_->SetActive(true);
  ui::TweenScale(*popUpRect_, {1, 1}, 0.2f).SetEase(tw::Ease::OutBack);
}

// Gives the swipe back only if the popup was opened on its own. Opened by the panel's info button,
// it leaves the swipe off for the panel to restore when it closes.
void GameModeEventInfoPopUp::CloseInfoPopUp(bool playSfx) {
  if (playSfx) gui::parts::Click();
  if (!isOpenedThroughInfoOrDeck && enableMainMenuSwipe) enableMainMenuSwipe(true);
  popUpRect_->SetLocalScale({1, 1});
  canvas_->SetActive(false);
}

bool GameModeEventInfoPopUp::isOpen() const { return canvas_ && canvas_->activeSelf(); }
float GameModeEventInfoPopUp::height() const { return popUpRect_ ? popUpRect_->sizeDelta().y : 0; }
int GameModeEventInfoPopUp::shownRules() const {
  int n = 0;
  // Counts each row's own active flag. Closing hides the canvas and not the rows, so the count of
  // the last opening remains after a close.
  for (const auto& r : rows_) n += r.root->activeSelf() ? 1 : 0;
  return n;
}

// ---- Challenge panel ----

GameModeEventInfoPanel* GameModeEventInfoPanel::Instance() { return gInstance; }

void GameModeEventInfoPanel::OnDestroy() {
  // The test matters when a newer panel has already been built: destroying the older one must not
  // clear the newer one's entry.
  if (gInstance == this) gInstance = nullptr;
  // The repeating timer holds a plain pointer to this panel, so it has to stop before the object
  // goes away.
  CancelInvoke();
  *alive_ = false;
}

// Returns a pointer into the hub's table, or null when there is no hub or the event has been
// removed. An event can vanish while its panel is open, so the methods look it up again by id
// instead of keeping the pointer.
core::lobby::GameModeEventChallengeModeData* GameModeEventInfoPanel::Event(const std::string& id) const {
  auto* t = Tables();
  if (!t) return nullptr;
  auto it = t->GameModeChallengeEvents.find(id);
  return it == t->GameModeChallengeEvents.end() ? nullptr : &it->second;
}

// Null means there is no user or the player has no run for this event yet. Only
// OpenGameModeEventInfoPanel creates a missing run. The pointer leads into the user's own data, so
// writes through it change the stored run.
core::GameModeChallengeEventUserData* GameModeEventInfoPanel::Run(const std::string& id) const {
  auto* user = core::User::Instance();
  if (!user) return nullptr;
  auto it = user->ChallengeGameModeEvents.find(id);
  return it == user->ChallengeGameModeEvents.end() ? nullptr : &it->second;
}

// Makes all widgets once and leaves the panel hidden below its resting place. The popup and the
// deck panel are kept as plain pointers and not owned, so both must outlive this panel.
void GameModeEventInfoPanel::Build(ui::RectTransform& parent, meta::economy::FlowSource flow, ChallengeHooks hooks,
                                   GameModeEventInfoPopUp& rules, GameModeEventDeckBuildingPanel& deckBuilding) {
  gInstance = this;
  flow_ = std::move(flow);
  hooks_ = std::move(hooks);
  rules_ = &rules;
  deckBuilding_ = &deckBuilding;
  Ref<GameModeEventInfoPanel> self(this);
  // Turns a method without arguments into a listener that does nothing once the panel is gone.
  auto tap = [self](void (GameModeEventInfoPanel::*fn)()) {
    return [self, fn] {
      if (self) (self.get()->*fn)();
    };
  };
  canvas_ = Obj("GameModeEventInfoPanel", parent, {0, 0});
  ui::Rt(*canvas_).SetAnchors({0, 0}, {1, 1});
  // The dimmer starts fully transparent because opening fades it in to 0.5.
  dimmer_ = Img("Dimmer", ui::Rt(*canvas_), {0, 0}, {}, {0, 0, 0, 0}, true);
  ui::Rt(dimmer_->gameObject()).SetAnchors({0, 0}, {1, 1});
  dimmerButton_ = dimmer_->gameObject().AddComponent<ui::Button>();
  dimmerButton_->onClick.AddListener(tap(&GameModeEventInfoPanel::TapDimmer));
  auto* panel = Img("Panel", ui::Rt(*canvas_), {1000, kChallengePanelHeight}, {0, 0}, kChallengePanel, true);
  panel_ = &ui::Rt(panel->gameObject());
  name_ = Txt("EventName", *panel_, "", 60, {900, 90}, {0, 730});
  timer_ = Txt("RemainingTimer", *panel_, "", 38, {900, 60}, {0, 650});
  info_ = Btn("EventInfoButton", *panel_, {90, 90}, {430, 730}, kBlue, "i", kLabelSize);
  battle::screen::DrawAsMark(*info_, battle::screen::MenuMark::Info);
  close_ = Btn("CloseButton", *panel_, {90, 90}, {-430, 730}, {0.8f, 0.25f, 0.25f, 1}, "X", kLabelSize);
  close_->onClick.AddListener(tap(&GameModeEventInfoPanel::CloseGameModeEventInfoPanel));
  // The reward bar.
  auto* bar = Img("RewardBar", *panel_, {840, 40}, {0, 480}, {0.2f, 0.2f, 0.3f, 1});
  bar_ = &ui::Rt(bar->gameObject());
  // The width is kept because the reward points are placed as fractions of it.
  progressBarWidth_ = bar_->sizeDelta().x;
  fill_ = Img("Fill", *bar_, {840, 40}, {}, kGreen);
  // Only a filled image is cut by its fill amount, which is how the bar shows progress without
  // being resized.
  fill_->type = ui::Image::Type::Filled;
  fill_->SetFillAmount(0);
  winsLine_ = Txt("WinsLine", *panel_, "", 36, {600, 60}, {0, 400});
  // The waiting screen: description, grand prize, the entries.
  waitingScreen_ = Obj("WaitingScreen", *panel_, {1000, 900}, {0, -250});
  description_ = Txt("Description", ui::Rt(*waitingScreen_), "", 38, {900, 200}, {0, 300});
  grandPrize_ = Obj("GrandPrize", ui::Rt(*waitingScreen_), {400, 260}, {0, 60});
  grandPrizeText_ = Txt("Text", ui::Rt(*grandPrize_), "", 40, {400, 200});
  stateButtons_ = &ui::Rt(*Obj("StateButtons", ui::Rt(*waitingScreen_), {1000, 200}, {0, -250}));
  // The free ticket, premium and pass buttons share the place at x = -220, so the join state must
  // show exactly one of them. The gem button has the place at x = 220 to itself.
  freeTicket_ = Btn("JoinWithFreeTicketButton", *stateButtons_, {420, 150}, {-220, 0}, kGreen, "FREE", kLabelSize);
  freePremium_ =
      Btn("JoinFreePremiumButton", *stateButtons_, {420, 150}, {-220, 0}, kChallengeYellow, "PASS", kLabelSize);
  pass_ = Btn("ActivateKravoPassButton", *stateButtons_, {420, 150}, {-220, 0}, kBlue, "GET PASS", kLabelSize);
  gem_ = Btn("JoinWithGemButton", *stateButtons_, {420, 150}, {220, 0}, kGreen);
  gemCost_ = Txt("GemCost", ui::Rt(gem_->gameObject()), "", 44, {400, 140});
  continueLeaderboard_ = Btn("ContinueLeaderboardButton", *panel_, {300, 110}, {0, -720}, kBlue, "BOARD", kLabelSize);
  // The playing screen.
  playingScreen_ = Obj("PlayingScreen", *panel_, {1000, 900}, {0, -250});
  // The status is a child of the panel and not of either screen, because both the playing screen
  // and a finished run on the waiting screen show it.
  eventStatus_ = Obj("EventStatus", *panel_, {900, 120}, {0, 300});
  wins_ = Txt("WinCount", ui::Rt(*eventStatus_), "", 60, {200, 100}, {-300, 0});
  // Three marks at x = 100, 200 and 300. A run with more losses is not an error: the rest are left
  // out with a warning.
  for (int i = 0; i < 3; ++i) {
    auto* loss = Img(fmt::format("Loss{}", i), ui::Rt(*eventStatus_), {80, 80}, {100.0f + 100.0f * i, 0},
                     {0.85f, 0.2f, 0.2f, 1});
    losses_.push_back(&loss->gameObject());
  }
  battle_ = Btn("BattleButton", ui::Rt(*playingScreen_), {500, 170}, {0, -150}, kChallengeYellow, "BATTLE", kLabelSize);
  deck_ = Btn("DeckBuildingButton", ui::Rt(*playingScreen_), {300, 120}, {-300, 100}, kBlue, "DECK", kLabelSize);
  leaderboard_ =
      Btn("PlayingLeaderboardButton", ui::Rt(*playingScreen_), {300, 120}, {300, 100}, kBlue, "BOARD", kLabelSize);
  // The claim popup over a point, with a dimmer of its own.
  claimPopup_ = Obj("RewardPopUp", ui::Rt(*canvas_), {0, 0});
  ui::Rt(*claimPopup_).SetAnchors({0, 0}, {1, 1});
  auto* claimDim = Img("Dimmer", ui::Rt(*claimPopup_), {0, 0}, {}, {0, 0, 0, 0.5f}, true);
  ui::Rt(claimDim->gameObject()).SetAnchors({0, 0}, {1, 1});
  claimDimmer_ = claimDim->gameObject().AddComponent<ui::Button>();
  claimDimmer_->onClick.AddListener(tap(&GameModeEventInfoPanel::TapClaimPopupDimmer));
  claimIcon_ = Btn("Icon", ui::Rt(*claimPopup_), {360, 300}, {0, 300}, kChallengeYellow);
  claimText_ = Txt("Text", ui::Rt(claimIcon_->gameObject()), "", 40, {340, 280});
  claimIcon_->onClick.AddListener(tap(&GameModeEventInfoPanel::TapClaimPopupIcon));
  claimPopup_->SetActive(false);
  freeTicket_->onClick.AddListener(tap(&GameModeEventInfoPanel::TapFreeTicket));
  freePremium_->onClick.AddListener(tap(&GameModeEventInfoPanel::TapFreePremium));
  gem_->onClick.AddListener(tap(&GameModeEventInfoPanel::TapGem));
  battle_->onClick.AddListener(tap(&GameModeEventInfoPanel::TapBattle));
  // The slide of the first opening starts from here, and closing returns the panel to the same
  // place.
  panel_->SetAnchoredPosition({0, -kChallengePanelHeight});
  canvas_->SetActive(false);
}

// Gives the point of an index and builds the missing ones up to it: Point(4) on an empty list
// makes points 0 to 4. The index must not be negative. Points are hidden and never removed, so a
// returned reference should be used before a later call makes the list grow.
GameModeEventInfoPanel::RewardPoint& GameModeEventInfoPanel::Point(int index) {
  while (static_cast<int>(points_.size()) <= index) {
    const int i = static_cast<int>(points_.size());
    RewardPoint p;
    p.root = Obj(fmt::format("RewardPoint{}", i), *bar_, {90, 90});
    p.tipFrame = Img("TipFrame", ui::Rt(*p.root), {104, 104}, {}, {1, 1, 1, 0.9f});
    p.icon = Img("Icon", ui::Rt(*p.root), {80, 80}, {0, 5}, kChallengeYellow, true);
    // The button sits on the icon's object, so the icon is what the player taps.
    p.button = p.icon->gameObject().AddComponent<ui::Button>();
    p.claimedTick = Obj("ClaimedTick", ui::Rt(*p.root), {60, 60});
    p.claimedTick->AddComponent<ui::Image>()->SetColor(kGreen);
    Show(p.tipFrame, false);
    Show(p.claimedTick, false);
    points_.push_back(p);
  }
  return points_[static_cast<size_t>(index)];
}

void GameModeEventInfoPanel::InitializeRewardPointPositions(const std::string& id) {
  const auto* e = Event(id);
  const auto* u = Run(id);
  // Without an event or a run the count is 0 and the loop does not run, so nothing is divided by
  // it.
  const size_t n = e && u ? RunRewards(*u, *e).size() : 0;
  for (size_t i = 0; i < n; ++i) {
    // Point i stands where i + 1 wins fill the bar. With 4 rewards on a width of 840 the points
    // are at x = -210, 0, 210 and 420, measured from the bar's middle, so the last one is at its
    // right end.
    const float f = static_cast<float>(i + 1) / static_cast<float>(n);
    auto& p = Point(static_cast<int>(i));
    auto& rt = ui::Rt(*p.root);
    rt.SetAnchoredPosition({progressBarWidth_ * f - progressBarWidth_ * 0.5f, rt.anchoredPosition().y});
  }
  fill_->SetFillAmount(0);
}

// Refreshes everything for one event. With toInitialize the contents change but the canvas, slide
// and swipe are left alone, as after a claim. With openOnStart alone the panel appears in its
// resting place at once. With neither, it plays the sound and slides in.
void GameModeEventInfoPanel::OpenGameModeEventInfoPanel(const std::string& id, bool toInitialize, bool openOnStart) {
  if (!toInitialize && !openOnStart) gui::parts::Sound("ui_transition_up");
  auto* e = Event(id);
  if (!e) {
    // The event ended and went (its entry removed it): stay on the events page.
    platform::log::Warn("events: the challenge event \"{}\" no longer exists; its panel stays closed", id);
    // A panel already open for an event that has gone closes itself, so the player is not left
    // with buttons for it.
    if (isEventPanelCurrentlyOpened) CloseGameModeEventInfoPanel();
    return;
  }
  auto* rt = platform::engine::Runtime::Current();
  const int64_t now = rt->EpochMilliseconds();
  // The join buttons test the time left before the timer is set further down, so a change of event
  // must replace the old event's value here. For the same event the last value serves until then.
  if (id != currentEventIdCached) timeLeft = e->BaseData.EndDate - now;
  currentEventIdCached = id;
  auto* user = core::User::Instance();
  if (!user) return;
  auto* u = Run(id);
  if (!u) {
    std::vector<std::string> units;
    std::string hero;
    if (auto* t = Tables()) {
      // The starting deck is the first five units the table holds, and the first hero. Empty table
      // entries are skipped and do not use up one of the five places.
      for (const auto& unit : t->Units)
        if (unit && units.size() < 5) units.push_back(unit->model.id);
      for (const auto& h : t->Heroes)
        if (h && hero.empty()) hero = h->id;
    }
    auto run = NewChallengeRun(*e, std::move(units), std::move(hero));
    run.BaseData.EventId = id;
    // The pointer is taken from the map's own element and not from the local run, so later changes
    // reach the user's data.
    u = &(user->ChallengeGameModeEvents[id] = std::move(run));
  }
  // Without a PrefsManager only the last entered id is saved, straight to the settings. The
  // new-event flag is then left as it is.
  if (auto* prefs = core::PrefsManager::Instance()) {
    prefs->SetString(core::PrefsManager::LAST_ENTERED_EVENT, id);
    prefs->SetBool(core::PrefsManager::IS_NEW_EVENT, false);
  } else {
    rt->settings().SetString(core::PrefsManager::LAST_ENTERED_EVENT, id);
  }
  if (hooks_.eventsButtonNotif) hooks_.eventsButtonNotif(false);
  // Has to come before the fill is set, because it puts the fill back to 0.
  InitializeRewardPointPositions(id);
  // The fill is the share of wins among the rewards: 3 wins of 12 rewards give 0.25, which is
  // where the third point stands. More wins than rewards are held at 1.
  const auto& rewards = RunRewards(*u, *e);
  // No rewards: an empty bar, never a division by zero.
  fill_->SetFillAmount(rewards.empty() ? 0.0f
                                       : std::clamp(static_cast<float>(u->winCount) / static_cast<float>(rewards.size()),
                                                    0.0f, 1.0f));
  // All marks are cleared first, since the marks are only ever switched on further down and those
  // of another run would stay.
  for (auto* loss : losses_) Show(loss, false);
  // Closing by the dimmer is allowed by default. The reward points are set up at the end and take
  // it back when a claim is pending, so this must come first.
  dimmerCloses_ = true;
  dimmer_->SetEnabled(true);
  battle_->SetInteractable(false);
  EventNameUnLocalizedText = EventNameUnLocalized(e->GameModeEventModifierType);
  if (auto* analytics = core::Service<core::AnalyticsClient>::Get()) {
    nlohmann::json p{{"Tab", EventNameUnLocalizedText + "Challenge"}};
    analytics->LogPageView("GameModeEvents", &p);
  }
  const int32_t n = static_cast<int32_t>(rewards.size());
  // Used by the finished run and the playing screen. It captures the locals by reference, so it
  // must not be kept beyond this call.
  auto showResults = [&] {
    winsLine_->SetText(fmt::format("{}:{}/{}", L::GetTextWithKeyWithDefault(LocalizedStringEnum::WINS, "WINS", core::CaseType::UpperCase),
                                   u->winCount, n));
    Show(winsLine_, true);
    wins_->SetText(std::to_string(u->winCount));
    for (int i = 0; i < u->lossCount; ++i) {
      if (i >= static_cast<int>(losses_.size())) {
        platform::log::Warn("events: {} losses and {} loss marks; the rest are not shown", u->lossCount, losses_.size());
        break;
      }
      Show(losses_[static_cast<size_t>(i)], true);
    }
  };
  Ref<GameModeEventInfoPanel> self(this);
  const auto state = static_cast<EventStates>(u->currentState);
  // A number that is none of the known states is treated as waiting, so odd data still leads to a
  // usable screen.
  if (state == EventStates::Waiting || (state != EventStates::DeckSelection && state != EventStates::Playing)) {
    // Waiting covers two cases. A run with no wins and no losses has not been played, while one
    // with counts is over, as the last claim sets the state to waiting and keeps the counts.
    const bool fresh = u->winCount + u->lossCount == 0;
    Show(playingScreen_, false);
    Show(waitingScreen_, true);
    Show(eventStatus_, !fresh);
    if (fresh) {
      screen_ = Screen::Waiting;
      Show(winsLine_, false);
      Show(description_, true);
      description_->SetText(ui::NoParse(e->BaseData.EventLongDescription));
      Show(grandPrize_, n > 0);
      if (n > 0) grandPrizeText_->SetText(RewardText(rewards.back()));
      // A finished run shifts these buttons by 75, so a fresh one has to put them back in the
      // middle.
      stateButtons_->SetAnchoredPosition({0, stateButtons_->anchoredPosition().y});
      Show(continueLeaderboard_, false);
    } else {
      screen_ = Screen::FinishedRun;
      Show(grandPrize_, false);
      Show(description_, false);
      showResults();
      stateButtons_->SetAnchoredPosition({75, stateButtons_->anchoredPosition().y});
      Show(continueLeaderboard_, true);
      // The button outlives each opening. Without the removal listeners would pile up, and one tap
      // would also open the boards of events shown earlier.
      continueLeaderboard_->onClick.RemoveAllListeners();
      continueLeaderboard_->onClick.AddListener([self, id] {
        if (self && self->hooks_.openLeaderboard) self->hooks_.openLeaderboard(id);
      });
    }
    // Only a player without premium who has used the free ticket is offered the pass and the gem
    // entry. Everyone else still has a free way in.
    if (!user->isPremium && u->isFreeTicketUsed) SetEventJoinStateToFreemiumState(id);
    else SetEventJoinStateToPremiumState(id);
  } else if (state == EventStates::DeckSelection) {
    // The deck panel takes over here, but the method goes on, so the timer and the texts of this
    // panel are set as well.
    screen_ = Screen::None;
    if (deckBuilding_) deckBuilding_->OpenEventDeckBuilding(id, true);
  } else {
    screen_ = Screen::Playing;
    Show(eventStatus_, true);
    Show(playingScreen_, true);
    Show(waitingScreen_, false);
    Show(continueLeaderboard_, false);
    showResults();
    leaderboard_->onClick.RemoveAllListeners();
    leaderboard_->onClick.AddListener([self, id] {
      if (self && self->hooks_.openLeaderboard) self->hooks_.openLeaderboard(id);
    });
    deck_->onClick.RemoveAllListeners();
    deck_->onClick.AddListener([self, id] {
      if (self && self->deckBuilding_) self->deckBuilding_->OpenEventDeckBuilding(id, false);
    });
    BindBattle(true);
  }
  SetEventTimer(e->BaseData.EndDate);
  // The refresher runs while the event has not ended (not only in its last
  // ten minutes), so the limit and the countdown always move on.
  CancelInvoke("EventTimer");
  // An event that has already ended gets its text once and no refresher.
  if (e->BaseData.EndDate > now) {
    const int64_t end = e->BaseData.EndDate;
    // The first tick comes after a second, which is why the timer was set once by hand above. The
    // plain pointer is covered by the cancel in OnDestroy.
    InvokeRepeating("EventTimer", 1.0f, 1.0f, [this, end] { SetEventTimer(end); });
  }
  name_->SetText(ui::NoParse(e->BaseData.EventName));
  info_->onClick.RemoveAllListeners();
  info_->onClick.AddListener([self, id] {
    if (self && self->rules_) self->rules_->InitializeInfoPopUp(id, true);
  });
  if (!toInitialize) {
    if (hooks_.enableMainMenuSwipe) hooks_.enableMainMenuSwipe(false);
    canvas_->SetActive(true);
    slide_.Kill();
    // Sets directly the same end values that the fade and the slide reach.
    if (openOnStart) {
      dimmer_->SetColor({0, 0, 0, 0.5f});
      panel_->SetAnchoredPosition({0, 0});
    } else {
      ui::TweenFade(*dimmer_, 0.5f, 0.15f);
      ui::TweenAnchorPos(*panel_, {0, 0}, 0.18f).SetEase(tw::Ease::OutCubic);
    }
    isEventPanelCurrentlyOpened = true;
  }
  // Comes last because the battle button can only be switched while it is active in the hierarchy.
  // On a first opening the canvas was still hidden when BindBattle ran, so the switch inside this
  // call is the one that takes effect.
  InitializeRewardPoints(id);
}

void GameModeEventInfoPanel::BindBattle(bool enabled) {
  // A missing hook counts as permission, so the battle is held back only by a hook that says no.
  const bool allowed = !hooks_.eventMatchesAllowed || hooks_.eventMatchesAllowed();
  ToggleGameModeEventBattleButton(enabled && allowed && !claimPopupOpen());
  battle_->onClick.RemoveAllListeners();
  Ref<GameModeEventInfoPanel> self(this);
  battle_->onClick.AddListener([self] {
    if (self) self->TapBattle();
  });
  // Must follow the binding above, since it replaces the battle listener with the notice. The lock
  // kept per event is tested as well as the time left.
  if (timeLeft < TEN_MINUTES || tenMinuteLocked(currentEventIdCached)) DisableMatchMakingAndSetFloatingText();
}

void GameModeEventInfoPanel::ToggleGameModeEventBattleButton(bool active) {
  // A button that is not visible keeps its state. Callers that need the change must show the panel
  // first.
  if (battle_ && battle_->gameObject().activeInHierarchy()) battle_->SetInteractable(active);
}

void GameModeEventInfoPanel::TapBattle() {
  // The event may have been removed since the button was bound. The panel then closes instead of
  // asking for a match.
  if (!Event(currentEventIdCached)) {
    CloseGameModeEventInfoPanel();
    return;
  }
  gui::parts::Click();
  if (hooks_.gameModeMatchmaking) hooks_.gameModeMatchmaking(currentEventIdCached);
}

void GameModeEventInfoPanel::TapDimmer() {
  // While a reward waits to be claimed, tapping beside the panel does not close it.
  if (dimmerCloses_) CloseGameModeEventInfoPanel();
}

void GameModeEventInfoPanel::SetEventJoinStateToFreemiumState(const std::string& idIn) {
  // An empty id stands for the event shown last.
  const std::string id = idIn.empty() ? currentEventIdCached : idIn;
  auto* e = Event(id);
  auto* user = core::User::Instance();
  if (!e || !user) return;
  Show(pass_, true);
  Show(freePremium_, false);
  Show(gem_, true);
  Show(freeTicket_, false);
  pass_->onClick.RemoveAllListeners();
  Ref<GameModeEventInfoPanel> self(this);
  pass_->onClick.AddListener([self] {
    if (self && self->hooks_.openSeasonPassBuyPanel) self->hooks_.openSeasonPassBuyPanel();
  });
  gem_->onClick.RemoveAllListeners();
  gem_->onClick.AddListener([self] {
    if (self) self->TapGem();
  });
  // Has to come after the listeners are bound, because it swaps them for the notice. The pass
  // button is not among those it changes, so the pass can still be bought in the last ten minutes.
  if (timeLeft < TEN_MINUTES) DisableMatchMakingAndSetFloatingText();
  // Holding exactly the price is enough. The result changes only the colours: the button can still
  // be tapped, and Join then answers with the not-enough-gems hook or the floating text.
  gemAffordable_ = user->Gem >= e->TicketGemValue;
  gem_->gameObject().GetComponent<ui::Image>()->SetColor(gemAffordable_ ? kGreen : kChallengeGrey);
  gemCost_->SetColor(gemAffordable_ ? Color{1, 1, 1, 1} : Color{0.5f, 0.5f, 0.5f, 1});
  gemCost_->SetText(std::to_string(e->TicketGemValue));
}

void GameModeEventInfoPanel::SetEventJoinStateToPremiumState(const std::string& idIn) {
  const std::string id = idIn.empty() ? currentEventIdCached : idIn;
  auto* e = Event(id);
  auto* u = Run(id);
  if (!e || !u) return;
  Show(pass_, false);
  // Both free entries depend on one flag. An unused ticket comes first, even for a premium player,
  // and the premium entry takes its place once the ticket is used.
  Show(freePremium_, u->isFreeTicketUsed);
  Show(freeTicket_, !u->isFreeTicketUsed);
  Show(gem_, true);
  Ref<GameModeEventInfoPanel> self(this);
  freeTicket_->onClick.RemoveAllListeners();
  freeTicket_->onClick.AddListener([self] {
    if (self) self->TapFreeTicket();
  });
  freePremium_->onClick.RemoveAllListeners();
  freePremium_->onClick.AddListener([self] {
    if (self) self->TapFreePremium();
  });
  // Runs before the gem button's listeners are dropped, so that button stays silent in the last
  // ten minutes too.
  if (timeLeft < TEN_MINUTES) DisableMatchMakingAndSetFloatingText();
  // The gem entry is shown inert: there is a free way in.
  gem_->onClick.RemoveAllListeners();
  // Set without looking at the player's gems, so joinButtons does not report a value left from the
  // other join state.
  gemAffordable_ = false;
  gem_->gameObject().GetComponent<ui::Image>()->SetColor(kChallengeGrey);
  gemCost_->SetColor({0.5f, 0.5f, 0.5f, 1});
  gemCost_->SetText(std::to_string(e->TicketGemValue));
}

// The buttons stay tappable and explain why nothing starts. Binding a button again undoes this, so
// code that binds one must repeat the time test afterwards, as BindBattle and both join states do.
void GameModeEventInfoPanel::DisableMatchMakingAndSetFloatingText() {
  auto ends = [] { Floating(meta::economy::FloatingTextName::EVENTENDSINTENMINUTES); };
  for (auto* b : {freePremium_, freeTicket_, gem_, battle_}) {
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener(ends);
  }
}

void GameModeEventInfoPanel::SetEventTimer(int64_t expirationDate) {
  // Worked out from the clock on each call and not counted down, so a late or missed tick causes
  // no drift.
  timeLeft = expirationDate - platform::engine::Runtime::Current()->EpochMilliseconds();
  // Kept per event: another event opened later keeps its own limit.
  if (timeLeft <= TEN_MINUTES - 1 && tenMinuteLocked_.insert(currentEventIdCached).second)
    DisableMatchMakingAndSetFloatingText();
  // The text is refreshed on every call, while the swap of the listeners above happens only on the
  // first call that finds the event inside its last ten minutes.
  timer_->SetText(L::GetTextWithKeyWithDefault(LocalizedStringEnum::ENDSIN, "Ends In:") + " " + EventTimeText(timeLeft));
}

std::string GameModeEventInfoPanel::timerText() const { return timer_ ? timer_->text() : std::string(); }
std::string GameModeEventInfoPanel::winsText() const {
  // A hidden line counts as empty, because its widget may still hold the text of a run shown
  // earlier.
  return winsLine_ && winsLine_->gameObject().activeSelf() ? winsLine_->text() : std::string();
}

// ---- Entries ----

void GameModeEventInfoPanel::TapFreeTicket() { platform::task::Forget(Join(EventEntryTypes::free_ticket, currentEventIdCached)); }
void GameModeEventInfoPanel::TapFreePremium() { platform::task::Forget(Join(EventEntryTypes::kravo_pass, currentEventIdCached)); }
void GameModeEventInfoPanel::TapGem() { platform::task::Forget(Join(EventEntryTypes::gem, currentEventIdCached)); }

// Checks the entry, waits for the action and changes the run only if it was accepted. The id is
// taken by value because the coroutine outlives the tap, and another event may be opened in the
// meantime.
platform::task::Task<void> GameModeEventInfoPanel::Join(EventEntryTypes kind, std::string id) {
  auto* e = Event(id);
  auto* user = core::User::Instance();
  auto* f = flow_ ? flow_() : nullptr;
  if (!e || !user || !f) co_return;
  // Tested here as well as by the listeners, which are only swapped when the timer ticks or a
  // button is bound.
  if (timeLeft < TEN_MINUTES) {
    Floating(meta::economy::FloatingTextName::EVENTENDSINTENMINUTES);
    co_return;
  }
  ui::Button* button = kind == EventEntryTypes::gem ? gem_ : kind == EventEntryTypes::free_ticket ? freeTicket_ : freePremium_;
  // A shortage is answered before the button is locked and before any request is sent.
  if (kind == EventEntryTypes::gem && user->Gem < e->TicketGemValue) {
    if (hooks_.notEnoughGems) hooks_.notEnoughGems();
    else Floating(meta::economy::FloatingTextName::NOTENOUGHCURRENCY);
    co_return;
  }
  if (!button->interactable()) co_return;  // an entry already on its way
  gui::parts::Click();
  button->SetInteractable(false);
  // A weak pointer can be tested after the wait without touching the panel. Once it has expired no
  // member may be used, so the test comes before the button is given back.
  std::weak_ptr<bool> alive = alive_;
  const bool ok = co_await f->actions().GameModeEventStartChallengeEvent(id);
  if (alive.expired()) co_return;
  button->SetInteractable(true);
  if (!ok) {
    platform::log::Warn("events: the entry to \"{}\" was refused; nothing changes", id);
    co_return;
  }
  LogEvent("game_mode_entry", {{"game_mode_name", EventNameUnLocalizedText}, {"entry_type", EntryTypeName(static_cast<int32_t>(kind))}});
  // The run is looked up after the wait, so the changes below go to the entry the user's data
  // holds now.
  auto* u = Run(id);
  if (!u) co_return;
  // Gems are taken only after the entry was accepted, so a refusal costs nothing. The economy
  // service does the spending if there is one; otherwise the amount is subtracted here, so 100
  // gems and a price of 30 leave 70.
  if (kind == EventEntryTypes::gem) {
    if (auto* economy = core::Service<core::EconomyServices>::Get())
      economy->SpendGem(e->TicketGemValue, "Game Mode Events", "Ticket Gem Spent");
    else
      user->Gem -= e->TicketGemValue;
  }
  // From now on the join state offers the premium entry, or the pass and gems, in place of the
  // ticket.
  if (kind == EventEntryTypes::free_ticket) u->isFreeTicketUsed = true;
  u->entryType = static_cast<int32_t>(kind);
  // Stored before the deck panel opens, so opening the event again leads back to the deck and not
  // to a second entry.
  u->currentState = static_cast<int32_t>(EventStates::DeckSelection);
  for (auto& p : points_) Show(p.tipFrame, false);
  if (deckBuilding_) deckBuilding_->OpenEventDeckBuilding(id, true);
}

// ---- Reward bar and claims ----

void GameModeEventInfoPanel::InitializeRewardPoints(const std::string& id) {
  auto* e = Event(id);
  auto* u = Run(id);
  // Points may be left over from an event with more rewards. All are hidden, and only those of
  // this run are shown again below.
  for (auto& p : points_) {
    Show(p.root, false);
    Show(p.tipFrame, false);
  }
  // Drops the action of an earlier claim. If a reward of this run is still to be claimed, the loop
  // below opens the popup afresh.
  CloseClaimPopup();
  if (!e || !u) return;
  const auto& rewards = RunRewards(*u, *e);
  const int n = static_cast<int>(rewards.size());
  const auto state = static_cast<EventStates>(u->currentState);
  const bool fresh = u->winCount + u->lossCount == 0;
  // The frame starts on the last reward because the grand prize text shows that one too.
  if (state == EventStates::Waiting && fresh && n > 0) Show(Point(n - 1).tipFrame, true);
  Ref<GameModeEventInfoPanel> self(this);
  for (int i = 0; i < n; ++i) {
    auto& p = Point(i);
    Show(p.root, true);
    p.button->onClick.RemoveAllListeners();
    const bool claimed = RewardClaimed(*u, static_cast<size_t>(i));
    // Before the first match a tap is only a preview: it puts the reward in the grand prize text
    // and moves the frame to its point.
    if (state == EventStates::Waiting && fresh) {
      p.button->onClick.AddListener([self, i] {
        if (!self) return;
        gui::parts::Click();
        self->grandPrizeText_->SetText(RewardText(RunRewards(*self->Run(self->currentEventIdCached),
                                                             *self->Event(self->currentEventIdCached))[static_cast<size_t>(i)]));
        for (auto& q : self->points_) Show(q.tipFrame, false);
        Show(self->Point(i).tipFrame, true);
      });
    } else if (state != EventStates::DeckSelection) {
      // Only the unclaimed reward of the latest win can be claimed. With 3 wins that is index 2,
      // and its popup opens by itself, while the others get a tap that only shows what they hold.
      if (claimed || i + 1 != u->winCount) {
        p.button->onClick.AddListener([self, i] {
          if (self) self->TapRewardPoint(i);
        });
      } else {
        OpenClaimPopup(i, id, true);
        // The panel stays up until the reward is taken; the refresh after the claim allows closing
        // again.
        dimmerCloses_ = false;
      }
    }
    Show(p.claimedTick, claimed);
    p.icon->SetEnabled(!claimed);
    // Claimed points received a listener above too, and this is what keeps them from reacting. The
    // tick takes the place of their icon.
    p.button->SetInteractable(!claimed);
    p.icon->SetSprite(fmt::format("event_reward_{}", rewards[static_cast<size_t>(i)].rewardType));
  }
  // The battle waits while a claim is pending and follows the maintenance
  // and event-match switches.
  if (state == EventStates::Playing)
    ToggleGameModeEventBattleButton((!hooks_.eventMatchesAllowed || hooks_.eventMatchesAllowed()) && !claimPopupOpen());
}

void GameModeEventInfoPanel::TapRewardPoint(int i) {
  gui::parts::Click();
  // A tapped point is opened for reading only, since the reward that can be claimed opens its own
  // popup.
  OpenClaimPopup(i, currentEventIdCached, false);
}

// Shows one reward, either to claim or just to look at. An unknown event or run, or an index
// outside the rewards, leaves the popup as it was.
void GameModeEventInfoPanel::OpenClaimPopup(int i, const std::string& id, bool claimable) {
  auto* e = Event(id);
  auto* u = Run(id);
  if (!e || !u) return;
  const auto& rewards = RunRewards(*u, *e);
  if (i < 0 || i >= static_cast<int>(rewards.size())) return;
  claimPopupIndex_ = i;
  claimable_ = claimable;
  // The title counts from 1: index 2 reads as 3 wins.
  claimText_->SetText(fmt::format("{} {}\n{}", i + 1, L::GetTextWithKeyWithDefault(LocalizedStringEnum::WINSREWARD, "Wins Reward", core::CaseType::TitleCase),
                                  RewardText(rewards[static_cast<size_t>(i)])));
  Ref<GameModeEventInfoPanel> self(this);
  if (claimable) {
    // The index and id are fixed at opening, so the claim goes to the event the popup was made
    // for.
    claimAction_ = [self, i, id] {
      if (self) platform::task::Forget(self->ClaimGameModeEventReward(i, id));
    };
    // A pending claim keeps the battle back until it has gone through.
    battle_->SetInteractable(false);
  } else {
    claimAction_ = nullptr;
  }
  // Without an action the icon cannot be pressed, which is how the reading form differs from the
  // claiming one.
  claimIcon_->SetInteractable(static_cast<bool>(claimAction_));
  claimPopup_->SetActive(true);
}

// May be called before Build, when there is no popup yet. It clears the action together with the
// view, so a hidden popup has nothing left to run.
void GameModeEventInfoPanel::CloseClaimPopup() {
  if (!claimPopup_) return;
  claimPopup_->SetActive(false);
  claimAction_ = nullptr;
  claimPopupIndex_ = -1;
}

void GameModeEventInfoPanel::TapClaimPopupIcon() {
  if (claimRunning_ || !claimAction_) return;  // one claim at a time
  gui::parts::Click();
  claimAction_();
}

void GameModeEventInfoPanel::TapClaimPopupDimmer() {
  // A reward that is still to be claimed cannot be dismissed; the icon shakes to show where to
  // tap. A popup opened for reading simply closes.
  if (claimable_) {
    gui::parts::Sound("error", true);
    // Ends a shake still in progress so that quick taps do not stack. The two yoyo loops go up to
    // 1.05 and back.
    shake_.Kill(true);
    shake_ = ui::TweenScale(ui::Rt(claimIcon_->gameObject()), {1.05f, 1.05f}, 0.25f).SetLoops(2, tw::LoopType::Yoyo);
    return;
  }
  CloseClaimPopup();
}

// Asks for the reward, and only then grants it, marks it claimed and refreshes the panel. The
// action counts rewards from 1, so index 0 is sent as 1.
platform::task::Task<void> GameModeEventInfoPanel::ClaimGameModeEventReward(int32_t i, std::string id) {
  auto* f = flow_ ? flow_() : nullptr;
  if (!f || claimRunning_) co_return;
  // Set before the wait and cleared after it, so neither another tap nor a direct call can send a
  // second claim meanwhile.
  claimRunning_ = true;
  claimIcon_->SetInteractable(false);
  std::weak_ptr<bool> alive = alive_;
  const nlohmann::json reply = co_await f->actions().GameModeEventCollectChallengeReward(id, i + 1);
  if (alive.expired()) co_return;
  claimRunning_ = false;
  claimIcon_->SetInteractable(true);
  auto* u = Run(id);
  auto* e = Event(id);
  // Anything but an object counts as a refusal. Nothing is marked, and the popup keeps its action,
  // so the player can tap again.
  if (!reply.is_object() || !u || !e) {
    platform::log::Warn("events: the claim of reward {} of \"{}\" got no reward; the claim stays open", i + 1, id);
    co_return;
  }
  if (auto* grant = core::Service<core::RewardGrantServices>::Get())
    grant->ParseRewards(reply, "Game Mode Event Reward Claim", EventNameUnLocalizedText, false, false, false);
  const size_t n = RunRewards(*u, *e).size();
  // Asks for room for all rewards and for all flags already stored, whichever is more: with 5
  // rewards and 3 stored flags, 5 are asked for. No earlier flag is cut off.
  auto flags = ClaimFlags(*u, std::max(n, u->eventRewardsClaimStates ? u->eventRewardsClaimStates->size() : 0));
  if (static_cast<size_t>(i) < flags.size()) flags[static_cast<size_t>(i)] = true;
  u->eventRewardsClaimStates = flags;
  // Claiming the last reward ends the run: with 5 flags that is index 4. The counts are kept, so
  // the next opening shows the results beside the join buttons.
  if (static_cast<size_t>(i) + 1 == flags.size()) {
    u->currentState = static_cast<int32_t>(EventStates::Waiting);
    LogEvent("game_mode_ended", {{"game_mode_name", EventNameUnLocalizedText},
                                 {"entry_type", EntryTypeName(u->entryType)},
                                 {"game_mode_match_order", u->winCount},
                                 {"game_mode_match_count", u->winCount + u->lossCount}});
  }
  CloseClaimPopup();
  // The flag must be stored by now, or the refresh would find the same reward unclaimed and open
  // its popup again. A run still in play gets its battle button back here.
  OpenGameModeEventInfoPanel(id, true, true);
}

// Stops the timer and the claim at once, then slides the panel out. The open flag falls
// immediately, while the canvas stays active until the slide is done.
void GameModeEventInfoPanel::CloseGameModeEventInfoPanel() {
  gui::parts::Sound("ui_transition_down");
  CancelInvoke("EventTimer");
  CloseClaimPopup();
  Ref<GameModeEventInfoPanel> self(this);
  ui::TweenFade(*dimmer_, 0, 0.15f);
  // The swipe returns only at the end of the slide, so the menu cannot be moved while the panel is
  // still on screen.
  ui::TweenAnchorPos(*panel_, {0, -kChallengePanelHeight}, 0.18f).SetEase(tw::Ease::OutCubic).OnComplete([self] {
    if (!self) return;
    if (self->hooks_.enableMainMenuSwipe) self->hooks_.enableMainMenuSwipe(true);
    self->canvas_->SetActive(false);
  });
  isEventPanelCurrentlyOpened = false;
}

// Brings the panel back after a match, without the slide. No id, or the random event, which has no
// challenge panel, does nothing.
void GameModeEventInfoPanel::OpenAfterMatch(const std::string& lastId) {
  if (lastId.empty() || lastId == kRandomKravoId) return;
  if (!Event(lastId)) {
    platform::log::Info("events: the event \"{}\" of the last match has ended; the events page stays as it is", lastId);
    return;
  }
  OpenGameModeEventInfoPanel(lastId, false, true);
}

// ---- What the screen shows ----

GameModeEventInfoPanel::JoinButtons GameModeEventInfoPanel::joinButtons() const {
  JoinButtons b;
  // These are the buttons' own flags, so they tell which entries were chosen even while the
  // waiting screen around them is hidden.
  b.freeTicket = freeTicket_->gameObject().activeSelf();
  b.freePremium = freePremium_->gameObject().activeSelf();
  b.gem = gem_->gameObject().activeSelf();
  b.pass = pass_->gameObject().activeSelf();
  b.gemAffordable = gemAffordable_;
  return b;
}
float GameModeEventInfoPanel::fill() const { return fill_->fillAmount(); }
int GameModeEventInfoPanel::shownPoints() const {
  int n = 0;
  // Points are hidden and not removed, so the size of the list could be larger than the number
  // shown.
  for (const auto& p : points_) n += p.root->activeSelf() ? 1 : 0;
  return n;
}
bool GameModeEventInfoPanel::pointClaimed(int i) const {
  // An index with no point, negative ones included, answers false, so callers need not ask for the
  // count first.
  return i >= 0 && i < static_cast<int>(points_.size()) && points_[static_cast<size_t>(i)].claimedTick->activeSelf();
}
bool GameModeEventInfoPanel::pointTipFrame(int i) const {
  return i >= 0 && i < static_cast<int>(points_.size()) && points_[static_cast<size_t>(i)].tipFrame->gameObject().activeSelf();
}
// Besides reporting the view, this decides whether the battle button may be enabled, so a claim
// has to be closed before a match can start.
bool GameModeEventInfoPanel::claimPopupOpen() const { return claimPopup_ && claimPopup_->activeSelf(); }
bool GameModeEventInfoPanel::battleInteractable() const { return battle_ && battle_->interactable(); }

}  // namespace menu::liveops
