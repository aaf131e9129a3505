/*
 * Runs one themed event from a lobby object, which describes the event, and a player object, which
 * holds the player's state. Build makes the five sub-managers and must come first; StartUp then
 * checks the player's dates and flags, stops early if they are unusable or the event has not
 * begun, and otherwise fills the managers one guarded block at a time. Later blocks rely on
 * earlier ones: the shop asks the pass for its premium state, and the menu entry is refreshed once
 * the balances are loaded. Afterwards reward credits enter through the Gained methods, go to the
 * owning manager and are mirrored on the menu entry or in analytics. Class-wide pointers and
 * callbacks are shared between scenes, so start-up takes them over and destruction releases them
 * only if they still belong to this object.
 */
#include "meta/liveops/thematic_liveops_manager.h"

#include <stdexcept>
#include <utility>

#include <fmt/format.h>

#include "backend/actions/menu_actions.h"
#include "backend/lobby/resource_manager.h"
#include "core/epoch_time.h"
#include "core/event_logger.h"
#include "core/player_records.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "core/user.h"
#include "platform/base/log.h"
#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"

namespace meta::liveops {

using nlohmann::json;
using platform::task::Task;

namespace {

// Not owned. Set by StartUp and cleared by OnDestroy, so it stays null between Build and the first
// start-up.
ThematicLiveOpsManager* gInstance = nullptr;

// Returns a reference into the given object, which must outlive it, or to one shared null value. A
// non-object gives null instead of throwing, so lookups can be chained and the caller's type check
// decides whether absence is an error.
const json& Member(const json& object, const char* key) {
  static const json kNull;
  if (!object.is_object()) return kNull;
  const auto it = object.find(key);
  return it == object.end() ? kNull : *it;
}

// An absent key arrives here as null and throws like a wrong type does. 5 passes, while 5.0 and
// "5" are rejected, because JSON keeps integers apart from floats and text.
int64_t RequiredInt(const json& object, const char* key) {
  const json& v = Member(object, key);
  if (!v.is_number_integer()) throw std::runtime_error(fmt::format("\"{}\" is not a whole number", key));
  return v.get<int64_t>();
}

// Strict on purpose of the type: 0, 1 and null throw rather than being read as a flag.
bool RequiredFlag(const json& object, const char* key) {
  const json& v = Member(object, key);
  if (!v.is_boolean()) throw std::runtime_error(fmt::format("\"{}\" is not true or false", key));
  return v.get<bool>();
}

// A missing or non-text string key reads as empty.
std::string Text(const json& object, const char* key) {
  const json& v = Member(object, key);
  return v.is_string() ? v.get<std::string>() : std::string();
}

// Keeps the list's order, so position i of the result is position i of the JSON. [true, false]
// gives two flags, [] gives none, and [true, 1] throws at the second element without returning a
// partial list.
std::vector<bool> Flags(const json& v, const char* key) {
  if (!v.is_array()) throw std::runtime_error(fmt::format("\"{}\" is not a list", key));
  std::vector<bool> out;
  for (const auto& e : v) {
    if (!e.is_boolean()) throw std::runtime_error(fmt::format("\"{}\" holds a value that is not a flag", key));
    out.push_back(e.get<bool>());
  }
  return out;
}

}  // namespace

// ---- The event's resources ----

std::string LiveOpsResourceManager::GetCollectionName(int32_t rarity) {
  switch (rarity) {
    case 0: return "Common Collection";
    case 1: return "Rare Collection";
    case 2: return "Epic Collection";
    default: return {};
  }
}

// ---- The controller ----

bool ThematicLiveOpsManager::IsLiveOpsActive() { return core::PlayerLists().IsLiveOpsActive; }
ThematicLiveOpsManager* ThematicLiveOpsManager::Instance() { return gInstance; }

// Must run before any start-up or panel call, since those use the five sub-manager pointers
// without checking them. The hooks and flow are stored first because the Bind calls below pass on
// the stored copies.
void ThematicLiveOpsManager::Build(Views views, Hooks hooks, progression::FlowSource flow) {
  views_ = views;
  // The built-in blank entry stands in for a missing one, so the rest of the class can use
  // menuEntry without a null check.
  if (!views_.menuEntry) views_.menuEntry = &noEntry_;
  hooks_ = std::move(hooks);
  flow_ = std::move(flow);
  auto& rt = runtime();
  // Puts every sub-manager on its own object under this one in the scene tree.
  auto child = [&](const char* name) {
    auto* o = rt.CreateGameObject(name);
    o->transform().SetParent(&gameObject().transform());
    return o;
  };
  pass_ = child("ThematicLiveOpsPassManager")->AddComponent<ThematicLiveOpsPassManager>();
  roulette_ = child("ThematicLiveOpsRouletteManager")->AddComponent<ThematicLiveOpsRouletteManager>();
  collection_ = child("ThematicLiveOpsCollectionManager")->AddComponent<ThematicLiveOpsCollectionManager>();
  quests_ = child("ThematicLiveOpsQuestManager")->AddComponent<ThematicLiveOpsQuestManager>();
  shop_ = child("ThematicLiveOpsShopManager")->AddComponent<ThematicLiveOpsShopManager>();
  pass_->Bind(views_.pass, flow_);
  roulette_->Bind(views_.roulette, flow_);
  roulette_->hooks.player = hooks_.player;
  collection_->Bind(views_.collection, flow_);
  quests_->Bind(views_.quests, flow_, hooks_.player);
  shop_->Bind(views_.shop, flow_);
}

void ThematicLiveOpsManager::OnDestroy() {
  // Each class-wide pointer is cleared only if it still refers to this scene's object. If a newer
  // scene has started up before this one is destroyed, its registrations must survive.
  if (gInstance == this) gInstance = nullptr;
  if (LiveOpsResourceManager::Instance == &resources_) LiveOpsResourceManager::Instance = nullptr;
  core::Service<core::ThematicRewardHooks>::Withdraw(runtime(), this);
  core::Service<core::ThematicQuestTracker>::Withdraw(runtime(), &tracker_);
  if (ThematicLiveOpsQuestTracker::questManager == quests_) ThematicLiveOpsQuestTracker::questManager = nullptr;
}

// Runs one set-up block and turns a std::exception into a log record, so the caller carries on.
// Nothing is rolled back: whatever the block did before the throw stays, and the statements after
// it, such as setting the bound flag, are skipped.
void ThematicLiveOpsManager::Guard(const char* location, const char* line, const std::function<void()>& block) {
  try {
    block();
  } catch (const std::exception& e) {
    core::KZEventLogger::EventLog(core::EventLogLevel::Fatal, core::EventLogType::Error, location, e.what(), "", "");
    platform::log::Error("{}: {}", line, e.what());
  }
}

void ThematicLiveOpsManager::LogEvent(const std::string& name, const std::string& page, const json& properties) const {
  // Without an analytics service the event is dropped silently.
  if (auto* analytics = core::Service<core::AnalyticsServices>::Get(runtime()))
    analytics->LogEvent(name, page, properties, std::nullopt, std::nullopt);
}

// Gathers the inputs for the other overload. With no hub the lobby is an empty object and only the
// texts and blocks that need it suffer; with no player the empty object lacks "start_date", so the
// start-up ends at its first check.
void ThematicLiveOpsManager::StartUp() {
  json lobby = json::object();
  if (auto* hub = backend::lobby::ResourceManager::Of(runtime())) {
    const auto& object = hub->tables().LiveOpsEventObject;
    // The hub's object is copied by way of its text form, so the start-up works on its own JSON
    // value.
    if (!object.is_null()) lobby = json::parse(object.dump());
  }
  const auto* user = hooks_.player ? hooks_.player() : nullptr;
  StartUp(lobby, user ? user->ThematicLiveOpsUserData : json::object(),
          core::CurrentEpochTime::GetCurrentUTCEpochTimeInMilliseconds());
}

void ThematicLiveOpsManager::StartUp(const json& lobby, const json& player, int64_t now) {
  gInstance = this;
  // Only the latest scene's handlers: the earlier scene's hooks go first.
  softBound_ = hardBound_ = tokenBound_ = collectionBound_ = false;
  core::Service<core::ThematicRewardHooks>::Provide(runtime(), this, &gameObject());
  // Both callbacks are class-wide and may still capture an earlier scene's controller. They are
  // emptied before the first early return, so a start-up that stops there leaves no old callback
  // behind.
  OpenLiveOpsPanelFromMainMenu = nullptr;
  OpenRulesPopup = nullptr;
  try {
    // Only these two fields are needed before the event begins. The end date, popup flag and
    // premium flag are demanded further down, once it is running.
    startTime = RequiredInt(player, "start_date");
    announcmentPopupShown = RequiredFlag(player, "announcement_shown");
  } catch (const std::exception& e) {
    core::KZEventLogger::EventLog(core::EventLogLevel::Fatal, core::EventLogType::Error, "Live Ops", e.what(), "", "");
    platform::log::Error("themed event: the player's event object is not usable ({}); nothing is set up", e.what());
    return;
  }
  // Texts are optional: a missing name shows as empty and does not stop the start-up.
  liveOpsName = Text(lobby, "name");
  softCurrencyName = Text(lobby, "soft_currency_name");
  hardCurrencyName = Text(lobby, "hard_currency_name");
  eventUnitId = Text(lobby, "event_unit_id");
  resources_.Init();
  resources_.SoftCurrencyName = softCurrencyName;
  resources_.HardCurrencyName = hardCurrencyName;
  // The start moment itself counts as running: with a start of 1000, now = 999 is too early and
  // now = 1000 goes on.
  const bool notStarted = now < startTime;
  // Gives the entry a state even if the checks below end the start-up. It is called again at the
  // end, when the roulette and shop hold their loaded balances.
  SetMainMenuButton(notStarted, now);
  if (notStarted) {
    if (!announcmentPopupShown && hooks_.queueAnnouncement) hooks_.queueAnnouncement(StartsInText(now));
    return;
  }
  bool premium = false;
  try {
    expirationTime = RequiredInt(player, "end_date");
    startedPopUpShown = RequiredFlag(player, "popup_shown");
    premium = RequiredFlag(player, "is_premium");
  } catch (const std::exception& e) {
    core::KZEventLogger::EventLog(core::EventLogLevel::Fatal, core::EventLogType::Error, "Live Ops", e.what(), "", "");
    platform::log::Error("themed event: the running event's player object is not usable ({}); nothing is set up",
                         e.what());
    return;
  }
  // Set before the blocks run, so the event panel can open even when one of them fails.
  started = true;
  OpenRulesPopup = hooks_.openRulesPopup;
  resources_.HardCurrencyTooltipText = Text(lobby, "hard_currency_tooltip_text");
  resources_.SoftCurrencyTooltipText = Text(lobby, "soft_currency_tooltip_text");
  resources_.PassTokenTooltipText = Text(lobby, "event_token_tooltip_text");
  resources_.EventName = liveOpsName;
  // Each successful block adds its screen again below; without the clear, a repeated start-up
  // would send every countdown text twice.
  SetTimeTextEvent.clear();

  Guard("Live Ops Pass", "Error on event pass", [&] {
    const json& pass = Member(player, "event_pass");
    if (!pass.is_object()) throw std::runtime_error("the player's \"event_pass\" is not an object");
    // All the player's pass fields are read before the pass is touched, so a malformed one throws
    // while the pass manager is still unchanged.
    const int32_t grind = static_cast<int32_t>(RequiredInt(pass, "collected_grind_reward_count"));
    const auto free = Flags(Member(pass, "ep_rewards"), "ep_rewards");
    const auto prem = Flags(Member(pass, "epp_rewards"), "epp_rewards");
    const int32_t token = static_cast<int32_t>(RequiredInt(pass, "token"));
    pass_->SetUserIsPremium(premium);
    pass_->claimedGrindCount = grind;
    pass_->seasonName = liveOpsName;
    pass_->SetEventRewards(Member(lobby, "event_pass_road"));
    pass_->InitializeSeasonPassData(token, free, prem);
    pass_->SetStartDateAndId(startTime);
    pass_->SetExpirationDate(expirationTime);
    pass_->InitializeSeasonPassUI();
    pass_->showFloatingText = hooks_.showFloatingText;
    SetTimeTextEvent.push_back([p = pass_](const std::string& t) { p->SetTimerText(t); });
    tokenBound_ = true;
  });

  Guard("Live Ops Roulette", "Error on event roulette", [&] {
    roulette_->eventName = liveOpsName;
    roulette_->hooks.showFloatingText = hooks_.showFloatingText;
    roulette_->hooks.openNotEnoughGems = hooks_.openNotEnoughGems;
    roulette_->hooks.gems = hooks_.gems;
    // The hook is looked up when gems are spent, and the two labels tell the receiver where the
    // spending came from.
    roulette_->hooks.spendGems = [this](int32_t price) {
      if (hooks_.spendGems) hooks_.spendGems(price, "Live Ops roulette", "Roulette Gem offer purchase");
    };
    // The quest manager is registered only after this block, so the check is made at spin time and
    // spins without a registered manager advance no quest.
    roulette_->hooks.progressSpinQuests = [this](int32_t spins) {
      if (ThematicLiveOpsQuestTracker::questManager) quests_->ProgressQuest(core::QuestTypes::SpinEventRoulette, spins);
    };
    roulette_->InitializeRouletteLobbyData(Member(lobby, "spin_rewards"), Member(lobby, "spin_milestone_rewards"),
                                           Member(lobby, "spin_currency_offers"));
    // The arguments are evaluated before the call, so a missing field throws with the lobby data
    // loaded but no player data applied.
    roulette_->InitializeRouletteUserData(static_cast<int32_t>(RequiredInt(player, "soft_currency")),
                                          static_cast<int32_t>(RequiredInt(player, "current_spin_count")),
                                          Member(player, "spin_milestone_reward_road"),
                                          RequiredFlag(player, "is_currency_ad_watched"));
    roulette_->SetButtonOnClick();
    roulette_->InitializeUI();
    roulette_->SetTexts(Text(lobby, "more_currency"), Text(lobby, "currency_for_ad"), Text(lobby, "milestone_tooltip"));
    // Keeps the menu entry in step with balance changes made inside the roulette, not only with
    // credited rewards.
    roulette_->TokenChanged = [this](int32_t amount) {
      views_.menuEntry->SetResourceInfo(false, softCurrencyName, std::to_string(amount));
    };
    SetTimeTextEvent.push_back([r = roulette_](const std::string& t) { r->SetTimerText(t); });
    softBound_ = true;
  });

  Guard("Live Ops Shop", "Error on event shop", [&] {
    const json& shop = Member(lobby, "shop");
    // A lobby without a shop is a warning, not a failure. The block then still reaches its end and
    // binds the hard currency credits.
    if (shop.is_object()) {
      shop_->eventName = liveOpsName;
      shop_->hooks.gems = hooks_.gems;
      shop_->hooks.gold = hooks_.gold;
      shop_->hooks.openNotEnoughGems = hooks_.openNotEnoughGems;
      shop_->hooks.spendGems = [this](int32_t price) {
        if (hooks_.spendGems) hooks_.spendGems(price, "Event Shop", "Event Shop Gold Gem Spent");
      };
      shop_->InitializeShopLobbyData(Member(shop, "currency_offers"), Member(shop, "gem_offers"));
      shop_->SetTitles(Text(shop, "shop_title"), Text(shop, "hard_currency_offers_title"));
      shop_->InitializeShopUserData(Member(player, "shop"), static_cast<int32_t>(RequiredInt(player, "hard_currency")));
      shop_->InitializeGemOffers();
      shop_->InitializeCurrencyOffers();
      // The premium state comes from the pass manager, which is why the pass block has to run
      // before this one.
      shop_->InitializeEventPassButton(
          [this] {
            OpenEventPanel();
          },
          pass_->IsUserPremium());
      shop_->CurrencyChanged = [this](int32_t amount) {
        views_.menuEntry->SetResourceInfo(true, hardCurrencyName, std::to_string(amount));
      };
      SetTimeTextEvent.push_back([s = shop_](const std::string& t) { s->SetTimerText(t); });
    } else {
      platform::log::Warn("themed event: the lobby object has no \"shop\"; the shop stays empty");
    }
    hardBound_ = true;
  });

  Guard("Live Ops Collection", "Error on event collection", [&] {
    collection_->eventName = liveOpsName;
    collection_->InitializeCollectionLobbyData(Member(lobby, "collections"));
    collection_->InitializeCollectionUserData(Member(player, "collection"));
    collection_->InitializeCollectionCanvasUI();
    // Goes through the class-wide tracker, whose quest manager is registered just after this
    // block, so it must not be called during the collection's own set-up.
    collection_->progressCollectionQuest = [this](int32_t rarity) {
      ThematicLiveOpsQuestTracker::ProgressQuest(core::QuestTypes::CompleteEventCollection, 1, rarity);
    };
    collection_->OnCollectionCompleted = [this] {
      if (hooks_.showCollectionCompletedPopup) hooks_.showCollectionCompletedPopup();
    };
    SetTimeTextEvent.push_back([c = collection_](const std::string& t) { c->SetTimerText(t); });
    collectionBound_ = true;
  });

  // Registered outside the guard, so the tracker is available even if building the quests fails
  // part way.
  ThematicLiveOpsQuestTracker::questManager = quests_;
  core::Service<core::ThematicQuestTracker>::Provide(runtime(), &tracker_, &gameObject());
  Guard("Live Ops Quest", "Error on event quest on", [&] {
    quests_->IsUserPremium = [this] { return IsUserPremium(); };
    quests_->OpenBuyPassPanel = [this] { OpenEventPanel(); };
    quests_->InitializeQuestLobbyData(Member(player, "quests"));
    quests_->InitializeQuestPanel();
    quests_->StartQuestTimer();
    // Last in the block, so the themed tab is opened only when the quests were set up without an
    // exception.
    if (hooks_.invokeLiveOpsEvent) hooks_.invokeLiveOpsEvent(true);
  });

  SetMainMenuButton(false, now);
  // Every tick takes the remaining time from the clock again instead of subtracting a second, so
  // late ticks do not make the countdown drift.
  InvokeRepeating("LiveOpsTimer", 1.0f, 1.0f, [this] {
    SetTimeText(core::CurrentEpochTime::GetTimeTextByMilliseconds(
        expirationTime - core::CurrentEpochTime::GetCurrentUTCEpochTimeInMilliseconds()));
  });
  // The accept callback is bound only when the started popup is still to be shown; otherwise it
  // stays empty from the reset above.
  if (!startedPopUpShown) {
    OpenLiveOpsPanelFromMainMenu = [this] { OpenEventPanel(); };
    if (hooks_.queueStarted) hooks_.queueStarted(core::CurrentEpochTime::GetTimeTextByMilliseconds(expirationTime - now));
  }
}

std::string ThematicLiveOpsManager::StartsInText(int64_t now) const {
  // Both times are epoch milliseconds. A start of 7,200,000 with now at 3,600,000 formats
  // 3,600,000 ms, one hour. Callers use it only before the start, which keeps the difference
  // positive.
  return "Starts in " + core::CurrentEpochTime::GetTimeTextByMilliseconds(startTime - now);
}

void ThematicLiveOpsManager::SetMainMenuButton(bool notStarted, int64_t now) {
  auto& entry = *views_.menuEntry;
  entry.SetHeader(liveOpsName);
  // Before the start the entry is gray, shows no balances and has no rules button; a tap only
  // gives a message.
  if (notStarted) {
    entry.SetResourceInfosEnabled(false);
    entry.SetGrayScale(true);
    entry.SetButtonOnClick(
        [this, now] {
          const int32_t arena = hooks_.highestArena ? hooks_.highestArena() : 0;
          // Arena 4 and above get the time to the start, arena 3 and below the unlock message. A
          // missing highestArena hook counts as 0 and so takes the second path.
          if (arena > 3) {
            if (hooks_.showFloatingText) hooks_.showFloatingText(StartsInText(now));
          } else if (hooks_.showUnlocksAtArena) {
            hooks_.showUnlocksAtArena();
          }
        },
        nullptr);
    return;
  }
  entry.SetGrayScale(false);
  entry.SetResourceInfo(true, hardCurrencyName, std::to_string(shop_->GetCurrency()));
  entry.SetResourceInfo(false, softCurrencyName, std::to_string(roulette_->GetRouletteCurrency()));
  entry.SetButtonOnClick([this] { OpenEventPanel(); },
                         [] {
                           // Looked up at tap time, because the class-wide callback can be
                           // replaced or emptied after the button is set.
                           if (OpenRulesPopup) OpenRulesPopup();
                         });
}

void ThematicLiveOpsManager::SetTimeText(const std::string& timeText) {
  for (const auto& f : SetTimeTextEvent) f(timeText);
  views_.menuEntry->SetTimerText(timeText);
}

void ThematicLiveOpsManager::OpenEventPanel() {
  // Before the event runs the managers hold no event data, so the request is ignored and the menu
  // swipe stays as it was.
  if (!started) return;
  if (hooks_.enableMainMenuSwipe) hooks_.enableMainMenuSwipe(false);
  eventPanelOpen = true;
  pass_->OpenPanel(false);
}

// Does not check started, so closing gives the menu swipe back in every state.
void ThematicLiveOpsManager::CloseEventPanel() {
  if (hooks_.enableMainMenuSwipe) hooks_.enableMainMenuSwipe(true);
  pass_->ClosePanel();
  eventPanelOpen = false;
}

void ThematicLiveOpsManager::OpenCollectionPanel() {
  if (!started) return;
  // The quest panel is hidden first and the collection opened last, over the event's pass screen
  // with the shop closed.
  quests_->SetMainQuestPanel(false);
  if (hooks_.enableMainMenuSwipe) hooks_.enableMainMenuSwipe(false);
  eventPanelOpen = true;
  pass_->OpenPanel(false);
  shop_->ClosePanel();
  collection_->OpenPanel();
}

void ThematicLiveOpsManager::SoftCurrencyGained(int32_t amount, const std::string& source, const std::string& subSource) {
  // Credits are dropped until the roulette block has finished, and so are amounts of 0 or less,
  // which also keeps them out of analytics.
  if (!softBound_ || amount < 1) return;
  roulette_->AddTokenCount(amount);
  // The balance is read back from the roulette, so the entry shows the new total and not the
  // gained amount.
  views_.menuEntry->SetResourceInfo(false, softCurrencyName, std::to_string(roulette_->GetRouletteCurrency()));
  LogEvent("event_currency1_gained", source, json{{"amount", amount}, {"sub_source", subSource}, {"robust_event_name", liveOpsName}});
}

void ThematicLiveOpsManager::HardCurrencyGained(int32_t amount, const std::string& source, const std::string& subSource) {
  if (!hardBound_ || amount < 1) return;
  shop_->AddCurrency(amount);
  views_.menuEntry->SetResourceInfo(true, hardCurrencyName, std::to_string(shop_->GetCurrency()));
  LogEvent("event_currency2_gained", source, json{{"amount", amount}, {"sub_source", subSource}, {"robust_event_name", liveOpsName}});
}

// Unlike the two currencies, tokens have no place on the menu entry and no analytics event here;
// the pass alone takes them.
void ThematicLiveOpsManager::EventTokenGained(int32_t amount) {
  if (!tokenBound_ || amount < 1) return;
  pass_->AddToken(amount);
}

void ThematicLiveOpsManager::CollectionCardGained(int32_t rarity, int32_t amount, const std::string& source,
                                                  const std::string& subSource) {
  if (!collectionBound_ || amount < 1) return;
  // The rarity is handed on unchecked; the collection manager decides which values it accepts.
  collection_->OnCollectionItemGained(rarity, amount);
  LogEvent("collection_item_collected", source,
           json{{"type", rarity}, {"amount", amount}, {"sub_source", subSource}, {"robust_event_name", liveOpsName}});
}

// Static and given its flow by value, so the coroutine's frame holds what it needs and does not
// depend on a controller staying alive. Without a flow it finishes at once and sends nothing.
Task<void> ThematicLiveOpsManager::LiveOpsEventClosePopup(progression::FlowSource flow) {
  auto* f = flow ? flow() : nullptr;
  if (!f) co_return;
  auto call = f->actions().LiveOpsEventClosePopupEndRequest();
  co_await call;
}

Task<void> ThematicLiveOpsManager::LiveOpsAnnouncementPopupShown(progression::FlowSource flow) {
  auto* f = flow ? flow() : nullptr;
  if (!f) co_return;
  // Kept in a local so that the request object lives until the await has completed.
  auto call = f->actions().LiveOpsEventSetAnnouncementSeenPopupEndRequest();
  co_await call;
}

}  // namespace meta::liveops
