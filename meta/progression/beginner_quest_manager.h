// Beginner quests: a new player's short list of quests, claimed one after the
// other, then the beginner stage reward; until that is claimed the quest
// screen keeps its daily and seasonal lists locked. The amounts come from the
// player data of each menu load (nothing advances them on the client); every
// claim is the backend's. One per menu scene; the player model's menu set-up
// calls Initialize through core::BeginnerQuestServices. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/services/progression.h"
#include "meta/economy/menu_economy.h"
#include "meta/progression/career_views.h"
#include "platform/engine/behaviour.h"
#include "platform/task/task.h"
#include "core/assets/menu_sounds.h"

namespace meta::progression {

class BeginnerQuestManager final : public platform::engine::Behaviour, public core::BeginnerQuestServices {
 public:
  // The menu's sounds this manager plays (the audio manager's; a test sets its own).
  core::MenuSounds* sounds = &core::AudioMenuSounds();

  // Row pictures by QuestCategory.
  static constexpr int32_t INPROGRESS = 0, COMPLETED = 3, CLAIMED = 4, LOCKED = 5;

  static BeginnerQuestManager* Instance();

  // The section it drives, the live flow controller and the player whose
  // beginner quests it reads.
  void Bind(BeginnerQuestView& section, meta::economy::FlowSource flow, meta::economy::PlayerSource player);

  // ---- core::BeginnerQuestServices ----
  void Initialize() override;

  // Claims the current beginner quest (the rows' claim action).
  platform::task::Task<void> CompleteQuest();
  // Claims the beginner stage reward once every quest is claimed.
  platform::task::Task<void> CompleteBeginnerStage();
  void SetQuestsAvailable(bool active);

  // The menu's quest button badge (UIManager.UpdateQuestMenuIndicator).
  std::function<void()> updateQuestMenuIndicator;

  std::vector<std::shared_ptr<BaseQuest>> beginnerQuests;
  bool BeginnerQuestsComplete = false;
  // Beginner quests ready to claim (0 or 1 in practice).
  int32_t UnclaimedQuestCount = 0;
  int32_t currentQuestIndex = 0;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Indicate();
  meta::economy::FlowSource flow_;
  meta::economy::PlayerSource player_;
  BeginnerQuestView* section_ = nullptr;
  std::vector<QuestImageBundle> bundles_ = DefaultQuestImageBundles();
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace meta::progression
