// The themed pass's popups: the premium pass popup (LiveOpsPassBuyPanel)
// with the pass's end date and time left, the contents panel it opens
// (LiveOpsPassInfoPanel: the event unit, the emojis and the two event
// currencies, a picture and a text each), and the shop screen's pass button
// (EventPassShopButton), made under a parent the shop screen gives.
//
// The premium pass is sold by no store in this build: the popup's buy button
// says so in a log line and changes nothing.
//
// Object names: "LiveOpsPassBuyPanel" with "NegativeSpace", "Window/CloseButton",
// "Window/InfoButton", "Window/BuyButton", "Window/DateText", "Window/TimerText";
// "LiveOpsPassInfoPanel" with "NegativeSpace", "Window/BackButton" and
// "Window/{Unit,Emoji,HardCurrency,SoftCurrency}Row"; "EventPassShopButton".
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "platform/base/math.h"
#include "platform/engine/behaviour.h"

namespace platform::ui {
class Button;
class Canvas;
class Image;
class RectTransform;
class Text;
}  // namespace platform::ui

namespace menu::liveops {

class LiveOpsPassBuyPanel final : public platform::engine::Behaviour {
 public:
  static constexpr const char* kNoStore = "themed pass: no store sells the premium pass in this build; nothing bought";

  // Hidden under `parent`; the close button and the dimmed background close it.
  static LiveOpsPassBuyPanel* Create(platform::ui::RectTransform& parent);
  void SetPanelEnabled(bool enabled);
  void SetDateText(const std::string& date);
  void SetTimerText(const std::string& timeText);
  void SetBannerImage(const std::string& sprite);
  // Adds a listener that runs `onClick`.
  void SetInfoButtonOnClick(std::function<void()> onClick);
  bool shown() const;
  platform::ui::Button& infoButtonWidget() const { return *infoButton; }
  platform::ui::Button& buyButtonWidget() const { return *buyButton; }
  platform::ui::Button& closeButtonWidget() const { return *closeButton; }
  const std::string& timerTextValue() const;

 private:
  platform::ui::Canvas* canvas = nullptr;
  platform::ui::Button *negativeSpace = nullptr, *closeButton = nullptr, *infoButton = nullptr, *buyButton = nullptr;
  platform::ui::Image* bannerImage = nullptr;
  platform::ui::Text *dateText = nullptr, *timerText = nullptr;
};

class LiveOpsPassInfoPanel final : public platform::engine::Behaviour {
 public:
  static LiveOpsPassInfoPanel* Create(platform::ui::RectTransform& parent);
  // Both the dimmed background and the window.
  void SetPanelEnabled(bool active);
  void SetUnitInfo(const std::string& icon, const std::string& info);
  void SetEmojiInfo(const std::string& icon, const std::string& info);
  void SetHardCurrencyInfo(const std::string& icon, const std::string& info);
  void SetSoftCurrencyInfo(const std::string& icon, const std::string& info);
  bool shown() const;
  // Row 0 unit, 1 emoji, 2 hard currency, 3 soft currency.
  const std::string& description(int row) const;
  platform::ui::Button& backButtonWidget() const { return *backButton; }

 private:
  struct InfoRow {
    platform::ui::Image* image = nullptr;
    platform::ui::Text* description = nullptr;
  };
  void Set(InfoRow& row, const std::string& icon, const std::string& info);
  platform::ui::Button *backButton = nullptr, *negativeSpace = nullptr;
  platform::engine::GameObject* window_ = nullptr;
  InfoRow rows_[4];
};

// The pass button of the event shop: mounted under the parent the shop gives.
class EventPassShopButton final : public platform::engine::Behaviour {
 public:
  static EventPassShopButton* Mount(platform::ui::RectTransform& parent, platform::Vector2 position,
                                    std::function<void()> onClick);
  // Replaces the action.
  void SetAction(std::function<void()> onClick);
  // The premium look ("PASS ACTIVE") once the pass is premium.
  void SetPremium(bool isPremium);
  platform::ui::Button& button() const { return *button_; }

 private:
  platform::ui::Button* button_ = nullptr;
  platform::ui::Text* label_ = nullptr;
};

}  // namespace menu::liveops
