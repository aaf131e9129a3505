/*
 * Builds small reward widgets in code and runs their short animations. The Create functions lay
 * out the objects, fill the widget's public pointers and leave the result hidden, either inactive
 * or fully transparent, until a setter or show call brings it up. Tweens and delayed calls carry
 * their widget as target, and OnDestroy kills them by it, because their callbacks may hold raw
 * pointers. The gold bank panel also runs a coroutine, which outlives a destroyed panel by
 * watching a shared flag.
 */
#include "menu/economy/reward_small_widgets.h"

#include <utility>

#include "gui/screen_parts.h"
#include "core/number_format.h"
#include "menu/progression/season_pass_panel.h"
#include "platform/engine/ref.h"
#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"
#include "platform/tween/runner.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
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

namespace {

constexpr Color kRewardTile{0.16f, 0.2f, 0.32f, 1};

// The label helper takes a height only, so the full position is written over it afterwards.
ui::Text* LabelAt(const std::string& name, ui::RectTransform& parent, float size, Vector2 box, Vector2 at) {
  auto* t = gui::parts::Label(name, parent, "", size, box, at.y);
  ui::Rt(t->gameObject()).SetAnchoredPosition(at);
  return t;
}

}  // namespace

// ---- LockedChestRewardPopup ----

LockedChestRewardPopup* LockedChestRewardPopup::Create(ui::RectTransform& parent) {
  auto* object = gui::parts::Box("LockedChestRewardPopup", parent, {980, 900}, 0, gui::parts::kPanel);
  auto& root = ui::Rt(*object);
  auto* p = object->AddComponent<LockedChestRewardPopup>();
  auto* icon = ui::CreateUiObject("ChestImage", &root);
  ui::Rt(*icon).SetSizeDelta({240, 220});
  ui::Rt(*icon).SetAnchoredPosition({-300, 300});
  p->chestImage = icon->AddComponent<ui::Image>();
  p->chestName = LabelAt("ChestName", root, 54, {560, 80}, {130, 340});
  p->arenaName = LabelAt("ArenaName", root, 40, {560, 60}, {130, 260});
  // The two warnings stand in the same place, so they must not be active together; SetWarning
  // keeps them apart. Each label's own object serves as the thing to switch.
  p->lockedRewardParent = &LabelAt("Locked", root, 40, {900, 80}, {0, -330})->gameObject();
  p->lockedRewardParent->GetComponent<ui::Text>()->SetText("Reach this level to claim the reward");
  p->premiumRewardParent = &LabelAt("Premium", root, 40, {900, 80}, {0, -330})->gameObject();
  p->premiumRewardParent->GetComponent<ui::Text>()->SetText("Needs the premium pass");
  // Builds one hidden tile and hands its amount label back through `text`. The setters switch the
  // tile on once there is an amount for it.
  auto entry = [&root](const std::string& name, float x, float y, ui::Text** text) {
    auto* o = gui::parts::Box(name, root, {180, 180}, y, kRewardTile);
    ui::Rt(*o).SetAnchoredPosition({x, y});
    *text = LabelAt("Amount", ui::Rt(*o), 40, {180, 60}, {0, -60});
    o->SetActive(false);
    return o;
  };
  p->goldParent = entry("Gold", -380, 80, &p->goldText);
  p->gemParent = entry("Gem", -190, 80, &p->gemText);
  static const char* kRarity[] = {"Common", "Rare", "Epic", "Legendary"};
  for (int i = 0; i < 4; ++i) {
    // Unit tiles stand 190 apart around the panel's middle: x -285, -95, 95 and 285.
    p->cardParents[i] = entry(std::string(kRarity[i]) + "Unit", -285.0f + 190.0f * i, -110, &p->cardAmountTexts[i]);
    p->heroCardParents[i] = entry(std::string(kRarity[i]) + "Hero", 0, -110, &p->heroCardAmountTexts[i]);
  }
  object->SetActive(false);
  return p;
}

void LockedChestRewardPopup::SetChestImage(const std::string& icon) { chestImage->SetSprite(icon); }

void LockedChestRewardPopup::SetChestName(const std::string& name, int32_t arenaNo) {
  chestName->SetText(name);
  // Arena 7 reads "ARENA 7", and 8 is the first to read "LEAGUE 2".
  arenaName->SetText(arenaNo < 8 ? "ARENA " + std::to_string(arenaNo) : "LEAGUE " + std::to_string(arenaNo - 6));
}

void LockedChestRewardPopup::SetGoldText(int32_t amount) {
  goldParent->SetActive(amount > 0);
  if (amount > 0) ++cardAmount;
  goldText->SetText(std::to_string(amount));
}

void LockedChestRewardPopup::SetGemText(int32_t amount) {
  gemParent->SetActive(amount > 0);
  gemText->SetText(std::to_string(amount));
}

