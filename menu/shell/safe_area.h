// Safe-area fitting: phones have notches at the top and home indicators at
// the bottom. `SafeAreaManager` measures once, when it is created, how much
// of the screen's top and bottom lies outside the safe area (in canvas
// units of a menu-scaled canvas), insets its own full-screen holder by that
// much, classifies the device, and fits the panels that ask when they start:
// a panel sliding up from the bottom, one hanging from the top, one
// stretched over the screen. One persistent instance, made at start-up.
//
// Left and right insets of the safe area are not applied; a rotation or a
// changed safe area later is not followed.
#pragma once

#include <cstdint>

#include "core/singleton.h"

namespace platform::engine {
class Runtime;
}
namespace platform::ui {
class RectTransform;
}

namespace menu::shell {

class SafeAreaManager final : public core::GenericSingletonClass<SafeAreaManager> {
 public:
  enum class ENUM_Device_Type : int32_t { Tablet = 0, Phone = 1, Desktop = 2 };
  // The extra height a bottom slide-in panel leaves free above it.
  static constexpr float kSliderPanelGap = 157;

  // Makes the manager with its canvas and holder, measured at once.
  static SafeAreaManager* Create(platform::engine::Runtime& runtime);

  float TOP_CUT = 0, BOTTOM_CUT = 0;
  bool isSafeAreaRequired = false;
  // No bottom cut: the switch bar and the battle page's play buttons move.
  bool isSwitchPanelCutRequired = false;
  ENUM_Device_Type deviceType = ENUM_Device_Type::Phone;

  void GetDeviceType();
  void CalculateSafeArea();
  float DeviceDiagonalSizeInInches() const;

  // Bottom-centred at its current size; with `setSafeArea` lower by the top
  // cut (when a safe area is needed) and by kSliderPanelGap.
  void SetSliderPanelSafeArea(platform::ui::RectTransform& panelRect, bool setSafeArea) const;
  // Top-centred at its current size; with `setSafeArea` on a cut screen
  // taller by the top cut and placed fully above its parent's top edge.
  void SetTopSliderPanelSafeArea(platform::ui::RectTransform& panelRect, bool setSafeArea) const;
  // Fills its parent less the two cuts.
  void SetStrecthPanelSafeArea(platform::ui::RectTransform& panelRect) const;

  platform::ui::RectTransform& holder() const { return *holder_; }

 protected:
  void Awake() override;

 private:
  platform::ui::RectTransform* holder_ = nullptr;
};

// The device class of a screen of that many pixels at `dpi`: 6.5 inches or
// less is a phone; larger ones are tablets below a whole-number aspect of 2.
SafeAreaManager::ENUM_Device_Type DeviceTypeFor(int width, int height, float dpi);

}  // namespace menu::shell
