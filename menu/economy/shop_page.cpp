/*
 * Lays out the shop as one scrolling column of tiles plus a set of popups, then fills and rebinds
 * them as the shop manager asks. Build has to run first: the setters use the tile and popup
 * pointers it stores without checking them. Control runs in a circle: the manager calls a setter
 * with an index, the setter fills that tile and binds a tap that carries the same index, and the
 * tap looks the manager up again and hands the index back. Deal and chest tiles and the
 * confirmation read names, costs and currencies through one shared ShopContent, whose functions
 * look the data up when called.
 */
#include "menu/economy/shop_page.h"

#include <algorithm>
#include <utility>

#include "backend/lobby/resource_manager.h"
#include "battle/screen/battle_art.h"
#include "gui/screen_parts.h"
#include "core/event_logger.h"
#include "core/user.h"
#include "menu/liveops/robust_event_panels.h"
#include "menu/shell/arena_popups.h"
#include "menu/economy/chest_info_popup.h"
#include "menu/shell/popup_manager.h"
#include "menu/economy/roulette_animation_panel.h"
#include "menu/economy/shop_confirm_purchase.h"
#include "meta/economy/card_manager.h"
#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/widgets.h"

namespace menu::economy {

namespace ui = platform::ui;
using meta::economy::ShopManager;
using namespace gui::parts;

namespace {

// A count on its disc: both shown for counts above 0.
void ShowBadge(ui::Text* count, int32_t n) {
  // Zero and negative counts both clear the text. The disc is found as the label's parent, so a
  // badge label must sit directly under its disc, as the badge helper in Build arranges.
  count->SetText(n > 0 ? std::to_string(n) : "");
  if (auto* disc = count->gameObject().transform().parent()) Show(&disc->gameObject(), n > 0);
}

void ShopLog(const std::string& what) {
  core::KZEventLogger::EventLog(core::EventLogLevel::Warning, core::EventLogType::Warning, "ShopPage", what);
}

ui::RectTransform& Row(const std::string& name, ui::RectTransform& parent, float y) {
  auto& row = ui::Rt(*ui::CreateUiObject(name, &parent));
  row.SetSizeDelta({1080, 440});
  row.SetAnchoredPosition({0, y});
  return row;
}

// Centres a grid on the row: columns spread evenly around x 0 and each further line goes down by
// `height`. With i = 4, perRow = 3, width 340 and height 450, col is 1 and line is 1, giving x =
// (1 - 1) * 340 = 0 and y = -450. With perRow = 4 and width 265, tile 0 lands at x = -1.5 * 265 =
// -397.5.
void Place(ui::RectTransform& tile, int32_t i, int32_t perRow, float width, float height) {
  const int32_t col = i % perRow, line = i / perRow;
  const float x = (static_cast<float>(col) - (static_cast<float>(perRow) - 1) / 2) * width;
  tile.SetAnchoredPosition({x, -height * static_cast<float>(line)});
}

// The tap handlers call this when they run instead of keeping a pointer from binding time, and
// each one tests the result, so a tap while there is no manager does nothing.
ShopManager* Shop() { return ShopManager::Instance(); }

}  // namespace

// Packs the lookups into functions so that each call reads the present state of the hub, the card
// manager and the user. The functions hold a bare pointer to `runtime`, which must outlive the
// returned content, while `context` is captured by value.
ShopContent MakeShopContent(platform::engine::Runtime& runtime, meta::economy::EconomyContext context) {
  ShopContent c;
  platform::engine::Runtime* rt = &runtime;
  c.card = [rt](const std::string& id, bool isHero) -> std::optional<CardState> {
    auto* hub = backend::lobby::ResourceManager::Of(*rt);
    if (!hub) return std::nullopt;
    CardState s;
    s.isHero = isHero;
    if (isHero) {
      // A negative index stands for an unknown id. No hub, an unknown id and a missing card record
      // all give nullopt, so callers have one case to handle.
      const int32_t index = hub->GetHeroIndex(id);
      auto* card = index >= 0 ? hub->HeroCard(index) : nullptr;
      if (!card) return std::nullopt;
      s.name = card->Name;
      s.picture = card->shardIconName;
      s.rarity = card->CardRarity;
      s.rank = card->Rank;
      s.startingRank = card->StartingRank;
      s.pieces = card->Pieces;
      // Set for heroes only; a unit's state keeps the default. The hero branch of pieceCost reads
      // it back, so the two have to stay in step.
      s.summoned = card->Summoned;
      return s;
    }
    const int32_t index = hub->GetUnitIndex(id);
    auto* card = index >= 0 ? hub->UnitCard(index) : nullptr;
    if (!card) return std::nullopt;
    s.name = card->Name;
    s.picture = card->renderedImageName;
    s.rarity = card->CardRarity;
    s.rank = card->Rank;
    s.startingRank = card->StartingRank;
    s.pieces = card->Pieces;
    return s;
  };
  // Heroes and units are priced from different tables, and the hero cost also depends on whether
  // the hero is summoned. Without a card manager the cost is 0, so a reader must allow for 0
  // before dividing by it.
  c.pieceCost = [](const CardState& s) {
    auto* cards = meta::economy::CardManager::Instance();
    if (!cards) return 0;
    return s.isHero ? cards->GetFragmentPieceCost(s.rank, s.rarity, s.summoned)
                    : cards->GetCardUpgradePieceCost(s.rank, s.rarity);
  };
  c.upgradeGold = [](const CardState& s) -> int64_t {
    auto* cards = meta::economy::CardManager::Instance();
    return cards ? cards->GetCardUpgradeGoldCost(s.rank, s.rarity) : 0;
  };
  c.chestIcon = [rt](const std::string& id) -> std::string {
    auto* hub = backend::lobby::ResourceManager::Of(*rt);
    // An unknown chest, or no hub, hands ChestPicture an empty icon name together with the id, so
    // the picture is still chosen there. The name lookup below falls back to the id itself.
    return ChestPicture(hub && hub->HasChest(id) ? hub->GetChestById(id).chestIcon : std::string(), id);
  };
  c.chestName = [rt](const std::string& id) -> std::string {
    auto* hub = backend::lobby::ResourceManager::Of(*rt);
    return hub && hub->HasChest(id) ? hub->GetChestById(id).Name : id;
  };
  // The running chest discount: every passive event the lobby knows is
  // walked (an unknown id is skipped and logged, not the end of the walk).
  c.chestDiscount = [context]() -> std::optional<int32_t> {
    const auto* tables = context.Tables();
    auto* user = core::User::Instance();
    if (!tables || !user) return std::nullopt;
    std::optional<int32_t> percent;
    for (const auto& [id, entry] : user->passiveEventUserData) {
      const auto it = tables->passiveEventLobbyData.find(id);
      if (it == tables->passiveEventLobbyData.end()) {
        ShopLog("unknown passive event \"" + id + "\" on the chest tiles: skipped");
        continue;
      }
      // Each match overwrites the one before, so with two running discounts of 10 and 25 the one
      // met later in the walk counts, not the larger and not their sum. With no match the result
      // stays nullopt, which is distinct from a discount of 0.
      if (it->second.eventType == core::lobby::PassiveEventLobbyData::ShopChestDiscount)
        percent = it->second.eventThreshold;
    }
    return percent;
  };
  c.gold = [] { return core::User::Instance() ? int64_t{core::User::Instance()->Gold} : int64_t{0}; };
  c.gems = [] { return core::User::Instance() ? int64_t{core::User::Instance()->Gem} : int64_t{0}; };
  c.now = [rt] { return rt->EpochMilliseconds(); };
  return c;
}

ShopPage* ShopPage::Build(ui::RectTransform& page, ui::RectTransform& overlay, ShopContent shopContent, Hooks hooks) {
  auto& root = ui::Rt(*ui::CreateUiObject("Shop", &page));
  root.Stretch();
  auto* p = root.gameObject().AddComponent<ShopPage>();
  // Stored before any tile is made, because the tiles and the confirmation receive the raw address
  // taken just below. The page owns the content on the heap, so that address stays the same while
  // the page lives; replacing content_ later would leave them with a stale pointer.
  p->content_ = std::make_unique<ShopContent>(std::move(shopContent));
  p->hooks_ = std::move(hooks);
  const ShopContent* c = p->content_.get();
  auto& content = ui::Rt(*ui::CreateUiObject("Content", &root));
  content.SetSizeDelta({1080, 4400});
  content.SetAnchoredPosition({0, -1200});
  p->content = &content;
  // Taller than the screen: it scrolls (its drags sideways still swipe the pages).
  p->scroll = &ui::AddPageScroll(root, content);
  // Top to bottom: the special deals, the day's deals, chests, gold, gems, roulette.
  p->specialDeals = &Row("SpecialDeals", content, 1900);
  p->specialDealsBanner = &p->specialDeals->gameObject();
  p->dealHeader = Label("DealHeader", content, "DAILY DEALS", 56, {800, 80}, 1600);
  p->refreshTimer = Label("RefreshTimer", content, "", 34, {400, 50}, 1540);
  p->refreshButton = MakeButton("RefreshButton", content, "REFRESH", 1540, [] {
    if (auto* s = Shop()) s->RefreshDailyDealsWithAds();
  });
  // MakeButton takes only a height, so the size and the place right of the header are set
  // afterwards. The y of 1540 passed above is replaced by 1600, level with the "DAILY DEALS"
  // header.
  auto& refresh = ui::Rt(p->refreshButton->gameObject());
  refresh.SetSizeDelta({260, 80});
  refresh.SetAnchoredPosition({380, 1600});
  if (auto* label = p->refreshButton->gameObject().GetComponentInChildren<ui::Text>(true)) {
    label->SetFontSize(40);
    ui::Rt(label->gameObject()).SetSizeDelta({250, 76});
  }
  // The counts sit on discs at the button's right corners.
  auto badge = [&refresh](const char* name, platform::Color colour, float y) {
    auto* disc = Box(name, refresh, {52, 52}, y, colour);
    battle::screen::DrawAsBadge(*disc->GetComponent<ui::Image>());
    // Box places the disc by y alone, so x is set here. The button is 260 by 80, which puts its
    // right edge 130 from the centre and its corners 40 up and down; (125, 40) and (125, -40)
    // therefore sit almost exactly on them.
    ui::Rt(*disc).SetAnchoredPosition({125, y});
    auto* text = Label("Count", ui::Rt(*disc), "", 28, {52, 52});
    Show(disc, false);
    return text;
  };
  p->greenBadge = badge("GreenBadge", {0.15f, 0.7f, 0.25f, 1}, 40);
  p->purpleBadge = badge("PurpleBadge", {0.55f, 0.25f, 0.8f, 1}, -40);
  auto& deals = Row("Deals", content, 1250);
  p->dealsRow_ = &deals;
  for (int32_t i = 0; i < kDeals; ++i) {
    // Every slot gets a resource tile and a unit tile at the same spot, both hidden. SetDailyDeal
    // later shows one of the two, so a slot can change kind from day to day without tiles being
    // rebuilt. Six slots at three per row make two lines.
    auto* r = ShopDealResource::Create(deals, "Deal" + std::to_string(i) + "Resource", c);
    auto* u = ShopDealUnit::Create(deals, "Deal" + std::to_string(i) + "Unit", c);
    Place(ui::Rt(r->gameObject()), i, 3, 340, 450);
    Place(ui::Rt(u->gameObject()), i, 3, 340, 450);
    Show(&r->gameObject(), false);
    Show(&u->gameObject(), false);
    p->resourceDeals.push_back(r);
    p->unitDeals.push_back(u);
  }
  p->chestHeader = Label("ChestHeader", content, "CHESTS", 56, {800, 80}, 560);
  p->chestDiscountTimer = Label("ChestDiscountTimer", content, "", 34, {400, 50}, 500);
  Show(&p->chestDiscountTimer->gameObject(), false);
  auto& chestRow = Row("Chests", content, 250);
  for (int32_t k = 0; k < kChestPacks; ++k) {
    auto* chest = ShopChest::Create(chestRow, "Chest" + std::to_string(k), c);
    Place(ui::Rt(chest->gameObject()), k, 4, 265, 450);
    ui::Rt(chest->gameObject()).SetLocalScale({0.85f, 0.85f});
    // `k` is captured by value and is the index the manager expects. SetChestItem uses the same
    // number to find the pack's chest id, so tile order and pack order must match.
    chest->SetOnClick([k] {
      if (auto* s = Shop()) s->AttemptToBuyChestItem(k);
    });
    p->chests.push_back(chest);
  }
  p->adChest = ShopChest::Create(chestRow, "AdChest", c);
  // Takes the fourth place of the four-column row, at x = 1.5 * 265 = 397.5, right after the three
  // chest packs in places 0 to 2. Raising kChestPacks would put a pack on the same spot unless
  // this index moves too.
  Place(ui::Rt(p->adChest->gameObject()), 3, 4, 265, 450);
  ui::Rt(p->adChest->gameObject()).SetLocalScale({0.85f, 0.85f});
  p->adChest->SetAdOnclick([] {
    if (auto* s = Shop()) s->AttemptToBuyAdChest();
  });
  p->adChest->SetChestFields(true, core::ChestName::Gold, "chest_gold", "", 0, 0, true);
  // The ad chest's mark: shown while its free chest waits to be watched.
  auto& adChestRt = ui::Rt(p->adChest->gameObject());
  p->adChestBadge = Box("AdChestNotifBadge", adChestRt, {64, 64}, 0, {0.55f, 0.25f, 0.8f, 1});
  battle::screen::DrawAsBadge(*p->adChestBadge->GetComponent<ui::Image>());
  ui::Rt(*p->adChestBadge).SetAnchoredPosition({120, 200});
  Label("Mark", ui::Rt(*p->adChestBadge), "!", 40, {64, 64});
  Show(p->adChestBadge, false);
  // Left without tiles here: SetGoldPack adds them as packs arrive. The gem tiles below are made
  // up front instead and stay hidden until SetGemPacks fills them.
  p->goldRow_ = &Row("Gold", content, -250);
  p->goldRow_->gameObject().SetActive(true);
  auto& gemRow = Row("Gems", content, -700);
  for (int32_t k = 0; k < kGemPacks; ++k) {
    auto* gem = ShopGem::Create(gemRow, "GemPack" + std::to_string(k));
    Place(ui::Rt(gem->gameObject()), k, 3, 340, 400);
    Show(&gem->gameObject(), false);
    p->gemPacks.push_back(gem);
  }
  p->roulette = ShopRoulette::Create(content, "Roulette", kRouletteSlots);
  ui::Rt(p->roulette->gameObject()).SetAnchoredPosition({0, -1200});
  p->roulette->SetSpinOnClick([] {
    if (auto* s = Shop()) s->SpinButton();
  });
  // A fully transparent box stretched over the page root, with a button that is given no action.
  // It hangs under the page, while the popups go under `overlay`, and it stays hidden until
  // SetShopBlocker shows it.
  p->blocker = Box("ShopBlocker", root, {0, 0}, 0, {0, 0, 0, 0});
  ui::Rt(*p->blocker).Stretch();
  p->blocker->AddComponent<ui::Button>();
  Show(p->blocker, false);

  p->confirm = ShopConfirmPurchase::Create(overlay, "ShopConfirmPurchase", c);
  // The hook is copied here, so it must already be in hooks_ when the popups are made. Changing
  // hooks_ afterwards would reach EnableMainMenuSwipe but not the popups' own copies.
  p->confirm->enableMainMenuSwipe = p->hooks_.enableMainMenuSwipe;
  p->chestPopup = menu::economy::ChestInfoPopup::Create(overlay, "ShopChestInfoPopup");
  p->chestPopup->enableMenuSwipe = p->hooks_.enableMainMenuSwipe;
  p->chestPopup->gems = c->gems;
  p->epicSundayPopup = ui::CreateUiObject("EpicSundayPopup", &overlay)->AddComponent<menu::shell::EpicSundayPopup>();
  p->epicSundayPopup->Build(overlay);
  p->spinPanel = RouletteAnimationPanel::Create(overlay);
  p->rouletteInfo = ui::CreateUiObject("ShopRouletteInfoPopup", &overlay)->AddComponent<menu::liveops::RobustEventInfoPopup>();
  p->rouletteInfo->Build(overlay, kRouletteSlots);
  p->rouletteInfo->gameObject().name = "ShopRouletteInfoPopup";
  auto* info = p->rouletteInfo;
  p->roulette->SetInfoButtonOnClick([info] { info->InitializeInfoPopUp(); });
  return p;
}

// ---- Deals ----

void ShopPage::SetDailyDeal(int32_t index, bool isCardDeal, bool isUnlocked, const core::ItemData& deal,
                            int32_t unlockArena) {
  // Negative indexes are ignored and large ones add tiles. With six tiles and index 7, slots 6 and
  // 7 are made, and slot 7 lands at x = 0, y = -900. Both lists grow together, so checking the
  // size of resourceDeals is enough for unitDeals as well.
  if (index < 0) return;
  // A day with more deals than tiles grows the row from the first tiles.
  while (static_cast<size_t>(index) >= resourceDeals.size()) {
    const auto i = static_cast<int32_t>(resourceDeals.size());
    ShopLog("deal " + std::to_string(index) + " has no tile: one more made");
    auto* r = ShopDealResource::Create(*dealsRow_, "Deal" + std::to_string(i) + "Resource", content_.get());
    auto* u = ShopDealUnit::Create(*dealsRow_, "Deal" + std::to_string(i) + "Unit", content_.get());
    Place(ui::Rt(r->gameObject()), i, 3, 340, 450);
    Place(ui::Rt(u->gameObject()), i, 3, 340, 450);
    resourceDeals.push_back(r);
    unitDeals.push_back(u);
  }
  auto* r = resourceDeals[static_cast<size_t>(index)];
  auto* u = unitDeals[static_cast<size_t>(index)];
  Show(&r->gameObject(), !isCardDeal);
  Show(&u->gameObject(), isCardDeal);
  auto buy = [index] {
    if (auto* s = Shop()) s->AttemptBuyDailyShopItem(index);
  };
  if (isCardDeal) {
    u->SetShopDealUnitFields(isUnlocked, deal, unlockArena);
    // Only an unlocked deal that is not yet claimed can be tapped. In the other cases the
    // listeners are removed explicitly, because tiles are reused and would otherwise keep the tap
    // of the deal shown before. The resource branch follows the same rule.
    if (!deal.isClaimed && isUnlocked) u->SetOnClick(buy);
    else u->RemoveAllListeners();
  } else {
    r->SetShopResourceFields(isUnlocked, deal, unlockArena);
    if (!deal.isClaimed && isUnlocked) r->SetOnClick(buy);
    else r->RemoveAllListeners();
  }
}

void ShopPage::SetDealCollected(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= resourceDeals.size()) return;
  // The index alone does not tell which of the slot's two tiles is in use, so the unit tile's
  // active flag, set by SetDailyDeal, decides. An index without a tile is ignored here; only
  // SetDailyDeal adds tiles.
  if (unitDeals[static_cast<size_t>(index)]->gameObject().activeSelf()) unitDeals[static_cast<size_t>(index)]->OnItemCollected();
  else resourceDeals[static_cast<size_t>(index)]->OnItemCollected();
}

