/*
 * Builds and runs the popup that reveals granted rewards one at a time, then lists them together.
 * The setters fill two sets of widgets, a large showcase item and a small summary tile, and queue
 * the showcase items; Initialize then takes the unit and hero cards and opens the popup, so the
 * setters have to run before it. Each tap on the overlay calls ShowNextUnit, which goes through
 * showcase items, units and heroes, then the summary, then ClosePanel. Claim-all mode skips this
 * and puts cards and tiles in a scrolling grid that closes by its button. Both lists borrow their
 * tiles from one holder through layoutElements_, and ClosePanel gives them back for the next
 * opening.
 */
#include "menu/economy/reward_claim_popup.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "backend/lobby/resource_manager.h"
#include "battle/screen/battle_art.h"
#include "gui/screen_parts.h"
#include "core/assets/audio_manager.h"
#include "core/assets/localization.h"
#include "menu/economy/card_reward_ui.h"
#include "platform/base/log.h"
#include "platform/engine/runtime.h"
#include "platform/tween/runner.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tweens.h"
#include "platform/ui/widgets.h"

namespace menu::economy {

namespace ui = platform::ui;
namespace tw = platform::tween;
using platform::Color;
using platform::Vector2;
using platform::engine::GameObject;

// The audio manager is looked up at each play, not when the function is made, so a popup can be
// built before the manager exists; without one the sound is skipped.
RewardSound MenuRewardSound() {
  return [](std::string_view clip, float volume) {
    if (auto* audio = core::AudioManager::Instance()) audio->PlaySfx(clip, core::SFX::Menu, volume);
  };
}

// Longer numbers get a smaller font to fit the same 240 wide label: 1234 gives 50, 12345 gives 45
// and 123456 gives 40.
int32_t ResourceAmountFontSize(int64_t amount) {
  const size_t digits = std::to_string(amount).size();
  return digits == 6 ? 40 : digits == 5 ? 45 : 50;
}

// How many entries each of the three summary rows takes. Up to 4 stay in one row, 7 splits into 4
// and 3, and 10 into 4, 4 and 2. A count above 12 falls to the default and goes into the first row
// whole; a negative count becomes 0.
std::array<int32_t, 3> SummaryRowSizes(int32_t n) {
  switch (n) {
    case 5: return {3, 2, 0};
    case 6: return {3, 3, 0};
    case 7: return {4, 3, 0};
    case 8: return {4, 4, 0};
    case 9:
    case 10:
    case 11:
    case 12: return {4, 4, n - 8};
    default: return {std::max(n, 0), 0, 0};
  }
}

// An inactive, centred row for reward tiles. Whoever fills it has to activate it.
ui::RectTransform& RewardGridRow(const std::string& name, ui::RectTransform& parent, float y) {
  auto* object = ui::CreateUiObject(name, &parent);
  auto& rt = ui::Rt(*object);
  rt.SetSizeDelta({1040, 460});
  rt.SetAnchoredPosition({0, y});
  auto* group = object->AddComponent<ui::HorizontalLayoutGroup>();
  // The group only positions its children; they keep their own width and height.
  group->childControlWidth = group->childControlHeight = false;
  group->childAlignment = ui::TextAnchor::MiddleCenter;
  group->spacing = 16;
  object->SetActive(false);
  return rt;
}

// Turns hit-testing off for graphics that have no button on their own object, so that a tap on a
// picture or label reaches the overlay behind it. Inactive children are included, because tiles
// are hidden when this runs. It covers what exists at the time of the call: objects added later
// need their own call, as in CardTile.
void PassTapsThrough(GameObject& root) {
  for (auto* graphic : root.GetComponentsInChildren<ui::Graphic>(true))
    if (!graphic->gameObject().GetComponent<ui::Button>()) graphic->raycastTarget = false;
}

namespace {

constexpr Color kClear{0, 0, 0, 0};
constexpr Color kTile{0.16f, 0.2f, 0.32f, 1};

// The label helper takes only a vertical position, so the full position is set afterwards.
ui::Text* LabelAt(const std::string& name, ui::RectTransform& parent, const std::string& text, float size,
                  Vector2 box, Vector2 at) {
  auto* label = gui::parts::Label(name, parent, text, size, box, at.y);
  ui::Rt(label->gameObject()).SetAnchoredPosition(at);
  return label;
}

// Reuses an existing layout element, so calling it twice on one object changes the size instead of
// adding a second component. PlaceInRow and ClosePanel later switch ignoreLayout on this same
// element.
ui::LayoutElement* Sized(GameObject& object, Vector2 size) {
  auto* element = object.GetComponent<ui::LayoutElement>();
  if (!element) element = object.AddComponent<ui::LayoutElement>();
  element->preferredWidth = size.x;
  element->preferredHeight = size.y;
  return element;
}

void SetScale(GameObject& object, float s) { ui::Rt(object).SetLocalScale({s, s}); }

}  // namespace

// ---- ResourceCard ----

ResourceCard* ResourceCard::Create(ui::RectTransform& parent, const std::string& name) {
  auto* object = gui::parts::Box(name, parent, kSize, 0, kTile);
  auto& root = ui::Rt(*object);
  auto* card = object->AddComponent<ResourceCard>();
  auto* icon = ui::CreateUiObject("CurrencyIcon", &root);
  ui::Rt(*icon).SetSizeDelta({180, 150});
  ui::Rt(*icon).SetAnchoredPosition({0, 40});
  card->currencyIcon = icon->AddComponent<ui::Image>();
  card->currencyIcon->preserveAspect = true;
  card->currencyIcon->raycastTarget = false;
  card->resourceName = LabelAt("ResourceName", root, "", 34, {240, 50}, {0, 120});
  card->resourceAmount = LabelAt("ResourceAmount", root, "", 50, {240, 70}, {0, -90});
  card->resourcePanel = gui::parts::Box("ResourcePanel", root, {240, 70}, -180, kTile);
  card->totalAmountText = LabelAt("TotalAmount", ui::Rt(*card->resourcePanel), "", 44, {240, 70}, {0, 0});
  // Hidden until AnimatePanel runs; a card that only shows its amount never opens the total.
  card->resourcePanel->SetActive(false);
  card->layoutElement_ = Sized(*object, kSize);
  return card;
}

void ResourceCard::SetAmountText(int64_t amount, bool isGold) {
  resourceName->SetText(isGold ? core::LocalizationManager::GetTextWithKeyWithDefault(core::LocalizedStringEnum::GOLD,
                                                                                      "Gold", core::CaseType::TitleCase)
                               : core::LocalizationManager::GetTextWithKeyWithDefault(core::LocalizedStringEnum::GEM,
                                                                                      "Gem", core::CaseType::TitleCase));
  resourceAmount->SetText(fmt::format("<size=35></size><size={}>{}</size>", ResourceAmountFontSize(amount), amount));
  // The art's gold or gems where it is loaded, else the catalogue's pile.
  const std::string art = battle::screen::ArtSprite(isGold ? "gold" : "gems");
  // The catalogue's icon depends on the amount as well as on the currency, while the loaded art is
  // one picture for any amount.
  currencyIcon->SetSprite(!art.empty() ? art : backend::lobby::ResourceManager::ReturnCurrencyIcon(isGold, amount));
}

// Shows the player's total and counts it up by the gain. The panel settles for 0.2 s, then the
// number runs for 0.3 s from currentAmount to currentAmount + gainedAmount: with 100 and 50 it
// goes from 100 to 150. onComplete is called after the count and may be empty.
void ResourceCard::AnimatePanel(int64_t currentAmount, int64_t gainedAmount, std::function<void()> onComplete) {
  resourcePanel->SetActive(true);
  auto& rt = ui::Rt(*resourcePanel);
  ui::TweenScale(rt, {0.5f, 0.5f}, 0.2f).SetTarget(this);
  // A second call replaces the settle step still pending from the first, so that two counts are
  // not started.
  settle_.Kill();
  // The lambda is mutable because it moves onComplete on into the inner tween; it can therefore
  // hand it over only once.
  settle_ = ui::TweenRotation(rt, 0, 0.2f).SetTarget(this).OnComplete(
      [this, alive = alive_, currentAmount, gainedAmount, onComplete = std::move(onComplete)]() mutable {
        if (!*alive) return;
        totalAmountText->SetText(std::to_string(currentAmount));
        sequence.Kill();
        auto value = std::make_shared<float>(0.0f);
        sequence = runtime()
                       .tweens()
                       .Value<float>(0.0f, static_cast<float>(gainedAmount), 0.3f,
                                     [this, currentAmount](float v) {
                                       // The fraction is cut off, so a step at 49.7 on a total of
                                       // 100 shows 149.
                                       totalAmountText->SetText(std::to_string(currentAmount + static_cast<int64_t>(v)));
                                     })
                       .SetTarget(this)
                       .OnComplete([onComplete = std::move(onComplete)] {
                         if (onComplete) onComplete();
                       });
      });
}

// The flag is cleared before the tweens are killed, so a completion that still runs finds it false
// and leaves the card alone.
void ResourceCard::OnDestroy() {
  *alive_ = false;
  // Reaches the tweens above because each was given this card as its target.
  runtime().tweens().KillTarget(this);
}

// Full-screen dark layer that catches taps. The returned image is also the switch: its
// raycastTarget decides whether onTap runs.
TapOverlay MakeTapOverlay(ui::RectTransform& root, std::function<void()> onTap) {
  TapOverlay tap;
  tap.object = ui::CreateUiObject("Overlay", &root);
  ui::Rt(*tap.object).Stretch();
  tap.image = tap.object->AddComponent<ui::Image>();
  tap.image->SetColor({0.02f, 0.03f, 0.08f, 0.92f});
  tap.button = tap.object->AddComponent<ui::Button>();
  // A tap only arrives while hit-testing is on; a pressed button obeys the same rule.
  tap.button->onClick.AddListener([image = tap.image, onTap = std::move(onTap)] {
    if (image->raycastTarget && onTap) onTap();
  });
  return tap;
}

// ---- RewardPopupBase ----

GameObject& RewardPopupBase::PopupObject(ui::RectTransform& parent, const std::string& name) {
  auto* object = ui::CreateUiObject(name, &parent);
  ui::Rt(*object).Stretch();
  return *object;
}

// root_ has to be set before Build, since the build helpers parent their objects to it. The menu
// sound is assigned here too, so a different one must be set after mounting. The popup stays
// hidden until it is opened.
void RewardPopupBase::Mount(GameObject& object) {
  root_ = &object;
  sound = MenuRewardSound();
  Build();
  object.SetActive(false);
}

// Keeps the image and button for later; SetOverlayTappable needs the image, so Build must call
// this before anything can switch tapping.
TapOverlay RewardPopupBase::BuildTapOverlay(std::function<void()> onTap) {
  const TapOverlay tap = MakeTapOverlay(ui::Rt(*root_), std::move(onTap));
  overlayTriggerImage_ = tap.image;
  overlayButton_ = tap.button;
  return tap;
}

void RewardPopupBase::BuildCardReveal(Vector2 at) {
  // The reveal's callback turns tapping back on. It holds its own copy of alive_ and tests that
  // before it touches the popup, which may have been destroyed by then.
  vfxCardRewardUI_ = VFXCardRewardUI::Create(ui::Rt(*root_), "VFXCard", [this, alive = alive_] {
    if (*alive) SetOverlayTappable(true);
  });
  ui::Rt(vfxCardRewardUI_->gameObject()).SetAnchoredPosition(at);
}

// The holder is where tiles live while no row has them. Its size does not matter for layout,
// because rows position the tiles once they are moved there.
GameObject& RewardPopupBase::BuildCardRewardLayout() {
  auto* holder = ui::CreateUiObject("CardRewardLayout", &ui::Rt(*root_));
  cardRewardLayout_ = &ui::Rt(*holder);
  cardRewardLayout_->SetSizeDelta({1, 1});
  return *holder;
}

// Returns tile i, creating tiles up to that index on first use. Tiles are kept and reused by later
// openings, so a caller has to refill a tile before showing it and must expect more tiles in the
// pool than it needs.
CardRewardUI& RewardPopupBase::CardTile(size_t i) {
  while (cardRewards_.size() <= i) {
    auto* tile = CardRewardUI::Create(*cardRewardLayout_, "Card" + std::to_string(cardRewards_.size()));
    Sized(tile->gameObject(), CardRewardUI::kSize);
    // The pass at the end of Build ran before this tile existed, so the tile needs its own, or it
    // would swallow taps meant for the overlay.
    PassTapsThrough(tile->gameObject());
    tile->gameObject().SetActive(false);
    cardRewards_.push_back(tile);
  }
  return *cardRewards_[i];
}

// The grid's tiles name their cards and rarities over their pictures.
void RewardPopupBase::AddCardTiles() {
  auto named = [](CardRewardUI& tile) {
    tile.SetNameTextsActive(false);
    gui::parts::Show(&tile.unitName->gameObject(), true);
    gui::parts::Show(&tile.rarityText->gameObject(), true);
  };
  // Relies on unitCounts_ being as long as unitCardSOs_, which Initialize ensures by resizing.
  for (size_t i = 0; i < unitCardSOs_.size(); ++i) {
    auto& tile = CardTile(i);
    tile.SetCardRewardUI(unitCardSOs_[i], unitCounts_[i], true, false, false);
    named(tile);
    layoutElements_.push_back(&tile.gameObject());
  }
  for (size_t i = 0; i < heroCardSOs_.size(); ++i) {
    // Heroes use the tiles after the units: with 2 units and 1 hero, the units take Card0 and
    // Card1 and the hero takes Card2. Without the offset a hero would overwrite a unit's tile.
    auto& tile = CardTile(unitCardSOs_.size() + i);
    tile.SetCardRewardUI(heroCardSOs_[i], heroCounts_[i], true, false, false);
    named(tile);
    layoutElements_.push_back(&tile.gameObject());
  }
}

// Clears the flag first, for callbacks that outlive the popup, then ends the tweens that carry it
// as their target.
void RewardPopupBase::OnDestroy() {
  *alive_ = false;
  runtime().tweens().KillTarget(this);
}

void RewardPopupBase::Sound(std::string_view clip, float volume) const {
  if (sound) sound(clip, volume);
}

void RewardPopupBase::SetOverlayTappable(bool on) { overlayTriggerImage_->raycastTarget = on; }

// ---- RewardClaimPopup: building ----

RewardClaimPopup* RewardClaimPopup::Create(ui::RectTransform& parent) {
  return CreatePopup<RewardClaimPopup>(parent, "RewardClaimPopup");
}

// Creates every fixed widget once, hidden; openings only fill, move and show them. The overlay
// comes first among the root's children, so the rest is built in front of it.
void RewardClaimPopup::Build() {
  auto& root = ui::Rt(*root_);
  auto* overlay = BuildTapOverlay([this] { ShowNextUnit(); }).object;
  LabelAt("TapToContinue", ui::Rt(*overlay), "Tap to continue", 40, {900, 60}, {0, -820});

  auto* showcase = ui::CreateUiObject("Showcase", &root);
  ui::Rt(*showcase).SetSizeDelta({1, 1});
  ui::Rt(*showcase).SetAnchoredPosition({0, 150});
  auto& sc = ui::Rt(*showcase);
  goldResourceCard_ = ResourceCard::Create(sc, "Gold");
  gemResourceCard_ = ResourceCard::Create(sc, "Gem");
  goldShow_.object = &goldResourceCard_->gameObject();
  gemShow_.object = &gemResourceCard_->gameObject();
  // Builder for the showcase items that are a plain picture with a name and an amount. Gold and
  // gems use a ResourceCard instead and only store its object, so their image, name and amount
  // pointers are not filled here.
  auto item = [&sc](const char* name, const char* label) {
    Showcase s;
    s.object = gui::parts::Box(name, sc, ResourceCard::kSize, 0, kTile);
    auto& rt = ui::Rt(*s.object);
    auto* picture = ui::CreateUiObject("Image", &rt);
    ui::Rt(*picture).SetSizeDelta({200, 200});
    ui::Rt(*picture).SetAnchoredPosition({0, 20});
    s.image = picture->AddComponent<ui::Image>();
    s.image->preserveAspect = true;
    s.image->raycastTarget = false;
    s.name = LabelAt("Name", rt, label, 32, {240, 50}, {0, 120});
    s.amount = LabelAt("Amount", rt, "", 44, {240, 60}, {0, -110});
    return s;
  };
  tokenShow_ = item("Token", "Pass Token");
  tokenShow_.image->SetSprite("SeasonPassToken");
  avatarShow_ = item("Avatar", "Avatar");
  emojiShow_ = item("Emoji", "Emoji");
  canonballShow_ = item("Cannonball", "Cannon Ball");
  softShow_ = item("SoftCurrency", "");
  hardShow_ = item("HardCurrency", "");
  for (size_t i = 0; i < collectionShow_.size(); ++i) collectionShow_[i] = item(("Collection" + std::to_string(i)).c_str(), "Collection");
  for (Showcase* s : {&goldShow_, &gemShow_, &tokenShow_, &avatarShow_, &emojiShow_, &canonballShow_, &softShow_,
                      &hardShow_, &collectionShow_[0], &collectionShow_[1], &collectionShow_[2]})
    s->object->SetActive(false);

  BuildCardReveal({0, 150});
  SetScale(vfxCardRewardUI_->gameObject(), 1);
  vfxCardRewardUI_->gameObject().SetActive(false);

  // The summary tiles wait under the layout holder until a row takes them.
  GameObject& holder = BuildCardRewardLayout();
  goldLayoutResourceCard_ = ResourceCard::Create(*cardRewardLayout_, "GoldTile");
  gemLayoutResourceCard_ = ResourceCard::Create(*cardRewardLayout_, "GemTile");
  auto entry = [this](const char* name) {
    Entry e;
    e.object = gui::parts::Box(name, *cardRewardLayout_, ResourceCard::kSize, 0, kTile);
    auto& rt = ui::Rt(*e.object);
    auto* picture = ui::CreateUiObject("Image", &rt);
    ui::Rt(*picture).SetSizeDelta({180, 180});
    ui::Rt(*picture).SetAnchoredPosition({0, 20});
    e.image = picture->AddComponent<ui::Image>();
    e.image->preserveAspect = true;
    e.image->raycastTarget = false;
    e.amount = LabelAt("Amount", rt, "", 40, {240, 60}, {0, -110});
    Sized(*e.object, ResourceCard::kSize);
    return e;
  };
  // One summary tile shared by emoji, token and avatar. Its own background is clear, so only the
  // sub-boxes switched on for this grant are seen. Its image field is the emoji's picture and its
  // amount field the token count; the avatar has a separate image.
  extras_.object = gui::parts::Box("ExtrasTile", *cardRewardLayout_, ResourceCard::kSize, 0, kClear);
  Sized(*extras_.object, ResourceCard::kSize);
  auto sub = [this](const char* name, float y) {
    auto* o = gui::parts::Box(name, ui::Rt(*extras_.object), {240, 140}, y, kTile);
    o->SetActive(false);
    return o;
  };
  // The sub-boxes are 140 high and centred at 75 and -75, which leaves a gap of 10 between the
  // upper and the lower one.
  emojiLayout_ = sub("Emoji", 75);
  extras_.image = ui::CreateUiObject("Image", &ui::Rt(*emojiLayout_))->AddComponent<ui::Image>();
  ui::Rt(extras_.image->gameObject()).SetSizeDelta({130, 130});
  tokenLayout_ = sub("Token", -75);
  extras_.amount = LabelAt("Amount", ui::Rt(*tokenLayout_), "", 40, {240, 60}, {0, 0});
  avatarLayout_ = sub("Avatar", 75);
  avatarLayoutImage_ = ui::CreateUiObject("Image", &ui::Rt(*avatarLayout_))->AddComponent<ui::Image>();
  ui::Rt(avatarLayoutImage_->gameObject()).SetSizeDelta({130, 130});
  canonballLayout_ = entry("CannonballTile");
  softLayout_ = entry("SoftCurrencyTile");
  hardLayout_ = entry("HardCurrencyTile");
  for (size_t i = 0; i < collectionLayout_.size(); ++i) collectionLayout_[i] = entry(("CollectionTile" + std::to_string(i)).c_str());
  for (auto* o : {&goldLayoutResourceCard_->gameObject(), &gemLayoutResourceCard_->gameObject(), extras_.object,
                  canonballLayout_.object, softLayout_.object, hardLayout_.object, collectionLayout_[0].object,
                  collectionLayout_[1].object, collectionLayout_[2].object})
    o->SetActive(false);
  holder.SetActive(false);

  auto* summary = ui::CreateUiObject("Summary", &root);
  summary_ = &ui::Rt(*summary);
  summary_->SetSizeDelta({1040, 1400});
  summary_->SetLocalScale({0.82f, 0.82f});
  // Rows are 460 high and 480 apart, so 20 remains between them before the summary's scale of
  // 0.82.
  summaryRows_ = {&RewardGridRow("FirstRow", *summary_, 480), &RewardGridRow("SecondRow", *summary_, 0), &RewardGridRow("ThirdRow", *summary_, -480)};

  claimAllScrollView_ = gui::parts::Box("ClaimAll", root, {1040, 1400}, 60, kClear);
  claimAllScrollView_->transform().SetLocalScale({0.78f, 0.78f, 1});
  claimAllScrollRect_ = claimAllScrollView_->AddComponent<ui::ScrollRect>();
  claimAllScrollRect_->horizontal = false;
  auto* viewport = ui::CreateUiObject("Viewport", &ui::Rt(*claimAllScrollView_));
  ui::Rt(*viewport).Stretch();
  // The mask takes its shape from this image; showMaskGraphic keeps the image itself from being
  // drawn.
  viewport->AddComponent<ui::Image>()->SetColor({1, 1, 1, 0.01f});
  viewport->AddComponent<ui::Mask>()->showMaskGraphic = false;
  auto* content = ui::CreateUiObject("Content", &ui::Rt(*viewport));
  claimAllContent_ = &ui::Rt(*content);
  // Anchored and pivoted at the top, so the content grows downwards as rows are added and the
  // first row stays in place.
  claimAllContent_->SetAnchors({0, 1}, {1, 1});
  claimAllContent_->SetPivot({0.5f, 1});
  claimAllContent_->SetSizeDelta({0, 0});
  auto* column = content->AddComponent<ui::VerticalLayoutGroup>();
  column->childControlWidth = column->childControlHeight = false;
  column->childAlignment = ui::TextAnchor::UpperCenter;
  column->spacing = 40;
  // Sets the content's height from its rows, which is what gives the scroll view its range.
  content->AddComponent<ui::ContentSizeFitter>()->verticalFit = ui::ContentSizeFitter::FitMode::PreferredSize;
  claimAllScrollRect_->content = claimAllContent_;
  claimAllScrollRect_->viewport = &ui::Rt(*viewport);
  claimAllScrollView_->SetActive(false);
  bottomGradient_ = gui::parts::Box("BottomGradient", root, {1080, 240}, -760, {0.02f, 0.03f, 0.08f, 0.8f});
  bottomGradient_->SetActive(false);
  continueButton_ = gui::parts::MakeButton("ContinueButton", root, "CONTINUE", -820, [this] { ClosePanel(); });
  continueButton_->gameObject().SetActive(false);
  // Has to come last: it covers only graphics that already exist. The overlay and the continue
  // button keep their taps because they carry a button.
  PassTapsThrough(*root_);
}

// Row i of the claim-all grid, created on demand and kept for later openings. New rows are
// inactive like any grid row.
ui::RectTransform& RewardClaimPopup::ClaimAllRow(size_t i) {
  while (rowPool_.size() <= i) {
    auto& row = RewardGridRow("Row" + std::to_string(rowPool_.size()), *claimAllContent_, 0);
    // The height allows for the scale of 1.12 that ShowClaimAll gives each tile; the two numbers
    // must change together.
    row.SetSizeDelta({1040, CardRewardUI::kSize.y * 1.12f});
    rowPool_.push_back(&row);
  }
  return *rowPool_[i];
}

// ---- setters ----

void RewardClaimPopup::SetGoldAmount(int32_t amount) {
  gold_ = amount;
  goldLayoutResourceCard_->SetAmountText(amount, true);
  goldResourceCard_->SetAmountText(amount, true);
  if (amount > 0) Queue(goldShow_.object);
}

void RewardClaimPopup::SetGemAmount(int32_t amount) {
  gem_ = amount;
  gemLayoutResourceCard_->SetAmountText(amount, false);
  gemResourceCard_->SetAmountText(amount, false);
  if (amount > 0) Queue(gemShow_.object);
}

void RewardClaimPopup::SetTokenAmount(int32_t amount) {
  token_ = amount;
  tokenShow_.amount->SetText(std::to_string(amount));
  // The extras tile's amount label belongs to the token, not to the emoji or avatar that share the
  // tile.
  extras_.amount->SetText(std::to_string(amount));
  if (amount > 0) Queue(tokenShow_.object);
}

void RewardClaimPopup::SetAvatarReward(int32_t id, const std::string& icon) {
  // The id doubles as the presence mark: the summary and the claim-all grid show the avatar only
  // for an id above 0.
  avatar_ = id;
  avatarShow_.image->SetSprite(icon);
  avatarLayoutImage_->SetSprite(icon);
  Queue(avatarShow_.object);
}

void RewardClaimPopup::SetEmojiSheet(const std::string& sprite) {
  // A non-empty sprite name is what marks the emoji as present; there is no separate flag.
  emojiIcon_ = sprite;
  emojiShow_.image->SetSprite(sprite);
  if (!sprite.empty()) Queue(emojiShow_.object);
}

void RewardClaimPopup::SetCanonballAmount(int32_t amount) {
  canonball_ = amount;
  canonballShow_.image->SetSprite("EventCurrencyCard");
  canonballLayout_.image->SetSprite("EventCurrencyCard");
  Queue(canonballShow_.object);
  // One ball shows no amount.
  for (ui::Text* t : {canonballShow_.amount, canonballLayout_.amount}) {
    t->gameObject().SetActive(amount >= 2);
    t->SetText(std::to_string(amount));
  }
}

void RewardClaimPopup::SetTLOSoftCurrencyAmount(int32_t amount, const std::string& name) {
  tloSoft_ = amount;
  Queue(softShow_.object);
  // Only the showcase item has a name label; the summary tile shows picture and amount alone.
  softShow_.name->SetText(name);
  for (ui::Text* t : {softShow_.amount, softLayout_.amount}) {
    // As with the cannonball, a single piece shows no number. The label is set active both ways,
    // because the widgets are reused and an earlier amount may have hidden it.
    t->gameObject().SetActive(amount >= 2);
    t->SetText(std::to_string(amount));
  }
}

void RewardClaimPopup::SetTLOHardCurrencyAmount(int32_t amount, const std::string& name) {
  tloHard_ = amount;
  Queue(hardShow_.object);
  hardShow_.name->SetText(name);
  for (ui::Text* t : {hardShow_.amount, hardLayout_.amount}) {
    t->gameObject().SetActive(amount >= 2);
    t->SetText(std::to_string(amount));
  }
}

void RewardClaimPopup::SetTLOCollectionAmount(int32_t amount, int32_t index) {
  // Tested while the index is still signed: after the cast to size_t, -1 would be a huge number
  // and index far outside the array.
  if (index < 0 || index >= static_cast<int32_t>(collectionShow_.size())) {
    platform::log::Warn("reward popup: collection slot {} is not 0..2; skipped", index);
    return;
  }
  const auto i = static_cast<size_t>(index);
  if (amount > 0) Queue(collectionShow_[i].object);
  const std::string text = fmt::format("<size=60>x</size>{}", amount);
  collectionShow_[i].amount->SetText(text);
  collectionLayout_[i].amount->SetText(text);
}

// ---- opening and the reveal ----

void RewardClaimPopup::Initialize(std::vector<core::UnitCardSO> unitRewards, std::vector<core::HeroCardSO> heroRewards,
                                  std::vector<int32_t> unitRewardCounts, std::vector<int32_t> heroRewardCounts,
                                  bool isShopItem, bool claimAllMode, [[maybe_unused]] bool isSeasonPassItem) {
  isShopPurchase_ = isShopItem;
  unitCardSOs_ = std::move(unitRewards);
  heroCardSOs_ = std::move(heroRewards);
  unitCounts_ = std::move(unitRewardCounts);
  heroCounts_ = std::move(heroRewardCounts);
  // Makes the counts match the cards, since both are read with the same index: 3 cards with counts
  // {5, 2} become {5, 2, 0}, and surplus counts are dropped.
  unitCounts_.resize(unitCardSOs_.size(), 0);
  heroCounts_.resize(heroCardSOs_.size(), 0);
  root_->SetActive(true);
  root_->transform().SetAsLastSibling();
  // The queues point into unitCardSOs_ and heroCardSOs_, so those vectors must not be changed
  // while cards are still waiting. They are filled only after the moves above for the same reason.
  for (size_t i = 0; i < unitCardSOs_.size(); ++i) unitQueue_.emplace_back(&unitCardSOs_[i], unitCounts_[i]);
  for (size_t i = 0; i < heroCardSOs_.size(); ++i) heroQueue_.emplace_back(&heroCardSOs_[i], heroCounts_[i]);
  // Counts every step of the reveal: gold and two units make 3. ShowNextUnit uses it to tell
  // whether a summary is worth showing.
  totalCount_ = static_cast<int32_t>(showcaseQueue_.size() + unitCardSOs_.size() + heroCardSOs_.size());
  if (claimAllMode) {
    ShowClaimAll();
    // No tap may start the one-by-one reveal here, although its queues are filled. The continue
    // button closes the popup, and ClosePanel empties the queues.
    SetOverlayTappable(false);
    return;
  }
  ShowNextUnit();
}

// Advances the reveal by one step. For gold and one unit, Initialize shows the gold, the first tap
// the unit, the second the summary, and the third closes. For a single reward the first tap closes
// at once, since a summary would only repeat it.
void RewardClaimPopup::ShowNextUnit() {
  if (!showcaseQueue_.empty()) {
    if (lastShownCard_) lastShownCard_->SetActive(false);
    if (!isShopPurchase_) Sound("collect_card_gold_short", 0.4f);
    GameObject* next = showcaseQueue_.front();
    showcaseQueue_.pop_front();
    next->SetActive(true);
    PopIn(*next, false);
    lastShownCard_ = next;
    return;
  }
  if (lastShownCard_) lastShownCard_->SetActive(false);
  lastShownCard_ = nullptr;
  // The previous card's effects are stopped whichever branch follows. PopIn starts the glow again
  // once the next large card has reached its full size.
  auto& card = *vfxCardRewardUI_;
  card.gameObject().SetActive(true);
  card.StopCurrentParticleSystem();
  card.SetFireFlyEffectActive(false);
  card.SetRarityFXActive(false);
  if (unitQueue_.empty() && heroQueue_.empty()) {
    // Both queues are empty: either the only reward has been seen or the summary is already up,
    // and the popup closes; otherwise the summary is next.
    if (totalCount_ == 1 || allCardsShown_) {
      // Reset before ClosePanel, because that runs NextPopup, which may open this popup again.
      // Resetting afterwards would wipe the new opening's count.
      totalCount_ = 0;
      allCardsShown_ = false;
      tloCollectionDisplayCounter_ = 0;
      ClosePanel();
    } else {
      ShowAllCards();
      allCardsShown_ = true;
    }
    return;
  }
  if (!isShopPurchase_) Sound("collect_reward_card_generic", 0);
  if (!unitQueue_.empty()) {
    // Copies the pointer and count out of the queue, so they stay valid after pop_front removes
    // the entry. Units go before heroes.
    auto [unit, count] = unitQueue_.front();
    unitQueue_.pop_front();
    card.SetCardRewardUI(*unit, count, true, true, false, false);
  } else {
    auto [hero, count] = heroQueue_.front();
    heroQueue_.pop_front();
    card.SetCardRewardUI(*hero, count, true, true, false, false);
  }
  card.SetNameTextsActive(true);
  PopIn(card.gameObject(), true);
}

// Grows an item from 5 % to cardScaleMultiplier. Tapping is allowed again at the end, and a large
// card then also gets its effects.
void RewardClaimPopup::PopIn(GameObject& object, bool largeCard) {
  // The large card cannot be skipped while it grows; showcase items can.
  if (largeCard) SetOverlayTappable(false);
  auto& rt = ui::Rt(object);
  rt.SetLocalScale({0.05f, 0.05f});
  const float to = cardScaleMultiplier;
  tweens_.push_back(ui::TweenScale(rt, {to, to}, kRevealSeconds).SetTarget(this).OnComplete(
      [this, alive = alive_, &rt, largeCard] {
        if (!*alive) return;
        rt.SetLocalRotation(0);
        SetOverlayTappable(true);
        if (largeCard) {
          vfxCardRewardUI_->SetFireFlyEffectActive(true);
          vfxCardRewardUI_->SetRarityFXActive(true);
        }
      }));
  // Keeps only the 16 latest handles, so a long reveal does not grow the list.
  if (tweens_.size() > 16) tweens_.erase(tweens_.begin());
}

// ---- summary and claim-all ----

void RewardClaimPopup::ShowAllCards() {
  cardRewardLayout_->gameObject().SetActive(true);
  vfxCardRewardUI_->gameObject().SetActive(false);
  goldLayoutResourceCard_->gameObject().SetActive(gold_ > 0);
  gemLayoutResourceCard_->gameObject().SetActive(gem_ > 0);
  tokenLayout_->SetActive(token_ > 0);
  emojiLayout_->SetActive(!emojiIcon_.empty());
  if (!emojiIcon_.empty()) extras_.image->SetSprite(emojiIcon_);
  avatarLayout_->SetActive(avatar_ > 0);
  canonballLayout_.object->SetActive(canonball_ > 0);
  softLayout_.object->SetActive(tloSoft_ > 0);
  hardLayout_.object->SetActive(tloHard_ > 0);

  int32_t n = 0;
  auto add = [this, &n](bool present, GameObject* element) {
    if (!present) return;
    layoutElements_.push_back(element);
    ++n;
  };
  add(gold_ > 0, &goldLayoutResourceCard_->gameObject());
  add(gem_ > 0, &gemLayoutResourceCard_->gameObject());
  // Token and avatar stand in the emoji's entry and list it again.
  add(!emojiIcon_.empty(), extras_.object);
  add(token_ > 0, extras_.object);
  add(avatar_ > 0, extras_.object);
  add(canonball_ > 0, canonballLayout_.object);
  add(tloSoft_ > 0, softLayout_.object);
  add(tloHard_ > 0, hardLayout_.object);
  for (size_t i = 0; i < collectionLayout_.size(); ++i) {
    if (collectionItems_[i] <= 0) continue;
    collectionLayout_[i].object->SetActive(true);
    add(true, collectionLayout_[i].object);
  }
  // Always shown, even before any entry is placed, because summaryShown reads this row.
  summaryRows_[0]->gameObject().SetActive(true);
  // The pool may hold more tiles than this grant has cards; leftovers stay hidden and PlaceInRow
  // shows the ones in use.
  for (auto* tile : cardRewards_) tile->gameObject().SetActive(false);
  AddCardTiles();
  // AddCardTiles appends to layoutElements_ without touching n, so the cards are added to the
  // count here.
  SetCardLayout(n + static_cast<int32_t>(unitCardSOs_.size() + heroCardSOs_.size()));
}

// Moves an entry from the holder into a row. ignoreLayout has to be cleared, as ClosePanel sets it
// and the row would otherwise leave the tile out. The scale is set each time because a returned
// tile carries a different one.
void RewardClaimPopup::PlaceInRow(GameObject& entry, ui::RectTransform& row, float scale) {
  ui::Rt(entry).SetParent(&row, false);
  if (auto* element = entry.GetComponent<ui::LayoutElement>()) element->ignoreLayout = false;
  entry.SetActive(true);
  SetScale(entry, scale);
}

void RewardClaimPopup::SetCardLayout(int32_t cardAmount) {
  const auto sizes = SummaryRowSizes(cardAmount);
  size_t at = 0;
  for (size_t row = 0; row < summaryRows_.size(); ++row) {
    // The second test stops at the end of the list, should the row sizes ask for more entries than
    // were gathered. Rows that get nothing stay inactive.
    for (int32_t k = 0; k < sizes[row] && at < layoutElements_.size(); ++k)
      PlaceInRow(*layoutElements_[at++], *summaryRows_[row], 1);
    if (sizes[row] > 0) summaryRows_[row]->gameObject().SetActive(true);
  }
}

// Fills the scrolling grid: units first, then heroes from a fresh row, then gold, gems and the
// extras tile. A token or avatar without gold, gems or an emoji does not start a row of its own
// but follows the last tile.
void RewardClaimPopup::ShowClaimAll() {
  claimAllScrollView_->SetActive(true);
  bottomGradient_->SetActive(true);
  cardRewardLayout_->gameObject().SetActive(true);
  vfxCardRewardUI_->gameObject().SetActive(false);
  size_t row = 0;
  ClaimAllRow(0).gameObject().SetActive(true);
  auto place = [this, &row](GameObject& entry) {
    // The row's child count says whether it is full, so reused rows must be empty at the start;
    // ClosePanel moves their tiles out.
    if (ClaimAllRow(row).gameObject().transform().childCount() >= kClaimAllRow) {
      ++row;
      ClaimAllRow(row).gameObject().SetActive(true);
    }
    PlaceInRow(entry, ClaimAllRow(row), 1.12f);
    // Recorded for the staggered growth below and so that ClosePanel can return the tile to the
    // holder.
    layoutElements_.push_back(&entry);
  };
  auto newRow = [this, &row] {
    // A row that is still empty is used as it is, so a grant without units does not leave a blank
    // first row.
    if (ClaimAllRow(row).gameObject().transform().childCount() == 0) return;
    ++row;
    ClaimAllRow(row).gameObject().SetActive(true);
  };
  for (size_t i = 0; i < unitCardSOs_.size(); ++i) {
    auto& tile = CardTile(i);
    tile.SetCardRewardUI(unitCardSOs_[i], unitCounts_[i], true, false, false);
    tile.SetNameTextsActive(false);
    place(tile.gameObject());
  }
  if (!heroCardSOs_.empty()) newRow();
  for (size_t i = 0; i < heroCardSOs_.size(); ++i) {
    auto& tile = CardTile(unitCardSOs_.size() + i);
    tile.SetCardRewardUI(heroCardSOs_[i], heroCounts_[i], true, false, false);
    tile.SetNameTextsActive(false);
    place(tile.gameObject());
  }
  const bool emoji = !emojiIcon_.empty();
  if (gold_ > 0 || gem_ > 0 || emoji) newRow();
  if (gold_ > 0) place(goldLayoutResourceCard_->gameObject());
  if (gem_ > 0) place(gemLayoutResourceCard_->gameObject());
  if (emoji || token_ > 0 || avatar_ > 0) {
    emojiLayout_->SetActive(emoji);
    if (emoji) extras_.image->SetSprite(emojiIcon_);
    tokenLayout_->SetActive(token_ > 0);
    avatarLayout_->SetActive(avatar_ > 0);
    place(*extras_.object);
  }
  // Each entry grows in turn, 0.1 s after the one before.
  for (size_t k = 0; k < layoutElements_.size(); ++k) {
    auto& rt = ui::Rt(*layoutElements_[k]);
    // The scale given by PlaceInRow is the target, so it is read before being set to 0. The third
    // entry, k = 2, starts after 0.2 s.
    const Vector2 scale = rt.localScale();
    rt.SetLocalScale({0, 0});
    tweens_.push_back(ui::TweenScale(rt, scale, kRevealSeconds)
                          .SetEase(tw::Ease::InCubic)
                          .SetDelay(kStaggerSeconds * static_cast<float>(k))
                          .SetTarget(this));
  }
  continueButton_->gameObject().SetActive(true);
}

// ---- closing ----

void RewardClaimPopup::ClosePanel() {
  // These values decide what the next summary lists, and the setters run only for rewards in the
  // grant, so leftovers would show up again.
  emojiIcon_.clear();
  gold_ = gem_ = token_ = avatar_ = canonball_ = tloSoft_ = tloHard_ = 0;
  claimAllScrollView_->SetActive(false);
  // Scrolls back to the top, where 1 is the upper end.
  claimAllScrollRect_->SetNormalizedPosition({0, 1});
  bottomGradient_->SetActive(false);
  for (auto* row : summaryRows_) row->gameObject().SetActive(false);
  vfxCardRewardUI_->gameObject().SetActive(false);
  for (const Showcase* s : {&goldShow_, &gemShow_, &tokenShow_, &avatarShow_, &emojiShow_, &canonballShow_, &softShow_,
                            &hardShow_, &collectionShow_[0], &collectionShow_[1], &collectionShow_[2]})
    s->object->SetActive(false);
  // The collection tiles are absent from this list; they become visible only through
  // layoutElements_, whose loop below hides them.
  for (auto* o : {&goldLayoutResourceCard_->gameObject(), &gemLayoutResourceCard_->gameObject(), extras_.object,
                  canonballLayout_.object, softLayout_.object, hardLayout_.object})
    o->SetActive(false);
  SetOverlayTappable(true);
  continueButton_->gameObject().SetActive(false);
  for (auto* row : rowPool_) row->gameObject().SetActive(false);
  // Must come before the entries are rescaled: a tween still running would overwrite the scale set
  // below.
  runtime().tweens().KillTarget(this);
  tweens_.clear();
  // Returns each borrowed tile to the holder. An entry may be listed more than once; repeating
  // these steps on it changes nothing.
  for (GameObject* entry : layoutElements_) {
    entry->SetActive(false);
    if (auto* element = entry->GetComponent<ui::LayoutElement>()) element->ignoreLayout = true;
    ui::Rt(*entry).SetParent(cardRewardLayout_, false);
    SetScale(*entry, 1.3f);
  }
  layoutElements_.clear();
  root_->SetActive(false);
  showcaseQueue_.clear();
  unitQueue_.clear();
  heroQueue_.clear();
  lastShownCard_ = nullptr;
  cardRewardLayout_->gameObject().SetActive(false);
  // Runs last, when queues, tiles and amounts are cleared, so the action can fill and open this
  // same popup again.
  if (NextPopup) {
    // The action may replace itself (the next grant's chain).
    auto next = NextPopup;
    next();
  }
}

// ---- what shows ----

bool RewardClaimPopup::open() const { return root_->activeSelf(); }

// The object name of the visible showcase item, such as "Gold" or "Token". It is empty while the
// large card or a list is up; ShowNextUnit hides one item before it shows the next.
std::string RewardClaimPopup::shownShowcase() const {
  for (const Showcase* s : {&goldShow_, &gemShow_, &tokenShow_, &avatarShow_, &emojiShow_, &canonballShow_, &softShow_,
                            &hardShow_, &collectionShow_[0], &collectionShow_[1], &collectionShow_[2]})
    if (s->object->activeSelf()) return s->object->name;
  return {};
}

bool RewardClaimPopup::largeCardShown() const { return vfxCardRewardUI_->gameObject().activeSelf(); }

// Claim-all uses its own rows, so this stays false there.
bool RewardClaimPopup::summaryShown() const { return summaryRows_[0]->gameObject().activeSelf(); }

bool RewardClaimPopup::overlayTappable() const { return overlayTriggerImage_->raycastTarget; }

// Object names of the tiles on screen, row by row from the top, taken from whichever list is open.
// Hidden rows are skipped, so the result is empty during the one-by-one reveal.
std::vector<std::vector<std::string>> RewardClaimPopup::rows() const {
  std::vector<std::vector<std::string>> out;
  auto read = [&out](const ui::RectTransform& row) {
    if (!row.gameObject().activeSelf()) return;
    std::vector<std::string> names;
    const auto& t = row.gameObject().transform();
    for (int i = 0; i < t.childCount(); ++i) names.push_back(t.GetChild(i)->gameObject().name);
    out.push_back(std::move(names));
  };
  if (claimAllScrollView_->activeSelf()) {
    for (auto* row : rowPool_) read(*row);
  } else {
    for (auto* row : summaryRows_) read(*row);
  }
  return out;
}

}  // namespace menu::economy
