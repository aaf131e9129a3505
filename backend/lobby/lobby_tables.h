// The content tables the lobby configuration fills, under the names the
// content hub (ResourceManager) gives them. One LobbyTables lives per Runtime
// (the phone's or the match server's); the section writers (section_writers.h)
// rewrite both halves in place on every configuration load:
// - the menu half (core/lobby/menu_records.h): chests, the trophy road, the
//   pass, the shop, events, news, mail and the other menu content;
// - the battle half (core/lobby/battle_tables.h): what a match is built
//   from, read by the phone's battles and the match server alike.
#pragma once

#include <vector>

#include "core/assets/art_records.h"
#include "core/enums.h"
#include "core/lobby/battle_records.h"
#include "core/lobby/battle_tables.h"
#include "core/lobby/bot_sections.h"
#include "core/lobby/enemy_sections.h"
#include "core/lobby/menu_records.h"
#include "core/lobby/reward_sections.h"
#include "core/lobby/unit_model_record.h"
#include "core/lobby/unit_records.h"
#include "core/player_records.h"
#include "core/services/content.h"

namespace backend::lobby {

// The records under the names this layer has always given them.
using core::lobby::ArenaGroups;
using core::lobby::BattleTables;
using core::lobby::BotDeckSO;
using core::lobby::CoopWaveData;
using core::lobby::FactionConfig;
using core::lobby::FactionSkillData;
using core::lobby::LeaderBotMatchingCondition;
using core::lobby::LobbyMenuTables;
using core::lobby::Modifier;
using core::lobby::SpawnerScriptableObject;
using core::lobby::UnitModelRecord;
using core::lobby::UnitScriptableObject;

using core::lobby::CoOpRewardInfoData;
using core::lobby::EnemyScriptableObject;
using core::lobby::GameModeEventServerData;
using core::lobby::HeroScriptableObject;

using core::HeroCardSO;
using core::UnitCardSO;

using core::lobby::ActionButton;
using core::lobby::CardUpgradeTables;
using core::lobby::CareerStage;
using core::lobby::ChestCardProbabilitiesSerializable;
using core::lobby::ChestPack;
using core::lobby::CurrencyPacks;
using core::lobby::EventRule;
using core::lobby::FactionData;
using core::lobby::GameModeEventBaseData;
using core::lobby::GameModeEventChallengeModeData;
using core::lobby::GameModeEventRandomKravoData;
using core::lobby::GameModeEventReward;
using core::lobby::GameModeRobustEventData;
using core::lobby::GemPack;
using core::lobby::GoldPack;
using core::lobby::KnowledgeObject;
using core::lobby::KnowledgeObjectContent;
using core::lobby::KnowledgeObjectReward;
using core::lobby::MatchmakingTexts;
using core::lobby::NewsObject;
using core::lobby::PassiveEventLobbyData;
using core::lobby::PassReward;
using core::lobby::RobustEventRouletteReward;
using core::lobby::RouletteReward;
using core::lobby::SeasonPassData;
using core::lobby::SevenDayLoginReward;
using core::lobby::SevenDayLoginRewards;
using core::lobby::TrophyLevel;
using core::lobby::TrophyReward;

// Makes a new list of `length` that holds the first entries of `list` (up to
// the shorter of the two); the other slots are empty.
template <class T>
std::vector<T> ResizeArray(const std::vector<T>& list, int length) {
  std::vector<T> resized(static_cast<size_t>(length < 0 ? 0 : length));
  for (size_t i = 0; i < resized.size() && i < list.size(); ++i) resized[i] = list[i];
  return resized;
}

// Both halves under one name: every table is reached as `tables.Name`.
struct LobbyTables : LobbyMenuTables, BattleTables {};

}  // namespace backend::lobby
