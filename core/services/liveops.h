// What the foundation needs of the live-operations subsystem: the season pass.
// Implemented by meta/liveops (SeasonPassManager).
#pragma once

#include <cstdint>
#include <vector>

namespace core {

class SeasonPassServices {
 public:
  virtual ~SeasonPassServices() = default;
  virtual void SetToken(int32_t amount) = 0;
  virtual void SetUserIsPremium(bool isPremium) = 0;
  virtual void InitializeSeasonPassData(int32_t tokens, const std::vector<bool>& freeSeasonPassStates,
                                        const std::vector<bool>& premiumSeasonPassStates) = 0;
};

}  // namespace core
