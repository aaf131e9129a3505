/*
 * Shows the themed event's quests as a scrolling list and keeps the rows in step with quest
 * progress, claims and the premium pass. PopulateQuestPanel binds quests to pooled rows and
 * records each pair in plain_, composites_ or subs_; the Update methods and SetQuestClaimed then
 * look rows up there, so it has to run first. Two records are shared throughout: armed_ tells
 * which ids have a claim bound to their button, and unclaimedQuestIdList with its count tells
 * which rewards wait. A tap goes through RunClaim to the caller's claim function, and the caller
 * reports success through SetQuestClaimed.
 */
#include "menu/liveops/thematic_quest_panel.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "battle/screen/battle_art.h"
#include "gui/screen_parts.h"
#include "core/assets/localization.h"
#include "menu/progression/event_quest_rows.h"
#include "menu/progression/quest_rows.h"
#include "menu/economy/shop_tiles.h"
#include "meta/liveops/thematic_liveops_manager.h"
#include "menu/progression/season_pass_parts.h"
#include "menu/progression/season_pass_widgets.h"
#include "platform/anim/particle_effect.h"
#include "platform/base/log.h"
#include "platform/task/task.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout.h"
#include "platform/ui/text.h"
#include "platform/ui/widgets.h"

namespace menu::liveops {

using menu::economy::RewardPicture;

namespace ui = platform::ui;
using meta::progression::BaseQuest;
using menu::progression::CareerQuestItem;
using meta::progression::CompositeQuest;
using menu::progression::CompositeQuestItem;
using meta::progression::QuestCategory;
using namespace menu::progression::parts;
using platform::Vector2;

namespace {

template <class Quest>
bool Claimed(const Quest& q) { return q.isCompleted; }
// Ready means reached but not yet claimed: 5 of 5 is ready, 4 of 5 is not, and a claimed quest is
// never ready whatever its amount.
template <class Quest>
bool Ready(const Quest& q) { return !q.isCompleted && q.amount >= q.requiredAmount; }
// Keeps the shown progress between 0 and the goal, so 7 of 5 shows as 5. The inner max turns a
// negative goal into 0, because std::clamp needs its upper bound to be no lower than its lower
// one.
template <class Quest>
int32_t Progress(const Quest& q) { return std::clamp(q.amount, 0, std::max(q.requiredAmount, 0)); }

void ToLast(platform::engine::GameObject& o) { o.transform().SetAsLastSibling(); }
void ToFirst(platform::engine::GameObject& o) { o.transform().SetAsFirstSibling(); }

// Wraps the plain claim function in the task form that the rows' click events take. The parameters
// are taken by value, so the coroutine owns its copies and does not depend on the tap's strings.
// It awaits nothing, and an empty claim function makes it a no-op.
platform::task::Task<void> RunClaim(std::function<void(std::string, std::string)> claim, std::string id,
                                    std::string subId) {
  if (claim) claim(std::move(id), std::move(subId));
  co_return;
}

}  // namespace

ThematicLiveOpsQuestPanel* ThematicLiveOpsQuestPanel::Create(ui::RectTransform& parent) {
  auto* root = Img("ThematicLiveOpsQuestPanel", parent, {0, 0}, {}, {0.08f, 0.10f, 0.20f, 0.98f}, true);
  root->rectTransform().Stretch();
  auto* p = root->gameObject().AddComponent<ThematicLiveOpsQuestPanel>();
  p->Build(root->rectTransform());
  return p;
}

// Runs once, from Create, and makes everything the other methods use without null checks: banner,
// timer, pin, list content and shine effect. The panel ends up hidden until
// SetCanvasEnabled(true).
void ThematicLiveOpsQuestPanel::Build(ui::RectTransform& root) {
  root.gameObject().AddComponent<ui::Canvas>();
  // PopulatePlain and its siblings index this list with INPROGRESS, COMPLETED and PREMIUM, so the
  // order of the entries has to agree with those constants.
  questImageBundles = {{QuestCategory::Daily, {}, {}, {}},
                       {QuestCategory::ReadyToTurnIn, {}, {}, {}},
                       {QuestCategory::Premium, {}, {}, {}}};
  // Laid out for the quest screen's tab area (1080 x 1300); it also stands alone.
  bannerImage = Img("Banner", root, {1000, 140}, {0, 560}, {0.25f, 0.40f, 0.62f, 1});
  timerText = Txt("TimerText", root, "", 40, {800, 60}, {0, 460});
  eventQuestPin = &Img("EventQuestPin", root, {70, 70}, {470, 600}, {0.9f, 0.2f, 0.2f, 1})->gameObject();
  eventQuestNotifText = Txt("Count", ui::Rt(*eventQuestPin), "", 36, {70, 70});
  eventQuestPin->SetActive(false);
  auto* view = Obj("Viewport", root, {0, 0});
  ui::Rt(*view).Stretch(0, 0, 0, 260);
  // This image is fully transparent and the mask does not draw it; it is there to give the mask
  // its area, which cuts the list off at the viewport's edges.
  view->AddComponent<ui::Image>()->SetColor({0, 0, 0, 0});
  view->AddComponent<ui::Mask>()->showMaskGraphic = false;
  auto* scroll = view->AddComponent<ui::ScrollRect>();
  scroll->horizontal = false;
  auto* content = Obj("Content", ui::Rt(*view), {CareerQuestItem::kWidth, 0});
  content_ = &ui::Rt(*content);
  // Anchored and pivoted at the top centre, the content keeps its upper edge in place and grows
  // downwards as rows are added.
  content_->SetAnchors({0.5f, 1}, {0.5f, 1});
  content_->SetPivot({0.5f, 1});
  auto* stack = content->AddComponent<ui::VerticalLayoutGroup>();
  stack->spacing = 20;
  stack->childAlignment = ui::TextAnchor::UpperCenter;
  stack->childControlWidth = stack->childControlHeight = false;
  content->AddComponent<ui::ContentSizeFitter>()->verticalFit = ui::ContentSizeFitter::FitMode::PreferredSize;
  scroll->content = content_;
  // Makes a first stock of rows, all hidden. PopulateQuestPanel shows the ones it needs and the
  // pools grow if an event has more quests.
  for (size_t i = 0; i < static_cast<size_t>(kPlainRows); ++i) PlainRow(i).gameObject().SetActive(false);
  for (size_t i = 0; i < static_cast<size_t>(kCompositeRows); ++i) CompositeRow(i).gameObject().SetActive(false);
  effectParent = Obj("Effect", root, {0, 0});
  ui::Rt(*effectParent).Stretch();
  menu::progression::MakeEmitter("Shine", ui::Rt(*effectParent), {1, 0.95f, 0.6f, 1});
  effectParent->SetActive(false);
  root.gameObject().SetActive(false);
}

// Returns row i and first makes any rows missing up to it. Rows are never taken out of the pool
// here, so pointers to them stay good across populates, and what differs per quest is set again
// when the row is reused.
CareerQuestItem& ThematicLiveOpsQuestPanel::PlainRow(size_t i) {
  while (eventQuestPool.size() <= i) {
    auto* object = ui::CreateUiObject("Quest" + std::to_string(eventQuestPool.size()), content_);
    auto* row = object->AddComponent<CareerQuestItem>();
    row->Build();
    row->ActivateGetPassButton(false);
    row->ActivateLock(false);
    eventQuestPool.push_back(row);
  }
  return *eventQuestPool[i];
}

CompositeQuestItem& ThematicLiveOpsQuestPanel::CompositeRow(size_t i) {
  while (eventCompositeQuestPool.size() <= i) {
    auto* object = ui::CreateUiObject("Composite" + std::to_string(eventCompositeQuestPool.size()), content_);
    auto* row = object->AddComponent<CompositeQuestItem>();
    row->Build(kSubQuestRows);
    eventCompositeQuestPool.push_back(row);
  }
  return *eventCompositeQuestPool[i];
}

// Returns sub-row k of a composite and lengthens its pool if needed. The pool must already hold at
// least one row, since a new row takes its parent and position from the last one.
CareerQuestItem& ThematicLiveOpsQuestPanel::SubRow(CompositeQuestItem& composite, size_t k) {
  auto& pool = composite._eventSubQuestPool;
  // More sub-quests than rows: further rows below the last, made like it.
  while (pool.size() <= k) {
    auto& last = ui::Rt(pool.back()->gameObject());
    auto* object = ui::CreateUiObject("Row" + std::to_string(pool.size()), last.parentRect());
    auto* row = object->AddComponent<CareerQuestItem>();
    row->Build();
    // The step is the distance between the last two rows: with rows at y = -100 and -260 it is
    // 160, and the new row goes to -420. A single row gives no distance to measure, so the row
    // height stands in.
    const float step = pool.size() > 1 ? ui::Rt(pool[pool.size() - 2]->gameObject()).anchoredPosition().y -
                                            last.anchoredPosition().y
                                       : CareerQuestItem::kHeight;
    ui::Rt(*object).SetAnchoredPosition({last.anchoredPosition().x, last.anchoredPosition().y - step});
    object->SetActive(false);
    pool.push_back(row);
  }
  return *pool[k];
}

// ---- Bookkeeping ----

void ThematicLiveOpsQuestPanel::AddUnclaimed(const std::string& id) {
  // An id counts once, however often it is reported. The Update methods call this on each refresh
  // of a ready quest, so without the check the count would climb with every update.
  if (std::find(unclaimedQuestIdList.begin(), unclaimedQuestIdList.end(), id) != unclaimedQuestIdList.end()) return;
  unclaimedQuestIdList.push_back(id);
  ++unclaimedQuestCount;
}

// Lowers the count only if the id was on the list, which keeps the two in step when a claim is
// reported twice or for an id that was never added.
bool ThematicLiveOpsQuestPanel::RemoveUnclaimed(const std::string& id) {
  const auto it = std::find(unclaimedQuestIdList.begin(), unclaimedQuestIdList.end(), id);
  if (it == unclaimedQuestIdList.end()) return false;
  unclaimedQuestIdList.erase(it);
  unclaimedQuestCount = std::max(unclaimedQuestCount - 1, 0);
  return true;
}

// Binds a claim to the row's button and marks it armed. Old listeners go first, so that one tap
// claims once. An empty subId means a plain quest; otherwise id is the parent composite and subId
// the quest inside it.
void ThematicLiveOpsQuestPanel::BindClaim(CareerQuestItem& row, const std::string& id, const std::string& subId) {
  row.RemoveButtonListeners();
  // onCompleteProcess is read when the button is tapped, not when it is bound, so a row bound
  // earlier uses the claim function set last.
  auto claim = [this](const std::string& a, const std::string& b) { return RunClaim(onCompleteProcess, a, b); };
  if (subId.empty()) row.SetButtonOnClickEvent(claim, true, id, "");
  else row.SetSubButtonOnClickEvent(claim, true, id, subId);
  // A sub-quest is armed under its own id, not its parent's. Plain, composite and sub-quest ids
  // share this one map, so equal ids of different kinds would overwrite each other's state.
  armed_[subId.empty() ? id : subId] = true;
}

void ThematicLiveOpsQuestPanel::BindClaim(CompositeQuestItem& row, const std::string& id) {
  row.RemoveButtonListeners();
  row.SetButtonOnClickEvent([this](const std::string& a, const std::string& b) { return RunClaim(onCompleteProcess, a, b); },
                            true, id, "");
  armed_[id] = true;
}

// Finds the entry by the quest's address, not its id: an update has to pass the same quest object
// that was populated, or the row is skipped. The returned pointer is good until PopulateQuestPanel
// rebuilds plain_.
const ThematicLiveOpsQuestPanel::PlainEntry* ThematicLiveOpsQuestPanel::Plain(const BaseQuest* quest) const {
  for (const auto& e : plain_)
    if (e.quest == quest) return &e;
  return nullptr;
}

// Sub-quests are matched by id, unlike plain ones. The pointer goes stale as soon as subs_ grows
// or is cleared.
const ThematicLiveOpsQuestPanel::SubEntry* ThematicLiveOpsQuestPanel::Sub(const std::string& id) const {
  for (const auto& e : subs_)
    if (e.id == id) return &e;
  return nullptr;
}

// ---- Reward pictures ----

template <class Item>
void ThematicLiveOpsQuestPanel::DrawReward(Item& row, const std::optional<nlohmann::json>& reward,
                                           const std::string& questId) {
  // The same code serves both row types; the flag picks the capital X for composites and, at the
  // end, the way a keyed reward is drawn.
  constexpr bool composite = std::is_same_v<Item, CompositeQuestItem>;
  const nlohmann::json r = reward.value_or(nlohmann::json::object());
  // Clears picture and text so that a reused row does not go on showing an earlier quest's reward.
  // The flag lets the first such reward write a warning and holds back the later ones.
  auto unknown = [&](const std::string& what) {
    // One row without a picture; the rest of the tab is built as usual.
    row.SetRewardImage("");
    row.SetRewardText("");
    if (!rewardTypeLogged_)
      platform::log::Warn("themed quests: quest \"{}\" has a reward the rows cannot show ({}); its picture stays empty",
                          questId, what);
    rewardTypeLogged_ = true;
  };
  // A reward with a "type" key is handled entirely in this block; one without it falls through to
  // the keyed form below. A quest with no reward arrives as an empty object and takes the second
  // way.
  if (const auto t = r.find("type"); t != r.end()) {
    if (!t->is_number_integer()) return unknown("a type that is not a number");
    const int32_t amount = r.value("amount", 0);
    // The X is set in a smaller size than the number: an amount of 3 gives "<size=42>x</size>3" on
    // a plain row.
    const std::string x = std::string(composite ? "<size=42>X</size>" : "<size=42>x</size>") + std::to_string(amount);
    // May be null when no resource manager exists; the cases below then pass an empty icon name.
    const auto* res = meta::liveops::LiveOpsResourceManager::Instance;
    switch (t->get<int32_t>()) {
      case 0:
      case 1:
        row.SetRewardImage(RewardPicture(static_cast<core::GenericRewardType>(t->get<int32_t>()), "", 0,
                                         t->get<int32_t>() == 0 ? "GoldPouch" : "GemPouch"));
        row.SetRewardText(std::to_string(amount));
        row.ResizeIcon(2.5f, false);
        return;
      // These two types set the amount and leave the row's picture as it is.
      case 3:
      case 4:
        row.SetRewardText(std::to_string(amount));
        return;
      // Nothing is drawn for these two, and they are not reported as unknown either.
      case 6:
      case 14:
        return;
      case 17:
        row.SetRewardImage(RewardPicture(core::GenericRewardType::ThematicLiveOpsSoftCurrency, "", 0,
                                         res ? res->SoftCurrencyIcon : std::string()));
        row.SetRewardText(x);
        return;
      case 18:
        row.SetRewardImage(RewardPicture(core::GenericRewardType::ThematicLiveOpsHardCurrency, "", 0,
                                         res ? res->HardCurrencyIcon : std::string()));
        row.SetRewardText(x);
        return;
      case 19:
        row.SetRewardImage(RewardPicture(core::GenericRewardType::ThematicEventPassToken, "", 0,
                                         res ? res->EventPassTokenIcon : std::string()));
        row.SetRewardText(x);
        return;
      case 20: {
        const int32_t rarity = r.value("rarity", -1);
        // Rarities 0 to 2 have a picture. Any other value, or a missing one (read as -1), leaves
        // the picture untouched while the amount is still written.
        if (rarity >= 0 && rarity <= 2)
          row.SetRewardImage(RewardPicture(core::GenericRewardType::ThematicEventCollectionCard, "", rarity,
                                           res ? res->GetCollectionQuestIcon(rarity) : std::string()));
        row.SetRewardText(x);
        return;
      }
      default: return unknown(fmt::format("type {}", t->get<int32_t>()));
    }
  }
  // The backend's keyed form ({"gold": 100}, ...).
  const auto look = meta::progression::ReadRewardLook(r);
  if (!look.found) return unknown(r.dump());
  // Decided at compile time, so each branch is built just for the row type whose methods it calls.
  if constexpr (composite) {
    row.SetRewardImage(battle::screen::ArtSprite(look.art));
    row.SetRewardText("<size=42>X</size>" + std::to_string(look.amount));
  } else {
    row.DrawReward(r);
  }
}

// ---- Populating ----

void ThematicLiveOpsQuestPanel::PopulateQuestPanel(const std::vector<Row>& rows, bool isPremium, ClaimProcess claim,
                                                   std::function<void()> openBuyPass) {
  // Starts from nothing: the lists, the count and the armed marks of the previous call are dropped
  // before rows are handed out again. The entries keep bare pointers to the quests, so those
  // objects must outlive them, until the next call.
  onCompleteProcess = std::move(claim);
  openBuyPass_ = std::move(openBuyPass);
  unclaimedQuestIdList.clear();
  unclaimedQuestCount = 0;
  plain_.clear();
  composites_.clear();
  subs_.clear();
  armed_.clear();
  // Sorts the input first and draws afterwards. Each list's current size is the index of the next
  // free pool row, so the third plain quest gets plain row 2. Sub-quests wait for the loop over
  // composites below.
  for (const auto& r : rows) {
    if (r.composite) {
      composites_.push_back({r.id, r.composite, &CompositeRow(composites_.size())});
    } else if (r.quest && r.parentId.empty()) {
      plain_.push_back({r.id, r.quest, &PlainRow(plain_.size())});
    }
  }
  // Rows the event does not use stay hidden.
  for (size_t i = plain_.size(); i < eventQuestPool.size(); ++i) eventQuestPool[i]->gameObject().SetActive(false);
  for (size_t i = composites_.size(); i < eventCompositeQuestPool.size(); ++i)
    eventCompositeQuestPool[i]->gameObject().SetActive(false);
  for (const auto& e : plain_) PopulatePlain(e, isPremium);
  for (const auto& c : composites_) {
    PopulateComposite(c);
    size_t k = 0;
    // Goes through the whole input for each composite and picks its sub-quests by parent id, so
    // they need not follow their parent in the list. One whose parent is absent gets no row.
    for (const auto& r : rows)
      if (r.quest && r.parentId == c.id) {
        subs_.push_back({r.parentId, r.id, r.quest, &SubRow(*c.row, k++)});
        PopulateSub(subs_.back());
      }
    // k now stands at the number of sub-quests in use; the rows left over from a longer quest are
    // hidden.
    for (; k < c.row->_eventSubQuestPool.size(); ++k) c.row->_eventSubQuestPool[k]->gameObject().SetActive(false);
    auto* layout = c.row->LayoutElement();
    const auto shownSubs = static_cast<float>(std::count_if(
        subs_.begin(), subs_.end(), [&](const SubEntry& s) { return s.parentId == c.id; }));
    // Room for the composite's own line and its sub-quests, plus 40: three sub-quests give four
    // row heights and 40. Claimed sub-quests count too, because their rows stay visible.
    if (layout) layout->preferredHeight = CareerQuestItem::kHeight * (1 + shownSubs) + 40;
  }
}

// Works in two passes. The first sets the row up by progress (claimed, running or ready) as if the
// pass did not matter; the second corrects unclaimed premium quests, depending on whether the
// player owns the pass.
void ThematicLiveOpsQuestPanel::PopulatePlain(const PlainEntry& e, bool isPremium) {
  auto& r = *e.row;
  const BaseQuest& q = *e.quest;
  r.gameObject().SetActive(true);
  r.ActivateGetPassButton(false);
  r.ActivateLock(false);
  int32_t progress = Progress(q);
  int32_t image = INPROGRESS;
  const bool ready = Ready(q);
  if (Claimed(q)) {
    r.SetButtonResponseActive(false);
    // A claimed quest shows a full bar even if its stored amount is lower: 3 of 5 is drawn as 5.
    progress = q.requiredAmount;
    ToLast(r.gameObject());
    r.RemoveButtonListeners();
    r.gameObject().SetActive(false);
    r.ActivateShineSequence(false);
    image = COMPLETED;
  } else if (!ready) {
    r.SetButtonResponseActive(false);
    r.SetRewardCompleteIcon(false);
    r.RemoveButtonListeners();
  } else {
    r.SetButtonResponseActive(true);
    BindClaim(r, e.id, "");
    r.SetQuestProgressParent(false);
    r.SetQuestClaimTexts(true);
    r.ActivateShineSequence(true);
    image = COMPLETED;
    // Premium quests are left out here because the reward can be claimed only with the pass; the
    // premium block below adds them when it is owned.
    if (!q.isPremium) AddUnclaimed(e.id);
  }
  r.InitializeQuestPrefab(q, progress, true);
  r.SetQuestDescriptionColorForEvents(q.isPremium);
  r.ActivatePattern(true);
  if (q.isPremium && !Claimed(q)) {
    if (isPremium) {
      // Each call puts its row at the very front, so premium quests handled in the order A, B end
      // up as B, A.
      ToFirst(r.gameObject());
      if (ready) AddUnclaimed(e.id);
      image = ready ? COMPLETED : PREMIUM;
    } else {
      r.SetButtonResponseActive(true);
      // A ready quest had its claim bound above. That binding and its armed mark must both go, or
      // a locked row could be claimed and ClaimableIds would list it.
      r.RemoveButtonListeners();
      armed_.erase(e.id);
      r.ActivateGetPassButton(true);
      r.ActivateLock(true);
      r.getPassButton->onClick.RemoveAllListeners();
      // The pass button and the row's own button both open the purchase popup. openBuyPass_ is
      // looked up at the tap, and an empty one does nothing.
      r.SetGetPassButtonListener([this] {
        if (openBuyPass_) openBuyPass_();
      });
      r.SetButtonOnClick(std::function<void()>([this] {
        if (openBuyPass_) openBuyPass_();
      }));
      r.SetQuestClaimTexts(false);
      r.SetQuestProgressParent(true);
      r.ActivateShineSequence(false);
      ToLast(r.gameObject());
      image = PREMIUM;
    }
  }
  DrawReward(r, q.reward, e.id);
  r.SetQuestImage(questImageBundles[static_cast<size_t>(image)]);
  r.PlayShineEffectEvent = [this] { PlayShineParticles(); };
}

// Follows the first pass of PopulatePlain, without a premium step: composites are never locked
// here. A claimed one is hidden, which takes its sub-rows with it.
void ThematicLiveOpsQuestPanel::PopulateComposite(const CompositeEntry& e) {
  auto& c = *e.row;
  const CompositeQuest& q = *e.quest;
  c.gameObject().SetActive(true);
  int32_t progress = Progress(q);
  if (Claimed(q)) {
    c.SetButtonResponseActive(false);
    progress = q.requiredAmount;
    ToLast(c.gameObject());
    c.RemoveButtonListeners();
    c.gameObject().SetActive(false);
    c.ActivateShineSequence(false);
  } else if (!Ready(q)) {
    c.SetButtonResponseActive(false);
    c.RemoveButtonListeners();
  } else {
    c.SetButtonResponseActive(true);
    BindClaim(c, e.id);
    c.SetQuestProgressParent(false);
    c.SetQuestClaimTexts(true);
    c.ActivateShineSequence(true);
    AddUnclaimed(e.id);
  }
  c.InitializeQuestPrefab(q, progress, true);
  c.SetQuestDescriptionColorForEvents(false);
  c.ActivatePattern(true);
  DrawReward(c, q.reward, e.id);
  c.SetQuestImage(questImageBundles[static_cast<size_t>(Claimed(q) || Ready(q) ? COMPLETED : INPROGRESS)]);
  c.PlayShineEffectEvent = [this] { PlayShineParticles(); };
}

// Unlike the other rows, a claimed sub-quest stays visible: it moves to the end of its group and
// shows the claimed mark in place of its reward.
void ThematicLiveOpsQuestPanel::PopulateSub(const SubEntry& e) {
  auto& s = *e.row;
  const BaseQuest& q = *e.quest;
  s.gameObject().SetActive(true);
  s.ActivateGetPassButton(false);
  s.ActivateLock(false);
  int32_t progress = Progress(q);
  const bool ready = Ready(q);
  if (Claimed(q)) {
    s.SetQuestProgressParent(false);
    s.SetProgressTextActive(false);
    s.SetQuestDescription(false);
    s.SetQuestClaimTexts(true);
    s.SetButtonResponseActive(false);
    s.RemoveButtonListeners();
    s.SetQuestAmountTexts(false);
    progress = q.requiredAmount;
    ToLast(s.gameObject());
  } else if (!ready) {
    s.SetQuestProgressParent(true);
  } else {
    s.SetClaimStrobeAnimationActive(true, s.GetParentRectTransform());
    // The parent's id goes along because the claim function receives both, the composite first and
    // the sub-quest second.
    BindClaim(s, e.parentId, e.id);
    s.SetQuestClaimTexts(true);
    s.SetQuestDescription(false);
    s.SetProgressTextActive(false);
    AddUnclaimed(e.id);
  }
  s.InitializeQuestPrefab(q, progress, true);
  if (ready) s.SetQuestProgressParent(true);
  DrawReward(s, q.reward, e.id);
  // Has to follow DrawReward, which would otherwise put the reward's picture over the mark.
  if (Claimed(q)) s.SetRewardImage(battle::screen::ClaimedMark());
}

// ---- Updates ----

void ThematicLiveOpsQuestPanel::UpdateQuests(const std::vector<Row>& rows, bool isPremium) {
  // Refreshes rows already on screen without handing out new ones; quests that were not populated
  // are passed over. A change in the set of quests needs PopulateQuestPanel.
  std::vector<Row> plain, composites, subs, unlock;
  for (const auto& r : rows) {
    if (r.composite) composites.push_back(r);
    else if (r.quest && r.parentId.empty()) plain.push_back(r);
    else if (r.quest) subs.push_back(r);
  }
  // The pass turned premium: its locked rows open first.
  if (isPremium)
    for (const auto& r : plain)
      if (const auto* e = Plain(r.quest); e && r.quest->isPremium && e->row->lockedObj && e->row->lockedObj->activeSelf())
        unlock.push_back(r);
  // Must come before the general update. It removes the listeners that open the purchase popup and
  // arms ready rows, and UpdateQuestsOnChange then finds them armed and does not bind them a
  // second time.
  if (!unlock.empty()) UpdateQuestsOnBuyEventPass(unlock);
  UpdateQuestsOnChange(plain, isPremium);
  UpdateCompositeQuestsOnChange(composites);
  UpdateSubquestsOnChange(subs, isPremium);
}

void ThematicLiveOpsQuestPanel::UpdateQuestsOnChange(const std::vector<Row>& list, bool isPremium) {
  for (const auto& r : list) {
    const auto* e = Plain(r.quest);
    if (!e) continue;
    auto& row = *e->row;
    const BaseQuest& q = *e->quest;
    row.SetQuestProgress(q, q.amount);
    if (!Ready(q)) continue;
    // A finished premium quest shines to draw the eye, but without the pass it is neither counted
    // nor bound to a claim; its taps still lead to the purchase popup.
    if (q.isPremium && !isPremium) {
      row.SetButtonResponseActive(true);
      row.ActivateShineSequence(true);
      continue;
    }
    AddUnclaimed(e->id);
    // Binds just once: a row armed by an earlier update or by PopulatePlain keeps its listener.
    // The lookup adds a false entry for an unknown id, which ClaimableIds leaves out.
    if (!armed_[e->id]) BindClaim(row, e->id, "");
    row.SetButtonResponseActive(true);
    row.SetQuestProgressParent(false);
    row.SetQuestClaimTexts(true);
    row.ActivateShineSequence(true);
    row.SetQuestImage(questImageBundles[COMPLETED]);
  }
}

// The composite counterpart of UpdateQuestsOnChange: entries are found by the quest's address, and
// a row is armed the first time its quest is seen as ready.
void ThematicLiveOpsQuestPanel::UpdateCompositeQuestsOnChange(const std::vector<Row>& list) {
  for (const auto& r : list) {
    const auto it = std::find_if(composites_.begin(), composites_.end(),
                                 [&](const CompositeEntry& c) { return c.quest == r.composite; });
    if (it == composites_.end()) continue;
    auto& row = *it->row;
    const CompositeQuest& q = *it->quest;
    row.SetQuestProgress(q, q.amount);
    if (!Ready(q)) continue;
    AddUnclaimed(it->id);
    if (!armed_[it->id]) BindClaim(row, it->id);
    row.SetButtonResponseActive(true);
    row.SetQuestProgressParent(false);
    row.SetQuestClaimTexts(true);
    row.ActivateShineSequence(true);
    row.SetQuestImage(questImageBundles[COMPLETED]);
  }
}

// Returns the rows it refreshed, in the order of the list; ids without a row are left out, so the
// result can be shorter than the input. UpdateQuests ignores it.
std::vector<CareerQuestItem*> ThematicLiveOpsQuestPanel::UpdateSubquestsOnChange(const std::vector<Row>& list,
                                                                                bool isPremium) {
  std::vector<CareerQuestItem*> rows;
  for (const auto& r : list)
    if (const auto* e = Sub(r.id)) {
      rows.push_back(e->row);
      SetQuestItem(*e, isPremium);
    }
  return rows;
}

// Brings one sub-row up to date. A ready premium sub-quest without the pass gets just the shine;
// otherwise the row is counted, armed if it was not, and switched to its claim look.
void ThematicLiveOpsQuestPanel::SetQuestItem(const SubEntry& e, bool isPremium) {
  auto& s = *e.row;
  const BaseQuest& q = *e.quest;
  s.SetQuestProgress(q, q.amount);
  if (!Ready(q)) return;
  if (!q.isPremium || isPremium) {
    AddUnclaimed(e.id);
    s.SetClaimStrobeAnimationActive(true, s.GetParentRectTransform());
    if (!armed_[e.id]) BindClaim(s, e.parentId, e.id);
    s.SetButtonResponseActive(true);
    s.SetQuestDescription(false);
    s.SetQuestProgressParent(true);
    s.SetProgressTextActive(false);
    s.SetQuestClaimTexts(true);
  }
  s.ActivateShineSequence(true);
}

// Turns locked rows into ordinary ones. The purchase listeners go from both buttons first, and the
// button stays off unless the quest is already finished, in which case the claim is bound right
// away.
void ThematicLiveOpsQuestPanel::UpdateQuestsOnBuyEventPass(const std::vector<Row>& list) {
  for (const auto& r : list) {
    const auto* e = Plain(r.quest);
    if (!e) continue;
    auto& row = *e->row;
    const BaseQuest& q = *e->quest;
    row.ActivateLock(false);
    row.ActivateGetPassButton(false);
    row.RemoveButtonListeners();
    row.getPassButton->onClick.RemoveAllListeners();
    armed_.erase(e->id);
    row.SetButtonResponseActive(false);
    ToFirst(row.gameObject());
    if (!Ready(q)) continue;
    AddUnclaimed(e->id);
    BindClaim(row, e->id, "");
    row.SetButtonResponseActive(true);
    row.SetQuestProgressParent(false);
    row.SetQuestClaimTexts(true);
    row.ActivateShineSequence(true);
    row.SetQuestImage(questImageBundles[COMPLETED]);
  }
}

// For a sub-quest, questIndex is the parent and subquestIndex the quest itself. The composite step
// is skipped then, so the parent's row stays in the list; with an empty subquestIndex the plain or
// composite row of that id is hidden.
void ThematicLiveOpsQuestPanel::SetQuestClaimed(const std::string& questIndex, const std::string& subquestIndex) {
  // Each step lowers the count only for an id it takes off the list.
  for (const auto& e : plain_)
    if (e.id == questIndex) {
      auto& r = *e.row;
      ToLast(r.gameObject());
      r.RemoveButtonListeners();
      // Without its armed mark, the row is not brought back by the next
      // SetClaimButtonsInteractable(true).
      armed_.erase(e.id);
      r.SetQuestDescription(true);
      r.SetQuestProgressParent(true);
      r.SetQuestClaimTexts(false);
      r.gameObject().SetActive(false);
      RemoveUnclaimed(questIndex);
      break;
    }
  if (subquestIndex.empty())
    for (const auto& c : composites_)
      if (c.id == questIndex) {
        auto& r = *c.row;
        ToLast(r.gameObject());
        r.RemoveButtonListeners();
        armed_.erase(c.id);
        r.SetQuestProgressParent(true);
        r.SetQuestClaimTexts(false);
        r.gameObject().SetActive(false);
        RemoveUnclaimed(questIndex);
        break;
      }
  if (!subquestIndex.empty())
    if (const auto* s = Sub(subquestIndex)) {
      auto& r = *s->row;
      ToLast(r.gameObject());
      r.RemoveButtonListeners();
      armed_.erase(s->id);
      r.SetClaimStrobeAnimationActive(false, r.GetParentRectTransform());
      r.SetQuestAmountTexts(false);
      // The sub-row ends in the same look PopulateSub gives a claimed quest, so a later populate
      // does not visibly change it.
      r.SetRewardImage(battle::screen::ClaimedMark());
      r.SetQuestClaimTexts(true);
      r.SetQuestProgressParent(false);
      r.SetProgressTextActive(false);
      r.SetQuestDescription(false);
      r.SetButtonResponseActive(false);
      RemoveUnclaimed(subquestIndex);
    }
}

void ThematicLiveOpsQuestPanel::SetClaimButtonsInteractable(bool interactable) {
  // A row slides out at its tap; until SetQuestClaimed hides it for good a
  // finished request shows it again, so a refused claim keeps its row.
  if (interactable) {
    // Armed is the test for a row that may return: a refused claim leaves the mark set, while
    // SetQuestClaimed has erased it for a granted one.
    for (const auto& e : plain_)
      if (armed_[e.id]) e.row->gameObject().SetActive(true);
    for (const auto& c : composites_)
      if (armed_[c.id]) c.row->gameObject().SetActive(true);
  }
  for (auto* r : eventQuestPool) r->SetInteractable(interactable);
  for (auto* c : eventCompositeQuestPool) {
    c->SetInteractable(interactable);
    for (auto* s : c->_eventSubQuestPool) s->SetInteractable(interactable);
  }
}

// ---- Pin, timer, shine ----

void ThematicLiveOpsQuestPanel::SetEventPin(int32_t count) {
  // The pin is hidden at zero or below. The count is the caller's and is not taken from
  // unclaimedQuestCount.
  eventQuestPin->SetActive(count > 0);
  eventQuestNotifText->SetText(std::to_string(count));
}

void ThematicLiveOpsQuestPanel::SetTimerText(const std::string& timer) {
  // The label brings its own colon (as every language's text has it): one blank then.
  const std::string label =
      core::LocalizationManager::GetTextWithKeyWithDefault(core::LocalizedStringEnum::NEWQUESTSIN, "New Quests In:");
  // With the default label and a time of "02:10" this gives "New Quests In: 02:10"; a label
  // without a colon gets one added.
  timerText->SetText(label + (label.ends_with(':') ? " " : ": ") + timer);
}

void ThematicLiveOpsQuestPanel::SetBannerImage(const std::string& sprite) { bannerImage->SetSprite(sprite); }

// Despite the name, this switches the whole panel object, the state that shown() reads.
void ThematicLiveOpsQuestPanel::SetCanvasEnabled(bool enabled) { gameObject().SetActive(enabled); }

void ThematicLiveOpsQuestPanel::PlayShineParticles() {
  effectParent->SetActive(true);
  for (auto* e : effectParent->GetComponentsInChildren<platform::anim::ParticleEffect>(true)) Emit(e, true);
  // Cancels the end of a shine still running. Otherwise the earlier timer would cut the new effect
  // short when two rows shine within EFFECT_DURATION.
  effectEnd_.Kill();
  effectEnd_ = After<ThematicLiveOpsQuestPanel>(this, EFFECT_DURATION, [](ThematicLiveOpsQuestPanel& p) {
    for (auto* e : p.effectParent->GetComponentsInChildren<platform::anim::ParticleEffect>(true)) {
      Emit(e, false);
      e->gameObject().SetActive(false);
    }
    p.effectParent->SetActive(false);
  });
}

// ---- Reads ----

CareerQuestItem* ThematicLiveOpsQuestPanel::RowOf(const std::string& id) const {
  // Searches plain quests alone; composites and sub-quests have their own lookups below. Each
  // gives null for an id that has no row.
  for (const auto& e : plain_)
    if (e.id == id) return e.row;
  return nullptr;
}
CompositeQuestItem* ThematicLiveOpsQuestPanel::CompositeRowOf(const std::string& id) const {
  for (const auto& e : composites_)
    if (e.id == id) return e.row;
  return nullptr;
}
CareerQuestItem* ThematicLiveOpsQuestPanel::SubRowOf(const std::string& id) const {
  const auto* e = Sub(id);
  return e ? e->row : nullptr;
}
bool ThematicLiveOpsQuestPanel::shown() const { return gameObject().activeSelf(); }
bool ThematicLiveOpsQuestPanel::pinShown() const { return eventQuestPin->activeSelf(); }
const std::string& ThematicLiveOpsQuestPanel::pinText() const { return eventQuestNotifText->text(); }
const std::string& ThematicLiveOpsQuestPanel::timerTextValue() const { return timerText->text(); }
bool ThematicLiveOpsQuestPanel::shineShown() const { return effectParent->activeSelf(); }

std::vector<std::string> ThematicLiveOpsQuestPanel::ClaimableIds() const {
  // Lists the ids whose button has a claim bound, of all three kinds. Entries that are merely
  // present do not count, since looking up an id in armed_ can leave a false one behind.
  std::vector<std::string> ids;
  for (const auto& [id, on] : armed_)
    if (on) ids.push_back(id);
  return ids;
}

}  // namespace menu::liveops
