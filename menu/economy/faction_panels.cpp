/*
 * Draws two overlays: the faction reveal with its results, and a grid of one faction's cards. For
 * the reveal, Build creates the objects once and hidden, InitializePanel fills in icons, texts and
 * listeners, and OpenPanel plays an intro, then two reels, then the results, or goes straight to
 * the results. Nothing is drawn by chance here: the given result is put at kTargetIconIndex and
 * the tweens only scroll to it. isAnimationPlaying decides whether the close button skips or
 * closes. The card grid shares no state with the reveal and refills a fixed pool of tiles at each
 * opening.
 */
#include "menu/economy/faction_panels.h"

#include <cmath>

#include <fmt/format.h>

#include "battle/screen/battle_art.h"
#include "gui/screen_parts.h"
#include "core/assets/localization.h"
#include "core/epoch_time.h"
#include "core/user.h"
#include "meta/economy/card_data.h"
#include "menu/economy/card_info_display.h"
#include "platform/engine/runtime.h"
#include "platform/tween/runner.h"
#include "platform/base/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tweens.h"

namespace menu::economy {

using meta::economy::CardData;

namespace ui = platform::ui;
namespace tw = platform::tween;
using gui::parts::Box;
using gui::parts::Click;
using gui::parts::HasSprite;
using gui::parts::Label;
using gui::parts::MakeButton;
using gui::parts::Show;
using core::LocalizedStringEnum;
using platform::Color;

namespace {

constexpr Color kPanel{0.08f, 0.10f, 0.18f, 0.97f};
// Distance between neighbouring icons of a reel; the icons are 140 wide, which leaves a gap of 20.
constexpr float kIconStep = 160;
constexpr float kReelWidth = 900;

std::string Loc(LocalizedStringEnum key, std::string_view fallback) {
  return core::LocalizationManager::GetTextWithKeyWithDefault(key, fallback);
}

}  // namespace

// Prefers the faction's badge, but only when that sprite exists. Otherwise the name is put
// together from the id, so an id "a" gives "FactionIcon_a", and that name is returned without a
// check.
std::string FactionIconSprite(const std::string& factionId) {
  // The game's art has a badge for each of its factions.
  if (std::string badge = battle::screen::FactionBadge(factionId); !badge.empty() && HasSprite(badge)) return badge;
  return "FactionIcon_" + factionId;
}
// The sprite name carries the enum's number, so a behaviour with value 3 looks for
// "FactionSkillIcon_3". Renumbering the enum would therefore change which picture is found.
std::string FactionSkillIconSprite(core::FactionSkillType behaviour) {
  std::string name = "FactionSkillIcon_" + std::to_string(static_cast<int>(behaviour));
  if (HasSprite(name)) return name;
  // No picture of the skill: the game's generic effect picture, else none.
  return battle::screen::ArtSprite("generic_fx");
}

// ---- reveal ----

float FactionDisplayPanel::SwingSeconds(float duration, int swings, int i) {
  // Swing i lasts i times the first one, so the pin slows down. With a duration of 5 and 10
  // swings, the first takes 5 / 10 / 5 * 1 = 0.1 s and the tenth 1 s. Together they take 5.5 s,
  // which is duration * (n + 1) / n and so a little more than the duration.
  const float n = static_cast<float>(swings);
  return duration / n / (n * 0.5f) * static_cast<float>(i);
}

// Call this once and before any other method, since the others use the objects made here without
// null checks. The result texts start empty and wait for InitializePanel.
void FactionDisplayPanel::Build(ui::RectTransform& parent) {
  canvas_ = ui::CreateUiObject("Canvas", &parent);
  auto& c = ui::Rt(*canvas_);
  c.Stretch();
  canvas_->AddComponent<ui::Image>()->SetColor(kPanel);
  // The intro.
  outerPanel_ = ui::CreateUiObject("OuterPanel", &c);
  ui::Rt(*outerPanel_).Stretch();
  // The icon is a 1 by 1 box, so its scale is in effect its size: OpenPanel sets it to 170 and
  // lets it grow to 280.
  outerIcon_ = &ui::Rt(*Box("Icon", ui::Rt(*outerPanel_), {1, 1}, 200, Color::white()));
  outerText_ = &ui::Rt(Label("Text", ui::Rt(*outerPanel_), Loc(LocalizedStringEnum::FACTIONS, "Factions"), 64,
                             {900, 120}, -100)
                           ->gameObject());
  // The reels.
  innerPanel_ = ui::CreateUiObject("InnerPanel", &c);
  ui::Rt(*innerPanel_).Stretch();
  Label("Banner", ui::Rt(*innerPanel_), Loc(LocalizedStringEnum::FACTION, "Faction"), 60, {900, 100}, 650);
  auto reel = [&](const char* name, float y, platform::engine::GameObject** reelObject, ui::RectTransform** container,
                  std::vector<ui::Image*>& images, ui::RectTransform** pin) {
    auto* r = Box(name, ui::Rt(*innerPanel_), {kReelWidth, 180}, y, {0, 0, 0, 0.4f});
    // The strip of icons is moved as a whole behind this mask, which hides the icons outside the
    // reel's box.
    r->AddComponent<ui::Mask>();
    *reelObject = r;
    auto* holder = ui::CreateUiObject("Container", &ui::Rt(*r));
    *container = &ui::Rt(*holder);
    (*container)->SetAnchors({0, 0.5f}, {0, 0.5f});
    (*container)->SetSizeDelta({kReelWidth, 160});
    for (int i = 0; i < kReelIcons; ++i) {
      auto* icon = Box("Icon" + std::to_string(i), **container, {140, 140}, 0, Color::white());
      ui::Rt(*icon).SetAnchors({0, 0.5f}, {0, 0.5f});
      // Icon i sits at 160 * i in the container, so icon 3 is at 480. StartShuffleProcess and
      // AnimateShuffleContainer use the same step to work out the container's position for an icon
      // index.
      ui::Rt(*icon).SetAnchoredPosition({kIconStep * static_cast<float>(i), 0});
      images.push_back(icon->GetComponent<ui::Image>());
    }
    // The pin is a child of innerPanel_ and not of the reel, whose mask would cut it: its centre
    // is 110 above the reel's centre, while the reel reaches up only 90.
    auto* p = Box("Pin", ui::Rt(*innerPanel_), {20, 60}, y + 110, {1, 0.86f, 0.15f, 1});
    *pin = &ui::Rt(*p);
  };
  reel("FactionReel", 250, &factionReel_, &factionContainer_, factionImages_, &factionPin_);
  reel("BoosterReel", -150, &boosterReel_, &boosterContainer_, boosterImages_, &boosterPin_);
  // The results.
  factionResultPanel_ = Box("FactionResultPanel", c, {900, 420}, 350, {0.16f, 0.19f, 0.30f, 1});
  factionImage_ = Box("FactionImage", ui::Rt(*factionResultPanel_), {180, 180}, 80, Color::white())->GetComponent<ui::Image>();
  factionNameText_ = Label("FactionNameText", ui::Rt(*factionResultPanel_), "", 50, {800, 80}, -60);
  // No handler yet: InitializePanel adds it, because it needs the faction's id. The two booster
  // tabs below get theirs there too.
  factionUnitsButton_ = MakeButton("FactionUnitsButton", ui::Rt(*factionResultPanel_),
                                   Loc(LocalizedStringEnum::FACTIONUNITS, "Faction Units"), -150, nullptr);
  ui::Rt(factionUnitsButton_->gameObject()).SetSizeDelta({420, 90});
  boosterResultPanel_ = Box("BoosterResultPanel", c, {900, 640}, -230, {0.16f, 0.19f, 0.30f, 1});
  auto& b = ui::Rt(*boosterResultPanel_);
  boosterImage_ = Box("BoosterImage", b, {160, 160}, 220, Color::white())->GetComponent<ui::Image>();
  boosterNameText_ = Label("BoosterNameText", b, "", 48, {800, 70}, 100);
  lowerPanel_ = ui::CreateUiObject("LowerPanel", &b);
  ui::Rt(*lowerPanel_).SetAnchoredPosition({0, 20});
  pvpButton_ = MakeButton("PvpBoosterButton", ui::Rt(*lowerPanel_), "PVP", 0, nullptr);
  ui::Rt(pvpButton_->gameObject()).SetSizeDelta({260, 80});
  ui::Rt(pvpButton_->gameObject()).SetAnchoredPosition({-140, 0});
  pvpActive_ = Box("ActiveBG", ui::Rt(pvpButton_->gameObject()), {260, 8}, -40, Color::white());
  coopButton_ = MakeButton("CoopBoosterButton", ui::Rt(*lowerPanel_), "CO-OP", 0, nullptr);
  ui::Rt(coopButton_->gameObject()).SetSizeDelta({260, 80});
  ui::Rt(coopButton_->gameObject()).SetAnchoredPosition({140, 0});
  coopActive_ = Box("ActiveBG", ui::Rt(coopButton_->gameObject()), {260, 8}, -40, Color::white());
  boosterDescriptionText_ = Label("BoosterDescriptionText", b, "", 36, {820, 200}, -150);
  durationText_ = Label("DurationText", c, "", 40, {900, 70}, -620);
  skipButton_ = MakeButton("SkipButton", c, "SKIP", -760, [this] { Skip(); });
  closeButton_ = MakeButton("CloseButton", c, "X", 820, [this] { CloseButton(); });
  ui::Rt(closeButton_->gameObject()).SetSizeDelta({110, 110});
  ui::Rt(closeButton_->gameObject()).SetAnchoredPosition({440, 820});
  canvas_->SetActive(false);
}

// The flag goes false before the kills. Delayed callbacks hold their own copy of the shared
// pointer, so they can read it even after the panel is gone and return without touching a member.
void FactionDisplayPanel::OnDestroy() {
  *alive_ = false;
  for (auto* s : {&shuffleFactionAnim_, &shuffleSkillAnim_, &seq_}) s->Kill();
  introDelay_.Kill();
  startDelay_.Kill();
}

// Fills everything that the reveal shows. It can be called again for a new faction, because icons
// and texts are overwritten and the old button listeners are removed first.
void FactionDisplayPanel::InitializePanel(const std::map<std::string, core::lobby::FactionData>& factions,
                                          const std::map<std::string, battle::units::FactionSkillData>& skills,
                                          const core::lobby::FactionData& faction,
                                          const battle::units::FactionSkillData& skill,
                                          std::function<void(const std::string&)> onUnits) {
  factionReelIcons_.assign(kReelIcons, std::string());
  std::vector<std::string> ids;
  // The map key stands in for a record whose own id is empty.
  for (const auto& [id, f] : factions) ids.push_back(f.id.empty() ? id : f.id);
  for (int i = 0; i < kReelIcons; ++i) {
    // The ids repeat along the strip: with three factions, icon 4 shows ids[4 % 3], the second
    // one. With no factions, every icon shows the current faction, which also avoids a modulo by
    // zero.
    const std::string id = ids.empty() ? faction.id : ids[static_cast<size_t>(i) % ids.size()];
    factionReelIcons_[static_cast<size_t>(i)] = id;
  }
  // Overwrites whatever the cycle put there, since this is the icon the reel stops at. It has to
  // come after the loop and before the sprites are set.
  factionReelIcons_[kTargetIconIndex] = faction.id;
  for (int i = 0; i < kReelIcons; ++i) factionImages_[static_cast<size_t>(i)]->SetSprite(FactionIconSprite(factionReelIcons_[static_cast<size_t>(i)]));
  std::vector<core::FactionSkillType> types;
  for (const auto& [id, s] : skills) types.push_back(s.behaviour);
  for (int i = 0; i < kReelIcons; ++i) {
    // Same scheme as the faction strip: the target icon takes the given skill, the others cycle
    // through the known behaviours, and an empty map repeats the given skill.
    const auto type = i == kTargetIconIndex || types.empty() ? skill.behaviour : types[static_cast<size_t>(i) % types.size()];
    boosterImages_[static_cast<size_t>(i)]->SetSprite(FactionSkillIconSprite(type));
  }
  factionNameText_->SetText(faction.name);
  factionImage_->SetSprite(FactionIconSprite(faction.id));
  // The neutral faction gets no button to its units.
  Show(&factionUnitsButton_->gameObject(), faction.id != kNeutralFactionId);
  // Without this, each further call would add a listener, and one tap would also run the callbacks
  // of earlier factions.
  factionUnitsButton_->onClick.RemoveAllListeners();
  // The id is copied into the listener because the faction reference need not outlive this call.
  factionUnitsButton_->onClick.AddListener([id = faction.id, onUnits = std::move(onUnits)] {
    Click();
    if (onUnits) onUnits(id);
  });
  boosterNameText_->SetText(skill.name);
  boosterImage_->SetSprite(FactionSkillIconSprite(skill.behaviour));
  pvpButton_->onClick.RemoveAllListeners();
  coopButton_->onClick.RemoveAllListeners();
  // One particular skill has a single text for both modes. Its tabs are hidden and get no
  // listeners, and its text goes into pvpSkilDataDesc_, so that CloseButton can restore the
  // description in the same way for both kinds.
  singleDescription_ = skill.id == kSingleDescriptionSkillId;
  if (singleDescription_) {
    Show(lowerPanel_, false);
    pvpSkilDataDesc_ = skill.description;
    boosterDescriptionText_->SetText(skill.description);
  } else {
    Show(lowerPanel_, true);
    pvpSkilDataDesc_ = skill.pvpSkillValues.description;
    coopDesc_ = skill.coopSkillValues.description;
    boosterDescriptionText_->SetText(pvpSkilDataDesc_);
    pvpButton_->onClick.AddListener([this] {
      Click();
      SetTab(true);
    });
    coopButton_->onClick.AddListener([this] {
      Click();
      SetTab(false);
    });
    SetTab(true);
  }
}

// Text and both markers change together, so the marked tab matches the description shown. It reads
// the stored texts, which InitializePanel must have set before.
void FactionDisplayPanel::SetTab(bool pvp) {
  boosterDescriptionText_->SetText(pvp ? pvpSkilDataDesc_ : coopDesc_);
  Show(pvpActive_, pvp);
  Show(coopActive_, !pvp);
}

// Takes the remaining time in milliseconds.
void FactionDisplayPanel::SetDurationText(int64_t timeLeft) {
  durationText_->SetText(Loc(LocalizedStringEnum::DURATION, "Duration") + ": " +
                         core::CurrentEpochTime::GetTimeTextByMilliseconds(timeLeft));
}

bool FactionDisplayPanel::shown() const { return canvas_->activeSelf(); }
// Closing hides only the canvas and leaves the result panel's own flag set, so both have to be
// checked.
bool FactionDisplayPanel::resultsShown() const { return shown() && factionResultPanel_->activeSelf(); }
const std::string& FactionDisplayPanel::boosterDescription() const { return boosterDescriptionText_->text(); }
bool FactionDisplayPanel::unitsButtonShown() const { return factionUnitsButton_->gameObject().activeSelf(); }
bool FactionDisplayPanel::tabsShown() const { return lowerPanel_->activeSelf(); }

void FactionDisplayPanel::OpenPanel(bool startShuffle) {
  Click();
  auto* user = core::User::Instance();
  // Needs a user whose highest trophy count is at least 200; 199 still returns. The return comes
  // before the swipe is switched off, so a refused opening leaves nothing to undo.
  if (!user || user->HighestTrophy <= 199) return;
  canvas_->SetActive(true);
  if (enableMainMenuSwipe) enableMainMenuSwipe(false);
  if (!startShuffle) {
    ResultPanelsOpeningAnimation();
    return;
  }
  Show(outerPanel_, true);
  Show(innerPanel_, false);
  Show(factionResultPanel_, false);
  Show(boosterResultPanel_, false);
  Show(&skipButton_->gameObject(), true);
  // Set from the intro on, not just for the reels, so that a tap on close skips to the results
  // during the whole reveal.
  isAnimationPlaying = true;
  outerIcon_->SetLocalScale({170, 170});
  outerText_->SetLocalScale({0.5f, 0.5f});
  introDelay_.Kill();
  // The scales above are the starting values; the growth begins a sixtieth of a second later,
  // about one frame at 60 frames per second.
  introDelay_ = runtime().tweens().DelayedCall(1.0f / 60.0f, [this, alive = alive_] {
    if (!*alive) return;
    ui::TweenScale(*outerIcon_, {280, 280}, 0.3f).SetEase(tw::Ease::OutBack);
    ui::TweenScale(*outerText_, {1, 1}, 0.7f).SetEase(tw::Ease::OutBack);
  });
  // A start still pending from an earlier opening is dropped, otherwise the reels could be started
  // twice.
  startDelay_.Kill();
  startDelay_ = runtime().tweens().DelayedCall(2.0f, [this, alive = alive_] {
    if (*alive) StartShuffleProcess();
  });
}

void FactionDisplayPanel::StartShuffleProcess() {
  ++reveals;
  Show(innerPanel_, true);
  Show(outerPanel_, false);
  Show(factionReel_, true);
  Show(boosterReel_, true);
  Show(factionResultPanel_, false);
  Show(boosterResultPanel_, false);
  Show(&factionPin_->gameObject(), true);
  Show(&boosterPin_->gameObject(), true);
  Show(&skipButton_->gameObject(), true);
  // Both strips go back to the first icon, since an earlier reveal leaves them elsewhere. This
  // must come before AnimateShuffleContainer, which reads the current position as its start.
  for (auto* container : {factionContainer_, boosterContainer_}) {
    const float x = kReelWidth * 0.5f - kIconStep * kFirstIconIndex;
    container->SetAnchoredPosition({x, container->anchoredPosition().y});
  }
  shuffleFactionAnim_ = AnimateShuffleContainer(*factionContainer_, kTargetIconIndex, *factionPin_, kReelSeconds,
                                                kPinSwings, 0.5f);
  shuffleSkillAnim_ = AnimateShuffleContainer(*boosterContainer_, kTargetIconIndex, *boosterPin_, kReelSeconds,
                                              kPinSwings, 1.2f);
  isAnimationPlaying = true;
  shuffleFactionAnim_.SetDelay(0.1f);
  shuffleSkillAnim_.SetDelay(0.8f);
  // The results wait for the booster reel alone. It has the same reel time as the faction reel but
  // longer delays (0.8 against 0.1, and 1.2 against 0.5), so it is the last to finish.
  shuffleSkillAnim_.OnComplete([this, alive = alive_] {
    if (*alive) ResultPanelsOpeningAnimation();
  });
  shuffleFactionAnim_.Play();
  shuffleSkillAnim_.Play();
}

tw::Sequence FactionDisplayPanel::AnimateShuffleContainer(ui::RectTransform& container, int targetIcon,
                                                          ui::RectTransform& pin, float duration, int swings,
                                                          float initialDelay) {
  // Read when the sequence is built, not when it plays, so the container must already be in place.
  const float startX = container.anchoredPosition().x;
  // For icon 10 this is 450 - 1600 = -1150. The start uses the same formula, so the strip travels
  // 160 for each icon between the first index and the target.
  const float targetX = kReelWidth * 0.5f - kIconStep * static_cast<float>(targetIcon);
  auto sequence = runtime().tweens().NewSequence();
  auto* pinPtr = &pin;
  sequence.AppendCallback([] {});
  // The pin swings in a sequence of its own, kept in seq_. Killing the reel's sequence does not
  // stop a swing that has begun, which is why Skip and OnDestroy kill seq_ as well.
  sequence.Insert(0, runtime().tweens().DelayedCall(initialDelay, [this, alive = alive_, pinPtr, duration, swings] {
    if (*alive) PinAnimationSequence(*pinPtr, duration, swings);
  }));
  auto* c = &container;
  sequence.Append(runtime().tweens().Value<float>(0.0f, 1.0f, duration, [c, startX, targetX](float v) {
    // An out-cubic curve: fast at first, settling on the target.
    const float k = 1 - (1 - v) * (1 - v) * (1 - v);
    // Halfway, at v = 0.5, k is 1 - 0.125 = 0.875, so most of the way is already done. Only x
    // changes; y is kept from the container.
    c->SetAnchoredPosition({startX + k * (targetX - startX), c->anchoredPosition().y});
  }));
  // Holds the strip on its target for a second before the sequence completes.
  sequence.AppendInterval(1.0f);
  sequence.SetTarget(&container);
  return sequence;
}

void FactionDisplayPanel::PinAnimationSequence(ui::RectTransform& pin, float duration, int swings) {
  seq_.Kill();
  auto sequence = runtime().tweens().NewSequence();
  for (int i = 1; i <= swings; ++i) {
    const float t = SwingSeconds(duration, swings, i);
    sequence.AppendCallback([this] { ++pinSwingsPlayed; });
    // Each swing spends half its time tilting to -20 and half returning to 0, so the next one
    // starts upright.
    sequence.Append(ui::TweenRotation(pin, -20, t * 0.5f));
    sequence.Append(ui::TweenRotation(pin, 0, t * 0.5f));
  }
  sequence.SetTarget(&pin);
  seq_ = sequence;
}

// The common end of all three ways in: the booster reel completing, Skip, and an opening without
// the shuffle. It therefore sets each object's visibility itself and relies on no earlier state.
void FactionDisplayPanel::ResultPanelsOpeningAnimation() {
  Show(outerPanel_, false);
  Show(innerPanel_, false);
  Show(factionResultPanel_, true);
  Show(boosterResultPanel_, true);
  Show(&factionPin_->gameObject(), false);
  Show(&boosterPin_->gameObject(), false);
  Show(&skipButton_->gameObject(), false);
  auto& factionIcon = ui::Rt(factionImage_->gameObject());
  auto& boosterIcon = ui::Rt(boosterImage_->gameObject());
  // Scales and alphas are put at their starting values before each tween, so the entrance looks
  // the same at every opening.
  factionIcon.SetLocalScale({0, 0});
  boosterIcon.SetLocalScale({0, 0});
  ui::TweenScale(factionIcon, {1, 1}, 0.5f).SetEase(tw::Ease::OutBack);
  ui::TweenScale(boosterIcon, {1, 1}, 0.5f).SetEase(tw::Ease::OutBack);
  for (auto* t : {factionNameText_, boosterDescriptionText_}) {
    t->SetColor({1, 1, 1, 0});
    ui::TweenFade(*t, 1, 0.1f);
    ui::Rt(t->gameObject()).SetLocalScale({0.2f, 0.2f});
    ui::TweenScale(ui::Rt(t->gameObject()), {1, 1}, 0.5f).SetEase(tw::Ease::OutBack);
  }
  ui::Rt(boosterNameText_->gameObject()).SetLocalScale({0.4f, 0.4f});
  ui::TweenScale(ui::Rt(boosterNameText_->gameObject()), {1, 1}, 0.5f).SetEase(tw::Ease::OutBack);
  // This text has no fade of its own, so its full colour must be restored here: Skip makes it
  // transparent.
  boosterNameText_->SetColor(Color::white());
  for (auto* image : {factionImage_, boosterImage_}) {
    image->SetColor({1, 1, 1, 0});
    ui::TweenFade(*image, 1, 0.5f);
  }
  // From here on a tap on close really closes, even while the half-second entrance tweens are
  // still running.
  isAnimationPlaying = false;
}

void FactionDisplayPanel::Skip() {
  factionNameText_->SetColor({1, 1, 1, 0});
  boosterNameText_->SetColor({1, 1, 1, 0});
  shuffleFactionAnim_.Kill();
  shuffleSkillAnim_.Kill();
  seq_.Kill();
  // A skip during the intro comes before the reels exist. The pending start must go, or
  // StartShuffleProcess would later hide the results and run the reels after all.
  startDelay_.Kill();
  ResultPanelsOpeningAnimation();
  Show(&skipButton_->gameObject(), false);
}

void FactionDisplayPanel::CloseButton() {
  Click();
  // The first tap during a reveal only jumps to the results, and the panel stays open. The next
  // one closes it, and only then is the menu's swipe given back.
  if (isAnimationPlaying) {
    Skip();
    return;
  }
  if (enableMainMenuSwipe) enableMainMenuSwipe(true);
  canvas_->SetActive(false);
  // Goes back to the first description, so a panel left on the co-op tab opens on PvP the next
  // time.
  boosterDescriptionText_->SetText(pvpSkilDataDesc_);
  if (!singleDescription_) SetTab(true);
}

// ---- a faction's card list ----

void FactionCardShowcasePanel::Build(ui::RectTransform& parent, int tiles) {
  canvas_ = ui::CreateUiObject("Canvas", &parent);
  auto& c = ui::Rt(*canvas_);
  c.Stretch();
  auto* negative = canvas_->AddComponent<ui::Image>();
  negative->SetColor({0, 0, 0, 0.6f});
  // The button covers the whole canvas, so a tap beside the panel closes the list.
  canvas_->AddComponent<ui::Button>()->onClick.AddListener([this] { ClosePanel(); });
  auto* panel = Box("Panel", c, {1000, kAuthoredHeight}, 0, kPanel);
  panel->AddComponent<ui::Button>();  // taps on the panel do not close it
  panelRect_ = &ui::Rt(*panel);
  icon_ = Box("Icon", *panelRect_, {120, 120}, 0, Color::white())->GetComponent<ui::Image>();
  ui::Rt(icon_->gameObject()).SetAnchors({0.5f, 1}, {0.5f, 1});
  ui::Rt(icon_->gameObject()).SetAnchoredPosition({-380, -80});
  auto group = [&](const char* name, platform::engine::GameObject** parentObject, ui::Text** nameText,
                   ui::Text** countText) {
    *parentObject = ui::CreateUiObject(name, panelRect_);
    ui::Rt(**parentObject).SetAnchors({0.5f, 1}, {0.5f, 1});
    ui::Rt(**parentObject).SetAnchoredPosition({60, -80});
    *nameText = Label("FactionName", ui::Rt(**parentObject), "", 50, {700, 70}, 25);
    *countText = Label("FoundCardText", ui::Rt(**parentObject), "", 36, {700, 60}, -35);
  };
  group("ChosenFaction", &chosenParent_, &nameChosen_, &countChosen_);
  group("NonChosenFaction", &nonChosenParent_, &nameNonChosen_, &countNonChosen_);
  auto* content = ui::CreateUiObject("Content", panelRect_);
  contentRect_ = &ui::Rt(*content);
  contentRect_->SetAnchors({0, 1}, {1, 1});
  // With the pivot at the top edge, the content grows downwards as rows are added and its first
  // row stays in place.
  contentRect_->SetPivot({0.5f, 1});
  contentRect_->SetAnchoredPosition({0, -170});
  contentRect_->SetSizeDelta({0, 0});
  auto* grid = content->AddComponent<ui::GridLayoutGroup>();
  grid->cellSize = {180, 230};
  grid->spacing = {16, 20};
  grid->constraint = ui::GridLayoutGroup::Constraint::FixedColumnCount;
  // Five columns take 5 * 180 + 4 * 16 = 964, which fits the panel's width of 1000.
  grid->constraintCount = 5;
  grid->childAlignment = ui::TextAnchor::UpperCenter;
  // Makes the content as tall as its rows: two rows give 2 * 230 + 20 = 480. OpenPanel reads this
  // height to size the panel.
  content->AddComponent<ui::ContentSizeFitter>()->verticalFit = ui::ContentSizeFitter::FitMode::PreferredSize;
  // The number of tiles is fixed here; OpenPanel reuses them and creates none.
  for (int i = 0; i < tiles; ++i) {
    auto* object = ui::CreateUiObject("Card" + std::to_string(i), contentRect_);
    auto* tile = object->AddComponent<CardInfoDisplay>();
    tile->Build();
    object->SetActive(false);
    cards_.push_back(tile);
  }
  auto* close = MakeButton("CloseButton", *panelRect_, "X", 0, [this] { ClosePanel(); });
  ui::Rt(close->gameObject()).SetSizeDelta({100, 100});
  ui::Rt(close->gameObject()).SetAnchors({1, 1}, {1, 1});
  ui::Rt(close->gameObject()).SetAnchoredPosition({-60, -60});
  canvas_->SetActive(false);
}

void FactionCardShowcasePanel::OpenPanel(const std::string& factionIcon, const std::string& factionName,
                                         const std::vector<const CardData*>& cards, bool isCurrentFaction) {
  canvas_->SetActive(true);
  icon_->SetSprite(factionIcon);
  // Remembered so that countText() reads the label that this opening filled.
  current_ = isCurrentFaction;
  Show(chosenParent_, isCurrentFaction);
  Show(nonChosenParent_, !isCurrentFaction);
  // Counts the unlocked cards only, while the total is the list's full length: 3 unlocked of 7
  // reads "Found: 3/7" with the fallback text.
  int found = 0;
  for (const auto* c : cards)
    if (c && c->isUnlocked) ++found;
  (isCurrentFaction ? nameChosen_ : nameNonChosen_)->SetText(factionName);
  (isCurrentFaction ? countChosen_ : countNonChosen_)
      ->SetText(fmt::format("{}: {}/{}", Loc(LocalizedStringEnum::FOUND, "Found"), found, cards.size()));
  if (cards.size() > cards_.size())
    platform::log::Warn("the faction list has {} tiles for {} cards; the rest are not shown", cards_.size(), cards.size());
  // Runs over all tiles and not over the cards, so tiles left from a longer list are hidden. A
  // null card leaves its tile hidden too.
  for (size_t i = 0; i < cards_.size(); ++i) {
    const bool shown = i < cards.size() && cards[i];
    Show(&cards_[i]->gameObject(), shown);
    if (!shown) continue;
    cards_[i]->ConfigureCard(*cards[i], false);
    cards_[i]->CloseNotifications();
    // The tiles are only for looking at here, so their buttons are switched off after each
    // configuring.
    cards_[i]->SetButtonInteractable(false);
  }
  // The grid's height is read right below, so the layout must be brought up to date now instead of
  // in a later layout pass.
  ui::LayoutRebuilder::ForceRebuildLayoutImmediate(*contentRect_);
  // The height grows from the authored height at every opening, never from
  // the last opening's.
  const float grow = std::abs(kMagicHeightDelta - contentRect_->rect().height);
  // Axis 1 is the vertical one. The growth is an absolute value, so the panel never gets lower
  // than kAuthoredHeight.
  panelRect_->SetSizeWithCurrentAnchors(1, kAuthoredHeight + grow);
}

void FactionCardShowcasePanel::ClosePanel() {
  Click();
  canvas_->SetActive(false);
  for (auto* t : cards_) t->gameObject().SetActive(false);
}

bool FactionCardShowcasePanel::shown() const { return canvas_->activeSelf(); }
float FactionCardShowcasePanel::panelHeight() const { return panelRect_->rect().height; }
const std::string& FactionCardShowcasePanel::countText() const {
  return (current_ ? countChosen_ : countNonChosen_)->text();
}

}  // namespace menu::economy
