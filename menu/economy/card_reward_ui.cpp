/*
 * Builds reward card tiles in code and fills them from a unit or hero card. Create lays out the
 * widgets through BuildLayout, which has to come first because the setters use its pointers
 * unchecked. SetCardRewardUI then writes the texts and picture, asks UnitStepCosts or
 * HeroStepCosts what the next rank needs, and draws either a progress bar or a full bar with a
 * plain count. The VFX tile adds rarity glows, fireflies and a timed legendary reveal, which
 * report back through events. Timed work runs on the runtime's tweens with the owning component as
 * target, so OnDestroy can cancel it in one call.
 */
#include "menu/economy/card_reward_ui.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "backend/lobby/resource_manager.h"
#include "battle/screen/battle_art.h"
#include "gui/screen_parts.h"
#include "core/assets/localization.h"
#include "core/assets/localized_string_enum.h"
#include "core/user.h"
#include "meta/economy/card_manager.h"
#include "platform/engine/runtime.h"
#include "platform/tween/runner.h"
#include "platform/ui/graphic.h"
#include "platform/ui/material.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tweens.h"

namespace menu::economy {

namespace ui = platform::ui;
namespace tw = platform::tween;
using platform::Color;
using platform::Vector2;
using platform::engine::GameObject;

namespace {

// A card's picture: the game's art for its picture name where the art is
// loaded (a card id's own picture), else the name in the cards' atlas.
std::string CardArt(const std::string& pictureName, std::string atlasName) {
  // An empty result from ArtSprite counts as art that is not loaded, so the tile falls through to
  // the atlas name instead of losing its picture.
  if (!pictureName.empty())
    if (std::string art = battle::screen::ArtSprite(pictureName); !art.empty()) return art;
  return atlasName;
}

// Reads a cost table laid out as one row per rank and one column per rarity, using the enum's
// numeric value as the column. A rank or rarity outside the table gives 0, which the tiles treat
// as "no further step". Reordering the rarity enum would therefore silently read other columns.
int32_t TableCell(const std::vector<std::vector<int32_t>>& table, int32_t row, core::Rarity rarity) {
  const int32_t column = static_cast<int32_t>(rarity);
  if (row < 0 || row >= static_cast<int32_t>(table.size())) return 0;
  const auto& cells = table[static_cast<size_t>(row)];
  if (column < 0 || column >= static_cast<int32_t>(cells.size())) return 0;
  return cells[static_cast<size_t>(column)];
}

// Creates a plain coloured image centred on the given offset. Raycasts are switched off so that a
// decoration lying over a tile does not take the taps meant for what is beneath it.
ui::Image* ImageAt(const std::string& name, ui::RectTransform& parent, Vector2 size, Vector2 at, Color color) {
  auto* object = ui::CreateUiObject(name, &parent);
  auto& rt = ui::Rt(*object);
  rt.SetSizeDelta(size);
  rt.SetAnchoredPosition(at);
  auto* image = object->AddComponent<ui::Image>();
  image->SetColor(color);
  image->raycastTarget = false;
  return image;
}

// Label is given just the vertical offset, so the full position is set again afterwards; without
// that second step the x of a text such as GainedAmount would be lost.
ui::Text* TextAt(const std::string& name, ui::RectTransform& parent, Vector2 size, Vector2 at, float fontSize) {
  auto* text = gui::parts::Label(name, parent, "", fontSize, size, at.y);
  ui::Rt(text->gameObject()).SetAnchoredPosition(at);
  text->raycastTarget = false;
  return text;
}

// Ignores a null object, so callers can pass optional parts without checking each one.
void ShowObject(GameObject* object, bool shown) {
  if (object) object->SetActive(shown);
}

// The bar-shine material every reveal tile's fill shares while it shines.
const std::shared_ptr<ui::Material>& BarShineMaterial() {
  // One material serves the whole process. Tiles that shine at the same time write the same shine
  // position, and barShineOn recognises the shine by comparing against this very pointer.
  static const auto material = std::make_shared<ui::Material>();
  return material;
}

}  // namespace

// At the top rank the upgrade cost is forced to 0, whatever the table holds, and that zero is what
// sends the tile to the full bar. The piece requirement is still read from the table. Without a
// resource manager the costs keep their default values.
CardStepCosts UnitStepCosts(const platform::engine::Runtime& runtime, const core::UnitCardSO& card) {
  CardStepCosts costs;
  const auto* hub = backend::lobby::ResourceManager::Of(runtime);
  if (!hub) return costs;
  const auto& tables = hub->tables().CardManager;
  costs.upgradeCost = card.Rank >= kTopRank ? 0 : TableCell(tables.CardRankUpgradeGoldCosts, card.Rank, card.CardRarity);
  costs.required = TableCell(tables.CardRankUpgradePieceCosts, card.Rank, card.CardRarity);
  costs.gold = costs.upgradeCost;
  return costs;
}

// Here upgradeCost is counted in shards, not gold: callers test it just for being non-zero, to
// learn whether a step is left. The gold to be paid travels separately in the gold field, so a
// hero who is not yet summoned has a real step with a gold price of 0.
CardStepCosts HeroStepCosts(const platform::engine::Runtime& runtime, const core::HeroCardSO& card) {
  CardStepCosts costs;
  const auto* cards = meta::economy::CardManager::Of(runtime);
  if (!cards) return costs;
  const int32_t shards = cards->GetFragmentPieceCost(card.Rank, card.CardRarity, card.Summoned);
  costs.upgradeCost = card.Rank >= kTopRank ? 0 : shards;
  costs.required = shards;
  // A summoned hero's step is paid in gold like a unit's; the summon itself costs shards only.
  costs.gold = card.Summoned ? cards->GetCardUpgradeGoldCost(card.Rank, card.CardRarity) : 0;
  return costs;
}

// Length of the counting animation: a gain of 9 counts for half a second, a gain of 10 for a full
// one.
float CardCountSeconds(int32_t gainedAmount) { return gainedAmount < 10 ? 0.5f : 1.0f; }

// Fixed English names, not localized. A value outside the enum gives an empty string.
std::string RarityName(core::Rarity rarity) {
  switch (rarity) {
    case core::Rarity::Common: return "Common";
    case core::Rarity::Rare: return "Rare";
    case core::Rarity::Epic: return "Epic";
    case core::Rarity::Legendary: return "Legendary";
  }
  return {};
}

// ---- CardTileBase ----

void CardTileBase::BuildLayout(Vector2 size) {
  // Positions are offsets from the tile's centre and mostly fractions of its size, so one layout
  // serves tiles of different sizes. The pin and bar texts use fixed pixel values and do not scale
  // with it.
  auto& root = ui::Rt(gameObject());
  root.SetSizeDelta(size);
  const float w = size.x, h = size.y;
  legendaryUnitGlow = &ImageAt("LegendaryUnitGlow", root, {w, h}, {0, 0}, {1, 0.8f, 0.2f, 0.45f})->gameObject();
  legendaryHeroGlow = &ImageAt("LegendaryHeroGlow", root, {w, h}, {0, 0}, {1, 0.6f, 0.1f, 0.45f})->gameObject();
  legendaryUnitGlow->SetActive(false);
  legendaryHeroGlow->SetActive(false);
  unitIcon = ImageAt("UnitIcon", root, {w * 0.85f, h * 0.55f}, {0, h * 0.12f}, Color::white());
  unitName = TextAt("UnitName", root, {w, 50}, {0, h / 2 - 28}, 34);
  gainedAmount = TextAt("GainedAmount", root, {w * 0.5f, 60}, {w * 0.28f, -h * 0.12f}, 40);
  rarityText = TextAt("RarityText", root, {w, 40}, {0, -h * 0.22f}, 28);

  // The bar is a parent object: fill, count text and level pin all hang under it, so hiding
  // amountSlider hides the level number as well.
  amountSlider = ui::CreateUiObject("AmountSlider", &root);
  auto& bar = ui::Rt(*amountSlider);
  bar.SetSizeDelta({w * 0.8f, 44});
  bar.SetAnchoredPosition({w * 0.06f, -h / 2 + 44});
  amountSlider->AddComponent<ui::Image>()->SetColor({0.08f, 0.08f, 0.1f, 1});
  sliderFill = ImageAt("Fill", bar, {w * 0.8f, 44}, {0, 0}, Color::white());
  // SetFillAmount drives the bar by cropping the image from one side, which needs the Filled type;
  // the rectangle itself keeps its full width.
  sliderFill->type = ui::Image::Type::Filled;
  sliderFill->fillMethod = ui::Image::FillMethod::Horizontal;
  sliderFill->SetSprite(defaultSliderFill);
  sliderAmountText = TextAt("SliderAmountText", bar, {w * 0.8f, 44}, {0, 0}, 26);
  // The pin's offset of -71 and the level text's height of 2 are repeated in DefaultLook, which
  // restores them. Change both places together, or the pin jumps the first time the look is reset.
  sliderLevelPin = ImageAt("LevelPin", bar, {64, 64}, {-71, 0}, Color::white());
  sliderLevelPin->SetSprite(defaultPin);
  levelText = TextAt("LevelText", ui::Rt(sliderLevelPin->gameObject()), {64, 64}, {0, 2}, 30);
}

// A value outside the enum is drawn in white.
Color CardTileBase::RarityColor(core::Rarity rarity) const {
  switch (rarity) {
    case core::Rarity::Common: return commonColor;
    case core::Rarity::Rare: return rareColor;
    case core::Rarity::Epic: return epicColor;
    case core::Rarity::Legendary: return legendaryColor;
  }
  return Color::white();
}

// Ranks count from zero but players see levels from one: rank 0 shows "1".
void CardTileBase::SetLevelText(int32_t level) { levelText->SetText(std::to_string(level + 1)); }

// Writes the parts that units and heroes share. The gained count uses rich text to draw a smaller
// "x" before the number, so a gain of 5 reads "x5". Unit tiles pass keepAspect as false and let
// the picture stretch to the icon's box; hero tiles keep its proportions.
void CardTileBase::FillCommon(const std::string& name, int32_t gained, int32_t rank, const std::string& picture,
                              bool keepAspect) {
  unitName->SetText(name);
  gainedAmount->SetText("<size=35>x</size><size=50>" + std::to_string(gained) + "</size>");
  unitIcon->SetSprite(picture);
  unitIcon->preserveAspect = keepAspect;
  SetLevelText(rank);
}

// Takes a float because the counting tween feeds it values between whole numbers. The text drops
// the fraction, so 9.7 of 10 still reads "9/10" and the full number appears just when it is
// reached. The text may pass the requirement, as in "12/10", while the fill stops at 1.
void CardTileBase::ShowProgress(float count, int32_t requiredAmount) {
  sliderAmountText->SetText(std::to_string(static_cast<int64_t>(count)) + "/" + std::to_string(requiredAmount));
  // A zero requirement shows an empty bar, never a division by zero.
  sliderFill->SetFillAmount(requiredAmount > 0 ? std::clamp(count / static_cast<float>(requiredAmount), 0.0f, 1.0f)
                                               : 0.0f);
}

// Returns the bar and pin to their ordinary state. Since the pulse can be cut off at any size, the
// pin's scale is set back to 1 by hand after the tween is killed. OnLook then tells the tile's own
// hook which look is on.
void CardTileBase::DefaultLook() {
  levelUpLook_ = false;
  sliderFill->SetSprite(defaultSliderFill);
  sliderLevelPin->SetSprite(defaultPin);
  auto& level = ui::Rt(levelText->gameObject());
  level.SetAnchoredPosition({level.anchoredPosition().x, 2});
  upgradeable_.Kill();
  auto& pin = ui::Rt(sliderLevelPin->gameObject());
  pin.SetAnchoredPosition({-71, 0});
  pin.SetLocalScale({1, 1});
  OnLook(false);
}

void CardTileBase::LevelUpLook() {
  levelUpLook_ = true;
  sliderFill->SetSprite(levelUpSliderFill);
  sliderLevelPin->SetSprite(levelUpPin);
  auto& level = ui::Rt(levelText->gameObject());
  level.SetAnchoredPosition({level.anchoredPosition().x, 0});
  // Starts the pulse just when none is running. The look can be requested repeatedly, and a second
  // tween would fight the first over the pin's scale. It swings between the current scale and 1.12
  // until DefaultLook or OnDestroy kills it.
  if (!upgradeable_.IsActive()) {
    upgradeable_ = ui::TweenScale(ui::Rt(sliderLevelPin->gameObject()), {1.12f, 1.12f}, 0.45f)
                       .SetLoops(-1, tw::LoopType::Yoyo)
                       .SetTarget(this);
  }
  OnLook(true);
}

// Same work as UpdateSlider with the last two arguments in the other order. Do not confuse it with
// the three-argument SetSlider, which shows a full bar and a bare count.
void CardTileBase::SetSlider(int32_t amount, int32_t gainedAmount, int32_t requiredAmount, int64_t upgradeCost,
                             bool animate) {
  UpdateSlider(amount, gainedAmount, requiredAmount, animate, upgradeCost);
}

// Draws progress towards the next rank, where amount is the count before the gain. With 8 held, 4
// gained and 10 required, the still version shows "12/10" at once and takes the level-up look if
// the user's gold covers the price. The animated version starts at "8/10", counts to 12 in half a
// second and changes look on reaching 10.
void CardTileBase::UpdateSlider(int32_t amount, int32_t gained, int32_t requiredAmount, bool animate, int64_t gold) {
  if (!animate) {
    const int32_t total = amount + gained;
    ShowProgress(static_cast<float>(total), requiredAmount);
    const auto* user = core::User::Instance();
    // With no user loaded the gold counts as 0, so just a step that costs no gold can show as
    // ready.
    const int64_t held = user ? user->Gold : 0;
    if (held >= gold && total >= requiredAmount) LevelUpLook();
    else DefaultLook();
    return;
  }
  if (amount - gained > requiredAmount) LevelUpLook();
  else DefaultLook();
  ShowProgress(static_cast<float>(amount), requiredAmount);
  // Ends an earlier count first, otherwise two tweens would write different numbers into the same
  // text.
  sequence.Kill();
  // The callback keeps a weak pointer rather than a shared one, so it can notice that the tile is
  // gone without keeping the flag alive itself.
  std::weak_ptr<bool> alive = alive_;
  sequence = runtime()
                 .tweens()
                 .Value<float>(static_cast<float>(amount), static_cast<float>(amount + gained),
                               CardCountSeconds(gained),
                               [this, alive, requiredAmount](float count) {
                                 if (alive.expired()) return;
                                 // The levelUpLook_ test in this callback lets the change of look
                                 // happen once, at the crossing, instead of setting the sprites
                                 // again on each later tick.
                                 ShowProgress(count, requiredAmount);
                                 // Gold is not asked while counting.
                                 if (count >= static_cast<float>(requiredAmount) && !levelUpLook_) LevelUpLook();
                               })
                 .SetEase(tw::Ease::Linear)
                 .SetTarget(this);
}

// Shows a full bar with a bare total, for cards that have no requirement to measure against. The
// caller passes in the tween handle to use, so the max-level count and the plain count each
// replace their own earlier run. With 20 held and 5 gained the text goes from "20" to "25", at
// once or by counting.
void CardTileBase::CountOnFullBar(tw::Tween& counter, int32_t amount, int32_t gained, bool animate) {
  sliderFill->SetFillAmount(1);
  if (!animate) {
    sliderAmountText->SetText(std::to_string(amount + gained));
    return;
  }
  sliderAmountText->SetText(std::to_string(amount));
  counter.Kill();
  std::weak_ptr<bool> alive = alive_;
  counter = runtime()
                .tweens()
                .Value<float>(static_cast<float>(amount), static_cast<float>(amount + gained), CardCountSeconds(gained),
                              [this, alive](float count) {
                                if (!alive.expired())
                                  sliderAmountText->SetText(std::to_string(static_cast<int64_t>(count)));
                              })
                .SetEase(tw::Ease::Linear)
                .SetTarget(this);
}

// Used when the step costs come back as zero, as at the top rank. It touches the fill and the
// count but not the pin's look.
void CardTileBase::SetSliderMaxLevel(int32_t amount, int32_t gained, bool animate) {
  CountOnFullBar(sequence3, amount, gained, animate);
}

// Resets the look first, which also ends a pulse left over from an earlier level-up state, and
// then counts on a full bar.
void CardTileBase::SetSlider(int32_t currentAmount, int32_t gained, bool animate) {
  DefaultLook();
  CountOnFullBar(sequence2, currentAmount, gained, animate);
}

// The level pin is a child of the bar, so it disappears and returns together with it.
void CardTileBase::SetNameTextsActive(bool active) {
  ShowObject(&rarityText->gameObject(), active);
  ShowObject(&unitName->gameObject(), active);
  ShowObject(amountSlider, active);
}

float CardTileBase::sliderValue() const { return sliderFill->fillAmount(); }
std::string CardTileBase::sliderText() const { return sliderAmountText->text(); }

// Cancels the counters and the pulse in one go, because each was started with this tile as its
// target. A new tween that leaves out SetTarget would outlive the tile.
void CardTileBase::OnDestroy() {
  *alive_ = false;
  runtime().tweens().KillTarget(this);
}

// ---- CardRewardUI ----

CardRewardUI* CardRewardUI::Create(ui::RectTransform& parent, const std::string& name) {
  auto* object = ui::CreateUiObject(name, &parent);
  // The background is added directly instead of through ImageAt, so its raycast setting stays at
  // the default and is not switched off like that of the parts on top.
  object->AddComponent<ui::Image>()->SetColor({0.16f, 0.18f, 0.28f, 1});
  auto* tile = object->AddComponent<CardRewardUI>();
  tile->BuildLayout(kSize);
  return tile;
}

// Joins the fixed English name with "CARD", giving "Epic CARD"; the VFX tile builds its own
// localized wording.
void CardRewardUI::SetRarityText(core::Rarity rarity) {
  rarityText->SetText(RarityName(rarity) + " CARD");
  rarityText->SetColor(RarityColor(rarity));
}

// The flag here means "is a hero", while the VFX tile's SetGlow takes "is a unit". Copying a call
// from one class to the other swaps the two legendary glows.
void CardRewardUI::SetGlow(core::Rarity rarity, bool isHero) {
  const bool legendary = rarity == core::Rarity::Legendary;
  ShowObject(legendaryUnitGlow, legendary && !isHero);
  ShowObject(legendaryHeroGlow, legendary && isHero);
}

void CardRewardUI::SetCardRewardUI(const core::UnitCardSO& card, int32_t gained, bool updateSlider, bool animate,
                                   bool substract) {
  FillCommon(card.localized_name, gained, card.Rank, CardArt(card.renderedImageName, card.RenderedImage()), false);
  SetRarityText(card.CardRarity);
  SetGlow(card.CardRarity, false);
  if (!updateSlider) return;
  const CardStepCosts costs = UnitStepCosts(runtime(), card);
  // substract says that card.Pieces already contains the gain. With 12 pieces and a gain of 4 the
  // bar then starts at 8 and ends at 12; without the flag it starts at 12 and ends at 16. Passing
  // the wrong one counts the reward twice or not at all.
  const int32_t start = substract ? card.Pieces - gained : card.Pieces;
  if (costs.upgradeCost != 0) UpdateSlider(start, gained, costs.required, animate, costs.gold);
  else SetSliderMaxLevel(start, gained, animate);
}

// The hero form differs from the unit form in three ways: it falls back to the fragment picture,
// keeps the picture's proportions, and takes its requirement in shards.
void CardRewardUI::SetCardRewardUI(const core::HeroCardSO& card, int32_t gained, bool updateSlider, bool animate,
                                   bool substract) {
  FillCommon(card.localized_name, gained, card.Rank, CardArt(card.renderedImageName, card.FragmentImage()), true);
  SetRarityText(card.CardRarity);
  SetGlow(card.CardRarity, true);
  if (!updateSlider) return;
  const CardStepCosts costs = HeroStepCosts(runtime(), card);
  const int32_t start = substract ? card.Pieces - gained : card.Pieces;
  // The non-zero test works for an unsummoned hero too, because upgradeCost holds the shard cost
  // there even though the gold is 0.
  if (costs.upgradeCost != 0) UpdateSlider(start, gained, costs.required, animate, costs.gold);
  else SetSliderMaxLevel(start, gained, animate);
}

// ---- LegendaryCardEffect ----

void LegendaryCardEffect::StartAnimation() {
  // Drops a run still in progress, so a restarted reveal does not fire the callbacks of the old
  // one. The timeline itself moves nothing: it calls Activate at the reveal moment and
  // AnimationEnd at the end.
  animation_.Kill();
  auto& tweens = runtime().tweens();
  animation_ = tweens.NewSequence();
  animation_.InsertCallback(kRevealAt, [this] { Activate(); });
  animation_.InsertCallback(kLength, [this] { AnimationEnd(); });
  animation_.SetTarget(this);
  animation_.Play();
}

// Switches between the covered state (active false: mask shown, bar and texts hidden) and the
// revealed state. The bar and texts are the tile's own objects, lent to this effect in
// VFXCardRewardUI::Create.
void LegendaryCardEffect::SetUIElementsActive(bool active, bool isunit) {
  if (maskImage) maskImage->SetSprite(isunit ? unitMaskGraphic : heroMaskGraphic);
  ShowObject(legendaryUnitMask, isunit && !active);
  ShowObject(legendaryHeroMask, !isunit && !active);
  ShowObject(slider, active);
  ShowObject(unitName, active);
  ShowObject(rarityText, active);
  ShowObject(cardGlow, active && isUnit);
  ShowObject(cardGlowHero, active && !isUnit);
  // Remembers the kind of card for Activate, which runs later from the timeline and has no
  // argument to learn it from.
  isUnit = isunit;
}

void LegendaryCardEffect::Activate() { SetUIElementsActive(true, isUnit); }

// Tells listeners that taps may be accepted again; RevealLegendary raises the same event with
// false at the start.
void LegendaryCardEffect::AnimationEnd() { EnableClickAction.Raise(true); }

void LegendaryCardEffect::OnDestroy() { runtime().tweens().KillTarget(this); }

// ---- CardGlow ----

void CardGlow::Play() {
  // Shows the glow and sets a timer that stands for its end. Calling this again while it is
  // playing restarts the timer, so listeners hear one stop for both calls.
  gameObject().SetActive(true);
  playing_ = true;
  timer_.Kill();
  timer_ = runtime().tweens().DelayedCall(kSeconds, [this] { Stop(); }).SetTarget(this);
}

void CardGlow::Stop() {
  timer_.Kill();
  // Clears the flag and tests its old value in one step, so the stop is announced once per play
  // even if Stop is called by hand and again later. The object stays visible; hiding it is left to
  // SetRarityFXActive.
  if (std::exchange(playing_, false)) ParticleSystemStopped.Raise();
}

void CardGlow::OnDestroy() { runtime().tweens().KillTarget(this); }

// ---- VFXCardRewardUI ----

VFXCardRewardUI* VFXCardRewardUI::Create(ui::RectTransform& parent, const std::string& name,
                                         std::function<void()> onFinished) {
  auto* object = ui::CreateUiObject(name, &parent);
  object->AddComponent<ui::Image>()->SetColor({0.12f, 0.12f, 0.2f, 1});
  auto* tile = object->AddComponent<VFXCardRewardUI>();
  // Has to precede the rest of Create, because the legendary effect further down borrows the bar,
  // name and rarity text made here.
  tile->BuildLayout(kSize);
  auto& root = ui::Rt(*object);
  const Vector2 size = kSize;
  auto glow = [&](const std::string& glowName, Color color) {
    auto* image = ImageAt(glowName, root, size, {0, 0}, color);
    image->gameObject().SetActive(false);
    // Moves each glow to the front of the child list, behind the picture and texts that
    // BuildLayout has already added.
    image->gameObject().transform().SetAsFirstSibling();
    return image->gameObject().AddComponent<CardGlow>();
  };
  tile->commonCardGlow = glow("CommonCardGlow", {0.9f, 0.9f, 0.9f, 0.35f});
  tile->commonCardGlowHero = glow("CommonCardGlowHero", {0.9f, 0.9f, 0.9f, 0.35f});
  tile->rareCardGlow = glow("RareCardGlow", {0.3f, 0.6f, 1, 0.4f});
  tile->rareCardGlowHero = glow("RareCardGlowHero", {0.3f, 0.6f, 1, 0.4f});
  tile->epicCardGlow = glow("EpicCardGlow", {0.75f, 0.3f, 1, 0.4f});
  tile->epicCardGlowHero = glow("EpicCardGlowHero", {0.75f, 0.3f, 1, 0.4f});
  // One legendary glow serves units and heroes alike, unlike the other rarities, which have one
  // for each.
  tile->legendaryCardGlow = glow("LegendaryCardGlow", {1, 0.8f, 0.1f, 0.5f});
  auto flies = [&](const std::string& fliesName, Color color) {
    auto* image = ImageAt(fliesName, root, {size.x, size.y * 0.4f}, {0, size.y * 0.3f}, color);
    image->gameObject().SetActive(false);
    return &image->gameObject();
  };
  tile->commonFireFlyEffect = flies("CommonFireFlies", {1, 1, 1, 0.2f});
  tile->rareFireFlyEffect = flies("RareFireFlies", {0.3f, 0.6f, 1, 0.25f});
  tile->epicFireFlyEffect = flies("EpicFireFlies", {0.75f, 0.3f, 1, 0.25f});
  tile->legendaryFireFlyEffect = flies("LegendaryFireFlies", {1, 0.8f, 0.1f, 0.3f});
  tile->unitMask = &ImageAt("UnitMask", root, size, {0, 0}, {0.05f, 0.05f, 0.08f, 1})->gameObject();
  tile->heroMask = &ImageAt("HeroMask", root, size, {0, 0}, {0.05f, 0.05f, 0.08f, 1})->gameObject();
  tile->unitMask->SetActive(false);
  tile->heroMask->SetActive(false);

  auto* overlay = ui::CreateUiObject("LegendaryCardEffect", &root);
  ui::Rt(*overlay).SetSizeDelta(size);
  auto* effect = overlay->AddComponent<LegendaryCardEffect>();
  auto& over = ui::Rt(*overlay);
  effect->maskImage = ImageAt("Mask", over, size, {0, 0}, {0.1f, 0.08f, 0.02f, 1});
  effect->legendaryUnitMask = &ImageAt("LegendaryUnitMask", over, size, {0, 0}, {0.2f, 0.15f, 0.02f, 1})->gameObject();
  effect->legendaryHeroMask = &ImageAt("LegendaryHeroMask", over, size, {0, 0}, {0.2f, 0.1f, 0.02f, 1})->gameObject();
  effect->cardGlow = &ImageAt("CardGlow", over, size, {0, 0}, {1, 0.85f, 0.2f, 0.3f})->gameObject();
  effect->cardGlowHero = &ImageAt("CardGlowHero", over, size, {0, 0}, {1, 0.7f, 0.1f, 0.3f})->gameObject();
  // These parts start hidden, and so does the whole overlay; RevealLegendary switches the overlay
  // on and SetUIElementsActive then picks the mask.
  for (GameObject* part : {effect->legendaryUnitMask, effect->legendaryHeroMask, effect->cardGlow, effect->cardGlowHero})
    part->SetActive(false);
  effect->slider = tile->amountSlider;
  effect->unitName = &tile->unitName->gameObject();
  effect->rarityText = &tile->rarityText->gameObject();
  overlay->SetActive(false);
  tile->legendaryCardEffect = effect;

  // The same callback is subscribed to the tile's own event and to six glows, so it may run more
  // than once in a tile's life and has to tolerate that.
  if (onFinished) tile->OnCardAnimationFinished.Subscribe(onFinished);
  // The handlers registered so far hear the end of a common, rare or epic glow.
  for (CardGlow* g : {tile->commonCardGlow, tile->commonCardGlowHero, tile->rareCardGlow, tile->rareCardGlowHero,
                      tile->epicCardGlow, tile->epicCardGlowHero}) {
    if (onFinished) g->ParticleSystemStopped.Subscribe(onFinished);
  }
  return tile;
}

// Runs an endless sweep of the shine position, whether or not the shine is on. With the shine off
// the fill has no shared material, so the tick writes nothing; ToggleBarShine can thus switch it
// at any time without touching the tween.
void VFXCardRewardUI::Start() {
  std::weak_ptr<bool> alive = alive_;
  barShineTween = runtime()
                      .tweens()
                      .Value<float>(kShineFrom, kShineTo, kShineSeconds,
                                    [this, alive](float v) {
                                      if (alive.expired() || !sliderFill) return;
                                      if (const auto& m = sliderFill->sharedMaterial()) m->SetFloat("_ShineLocation", v);
                                    })
                      .SetEase(tw::Ease::Linear)
                      .SetLoops(-1, tw::LoopType::Restart)
                      .SetTarget(this);
}

void VFXCardRewardUI::ToggleBarShine(bool active) {
  if (!sliderFill) return;
  // A null material takes the fill off the shared shine and back to its ordinary drawing.
  sliderFill->SetSharedMaterial(active ? BarShineMaterial() : nullptr);
}

bool VFXCardRewardUI::barShineOn() const { return sliderFill && sliderFill->sharedMaterial() == BarShineMaterial(); }
float VFXCardRewardUI::shineLocation() const { return BarShineMaterial()->GetFloat("_ShineLocation", 0); }

// Builds the line from two localized words with English fallbacks, such as "EPIC CARD" for a unit
// or "EPIC HERO SHARDS" for a hero.
void VFXCardRewardUI::SetRarityText(core::Rarity rarity, bool isUnit) {
  using core::LocalizationManager;
  using core::LocalizedStringEnum;
  std::string word;
  switch (rarity) {
    case core::Rarity::Common:
      word = LocalizationManager::GetTextWithKeyWithDefault(LocalizedStringEnum::COMMON, "COMMON");
      break;
    case core::Rarity::Rare: word = LocalizationManager::GetTextWithKeyWithDefault(LocalizedStringEnum::RARE, "RARE"); break;
    case core::Rarity::Epic: word = LocalizationManager::GetTextWithKeyWithDefault(LocalizedStringEnum::EPIC, "EPIC"); break;
    case core::Rarity::Legendary:
      word = LocalizationManager::GetTextWithKeyWithDefault(LocalizedStringEnum::LEGENDARY, "LEGENDARY");
      break;
  }
  const std::string kind = isUnit
                               ? LocalizationManager::GetTextWithKeyWithDefault(LocalizedStringEnum::CARD, "CARD")
                               : LocalizationManager::GetTextWithKeyWithDefault(LocalizedStringEnum::HEROSHARDS,
                                                                                 "HERO SHARDS", core::CaseType::UpperCase);
  rarityText->SetText(word + " " + kind);
  rarityText->SetColor(RarityColor(rarity));
}

void VFXCardRewardUI::SetGlow(core::Rarity rarity, bool isUnit) {
  const bool legendary = rarity == core::Rarity::Legendary;
  ShowObject(legendaryUnitGlow, legendary && isUnit);
  ShowObject(legendaryHeroGlow, legendary && !isUnit);
}

// Just selects the effect; SetFireFlyEffectActive shows or hides it. Switch the current one off
// before choosing another rarity, since the selection does not hide the one it replaces.
void VFXCardRewardUI::SetFireFlyEffect(core::Rarity rarity) {
  switch (rarity) {
    case core::Rarity::Common: currentFireFlyEffect = commonFireFlyEffect; break;
    case core::Rarity::Rare: currentFireFlyEffect = rareFireFlyEffect; break;
    case core::Rarity::Epic: currentFireFlyEffect = epicFireFlyEffect; break;
    case core::Rarity::Legendary: currentFireFlyEffect = legendaryFireFlyEffect; break;
  }
}

void VFXCardRewardUI::SetFireFlyEffectActive(bool active) {
  if (currentFireFlyEffect) currentFireFlyEffect->SetActive(active);
}

// Chooses the glow without starting it. Playing it is a separate step through SetRarityFXActive,
// so a tile can be filled first and lit later.
void VFXCardRewardUI::SetRarityVFX(core::Rarity rarity, bool isUnit) {
  switch (rarity) {
    case core::Rarity::Common: currentParticleSystem = isUnit ? commonCardGlow : commonCardGlowHero; return;
    case core::Rarity::Rare: currentParticleSystem = isUnit ? rareCardGlow : rareCardGlowHero; return;
    case core::Rarity::Epic: currentParticleSystem = isUnit ? epicCardGlow : epicCardGlowHero; return;
    case core::Rarity::Legendary: currentParticleSystem = legendaryCardGlow; return;
  }
  currentParticleSystem = nullptr;
}

// Switching on plays the chosen glow. Switching off hides it and also forgets the choice, so
// SetRarityVFX has to run again before the next switch on; otherwise that call does nothing.
void VFXCardRewardUI::SetRarityFXActive(bool active) {
  if (!currentParticleSystem) return;
  if (active) {
    currentParticleSystem->Play();
    return;
  }
  currentParticleSystem->gameObject().SetActive(false);
  currentParticleSystem = nullptr;
}

// Ends the glow early, which announces its stop at once to the subscribers. The choice is kept, so
// the glow can still be hidden afterwards.
void VFXCardRewardUI::StopCurrentParticleSystem() {
  if (currentParticleSystem) currentParticleSystem->Stop();
}

// Blocks taps through the event, then shows the overlay, starts its timeline and covers the tile.
// The last call also stores the card kind that the timeline's Activate needs.
void VFXCardRewardUI::RevealLegendary(bool isUnit) {
  if (legendaryCardEffect->EnableClickAction.subscriberCount() > 0) legendaryCardEffect->EnableClickAction.Raise(false);
  legendaryCardEffect->gameObject().SetActive(true);
  legendaryCardEffect->StartAnimation();
  legendaryCardEffect->SetUIElementsActive(false, isUnit);
}

void VFXCardRewardUI::SetCardRewardUI(const core::UnitCardSO& card, int32_t gained, bool updateSlider, bool animate,
                                      bool substract, bool playLegendaryEffect) {
  FillCommon(card.localized_name, gained, card.Rank, CardArt(card.renderedImageName, card.RenderedImage()), false);
  SetRarityText(card.CardRarity, true);
  SetFireFlyEffect(card.CardRarity);
  SetGlow(card.CardRarity, true);
  // Legendary cards use the timed reveal in place of a rarity glow, and just when the caller asks
  // for it; otherwise the tile is simply filled in.
  if (card.CardRarity == core::Rarity::Legendary) {
    if (playLegendaryEffect) RevealLegendary(true);
  } else {
    SetRarityVFX(card.CardRarity, true);
  }
  if (!updateSlider) return;
  const CardStepCosts costs = UnitStepCosts(runtime(), card);
  const int32_t start = substract ? card.Pieces - gained : card.Pieces;
  if (costs.upgradeCost != 0) UpdateSlider(start, gained, costs.required, animate, costs.gold);
  else SetSliderMaxLevel(start, gained, animate);
}

// Uses the hero's full rendered picture as the fallback, where CardRewardUI shows the fragment
// picture. The bar follows the same rules as the unit form.
void VFXCardRewardUI::SetCardRewardUI(const core::HeroCardSO& card, int32_t gained, bool updateSlider, bool animate,
                                      bool substract, bool playLegendaryEffect) {
  FillCommon(card.localized_name, gained, card.Rank, CardArt(card.renderedImageName, card.RenderedImage()), true);
  SetRarityText(card.CardRarity, false);
  SetFireFlyEffect(card.CardRarity);
  SetGlow(card.CardRarity, false);
  if (card.CardRarity == core::Rarity::Legendary) {
    if (playLegendaryEffect) RevealLegendary(false);
  } else {
    SetRarityVFX(card.CardRarity, false);
  }
  if (!updateSlider) return;
  const CardStepCosts costs = HeroStepCosts(runtime(), card);
  const int32_t start = substract ? card.Pieces - gained : card.Pieces;
  if (costs.upgradeCost != 0) UpdateSlider(start, gained, costs.required, animate, costs.gold);
  else SetSliderMaxLevel(start, gained, animate);
}

void VFXCardRewardUI::LegendaryDelayEffect(bool isUnit) {
  ShowObject(isUnit ? unitMask : heroMask, true);
  ShowObject(legendaryUnitGlow, false);
  // The level text is hidden separately although it already sits under the bar. Both flags have to
  // be on again for the number to show, so the delayed callback restores both.
  GameObject* texts[] = {&rarityText->gameObject(), &unitName->gameObject(), amountSlider, &levelText->gameObject()};
  for (GameObject* t : texts) ShowObject(t, false);
  legendaryDelayEffect.Kill();
  std::weak_ptr<bool> alive = alive_;
  legendaryDelayEffect = runtime()
                             .tweens()
                             .DelayedCall(legendaryRevealDelay,
                                          [this, alive, isUnit] {
                                            if (alive.expired()) return;
                                            for (GameObject* t : {&rarityText->gameObject(), &unitName->gameObject(),
                                                                  amountSlider, &levelText->gameObject()})
                                              ShowObject(t, true);
                                            ShowObject(legendaryUnitGlow, isUnit);
                                            ShowObject(isUnit ? unitMask : heroMask, false);
                                          })
                             .SetUnscaled()
                             .SetTarget(this);
}

void VFXCardRewardUI::StopLegendaryEffect() {
  // The timer has to go first, or it could switch the unit glow back on after it has been hidden
  // here.
  legendaryDelayEffect.Kill();
  for (GameObject* o : {unitMask, heroMask, legendaryUnitGlow, legendaryHeroGlow}) ShowObject(o, false);
}

// ---- CardRewardUIExtension ----

CardRewardUIExtension* CardRewardUIExtension::Create(ui::RectTransform& parent, const std::string& name) {
  auto* object = ui::CreateUiObject(name, &parent);
  auto& root = ui::Rt(*object);
  root.SetSizeDelta({300, 100});
  auto* extension = object->AddComponent<CardRewardUIExtension>();
  extension->rarityText = TextAt("RarityText", root, {300, 40}, {0, 28}, 28);
  auto* back = ImageAt("Slider", root, {260, 36}, {0, -20}, {0.08f, 0.08f, 0.1f, 1});
  extension->slider = ImageAt("Fill", ui::Rt(back->gameObject()), {260, 36}, {0, 0}, {0.3f, 0.8f, 0.3f, 1});
  extension->slider->type = ui::Image::Type::Filled;
  extension->sliderText = TextAt("SliderText", ui::Rt(back->gameObject()), {260, 36}, {0, 0}, 24);
  return extension;
}

// Uses its own fixed colours rather than the tile's RarityColor, and shows the bare name without
// "CARD".
void CardRewardUIExtension::SetRarityText(core::Rarity rarity) {
  Color color = Color::white();
  switch (rarity) {
    case core::Rarity::Common: color = {0, 1, 0, 1}; break;
    case core::Rarity::Rare: color = {0, 1, 1, 1}; break;
    case core::Rarity::Epic: color = {1, 0, 1, 1}; break;
    case core::Rarity::Legendary: color = {1, 0.92156863f, 0.015686275f, 1}; break;
  }
  rarityText->SetText(RarityName(rarity));
  rarityText->SetColor(color);
}

// A maximum of zero or less gives an empty bar instead of a division by zero. The text is not
// clamped: 12 of 10 fills the bar and reads "12/10".
void CardRewardUIExtension::SetSlider(int32_t amount, int32_t max) {
  slider->SetFillAmount(max > 0 ? std::clamp(static_cast<float>(amount) / static_cast<float>(max), 0.0f, 1.0f) : 0.0f);
  sliderText->SetText(std::to_string(amount) + "/" + std::to_string(max));
}

}  // namespace menu::economy
