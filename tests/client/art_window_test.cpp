// The result panel and the co-op deck offer drawn with the game's art in the
// window renderer (offscreen without a display): the chest of the result
// and the offered decks' cards show their pictures (more than two colours
// where each lies). The pictures go to test_support::ShotPath (docs/screens/
// holds copies).
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "backend/lobby/resource_manager.h"
#include "battle/bot/bot_match.h"
#include "battle/screen/battle_art.h"
#include "battle/screen/battle_result_panel.h"
#include "client/deck_selection_screen.h"
#include "client/social_screens.h"
#include "client/emoji_deck_screen.h"
#include "client/quit_popup.h"
#include "gui/screen_parts.h"
#include "core/emoji_list.h"
#include "core/services/deck_selection.h"
#include "core/service.h"
#include "core/user.h"
#include "platform/engine/game_object.h"
#include "platform/render/atlas_file.h"
#include "platform/render/renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "tests/support/core/doubles.h"
#include "tests/support/source_files.h"
#include "tests/support/ui/ui_driver.h"
#include "tests/support/ui/ui_world.h"

namespace {

namespace engine = platform::engine;
namespace ui = platform::ui;

// A Runtime drawing to the window (or offscreen) with the art loaded.
struct ArtScreen {
  // The scope and the renderer both use the runtime, so it is declared first and destroyed last.
  engine::Runtime runtime;
  engine::Runtime::Scope scope{runtime};
  // Must stay above renderer, whose initialiser takes it. Declared below, its own "= false" would
  // run afterwards and overwrite whatever was stored there.
  bool window = false;
  std::unique_ptr<platform::render::Renderer> renderer = mtd::test::WindowOrOffscreenRenderer(runtime, 540, 960, window);
  engine::GameObject* canvas = nullptr;

