/*
 * Turns the names sent out by the FloatingTextManager into short pop-up labels. Build creates a
 * hidden box for each row of the wording table and then subscribes, so Show finds its object ready
 * when a name arrives. Show resets the message's clock and activates its box; Update advances the
 * clock until the box is hidden again. Place derives height and fade from that clock alone. A
 * name's numeric value is the index into both the table and the message array.
 */
#include "menu/economy/floating_messages.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "gui/screen_parts.h"
#include "core/assets/localization.h"
#include "platform/engine/runtime.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace menu::economy {

namespace ui = platform::ui;
using core::LocalizedStringEnum;
using meta::economy::FloatingTextManager;
using meta::economy::FloatingTextName;

namespace {

constexpr platform::Vector2 kBox{900, 130};
constexpr float kY = 200;
constexpr platform::Color kBacking{0.05f, 0.06f, 0.12f, 0.85f};

// No localised key: the wording below only.
constexpr auto kOwnOnly = static_cast<LocalizedStringEnum>(-1);

struct OwnWording {
  FloatingTextName name;
  const char* object;
  LocalizedStringEnum key;
  std::string_view fallback;
};

// Each message's object name and its own wording.
constexpr OwnWording kWordings[] = {
    {FloatingTextName::NOTENOUGHCARDS, "NOTENOUGHCARDS", LocalizedStringEnum::NOTENOUGHCARDS, "Not enough cards"},
    {FloatingTextName::EMOTEALREADYINDECK, "EMOTEALREADYINDECK", LocalizedStringEnum::EMOTEALREADY, "Emote already in use"},
    {FloatingTextName::ALREADYINDECK, "ALREADYINDECK", LocalizedStringEnum::ALREADYINDECK, "Already in your deck"},
    {FloatingTextName::MAXUPGRADE, "MAXUPGRADE", LocalizedStringEnum::MAXUPGRADE, "Maximum level reached"},
    {FloatingTextName::UNLOCKPOPUPMENU, "UNLOCKPOPUPMENU", kOwnOnly, "Unlocks later"},
    {FloatingTextName::UNLOCKPOPUPSHOP, "UNLOCKPOPUPSHOP", kOwnOnly, "Unlocks later"},
    {FloatingTextName::QUESTSEASONPASS, "QUESTSEASONPASS", kOwnOnly, "Needs the season pass"},
    {FloatingTextName::COMINGSOON, "COMINGSOON", LocalizedStringEnum::COMINGSOON, "Coming soon"},
    {FloatingTextName::EVENTSNOTUNLOCKED, "EVENTSNOTUNLOCKED", LocalizedStringEnum::EVENTSNOTUNLOCKED,
     "Events are not unlocked yet"},
    {FloatingTextName::USERIDCOPIED, "USERIDCOPIED", LocalizedStringEnum::USERIDCOPIED, "Player id copied"},
    {FloatingTextName::COMPLETEPRIORQUEST, "COMPLETEPRIORQUEST", kOwnOnly,
     "Complete the quest before first"},
    {FloatingTextName::ADSNOTLOADED, "ADSNOTLOADED", kOwnOnly, "No advert ready, try again later"},
    {FloatingTextName::SOCIALSYSTEM, "SOCIALSYSTEM", kOwnOnly, "Friends are not available"},
    {FloatingTextName::BEGINNERQUESTNOTIFICATION, "BEGINNERQUESTNOTIFICATION", kOwnOnly,
     "Finish the beginner quests first"},
    {FloatingTextName::EVENTENDSINTENMINUTES, "EVENTENDSINTENMINUTES", LocalizedStringEnum::EVENTENDSINTENMINUTES,
     "The event ends in ten minutes"},
    {FloatingTextName::NOTENOUGHCURRENCY, "NOTENOUGHCURRENCY", LocalizedStringEnum::NOTENOUGHCURRENCY,
     "Not enough currency"},
    {FloatingTextName::BUYEVENTPASS, "BUYEVENTPASS", kOwnOnly, "Needs the event pass"},
    {FloatingTextName::UNLOCKSATARENAX, "UNLOCKSATARENAX", LocalizedStringEnum::UNLOCKSATARENAX, "Unlocks at a later arena"},
    {FloatingTextName::NOTSUMMONED, "NOTSUMMONED", LocalizedStringEnum::NOTSUMMONED, "Not summoned yet"},
    {FloatingTextName::NOTENOUGHKEY, "NOTENOUGHKEY", LocalizedStringEnum::NOTENOUGHKEY, "Not enough keys"},
    {FloatingTextName::MAXCOOPCHEST, "MAXCOOPCHEST", LocalizedStringEnum::MAXCOOPCHEST, "The co-op chest is full"},
    {FloatingTextName::ORNAMANETNOTFOUND, "ORNAMANETNOTFOUND", kOwnOnly, "Ornament not found"},
    {FloatingTextName::CUSTOM, "CUSTOM", kOwnOnly, ""},
    {FloatingTextName::LOCKED, "LOCKED", LocalizedStringEnum::LOCKED, "Locked"},
    {FloatingTextName::ALREADYFILLED, "ALREADYFILLED", LocalizedStringEnum::ALREADYFILLED, "Already filled"},
};
// Rows are found by the name's numeric value, so their order must follow the enum's. This check
// catches a missing or extra row, but not two rows swapped.
static_assert(std::size(kWordings) == meta::economy::kFloatingTextNames);

// The modulo keeps an out-of-range name inside the table: it wraps round to some row instead of
// reading past the end.
const OwnWording& WordingOf(FloatingTextName name) {
  return kWordings[static_cast<size_t>(name) % std::size(kWordings)];
}

}  // namespace

