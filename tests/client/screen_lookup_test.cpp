// The screens' path lookups: which object a path names, and that what they
// keep between calls follows every change of the hierarchy.
#include <gtest/gtest.h>

#include <string>

#include "client/client_screens.h"
#include "platform/engine/game_object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "tests/support/ui/ui_world.h"

namespace client {
namespace {

namespace ui = platform::ui;

TEST(ScreenLookupTest, APathIsTheWholePathOrItsLastWholeNames) {
  mtd::test::UiWorld w;
  auto* panel = w.Add("Panel");
  w.Add("Close", {}, {}, &ui::Rt(*panel));
  // A name holding the separator counts as the names it spells.
  auto* odd = w.Add("Odd/Name");
  w.Add("Leaf", {}, {}, &ui::Rt(*odd));
  const std::string canvas = w.canvasObject->name;
  struct Case {
    std::string path;
    bool shown;
  };
  const Case cases[] = {
      {canvas + "/Panel/Close", true}, {"Panel/Close", true}, {"Close", true}, {"anel/Close", false},
      {"lose", false},                 {"Panel/Clos", false}, {"X/" + canvas + "/Panel/Close", false},
      {"", false},                     {"Name/Leaf", true},   {"Odd/Name/Leaf", true},
      {"dd/Name/Leaf", false},         {"Name", true},        {"/Panel/Close", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsShown(c.path), c.shown) << '"' << c.path << '"';
}

TEST(ScreenLookupTest, LookupsFollowActivationCreationRenamingAndDestruction) {
  mtd::test::UiWorld w;
  auto* first = w.Add("Popup");
  auto* label = w.Add("Label", {}, {}, &ui::Rt(*first));
  label->AddComponent<ui::Text>()->SetText("first");
  EXPECT_EQ(TextAt("Popup/Label"), "first");

  first->SetActive(false);
  EXPECT_FALSE(IsShown("Popup/Label"));
  // A second popup made later answers while the first is hidden...
  auto* second = w.Add("Popup");
  w.Add("Label", {}, {}, &ui::Rt(*second))->AddComponent<ui::Text>()->SetText("second");
  EXPECT_EQ(TextAt("Popup/Label"), "second");
  // ...and the first, made earlier, answers again once shown.
  first->SetActive(true);
  EXPECT_EQ(TextAt("Popup/Label"), "first");

  // Names are read at each lookup.
  first->name = "Gone";
  EXPECT_EQ(TextAt("Popup/Label"), "second");
  EXPECT_EQ(TextAt("Gone/Label"), "first");

  platform::engine::Object::Destroy(second);
  w.runtime.Step(0.1f);
  EXPECT_FALSE(IsShown("Popup/Label"));
  EXPECT_TRUE(IsShown("Gone/Label"));
}

}  // namespace
}  // namespace client