  // The atlas is loaded before the battle art is baked into the same sprite store, and both come
  // before any UI object is made. gtest's ASSERT macros cannot be used in a constructor, so a
  // failed load is recorded and the setup carries on.
  ArtScreen() {
    auto& sprites = ui::UiSystem::Of(runtime).sprites();
    EXPECT_TRUE(platform::render::LoadAtlasFile(sprites,
                                                test_support::SourcePath(std::string("data/") + battle::screen::kArtCatalogue),
                                                "art")
                    .ok());
    battle::screen::BakeBattleArt(sprites);
    canvas = ui::CreateUiObject("Canvas");
    canvas->AddComponent<ui::Canvas>();
    canvas->AddComponent<ui::CanvasScaler>();
  }
  // Runs 40 frames of 1/60 s, about 0.67 s, before reading the picture, so that layout and
  // anything else that needs several frames can settle. Each call also moves the runtime's time
  // forward.
  ui::Pixels Shot(const std::string& name) {
    for (int i = 0; i < 40; ++i) {
      runtime.Step(1.0f / 60);
      renderer->Render();
    }
    auto p = renderer->ReadPixels();
    EXPECT_TRUE(p.ok());
    // ASSERT macros need a void function, so a failed read is recorded above and an empty picture
    // is returned.
    if (!p.ok()) return {};
    EXPECT_TRUE(platform::render::SavePng(p.value(), test_support::ShotPath(name)).ok());
    return p.value();
  }
};

// Searches depth first in child order, starting with t itself, and returns the first active match.
// Null therefore means either that no such object exists or that it is hidden, and where a name is
// used more than once the search should start from a narrower parent.
engine::GameObject* FindNamed(engine::Transform& t, const std::string& name) {
  if (t.gameObject().name == name && t.gameObject().activeInHierarchy()) return &t.gameObject();
  for (int c = 0; c < t.childCount(); ++c)
    if (auto* found = FindNamed(*t.GetChild(c), name)) return found;
  return nullptr;
}

// Distinct colours inside an object's screen rectangle (its middle half).
size_t ColoursIn(const ui::Pixels& p, engine::GameObject& go) {
  // Takes the middle half in each direction, which leaves out borders and neighbours: a rectangle
  // at x 100 and 80 wide is sampled from 120 up to, but not including, 160. A flat fill gives 1.
  const ui::Rect r = ui::Rt(go).ScreenRect();
  std::set<uint32_t> colours;
  for (float y = r.y + r.height * 0.25f; y < r.y + r.height * 0.75f; y += 1)
    for (float x = r.x + r.width * 0.25f; x < r.x + r.width * 0.75f; x += 1) {
      // Screen rectangles count y upwards and the picture's rows run downwards, so y is flipped:
      // in a picture 960 high, y 0 is row 959.
      const int px = static_cast<int>(x), py = p.height - 1 - static_cast<int>(y);
      // Points outside the picture are skipped, so an object wholly off screen gives 0. Setting
      // the low byte to 0xFF makes pixels that differ only in that byte count as one colour.
      if (px >= 0 && py >= 0 && px < p.width && py < p.height) colours.insert(p.at(px, py) | 0xFF);
    }
  return colours.size();
}

TEST(ArtWindow, TheResultPanelShowsTheChestAndTheGoldPictures) {
  ArtScreen s;
  battle::screen::BattleResultPanel panel;
  auto* holder = ui::CreateUiObject("Panel", &ui::Rt(*s.canvas));
  // Anchors from corner to corner make the holder follow the size of the canvas.
  ui::Rt(*holder).SetAnchors({0, 0}, {1, 1});
  panel.Build(&ui::Rt(*holder));
  battle::screen::BattleResultPanel::Context ctx;
  // The key has to equal the id passed to SetChestPanel below. Indexing the map creates the entry.
  ctx.chests["chest_gold"].Id = "chest_gold";
  ctx.chests["chest_gold"].Name = "Gold Chest";
  ctx.userName = "Player";
  ctx.opponentName = "Bot";
  // Both sides' decks: the data folder's first ten units.
  auto content = battle::bot::BotMatchContent::Load(test_support::SourcePath("data"));
  ASSERT_TRUE(content.ok());
  // A pointer into content, not a copy, so content must stay alive while the panel draws.
  ctx.lobby = &content.value().match.lobby;
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < 5; ++i) {
        battle::flow::BattleDeckElement card;
        // Side 0 gets indexes 0 to 4 and side 1 gets 5 to 9, so no unit appears twice.
        card.index = side * 5 + i;
        ctx.decks[side].push_back(card);
      }
  panel.SetContext(ctx);
  panel.UpdateTotalDamagePanelValues();
  panel.OpenBattleResultPanel(true, true, 25, 3, 50, 900, -20, 40, 180, {10, 20}, 0, 1, false);
  panel.SetChestPanel("chest_gold");
  const ui::Pixels shot = s.Shot("result_panel_art.png");
  // Each deck card shows its unit's picture, not its rarity card and initials.
  for (const char* side : {"UserNamePanel", "OpponentNamePanel"}) {
    engine::GameObject* deck = FindNamed(panel.rootObject()->transform(), side);
    ASSERT_NE(deck, nullptr) << side;
    for (int i = 0; i < 5; ++i) {
      engine::GameObject* card = FindNamed(deck->transform(), "Unit" + std::to_string(i));
      ASSERT_NE(card, nullptr) << side << " " << i;
      engine::GameObject* initials = FindNamed(card->transform(), "Initials");
      ASSERT_NE(initials, nullptr);
      EXPECT_EQ(initials->GetComponent<ui::Text>()->text(), "") << side << " " << i;
      EXPECT_GT(ColoursIn(shot, *card), 2u) << side << " " << i;
    }
  }
  for (const char* name : {"ChestImage", "GoldReward"}) {
    engine::GameObject* go = FindNamed(panel.rootObject()->transform(), name);
    ASSERT_NE(go, nullptr) << name;
    // The picture sits on the Icon child of GoldReward, so the colours are counted there. The
    // lookup can fail too, which is why go is checked again.
    if (std::string(name) == "GoldReward") go = FindNamed(go->transform(), "Icon");
    ASSERT_NE(go, nullptr) << name;
    EXPECT_GT(ColoursIn(shot, *go), 2u) << name;
  }
  // VICTORY stands clear of the name panels and the result disc; the rates
  // read with the sign after the number.
  engine::GameObject* title = FindNamed(panel.rootObject()->transform(), "Title");
  ASSERT_NE(title, nullptr);
  const ui::Rect t = ui::Rt(*title).ScreenRect();
  for (const char* name : {"OpponentNamePanel", "UserNamePanel", "ResultImage"}) {
    engine::GameObject* other = FindNamed(panel.rootObject()->transform(), name);
    ASSERT_NE(other, nullptr) << name;
    const ui::Rect o = ui::Rt(*other).ScreenRect();
    // Passes when one rectangle ends at or before the other begins vertically; sideways position
    // is ignored. A title starting at y 700 clears a panel from 560 to 680, but not one from 560
    // to 710.
    EXPECT_TRUE(t.y >= o.y + o.height || o.y >= t.y + t.height) << name << " overlaps the title";
  }
  // The search narrows from the panel to the rate and then to its text, because a name as common
  // as "Text" could match something else first.
  engine::GameObject* rate = FindNamed(
      FindNamed(FindNamed(panel.rootObject()->transform(), "OpponentNamePanel")->transform(), "WinRate")->transform(),
      "Text");
  ASSERT_NE(rate, nullptr);
  // Looks at the last character only: "50%" passes and "%50" does not. The text must not be empty,
  // as back() on an empty string is undefined.
  EXPECT_EQ(rate->GetComponent<ui::Text>()->text().back(), '%');
}

