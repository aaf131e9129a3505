/*
 * Turns a backend reward object into typed counts, shows them popup by popup, then applies them to
 * the player's local data. Begin parses and stores one grant, and ShowRewardPopups runs again from
 * each popup's next callback until rewardAmount_ is used up. EndChain then writes, clears the
 * state, runs the end action and starts the next queued grant. ParseRewardsWithoutPopup goes round
 * this chain and writes at once, borrowing the source fields of grant_ while it does so. The
 * shared state is grant_, parsed_ and rewardAmount_, which belong to the running chain as long as
 * active_ is true.
 */
#include "meta/economy/reward_manager.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "backend/lobby/resource_manager.h"
#include "core/services/menu_actions.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "core/services/economy_listeners.h"
#include "core/services/liveops.h"
#include "core/services/player_actions.h"
#include "core/services/progression.h"
#include "core/user.h"
#include "meta/economy/card_manager.h"
#include "meta/economy/deck_building_manager.h"
#include "meta/economy/floating_text.h"
#include "platform/base/log.h"
#include "platform/engine/runtime.h"

namespace meta::economy {

using nlohmann::json;

namespace {

// A whole number of the reward object; a missing key is 0, a wrong kind is logged and 0.
int32_t Int(const json& object, const char* key, const std::string& at) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return 0;
  // A number written with a fraction fails this test as well, so 5.0 is logged and read as 0, not
  // as 5.
  if (!it->is_number_integer()) {
    platform::log::Warn("reward {}.{} is {}, not a whole number; read as 0", at, key, it->dump());
    return 0;
  }
  return it->get<int32_t>();
}

// A list of the reward object; missing reads as empty, a wrong kind is logged and empty.
const json& List(const json& object, const char* key, const std::string& at) {
  // Static because the function returns a reference: the empty list has to outlive the call. In
  // the normal case the reference points into the caller's object, which must stay alive while the
  // list is read.
  static const json kEmpty = json::array();
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return kEmpty;
  if (!it->is_array()) {
    platform::log::Warn("reward {}.{} is not a list; read as empty", at, key);
    return kEmpty;
  }
  return *it;
}

// {"id", "count"} entries into counts by content index; unknown ids are skipped.
void ReadCards(const json& list, const std::string& at, bool units, const backend::lobby::ResourceManager& hub,
               CardCounts& into) {
  for (const auto& entry : list) {
    // The order of the tests matters: "id" is read with [] only once the entry is known to be an
    // object that has the key, since a const lookup of a missing key is not allowed.
    if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_string()) {
      platform::log::Warn("reward {} holds {}, not a card; skipped", at, entry.dump());
      continue;
    }
    const std::string id = entry["id"].get<std::string>();
    const int32_t index = units ? hub.GetUnitIndex(id) : hub.GetHeroIndex(id);
    if (index < 0) {
      platform::log::Warn("reward {} names the unknown {} \"{}\"; skipped", at, units ? "unit" : "hero", id);
      continue;
    }
    // A new index starts at 0 and counts are added, so entries of 3 and 4 for the same card give
    // 7. An entry without a count still puts its index into the map, with 0.
    into[index] += Int(entry, "count", at);
  }
}

}  // namespace

// Both ParsedGrant::Popups and the hasMiscReward flag in Begin come from this test, so the planned
// number of popups and the popups shown agree. A new loose reward field has to be added here, or a
// grant holding only that field counts as empty and gets no loose popup.
bool LooseRewards::Any() const {
  bool collection = false;
  for (int32_t amount : tloCollection) collection = collection || amount >= 1;
  return gold >= 1 || gem >= 1 || token >= 1 || avatar >= 1 || !emojis.empty() || zeroToHeroPoints >= 1 ||
         cannonBall >= 1 || tloHard >= 1 || tloSoft >= 1 || tloToken >= 1 || collection || !units.empty() ||
         !heroes.empty();
}

