/*
 * Builds and drives one reusable popup in which the player confirms a shop purchase. Create lays
 * out the widgets hidden; a SetConfirmPurchaseFields overload then writes the price through
 * PriceLine and the reward through Fill, which ends in ResourceView for plain resources or in
 * SetCardInfo for units and heroes. The caller binds the buy action and opens the popup; closing
 * drops that binding and the card id, so the fields and the action must be set again for the next
 * purchase. Both reward layouts share the same widgets, so each has to hide or reset what the
 * other one shows.
 */
#include "menu/economy/shop_confirm_purchase.h"

#include <utility>

#include "backend/lobby/resource_manager.h"
#include "battle/screen/battle_art.h"
#include "gui/screen_parts.h"
#include "core/assets/localization.h"
#include "platform/engine/game_object.h"
#include "platform/tween/runner.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tweens.h"

namespace menu::economy {

namespace ui = platform::ui;
using core::GenericRewardType;
using core::LocalizedStringEnum;
using namespace gui::parts;

namespace {

constexpr platform::Color kConfirmWhite{1, 1, 1, 1};

std::string Title(LocalizedStringEnum key, std::string_view fallback) {
  return core::LocalizationManager::GetTextWithKeyWithDefault(key, fallback, core::CaseType::TitleCase);
}

}  // namespace

// The widgets are built once and reused for every purchase. `content` is kept as a pointer and not
// copied, so it must outlive the panel; it may be null, since its use is guarded and prices,
// titles and amounts still appear without it.
ShopConfirmPurchase* ShopConfirmPurchase::Create(ui::RectTransform& parent, const std::string& name,
                                                 const ShopContent* content) {
  auto& root = ui::Rt(*ui::CreateUiObject(name, &parent));
  root.Stretch();
  auto* p = root.gameObject().AddComponent<ShopConfirmPurchase>();
  p->content_ = content;
  // Covers the whole parent and is created before the popup, so a press beside the popup lands
  // here and closes it. It starts fully transparent; opening fades it to half black.
  p->negativeSpace = Box("NegativeSpace", root, {0, 0}, 0, {0, 0, 0, 0});
  ui::Rt(*p->negativeSpace).Stretch();
  p->negativeSpaceButton = p->negativeSpace->AddComponent<ui::Button>();
  p->negativeSpaceButton->onClick.AddListener([p] { p->CloseConfirmPurchase(); });
  p->mainPopup = Box("MainPopup", root, {860, 1000}, 0, kPanel);
  auto& m = ui::Rt(*p->mainPopup);
  p->title = Label("Title", m, "", 56, {800, 90}, 420);
  // The glow, the hero background and the unit picture share one centre and shrink by 20 per layer
  // (380x420, 360x400, 340x380), so each layer behind shows as a 10-wide rim around the next.
  p->legendaryGlow = Box("LegendaryGlow", m, {380, 420}, 130, {1, 0.8f, 0.2f, 0.5f});
  p->heroCardBackground = Box("HeroCardBackground", m, {360, 400}, 130, {0.6f, 0.3f, 0.8f, 1});
  p->unitBackground = Box("UnitBackground", m, {340, 380}, 130, kConfirmWhite)->GetComponent<ui::Image>();
  p->unitBackground->preserveAspect = true;
  p->unitAmount = Label("UnitAmount", m, "", 44, {300, 60}, -80);
  p->resourceImage = Box("ResourceImage", m, {220, 220}, 140, kConfirmWhite)->GetComponent<ui::Image>();
  p->resourceImage->preserveAspect = true;
  p->resourceAmount = Label("ResourceAmount", m, "", 48, {400, 60}, -20);
  // Groups the piece bar, its text and the level badge, so that one Show call hides or reveals
  // them together.
  p->dealUpgradeParent = ui::CreateUiObject("DealUpgrade", &m);
  auto& up = ui::Rt(*p->dealUpgradeParent);
  up.SetSizeDelta({420, 50});
  up.SetAnchoredPosition({0, -150});
  p->pieceFillImage = Box("PieceFill", up, {360, 40}, 0, {0.3f, 0.6f, 1, 1})->GetComponent<ui::Image>();
  p->cardText = Label("CardText", up, "", 30, {360, 40}, 0);
  p->levelImage = Box("LevelImage", up, {70, 70}, 0, kConfirmWhite)->GetComponent<ui::Image>();
  p->levelText = Label("LevelText", ui::Rt(p->levelImage->gameObject()), "", 30, {70, 40}, 0);
  p->unitInfoButton = MakeButton("UnitInfoButton", m, "i", 300, nullptr);
  battle::screen::DrawAsMark(*p->unitInfoButton, battle::screen::MenuMark::Info);
  ui::Rt(p->unitInfoButton->gameObject()).SetSizeDelta({80, 80});
  ui::Rt(p->unitInfoButton->gameObject()).SetAnchoredPosition({330, 320});
  p->buyButton = MakeButton("BuyButton", m, "", -330, nullptr);
  p->buyButtonPriceText = Label("PriceText", ui::Rt(p->buyButton->gameObject()), "", 50, {360, 80}, 0);
  p->buyButtonPriceImage = Box("PriceImage", ui::Rt(p->buyButton->gameObject()), {70, 70}, 0, kConfirmWhite)->GetComponent<ui::Image>();
  ui::Rt(p->buyButtonPriceImage->gameObject()).SetAnchoredPosition({-200, 0});
  p->closeButton = MakeButton("CloseButton", m, "X", 420, [p] { p->CloseConfirmPurchase(); });
  ui::Rt(p->closeButton->gameObject()).SetSizeDelta({90, 90});
  ui::Rt(p->closeButton->gameObject()).SetAnchoredPosition({380, 450});
  Show(p->legendaryGlow, false);
  Show(p->heroCardBackground, false);
  Show(p->negativeSpace, false);
  Show(p->mainPopup, false);
  return p;
}

// The popup's own active flag is the open state; opening and closing flip it, so there is no
// second flag to keep in step.
bool ShopConfirmPurchase::IsOpen() const { return mainPopup->activeSelf(); }

// Runs before Fill in each overload, because it also hides the glow and the hero background left
// from the previous reward, which Fill may then show again. Any currency other than Gem and the
// event's hard currency is drawn and checked as gold.
void ShopConfirmPurchase::PriceLine(int32_t price, GenericRewardType currency) {
  buyButtonPriceText->SetText(Grouped(price));
  buyButtonPriceText->SetColor(kConfirmWhite);
  // Stays empty when no balance callback is set, and the price then keeps its white colour. With a
  // price of 500, a balance of 499 turns it red and a balance of 500 leaves it white. The colour
  // is only a hint: the buy button is not disabled here.
  std::optional<int64_t> held;
  switch (currency) {
    case GenericRewardType::Gem:
      buyButtonPriceImage->SetSprite(CurrencyPicture(false, "GemIcon"));
      if (content_ && content_->gems) held = content_->gems();
      break;
    case GenericRewardType::ThematicLiveOpsHardCurrency:
      buyButtonPriceImage->SetSprite(RewardPicture(currency, "", 0, hardCurrencyIcon));
      if (hardCurrencyAmount) held = hardCurrencyAmount();
      break;
    default:
      buyButtonPriceImage->SetSprite(CurrencyPicture(true, "GoldIcon"));
      if (content_ && content_->gold) held = content_->gold();
      break;
  }
  if (held && *held < price) buyButtonPriceText->SetColor(kRed);
  Show(legendaryGlow, false);
  Show(heroCardBackground, false);
}

// The layout for rewards without card progress: one picture and one amount. The unit picture
// becomes the platform under the resource, and its scale returns to 1 because a hero shown earlier
// leaves it at 0.8.
void ShopConfirmPurchase::ResourceView(const std::string& icon, const std::string& amountText, bool infoEnabled) {
  Show(dealUpgradeParent, false);
  unitInfoButton->SetInteractable(infoEnabled);
  unitBackground->SetSprite("ResourcePlatform");
  Show(&unitAmount->gameObject(), false);
  Show(&resourceAmount->gameObject(), true);
  Show(&resourceImage->gameObject(), true);
  resourceImage->SetSprite(icon);
  resourceAmount->SetText(amountText);
  ui::Rt(unitBackground->gameObject()).SetLocalScale({1, 1});
}

// Picks the layout by reward type; `form` only changes wording, such as a Themed gold title being
// the bare word while other forms put the amount in front. A type without a case leaves the title
// and pictures as they were.
void ShopConfirmPurchase::Fill(Form form, GenericRewardType type, int32_t amount, const std::string& id, int32_t rarity) {
  using RM = backend::lobby::ResourceManager;
  const std::string gold = Title(LocalizedStringEnum::GOLD, "GOLD");
  switch (type) {
    case GenericRewardType::Gold:
      title->SetText(form == Form::Themed ? gold : Grouped(amount) + " " + gold);
      ResourceView(RewardPicture(type, "", 0, RM::ReturnCurrencyIcon(true, amount)), form == Form::Themed ? std::to_string(amount) : Grouped(amount),
                   false);
      break;
    case GenericRewardType::Gem:
      title->SetText(Title(LocalizedStringEnum::GEM, "GEM"));
      ResourceView(RewardPicture(type, "", 0, RM::ReturnCurrencyIcon(false, amount)), Grouped(amount), false);
      break;
    case GenericRewardType::Chest: {
      title->SetText(content_ && content_->chestName ? content_->chestName(id) : id);
      ResourceView(content_ && content_->chestIcon ? content_->chestIcon(id) : "", std::to_string(amount), true);
      // Must follow ResourceView, which always shows the amount: a single chest hides the label,
      // two or more keep it.
      Show(&resourceAmount->gameObject(), amount > 1);
      break;
    }
    case GenericRewardType::Unit:
    case GenericRewardType::Hero:
      isHeroCard = type == GenericRewardType::Hero;
      cardId = id.empty() ? std::string() : id;
      // Set before SetCardInfo, which uses this rarity for the picture and the glow when the card
      // cannot be looked up and overwrites it when it can.
      cardRarity = rarity;
      SetCardInfo(amount);
      if (isHeroCard) Show(heroCardBackground, true);
      // Comes after SetCardInfo because that call blanks the title when there is no card, as with
      // an empty id.
      if (isHeroCard && form == Form::Themed && id.empty())
        title->SetText(Title(LocalizedStringEnum::HEROSHARDS, "Hero Shards"));
      break;
    case GenericRewardType::ThematicEventCollectionCard:
      title->SetText(collectionName ? collectionName(rarity) : "");
      ResourceView(RewardPicture(type, "", rarity, collectionIcon ? collectionIcon(rarity) : ""), std::to_string(amount),
                   false);
      ui::Rt(resourceImage->gameObject()).SetLocalScale({0.5f, 0.5f});
      break;
    default: break;
  }
}

// Passes no id, so a unit or hero given here takes the no-card path of SetCardInfo: empty title,
// no upgrade bar and a picture chosen for rarity 0.
void ShopConfirmPurchase::SetConfirmPurchaseFields(GenericRewardType type, int32_t price, int32_t rewardAmount,
                                                   bool isPriceGem) {
  PriceLine(price, isPriceGem ? GenericRewardType::Gem : GenericRewardType::Gold);
  Fill(Form::GoldPack, type, rewardAmount, "", 0);
}

void ShopConfirmPurchase::SetConfirmPurchaseFields(GenericRewardType type, int32_t price, int32_t rewardAmount,
                                                   const std::string& id, bool isPriceGem) {
  PriceLine(price, isPriceGem ? GenericRewardType::Gem : GenericRewardType::Gold);
  Fill(Form::Deal, type, rewardAmount, id, 0);
}

void ShopConfirmPurchase::SetConfirmPurchaseFields(GenericRewardType type, int32_t price, int32_t rewardAmount,
                                                   const std::string& id, int32_t rarity,
                                                   GenericRewardType priceCurrency) {
  // Fill halves this scale for collection cards, so it is restored first; otherwise a gem reward
  // shown after such a card would be drawn at half size.
  ui::Rt(resourceImage->gameObject()).SetLocalScale({1, 1});
  PriceLine(price, priceCurrency);
  Fill(Form::Themed, type, rewardAmount, id, rarity);
}

// Fills the card layout from cardId, isHeroCard and cardRarity, which Fill has just set. The
// lookup may yield nothing; the amount is still shown then, but the title is empty and the upgrade
// group is hidden.
void ShopConfirmPurchase::SetCardInfo(int32_t rewardAmount) {
  std::optional<CardState> card;
  if (!cardId.empty() && content_ && content_->card) card = content_->card(cardId, isHeroCard);
  if (card) {
    unitBackground->SetSprite(RewardPicture(isHeroCard ? GenericRewardType::Hero : GenericRewardType::Unit, cardId,
                                            static_cast<int32_t>(card->rarity), card->picture));
    cardRarity = static_cast<int32_t>(card->rarity);
  }
  ui::Rt(unitBackground->gameObject()).SetLocalScale(isHeroCard ? platform::Vector2{0.8f, 0.8f} : platform::Vector2{1, 1});
  ui::Rt(levelImage->gameObject()).SetAnchoredPosition({-9.5f, 0});
  ui::Rt(levelImage->gameObject()).SetLocalScale({1, 1});
  Show(dealUpgradeParent, true);
  unitInfoButton->SetInteractable(true);
  title->SetText(card ? card->name : "");
  Show(&unitAmount->gameObject(), true);
  unitAmount->SetText("<size=55>x</size><size=65>" + std::to_string(rewardAmount) + "</size>");
  Show(&resourceAmount->gameObject(), false);
  Show(&resourceImage->gameObject(), false);
  // Without a card the picture falls back to a name built from the rarity: a hero of rarity 2
  // gives HeroCardIcon2, a unit CardIcon2.
  if (!card) {
    Show(dealUpgradeParent, false);
    unitBackground->SetSprite(RewardPicture(isHeroCard ? GenericRewardType::Hero : GenericRewardType::Unit, cardId,
                                            cardRarity,
                                            (isHeroCard ? "HeroCardIcon" : "CardIcon") + std::to_string(cardRarity)));
    if (isHeroCard) ui::Rt(unitBackground->gameObject()).SetLocalScale({0.8f, 0.8f});
  }
  // Waits until cardRarity is settled, either from the card found or from the caller's value.
  Show(legendaryGlow, cardRarity == static_cast<int32_t>(core::Rarity::Legendary));
  // Past this point content_ is known to be non-null, since a card can only have come from its
  // callback; the single callbacks may still be unset and are checked one by one.
  if (!card) return;
  const CardState& c = *card;
  const int32_t cost = content_->pieceCost ? content_->pieceCost(c) : 0;
  // Counts as affordable only if both callbacks exist and the gold held covers the upgrade cost; a
  // missing callback means no.
  const bool gold = content_->upgradeGold && content_->gold && content_->gold() >= content_->upgradeGold(c);
  const CardProgress p = ProgressOf(c, cost, gold);
  // Ranks count from zero but are shown from one, so rank 4 reads 5. A card in the New look shows
  // its starting rank instead.
  levelText->SetText(std::to_string((p.look == CardProgress::Look::New ? c.startingRank : c.rank) + 1));
  cardText->SetText(p.text);
  pieceFillImage->SetFillAmount(p.fill);
  pieceFillImage->SetSprite(p.green ? "greenProgressBar" : "blueProgressBar");
  upgradeAnimator = p.animated;
  levelImage->SetSprite(p.arrow ? "upgradableArrow" : "regularLevelImage");
  auto& badge = ui::Rt(levelImage->gameObject());
  // The badge was put back to height 0 above, so an animated one stays there; otherwise the arrow
  // sits at 0 and the level picture at -3. Only the height changes, x remains -9.5.
  if (!p.animated) badge.SetAnchoredPosition({badge.anchoredPosition().x, p.arrow ? 0.0f : -3.0f});
  auto& text = ui::Rt(levelText->gameObject());
  text.SetAnchoredPosition({text.anchoredPosition().x, p.animated ? 0.0f : 2.0f});
  ToggleBarShine(p.animated);
}

// An empty action is accepted, and the press then only plays the click. The action runs before the
// sound.
void ShopConfirmPurchase::SetBuyButtonOnClick(std::function<void()> action) {
  buy_.Bind(buyButton, [action = std::move(action)] {
    if (action) action();
    Sound("click");
  });
}

void ShopConfirmPurchase::SetBuyButtonActive(bool active) { buyButton->SetInteractable(active); }

// Turns off buying and both ways of closing together, so the popup stays put while the caller has
// them disabled. The info button keeps its state.
void ShopConfirmPurchase::SetButtonsActive(bool active) {
  buyButton->SetInteractable(active);
  negativeSpaceButton->SetInteractable(active);
  closeButton->SetInteractable(active);
}

// Resets more than listeners: it also forgets cardId and undoes the hero scale. Call it before
// filling the fields, not between filling and opening.
void ShopConfirmPurchase::RemoveAllListenersFromBuyButton() {
  cardId.clear();
  ui::Rt(unitBackground->gameObject()).SetLocalScale({1, 1});
  buy_.Clear(buyButton);
  info_.Clear(unitInfoButton);
}

void ShopConfirmPurchase::OpenConfirmPurchase() {
  auto& panel = ui::Rt(*mainPopup);
  // The starting size must be set before the tween, which grows the popup from 0.8 to 1 and, with
  // OutBack, slightly past it before settling.
  panel.SetLocalScale({0.8f, 0.8f});
  Show(mainPopup, true);
  Show(negativeSpace, true);
  if (enableMainMenuSwipe) enableMainMenuSwipe(false);
  Sound("click");
  ui::TweenFade(*negativeSpace->GetComponent<ui::Image>(), 0.5f, 0.08f);
  ui::TweenScale(panel, {1, 1}, 0.2f).SetEase(platform::tween::Ease::OutBack);
}

// Switches the menu swipe back on, undoing what opening did, so both calls belong in pairs.
void ShopConfirmPurchase::CloseConfirmPurchase() {
  RemoveAllListenersFromBuyButton();
  ui::TweenFade(*negativeSpace->GetComponent<ui::Image>(), 0, 0.08f);
  if (enableMainMenuSwipe) enableMainMenuSwipe(true);
  Show(mainPopup, false);
  Show(negativeSpace, false);
}

}  // namespace menu::economy
