// The emoji page: lock states and the count, placing an emoji into a deck
// slot (saved once), the already-in-deck refusal, and taps that must not
// write into the deck.
#include "client/emoji_deck_screen.h"

#include <gtest/gtest.h>

#include "client/client_screens.h"
#include "core/emoji_list.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "core/user.h"
#include "platform/engine/runtime.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace client {
namespace {

namespace ui = platform::ui;
using Place = EmojiDeckManager::Place;

// The player data is set before the page is built and opened, so the first grids and slots come
// from these two vectors. In the deck vector -1 stands for an empty slot, as in {0, -1, 1}.
struct DeckWorld {
  DeckWorld(std::vector<int32_t> unlocked, std::vector<int32_t> deck) {
    user = runtime.CreateGameObject("user")->AddComponent<core::User>();
    user->EmojiUnlockStatus = std::move(unlocked);
    user->EmojiDeck = std::move(deck);
    auto* canvas = ui::CreateUiObject("MenuCanvas");
    canvas->AddComponent<ui::Canvas>();
    page = canvas->AddComponent<EmojiDeckManager>();
    // The callback stands in for saving and only counts. It captures this, so a world has to stay
    // where it was constructed while its page is in use.
    page->Build(ui::Rt(*canvas), [this] { ++saves; });
    page->Open();
    // A frame of zero length lets the opened page update without moving any animation forward.
    runtime.Step(0);
  }
  void Advance(float seconds) {
    // Time passes in whole steps of 0.05 s, so 0.12 runs three steps. The small tolerance keeps
    // rounding in the summed floats from adding a step: 0.1 runs at t = 0 and 0.05 and then stops.
    for (float t = 0; t < seconds - 1e-4f; t += 0.05f) runtime.Step(0.05f);
  }

  platform::engine::Runtime runtime;
  // Declared after the runtime, so it is entered once the runtime exists and left before the
  // runtime goes. Both are ready before the constructor body, where CreateUiObject takes no
  // runtime argument and needs a current one.
  platform::engine::Runtime::Scope scope{runtime};
  core::User* user = nullptr;
  EmojiDeckManager* page = nullptr;
  int saves = 0;
};

TEST(EmojiDeckScreenTest, LockStatesCountAndThePaddingWhenEverythingIsUnlocked) {
  DeckWorld some({0, 2}, {0, 2});
  // The total is read from the emoji list, so adding an emoji does not break the expectation; the
  // 2 is the number of unlocked entries in the player data.
  EXPECT_EQ(TextAt("EmojiDeckPage/Content/EmojiCollectionCount"), "2 / " + std::to_string(core::kEmojiCards.size()));
  EXPECT_TRUE(IsShown("UnlockedGrid/Card2"));
  EXPECT_FALSE(IsShown("UnlockedGrid/Card1"));
  EXPECT_TRUE(IsShown("LockedGrid/Card1"));
  EXPECT_TRUE(IsShown("Content/LockedTab"));
  EXPECT_EQ(some.page->unlockedGridBottomPadding, 0);
  // A reward's unlock shows at once; the count keeps the player data's number.
  some.page->UnlockEmojiByIndex(1);
  EXPECT_TRUE(IsShown("UnlockedGrid/Card1"));
  EXPECT_FALSE(IsShown("LockedGrid/Card1"));
  EXPECT_EQ(TextAt("EmojiDeckPage/Content/EmojiCollectionCount"), "2 / " + std::to_string(core::kEmojiCards.size()));
}

TEST(EmojiDeckScreenTest, AllUnlockedHidesTheLockedGrid) {
  std::vector<int32_t> all;
  // Every index of the list is unlocked, which leaves the locked grid nothing to show.
  for (size_t i = 0; i < core::kEmojiCards.size(); ++i) all.push_back(static_cast<int32_t>(i));
  DeckWorld w(all, {0});
  EXPECT_FALSE(IsShown("Content/LockedGrid"));
  EXPECT_FALSE(IsShown("Content/LockedTab"));
  EXPECT_EQ(w.page->unlockedGridBottomPadding, EmojiDeckManager::kAllUnlockedPadding);
}

TEST(EmojiDeckScreenTest, AnEmojiIsPlacedIntoTheTappedSlotAndSavedOnce) {
  // Four emojis are owned and two are placed, with the middle slot empty. Card 2 is owned but not
  // in the deck, so its use button has to be enabled.
  DeckWorld w({0, 1, 2, 3}, {0, -1, 1});
  EXPECT_EQ(w.page->DeckFaces(), (std::vector<std::string>{":)", "", ":'("}));
  ASSERT_TRUE(PressButton("UnlockedGrid/Card2"));
  EXPECT_TRUE(w.page->usePanelShown());
  EXPECT_TRUE(w.page->useButtonEnabled());
  ASSERT_TRUE(PressButton("UsePanel/UseButton"));
  EXPECT_TRUE(w.page->cardSwapActive);
  // The backdrop does nothing while the card still moves.
  ASSERT_TRUE(PressButton("EmojiDeckPage/EmojiSelectionPanelTopBg"));
  EXPECT_TRUE(w.page->cardSwapActive);
  // While placing, a grid card takes nothing.
  w.page->OnEmojiCardClicked(Place::Unlocked, 3);
  // Emoji 3 is unlocked and not yet in the deck, so neither a lock nor a duplicate can explain why
  // the tap changed nothing.
  EXPECT_EQ(w.user->EmojiDeck, (std::vector<int32_t>{0, -1, 1}));
  // One step more than the move itself, so the slot is tapped after the card has arrived.
  w.Advance(EmojiDeckManager::kMoveSeconds + 0.05f);
  ASSERT_TRUE(PressButton("DeckRow/Slot1"));  // the empty slot
  // Only the tapped slot changes: {0, -1, 1} becomes {0, 2, 1}, with the neighbours left in place.
  EXPECT_EQ(w.user->EmojiDeck, (std::vector<int32_t>{0, 2, 1}));
  EXPECT_EQ(w.saves, 1);
  EXPECT_FALSE(w.page->cardSwapActive);
  EXPECT_EQ(w.page->DeckFaces(), (std::vector<std::string>{":)", ":O", ":'("}));
  EXPECT_TRUE(IsShown("UnlockedGrid/Card2"));  // back in its grid

  // Outside placing mode a slot only previews.
  ASSERT_TRUE(PressButton("DeckRow/Slot0"));
  // The count is still the one from the placement above, so a preview does not save.
  EXPECT_EQ(w.saves, 1);
  EXPECT_EQ(w.page->selectedEmojiIndex, 0);
}

TEST(EmojiDeckScreenTest, AnEmojiAlreadyInTheDeckIsRefusedWithTheMessage) {
  // Emoji 1 sits in slot 0, so the refusal has to come from searching the deck and not from
  // comparing card and slot numbers.
  DeckWorld w({0, 1}, {1, 0});
  ASSERT_TRUE(PressButton("UnlockedGrid/Card1"));
  EXPECT_TRUE(w.page->usePanelShown());
  EXPECT_FALSE(w.page->useButtonEnabled());
  // The handler is called directly because the button is disabled. It has to refuse by itself,
  // give the message and leave placing mode off.
  w.page->OnUseButtonClicked();
  EXPECT_FALSE(w.page->cardSwapActive);
  EXPECT_EQ(w.page->floatingText, "This emote is already in your deck!");
  EXPECT_EQ(w.saves, 0);
}

}  // namespace
}  // namespace client