// Clears the resource tiles as well as the unit tiles, so no daily deal can be tapped until
// SetDailyDeal binds it again.
void ShopPage::RemoveUnitDealListeners() {
  for (auto* u : unitDeals) u->RemoveAllListeners();
  for (auto* r : resourceDeals) r->RemoveAllListeners();
}

void ShopPage::RefreshUnitDealInfos() {
  // Only unit tiles in use are refreshed; a hidden one belongs to a slot that now shows a resource
  // and may still hold an earlier card.
  for (auto* u : unitDeals)
    if (u->gameObject().activeSelf()) u->SetUnitInfo();
}

void ShopPage::SetRefreshButton(bool refreshUsed) { SetButton(refreshButton, !refreshUsed); }
void ShopPage::SetRefreshTimerText(const std::string& text) { refreshTimer->SetText(text); }
void ShopPage::SetGreenBadge(int32_t count) { ShowBadge(greenBadge, count); }
void ShopPage::SetPurpleBadge(int32_t count) { ShowBadge(purpleBadge, count); }
void ShopPage::SetDealHeader(const std::string& text, bool) { dealHeader->SetText(text); }
void ShopPage::SetEpicSundayPopupActive(bool active) { Show(&epicSundayPopup->gameObject(), active); }
void ShopPage::HideSpecialDealsBanner() { Show(specialDealsBanner, false); }

