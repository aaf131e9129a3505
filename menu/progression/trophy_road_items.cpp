/*
 * Builds the trophy road from engine objects: a vertical stack of reward rows and arena blocks,
 * each with a progress bar, plus the menu's trophy button. The manager decides what happens; the
 * panel creates the items, stacks them upwards and hands taps back to the manager. An item starts
 * with its optional parts hidden, and one of its Instantiate methods then fills it and draws its
 * bar from the user's trophies. Placing, centring and shrinking share one running road height, so
 * items must be created from the lowest trophies up, and an arena block filled before the next
 * item is placed.
 */
#include "menu/progression/trophy_road_items.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "backend/lobby/arena_manager.h"
#include "backend/lobby/resource_manager.h"
#include "battle/screen/battle_art.h"
#include "client/connection_manager.h"
#include "platform/base/log.h"
#include "gui/screen_parts.h"
#include "core/assets/localization.h"
#include "core/enums.h"
#include "core/user.h"
#include "menu/economy/card_reward_ui.h"
#include "menu/economy/card_pick_popups.h"
#include "menu/economy/chest_info_popup.h"
#include "menu/shell/ui_manager.h"
#include "meta/economy/menu_economy.h"
#include "platform/base/log.h"
#include "platform/engine/ref.h"
#include "platform/ui/canvas.h"
#include "platform/ui/widgets.h"
#include "platform/engine/runtime.h"
#include "platform/tween/runner.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tweens.h"

