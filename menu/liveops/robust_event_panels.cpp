/*
 * Builds the treasure hunt's screens in code and runs their motion: a roulette strip that scrolls
 * without end, a cannon that shoots a ball at a barrel, the milestone bar, the quests and the
 * popups. The views keep no event rules; BuildRobustEvent gives the manager hooks that ask the
 * backend, and the manager gets the views to drive. A tap goes out through a stored callback, and
 * a reward index comes back to SnapRouletteToRewardIndex or ShootChest, which block input until
 * their animation ends. Build must run before the other methods, because they use the widgets it
 * creates.
 */
#include "menu/liveops/robust_event_panels.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "battle/screen/battle_art.h"
#include "client/connection_manager.h"
#include "gui/screen_parts.h"
#include "core/assets/localization.h"
#include "core/epoch_time.h"
#include "core/enums.h"
#include "meta/economy/floating_text.h"
#include "platform/base/log.h"
#include "platform/anim/particle_effect.h"
#include "platform/engine/runtime.h"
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

using meta::liveops::RobustEventManager;
using meta::liveops::RobustEventScreenSizes;
using meta::liveops::RobustQuestStates;
using meta::liveops::RobustSwitchPanelEnum;
using meta::liveops::RouletteReward;

namespace ui = platform::ui;
namespace tw = platform::tween;
using namespace gui::parts;
using platform::Color;
using platform::Vector2;
using platform::engine::GameObject;

