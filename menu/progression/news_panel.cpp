/*
 * Draws the news list and the reader and holds no news of its own; the manager pushes data in
 * through the two view interfaces. InitializeNewsPanel sorts the items newest first and binds each
 * to a row taken from the pool. A tap on a row reports its id through NewsItemOnClick, and
 * OpenNews then fills the reader for whichever item it is given. Build must run once on each class
 * before its other methods, since it creates the objects they change.
 */
#include "menu/progression/news_panel.h"

#include <algorithm>
#include <chrono>
#include <string_view>

#include "gui/screen_parts.h"
#include "core/assets/addressable_handler.h"
#include "core/assets/localization.h"
#include "core/user.h"
#include "menu/shell/row_list.h"
#include "menu/shell/ui_utilities.h"
#include "platform/base/log.h"
#include "platform/engine/game_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace menu::progression {

using menu::shell::ReturnRows;
using menu::shell::SpriteDrawable;
using menu::shell::StackRows;

namespace ui = platform::ui;
using namespace gui::parts;

namespace {
constexpr float kNewsRowHeight = 150, kNewsRowGap = 20, kNewsListTop = 560;
constexpr platform::Color kNewsRow{0.18f, 0.22f, 0.34f, 1}, kNewsPin{0.85f, 0.15f, 0.15f, 1};
}  // namespace

bool IsAllowedNewsLink(const std::string& link) {
  if (link.size() > 2048) return false;
  size_t host = 0;
  for (std::string_view scheme : {std::string_view("https://"), std::string_view("http://")})
    if (link.compare(0, scheme.size(), scheme) == 0) host = scheme.size();
  if (host == 0 || link.size() <= host || link[host] == '/') return false;  // another scheme, or no host
  // The cast to unsigned char matters where char is signed: bytes from 0x80 up, as in UTF-8 text,
  // would otherwise be negative and count as control characters.
  return std::none_of(link.begin(), link.end(), [](char c) {
    return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f || c == '"' || c == '<' || c == '>' || c == '\\';
  });
}

// ---- NewsItem ----

void NewsItem::Build() {
  auto& row = ui::Rt(gameObject());
  gameObject().AddComponent<ui::Image>()->SetColor(kNewsRow);
  // The listener reads id at the tap, so a row reused for another item reports the new item
  // without a new listener.
  gameObject().AddComponent<ui::Button>()->onClick.AddListener([this] {
    if (onClick_) onClick_(id);
  });
  title_ = Label("Title", row, "", 46, {760, 100});
  date_ = Label("Date", row, "", 30, {160, 50}, -30);
  ui::Rt(date_->gameObject()).SetAnchoredPosition({400, -30});
  readPin_ = Box("ReadPin", row, {36, 36}, 45, kNewsPin);
  ui::Rt(*readPin_).SetAnchoredPosition({440, 45});
}

void NewsItem::SetNewsItem(const NewsObject& news) {
  id = news.id;
  if (title_) title_->SetText(ui::NoParse(news.title));
  // The day of the month and the month's short name, from the UTC date.
  const int64_t days = (news.creation_date >= 0 ? news.creation_date : news.creation_date - 86'399'999) / 86'400'000;
  // Division in C++ rounds toward zero, so dates before 1970 are first moved down by one
  // millisecond less than a day. -1 gives day -1 (31 Dec) rather than day 0, and 86,400,000 gives
  // day 1, shown as "2 Jan".
  const std::chrono::year_month_day day{std::chrono::sys_days{std::chrono::days{days}}};
  if (date_)
    date_->SetText(std::to_string(static_cast<unsigned>(day.day())) + " " +
                   MonthText(static_cast<int>(static_cast<unsigned>(day.month()))));
}

std::string NewsItem::MonthText(int month) {
  using K = core::LocalizedStringEnum;
  // Both tables run from January to December and are read with month - 1, so they must keep the
  // same order and length.
  static constexpr K kKeys[] = {K::JAN, K::FEB, K::MAR, K::APR, K::MAY, K::JUN,
                                K::JUL, K::AUG, K::SEP, K::OCT, K::NOV, K::DEC};
  static constexpr const char* kNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  if (month < 1 || month > 12) return {};
  return core::LocalizationManager::GetTextWithKeyWithDefault(kKeys[month - 1], kNames[month - 1]);
}

