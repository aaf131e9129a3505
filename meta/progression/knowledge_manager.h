// KnowledgeManager: the knowledge base of the settings menu (sections of
// entries about units, heroes, factions and rules, from the lobby
// configuration) with a one-time reward per entry. A claim credits only
// what the backend's reply grants, and only a granted claim marks the entry
// claimed; a failed claim leaves it claimable.
//
// One object of the menu scene; it provides itself as
// core::KnowledgeServices. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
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

using core::lobby::KnowledgeObjectContent;

// The section of this kind is hidden while the player has at most this many trophies.
inline constexpr int32_t kLateKnowledgeSection = 5;
inline constexpr int32_t kLateKnowledgeMaxTrophy = 199;

// The knowledge list (KnowledgePanel).
class KnowledgeListView {
 public:
  virtual ~KnowledgeListView() = default;
  virtual void ClearKnowledgePanel() = 0;
  virtual void InitializeTitle(const std::string& title) = 0;
  virtual void InitializeItem(const KnowledgeObjectContent& entry, std::function<void(const std::string& id)> onClick) = 0;
  // Hides the unclaimed-reward pin of that entry.
  virtual void SetKnowledgeReadPin(const std::string& id) = 0;
};

// The knowledge reader (KnowledgeContentPanel).
class KnowledgeReaderView {
 public:
  virtual ~KnowledgeReaderView() = default;
  virtual void OpenKnowledge(const KnowledgeObjectContent& entry) = 0;
  // The claim: given the entry id, finishes with true when it was granted.
  virtual void SetClaimButtonOnClick(std::function<platform::task::Task<bool>(const std::string& id)> claim) = 0;
  virtual void SetClaimButtonActive(bool active) = 0;
  virtual void SetCollectedTickActive(bool active) = 0;
  virtual void SetPrevNextOnClick(std::function<void()> prev, std::function<void()> next) = 0;
};

class KnowledgeManager final : public platform::engine::Behaviour, public core::KnowledgeServices {
 public:
  // The menu's sounds this manager plays (the audio manager's; a test sets its own).
  core::MenuSounds* sounds = &core::AudioMenuSounds();

  static KnowledgeManager* Instance();

  void Initialize(KnowledgeListView* list, KnowledgeReaderView* reader, InfoSettingsHost* settings,
                  economy::EconomyContext context);

  void InitializeKnowledgePanel(const std::vector<std::string>& claimedIds) override;
  // Unknown ids (a skipped section's, a typo) are ignored.
  void OpenKnowledgeContent(const std::string& id);
  // True when the backend granted the claim.
  platform::task::Task<bool> ClaimKnowledgeRewards(std::string id);
  int32_t ReturnRemainingKnowledge() const;
  void NextNews();
  void PrevNews();
  void BackToKnowledgePanel();

  const KnowledgeObjectContent* Find(const std::string& id) const;
  size_t size() const { return knowledgeDictionary.size(); }

  std::string currentKnowledgeId;
  bool isNextPrevClick = false;

 protected:
  void Awake() override;

 private:
  void StepTo(int direction);

  // Copies of the lobby's entries, in list order.
  std::vector<std::shared_ptr<KnowledgeObjectContent>> knowledgeDictionary;
  KnowledgeListView* list_ = nullptr;
  KnowledgeReaderView* reader_ = nullptr;
  InfoSettingsHost* settings_ = nullptr;
  economy::EconomyContext context_;
};

}  // namespace meta::progression