RewardManager::RewardManager(platform::engine::Runtime& runtime, CardManager& cards) : runtime_(runtime), cards_(cards) {
  // The deleter does nothing, so this pointer and its copies never delete the manager. It exists
  // because the service registry takes a shared pointer while the manager's lifetime is decided
  // elsewhere.
  self_ = std::shared_ptr<RewardManager>(this, [](RewardManager*) {});
  core::Service<core::RewardGrantServices>::Provide(runtime_, std::shared_ptr<core::RewardGrantServices>(self_));
}

// Copies of self_ do not keep the manager alive, so the service has to be withdrawn before the
// object is gone.
RewardManager::~RewardManager() { core::Service<core::RewardGrantServices>::Withdraw(runtime_, this); }

// ---- parse ----

ParsedGrant RewardManager::Parse(const json& data) const {
  // Starts empty and is returned as it is on each early exit, so a caller sees zero popups and
  // nothing to write instead of an error.
  ParsedGrant grant;
  const json* rewards = &data;
  if (data.is_object() && data.contains("rewards")) {
    if (data["rewards"].is_object()) rewards = &data["rewards"];
    else platform::log::Warn("reward \"rewards\" is not an object; the answer is read as the reward object");
  }
  if (!rewards->is_object()) {
    // A null reward object is an ordinary "nothing to give" and ends quietly; other wrong kinds
    // are logged.
    if (!rewards->is_null()) platform::log::Warn("reward object is {}, not an object; nothing granted", rewards->type_name());
    return grant;
  }
  const auto* hub = backend::lobby::ResourceManager::Of(runtime_);
  if (!hub) {
    platform::log::Error("reward grant without a content hub; nothing granted");
    return grant;
  }
  const json& r = *rewards;
  const auto& chests = List(r, "chests", "rewards");
  for (size_t i = 0; i < chests.size(); ++i) {
    const std::string at = fmt::format("chests[{}]", i);
    const json& c = chests[i];
    if (!c.is_object() || !c.contains("id") || !c["id"].is_string()) {
      platform::log::Warn("reward {} has no chest id; skipped", at);
      continue;
    }
    ChestRewards chest;
    chest.chestID = c["id"].get<std::string>();
    // The id is checked before the contents are read, so an unknown chest drops its gold and cards
    // with it and adds no popup.
    if (!hub->HasChest(chest.chestID)) {
      platform::log::Warn("reward {} names the unknown chest \"{}\"; skipped", at, chest.chestID);
      continue;
    }
    chest.gold = Int(c, "gold", at);
    ReadCards(List(c, "units", at), at + ".units", true, *hub, chest.unitRewards);
    ReadCards(List(c, "heroes", at), at + ".heroes", false, *hub, chest.heroRewards);
    grant.chests.push_back(std::move(chest));
  }
  LooseRewards& l = grant.loose;
  l.gold = Int(r, "gold", "rewards");
  l.gem = Int(r, "gem", "rewards");
  l.token = Int(r, "token", "rewards");
  l.zeroToHeroPoints = Int(r, "zero_to_hero_points", "rewards");
  l.cannonBall = Int(r, "cannon_ball", "rewards");
  // The upper limit for emoji positions comes from the hub's list, or from the built-in card list
  // while the hub has none. WriteRewards checks each position against the hub's list again before
  // it unlocks anything.
  const size_t emojiCount = hub->Emojis.empty() ? core::kEmojiCards.size() : hub->Emojis.size();
  for (const auto& e : List(r, "emojis", "rewards")) {
    // The kind is tested first because reading a number out of a string would throw. The range is
    // tested on the 64-bit value, before it is narrowed to 32 bits.
    if (!e.is_number_integer() || e.get<int64_t>() < 0 || static_cast<size_t>(e.get<int64_t>()) >= emojiCount) {
      platform::log::Warn("reward emojis holds {}, not an emoji position below {}; skipped", e.dump(), emojiCount);
      continue;
    }
    l.emojis.push_back(e.get<int32_t>());
  }
  if (auto it = r.find("thematic_event_rewards"); it != r.end() && !it->is_null()) {
    if (!it->is_object()) {
      platform::log::Warn("reward thematic_event_rewards is not an object; skipped");
    } else {
      l.tloHard = Int(*it, "hard_currency", "thematic_event_rewards");
      l.tloSoft = Int(*it, "soft_currency", "thematic_event_rewards");
      l.tloToken = Int(*it, "token", "thematic_event_rewards");
      for (const auto& card : List(*it, "collection_cards", "thematic_event_rewards")) {
        // An entry that is not an object gets -1 so that the range check below rejects it. An
        // object without "rarity" reads as 0, which is a valid rarity.
        const int32_t rarity = card.is_object() ? Int(card, "rarity", "collection_cards") : -1;
        if (rarity < 0 || rarity > 2) {
          platform::log::Warn("reward collection_cards holds {}, not a rarity 0..2; skipped", card.dump());
          continue;
        }
        l.tloCollection[static_cast<size_t>(rarity)] = Int(card, "amount", "collection_cards");
      }
    }
  }
  const auto& avatarList = List(r, "avatars", "rewards");
  if (!avatarList.empty()) {
    // Only the first entry of the list is looked at. If it is refused, the avatar field keeps 0,
    // which the write treats as no avatar.
    const json& first = avatarList.front();
    if (!first.is_number_integer()) {
      platform::log::Warn("reward avatars holds {}, not an avatar id; skipped", first.dump());
    } else if (!hub->GetAvatarByIndex(first.get<int32_t>())) {
      platform::log::Warn("reward avatars names the unknown avatar {}; skipped", first.get<int32_t>());
    } else {
      l.avatar = first.get<int32_t>();
    }
  }
  ReadCards(List(r, "units", "rewards"), "units", true, *hub, l.units);
  ReadCards(List(r, "heroes", "rewards"), "heroes", false, *hub, l.heroes);
  return grant;
}

