/*
 * Builds a chest's contents popup once, hidden, and then refills the same objects each time a
 * chest is opened. Initialize resets the frame, reads the chest's odds for the arena, shows a tile
 * for each reward and lets ApplySizing pick the layout from the tile count. It also hides the
 * action buttons, so callers choose and bind theirs after it; the slot handlers pass
 * currentChestSlot as it stands at the click. Closing only deactivates the root and gives the menu
 * its swipe back. At the end, a small view wraps the popup for other screens and checks a shared
 * life flag before it touches it.
 */
#include "menu/economy/chest_info_popup.h"

#include "battle/screen/battle_art.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "backend/lobby/arena_manager.h"
#include "backend/lobby/resource_manager.h"
#include "battle/screen/tooltip.h"
#include "gui/screen_parts.h"
#include "core/assets/localization.h"
#include "core/lobby/chest_odds.h"
#include "platform/base/log.h"
#include "platform/engine/runtime.h"
#include "platform/tween/runner.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tweens.h"

namespace menu::economy {

namespace ui = platform::ui;
namespace tw = platform::tween;
using platform::Color;
using platform::Vector2;
using platform::engine::GameObject;

// Turns hours into rich text with at most two units. 3 gives "3h" and 1.5 gives "1h30m"; below one
// hour the text falls to minutes and seconds, so 0.5 gives "30m" and 0.01 gives "40s". Zero has no
// fraction and reads "0h".
std::string StartButtonTimeText(float hours) {
  const float whole = std::floor(hours);
  const float fraction = hours - whole;
  const auto w = static_cast<int64_t>(whole);
  if (fraction == 0) return fmt::format("<size=55>{}</size><size=50>h</size>", w);
  if (hours >= 1) {
    // The integer division drops the seconds: for 1.51 hours the fraction is about 1836 s, which
    // gives 30 minutes.
    const auto minutes = static_cast<int64_t>(std::ceil(fraction * 3600.0f)) / 60;
    return fmt::format("<size=50>{}</size><size=45>h</size><size=50>{}</size><size=45>m</size>", w, minutes);
  }
  // Steps of 10 s; a half step goes to the even one.
  const auto s = static_cast<int64_t>(std::nearbyint(fraction * 360.0f)) * 10;
  if (s > 60) {
    // Whole minutes leave out the seconds: 0.5 hours is 180 steps, 1800 s, "30m". 0.02 hours is
    // 7.2 steps, rounded to 7, so 70 s and "1m10s".
    if (s % 60 == 0) return fmt::format("<size=50>{}</size><size=45>m</size>", s / 60);
    return fmt::format("<size=50>{}</size><size=45>m</size><size=50>{}</size><size=45>s</size>", s / 60, s % 60);
  }
  return fmt::format("<size=50>{}</size><size=45>s</size>", s);
}

namespace {

constexpr Color kFrame{0.10f, 0.12f, 0.20f, 0.98f};
constexpr Color kInner{0.05f, 0.07f, 0.13f, 1};
// The big frame holds five or more reward tiles, the small one up to four; ApplySizing switches
// the frame and its inner panel together.
constexpr Vector2 kBigFrame{981.9785f, 1061}, kSmallFrame{981.9785f, 782.5693f};
// The bottom buttons' centre above the frame's lower edge.
constexpr float kButtonsY = 100;
constexpr Vector2 kBigInner{864, 548}, kSmallInner{864, 279.9526f};
// Measured from the frame's top left corner, where Build anchors the inner panel, so a negative y
// goes down.
constexpr Vector2 kBigInnerAt{492.4709f, -493}, kSmallInnerAt{492.4709f, -352.6946f};

// The names, labels and colours are parallel tables indexed by the Entry value, so a new entry
// needs a row in each at the same place. Initialize also adds 0 to 3 to CommonUnit and CommonHero,
// so the four rarities must stay consecutive and in this order.
constexpr const char* kEntryNames[ChestInfoPopup::kEntries] = {"Gold",       "CommonUnit", "RareUnit",
                                                               "EpicUnit",   "LegendaryUnit", "CommonHero",
                                                               "RareHero",   "EpicHero",  "LegendaryHero"};
constexpr const char* kEntryLabels[ChestInfoPopup::kEntries] = {
    "", "Common", "Rare", "Epic", "Legendary", "Common Hero", "Rare Hero", "Epic Hero", "Legendary Hero"};
constexpr Color kEntryColors[ChestInfoPopup::kEntries] = {
    {0.95f, 0.75f, 0.2f, 1}, {0.7f, 0.7f, 0.7f, 1},  {0.25f, 0.55f, 1, 1}, {0.7f, 0.3f, 1, 1}, {1, 0.8f, 0.1f, 1},
    {0.6f, 0.6f, 0.6f, 1},   {0.2f, 0.45f, 0.9f, 1}, {0.6f, 0.25f, 0.9f, 1}, {0.95f, 0.7f, 0.05f, 1}};

// Label only takes a height, so the full position is set afterwards.
ui::Text* Text(const std::string& name, ui::RectTransform& parent, float size, Vector2 box, Vector2 at) {
  auto* t = gui::parts::Label(name, parent, "", size, box, at.y);
  ui::Rt(t->gameObject()).SetAnchoredPosition(at);
  return t;
}

// The button starts hidden and without a click handler; whoever needs it binds it and shows it.
// Only the close, yes and no buttons are switched on during Build.
ui::Button* Button(const std::string& name, ui::RectTransform& parent, const std::string& label, Vector2 at,
                   Vector2 size = {420, 140}) {
  auto* b = gui::parts::MakeButton(name, parent, label, at.y, nullptr);
  auto& rt = ui::Rt(b->gameObject());
  rt.SetAnchoredPosition(at);
  rt.SetSizeDelta(size);
  b->gameObject().SetActive(false);
  return b;
}

std::string CardCount(int64_t count) { return fmt::format("<size=45>x</size><size=55>{}</size>", count); }

}  // namespace

// ---- building ----

ChestInfoPopup* ChestInfoPopup::Create(ui::RectTransform& parent, const std::string& name) {
  // root_ must be set before Build, which hangs everything under it. The popup stays inactive
  // until Initialize.
  auto* object = ui::CreateUiObject(name, &parent);
  ui::Rt(*object).Stretch();
  auto* popup = object->AddComponent<ChestInfoPopup>();
  popup->root_ = object;
  popup->sound = MenuRewardSound();
  popup->Build(name);
  object->SetActive(false);
  return popup;
}

void ChestInfoPopup::Build([[maybe_unused]] const std::string& name) {
  auto& root = ui::Rt(*root_);
  auto* dimmer = ui::CreateUiObject("Dimmer", &root);
  ui::Rt(*dimmer).Stretch();
  // The dimmer starts fully transparent; Initialize darkens it. Its image and button share one
  // object, so turning off the image's raycastTarget, as SetClaimActive does, also stops taps on
  // the button.
  negativeSpace_ = dimmer->AddComponent<ui::Image>();
  negativeSpace_->SetColor({0, 0, 0, 0});
  dimmerButton_ = dimmer->AddComponent<ui::Button>();
  dimmerButton_->onClick.AddListener([this] { ClosePanel(true); });

  panel_ = gui::parts::Box("Panel", root, kSmallFrame, 60, kFrame);
  panelBackgroundRT_ = &ui::Rt(*panel_);
  panelBackgroundImage_ = panel_->GetComponent<ui::Image>();
  auto& panel = *panelBackgroundRT_;
  // Anchoring to the top edge keeps the icon and the two titles in place while the frame's height
  // changes between 782.5693 and 1061.
  auto top = [](GameObject* o, Vector2 at) {
    auto& rt = ui::Rt(*o);
    rt.SetAnchors({0.5f, 1}, {0.5f, 1});
    rt.SetAnchoredPosition(at);
  };
  auto* icon = ui::CreateUiObject("ChestIcon", &panel);
  ui::Rt(*icon).SetSizeDelta({200, 180});
  top(icon, {-330, -115});
  chestIcon_ = icon->AddComponent<ui::Image>();
  chestIcon_->preserveAspect = true;
  chestName_ = Text("ChestName", panel, 58, {560, 80}, {0, 0});
  top(&chestName_->gameObject(), {130, -85});
  arenaName_ = Text("ArenaName", panel, 42, {560, 60}, {0, 0});
  top(&arenaName_->gameObject(), {130, -155});
  arenaName_->SetColor({0.75f, 0.85f, 1, 1});

  auto* inner = gui::parts::Box("Inner", panel, kSmallInner, 0, kInner);
  innerPanelRT_ = &ui::Rt(*inner);
  innerPanelRT_->SetAnchors({0, 1}, {0, 1});
  innerPanelRT_->SetAnchoredPosition(kSmallInnerAt);
  innerPanelImage_ = inner->GetComponent<ui::Image>();
  auto* grid = ui::CreateUiObject("Grid", innerPanelRT_);
  // The grid stretches with a 10 unit margin on each side, so it follows the inner panel when
  // ApplySizing resizes it.
  ui::Rt(*grid).Stretch(10, 10, 10, 10);
  cardLayoutGroup_ = grid->AddComponent<ui::GridLayoutGroup>();
  cardLayoutGroup_->childAlignment = ui::TextAnchor::MiddleCenter;
  for (int i = 0; i < kEntries; ++i) {
    auto& e = entries_[static_cast<size_t>(i)];
    e.parent = gui::parts::Box(kEntryNames[i], ui::Rt(*grid), {192, 239}, 0, kEntryColors[i]);
    auto& rt = ui::Rt(*e.parent);
    auto* picture = ui::CreateUiObject("Icon", &rt);
    ui::Rt(*picture).SetSizeDelta({150, 150});
    ui::Rt(*picture).SetAnchoredPosition({0, 30});
    e.icon = picture->AddComponent<ui::Image>();
    e.icon->preserveAspect = true;
    // Only the gold tile shows a picture. Card tiles keep theirs transparent and are told apart by
    // the box colour and the "Kind" label.
    e.icon->SetColor({1, 1, 1, i == Gold ? 1.0f : 0.0f});
    e.count = Text(i == Gold ? "GoldAmount" : "Count", rt, 44, {190, 70}, {0, -80});
    if (i != Gold) Text("Kind", rt, 26, {186, 80}, {0, 50})->SetText(kEntryLabels[i]);
    e.parent->SetActive(false);
  }
  // The "?" marker is a child of the legendary unit tile, so it can only be seen while that tile
  // is shown. Tapping it opens the tooltip with the chance.
  legendaryUnitProbObject_ = gui::parts::Box("Chance", ui::Rt(*entries_[LegendaryUnit].parent), {70, 70}, 90,
                                                {0.95f, 0.3f, 0.3f, 1});
  ui::Rt(*legendaryUnitProbObject_).SetAnchoredPosition({70, 90});
  gui::parts::Label("Label", ui::Rt(*legendaryUnitProbObject_), "?", 44, {70, 70});
  legendaryUnitProbObject_->AddComponent<ui::Button>()->onClick.AddListener([this] { ShowLegendaryProbability(); });
  auto* tip = ui::CreateUiObject("LegendaryChance", &ui::Rt(*legendaryUnitProbObject_));
  legendaryChance_ = tip->AddComponent<battle::screen::Tooltip>();
  legendaryChance_->Build();
  tip->SetActive(false);
  legendaryUnitProbObject_->SetActive(false);

  // The buttons along the frame's bottom, inside it; the close button at its corner.
  auto bottom = [](ui::Button* b, Vector2 at) {
    auto& rt = ui::Rt(b->gameObject());
    rt.SetAnchors({0.5f, 0}, {0.5f, 0});
    rt.SetAnchoredPosition(at);
    return b;
  };
  // Four buttons share the centre place and two pairs share the sides. At 420 wide, the side
  // buttons reach from 20 to 440 on either side of the middle and a centre button reaches 210, so
  // a centre button overlaps a shown side button.
  openButton_ = bottom(Button("OpenButton", panel, "OPEN", {}), {0, kButtonsY});
  startButton_ = bottom(Button("StartButton", panel, "START", {}), {0, kButtonsY});
  startText_ = startButton_->gameObject().GetComponentInChildren<ui::Text>(true);
  gemButton_ = bottom(Button("GemButton", panel, "", {}), {230, kButtonsY});
  gemText_ = gemButton_->gameObject().GetComponentInChildren<ui::Text>(true);
  adButton_ = bottom(Button("AdButton", panel, "", {}), {-230, kButtonsY});
  adText_ = adButton_->gameObject().GetComponentInChildren<ui::Text>(true);
  speedUpButton_ = bottom(Button("SpeedUpButton", panel, "", {}), {0, kButtonsY});
  speedUpText_ = speedUpButton_->gameObject().GetComponentInChildren<ui::Text>(true);
  shopChestPurchaseButton_ = bottom(Button("ShopPurchaseButton", panel, "", {}), {0, kButtonsY});
  shopChestPriceText_ = shopChestPurchaseButton_->gameObject().GetComponentInChildren<ui::Text>(true);
  watchAdButton_ = bottom(Button("WatchAdButton", panel, "WATCH AD", {}), {-230, kButtonsY});
  continueButton_ = bottom(Button("ContinueButton", panel, "CONTINUE", {}), {230, kButtonsY});
  closeButton_ = Button("CloseButton", panel, "X", {0, 0}, {110, 110});
  ui::Rt(closeButton_->gameObject()).SetAnchors({1, 1}, {1, 1});
  ui::Rt(closeButton_->gameObject()).SetAnchoredPosition({-40, -40});
  closeButton_->gameObject().SetActive(true);
  closeButton_->onClick.AddListener([this] {
    Sound("click", 0.2f);
    ClosePanel(true);
  });
  adChestProgressBarParent_ = gui::parts::Box("AdChestProgress", panel, {700, 50}, 0, kInner);
  ui::Rt(*adChestProgressBarParent_).SetAnchors({0.5f, 0}, {0.5f, 0});
  // This puts the bar's centre 225 above the lower edge. The buttons end at 100 + 70 = 170 and the
  // 50 high bar begins at 200, which leaves a gap of 30.
  ui::Rt(*adChestProgressBarParent_).SetAnchoredPosition({0, kButtonsY + 125});
  auto* fill = gui::parts::Box("Fill", ui::Rt(*adChestProgressBarParent_), {0, 50}, 0, {0.3f, 0.85f, 0.4f, 1});
  fillTransform_ = &ui::Rt(*fill);
  // Anchor and pivot are both on the left edge, so a wider fill grows to the right only. A width
  // of 700 fills the bar.
  fillTransform_->SetAnchors({0, 0.5f}, {0, 0.5f});
  fillTransform_->SetPivot({0, 0.5f});
  watchAdCount_ = Text("Count", ui::Rt(*adChestProgressBarParent_), 36, {700, 50}, {0, 0});
  adChestProgressBarParent_->SetActive(false);

  // The gem confirmation over everything.
  secondNegativeSpace_ = ui::CreateUiObject("SecondDimmer", &root);
  ui::Rt(*secondNegativeSpace_).Stretch();
  secondNegativeSpace_->AddComponent<ui::Image>()->SetColor({0, 0, 0, 0.5f});
  secondNegativeSpace_->SetActive(false);
  gemSurePanel_ = gui::parts::Box("GemSurePanel", root, {860, 520}, 60, kFrame);
  gui::parts::Label("Question", ui::Rt(*gemSurePanel_), "Open this chest with gems?", 48, {800, 160}, 120);
  // YES gets its action later from SetGemOpenButton; until then a tap does nothing. NO is complete
  // here.
  yesButton_ = Button("YesButton", ui::Rt(*gemSurePanel_), "YES", {200, -130}, {320, 130});
  noButton_ = Button("NoButton", ui::Rt(*gemSurePanel_), "NO", {-200, -130}, {320, 130});
  yesButton_->gameObject().SetActive(true);
  noButton_->gameObject().SetActive(true);
  noButton_->onClick.AddListener([this] {
    Sound("click", 0.2f);
    CloseGemSurePanel();
  });
  gemSurePanel_->SetActive(false);
  // Lets outside code enter the gem flow with the answer to whether the player has enough gems.
  GemButtonClickAction = [this](bool enough) { GemButtonOnClick(enough); };
}

void ChestInfoPopup::OnDestroy() {
  *alive_ = false;
  // The popup's own scale and fade tweens carry it as their target, so this stops them before they
  // can touch destroyed objects. The flag cleared just above does the same for callbacks that
  // outlive the popup.
  runtime().tweens().KillTarget(this);
}

void ChestInfoPopup::Sound(std::string_view clip, float volume) const {
  if (sound) sound(clip, volume);
}

// Replaces the one listener held in `handle`, so setting an action again does not make a click run
// both the old and the new one. An empty `fn` just removes the old listener and leaves an invalid
// handle. Listeners added elsewhere are not touched.
void ChestInfoPopup::Bind(ui::Button& button, ui::ListenerHandle& handle, std::function<void()> fn) {
  if (handle.valid()) button.onClick.RemoveListener(handle);
  handle = fn ? button.onClick.AddListener(std::move(fn)) : ui::ListenerHandle{};
}

// ---- opening ----

void ChestInfoPopup::Initialize(const core::ChestSO& chest, int32_t arenaNo, int32_t leagueArena, int32_t chestCount) {
  // Call this before the setters that show buttons, because it hides the action buttons of the
  // last chest. It does not reset whether buttons accept taps: what SetClaimActive or
  // SetButtonsActive turned off stays off until turned on again.
  Sound("click", 0.2f);
  root_->SetActive(true);
  root_->transform().SetAsLastSibling();
  negativeSpace_->SetColor({0, 0, 0, 0.5f});
  auto& rt = *panelBackgroundRT_;
  // Restarts the opening pop from 80 percent on each call; OutBack overshoots popupScale a little
  // before it settles.
  rt.SetLocalScale({0.8f, 0.8f});
  ui::TweenScale(rt, {popupScale, popupScale}, 0.2f).SetEase(tw::Ease::OutBack).SetTarget(this);
  if (menuSwipeEnabled && enableMenuSwipe) {
    // Remembers whether the menu could be swiped before blocking it, so that ClosePanel does not
    // enable a swipe that was already off.
    menuScrollCurrentStatus_ = menuSwipeEnabled();
    enableMenuSwipe(false);
  }
  for (auto* b : {startButton_, gemButton_, adButton_, speedUpButton_, shopChestPurchaseButton_, watchAdButton_})
    b->gameObject().SetActive(false);
  // Goes through the setter rather than the loop above because the setter also hides the close
  // button while the tutorial is unfinished.
  SetOpenButtonActive(false);
  for (auto& e : entries_) e.parent->SetActive(false);
  adChestProgressBarParent_->SetActive(false);

  // Chest pictures go by the chest's id where the record names none.
  chestIcon_->SetSprite(chest.chestIcon.empty() ? chest.Id : chest.chestIcon);
  // The count appears from two chests on: three chests read "Name x3", one reads just "Name".
  chestName_->SetText(chestCount >= 2 ? fmt::format("{} x{}", chest.Name, chestCount) : chest.Name);
  // Without a league arena every arena is an arena.
  const bool league = leagueArena > 0 && arenaNo >= leagueArena;
  if (!league)
    arenaName_->SetText(core::LocalizationManager::GetTextWithKeyWithDefault(core::LocalizedStringEnum::ARENA, "Arena",
                                                                              core::CaseType::TitleCase) +
                        " " + std::to_string(arenaNo));
  else
    arenaName_->SetText(core::LocalizationManager::GetTextWithKeyWithDefault(core::LocalizedStringEnum::LEAGUE, "League") +
                        " ");

  if ((leagueArena > 0 ? std::min(arenaNo, leagueArena) : arenaNo) < 1)
    platform::log::Warn("chest info: arena {} (league {}) has no column; the first is shown", arenaNo, leagueArena);
  const core::lobby::ChestOdds odds = core::lobby::ChestOddsAt(chest, arenaNo, leagueArena);
  // Widened to 64 bits so that amount times chest count is not computed in 32 bits: 300000 gold
  // times 10000 chests is 3000000000, which a 32-bit integer cannot hold.
  const int64_t n = chestCount;
  int32_t e = 0;
  // Fills and shows one tile. Each call also adds one to `e`, the count ApplySizing turns into a
  // layout.
  auto show = [this, &e](Entry which, const std::string& text) {
    auto& v = entries_[which];
    v.parent->SetActive(true);
    v.count->SetText(text);
    ++e;
  };
  if (const int32_t gold = odds.gold; gold >= 1) {
    show(Gold, std::to_string(gold * n));
    entries_[Gold].count->SetColor(Color::white());
    // The art's gold where it is loaded, else the catalogue's pile.
    const std::string art = battle::screen::ArtSprite("gold");
    entries_[Gold].icon->SetSprite(!art.empty() ? art : backend::lobby::ResourceManager::ReturnCurrencyIcon(true, gold));
  }
  for (int i = 0; i < 4; ++i)
    if (const int32_t c = odds.units[static_cast<size_t>(i)]; c >= 1) {
      // The index runs common, rare, epic, legendary. A legendary count of at least 1 is certain,
      // so it needs no chance marker.
      show(static_cast<Entry>(CommonUnit + i), CardCount(c * n));
      if (i == 3) legendaryUnitProbObject_->SetActive(false);
    }
  // A legendary unit that may or may not drop reads "x0-1" with the marker. It needs both a
  // probability table in the chest's record and a chance above zero; the chance is kept for the
  // tooltip.
  if (const float chance = odds.legendaryUnitChance; !chest.LegendaryUnitCardProbabilty.empty() && chance > 0) {
    show(LegendaryUnit, "<size=45>x</size><size=55>0-1</size>");
    legendaryUnitProbObject_->SetActive(true);
    legendaryProbability_ = chance;
  } else {
    legendaryUnitProbObject_->SetActive(false);
  }
  bool hero = false;
  for (int i = 0; i < 3; ++i)
    if (const int32_t c = odds.heroes[static_cast<size_t>(i)]; c >= 1) {
      show(static_cast<Entry>(CommonHero + i), CardCount(c * n));
      hero = true;
    }
  if (const int32_t c = odds.heroes[3]; c >= 1) {
    const int32_t m = odds.legendaryHeroMax;
    show(LegendaryHero, m < 1 ? CardCount(c * n)
                              : fmt::format("<size=45>x</size><size=55>{}-{} </size>", c * n, m));
    hero = true;
  }
  entryCount_ = e;
  ApplySizing(e);
  // Must follow ApplySizing, which writes the whole spacing in both of its branches. Only the
  // horizontal part changes, so the row gap of the big layout survives.
  if (hero) cardLayoutGroup_->spacing.x = -10;
}

// Picks tile scale, frame and grid from the tile count. Zero to three tiles share one sizing,
// four, five and six have their own, and seven or more use eightDimensions. The frame changes
// between four and five: 4 gives one row in the small frame, 5 the big frame.
void ChestInfoPopup::ApplySizing(int32_t e) {
  const Sizing s = e <= 3 ? oneToThreeDimensions
                   : e == 4 ? fourDimsensions
                   : e == 5 ? fiveDimensions
                   : e == 6 ? sixDimensions
                            : eightDimensions;
  big_ = e >= 5;
  entryScale_ = s.scale;
  for (auto& v : entries_) {
    ui::Rt(*v.parent).SetLocalScale({s.scale, s.scale});
    // The count text is a child of the scaled tile, so it gets the inverse scale and keeps its
    // size: at 0.8 it is scaled by 1.25, and 0.8 times 1.25 is 1. A zero scale falls back to 1 to
    // avoid the division.
    const float inverse = s.scale != 0 ? 1 / s.scale : 1;
    ui::Rt(v.count->gameObject()).SetLocalScale({inverse, inverse});
  }
  if (big_) {
    panelBackgroundRT_->SetSizeDelta(kBigFrame);
    innerPanelRT_->SetSizeDelta(kBigInner);
    innerPanelRT_->SetAnchoredPosition(kBigInnerAt);
    cardLayoutGroup_->constraint = ui::GridLayoutGroup::Constraint::Flexible;
    cardLayoutGroup_->cellSize = {220, 220};
    panelBackgroundImage_->SetSprite("BigChestInfoBackground");
    innerPanelImage_->SetSprite("BigChestInfoInnerPanel");
    // The negative horizontal spacing makes neighbouring cells overlap: 220 wide cells start 198
    // apart, while rows keep a gap of 22.
    cardLayoutGroup_->spacing = {-22, 22};
  } else {
    panelBackgroundRT_->SetSizeDelta(kSmallFrame);
    innerPanelRT_->SetSizeDelta(kSmallInner);
    innerPanelRT_->SetAnchoredPosition(kSmallInnerAt);
    cardLayoutGroup_->constraint = ui::GridLayoutGroup::Constraint::FixedRowCount;
    // One row however many tiles there are. Four cells of 192 take 768 of the grid's 844 before
    // spacing.
    cardLayoutGroup_->constraintCount = 1;
    cardLayoutGroup_->cellSize = {192, 239};
    panelBackgroundImage_->SetSprite("SmallChestInfoBackground");
    innerPanelImage_->SetSprite("SmallChestInfoInnerPanel");
    cardLayoutGroup_->spacing = {s.spacing, 0};
  }
}

void ChestInfoPopup::ShowLegendaryProbability() {
  // The stored chance is already a percentage and gets only the sign: 2.5 reads "2.5%".
  const std::string text =
      core::LocalizationManager::GetTextWithKeyWithDefault(core::LocalizedStringEnum::CHANCE, "Chance ") + " " +
      fmt::format("{}", legendaryProbability_) + "%";
  legendaryChance_->InitializeTooltipWithParent(text, battle::screen::PointerDirection::Bottom,
                                                battle::screen::PointerAlignment::Middle, "", true);
  legendaryChance_->OpenTooltip();
}

// ---- extras ----

void ChestInfoPopup::SetWatchAdButtonOnClick(std::function<void()> method, bool active) {
  // Shows or hides the button and replaces its action in one call; an empty method leaves the
  // button without one.
  watchAdButton_->gameObject().SetActive(active);
  Bind(*watchAdButton_, watchAdHandle_, std::move(method));
}
void ChestInfoPopup::SetWatchAdButtonActive(bool active) { watchAdButton_->gameObject().SetActive(active); }
void ChestInfoPopup::SetWatchAdButtonInteractable(bool active) { watchAdButton_->SetInteractable(active); }
void ChestInfoPopup::SetContinueButtonOnClick(std::function<void()> method, bool active) {
  continueButton_->gameObject().SetActive(active);
  Bind(*continueButton_, continueHandle_, std::move(method));
}
void ChestInfoPopup::SetContinueButtonActive(bool active) { continueButton_->gameObject().SetActive(active); }
// Only binds the purchase; SetShopPurchaseButtonActive shows the button.
void ChestInfoPopup::SetShopPurchaseButtonOnClick(std::function<void()> onClick) {
  Bind(*shopChestPurchaseButton_, shopHandle_, std::move(onClick));
}
void ChestInfoPopup::SetShopPurchaseButtonActive(bool active) {
  shopChestPurchaseButton_->gameObject().SetActive(active);
}
void ChestInfoPopup::SetShopPurchasePriceText(int64_t amount) {
  shopChestPriceText_->SetText(std::to_string(amount));
  // Without a `gems` hook the player counts as owning nothing, so a price above zero takes the
  // kPriceShort colour. Owning exactly the price is enough for white.
  const int64_t owned = gems ? gems() : 0;
  shopChestPriceText_->SetColor(owned >= amount ? Color::white() : kPriceShort);
}
void ChestInfoPopup::SetAdWatchProgressBarActive(bool active) { adChestProgressBarParent_->SetActive(active); }
// Takes the fill's whole size, so the caller passes the height too: half full is 350 by 50.
void ChestInfoPopup::SetAdWatchProgressBar(Vector2 size) { fillTransform_->SetSizeDelta(size); }
void ChestInfoPopup::SetAdChestText(const std::string& text) { watchAdCount_->SetText(text); }
void ChestInfoPopup::SetCloseButton(bool isActive) { closeButton_->gameObject().SetActive(isActive); }
// Blocks or allows claiming and leaving together: the open button, the close button and, through
// the raycast target, taps on the dimmer. The buttons stay visible.
void ChestInfoPopup::SetClaimActive(bool active) {
  openButton_->SetInteractable(active);
  closeButton_->SetInteractable(active);
  negativeSpace_->raycastTarget = active;
}
// Changes whether these buttons react, not whether they show. The speed-up, watch-ad and continue
// buttons keep their state.
void ChestInfoPopup::SetButtonsActive(bool active) {
  for (auto* b : {gemButton_, startButton_, openButton_, shopChestPurchaseButton_, dimmerButton_, closeButton_})
    b->SetInteractable(active);
}
void ChestInfoPopup::SetChestInfoPopupClosable(bool active) {
  closeButton_->gameObject().SetActive(active);
  dimmerButton_->SetInteractable(active);
}
void ChestInfoPopup::SetStartButtonActive(bool active) { startButton_->gameObject().SetActive(active); }
void ChestInfoPopup::SetGemOpenButtonActive(bool active) { gemButton_->gameObject().SetActive(active); }
void ChestInfoPopup::SetAdWatchButtonActive(bool active) { adButton_->gameObject().SetActive(active); }
void ChestInfoPopup::SetOpenButtonActive(bool active) {
  openButton_->gameObject().SetActive(active);
  // While the tutorial is unfinished, a call with either value hides the close button. Nothing
  // here shows it again; the start button's handler and SetCloseButton do.
  if (tutorialFinished && !tutorialFinished()) closeButton_->gameObject().SetActive(false);
}

// ---- chest slots ----

void ChestInfoPopup::SetOpenButton(std::function<void(int32_t)> openChestAction) {
  // The wrapper is bound even for an empty action, so a tap still hides the popup. The slot is
  // read at the click, so currentChestSlot may change after binding.
  Bind(*openButton_, openHandle_, [this, action = std::move(openChestAction)] {
    if (action) action(currentChestSlot);
    root_->SetActive(false);
  });
}

void ChestInfoPopup::SetStartButton(std::function<void(int32_t)> startChestAction) {
  Bind(*startButton_, startHandle_, [this, action = std::move(startChestAction)] {
    Sound("click", 0.2f);
    if (action) action(currentChestSlot);
    // The popup stays open after a start. The close button is shown again because
    // SetOpenButtonActive may have hidden it during the tutorial.
    closeButton_->gameObject().SetActive(true);
    startButton_->gameObject().SetActive(false);
  });
}

void ChestInfoPopup::SetGemOpenButton(std::function<void(int32_t, bool)> openChestAction) {
  // Binds YES of the confirmation, not the gem button itself, which SetGemOpenButtonOnClick
  // handles. After the action the confirmation closes first, then the popup.
  Bind(*yesButton_, yesHandle_, [this, action = std::move(openChestAction)] {
    if (action) action(currentChestSlot, false);
    CloseGemSurePanel();
    ClosePanel(false);
  });
}

void ChestInfoPopup::SetGemOpenButtonOnClick(std::function<void(int32_t)> onClick) {
  Bind(*gemButton_, gemHandle_, [this, onClick = std::move(onClick)] {
    if (onClick) onClick(currentChestSlot);
  });
}

void ChestInfoPopup::SetAdWatchButton(std::function<void(int32_t)> watchAdAction) {
  Bind(*adButton_, adHandle_, [this, action = std::move(watchAdAction)] {
    Sound("click", 0.2f);
    if (action) action(currentChestSlot);
    ClosePanel(true);
  });
}

void ChestInfoPopup::SetSpeedUpButton(std::function<void(int32_t)> speedUpAction) {
  // Unlike the ad button, this leaves the popup open, so the player can tap it again.
  Bind(*speedUpButton_, speedUpHandle_, [this, action = std::move(speedUpAction)] {
    Sound("click", 0.2f);
    if (action) action(currentChestSlot);
  });
}
void ChestInfoPopup::SetSpeedUpButtonActive(bool active) { speedUpButton_->gameObject().SetActive(active); }
void ChestInfoPopup::SetSpeedUpAmount(int32_t gemAmount) {
  // The 30 minutes are fixed in the label; only the gem price varies.
  speedUpText_->SetText(fmt::format("-30<size=80%>m</size> {}", gemAmount));
}

void ChestInfoPopup::SetGemAmount(int32_t gemAmount) { gemText_->SetText(std::to_string(gemAmount)); }

void ChestInfoPopup::SetAdButtonText(bool canOpenChest) {
  adText_->SetText(canOpenChest ? core::LocalizationManager::GetTextWithKeyWithDefault(core::LocalizedStringEnum::OPEN,
                                                                                       "Open", core::CaseType::TitleCase)
                                : core::LocalizationManager::GetTextWithKeyWithDefault(core::LocalizedStringEnum::SKIP,
                                                                                       "Skip", core::CaseType::TitleCase) +
                                      " 2<size=80%>h</size>");
}

void ChestInfoPopup::SetStartButtonAmount(float remaniningHour) { startText_->SetText(StartButtonTimeText(remaniningHour)); }

// With enough gems the player is asked to confirm; otherwise the request goes to the
// openNotEnoughGems hook, if one is set.
void ChestInfoPopup::GemButtonOnClick(bool enoughGem) {
  if (enoughGem) {
    OpenGemSurePanel();
    return;
  }
  // The callback may run after this popup is gone, so it holds its own reference to the life flag
  // and closes the popup only while the flag is still true.
  if (openNotEnoughGems) openNotEnoughGems([this, alive = alive_] {
      if (*alive) ClosePanel();
    });
}

void ChestInfoPopup::OpenGemSurePanel() {
  Sound("click", 0.2f);
  secondNegativeSpace_->SetActive(true);
  // The order matters: the dimmer is raised to the top first, then the panel above it. The other
  // way round the dimmer would cover the question and its buttons.
  secondNegativeSpace_->transform().SetAsLastSibling();
  auto& rt = ui::Rt(*gemSurePanel_);
  rt.SetLocalScale({0.8f, 0.8f});
  gemSurePanel_->SetActive(true);
  gemSurePanel_->transform().SetAsLastSibling();
  ui::TweenScale(rt, {1, 1}, 0.2f).SetEase(tw::Ease::OutBack).SetTarget(this);
}

void ChestInfoPopup::CloseGemSurePanel() {
  gemSurePanel_->SetActive(false);
  secondNegativeSpace_->SetActive(false);
}

// ---- closing ----

// The popup is its own canvas here: closing hides it either way.
void ChestInfoPopup::ClosePanel([[maybe_unused]] bool closeCanvas) {
  ui::TweenFade(*negativeSpace_, 0, 0.08f).SetEase(tw::Ease::Linear).SetTarget(this);
  root_->SetActive(false);
  watchAdButton_->gameObject().SetActive(false);
  // The swipe comes back only if Initialize found it enabled. Clearing the flag afterwards keeps a
  // second close from enabling it again.
  if (menuScrollCurrentStatus_ && enableMenuSwipe) enableMenuSwipe(true);
  menuScrollCurrentStatus_ = false;
}

void ChestInfoPopup::ClosePanel() { ClosePanel(true); }

// ---- what shows ----

bool ChestInfoPopup::open() const { return root_->activeSelf(); }
Vector2 ChestInfoPopup::gridSpacing() const { return cardLayoutGroup_->spacing; }
bool ChestInfoPopup::entryShown(Entry e) const { return entries_[e].parent->activeSelf(); }
// Returns the last text set even when the tile is hidden, as Initialize hides tiles without
// clearing them; check entryShown first.
std::string ChestInfoPopup::entryText(Entry e) const { return entries_[e].count->text(); }
std::string ChestInfoPopup::entryPicture(Entry e) const { return entries_[e].icon->sprite(); }
bool ChestInfoPopup::chanceMarkerShown() const { return legendaryUnitProbObject_->activeSelf(); }
std::string ChestInfoPopup::chestNameText() const { return chestName_->text(); }
std::string ChestInfoPopup::arenaNameText() const { return arenaName_->text(); }
std::string ChestInfoPopup::startText() const { return startText_->text(); }
std::string ChestInfoPopup::adText() const { return adText_->text(); }
std::string ChestInfoPopup::speedUpText() const { return speedUpText_->text(); }
Color ChestInfoPopup::priceColor() const { return shopChestPriceText_->color(); }
bool ChestInfoPopup::gemSurePanelShown() const { return gemSurePanel_->activeSelf(); }

// Finds a button by its object name. An unknown name gives the dimmer's button rather than an
// error, so a misspelt name goes unnoticed.
ui::Button& ChestInfoPopup::button(const std::string& name) const {
  for (auto* b : {openButton_, startButton_, gemButton_, adButton_, closeButton_, shopChestPurchaseButton_,
                  watchAdButton_, continueButton_, yesButton_, noButton_, speedUpButton_})
    if (b->gameObject().name == name) return *b;
  return *dimmerButton_;
}

// ---- for the screens below the menu ----

namespace {

// Offers the popup to screens that know only core::ChestInfoView. It does not own the popup, so
// each call first checks that the popup still lives and otherwise does nothing or reports closed.
class ChestInfoPopupView final : public core::ChestInfoView {
 public:
  explicit ChestInfoPopupView(ChestInfoPopup* popup) : popup_(popup), alive_(popup->lifetime()) {}
  void Open(const std::string& chestId, int32_t arenaNo, int32_t leagueArena, int32_t chestCount,
            std::function<void()> watchAd, std::function<void()> onContinue) override {
    if (!live()) return;
    // An unknown chest still opens, under its id, so the continue button leaves.
    core::ChestSO chest;
    if (auto* hub = backend::lobby::ResourceManager::Of(popup_->runtime()); hub && hub->HasChest(chestId)) {
      chest = hub->GetChestById(chestId);
    } else {
      platform::log::Warn("chest info: no chest '{}' in the lobby's chests; shown by its id", chestId);
      chest.Id = chest.Name = chestId;
    }
    // Initialize comes first because it hides the buttons that the next calls show. Closing and
    // claiming are then turned off, which leaves watching the ad or continuing as the ways on.
    popup_->Initialize(chest, arenaNo, leagueArena, chestCount);
    popup_->SetCloseButton(false);
    popup_->SetClaimActive(false);
    popup_->SetStartButtonActive(false);
    popup_->SetWatchAdButtonOnClick(std::move(watchAd), true);
    popup_->SetWatchAdButtonInteractable(true);
    popup_->SetContinueButtonOnClick(std::move(onContinue), true);
  }
  void SetWatchAdInteractable(bool interactable) override {
    if (live()) popup_->SetWatchAdButtonInteractable(interactable);
  }
  void Close() override {
    // Skips a popup that is already hidden, so the closing steps do not run twice.
    if (live() && popup_->open()) popup_->ClosePanel(true);
  }
  bool open() const override { return live() && popup_->open(); }

 private:
  bool live() const {
    // Two checks: the lock fails once nobody holds the flag any more, and the flag itself is false
    // after OnDestroy even while a pending callback still keeps it in memory.
    const std::shared_ptr<bool> alive = alive_.lock();
    return alive && *alive;
  }
  ChestInfoPopup* popup_;
  std::weak_ptr<bool> alive_;
};

}  // namespace

// The popup lives in the object tree under `parent`; destroying the returned view leaves it there.
std::unique_ptr<core::ChestInfoView> ChestInfoPopupFactory::Create(ui::RectTransform& parent) {
  return std::make_unique<ChestInfoPopupView>(ChestInfoPopup::Create(parent));
}

int32_t ChestInfoPopupFactory::HighestArena() const {
  return backend::lobby::ArenaManager::Of(runtime_).currentHighestArena;
}

int32_t ChestInfoPopupFactory::LeagueArenaIndex() const {
  auto* hub = backend::lobby::ResourceManager::Of(runtime_);
  // Zero stands for no league, so without a resource manager Initialize shows each arena as an
  // ordinary one.
  return hub ? hub->LeagueArenaIndex : 0;
}

}  // namespace menu::economy
