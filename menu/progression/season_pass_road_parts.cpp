/*
 * Builds the fixed parts of a scrolling reward road (masked viewport, content column, top and
 * bottom bars) and moves the content so that a chosen row lands on the centre point. The build
 * functions create objects under the caller's panel and hand back plain pointers for the screen to
 * keep. The road's insets and the bars' heights share the same numbers, and PlacePassRow counts
 * from the bottom edge that BuildPassRoad gives the content. SnapPassRow reads the viewport
 * through the scroll rect, so it needs one wired up as BuildPassRoad leaves it.
 */
#include "menu/progression/season_pass_road_parts.h"

#include <utility>

#include "menu/progression/season_pass_parts.h"
#include "menu/progression/season_pass_ui_item.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_tweens.h"
#include "platform/ui/widgets.h"

namespace menu::progression {

namespace ui = platform::ui;
using namespace parts;
using platform::Vector2;

PassRoad BuildPassRoad(ui::RectTransform& panel, const PassRoadLook& look) {
  PassRoad r;
  r.road = Obj("Road", panel, {0, 0});
  // The insets 240 and 520 match the heights BuildPassBottom and BuildPassTop give their bars, so
  // a change to either bar has to be made here too.
  ui::Rt(*r.road).Stretch(0, 240, 0, 520);
  r.canvas = r.road->AddComponent<ui::Canvas>();
  auto* viewportImage = Img("Viewport", ui::Rt(*r.road), {0, 0}, {}, look.viewport, true);
  auto& viewport = viewportImage->rectTransform();
  viewport.Stretch();
  viewportImage->gameObject().AddComponent<ui::Mask>()->showMaskGraphic = true;
  r.content = &ui::Rt(*Obj("Content", viewport, {SeasonPassUIItem::kWidth, 0}));
  // Anchor and pivot both sit at the bottom centre, so the column grows upward when its height is
  // set and the first row stays at the foot.
  r.content->SetAnchors({0.5f, 0}, {0.5f, 0});
  r.content->SetPivot({0.5f, 0});
  r.scrollRect = r.road->AddComponent<ui::ScrollRect>();
  r.scrollRect->content = r.content;
  r.scrollRect->viewport = &viewport;
  r.scrollRect->horizontal = false;

  // Created before the bar, so it is drawn behind it. SeasonPassUIItem::SetCurrentStageGlowActive
  // resizes its first child, so "Inner" has to stay child 0.
  r.stageShineParent = &Img("StageShine", *r.content, {1500, 240}, {}, look.stageShine)->rectTransform();
  Obj("Inner", *r.stageShineParent, {1500, 240});
  r.stageShineParent->gameObject().SetActive(false);
  // The zero height is relative to anchors at the content's bottom and top, so the bar follows the
  // content's full height.
  Img("RoadBar", *r.content, {2 * SeasonPassUIItem::SLIDER_HALF_WIDTH, 0}, {}, look.bar)
      ->rectTransform()
      .SetAnchors({0.5f, 0}, {0.5f, 1});
  r.sliderBottom = &ui::Rt(*Obj("SliderBottom", *r.content, {0, 0}, {0, look.sliderBottomY}));
  r.sliderBottom->SetAnchors({0.5f, 0}, {0.5f, 0});
  r.sliderFill = Img("SliderFill", *r.sliderBottom, {2 * SeasonPassUIItem::SLIDER_HALF_WIDTH, 0}, {}, look.fill);
  return r;
}

PassRoadEdges BuildPassRoadEdges(ui::RectTransform& road) {
  PassRoadEdges e;
  e.centerPoint = &ui::Rt(*Obj("CenterPoint", road, {0, 0}));
  e.upperThreshold = &ui::Rt(*Obj("UpperThreshold", road, {0, 0}));
  e.upperThreshold->SetAnchors({0.5f, 1}, {0.5f, 1});
  // SeasonPassPanel::CullRows compares a row's origin with these edges, not its outline. The full
  // row height of margin keeps a row drawn while part of it can still be in view.
  e.upperThreshold->SetAnchoredPosition({0, SeasonPassUIItem::kHeight});
  e.lowerThreshold = &ui::Rt(*Obj("LowerThreshold", road, {0, 0}));
  e.lowerThreshold->SetAnchors({0.5f, 0}, {0.5f, 0});
  e.lowerThreshold->SetAnchoredPosition({0, -SeasonPassUIItem::kHeight});
  return e;
}

PassTop BuildPassTop(ui::RectTransform& panel, const PassTopLook& look) {
  PassTop t;
  auto* top = Obj("TopPanel", panel, {0, 520});
  auto& rt = ui::Rt(*top);
  t.rect = &rt;
  rt.SetAnchors({0, 1}, {1, 1});
  rt.SetPivot({0.5f, 1});
  rt.SetSizeDelta({0, 520});
  t.canvas = top->AddComponent<ui::Canvas>();
  t.background = Img("TopPanelBackground", rt, {0, 0}, {}, look.background);
  t.background->rectTransform().Stretch();
  t.innerBanner = Img("InnerBanner", rt, {1000, 180}, {0, -110}, look.innerBanner);
  t.nameText = Txt("NameText", rt, "", 60, {800, 90}, {0, -80});
  t.expirationDateText = Txt("ExpirationDateText", rt, "", 40, {500, 60}, {0, -160});
  t.sliderBackground = Img("SliderBackground", rt, {700, 60}, {40, -280}, look.sliderBackground);
  auto* sliderObject = &t.sliderBackground->gameObject();
  auto* fill = Img("Fill", ui::Rt(*sliderObject), {0, 0}, {}, look.fill);
  fill->rectTransform().Stretch();
  t.tokenSlider = sliderObject->AddComponent<ui::Slider>();
  t.tokenSlider->SetInteractable(false);
  t.tokenSlider->fillRect = &fill->rectTransform();
  t.sliderText = Txt("SliderText", ui::Rt(*sliderObject), "", 36, {700, 60});
  t.levelText = Txt("LevelText", rt, "", 56, {120, 120}, {-380, -280});
  t.closeButton = Btn("CloseButton", rt, {110, 110}, {470, -70}, {0.85f, 0.25f, 0.25f, 1}, "X");
  return t;
}

void AnchorPassTop(const PassTop& top) {
  auto& t = top.rect->gameObject().transform();
  for (int i = 0; i < t.childCount(); ++i) {
    auto& child = t.GetChild(i)->gameObject();
    // The background is stretched over the whole bar, and point anchors would end that. Only
    // direct children are re-anchored, so the slider's fill and text keep their place inside it.
    if (&child != &top.background->gameObject()) ui::Rt(child).SetAnchors({0.5f, 1}, {0.5f, 1});
  }
}

PassBottom BuildPassBottom(ui::RectTransform& panel, platform::Color back) {
  PassBottom b;
  b.bar = Obj("BottomPanel", panel, {0, 240});
  b.rect = &ui::Rt(*b.bar);
  b.rect->SetAnchors({0, 0}, {1, 0});
  b.rect->SetPivot({0.5f, 0});
  b.rect->SetSizeDelta({0, 240});
  b.canvas = b.bar->AddComponent<ui::Canvas>();
  Img("Back", *b.rect, {0, 0}, {}, back)->rectTransform().Stretch();
  return b;
}

void PlacePassRow(ui::RectTransform& row, int32_t index, float rowsBottom) {
  row.SetAnchors({0.5f, 0}, {0.5f, 0});
  // The half puts the row's middle in its slot: with rowsBottom 100 and a row height of 200, row 0
  // sits at 200 and row 2 at 600.
  row.SetAnchoredPosition({0, rowsBottom + SeasonPassUIItem::kHeight * (static_cast<float>(index) + 0.5f)});
  row.gameObject().SetActive(false);
}

void SnapPassRow(platform::engine::Ref<platform::engine::Behaviour> owner, ui::ScrollRect& scrollRect,
                 ui::RectTransform& content, ui::RectTransform& row, ui::RectTransform& centre,
                 platform::tween::Tween& snap, platform::tween::Tween& snapDelay, PassSnap how,
                 std::function<void(bool)> setInteractable) {
  auto& viewport = *scrollRect.viewport;
  // The row's distance from the centre point, in the content's parent space.
  const float distance = viewport.ScreenToLocal(row.LocalToScreenPoint({0, 0})).y -
                         viewport.ScreenToLocal(centre.LocalToScreenPoint({0, 0})).y;
  // Both handles are killed, so an earlier snap still waiting out its delay cannot start on top of
  // this one.
  snap.Kill();
  snapDelay.Kill();
  // Every pointer below belongs to the owner: each step checks it is alive.
  auto* contentRt = &content;
  auto* scroll = &scrollRect;
  auto* snapHandle = &snap;
  auto move = [owner, contentRt, snapHandle, distance, duration = how.duration, ease = how.ease](
                  float offset, std::function<void()> done) {
    if (!owner) return;
    // With the content at y -300 and the row 150 above the centre, the target is -450: the content
    // drops by 150 and takes the row with it. The distance was measured at the call, but the
    // content's position is read when the move starts.
    const float target = contentRt->anchoredPosition().y - distance + offset;
    // Tweened on the content itself, so the tween dies with it.
    *snapHandle = ui::TweenAnchorPos(*contentRt, {contentRt->anchoredPosition().x, target}, duration)
                      .SetEase(ease)
                      .OnComplete(std::move(done));
  };
  if (how.delay != 0) {
    scrollRect.elasticity = 0.3f;
    setInteractable(false);
    snapDelay = Tweens()
                    .DelayedCall(how.delay,
                                 [owner, scroll, move, extraOffset = how.extraOffset,
                                  onComplete = std::move(how.onComplete), setInteractable] {
                                   move(extraOffset, [owner, scroll, onComplete, setInteractable] {
                                     if (!owner) return;
                                     setInteractable(true);
                                     scroll->elasticity = 0.1f;
                                     // Runs last, so a callback that starts another snap can set
                                     // elasticity and interactability without this step
                                     // overwriting them.
                                     if (onComplete) onComplete();
                                   });
                                 })
                    .SetUnscaled(how.unscaledDelay);
    return;
  }
  // This path passes no extra offset and does not call onComplete; it just restores the elasticity
  // at the end.
  scrollRect.elasticity = 0;
  move(0, [owner, scroll] {
    if (owner) scroll->elasticity = 0.1f;
  });
}

}  // namespace menu::progression