// ---- entry points ----

void RewardManager::ParseRewards(const json& data, const std::string& source, const std::string& subSource,
                                 bool isShopItem, bool claimAllMode, bool isSeasonPassItem) {
  // The first popup may open before this returns, or the grant may only be queued. Callers that
  // need to act after the popups use SetOnPopupEnded.
  Begin(Grant{data, source, subSource, isShopItem, claimAllMode, isSeasonPassItem, Mode::Popups});
}

int32_t RewardManager::ParseRewardsWithRewardAmount(const json& data, const std::string& source,
                                                    const std::string& subSource, bool isShopItem, bool claimAllMode,
                                                    bool isSeasonPassItem) {
  // The count is taken from a separate parse before the grant starts, because the chain may be
  // queued, or may finish and clear parsed_ before ParseRewards returns. Loose gold plus two
  // chests gives 3.
  const int32_t planned = Parse(data).Popups();
  ParseRewards(data, source, subSource, isShopItem, claimAllMode, isSeasonPassItem);
  return planned;
}

void RewardManager::ParseRewardsOutsideMainMenu(const json& data, const std::string& source,
                                                const std::string& subSource) {
  // Here the reward object sits under "reward", one level deeper than Parse looks for it. Without
  // that key an empty object is used, which ends the chain with no popup.
  const json reward = data.is_object() && data.contains("reward") ? data["reward"] : json::object();
  // The mode makes EndChain skip WriteRewards: this path shows popups and counts chests but does
  // not add the rewards to the local model.
  Begin(Grant{reward, source, subSource, false, false, false, Mode::OutsideMainMenu});
}

