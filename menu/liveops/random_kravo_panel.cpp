/*
 * Builds and drives the panel of an event in which the player pays gems to join, drafts a deck
 * card by card, plays matches and claims rewards for wins. The player's run record holds the
 * state, and `OpenRandomKravoInfoPanel` turns it into widgets: join button, draft zone, or strip
 * with battle buttons. Each server action is a coroutine that locks its buttons, waits for the
 * reply, checks that the manager still exists, changes the record and redraws. `Build` must come
 * first, since the other methods use its widgets without testing most of them. `eventId_`, set at
 * opening, selects both the lobby's and the player's record.
 */
#include "menu/liveops/random_kravo_panel.h"

#include "menu/liveops/random_kravo_parts.h"

#include <algorithm>
#include <optional>

#include <fmt/format.h>

#include "backend/lobby/resource_manager.h"
#include "battle/screen/battle_art.h"
#include "client/connection_manager.h"
#include "client/quit_popup.h"
#include "gui/screen_parts.h"
#include "core/assets/addressable_handler.h"
#include "core/assets/localization.h"
#include "core/emoji_list.h"
#include "core/services/analytics.h"
#include "core/services/player_actions.h"
#include "core/services/rewards.h"
#include "core/service.h"
#include "core/user.h"
#include "platform/base/log.h"
#include "platform/engine/ref.h"
#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"
#include "platform/tween/runner.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/material.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tweens.h"
#include "platform/ui/widgets.h"

