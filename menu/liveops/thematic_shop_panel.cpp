/*
 * Builds the themed event's shop screen and sells two kinds of goods: deals paid with the event's
 * hard currency and collection offers paid with gems. A new list of deals first puts the tiles
 * back in their queues, then takes a tile for each offer it can sell; a tap fills the shared
 * confirm popup, whose buy button passes the offer's index to the caller's action. A collection
 * offer with several rewards goes through its own popup first, while a smaller one buys at once.
 * Purchases, balances and refreshes come from outside through callbacks and setters, so the views
 * decide nothing about a sale. Closing the screen closes both popups too.
 */
#include "menu/liveops/thematic_shop_panel.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "backend/lobby/resource_manager.h"
#include "battle/screen/battle_art.h"
#include "battle/screen/tooltip.h"
#include "gui/screen_parts.h"
#include "core/assets/localization.h"
#include "core/event_logger.h"
#include "menu/economy/shop_confirm_purchase.h"
#include "menu/liveops/thematic_pass_popups.h"
#include "menu/liveops/themed_widgets.h"
#include "meta/liveops/thematic_liveops_manager.h"
#include "platform/engine/game_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace menu::liveops {

using menu::economy::CardState;
using menu::economy::CurrencyPicture;
using menu::economy::Grouped;
using menu::economy::ProgressOf;
using menu::economy::RewardPicture;
using menu::economy::ShopConfirmPurchase;
using menu::economy::ShopContent;
using menu::economy::ShopDealResource;
using menu::economy::ShopDealUnit;
using menu::economy::SoldOut;
using menu::economy::kRed;

namespace ui = platform::ui;
using core::GenericRewardType;
using core::LocalizedStringEnum;
using meta::liveops::CurrencyOffer;
using meta::liveops::GemOffer;
using namespace gui::parts;
using gui::parts::SmallButton;
using themed::Title;

namespace {

constexpr platform::Color kThemedWhite{1, 1, 1, 1};
constexpr platform::Color kThemedTile{0.16f, 0.2f, 0.32f, 1};
constexpr const char* kHardCurrencyIcon = "ThematicHardCurrency";
constexpr const char* kGemIcon = "GemStandartIcon";

// Shared warning log of this screen, used for layouts that must grow and offers that cannot be
// shown; the callers carry on after it.
void ThemedShopLog(const std::string& what) {
  core::KZEventLogger::EventLog(core::EventLogLevel::Warning, core::EventLogType::Warning, "ThematicLiveOpsShopPanel",
                                what);
}

std::string HardCurrencyPicture() {
  return RewardPicture(GenericRewardType::ThematicLiveOpsHardCurrency, "", 0, kHardCurrencyIcon);
}

// An offer's own picture where the art holds it, else the picture of its first reward.
std::string OfferPicture(const GemOffer& offer) {
  // With no rewards there is no type to choose a picture by, so the chest type stands in, still
  // with the offer's own asset name. This also keeps front() below from reading an empty list.
  if (offer.rewards.empty()) return RewardPicture(GenericRewardType::Chest, "", 0, offer.assetRef);
  const auto& first = offer.rewards.front();
  return RewardPicture(static_cast<GenericRewardType>(first.rewardType), first.cardId, first.cardRarity,
                       offer.assetRef);
}

// Box gives the node a plain coloured image; white leaves a sprite's own colours unchanged, and
// the kept aspect stops card art from stretching to the given size.
ui::Image* ThemedPicture(const std::string& name, ui::RectTransform& parent, platform::Vector2 size, float y) {
  auto* image = Box(name, parent, size, y, kThemedWhite)->GetComponent<ui::Image>();
  image->preserveAspect = true;
  return image;
}

// A tile's button over the whole tile, drawn last so a tap anywhere on it counts.
ui::Button* Cover(ui::RectTransform& root, const std::string& name) {
  auto* button = MakeButton(name, root, "", 0, nullptr);
  ui::Rt(button->gameObject()).SetSizeDelta(root.sizeDelta());
  // The image is made fully transparent instead of being removed, so the tile's pictures show
  // through the button that covers them.
  if (auto* image = button->gameObject().GetComponent<ui::Image>()) image->SetColor({1, 1, 1, 0});
  return button;
}

// Lays item i on a grid centred on x = 0, filled left to right and then downwards. With 3 per row,
// dx 340, dy 470 and top 300, item 4 has column 1 - 1 = 0 and row 4 / 3 = 1, so it sits at (0,
// -170). perRow must not be 0.
void Place(ui::RectTransform& t, int32_t i, int32_t perRow, float dx, float dy, float top) {
  const float col = static_cast<float>(i % perRow) - static_cast<float>(perRow - 1) / 2;
  // The division of i is an integer one on purpose: it gives the row number, and a float division
  // would make each item a little lower than the one before.
  t.SetAnchoredPosition({col * dx, top - dy * static_cast<float>(i / perRow)});
}

}  // namespace

// ---- LiveOpsUnitCardDeal ----

