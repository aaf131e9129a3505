/*
 * Shows a list of knowledge entries and a reader for a single entry. The list stacks title and
 * item rows in the order of the Initialize calls, and a tap passes the entry's id to the owner's
 * callback. OpenKnowledge fills the reader and stores the id that a later claim sends. The claim
 * is a coroutine that locks the reader's buttons until the answer arrives. The reader does not
 * touch the list: its owner has to call SetKnowledgeReadPin for a claimed entry.
 */
#include "menu/progression/knowledge_panel.h"

#include <cmath>

#include "gui/screen_parts.h"
#include "battle/screen/battle_art.h"
#include "core/assets/addressable_handler.h"
#include "core/assets/localization.h"
#include "core/enums.h"
#include "menu/shell/ui_utilities.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ref.h"
#include "platform/task/awaitables.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/widgets.h"

namespace menu::progression {

using menu::shell::SpriteDrawable;

namespace ui = platform::ui;
using namespace gui::parts;
using platform::task::Task;

namespace {

// The picture of a reward kind: the game's art of gold, gems, a chest, a
// card or tokens; "" without the art.
std::string RewardArt(int32_t type) {
  using T = core::GenericRewardType;
  // The number is cast without a range check; a value that matches no case falls to the generic
  // currency picture.
  switch (static_cast<T>(type)) {
    case T::Gold: return battle::screen::ArtSprite("gold");
    case T::Gem: return battle::screen::ArtSprite("gems");
    case T::Chest: return battle::screen::ArtSprite("generic_chest");
    case T::Unit:
    case T::Card: return battle::screen::ArtSprite("generic_unit");
    case T::Hero: return battle::screen::ArtSprite("generic_hero");
    case T::Token: return battle::screen::ArtSprite("tokens");
    default: return battle::screen::ArtSprite("generic_currency");
  }
}
constexpr float kListTop = 620;
constexpr platform::Color kRow{0.18f, 0.22f, 0.34f, 1}, kPin{0.85f, 0.15f, 0.15f, 1};

// Without a dot, find returns npos and the whole string is kept: "a.b.c" gives "a", "abc" gives
// "abc".
std::string BeforeDot(const std::string& s) { return s.substr(0, s.find('.')); }
}  // namespace

// ---- KnowledgeItem ----

void KnowledgeItem::Build() {
  auto& row = ui::Rt(gameObject());
  row.SetSizeDelta({960, 120});
  gameObject().AddComponent<ui::Image>()->SetColor(kRow);
  button_ = gameObject().AddComponent<ui::Button>();
  // The handler reads id and onClick_ at the time of the tap, so both can be set or replaced after
  // Build without adding another listener.
  button_->onClick.AddListener([this] {
    if (onClick_) onClick_(id);
  });
  sectionTitle_ = Label("SectionTitle", row, "", 48, {940, 75});
  itemTitle_ = Label("ItemTitle", row, "", 42, {760, 100});
  readPin_ = Box("ReadPin", row, {36, 36}, 30, kPin);
  ui::Rt(*readPin_).SetAnchoredPosition({440, 30});
}

// Turns the row into a heading for good: SetKnowledgeItem does not restore the background, the
// size or the button, so a title row cannot be reused for an entry.
void KnowledgeItem::SetKnowledgeTitle(const std::string& title) {
  sectionTitle_->SetText(ui::NoParse(title));
  if (auto* image = gameObject().GetComponent<ui::Image>()) image->SetEnabled(false);
  ui::Rt(gameObject()).SetSizeDelta({972, 75});
  Show(&itemTitle_->gameObject(), false);
  Show(readPin_, false);
  Show(&sectionTitle_->gameObject(), true);
  button_->SetInteractable(false);
}

void KnowledgeItem::SetKnowledgeItem(const KnowledgeObjectContent& entry) {
  id = entry.id;
  itemTitle_->SetText(ui::NoParse(entry.title));
  Show(&itemTitle_->gameObject(), true);
  Show(&sectionTitle_->gameObject(), false);
}

// The pin marks what is still unclaimed, hence the negation.
void KnowledgeItem::SetClaimedPin(bool claimed) { Show(readPin_, !claimed); }
bool KnowledgeItem::pinShown() const { return readPin_ && readPin_->activeSelf(); }

// ---- KnowledgePanel ----

void KnowledgePanel::Build(ui::RectTransform& page) {
  content_ = &ui::Rt(*ui::CreateUiObject("List", &page));
  content_->SetSizeDelta({980, 1300});
}

KnowledgeItem* KnowledgePanel::NewRow(const std::string& name) {
  auto* row = ui::CreateUiObject(name, content_);
  auto* item = row->AddComponent<KnowledgeItem>();
  item->Build();
  // Titles and items share rows_, so they interleave in call order, 130 apart: y is 620, 490, 360
  // and so on. A title is less high but takes the same step. The names count separately, as in
  // Title0, Item0, Item1, Title1.
  ui::Rt(*row).SetAnchoredPosition({0, kListTop - static_cast<float>(rows_++) * 130});
  return item;
}

void KnowledgePanel::ClearKnowledgePanel() {
  // Destruction waits for the frame's end: hidden at once, so no old row answers to a name.
  for (int i = 0; i < content_->transform().childCount(); ++i) {
    // Since destruction is deferred, the child count does not shrink during the loop and the
    // rising index reaches every child.
    auto& row = content_->transform().GetChild(i)->gameObject();
    row.SetActive(false);
    platform::engine::GameObject::Destroy(&row);
  }
  // The map holds plain pointers to the rows just given up, so it must be emptied with them. The
  // counters restart so that new rows begin at the top and names at 0.
  knowledgeItems.clear();
  rows_ = titles_ = items_ = 0;
}

void KnowledgePanel::InitializeTitle(const std::string& title) { NewRow("Title" + std::to_string(titles_++))->SetKnowledgeTitle(title); }

void KnowledgePanel::InitializeItem(const KnowledgeObjectContent& entry, std::function<void(const std::string&)> onClick) {
  KnowledgeItem* item = NewRow("Item" + std::to_string(items_++));
  // If an id comes twice, both rows stay on screen but the map keeps only the later one, so Item
  // and SetKnowledgeReadPin no longer reach the first.
  knowledgeItems[entry.id] = item;
  item->SetKnowledgeItem(entry);
  item->SetOnClick(std::move(onClick));
  item->SetClaimedPin(entry.isClaimed);
}

void KnowledgePanel::SetKnowledgeReadPin(const std::string& id) {
  // An id that is not in the list is ignored.
  if (KnowledgeItem* item = Item(id)) item->SetClaimedPin(true);
}

KnowledgeItem* KnowledgePanel::Item(const std::string& id) const {
  const auto it = knowledgeItems.find(id);
  return it == knowledgeItems.end() ? nullptr : it->second;
}

// ---- KnowledgeContentPanel ----

void KnowledgeContentPanel::Build(ui::RectTransform& parent, KnowledgePictures pictures, std::function<void()> onClose) {
  pictures_ = std::move(pictures);
  root_ = Box("KnowledgeReader", parent, {1000, 1600}, 0, {0.10f, 0.12f, 0.20f, 1});
  auto& r = ui::Rt(*root_);
  header_ = Label("Header", r, "", 54, {940, 80}, 700);
  headImage_ = Box("HeadImage", r, {960, 300}, 480, {1, 1, 1, 1})->GetComponent<ui::Image>();
  factionImage_ = Box("FactionImage", r, {200, 200}, 480, {1, 1, 1, 1})->GetComponent<ui::Image>();
  // The text sits in a scroll view of its own (SetKnowledgeTextScrollable).
  auto* scroll = ui::CreateUiObject("ContentScroll", &r);
  ui::Rt(*scroll).SetSizeDelta({940, 620});
  scroll->AddComponent<ui::Image>()->SetColor({0, 0, 0, 0});
  scroll->AddComponent<ui::Mask>()->showMaskGraphic = false;
  contentScroll_ = scroll->AddComponent<ui::ScrollRect>();
  contentScroll_->horizontal = false;
  content_ = &ui::Rt(*ui::CreateUiObject("Content", &ui::Rt(*scroll)));
  contentScroll_->content = content_;
  info_ = Label("Info", *content_, "", kInfoMaxSize, {940, 620}, 0);
  // The text shrinks between these two sizes to fit its box. SetKnowledgeTextScrollable reads the
  // fitted size to tell whether the text is too long.
  info_->SetAutoSize(true, kInfoMinSize, kInfoMaxSize);
  // The reward: its picture, then its amount.
  reward_ = Box("Reward", r, {300, 120}, -420, {0.16f, 0.19f, 0.30f, 1});
  rewardIcon_ = Box("Icon", ui::Rt(*reward_), {96, 96}, 0, {1, 1, 1, 1})->GetComponent<ui::Image>();
  ui::Rt(rewardIcon_->gameObject()).SetAnchoredPosition({-90, 0});
  rewardIcon_->preserveAspect = true;
  amount_ = Label("Amount", ui::Rt(*reward_), "", 48, {180, 110});
  ui::Rt(amount_->gameObject()).SetAnchoredPosition({50, 0});
  // A click handler cannot await, so the claim runs detached and has to check for itself that the
  // panel still exists.
  claimButton_ = MakeButton("ClaimButton", r, "Claim", -580, [this] { platform::task::Forget(OnClaimPressed()); });
  // A claimed entry says so where its claim button was.
  tick_ = Box("CollectedTick", r, {300, 100}, -580, {0.2f, 0.6f, 0.3f, 1});
  Label("Label", ui::Rt(*tick_), core::LocalizationManager::GetTextWithKeyWithDefault(
                                     core::LocalizedStringEnum::CLAIMED, "Claimed", core::CaseType::UpperCase),
        44, {290, 90});
  Show(tick_, false);
  auto small = [&](const char* name, const char* text, float x, float y, std::function<void()> onClick) {
    auto* b = MakeButton(name, r, text, y, std::move(onClick));
    ui::Rt(b->gameObject()).SetSizeDelta({200, 110});
    ui::Rt(b->gameObject()).SetAnchoredPosition({x, y});
    return b;
  };
  // These handlers look up onPrev_ and onNext_ when tapped, so SetPrevNextOnClick can swap the
  // neighbours for each entry, and an empty function makes the tap do nothing.
  prev_ = small("PrevButton", "<", -400, -720, [this] { if (onPrev_) onPrev_(); });
  next_ = small("NextButton", ">", 400, -720, [this] { if (onNext_) onNext_(); });
  close_ = small("CloseButton", "Back", -360, 740, [this, onClose = std::move(onClose)] {
    // Hidden before the owner is told, so an entry opened from within onClose stays visible.
    Close();
    if (onClose) onClose();
  });
  Show(root_, false);
}

void KnowledgeContentPanel::OpenKnowledge(const KnowledgeObjectContent& entry) {
  Show(root_, true);
  info_->SetText(entry.info);
  header_->SetText(ui::NoParse(entry.title));
  std::string head, faction;
  bool factionShown = false;
  // The entry's index selects where the pictures come from; an index without a case leaves both
  // names empty.
  switch (entry.index) {
    case 0:
    case 1:
    case 2:
      head = core::AddressableHandler::TextureExists(entry.id) ? core::AddressableHandler::GetTexture(entry.id) : "empty";
      break;
    case 3:
      // The first 6 characters of the id are a prefix the callback does not want: a 9 character id
      // passes on its last 3. The length test makes sure something remains. Hero ids below work
      // the same way with 7.
      if (pictures_.unitHeader && entry.id.size() > 6) head = pictures_.unitHeader(entry.id.substr(6));
      break;
    case 4:
      if (pictures_.heroHeader && entry.id.size() > 7) head = pictures_.heroHeader(entry.id.substr(7));
      break;
    case 5:
      head = "faction_sprite";
      factionShown = true;
      if (pictures_.factionSkillIcon) faction = pictures_.factionSkillIcon(BeforeDot(entry.assetID));
      break;
    case 6:
      head = "faction_sprite";
      factionShown = true;
      faction = core::AddressableHandler::GetTexture(BeforeDot(entry.assetID));
      break;
    default:
      break;
  }
  // A picture the catalogue lacks would be an empty white box: hidden.
  headImage_->SetSprite(head);
  Show(&headImage_->gameObject(), SpriteDrawable(head));
  factionImage_->SetSprite(faction);
  Show(&factionImage_->gameObject(), factionShown && SpriteDrawable(faction));
  currentKnowledgeId = entry.id;
  // A tick left by a claim on the entry shown before must not carry over.
  Show(tick_, false);
  // Only the first reward is shown. With none, the amount and picture are cleared and the reward
  // box and claim button stay hidden, as they do for a claimed entry.
  const auto* first = entry.KnowledgeObjectReward.empty() ? nullptr : entry.KnowledgeObjectReward.front().get();
  amount_->SetText(first ? std::to_string(first->amount) : "");
  const std::string picture = first ? RewardArt(first->type) : std::string();
  rewardIcon_->SetSprite(picture);
  Show(&rewardIcon_->gameObject(), SpriteDrawable(picture));
  SetRewardObjectActive(!entry.isClaimed && first);
  SetClaimButtonActive(!entry.isClaimed && first);
  // Comes after SetText because it measures the new text.
  SetKnowledgeTextScrollable();
}

void KnowledgeContentPanel::SetKnowledgeTextScrollable() {
  auto& text = ui::Rt(info_->gameObject());
  // Stretches text and content over the view again, undoing the fixed height a longer entry may
  // have left; otherwise the fit would be measured in the old, taller area.
  for (ui::RectTransform* rt : {&text, content_}) {
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetOffsetMin({0, 0});
    rt->SetOffsetMax({0, 0});
    rt->SetPivot({0.5f, 1});
    rt->SetAnchoredPosition({0, 0});
  }
  if (info_->fittedFontSize() >= kInfoMaxSize) return;
  // Shrunk to fit: laid out at full size in a taller area that scrolls.
  const platform::Vector2 size = text.size();
  text.SetAnchors({0.5f, 1}, {0.5f, 1});
  text.SetPivot({0.5f, 1});
  // The smallest height (in steps of 1 from the current one + 100) at which
  // the text keeps its full size; the fit only improves with height.
  auto fitsAt = [&](float height) {
    text.SetSizeDelta({size.x, height});
    return info_->fittedFontSize() >= kInfoMaxSize;
  };
  const float start = size.y + 100;
  // Doubles the step until a height fits. From a view 620 high the tries are 720, 976 and 1488; a
  // text that needs 1000 stops at 1488 with low at 976. The bound ends the search for a text that
  // never reaches full size.
  float low = start - 1, step = 256, high = start;
  while (!fitsAt(high) && high < start + 100000) {
    low = high;
    high += step;
    step *= 2;
  }
  // Halves the gap while low stays too small and high fits, so at a distance of 1 high is the
  // answer: 976 and 1488 try 1232 next and close in on 1000. If 720 fitted at once, the gap is
  // already 1 and nothing runs.
  while (high - low > 1) {
    const float mid = low + std::floor((high - low) / 2);
    (fitsAt(mid) ? high : low) = mid;
  }
  // The last height tried may have been one that failed, so the chosen one is set again.
  text.SetSizeDelta({size.x, high});
  content_->SetAnchors({0.5f, 1}, {0.5f, 1});
  content_->SetPivot({0.5f, 1});
  // The content gets the text's height because the scroll range follows from it, and position 0
  // opens the entry at its top.
  content_->SetSizeDelta({size.x, high});
  content_->SetAnchoredPosition({0, 0});
  text.SetAnchoredPosition({0, 0});
}

Task<void> KnowledgeContentPanel::OnClaimPressed() {
  if (!claim_) co_return;
  // Hiding the claim button prevents a second claim during the wait, and locking the other buttons
  // keeps the reader on this entry until the result is shown.
  SetClaimButtonActive(false);
  SetButtonsInteractable(false);
  if (setDimmerActive) setDimmerActive(false);
  platform::engine::Ref<KnowledgeContentPanel> self(this);
  auto claim = claim_(currentKnowledgeId);
  const bool granted = co_await claim;
  // The panel may have been destroyed during the await, so no member may be used before this test.
  if (!self) co_return;
  SetButtonsInteractable(true);
  if (setDimmerActive) setDimmerActive(true);
  // Only a granted claim is collected; a refused one may be tried again.
  SetCollectedTickActive(granted);
  SetClaimButtonActive(!granted);
}

void KnowledgeContentPanel::SetClaimButtonActive(bool active) { SetButton(claimButton_, active); }
void KnowledgeContentPanel::SetCollectedTickActive(bool active) { Show(tick_, active); }
void KnowledgeContentPanel::SetRewardObjectActive(bool active) { Show(reward_, active); }

void KnowledgeContentPanel::SetPrevNextOnClick(std::function<void()> prev, std::function<void()> next) {
  onPrev_ = std::move(prev);
  onNext_ = std::move(next);
}

void KnowledgeContentPanel::SetButtonsInteractable(bool active) {
  for (ui::Button* b : {close_, prev_, next_}) b->SetInteractable(active);
}

// Only hides the reader; its objects, callbacks and current id remain for the next OpenKnowledge.
void KnowledgeContentPanel::Close() { Show(root_, false); }

}  // namespace menu::progression