// The flow's deck-selection event, raised by the test.
struct Flow final : core::DeckSelectionFlow {
  // The test raises this event itself, so the screen gets its offer without a server. The
  // DeckSelection override is empty because no choice is sent here.
  core::Event<const core::DeckSelectionOffer&> event;
  void DeckSelection(const std::array<std::vector<int32_t>, 5>&, const std::vector<int32_t>&, int32_t, int32_t,
                     const std::string&) override {}
  core::Event<const core::DeckSelectionOffer&>& StartDeckSelection() override { return event; }
};

TEST(ArtWindow, TheCoopDeckOfferShowsTheCardsOfBothDecks) {
  auto content = battle::bot::BotMatchContent::Load(test_support::SourcePath("data"));
  ASSERT_TRUE(content.ok());
  ArtScreen s;
  auto flow = std::make_shared<Flow>();
  core::Service<core::DeckSelectionFlow>::Provide(s.runtime, flow);
  auto* user = s.runtime.CreateGameObject("User")->AddComponent<core::User>();
  user->ConnectionDecks[0].units = {"unit_fire_dragon", "unit_archer", "unit_bolt", "unit_cobra", "unit_ice"};
  user->ConnectionDecks[0].hero = "hero_freezer";
  user->AvatarIndex = 2;
  // The avatars' pictures come from the content hub.
  backend::lobby::LobbyTables tables;
  // The hub is built on tables, so tables is declared first and outlives it.
  backend::lobby::ResourceManager hub{s.runtime, tables};
  hub.AvatarData = content.value().match.avatars;
  auto* screen = s.runtime.CreateGameObject("DeckSelectionUIManager")->AddComponent<client::DeckSelectionUIManager>();
  screen->Build();
  screen->UseContentNames(content.value().match.lobby, content.value().match.avatars);
  // Has to come before the Raise below: an event reaches the handlers subscribed at that moment,
  // and the offer would otherwise open no panel.
  screen->SubscribeToDeckSelectionEvent();
  core::DeckSelectionOffer offer;
  offer.botName = "Bot";
  // Picks the second of the five offered decks, which is why the checks below read unitIndexes[1].
  offer.botDeckIndex = 1;
  offer.opponentAvatarIndex = 1;
  // Five consecutive units per deck, starting at 8: deck 0 holds 8 to 12, deck 1 holds 13 to 17
  // and deck 4 holds 28 to 32.
  for (int d = 0; d < 5; ++d)
    for (int k = 0; k < 5; ++k) offer.unitIndexes[static_cast<size_t>(d)].push_back(8 + d * 5 + k);
  offer.heroIndexes = {1, 2, 3, 4, 5};
  // A Legendary unit in the shown deck's third slot.
  for (const auto& u : content.value().match.lobby.UnitData())
    if (u && u->rarity == static_cast<int>(core::Rarity::Legendary)) {
      // Replaces index 15 in deck 1, which becomes 13, 14, the Legendary unit, 16, 17. The first
      // Legendary in the content is used, so the test does not depend on which units are
      // Legendary.
      offer.unitIndexes[1][2] = u->index;
      break;
    }
  flow->event.Raise(offer);
  ASSERT_TRUE(screen->panelShown());
  const ui::Pixels shot = s.Shot("coop_deck_offer_art.png");
  mtd::test::UiDriver driver(s.runtime, 1.0f / 60);
  engine::GameObject* root = driver.Find("DeckSelectionCanvas/DeckSelectionPanel");
  ASSERT_NE(root, nullptr);
  for (const char* row : {"PartnerDeckPictures", "OwnDeckPictures"}) {
    engine::GameObject* pictures = FindNamed(root->transform(), row);
    ASSERT_NE(pictures, nullptr) << row;
    // Each row has six cards: the five units as Card0 to Card4, then the hero as Card5.
    for (int c = 0; c < 6; ++c) {
      engine::GameObject* card = FindNamed(pictures->transform(), "Card" + std::to_string(c));
      ASSERT_NE(card, nullptr) << row << " card " << c;
      EXPECT_GT(ColoursIn(shot, *card), 2u) << row << " card " << c;
    }
  }
  // The partner's Legendary units carry the mark, the others and the hero none.
  engine::GameObject* partner = FindNamed(root->transform(), "PartnerDeckPictures");
  int legendary = 0;
  for (int c = 0; c < 6; ++c) {
    // Card 5 is the hero and has no entry in unitIndexes, so unit stays null and no mark is
    // expected on it.
    const auto* unit = c < 5 ? content.value().match.lobby.Unit(offer.unitIndexes[1][static_cast<size_t>(c)]) : nullptr;
    const bool expected = unit && unit->rarity == static_cast<int>(core::Rarity::Legendary);
    legendary += expected ? 1 : 0;
    engine::GameObject* card = FindNamed(partner->transform(), "Card" + std::to_string(c));
    // FindNamed skips inactive objects, so a mark that exists but is hidden counts as no mark.
    EXPECT_EQ(FindNamed(card->transform(), "LegendaryMark") != nullptr, expected) << "card " << c;
  }
  // Without a Legendary unit in the deck the loop would pass by expecting no marks at all, so this
  // makes sure that at least one was checked.
  EXPECT_GT(legendary, 0) << "the offer should hold a Legendary unit";
  for (const char* avatar : {"PartnerAvatarIcon", "OwnAvatarIcon"}) {
    engine::GameObject* icon = FindNamed(root->transform(), avatar);
    ASSERT_NE(icon, nullptr) << avatar;
    EXPECT_GT(ColoursIn(shot, *icon), 2u) << avatar;
  }
}

