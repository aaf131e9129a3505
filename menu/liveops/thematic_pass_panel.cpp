/*
 * Builds the themed event's pass screen and keeps it current: a scrolled road of tier rows with a
 * free and a premium side, a top bar with level and token progress, a claim pin, a buy button and
 * an extra tile above the last row. The look of a row is delegated to the season pass row; the
 * panel holds the rewards and decides what each row shows. InitializeButtons has to come first,
 * because it stores both reward lists and sets rewardCount, which the state, scroll and progress
 * methods check their indices against. Taps and the pin end in Claim, which passes the reward to
 * the stored action. Opening and closing switch the canvases, and rows outside the visible band
 * are switched off as the road scrolls.
 */
#include "menu/liveops/thematic_pass_panel.h"

#include <algorithm>
#include <utility>

#include "backend/lobby/resource_manager.h"
#include "battle/screen/battle_art.h"
#include "battle/screen/tooltip.h"
#include "gui/screen_parts.h"
#include "core/assets/localization.h"
#include "core/emoji_list.h"
#include "core/epoch_time.h"
#include "menu/economy/shop_tiles.h"
#include "meta/liveops/thematic_liveops_manager.h"
#include "menu/progression/season_pass_panel.h"
#include "menu/progression/season_pass_parts.h"
#include "menu/progression/season_pass_road_parts.h"
#include "menu/progression/season_pass_ui_item.h"
#include "menu/progression/season_pass_widgets.h"
#include "platform/base/log.h"
#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_tweens.h"
#include "platform/ui/widgets.h"