namespace menu::progression {

using menu::economy::CardRewardUI;
using menu::economy::ChestInfoPopup;
using menu::economy::PickOneOfTwoPopup;
using menu::economy::RarityName;
using menu::shell::UIManager;

namespace ui = platform::ui;
namespace tw = platform::tween;
using platform::Color;
using platform::Vector2;
using platform::engine::GameObject;
using core::TrophyRewardType;
using namespace gui::parts;

namespace {

// Besides sizing the bar, this is the base for the labels beside it: the trophy marker sits at x =
// 28 + 60 = 88 and the milestone number at x = 28 + 50 = 78.
constexpr float kBarWidth = 28;
// A single plate's centre in the item, and the distance between a pair's centres.
constexpr float kSingleSlotX = 60, kSlotPitch = 370;
constexpr Color kItem{0.22f, 0.30f, 0.52f, 1}, kArena{0.30f, 0.20f, 0.46f, 1}, kSlot{0.12f, 0.16f, 0.30f, 1};
// kHighest is translucent and belongs to the layer created before the solid kFill, so where the
// current trophies are below the record the paler stretch above the fill still shows.
constexpr Color kTick{0.25f, 0.85f, 0.35f, 1}, kHighest{0.95f, 0.80f, 0.25f, 0.55f}, kFill{0.98f, 0.70f, 0.15f, 1};

// Reads as 0 while no user is loaded, so the bars can be drawn before then; nothing is cached, so
// a later call sees the new count.
int32_t Trophies() {
  const auto* user = core::User::Instance();
  return user ? user->Trophy : 0;
}
int32_t HighestTrophies() {
  const auto* user = core::User::Instance();
  return user ? user->HighestTrophy : 0;
}

// Rich text: for 25 cards the label shows a small "x" at size 36 followed by "25" at size 44. The
// result must reach the label as it is; passing it through NoParse, as the names are, would print
// the tags.
std::string CardAmount(int32_t amount) {
  return "<size=36>x</size><size=44>" + std::to_string(amount) + "</size>";
}

// The name a card id shows: the lobby's localised name, looked up as the
// kind expected first, then as the other (a pick level's card type is not
// always the kind's); an id the lobby does not hold is logged and shows as
// the kind's word.
std::string CardName(const std::string& id, bool hero) {
  // With hero true the loop tries the hero list, then the unit list; with hero false the reverse.
  // An index that finds nothing yields a null card, which moves the loop on to the other kind.
  // Without a lobby the loop is skipped and the warning below is logged as well.
  if (auto* hub = backend::lobby::ResourceManager::Instance()) {
    for (const bool asHero : {hero, !hero}) {
      if (asHero) {
        if (const auto* card = hub->HeroCard(hub->GetHeroIndex(id)))
          return !card->localized_name.empty() ? card->localized_name : card->Name;
      } else if (const auto* card = hub->UnitCard(hub->GetUnitIndex(id))) {
        // The localised name wins; the plain Name stands in when a card has no localisation, so a
        // card that was found does not fall through to the warning.
        return !card->localized_name.empty() ? card->localized_name : card->Name;
      }
    }
  }
  platform::log::Warn("trophy road: the card '{}' is not in the lobby; its level shows no name", id);
  return hero ? "HERO" : "UNIT";
}

// A chest's name: the lobby's; an unknown id is logged and shows as "CHEST".
std::string ChestName(const std::string& id) {
  // HasChest guards GetChestById, so the lookup happens just for ids the lobby holds. A known
  // chest with an empty name, and an empty id, both end at "CHEST" without a log line; the warning
  // is kept for a non-empty id that could not be resolved.
  if (const auto* hub = backend::lobby::ResourceManager::Instance(); hub && hub->HasChest(id)) {
    const std::string& name = hub->GetChestById(id).Name;
    if (!name.empty()) return name;
  } else if (!id.empty()) {
    platform::log::Warn("trophy road: the chest '{}' is not in the lobby; its level shows no name", id);
  }
  return "CHEST";
}

}  // namespace

// ---- the bar ----

TrophyRoadBar::TrophyRoadBar(ui::RectTransform& item) {
  // Anchored to the item's left edge from bottom to top with a height delta of 0, so the bar
  // follows the item's height, also when an arena block shrinks later. The two fills work
  // differently: the highest one by an image fill amount of 0 to 1, the regular one by moving its
  // top edge.
  auto* root = ui::CreateUiObject("SideBar", &item);
  auto& rt = ui::Rt(*root);
  rt.SetAnchors({0, 0}, {0, 1});
  rt.SetPivot({0, 0.5f});
  rt.SetSizeDelta({kBarWidth, 0});
  rt.SetAnchoredPosition({8, 0});
  root->AddComponent<ui::Image>()->SetColor({0.05f, 0.06f, 0.12f, 1});
  auto* highest = ui::CreateUiObject("HighestFill", &rt);
  ui::Rt(*highest).Stretch();
  highest_ = highest->AddComponent<ui::Image>();
  highest_->type = ui::Image::Type::Filled;
  highest_->fillMethod = ui::Image::FillMethod::Vertical;
  highest_->SetColor(kHighest);
  highest_->SetFillAmount(0);
  auto* fill = ui::CreateUiObject("Fill", &rt);
  fill_ = &ui::Rt(*fill);
  fill_->Stretch();
  fill->AddComponent<ui::Image>()->SetColor(kFill);
  // The marker is anchored to the bar's top-left corner because the fill's top offset is also
  // measured from the top; the same number then places both.
  marker_ = Box("CurrentTrophy", rt, {120, 44}, 0, {0.9f, 0.3f, 0.2f, 1});
  ui::Rt(*marker_).SetAnchors({0, 1}, {0, 1});
  ui::Rt(*marker_).SetAnchoredPosition({kBarWidth + 60, 0});
  markerText_ = Label("Text", ui::Rt(*marker_), "", 28, {120, 44});
  marker_->SetActive(false);
  milestone_ = Label("Milestone", rt, "", 30, {120, 44});
  ui::Rt(milestone_->gameObject()).SetAnchoredPosition({kBarWidth + 50, 0});
}

float TrophyRoadBar::highestFill() const { return highest_->fillAmount(); }
bool TrophyRoadBar::fillShown() const { return fill_->gameObject().activeSelf(); }
bool TrophyRoadBar::markerShown() const { return marker_->activeSelf(); }
std::string TrophyRoadBar::markerText() const { return markerText_->text(); }
std::string TrophyRoadBar::milestoneText() const { return milestone_->text(); }

// `top` is the distance from the bar's top edge: 0 is a full bar, negative values lower the edge.
// The copy in fillTop_ is what the marker and the animations read, so the fill's edge should be
// moved through here and not directly.
void TrophyRoadBar::SetFillTop(float top) {
  fillTop_ = top;
  fill_->SetOffsetMax({0, top});
}

// Call after SetFillTop: the position comes from fillTop_, and an earlier call would leave the
// marker at the previous edge.
void TrophyRoadBar::ShowMarker(int32_t trophies) {
  marker_->SetActive(true);
  markerText_->SetText(std::to_string(trophies));
  // The marker rides the fill's top edge.
  ui::Rt(*marker_).SetAnchoredPosition({kBarWidth + 60, fillTop_});
}

// Puts a computed fill on screen. The marker is hidden first and comes back just for a partial
// fill, so it appears on the bar whose range holds the player's trophies and not on full or empty
// ones. When highestChanged is false the highest fill keeps its earlier amount.
void TrophyRoadBar::Apply(const meta::progression::TrophyBarFill& f, int32_t trophies) {
  if (f.highestChanged) highest_->SetFillAmount(f.highest);
  marker_->SetActive(false);
  using Regular = meta::progression::TrophyBarFill::Regular;
  fill_->gameObject().SetActive(f.regular != Regular::Hidden);
  if (f.regular == Regular::Full) SetFillTop(0);
  if (f.regular == Regular::Partial) {
    SetFillTop(f.topOffset);
    ShowMarker(trophies);
  }
}

// T is the milestone's trophy count, P the height the fill is measured in and R the milestone's
// range. P and R are kept because the two animations below work from them, so this has to run
// before either animation is asked for.
void TrophyRoadBar::InitializeTrophyBar(int32_t T, float P, int32_t R) {
  milestone_->SetText(std::to_string(T));
  parentSizeDelta = P;
  _milestoneRange = R;
  Apply(meta::progression::TrophyBarFor(T, P, R, Trophies(), HighestTrophies()), Trophies());
}

// The bar of the milestone at 0 trophies, which takes no range. Unlike InitializeTrophyBar it
// stores neither the height nor a range for later animations.
void TrophyRoadBar::InitializeFirstArena(int32_t T, float P) {
  milestone_->SetText(std::to_string(T));
  Apply(meta::progression::FirstArenaBarFor(T, P, Trophies(), HighestTrophies()), Trophies());
}

// Empties both fills so the following animations can grow them from nothing. With a bar 280 high
// and the fill's top at -100, the fill is 180 high; -100 - 180 = -280 puts its top on the bar's
// bottom edge. Repeating the call changes nothing, as the height is then 0.
void TrophyRoadBar::ResetHighestFill() {
  highest_->SetFillAmount(0);
  // Lowering the top edge by the fill's own height empties it.
  SetFillTop(fillTop_ - fill_->rect().height);
}

// Empties the regular fill and returns the tween that raises it to the current trophies. The
// milestone owns the span from T - h to T + h. With T = 100, h = 20, P = 300, an emptied top of
// -280 and 110 trophies, the target is -280 + 300 * 30 / 40 = -55. Trophies above the span go to
// 0, the full bar; trophies at or below its start leave the bar empty and take no time.
tw::Tween TrophyRoadBar::CreateTrophyBarAnimation(int32_t T, float duration) {
  SetFillTop(fillTop_ - fill_->rect().height);
  const int32_t h = meta::progression::TrophyBarHalfWidth(_milestoneRange), lo = T - h, hi = T + h, C = Trophies();
  const float P = parentSizeDelta, from = fillTop_;
  float to = from;
  // The division by 2h cannot meet a zero: with h = 0 both ends equal T, and no count lies above
  // one and at or below the other.
  if (C > hi) to = 0;
  else if (lo < C && C <= hi) to = from + P * static_cast<float>(C - lo) / static_cast<float>(2 * h);
  else duration = 0;
  // Apply may have hidden the fill when the bar was first drawn; without this the tween would move
  // an invisible object.
  if (C > lo) fill_->gameObject().SetActive(true);
  // Each step goes through SetFillTop so that fillTop_ stays in line with the picture. The lambda
  // holds this bar by pointer, so the bar has to outlive the tween.
  return tw::TweenRunner::Current().Value<float>(from, to, duration, [this](float v) { SetFillTop(v); })
      .SetTarget(fill_);
}

// The counterpart for the record: starts at 0 and grows to the share HighestFillTarget gives for
// the highest trophies, using the range InitializeTrophyBar stored.
tw::Tween TrophyRoadBar::CreateHighestFillAnimation(int32_t T, float duration) {
  highest_->SetFillAmount(0);
  return ui::TweenFill(*highest_, meta::progression::HighestFillTarget(T, _milestoneRange, HighestTrophies()), duration);
}

// ---- the reward item ----

TrophyRewardParent::TrophyRewardParent(ui::RectTransform& content, int32_t trophyCount) {
  // The plate is 20 lower than the row's kHeight, which leaves a gap between neighbouring rows;
  // Common adds the 20 back when it measures the bar. Slots, ticks, island and the "or" are
  // created hidden here, and the Instantiate methods turn on what the reward needs.
  auto* item = Box("Reward" + std::to_string(trophyCount), content, {900, kHeight - 20}, 0, kItem);
  root_ = &ui::Rt(*item);
  background_ = item->GetComponent<ui::Image>();
  button_ = item->AddComponent<ui::Button>();
  // The arena's island at the item's far end, under the slots.
  island_ = Picture("Island", *root_, {150, 150}, {365, 0});
  island_->gameObject().SetActive(false);
  auto* layout = ui::CreateUiObject("Slots", root_);
  // Makes one hidden reward plate with its picture, name and amount. The picture takes no
  // raycasts, so a tap on it reaches the plate's button or, when the plate lets taps through, the
  // item's button.
  auto makeSlot = [&](const char* name, float x) {
    Slot s;
    s.parent = Box(name, ui::Rt(*layout), {300, 200}, 0, kSlot);
    ui::Rt(*s.parent).SetAnchoredPosition({x, 0});
    s.background = s.parent->GetComponent<ui::Image>();
    s.button = s.parent->AddComponent<ui::Button>();
    auto* picture = ui::CreateUiObject("Picture", &ui::Rt(*s.parent));
    ui::Rt(*picture).SetSizeDelta({110, 110});
    ui::Rt(*picture).SetAnchoredPosition({0, 10});
    s.picture = picture->AddComponent<ui::Image>();
    s.picture->raycastTarget = false;
    s.picture->preserveAspect = true;
    picture->SetActive(false);
    s.name = Label("Name", ui::Rt(*s.parent), "", 28, {290, 40}, 78);
    s.amount = Label("Amount", ui::Rt(*s.parent), "", 38, {290, 50}, -70);
    s.parent->SetActive(false);
    return s;
  };
  // Starting places: x = 60 for the first plate and 60 + 370 = 430 for the second. A lone reward
  // uses the first as it stands; pairs are moved by PlaceTwoSlots.
  one_ = makeSlot("SlotOne", kSingleSlotX);
  two_ = makeSlot("SlotTwo", kSingleSlotX + kSlotPitch);
  // Between a pick's two cards.
  or_ = Label("Or", *root_, "or", 38, {70, 50}, 0);
  ui::Rt(or_->gameObject()).SetAnchoredPosition({kSingleSlotX, 0});
  or_->gameObject().SetActive(false);
  // The ticks are children of their plates, so a tick switched on for a hidden second plate is not
  // seen. ClaimedState relies on this.
  tickOne_ = Box("TickOne", ui::Rt(*one_.parent), {56, 56}, 70, kTick);
  ui::Rt(*tickOne_).SetAnchoredPosition({120, 70});
  tickTwo_ = Box("TickTwo", ui::Rt(*two_.parent), {56, 56}, 70, kTick);
  ui::Rt(*tickTwo_).SetAnchoredPosition({120, 70});
  tickOne_->SetActive(false);
  tickTwo_->SetActive(false);
  valuable_ = Box("Valuable", ui::Rt(*one_.parent), {300, 8}, -96, {1, 0.85f, 0.2f, 1});
  valuable_->SetActive(false);
  bar_ = std::make_unique<TrophyRoadBar>(*root_);
}

// The pair's centres are 60 - 185 = -125 and 60 + 185 = 245. Plates 300 wide then leave a gap from
// 25 to 95, exactly the 70 that the "or" label centred at 60 takes up.
void TrophyRewardParent::PlaceTwoSlots() {
  // Two plates of one size on one line, either side of the single plate's place.
  for (auto [slot, x] : {std::pair{&one_, kSingleSlotX - kSlotPitch / 2}, std::pair{&two_, kSingleSlotX + kSlotPitch / 2}}) {
    slot->parent->SetActive(true);
    ui::Rt(*slot->parent).SetAnchoredPosition({x, 0});
  }
}

bool TrophyRewardParent::tickOneShown() const { return tickOne_->activeSelf(); }

std::string TrophyRewardParent::slotName(int slot) const { return (slot == 0 ? one_ : two_).name->text(); }
// An empty string means that no picture shows, even if the hidden image still holds an earlier
// sprite.
std::string TrophyRewardParent::slotPicture(int slot) const {
  const Slot& s = slot == 0 ? one_ : two_;
  return s.picture->gameObject().activeSelf() ? s.picture->sprite() : std::string();
}

// Hides the image when there is no art for the id, instead of leaving an empty image on the plate.
void TrophyRewardParent::ShowPicture(Slot& slot, const std::string& contentId) {
  // The atlas holds the art under the content id (its group's picture for an id it lacks).
  const std::string sprite = battle::screen::ArtSprite(contentId);
  slot.picture->gameObject().SetActive(!sprite.empty());
  if (!sprite.empty()) slot.picture->SetSprite(sprite);
}

// The name comes from lobby data, so NoParse keeps tag-like characters in it from being read as
// markup. `hero` is the expected kind; CardName also tries the other one.
void TrophyRewardParent::ShowCard(Slot& slot, const std::string& id, bool hero) {
  slot.name->SetText(ui::NoParse(CardName(id, hero)));
  ShowPicture(slot, id);
}
bool TrophyRewardParent::tickTwoShown() const { return tickTwo_->activeSelf(); }

void TrophyRewardParent::SingleItemClaim() { tickOne_->SetActive(true); }

// The part every reward kind shares, run once the plates are filled. An unreached level turns gray
// and cannot be tapped, whatever isClaimed says; a claimed one shows its ticks; just a reached and
// unclaimed one receives the claim action, which is dropped in the other two cases.
void TrophyRewardParent::Common(bool isClaimed, int32_t trophyCount, bool reached, Action claim, int32_t range,
                                bool twoSlots) {
  if (!reached) {
    gray_ = true;
    button_->SetInteractable(false);
    background_->SetColor(grayColor);
    one_.background->SetColor(grayColor);
    if (twoSlots) two_.background->SetColor(grayColor);
  } else if (isClaimed) {
    SingleItemClaim();
    if (twoSlots) tickTwo_->SetActive(true);
  } else {
    // The listener is added, not replaced, so filling the same item twice would run the claim
    // twice for one tap.
    button_->onClick.AddListener(std::move(claim));
    // The slots let the tap through to the item's button.
    one_.background->raycastTarget = false;
    one_.button->SetInteractable(false);
    if (twoSlots) {
      two_.background->raycastTarget = false;
      two_.button->SetInteractable(false);
    }
  }
  // The fill is measured over the whole row, gap included: the plate is kHeight - 20 high, and
  // adding 20 gives kHeight again.
  bar_->InitializeTrophyBar(trophyCount, root_->rect().height + 20, range);
}

// Gold or gems on a single plate. A type other than Gold is treated as gems, so the caller has to
// choose this method by type.
void TrophyRewardParent::InstantiateCurrencyReward(const core::TrophyReward& reward, bool isClaimed, int32_t trophyCount,
                                                   bool reached, Action claim, int32_t range) {
  const bool gold = reward.TrophyRewardType == core::TrophyRewardType::Gold;
  one_.parent->SetActive(true);
  one_.name->SetText(gold ? "GOLD" : "GEMS");
  ShowPicture(one_, gold ? "gold" : "gems");
  one_.amount->SetText(std::to_string(gold ? reward.GoldReward : reward.GemReward));
  // A currency has nothing to open, so its plate stays inert in every state; the claim runs on the
  // item's own button.
  one_.button->SetInteractable(false);
  Common(isClaimed, trophyCount, reached, std::move(claim), range, false);
}

// A chest's tap means one of two things: claim it once the level is reached, or look inside it
// before then.
void TrophyRewardParent::InstantiateChestReward(const core::TrophyReward& reward, bool isClaimed, int32_t trophyCount,
                                                bool reached, Action claim, Action chestPopup, int32_t range) {
  one_.parent->SetActive(true);
  one_.name->SetText(ui::NoParse(ChestName(reward.ChestID)));
  ShowPicture(one_, reward.ChestID.empty() ? "chest_" : reward.ChestID);
  // The highlight strip goes by the id's text and is case-sensitive: an id containing "legendary"
  // gets it, one with "Legendary" does not.
  valuable_->SetActive(reward.ChestID.find("legendary") != std::string::npos);
  Common(isClaimed, trophyCount, reached, std::move(claim), range, false);
  // After Common, which has disabled the item's button for an unreached level. The plate's own
  // button stays live there, so the tap opens the chest's contents although the row is gray.
  if (!reached) {
    one_.button->SetInteractable(true);
    one_.button->onClick.AddListener(std::move(chestPopup));
  }
}

// Two cards of which the player takes one. Both plates share one kind and one amount, and the tap
// goes to the item as a whole; the choice itself is made in the popup.
void TrophyRewardParent::InstantiatePickOneOfTwo(const core::TrophyReward& reward, bool isClaimed, int32_t trophyCount,
                                                 bool reached, Action claim, int32_t range) {
  PlaceTwoSlots();
  const bool heroes = reward.PickOneOfTwoType != 0;
  ShowCard(one_, reward.FirstChoiceID, heroes);
  ShowCard(two_, reward.SecondChoiceID, heroes);
  // Either card comes in the same amount; "or" between them.
  one_.amount->SetText(CardAmount(reward.CardRewardAmount));
  two_.amount->SetText(CardAmount(reward.CardRewardAmount));
  or_->gameObject().SetActive(true);
  Common(isClaimed, trophyCount, reached, std::move(claim), range, true);
  // Common has just ticked both plates, which would read as both cards received. The first tick is
  // taken back and ClaimedState leaves one, on the second plate. Doing this before Common would
  // bring the first tick back.
  if (reached && isClaimed) {
    tickOne_->SetActive(false);
    ClaimedState(core::TrophyRewardType::PickOneOfTwo);
  }
}

// A level that grants two cards with a single claim. The first is looked up as a unit; the second
// by its own type, so a unit and hero pair works.
void TrophyRewardParent::InstantiateUnitReward(const core::TrophyReward& reward, const core::TrophyReward& second,
                                               bool isClaimed, int32_t trophyCount, bool reached, Action claim,
                                               int32_t range) {
  PlaceTwoSlots();
  ShowCard(one_, reward.PickOneID, false);
  one_.amount->SetText(CardAmount(reward.CardRewardAmount));
  ShowCard(two_, second.PickOneID, second.TrophyRewardType == core::TrophyRewardType::Hero);
  two_.amount->SetText(CardAmount(second.CardRewardAmount));
  Common(isClaimed, trophyCount, reached, std::move(claim), range, true);
}

// One card on the single plate: a named card, or any card of a rarity when PickOneID is empty.
void TrophyRewardParent::InstantiateUnitReward(const core::TrophyReward& reward, bool isClaimed, int32_t trophyCount,
                                               bool reached, Action claim, int32_t range) {
  one_.parent->SetActive(true);
  const bool hero = reward.TrophyRewardType == core::TrophyRewardType::Hero;
  // A card of a rarity when the level names no card: the kind's picture.
  if (!reward.PickOneID.empty()) {
    ShowCard(one_, reward.PickOneID, hero);
  } else {
    // With no card named, the label is built from the rarity and the kind, a rarity name followed
    // by " Hero" or " Unit", and the picture is the kind's general one.
    one_.name->SetText(RarityName(reward.CardRarity) + (hero ? " Hero" : " Unit"));
    ShowPicture(one_, hero ? "hero_" : "unit_");
  }
  one_.amount->SetText(CardAmount(reward.CardRewardAmount));
  Common(isClaimed, trophyCount, reached, std::move(claim), range, false);
}

// Switches the item to its claimed look and ends its bouncing. Card and ArenaUnlock have no tick
// of their own; a value outside the listed types throws before the bounce is stopped.
void TrophyRewardParent::ClaimedState(core::TrophyRewardType type) {
  switch (type) {
    case core::TrophyRewardType::Gold:
    case core::TrophyRewardType::Gem:
    case core::TrophyRewardType::Chest: SingleItemClaim(); break;
    case core::TrophyRewardType::Card:
    case core::TrophyRewardType::ArenaUnlock: break;
    case core::TrophyRewardType::Unit:
    case core::TrophyRewardType::Hero:
      // Covers the single and the double card level alike: with one card the second plate is
      // hidden, so its tick does not show.
      SingleItemClaim();
      tickTwo_->SetActive(true);
      break;
    case core::TrophyRewardType::PickOneOfTwo:
      // A pick can be answered once, so the item stops taking taps after the claim.
      button_->SetInteractable(false);
      tickTwo_->SetActive(true);
      break;
    default: throw std::invalid_argument("rewardType");
  }
  BounceRewards(false);
}

// An empty sprite name hides the island.
void TrophyRewardParent::SetIsland(const std::string& sprite) {
  island_->gameObject().SetActive(!sprite.empty());
  if (!sprite.empty()) island_->SetSprite(sprite);
}

// Starts or stops the gentle pulse of a claimable row. The running sequence is killed in both
// cases, so two sequences do not compete for the same scales.
void TrophyRewardParent::BounceRewards(bool active) {
  bounce_.Kill(true);
  auto& island = ui::Rt(island_->gameObject());
  if (!active) {
    // The kill can catch the plates anywhere between 0.99 and 1.01, so the scales are put back to
    // exactly 1.
    for (ui::RectTransform* rt : {root_, &ui::Rt(*one_.parent), &ui::Rt(*two_.parent), &island})
      rt->SetLocalScale({1, 1});
    return;
  }
  auto& tweens = root_->runtime().tweens();
  bounce_ = tweens.NewSequence();
  // Append opens a new step and Join runs alongside it: all three parts grow to 1.01 in the first
  // half second and shrink to 0.99 in the next.
  bounce_.Append(ui::TweenScale(island, {1.01f, 1.01f}, 0.5f));
  bounce_.Join(ui::TweenScale(ui::Rt(*one_.parent), {1.01f, 1.01f}, 0.5f));
  bounce_.Join(ui::TweenScale(ui::Rt(*two_.parent), {1.01f, 1.01f}, 0.5f));
  bounce_.Append(ui::TweenScale(island, {0.99f, 0.99f}, 0.5f));
  bounce_.Join(ui::TweenScale(ui::Rt(*one_.parent), {0.99f, 0.99f}, 0.5f));
  bounce_.Join(ui::TweenScale(ui::Rt(*two_.parent), {0.99f, 0.99f}, 0.5f));
  // Minus one loops without end, and Yoyo plays every second round backwards so there is no jump
  // at the turn. It runs until the next BounceRewards call kills it.
  bounce_.SetLoops(-1, tw::LoopType::Yoyo).SetTarget(root_);
  bounce_.Play();
}

// ---- the arena block ----

TrophyArenaUnlock::TrophyArenaUnlock(ui::RectTransform& content, int32_t trophyCount) {
  // Starts at the full height; the final height is known once InstantiateTrophyArenaUnlock has
  // seen how much the unit area needs.
  auto* block = Box("Arena" + std::to_string(trophyCount), content, {960, kFullHeight - 20}, 0, kArena);
  root_ = &ui::Rt(*block);
  // The name and number keep to the block's top, whatever height it gives up.
  number_ = Label("Number", *root_, "", 44, {800, 70}, 0);
  name_ = Label("Name", *root_, "", 60, {800, 100}, 0);
  // Anchored to the top edge, the number sits 90 and the name 190 below it, so both hold their
  // place when the block gets shorter.
  for (auto [label, y] : {std::pair{number_, 90.0f}, std::pair{name_, 190.0f}}) {
    auto& rt = ui::Rt(label->gameObject());
    rt.SetAnchors({0.5f, 1}, {0.5f, 1});
    rt.SetAnchoredPosition({0, -y});
  }
  // The arena's island beside its name.
  auto* island = ui::CreateUiObject("Island", root_);
  auto& islandRt = ui::Rt(*island);
  islandRt.SetSizeDelta({200, 160});
  islandRt.SetAnchors({0.5f, 1}, {0.5f, 1});
  islandRt.SetAnchoredPosition({-360, -150});
  island_ = island->AddComponent<ui::Image>();
  island_->preserveAspect = true;
  island_->raycastTarget = false;
  unitUnlock_ = std::make_unique<TrophyUnitUnlock>(*root_, kHeight - 20);
  bar_ = std::make_unique<TrophyRoadBar>(*root_);
}

std::string TrophyArenaUnlock::numberText() const { return number_->text(); }

// Fills the block, settles its height and then draws the bar. The bar comes last because it is
// measured over the final height. The owner has to set onHeight beforehand, or the road does not
// learn of the change.
void TrophyArenaUnlock::InstantiateTrophyArenaUnlock(const core::TrophyReward& reward, int32_t trophyCount,
                                                     int32_t arenaNumber, int32_t range) {
  name_->SetText(reward.ArenaName);
  island_->SetSprite(backend::lobby::ResourceManager::GetArenaIsland(reward.ArenaType));
  number_->SetText(core::LocalizationManager::GetTextWithKeyWithDefault(core::LocalizedStringEnum::ARENA, "Arena",
                                                                       core::CaseType::TitleCase) +
                   " " + std::to_string(arenaNumber));
  auto* runtime = platform::engine::Runtime::Current();
  // The lobby's arena names count from 0 while arenaNumber counts from 1, so arena 3 writes index
  // 2. The comparison with LeagueArenaIndex skips arenas beyond the league's, and without a
  // running engine or lobby the step is left out.
  if (auto* hub = runtime ? backend::lobby::ResourceManager::Of(*runtime) : nullptr;
      hub && hub->LeagueArenaIndex >= arenaNumber)
    hub->SetArenaName(arenaNumber - 1, reward.ArenaName);
  // The unit area returns the height it does not use. If kFullHeight were 600 and it gave back
  // 200, height_ would be 400 and the plate 380, keeping the 20 gap between items.
  height_ = kFullHeight - unitUnlock_->InstantiateTrophyUnitUnlock(reward, trophyCount, arenaNumber);
  root_->SetSizeDelta({root_->sizeDelta().x, height_ - 20});
  if (onHeight) onHeight(height_);
  // The arena at 0 trophies has no milestone beneath it, so its bar is drawn without a range.
  if (trophyCount == 0) bar_->InitializeFirstArena(0, height_);
  else bar_->InitializeTrophyBar(trophyCount, height_, range);
}

// ---- the menu's trophy button ----

TrophyRoadMenuButton::TrophyRoadMenuButton(ui::RectTransform& parent, std::function<void()> onClick) {
  button_ = MakeButton("TrophyRoadButton", parent, "", 560, std::move(onClick));
  auto& rt = ui::Rt(button_->gameObject());
  rt.SetSizeDelta({420, 150});
  // Fetched before the other labels are added: at this point the button's own label is the text
  // the search finds, and it becomes the trophy count.
  trophies_ = button_->gameObject().GetComponentInChildren<ui::Text>(true);
  bar_ = Box("Bar", rt, {360, 16}, -56, {0.05f, 0.06f, 0.12f, 1});
  auto* fill = ui::CreateUiObject("Fill", &ui::Rt(*bar_));
  ui::Rt(*fill).Stretch();
  barFill_ = fill->AddComponent<ui::Image>();
  barFill_->type = ui::Image::Type::Filled;
  barFill_->SetColor({0.98f, 0.70f, 0.15f, 1});
  // The reward's label and its picture are children of this box, so hiding it hides the whole
  // unclaimed look at once.
  unclaimed_ = Box("UnclaimedReward", rt, {130, 60}, 0, {0.25f, 0.85f, 0.35f, 1});
  ui::Rt(*unclaimed_).SetAnchoredPosition({260, 30});
  reward_ = Label("Text", ui::Rt(*unclaimed_), "", 26, {130, 60});
  claimRewardImage_ = Box("ClaimRewardImage", ui::Rt(*unclaimed_), {56, 56}, 0, {1, 1, 1, 1})->GetComponent<ui::Image>();
  ui::Rt(claimRewardImage_->gameObject()).SetAnchoredPosition({-90, 0});
  claimRewardImage_->preserveAspect = true;
  unclaimed_->SetActive(false);
  // The next reward's picture, left of the button.
  nextReward_ = Box("NextRewardTooltip", rt, {90, 90}, 0, {0.1f, 0.12f, 0.2f, 0.9f});
  ui::Rt(*nextReward_).SetAnchoredPosition({-260, 20});
  nextRewardImage_ = Box("NextRewardImage", ui::Rt(*nextReward_), {76, 76}, 0, {1, 1, 1, 1})->GetComponent<ui::Image>();
  nextRewardImage_->preserveAspect = true;
  nextReward_->SetActive(false);
  badge_ = Box("RedBadge", rt, {56, 56}, 0, {0.9f, 0.15f, 0.15f, 1});
  battle::screen::DrawAsBadge(*badge_->GetComponent<ui::Image>());
  ui::Rt(*badge_).SetAnchoredPosition({200, 70});
  badgeText_ = Label("Count", ui::Rt(*badge_), "", 32, {56, 56});
  badge_->SetActive(false);
}

// The menu bar shows progress from the last reached milestone to the next. With 100 reached, a
// range of 50 and 120 trophies it is (120 - 100) / 50 = 0.4 full. Past the last arena's milestone
// there is nothing left to fill, so the bar disappears.
void TrophyRoadMenuButton::SetCurrentTrophyRoadBar(int32_t lastReachedTrophy, int32_t range, int32_t trophy,
                                                   int32_t latestArenaMilestone) {
  if (trophy > latestArenaMilestone) {
    bar_->SetActive(false);
    return;
  }
  bar_->SetActive(true);
  // A range of 0 has nothing to divide: full once passed, else empty.
  const float value = range > 0 ? static_cast<float>(trophy - lastReachedTrophy) / static_cast<float>(range)
                                : (trophy > lastReachedTrophy ? 1.0f : 0.0f);
  // Trophies can fall below the last reached milestone, which would make the share negative; the
  // clamp shows that as empty and anything over the range as full.
  barFill_->SetFillAmount(std::clamp(value, 0.0f, 1.0f));
}

// Shows one reward on the button, either as waiting to be claimed or as the next one to earn. A
// level with several rewards is represented by its first. An empty level counts as Card, which has
// no picture; this also keeps the switch from reading element 0 of an empty list.
void TrophyRoadMenuButton::ChangeRewardIcon(const core::TrophyLevel& level, bool unclaimed) {
  const auto type = level.trophyRewards.empty() ? TrophyRewardType::Card : level.trophyRewards[0].TrophyRewardType;
  reward_->SetText(std::string(core::EnumToText(type)));
  // The first reward's picture by its kind; any other kind has none.
  std::string sprite;
  switch (type) {
    case TrophyRewardType::Gold:
    case TrophyRewardType::Gem: {
      // The art's gold or gems, else the catalogue's smallest pile (a match's
      // screen draws discs under the piles' names).
      const bool gold = type == TrophyRewardType::Gold;
      sprite = battle::screen::ArtSprite(gold ? "gold" : "gems");
      if (sprite.empty()) sprite = backend::lobby::ResourceManager::ReturnCurrencyIcon(gold, 0);
      break;
    }
    case TrophyRewardType::Chest: sprite = level.trophyRewards[0].ChestID; break;
    case TrophyRewardType::Unit:
    case TrophyRewardType::Hero: sprite = kCardIcon; break;
    case TrophyRewardType::PickOneOfTwo: sprite = kPickOneOfTwoIcon; break;
    default: break;
  }
  auto* image = unclaimed ? claimRewardImage_ : nextRewardImage_;
  image->SetSprite(sprite);
  // An image without a sprite would appear as a plain white square, so it is made fully
  // transparent; the colour is set back to opaque as soon as there is a sprite again.
  image->SetColor(sprite.empty() ? platform::Color{1, 1, 1, 0} : platform::Color{1, 1, 1, 1});
  if (unclaimed) {
    AnimateUnclaimedReward();
  } else {
    // The two looks exclude each other: each branch hides the other's object before showing its
    // own.
    HideUnclaimedLook();
    nextReward_->SetActive(true);
  }
}

// HideUnclaimedLook runs first to end an earlier pulse, as a repeated call would otherwise leave
// two sequences scaling the same text. The label grows to 1.07 and returns to 1 within a second,
// once per call.
void TrophyRoadMenuButton::AnimateUnclaimedReward() {
  HideUnclaimedLook();
  nextReward_->SetActive(false);
  unclaimed_->SetActive(true);
  auto& text = ui::Rt(reward_->gameObject());
  unclaimedTween_ = platform::tween::TweenRunner::Current().NewSequence();
  unclaimedTween_.Append(ui::TweenScale(text, {1.07f, 1.07f}, 0.5f)).Append(ui::TweenScale(text, {1, 1}, 0.5f));
}

void TrophyRoadMenuButton::HideUnclaimedLook() {
  unclaimedTween_.Kill();
  unclaimed_->SetActive(false);
}

// Zero or less hides the badge. The text is written all the same, so badgeText can read "0" while
// nothing shows.
void TrophyRoadMenuButton::SetBadge(int32_t count) {
  badge_->SetActive(count >= 1);
  badgeText_->SetText(std::to_string(count));
}

void TrophyRoadMenuButton::SetTrophyText(int32_t amount) { trophies_->SetText(std::to_string(amount)); }

bool TrophyRoadMenuButton::badgeShown() const { return badge_->activeSelf(); }
std::string TrophyRoadMenuButton::badgeText() const { return badgeText_->text(); }
bool TrophyRoadMenuButton::unclaimedShown() const { return unclaimed_->activeSelf(); }
bool TrophyRoadMenuButton::nextRewardShown() const { return nextReward_->activeSelf(); }
const std::string& TrophyRoadMenuButton::rewardSprite(bool unclaimed) const {
  return (unclaimed ? claimRewardImage_ : nextRewardImage_)->sprite();
}
bool TrophyRoadMenuButton::barShown() const { return bar_->activeSelf(); }
float TrophyRoadMenuButton::barValue() const { return barFill_->fillAmount(); }

// ---- the road's screen ----

TrophyRoadPanel* BuildTrophyRoad(platform::engine::Runtime& runtime, std::function<client::ConnectionManager*()> flow,
                                 ui::RectTransform& panelParent, ui::RectTransform& buttonParent) {
  auto* object = runtime.CreateGameObject("TrophyRoadManager");
  auto* manager = object->AddComponent<meta::progression::TrophyRoadManager>();
  auto* panel = object->AddComponent<TrophyRoadPanel>();
  panel->Build(panelParent, buttonParent, *manager);
  manager->Initialize(panel, meta::economy::MakeEconomyContext(std::move(flow), &core::User::Instance));
  return panel;
}

// Both tweens have callbacks that use this panel, so they are stopped before it goes away.
void TrophyRoadPanel::OnDestroy() {
  *alive_ = false;
  move_.Kill();
  arenaEffect_.Kill();
}

// Creates the screen once, hidden, while the menu button goes under a separate parent and stays
// visible. Siblings created later lie on top, so the blocker covers the road and its buttons, and
// the popups made after it lie above the blocker.
void TrophyRoadPanel::Build(ui::RectTransform& panelParent, ui::RectTransform& buttonParent,
                            meta::progression::TrophyRoadManager& manager) {
  manager_ = &manager;
  // With openOverlay set the shell takes over the tap completely, and neither Click nor Open runs
  // here. Without a shell the button opens the road directly. The close button follows the same
  // pattern with closeOverlay.
  menuButton_ = std::make_unique<TrophyRoadMenuButton>(buttonParent, [this] {
    if (openOverlay) return openOverlay();
    Click();
    manager_->Open();
  });

  panel_ = Box("TrophyRoad", panelParent, {0, 0}, 0, {0.06f, 0.08f, 0.16f, 1});
  auto& panel = ui::Rt(*panel_);
  panel.Stretch();
  Label("Title", panel, "TROPHY ROAD", 72, {900, 110}, 860);
  auto* view = ui::CreateUiObject("Viewport", &panel);
  viewport_ = &ui::Rt(*view);
  viewport_->Stretch(0, 220, 0, 200);
  view->AddComponent<ui::Image>()->SetColor({0, 0, 0, 0.25f});
  view->AddComponent<ui::Mask>()->showMaskGraphic = true;
  scroll_ = view->AddComponent<ui::ScrollRect>();
  scroll_->horizontal = false;
  auto* content = ui::CreateUiObject("Content", viewport_);
  content_ = &ui::Rt(*content);
  // Anchor and pivot are both at the bottom: y = 0 shows the start of the road, and scrolling up
  // the road makes the content's y negative. Place, CentredY and OnScrollChanged all count on
  // this.
  content_->SetAnchors({0.5f, 0}, {0.5f, 0});
  content_->SetPivot({0.5f, 0});
  content_->SetSizeDelta({1000, 0});
  scroll_->content = content_;
  scroll_->onValueChanged.AddListener([this](Vector2) { OnScrollChanged(); });

  // A child of the content, so it scrolls along with the row it marks.
  sparkle_ = Box("LastRewardSparkle", *content_, {940, 8}, 0, {1, 0.9f, 0.3f, 1});
  ui::Rt(*sparkle_).SetAnchors({0.5f, 0}, {0.5f, 0});
  sparkle_->SetActive(false);
  closeButton_ = MakeButton("CloseButton", panel, "CLOSE", -860, [this] {
    if (closeOverlay) return closeOverlay();
    manager_->Close();
  });
  // Both buttons do the same thing and share one spot; they differ in the direction they announce.
  // OnScrollChanged shows at most one of them.
  goUp_ = &MakeButton("GoUpButton", panel, "UP", -700, [this] { manager_->MoveToCurrentReward(); })->gameObject();
  goDown_ = &MakeButton("GoDownButton", panel, "DOWN", -700, [this] { manager_->MoveToCurrentReward(); })->gameObject();
  for (GameObject* b : {goUp_, goDown_}) {
    ui::Rt(*b).SetSizeDelta({200, 110});
    ui::Rt(*b).SetAnchoredPosition({400, -860});
    b->SetActive(false);
  }
  arenaReached_ = &Label("ArenaReachedEffect", panel, "NEW ARENA REACHED!", 60, {900, 100}, 740)->gameObject();
  arenaReached_->SetActive(false);
  hand_ = Box("TutorialHand", panel, {80, 80}, 0, {1, 1, 1, 0.9f});
  hand_->SetActive(false);
  tutorialText_ = Label("TutorialText", panel, "", 40, {900, 100}, -560);

  blocker_ = Box("Blocker", panel, {0, 0}, 0, {0, 0, 0, 0.35f});
  ui::Rt(*blocker_).Stretch();
  blocker_->AddComponent<ui::Button>();  // takes the taps while a claim waits
  blocker_->SetActive(false);

  // The pick reveals the card once the road's claim has gone through.
  pick_ = PickOneOfTwoPopup::Create(panel);
  pickPopup_ = &pick_->gameObject();
  // The popup waits on the returned task until the road has answered the claim; ClosePickOneOfTwo
  // completes it.
  pick_->SetButtonsOnClick([this](int32_t choice) {
    pickClaim_ = std::make_shared<platform::task::TaskCompletionSource<bool>>();
    // The task is taken before SelectReward because the claim may finish inside that call.
    // ClosePickOneOfTwo would then already have emptied pickClaim_, and reading it afterwards
    // would go through null.
    auto claim = pickClaim_->GetTask();
    manager_->SelectReward(choice);
    return claim;
  });

  // Shown before the level is reached: information only (no claim button), closed with OK.
  chestInfoPanel_ = ChestInfoPopup::Create(panel, "ChestInfoPopup");
  // Read on each call instead of copied, so the popup sees the current gems; 0 without a user.
  chestInfoPanel_->gems = [] { return core::User::Instance() ? core::User::Instance()->Gem : 0; };
  chestInfo_ = &chestInfoPanel_->gameObject();

  newArenaPopup_ = Box("NewArenaPopup", panel, {900, 500}, 0, kPanel);
  Label("Text", ui::Rt(*newArenaPopup_), "NEW ARENA UNLOCKED", 56, {820, 200}, 80);
  MakeButton("CloseButton", ui::Rt(*newArenaPopup_), "OK", -150, [this] { manager_->SetNewArenaPopupActive(false); });
  newArenaPopup_->SetActive(false);
  panel_->SetActive(false);
}

// Unlike the other queries this one also takes the parents into account: a shown panel under a
// hidden parent is not open. It answers false before Build.
bool TrophyRoadPanel::IsOpen() const { return panel_ && panel_->activeInHierarchy(); }
bool TrophyRoadPanel::blockerShown() const { return blocker_->activeSelf(); }
bool TrophyRoadPanel::pickPopupShown() const { return pick_->open(); }
CardRewardUI& TrophyRoadPanel::pickTile(int choice) const { return pick_->choice(choice); }
bool TrophyRoadPanel::chestInfoShown() const { return chestInfo_->activeSelf(); }
bool TrophyRoadPanel::newArenaPopupShown() const { return newArenaPopup_->activeSelf(); }
bool TrophyRoadPanel::sparkleShown() const { return sparkle_->activeSelf(); }
bool TrophyRoadPanel::goUpShown() const { return goUp_->activeSelf(); }
bool TrophyRoadPanel::goDownShown() const { return goDown_->activeSelf(); }
std::string TrophyRoadPanel::chestInfoText() const { return chestInfoPanel_->chestNameText(); }

// Null when no reward row exists at exactly this trophy count; counts in between are not rounded
// to a row.
TrophyRewardParent* TrophyRoadPanel::RewardItem(int32_t trophyCount) const {
  auto it = rewardItems_.find(trophyCount);
  return it == rewardItems_.end() ? nullptr : it->second.get();
}
TrophyArenaUnlock* TrophyRoadPanel::ArenaBlock(int32_t trophyCount) const {
  auto it = arenaItems_.find(trophyCount);
  return it == arenaItems_.end() ? nullptr : it->second.get();
}

// Stacks an item on top of the road and grows the content with it. With 500 used and an item 300
// high, the centre goes to 500 + 150 = 650 and the road becomes 800. There is no sorting, so the
// order of calls is the order on screen.
void TrophyRoadPanel::Place(ui::RectTransform& item, float height) {
  // The road runs upwards: the lowest trophies at the bottom.
  item.SetAnchors({0.5f, 0}, {0.5f, 0});
  item.SetAnchoredPosition({0, roadHeight_ + height / 2});
  roadHeight_ += height;
  content_->SetSizeDelta({1000, roadHeight_});
}

// Creates a row at the road's current top and keeps it under its trophy count. The returned
// reference stays valid after the move into the map, since just the pointer moves and not the
// item.
meta::progression::TrophyRewardItem& TrophyRoadPanel::NewRewardItem(int32_t trophyCount) {
  auto item = std::make_unique<TrophyRewardParent>(*content_, trophyCount);
  // The island of the arena the item's trophies lie in.
  const int32_t arena = backend::lobby::ArenaManager::Of(runtime()).GetSpecificArenaByTrophy(trophyCount);
  // Arenas count from 1 and islands from 0, hence the minus one; the max keeps an arena of 0 from
  // giving a negative index.
  item->SetIsland(backend::lobby::ResourceManager::GetArenaIsland(std::max(arena - 1, 0)));
  Place(item->rect(), TrophyRewardParent::kHeight);
  auto& out = *item;
  rewardItems_[trophyCount] = std::move(item);
  return out;
}

meta::progression::TrophyArenaBlock& TrophyRoadPanel::NewArenaBlock(int32_t trophyCount) {
  auto block = std::make_unique<TrophyArenaUnlock>(*content_, trophyCount);
  Place(block->rect(), TrophyArenaUnlock::kFullHeight);
  // Placed last, the block gives its unfilled height back to the road.
  block->onHeight = [this, rect = &block->rect(), placed = TrophyArenaUnlock::kFullHeight](float height) mutable {
    // Works as long as this block is still the topmost item. With a road of 2000 and a block
    // placed at 600 that needs 400, the road shrinks to 1800 and the block's centre goes to 1800 -
    // 200 = 1600, its lower edge staying at 1400. `placed` remembers the last height, so a second
    // call subtracts just the difference.
    roadHeight_ -= placed - height;
    placed = height;
    rect->SetAnchoredPosition({0, roadHeight_ - height / 2});
    content_->SetSizeDelta({1000, roadHeight_});
  };
  auto& out = *block;
  arenaItems_[trophyCount] = std::move(block);
  return out;
}

// Assumes two kinds of item: what is not a reward row is cast to an arena block unchecked. A third
// kind needs its own branch here.
ui::RectTransform& TrophyRoadPanel::RectOf(meta::progression::TrophyRoadItem& item) const {
  if (auto* reward = dynamic_cast<TrophyRewardParent*>(&item)) return reward->rect();
  return static_cast<TrophyArenaUnlock&>(item).rect();
}

// The manager knows the panel and not the menu button, so this and the calls after it pass
// straight through.
void TrophyRoadPanel::SetCurrentTrophyRoadBar(int32_t lastReachedTrophy, int32_t range, int32_t trophy,
                                              int32_t latestArenaMilestone) {
  menuButton_->SetCurrentTrophyRoadBar(lastReachedTrophy, range, trophy, latestArenaMilestone);
}
void TrophyRoadPanel::ChangeRewardIcon(const core::TrophyLevel& level, bool unclaimed) {
  menuButton_->ChangeRewardIcon(level, unclaimed);
}
void TrophyRoadPanel::HideUnclaimedLook() { menuButton_->HideUnclaimedLook(); }
void TrophyRoadPanel::SetBadge(int32_t count) { menuButton_->SetBadge(count); }
void TrophyRoadPanel::SetTrophyText(int32_t amount) { menuButton_->SetTrophyText(amount); }

// Raised to the front each time, because something else may have come forward since. An open pick
// popup is then raised again, or the blocker would cover the popup whose claim it is guarding.
void TrophyRoadPanel::SetBlockerActive(bool active) {
  gui::parts::Show(blocker_, active);
  if (active) blocker_->transform().SetAsLastSibling();
  // A popup stays above the blocker that waits on it.
  if (pickPopup_->activeSelf()) pickPopup_->transform().SetAsLastSibling();
}

void TrophyRoadPanel::OpenPickOneOfTwo(const std::string& first, const std::string& second, int32_t amount) {
  auto* hub = backend::lobby::ResourceManager::Of(runtime());
  // Returns a copy, so a card made up here for an unknown id can be handed on just like one from
  // the lobby. The id serves as its name, and the pick still opens.
  auto card = [hub](const std::string& id) {
    const core::UnitCardSO* found = hub ? hub->UnitCard(hub->GetUnitIndex(id)) : nullptr;
    if (found) return *found;
    platform::log::Warn("trophy road: the pick offers \"{}\", not a unit card; it shows by its id", id);
    core::UnitCardSO unknown;
    unknown.localized_name = id;
    return unknown;
  };
  // A claim left from an earlier pick must not be completed by the closing of this one.
  pickClaim_.reset();
  pick_->Initialize(card(first), card(second), amount);
}

void TrophyRoadPanel::ClosePickOneOfTwo() {
  // The road ends its claim here, answered or not: a claimed level reveals
  // the card (the player taps it away), anything else closes the pick.
  if (auto claim = std::exchange(pickClaim_, nullptr)) {
    const auto* user = core::User::Instance();
    const int32_t key = manager_->currentPickOneOfTwoIndex;
    // Claimed means the level's entry exists and is true. The count check comes first because `at`
    // throws for a missing key.
    const bool claimed = user && user->TrophyRoad.count(key) && user->TrophyRoad.at(key);
    if (!claimed) pick_->ClosePanel();
    claim->SetResult(claimed);
    return;
  }
  pick_->ClosePanel();
}

void TrophyRoadPanel::OpenChestInfo(const std::string& chestId, int32_t chestArena, int32_t leagueArenaIndex) {
  // The chest's contents in the level's arena, as information.
  const auto* hub = backend::lobby::ResourceManager::Of(runtime());
  // A chest the lobby does not hold still opens the popup, with its id as the name and no further
  // contents filled in.
  core::ChestSO unknown;
  unknown.Id = unknown.Name = chestId;
  chestInfoPanel_->Initialize(hub && hub->HasChest(chestId) ? hub->GetChestById(chestId) : unknown, chestArena,
                              leagueArenaIndex, 1);
}

void TrophyRoadPanel::SetNewArenaPopupActive(bool active) {
  gui::parts::Show(newArenaPopup_, active);
  if (active) newArenaPopup_->transform().SetAsLastSibling();
}

void TrophyRoadPanel::SetSparkle(meta::progression::TrophyRoadItem* item) {
  if (!item) {
    sparkle_->SetActive(false);
    return;
  }
  const auto& rt = RectOf(*item);
  // Puts the 8 high strip just inside the row's lower edge. For a row 300 high the offset is 150 -
  // 4 = 146, so the strip covers the row's lowest 8 units.
  ui::Rt(*sparkle_).SetAnchoredPosition(rt.anchoredPosition() - Vector2{0, TrophyRewardParent::kHeight / 2 - 4});
  // Rows added since would otherwise lie over it.
  sparkle_->transform().SetAsLastSibling();
  sparkle_->SetActive(true);
}

// The content position that brings an item to the middle of the view, held within the road's ends.
// With a view of 1000 and a road of 3000, an item at 1200 gives 500 - 1200 = -700; one at 200
// gives 300, cut to 0, and one at 2900 gives -2400, cut to -2000.
float TrophyRoadPanel::CentredY(ui::RectTransform& item) const {
  const float view = viewport_->rect().height, height = roadHeight_;
  const float target = view / 2 - item.anchoredPosition().y;
  // A road shorter than the view rests at 0. The test also protects the clamp, whose lower bound
  // would otherwise exceed its upper one.
  return height > view ? std::clamp(target, view - height, 0.0f) : 0.0f;
}

void TrophyRoadPanel::ScrollToCenter(meta::progression::TrophyRoadItem& item) {
  content_->SetAnchoredPosition({0, CentredY(RectOf(item))});
  // Leftover momentum from a swipe would carry the road away from the item again.
  scroll_->StopMovement();
  OnScrollChanged();
}

// The animated form of ScrollToCenter. With withBlocker the taps are held off from the start until
// the move completes. A running move is killed first, so two tweens do not pull the content to
// different places.
void TrophyRoadPanel::MoveTo(meta::progression::TrophyRoadItem& item, float seconds, tw::Ease ease, bool withBlocker) {
  if (withBlocker) SetBlockerActive(true);
  move_.Kill();
  // The callbacks hold a weak pointer and check it before they touch the panel, in case the tween
  // outlives it.
  std::weak_ptr<bool> alive = alive_;
  move_ = ui::TweenAnchorPos(*content_, {0, CentredY(RectOf(item))}, seconds)
              .SetEase(ease)
              .OnUpdate([this, alive] {
                if (!alive.expired()) OnScrollChanged();
              })
              .OnComplete([this, alive, withBlocker] {
                if (!alive.expired() && withBlocker) SetBlockerActive(false);
              });
}

// Sets the item the up and down buttons lead back to; null turns them off. The view is measured at
// this moment, so the call belongs after the panel has its size.
void TrophyRoadPanel::SetReturnBack(meta::progression::TrophyRoadItem* item) {
  returnItem_ = item ? &RectOf(*item) : nullptr;
  // Where the item sits once the road is centred on it.
  contentPosition_ = viewport_->rect().height / 2;
  OnScrollChanged();
}

// Hides both buttons while locked; unlocking works out afresh which one is due.
void TrophyRoadPanel::LockReturnButtons(bool locked) {
  lockReturn_ = locked;
  OnScrollChanged();
}

void TrophyRoadPanel::OnScrollChanged() {
  if (!returnItem_ || lockReturn_) {
    gui::parts::Show(goUp_, false);
    gui::parts::Show(goDown_, false);
    return;
  }
  // The item's height above the view's lower edge. With a view of 1000 the target is 500: an item
  // at 1200 with the content at -700 is centred and no button shows. With the content at -1500 the
  // item is at -300, below the view, and the down button appears. kReturnSlack keeps the buttons
  // away while the item is near the middle.
  const float y = content_->anchoredPosition().y + returnItem_->anchoredPosition().y;
  gui::parts::Show(goDown_, y < contentPosition_ - kReturnSlack);
  gui::parts::Show(goUp_, y > contentPosition_ + kReturnSlack);
}

void TrophyRoadPanel::ShowArenaReachedEffect() {
  arenaReached_->SetActive(true);
  // A second arrival within four seconds restarts the wait; the old timer would hide the label too
  // early.
  arenaEffect_.Kill();
  std::weak_ptr<bool> alive = alive_;
  arenaEffect_ = runtime().tweens().DelayedCall(4, [this, alive] {
    if (!alive.expired()) arenaReached_->SetActive(false);
  });
}

void TrophyRoadPanel::SetTutorialButtons(bool enabled) { closeButton_->SetInteractable(enabled); }
void TrophyRoadPanel::SetScrollEnabled(bool enabled) { scroll_->SetEnabled(enabled); }
void TrophyRoadPanel::SetTutorialHand(bool shown) { hand_->SetActive(shown); }
void TrophyRoadPanel::SetTutorialText(const std::string& text) { tutorialText_->SetText(text); }
// Switches just the panel's visibility; opening the road with its logic goes through the manager's
// Open.
void TrophyRoadPanel::Show(bool shown) { panel_->SetActive(shown); }

// Joins the road to the menu shell in both directions: taps on the road go to the shell, and the
// shell's open, close and arrival steps go to the manager. Every callback looks its target up
// through a Ref and does nothing if it is gone, so either side may be destroyed first. The hooks
// are assigned, so connecting again replaces the earlier callbacks.
void ConnectTrophyRoad(UIManager& shell, TrophyRoadPanel& road) {
  platform::engine::Ref<UIManager> shellRef(&shell);
  platform::engine::Ref<TrophyRoadPanel> roadRef(&road);
  road.openOverlay = [shellRef] {
    if (auto* s = shellRef.get()) s->OnTrophyPaneButtonClicked();
  };
  road.closeOverlay = [shellRef] {
    if (auto* s = shellRef.get()) s->OnTrophyPanelCloseButtonClicked();
  };
  shell.hooks.trophyRoadOpened = [roadRef] {
    if (auto* r = roadRef.get()) r->manager().Open();
  };
  shell.hooks.trophyRoadClosed = [roadRef] {
    if (auto* r = roadRef.get()) r->manager().Close();
  };
  road.manager().enableMenuSwipe = [shellRef](bool on) {
    if (auto* s = shellRef.get()) s->EnableMainMenuSwipe(on);
  };
  // The arrival: the road's build and counts, the milestone check, and the
  // road opened with its reach animation after a new milestone.
  auto withManager = [roadRef](void (meta::progression::TrophyRoadManager::*call)()) {
    return [roadRef, call] {
      if (auto* r = roadRef.get()) (r->manager().*call)();
    };
  };
  using M = meta::progression::TrophyRoadManager;
  shell.arrival.initializeTrophyRewards = withManager(&M::InitializeTrophyRewardManager);
  shell.arrival.startLastReachedMileStoneProcess = [roadRef] {
    // If the road is gone, the shell gets the default-constructed check.
    UIManager::MilestoneCheck check;
    if (auto* r = roadRef.get()) {
      const auto reach = r->manager().StartLastReachedMileStoneProcess();
      check.newMilestone = reach.newItemReached;
      check.newArena = reach.newArenaReached;
    }
    return check;
  };
  shell.arrival.lockReturnButtons = [roadRef](bool locked) {
    if (auto* r = roadRef.get()) r->manager().SetBackButtonActive(locked);
  };
  // The overlay opens without the trophy button: the road shows with it.
  shell.arrival.setScrollToFirstTrophyItem = [roadRef] {
    if (auto* r = roadRef.get()) {
      r->Show(true);
      r->manager().SetScrollToFirstTrophyItem();
    }
  };
  shell.arrival.resetHighestFills = withManager(&M::ResetHighestFills);
  shell.arrival.moveToLastReached = withManager(&M::MoveToLastReached);
  shell.arrival.animateSideBars = withManager(&M::AnimateSideBars);
  // Evaluated on each call, so the answer follows the claims; without a road there is nothing to
  // claim and it is false.
  shell.hooks.trophyRoadOrPassUnclaimed = [roadRef] {
    auto* r = roadRef.get();
    return r && r->manager().GetUnclaimedTrophyRoadPrizeAmount() > 0;
  };
}

}  // namespace menu::progression
