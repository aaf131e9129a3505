// The settings menu as far as its content tabs go: a settings button on the
// battle page (with a pin while there is unread mail, unseen news or an
// uncollected daily-login reward) opens a
// full-screen panel with the mail, news and knowledge tabs and a close
// button. It builds the tabs' views and their managers
// (meta::progression::BuildInfoManagers), which the player model's menu
// set-up initialises after each menu load.
//
// Objects: the button "SettingsButton" (with "Pin") under the battle page
// root; "SettingsPanel" under the overlay root with "MailTab", "NewsTab",
// "KnowledgeTab", "CloseButton" and the pages "MailPage", "NewsPage" and
// "KnowledgePage" (see mail_panel.h, news_panel.h, knowledge_panel.h).
#pragma once

#include <functional>
#include <string>

#include "meta/economy/menu_economy.h"
#include "meta/progression/info_pages.h"
#include "platform/engine/behaviour.h"
#include "platform/ui/graphic.h"

namespace platform::engine {
class GameObject;
class Runtime;
}  // namespace platform::engine
namespace platform::ui {
class RectTransform;
}

namespace menu::progression {
class MailPanel;
class MailContentPanel;
class NewsPanel;
class NewsContentPanel;
class KnowledgePanel;
class KnowledgeContentPanel;
}  // namespace menu::progression

namespace menu::shell {

using menu::progression::KnowledgeContentPanel;
using menu::progression::KnowledgePanel;
using menu::progression::MailContentPanel;
using menu::progression::MailPanel;
using menu::progression::NewsContentPanel;
using menu::progression::NewsPanel;


struct SettingsMenuOptions {
  // Opens an allowed https address of a news button (the platform's opener).
  std::function<void(const std::string& url)> openLink{};
  // Opens the community chat's invitation (the mail reader's button).
  std::function<void()> openCommunity{};
};

class SettingsMenu final : public platform::engine::Behaviour, public meta::progression::InfoSettingsHost {
 public:
  enum class Tab { Mail, News, Knowledge };

  void Build(platform::engine::Runtime& runtime, meta::economy::FlowSource flow, platform::ui::RectTransform& battlePage,
             platform::ui::RectTransform& overlayRoot, SettingsMenuOptions options);
  void Open(bool withSound = true);
  void Close();
  // What the settings button opens instead of the tabs (the settings hub).
  std::function<void()> openHub;
  bool isOpen() const;
  void ShowTab(Tab tab);
  Tab tab() const { return tab_; }

  void ContentOpened(bool knowledge) override;
  // The pin: unread mail, unseen news or `hasUncollectedDailyReward`.
  void RecomputeNotificationPin() override;
  // The daily login's flag of an uncollected reward (its screen is a later
  // menu's); the daily login recomputes the pin after each status pass.
  std::function<bool()> hasUncollectedDailyReward;
  bool pinShown() const;
  // The settings button shows its mail-received look (unread mail waits).
  bool mailReceivedLook() const { return mailReceivedLook_; }

  MailPanel* mailPanel = nullptr;
  MailContentPanel* mailReader = nullptr;
  NewsPanel* newsPanel = nullptr;
  NewsContentPanel* newsReader = nullptr;
  KnowledgePanel* knowledgePanel = nullptr;
  KnowledgeContentPanel* knowledgeReader = nullptr;
  meta::progression::InfoManagers managers;

 private:
  meta::economy::FlowSource flow_;
  platform::engine::GameObject *panel_ = nullptr, *pin_ = nullptr, *dimmer_ = nullptr;
  platform::ui::Image* openerImage_ = nullptr;
  platform::Color openerDefault_{1, 1, 1, 1};
  bool mailReceivedLook_ = false;
  platform::engine::GameObject *mailPage_ = nullptr, *newsPage_ = nullptr, *knowledgePage_ = nullptr;
  Tab tab_ = Tab::Mail;
};

// The settings button and menu with its three tabs, over the live flow.
SettingsMenu* BuildSettingsMenu(platform::engine::Runtime& runtime, meta::economy::FlowSource flow,
                                platform::ui::RectTransform& battlePage, platform::ui::RectTransform& overlayRoot,
                                SettingsMenuOptions options = {});

}  // namespace menu::shell
