// The menu's shop page connected to the shell: the tiles, the purchase
// confirmation and the roulette's spin screen as the shop manager's views,
// and the promotions' shop items, popup, carousel and side icons as the
// promotion manager's views.
#pragma once

#include "client/client_screens.h"

#include <functional>
#include <string>

namespace client {
class ConnectionManager;
}
namespace menu::shell {
class UIManager;
}
namespace platform::engine {
class Runtime;
}

namespace apps::client {

// After the menu's economy is built (meta::economy::BuildMenuEconomy).
void BuildShop(platform::engine::Runtime& runtime, std::function<::client::ConnectionManager*()> flow,
               menu::shell::UIManager& shell);

// The autoplay's once-per-run visit of the shop page: its tiles and
// promotions read, the cheapest gold pack the player's gems cover bought
// through its confirmation (and the first deal the player can pay for),
// back to the battle page. Frame() is true while the visit takes the frame.
//
// The page's picture taken while a queued popup covers it (the themed
// event's started popup waits for the themed visit's "Go!") is taken again
// by PictureFrame() once the visit is over and no queued popup covers the
// screens: the shop tab opened, pictured once the strip has settled and left
// for the battle page, with no visit step of its own (the journey calls it
// only with --shots). True while it takes the frame.
class ShopPageVisitor {
 public:
  bool Frame(const std::function<void(const std::string&)>& step,
             const std::function<void(const std::string&)>& shot);
  bool PictureFrame(const std::function<void(const std::string&)>& shot);
  bool done() const { return state_ == State::Seen; }

 private:
  enum class State { NotSeen, Opening, Pack, Confirm, Buying, DealScroll, Deal, DealBuying, RouletteScroll, RouletteInfo, Seen };
  enum class Picture { None, Owed, Opening, Taken };
  // The frames of the visit's stretches, a few states each.
  bool OpenFrame(const std::function<void(const std::string&)>& step,
                 const std::function<void(const std::string&)>& shot);
  bool DealFrame(const std::function<void(const std::string&)>& step,
                 const std::function<void(const std::string&)>& shot);
  bool Back();
  State state_ = State::NotSeen;
  Picture picture_ = Picture::None;
  int pack_ = -1, deal_ = -1, drags_ = 0;
  bool dragged_ = false;
  ::client::StepClock clock_, pictureClock_;
  int64_t gemsBefore_ = 0, goldBefore_ = 0;
  std::string confirmText_;
};

// The promotion popup shown: "\"title\", value V, carousel N items".
std::string PromotionPopupText();

}  // namespace apps::client
