/*
 * Builds one canvas of masks, rings, hands, locks, a speech bubble, banners and buttons in Awake,
 * then redraws it from the match's tutorial view in LateUpdate until the result panel shows.
 * Objects are looked up by the names the view uses, and several names may share one object.
 * Presses go the other way, as calls or commands to the match. Markers that belong over a battle
 * screen widget find it by name and are moved onto it each frame. Counters and last-drawn values
 * kept here turn the view's lasting state into single calls on the battle screen.
 */
#include "battle/screen/tutorial_overlay.h"

#include <cmath>

#include "battle/screen/battle_ui_manager.h"
#include "battle/screen/local_match.h"
#include "battle/screen/screen_widgets.h"
#include "battle/screen/tutorial_manager.h"
#include "battle/screen/tutorial_view.h"
#include "battle/units/unit.h"
#include "platform/engine/transform_tweens.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"

namespace battle::screen {

using platform::Color;
using platform::Vector2;
using platform::engine::GameObject;
namespace ui = platform::ui;
using namespace widgets;

namespace {

// An unknown sprite name draws plain white, tinted by the colour.
constexpr const char* kWhiteSprite = "tutorial_panel";
constexpr Color kDim{0, 0, 0, 0.35f};
constexpr Color kRing{1, 0.95f, 0.3f, 0.8f};
constexpr Color kHand{1, 1, 1, 0.9f};
constexpr Color kBubble{1, 1, 1, 0.92f};
constexpr Color kInk{0.08f, 0.08f, 0.12f, 1};

// The n-th object of that name under `at`, depth first; null when none.
GameObject* FindNamed(platform::engine::Transform& at, std::string_view name, int& n) {
  for (int i = 0; i < at.childCount(); ++i) {
    platform::engine::Transform* c = at.GetChild(i);
    // `n` is shared by the whole recursion and drops only on a name match, because && skips the
    // decrement otherwise. With n = 1 the first match takes it to 0 and the second is returned.
    // The search changes the caller's variable, so each search needs a fresh one.
    if (c->gameObject().name == name && n-- == 0) return &c->gameObject();
    if (GameObject* g = FindNamed(*c, name, n)) return g;
  }
  return nullptr;
}

}  // namespace

TutorialOverlay::TutorialOverlay(BattleUIManager* screen, LocalBotMatch* match) : screen_(screen), match_(match) {}

void TutorialOverlay::Awake() { Build(); }

void TutorialOverlay::OnDestroy() {
  // Build creates the canvas without a parent, so this component has to destroy it itself.
  if (root_) GameObject::Destroy(root_);
  root_ = nullptr;
}

void TutorialOverlay::Build() {
  // Creation order matters below: nodes made later lie over earlier ones, which keeps the bubble
  // and buttons above the tap catcher.
  root_ = ui::CreateUiObject("TutorialCanvas");
  root_->AddComponent<ui::Canvas>();
  SetLayer(root_, BattleLayer::Tutorial);
  root_->AddComponent<ui::CanvasScaler>();
  ui::RectTransform* rt = &ui::Rt(*root_);
  // `min` and `max` are fractions of the canvas, so {0, 0.25} to {1, 0.92} spans the full width
  // from 25% to 92% of the height. A panel starts hidden, and its entry in `objects_` is what lets
  // the view show it later.
  auto panel = [&](const char* name, Vector2 min, Vector2 max, Color c) {
    GameObject* go = Node(name, rt, min, max);
    AddImage(go, kWhiteSprite, c);
    go->SetActive(false);
    objects_[name] = go;
    return go;
  };
  // Masks (none takes presses: the locked controls are refused by the match).
  panel("maskObject", {0, 0}, {1, 1}, kDim);
  panel("fullBoardMask", {0, 0.25f}, {1, 0.92f}, kDim);
  panel("enemyBoardMask", {0, 0.25f}, {1, 0.6f}, kDim);
  panel("healthMaskingPanel", {0, 0.92f}, {1, 1}, {1, 0.3f, 0.3f, 0.25f});
  panel("loseHealthMaskPanel", {0, 0.25f}, {1, 0.4f}, {1, 0.2f, 0.2f, 0.25f});
  panel("heroMaskingPanel", {0.62f, 0}, {0.9f, 0.12f}, {1, 1, 0.6f, 0.25f});
  panel("highlightSummonObjectUI", {0.3f, 0.05f}, {0.7f, 0.12f}, {1, 1, 0.6f, 0.25f});
  panel("highlightManaObjectUI", {0.3f, 0.11f}, {0.7f, 0.14f}, {0.5f, 0.8f, 1, 0.3f});
  panel("highlightUpgradeObjectUI", {0, 0.12f}, {1, 0.24f}, {1, 1, 0.6f, 0.2f});
  // Both anchors sit on the canvas centre, which PlaceAt relies on: it sets positions as offsets
  // from that centre.
  auto marker = [&](const char* name, float size, Color c, const std::string& sprite) {
    GameObject* go = Node(name, rt, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {size, size});
    AddImage(go, sprite, c);
    go->SetActive(false);
    objects_[name] = go;
    return go;
  };
  for (const char* ring : {"mergeHighlightFirstPos", "mergeHighlightSecondPos", "mergeHighlightThirdPos"})
    marker(ring, 150, kRing, kRoundSprite);
  for (const char* hand : {"summonTutorialHand", "manaTutorialHand", "upgradeTutorialHand", "heroSpellTutorialHand",
                           "healthHandUI", "mergeHandUI"})
    marker(hand, 70, kHand, kRoundSprite);
  // Locked controls of the screen go dark.
  for (const char* lock : {"SummonLock", "HeroLock", "DeckRowLock"}) {
    // Locks have their own map because they follow the view's Enabled and Greyed flags, not its
    // Shown ones. PlaceOver gives them their size and place.
    GameObject* go = Node(lock, rt, {0.5f, 0.5f}, {0.5f, 0.5f});
    AddImage(go, kWhiteSprite, {0, 0, 0, 0.45f});
    go->SetActive(false);
    locks_[lock] = go;
  }
  // A tap anywhere on the screen does what the tap bubble's button does;
  // the bubble and the buttons lie over it.
  tapAnywhere_ = Node("TapAnywhere", rt, {0, 0}, {1, 1});
  // The zero alpha keeps this button unseen; it is there just to take the press.
  AddButton(tapAnywhere_, {0, 0, 0, 0}, [this] { TapAnywhere(); });
  tapAnywhere_->SetActive(false);
  // The bubble and the banners.
  GameObject* bubble = panel("speechBubbleObject", {0.06f, 0.62f}, {0.94f, 0.74f}, kBubble);
  bubbleText_ = AddLabel(&ui::Rt(*bubble), "Text", "", 34, kInk);
  // All these names lead to the same bubble, so LateUpdate has to combine their flags before it
  // hides anything.
  for (const char* alias : {"tapAnywhereBubbleSpeech", "videoBubbleSpeech", "welcomeBubbleSpeech"}) objects_[alias] = bubble;
  GameObject* banner = panel("tutorialStep", {0.1f, 0.45f}, {0.9f, 0.55f}, {0.15f, 0.2f, 0.4f, 0.9f});
  bannerText_ = AddLabel(&ui::Rt(*banner), "Text", "", 48);
  objects_["tutorialStepCompleted"] = banner;
  // What a refused summon tap says, above the summon button, for a moment.
  refusal_ = Node("SummonRefusal", rt, {0.1f, 0.15f}, {0.9f, 0.2f});
  AddImage(refusal_, kWhiteSprite, {0.12f, 0.1f, 0.1f, 0.92f});
  refusalText_ = AddLabel(&ui::Rt(*refusal_), "Text", "", 34);
  refusal_->SetActive(false);
  // The buttons.
  auto button = [&](const char* name, const char* label, Vector2 min, Vector2 max, std::function<void()> press) {
    GameObject* go = Node(name, rt, min, max);
    AddButton(go, {0.3f, 0.75f, 0.35f, 1}, std::move(press));
    AddLabel(&ui::Rt(*go), "Label", label, 36);
    go->SetActive(false);
    objects_[name] = go;
  };
  button("NextButton", "Next", {0.35f, 0.5f}, {0.65f, 0.57f}, [this] { match_->TutorialNext(); });
  // The tutorial shows this button as "usefulButton"; either name brings up the same object.
  objects_["usefulButton"] = objects_["NextButton"];
  button("StartButton", "Start", {0.35f, 0.5f}, {0.65f, 0.57f}, [this] { match_->TutorialStart(); });
  objects_["tutorialStartButton"] = objects_["StartButton"];
  button("SpecificUpgradeButton", "Power up", {0.5f, 0.5f}, {0.5f, 0.5f}, [this] {
    match_->Post<flow::command::UpgradeUnit>(TutorialManager::SPECIFIC_UPGRADE_SLOT);
  });
  // With both anchors on one point the size delta is the button's whole size. Its place comes from
  // LateUpdate.
  ui::Rt(*objects_["SpecificUpgradeButton"]).SetSizeDelta({170, 80});
  button("HeroButton", "Hero", {0.5f, 0.5f}, {0.5f, 0.5f}, [this] { match_->Post<flow::command::HeroSpell>(); });
  ui::Rt(*objects_["HeroButton"]).SetSizeDelta({170, 170});
}

Vector2 TutorialOverlay::SlotPoint(int tower) const {
  // A slot of -1 means no unit. The far-off point keeps a ring or hand out of sight even while its
  // object is active.
  if (tower < 0 || tower > 14) return {-1000, -1000};
  return screen_->camera().WorldToScreen(match_->clientScene().unit(0, tower).WorldPosition());
}

Vector2 TutorialOverlay::PathPoint(const char* name) const {
  GameObject* canvas = screen_->canvasObject();
  int n = 0;
  // The search ignores whether an object is active, so a hidden widget still gives its place. A
  // missing one gives the same off-screen point as SlotPoint.
  GameObject* g = canvas ? FindNamed(canvas->transform(), name, n) : nullptr;
  return g ? ui::Rt(*g).ScreenRect().center() : Vector2{-1000, -1000};
}

void TutorialOverlay::PlaceOver(GameObject* go, const char* name, bool locked) {
  GameObject* canvas = screen_->canvasObject();
  int n = 0;
  GameObject* target = canvas ? FindNamed(canvas->transform(), name, n) : nullptr;
  // A lock needs a visible target, or it would leave a dark patch where the screen shows nothing.
  // The return below also covers a missing target, so `target` is not null after it.
  go->SetActive(locked && target && target->activeInHierarchy());
  if (!go->activeSelf()) return;
  const ui::Rect r = ui::Rt(*target).ScreenRect();
  ui::RectTransform& root = ui::Rt(*root_);
  // Both corners are converted first because the size delta is in canvas units, not pixels. On a
  // canvas scaled by 2, a widget 300 pixels wide gets a lock 150 wide.
  const Vector2 a = root.ScreenToLocal(r.min()), b = root.ScreenToLocal(r.max());
  ui::Rt(*go).SetSizeDelta({b.x - a.x, b.y - a.y});
  PlaceAt(go, r.center());
}

void TutorialOverlay::PlaceAt(GameObject* go, Vector2 screen) {
  ui::RectTransform& root = ui::Rt(*root_);
  const Vector2 local = root.ScreenToLocal(screen);
  // The local point is measured from the rect's pivot and the anchored position from its centre,
  // so the centre is taken off. If the rect runs from 0 to 1080, its centre is 540 and a local x
  // of 700 becomes 160. This holds only for nodes anchored at the centre.
  const Vector2 centre = root.rect().center();
  ui::Rt(*go).SetAnchoredPosition({local.x - centre.x, local.y - centre.y});
}

void TutorialOverlay::TapAnywhere() {
  TutorialView* view = match_ ? match_->tutorialView() : nullptr;
  // The tap catcher was switched on by the last LateUpdate and the view may have changed since, so
  // the bubble is checked again. Start wins when both buttons are shown; with neither, the tap
  // does nothing.
  if (!view || !view->Shown("tapAnywhereBubbleSpeech")) return;
  if (view->Shown("tutorialStartButton")) match_->TutorialStart();
  else if (view->Shown("usefulButton")) match_->TutorialNext();
}

static std::string_view SummonRefusalText(SummonRefusal why) {
  switch (why) {
    case SummonRefusal::NotEnoughMana: return "Not enough mana yet: wait for it to fill.";
    case SummonRefusal::BoardFull: return "Your board is full: merge two units first.";
    case SummonRefusal::NotNow: return "Not yet: follow the hint first.";
    case SummonRefusal::None: break;
  }
  return "";
}

// A refused summon tap shakes the summon button and says why for 1.5 s.
void TutorialOverlay::ShowSummonRefusal(const TutorialView& view) {
  constexpr double kShown = 1.5;
  const double now = runtime().time().time();
  // Comparing counts lets a repeat of the same reason show again. Several refusals between two
  // frames give one message, with the last reason.
  if (view.summonRefusals != refusalsShown_) {
    refusalsShown_ = view.summonRefusals;
    refusalText_->SetText(std::string(SummonRefusalText(view.lastSummonRefusal)));
    refusalUntil_ = now + kShown;
    GameObject* canvas = screen_->canvasObject();
    int n = 0;
    if (GameObject* summon = canvas ? FindNamed(canvas->transform(), "SummonButton", n) : nullptr)
      platform::engine::TweenShakePosition(summon->transform(), 0.3f, {14, 0, 0}).SetTarget(this);
  }
  // A refusal at 10.0 s stays until 11.5 s, and another at 11.0 s moves the end to 12.5 s.
  // `refusalUntil_` starts at 0, so nothing shows before the first refusal.
  refusal_->SetActive(now < refusalUntil_);
}

void TutorialOverlay::LateUpdate() {
  TutorialView* view = match_ ? match_->tutorialView() : nullptr;
  if (!view || !screen_) return;
  // The script's guides end with the match: nothing of them stays over the
  // result panel.
  if (screen_->resultShown()) {
    // Nothing in this class switches the root on again, and the return also stops the updates to
    // the battle screen further down.
    if (root_->activeSelf()) root_->SetActive(false);
    return;
  }
  // The tutorial match runs no wave clock: its timer is not shown standing
  // at its opening 2:00.
  if (ui::Text* timer = screen_->waveInfoPanel.waveTimer; timer && timer->gameObject().activeSelf())
    timer->gameObject().SetActive(false);
  tapAnywhere_->SetActive(view->Shown("tapAnywhereBubbleSpeech"));
  ShowSummonRefusal(*view);
  // Everything named and not shown is hidden; shared objects stay up when
  // any of their names is shown.
  std::map<GameObject*, bool> on;
  // Flags are gathered per object before any SetActive. Set name by name, a shown
  // "tapAnywhereBubbleSpeech" would be undone by the later "welcomeBubbleSpeech", which shares its
  // bubble.
  for (auto& [name, go] : objects_) on[go] = on[go] || view->Shown(name);
  for (auto& [go, shown] : on) go->SetActive(shown);
  bubbleText_->SetText(view->bubbleText);
  // Both banners are one object with one label; the completed text wins if both are shown.
  bannerText_->SetText(view->Shown("tutorialStepCompleted") ? view->stepCompletedText : view->stepBannerText);

  for (int i = 0; i < 3; ++i) {
    static constexpr const char* kRings[] = {"mergeHighlightFirstPos", "mergeHighlightSecondPos",
                                             "mergeHighlightThirdPos"};
    PlaceAt(objects_[kRings[i]], SlotPoint(view->highlightSlots[static_cast<size_t>(i)]));
  }
  // The merge hand travels its path once a second.
  const float t = static_cast<float>(std::fmod(runtime().time().time(), 1.0));
  const Vector2 a = SlotPoint(view->handPath[0]), b = SlotPoint(view->handPath[1]);
  // At 12.25 s `t` is 0.25, so a drag from x 200 to x 600 puts the hand at 300. It jumps back to
  // the start at each full second.
  PlaceAt(objects_["mergeHandUI"], {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
  PlaceAt(objects_["summonTutorialHand"], PathPoint("SummonButton"));
  PlaceAt(objects_["manaTutorialHand"], PathPoint("Mana"));
  PlaceAt(objects_["heroSpellTutorialHand"], PathPoint("HeroSpellButton"));
  PlaceAt(objects_["HeroButton"], PathPoint("HeroSpellButton"));
  // This must come after the loop over `objects_`, which has just set the same button from its
  // Shown flag.
  objects_["HeroButton"]->SetActive(view->Enabled("heroSpellButton") && !view->Greyed("userHeroSpellMaterial"));
  {
    GameObject* canvas = screen_->canvasObject();
    // The slot number serves as the count of matches to skip, so the "PowerUpButton" objects must
    // stand in the screen's tree in slot order.
    int n = TutorialManager::SPECIFIC_UPGRADE_SLOT;
    GameObject* up = canvas ? FindNamed(canvas->transform(), "PowerUpButton", n) : nullptr;
    const Vector2 p = up ? ui::Rt(*up).ScreenRect().center() : Vector2{-1000, -1000};
    PlaceAt(objects_["upgradeTutorialHand"], p);
    PlaceAt(objects_["SpecificUpgradeButton"], p);
  }
  objects_["SpecificUpgradeButton"]->SetActive(view->Enabled("specificUpgradeButton") &&
                                               match_->tutorial() && match_->tutorial()->IsTutorialUpgradeEnabled());

  // Enabled is true for a name the tutorial never set, so this lock appears only once the summon
  // button has been disabled.
  PlaceOver(locks_["SummonLock"], "SummonButton", !view->Enabled("summonButton"));
  PlaceOver(locks_["HeroLock"], "HeroSpellButton",
            !view->Enabled("heroSpellButton") || view->Greyed("userHeroSpellMaterial"));
  // The release flag starts false, so the deck row is dark from the start until the tutorial
  // raises it. "upgrade1" stands for the whole row here.
  PlaceOver(locks_["DeckRowLock"], "DeckRow",
            !view->firstMatchTutorialManaChangeRelease || !view->Enabled("upgrade1"));

  // The screen switches the tutorial owns.
  screen_->isTutoManaPrevention = view->isTutoManaPrevention;
  screen_->firstMatchTutorialManaChangeRelease = view->firstMatchTutorialManaChangeRelease;
  // A loop rather than a single test, so no step is lost: if the view's count rose by two since
  // the last frame, the panels rewind twice. Rewinds run before deployments that arrive in the
  // same frame.
  while (deckRewinds_ < view->deckRewinds) {
    ++deckRewinds_;
    screen_->RewindDeckPanels();
  }
  while (deckDeployments_ < view->deckDeployments) {
    ++deckDeployments_;
    screen_->TutorialUserDeckDeploymentAnimation(nullptr);
    screen_->OpponentDeckDeploymentAnimation();
  }
  const int grey = view->Greyed("userHeroSpellMaterial") ? 1 : 0;
  // `heroGrey_` starts at -1, which matches neither look, so the first pass always sets the
  // button. After that only a change reaches the screen.
  if (grey != heroGrey_) {
    heroGrey_ = grey;
    screen_->userHeroButton().SetGrayScale(grey == 1);
  }
  // The opponent's row stays grey until step 3 brings the bot in.
  for (size_t i = 0; i < opponentGrey_.size(); ++i) {
    static constexpr const char* kOpponent[] = {"opponentSummonMat1", "opponentSummonMat2", "opponentSummonMat3",
                                                "opponentSummonMat4", "opponentSummonMat5", "opponentHeroMaterial"};
    const int g = view->Greyed(kOpponent[i]) ? 1 : 0;
    if (g == opponentGrey_[i]) continue;
    opponentGrey_[i] = g;
    // Indexes 0 to 4 are the deck panels and 5 is the hero button, in the order of `kOpponent`.
    if (i < 5) screen_->opponentPanels()[i].SetGrayScale(g == 1);
    else screen_->opponentHeroButton().SetGrayScale(g == 1);
  }
  const int bossLocked = view->Enabled("bossInfoButton") ? 0 : 1;
  if (bossLocked != bossInfoLocked_) {
    bossInfoLocked_ = bossLocked;
    screen_->ToggleBossButton(bossLocked == 0);
  }
}

}  // namespace battle::screen
