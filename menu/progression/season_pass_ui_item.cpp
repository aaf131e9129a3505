/*
 * Builds one row of the pass, with a free reward on the left, a premium one on the right and a
 * shared tier token between them, and then changes its look as rewards are set, unlocked and
 * claimed. Build must run first, because the other methods use the objects it creates without
 * checking them. Most setters take isPremium and work on the matching Side. SetRewardState drives
 * the lock, the check mark and the token together, and animated unlocks run as tweens and delayed
 * calls that are tied to the row's life.
 */
#include "menu/progression/season_pass_ui_item.h"

#include "menu/progression/season_pass_parts.h"
#include "menu/progression/season_pass_widgets.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_tweens.h"

namespace menu::progression {

using meta::progression::RewardState;

namespace ui = platform::ui;
namespace tw = platform::tween;
using namespace parts;
using platform::Color;
using platform::Vector2;

namespace {
constexpr Color kGold{0.98f, 0.78f, 0.20f, 1}, kSilver{0.70f, 0.72f, 0.78f, 1};
constexpr Color kFreeBack{0.22f, 0.30f, 0.52f, 1}, kPremiumBack{0.48f, 0.26f, 0.62f, 1};
constexpr Color kLockTint{0.80f, 0.82f, 0.90f, 1};
constexpr Color kOnToken{0.12f, 0.10f, 0.16f, 1};  // a tier's number on its token
}  // namespace

// Creates one side's objects, mirrored at 270 either side of the row's centre. Order of creation
// is drawing order: the back glow and the effect parent come before the button, so they lie behind
// it. The parts that depend on the reward start hidden, and the setters show what they need.
void SeasonPassUIItem::BuildSide(Side& s, bool isPremium) {
  const float x = isPremium ? 270.0f : -270.0f;
  auto& row = *rectTransform_;
  if (isPremium) {
    premiumBackGlow = &Img("PremiumBackGlow", row, {450, 450}, {x, 0}, {0.9f, 0.6f, 1, 0.25f})->rectTransform();
  }
  s.vfxParent = &ui::Rt(*Obj(isPremium ? "PremiumParent" : "FreeParent", row, {0, 0}, {x, 0}));
  // Never shown itself: SetVFX takes its size for each visible copy.
  s.vfxTemplate = &Img("ValuableEffect", *s.vfxParent, {240, 200}, {}, {1, 0.85f, 0.3f, 0.45f})->rectTransform();
  s.vfxTemplate->gameObject().SetActive(false);
  s.button = Btn(isPremium ? "PremiumRewardButton" : "FreeRewardButton", row, {360, 190}, {x, 0},
                 isPremium ? kPremiumBack : kFreeBack);
  auto& b = ui::Rt(s.button->gameObject());
  // A point 60 above the button's centre. The claim pin is attached here, and SetVFX places its
  // glow by the same offset.
  s.positionReference = &ui::Rt(*Obj("PositionReference", b, {0, 0}, {0, 60}));
  s.icon = Img("Icon", b, {150, 150}, {0, 12.5f}, Color::white());
  s.emoji = Img("Emoji", b, {100, 100}, {0, 0}, Color::white());
  s.emoji->gameObject().SetActive(false);
  s.pickACardParent = Obj("PickACard", b, {200, 150});
  s.pickACardIcons[0] = Img("Icon0", ui::Rt(*s.pickACardParent), {90, 120}, {-30, 0}, Color::white());
  s.pickACardIcons[1] = Img("Icon1", ui::Rt(*s.pickACardParent), {90, 120}, {30, 0}, Color::white());
  s.pickCardText = Txt("PickCardText", ui::Rt(*s.pickACardParent), "", 36, {200, 50}, {0, -70});
  s.pickACardParent->SetActive(false);
  s.amountText = Txt("AmountText", b, "", 40, {340, 50}, {0, -70});
  s.amountText->gameObject().SetActive(false);
  s.cardText = Txt("CardText", b, "", 36, {340, 50}, {0, -70});
  s.cardText->gameObject().SetActive(false);
  // A drawn padlock whose shackle swings open as the reward unlocks.
  using battle::screen::MenuMark;
  auto* lockBody = Img("LockPin", b, {70, 70}, {140, 60}, kLockTint);
  lockBody->SetSprite(battle::screen::MenuMarkSprite(MenuMark::LockBody));
  s.lockPin = &lockBody->rectTransform();
  // A child of the lock's body, so hiding or shrinking the body takes the shackle with it, while
  // the shackle can still turn by itself.
  auto* shackle = Img("LockTop", *s.lockPin, {44, 34}, {0, 46}, kLockTint);
  shackle->SetSprite(battle::screen::MenuMarkSprite(MenuMark::LockShackle));
  s.lockTop = &shackle->rectTransform();
  auto* check = Img("ClaimedCheck", b, {90, 90}, {0, 0}, Color::white());
  check->SetSprite(battle::screen::ClaimedMark());
  s.claimedCheck = &check->gameObject();
  s.claimedCheck->SetActive(false);
  // Lies on the row's bottom edge. AdjustSeparators replaces the width and x given here and keeps
  // the height and y.
  s.separator = &Img(isPremium ? "TierSeparatorPremium" : "TierSeparatorFree", row, {100, 6},
                     {isPremium ? 250.0f : -250.0f, -kHeight / 2}, {1, 1, 1, 0.25f})
                     ->rectTransform();
}

// Sets rectTransform_ before BuildSide, which parents everything to it. The row gets its own
// canvas so that CullRows can stop drawing it without deactivating it.
void SeasonPassUIItem::Build(ui::RectTransform& parent, int32_t index) {
  auto* row = Obj("Row" + std::to_string(index), parent, {kWidth, kHeight});
  rectTransform_ = &ui::Rt(*row);
  canvas_ = row->AddComponent<ui::Canvas>();
  BuildSide(free_, false);
  BuildSide(premium_, true);
  nextRewardThreshold = &ui::Rt(*Obj("Threshold", *rectTransform_, {10, 10}, {0, -kHeight / 2}));
  // A tier's token: the catalogue's pictures where loaded, else the drawn coin tinted silver or gold.
  auto& sprites = platform::ui::UiSystem::Of(row->runtime()).sprites();
  // If either picture is missing, both names are replaced, so a row never mixes a catalogue token
  // with a drawn one.
  if (!sprites.Has(silverTokenSprite) || !sprites.Has(goldTokenSprite)) {
    // One drawn coin under a name for each look, so the two looks stay apart.
    const ui::Sprite coin = *sprites.Find(battle::screen::MenuMarkSprite(sprites, battle::screen::MenuMark::Coin));
    goldTokenSprite = "art_mark_coin_gold";
    silverTokenSprite = "art_mark_coin_silver";
    for (const std::string& name : {goldTokenSprite, silverTokenSprite}) {
      // Sprites are shared between rows: the first row to get here adds both looks, and later ones
      // just take the names.
      if (sprites.Has(name)) continue;
      ui::Sprite look = coin;
      look.name = name;
      sprites.AddSprite(std::move(look));
    }
  }
  tokenImage = Img("Token", *rectTransform_, {90, 90}, {0, 0}, kSilver);
  tokenImage->SetSprite(silverTokenSprite);
  rewardLevel = Txt("Level", *rectTransform_, "", 44, {90, 90});
  rewardLevel->SetColor(kOnToken);
  // The first row's pin: the art's token where the art is loaded.
  auto* pin = Img("TokenPin", *rectTransform_, {70, 70}, {0, 0}, kGold);
  // White leaves the art in its own colours. Without the art, the pin stays a plain gold shape.
  if (const std::string token = battle::screen::ArtSprite(sprites, "tokens"); !token.empty()) {
    pin->SetSprite(token);
    pin->SetColor(Color::white());
    pin->preserveAspect = true;
  }
  tokenPin = &pin->gameObject();
  tokenPin->SetActive(false);
  premiumLockParticle = MakeEmitter("PremiumLockParticle", ui::Rt(premium_.button->gameObject()), kGold);
  premiumLockParticleBG = MakeEmitter("PremiumLockParticleBG", ui::Rt(premium_.button->gameObject()), Color::white());
}

// Old listeners are removed first, so a row that is filled again does not run its earlier actions
// as well. An empty action is allowed and makes the tap do nothing.
void SeasonPassUIItem::SetButtonsOnClick(std::function<void()> freeAction, std::function<void()> premiumAction) {
  for (auto* b : {free_.button, premium_.button}) b->onClick.RemoveAllListeners();
  free_.button->onClick.AddListener([freeAction] {
    if (freeAction) freeAction();
  });
  premium_.button->onClick.AddListener([premiumAction] {
    if (premiumAction) premiumAction();
  });
}

void SeasonPassUIItem::SetButtonsClickable(bool clickable) {
  free_.button->SetInteractable(clickable);
  premium_.button->SetInteractable(clickable);
}

// Level 0 shows the pin instead of a number; other levels show the number and hide the pin.
void SeasonPassUIItem::SetRewardLevel(int32_t level) {
  Show(tokenPin, level == 0);
  Show(rewardLevel, level != 0);
  if (level != 0) rewardLevel->SetText(std::to_string(level));
}

void SeasonPassUIItem::SetRewardButtonGFX(const std::string& icon, bool isPremium, bool isValuable) {
  side(isPremium).icon->SetSprite(icon);
  if (isValuable) SetVFX(isPremium);
}

// The emoji has its own image, so the normal icon is hidden to keep the two from overlapping.
void SeasonPassUIItem::SetEmojiButtonGFX(const std::string& emojiSprite, bool isPremium) {
  Side& s = side(isPremium);
  s.emoji->SetSprite(emojiSprite);
  Show(s.emoji, true);
  Show(s.icon, false);
}

void SeasonPassUIItem::SetPickACardGFx(const std::string& icon, int32_t amount, bool isPremium, bool isValuable) {
  Side& s = side(isPremium);
  Show(s.pickACardParent, true);
  // An amount of 3 becomes "<size=30>x</size>3", with the x smaller than the number, which keeps
  // the text's own size of 36.
  s.pickCardText->SetText("<size=30>x</size>" + std::to_string(amount));
  Show(s.icon, false);
  for (auto* p : s.pickACardIcons) p->SetSprite(icon);
  if (isValuable) SetVFX(isPremium);
}

void SeasonPassUIItem::SetRewardAmountText(int32_t amount, bool isPremium) {
  Side& s = side(isPremium);
  Show(s.amountText, true);
  s.amountText->SetText(std::to_string(amount));
}

// Changes the text only; it is built hidden and appears through SetPickTextActive.
void SeasonPassUIItem::SetPickOneAmountText(int32_t amount, bool isPremium) {
  side(isPremium).cardText->SetText("<size=30>x</size>" + std::to_string(amount));
}

void SeasonPassUIItem::SetPickTextActive(bool active, bool isPremium) { Show(side(isPremium).cardText, active); }

void SeasonPassUIItem::SetIconDimensions(bool isPremium, Vector2 dimensions) {
  side(isPremium).icon->rectTransform().SetSizeDelta(dimensions);
}

// Shifts relative to where the icon is now, so repeated calls add up. From its built place (0,
// 12.5), a move of (5, -2.5) gives (5, 10).
void SeasonPassUIItem::MoveIcon(bool isPremium, float dx, float dy) {
  auto& rt = side(isPremium).icon->rectTransform();
  rt.SetAnchoredPosition({rt.anchoredPosition().x + dx, rt.anchoredPosition().y + dy});
}

void SeasonPassUIItem::SetIconPos(float x, float y, ui::RectTransform& rt) { rt.SetAnchoredPosition({x, y}); }
void SeasonPassUIItem::SetIconSize(float x, float y, ui::RectTransform& rt) { rt.SetSizeDelta({x, y}); }

// Sets the icon's place and size outright from a table: 14 gives position (0, 20) and size 357 by
// 322. A number not in the table leaves the icon as it was.
void SeasonPassUIItem::SetChestRewardPosition(int32_t chestName, bool isPremium) {
  struct Placement {
    int32_t chest;
    Vector2 position, size;
  };
  static constexpr Placement kPlacements[] = {
      {1, {-2.08f, 22.51f}, {202.82f, 199.98f}}, {2, {0.6f, 27.9f}, {202.82f, 199.98f}},
      {3, {-1.1f, 16.4f}, {186, 192.4f}},        {4, {-1.5f, 14.25f}, {195.87f, 196.64f}},
      {5, {-5.74f, 22.884f}, {222.53f, 202.94f}}, {13, {0, 37.36f}, {378.61f, 332.1f}},
      {14, {0, 20}, {357, 322}},                 {18, {0.3f, 31.3f}, {200.64f, 206.65f}}};
  auto& rt = side(isPremium).icon->rectTransform();
  for (const Placement& p : kPlacements)
    if (p.chest == chestName) {
      SetIconPos(p.position.x, p.position.y, rt);
      SetIconSize(p.size.x, p.size.y, rt);
      return;
    }
}

// Changes sprite and tint together. The row has one token for both sides, so the last call from
// either side decides its look.
void SeasonPassUIItem::ToggleToken(bool isGold) {
  tokenImage->SetSprite(isGold ? goldTokenSprite : silverTokenSprite);
  tokenImage->SetColor(isGold ? kGold : kSilver);
}

// Applies one side's state. The check mark shows for Claimed alone, and the lock for the two
// states that can't be claimed. claimIndicator may be null and is used just for Waiting.
void SeasonPassUIItem::SetRewardState(RewardState state, bool isPremium, SeasonPassClaimIndicator* claimIndicator,
                                      bool isAnimated) {
  Side& s = side(isPremium);
  switch (state) {
    case RewardState::Claimed:
      SetLockGFX(false, isPremium, isAnimated);
      Show(s.claimedCheck, true);
      ToggleToken(true);
      break;
    case RewardState::Waiting:
      SetLockGFX(false, isPremium, isAnimated);
      Show(s.claimedCheck, false);
      ToggleToken(true);
      if (claimIndicator) claimIndicator->SetClaimPinActive(true, s.positionReference);
      break;
    case RewardState::CantClaim:
      SetLockGFX(true, isPremium, isAnimated);
      Show(s.claimedCheck, false);
      ToggleToken(false);
      break;
    // Leaves the shared token alone, unlike CantClaim, so this side does not undo the colour
    // already set for the row.
    case RewardState::FreeCantClaim:
      SetLockGFX(true, isPremium, isAnimated);
      Show(s.claimedCheck, false);
      break;
    case RewardState::InQueue:
      SetLockGFX(false, isPremium, isAnimated);
      Show(s.claimedCheck, false);
      ToggleToken(true);
      break;
    default:
      break;
  }
}

void SeasonPassUIItem::SetLockGFX(bool active, bool isPremium, bool isAnimated) {
  Side& s = side(isPremium);
  // Without animation the lock changes at once, and the sparkles below are skipped.
  if (!isAnimated) {
    Show(&s.lockPin->gameObject(), active);
    return;
  }
  if (active) {
    Show(&s.lockPin->gameObject(), true);
  } else {
    lockGFXSequence.Kill();
    lockGFXSequence = Tweens().NewSequence();
    // The shackle swings for 0.5 s, then the whole lock shrinks for 0.2 s, so it is hidden 0.7 s
    // after the start.
    lockGFXSequence.Append(ui::TweenRotation(*s.lockTop, -38, 0.5f).SetEase(tw::Ease::OutElastic))
        .Append(ui::TweenScale(*s.lockPin, {0, 0}, 0.2f));
    ui::RectTransform* pin = s.lockPin;
    platform::engine::Ref<SeasonPassUIItem> self(this);
    lockGFXSequence.OnComplete([self, pin] {
      // The pin is a plain pointer to a part of this row, so it is used only while the row is
      // still alive.
      if (self.get()) Show(&pin->gameObject(), false);
    });
  }
  if (!isPremium) return;
  for (auto* e : {premiumLockParticle, premiumLockParticleBG}) Show(&e->gameObject(), true);
  // Both times count from this call: the sparkles start at 0.1 s, and their objects are hidden at
  // 3 s.
  sparkleStart_ = After<SeasonPassUIItem>(this, 0.1f, [](SeasonPassUIItem& r) {
    Emit(r.premiumLockParticle, true);
    Emit(r.premiumLockParticleBG, true);
  });
  sparkleEnd_ = After<SeasonPassUIItem>(this, 3, [](SeasonPassUIItem& r) {
    for (auto* e : {r.premiumLockParticle, r.premiumLockParticleBG}) Show(&e->gameObject(), false);
  });
}

// Adds a visible glow behind a valuable reward, copying the template's size but not its hidden
// state.
void SeasonPassUIItem::SetVFX(bool isPremium) {
  Side& s = side(isPremium);
  auto* copy = Img("ValuableEffectCopy", *s.vfxParent, s.vfxTemplate->sizeDelta(),
                   s.positionReference->anchoredPosition(), {1, 0.85f, 0.3f, 0.45f});
  // First child: drawn behind the reward.
  copy->gameObject().transform().SetSiblingIndex(0);
}

// Moves the road's single stage glow onto this row. It waits 0.1 s and reads the row's position
// and size then, not at the call. The glow is held by plain pointer, so it has to outlive that
// wait.
void SeasonPassUIItem::SetCurrentStageGlowActive(ui::RectTransform& stageShineParent) {
  ui::RectTransform* glow = &stageShineParent;
  glowMove_ = After<SeasonPassUIItem>(this, 0.1f, [glow](SeasonPassUIItem& r) {
    auto* parent = glow->parentRect();
    // The row's place in the glow's parent space.
    const Vector2 screen = r.rectTransform_->LocalToScreenPoint({0, 0});
    if (parent) glow->SetAnchoredPosition(parent->ScreenToLocal(screen));
    // The glow reaches 250 past the row on each side and keeps its height. Its first child does
    // the opposite, keeping its width and taking the row's height.
    glow->SetSizeDelta({r.rectTransform_->size().x + 500, glow->sizeDelta().y});
    if (auto* first = glow->gameObject().transform().childCount() > 0 ? glow->gameObject().transform().GetChild(0) : nullptr)
      if (auto* firstRt = first->gameObject().GetComponent<ui::RectTransform>())
        firstRt->SetSizeDelta({firstRt->sizeDelta().x, r.rectTransform_->size().y});
    Show(&glow->gameObject(), true);
    // First among its siblings, so it is drawn behind the bar and the rows.
    glow->gameObject().transform().SetSiblingIndex(0);
  });
}

void SeasonPassUIItem::SetBackGlowSizeDelta(Vector2 sizeDelta) { premiumBackGlow->SetSizeDelta(sizeDelta); }

ui::RectTransform& SeasonPassUIItem::ButtonPosition(bool isPremium) {
  return ui::Rt(side(isPremium).button->gameObject());
}

void SeasonPassUIItem::AdjustSeparators() {
  // The space between the bar and the row's edge on one side: a row 1000 wide with a bar
  // half-width of 20 would give 480. It uses the row's present size, so call it again if the row
  // is resized.
  const float w = rectTransform_->size().x * 0.5f - SLIDER_HALF_WIDTH;
  auto place = [w](ui::RectTransform& sep, float x) {
    sep.SetSizeDelta({w, sep.sizeDelta().y});
    sep.SetAnchoredPosition({x, sep.anchoredPosition().y});
  };
  place(*free_.separator, w * 0.5f);
  place(*premium_.separator, -w * 0.5f);
}

void SeasonPassUIItem::CloseSeparators() {
  Show(&free_.separator->gameObject(), false);
  Show(&premium_.separator->gameObject(), false);
}

// Stops the drawing only. The object stays active, apart from the hiding PlacePassRow does, so
// CullRows can go on reading its position.
void SeasonPassUIItem::SetCanvasActive(bool active) { canvas_->SetEnabled(active); }
bool SeasonPassUIItem::IsCanvasActive() const { return canvas_->enabled(); }

}  // namespace menu::progression