LiveOpsUnitCardDeal* LiveOpsUnitCardDeal::Create(ui::RectTransform& parent, const std::string& name,
                                                 const ShopContent* content) {
  // Children are created from back to front: frame, glow, picture, texts, then the collected mark
  // and the tap cover. Moving a line here changes what covers what.
  auto& root = ui::Rt(*Box(name, parent, {300, 440}, 0, kThemedTile));
  auto* d = root.gameObject().AddComponent<LiveOpsUnitCardDeal>();
  d->content_ = content;
  d->parentBackground = root.gameObject().GetComponent<ui::Image>();
  d->background = Box("HeroBackground", root, {250, 280}, 60, {0.45f, 0.25f, 0.5f, 1});
  d->legendaryCardGlow = Box("LegendaryGlow", root, {280, 310}, 60, {1, 0.8f, 0.2f, 0.5f});
  d->dealBackground = ThemedPicture("DealPicture", root, {210, 230}, 60);
  d->dealAmount = Label("DealAmount", root, "", 40, {280, 60}, -90);
  d->unitInfoParent = Box("UnitInfo", root, {260, 40}, -140, {0.1f, 0.1f, 0.15f, 1});
  auto& info = ui::Rt(*d->unitInfoParent);
  d->pieceFillImage = Box("PieceFill", info, {260, 40}, 0, {0.3f, 0.6f, 1, 1})->GetComponent<ui::Image>();
  d->pieceFillImage->SetSprite("blueProgressBar");
  // SetFillAmount in SetUnitInfo shows progress by cutting the image, which needs the Filled type.
  d->pieceFillImage->type = ui::Image::Type::Filled;
  d->cardText = Label("CardText", info, "", 28, {260, 40});
  d->upgradeArrow = Box("UpgradeArrow", info, {40, 40}, 0, {0.3f, 1, 0.3f, 1});
  // The bar is 260 wide, so its left edge is at -130; the 40 wide arrow centred on -150 spans -170
  // to -130 and touches the bar without covering it.
  ui::Rt(*d->upgradeArrow).SetAnchoredPosition({-150, 0});
  d->barShine = Box("BarShine", info, {260, 40}, 0, {1, 1, 1, 0.3f});
  d->purchaseLimitParent = ui::CreateUiObject("PurchaseLimit", &root);
  ui::Rt(*d->purchaseLimitParent).SetSizeDelta({280, 40});
  ui::Rt(*d->purchaseLimitParent).SetAnchoredPosition({0, 195});
  d->purchaseLimitText = Label("PurchaseLimitText", ui::Rt(*d->purchaseLimitParent), "", 26, {280, 40});
  auto& price = ui::Rt(*Box("PriceSection", root, {260, 60}, -190, {0.2f, 0.6f, 0.3f, 1}));
  d->priceImage = ThemedPicture("PriceImage", price, {50, 50}, 0);
  ui::Rt(d->priceImage->gameObject()).SetAnchoredPosition({-100, 0});
  d->priceImage->SetSprite(HardCurrencyPicture());
  d->dealPrice = Label("DealPrice", price, "", 34, {200, 60});
  d->shopCollectedImage = Box("CollectedImage", root, {120, 120}, 60, {0.3f, 0.9f, 0.3f, 0.8f});
  // Made after the other children so that it lies over them; a child added later would cover part
  // of the tap area.
  d->buyOfferButton = Cover(root, "BuyOfferButton");
  // These parts depend on the offer, so they start hidden and the field setters turn them on when
  // the offer calls for them.
  Show(d->shopCollectedImage, false);
  Show(d->legendaryCardGlow, false);
  Show(d->purchaseLimitParent, false);
  Show(d->upgradeArrow, false);
  Show(d->barShine, false);
  return d;
}

// Fills the price section. A price below 1, negative ones included, reads as free: the currency
// icon goes and the word takes its own colour. Unit deals ask for the grouped number format,
// resource deals for plain digits.
void LiveOpsUnitCardDeal::Price(int32_t price, bool grouped) {
  if (price < 1) {
    Show(&priceImage->gameObject(), false);
    dealPrice->SetText(Title(LocalizedStringEnum::FREE, "FREE"));
    dealPrice->SetColor(freeColour);
    return;
  }
  // The tile is reused, and an earlier free or claimed offer may have hidden the icon, so it is
  // turned on again.
  Show(&priceImage->gameObject(), true);
  priceImage->SetSprite(HardCurrencyPicture());
  dealPrice->SetText(grouped ? Grouped(price) : std::to_string(price));
  dealPrice->SetColor(kThemedWhite);
}

// Turns the tile into its sold-out look. The price label carries the word, "claimed" for a free
// offer and "purchased" for a paid one, so the currency icon beside it must go. Both field setters
// return right after this call, otherwise their later lines would undo the grey tint and the mark.
void LiveOpsUnitCardDeal::Claimed(int32_t price, bool hideCardInfo) {
  const std::string word = price < 1 ? Title(LocalizedStringEnum::CLAIMED, "CLAIMED")
                                     : Title(LocalizedStringEnum::PURCHASED, "PURCHASED");
  dealPrice->SetText("<size=45> " + word + "</size>");
  dealPrice->SetColor(kThemedWhite);
  Show(shopCollectedImage, true);
  Show(&priceImage->gameObject(), false);
  dealAmount->SetColor(grayColour);
  dealBackground->SetTint(grayColour);
  // A sold-out tile takes no taps; the field setters turn the button on again when the tile gets
  // an offer that can still be bought.
  buyOfferButton->SetInteractable(false);
  Show(purchaseLimitParent, false);
  if (hideCardInfo) Show(unitInfoParent, false);
}

