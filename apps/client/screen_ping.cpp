/*
 * Binds the network layer's ping display to whichever battle screen is up. Both public
 * constructors reduce their session to two callbacks, one giving the screen and one the
 * milliseconds. Frame() polls the first and hooks up a new screen, and the display writes back
 * through the port methods, which do nothing while no screen is held.
 */
#include "apps/client/screen_ping.h"

#include "client/network_match.h"

namespace apps::client {

using battle::screen::BattleUIManager;
using battle::screen::PingIndicator;

ScreenPing::ScreenPing(platform::engine::Runtime& runtime, battle::screen::BattleSession& session, bool showLatency)
    : ScreenPing(
          runtime, [&session] { return session.currentScreen(); },
          [&session] {
            // Without a match the round trip reads as 0, so the display can ask between matches.
            const battle::screen::LocalBotMatch* match = session.currentMatch();
            return match ? match->PingMilliseconds() : 0;
          },
          showLatency) {}

ScreenPing::ScreenPing(platform::engine::Runtime& runtime, ::client::NetworkBattleSession& session, bool showLatency)
    : ScreenPing(
          runtime, [&session] { return session.screen(); }, [&session] { return session.match().PingMilliseconds(); },
          showLatency) {}

ScreenPing::ScreenPing(platform::engine::Runtime& runtime, std::function<BattleUIManager*()> screen,
                       std::function<int()> pingMilliseconds, bool showLatency)
    : currentScreen_(std::move(screen)), display_(runtime, *this) {
  display_.showLatency = showLatency;
  // Milliseconds become seconds here: 85 is handed on as 0.085.
  display_.roundTrip = [ping = std::move(pingMilliseconds)] { return ping() / 1000.0; };
}

ScreenPing::~ScreenPing() {
  display_.DestroyPingTween();
  if (BattleUIManager* screen = screen_.get()) {
    // These hooks capture this object, so they must not stay on a screen that outlives it.
    screen->pingDisplay.initialize = nullptr;
    screen->pingDisplay.destroyPingTween = nullptr;
  }
}

void ScreenPing::Frame() {
  BattleUIManager* screen = currentScreen_();
  // A null screen leaves the held one in place, and an unchanged screen is not initialized again
  // each frame.
  if (!screen || screen == screen_.get()) return;
  // Set before Initialize(), since the display's writes find the screen through screen_.
  screen_ = platform::engine::Ref<BattleUIManager>(screen);
  screen->pingDisplay.initialize = [this] { display_.Initialize(); };
  screen->pingDisplay.destroyPingTween = [this] { display_.DestroyPingTween(); };
  display_.Initialize();
}

PingIndicator* ScreenPing::Indicator() const {
  BattleUIManager* screen = screen_.get();
  return screen ? &screen->pingDisplay : nullptr;
}

void ScreenPing::SetLatencyTextVisible(bool visible) {
  if (PingIndicator* p = Indicator()) p->SetLatencyTextVisible(visible);
}
void ScreenPing::SetLatencyText(const std::string& text) {
  if (PingIndicator* p = Indicator()) p->SetLatencyText(text);
}
bool ScreenPing::IsIconShown() const {
  PingIndicator* p = Indicator();
  return p && p->IsIconShown();
}
void ScreenPing::HideIcon() {
  if (PingIndicator* p = Indicator()) p->HideIcon();
}
void ScreenPing::ShowIcon() {
  if (PingIndicator* p = Indicator()) p->ShowIcon();
}

}  // namespace apps::client
