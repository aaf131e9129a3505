// The language choice: `LanguageButton` opens it and is not usable while
// the texts are not localised; `ChooseLanguagePopUp` holds one button per
// language and offers (shows, usable) only those whose texts ship. A choice reaches
// `onLanguageChosen` with its `core::SelectedLanguage` (English 1 ...
// Spanish 6); the settings screen's language change handles it.
#pragma once

#include <functional>
#include <string>

#include "core/enums.h"
#include "platform/engine/behaviour.h"

namespace client {
class ConnectionManager;
}
namespace platform::engine {
class Runtime;
}
namespace platform::ui {
class Button;
class RectTransform;
}  // namespace platform::ui

namespace menu::shell {

class LanguageButton final : public platform::engine::Behaviour {
 public:
  platform::ui::Button* button = nullptr;

 protected:
  void Start() override;
};

class ChooseLanguagePopUp final : public platform::engine::Behaviour {
 public:
  platform::ui::Button *EnglishButton = nullptr, *FrenchButton = nullptr, *GermanButton = nullptr,
                       *ItalianButton = nullptr, *PortugueseButton = nullptr, *SpanishButton = nullptr;
  std::function<void(core::SelectedLanguage)> onLanguageChosen;

  // The popup "ChooseLanguagePopUp" under `parent`, hidden, its six buttons
  // in a grid of three columns, those of the available languages usable.
  static ChooseLanguagePopUp* Build(platform::ui::RectTransform& parent);
  // Shows and makes usable the button of every available language whose
  // texts ship; the others are hidden.
  void EnableAvailableLanguages();
  // Opens the popup with the stored language's button marked (English
  // when none is stored).
  void Open();
  void Close();
  void MarkCurrentLanguage();

 private:
  // Each button's mark, in the buttons' order.
  platform::engine::GameObject* currentMarks_[6] = {};
};

// A language button under `parent` that opens `popup`.
LanguageButton* BuildLanguageButton(platform::ui::RectTransform& parent, ChooseLanguagePopUp& popup);

// The settings store's code of a chosen language ("en" for any other value).
const char* LanguageCode(core::SelectedLanguage language);

// The language change: "click"; the language's code, when it differs from
// the stored "systemLanguage" (default "en"), is stored, the texts follow
// it, every sound stops and `signInAgain` runs. Returns whether it changed.
bool ChangeLanguage(platform::engine::Runtime& runtime, int32_t selectedLanguageIndex,
                    const std::function<void()>& signInAgain);

// The language button under `buttonParent` and its popup under
// `popupParent`; a new language signs the player in again through the flow
// controller `flow` returns.
ChooseLanguagePopUp* BuildLanguageChoice(platform::engine::Runtime& runtime,
                                         std::function<client::ConnectionManager*()> flow,
                                         platform::ui::RectTransform& buttonParent,
                                         platform::ui::RectTransform& popupParent);

}  // namespace menu::shell