// Writes at once, even while a chain is on screen, and never touches parsed_, rewardAmount_ or the
// queue, so the running chain carries on unchanged.
void RewardManager::ParseRewardsWithoutPopup(const json& data, const std::string& source, const std::string& subSource,
                                             bool isZeroToHeroMissionClaim) {
  CheckTriggeredPromotion(data);
  const ParsedGrant parsed = Parse(data);
  CountChests(parsed);
  // WriteRewards and the card logging read the sources from grant_, not from parameters. They are
  // swapped in for this write and put back afterwards.
  const std::string savedSource = grant_.source, savedSub = grant_.subSource;
  grant_.source = source;
  grant_.subSource = subSource;
  WriteRewards(parsed, isZeroToHeroMissionClaim);
  // A chain in progress keeps its own sources.
  grant_.source = savedSource;
  grant_.subSource = savedSub;
  // A running chain still reads this flag in its own write, so it is cleared here only when no
  // chain is active; otherwise EndChain clears it.
  if (!active_) dontShowCurrencyAnims_ = false;
}

void RewardManager::Start() {
  auto& hold = core::BattleReward();
  if (hold.battleReward.is_null()) return;
  const std::string name = hold.ChestName ? core::EnumToText(*hold.ChestName) : std::string();
  // A copy, so the grant does not depend on the shared holder, which is emptied below. The held
  // value is the wrapping answer: its "reward" member is taken out by ParseRewardsOutsideMainMenu.
  const json reward = hold.battleReward;
  ParseRewardsOutsideMainMenu(reward, "Battle Ad Chest", name);
  hold.battleReward = nullptr;
  hold.ChestName.reset();
}

void RewardManager::Begin(Grant grant) {
  if (active_) {
    // One grant at a time: this one waits for the chain on screen.
    queue_.push_back(std::move(grant));
    return;
  }
  // Set before any popup opens, so that a grant requested from inside a popup or a service call
  // joins the queue instead of overwriting grant_ and parsed_.
  active_ = true;
  grant_ = std::move(grant);
  parsed_ = Parse(grant_.data);
  CountChests(parsed_);
  rewardAmount_ = parsed_.Popups();
  // An empty grant ends inside the first show and may start the next one: the answer is kept for its check.
  const json answer = grant_.data;
  ShowRewardPopups(parsed_.loose.Any(), grant_.isShopItem, grant_.claimAllMode, grant_.isSeasonPassItem);
  CheckTriggeredPromotion(answer);
}

// One step of the chain: shows the next popup or ends the chain. With loose rewards and two chests
// rewardAmount_ starts at 3; the loose popup leaves 2, then the chests at 2-2=0 and 2-1=1 follow,
// and the call that finds 0 ends the chain.
void RewardManager::ShowRewardPopups(bool hasMiscReward, bool isShopItem, bool claimAllMode, bool isSeasonPassItem) {
  if (rewardAmount_ < 1) {
    EndChain();
    return;
  }
  if (!popups) {
    // No popup to wait for: the chain closes at once.
    rewardAmount_ = 0;
    EndChain();
    return;
  }
  // Later steps pass false for hasMiscReward because the loose popup can only be the first one.
  auto next = [this] { ShowRewardPopups(false, false, false, false); };
  if (hasMiscReward) {
    // Lowered before the popup is shown, because the popup may call next before ShowLooseRewards
    // returns, and next relies on the new count.
    --rewardAmount_;
    popups->ShowLooseRewards(parsed_.loose, isShopItem, claimAllMode, isSeasonPassItem, next);
    return;
  }
  // rewardAmount_ now counts only the chests still to show, so total minus remaining is the
  // position of the next one. It must be worked out before the count is lowered.
  const size_t at = parsed_.chests.size() - static_cast<size_t>(rewardAmount_);
  --rewardAmount_;
  popups->ShowChest(parsed_.chests[at], isSeasonPassItem, next);
}

