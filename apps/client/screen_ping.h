// The battle screen's ping display driven by the session: the network
// layer's display reads the session's round trip and writes the screen's
// text and icon. It follows the session from match to match.
#pragma once

#include <string>

#include "battle/screen/battle_session.h"
#include "network/match/keep_alive.h"
#include "platform/engine/ref.h"

namespace mtd::client {

class ScreenPing : public network::match::PingDisplayPort {
 public:
  // showLatency: whether the round-trip text shows (test users only).
  ScreenPing(platform::engine::Runtime& runtime, battle::screen::BattleSession& session, bool showLatency);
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
  battle::screen::PingIndicator* Indicator() const;
  battle::screen::BattleSession& session_;
  platform::engine::Ref<battle::screen::BattleUIManager> screen_;
  network::match::NetworkPingDisplay display_;
};

}  // namespace mtd::client
