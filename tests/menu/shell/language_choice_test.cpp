// The language choice: which buttons are usable, what a choice stores and
// when it signs the player in again.
#include "menu/shell/language_choice.h"

#include <gtest/gtest.h>

#include <optional>

#include "core/assets/localization.h"
#include "core/constants.h"
#include "platform/base/settings_store.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "tests/support/source_files.h"
#include "tests/support/ui/ui_world.h"

namespace menu::shell {
namespace {

using Language = core::SelectedLanguage;

struct LanguageWorld {
  LanguageWorld() { ui.runtime.settings().DeleteAll(); }
  ~LanguageWorld() { ui.runtime.settings().DeleteAll(); }
  std::string Stored() { return ui.runtime.settings().GetString(std::string(core::Constants::SYSTEM_LANGUAGE), "-"); }
  mtd::test::UiWorld ui;
};

TEST(LanguageChoiceTest, TheShippedLanguagesBecomeUsableAndAChoiceClosesThePopup) {
  LanguageWorld w;
  auto* popup = ChooseLanguagePopUp::Build(*w.ui.root);
  auto* button = BuildLanguageButton(*w.ui.root, *popup);
  std::optional<Language> chosen;
  popup->onLanguageChosen = [&](Language l) { chosen = l; };
  w.ui.driver->Step();
  for (auto* b : {popup->EnglishButton, popup->FrenchButton, popup->GermanButton, popup->ItalianButton,
                  popup->PortugueseButton, popup->SpanishButton})
    EXPECT_TRUE(b->interactable());
  // The texts are not localised in this world: the button that opens the choice is not usable.
  EXPECT_FALSE(button->button->interactable());
  popup->Open();
  EXPECT_TRUE(popup->gameObject().activeSelf());
  w.ui.driver->Step();
  // Each name lies inside its own button: none runs into the next.
  for (auto* b : {popup->EnglishButton, popup->FrenchButton, popup->GermanButton, popup->ItalianButton,
                  popup->PortugueseButton, popup->SpanishButton}) {
    const platform::ui::Rect box = platform::ui::Rt(b->gameObject()).ScreenRect();
    const platform::ui::Rect name =
        platform::ui::Rt(b->gameObject().GetComponentInChildren<platform::ui::Text>(true)->gameObject()).ScreenRect();
    EXPECT_GE(name.x, box.x) << b->gameObject().name;
    EXPECT_LE(name.x + name.width, box.x + box.width) << b->gameObject().name;
  }
  popup->PortugueseButton->Press();
  EXPECT_EQ(chosen, Language::Portuguese);
  EXPECT_FALSE(popup->gameObject().activeSelf());
}

TEST(LanguageChoiceTest, OnlyANewLanguageIsStoredAndSignsInAgain) {
  struct Case {
    const char* stored;  // null: nothing stored
    int32_t index;
    bool changes;
    const char* after;
  };
  const Case cases[] = {
      {nullptr, 1, false, "-"},  // "en" is the default
      {nullptr, 2, true, "fr"},  {nullptr, 6, true, "es"},  {"fr", 2, false, "fr"},
      {"fr", 99, true, "en"},    // any other index is English
      {"de", 5, true, "pt"},
  };
  for (const auto& c : cases) {
    LanguageWorld w;
    if (c.stored) w.ui.runtime.settings().SetString(std::string(core::Constants::SYSTEM_LANGUAGE), c.stored);
    int signIns = 0;
    EXPECT_EQ(ChangeLanguage(w.ui.runtime, c.index, [&] { ++signIns; }), c.changes) << c.index;
    EXPECT_EQ(signIns, c.changes ? 1 : 0) << c.index;
    EXPECT_EQ(w.Stored(), c.after) << c.index;
  }
}

// The popup marks the language in use as it opens, and only that one: the
// stored one, English when none is stored, the new one after a choice.
TEST(LanguageChoiceTest, ThePopupMarksTheLanguageInUse) {
  LanguageWorld w;
  auto* popup = ChooseLanguagePopUp::Build(*w.ui.root);
  popup->onLanguageChosen = [&](Language l) { ChangeLanguage(w.ui.runtime, static_cast<int32_t>(l), nullptr); };
  const auto marked = [&] {
    std::string shown;
    for (const char* code : {"en", "fr", "de", "it", "pt", "es"}) {
      auto state = w.ui.driver->State(std::string("Canvas/ChooseLanguagePopUp/Languages/") + code + "Button/CurrentMark");
      if (state && state->active) shown += shown.empty() ? code : std::string(" ") + code;
    }
    return shown;
  };
  popup->Open();
  w.ui.driver->Step();
  EXPECT_EQ(marked(), "en");
  // A choice made by a tap on its button; the popup opened again marks it.
  ASSERT_TRUE(w.ui.driver->Tap("Canvas/ChooseLanguagePopUp/Languages/deButton"));
  w.ui.driver->Step();
  ASSERT_EQ(w.Stored(), "de");
  popup->Open();
  w.ui.driver->Step();
  EXPECT_EQ(marked(), "de");
  // The mark takes no tap from its button.
  const auto mark = w.ui.driver->State("Canvas/ChooseLanguagePopUp/Languages/deButton/CurrentMark");
  ASSERT_TRUE(mark);
  w.ui.driver->TapAt({mark->screenRect.x + mark->screenRect.width / 2, mark->screenRect.y + mark->screenRect.height / 2});
  w.ui.driver->Step();
  EXPECT_FALSE(popup->gameObject().activeSelf());
  w.ui.runtime.settings().SetString(std::string(core::Constants::SYSTEM_LANGUAGE), "es");
  popup->Open();
  w.ui.driver->Step();
  EXPECT_EQ(marked(), "es");
}

// Over the game's own table: FRANÇAIS is usable and its choice turns the
// texts French; a language the table has no texts in reads English.
TEST(LanguageChoiceTest, ChoosingFrenchTurnsTheShippedTextsFrench) {
  LanguageWorld w;
  ASSERT_TRUE(core::LocalizationManager::LoadShippedTexts(test_support::SourcePath("data") + "/localization"));
  core::LocalizationManager::InitLocalizationManager();
  const auto settings = [] {
    return core::LocalizationManager::GetTextWithKeyWithDefault(core::LocalizedStringEnum::SETTINGS, "-");
  };
  EXPECT_EQ(settings(), "Settings");
  auto* popup = BuildLanguageChoice(w.ui.runtime, [] { return nullptr; }, *w.ui.root, *w.ui.root);
  w.ui.driver->Step();
  ASSERT_TRUE(popup->FrenchButton->interactable());
  popup->Open();
  popup->FrenchButton->Press();
  EXPECT_EQ(w.Stored(), "fr");
  EXPECT_EQ(core::LocalizationManager::CurrentLanguage(), Language::French);
  EXPECT_EQ(settings(), "Paramètres");
  // Only the languages with shipped texts are offered.
  popup->Open();
  w.ui.driver->Step();
  for (auto* b : {popup->GermanButton, popup->ItalianButton, popup->PortugueseButton, popup->SpanishButton}) {
    EXPECT_FALSE(b->gameObject().activeInHierarchy()) << b->gameObject().name;
    EXPECT_FALSE(b->interactable()) << b->gameObject().name;
  }
  EXPECT_TRUE(popup->EnglishButton->gameObject().activeInHierarchy());
  EXPECT_TRUE(popup->FrenchButton->gameObject().activeInHierarchy());
  popup->Close();
  // A language stored without texts (an older install's) reads English.
  ChangeLanguage(w.ui.runtime, static_cast<int32_t>(Language::German), {});
  EXPECT_EQ(w.Stored(), "de");
  EXPECT_EQ(settings(), "Settings");
}

}  // namespace
}  // namespace menu::shell