namespace menu::liveops {

using meta::liveops::ClaimableRewardCount;
using meta::liveops::DraftSlot;
using meta::liveops::GameModeEventRandomKravoData;
using meta::liveops::GameModeEventRandomKravoPool;
using meta::liveops::IsRunOver;
using meta::liveops::LookOf;
using meta::liveops::NewRun;
using meta::liveops::OfferCount;
using meta::liveops::Offers;
using meta::liveops::PreviewOf;
using meta::liveops::RandomKravoEventUserData;
using meta::liveops::ReadPool;
using meta::liveops::ResetRun;
using meta::liveops::RewardLook;
using meta::liveops::RewardPreview;
using meta::liveops::RunRewards;
using meta::liveops::SnapEntry;
using meta::liveops::kDeckComplete;
using meta::liveops::kEmptyCard;
using meta::liveops::kRandomKravoEventId;
using meta::liveops::kRandomKravoMaxLosses;
using meta::liveops::kRandomKravoUnitSlots;

namespace ui = platform::ui;
using nlohmann::json;
using platform::Color;
using platform::Vector2;

using namespace kravo_parts;

namespace {

// Serves as the panel's height and as its closed offset: moved down by its own height, the panel
// stands one full length below its open place.
constexpr float kPanelHeight = 1760;
constexpr const char* kSource = "Game Mode Event Random Kravo";

}  // namespace

// ---- building ----

RandomKravoManager::RandomKravoManager() = default;
RandomKravoManager::~RandomKravoManager() = default;

// Searches the scene at every call instead of keeping a pointer, so callers in a frequent path
// should hold on to the result.
RandomKravoManager* RandomKravoManager::Instance() {
  return platform::engine::Object::FindFirstObjectOfType<RandomKravoManager>();
}

// Creates the widgets once, hidden, and connects them. The surrender and not-enough-gems panels
// hang under the root rather than the sliding panel, so the slide does not move them.
void RandomKravoManager::Build(ui::RectTransform& parent, FlowSource flow, RandomKravoHooks hooks) {
  flow_ = std::move(flow);
  hooks_ = std::move(hooks);
  auto& root = Rect("RandomKravoPanel", parent, {0, 0});
  root.Stretch();
  root_ = &root.gameObject();
  dimmer_ = Img("Dimmer", root, {0, 0}, {}, {0, 0, 0, 0}, true);
  dimmer_->rectTransform().Stretch();
  dimmerButton_ = dimmer_->gameObject().AddComponent<ui::Button>();
  dimmerButton_->onClick.AddListener([this] { CloseRandomKravoInfoPanel(); });
  // Escape closes the panel as its dimmer does.
  root_->AddComponent<client::BackKeyCloses>()->close = [this] { CloseRandomKravoInfoPanel(); };

  panelHeight_ = kPanelHeight;
  auto& panel = *&Img("Panel", root, {1000, kPanelHeight}, {0, -kPanelHeight}, kPanelColour, true)->rectTransform();
  panel_ = &panel.gameObject();
  if (hooks_.fitSliderPanel) {
    hooks_.fitSliderPanel(panel);
    panel.SetAnchoredPosition({0, -kPanelHeight});  // closed until the first opening
  }
  header_ = Img("Header", panel, {1000, 180}, {0, 790}, {0.28f, 0.18f, 0.45f, 1});
  eventName_ = Txt("EventName", header_->rectTransform(), "", 56, {760, 120});
  close_ = Btn("CloseButton", panel, {110, 110}, {430, 790}, {0.8f, 0.25f, 0.25f, 1}, "X", kLabelSize);
  close_->onClick.AddListener([this] { CloseRandomKravoInfoPanel(); });
  info_ = Btn("InfoButton", panel, {110, 110}, {-430, 790}, kYellow, "i", kLabelSize);
  battle::screen::DrawAsMark(*info_, battle::screen::MenuMark::Info);
  info_->onClick.AddListener([this] {
    if (hooks_.openRules) hooks_.openRules(eventId_);
  });
  // Without a rules hook the button would do nothing, so it is hidden.
  Show(info_, static_cast<bool>(hooks_.openRules));

  auto& status = Rect("MatchStatus", panel, {960, 100}, {0, 630});
  matchStatus_ = &status.gameObject();
  winCount_ = Txt("WinCount", status, "0", 50, {400, 100}, {-250, 0});
  // A loss is a red disc with a cross.
  for (int i = 0; i < kRandomKravoMaxLosses; ++i) {
    // The discs stand 90 apart from x = 150, so the second is at 240. The opening routine decides
    // how many show.
    auto* loss = Img("Loss" + std::to_string(i), status, {70, 70}, {150.0f + 90.0f * static_cast<float>(i), 0},
                     {0.9f, 0.2f, 0.2f, 1});
    Txt("Cross", loss->rectTransform(), "X", 44, {70, 70}, {0, 0});
    lossIcons_[static_cast<size_t>(i)] = &loss->gameObject();
  }

  auto& deck = Rect("Deck", panel, {1000, 240}, {0, 430});
  // Centred in the panel, the whole row inside it even at a pick's full size.
  constexpr float kDeckCardWidth = 160, kDeckPitch = 166;
  // Centres the row around x = 0. With six cards, for example, the first stands at 166 * (0 - 2.5)
  // = -415 and the last at 415. Position 0 is the hero; the units follow.
  for (int i = 0; i < kDeckCards; ++i) {
    auto card = std::make_unique<RandomKravoDeckCard>();
    const float x = kDeckPitch * (static_cast<float>(i) - static_cast<float>(kDeckCards - 1) / 2);
    card->Build(deck, "DeckCard" + std::to_string(i), {kDeckCardWidth, 230}, {x, 0});
    card->rect->SetLocalScale({0.9f, 0.9f});  // where a pick's bounce ends
    deckCards_.push_back(std::move(card));
  }

  auto& zone = Rect("DraftZone", panel, {1000, 520}, {0, 60});
  draftZone_ = &zone.gameObject();
  Txt("Title", zone, "PICK ONE", 44, {600, 60}, {0, 230});
  for (int j = 0; j < kDraftCards; ++j) {
    auto card = std::make_unique<RandomKravoDraftCard>();
    // Cards stand at x = -310, 0 and 310 for indices 0, 1 and 2.
    card->Build(zone, "DraftCard" + std::to_string(j), {-310.0f + 310.0f * static_cast<float>(j), 20});
    draftCards_.push_back(std::move(card));
  }

  // In the draft zone's place: the two never show together.
  auto* stripImage = Img("Strip", panel, {960, 300}, {0, 60}, {0, 0, 0, 0.25f}, true);
  stripObject_ = &stripImage->gameObject();
  auto& viewport = Rect("Viewport", stripImage->rectTransform(), {0, 0});
  viewport.Stretch();
  // The mask takes its shape from the white image added next; the flag keeps that image from being
  // drawn while it still clips the strip.
  viewport.gameObject().AddComponent<ui::Mask>()->showMaskGraphic = false;
  viewport.gameObject().AddComponent<ui::Image>()->SetColor({1, 1, 1, 1});
  stripContent_ = &Rect("Content", viewport, {kStripEntries * kEntryPitch, 280});
  // Anchored and pivoted at the left middle, so x = 0 means left edge on left edge. The arithmetic
  // in `SnapScrollToReward` depends on this.
  stripContent_->SetAnchors({0, 0.5f}, {0, 0.5f});
  stripContent_->SetPivot({0, 0.5f});
  strip_ = stripObject_->AddComponent<ui::ScrollRect>();
  strip_->content = stripContent_;
  strip_->viewport = &viewport;
  strip_->vertical = false;
  strip_->movementType = ui::ScrollRect::MovementType::Clamped;
  for (int r = 0; r < kStripEntries; ++r) {
    // Held by pointer, so an entry keeps its address when the vector grows. The claim listener set
    // in `SetRewardPreview` holds a reference to its entry and needs that.
    auto entry = std::make_unique<RandomKravoReward>();
    entry->Build(*stripContent_, r);
    rewards_.push_back(std::move(entry));
  }

  battle_ = Btn("BattleButton", panel, {420, 150}, {-230, -640}, kYellow);
  battleImage_ = battle_->gameObject().GetComponent<ui::Image>();
  battleText_ = Txt("Label", ui::Rt(battle_->gameObject()), "BATTLE", 52, {420, 150});
  battle_->onClick.AddListener([this] {
    Click();
    if (hooks_.gameModeMatchmaking) hooks_.gameModeMatchmaking(eventId_);
  });
  surrender_ = Btn("SurrenderButton", panel, {300, 130}, {260, -640}, {0.75f, 0.3f, 0.3f, 1}, "SURRENDER", kLabelSize);
  surrenderImage_ = surrender_->gameObject().GetComponent<ui::Image>();
  surrender_->onClick.AddListener([this] {
    Click();
    ToggleSurrenderPanel(true);
  });
  // Gets no listener here: `SetJoinButton` attaches one that fits the player's gems each time the
  // join state is shown.
  join_ = Btn("JoinButton", panel, {520, 160}, {0, -640}, kGreen);
  joinImage_ = join_->gameObject().GetComponent<ui::Image>();
  auto& joinRect = ui::Rt(join_->gameObject());
  joinText_ = Txt("JoinText", joinRect,
                  core::LocalizationManager::GetTextWithKeyWithDefault(core::LocalizedStringEnum::JOIN, "Join"), 52,
                  {260, 140}, {-100, 0});
  gemIcon_ = Img("GemIcon", joinRect, {70, 70}, {80, 0}, {0.4f, 0.8f, 1, 1});
  gemText_ = Txt("GemText", joinRect, "", 48, {140, 140}, {180, 0});

  // The surrender's confirmation.
  auto& confirm = Rect("SurrenderPanel", root, {0, 0});
  confirm.Stretch();
  surrenderPanel_ = &confirm.gameObject();
  surrenderDimmer_ = Img("Dimmer", confirm, {0, 0}, {}, {0, 0, 0, 0}, true);
  surrenderDimmer_->rectTransform().Stretch();
  surrenderDimmer_->gameObject().AddComponent<ui::Button>()->onClick.AddListener(
      [this] { ToggleSurrenderPanel(false); });
  auto& box = Img("Box", confirm, {820, 480}, {}, kPanelColour, true)->rectTransform();
  Txt("Text", box, "Give up this run? Its deck and results are lost.", 44, {760, 200}, {0, 100})->SetWordWrapping(true);
  surrenderYes_ = Btn("YesButton", confirm, {300, 130}, {-180, -120}, {0.75f, 0.3f, 0.3f, 1}, "YES", kLabelSize);
  surrenderYes_->onClick.AddListener([this] { platform::task::Forget(Surrender()); });
  Btn("NoButton", confirm, {300, 130}, {180, -120}, kGray, "NO", kLabelSize)->onClick.AddListener([this] {
    Click();
    ToggleSurrenderPanel(false);
  });
  Show(surrenderPanel_, false);

  // Not enough gems for the ticket: the shop's gem section.
  auto& poor = Img("NotEnoughPopup", root, {820, 460}, {}, kPanelColour, true)->rectTransform();
  notEnough_ = &poor.gameObject();
  Txt("Text", poor, "Not enough gems", 54, {760, 120}, {0, 110});
  Btn("ShopButton", poor, {320, 130}, {-180, -110}, kGreen, "SHOP", kLabelSize)->onClick.AddListener([this] {
    Click();
    // The popup is hidden separately because it would otherwise still be active under the root at
    // the next opening.
    ShowNotEnoughPopup(false);
    CloseRandomKravoInfoPanel();
    if (hooks_.goToShopGems) hooks_.goToShopGems();
  });
  Btn("CloseButton", poor, {320, 130}, {180, -110}, kGray, "CLOSE", kLabelSize)->onClick.AddListener([this] {
    Click();
    ShowNotEnoughPopup(false);
  });
  Show(notEnough_, false);
  Show(root_, false);

  // The strip's shine runs for ever, from -1 to 1.7 every 2 s.
  platform::engine::Ref<RandomKravoManager> self(this);
  // Runs while the panel is closed too; `SetClaimableShines` passes over entries that are not
  // active in the hierarchy.
  shine_ = Tweens()
               .Value<float>(-1.0f, 1.7f, 2.0f,
                             [self](float t) {
                               if (self) self->SetClaimableShines(t);
                             })
               .SetLoops(-1);
}

// Polls until the hook gives an id, then acts once. An empty id means "ask again next frame"; the
// id of another kind of match ends the polling without opening anything.
void RandomKravoManager::Update() {
  // The menu's arrival names the match just played; until then it is empty.
  if (arrivalSeen_ || !hooks_.lastGameModeMatchIDToLink) return;
  const std::string last = hooks_.lastGameModeMatchIDToLink();
  if (last.empty()) return;
  arrivalSeen_ = true;
  if (last != kRandomKravoEventId) return;
  if (hooks_.openEventsPanelAfterMatch) hooks_.openEventsPanelAfterMatch();
  // `openOnStart` makes the panel appear at once, without sound, and keeps a finished run's
  // results on view.
  OpenRandomKravoInfoPanel(kRandomKravoEventId, true, false);
}

void RandomKravoManager::OnDestroy() {
  // The pending calls go before the cards are cleared, since the draft's delayed calls index into
  // those cards.
  for (auto* t : {&fade_, &slide_, &snap_, &shine_, &snapDelay_}) t->Kill();
  for (auto& t : offerDelays_) t.Kill();
  deckCards_.clear();
  draftCards_.clear();
  rewards_.clear();
}

RandomKravoManager& BuildRandomKravo(platform::engine::Runtime& runtime, FlowSource flow, ui::RectTransform& parent,
                                     RandomKravoHooks hooks) {
  auto* manager = runtime.CreateGameObject("RandomKravoManager")->AddComponent<RandomKravoManager>();
  manager->Build(parent, std::move(flow), std::move(hooks));
  return *manager;
}

// ---- records ----

const GameModeEventRandomKravoData* RandomKravoManager::resourceCurrentEvent() const {
  auto* f = Flow();
  if (!f) return nullptr;
  const auto& events = f->lobbyApi().tables.GameModeRandomKravoEvents;
  const auto it = events.find(eventId_);
  return it == events.end() ? nullptr : &it->second;
}

// Points into the player's own map, so writing through it changes the stored run. Coroutines fetch
// it again after each wait instead of carrying it across, because the map may have changed
// meanwhile.
RandomKravoEventUserData* RandomKravoManager::userCurrentEvent() const {
  auto* user = core::User::Instance();
  if (!user) return nullptr;
  const auto it = user->RandomKravoGameModeEvents.find(eventId_);
  return it == user->RandomKravoGameModeEvents.end() ? nullptr : &it->second;
}

int32_t RandomKravoManager::ClaimableRewardCount() const {
  const auto* run = userCurrentEvent();
  return run ? meta::liveops::ClaimableRewardCount(*run) : 0;
}

// Without a run this gives 0, the same as a first reward would, so test `ClaimableRewardCount`
// where the difference matters.
int32_t RandomKravoManager::GetClaimableRewardIndex() const {
  const auto* run = userCurrentEvent();
  return run ? meta::liveops::GetClaimableRewardIndex(*run) : 0;
}

bool RandomKravoManager::isOpen() const { return root_ && root_->activeSelf(); }

bool RandomKravoManager::stripLocked() const { return strip_ && !strip_->enabled(); }
std::vector<ui::Button*> RandomKravoManager::rewardButtons() const {
  std::vector<ui::Button*> out;
  for (const auto& r : rewards_) out.push_back(r->button);
  return out;
}

// Reads wins and losses from the current record, so it has to run before that record is reset.
// With 3 wins and 1 loss the order is 3 and the count is 4. Without a run the event goes out
// lacking both.
void RandomKravoManager::LogRunEvent(const char* name, bool withResults) {
  auto* analytics = core::Service<core::AnalyticsServices>::Get(runtime());
  if (!analytics) return;
  // The properties are set again for every event (the dictionary is emptied after each).
  json properties = {{"game_mode_name", "Random Kravo"}, {"entry_type", "gem"}};
  if (const auto* run = userCurrentEvent(); withResults && run) {
    properties["game_mode_match_order"] = run->winCount;
    properties["game_mode_match_count"] = run->winCount + run->lossCount;
  }
  analytics->LogEvent(name, std::nullopt, properties, std::nullopt, std::nullopt);
}

void RandomKravoManager::ResetEventOnClient(bool sendEndRunEvent) {
  auto* run = userCurrentEvent();
  if (!run) return;
  // Logged before the reset, which would wipe the results the event reports.
  if (sendEndRunEvent) LogRunEvent("game_mode_ended", true);
  ResetRun(*run);
}

// ---- opening and closing ----

void RandomKravoManager::OpenPanel(const GameModeEventRandomKravoData& event) {
  // A lobby record without an id of its own falls back to the fixed event id, so that the look-ups
  // have a key.
  const std::string id = event.BaseData.GameModeEventID.empty() ? kRandomKravoEventId : event.BaseData.GameModeEventID;
  OpenRandomKravoInfoPanel(id, false, false);
}

// Draws everything from the run record. `openOnStart` is the return from a match: silent, without
// slide, with the strip's snap animated. `justInitialize` redraws a panel that is already open, as
// after a join or the last pick, and leaves out the sound and the slide.
void RandomKravoManager::OpenRandomKravoInfoPanel(const std::string& currentEventId, bool openOnStart,
                                                  bool justInitialize) {
  if (!openOnStart && !justInitialize) gui::parts::Sound("ui_transition_up");
  eventId_ = currentEventId;
  const auto* event = resourceCurrentEvent();
  auto* user = core::User::Instance();
  if (!event || !user) {
    platform::log::Warn("random deck: no lobby record or player for event \"{}\"; the panel stays closed",
                        currentEventId);
    return;
  }
  // The first visit creates the player's run, so the code below can rely on `run` being there.
  if (!userCurrentEvent()) user->RandomKravoGameModeEvents[eventId_] = NewRun(*event);
  auto* run = userCurrentEvent();
  // A finished run with nothing left to claim makes way for a new one. Not on the return from a
  // match, where the player should first see how the run ended.
  if (!openOnStart && IsRunOver(*run) && meta::liveops::ClaimableRewardCount(*run) == 0) ResetEventOnClient(true);

  eventName_->SetText(event->BaseData.EventName);
  const std::string disc = battle::screen::MenuMarkSprite(battle::screen::MenuMark::Badge);
  for (size_t i = 0; i < lossIcons_.size(); ++i) {
    if (!disc.empty()) lossIcons_[i]->GetComponent<ui::Image>()->SetSprite(disc);
    // With 2 losses the discs 0 and 1 show and the later ones are hidden.
    Show(lossIcons_[i], static_cast<int32_t>(i) < run->lossCount);
  }
  winCount_->SetText(std::to_string(run->winCount) + " " +
                     core::LocalizationManager::GetTextWithKeyWithDefault(core::LocalizedStringEnum::WINS, "Wins"));
  DrawDeck();
  DrawStrip();
  platform::engine::Ref<RandomKravoManager> self(this);
  // Reopening within the same frame would otherwise leave two snaps pending, the older with a
  // stale `openOnStart`.
  snapDelay_.Kill();
  // One frame on, once the strip's layout has run.
  snapDelay_ = Tweens()
                   .DelayedCall(static_cast<float>(runtime().time().unscaledDeltaTime()),
                                [self, openOnStart] {
                                  if (self) self->SnapScrollToReward(self->GetClaimableRewardIndex(), openOnStart);
                                })
                   .SetUnscaled();
  SetBattleAndSurrenderButton();
  if (auto* analytics = core::Service<core::AnalyticsClient>::Get(runtime())) {
    json tab = {{"Tab", "RandomKravo"}};
    analytics->LogPageView("GameModeEvents", &tab);
  }
  // Shrinks the cards to nothing and closes their info, so a former draft's offers are not seen
  // while `StartDraft` waits to fill each card.
  for (auto& card : draftCards_) {
    card->ToggleInfoPanel(false);
    card->card.rect->SetLocalScale({0, 0});
  }
  if (!event->BaseData.GameModeInsideAsset.empty())
    header_->SetSprite(core::AddressableHandler::GetTexture(event->BaseData.GameModeInsideAsset));

  auto shown = [](std::initializer_list<std::pair<platform::engine::GameObject*, bool>> list) {
    for (const auto& [o, on] : list) Show(o, on);
  };
  auto* battle = &battle_->gameObject();
  auto* join = &join_->gameObject();
  auto* surrender = &surrender_->gameObject();
  // The record keeps the state as a plain number; a value other than the two tested below lands in
  // the playing branch.
  const auto state = static_cast<core::EventStates>(run->currentState);
  if (state == core::EventStates::DeckSelection && DraftSlot(*run) != kDeckComplete) {
    shown({{battle, true},
           {join, false},
           {surrender, false},
           {stripObject_, false},
           {matchStatus_, false},
           {draftZone_, true}});
    // Called after the draft zone is made active, as the cards it fills lie inside it.
    StartDraft();
  } else if (state == core::EventStates::Waiting) {
    shown({{battle, false},
           {surrender, false},
           {join, true},
           {stripObject_, true},
           {matchStatus_, true},
           {draftZone_, false}});
    SetJoinButton();
    // Wins or losses in the waiting state mean a run that has ended. The texts and the strip were
    // drawn above and keep its results even when the record is reset here; the next opening then
    // offers the join button.
    if (run->winCount + run->lossCount != 0) {
      // A finished run still on record: shown without a join button this time.
      if (meta::liveops::ClaimableRewardCount(*run) == 0) ResetEventOnClient(false);
      shown({{battle, false}, {surrender, false}, {join, false}});
    }
  } else {
    // Playing (and a deck-selection record whose deck is already complete).
    shown({{battle, true},
           {join, false},
           {surrender, true},
           {stripObject_, true},
           {matchStatus_, true},
           {draftZone_, false}});
    // The last loss ends play but rewards may still wait, so the strip stays and the buttons go.
    if (IsRunOver(*run)) shown({{battle, false}, {surrender, false}, {join, false}});
  }
  if (!justInitialize) SlideIn(openOnStart);
}

// Both tweens are killed first. A closing slide still under way would otherwise reach its
// completion and hide the root that was just shown.
void RandomKravoManager::SlideIn(bool instant) {
  if (hooks_.enableMainMenuSwipe) hooks_.enableMainMenuSwipe(false);
  Show(root_, true);
  fade_.Kill();
  slide_.Kill();
  fade_ = ui::TweenFade(*dimmer_, 0.5f, instant ? 0 : kFadeSeconds);
  slide_ =
      ui::TweenAnchorPos(ui::Rt(*panel_), {0, 0}, instant ? 0 : kSlideSeconds).SetEase(platform::tween::Ease::OutCubic);
}

// The root stays active and the menu swipe stays off until the slide has finished; hiding at once
// would cut the animation short. A reopening in between kills this slide, and with it the
// completion that would hide the panel.
void RandomKravoManager::CloseRandomKravoInfoPanel() {
  gui::parts::Sound("ui_transition_down");
  fade_.Kill();
  slide_.Kill();
  fade_ = ui::TweenFade(*dimmer_, 0, kFadeSeconds);
  platform::engine::Ref<RandomKravoManager> self(this);
  slide_ = ui::TweenAnchorPos(ui::Rt(*panel_), {0, -panelHeight_}, kSlideSeconds)
               .SetEase(platform::tween::Ease::OutCubic)
               .OnComplete([self] {
                 if (!self) return;
                 if (self->hooks_.enableMainMenuSwipe) self->hooks_.enableMainMenuSwipe(true);
                 Show(self->root_, false);
               });
}

// ---- deck, strip and buttons ----

void RandomKravoManager::DrawDeck() {
  const auto* run = userCurrentEvent();
  const auto* event = resourceCurrentEvent();
  if (!run || !event) return;
  const int32_t level = event->GameModeEventCardLevelCap;
  for (int32_t i = 0; i < kDeckCards; ++i) {
    const bool isUnit = i > 0;
    std::string id = run->eventDeck.hero;
    if (isUnit) {
      const auto& units = run->eventDeck.units;
      // Card position i shows unit i - 1, because the hero takes position 0: position 3 shows
      // units[2]. A missing or short unit list gives the empty card for the rest.
      id = units && static_cast<size_t>(i - 1) < units->size() ? (*units)[static_cast<size_t>(i - 1)] : kEmptyCard;
    }
    const int32_t index = IndexOf(id, isUnit);
    // The last argument is false here and true for a fresh pick in `UseButtonAction`, so a plain
    // redraw does not present the whole deck as newly picked.
    deckCards_[static_cast<size_t>(i)]->SetDeckCard(
        [this, index, isUnit] {
          if (hooks_.openCardInfo) hooks_.openCardInfo(index, isUnit, eventId_);
        },
        index, level, isUnit, false);
  }
}

void RandomKravoManager::DrawStrip() {
  const auto* run = userCurrentEvent();
  const auto* event = resourceCurrentEvent();
  if (!run || !event) return;
  const auto& list = RunRewards(*run, *event);
  if (list.size() > rewards_.size())
    platform::log::Warn("random deck: {} rewards for {} strip entries; the rest are not shown", list.size(),
                        rewards_.size());
  for (size_t r = 0; r < rewards_.size(); ++r) {
    // Entries are reused between draws, so surplus ones are hidden: 7 rewards fill entries 0 to 6.
    // The index test must precede `SetRewardPreview`, which reads the list without a check of its
    // own.
    Show(rewards_[r]->button, r < list.size());
    if (r < list.size()) SetRewardPreview(*rewards_[r], static_cast<int32_t>(r));
  }
  // Cuts the scroll area to the entries in use, so scrolling ends at the last reward and not in
  // empty space.
  stripContent_->SetSizeDelta({static_cast<float>(std::min(list.size(), rewards_.size())) * kEntryPitch, 280});
}

// Redraws one entry in three steps: undo the former look, draw the reward, then set colours and
// button by whether it is claimed, claimable or out of reach. `rewardIndex` must lie within the
// run's reward list.
void RandomKravoManager::SetRewardPreview(RandomKravoReward& e, int32_t rewardIndex) {
  const auto* run = userCurrentEvent();
  const auto* event = resourceCurrentEvent();
  if (!run || !event) return;
  const auto& reward = RunRewards(*run, *event)[static_cast<size_t>(rewardIndex)];
  Show(e.amountText, false);
  Show(e.emoji, false);
  // The label is the wins needed: index 0 takes one win, index 4 takes five.
  e.winText->SetText(std::to_string(rewardIndex + 1) + " " +
                     core::LocalizationManager::GetTextWithKeyWithDefault(core::LocalizedStringEnum::WINS, "Wins"));
  e.icon->rectTransform().SetLocalScale({1, 1});
  e.icon->rectTransform().SetAnchoredPosition({0, 10});
  const RewardPreview preview = PreviewOf(reward);
  auto* hub = backend::lobby::ResourceManager::Instance();
  // Decides three things below: which icon is set, whether it shows, and whether tapping the
  // unreached entry opens the chest information.
  bool chestKnown = false;
  switch (preview.icon) {
    case RewardPreview::Icon::Gold:
    case RewardPreview::Icon::Gem:
      SetIcon(
          *e.icon,
          backend::lobby::ResourceManager::ReturnCurrencyIcon(preview.icon == RewardPreview::Icon::Gold, reward.amount),
          preview.icon == RewardPreview::Icon::Gold ? "gold" : "gems",
          preview.icon == RewardPreview::Icon::Gold ? kYellow : Color{0.4f, 0.8f, 1, 1});
      break;
    case RewardPreview::Icon::Chest:
      // An unknown chest shows no icon and opens no chest information.
      chestKnown = hub && reward.chestId && hub->HasChest(*reward.chestId);
      if (chestKnown) {
        SetIcon(*e.icon, hub->GetChestById(*reward.chestId).chestIcon, *reward.chestId, {0.8f, 0.55f, 0.25f, 1});
        e.icon->rectTransform().SetAnchoredPosition({0, 12});
      }
      break;
    case RewardPreview::Icon::Card: {
      // The card's own picture; its kind's where the reward names no card the art knows.
      const bool hero = static_cast<core::GenericRewardType>(reward.rewardType) == core::GenericRewardType::Hero;
      SetIcon(*e.icon, "", reward.cardId.empty() ? (hero ? "generic_hero" : "generic_unit") : reward.cardId,
              {0.6f, 0.6f, 0.75f, 1});
      e.icon->rectTransform().SetAnchoredPosition({0, 12});
      break;
    }
    case RewardPreview::Icon::None:
      break;
  }
  // An icon shows for each kind except none, and for a chest only when the chest was found.
  // Otherwise the picture of the entry's former reward would stay in view.
  Show(e.icon, preview.icon != RewardPreview::Icon::None && (preview.icon != RewardPreview::Icon::Chest || chestKnown));
  e.icon->rectTransform().SetLocalScale({preview.iconScale, preview.iconScale});
  if (preview.amountText) {
    // Small capitals: the letters upper case, a size smaller.
    std::string amount = *preview.amountText;
    // An amount of "x5" becomes "<size=28>X</size>5"; text that does not begin with a lower-case x
    // passes unchanged.
    if (preview.smallCaps && !amount.empty() && amount[0] == 'x') amount = "<size=28>X</size>" + amount.substr(1);
    e.amountText->SetText(amount);
    Show(e.amountText, true);
  }
  if (preview.emojiIndex) {
    const int32_t index = *preview.emojiIndex;
    // An index outside the emoji table draws a question mark instead of reading past its end.
    e.emoji->SetText(index >= 0 && static_cast<size_t>(index) < core::kEmojiCards.size()
                         ? std::string(core::kEmojiCards[static_cast<size_t>(index)].face)
                         : std::string("?"));
    Show(e.emoji, true);
  }
  // The strip is redrawn at each opening and claim; the set lets an index be logged once instead
  // of each time.
  if (!preview.known && unknownRewardsLogged_.insert(rewardIndex).second)
    platform::log::Warn("random deck: reward {} has the type {}, which the strip does not draw; its entry stays empty",
                        rewardIndex, reward.rewardType);

  // Listeners add up across redraws. Without this, an entry drawn twice while claimable would send
  // two claims for one tap.
  e.button->onClick.RemoveAllListeners();
  // Undoes the switch-off of a claimed entry, as the same entry may later belong to a new run.
  e.amountText->SetEnabled(true);
  switch (LookOf(*run, rewardIndex)) {
    case RewardLook::Claimed:
      Show(e.claimable, false);
      e.winText->SetColor(kGrayText);
      e.amountText->SetEnabled(false);
      Show(e.tick, true);
      e.background->SetSharedMaterial(Grey());
      e.icon->SetSharedMaterial(Grey());
      e.ToggleRewardButton(false);
      break;
    case RewardLook::NotReached:
      Show(e.claimable, false);
      e.winText->SetColor(Color::white());
      Show(e.tick, false);
      // A null material gives the image back its default one, undoing the grey of a claimed entry.
      e.background->SetSharedMaterial(nullptr);
      e.icon->SetSharedMaterial(nullptr);
      e.ToggleRewardButton(false);
      if (preview.icon == RewardPreview::Icon::Chest && chestKnown) {
        // Rewards out of reach cannot be tapped, except a known chest, which the player may look
        // into beforehand.
        e.ToggleRewardButton(true);
        const std::string chest = *reward.chestId;
        e.button->onClick.AddListener([this, chest] { ShowChestInfo(chest); });
      }
      break;
    case RewardLook::Claimable:
      Show(e.claimable, true);
      e.winText->SetColor(kGreenText);
      Show(e.tick, false);
      e.background->SetSharedMaterial(nullptr);
      e.icon->SetSharedMaterial(nullptr);
      e.ToggleRewardButton(true);
      e.button->onClick.AddListener([this, &e, rewardIndex] {
        // Switched off before the request starts, so a second tap cannot claim the same reward
        // again while the reply is pending.
        e.ToggleRewardButton(false);
        platform::task::Forget(GameModeEventRandomKravoClaimReward(rewardIndex));
      });
      break;
  }
}

void RandomKravoManager::SetClaimableShines(float t) {
  for (auto& r : rewards_)
    if (r && r->button->gameObject().activeInHierarchy()) r->SetClaimableShine(t);
}

// Brings the given entry to the middle and locks scrolling while rewards are unclaimed, so the
// next claim stays in view. Dragging is released once nothing is left to claim.
void RandomKravoManager::SnapScrollToReward(int32_t entry, bool playAnim) {
  // Counts by each button's own active flag, which `DrawStrip` sets, so the count holds even while
  // the panel itself is hidden.
  const int32_t shown = std::count_if(rewards_.begin(), rewards_.end(),
                                      [](const auto& r) { return r->button->gameObject().activeSelf(); });
  const int32_t target = SnapEntry(entry, shown);
  strip_->SetEnabled(false);
  snap_.Kill();
  auto finish = [this] {
    if (ClaimableRewardCount() == 0) strip_->SetEnabled(true);
  };
  // A negative target means there is nothing to centre; the lock is still settled before
  // returning.
  if (target < 0) return finish();
  // The content's left edge sits at the viewport's left edge; put the target's
  // centre in the middle, within the content's ends.
  const float viewWidth = strip_->viewport ? strip_->viewport->rect().width : 960;
  const float contentWidth = stripContent_->sizeDelta().x;
  const float centre = (static_cast<float>(target) + 0.5f) * kEntryPitch;
  // With a view of 960 and a content of 2000, a centre at 700 gives 480 - 700 = -220. A centre at
  // 100 gives 380, clamped to 0, and the far end stops at 960 - 2000 = -1040. Content narrower
  // than the view makes both bounds 0, so it stays at the left.
  const float x = std::clamp(viewWidth * 0.5f - centre, std::min(0.0f, viewWidth - contentWidth), 0.0f);
  platform::engine::Ref<RandomKravoManager> self(this);
  // A duration of 0 places the strip without visible movement and still goes through the
  // completion, so the lock is settled in one place.
  snap_ = ui::TweenAnchorPos(*stripContent_, {x, 0}, playAnim ? 0.2f : 0)
              .SetEase(platform::tween::Ease::OutBack)
              .OnComplete([self, finish] {
                if (self) finish();
              });
}

void RandomKravoManager::ShowChestInfo(const std::string& chestId) {
  Click();
  auto* hub = backend::lobby::ResourceManager::Instance();
  // The chest is checked again at the tap, as the tables may have changed since the strip was
  // drawn.
  if (!hub || !hub->HasChest(chestId)) return;
  if (hooks_.showChestInfo) hooks_.showChestInfo(hub->GetChestById(chestId));
}

void RandomKravoManager::ToggleRandomKravoBattleButton(bool active) {
  if (battle_) battle_->SetEnabled(active);
}

// Sets two independent switches. The component is enabled by the server's condition: a flow
// exists, no maintenance is coming and the mode is configured. Being interactable depends on the
// run. The battle button needs both.
void RandomKravoManager::SetBattleAndSurrenderButton() {
  auto* f = Flow();
  ToggleRandomKravoBattleButton(f && !f->recoveryFlow().BeforeMaintenance && f->menuFlow().randomKravoActiveConfig);
  const auto* run = userCurrentEvent();
  // Rewards must be claimed before the next match or a surrender. With one reward open both
  // buttons are grey; after its claim this is called again and frees them.
  SetBattleAndSurrenderButtonInteractableAndColor(
      run && run->currentState == static_cast<int32_t>(core::EventStates::Playing) && ClaimableRewardCount() == 0);
}

void RandomKravoManager::SetBattleAndSurrenderButtonInteractableAndColor(bool interactable) {
  battle_->SetInteractable(interactable);
  surrender_->SetInteractable(interactable);
  battleImage_->SetColor(interactable ? kYellow : kGray);
  battleText_->SetColor(interactable ? Color::white() : kGrayText);
  surrenderImage_->SetSharedMaterial(interactable ? nullptr : Grey());
}

// Colours the button by whether the player can pay and gives it the fitting action. Exactly enough
// counts as enough: 100 gems for a ticket of 100 joins, 99 opens the popup.
void RandomKravoManager::SetJoinButton() {
  const auto* event = resourceCurrentEvent();
  auto* user = core::User::Instance();
  if (!event || !user) return;
  gemText_->SetText(std::to_string(event->TicketGemValue));
  SetIcon(*gemIcon_, "", "gems", {0.4f, 0.8f, 1, 1});
  const bool poor = user->Gem < event->TicketGemValue;
  joinImage_->SetColor(poor ? kGray : kGreen);
  joinText_->SetColor(poor ? kGrayText : Color::white());
  gemText_->SetColor(poor ? kGrayText : Color::white());
  gemIcon_->SetSharedMaterial(poor ? Grey() : nullptr);
  // Called at each opening in the join state; without clearing, one tap would run the actions of
  // earlier openings too.
  join_->onClick.RemoveAllListeners();
  if (poor) {
    join_->onClick.AddListener([this] { ShowNotEnoughPopup(true); });
  } else {
    join_->onClick.AddListener([this] { platform::task::Forget(JoinEventAndReceiveDraftPool()); });
  }
}

void RandomKravoManager::ShowNotEnoughPopup(bool shown) {
  Show(notEnough_, shown);
  if (!shown) return;
  auto& r = ui::Rt(*notEnough_);
  r.SetLocalScale({0.8f, 0.8f});
  ui::TweenScale(r, {1, 1}, 0.2f).SetEase(platform::tween::Ease::OutBack);
  Click();
}

// Locks the ways out of the panel and the surrender while a claim is pending. Each call with false
// needs one with true on every path, or the panel could no longer be closed by its buttons.
void RandomKravoManager::ButtonsEnableInteractable(bool interactable) {
  close_->SetInteractable(interactable);
  dimmerButton_->SetInteractable(interactable);
  surrender_->SetInteractable(interactable);
}

// ---- join and draft ----

platform::task::Task<void> RandomKravoManager::JoinEventAndReceiveDraftPool() {
  Click();
  join_->SetInteractable(false);
  platform::engine::Ref<RandomKravoManager> self(this);
  json reply;
  // (A co_await inside a conditional expression miscompiles here: plain statements only.)
  if (auto* f = Flow()) reply = co_await f->actions().GameModeEventRandomKravoJoin();
  // The manager may be destroyed during the wait. This test has to come before any member is
  // touched, here and in the other coroutines.
  if (!self) co_return;
  join_->SetInteractable(true);
  auto* run = userCurrentEvent();
  const auto* event = resourceCurrentEvent();
  if (reply.is_null() || !run || !event) co_return;
  if (!reply.contains("pool")) platform::log::Warn("random deck: the join's answer has no \"pool\"; no offers to draw");
  run->randomKravoPool = ReadPool(reply).value_or(GameModeEventRandomKravoPool{});
  // Set before the redraw below, which reads the state and on deck selection shows the draft zone
  // and starts the draft.
  run->currentState = static_cast<int32_t>(core::EventStates::DeckSelection);
  LogRunEvent("game_mode_entry", false);
  if (auto* economy = core::Service<core::EconomyServices>::Get(runtime()))
    economy->SpendGem(event->TicketGemValue, kSource, "Ticket Gem Spent");
  // Redraws in place: the panel is already open, so neither sound nor slide is wanted.
  OpenRandomKravoInfoPanel(eventId_, false, true);
  if (eventStatusRefresher_) eventStatusRefresher_();
}

void RandomKravoManager::ToggleDraftCardButtons(bool active) {
  for (auto& card : draftCards_) card->ToggleCardButtons(active);
}

void RandomKravoManager::CloseOfferInfoPanels() {
  for (auto& card : draftCards_) card->ToggleInfoPanel(false);
}

// Lays out the offers for the next free slot: -1 stands for the hero, 0 and up for the units. The
// slot comes from the deck itself, so a draft broken off halfway goes on where it stopped.
void RandomKravoManager::StartDraft() {
  const auto* run = userCurrentEvent();
  const auto* event = resourceCurrentEvent();
  if (!run || !event) return;
  draftSlot_ = DraftSlot(*run);
  // Delayed calls of an earlier slot would otherwise fill the cards with offers that no longer
  // apply.
  for (auto& t : offerDelays_) t.Kill();
  offerDelays_.clear();
  ToggleDraftCardButtons(false);
  if (draftSlot_ == kDeckComplete) return;
  const bool isUnit = draftSlot_ != -1;
  const auto& offers = Offers(run->randomKravoPool, draftSlot_);
  drawnOffers_ = OfferCount(run->randomKravoPool, draftSlot_, kDraftCards);
  if (drawnOffers_ < kDraftCards)
    platform::log::Warn("random deck: {} offers for slot {} ({} cards); the other cards stay empty", drawnOffers_,
                        draftSlot_, kDraftCards);
  for (int32_t j = drawnOffers_; j < kDraftCards; ++j) Show(draftCards_[static_cast<size_t>(j)]->card.button, false);
  const int32_t level = event->GameModeEventCardLevelCap;
  // Copied for the callbacks, so a pick is sent for the slot its card was drawn for even if
  // `draftSlot_` has moved on.
  const int32_t slot = draftSlot_;
  platform::engine::Ref<RandomKravoManager> self(this);
  for (int32_t j = 0; j < drawnOffers_; ++j) {
    const int32_t index = IndexOf((*offers)[static_cast<size_t>(j)], isUnit);
    const bool last = j + 1 == drawnOffers_;
    offerDelays_.push_back(Tweens()
                               .DelayedCall(0.1f * static_cast<float>(j + 1),
                                            [self, j, index, level, isUnit, slot, last] {
                                              if (!self) return;
                                              auto* card = self->draftCards_[static_cast<size_t>(j)].get();
                                              card->SetDraftCard(
                                                  [self, card] {
                                                    if (!self) return;
                                                    // Closes the other cards' info first, so at most one
                                                    // is open at a time.
                                                    self->CloseOfferInfoPanels();
                                                    card->ToggleInfoPanel(true);
                                                  },
                                                  [self, slot, j] {
                                                    if (self) platform::task::Forget(self->UseButtonAction(slot, j));
                                                  },
                                                  [self, index, isUnit] {
                                                    if (self && self->hooks_.openCardInfo)
                                                      self->hooks_.openCardInfo(index, isUnit, self->eventId_);
                                                  },
                                                  index, level, isUnit);
                                              // Each card stays locked as it appears, and the last
                                              // one unlocks them together. Picking early would
                                              // start the next slot while cards of this one are
                                              // still due.
                                              card->ToggleCardButtons(false);
                                              if (last) self->ToggleDraftCardButtons(true);
                                            })
                               .SetUnscaled());
  }
}

// Sends one pick and, when accepted, writes it into the deck. `deckIndex` is -1 for the hero or
// the unit's slot, `selectionIndex` the offer's place among the cards. The last pick moves the run
// to playing; the others lead to the next slot.
platform::task::Task<void> RandomKravoManager::UseButtonAction(int32_t deckIndex, int32_t selectionIndex) {
  ToggleDraftCardButtons(false);
  platform::engine::Ref<RandomKravoManager> self(this);
  json reply;
  if (auto* f = Flow())
    reply = co_await f->actions().GameModeEventRandomKravoDeckSelection(deckIndex == -1, deckIndex, selectionIndex);
  if (!self) co_return;
  auto* run = userCurrentEvent();
  const auto* event = resourceCurrentEvent();
  // Position in the row is `deckIndex` + 1, so `deckIndex` + 2 is the number of cards then filled.
  // With a row of six, unit slot 4 is the last. Its reply needs no pool, since no offers follow.
  const bool lastSlot = deckIndex + 2 == kDeckCards;
  std::optional<GameModeEventRandomKravoPool> pool;
  if (!reply.is_null() && !lastSlot) pool = ReadPool(reply);
  // A reply without "pool" is a failed pick, like no reply: the deck stays.
  const bool failed = reply.is_null() || !run || !event || (!lastSlot && !pool);
  if (failed) {
    if (!reply.is_null()) platform::log::Warn("random deck: the pick's answer has no \"pool\"; the pick is not taken");
    // Unlocks the cards so that the player can choose again once the error popup is gone.
    ToggleDraftCardButtons(true);
    if (auto* flow = Flow())
      flow->OpenErrorPopUpWithPredefinedAction(core::ErrorTypes::ConnectionError,
                                               core::PredefinedActionTypes::ErrorRelog, false, false);
    co_return;
  }
  // Stored before the pick is looked up, so the chosen card is read from the pool of the reply. On
  // the last slot the pool already held is used.
  if (pool) run->randomKravoPool = std::move(*pool);
  const auto& offers = Offers(run->randomKravoPool, deckIndex);
  // The index is checked against the offers now on record, which the reply may just have replaced,
  // so it need not still be in range.
  if (!offers || selectionIndex < 0 || static_cast<size_t>(selectionIndex) >= offers->size()) {
    platform::log::Warn("random deck: pick {} of slot {} is not among the offers; the deck stays", selectionIndex,
                        deckIndex);
    ToggleDraftCardButtons(true);
    co_return;
  }
  const std::string picked = (*offers)[static_cast<size_t>(selectionIndex)];
  if (deckIndex == -1) {
    run->eventDeck.hero = picked;
  } else {
    // The unit list may be absent or short. It is filled up with empty cards first, so the write
    // at `deckIndex` stays within it and later slots still read as free.
    if (!run->eventDeck.units) run->eventDeck.units = std::vector<std::string>(kRandomKravoUnitSlots, kEmptyCard);
    auto& units = *run->eventDeck.units;
    if (units.size() < static_cast<size_t>(kRandomKravoUnitSlots)) units.resize(kRandomKravoUnitSlots, kEmptyCard);
    units[static_cast<size_t>(deckIndex)] = picked;
  }
  const bool isUnit = deckIndex != -1;
  const int32_t index = IndexOf(picked, isUnit);
  deckCards_[static_cast<size_t>(deckIndex + 1)]->SetDeckCard(
      [this, index, isUnit] {
        if (hooks_.openCardInfo) hooks_.openCardInfo(index, isUnit, eventId_);
      },
      index, event->GameModeEventCardLevelCap, isUnit, true);
  for (auto& card : draftCards_) {
    card->ToggleInfoPanel(false);
    ui::TweenScale(*card->card.rect, {0, 0}, 0.1f);
  }
  if (lastSlot) {
    // The state must change before the redraw, which would otherwise not be guided to the strip
    // and the battle button by the record.
    run->currentState = static_cast<int32_t>(core::EventStates::Playing);
    OpenRandomKravoInfoPanel(eventId_, false, true);
    if (eventStatusRefresher_) eventStatusRefresher_();
  } else {
    // The deck now holds the pick, so the slot worked out there is the next one.
    StartDraft();
  }
}

// ---- claims and surrender ----

platform::task::Task<void> RandomKravoManager::GameModeEventRandomKravoClaimReward(int32_t rewardIndex) {
  Click();
  ButtonsEnableInteractable(false);
  // An index outside the strip gives a null entry; the request is still sent, only without a
  // button to lock.
  auto* entry = rewardIndex >= 0 && static_cast<size_t>(rewardIndex) < rewards_.size()
                    ? rewards_[static_cast<size_t>(rewardIndex)].get()
                    : nullptr;
  if (entry) entry->ToggleRewardButton(false);
  platform::engine::Ref<RandomKravoManager> self(this);
  json reply;
  if (auto* f = Flow()) reply = co_await f->actions().GameModeEventRandomKravoClaimReward(rewardIndex);
  if (!self) co_return;
  auto* run = userCurrentEvent();
  if (reply.is_null() || !run) {
    // A failed claim leaves the record alone, so the entry must be given back its button for
    // another try.
    if (entry) entry->ToggleRewardButton(true);
    ButtonsEnableInteractable(true);
    co_return;
  }
  if (auto* grant = core::Service<core::RewardGrantServices>::Get(runtime()))
    grant->ParseRewards(reply, "Game Mode Event Reward Claim", "Random Kravo", false, false, false);
  if (!run->eventRewardsClaimStates) run->eventRewardsClaimStates.emplace();
  auto& flags = *run->eventRewardsClaimStates;
  // The list may be shorter than the rewards. Claiming index 3 with two flags stored grows it to
  // four, the new ones false, and then sets the last.
  if (flags.size() <= static_cast<size_t>(rewardIndex)) flags.resize(static_cast<size_t>(rewardIndex) + 1, false);
  flags[static_cast<size_t>(rewardIndex)] = true;
  // Comes after the flag is set, so the entry is drawn as claimed and the battle buttons count one
  // reward fewer.
  DrawStrip();
  SetBattleAndSurrenderButton();
  // The strip was drawn before this reset, so the player still sees the finished run with its
  // ticks. The reset logs the run's end, which is why it happens here and not at the next opening.
  if (IsRunOver(*run) && meta::liveops::ClaimableRewardCount(*run) == 0) {
    run->currentState = static_cast<int32_t>(core::EventStates::Waiting);
    ResetEventOnClient(true);
  }
  // Counted on the record as it now stands. With rewards left, the strip moves to the next one a
  // frame later and stays locked; otherwise it can be scrolled freely.
  if (ClaimableRewardCount() > 0) {
    snapDelay_.Kill();
    snapDelay_ = Tweens()
                     .DelayedCall(static_cast<float>(runtime().time().unscaledDeltaTime()),
                                  [self] {
                                    if (self) self->SnapScrollToReward(self->GetClaimableRewardIndex(), false);
                                  })
                     .SetUnscaled();
  } else {
    strip_->SetEnabled(true);
  }
  ButtonsEnableInteractable(true);
}

void RandomKravoManager::ToggleSurrenderPanel(bool shown) {
  Show(surrenderPanel_, shown);
  if (!shown) {
    // Cleared on closing so that the next fade starts from transparent again.
    surrenderDimmer_->SetColor({0, 0, 0, 0});
    return;
  }
  auto& r = ui::Rt(*surrenderPanel_);
  r.SetLocalScale({0.8f, 0.8f});
  ui::TweenFade(*surrenderDimmer_, 0.5f, kFadeSeconds);
  ui::TweenScale(r, {1, 1}, 0.2f).SetEase(platform::tween::Ease::OutBack);
}

// Gives up the run once the server agrees. The yes button is locked during the request and freed
// for both answers, as a refusal leaves the confirmation open for another try.
platform::task::Task<void> RandomKravoManager::Surrender() {
  Click();
  surrenderYes_->SetInteractable(false);
  platform::engine::Ref<RandomKravoManager> self(this);
  bool accepted = false;
  if (auto* f = Flow()) accepted = co_await f->actions().GameModeEventRandomKravoSurrender();
  if (!self) co_return;
  surrenderYes_->SetInteractable(true);
  auto* run = userCurrentEvent();
  // Refused or failed: the confirmation stays open and the run is unchanged.
  if (!accepted || !run) co_return;
  // Logged before the reset while wins and losses are still on record. The reset then gets false,
  // so the surrender is not reported a second time as an ended run.
  LogRunEvent("game_mode_surrender", true);
  run->currentState = static_cast<int32_t>(core::EventStates::Waiting);
  ResetEventOnClient(false);
  // The panel stays open on the old results, so its buttons are hidden by hand; the next opening
  // reads the waiting state and offers the join button.
  Show(battle_, false);
  Show(surrender_, false);
  Show(join_, false);
  ToggleSurrenderPanel(false);
  if (eventStatusRefresher_) eventStatusRefresher_();
}

}  // namespace menu::liveops