void RewardManager::EndChain() {
  // The write comes before the state is cleared because it needs parsed_, the sources in grant_
  // and the animation flag.
  if (grant_.mode == Mode::Popups) WriteRewards(parsed_, false);
  // The state is cleared whatever the write did, and the end action always runs.
  parsed_ = {};
  rewardAmount_ = 0;
  dontShowCurrencyAnims_ = false;
  // Cleared before the end action runs, so a grant started by that action begins directly instead
  // of waiting behind a chain that is already over.
  active_ = false;
  // The slot is emptied before the call, so the action runs once and may install a new action for
  // a later chain without losing it.
  if (auto ended = std::exchange(onPopupEnded_, nullptr)) ended();
  // active_ is tested again because the end action may have started a chain of its own; the queue
  // then waits for that one to end.
  if (!active_ && !queue_.empty()) {
    // Taken off the queue before it starts, because a grant without popups runs through to
    // EndChain inside Begin and would otherwise find itself at the front again.
    Grant next = std::move(queue_.front());
    queue_.pop_front();
    Begin(std::move(next));
  }
}

// ---- write ----

void RewardManager::CountChests(const ParsedGrant& grant) const {
  auto* hub = backend::lobby::ResourceManager::Of(runtime_);
  auto* user = cards_.Player();
  // Without a hub or a player nothing is counted, not even for the career quest, although that
  // part uses neither.
  if (!hub || !user) return;
  for (const auto& chest : grant.chests)
    if (hub->ChestNameOf(chest.chestID) == core::ChestName::Silver) user->ZeroToHeroUserData.silverChestsOpenedMissionSum += 1;
  // Each chest counts for the career quest installed now, before the popups.
  if (auto* career = core::Service<core::CareerQuestTracker>::Get(runtime_))
    for (size_t i = 0; i < grant.chests.size(); ++i) career->ProgressQuest(core::QuestTypes::OpenChest, 1);
}

// Reduces content indexes to pairs of rarity and count, leaving out indexes the hub does not know.
// Two cards of the same rarity stay two pairs; they are not summed here.
void RewardManager::ReportCareerCardGains(const CardCounts& units, const CardCounts& heroes) const {
  auto* career = core::Service<core::CareerQuestTracker>::Get(runtime_);
  auto* hub = backend::lobby::ResourceManager::Of(runtime_);
  if (!career || !hub || (units.empty() && heroes.empty())) return;
  core::CareerQuestTracker::CardGains unitGains, heroGains;
  for (const auto& [index, count] : units)
    if (const auto* card = hub->UnitCard(index)) unitGains.emplace_back(static_cast<int32_t>(card->CardRarity), count);
  for (const auto& [index, count] : heroes)
    if (const auto* card = hub->HeroCard(index)) heroGains.emplace_back(static_cast<int32_t>(card->CardRarity), count);
  career->ProgressCardGainQuests(unitGains, heroGains);
}

void RewardManager::ReportThemedCardGains(const CardCounts& units, const CardCounts& heroes) const {
  auto* themed = core::Service<core::ThematicQuestTracker>::Get(runtime_);
  auto* hub = backend::lobby::ResourceManager::Of(runtime_);
  if (!themed || !hub || (units.empty() && heroes.empty())) return;
  core::ThematicQuestTracker::CardGains unitGains, heroGains;
  // Units also carry their faction for the themed quests; heroes are reported with an empty one.
  for (const auto& [index, count] : units)
    if (const auto* card = hub->UnitCard(index))
      unitGains.push_back({static_cast<int32_t>(card->CardRarity), card->factionId, count});
  for (const auto& [index, count] : heroes)
    if (const auto* card = hub->HeroCard(index)) heroGains.push_back({static_cast<int32_t>(card->CardRarity), {}, count});
  themed->ProgressCardGains(unitGains, heroGains);
}

void RewardManager::CheckTriggeredPromotion(const json& data) const {
  if (auto* promotions = core::Service<core::PromotionTriggerServices>::Get(runtime_); promotions && data.is_object())
    promotions->CheckTriggeredPromotion(data);
}