void LockedChestRewardPopup::SetCardAmount(core::Rarity rarity, int32_t amount) {
  const auto r = static_cast<int32_t>(rarity);
  // The rarity indexes arrays of four, so a value outside 0 to 3 is dropped before it touches
  // them.
  if (r < 0 || r > 3) return;
  ++cardAmount;
  cardParents[r]->SetActive(amount > 0);
  cardAmountTexts[r]->SetText("X" + std::to_string(amount));
}

void LockedChestRewardPopup::SetHeroCardAmount(core::Rarity rarity, int32_t amount) {
  const auto r = static_cast<int32_t>(rarity);
  if (r < 0 || r > 3) return;
  ++cardAmount;
  heroCardParents[r]->SetActive(amount > 0);
  heroCardAmountTexts[r]->SetText("X" + std::to_string(amount));
}

// The two conditions are exact opposites, so one warning shows at a time. A premium user looking
// at a premium reward gets the level warning, as for an ordinary reward; the pass warning is for
// premium rewards seen without the pass.
void LockedChestRewardPopup::SetWarning(bool isPremiumReward, bool isUserPremium) {
  lockedRewardParent->SetActive(!isPremiumReward || isUserPremium);
  premiumRewardParent->SetActive(isPremiumReward && !isUserPremium);
}

void LockedChestRewardPopup::ClosePanel() {
  goldParent->SetActive(false);
  for (auto* o : cardParents) o->SetActive(false);
  gameObject().SetActive(false);
}

// ---- ResourceCardAnimator ----

void ResourceCardAnimator::Launch() {
  if (!highLightTransform) return;
  auto* image = highLightTransform;
  auto& rt = ui::Rt(image->gameObject());
  Color c = image->color();
  // The sweep before this one ended with alpha 0, so the highlight is made opaque and put back at
  // its start before it is shown again.
  image->SetColor({c.r, c.g, c.b, 1});
  rt.SetAnchoredPosition(startPosition);
  image->gameObject().SetActive(true);
  // The sweep ends with this object (KillTarget in OnDestroy).
  ui::TweenAnchorPos(rt, endPosition, time).SetEase(tw::Ease::Linear).SetTarget(this).OnComplete([image] {
    // The colour is read again at the end, so a tint changed during the sweep is kept and just the
    // alpha goes to 0.
    const Color now = image->color();
    image->SetColor({now.r, now.g, now.b, 0});
  });
}

void ResourceCardAnimator::OnDestroy() { runtime().tweens().KillTarget(this); }

// ---- InitialEffectFire ----

void InitialEffectFire::InitialFire() {
  if (canvas) canvas->SetActive(true);
  for (auto* o : objectsToDeactivate) o->SetActive(false);
  for (auto* o : objectsToActivate) o->SetActive(true);
  // Each fire restores the objects 8 s after itself.
  runtime()
      .tweens()
      .DelayedCall(kSeconds,
                   [this] {
                     for (auto* o : objectsToActivate) o->SetActive(false);
                     for (auto* o : objectsToDeactivate) o->SetActive(true);
                     if (canvas) canvas->SetActive(false);
                   })
      .SetTarget(this);
}

void InitialEffectFire::OnDestroy() { runtime().tweens().KillTarget(this); }

// ---- DummyAnimationScript ----

void DummyAnimationScript::CoolAnimation(std::function<void()> onComplete) {
  sequence.Kill();
  // Without a panel or a canvas group nothing plays and onComplete is not called, so a caller must
  // not wait on it in that case.
  if (!dummyPanel || !dummyCanvasGroup) return;
  auto* group = dummyCanvasGroup;
  sequence = runtime().tweens().NewSequence();
  // The slide is relative to where the panel stands now: from y 0 it ends at -500, and a second
  // call from there would end at -1000. Nothing here moves the panel back.
  sequence.Append(ui::TweenAnchorPos(*dummyPanel, dummyPanel->anchoredPosition() - Vector2{0, 500}, 1))
      .Join(ui::TweenFade(*group, 1, 1))
      .SetEase(tw::Ease::InOutCubic)
      .SetTarget(this)
      .OnComplete([onComplete = std::move(onComplete)] {
        if (onComplete) onComplete();
      });
  sequence.Play();
}

void DummyAnimationScript::OnDestroy() { runtime().tweens().KillTarget(this); }

// ---- GoldBankGoldClaimNotificationPanel ----

GoldBankGoldClaimNotificationPanel* GoldBankGoldClaimNotificationPanel::Create(ui::RectTransform& parent) {
  auto* object = ui::CreateUiObject("GoldBankGoldClaimNotificationPanel", &parent);
  ui::Rt(*object).Stretch();
  ui::Rt(*gui::parts::Box("Dimmer", ui::Rt(*object), {1080, 1920}, 0, {0, 0, 0, 0.5f})).Stretch();
  auto* p = object->AddComponent<GoldBankGoldClaimNotificationPanel>();
  auto* card = gui::parts::Box("Panel", ui::Rt(*object), {860, 640}, 0, gui::parts::kPanel);
  p->panelTransform = &ui::Rt(*card);
  gui::parts::Label("Title", *p->panelTransform, "GOLD BANK", 60, {800, 90}, 220);
  p->goldText = gui::parts::Label("GoldText", *p->panelTransform, "", 72, {800, 120}, 40);
  // The button starts without an action; SetButtonOnClick binds the claim later.
  p->claimButton = gui::parts::MakeButton("ClaimButton", *p->panelTransform, "CLAIM", -200, nullptr);
  object->SetActive(false);
  return p;
}