void NewsItem::SetRead(bool read) { Show(readPin_, !read); }

// ---- NewsPanel ----

void NewsPanel::Build(ui::RectTransform& page) {
  content_ = &ui::Rt(*ui::CreateUiObject("List", &page));
  content_->SetSizeDelta({980, 1300});
  badge_ = Box("UnreadBadge", page, {90, 90}, 700, kNewsPin);
  ui::Rt(*badge_).SetAnchoredPosition({440, 700});
  badgeCount_ = Label("Count", ui::Rt(*badge_), "0", 44, {90, 80});
  Show(badge_, false);
}

// Takes rows from the pool first and creates one only when it is empty. activePool is not emptied
// here, so rows still shown must go back through ClearNewsPanel before the next list arrives, or
// they stay above the new ones.
void NewsPanel::InitializeNewsPanel(const std::vector<NewsObject>& news) {
  std::vector<const NewsObject*> sorted;
  for (const auto& n : news) sorted.push_back(&n);
  // A stable sort keeps items of the same date in the order they came. The pointers refer into the
  // caller's vector and are used only during this call.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const NewsObject* a, const NewsObject* b) { return a->creation_date > b->creation_date; });
  _newsItems.clear();
  for (const NewsObject* n : sorted) {
    NewsItem* item = nullptr;
    if (!newsItemPool.empty()) {
      item = newsItemPool.back();
      newsItemPool.pop_back();
    } else {
      auto* row = ui::CreateUiObject("Row", content_);
      ui::Rt(*row).SetSizeDelta({960, kNewsRowHeight});
      item = row->AddComponent<NewsItem>();
      item->Build();
    }
    activePool.push_back(item);
    Show(&item->gameObject(), true);
    item->SetNewsItem(*n);
    item->SetRead(n->read);
    // One binding per row: a row taken again from the pool replaces its old one.
    item->SetOnClick([this](const std::string& id) {
      if (NewsItemOnClick) NewsItemOnClick(id);
    });
    // With a repeated id both rows are shown, but SetNewsReadPin reaches only the later one.
    _newsItems[n->id] = item;
  }
  // Rows follow each other every 150 + 20 = 170 units, starting at the list's top.
  StackRows(activePool, kNewsListTop, kNewsRowHeight + kNewsRowGap);
}

void NewsPanel::ClearNewsPanel() {
  ReturnRows(activePool, newsItemPool);
  _newsItems.clear();
}

void NewsPanel::SetNewsReadPin(const std::string& newsId, bool read) {
  if (const auto it = _newsItems.find(newsId); it != _newsItems.end()) it->second->SetRead(read);
}

void NewsPanel::SetUnreadNewsNotification(int32_t amount) {
  Show(badge_, amount > 0);
  if (badgeCount_) badgeCount_->SetText(std::to_string(amount));
}

// ---- NewsContentPanel ----

