/*
 * Replaces the parts of a loaded match content that an applied lobby configuration covers. Both
 * checks come before the first write, so a refused configuration leaves the content untouched;
 * after them the unit records, enemy sections, end-screen rewards and bot decks are replaced in
 * turn. The enemy sections and the bot sections are built in fresh locals and moved in whole, so
 * nothing of the earlier ones is merged in.
 */
#include "battle/bot/bot_match.h"

namespace battle::bot {

platform::Result<void> BotMatchContent::UseAppliedConfiguration(const nlohmann::ordered_json& document,
                                                                const core::lobby::BattleTables& battle,
                                                                const core::lobby::LobbyMenuTables& menu) {
  if (!document.is_object()) return platform::Error{"lobby", "the applied configuration is not an object"};
  if (battle.BotDecks.empty()) return platform::Error{"lobby", "the applied configuration has no bot deck"};
  match.lobby = core::lobby::LobbyConfiguration::FromRecords(document, battle.UnitData, battle.UnitSpecList,
                                                             battle.HeroData, battle.HeroSpecList);

  core::lobby::EnemySections enemies;
  enemies.SpawnerData.reserve(battle.SpawnerData.size());
  // A null row becomes a default record so that later rows keep their index: with rows A, null, C,
  // C stays at index 2. The bosses below keep their positions the same way.
  for (const auto& s : battle.SpawnerData) enemies.SpawnerData.push_back(s ? *s : core::lobby::SpawnerScriptableObject{});
  enemies.CoopWaveDatas = battle.CoopWaveDatas;
  enemies.Bosses.reserve(battle.Bosses.size());
  for (const auto& b : battle.Bosses) {
    if (b)
      enemies.Bosses.emplace_back(*b);
    else
      enemies.Bosses.emplace_back();
  }
  enemies.ArenaModifierDictionary = battle.ArenaModifierDictionary;
  // Only the groups are carried over, in the map's iteration order; the range keys are dropped.
  for (const auto& [range, group] : battle.ArenaGroupsMap) enemies.ArenaGroupsList.push_back(group);
  enemies.CoopArenaModifierPool = battle.CoopArenaModifierPool;
  enemies.ModifiersEnabledAtCoop = battle.ModifiersEnabledAtCoop;
  match.enemies = std::move(enemies);
  // The avatar records are the game's own and stay.
  match.rewards.Chests = menu.Chests;
  match.rewards.passiveEventLobbyData = menu.passiveEventLobbyData;
  match.rewards.errors.clear();

  core::lobby::BotSections read;
  // Null decks are skipped here, so positions can shift: A, null, C puts C at index 1.
  for (const auto& d : battle.BotDecks)
    if (d) read.BotDecks.push_back(*d);
  for (const auto& d : battle.GameModeBotDecks)
    if (d) read.GameModeBotDecks.push_back(*d);
  read.leaderBotMatchingConditions = battle.leaderBotMatchingConditions;
  bots = std::move(read);
  return {};
}

}  // namespace battle::bot