void GoldBankGoldClaimNotificationPanel::SetGoldAmountText(int32_t gold) {
  goldText->SetText(core::NumberToStringFormatter::NumberWithStringBetweenWithMinLimit(gold, 10000, " ", 3));
}

void GoldBankGoldClaimNotificationPanel::SetButtonOnClick(std::function<platform::task::Task<void>()> onClick) {
  // The previous claim is taken off by its handle, so one tap cannot start both the old claim and
  // the new one.
  if (claimHandle_.valid()) claimButton->onClick.RemoveListener(claimHandle_);
  claimHandle_ = claimButton->onClick.AddListener([this, onClick = std::move(onClick)] {
    if (claiming_) return;
    // The claim is copied, not moved, since the same listener must serve later taps too.
    platform::task::Forget(Claim(onClick));
  });
}

// Blocks further taps, waits for the claim and then closes the panel. The parameter is taken by
// value so that the callable lives in the coroutine's own frame, even if the listener that started
// it is replaced during the wait.
platform::task::Task<void> GoldBankGoldClaimNotificationPanel::Claim(std::function<platform::task::Task<void>()> onClick) {
  claiming_ = true;
  // A copy of the shared pointer stays readable after the panel is gone. No member may be touched
  // between the wait and the check of this flag.
  auto alive = alive_;
  if (onClick) co_await onClick();
  if (!*alive) co_return;
  claiming_ = false;
  SetPanelActive(false);
}

void GoldBankGoldClaimNotificationPanel::SetPanelActive(bool active) {
  gameObject().SetActive(active);
  if (active) {
    gameObject().transform().SetAsLastSibling();
    panelTransform->SetLocalScale({0.8f, 0.8f});
    ui::TweenScale(*panelTransform, {1, 1}, 0.2f).SetEase(tw::Ease::OutBack).SetTarget(this);
  } else {
    panelTransform->SetLocalScale({0, 0});
  }
}

// Lowers the flag for a claim that is still waiting, so it returns without using the destroyed
// panel.
void GoldBankGoldClaimNotificationPanel::OnDestroy() {
  *alive_ = false;
  runtime().tweens().KillTarget(this);
}

void ConnectGoldBankNotice(menu::progression::SeasonPassPanel& panel, GoldBankGoldClaimNotificationPanel& notice) {
  // The season pass panel may outlive the notice, so its callback holds a Ref and does nothing
  // once the notice is gone.
  platform::engine::Ref<GoldBankGoldClaimNotificationPanel> ref(&notice);
  panel.goldBankNotice = [ref](int32_t gold, std::function<platform::task::Task<void>()> claim) {
    if (!ref) return;
    ref->SetGoldAmountText(gold);
    ref->SetButtonOnClick(std::move(claim));
    ref->SetPanelActive(true);
  };
}

// ---- NotificationTextPopup ----

NotificationTextPopup* NotificationTextPopup::Create(ui::RectTransform& parent, const std::string& hint) {
  auto* label = gui::parts::Label("NotificationTextPopup", parent, hint, 44, {900, 90}, 0);
  // The label stays active while transparent, so it must not catch taps meant for what lies under
  // it.
  label->raycastTarget = false;
  auto* p = label->gameObject().AddComponent<NotificationTextPopup>();
  p->text = label;
  // Kept from creation because each show ends with the label moved up; ShowPopup returns to this
  // place first.
  p->initPos = ui::Rt(label->gameObject()).anchoredPosition();
  Color c = label->color();
  label->SetColor({c.r, c.g, c.b, 0});
  return p;
}

void NotificationTextPopup::ShowPopup() {
  // A show during a running one starts over: the old sequence is stopped first, or both would
  // drive the same label's position and alpha.
  animationTween.Kill();
  auto& rt = ui::Rt(text->gameObject());
  rt.SetAnchoredPosition(initPos);
  const Color c = text->color();
  text->SetColor({c.r, c.g, c.b, 1});
  animationTween = runtime().tweens().NewSequence();
  animationTween.Append(ui::TweenFade(*text, 0, kSeconds))
      .Join(ui::TweenAnchorPos(rt, {initPos.x, kRiseTo}, kSeconds))
      .SetTarget(this);
  animationTween.Play();
}

void NotificationTextPopup::OnDestroy() { runtime().tweens().KillTarget(this); }

}  // namespace menu::economy
