/*
 * Builds the shop's tiles from code and fills them with prices, pictures and state: chests, gold
 * and gem packs, daily deals, and the roulette strip. A static Create makes a tile's objects and
 * hides the parts that not every state uses; a Set or Initialize method then writes the data and
 * may be called again on the same tile. The free picture functions choose a sprite name from the
 * battle art or the catalogue, and the tiles share them with the text and colour helpers. Card
 * data, chest icons, discounts and the clock come through the callbacks in ShopContent, which are
 * tested before use. OnItemCollected moves a deal to its bought look without a new data set.
 */
#include "menu/economy/shop_tiles.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "backend/lobby/resource_manager.h"
#include "battle/screen/battle_art.h"
#include "gui/screen_parts.h"
#include "core/assets/localization.h"
#include "core/epoch_time.h"
#include "core/event_logger.h"
#include "core/number_format.h"
#include "core/user.h"
#include "menu/liveops/robust_event_panels.h"
#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace menu::economy {

namespace ui = platform::ui;
using core::LocalizedStringEnum;
using namespace gui::parts;

// The battle art wins here, and the catalogue name is only the fallback when ArtSprite returns an
// empty name. ChestPicture below takes the opposite order.
std::string CurrencyPicture(bool gold, const std::string& catalogueName) {
  std::string art = battle::screen::ArtSprite(gold ? "gold" : "gems");
  return art.empty() ? catalogueName : art;
}

// The catalogue is asked first, but only with a running engine and a name to look up. Otherwise
// the art for chestId is tried, and if that is empty too the catalogue name goes back unchecked,
// so the result may name a sprite the catalogue lacks.
std::string ChestPicture(const std::string& catalogueName, const std::string& chestId) {
  auto* runtime = platform::engine::Runtime::Current();
  if (runtime && !catalogueName.empty() && ui::UiSystem::Of(*runtime).sprites().Has(catalogueName)) return catalogueName;
  std::string art = chestId.empty() ? std::string() : battle::screen::ArtSprite(chestId);
  return art.empty() ? catalogueName : art;
}

std::string RewardPicture(core::GenericRewardType type, const std::string& id, int32_t rarity,
                          const std::string& catalogueName) {
  using T = core::GenericRewardType;
  // Gold and gems first: the battle's baked discs answer to the catalogue's
  // pile names, and the menu shows the art's gold and gems everywhere.
  if (type == T::Gold || type == T::Gem) return CurrencyPicture(type == T::Gold, catalogueName);
  // This test has to stay below the gold and gem case, since the catalogue can answer for those
  // names as well and would win over the art.
  if (HasSprite(catalogueName)) return catalogueName;
  if (type == T::Chest) return ChestPicture(catalogueName, id.empty() ? "generic_chest" : id);
  std::string art;
  switch (type) {
    case T::Unit:
    case T::Hero:
    case T::Card:
    case T::PickedUnit:
    case T::PickedHero: {
      const bool hero = type == T::Hero || type == T::PickedHero;
      // An id with no sprite of its own falls back to a generic card, and a hero type gets a
      // different one from a unit or plain card.
      art = battle::screen::ArtSprite(HasSprite(id) ? id : hero ? "generic_hero" : "generic_unit");
      break;
    }
    case T::Emoji: art = battle::screen::ArtSprite(HasSprite(id) ? id : "generic_emoji"); break;
    case T::Token:
    case T::SpinToken:
    case T::ThematicEventPassToken: art = battle::screen::ArtSprite("tokens"); break;
    case T::ThematicLiveOpsHardCurrency: art = battle::screen::ArtSprite("fx_IceFX"); break;
    case T::ThematicLiveOpsSoftCurrency: art = battle::screen::ArtSprite("fx_SnowballEffect"); break;
    case T::ThematicEventCollectionCard: {
      static constexpr const char* kBoxes[] = {"chest_silver", "chest_gold", "chest_diamond"};
      // The clamp keeps the index inside the three boxes for any rarity: -1 gives chest_silver, 1
      // gives chest_gold and 5 gives chest_diamond.
      art = battle::screen::ArtSprite(kBoxes[std::clamp(rarity, 0, 2)]);
      break;
    }
    default: art = battle::screen::ArtSprite("generic_currency"); break;
  }
  // An empty art name means nothing was found, so the caller gets its own catalogue name back
  // rather than an empty one.
  return art.empty() ? catalogueName : art;
}