void ShopPage::BindPopupQueue(menu::shell::PopUpManager& queue) {
  // The callback captures no page pointer and goes through the manager, so the queue can keep it
  // without depending on the page's lifetime.
  queue.features.epicSundayPopup = [](bool shown) {
    if (auto* s = Shop()) s->SetEpicSundayPopupActive(shown);
  };
}
void ShopPage::SetShopBlocker(bool shown) { Show(blocker, shown); }

// ---- The confirmation ----

void ShopPage::OpenConfirmPurchase(core::GenericRewardType type, int32_t price, int32_t rewardAmount,
                                   const std::string& cardId, bool isPriceGem) {
  // The earlier purchase's buy action is dropped before any field changes, so the button never
  // carries it while the popup shows the new item. The new action is bound at the end, once the
  // popup is filled and open.
  confirm->RemoveAllListenersFromBuyButton();
  // Gold can arrive from two places: without an id it is a gold pack, with an id it takes the same
  // form as the other daily deals.
  if (type == core::GenericRewardType::Gold && cardId.empty())
    confirm->SetConfirmPurchaseFields(type, price, rewardAmount, isPriceGem);
  else
    confirm->SetConfirmPurchaseFields(type, price, rewardAmount, cardId, isPriceGem);
  if (type == core::GenericRewardType::Unit || type == core::GenericRewardType::Hero) {
    const bool isUnit = type == core::GenericRewardType::Unit;
    // The card id is copied into the action and turned into an index only on the tap, since units
    // and heroes are indexed separately in the hub. A missing hub gives -1, and a negative index
    // opens nothing.
    confirm->SetUnitInfoOnClick([this, cardId, isUnit] {
      auto* hub = backend::lobby::ResourceManager::Of(runtime());
      const int32_t index = hub ? (isUnit ? hub->GetUnitIndex(cardId) : hub->GetHeroIndex(cardId)) : -1;
      if (auto* s = Shop(); s && index >= 0) s->GoToUnitInfo(index, isUnit);
    });
  }
  confirm->OpenConfirmPurchase();
  confirm->SetBuyButtonOnClick([] {
    if (auto* s = Shop()) s->ConfirmPurchase();
  });
}

