// What the pass screens share around their scrolling road: the road's masked
// viewport, its content column with the stage shine, the progress bar and
// its fill, the centre point and culling edges, snapping a row onto the
// centre, and the top and bottom bars' common part. The rows themselves and
// what else sits on the road or the bars stay each screen's own.
//
// Object names under "<panel>/Road": "Viewport/Content" (with "StageShine",
// "RoadBar", "SliderBottom/SliderFill"), "CenterPoint", "UpperThreshold",
// "LowerThreshold". Under "<panel>/TopPanel": "TopPanelBackground",
// "InnerBanner", "NameText", "ExpirationDateText", "SliderBackground" (with
// "Fill", "SliderText"), "LevelText", "CloseButton". Under
// "<panel>/BottomPanel": "Back".
#pragma once

#include <cstdint>
#include <functional>

#include "platform/base/math.h"
#include "platform/engine/ref.h"
#include "platform/tween/tween.h"

namespace platform::engine {
class Behaviour;
class GameObject;
}  // namespace platform::engine
namespace platform::ui {
class Button;
class Canvas;
class Image;
class RectTransform;
class ScrollRect;
class Slider;
class Text;
}  // namespace platform::ui

namespace menu::progression {

// The road's colours and where the fill starts on the content.
struct PassRoadLook {
  platform::Color viewport, stageShine, bar, fill;
  float sliderBottomY = 0;
};

struct PassRoad {
  platform::engine::GameObject* road = nullptr;
  platform::ui::Canvas* canvas = nullptr;
  platform::ui::RectTransform* content = nullptr;
  platform::ui::ScrollRect* scrollRect = nullptr;
  platform::ui::RectTransform *stageShineParent = nullptr, *sliderBottom = nullptr;
  platform::ui::Image* sliderFill = nullptr;
};

// "Road" under `panel`, between the bottom and top bars, down to "SliderFill".
PassRoad BuildPassRoad(platform::ui::RectTransform& panel, const PassRoadLook& look);

struct PassRoadEdges {
  platform::ui::RectTransform *centerPoint = nullptr, *upperThreshold = nullptr, *lowerThreshold = nullptr;
};

// The centre point and, a row's height beyond the road's top and bottom, the
// edges past which rows switch their canvas off.
PassRoadEdges BuildPassRoadEdges(platform::ui::RectTransform& road);

// Row `index` of the road, bottom-anchored on the content above `rowsBottom`, hidden.
void PlacePassRow(platform::ui::RectTransform& row, int32_t index, float rowsBottom);

// The top bar's colours.
struct PassTopLook {
  platform::Color background, innerBanner, sliderBackground, fill;
};

struct PassTop {
  platform::ui::RectTransform* rect = nullptr;
  platform::ui::Canvas* canvas = nullptr;
  platform::ui::Image *background = nullptr, *innerBanner = nullptr, *sliderBackground = nullptr;
  platform::ui::Text *nameText = nullptr, *expirationDateText = nullptr, *sliderText = nullptr, *levelText = nullptr;
  platform::ui::Slider* tokenSlider = nullptr;
  platform::ui::Button* closeButton = nullptr;
};
// Anchors the top bar's parts (all but its background) at its top edge, so
// each stands its offset below that edge, inside the bar; a screen calls it
// once it has added its own parts to the bar.
void AnchorPassTop(const PassTop& top);

// "TopPanel" across the top of `panel`, down to "CloseButton"; the token
// slider is for show only.
PassTop BuildPassTop(platform::ui::RectTransform& panel, const PassTopLook& look);

struct PassBottom {
  platform::engine::GameObject* bar = nullptr;
  platform::ui::RectTransform* rect = nullptr;
  platform::ui::Canvas* canvas = nullptr;
};

// "BottomPanel" across the bottom of `panel` with its "Back" in `back`.
PassBottom BuildPassBottom(platform::ui::RectTransform& panel, platform::Color back);

struct PassSnap {
  float duration = 0, delay = 0;
  platform::tween::Ease ease{};
  // Added to the target after a delay.
  float extraOffset = 0;
  std::function<void()> onComplete;
  // The delay runs on the unscaled clock.
  bool unscaledDelay = false;
};

// Tweens `content` so that `row` sits on `centre`. Without a delay it moves at
// once with no elasticity; with one, the screen is not interactable until the
// move ends (`setInteractable`), and `onComplete` follows. The tweens land in
// `snap` and `snapDelay` (killed first), which belong to `owner`: nothing runs
// once the owner is gone.
void SnapPassRow(platform::engine::Ref<platform::engine::Behaviour> owner, platform::ui::ScrollRect& scrollRect,
                 platform::ui::RectTransform& content, platform::ui::RectTransform& row,
                 platform::ui::RectTransform& centre, platform::tween::Tween& snap, platform::tween::Tween& snapDelay,
                 PassSnap how, std::function<void(bool)> setInteractable);

}  // namespace menu::progression
