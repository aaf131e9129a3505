// The battle screen's ping display driven by the session: the network
// layer's display reads the session's round trip and writes the screen's
// text and icon. It follows the session from match to match. A match on a
// match server shows the round trip its connection measures.
#pragma once

#include <functional>
#include <string>

#include "battle/screen/battle_session.h"
#include "network/match/keep_alive.h"
#include "platform/engine/ref.h"

namespace client {
class NetworkBattleSession;
}

namespace apps::client {

class ScreenPing : public network::match::PingDisplayPort {
 public:
  // showLatency: whether the round-trip text shows (test users only).
  ScreenPing(platform::engine::Runtime& runtime, battle::screen::BattleSession& session, bool showLatency);
  ScreenPing(platform::engine::Runtime& runtime, ::client::NetworkBattleSession& session, bool showLatency);
  ~ScreenPing() override;
  ScreenPing(const ScreenPing&) = delete;
  ScreenPing& operator=(const ScreenPing&) = delete;

  // Attaches the display to the session's screen when a new one is up;
  // call once per client frame.
  void Frame();
  network::match::NetworkPingDisplay& display() { return display_; }

  void SetLatencyTextVisible(bool visible) override;
  void SetLatencyText(const std::string& text) override;
  bool IsIconShown() const override;
  void HideIcon() override;
  void ShowIcon() override;

 private:
  ScreenPing(platform::engine::Runtime& runtime, std::function<battle::screen::BattleUIManager*()> screen,
             std::function<int()> pingMilliseconds, bool showLatency);
  battle::screen::PingIndicator* Indicator() const;
  std::function<battle::screen::BattleUIManager*()> currentScreen_;
  platform::engine::Ref<battle::screen::BattleUIManager> screen_;
  network::match::NetworkPingDisplay display_;
};

}  // namespace apps::client
