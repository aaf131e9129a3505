/*
 * Runs three parts of a themed event: exchanging collected ornaments, progressing and claiming
 * quests, and buying shop offers. Each part reads backend JSON into its own members, shows them
 * through a bound panel and sends player actions as coroutines that change local state only after
 * a granted answer. The parts never call one another directly; callbacks such as
 * progressCollectionQuest and OpenBuyPassPanel lead out of them. The expected order is Bind, lobby
 * data, player data where there is any, then the UI setup. Game code reaches the quests through
 * the static pointer in ThematicLiveOpsQuestTracker, which may be null.
 */
#include "meta/liveops/thematic_event_parts.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include <fmt/format.h>

#include "backend/actions/menu_actions.h"
#include "core/epoch_time.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "core/services/rewards.h"
#include "core/user.h"
#include "meta/liveops/thematic_roulette_manager.h"
#include "platform/base/log.h"
#include "platform/engine/runtime.h"

namespace meta::liveops {

using nlohmann::json;
using platform::task::Task;
using core::QuestTypes;

namespace {

// Strict read for required fields: a missing key, a non-object or another JSON type throws with
// `at` naming the place. A value written as 3.0 is refused too, since the JSON library stores it
// as a float.
int32_t IntAt(const json& object, const char* key, const std::string& at) {
  const auto it = object.is_object() ? object.find(key) : object.end();
  if (!object.is_object() || it == object.end() || !it->is_number_integer())
    throw std::runtime_error(fmt::format("{}: \"{}\" is not a whole number", at, key));
  return it->get<int32_t>();
}

// As strict as IntAt: 0, 1 or "true" do not pass for a flag.
bool FlagAt(const json& object, const char* key, const std::string& at) {
  const auto it = object.is_object() ? object.find(key) : object.end();
  if (!object.is_object() || it == object.end() || !it->is_boolean())
    throw std::runtime_error(fmt::format("{}: \"{}\" is not true or false", at, key));
  return it->get<bool>();
}

// The lenient counterpart for optional text: a missing key, a wrong type or a non-object gives an
// empty string instead of throwing.
std::string TextAt(const json& object, const char* key) {
  const auto it = object.is_object() ? object.find(key) : object.end();
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The values of an object's properties in their order, at most three (one a rarity).
std::vector<const json*> ByRarity(const json& object, const char* what) {
  if (!object.is_object()) throw std::runtime_error(fmt::format("\"{}\" is not an object", what));
  std::vector<const json*> out;
  // nlohmann::json keeps object keys sorted, so index 0, 1 or 2 follows the keys' alphabetical
  // order, not their order in the received text. The pointers lead into `object`, which must
  // outlive the returned list.
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (out.size() == 3) throw std::runtime_error(fmt::format("\"{}\" holds more than three rarities", what));
    out.push_back(&it.value());
  }
  return out;
}

// Analytics is optional: without the service in this runtime the event is dropped and the caller
// goes on.
void LogEvent(platform::engine::Runtime& runtime, const std::string& name, const std::string& page, const json& props) {
  if (auto* analytics = core::Service<core::AnalyticsServices>::Get(runtime))
    analytics->LogEvent(name, page, props, std::nullopt, std::nullopt);
}

}  // namespace

// ---- Collection ----

void ThematicLiveOpsCollectionManager::Bind(IThematicLiveOpsCollectionPanel* panel, progression::FlowSource flow) {
  // A null panel becomes the built-in noPanel_, so the other methods can call panel_ without
  // checking it.
  panel_ = panel ? panel : &noPanel_;
  flow_ = std::move(flow);
}

// Expires the weak_ptr copies held by panel callbacks and suspended coroutines. They test it
// before touching `this`, which may be gone by the time they run.
void ThematicLiveOpsCollectionManager::OnDestroy() { alive_.reset(); }

void ThematicLiveOpsCollectionManager::InitializeCollectionLobbyData(const json& data) {
  // Filled locally and assigned at the end, so a throw halfway leaves the previous values whole.
  // Rarities the data does not list stay at 0.
  std::array<int32_t, 3> tokens{};
  const auto values = ByRarity(data, "collections");
  for (size_t i = 0; i < values.size(); ++i)
    tokens[i] = IntAt(*values[i], "exchange_token_count", fmt::format("collections[{}]", i));
  tokenResource = tokens;
}

// Counts and completion flags are read together and stored together, for the same reason as the
// lobby's token counts. The flags matter later: a rarity already completed does not announce its
// completion again.
void ThematicLiveOpsCollectionManager::InitializeCollectionUserData(const json& data) {
  std::array<int32_t, 3> counts{};
  std::array<bool, 3> completed{};
  const auto values = ByRarity(data, "collection");
  for (size_t i = 0; i < values.size(); ++i) {
    counts[i] = IntAt(*values[i], "count", fmt::format("collection[{}]", i));
    completed[i] = FlagAt(*values[i], "completed", fmt::format("collection[{}]", i));
  }
  ornamentResource = counts;
  ornamentCompleted = completed;
}

// Chooses the box's state from the current count alone, so it has to run after every change of
// ornamentResource. `r` is used as an index unchecked; callers pass 0 to 2.
void ThematicLiveOpsCollectionManager::ShowBox(int32_t r) {
  if (ornamentResource[static_cast<size_t>(r)] >= ORNAMENT_SET) {
    std::weak_ptr<bool> alive = alive_;
    panel_->CompleteOrnamentSetState(r, [this, alive, r] {
      if (!alive.expired()) ClaimSend(r);
    });
  } else {
    panel_->InCompleteOrnamentSetState(r);
  }
}

// Shows what the two data readers stored, so it belongs after them; before that it would show
// zeros or old counts.
void ThematicLiveOpsCollectionManager::InitializeCollectionCanvasUI() {
  if (!panel_) panel_ = &noPanel_;
  for (int32_t r = 0; r < 3; ++r) {
    panel_->SetGiftBoxToken(r, tokenResource[static_cast<size_t>(r)]);
    panel_->SetOrnamentAmount(r, ornamentResource[static_cast<size_t>(r)]);
    ShowBox(r);
  }
}

void ThematicLiveOpsCollectionManager::OpenPanel() { panel_->SetCanvasEnabled(true); }

// Takes gains and, from ClaimSend, a negative amount. With ORNAMENT_SET + 2 ornaments, an exchange
// passes -ORNAMENT_SET, leaves 2 and turns the box back to incomplete.
void ThematicLiveOpsCollectionManager::OnCollectionItemGained(int32_t rarity, int32_t amount) {
  if (rarity < 0 || rarity > 2) {
    platform::log::Warn("themed collection: items of rarity {} are not collected (0 to 2); ignored", rarity);
    return;
  }
  const auto r = static_cast<size_t>(rarity);
  ornamentResource[r] += amount;
  ShowBox(rarity);
  // The flag is set once and an exchange does not clear it, so OnCollectionCompleted fires the
  // first time a rarity fills a set and not on refills.
  if (ornamentResource[r] >= ORNAMENT_SET && !ornamentCompleted[r]) {
    ornamentCompleted[r] = true;
    if (OnCollectionCompleted) OnCollectionCompleted();
  }
  panel_->SetOrnamentAmount(rarity, ornamentResource[r]);
  // Only gains are animated; the removal after an exchange just updates the number.
  if (amount > 0) panel_->SetNewOrnamentAnimAmount(rarity, amount);
}

// Exchanges one full set for cards. The count is checked again here because it may have changed
// since the box got its claim callback.
Task<void> ThematicLiveOpsCollectionManager::ClaimSend(int32_t rarity) {
  auto* f = flow_ ? flow_() : nullptr;
  if (busy_ > 0 || !f || rarity < 0 || rarity > 2) co_return;
  if (ornamentResource[static_cast<size_t>(rarity)] < ORNAMENT_SET) co_return;
  panel_->SetButtonsClickable(false);
  std::weak_ptr<bool> alive = alive_;
  // Together with the check above this allows one exchange at a time, even if a second call
  // arrives before the buttons react.
  ++busy_;
  auto call = f->actions().ClaimCollectionCards(rarity);
  const json answer = co_await call;
  // Must come straight after the await: if the manager was destroyed meanwhile, even lowering
  // busy_ would touch freed memory.
  if (alive.expired()) co_return;
  --busy_;
  // Anything but an object counts as a refusal. No ornaments have been taken yet, so there is
  // nothing to undo beyond making the buttons usable again.
  if (!answer.is_object()) {
    platform::log::Warn("themed collection: the exchange of rarity {} was not granted", rarity);
    panel_->SetButtonsClickable(true);
    co_return;
  }
  if (progressCollectionQuest) progressCollectionQuest(rarity);
  // Takes the set away only now that the backend has granted the exchange; this also redraws the
  // box and the amount.
  OnCollectionItemGained(rarity, -ORNAMENT_SET);
  LogEvent(runtime(), "collection_item_used", "Thematic Live Ops Collection",
           json{{"type", rarity}, {"amount", ORNAMENT_SET}, {"sub_source", "Thematic Live Ops Collection"},
                {"robust_event_name", eventName}});
  if (auto* grant = core::Service<core::RewardGrantServices>::Get(runtime()))
    grant->ParseRewardsWithoutPopup(answer, "Thematic Live Ops Collection", "Thematic Live Ops Card Exchange");
  panel_->SetButtonsClickable(true);
}

// ---- Quests ----

void ThematicLiveOpsQuestManager::Bind(IThematicLiveOpsQuestPanel* panel, progression::FlowSource flow,
                                       std::function<core::User*()> player) {
  panel_ = panel ? panel : &noPanel_;
  flow_ = std::move(flow);
  player_ = std::move(player);
}

void ThematicLiveOpsQuestManager::OnDestroy() {
  alive_.reset();
  // Clears the shared pointer only if it still names this manager, so a late teardown does not cut
  // off a newer manager that has already taken its place.
  if (ThematicLiveOpsQuestTracker::questManager == this) ThematicLiveOpsQuestTracker::questManager = nullptr;
}

// Builds the quest lists from the lobby's data. It appends and never clears, so a second call on
// the same manager would double the quests.
void ThematicLiveOpsQuestManager::InitializeQuestLobbyData(const json& quests) {
  if (!quests.is_array()) throw std::runtime_error("\"quests\" is not a list");
  for (size_t i = 0; i < quests.size(); ++i) {
    const json& q = quests[i];
    if (!q.is_object()) continue;
    const std::string at = fmt::format("quests[{}]", i);
    // Read before the lock check, so a locked quest without a valid type still throws. Entries
    // that are not objects are skipped instead.
    const int32_t kind = IntAt(q, "quest_type", at);
    if (FlagAt(q, "is_locked", at)) continue;
    const std::string id = TextAt(q, "id");
    if (kind == 1) {
      auto built = progression::QuestBuilder::BuildCompositeQuest(q, progression::QuestBuilder::kCareer);
      if (!built) throw std::runtime_error(at + " is not a composite quest the builder reads");
      auto composite = std::make_unique<progression::CompositeQuest>(std::move(*built));
      // Lists each sub-quest flat next to its parent's id, so progress and claims can walk them
      // like plain quests. The raw pointers stay valid because the composite keeps owning the
      // sub-quests and lives on the heap, whose address does not change when the list grows. This
      // must happen before `composite` is moved away below.
      for (size_t k = 0; k < composite->quests.size(); ++k)
        ThematicLiveOpsCompositeSubQuests.push_back(
            {id, k < composite->ids.size() && composite->ids[k] ? *composite->ids[k] : std::string(),
             composite->quests[k].get()});
      ThematicLiveOpsCompositeQuests.push_back({id, std::move(composite)});
    } else if (kind == 0) {
      auto quest = progression::QuestBuilder::BuildQuest(q, progression::QuestBuilder::kCareer);
      if (!quest) throw std::runtime_error(at + " is not a quest the builder reads");
      ThematicLiveOpsBaseQuests.push_back({id, std::move(quest)});
    }
  }
}

// In each row exactly one of the two quest pointers is set: the third field for plain and
// sub-quests, the fourth for composites. A non-empty second field marks a sub-quest and names its
// parent.
std::vector<ThematicQuestRow> ThematicLiveOpsQuestManager::Rows() const {
  std::vector<ThematicQuestRow> rows;
  for (const auto& q : ThematicLiveOpsBaseQuests) rows.push_back({q.id, {}, q.quest.get(), nullptr});
  for (const auto& c : ThematicLiveOpsCompositeQuests) rows.push_back({c.id, {}, nullptr, c.quest.get()});
  for (const auto& s : ThematicLiveOpsCompositeSubQuests) rows.push_back({s.id, s.parentId, s.quest, nullptr});
  return rows;
}

// Counts the quests that could be claimed now. A plain or sub-quest at 5 of 5 counts once, or not
// at all if it is premium and the player lacks the premium pass; at 5 of 5 but already completed
// it does not count either.
int32_t ThematicLiveOpsQuestManager::CountClaimable() const {
  const bool premium = Premium();
  int32_t n = 0;
  auto ready = [&](const progression::BaseQuest& q) {
    // A required amount of 0 is excluded, since 0 of 0 would otherwise look ready from the start.
    return !q.isCompleted && q.requiredAmount > 0 && q.amount >= q.requiredAmount && (!q.isPremium || premium);
  };
  for (const auto& q : ThematicLiveOpsBaseQuests) n += ready(*q.quest) ? 1 : 0;
  for (const auto& s : ThematicLiveOpsCompositeSubQuests) n += ready(*s.quest) ? 1 : 0;
  for (const auto& c : ThematicLiveOpsCompositeQuests)
    n += !c.quest->isCompleted && c.quest->requiredAmount > 0 && c.quest->amount >= c.quest->requiredAmount ? 1 : 0;
  return n;
}

void ThematicLiveOpsQuestManager::Recount() {
  unclaimedQuestCount = CountClaimable();
  panel_->SetEventPin(unclaimedQuestCount);
}

// Common end of the progress methods: sends the panel only the changed rows, then recounts. The
// recount runs even without rows, because premium status may have changed the number.
void ThematicLiveOpsQuestManager::Refresh(const std::vector<ThematicQuestRow>& rows) {
  if (!rows.empty()) panel_->UpdateQuests(rows, Premium());
  Recount();
}

void ThematicLiveOpsQuestManager::InitializeQuestPanel() {
  if (!panel_) panel_ = &noPanel_;
  unclaimedQuestCount = 0;
  std::weak_ptr<bool> alive = alive_;
  // The callbacks outlive this call inside the panel, so each tests the weak flag before using
  // `this`. An empty sub-quest id in the first one means the quest itself is claimed.
  panel_->PopulateQuestPanel(
      Rows(), Premium(),
      [this, alive](std::string questId, std::string subQuestId) {
        if (!alive.expired()) CompleteEventQuest(std::move(questId), std::move(subQuestId));
      },
      [this, alive] {
        if (!alive.expired() && OpenBuyPassPanel) OpenBuyPassPanel();
      });
  Recount();
}

void ThematicLiveOpsQuestManager::StartQuestTimer() {
  // First tick after one second, then one each second. The player is looked up on every tick, so a
  // new refresh time shows without restarting the timer.
  InvokeRepeating("QuestTimer", 1.0f, 1.0f, [this] {
    const auto* user = player_ ? player_() : nullptr;
    const int64_t left = (user ? user->DailyEventRefreshTime : 0) - core::CurrentEpochTime::GetCurrentUTCEpochTimeInMilliseconds();
    panel_->SetTimerText(core::CurrentEpochTime::GetTimeTextByMilliseconds(left));
  });
}

// Progress is not capped at the required amount; CountClaimable compares with >=, so 7 of 5 is
// still ready.
void ThematicLiveOpsQuestManager::ProgressQuest(QuestTypes type, int32_t amount) {
  std::vector<ThematicQuestRow> rows;
  for (auto& q : ThematicLiveOpsBaseQuests)
    if (q.quest->type == type) {
      q.quest->amount += amount;
      rows.push_back({q.id, {}, q.quest.get(), nullptr});
    }
  for (auto& s : ThematicLiveOpsCompositeSubQuests)
    if (s.quest->type == type) {
      s.quest->amount += amount;
      rows.push_back({s.id, s.parentId, s.quest, nullptr});
    }
  Refresh(rows);
}

namespace {
// The rarity lives in the concrete quest classes, hence the casts. -1 means the quest has none and
// matches no rarity from 0 to 4.
int32_t RarityOf(const progression::BaseQuest& q) {
  if (auto* c = dynamic_cast<const progression::ObtainCardQuest*>(&q)) return c->rarity;
  if (auto* u = dynamic_cast<const progression::ObtainUnitQuest*>(&q)) return u->rarity;
  if (auto* h = dynamic_cast<const progression::ObtainHeroQuest*>(&q)) return h->rarity;
  if (auto* e = dynamic_cast<const progression::CompleteEventCollectionQuest*>(&q)) return e->rarity;
  return -1;
}
}  // namespace

void ThematicLiveOpsQuestManager::ProgressQuest(QuestTypes type, int32_t amount, int32_t rarity) {
  const bool cardKind = type == QuestTypes::ObtainCard || type == QuestTypes::ObtainUnit;
  // Other quest types are ignored here; their progress comes through the overload without a rarity
  // or through ProgressCardGains.
  if (!cardKind && type != QuestTypes::CompleteEventCollection) return;
  std::vector<ThematicQuestRow> rows;
  for (auto& q : ThematicLiveOpsBaseQuests) {
    if (q.quest->type != type) continue;
    // For plain card and unit quests a reported rarity of 4 matches whatever rarity the quest asks
    // for: a gain of 2 at rarity 4 also moves a rarity 1 quest by 2. Sub-quests below need the
    // exact rarity.
    const bool match = RarityOf(*q.quest) == rarity || (cardKind && rarity == 4);
    if (!match) continue;
    q.quest->amount += amount;
    rows.push_back({q.id, {}, q.quest.get(), nullptr});
  }
  for (auto& s : ThematicLiveOpsCompositeSubQuests) {
    if (s.quest->type != type || RarityOf(*s.quest) != rarity) continue;
    s.quest->amount += amount;
    rows.push_back({s.id, s.parentId, s.quest, nullptr});
  }
  Refresh(rows);
}

// Handles a whole batch of gains in one pass, so the panel is refreshed once. For units of 3
// copies at rarity 1 and 2 at rarity 2, unitCopies is 5: a plain ObtainCard quest gains 5, an
// ObtainUnit quest for rarity 1 gains 3, and one for rarity 4 gains 5.
void ThematicLiveOpsQuestManager::ProgressCardGains(const core::ThematicQuestTracker::CardGains& units,
                                                    const core::ThematicQuestTracker::CardGains& heroes) {
  int32_t unitCopies = 0;
  for (const auto& g : units) unitCopies += g.count;
  std::vector<ThematicQuestRow> rows;
  auto apply = [&](progression::BaseQuest& q, const std::string& id, const std::string& parent) {
    // `selected` is kept apart from `add` so that a quest of a fitting kind is sent to the panel
    // even when nothing was added to it.
    int32_t add = 0;
    bool selected = false;
    if (q.type == QuestTypes::ObtainCard) {
      // Every unit copy, whatever its rarity (plain quests; sub-quests of "any" rarity only).
      selected = parent.empty() || RarityOf(q) == 4;
      add = unitCopies;
    } else if (q.type == QuestTypes::ObtainUnit || q.type == QuestTypes::ObtainHero) {
      // Here 4 is the rarity the quest asks for and accepts every gain. Hero quests count from
      // `heroes`, which no other branch reads.
      selected = true;
      const int32_t wanted = RarityOf(q);
      for (const auto& g : q.type == QuestTypes::ObtainUnit ? units : heroes)
        if (wanted == 4 || g.rarity == wanted) add += g.count;
    } else if (q.type == QuestTypes::ObtainCardFromFaction) {
      // Faction quests are selected only by a matching gain, so without one they are left out of
      // the refresh.
      const auto* f = dynamic_cast<const progression::ObtainCardFromFaction*>(&q);
      for (const auto& g : units)
        if (f && g.factionId == f->factionId) {
          selected = true;
          add += g.count;
        }
    }
    if (!selected) return;
    q.amount += add;
    rows.push_back({id, parent, &q, nullptr});
  };
  for (auto& q : ThematicLiveOpsBaseQuests) apply(*q.quest, q.id, {});
  for (auto& s : ThematicLiveOpsCompositeSubQuests) apply(*s.quest, s.id, s.parentId);
  Refresh(rows);
}

// Moves a composite quest forward by its parent id; CompleteEventQuest calls it with 1 for each
// sub-quest claimed.
void ThematicLiveOpsQuestManager::ProgressCompositeQuest(const std::string& parentId, int32_t amount) {
  std::vector<ThematicQuestRow> rows;
  for (auto& c : ThematicLiveOpsCompositeQuests)
    if (c.id == parentId) {
      c.quest->amount += amount;
      rows.push_back({c.id, {}, nullptr, c.quest.get()});
    }
  Refresh(rows);
}

// Changes no amounts: it sends the premium quests again so the panel redraws them with the current
// premium state, and the recount picks up those that became claimable.
void ThematicLiveOpsQuestManager::ProgressBuyEventPassQuest() {
  std::vector<ThematicQuestRow> rows;
  for (auto& q : ThematicLiveOpsBaseQuests)
    if (q.quest->isPremium) rows.push_back({q.id, {}, q.quest.get(), nullptr});
  Refresh(rows);
}

// Claims a whole quest when subQuestId is empty, otherwise one sub-quest of questId. The ids are
// taken by value because they are still needed after the await, when the caller's strings may be
// gone.
Task<void> ThematicLiveOpsQuestManager::CompleteEventQuest(std::string questId, std::string subQuestId) {
  auto* f = flow_ ? flow_() : nullptr;
  if (busy_ > 0 || !f) co_return;
  panel_->SetClaimButtonsInteractable(false);
  std::weak_ptr<bool> alive = alive_;
  ++busy_;
  auto call = f->actions().SetEventQuestCollect(questId, subQuestId);
  const json answer = co_await call;
  if (alive.expired()) co_return;
  --busy_;
  panel_->SetClaimButtonsInteractable(true);
  if (!answer.is_object()) {
    platform::log::Warn("themed quests: the claim of \"{}\" \"{}\" was not granted", questId, subQuestId);
    co_return;
  }
  // A claimed sub-quest is one step of its parent, so a composite of three at 2 goes to 3 and
  // becomes claimable itself.
  if (!subQuestId.empty()) ProgressCompositeQuest(questId, 1);
  for (auto& q : ThematicLiveOpsBaseQuests)
    if (subQuestId.empty() && q.id == questId) {
      q.quest->isCompleted = true;
      break;
    }
  for (auto& c : ThematicLiveOpsCompositeQuests)
    if (subQuestId.empty() && c.id == questId) {
      c.quest->isCompleted = true;
      break;
    }
  // Both ids are compared, so an equal sub-quest id under another parent is not marked.
  for (auto& s : ThematicLiveOpsCompositeSubQuests)
    if (!subQuestId.empty() && s.id == subQuestId && s.parentId == questId) {
      s.quest->isCompleted = true;
      break;
    }
  panel_->SetQuestClaimed(questId, subQuestId);
  // Needed although ProgressCompositeQuest has already recounted: at that moment the claimed
  // sub-quest was not yet marked completed and was still in the number.
  Recount();
  if (auto* grant = core::Service<core::RewardGrantServices>::Get(runtime()))
    grant->ParseRewards(answer, "Thematic Live Ops Quest", "Thematic Live Ops Milestone", false, false, false);
}

void ThematicLiveOpsQuestTracker::ProgressQuest(QuestTypes type, int64_t amount) {
  // Without a live quest manager progress is simply dropped, so game code can report it whether or
  // not the event is running.
  if (questManager) questManager->ProgressQuest(type, static_cast<int32_t>(amount));
}
void ThematicLiveOpsQuestTracker::ProgressCardGains(const CardGains& units, const CardGains& heroes) {
  if (questManager) questManager->ProgressCardGains(units, heroes);
}
void ThematicLiveOpsQuestTracker::ProgressQuest(QuestTypes type, int32_t amount, int32_t rarity) {
  if (questManager) questManager->ProgressQuest(type, amount, rarity);
}

// ---- Shop ----

void ThematicLiveOpsShopManager::Bind(IThematicLiveOpsShopPanel* panel, progression::FlowSource flow) {
  panel_ = panel ? panel : &noPanel_;
  flow_ = std::move(flow);
}

void ThematicLiveOpsShopManager::OnDestroy() {
  alive_.reset();
  // Pairs with the Provide in InitializeShopLobbyData; otherwise the service would keep pointing
  // at a destroyed manager.
  core::Service<core::CurrencyEventListener>::Withdraw(runtime(), this);
}

void ThematicLiveOpsShopManager::InitializeShopLobbyData(const json& currency, const json& gems) {
  if (!panel_) panel_ = &noPanel_;
  if (!currency.is_array() || !gems.is_array()) throw std::runtime_error("the shop's offer lists are not lists");
  std::vector<CurrencyOffer> c;
  for (size_t i = 0; i < currency.size(); ++i) {
    const std::string at = fmt::format("shop.currency_offers[{}]", i);
    CurrencyOffer o;
    // The offer's place in the lobby list is its identity: purchases send it to the backend and
    // player data is matched by it, so it has to survive the filtering done for display.
    o.offerIndex = static_cast<int32_t>(i);
    o.limit = IntAt(currency[i], "limit", at);
    o.price = IntAt(currency[i], "price", at);
    o.reward = ReadThemedReward(currency[i].value("reward", json()), at + ".reward");
    c.push_back(std::move(o));
  }
  std::vector<GemOffer> g;
  for (size_t i = 0; i < gems.size(); ++i) {
    const std::string at = fmt::format("shop.gem_offers[{}]", i);
    GemOffer o;
    o.offerIndex = static_cast<int32_t>(i);
    // Unlike the currency offers, the rewards are read before any strict field, so a non-object
    // has to be caught here. It turns into null and fails the list check below with a clear
    // message.
    const json rewards = gems[i].is_object() ? gems[i].value("rewards", json::array()) : json();
    if (!rewards.is_array()) throw std::runtime_error(at + ".rewards is not a list");
    for (size_t k = 0; k < rewards.size(); ++k) o.rewards.push_back(ReadThemedReward(rewards[k], fmt::format("{}.rewards[{}]", at, k)));
    o.limit = IntAt(gems[i], "limit", at);
    o.price = IntAt(gems[i], "price", at);
    o.assetRef = TextAt(gems[i], "asset_ref");
    o.name = TextAt(gems[i], "title");
    g.push_back(std::move(o));
  }
  // Replaced only after both lists were read whole, so a bad entry leaves the previous offers in
  // place.
  currencyOffers = std::move(c);
  gemOffers = std::move(g);
  // Registered last, so a throw above does not leave a half-read shop listed as the currency
  // listener.
  core::Service<core::CurrencyEventListener>::Provide(runtime(), this, &gameObject());
}

// Needs the lobby data first: entries are matched to offers by position, and a list longer than
// the lobby's throws. With a shorter one the remaining offers keep their claim count and lock
// state.
void ThematicLiveOpsShopManager::InitializeShopUserData(const json& user, int32_t currency) {
  if (!user.is_object()) throw std::runtime_error("the player's \"shop\" is not an object");
  auto apply = [&](const char* key, auto& offers) {
    const json list = user.value(key, json::array());
    if (!list.is_array()) throw std::runtime_error(fmt::format("the player's shop \"{}\" is not a list", key));
    if (list.size() > offers.size()) throw std::runtime_error(fmt::format("the player's shop \"{}\" is longer than the lobby's", key));
    for (size_t i = 0; i < list.size(); ++i) {
      offers[i].claimCount = IntAt(list[i], "claim_count", fmt::format("shop.{}[{}]", key, i));
      offers[i].unlocked = FlagAt(list[i], "unlocked", fmt::format("shop.{}[{}]", key, i));
    }
  };
  apply("currency_offers", currencyOffers);
  apply("gem_offers", gemOffers);
  hardCurrency = currency;
  panel_->SetCurrencyText(core::GenericRewardType::Gold, hooks.gold ? hooks.gold() : 0);
  panel_->SetCurrencyText(core::GenericRewardType::Gem, hooks.gems ? hooks.gems() : 0);
  panel_->SetCurrencyText(core::GenericRewardType::ThematicLiveOpsHardCurrency, hardCurrency);
}

void ThematicLiveOpsShopManager::InitializeGemOffers() {
  std::vector<GemOffer> unlocked;
  for (const auto& o : gemOffers)
    if (o.unlocked) unlocked.push_back(o);
  if (unlocked.size() < 3)
    platform::log::Warn("themed shop: {} gem offer(s) unlocked, the collection area has three tiles", unlocked.size());
  // Shows the last three unlocked offers: with five, `from` is 2 and the offers at 2, 3 and 4 are
  // taken; with three or fewer it is 0 and all are shown.
  const size_t from = unlocked.size() > 3 ? unlocked.size() - 3 : 0;
  shownGemOffers.assign(unlocked.begin() + static_cast<std::ptrdiff_t>(from), unlocked.end());
  std::weak_ptr<bool> alive = alive_;
  // The callback's index is used on gemOffers, not on the shown list, so the panel has to return
  // the offerIndex each copy carries.
  panel_->SetCollectionOfferItems(shownGemOffers, [this, alive](int32_t index) {
    if (!alive.expired()) PurchaseShopItemByGem(index);
  });
}

void ThematicLiveOpsShopManager::InitializeCurrencyOffers() {
  std::vector<CurrencyOffer> unlocked;
  for (const auto& o : currencyOffers)
    if (o.unlocked) unlocked.push_back(o);
  std::weak_ptr<bool> alive = alive_;
  // As with the gem offers, the index that comes back must be the offerIndex, since locked offers
  // left out here shift the positions.
  panel_->SetCurrencyOfferItems(unlocked, [this, alive](int32_t index) {
    if (!alive.expired()) PurchaseShopItemByCurrency(index);
  });
}

void ThematicLiveOpsShopManager::InitializeEventPassButton(std::function<void()> onClick, bool isPremium) {
  passButton_ = std::move(onClick);
  panel_->SetEventPassButton(passButton_, isPremium);
}

// Sets the balance outright and tells CurrencyChanged, while AddCurrency adds to it and tells
// nobody. From 50, UpdateCurency(10) gives 10 and AddCurrency(10) gives 60.
void ThematicLiveOpsShopManager::UpdateCurency(int32_t amount) {
  hardCurrency = amount;
  panel_->SetCurrencyText(core::GenericRewardType::ThematicLiveOpsHardCurrency, amount);
  if (CurrencyChanged) CurrencyChanged(hardCurrency);
}

void ThematicLiveOpsShopManager::AddCurrency(int32_t gained) {
  hardCurrency += gained;
  panel_->SetCurrencyText(core::GenericRewardType::ThematicLiveOpsHardCurrency, hardCurrency);
}

// Changes only the shown text; hardCurrency, which purchases check, is not touched.
void ThematicLiveOpsShopManager::UpdateCurrencyEvent(core::GenericRewardType currency, int32_t balance) {
  panel_->SetCurrencyText(currency, balance);
}

// Buys one offer with the event currency. An unknown index, a balance below the price or a
// purchase still waiting ends it silently before anything is sent.
Task<void> ThematicLiveOpsShopManager::PurchaseShopItemByCurrency(int32_t itemIndex) {
  if (itemIndex < 0 || static_cast<size_t>(itemIndex) >= currencyOffers.size()) co_return;
  auto* f = flow_ ? flow_() : nullptr;
  if (busy_ > 0 || !f) co_return;
  const int32_t price = currencyOffers[static_cast<size_t>(itemIndex)].price;
  if (hardCurrency < price) co_return;
  panel_->SetPurchaseButtonsInteractable(false);
  std::weak_ptr<bool> alive = alive_;
  // busy_ is shared with the gem purchases, so the shop has at most one purchase of either kind
  // under way.
  ++busy_;
  auto call = f->actions().CurrencyOfferClaim(itemIndex);
  const auto answer = co_await call;
  if (alive.expired()) co_return;
  --busy_;
  panel_->SetPurchaseButtonsInteractable(true);
  panel_->ClosePurchasePopups();
  if (!answer || !answer->value.is_object()) {
    platform::log::Warn("themed shop: currency offer {} was not bought", itemIndex);
    co_return;
  }
  // Subtracts from the balance as it is now, not as it was when sending. With 120, a price of 50
  // and 10 gained during the wait, 80 remains.
  UpdateCurency(hardCurrency - price);
  CurrencyOffer& offer = currencyOffers[static_cast<size_t>(itemIndex)];
  ++offer.claimCount;
  // Only a limit above 0 is treated as a limit, so other offers need no tile update after the
  // count goes up.
  if (offer.limit > 0) panel_->UpdateLimitedCardOffer(itemIndex, offer);
  if (auto* grant = core::Service<core::RewardGrantServices>::Get(runtime()))
    grant->ParseRewards(json(answer->value), "Live Ops Shop", "Live Ops Currency Offers", true, false, false);
  LogEvent(runtime(), "event_currency2_spent", "Live Ops Shop",
           json{{"amount", price}, {"sub_source", "Live Ops Shop"}, {"robust_event_name", eventName}});
}

Task<void> ThematicLiveOpsShopManager::PurchaseShopItemByGem(int32_t itemIndex) {
  if (itemIndex < 0 || static_cast<size_t>(itemIndex) >= gemOffers.size()) co_return;
  // A copy, so the price and name used after the await are the ones checked here, even if the
  // offer list is replaced meanwhile.
  const GemOffer offer = gemOffers[static_cast<size_t>(itemIndex)];
  const int32_t gems = hooks.gems ? hooks.gems() : 0;
  // Checked before anything is sent, so a player short of gems gets the popup and the buttons stay
  // as they are.
  if (gems < offer.price) {
    if (hooks.openNotEnoughGems) hooks.openNotEnoughGems();
    co_return;
  }
  auto* f = flow_ ? flow_() : nullptr;
  if (busy_ > 0 || !f) co_return;
  panel_->SetPurchaseButtonsInteractable(false);
  std::weak_ptr<bool> alive = alive_;
  ++busy_;
  auto call = f->actions().EventGemOfferClaim(itemIndex);
  const json answer = co_await call;
  if (alive.expired()) co_return;
  --busy_;
  panel_->SetPurchaseButtonsInteractable(true);
  panel_->ClosePurchasePopups();
  // The rewards object is both the proof of purchase and what gets granted below; without it no
  // gems are spent locally.
  if (!answer.is_object() || !answer.contains("rewards") || !answer["rewards"].is_object()) {
    platform::log::Warn("themed shop: gem offer {} was not bought", itemIndex);
    co_return;
  }
  if (hooks.spendGems) hooks.spendGems(offer.price);
  // The balance is read again after spendGems, so the text shows what the player model holds and
  // not a sum worked out here.
  panel_->SetCurrencyText(core::GenericRewardType::Gem, hooks.gems ? hooks.gems() : 0);
  LogEvent(runtime(), "event_shop_purchase", "Live Ops Shop", json{{"name", offer.name}, {"robust_event_name", eventName}});
  if (auto* grant = core::Service<core::RewardGrantServices>::Get(runtime()))
    grant->ParseRewards(answer["rewards"], "Thematic Live Ops Shop", "Thematic Live Ops Gem Offers", true, false, false);
}

}  // namespace meta::liveops