void ShopPage::CloseConfirmPurchase() {
  if (confirm->IsOpen()) confirm->CloseConfirmPurchase();
}
void ShopPage::SetConfirmButtonsActive(bool active) { confirm->SetButtonsActive(active); }

void ShopPage::OpenNotEnoughPopup(bool isGold, std::function<void()> closingAction) {
  // Without the hook no popup opens and `closingAction` is dropped without being run, so callers
  // cannot count on it being called.
  if (hooks_.openNotEnough) hooks_.openNotEnough(isGold, std::move(closingAction));
}

// ---- Chests ----

void ShopPage::SetChestTabHeader(const std::string& text) { chestHeader->SetText(text); }
void ShopPage::SetChestDiscountTimer(bool shown, const std::string& text) {
  Show(&chestDiscountTimer->gameObject(), shown);
  chestDiscountTimer->SetText(text);
}

void ShopPage::SetChestItem(int32_t index, bool isUnlocked, core::ChestName chestName, const std::string& name,
                            int32_t price, int32_t unlockArena) {
  // The chest row is fixed at kChestPacks tiles, so an extra pack is logged and left out, unlike
  // deals and gold packs, which add tiles.
  if (index < 0 || static_cast<size_t>(index) >= chests.size()) {
    ShopLog("chest pack " + std::to_string(index) + " has no tile: not shown");
    return;
  }
  const auto* tables = static_cast<const ShopManager*>(Shop());
  std::string id;
  // The caller passes no chest id, so it is read from the manager's pack list at the same index.
  // With no manager or a shorter list the id stays empty, and the tile is still filled with the
  // name and price given.
  if (tables && static_cast<size_t>(index) < tables->ChestPacks().size())
    id = tables->ChestPacks()[static_cast<size_t>(index)].chestId;
  chests[static_cast<size_t>(index)]->SetChestFields(isUnlocked, chestName, id, name, price, unlockArena, false);
}