// Shows how many purchases are left. A limit of 0 or less means no limit and hides the line; with
// limit 5 and 2 claimed it reads "Remaining: 3".
void LiveOpsUnitCardDeal::LimitLine(int32_t claimedCount, const CurrencyOffer& offer) {
  const bool shown = offer.limit > 0 && !SoldOut(claimedCount, offer);
  Show(purchaseLimitParent, shown);
  if (shown)
    purchaseLimitText->SetText(
        fmt::format("{}: {}", Title(LocalizedStringEnum::REMAINING, "Remaining"), offer.limit - claimedCount));
}

// Fills the tile for a unit or hero deal. Identity and picture come first, then the progress bar,
// then the state that depends on the sale. Since a tile may have shown another offer before, each
// state a previous offer could have changed is set again here.
void LiveOpsUnitCardDeal::SetShopDealUnitFields(int32_t claimedCount, const CurrencyOffer& offer) {
  const auto& reward = offer.reward;
  cardId = reward.cardId;
  isHeroCard = reward.rewardType == static_cast<int32_t>(GenericRewardType::Hero);
  parentBackground->SetEnabled(true);
  Show(legendaryCardGlow, false);
  // Must come before the sold-out check below, because Claimed turns the button off and this line
  // would turn it back on.
  buyOfferButton->SetInteractable(true);
  std::optional<CardState> card;
  // The lookup needs the content, its card callback and a card id. When one is missing the card
  // stays empty, and the picture name falls back to the card id and the rarity to the one in the
  // reward.
  if (content_ && content_->card && !cardId.empty()) card = content_->card(cardId, isHeroCard);
  dealBackground->SetSprite(RewardPicture(static_cast<GenericRewardType>(reward.rewardType), cardId, reward.cardRarity,
                                          card ? card->picture : cardId));
  // A hero's fragment picture sits 50 units inside the frame.
  ui::Rt(dealBackground->gameObject()).SetSizeDelta(isHeroCard ? platform::Vector2{160, 180} : platform::Vector2{210, 230});
  SetUnitInfo();
  // The rarity known for the card wins over the reward's number, which counts only when no card
  // was found.
  const bool legendary = card ? card->rarity == core::Rarity::Legendary
                              : reward.cardRarity == static_cast<int32_t>(core::Rarity::Legendary);
  Show(legendaryCardGlow, legendary);
  dealAmount->SetText("<size=45>x</size><size=60>" + std::to_string(reward.amount) + "</size>");
  // The amount and the picture are already in place, so a sold-out tile still shows what it sold,
  // in grey.
  if (SoldOut(claimedCount, offer)) {
    Claimed(offer.price, true);
    return;
  }
  Show(unitInfoParent, !cardId.empty());
  Show(&priceImage->gameObject(), true);
  Show(shopCollectedImage, false);
  dealAmount->SetColor(kThemedWhite);
  dealBackground->SetTint(kThemedWhite);
  Price(offer.price, true);
  LimitLine(claimedCount, offer);
}

// Fills the tile for a reward that is not a card, such as gold or gems. The parts that belong to
// cards are hidden, and the rest follows the same order as for a unit deal.
void LiveOpsUnitCardDeal::SetShopResourceFields(int32_t claimedCount, const CurrencyOffer& offer) {
  const auto& reward = offer.reward;
  // Clearing the id makes a later SetUnitInfo hide the progress bar instead of showing the card
  // the tile held before.
  cardId.clear();
  isHeroCard = false;
  Show(unitInfoParent, false);
  Show(background, false);
  Show(legendaryCardGlow, false);
  parentBackground->SetEnabled(true);
  const auto type = static_cast<GenericRewardType>(reward.rewardType);
  // Gold and gems have pictures that depend on the amount, chosen by ReturnCurrencyIcon; its first
  // argument tells gold from gems. Other types pass an empty name and are left to the reward
  // picture rule.
  const bool currency = type == GenericRewardType::Gold || type == GenericRewardType::Gem;
  dealBackground->SetSprite(RewardPicture(
      type, reward.cardId, reward.cardRarity,
      currency ? backend::lobby::ResourceManager::ReturnCurrencyIcon(type == GenericRewardType::Gold, reward.amount)
               : std::string()));
  // A hero deal shrinks the picture to 160 by 180, so the normal size is set again for a reused
  // tile.
  ui::Rt(dealBackground->gameObject()).SetSizeDelta({210, 230});
  // A single item shows no number: amount 1 gives an empty label, amount 250 gives "250".
  dealAmount->SetText(reward.amount == 1 ? "" : std::to_string(reward.amount));
  if (SoldOut(claimedCount, offer)) {
    Claimed(offer.price, false);
    return;
  }
  Show(&dealAmount->gameObject(), true);
  dealAmount->SetColor(kThemedWhite);
  dealBackground->SetTint(kThemedWhite);
  buyOfferButton->SetInteractable(true);
  Show(shopCollectedImage, false);
  Price(offer.price, false);
  LimitLine(claimedCount, offer);
}

