/*
 * Builds the season pass screen, its HUD button, the offer panel and the popups, and turns taps on
 * rewards into claim actions. BuildSeasonPass creates the panel first and hands it to a
 * SeasonPassManager. Build makes the widgets once and leaves the screen hidden; InitializeButtons
 * then copies the reward lists into free_ and premium_, binds the rows and sets rowsInUse_, the
 * bound that later row calls check. SetButtonState writes each new state into those copies, and
 * Claim reads them back to choose between the claim action, the card pick popup and an
 * explanation. Flags recording where the offer was opened from decide what closing it restores.
 */
#include "menu/progression/season_pass_panel.h"

#include <algorithm>
#include <utility>

#include "backend/lobby/resource_manager.h"
#include "battle/screen/battle_art.h"
#include "battle/screen/tooltip.h"
#include "client/connection_manager.h"
#include "gui/screen_parts.h"
#include "core/assets/localization.h"
#include "core/emoji_list.h"
#include "core/epoch_time.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "core/user.h"
#include "menu/progression/season_pass_parts.h"
#include "menu/progression/season_pass_road_parts.h"
#include "menu/progression/season_pass_ui_item.h"
#include "menu/progression/season_pass_widgets.h"
#include "platform/base/log.h"
#include "platform/engine/runtime.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_tweens.h"
#include "platform/ui/widgets.h"

