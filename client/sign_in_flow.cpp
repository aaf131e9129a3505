#include "client/sign_in_flow.h"

#include "client/connection_manager.h"

namespace client {

void SignInFlow::SetTestServerEnvironment() { flow_.SetTestServerEnvironment(); }
void SignInFlow::CheckAppAndServerEnvironment() { flow_.CheckAppAndServerEnvironment(); }
void SignInFlow::SetLobbyDataVersion(const std::string& version) { flow_.lobbyDataVersion = version; }

bool SignInFlow::ABCategorySet() const { return flow_.abCategorySet; }
void SignInFlow::SetClientTrophyManipulatorOn(bool on) { flow_.clientTrophyManipulatorOn = on; }
void SignInFlow::EnablePvpButton(bool on) { flow_.EnablePvpButton(on); }
void SignInFlow::EnableCoopButton(bool on) { flow_.EnableCoopButton(on); }
void SignInFlow::EnableFriendlyPvpButton(bool on) { flow_.EnableFriendlyPvpButton(on); }
void SignInFlow::EnableFriendlyCoopButton(bool on) { flow_.EnableFriendlyCoopButton(on); }
void SignInFlow::EnableRandomKravoButton(bool on) { flow_.EnableRandomKravoButton(on); }
void SignInFlow::EnableEventsKravoButton(bool on) { flow_.EnableEventsKravoButton(on); }
void SignInFlow::SetMatchmakingMatchLoadDelay(float seconds) {
  if (seconds > 0) flow_.MatchmakingMatchLoadDelay = seconds;
}

void SignInFlow::SetShowLatencyOnMatch(bool show) { flow_.showLatencyOnMatch = show; }
void SignInFlow::CheckTestUser() { flow_.CheckTestUser(); }
void SignInFlow::SetDefaultRegion(const std::string& awsZone) { flow_.defaultRegion = awsZone; }
void SignInFlow::SetFirstTutorialMatchFinished() { flow_.FirstTutorialMatchFinished = true; }
void SignInFlow::SetTutorialFinished() { flow_.SetTutorialFinished(); }
void SignInFlow::SetUserNameSet() { flow_.SetUserNameSet(); }
void SignInFlow::TutorialProgressLog(int32_t phase) { flow_.TutorialProgressLog(phase); }
void SignInFlow::SetReconnectionMatchData(const nlohmann::json& match) { flow_.reconnectionMatchData = match; }

}  // namespace client
