// The deck page against the real flow controller and the local backend: the
// menu load's card, emoji, arena and bot-deck set-up, deck edits, switches,
// copy and paste (each change one send of all five decks), browsing, the
// tabs, and card upgrades and summons checked locally before they are sent.
#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>

#include "backend/lobby/arena_manager.h"
#include "backend/local/sqlite_db.h"
#include "backend/user/user_api_manager.h"
#include "core/client_manager.h"
#include "meta/economy/card_manager.h"
#include "meta/economy/deck_building_manager.h"
#include "meta/economy/economy_manager.h"
#include "meta/economy/shop_manager.h"
#include "meta/economy/floating_text.h"
#include "platform/engine/scene.h"
#include "tests/client/flow_world.h"
#include "tests/meta/economy/economy_doubles.h"
#include "tests/support/core/doubles.h"

namespace meta::economy {
namespace {

// Stands in for the deck page's screens. Each call becomes one line of text in the inherited log,
// so a test compares exact calls in their exact order instead of looking at drawn widgets. The
// logged line for a deck holds only its index, so the cards themselves are kept beside the log.
struct RecordingScreens : DeckBuildingScreens, core::testing::CallLog {
  // The cards of the latest SetDeckPanel call only; a null entry is a slot drawn empty.
  std::array<const CardData*, 5> deckUnits{};
  const CardData* deckHero = nullptr;
  void SetDeckPanel(const std::array<const CardData*, 5>& units, const CardData* hero, int32_t deckIndex) override {
    deckUnits = units;
    deckHero = hero;
    Record(fmt::format("SetDeckPanel {}", deckIndex));
  }
  void OpenInfoPanel(const CardData& card, bool inDeck) override {
    Record(fmt::format("OpenInfoPanel {}{}", card.ModelIndex, inDeck ? " in deck" : ""));
  }
  void OpenInfoPanelOutsideDeckBuilding(const CardData& card, const std::string& eventId) override {
    Record(fmt::format("OpenInfoPanelOutside {} '{}'", card.ModelIndex, eventId));
  }
  void CloseInfoPanel() override { Record("CloseInfoPanel"); }
  void StartChangeDeckCardProcess(const CardData& card) override { Record(fmt::format("ChangeDeckCard {}", card.ModelIndex)); }
  void ShowTab(int32_t panelIndex) override { Record(fmt::format("ShowTab {}", panelIndex)); }
  void SortCollection(bool isUnit) override { Record(isUnit ? "SortUnits" : "SortHeroes"); }
  // A card drawn outside a deck slot is logged with "-" in place of the slot number, so slot 0 and
  // no slot stay distinct.
  void DrawCard(const CardData& card, std::optional<int32_t> slot) override {
    Record(fmt::format("DrawCard {} {}", card.ModelIndex, slot ? std::to_string(*slot) : "-"));
  }
  void SetCritDamageText() override { Record("SetCritDamageText"); }
  void SetShowcaseDeck() override { Record("SetShowcaseDeck"); }
};

// Signs a new player up against the local backend, then drives a deck manager of its own over the
// card records that the menu load filled. Tests change the player either through the manager or in
// the backend's database, and read results from three places: the user model, the screens' log and
// the backend's request count.
class DeckBuildingTest : public ::testing::Test {
 protected:
  // The order matters: the user exists only after the sign-up, and the screens must be attached
  // before Initialize, which may already draw. The log is cleared last, so a test sees only the
  // calls it caused. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    auto& root = core::ClientManager::Boot(w.world.runtime, core::AppRole::Client);
    root.tutorialEnabled = false;
    client::AddEmptyScenes(w.world.runtime);
    w.SignUp();
    ASSERT_EQ(w.flow->menuFlow().menuLoads, 1);
    user = core::User::Instance();
    deck.screens = &screens;
    deck.Initialize();
    screens.calls.clear();
  }
  // The total so far, not the sends of one step: take a starting value first and compare against
  // that.
  size_t DeckSends() const { return w.world.backend->CountRequests("/api/user/update"); }
  // Waits until neither the flow nor its actions have work under way. Call it before counting
  // requests or logging in again, or a send still in flight is missed.
  void Settle() {
    w.Wait([&] { return !w.flow->busy() && !w.flow->actions().busy(); });
  }
  backend::lobby::ResourceManager& Hub() { return w.flow->resources(); }
  // Sets `paths` (json_set's path and value pairs) in the stored player.
  void Store(const std::string& paths) {
    // The text is pasted into the SQL as it stands, so paths need their own single quotes, and an
    // object must be wrapped in json(), or json_set stores it as a plain string. With no WHERE
    // clause, every account row changes. The client knows nothing of the change until Reload.
    backend::local::SqliteDb db(w.world.folder + "/backend.sqlite");
    db.Exec("UPDATE accounts SET player=json_set(player, " + paths + ")");
  }
  // The next login's player data, applied to the card records (a minute on:
  // the backend answers a resent login within a minute as the first).
  void Reload() {
    w.world.nowMs += 61'000;
    backend::user::UserAPIManager api{*w.world.http};
    ASSERT_EQ(w.world.Await(api.UserLogin(false)), nlohmann::json(true));
    // The login refills the user, the cards then take their pieces and ranks from it, and the deck
    // page is initialized last so that it works from the refreshed cards.
    cards.UpdateCardPiecesAndRank();
    deck.Initialize();
  }

