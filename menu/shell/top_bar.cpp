/*
 * Builds the upper part of the battle page and keeps it up to date: the profile button with its
 * level bar, the announcement banner, the quest button's badges and the currency row. BuildTopBar
 * puts two components on the page, one for the profile and quest parts and one for the currencies,
 * and connects them to the shell. Later refreshes come through callbacks: an arrival on the menu
 * updates the level, badges and avatar, and the career and beginner quest managers can ask for the
 * badges alone. The quest badges show either the "new" label or the count, and the label blocks
 * count updates until the quest button is tapped.
 */
#include "menu/shell/top_bar.h"

#include <algorithm>
#include <utility>

#include "backend/lobby/resource_manager.h"
#include "battle/screen/battle_art.h"
#include "battle/screen/tooltip.h"
#include "gui/widgets.h"
#include "core/assets/localization.h"
#include "core/user.h"
#include "menu/economy/gold_trophy_gain_effect.h"
#include "menu/shell/notif_badge_handler.h"
#include "menu/shell/ui_manager.h"
#include "meta/economy/shop_manager.h"
#include "meta/liveops/thematic_event_parts.h"
#include "meta/progression/beginner_quest_manager.h"
#include "meta/progression/career_manager.h"
#include "meta/progression/quest_manager.h"
#include "platform/base/log.h"
#include "platform/base/settings_store.h"
#include "platform/engine/runtime.h"
#include "platform/tween/runner.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/widgets.h"

