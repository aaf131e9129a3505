/*
 * Sends menu and match-end actions to the backend through _userAPIManager and _lobbyAPIManager,
 * then applies the replies to the shared core::User and to whichever screen services exist at that
 * moment. Fire-and-forget actions pass a coroutine to Run, which tracks and detaches it, so their
 * outcome shows only in logs, popups and changed state. Awaitable actions track the call, await it
 * and hand the result back. busy() reads the tracked work through running_. The match-end flows
 * finish by starting the after-match reload through StartReload.
 */
#include "backend/actions/menu_actions.h"

#include <algorithm>
#include <exception>

#include "core/event_logger.h"
#include "core/runtime_slots.h"
#include "core/service.h"
#include "core/services/backend_hooks.h"
#include "core/services/player_actions.h"
#include "core/user.h"
#include "platform/base/log.h"
#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"

namespace backend::actions {

using nlohmann::json;
using platform::task::Task;

namespace {

// The service may be absent, for example outside the screen that provides it, so the result can be
// null and callers test it before use. Coroutines look a service up after their await, not before,
// so that they see the state at the time of the reply.
template <class S>
S* Get() {
  return core::Service<S>::Get();
}

platform::Error Failed(const char* member) {
  return platform::Error{MenuActions::kFailed, std::string(member) + ": the backend refused the action or the request failed"};
}

// A value member's result: the data's value when the action succeeded, as
// `shape` takes it; an error otherwise.
enum class Shape { Object, Array, AsIs };
// Two cases count as failure: no answer, and an answer named "message". A value of the wrong shape
// is not an error: it becomes a successful result holding a null json. With Shape::Array, a value
// of [] comes back as [], while {} comes back as null, so callers have to check for null as well
// as for an error.
platform::Result<json> ValueOf(const backend::http::Answer& answer, Shape shape, const char* member) {
  if (!answer || answer->name == "message") return Failed(member);
  const json& v = answer->value;
  switch (shape) {
    case Shape::Object: return v.is_object() ? v : json();
    case Shape::Array: return v.is_array() ? v : json();
    case Shape::AsIs: break;
  }
  return v;
}

// The flow name serves only the warning. Without a flow controller the reload is skipped and the
// caller is not told.
void StartReload(const char* flow) {
  if (auto* controller = Get<MenuActionFlow>()) {
    controller->BattleCompleted();
  } else {
    platform::log::Warn("{}: no flow controller, the after-match reload does not start", flow);
  }
}

}  // namespace

// ---- Bookkeeping ----

void MenuActions::Run(Task<void> task) { platform::task::Forget(Track(std::move(task))); }

// Each entry of running_ is a callable that answers whether its work is done, so finished entries
// left in the list do not count as busy. An empty list gives false.
bool MenuActions::busy() const {
  return std::any_of(running_.begin(), running_.end(), [](const auto& done) { return !done(); });
}

// ---- Look-ups ----


Task<std::optional<json>> MenuActions::GetContentData() {
  // The tracked task stays in a local while it is awaited. A missing result is only logged here;
  // the caller receives the empty optional and decides what to do.
  auto call = Track(_lobbyAPIManager.GetContentObject());
  auto result = co_await call;
  if (!result) platform::log::Info("Couldn't get content data");
  co_return result;
}

Task<std::optional<json>> MenuActions::GetAddressableVersion() {
  auto call = Track(_lobbyAPIManager.GetAddressableVersion());
  auto result = co_await call;
  if (!result) platform::log::Info("Couldn't get addressable version");
  co_return result;
}


// ---- Saves ----

void MenuActions::SaveAvatarIndex() {
  // The lambda captures nothing and takes the task as a parameter. Parameters are kept in the
  // coroutine's frame, whereas captures would live in the temporary closure, which is gone once
  // this statement ends while the coroutine is still suspended. The other lambdas given to Run
  // follow the same rule.
  Run([](Task<bool> save) -> Task<void> { (void)co_await save; }(_userAPIManager.UserAvatarUpdate()));
}

void MenuActions::SaveDecks() {
  Run([](Task<bool> save) -> Task<void> {
    if (co_await save) co_return;
    // The save is sent without the transport's relog, so this is the one relog a failure starts.
    if (auto* hooks = Get<core::BackendFlowHooks>()) {
      hooks->OpenErrorPopUpWithPredefinedAction(core::ErrorTypes::DataError, core::PredefinedActionTypes::Relog, true,
                                                false);
    }
  }(_userAPIManager.UserDeckUpdate()));
}

void MenuActions::SaveEmojiDeck() {
  Run([](Task<bool> save) -> Task<void> { (void)co_await save; }(_userAPIManager.UserEmojiDeckUpdate()));
}

// The reply's messsage field has two meanings: the text to show when the change is refused, and
// the new name when it succeeds. The confirm button is enabled again before success is checked, so
// a refused player can try another name.
void MenuActions::UserSetNewUserName(std::string userName) {
  Run([](Task<backend::http::UserNameGetResponse*> change) -> Task<void> {
    // A copy: the operation's record is reused by the next change.
    const backend::http::UserNameGetResponse response = *co_await change;
    auto* changer = Get<UsernameChangerServices>();
    if (changer) changer->EnableConfirmButton(true);
    if (!response.success) {
      if (changer) changer->UpdateResponseMessage(response.messsage);
      co_return;
    }
    auto& user = *core::User::Instance();
    user.IsFreeUsernameChangeUsed = true;
    // With a flow controller, the name goes through it so the menu is refreshed too; otherwise it
    // is written to the user directly. The profile update below reads user.UserName, so it has to
    // come after this branch.
    if (auto* flow = Get<MenuActionFlow>()) {
      flow->SetUserNameAndUpdateUI(response.messsage);
    } else {
      user.UserName = response.messsage;
    }
    if (auto* profile = Get<UserContentServices>()) profile->UpdateUsername(user.UserName);
    if (changer) changer->CloseUsernameChanger(false);
    if (auto* social = Get<core::SocialSyncClient>()) social->SocialApiSyncData();
  }(_userAPIManager.UserSetUserName(std::move(userName))));
}

// ---- Chest cycle, promotion code, upgrades ----


Task<json> MenuActions::ChestAcceleration(int32_t chestIndex, bool adWatched) {
  // Null json stands for both a missing answer and a value that is not an object. Unlike ValueOf,
  // this does not look at the answer's name.
  auto call = Track(_userAPIManager.UserChestAccelerate(chestIndex, adWatched));
  const Answer answer = co_await call;
  co_return answer && answer->value.is_object() ? json(answer->value) : json();
}



namespace {

// The critical damage an upgrade's reward data carries, shown on the deck
// screen; false when the data has none.
// The card was changed locally when the action was sent; a refused or
// failed change leaves the local collection ahead of the backend, so the
// player data is loaded again.
void ReloadAfterRefusedCardChange() {
  if (auto* hooks = Get<core::BackendFlowHooks>())
    hooks->OpenErrorPopUpWithPredefinedAction(core::ErrorTypes::DataError, core::PredefinedActionTypes::Relog, true,
                                              false);
}

bool ApplyCriticalDamage(const json& reward, DeckBuildingServices* deckBuildingManager) {
  const auto it = reward.is_object() ? reward.find("user_critical_damage") : reward.end();
  if (!reward.is_object() || it == reward.end() || !it->is_number_integer()) return false;
  core::User::Instance()->CriticalDamage = it->get<int32_t>();
  if (deckBuildingManager) deckBuildingManager->SetCritDamageText();
  return true;
}

}  // namespace

// The deck pointer is held across the await, so it must stay valid until the reply arrives; null
// is allowed. No answer means the local card change has to be undone by loading the player data
// again.
void MenuActions::UnitUpgrade(int32_t unitIndex, DeckBuildingServices* deckBuildingManager) {
  Run([](Task<Answer> upgrade, DeckBuildingServices* deck) -> Task<void> {
    const Answer answer = co_await upgrade;
    if (!answer) {
      platform::log::Error("Unit Cannot Be Upgraded!");
      ReloadAfterRefusedCardChange();
      co_return;
    }
    // A reply without the critical damage keeps the shown one; the upgrade
    // itself happened, so its promotions are still taken in.
    const json& reward = answer->value;
    ApplyCriticalDamage(reward, deck);
    auto* promotions = Get<PromotionTriggerServices>();
    if (promotions && reward.is_object()) promotions->CheckTriggeredPromotion(reward);
    platform::log::Info("Unit Upgraded!");
  }(_userAPIManager.UserUnitUpgrade(unitIndex), deckBuildingManager));
}

void MenuActions::HeroUpgrade(int32_t heroIndex, DeckBuildingServices* deckBuildingManager) {
  Run([](Task<Answer> upgrade, DeckBuildingServices* deck) -> Task<void> {
    const Answer answer = co_await upgrade;
    if (!answer) {
      platform::log::Error("Hero Cannot Be Upgraded!");
      ReloadAfterRefusedCardChange();
      co_return;
    }
    // The returned bool is ignored: a reply without the value still counts as an upgrade.
    // Promotions are not checked here, unlike in UnitUpgrade.
    ApplyCriticalDamage(answer->value, deck);
    platform::log::Info("Hero Upgraded!");
  }(_userAPIManager.UserHeroUpgrade(heroIndex), deckBuildingManager));
}

// ---- Roads, career, quests, news and mail ----

Task<json> MenuActions::SeasonPassCollect(std::string pickedCardId, int32_t token, bool isPremium) {
  auto call = Track(_userAPIManager.UserSeasonPassRewardsCollect(std::move(pickedCardId), token, isPremium));
  json result = co_await call;
  // Null is the only sign of failure; an empty object is logged as sent.
  if (result.is_null()) {
    platform::log::Error("Season Pass Reward Data NOT Send");
  } else {
    platform::log::Info("Season Pass Reward Data Send");
  }
  co_return result;
}


Task<void> MenuActions::SetQuestProgress(std::string questType, bool isPremiumQuest,
                                         std::vector<backend::http::QuestProgressElement> quests) {
  // Nothing to report, so it returns before any request is made.
  if (quests.empty()) co_return;
  auto call = Track(_userAPIManager.UserQuestProgress(std::move(questType), isPremiumQuest, std::move(quests)));
  (void)co_await call;
}


Task<void> MenuActions::SetQuestCollect(std::string questType, bool isPremiumQuest, int32_t questIndex, int32_t reward) {
  // questType is copied, not moved, because it is compared again after the reply.
  auto call = Track(_userAPIManager.UserQuestCollect(questType, isPremiumQuest, questIndex));
  if (!co_await call) {
    platform::log::Error("Can NOT Collect Quest Reward");
    co_return;
  }
  auto& user = *core::User::Instance();
  // The tokens come from the caller's reward argument, not from the reply: 40 tokens and a reward
  // of 5 give 45. They are added before the quest service is looked up, so they count even when no
  // quest screen exists.
  user.SetSeasonPassToken(user.SeasonPassToken() + reward);
  auto* quests = Get<QuestCompletionServices>();
  if (!quests) co_return;
  // isPremiumQuest matters only for "seasonal". Any other type than these two keeps its tokens but
  // marks no quest complete.
  if (questType == "daily") {
    quests->CompleteDailyQuest(questIndex);
  } else if (questType == "seasonal") {
    if (isPremiumQuest) {
      quests->CompletePremiumQuest(questIndex);
    } else {
      quests->CompleteSeasonalQuest(questIndex);
    }
  }
}

void MenuActions::SetQuestRefresh(int32_t questIndex) {
  Run([](Task<bool> refresh) -> Task<void> {
    if (co_await refresh) {
      platform::log::Info("Quest Refreshed!");
    } else {
      platform::log::Error("Quest NOT Refreshed!");
    }
  }(_userAPIManager.UserQuestRefresh(questIndex)));
}

void MenuActions::LastSeenNews() { _userAPIManager.UpdateLastNewsPanelOpened(); }

// ---- Shop, rewards, game-mode events ----


Task<bool> MenuActions::ShopTimeEndRefreshAnswered() {
  // False covers both a refresh the backend turned down and one that threw; only the log tells
  // them apart.
  auto call = Track(_userAPIManager.UserShopRefresh());
  try {
    co_return co_await call;
  } catch (const std::exception& e) {
    platform::log::Warn("ShopTimeEndRefresh: {}", core::RedactSecrets(e.what()));
  }
  co_return false;
}
Task<void> MenuActions::ShopChestClaim(int32_t chestIndex) { return Track(Drop(_userAPIManager.ShopChestClaim(chestIndex))); }

Task<platform::Result<json>> MenuActions::ClaimCoopChests(int32_t chestCount) {
  // The operation has no guard of its own: an error inside its request
  // reaches the caller as this result's error.
  auto call = Track(_userAPIManager.ClaimCoopChests(chestCount));
  // Both handlers fill this text so that the error is built in one place and passes through
  // RedactSecrets whichever way the request failed.
  std::string why;
  try {
    co_return platform::Result<json>(co_await call);
  } catch (const std::exception& e) {
    why = e.what();
  } catch (...) {
    why = "unknown error";
  }
  co_return platform::Error{kRequest, "ClaimCoopChests: " + core::RedactSecrets(why)};
}


// ---- Match-end flows ----

void MenuActions::PvPDoubleGoldClaimAndBattleCompleted() {
  // The claim is polled, not awaited, and its result is not read, so the reload starts whether it
  // succeeded or not. A claim that finishes after 300 ms is noticed at the check near 400 ms; one
  // that never finishes delays the reload by about 800 ms.
  Run([](Task<bool> claim) -> Task<void> {
    // The reload waits for the claim at most four times 200 ms; a claim
    // still running then goes on beside the reload.
    for (int wait = 0; wait < 4 && !claim.IsCompleted(); ++wait) {
      auto delay = platform::task::Delay(0.2);
      co_await delay;
    }
    StartReload("PvPDoubleGoldClaimAndBattleCompleted");
  }(_userAPIManager.PvPDoubleGoldClaim()));
}

// chestId is passed twice by copy: the order in which arguments are evaluated is not fixed, so
// moving it into one could leave the other empty.
void MenuActions::BattleChestMatchEndReward(std::string chestId) {
  Run([](Task<json> claim, std::string id) -> Task<void> {
    json reward = co_await claim;
    // The reward and the chest name are stored in the shared hold before the reload starts, so
    // they are in place for whatever reads them afterwards.
    auto& hold = BattleReward();
    hold.battleReward = std::move(reward);
    auto* catalogue = Get<core::ChestCatalogue>();
    hold.ChestName = catalogue ? catalogue->ChestNameOf(id) : std::nullopt;
    if (!hold.ChestName) {
      // The reward is still shown; it goes without a chest name.
      core::KZEventLogger::EventLog(core::EventLogLevel::Warning, core::EventLogType::Error,
                                    "BattleChestMatchEndReward", "no chest \"" + id + "\" in the catalogue", "", "");
    }
    StartReload("BattleChestMatchEndReward");
  }(_userAPIManager.BattleEndChestClaim(chestId), chestId));
}

// ---- Treasure hunt ----


Task<void> MenuActions::UpdateRobustAdQuest() {
  auto call = Track(_userAPIManager.UpdateRobustAdQuest());
  // The local quest count moves only after the backend has accepted the ad; a refusal leaves it
  // unchanged.
  if (!co_await call) {
    platform::log::Info("Robust Ad Quest Error");
    co_return;
  }
  auto* robust = Get<RobustEventServices>();
  if (!robust) {
    // Reached outside the main menu (no treasure-hunt manager): the backend
    // counted the ad, the next menu load shows it.
    platform::log::Warn("UpdateRobustAdQuest: no main menu, the watch-ad quest is not updated here");
    co_return;
  }
  robust->UpdateRobustQuests(core::QuestTypes::WatchAd, 1);
}

// ---- Themed live-ops event ----


Task<platform::Result<json>> MenuActions::EventPassCollect(int32_t token, bool isPremium) {
  auto call = Track(_userAPIManager.EventPassCollect(token, isPremium));
  co_return ValueOf(co_await call, Shape::Object, "EventPassCollect");
}
Task<platform::Result<json>> MenuActions::EventPassGrindCollect() {
  auto call = Track(_userAPIManager.EventPassGrindCollect());
  co_return ValueOf(co_await call, Shape::Object, "EventPassGrindCollect");
}
Task<platform::Result<json>> MenuActions::LiveOpsSpinRequest(int32_t spinCount) {
  auto call = Track(_userAPIManager.LiveOpsSpinRequest(spinCount));
  co_return ValueOf(co_await call, Shape::Array, "LiveOpsSpinRequest");
}
Task<platform::Result<json>> MenuActions::BuyRouletteTokenWithGem(int32_t itemIndex) {
  auto call = Track(_userAPIManager.BuyRouletteTokenWithGem(itemIndex));
  co_return ValueOf(co_await call, Shape::Object, "BuyRouletteTokenWithGem");
}
// The value is returned whatever its JSON type, null included, so the caller has to check the type
// itself.
Task<platform::Result<json>> MenuActions::GetRouletteTokenWithAds() {
  auto call = Track(_userAPIManager.GetTokenWitAds());
  co_return ValueOf(co_await call, Shape::AsIs, "GetRouletteTokenWithAds");
}

}  // namespace backend::actions
