// The menu's floating messages as the frame draws them: a shown message is
// drawn with its own wording or the text it was given, a repeat restarts the
// one object (never two copies on screen), and it is gone once its show ends.
#include "menu/economy/floating_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/draw_list.h"
#include "tests/support/ui/ui_world.h"

namespace menu::economy {

using menu::economy::BuildFloatingMessages;
using menu::economy::FloatingMessages;
namespace {

using meta::economy::FloatingTextManager;
using meta::economy::FloatingTextName;

// The texts the frame draws, in drawing order.
std::vector<std::string> DrawnTexts(platform::engine::Runtime& runtime) {
  platform::ui::DrawList list;
  platform::ui::BuildDrawList(runtime, list);
  std::vector<std::string> texts;
  for (const auto& c : list.commands)
    if (c.kind == platform::ui::DrawKind::Text && !c.text.empty()) texts.push_back(c.text);
  return texts;
}

size_t Count(const std::vector<std::string>& texts, const std::string& text) {
  return static_cast<size_t>(std::count(texts.begin(), texts.end(), text));
}

TEST(FloatingMessagesTest, AShownMessageIsDrawnOnceWithItsWordingOrItsTextUntilItsShowEnds) {
  mtd::test::UiWorld ui;
  BuildFloatingMessages(ui.runtime);
  ui.driver->Step();
  const std::string keys = FloatingMessages::Wording(FloatingTextName::NOTENOUGHKEY);
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(Count(DrawnTexts(ui.runtime), keys), 0u) << "nothing before a show";

  // The feedback the menu's features raise, each with its own wording.
  for (const auto name : {FloatingTextName::ALREADYINDECK, FloatingTextName::NOTENOUGHKEY,
                          FloatingTextName::EVENTSNOTUNLOCKED, FloatingTextName::COMINGSOON,
                          FloatingTextName::NOTENOUGHCURRENCY}) {
    FloatingTextManager::ShowFloatingText(name);
    ui.driver->Step();
    EXPECT_EQ(Count(DrawnTexts(ui.runtime), FloatingMessages::Wording(name)), 1u) << static_cast<int>(name);
  }

  // A repeat half-way restarts the one object: still one copy, shown a full show from the repeat.
  const int frames = static_cast<int>(FloatingMessages::kShowSeconds * 60);
  ui.driver->Step(frames / 2);
  FloatingTextManager::ShowFloatingText(FloatingTextName::NOTENOUGHKEY);
  ui.driver->Step(frames / 2 + 5);
  std::vector<std::string> drawn = DrawnTexts(ui.runtime);
  EXPECT_EQ(Count(drawn, keys), 1u) << "the repeat's show runs on";
  EXPECT_EQ(Count(drawn, FloatingMessages::Wording(FloatingTextName::COMINGSOON)), 0u) << "an earlier show ended";
  ui.driver->Step(frames);
  EXPECT_EQ(Count(DrawnTexts(ui.runtime), keys), 0u);

  // A given text is drawn in place of the wording, and an empty one keeps it.
  FloatingTextManager::ShowFloatingText(FloatingTextName::NOTENOUGHKEY, "2 more keys");
  ui.driver->Step();
  FloatingTextManager::ShowFloatingText(FloatingTextName::NOTENOUGHKEY, "");
  ui.driver->Step();
  drawn = DrawnTexts(ui.runtime);
  EXPECT_EQ(Count(drawn, "2 more keys"), 1u);
  EXPECT_EQ(Count(drawn, keys), 0u);
  FloatingTextManager::ShowCustomFloatingText("hello");
  ui.driver->Step();
  EXPECT_EQ(Count(DrawnTexts(ui.runtime), "hello"), 1u);
}

}  // namespace
}  // namespace menu::economy
