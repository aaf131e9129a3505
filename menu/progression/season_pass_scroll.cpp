// The moving parts of the season pass screen: snapping a row to the centre,
// row culling, the next-reward banner and the celebrations.
#include <algorithm>

#include "backend/lobby/resource_manager.h"
#include "battle/screen/battle_art.h"
#include "core/assets/localization.h"
#include "core/emoji_list.h"
#include "menu/progression/season_pass_panel.h"
#include "menu/progression/season_pass_parts.h"
#include "menu/progression/season_pass_road_parts.h"
#include "menu/progression/season_pass_ui_item.h"
#include "menu/progression/season_pass_widgets.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_tweens.h"
#include "platform/ui/widgets.h"

namespace menu::progression {

using meta::progression::PassReward;

namespace ui = platform::ui;
namespace tw = platform::tween;
using namespace parts;
using platform::Vector2;

namespace {

// Screen-space height of the rect's local origin. Rows, thresholds and edges have different
// parents, so their heights are compared in this shared space.
float WorldY(const ui::RectTransform& rt) { return rt.LocalToScreenPoint({0, 0}).y; }

std::string Localized(core::LocalizedStringEnum key, std::string_view fallback,
                      core::CaseType caseType = core::CaseType::Default) {
  return core::LocalizationManager::GetTextWithKeyWithDefault(key, fallback, caseType);
}

constexpr Vector2 kBannerIcon{150, 150};

}  // namespace

// ---- scrolling ----

void SeasonPassPanel::SnapToIndex(int32_t index, float duration, float delay, tw::Ease ease, float extraOffset,
                                  std::function<void()> onComplete) {
  // An index outside the rows in use is ignored, which lets callers pass -1 for "no row". With 10
  // rows in use, 0 to 9 are accepted.
  if (index < 0 || index >= rowsInUse_) return;
  SnapPassRow(this, *scrollRect, *scrollViewContent, row(index).rectTransform(), *centerPoint, snap_, snapDelay_,
              {.duration = duration,
               .delay = delay,
               .ease = ease,
               .extraOffset = extraOffset,
               .onComplete = std::move(onComplete),
               .unscaledDelay = true},
              [this](bool on) {
                // SnapPassRow calls this just for delayed snaps: off when the delay starts, on
                // when the move ends. Rows and close button switch together, so the player can
                // neither claim nor leave in between.
                SetUIItemsClickable(on);
                SetCloseButtonEnable(on);
              });
}

// Switches row canvases by position, to be run as the content moves. The row objects stay active,
// so a culled row still has a position to test and can come back.
void SeasonPassPanel::CullRows() {
  if (!panelOpen) return;
  const float low = WorldY(*lowerThreshold), high = WorldY(*upperThreshold);
  for (int32_t i = 0; i < rowsInUse_; ++i) {
    SeasonPassUIItem& item = row(i);
    const float y = WorldY(item.rectTransform());
    // A row exactly on an edge counts as inside. The edges stand a row's height beyond the road,
    // as BuildPassRoadEdges places them.
    const bool outside = y < low || y > high;
    if (outside) item.SetCanvasActive(false);
    else if (!item.IsCanvasActive()) item.SetCanvasActive(true);
  }
}

// ---- next-reward banner ----

void SeasonPassPanel::SlideIn(SeasonPassNextRewardIndicator& indicator) {
  auto& rt = indicator.MyRectTransform();
  // Kills a slide-out that may still be running on this banner, since its completion would hide
  // the banner again. The banner then moves to y equal to its own height, and x is kept; the
  // caller has to show the object first.
  indicator.slide.Kill();
  indicator.slide = ui::TweenAnchorPos(rt, {rt.anchoredPosition().x, rt.size().y}, 0.2f).SetEase(tw::Ease::OutCubic);
}

// The reverse of SlideIn: back to y 0, and the object is hidden only once the move has ended. The
// callback holds a Ref because the banner may be gone by then.
void SeasonPassPanel::SlideOut(SeasonPassNextRewardIndicator& indicator) {
  auto& rt = indicator.MyRectTransform();
  indicator.slide.Kill();
  platform::engine::Ref<SeasonPassNextRewardIndicator> ref(&indicator);
  indicator.slide = ui::TweenAnchorPos(rt, {rt.anchoredPosition().x, 0}, 0.2f)
                        .SetEase(tw::Ease::OutCubic)
                        .OnComplete([ref] {
                          if (auto* i = ref.get()) Show(&i->MyRectTransform().gameObject(), false);
                        });
}

// Scans highlightRewardIndexes in stored order and gives the banner to the first row whose
// threshold is above nextRewardThreshold on screen. Say the list is 5, 10, 15 with row 5 already
// under the line: 5 is passed over, 10 gets the banner and the scan stops. Once 10 drops under the
// line too, 15 takes over. The list has to ascend for this to pick the nearest reward ahead.
void SeasonPassPanel::UpdateNextRewardIndicator() {
  if (!panelOpen || showcaseAnimationRunning || nextRewardIndicators.empty()) return;
  const float line = WorldY(*nextRewardThreshold);
  for (size_t k = 0; k < highlightRewardIndexes.size(); ++k) {
    const int32_t h = highlightRewardIndexes[k];
    if (h < 0 || h >= rowsInUse_) continue;
    if (WorldY(row(h).GetThreshold()) > line) {
      if (!currentRewardIndicator) {
        currentRewardIndicatorIndex = 0;
        currentRewardIndicator = nextRewardIndicators[0];
        currentHighlightedRewardIndex = h;
        Show(&currentRewardIndicator->MyRectTransform().gameObject(), true);
        SlideIn(*currentRewardIndicator);
      } else if (h == currentHighlightedRewardIndex) {
        // The banner already shows this row, so its slide, picture and listener are left alone.
        // Without this exit each update would restart them.
        return;
      } else {
        prevRewardIndicator = currentRewardIndicator;
        SlideOut(*prevRewardIndicator);
        currentHighlightedRewardIndex = h;
        // Takes the next banner of the pool and wraps round: with two banners the index goes 0, 1,
        // 0. The old one can then slide out while the new one slides in.
        currentRewardIndicatorIndex =
            (currentRewardIndicatorIndex + 1) % static_cast<int32_t>(nextRewardIndicators.size());
        currentRewardIndicator = nextRewardIndicators[static_cast<size_t>(currentRewardIndicatorIndex)];
        Show(&currentRewardIndicator->MyRectTransform().gameObject(), true);
        SlideIn(*currentRewardIndicator);
      }
      SetNextRewardGFX(h);
      // The outgoing banner is cleared first, so a tap on it while it slides away does nothing.
      // Clearing before adding also keeps the current banner at one listener, even if the pool
      // holds a single banner that is both.
      if (prevRewardIndicator) prevRewardIndicator->Button().onClick.RemoveAllListeners();
      currentRewardIndicator->Button().onClick.RemoveAllListeners();
      currentRewardIndicator->Button().onClick.AddListener([this] {
        // Reads the highlighted index at the tap, not when the listener was added. After the last
        // reward is passed the index is -1, which SnapToIndex ignores.
        SnapToIndex(currentHighlightedRewardIndex, 0.4f, 0, tw::Ease::Linear, 0, nullptr);
      });
      return;
    }
    // The last entry is under the line as well, so no highlighted reward is left ahead and the
    // banner goes. The cleared pointer makes the next one start again from banner 0.
    if (k + 1 == highlightRewardIndexes.size() && currentRewardIndicator) {
      prevRewardIndicator = currentRewardIndicator;
      SlideOut(*prevRewardIndicator);
      currentRewardIndicator = nullptr;
      currentHighlightedRewardIndex = -1;
    }
  }
}

// Fills the current banner for one tier, so currentRewardIndicator must be set before the call.
// Each kind sets its picture first, then any size and position, then the name; the text is written
// once at the end.
void SeasonPassPanel::SetNextRewardGFX(int32_t rewardTier) {
  auto& banner = *currentRewardIndicator;
  const auto it = highlightRewards.find(rewardTier);
  PassReward reward;
  if (it != highlightRewards.end()) reward = it->second;
  else reward.rewardType = -1;  // an unknown kind: empty name
  // With the fallback text, tier 5 reads "Reward Tier 5: ".
  const std::string tier = Localized(core::LocalizedStringEnum::SEASONPASSTIER, "Reward Tier") + " " +
                           std::to_string(rewardTier) + ": ";
  // Has to follow SetRewardImage, because the size is worked out from the image the banner holds
  // at that moment.
  auto natural = [&banner] { banner.UseIconDimensions(NaturalSize(*banner.rewardImage, kBannerIcon)); };
  std::string name;
  using Kind = core::GenericRewardType;
  const auto kind = static_cast<Kind>(reward.rewardType);
  const bool hero = kind == Kind::Hero || kind == Kind::PickedHero;
  // Rarity picks the suffix: a hero of rarity 2 gives "HeroCardIconEpic", a unit of rarity 0
  // "CardIconCommon". A rarity outside 0 to 3 leaves the bare prefix and keeps the array index in
  // range.
  const std::string card = std::string(hero ? "HeroCardIcon" : "CardIcon") +
                           (reward.card_rarity >= 0 && reward.card_rarity < 4
                                ? std::string(std::array{"Common", "Rare", "Epic", "Legendary"}[reward.card_rarity])
                                : std::string());
  switch (kind) {
    case Kind::Gold:
      banner.SetRewardImage(PicturedOr(*banner.rewardImage, "GoldBarrelNoShadow", "gold"));
      name = Localized(core::LocalizedStringEnum::GOLD, "Gold");
      natural();
      banner.NarrowIcon(1.3f);
      banner.SetIconPos(-162.9f, -5);
      break;
    case Kind::Gem:
      banner.SetRewardImage(PicturedOr(*banner.rewardImage, "GemPouch", "gems"));
      name = Localized(core::LocalizedStringEnum::GEM, "Gem");
      break;
    case Kind::Chest: {
      // The hook is optional and may find no chest; either way the picture and the name end up
      // empty.
      const core::ChestSO* chest = hooks_.chestOf ? hooks_.chestOf(reward.id) : nullptr;
      banner.SetRewardImage(chest ? PicturedOr(*banner.rewardImage, chest->chestIcon, chest->Id) : std::string());
      name = chest ? chest->Name : std::string();
      natural();
      banner.NarrowIcon(1.3f);
      banner.SetIconPos(-162.9f, 23);
      break;
    }
    case Kind::Unit:
    case Kind::Hero:
      banner.SetRewardImage(
          PicturedOr(*banner.rewardImage, card, reward.id.empty() ? (hero ? "generic_hero" : "generic_unit") : reward.id));
      name = Localized(core::LocalizedStringEnum::LEGENDARY, "Legendary") + " " +
             Localized(hero ? core::LocalizedStringEnum::HERO : core::LocalizedStringEnum::UNIT, "Unit",
                       core::CaseType::TitleCase);
      natural();
      banner.SetIconPos(-162.9f, 0);
      banner.NarrowIcon(1.7f);
      break;
    case Kind::Emoji: {
      const int32_t e = reward.emoji_id;
      // The id is an index into kEmojiCards, so it is checked at both ends before use; a bad one
      // gives an empty sprite name.
      banner.SetRewardImage(e >= 0 && e < static_cast<int32_t>(core::kEmojiCards.size())
                                ? battle::screen::ArtSprite(core::kEmojiCards[static_cast<size_t>(e)].name)
                                : std::string());
      name = Localized(core::LocalizedStringEnum::EMOTE, "Emote");
      natural();
      banner.SetIconPos(-162.9f, 0);
      banner.NarrowIcon(1.5f);
      break;
    }
    case Kind::PickedUnit:
    case Kind::PickedHero:
      banner.SetPickACardImage(PicturedOr(*banner.rewardImage, card, hero ? "generic_hero" : "generic_unit"));
      name = hero ? Localized(core::LocalizedStringEnum::PICKAHERO, "Pick A Hero")
                  : Localized(core::LocalizedStringEnum::PICKAUNIT, "Pick A Unit");
      break;
    case Kind::Avatar:
      banner.SetRewardImage(AvatarPicture(*banner.rewardImage, reward.avatar_id));
      name = "Avatar";
      break;
    default:
      break;
  }
  banner.SetRewardText(name, tier);
}

// ---- level-up celebration ----

void SeasonPassPanel::SetSkeletonAnimationComponentsActive(bool active) {
  if (active) {
    AnimationBlockerFadeInOut();
    // The rays and glow start 0.1 s after the blocker appears. Switching off, below, has no such
    // wait.
    rayStart_ = After<SeasonPassPanel>(this, 0.1f, [](SeasonPassPanel& p) {
      Emit(p.ray, true);
      Emit(p.glow, true);
    });
  } else {
    Emit(ray, false);
    Emit(glow, false);
  }
  Show(&tierUnlockedAnimation->gameObject(), active);
}

// Darkens the screen at once and lets it clear over 1.5 s, taking pointer input meanwhile. The
// alpha is set back to 0.8 first because the last fade left it at 0. InExpo holds the dark for
// most of that time: halfway through, the alpha is still about 0.775. The canvas is switched off
// at the end, which lifts the block.
void SeasonPassPanel::AnimationBlockerFadeInOut() {
  auto c = animationBlockerImage->color();
  c.a = 0.8f;
  animationBlockerImage->SetColor(c);
  Show(animationBlockerImage, true);
  animationBlockerImage->raycastTarget = true;
  animationBlockerCanvas->SetEnabled(true);
  // A fade still running from an earlier call would otherwise switch the canvas off in the middle
  // of this one.
  blocker_.Kill();
  platform::engine::Ref<SeasonPassPanel> self(this);
  blocker_ = ui::TweenFade(*animationBlockerImage, 0, 1.5f).SetEase(tw::Ease::InExpo).OnComplete([self] {
    if (auto* s = self.get()) s->animationBlockerCanvas->SetEnabled(false);
  });
}

// Plays the step from one row to the next in two stages. The boost button splits at rewardIndex;
// then the celebration starts and the ending is stored in AnimatonOnComplete, where it waits for
// InvokeTapToContinue. That ending moves road, slider, token and boost to the next row, and
// closeAction goes to the boost's JoinAnimation. A next row must exist: with 10 rows in use, 8 is
// the last index accepted.
void SeasonPassPanel::AnimateNextLevelBar(int32_t rewardIndex, std::function<void()>, std::function<void()> closeAction) {
  if (rewardIndex < 0 || rewardIndex + 1 >= rowsInUse_) return;
  Show(&seasonPassBoostButton_->rectTransform_->gameObject(), true);
  PlaceBoost(rewardIndex);
  platform::engine::Ref<SeasonPassPanel> self(this);
  seasonPassBoostButton_->SplittingAnimation([self, rewardIndex, closeAction] {
    auto* s = self.get();
    if (!s) return;
    s->AnimatonOnComplete = [self, rewardIndex, closeAction] {
      auto* p = self.get();
      if (!p) return;
      const int32_t next = rewardIndex + 1;
      p->SnapToIndex(next, 0.6f, 0, tw::Ease::InCubic, 0, nullptr);
      p->SetMainSlider(next);
      p->row(next).ToggleToken(true);
      p->tierUnlockedAnimation->ResetToSetupPose();
      p->tierUnlockedAnimation->ClearTracks();
      p->PlaceBoost(next);
      p->seasonPassBoostButton_->JoinAnimation(closeAction);
      p->SetSkeletonAnimationComponentsActive(false);
      Show(p->particleCanvasParent, false);
      Show(p->tapToContinue, false);
    };
    Show(s->tapToContinue, true);
    Emit(s->confettiTwo, false);
    Emit(s->confettiOne, false);
    Show(s->particleCanvasParent, true);
    s->SetSkeletonAnimationComponentsActive(true);
    s->tierUnlockedAnimation->Play("animation");
  });
}

// The one-row variant: the token turns gold at once instead of in the ending, and the last row is
// accepted. openAction runs as soon as the celebration has started, without waiting for the tap.
void SeasonPassPanel::AnimateNextLevelBarSingle(int32_t rewardIndex, std::function<void()> openAction,
                                                std::function<void()>) {
  if (rewardIndex < 0 || rewardIndex >= rowsInUse_) return;
  row(rewardIndex).ToggleToken(true);
  PlaceBoost(rewardIndex);
  platform::engine::Ref<SeasonPassPanel> self(this);
  seasonPassBoostButton_->SplittingAnimation([self, rewardIndex, openAction] {
    auto* s = self.get();
    if (!s) return;
    s->AnimatonOnComplete = [self, rewardIndex] {
      auto* p = self.get();
      if (!p) return;
      // Clamped for the last row: with 10 rows in use and rewardIndex 9, the road snaps to 9
      // because there is no row 10.
      p->SnapToIndex(std::min(rewardIndex + 1, p->rowsInUse_ - 1), 0.6f, 0, tw::Ease::InCubic, 0, nullptr);
      p->tierUnlockedAnimation->ResetToSetupPose();
      p->tierUnlockedAnimation->ClearTracks();
      p->SetMainSlider(rewardIndex + 1);
      p->SetSkeletonAnimationComponentsActive(false);
      Show(p->tapToContinue, false);
    };
    Show(s->tapToContinue, true);
    Emit(s->confettiTwo, false);
    Emit(s->confettiOne, false);
    Show(s->particleCanvasParent, true);
    s->SetSkeletonAnimationComponentsActive(true);
    s->tierUnlockedAnimation->Play("animation");
    if (openAction) openAction();
  });
}

// Runs the ending the current celebration stored; with none stored, the tap does nothing.
void SeasonPassPanel::InvokeTapToContinue() {
  // A copy: the ending may start a new celebration, which replaces it.
  if (auto fn = AnimatonOnComplete) fn();
}

// ---- premium ----

void SeasonPassPanel::SetSeasonPassPanelButtonActive(bool isPremium, bool isAnimated) {
  // Three buttons show the same premium state, so they are changed together here. The buy panel's
  // button takes no animation flag.
  seasonPassBuyPanel_->SetBuyButtonActive(isPremium);
  seasonPassPanelActivateButton->SetButtonState(isPremium, isAnimated);
  newsContentPanelActivateButton->SetButtonState(isPremium, isAnimated);
}

// Switching on waits 0.1 s and includes shinePool. That one is switched off when the unlock
// animation completes, in PlayPremiumBoughtSkeletonAnimation.
void SeasonPassPanel::PlayParticleCanvasEffect(bool isKravoPassUnlocked) {
  if (!isKravoPassUnlocked) {
    for (auto* e : {confettiOne, confettiTwo, ray, glow}) Emit(e, false);
    return;
  }
  confettiStart_ = After<SeasonPassPanel>(this, 0.1f, [](SeasonPassPanel& p) {
    for (auto* e : {p.confettiOne, p.confettiTwo, p.ray, p.glow, p.shinePool}) Emit(e, true);
  });
}

void SeasonPassPanel::PlayPremiumBoughtSkeletonAnimation() {
  // With the panel closed there is nothing to celebrate on, so the buttons go straight to their
  // premium look.
  if (!panelOpen) return SetSeasonPassPanelButtonActive(true, false);
  platform::engine::Ref<SeasonPassPanel> self(this);
  // Added before Play, so the end of the animation cannot come before the listener. The buttons
  // change at that end, not at the purchase.
  kravoPassUnlockedAnimation->AddCompletionListener([self] {
    auto* s = self.get();
    if (!s) return;
    s->SetSeasonPassPanelButtonActive(true, true);
    Emit(s->shinePool, false);
  });
  AnimationBlockerFadeInOut();
  Show(particleCanvasParent, true);
  PlayParticleCanvasEffect(true);
  Show(&kravoPassUnlockedAnimation->gameObject(), true);
  kravoPassUnlockedAnimation->Play("animation");
}

// Pulses the glow behind the premium rewards, one second from 450 to 600 and one second back. Both
// ends of the loop are 450, the size BuildSide gives the glow, so it repeats without a jump. The
// old sequence is killed first, so two pulses never set the size at once.
void SeasonPassPanel::StartPremiumBackGlow() {
  seq.Kill();
  platform::engine::Ref<SeasonPassPanel> self(this);
  // Walks uiItems on every step, so rows added later join the pulse. Each row must have been
  // built, since SetBackGlowSizeDelta uses its glow directly.
  auto apply = [self](Vector2 v) {
    if (auto* s = self.get())
      for (auto* item : s->uiItems) item->SetBackGlowSizeDelta(v);
  };
  seq = Tweens().NewSequence();
  seq.Append(Tweens().Value<Vector2>({450, 450}, {600, 600}, 1, apply))
      .Append(Tweens().Value<Vector2>({600, 600}, {450, 450}, 1, apply))
      .SetLoops(-1);
}

}  // namespace menu::progression