// Reads the card's state again and redraws its progress, using the id and hero flag kept from the
// last offer. It can therefore run on its own when the player's cards or gold change, without the
// offer at hand.
void LiveOpsUnitCardDeal::SetUnitInfo() {
  if (cardId.empty()) {
    Show(unitInfoParent, false);
    return;
  }
  Show(background, isHeroCard);
  std::optional<CardState> card;
  if (content_ && content_->card) card = content_->card(cardId, isHeroCard);
  if (!card) {
    ThemedShopLog("no card \"" + cardId + "\" for the deal's progress");
    Show(unitInfoParent, false);
    return;
  }
  // content_ needs no null check from here on: a card was found, and that can happen only through
  // content_. The single callbacks may still be unset, and a missing cost counts as 0.
  const int32_t cost = content_->pieceCost ? content_->pieceCost(*card) : 0;
  // Gold counts as enough only when both the balance and the upgrade price can be read; having
  // exactly the price is enough.
  const bool gold = content_->upgradeGold && content_->gold && content_->gold() >= content_->upgradeGold(*card);
  progress = ProgressOf(*card, cost, gold);
  cardText->SetText(progress.text);
  pieceFillImage->SetFillAmount(progress.fill);
  pieceFillImage->SetSprite(progress.green ? "greenProgressBar" : "blueProgressBar");
  Show(upgradeArrow, progress.arrow);
  Show(barShine, progress.animated);
}

// ---- CollectionOfferItem ----

CollectionOfferItem* CollectionOfferItem::Create(ui::RectTransform& parent, const std::string& name) {
  // A tile for one gem offer. The cover button is created last so that it lies over the picture
  // and the price, and its action is bound later by the panel.
  auto& root = ui::Rt(*Box(name, parent, {300, 380}, 0, kThemedTile));
  auto* c = root.gameObject().AddComponent<CollectionOfferItem>();
  c->collectionImage = ThemedPicture("CollectionImage", root, {220, 220}, 40);
  c->collectionName = Label("CollectionName", root, "", 32, {280, 50}, 170);
  auto& price = ui::Rt(*Box("PriceSection", root, {240, 60}, -150, {0.2f, 0.5f, 0.8f, 1}));
  c->gemIcon = ThemedPicture("GemIcon", price, {50, 50}, 0);
  c->gemIcon->SetSprite(CurrencyPicture(false, kGemIcon));
  ui::Rt(c->gemIcon->gameObject()).SetAnchoredPosition({-90, 0});
  c->priceText = Label("PriceText", price, "", 34, {180, 60});
  c->button = Cover(root, "Button");
  return c;
}

// Sets the looks only. The panel binds the tap separately, since what a tap does depends on the
// number of rewards.
void CollectionOfferItem::SetOfferGfx(const GemOffer& offer) {
  priceText->SetText(std::to_string(offer.price));
  collectionName->SetText(offer.name);
  collectionImage->SetSprite(OfferPicture(offer));
  gemIcon->SetSprite(CurrencyPicture(false, kGemIcon));
}

// ---- CollectionPurchasePopup ----

CollectionPurchasePopup* CollectionPurchasePopup::Create(ui::RectTransform& parent, const ShopContent* content,
                                                         int32_t rows) {
  auto& root = ui::Rt(*ui::CreateUiObject("CollectionPurchasePopup", &parent));
  root.Stretch();
  auto* p = root.gameObject().AddComponent<CollectionPurchasePopup>();
  p->content_ = content;
  p->popup = &root.gameObject();
  // The dimmed area fills the parent and is created before the body, so the body is drawn over it
  // and the free area around the body acts as a close button.
  auto* dim = Box("NegativeSpace", root, {0, 0}, 0, {0, 0, 0, 0.5f});
  ui::Rt(*dim).Stretch();
  p->negativeSpace = dim->AddComponent<ui::Button>();
  auto& body = ui::Rt(*Box("MainPopup", root, {900, 1100}, 0, kPanel));
  p->header = Label("Header", body, "", 48, {800, 80}, 480);
  p->closeButton = SmallButton("CloseButton", body, "X", {390, 480}, {100, 100}, themed::kButtonFit);
  p->offerImage = ThemedPicture("OfferImage", body, {300, 300}, 250);
  p->buyButton = SmallButton("BuyButton", body, "", {0, -450}, {420, 140}, themed::kButtonFit);
  // The price is the buy button's own label, so there is no separate text to keep in step with it.
  p->priceText = themed::LabelOf(p->buyButton);
  // The rows can be added only now: AddRow looks up the body through popup, and both must exist.
  for (int32_t i = 0; i < rows; ++i) p->AddRow();
  auto close = [p] {
    Click();
    p->ClosePopup();
  };
  p->negativeSpace->onClick.AddListener(close);
  p->closeButton->onClick.AddListener(close);
  p->popup->SetActive(false);
  return p;
}

// Adds one hidden reward row below the last. Row i sits at 40 - 130 * i, so row 0 is at 40 and row
// 2 at -220; with rows 110 high this leaves a gap of 20. The body is found by its object name, so
// renaming "MainPopup" in Create breaks this.
void CollectionPurchasePopup::AddRow() {
  auto& body = ui::Rt(*themed::Child(*popup, "MainPopup"));
  const auto i = offerObjects.size();
  auto* row = Box("OfferRow" + std::to_string(i), body, {700, 110}, 40.0f - 130.0f * static_cast<float>(i),
                  {0.2f, 0.25f, 0.4f, 1});
  // Amounts and rows are pushed together and share an index, which InitializePopup relies on.
  offerAmounts.push_back(Label("Amount", ui::Rt(*row), "", 40, {400, 100}));
  offerObjects.push_back(row);
  Show(row, false);
}

// Writes a reward's amount by its amount type. With amount 5 and minimum 2, type 0 gives "x5",
// type 1 "x0-5" and type 2 "x2-5". Another type gives an empty string, which the caller takes as a
// sign to leave the row's text alone.
std::string CollectionPurchasePopup::AmountText(const core::GameModeEventReward& reward) {
  switch (reward.amountType) {
    case 0: return fmt::format("<size=40>x</size>{}", reward.amount);
    case 1: return fmt::format("<size=40>x</size>0-{}", reward.amount);
    case 2: return fmt::format("<size=40>x</size>{}-{}", reward.minAmount, reward.amount);
    default: return {};
  }
}

