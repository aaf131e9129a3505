// The inactivity detector's settings (the lobby section "afk_detector_config").
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace battle::flow {

// The detector's settings, read from the lobby section "afk_detector_config".
struct AfkDetectorConfig {
  bool IsEnabled = false;
  bool IsEnabledOnBotMatches = false;
  // Seconds; 0 switches the summon check off.
  float NoSummonPenaltyTime = 0;
  float NoActionThreshold = 0;

  // Reads the settings from an object (anything else changes nothing). With
  // "is_enabled" false or missing only IsEnabled changes; a missing or null
  // time takes its default (15 and 60 s).
  void WriteConfig(const nlohmann::json& config);
};

}  // namespace battle::flow