// Adds the pieces to the hub's unit cards and returns whether at least one index was known. It may
// run several times in one write, so it only adds to the gained list and never clears the
// first-gain flag.
bool RewardManager::WriteUnitCards(const CardCounts& counts) {
  auto* hub = backend::lobby::ResourceManager::Of(runtime_);
  bool any = false;
  for (const auto& [index, count] : counts) {
    auto* card = hub ? hub->UnitCard(index) : nullptr;
    if (!card) continue;
    any = true;
    // Has to be worked out before Pieces is raised below. A unit counts as new while it has no
    // pieces and is still at its starting rank.
    const bool firstGain = card->Pieces == 0 && card->Rank == card->StartingRank;
    if (std::find(gainedUnitModelIndexes.begin(), gainedUnitModelIndexes.end(), index) == gainedUnitModelIndexes.end())
      gainedUnitModelIndexes.push_back(index);
    if (firstGain) {
      hasFirstGainUnit_ = true;
      card->isFirstGain = true;
      if (avatars) avatars->UnlockNewAvatarByIndex(index, core::AvatarType::Unit);
      cards_.unitLevelCountDictionary[card->Rank] += 1;
    }
    card->Pieces += count;
    cards_.LogUnitCardGained(*card, count, firstGain, grant_.source, grant_.subSource);
  }
  return any;
}

bool RewardManager::WriteHeroCards(const CardCounts& counts) {
  auto* hub = backend::lobby::ResourceManager::Of(runtime_);
  bool any = false;
  for (const auto& [index, count] : counts) {
    auto* card = hub ? hub->HeroCard(index) : nullptr;
    if (!card) continue;
    any = true;
    const int32_t cost = cards_.GetFragmentPieceCost(card->StartingRank, card->CardRarity, false);
    // A hero is first gained when the count carries its pieces over the cost. With a cost of 10,
    // going from 7 by 4 to 11 is a first gain; going from 10 to 14 is not, nor is any gain of a
    // summoned hero.
    const bool firstGain = !card->Summoned && card->Pieces < cost && card->Pieces + count >= cost;
    if (std::find(gainedHeroesModelIndexes.begin(), gainedHeroesModelIndexes.end(), index) ==
        gainedHeroesModelIndexes.end())
      gainedHeroesModelIndexes.push_back(index);
    if (card->Pieces + count > 0) hasFirstGainHero_ = true;
    if (firstGain) {
      card->isFirstGain = true;
      if (avatars) avatars->UnlockNewAvatarByIndex(index, core::AvatarType::Hero);
    }
    card->Pieces += count;
    cards_.LogHeroCarGained(*card, count, firstGain, grant_.source, grant_.subSource);
  }
  return any;
}

