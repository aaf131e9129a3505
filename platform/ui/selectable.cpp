/*
 * Pointer and selection events only set flags; currentState ranks these into one state, and
 * ApplyState shows it on the target graphic when it differs from the one shown last. Button runs
 * the base handler first and then raises its own events if it is interactable.
 */
#include "platform/ui/selectable.h"

#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"

namespace platform::ui {

void Selectable::SetInteractable(bool on) {
  interactable_ = on;
  ApplyState();
}

bool Selectable::IsInteractable() const { return interactable_ && GroupStateOf(gameObject()).interactable; }

// The order of the tests is the priority. A held widget whose pointer slides off is no longer
// Pressed, and a selected one under the pointer shows Selected, not Highlighted.
Selectable::State Selectable::currentState() const {
  if (!IsInteractable()) return State::Disabled;
  if (pointerDown_ && pointerInside_) return State::Pressed;
  if (selected_) return State::Selected;
  if (pointerInside_) return State::Highlighted;
  return State::Normal;
}

void Selectable::Select() {
  if (auto* es = EventSystem::Find(runtime())) es->SetSelectedGameObject(&gameObject());
}

void Selectable::OnPointerDown(PointerEventData&) {
  if (!IsInteractable()) return;
  pointerDown_ = true;
  Select();
  ApplyState();
}
void Selectable::OnPointerUp(PointerEventData&) {
  // Cleared even when not interactable, so a widget disabled while held does not come back as
  // Pressed.
  pointerDown_ = false;
  ApplyState();
}
void Selectable::OnPointerEnter(PointerEventData&) {
  pointerInside_ = true;
  ApplyState();
}
void Selectable::OnPointerExit(PointerEventData&) {
  pointerInside_ = false;
  ApplyState();
}
void Selectable::OnSelect(BaseEventData&) {
  selected_ = true;
  ApplyState();
}
void Selectable::OnDeselect(BaseEventData&) {
  selected_ = false;
  ApplyState();
}

void Selectable::Awake() {
  if (!targetGraphic) targetGraphic = gameObject().GetComponent<Graphic>();
}
void Selectable::OnEnable() { ApplyState(); }
void Selectable::OnDisable() {
  // Drops the pointer flags so that a hover or press does not survive until the next enable.
  pointerDown_ = pointerInside_ = false;
  ApplyState();
}
// Canvas groups can change interactability without telling us.
void Selectable::LateUpdate() { ApplyState(); }

void Selectable::ApplyState() {
  State s = currentState();
  // LateUpdate calls this every frame, so an unchanged state must cost little. shownOnce_ forces
  // the first pass through even if shown_ already matches.
  if (shownOnce_ && s == shown_) return;
  Graphic* g = targetGraphic.get();
  // Returns before shown_ is recorded, so the state is applied once a graphic is there.
  if (!g) return;
  shown_ = s;
  shownOnce_ = true;
  if (transition == Transition::ColorTint) {
    // Indexed by the State value, so the order must match that enum.
    const Color c[] = {colors.normalColor, colors.highlightedColor, colors.pressedColor, colors.selectedColor,
                       colors.disabledColor};
    Color tint = c[static_cast<int>(s)];
    g->SetTint(tint);
  } else if (transition == Transition::SpriteSwap) {
    auto* img = dynamic_cast<Image*>(g);
    if (!img) return;
    // Taken once, before the first swap overwrites it; a sprite set on the image later is replaced
    // at the next state change.
    if (!normalSpriteKnown_) {
      normalSprite_ = img->sprite();
      normalSpriteKnown_ = true;
    }
    const std::string* swap = nullptr;
    if (s == State::Highlighted) swap = &spriteState.highlightedSprite;
    if (s == State::Pressed) swap = &spriteState.pressedSprite;
    if (s == State::Selected) swap = &spriteState.selectedSprite;
    if (s == State::Disabled) swap = &spriteState.disabledSprite;
    // A state without a sprite of its own falls back to the normal one.
    img->SetSprite(swap && !swap->empty() ? *swap : normalSprite_);
  }
}

void Button::OnPointerClick(PointerEventData&) {
  if (isActiveAndEnabled() && IsInteractable()) onClick.Invoke();
}
void Button::OnPointerDown(PointerEventData& data) {
  Selectable::OnPointerDown(data);
  if (IsInteractable()) onPress.Invoke();
}
void Button::OnPointerUp(PointerEventData& data) {
  Selectable::OnPointerUp(data);
  if (IsInteractable()) onRelease.Invoke();
}
// Raises the click alone, with no press or release event and no change of state.
void Button::Press() {
  if (isActiveAndEnabled() && IsInteractable()) onClick.Invoke();
}

}  // namespace platform::ui
