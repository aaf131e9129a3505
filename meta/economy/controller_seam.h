// ControllerSeam: what the meta-game's managers read of the live flow controller
// (the client's ConnectionManager implements it): its backend actions, its
// content hub, the lobby tables it applied, and its error popup for an
// answer a manager cannot use. A manager holds a FlowSource and asks it for
// the controller each time: a relog replaces the controller, and between a
// restart's two controllers the source answers null.
#pragma once

#include <functional>

#include "core/services/backend_hooks.h"

namespace backend::actions {
class MenuActions;
}
namespace backend::lobby {
class ResourceManager;
struct LobbyTables;
}  // namespace backend::lobby

namespace meta::economy {

class ControllerSeam {
 public:
  virtual ~ControllerSeam() = default;
  virtual backend::actions::MenuActions& actions() = 0;
  virtual backend::lobby::ResourceManager& resources() = 0;
  virtual const backend::lobby::LobbyTables& lobbyTables() const = 0;
  // The error popup; ignored while one is open or a relog runs.
  virtual void OpenErrorPopUpWithPredefinedAction(core::ErrorTypes errorType, core::PredefinedActionTypes action,
                                                  bool loadFromStart, bool clearAll) = 0;
};

// The live controller; null between a restart's two controllers.
using FlowSource = std::function<ControllerSeam*()>;

}  // namespace meta::economy
