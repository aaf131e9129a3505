// The game's rules as the local backend applies them to a stored player: the
// lobby records the phone's managers read (the card upgrade tables, the
// chests with the shop's chances, the trophy road, the arenas), read from the
// lobby document by the same section writers, and the actions that spend and
// grant by them: card and hero upgrades, the hero summon, trophy-road claims,
// chest openings and the advert chest. Each action checks first and changes
// the player only when it is accepted; a refusal leaves it as it was.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/lobby/lobby_tables.h"
#include "backend/local/player_routes.h"

namespace backend::local {

class PlayerDraws;

// A unit or hero kind as the chests and the road draw it.
struct CardKind {
  std::string id;
  int32_t rarity = 0;
  int32_t trophyLevel = 0;  // the trophies at which it unlocks
  bool hero = false;
};

class LobbyRules {
 public:
  // Reads the sections of `document` the rules need; a section that cannot
  // be read leaves its records empty (and is logged), the others still load.
  static std::shared_ptr<const LobbyRules> Read(const nlohmann::ordered_json& document);

  const backend::lobby::LobbyTables& tables() const { return tables_; }
  // The chest of `id` with the shop's chances for it, or null.
  const core::ChestSO* Chest(const std::string& id) const;
  // The first chest of kind `kind`, or null.
  const core::ChestSO* ChestOfKind(core::ChestName kind) const;
  // The arena (1-based) of a trophy count; 0 below the first threshold.
  int32_t ArenaOf(int64_t trophies) const;
  // The first league arena (1-based); 0 when no arena is a league.
  int32_t LeagueArena() const { return leagueArena_; }
  // The trophies where arena `arena` (1-based) ends; none for the last.
  std::optional<int64_t> ArenaEnd(int32_t arena) const;
  const std::vector<CardKind>& Cards() const { return cards_; }
  const CardKind* Card(const std::string& id, bool hero) const;

 private:
  backend::lobby::LobbyTables tables_;
  std::vector<int64_t> thresholds_;
  int32_t leagueArena_ = 0;
  std::vector<CardKind> cards_;
};

// ---- Cards ----

// "/card/unit/upgrade": one level up for the table's gold and copies.
ActionAnswer UpgradeUnit(nlohmann::json& player, const LobbyRules& rules, const nlohmann::json& lobby,
                         const std::string& id, int64_t nowMs);
// "/card/hero/upgrade": the summon of an unsummoned hero for its summon
// fragments, else one level up for the table's gold and fragments.
ActionAnswer UpgradeHero(nlohmann::json& player, const LobbyRules& rules, const nlohmann::json& lobby,
                         const std::string& id, int64_t nowMs);

// ---- Chests ----

// Opens chest `id` rolled for `arena` into the player: its gold and cards;
// the chest entry of the grant the phone reads ({"id", "gold", "units",
// "heroes"}), null for a chest the lobby lacks.
nlohmann::json OpenChest(nlohmann::json& player, const LobbyRules& rules, const std::string& id, int64_t arena,
                         PlayerDraws& draws);
// The arena a chest of the player's is rolled for: its highest arena.
int64_t ChestArena(const nlohmann::json& player, const LobbyRules& rules);
// A chest an event grants by id, opened for the player's arena by the records
// of `lobby` (read for the grant; a chest's roll needs no key order); the
// grant object the phone writes ({"chests": [entry]}), empty for a chest the
// lobby lacks.
nlohmann::json GrantLobbyChest(nlohmann::json& player, const nlohmann::json& lobby, const std::string& id);

// ---- Trophy road ----

// "/road/trophy/collect": the level `item_id` once reached, granting its
// reward ("picked_card_id" names the card of a pick level).
ActionAnswer CollectTrophyLevel(nlohmann::json& player, const LobbyRules& rules, const nlohmann::json& body);

// ---- The advert chest ----

// Ads toward the advert chest; the count starts again at the game day's turn.
inline constexpr const char* kAdChestCount = "ad_chest_watch_count";
// Counts one watched advert toward the advert chest.
void CountAdvert(nlohmann::json& player, int64_t nowMs);
// Starts the count again when the game day it was made in has turned (the
// login shows the day's count).
void RefreshAdvertDay(nlohmann::json& player, int64_t nowMs);
// "/reward/watchadchest": the advert chest once the day's ads reach its
// count; the count starts again.
ActionAnswer ClaimAdChest(nlohmann::json& player, const LobbyRules& rules, int64_t nowMs);

}  // namespace backend::local