void ShopPage::CloseChestDiscountComponents(int32_t index) {
  if (index >= 0 && static_cast<size_t>(index) < chests.size())
    chests[static_cast<size_t>(index)]->CloseChestDiscountEventComponents();
}

void ShopPage::SwapChestItemPositions(int32_t first, int32_t second) {
  // Testing the larger index covers both. Only the positions on screen are exchanged: the order in
  // `chests` and the tap bindings stay, so index 0 still means the same pack wherever its tile now
  // stands.
  if (first < 0 || second < 0 || static_cast<size_t>(std::max(first, second)) >= chests.size()) return;
  auto& a = ui::Rt(chests[static_cast<size_t>(first)]->gameObject());
  auto& b = ui::Rt(chests[static_cast<size_t>(second)]->gameObject());
  const auto pa = a.anchoredPosition();
  a.SetAnchoredPosition(b.anchoredPosition());
  b.SetAnchoredPosition(pa);
}

void ShopPage::SetAdChestBadge(bool shown) { Show(adChestBadge, shown); }
void ShopPage::SetAdChestOnCountdown(int64_t nextAvailableMs) { adChest->SetAdChestOnCountdown(nextAvailableMs); }

void ShopPage::OpenChestPopup(const core::ChestSO& chest, int32_t highestArena, int32_t leagueArenaIndex,
                              std::optional<int32_t> price, bool watchAdInteractable) {
  // The popup is filled first and then switched to one of two modes. A price, even 0, means a
  // purchase, since the test is whether the optional holds a value; no price means the chest is
  // opened by watching an ad.
  chestPopup->Initialize(chest, highestArena, leagueArenaIndex, 1);
  if (price) {
    chestPopup->SetWatchAdButtonActive(false);
    chestPopup->SetShopPurchaseButtonActive(true);
    chestPopup->SetShopPurchasePriceText(*price);
    chestPopup->SetShopPurchaseButtonOnClick([] {
      // PurchaseChest returns a task that a click handler cannot wait for, so Forget lets it run
      // on its own. The handler returns before the purchase is finished.
      if (auto* s = Shop()) platform::task::Forget(s->PurchaseChest());
    });
    return;
  }
  chestPopup->SetShopPurchaseButtonActive(false);
  chestPopup->SetWatchAdButtonOnClick([] {
    if (auto* s = Shop()) s->ClaimDailyChestWithAds();
  }, true);
  chestPopup->SetWatchAdButtonInteractable(watchAdInteractable);
}