// Opens the popup for one offer. It only turns rows on; ClosePopup turns them off, so the popup
// must be closed between two offers or rows of a longer one stay visible. The buy action is not
// set here but by the panel.
void CollectionPurchasePopup::InitializePopup(const GemOffer& offer) {
  Show(popup, true);
  popup->transform().SetAsLastSibling();
  priceText->SetText(std::to_string(offer.price));
  // Without a gem callback the balance counts as 0, so a price above 0 shows in red.
  const int64_t gems = content_ && content_->gems ? content_->gems() : 0;
  // Red is a hint only and does not turn the button off. A price of 100 is white with 100 gems and
  // red with 99.
  priceText->SetColor(gems < offer.price ? kRed : kThemedWhite);
  header->SetText(offer.name);
  offerImage->SetSprite(OfferPicture(offer));
  if (offer.rewards.size() > offerObjects.size()) {
    ThemedShopLog(fmt::format("offer \"{}\" holds {} rewards for {} rows: the list grows", offer.name, offer.rewards.size(),
                    offerObjects.size()));
    while (offerObjects.size() < offer.rewards.size()) AddRow();
  }
  for (size_t i = 0; i < offer.rewards.size(); ++i) {
    Show(offerObjects[i], true);
    // Another amount type keeps the row's text as it is.
    if (const std::string text = AmountText(offer.rewards[i]); !text.empty()) offerAmounts[i]->SetText(text);
  }
}

void CollectionPurchasePopup::SetButtonInteractable(bool active) { buyButton->SetInteractable(active); }

// Hides the rows as well, so the next offer starts from an empty list. Calling it on a closed
// popup changes nothing.
void CollectionPurchasePopup::ClosePopup() {
  Show(popup, false);
  for (auto* row : offerObjects) Show(row, false);
}

// Asks for the state in the hierarchy, so the popup also counts as closed while the screen that
// holds it is off.
bool CollectionPurchasePopup::IsOpen() const { return popup->activeInHierarchy(); }

// ---- ThematicLiveOpsShopPanel ----

ThematicLiveOpsShopPanel* ThematicLiveOpsShopPanel::Create(ui::RectTransform& parent, const ShopContent* shopContent,
                                                           int32_t deals, int32_t collectionOffers) {
  auto& root = ui::Rt(*Box("ThematicLiveOpsShopPanel", parent, {0, 0}, 0, {0.1f, 0.14f, 0.26f, 1}));
  root.Stretch();
  auto* p = root.gameObject().AddComponent<ThematicLiveOpsShopPanel>();
  p->content_ = shopContent;
  p->canvas = &root.gameObject();
  p->backButton = SmallButton("BackButton", root, "<", {-450, 820}, {120, 120}, themed::kButtonFit);
  p->shopTitle = Label("ShopTitle", root, "", 56, {700, 90}, 820);
  // The counters.
  // Each counter: its currency's picture at the left, the amount beside it.
  auto counter = [&root](const std::string& name, float x, ui::Text*& text) {
    // Builds a counter and stores its label through the reference, so one call fills both the
    // button field and the text field of the panel.
    auto* b = SmallButton(name, root, "", {x, 700}, {300, 80}, themed::kButtonFit);
    text = themed::LabelOf(b);
    text->SetFontSize(36);
    ui::Rt(text->gameObject()).SetAnchoredPosition({30, 0});
    auto* icon = ui::CreateUiObject("Icon", &ui::Rt(b->gameObject()));
    ui::Rt(*icon).SetSizeDelta({64, 64});
    ui::Rt(*icon).SetAnchoredPosition({-105, 0});
    auto* image = icon->AddComponent<ui::Image>();
    // The icon must not take the tap meant for the counter, which opens the currency's tooltip.
    image->raycastTarget = false;
    image->preserveAspect = true;
    // Hidden until SetCurrencyText finds a picture for it; that method looks the child up by the
    // name "Icon".
    icon->SetActive(false);
    return b;
  };
  p->goldButton = counter("GoldButton", -340, p->goldText);
  p->gemButton = counter("GemButton", 0, p->gemText);
  p->currencyButton = counter("CurrencyButton", 340, p->currencyText);
  auto* tip = ui::CreateUiObject("ResourceTooltip", &root);
  p->resourceTooltip = tip->AddComponent<battle::screen::Tooltip>();
  p->resourceTooltip->Build();
  Show(tip, false);
  // The scrolled content: the deals, then the collection offers.
  p->content = &ui::Rt(*ui::CreateUiObject("Content", &root));
  p->content->SetSizeDelta({1080, 1400});
  p->dealsTitle = Label("DealsTitle", *p->content, "", 44, {800, 70}, 560);
  // The shop's own deal tiles, their price icon the event's currency.
  for (int32_t i = 0; i < deals; ++i) {
    // A deal may be of either kind, so each place gets a tile of both: 6 deals make 12 tiles, and
    // whatever the mix, up to 6 of one kind fit without growing.
    auto* unit = ShopDealUnit::Create(*p->content, "DealUnit" + std::to_string(i), shopContent);
    unit->priceImage->SetSprite(HardCurrencyPicture());
    p->dealUnits.push_back(unit);
    auto* resource = ShopDealResource::Create(*p->content, "DealResource" + std::to_string(i), shopContent);
    resource->priceImage->SetSprite(HardCurrencyPicture());
    p->dealResources.push_back(resource);
  }
  for (int32_t i = 0; i < collectionOffers; ++i) {
    auto* c = CollectionOfferItem::Create(*p->content, "CollectionOffer" + std::to_string(i));
    // Three to a row, starting at -560: tile 4 lands at (0, -980).
    Place(ui::Rt(c->gameObject()), i, 3, 340, 420, -560);
    Show(&c->gameObject(), false);
    p->collectionOfferItems.push_back(c);
  }
  // The event pass's own shop button; its action is the manager's.
  p->eventPassButton = &EventPassShopButton::Mount(root, {390, 820}, nullptr)->button();
  // The top bar's size, clear of the title.
  ui::Rt(p->eventPassButton->gameObject()).SetSizeDelta({260, 100});
  if (auto* label = themed::LabelOf(p->eventPassButton)) {
    label->SetFontSize(30);
    ui::Rt(label->gameObject()).SetSizeDelta({260, 100});
  }
  p->eventPassButton->onClick.RemoveAllListeners();  // the binder below holds the action
  // Going back runs through SetCanvasEnabled rather than hiding the object directly, so that open
  // popups close with the screen.
  p->back_.Bind(p->backButton, [p] {
    Click();
    p->SetCanvasEnabled(false);
  });
  // The confirm and collection popups are created after the content and therefore lie over it.
  p->confirm = ShopConfirmPurchase::Create(root, "ThematicShopConfirmPurchase", shopContent);
  // Reads the balance when the popup asks for it, so it sees the latest amount given to
  // SetCurrencyText and not the one at creation.
  p->confirm->hardCurrencyAmount = [p]() -> std::optional<int64_t> { return p->hardCurrency_; };
  p->confirm->hardCurrencyIcon = kHardCurrencyIcon;
  p->collectionPopup = CollectionPurchasePopup::Create(root, shopContent);
  // Needs the deal tiles made above: it queues and hides them, leaving the screen ready for its
  // first list of offers.
  p->InitQueueItems();
  p->SetCurrencyTooltips();
  p->canvas->SetActive(false);
  return p;
}

