/*
 * Checks how an error request turns into a recovery, with a relog target that writes down its
 * calls instead of restarting anything. A data error goes straight to the target without a popup,
 * and further requests are then dropped until the handler is cleared. A connection error waits
 * behind a popup for a tap. The first two tests compare the recorded calls, so a repeated or
 * missing recovery shows up as a wrong list.
 */
#include "client/error_handler.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace client {
namespace {

struct RecordingTarget : RelogTarget {
  std::vector<std::string> calls;
  void FirstPartBeforeRelog() override { calls.push_back("first"); }
  void RelogWithErrorType(bool isError) override { calls.push_back(isError ? "error relog" : "connection relog"); }
  // The flags become part of the text: true, true gives "relog start clear" and true, false gives
  // "relog start". The third flag is not recorded.
  void RelogUser(bool loadFromStart, bool clearAll, bool) override {
    calls.push_back(std::string("relog ") + (loadFromStart ? "start" : "-") + (clearAll ? " clear" : ""));
  }
};

using core::ErrorTypes;
using core::PredefinedActionTypes;

TEST(ErrorHandlerTest, DataErrorsRestartOnceWithoutAPopupUntilCleared) {
  RecordingTarget target;
  ErrorHandler handler(&target);
  handler.OpenErrorPopUpWithPredefinedAction(ErrorTypes::DataError, PredefinedActionTypes::Relog, true, false);
  handler.OpenErrorPopUpWithPredefinedAction(ErrorTypes::DataError, PredefinedActionTypes::Relog, true, false);
  // A connection error would normally open a popup; here the restart already under way swallows
  // it, as it did the second data error.
  handler.OpenErrorPopUpWithPredefinedAction(ErrorTypes::ConnectionError, PredefinedActionTypes::Relog, true, false);
  EXPECT_FALSE(handler.CheckIfErrorPopupIsActive());
  EXPECT_EQ(target.calls, (std::vector<std::string>{"first", "relog start"}));
  handler.Clear();
  // A different action than before, so the last entry can only come from this request and not from
  // the earlier restart.
  handler.OpenErrorPopUpWithPredefinedAction(ErrorTypes::DataError, PredefinedActionTypes::InternetConnectionLostRelog,
                                             true, false);
  EXPECT_EQ(target.calls.back(), "connection relog");
}

TEST(ErrorHandlerTest, APopupRunsItsRecoveryOnceAndDropsRequestsWhileShowing) {
  const std::pair<PredefinedActionTypes, std::string> actions[] = {
      {PredefinedActionTypes::ErrorRelog, "error relog"},
      {PredefinedActionTypes::InternetConnectionLostRelog, "connection relog"},
      {PredefinedActionTypes::Relog, "relog start clear"},
  };
  for (const auto& [action, recovery] : actions) {
    // A fresh target and handler for each action, so no call or popup carries over.
    RecordingTarget target;
    ErrorHandler handler(&target);
    handler.OpenErrorPopUpWithPredefinedAction(ErrorTypes::ConnectionError, action, true, true);
    ASSERT_TRUE(handler.CheckIfErrorPopupIsActive());
    EXPECT_EQ(handler.contentText(),
              "Unable to connect to the server. Please check your internet connection and click to relog.");
    // While it shows, every further request is dropped, data errors included.
    handler.OpenErrorPopUpWithPredefinedAction(ErrorTypes::DataError, PredefinedActionTypes::Relog, true, false);
    handler.OpenErrorPopUp(ErrorTypes::AuthVersionCheck, [&] { target.calls.push_back("custom"); });
    // The first part runs when the popup opens, while the recovery itself waits for the tap.
    // Neither "custom" nor a second "first" may appear.
    EXPECT_EQ(target.calls, std::vector<std::string>{"first"});
    handler.Tap();
    // The first tap closes the popup, so the second finds nothing to run and the recovery stays
    // single.
    handler.Tap();
    EXPECT_FALSE(handler.CheckIfErrorPopupIsActive());
    EXPECT_EQ(target.calls, (std::vector<std::string>{"first", recovery}));
  }
}

TEST(ErrorHandlerTest, RequestsWithoutAControllerOrOfAnUnknownKindShowNothing) {
  ErrorHandler none(nullptr);
  none.OpenErrorPopUpWithPredefinedAction(ErrorTypes::ConnectionError, PredefinedActionTypes::Relog, true, false);
  none.OpenErrorPopUpWithPredefinedAction(ErrorTypes::DataError, PredefinedActionTypes::Relog, true, false);
  EXPECT_FALSE(none.CheckIfErrorPopupIsActive());
  // A data error without a controller must not leave the relogging mark set, as no restart has
  // begun.
  EXPECT_FALSE(none.relogging);

  RecordingTarget target;
  ErrorHandler handler(&target);
  // No error kind has the value 7. The lookup throws and no popup is left active.
  EXPECT_THROW(handler.OpenErrorPopUp(static_cast<ErrorTypes>(7), [] {}), std::out_of_range);
  EXPECT_FALSE(handler.CheckIfErrorPopupIsActive());
  EXPECT_EQ(ErrorMessage(ErrorTypes::DataError),
            "Your data is not sync and currently being processed. Please click to relog.");
}

}  // namespace
}  // namespace client