bool ShopPage::ChestPopupOpen() const { return chestPopup->open(); }
void ShopPage::ChestPopupSetButtonsActive(bool active) { chestPopup->SetButtonsActive(active); }
void ShopPage::CloseChestPopup() { chestPopup->ClosePanel(); }

// ---- Gold and gem packs ----

void ShopPage::SetGoldPack(int32_t index, int32_t amount, int32_t price) {
  // The row starts empty and grows to the highest index seen. A first call with index 2 makes
  // tiles 0, 1 and 2 at x = -340, 0 and 340, but fills and binds only tile 2; the others wait for
  // their own calls.
  if (index < 0) return;
  while (static_cast<size_t>(index) >= goldPacks.size()) {
    const auto k = static_cast<int32_t>(goldPacks.size());
    auto* g = ShopGold::Create(*goldRow_, "GoldPack" + std::to_string(k));
    Place(ui::Rt(g->gameObject()), k, 3, 340, 400);
    goldPacks.push_back(g);
  }
  auto* g = goldPacks[static_cast<size_t>(index)];
  g->SetShopGoldFields(amount, price);
  g->SetOnClick([index] {
    if (auto* s = Shop()) s->AttemptBuyGoldPackItem(index);
  });
}

void ShopPage::SetGemPacks(const std::vector<core::lobby::GemPack>& packs, const std::vector<bool>& doubleAvailable) {
  if (packs.size() > gemPacks.size())
    ShopLog(std::to_string(packs.size()) + " gem packs for " + std::to_string(gemPacks.size()) + " tiles: the first shown");
  // Walks the tiles, not the packs, so tiles left over from a longer list are hidden: two packs
  // leave the third tile hidden, and a fourth pack is only logged. A `doubleAvailable` shorter
  // than the pack list counts as no double offer for the rest.
  for (size_t k = 0; k < gemPacks.size(); ++k) {
    Show(&gemPacks[k]->gameObject(), k < packs.size());
    if (k >= packs.size()) continue;
    gemPacks[k]->SetShopGemFields(k < doubleAvailable.size() && doubleAvailable[k], packs[k].amount,
                                  static_cast<int32_t>(k));
  }
}

