// The player profile over a signed-in player against the local backend over
// real HTTP: the level road's fill, claims, rollback and a level jump, and
// the name change's price, refusals and restart.
#include "menu/shell/user_content.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "backend/local/local_backend.h"
#include "backend/local/sqlite_db.h"
#include "client/client_screens.h"
#include "gui/screen_parts.h"
#include "core/service.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/widgets.h"
#include "tests/client/flow_world.h"
#include "tests/meta/economy/economy_doubles.h"

namespace menu::shell {
namespace {

using client::IsShown;
using client::PressButton;
using client::TextAt;
using nlohmann::json;
namespace ui = platform::ui;
using M = backend::local::TestMode;

// A signed-in player (its stored snapshot changed by `sql` first, then
// signed in again) with the profile on a menu.
struct ProfileWorld {
  explicit ProfileWorld(const std::string& sql = {}) {
    core::Service<core::EconomyServices>::Provide(f.world.runtime, economy);
    f.SignUp();
    if (!sql.empty()) {
      backend::local::SqliteDb(f.world.folder + "/backend.sqlite").Exec(sql);
      SignInAgain();
    }
    Build();
  }
  // The next login, a minute on (as after a restart of the client).
  void SignInAgain() {
    f.world.nowMs += 61'000;
    f.NewController();
    f.flow->Start();
    f.Wait([&] { return f.flow->menuFlow().menuLoads > 0 || f.flow->signInFlow().loginOptionsPanel; });
    ASSERT_GT(f.flow->menuFlow().menuLoads, 0);
  }
  void Build() {
    auto* canvas = gui::parts::Canvas("MainMenuCanvas", 20);
    auto* battle = ui::CreateUiObject("BattlePage", &ui::Rt(*canvas));
    auto* overlays = ui::CreateUiObject("Overlays", &ui::Rt(*canvas));
    profile = UserContent::Build(f.world.runtime, [this] { return f.flow.get(); }, ui::Rt(*battle), ui::Rt(*overlays));
  }
  json Stored() {
    backend::local::SqliteDb db(f.world.folder + "/backend.sqlite");
    return json::parse(db.Query("SELECT player FROM accounts WHERE id=?", {f.world.user->UserID()})[0][0]);
  }
  UserLevelObject& Entry(int32_t level) { return *profile->LevelEntry(level); }

