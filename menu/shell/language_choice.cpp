/*
 * Lets the player pick one of six languages and applies the choice. BuildLanguageChoice makes the
 * hidden popup and the button that opens it, and ties the popup's callback to ChangeLanguage. One
 * table links each language to its code, its label and its button field, and the popup's loops and
 * marks follow that table's order. A choice closes the popup, then stores the new code, sets the
 * locale, stops the sounds and starts the sign-in again, unless the code is already the stored
 * one.
 */
#include "menu/shell/language_choice.h"

#include <algorithm>

#include <string_view>
#include <utility>

#include "client/connection_manager.h"
#include "gui/mid_aligned_grid_layout.h"
#include "gui/screen_parts.h"
#include "core/assets/audio_manager.h"
#include "core/assets/localization.h"
#include "core/constants.h"
#include "platform/base/settings_store.h"
#include "platform/engine/runtime.h"
#include "platform/engine/ref.h"
#include "platform/engine/transform.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "platform/ui/selectable.h"

namespace menu::shell {

namespace ui = platform::ui;
using Language = core::SelectedLanguage;
using namespace gui::parts;

namespace {

struct Entry {
  Language language;
  const char* code;
  const char* label;
  // A pointer to member lets the loops write and read the popup's named button fields without a
  // switch over the languages.
  ui::Button* ChooseLanguagePopUp::*button;
};
// An entry's position here is also its index in currentMarks_, which has six places, so a new
// language needs a larger array as well as a new button field.
constexpr Entry kLanguages[] = {
    {Language::English, "en", "ENGLISH", &ChooseLanguagePopUp::EnglishButton},
    {Language::French, "fr", "FRANÇAIS", &ChooseLanguagePopUp::FrenchButton},
    {Language::German, "de", "DEUTSCH", &ChooseLanguagePopUp::GermanButton},
    {Language::Italian, "it", "ITALIANO", &ChooseLanguagePopUp::ItalianButton},
    {Language::Portuguese, "pt", "PORTUGUÊS", &ChooseLanguagePopUp::PortugueseButton},
    {Language::Spanish, "es", "ESPAÑOL", &ChooseLanguagePopUp::SpanishButton},
};

constexpr platform::Color kCurrentMark{0.30f, 0.85f, 0.35f, 1};

}  // namespace

const char* LanguageCode(Language language) {
  for (const auto& e : kLanguages)
    if (e.language == language) return e.code;
  return "en";
}

bool ChangeLanguage(platform::engine::Runtime& runtime, int32_t selectedLanguageIndex,
                    const std::function<void()>& signInAgain) {
  Click();
  // The index is cast without a range check; a value outside the table, such as 99, comes back as
  // "en" and so selects English.
  const std::string code = LanguageCode(static_cast<Language>(selectedLanguageIndex));
  const std::string key(core::Constants::SYSTEM_LANGUAGE);
  // The default matches English, so choosing English with nothing stored returns false and stores
  // nothing; only the click has sounded.
  if (runtime.settings().GetString(key, "en") == code) return false;
  // The locale call below takes no argument, so the new preference has to be in place before it.
  core::LocalizationManager::SetSystemLanguagePref(code);
  core::LocalizationManager::SetLocaleAndCheckInitialize();
  if (auto* audio = core::AudioManager::Instance()) audio->StopAllSound();
  if (signInAgain) signInAgain();
  return true;
}

ChooseLanguagePopUp* BuildLanguageChoice(platform::engine::Runtime& runtime,
                                         std::function<client::ConnectionManager*()> flow,
                                         ui::RectTransform& buttonParent, ui::RectTransform& popupParent) {
  auto* popup = ChooseLanguagePopUp::Build(popupParent);
  // The runtime is held by reference and must outlive the popup. The flow function is called at
  // the time of the choice, so it can return a manager that did not exist when the popup was
  // built.
  popup->onLanguageChosen = [&runtime, flow = std::move(flow)](Language language) {
    // Capturing flow by reference is enough, because ChangeLanguage runs this callback before it
    // returns.
    ChangeLanguage(runtime, static_cast<int32_t>(language), [&flow] {
      // The whole sign-in again, from the start, in the new language.
      if (auto* f = flow ? flow() : nullptr) f->recoveryFlow().RelogUser(true, false, false);
    });
  };
  auto* button = BuildLanguageButton(buttonParent, *popup);
  auto& rt = ui::Rt(button->gameObject());
  // Bottom left, above the switch bar, clear of the play buttons.
  rt.SetAnchors({0, 0}, {0, 0});
  // With pivot and anchors both at the lower left, the position is that of the button's own
  // corner: it covers x 20 to 260 and y 210 to 290.
  rt.SetPivot({0, 0});
  rt.SetSizeDelta({240, 80});
  rt.SetAnchoredPosition({20, 210});
  return popup;
}

void LanguageButton::Start() {
  // Checked once, at Start; a later change in the localization state does not alter the button
  // here.
  if (button && core::LocalizationManager::IsLocalizationDisabled()) button->SetInteractable(false);
}

ChooseLanguagePopUp* ChooseLanguagePopUp::Build(ui::RectTransform& parent) {
  auto* object = Box("ChooseLanguagePopUp", parent, {1000, 760}, 0, kPanel);
  auto* popup = object->AddComponent<ChooseLanguagePopUp>();
  Label("Title", ui::Rt(*object), "Choose your language", 56, {900, 110}, 300);
  auto* grid = ui::CreateUiObject("Languages", &ui::Rt(*object));
  ui::Rt(*grid).SetSizeDelta({960, 420});
  ui::Rt(*grid).SetAnchoredPosition({0, -10});
  auto* layout = grid->AddComponent<gui::MidAlignedGridLayout>();
  // Three columns need 3 * 300 + 2 * 20 = 940 of the grid's 960 in width, and two rows need 280 of
  // its 420 in height.
  layout->cellSize = {300, 130};
  layout->spacing = {20, 20};
  layout->constraint = ui::GridLayoutGroup::Constraint::FixedColumnCount;
  layout->constraintCount = 3;
  layout->childAlignment = ui::TextAnchor::MiddleCenter;
  // The button handlers hold this Ref and test it on each press, as the popup may be gone by then.
  platform::engine::Ref<ChooseLanguagePopUp> self(popup);
  for (const auto& e : kLanguages) {
    const Language language = e.language;
    auto* button = MakeButton(std::string(e.code) + "Button", ui::Rt(*grid), e.label, 0,
                              [self, language] {
                                auto* p = self.get();
                                if (!p) return;
                                // Closed before the handler runs, since the handler may start a
                                // whole new sign-in.
                                p->Close();
                                if (p->onLanguageChosen) p->onLanguageChosen(language);
                              });
    // The grid gives the button its cell; the name fits inside it, so the
    // six names read apart.
    if (auto* text = button->gameObject().GetComponentInChildren<ui::Text>(true)) {
      ui::Rt(text->gameObject()).SetSizeDelta({layout->cellSize.x - 20, layout->cellSize.y - 20});
      text->SetFontSize(40);
    }
    // The mark of the language in use, a bar along the button's foot, shown by Open.
    auto* mark = Box("CurrentMark", ui::Rt(button->gameObject()), {layout->cellSize.x - 40, 12},
                     -(layout->cellSize.y / 2 - 14), kCurrentMark);
    if (auto* image = mark->GetComponent<ui::Image>()) image->raycastTarget = false;
    mark->SetActive(false);
    // The entry's address less the table's start gives its index. This works only because the loop
    // variable is a reference; a copy would have an unrelated address.
    popup->currentMarks_[&e - kLanguages] = mark;
    // Usable only once its language is known to ship.
    button->SetInteractable(false);
    popup->*e.button = button;
  }
  MakeButton("CloseButton", ui::Rt(*object), "CLOSE", -300, [self] {
    if (auto* p = self.get()) p->Close();
  });
  // Must follow the loop, because buttons whose fields are still null are skipped.
  popup->EnableAvailableLanguages();
  object->SetActive(false);
  return popup;
}

void ChooseLanguagePopUp::EnableAvailableLanguages() {
  const auto& available = core::LocalizationManager::AvailableLanguages;
  for (const auto& e : kLanguages) {
    auto* button = this->*e.button;
    if (!button) continue;
    // Offered only where texts ship: a language without them would read English.
    const bool offered = std::find(available.begin(), available.end(), std::string_view(e.code)) != available.end() &&
                         core::LocalizationManager::LanguageShips(e.language);
    button->SetInteractable(offered);
    Show(&button->gameObject(), offered);
  }
}

void ChooseLanguagePopUp::Open() {
  // The texts may have been read since the popup was built.
  EnableAvailableLanguages();
  Sound("click");
  // The stored language can change between openings, so the mark is worked out anew each time.
  MarkCurrentLanguage();
  Show(&gameObject(), true);
}

void ChooseLanguagePopUp::MarkCurrentLanguage() {
  auto* runtime = platform::engine::Runtime::Current();
  const std::string current =
      runtime ? runtime->settings().GetString(std::string(core::Constants::SYSTEM_LANGUAGE), "en") : "en";
  // Without a current runtime English is marked. A stored code that is not in the table matches no
  // entry, and then no mark shows.
  for (const auto& e : kLanguages) Show(currentMarks_[&e - kLanguages], current == e.code);
}

void ChooseLanguagePopUp::Close() { Show(&gameObject(), false); }

LanguageButton* BuildLanguageButton(ui::RectTransform& parent, ChooseLanguagePopUp& popup) {
  platform::engine::Ref<ChooseLanguagePopUp> target(&popup);
  auto* button = MakeButton("LanguageButton", parent, "LANGUAGE", 0, [target] {
    if (auto* p = target.get()) p->Open();
  });
  if (auto* text = button->gameObject().GetComponentInChildren<ui::Text>()) text->SetFontSize(36);
  auto* component = button->gameObject().AddComponent<LanguageButton>();
  // Start does nothing while this field is null, so it is set as soon as the component exists.
  component->button = button;
  return component;
}

}  // namespace menu::shell
