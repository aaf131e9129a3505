/*
 * Merges the lobby tables' news into records held for the life of the menu, and derives from them
 * the unread count and the unseen flag. The two are separate: opening an item and a successful
 * backend reply make it read, while seen depends only on creation dates against seenUpTo_. Records
 * are matched by id and none is removed, so a merge can add items or replace them but not shorten
 * the list. The views and the settings host are optional, and the records are kept without them.
 */
#include "meta/progression/news_manager.h"

#include <algorithm>

#include "backend/lobby/lobby_tables.h"
#include "backend/actions/menu_actions.h"
#include "core/service.h"
#include "platform/engine/ref.h"
#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"

namespace meta::progression {

using platform::task::Task;

NewsManager* NewsManager::Instance() { return core::Service<NewsManager>::Get(); }

void NewsManager::Awake() {
  // The first instance keeps the service; a later one registers nothing.
  if (Instance() && Instance() != this) return;
  core::Service<NewsManager>::Provide(runtime(), this, this);
  core::Service<core::NewsServices>::Provide(runtime(), this, this);
}

void NewsManager::Initialize(NewsListView* list, NewsReaderView* reader, InfoSettingsHost* settings,
                             economy::EconomyContext context) {
  list_ = list;
  reader_ = reader;
  settings_ = settings;
  context_ = std::move(context);
}

NewsObject* NewsManager::Find(const std::string& id) {
  const auto it = std::find_if(newsDictionary.begin(), newsDictionary.end(), [&](const NewsObject& n) { return n.id == id; });
  return it == newsDictionary.end() ? nullptr : &*it;
}

void NewsManager::InitializeNewsData(const std::vector<std::string>& readIds, int64_t lastNewsOpened, bool isRefresh) {
  platform::engine::Ref<NewsManager> self(this);
  if (reader_) reader_->SetPrevNextOnClick([self] { if (self) self->PrevNews(); }, [self] { if (self) self->NextNews(); });
  const auto* tables = context_.Tables();
  std::vector<NewsObject> incoming = tables ? tables->NewsObjects : std::vector<NewsObject>{};
  // Sorts only the incoming batch, with equal dates left in table order. Items new in a refresh
  // are appended after the held ones, even when they are newer.
  std::stable_sort(incoming.begin(), incoming.end(),
                   [](const NewsObject& a, const NewsObject& b) { return a.creation_date > b.creation_date; });
  // Unseen is news created after the last opening of the panel, whether the
  // player data or this menu's own SetNewsSeen saw it last.
  seenUpTo_ = std::max(seenUpTo_, lastNewsOpened);
  bool anyNew = false;
  for (auto& n : incoming) {
    if (n.id.empty()) continue;
    if (NewsObject* held = Find(n.id)) {
      n.read = n.read || held->read;  // read state only grows
      *held = n;
    } else {
      anyNew = true;
      newsDictionary.push_back(n);
    }
  }
  // The comparison is strict: with seenUpTo_ at 1000, an item created at 1000 is seen and one at
  // 1001 is not.
  unseenNews = std::any_of(newsDictionary.begin(), newsDictionary.end(),
                           [&](const NewsObject& n) { return seenUpTo_ < n.creation_date; });
  if (isRefresh && !anyNew) return;
  if (reader_) reader_->SetPrevNextButtonsActive(newsDictionary.size() > 1);
  if (settings_) settings_->RecomputeNotificationPin();
  // A provisional value, recounted below once the read ids are applied.
  unreadNews = static_cast<int32_t>(newsDictionary.size());
  if (list_) {
    if (isRefresh) {
      list_->ClearNewsPanel();
    } else {
      list_->SetNewsItemOnClick([self](const std::string& id) {
        if (self) platform::task::Forget(self->OpenNewsContent(id));
      });
    }
    list_->InitializeNewsPanel(newsDictionary);
  }
  // Runs after the rows are built, because the pins and the membership test refer to rows. Without
  // a list view the records alone are marked.
  for (const auto& id : readIds) {
    NewsObject* n = Find(id);
    if (!n || (list_ && !list_->ReadNewsIsInCurrentList(id))) continue;
    if (list_) list_->SetNewsReadPin(id, true);
    n->read = true;
  }
  // A fresh count, so repeated or unknown read ids cannot distort it.
  unreadNews = static_cast<int32_t>(std::count_if(newsDictionary.begin(), newsDictionary.end(),
                                                  [](const NewsObject& n) { return !n.read; }));
  if (list_) list_->SetUnreadNewsNotification(unreadNews);
}

Task<void> NewsManager::OpenNewsContent(std::string newsId) {
  sounds->Play(isNextPrevClick ? "click" : "ui_transition_up");
  NewsObject* news = Find(newsId);
  if (!news) co_return;
  if (reader_) reader_->OpenNews(*news);
  if (settings_) settings_->ContentOpened(false);
  currentNewsId = newsId;
  if (news->read) co_return;
  auto* actions = context_.Actions();
  if (!actions) co_return;
  platform::engine::Ref<NewsManager> self(this);
  auto call = actions->ReadNews(newsId);
  const bool ok = co_await call;
  if (!self || !ok) co_return;
  // The record is looked up again because a refresh during the await may have grown the vector and
  // moved its elements, leaving `news` dangling. The read test keeps two overlapping openings of
  // one item from lowering the count twice.
  NewsObject* held = Find(newsId);
  if (!held || held->read) co_return;
  held->read = true;
  if (list_) list_->SetNewsReadPin(newsId, true);
  unreadNews = std::max(0, unreadNews - 1);
  if (list_) list_->SetUnreadNewsNotification(unreadNews);
}

void NewsManager::StepTo(int direction) {
  if (newsDictionary.empty()) return;
  const auto n = static_cast<int>(newsDictionary.size());
  const auto it = std::find_if(newsDictionary.begin(), newsDictionary.end(),
                               [&](const NewsObject& o) { return o.id == currentNewsId; });
  // An unknown current id counts as index 0.
  const int index = it == newsDictionary.end() ? 0 : static_cast<int>(it - newsDictionary.begin());
  // OpenNewsContent reads the flag in its first line, before it can suspend, so it needs to be set
  // only around this call.
  isNextPrevClick = true;
  // Adding n before the second modulo keeps the index non-negative: stepping back from 0 among 3
  // items gives (-1 + 3) % 3 = 2.
  platform::task::Forget(OpenNewsContent(newsDictionary[static_cast<size_t>(((index + direction) % n + n) % n)].id));
  isNextPrevClick = false;
}

void NewsManager::NextNews() { StepTo(1); }
void NewsManager::PrevNews() { StepTo(-1); }

void NewsManager::SetNewsSeen() {
  unseenNews = false;
  // Raising the mark to the newest held date keeps these items seen when a later refresh still
  // brings an older lastNewsOpened.
  for (const auto& n : newsDictionary) seenUpTo_ = std::max(seenUpTo_, n.creation_date);
}

}  // namespace meta::progression
