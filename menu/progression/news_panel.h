// The settings menu's news tab: the list (NewsPanel, rows of NewsItem) and
// the reader (NewsContentPanel) with its banner, text, link buttons and
// previous and next buttons. Passive views of
// meta::progression::NewsManager.
//
// Objects under the tab's root: "List" with rows "Row0", ... (newest
// first), "UnreadBadge" (with "Count"); the reader "NewsReader" with
// "Banner", "Body", "GeneralButton", "DiscordButton", "FacebookButton",
// "InstagramButton", "SeasonPassButton", "PrevButton", "NextButton" and
// "BackButton". Link buttons open only absolute https and http addresses.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "meta/progression/news_manager.h"
#include "platform/engine/behaviour.h"

namespace platform::engine {
class GameObject;
}
namespace platform::ui {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace platform::ui

namespace menu::progression {

using meta::progression::NewsObject;

// Whether a news link may be opened: "https://" or "http://" and a host, no
// blanks or control characters.
bool IsAllowedNewsLink(const std::string& link);

class NewsItem final : public platform::engine::Behaviour {
 public:
  void Build();
  void SetNewsItem(const NewsObject& news);
  void SetOnClick(std::function<void(const std::string&)> action) { onClick_ = std::move(action); }
  void SetRead(bool read);
  // Months 1 to 12: the localized short name ("Jan" .. "Dec"); else "".
  static std::string MonthText(int month);
  std::string id;
  const platform::ui::Text* date() const { return date_; }

 private:
  std::function<void(const std::string&)> onClick_;
  platform::ui::Text* title_ = nullptr;
  platform::ui::Text* date_ = nullptr;
  platform::engine::GameObject* readPin_ = nullptr;
};

class NewsPanel final : public platform::engine::Behaviour, public meta::progression::NewsListView {
 public:
  void Build(platform::ui::RectTransform& page);
  void SetNewsItemOnClick(std::function<void(const std::string&)> onClick) override { NewsItemOnClick = std::move(onClick); }
  void InitializeNewsPanel(const std::vector<NewsObject>& news) override;
  void ClearNewsPanel() override;
  void SetNewsReadPin(const std::string& newsId, bool read) override;
  bool ReadNewsIsInCurrentList(const std::string& newsId) const override { return _newsItems.count(newsId) > 0; }
  void SetUnreadNewsNotification(int32_t amount) override;
  size_t shownRows() const { return activePool.size(); }

 private:
  std::function<void(const std::string&)> NewsItemOnClick;
  std::map<std::string, NewsItem*> _newsItems;
  std::vector<NewsItem*> newsItemPool, activePool;
  platform::ui::RectTransform* content_ = nullptr;
  platform::engine::GameObject* badge_ = nullptr;
  platform::ui::Text* badgeCount_ = nullptr;
};

class NewsContentPanel final : public platform::engine::Behaviour, public meta::progression::NewsReaderView {
 public:
  // `openLink` opens an allowed address; `seasonPass` is the season-pass
  // button's action and `general` the general button's (both may be empty).
  void Build(platform::ui::RectTransform& parent, std::function<void(const std::string&)> openLink,
             std::function<void()> general, std::function<void()> seasonPass, std::function<void()> onBack);
  void OpenNews(const NewsObject& news) override;
  void SetPrevNextOnClick(std::function<void()> prev, std::function<void()> next) override;
  void SetPrevNextButtonsActive(bool active) override;
  void Close();

  // The default banners (type 1 takes the second).
  std::string NewsBanners[2] = {"news_banner_default", "news_banner_default_2"};

 private:
  platform::ui::Button* LinkButton(int type) const;

  std::function<void(const std::string&)> openLink_;
  std::function<void()> onPrev_, onNext_;
  platform::engine::GameObject *root_ = nullptr, *prev_ = nullptr, *next_ = nullptr;
  platform::ui::Text *body_ = nullptr, *heading_ = nullptr;
  platform::ui::Image* banner_ = nullptr;
  platform::ui::Button *general_ = nullptr, *discord_ = nullptr, *facebook_ = nullptr, *instagram_ = nullptr,
                       *seasonPass_ = nullptr;
};

}  // namespace menu::progression