void NewsContentPanel::Build(ui::RectTransform& parent, std::function<void(const std::string&)> openLink,
                             std::function<void()> general, std::function<void()> seasonPass, std::function<void()> onBack) {
  openLink_ = std::move(openLink);
  root_ = Box("NewsReader", parent, {1000, 1600}, 0, {0.10f, 0.12f, 0.20f, 1});
  auto& r = ui::Rt(*root_);
  banner_ = Box("Banner", r, {960, 260}, 640, {1, 1, 1, 1})->GetComponent<ui::Image>();
  heading_ = Label("Heading", r, "", 56, {940, 90}, 465);
  body_ = Label("Body", r, "", 40, {940, 740}, 40);
  // Every button inside the reader's 1000-wide box.
  auto small = [&](const char* name, const char* text, float x, float y, std::function<void()> onClick,
                   float width = 300) {
    // MakeButton takes only a height, so the lambda sets the width and the x position afterwards.
    auto* b = MakeButton(name, r, text, y, std::move(onClick));
    ui::Rt(b->gameObject()).SetSizeDelta({width, 110});
    ui::Rt(b->gameObject()).SetAnchoredPosition({x, y});
    return b;
  };
  general_ = small("GeneralButton", "Play", -330, -430, std::move(general));
  // The three link buttons start without an action; OpenNews gives them one for the item on show.
  // The general and pass buttons keep the action bound here.
  discord_ = small("DiscordButton", "Chat", 0, -430, {});
  facebook_ = small("FacebookButton", "Page", 330, -430, {});
  instagram_ = small("InstagramButton", "Photos", -330, -560, {});
  seasonPass_ = small("SeasonPassButton", "Pass", 330, -560, std::move(seasonPass));
  // onPrev_ and onNext_ are read at the tap, so SetPrevNextOnClick may come after Build.
  prev_ = &small("PrevButton", "<", -390, -700, [this] { if (onPrev_) onPrev_(); }, 180)->gameObject();
  next_ = &small("NextButton", ">", 390, -700, [this] { if (onNext_) onNext_(); }, 180)->gameObject();
  small("BackButton", "Back", -360, 740, [this, onBack = std::move(onBack)] {
    Close();
    if (onBack) onBack();
  }, 240);
  Show(root_, false);
}

// Types 0 and 4 are handled in OpenNews before this is asked. A type outside 1 to 3 gives null,
// and its action is then ignored.
ui::Button* NewsContentPanel::LinkButton(int type) const {
  switch (type) {
    case 1: return discord_;
    case 2: return facebook_;
    case 3: return instagram_;
    default: return nullptr;
  }
}

void NewsContentPanel::OpenNews(const NewsObject& news) {
  Show(root_, true);
  if (heading_) heading_->SetText(ui::NoParse(news.title));
  // The body goes in as it arrived so its markup takes effect, whereas the title goes through
  // NoParse.
  if (body_) body_->SetText(news.htmlContent);
  const bool own = !news.bannerReference.empty() && core::AddressableHandler::TextureExists(news.bannerReference);
  if (banner_) {
    banner_->SetSprite(own ? core::AddressableHandler::GetTexture(news.bannerReference) : NewsBanners[news.type == 1 ? 1 : 0]);
    // Without its picture the banner would be an empty white box.
    Show(&banner_->gameObject(), SpriteDrawable(banner_->sprite()));
  }
  // Buttons of the item shown before are hidden and the old links dropped, otherwise a tap would
  // open the earlier item's address as well.
  for (ui::Button* b : {general_, discord_, facebook_, instagram_, seasonPass_}) Show(&b->gameObject(), false);
  for (ui::Button* b : {discord_, facebook_, instagram_}) b->onClick.RemoveAllListeners();
  const auto* user = core::User::Instance();
  for (const auto& action : news.action_buttons) {
    if (action.type == 0) {
      // Players with the premium pass do not get the general button, even when the item asks for
      // it.
      Show(&general_->gameObject(), !(user && user->isPremium));
    } else if (action.type == 4) {
      Show(&seasonPass_->gameObject(), true);
    } else if (ui::Button* b = LinkButton(action.type)) {
      if (!IsAllowedNewsLink(action.link)) {
        platform::log::Warn("news \"{}\": the link \"{}\" is not an http(s) address; its button is hidden", news.id,
                            action.link.substr(0, 80));
        continue;
      }
      Show(&b->gameObject(), true);
      // The link is copied into the listener, because the news object need not outlive this call.
      b->onClick.AddListener([this, link = action.link] {
        if (openLink_) openLink_(link);
      });
    }
  }
}

void NewsContentPanel::SetPrevNextOnClick(std::function<void()> prev, std::function<void()> next) {
  onPrev_ = std::move(prev);
  onNext_ = std::move(next);
}

void NewsContentPanel::SetPrevNextButtonsActive(bool active) {
  Show(prev_, active);
  Show(next_, active);
}

void NewsContentPanel::Close() { Show(root_, false); }

}  // namespace menu::progression
