/*
 * Builds the career and beginner quest screens and joins each one to a newly created manager
 * object. A builder first counts the data there is, so that the screen's fixed pools are large
 * enough, then creates the UI object, builds it and hands it to the manager together with the
 * flow. The career manager reaches the player's position through UserCareer, an adapter without
 * state of its own that looks up core::User on each call.
 */
#include "menu/progression/career_screens.h"

#include <algorithm>
#include <utility>

#include "client/connection_manager.h"
#include "gui/screen_parts.h"
#include "core/managers.h"
#include "core/user.h"
#include "meta/progression/beginner_quest_manager.h"
#include "meta/progression/career_manager.h"
#include "platform/engine/runtime.h"
#include "platform/ui/rect_transform.h"

namespace menu::progression {

using meta::progression::BeginnerQuestManager;
using meta::progression::CareerManager;

namespace {

// The player model's career fields as the career manager's record.
class UserCareer final : public core::CareerRecord {
 public:
  core::CareerPosition careerPosition() const override {
    const auto& u = *core::User::Instance();
    return {u.currentCareerStageIndex, u.currentCareerQuestIndex, u.currentCareerQuestProgress};
  }
  void SetCareerPosition(const core::CareerPosition& p) override {
    auto& u = *core::User::Instance();
    u.currentCareerStageIndex = p.stage;
    u.currentCareerQuestIndex = p.quest;
    u.currentCareerQuestProgress = p.progress;
  }
  const nlohmann::json& cachedCareerQuest() const override { return core::User::Instance()->currentCachedQuest; }
  void SetCachedCareerQuest(nlohmann::json record) override {
    core::User::Instance()->currentCachedQuest = std::move(record);
  }
};

// The current player's record; null while there is no player.
core::CareerRecord* PlayerCareer() {
  // One adapter serves whoever is the current user. Its methods dereference the user unchecked, so
  // this null test has to come before their use, and the returned pointer must not be used once
  // the user is gone.
  static UserCareer career;
  return core::User::Instance() ? &career : nullptr;
}

}  // namespace

CareerPanel* BuildCareerPanel(platform::engine::Runtime& runtime, meta::economy::FlowSource flow,
                              platform::ui::RectTransform& parent) {
  auto* f = flow ? flow() : nullptr;
  // The pools never go below one card and one row. Stages with 3, 5 and 4 quests give 3 cards and
  // 5 rows, the largest stage deciding the rows.
  int32_t cards = 1, rows = 1;
  if (f) {
    const auto& stages = f->lobbyTables().CareerStages;
    cards = std::max<int32_t>(1, static_cast<int32_t>(stages.size()));
    for (const auto& s : stages) rows = std::max(rows, static_cast<int32_t>(s.quests.size()));
  }
  auto* object = platform::ui::CreateUiObject("CareerPanel", &parent);
  auto* panel = object->AddComponent<CareerPanel>();
  panel->Build(cards, rows);
  auto* manager = runtime.CreateGameObject("CareerManager")->AddComponent<CareerManager>();
  // The manager gets the function, not a record, so it can ask again when the player changes. The
  // flow was called above, so it may be moved only here.
  manager->InitializeCareerData(*panel, std::move(flow), {&PlayerCareer});
  return panel;
}

BeginnerQuestSection* BuildBeginnerQuests(platform::engine::Runtime& runtime, meta::economy::FlowSource flow,
                                          platform::ui::RectTransform& parent) {
  int32_t rows = 1;
  // Only a JSON array is counted: size() of an object or a scalar also returns a number, but not
  // one of quests.
  if (const auto* user = core::User::Instance(); user && user->beginnerQuests.is_array())
    rows = std::max<int32_t>(1, static_cast<int32_t>(user->beginnerQuests.size()));
  auto* object = platform::ui::CreateUiObject("BeginnerQuests", &parent);
  auto* section = object->AddComponent<BeginnerQuestSection>();
  section->Build(rows);
  object->SetActive(false);
  auto* hub = core::ManagerReferenceHub::Instance();
  if (!hub) hub = runtime.CreateGameObject("ManagerReferenceHub")->AddComponent<core::ManagerReferenceHub>();
  auto* manager = runtime.CreateGameObject("BeginnerQuestManager")->AddComponent<BeginnerQuestManager>();
  manager->Bind(*section, std::move(flow), &core::User::Instance);
  hub->BeginnerQuestManager.SetObject(manager);
  if (auto* user = core::User::Instance()) user->beginnerQuestManager.SetObject(manager);
  return section;
}

}  // namespace menu::progression
