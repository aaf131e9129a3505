// What the foundation needs of the progression subsystem: quest counters and
// the menu features built from the player data.
// Implemented by meta/progression (QuestManager, BeginnerQuestManager,
// NewsManager, MailManager, KnowledgeManager).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/enums.h"

namespace core {

class QuestServices {
 public:
  virtual ~QuestServices() = default;
  // After each menu data load (lobby configuration and player data applied).
  virtual void Initialize() = 0;
  virtual void AddEarnedExpCount(int32_t amount) = 0;
  virtual void PassQuestData(bool isMatchEnd) = 0;
  virtual void InvokeQuestChangeEvent(QuestTypes questTypes) = 0;
};

class BeginnerQuestServices {
 public:
  virtual ~BeginnerQuestServices() = default;
  virtual void Initialize() = 0;
};

class NewsServices {
 public:
  virtual ~NewsServices() = default;
  virtual void InitializeNewsData(const std::vector<std::string>& readNews, int64_t lastNewsOpened,
                                  bool isRefresh) = 0;
};

class MailServices {
 public:
  virtual ~MailServices() = default;
  virtual void InitializeMailData(const nlohmann::json& mailTokens, bool isRefresh) = 0;
};

class KnowledgeServices {
 public:
  virtual ~KnowledgeServices() = default;
  virtual void InitializeKnowledgePanel(const std::vector<std::string>& claimedIds) = 0;
};

}  // namespace core