bool ThematicLiveOpsShopPanel::IsOpen() const { return canvas->activeInHierarchy(); }

// Puts the deal tiles back in their queues, in creation order, and hides them. The maps by offer
// index must be emptied with them: they point at tiles about to be given to other offers, and an
// old entry would let a limit update overwrite the wrong deal. Tiles added by growth are in the
// full lists, so they are reused.
void ThematicLiveOpsShopPanel::InitQueueItems() {
  queuedDealUnits.assign(dealUnits.begin(), dealUnits.end());
  queuedDealResources.assign(dealResources.begin(), dealResources.end());
  for (auto* d : dealUnits) Show(&d->gameObject(), false);
  for (auto* d : dealResources) Show(&d->gameObject(), false);
  usedDealUnits.clear();
  limitedUnits.clear();
  limitedResources.clear();
  offerButtons.clear();
}

int32_t ThematicLiveOpsShopPanel::DealsShown() const { return static_cast<int32_t>(offerButtons.size()); }

// Opening puts the content back at its start position; closing also closes the purchase popups, so
// none is still open when the shop comes back.
void ThematicLiveOpsShopPanel::SetCanvasEnabled(bool enabled) {
  Show(canvas, enabled);
  if (enabled) content->SetAnchoredPosition({0, 0});
  else ClosePurchasePopups();
}

void ThematicLiveOpsShopPanel::SetTitles(const std::string& shop, const std::string& deals) {
  shopTitle->SetText(shop);
  dealsTitle->SetText(deals);
}

void ThematicLiveOpsShopPanel::SetCurrencyText(GenericRewardType type, int32_t amount) {
  // The counter's picture by the reward picture rule (none without the art).
  ui::Button* counter = type == GenericRewardType::ThematicLiveOpsHardCurrency ? currencyButton
                        : type == GenericRewardType::Gem                    ? gemButton
                        : type == GenericRewardType::Gold                   ? goldButton
                                                                            : nullptr;
  auto& holder = counter ? counter->gameObject().transform() : gameObject().transform();
  for (int i = 0; counter && i < holder.childCount(); ++i) {
    auto& icon = holder.GetChild(i)->gameObject();
    if (icon.name != "Icon") continue;
    const std::string picture = RewardPicture(type, "", 0, "");
    if (!picture.empty()) icon.GetComponent<ui::Image>()->SetSprite(picture);
    // An empty picture hides the icon instead of showing a blank square, and the object is touched
    // only when its state really changes.
    if (icon.activeSelf() != !picture.empty()) icon.SetActive(!picture.empty());
  }
  switch (type) {
    case GenericRewardType::ThematicLiveOpsHardCurrency:
      // Kept as a number as well as text, because the confirm popup reads this balance.
      hardCurrency_ = amount;
      currencyText->SetText(std::to_string(amount));
      break;
    case GenericRewardType::Gem: gemText->SetText(std::to_string(amount)); break;
    case GenericRewardType::Gold: goldText->SetText(std::to_string(amount)); break;
    default: break;
  }
}

