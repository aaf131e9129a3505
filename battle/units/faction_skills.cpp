/*
 * Turns each player's count of live-faction deck units into enemy time scales, attack-speed
 * bonuses and critical chance. SetUnitCounts has to run first, because it resets those factors and
 * fills the counts; InitializeFactionEligibleServer then decides eligibility and derives the
 * FastFeet and SpeedUp values from the counts. The rules for a single skill pass through
 * SkillCheck, which joins the match conditions with the picked behaviour.
 */
#include "battle/units/faction_skills.h"

#include "battle/units/unit_manager.h"
#include "platform/base/log.h"

namespace battle::units {

using core::FactionSkillType;

FactionSkillHelper::FactionSkillHelper(FactionConfig config, std::optional<FactionSkillData> skill,
                                       std::function<std::string(int)> factionOfKind, FactionMatchFlags flags)
    : config_(std::move(config)), skill_(std::move(skill)), factionOfKind_(std::move(factionOfKind)),
      flags_(std::move(flags)) {
  // Without a record SkillCheck fails for each behaviour and GetSkillValue gives a default value.
  // IsFactionActive does not look at the record, so it can still be true.
  if (config_.enabled && !skill_)
    platform::log::Warn("Faction skill {} has no record; no faction skill applies", config_.pickedSkillId);
}

// Eligibility starts false, so this fails until InitializeFactionEligibleServer has run with a
// trophy count of 200 or more.
bool FactionSkillHelper::Conditions() const {
  return config_.enabled && !flags_.isFriendlyGamePlay && flags_.gameModeId.empty() && isFactionEligible_;
}

bool FactionSkillHelper::IsFactionActive() const { return Conditions(); }

std::string FactionSkillHelper::GetUnitFaction(int unitIndex) const {
  return factionOfKind_ ? factionOfKind_(unitIndex) : std::string();
}

bool FactionSkillHelper::IsUnitInFaction(int unitIndex) const {
  const std::string faction = GetUnitFaction(unitIndex);
  // An unknown kind has an empty faction, which must not match even when the picked faction id is
  // empty too.
  return !faction.empty() && faction == config_.pickedFactionId;
}

bool FactionSkillHelper::IsUnitInFactionAndFactionActiveCheck(int unitIndex) const {
  return IsFactionActive() && IsUnitInFaction(unitIndex);
}

// Counts by faction alone, not by the active check, so it can run before eligibility is known.
void FactionSkillHelper::SetUnitCounts(std::span<const BattleDeckElement> user,
                                       std::span<const BattleDeckElement> opponent) {
  unitsOfFactionCountUser = unitsOfFactionCountOpponent = 0;
  userEnemyTimeScale = opponentEnemyTimeScale = 1;
  userSpeedBuff = opponentSpeedBuff = 0;
  for (const auto& card : user)
    if (IsUnitInFaction(card.index)) ++unitsOfFactionCountUser;
  for (const auto& card : opponent)
    if (IsUnitInFaction(card.index)) ++unitsOfFactionCountOpponent;
}

bool FactionSkillHelper::UserHasFactionUnits(int playerIndex) const {
  if (!IsFactionActive()) return false;
  if (playerIndex == 0) return unitsOfFactionCountUser > 0;
  if (playerIndex == 1) return unitsOfFactionCountOpponent > 0;
  return false;
}

bool FactionSkillHelper::SkillCheck(FactionSkillType behaviour) const {
  return Conditions() && skill_ && skill_->behaviour == behaviour;
}

FactionSkillValue FactionSkillHelper::GetSkillValue(bool isPvp) const {
  if (!skill_) return {};
  const auto& values = isPvp ? skill_->pvpSkillValues.values : skill_->coopSkillValues.values;
  return values.empty() ? FactionSkillValue{} : values.front();
}

void FactionSkillHelper::InitializeFactionEligibleServer(std::optional<int> firstPlayerTrophies) {
  if (!firstPlayerTrophies) return;
  // Must be set before the two calls below, since both go through Conditions and would return
  // early.
  isFactionEligible_ = *firstPlayerTrophies > 199;
  SetStartingTimeScales();
  SetSpeedBuffs();
}

// Type 0 adds a flat amount per unit: 0.05 with 4 units gives 0.2. Type 1 takes a percentage of
// the current scale: 5 percent of 1 with 4 units also gives 0.2. A scale of 1 then becomes 1.2 in
// pvp and 0.8 in co-op. Other types leave it unchanged.
float FactionSkillHelper::SetTimescaleHelper(int type, float amount, float timeScale, int unitCount, bool isCoop) {
  float a;
  if (type == 0) {
    a = static_cast<float>(unitCount) * amount;
  } else if (type == 1) {
    a = amount * timeScale * static_cast<float>(unitCount) / 100.0f;
  } else {
    return timeScale;
  }
  return isCoop ? timeScale - a : timeScale + a;
}

// Works from the current factors, so a repeated call without SetUnitCounts in between applies the
// change again.
void FactionSkillHelper::SetStartingTimeScales() {
  if (!SkillCheck(FactionSkillType::FastFeet)) return;
  const FactionSkillValue v = GetSkillValue(!flags_.isCoop);
  platform::log::Warn("Calculating time scale for faction skill");
  platform::log::Warn("Is coop: {}", flags_.isCoop);
  platform::log::Warn("Skill value: {}", v.amount);
  // Each side's enemies change by the other player's faction units.
  userEnemyTimeScale = SetTimescaleHelper(v.type, v.amount, userEnemyTimeScale, unitsOfFactionCountOpponent, flags_.isCoop);
  opponentEnemyTimeScale =
      SetTimescaleHelper(v.type, v.amount, opponentEnemyTimeScale, unitsOfFactionCountUser, flags_.isCoop);
  platform::log::Warn("User time scale: {}", userEnemyTimeScale);
  platform::log::Warn("Opponent time scale: {}", opponentEnemyTimeScale);
}

// Unlike the time scales, each side's bonus comes from its own units, and it is assigned, so a
// repeated call gives the same result.
void FactionSkillHelper::SetSpeedBuffs() {
  if (!SkillCheck(FactionSkillType::SpeedUp)) return;
  const float amount = GetSkillValue(!flags_.isCoop).amount;
  userSpeedBuff = SetSpeedBuffHelper(amount, unitsOfFactionCountUser);
  opponentSpeedBuff = SetSpeedBuffHelper(amount, unitsOfFactionCountOpponent);
}

int FactionSkillHelper::GetCriticalChanceAddition(int unitIndex, int userIndex) const {
  if (!IsUnitInFaction(unitIndex) || !SkillCheck(FactionSkillType::CriticalFavor)) return 0;
  const int count = userIndex == 1 ? unitsOfFactionCountOpponent : unitsOfFactionCountUser;
  // The amount loses its fraction before the multiplication: 2.9 with 3 units gives 6, not 8.
  return count * static_cast<int>(GetSkillValue(!flags_.isCoop).amount);
}

// Works from the trophies passed in and does not read isFactionEligible_, which the server path
// sets.
bool FactionSkillHelper::IsFactionEligibleClient(int localTrophies) const {
  if (flags_.isServer) return false;
  return config_.enabled && skill_ && skill_->behaviour != FactionSkillType::Routine && !flags_.isFriendlyGamePlay &&
         flags_.gameModeId.empty() && localTrophies > 199;
}

FactionSkillState FactionSkillHelper::MakeState() const {
  FactionSkillState s;
  s.active = Conditions() && skill_.has_value();
  if (skill_) s.type = skill_->behaviour;
  s.firstValue = GetSkillValue(!flags_.isCoop).amount;
  if (skill_) s.duration = flags_.isCoop ? skill_->coopSkillValues.duration : skill_->pvpSkillValues.duration;
  // Faction 0 stands for the live faction, 1 for every other.
  s.pickedFactionId = 0;
  // The function captures this helper, so the helper must outlive the returned state and its
  // copies.
  s.factionOfKind = [this](int unitIndex) { return IsUnitInFaction(unitIndex) ? 0 : 1; };
  return s;
}

}  // namespace battle::units
