/*
 * Turns a failure into a relog, either at once or after a tap on the popup. Both predefined paths
 * call the target's FirstPartBeforeRelog first, and SecondPartBeforeRelog then picks the relog
 * call for the requested action. `shown_` and `relogging` hold back further predefined requests,
 * and Clear resets both.
 */
#include "client/error_handler.h"

#include <stdexcept>
#include <utility>

namespace client {

std::string ErrorMessage(core::ErrorTypes errorType) {
  switch (errorType) {
    case core::ErrorTypes::ConnectionError:
      return "Unable to connect to the server. Please check your internet connection and click to relog.";
    case core::ErrorTypes::DataError:
      return "Your data is not sync and currently being processed. Please click to relog.";
    case core::ErrorTypes::AuthVersionCheck:
      return "Your user authentication can not be reviewed. Please click to relog.";
  }
  throw std::out_of_range("errorType");
}

void ErrorHandler::OpenErrorPopUpWithPredefinedAction(core::ErrorTypes errorType, core::PredefinedActionTypes action,
                                                      bool loadFromStart, bool clearAll) {
  if (shown_ || !target_ || relogging) return;
  if (errorType == core::ErrorTypes::DataError) {
    // Set before the target is called, so a failure reported through this method from inside these
    // steps is dropped. It stays set after the return, until Clear or an outside write.
    relogging = true;
    target_->FirstPartBeforeRelog();
    SecondPartBeforeRelog(action, loadFromStart, clearAll);
    return;
  }
  OpenErrorPopUp(errorType, [this, action, loadFromStart, clearAll] {
    SecondPartBeforeRelog(action, loadFromStart, clearAll);
  });
}

void ErrorHandler::OpenErrorPopUp(core::ErrorTypes errorType, std::function<void()> customAction) {
  if (shown_ || !target_) return;
  std::string message = ErrorMessage(errorType);  // before any state changes: a bad kind leaves the popup closed
  clickable_ = true;
  target_->FirstPartBeforeRelog();
  onClick_ = std::move(customAction);
  contentText_ = std::move(message);
  buttonText_ = "RESTART";
  shown_ = true;
}

void ErrorHandler::Tap() {
  if (!shown_ || !clickable_) return;
  clickable_ = false;  // a second tap does nothing
  // The action leaves the member and the popup counts as closed before the action runs, so the
  // action can open a new popup. With `shown_` still true, OpenErrorPopUp would drop it.
  auto action = std::exchange(onClick_, nullptr);
  shown_ = false;
  if (action) action();
}

void ErrorHandler::Clear() {
  relogging = false;
  CloseErrorPopUp();
}

void ErrorHandler::SecondPartBeforeRelog(core::PredefinedActionTypes action, bool loadFromStart, bool clearAll) {
  if (!target_) return;
  switch (action) {
    // `loadFromStart` and `clearAll` matter just for Relog; the other two cases differ in the
    // error flag alone.
    case core::PredefinedActionTypes::ErrorRelog: target_->RelogWithErrorType(true); break;
    case core::PredefinedActionTypes::InternetConnectionLostRelog: target_->RelogWithErrorType(false); break;
    case core::PredefinedActionTypes::Relog: target_->RelogUser(loadFromStart, clearAll, false); break;
  }
}

}  // namespace client
