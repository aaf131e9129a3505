/*
 * Builds an event screen with three gift boxes, one per rarity, and a separate popup for a
 * completed set. Callers push token counts, ornament amounts and complete or incomplete states
 * into the panel by rarity, and the panel passes each on to the matching box, which owns its own
 * pictures, button listener and tweens. Opening the panel starts the flights of gifts and
 * ornaments; a setting keeps them from repeating at later opens, while boxes marked as having new
 * ornaments fly theirs again. Closing only hides the screen, so states, marks and positions carry
 * over to the next open.
 */
#include "menu/liveops/thematic_collection_panel.h"

#include <algorithm>
#include <utility>

#include "battle/screen/tooltip.h"
#include "battle/screen/battle_art.h"
#include "gui/screen_parts.h"
#include "core/assets/localization.h"
#include "menu/economy/shop_tiles.h"
#include "menu/progression/season_pass_parts.h"
#include "menu/progression/season_pass_widgets.h"
#include "platform/anim/particle_effect.h"
#include "platform/base/settings_store.h"
#include "platform/engine/runtime.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_tweens.h"

namespace menu::liveops {

using menu::economy::RewardPicture;

namespace ui = platform::ui;
namespace tw = platform::tween;
using namespace menu::progression::parts;
using platform::Color;
using platform::Vector2;

namespace {
// The exchange button's two tints: grey while the set is short, green once it can be exchanged.
constexpr Color kGrey{0.45f, 0.45f, 0.48f, 1}, kGreen{0.2f, 0.8f, 0.35f, 1};
// The panel places box centres 340 apart, so a width of 320 leaves a gap of 20 between neighbours.
constexpr Vector2 kBox{320, 760};
}  // namespace

// ---- One gift box ----

void CollectionGiftBoxItem::Build(ui::RectTransform& parent, const std::string& name, float x, int32_t rarity) {
  // Builds one box under the panel's root. The order matters: the place markers come first,
  // because the gift image and the ornament group take their starting positions from them.
  auto* box = Img(name, parent, kBox, {x, -40}, {0.18f, 0.22f, 0.38f, 1});
  rectTransform_ = &box->rectTransform();
  auto& b = *rectTransform_;
  passTokenText_ = Txt("PassTokenText", b, "", 40, {300, 60}, {0, 330});
  // The start and end places of the two flights.
  auto& initialGift = ui::Rt(*Obj("InitialTransformGift", b, {0, 0}, {0, -120}));
  // The markers have no size and serve only as positions: the gift rises from y -120 to 150, the
  // ornament group from y -260 to 20.
  auto& completeGift = ui::Rt(*Obj("CompleteTransformGift", b, {0, 0}, {0, 150}));
  auto& initial = ui::Rt(*Obj("InitialTransform", b, {0, 0}, {0, -260}));
  auto& complete = ui::Rt(*Obj("CompleteTransform", b, {0, 0}, {0, 20}));
  giftBoxImage_ = &Img("GiftBoxImage", b, {220, 220}, initialGift.anchoredPosition(), {0.85f, 0.3f, 0.3f, 1})->rectTransform();
  ornamentCollection_ = &ui::Rt(*Obj("Ornaments", b, {300, 200}, initial.anchoredPosition()));
  for (int k = 0; k < kOrnaments; ++k) {
    // Three columns 100 apart, with the first three in the upper row: index 1 lands at (0, 50),
    // index 5 at (100, -50).
    const float ox = -100.0f + 100.0f * static_cast<float>(k % 3), oy = k < 3 ? 50.0f : -50.0f;
    ornaments_[static_cast<size_t>(k)] =
        Img("Ornament" + std::to_string(k), *ornamentCollection_, {80, 80}, {ox, oy}, {0.9f, 0.9f, 1, 1});
    ornaments_[static_cast<size_t>(k)]->gameObject().SetActive(false);
  }
  // The rarity's item picture once the art is loaded (no catalogue name of its own).
  const std::string picture = RewardPicture(core::GenericRewardType::ThematicEventCollectionCard, "", rarity, "");
  // With no picture name, the plain coloured shapes built above stay as they are.
  if (!picture.empty()) {
    std::vector<ui::Image*> images(ornaments_.begin(), ornaments_.end());
    images.push_back(giftBoxImage_->gameObject().GetComponent<ui::Image>());
    for (auto* image : images) {
      image->SetSprite(picture);
      // White takes the place of the placeholder colour, which belonged to the plain shape and not
      // to the picture.
      image->SetColor(Color::white());
    }
  }
  remainingText_ = Txt("RemainingText", b, "x0", 40, {200, 60}, {0, -200});
  exchangeButton_ = Btn("ExchangeButton", b, {260, 100}, {0, -310}, kGrey, "EXCHANGE", 34);
  buttonImage_ = exchangeButton_->gameObject().GetComponent<ui::Image>();
  particles_ = menu::progression::MakeEmitter("Particles", b, {1, 0.95f, 0.6f, 1});
  // Remembered once, as the screen was laid out.
  initialX = initial.anchoredPosition().x;
  initialY = initial.anchoredPosition().y;
  completeX = complete.anchoredPosition().x;
  completeY = complete.anchoredPosition().y;
  initialGiftRect = initialGift.anchoredPosition();
  completeGiftRect = completeGift.anchoredPosition();
}

const std::string& CollectionGiftBoxItem::giftSprite() const {
  return giftBoxImage_->gameObject().GetComponent<ui::Image>()->sprite();
}
// The first ornament can answer for the whole group because Build gives them all the same picture.
const std::string& CollectionGiftBoxItem::ornamentSprite() const { return ornaments_[0]->sprite(); }

void CollectionGiftBoxItem::SetGiftTokenCount(int32_t tokenCount) { passTokenText_->SetText(std::to_string(tokenCount)); }

// Replaces the listener instead of adding one, so setting the action at every refresh still runs
// it once per click. An empty action is accepted: the click is then handled with nothing after it.
void CollectionGiftBoxItem::SetButtonListener(std::function<void()> buttonAction) {
  exchangeButton_->onClick.RemoveAllListeners();
  exchangeButton_->onClick.AddListener([buttonAction] {
    gui::parts::Click();
    if (buttonAction) buttonAction();
  });
}

void CollectionGiftBoxItem::RemoveButtonListener() { exchangeButton_->onClick.RemoveAllListeners(); }
int CollectionGiftBoxItem::exchangeListeners() const { return exchangeButton_->onClick.listenerCount(); }
void CollectionGiftBoxItem::SetRemainingItemText(const std::string& countText) { remainingText_->SetText("x" + countText); }
void CollectionGiftBoxItem::SetButtonsInteractable(bool interactable) { exchangeButton_->SetInteractable(interactable); }
const std::string& CollectionGiftBoxItem::remainingText() const { return remainingText_->text(); }
const std::string& CollectionGiftBoxItem::passTokenText() const { return passTokenText_->text(); }

// Shows one ornament per item held, up to a full grid, and writes the number of whole sets as the
// remaining count. The division drops the rest: kOrnaments + 1 items fill the grid and read "x1",
// while one item short of a set reads "x0". Negative amounts count as zero.
void CollectionGiftBoxItem::UpdateOrnamentCollection(int32_t currentAmount) {
  // Everything is hidden first, so a lower amount than last time, as after an exchange, leaves no
  // old ornaments showing.
  ResetOrnamentCollection();
  const int32_t shown = std::min(std::max(currentAmount, 0), kOrnaments);
  for (int32_t k = 0; k < shown; ++k) ornaments_[static_cast<size_t>(k)]->gameObject().SetActive(true);
  SetRemainingItemText(std::to_string(std::max(currentAmount, 0) / kOrnaments));
}

void CollectionGiftBoxItem::ResetOrnamentCollection() {
  for (auto* o : ornaments_) o->gameObject().SetActive(false);
}

// Counts each ornament's own active flag, so the answer holds even while the screen itself is
// hidden.
int32_t CollectionGiftBoxItem::ornamentsShown() const {
  return static_cast<int32_t>(std::count_if(ornaments_.begin(), ornaments_.end(),
                                            [](ui::Image* o) { return o->gameObject().activeSelf(); }));
}

// Flies the gift to its upper place in 0.8 seconds. It doesn't put the gift back at the start
// first; CloseCanvasAnimation does that.
void CollectionGiftBoxItem::OpenCanvasAnimation() {
  ++giftFlights;
  sequence.Kill();
  sequence = Tweens().NewSequence();
  sequence.Append(ui::TweenAnchorPos(*giftBoxImage_, completeGiftRect, 0.8f).SetEase(tw::Ease::OutCirc));
}

void CollectionGiftBoxItem::NewOrnamentAnimations() {
  ++ornamentFlights;
  // The previous flight must end before a new one starts, or two tweens would move the same group.
  sequence1.Kill();
  sequence1 = Tweens().NewSequence();
  auto& group = *ornamentCollection_;
  // The height is read once and passed to both scale steps, so only the width changes: down to 0.9
  // and back to 1 in 0.12 seconds, then the 0.8 second flight.
  const float sy = group.gameObject().transform().localScale().y;
  sequence1.Append(ui::TweenScale(group, {0.9f, sy}, 0.06f))
      .Append(ui::TweenScale(group, {1, sy}, 0.06f))
      .Append(ui::TweenAnchorPos(group, {completeX, completeY}, 0.8f).SetEase(tw::Ease::OutBack));
  platform::engine::Ref<CollectionGiftBoxItem> self(this);
  // The sequence may finish after the box is gone or the screen has been closed. The reference is
  // therefore resolved at that moment, and the particles are emitted only while the box is visible
  // in the hierarchy.
  sequence1.OnComplete([self] {
    auto* s = self.get();
    if (s && s->particles_ && s->rectTransform_->gameObject().activeInHierarchy()) Emit(s->particles_, true);
  });
}

// Puts both flights back at their start. Each tween is killed before its position is written,
// since a running one would move the object away again.
void CollectionGiftBoxItem::CloseCanvasAnimation() {
  CloseCanvasOrnamnetAnimation();
  sequence.Kill();
  giftBoxImage_->SetAnchoredPosition(initialGiftRect);
}

void CollectionGiftBoxItem::CloseCanvasOrnamnetAnimation() {
  sequence1.Kill();
  ornamentCollection_->SetAnchoredPosition({initialX, initialY});
}

Vector2 CollectionGiftBoxItem::ornamentPosition() const { return ornamentCollection_->anchoredPosition(); }
Vector2 CollectionGiftBoxItem::giftPosition() const { return giftBoxImage_->anchoredPosition(); }

void CollectionGiftBoxItem::SetAnimationEnabled(bool enable) {
  // The idle wobble restarts from its beginning at every enable.
  idle_.Kill();
  // Killing the wobble can leave the gift at a scale between 1 and 1.06, so it is set back to 1
  // whether the wobble restarts or stays off.
  giftBoxImage_->gameObject().transform().SetLocalScale({1, 1, 1});
  animationEnabled_ = enable;
  if (!enable) return;
  idle_ = ui::TweenScale(*giftBoxImage_, {1.06f, 1.06f}, 0.6f).SetLoops(-1, tw::LoopType::Yoyo);
}

// Changes the button's colour and the remembered state only; whether a click does anything depends
// on the listener and the interactable flag.
void CollectionGiftBoxItem::SetGrayScale(bool enabled) {
  grayScaled_ = enabled;
  if (buttonImage_) buttonImage_->SetColor(enabled ? kGrey : kGreen);
}

// ---- The screen ----

ThematicLiveOpsCollectionPanel* ThematicLiveOpsCollectionPanel::Create(ui::RectTransform& parent) {
  auto* root = Img("ThematicLiveOpsCollectionPanel", parent, {0, 0}, {}, {0.08f, 0.10f, 0.22f, 0.98f}, true);
  root->rectTransform().Stretch();
  auto* p = root->gameObject().AddComponent<ThematicLiveOpsCollectionPanel>();
  p->Build(root->rectTransform());
  return p;
}

void ThematicLiveOpsCollectionPanel::Build(ui::RectTransform& root) {
  canvas = root.gameObject().AddComponent<ui::Canvas>();
  Txt("Title", root, "Ornament Collection", 64, {900, 100}, {0, 800});
  timerText = Txt("TimerText", root, "", 40, {600, 60}, {0, 710});
  backButton = Btn("BackButton", root, {110, 110}, {-470, 850}, {0.85f, 0.25f, 0.25f, 1}, "<");
  infoButton = Btn("InfoButton", root, {110, 110}, {470, 850}, {0.3f, 0.55f, 0.9f, 1}, "i");
  battle::screen::DrawAsMark(*infoButton, battle::screen::MenuMark::Info);
  tooltipRT = &ui::Rt(*Obj("TooltipAnchor", root, {0, 0}, {470, 790}));
  const char* names[] = {"SilverGiftBox", "GoldGiftBox", "DiamondGiftBox"};
  CollectionGiftBoxItem* boxes[3] = {};
  for (int r = 0; r < 3; ++r) {
    // All three box components sit on the root object, and each keeps a pointer to its own box
    // below it. Names, x positions and rarities share the index: 0 is silver at -340, 1 gold at 0,
    // 2 diamond at 340.
    boxes[r] = root.gameObject().AddComponent<CollectionGiftBoxItem>();
    boxes[r]->Build(root, names[r], -340.0f + 340.0f * static_cast<float>(r), r);
    boxes[r]->SetGrayScale(true);
  }
  silverGiftBox = boxes[0];
  goldGiftBox = boxes[1];
  diamondGiftBox = boxes[2];
  auto* tip = Obj("Tooltip", root, {400, 160});
  resourceBarTooltip = tip->AddComponent<battle::screen::Tooltip>();
  resourceBarTooltip->Build();
  tip->SetActive(false);
  backButton->onClick.AddListener([this] {
    gui::parts::Click();
    SetCanvasEnabled(false);
  });
  infoButton->onClick.AddListener([this] {
    // The rule text is looked up at each click, with the English text as the default.
    InfoButtonClicked(*tooltipRT,
                      core::LocalizationManager::GetTextWithKeyWithDefault(
                          core::LocalizedStringEnum::COLLECTIONPAGERULE,
                          "There are 3 types of Ornament Collections in the event: Silver, Golden, and Diamond "
                          "Collections. You'll gain 240 Event Pass Tokens for completing Silver Collection, 960 Event "
                          "Pass Token for Golden Collection and 1500 Event Pass Token for Diamond Collection.",
                          core::CaseType::TitleCase));
  });
  // Starts hidden, so the first SetCanvasEnabled(true) counts as an opening and plays the flights.
  root.gameObject().SetActive(false);
}

// Clears the mark that the opening flights have played. Left at 1, it would make the next panel
// skip them, and its gifts would stay at their lower places.
void ThematicLiveOpsCollectionPanel::OnDestroy() { runtime().settings().SetInt(kOpenAnimKey, 0); }

// Null for a rarity outside 0 to 2; the setters that take a rarity then do nothing.
CollectionGiftBoxItem* ThematicLiveOpsCollectionPanel::Box(int32_t rarity) const {
  switch (rarity) {
    case 0: return silverGiftBox;
    case 1: return goldGiftBox;
    case 2: return diamondGiftBox;
    default: return nullptr;
  }
}

void ThematicLiveOpsCollectionPanel::SetCanvasEnabled(bool enabled) {
  // Must be read before SetActive below, after which shown() is already true. Enabling an open
  // panel therefore replays nothing.
  const bool opening = enabled && !shown();
  canvas->SetEnabled(enabled);
  gameObject().SetActive(enabled);
  // The manager's open is this call: the opening animations follow it.
  if (opening) {
    OpenCanvasAnimations();
    OpenCanvasNewCollectionItemAnimations();
  }
}

bool ThematicLiveOpsCollectionPanel::shown() const { return gameObject().activeSelf(); }
bool ThematicLiveOpsCollectionPanel::complete(int32_t rarity) const {
  return rarity >= 0 && rarity < 3 && completeCollection_[static_cast<size_t>(rarity)];
}

void ThematicLiveOpsCollectionPanel::SetTimerText(const std::string& text) { timerText->SetText(text); }

void ThematicLiveOpsCollectionPanel::SetGiftBoxToken(int32_t rarity, int32_t token) {
  if (auto* b = Box(rarity)) b->SetGiftTokenCount(token);
}

void ThematicLiveOpsCollectionPanel::SetOrnamentAmount(int32_t rarity, int32_t currentAmount) {
  if (auto* b = Box(rarity)) b->UpdateOrnamentCollection(currentAmount);
}

// Only marks the box; the ornaments fly at the next opening. The amount is not used here.
void ThematicLiveOpsCollectionPanel::SetNewOrnamentAnimAmount(int32_t rarity, int32_t) {
  // The box check also keeps the array index within 0 to 2.
  if (Box(rarity)) newCollection_[static_cast<size_t>(rarity)] = true;
}

// Turns a box into its claimable state: green button, claim action and wobble.
// InCompleteOrnamentSetState undoes each of these, so the two should be changed together.
void ThematicLiveOpsCollectionPanel::CompleteOrnamentSetState(int32_t rarity, std::function<void()> onClaim) {
  auto* b = Box(rarity);
  if (!b) return;
  completeCollection_[static_cast<size_t>(rarity)] = true;
  b->SetGrayScale(false);
  b->SetButtonListener(std::move(onClaim));
  b->SetAnimationEnabled(true);
}

void ThematicLiveOpsCollectionPanel::InCompleteOrnamentSetState(int32_t rarity) {
  auto* b = Box(rarity);
  if (!b) return;
  completeCollection_[static_cast<size_t>(rarity)] = false;
  b->SetGrayScale(true);
  // A box short of a set exchanges nothing.
  b->RemoveButtonListener();
  b->SetAnimationEnabled(false);
}

// Swaps the claim action alone; colour, wobble and the completed flag stay as they were.
void ThematicLiveOpsCollectionPanel::SetExchangeButtonAction(int32_t rarity, std::function<void()> onClaim) {
  if (auto* b = Box(rarity)) b->SetButtonListener(std::move(onClaim));
}

void ThematicLiveOpsCollectionPanel::RemoveButtonListener(int32_t rarity) {
  if (auto* b = Box(rarity)) b->RemoveButtonListener();
}

void ThematicLiveOpsCollectionPanel::GiftBoxAnimateSetState(int32_t rarity, bool enable) {
  if (auto* b = Box(rarity)) b->SetAnimationEnabled(enable);
}

// Blocks or frees the whole screen at once, back and info included. Listeners are untouched, so a
// box without a claim action still does nothing when made clickable again.
void ThematicLiveOpsCollectionPanel::SetButtonsClickable(bool clickable) {
  for (int r = 0; r < 3; ++r) Box(r)->SetButtonsInteractable(clickable);
  backButton->SetInteractable(clickable);
  infoButton->SetInteractable(clickable);
}

// Plays both flights for the three boxes once, then records it in the settings. Later opens find
// the gifts and ornaments where they landed.
void ThematicLiveOpsCollectionPanel::OpenCanvasAnimations() {
  auto& settings = runtime().settings();
  if (settings.GetInt(kOpenAnimKey) == 1) return;
  for (auto* b : {diamondGiftBox, silverGiftBox, goldGiftBox}) b->OpenCanvasAnimation();
  for (auto* b : {diamondGiftBox, silverGiftBox, goldGiftBox}) b->NewOrnamentAnimations();
  settings.SetInt(kOpenAnimKey, 1);
}

void ThematicLiveOpsCollectionPanel::OpenCanvasNewCollectionItemAnimations() {
  for (int r = 0; r < 3; ++r) {
    if (!newCollection_[static_cast<size_t>(r)]) continue;
    // The group goes back to its start so that the flight covers the full path again. At a first
    // open this also cuts short the flight OpenCanvasAnimations has just begun, so a marked box
    // counts two ornament flights.
    Box(r)->CloseCanvasOrnamnetAnimation();
    Box(r)->NewOrnamentAnimations();
    // Clearing the mark limits the replay to one opening per SetNewOrnamentAnimAmount call.
    newCollection_[static_cast<size_t>(r)] = false;
  }
}

void ThematicLiveOpsCollectionPanel::InfoButtonClicked(ui::RectTransform& rt, const std::string& info) {
  // Build leaves the tooltip object switched off, so it is shown before being filled and opened.
  Show(&resourceBarTooltip->gameObject(), true);
  resourceBarTooltip->InitializeTooltipAsChild(&rt, info, battle::screen::PointerDirection::Top,
                                               battle::screen::PointerAlignment::Right, "", 650, false);
  resourceBarTooltip->OpenTooltip();
}

// ---- The completed-set popup ----

CollectionCompletedPopup* CollectionCompletedPopup::Create(ui::RectTransform& parent) {
  auto* root = Obj("CollectionCompletedPopup", parent, {0, 0});
  ui::Rt(*root).Stretch();
  auto* p = root->AddComponent<CollectionCompletedPopup>();
  p->canvas = root->AddComponent<ui::Canvas>();
  auto& rt = ui::Rt(*root);
  p->negativeSpace = Btn("NegativeSpace", rt, {0, 0}, {}, {0, 0, 0, 0.5f});
  ui::Rt(p->negativeSpace->gameObject()).Stretch();
  auto& window = Img("Window", rt, {800, 700}, {}, {0.16f, 0.22f, 0.40f, 1}, true)->rectTransform();
  Txt("Title", window, "Collection Completed!", 56, {760, 90}, {0, 260});
  p->collectionImage = Img("CollectionImage", window, {300, 300}, {0, 40}, {0.9f, 0.9f, 1, 1});
  p->openButton = Btn("OpenButton", window, {360, 120}, {0, -250}, {0.2f, 0.8f, 0.35f, 1}, "OPEN");
  p->closeButton = Btn("CloseButton", window, {100, 100}, {340, 290}, {0.85f, 0.25f, 0.25f, 1}, "X");
  // The backdrop and the X close the popup in the same way. The open button is not among them, as
  // its action comes from SetButtonOnClick.
  for (auto* b : {p->negativeSpace, p->closeButton})
    b->onClick.AddListener([p] {
      gui::parts::Click();
      p->SetPanelEnabled(false);
    });
  root->SetActive(false);
  return p;
}

void CollectionCompletedPopup::SetPanelEnabled(bool enabled) {
  canvas->SetEnabled(enabled);
  gameObject().SetActive(enabled);
}

bool CollectionCompletedPopup::shown() const { return gameObject().activeSelf(); }
void CollectionCompletedPopup::SetBannerImage(const std::string& sprite) { collectionImage->SetSprite(sprite); }

// Replaces the earlier action, so a popup reused for another set runs only the latest one. The
// popup doesn't hide itself here; the action has to do that if it should close.
void CollectionCompletedPopup::SetButtonOnClick(std::function<void()> action) {
  openButton->onClick.RemoveAllListeners();
  openButton->onClick.AddListener([action] {
    gui::parts::Click();
    if (action) action();
  });
}

}  // namespace menu::liveops
