/*
 * Runs the reward roulette: a strip of slots scrolls until the result stands under a ticking pin,
 * then reward cards fly in. SetSpinRewards places the rewards so that the result lands in the slot
 * Create put at the strip's origin, and SetPanelEnabled starts the scroll and the pin, which
 * Update swings. The spin reward setters fill cards and pass them to CardMover; closing hides the
 * panel and returns those cards. Most steps are delayed calls, so they reach the panel through a
 * Ref and are killed with it as their target.
 */
#include "menu/economy/roulette_animation_panel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "gui/screen_parts.h"
#include "core/event_logger.h"
#include "core/service.h"
#include "menu/economy/shop_tiles.h"
#include "platform/anim/particle_effect.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ref.h"
#include "platform/ui/canvas.h"
#include "platform/engine/runtime.h"
#include "platform/tween/runner.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/sprites.h"
#include "platform/ui/ui_tweens.h"

namespace menu::economy {

namespace ui = platform::ui;
using platform::engine::Ref;
using namespace gui::parts;

namespace {

void RouletteLog(const std::string& what) {
  core::KZEventLogger::EventLog(core::EventLogLevel::Warning, core::EventLogType::Warning, "RouletteAnimationPanel",
                                what);
}

// A value that is not a whole number, such as a string, null or 2.5, counts as 0, which the
// resource branches treat as nothing to show.
int32_t Count(const nlohmann::json& v) { return v.is_number_integer() ? v.get<int32_t>() : 0; }

// The callers here pass type 0 for gold, 1 for gems, 3 for a unit card and 4 for a hero card.
core::GameModeEventReward Reward(int32_t type, int32_t amount, std::string cardId = {}) {
  core::GameModeEventReward r;
  r.rewardType = type;
  r.amount = amount;
  r.cardId = std::move(cardId);
  return r;
}

}  // namespace

// ---- CardMover ----

float CardMover::DefaultSizeCurve(float t) {
  // Ease in-out from 1 up to 1.2 at the middle and back to 1.
  t = std::clamp(t, 0.0f, 1.0f);
  // `half` climbs from 0 to 1 at the middle and falls back, and the next line smooths it. At t
  // 0.25 it is 0.5, eased is 0.25 * 2 = 0.5 and the scale is 1.1.
  const float half = t < 0.5f ? t * 2 : (1 - t) * 2;
  const float eased = half * half * (3 - 2 * half);
  return 1 + 0.2f * eased;
}

// Flies a card from firstPosition, wherever the card stood before, to `target`. The size curve
// multiplies the scale the card had at the call. A card destroyed on the way is skipped by the
// step, yet onLanded still runs when the time is up.
void CardMover::MoveCard(ui::RectTransform& card, platform::Vector2 target, std::function<void()> onLanded) {
  const platform::Vector2 start = firstPosition;
  const platform::Vector2 startScale = card.localScale();
  // The step divides by the duration, so zero or a negative setting falls back to 1 s.
  const float duration = moveDuration > 0 ? moveDuration : 1;
  ToggleUIParticleEffects(card, true);
  const SizeCurve curve = sizeCurve ? sizeCurve : SizeCurve(&CardMover::DefaultSizeCurve);
  Ref<ui::RectTransform> cardRef(&card);
  runtime()
      .tweens()
      .Value<float>(0, duration, duration,
                    [cardRef, start, target, startScale, duration, curve](float t) {
                      auto* c = cardRef.get();
                      if (!c) return;
                      // A hidden card is switched on by the first step of its flight, not before.
                      c->gameObject().SetActive(true);
                      const float p = std::clamp(t / duration, 0.0f, 1.0f);
                      c->SetAnchoredPosition({start.x + (target.x - start.x) * p, start.y + (target.y - start.y) * p});
                      const float s = curve(t / duration);
                      c->SetLocalScale({s * startScale.x, s * startScale.y});
                    })
      .SetEase(platform::tween::Ease::Linear)
      .SetTarget(this)
      .OnComplete([onLanded = std::move(onLanded)] {
        if (onLanded) onLanded();
      });
}

void CardMover::ToggleUIParticleEffects(ui::RectTransform& card, bool isActive) {
  for (auto* fx : card.gameObject().GetComponentsInChildren<platform::anim::ParticleEffect>(true)) {
    if (isActive) fx->Play();
    else fx->Stop();
  }
}

// Starts each card on a fixed timetable, at 1.0 s, 1.9 s, 2.8 s and so on, without waiting for the
// one before to land. The shorter of the two lists sets how many fly.
void CardMover::MoveCardsInSequence() {
  Ref<CardMover> self(this);
  for (size_t i = 0; i < cards.size() && i < targets.size(); ++i) {
    Ref<ui::RectTransform> card(cards[i]);
    const platform::Vector2 target = targets[i];
    runtime().tweens().DelayedCall(1.0f + 0.9f * static_cast<float>(i), [self, card, target] {
      if (self && card)
        self->MoveCard(*card.get(), target, [card] {
          if (card) ToggleUIParticleEffects(*card.get(), false);
        });
    }).SetTarget(this);
  }
}

// Flies the row one card after another, each starting when the one before has landed. An empty row
// returns at once and does not call onComplete.
void CardMover::MoveCards(std::function<void()> onComplete) {
  landed = 0;
  if (cards.empty()) return;
  // A row longer than the slots lays the rest out after the last slot.
  while (targets.size() < cards.size()) {
    // With ten slots ending at x 450, an eleventh card gets 600. With no slots at all the first
    // card gets -450 + 150 = -300.
    const platform::Vector2 last = targets.empty() ? platform::Vector2{-450, 0} : targets.back();
    targets.push_back({last.x + 150, last.y});
  }
  // The new run number makes callbacks still pending from an earlier row stop at their checks, so
  // two rows cannot advance the same counter.
  Next(0, std::move(onComplete), ++run_);
}

// Handles card i and is called again from its landing until the last one. The completion callback
// moves along from step to step. Three cards with a 1 s flight and a 2 s last delay land at 1, 2
// and 5 s, and onComplete runs at 6 s.
void CardMover::Next(size_t i, std::function<void()> onComplete, int64_t run) {
  if (run != run_ || i >= cards.size()) return;
  Ref<CardMover> self(this);
  Ref<ui::RectTransform> card(cards[i]);
  const platform::Vector2 target = targets[i];
  const bool last = i + 1 == cards.size();
  auto fly = [self, card, target, last, i, run, onComplete = std::move(onComplete)]() mutable {
    // The delay before the last card leaves time for the mover or the card to go or for a new row
    // to start, so all three are checked again.
    if (!self || !card || self->run_ != run) return;
    self->MoveCard(*card.get(), target, [self, last, i, run, onComplete = std::move(onComplete)]() mutable {
      if (!self || self->run_ != run) return;
      ++self->landed;
      if (!last) {
        self->Next(i + 1, std::move(onComplete), run);
        return;
      }
      // The last card rests in its place for a second before the row is reported as done.
      self->runtime().tweens().DelayedCall(1, [self, run, onComplete = std::move(onComplete)] {
        if (self && self->run_ == run && onComplete) onComplete();
      }).SetTarget(self.get());
    });
  };
  // Just the last card is held back by lastCardDelayTime; the others take off at once.
  if (last && lastCardDelayTime > 0)
    runtime().tweens().DelayedCall(lastCardDelayTime, std::move(fly)).SetTarget(this);
  else
    fly();
}

void CardMover::MoveCardSingular() {
  Ref<CardMover> self(this);
  runtime().tweens().DelayedCall(3.1f, [self] {
    // The card is looked up when the delay ends, so whichever card is set by then is the one that
    // flies.
    if (!self || !self->singleCard) return;
    Ref<ui::RectTransform> card(self->singleCard);
    self->MoveCard(*self->singleCard, self->singleTarget, [self, card] {
      if (card) ToggleUIParticleEffects(*card.get(), false);
      if (self) ++self->landed;
    });
    ToggleUIParticleEffects(*self->singleCard, false);
    if (auto* rt = self->gameObject().GetComponent<ui::RectTransform>())
      ui::TweenScale(*rt, {1.3f, 1.3f}, 1).SetEase(platform::tween::Ease::InOutQuad);
  }).SetTarget(this);
}

// ---- PatternDots ----

void PatternDots::Populate(ui::MeshWriter& out, const ui::Rect& local) {
  const float cw = local.width / tiles, ch = local.height / tiles;
  // Written as a negated test so that a NaN size is turned away along with zero and negative ones.
  if (!(cw > 0 && ch > 0)) return;
  // Just the fraction of the origin matters: 1.25 and 0.25 draw the same picture, and -0.25
  // becomes 0.75. The animated origin can therefore jump by whole tiles without a visible break.
  const float fx = origin.x - std::floor(origin.x), fy = origin.y - std::floor(origin.y);
  // The dot's side is 0.4 of the cell's shorter side, so dots stay square in cells that are not.
  const float half = std::min(cw, ch) * 0.2f;
  const int n = static_cast<int>(std::ceil(tiles));
  for (int j = -1; j <= n; ++j)
    for (int i = -1; i <= n; ++i) {
      const float cx = local.x + (static_cast<float>(i) + 0.5f - fx) * cw;
      const float cy = local.y + (static_cast<float>(j) + 0.5f - fy) * ch;
      // A dot is kept or dropped whole, by its centre. With 4 tiles and a shift of 0.75, column 0
      // sits at -0.25 and is dropped, while the extra column 4 sits at 3.75 and fills the far
      // edge.
      if (cx < local.x || cx > local.xMax() || cy < local.y || cy > local.yMax()) continue;
      out.Quad(ui::SpriteCatalog::kWhiteTexture, {cx - half, cy - half, 2 * half, 2 * half}, {0, 0, 1, 1}, drawColor());
    }
}

// ---- RouletteAnimationPanel ----

RouletteAnimationPanel* RouletteAnimationPanel::Create(ui::RectTransform& parent, int32_t slotCount, int32_t resultIndex) {
  auto& r = ui::Rt(*ui::CreateUiObject("RouletteAnimationPanel", &parent));
  r.Stretch();
  auto* p = r.gameObject().AddComponent<RouletteAnimationPanel>();
  p->root = &r;
  p->background = Box("Background", r, {0, 0}, 0, {0.1f, 0.1f, 0.2f, 0.95f})->GetComponent<ui::Image>();
  ui::Rt(p->background->gameObject()).Stretch();
  p->patterns = Box("Pattern", r, {0, 0}, 0, {1, 1, 1, 0.1f})->GetComponent<ui::Image>();
  ui::Rt(p->patterns->gameObject()).Stretch();
  auto* dots = ui::CreateUiObject("PatternDots", &r);
  ui::Rt(*dots).Stretch();
  p->patternDots = dots->AddComponent<PatternDots>();
  p->patternDots->SetColor({1, 1, 1, 0.12f});
  // The glow frames the window the strip scrolls behind: three slots show,
  // the result's in the middle, under the pin.
  p->glow = Box("Glow", r, {kWindowSize.x + 60, kWindowSize.y + 60}, 0, {1, 1, 1, 0.3f})->GetComponent<ui::Image>();
  p->banner = Box("Banner", r, {900, 140}, 700, {0.5f, 0.2f, 0.1f, 1});
  p->ornaments = Box("Ornaments", r, {1000, 200}, -700, {0.8f, 0.6f, 0.2f, 1});
  auto& window = ui::Rt(*ui::CreateUiObject("Window", &r));
  window.SetSizeDelta(kWindowSize);
  window.gameObject().AddComponent<ui::Mask>();
  p->window = &window;
  auto& strip = ui::Rt(*ui::CreateUiObject("Strip", &window));
  strip.SetSizeDelta({200, 180.0f * static_cast<float>(std::max(1, slotCount))});
  p->moveObjects = &strip;
  // Without slots the upper bound would be -1, below the lower one, which std::clamp does not
  // allow; hence the separate 0.
  p->objectResultIndex = slotCount > 0 ? std::clamp(resultIndex, 0, slotCount - 1) : 0;
  // Slot i stands 180 below slot i - 1, and the result's slot at the strip's
  // origin, so the strip's end height puts the result under the pin with the
  // slots before and after it above and below.
  for (int32_t i = 0; i < slotCount; ++i) {
    auto* slot = RewardSlot::Create(strip, "Slot" + std::to_string(i));
    // With result index 2, slot 0 stands at 360, slot 2 at 0 and slot 3 at -180.
    ui::Rt(slot->gameObject()).SetAnchoredPosition({0, -180.0f * static_cast<float>(i - p->objectResultIndex)});
    p->slots.push_back(slot);
  }
  p->pin = &ui::Rt(*Box("Pin", r, {40, 120}, 0, {1, 0.3f, 0.2f, 1}));
  ui::Rt(p->pin->gameObject()).SetAnchoredPosition({150, 0});
  // The reveal's shines: sparkles streaming out of the result's slot, gold
  // for an ordinary reward, violet for hero shards.
  p->shine = &gui::parts::Particles("Shine", r, {0, 0}, gui::parts::Sparkles({1, 0.92f, 0.45f, 1}))->gameObject();
  p->shardShine = &gui::parts::Particles("ShardShine", r, {0, 0}, gui::parts::Sparkles({0.8f, 0.5f, 1, 1}))->gameObject();
  // Smoke puffs rising at the window's foot as the panel opens.
  const auto smoke = gui::parts::Smoke({0.85f, 0.85f, 0.9f, 0.55f}, 1.2f, 1.4f);
  for (float x : {-kWindowSize.x / 2, kWindowSize.x / 2}) {
    auto* puff = gui::parts::Particles("Smoke", r, {x, -kWindowSize.y / 2}, smoke);
    Show(&puff->gameObject(), true);
    // The puffs wait for SetPanelEnabled, which plays them at each opening.
    puff->playOnAwake = false;
    p->smokeFader.push_back(puff);
  }
  auto& mover = ui::Rt(*ui::CreateUiObject("CardMover", &r));
  mover.Stretch();
  p->cardMover = mover.gameObject().AddComponent<CardMover>();
  p->singleResourceCard = RewardSlot::Create(mover, "SingleResourceCard");
  p->singleCardRewardUI = RewardSlot::Create(mover, "SingleCard");
  // Ten cards of each kind are made ahead, with ten landing places from x -450 to 450. TakeCard
  // and MoveCards extend these when a spin brings more.
  for (int i = 0; i < 10; ++i) {
    p->resourceCards.push_back(RewardSlot::Create(mover, "ResourceCard" + std::to_string(i)));
    p->cardRewards.push_back(RewardSlot::Create(mover, "CardReward" + std::to_string(i)));
    p->cardMover->targets.push_back({-450.0f + 100.0f * static_cast<float>(i), 0});
  }
  // Each flying card trails sparkles of its own.
  auto trail = [](RewardSlot* card) {
    auto* fx = gui::parts::Particles("Trail", ui::Rt(card->gameObject()), {0, 0},
                                     gui::parts::Sparkles({1, 0.95f, 0.7f, 0.9f}));
    // A trail belongs to a flight: MoveCard starts it when the card takes off.
    fx->playOnAwake = false;
    Show(&fx->gameObject(), true);
  };
  for (auto* list : {&p->resourceCards, &p->cardRewards})
    for (auto* card : *list) trail(card);
  trail(p->singleResourceCard);
  trail(p->singleCardRewardUI);
  for (auto* s : p->resourceCards) Show(&s->gameObject(), false);
  for (auto* s : p->cardRewards) Show(&s->gameObject(), false);
  Show(&p->singleResourceCard->gameObject(), false);
  Show(&p->singleCardRewardUI->gameObject(), false);
  p->closeButton = MakeButton("CloseButton", r, "OK", -800, [p] { p->ClosePanel(); });
  Show(p->shine, false);
  Show(p->shardShine, false);
  // Provided before the panel is hidden, so the spin service can be found while nothing is on
  // screen.
  core::Service<core::RouletteSpinServices>::Provide(p->runtime(), p, p);
  p->provided_ = true;
  r.gameObject().SetActive(false);
  return p;
}

void RouletteAnimationPanel::OnDestroy() {
  // A panel that was not set up through Create never provided the service, so it has nothing to
  // withdraw.
  if (provided_) core::Service<core::RouletteSpinServices>::Withdraw(runtime(), this);
  runtime().tweens().KillTarget(this);
}

bool RouletteAnimationPanel::Shown() const { return gameObject().activeSelf(); }

// Fills the strip around the known result and sets the theme. Missing rewards or slots are logged
// and leave everything as it was. Themes other than the thematic one also book the reveal of the
// result's slot.
void RouletteAnimationPanel::SetSpinRewards(const std::vector<core::GameModeEventReward>& rewards, int32_t resultIndex,
                                            core::RoulettePanelTheme panelTheme, bool shard) {
  if (rewards.empty() || slots.empty()) {
    RouletteLog(rewards.empty() ? "no roulette rewards to show: nothing opened" : "a roulette panel without slots");
    return;
  }
  const auto n = static_cast<int64_t>(slots.size()), m = static_cast<int64_t>(rewards.size());
  // The remainder is lifted into 0 to m - 1, since % keeps the sign: with 8 rewards, -1 becomes 7
  // and 10 becomes 2.
  const int64_t result = ((resultIndex % m) + m) % m;
  // Filling starts at the result's slot and wraps round both lists, so the result meets its slot
  // whatever their lengths. With 5 slots, result slot 3, and reward 1 of 3 as the result, slots 3,
  // 4, 0, 1, 2 get rewards 1, 2, 0, 1, 2.
  for (int64_t i = 0; i < n && i < kMaxFillSteps; ++i)
    slots[static_cast<size_t>((objectResultIndex + i) % n)]->SetRewardContent(rewards[static_cast<size_t>((result + i) % m)]);
  isRewardShard = shard;
  SetPanelTheme(panelTheme);
  // Undoes the enlargement an earlier reveal left on this slot.
  ui::Rt(slots[static_cast<size_t>(objectResultIndex)]->gameObject()).SetLocalScale({1, 1});
  if (panelTheme != core::RoulettePanelTheme::Thematic) {
    Ref<RouletteAnimationPanel> self(this);
    runtime().tweens().DelayedCall(kShopRevealDelay, [self] {
      if (self) self->ShopReveal();
    }).SetTarget(this);
  }
}

void RouletteAnimationPanel::SetPanelTheme(core::RoulettePanelTheme t) {
  theme = t;
  Show(ornaments, false);
  Show(banner, true);
  static constexpr const char* kBackgrounds[] = {"defaultBackground", "gemBackground", "adBackground",
                                                 "thematicBackground"};
  static constexpr const char* kPatterns[] = {"defaultPattern", "gemPattern", "adPattern", "thematicPattern"};
  static constexpr platform::Color kColors[] = {
      {1, 1, 1, 0.3f}, {0.4f, 0.8f, 1, 0.4f}, {0.5f, 1, 0.5f, 0.4f}, {1, 0.6f, 0.2f, 0.4f}};
  // The three tables share this index and follow the theme's numeric order, so a new theme needs
  // an entry in each and a wider clamp. A value outside the range takes the nearest end.
  const auto i = static_cast<size_t>(std::clamp(static_cast<int32_t>(t), 0, 3));
  background->SetSprite(kBackgrounds[i]);
  patterns->SetSprite(kPatterns[i]);
  glow->SetColor(kColors[i]);
  if (t == core::RoulettePanelTheme::Thematic) {
    Show(ornaments, true);
    Show(banner, false);
  }
}

// The result's slot swells to 1.5 in 0.25 s and settles at 1.3, where it stays until the next
// SetSpinRewards. The shine switched on here is hidden again by SetPanelEnabled.
void RouletteAnimationPanel::ShopReveal() {
  auto& result = ui::Rt(slots[static_cast<size_t>(objectResultIndex)]->gameObject());
  Ref<ui::RectTransform> slot(&result);
  ui::TweenScale(result, {1.5f, 1.5f}, 0.25f).SetEase(platform::tween::Ease::Linear).OnComplete([slot] {
    if (slot) ui::TweenScale(*slot.get(), {1.3f, 1.3f}, 0.1f).SetEase(platform::tween::Ease::Linear);
  });
  Show(isRewardShard ? shardShine : shine, true);
}

// Adds to the list and does not replace what is there; ClosePanel runs the actions in the order
// they were added, once each.
void RouletteAnimationPanel::SetFinishAction(std::function<void()> action) {
  if (action) onSpinEnd.push_back(std::move(action));
}

void RouletteAnimationPanel::SetPanelEnabled(bool enabled, int32_t index) {
  const auto p = moveObjects->anchoredPosition();
  // The strip goes back to its start on opening and on closing, so each scroll covers the full
  // way.
  moveObjects->SetAnchoredPosition({p.x, kStripStartY});
  Show(shine, false);
  Show(shardShine, false);
  gameObject().SetActive(enabled);
  animIndex = index;
  // The loop repeats without end, so the old one is stopped first; otherwise two would write the
  // same offset.
  patternLoop_.Kill();
  Ref<RouletteAnimationPanel> self(this);
  patternLoop_ = runtime()
                     .tweens()
                     .Value<float>(0, 1, 15,
                                   [self](float t) {
                                     if (!self) return;
                                     // Runs from {2, 1} to {0, 0}, a whole number of tiles on both
                                     // axes, so the dots do not jump when the loop starts again.
                                     self->patternOffset = {2 - 2 * t, 1 - t};
                                     self->patternDots->origin = self->patternOffset;
                                   })
                     .SetEase(platform::tween::Ease::Linear)
                     .SetLoops(-1)
                     .SetTarget(this);
  // The pin ticks for 6.5 s when the index is 1, the value the ten-spin uses, and for 2.2 s
  // otherwise.
  pinTime_ = index == 1 ? 6.5f : 2.2f;
  if (!enabled) {
    pinTicking_ = false;
    return;
  }
  for (auto* puff : smokeFader) puff->Play();
  ui::TweenAnchorPos(*moveObjects, {p.x, moveDistance}, moveDuration)
      .SetDelay(DelayMove)
      .SetEase(platform::tween::Ease::OutQuad)
      .SetTarget(this);
  const float pinTime = pinTime_;
  // The panel can be closed within this short wait, so the pin starts only if it still shows.
  runtime().tweens().DelayedCall(0.1f, [self, pinTime] {
    if (self && self->Shown()) self->StartPin(pinTime);
  }).SetTarget(this);
}

void RouletteAnimationPanel::StartPin(float seconds) {
  pinTicking_ = true;
  pinTotal_ = seconds;
  pinElapsed_ = 0;
  // The first swing takes 0.05 s; Update lengthens the ones after it so that the ticking slows
  // down.
  pinSwing_ = 0.05f;
  pinSwingElapsed_ = 0;
  pinForward_ = true;
  pinFirstGrowth_ = true;
  pinAngle_ = -30;
  pin->SetLocalRotation(pinAngle_);
}

float RouletteAnimationPanel::PinAngle() const { return pin->localRotation(); }

void RouletteAnimationPanel::Update() {
  if (!pinTicking_) return;
  const float dt = runtime().time().deltaTime();
  pinElapsed_ += dt;
  if (pinElapsed_ >= pinTotal_) {
    pinTicking_ = false;
    // When the time is up the pin is set upright, wherever its swing had got to.
    pin->SetLocalRotation(0);
    return;
  }
  pinSwingElapsed_ += dt;
  // One long frame can cover several swings, so the loop takes them off one at a time and carries
  // the remainder into the current swing.
  while (pinSwingElapsed_ >= pinSwing_) {
    // The swing ends exactly at its side; each swing lasts longer than the last.
    pinSwingElapsed_ -= pinSwing_;
    // Growth alternates between a tenth and a twentieth: 0.05, 0.055, 0.05775, then 0.063525 s.
    pinSwing_ += pinFirstGrowth_ ? pinSwing_ / 10 : pinSwing_ / 20;
    pinFirstGrowth_ = !pinFirstGrowth_;
    pinForward_ = !pinForward_;
  }
  const float from = pinForward_ ? -30.0f : 30.0f;
  // Goes in a straight line from one side to the other: forward and a quarter through the swing
  // gives -30 + 60 * 0.25 = -15. Each swing starts where the last one ended, so the pin does not
  // jump when it turns.
  pinAngle_ = from + (-2 * from) * (pinSwingElapsed_ / pinSwing_);
  pin->SetLocalRotation(pinAngle_);
}

// Moves a card from the front of the pool to the used list, so it cannot be handed out twice in
// one spin. `cards` also records it, and that order is the order of flight. ResetCards puts it
// back, including cards made here for a short pool.
RewardSlot* RouletteAnimationPanel::TakeCard(std::vector<RewardSlot*>& pool, std::vector<RewardSlot*>& used,
                                             const std::string& kind) {
  if (pool.empty()) {
    // A short pool grows from its template.
    RouletteLog("the " + kind + " pool ran out: one more card made");
    pool.push_back(RewardSlot::Create(ui::Rt(cardMover->gameObject()), kind + std::to_string(used.size())));
  }
  RewardSlot* card = pool.front();
  pool.erase(pool.begin());
  used.push_back(card);
  cards.push_back(&ui::Rt(card->gameObject()));
  return card;
}

// Shows a single spin as one flying card. Each valid entry overwrites the choice before it, so a
// unit or hero card wins over gold or gems, and the last card in the lists wins over earlier ones.
void RouletteAnimationPanel::SetSingleSpinReward(const nlohmann::json& reward) {
  animIndex = 2;
  if (!reward.is_object()) {
    RouletteLog("the spin's reward is " + std::string(reward.type_name()) + ", not an object: nothing shown");
    return;
  }
  ui::RectTransform* last = nullptr;
  const int32_t gold = Count(reward.value("gold", nlohmann::json(0))), gem = Count(reward.value("gem", nlohmann::json(0)));
  if (gold > 0 || gem > 0) {
    // Gold goes before gems: 50 gold with 5 gems shows the 50 gold.
    singleResourceCard->SetRewardContent(Reward(gold > 0 ? 0 : 1, gold > 0 ? gold : gem));
    last = &ui::Rt(singleResourceCard->gameObject());
  }
  for (const char* key : {"units", "heroes"}) {
    const auto it = reward.find(key);
    if (it == reward.end() || !it->is_array()) continue;
    for (const auto& card : *it) {
      if (!card.is_object() || !card.value("id", nlohmann::json()).is_string()) continue;
      // A missing count means one card, while a count that is present but not a whole number
      // becomes 0.
      singleCardRewardUI->SetRewardContent(Reward(std::string(key) == "units" ? 3 : 4, Count(card.value("count", nlohmann::json(1))), card["id"].get<std::string>()));
      last = &ui::Rt(singleCardRewardUI->gameObject());
    }
  }
  // No usable entry was found, so the mover is not started.
  if (!last) return;
  cardMover->SetSingleCard(last);
  Show(&cardMover->gameObject(), true);
  cardMover->MoveCardSingular();
}

void RouletteAnimationPanel::SetTensPinRewards(const nlohmann::json& rewards) {
  // Set before the input is checked, so closing takes the ten-spin branch of ResetCards even when
  // nothing was shown.
  isTenSpin = true;
  animIndex = 1;
  if (!rewards.is_array()) {
    RouletteLog("the ten-spin's rewards are not a list: nothing shown");
    return;
  }
  // One reward can bring several cards: gold, gems and two units in a single entry take four, so
  // the row may be longer than the number of spins.
  for (const auto& reward : rewards) {
    if (!reward.is_object()) continue;
    for (const char* key : {"gold", "gem"}) {
      const int32_t amount = Count(reward.value(key, nlohmann::json(0)));
      if (amount <= 0) continue;
      TakeCard(resourceCards, usedResourceCards, "ResourceCard")
          ->SetRewardContent(Reward(std::string(key) == "gold" ? 0 : 1, amount));
    }
    for (const char* key : {"units", "heroes"}) {
      const auto it = reward.find(key);
      if (it == reward.end() || !it->is_array()) continue;
      for (const auto& card : *it) {
        if (!card.is_object() || !card.value("id", nlohmann::json()).is_string()) continue;
        TakeCard(cardRewards, usedCardRewards, "CardReward")
            ->SetRewardContent(Reward(std::string(key) == "units" ? 3 : 4, Count(card.value("count", nlohmann::json(1))), card["id"].get<std::string>()));
      }
    }
  }
  Show(&cardMover->gameObject(), true);
  cardMover->SetCards(cards);
  Ref<RouletteAnimationPanel> self(this);
  runtime().tweens().DelayedCall(0.01f, [self] {
    // The panel closes itself when the row is done, without a tap on the button.
    if (self) self->cardMover->MoveCards([self] {
      if (self) self->Close();
    });
  }).SetTarget(this);
}

// Closes a second after the tap: hides the panel, runs the finish actions, then puts the cards
// away.
void RouletteAnimationPanel::ClosePanel() {
  animIndex = 0;
  Ref<RouletteAnimationPanel> self(this);
  runtime().tweens().DelayedCall(1, [self] {
    if (!self) return;
    self->SetPanelEnabled(false, 0);
    // The list is emptied before the actions run, so an action that registers another one queues
    // it for the next close and does not change the list being walked.
    auto actions = std::move(self->onSpinEnd);
    self->onSpinEnd.clear();
    for (auto& action : actions)
      if (action) action();
    // An action may have destroyed the panel, so the Ref is asked again.
    if (self) self->ResetCards();
  }).SetTarget(this);
}

// Closes at once. The finish actions are not run here and stay queued for ClosePanel.
void RouletteAnimationPanel::Close() {
  SetPanelEnabled(false, 0);
  patternLoop_.Kill();
  ResetCards();
}

// After a ten-spin the cards are hidden and returned to the back of their pools, and the used
// lists are emptied so that no card is returned twice. The mover's list is cleared as well, since
// it points at the same cards. Otherwise just the two single cards are hidden.
void RouletteAnimationPanel::ResetCards() {
  if (isTenSpin) {
    isTenSpin = false;
    for (auto* card : cards) Show(&card->gameObject(), false);
    for (auto* card : usedResourceCards) resourceCards.push_back(card);
    for (auto* card : usedCardRewards) cardRewards.push_back(card);
    usedResourceCards.clear();
    usedCardRewards.clear();
    cards.clear();
    cardMover->ClearCards();
    return;
  }
  Show(&singleResourceCard->gameObject(), false);
  Show(&singleCardRewardUI->gameObject(), false);
}

}  // namespace menu::economy
