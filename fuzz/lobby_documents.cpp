// Any text as each of the documents a match loads: the lobby document's
// sections (units, heroes, spawner, bosses, modifiers, bot decks) and the
// enemy files. Every loader must come back with records or errors, never
// abort, overflow or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "battle/abilities/projectiles/thrown_templates.h"
#include "battle/enemies/boss_models.h"
#include "battle/enemies/pool_data.h"
#include "core/lobby/bot_sections.h"
#include "core/lobby/enemy_sections.h"
#include "core/lobby/lobby_configuration.h"
#include "fuzz/fuzz_support.h"
#include "platform/base/json.h"

MTD_FUZZ_QUIET_LOG

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)core::lobby::LobbyConfiguration::Parse(text);
  auto doc = platform::json::Parse<nlohmann::json>(text);
  if (!doc.ok()) return 0;
  const nlohmann::json& d = doc.value();
  const auto enemies = core::lobby::EnemySections::Read(d);
  for (int arena = -1; arena <= core::lobby::EnemySections::ARENA_COUNT; ++arena) (void)enemies.SpawnerFor(arena);
  (void)enemies.GetModifierPoolBeginArena();
  (void)core::lobby::BotSections::Read(d);
  (void)core::lobby::BotSections::Read(d, core::lobby::BotDeckReader::Phone);
  std::vector<platform::Error> errors;
  auto models = battle::enemies::LoadBossModels(d, errors);
  auto templates = battle::enemies::LoadEnemyTemplates(d, models.ok() ? models.value() : battle::enemies::BossModels{});
  if (templates.ok()) {
    static const auto thrown = battle::abilities::ThrownObjectTemplates();
    (void)battle::enemies::LoadPoolProfiles(d, templates.value(), thrown);
  }
  return 0;
}
