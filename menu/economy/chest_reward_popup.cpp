/*
 * Plays the opening of a reward chest: the chest drops in, taps fly its rewards out one by one
 * (gold, then units, then heroes), and a grid of them all ends it unless there was just one.
 * ShowNextUnit is the state machine behind the taps and rewardIndex_ its state: the number of
 * rewards shown so far, or Total() + 1 while the grid is up. Animation events reach
 * ChestAnimationHandler, which swaps the lid pictures and reports when the chest may be tapped.
 * The overlay's raycastTarget is the lock shared by landing, fly-outs, legendary reveals and the
 * grid. The gold amount has to be set before InitializeChestRewardPopup, which counts it, and
 * ClosePanel resets the popup for another run.
 */
#include "menu/economy/chest_reward_popup.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <utility>

#include <nlohmann/json.hpp>

#include "gui/screen_parts.h"
#include "menu/economy/card_reward_ui.h"
#include "platform/anim/animator.h"
#include "platform/anim/animator_controller.h"
#include "platform/base/log.h"
#include "platform/engine/runtime.h"
#include "platform/tween/runner.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tweens.h"

namespace menu::economy {

namespace ui = platform::ui;
namespace tw = platform::tween;
using platform::Color;
using platform::Vector2;
using platform::engine::GameObject;

namespace {

constexpr Color kClear{0, 0, 0, 0};
constexpr Color kTile{0.16f, 0.2f, 0.32f, 1};

using gui::parts::Picture;

// A picture name, or a clear image where the set has none.
void Dress(ui::Image* image, const std::string& sprite) {
  // Null images are accepted, so a handler with some of its pictures unset can still be dressed.
  if (!image) return;
  image->SetSprite(sprite);
  image->SetColor(sprite.empty() ? kClear : Color::white());
}

// "Name:3" -> 3; no number -> fallback.
int32_t EventArgument(std::string_view name, int32_t fallback) {
  // Parses what follows the first colon: "SetSheetIndex:2" gives 2. from_chars leaves value
  // untouched when no number can be read, so "SetSheetIndex:" also yields the fallback.
  const auto colon = name.find(':');
  if (colon == std::string_view::npos) return fallback;
  int32_t value = fallback;
  std::from_chars(name.data() + colon + 1, name.data() + name.size(), value);
  return value;
}

}  // namespace

ChestIconHolder ChestIconHolder::ForIcon(const std::string& icon) {
  ChestIconHolder set;
  // Only the base gets a picture. The cover still needs its four empty entries: SetSheetIndex
  // checks an index against the sheet's size, and an empty name is drawn clear.
  set.chestBase = icon;
  // The chest art is one picture: the lid's four frames stay clear.
  set.chestCover.assign(4, std::string());
  return set;
}

// Built on the first call and shared by every popup after that. If the document is rejected, the
// error is logged once and each later call returns null as well.
std::shared_ptr<const platform::anim::AnimatorController> ChestAnimatorController() {
  static const auto controller = [] {
    // nlohmann::json turns a brace list into an object when all its entries are pairs that start
    // with a string, and into an array otherwise. The extra braces around single entries keep
    // "parameters", "layers" and "conditions" arrays. No transition leads into "Drop", so it has
    // to be started with Play; "click" enters "Open" from any state, "Open" included, so each tap
    // replays the lid.
    const nlohmann::json doc = {
        {"parameters", {{{"name", "click"}, {"type", "trigger"}}}},
        {"layers",
         {{{"name", "Base Layer"},
           {"defaultState", "Idle"},
           {"states",
            {{{"name", "Idle"}, {"length", 1}, {"loop", true}},
             {{"name", "Drop"},
              {"length", 0.6},
              {"events",
               {{{"time", 0.8}, {"name", "ChestLanded"}}, {{"time", 0.95}, {"name", "SetClickableActive:1"}}}}},
             {{"name", "Open"},
              {"length", 0.3},
              {"events",
               {{{"time", 0.1}, {"name", "SetSheetIndex:1"}},
                {{"time", 0.4}, {"name", "SetSheetIndex:2"}},
                {{"time", 0.7}, {"name", "SetSheetIndex:3"}}}}}}},
           {"transitions",
            {{{"from", "*"}, {"to", "Open"}, {"canTransitionToSelf", true},
              {"conditions", {{{"parameter", "click"}, {"mode", "if"}}}}},
             {{"from", "Drop"}, {"to", "Idle"}, {"exitTime", 1.0}},
             {{"from", "Open"}, {"to", "Idle"}, {"exitTime", 1.0}}}}}}}};
    auto made = platform::anim::AnimatorController::FromJson(doc);
    if (!made.ok()) platform::log::Error("chest animation: {}", made.error().message);
    return made.ok() ? made.value() : nullptr;
  }();
  return controller;
}

// ---- ChestAnimationSpriteSetter / ChestAnimationHandler ----

void ChestAnimationSpriteSetter::SetSheetIndex(int32_t i) {
  // An index outside the sheet leaves the current picture in place, as does any index before
  // SetChestImage has filled the sheet.
  if (i < 0 || i >= static_cast<int32_t>(spriteSheet.size())) return;
  Dress(image, spriteSheet[static_cast<size_t>(i)]);
  Dress(backImage, spriteSheet[static_cast<size_t>(i)]);
}

// Dresses the closed chest. The lid starts on the first cover frame, with the front picture on and
// the back one off; both are dressed because SetSheetIndex later changes both. The whole cover
// becomes the sheet for the opening frames, and a set without covers gives a clear lid.
void ChestAnimationHandler::SetChestImage(const ChestIconHolder& set) {
  Dress(baseImage, set.chestBase);
  Dress(baseFrontImage, set.chestBaseFront);
  const std::string lid = set.chestCover.empty() ? std::string() : set.chestCover.front();
  if (topImageFront) {
    topImageFront->gameObject().SetActive(true);
    Dress(topImageFront, lid);
  }
  if (topImageBack) {
    topImageBack->gameObject().SetActive(false);
    Dress(topImageBack, lid);
  }
  if (chestAnimationSpriteSetter) chestAnimationSpriteSetter->spriteSheet = set.chestCover;
  Dress(glowImage, set.glow);
  for (auto* ray : {ray1Image, ray2Image, ray3Image}) Dress(ray, set.ray);
}

// Takes an int because the value comes from an event name; only exactly 1 means on. landed_
// latches: once the chest has landed, a later 0 blocks the taps but does not clear it.
void ChestAnimationHandler::SetClickableActive(int32_t active) {
  const bool on = active == 1;
  landed_ = landed_ || on;
  if (negativeSpace) negativeSpace->raycastTarget = on;
  if (onClickable) onClickable(on);
}

void ChestAnimationHandler::ChestLanded() {
  if (chestLandParticle) chestLandParticle->SetActive(true);
}

// Events are matched by their full name, argument included, so each argument value needs a
// listener of its own. A new event such as "SetSheetIndex:4" in the clips would go unheard until
// it is registered here.
void ChestAnimationHandler::ListenToAnimator() {
  if (!animator) return;
  animator->AddEventListener("ChestLanded", [this](const platform::anim::AnimationEvent&) { ChestLanded(); });
  animator->AddEventListener("SetClickableActive:1", [this](const platform::anim::AnimationEvent& e) {
    SetClickableActive(EventArgument(e.name, 1));
  });
  animator->AddEventListener("SetClickableActive:0", [this](const platform::anim::AnimationEvent& e) {
    SetClickableActive(EventArgument(e.name, 0));
  });
  for (int i = 0; i < 4; ++i)
    animator->AddEventListener("SetSheetIndex:" + std::to_string(i), [this](const platform::anim::AnimationEvent& e) {
      if (chestAnimationSpriteSetter) chestAnimationSpriteSetter->SetSheetIndex(EventArgument(e.name, 0));
    });
}

// ---- ChestRewardClaimPopup: building ----

ChestRewardClaimPopup* ChestRewardClaimPopup::Create(ui::RectTransform& parent) {
  return CreatePopup<ChestRewardClaimPopup>(parent, "ChestRewardClaimPopup");
}

// Creates the whole tree once with the reward views hidden; InitializeChestRewardPopup turns on
// what an opening needs. ShowNextUnit gets two callers here, the full-screen overlay and the
// chest's own hit area.
void ChestRewardClaimPopup::Build() {
  auto& root = ui::Rt(*root_);
  BuildTapOverlay([this] { ShowNextUnit(); });
  auto* raw = ui::CreateUiObject("ParticleView", &root);
  ui::Rt(*raw).Stretch();
  rawImage_ = raw->AddComponent<ui::RawImage>();
  rawImage_->raycastTarget = false;
  rawImage_->SetColor(kClear);

  // The chest graphics.
  chestGFX_ = ui::CreateUiObject("Chest", &root);
  chestRect_ = &ui::Rt(*chestGFX_);
  chestRect_->SetSizeDelta({520, 480});
  chestRect_->SetAnchoredPosition({0, -420});
  auto* handler = chestGFX_->AddComponent<ChestAnimationHandler>();
  chestAnimationHandler_ = handler;
  openedChestGlow_ = &Picture("OpenedChestGlow", *chestRect_, {700, 700}, {0, 60})->gameObject();
  openedChestGlow_->GetComponent<ui::Image>()->SetColor({1, 0.9f, 0.5f, 0.35f});
  openedChestGlow_->SetActive(false);
  handler->glowImage = Picture("Glow", *chestRect_, {600, 600}, {0, 60});
  handler->ray1Image = Picture("Ray1", *chestRect_, {900, 200}, {0, 80});
  handler->ray2Image = Picture("Ray2", *chestRect_, {900, 200}, {0, 80});
  handler->ray3Image = Picture("Ray3", *chestRect_, {900, 200}, {0, 80});
  handler->topImageBack = Picture("TopBack", *chestRect_, {460, 260}, {0, 150});
  handler->baseImage = Picture("Base", *chestRect_, {460, 420}, {0, 0});
  handler->baseFrontImage = Picture("BaseFront", *chestRect_, {460, 420}, {0, 0});
  handler->topImageFront = Picture("TopFront", *chestRect_, {460, 260}, {0, 150});
  auto* setter = chestGFX_->AddComponent<ChestAnimationSpriteSetter>();
  setter->image = handler->topImageFront;
  setter->backImage = handler->topImageBack;
  handler->chestAnimationSpriteSetter = setter;
  handler->chestLandParticle = &Picture("LandDust", *chestRect_, {620, 120}, {0, -200})->gameObject();
  // No dust art: the landing's object stays clear.
  handler->chestLandParticle->GetComponent<ui::Image>()->SetColor(kClear);
  handler->chestLandParticle->SetActive(false);
  auto* hit = ui::CreateUiObject("HitArea", chestRect_);
  ui::Rt(*hit).Stretch();
  handler->negativeSpace = hit->AddComponent<ui::Image>();
  handler->negativeSpace->SetColor(kClear);
  handler->negativeSpace->raycastTarget = false;
  chestButton_ = hit->AddComponent<ui::Button>();
  // The chest takes taps once landed, and not while the screen holds them
  // (a fly-out, a legendary reveal, the grid's first 0.1 s).
  chestButton_->onClick.AddListener([this] {
    if (chestAnimationHandler_->negativeSpace->raycastTarget && overlayTriggerImage_->raycastTarget) ShowNextUnit();
  });
  // The animator has to be assigned before ListenToAnimator, which returns without registering
  // anything while it is null.
  handler->animator = chestGFX_->AddComponent<platform::anim::Animator>(ChestAnimatorController());
  handler->ListenToAnimator();
  // Landing frees the taps on the whole screen, not only on the chest.
  handler->onClickable = [this](bool on) {
    // Landing may free the overlay only before the first reward. From then on the fly-outs, the
    // legendary reveal and the grid decide when taps are allowed, and a late landing event must
    // not unlock them early.
    if (on && rewardIndex_ == 0) SetOverlayTappable(true);
  };
  chestParticleCam_ = &Picture("ParticleCam", *chestRect_, {10, 10}, {0, 0})->gameObject();
  chestParticleCam_->SetActive(false);
  chestSpark_ = &Picture("Sparks", *chestRect_, {500, 500}, {0, 220})->gameObject();
  chestSpark_->GetComponent<ui::Image>()->SetColor({1, 0.85f, 0.3f, 0.3f});
  chestSpark_->SetActive(false);
  // Remembered as the rest position that ClosePanel puts the chest back to.
  chestInitialPosition_ = chestRect_->anchoredPosition();

  rewardTotalParent_ = gui::parts::Box("RewardTotal", root, {140, 140}, -120, {0.85f, 0.15f, 0.2f, 1});
  ui::Rt(*rewardTotalParent_).SetAnchoredPosition({200, -220});
  rewardTotalText_ = gui::parts::Label("Text", ui::Rt(*rewardTotalParent_), "", 64, {140, 140});
  rewardTotalParent_->SetActive(false);

  goldResourceCard_ = ResourceCard::Create(root, "GoldCard");
  goldResourceCard_->gameObject().SetActive(false);
  BuildCardReveal({0, 250});
  ui::Rt(goldResourceCard_->gameObject()).SetAnchoredPosition({0, 250});
  vfxCardRewardUI_->gameObject().SetActive(false);
  // The legendary reveal holds the taps until it is done.
  if (auto* legendary = vfxCardRewardUI_->legendaryCardEffect)
    legendary->EnableClickAction.Subscribe([this, alive = alive_](bool on) {
      // The lambda holds its own share of the flag, so it can be read even if the popup is gone;
      // this may be touched only after the check. The tween callbacks below follow the same rule.
      if (*alive) SetOverlayTappable(on);
    });

  GameObject& holder = BuildCardRewardLayout();
  goldAmountLayout_ = ResourceCard::Create(*cardRewardLayout_, "GoldTile");
  goldAmountLayout_->gameObject().SetActive(false);
  holder.SetActive(false);
  auto* grid = ui::CreateUiObject("Grid", &root);
  ui::Rt(*grid).SetSizeDelta({1040, 1000});
  ui::Rt(*grid).SetAnchoredPosition({0, 300});
  // Shrinks the rows together with their contents: the 1040 x 1000 box covers about 853 x 820
  // units of the popup.
  ui::Rt(*grid).SetLocalScale({0.82f, 0.82f});
  firstRow_ = &RewardGridRow("FirstRow", ui::Rt(*grid), 240);
  secondRow_ = &RewardGridRow("SecondRow", ui::Rt(*grid), -240);

  showAllButton_ = gui::parts::MakeButton("ShowAllButton", root, "SHOW ALL", -860, [this] { OnClaimAll(); });
  ui::Rt(showAllButton_->gameObject()).SetSizeDelta({400, 120});
  showAllButton_->gameObject().SetActive(false);
  PassTapsThrough(*root_);
}

int32_t ChestRewardClaimPopup::Total() const {
  // Gold counts as one reward whatever its amount: 250 gold, two units and one hero make 4. An
  // amount of zero or less adds nothing.
  return (gold_ > 0 ? 1 : 0) + static_cast<int32_t>(unitCardSOs_.size() + heroCardSOs_.size());
}

// ---- setters and start ----

void ChestRewardClaimPopup::SetGoldAmount(int32_t amount) {
  // The amount stays until it is set again, as closing does not clear it; a chest without gold
  // needs 0 here when the popup is reused. Both gold views are written, the card that flies out
  // and the tile in the grid.
  gold_ = amount;
  goldAmountLayout_->SetAmountText(amount, true);
  goldResourceCard_->SetAmountText(amount, true);
}

void ChestRewardClaimPopup::SetAnimationHandler(const ChestIconHolder& chestIconHolder) {
  chestAnimationHandler_->SetChestImage(chestIconHolder);
}

void ChestRewardClaimPopup::InitializeChestRewardPopup(std::vector<core::UnitCardSO> unitRewards,
                                                       std::vector<core::HeroCardSO> heroRewards,
                                                       std::vector<int32_t> unitRewardCounts,
                                                       std::vector<int32_t> heroRewardCounts,
                                                       [[maybe_unused]] bool isSeasonPassItem) {
  Sound("collect_chest_land", 0.2f);
  // Where the reward card stands at this moment becomes the landing point of every fly-out, the
  // gold card's too.
  cardRewardFinalPosition_ = ui::Rt(vfxCardRewardUI_->gameObject()).anchoredPosition();
  unitCardSOs_ = std::move(unitRewards);
  heroCardSOs_ = std::move(heroRewards);
  unitCounts_ = std::move(unitRewardCounts);
  heroCounts_ = std::move(heroRewardCounts);
  // RevealCard reads the counts by card index without a range check, so both lists are brought to
  // the length of their cards: three units with counts 5 and 2 become 5, 2, 0, and surplus counts
  // are dropped.
  unitCounts_.resize(unitCardSOs_.size(), 0);
  heroCounts_.resize(heroCardSOs_.size(), 0);
  showAllButton_->gameObject().SetActive(true);
  root_->SetActive(true);
  root_->transform().SetAsLastSibling();
  chestGFX_->SetActive(true);
  // The landing clip frees the taps.
  chestAnimationHandler_->SetClickableActive(0);
  SetOverlayTappable(false);
  chestAnimationHandler_->chestLandParticle->SetActive(false);
  SetSparks(false);
  rawImage_->SetEnabled(false);
  // Restarts the clip from its beginning, even if an earlier opening left the animator in another
  // state.
  if (auto* animator = chestAnimationHandler_->animator) animator->Play("Drop", 0, 0);
  rewardTotalParent_->SetActive(true);
  rewardTotalText_->SetText(std::to_string(Total() - rewardIndex_));
}

void ChestRewardClaimPopup::SetSparks(bool playing) {
  sparksPlaying_ = playing;
  chestSpark_->SetActive(playing);
}

// ---- reveal ----

void ChestRewardClaimPopup::ShowNextUnit() {
  // g shifts the card indexes when gold takes the first step. With gold, two units and one hero,
  // the taps at index 0 to 3 show gold, unit 0, unit 1 and hero 0 (3 - 1 - 2). The tap at 4 opens
  // the grid, which sets the index to 5, and the next tap closes the popup.
  const int32_t g = gold_ > 0 ? 1 : 0;
  const int32_t units = static_cast<int32_t>(unitCardSOs_.size());
  const int32_t total = Total();
  rawImage_->SetEnabled(true);
  openedChestGlow_->SetActive(true);
  ui::Rt(*rewardTotalParent_).SetLocalScale({1, 1});
  if (g == 1 && rewardIndex_ == 0) {
    ChestOnClickAnimation(false);
    goldResourceCard_->gameObject().SetActive(true);
    AnimateGoldCard();
    rewardIndex_ = 1;
    UpdateText();
    return;
  }
  auto& card = *vfxCardRewardUI_;
  card.gameObject().SetActive(true);
  // The same card view serves every unit and hero, so the previous card's effects are stopped
  // here; the end of the new fly-out turns them on again.
  card.SetFireFlyEffectActive(false);
  card.StopCurrentParticleSystem();
  card.SetRarityFXActive(false);
  if (rewardIndex_ < g + units) {
    RevealCard(true, static_cast<size_t>(rewardIndex_ - g));
  } else if (rewardIndex_ >= total) {
    // Index 1 here means the only reward has been seen, and a grid of one would add nothing. An
    // index past total means the grid is already up. Both close the popup; an index equal to total
    // still owes the player the grid.
    if (rewardIndex_ == 1 || rewardIndex_ != total) {
      rewardIndex_ = 0;
      ClosePanel();
      return;
    }
    ShowAllCards();
    // The tap that opened the grid cannot close it.
    SetOverlayTappable(false);
    // An earlier delay must not end inside the new one and free the taps too soon.
    block_.Kill();
    block_ = runtime()
                 .tweens()
                 .DelayedCall(kGridBlockSeconds,
                              [this, alive = alive_] {
                                if (*alive) SetOverlayTappable(true);
                              })
                 .SetTarget(this);
    return;
  } else {
    RevealCard(false, static_cast<size_t>(rewardIndex_ - g - units));
  }
  // RevealCard has already raised the index, so equality means the last card is on its way out:
  // the chest plays its lid once more, but without glow and sparks.
  if (rewardIndex_ == total) {
    SetSparks(false);
    openedChestGlow_->SetActive(false);
    ChestOnClickAnimation(true);
  } else {
    ChestOnClickAnimation(false);
  }
}

void ChestRewardClaimPopup::RevealCard(bool unit, size_t k) {
  auto& card = *vfxCardRewardUI_;
  goldResourceCard_->gameObject().SetActive(false);
  card.StopLegendaryEffect();
  card.SetNameTextsActive(true);
  bool legendary = false;
  if (unit) {
    card.SetCardRewardUI(unitCardSOs_[k], unitCounts_[k], true, true, false, true);
    legendary = unitCardSOs_[k].CardRarity == core::Rarity::Legendary;
  } else {
    card.SetCardRewardUI(heroCardSOs_[k], heroCounts_[k], true, true, false, true);
    legendary = heroCardSOs_[k].CardRarity == core::Rarity::Legendary;
  }
  // For a legendary card the fly-out does not free the taps at its end; the reveal's
  // EnableClickAction does that.
  AnimateCardUI(!legendary);
  rewardIndex_ += 1;
  UpdateText();
}

void ChestRewardClaimPopup::ChestOnClickAnimation(bool isLastClick) {
  if (auto* animator = chestAnimationHandler_->animator) animator->SetTrigger("click");
  // The sparks flag makes this a one-time switch: the first tap lights glow, particles and sparks,
  // and later taps only replay the lid until SetSparks(false) clears the flag.
  if (!sparksPlaying_ && !isLastClick) {
    openedChestGlow_->SetActive(true);
    chestParticleCam_->SetActive(true);
    SetSparks(true);
  }
}

void ChestRewardClaimPopup::UpdateText() {
  const int32_t total = Total();
  // The counter goes away with the last reward of several. After a first reward it stays, so a
  // chest holding one reward shows "0" until the popup closes.
  if (rewardIndex_ != 1 && rewardIndex_ == total) rewardTotalParent_->SetActive(false);
  rewardTotalText_->SetText(std::to_string(total - rewardIndex_));
}

// Starts the reward at the chest with zero size, then moves, grows and turns it once around its
// vertical axis, all over the same kFlySeconds. Only one fly-out runs at a time, since sequence_
// is shared by the gold card and the reward card.
void ChestRewardClaimPopup::FlyOut(ui::RectTransform& reward, std::function<void()> done) {
  reward.SetAnchoredPosition(chestRect_->anchoredPosition() + kFlyFrom);
  reward.SetLocalScale({0, 0});
  auto& t = reward.gameObject().transform();
  const float s = cardScaleMultiplier;
  // Without this, a fly-out still running would go on moving its card against the new one.
  sequence_.Kill();
  auto spin = runtime().tweens().Value<float>(0.0f, 360.0f, kFlySeconds, [&t](float y) {
    t.SetLocalEulerAngles({0, y, 0});
  });
  sequence_ = runtime().tweens().NewSequence();
  sequence_.Append(ui::TweenAnchorPos(reward, cardRewardFinalPosition_, kFlySeconds))
      .Join(ui::TweenScale(reward, {s, s}, kFlySeconds))
      .Join(spin)
      .SetTarget(this)
      .OnComplete([&t, done = std::move(done)] {
        // A full turn ends at 360 degrees; the angle is put back to a plain 0 before the caller's
        // step runs. An empty done is allowed.
        t.SetLocalEulerAngles({0, 0, 0});
        if (done) done();
      });
  sequence_.Play();
}

void ChestRewardClaimPopup::AnimateGoldCard() {
  SetOverlayTappable(false);
  Sound("collect_card_gold", 0.4f);
  FlyOut(ui::Rt(goldResourceCard_->gameObject()), [this, alive = alive_] {
    if (*alive) SetOverlayTappable(true);
  });
}

void ChestRewardClaimPopup::AnimateCardUI(bool controlOverlay) {
  Sound("collect_reward_card_generic", 0.3f);
  SetOverlayTappable(false);
  FlyOut(ui::Rt(vfxCardRewardUI_->gameObject()), [this, alive = alive_, controlOverlay] {
    if (!*alive) return;
    // A legendary card's own reveal frees the taps instead.
    if (controlOverlay) SetOverlayTappable(true);
    vfxCardRewardUI_->SetFireFlyEffectActive(true);
    vfxCardRewardUI_->SetRarityFXActive(true);
  });
}

// ---- grid ----

void ChestRewardClaimPopup::ShowAllCards() {
  SetSparks(false);
  openedChestGlow_->SetActive(false);
  rewardTotalParent_->SetActive(false);
  cardRewardLayout_->gameObject().SetActive(true);
  goldResourceCard_->gameObject().SetActive(false);
  vfxCardRewardUI_->gameObject().SetActive(false);
  ChestOnClickAnimation(true);
  const bool gold = gold_ > 0;
  goldAmountLayout_->gameObject().SetActive(gold);
  // Hides the tiles kept from an earlier opening; SetCardLayout turns on just those listed for
  // this one.
  for (auto* tile : cardRewards_) tile->gameObject().SetActive(false);
  // Gold is listed ahead of the card tiles, which gives it the first place in the first row. The
  // list has to be empty on entry, and ClosePanel clears it.
  if (gold) layoutElements_.push_back(&goldAmountLayout_->gameObject());
  firstRow_->gameObject().SetActive(true);
  AddCardTiles();
  // One past the total marks the grid as shown: with 4 rewards the index becomes 5, and
  // ShowNextUnit then closes the popup instead of opening the grid again.
  rewardIndex_ = Total() + 1;
  SetCardLayout(Total());
}

void ChestRewardClaimPopup::SetCardLayout(int32_t cardAmount) {
  // Five to eight rewards are split over two rows: 5 gives 3 + 2, 6 gives 3 + 3, 7 gives 4 + 3 and
  // 8 gives 4 + 4. Any other number stays in the first row.
  int32_t first = cardAmount;
  if (cardAmount == 5 || cardAmount == 6) first = 3;
  else if (cardAmount == 7 || cardAmount == 8) first = 4;
  for (size_t i = 0; i < layoutElements_.size(); ++i) {
    GameObject& entry = *layoutElements_[i];
    auto& row = static_cast<int32_t>(i) < first ? *firstRow_ : *secondRow_;
    ui::Rt(entry).SetParent(&row, false);
    // ClosePanel takes the tiles out of layout; they have to rejoin it here or the row would not
    // position them.
    if (auto* element = entry.GetComponent<ui::LayoutElement>()) element->ignoreLayout = false;
    ui::Rt(entry).SetLocalScale({1, 1});
    entry.SetActive(true);
    // The second row is turned on only when an entry lands in it, so a short grid keeps it hidden
    // and rows() leaves it out.
    if (&row == secondRow_) secondRow_->gameObject().SetActive(true);
  }
}

// Skips the remaining single reveals; the grid still shows every reward, including those already
// flown out.
void ChestRewardClaimPopup::OnClaimAll() {
  Sound("collect_reward_card_generic", 0.2f);
  rewardIndex_ = 1;
  ShowAllCards();
  showAllButton_->gameObject().SetActive(false);
  // Show-all may come before landing: the grid takes taps from now on.
  SetOverlayTappable(true);
}

// ---- closing ----

void ChestRewardClaimPopup::ClosePanel() {
  Sound("click", 0.2f);
  vfxCardRewardUI_->StopLegendaryEffect();
  vfxCardRewardUI_->gameObject().SetActive(false);
  goldResourceCard_->gameObject().SetActive(false);
  firstRow_->gameObject().SetActive(false);
  secondRow_->gameObject().SetActive(false);
  openedChestGlow_->SetActive(false);
  chestParticleCam_->SetActive(false);
  chestGFX_->SetActive(false);
  goldAmountLayout_->gameObject().SetActive(false);
  // Hands the tiles back to their hidden holder, outside any layout, so that the rows are empty
  // for the next opening.
  for (GameObject* entry : layoutElements_) {
    entry->SetActive(false);
    if (auto* element = entry->GetComponent<ui::LayoutElement>()) element->ignoreLayout = true;
    ui::Rt(*entry).SetParent(cardRewardLayout_, false);
  }
  layoutElements_.clear();
  // Stops a fly-out or grid delay still pending, whose callback could otherwise unlock the overlay
  // of a later opening.
  runtime().tweens().KillTarget(this);
  sequence_ = {};
  block_ = {};
  root_->SetActive(false);
  cardRewardLayout_->gameObject().SetActive(false);
  chestRect_->SetAnchoredPosition(chestInitialPosition_);
  rewardIndex_ = 0;
  // The release runs only when a tutorial check is set and reports unfinished; with no check the
  // tutorial counts as finished.
  if (tutorialFinished && !tutorialFinished() && TutorialRelease) TutorialRelease();
  if (NextPopup) {
    // The callback may assign a new NextPopup, which would destroy the function while it runs, so
    // a copy is called. The popup is fully reset by then.
    auto next = NextPopup;
    next();
  }
  // Kept last, as nothing here may use the popup's objects after it; ShowNextUnit likewise returns
  // right after ClosePanel.
  if (destroyOnFinish) platform::engine::Object::Destroy(root_);
}

// ---- what shows ----

bool ChestRewardClaimPopup::open() const { return root_->activeSelf(); }
bool ChestRewardClaimPopup::counterShown() const { return rewardTotalParent_->activeSelf(); }
std::string ChestRewardClaimPopup::counterText() const { return rewardTotalText_->text(); }
// The first row stands for the whole grid: ShowAllCards always turns it on, even for a single
// entry, and ClosePanel turns it off.
bool ChestRewardClaimPopup::gridShown() const { return firstRow_->gameObject().activeSelf(); }
bool ChestRewardClaimPopup::overlayTappable() const { return overlayTriggerImage_->raycastTarget; }
// Only half of the condition for a tap on the chest: its click handler also requires
// overlayTappable(), which is false during a fly-out.
bool ChestRewardClaimPopup::chestTappable() const { return chestAnimationHandler_->negativeSpace->raycastTarget; }

// Lists the object names row by row in child order, which is the order they were laid out in.
// Hidden rows are left out, so a closed grid gives an empty list.
std::vector<std::vector<std::string>> ChestRewardClaimPopup::rows() const {
  std::vector<std::vector<std::string>> out;
  for (const auto* row : {firstRow_, secondRow_}) {
    if (!row->gameObject().activeSelf()) continue;
    std::vector<std::string> names;
    const auto& t = row->gameObject().transform();
    for (int i = 0; i < t.childCount(); ++i) names.push_back(t.GetChild(i)->gameObject().name);
    out.push_back(std::move(names));
  }
  return out;
}

}  // namespace menu::economy
