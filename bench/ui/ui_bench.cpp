// The user interface's frame costs: layout and draw list of a 500-widget
// screen (headless), and a whole frame of 300 world sprites and 50 labels
// drawn into the window (the offscreen renderer when there is no display).
// Goals: under 1 ms for the layout and draw list; 60 frames a second (under
// 16.7 ms a frame) on one core.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/engine/runtime.h"
#include "platform/render/renderer.h"
#include "tests/support/ui/ui_world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/sprites.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widgets.h"
#include "platform/ui/world_view.h"

namespace {

namespace ui = platform::ui;
namespace engine = platform::engine;
namespace render = platform::render;
using platform::Color;
using platform::Vector3;

// A list of 50 rows of 10 widgets each: row, background, icon, name, count,
// a button with its label, a progress bar with its fill, and a badge.
std::vector<ui::Text*> BuildScreen(engine::Runtime& rt) {
  // Makes this runtime the current one for the creation calls below that take no runtime argument.
  // It ends on return, so the caller opens its own scope.
  engine::Runtime::Scope scope(rt);
  // Registered before the rows are built, since their backgrounds ask for it by name.
  ui::AddRoundedSprite(ui::UiSystem::Of(rt).sprites(), "panel", 16, Color::white());
  auto* root = ui::CreateUiObject("Canvas");
  root->AddComponent<ui::Canvas>();
  root->AddComponent<ui::CanvasScaler>();
  auto* list = ui::CreateUiObject("List", &ui::Rt(*root));
  ui::Rt(*list).Stretch();
  auto* group = list->AddComponent<ui::VerticalLayoutGroup>();
  group->spacing = 4;
  group->childForceExpandWidth = true;
  std::vector<ui::Text*> counts;
  for (int i = 0; i < 50; ++i) {
    auto* row = ui::CreateUiObject("Row" + std::to_string(i), &ui::Rt(*list));
    // 50 rows of 34 with 49 gaps of 4 come to 1896, just under the 1920 height that the benchmark
    // renders at.
    row->AddComponent<ui::LayoutElement>()->preferredHeight = 34;
    auto* h = row->AddComponent<ui::HorizontalLayoutGroup>();
    h->spacing = 6;
    auto* bg = ui::CreateUiObject("Bg", &ui::Rt(*row));
    // Takes the background out of the row's horizontal group, which would otherwise give it a slot
    // beside the icon. The stretch then makes it cover the row.
    bg->AddComponent<ui::LayoutElement>()->ignoreLayout = true;
    ui::Rt(*bg).Stretch();
    auto* bgImage = bg->AddComponent<ui::Image>();
    bgImage->SetSprite("panel");
    bgImage->type = ui::Image::Type::Sliced;
    auto* icon = ui::CreateUiObject("Icon", &ui::Rt(*row));
    icon->AddComponent<ui::LayoutElement>()->preferredWidth = 34;
    icon->AddComponent<ui::Image>()->SetColor({0.3f, 0.6f, 1, 1});
    auto* name = ui::CreateUiObject("Name", &ui::Rt(*row));
    // The name takes the width left over. The fixed widths (34 + 80 + 120 + 150 + 34) and five
    // gaps of 6 use 448.
    name->AddComponent<ui::LayoutElement>()->flexibleWidth = 1;
    auto* nameText = name->AddComponent<ui::Text>();
    nameText->SetText("Player <b>" + std::to_string(i) + "</b>");
    nameText->SetFontSize(24);
    auto* count = ui::CreateUiObject("Count", &ui::Rt(*row));
    count->AddComponent<ui::LayoutElement>()->preferredWidth = 80;
    // Kept so that the benchmark can change these texts later. The returned pointers own nothing
    // and are valid only while the runtime's objects live.
    counts.push_back(count->AddComponent<ui::Text>());
    counts.back()->SetText(std::to_string(i * 10));
    auto* button = ui::CreateUiObject("Button", &ui::Rt(*row));
    button->AddComponent<ui::LayoutElement>()->preferredWidth = 120;
    button->AddComponent<ui::Image>()->SetColor({0.9f, 0.5f, 0.1f, 1});
    button->AddComponent<ui::Button>();
    auto* label = ui::CreateUiObject("Label", &ui::Rt(*button));
    ui::Rt(*label).Stretch();
    label->AddComponent<ui::Text>()->SetText("Play");
    auto* bar = ui::CreateUiObject("Bar", &ui::Rt(*row));
    bar->AddComponent<ui::LayoutElement>()->preferredWidth = 150;
    bar->AddComponent<ui::Image>()->SetColor({0.1f, 0.1f, 0.1f, 1});
    auto* fill = ui::CreateUiObject("Fill", &ui::Rt(*bar));
    ui::Rt(*fill).Stretch();
    auto* fillImage = fill->AddComponent<ui::Image>();
    fillImage->type = ui::Image::Type::Filled;
    // Fill levels repeat every ten rows from 0.0 to 0.9: row 0 is empty and row 27 is at 0.7.
    fillImage->SetFillAmount((i % 10) / 10.0f);
    auto* badge = ui::CreateUiObject("Badge", &ui::Rt(*row));
    badge->AddComponent<ui::LayoutElement>()->preferredWidth = 34;
    badge->AddComponent<ui::Image>()->SetColor({1, 0.2f, 0.2f, 1});
  }
  return counts;
}

void BM_LayoutAndDrawList500Widgets(benchmark::State& state) {
  engine::Runtime rt;
  render::HeadlessRenderer renderer(rt, 1080, 1920);
  auto counts = BuildScreen(rt);
  engine::Runtime::Scope scope(rt);
  // Chooses the count to rewrite and is also its new text: with 50 counts, n = 73 puts "73" in row
  // 23.
  int n = 0;
  for (auto _ : state) {
    // A changed counter: layout runs again, as it does on a real frame.
    counts[static_cast<size_t>(n % counts.size())]->SetText(std::to_string(n));
    ui::UiSystem::Of(rt).MarkLayoutDirty();
    // Renders without stepping the runtime, so component updates stay out of this figure; the
    // window benchmark below times both.
    renderer.Render();
    benchmark::DoNotOptimize(renderer.lastDrawList().commands.size());
    ++n;
  }
  state.counters["commands"] = static_cast<double>(renderer.lastDrawList().commands.size());
}
BENCHMARK(BM_LayoutAndDrawList500Widgets)->Unit(benchmark::kMicrosecond);

void BM_WindowFrame300Sprites50Labels(benchmark::State& state) {
  engine::Runtime rt;
  // Passed to the renderer helper and read again for the label at the end, since times from a
  // window and from offscreen drawing are not comparable.
  bool window = false;
  std::unique_ptr<render::Renderer> renderer = mtd::test::WindowOrOffscreenRenderer(rt, 540, 960, window);
  engine::Runtime::Scope scope(rt);
  ui::SpriteCatalog& cat = ui::UiSystem::Of(rt).sprites();
  cat.AddSprite("unit", ui::bake::Circle(64, {0.8f, 0.3f, 0.3f, 1}, {0, 0, 0, 1}, 3));
  auto* cam = engine::GameObject::Create("Camera");
  cam->transform().SetPosition({0, 12, -10});
  cam->transform().LookAt({0, 0, 0});
  cam->AddComponent<ui::Camera>();
  std::vector<engine::GameObject*> units;
  for (int i = 0; i < 300; ++i) {
    auto* g = engine::GameObject::Create("Unit");
    // A grid of 20 columns and 15 rows on the ground plane, x from -5 to 4.5 and z from -4 to 4.4.
    // The integer division picks the row: i = 47 is column 7, row 2, at x = -1.5 and z = -2.8.
    g->transform().SetPosition({(i % 20) * 0.5f - 5, 0, (i / 20) * 0.6f - 4});
    auto* r = g->AddComponent<ui::SpriteRenderer>();
    r->sprite = "unit";
    r->size = {0.45f, 0.45f};
    // Neighbours cycle through orders 0, 1 and 2, so the sprites have to be sorted and not just
    // drawn as created.
    r->sortingOrder = i % 3;
    units.push_back(g);
  }
  auto* root = ui::CreateUiObject("Canvas");
  root->AddComponent<ui::Canvas>();
  root->AddComponent<ui::CanvasScaler>();
  std::vector<ui::Text*> labels;
  for (int i = 0; i < 50; ++i) {
    auto* l = ui::CreateUiObject("Label", &ui::Rt(*root));
    ui::Rt(*l).SetSizeDelta({200, 50});
    // Five columns 200 apart, equal to the label width, and ten rows 120 apart: x runs from -400
    // to 400 and y from -500 to 580.
    ui::Rt(*l).SetAnchoredPosition({(i % 5) * 200.0f - 400, (i / 5) * 120.0f - 500});
    labels.push_back(l->AddComponent<ui::Text>());
    labels.back()->SetText("Lv " + std::to_string(i));
  }
  int frame = 0;
  for (auto _ : state) {
    // Units move and a few labels change every frame.
    for (size_t i = 0; i < units.size(); ++i) {
      // Reads the position back and changes only y, which keeps each unit on its grid spot.
      // Heights cycle from 0 to 0.9, offset by index: frame 3, unit 9 gives 12 % 10 = 2, so 0.2.
      Vector3 p = units[i]->transform().position();
      p.y = 0.1f * static_cast<float>((frame + i) % 10);
      units[i]->transform().SetPosition(p);
    }
    // A window of five labels moves on by one each frame and wraps: frame 48 rewrites labels 48,
    // 49, 0, 1 and 2, all with the same text "Lv 48".
    for (int k = 0; k < 5; ++k) labels[static_cast<size_t>((frame + k) % 50)]->SetText("Lv " + std::to_string(frame % 100));
    rt.Step(1.0f / 60.0f);
    renderer->Render();
    ++frame;
  }
  state.SetLabel(window ? "window" : "offscreen");
  // As a rate, the iteration count is divided by the elapsed time, which gives frames a second.
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// Uses wall-clock time, because a frame may wait on the display or the graphics driver, and CPU
// time would leave that wait out and overstate the frame rate.
BENCHMARK(BM_WindowFrame300Sprites50Labels)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