namespace {

// A bought deal's mark over its picture.
platform::engine::GameObject* CollectedMark(ui::RectTransform& root) {
  auto* mark = Box("CollectedImage", root, {120, 120}, 40, platform::Color::white());
  auto* image = mark->GetComponent<ui::Image>();
  image->SetSprite(battle::screen::ClaimedMark());
  image->preserveAspect = true;
  return mark;
}

// Besides being a colour, this is the neutral tint: passing it to Grey or SetTint takes away an
// earlier grey.
constexpr platform::Color kWhite{1, 1, 1, 1};
constexpr platform::Color kTile{0.16f, 0.2f, 0.32f, 1};

std::string Title(LocalizedStringEnum key, std::string_view fallback) {
  return core::LocalizationManager::GetTextWithKeyWithDefault(key, fallback, core::CaseType::TitleCase);
}
std::string Plain(LocalizedStringEnum key, std::string_view fallback) {
  return core::LocalizationManager::GetTextWithKeyWithDefault(key, fallback);
}

// The amount only influences the catalogue name. When the battle art has a picture for the
// currency, CurrencyPicture returns that one whatever the amount.
std::string CurrencyPile(bool gold, int64_t amount) {
  return CurrencyPicture(gold, backend::lobby::ResourceManager::ReturnCurrencyIcon(gold, amount));
}
// The flag is turned round on purpose: this function asks whether the price is in gems, while
// CurrencyPicture asks whether it is gold.
std::string PriceIcon(bool gem) { return CurrencyPicture(!gem, gem ? "GemStandartIcon" : "GoldStandartIcon"); }

void Log(const std::string& what) {
  core::KZEventLogger::EventLog(core::EventLogLevel::Warning, core::EventLogType::Warning, "ShopTiles", what);
}

// A tile's root under `parent`, with its button covering it.
ui::RectTransform& TileRoot(ui::RectTransform& parent, const std::string& name, platform::Vector2 size) {
  auto* root = Box(name, parent, size, 0, kTile);
  return ui::Rt(*root);
}

// The button is sized to the root and its image made fully transparent, so the tile's own art
// shows through it. Callers that add more children afterwards finish with OnTop.
ui::Button* TileButton(ui::RectTransform& root, const std::string& name) {
  auto* button = MakeButton(name, root, "", 0, nullptr);
  ui::Rt(button->gameObject()).SetSizeDelta(root.sizeDelta());
  if (auto* image = button->gameObject().GetComponent<ui::Image>()) image->SetColor({1, 1, 1, 0});
  return button;
}

// The group stretches over its parent, so children placed in it use the same coordinates as
// children of the tile itself, and one Show call on the group switches them all.
platform::engine::GameObject* Group(const std::string& name, ui::RectTransform& parent) {
  auto* g = ui::CreateUiObject(name, &parent);
  ui::Rt(*g).Stretch();
  return g;
}

ui::Image* Picture(const std::string& name, ui::RectTransform& parent, platform::Vector2 size, float y) {
  auto* image = Box(name, parent, size, y, kWhite)->GetComponent<ui::Image>();
  image->preserveAspect = true;
  return image;
}

// The tile's button over everything the tile draws, so a tap anywhere on it buys.
void OnTop(ui::Button* button) {
  // Siblings are ordered by index, so this must come after the last child is created; with 7
  // children the button moves to index 6. A child added later would lie above the button.
  auto& t = button->gameObject().transform();
  if (auto* parent = t.parent()) t.SetSiblingIndex(parent->childCount() - 1);
}

// A deal's state look: its amount text in `colour`, its picture and
// background tinted by it over their own colours.
void Grey(ui::Text& amount, ui::Image& picture, ui::Image& background, platform::Color colour) {
  amount.SetColor(colour);
  picture.SetTint(colour);
  background.SetTint(colour);
}

// An exact comparison of floats is enough here, because the colours compared are assigned from
// constants and not calculated.
bool Equal(platform::Color a, platform::Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// A free deal reads as claimed and a paid one as purchased. The Layout methods ask for title case,
// while the OnItemCollected methods take the localized text as it is.
std::string CollectedText(bool free, bool titleCase) {
  const std::string word = free ? (titleCase ? Title(LocalizedStringEnum::CLAIMED, "CLAIMED")
                                             : Plain(LocalizedStringEnum::CLAIMED, "CLAIMED"))
                                : (titleCase ? Title(LocalizedStringEnum::PURCHASED, "PURCHASED")
                                             : Plain(LocalizedStringEnum::PURCHASED, "PURCHASED"));
  return "<size=45> " + word + "</size>";
}

std::string LockedText(int32_t arena) {
  return Title(LocalizedStringEnum::UNLOCKSONARENA, "UNLOCKS ON ARENA") + " " + std::to_string(arena);
}

}  // namespace

std::string Grouped(int64_t amount) {
  return core::NumberToStringFormatter::NumberWithStringBetweenWithMinLimit(amount, 10000, " ", 3);
}

// A deal is priced in gems when its gold price is 0 and its gem price is not negative. Gold 0 with
// gems 50 gives 50 gems, gold 200 with gems 50 gives 200 gold, and both at 0 gives a gem price of
// 0, which the tiles show as free.
DealPrice PriceOf(const core::ItemData& deal) {
  if (deal.GoldPrice == 0 && deal.GemPrice >= 0) return {true, deal.GemPrice};
  return {false, deal.GoldPrice};
}

// The three looks are tested in order: maximum rank, then new, then a count of pieces. The first
// two return early and leave green, arrow and animated at their defaults.
CardProgress ProgressOf(const CardState& card, int32_t pieceCost, bool enoughGold) {
  CardProgress p;
  if (card.rank >= 12) {
    p.look = CardProgress::Look::Max;
    p.text = Title(LocalizedStringEnum::MAX, "MAX");
    p.fill = 0;
    return p;
  }
  // A card counts as new only with no pieces and no rank gained above its starting rank. A hero
  // that has been summoned is never new, even with 0 pieces, and goes on to the piece count.
  if (card.pieces == 0 && card.rank <= card.startingRank && !(card.isHero && card.summoned)) {
    p.look = CardProgress::Look::New;
    p.text = Title(LocalizedStringEnum::NEW, "NEW");
    p.fill = 1;
    return p;
  }
  // With 5 pieces at a cost of 20 the text is "5/20" and the fill 0.25. With 30 pieces the text
  // says "30/20" while the fill stops at 1.
  p.look = CardProgress::Look::Pieces;
  p.text = std::to_string(card.pieces) + "/" + std::to_string(pieceCost);
  // A missing cost cell reads as a full bar rather than a division by zero.
  p.fill = pieceCost > 0 ? std::min(1.0f, static_cast<float>(card.pieces) / static_cast<float>(pieceCost)) : 1.0f;
  // A cost of 0 also counts as enough, in line with the full bar above. Gold plays no part in the
  // colour or the arrow; it only decides the animation.
  const bool enoughPieces = card.pieces >= pieceCost;
  p.green = enoughPieces;
  p.arrow = enoughPieces;
  p.animated = enoughPieces && enoughGold;
  return p;
}

// The earlier listener is removed first, so binding again replaces the action instead of adding a
// second one that would run on the same tap. An empty action just clears.
void OneAction::Bind(ui::Button* button, std::function<void()> action) {
  Clear(button);
  if (button && action) handle_ = button->onClick.AddListener(std::move(action));
}

// Pass the same button that was given to Bind: the handle belongs to that button's listener list
// and is forgotten here afterwards, even if the button is null.
void OneAction::Clear(ui::Button* button) {
  if (button) button->onClick.RemoveListener(handle_);
  handle_ = {};
}

// ---- ShopChest ----

ShopChest* ShopChest::Create(ui::RectTransform& parent, const std::string& name, const ShopContent* content) {
  auto& root = TileRoot(parent, name, {300, 420});
  auto* c = root.gameObject().AddComponent<ShopChest>();
  // Only the pointer is taken, and later Set calls read through it, so the content must live as
  // long as the tile is in use. Null is accepted: the parts that depend on it are then left out.
  c->content_ = content;
  c->parentBackground = root.gameObject().GetComponent<ui::Image>();
  c->buyChestButton = TileButton(root, "BuyButton");
  c->unlocked = Group("Unlocked", root);
  auto& u = ui::Rt(*c->unlocked);
  c->dealImage = Picture("DealImage", u, {200, 200}, 40);
  c->dealName = Label("DealName", u, "", 34, {290, 60}, 170);
  c->locked = Group("Locked", root);
  c->lockedText = Label("LockedText", ui::Rt(*c->locked), "", 30, {290, 80}, -150);
  c->priceSection = Group("PriceSection", root);
  c->dealPrice = Label("DealPrice", ui::Rt(*c->priceSection), "", 40, {290, 60}, -160);
  c->adParent = Group("AdParent", root);
  c->watchAdText = Label("WatchAdText", ui::Rt(*c->adParent), "Watch ad", 34, {290, 60}, -160);
  c->countdownText = Label("CountdownText", root, "", 34, {290, 60}, -160);
  c->chestDiscountBadge = Box("DiscountBadge", root, {160, 60}, 180, {0.9f, 0.2f, 0.2f, 1});
  c->chestDiscountBadgeText = Label("Text", ui::Rt(*c->chestDiscountBadge), "", 26, {160, 60});
  // The ad label and the countdown sit at the same height as the price, y -160, so they start
  // hidden to keep the texts from overlapping.
  Show(c->adParent, false);
  Show(&c->countdownText->gameObject(), false);
  Show(c->chestDiscountBadge, false);
  OnTop(c->buyChestButton);
  return c;
}

void ShopChest::SetChestFields(bool isUnlocked, core::ChestName, const std::string& chestId, const std::string& dealText,
                               int32_t price, int32_t unlockArena, bool isAdChest) {
  // The badge goes off before anything else because the tile may be reused; it comes back below
  // only if a discount applies to this chest now.
  CloseChestDiscountEventComponents();
  if (isUnlocked) {
    Show(locked, false);
    Show(unlocked, true);
    parentBackground->SetEnabled(true);
    Show(priceSection, true);
    if (content_ && content_->chestIcon) dealImage->SetSprite(content_->chestIcon(chestId));
    dealName->SetText(dealText);
    // The discount is for chests that are paid for, so an ad chest skips it. A percent of 20 with
    // the fallback word reads "20% Discount".
    if (!isAdChest && content_ && content_->chestDiscount) {
      if (const auto percent = content_->chestDiscount()) {
        chestDiscountBadgeText->SetText(std::to_string(*percent) + "% " + Plain(LocalizedStringEnum::DISCOUNT, "Discount"));
        Show(chestDiscountBadge, true);
      }
    }
    dealPrice->SetText(std::to_string(price));
    buyChestButton->SetInteractable(true);
  } else {
    Show(priceSection, false);
    Show(unlocked, false);
    Show(locked, true);
    parentBackground->SetEnabled(false);
    lockedText->SetText(LockedText(unlockArena));
    buyChestButton->SetInteractable(false);
  }
  // What follows overrides parts of the branch above, so it has to run after it: the ad chest
  // replaces the given name and hides the price section that the unlocked case has just shown.
  if (!isAdChest) return;
  dealName->SetText(Title(LocalizedStringEnum::GOLDCHEST, "GOLD CHEST"));
  // Both times are in milliseconds. Without a user the refresh time is 0, which is never later
  // than the clock, so the ad label is shown at once.
  const int64_t now = content_ && content_->now ? content_->now() : 0;
  const int64_t refresh = core::User::Instance() ? core::User::Instance()->dailyShopChestRefreshTime : 0;
  Show(priceSection, false);
  // If the refresh lies 90000 ms ahead, a countdown of 90000 starts. A refresh time equal to now
  // already counts as reached.
  if (refresh > now) {
    StartCountdown(refresh - now);
  } else {
    // A countdown from an earlier set may still be running; left alone, its ticks would go on
    // rewriting the text and switch the tile's parts again when it ran out.
    CancelInvoke("AdRefreshCountDown");
    countdownRunning_ = false;
    Show(&countdownText->gameObject(), false);
    Show(adParent, true);
  }
}

void ShopChest::StartCountdown(int64_t leftMs) {
  timeLeftTillRefresh = leftMs;
  countdownText->SetText(core::CurrentEpochTime::GetTimeTextByMilliseconds(leftMs));
  Show(adParent, false);
  Show(&countdownText->gameObject(), true);
  // One timer per chest however often it is set.
  CancelInvoke("AdRefreshCountDown");
  countdownRunning_ = true;
  // Delay and interval are both one second, matching the 1000 ms that each tick takes off. Change
  // one and the other must follow.
  InvokeRepeating("AdRefreshCountDown", 1, 1, [this] { AdRefreshCountDown(); });
}

// The argument is a moment on the same millisecond clock as content_->now, not a duration: at
// 1000000 with the next ad at 1060000, 60000 ms are left.
void ShopChest::SetAdChestOnCountdown(int64_t nextAvailable) {
  const int64_t now = content_ && content_->now ? content_->now() : 0;
  StartCountdown(nextAvailable - now);
}

// Counts by ticks and does not read the clock again. Starting from 2500 it goes 1500, 500, -500
// and ends on the third tick.
void ShopChest::AdRefreshCountDown() {
  timeLeftTillRefresh -= 1000;
  // The text is held at zero because the tick that ends the countdown has already gone below it.
  countdownText->SetText(core::CurrentEpochTime::GetTimeTextByMilliseconds(std::max<int64_t>(0, timeLeftTillRefresh)));
  // Zero itself does not end the countdown: from 3000 the third tick shows zero and the fourth, at
  // -1000, brings the ad label back.
  if (timeLeftTillRefresh >= 0) return;
  CancelInvoke("AdRefreshCountDown");
  countdownRunning_ = false;
  Show(adParent, true);
  // The button may have been switched off through SetButtonClickable during the wait, so it is
  // made tappable again together with the ad label.
  buyChestButton->SetInteractable(true);
  Show(&countdownText->gameObject(), false);
}

void ShopChest::SetButtonClickable(bool clickable) { buyChestButton->SetInteractable(clickable); }

void ShopChest::CloseChestDiscountEventComponents() { Show(chestDiscountBadge, false); }

// ---- ShopGold, ShopGem ----

ShopGold* ShopGold::Create(ui::RectTransform& parent, const std::string& name) {
  auto& root = TileRoot(parent, name, {300, 360});
  auto* g = root.gameObject().AddComponent<ShopGold>();
  g->buyGoldPackButton = TileButton(root, "BuyButton");
  g->dealImage = Picture("DealImage", root, {180, 180}, 40);
  g->dealAmount = Label("DealAmount", root, "", 40, {290, 60}, 150);
  g->dealPrice = Label("DealPrice", root, "", 40, {290, 60}, -140);
  OnTop(g->buyGoldPackButton);
  return g;
}

void ShopGold::SetShopGoldFields(int32_t amount, int32_t price) {
  dealAmount->SetText(Grouped(amount));
  dealPrice->SetText(std::to_string(price));
  // The picture is chosen from the pack's amount, so it is set anew with each pack and not in
  // Create.
  dealImage->SetSprite(CurrencyPile(true, amount));
}

ShopGem* ShopGem::Create(ui::RectTransform& parent, const std::string& name) {
  auto& root = TileRoot(parent, name, {300, 360});
  auto* g = root.gameObject().AddComponent<ShopGem>();
  g->dealImage = Picture("DealImage", root, {180, 180}, 40);
  g->dealAmount = Label("DealAmount", root, "", 40, {290, 60}, 150);
  g->beforeDealText = Label("BeforeDealText", root, "", 30, {290, 50}, 100);
  g->dealBadge = Box("DealBadge", root, {120, 120}, 150, {0.9f, 0.6f, 0.1f, 1});
  g->dealBadgeText = Label("Text", ui::Rt(*g->dealBadge), "", 28, {120, 120});
  // The badge text is written once, with the localized word as it is at creation. SetShopGemFields
  // only shows or hides the badge around it.
  g->dealBadgeText->SetText("<size=45>2</size><size=35>x</size><size=28>\n<font=Domotika-Heavy SDF><material=\"Domotika-Heavy - Brown\">" +
                            Plain(LocalizedStringEnum::VALUE, "Value") + "</material></font></size>");
  Show(g->dealBadge, false);
  Show(&g->beforeDealText->gameObject(), false);
  return g;
}

void ShopGem::SetShopGemFields(bool isDoubleAvailable, int32_t amount, int32_t index) {
  // Sprite names run from GemIndex0 to GemIndex5, so an index of 7 uses the last and -1 the first.
  dealImage->SetSprite("GemIndex" + std::to_string(std::clamp(index, 0, 5)));
  if (isDoubleAvailable) {
    // The amount is widened to 64 bits before doubling: 1500000000 becomes 3000000000, which would
    // not fit in an int32_t. The single amount goes to the smaller label as the figure before the
    // offer.
    dealAmount->SetText(Grouped(int64_t{amount} * 2));
    Show(dealBadge, true);
    beforeDealText->SetText(Grouped(amount));
    beforeDealText->SetColor(kBeforeDiscountColour);
    Show(&beforeDealText->gameObject(), true);
    return;
  }
  dealAmount->SetText("<size=65>" + Grouped(amount) + "</size>");
  Show(dealBadge, false);
  Show(&beforeDealText->gameObject(), false);
}

// ---- ShopDealResource ----

ShopDealResource* ShopDealResource::Create(ui::RectTransform& parent, const std::string& name,
                                           const ShopContent* content) {
  auto& root = TileRoot(parent, name, {300, 420});
  auto* d = root.gameObject().AddComponent<ShopDealResource>();
  d->content_ = content;
  d->shopDealBackground = root.gameObject().GetComponent<ui::Image>();
  d->buyDailyResourceButton = TileButton(root, "BuyButton");
  d->dealImage = Picture("DealImage", root, {200, 200}, 40);
  d->dealAmount = Label("DealAmount", root, "", 40, {290, 60}, 170);
  d->priceSection = Group("PriceSection", root);
  d->priceImage = Picture("PriceImage", ui::Rt(*d->priceSection), {50, 50}, -160);
  // Picture takes only a height, so the icon is moved left of the price text in a second step.
  ui::Rt(d->priceImage->gameObject()).SetAnchoredPosition({-90, -160});
  // As wide as the tile, so the collected word stays on one line.
  d->dealPrice = Label("DealPrice", ui::Rt(*d->priceSection), "", 40, {280, 60}, -160);
  d->locked = Group("Locked", root);
  d->lockedText = Label("LockedText", ui::Rt(*d->locked), "", 30, {290, 80}, -150);
  d->shopCollectedImage = CollectedMark(root);
  Show(d->locked, false);
  Show(d->shopCollectedImage, false);
  OnTop(d->buyDailyResourceButton);
  return d;
}

// The price and its currency come from PriceOf, so for these deals Layout also sets the price
// icon.
void ShopDealResource::SetShopResourceFields(bool isUnlocked, const core::ItemData& deal, int32_t arenaUnlock) {
  const DealPrice price = PriceOf(deal);
  Layout(isUnlocked, static_cast<core::GenericRewardType>(deal.RewardType), deal.RewardAmount, deal.ChestID,
         deal.isClaimed, price.price, price.isGem, arenaUnlock);
}

void ShopDealResource::SetShopResourceFields(bool isUnlocked, const meta::liveops::CurrencyOffer& offer,
                                             int32_t arenaUnlock) {
  // An offer that is sold out takes the place of a claimed deal. No currency flag is passed, so
  // Layout leaves the sprite of priceImage as it is.
  Layout(isUnlocked, static_cast<core::GenericRewardType>(offer.reward.rewardType), offer.reward.amount,
         offer.reward.chestId.value_or(""), SoldOut(offer), offer.price, std::nullopt, arenaUnlock);
}

// Writes picture and amount first, then settles on one of three states: locked, claimed or for
// sale. Since a tile can change from any state to another, each branch sets both what it shows and
// what it hides.
void ShopDealResource::Layout(bool isUnlocked, core::GenericRewardType type, int32_t amount, const std::string& chestId,
                              bool claimed, int32_t price, std::optional<bool> gemIcon, int32_t arenaUnlock) {
  if (type == core::GenericRewardType::Gold || type == core::GenericRewardType::Gem)
    dealImage->SetSprite(CurrencyPile(type == core::GenericRewardType::Gold, amount));
  else if (type == core::GenericRewardType::Chest && content_ && content_->chestIcon)
    dealImage->SetSprite(content_->chestIcon(chestId));
  else
    dealImage->SetSprite("");
  // A single item needs no number, so 1 leaves the label empty while 250 reads "250".
  dealAmount->SetText(amount == 1 ? "" : std::to_string(amount));
  // Locked is tested before claimed, so a claimed deal that is also locked shows the arena text
  // and no collected mark.
  if (!isUnlocked) {
    Show(priceSection, false);
    Show(&dealAmount->gameObject(), false);
    Show(locked, true);
    Show(shopCollectedImage, false);
    shopDealBackground->SetSprite("ResourcePlatform");
    lockedText->SetText(LockedText(arenaUnlock));
    buyDailyResourceButton->SetInteractable(false);
    return;
  }
  Show(locked, false);
  Show(priceSection, true);
  Show(&dealAmount->gameObject(), true);
  if (claimed) {
    // The price alone tells the wording: below 1 the deal was free and reads as claimed, otherwise
    // as purchased.
    dealPrice->SetText(CollectedText(price < 1, true));
    Show(&priceImage->gameObject(), false);
    Show(shopCollectedImage, true);
    Grey(*dealAmount, *dealImage, *shopDealBackground, kGrayColour);
    buyDailyResourceButton->SetInteractable(false);
    return;
  }
  Show(&priceImage->gameObject(), true);
  // Takes back the grey that a claimed deal or OnItemCollected left on the same tile.
  Grey(*dealAmount, *dealImage, *shopDealBackground, kWhite);
  dealPrice->SetText(std::to_string(price));
  buyDailyResourceButton->SetInteractable(true);
  Show(shopCollectedImage, false);
  if (price < 1) {
    Show(&priceImage->gameObject(), false);
    dealPrice->SetText(Title(LocalizedStringEnum::FREE, "FREE"));
    // This colour is more than decoration: OnItemCollected reads it back to learn that the deal
    // was free. Any other colour here would make a free deal read as purchased.
    dealPrice->SetColor(kFreeColour);
  } else {
    dealPrice->SetColor(kWhite);
    // Without a flag the icon keeps its present sprite, as the currency is not known here.
    if (gemIcon) priceImage->SetSprite(PriceIcon(*gemIcon));
  }
}

// Turns a tile that was for sale into a collected one at once, without the deal's data. The
// listeners go first, so the old purchase action no longer hangs on the tile.
void ShopDealResource::OnItemCollected() {
  RemoveAllListeners();
  buyDailyResourceButton->SetInteractable(false);
  Show(shopCollectedImage, true);
  Show(&priceImage->gameObject(), false);
  Grey(*dealAmount, *dealImage, *shopDealBackground, kGrayColour);
  // The price is not stored in the tile, so its text colour tells a free deal from a paid one. The
  // colour must be read before the next line resets it to white.
  dealPrice->SetText(CollectedText(Equal(dealPrice->color(), kFreeColour), false));
  dealPrice->SetColor(kWhite);
}

// ---- ShopDealUnit ----

ShopDealUnit* ShopDealUnit::Create(ui::RectTransform& parent, const std::string& name, const ShopContent* content) {
  auto& root = TileRoot(parent, name, {300, 420});
  auto* d = root.gameObject().AddComponent<ShopDealUnit>();
  d->content_ = content;
  d->parentBackground = root.gameObject().GetComponent<ui::Image>();
  d->buyDailyItemButton = TileButton(root, "BuyButton");
  d->unlocked = Group("Unlocked", root);
  auto& u = ui::Rt(*d->unlocked);
  // Glow, frame and picture are created from back to front, as later siblings are drawn over
  // earlier ones.
  d->legendaryCardGlow = Box("LegendaryGlow", u, {240, 260}, 40, {1, 0.8f, 0.2f, 0.5f});
  d->background = Box("HeroFrame", u, {230, 250}, 40, {0.6f, 0.3f, 0.8f, 1});
  d->dealBackground = Picture("DealBackground", u, {210, 230}, 40);
  d->dealAmount = Label("DealAmount", u, "", 40, {290, 60}, 180);
  d->unitInfoParent = Group("UnitInfo", u);
  auto& info = ui::Rt(*d->unitInfoParent);
  // The bar and its text share the same place and size, so the text is created second to lie over
  // the fill.
  d->pieceFillImage = Box("PieceFill", info, {240, 30}, -100, {0.3f, 0.6f, 1, 1})->GetComponent<ui::Image>();
  d->pieceFillImage->SetSprite("blueProgressBar");
  d->cardText = Label("CardText", info, "", 26, {240, 30}, -100);
  d->priceSection = Group("PriceSection", root);
  d->priceImage = Picture("PriceImage", ui::Rt(*d->priceSection), {50, 50}, -160);
  ui::Rt(d->priceImage->gameObject()).SetAnchoredPosition({-90, -160});
  // As wide as the tile, so the collected word stays on one line.
  d->dealPrice = Label("DealPrice", ui::Rt(*d->priceSection), "", 40, {280, 60}, -160);
  d->locked = Group("Locked", root);
  d->lockedText = Label("LockedText", ui::Rt(*d->locked), "", 30, {290, 80}, -150);
  d->purchaseLimitParent = Group("PurchaseLimit", root);
  d->purchaseLimitText = Label("PurchaseLimitText", ui::Rt(*d->purchaseLimitParent), "", 26, {290, 40}, 195);
  d->shopCollectedImage = CollectedMark(root);
  Show(d->locked, false);
  Show(d->shopCollectedImage, false);
  Show(d->legendaryCardGlow, false);
  Show(d->background, false);
  Show(d->purchaseLimitParent, false);
  OnTop(d->buyDailyItemButton);
  return d;
}

void ShopDealUnit::SetShopDealUnitFields(bool isUnlocked, const core::ItemData& deal, int32_t arenaUnlock) {
  // Whatever is not a hero is handled as a unit card, which also decides which of the two id
  // fields is read.
  isHeroCard = deal.RewardType == static_cast<int32_t>(core::GenericRewardType::Hero);
  cardId = isHeroCard ? deal.HeroCardID : deal.UnitCardID;
  std::optional<CardState> card;
  // A locked tile shows nothing of the card, so the lookup is left out. No card gives an empty
  // picture name, and Layout then keeps the sprite already there.
  if (isUnlocked && content_ && content_->card && !cardId.empty()) card = content_->card(cardId, isHeroCard);
  const DealPrice price = PriceOf(deal);
  // For these deals the glow depends on the looked-up card's rarity and is kept to unit cards; a
  // legendary hero gets none.
  Layout(isUnlocked, deal.isClaimed, deal.RewardAmount, price.price, price.isGem,
         !isHeroCard && card && card->rarity == core::Rarity::Legendary, card ? card->picture : std::string(),
         arenaUnlock);
}

void ShopDealUnit::SetShopDealUnitFields(bool isUnlocked, const meta::liveops::CurrencyOffer& offer,
                                         int32_t arenaUnlock) {
  const auto& reward = offer.reward;
  const auto type = static_cast<core::GenericRewardType>(reward.rewardType);
  isHeroCard = type == core::GenericRewardType::Hero;
  cardId = reward.cardId;
  std::optional<CardState> card;
  if (isUnlocked && content_ && content_->card && !cardId.empty()) card = content_->card(cardId, isHeroCard);
  // Without a card id: the rarity's generic card.
  const std::string picture = RewardPicture(type, cardId, reward.cardRarity, card ? card->picture : cardId);
  const bool soldOut = SoldOut(offer);
  Layout(isUnlocked, soldOut, reward.amount, offer.price, std::nullopt,
         reward.cardRarity == static_cast<int32_t>(core::Rarity::Legendary), picture, arenaUnlock);
  // Must follow Layout, which shows the unit info for any deal that can be bought. Without a card
  // id there is no progress to put in it.
  if (isUnlocked && cardId.empty()) Show(unitInfoParent, false);
  if (!isUnlocked) return;
  // A limit of 0 or less means that no count is shown, and a sold-out offer hides it too. With a
  // limit of 5 and 2 claimed, the fallback text reads "Remaining: 3".
  const bool limited = offer.limit > 0 && !soldOut;
  Show(purchaseLimitParent, limited);
  if (limited)
    purchaseLimitText->SetText(fmt::format("{}: {}", Title(LocalizedStringEnum::REMAINING, "Remaining"), offer.limit - offer.claimCount));
}

void ShopDealUnit::Layout(bool isUnlocked, bool claimed, int32_t amount, int32_t price, std::optional<bool> gemIcon,
                          bool legendary, const std::string& picture, int32_t arenaUnlock) {
  // The locked case returns before SetUnitInfo, so no card is looked up and the progress bar is
  // left untouched under the hidden group.
  if (!isUnlocked) {
    Show(priceSection, false);
    Show(locked, true);
    Show(unlocked, false);
    Show(shopCollectedImage, false);
    dealBackground->SetSprite("ResourcePlatform");
    lockedText->SetText(LockedText(arenaUnlock));
    parentBackground->SetEnabled(false);
    buyDailyItemButton->SetInteractable(false);
    Show(legendaryCardGlow, false);
    Show(unitInfoParent, false);
    return;
  }
  Show(legendaryCardGlow, false);
  parentBackground->SetEnabled(true);
  // Enabled for both remaining states; the claimed part at the end switches it off again.
  buyDailyItemButton->SetInteractable(true);
  SetUnitInfo();
  if (!picture.empty()) dealBackground->SetSprite(picture);
  // A hero's picture is smaller, 160 by 180, so that it stays inside the 230 by 250 frame that
  // SetUnitInfo shows for heroes only.
  ui::Rt(dealBackground->gameObject()).SetSizeDelta(isHeroCard ? platform::Vector2{160, 180} : platform::Vector2{210, 230});
  if (legendary) Show(legendaryCardGlow, true);
  Show(unlocked, true);
  dealAmount->SetText("<size=45>x</size><size=60>" + std::to_string(amount) + "</size>");
  if (!claimed) {
    Show(unitInfoParent, true);
    Show(shopCollectedImage, false);
    Show(&priceImage->gameObject(), true);
    dealAmount->SetColor(kWhite);
    dealBackground->SetTint(kWhite);
    dealPrice->SetText(Grouped(price));
    if (price > 0) {
      if (gemIcon) priceImage->SetSprite(PriceIcon(*gemIcon));
      priceImage->SetColor(kWhite);
      dealPrice->SetColor(kWhite);
    } else {
      Show(&priceImage->gameObject(), false);
      dealPrice->SetText(Title(LocalizedStringEnum::FREE, "FREE"));
      // OnItemCollected relies on this colour to choose between claimed and purchased, so the two
      // must stay in step.
      dealPrice->SetColor(kFreeColour);
    }
    return;
  }
  dealPrice->SetText(CollectedText(price < 1, true));
  Show(shopCollectedImage, true);
  Show(&priceImage->gameObject(), false);
  dealAmount->SetColor(kGrayColour);
  dealBackground->SetTint(kGrayColour);
  buyDailyItemButton->SetInteractable(false);
  Show(unitInfoParent, false);
  // A bought deal has no purchases left to count. For an offer, the caller sets this line again
  // after Layout.
  Show(purchaseLimitParent, false);
}

// Fills the frame and progress bar for cardId and isHeroCard, so both fields must be set before
// Layout calls it. It looks the card up again, since Layout receives only the picture name and the
// legendary flag.
void ShopDealUnit::SetUnitInfo() {
  if (cardId.empty()) return;
  Show(background, isHeroCard);
  std::optional<CardState> card;
  if (content_ && content_->card) card = content_->card(cardId, isHeroCard);
  // An unknown card is logged and the bar keeps its earlier content; the deal itself can still be
  // shown and bought.
  if (!card) {
    Log("no card \"" + cardId + "\" for the deal's progress");
    return;
  }
  // A card can only have come through content_, so from here the pointer itself needs no further
  // test, only its callbacks. A missing cost callback gives 0, which ProgressOf shows as a full
  // bar.
  const int32_t cost = content_->pieceCost ? content_->pieceCost(*card) : 0;
  // All three parts are needed for a yes: if either callback is missing, the gold counts as not
  // enough.
  const bool gold = content_->upgradeGold && content_->gold && content_->gold() >= content_->upgradeGold(*card);
  const CardProgress p = ProgressOf(*card, cost, gold);
  cardText->SetText(p.text);
  pieceFillImage->SetFillAmount(p.fill);
  pieceFillImage->SetSprite(p.green ? "greenProgressBar" : "blueProgressBar");
}

void ShopDealUnit::OnItemCollected() {
  RemoveAllListeners();
  buyDailyItemButton->SetInteractable(false);
  Show(shopCollectedImage, true);
  Show(&priceImage->gameObject(), false);
  dealAmount->SetColor(kGrayColour);
  parentBackground->SetTint(kGrayColour);
  dealBackground->SetTint(kGrayColour);
  Show(unitInfoParent, false);
  // As with the resource tile, the word depends on the price text's colour, so it is chosen before
  // the colour is reset.
  dealPrice->SetText(CollectedText(Equal(dealPrice->color(), kFreeColour), false));
  dealPrice->SetColor(kWhite);
}

// ---- RewardSlot, ShopRoulette ----

RewardSlot* RewardSlot::Create(ui::RectTransform& parent, const std::string& name) {
  auto& root = TileRoot(parent, name, {150, 150});
  auto* s = root.gameObject().AddComponent<RewardSlot>();
  s->picture = Picture("Picture", root, {110, 110}, 10);
  s->amount = Label("Amount", root, "", 30, {150, 40}, -55);
  return s;
}

void RewardSlot::SetRewardContent(const core::GameModeEventReward& reward) {
  shown = reward;
  switch (static_cast<core::GenericRewardType>(reward.rewardType)) {
    case core::GenericRewardType::Gold:
    case core::GenericRewardType::Gem:
      picture->SetSprite(
          CurrencyPile(reward.rewardType == static_cast<int32_t>(core::GenericRewardType::Gold), reward.amount));
      amount->SetText(Grouped(reward.amount));
      break;
    case core::GenericRewardType::Chest:
      // The catalogue name carries the prefix "Chest_", while the battle art is looked up by the
      // bare id. A missing id becomes an empty string, for which ChestPicture skips the art.
      picture->SetSprite(ChestPicture("Chest_" + reward.chestId.value_or(""), reward.chestId.value_or("")));
      amount->SetText("");
      break;
    default:
      picture->SetSprite(RewardPicture(static_cast<core::GenericRewardType>(reward.rewardType), reward.cardId,
                                       reward.cardRarity, reward.cardId));
      std::string count = "x";
      // An amount of 0 or less is shown as "x1", and 25 as "x25".
      count += std::to_string(std::max(1, reward.amount));
      amount->SetText(count);
      break;
  }
}

ShopRoulette* ShopRoulette::Create(ui::RectTransform& parent, const std::string& name, int32_t slots) {
  auto& root = TileRoot(parent, name, {1000, 420});
  auto* r = root.gameObject().AddComponent<ShopRoulette>();
  r->background = root.gameObject().GetComponent<ui::Image>();
  // The strip drifts left through a window five slots wide, and a finger
  // drags or flings it; slots leaving one side come back on the other.
  auto& window = ui::Rt(*ui::CreateUiObject("StripWindow", &root));
  // Five pitches is the largest width; Initialize narrows the window when there are few rewards.
  window.SetSizeDelta({kRouletteSlotPitch * 5, 160});
  window.SetAnchoredPosition({0, 80});
  // Clear, yet it takes the drags that land between the slots.
  window.gameObject().AddComponent<ui::Image>()->SetColor({0, 0, 0, 0});
  window.gameObject().AddComponent<ui::Mask>();
  auto& strip = ui::Rt(*ui::CreateUiObject("Strip", &window));
  strip.SetSizeDelta({kRouletteSlotPitch * static_cast<float>(slots), 160});
  for (int32_t i = 0; i < slots; ++i) {
    auto* slot = RewardSlot::Create(strip, "Reward" + std::to_string(i));
    // Slots are laid out exactly one pitch apart, and the same pitch is given to the scroll below.
    // The two must agree for the slots to keep even gaps.
    ui::Rt(slot->gameObject()).SetAnchoredPosition({kRouletteSlotPitch * static_cast<float>(i), 0});
    r->spinRewardObjects.push_back(slot);
  }
  r->scroll = window.gameObject().AddComponent<menu::liveops::InfiniteScroll>();
  r->scroll->Bind(strip, kRouletteSlotPitch);
  r->scroll->routeVerticalToParent = true;
  r->spinButton = MakeButton("SpinButton", root, "SPIN", -110, nullptr);
  ui::Rt(r->spinButton->gameObject()).SetSizeDelta({360, 120});
  // The ad and gem labels lie at the same height on the spin button, and SetRouletteState shows
  // one of them at a time.
  r->adStateParent = Group("AdState", ui::Rt(r->spinButton->gameObject()));
  Label("Text", ui::Rt(*r->adStateParent), "Watch ad", 30, {300, 40}, -40);
  r->gemStateParent = Group("GemState", ui::Rt(r->spinButton->gameObject()));
  r->gemCostText = Label("GemCostText", ui::Rt(*r->gemStateParent), "", 34, {300, 40}, -40);
  r->infoButton = MakeButton("InfoButton", root, "i", -110, nullptr);
  battle::screen::DrawAsMark(*r->infoButton, battle::screen::MenuMark::Info);
  ui::Rt(r->infoButton->gameObject()).SetSizeDelta({90, 90});
  ui::Rt(r->infoButton->gameObject()).SetAnchoredPosition({420, 170});
  r->timerParent = Group("Timer", root);
  r->timerText = Label("TimerText", ui::Rt(*r->timerParent), "", 30, {400, 40}, -185);
  return r;
}

void ShopRoulette::Initialize(const std::vector<core::lobby::RouletteReward>& rewards, bool isAdState, int32_t gemCost) {
  if (rewards.size() > spinRewardObjects.size())
    Log("the roulette has " + std::to_string(rewards.size()) + " rewards for " +
        std::to_string(spinRewardObjects.size()) + " slots: the first are shown");
  // Slots are reused and never created here: those without a reward are hidden, and rewards beyond
  // the last slot are dropped after the log line.
  for (size_t i = 0; i < spinRewardObjects.size(); ++i) {
    const bool filled = i < rewards.size();
    Show(&spinRewardObjects[i]->gameObject(), filled);
    if (filled) spinRewardObjects[i]->SetRewardContent(rewards[i].reward);
  }
  // The window shows at most five slots, and one fewer than the shown
  // rewards, so that a slot going round is never in view.
  const auto shown = static_cast<float>(std::min(rewards.size(), spinRewardObjects.size()));
  // With 8 shown rewards the width is 5 pitches, with 4 it is 3. The lower bound of 1 keeps the
  // window from shrinking to nothing with one reward or none.
  const float width = kRouletteSlotPitch * std::clamp(shown - 1, 1.0f, 5.0f);
  ui::Rt(scroll->gameObject()).SetSizeDelta({width, 160});
  // The scroll gets the same width as the window, after the slots are filled and the size is set.
  scroll->StartEndless(width);
  SetRouletteState(isAdState, gemCost);
}

// Switches between watching an ad and paying gems. The timer belongs to the gem state, and the
// cost is written in both states, though its label is hidden while the ad is offered.
void ShopRoulette::SetRouletteState(bool isAdState, int32_t gemCost) {
  adState = isAdState;
  Show(adStateParent, isAdState);
  Show(gemStateParent, !isAdState);
  background->SetSprite(isAdState ? "adBackground" : "gemBackground");
  Show(timerParent, !isAdState);
  gemCostText->SetText(std::to_string(gemCost));
}

// Only the colour of the cost changes; whether the button can be tapped is set separately through
// SetSpinButtonInteractable.
void ShopRoulette::SetGemTextColor(bool hasEnough) { gemCostText->SetColor(hasEnough ? kWhite : kRed); }

// Both values are in milliseconds. Unlike the chest, the roulette runs no timer of its own, so the
// text moves on only when the caller calls this again.
void ShopRoulette::SetTimeText(int64_t refreshTime, int64_t nowMs) {
  timerText->SetText(core::CurrentEpochTime::GetTimeTextByMilliseconds(refreshTime - nowMs));
}

void ShopRoulette::SetSpinButtonInteractable(bool interactable) { spinButton->SetInteractable(interactable); }

}  // namespace menu::economy