// ---- Roulette ----

void ShopPage::InitializeRoulette(const std::vector<backend::lobby::RouletteReward>& rewards, bool isAdState,
                                  int32_t gemCost) {
  roulette->Initialize(rewards, isAdState, gemCost);
}
void ShopPage::SetRouletteInfoRows(const std::vector<backend::lobby::RouletteReward>& byProbability) {
  rouletteInfo->SetRewardRows(byProbability);
}
void ShopPage::SetRouletteState(bool isAdState, int32_t gemCost) { roulette->SetRouletteState(isAdState, gemCost); }
void ShopPage::SetRouletteGemTextColor(bool hasEnough) { roulette->SetGemTextColor(hasEnough); }
void ShopPage::SetRouletteTimeText(int64_t refreshTimeMs) {
  // Passes the clock along with the refresh time, both in milliseconds, so the tile can work out
  // the time left from the two values it is given.
  roulette->SetTimeText(refreshTimeMs, runtime().EpochMilliseconds());
}
void ShopPage::SetSpinButtonInteractable(bool interactable) { roulette->SetSpinButtonInteractable(interactable); }

void ShopPage::ShowSpin(const std::vector<core::GameModeEventReward>& rewards, int32_t resultIndex, int32_t theme,
                        bool isRewardShard, std::function<void()> finish) {
  if (rewards.empty()) {
    // Nothing to land on: the grant still runs so the spin paid for is not lost.
    ShopLog("a roulette spin without rewards to show: no animation");
    if (finish) finish();
    return;
  }
  // The last spin's finish action is cleared before the new rewards go in, and the new one is set
  // before the panel is enabled. This keeps an old grant from being tied to the new spin and has
  // the new one in place when the panel starts.
  spinPanel->ClearFinishAction();
  spinPanel->SetSpinRewards(rewards, resultIndex, static_cast<core::RoulettePanelTheme>(theme), isRewardShard);
  spinPanel->SetFinishAction(std::move(finish));
  spinPanel->SetPanelEnabled(true, 2);
}