// The cell is the number of deals registered so far, so this must run before the new deal enters
// offerButtons. The first deal goes to (-340, 300) and the fourth to (-340, -170). Offer indexes
// must differ: a repeated one does not raise the count, and the next deal would land on the same
// cell.
void ThematicLiveOpsShopPanel::PlaceDeal(platform::engine::GameObject& view) {
  Place(ui::Rt(view), static_cast<int32_t>(offerButtons.size()), 3, 340, 470, 300);
  Show(&view, true);
}

namespace {

// The next queued view of a kind; one more made (logged) when none is left.
template <class View>
View* NextView(std::deque<View*>& queue, std::vector<View*>& all, ui::RectTransform& content,
               const ShopContent* shopContent, const char* name) {
  if (queue.empty()) {
    const auto i = static_cast<int32_t>(all.size());
    ThemedShopLog(fmt::format("deal {} {} has no view: one more made", name, i));
    auto* d = View::Create(content, name + std::to_string(i), shopContent);
    // Tiles made in Create get the event's currency icon there, so one made later needs it here.
    d->priceImage->SetSprite(HardCurrencyPicture());
    // The new tile goes into the full list, so that the next reset finds it, and into the queue,
    // so that the lines below hand it out like the others.
    all.push_back(d);
    queue.push_back(d);
  }
  auto* d = queue.front();
  queue.pop_front();
  return d;
}

}  // namespace

ShopDealUnit* ThematicLiveOpsShopPanel::TakeDealUnit() {
  auto* d = NextView(queuedDealUnits, dealUnits, *content, content_, "DealUnit");
  PlaceDeal(d->gameObject());
  return d;
}

ShopDealResource* ThematicLiveOpsShopPanel::TakeDealResource() {
  auto* d = NextView(queuedDealResources, dealResources, *content, content_, "DealResource");
  PlaceDeal(d->gameObject());
  return d;
}

// Fills and opens the shared confirm popup for one deal; nothing is bought until its buy button is
// tapped.
void ThematicLiveOpsShopPanel::OpenConfirm(const CurrencyOffer& offer) {
  Click();
  // The popup serves every deal, so the previous deal's action is removed before the new fields
  // appear.
  confirm->RemoveAllListenersFromBuyButton();
  confirm->SetConfirmPurchaseFields(static_cast<GenericRewardType>(offer.reward.rewardType), offer.price,
                                    offer.reward.amount, offer.reward.cardId, offer.reward.cardRarity,
                                    GenericRewardType::ThematicLiveOpsHardCurrency);
  confirm->gameObject().transform().SetAsLastSibling();
  confirm->SetButtonsActive(true);
  confirm->OpenConfirmPurchase();
  // The index is copied because the offer belongs to the tile's tap action, which may be replaced
  // while the popup is still waiting for an answer.
  const int32_t index = offer.offerIndex;
  confirm->SetBuyButtonOnClick([this, index] {
    // The action is read at the moment of the tap, so a newer one given to SetCurrencyOfferItems
    // is the one that runs.
    if (buy_) buy_(index);
  });
}

// Replaces the whole list of deals. Units and heroes take a unit tile, gold takes a resource tile,
// and another reward type is logged and skipped. A skipped offer takes no tile and leaves no hole,
// because cells are counted by registered deals.
void ThematicLiveOpsShopPanel::SetCurrencyOfferItems(const std::vector<CurrencyOffer>& offers,
                                                     std::function<void(int32_t)> buy) {
  InitQueueItems();
  buy_ = std::move(buy);
  for (const auto& offer : offers) {
    const auto type = static_cast<GenericRewardType>(offer.reward.rewardType);
    // The offer is captured by copy, since the tap comes long after the caller's list may be gone.
    auto open = [this, offer] { OpenConfirm(offer); };
    if (type == GenericRewardType::Unit || type == GenericRewardType::Hero) {
      auto* view = TakeDealUnit();
      view->SetShopDealUnitFields(true, offer, 1);
      usedDealUnits.push_back(view);
      // Only offers with a limit are kept for UpdateLimitedCardOffer, as their remaining count
      // changes with a purchase.
      if (offer.limit > 0) limitedUnits[offer.offerIndex] = view;
      view->SetOnClick(std::move(open));
      offerButtons[offer.offerIndex] = view->buyDailyItemButton;
    } else if (type == GenericRewardType::Gold) {
      auto* view = TakeDealResource();
      view->SetShopResourceFields(true, offer, 1);
      if (offer.limit > 0) limitedResources[offer.offerIndex] = view;
      view->SetOnClick(std::move(open));
      offerButtons[offer.offerIndex] = view->buyDailyResourceButton;
    } else {
      ThemedShopLog(fmt::format("offer {} has the reward type {}, which the shop does not sell", offer.offerIndex,
                      offer.reward.rewardType));
    }
  }
}

// Redraws one limited deal in its place after its state changed. An index that belongs to no
// limited deal is ignored.
void ThematicLiveOpsShopPanel::UpdateLimitedCardOffer(int32_t index, const CurrencyOffer& offer) {
  auto open = [this, offer] { OpenConfirm(offer); };
  if (const auto it = limitedUnits.find(index); it != limitedUnits.end()) {
    it->second->SetShopDealUnitFields(true, offer, 1);
    // The tap must be bound again: the earlier action holds a copy of the old offer and would open
    // the confirm popup with old values.
    it->second->SetOnClick(std::move(open));
  } else if (const auto r = limitedResources.find(index); r != limitedResources.end()) {
    r->second->SetShopResourceFields(true, offer, 1);
    r->second->SetOnClick(std::move(open));
  }
}

