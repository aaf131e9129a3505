/*
 * Checks where start-up, sign-in, store review and forced update meet the device: its locale,
 * install referrer, browser and sign-in providers. Each flow test builds a FlowWorld, puts local
 * services into its runtime, drives the controller and waits for an outcome, then compares stored
 * settings, recorded requests or the player data. The settings belong to the world and outlast a
 * controller, so NewController acts as an app restart. The last test measures the login panel's
 * layout instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "backend/http/auth_api_manager.h"
#include "client/client_screens.h"
#include "client/connection_manager.h"
#include "services/local_device.h"
#include "services/local_reporting.h"
#include "core/service.h"
#include "platform/base/settings_store.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "tests/client/flow_world.h"

namespace client {
namespace {

using services::LocalDevice;
using services::LocaleFromPosixName;
using services::LocalReporting;

TEST(DeviceLocaleTest, StartUpKeepsAStoredLanguageAndRewritesTheRegion) {
  struct Case {
    // No value leaves the key absent, while an empty string is really stored; both have to lead to
    // the device's language.
    std::optional<std::string> storedLanguage, storedRegion;
    std::string language, region;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, "de", "DE"},  // a first start takes both from the device
      {"", "GB", "de", "DE"},                    // an empty language counts as unset
      {"tr", "GB", "tr", "DE"},                  // a chosen language stays; the region follows the device
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language + c.region);
    FlowWorld w;
    auto& settings = w.world.runtime.settings();
    // The keys are removed first so that the unset cases start unset, whatever building the world
    // has stored.
    settings.DeleteKey("systemLanguage");
    settings.DeleteKey("deviceRegion");
    if (c.storedLanguage) settings.SetString("systemLanguage", *c.storedLanguage);
    if (c.storedRegion) settings.SetString("deviceRegion", *c.storedRegion);
    auto device = LocalDevice::Install(w.world.runtime, {.language = "de", .region = "DE", .installReferrer = {}});
    // Creating the controller is enough to settle the locale, without Start, so the stored values
    // and the device must be in place before this line.
    w.NewController();
    EXPECT_EQ(settings.GetString("systemLanguage"), c.language);
    EXPECT_EQ(settings.GetString("deviceRegion"), c.region);
  }
}

TEST(DeviceLocaleTest, PosixLocaleNames) {
  struct Case {
    const char* name;
    const char* language;
    const char* region;
  };
  // An encoding after the dot is dropped, and C, POSIX and the empty name give en and US. A
  // missing region becomes US, and so does the numeric one in es_419, while its language is kept.
  const Case cases[] = {
      {"de_DE.UTF-8", "de", "DE"}, {"pt_BR", "pt", "BR"}, {"fr", "fr", "US"}, {"C", "en", "US"},
      {"C.UTF-8", "en", "US"},     {"POSIX", "en", "US"}, {"", "en", "US"},   {"es_419", "es", "US"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [language, region] = LocaleFromPosixName(c.name);
    EXPECT_EQ(language, c.language);
    EXPECT_EQ(region, c.region);
  }
}

// The install referrer is asked for after a successful sign-in until one
// has been reported; a second sign-in of the same install asks again only
// when none was.
TEST(InstallReferrerTest, ReportedOncePerInstall) {
  struct Case {
    const char* label;
    std::optional<std::string> referrer;  // none: the store answers with an error
    bool alreadyReported;
    // The requests are counted over both sign-ins: 1 when the first one reported a referrer, 2
    // when it brought none, 0 when the flag was set beforehand.
    int events, requestsAfterSecondSignIn, flag;
  };
  const Case cases[] = {
      {"referrer", "utm_source=ads&utm_medium=cpc", false, 1, 1, 1},
      {"store error", std::nullopt, false, 0, 2, 0},
      {"empty referrer", "", false, 0, 2, 0},
      {"reported earlier", "utm_source=ads", true, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FlowWorld w;
    auto reporting = LocalReporting::Install(w.world.runtime);
    auto device = LocalDevice::Install(w.world.runtime, {.installReferrer = c.referrer});
    // Set before signing up, because the flag decides after the sign-in whether the store is asked
    // at all.
    if (c.alreadyReported) w.world.runtime.settings().SetInt("installReferrer", 1);
    w.SignUp();
    ASSERT_EQ(w.flow->menuFlow().menuLoads, 1);
    // A restart signs the stored player in again.
    w.NewController();
    w.flow->Start();
    // A restart request also ends the wait, so a failed sign-in shows up in the assertion below.
    w.Wait([&] { return w.flow->menuFlow().menuLoads > 0 || w.flow->restartRequested(); });
    // The menu count starts again with the new controller, so 1 here means the second sign-in
    // reached the menu too.
    ASSERT_EQ(w.flow->menuFlow().menuLoads, 1);
    int events = 0;
    for (const auto& r : reporting->Of("analytics")) {
      if (r.name != "install_referrer") continue;
      ++events;
      EXPECT_EQ(r.values.at("custom"), nlohmann::json({{"referrer", *c.referrer}}));
    }
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(device->referrerRequests, c.requestsAfterSecondSignIn);
    // The flag stays 0 after a store error or an empty referrer, which is what lets the next
    // sign-in ask again.
    EXPECT_EQ(w.world.runtime.settings().GetInt("installReferrer", 0), c.flag);
  }
}

TEST(ABCategoryTest, FetchedBesideTheVersionGateWithTheDevicesCulture) {
  struct Case {
    const char* label;
    std::optional<std::string> reply;  // none: the local service runs no experiment
    bool set;
    core::ABCategory category;
  };
  // The reply's number counts from zero, so 1 is B and 3 is D. Either experiment's field can
  // supply it.
  const Case cases[] = {
      {"push experiment", R"({"payload":{"push_notification_ab_category":3}})", true, core::ABCategory::D},
      {"promotion experiment", R"({"payload":{"promotion_value_ab_category":1}})", true, core::ABCategory::B},
      {"no experiment", std::nullopt, false, core::ABCategory::A},
      {"not JSON", "<html>", false, core::ABCategory::A},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FlowWorld w;
    auto device = LocalDevice::Install(w.world.runtime, {.language = "pt", .region = "BR", .installReferrer = {}});
    if (c.reply) w.world.backend->SetCannedReply("/config/android", *c.reply);
    // Starts from a category that no case expects, so an A at the end shows that it was really put
    // back and not just left alone.
    w.world.user->AbCategory = core::ABCategory::F;
    w.SignUp();
    // The menu is reached in every case, so an unusable reply does not hold up the sign-in.
    ASSERT_EQ(w.flow->menuFlow().menuLoads, 1);
    EXPECT_EQ(w.flow->signInFlow().ABCategorySet(), c.set);
    EXPECT_EQ(w.world.user->AbCategory, c.category);
    const auto log = w.world.backend->RequestLog();
    const auto sent = std::find_if(log.begin(), log.end(),
                                   [](const auto& r) { return r.target.starts_with("/config/android?"); });
    // Must stop the test here, since the next line reads through the iterator.
    ASSERT_NE(sent, log.end());
    // The ampersands on both sides pin the whole values, so a longer country or language code
    // would not match.
    EXPECT_NE(sent->target.find("&country=BR&language=pt&"), std::string::npos) << sent->target;
  }
}

TEST(StoreReviewTest, ATicketLaunchesTheDialogAndARefusalStops) {
  struct Case {
    const char* label;
    // Without the service no device is installed at all, which differs from a device that refuses
    // the request.
    bool service, refused;
    std::vector<std::string> launched;
  };
  const Case cases[] = {
      {"ticket", true, false, {"review-1"}},
      {"refused", true, true, {}},
      {"no review client", false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FlowWorld w;
    std::shared_ptr<LocalDevice> device;
    if (c.service) device = LocalDevice::Install(w.world.runtime, {.installReferrer = {}, .reviewRefused = c.refused});
    auto review = w.flow->RequestGooglePlayStoreReview();
    w.Wait([&] { return review.IsCompleted(); });
    // Empty in each case: a launched ticket is used up, and a refusal or a missing client leaves
    // none behind.
    EXPECT_FALSE(w.flow->_playReviewInfo.has_value());
    if (device) {
      // A refusal still counts as one request; only the launch is left out.
      EXPECT_EQ(device->reviewRequests, 1);
      EXPECT_EQ(device->launchedReviews, c.launched);
    }
  }
}

// A forced update's store page leaves through the device's browser; a
// device without one opens nothing.
TEST(UrlOpenerTest, TheForcedUpdatesStorePageOpensInTheDevicesBrowser) {
  FlowWorld w;
  w.flow->recoveryFlow().OnForceUpdateButtonPressed();  // no browser yet: logged, nothing else
  std::vector<std::string> shown;
  auto device = LocalDevice::Install(w.world.runtime, {.installReferrer = {},
                                                        .browser = [&](const std::string& url) { shown.push_back(url); }});
  w.flow->recoveryFlow().OnForceUpdateButtonPressed();
  // Exactly one address for two presses, so the press made before the device was installed was not
  // kept for later.
  ASSERT_EQ(device->openedUrls.size(), 1u);
  EXPECT_TRUE(device->openedUrls[0].starts_with("market://details?id=")) << device->openedUrls[0];
  // The browser callback received the same address that the device recorded.
  EXPECT_EQ(shown, device->openedUrls);
}

// The options panel's provider buttons, tapped on the login screen, sign a
// new player in through the provider's sign-in; Apple's is hidden on this
// platform; a cancelled sign-in brings the options back.
TEST(ProviderLoginTest, ProviderButtonsSignInAndACancelReturnsToTheOptions) {
  struct Case {
    const char* button;
    const char* provider;  // the backend's provider word; empty: anonymous
    bool cancel;
  };
  // The cancelled row needs no provider word, because its case ends before the linked providers
  // are compared.
  const Case cases[] = {
      {"FacebookButton", "facebook", false},
      {"GoogleButton", "google", false},
      {"AnonymousButton", "", false},
      {"GoogleButton", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + (c.cancel ? " cancelled" : ""));
    FlowWorld w;
    auto providers = std::make_shared<backend::http::LocalSignInProviders>("device-1");
    providers->cancel = c.cancel;
    core::Service<core::SignInProviders>::Provide(w.world.runtime, providers);
    // The terms count as accepted, so the start can go on to the login options.
    w.world.runtime.settings().SetInt("agreedToTermsAndConditions", 1);
    w.NewController();
    // The screen gets the controller through a function, so it finds whichever one the world holds
    // at the time of the call.
    w.world.runtime.CreateGameObject("LoginScreen")->AddComponent<LoginScreen>()->Build([&] { return w.flow.get(); });
    w.flow->Start();
    w.Wait([&] { return IsShown("LoginCanvas/LoginOptionsPanel"); });
    // PressButton reports false for a hidden button, which makes this the check that Apple is not
    // offered.
    EXPECT_FALSE(PressButton("LoginCanvas/LoginOptionsPanel/AppleButton")) << "no Apple sign-in here";
    ASSERT_TRUE(PressButton(std::string("LoginCanvas/LoginOptionsPanel/") + c.button));
    if (c.cancel) {
      // The stand-in refuses at once: the options are back.
      w.Wait([&] { return IsShown("LoginCanvas/LoginOptionsPanel") || w.flow->signInFlow().signingIn(); });
      // The wait above can also end on a running sign-in, so both states are checked: options open
      // and nothing in progress.
      EXPECT_TRUE(w.flow->signInFlow().loginOptionsPanel);
      EXPECT_FALSE(w.flow->signInFlow().signingIn());
      continue;
    }
    // Checked before any further frame: the tap itself closes the options and brings up the
    // progress bar.
    EXPECT_FALSE(w.flow->signInFlow().loginOptionsPanel);
    EXPECT_TRUE(w.flow->loadingProgressBar);
    w.Wait([&] { return w.flow->menuFlow().menuLoads > 0 || w.flow->restartRequested(); });
    EXPECT_EQ(w.flow->menuFlow().menuLoads, 1);
    // An empty provider word means an anonymous player, whose list of linked providers stays
    // empty.
    const std::vector<std::string> linked = *c.provider ? std::vector<std::string>{c.provider} : std::vector<std::string>{};
    EXPECT_EQ(w.world.user->Providers, linked);
  }
  // Apple's sign-in itself works where its button is offered.
  FlowWorld w;
  auto providers = std::make_shared<backend::http::LocalSignInProviders>("device-1");
  core::Service<core::SignInProviders>::Provide(w.world.runtime, providers);
  w.world.runtime.settings().SetInt("agreedToTermsAndConditions", 1);
  w.NewController();
  w.flow->Start();
  // No login screen is built here, so the wait looks at the flow's own flag and the sign-in is
  // called directly.
  w.Wait([&] { return w.flow->signInFlow().loginOptionsPanel; });
  w.flow->signInFlow().AppleLogin();
  w.Wait([&] { return w.flow->menuFlow().menuLoads > 0 || w.flow->restartRequested(); });
  EXPECT_EQ(w.world.user->Providers, std::vector<std::string>{"apple"});
}

}  // namespace
// The options panel hangs under the title whichever providers show, and a
// provider the platform lacks leaves no gap between the buttons.
TEST(ProviderLoginTest, TheOptionsKeepClearOfTheTitleAndCloseUpOverAHiddenProvider) {
  // Finds an element by its full path. A missing one records a failure and yields an empty
  // rectangle, so the test goes on and names every missing path.
  auto rectOf = [](const std::string& path) {
    for (auto* rt : platform::engine::Object::FindObjectsOfType<platform::ui::RectTransform>())
      if (ObjectPath(rt->gameObject()) == path) return rt->ScreenRect();
    ADD_FAILURE() << "no " << path;
    return platform::ui::Rect{};
  };
  for (const bool apple : {false, true}) {
    SCOPED_TRACE(apple ? "with Apple" : "without Apple");
    FlowWorld w;
    w.world.runtime.settings().SetInt("agreedToTermsAndConditions", 1);
    w.NewController();
    w.world.runtime.CreateGameObject("LoginScreen")->AddComponent<LoginScreen>()->Build([&] { return w.flow.get(); });
    w.flow->Start();
    w.Wait([&] { return IsShown("LoginCanvas/LoginOptionsPanel"); });
    // Set by hand to try both layouts, since the platform's own choice hides the button.
    w.flow->signInFlow().appleLoginPanel = apple;
    // The frame lets the screen take over the flag, and the forced update then lays out the
    // canvases. Rectangles read before both steps would still describe the old arrangement.
    w.world.runtime.Step(0);
    platform::ui::Canvas::ForceUpdateCanvases();
    const auto panel = rectOf("LoginCanvas/LoginOptionsPanel");
    EXPECT_FALSE(panel.Overlaps(rectOf("LoginCanvas/Title")));
    std::vector<std::string> buttons{"AnonymousButton", "FacebookButton", "GoogleButton"};
    if (apple) buttons.insert(buttons.begin() + 2, "AppleButton");
    std::vector<platform::ui::Rect> rects;
    for (const auto& b : buttons) {
      EXPECT_TRUE(IsShown("LoginCanvas/LoginOptionsPanel/" + b)) << b;
      rects.push_back(rectOf("LoginCanvas/LoginOptionsPanel/" + b));
      // If the part inside the panel is as tall as the button, nothing sticks out above or below.
      // The width is not checked.
      EXPECT_TRUE(panel.Intersect(rects.back()).size().y == rects.back().height) << b << " sticks out of the panel";
    }
    // Sorted by position, so neighbours in the list are neighbours on the screen whatever order
    // the names have.
    std::sort(rects.begin(), rects.end(), [](const auto& a, const auto& b) { return a.y < b.y; });
    // Each later gap is compared with the first. Buttons 40 high at 0, 50 and 100 leave gaps of 10
    // and 10; a hidden button still taking its place would put the third at 150 and make the
    // second gap 60.
    for (size_t i = 2; i < rects.size(); ++i)
      EXPECT_NEAR(rects[i].y - rects[i - 1].yMax(), rects[1].y - rects[0].yMax(), 0.5f) << "uneven gap " << i;
  }
}

}  // namespace client