void ShopPage::EnableMainMenuSwipe(bool enabled) {
  if (hooks_.enableMainMenuSwipe) hooks_.enableMainMenuSwipe(enabled);
}

// Moves the content by the opposite of the row's own offset: the gold row sits at -250 and the gem
// row at -700, so 250 and 700 bring them to height 0. Moving either row in Build means changing
// the number here too.
void ShopPage::ScrollToSection(bool gold) { content->SetAnchoredPosition({0, gold ? 250.0f : 700.0f}); }

int32_t ShopPage::ShownTiles() const {
  int32_t n = 0;
  auto shown = [&n](const platform::engine::Behaviour* b) {
    // Counts a tile only if its parents are active as well, so a hidden page gives 0. Of a deal
    // slot's two tiles only the one shown counts: six deals, three chests, the ad chest, three
    // gold packs, three gem packs and the roulette make 17.
    if (b && b->gameObject().activeInHierarchy()) ++n;
  };
  for (auto* t : resourceDeals) shown(t);
  for (auto* t : unitDeals) shown(t);
  for (auto* t : chests) shown(t);
  shown(adChest);
  for (auto* t : goldPacks) shown(t);
  for (auto* t : gemPacks) shown(t);
  shown(roulette);
  return n;
}

}  // namespace menu::economy