std::string FloatingMessages::Wording(FloatingTextName name) {
  const OwnWording& w = WordingOf(name);
  // kOwnOnly is -1 cast to the enum and matches no key, so it is caught before the localisation
  // lookup.
  if (w.key == kOwnOnly) return std::string(w.fallback);
  return core::LocalizationManager::GetTextWithKeyWithDefault(w.key, w.fallback);
}

void FloatingMessages::Build() {
  auto& root = ui::Rt(*ui::CreateUiObject("FloatingTexts", &ui::Rt(gameObject())));
  root.Stretch();
  for (size_t i = 0; i < messages_.size(); ++i) {
    auto* box = gui::parts::Box(kWordings[i].object, root, kBox, kY, kBacking);
    messages_[i].object = box;
    // The wording is looked up once, at build time, and kept in the label; showing a message does
    // not look it up again.
    messages_[i].text = gui::parts::Label("Text", ui::Rt(*box), Wording(kWordings[i].name), 46, {860, 120});
    box->SetActive(false);
  }
  // The callback captures this, so the subscription must not outlive the object; OnDestroy ends it
  // with the id kept here.
  subscription_ = FloatingTextManager::Of(runtime()).Shown.Subscribe(
      [this](FloatingTextName name, const std::string& text) { Show(name, text); });
}

void FloatingMessages::OnDestroy() {
  if (subscription_) FloatingTextManager::Of(runtime()).Shown.Unsubscribe(subscription_);
  subscription_ = 0;
}

platform::engine::GameObject* FloatingMessages::MessageObject(FloatingTextName name) const {
  return messages_[static_cast<size_t>(name) % messages_.size()].object;
}

platform::ui::Text* FloatingMessages::MessageText(FloatingTextName name) const {
  return messages_[static_cast<size_t>(name) % messages_.size()].text;
}

// The object's wording stays unless a text is given (the manager hands the
// text last put in, so a later plain repeat keeps it, as the object would).
void FloatingMessages::Show(FloatingTextName name, const std::string& text) {
  const auto at = static_cast<size_t>(name);
  // Unlike the two lookups above, a name outside the array is dropped here and not wrapped, so no
  // unrelated message pops up.
  if (at >= messages_.size() || !messages_[at].object) return;
  Message& message = messages_[at];
  if (!text.empty()) message.text->SetText(text);
  message.shownFor = 0;
  message.object->SetActive(false);
  message.object->SetActive(true);
  // The boxes share one starting position, so the newest must come last among its siblings to be
  // drawn over the others.
  message.object->transform().SetAsLastSibling();
  // Placed at once, so a repeat does not appear at the height and alpha its last run had reached.
  Place(message);
}

// The rise is linear over the whole show time, while the fade stays at 1 until the last
// kFadeSeconds. At 1.8 s the box is at 200 + 60 * 0.9 = 254 with alpha (2 - 1.8) / 0.4 = 0.5; at 1
// s the quotient is 2.5, clamped to 1.
void FloatingMessages::Place(Message& message) {
  const float t = message.shownFor;
  ui::Rt(*message.object).SetAnchoredPosition({0, kY + kRise * std::min(t / kShowSeconds, 1.0f)});
  const float fade = std::clamp((kShowSeconds - t) / kFadeSeconds, 0.0f, 1.0f);
  for (auto* graphic : message.object->GetComponentsInChildren<ui::Graphic>()) {
    platform::Color tint = graphic->tint();
    // The alpha is overwritten, not multiplied, so calling this every frame does not compound the
    // fade.
    tint.a = fade;
    graphic->SetTint(tint);
  }
}

void FloatingMessages::Update() {
  // Unscaled time, so messages still move and expire while the game's time scale is zero.
  const float dt = runtime().time().unscaledDeltaTime();
  for (auto& message : messages_) {
    if (!message.object || !message.object->activeSelf()) continue;
    message.shownFor += dt;
    if (message.shownFor >= kShowSeconds) {
      message.object->SetActive(false);
      continue;
    }
    Place(message);
  }
}

FloatingMessages* BuildFloatingMessages(platform::engine::Runtime& runtime) {
  (void)runtime;
  auto* canvas = gui::parts::Canvas("FloatingTextCanvas", FloatingMessages::kSortingOrder);
  auto* messages = canvas->AddComponent<FloatingMessages>();
  // Adding the component creates neither boxes nor subscription; both come from this call.
  messages->Build();
  return messages;
}

}  // namespace menu::economy
