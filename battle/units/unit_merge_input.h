// The player's drag-and-drop merge on the client: touch one of the own units,
// drag it, release it over another. A drop over nothing, or over a unit the
// dragged one cannot merge with, puts it back and sends nothing; a valid drop
// asks the match to merge once. A touch on an opponent's unit opens its
// information. Drawing is the screen's: the logic reaches it, the physics
// rays and the match through MergeInputPort.
#pragma once

#include <array>

#include "platform/base/math.h"

namespace battle::units {

class Unit;

// Physics layers of the units: own (layer 3) and opponent's (layer 12).
inline constexpr int USER_LAYER_MASK = 8;
inline constexpr int OPPONENT_LAYER_MASK = 4096;

class MergeInputPort {
 public:
  virtual ~MergeInputPort() = default;
  // The unit hit by a ray from the camera through the touch point (1000 units).
  virtual Unit* RaycastFromCamera(platform::Vector2 touch, int layerMask) { return nullptr; }
  // The unit hit by a ray straight down from `origin` (1000 units).
  virtual Unit* RaycastDown(platform::Vector3 origin, int layerMask) { return nullptr; }
  // The touch on the camera's near plane in world space.
  virtual platform::Vector3 TouchToWorld(platform::Vector2 touch) { return {}; }

  virtual bool HasMatchManager() const { return true; }
  virtual bool IsPlaying() const { return true; }
  virtual void MergeUnits(Unit& dragged, Unit& target, int userIndex) {}
  virtual void ShowMergeableUnits(Unit& dragged, int userIndex) {}
  virtual void SetMergeableColor(Unit& unit, Unit& dragged, int userIndex) {}
  virtual void ActivateAllUnits(int userIndex) {}
  // The opponent's card level of a kind plus the kind's starting rank.
  virtual int OpponentUnitLevel(int unitIndex) const { return 1; }
  virtual void OpenUnitTooltip(Unit& unit, int level) {}
  virtual void CloseCoopAfkWarning() {}
  virtual void PlayPickupSound() {}

  // Tutorial and debug switches.
  virtual bool IsBattleTutorial() const { return false; }
  virtual bool TutorialMergeEnabled() const { return false; }
  virtual bool IsFirstTutorialMatch() const { return false; }
  // The first of the tutorial's units to merge; null when the list is empty.
  virtual Unit* FirstTutorialUnit() const { return nullptr; }
  virtual bool BothSidesDebug() const { return false; }
};

enum class TouchPhase { None, Began, Held, Ended };

class UnitMerge {
 public:
  static constexpr float Y_OFFSET = 3.0f;
  static constexpr float Z_OFFSET = 0.7f;

  explicit UnitMerge(MergeInputPort& port) : port_(port) {}

  // One input frame with the primary touch.
  void Frame(TouchPhase phase, platform::Vector2 touch);
  void ClearAllDragEnd();
  void CheckMergeableOnUnitChange(Unit& unit);

  bool isUnitSelected() const { return isUnitSelected_; }
  Unit* draggedUnit() const { return draggedUnit_; }
  int selectedUnitUserIndex() const { return selectedUnitUserIndex_; }
  // Where the dragged unit's graphics stand (its slot when not lifted).
  platform::Vector3 visualsPosition() const { return visuals_; }

  // A unit that can be picked or kept in hand: active, not paused, not in a
  // merge under way, not empty.
  static bool CanBeDragged(const Unit& unit);

 private:
  void TryOpponentTooltip(platform::Vector2 touch);
  void PickUp(platform::Vector2 touch);
  void Drag(platform::Vector2 touch);
  void Drop();
  void ReturnVisuals();
  void EndDrag();

  MergeInputPort& port_;
  Unit* draggedUnit_ = nullptr;
  platform::Vector3 initPos;
  platform::Vector3 visuals_;
  float yPos = -0.1f;
  bool isUnitSelected_ = false;
  int selectedUnitUserIndex_ = 0;
};

// A unit's merge level as up to six marks in a row whose local x depends on
// how many show.
class UnitMergeUI {
 public:
  static constexpr std::array<float, 6> levelTransformArray{0.5f, 0.38f, 0.27f, 0.15f, 0.003f, -0.0098f};

  void UpdateMergeLevel(int mergeLevel);
  const std::array<bool, 6>& shownMarks() const { return shown_; }
  float rowX() const { return rowX_; }

 private:
  std::array<bool, 6> shown_{};
  float rowX_ = levelTransformArray[0];
  int oldMergeLevel = -1;
};

}  // namespace battle::units