namespace client {
namespace {

// Keeps the page views and ignores the rest of the analytics interface, whose methods are
// overridden here so that the type can be created.
struct PageViews : core::AnalyticsClient {
  void SetCurrentPage(core::CurrentPage) override {}
  core::CurrentPage GetCurrentPage() const override { return core::CurrentPage::Login; }
  void LogPageView(const std::string& page, nlohmann::json* properties) override {
    // The properties are copied, since the pointer belongs to the caller. A null pointer is kept
    // as a JSON null, so it differs from an empty object.
    views.emplace_back(page, properties ? *properties : nlohmann::json());
  }
  void LogAppsflyerEvent(const std::string&, const std::map<std::string, std::string>&) override {}
  bool ConnectionEvent(std::string_view) override { return true; }
  void LogIAPImpression(const std::string&, const std::string&, const std::string&, const std::string&,
                        const std::string&) override {}
  void LogIAPClicked(const std::string&, const std::string&, const std::string&, const std::string&,
                     const std::string&) override {}
  void TrySendOrvaneUserData() override {}
  void LogCertificateIssue(const std::string&) override {}
  void SendDeviceToken(const std::string&, const std::string&) override {}
  void SendStatistics(const std::string&) override {}
  std::vector<std::pair<std::string, nlohmann::json>> views;
};

TEST(EmojiDeckScreenTest, ShowingAndHidingTheTabEachReportItsPageView) {
  platform::engine::Runtime runtime;
  platform::engine::Runtime::Scope scope(runtime);
  auto views = std::make_shared<PageViews>();
  // Provided before the page opens, because opening already reports a view. The test keeps its own
  // pointer of the concrete type to read the list afterwards.
  core::Service<core::AnalyticsClient>::Provide(runtime, std::shared_ptr<core::AnalyticsClient>(views));
  runtime.CreateGameObject("user")->AddComponent<core::User>();
  auto* canvas = ui::CreateUiObject("MenuCanvas");
  canvas->AddComponent<ui::Canvas>();
  auto* page = canvas->AddComponent<EmojiDeckManager>();
  page->Build(ui::Rt(*canvas), [] {});
  page->Open();
  page->Close();
  // One view comes from Open and one from Close. The count is asserted first because the loop
  // below would pass on an empty list.
  ASSERT_EQ(views->views.size(), 2u);
  for (const auto& [name, properties] : views->views) {
    EXPECT_EQ(name, "DeckBuilding");
    EXPECT_EQ(properties, (nlohmann::json{{"Tab", "Emote"}}));
  }
}

}  // namespace
}  // namespace client