  client::FlowWorld f;
  std::shared_ptr<meta::economy::testing::RecordingEconomy> economy =
      std::make_shared<meta::economy::testing::RecordingEconomy>();
  UserContent* profile = nullptr;
};

TEST(UserContentTest, AtLevelOneNothingIsClaimableAndTheBadgesHide) {
  ProfileWorld w;
  ASSERT_NE(w.profile->LevelEntry(40), nullptr);  // one entry per level of the lobby
  EXPECT_EQ(UserContent::unclaimedUserLevelObjects, 0);
  EXPECT_FALSE(IsShown("BattlePage/ProfileButton/Badge"));
  ASSERT_TRUE(PressButton("BattlePage/ProfileButton"));
  ASSERT_TRUE(PressButton("UserContent/LevelTab"));
  EXPECT_FALSE(IsShown("UserContent/LevelTab/Badge"));
  // Level 1 never offers a reward; a level not reached is shaded.
  EXPECT_FALSE(IsShown("Rows/Level1/Reward"));
  EXPECT_FALSE(w.Entry(1).claimable());
  EXPECT_TRUE(IsShown("Rows/Level2/Shadow"));
  EXPECT_FALSE(w.Entry(2).claimable());
  // Each figure of a row says what it counts; a reward of none is hidden.
  EXPECT_EQ(TextAt("Rows/Level2/Level"), "Level 2");
  EXPECT_EQ(TextAt("Rows/Level2/Exp"), "50 XP");
  EXPECT_EQ(TextAt("Rows/Level2/Reward/Gold"), "200 Gold");
  EXPECT_FALSE(IsShown("Rows/Level2/Reward/Gem"));
  // Nor does the backend grant it.
  EXPECT_FALSE(w.f.world.Await(w.f.flow->actions().ClaimExperienceRoad(2)));
  EXPECT_FALSE(w.f.world.Await(w.f.flow->actions().ClaimExperienceRoad(1)));
}

TEST(UserContentTest, AClaimIsAwaitedUndoneWhenRefusedAndHeldAfterARestart) {
  ProfileWorld w("UPDATE accounts SET player=json_set(player, '$.level', 13)");
  ASSERT_EQ(w.f.world.user->Level, 13);
  // Levels 2 to 13 are claimable; 14 is not reached; 13 is no end of the road.
  EXPECT_EQ(UserContent::unclaimedUserLevelObjects, 12);
  EXPECT_EQ(TextAt("BattlePage/ProfileButton/Badge/Count"), "12");
  EXPECT_TRUE(w.Entry(13).claimable());
  EXPECT_FALSE(w.Entry(14).claimable());
  ASSERT_TRUE(PressButton("BattlePage/ProfileButton"));
  ASSERT_TRUE(PressButton("UserContent/LevelTab"));

  ASSERT_TRUE(PressButton("Rows/Level2/RewardButton"));
  // At once: collected, one fewer to claim; the backend's answer is awaited.
  EXPECT_TRUE(IsShown("Rows/Level2/Check"));
  EXPECT_EQ(UserContent::unclaimedUserLevelObjects, 11);
  w.f.Wait([&] { return w.profile->claimsInFlight == 0; });
  EXPECT_TRUE(w.f.world.user->ExperienceRoad.at(0));
  EXPECT_EQ(w.economy->calls, (std::vector<std::string>{"AnimateGoldAndGem 200 0", "GainGem 0 User Profile User Profile Gem Direct",
                                                        "GainGold 200 User Profile User Profile Gold Direct"}));
  EXPECT_EQ(w.Stored()["experience_road"][0], true);
  EXPECT_FALSE(w.f.world.Await(w.f.flow->actions().ClaimExperienceRoad(2)));   // once
  EXPECT_FALSE(w.f.world.Await(w.f.flow->actions().ClaimExperienceRoad(14)));  // not reached

  // Refused or unreadable: flag, count and button come back; the check goes.
  for (M mode : {M::Status500, M::NotJson}) {
    SCOPED_TRACE(static_cast<int>(mode));
    w.f.world.backend->SetMode("/api/user/road/experience/collect", mode);
    ASSERT_TRUE(PressButton("Rows/Level3/RewardButton"));
    EXPECT_EQ(UserContent::unclaimedUserLevelObjects, 10);
    w.f.Wait([&] { return w.profile->claimsInFlight == 0; });
    EXPECT_FALSE(w.f.world.user->ExperienceRoad.at(1));
    EXPECT_EQ(UserContent::unclaimedUserLevelObjects, 11);
    EXPECT_EQ(TextAt("BattlePage/ProfileButton/Badge/Count"), "11");
    EXPECT_TRUE(w.Entry(3).claimable());
    EXPECT_FALSE(IsShown("Rows/Level3/Check"));
  }
  w.f.world.backend->SetMode("/api/user/road/experience/collect", M::Normal);
  EXPECT_EQ(w.Stored()["experience_road"].size(), 1u);  // nothing stored for level 3

  // The next sitting shows level 2 collected and the rest still to claim.
  w.SignInAgain();
  w.Build();
  EXPECT_TRUE(w.f.world.user->ExperienceRoad.at(0));
  EXPECT_FALSE(w.Entry(2).claimable());
  EXPECT_TRUE(w.Entry(3).claimable());
  EXPECT_EQ(UserContent::unclaimedUserLevelObjects, 11);
}

TEST(UserContentTest, ReachingTwoLevelsAtOnceMakesBothRewardsClaimable) {
  ProfileWorld w("UPDATE accounts SET player=json_set(player, '$.level', 3)");
  EXPECT_EQ(UserContent::unclaimedUserLevelObjects, 2);
  EXPECT_FALSE(w.Entry(4).claimable());
  w.f.world.user->Level = 5;
  w.profile->RefreshUserProfile();
  EXPECT_EQ(UserContent::unclaimedUserLevelObjects, 4);
  EXPECT_TRUE(w.Entry(4).claimable());
  EXPECT_TRUE(w.Entry(5).claimable());
  EXPECT_FALSE(w.Entry(6).claimable());
  EXPECT_EQ(w.profile->cachedUserLevel, 5);
  // The same refresh again adds nothing.
  w.profile->RefreshUserProfile();
  EXPECT_EQ(UserContent::unclaimedUserLevelObjects, 4);
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

TEST(UserContentTest, TheFirstNameChangeIsFreeThenOneCosts100GemsAndRefusalsKeepTheChangerOpen) {
  ProfileWorld w;
  auto& user = *w.f.world.user;
  auto* changer = w.profile->usernameChanger;
  auto confirm = [] {
    for (auto* b : platform::engine::Object::FindObjectsOfType<ui::Button>())
      if (client::ObjectPath(b->gameObject()).ends_with("UsernameChanger/ConfirmButton")) return b;
    return static_cast<ui::Button*>(nullptr);
  };
  auto sets = [&] {
    size_t n = 0;
    for (const auto& r : w.f.world.backend->RequestLog()) n += r.target.ends_with("/set-username") ? 1 : 0;
    return n;
  };
  ASSERT_TRUE(PressButton("BattlePage/ProfileButton"));
  struct Case {
    const char* name;
    int32_t gems;  // set on the device and the backend before the change; -1 leaves them
    M mode;
    const char* price;
    bool sent, changed;
    const char* message;  // the red line when refused
  };
  const Case cases[] = {
      {"Alice", -1, M::Normal, "confirm free", true, true, ""},
      {"Bob", 99, M::Normal, "100", false, false, "Not enough gems"},
      {"", 100, M::Normal, "100", true, false, "Invalid username"},
      {"Bob", 100, M::NotJson, "100", true, false, "Connection Error!"},
      {"Bob", 100, M::Normal, "100", true, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.price);
    if (c.gems >= 0) {
      user.Gem = c.gems;
      backend::local::SqliteDb(w.f.world.folder + "/backend.sqlite")
          .Exec("UPDATE accounts SET player=json_set(player, '$.gem', " + std::to_string(c.gems) + ")");
    }
    w.f.world.backend->SetMode("/api/user/set-username", c.mode);
    if (!changer->isOpen()) {
      ASSERT_TRUE(PressButton("UserContent/Profile/NameChangeButton"));
    }
    EXPECT_EQ(Lower(TextAt("UsernameChanger/ConfirmButton/Label")), c.price);
    // The changer's prompt is light on its dark box, not dark blue on it.
    for (auto* text : changer->gameObject().GetComponentsInChildren<ui::Text>(true)) {
      if (text->gameObject().name == "Info" && std::string(c.price) != "100") {
        EXPECT_GT(text->color().r + text->color().g + text->color().b, 2.0f);
      }
    }
    EXPECT_EQ(IsShown("UsernameChanger/ConfirmButton/GemIcon"), std::string(c.price) == "100");
    ui::Button* button = confirm();
    ASSERT_NE(button, nullptr);
    const size_t before = sets();
    changer->usernameInput()->SetText(c.name);
    ASSERT_TRUE(PressButton("UsernameChanger/ConfirmButton"));
    if (c.sent) w.f.Wait([&] { return button->interactable(); });
    EXPECT_EQ(sets(), before + (c.sent ? 1 : 0));
    EXPECT_EQ(changer->isOpen(), !c.changed);
    if (c.changed) {
      EXPECT_EQ(user.UserName, c.name);
      EXPECT_EQ(TextAt("UserContent/Profile/Name"), c.name);
      EXPECT_TRUE(user.IsFreeUsernameChangeUsed);
    } else {
      EXPECT_EQ(TextAt("UsernameChanger/Info"), c.message);
      EXPECT_TRUE(button->interactable());
    }
  }
  w.f.world.backend->SetMode("/api/user/set-username", M::Normal);
  // The paid change cost exactly the price, on the device and the backend.
  EXPECT_EQ(user.Gem, 0);
  EXPECT_EQ(w.Stored()["gem"], 0);
  // The name holds at the next sitting.
  w.SignInAgain();
  EXPECT_EQ(w.f.world.user->UserName, "Bob");
  EXPECT_TRUE(w.f.world.user->IsFreeUsernameChangeUsed);
}

TEST(UserContentTest, AnAvatarChoiceSavesOnlyAChange) {
  ProfileWorld w;
  auto& avatars = w.f.flow->resources().AvatarData;
  for (int32_t id : {0, 1, 3}) {
    core::AvatarSO avatar;
    avatar.ID = id;
    avatars.push_back(avatar);
  }
  auto* popup = w.profile->avatarPopup;
  auto saves = [&] {
    size_t n = 0;
    for (const auto& r : w.f.world.backend->RequestLog()) n += r.target.ends_with("/api/user/update") ? 1 : 0;
    return n;
  };
  ASSERT_TRUE(PressButton("BattlePage/ProfileButton"));
  ASSERT_TRUE(PressButton("UserContent/Profile/AvatarButton"));
  const size_t before = saves();
  ASSERT_TRUE(PressButton("UserAvatarPopup/ConfirmButton"));  // the avatar in use
  w.f.Run(0.5);
  EXPECT_EQ(saves(), before);
  EXPECT_FALSE(popup->gameObject().activeSelf());
  // An avatar the player does not own cannot be chosen.
  w.f.world.user->OwnedAvatars = {0, 3};
  ASSERT_TRUE(PressButton("UserContent/Profile/AvatarButton"));
  EXPECT_FALSE(PressButton("UserAvatarPopup/Avatars/Content/Avatar1"));
  ASSERT_TRUE(PressButton("UserAvatarPopup/Avatars/Content/Avatar3"));
  ASSERT_TRUE(PressButton("UserAvatarPopup/ConfirmButton"));
  w.f.Wait([&] { return saves() == before + 1; });
  EXPECT_EQ(w.f.world.user->AvatarIndex, 3);
  // Every tile stands in the clipped, scrolling view (none below the panel's
  // buttons) and shows a picture, not its number.
  ASSERT_TRUE(PressButton("UserContent/Profile/AvatarButton"));
  auto child = [](platform::engine::GameObject& parent, const std::string& name) -> platform::engine::GameObject* {
    for (int c = 0; c < parent.transform().childCount(); ++c)
      if (parent.transform().GetChild(c)->gameObject().name == name) return &parent.transform().GetChild(c)->gameObject();
    return nullptr;
  };
  auto* view = child(popup->gameObject(), "Avatars");
  auto* content = view ? child(*view, "Content") : nullptr;
  ASSERT_TRUE(view && content);
  EXPECT_NE(view->GetComponent<platform::ui::Mask>(), nullptr);
  EXPECT_NE(view->GetComponent<platform::ui::ScrollRect>(), nullptr);
  const float contentHeight = platform::ui::Rt(*content).sizeDelta().y;
  int tiles = 0;
  for (int c = 0; c < content->transform().childCount(); ++c) {
    auto& tile = content->transform().GetChild(c)->gameObject();
    const platform::Vector2 at = platform::ui::Rt(tile).anchoredPosition();
    EXPECT_LE(-at.y + 85, contentHeight) << tile.name;
    EXPECT_FALSE(client::IsShown(client::ObjectPath(tile) + "/Id")) << tile.name << " shows its number";
    ++tiles;
  }
  EXPECT_GT(tiles, 0);
}

}  // namespace
}  // namespace menu::shell
