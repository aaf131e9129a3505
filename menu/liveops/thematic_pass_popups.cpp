/*
 * Builds the pass popups and the shop's pass button as object trees in code, and wires their taps.
 * The static Create and Mount functions make the objects, keep pointers to the widgets that change
 * later, and hand back the component. Both panels start hidden, so a caller fills in texts and
 * pictures through the setters and then calls SetPanelEnabled(true). Taps on the close or back
 * button and on the background lead back to the same SetPanelEnabled.
 */
#include "menu/liveops/thematic_pass_popups.h"

#include <utility>

#include "battle/screen/battle_art.h"
#include "gui/screen_parts.h"
#include "menu/progression/season_pass_parts.h"
#include "platform/base/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace menu::liveops {

namespace ui = platform::ui;
using namespace menu::progression::parts;

namespace {
constexpr platform::Color kDim{0, 0, 0, 0.5f}, kWindow{0.16f, 0.22f, 0.40f, 1}, kClose{0.85f, 0.25f, 0.25f, 1};
}  // namespace

// ---- The premium pass popup ----

LiveOpsPassBuyPanel* LiveOpsPassBuyPanel::Create(ui::RectTransform& parent) {
  auto* root = Obj("LiveOpsPassBuyPanel", parent, {0, 0});
  ui::Rt(*root).Stretch();
  auto* p = root->AddComponent<LiveOpsPassBuyPanel>();
  p->canvas = root->AddComponent<ui::Canvas>();
  auto& rt = ui::Rt(*root);
  // The background is made before the window, so it is the earlier sibling and lies behind the
  // window while filling the screen around it.
  p->negativeSpace = Btn("NegativeSpace", rt, {0, 0}, {}, kDim);
  ui::Rt(p->negativeSpace->gameObject()).Stretch();
  auto& w = Img("Window", rt, {900, 1100}, {}, kWindow, true)->rectTransform();
  p->bannerImage = Img("Banner", w, {860, 360}, {0, 300}, {0.25f, 0.40f, 0.62f, 1});
  Txt("Title", w, "Event Pass Premium", 60, {800, 90}, {0, 420});
  p->dateText = Txt("DateText", w, "", 40, {800, 60}, {0, 60});
  p->timerText = Txt("TimerText", w, "", 40, {800, 60}, {0, 0});
  p->infoButton = Btn("InfoButton", w, {110, 110}, {380, 480}, {0.3f, 0.55f, 0.9f, 1}, "i");
  battle::screen::DrawAsMark(*p->infoButton, battle::screen::MenuMark::Info);
  p->closeButton = Btn("CloseButton", w, {110, 110}, {-380, 480}, kClose, "X");
  p->buyButton = Btn("BuyButton", w, {500, 140}, {0, -400}, {0.96f, 0.70f, 0.18f, 1}, "GET PREMIUM");
  // The listeners hold a bare pointer to the panel. That works because the buttons sit below the
  // panel's own object and go away with it.
  for (auto* b : {p->negativeSpace, p->closeButton})
    b->onClick.AddListener([p] {
      gui::parts::Click();
      p->SetPanelEnabled(false);
    });
  // kNoStore is a static constant of the class, so the listener needs no capture to reach it.
  p->buyButton->onClick.AddListener([] {
    gui::parts::Click();
    platform::log::Info("{}", kNoStore);
  });
  root->SetActive(false);
  return p;
}

// Switches the canvas and the object together. shown() looks at the object alone, so a caller that
// changed just the canvas would leave shown() reporting the old state.
void LiveOpsPassBuyPanel::SetPanelEnabled(bool enabled) {
  canvas->SetEnabled(enabled);
  gameObject().SetActive(enabled);
}
bool LiveOpsPassBuyPanel::shown() const { return gameObject().activeSelf(); }
void LiveOpsPassBuyPanel::SetDateText(const std::string& date) { dateText->SetText(date); }
void LiveOpsPassBuyPanel::SetTimerText(const std::string& timeText) { timerText->SetText(timeText); }
const std::string& LiveOpsPassBuyPanel::timerTextValue() const { return timerText->text(); }
void LiveOpsPassBuyPanel::SetBannerImage(const std::string& sprite) { bannerImage->SetSprite(sprite); }
// Listeners add up here: two calls make one tap run both actions, with a click each. An empty
// function still gives the click. Call it once per panel unless that is wanted.
void LiveOpsPassBuyPanel::SetInfoButtonOnClick(std::function<void()> onClick) {
  infoButton->onClick.AddListener([onClick] {
    gui::parts::Click();
    if (onClick) onClick();
  });
}

