#include "apps/client/screen_ping.h"

namespace mtd::client {

using battle::screen::BattleUIManager;
using battle::screen::PingIndicator;

ScreenPing::ScreenPing(platform::engine::Runtime& runtime, battle::screen::BattleSession& session, bool showLatency)
    : session_(session), display_(runtime, *this) {
  display_.showLatency = showLatency;
  display_.roundTrip = [this] {
    const battle::screen::LocalBotMatch* match = session_.currentMatch();
    return match ? match->PingMilliseconds() / 1000.0 : 0.0;
  };
}

ScreenPing::~ScreenPing() {
  display_.DestroyPingTween();
  if (BattleUIManager* screen = screen_.get()) {
    screen->pingDisplay.initialize = nullptr;
    screen->pingDisplay.destroyPingTween = nullptr;
  }
}

void ScreenPing::Frame() {
  BattleUIManager* screen = session_.currentScreen();
  if (!screen || screen == screen_.get()) return;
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

}  // namespace mtd::client
