/*
 * Replaces the configuration-driven parts of a bot match's content with those of an applied
 * document and its tables. Both inputs are checked before the first write, so an error leaves the
 * content untouched. Enemies and bots are built as fresh sections and swapped in whole, so nothing
 * of their earlier values remains.
 */
#include "backend/lobby/applied_content.h"

namespace backend::lobby {

platform::Result<void> UseAppliedConfiguration(battle::bot::BotMatchContent& content, const nlohmann::ordered_json& document,
                                               const LobbyTables& tables) {
  if (!document.is_object()) return platform::Error{"lobby", "the applied configuration is not an object"};
  if (tables.BotDecks.empty()) return platform::Error{"lobby", "the applied configuration has no bot deck"};
  // The units and heroes as the section writers read them: not parsed again.
  content.match.lobby = core::lobby::LobbyConfiguration::FromRecords(document, tables.UnitData, tables.UnitSpecList,
                                                                     tables.HeroData, tables.HeroSpecList);

  core::lobby::EnemySections enemies;
  // A null entry becomes a default record, so the spawners after it keep their index: in {A, null,
  // C}, C stays at 2. The bosses below follow the same rule.
  for (const auto& s : tables.SpawnerData) enemies.SpawnerData.push_back(s ? *s : core::lobby::SpawnerScriptableObject{});
  enemies.CoopWaveDatas = tables.CoopWaveDatas;
  for (const auto& b : tables.Bosses) {
    if (b)
      enemies.Bosses.emplace_back(*b);
    else
      enemies.Bosses.emplace_back();
  }
  enemies.ArenaModifierDictionary = tables.ArenaModifierDictionary;
  for (const auto& [range, group] : tables.ArenaGroupsMap) enemies.ArenaGroupsList.push_back(group);
  enemies.CoopArenaModifierPool = tables.CoopArenaModifierPool;
  enemies.ModifiersEnabledAtCoop = tables.ModifiersEnabledAtCoop;
  content.match.enemies = std::move(enemies);
  // The end screen's chests and passive events as applied; the avatar
  // records are the game's own and stay.
  content.match.rewards.Chests = tables.Chests;
  content.match.rewards.passiveEventLobbyData = tables.passiveEventLobbyData;
  content.match.rewards.errors.clear();

  core::lobby::BotSections bots;
  // Null decks are dropped here, so indexes can shift against the table: {A, null, C} puts C at 1.
  for (const auto& d : tables.BotDecks)
    if (d) bots.BotDecks.push_back(*d);
  for (const auto& d : tables.GameModeBotDecks)
    if (d) bots.GameModeBotDecks.push_back(*d);
  bots.leaderBotMatchingConditions = tables.leaderBotMatchingConditions;
  content.bots = std::move(bots);
  return {};
}

}  // namespace backend::lobby
