/*
 * Draws the mail tab as a list of pooled rows and a reader for one mail, and passes taps on
 * through callbacks. InitializeMailPanel sorts the mails, fills a row for each and indexes the
 * rows by mail id, which is how later pin, claim and delete updates find them. It adds to the rows
 * already active, so ClearMailPanel has to run first when a list is replaced. A row tells a tap
 * from a long hold by its press and release times: the first opens the mail, the second asks to
 * delete it. The reader clears its reward slots on each OpenMail and fills them from the mail's
 * reward JSON.
 */
#include "menu/progression/mail_panel.h"

#include <algorithm>
#include <chrono>
#include <string_view>

#include <fmt/format.h>

#include "battle/screen/battle_art.h"
#include "gui/screen_parts.h"
#include "core/assets/addressable_handler.h"
#include "core/assets/localization.h"
#include "core/assets/localized_string_enum.h"
#include "menu/progression/mail_markup.h"
#include "menu/shell/row_list.h"
#include "menu/shell/ui_utilities.h"
#include "platform/base/log.h"
#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace menu::progression {

using menu::shell::ReturnRows;
using menu::shell::SpriteDrawable;
using menu::shell::StackRows;

namespace ui = platform::ui;
using namespace gui::parts;
using nlohmann::json;
using platform::engine::GameObject;