TEST(ArtWindow, TheEmojiDeckScreenShowsTheEmojiPictures) {
  ArtScreen s;
  auto* user = s.runtime.CreateGameObject("User")->AddComponent<core::User>();
  user->EmojiUnlockStatus = {0, 1, 2, 3, 4, 5, 6};
  // Five of the seven unlocked emojis fill the deck, one for each of the cards checked below.
  user->EmojiDeck = {0, 1, 2, 3, 4};
  auto* page = s.canvas->AddComponent<client::EmojiDeckManager>();
  page->Build(ui::Rt(*s.canvas), [] {});
  page->Open();
  const ui::Pixels shot = s.Shot("emoji_deck_art.png");
  int checked = 0;
  for (int c = 0; c < 5; ++c) {
    // The search covers the whole canvas, so the first active card of that name in child order is
    // the one measured.
    engine::GameObject* card = FindNamed(s.canvas->transform(), "Card" + std::to_string(c));
    ASSERT_NE(card, nullptr) << c;
    engine::GameObject* picture = FindNamed(card->transform(), "Picture");
    ASSERT_NE(picture, nullptr) << "card " << c << " has the emoji's picture";
    EXPECT_GT(ColoursIn(shot, *picture), 2u) << c;
    ++checked;
  }
  EXPECT_EQ(checked, 5);
}

// A friend's profile drawn with the game's art: the avatar is the lobby's
// avatar picture and the deck's tiles show the cards' art, not content
// indexes.
TEST(ArtWindow, TheFriendProfileShowsTheAvatarAndTheDecksCards) {
  auto content = battle::bot::BotMatchContent::Load(test_support::SourcePath("data"));
  ASSERT_TRUE(content.ok());
  ArtScreen s;
  backend::lobby::LobbyTables tables;
  backend::lobby::ResourceManager hub{s.runtime, tables};
  hub.AvatarData = content.value().match.avatars;
  // The cards' ids by content index, as the lobby lists them.
  struct Cards : core::testing::FakeContent {
    std::vector<std::string> units, heroes;
    // An index outside the list, such as the -1 in the profile below, gives an empty id instead of
    // reading out of bounds.
    std::string GetUnitID(int32_t i) const override { return i >= 0 && i < std::ssize(units) ? units[static_cast<size_t>(i)] : ""; }
    std::string GetHeroID(int32_t i) const override { return i >= 0 && i < std::ssize(heroes) ? heroes[static_cast<size_t>(i)] : ""; }
  };
  auto cards = std::make_shared<Cards>();
  // Empty slots in the content are kept as empty ids. Skipping them would shift each later card
  // away from its content index.
  for (const auto& u : content.value().match.lobby.UnitData()) cards->units.push_back(u ? u->id : "");
  for (const auto& h : content.value().match.lobby.HeroData()) cards->heroes.push_back(h ? h->id : "");
  core::Service<core::ContentServices>::Provide(s.runtime, cards);
  // The host gets a token source that answers at once with a fixed text, so nobody has to sign in.
  client::ClientSocialHost host(s.runtime, []() -> platform::task::Task<std::optional<std::string>> { co_return "t"; });
  auto* screen = s.runtime.CreateGameObject("SocialScreen")->AddComponent<client::SocialScreen>();
  screen->Build(host, nullptr);
  network::social::FriendProfileTexts profile;
  profile.username = "Ada";
  profile.trophyCount = "420";
  profile.avatarIndex = 2;
  profile.heroIndex = 0;
  profile.unitTiles = {0, 1, 2, -1};  // the last one of a kind this phone lacks
  // The profile is put straight into the host's state instead of being requested; the screen shows
  // it during the frames that Shot runs.
  host.friends.shownProfile = profile;
  const ui::Pixels shot = s.Shot("friend_profile_art.png");
  mtd::test::UiDriver driver(s.runtime, 1.0f / 60);
  engine::GameObject* panel = driver.Find("SocialCanvas/FriendProfilePanel");
  ASSERT_NE(panel, nullptr);
  // Five card tiles come from four unit entries and one hero. The entry of -1 has no unit behind
  // it, yet its tile must still draw more than a flat box.
  for (const char* name : {"Avatar", "Card0", "Card1", "Card2", "Card3", "Card4"}) {
    engine::GameObject* picture = FindNamed(panel->transform(), name);
    ASSERT_NE(picture, nullptr) << name;
    EXPECT_GT(ColoursIn(shot, *picture), 2u) << name;
  }
  EXPECT_EQ(FindNamed(panel->transform(), "Card5"), nullptr) << "no tile past the deck's four cards";
}