// Updates the card progress on the unit tiles in use, without touching price, limit or tap. Queued
// tiles are left out because they hold no current offer.
void ThematicLiveOpsShopPanel::RefreshCardDeals() {
  for (auto* d : usedDealUnits) d->SetUnitInfo();
}

// Fills the collection tiles. Unlike the deals this row does not grow, so with more offers than
// tiles the rest are logged and left out.
void ThematicLiveOpsShopPanel::SetCollectionOfferItems(const std::vector<GemOffer>& offers,
                                                       std::function<void(int32_t)> buy) {
  if (offers.size() > collectionOfferItems.size())
    ThemedShopLog(fmt::format("{} collection offers for {} tiles: the first are shown", offers.size(), collectionOfferItems.size()));
  for (size_t i = 0; i < collectionOfferItems.size(); ++i) {
    auto* tile = collectionOfferItems[i];
    const bool shown = i < offers.size();
    Show(&tile->gameObject(), shown);
    if (!shown) {
      // A hidden tile also loses its action, so it keeps no hold on an old offer or callback.
      tile->SetButtonOnClick(nullptr);
      continue;
    }
    const GemOffer offer = offers[i];
    tile->SetOfferGfx(offer);
    // With one reward, or none, there is nothing to list, so the tap buys at once; from two
    // rewards on, the popup shows them first.
    if (offer.rewards.size() < 2) {
      tile->SetButtonOnClick([buy, offer] {
        Click();
        if (buy) buy(offer.offerIndex);
      });
    } else {
      tile->SetButtonOnClick([this, buy, offer] {
        Click();
        collectionPopup->InitializePopup(offer);
        // The popup's button may still be off from an earlier
        // SetPurchaseButtonsInteractable(false), so it is turned on for each opening.
        collectionPopup->SetButtonInteractable(true);
        // Bound on each opening because all tiles share the popup. The caller gets the offer's own
        // index, which need not match the tile's position.
        collectionPopup->SetButtonOnClick([buy, index = offer.offerIndex] {
          Click();
          if (buy) buy(index);
        });
      });
    }
  }
}

// Switches the buttons that lead to a purchase, hidden tiles included, so a tile shown later has
// the same state. The deal tiles are not part of it.
void ThematicLiveOpsShopPanel::SetPurchaseButtonsInteractable(bool interactable) {
  confirm->SetButtonsActive(interactable);
  collectionPopup->SetButtonInteractable(interactable);
  for (auto* tile : collectionOfferItems) tile->button->SetInteractable(interactable);
}

// The confirm popup is closed only when open, while the collection popup's close just hides
// objects and can run at any time.
void ThematicLiveOpsShopPanel::ClosePurchasePopups() {
  if (confirm->IsOpen()) confirm->CloseConfirmPurchase();
  collectionPopup->ClosePopup();
}

// Offers the event pass to players who do not have the premium one. Premium hides the button and
// clears its action; a missing action without premium clears it too but leaves the button visible.
void ThematicLiveOpsShopPanel::SetEventPassButton(std::function<void()> onClick, bool isPremium) {
  Show(&eventPassButton->gameObject(), !isPremium);
  if (isPremium || !onClick) {
    pass_.Clear(eventPassButton);
    return;
  }
  pass_.Bind(eventPassButton, [onClick = std::move(onClick)] {
    Click();
    onClick();
  });
}

// Adds the tooltip listeners to the three counters. It adds and does not replace, so it must run
// once, as Create does; a second call would open the tooltip twice for each tap.
void ThematicLiveOpsShopPanel::SetCurrencyTooltips() {
  auto open = [this](ui::Button* at, std::string text, battle::screen::PointerAlignment align) {
    // The button, text and alignment are captured by value, because the helper's arguments are
    // gone by the time of the tap.
    at->onClick.AddListener([this, at, text = std::move(text), align] {
      resourceTooltip->InitializeTooltipAsChild(&ui::Rt(at->gameObject()), text, battle::screen::PointerDirection::Top,
                                                align, "", 0, true);
      resourceTooltip->OpenTooltip();
    });
  };
  open(goldButton,
       core::LocalizationManager::GetTextWithKeyWithDefault(
           LocalizedStringEnum::GOLDINFO,
           "<color=#ff8501>Gold</color> is used to buy and upgrade cards (units, heroes). You get "
           "<color=#ff8501>Gold</color> from winning battles and chests."),
       battle::screen::PointerAlignment::Left);
  open(gemButton,
       core::LocalizationManager::GetTextWithKeyWithDefault(
           LocalizedStringEnum::GEMINFO,
           "<color=#01de01>Gems</color> can be used to buy most in-game items: chests, Gold, challenge tickets, and to "
           "speed up chest unlocks."),
       battle::screen::PointerAlignment::Left);
  // This text is read at each tap, unlike the gold and gem texts fixed at creation, because it
  // belongs to the running event. Without a resource manager the tooltip opens with an empty text.
  // It aligns right because this counter stands at the right side of the screen.
  currencyButton->onClick.AddListener([this] {
    const auto* resources = meta::liveops::LiveOpsResourceManager::Instance;
    resourceTooltip->InitializeTooltipAsChild(&ui::Rt(currencyButton->gameObject()),
                                              resources ? resources->HardCurrencyTooltipText : std::string(),
                                              battle::screen::PointerDirection::Top,
                                              battle::screen::PointerAlignment::Right, "", 0, true);
    resourceTooltip->OpenTooltip();
  });
}

}  // namespace menu::liveops
