/*
 * Lists the lobby's knowledge entries, opens them in the reader and claims their one-time rewards.
 * InitializeKnowledgePanel rebuilds the held entries from the lobby tables and the claimed ids,
 * and hooks the views' callbacks to this object. Opening, stepping and claiming then look entries
 * up by id in that list. Initialize has to come first, since it supplies the views and the
 * context. Callbacks and coroutines hold a Ref to the manager and test it before use, because they
 * may run after the manager is gone.
 */
#include "meta/progression/knowledge_manager.h"

#include <algorithm>

#include "backend/lobby/lobby_tables.h"
#include "backend/actions/menu_actions.h"
#include "core/service.h"
#include "core/services/player_actions.h"
#include "core/user.h"
#include "meta/progression/json_fields.h"
#include "platform/base/log.h"
#include "platform/engine/ref.h"
#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"

namespace meta::progression {

using nlohmann::json;
using platform::task::Task;

namespace {

// A coroutine of its own, so that nothing it needs lives in the binding.
Task<bool> ClaimThrough(platform::engine::Ref<KnowledgeManager> manager, std::string id) {
  // A manager that is already gone gives the reader the same answer as a refused claim.
  if (!manager) co_return false;
  auto claim = manager->ClaimKnowledgeRewards(std::move(id));
  co_return co_await claim;
}

}  // namespace

KnowledgeManager* KnowledgeManager::Instance() { return core::Service<KnowledgeManager>::Get(); }

void KnowledgeManager::Awake() {
  // A second manager leaves the registered one in place and provides nothing itself.
  if (Instance() && Instance() != this) return;
  core::Service<KnowledgeManager>::Provide(runtime(), this, this);
  core::Service<core::KnowledgeServices>::Provide(runtime(), this, this);
}

void KnowledgeManager::Initialize(KnowledgeListView* list, KnowledgeReaderView* reader, InfoSettingsHost* settings,
                                  economy::EconomyContext context) {
  list_ = list;
  reader_ = reader;
  settings_ = settings;
  context_ = std::move(context);
}

// The pointer belongs to an entry of knowledgeDictionary and is valid only until the list is
// rebuilt, so do not keep it across a co_await.
const KnowledgeObjectContent* KnowledgeManager::Find(const std::string& id) const {
  const auto it = std::find_if(knowledgeDictionary.begin(), knowledgeDictionary.end(),
                               [&](const auto& e) { return e->id == id; });
  return it == knowledgeDictionary.end() ? nullptr : it->get();
}

void KnowledgeManager::InitializeKnowledgePanel(const std::vector<std::string>& claimedIds) {
  platform::engine::Ref<KnowledgeManager> self(this);
  if (reader_) reader_->SetPrevNextOnClick([self] { if (self) self->PrevNews(); }, [self] { if (self) self->NextNews(); });
  // The held entries and the shown rows are cleared together, so a repeated set-up does not double
  // them.
  knowledgeDictionary.clear();
  if (list_) list_->ClearKnowledgePanel();
  auto open = [self](const std::string& id) {
    if (self) self->OpenKnowledgeContent(id);
  };
  const auto* tables = context_.Tables();
  const auto* user = context_.Player();
  // Without a player record the trophies count as 0, which keeps the late section hidden.
  const int32_t trophy = user ? user->Trophy : 0;
  for (const auto& section : tables ? tables->KnowledgeObjects : decltype(tables->KnowledgeObjects){}) {
    if (!section) continue;
    // The limit is inclusive: with 199 trophies the section is skipped, with 200 it is listed.
    // Entries of a skipped section are not held, so they cannot be opened, claimed or counted as
    // remaining.
    if (section->index == kLateKnowledgeSection && trophy <= kLateKnowledgeMaxTrophy) continue;
    if (list_) list_->InitializeTitle(section->title);
    for (const auto& entry : section->KnowledgeObjectContent) {
      // Ids are unique in the list: of two entries with the same id the first one stays, also
      // across sections.
      if (!entry || entry->id.empty() || Find(entry->id)) continue;
      // A copy: the claim marks live here, the lobby's records stay as read.
      auto held = std::make_shared<KnowledgeObjectContent>(*entry);
      held->isClaimed = std::find(claimedIds.begin(), claimedIds.end(), held->id) != claimedIds.end();
      knowledgeDictionary.push_back(held);
      if (list_) list_->InitializeItem(*held, open);
    }
  }
  if (reader_) {
    reader_->SetClaimButtonOnClick([self](const std::string& id) { return ClaimThrough(self, id); });
  }
}

void KnowledgeManager::OpenKnowledgeContent(const std::string& id) {
  const KnowledgeObjectContent* entry = Find(id);
  if (!entry) return;
  // Set before the reader opens the entry, because StepTo and the end of a claim take this id as
  // the open entry.
  currentKnowledgeId = id;
  sounds->Play(isNextPrevClick ? "click" : "ui_transition_up");
  if (settings_) settings_->ContentOpened(true);
  if (reader_) reader_->OpenKnowledge(*entry);
}

Task<bool> KnowledgeManager::ClaimKnowledgeRewards(std::string id) {
  sounds->Click();
  auto* actions = context_.Actions();
  const KnowledgeObjectContent* entry = Find(id);
  // An entry already marked claimed sends no request. Nothing stops a second call while the first
  // is still waiting, as the mark is set only after the reply.
  if (!actions || !entry || entry->isClaimed) co_return false;
  platform::engine::Ref<KnowledgeManager> self(this);
  auto call = actions->ClaimWikiReward(id);
  const json reply = co_await call;
  // The manager may have been destroyed during the wait, so this test comes before any member is
  // touched. The entry pointer from above is not used again either, since the list may have been
  // rebuilt.
  if (!self) co_return false;
  if (reply.is_null()) {
    platform::log::Warn("knowledge: the claim of \"{}\" failed; it stays claimable", id);
    co_return false;
  }
  const json rewards = reply.is_object() && reply.contains("rewards") ? reply["rewards"] : json();
  if (!rewards.is_object()) platform::log::Warn("knowledge: the claim reply of \"{}\" has no rewards object", id);
  // A missing, mistyped or out-of-range amount reads as 0 and is then not credited.
  const int32_t gold = rewards.is_object() ? fields::Int(rewards, "gold") : 0;
  const int32_t gem = rewards.is_object() ? fields::Int(rewards, "gem") : 0;
  if (auto* economy = core::Service<core::EconomyServices>::Get()) {
    // The fly-in shows what was granted; the gains then count it as shown.
    if (gold != 0 || gem != 0) economy->AnimateGoldAndGem(gold, gem);
    if (gold != 0) economy->GainGold(gold, "Wiki", "Wiki Gold Direct", true, false);
    if (gem != 0) economy->GainGem(gem, "Wiki", "Wiki Gem Direct", true, false);
  }
  for (auto& e : knowledgeDictionary)
    if (e->id == id) e->isClaimed = true;
  // The player may have stepped to another entry during the wait; that entry's claim button must
  // stay as it is.
  if (reader_ && currentKnowledgeId == id) reader_->SetClaimButtonActive(false);
  if (list_) list_->SetKnowledgeReadPin(id);
  co_return true;
}

// Counts held entries only, so it is 0 before the panel is initialised.
int32_t KnowledgeManager::ReturnRemainingKnowledge() const {
  return static_cast<int32_t>(
      std::count_if(knowledgeDictionary.begin(), knowledgeDictionary.end(), [](const auto& e) { return !e->isClaimed; }));
}

void KnowledgeManager::StepTo(int direction) {
  if (knowledgeDictionary.empty()) return;
  if (reader_) reader_->SetCollectedTickActive(false);
  const auto n = static_cast<int>(knowledgeDictionary.size());
  const auto it = std::find_if(knowledgeDictionary.begin(), knowledgeDictionary.end(),
                               [&](const auto& e) { return e->id == currentKnowledgeId; });
  // When the open id is not in the list, stepping starts from index 0: next opens the second entry
  // and previous the last.
  const int index = it == knowledgeDictionary.end() ? 0 : static_cast<int>(it - knowledgeDictionary.begin());
  isNextPrevClick = true;
  // Adding n before the second remainder keeps the index from going negative: with 5 entries,
  // index 0 and direction -1 it is (-1 + 5) % 5 = 4. The flag around the call selects the click
  // sound instead of the transition sound.
  OpenKnowledgeContent(knowledgeDictionary[static_cast<size_t>(((index + direction) % n + n) % n)]->id);
  isNextPrevClick = false;
}

void KnowledgeManager::NextNews() { StepTo(1); }
void KnowledgeManager::PrevNews() { StepTo(-1); }

void KnowledgeManager::BackToKnowledgePanel() {
  if (reader_) reader_->SetCollectedTickActive(false);
}

}  // namespace meta::progression