// The full-screen panels (the emoji page, the quit question) hide the page
// under them: over a white page their own colour is drawn, with nothing of
// the white mixed in.
TEST(ArtWindow, ThePanelsOverAPageAreOpaque) {
  ArtScreen s;
  auto* user = s.runtime.CreateGameObject("User")->AddComponent<core::User>();
  user->EmojiUnlockStatus = {0, 1, 2, 3, 4, 5, 6};
  user->EmojiDeck = {0, 1, 2, 3, 4};
  // Added to the canvas before the emoji page, so as the earlier sibling it is drawn underneath.
  auto* white = gui::parts::Box("Page", ui::Rt(*s.canvas), {0, 0}, 0, {1, 1, 1, 1});
  ui::Rt(*white).Stretch();
  auto* page = s.canvas->AddComponent<client::EmojiDeckManager>();
  page->Build(ui::Rt(*s.canvas), [] {});
  page->Open();
  // A corner of a panel, clear of its texts and buttons.
  const auto corner = [&](const ui::Pixels& shot, const char* name) {
    // Searches the objects of the whole runtime rather than s.canvas, because the quit popup is
    // built on a separate object. If several active objects share the name, the last one found is
    // used.
    engine::GameObject* panel = nullptr;
    for (auto* rt : engine::Object::FindObjectsOfType<ui::RectTransform>())
      if (rt->gameObject().name == name && rt->gameObject().activeInHierarchy()) panel = &rt->gameObject();
    EXPECT_NE(panel, nullptr) << name;
    if (!panel) return platform::Color{};
    const ui::Rect r = ui::Rt(*panel).ScreenRect();
    // Samples one point 6 units in from the panel's corner in both directions, with y flipped to
    // match the picture's rows.
    const int x = static_cast<int>(r.x + 6), y = shot.height - 1 - static_cast<int>(r.y + 6);
    return ui::UnpackColor(shot.at(x, y) | 0xFF);
  };
  // The panels' colour is a dark blue: white through it would lift every channel.
  const auto expectPanel = [](platform::Color got, const char* name) {
    // The tolerance is about 2.5 steps of an 8-bit channel. With 5% of the white showing through,
    // a channel of 0.2 would become 0.2 * 0.95 + 0.05 = 0.24, which is well outside it.
    EXPECT_NEAR(got.r, gui::parts::kPanel.r, 0.01f) << name;
    EXPECT_NEAR(got.g, gui::parts::kPanel.g, 0.01f) << name;
    EXPECT_NEAR(got.b, gui::parts::kPanel.b, 0.01f) << name;
  };
  expectPanel(corner(s.Shot("panels_opaque_emoji.png"), "EmojiDeckPage"), "EmojiDeckPage");
  // The quit question over the emoji page, its dimmer between them.
  auto* quit = s.runtime.CreateGameObject("QuitPopup")->AddComponent<client::QuitPopup>();
  quit->Build();
  // The popup is toggled once after Build to open it. The emoji page stays open, so the question
  // is drawn over both that page and the white one.
  quit->Toggle();
  expectPanel(corner(s.Shot("panels_opaque_quit.png"), "Body"), "Body");
}

}  // namespace
