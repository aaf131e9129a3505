/*
 * Turns the primary touch, one call per frame, into a pick-up, a drag and a drop. Frame chooses
 * the step from the touch phase and from whether a unit is held; a combination that fits no step
 * cancels the drag. PickUp records the slot position and the owner, Drag moves just the graphics
 * position, and Drop casts a ray down from there to find the target. Both a drop and a cancel
 * finish in EndDrag, so the held pointer and the selected flag are cleared together.
 */
#include "battle/units/unit_merge_input.h"

#include <algorithm>

#include "battle/units/unit.h"

namespace battle::units {

bool UnitMerge::CanBeDragged(const Unit& u) {
  return u.IsActive() && !u.IsAnimatorPaused && u.CanBeMerged && !u.IsEmptyUnit() && u.MergeLevel() >= 1;
}

void UnitMerge::Frame(TouchPhase phase, platform::Vector2 touch) {
  const bool readInput = port_.IsBattleTutorial() ? (port_.HasMatchManager() || port_.TutorialMergeEnabled())
                                                  : port_.HasMatchManager();
  if (!readInput) {
    ClearAllDragEnd();
    return;
  }
  // A Began while a unit is still held falls to the last branch, which puts that unit back; no new
  // one is picked up in that frame.
  if (phase == TouchPhase::Began && !isUnitSelected_) {
    if (!port_.BothSidesDebug()) {
      port_.CloseCoopAfkWarning();
      TryOpponentTooltip(touch);
    }
    PickUp(touch);
  } else if (phase == TouchPhase::Held && isUnitSelected_) {
    Drag(touch);
  } else if (phase == TouchPhase::Ended && isUnitSelected_) {
    Drop();
  } else {
    ClearAllDragEnd();
  }
}

void UnitMerge::TryOpponentTooltip(platform::Vector2 touch) {
  if (!port_.IsPlaying()) return;
  Unit* hit = port_.RaycastFromCamera(touch, OPPONENT_LAYER_MASK);
  if (!hit || !hit->IsActive()) return;
  port_.OpenUnitTooltip(*hit, port_.OpponentUnitLevel(hit->Index()));
}

void UnitMerge::PickUp(platform::Vector2 touch) {
  Unit* hit = port_.RaycastFromCamera(touch, USER_LAYER_MASK);
  if (!hit) return;
  if (port_.IsFirstTutorialMatch()) {
    // The tutorial leads: only the first unit it lists can be taken.
    Unit* first = port_.FirstTutorialUnit();
    if (!first || first != hit || !CanBeDragged(*hit)) return;
    selectedUnitUserIndex_ = 0;
  } else {
    if (!CanBeDragged(*hit)) return;
    selectedUnitUserIndex_ = hit->UserIndex();
  }
  draggedUnit_ = hit;
  isUnitSelected_ = true;
  port_.ShowMergeableUnits(*hit, selectedUnitUserIndex_);
  port_.PlayPickupSound();
  initPos = hit->WorldPosition();
  visuals_ = initPos;
  // The lift is fixed here and Drag ignores the touch's height: a slot at y 0.5 keeps the graphics
  // at 3.5 for the whole drag.
  yPos = initPos.y + Y_OFFSET;
}

void UnitMerge::Drag(platform::Vector2 touch) {
  if (!draggedUnit_ || !CanBeDragged(*draggedUnit_)) {
    ClearAllDragEnd();
    return;
  }
  const platform::Vector3 p = port_.TouchToWorld(touch);
  visuals_ = platform::Vector3{p.x, yPos, p.z + Z_OFFSET};
}

void UnitMerge::ReturnVisuals() { visuals_ = initPos; }

void UnitMerge::Drop() {
  if ((!port_.IsBattleTutorial() && !port_.IsPlaying()) || !draggedUnit_ || !CanBeDragged(*draggedUnit_)) {
    ClearAllDragEnd();
    return;
  }
  // Must be taken before ReturnVisuals overwrites visuals_. The ray starts at the lifted graphics,
  // not at the finger: a touch at world z 2.0 gives 2.7 through Z_OFFSET.
  const platform::Vector3 origin{visuals_.x, 3.0f, visuals_.z};
  ReturnVisuals();
  Unit* target = port_.RaycastDown(origin, selectedUnitUserIndex_ != 0 ? OPPONENT_LAYER_MASK : USER_LAYER_MASK);
  if (target && draggedUnit_->IsMergeableAnyType(*target)) {
    // Given back when the merge has been handled.
    draggedUnit_->CanBeMerged = false;
    target->CanBeMerged = false;
    port_.MergeUnits(*draggedUnit_, *target, selectedUnitUserIndex_);
  }
  EndDrag();
}

void UnitMerge::EndDrag() {
  draggedUnit_ = nullptr;
  port_.ActivateAllUnits(selectedUnitUserIndex_);
  isUnitSelected_ = false;
}

void UnitMerge::ClearAllDragEnd() {
  if (!isUnitSelected_) return;
  ReturnVisuals();
  if (draggedUnit_) draggedUnit_->CanBeMerged = true;
  EndDrag();
}

void UnitMerge::CheckMergeableOnUnitChange(Unit& unit) {
  if (!isUnitSelected_ || !draggedUnit_ || unit.UserIndex() != draggedUnit_->UserIndex()) return;
  if (&unit == draggedUnit_) {
    port_.ShowMergeableUnits(*draggedUnit_, selectedUnitUserIndex_);
  } else {
    port_.SetMergeableColor(unit, *draggedUnit_, selectedUnitUserIndex_);
  }
}

void UnitMergeUI::UpdateMergeLevel(int mergeLevel) {
  const int m = std::clamp(mergeLevel, 0, 6);
  // Compares the clamped level, so 7 after 6 changes nothing. The initial -1 lets the first call
  // through, even for level 0.
  if (m == oldMergeLevel) return;
  for (int i = 0; i < 6; ++i) shown_[static_cast<size_t>(i)] = i < m;
  // Level 3 shows marks 0 to 2 and takes entry 2, 0.27; level 0 shows none and shares entry 0 with
  // level 1.
  rowX_ = levelTransformArray[static_cast<size_t>(std::max(m, 1) - 1)];
  oldMergeLevel = m;
}

}  // namespace battle::units
