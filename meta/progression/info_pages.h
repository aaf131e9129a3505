// The settings menu's three content managers (mail, news, knowledge) as the
// client builds them in the main-menu scene: created over the given views
// and registered in the scene's manager hub, where the player model's menu
// set-up finds and initialises them after each menu load.
#pragma once

#include "meta/economy/menu_economy.h"
#include "meta/progression/knowledge_manager.h"
#include "meta/progression/mail_manager.h"
#include "meta/progression/news_manager.h"

namespace meta::progression {

// The views the managers drive; any may be null.
struct InfoViews {
  InfoSettingsHost* settings = nullptr;
  MailListView* mailList = nullptr;
  MailReaderView* mailReader = nullptr;
  NewsListView* newsList = nullptr;
  NewsReaderView* newsReader = nullptr;
  KnowledgeListView* knowledgeList = nullptr;
  KnowledgeReaderView* knowledgeReader = nullptr;
};

struct InfoManagers {
  MailManager* mail = nullptr;
  NewsManager* news = nullptr;
  KnowledgeManager* knowledge = nullptr;
};

// Creates the three managers in the scene being built (and the scene's hub
// when it has none).
InfoManagers BuildInfoManagers(platform::engine::Runtime& runtime, economy::FlowSource flow,
                               economy::PlayerSource player, const InfoViews& views);

}  // namespace meta::progression