namespace menu::liveops {

using menu::economy::RewardPicture;

namespace ui = platform::ui;
namespace tw = platform::tween;
using namespace menu::progression::parts;
using menu::progression::BuildPassBottom;
using menu::progression::BuildPassRoad;
using menu::progression::BuildPassRoadEdges;
using menu::progression::BuildPassTop;
using menu::progression::PassBottom;
using menu::progression::PassRoad;
using menu::progression::PassRoadEdges;
using menu::progression::PassTop;
using menu::progression::PlacePassRow;
using menu::progression::SeasonPassUIItem;
using menu::progression::SnapPassRow;
using platform::Color;
using platform::Vector2;

std::string ThemedPassTimeLeftText(int64_t remainingMs) { return menu::progression::SeasonPassRemainingText(remainingMs); }

namespace {

// The gap below the first row, in the content's units. The progress bar's target for the first
// tier lies halfway up it, at 30.
constexpr float kRowsBottom = 60;
// The band reserved above the last row. The tile in it is 40 lower than the band, so 20 stay free
// above and below it.
constexpr float kGrindHeight = 300;

// May be null, so callers test it and fall back to an empty text or icon name.
const meta::liveops::LiveOpsResourceManager* Resources() { return meta::liveops::LiveOpsResourceManager::Instance; }

}  // namespace

// ---- One tier row ----

void ThematicLiveOpsPassUIItem::Build(ui::RectTransform& parent, int32_t index) {
  look_ = gameObject().AddComponent<SeasonPassUIItem>();
  look_->Build(parent, index);
}

void ThematicLiveOpsPassUIItem::SetButtonsOnClick(std::function<void()> f, std::function<void()> p) {
  look_->SetButtonsOnClick(std::move(f), std::move(p));
}
void ThematicLiveOpsPassUIItem::SetRewardButtonGFX(const std::string& icon, bool isPremium, bool isValuable) {
  // The icon may have been hidden by an earlier build that found nothing to show on this side, so
  // it is switched on before the new picture is set.
  Show(look_->side(isPremium).icon, true);
  look_->SetRewardButtonGFX(icon, isPremium, isValuable);
}
void ThematicLiveOpsPassUIItem::SetRewardState(RewardState state, bool isPremium,
                                               menu::progression::SeasonPassClaimIndicator* pin, bool isAnimated) {
  look_->SetRewardState(state, isPremium, pin, isAnimated);
}
void ThematicLiveOpsPassUIItem::SetLockGFX(bool active, bool isPremium, bool isAnimated) {
  look_->SetLockGFX(active, isPremium, isAnimated);
}
void ThematicLiveOpsPassUIItem::MoveIcon(bool isPremium, float dx, float dy) { look_->MoveIcon(isPremium, dx, dy); }
void ThematicLiveOpsPassUIItem::SetIconDimensions(bool isPremium, Vector2 d) { look_->SetIconDimensions(isPremium, d); }

// Shows the text as well as setting it, so a reward kind that never calls this leaves the number
// as it was. The prefix depends on amountHasX at this moment, so the flag has to be set first: 5
// becomes "5", or a small "x" followed by 5.
void ThematicLiveOpsPassUIItem::SetRewardAmountText(int32_t amount, bool isPremium) {
  auto& text = amountText(isPremium);
  Show(&text, true);
  text.SetText(amountHasX ? "<size=46>x</size>" + std::to_string(amount) : std::to_string(amount));
}

// Takes the zero-based row index and shows it counted from one: row 0 reads as level 1.
void ThematicLiveOpsPassUIItem::SetRewardLevel(int32_t level) { look_->SetRewardLevel(level + 1); }
void ThematicLiveOpsPassUIItem::SetButtonsClickable(bool clickable) { look_->SetButtonsClickable(clickable); }
void ThematicLiveOpsPassUIItem::AdjustSeparators() { look_->AdjustSeparators(); }
void ThematicLiveOpsPassUIItem::CloseSeparators() { look_->CloseSeparators(); }
void ThematicLiveOpsPassUIItem::SetCanvasActive(bool active) { look_->SetCanvasActive(active); }
bool ThematicLiveOpsPassUIItem::IsCanvasActive() const { return look_->IsCanvasActive(); }
ui::RectTransform& ThematicLiveOpsPassUIItem::GetThreshold() { return look_->GetThreshold(); }

// Moves the text relative to where it stands now, not to an absolute place.
void ThematicLiveOpsPassUIItem::OffsetRewardAmountText(float dx, float dy, bool isPremium) {
  auto& rt = amountText(isPremium).rectTransform();
  rt.SetAnchoredPosition({rt.anchoredPosition().x + dx, rt.anchoredPosition().y + dy});
}

void ThematicLiveOpsPassUIItem::ToggleToken(bool isGold) { look_->ToggleToken(isGold); }
void ThematicLiveOpsPassUIItem::SetVFX(bool isPremium) { look_->SetVFX(isPremium); }
void ThematicLiveOpsPassUIItem::SetCurrentStageGlowActive(ui::RectTransform& band) { look_->SetCurrentStageGlowActive(band); }
ui::RectTransform& ThematicLiveOpsPassUIItem::GetIconTransform(bool isPremium) const {
  return look_->side(isPremium).icon->rectTransform();
}
ui::RectTransform& ThematicLiveOpsPassUIItem::rectTransform() const { return look_->rectTransform(); }
ui::Button& ThematicLiveOpsPassUIItem::rewardButton(bool isPremium) const { return *look_->side(isPremium).button; }
ui::Text& ThematicLiveOpsPassUIItem::amountText(bool isPremium) const { return *look_->side(isPremium).amountText; }
ui::Text& ThematicLiveOpsPassUIItem::levelText() const { return *look_->rewardLevel; }
// This read and the two below look at the object's own active flag, so the answer does not change
// when the row is culled or the whole panel is hidden.
bool ThematicLiveOpsPassUIItem::lockShown(bool isPremium) const {
  return look_->side(isPremium).lockPin->gameObject().activeSelf();
}
bool ThematicLiveOpsPassUIItem::claimedShown(bool isPremium) const {
  return look_->side(isPremium).claimedCheck->activeSelf();
}
bool ThematicLiveOpsPassUIItem::separatorsShown() const {
  return look_->side(false).separator->gameObject().activeSelf() || look_->side(true).separator->gameObject().activeSelf();
}
bool ThematicLiveOpsPassUIItem::tokenIsGold() const { return look_->tokenImage->sprite() == look_->goldTokenSprite; }

// ---- The grind tile ----

void LiveOpsGrindItem::Build(ui::RectTransform& parent) {
  auto* o = Obj("GrindItem", parent, {600, kGrindHeight - 40});
  canvas_ = o->AddComponent<ui::Canvas>();
  Img("Back", ui::Rt(*o), {600, kGrindHeight - 40}, {}, {0.30f, 0.22f, 0.46f, 1});
  Txt("Title", ui::Rt(*o), "Keep collecting tokens for more rewards", 34, {560, 80}, {0, 70});
  button_ = Btn("ClaimButton", ui::Rt(*o), {300, 100}, {0, -50}, {0.2f, 0.85f, 0.35f, 1}, "CLAIM");
  canvas_->SetEnabled(false);
}

void LiveOpsGrindItem::SetCanvasEnabled(bool enabled) { canvas_->SetEnabled(enabled); }
void LiveOpsGrindItem::SetButtonOnClick(std::function<void()> onClick) {
  // Removing the earlier listener first keeps one action per tap, however often the tile is set.
  button_->onClick.RemoveAllListeners();
  button_->onClick.AddListener([onClick] {
    if (onClick) onClick();
  });
}
ui::RectTransform& LiveOpsGrindItem::rectTransform() const { return ui::Rt(canvas_->gameObject()); }
bool LiveOpsGrindItem::shown() const { return canvas_->enabled(); }

// ---- The screen ----

ThematicLiveOpsPassPanel* ThematicLiveOpsPassPanel::Create(ui::RectTransform& parent, Hooks hooks) {
  auto* root = Img("ThematicLiveOpsPassPanel", parent, {0, 0}, {}, {0.07f, 0.09f, 0.18f, 0.98f}, true);
  root->rectTransform().Stretch();
  auto* p = root->gameObject().AddComponent<ThematicLiveOpsPassPanel>();
  p->hooks_ = std::move(hooks);
  p->Build(root->rectTransform());
  return p;
}

// The order of creation is the drawing order: the backdrop lies behind the road and the top bar,
// and the tooltip comes last so that it draws over both. BuildRoad must also precede BuildTop,
// whose last step adjusts the road's canvas.
void ThematicLiveOpsPassPanel::Build(ui::RectTransform& root) {
  panel = &root.gameObject();
  auto* backdrop = Obj("Backdrop", root, {0, 0});
  ui::Rt(*backdrop).Stretch();
  // The backdrop is kept in a separate list because OpenPanel leaves it alone when the pass is
  // opened from the shop.
  canvases.push_back(backdrop->AddComponent<ui::Canvas>());
  Img("Snow", ui::Rt(*backdrop), {0, 0}, {}, {0.85f, 0.92f, 1, 0.05f})->rectTransform().Stretch();
  BuildRoad(root);
  BuildTop(root);
  particleEffectCanvasParent = Obj("ParticleCanvas", root, {0, 0});
  ui::Rt(*particleEffectCanvasParent).Stretch();
  auto* info = Obj("RewardInformation", root, {0, 0});
  ui::Rt(*info).Stretch();
  auto* tip = Obj("Tooltip", ui::Rt(*info), {400, 160});
  tooltip = tip->AddComponent<battle::screen::Tooltip>();
  tooltip->Build();
  tip->SetActive(false);
  panel->SetActive(false);
}

void ThematicLiveOpsPassPanel::BuildRoad(ui::RectTransform& root) {
  const PassRoad road = BuildPassRoad(root, {.viewport = {0.09f, 0.12f, 0.24f, 1},
                                             .stageShine = {0.7f, 0.9f, 1, 0.18f},
                                             .bar = {0.04f, 0.05f, 0.12f, 1},
                                             .fill = {0.55f, 0.85f, 1, 1}});
  canvas = road.canvas;
  contentObject = road.content;
  scrollRect = road.scrollRect;
  stageShineParent = road.stageShineParent;
  sliderBottom = road.sliderBottom;
  sliderFill = road.sliderFill;
  // A marker near the bottom of the content. SetMainSlider aims the progress bar at it while no
  // tier beyond the first has been reached.
  firstItemThreshold = &ui::Rt(*Obj("FirstItemThreshold", *contentObject, {10, 10}, {0, kRowsBottom * 0.5f}));
  firstItemThreshold->SetAnchors({0.5f, 0}, {0.5f, 0});
  // Builds a stock of rows ahead of time. InitializeButtons adds more when the pass has more tiers
  // than that.
  for (int32_t i = 0; i < kPoolSize; ++i) AddRow();
  grindItem = contentObject->gameObject().AddComponent<LiveOpsGrindItem>();
  grindItem->Build(*contentObject);
  grindItem->rectTransform().SetAnchors({0.5f, 0}, {0.5f, 0});
  const PassRoadEdges edges = BuildPassRoadEdges(ui::Rt(*road.road));
  centerPoint = edges.centerPoint;
  upperThreshold = edges.upperThreshold;
  lowerThreshold = edges.lowerThreshold;
  // Each scroll change decides anew which rows are drawn.
  scrollRect->onValueChanged.AddListener([this](Vector2) { CullRows(); });
  seasonPassClaimIndicator = road.road->AddComponent<menu::progression::SeasonPassClaimIndicator>();
  // The pin is built into the content, so it scrolls along with the row it marks.
  seasonPassClaimIndicator->Build(*contentObject);
}

// The new row's index is the current number of rows, so indices stay without gaps and row i always
// sits at the i-th place of the road. Rows are only ever added, which keeps earlier references to
// them valid.
ThematicLiveOpsPassUIItem& ThematicLiveOpsPassPanel::AddRow() {
  const auto i = static_cast<int32_t>(uiItems.size());
  auto* item = contentObject->gameObject().AddComponent<ThematicLiveOpsPassUIItem>();
  item->Build(*contentObject, i);
  PlacePassRow(item->rectTransform(), i, kRowsBottom);
  uiItems.push_back(item);
  return *item;
}

void ThematicLiveOpsPassPanel::BuildTop(ui::RectTransform& root) {
  top_ = BuildPassTop(root, {.background = {0.16f, 0.26f, 0.46f, 1},
                             .innerBanner = {0.25f, 0.40f, 0.62f, 1},
                             .sliderBackground = {0.06f, 0.08f, 0.16f, 1},
                             .fill = {0.55f, 0.85f, 1, 1}});
  auto& rt = *top_.rect;
  rulesButton = Btn("RulesButton", rt, {110, 110}, {-470, -70}, {0.3f, 0.55f, 0.9f, 1}, "?");
  battle::screen::DrawAsMark(*rulesButton, battle::screen::MenuMark::Info);
  tokenButton = Btn("TokenButton", rt, {110, 110}, {-470, -280}, {0.55f, 0.85f, 1, 1}, "i");
  battle::screen::DrawAsMark(*tokenButton, battle::screen::MenuMark::Info);
  claimAllButton = Btn("ClaimAllButton", rt, {300, 100}, {360, -420}, {0.2f, 0.85f, 0.35f, 1}, "CLAIM ALL");
  menu::progression::AnchorPassTop(top_);

  const PassBottom bar = BuildPassBottom(root, {0.12f, 0.18f, 0.34f, 1});
  auto* bottom = bar.bar;
  auto& b = *bar.rect;
  bottomPanelCanvas = bar.canvas;
  seasonPassPanelActivateButton = bottom->AddComponent<menu::progression::SeasonPassActivateButton>();
  seasonPassPanelActivateButton->Build(b, "ActivateButton", {0, 0});

  auto* banner = Obj("Banner", root, {0, 0});
  // These insets are provisional: the SetClaimAllButtonActive call at the end of this method
  // replaces them with the ones that fit the top bar's height.
  ui::Rt(*banner).Stretch(0, 240, 0, 520);
  bannerCanvas = banner->AddComponent<ui::Canvas>();
  // Has to stay last: it resizes the top bar and stretches the road and banner canvases to its
  // lower edge, and it skips a canvas that does not exist yet.
  SetClaimAllButtonActive(false);
}

// ---- Building the road ----

void ThematicLiveOpsPassPanel::InitializeButtons(const std::vector<PassReward>& freeRewards,
                                                 const std::vector<PassReward>& premiumRewards,
                                                 meta::progression::PassClaimAction onClaimedClick,
                                                 meta::progression::PassClaimAllAction) {
  // This method can run again for a new set of rewards, so the buttons it wires are cleared first;
  // otherwise one tap would fire once per build.
  tokenButton->onClick.RemoveAllListeners();
  tokenButton->onClick.AddListener([this] {
    // The hook's text wins, then the resource manager's, then an empty string. It is looked up at
    // the tap, not at build time, so a later change of either is picked up.
    const std::string text = hooks_.passTokenTooltip ? hooks_.passTokenTooltip()
                             : Resources()                ? Resources()->PassTokenTooltipText
                                                          : std::string();
    Show(&tooltip->gameObject(), true);
    tooltip->InitializeTooltipAsChild(&ui::Rt(tokenButton->gameObject()), text, battle::screen::PointerDirection::Top,
                                      battle::screen::PointerAlignment::Left, "", 0, false);
    tooltip->OpenTooltip();
  });
  // The panel keeps its own copies. SetButtonState writes new states into them, and TapReward and
  // Claim read them, so a tap sees the latest state.
  free_ = freeRewards;
  premium_ = premiumRewards;
  // A premium track shorter than the free one leaves those rows' premium side empty.
  PassReward none;
  none.rewardType = -1;
  // The free track sets the number of tiers. With 30 free and 28 premium rewards, rows 28 and 29
  // get the type -1, which ends in the default case and hides the icon; premium rewards beyond the
  // free track's length are cut off.
  premium_.resize(free_.size(), none);
  onClaimedClick_ = std::move(onClaimedClick);
  rewardCount = static_cast<int32_t>(free_.size());
  if (rewardCount > static_cast<int32_t>(uiItems.size()))
    platform::log::Info("themed pass: {} tiers for {} rows; the road grows", rewardCount, uiItems.size());
  while (static_cast<int32_t>(uiItems.size()) < rewardCount) AddRow();
  passItems.clear();
  // A second build gives the earlier last row its own height back.
  if (grownRow_ >= 0) {
    // Undoes the growth exactly, size and position, before the new last row is grown. Without this
    // a repeated build would make the row taller each time, or leave a tall row in the middle of
    // the road.
    auto& rt = row(grownRow_).rectTransform();
    rt.SetSizeDelta({rt.sizeDelta().x, rt.sizeDelta().y - kLastRowGrowth});
    rt.SetAnchoredPosition({rt.anchoredPosition().x, rt.anchoredPosition().y - kLastRowGrowth * 0.5f});
    grownRow_ = -1;
  }
  for (int32_t i = 0; i < rewardCount; ++i) {
    auto& item = row(i);
    item.rectTransform().gameObject().SetActive(true);
    passItems.push_back(&item);
    // The listeners hold the index rather than the reward, so they look up the current entry when
    // tapped and do not depend on the copies staying at the same address.
    item.SetButtonsOnClick([this, i] { TapReward(i, false); }, [this, i] { TapReward(i, true); });
    item.SetRewardLevel(i);
    SetUIItemGFX(item, free_[static_cast<size_t>(i)], premium_[static_cast<size_t>(i)]);
    // The last row has no neighbour above it, so its separators are closed and it is made taller.
    // Moving it up by half the growth keeps the lower edge of a centred rectangle in place, so it
    // does not overlap the row below.
    if (i + 1 == rewardCount) {
      item.CloseSeparators();
      auto& rt = item.rectTransform();
      rt.SetSizeDelta({rt.sizeDelta().x, rt.sizeDelta().y + kLastRowGrowth});
      rt.SetAnchoredPosition({rt.anchoredPosition().x, rt.anchoredPosition().y + kLastRowGrowth * 0.5f});
      grownRow_ = i;
    }
  }
  // The height at which the rows end. With no tiers it is 60: the tile's centre then lies at 60 +
  // 150 = 210 and the content is 60 + 300 = 360 high. The last row's growth counts only if there
  // is a last row.
  const float roadTop = kRowsBottom + SeasonPassUIItem::kHeight * static_cast<float>(rewardCount) +
                        (rewardCount > 0 ? kLastRowGrowth : 0.0f);
  grindItem->rectTransform().SetAnchoredPosition({0, roadTop + kGrindHeight * 0.5f});
  contentObject->SetSizeDelta({SeasonPassUIItem::kWidth, roadTop + kGrindHeight});
  seasonPassClaimIndicator->button->onClick.RemoveAllListeners();
  // The pin reports the side first and the index second, while Claim takes them the other way
  // round.
  seasonPassClaimIndicator->SetOnClick([this](bool isPremium, int32_t index) { Claim(index, isPremium); });
  rulesButton->onClick.RemoveAllListeners();
  rulesButton->onClick.AddListener([this] {
    gui::parts::Click();
    if (hooks_.openRules) hooks_.openRules();
  });
}

void ThematicLiveOpsPassPanel::SetUIItemGFX(ThematicLiveOpsPassUIItem& uiItem, const PassReward& freeReward,
                                            const PassReward& premiumReward) {
  SetUIItemGFXHelper(uiItem, freeReward, false);
  SetUIItemGFXHelper(uiItem, premiumReward, true);
}

// Chooses picture, size and amount for one side of a row from the reward's type. A type it does
// not know, or a chest that cannot be found, hides the icon and leaves the rest of the side alone.
void ThematicLiveOpsPassPanel::SetUIItemGFXHelper(ThematicLiveOpsPassUIItem& item, const PassReward& r, bool isPremium) {
  // Cleared for each reward, because the flag belongs to the row and would otherwise carry over
  // from the free side to the premium side.
  item.AmountHasX(false);
  auto& icon = item.GetIconTransform(isPremium);
  auto* image = icon.gameObject().GetComponent<ui::Image>();
  const auto* res = Resources();
  // Rarity 3 marks the card as valuable, which is passed on to the row's look for the card
  // rewards.
  const bool legendary = r.card_rarity == 3;
  // Measures the picture the image holds at the moment of the call, so it must be used after
  // SetRewardButtonGFX has set the new one.
  auto natural = [&] { return NaturalSize(*image, icon.sizeDelta()); };
  switch (r.rewardType) {
    case 0:
    case 1: {
      const bool gold = r.rewardType == 0;
      item.SetRewardButtonGFX(RewardPicture(gold ? core::GenericRewardType::Gold : core::GenericRewardType::Gem, "", 0,
                                            backend::lobby::ResourceManager::ReturnCurrencyIcon(gold, r.amount)),
                              isPremium, false);
      item.SetRewardAmountText(r.amount, isPremium);
      Vector2 size = natural();
      // Gold from 10000 up to 49999 is drawn a fifth larger and 2 further right: an icon of 100 by
      // 80 becomes 120 by 96. At 9999 or 50000 it keeps its natural size.
      const bool band = gold && r.amount >= 10000 && r.amount < 50000;
      if (band) size = {size.x * 1.2f, size.y * 1.2f};
      item.SetIconDimensions(isPremium, size);
      item.MoveIcon(isPremium, band ? 2.0f : 0.0f, -12.5f);
      break;
    }
    case 2: {
      // A missing resource manager and an id without a chest are treated alike: a warning is
      // logged and the icon is hidden, and the remaining rows are still built.
      const auto* hub = backend::lobby::ResourceManager::Of(runtime());
      const core::ChestSO* chest = hub ? &hub->GetChestById(r.id) : nullptr;
      if (!chest || chest->Id.empty()) {
        platform::log::Warn("themed pass: a reward names chest \"{}\", which the tables do not hold", r.id);
        Show(image, false);
        break;
      }
      item.SetRewardButtonGFX(Pictured(*image, chest->chestIcon, chest->Id), isPremium,
                              chest->ChestName == static_cast<int32_t>(core::ChestName::Legendary));
      break;
    }
    case 3:
    case 4: {
      // Types 3 and 4 share the code: 4 is a hero, 3 a unit. A reward that names a card shows that
      // card's art; one without an id shows the generic card of its rarity.
      const bool hero = r.rewardType == 4;
      item.SetRewardButtonGFX(
          Pictured(*image, r.id.empty() ? CardIcon(r.card_rarity, hero) : battle::screen::ArtSprite(r.id),
                   r.id.empty() ? (hero ? "generic_hero" : "generic_unit") : r.id),
          isPremium, legendary);
      // Comes before the amount is set, because SetRewardAmountText reads the flag when it formats
      // the number.
      item.AmountHasX(true);
      item.SetRewardAmountText(r.amount, isPremium);
      break;
    }
    case 6: {
      // The id indexes the emoji table, so it is checked at both ends. An id of -1, or one equal
      // to the table's size, gives an empty sprite name, and the generic emoji's name is passed
      // along with it.
      const std::string sprite =
          r.emoji_id >= 0 && r.emoji_id < static_cast<int32_t>(core::kEmojiCards.size())
              ? battle::screen::ArtSprite(core::kEmojiCards[static_cast<size_t>(r.emoji_id)].name)
              : std::string();
      item.SetRewardButtonGFX(Pictured(*image, sprite, "generic_emoji"), isPremium, false);
      item.SetIconDimensions(isPremium, natural());
      break;
    }
    case 10:
    case 11:
      // These rewards name no particular card, so the picture depends on the rarity alone; 11 uses
      // the hero card and 10 the unit card.
      item.SetRewardButtonGFX(Pictured(*image, CardIcon(r.card_rarity, r.rewardType == 11),
                                       r.rewardType == 11 ? "generic_hero" : "generic_unit"),
                              isPremium, legendary);
      item.AmountHasX(true);
      break;
    case 14:
      // The sprite name is built from the id: avatar 7 draws "Avatar7".
      item.SetRewardButtonGFX("Avatar" + std::to_string(r.avatar_id), isPremium, false);
      break;
    case 17:
      item.SetRewardButtonGFX(RewardPicture(core::GenericRewardType::ThematicLiveOpsSoftCurrency, "", 0,
                                            res ? res->SoftCurrencyIcon : std::string()),
                              isPremium, false);
      // A single coin is shown without a number. Any other amount gets its number, moved 40 down
      // to sit lower on the icon.
      if (r.amount != 1) {
        item.SetRewardAmountText(r.amount, isPremium);
        item.OffsetRewardAmountText(0, -40, isPremium);
      }
      break;
    case 18:
      item.SetRewardButtonGFX(RewardPicture(core::GenericRewardType::ThematicLiveOpsHardCurrency, "", 0,
                                            res ? res->HardCurrencyIcon : std::string()),
                              isPremium, false);
      // Unlike the soft currency above, this one shows its number even when the amount is 1.
      item.SetRewardAmountText(r.amount, isPremium);
      item.OffsetRewardAmountText(0, -40, isPremium);
      break;
    default:
      // A kind no tile shows: the track stays empty.
      Show(image, false);
      break;
  }
}

// The one bounds check for taps and claims: an index outside the side's list gives null. The
// pointer leads into the panel's own lists and holds only until InitializeButtons replaces them.
const PassReward* ThematicLiveOpsPassPanel::RewardAt(int32_t index, bool isPremium) const {
  const auto& list = isPremium ? premium_ : free_;
  return index >= 0 && static_cast<size_t>(index) < list.size() ? &list[static_cast<size_t>(index)] : nullptr;
}

void ThematicLiveOpsPassPanel::TapReward(int32_t index, bool isPremium) {
  const PassReward* r = RewardAt(index, isPremium);
  if (!r) return;
  const auto state = meta::progression::StateOf(*r);
  // Both tracks have a locked state of their own, and either one brings up the currency
  // explanation.
  const bool locked = state == RewardState::CantClaim || state == RewardState::FreeCantClaim;
  if (locked && (r->rewardType == 17 || r->rewardType == 18)) {
    const bool hard = r->rewardType == 18;
    std::string text;
    // The hook for the tapped currency comes first, then the resource manager's text. With
    // neither, the tooltip opens with an empty text.
    if (hard && hooks_.hardCurrencyTooltip) text = hooks_.hardCurrencyTooltip();
    else if (!hard && hooks_.softCurrencyTooltip) text = hooks_.softCurrencyTooltip();
    else if (const auto* res = Resources()) text = hard ? res->HardCurrencyTooltipText : res->SoftCurrencyTooltipText;
    Show(&tooltip->gameObject(), true);
    // The tooltip is attached to the tapped icon, and its pointer is aligned by side, right for
    // premium and left for free.
    tooltip->InitializeTooltipAsChild(&row(index).GetIconTransform(isPremium), text,
                                      battle::screen::PointerDirection::Top,
                                      isPremium ? battle::screen::PointerAlignment::Right
                                                : battle::screen::PointerAlignment::Left,
                                      "", 650, false);
    tooltip->OpenTooltip();
  }
  Claim(index, isPremium);
}

// Shared by the row buttons and the pin. Nothing happens for an index without a reward or before
// an action has been stored. The reward's state is not looked at here.
void ThematicLiveOpsPassPanel::Claim(int32_t index, bool isPremium) {
  const PassReward* r = RewardAt(index, isPremium);
  if (!r || !onClaimedClick_) return;
  // The action returns a task that nobody waits for, so the tap handler returns at once and the
  // outcome has to arrive through later calls such as SetButtonState.
  platform::task::Forget(onClaimedClick_(index, RarityName(r->card_rarity), r->tokenCount, isPremium));
}

// ---- States ----

void ThematicLiveOpsPassPanel::SetButtonStates(const std::vector<PassReward>& freeRewards,
                                               const std::vector<PassReward>& premiumRewards) {
  for (size_t i = 0; i < premiumRewards.size(); ++i)
    SetButtonState(static_cast<int32_t>(i), meta::progression::StateOf(premiumRewards[i]), true, false);
  for (size_t i = 0; i < freeRewards.size(); ++i)
    SetButtonState(static_cast<int32_t>(i), meta::progression::StateOf(freeRewards[i]), false, false);
  // The pin marks the reward that can be claimed now; with none it goes.
  auto waiting = [](const PassReward& r) { return meta::progression::StateOf(r) == RewardState::Waiting; };
  // One waiting reward on either track is enough to keep the pin. The check reads the lists passed
  // in, not the stored copies.
  if (std::none_of(freeRewards.begin(), freeRewards.end(), waiting) &&
      std::none_of(premiumRewards.begin(), premiumRewards.end(), waiting))
    DisableClaimIndicator();
}

void ThematicLiveOpsPassPanel::SetButtonState(int32_t index, RewardState state, bool isPremium, bool isAnimated) {
  // An index beyond the road is ignored, so a list longer than the number of tiers does no harm.
  if (index < 0 || index >= rewardCount) return;
  const auto s = static_cast<int32_t>(state);
  // Values outside 0 to 4 are dropped before they can reach the stored reward, from which later
  // taps read the state.
  if (s < 0 || s > 4) return;
  (isPremium ? premium_ : free_)[static_cast<size_t>(index)].reward_state = s;
  auto& item = row(index);
  // Only a waiting reward moves the glow and the pin. They are placed before SetRewardState, which
  // is given the pin and so finds it at the right row.
  if (state == RewardState::Waiting) {
    item.SetCurrentStageGlowActive(*stageShineParent);
    seasonPassClaimIndicator->SetIndicatorState(isPremium, index);
  }
  item.SetRewardState(state, isPremium, seasonPassClaimIndicator, isAnimated);
}

// A hidden pin reports index -1 instead of the place it last stood at.
std::pair<bool, int32_t> ThematicLiveOpsPassPanel::claimPinAt() const {
  auto& pin = *seasonPassClaimIndicator;
  if (!pin.rectTransform->gameObject().activeSelf()) return {false, -1};
  return {pin.isCurrentlyOnPremium, pin.currentRewardIndex};
}

void ThematicLiveOpsPassPanel::SetUIItemsClickable(bool clickable) {
  // Goes through all rows in stock, also those beyond the current number of tiers, and the pin,
  // which is a way to claim of its own.
  for (auto* item : uiItems) item->SetButtonsClickable(clickable);
  seasonPassClaimIndicator->SetPinInteractable(clickable);
}

// ---- Texts and progress ----

void ThematicLiveOpsPassPanel::SetSeasonName(const std::string& name) { top_.nameText->SetText(name); }
void ThematicLiveOpsPassPanel::SetInnerBannerImage(const std::string& sprite) { top_.innerBanner->SetSprite(sprite); }
void ThematicLiveOpsPassPanel::SetSeasonPassTopPanelBackgroundImage(const std::string& sprite) {
  top_.background->SetSprite(sprite);
}
void ThematicLiveOpsPassPanel::SetSeasonPassTopPanelSliderBackgroundImage(const std::string& sprite) {
  top_.sliderBackground->SetSprite(sprite);
}
void ThematicLiveOpsPassPanel::SetTimerText(const std::string& text) { top_.expirationDateText->SetText(text); }
void ThematicLiveOpsPassPanel::SetLevelText(int32_t level) { top_.levelText->SetText(std::to_string(level)); }

// Writes into the same label as SetTimerText, so the later of the two calls wins. The date is in
// UTC milliseconds, and one that has passed gives a negative remainder, which is handed on as it
// is.
void ThematicLiveOpsPassPanel::SetDateText(int64_t expirationDate) {
  top_.expirationDateText->SetText(
      ThemedPassTimeLeftText(expirationDate - core::CurrentEpochTime::GetCurrentUTCEpochTimeInMilliseconds()));
}

// Takes totals and shows the progress within the level: from 100 to 300 with 150 tokens, the text
// is "50/200" and the bar stands at 0.25. The value is set without notifying, so the slider's
// listeners do not take it for a user's input.
void ThematicLiveOpsPassPanel::SetSlider(int32_t minValue, int32_t maxValue, int32_t userTokens) {
  top_.sliderText->SetText(std::to_string(userTokens - minValue) + "/" + std::to_string(maxValue - minValue));
  // A level spanning no tokens shows full.
  top_.tokenSlider->SetValueWithoutNotify(maxValue == minValue ? 1.0f
                                                          : static_cast<float>(userTokens - minValue) /
                                                                static_cast<float>(maxValue - minValue));
}

void ThematicLiveOpsPassPanel::SetSliderMax(int32_t maxLevel) {
  top_.tokenSlider->SetValueWithoutNotify(1);
  top_.sliderText->SetText(core::LocalizationManager::GetTextWithKeyWithDefault(core::LocalizedStringEnum::MAX, "MAX"));
  top_.levelText->SetText(std::to_string(maxLevel));
}

void ThematicLiveOpsPassPanel::SetMainSlider(int32_t rewardIndex) {
  // With no tiers there is no row to aim at, and the clamp below would yield -1.
  if (rewardCount == 0) return;
  // Centres the road only within the frame in which the panel opened, so later progress updates do
  // not pull it away from where the user scrolled. The showcase moves the road itself, so it is
  // left alone then.
  if (snapOnOpen_ && !showcaseAnimationRunning) SnapToIndex(std::max(rewardIndex, 0), 0, 0, tw::Ease::Linear, 0, nullptr);
  // Index 0 and below aim at the marker under the first row, and indices past the end at the last
  // row.
  auto& target = rewardIndex < 1 ? *firstItemThreshold : row(std::min(rewardIndex, rewardCount - 1)).GetThreshold();
  // The target and the bar have different parents, so the point goes through screen space into the
  // bar's own coordinates to give the height the fill needs.
  const float height =
      sliderBottom->ScreenToLocal(target.LocalToScreenPoint({0, 0})).y - sliderBottom->anchoredPosition().y;
  auto& fill = sliderFill->rectTransform();
  // A tween still running from an earlier update would write the same size each frame, so it is
  // stopped; the new one starts from the height reached so far.
  mainSlider_.Kill();
  // The tween may outlive the widget, so it holds a reference it can test rather than a plain
  // pointer.
  platform::engine::Ref<ui::RectTransform> fillRef(&fill);
  mainSlider_ = Tweens().Value<float>(fill.sizeDelta().y, height, 0.5f, [fillRef](float v) {
    if (auto* rt = fillRef.get()) {
      rt->SetSizeDelta({rt->sizeDelta().x, v});
      // Half the height as the centre keeps the lower edge fixed, so the bar grows upwards only: a
      // height of 400 puts its centre at 200.
      rt->SetAnchoredPosition({rt->anchoredPosition().x, v / 2});
    }
  });
}

// ---- Scrolling ----

void ThematicLiveOpsPassPanel::ResetScroll() {
  // Any leftover scroll movement would carry the road away from the new position. The vertical
  // value 1 is the top of the road, where the highest tiers are.
  scrollRect->StopMovement();
  scrollRect->SetNormalizedPosition({scrollRect->normalizedPosition().x, 1});
}

// Handed to SnapPassRow, so that the controls can be switched off and on around a moving road.
void ThematicLiveOpsPassPanel::SetAllInteractable(bool on) {
  SetUIItemsClickable(on);
  top_.closeButton->SetInteractable(on);
  seasonPassPanelActivateButton->SetButtonInteractable(on);
  rulesButton->SetInteractable(on);
}

void ThematicLiveOpsPassPanel::SnapToIndex(int32_t index, float duration, float delay, tw::Ease ease,
                                           float extraOffset, std::function<void()> onComplete) {
  // An index without a row returns early, and onComplete is then not called.
  if (index < 0 || index >= rewardCount) return;
  SnapPassRow(this, *scrollRect, *contentObject, row(index).rectTransform(), *centerPoint, snap_, snapDelay_,
              {.duration = duration,
               .delay = delay,
               .ease = ease,
               .extraOffset = extraOffset,
               .onComplete = std::move(onComplete)},
              [this](bool on) { SetAllInteractable(on); });
}

// Switches the canvas of each row by whether its origin lies between the two threshold markers on
// the screen. Only the drawing is switched: the row objects stay in place, so the road's layout
// does not change.
void ThematicLiveOpsPassPanel::CullRows() {
  if (!panelOpen) return;
  const float a = upperThreshold->LocalToScreenPoint({0, 0}).y, b = lowerThreshold->LocalToScreenPoint({0, 0}).y;
  // Sorted because the screen's y axis may run either way. Both ends count as inside: with markers
  // at 200 and 1800, a row at 200 is drawn and one at 199 is not.
  const float low = std::min(a, b), high = std::max(a, b);
  for (int32_t i = 0; i < rewardCount; ++i) {
    auto& item = row(i);
    const float y = item.rectTransform().LocalToScreenPoint({0, 0}).y;
    const bool inside = y >= low && y <= high;
    // Only a change is written, as this runs on every scroll event for all tiers.
    if (item.IsCanvasActive() != inside) item.SetCanvasActive(inside);
  }
}

// ---- Opening and closing ----

void ThematicLiveOpsPassPanel::Swipe(bool on) {
  // The hook is optional; without it the menu's swiping is left as it is.
  if (hooks_.enableMainMenuSwipe) hooks_.enableMainMenuSwipe(on);
}

void ThematicLiveOpsPassPanel::SetCanvasesActive(bool active) {
  for (auto* c : canvases)
    if (c) c->SetEnabled(active);
}

void ThematicLiveOpsPassPanel::OpenPanel(bool isShop) {
  gui::parts::Click();
  // Set before anything else is shown, because the CullRows call further down returns at once
  // while this is false.
  panelOpen = true;
  if (!isShop) SetCanvasesActive(true);
  Show(panel, true);
  Show(particleEffectCanvasParent, true);
  for (auto* c : {canvas, top_.canvas, bottomPanelCanvas, bannerCanvas}) c->SetEnabled(true);
  seasonPassClaimIndicator->InitialAnimationPlay();
  Swipe(false);
  // Runs at the first opening only. The separators are adjusted 0.1 seconds later, and both the
  // last row in stock and the last tier's row are left out, since their separators are meant to
  // stay closed: with 30 tiers, row 29 is skipped.
  if (!seperatorsAdjusted && !uiItems.empty()) {
    seperatorsAdjusted = true;
    uiItems.back()->CloseSeparators();
    separators_ = After<ThematicLiveOpsPassPanel>(this, 0.1f, [](ThematicLiveOpsPassPanel& p) {
      for (size_t i = 0; i + 1 < p.uiItems.size(); ++i)
        if (static_cast<int32_t>(i) + 1 != p.rewardCount) p.uiItems[i]->AdjustSeparators();
    });
  }
  CullRows();
  // The manager places the road within this open (its fill calls); the window ends with the frame.
  snapOnOpen_ = true;
  // Ends the window of an earlier opening first. Otherwise its callback could clear the flag that
  // was just set.
  openWindow_.Kill();
  openWindow_ = After<ThematicLiveOpsPassPanel>(this, 0, [](ThematicLiveOpsPassPanel& p) { p.snapOnOpen_ = false; });
}

// The flag alone keeps SetMainSlider from centring the road. If the panel is open when the
// showcase begins, the road jumps to its top, waits half a second and runs down to the first tier
// in two seconds, gaining speed on the way.
void ThematicLiveOpsPassPanel::SetIsShowcaseAnimationRunning(bool value) {
  showcaseAnimationRunning = value;
  if (!value || !panelOpen) return;
  ResetScroll();
  SnapToIndex(0, 2, 0.5f, tw::Ease::InCubic, 3, nullptr);
}

// With panelOpen cleared, scroll events that still arrive no longer cull rows. The backdrop is
// switched off here even if the shop opening did not switch it on.
void ThematicLiveOpsPassPanel::ClosePanel() {
  SetCanvasesActive(false);
  Show(particleEffectCanvasParent, false);
  for (auto* c : {canvas, top_.canvas, bottomPanelCanvas, bannerCanvas}) c->SetEnabled(false);
  panelOpen = false;
  Show(panel, false);
}

// ---- Buttons ----

void ThematicLiveOpsPassPanel::SetGrindItem(const PassReward&, std::function<void()> onClick) {
  grindItem->SetCanvasEnabled(true);
  grindItem->SetButtonOnClick(std::move(onClick));
}

void ThematicLiveOpsPassPanel::SetCloseButtonEnable(bool active) { top_.closeButton->SetInteractable(active); }
// Adds to the actions already bound, unlike the setter of the extra tile, which replaces its
// action.
void ThematicLiveOpsPassPanel::SetCloseButtonAction(std::function<void()> onClick) {
  top_.closeButton->onClick.AddListener([onClick] {
    if (onClick) onClick();
  });
}

void ThematicLiveOpsPassPanel::SetSeasonPassPanelButtonActive(bool isPremium, bool isAnimated) {
  seasonPassPanelActivateButton->SetButtonState(isPremium, isAnimated);
  // Once the premium pass is owned there is nothing left to buy, so the button stops reacting.
  seasonPassPanelActivateButton->SetButtonInteractable(!isPremium);
}
void ThematicLiveOpsPassPanel::SetPassBuyButtonInteractable(bool interactable) {
  seasonPassPanelActivateButton->SetButtonInteractable(interactable);
}
void ThematicLiveOpsPassPanel::SetPassBuyButtonOnClick(std::function<void()> onClick) {
  seasonPassPanelActivateButton->SetButtonOnClick(std::move(onClick));
}
ui::Button& ThematicLiveOpsPassPanel::buyButtonWidget() const { return *seasonPassPanelActivateButton->button; }
// The height chosen here is also the upper inset of the road and the banner, so the three change
// together and no gap or overlap appears when the button comes or goes.
void ThematicLiveOpsPassPanel::SetClaimAllButtonActive(bool active) {
  Show(claimAllButton, active);
  // The top bar keeps the claim-all band only while the button shows; the
  // road (and the banner over it) starts at the bar's lower edge.
  const float height = active ? kTopHeightWithClaimAll : kTopHeight;
  top_.rect->SetSizeDelta({0, height});
  for (auto* below : {canvas, bannerCanvas})
    if (below) ui::Rt(below->gameObject()).Stretch(0, kBottomHeight, 0, height);
}
void ThematicLiveOpsPassPanel::DisableStageShine() { Show(stageShineParent, false); }
void ThematicLiveOpsPassPanel::DisableClaimIndicator() { seasonPassClaimIndicator->SetClaimPinActive(false, nullptr); }
// An index outside the road leaves the glow where it is.
void ThematicLiveOpsPassPanel::SetStageShineParent(int32_t index) {
  if (index >= 0 && index < rewardCount) row(index).SetCurrentStageGlowActive(*stageShineParent);
}

// ---- Reads ----

const std::string& ThematicLiveOpsPassPanel::sliderTextValue() const { return top_.sliderText->text(); }
float ThematicLiveOpsPassPanel::sliderValue() const { return top_.tokenSlider->value(); }
const std::string& ThematicLiveOpsPassPanel::levelTextValue() const { return top_.levelText->text(); }
const std::string& ThematicLiveOpsPassPanel::dateTextValue() const { return top_.expirationDateText->text(); }
// Gives the height drawn at this moment, so while the tween of SetMainSlider runs it lies between
// the old and the new value.
float ThematicLiveOpsPassPanel::fillHeight() const { return sliderFill->rectTransform().sizeDelta().y; }
bool ThematicLiveOpsPassPanel::shown() const { return panel->activeSelf(); }

}  // namespace menu::liveops