namespace menu::shell {

using menu::economy::FindTopBarCounters;

namespace ui = platform::ui;
using namespace gui::parts;
using battle::screen::PointerAlignment;
using battle::screen::PointerDirection;
using core::LocalizedStringEnum;

namespace {

// The small buttons' labels, 40 high over all of the button.
constexpr LabelFit kButtonFit{40};

// Makes a bar for display only, which the player cannot drag. Box takes just a y, so the full
// position is set afterwards. The fill starts with no width, anchored to the left edge, and the
// slider widens it with its value.
ui::Slider* MakeSlider(const std::string& name, ui::RectTransform& parent, platform::Vector2 size, platform::Vector2 at) {
  auto* object = Box(name, parent, size, at.y, {0.05f, 0.06f, 0.12f, 1});
  auto& rt = ui::Rt(*object);
  rt.SetAnchoredPosition(at);
  auto* fill = Box("Fill", rt, {0, 0}, 0, {0.35f, 0.8f, 1, 1});
  auto& fillRt = ui::Rt(*fill);
  fillRt.SetAnchors({0, 0}, {0, 1});
  fillRt.SetSizeDelta({0, 0});
  auto* slider = object->AddComponent<ui::Slider>();
  slider->fillRect = platform::engine::Ref<ui::RectTransform>(&fillRt);
  slider->SetInteractable(false);
  return slider;
}

// The currency row along the page's top edge, clear of the settings button below it.
constexpr float kBarY = 915, kGoldX = -330, kGemX = 130, kSideButton = 150;

}  // namespace

// Which quests count depends on whether the beginner quests are done. Take seasonal 2, career 1,
// daily 3, themed 0, beginnerUnclaimed 2 and zeroToHeroUnclaimed 4. Before completion the total is
// 2 + 1 + 2 + 4 + 0 = 9, without the daily quests. After it the total is 2 + 1 + 3 + 0 + 4 = 10,
// or 6 once zeroToHeroComplete is set.
int QuestButtonTotal(const QuestButtonCounts& c) {
  if (c.beginnerComplete)
    return c.seasonal + c.career + c.daily + c.themed + (c.zeroToHeroComplete ? 0 : c.zeroToHeroUnclaimed);
  return c.seasonal + c.career + c.beginnerUnclaimed + c.zeroToHeroUnclaimed + c.themed;
}

// Takes a snapshot of the counts as they are now. A manager that does not exist leaves its fields
// at their defaults, while the themed and zero-to-hero values are static and need no instance.
QuestButtonCounts SceneQuestCounts() {
  QuestButtonCounts c;
  if (auto* quests = meta::progression::QuestManager::Instance()) {
    c.daily = quests->dailyReadyToTurnInCount;
    c.seasonal = quests->seasonalReadyToTurnInCount;
  }
  if (auto* career = meta::progression::CareerManager::Instance()) c.career = career->unclaimedRewardCount;
  if (auto* beginner = meta::progression::BeginnerQuestManager::Instance()) {
    c.beginnerUnclaimed = beginner->UnclaimedQuestCount;
    c.beginnerComplete = beginner->BeginnerQuestsComplete;
  }
  c.themed = meta::liveops::ThematicLiveOpsQuestManager::unclaimedQuestCount;
  c.zeroToHeroUnclaimed = ZeroToHeroQuestState::unclaimed;
  c.zeroToHeroComplete = ZeroToHeroQuestState::complete;
  return c;
}

// ---- MainMenuTopButtons ----

void MainMenuTopButtons::Build(ui::RectTransform& page, ui::Button* quest) {
  userProfileButton = SmallButton("UserProfileButton", page, "", {-400, 760}, {220, 130}, kButtonFit, [this] {
    // openUserContent is read at the tap and not when the button is made, so BuildTopBar can set
    // it after Build has returned.
    Click();
    if (openUserContent) openUserContent();
  });
  auto& profile = ui::Rt(userProfileButton->gameObject());
  auto* avatar = Box("Avatar", profile, {90, 90}, 10, {0.55f, 0.6f, 0.75f, 1});
  ui::Rt(*avatar).SetAnchoredPosition({-55, 10});
  userProfileAvatar = avatar->GetComponent<ui::Image>();
  userProfileAvatar->raycastTarget = false;
  levelText = Label("LevelText", profile, "", 40, {100, 60}, 10);
  ui::Rt(levelText->gameObject()).SetAnchoredPosition({55, 10});
  levelSlider = MakeSlider("LevelSlider", profile, {190, 16}, {0, -48});
  // The menu controller's announcement line is the banner when the page has one.
  for (auto* text : page.gameObject().GetComponentsInChildren<ui::Text>(true))
    if (text->gameObject().name == "Announcement") announcementText = text;
  // A text found on the page acts as its own banner: showing or hiding the announcement switches
  // that text's object, and its present state is left alone here. Otherwise a coloured box with a
  // text inside is made and starts hidden.
  if (announcementText) {
    announcementParent = &announcementText->gameObject();
  } else {
    announcementParent = Box("Announcement", page, {1000, 80}, 820, {0.6f, 0.2f, 0.15f, 0.85f});
    announcementText = Label("Text", ui::Rt(*announcementParent), "", 36, {980, 80});
    announcementParent->SetActive(false);
  }
  questButton = quest;
  // A page may have no quest button. The badge handler and the shine image are then not created,
  // and the quest methods below test for them before doing anything.
  if (questButton) {
    auto& rt = ui::Rt(questButton->gameObject());
    auto* shine = Box("QuestShine", rt, {0, 0}, 0, {1, 0.9f, 0.4f, 0.35f});
    ui::Rt(*shine).Stretch();
    questNotificationBackground = shine->GetComponent<ui::Image>();
    questNotificationBackground->raycastTarget = false;
    // The shine starts switched off; CheckIfQuestsRefreshed turns it on together with the "new"
    // label, and a tap turns both off.
    questNotificationBackground->SetEnabled(false);
    questNotifBadgeHandler = &AddNotifBadgeHandler(rt, {240, 110});
    // Left of the quest screen's own pin.
    questNotifBadgeHandler->SetGreenBadgePosition({-102, 37});
    questNotifBadgeHandler->SetRedLabelPosition({-80, 37});
    questNotifBadgeHandler->SetPurpleBadgePosition({-102, -37});
    questButton->onClick.AddListener([this] { OnQuestButtonClicked(); });
  }
  // Comes last because it writes the level text and the slider made above.
  SetLevel();
}

void MainMenuTopButtons::Start() {
  // The loop runs for the component's whole life, even while the quest shine is off;
  // SetRewardShineForQuest drops the steps nobody would see.
  shine_ = runtime()
               .tweens()
               .Value<float>(-1, 1.7f, 2, [this](float t) { SetRewardShineForQuest(t); })
               .SetEase(platform::tween::Ease::Linear)
               .SetLoops(-1)
               .SetTarget(this);
}

// The endless tween calls back into this object, so it must not outlive it.
void MainMenuTopButtons::OnDestroy() { shine_.Kill(); }

// Shows the user's level and how far they are through it. Without a user the text and the bar keep
// what they showed before.
void MainMenuTopButtons::SetLevel() {
  auto* user = core::User::Instance();
  if (!user) return;
  levelText->SetText(std::to_string(user->Level));
  const auto& table = user->ExperienceRequirements;
  // An empty table has to leave here: the clamp below would get an upper bound of -1, under its
  // lower bound of 0, which std::clamp does not allow.
  if (table.empty()) {
    levelSlider->SetValue(0);
    return;
  }
  // Levels count from 1 and the table from 0. With 10 entries, level 12 gives 11, which is cut to
  // index 9, so the bar uses the range of level 10 and the warning says so. The text still shows
  // the real level.
  const int index = std::clamp(user->Level - 1, 0, static_cast<int>(table.size()) - 1);
  if (index != user->Level - 1)
    platform::log::Warn("top bar: level {} is outside the level table of {}; its bar uses level {}", user->Level,
                        table.size(), index + 1);
  const auto& range = table[static_cast<size_t>(index)];
  // The bar shows progress inside the level's own range, not the total experience: with a range of
  // 100 to 300 and 150 experience it is 50 / 200 = 0.25.
  const int span = range.maxExp - range.minExp;
  // An empty range has nothing to divide: the bar is full.
  const float value = span != 0 ? static_cast<float>(user->Experience - range.minExp) / static_cast<float>(span) : 1.0f;
  // Experience outside the chosen range, as can happen when the index was cut, gives an empty or a
  // full bar.
  levelSlider->SetValue(std::clamp(value, 0.0f, 1.0f));
}

void MainMenuTopButtons::SetProfileAvatar(const std::string& sprite) {
  userProfileAvatar->SetSprite(sprite);
  // A picture in its own colours; none keeps the plain square's colour.
  if (!sprite.empty()) userProfileAvatar->SetColor(platform::Color::white());
}

// No value hides the banner and leaves its old text in place; any given text shows it, even one
// without characters.
void MainMenuTopButtons::ActivateAnnouncement(const std::optional<std::string>& text) {
  Show(announcementParent, text.has_value());
  if (text) announcementText->SetText(*text);
}

void MainMenuTopButtons::UpdateQuestButtonIndicator() {
  if (!questNotifBadgeHandler) return;
  // The "new" label keeps the count as it was until the quest button is tapped.
  if (questNotifBadgeHandler->isNewLabelActive()) return;
  // The counts are asked for anew on each refresh, so nothing here has to be told when a single
  // quest changes. Without a questCounts callback the default counts are used.
  questNotifBadgeHandler->SetGreenBadge(QuestButtonTotal(questCounts ? questCounts() : QuestButtonCounts{}));
}

// Refreshes the count, then, while the setting "FirstTimeQuestOpened" is 0 or missing, covers it
// with the "new" label and the shine.
void MainMenuTopButtons::CheckIfQuestsRefreshed() {
  UpdateQuestButtonIndicator();
  if (!questNotifBadgeHandler) return;
  if (runtime().settings().GetInt("FirstTimeQuestOpened", 0) != 0) return;
  questNotifBadgeHandler->SetRedLabel(true);
  questNotificationBackground->SetEnabled(true);
  // The green badge goes off after the refresh above may have set it. From then on the active
  // label makes UpdateQuestButtonIndicator return early, so the count does not come back beside
  // it.
  questNotifBadgeHandler->SetGreenBadge(false);
  questNotifBadgeHandler->SetPurpleBadge(false);
}

// A tap ends the "new" state and brings the count back. While "FirstTimeQuestOpened" is still 0,
// the next CheckIfQuestsRefreshed puts the label up again.
void MainMenuTopButtons::OnQuestButtonClicked() {
  if (!questNotifBadgeHandler) return;
  questNotificationBackground->SetEnabled(false);
  // Has to come before the refresh at the end, which does nothing while the label is active.
  questNotifBadgeHandler->SetRedLabel(false);
  const QuestButtonCounts counts = questCounts ? questCounts() : QuestButtonCounts{};
  // The purple badge is decided only once the beginner quests are complete; before that it stays
  // as it is.
  if (counts.beginnerComplete) {
    auto& store = runtime().settings();
    // The daily advert quest may be refilled: the quest screen's daily pin rule.
    const bool refill = store.GetInt("IsWatchAdCompleted", -1) == 0 || store.GetInt("IsRefillOpen", 0) != 1;
    // The badge is off only when "IsRefillOpen" is 1 and "IsWatchAdCompleted" is anything but 0.
    // With neither setting stored the defaults are 0 and -1, so the second test holds and the
    // badge shows.
    questNotifBadgeHandler->SetPurpleBadge(refill);
  }
  UpdateQuestButtonIndicator();
}

void MainMenuTopButtons::SetRewardShineForQuest(float t) {
  if (questNotificationBackground && questNotificationBackground->enabled())
    questNotificationBackground->material().SetFloat("_ShineLocation", t);
}

// ---- ResourcePanel ----

void ResourcePanel::Build(ui::RectTransform& page, std::function<void(bool isGold)> goToShop) {
  // Lays out one row with gold on the left and gems on the right. The counters belong to the page
  // and take kBarY themselves, while the buttons are children of the bar and sit at its y of 0.
  auto* object = ui::CreateUiObject("ResourcePanel", &page);
  auto& bar = ui::Rt(*object);
  bar.SetSizeDelta({1080, 70});
  bar.SetAnchoredPosition({0, kBarY});
  // The page's counters (the fly-ins land on them) move into the bar's row.
  const auto counters = FindTopBarCounters(page);
  auto text = [&](ui::Text* found, const char* name, float x) {
    // A counter already on the page is reused, so code that holds it keeps working; a missing one
    // is made. Both get the same size and place.
    ui::Text* t = found ? found : Label(name, page, "", 44, {200, 60}, kBarY);
    auto& rt = ui::Rt(t->gameObject());
    rt.SetSizeDelta({200, 60});
    rt.SetAnchoredPosition({x, kBarY});
    return t;
  };
  goldText = text(counters.gold, "Gold", kGoldX);
  gemText = text(counters.gem, "Gems", kGemX);
  // The targets of the fly-in effects move along with the counters, or the coins and gems would
  // land where the counters used to be. Inactive targets are moved as well, and a page without
  // them is left as it is.
  for (auto [name, x] : {std::pair{"GoldFlyTarget", kGoldX}, std::pair{"GemFlyTarget", kGemX}}) {
    for (auto* rt : page.gameObject().GetComponentsInChildren<ui::RectTransform>(true))
      if (rt->gameObject().name == name) rt->SetAnchoredPosition({x, kBarY});
  }
  // Empty rects 40 units below the row's centre for the tooltips to point at. They share the x of
  // the info buttons: -330 - 150 = -480 for gold and 130 - 150 = -20 for gems.
  auto anchor = [&](const char* name, float x) {
    auto& rt = ui::Rt(*ui::CreateUiObject(name, &bar));
    rt.SetSizeDelta({60, 60});
    rt.SetAnchoredPosition({x, -40});
    return &rt;
  };
  goldTooltipRT = anchor("GoldTooltipAnchor", kGoldX - kSideButton);
  gemTooltipRT = anchor("GemTooltipAnchor", kGemX - kSideButton);
  goldInfoButton = SmallButton("GoldInfoButton", bar, "i", {kGoldX - kSideButton, 0}, {56, 56}, kButtonFit,
                               [this] { OnGoldInfoButtonClicked(); });
  gemInfoButton = SmallButton("GemInfoButton", bar, "i", {kGemX - kSideButton, 0}, {56, 56}, kButtonFit,
                              [this] { OnGemInfoButtonClicked(); });
  // Each plus button keeps its own copy of goToShop, since the parameter is gone once Build
  // returns. The flag tells the shop which currency was asked for, true for gold.
  moreGoldButton = SmallButton("MoreGoldButton", bar, "+", {kGoldX + kSideButton, 0}, {56, 56}, kButtonFit, [goToShop] {
    Click();
    if (goToShop) goToShop(true);
  });
  moreGemButton = SmallButton("MoreGemButton", bar, "+", {kGemX + kSideButton, 0}, {56, 56}, kButtonFit, [goToShop] {
    Click();
    if (goToShop) goToShop(false);
  });
  for (auto* info : {goldInfoButton, gemInfoButton}) battle::screen::DrawAsMark(*info, battle::screen::MenuMark::Info);
  for (auto* more : {moreGoldButton, moreGemButton}) battle::screen::DrawAsMark(*more, battle::screen::MenuMark::Plus);
  auto* tip = ui::CreateUiObject("ResourceBarTooltip", &page);
  ui::Rt(*tip).SetSizeDelta({500, 200});
  // One tooltip serves both currencies, so each info button sets its anchor and text again before
  // opening it.
  resourceBarTooltip = tip->AddComponent<battle::screen::Tooltip>();
  resourceBarTooltip->Build();
  tip->SetActive(false);
}

void ResourcePanel::SetGoldAmount(const std::string& amount) { goldText->SetText(amount); }
void ResourcePanel::SetGemAmount(const std::string& amount) { gemText->SetText(amount); }

void ResourcePanel::OnGoldInfoButtonClicked() {
  // Initialising comes before opening, because the tooltip may still hold the gem text and anchor.
  // The English text is the default passed for the GOLDINFO key.
  resourceBarTooltip->InitializeTooltipAsChild(
      goldTooltipRT,
      core::LocalizationManager::GetTextWithKeyWithDefault(
          LocalizedStringEnum::GOLDINFO,
          "<color=#ff8501>Gold</color> is used to buy and upgrade cards (units, heroes). You get "
          "<color=#ff8501>Gold</color> from winning battles and chests."),
      PointerDirection::Top, PointerAlignment::Left, "", 0, true);
  resourceBarTooltip->OpenTooltip();
}

void ResourcePanel::OnGemInfoButtonClicked() {
  resourceBarTooltip->InitializeTooltipAsChild(
      gemTooltipRT,
      core::LocalizationManager::GetTextWithKeyWithDefault(
          LocalizedStringEnum::GEMINFO,
          "<color=#01de01>Gems</color> can be used to buy most in-game items: chests, Gold, challenge tickets, and "
          "to speed up chest unlocks."),
      PointerDirection::Top, PointerAlignment::Left, "", 0, false);
  resourceBarTooltip->OpenTooltip();
}

// ---- The battle page's bars ----

MainMenuTopButtons* BuildTopBar(platform::engine::Runtime& runtime, UIManager& shell) {
  // Inactive buttons are searched too, and if several are called "QuestButton" the last one found
  // is used. With none, the top bar is built without its quest part.
  auto& page = shell.PageRoot(MainMenuCanvasPanel::Battle);
  ui::Button* quest = nullptr;
  for (auto* b : page.gameObject().GetComponentsInChildren<ui::Button>(true))
    if (b->gameObject().name == "QuestButton") quest = b;
  auto* top = page.gameObject().AddComponent<MainMenuTopButtons>();
  top->Build(page, quest);
  // This callback and the shop one below hold the shell by reference, so the shell has to outlive
  // the page's buttons.
  top->openUserContent = [&shell] { shell.OpenUserContent(); };
  auto* resources = page.gameObject().AddComponent<ResourcePanel>();
  resources->Build(page, [&shell](bool isGold) { shell.GoToShop(isGold); });
  // A hook that is already set is kept. The default looks up the shop manager at the time of the
  // call, so the shop may be created after this bar, and without one the call does nothing.
  if (!shell.hooks.goToShopSection) shell.hooks.goToShopSection = [](bool isGold) {
    if (auto* shop = meta::economy::ShopManager::Instance()) {
      if (isGold) shop->MoveToGoldSection();
      else shop->MoveToGemSection();
    }
  };
  // The callbacks below are stored in the shell and in the managers and can outlive the page. They
  // hold this reference and test it, so a call after the component is gone does nothing.
  platform::engine::Ref<MainMenuTopButtons> ref(top);
  auto update = [ref] {
    if (ref) ref->CheckIfQuestsRefreshed();
  };
  shell.updateQuestMenuIndicator = update;
  // Each arrival refreshes the level bar and the quest button.
  shell.arrival.setMenuAvatar = [ref, before = shell.arrival.setMenuAvatar] {
    // The handler that was set before is kept and runs first, even when the top bar no longer
    // exists; replacing it outright would lose its work.
    if (before) before();
    if (!ref) return;
    ref->SetLevel();
    ref->CheckIfQuestsRefreshed();
    auto* resources = backend::lobby::ResourceManager::Of(ref->runtime());
    auto* user = core::User::Instance();
    // The avatar needs both the resource manager, to turn the index into an icon, and a user. If
    // either is missing the present picture stays.
    if (resources && user) ref->SetProfileAvatar(battle::screen::AvatarArt(resources->GetAvatarIconByID(user->AvatarIndex)));
  };
  // Only managers that exist at this moment receive the callback, so they have to be created
  // before the bar for their changes to reach the quest badges directly.
  if (auto* career = meta::progression::CareerManager::Instance()) career->updateQuestMenuIndicator = update;
  if (auto* beginner = meta::progression::BeginnerQuestManager::Instance()) beginner->updateQuestMenuIndicator = update;
  (void)runtime;
  return top;
}

}  // namespace menu::shell
