// The pop-up text box of the user interface: a body with an inner text and
// an optional header, and a pointer on one side that points at the element
// it explains (its parent rectangle). It closes itself when the player taps
// elsewhere, unless its opener switched that off. BattleTooltip is the
// battle's unit and boss variant with two extra paragraphs for the
// awakening levels.
#pragma once

#include <optional>
#include <string>

#include "battle/units/unit_model.h"
#include "platform/base/math.h"
#include "platform/engine/behaviour.h"
#include "platform/ui/event_types.h"

namespace platform::engine {
class GameObject;
}
namespace platform::ui {
class Image;
class RectTransform;
class Text;
}  // namespace platform::ui

namespace battle::screen {

enum class PointerDirection { Left = 0, Top = 1, Right = 2, Bottom = 3 };
enum class PointerAlignment { Left = 0, Middle = 1, Right = 2 };

// Where the body and the pointer go for a parent of size (w, h). Empty
// body or pointer: that part keeps its place.
struct TooltipPlacement {
  platform::Vector2 pointerSize;
  std::optional<std::pair<platform::Vector2, platform::Vector2>> body;     // anchor, offset
  std::optional<std::pair<platform::Vector2, platform::Vector2>> pointer;  // anchor, offset
};
// asChild: placed by InitializeTooltipAsChild (else against the parent it
// has). Fails for an alignment outside 0 to 2; a direction above 3 places
// nothing.
struct TooltipPlacementResult {
  std::optional<TooltipPlacement> placement;
  std::string error;
};
TooltipPlacementResult PlaceTooltip(int direction, int alignment, bool asChild, bool isOnEdge, bool moveEnabled,
                                    float w, float h);

class Tooltip : public platform::engine::Behaviour,
                public platform::ui::IPointerEnterHandler,
                public platform::ui::IPointerExitHandler,
                public platform::ui::IDeselectHandler {
 public:
  static constexpr float LargeWidth = 627;
  static constexpr float PointerSpace = 29;
  static constexpr size_t kLongText = 150;

  platform::ui::RectTransform* parentRect = nullptr;
  platform::ui::RectTransform* tooltipRect = nullptr;
  platform::ui::RectTransform* pointerRect = nullptr;
  platform::ui::Text *innerText = nullptr, *headerText = nullptr;
  platform::ui::Image* pointerImage = nullptr;
  float preferredWidth = 400;
  bool pointerIsOver = false;
  bool isAutoCloseEnabled = true;

  // Builds the body, header, text and pointer on this object.
  void Build();
  void InitializeTooltipAsChild(platform::ui::RectTransform* parentObject, const std::string& text,
                                PointerDirection pointerDirection, PointerAlignment pointerAlignment,
                                const std::string& header, int preferredWidth, bool isOnEdge);
  void InitializeTooltipWithParent(const std::string& text, PointerDirection pointerDirection,
                                   PointerAlignment pointerAlignment, const std::string& header, bool moveEnabled);
  void OpenTooltip(bool autoCloseEnabled, bool playSfx);
  void OpenTooltip() { OpenTooltip(true, true); }
  void CloseTooltip();
  // With no parent the pointer is hidden; given one, nothing changes.
  void MoveAndClosePointerOnDemands(platform::ui::RectTransform* parent);
  bool isOpen() const;
  // The last placement error ("" when none).
  const std::string& lastError() const { return lastError_; }

  void OnPointerEnter(platform::ui::PointerEventData&) override;
  void OnPointerExit(platform::ui::PointerEventData&) override;
  void OnDeselect(platform::ui::BaseEventData&) override;

 protected:
  void OnEnable() override;
  void Place(PointerDirection d, PointerAlignment a, bool asChild, bool isOnEdge, bool moveEnabled);

 private:
  std::string lastError_;
};

class BattleTooltip : public Tooltip {
 public:
  platform::engine::GameObject* canvasGO = nullptr;
  platform::ui::Text *secondHeader = nullptr, *secondDescription = nullptr, *thirdHeader = nullptr,
                     *thirdDescription = nullptr;

  void BuildBattle();
  void ActiveUnitInfoCanvas(bool active);
  void InitializeUnitFields(int level, const units::UnitModel& unitModel);
  void InitializeBossFields(const std::string& bossName, const std::string& bossDescription);
  void ActivateSecondParagraph(bool isActive);
  void ActivateThirdParagraph(bool isActive);
};

}  // namespace battle::screen