namespace {

constexpr float kRowHeight = 150, kRowGap = 20, kListTop = 560;
constexpr platform::Color kReader{0.10f, 0.12f, 0.20f, 1}, kBanner{0.35f, 0.45f, 0.75f, 1};
constexpr platform::Color kRow{0.18f, 0.22f, 0.34f, 1}, kPin{0.85f, 0.15f, 0.15f, 1}, kSlot{0.25f, 0.3f, 0.45f, 1};

// A small "x" followed by a larger number, so 5 reads as "x5".
std::string Sized(int64_t amount) { return fmt::format("<size=45>x</size><size=55>{}</size>", amount); }

// A missing key and a value of another type both give the fallback. A number stored as 5.0 is not
// an integer to the JSON library and gives it too.
int64_t IntOf(const json& o, const char* key, int64_t fallback = 0) {
  const auto it = o.find(key);
  return it != o.end() && it->is_number_integer() ? it->get<int64_t>() : fallback;
}
std::string TextOf(const json& o, const char* key) {
  const auto it = o.find(key);
  return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

// ---- MailItem ----

void MailItem::Build() {
  auto& row = ui::Rt(gameObject());
  gameObject().AddComponent<ui::Image>()->SetColor(kRow);
  button_ = gameObject().AddComponent<ui::Button>();
  button_->onPress.AddListener([this] { OnButtonDown(); });
  button_->onRelease.AddListener([this] { OnButtonUp(); });
  // OnButtonUpAt sets the flag, so the release has to be handled before the click for a hold to be
  // swallowed. The exchange also clears it, so one hold suppresses one click and the next tap
  // opens the mail again.
  button_->onClick.AddListener([this] {
    // A tap (or a press by name) opens the mail, unless its release asked to delete it.
    if (std::exchange(swallowClick_, false)) return;
    if (onClickAction) onClickAction(id);
  });
  header_ = Label("Header", row, "", 46, {640, 70}, 25);
  date_ = Label("Date", row, "", 36, {640, 50}, -40);
  auto* pin = Box("ReadPin", row, {36, 36}, 45, kPin);
  ui::Rt(*pin).SetAnchoredPosition({440, 45});
  readPin_ = pin;
}

std::string MailItem::MonthText(int month) {
  static constexpr const char* kDefaults[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  if (month < 1 || month > 12) return {};
  // The key is found by offset from JAN, so the twelve month values must stay consecutive and in
  // calendar order. Month 3 gives JAN + 2, with "Mar" as the default text.
  const auto key = static_cast<core::LocalizedStringEnum>(static_cast<int32_t>(core::LocalizedStringEnum::JAN) + month - 1);
  return core::LocalizationManager::GetTextWithKeyWithDefault(key, kDefaults[month - 1]);
}

void MailItem::SetMailItem(const MailObject& mail) {
  id = mail.id;
  // Titles come from outside: they never carry markup.
  if (header_) header_->SetText(ui::NoParse(mail.title));
  // Null rewards count as claimed, because this flag is what lets a long hold offer deletion. A
  // mail with an unclaimed reward therefore can't be deleted by holding its row.
  claimedReward = mail.rewards.is_null() ? true : mail.claimed;
  // The creation date is in milliseconds since the Unix epoch and is cut to a whole UTC day, not
  // the player's local one. For example, 1700000000000 falls on 14 November 2023 and shows as day
  // 14 with the text for November; the year is not shown.
  const auto day = std::chrono::floor<std::chrono::days>(
      std::chrono::sys_time<std::chrono::milliseconds>(std::chrono::milliseconds(mail.creation_date)));
  const std::chrono::year_month_day date{day};
  if (date_)
    date_->SetText(fmt::format("{} {}", static_cast<unsigned>(date.day()), MonthText(static_cast<int>(static_cast<unsigned>(date.month())))));
}

// The pin marks unread mail, hence the negation.
void MailItem::SetRead(bool read) { Show(readPin_, !read); }

// Both handlers read the same clock, since the hold time is the difference between the two
// readings.
void MailItem::OnButtonDown() { OnButtonDownAt(runtime().EpochMilliseconds()); }
void MailItem::OnButtonUp() { OnButtonUpAt(runtime().EpochMilliseconds()); }

void MailItem::OnButtonUpAt(int64_t nowMs) {
  buttonUpTime = nowMs;
  // The hold must be longer than the limit; one of exactly kDeletePressMs is still a tap. When the
  // reward is unclaimed, a long hold also falls through to the click and opens the mail.
  if (buttonUpTime - buttonDownTime > kDeletePressMs && claimedReward) {
    swallowClick_ = true;
    if (deletePromptAction) deletePromptAction(id);
  }
}

// ---- MailPanel ----

void MailPanel::Build(ui::RectTransform& page) {
  content_ = &ui::Rt(*ui::CreateUiObject("List", &page));
  content_->SetSizeDelta({980, 1300});
  badge_ = Box("UnreadBadge", page, {90, 90}, 700, kPin);
  ui::Rt(*badge_).SetAnchoredPosition({440, 700});
  badgeCount_ = Label("Count", ui::Rt(*badge_), "0", 44, {90, 80});
  Show(badge_, false);
  noMail_ = &Label("NoMail", page, "No mail yet", 52, {900, 120}, 200)->gameObject();
  Show(noMail_, false);
  deleteOverlay_ = Box("DeleteOverlay", page, {1080, 1920}, 0, {0, 0, 0, 0.7f});
  auto& ask = ui::Rt(*Box("Body", ui::Rt(*deleteOverlay_), {900, 520}, 0, kPanel));
  Label("Text", ask, "Delete this mail?", 56, {800, 120}, 130);
  // The button only reports the id that OpenDeleteOverlay stored. The row stays in the list until
  // DeleteMail is called for it.
  MakeButton("DeleteButton", ask, "DELETE", -20, [this] {
    Show(deleteOverlay_, false);
    if (deleteAction_ && !mailToDeleteId.empty()) deleteAction_(mailToDeleteId);
  });
  MakeButton("CancelButton", ask, "CANCEL", -190, [this] {
    Click();
    Show(deleteOverlay_, false);
  });
  Show(deleteOverlay_, false);
}

// Reuses the last pooled row or builds a new one. Build runs once per row, because running it
// again on a reused row would add its listeners and child objects twice.
MailItem* MailPanel::GetItemFromPool() {
  MailItem* item = nullptr;
  if (!mailItemPool.empty()) {
    item = mailItemPool.back();
    mailItemPool.pop_back();
  } else {
    auto* row = ui::CreateUiObject("Row", content_);
    ui::Rt(*row).SetSizeDelta({960, kRowHeight});
    item = row->AddComponent<MailItem>();
    item->Build();
    ++created_;
  }
  // The order of activePool is the display order that StackRows works from, so rows have to be
  // requested in the order they should appear.
  activePool.push_back(item);
  return item;
}

void MailPanel::InitializeMailPanel(const std::vector<MailObject>& mails) {
  // Sorting pointers avoids copying the mails. They point into the caller's vector and are not
  // kept after this call.
  std::vector<const MailObject*> sorted;
  for (const auto& m : mails) sorted.push_back(&m);
  // Newest first: dates 10, 30, 20 come out as 30, 20, 10. The stable sort leaves mails with equal
  // dates in the order they arrived.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const MailObject* a, const MailObject* b) { return a->creation_date > b->creation_date; });
  mailItems.clear();
  for (const MailObject* mail : sorted) {
    MailItem* item = GetItemFromPool();
    Show(&item->gameObject(), true);
    item->SetMailItem(*mail);
    // The handler is looked up at the time of the tap, so one assigned after the list was filled
    // still takes effect.
    item->SetOnClick([this](const std::string& id) {
      if (MailItemOnClick) MailItemOnClick(id);
    });
    // The row has to be in the map before SetMailRedPin, which finds it by id and would otherwise
    // do nothing.
    mailItems[mail->id] = item;
    SetMailRedPin(mail->id, mail->read);
    item->SetDeletePrompt([this](const std::string& id) { OpenDeleteOverlay(id); });
  }
  // Rows are named and placed in display order, so "Row0" is the newest mail.
  StackRows(activePool, kListTop, kRowHeight + kRowGap);
}

void MailPanel::ClearMailPanel() {
  ReturnRows(activePool, mailItemPool);
  // Returned rows will be filled with other mails, so an id left in the map would lead an update
  // to the wrong row.
  mailItems.clear();
}

// Gives null for an id that has no row, which the callers turn into doing nothing.
MailItem* MailPanel::Row(const std::string& mailId) const {
  const auto it = mailItems.find(mailId);
  return it == mailItems.end() ? nullptr : it->second;
}

void MailPanel::SetMailRedPin(const std::string& mailId, bool read) {
  if (MailItem* item = Row(mailId)) item->SetRead(read);
}

void MailPanel::SetRewardClaimed(const std::string& mailId, bool claimed) {
  if (MailItem* item = Row(mailId)) item->SetRewardClaimed(claimed);
}

void MailPanel::SetUnreadMailNotification(int32_t amount) {
  // Zero or less hides the badge and leaves its old number in place, since the text is set again
  // before it matters.
  Show(badge_, amount >= 1);
  if (amount >= 1 && badgeCount_) badgeCount_->SetText(std::to_string(amount));
}

void MailPanel::HasAnyMail(bool hasMail) { Show(noMail_, !hasMail); }

void MailPanel::SetDeleteButtonOnClick(std::function<void(const std::string&)> onDelete) { deleteAction_ = std::move(onDelete); }

void MailPanel::OpenDeleteOverlay(const std::string& id) {
  // The delete button reads this id when it is pressed, so it has to be the mail of the prompt now
  // showing.
  mailToDeleteId = id;
  Show(deleteOverlay_, true);
}

void MailPanel::DeleteMail(const std::string& mailId) {
  MailItem* item = Row(mailId);
  if (!item) return;
  // The row leaves both the map and the active list before it is destroyed, so that neither keeps
  // a pointer to it. It does not go back to the pool either, as its object is about to vanish.
  mailItems.erase(mailId);
  activePool.erase(std::remove(activePool.begin(), activePool.end(), item), activePool.end());
  item->gameObject().SetActive(false);  // destruction waits for the frame's end
  GameObject::Destroy(&item->gameObject());
  // Closes the gap the removed row leaves.
  StackRows(activePool, kListTop, kRowHeight + kRowGap);
}

// ---- MailContentPanel ----

MailContentPanel::Slot MailContentPanel::MakeSlot(const std::string& name, ui::RectTransform& parent, float x, float y) {
  // Builds a hidden reward box with a picture on the left and text on the right. ParseEntry shows
  // it when a reward needs it.
  Slot s;
  s.object = Box(name, parent, {200, 90}, y, kSlot);
  auto& rt = ui::Rt(*s.object);
  rt.SetAnchoredPosition({x, y});
  auto* icon = ui::CreateUiObject("Icon", &rt);
  ui::Rt(*icon).SetSizeDelta({76, 76});
  // In a box 200 wide, running from -100 to 100, the picture covers -96 to -20 and the text,
  // centred on 38, covers -22 to 98.
  ui::Rt(*icon).SetAnchoredPosition({-58, 0});
  s.icon = icon->AddComponent<ui::Image>();
  s.icon->preserveAspect = true;
  s.icon->raycastTarget = false;
  s.text = Label("Text", rt, "", 34, {120, 90});
  ui::Rt(s.text->gameObject()).SetAnchoredPosition({38, 0});
  Show(s.object, false);
  return s;
}

void MailContentPanel::Build(ui::RectTransform& parent, RewardCatalogue catalogue, std::function<void()> openCommunity,
                             std::function<void()> onBack) {
  catalogue_ = std::move(catalogue);
  root_ = Box("MailReader", parent, {1000, 1600}, 0, kReader);
  auto& r = ui::Rt(*root_);
  auto* bannerObject = Box("Banner", r, {960, 260}, 640, kBanner);
  banner_ = bannerObject->GetComponent<ui::Image>();
  defaultSprite_ = "mail_banner_default";
  banner_->SetSprite(defaultSprite_);
  title_ = Label("Title", r, "", 54, {940, 80}, 460);
  body_ = Label("Body", r, "", 40, {940, 560}, 120);
  auto& rewards = ui::Rt(*ui::CreateUiObject("Rewards", &r));
  rewards.SetSizeDelta({960, 300});
  rewards.SetAnchoredPosition({0, -300});
  gold_ = MakeSlot("GoldRow", rewards, -330, 100);
  gem_ = MakeSlot("GemRow", rewards, -110, 100);
  token_ = MakeSlot("TokenRow", rewards, 110, 100);
  // Each caption is a child of its slot, so it is shown and hidden with it.
  for (auto [slot, caption] : {std::pair{&gold_, "Gold"}, std::pair{&gem_, "Gems"}, std::pair{&token_, "Tokens"}})
    Label("Caption", ui::Rt(*slot->object), caption, 28, {200, 40}, 65);
  probability_ = Label("Probability", rewards, "", 34, {200, 60}, 100);
  ui::Rt(probability_->gameObject()).SetAnchoredPosition({330, 100});
  Show(&probability_->gameObject(), false);
  // Slots stand 220 apart from the left edge of the row: slot 0 is at -330, slot 1 at -110, slot 2
  // at 110.
  for (int i = 0; i < kChestSlots; ++i) chests_.push_back(MakeSlot("Chest" + std::to_string(i), rewards, -330.0f + 220.0f * static_cast<float>(i), 0));
  for (int i = 0; i < kCardSlots; ++i) cards_.push_back(MakeSlot("Card" + std::to_string(i), rewards, -330.0f + 220.0f * static_cast<float>(i), -100));
  for (int i = 0; i < kEmojiSlots; ++i) emojis_.push_back(MakeSlot("Emoji" + std::to_string(i), rewards, -330.0f + 220.0f * static_cast<float>(i), -200));
  // These boxes are indexed by rarity, not filled in order of arrival, so there must be one of
  // each kind for every rarity ParseEntry accepts.
  for (int i = 0; i < kRarities; ++i) {
    unitBoxes_.push_back(MakeSlot("UnitBox" + std::to_string(i), rewards, -330.0f + 220.0f * static_cast<float>(i), -300));
    heroBoxes_.push_back(MakeSlot("HeroBox" + std::to_string(i), rewards, -330.0f + 220.0f * static_cast<float>(i), -400));
  }
  // The ids are read when the button is pressed, so the claim is for the mail that OpenMail showed
  // last.
  claim_ = MakeButton("ClaimButton", r, "Claim", -620, [this] {
    if (onClaim_) onClaim_(currentMailId, currentSubSource);
  });
  claimText_ = claim_->gameObject().GetComponentInChildren<ui::Text>(true);
  prev_ = &MakeButton("PrevButton", r, "<", -620, [this] { if (onPrev_) onPrev_(); })->gameObject();
  ui::Rt(*prev_).SetSizeDelta({150, 150});
  ui::Rt(*prev_).SetAnchoredPosition({-400, -620});
  next_ = &MakeButton("NextButton", r, ">", -620, [this] { if (onNext_) onNext_(); })->gameObject();
  ui::Rt(*next_).SetSizeDelta({150, 150});
  ui::Rt(*next_).SetAnchoredPosition({400, -620});
  auto* community = MakeButton("CommunityButton", r, "Chat", -745, std::move(openCommunity));
  ui::Rt(community->gameObject()).SetSizeDelta({240, 80});
  // The reader is already closed when the callback runs.
  auto* back = MakeButton("BackButton", r, "Back", 740, [this, onBack = std::move(onBack)] {
    ClosePanel();
    if (onBack) onBack();
  });
  ui::Rt(back->gameObject()).SetSizeDelta({240, 100});
  ui::Rt(back->gameObject()).SetAnchoredPosition({-360, 740});
  overlay_ = Box("ClaimOverlay", r, {1000, 1600}, 0, {0, 0, 0, 0.5f});
  overlay_->AddComponent<ui::Button>();  // takes the taps while a claim runs
  Show(overlay_, false);
  Show(root_, false);
}

void MailContentPanel::ResetRewardIUI() {
  for (Slot* s : {&gold_, &gem_, &token_}) Show(s->object, false);
  for (auto* list : {&chests_, &cards_, &emojis_, &unitBoxes_, &heroBoxes_})
    for (auto& s : *list) Show(s.object, false);
  if (probability_) Show(&probability_->gameObject(), false);
  // The indices name the next free chest, card and emoji slot. They go back to zero with the slots
  // hidden, so the next mail fills from the first one.
  chestIndex = cardRewardIndex = emojiRewardIndex = 0;
}

// Accepts a list of entries or an object whose values are entries; its keys are ignored. Null or
// another kind of value shows no rewards.
void MailContentPanel::ParseReward(const json& rewards) {
  if (rewards.is_array()) {
    for (const auto& e : rewards) ParseEntry(e);
  } else if (rewards.is_object()) {
    for (const auto& [key, e] : rewards.items()) ParseEntry(e);
  }
}

void MailContentPanel::ParseEntry(const json& e) {
  auto skip = [](const std::string& why) { platform::log::Warn("mail: a reward entry is skipped: {}", why); };
  // The checks run in this order because reading a missing key from a const JSON object is
  // undefined.
  if (!e.is_object() || !e.contains("type") || !e["type"].is_number_integer()) return skip("no \"type\"");
  const int64_t type = e["type"].get<int64_t>();
  const int64_t amount = IntOf(e, "amount");
  // The slot shows the reward's picture (an art id: its own picture, else its
  // group's) beside the text; without the art the slot keeps its box.
  auto show = [](Slot& s, const std::string& text, std::string_view art) {
    Show(s.object, true);
    if (s.text) s.text->SetText(text);
    if (s.icon) {
      const std::string sprite = battle::screen::ArtSprite(art);
      s.icon->SetSprite(sprite);
      Show(&s.icon->gameObject(), !sprite.empty());
    }
  };
  // Gold, gems and tokens have one slot each, so a second entry of the same type replaces the
  // amount shown and is not added to it.
  switch (type) {
    case 0: return show(gold_, std::to_string(amount), "gold");
    case 1: return show(gem_, std::to_string(amount), "gems");
    case 7: return show(token_, std::to_string(amount), "tokens");
    case 2: {
      const std::string chest = TextOf(e, "chest_id");
      // The index moves on only once an entry is accepted, so an unknown chest uses up no slot.
      // When the catalogue has no chest lookup, ids are accepted unchecked.
      if (chestIndex >= kChestSlots) return skip("more chests than slots");
      if (catalogue_.chest && !catalogue_.chest(chest)) return skip("unknown chest \"" + chest.substr(0, 60) + "\"");
      return show(chests_[static_cast<size_t>(chestIndex++)], Sized(amount), chest.starts_with("chest") ? chest : "generic_chest");
    }
    case 3:
    case 4: {
      const bool hero = type == 4;
      // A nonzero reward type names a particular card. Zero, or no such field, means a card of
      // some rarity and uses the rarity boxes below. Named units and heroes share one set of slots
      // and one index.
      if (IntOf(e, "reward_type") != 0) {
        const std::string card = TextOf(e, "card_id");
        if (cardRewardIndex >= kCardSlots) return skip("more named cards than slots");
        const auto& known = hero ? catalogue_.hero : catalogue_.unit;
        if (known && !known(card)) return skip("unknown card \"" + card.substr(0, 60) + "\"");
        return show(cards_[static_cast<size_t>(cardRewardIndex++)], Sized(amount),
                    card.starts_with(hero ? "hero" : "unit") ? card : hero ? "generic_hero" : "generic_unit");
      }
      // A missing rarity becomes -1 and is refused, so it can't pass for rarity 0. The range check
      // also protects the index into the boxes.
      const int64_t rarity = IntOf(e, "rarity", -1);
      if (rarity < 0 || rarity >= kRarities) return skip("rarity outside 0 to 3");
      const int64_t probability = IntOf(e, "probability");
      // The reader has one probability label, so with several rarity entries the last one sets its
      // text.
      if (probability_) {
        Show(&probability_->gameObject(), true);
        probability_->SetText("%" + std::to_string(probability));
      }
      auto& box = (hero ? heroBoxes_ : unitBoxes_)[static_cast<size_t>(rarity)];
      // At probability 100 an amount of 3 shows as "x3". At any other value it shows as "x0-3",
      // since the player may get fewer.
      return show(box, probability == 100 ? Sized(amount) : "x0-" + std::to_string(amount),
                  hero ? "generic_hero" : "generic_unit");
    }
    case 6: {
      const int64_t index = IntOf(e, "emoji_index", -1);
      if (emojiRewardIndex >= kEmojiSlots) return skip("more emojis than slots");
      if (index < 0 || (catalogue_.emoji && !catalogue_.emoji(static_cast<int32_t>(index)))) return skip("unknown emoji");
      // The emoji's own picture where the loaded sets hold it, else the art's.
      Slot& slot = emojis_[static_cast<size_t>(emojiRewardIndex++)];
      // The general picture goes in first and stays unless the emoji has a sprite of its own.
      show(slot, "", "generic_emoji");
      if (const std::string own = fmt::format("emoji_{}", index); HasSprite(own)) {
        slot.icon->SetSprite(own);
        Show(&slot.icon->gameObject(), true);
      }
      return;
    }
    default:
      return;  // other kinds (plain cards) show nothing
  }
}

// The namespace is spelled out because the bare name would find this method again and recurse
// without end.
std::string MailContentPanel::ParseHTMLContent(const std::string& htmlString) { return menu::progression::ParseHTMLContent(htmlString); }

void MailContentPanel::OpenMail(const MailObject& mail) {
  Show(root_, true);
  // Has to come before ParseReward, or slots from the previous mail would stay visible and new
  // rewards would start at its indices.
  ResetRewardIUI();
  currentMailId = mail.id;
  currentSubSource = mail.subSource;
  ParseReward(mail.rewards);
  SetClaimButtonActive(mail.HasRewards());
  if (title_) title_->SetText(ui::NoParse(mail.title));
  if (body_) body_->SetText(ParseHTMLContent(mail.htmlContent));
  OnMailClaimed(mail.claimed);
  // The texture is looked up only when the mail names one that exists; otherwise the default
  // banner is used.
  const bool own = !mail.bannerReference.empty() && core::AddressableHandler::TextureExists(mail.bannerReference);
  if (banner_) {
    banner_->SetSprite(own ? core::AddressableHandler::GetTexture(mail.bannerReference) : defaultSprite_);
    // Without its picture the banner would be an empty coloured box.
    Show(&banner_->gameObject(), SpriteDrawable(banner_->sprite()));
  }
}

// Sets the claim button's text, whether it can be tapped and its colour together, for either
// state. It does not decide whether the button is visible; SetClaimButtonActive does.
void MailContentPanel::OnMailClaimed(bool isClaimed) {
  using core::LocalizedStringEnum;
  if (claimText_) {
    claimText_->SetText(isClaimed ? core::LocalizationManager::GetTextWithKeyWithDefault(LocalizedStringEnum::CLAIMED, "Claimed",
                                                                                        core::CaseType::TitleCase)
                                  : core::LocalizationManager::GetTextWithKeyWithDefault(LocalizedStringEnum::CLAIM, "Claim",
                                                                                        core::CaseType::TitleCase));
  }
  if (!claim_) return;
  claim_->SetInteractable(!isClaimed);
  if (auto* image = claim_->gameObject().GetComponent<ui::Image>())
    image->SetColor(isClaimed ? platform::Color{0.5f, 0.5f, 0.5f, 1} : kButton);
}

void MailContentPanel::SetClaimButtonOnClick(std::function<void(const std::string&, const std::string&)> onClick) {
  onClaim_ = std::move(onClick);
}

// While shown, the overlay's own button catches taps meant for the reader beneath it.
void MailContentPanel::SetClaimOverlay(bool active) { Show(overlay_, active); }
void MailContentPanel::SetClaimButtonActive(bool active) {
  if (claim_) Show(&claim_->gameObject(), active);
}

void MailContentPanel::SetPrevNextOnClick(std::function<void()> prev, std::function<void()> next) {
  // Either callback may be empty, as the buttons test theirs before calling.
  onPrev_ = std::move(prev);
  onNext_ = std::move(next);
}

void MailContentPanel::SetPrevNextButtonsActive(bool active) {
  Show(prev_, active);
  Show(next_, active);
}

void MailContentPanel::ClosePanel() {
  // Hides the reward slots too, though the ids of the last mail remain until another is opened.
  ResetRewardIUI();
  Show(root_, false);
}

}  // namespace menu::progression
