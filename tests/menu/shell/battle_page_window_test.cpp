// The battle page drawn in the window renderer (offscreen without a
// display): its play buttons, tab bar, top bar and co-op chest button are
// on screen in their colours, not blank. The picture goes to
// test_support::ShotPath.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>

#include "battle/screen/battle_art.h"
#include "battle/screen/tutorial_menu.h"
#include "core/service.h"
#include "core/services/menu_tutorial.h"
#include "core/user.h"
#include "menu/shell/battle_page_parts.h"
#include "menu/economy/chest_slots_panel.h"
#include "menu/economy/coop_chest_views.h"
#include "menu/progression/knowledge_panel.h"
#include "menu/progression/mail_panel.h"
#include "menu/progression/news_panel.h"
#include "menu/shell/settings_menu.h"
#include "menu/shell/ui_manager.h"
#include "meta/economy/coop_reward_manager.h"
#include "meta/progression/mail_manager.h"
#include "platform/engine/game_object.h"
#include "platform/render/atlas_file.h"
#include "platform/render/renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/sprites.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "tests/menu/shell/shell_doubles.h"
#include "tests/support/source_files.h"
#include "tests/support/ui/ui_world.h"

namespace menu::shell {

using menu::economy::ChestSlotsPanel;
using menu::economy::CoopMainMenuButton;
using menu::progression::KnowledgeObjectContent;
using menu::progression::NewsObject;
namespace {

namespace engine = platform::engine;
namespace ui = platform::ui;

engine::GameObject* FindNamed(engine::Transform& t, const std::string& name) {
  if (t.gameObject().name == name && t.gameObject().activeInHierarchy()) return &t.gameObject();
  for (int c = 0; c < t.childCount(); ++c)
    if (auto* found = FindNamed(*t.GetChild(c), name)) return found;
  return nullptr;
}

// The distinct colours inside an object's screen rectangle, and whether one
// is near `want`.
struct Colours {
  std::set<uint32_t> seen;
  bool Has(platform::Color want) const {
    for (uint32_t c : seen) {
      const platform::Color got = ui::UnpackColor(c);
      if (std::abs(got.r - want.r) < 0.04f && std::abs(got.g - want.g) < 0.04f && std::abs(got.b - want.b) < 0.04f)
        return true;
    }
    return false;
  }
};
Colours ColoursIn(const ui::Pixels& p, engine::GameObject& go) {
  const ui::Rect r = ui::Rt(go).ScreenRect();
  Colours colours;
  for (float y = r.y + 2; y < r.y + r.height - 2; y += 1)
    for (float x = r.x + 2; x < r.x + r.width - 2; x += 1) {
      const int px = static_cast<int>(x), py = p.height - 1 - static_cast<int>(y);
      if (px >= 0 && py >= 0 && px < p.width && py < p.height) colours.seen.insert(p.at(px, py) | 0xFF);
    }
  return colours;
}

// The menu with its battle page drawn in the window (or offscreen).
struct MenuWindow {
  MenuWindow() {
    runtime.CreateGameObject("User")->AddComponent<core::User>();
    runtime.CreateGameObject("CoopRewardManager")->AddComponent<meta::economy::CoopRewardManager>();
    shell = runtime.CreateGameObject("UIManager")->AddComponent<UIManager>();
    shell->Build();
    BuildBattlePageParts(runtime, {}, *shell);
  }
  // 40 frames drawn; the last one read and saved as `name`.
  std::optional<ui::Pixels> Shot(const std::string& name) { return mtd::test::DrawnShot(runtime, *renderer, 40, name); }
  engine::Runtime runtime;
  engine::Runtime::Scope scope{runtime};
  bool window = false;
  std::unique_ptr<platform::render::Renderer> renderer = mtd::test::WindowOrOffscreenRenderer(runtime, 540, 960, window);
  UIManager* shell = nullptr;
};

TEST(BattlePageWindow, ThePageShowsItsButtonsBarsAndChestInTheirColours) {
  engine::Runtime runtime;
  engine::Runtime::Scope scope{runtime};
  bool window = false;
  auto renderer = mtd::test::WindowOrOffscreenRenderer(runtime, 540, 960, window);
  auto* user = runtime.CreateGameObject("User")->AddComponent<core::User>();
  user->CoopKey = 90;
  user->Gold = 1200;
  user->Gem = 35;
  runtime.CreateGameObject("CoopRewardManager")->AddComponent<meta::economy::CoopRewardManager>();
  auto* shell = runtime.CreateGameObject("UIManager")->AddComponent<UIManager>();
  shell->Build();
  BuildBattlePageParts(runtime, {}, *shell);
  shell->ShowMenu(true);
  shell->EnablePvpButton(true);
  shell->EnableCoopButton(true);
  shell->UpdateResourcePanel();
  for (int i = 0; i < 40; ++i) {
    runtime.Step(1.0f / 60);
    renderer->Render();
  }
  auto shot = renderer->ReadPixels();
  ASSERT_TRUE(shot.ok());
  EXPECT_TRUE(platform::render::SavePng(shot.value(), test_support::ShotPath("battle_page_window.png")).ok());
  auto& root = shell->CanvasRoot().gameObject().transform();
  const platform::Color kButton{0.96f, 0.70f, 0.18f, 1}, kBar{0.06f, 0.08f, 0.14f, 1};
  for (const char* name : {"PvpButton", "CoopButton", "UserProfileButton", "QuestButton"}) {
    engine::GameObject* go = FindNamed(root, name);
    if (std::string(name) == "QuestButton" && !go) continue;  // the quest screen is not built here
    ASSERT_NE(go, nullptr) << name;
    const Colours c = ColoursIn(shot.value(), *go);
    EXPECT_TRUE(c.Has(kButton)) << name;
    EXPECT_GT(c.seen.size(), 2u) << name << ": its label draws over it";
  }
  // The shop shortcut draws its plus mark: a shaded disc with a white sign.
  engine::GameObject* more = FindNamed(root, "MoreGoldButton");
  ASSERT_NE(more, nullptr);
  const Colours plus = ColoursIn(shot.value(), *more);
  EXPECT_TRUE(plus.Has({1, 1, 1, 1}));
  EXPECT_GT(plus.seen.size(), 3u);
  engine::GameObject* bar = FindNamed(root, "SwitchPanel");
  ASSERT_NE(bar, nullptr);
  const Colours tabs = ColoursIn(shot.value(), *bar);
  EXPECT_TRUE(tabs.Has(kBar));
  EXPECT_TRUE(tabs.Has(kButton)) << "the battle tab's active image";
  engine::GameObject* chest = FindNamed(root, "CoopChestButton");
  ASSERT_NE(chest, nullptr);
  EXPECT_GT(ColoursIn(shot.value(), *chest).seen.size(), 3u);
  EXPECT_NE(FindNamed(root, "ClaimReward"), nullptr) << "90 keys open two chests";
}

// The menu tutorial's hand on the battle button is drawn as a hand: skin
// with its dark rim, the button showing round it, not a white square.
TEST(BattlePageWindow, TheTutorialHandIsDrawnAsAHand) {
  MenuWindow w;
  w.shell->ShowMenu(true);
  w.shell->EnablePvpButton(true);
  core::Service<core::MenuTutorialMenu>::Get(w.runtime)->SetShown("battleTutorialHand", true);
  const auto shot = w.Shot("battle_page_tutorial_hand.png");
  ASSERT_TRUE(shot);
  engine::GameObject* hand = FindNamed(w.shell->CanvasRoot().gameObject().transform(), "battleTutorialHand");
  ASSERT_NE(hand, nullptr);
  const Colours c = ColoursIn(*shot, *hand);
  EXPECT_TRUE(c.Has({0.99f, 0.86f, 0.70f, 1})) << "its skin";
  EXPECT_TRUE(c.Has({0.96f, 0.70f, 0.18f, 1})) << "the button round it";
  EXPECT_FALSE(c.Has({1, 1, 1, 1})) << "no white square";
}

// The menu tutorial's tab steps drawn: the bright frame round the one tab,
// the hand on it and the step's words above it.
TEST(BattlePageWindow, TheMenuTutorialsTabStepsShowTheirWordsAndFrameOneTab) {
  MenuWindow w;
  w.shell->ShowMenu(true);
  w.shell->EnablePvpButton(true);
  testing::NewPlayerTutorialFlow flow;
  testing::SilentTutorialAnalytics analytics;
  auto* tutorial = w.runtime.CreateGameObject("MainMenuTutorialManager")
                       ->AddComponent<battle::screen::MainMenuTutorialManager>(
                           core::Service<core::MenuTutorialMenu>::Get(w.runtime), &flow, &analytics);
  tutorial->stepTexts = battle::screen::MainMenuTutorialManager::StepTextsFromTable();
  tutorial->StartTutorial();
  auto deck = w.Shot("menu_tutorial_deck_step.png");
  ASSERT_TRUE(deck);
  auto& root = w.shell->CanvasRoot().gameObject().transform();
  engine::GameObject* frame = FindNamed(root, "NavigationighlightObject");
  ASSERT_NE(frame, nullptr);
  const Colours framed = ColoursIn(*deck, *frame);
  EXPECT_TRUE(std::any_of(framed.seen.begin(), framed.seen.end(), [](uint32_t c) {
    const platform::Color got = ui::UnpackColor(c);
    return got.r > 0.9f && got.g > 0.7f && got.g < 0.9f && got.b < 0.25f;
  })) << "the frame is drawn";
  engine::GameObject* words = FindNamed(root, "SpeechBubbleObject");
  ASSERT_NE(words, nullptr);
  EXPECT_TRUE(ColoursIn(*deck, *words).Has({0.1f, 0.1f, 0.1f, 1})) << "its words are drawn";
  tutorial->newStateCounter = 6;
  tutorial->NextStep();
  ASSERT_TRUE(w.Shot("menu_tutorial_back_to_battle_step.png"));
}

// The shop tab's "NEW OFFERS" hint draws inside its tab, under the chest
// slots' row, not over the lower slot.
TEST(BattlePageWindow, TheShopHintDrawsInsideItsTabBelowTheChestSlots) {
  engine::Runtime runtime;
  engine::Runtime::Scope scope{runtime};
  bool window = false;
  auto renderer = mtd::test::WindowOrOffscreenRenderer(runtime, 540, 960, window);
  runtime.CreateGameObject("User")->AddComponent<core::User>();
  runtime.CreateGameObject("CoopRewardManager")->AddComponent<meta::economy::CoopRewardManager>();
  auto* shell = runtime.CreateGameObject("UIManager")->AddComponent<UIManager>();
  shell->Build();
  BuildBattlePageParts(runtime, {}, *shell);
  auto* slots = runtime.CreateGameObject("ChestSlots")->AddComponent<ChestSlotsPanel>();
  slots->Build(shell->PageRoot(MainMenuCanvasPanel::Battle), shell->OverlayRoot(), -650);
  for (int32_t i = 0; i < 4; ++i) slots->SetSlot(i, meta::economy::ChestSlotState::Locked, "chest_wooden", "Wooden Chest", "3h");
  shell->ShowMenu(true);
  shell->ActivateShopBadgeToolTip(true);
  for (int i = 0; i < 40; ++i) {
    runtime.Step(1.0f / 60);
    renderer->Render();
  }
  auto shot = renderer->ReadPixels();
  ASSERT_TRUE(shot.ok());
  EXPECT_TRUE(platform::render::SavePng(shot.value(), test_support::ShotPath("shop_hint_below_chest_slots.png")).ok());
  auto& root = shell->CanvasRoot().gameObject().transform();
  engine::GameObject* tip = FindNamed(root, "ToolTip");
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(ColoursIn(shot.value(), *tip).Has({0.98f, 0.95f, 0.85f, 1})) << "the bubble draws";
  engine::GameObject* lower = FindNamed(root, "Slot1");
  ASSERT_NE(lower, nullptr);
  const ui::Rect bubble = ui::Rt(*tip).ScreenRect(), slot = ui::Rt(*lower).ScreenRect();
  EXPECT_TRUE(bubble.y + bubble.height <= slot.y || bubble.y >= slot.y + slot.height) << "clear of the lower left slot";
}

// The co-op chest box shows the chest's picture from the art, not a flat
// box, also when the art arrives after the menu is built (the content
// download's) and the box is next refreshed.
TEST(BattlePageWindow, TheCoopChestBoxShowsTheChestPicture) {
  engine::Runtime runtime;
  engine::Runtime::Scope scope{runtime};
  bool window = false;
  auto renderer = mtd::test::WindowOrOffscreenRenderer(runtime, 540, 960, window);
  auto* canvas = ui::CreateUiObject("Canvas");
  canvas->AddComponent<ui::Canvas>();
  canvas->AddComponent<ui::CanvasScaler>();
  auto* button = canvas->AddComponent<CoopMainMenuButton>();
  button->Build(ui::Rt(*canvas), 0, 0);
  auto& sprites = ui::UiSystem::Of(runtime).sprites();
  ASSERT_TRUE(platform::render::LoadAtlasFile(
                  sprites, test_support::SourcePath(std::string("data/") + battle::screen::kArtCatalogue), "art")
                  .ok());
  battle::screen::BakeBattleArt(sprites);
  button->SetButtonGFX(12, 40);
  for (int i = 0; i < 10; ++i) {
    runtime.Step(1.0f / 60);
    renderer->Render();
  }
  auto shot = renderer->ReadPixels();
  ASSERT_TRUE(shot.ok());
  EXPECT_TRUE(platform::render::SavePng(shot.value(), test_support::ShotPath("coop_chest_box.png")).ok());
  engine::GameObject* chest = FindNamed(canvas->transform(), "ChestImage");
  ASSERT_NE(chest, nullptr);
  EXPECT_GT(ColoursIn(shot.value(), *chest).seen.size(), 4u) << "a picture, not a flat square";
}

TEST(BattlePageWindow, TheNamePromptAndTheLanguageChoice) {
  MenuWindow w;
  w.shell->ShowMenu(true);
  w.shell->OpenUserNameSetPanel("Player", {});
  const auto shot = w.Shot("name_prompt_window.png");
  ASSERT_TRUE(shot);
  auto& root = w.shell->CanvasRoot().gameObject().transform();
  // The prompt: light text on its own opaque box, a field with the name to
  // type, and a dimmer over the page.
  engine::GameObject* box = FindNamed(root, "UserNamePanel");
  ASSERT_NE(box, nullptr);
  engine::GameObject* input = FindNamed(box->transform(), "NameInput");
  ASSERT_NE(input, nullptr);
  engine::GameObject* text = FindNamed(box->transform(), "Text");
  ASSERT_NE(text, nullptr);
  const Colours band = ColoursIn(*shot, *text);
  EXPECT_TRUE(band.Has({0.13f, 0.16f, 0.27f, 1})) << "the box's own colour behind its title";
  EXPECT_TRUE(band.Has({1, 1, 1, 1})) << "light title text";
  EXPECT_TRUE(FindNamed(root, "UserNameDimmer")) << "the dimmer holds the page still";
}

// The news, knowledge and mail readers in the settings screen: without
// pictures no empty header box, and every button of a reader inside it.
TEST(BattlePageWindow, TheNewsAndKnowledgeReadersKeepTheirButtonsInsideAndShowNoEmptyHeader) {
  engine::Runtime runtime;
  engine::Runtime::Scope scope{runtime};
  bool window = false;
  auto renderer = mtd::test::WindowOrOffscreenRenderer(runtime, 540, 960, window);
  runtime.CreateGameObject("User")->AddComponent<core::User>();
  runtime.CreateGameObject("CoopRewardManager")->AddComponent<meta::economy::CoopRewardManager>();
  auto* shell = runtime.CreateGameObject("UIManager")->AddComponent<UIManager>();
  shell->Build();
  auto& sprites = ui::UiSystem::Of(runtime).sprites();
  ASSERT_TRUE(platform::render::LoadAtlasFile(
                  sprites, test_support::SourcePath(std::string("data/") + battle::screen::kArtCatalogue), "art")
                  .ok());
  auto* settings = BuildSettingsMenu(runtime, {}, shell->PageRoot(MainMenuCanvasPanel::Battle), shell->OverlayRoot(), {});
  shell->ShowMenu(true);
  settings->Open(false);
  NewsObject news;
  news.id = "n";
  news.title = "Winter season";
  news.htmlContent = "The winter season starts today.";
  news.action_buttons = {{"", "", 0}, {"https://chat.example", "", 1}, {"https://page.example", "", 2},
                         {"https://photos.example", "", 3}, {"", "", 4}};
  settings->newsReader->OpenNews(news);
  KnowledgeObjectContent entry;
  entry.id = "wiki_factions";
  entry.index = 6;
  entry.title = "Factions";
  entry.info = "Each faction has its own skill.";
  entry.KnowledgeObjectReward.push_back(std::make_shared<core::lobby::KnowledgeObjectReward>(core::lobby::KnowledgeObjectReward{0, 100}));
  meta::progression::MailObject mail;
  mail.id = "m";
  mail.title = "Welcome";
  mail.htmlContent = "Thanks for playing.";
  auto& root = shell->CanvasRoot().gameObject().transform();
  for (const char* reader : {"NewsReader", "KnowledgeReader", "MailReader"}) {
    SCOPED_TRACE(reader);
    if (std::string(reader) == "KnowledgeReader") {
      settings->newsReader->Close();
      settings->knowledgeReader->OpenKnowledge(entry);
    }
    if (std::string(reader) == "MailReader") {
      settings->knowledgeReader->Close();
      settings->mailReader->OpenMail(mail);
    }
    for (int i = 0; i < 20; ++i) {
      runtime.Step(1.0f / 60);
      renderer->Render();
    }
    auto shot = renderer->ReadPixels();
    ASSERT_TRUE(shot.ok());
    EXPECT_TRUE(platform::render::SavePng(shot.value(), test_support::ShotPath(std::string(reader) + "_window.png")).ok());
    engine::GameObject* box = FindNamed(root, reader);
    ASSERT_NE(box, nullptr);
    if (std::string(reader) == "KnowledgeReader") {
      // The entry's reward of 100 gold shows the gold's picture by its amount.
      engine::GameObject* reward = FindNamed(box->transform(), "Reward");
      ASSERT_NE(reward, nullptr);
      engine::GameObject* icon = FindNamed(reward->transform(), "Icon");
      ASSERT_TRUE(icon && icon->activeInHierarchy());
      EXPECT_TRUE(sprites.Has(icon->GetComponent<ui::Image>()->sprite()));
      EXPECT_GT(ColoursIn(shot.value(), *icon).seen.size(), 4u) << "a picture";
    }
    if (std::string(reader) == "NewsReader") {
      // The news reads under its title.
      engine::GameObject* heading = FindNamed(box->transform(), "Heading");
      ASSERT_NE(heading, nullptr);
      EXPECT_EQ(heading->GetComponent<ui::Text>()->text(), ui::NoParse("Winter season"));
      EXPECT_TRUE(ColoursIn(shot.value(), *heading).Has({1, 1, 1, 1})) << "the title is drawn";
    }
    const ui::Rect panel = ui::Rt(*box).ScreenRect();
    for (auto* b : box->GetComponentsInChildren<ui::Button>(false)) {
      const ui::Rect r = ui::Rt(b->gameObject()).ScreenRect();
      EXPECT_TRUE(panel.Contains({r.x, r.y}) && panel.Contains({r.xMax(), r.yMax()})) << b->gameObject().name;
    }
    for (const char* header : {"Banner", "HeadImage"})
      if (engine::GameObject* image = FindNamed(box->transform(), header)) {
        EXPECT_FALSE(ColoursIn(shot.value(), *image).Has({1, 1, 1, 1}) && ColoursIn(shot.value(), *image).seen.size() < 3) << header;
        EXPECT_FALSE(ColoursIn(shot.value(), *image).Has({0.35f, 0.45f, 0.75f, 1})) << header << ": an empty blue box";
      }
  }
}

}  // namespace
}  // namespace menu::shell