void RewardManager::WriteRewards(const ParsedGrant& grant, bool isZeroToHeroMissionClaim) {
  // The lists describe one write, so they are emptied here and then filled by the loose cards and
  // each chest in turn.
  gainedUnitModelIndexes.clear();
  gainedHeroesModelIndexes.clear();
  auto* economy = core::Service<core::EconomyServices>::Get(runtime_);
  auto* user = cards_.Player();
  const auto& l = grant.loose;
  const std::string& source = grant_.source;
  const std::string& sub = grant_.subSource;
  // Only logged: the write goes on, so cards, tokens and unlocks are still applied without the
  // economy service.
  if ((l.gold > 0 || l.gem > 0 || !grant.chests.empty()) && !economy)
    platform::log::Error("reward grant from {}: no economy, so its gold and gems are not shown", source);
  // This kind of claim applies loose gold and gems and stops here; cards, chests, tokens and
  // unlocks in the same grant are not written.
  if (isZeroToHeroMissionClaim) {
    if (economy && l.gold > 0) economy->GainGold(l.gold, source, sub + " Gold Direct", true, true);
    if (economy && l.gem > 0) economy->GainGem(l.gem, source, sub + " Gem Direct", true, true);
    return;
  }
  if (economy && l.gold > 0) economy->GainGold(l.gold, source, sub + " Gold Direct", dontShowCurrencyAnims_, false);
  if (economy && l.gem > 0) economy->GainGem(l.gem, source, sub + " Gem Direct", dontShowCurrencyAnims_, false);
  if (l.token > 0 && user) {
    user->SetSeasonPassToken(user->SeasonPassToken() + l.token);
    if (economy) economy->GainToken(l.token);
  }
  if (auto* hub = backend::lobby::ResourceManager::Of(runtime_)) {
    for (int32_t position : l.emojis)
      if (static_cast<size_t>(position) < hub->Emojis.size()) hub->Emojis[static_cast<size_t>(position)].isUnlocked = true;
  }
  if (l.avatar > 0 && avatars) avatars->UnlockNewAvatar(l.avatar);
  if (l.cannonBall > 0 && user) {
    user->RobustEvents["treasure-hunt"].HardCurrency += l.cannonBall;
    if (auto* analytics = core::Service<core::AnalyticsServices>::Get(runtime_))
      analytics->LogEvent("event_currency2_gained", analytics->GetCurrentPageString(),
                          json{{"amount", l.cannonBall}, {"sub_source", source}}, std::nullopt, std::nullopt);
  }
  if (auto* themed = core::Service<core::ThematicRewardHooks>::Get(runtime_)) {
    // These hooks are called without a test for 0, so they also get calls for currencies and
    // rarities the grant does not hold.
    themed->SoftCurrencyGained(l.tloSoft, source, sub);
    themed->HardCurrencyGained(l.tloHard, source, sub);
    themed->EventTokenGained(l.tloToken);
    for (size_t rarity = 0; rarity < l.tloCollection.size(); ++rarity)
      themed->CollectionCardGained(static_cast<int32_t>(rarity), l.tloCollection[rarity], source, sub);
  }
  // Adds up pieces, not kinds: 3 of one loose card and 5 of another report 8 to the event quests.
  int32_t obtained = 0;
  for (const auto& [index, count] : l.units) obtained += count;
  for (const auto& [index, count] : l.heroes) obtained += count;
  if (obtained > 0) {
    if (auto* quests = core::Service<core::QuestServices>::Get(runtime_)) {
      quests->PassQuestData(false);
      quests->InvokeQuestChangeEvent(core::QuestTypes::ObtainCard);
    }
    if (auto* robust = core::Service<core::RobustEventServices>::Get(runtime_))
      robust->UpdateRobustQuests(core::QuestTypes::ObtainCard, obtained);
  }
  // Reset once per write, not per call, so that a first gain in any of the batches below is still
  // known when the deck page is told.
  hasFirstGainUnit_ = hasFirstGainHero_ = false;
  bool units = WriteUnitCards(l.units);
  bool heroes = WriteHeroCards(l.heroes);
  ReportCareerCardGains(l.units, l.heroes);
  ReportThemedCardGains(l.units, l.heroes);
  for (const auto& chest : grant.chests) {
    if (economy && chest.gold > 0) economy->GainGold(chest.gold, source, sub + " Gold Chest", false, false);
    // The write stands on the left of || on purpose: with units first, a true value would skip the
    // call and this chest's cards would not be written.
    units = WriteUnitCards(chest.unitRewards) || units;
    heroes = WriteHeroCards(chest.heroRewards) || heroes;
    ReportCareerCardGains(chest.unitRewards, chest.heroRewards);
    ReportThemedCardGains(chest.unitRewards, chest.heroRewards);
  }
  cards_.EvaluateCareerCardQuest();
  // Runs last because it passes on the finished lists and flags, which cover the loose cards and
  // all chests together.
  if (deckBuilding) {
    if (units) deckBuilding->CardGainProcess(true, gainedUnitModelIndexes, hasFirstGainUnit_);
    if (heroes) deckBuilding->CardGainProcess(false, gainedHeroesModelIndexes, hasFirstGainHero_);
    if (l.gold > 0) deckBuilding->GoldChangeProcess();
  }
}

}  // namespace meta::economy