namespace {

constexpr Color kRed{1, 0, 0, 1}, kWhite{1, 1, 1, 1}, kTile{0.20f, 0.22f, 0.34f, 1}, kResource{0.28f, 0.24f, 0.12f, 1};
constexpr Color kCard{0.22f, 0.30f, 0.44f, 1}, kBarrel{0.45f, 0.30f, 0.16f, 1}, kOpened{0.20f, 0.16f, 0.10f, 1};

// The shared builders take just a height, so the helpers here place the widget with its y first
// and then set the full point, which adds the x.
ui::Text* TextAt(const std::string& name, ui::RectTransform& parent, const std::string& text, float size, Vector2 box,
                 Vector2 at) {
  auto* t = Label(name, parent, text, size, box, at.y);
  ui::Rt(t->gameObject()).SetAnchoredPosition(at);
  return t;
}

ui::Button* ButtonAt(const std::string& name, ui::RectTransform& parent, const std::string& text, Vector2 size,
                     Vector2 at, std::function<void()> tap = {}) {
  auto* b = MakeButton(name, parent, text, at.y, std::move(tap));
  ui::Rt(b->gameObject()).SetSizeDelta(size);
  ui::Rt(b->gameObject()).SetAnchoredPosition(at);
  return b;
}

GameObject* BoxAt(const std::string& name, ui::RectTransform& parent, Vector2 size, Vector2 at, Color color) {
  auto* o = Box(name, parent, size, at.y, color);
  ui::Rt(*o).SetAnchoredPosition(at);
  return o;
}

std::string RobustLocalized(core::LocalizedStringEnum key, std::string_view fallback) {
  return core::LocalizationManager::GetTextWithKeyWithDefault(key, fallback);
}

// Upper-cases the first letter and the one after each space, and lower-cases the rest: "EVENT
// RULES" becomes "Event Rules". The cast to unsigned char is needed because toupper and tolower
// are undefined for negative char values, which bytes beyond ASCII can be.
std::string TitleCase(std::string s) {
  bool start = true;
  for (auto& c : s) {
    c = static_cast<char>(start ? std::toupper(static_cast<unsigned char>(c)) : std::tolower(static_cast<unsigned char>(c)));
    start = c == ' ';
  }
  return s;
}

// Both coordinates must be numbers. A point with one of them missing falls back as a whole, so a
// default is not mixed with half a value from the document.
Vector2 ReadPoint(const nlohmann::json& p, Vector2 fallback) {
  if (!p.is_object() || !p.value("x", nlohmann::json()).is_number() || !p.value("y", nlohmann::json()).is_number())
    return fallback;
  return {p["x"].get<float>(), p["y"].get<float>()};
}

// Rotates `from` toward `to` and blends the lengths; t clamped to 0..1.
Vector2 Slerp(Vector2 from, Vector2 to, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  const float la = std::hypot(from.x, from.y), lb = std::hypot(to.x, to.y);
  // A vector of almost no length has no direction to turn, so the blend is a straight line here;
  // this also covers a centre that falls on one of the ends.
  if (la < 1e-4f || lb < 1e-4f) return {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
  const float a0 = std::atan2(from.y, from.x);
  // The difference of two angles can exceed half a turn. The loops below bring it into -180 to 180
  // degrees so that the turn takes the short way: from 170 to -170 degrees the raw -340 becomes
  // 20.
  float d = std::atan2(to.y, to.x) - a0;
  while (d > static_cast<float>(M_PI)) d -= 2 * static_cast<float>(M_PI);
  while (d < -static_cast<float>(M_PI)) d += 2 * static_cast<float>(M_PI);
  // Angle and length are blended apart. From (1, 0) to (0, 3) at t 0.5 the angle is 45 degrees and
  // the length 2, which gives about (1.41, 1.41).
  const float a = a0 + d * t, l = la + (lb - la) * t;
  return {std::cos(a) * l, std::sin(a) * l};
}

}  // namespace

// ---- Editor data ----

TreasureHuntLayout ReadTreasureHuntLayout(const nlohmann::json& doc) {
  // Starts from the struct's defaults and overwrites just what the document gives in a usable
  // form. A bad entry is replaced or dropped, so a damaged layout still yields a struct the
  // builders can work with.
  TreasureHuntLayout l;
  if (!doc.is_object()) {
    platform::log::Warn("treasure-hunt layout: not a JSON object; the defaults are used");
    return l;
  }
  // Returns a copy, or an empty list for a missing key, so the loops below need no check of their
  // own. The copy lives as long as the loop that runs over it.
  const auto list = [&](const char* key) {
    auto it = doc.find(key);
    if (it == doc.end() || !it->is_array()) {
      platform::log::Warn("treasure-hunt layout: \"{}\" is missing or not a list", key);
      return nlohmann::json::array();
    }
    return *it;
  };
  for (const auto& b : list("barrels")) l.barrels.push_back(ReadPoint(b, {0, 0}));
  for (const auto& s : list("slots")) {
    // A skipped slot makes the strip shorter; the slots after it move up one place, since position
    // in the strip follows the order in this vector.
    if (s.is_object() && s.value("reward_index", nlohmann::json()).is_number_integer())
      l.slotRewardIndexes.push_back(s["reward_index"].get<int32_t>());
    else
      platform::log::Warn("treasure-hunt layout: slot {} has no whole \"reward_index\"; skipped", s.dump());
  }
  for (const auto& p : list("ball_curve")) {
    // A curve point is a pair of numbers, x the time and y the value; entries of another shape are
    // dropped without a message.
    if (p.is_array() && p.size() == 2 && p[0].is_number() && p[1].is_number())
      l.ballCurve.push_back({p[0].get<float>(), p[1].get<float>()});
  }
  // EvaluateCurve walks the points from the left and stops at the first one past t, which needs
  // them in rising x.
  std::sort(l.ballCurve.begin(), l.ballCurve.end(), [](Vector2 a, Vector2 b) { return a.x < b.x; });
  l.aimOffset = ReadPoint(doc.value("aim_offset", nlohmann::json()), l.aimOffset);
  l.ballStart = ReadPoint(doc.value("ball_start", nlohmann::json()), l.ballStart);
  // Zero and negative numbers fall back like missing ones. The pitch and the speed are used as a
  // distance and a divisor later on, where such values would stack the slots or stop the ball.
  auto number = [&](const char* key, float fallback) {
    auto it = doc.find(key);
    return it != doc.end() && it->is_number() && it->get<float>() > 0 ? it->get<float>() : fallback;
  };
  l.slotPitch = number("slot_pitch", l.slotPitch);
  l.trialOffset = number("trial_offset", l.trialOffset);
  l.speed = number("speed", l.speed);
  // Read as a decimal number and cut down to a whole one, so 4.7 gives 4 rows.
  l.questRows = static_cast<int>(number("quest_rows", static_cast<float>(l.questRows)));
  return l;
}

// Piecewise linear and held flat outside the points. With (0, 0), (1, 1) and (2, 0), t 0.25 gives
// 0.25, t 1.5 gives 0.5 and t 3 gives 0. An empty curve returns t itself, which means an even
// pace. The points must be sorted by x, as ReadTreasureHuntLayout leaves them.
float EvaluateCurve(const std::vector<Vector2>& curve, float t) {
  if (curve.empty()) return t;
  if (t <= curve.front().x) return curve.front().y;
  for (size_t i = 1; i < curve.size(); ++i) {
    if (t <= curve[i].x) {
      const Vector2 a = curve[i - 1], b = curve[i];
      // Two points at nearly the same x form a step: the later value is taken, as the division
      // would be by almost zero.
      return b.x - a.x < 1e-6f ? b.y : a.y + (b.y - a.y) * (t - a.x) / (b.x - a.x);
    }
  }
  return curve.back().y;
}

// ---- Reward tiles ----

void RobustEventRewarsContent::Build(ui::RectTransform& parent, const std::string& name, Vector2 size) {
  auto& root = ui::Rt(gameObject());
  root.SetParent(&parent, false);
  root.SetSizeDelta(size);
  gameObject().name = name;
  background = gameObject().AddComponent<ui::Image>();
  background->SetColor(kTile);
  // The icon and the name share one centre. The name is added later and so drawn over the icon,
  // and it can stand in for a picture that is missing.
  auto* iconObject = BoxAt("Icon", root, {size.x * 0.6f, size.y * 0.45f}, {0, size.y * 0.12f}, {1, 1, 1, 1});
  icon = iconObject->GetComponent<ui::Image>();
  iconObject->SetActive(false);  // shown once its picture is in the catalogue
  nameText = TextAt("Name", root, "", 28, {size.x, 40}, {0, size.y * 0.12f});
  amountText = TextAt("Amount", root, "", 34, {size.x, 50}, {0, -size.y * 0.32f});
}

void RobustEventRewarsContent::SetRewardAmountText(const std::string& text) { amountText->SetText(text); }
void RobustEventRewarsContent::SetRewardAmountActive(bool active) { amountText->gameObject().SetActive(active); }
// A sprite the catalogue lacks hides the icon instead of showing a blank square over the tile, and
// a later call with a known sprite brings it back.
void RobustEventRewarsContent::SetRewardIcon(const std::string& sprite) {
  const bool known = HasSprite(sprite);
  if (known) icon->SetSprite(sprite);
  icon->gameObject().SetActive(known);
}
void RobustEventRewarsContent::SetRewardIconEnabled(bool enabled) { icon->gameObject().SetActive(enabled); }
// The card colour is set first and stays as the frame when the catalogue has no sprite of that
// name.
void RobustEventRewarsContent::SetRewardSource(const std::string& source) {
  background->SetColor(kCard);
  if (HasSprite(source)) background->SetSprite(source);
}
void RobustEventRewarsContent::ResetBackground() { background->SetColor(kResource); }

// Turns one reward into texts, icon and frame of a tile. It is used by the strip's slots and by
// the popup's rows, which is why it takes the tile as a parameter. The stored type is a plain
// integer from the data, so a value outside the enum ends in the default branch as an empty tile.
void RouletteAndGeneralPanel::SetRewardContent(const core::GameModeEventReward& r, RobustEventRewarsContent& c) {
  using T = core::GenericRewardType;
  // Tiles are filled again with other rewards, so the texts are reset first; otherwise a type that
  // sets no amount, such as a chest, would keep the number of the former reward.
  c.SetRewardAmountActive(true);
  c.SetRewardAmountText("");
  c.nameText->SetText("");
  switch (static_cast<T>(r.rewardType)) {
    case T::Gold:
    case T::Gem: {
      const bool gold = r.rewardType == static_cast<int32_t>(T::Gold);
      c.SetRewardAmountText(std::to_string(r.amount));
      c.nameText->SetText(gold ? "Gold" : "Gems");
      c.SetRewardIcon(gold ? "icon_gold" : "icon_gem");
      return;
    }
    case T::Chest:
      c.nameText->SetText(r.chestId.value_or(""));
      c.SetRewardIcon(r.chestId.value_or(""));
      return;
    case T::Unit:
    case T::Hero:
      // Frames 0 to 3 belong to units and 4 to 7 to heroes: a unit of rarity 2 takes frame 2 and a
      // hero of rarity 2 frame 6. A rarity outside 0 to 3 leaves the background as it was, since
      // no frame name could be formed for it.
      if (r.cardRarity >= 0 && r.cardRarity <= 3)
        c.SetRewardSource(fmt::format("unknown_card_frame_{}", (r.rewardType == static_cast<int32_t>(T::Hero) ? 4 : 0) + r.cardRarity));
      c.nameText->SetText(r.rewardType == static_cast<int32_t>(T::Hero) ? "Hero" : "Card");
      c.SetRewardAmountText(fmt::format("x{}", r.amount));
      c.SetRewardIconEnabled(false);
      return;
    case T::Emoji:
    case T::Avatar: return;
    case T::SpinToken:
    case T::CannonBall: {
      const bool token = r.rewardType == static_cast<int32_t>(T::SpinToken);
      c.nameText->SetText(token ? "Token" : "Cannon ball");
      c.SetRewardIcon(token ? "event_currency_card_1" : "event_currency_card_2");
      c.SetRewardAmountText(fmt::format("x{}", r.amount));
      // A single token or ball shows no "x1"; from two on the amount is visible. The reset at the
      // top of the method turns the text on again for the next reward.
      c.SetRewardAmountActive(r.amount > 1);
      return;
    }
    default:
      // An unknown kind: an empty tile, never a thrown error.
      platform::log::Warn("treasure hunt: a reward of the unknown type {} shows an empty tile", r.rewardType);
      c.SetRewardAmountActive(false);
      c.SetRewardIconEnabled(false);
      return;
  }
}

// Adds the resource look for gold and gems on top of the shared drawing. The shared method has to
// run first, because it decides the icon's visibility and this step then overrides it.
void RobustEventRewarsContent::SetRewardContent(const core::GameModeEventReward& r) {
  RouletteAndGeneralPanel::SetRewardContent(r, *this);
  if (r.rewardType == static_cast<int32_t>(core::GenericRewardType::Gold) ||
      r.rewardType == static_cast<int32_t>(core::GenericRewardType::Gem)) {
    SetRewardIconEnabled(true);
    ResetBackground();
  }
}

void RewardProbContent::Build(ui::RectTransform& parent, const std::string& name, float y) {
  auto& root = ui::Rt(gameObject());
  root.SetParent(&parent, false);
  root.SetSizeDelta({700, 130});
  root.SetAnchoredPosition({0, y});
  gameObject().name = name;
  auto* tile = ui::CreateUiObject("Reward", &root);
  rewardContent = tile->AddComponent<RobustEventRewarsContent>();
  rewardContent->Build(root, "Reward", {120, 120});
  // Build leaves the tile at its default place in the row, so it is moved to the left here, after
  // Build, to make room for the percentage on the right.
  ui::Rt(rewardContent->gameObject()).SetAnchoredPosition({-250, 0});
  probText = TextAt("Probability", root, "", 40, {300, 60}, {150, 0});
}

// The value is taken as a percentage already and is not multiplied: 12.5 reads "12.5%".
std::string RewardProbContent::ProbText(float p) { return fmt::format("{}%", p); }
void RewardProbContent::SetRewardProbText(float p) { probText->SetText(ProbText(p)); }
void RewardProbContent::SetReward(const core::GameModeEventReward& reward) { rewardContent->SetRewardContent(reward); }

// ---- Endless strip ----

void InfiniteScroll::OnBeginDrag(Vector2 pointer) {
  // A rate below 1 makes the strip slow down after the drag. The idle drift had set it to 1, which
  // keeps the speed constant.
  decelerationRate = 0.06f;
  lastDragPosition = pointer;
}
// Moves the strip by the pointer's step since the last call and not to the pointer itself, so the
// grabbed point stays under the finger. lastDragPosition is updated after the move, as both the
// direction and the step are measured against it. Just x changes.
void InfiniteScroll::OnDrag(Vector2 pointer) {
  PositiveDrag = pointer.x > lastDragPosition.x;
  if (strip_) {
    auto p = strip_->anchoredPosition();
    strip_->SetAnchoredPosition({p.x + pointer.x - lastDragPosition.x, p.y});
  }
  lastDragPosition = pointer;
  HandleHorizontalScroll();
}
void InfiniteScroll::OnScroll(float wheelDeltaY) { PositiveDrag = wheelDeltaY < 0; }

// The search starts at the parent, since starting at this object would find the strip's own
// handler. Null when there is no parent or nothing above takes drags.
platform::engine::GameObject* InfiniteScroll::ParentHandler() const {
  auto* parent = gameObject().transform().parent();
  return parent ? ui::GetEventHandler<ui::IDragHandler>(&parent->gameObject()) : nullptr;
}

// A screen point in the strip's parent, where the slots' positions are (the
// canvas may be scaled to the screen).
Vector2 InfiniteScroll::Local(Vector2 screen) const {
  auto* parent = strip_ ? strip_->gameObject().transform().parent() : nullptr;
  auto* rt = parent ? parent->gameObject().GetComponent<ui::RectTransform>() : nullptr;
  return rt ? rt->ScreenToLocal(screen) : screen;
}

void InfiniteScroll::OnBeginDrag(ui::PointerEventData& e) {
  // Decides once, at the start, who owns the whole drag. With routeVerticalToParent set, a start
  // that is more vertical than horizontal goes to the nearest drag handler above, so a page can
  // scroll although the finger began on the strip. With no such handler the strip keeps the drag.
  // A kept drag first stops the current motion, so that the old speed does not add to the
  // finger's.
  routed_ = nullptr;
  if (routeVerticalToParent && std::fabs(e.delta.y) > std::fabs(e.delta.x)) routed_ = ParentHandler();
  if (routed_) {
    ui::Execute<ui::IBeginDragHandler>(routed_, [&](ui::IBeginDragHandler& h) { h.OnBeginDrag(e); });
    return;
  }
  velocity = {0, 0};
  dragVelocity_ = 0;
  OnBeginDrag(Local(e.position));
}
void InfiniteScroll::OnDrag(ui::PointerEventData& e) {
  if (routed_) {
    ui::Execute<ui::IDragHandler>(routed_, [&](ui::IDragHandler& h) { h.OnDrag(e); });
    return;
  }
  // Unscaled time, as the finger moves in real time even when game time is slowed. The previous
  // point is turned into strip space as well, so the speed is in the slots' units: 8 units in
  // 0.016 s give 500 per second. A frame of zero length keeps the last speed.
  const float dt = platform::engine::Runtime::Current()->time().unscaledDeltaTime();
  const Vector2 at = Local(e.position);
  if (dt > 0) dragVelocity_ = (at.x - Local(e.position - e.delta).x) / dt;
  OnDrag(at);
}
void InfiniteScroll::OnEndDrag(ui::PointerEventData& e) {
  // The route is cleared before the handler runs, so the drag counts as finished whatever the
  // handler does, and the next one is decided afresh.
  if (auto* routed = std::exchange(routed_, nullptr)) {
    ui::Execute<ui::IEndDragHandler>(routed, [&](ui::IEndDragHandler& h) { h.OnEndDrag(e); });
    return;
  }
  // The speed of the last drag step becomes the fling; Update then carries the strip on and slows
  // it down.
  velocity = {dragVelocity_, 0};
  HandleHorizontalScroll();
}
void InfiniteScroll::OnScroll(ui::PointerEventData& e) {
  // On a strip that routes to its parent the wheel belongs to the page above, and nothing happens
  // here when no handler is found there.
  if (routeVerticalToParent) {
    auto* parent = gameObject().transform().parent();
    if (auto* up = parent ? ui::GetEventHandler<ui::IScrollHandler>(&parent->gameObject()) : nullptr)
      ui::Execute<ui::IScrollHandler>(up, [&](ui::IScrollHandler& h) { h.OnScroll(e); });
    return;
  }
  OnScroll(e.scrollDelta.y);
  // The sign matches PositiveDrag: a delta of -1 gives +600, a move to the right, and marks the
  // direction as positive. Both must agree, because the direction picks the end of the strip that
  // is checked for wrapping.
  velocity = {e.scrollDelta.y * -600, 0};
  decelerationRate = 0.06f;
  HandleHorizontalScroll();
}

// The resting state is a steady drift to the left. Rate 1 turns the slowing off in Update, and
// PositiveDrag is set to match the leftward speed so that slots wrap from the left end to the
// right.
void InfiniteScroll::StartIdle() {
  decelerationRate = 1;
  velocity = {-kIdleSpeed, 0};
  PositiveDrag = false;
}

// Lays the visible slots out in one centred row and sets the limits at which a slot changes ends.
// With 3 slots and a pitch of 200 the centres are -200, 0 and 200. Hidden slots are left out, so
// call this after the rewards have decided which slots show, and again when that changes.
void InfiniteScroll::StartEndless(float windowWidth) {
  if (!strip_) return;
  std::vector<ui::RectTransform*> shown;
  auto& t = strip_->gameObject().transform();
  for (int i = 0; i < t.childCount(); ++i)
    if (auto& child = t.GetChild(i)->gameObject(); child.activeSelf())
      shown.push_back(child.GetComponent<ui::RectTransform>());
  const float n = static_cast<float>(shown.size());
  for (size_t k = 0; k < shown.size(); ++k)
    shown[k]->SetAnchoredPosition({(static_cast<float>(k) - (n - 1) / 2) * pitch_, shown[k]->anchoredPosition().y});
  strip_->SetAnchoredPosition({0, strip_->anchoredPosition().y});
  // The limit is the larger of two distances. Half the window plus half a pitch keeps a slot from
  // jumping while part of it is still in view. Half the row's length keeps the wrap even when the
  // row is longer: 12 slots of 200 in a 1080 window give max(640, 1200) = 1200.
  const float half = std::max(windowWidth / 2 + pitch_ / 2, n * pitch_ / 2);
  left_ = -half;
  right_ = half;
  StartIdle();
}

// Run after the strip has moved. It looks at the end slot on the side the strip is moving towards,
// caps the speed at kMaxSpeed and lets a slow strip fall back into the idle drift. One call moves
// at most one slot to the other end.
void InfiniteScroll::HandleHorizontalScroll() {
  if (!strip_) return;
  auto* currItem = EndSlot(PositiveDrag);
  if (!currItem) return;
  // A hard fling is cut to the limit with its sign kept, and the slowing is switched on so that
  // the strip does not hold that speed.
  if (std::fabs(velocity.x) > kMaxSpeed) {
    velocity.y = 0;
    velocity.x = velocity.x < -kMaxSpeed ? -kMaxSpeed : kMaxSpeed;
    decelerationRate = 0.06f;
  }
  if (std::fabs(velocity.x) <= kIdleSpeed) StartIdle();
  if (currItem && ReachedThreshold(*currItem)) ReArrangeSiblings(*currItem);
}

// The first or last visible child. Child order stands for left-to-right order, which holds because
// ReArrangeSiblings moves a slot in the list together with its position.
ui::RectTransform* InfiniteScroll::EndSlot(bool last) const {
  if (!strip_) return nullptr;
  auto& t = strip_->gameObject().transform();
  const int n = t.childCount();
  for (int k = 0; k < n; ++k) {
    auto& child = t.GetChild(last ? n - 1 - k : k)->gameObject();
    if (child.activeSelf()) return child.GetComponent<ui::RectTransform>();
  }
  return nullptr;
}

// Slot positions are relative to the strip, so the strip's own offset is added to get the place in
// the window: a slot at -1100 on a strip at -150 stands at -1250, beyond a left limit of -1200.
bool InfiniteScroll::ReachedThreshold(ui::RectTransform& item) const {
  const float x = item.anchoredPosition().x + (strip_ ? strip_->anchoredPosition().x : 0);
  return PositiveDrag ? x > right_ : x < left_;
}

// Puts the slot one pitch beyond the opposite end and makes it the first or last child to match.
// Position and child order must change together, or EndSlot would pick the wrong slot next time.
// When the slot is itself the opposite end, as with a single visible slot, there is nothing to
// wrap around and it stays.
void InfiniteScroll::ReArrangeSiblings(ui::RectTransform& item) {
  auto* end = EndSlot(!PositiveDrag);
  if (!end || end == &item) return;
  const float y = item.anchoredPosition().y;
  if (PositiveDrag) {
    item.SetAnchoredPosition({end->anchoredPosition().x - pitch_, y});
    item.gameObject().transform().SetAsFirstSibling();
  } else {
    item.SetAnchoredPosition({end->anchoredPosition().x + pitch_, y});
    item.gameObject().transform().SetAsLastSibling();
  }
}

// Moves the strip by its speed and damps the speed by the rate raised to the frame time. At 0.06 a
// speed of 1000 falls to 60 after one second, whatever the frame rate. A speed of zero leaves the
// strip alone, which lets the spin's tween place it without a second mover.
void InfiniteScroll::Update() {
  if (!strip_ || (velocity.x == 0 && velocity.y == 0)) return;
  const float dt = platform::engine::Runtime::Current()->time().deltaTime();
  if (dt <= 0) return;
  auto p = strip_->anchoredPosition();
  strip_->SetAnchoredPosition({p.x + velocity.x * dt, p.y});
  if (decelerationRate < 1) velocity.x *= std::pow(decelerationRate, dt);
  OnViewScroll();
}

// ---- Tab bar ----

void RobustSwitchPanelButton::Build(ui::RectTransform& parent, const std::string& name, const std::string& label,
                                    float x) {
  button = ButtonAt(name, parent, label, {200, 145}, {x, 0});
  rect_ = &ui::Rt(button->gameObject());
  label_ = button->gameObject().GetComponentInChildren<ui::Text>();
  if (label_) label_->SetFontSize(34);
  pin_ = BoxAt("Pin", *rect_, {50, 50}, {80, 60}, {0.9f, 0.1f, 0.1f, 1});
  pinAmount_ = TextAt("Amount", ui::Rt(*pin_), "", 30, {50, 50}, {0, 0});
  pin_->SetActive(false);
}

// A usual tab runs its action and then reports itself, which moves the highlight. The quest tab
// does neither the click nor the report, since the quests open over the current screen and the tab
// below stays the selected one.
void RobustSwitchPanelButton::SetOnClick(std::function<void()> action,
                                         std::function<void(RobustSwitchPanelButton*)> report, bool isQuestButton) {
  button->onClick.RemoveAllListeners();
  button->onClick.AddListener([this, action = std::move(action), report = std::move(report), isQuestButton] {
    if (action) action();
    if (!isQuestButton) {
      Click();
      if (report) report(this);
    }
  });
}

// The selected tab is 20 lower in height and its label is fully opaque. The former bounce is ended
// before a new sequence starts, so that two sequences do not scale the same rectangle on quick
// taps.
void RobustSwitchPanelButton::ChangeStatus(bool isActive) {
  selected_ = isActive;
  rect_->SetSizeWithCurrentAnchors(1, isActive ? 125.0f : 145.0f);
  bounce_.Kill(true);
  bounce_ = tw::TweenRunner::Current().NewSequence();
  bounce_.Append(ui::TweenScale(*rect_, {1.07f, 1.07f}, 0.06f).SetEase(tw::Ease::Linear))
      .Append(ui::TweenScale(*rect_, {1, 1}, 0.06f));
  if (label_) label_->SetColor({1, 1, 1, isActive ? 1.0f : 0.6f});
}

void RobustSwitchPanelButton::EnableButton(bool isActive) { button->SetInteractable(isActive); }

// The pin and its number are switched apart: an active pin with amount 0 shows as a bare dot, and
// from 1 on it carries the number.
void RobustSwitchPanelButton::TogglePin(bool active, int amount) {
  pin_->SetActive(active);
  pinAmount_->gameObject().SetActive(amount >= 1);
  pinAmount_->SetText(amount >= 1 ? std::to_string(amount) : "");
}
bool RobustSwitchPanelButton::pinShown() const { return pin_->activeSelf(); }
std::string RobustSwitchPanelButton::pinText() const {
  return pinAmount_->gameObject().activeSelf() ? pinAmount_->text() : "";
}

void RobustSwitchPanel::Build(ui::RectTransform& parent) {
  auto& root = ui::Rt(gameObject());
  root.SetParent(&parent, false);
  root.SetSizeDelta({1080, 160});
  root.SetAnchoredPosition({0, -860});
  gameObject().name = "SwitchPanel";
  gameObject().AddComponent<ui::Image>()->SetColor({0.06f, 0.07f, 0.12f, 1});
  auto tab = [&](const std::string& name, const std::string& label, float x) {
    auto* o = ui::CreateUiObject(name + "Holder", &root);
    auto* b = o->AddComponent<RobustSwitchPanelButton>();
    b->Build(ui::Rt(*o), name, label, x);
    return b;
  };
  spinTab = tab("SpinTab", "SPIN", -210);
  shootTab = tab("ShootTab", "SHOOT", 0);
  questTab = tab("QuestTab", "QUESTS", 210);
  backButton = ButtonAt("BackButton", root, "BACK", {160, 120}, {-440, 0});
  rulesButton = ButtonAt("RulesButton", root, "?", {120, 120}, {450, 0});
  battle::screen::DrawAsMark(*rulesButton, battle::screen::MenuMark::Info);
}

// Sets the roulette's tab as selected without a report, as that is the screen shown at first. The
// actions replace earlier ones, so calling this again does not double them; the shared report is
// copied into the two tabs that use it.
void RobustSwitchPanel::InitializeRobustSwitchPanel(std::function<void()> spin, std::function<void()> shoot,
                                                    std::function<void()> quest, std::function<void()> back,
                                                    std::function<void()> rules) {
  currentPanelButton = spinTab;
  spinTab->ChangeStatus(true);
  auto report = [this](RobustSwitchPanelButton* t) { SetCurrentPanelButton(t); };
  spinTab->SetOnClick(std::move(spin), report, false);
  shootTab->SetOnClick(std::move(shoot), report, false);
  questTab->SetOnClick(std::move(quest), report, true);
  backButton->onClick.RemoveAllListeners();
  backButton->onClick.AddListener([back = std::move(back)] {
    Click();
    if (back) back();
  });
  rulesButton->onClick.RemoveAllListeners();
  rulesButton->onClick.AddListener([rules = std::move(rules)] {
    Click();
    if (rules) rules();
  });
}

// A tap on the selected tab changes nothing, so the bounce does not replay. A null tab clears the
// highlight.
void RobustSwitchPanel::SetCurrentPanelButton(RobustSwitchPanelButton* tab) {
  if (tab == currentPanelButton) return;
  if (currentPanelButton) currentPanelButton->ChangeStatus(false);
  currentPanelButton = tab;
  if (tab) tab->ChangeStatus(true);
}

// Switches taps for the whole bar at once, the back button included, so the screen can't be left
// while a shot is running.
void RobustSwitchPanel::ActivateButtons(bool isActive) {
  for (auto* t : {spinTab, shootTab, questTab}) t->EnableButton(isActive);
  backButton->SetInteractable(isActive);
  rulesButton->SetInteractable(isActive);
}

void RobustSwitchPanel::ToggleSwitchButtonPin(RobustSwitchPanelEnum panelEnum, bool active, int amount) {
  switch (panelEnum) {
    case RobustSwitchPanelEnum::Quest: questTab->TogglePin(active, amount); return;
    case RobustSwitchPanelEnum::Shoot: shootTab->TogglePin(active, amount); return;
    case RobustSwitchPanelEnum::Spin: spinTab->TogglePin(active, amount); return;
  }
}

// ---- Popups ----

void RobustEventPopupBase::BuildBase(ui::RectTransform& parent, const std::string& name, const std::string& title,
                                     bool withClose, bool withGotIt) {
  auto& root = ui::Rt(gameObject());
  root.SetParent(&parent, false);
  root.Stretch();
  gameObject().name = name;
  popUpCanvas = &gameObject();
  // A clear sheet over the whole screen, built before the frame so that it lies under it. It
  // darkens on opening and closes the popup on a tap beside the frame, while the frame covers it
  // in the middle.
  auto* dim = ui::CreateUiObject("NegativeSpace", &root);
  ui::Rt(*dim).Stretch();
  negativeSpace = dim->AddComponent<ui::Image>();
  negativeSpace->SetColor({0, 0, 0, 0});
  negativeSpaceButton = dim->AddComponent<ui::Button>();
  auto* frame = Box("Frame", root, {900, 1100}, 0, kPanel);
  popUpRect = &ui::Rt(*frame);
  header = TextAt("Header", *popUpRect, title, 52, {800, 80}, {0, 480});
  // The two buttons are optional and stay null when not asked for; the opening skips the missing
  // ones.
  if (withClose) closeButton = ButtonAt("CloseButton", *popUpRect, "X", {100, 100}, {390, 490});
  if (withGotIt) gotItButton = ButtonAt("GotItButton", *popUpRect, "GOT IT", {400, 130}, {0, -460});
  gameObject().SetActive(false);
}

bool RobustEventPopupBase::isOpen() const { return popUpCanvas && popUpCanvas->activeSelf(); }

// Starts the frame at 0.8 and lets it grow to full size while the sheet fades in. Running tweens
// are stopped first, so that opening an open popup does not leave two tweens working on the same
// values.
void RobustEventPopupBase::InitializeInfoPopUp() {
  popUpRect->SetLocalScale({0.8f, 0.8f});
  popUpCanvas->SetActive(true);
  fade_.Kill();
  scale_.Kill();
  fade_ = ui::TweenFade(*negativeSpace, 0.5f, 0.15f).SetEase(tw::Ease::Linear);
  scale_ = ui::TweenScale(*popUpRect, {1, 1}, 0.2f).SetEase(tw::Ease::OutBack);
  // Each opening replaces the controls' actions: one close per tap.
  for (auto* b : {closeButton, gotItButton}) {
    if (!b) continue;
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener([this] {
      Click();
      CloseInfoPopUp();
    });
  }
  negativeSpaceButton->onClick.RemoveAllListeners();
  negativeSpaceButton->onClick.AddListener([this] { CloseInfoPopUp(); });
}

// Clears the sheet's colour by hand, because the stopped fade may have left it half dark and the
// next opening fades from the colour it finds. The frame's scale needs no reset here, as the
// opening sets it.
void RobustEventPopupBase::CloseInfoPopUp() {
  fade_.Kill();
  scale_.Kill();
  negativeSpace->SetColor({0, 0, 0, 0});
  popUpCanvas->SetActive(false);
}

void RobustEventInfoPopup::Build(ui::RectTransform& parent, int entries) {
  BuildBase(parent, "InfoPopup", "REWARDS", true, false);
  for (int i = 0; i < entries; ++i) AddRow();
}
// The new row takes the next free number, which also gives its height: row 0 at 380, row 3 at 380
// - 360 = 20. It starts hidden, until a reward is put into it.
void RobustEventInfoPopup::AddRow() {
  const auto i = static_cast<int>(rouletteRewards.size());
  auto* o = ui::CreateUiObject("Entry" + std::to_string(i), popUpRect);
  auto* e = o->AddComponent<RewardProbContent>();
  e->Build(*popUpRect, "Entry" + std::to_string(i), 380 - 120.0f * static_cast<float>(i));
  e->gameObject().SetActive(false);
  rouletteRewards.push_back(e);
}
// Rows are kept and reused. A list longer than the rows adds new ones, and a shorter list hides
// the rest, so old rewards don't show below the new ones.
void RobustEventInfoPopup::SetRewardRows(const std::vector<RouletteReward>& rewards) {
  while (rouletteRewards.size() < rewards.size()) AddRow();
  for (size_t i = 0; i < rouletteRewards.size(); ++i) {
    auto* row = rouletteRewards[i];
    row->gameObject().SetActive(i < rewards.size());
    if (i >= rewards.size()) continue;
    row->SetReward(rewards[i].reward);
    row->SetRewardProbText(rewards[i].probabilty);
  }
}
void RobustEventInfoPopup::InitializeInfoPopUp() { RobustEventPopupBase::InitializeInfoPopUp(); }

void RobustEventRulePopup::Build(ui::RectTransform& parent, int rowCount) {
  BuildBase(parent, "RulePopup", "EVENT RULES", true, true);
  for (int i = 0; i < rowCount; ++i)
    ruleRows.push_back(TextAt("Rule" + std::to_string(i), *popUpRect, "", 36, {820, 160},
                              {0, 300 - 190.0f * static_cast<float>(i)}));
}
// The texts are drawn anew at each opening, because the rules and the language's texts can be set
// after the popup was built.
void RobustEventRulePopup::InitializeInfoPopUp() {
  SetEventRewards();
  RobustEventPopupBase::InitializeInfoPopUp();
}
void RobustEventRulePopup::SetEventRewards() {
  // All rows are hidden first, so a list shorter than the former one leaves no old rule behind.
  // Rules beyond the number of rows built are not shown.
  for (auto* r : ruleRows) r->gameObject().SetActive(false);
  header->SetText(TitleCase(RobustLocalized(core::LocalizedStringEnum::EVENTRULES, "EVENT RULES")));
  for (size_t j = 0; j < rules.size() && j < ruleRows.size(); ++j) {
    ruleRows[j]->SetText(rules[j].ruleName + "\n" + rules[j].ruleDescription);
    ruleRows[j]->gameObject().SetActive(true);
  }
}

void RobustEventLuckyPassPopup::Build(ui::RectTransform& parent) {
  BuildBase(parent, "LuckyPassPopup", "Treasure Pass!", true, false);
  TextAt("Offer", *popUpRect, "Extra tokens and the premium quest.", 40, {800, 200}, {0, 100});
  buyButton = ButtonAt("BuyButton", *popUpRect, "GET THE PASS", {500, 140}, {0, -380});
}
void RobustEventLuckyPassPopup::SetBannerImage() {
  header->SetText(RobustLocalized(core::LocalizedStringEnum::TREASUREPASS, "Treasure Pass") + "!");
}

void RobustEventTokenPopup::Build(ui::RectTransform& parent) {
  BuildBase(parent, "TokenPopup", "SPIN TOKENS", true, true);
  TextAt("Text", *popUpRect, "Event quests pay spin tokens. Spin the roulette to win cannon balls.", 40, {800, 300},
         {0, 80});
}

void RobustEventStartedPopup::Build(ui::RectTransform& parent) {
  auto& root = ui::Rt(gameObject());
  root.SetParent(&parent, false);
  root.Stretch();
  gameObject().name = "RobustEventStartedPopup";
  canvas_ = &gameObject();
  auto* frame = Box("Frame", root, {900, 1000}, 0, kPanel);
  auto& f = ui::Rt(*frame);
  TextAt("Header", f, "TREASURE HUNT", 60, {800, 90}, {0, 420});
  TextAt("Info", f, "The treasure hunt has started: spin, fire the cannon, open the barrels.", 40, {800, 260}, {0, 150});
  timerText = TextAt("Timer", f, "", 40, {600, 60}, {0, -60});
  closeButton = ButtonAt("CloseButton", f, "X", {100, 100}, {390, 440});
  gotItButton = ButtonAt("GoButton", f, "Go!", {420, 140}, {0, -380});
  buttonText = gotItButton->gameObject().GetComponentInChildren<ui::Text>();
  canvas_->SetActive(false);
}
// The menu's swipe is turned off so that a drag on the popup doesn't change the page behind it.
// CloseRobustEventPopUp turns it on again.
void RobustEventStartedPopup::OpenRobustEventPopUp() {
  if (enableMainMenuSwipe) enableMainMenuSwipe(false);
  if (buttonText) buttonText->SetText(TitleCase(RobustLocalized(core::LocalizedStringEnum::GO, "Go")) + "!");
  canvas_->SetActive(true);
}
void RobustEventStartedPopup::CloseRobustEventPopUp() {
  if (enableMainMenuSwipe) enableMainMenuSwipe(true);
  canvas_->SetActive(false);
}
void RobustEventStartedPopup::SetTimerTxt(const std::string& t) { timerText->SetText(t); }
// Adds the action to those already there instead of replacing them, so call it once per action; a
// second call makes one tap run both. The popup is hidden directly after the action, without
// touching the menu's swipe, which stays as the action left it.
void RobustEventStartedPopup::AddListenerToGotItButton(std::function<void()> action) {
  gotItButton->onClick.AddListener([this, action = std::move(action)] {
    if (action) action();
    canvas_->SetActive(false);
  });
}
bool RobustEventStartedPopup::isOpen() const { return canvas_ && canvas_->activeSelf(); }

// ---- Roulette ----

void RouletteAndGeneralPanel::Build(ui::RectTransform& screen, const TreasureHuntLayout& layout) {
  // The screen passed in becomes mainCanvas, so SetPanelActive shows or hides the whole event with
  // it, while rouletteView is just this part. The popups and the tab bar are not made here; the
  // caller has to set those pointers before the methods that open them are used.
  pitch_ = layout.slotPitch;
  mainCanvas = &screen.gameObject();
  auto& root = ui::Rt(gameObject());
  root.SetParent(&screen, false);
  root.Stretch();
  gameObject().name = "Roulette";
  rouletteView = &gameObject();
  TextAt("Title", root, "TREASURE HUNT", 64, {900, 90}, {0, 820});
  timer_ = TextAt("Timer", root, "", 40, {600, 60}, {0, 740});
  auto* view = BoxAt("StripView", root, {1080, 300}, {0, 250}, {0, 0, 0, 0.3f});
  view->AddComponent<ui::Mask>();
  auto* stripObject = ui::CreateUiObject("Strip", &ui::Rt(*view));
  strip = &ui::Rt(*stripObject);
  strip->SetSizeDelta({0, 260});
  // One tile per layout slot, each remembering the index of the reward it stands for. Two slots
  // may name the same reward. The tiles stay hidden until InitializeRoulettePanel has found a
  // reward for them.
  for (size_t i = 0; i < layout.slotRewardIndexes.size(); ++i) {
    auto* o = ui::CreateUiObject("Slot" + std::to_string(i), strip);
    auto* tile = o->AddComponent<RobustEventRewarsContent>();
    tile->Build(*strip, "Slot" + std::to_string(i), {pitch_ - 20, 240});
    tile->rewardIndex = layout.slotRewardIndexes[i];
    ui::Rt(*o).SetAnchoredPosition({static_cast<float>(i) * pitch_, 0});
    o->SetActive(false);
    rewardContentPool.push_back(tile);
  }
  scroll = stripObject->AddComponent<InfiniteScroll>();
  scroll->Bind(*strip, pitch_);
  auto* pin = BoxAt("Pin", root, {30, 90}, {0, 440}, {0.9f, 0.2f, 0.2f, 1});
  pinRT = &ui::Rt(*pin);
  owned_ = TextAt("Owned", root, "0", 48, {400, 70}, {0, 20});
  TextAt("OwnedLabel", root, "TOKENS", 30, {400, 40}, {0, 70});
  spinButton = ButtonAt("SpinButton", root, "SPIN", {460, 160}, {0, -160});
  cost_ = TextAt("Cost", ui::Rt(spinButton->gameObject()), "", 34, {200, 50}, {0, -55});
  luckyPassButton = ButtonAt("LuckyPassButton", root, "", {420, 130}, {0, -360});
  // Two texts on one button at the same place; SetUnlockEventButton shows one of them, depending
  // on whether the pass is owned.
  unlockEventText_ = TextAt("UnlockText", ui::Rt(luckyPassButton->gameObject()), "GET TREASURE PASS", 32, {400, 60}, {0, 0});
  claimedIcon_ = &TextAt("UnlockedText", ui::Rt(luckyPassButton->gameObject()), "TREASURE PASS OWNED", 32, {400, 60},
                         {0, 0})->gameObject();
  claimedIcon_->SetActive(false);
  infoButton = ButtonAt("InfoButton", root, "i", {110, 110}, {-450, 820});
  battle::screen::DrawAsMark(*infoButton, battle::screen::MenuMark::Info);
  tokenButton = ButtonAt("TokenButton", root, "+", {110, 110}, {240, 30});
  battle::screen::DrawAsMark(*tokenButton, battle::screen::MenuMark::Plus);
  const char* bubbleTexts[] = {"Tap SPIN to win cannon balls!", "Open the cannon to fire your ball!",
                               "Tap the glowing barrel to fire!", "Event quests pay more tokens!"};
  for (int b = 0; b < 4; ++b) {
    auto* bubble = BoxAt("Speech" + std::to_string(b + 1), root, {520, 110}, {0, -560 + 0.0f * static_cast<float>(b)},
                         {1, 1, 0.85f, 1});
    TextAt("Text", ui::Rt(*bubble), bubbleTexts[b], 30, {500, 100}, {0, 0})->SetColor({0.1f, 0.1f, 0.1f, 1});
    bubble->SetActive(false);
    bubbles_.push_back(bubble);
  }
  // Built last, so it lies over the other widgets of this view. Its clear image and its button
  // without an action take the taps while the strip spins.
  Blocker = ui::CreateUiObject("Blocker", &root);
  ui::Rt(*Blocker).Stretch();
  Blocker->AddComponent<ui::Image>()->SetColor({0, 0, 0, 0});
  Blocker->AddComponent<ui::Button>();
  Blocker->SetActive(false);
}

// The tweens work on this panel's widgets, so they are stopped before those are gone.
void RouletteAndGeneralPanel::OnDestroy() {
  pinSequence_.Kill();
  move_.Kill();
}

// Fills the slots, then sets the balance, the price and the pass button. The spin button gets an
// empty action here, so a later SetSpinButtonCostText has to bring the real one; until then a tap
// makes at most the click, or opens the pass popup when the tokens are short.
void RouletteAndGeneralPanel::InitializeRoulettePanel(const std::vector<RouletteReward>& rewards, int32_t softCurrency,
                                                      int32_t spinCost, bool isPremium) {
  for (size_t i = 0; i < rewardContentPool.size(); ++i) {
    auto* tile = rewardContentPool[i];
    // A strip longer than the list repeats it: each slot shows the reward its index names.
    const auto r = static_cast<size_t>(tile->rewardIndex);
    // The negative check comes first in the condition, since the cast above turns -1 into a huge
    // number. A slot whose index names no reward stays hidden, and the strip is laid out without
    // it.
    if (tile->rewardIndex < 0 || r >= rewards.size()) continue;
    SetRewardContent(rewards[r].reward, *tile);
    tile->gameObject().SetActive(true);
  }
  SetUserOwnedCurrencyAmountText(softCurrency);
  SetSpinButtonCostText(spinCost, softCurrency, isPremium, nullptr);
  SetUnlockEventButton(isPremium);
  infoButton->onClick.RemoveAllListeners();
  infoButton->onClick.AddListener([this] { infoPopup->InitializeInfoPopUp(); });
  tokenButton->onClick.RemoveAllListeners();
  tokenButton->onClick.AddListener([this] { tokenPopup->InitializeInfoPopUp(); });
}

// Sorts the caller's own vector, the likeliest reward first, and not a copy. The slots name
// rewards by their place in the unsorted list, so after this call the same vector no longer fits
// those indexes. Rewards of equal probability come in no fixed order, and rewards beyond the rows
// are not shown.
void RouletteAndGeneralPanel::InitializeInfoPopupContent(std::vector<RouletteReward>& rewards) {
  std::sort(rewards.begin(), rewards.end(),
            [](const RouletteReward& a, const RouletteReward& b) { return a.probabilty > b.probabilty; });
  for (size_t i = 0; i < rewards.size() && i < infoPopup->rouletteRewards.size(); ++i) {
    auto* e = infoPopup->rouletteRewards[i];
    SetRewardContent(rewards[i].reward, *e->rewardContent);
    e->SetRewardProbText(rewards[i].probabilty);
    e->gameObject().SetActive(true);
  }
}

// Draws the price and chooses what the button does. With cost 10 and 7 tokens the price turns red,
// and a player without the pass gets the pass popup instead of the spin. With the pass, the early
// return leaves the button's present action in place. With enough tokens the price is white and
// the given action replaces the former one.
void RouletteAndGeneralPanel::SetSpinButtonCostText(int32_t cost, int32_t totalCurr, bool isPremium,
                                                    std::function<void()> action) {
  cost_->SetText(std::to_string(cost));
  if (totalCurr < cost) {
    cost_->SetColor(kRed);
    if (!isPremium) SetSpinButtonOnClick([this] { luckyPassPopup->InitializeInfoPopUp(); });
    return;
  }
  cost_->SetColor(kWhite);
  SetSpinButtonOnClick(std::move(action));
}

void RouletteAndGeneralPanel::SetSpinButtonOnClick(std::function<void()> onClick) {
  spinButton->onClick.RemoveAllListeners();
  spinButton->onClick.AddListener([onClick = std::move(onClick)] {
    Click();
    if (onClick) onClick();
  });
}

void RouletteAndGeneralPanel::SetUserOwnedCurrencyAmountText(int32_t totalCurr) {
  owned_->SetText(std::to_string(totalCurr));
}

// Gives the tile's present place among the strip's children, which changes whenever a slot wraps
// round; a value kept from an earlier spin would point at another tile. The pool holds the tiles
// in build order, so when several share the reward the first built is taken. -1 when no tile has
// the index.
int32_t RouletteAndGeneralPanel::FindGivenRewardChildIndex(int32_t rewardIndex) const {
  for (auto* tile : rewardContentPool) {
    if (tile->rewardIndex != rewardIndex) continue;
    auto& t = strip->gameObject().transform();
    for (int c = 0; c < t.childCount(); ++c)
      if (&t.GetChild(c)->gameObject() == &tile->gameObject()) return c;
  }
  return -1;
}

// Swings the pin n times, each swing longer than the last, so it seems to slow down with the
// strip. Swing i takes 2 * duration * i / n². With duration 2 and n 20 the first lasts 0.01 s and
// the last 0.2 s, 2.1 s in all, or duration * (n + 1) / n.
void RouletteAndGeneralPanel::PinAnimationSequence(float duration, int n) {
  pinSequence_.Kill();
  lastPinSwings_ = n;
  if (n <= 0) return;
  pinSequence_ = tw::TweenRunner::Current().NewSequence();
  for (int i = 1; i <= n; ++i) {
    const float d = 2 * duration * static_cast<float>(i) / static_cast<float>(n * n);
    pinSequence_.Append(ui::TweenRotation(*pinRT, -20, d / 2)).Append(ui::TweenRotation(*pinRT, 0, d / 2));
  }
}

// Stops the drift, brings a known slot under the pin and then moves the strip left by a counted
// number of slots in two seconds. The speed is set to zero first, because Update would otherwise
// push the strip along with the tween. Taps are blocked from here until the tween completes.
void RouletteAndGeneralPanel::SnapRouletteToRewardIndex(int32_t rewardIndex, std::function<void()> onSpinComplete) {
  Blocker->SetActive(true);
  spinButton->SetInteractable(false);
  spinning_ = true;
  scroll->PositiveDrag = false;
  scroll->velocity = {0, 0};
  scroll->decelerationRate = 0.06f;
  const int32_t k = FindGivenRewardChildIndex(rewardIndex);
  PinAnimationSequence(2, k + 18);
  auto& t = strip->gameObject().transform();
  // Makes the third child the starting point: the strip is shifted by minus its position, which
  // puts it at the window's centre under the pin. The count of slots to travel is made from there.
  if (t.childCount() > 2) {
    auto* third = t.GetChild(2)->gameObject().GetComponent<ui::RectTransform>();
    platform::log::Info("Third Child pos : {} // object name : {}", third->anchoredPosition().x, third->gameObject().name);
    strip->SetAnchoredPosition({-third->anchoredPosition().x, 0});
  }
  // The centre holds child 2, so a move of k + 18 pitches brings up place k + 20 of the endless
  // row. That is child k again when the number of visible slots divides 20: with 20 slots and k =
  // 5 the strip moves 23 places, from child 2 to place 25, which is child 5. A strip with another
  // number of slots needs another offset.
  const float target = strip->anchoredPosition().x - static_cast<float>(k + 18) * pitch_;
  lastSpinTarget_ = target;
  move_.Kill();
  move_ = ui::TweenAnchorPos(*strip, {target, strip->anchoredPosition().y}, 2)
              .SetEase(tw::Ease::OutQuad)
              .OnComplete([this, target, onSpinComplete = std::move(onSpinComplete)] {
                // Taps are freed before the callback, so the callback has the last word and may
                // block them again. The strip is then put on a whole unit, since ceil turns
                // -3999.4 into -3999, and the idle drift starts last because it sets the speed
                // that was just cleared.
                Blocker->SetActive(false);
                spinButton->SetInteractable(true);
                spinning_ = false;
                if (onSpinComplete) onSpinComplete();
                scroll->velocity = {0, 0};
                strip->SetAnchoredPosition({std::ceil(target), strip->anchoredPosition().y});
                StartIdleScrollRectSpin();
              });
}

void RouletteAndGeneralPanel::StartIdleScrollRectSpin() { scroll->StartIdle(); }

void RouletteAndGeneralPanel::SetNavButtons(std::function<void()> roulette, std::function<void()> cannon,
                                            std::function<void()> quests) {
  switchPanel->InitializeRobustSwitchPanel(std::move(roulette), std::move(cannon), std::move(quests),
                                           [this] { SetPanelActive(false); },
                                           [this] { rulePopup->InitializeInfoPopUp(); });
}

// With the pass owned the button keeps no action and serves as a label; without it a tap opens the
// pass popup.
void RouletteAndGeneralPanel::SetUnlockEventButton(bool isPremium) {
  luckyPassButton->onClick.RemoveAllListeners();
  unlockEventText_->gameObject().SetActive(!isPremium);
  claimedIcon_->SetActive(isPremium);
  if (!isPremium)
    luckyPassButton->onClick.AddListener([this] {
      Click();
      luckyPassPopup->InitializeInfoPopUp();
    });
}

// The menu's swipe is the opposite of the event's visibility, so a drag on the strip doesn't turn
// the menu's page. The idle drift is restarted in both cases, which also drops a fling left from
// before.
void RouletteAndGeneralPanel::SetPanelActive(bool active) {
  if (enableMainMenuSwipe) enableMainMenuSwipe(!active);
  mainCanvas->SetActive(active);
  StartIdleScrollRectSpin();
}

void RouletteAndGeneralPanel::SetPanelButtonsActive(bool active) { switchPanel->ActivateButtons(active); }

// Bubbles are numbered from 1, like their object names; a number outside the range is ignored.
void RouletteAndGeneralPanel::SetSpeechActive(int bubble, bool active) {
  if (bubble >= 1 && bubble <= static_cast<int>(bubbles_.size())) bubbles_[static_cast<size_t>(bubble - 1)]->SetActive(active);
}
bool RouletteAndGeneralPanel::bubbleShown(int bubble) const {
  return bubble >= 1 && bubble <= static_cast<int>(bubbles_.size()) &&
         bubbles_[static_cast<size_t>(bubble - 1)]->activeSelf();
}

void RouletteAndGeneralPanel::SetTimerTxt(const std::string& t) { timer_->SetText(t); }
void RouletteAndGeneralPanel::SetSwitchButtonNotification(RobustSwitchPanelEnum e, bool active, int amount) {
  switchPanel->ToggleSwitchButtonPin(e, active, amount);
}
void RouletteAndGeneralPanel::CloseEventPassPopup() { luckyPassPopup->CloseInfoPopUp(); }
void RouletteAndGeneralPanel::SetRouletteViewActive(bool active) { rouletteView->SetActive(active); }
// The same pair that a spin uses, sheet and button, so a caller can hold the input while it waits
// and the end of the next spin frees it again.
void RouletteAndGeneralPanel::SetSpinInputBlocked(bool blocked) {
  Blocker->SetActive(blocked);
  spinButton->SetInteractable(!blocked);
}
bool RouletteAndGeneralPanel::isOpen() const { return mainCanvas && mainCanvas->activeSelf(); }
const std::string& RouletteAndGeneralPanel::costText() const { return cost_->text(); }
Color RouletteAndGeneralPanel::costColor() const { return cost_->color(); }
const std::string& RouletteAndGeneralPanel::ownedText() const { return owned_->text(); }

// ---- Cannon-ball game ----

void TreasureBarrel::Build(ui::RectTransform& row, int index, Vector2 at, Vector2 aimOffset) {
  auto& root = ui::Rt(gameObject());
  root.SetParent(&row, false);
  root.SetSizeDelta({150, 150});
  root.SetAnchoredPosition(at);
  gameObject().name = "Barrel" + std::to_string(index);
  TreasureChest = &root;
  auto* opened = ui::CreateUiObject("Opened", &root);
  ui::Rt(*opened).Stretch();
  TreasureImage = opened->AddComponent<ui::Image>();
  TreasureImage->SetColor(kOpened);
  opened->SetActive(false);
  auto* b = BoxAt("Button", root, {150, 150}, {0, 0}, kBarrel);
  TreasureChestButton = b->AddComponent<ui::Button>();
  TextAt("Index", ui::Rt(*b), std::to_string(index + 1), 40, {150, 60}, {0, 0});
  // The aim point is a child of the row and not of the barrel, so its position is in the same
  // space as the barrels and the ball. FlightPoint mixes the three and would miss if it hung under
  // the barrel.
  auto* aim = ui::CreateUiObject("Aim", &row);
  offsetTransform = &ui::Rt(*aim);
  offsetTransform->SetAnchoredPosition({at.x + aimOffset.x, at.y + aimOffset.y});
}

// Swaps the closed look for the opened one. The button is hidden as well as switched off, so a
// later change of its interactable state can't make an opened barrel tappable.
void TreasureBarrel::DeactivateButton() {
  TreasureChestButton->SetInteractable(false);
  TreasureChestButton->gameObject().SetActive(false);
  TreasureImage->gameObject().SetActive(true);
}

void ReobustEventMilestoneBar::Build(ui::RectTransform& parent, int milestones) {
  auto& root = ui::Rt(gameObject());
  root.SetParent(&parent, false);
  root.SetSizeDelta({1000, 200});
  root.SetAnchoredPosition({0, 560});
  gameObject().name = "MilestoneBar";
  BoxAt("Track", root, {960, 30}, {0, -60}, {0.1f, 0.1f, 0.1f, 1});
  auto* fill = BoxAt("Fill", root, {static_cast<float>(INITIAL_BAR_LENGHT), 30}, {-480, -60}, {0.95f, 0.75f, 0.2f, 1});
  fillTransform = &ui::Rt(*fill);
  // The pivot at the left edge makes the bar grow to the right only when its width changes.
  fillTransform->SetPivot({0, 0.5f});
  for (int m = 0; m < milestones; ++m) {
    // A milestone is due after four steps, so milestone 0 is placed by the fill at 4 and milestone
    // 2 by the fill at 12. The box is set 42 left of where the fill will then end, and using
    // FillWidth keeps bar and boxes in step.
    const float x = -480 + static_cast<float>(FillWidth(4 * (m + 1))) - 42;
    auto* holder = BoxAt("Milestone" + std::to_string(m), root, {150, 120}, {x, 30}, {0.18f, 0.2f, 0.3f, 1});
    auto& h = ui::Rt(*holder);
    rewardRectTransform.push_back(&h);
    rewardButtons.push_back(holder->AddComponent<ui::Button>());
    milestoneImages.push_back(TextAt("Reward", h, "", 26, {150, 60}, {0, 20}));
    auto* claim = ButtonAt("ClaimButton", h, "CLAIM", {140, 60}, {0, -35});
    claim->gameObject().SetActive(false);
    milestoneButtons.push_back(claim);
    auto* mark = TextAt("Claimed", h, "OK", 30, {140, 60}, {0, -35});
    mark->gameObject().SetActive(false);
    milestoneClaimedIcons.push_back(&mark->gameObject());
  }
}

// Draws the bar for the progress n and puts each milestone into one of three states: claimed, open
// to claim, or not yet reached. With n = 9, n / 4 is 2, so milestones 0 and 1 are reached. A
// milestone without an entry in roadRewardStates counts as unclaimed. Rewards beyond the boxes
// built are ignored.
void ReobustEventMilestoneBar::InitializeMilestoneBar(std::function<void(int32_t)> onClaim,
                                                      const std::vector<core::GameModeEventReward>& rewards, int32_t n,
                                                      const std::vector<bool>& roadRewardStates) {
  SetMilestoneFillBarr(n);
  for (size_t m = 0; m < rewards.size() && m < milestoneButtons.size(); ++m) {
    const auto i = static_cast<int32_t>(m);
    SetRewardImages(i, rewards[m]);
    SetMilestoneButtonOnClick(i, onClaim);
    rewardButtons[m]->onClick.RemoveAllListeners();
    if (static_cast<core::GenericRewardType>(rewards[m].rewardType) == core::GenericRewardType::Chest &&
        rewards[m].chestId) {
      rewardButtons[m]->onClick.AddListener([this, chestId = *rewards[m].chestId] {
        if (openChestInfo) openChestInfo(chestId);
      });
    }
    if (m < roadRewardStates.size() && roadRewardStates[m]) {
      milestoneClaimedIcons[m]->SetActive(true);
      milestoneButtons[m]->SetInteractable(false);
      rewardButtons[m]->SetInteractable(false);
    } else if (i < n / 4) {
      // The box's own button, which opens the chest information, is switched off so that it can't
      // take the tap meant for the claim button on it.
      rewardButtons[m]->SetInteractable(false);
      milestoneButtons[m]->gameObject().SetActive(true);
      milestoneButtons[m]->SetInteractable(true);
      BounceRewards(i, true);
    }
  }
  // Runs after the loop, because it checks the claimed marks that the loop has just set.
  EnableCurrentMilestoneRewardClaim(n);
}

void ReobustEventMilestoneBar::SetMilestoneFillBarr(int32_t n) {
  fillTransform->SetSizeDelta({static_cast<float>(FillWidth(n)), fillTransform->sizeDelta().y});
}
float ReobustEventMilestoneBar::fillWidth() const { return fillTransform->sizeDelta().x; }

// Opens the milestone that this very step completed, so it acts on multiples of 4: n = 8 gives
// milestone 1, while n = 9 does nothing as it was opened a step before. It leaves a claimed
// milestone alone, which makes repeated calls with the same n harmless.
void ReobustEventMilestoneBar::EnableCurrentMilestoneRewardClaim(int32_t n) {
  if (n <= 0 || n % 4 != 0) return;
  const auto m = static_cast<size_t>(n / 4 - 1);
  if (m >= milestoneButtons.size() || milestoneClaimedIcons[m]->activeSelf()) return;
  rewardButtons[m]->SetInteractable(false);
  milestoneButtons[m]->gameObject().SetActive(true);
  milestoneButtons[m]->SetInteractable(true);
  BounceRewards(static_cast<int32_t>(m), true);
}

// Called after a claim went through. The claimed mark set here is also what keeps
// EnableCurrentMilestoneRewardClaim from opening the milestone again while the progress stands
// still.
void ReobustEventMilestoneBar::SetRoadRewardState(int32_t rewardIndex) {
  const auto m = static_cast<size_t>(rewardIndex);
  if (rewardIndex < 0 || m >= milestoneButtons.size()) return;
  milestoneClaimedIcons[m]->SetActive(true);
  milestoneButtons[m]->gameObject().SetActive(false);
  milestoneButtons[m]->SetInteractable(false);
  rewardButtons[m]->SetInteractable(false);
  BounceRewards(rewardIndex, false);
}

void ReobustEventMilestoneBar::SetButtonsEnable(bool active) {
  for (auto* b : milestoneButtons) b->SetInteractable(active);
  for (auto* b : rewardButtons) b->SetInteractable(active);
}

// The label keeps its former text for a reward type that has no case here.
void ReobustEventMilestoneBar::SetRewardImages(int32_t index, const core::GameModeEventReward& reward) {
  using T = core::GenericRewardType;
  auto* label = milestoneImages[static_cast<size_t>(index)];
  switch (static_cast<T>(reward.rewardType)) {
    case T::Hero: label->SetText("Hero"); break;
    case T::Chest: label->SetText(reward.chestId.value_or("Chest")); break;
    case T::Gold: label->SetText(fmt::format("{} gold", reward.amount)); break;
    case T::Gem: label->SetText(fmt::format("{} gems", reward.amount)); break;
    case T::Unit: label->SetText(fmt::format("{} cards", reward.amount)); break;
    default: break;
  }
}

void ReobustEventMilestoneBar::SetMilestoneButtonOnClick(int32_t index, std::function<void(int32_t)> onClaim) {
  auto* b = milestoneButtons[static_cast<size_t>(index)];
  b->onClick.RemoveAllListeners();
  b->onClick.AddListener([index, onClaim = std::move(onClaim)] {
    if (onClaim) onClaim(index);
  });
}

// One sequence serves the whole bar, so starting a bounce ends the one before and a single
// milestone moves at a time. Without the stop, two endless sequences would pull at different boxes
// and just the later one could be ended. The inactive case puts the box back to full size, since
// the stop may come in mid-swing.
void ReobustEventMilestoneBar::BounceRewards(int32_t index, bool isActive) {
  bounceSequence.Kill(true);
  auto& rt = *rewardRectTransform[static_cast<size_t>(index)];
  if (!isActive) {
    rt.SetLocalScale({1, 1});
    if (bouncing_ == index) bouncing_ = -1;
    return;
  }
  bouncing_ = index;
  bounceSequence = tw::TweenRunner::Current().NewSequence();
  bounceSequence.Append(ui::TweenScale(rt, {1.03f, 1.03f}, 0.5f)).Append(ui::TweenScale(rt, {0.98f, 0.98f}, 0.5f));
  bounceSequence.SetLoops(-1, tw::LoopType::Yoyo);
}

// Both conditions count, because a claim button can be visible but switched off during a shot. An
// index outside the bar throws, through at().
bool ReobustEventMilestoneBar::claimable(int m) const {
  auto* b = milestoneButtons.at(static_cast<size_t>(m));
  return b->gameObject().activeSelf() && b->interactable();
}
bool ReobustEventMilestoneBar::claimedShown(int m) const {
  return milestoneClaimedIcons.at(static_cast<size_t>(m))->activeSelf();
}

// Makes a new material for each launch, so that fading the opacity doesn't touch other images
// using the same look. The tween holds the material by shared pointer and can keep writing to it
// even if the image has taken another one by then.
void SmokeFader::Launch() {
  if (!smokeImage) return;
  auto material = std::make_shared<ui::Material>("Smoke");
  material->SetFloat("_Opacity", startFadeAmount);
  smokeImage->SetSharedMaterial(material);
  fade_.Kill();
  fade_ = tw::TweenRunner::Current()
              .Value<float>(startFadeAmount, 0, fadeTime, [material](float v) { material->SetFloat("_Opacity", v); })
              .SetDelay(delay);
}

// Keeps its own copy of the layout, because the flight reads the start point, the curve and the
// speed long after the build. Barrels, cannon, ball and effects share one parent, so their
// positions can be compared and copied without conversion. Later children are drawn over earlier
// ones, which puts the ball above the barrels.
void CanonballPanel::Build(ui::RectTransform& screen, const TreasureHuntLayout& layout, int milestones) {
  layout_ = layout;
  auto& rootRt = ui::Rt(gameObject());
  rootRt.SetParent(&screen, false);
  rootRt.Stretch();
  gameObject().name = "Cannon";
  root = &gameObject();
  TextAt("Title", rootRt, "TREASURE BARRELS", 64, {900, 90}, {0, 820});
  timer_ = TextAt("Timer", rootRt, "", 40, {600, 60}, {0, 740});
  auto* barObject = ui::CreateUiObject("MilestoneBarHolder", &rootRt);
  milestoneBar = barObject->AddComponent<ReobustEventMilestoneBar>();
  milestoneBar->Build(rootRt, milestones);
  auto* row = ui::CreateUiObject("Barrels", &rootRt);
  treasureParent = &ui::Rt(*row);
  treasureParent->SetSizeDelta({1080, 800});
  treasureParent->SetAnchoredPosition({0, 80});
  for (size_t i = 0; i < layout.barrels.size(); ++i) {
    auto* o = ui::CreateUiObject("Barrel" + std::to_string(i), treasureParent);
    auto* barrel = o->AddComponent<TreasureBarrel>();
    barrel->Build(*treasureParent, static_cast<int>(i), layout.barrels[i], layout.aimOffset);
    TreasureChests.push_back(barrel);
  }
  auto* cannon = BoxAt("Cannon", *treasureParent, {220, 160}, {layout.ballStart.x, layout.ballStart.y - 60},
                       {0.3f, 0.3f, 0.35f, 1});
  canon = &ui::Rt(*cannon);
  cannonButton = cannon->AddComponent<ui::Button>();
  cannon->name = "CannonButton";
  auto* ball = BoxAt("Ball", *treasureParent, {60, 60}, layout.ballStart, {0.08f, 0.08f, 0.08f, 1});
  CannonBallRT = &ui::Rt(*ball);
  ball->SetActive(false);
  // The barrel's burst: splinters and sparks all round, falling.
  explosionParent = &gui::parts::Particles("Explosion", *treasureParent, {0, 0},
                                           {.colour = {1, 0.6f, 0.1f, 1},
                                            .rate = 120,
                                            .speed = 420,
                                            .startSize = 30,
                                            .gravity = {0, -600, 0},
                                            .seconds = 0.25f,
                                            .lifetime = 0.7f})
                        ->gameObject();
  // The muzzle flash: a short cone of fire out of the cannon's mouth, then smoke.
  muzzleFlashParent = &gui::parts::Particles("MuzzleFlash", *treasureParent, {layout.ballStart.x, layout.ballStart.y + 40},
                                             {.colour = {1, 0.9f, 0.4f, 1},
                                              .rate = 90,
                                              .speed = 360,
                                              .spreadDegrees = 50,
                                              .seconds = 0.15f,
                                              .lifetime = 0.4f})
                          ->gameObject();
  // A child of the muzzle flash, so it appears and disappears with it. It is switched on by itself
  // here, and the parent then decides whether it shows.
  auto& smoke = gui::parts::Particles("Smoke", ui::Rt(*muzzleFlashParent), {0, 0},
                                      gui::parts::Smoke({0.75f, 0.75f, 0.78f, 0.8f}, 0.6f, 1.2f))
                    ->gameObject();
  gui::parts::Show(&smoke, true);
  TextAt("BallsLabel", rootRt, "CANNON BALLS", 30, {400, 40}, {0, -590});
  countText_ = TextAt("Balls", rootRt, "0", 48, {400, 70}, {0, -640});
  // Added last to cover the whole panel with a clear sheet that catches taps; SetBlockerListener
  // decides what such a tap does.
  auto* blockerObject = ui::CreateUiObject("Blocker", &rootRt);
  ui::Rt(*blockerObject).Stretch();
  blockerObject->AddComponent<ui::Image>()->SetColor({0, 0, 0, 0});
  blocker = blockerObject->AddComponent<ui::Button>();
  blockerObject->SetActive(false);
}

// The delayed calls are dropped along with the tweens, as their lambdas use this panel and its
// widgets.
void CanonballPanel::OnDestroy() {
  flight_.Kill();
  punch_.Kill();
  CancelInvoke();
}

// Sets the bar, opens the barrels already claimed and lists the others. A barrel without an entry
// in states counts as unclaimed. A tap on a barrel and a tap on the cannon end in the same
// callback: the barrel passes its own index, the cannon a random one from the list of closed
// barrels.
void CanonballPanel::InitializePanel(std::function<void(int32_t)> milestoneClaim, std::function<void(int32_t)> onComplete,
                                     const std::vector<core::GameModeEventReward>& milestoneRewards,
                                     int32_t currentMilestoneIndex,
                                     const std::vector<core::CanonBallGameRewardState>& states,
                                     const std::vector<bool>& roadRewardStates) {
  milestoneBar->InitializeMilestoneBar(std::move(milestoneClaim), milestoneRewards, currentMilestoneIndex,
                                       roadRewardStates);
  // Built up again from the states, so calling the method a second time doesn't list a barrel
  // twice.
  _unclaimedRewardIndexes.clear();
  for (size_t i = 0; i < TreasureChests.size(); ++i) {
    auto* barrel = TreasureChests[i];
    if (i < states.size() && states[i].claimed) {
      barrel->DeactivateButton();
      continue;
    }
    const auto index = static_cast<int32_t>(i);
    barrel->Button()->onClick.RemoveAllListeners();
    barrel->Button()->onClick.AddListener([onComplete, index] {
      if (onComplete) onComplete(index);
    });
    _unclaimedRewardIndexes.push_back(index);
  }
  cannonButton->onClick.RemoveAllListeners();
  // With no closed barrel left the cannon gets no action. The lambda checks the list again at the
  // tap, because shots shorten it after this point.
  cannonArmed_ = !_unclaimedRewardIndexes.empty();
  if (cannonArmed_)
    cannonButton->onClick.AddListener([this, onComplete] {
      if (onComplete && !_unclaimedRewardIndexes.empty()) onComplete(GetRandomIndex());
    });
}

// Three xor-shift steps advance the state, and the remainder picks an entry: state 17 with 5
// closed barrels would give entry 2. The state must not be zero, since shifting and xoring zero
// gives zero for good. The empty check comes first because a remainder by zero is undefined.
int32_t CanonballPanel::GetRandomIndex() {
  if (_unclaimedRewardIndexes.empty()) return -1;
  randomState_ ^= randomState_ << 13;
  randomState_ ^= randomState_ >> 7;
  randomState_ ^= randomState_ << 17;
  return _unclaimedRewardIndexes[randomState_ % _unclaimedRewardIndexes.size()];
}

// Plays one shot from the cannon's punch to the opened barrel; the result arrives through
// onShootComplete about a second after the hit. The bar and the menu buttons are switched off here
// and come back in PlayExplosionParticles, so the chain Fire, flight, explosion has to run to its
// end. chestIndex must name an existing barrel, as it is used as an index without a check.
void CanonballPanel::ShootChest(int32_t chestIndex, std::function<void()> onShootComplete) {
  milestoneBar->SetButtonsEnable(false);
  isShootingInProcess = true;
  CannonBallRT->gameObject().SetActive(true);
  if (SetMenuButtonsActive) SetMenuButtonsActive(false);
  // The cannon's punch: out and back once in 0.4 s.
  punch_.Kill(true);
  punch_ = tw::TweenRunner::Current().NewSequence();
  punch_.Append(ui::TweenScale(*canon, {1.15f, 0.9f}, 0.2f)).Append(ui::TweenScale(*canon, {1, 1}, 0.2f));
  // Waits 0.2 s, the length of the first half of the punch, so the ball leaves when the cannon is
  // squeezed the most.
  Invoke("Fire", 0.2f, [this, chestIndex, onShootComplete = std::move(onShootComplete)] {
    Sound("cannon_fire");
    PlayMuzzleFlashParticles();
    const auto* target = TreasureChests[static_cast<size_t>(chestIndex)]->Transform();
    const Vector2 a = target->anchoredPosition(), b = CannonBallRT->anchoredPosition();
    // Flight time is straight distance over speed, for both legs together: 900 units at speed 600
    // take 1.5 s. The lower bound on the speed prevents a division by zero. The ball is at its
    // start point here, as each flight puts it back there.
    const float d = std::hypot(a.x - b.x, a.y - b.y) / std::max(layout_.speed, 1e-3f);
    CreateSlerpAnimation(chestIndex, d, onShootComplete);
  });
  // Taken off the list at once and not at the hit, so that the cannon's random choice can't name a
  // barrel that is already being shot at.
  _unclaimedRewardIndexes.erase(std::remove(_unclaimedRewardIndexes.begin(), _unclaimedRewardIndexes.end(), chestIndex),
                                _unclaimedRewardIndexes.end());
  if (_unclaimedRewardIndexes.empty()) {
    cannonButton->onClick.RemoveAllListeners();
    cannonArmed_ = false;
  }
}

// The ball's place for t from 0 to 2: up to 1 it flies from the start to the barrel's aim point,
// from 1 on it drops from there to the barrel. The curve is read at t itself and gives the share
// of the current leg, so its part from 1 to 2 must climb from 0 to 1 again for the drop to be
// seen.
Vector2 CanonballPanel::FlightPoint(int32_t index, float t) const {
  const auto* barrel = TreasureChests.at(static_cast<size_t>(index));
  const Vector2 S = layout_.ballStart, A = barrel->OffsetTransform()->anchoredPosition(),
                B = barrel->Transform()->anchoredPosition();
  const float a = EvaluateCurve(layout_.ballCurve, t);
  if (t < 1) {
    // The leg is an arc around a centre set trialOffset below the midpoint. For a start at (0, 0),
    // an aim point at (200, 400) and an offset of 100, the midpoint is (100, 200) and the centre
    // (100, 100). Both ends are taken relative to it, turned by Slerp and moved back.
    const Vector2 c{(S.x + A.x) / 2, (S.y + A.y) / 2 - layout_.trialOffset};
    const Vector2 p = Slerp({S.x - c.x, S.y - c.y}, {A.x - c.x, A.y - c.y}, a);
    return {c.x + p.x, c.y + p.y};
  }
  // The drop uses a tenth of the offset, so its centre lies close to the midpoint of that leg.
  const Vector2 c{(A.x + B.x) / 2, (A.y + B.y) / 2 - layout_.trialOffset / 10};
  const Vector2 p = Slerp({A.x - c.x, A.y - c.y}, {B.x - c.x, B.y - c.y}, a);
  return {c.x + p.x, c.y + p.y};
}

void CanonballPanel::CreateSlerpAnimation(int32_t index, float duration, std::function<void()> onShootComplete) {
  // Stops a flight still running, as two of them would move the same ball. One value from 0 to 2
  // drives both legs, so place and size can't drift apart.
  flight_.Kill();
  flight_ = tw::TweenRunner::Current()
                .Value<float>(0, 2, duration,
                              [this, index](float t) {
                                const float e = std::clamp(EvaluateCurve(layout_.ballCurve, t), 0.0f, 1.0f);
                                CannonBallRT->SetAnchoredPosition(FlightPoint(index, t));
                                // The ball seems to come nearer and then fall away: it grows from
                                // 1 to 1.5 on the first leg and shrinks to 0.5 on the second.
                                // Halfway through the second, with e at 0.5, it is 1.5 - 0.5 = 1.
                                // e is clamped, so a curve that overshoots moves neither limit.
                                const float s = t < 1 ? 1 + e * 0.5f : 1.5f + e * (0.5f - 1.5f);
                                CannonBallRT->SetLocalScale({s, s});
                              })
                .OnComplete([this, index, onShootComplete = std::move(onShootComplete)] {
                  // Hidden before it is put back, so the jump to the cannon isn't seen. Place and
                  // scale must be restored here, since the next shot measures its distance from
                  // the ball's position.
                  CannonBallRT->gameObject().SetActive(false);
                  CannonBallRT->SetAnchoredPosition(layout_.ballStart);
                  CannonBallRT->SetLocalScale({1, 1});
                  auto* barrel = TreasureChests[static_cast<size_t>(index)];
                  ui::Rt(*explosionParent).SetAnchoredPosition(barrel->Transform()->anchoredPosition());
                  // Starts the burst and a one second wait; the barrel is therefore already open
                  // when onShootComplete runs.
                  PlayExplosionParticles(onShootComplete);
                  barrel->DeactivateButton();
                });
}

// The flash stays on for 2 s, longer than its own particles need, so that the smoke hanging under
// it can fade out.
void CanonballPanel::PlayMuzzleFlashParticles() {
  muzzleFlashParent->SetActive(true);
  Invoke("MuzzleFlash", 2, [this] { muzzleFlashParent->SetActive(false); });
}

// Ends the shot one second after the hit. The callback runs first, while isShootingInProcess is
// still set and the menu is still off, so what it does counts as part of the shot. After it the
// menu buttons, the flag and the bar are released, which is why the callback must return for the
// screen to become usable.
void CanonballPanel::PlayExplosionParticles(std::function<void()> onShootComplete) {
  explosionParent->SetActive(true);
  Invoke("Explosion", 1, [this, onShootComplete = std::move(onShootComplete)] {
    if (onShootComplete) onShootComplete();
    if (SetMenuButtonsActive) SetMenuButtonsActive(true);
    isShootingInProcess = false;
    explosionParent->SetActive(false);
    milestoneBar->SetButtonsEnable(true);
  });
}

void CanonballPanel::SetCannonBallCount(int32_t n) {
  CannonBallCount = n;
  countText_->SetText(std::to_string(n));
}
const std::string& CanonballPanel::countText() const { return countText_->text(); }

// The fill and the claim button are moved by the same number, so a milestone opens as the bar
// reaches it.
void CanonballPanel::SetMilestoneBarState(int32_t n) {
  milestoneBar->SetMilestoneFillBarr(n);
  milestoneBar->EnableCurrentMilestoneRewardClaim(n);
}

// The image is added once: when the object already has one, the conditional does nothing, so
// repeated calls are harmless.
void CanonballPanel::SetCannonBallPanelImages() {
  if (HasSprite("robust_event_shoot_background"))
    root->GetComponent<ui::Image>() ? void() : void(root->AddComponent<ui::Image>()->SetSprite("robust_event_shoot_background"));
}

void CanonballPanel::SetTimerTxt(const std::string& t) { timer_->SetText(t); }
void CanonballPanel::SetBlockerActive(bool active) { blocker->gameObject().SetActive(active); }
bool CanonballPanel::blockerActive() const { return blocker->gameObject().activeSelf(); }
void CanonballPanel::SetBlockerListener(std::function<void(int32_t)> onComplete) {
  blocker->onClick.RemoveAllListeners();
  blocker->onClick.AddListener([onComplete = std::move(onComplete)] {
    if (onComplete) onComplete(5);
  });
}

// ---- Quests ----

std::string RobustQuestCanvas::QuestRefreshText(int hour, int minute) {
  // Minutes to the next 20:00 UTC; at 20:00 itself the next one is a day away.
  int left = (kRefreshHourUtc * 60 - (hour * 60 + minute) + 24 * 60) % (24 * 60);
  if (left == 0) left = 24 * 60;
  // At 21:30 the minutes left are (1200 - 1290 + 1440) % 1440 = 1350, which reads 22h 30m.
  return fmt::format("{} {}h {}m", RobustLocalized(core::LocalizedStringEnum::NEWQUESTSIN, "New Quests In:"), left / 60,
                     left % 60);
}

// The sheet and the panel are hidden at the end, while the canvas object itself stays as it is;
// isOpen therefore looks at the panel. The panel is built 1800 below the centre, so the first
// opening slides it up from there.
void RobustQuestCanvas::Build(ui::RectTransform& screen, int rowCount) {
  auto& root = ui::Rt(gameObject());
  root.SetParent(&screen, false);
  root.Stretch();
  gameObject().name = "QuestCanvas";
  robustQuestCanvas_ = &gameObject();
  negativeSpace_ = ui::CreateUiObject("NegativeSpace", &root);
  ui::Rt(*negativeSpace_).Stretch();
  negativeSpace_->AddComponent<ui::Image>()->SetColor({0, 0, 0, 0.5f});
  negativeSpace_->AddComponent<ui::Button>()->onClick.AddListener([this] { CloseQuestCanvas(); });
  auto* panel = Box("Panel", root, {1040, 1500}, -1800, kPanel);
  robustQuestRect_ = &ui::Rt(*panel);
  TextAt("Title", *robustQuestRect_, "EVENT QUESTS", 56, {800, 80}, {0, 680});
  questCounterText_ = TextAt("Counter", *robustQuestRect_, "", 38, {800, 60}, {0, 610});
  for (int i = 0; i < rowCount; ++i) {
    auto* o = ui::CreateUiObject("Quest" + std::to_string(i), robustQuestRect_);
    auto* row = o->AddComponent<RobustQuestMissionParent>();
    row->Build(*robustQuestRect_, i);
    rows.push_back(row);
  }
  ButtonAt("CloseButton", *robustQuestRect_, "CLOSE", {400, 120}, {0, -660}, [this] { CloseQuestCanvas(); });
  negativeSpace_->SetActive(false);
  panel->SetActive(false);
}

void RobustQuestCanvas::OnDestroy() {
  slide_.Kill();
  CancelInvoke();
}

bool RobustQuestCanvas::isOpen() const { return robustQuestRect_->gameObject().activeSelf(); }
const std::string& RobustQuestCanvas::counterText() const { return questCounterText_->text(); }

// Shows the objects before the slide, as a hidden panel couldn't be seen moving. A closing slide
// may still be running and has to be stopped, or its completion would hide the panel that was just
// opened.
void RobustQuestCanvas::OpenQuestCanvas() {
  Sound("ui_transition_up");
  if (enableMainMenuSwipe) enableMainMenuSwipe(false);
  robustQuestCanvas_->SetActive(true);
  negativeSpace_->SetActive(true);
  robustQuestRect_->gameObject().SetActive(true);
  slide_.Kill();
  slide_ = ui::TweenAnchorPos(*robustQuestRect_, {0, 0}, 0.18f).SetEase(tw::Ease::OutCubic);
  // Cancelled by name first, so that opening twice doesn't leave two repeats running. The text is
  // drawn once now, because the repeat starts after 10 s; as it shows whole minutes, a step of 10
  // s keeps it close enough.
  CancelInvoke("QuestRefresh");
  UpdateQuestRefreshTimer();
  InvokeRepeating("QuestRefresh", 10, 10, [this] { UpdateQuestRefreshTimer(); });
}

// Slides down by the panel's own height and hides it when the slide is done. isOpen keeps
// answering true until then. The sheet goes at the same moment, so it still catches taps during
// the slide.
void RobustQuestCanvas::CloseQuestCanvas() {
  Sound("ui_transition_down");
  slide_.Kill();
  slide_ = ui::TweenAnchorPos(*robustQuestRect_, {0, -robustQuestRect_->sizeDelta().y}, 0.18f)
               .SetEase(tw::Ease::OutCubic)
               .OnComplete([this] {
                 robustQuestRect_->gameObject().SetActive(false);
                 negativeSpace_->SetActive(false);
               });
}

void RobustQuestCanvas::UpdateQuestRefreshTimer() {
  const int64_t now = core::CurrentEpochTime::GetCurrentUTCEpochTimeInMilliseconds();
  // Whole minutes since the epoch, reduced to the minute of the UTC day: 21:30 gives 1290, which
  // splits into 21 and 30.
  const int64_t minutes = (now / 60000) % (24 * 60);
  questCounterText_->SetText(QuestRefreshText(static_cast<int>(minutes / 60), static_cast<int>(minutes % 60)));
}

void RobustQuestMissionParent::Build(ui::RectTransform& list, int index) {
  index_ = index;
  auto& root = ui::Rt(gameObject());
  root.SetParent(&list, false);
  root.SetSizeDelta({980, 170});
  root.SetAnchoredPosition({0, 470 - 185.0f * static_cast<float>(index)});
  gameObject().name = "Quest" + std::to_string(index);
  gameObject().AddComponent<ui::Image>()->SetColor({0.16f, 0.18f, 0.30f, 1});
  questDescription = TextAt("Description", root, "", 34, {560, 60}, {-170, 40});
  auto* sliderObject = BoxAt("Bar", root, {560, 30}, {-170, -30}, {0.08f, 0.08f, 0.1f, 1});
  questProgressSlider = sliderObject->AddComponent<ui::Slider>();
  questProgressAmount = TextAt("Progress", root, "", 30, {560, 40}, {-170, -30});
  rewardAmount = TextAt("Reward", root, "", 34, {140, 60}, {200, 0});
  questButton = ButtonAt("ClaimButton", root, "CLAIM", {200, 110}, {370, 0});
  completedMark = &TextAt("Completed", root, "DONE", 34, {200, 60}, {370, 0})->gameObject();
  completedMark->SetActive(false);
  // Rows are built ahead and stay hidden until SetRobustQuestParent gives them a quest.
  gameObject().SetActive(false);
}

// Works out the row's state from progress and pass, and wires the button to match. A premium quest
// without the pass is locked, even at full progress. A quest with enough progress is ready, for
// instance 5 of 5. A completed quest overrides both at the end. Anything else is in progress.
void RobustQuestMissionParent::Fill(const core::QuestSO& quest, bool isUserPremium,
                                    const std::function<void()>& onCompletedAction,
                                    const std::function<void(bool)>& countQuestButtonPinAction) {
  questProgressAmount->SetText(fmt::format("{}/{}", quest.amount, quest.requiredAmount));
  // The share is clamped because progress can pass the goal: 7 of 5 fills the bar and no more. A
  // goal of 0 counts as full, which avoids the division. The value is set without a notification,
  // as no user moved the slider.
  questProgressSlider->SetValueWithoutNotify(
      quest.requiredAmount > 0 ? std::clamp(static_cast<float>(quest.amount) / static_cast<float>(quest.requiredAmount), 0.0f, 1.0f)
                               : 1.0f);
  rewardAmount->SetText(std::to_string(quest.questReward));
  RobustQuestStates state = RobustQuestStates::InProgress;
  if (quest.isPremium && !isUserPremium) {
    SetQuestParentState(RobustQuestStates::PremiumLocked);
    state = RobustQuestStates::PremiumLocked;
  }
  if (quest.amount >= quest.requiredAmount && (isUserPremium || !quest.isPremium)) {
    // The pin's count goes up when the row becomes ready for the first time. The flag set below
    // remembers it, so later refreshes of the same ready quest don't count it again.
    if (!isAlreadyReadyToTurnIn && !quest.isCompleted && countQuestButtonPinAction) countQuestButtonPinAction(true);
    questButton->onClick.RemoveAllListeners();
    questButton->onClick.AddListener([onCompletedAction] {
      if (onCompletedAction) onCompletedAction();
    });
    isAlreadyReadyToTurnIn = true;
    state = RobustQuestStates::ReadyToTurnIn;
  }
  // Comes after the listeners were set: the ready state leaves them alone, while the locked state
  // replaces them with its own message.
  SetQuestParentState(quest.isCompleted ? RobustQuestStates::Completed : state);
}

void RobustQuestMissionParent::SetRobustQuestParent(const core::QuestSO& quest, bool isUserPremium,
                                                    std::function<void()> onCompletedAction,
                                                    std::function<void(bool)> countQuestButtonPinAction) {
  gameObject().SetActive(true);
  questDescription->SetText(quest.description);
  Fill(quest, isUserPremium, onCompletedAction, countQuestButtonPinAction);
  // Must follow Fill, which switches the button off for a quest in progress. An ad quest is the
  // exception, as its button is the way to make progress, so it is turned on again and shows the
  // ad. Once it is ready to turn in, the claim action from Fill stays.
  if (quest.questType == core::QuestTypes::WatchAd && !quest.isCompleted && state_ != RobustQuestStates::ReadyToTurnIn) {
    questButton->SetInteractable(true);
    questButton->onClick.RemoveAllListeners();
    questButton->onClick.AddListener([this] {
      if (showWatchAdQuestAd) showWatchAdQuestAd();
    });
  }
}

// For progress on the quest already in the row: it redraws numbers and state but leaves the
// description and the row's visibility as they are.
void RobustQuestMissionParent::UpdateRobustQuestParent(const core::QuestSO& quest, bool isUserPremium,
                                                       std::function<void()> onCompletedAction,
                                                       std::function<void(bool)> countQuestButtonPinAction) {
  Fill(quest, isUserPremium, onCompletedAction, countQuestButtonPinAction);
}

bool RobustQuestMissionParent::claimUsable() const { return questButton->interactable(); }
void RobustQuestMissionParent::SetClaimUsable(bool usable) { questButton->SetInteractable(usable); }

// Sets the look and the button for one state. The in-progress and ready states don't touch the
// listeners, which belong to Fill. The completed state hides the button and the reward and shows
// the mark in the button's place.
void RobustQuestMissionParent::SetQuestParentState(RobustQuestStates state) {
  state_ = state;
  auto* background = gameObject().GetComponent<ui::Image>();
  switch (state) {
    case RobustQuestStates::InProgress:
      questButton->SetInteractable(false);
      if (background) background->SetColor({0.16f, 0.18f, 0.30f, 1});
      return;
    case RobustQuestStates::ReadyToTurnIn:
      questButton->SetInteractable(true);
      if (background) background->SetColor({0.18f, 0.36f, 0.22f, 1});
      return;
    case RobustQuestStates::Completed:
      questButton->SetInteractable(false);
      questButton->gameObject().SetActive(false);
      completedMark->SetActive(true);
      rewardAmount->gameObject().SetActive(false);
      if (background) background->SetColor({0.12f, 0.12f, 0.14f, 1});
      gameObject().transform().SetAsLastSibling();
      return;
    case RobustQuestStates::PremiumLocked:
      // The button stays usable although the quest is locked, because the tap is what tells the
      // player about the pass; the former listeners go first, so a claim can't be started from
      // here.
      questButton->SetInteractable(true);
      questButton->onClick.RemoveAllListeners();
      questButton->onClick.AddListener(
          [] { meta::economy::FloatingTextManager::ShowFloatingText(meta::economy::FloatingTextName::BUYEVENTPASS); });
      if (background) background->SetColor({0.30f, 0.24f, 0.10f, 1});
      return;
  }
}

// ---- Builder ----

RobustEventScreens BuildRobustEventScreens(ui::RectTransform& overlay, const TreasureHuntLayout& layout,
                                           int rouletteRewards, int milestones, int rules) {
  // Creates the views in drawing order, as a later child lies over an earlier one: roulette,
  // cannon, tab bar, quests and then the popups. Moving one of them changes what covers what. The
  // roulette panel receives the tab bar and the popups as pointers, which its methods use without
  // a check in most places.
  RobustEventScreens s;
  s.canvas = ui::CreateUiObject("RobustEventCanvas", &overlay);
  auto& screen = ui::Rt(*s.canvas);
  screen.Stretch();
  s.canvas->AddComponent<ui::Image>()->SetColor({0.07f, 0.09f, 0.16f, 1});
  auto* rouletteObject = ui::CreateUiObject("Roulette", &screen);
  s.roulette = rouletteObject->AddComponent<RouletteAndGeneralPanel>();
  s.roulette->Build(screen, layout);
  auto* cannonObject = ui::CreateUiObject("Cannon", &screen);
  s.cannon = cannonObject->AddComponent<CanonballPanel>();
  s.cannon->Build(screen, layout, milestones);
  // The roulette is the first screen, matching the tab that InitializeRobustSwitchPanel selects,
  // so the cannon starts hidden.
  cannonObject->SetActive(false);
  auto* tabs = ui::CreateUiObject("SwitchPanel", &screen);
  s.roulette->switchPanel = tabs->AddComponent<RobustSwitchPanel>();
  s.roulette->switchPanel->Build(screen);
  auto* questObject = ui::CreateUiObject("QuestCanvas", &screen);
  s.quests = questObject->AddComponent<RobustQuestCanvas>();
  s.quests->Build(screen, layout.questRows);
  auto popup = [&](auto* component, auto build) {
    build(component);
    return component;
  };
  s.roulette->infoPopup = popup(ui::CreateUiObject("InfoPopup", &screen)->AddComponent<RobustEventInfoPopup>(),
                                [&](RobustEventInfoPopup* p) { p->Build(screen, rouletteRewards); });
  s.roulette->rulePopup = popup(ui::CreateUiObject("RulePopup", &screen)->AddComponent<RobustEventRulePopup>(),
                                [&](RobustEventRulePopup* p) { p->Build(screen, rules); });
  s.roulette->luckyPassPopup =
      popup(ui::CreateUiObject("LuckyPassPopup", &screen)->AddComponent<RobustEventLuckyPassPopup>(),
            [&](RobustEventLuckyPassPopup* p) { p->Build(screen); });
  s.roulette->tokenPopup = popup(ui::CreateUiObject("TokenPopup", &screen)->AddComponent<RobustEventTokenPopup>(),
                                 [&](RobustEventTokenPopup* p) { p->Build(screen); });
  s.canvas->SetActive(false);
  // This popup hangs on the overlay and not on the event's canvas, because it announces the event
  // while that canvas is still hidden.
  auto* started = ui::CreateUiObject("RobustEventStartedPopup", &overlay);
  s.startedPopup = started->AddComponent<RobustEventStartedPopup>();
  s.startedPopup->Build(overlay);
  return s;
}

// ---- The screens for the controller ----

namespace {

// The screens a controller was given, kept on its object.
class RobustEventScreenSet final : public platform::engine::Behaviour {
 public:
  // Lives as long as the manager's object, so the pointers can be found again from the manager
  // alone.
  RobustEventScreens screens;
};

}  // namespace

// The rules are just stored; the popup draws them when it is opened next.
void RouletteAndGeneralPanel::SetRules(std::vector<core::lobby::EventRule> rules) {
  if (rulePopup) rulePopup->rules = std::move(rules);
}

void RouletteAndGeneralPanel::SetLuckyPassBanner() {
  if (luckyPassPopup) luckyPassPopup->SetBannerImage();
}

void CanonballPanel::SetShown(bool shown) {
  if (root) root->SetActive(shown);
}

void BuildRobustEventScreensFor(RobustEventManager& manager, platform::ui::RectTransform& overlay,
                                const TreasureHuntLayout& layout, RobustEventManager::Hooks hooks) {
  // The sizes come from the manager, so rows, milestones and rules are built to match its data.
  // The set is added to the manager's object before the views are handed over, which lets
  // RobustEventScreensOf find them from then on.
  const RobustEventScreenSizes sizes = manager.ScreenSizes();
  auto* set = manager.gameObject().AddComponent<RobustEventScreenSet>();
  set->screens = BuildRobustEventScreens(overlay, layout, sizes.rouletteRewards, sizes.milestones, sizes.rules);
  const auto& s = set->screens;
  manager.Build({s.roulette, s.cannon, s.quests, s.startedPopup}, std::move(hooks));
}

// A manager that was given no screens gets a shared empty set, so callers receive a valid
// reference and have to check the pointers in it instead.
const RobustEventScreens& RobustEventScreensOf(const RobustEventManager& manager) {
  static const RobustEventScreens none;
  const auto* set = manager.gameObject().GetComponent<RobustEventScreenSet>();
  return set ? set->screens : none;
}

RobustEventManager& BuildRobustEvent(platform::engine::Runtime& runtime, std::function<client::ConnectionManager*()> flow,
                                     platform::ui::RectTransform& overlay, const TreasureHuntLayout& layout,
                                     RobustEventManager::Hooks menu) {
  // Puts the manager on an object of its own and fills the hooks that talk to the backend. These
  // replace whatever the caller had set in the same places, while the other hooks pass through as
  // given.
  auto* object = runtime.CreateGameObject("RobustEventManager");
  auto* manager = object->AddComponent<RobustEventManager>();
  // The connection is asked for at the moment of the call and not kept, because it may be missing
  // or replaced in between; without one the answer is empty. The captured function belongs to the
  // lambda object and not to the coroutine's frame, so the hook must stay alive until the body has
  // read it. The hooks below follow the same pattern.
  menu.spin = [flow]() -> RobustEventManager::Answer {
    auto* f = flow ? flow() : nullptr;
    if (!f) co_return std::nullopt;
    co_return co_await f->actions().RouletteSpinRequest();
  };
  menu.slotReward = [flow](int32_t i) -> RobustEventManager::Answer {
    auto* f = flow ? flow() : nullptr;
    if (!f) co_return std::nullopt;
    co_return co_await f->actions().GetSlotReward(i);
  };
  menu.milestone = [flow](int32_t i) -> RobustEventManager::Answer {
    auto* f = flow ? flow() : nullptr;
    if (!f) co_return std::nullopt;
    co_return co_await f->actions().ClaimRobustEventMilestone(i);
  };
  // Quest claims report success as a plain bool, so a missing connection counts as a refused
  // claim.
  menu.questCollect = [flow](int32_t i) -> platform::task::Task<bool> {
    auto* f = flow ? flow() : nullptr;
    if (!f) co_return false;
    co_return co_await f->actions().RobustQuestCollect(i);
  };
  menu.tutorialEnd = [flow]() -> RobustEventManager::Answer {
    auto* f = flow ? flow() : nullptr;
    if (!f) co_return std::nullopt;
    co_return co_await f->actions().EventTutorialEndRequest();
  };
  menu.closePopup = [flow]() -> RobustEventManager::Answer {
    auto* f = flow ? flow() : nullptr;
    if (!f) co_return std::nullopt;
    co_return co_await f->actions().EventClosePopupEndRequest();
  };
  // A default for callers that bring no handler of their own; without a connection at that moment
  // nothing is shown.
  if (!menu.connectionLost)
    menu.connectionLost = [flow] {
      if (auto* f = flow ? flow() : nullptr)
        f->OpenErrorPopUpWithPredefinedAction(core::ErrorTypes::ConnectionError,
                                              core::PredefinedActionTypes::InternetConnectionLostRelog, false, false);
    };
  // Comes last, since the hooks are moved into the manager here and changes to the local ones
  // would no longer reach it.
  BuildRobustEventScreensFor(*manager, overlay, layout, std::move(menu));
  return *manager;
}

}  // namespace menu::liveops