// ---- The contents panel ----

LiveOpsPassInfoPanel* LiveOpsPassInfoPanel::Create(ui::RectTransform& parent) {
  auto* root = Obj("LiveOpsPassInfoPanel", parent, {0, 0});
  ui::Rt(*root).Stretch();
  auto* p = root->AddComponent<LiveOpsPassInfoPanel>();
  root->AddComponent<ui::Canvas>();
  auto& rt = ui::Rt(*root);
  p->negativeSpace = Btn("NegativeSpace", rt, {0, 0}, {}, kDim);
  ui::Rt(p->negativeSpace->gameObject()).Stretch();
  auto* window = Img("Window", rt, {900, 1100}, {}, kWindow, true);
  p->window_ = &window->gameObject();
  auto& w = window->rectTransform();
  p->backButton = Btn("BackButton", w, {110, 110}, {-380, 480}, kClose, "<");
  // The order of the names is the order of rows_, and the four setters below rely on it through
  // fixed indices.
  const char* names[] = {"UnitRow", "EmojiRow", "HardCurrencyRow", "SoftCurrencyRow"};
  for (int i = 0; i < 4; ++i) {
    // Rows are 220 apart and 200 high, which leaves gaps of 20: their centres lie at y = 270, 50,
    // -170 and -390.
    auto& row = ui::Rt(*Obj(names[i], w, {820, 200}, {0, 270.0f - 220.0f * static_cast<float>(i)}));
    p->rows_[i].image = Img("Image", row, {160, 160}, {-320, 0}, platform::Color::white());
    p->rows_[i].description = Txt("Description", row, "", 36, {600, 180}, {90, 0});
  }
  for (auto* b : {p->backButton, p->negativeSpace})
    b->onClick.AddListener([p] {
      gui::parts::Click();
      p->SetPanelEnabled(false);
    });
  root->SetActive(false);
  return p;
}

// The root, the background and the window are switched as one; shown() reads the root.
void LiveOpsPassInfoPanel::SetPanelEnabled(bool active) {
  gameObject().SetActive(active);
  Show(negativeSpace, active);
  Show(window_, active);
}
bool LiveOpsPassInfoPanel::shown() const { return gameObject().activeSelf(); }
void LiveOpsPassInfoPanel::Set(InfoRow& row, const std::string& icon, const std::string& info) {
  row.image->SetSprite(icon);
  row.description->SetText(info);
}
void LiveOpsPassInfoPanel::SetUnitInfo(const std::string& icon, const std::string& info) { Set(rows_[0], icon, info); }
void LiveOpsPassInfoPanel::SetEmojiInfo(const std::string& icon, const std::string& info) { Set(rows_[1], icon, info); }
void LiveOpsPassInfoPanel::SetHardCurrencyInfo(const std::string& icon, const std::string& info) {
  Set(rows_[2], icon, info);
}
void LiveOpsPassInfoPanel::SetSoftCurrencyInfo(const std::string& icon, const std::string& info) {
  Set(rows_[3], icon, info);
}
// The index goes straight into the array of four, so the caller must pass 0 to 3.
const std::string& LiveOpsPassInfoPanel::description(int row) const { return rows_[row].description->text(); }

// ---- The shop's pass button ----

EventPassShopButton* EventPassShopButton::Mount(ui::RectTransform& parent, platform::Vector2 position,
                                                std::function<void()> onClick) {
  // The button gets no caption of its own. The label is a separate text kept in label_, so that
  // SetPremium can change it.
  auto* b = Btn("EventPassShopButton", parent, {420, 130}, position, {0.55f, 0.85f, 1, 1});
  auto* p = b->gameObject().AddComponent<EventPassShopButton>();
  p->button_ = b;
  p->label_ = Txt("Label", ui::Rt(b->gameObject()), "EVENT PASS", 40, {420, 130});
  p->SetAction(std::move(onClick));
  return p;
}

void EventPassShopButton::SetAction(std::function<void()> onClick) {
  // Clearing first keeps a single action per tap, however often the action is replaced. It also
  // drops listeners that were added from outside through button().
  button_->onClick.RemoveAllListeners();
  button_->onClick.AddListener([onClick] {
    gui::parts::Click();
    if (onClick) onClick();
  });
}

// Changes the label alone; the tap action stays whatever SetAction last set.
void EventPassShopButton::SetPremium(bool isPremium) { label_->SetText(isPremium ? "PASS ACTIVE" : "EVENT PASS"); }

}  // namespace menu::liveops
