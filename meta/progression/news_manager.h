// NewsManager: the lobby configuration's news in the settings menu, newest
// first. It keeps the unread count (the list's badge) and whether news came
// that the player has not seen since the last opening of the panel (the
// settings button's pin), marks news read on the backend, and drives the
// news list and reader views.
//
// One object of the menu scene; it provides itself as core::NewsServices.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/lobby/menu_records.h"
#include "core/services/progression.h"
#include "meta/economy/economy_context.h"
#include "meta/progression/info_views.h"
#include "platform/engine/behaviour.h"
#include "platform/task/task.h"
#include "core/assets/menu_sounds.h"

namespace meta::progression {

using core::lobby::NewsObject;

// The news list (NewsPanel).
class NewsListView {
 public:
  virtual ~NewsListView() = default;
  virtual void SetNewsItemOnClick(std::function<void(const std::string& newsId)> onClick) = 0;
  virtual void InitializeNewsPanel(const std::vector<NewsObject>& news) = 0;
  virtual void ClearNewsPanel() = 0;
  virtual void SetNewsReadPin(const std::string& newsId, bool read) = 0;
  virtual bool ReadNewsIsInCurrentList(const std::string& newsId) const = 0;
  virtual void SetUnreadNewsNotification(int32_t amount) = 0;
};

// The news reader (NewsContentPanel).
class NewsReaderView {
 public:
  virtual ~NewsReaderView() = default;
  virtual void OpenNews(const NewsObject& news) = 0;
  virtual void SetPrevNextOnClick(std::function<void()> prev, std::function<void()> next) = 0;
  virtual void SetPrevNextButtonsActive(bool active) = 0;
};

class NewsManager final : public platform::engine::Behaviour, public core::NewsServices {
 public:
  // The menu's sounds this manager plays (the audio manager's; a test sets its own).
  core::MenuSounds* sounds = &core::AudioMenuSounds();

  static NewsManager* Instance();

  void Initialize(NewsListView* list, NewsReaderView* reader, InfoSettingsHost* settings,
                  economy::EconomyContext context);

  // `lastNewsOpened`: epoch milliseconds of the player's last opening of the
  // news panel; only news created after it (or after SetNewsSeen) is unseen.
  void InitializeNewsData(const std::vector<std::string>& readIds, int64_t lastNewsOpened, bool isRefresh) override;

  platform::task::Task<void> OpenNewsContent(std::string newsId);
  void NextNews();
  void PrevNews();
  // The settings screen showed its main page: everything so far is seen.
  void SetNewsSeen();
  bool HasUnseenNews() const { return unseenNews; }

  // In list order (first arrival; refreshes replace records in place).
  const std::vector<NewsObject>& news() const { return newsDictionary; }

  int32_t unreadNews = 0;
  bool unseenNews = false;
  std::string currentNewsId;
  bool isNextPrevClick = false;

 protected:
  void Awake() override;

 private:
  NewsObject* Find(const std::string& id);
  void StepTo(int direction);

  std::vector<NewsObject> newsDictionary;
  int64_t seenUpTo_ = 0;
  NewsListView* list_ = nullptr;
  NewsReaderView* reader_ = nullptr;
  InfoSettingsHost* settings_ = nullptr;
  economy::EconomyContext context_;
};

}  // namespace meta::progression
