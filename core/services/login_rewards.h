// What the foundation needs of the login-reward features: their refresh at
// the game-day turn. Implemented by menu/economy (SevenDayLoginManager,
// DailyLoginManager, ZeroToHeroManager); each is a child of EventManager.
#pragma once

namespace core {

class SevenDayLoginRefresh {
 public:
  virtual ~SevenDayLoginRefresh() = default;
  virtual void HandleSevenDayLoginRefresh() = 0;
};

class DailyLoginRefresh {
 public:
  virtual ~DailyLoginRefresh() = default;
  virtual void HandleDailyLoginRefresh() = 0;
};

class ZeroToHeroRefresh {
 public:
  virtual ~ZeroToHeroRefresh() = default;
  virtual void HandleZeroToHeroRefresh() = 0;
};

}  // namespace core