namespace menu::progression {

using meta::progression::PassClaimAction;
using meta::progression::PassClaimAllAction;
using meta::progression::PassReward;
using meta::progression::RewardState;
using meta::progression::StateOf;

using meta::liveops::PassReward;
using meta::liveops::RewardState;
using meta::liveops::SeasonPassManager;

namespace ui = platform::ui;
namespace tw = platform::tween;
using namespace parts;
using platform::Color;
using platform::Vector2;

// Turns a time span in milliseconds into short lower-case text of at most two units. 59,999 gives
// "59s", 3,660,000 gives "1h 01m" and 90,000,000 gives "1d 1h". Zero or a negative span gives an
// empty string, which blanks the labels in SetDateText.
std::string SeasonPassRemainingText(int64_t remaining) {
  std::string text;
  if (remaining < 1) return text;
  if (remaining < 60000) {
    text = std::to_string(remaining / 1000) + "S";
  } else if (remaining < 86400000) {
    // Minutes are padded to two digits but hours are not. From one minute up to an hour the hour
    // part stays, so 300,000 ms reads "0h 05m".
    const int64_t minutes = (remaining / 60000) % 60;
    text = std::to_string((remaining / 3600000) % 24) + "H " + (minutes < 10 ? "0" : "") + std::to_string(minutes) +
           "M";
  } else {
    // From a full day on, minutes are dropped, and the modulo 24 keeps the hours within the
    // current day: 25 hours become 1 day and 1 hour.
    text = std::to_string(remaining / 86400000) + "D " + std::to_string((remaining / 3600000) % 24) + "H";
  }
  // The lambda takes unsigned char because std::tolower is undefined for negative values other
  // than EOF, which a plain char can hold.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

namespace {

constexpr Color kBack{0.08f, 0.07f, 0.16f, 0.98f};
// Content space below row 0: the next-reward banner's height and a margin,
// so at the road's start the banner covers no row.
constexpr float kRowsBottom = SeasonPassNextRewardIndicator::kHeight + 10;
constexpr float kGrindHeight = 320;  // one grind card's slot above the road

// Looks up an emoji's sprite by its position in core::kEmojiCards. The sign is tested before the
// cast to size_t, since a negative number would turn into a huge index; an index outside the table
// gives an empty name.
std::string EmojiSprite(int32_t emoji) {
  if (emoji < 0 || emoji >= static_cast<int32_t>(core::kEmojiCards.size())) return {};
  return battle::screen::ArtSprite(core::kEmojiCards[static_cast<size_t>(emoji)].name);
}

}  // namespace

void SeasonPassPanel::PlayClick() { gui::parts::Click(); }

// The hook is optional, so without one the main menu's swipe is simply left as it is.
void SeasonPassPanel::Swipe(bool on) {
  if (hooks_.enableMainMenuSwipe) hooks_.enableMainMenuSwipe(on);
}

// ---- building the screen ----

void SeasonPassPanel::Build(ui::RectTransform& parent, ui::RectTransform& hudParent, Hooks hooks) {
  // Stored before anything is built, but the button handlers read hooks_ when they are tapped, not
  // when they are bound.
  hooks_ = std::move(hooks);
  auto* panelImage = Img("SeasonPassPanel", parent, {0, 0}, {}, kBack, true);
  panel_ = &panelImage->gameObject();
  auto& panel = ui::Rt(*panel_);
  panel.Stretch();
  // All three builders must run before the listeners further down are bound: scrollRect comes from
  // BuildRoad, headerItemBuyButton from BuildTopPanel, and kravoPassPopup and both celebrations
  // from BuildOverlays.
  BuildRoad(panel);
  BuildTopPanel(panel);
  BuildOverlays(panel);

  hudButton_ = hudParent.gameObject().AddComponent<SeasonPassHUDButton>();
  hudButton_->Build(hudParent, {360, 600});
  // An alias to the HUD button's own button, which EnableSeasonPassOpenButton and
  // SetOpenButtonOnClick work on. It is built under hudParent, not under panel_, so hiding panel_
  // at the end of Build does not switch it off.
  openButton = hudButton_->button;

  // Bound once when the screen is made, before any manager call.
  for (auto* b : {headerItemBuyButton, kravoPassPopup})
    b->onClick.AddListener([this] { OpenKravoPassPanel(false, false); });
  scrollRect->onValueChanged.AddListener([this](Vector2) { UpdateNextRewardIndicator(); });
  scrollRect->onValueChanged.AddListener([this](Vector2) { CullRows(); });
  // The end of the tier animation and a tap on tapToContinue lead to the same InvokeTapToContinue,
  // so the player can wait or skip ahead. A change to that method has to suit both callers.
  tierUnlockedAnimation->AddCompletionListener([this] { InvokeTapToContinue(); });
  kravoPassUnlockedAnimation->AddCompletionListener(
      [this] { Show(&kravoPassUnlockedAnimation->gameObject(), false); });
  panel_->SetActive(false);
}

// Creates the scrolling road and copies its parts into the panel's fields. A fixed kRowCount of
// rows is made here without rewards; InitializeButtons later switches on as many as the reward
// lists fill.
void SeasonPassPanel::BuildRoad(ui::RectTransform& panel) {
  const PassRoad road = BuildPassRoad(panel, {.viewport = {0.10f, 0.09f, 0.20f, 1},
                                              .stageShine = {1, 0.9f, 0.5f, 0.18f},
                                              .bar = {0.05f, 0.05f, 0.1f, 1},
                                              .fill = {0.98f, 0.78f, 0.2f, 1},
                                              .sliderBottomY = kRowsBottom});
  canvas = road.canvas;
  scrollViewContent = road.content;
  scrollRect = road.scrollRect;
  stageShineParent = road.stageShineParent;
  sliderBottom = road.sliderBottom;
  sliderFill_ = road.sliderFill;
  for (int i = 0; i < kRowCount; ++i) {
    auto* item = scrollViewContent->gameObject().AddComponent<SeasonPassUIItem>();
    // The position in uiItems is the reward index used throughout: Claim, SetButtonState and the
    // boost placement all address a row by it, so the order of creation must match the order of
    // the rewards.
    item->Build(*scrollViewContent, i);
    PlacePassRow(item->rectTransform(), i, kRowsBottom);
    uiItems.push_back(item);
  }

  auto& roadRt = ui::Rt(*road.road);
  const PassRoadEdges edges = BuildPassRoadEdges(roadRt);
  centerPoint = edges.centerPoint;
  upperThreshold = edges.upperThreshold;
  lowerThreshold = edges.lowerThreshold;
  // Hangs from the road's top centre, 40 units under the edge, so it stays at the same place in
  // the viewport while the content scrolls.
  nextRewardThreshold = &ui::Rt(*Obj("NextRewardThreshold", roadRt, {0, 0}));
  nextRewardThreshold->SetAnchors({0.5f, 1}, {0.5f, 1});
  nextRewardThreshold->SetAnchoredPosition({0, -40});

  // The component sits on the road object, while its rectTransform_ starts under the content and
  // is moved from row to row by PlaceBoost. It stays inactive until a token count places it.
  seasonPassBoostButton_ = road.road->AddComponent<SeasonPassBoostButton>();
  seasonPassBoostButton_->Build(*scrollViewContent);
  seasonPassBoostButton_->rectTransform_->gameObject().SetActive(false);
  seasonPassClaimIndicator = road.road->AddComponent<SeasonPassClaimIndicator>();
  seasonPassClaimIndicator->Build(*scrollViewContent);
}

void SeasonPassPanel::BuildTopPanel(ui::RectTransform& panel) {
  top_ = BuildPassTop(panel, {.background = {0.20f, 0.14f, 0.38f, 1},
                              .innerBanner = {0.32f, 0.22f, 0.55f, 1},
                              .sliderBackground = {0.08f, 0.06f, 0.16f, 1},
                              .fill = {0.98f, 0.78f, 0.2f, 1}});
  auto& rt = *top_.rect;
  top_.closeButton->onClick.AddListener([this] { ClosePanel(); });
  headerItemBuyButton = Btn("HeaderItemBuyButton", rt, {300, 100}, {-360, -420}, {0.96f, 0.70f, 0.18f, 1}, "PREMIUM");
  claimAllButton = Btn("ClaimAllButton", rt, {300, 100}, {360, -420}, {0.2f, 0.85f, 0.35f, 1}, "CLAIM ALL");
  // Hidden until SetUnclaimedRewards reports more than one reward to claim.
  claimAllButton->gameObject().SetActive(false);
  emojiShopImage = Img("EmojiShopImage", rt, {100, 100}, {0, -420}, Color::white());
  AnchorPassTop(top_);
}

void SeasonPassPanel::BuildOverlays(ui::RectTransform& panel) {
  const PassBottom bar = BuildPassBottom(panel, {0.16f, 0.12f, 0.30f, 1});
  auto* bottom = bar.bar;
  auto& b = *bar.rect;
  bottomPanelCanvas = bar.canvas;
  kravoPassPopup = Btn("KravoPassPopup", b, {420, 130}, {-250, 0}, {0.96f, 0.70f, 0.18f, 1}, "GET PREMIUM");
  seasonPassPanelActivateButton = bottom->AddComponent<SeasonPassActivateButton>();
  seasonPassPanelActivateButton->Build(b, "ActivateButton", {250, 0});
  // Shares the bar object with the other activate button but has a button of its own, which starts
  // hidden.
  newsContentPanelActivateButton = bottom->AddComponent<SeasonPassActivateButton>();
  newsContentPanelActivateButton->Build(b, "NewsActivateButton", {0, 400});
  newsContentPanelActivateButton->button->gameObject().SetActive(false);
  // ACTIVATE opens the premium pass's panel, as the grind card's button does.
  seasonPassPanelActivateButton->SetButtonOnClick([this] { OpenKravoPassPanel(false, false); });
  // The first argument marks the offer as opened from outside the screen. While that flag is set,
  // ClosePanel returns before hiding the screen; DeactivateSeasonPassBuyPanel clears it.
  newsContentPanelActivateButton->SetButtonOnClick([this] { OpenKravoPassPanel(true, false); });

  auto* banner = Obj("Banner", panel, {0, 0});
  ui::Rt(*banner).Stretch(0, 240, 0, 520);
  bannerCanvas = banner->AddComponent<ui::Canvas>();
  // Banners slide in from below the road's bottom edge, clipped there.
  auto* bannerImage = banner->AddComponent<ui::Image>();
  // The image only supplies the area the mask clips to, so it is drawn clear and lets touches
  // through to the road behind it.
  bannerImage->SetColor(Color::clear());
  bannerImage->raycastTarget = false;
  banner->AddComponent<ui::Mask>()->showMaskGraphic = false;
  for (int k = 0; k < 3; ++k) {
    auto* indicator = banner->AddComponent<SeasonPassNextRewardIndicator>();
    indicator->Build(ui::Rt(*banner), "NextRewardIndicator" + std::to_string(k));
    nextRewardIndicators.push_back(indicator);
  }

  auto* info = Obj("RewardInformation", panel, {0, 0});
  ui::Rt(*info).Stretch();
  rewardInformationCanvas = info->AddComponent<ui::Canvas>();
  tooltipNegativeSpace = &Img("TooltipNegativeSpace", ui::Rt(*info), {0, 0}, {}, {0, 0, 0, 0.01f}, true)->gameObject();
  ui::Rt(*tooltipNegativeSpace).Stretch();
  // Catches a tap anywhere around the tooltip and closes it. The handler reads the tooltip field
  // when tapped, so it may be bound before the tooltip is created below; the catcher is first
  // shown by ShowCardPickInfoPopup.
  tooltipNegativeSpace->AddComponent<ui::Button>()->onClick.AddListener([this] {
    tooltip->CloseTooltip();
    Show(tooltipNegativeSpace, false);
  });
  tooltipNegativeSpace->SetActive(false);
  auto* tip = Obj("Tooltip", ui::Rt(*info), {400, 160});
  tooltip = tip->AddComponent<battle::screen::Tooltip>();
  tooltip->Build();
  tip->SetActive(false);  // until a pick reward's explanation opens it
  notificationText = Txt("NotificationText", ui::Rt(*info), "", 48, {900, 100}, {0, 300});
  notificationText->gameObject().SetActive(false);

  auto* particles = Obj("ParticleCanvas", panel, {0, 0});
  ui::Rt(*particles).Stretch();
  particleCanvasParent = particles;
  auto& p = ui::Rt(*particles);
  confettiOne = MakeEmitter("ConfettiOne", p, {1, 0.4f, 0.4f, 1});
  confettiTwo = MakeEmitter("ConfettiTwo", p, {0.4f, 0.8f, 1, 1});
  ray = MakeEmitter("Ray", p, {1, 0.95f, 0.6f, 1});
  glow = MakeEmitter("Glow", p, {1, 0.85f, 0.4f, 1});
  shinePool = MakeEmitter("ShinePool", p, Color::white());
  auto* tier = Txt("TierUnlockedAnimation", p, "TIER UNLOCKED!", 90, {1000, 200}, {0, 200});
  tierUnlockedAnimation = tier->gameObject().AddComponent<PassCelebration>();
  tier->gameObject().SetActive(false);
  auto* premium = Txt("KravoPassUnlockedAnimation", p, "PREMIUM UNLOCKED!", 90, {1000, 200}, {0, 200});
  kravoPassUnlockedAnimation = premium->gameObject().AddComponent<PassCelebration>();
  premium->gameObject().SetActive(false);
  auto* tap = Btn("TapToContinue", p, {0, 0}, {}, {0, 0, 0, 0.01f});
  tap->gameObject().GetComponent<ui::RectTransform>()->Stretch();
  // Covers the whole canvas, so a tap at any point continues, not just one on visible text.
  tap->onClick.AddListener([this] { InvokeTapToContinue(); });
  tapToContinue = &tap->gameObject();
  tapToContinue->SetActive(false);
  // Hides everything below this object whatever the children's own flags say, so a celebration can
  // be seen only once the parent is active too.
  particles->SetActive(false);

  auto* blocker = Obj("AnimationBlocker", panel, {0, 0});
  ui::Rt(*blocker).Stretch();
  animationBlockerCanvas = blocker->AddComponent<ui::Canvas>();
  animationBlockerImage = Img("BlockerImage", ui::Rt(*blocker), {0, 0}, {}, {0, 0, 0, 0}, true);
  animationBlockerImage->rectTransform().Stretch();
  // Switched off by the canvas, not by the object. SetCanvasesActive turns it off again on each
  // call, so a block does not survive opening or closing the screen.
  animationBlockerCanvas->SetEnabled(false);

  topParticleCanvas = Obj("TopParticleCanvas", panel, {0, 0});
  premiumGlowObject = &Img("PremiumGlow", panel, {600, 600}, {270, 0}, {0.9f, 0.6f, 1, 0.1f})->gameObject();

  // The gem boost popup.
  auto* popupPanel = Obj("BoostPopup", panel, {0, 0});
  ui::Rt(*popupPanel).Stretch();
  seasonPassBoostPopUpPanel = popupPanel;
  seasonPassBoostPopUpNegativeSpace = Img("NegativeSpace", ui::Rt(*popupPanel), {0, 0}, {}, {0, 0, 0, 0}, true);
  seasonPassBoostPopUpNegativeSpace->rectTransform().Stretch();
  auto* body = Img("Popup", ui::Rt(*popupPanel), {800, 520}, {}, {0.18f, 0.14f, 0.34f, 1}, true);
  seasonPassBoostPopUp = &body->rectTransform();
  Txt("Title", *seasonPassBoostPopUp, "SKIP A TIER?", 56, {760, 90}, {0, 170});
  gemBoostText = Txt("GemBoostText", *seasonPassBoostPopUp, "0", 52, {400, 80}, {0, 40});
  confirmSkipYesButton = Btn("ConfirmSkipYesButton", *seasonPassBoostPopUp, {300, 120}, {-170, -150},
                             {0.2f, 0.85f, 0.35f, 1}, "YES");
  confirmSkipNoButton = Btn("ConfirmSkipNoButton", *seasonPassBoostPopUp, {300, 120}, {170, -150},
                            {0.85f, 0.25f, 0.25f, 1}, "NO");
  // Yes calls the hook and leaves the popup open. Whoever handles the confirmation closes it
  // through CloseGemBoostPanel, which also gives the scrolling back; No goes there directly.
  confirmSkipYesButton->onClick.AddListener([this] {
    if (hooks_.confirmBoost) hooks_.confirmBoost();
  });
  confirmSkipNoButton->onClick.AddListener([this] { CloseGemBoostPanel(); });
  popupPanel->SetActive(false);

  // The last season's gold bank, offered once a new season is opened.
  auto* endPanel = Obj("SeasonEndPopup", panel, {0, 0});
  ui::Rt(*endPanel).Stretch();
  seasonEndPopup_ = endPanel;
  Img("NegativeSpace", ui::Rt(*endPanel), {0, 0}, {}, {0, 0, 0, 0.5f}, true)->rectTransform().Stretch();
  auto* endBody = Img("Popup", ui::Rt(*endPanel), {800, 520}, {}, {0.18f, 0.14f, 0.34f, 1}, true);
  Txt("Title", endBody->rectTransform(), "LAST SEASON'S GOLD BANK", 52, {760, 90}, {0, 170});
  seasonEndGoldText_ = Txt("GoldText", endBody->rectTransform(), "0", 64, {600, 100}, {0, 30});
  seasonEndClaimButton_ = Btn("ClaimButton", endBody->rectTransform(), {320, 120}, {0, -150}, {0.2f, 0.85f, 0.35f, 1},
                              "CLAIM");
  seasonEndClaimButton_->onClick.AddListener([this] {
    // The action is taken out of the field before anything else happens, so a second tap finds
    // null and cannot claim twice. It also lets the claim itself set up a new popup without having
    // its action overwritten afterwards.
    auto claim = std::exchange(seasonEndClaim_, nullptr);
    Show(seasonEndPopup_, false);
    if (claim) claim();
  });
  endPanel->SetActive(false);

  // Beside the screen: the offer opens from the shop and the events too.
  auto& outside = *panel.parentRect();
  // Attached to the parent of the screen's own rect, so deactivating panel_ does not hide the
  // offer with it. That is why DeactivateSeasonPassBuyPanel checks separately whether the screen
  // is showing.
  seasonPassBuyPanel_ = outside.gameObject().AddComponent<SeasonPassBuyPanel>();
  seasonPassBuyPanel_->Build(outside);
  seasonPassBuyPanel_->closeButton->onClick.AddListener([this] { DeactivateSeasonPassBuyPanel(); });
}

// ---- the road ----

void SeasonPassPanel::InitializeButtons(const std::vector<PassReward>& freeRewards,
                                        const std::vector<PassReward>& premiumRewards, PassClaimAction onClaimedClick,
                                        PassClaimAllAction claimAll) {
  // Rows pair free reward i with premium reward i: only as many as both lists and the rows hold.
  const size_t n = std::min({freeRewards.size(), premiumRewards.size(), uiItems.size()});
  // With 30 free and 28 premium rewards and 30 rows, n is 28: the last two free rewards are not
  // shown, and the loop below switches rows 28 and 29 off.
  if (freeRewards.size() != n || premiumRewards.size() != n)
    platform::log::Warn("season pass: {} free and {} premium rewards for {} rows; showing {}", freeRewards.size(),
                        premiumRewards.size(), uiItems.size(), n);
  // The panel keeps its own copies, because SetButtonState changes reward_state in them and Claim
  // reads them long after the caller's lists may be gone.
  free_.assign(freeRewards.begin(), freeRewards.begin() + static_cast<std::ptrdiff_t>(n));
  premium_.assign(premiumRewards.begin(), premiumRewards.begin() + static_cast<std::ptrdiff_t>(n));
  onClaimedClick_ = std::move(onClaimedClick);
  rowsInUse_ = static_cast<int32_t>(n);
  for (size_t i = 0; i < uiItems.size(); ++i) {
    SeasonPassUIItem& item = *uiItems[i];
    item.rectTransform().gameObject().SetActive(i < n);
    if (i >= n) continue;
    const auto index = static_cast<int32_t>(i);
    // The handlers capture the index and not the reward, so a tap sees the state stored last.
    // Claim also checks the index again, which covers a row that a later, shorter list no longer
    // fills.
    item.SetButtonsOnClick([this, index] { Claim(index, false); }, [this, index] { Claim(index, true); });
    // Pictures are set on the first call alone; later calls renew handlers, levels and which rows
    // are active.
    if (!buttonsInitialized_) {
      SetRewardGFX(item, free_[i], false);
      SetRewardGFX(item, premium_[i], true);
    }
    item.SetRewardLevel(index);
    seasonPassBoostButton_->SetBoostButtonOnClick([this] { OpenGemBoostPanel(); });
    // The last row is made 60 units taller and moved up by half of that, which keeps its lower
    // edge in place for a centred pivot. Both changes add to the current values, so without the
    // buttonsInitialized_ test the row would grow again on each call.
    if (i + 1 == n && !buttonsInitialized_) {
      auto& rt = item.rectTransform();
      rt.SetSizeDelta({rt.sizeDelta().x, rt.sizeDelta().y + 60});
      rt.SetAnchoredPosition({rt.anchoredPosition().x, rt.anchoredPosition().y + 30});
    }
  }
  // The upper end of the rows: the gap at the bottom, n row heights, and the 60 units the last row
  // gained above. With no rewards the extra 60 is left out, as no row was enlarged.
  const float roadTop = kRowsBottom + SeasonPassUIItem::kHeight * static_cast<float>(n) + (n > 0 ? 60.0f : 0.0f);
  // Leaves two card slots, 640 units, above the rows. The grind cards are centred in the lower
  // slot, 160 units above roadTop, and the rest is free space to scroll into.
  scrollViewContent->SetSizeDelta({SeasonPassUIItem::kWidth, roadTop + 2 * kGrindHeight});

  seasonPassClaimIndicator->button->onClick.RemoveAllListeners();  // one claim action however often this runs
  seasonPassClaimIndicator->SetOnClick([this](bool isPremium, int32_t index) { Claim(index, isPremium); });
  // Must come after the row loop, because SetRewardGFX fills emojiSprite when it meets an emoji
  // reward. If there are several, the last one handled is the one shown here and in the shop
  // image.
  seasonPassBuyPanel_->SetRewardInfo(premium_, emojiSprite, hooks_.chestOf);
  if (emojiShopImage) emojiShopImage->SetSprite(emojiSprite);
  // Creates both cards on the first call. Later calls only move them, so the content never
  // collects a second pair, and the two lines below can rely on the pointers.
  if (!seasonPassGrindObjectFree) SetGrindItems();
  // The grind cards sit above the road's last row.
  seasonPassGrindObjectFree->transform_->SetAnchoredPosition({0, roadTop + kGrindHeight * 0.5f});
  seasonPassGrindObjectPremium->transform_->SetAnchoredPosition({0, roadTop + kGrindHeight * 0.5f});
  // The old listener is dropped first, otherwise one tap would run claimAll once for each time
  // this method was called.
  claimAllButton->onClick.RemoveAllListeners();
  claimAllButton->onClick.AddListener([claimAll] {
    if (claimAll) claimAll();
  });
  // Set at the very end, since the row loop tests it for the pictures as well as for the last
  // row's size.
  buttonsInitialized_ = true;
}

int SeasonPassPanel::claimAllListeners() const { return claimAllButton->onClick.listenerCount(); }

// Counts direct children of the road's content by name. The two names are those SetGrindItems
// passes to Build, so a rename there has to be repeated here.
int SeasonPassPanel::grindCardCount() const {
  int count = 0;
  auto& content = scrollViewContent->gameObject().transform();
  for (int i = 0; i < content.childCount(); ++i) {
    const std::string& name = content.GetChild(i)->gameObject().name;
    count += name == "GrindItemFree" || name == "GrindItemPremium";
  }
  return count;
}

// Puts one reward's picture and texts on the free or premium side of a row, chosen by rewardType.
// Currency, cards and emoji each size or label their icon differently, and a type without a case
// hides it.
void SeasonPassPanel::SetRewardGFX(SeasonPassUIItem& item, const PassReward& r, bool isPremium) {
  const bool legendary = r.card_rarity == 3;
  auto& icon = *item.side(isPremium).icon;
  using Kind = core::GenericRewardType;
  const auto kind = static_cast<Kind>(r.rewardType);
  switch (kind) {
    case Kind::Gold:
    case Kind::Gem: {
      const bool gold = kind == Kind::Gold;
      // The art's gold or gems; the pile by amount (the catalogue's name)
      // only where no art is loaded. After a match the battle's drawn discs
      // answer to the pile names, so the art comes first.
      const std::string pile = backend::lobby::ResourceManager::ReturnCurrencyIcon(gold, r.amount);
      const std::string art =
          battle::screen::ArtSprite(platform::ui::UiSystem::Of(icon.runtime()).sprites(), gold ? "gold" : "gems");
      item.SetRewardButtonGFX(art.empty() ? pile : art, isPremium, false);
      item.SetRewardAmountText(r.amount, isPremium);
      // Measured after the new sprite is set. Gold from 10,000 up to 49,999 is enlarged by a fifth
      // and moved 2 units sideways, so a 100 by 80 icon becomes 120 by 96; at 50,000 it is back to
      // its plain size.
      Vector2 size = NaturalSize(icon, icon.rectTransform().sizeDelta());
      float dx = 0;
      if (gold && r.amount >= 10000 && r.amount < 50000) {
        size = {size.x * 1.2f, size.y * 1.2f};
        dx = 2;
      }
      item.SetIconDimensions(isPremium, size);
      item.MoveIcon(isPremium, dx, -12.5f);
      break;
    }
    case Kind::Chest: {
      // The pointer belongs to whoever supplies the hook and is used only within this case. A
      // missing hook and an unknown id both give null, and then the row keeps the icon it had.
      const core::ChestSO* chest = hooks_.chestOf ? hooks_.chestOf(r.id) : nullptr;
      if (!chest) {
        platform::log::Warn("season pass: row reward names chest \"{}\", which the tables do not hold", r.id);
        break;
      }
      item.SetRewardButtonGFX(Pictured(icon, chest->chestIcon, chest->Id), isPremium, chest->ChestName == 5);
      item.SetChestRewardPosition(chest->ChestName, isPremium);
      break;
    }
    case Kind::Unit:
    case Kind::Hero:
      // A reward without a card id falls back to the generic hero or unit picture, depending on
      // the kind.
      item.SetRewardButtonGFX(Pictured(icon, CardIcon(r.card_rarity, kind == Kind::Hero),
                                       r.id.empty() ? (kind == Kind::Hero ? "generic_hero" : "generic_unit") : r.id),
                              isPremium, legendary);
      item.SetPickOneAmountText(r.amount, isPremium);
      item.SetPickTextActive(true, isPremium);
      break;
    case Kind::Emoji: {
      const std::string sprite = Pictured(icon, EmojiSprite(r.emoji_id), "generic_emoji");
      // Kept for InitializeButtons, which passes it to the offer panel and to the header's shop
      // image.
      emojiSprite = sprite;
      item.SetEmojiButtonGFX(sprite, isPremium);
      auto& e = *item.side(isPremium).emoji;
      const Vector2 size = NaturalSize(e, e.rectTransform().sizeDelta());
      e.rectTransform().SetSizeDelta({size.x * 1.6f, size.y * 1.6f});
      break;
    }
    case Kind::PickedUnit:
    case Kind::PickedHero:
      // No card has been chosen for a pick reward yet, so the picture depends on rarity and on
      // hero or unit, and the amount goes along in the same call.
      item.SetPickACardGFx(Pictured(icon, CardIcon(r.card_rarity, kind == Kind::PickedHero),
                                    kind == Kind::PickedHero ? "generic_hero" : "generic_unit"),
                           r.amount, isPremium, legendary);
      break;
    case Kind::Avatar:
      item.SetRewardButtonGFX(AvatarPicture(icon, r.avatar_id), isPremium, false);
      break;
    default:
      // An unknown kind shows nothing.
      Show(&icon, false);
      break;
  }
}

// ---- states and claims ----

void SeasonPassPanel::SetButtonStates(const std::vector<PassReward>& freeRewards,
                                      const std::vector<PassReward>& premiumRewards) {
  // Bounded by the rows in use as well as by both lists, so a longer list arriving later cannot
  // reach rows that were never filled.
  const size_t n = std::min<size_t>(static_cast<size_t>(rowsInUse_), std::min(freeRewards.size(), premiumRewards.size()));
  // Premium rows go first and free rows second. When both sides have waiting rewards, the last one
  // reported to the shared claim indicator is therefore a free one.
  for (size_t i = 0; i < n; ++i) SetButtonState(static_cast<int32_t>(i), StateOf(premiumRewards[i]), true, false);
  for (size_t i = 0; i < n; ++i) SetButtonState(static_cast<int32_t>(i), StateOf(freeRewards[i]), false, false);
}

// Records the state in the panel's copy before updating the row, because Claim decides from that
// copy what a tap does. An index outside the rows in use is ignored.
void SeasonPassPanel::SetButtonState(int32_t index, RewardState state, bool isPremium, bool isAnimated) {
  if (index < 0 || index >= rowsInUse_) return;
  (isPremium ? premium_ : free_)[static_cast<size_t>(index)].reward_state = static_cast<int32_t>(state);
  SeasonPassUIItem& item = row(index);
  if (state == RewardState::Waiting) {
    // The road has a single shine object, which is handed to each row that turns to waiting, as is
    // the claim indicator.
    item.SetCurrentStageGlowActive(*stageShineParent);
    seasonPassClaimIndicator->SetIndicatorState(isPremium, index);
  }
  item.SetRewardState(state, isPremium, seasonPassClaimIndicator, isAnimated);
}

// Handles a tap on either side of a row and on the claim indicator. A pick reward that is waiting
// opens the card pick popup, and one in another state shows an explanation. For other kinds
// onClaimedClick_ runs whatever the state, so that action also receives taps on rewards that
// cannot be claimed yet.
void SeasonPassPanel::Claim(int32_t index, bool isPremium) {
  if (index < 0 || index >= rowsInUse_) return;
  const PassReward& r = (isPremium ? premium_ : free_)[static_cast<size_t>(index)];
  using Kind = core::GenericRewardType;
  const auto kind = static_cast<Kind>(r.rewardType);
  const bool pick = kind == Kind::PickedUnit || kind == Kind::PickedHero;
  if (pick && StateOf(r) == RewardState::Waiting) {
    if (!hooks_.openCardPick) {
      platform::log::Warn("season pass: no card pick popup for the pick reward of row {}", index);
      return;
    }
    // The popup may finish after the panel is gone. The callback therefore holds a Ref and checks
    // it, where a captured this could dangle.
    platform::engine::Ref<SeasonPassPanel> self(this);
    hooks_.openCardPick(index, r.card_rarity, r.amount, onClaimedClick_, r.tokenCount, isPremium, kind == Kind::PickedHero,
                        [self, index, isPremium] {
                          auto* s = self.get();
                          if (s && s->SetRewardOnClaimAction) s->SetRewardOnClaimAction(index, isPremium);
                        });
    return;
  }
  if (pick) return ShowCardPickInfoPopup(index, isPremium);
  if (onClaimedClick_) onClaimedClick_(index, RarityName(r.card_rarity), r.tokenCount, isPremium);
}

// Goes through all rows that were built, including the hidden ones, so a row switched on later
// does not differ from its neighbours.
void SeasonPassPanel::SetUIItemsClickable(bool clickable) {
  rowsClickable_ = clickable;
  for (auto* item : uiItems) item->SetButtonsClickable(clickable);
}

// Locks the ways out of the screen together: the close button and both activate buttons, which
// would open the offer.
void SeasonPassPanel::SetCloseButtonEnable(bool enabled) {
  top_.closeButton->SetInteractable(enabled);
  seasonPassPanelActivateButton->SetButtonInteractable(enabled);
  newsContentPanelActivateButton->SetButtonInteractable(enabled);
}

void SeasonPassPanel::SetSkipTierPopupButtonsClickable(bool clickable) {
  confirmSkipYesButton->SetInteractable(clickable);
  confirmSkipNoButton->SetInteractable(clickable);
}

void SeasonPassPanel::SetClaimAllButtonActive(bool shown) { Show(claimAllButton, shown); }
void SeasonPassPanel::DisableClaimIndicator() { seasonPassClaimIndicator->SetClaimPinActive(false, nullptr); }
void SeasonPassPanel::DisableStageShine() { Show(&stageShineParent->gameObject(), false); }

// One unclaimed reward hides the Claim All button and two or more show it. The HUD banner is then
// switched by seasonPassActive and not by the amount.
void SeasonPassPanel::SetUnclaimedRewards(int32_t amount, bool seasonPassActive) {
  if (amount < 1) return SetSeasonPassButtonAnimation(false);
  SetClaimAllButtonActive(amount != 1);
  SetSeasonPassButtonAnimation(seasonPassActive);
}

// The HUD button shows either the reward banner or the slider with the ticket, never both through
// this call. Until the tutorial is finished just the slider is switched off; with no tutorial hook
// set, the tutorial counts as finished.
void SeasonPassPanel::SetSeasonPassButtonAnimation(bool active) {
  if (hooks_.isTutorialFinished && !hooks_.isTutorialFinished()) {
    hudButton_->SetSliderEnabled(false);
    return;
  }
  hudButton_->EnableRewardBanner(active);
  hudButton_->SetSliderEnabled(!active);
  hudButton_->EnableTicket(!active);
}

void SeasonPassPanel::EnableSeasonPassOpenButton(int32_t unclaimed, bool enabled) {
  openButton->SetInteractable(enabled);
  hudButton_->SetSliderEnabled(enabled);
  // Runs last because it can set the HUD slider again through SetSeasonPassButtonAnimation, and
  // that later setting is the one that stays.
  SetUnclaimedRewards(unclaimed, enabled);
}

// ---- texts, pictures and bars ----

void SeasonPassPanel::SetSeasonName(const std::string& name) {
  // Kept besides the label because OpenKravoPassPanel reports the name to analytics.
  seasonName_ = name;
  top_.nameText->SetText(name);
}
void SeasonPassPanel::SetInnerBannerImage(const std::string& sprite) { top_.innerBanner->SetSprite(sprite); }
void SeasonPassPanel::SetSeasonPassTopPanelBackgroundImage(const std::string& sprite) {
  top_.background->SetSprite(sprite);
}
void SeasonPassPanel::SetSeasonPassTopPanelSliderBackgroundImage(const std::string& sprite) {
  top_.sliderBackground->SetSprite(sprite);
}
void SeasonPassPanel::SetOuterBannerImage(const std::string& sprite) { hudButton_->SetBanner(sprite); }
void SeasonPassPanel::SetSeasonPassButtonSliderBackgroundImage(const std::string& sprite) {
  hudButton_->SetSliderBackground(sprite);
}

// Takes the end of the season as UTC epoch milliseconds and writes the same text to the header and
// the offer panel. Once the date has passed, both become empty.
void SeasonPassPanel::SetDateText(int64_t expirationDate) {
  const std::string text = SeasonPassRemainingText(expirationDate - core::CurrentEpochTime::GetCurrentUTCEpochTimeInMilliseconds());
  top_.expirationDateText->SetText(text);
  seasonPassBuyPanel_->SetTimerText(text);
}

// Shows progress within the current level, not the total. With min 100, max 300 and 150 tokens the
// bar stands at 0.25 and the text reads "50/200". Equal bounds give a full bar and avoid a
// division by zero.
void SeasonPassPanel::SetSlider(int32_t min, int32_t max, int32_t tokens) {
  // A level that spans no tokens is complete.
  const float ratio = max == min ? 1.0f : static_cast<float>(tokens - min) / static_cast<float>(max - min);
  const std::string text = std::to_string(tokens - min) + "/" + std::to_string(max - min);
  hudButton_->SetSlider(ratio, text);
  top_.sliderText->SetText(text);
  top_.tokenSlider->SetValueWithoutNotify(ratio);
}

void SeasonPassPanel::SetLevelText(int32_t level) {
  top_.levelText->SetText(std::to_string(level));
  hudButton_->SetLevelText(std::to_string(level));
}

// Used in place of SetSlider when no further level remains: the bars are full and the localized
// MAX text, or "MAX" without a translation, replaces the token count.
void SeasonPassPanel::SetSliderMax(int32_t maxLevel) {
  const std::string max = core::LocalizationManager::GetTextWithKeyWithDefault(core::LocalizedStringEnum::MAX, "MAX");
  top_.tokenSlider->SetValueWithoutNotify(1);
  top_.sliderText->SetText(max);
  top_.levelText->SetText(std::to_string(maxLevel));
  hudButton_->SetSlider(1, max);
  hudButton_->SetLevelText(std::to_string(maxLevel));
}

void SeasonPassPanel::SetMainSlider(int32_t rewardIndex) {
  // Without rows the clamp below would get an upper bound of -1 under its lower bound of 0, which
  // std::clamp leaves undefined.
  if (rowsInUse_ == 0) return;
  SeasonPassUIItem& item = row(std::clamp(rewardIndex, 0, rowsInUse_ - 1));
  auto& threshold = item.GetThreshold();
  // The row's threshold and the slider lie under different parents, so the point goes through
  // screen space into sliderBottom's coordinates. The result is the height the fill needs to reach
  // that row.
  const float target =
      sliderBottom->ScreenToLocal(threshold.LocalToScreenPoint({0, 0})).y - sliderBottom->anchoredPosition().y;
  auto& fill = sliderFill_->rectTransform();
  // Stopped before the current height is read, so a new move starts from where the fill stands and
  // two tweens never write its size at once.
  mainSlider_.Kill();
  const float from = fill.sizeDelta().y;
  platform::engine::Ref<ui::RectTransform> fillRef(&fill);
  mainSlider_ = Tweens().Value<float>(from, target, 0.5f, [fillRef](float v) {
    auto* fillRt = fillRef.get();
    if (!fillRt) return;
    fillRt->SetSizeDelta({fillRt->sizeDelta().x, v});
    // The centre moves up by half the height to keep the lower end fixed: a height of 400 puts it
    // at 200, so the fill spans 0 to 400.
    fillRt->SetAnchoredPosition({fillRt->anchoredPosition().x, v / 2});
  });
}

// Finds the row holding the boost button by comparing its parent with the rows' thresholds, so no
// index has to be kept in step. Returns -1 when the button is hidden or sits on no row in use.
int32_t SeasonPassPanel::boostRow() const {
  auto& boost = *seasonPassBoostButton_->rectTransform_;
  if (!boost.gameObject().activeSelf()) return -1;
  for (int32_t i = 0; i < rowsInUse_; ++i)
    if (boost.parentRect() == &uiItems[static_cast<size_t>(i)]->GetThreshold()) return i;
  return -1;
}

// Needs a valid row index, which SetNextLevelBar and SetNextLevelBarActive check first. The
// position is set after the move, since it is relative to the new parent.
void SeasonPassPanel::PlaceBoost(int32_t index) {
  auto& boost = *seasonPassBoostButton_->rectTransform_;
  boost.SetParent(&row(index).GetThreshold(), false);
  seasonPassBoostButton_->SetPosition();
}

void SeasonPassPanel::SetBoostBars(const std::vector<PassReward>& freeRewards, int32_t tokens) {
  const auto n = std::min<int32_t>(static_cast<int32_t>(freeRewards.size()), rowsInUse_);
  // At least two rewards are needed to form a pair. With token counts 0, 100, 200 and 300 the
  // limit is the third, so 200 tokens still place the button on row 2, while 201 hide it.
  if (n < 2 || freeRewards[static_cast<size_t>(n - 2)].tokenCount < tokens) {
    Show(&seasonPassBoostButton_->rectTransform_->gameObject(), false);
    return;
  }
  // Offers each neighbouring pair to SetNextLevelBar. For rising counts of 50 tokens or more, at
  // most one pair matches: with 0, 100, 200 and 300, a total of 150 falls in the second pair and
  // selects row 1.
  for (int32_t i = 0; i <= n - 2; ++i)
    SetNextLevelBar(freeRewards[static_cast<size_t>(i)].tokenCount, freeRewards[static_cast<size_t>(i + 1)].tokenCount,
                    tokens, i);
}

void SeasonPassPanel::SetNextLevelBar(int32_t min, int32_t max, int32_t tokens, int32_t index) {
  // Up to 49 tokens the button goes to row 0 whichever pair is passed. Above that the range
  // includes min and excludes max, so a total exactly on a boundary belongs to the higher pair.
  if (tokens <= 49) {
    index = 0;
  } else if (!(min <= tokens && tokens < max)) {
    return;
  }
  if (index >= rowsInUse_) return;
  Show(&seasonPassBoostButton_->rectTransform_->gameObject(), true);
  PlaceBoost(index);
}

void SeasonPassPanel::SetNextLevelBarActive(int32_t index, bool shown) {
  if (index < 0 || index >= rowsInUse_) return;
  Show(&seasonPassBoostButton_->rectTransform_->gameObject(), shown);
  // The button is moved even when it is being hidden, so showing it again finds it on this row.
  PlaceBoost(index);
}

// Besides the label, the stored cost is what OpenGemBoostPanel compares with the user's gems. The
// label's colour is refreshed on opening and not here.
void SeasonPassPanel::SetGemBoostCost(int32_t gems) {
  gemBoostCost = gems;
  gemBoostText->SetText(std::to_string(gems));
}

// ---- grind cards ----

void SeasonPassPanel::SetGrindItems() {
  // Called once, from InitializeButtons. Both cards become first siblings of the content, the
  // premium one last, so it ends up ahead of the free card and both come before the rows.
  auto* holder = scrollViewContent->gameObject().AddComponent<SeasonPassGrindItem>();
  holder->Build(*scrollViewContent, "GrindItemFree", true);
  holder->transform_->gameObject().transform().SetAsFirstSibling();
  holder->SetButtonOnClick([this] { OpenKravoPassPanel(false, false); });
  seasonPassGrindObjectFree = holder;
  auto* premium = scrollViewContent->gameObject().AddComponent<SeasonPassGrindItem>();
  premium->Build(*scrollViewContent, "GrindItemPremium", false);
  premium->transform_->gameObject().transform().SetAsFirstSibling();
  seasonPassGrindObjectPremium = premium;
  // The cards' canvases join the list that SetCanvasesActive switches when the screen opens or
  // closes.
  for (auto* c : premium->Canvases()) canvases.push_back(c);
  for (auto* c : holder->Canvases()) canvases.push_back(c);
}

// Shows one of the two cards. Without the premium pass it is the free card, whose button opens the
// offer; with it, the premium card, marked complete or not by isOnGrind. The card that becomes
// visible gets its shine after it is shown.
void SeasonPassPanel::SetGrindNotification(bool isPremium, bool isOnGrind) {
  if (!seasonPassGrindObjectFree) return;
  auto* freeCard = seasonPassGrindObjectFree;
  auto* premiumCard = seasonPassGrindObjectPremium;
  if (!isPremium) {
    Show(&premiumCard->transform_->gameObject(), false);
    Show(&freeCard->transform_->gameObject(), true);
    freeCard->StartShine();
    return;
  }
  Show(&premiumCard->transform_->gameObject(), true);
  premiumCard->StartShine();
  premiumCard->ShowGrindRewards(true);
  premiumCard->SetNotificationObjectActive(true);
  premiumCard->SetNonComplete(!isOnGrind);
  freeCard->StopShine();
  Show(&freeCard->transform_->gameObject(), false);
}

// Has no effect until InitializeButtons has created the premium card; the same goes for the
// current gold below.
void SeasonPassPanel::SetGrindMaxGold(int32_t gold) {
  if (seasonPassGrindObjectPremium) seasonPassGrindObjectPremium->SetMaxGoldText(gold);
}
void SeasonPassPanel::SetGrindCurrentGold(int32_t gold) {
  if (seasonPassGrindObjectPremium) seasonPassGrindObjectPremium->SetCurrentGoldText(gold);
}

// ---- popups ----

void SeasonPassPanel::ShowCardPickInfoPopup(int32_t rewardIndex, bool isPremium) {
  if (rewardIndex < 0 || rewardIndex >= rowsInUse_) return;
  tooltip->InitializeTooltipAsChild(&row(rewardIndex).ButtonPosition(isPremium),
                                    core::LocalizationManager::GetTextWithKeyWithDefault(
                                        core::LocalizedStringEnum::PICKALEGENDARYCARDOFYOURCHOICE,
                                        "Pick a Legendary Card of Your Choice"),
                                    battle::screen::PointerDirection::Bottom, battle::screen::PointerAlignment::Middle,
                                    "", 350, false);
  tooltip->OpenTooltip();
  // Shown together with the tooltip, so the next tap outside closes both.
  Show(tooltipNegativeSpace, true);
}

void SeasonPassPanel::SetChestRewardCantClaimPopup(const PassReward& reward, bool, bool, int32_t arenaNo) {
  // The menu's chest information popup comes with the shell; until then the
  // chest's name and arena show as a notification.
  const core::ChestSO* chest = hooks_.chestOf ? hooks_.chestOf(reward.id) : nullptr;
  rewardInformationCanvas->overrideSorting = true;
  // If the tables do not hold the chest, its id stands in for the name, so the message still says
  // which reward was tapped.
  Notify((chest ? chest->Name : reward.id) + " (arena " + std::to_string(arenaNo) + ")");
}

void SeasonPassPanel::Notify(const std::string& text) {
  notificationShown_ = text;
  notificationText->SetText(text);
  Show(notificationText, true);
  // The timer of an earlier message is stopped first. Otherwise, with a second message 1.5 seconds
  // after the first, the old timer would hide it after half a second and not after two.
  notification_.Kill();
  notification_ = After<SeasonPassPanel>(this, 2, [](SeasonPassPanel& p) { Show(p.notificationText, false); });
}

void SeasonPassPanel::ShowNotEnoughTokenPopup() { Notify("Get more tokens to reach this tier"); }
void SeasonPassPanel::ShowClaimEarlierPopup() { Notify("Claim the earlier rewards first"); }
void SeasonPassPanel::ShowBuyPremiumPopup() { Notify("Get the premium pass for this reward"); }

void SeasonPassPanel::SetSeasonEndPopup(int32_t goldToClaim, std::function<platform::task::Task<void>()> claim) {
  // When goldBankNotice is set it takes over completely, including the claim action, and the
  // panel's own popup stays closed. Otherwise the action waits in seasonEndClaim_ for the claim
  // button.
  if (goldBankNotice) {
    goldBankNotice(goldToClaim, std::move(claim));
    return;
  }
  seasonEndGoldText_->SetText(std::to_string(goldToClaim));
  seasonEndClaim_ = std::move(claim);
  Show(seasonEndPopup_, true);
}

bool SeasonPassPanel::seasonEndPopupShown() const { return seasonEndPopup_->activeSelf(); }

void SeasonPassPanel::OpenGemBoostPanel() {
  PlayClick();
  // Starts below full size so the tween to 1 is visible on each opening; the previous one left the
  // scale at 1.
  seasonPassBoostPopUp->SetLocalScale({0.8f, 0.8f});
  const auto* user = core::User::Instance();
  // Affects the colour alone: the price turns red when there are too few gems or no user, and the
  // Yes button still calls its hook.
  const bool enough = user && user->Gem >= gemBoostCost;
  gemBoostText->SetColor(enough ? Color::white() : Color{1, 0, 0, 1});
  Show(seasonPassBoostPopUpPanel, true);
  ui::TweenFade(*seasonPassBoostPopUpNegativeSpace, 0.5f, 0.08f).SetEase(tw::Ease::Linear);
  ui::TweenScale(*seasonPassBoostPopUp, {1, 1}, 0.2f).SetEase(tw::Ease::OutBack);
  scrollRect->SetEnabled(false);
}

// Undoes what opening did: the background fades back to clear for the next fade-in and the road
// scrolls again. Both buttons are made clickable too, so a lock set while a boost was being
// confirmed does not last into the next opening.
void SeasonPassPanel::CloseGemBoostPanel() {
  ui::TweenFade(*seasonPassBoostPopUpNegativeSpace, 0, 0.08f).SetEase(tw::Ease::Linear);
  Show(seasonPassBoostPopUpPanel, false);
  scrollRect->SetEnabled(true);
  SetSkipTierPopupButtonsClickable(true);
}

// ---- opening and closing ----

void SeasonPassPanel::SetCanvasesActive(bool enabled) {
  // Switches the canvases collected in the list, not the screen's four main ones, which OpenPanel
  // and ClosePanel handle themselves. The blocker is turned off in both directions.
  for (auto* c : canvases) c->SetEnabled(enabled);
  animationBlockerCanvas->SetEnabled(false);
}

// Shows the screen and stops the main menu's swipe. Opened from the shop, the canvases in the list
// stay off while the four main ones are enabled.
void SeasonPassPanel::OpenPanel(bool isShop) {
  PlayClick();
  panelOpen = true;
  SetCanvasesActive(!isShop);
  Show(panel_, true);
  for (auto* c : {canvas, top_.canvas, bottomPanelCanvas, bannerCanvas}) c->SetEnabled(true);
  seasonPassClaimIndicator->InitialAnimationPlay();
  Swipe(false);
  Show(topParticleCanvas, true);
  Show(premiumGlowObject, true);
  // Done once, on the first opening with rows present, so a screen opened before InitializeButtons
  // gets it later. The last row is closed off at once; the others follow after a short delay, for
  // 30 rows those from 0 to 28.
  if (!seperatorsAdjusted && rowsInUse_ > 0) {
    seperatorsAdjusted = true;
    row(rowsInUse_ - 1).CloseSeparators();
    separators_ = After<SeasonPassPanel>(this, 0.1f, [](SeasonPassPanel& p) {
      for (int32_t i = 0; i + 1 < p.rowsInUse_; ++i) p.row(i).AdjustSeparators();
    });
  }
  // Culling otherwise runs when the road scrolls, so the rows need one pass here before the first
  // movement.
  CullRows();
}

void SeasonPassPanel::ClosePanel() {
  gui::parts::Sound(seasonPassBuyPanelOpenedOutsideSeasonPass ? "ui_transition_down" : "click");
  Swipe(true);
  // With the offer opened from outside the screen, closing ends after the sound and the swipe, and
  // the screen's own state is left untouched.
  if (seasonPassBuyPanelOpenedOutsideSeasonPass) return;
  SetCanvasesActive(false);
  for (auto* c : {canvas, top_.canvas, bottomPanelCanvas, bannerCanvas}) c->SetEnabled(false);
  panelOpen = false;
  Show(premiumGlowObject, false);
  Show(panel_, false);
}

// ---- the offer panel ----

void SeasonPassPanel::OpenKravoPassPanel(bool isOutsideOfSeasonPass, bool onSecondLevel) {
  PlayClick();
  // Set before the panel is used and read on the way out: ClosePanel looks at this flag,
  // DeactivateSeasonPassBuyPanel at isOnSecondLevel.
  seasonPassBuyPanelOpenedOutsideSeasonPass = isOutsideOfSeasonPass;
  seasonPassBuyPanel_->SetActive(true);
  Swipe(false);
  isOnSecondLevel = onSecondLevel;
  // Both services may be absent. Without the client nothing is logged, and without the second one
  // the page name is sent empty.
  if (auto* analytics = core::Service<core::AnalyticsClient>::Get(runtime())) {
    analytics->LogPageView("KravoPass", nullptr);
    auto* events = core::Service<core::AnalyticsServices>::Get(runtime());
    analytics->LogIAPClicked(seasonId_, events ? events->GetCurrentPageString() : std::string(), seasonName_, "",
                             "Consumable");
  }
}

void SeasonPassPanel::DeactivateSeasonPassBuyPanel() {
  PlayClick();
  const bool screenShown = panel_->activeInHierarchy() && canvas->enabled();
  // The menu's swipe returns only if nothing that needs it off remains beneath the offer: the
  // visible pass screen, an events page or a second level. The flags must be read here, before the
  // lines below reset them.
  if (!screenShown && !isSeasonPassOpenedThroughEvents && !isOnSecondLevel) Swipe(true);
  seasonPassBuyPanelOpenedOutsideSeasonPass = false;
  seasonPassBuyPanel_->SetActive(false);
  isOnSecondLevel = false;
}

void SeasonPassPanel::CloseSeasonPassBuyPanel() {
  // An active object is not enough to count as shown, because the road's canvas can be disabled on
  // its own.
  const bool screenShown = panel_->activeInHierarchy() && canvas->enabled();
  if (screenShown) PlayClick();
  else if (!isSeasonPassOpenedThroughEvents) Swipe(true);
  // The shop's copy of the offer comes with the shop's screens; here the panel itself slides away.
  seasonPassBuyPanel_->SetActive(false);
  // Cleared after the swipe decision above has used it, so the next closing starts from the
  // default.
  isSeasonPassOpenedThroughEvents = false;
}

void SeasonPassPanel::SetOpenButtonOnClick(std::function<void()> action) {
  // Replaces any earlier action, so one tap on the HUD button runs one action however often this
  // is set. An empty function is accepted and makes the tap do nothing.
  openButton->onClick.RemoveAllListeners();
  openButton->onClick.AddListener([action = std::move(action)] {
    if (action) action();
  });
}

SeasonPassPanel& BuildSeasonPassPanel(platform::engine::Runtime& /*runtime*/,
                                      std::function<client::ConnectionManager*()> flow,
                                      platform::ui::RectTransform& parent, platform::ui::RectTransform& hudParent) {
  // The screen's behaviour lives on the object it builds under, so its tweens
  // and delayed calls end with the widgets they move.
  auto* panel = parent.gameObject().AddComponent<SeasonPassPanel>();
  SeasonPassPanel::Hooks hooks;
  // Asks flow again on each call, so the connection manager may appear or change after the screen
  // is built. Until there is one, the tutorial counts as unfinished and the HUD banner stays off.
  hooks.isTutorialFinished = [flow] {
    auto* f = flow ? flow() : nullptr;
    return f && f->menuFlow().tutorialFinished;
  };
  hooks.chestOf = [flow](const std::string& id) -> const core::ChestSO* {
    auto* f = flow ? flow() : nullptr;
    if (!f) return nullptr;
    const auto& chests = f->lobbyApi().tables.Chests;
    const auto it = chests.find(id);
    // Points into the lobby's chest table, so the result is good only while that entry exists and
    // should not be stored. An unknown id gives null.
    return it == chests.end() ? nullptr : &it->second;
  };
  // Just two hooks are filled in at this point. Swipe, Claim and the boost popup's Yes button test
  // theirs before calling, so the rest may stay empty.
  panel->Build(parent, hudParent, std::move(hooks));
  return *panel;
}

}  // namespace menu::progression

namespace menu::progression {

// Builds the panel before the manager, because Initialize takes it. The panel gets a copy of flow,
// and the manager's call comes last so it can take the original by move. The returned reference
// does not own the manager, which lives on its own game object in the runtime.
SeasonPassManager& BuildSeasonPass(platform::engine::Runtime& runtime, std::function<client::ConnectionManager*()> flow,
                                   platform::ui::RectTransform& parent, platform::ui::RectTransform& hudParent,
                                   SeasonPassManager::Hooks hooks) {
  auto& panel = menu::progression::BuildSeasonPassPanel(runtime, flow, parent, hudParent);
  auto* pass = runtime.CreateGameObject("SeasonPassManager")->AddComponent<SeasonPassManager>();
  // The user is passed as a function and not as a pointer, so the manager can look it up when
  // needed and the user need not exist yet.
  pass->Initialize(panel, std::move(flow), &core::User::Instance, std::move(hooks));
  return *pass;
}

menu::progression::SeasonPassPanel& SeasonPassScreen(const SeasonPassManager& pass) {
  // The cast is not checked at run time. It holds for a manager set up by BuildSeasonPass, which
  // passes in a SeasonPassPanel; with another panel type behind the interface the result would be
  // undefined.
  return static_cast<menu::progression::SeasonPassPanel&>(pass.panel());
}

}  // namespace menu::progression
