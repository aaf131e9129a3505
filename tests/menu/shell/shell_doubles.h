// Doubles of what the menu shell reports to: the analytics client; and what
// a menu tutorial put in a test's scene reads: a new player's flow, a menu
// that ignores its calls and analytics that drop its events.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/services/analytics.h"
#include "core/services/menu_tutorial.h"

namespace menu::shell::testing {

// Records the current page and the page views, in order; the other events are dropped without a
// trace, so a test cannot use this double to show that one of them was sent.
class RecordingAnalytics final : public core::AnalyticsClient {
 public:
  struct View {
    std::string page;
    std::string prev;  // "prev_page", or "-" when the view has no properties
  };
  std::vector<View> views;
  // Starts on the main menu and then holds whatever was last set, so code that reads the page back
  // gets a consistent answer.
  core::CurrentPage page = core::CurrentPage::MainMenu;

  void SetCurrentPage(core::CurrentPage p) override { page = p; }
  core::CurrentPage GetCurrentPage() const override { return page; }
  // The properties may be null, so the pointer is tested before the lookup. A view without
  // properties and one whose properties lack "prev_page" both record "-". A "prev_page" that is
  // not a string makes get throw.
  void LogPageView(const std::string& name, nlohmann::json* properties) override {
    views.push_back({name, properties && properties->contains("prev_page") ? (*properties)["prev_page"].get<std::string>()
                                                                           : std::string("-")});
  }
  void LogAppsflyerEvent(const std::string&, const std::map<std::string, std::string>&) override {}
  bool ConnectionEvent(std::string_view) override { return true; }
  void LogIAPImpression(const std::string&, const std::string&, const std::string&, const std::string&,
                        const std::string&) override {}
  void LogIAPClicked(const std::string&, const std::string&, const std::string&, const std::string&,
                     const std::string&) override {}
  void TrySendOrvaneUserData() override {}
  void SendDeviceToken(const std::string&, const std::string&) override {}
  void SendStatistics(const std::string&) override {}
  void LogCertificateIssue(const std::string&) override {}
};

// Answers with constants and ignores the setters: after SetTutorialFinished(true),
// IsTutorialFinished still returns false, so the player stays new for the whole test.
struct NewPlayerTutorialFlow final : core::MenuTutorialFlow {
  bool IsUserNameSet() const override { return false; }
  bool IsTutorialFinished() const override { return false; }
  void SetTutorialFinished(bool) override {}
  bool BeforeMaintenance() const override { return false; }
  // True for any mode name, so no step is held back because its mode is off.
  bool ModeActive(std::string_view) const override { return true; }
  void TutorialProgressLog(int32_t) override {}
  void OpenUserNamePanel() override {}
  void SetIsTutorialGameplay(bool) override {}
  int32_t HighestTrophy() const override { return 0; }
  // One match, not zero, while the highest trophy stays at 0.
  int32_t TotalMatchCount() const override { return 1; }
};

// Accepts the calls a tutorial makes and changes nothing in the scene.
struct IdleTutorialMenu final : core::MenuTutorialMenu {
  void SetEnabled(std::string_view, bool) override {}
  void SetShown(std::string_view, bool) override {}
  void MoveTo(std::string_view, std::string_view, float) override {}
  void ShiftByHeightOf(std::string_view, std::string_view, int) override {}
  void SetText(std::string_view, const std::string&) override {}
  void SetPageSwipe(bool) override {}
  void SetMenuTutorialGameplay(bool) override {}
  void ClearFirstClickAfterTutorial() override {}
  // The callback is dropped and never run, so a tutorial waiting for this click stays where it is.
  // The same goes for ScrollCollectionToStart below.
  void AddBattleButtonClick(std::function<void()>) override {}
  void HideSideMiniIconsExceptSevenDay() override {}
  void HidePromotionOffers() override {}
  void UnlockSettingsPanel() override {}
  void ShowSeasonPassOpenButton() override {}
  void OpenSevenDayLoginIcon() override {}
  void Deck(core::DeckTutorialAction) override {}
  void ScrollCollectionToStart(std::function<void()>) override {}
  void TrophyRoad(core::TrophyRoadTutorialAction) override {}
};

// Keeps no state, for tests in which the tutorial's events do not matter; use a recording double
// where they do.
struct SilentTutorialAnalytics final : core::MenuTutorialAnalytics {
  void LogEventNow(const std::string&, const std::string&, int32_t) override {}
  void Attribution(const std::string&, const std::string&, const std::string&) override {}
  void MobileLog(const std::string&, const std::string&, const std::string&) override {}
};

}  // namespace menu::shell::testing
