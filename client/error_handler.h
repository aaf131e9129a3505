// ErrorHandler: the client's one error popup and the gate every failure that
// needs a restart passes through. A data error restarts at once without a
// popup; the other kinds show a popup with a single "RESTART" button whose
// tap starts the recovery. While the popup shows, or while a silent restart
// runs, further requests are dropped, so recoveries never pile up.
//
// The popup's state is plain data (shown, message, caption, whether the
// button still takes a tap) for the screen to draw; Tap() is the button.
#pragma once

#include <functional>
#include <string>

#include "core/services/backend_hooks.h"

namespace client {

// What the handler's recoveries call on the flow controller.
class RelogTarget {
 public:
  virtual ~RelogTarget() = default;
  // Stops the menu timers and clears the matchmaking client before the player taps.
  virtual void FirstPartBeforeRelog() = 0;
  virtual void RelogWithErrorType(bool isError) = 0;
  virtual void RelogUser(bool loadFromStart, bool clearAll, bool fromResume) = 0;
};

class ErrorHandler {
 public:
  // `target` null: no flow controller exists and every request is dropped.
  explicit ErrorHandler(RelogTarget* target) : target_(target) {}

  void OpenErrorPopUpWithPredefinedAction(core::ErrorTypes errorType, core::PredefinedActionTypes action,
                                          bool loadFromStart, bool clearAll);
  // Throws std::out_of_range naming "errorType" for a kind outside the three.
  void OpenErrorPopUp(core::ErrorTypes errorType, std::function<void()> customAction);
  bool CheckIfErrorPopupIsActive() const { return shown_; }
  void CloseErrorPopUp() { shown_ = false; }
  void Clear();
  // The popup's button: runs the recovery once, then hides the popup.
  void Tap();

  const std::string& contentText() const { return contentText_; }
  const std::string& buttonText() const { return buttonText_; }
  bool buttonClickable() const { return clickable_; }

  bool isErrorProcessOngoing = false;
  bool relogging = false;

 private:
  void SecondPartBeforeRelog(core::PredefinedActionTypes action, bool loadFromStart, bool clearAll);

  RelogTarget* target_;
  bool shown_ = false;
  bool clickable_ = false;
  std::string contentText_, buttonText_;
  std::function<void()> onClick_;
};

// The message of each kind; throws std::out_of_range naming "errorType" otherwise.
std::string ErrorMessage(core::ErrorTypes errorType);

}  // namespace client
