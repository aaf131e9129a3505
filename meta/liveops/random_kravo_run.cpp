/*
 * Holds the rules of a random-deck run: its wins, losses and claims, the draft of hero and units,
 * and how rewards look. DraftSlot names the next open slot, and that number goes to Offers and
 * OfferCount to find the cards for it in a pool that ReadPool parsed. The claim functions and
 * LookOf all read flags through IsClaimed. A reward index counts as reached when it is below the
 * run's winCount.
 */
#include "meta/liveops/random_kravo_run.h"

#include <algorithm>

#include "core/assets/localization.h"
#include "platform/base/log.h"

namespace meta::liveops {

using nlohmann::json;
using Kind = core::GenericRewardType;

// The result refers into `run` or `event`, so both must stay alive while it is used.
const std::vector<core::GameModeEventReward>& RunRewards(const RandomKravoEventUserData& run,
                                                         const GameModeEventRandomKravoData& event) {
  return run.rewards.empty() ? event.Rewards : run.rewards;
}

bool IsRunOver(const RandomKravoEventUserData& run) {
  return run.lossCount >= kRandomKravoMaxLosses || run.winCount >= kRandomKravoMaxWins;
}

// A missing list, a negative index or one past the end reads as unclaimed.
bool IsClaimed(const RandomKravoEventUserData& run, int32_t rewardIndex) {
  const auto& flags = run.eventRewardsClaimStates;
  return flags && rewardIndex >= 0 && static_cast<size_t>(rewardIndex) < flags->size() &&
         (*flags)[static_cast<size_t>(rewardIndex)];
}

// Counts by wins, not by the length of the reward list: 3 wins with reward 0 claimed give 2.
int32_t ClaimableRewardCount(const RandomKravoEventUserData& run) {
  if (run.winCount < 1) return 0;
  int32_t count = 0;
  for (int32_t i = 0; i < run.winCount; ++i) count += IsClaimed(run, i) ? 0 : 1;
  return count;
}

// With 3 wins and rewards 0 and 1 claimed the result is 2. Once all three are claimed it is 3, the
// first reward not reached yet, so the result alone does not prove that something can be claimed.
int32_t GetClaimableRewardIndex(const RandomKravoEventUserData& run) {
  if (run.winCount < 1) return 0;
  for (int32_t i = 0; i < run.winCount; ++i)
    if (!IsClaimed(run, i)) return i;
  return run.winCount;
}

// The run's own reward list is not filled here, so RunRewards falls back to the event's list.
RandomKravoEventUserData NewRun(const GameModeEventRandomKravoData& event) {
  RandomKravoEventUserData run;
  run.BaseData.EventId = kRandomKravoEventId;
  run.eventDeck.hero = kEmptyCard;
  run.eventDeck.units = std::vector<std::string>(kRandomKravoUnitSlots, kEmptyCard);
  run.eventRewardsClaimStates = std::vector<bool>(event.Rewards.size(), false);
  return run;
}

// The event id and reward list survive the reset. Claim flags are cleared in place at their
// existing size, and a run without flags stays without them.
void ResetRun(RandomKravoEventUserData& run) {
  run.eventDeck.hero = kEmptyCard;
  run.eventDeck.units = std::vector<std::string>(kRandomKravoUnitSlots, kEmptyCard);
  if (run.eventRewardsClaimStates)
    std::fill(run.eventRewardsClaimStates->begin(), run.eventRewardsClaimStates->end(), false);
  run.winCount = 0;
  run.lossCount = 0;
}

// The hero comes first as slot -1, then units from 0 upward. With a hero and only unit 0 chosen
// the result is 1; kDeckComplete means nothing is open.
int32_t DraftSlot(const RandomKravoEventUserData& run) {
  if (run.eventDeck.hero == kEmptyCard || run.eventDeck.hero.empty()) return -1;
  const auto& units = run.eventDeck.units;
  for (int32_t s = 0; s < kRandomKravoUnitSlots; ++s) {
    // A missing or short unit list counts as open from its end, and returning here keeps the read
    // below in range.
    if (!units || static_cast<size_t>(s) >= units->size()) return s;
    const std::string& id = (*units)[static_cast<size_t>(s)];
    if (id == kEmptyCard || id.empty()) return s;
  }
  return kDeckComplete;
}

const std::optional<std::vector<std::string>>& Offers(const GameModeEventRandomKravoPool& pool, int32_t slot) {
  // Static because the function returns a reference, which must stay valid after the call.
  static const std::optional<std::vector<std::string>> kNone;
  if (slot == -1) return pool.heroPool;
  if (slot < 0 || slot >= kRandomKravoUnitSlots) return kNone;
  return pool.unitPool[static_cast<size_t>(slot)];
}

int32_t OfferCount(const GameModeEventRandomKravoPool& pool, int32_t slot, int32_t cards) {
  const auto& offers = Offers(pool, slot);
  // 3 card places with 2 offers give 2; the outer max turns a negative `cards` into 0.
  return std::max(0, std::min(cards, offers ? static_cast<int32_t>(offers->size()) : 0));
}

namespace {

// One element that is not a string discards the whole list. Null passes without a warning, since
// ReadPool supplies it for an absent key.
std::optional<std::vector<std::string>> Texts(const json& list, const std::string& at) {
  if (!list.is_array()) {
    if (!list.is_null()) platform::log::Warn("random deck: reply pool {} is not a list; no offers there", at);
    return std::nullopt;
  }
  std::vector<std::string> out;
  for (const auto& id : list) {
    if (!id.is_string()) {
      platform::log::Warn("random deck: reply pool {} holds {}, not a card id; no offers there", at, id.dump());
      return std::nullopt;
    }
    out.push_back(id.get<std::string>());
  }
  return out;
}

}  // namespace

std::optional<GameModeEventRandomKravoPool> ReadPool(const json& reply) {
  // The object checks must come first, because value() below throws on anything but an object.
  if (!reply.is_object() || !reply.contains("pool") || !reply["pool"].is_object()) return std::nullopt;
  const json& p = reply["pool"];
  GameModeEventRandomKravoPool pool;
  pool.heroPool = Texts(p.value("hero", json()), "\"hero\"");
  const json units = p.value("units", json());
  if (units.is_object()) {
    // Units arrive as an object keyed by slot number, "0" upward. A slot without a key keeps no
    // offers, and other keys are ignored.
    for (int32_t s = 0; s < kRandomKravoUnitSlots; ++s) {
      const std::string key = std::to_string(s);
      if (units.contains(key)) pool.unitPool[static_cast<size_t>(s)] = Texts(units[key], "\"units\".\"" + key + "\"");
    }
  }
  return pool;
}

RewardLook LookOf(const RandomKravoEventUserData& run, int32_t rewardIndex) {
  // The claim flag is tested before the wins. With 2 wins and reward 0 claimed, rewards 0, 1 and 2
  // look Claimed, Claimable and NotReached.
  if (IsClaimed(run, rewardIndex)) return RewardLook::Claimed;
  return rewardIndex >= run.winCount ? RewardLook::NotReached : RewardLook::Claimable;
}

RewardPreview PreviewOf(const core::GameModeEventReward& reward) {
  RewardPreview p;
  // Set in advance for all listed kinds; the default case takes it back.
  p.known = true;
  switch (static_cast<core::GenericRewardType>(reward.rewardType)) {
    case Kind::Gold:
      p.icon = RewardPreview::Icon::Gold;
      p.amountText = std::to_string(reward.amount);
      break;
    case Kind::Gem:
      p.icon = RewardPreview::Icon::Gem;
      p.iconScale = 1.1f;
      p.amountText = std::to_string(reward.amount);
      break;
    case Kind::Chest:
      p.icon = RewardPreview::Icon::Chest;
      p.iconScale = 1.08f;
      break;
    case Kind::Unit:
    case Kind::Hero:
      p.icon = RewardPreview::Icon::Card;
      p.amountText = "x" + std::to_string(reward.amount);
      p.smallCaps = true;
      break;
    case Kind::Emoji:
      p.emojiIndex = reward.emojiIndex;
      break;
    default:
      p.known = false;
      break;
  }
  return p;
}

int32_t SnapEntry(int32_t claimableIndex, int32_t entryCount) {
  // Also protects the clamp, whose upper bound would otherwise fall below its lower one. With 12
  // entries an index of 12 gives 11, the last entry.
  if (entryCount <= 0) return -1;
  return std::clamp(claimableIndex, 0, entryCount - 1);
}

std::string LockText(const GameModeEventRandomKravoData& event) {
  std::string text =
      core::LocalizationManager::GetTextWithKeyWithDefault(core::LocalizedStringEnum::REACHARENA, "REACH ARENA ");
  // A translation may lack the trailing space, so it is added before the number: arena 5 gives
  // "REACH ARENA 5!". An empty text gets no leading space.
  if (!text.empty() && text.back() != ' ') text += ' ';
  return text + std::to_string(event.UnlockedArena) + "!";
}

}  // namespace meta::liveops
