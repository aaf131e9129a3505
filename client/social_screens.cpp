/*
 * Builds the friends canvas in code and keeps it in step with the host's models. Build creates the
 * panels hidden and has to run before the list or a popup is opened, because those methods use its
 * widgets and host_ unchecked. Clicks go out through SocialClient or through callbacks held by the
 * models, and the outcome comes back by polling: LateUpdate copies the list, the request popups
 * and the profile from the models to the widgets. The add, remove and battle popups are opened and
 * closed directly instead. OnDestroy withdraws the callbacks that point at the screen.
 */
#include "client/social_screens.h"

#include <algorithm>

#include "backend/lobby/resource_manager.h"
#include "battle/screen/battle_art.h"
#include "client/connection_manager.h"
#include "gui/widgets.h"
#include "core/assets/audio_manager.h"
#include "core/assets/localization.h"
#include "core/service.h"
#include "core/services/content.h"
#include "core/user.h"
#include "network/matchmaking/gamelift_client.h"
#include "platform/task/awaitables.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/widgets.h"

namespace client {

namespace ui = platform::ui;
using namespace network::social;
using namespace gui::parts;
using platform::engine::GameObject;
using platform::task::Task;

namespace {

// The distance from one row to the next. A row's box is 10 lower than this, which leaves the gap
// between rows.
constexpr float kRowHeight = 120;
constexpr double kFloatingSeconds = 2.0;

// The small buttons of rows and popups: 180 x 90, their labels 36 high.
constexpr LabelFit kButtonFit{36, {10, 10}};

// A hidden picture (gui::parts::Picture) until it has something to show.
ui::Image* HiddenPicture(const std::string& name, ui::RectTransform& parent, platform::Vector2 size, platform::Vector2 at) {
  auto* image = Picture(name, parent, size, at);
  image->gameObject().SetActive(false);
  return image;
}

// Shows the button with `action` as its only click, or hides it.
void Bind(ui::Button* button, const std::function<void()>& action) {
  Show(&button->gameObject(), static_cast<bool>(action));
  // Rows are reused for other players, so the old listener goes even when no action follows;
  // otherwise one click would also run the previous player's action.
  button->onClick.RemoveAllListeners();
  // The listener keeps its own copy of the action and so does not depend on the model's item,
  // which can be generated anew while the button lives on.
  if (action)
    button->onClick.AddListener([action] {
      Click();
      action();
    });
}

}  // namespace

// The flow function is stored and called only when a profile is requested, so no controller has to
// exist yet. Without a buttonHome the open button stands on the canvas itself and the introduction
// is left out.
void SocialScreen::Build(ClientSocialHost& host, std::function<ConnectionManager*()> flow,
                         ui::RectTransform* buttonHome) {
  // Kept as a pointer, so the host must live until OnDestroy, which still writes to it.
  host_ = &host;
  flow_ = std::move(flow);
  root_ = Canvas("SocialCanvas", 40);
  auto& canvas = ui::Rt(*root_);
  auto* open = MakeButton("SocialButton", buttonHome ? *buttonHome : canvas, "FRIENDS", 860,
                          [this] { OpenFriendList(); });
  ui::Rt(open->gameObject()).SetAnchoredPosition({-300, 860});
  ui::Rt(open->gameObject()).SetSizeDelta({380, 120});
  if (buttonHome) {
    // What the page is for, under its button.
    auto* intro = Box("SocialIntro", *buttonHome, {900, 360}, 200, {0.16f, 0.21f, 0.34f, 1});
    Label("Title", ui::Rt(*intro), "Friends", 60, {820, 90}, 100);
    Label("Text", ui::Rt(*intro), "Add friends by their player id, see who is online and invite them to a friendly battle.",
          40, {820, 200}, -50);
  }

  list_ = Box("FriendList", canvas, {0, 0}, 0, kPanel);
  ui::Rt(*list_).Stretch();
  auto& list = ui::Rt(*list_);
  playerId_ = Label("PlayerId", list, "", 40, {900, 70}, 800);
  allFriends_ = Label("AllFriends", list, "", 52, {900, 90}, 700);
  noFriends_ = &Label("NoFriendsSection", list, "No friends yet. Add one with their player id!", 44, {900, 200}, 300)
                    ->gameObject();
  onlineHeader_ = &Label("OnlineHeader", list, "ONLINE", 40, {900, 60}, 630)->gameObject();
  auto* view = ui::CreateUiObject("Viewport", &list);
  ui::Rt(*view).SetSizeDelta({1000, 1140});
  ui::Rt(*view).SetAnchoredPosition({0, 20});
  view->AddComponent<ui::Image>()->SetColor({0, 0, 0, 0.2f});
  auto* scroll = view->AddComponent<ui::ScrollRect>();
  scroll->horizontal = false;
  auto* content = ui::CreateUiObject("Rows", &ui::Rt(*view));
  rows_ = &ui::Rt(*content);
  // Anchor and pivot sit at the viewport's top edge, so the content grows downwards when SyncList
  // raises its height.
  rows_->SetAnchors({0.5f, 1}, {0.5f, 1});
  rows_->SetPivot({0.5f, 1});
  rows_->SetSizeDelta({1000, 0});
  scroll->content = rows_;
  MakeButton("AddFriendButton", list, "ADD FRIEND", -700, [this] { OpenAddFriendPopUp(); });
  MakeButton("CloseButton", list, "CLOSE", -860, [this] { CloseFriendList(); });

  // A child of the list, like the remove and battle popups below, so hiding the list hides them as
  // well.
  addFriendPopup_ = Box("AddFriendPanel", list, {900, 600}, 0, kPanel);
  Label("Title", ui::Rt(*addFriendPopup_), "Player id of your friend", 48, {820, 90}, 200);
  auto* input = Box("AddFriendText", ui::Rt(*addFriendPopup_), {760, 120}, 60, {1, 1, 1, 0.15f});
  addFriendInput_ = input->AddComponent<ui::InputField>();
  addFriendInput_->characterLimit = 128;
  addFriendInput_->textComponent = Label("Text", ui::Rt(*input), "", 44, {740, 110});
  SmallButton("ConfirmButton", ui::Rt(*addFriendPopup_), "ADD", {-150, -160}, {180, 90}, kButtonFit,
              [this] { AddFriend(); });
  SmallButton("CloseButton", ui::Rt(*addFriendPopup_), "CLOSE", {150, -160}, {180, 90}, kButtonFit, [this] {
    Click();
    CloseFriendPopUp();
  });

  deletePopup_ = Box("DeleteFriendPanel", list, {900, 500}, 0, kPanel);
  Label("Title", ui::Rt(*deletePopup_), "Remove this friend?", 50, {820, 100}, 120);
  // Built without an action; OpenFriendDeletePopUp adds it for the chosen friend. The two battle
  // buttons below get theirs in OpenFriendlyMatchPopUp.
  deleteConfirm_ =
      SmallButton("DeleteFriendButton", ui::Rt(*deletePopup_), "REMOVE", {-150, -120}, {180, 90}, kButtonFit, nullptr);
  SmallButton("CloseButton", ui::Rt(*deletePopup_), "CLOSE", {150, -120}, {180, 90}, kButtonFit, [this] {
    Click();
    CloseFriendDeletePopUp();
  });

  matchPopup_ = Box("FriendlyMatchPanel", list, {900, 500}, 0, kPanel);
  Label("Title", ui::Rt(*matchPopup_), "Invite to a friendly battle", 48, {820, 100}, 140);
  matchPvp_ =
      SmallButton("FriendlyPVPButton", ui::Rt(*matchPopup_), "PVP", {-220, -60}, {180, 90}, kButtonFit, nullptr);
  matchCoop_ =
      SmallButton("FriendlyCoopButton", ui::Rt(*matchPopup_), "CO-OP", {0, -60}, {180, 90}, kButtonFit, nullptr);
  SmallButton("CloseButton", ui::Rt(*matchPopup_), "CLOSE", {220, -60}, {180, 90}, kButtonFit, [this] {
    Click();
    CloseFriendlyMatchPopUp();
  });

  profile_ = Box("FriendProfilePanel", canvas, {1000, 1300}, 0, kPanel);
  // Each label's height follows from the number already made: 500 for the first, 390 for the
  // second, down to -380 for the ninth. SyncProfile fills them by position, so its texts must keep
  // this order.
  for (const char* name : {"Username", "TrophyCount", "Victories", "WinRate", "MaxTrophy", "Defeats", "BestWave",
                           "UnitsUnlocked", "Deck"})
    profileTexts_.push_back(Label(name, ui::Rt(*profile_), "", 44, {900, 90},
                                  500 - 110 * static_cast<float>(profileTexts_.size())));
  profileAvatar_ = HiddenPicture("Avatar", ui::Rt(*profile_), {140, 140}, {-400, 560});
  // The deck's cards stand where the last text line is.
  profileDeck_ = MakeDeckTiles(ui::Rt(*profile_), 500 - 110 * 8, 110);
  MakeButton("CloseButton", ui::Rt(*profile_), "CLOSE", -540, [this] {
    Click();
    CloseFriendProfilePanel();
  });

  // On the canvas and not in the list, as are the profile and the invitation popup, so that it can
  // show while the list is closed.
  requestPopup_ = Box("FriendRequestPopup", canvas, {1000, 300}, 760, kPanel);
  requestName_ = Label("Text", ui::Rt(*requestPopup_), "", 44, {760, 90}, 70);
  // Label takes only a height, so the sideways shift is set afterwards. The text then starts at
  // -320, clear of the avatar, which ends at -355.
  ui::Rt(requestName_->gameObject()).SetAnchoredPosition({60, 70});
  requestAvatar_ = HiddenPicture("Avatar", ui::Rt(*requestPopup_), {110, 110}, {-410, 70});
  // The handler is read from the popups model at the click, not bound here, so the button follows
  // whatever request the model holds. A click while the handler is empty does nothing.
  SmallButton("AcceptButton", ui::Rt(*requestPopup_), "ACCEPT", {-150, -70}, {180, 90}, kButtonFit, [this] {
    if (host_->popups.AcceptButton) host_->popups.AcceptButton();
  });
  SmallButton("RejectButton", ui::Rt(*requestPopup_), "REJECT", {150, -70}, {180, 90}, kButtonFit, [this] {
    if (host_->popups.RejectButton) host_->popups.RejectButton();
  });
  invitePopup_ = Box("MatchRequestPopup", canvas, {1000, 360}, 740, kPanel);
  inviteName_ = Label("Text", ui::Rt(*invitePopup_), "", 44, {940, 80}, 110);
  inviteDeck_ = MakeDeckTiles(ui::Rt(*invitePopup_), 30, 80);
  SmallButton("AcceptButton", ui::Rt(*invitePopup_), "ACCEPT", {-150, -100}, {180, 90}, kButtonFit, [this] {
    if (host_->popups.AcceptMatchButton) host_->popups.AcceptMatchButton();
  });
  SmallButton("RejectButton", ui::Rt(*invitePopup_), "REJECT", {150, -100}, {180, 90}, kButtonFit, [this] {
    if (host_->popups.RejectMatchButton) host_->popups.RejectMatchButton();
  });
  // Above every panel of the screen.
  floatingText_ = Label("FloatingText", canvas, "", 44, {1000, 100}, -400);
  Show(&floatingText_->gameObject(), false);
  host.showFadingText = [this](const std::string& text) { ShowFloatingText(text); };

  // The hooks set here capture this screen, as showFadingText above does, so OnDestroy has to
  // clear them. A new hook of this kind needs its line there too.
  auto& hooks = host_->friendList.hooks;
  hooks.openDeletePopUp = [this](const std::string& id) { OpenFriendDeletePopUp(id); };
  hooks.openFriendlyMatchPopUp = [this](const std::string& id) { OpenFriendlyMatchPopUp(id); };
  hooks.openProfile = [this](const std::string& id) {
    // Holds a copy of flow_ instead of the screen and asks it for the controller when the fetch
    // runs. Without a controller the answer is nullopt.
    auto fetch = [flow = flow_](std::string playerId) -> Task<std::optional<nlohmann::json>> {
      auto* f = flow ? flow() : nullptr;
      if (!f) co_return std::nullopt;
      co_return co_await f->actions().GetLeaderboardProfileData(std::move(playerId));
    };
    // Nothing waits for the download here; SyncProfile shows the panel once friends.shownProfile
    // holds a value.
    platform::task::Forget(host_->friends.GetFriendProfileData(id, fetch));
  };
  avatarPicture = [this](int32_t avatarIndex) {
    const auto* resources = backend::lobby::ResourceManager::Of(runtime());
    return battle::screen::AvatarArt(resources ? resources->GetAvatarIconByID(avatarIndex) : std::string());
  };
  cardPicture = [this](int32_t index, bool hero) {
    const auto* content = core::Service<core::ContentServices>::Get(runtime());
    // The index is tested before the lookup. A hero index of -1, or missing content services,
    // leaves the id empty, and the picture asked for is then "hero_".
    const std::string id = content && index >= 0 ? (hero ? content->GetHeroID(index) : content->GetUnitID(index)) : "";
    // An unknown card: its kind's picture.
    return battle::screen::ArtSprite(id.empty() ? (hero ? "hero_" : "unit_") : id);
  };
  // Gives the friends model its lookups from card id to index. They capture the content services
  // and not this screen, so OnDestroy leaves them set.
  if (auto* content = core::Service<core::ContentServices>::Get(runtime())) {
    host_->friends.heroIndex = [content](const std::string& id) { return content->GetHeroIndex(id); };
    host_->friends.unitIndex = [content](const std::string& id) { return content->GetUnitIndex(id); };
  }
  for (GameObject* o : {list_, addFriendPopup_, deletePopup_, matchPopup_, profile_, requestPopup_, invitePopup_})
    o->SetActive(false);
}

// The flag behind alive_ is shared with a running CreateFriendlyMatch, which reads it after its
// wait. It is cleared before the host_ test, so this happens for a screen that was never built
// too.
void SocialScreen::OnDestroy() {
  *alive_ = false;
  if (!host_) return;
  auto& hooks = host_->friendList.hooks;
  hooks.openDeletePopUp = nullptr;
  hooks.openFriendlyMatchPopUp = nullptr;
  hooks.openProfile = nullptr;
  host_->showFadingText = nullptr;
}

// ---- The list page ----

void SocialScreen::OpenFriendList() {
  Click();
  if (auto* social = SocialClient::Instance()) social->SetPage(ClientPages::FRIEND_LIST);
  if (auto* user = core::User::Instance()) playerId_->SetText("PLAYER ID: " + user->UserID());
  // Makes the items from the data the friends model already holds. The row widgets follow in
  // LateUpdate, which syncs the list only while it is active.
  host_->friendList.GenerateFriendsItems(host_->friends.dynamicFriendData, host_->friends.totalFriendCount);
  list_->SetActive(true);
}

void SocialScreen::CloseFriendList() {
  Click();
  // The popups would keep their own active flag inside the hidden list and reappear at the next
  // opening. The profile is not a child of the list and would stay on screen.
  CloseAllFriendPanels();
  list_->SetActive(false);
  if (auto* social = SocialClient::Instance()) social->SetPage(ClientPages::MAIN_MENU);
}

void SocialScreen::OpenAddFriendPopUp() {
  Click();
  // Emptied without notifying, so that clearing the field does not count as typing.
  addFriendInput_->SetTextWithoutNotify("");
  addFriendPopup_->SetActive(true);
}

void SocialScreen::AddFriend() {
  Click();
  // The text has to be read before CloseFriendPopUp, which empties the field.
  if (auto* social = SocialClient::Instance()) social->AddFriend(addFriendInput_->text());
  CloseFriendPopUp();
}

void SocialScreen::CloseFriendPopUp() {
  addFriendInput_->SetTextWithoutNotify("");
  addFriendPopup_->SetActive(false);
}

void SocialScreen::OpenFriendDeletePopUp(const std::string& userId) {
  // Without a client the removal could not be sent, so the popup does not open.
  if (!SocialClient::Instance()) return;
  deleteUserId_ = userId;
  // One button serves all friends. If the old listener stayed, the second opening would send two
  // removals for the same player, since the listener reads deleteUserId_ at the click.
  deleteConfirm_->onClick.RemoveAllListeners();
  deleteConfirm_->onClick.AddListener([this] {
    Click();
    if (auto* social = SocialClient::Instance()) social->RemoveFriendRequest(deleteUserId_);
    CloseFriendDeletePopUp();
  });
  deletePopup_->SetActive(true);
}

void SocialScreen::CloseFriendDeletePopUp() { deletePopup_->SetActive(false); }

void SocialScreen::OpenFriendlyMatchPopUp(const std::string& opponentUserId) {
  matchUserId_ = opponentUserId;
  auto start = [this](bool pvp) {
    Click();
    // The coroutine takes the id by value, so opening the popup for another friend during its wait
    // does not redirect this invitation.
    platform::task::Forget(CreateFriendlyMatch(pvp, matchUserId_));
  };
  matchPvp_->onClick.RemoveAllListeners();
  matchPvp_->onClick.AddListener([start] { start(true); });
  auto* user = core::User::Instance();
  const bool canCoop = user && user->CanJoinCoop();
  // A player who may not join co-op sees the button grey; it only says why.
  SetButton(matchCoop_, true);
  if (!canCoop) matchCoop_->gameObject().GetComponent<ui::Image>()->SetColor(kDisabled);
  matchCoop_->onClick.RemoveAllListeners();
  if (canCoop) {
    matchCoop_->onClick.AddListener([start] { start(false); });
  } else {
    // Decided when the popup opens, not at the click. With 0 ads left the text says to wait, with
    // 1 or more it offers an ad; without a player the ad text is used too.
    const bool noAdsLeft = user && user->CoopRemainingAdCount < 1;
    matchCoop_->onClick.AddListener([this, noAdsLeft] {
      ShowFloatingText(noAdsLeft ? core::LocalizationManager::GetTextWithKeyWithDefault(
                                       core::LocalizedStringEnum::COOPADCAPMESSAGE,
                                       "Wait until your Co-Op rights are filled.")
                                 : core::LocalizationManager::GetTextWithKeyWithDefault(
                                       core::LocalizedStringEnum::COOPCAPMESSAGE, "Watch an ad to play Co-Op."));
    });
  }
  matchPopup_->SetActive(true);
}

void SocialScreen::CloseFriendlyMatchPopUp() { matchPopup_->SetActive(false); }

// Collects what the invited friend gets to see: the player's basic data and the selected deck with
// its levels. Without a player the data stays at its defaults.
FriendlyMatchPlayerData SocialScreen::PlayerDataForInvitation() {
  FriendlyMatchPlayerData data;
  auto* user = core::User::Instance();
  if (!user) return data;
  data.user_basic_data = {user->UserID(), user->UserName, user->AvatarIndex, user->Trophy};
  // The index is held within 0 to 4, so 7 reads deck 4 and -1 reads deck 0. Decks must therefore
  // have at least five entries.
  const auto& deck = user->Decks[static_cast<size_t>(std::clamp(user->SelectedDeckIndex, 0, 4))];
  auto* content = core::Service<core::ContentServices>::Get();
  // Without the content services the ids are empty, but the levels are still filled in.
  data.hero = {content ? content->GetHeroID(deck.heroIndex) : std::string(), user->GetHeroLevel(deck.heroIndex)};
  for (int32_t unit : deck.unitIndexes)
    data.deck.push_back({content ? content->GetUnitID(unit) : std::string(), user->GetUnitLevel(unit)});
  return data;
}

// Sends the invitation once the regional latencies are measured, because they travel inside it.
// Without a matchmaking client it goes out at once and without them. The popup stays open during
// the measurement and closes after the send.
Task<void> SocialScreen::CreateFriendlyMatch(bool isPvp, std::string opponentUserId) {
  const std::string gameMode = isPvp ? "pvp" : "coop";
  // Taken before the wait, so the invitation carries the deck as it was at the click.
  FriendlyMatchPlayerData data = PlayerDataForInvitation();
  // Copied into the coroutine's frame, because alive_ itself is a member and cannot be read once
  // the screen is gone.
  auto alive = alive_;
  auto& runtime = this->runtime();
  if (auto* mm = network::matchmaking::GameliftClient::Instance(runtime))
    data.latencyData = co_await mm->GetAwsRegionalLatencies();
  // The screen may have been destroyed during the wait; from here on the code would touch its
  // members.
  if (!*alive) co_return;
  if (auto* social = SocialClient::Instance()) social->CreateMatch(gameMode, opponentUserId, std::move(data));
  CloseFriendlyMatchPopUp();
}

// Changes only the models. The panel itself disappears when SyncProfile next finds no
// shownProfile.
void SocialScreen::CloseFriendProfilePanel() {
  host_->friends.shownProfile.reset();
  host_->friendList.isAnotherProfileOpen = false;
}

void SocialScreen::CloseAllFriendPanels() {
  CloseFriendPopUp();
  CloseFriendDeletePopUp();
  CloseFriendlyMatchPopUp();
  // Tested first, so that isAnotherProfileOpen is left alone when no profile is shown.
  if (host_->friends.shownProfile) CloseFriendProfilePanel();
}

// ---- Following the models ----

SocialScreen::Row SocialScreen::MakeRow(int index) {
  Row r;
  r.object = Box("Row" + std::to_string(index), *rows_, {980, kRowHeight - 10}, 0, {1, 1, 1, 0.08f});
  auto& rt = ui::Rt(*r.object);
  rt.SetAnchors({0.5f, 1}, {0.5f, 1});
  // The row's centre, measured from the top of the content: row 0 stands at -60, row 1 at -180.
  rt.SetAnchoredPosition({0, -kRowHeight * (static_cast<float>(index) + 0.5f)});
  r.avatar = HiddenPicture("Avatar", rt, {96, 96}, {-430, 0});
  r.name = Label("UserName", rt, "", 40, {280, 50}, 20);
  ui::Rt(r.name->gameObject()).SetAnchoredPosition({-240, 20});
  r.trophies = Label("TrophyCount", rt, "", 32, {280, 40}, -30);
  ui::Rt(r.trophies->gameObject()).SetAnchoredPosition({-240, -30});
  r.profile = SmallButton("ProfileButton", rt, "PROFILE", {-20, 0}, {180, 90}, kButtonFit, nullptr);
  // The buttons share two places: accept, battle and the waiting label at 180, decline, cancel and
  // remove at 380. SyncList hides those the item has no action for, so an item should offer one
  // action per place.
  r.accept = SmallButton("AcceptButton", rt, "ACCEPT", {180, 0}, {180, 90}, kButtonFit, nullptr);
  r.decline = SmallButton("DeclineButton", rt, "DECLINE", {380, 0}, {180, 90}, kButtonFit, nullptr);
  r.cancel = SmallButton("CancelButton", rt, "CANCEL", {380, 0}, {180, 90}, kButtonFit, nullptr);
  r.match = SmallButton("MatchButton", rt, "BATTLE", {180, 0}, {180, 90}, kButtonFit, nullptr);
  r.remove = SmallButton("RemoveButton", rt, "REMOVE", {380, 0}, {180, 90}, kButtonFit, nullptr);
  r.waiting = &Label("WaitingButton", rt, "WAITING", 34, {180, 80}, 0)->gameObject();
  ui::Rt(*r.waiting).SetAnchoredPosition({180, 0});
  return r;
}

void SocialScreen::SyncList() {
  auto& model = host_->friendList;
  Show(noFriends_, model.noFriendsSectionShown);
  Show(onlineHeader_, model.onlineHeaderShown);
  Show(&allFriends_->gameObject(), model.allFriendsHeaderShown);
  // SetText is called only on a difference, because this runs in each frame while the list is
  // open. The other texts of the screen's sync methods follow the same rule.
  if (allFriends_->text() != model.allFriendsLabel) allFriends_->SetText(model.allFriendsLabel);
  while (rowWidgets_.size() < model.FriendItems.size()) rowWidgets_.push_back(MakeRow(static_cast<int>(rowWidgets_.size())));
  int shown = 0;
  // Widgets are added but not removed here. With five rows made and three items left, rows 3 and 4
  // find no item and are hidden for later use.
  for (size_t i = 0; i < rowWidgets_.size(); ++i) {
    Row& r = rowWidgets_[i];
    const FriendObject* item = i < model.FriendItems.size() ? &model.FriendItems[i] : nullptr;
    const bool on = item && item->shown;
    Show(r.object, on);
    if (!on) continue;
    ++shown;
    if (r.name->text() != item->userName) r.name->SetText(item->userName);
    if (r.trophies->text() != item->trophyCount) r.trophies->SetText(item->trophyCount);
    if (avatarPicture) ShowPicture(r.avatar, avatarPicture(item->avatarIndex));
    // Rebind only when the row now holds another player or state.
    const std::string key = item->userID + "/" + std::to_string(static_cast<int>(item->state));
    // Binding replaces listeners, which is needless work in an unchanged frame. The key joins id
    // and state: player "a7" in state 1 gives "a7/1", and a change to state 2 gives "a7/2" and so
    // a new set of buttons.
    if (r.boundKey != key) {
      r.boundKey = key;
      Bind(r.accept, item->accept);
      Bind(r.decline, item->decline);
      Bind(r.cancel, item->cancel);
      Bind(r.remove, item->remove);
      Bind(r.match, item->match);
      Bind(r.profile, item->profile);
      Show(r.waiting, item->state == FriendObject::State::SenderPending);
    }
  }
  rows_->SetSizeDelta({1000, kRowHeight * static_cast<float>(shown)});
}

// A popup shows only while both of its flags in the model are set. Show runs first, so the
// activeSelf tests below already see this frame's state.
void SocialScreen::SyncPopups() {
  const auto& p = host_->popups;
  Show(requestPopup_, p.isPopUpActive && p.friendRequestShown);
  Show(invitePopup_, p.isMatchRequestPopupActive && p.matchRequestShown);
  const std::string request = p.FriendUserName + " wants to be your friend";
  if (requestPopup_->activeSelf() && requestName_->text() != request) requestName_->SetText(request);
  if (requestPopup_->activeSelf() && avatarPicture) ShowPicture(requestAvatar_, avatarPicture(p.FriendAvatar));
  // Only invitation work follows. Anything for the friend request has to stand above this return,
  // or it would run only while an invitation shows.
  if (!invitePopup_->activeSelf()) return;
  const std::string invite = p.MatchRequestUsername + " invites you to a friendly battle";
  if (inviteName_->text() != invite) inviteName_->SetText(invite);
  // The inviter's cards with their levels.
  std::vector<std::string> levels = {p.HeroLevel};
  // The hero's level comes first and the units' follow, matching ShowDeck, where tile 0 is the
  // hero.
  levels.insert(levels.end(), p.UnitLevels.begin(), p.UnitLevels.end());
  ShowDeck(inviteDeck_, p.MatchRequestHeroImage,
           std::vector<int32_t>(p.MatchRequestUnitImages.begin(), p.MatchRequestUnitImages.end()), levels);
}

// Makes one tile for the hero and kMaxDeckTiles for units, each a hidden picture with an empty
// text line under it. ShowDeck fills them later.
SocialScreen::DeckTiles SocialScreen::MakeDeckTiles(ui::RectTransform& parent, float y, float size) {
  DeckTiles tiles;
  constexpr int kTiles = 1 + static_cast<int>(kMaxDeckTiles);
  const float pitch = size + 30;
  for (int i = 0; i < kTiles; ++i) {
    // Centres the row of tiles on x = 0. Six tiles of size 80, for example, would have a pitch of
    // 110 and run from -275 to 275.
    const float x = pitch * (static_cast<float>(i) - (kTiles - 1) / 2.0f);
    tiles.pictures.push_back(HiddenPicture("Card" + std::to_string(i), parent, {size, size}, {x, y}));
    auto* line = Label("Level" + std::to_string(i), parent, "", 24, {pitch, 30}, 0);
    ui::Rt(line->gameObject()).SetAnchoredPosition({x, y - size / 2 - 14});
    tiles.lines.push_back(line);
  }
  return tiles;
}

void SocialScreen::ShowDeck(DeckTiles& tiles, int32_t hero, const std::vector<int32_t>& units,
                            const std::vector<std::string>& lines) {
  for (size_t i = 0; i < tiles.pictures.size(); ++i) {
    // The test for tile 0 must come first, since i - 1 would wrap round for an unsigned 0. Three
    // units fill tiles 1 to 3 and leave the rest hidden; units beyond the last tile are not shown.
    const bool shown = i == 0 || i - 1 < units.size();
    const std::string sprite =
        shown && cardPicture ? cardPicture(i == 0 ? hero : units[i - 1], i == 0) : std::string();
    ShowPicture(tiles.pictures[i], sprite);
    // Hidden tiles get an empty line too, so that no level of an earlier, larger deck remains
    // under them.
    const std::string line = shown && i < lines.size() ? lines[i] : std::string();
    if (tiles.lines[i]->text() != line) tiles.lines[i]->SetText(line);
  }
}

// An empty name hides the picture and leaves its last sprite set. The comparison avoids setting
// the same sprite again in each frame.
void SocialScreen::ShowPicture(ui::Image* image, const std::string& sprite) {
  Show(&image->gameObject(), !sprite.empty());
  if (!sprite.empty() && image->sprite() != sprite) image->SetSprite(sprite);
}

void SocialScreen::SyncProfile() {
  // This optional is the panel's only switch: a value shows it, and a reset hides it at the next
  // sync.
  const auto& shown = host_->friends.shownProfile;
  Show(profile_, shown.has_value());
  if (!shown) return;
  if (avatarPicture) ShowPicture(profileAvatar_, avatarPicture(shown->avatarIndex));
  // No lines are passed, so the profile's cards stand without levels.
  ShowDeck(profileDeck_, shown->heroIndex, shown->unitTiles, {});
  // In the order of the labels made in Build. The last text is empty because the deck's cards take
  // that label's place.
  const std::vector<std::string> texts = {shown->username,
                                          "Trophies " + shown->trophyCount,
                                          "Victories " + shown->victories,
                                          "Win rate " + shown->winRate,
                                          "Highest trophies " + shown->maxTrophy,
                                          "Defeats " + shown->defeats,
                                          "Best wave " + shown->bestWave,
                                          "Units " + shown->unitsUnlocked,
                                          ""};
  for (size_t i = 0; i < texts.size() && i < profileTexts_.size(); ++i)
    if (profileTexts_[i]->text() != texts[i]) profileTexts_[i]->SetText(texts[i]);
}

// A new message replaces the one on screen and starts the time again.
void SocialScreen::ShowFloatingText(const std::string& text) {
  floatingText_->SetText(text);
  Show(&floatingText_->gameObject(), true);
  // Unscaled time, so slowing or pausing the game does not hold the message. Shown at 10.0, it
  // goes in the first LateUpdate at 12.0 or later.
  floatingUntil_ = runtime().time().unscaledTime() + kFloatingSeconds;
}

void SocialScreen::LateUpdate() {
  // Stands before the host_ test and checks floatingText_ itself, which is not there until Build
  // has run.
  if (floatingText_ && floatingText_->gameObject().activeSelf() && runtime().time().unscaledTime() >= floatingUntil_)
    Show(&floatingText_->gameObject(), false);
  if (!host_) return;
  // The list is synced only while open, but the popups and the profile in each frame, since it is
  // their sync that opens them.
  if (list_->activeSelf()) SyncList();
  SyncPopups();
  SyncProfile();
}

}  // namespace client
