/*
 * Builds and runs the player's profile panel, with its profile tab, its road of level rewards, the
 * avatar choice and the name change. Build creates the whole tree once, fills it and hides it;
 * opening it later copies fresh values from core::User into the same widgets. Game tables and
 * backend actions come through a flow source that may yield null, so it is asked again at each
 * use. The rows and the panel share one static count of unclaimed rewards, and
 * CheckNotifAndRefresh has to follow a change to it for the badges to agree. A claim is shown as
 * done at once and rolled back if the backend refuses.
 */
#include "menu/shell/user_content.h"

#include <algorithm>
#include <cmath>

#include "backend/lobby/resource_manager.h"
#include "battle/screen/battle_art.h"
#include "client/connection_manager.h"
#include "gui/screen_parts.h"
#include "core/assets/addressable_handler.h"
#include "core/assets/localization.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "core/user.h"
#include "platform/base/log.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ref.h"
#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "menu/shell/ui_utilities.h"
#include "platform/ui/sprites.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widgets.h"

namespace menu::shell {

namespace ui = platform::ui;
using namespace gui::parts;

namespace {

constexpr platform::Color kBadge{0.85f, 0.15f, 0.15f, 1}, kFill{0.3f, 0.75f, 0.95f, 1}, kShadow{0, 0, 0, 0.55f};
// The changer's words are light on its dark box.
constexpr platform::Color kInfo{0.86f, 0.90f, 1, 1}, kRed{1, 0.35f, 0.35f, 1}, kWhite{1, 1, 1, 1};
// The distance from one row's top to the next. Row placement, the content's height and the scroll
// jump in TogglePanels all use it, so they stay in step.
constexpr float kRowHeight = 170;

// Size, position and the label's font size are set after MakeButton has run, so they win over
// whatever it chose.
ui::Button* At(const char* name, ui::RectTransform& parent, const std::string& text, platform::Vector2 pos,
               std::function<void()> onClick, platform::Vector2 size = {320, 100}) {
  auto* b = MakeButton(name, parent, text, 0, std::move(onClick));
  ui::Rt(b->gameObject()).SetSizeDelta(size);
  ui::Rt(b->gameObject()).SetAnchoredPosition(pos);
  if (auto* label = b->gameObject().GetComponentInChildren<ui::Text>(true)) label->SetFontSize(34);
  return b;
}

// The text starts empty; SetUserInfo writes the profile's lines and InstantiateUserLevelObjects
// the rows'.
ui::Text* Line(const char* name, ui::RectTransform& parent, float x, float y, float size = 38) {
  auto* t = Label(name, parent, "", size, {440, 60}, y);
  ui::Rt(t->gameObject()).SetAnchoredPosition({x, y});
  t->SetRichText(false);  // player names show as typed
  return t;
}

bool Drawable(const std::string& sprite) { return SpriteDrawable(sprite); }

constexpr platform::Color kNoPicture{0.22f, 0.27f, 0.42f, 1};

// Null when the source is unset or currently yields no flow. Callers fetch the pointer for one use
// and test it rather than keep it.
backend::lobby::ResourceManager* Resources(const meta::economy::FlowSource& flow) {
  auto* f = flow ? flow() : nullptr;
  return f ? &f->resources() : nullptr;
}

}  // namespace

// FillUserLevelObjects resets it, a row that becomes claimable adds one, a claim takes one off and
// a refused claim puts it back. Being static, it would be shared by two panels alive together.
int32_t UserContent::unclaimedUserLevelObjects = 0;

// ---- CardObject ----

void CardObject::SetCardFields(const std::string& picture, bool isLegendary) {
  // Without a drawable picture the render is hidden and the bare tile remains.
  if (cardRender) {
    if (Drawable(picture)) cardRender->SetSprite(picture);
    Show(&cardRender->gameObject(), Drawable(picture));
  }
  Show(legendaryGlow, isLegendary);
}

// ---- UserLevelObject ----

float UserContent::LevelProgress() {
  auto* user = core::User::Instance();
  if (!user || user->ExperienceRequirements.empty()) return 0;
  const auto last = static_cast<int32_t>(user->ExperienceRequirements.size());
  // Level 1 is at index 0. A level outside the table borrows the nearest row and is logged. The
  // empty check above keeps the upper bound at 1 or more, which std::clamp requires.
  const int32_t at = std::clamp(user->Level, 1, last) - 1;
  if (at != user->Level - 1) platform::log::Warn("profile: level {} outside the table of {} levels", user->Level, last);
  const auto& range = user->ExperienceRequirements[static_cast<size_t>(at)];
  // A level without a range (its top reached) shows full.
  if (range.maxExp <= range.minExp) return 1;
  // With a range of 400 to 600, an experience of 450 gives 50 / 200 = 0.25. Experience outside the
  // range stops at an empty or a full bar.
  return std::clamp(static_cast<float>(user->Experience - range.minExp) / static_cast<float>(range.maxExp - range.minExp),
                    0.0f, 1.0f);
}

void UserLevelObject::FillProgressBar() {
  if (progressBarFill) progressBarFill->SetFillAmount(1);
}

// The share is that of the player's current level, not of this row's, so it suits the row the
// player stands on.
void UserLevelObject::RefreshProgressBar() {
  if (progressBarFill) progressBarFill->SetFillAmount(UserContent::LevelProgress());
}

void UserLevelObject::SetCollected(bool collected) {
  Show(collectedCheck, collected);
  // Uncollecting leaves the shadow alone, because a row still out of reach is shaded too. A caller
  // that wants it gone hides it itself, as ClaimLevel does.
  if (collected) Show(shadow, true);
}

// There is no separate flag: the button's interactable state is the record that a reward waits
// here.
bool UserLevelObject::claimable() const { return rewardFrameButton && rewardFrameButton->interactable(); }

// Puts the row into its state from scratch, so it can run again on a row already in use. It adds a
// claimable reward to the shared count without removing an earlier one, which is why
// FillUserLevelObjects zeroes the count before its pass over the rows.
void UserLevelObject::InstantiateUserLevelObjects(int32_t lvl, int32_t cumulativeExp, int32_t gemReward,
                                                  int32_t goldReward, bool isCollected) {
  level = lvl;
  auto* user = core::User::Instance();
  const int32_t playerLevel = user ? user->Level : 0;
  // Each figure says what it counts; a reward of none is not shown.
  levelText->SetText("Level " + std::to_string(lvl));
  cumulativeExperienceText->SetText(std::to_string(cumulativeExp) + " XP");
  goldRewardText->SetText(std::to_string(goldReward) + " Gold");
  gemText->SetText(std::to_string(gemReward) + " Gems");
  Show(&goldRewardText->gameObject(), goldReward > 0);
  Show(&gemText->gameObject(), gemReward > 0);
  SetButton(rewardFrameButton, false);
  // A refilled row would otherwise keep its old handler and gain a second one.
  rewardFrameButton->onClick.RemoveAllListeners();
  Show(collectedCheck, false);
  if (lvl == 1) {
    // Level 1 has no reward and always a full bar.
    Show(rewardFrame, false);
    Show(shadow, false);
    FillProgressBar();
    return;
  }
  Show(rewardFrame, true);
  if (isCollected) Show(collectedCheck, true);
  // The shadow marks both a level not yet reached and a reward already taken; the check mark tells
  // the two apart.
  if (playerLevel < lvl || isCollected) {
    Show(shadow, true);
  } else {
    SetButton(rewardFrameButton, true);
    // The handler holds a Ref and tests it, so it does not depend on the panel still being there
    // when the press comes.
    platform::engine::Ref<UserContent> owner(userContent);
    rewardFrameButton->onClick.AddListener([owner, lvl] {
      if (owner) owner->OnLevelObjectClicked(lvl);
    });
    ++UserContent::unclaimedUserLevelObjects;
  }
  // For a player at level 5, row 4 is full, row 5 shows the progress and row 6 is empty. A
  // collected row keeps the shadow set above.
  if (lvl < playerLevel) {
    FillProgressBar();
    if (!isCollected) Show(shadow, false);
  } else if (lvl == playerLevel) {
    RefreshProgressBar();
    if (!isCollected) Show(shadow, false);
  } else if (progressBarFill) {
    progressBarFill->SetFillAmount(0);
  }
}

void UserLevelObject::OnUserLevelUp(int32_t lvl) {
  RefreshProgressBar();
  // A row that is already claimable has been counted, and a collected one has nothing left, so
  // both stop here. Level 1 carries no reward. The bar above is refreshed in all these cases.
  if (lvl < 2 || claimable() || (collectedCheck && collectedCheck->activeSelf())) return;
  SetButton(rewardFrameButton, true);
  rewardFrameButton->onClick.RemoveAllListeners();
  platform::engine::Ref<UserContent> owner(userContent);
  rewardFrameButton->onClick.AddListener([owner, lvl] {
    if (owner) owner->OnLevelObjectClicked(lvl);
  });
  ++UserContent::unclaimedUserLevelObjects;
  Show(shadow, false);
}

// ---- UserContent ----

UserContent* UserContent::Build(platform::engine::Runtime& runtime, meta::economy::FlowSource flow,
                                ui::RectTransform& battlePage, ui::RectTransform& overlayRoot,
                                UserContentOptions options) {
  // The panel stays active while it is built and filled, and is hidden as the last step. Widgets
  // come first because the fill calls at the end write to them, several without a null check.
  auto* panel = Box("UserContent", overlayRoot, {1080, 1920}, 0, {0.10f, 0.12f, 0.20f, 1});
  auto* content = panel->AddComponent<UserContent>();
  // Only the address is kept, so the runtime has to outlive the panel.
  content->runtime_ = &runtime;
  content->flow = std::move(flow);
  content->options = std::move(options);
  content->panel_ = panel;
  platform::engine::Ref<UserContent> self(content);
  auto& p = ui::Rt(*panel);

  // This button sits on the battle page, outside the panel, so it stays usable while the panel is
  // hidden. Its handler goes through the Ref because it does not share the panel's object.
  auto* opener = MakeButton("ProfileButton", battlePage, "PROFILE", 0, [self] {
    if (self) self->OpenUserContent();
  });
  // Left of the trophy box, clear of the top bar's counters.
  ui::Rt(opener->gameObject()).SetSizeDelta({220, 100});
  ui::Rt(opener->gameObject()).SetAnchoredPosition({-400, 560});
  if (auto* label = opener->gameObject().GetComponentInChildren<ui::Text>(true)) label->SetFontSize(34);
  content->menuBadge_ = Box("Badge", ui::Rt(opener->gameObject()), {50, 50}, 45, kBadge);
  battle::screen::DrawAsBadge(*content->menuBadge_->GetComponent<ui::Image>());
  ui::Rt(*content->menuBadge_).SetAnchoredPosition({100, 40});
  content->menuBadgeText_ = Label("Count", ui::Rt(*content->menuBadge_), "", 32, {50, 50});
  // Stays hidden until CheckNotifAndRefresh finds a reward to claim.
  content->menuBadge_->SetActive(false);

  At("ProfileTab", p, "PROFILE", {-260, 840}, [self] {
    if (self) self->TogglePanels(true);
  }, {440, 110});
  auto* levelTab = At("LevelTab", p, "LEVELS", {260, 840}, [self] {
    if (self) self->TogglePanels(false);
  }, {440, 110});
  content->levelTabBadge_ = Box("Badge", ui::Rt(levelTab->gameObject()), {46, 46}, 40, kBadge);
  battle::screen::DrawAsBadge(*content->levelTabBadge_->GetComponent<ui::Image>());
  ui::Rt(*content->levelTabBadge_).SetAnchoredPosition({200, 40});
  content->levelTabBadge_->SetActive(false);
  At("CloseButton", p, "CLOSE", {0, -860}, [self] {
    if (self) self->CloseUserContent();
  });

  // The profile tab.
  content->profile_ = ui::CreateUiObject("Profile", &p);
  auto& profile = ui::Rt(*content->profile_);
  profile.SetSizeDelta({1040, 1560});
  auto* avatar = Box("Avatar", profile, {220, 220}, 560, kNoPicture);
  ui::Rt(*avatar).SetAnchoredPosition({-330, 560});
  content->avatar_ = avatar->GetComponent<ui::Image>();
  content->username_ = Line("Name", profile, 130, 620, 52);
  content->levelText_ = Line("LevelText", profile, 130, 540);
  auto* bar = Box("LevelBar", profile, {440, 30}, 490, {0, 0, 0, 0.4f});
  ui::Rt(*bar).SetAnchoredPosition({130, 490});
  auto* fill = Box("LevelFill", ui::Rt(*bar), {440, 30}, 0, kFill);
  content->levelFrame_ = fill->GetComponent<ui::Image>();
  content->levelFrame_->type = ui::Image::Type::Filled;
  content->trophy_ = Line("Trophy", profile, -260, 360);
  content->maxTrophy_ = Line("MaxTrophy", profile, 260, 360);
  content->victories_ = Line("Victories", profile, -260, 290);
  content->defeats_ = Line("Defeats", profile, 260, 290);
  content->winRate_ = Line("WinRate", profile, -260, 220);
  content->bestWave_ = Line("BestWave", profile, 260, 220);
  // The avatar popup and the name changer are created further down, so these handlers look them up
  // through the panel when pressed instead of capturing them now.
  At("AvatarButton", profile, "AVATAR", {-260, 110}, [self] {
    if (self && self->avatarPopup) self->avatarPopup->OpenUserAvatarPopup();
  }, {440, 110});
  At("NameChangeButton", profile, "CHANGE NAME", {260, 110}, [self] {
    if (self && self->usernameChanger) self->usernameChanger->OpenUsernameChanger();
  }, {440, 110});
  auto* cards = ui::CreateUiObject("Cards", &profile);
  ui::Rt(*cards).SetSizeDelta({1040, 600});
  ui::Rt(*cards).SetAnchoredPosition({0, -300});
  // Three columns at x -330, 0 and 330 in two rows; tile 4 lands at 0, -140. SetBattleDeck puts
  // the hero on tile 0 and unit k - 1 on tile k, so six tiles need five unit slots in a deck.
  for (int k = 0; k < 6; ++k) {
    auto* tile = Box("Card" + std::to_string(k), ui::Rt(*cards), {300, 260}, 0, {0.2f, 0.25f, 0.4f, 1});
    ui::Rt(*tile).SetAnchoredPosition({-330.0f + 330.0f * static_cast<float>(k % 3), k < 3 ? 140.0f : -140.0f});
    auto* card = tile->AddComponent<CardObject>();
    auto* render = Box("Render", ui::Rt(*tile), {280, 240}, 0, {1, 1, 1, 1});
    card->cardRender = render->GetComponent<ui::Image>();
    card->cardRender->preserveAspect = true;
    render->SetActive(false);  // shown once a picture is set
    card->legendaryGlow = Box("LegendaryGlow", ui::Rt(*tile), {300, 12}, -126, {1, 0.75f, 0.2f, 1});
    card->legendaryGlow->SetActive(false);
    card->unitInfoButton = tile->AddComponent<ui::Button>();
    content->cardObjects_.push_back(card);
  }

  // The level tab: the road in a vertical scroll.
  content->userLevel_ = ui::CreateUiObject("Level", &p);
  auto& level = ui::Rt(*content->userLevel_);
  level.SetSizeDelta({1040, 1560});
  auto* view = ui::CreateUiObject("Road", &level);
  ui::Rt(*view).SetSizeDelta({1000, 1500});
  view->AddComponent<ui::Image>()->SetColor({0, 0, 0, 0.2f});
  auto* scroll = view->AddComponent<ui::ScrollRect>();
  scroll->horizontal = false;
  auto* rows = ui::CreateUiObject("Rows", &ui::Rt(*view));
  content->rows_ = &ui::Rt(*rows);
  // Pinned to the view's top with the pivot at its own top, so the content grows downwards when
  // FillUserLevelObjects sets its height.
  content->rows_->SetAnchors({0.5f, 1}, {0.5f, 1});
  content->rows_->SetPivot({0.5f, 1});
  content->rows_->SetSizeDelta({1000, 0});
  scroll->content = content->rows_;
  content->userLevel_->SetActive(false);

  // The avatar choice.
  auto* avatarObject = Box("UserAvatarPopup", p, {1000, 1300}, 0, {0.16f, 0.18f, 0.28f, 1});
  content->avatarPopup = avatarObject->AddComponent<UserAvatarPopup>();
  content->avatarPopup->userContent = content;
  // The tiles scroll inside the panel, clipped to it.
  auto* avatarView = ui::CreateUiObject("Avatars", &ui::Rt(*avatarObject));
  ui::Rt(*avatarView).SetSizeDelta({960, 1000});
  ui::Rt(*avatarView).SetAnchoredPosition({0, 80});
  avatarView->AddComponent<ui::Image>()->SetColor({0, 0, 0, 0});
  avatarView->AddComponent<ui::Mask>()->showMaskGraphic = false;
  auto* avatarScroll = avatarView->AddComponent<ui::ScrollRect>();
  avatarScroll->horizontal = false;
  auto* grid = ui::CreateUiObject("Content", &ui::Rt(*avatarView));
  ui::Rt(*grid).SetAnchors({0.5f, 1}, {0.5f, 1});
  ui::Rt(*grid).SetPivot({0.5f, 1});
  ui::Rt(*grid).SetSizeDelta({960, 0});
  avatarScroll->content = &ui::Rt(*grid);
  // Has to be set before InitializeAvatars runs at the end, which returns without making a tile
  // when there is no grid.
  content->avatarPopup->grid_ = &ui::Rt(*grid);
  platform::engine::Ref<UserAvatarPopup> avatars(content->avatarPopup);
  At("ConfirmButton", ui::Rt(*avatarObject), "CONFIRM", {-220, -560}, [avatars] {
    if (avatars) avatars->OnConfirmButtonClicked();
  }, {400, 120});
  At("CloseButton", ui::Rt(*avatarObject), "CLOSE", {220, -560}, [avatars] {
    if (avatars) avatars->CloseUserAvatarPopup();
  }, {400, 120});
  avatarObject->SetActive(false);

  // The name change.
  auto* changerObject = Box("UsernameChanger", p, {940, 700}, 0, {0.16f, 0.18f, 0.28f, 1});
  auto* changer = changerObject->AddComponent<UsernameChanger>();
  content->usernameChanger = changer;
  changer->userContent = content;
  auto& c = ui::Rt(*changerObject);
  changer->infoText_ = Label("Info", c, "", 38, {880, 120}, 220);
  changer->infoText_->SetWordWrapping(true);
  changer->infoText_->SetRichText(false);
  auto* input = Box("Input", c, {760, 110}, 60, {1, 1, 1, 0.15f});
  changer->input_ = input->AddComponent<ui::InputField>();
  changer->input_->characterLimit = 24;
  changer->input_->textComponent = Label("Text", ui::Rt(*input), "", 44, {740, 100});
  changer->input_->textComponent->SetRichText(false);
  platform::engine::Ref<UsernameChanger> changerRef(changer);
  // The caption is left empty because CheckGemAmount writes it at each opening, as a price or as a
  // free change.
  changer->confirmButton_ = At("ConfirmButton", c, "", {-200, -180}, [changerRef] {
    if (changerRef) changerRef->ConfirmUsernameChange();
  }, {360, 120});
  changer->confirmText_ = changer->confirmButton_->gameObject().GetComponentInChildren<ui::Text>(true);
  changer->gemIcon_ = Box("GemIcon", ui::Rt(changer->confirmButton_->gameObject()), {56, 56}, 0, {0.3f, 0.9f, 0.5f, 1});
  // Without gem art the plain green box remains. With it the colour goes to white, so the box's
  // green does not tint the picture.
  if (const std::string gems = battle::screen::ArtSprite("gems"); !gems.empty()) {
    auto* icon = changer->gemIcon_->GetComponent<ui::Image>();
    icon->SetSprite(gems);
    icon->SetColor(kWhite);
  }
  ui::Rt(*changer->gemIcon_).SetAnchoredPosition({-120, 0});
  At("CloseButton", c, "CLOSE", {200, -180}, [changerRef] {
    if (changerRef) changerRef->CloseUsernameChanger(true);
  }, {360, 120});
  changerObject->SetActive(false);

  // Registered by service type, so code that has only the runtime can look them up, in the way
  // OpenUserContent looks up the analytics client.
  core::Service<core::UserContentServices>::Provide(runtime, content, panel);
  core::Service<core::UsernameChangerServices>::Provide(runtime, changer, changerObject);

  content->avatarPopup->InitializeAvatars();
  // 0 means no user was known yet; RefreshUserProfile then records the level instead of treating
  // it as a climb from 0.
  content->cachedUserLevel = core::User::Instance() ? core::User::Instance()->Level : 0;
  content->SetUserInfo();
  content->SetBattleDeck();
  // Runs now and not at the first opening, because its count feeds the badge on the battle page.
  content->FillUserLevelObjects();
  panel->SetActive(false);
  return content;
}

bool UserContent::isOpen() const { return panel_ && panel_->activeSelf(); }

void UserContent::OpenUserContent() {
  Sound("ui_transition_up");
  if (auto* analytics = core::Service<core::AnalyticsClient>::Get(*runtime_)) analytics->LogPageView("PlayerProfile", nullptr);
  // The values are brought up to date before the panel is shown. The rows are not refilled from
  // the reward table here; RefreshUserProfile changes just those that the player's level touches.
  // The panel opens on the profile tab whichever tab was left last.
  SetUserInfo();
  SetBattleDeck();
  RefreshUserProfile();
  panel_->SetActive(true);
  TogglePanels(true);
}

void UserContent::CloseUserContent() {
  Sound("ui_transition_down");
  // The popups are hidden directly instead of through their own close methods, which would add a
  // click. What they leave behind is harmless, since opening either one sets up its state again.
  if (avatarPopup) avatarPopup->gameObject().SetActive(false);
  if (usernameChanger) usernameChanger->gameObject().SetActive(false);
  panel_->SetActive(false);
  isOpenedFromAnotherPanel = false;
}

void UserContent::TogglePanels(bool isProfile) {
  Click();
  Show(profile_, isProfile);
  Show(userLevel_, !isProfile);
  if (isProfile || !rows_) return;
  // The first unclaimed entry comes into view.
  const int32_t at = LastCollectedLevelIndex();
  // Road index 6 is level 8, whose row begins 7 * 170 = 1190 down the content. Scrolling by (6 -
  // 2) * 170 = 680 leaves it 510 below the top, with three rows above it. Indexes up to 2 stay at
  // the top.
  rows_->SetAnchoredPosition({0, std::max(0.0f, (static_cast<float>(at) - 2) * kRowHeight)});
}

void UserContent::SetUserInfo() {
  auto* user = core::User::Instance();
  // Without a user the texts keep what they last showed.
  if (!user) return;
  username_->SetText(user->UserName);
  levelText_->SetText("Level " + std::to_string(user->Level));
  trophy_->SetText("Trophies " + std::to_string(user->Trophy));
  victories_->SetText("Victories " + std::to_string(user->victoryCount));
  winRate_->SetText("Win rate " + std::to_string(user->winrate) + "%");
  maxTrophy_->SetText("Best " + std::to_string(user->maximumTrophies));
  defeats_->SetText("Defeats " + std::to_string(user->defeatCount));
  bestWave_->SetText("Best wave " + std::to_string(user->bestWave));
  // The picture needs the resource tables, so it is left as it was while the flow source yields
  // nothing.
  if (auto* resources = Resources(flow)) UpdateAvatar(battle::screen::AvatarArt(resources->GetAvatarIconByID(user->AvatarIndex)));
  SetAvatarLevelFill();
}

// Changes the shown text alone; the user's record is not touched.
void UserContent::UpdateUsername(const std::string& newUsername) {
  if (username_) username_->SetText(newUsername);
}

void UserContent::UpdateAvatar(const std::string& picture) {
  if (!avatar_) return;
  if (Drawable(picture)) {
    avatar_->SetSprite(picture);
    avatar_->SetColor(kWhite);
  } else {
    avatar_->SetColor(kNoPicture);
  }
}

void UserContent::SetAvatarLevelFill() {
  if (levelFrame_) levelFrame_->SetFillAmount(LevelProgress());
}

void UserContent::SetBattleDeck() {
  auto* user = core::User::Instance();
  auto* f = flow ? flow() : nullptr;
  if (!user || !f || cardObjects_.empty()) return;
  const auto& tables = f->lobbyTables();
  // The index is held to 0..4, so Decks must have at least five entries. A selected index of 7
  // shows the last of the five.
  const auto& deck = user->Decks[static_cast<size_t>(std::clamp(user->SelectedDeckIndex, 0, 4))];
  auto* resources = Resources(flow);
  // The card's kind in the game's art, else the card record's own picture.
  auto picture = [](const std::string& id, const std::string& own) {
    std::string art = id.empty() ? std::string() : battle::screen::ArtSprite(id);
    return Drawable(art) ? art : own;
  };
  // A negative index turns into a huge size_t, so the one comparison below refuses it along with
  // an index past the table's end. The units use the same check.
  const auto hero = static_cast<size_t>(deck.heroIndex);
  if (hero < tables.HeroCardData.size() && tables.HeroCardData[hero])
    cardObjects_[0]->SetCardFields(
        picture(resources ? resources->GetHeroID(deck.heroIndex) : "", tables.HeroCardData[hero]->RenderedImage()), false);
  for (size_t k = 1; k < cardObjects_.size(); ++k) {
    const auto unit = static_cast<size_t>(deck.unitIndexes[k - 1]);
    if (unit >= tables.UnitCardData.size() || !tables.UnitCardData[unit]) {
      // A slot without a known card is cleared, or the tile would keep the card of the deck shown
      // before.
      cardObjects_[k]->SetCardFields("", false);
      continue;
    }
    const auto& card = *tables.UnitCardData[unit];
    cardObjects_[k]->SetCardFields(picture(resources ? resources->GetUnitID(deck.unitIndexes[k - 1]) : "", card.RenderedImage()),
                                   card.CardRarity == core::Rarity::Legendary);
  }
}

int32_t UserContent::LastCollectedLevelIndex() const {
  auto* user = core::User::Instance();
  if (!user) return 0;
  const auto& road = user->ExperienceRoad;
  // Finds the first entry not yet claimed, whether or not its level has been reached. The result
  // is also 0 without a user and when everything is claimed, which sends the road to its top.
  const auto it = std::find(road.begin(), road.end(), false);
  return it == road.end() ? 0 : static_cast<int32_t>(it - road.begin());
}

UserLevelObject* UserContent::LevelEntry(int32_t level) const {
  // Matches on the level stored in the row and not on its position. A level without a row gives
  // null, which callers have to test.
  for (auto* entry : levels_)
    if (entry->level == level) return entry;
  return nullptr;
}

void UserContent::FillUserLevelObjects() {
  // Each claimable row counts itself again below, so the old total must go first.
  unclaimedUserLevelObjects = 0;
  auto* resources = Resources(flow);
  auto* user = core::User::Instance();
  if (!resources || !user || !rows_) return;
  const auto& rewards = resources->ExperienceRewards();
  // More levels than rows grows the rows.
  while (levels_.size() < rewards.size()) {
    // Rows are made once and reused by later calls. Row i hangs 170 * i below the content's top,
    // so the fourth one starts at -510.
    const size_t i = levels_.size();
    auto* row = Box("Level" + std::to_string(i + 1), *rows_, {980, kRowHeight - 10}, 0, {0.2f, 0.24f, 0.36f, 1});
    auto& r = ui::Rt(*row);
    r.SetAnchors({0.5f, 1}, {0.5f, 1});
    r.SetPivot({0.5f, 1});
    r.SetAnchoredPosition({0, -kRowHeight * static_cast<float>(i)});
    auto* entry = row->AddComponent<UserLevelObject>();
    entry->userContent = this;
    entry->levelText = Line("Level", r, -400, 20, 52);
    entry->cumulativeExperienceText = Line("Exp", r, -150, 20);
    auto* bar = Box("Bar", r, {300, 20}, -50, {0, 0, 0, 0.4f});
    ui::Rt(*bar).SetAnchoredPosition({-150, -50});
    entry->progressBar = bar->GetComponent<ui::Image>();
    entry->progressBarFill = Box("Fill", ui::Rt(*bar), {300, 20}, 0, kFill)->GetComponent<ui::Image>();
    entry->progressBarFill->type = ui::Image::Type::Filled;
    entry->rewardFrame = ui::CreateUiObject("Reward", &r);
    auto& frame = ui::Rt(*entry->rewardFrame);
    entry->goldRewardText = Line("Gold", frame, 120, 30);
    entry->gemText = Line("Gem", frame, 120, -30);
    // Made without a handler; InstantiateUserLevelObjects adds one once the reward can be claimed.
    entry->rewardFrameButton = At("RewardButton", r, "CLAIM", {370, 0}, nullptr, {220, 100});
    entry->collectedCheck = Box("Check", r, {60, 60}, 0, {0.3f, 0.85f, 0.4f, 1});
    ui::Rt(*entry->collectedCheck).SetAnchoredPosition({370, 0});
    entry->shadow = Box("Shadow", r, {980, kRowHeight - 10}, 0, kShadow);
    // The shadow spans the whole row, the claim button included, so it must not catch the presses.
    entry->shadow->GetComponent<ui::Image>()->raycastTarget = false;
    levels_.push_back(entry);
  }
  rows_->SetSizeDelta({1000, kRowHeight * static_cast<float>(rewards.size())});
  for (size_t i = 0; i < levels_.size(); ++i) {
    // A table that has become shorter hides the surplus rows instead of destroying them.
    levels_[i]->gameObject().SetActive(i < rewards.size());
    if (i >= rewards.size()) continue;
    const auto& reward = rewards[i];
    // The road has no entry for level 1, so row 1, which is level 2, reads entry 0. This matches
    // the level - 2 of ClaimLevel as long as the table lists levels from 1 without gaps. A road
    // shorter than the table counts as unclaimed.
    const bool collected = i > 0 && i - 1 < user->ExperienceRoad.size() && user->ExperienceRoad[i - 1];
    levels_[i]->InstantiateUserLevelObjects(reward.level, reward.cumulativeExp, reward.gemReward, reward.goldReward,
                                            collected);
  }
  CheckNotifAndRefresh();
}

void UserContent::RefreshUserProfile() {
  auto* user = core::User::Instance();
  if (!user) return;
  if (user->Level != cachedUserLevel && cachedUserLevel != 0) {
    // Every level reached since: its reward becomes claimable.
    for (int32_t j = cachedUserLevel; j < user->Level; ++j) {
      // OnUserLevelUp gives the new row the player's present progress, and the next turn fills
      // that row as passed. Going from 3 to 5, row 4 opens and row 3 fills, then row 5 opens and
      // row 4 fills, so just row 5 keeps a partial bar.
      if (auto* entry = LevelEntry(j + 1)) entry->OnUserLevelUp(j + 1);
      if (auto* passed = LevelEntry(j)) passed->FillProgressBar();
    }
    // Never lowered, so a level that drops and returns does not announce its rewards again.
    cachedUserLevel = std::max(cachedUserLevel, user->Level);
  } else if (auto* entry = LevelEntry(user->Level)) {
    entry->RefreshProgressBar();
  }
  if (cachedUserLevel == 0) cachedUserLevel = user->Level;
  CheckNotifAndRefresh();
  SetAvatarLevelFill();
}

// Reads the shared count and leaves the rows alone, so it has to be called after the count has
// changed. Both badges appear together, but the number is written on the menu's one.
void UserContent::CheckNotifAndRefresh() {
  // Nothing to claim hides the badges (never a "0").
  const bool shown = unclaimedUserLevelObjects > 0;
  Show(menuBadge_, shown);
  Show(levelTabBadge_, shown);
  if (shown && menuBadgeText_) menuBadgeText_->SetText(std::to_string(unclaimedUserLevelObjects));
}

void UserContent::OnLevelObjectClicked(int32_t level) {
  auto* entry = LevelEntry(level);
  // Checked again at the press, because the row may have changed since its handler was added.
  // Levels under 2 have no road entry, and level - 2 would wrap round in ClaimLevel.
  if (!entry || !entry->claimable() || level < 2) return;
  // Nobody waits for the task, so ClaimLevel has to deal with a refusal itself.
  platform::task::Forget(ClaimLevel(level));
}

// Everything up to the co_await happens without waiting: the button goes off, the road entry is
// set, the count drops and the row turns to collected. A second press therefore finds nothing
// claimable. What follows the wait either keeps this state or undoes it step by step.
platform::task::Task<void> UserContent::ClaimLevel(int32_t level) {
  Click();
  auto* entry = LevelEntry(level);
  auto* user = core::User::Instance();
  auto* f = flow ? flow() : nullptr;
  if (!entry || !user || !f) co_return;
  // Shown as collected at once; undone when the backend refuses.
  SetButton(entry->rewardFrameButton, false);
  entry->rewardFrameButton->onClick.RemoveAllListeners();
  // Level 2 is entry 0 and level 7 is entry 5. A road too short for the entry is lengthened with
  // unclaimed levels.
  const auto at = static_cast<size_t>(level - 2);
  if (user->ExperienceRoad.size() <= at) user->ExperienceRoad.resize(at + 1, false);
  user->ExperienceRoad[at] = true;
  unclaimedUserLevelObjects = std::max(0, unclaimedUserLevelObjects - 1);
  // Keeps RefreshUserProfile from later treating the level just claimed as newly reached.
  cachedUserLevel = std::max(cachedUserLevel, level);
  entry->SetCollected(true);
  CheckNotifAndRefresh();
  // The panel or the row may be destroyed during the wait. Both Refs are taken beforehand, and
  // members are touched afterwards only once self has been tested.
  platform::engine::Ref<UserContent> self(this);
  platform::engine::Ref<UserLevelObject> row(entry);
  auto call = f->actions().ClaimExperienceRoad(level);
  ++claimsInFlight;
  const bool granted = co_await call;
  if (!self) co_return;
  --claimsInFlight;
  if (granted || !row) co_return;
  platform::log::Warn("profile: the level {} reward was not granted; it stays to claim", level);
  // The user is fetched anew and the size tested again, since either may have changed during the
  // wait.
  if (auto* u = core::User::Instance(); u && u->ExperienceRoad.size() > at) u->ExperienceRoad[at] = false;
  ++unclaimedUserLevelObjects;
  row->SetCollected(false);
  // SetCollected(false) does not lift the shadow, so it is hidden here.
  Show(row->shadow, false);
  SetButton(row->rewardFrameButton, true);
  // The handler was removed when the claim began; without a new one the button would light up and
  // do nothing.
  row->rewardFrameButton->onClick.AddListener([self, level] {
    if (self) self->OnLevelObjectClicked(level);
  });
  CheckNotifAndRefresh();
}

// ---- UserAvatarPopup ----

UserAvatarPopup::Entry* UserAvatarPopup::Find(int32_t id) {
  // The pointer leads into the avatars_ vector, so adding an entry can invalidate it. Use it at
  // once and do not store it.
  for (auto& e : avatars_)
    if (e.id == id) return &e;
  return nullptr;
}

// Runs at build time and again at each opening of the popup. A known ID has its tile updated and a
// new ID gets a tile, so repeated calls make no duplicates while newly owned avatars and newly
// loaded pictures show up.
void UserAvatarPopup::InitializeAvatars() {
  auto* resources = userContent ? Resources(userContent->flow) : nullptr;
  auto* user = core::User::Instance();
  if (!resources || !grid_) return;
  platform::engine::Ref<UserAvatarPopup> self(this);
  for (size_t i = 0; i < resources->AvatarData.size(); ++i) {
    const auto& data = resources->AvatarData[i];
    Entry* entry = Find(data.ID);
    if (!entry) {
      auto* tile = Box("Avatar" + std::to_string(data.ID), *grid_, {170, 170}, 0, {1, 1, 1, 1});
      // The number of tiles so far is the new tile's place in a grid of five columns. Place 7 is
      // column 2, row 1: x = -380 + 2 * 190 = 0, y = -95 - 190 = -285, and the grid becomes 380
      // high.
      const auto n = static_cast<float>(avatars_.size());
      ui::Rt(*tile).SetAnchors({0.5f, 1}, {0.5f, 1});
      ui::Rt(*tile).SetAnchoredPosition({-380.0f + 190.0f * std::fmod(n, 5.0f), -95.0f - 190.0f * std::floor(n / 5)});
      grid_->SetSizeDelta({960, 190.0f * (std::floor(n / 5) + 1)});
      Entry e;
      e.id = data.ID;
      e.button = tile->AddComponent<ui::Button>();
      Label("Id", ui::Rt(*tile), std::to_string(data.ID), 40, {160, 60});
      e.selectedFrame = Box("Selected", ui::Rt(*tile), {180, 14}, -92, {1, 0.8f, 0.2f, 1});
      e.selectedFrame->SetActive(false);
      avatars_.push_back(e);
      // Taken from the vector after the push, because the local Entry is a separate copy that ends
      // with this block.
      entry = &avatars_.back();
    }
    auto* image = entry->button->gameObject().GetComponent<ui::Image>();
    // The downloaded avatar picture, else the kind's own art (or the avatar mark).
    const std::string sprite = Drawable(data.AvatarSprite()) ? data.AvatarSprite() : battle::screen::AvatarArt(data.AvatarSprite());
    const bool picture = Drawable(sprite);
    if (image && picture) image->SetSprite(sprite);
    // The ID is written on the tile just while there is no picture to recognise it by.
    if (auto* number = entry->button->gameObject().GetComponentInChildren<ui::Text>(true)) Show(&number->gameObject(), !picture);
    const bool owned =
        user && std::find(user->OwnedAvatars.begin(), user->OwnedAvatars.end(), data.ID) != user->OwnedAvatars.end();
    // The same tile passes here at each opening, so handlers would pile up, and an avatar no
    // longer owned would keep its one.
    entry->button->onClick.RemoveAllListeners();
    const platform::Color base = picture ? kWhite : kNoPicture;
    // Avatars not owned are drawn at half brightness, white becoming 0.5 grey, and cannot be
    // pressed. Without a user none counts as owned.
    if (image) image->SetColor(owned ? base : platform::Color{base.r * 0.5f, base.g * 0.5f, base.b * 0.5f, 1});
    entry->button->SetInteractable(owned);
    if (owned) {
      const int32_t id = data.ID;
      entry->button->onClick.AddListener([self, id] {
        if (self) self->OnAvatarClicked(id);
      });
    }
  }
}

void UserAvatarPopup::OpenUserAvatarPopup() {
  Click();
  InitializeAvatars();
  auto* user = core::User::Instance();
  // Despite its name this holds an avatar's ID, not a place in the list. It starts from the user's
  // present avatar, so confirming straight away keeps it.
  selectedAvatarIndex = user ? user->AvatarIndex : 0;
  for (auto& e : avatars_) Show(e.selectedFrame, e.id == selectedAvatarIndex);
  gameObject().SetActive(true);
}

// Moves the frame and remembers the choice; the user's record is left alone until the choice is
// confirmed.
void UserAvatarPopup::OnAvatarClicked(int32_t id) {
  if (auto* previous = Find(selectedAvatarIndex); previous && previous->id != id) Show(previous->selectedFrame, false);
  if (auto* chosen = Find(id)) Show(chosen->selectedFrame, true);
  selectedAvatarIndex = id;
}

void UserAvatarPopup::OnConfirmButtonClicked() {
  // The same avatar sends nothing (User::ChangeAvatar), but the pictures refresh.
  if (auto* user = core::User::Instance()) user->ChangeAvatar(selectedAvatarIndex);
  // The picture is looked up from the choice itself, so it does not depend on what ChangeAvatar
  // has done by now. The setMenuAvatar callback is optional.
  if (userContent) {
    if (auto* resources = Resources(userContent->flow))
      userContent->UpdateAvatar(resources->GetAvatarIconByID(selectedAvatarIndex));
    if (userContent->options.setMenuAvatar) userContent->options.setMenuAvatar();
  }
  CloseUserAvatarPopup();
}

void UserAvatarPopup::CloseUserAvatarPopup() {
  Click();
  // Closing sends nothing. An unconfirmed choice is dropped, as the next opening starts again from
  // the user's avatar.
  for (auto& e : avatars_) Show(e.selectedFrame, false);
  gameObject().SetActive(false);
}

// ---- UsernameChanger ----

bool UsernameChanger::isOpen() const { return gameObject().activeSelf(); }

void UsernameChanger::OpenUsernameChanger() {
  Click();
  // An earlier attempt may have left a red message, typed text and a disabled confirm button, so
  // each of them is reset before the object is shown.
  infoText_->SetText("Please enter the nickname you would like to use");
  infoText_->SetColor(kInfo);
  input_->SetText("");
  CheckGemAmount();
  SetButton(confirmButton_, true);
  gameObject().SetActive(true);
}

void UsernameChanger::CheckGemAmount() {
  auto* user = core::User::Instance();
  if (user && user->IsFreeUsernameChangeUsed) {
    confirmText_->SetText(std::to_string(kPrice));
    // Too few gems turn the price red but leave the button on, because pressing it is what brings
    // up the offer to go to the shop.
    confirmText_->SetColor(user->Gem >= kPrice ? kWhite : kRed);
    Show(gemIcon_, true);
  } else {
    // The first change is free: the button confirms, and says it costs nothing.
    using core::LocalizationManager, core::LocalizedStringEnum, core::CaseType;
    // The caption carries a size tag, so this label needs rich text, unlike the message and input
    // texts, where it is switched off. Having no user also leads here.
    confirmText_->SetText(LocalizationManager::GetTextWithKeyWithDefault(LocalizedStringEnum::CONFIRM, "CONFIRM", CaseType::UpperCase) +
                          " <size=30>" +
                          LocalizationManager::GetTextWithKeyWithDefault(LocalizedStringEnum::FREE, "FREE", CaseType::UpperCase) +
                          "</size>");
    confirmText_->SetColor(kWhite);
    Show(gemIcon_, false);
  }
}

void UsernameChanger::ConfirmUsernameChange() {
  Click();
  auto* user = core::User::Instance();
  if (user && user->IsFreeUsernameChangeUsed && user->Gem < kPrice) {
    // The callback is handed to openNotEnoughGems and may run later, so it holds a Ref and tests
    // it first.
    platform::engine::Ref<UsernameChanger> self(this);
    auto toShop = [self] {
      if (!self) return;
      // The owner is read before the changer closes. The changer closes first, without a click,
      // then the panel, and the shop opens last.
      auto* owner = self->userContent;
      self->CloseUsernameChanger(false);
      if (owner) {
        owner->CloseUserContent();
        if (owner->options.goToShop) owner->options.goToShop();
      }
    };
    if (userContent && userContent->options.openNotEnoughGems) {
      userContent->options.openNotEnoughGems(toShop);
    } else {
      // Used when no callback was supplied to offer the shop.
      UpdateResponseMessage("Not enough gems");
    }
    return;
  }
  auto* f = userContent && userContent->flow ? userContent->flow() : nullptr;
  if (!f) return;
  // Switched off before the name is sent so a second press cannot send it twice.
  // EnableConfirmButton or the next opening switches it on again.
  SetButton(confirmButton_, false);
  f->actions().UserSetNewUserName(input_->text());
}

void UsernameChanger::EnableConfirmButton(bool enabled) { SetButton(confirmButton_, enabled); }

// Shows text in red, so it suits refusals and errors. An empty text is shown as a connection
// error; the next opening or closing restores the normal prompt.
void UsernameChanger::UpdateResponseMessage(const std::string& text) {
  infoText_->SetText(text.empty() ? std::string("Connection Error!") : text);
  infoText_->SetColor(kRed);
}

void UsernameChanger::CloseUsernameChanger(bool playSfx) {
  // The sound is optional because the way to the shop closes the changer from code, not by its own
  // button.
  if (playSfx) Click();
  input_->SetText(core::LocalizationManager::GetTextWithKeyWithDefault(core::LocalizedStringEnum::USERNAME, "USERNAME"));
  infoText_->SetText("Please enter the nickname you would like to use");
  infoText_->SetColor(kInfo);
  gameObject().SetActive(false);
}

}  // namespace menu::shell
