/*
 * Runs the mini tournament's menu icon and its sliding ranking panel. `BuildMiniTournament` wires
 * the backend look-ups and has `Build` lay out a hidden canvas with a fixed set of rows;
 * `InitializeMiniTournament` then shows the icon and starts a one-second countdown while the
 * user's tournament runs. Opening slides the panel in, and only the end of that slide starts the
 * load that fills the rows. Each answered load replaces `participantData`, where index i is place
 * i + 1, and a row press looks its participant up there again by id. `Build` has to come first,
 * since the other methods use the objects it creates.
 */
#include "menu/liveops/mini_tournament_panel.h"

#include <utility>

#include "backend/lobby/arena_manager.h"
#include "backend/lobby/resource_manager.h"
#include "battle/screen/battle_art.h"
#include "client/connection_manager.h"
#include "gui/screen_parts.h"
#include "menu/liveops/board_parts.h"
#include "core/epoch_time.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "core/user.h"
#include "meta/economy/promotion_manager.h"
#include "meta/progression/json_fields.h"
#include "platform/base/log.h"
#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tweens.h"
#include "platform/ui/widgets.h"

namespace menu::liveops {

using meta::liveops::LBRewardData;
using meta::liveops::LeaderboardTimeText;
using meta::liveops::ReadPlaceReward;
using meta::liveops::ReadProfile;

namespace ui = platform::ui;
namespace tw = platform::tween;
namespace fields = meta::progression::fields;
using namespace gui::parts;
using platform::Color;
using platform::Vector2;
using platform::engine::GameObject;

namespace {

using board::Picture;
using board::TextAt;

constexpr float kTournamentRowHeight = 140;
// The panel is 1700 high, so at this offset its top edge lies 2200 - 850 = 1350 below the
// overlay's centre.
constexpr float kTournamentOffscreen = -2200;
constexpr float kRowsOut = 2 * 1080;  // two screen widths to the right: where rows wait to slide in
constexpr int kTournamentSceneRows = 20;
constexpr Color kTournamentRowColor{0.16f, 0.18f, 0.30f, 1}, kOwnColor{0.20f, 0.45f, 0.75f, 1};
constexpr Color kScoreBack{0.10f, 0.10f, 0.16f, 1}, kOwnScoreBack{0.12f, 0.30f, 0.55f, 1};



// Milliseconds, the unit `TournamentExpireDate` is compared and subtracted in.
int64_t TournamentNow() { return core::CurrentEpochTime::GetCurrentUTCEpochTimeInMilliseconds(); }

}  // namespace

// Turns one reply entry into a participant. The entry flagged as the player takes id, name and
// avatar from the local user, so only its score comes from the reply; other entries are read from
// the reply alone. The reward is not set here: the caller adds it by place.
ParticipantPlayerData ReadParticipant(const nlohmann::json& raw, const OwnIdentity& me) {
  // Static so that the conditional below yields a reference to either object without copying; an
  // entry that is not an object is read as an empty one.
  static const nlohmann::json empty = nlohmann::json::object();
  const nlohmann::json& p = raw.is_object() ? raw : empty;
  ParticipantPlayerData d;
  d.isPlayer = fields::Bool(p, "is_player");
  d.score = fields::Int(p, "score");
  if (d.isPlayer) {
    d.userId = me.userId;
    d.userName = me.userName;
    d.avatarIndex = me.avatarIndex;
  } else {
    d.userId = fields::Text(p, "id");
    d.userName = fields::Text(p, "name");
    d.avatarIndex = fields::Int(p, "avatar_index");
  }
  return d;
}

// Creates the whole screen once and leaves canvas and icon hidden. The hooks are stored first
// because the profile card, the panel fit and the icon switch further down already use them.
void MiniTournamentManager::Build(ui::RectTransform& overlay, Hooks hooks, MiniIconHooks icon, int rows) {
  hooks_ = std::move(hooks);
  icon_ = std::move(icon);
  canvas_ = ui::CreateUiObject("MiniTournamentCanvas", &overlay);
  auto& root = ui::Rt(*canvas_);
  root.Stretch();
  // Fully transparent at rest and stretched over the overlay, it sits behind the panel, so a press
  // beside the panel closes it.
  auto* dimmer = Box("NegativeSpace", root, {0, 0}, 0, {0, 0, 0, 0});
  ui::Rt(*dimmer).Stretch();
  dimmer_ = dimmer->GetComponent<ui::Image>();
  dimmer->AddComponent<ui::Button>()->onClick.AddListener([this] { CloseTournamentPanel(); });
  auto* panel = Box("Panel", root, {1040, 1700}, kTournamentOffscreen, {0.10f, 0.12f, 0.20f, 1});
  panel_ = &ui::Rt(*panel);
  auto& p = *panel_;
  TextAt("Title", p, "MINI TOURNAMENT", 60, {800, 90}, {0, 780});
  countdown_ = TextAt("Countdown", p, "", 40, {600, 60}, {0, 710});
  auto* info = MakeButton("InfoButton", p, "?", 0, [this] { OpenTournamentToolTip(); });
  ui::Rt(info->gameObject()).SetSizeDelta({100, 100});
  ui::Rt(info->gameObject()).SetAnchoredPosition({440, 780});
  tooltip_ = Box("Tooltip", p, {900, 220}, 560, {0.05f, 0.05f, 0.1f, 0.98f});
  Label("Text", ui::Rt(*tooltip_), "Win matches to raise your score. Each place earns its reward when the tournament ends.",
        36, {860, 200});
  tooltip_->AddComponent<ui::Button>()->onClick.AddListener([this] { tooltip_->SetActive(false); });
  tooltip_->SetActive(false);

  content_ = board::MakeBoardList(p, 200, 220).content;
  // The scroll height follows the number of rows built, not the participants: 20 rows give 20 *
  // 140 = 2800.
  content_->SetSizeDelta({0, static_cast<float>(rows) * kTournamentRowHeight});
  for (int i = 0; i < rows; ++i) {
    TournamentParticipantObject r;
    const board::BoardRow frame = board::MakeBoardRow("Participant" + std::to_string(i), *content_,
                                                      kTournamentRowHeight, kTournamentRowColor, kRowsOut, i);
    auto& rt = *frame.rt;
    r.root = frame.root;
    r.background = frame.background;
    r.profileButton = frame.profileButton;
    r.rank = TextAt("Rank", rt, "", 40, {100, 80}, {-410, 0});
    r.avatar = Picture("Avatar", rt, {100, 100}, {-300, 0});
    r.name = TextAt("Name", rt, "", 40, {380, 80}, {-40, 0});
    r.scoreBackground = Picture("ScoreBackground", rt, {200, 90}, {250, 0});
    r.scoreBackground->SetColor(kScoreBack);
    r.score = TextAt("Score", rt, "", 40, {180, 80}, {250, 0});
    board::MakeRowChest(rt, 410, r.chestButton, r.chestIcon);
    rows_.push_back(r);
  }
  // One tween per row under the same index, so a row's slide can be killed before a new one starts
  // or before the row is moved back.
  rowSlides_.resize(rows_.size());
  loading_ = &TextAt("Loading", p, "LOADING...", 52, {600, 80}, {0, 0})->gameObject();
  MakeButton("CloseButton", p, "CLOSE", -760, [this] { CloseTournamentPanel(); });

  profile_ = LeaderBoardPlayerProfile::Create(root, hooks_.openCardInfo);
  chestInfo_ = board::MakeChestInfoPopup(root, kPanel, chestInfoText_);
  if (hooks_.fitSliderPanel) {
    // Pinning must come before the fit, which may resize the panel. The title at 780 in a panel of
    // half height 850 then stays 70 below the top edge, and the close button at -760 stays 90
    // above the bottom edge.
    PinToEdges(*panel_);
    hooks_.fitSliderPanel(*panel_);
  }
  canvas_->SetActive(false);
  SetIcon(false);
}

// The timer and the tweens reach into this object and its rows, so they are stopped here.
void MiniTournamentManager::OnDestroy() {
  *alive_ = false;
  CancelInvoke();
  slide_.Kill();
  fade_.Kill();
  for (auto& t : rowSlides_) t.Kill();
}

bool MiniTournamentManager::isOpen() const { return canvas_ && canvas_->activeSelf(); }

void MiniTournamentManager::SetIcon(bool shown) {
  iconShown_ = shown;
  if (icon_.setIconActive) icon_.setIconActive(shown);
}

// Starts or hides the icon from the user's current tournament, and may be called again. The menu
// load it starts fills `participantData` and the icon's ranking text but leaves the rows alone.
void MiniTournamentManager::InitializeMiniTournament() {
  auto* user = core::User::Instance();
  // A tournament ending right now still starts; its first tick hides the icon.
  if (user && !user->MiniTournamentID.empty() && user->TournamentExpireDate >= TournamentNow()) {
    platform::task::Forget(MiniTournamentDataAction(true));
    // Shown before the first countdown call below, which may hide it again; the other way round an
    // expired icon would stay up until the next tick.
    SetIcon(true);
    if (icon_.setOnClick) icon_.setOnClick([this] { OpenTournamentPanel(); });
    // Cancelled first so that a repeated call leaves one countdown running instead of stacking a
    // second.
    CancelInvoke(kCountdown);
    SetTournamentCountdown();
    InvokeRepeating(kCountdown, 1, 1, [this] { SetTournamentCountdown(); });
  } else {
    CancelInvoke(kCountdown);
    SetIcon(false);
  }
}

// Writes the same text to the icon and the panel, and takes the icon away once the expiry is
// reached. The promotion manager is given the expiry date itself, while the fallback formatter is
// given the milliseconds left.
void MiniTournamentManager::SetTournamentCountdown() {
  auto* user = core::User::Instance();
  if (!user) return;
  auto* promotions = meta::economy::PromotionManager::Instance();
  const std::string text = promotions ? promotions->SetTimeText(user->TournamentExpireDate, true, nullptr)
                                      : LeaderboardTimeText(user->TournamentExpireDate - TournamentNow());
  if (icon_.setTimeText) icon_.setTimeText(text);
  countdown_->SetText(text);
  if (TournamentNow() >= user->TournamentExpireDate) {
    SetIcon(false);
    if (icon_.releaseIcon) icon_.releaseIcon();
  }
}

// Loads the tournament and rebuilds `participantData` in reply order, which is taken as the
// ranking without sorting. With `isMenuLoad` set it stops at the data and the icon's rank;
// otherwise it also fills the rows and slides them in.
platform::task::Task<void> MiniTournamentManager::MiniTournamentDataAction(bool isMenuLoad) {
  auto* user = core::User::Instance();
  if (!user || !hooks_.tournament) co_return;
  // The menu may be torn down while the reply is awaited. The weak pointer expires with the
  // manager, so it is tested before a member is touched.
  std::weak_ptr<bool> alive = alive_;
  const std::optional<nlohmann::json> reply = co_await hooks_.tournament(user->MiniTournamentID);
  if (alive.expired() || !reply) co_return;  // no reply: the loading sign stays
  // Fetched again because the user may have changed or gone during the wait; without one the own
  // identity is blank.
  user = core::User::Instance();
  const OwnIdentity me{user ? user->UserID() : "", user ? user->UserName : "", user ? user->AvatarIndex : 0};
  // Cleared only once a reply is there, so a failed load keeps the previous list.
  participantData.clear();
  const auto participants = reply->find("participants");
  const auto rewards = reply->find("rewards");
  const bool hasRewards = rewards != reply->end() && rewards->is_array();
  if (participants != reply->end() && participants->is_array()) {
    const size_t n = participants->size();
    // With 25 participants and 20 rows the last 5 get no row, yet they stay in `participantData`.
    // The menu load fills no rows and so logs nothing.
    if (!isMenuLoad && n > rows_.size())
      platform::log::Info("mini tournament: {} participants, {} rows; the last {} are not shown", n, rows_.size(),
                          n - rows_.size());
    for (size_t i = 0; i < n; ++i) {
      ParticipantPlayerData d = ReadParticipant((*participants)[i], me);
      if (d.isPlayer && icon_.setRankingText) icon_.setRankingText(std::to_string(i + 1));
      // A place the reply gives no reward for has none.
      if (hasRewards && i < rewards->size()) d.rewardInfo = ReadPlaceReward((*rewards)[i]);
      // `d` is moved from here, so the row calls below read `participantData.back()` instead.
      participantData.push_back(std::move(d));
      if (isMenuLoad || i >= rows_.size()) continue;
      auto& row = rows_[i];
      SetPlayerData(static_cast<int32_t>(i) + 1, row, participantData.back());
      SetRewardData(row, participantData.back().rewardInfo);
      // Only x is animated; y is kept because it holds the row's place in the list. Each row
      // starts 0.02 s after the one above, so row 19 starts at 0.38 s and lands at 0.78 s. Rows
      // without a participant are not moved.
      auto& rt = ui::Rt(*row.root);
      rowSlides_[i].Kill();
      rowSlides_[i] = ui::TweenAnchorPos(rt, {0, rt.anchoredPosition().y}, 0.4f)
                          .SetEase(tw::Ease::InOutBack, 1.5f)
                          .SetDelay(static_cast<float>(i) * 0.02f);
    }
    if (hasRewards && rewards->size() < n)
      platform::log::Info("mini tournament: {} participants, {} rewards; the places without one earn nothing", n,
                          rewards->size());
  }
  // Reached by any reply, even one without a participants array; the panel then shows an empty
  // list instead of the loading sign.
  loading_->SetActive(false);
}

// Fills one row for a place counted from 1. Rows are reused from load to load, so both colours are
// set for own and other participants alike.
void MiniTournamentManager::SetPlayerData(int32_t ranking, TournamentParticipantObject& row,
                                          const ParticipantPlayerData& d) {
  row.rank->SetText(std::to_string(ranking));
  // A player's name may contain rich-text tags; `NoParse` has them shown as plain characters.
  row.name->SetText(ui::NoParse(d.userName));
  row.score->SetText(std::to_string(d.score));
  row.avatar->SetSprite(AvatarSprite(d.avatarIndex));
  // The own row by the reply's player flag and id, never by name.
  auto* user = core::User::Instance();
  const bool own = d.isPlayer || (user && !d.userId.empty() && d.userId == user->UserID());
  row.background->SetColor(own ? kOwnColor : kTournamentRowColor);
  row.scoreBackground->SetColor(own ? kOwnScoreBack : kScoreBack);
  // Without this, each reopening would add a listener, and one press would act for the
  // participants of earlier loads too.
  row.profileButton->onClick.RemoveAllListeners();
  std::weak_ptr<bool> alive = alive_;
  // Copied for the listener, since `d` lives in `participantData` and the next load clears that.
  const std::string id = d.userId;
  row.profileButton->onClick.AddListener([this, alive, id] {
    if (!alive.expired()) platform::task::Forget(OpenPlayerProfile(id));
  });
}

// Shows the place's chest if the resource manager knows it, else hides the icon. An empty chest id
// means no prize and is hidden without a log line. The old listener goes first in either case, so
// a reused row cannot open its former chest.
void MiniTournamentManager::SetRewardData(TournamentParticipantObject& row, const LBRewardData& reward) {
  row.chestButton->onClick.RemoveAllListeners();
  auto* resources = backend::lobby::ResourceManager::Instance();
  const bool known = !reward.chestId.empty() && resources && resources->HasChest(reward.chestId);
  if (!reward.chestId.empty() && !known)
    platform::log::Info("mini tournament: unknown chest \"{}\" is not shown", reward.chestId);
  row.chestIcon->gameObject().SetActive(known);
  if (!known) return;
  row.chestIcon->SetSprite(battle::screen::ArtSprite(reward.chestId));
  const std::string chestId = reward.chestId;
  const int32_t count = reward.rewardAmount;
  row.chestButton->onClick.AddListener([this, chestId, count] {
    // Resources and arena are looked up at the press, not when the row was filled, so the popup
    // shows the arena the player is in by then.
    auto* r = backend::lobby::ResourceManager::Instance();
    if (!r || !r->HasChest(chestId)) return;
    const int32_t arena = backend::lobby::ArenaManager::Current().currentArena;
    if (hooks_.openChestInfo) {
      hooks_.openChestInfo(chestId, arena, count);
      return;
    }
    const auto& chest = r->GetChestById(chestId);
    // The board's own note, used when the menu gave no chest popup. Two chests named "Big" in
    // arena 5 read "Big x2" with "ARENA 5" on the line below.
    chestInfoText_->SetText(ui::NoParse(chest.Name.empty() ? chest.Id : chest.Name) + " x" + std::to_string(count) +
                            "\nARENA " + std::to_string(arena));
    chestInfo_->SetActive(true);
    chestInfo_->transform().SetAsLastSibling();
  });
}

void MiniTournamentManager::OpenTournamentPanel() {
  Sound("ui_transition_up");
  canvas_->SetActive(true);
  content_->SetAnchoredPosition({0, 0});
  // The menu's swipe is off while the panel is up; the end of the closing slide switches it on
  // again.
  if (hooks_.enableMainMenuSwipe) hooks_.enableMainMenuSwipe(false);
  loading_->SetActive(true);
  fade_.Kill();
  dimmer_->SetColor({0, 0, 0, 0});
  fade_ = ui::TweenFade(*dimmer_, 0.8f, 0.15f).SetEase(tw::Ease::Linear);
  // A closing slide may still be running, and its completion would hide the canvas just shown.
  slide_.Kill();
  panel_->SetAnchoredPosition({0, kTournamentOffscreen});
  std::weak_ptr<bool> alive = alive_;
  // Loading waits for the end of the slide, so the rows come in from the right on a panel already
  // in place.
  slide_ = ui::TweenAnchorPos(*panel_, {0, 0}, 0.18f).SetEase(tw::Ease::OutCubic).OnComplete([this, alive] {
    if (!alive.expired()) platform::task::Forget(MiniTournamentDataAction(false));
  });
  if (auto* analytics = core::Service<core::AnalyticsClient>::Get(runtime()))
    analytics->LogPageView("MiniTournament", nullptr);
}

// Starts the slide out and leaves the clean-up to its completion. Until then the canvas is active
// and `isOpen` stays true, so a second call during the slide just starts it anew.
void MiniTournamentManager::CloseTournamentPanel() {
  if (!isOpen()) return;
  Sound("ui_transition_down");
  fade_.Kill();
  fade_ = ui::TweenFade(*dimmer_, 0, 0.15f).SetEase(tw::Ease::Linear);
  slide_.Kill();
  slide_ = ui::TweenAnchorPos(*panel_, {0, kTournamentOffscreen}, 0.18f).SetEase(tw::Ease::OutCubic).OnComplete([this] {
    for (size_t i = 0; i < rows_.size(); ++i) {
      rowSlides_[i].Kill();
      auto& rt = ui::Rt(*rows_[i].root);
      // Back to the waiting position, x = 2160, so that the next load can slide the rows in again.
      rt.SetAnchoredPosition({kRowsOut, rt.anchoredPosition().y});
    }
    content_->SetAnchoredPosition({0, 0});
    profile_->CloseLeaderBoardProfilePanel();
    chestInfo_->SetActive(false);
    tooltip_->SetActive(false);
    canvas_->SetActive(false);
    if (hooks_.enableMainMenuSwipe) hooks_.enableMainMenuSwipe(true);
  });
}

void MiniTournamentManager::OpenTournamentToolTip() {
  Click();
  tooltip_->SetActive(true);
}

// Loads a participant's statistics and opens the profile card with them. The id is taken by value
// because the coroutine needs it after the wait.
platform::task::Task<void> MiniTournamentManager::OpenPlayerProfile(std::string playerId) {
  if (isParticipantProfileOpen) co_return;
  // Set only while a load is under way, not for as long as the card is open: it keeps a second
  // press from starting another load, and is cleared on failure too so that the next press works.
  isParticipantProfileOpen = true;
  auto* user = core::User::Instance();
  if (user && playerId == user->UserID() && hooks_.openOwnProfile) hooks_.openOwnProfile();
  std::weak_ptr<bool> alive = alive_;
  std::optional<nlohmann::json> reply;
  if (user && hooks_.participantProfile) reply = co_await hooks_.participantProfile(user->MiniTournamentID, playerId);
  if (alive.expired()) co_return;
  isParticipantProfileOpen = false;
  if (!reply) co_return;
  auto* resources = backend::lobby::ResourceManager::Instance();
  std::function<int32_t(const std::string&)> hero, unit;
  if (resources) {
    hero = [resources](const std::string& id) { return resources->GetHeroIndex(id); };
    unit = [resources](const std::string& id) { return resources->GetUnitIndex(id); };
  }
  // The tournament's profile must carry its "profile" object.
  const auto info = ReadProfile(*reply, true, hero, unit);
  if (!info) co_return;
  // Searched after the wait because the list may have been reloaded meanwhile; if the participant
  // is no longer in it, no card opens.
  for (auto& p : participantData) {
    if (p.userId != playerId) continue;
    p.userInfo = *info;
    profile_->SetProfile(p.userName, p.avatarIndex, p.userInfo);
    profile_->OpenLeaderBoardProfilePanel();
    co_return;
  }
}

// Creates the manager and sets its two backend look-ups, replacing whatever `menu` held for them;
// the other hooks pass through unchanged.
MiniTournamentManager& BuildMiniTournament(platform::engine::Runtime& runtime,
                                           std::function<client::ConnectionManager*()> flow,
                                           ui::RectTransform& overlay, MiniIconHooks icon,
                                           MiniTournamentManager::Hooks menu) {
  auto* object = runtime.CreateGameObject("MiniTournamentManager");
  auto* manager = object->AddComponent<MiniTournamentManager>();
  menu.tournament = [flow](std::string id) -> platform::task::Task<std::optional<nlohmann::json>> {
    // The flow controller is asked for at each load, so it may appear or change after the screen
    // is built. Without one the look-up gives no value, which the manager treats as no reply.
    auto* f = flow ? flow() : nullptr;
    if (!f) co_return std::nullopt;
    co_return co_await f->actions().GetMiniTournamentData(std::move(id));
  };
  menu.participantProfile = [flow](std::string tournament,
                                   std::string player) -> platform::task::Task<std::optional<nlohmann::json>> {
    auto* f = flow ? flow() : nullptr;
    if (!f) co_return std::nullopt;
    co_return co_await f->actions().GetMiniTournamentProfileData(std::move(tournament), std::move(player));
  };
  manager->Build(overlay, std::move(menu), std::move(icon), kTournamentSceneRows);
  return *manager;
}

}  // namespace menu::liveops
