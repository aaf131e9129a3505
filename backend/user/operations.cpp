// The player actions: the table's rows, the actions that act on their
// answer, and the day-end syncs with their two runs.
#include <algorithm>
#include <cctype>

#include "backend/user/snapshot_reader.h"
#include "backend/user/user_api_manager.h"
#include "core/event_logger.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "core/services/backend_hooks.h"
#include "core/services/content.h"
#include "core/services/player_actions.h"
#include "core/user.h"
#include "platform/base/log.h"
#include "platform/base/settings_store.h"
#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"

namespace backend::user {

using http::Answer;
// The answers' values as the callers read them (unordered keys).
using PlainJson = nlohmann::json;
using platform::task::Task;
using Level = core::EventLogLevel;
using Type = core::EventLogType;

// The result may be null. The actions below test it before use, so they still finish when a
// service is absent, just without that service's effect.
template <class S>
S* Get() {
  return core::Service<S>::Get();
}

// ---- Result kinds ----

template <>
bool UserAPIManager::Classify<ResultKind::Flag>(const Answer& a) {
  return !Failed(a);
}
// A failed answer becomes an empty one, so the caller has a single null test to make.
template <>
Answer UserAPIManager::Classify<ResultKind::Property>(const Answer& a) {
  return Failed(a) ? Answer() : a;
}
// Passes failures through untouched, which lets the caller read the answer behind them.
template <>
Answer UserAPIManager::Classify<ResultKind::RawProperty>(const Answer& a) {
  return a;
}
template <>
PlainJson UserAPIManager::Classify<ResultKind::Object>(const Answer& a) {
  return ObjectOf(a);
}
// nullopt means failure, which keeps it apart from a successful answer whose value is JSON null.
template <>
std::optional<PlainJson> UserAPIManager::Classify<ResultKind::Value>(const Answer& a) {
  if (Failed(a)) return std::nullopt;
  return a->value;
}
// Does not ask Failed: whatever carries an object goes to the caller, and the rest becomes a null
// json.
template <>
PlainJson UserAPIManager::Classify<ResultKind::SpinObject>(const Answer& a) {
  return a && a->value.is_object() ? PlainJson(a->value) : PlainJson();
}
// The answer is dropped, so a caller of such an action cannot tell success from failure.
template <>
void UserAPIManager::Classify<ResultKind::None>(const Answer&) {}

// ---- The table's rows ----

// The rows' body records are named as in backend/http.
#define MTD_USER_OPERATION_DEFINE(name, path, kind, params, body, transport)                 \
  Task<ResultOf<ResultKind::kind>::type> UserAPIManager::name params {                     \
    using namespace ::backend::http;                                                       \
    auto call = core::HandleException(                                                     \
        _httpManager.Send(Action::name, endPoint, ActionPath(Action::name), body));       \
    const Answer answer = co_await call;                                                   \
    co_return Classify<ResultKind::kind>(answer);                                          \
  }
// Turns each row into a coroutine that sends the row's body to its path, awaits the answer and
// lets Classify shape the return value. The Classify specialisations stand above because C++ wants
// them declared before their first use. An action written by hand below must not be a row with the
// same parameters too, or it would be defined twice.
MTD_BACKEND_ACTIONS(MTD_USER_OPERATION_DEFINE)
#undef MTD_USER_OPERATION_DEFINE

const std::vector<OperationSpec>& UserAPIManager::Operations() {
  // Built from the same rows as the methods, so the table and the generated coroutines cannot
  // drift apart. It is filled on the first call and shared from then on.
  static const std::vector<OperationSpec> table = {
#define MTD_USER_OPERATION_ROW(name, path, kind, ...) {#name, path, ResultKind::kind},
      MTD_BACKEND_ACTIONS(MTD_USER_OPERATION_ROW)
#undef MTD_USER_OPERATION_ROW
  };
  return table;
}

// ---- Match rejoin and profile ----

Task<bool> UserAPIManager::CheckOngoingMatchAndReconnect() {
  // The path is put together from the matchmaking prefix instead of ActionPath, as this check is
  // not addressed by an action.
  auto call = core::HandleException(_httpManager.CheckOngoingMatch(endPoint, matchmakingAPIPrePath + "/matches/active"));
  const Answer answer = co_await call;
  if (Failed(answer) || !answer->value.is_object()) co_return false;
  // The answer holds an ordered_json, so this line makes a converted copy. The const reference
  // keeps that copy alive to the end of the coroutine.
  const PlainJson& match = answer->value;
  const auto found = match.find("IsMatchFound");
  if (found == match.end() || !found->is_boolean() || !found->get<bool>()) co_return false;
  // The rejoin needs both the client and its consent to the match. If either is missing, the
  // player gets the connection popup with the relog action instead.
  auto* matchmaking = Get<core::OngoingMatchClient>();
  if (matchmaking && matchmaking->CheckOngoingMatchOnMatchmaking(match)) {
    core::KZEventLogger::EventLog(Level::Warning, Type::None, "CheckOngoingMatchAndReconnect",
                                  "Match exists, trying to connect!", "", "");
    if (auto* flow = Get<core::PlayerActionFlow>()) flow->CheckSceneLoadAndConnectToGameSession(true);
  } else if (auto* errors = Get<core::BackendFlowHooks>()) {
    errors->OpenErrorPopUpWithPredefinedAction(core::ErrorTypes::ConnectionError, core::PredefinedActionTypes::Relog,
                                               true, false);
  }
  co_return true;  // the backend reported a running match
}

// Returns a pointer to a record the manager keeps. The next call overwrites it, so a caller that
// needs the result longer must copy it, and must not delete it.
Task<http::UserNameGetResponse*> UserAPIManager::UserSetUserName(std::string userName) {
  auto call = core::HandleException(_httpManager.UserSetUserNamePostRequest(endPoint, ActionPath(http::Action::UserSetUserName), userName));
  const Answer answer = co_await call;
  auto& r = userNameGetResponse;
  // Three outcomes share one record: no answer gives a fixed text, a "message" answer gives the
  // backend's own text with success false, and anything else counts as the new name.
  if (!answer) {
    r = {false, "Connection Error!"};
  } else if (answer->name == "message") {
    std::string text = answer->value.is_string() ? answer->value.get<std::string>() : std::string();
    // Shows "name taken" as "Name taken". The cast is needed because toupper is undefined for a
    // negative char, and the empty test protects text[0].
    if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    r = {false, std::move(text)};
  } else {
    const SnapshotReader v(SnapshotReader::ObjectOrNull(answer->value), "\"data\"");
    r.success = true;
    r.messsage = v.Text("username", "");
    // Kept in the settings as well as told to the flow, so the fact is stored beyond this answer.
    platform::engine::Runtime::Current()->settings().SetInt("isUserNameSet", 1);
    if (auto* flow = Get<core::PlayerActionFlow>()) flow->SetUserNameSet();
    // An answer without "cost" keeps the name change and costs nothing.
    const int32_t cost = v.Int("cost", 0);
    if (cost != 0) {
      if (auto* economy = Get<core::EconomyServices>()) economy->SpendGem(cost, "User Profile", "User Profile Set Username");
    }
  }
  co_return &r;
}

// A failed call falls back to a fixed region, while a successful answer without "server_region"
// gives nullopt. Callers thus have to handle the empty case even when the call went through.
Task<std::optional<std::string>> UserAPIManager::UserGetAwsZone() {
  auto call = core::HandleException(_httpManager.UserGetServerRegionRequest(endPoint, ActionPath(http::Action::UserGetAwsZone)));
  const Answer answer = co_await call;
  if (Failed(answer)) co_return std::string("eu-central-1");
  if (!answer->value.is_object() || !answer->value.contains("server_region")) co_return std::nullopt;
  co_return SnapshotReader::ToText(answer->value["server_region"], "\"server_region\"");
}

Task<bool> UserAPIManager::UserAvatarUpdate() {
  auto call = core::HandleException(_httpManager.UserAvatarPostRequest(endPoint, ActionPath(http::Action::UserAvatarUpdate)));
  const Answer answer = co_await call;
  if (Failed(answer)) co_return false;
  // Comes after the failure test, so the social side is not synced for a change the backend did
  // not accept.
  if (auto* social = Get<core::SocialSyncClient>()) social->SocialApiSyncData();
  co_return true;
}

// ---- Chests, cards and roads ----

Task<Answer> UserAPIManager::UserUnitUpgrade(int32_t unitIndex) {
  // The game addresses units by index and the request carries an ID; the content service
  // translates. Without the service the ID is sent as empty text.
  auto* content = Get<core::ContentServices>();
  auto call = core::HandleException(
      _httpManager.UserIDAndItemIDClaim(endPoint, ActionPath(http::Action::UserUnitUpgrade), content ? content->GetUnitID(unitIndex) : ""));
  const Answer answer = co_await call;
  co_return Classify<ResultKind::Property>(answer);
}

// The same path as UserUnitUpgrade with the hero's ID; a failure also comes back as an empty
// answer.
Task<Answer> UserAPIManager::UserHeroUpgrade(int32_t heroIndex) {
  auto* content = Get<core::ContentServices>();
  auto call = core::HandleException(
      _httpManager.UserIDAndItemIDClaim(endPoint, ActionPath(http::Action::UserHeroUpgrade), content ? content->GetHeroID(heroIndex) : ""));
  const Answer answer = co_await call;
  co_return Classify<ResultKind::Property>(answer);
}

Task<PlainJson> UserAPIManager::UserPromoCode(std::string promoCode) {
  auto call = core::HandleException(_httpManager.UserPromotionCodeSend(endPoint, ActionPath(http::Action::UserPromoCode), promoCode));
  const Answer answer = co_await call;
  // No answer gives a null json, and a "message" answer is wrapped as {"message": ...}. The caller
  // can so tell a lost connection from a reply with something to show.
  if (!answer) co_return PlainJson();
  if (answer->name == "message") co_return PlainJson{{"message", answer->value}};
  co_return answer->value.is_object() ? PlainJson(answer->value) : PlainJson();
}

// ---- Quests and the tutorial result ----

Task<bool> UserAPIManager::UserQuestRefresh(int32_t) {
  auto call = core::HandleException(_httpManager.UserIDSendRequests(endPoint, ActionPath(http::Action::UserQuestRefresh)));
  const Answer answer = co_await call;
  if (Failed(answer)) co_return false;
  // The answer must name a held slot and carry the quest; otherwise nothing is written.
  const auto& d = answer->value;
  // A reference to the live list, so the assignment at the end is what the rest of the game sees.
  auto& quests = core::PlayerLists().DailyQuests;
  if (!d.is_object() || !d.contains("index") || !d["index"].is_number_integer() || !d.contains("quest") ||
      !d["quest"].is_object()) {
    core::KZEventLogger::EventLog(Level::Warning, Type::Error, "UserQuestRefresh",
                                  "the answer has no integer \"index\" and object \"quest\"", "", "");
    co_return false;
  }
  // Read as 64 bits and checked before it is narrowed, so a huge index cannot wrap into a valid
  // slot. With three quests, 0 to 2 pass.
  const int64_t index = d["index"].get<int64_t>();
  if (index < 0 || index >= static_cast<int64_t>(quests.size())) {
    core::KZEventLogger::EventLog(Level::Warning, Type::Error, "UserQuestRefresh",
                                  "the answer's \"index\" " + std::to_string(index) + " names no daily quest", "", "");
    co_return false;
  }
  const SnapshotReader q(d["quest"], "\"quest\"");
  auto* content = Get<core::ContentServices>();
  // Read whole before the slot changes, so a bad value leaves the slot as it was.
  core::QuestSO fresh = quests[static_cast<size_t>(index)];
  fresh.questType = static_cast<core::QuestTypes>(q.Int("type", 0));
  fresh.questIndex = static_cast<int32_t>(index);
  fresh.questDescription = q.Text("category", "");
  fresh.description = q.Text("description", "");
  fresh.isCompleted = q.Bool("is_completed", false);
  fresh.questReward = q.Int("reward", 0);
  fresh.amount = q.Int("amount", 0);
  fresh.requiredAmount = q.Int("required_amount", 0);
  fresh.questModificationType = q.Int("condition", 0);
  fresh.killType = q.Int("enemy_type", 0);
  fresh.gameType = q.Int("game_type", 0);
  // -1 stands in when there is no content service to translate the ID.
  fresh.unitIndex = content ? content->GetUnitIndex(q.Text("unit_id", "")) : -1;
  fresh.heroIndex = content ? content->GetHeroIndex(q.Text("hero_id", "")) : -1;
  fresh.isPremium = false;
  // The single write to the list. Fields that the answer does not cover keep the old quest's
  // values, because the new one began as a copy of it.
  quests[static_cast<size_t>(index)] = std::move(fresh);
  co_return true;
}

// Returns nullptr on failure, otherwise a pointer to a record the manager keeps and reuses on the
// next call.
Task<core::UserGetEndGameSerializable*> UserAPIManager::UserGetTutorialEnd() {
  auto call = core::HandleException(_httpManager.UserGetTutorialEndSendRequest(endPoint, ActionPath(http::Action::UserGetTutorialEnd)));
  const Answer answer = co_await call;
  if (Failed(answer)) co_return nullptr;
  auto& result = userGetEndGameSerializable;
  // This answer is read for a chest alone, so the trophy and gold fields are cleared to keep an
  // earlier result from showing through.
  result.trophy = result.gold = result.opponentTrophyChange = 0;
  // Every call starts from no chest, so an earlier chest is never reported again.
  userEndGameChestSerializable = core::UserEndGameChestSerializable{};
  if (answer->value.is_object()) {
    const SnapshotReader v(answer->value, "\"data\"");
    const std::string id = v.Text("id", "");
    // The id decides whether there is a chest. Without one the record stays in its default state;
    // with one, a missing arena reads as 1.
    if (!id.empty()) {
      userEndGameChestSerializable.id = id;
      userEndGameChestSerializable.opening_time = v.Long("opening_time", 0);
      userEndGameChestSerializable.arena = v.Int("arena", 1);
    }
  }
  result.userEndGameChestSerializable = userEndGameChestSerializable;
  co_return &result;
}

// ---- News and co-op chests ----

void UserAPIManager::UpdateLastNewsPanelOpened() {
  // Nobody waits for this request. The lambda captures nothing on purpose of lifetime: its
  // parameters are copied into the coroutine's frame, while captures would die with the temporary
  // lambda at the end of this statement. The HTTP manager is passed by reference and must outlive
  // the request.
  platform::task::Forget([](http::HTTPManager& h, std::string e, std::string path) -> Task<void> {
    auto call = core::HandleException(h.UserIDSendRequests(std::move(e), std::move(path)));
    (void)co_await call;
  }(_httpManager, endPoint, ActionPath(http::Action::UpdateLastNewsPanelOpened)));
}

// Awaits the HTTP manager's call directly, without the HandleException wrapper. The rewards go
// back to the caller as an object; nothing is credited here.
Task<PlainJson> UserAPIManager::ClaimCoopChests(int32_t chestCount) {
  auto call = _httpManager.ClaimCoopChest(endPoint, ActionPath(http::Action::ClaimCoopChests), chestCount);
  const Answer answer = co_await call;
  co_return ObjectOf(answer);
}

// ---- Shop and experience road ----

Task<bool> UserAPIManager::ShopRefresh(bool arenaUpdate) {
  auto call = core::HandleException(_httpManager.ShopRefresh(endPoint, ActionPath(http::Action::ShopRefresh), arenaUpdate));
  const Answer answer = co_await call;
  if (Failed(answer)) co_return false;
  // A malformed answer throws instead of returning false, so the awaiting caller can meet a
  // SnapshotError as well as a refusal. Nothing has been written by then.
  if (!answer->value.is_object()) throw SnapshotError("the daily deals answer is not an object");
  const SnapshotReader v(answer->value, "\"data\"");
  const int32_t arena = v.Int("arena", 0);
  const auto& content = v.Get("content");
  if (!content.is_array()) throw SnapshotError(v.PathOf("content") + " is not an array");
  // Built aside: a bad deal leaves the held list as it was.
  std::vector<core::ItemData> deals;
  for (size_t i = 0; i < content.size(); ++i) {
    // The path carries the entry's number, such as [2], so an error can name the bad deal. The
    // arena is read once and applies to the whole list.
    deals.push_back(ReadDeal(content[i], arena, v.PathOf("content") + "[" + std::to_string(i) + "]"));
  }
  auto& user = *core::User::Instance();
  // The list and its refresh time change together, after the last deal was read and before the
  // shop is told to rebuild from them.
  user.UserDailyShopData = std::move(deals);
  user.dailyShopLastRefreshDate = platform::engine::Runtime::Current()->EpochMilliseconds();
  if (auto* shop = Get<core::ShopActionServices>()) {
    shop->RefreshDailyShopData();
    shop->InstantiateDailyDeals();
    shop->SetRefreshing(false);
  }
  co_return true;
}

Task<bool> UserAPIManager::ShopChestClaim(int32_t chestIndex) {
  auto* shop = Get<core::ShopActionServices>();
  // The popup's buttons come back on every way out.
  struct Buttons {
    // A guard object: its destructor does the work, and a null shop is allowed.
    core::ShopActionServices* shop;
    ~Buttons() {
      if (shop) shop->ChestPopupSetButtonsActive(true);
    }
  };
  auto call = core::HandleException(_httpManager.ShopChestClaim(endPoint, ActionPath(http::Action::ShopChestClaim), chestIndex));
  const Answer answer = co_await call;
  // Created after the answer has arrived. From here on, a return or an exception destroys it and
  // so brings the buttons back.
  Buttons buttons{shop};
  if (Failed(answer)) co_return false;
  // Stays null without a shop service or with an index outside the pack list. The claim has
  // already succeeded by then, so the method goes on to show the rewards either way.
  const core::ChestPack* pack = nullptr;
  if (shop && chestIndex >= 0 && static_cast<size_t>(chestIndex) < shop->ChestPacks().size()) {
    pack = &shop->ChestPacks()[static_cast<size_t>(chestIndex)];
  }
  std::string chestName;
  if (!pack) {
    // The next snapshot brings the right count: nothing is spent here.
    core::KZEventLogger::EventLog(Level::Warning, Type::Error, "ShopChestClaim",
                                  "no chest pack at " + std::to_string(chestIndex) + ": nothing spent", "", "");
  } else {
    auto* catalogue = Get<core::ChestCatalogue>();
    // Empty when the catalogue is absent or does not know the id; the pack's id then serves as the
    // name.
    const auto name = catalogue ? catalogue->ChestNameOf(pack->chestId) : std::nullopt;
    if (name) {
      chestName = core::EnumToText(*name);
    } else {
      chestName = pack->chestId;
      core::KZEventLogger::EventLog(Level::Warning, Type::Error, "ShopChestClaim",
                                    "unknown chest \"" + pack->chestId + "\": its rewards are granted under its id", "", "");
    }
    // The backend has accepted the claim, so the price is now taken from the local balance too.
    // This sits in the branch with a known pack because the price comes from it.
    if (auto* economy = Get<core::EconomyServices>()) economy->SpendGem(pack->price, "Shop", "Shop Chest Gem Spent");
    if (auto* analytics = Get<core::AnalyticsServices>()) {
      analytics->LogEvent("shop_chest_purchase", std::nullopt, PlainJson{{"name", chestName}}, std::nullopt, std::nullopt);
    }
  }
  const PlainJson rewards = answer->value.is_object() ? PlainJson(answer->value) : PlainJson();
  platform::log::Info("{}", rewards.dump());
  // The name is still empty when no pack was found, so the receiver must cope with that.
  if (shop) shop->ShowPurchasedChestReward(rewards, chestName);
  co_return true;
}

Task<PlainJson> UserAPIManager::ShopRouletteSpin(bool isAdSpin) {
  // The two kinds of spin differ in their route alone; the answer is shaped the same way for both.
  const http::Action action = isAdSpin ? http::Action::ShopRouletteAdSpin : http::Action::ShopRouletteSpin;
  auto call = core::HandleException(_httpManager.UserIDSendRequests(endPoint, ActionPath(action)));
  const Answer answer = co_await call;
  co_return Classify<ResultKind::SpinObject>(answer);
}

// Shows the reward first and credits it later: the animation uses the content's numbers before the
// request is sent, while the balances change by the numbers in the backend's answer.
Task<bool> UserAPIManager::ExperienceRoadClaim(int32_t level) {
  auto* economy = Get<core::EconomyServices>();
  // The fly-in shows the reward of the level claimed; a level without one skips it.
  if (auto* content = Get<core::ContentServices>()) {
    const auto& rewards = content->ExperienceRewards();
    // Searches by the level field, so the reward list needs neither an order nor an entry for each
    // level.
    const auto it = std::find_if(rewards.begin(), rewards.end(), [&](const auto& r) { return r.level == level; });
    if (it != rewards.end() && economy) economy->AnimateGoldAndGem(it->goldReward, it->gemReward);
  }
  auto call = core::HandleException(
      _httpManager.UserIDAndItemIDClaim(endPoint, ActionPath(http::Action::ExperienceRoadClaim), std::to_string(level)));
  const Answer answer = co_await call;
  if (Failed(answer)) co_return false;
  if (answer->value.is_object()) {
    const SnapshotReader v(answer->value, "\"data\"");
    const auto& g = v.Get("rewards");
    // A "rewards" value that is no object is handed on as null, and a missing "gem" or "gold" then
    // counts as 0.
    const SnapshotReader rewards(SnapshotReader::ObjectOrNull(g), v.PathOf("rewards"));
    const int32_t gems = rewards.Int("gem", 0);
    const int32_t gold = rewards.Int("gold", 0);
    if (economy) {
      economy->GainGem(gems, "User Profile", "User Profile Gem Direct", true, false);
      economy->GainGold(gold, "User Profile", "User Profile Gold Direct", true, false);
    }
  }
  co_return true;
}

Task<PlainJson> UserAPIManager::UserGemPromotionClaim(std::string itemId) {
  auto call = core::HandleException(_httpManager.UserGemPromotionClaim(endPoint, ActionPath(http::Action::UserGemPromotionClaim), itemId));
  const Answer answer = co_await call;
  if (Failed(answer)) co_return PlainJson();
  // Logged after the failure test, so the entry marks purchases the backend has confirmed.
  core::KZEventLogger::EventLog(Level::Info, Type::None, "Purchase/" + itemId, "Purchase checked on backend", "", "");
  co_return ObjectOf(answer);
}

// ---- Login rewards, onboarding ----

namespace {
// The number at answer."rewards".key; throws when it is missing.
int32_t RewardNumber(const nlohmann::ordered_json& value, const char* key) {
  const SnapshotReader v(value, "\"data\"");
  return v.Object("rewards").Int(key);
}
}  // namespace

Task<bool> UserAPIManager::UserNotificationApprovalRewardClaim() {
  auto call = core::HandleException(_httpManager.UserIDSendRequests(endPoint, ActionPath(http::Action::UserNotificationApprovalRewardClaim)));
  const Answer answer = co_await call;
  if (Failed(answer)) co_return false;
  // Read before the economy is touched: if the number is missing, this throws and no gold is
  // credited.
  const int32_t gold = RewardNumber(answer->value, "gold");
  if (auto* economy = Get<core::EconomyServices>()) {
    economy->GainGold(gold, "Notification Approval Event", "Notification Approval Gold Direct", false, false);
  }
  co_return true;
}

// Returns the gems granted, or -1 on failure, so 0 remains a valid grant. The amount is returned
// even when there is no economy service to credit it.
Task<int32_t> UserAPIManager::FacebookGemClaim() {
  auto call = core::HandleException(_httpManager.UserIDSendRequests(endPoint, ActionPath(http::Action::FacebookGemClaim)));
  const Answer answer = co_await call;
  if (Failed(answer)) co_return -1;
  const int32_t gems = RewardNumber(answer->value, "gem");
  if (auto* economy = Get<core::EconomyServices>()) {
    economy->GainGem(gems, "Facebook Community Subscription", "Subs Gem Direct", true, false);
  }
  co_return gems;
}

// Follows FacebookGemClaim, including the -1 on failure; the economy entry carries its own source
// label.
Task<int32_t> UserAPIManager::DiscordGemClaim() {
  auto call = core::HandleException(_httpManager.UserIDSendRequests(endPoint, ActionPath(http::Action::DiscordGemClaim)));
  const Answer answer = co_await call;
  if (Failed(answer)) co_return -1;
  const int32_t gems = RewardNumber(answer->value, "gem");
  if (auto* economy = Get<core::EconomyServices>()) {
    economy->GainGem(gems, "Discord Community Subscription", "Subs Gem Direct", true, false);
  }
  co_return gems;
}

// The local backend finds a reward by its key, the required points as text, so an itemId of 150
// goes out as "150". The grant is left for the caller to apply.
Task<PlainJson> UserAPIManager::CollectZeroToHeroReward(int32_t itemId) {
  auto call = core::HandleException(
      _httpManager.UserIDAndItemIDClaim(endPoint, ActionPath(http::Action::CollectZeroToHeroReward), std::to_string(itemId)));
  const Answer answer = co_await call;
  co_return ObjectOf(answer);
}

Task<void> UserAPIManager::TutorialProgressLog(int32_t phase) {
  auto call = core::HandleException(_httpManager.TutorialProgressLog(endPoint, ActionPath(http::Action::TutorialProgressLog), phase));
  const Answer answer = co_await call;
  // The local progress follows the backend: after a failed call it keeps its old phase.
  if (!Failed(answer)) core::User::Instance()->TutorialProgressState = phase;
}

// ---- Day-end syncs ----

namespace {
// Needs an answer that has passed the Failed test, as it reads through the pointer. The result
// refers into that answer, so the caller must keep it alive while using the reference. The name
// given goes into the error text, as in "the shop answer is not an object".
const nlohmann::ordered_json& ObjectValue(const Answer& answer, const char* sync) {
  if (!answer->value.is_object()) throw SnapshotError(std::string("the ") + sync + " answer is not an object");
  return answer->value;
}
}  // namespace

Task<bool> UserAPIManager::UserGameModeEventDayEndRefresh() {
  auto call = core::HandleException(_httpManager.UserIDSendRequests(endPoint, ActionPath(http::Action::UserGameModeEventDayEndRefresh)));
  const Answer answer = co_await call;
  if (Failed(answer)) co_return false;
  EventWriteData(ObjectValue(answer, "events"));
  co_return true;
}

Task<bool> UserAPIManager::UserDayBasedRewardsDayEndRefresh() {
  auto call = core::HandleException(_httpManager.UserIDSendRequests(endPoint, ActionPath(http::Action::UserDayBasedRewardsDayEndRefresh)));
  const Answer answer = co_await call;
  if (Failed(answer)) co_return false;
  const auto& d = ObjectValue(answer, "rewards");
  // One answer feeds three writers in turn. An exception in an earlier one leaves the later parts
  // as they were.
  SevenDayRefresh(d);
  DailyLoginWrite(d);
  ZeroToHeroMissionDataWrite(d);
  co_return true;
}

void UserAPIManager::SevenDayRefresh(const nlohmann::ordered_json& data) {
  const SnapshotReader r(data);
  const auto& days = r.Get("login_rewards");
  // A missing or empty list keeps the held rewards instead of clearing them.
  if (!days.is_array() || days.empty()) return;
  auto& held = core::User::Instance()->SevenDayLoginRewards;
  // Makes the held list match the answer in length, so held[i] below is in range for each day.
  if (held.size() != days.size()) held.assign(days.size(), {});
  for (size_t i = 0; i < days.size(); ++i) {
    const SnapshotReader d(days[i], "\"login_rewards\"[" + std::to_string(i) + "]");
    held[i] = {d.Int("reward_id", 0), d.Text("name", ""), d.Bool("claimed", false)};
  }
}

Task<bool> UserAPIManager::UserQuestsDayEndRefresh() {
  auto call = core::HandleException(_httpManager.UserIDSendRequests(endPoint, ActionPath(http::Action::UserQuestsDayEndRefresh)));
  const Answer answer = co_await call;
  if (Failed(answer)) co_return false;
  // An answer that is no object still counts as a success, but changes nothing.
  if (answer->value.is_object()) {
    core::User::Instance()->DailyQuestRefreshUsed = SnapshotReader(answer->value).Bool("daily_quest_refresh_used");
    WriteQuest(answer->value);
  }
  co_return true;
}

Task<bool> UserAPIManager::UserDailyQuestsRefill() {
  auto call = core::HandleException(_httpManager.UserIDSendRequests(endPoint, ActionPath(http::Action::UserDailyQuestsRefill)));
  const Answer answer = co_await call;
  if (Failed(answer)) co_return false;
  if (answer->value.is_object()) {
    const SnapshotReader r(answer->value);
    // The date is taken even when no quest list follows; the list and its event depend on the
    // array test below.
    core::User::Instance()->NextDailyQuestADRefreshDate = r.Long("next_daily_quest_ad_refresh_date");
    if (const auto& quests = r.Get("daily_quests"); quests.is_array()) {
      // Written before the event is raised, so listeners find the new quests.
      WriteDailyQuest(quests);
      if (auto* events = Get<core::QuestRefreshEvents>()) events->InvokeDailyRefreshUsedEvent();
    }
  }
  co_return true;
}

Task<bool> UserAPIManager::UserShopRefresh() {
  auto call = core::HandleException(_httpManager.UserIDSendRequests(endPoint, ActionPath(http::Action::UserShopRefresh)));
  const Answer answer = co_await call;
  if (Failed(answer)) co_return false;
  const auto& s = ObjectValue(answer, "shop");
  // The expiry date and the shop's contents are stored first; the shop service is told to refresh
  // and rebuild after that.
  core::User::Instance()->DailyShopExpireDate = SnapshotReader(s).Long("daily_shop_expire_date");
  ShopWrite(s);
  if (auto* shop = Get<core::ShopActionServices>()) {
    shop->RefreshDailyShopData();
    shop->InstantiateDailyDeals();
    shop->SetRefreshing(false);
  }
  co_return true;
}

// Here true means that the promotions were replaced, not merely that the call went through.
// DayEndRun uses it to decide whether there is news.
Task<bool> UserAPIManager::UserPromotionsDayEndRefresh() {
  auto call = core::HandleException(_httpManager.UserIDSendRequests(endPoint, ActionPath(http::Action::UserPromotionsDayEndRefresh)));
  const Answer answer = co_await call;
  if (Failed(answer)) co_return false;
  const auto& p = ObjectValue(answer, "promotions");
  const auto it = p.find("available_promotions");
  // The conversion drops the key order of the answer, so two lists that differ just in that order
  // compare as equal. A missing list becomes null.
  const PlainJson fresh = it != p.end() && it->is_array() ? PlainJson(*it) : PlainJson();
  auto& held = core::User::Instance()->AvailablePromotions;
  // A list that differs in any field (a claim, an expiry) replaces the held one.
  if (!fresh.is_null() && fresh == held) co_return false;
  held = fresh;
  co_return true;
}

Task<void> UserAPIManager::UserMailRefresh() {
  auto call = core::HandleException(_httpManager.UserIDSendRequests(endPoint, ActionPath(http::Action::UserMailRefresh)));
  const Answer answer = co_await call;
  if (Failed(answer)) co_return;
  // A failed call has returned above and leaves the held mails alone; an answer that is no object
  // throws.
  MailDataWrite(ObjectValue(answer, "mails"));
}

// Runs the three syncs one after the other, each awaited before the next is started, and raises
// one event at the end. With false, false and true the event still fires once; with three times
// false it stays silent.
Task<void> UserAPIManager::DayEndRun() {
  auto events = UserGameModeEventDayEndRefresh();
  const bool a = co_await events;
  auto rewards = UserDayBasedRewardsDayEndRefresh();
  const bool b = co_await rewards;
  auto promotions = UserPromotionsDayEndRefresh();
  const bool c = co_await promotions;
  if (a || b || c) {
    if (auto* flow = Get<core::PlayerActionFlow>()) flow->InvokeDayEndRefreshEvent();
  }
}

Task<void> UserAPIManager::DailyQuestsRun() {
  auto quests = UserQuestsDayEndRefresh();
  // The event is raised after the quests are written, and not at all when the sync failed.
  if (co_await quests) {
    if (auto* flow = Get<core::PlayerActionFlow>()) flow->InvokeDayEndQuestRefreshEvent();
  }
}

// Returns before the syncs are done, so a caller cannot rely on fresh data afterwards; the event
// raised by the run is the signal. The run works on this manager, which must outlive it.
void UserAPIManager::HandleDayEndRefresh() { platform::task::Forget(DayEndRun()); }
// Detached in the same way, and independent of the other run: neither waits for the other, so
// their events can come in either order.
void UserAPIManager::HandleDailyQuestsRefresh() { platform::task::Forget(DailyQuestsRun()); }

}  // namespace backend::user
