// The player's place on the career road as the player model keeps it: the
// stage, the quest on it and that quest's progress, and the current quest's
// record (null when there is none). The career manager reads and writes it
// through its context; the menu's builder gives it the player model's.
#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

namespace core {

struct CareerPosition {
  int32_t stage = 0, quest = 0, progress = 0;
};

class CareerRecord {
 public:
  virtual ~CareerRecord() = default;
  virtual CareerPosition careerPosition() const = 0;
  virtual void SetCareerPosition(const CareerPosition& position) = 0;
  virtual const nlohmann::json& cachedCareerQuest() const = 0;
  virtual void SetCachedCareerQuest(nlohmann::json record) = 0;
};

}  // namespace core