  // Members are built from top to bottom and destroyed in reverse, so the world comes first: the
  // managers below hold its runtime.
  client::FlowWorld w;
  CardManager cards{w.world.runtime, &core::User::Instance};
  // The lambda looks the flow up at each call instead of keeping a pointer, so building the
  // manager before SetUp has signed the player up is fine.
  DeckBuildingManager deck{w.world.runtime, cards, [this] { return w.flow.get(); }};
  RecordingScreens screens;
  core::User* user = nullptr;
};

TEST_F(DeckBuildingTest, TheMenuLoadBuildsTheCollectionArenasEmojisAndBotDecks) {
  auto& hub = Hub();
  EXPECT_EQ(hub.Emojis.size(), core::kEmojiCards.size());
  const auto& arenas = backend::lobby::ArenaManager::Of(w.world.runtime);
  EXPECT_EQ(arenas.ArenaMilestone.size(), 11u);
  EXPECT_EQ(arenas.currentArena, arenas.GetSpecificArenaByTrophy(user->Trophy));
  EXPECT_EQ(w.world.runtime.settings().GetInt("PrevLastReachedTrophyMileStone"),
            arenas.GetCurrentArenaMaxTrophy(user->HighestTrophy));
  // Without this check an empty list would let the loop below pass without comparing anything.
  ASSERT_FALSE(user->Units.empty());
  for (const auto& unit : user->Units) {
    const auto* card = hub.UnitCard(hub.GetUnitIndex(unit.id));
    ASSERT_NE(card, nullptr) << unit.id;
    // Stored levels count from 1 and card ranks from 0, so a level 1 unit has rank 0.
    EXPECT_EQ(card->Rank, unit.level - 1) << unit.id;
    EXPECT_EQ(card->Pieces, unit.count) << unit.id;
  }
  ASSERT_FALSE(hub.tables().BotDecks.empty());
  for (const auto& bot : hub.tables().BotDecks)
    for (const auto& unit : bot->units) EXPECT_EQ(unit.index, hub.GetUnitIndex(unit.id)) << bot->name;
  // The upgrade map's ranks in document order: the first step costs the second entry's gold.
  ASSERT_FALSE(hub.tables().CardManager.CardRankUpgradeGoldCosts.empty());
  EXPECT_EQ(hub.tables().CardManager.CardRankUpgradeGoldCosts[0][0], 50);
  // One record per active kind.
  for (const auto& [index, record] : deck.unitCardData) EXPECT_TRUE(record.isActive) << index;
  EXPECT_FALSE(deck.heroCardData.empty());
}

// Follows the count of sends through a chain of edits: start + 1 after the first edit, unchanged
// after the refused ones, + 3 after one more edit and a real switch, + 4 after the paste.
TEST_F(DeckBuildingTest, EditsAndSwitchesReachTheBackendOnceEach) {
  const size_t start = DeckSends();
  const int32_t cobra = Hub().GetUnitIndex("unit_gnomies");
  ASSERT_TRUE(deck.unitCardData.count(cobra));
  ASSERT_TRUE(deck.OnUnitChanged(cobra, 2));
  Settle();
  EXPECT_EQ(DeckSends(), start + 1);
  // The same deck is held in two forms: ConnectionDecks names units by id, Decks by index. This
  // reads the id form to see that an edit by index reached it.
  EXPECT_EQ(user->ConnectionDecks[0].units[2], "unit_gnomies");

  // A unit already in another slot, a slot outside the deck, an unknown kind: refused, nothing sent.
  EXPECT_FALSE(deck.OnUnitChanged(cobra, 3));
  // Slots run from 0 to 4, so 5 is the first one outside.
  EXPECT_FALSE(deck.OnUnitChanged(cobra, 5));
  EXPECT_FALSE(deck.OnUnitChanged(9999, 1));
  deck.SwitchDeck(0);  // already selected: drawn, not sent
  Settle();
  EXPECT_EQ(DeckSends(), start + 1);

  // Copy deck 0, switch to 4, paste: deck 4 is deck 0 as copied.
  EXPECT_EQ(deck.CopyCurrentDeck(), 0);
  // A copy by value: the edit on the next line changes deck 0 itself, and the comparison after the
  // paste must still see the deck as it was when copied.
  const auto copied = user->Decks[0];
  deck.OnUnitChanged(Hub().GetUnitIndex("unit_mana_pool"), 4);  // after the copy: not in it
  deck.SwitchDeck(4);
  Settle();
  // The first edit, the edit after the copy and the switch to deck 4 make three sends.
  EXPECT_EQ(DeckSends(), start + 3);
  EXPECT_EQ(user->SelectedDeckIndex, 4);
  deck.PasteCopiedDeck();
  Settle();
  EXPECT_EQ(DeckSends(), start + 4);
  EXPECT_EQ(user->Decks[4].unitIndexes, copied.unitIndexes);
  EXPECT_EQ(user->Decks[4].heroIndex, copied.heroIndex);
  EXPECT_EQ(user->SelectedDeckIndex, 4);
  EXPECT_EQ(screens.calls.back(), "SetDeckPanel 4");

  // The backend kept what was sent: a new login brings the same decks.
  const auto sent = user->ConnectionDecks;
  backend::user::UserAPIManager api{*w.world.http};
  EXPECT_EQ(w.world.Await(api.UserLogin(false)), nlohmann::json(true));
  EXPECT_EQ(user->ConnectionDecks[4].units, sent[4].units);
  EXPECT_EQ(user->SelectedDeckIndex, 4);
}

TEST_F(DeckBuildingTest, PastingBeforeAnyCopyDoesNothing) {
  const size_t start = DeckSends();
  const auto before = user->Decks;
  deck.PasteCopiedDeck();
  // Gives a wrongly started send the time to arrive, so that the unchanged count means something.
  Settle();
  EXPECT_EQ(DeckSends(), start);
  EXPECT_EQ(user->Decks[0].unitIndexes, before[0].unitIndexes);
}

TEST_F(DeckBuildingTest, ADeckWithAnUnknownOrRepeatedUnitIsDrawnWithAnEmptySlot) {
  const size_t start = DeckSends();
  // Written straight into the model, since OnUnitChanged refuses such units. Slot 0 keeps unit 0,
  // slot 1 repeats it and is drawn empty, slot 2 holds an unknown index and is drawn empty too,
  // and slots 3 and 4 are ordinary.
  user->Decks[1].unitIndexes = {0, 0, 9999, 3, 4};
  deck.SetDeckPanel(1);
  EXPECT_NE(screens.deckUnits[0], nullptr);
  EXPECT_EQ(screens.deckUnits[1], nullptr);
  EXPECT_EQ(screens.deckUnits[2], nullptr);
  EXPECT_NE(screens.deckUnits[3], nullptr);
  Settle();
  EXPECT_EQ(DeckSends(), start) << "a bad deck is not sent back";
}

TEST_F(DeckBuildingTest, BrowsingWrapsAndTheSwitchButtonCyclesTheTabs) {
  const auto& order = deck.sortingHelperListUnit;
  // With a single card the front and the back would be the same, and wrapping could not be told
  // from standing still.
  ASSERT_GE(order.size(), 2u);
  // Going on from the last card must open the first, and going back from the first must open the
  // last; the expected log lists them in that order.
  deck.ShowNextCard(deck.unitCardData.at(order.back()));
  deck.ShowPreviousCard(deck.unitCardData.at(order.front()));
  // Asked of the manager rather than written down, because the sort order and the starting deck
  // decide whether either card is in the deck.
  const bool firstInDeck = deck.IsCardInDeck(deck.unitCardData.at(order.front()));
  const bool lastInDeck = deck.IsCardInDeck(deck.unitCardData.at(order.back()));
  EXPECT_EQ(screens.calls,
            (std::vector<std::string>{fmt::format("OpenInfoPanel {}{}", order.front(), firstInDeck ? " in deck" : ""),
                                      fmt::format("OpenInfoPanel {}{}", order.back(), lastInDeck ? " in deck" : "")}));
  screens.calls.clear();
  // Starting on tab 0, four presses give 1, 2, 0, 1: the third wraps round and the fourth shows
  // that the cycle carries on.
  for (int i = 0; i < 4; ++i) deck.ToggleThroughSwitchButton();
  EXPECT_EQ(screens.calls, (std::vector<std::string>{"ShowTab 1", "ShowTab 2", "ShowTab 0", "ShowTab 1"}));
}

TEST_F(DeckBuildingTest, UsingACardAlreadyInTheDeckShowsTheMessage) {
  const int32_t inDeck = user->Decks[0].unitIndexes[0];
  deck.UseCardProcessFromInfoPanel(inDeck, true);
  deck.UseCardProcessFromInfoPanel(inDeck, true);
  const auto& message = FloatingTextManager::Of(w.world.runtime).Message(FloatingTextName::ALREADYINDECK);
  EXPECT_TRUE(message.active);
  EXPECT_EQ(message.shows, 2);  // one message, restarted
  // The refusal ends at the message: no card change is started on the screens.
  EXPECT_TRUE(screens.calls.empty());
}

TEST_F(DeckBuildingTest, AnUpgradeIsCheckedLocallyAndTheNextLoginOwnsWhatItShowed) {
  // One copy: too few, so the upgrade is not sent.
  Store("'$.units.unit_archer.count', 1");
  Reload();
  const size_t upgrades = w.world.backend->CountRequests("/api/user/card/unit/upgrade");
  const int32_t archer = Hub().GetUnitIndex("unit_archer");
  // Too few copies: not upgradable here, so nothing goes to the backend.
  EXPECT_FALSE(deck.OnCardUpgrade(archer, true));
  Settle();
  EXPECT_EQ(w.world.backend->CountRequests("/api/user/card/unit/upgrade"), upgrades);

  // The stored player gets the copies of the first step and three more.
  const int32_t pieces = cards.GetCardUpgradePieceCost(0, core::Rarity::Common);
  const int64_t price = cards.GetCardUpgradeGoldCost(0, core::Rarity::Common);
  Store("'$.units.unit_archer.count', " + std::to_string(pieces + 3));
  Reload();
  auto economy = std::make_shared<testing::RecordingEconomy>();
  // The recorder takes the place of the real economy but still lowers the user's gold, which the
  // balance check below depends on.
  core::Service<core::EconomyServices>::Provide(w.world.runtime, economy);
  const int32_t gold = user->Gold;
  ASSERT_TRUE(deck.OnCardUpgrade(archer, true));
  // Checked before Settle on purpose: rank, pieces and gold change at once, without waiting for
  // the backend's answer.
  EXPECT_EQ(Hub().UnitCard(archer)->Rank, 1);
  EXPECT_EQ(Hub().UnitCard(archer)->Pieces, 3);
  EXPECT_EQ(user->Gold, gold - price);
  Settle();
  EXPECT_EQ(w.world.backend->CountRequests("/api/user/card/unit/upgrade"), upgrades + 1);

  // What the next login brings is what the screen showed.
  Reload();
  // This balance now comes from the backend, so it matches only if the backend charged the same
  // price as the client.
  EXPECT_EQ(user->Gold, gold - price);
  EXPECT_EQ(Hub().UnitCard(archer)->Rank, 1);
  EXPECT_EQ(Hub().UnitCard(archer)->Pieces, 3);
}

TEST_F(DeckBuildingTest, AGoldSpendThroughTheEconomyReMarksTheUpgradableCards) {
  // The spend below can reach the deck page only through this registration.
  ASSERT_EQ(core::Service<core::GoldChangeListener>::Get(w.world.runtime), &deck);
  auto* economy = w.world.runtime.CreateGameObject("Economy")->AddComponent<EconomyManager>();
  economy->Bind(&core::User::Instance);
  const int32_t archer = Hub().GetUnitIndex("unit_archer");
  // Exactly the pieces needed for the first step, with ample gold, makes the archer upgradable.
  // The log is cleared after Initialize, so a "SortUnits" found later comes from the spend.
  Hub().UnitCard(archer)->Pieces = cards.GetCardUpgradePieceCost(0, core::Rarity::Common);
  user->Gold = 1'000'000;
  deck.Initialize();
  screens.calls.clear();
  economy->SpendGold(1, "Test", "Test");
  EXPECT_NE(std::find(screens.calls.begin(), screens.calls.end(), "SortUnits"), screens.calls.end());
}

TEST_F(DeckBuildingTest, TheShopsDealInfoOpensTheCardsPanelOnlyForAKnownCard) {
  auto* shop = w.world.runtime.CreateGameObject("Shop")->AddComponent<ShopManager>();
  const int32_t archer = Hub().GetUnitIndex("unit_archer");
  shop->GoToUnitInfo(archer, true);
  // An index without a card opens nothing, whichever way the flag is set, so the log holds the
  // archer's line alone.
  shop->GoToUnitInfo(9999, true);
  shop->GoToUnitInfo(9999, false);
  EXPECT_EQ(screens.calls, std::vector<std::string>{fmt::format("OpenInfoPanelOutside {} ''", archer)});
}

TEST_F(DeckBuildingTest, ASummonTakesTheSummonPiecesAndNoGoldAndTheNextLoginOwnsIt) {
  const int32_t summoner = Hub().GetHeroIndex("hero_summoner");
  ASSERT_TRUE(deck.heroCardData.count(summoner));
  const auto& record = deck.heroCardData.at(summoner);
  // Read out as a number before the first Reload initializes the deck page again; later checks
  // look the record up afresh instead of using this reference.
  const int32_t cost = cards.GetFragmentPieceCost(record.startingRank, record._RARITY, false);
  // The stored player owns the hero unsummoned, one fragment short.
  Store("'$.heroes.hero_summoner', json('{\"level\": 1, \"count\": " + std::to_string(cost - 1) +
        ", \"summoned\": false}')");
  Reload();
  auto economy = std::make_shared<testing::RecordingEconomy>();
  core::Service<core::EconomyServices>::Provide(w.world.runtime, economy);
  // Used again after two more reloads, so the test relies on the card object being updated in
  // place.
  auto* hero = Hub().HeroCard(summoner);
  EXPECT_FALSE(deck.OnHeroSummoned(summoner)) << "short of fragments: not sent";
  // Three fragments above the cost: the summon must succeed and leave 3.
  Store("'$.heroes.hero_summoner.count', " + std::to_string(cost + 3));
  Reload();
  const int32_t gold = user->Gold;
  ASSERT_TRUE(deck.OnHeroSummoned(summoner));
  EXPECT_TRUE(hero->Summoned);
  EXPECT_EQ(hero->Pieces, 3);
  EXPECT_TRUE(deck.heroCardData.at(summoner).summoned);
  // No call of any kind reached the economy, so the summon neither spent nor gained currency.
  EXPECT_TRUE(economy->calls.empty());
  EXPECT_EQ(screens.calls.back(), fmt::format("DrawCard {} -", summoner));
  // The summon must have reached the backend before the next login reads the player back.
  Settle();
  // The next login: summoned, the fragments spent, no gold, the level kept.
  Reload();
  EXPECT_TRUE(hero->Summoned);
  EXPECT_EQ(hero->Pieces, 3);
  EXPECT_EQ(hero->Rank, 0);
  EXPECT_EQ(user->Gold, gold);
}

}  // namespace
}  // namespace meta::economy
