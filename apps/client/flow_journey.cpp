/*
 * Supplies the journey's visits with one-line texts about the running client and prints their
 * steps to stdout. The texts are read afresh from the player data, the shell and the runtime at
 * each call, so a visit that wants to show a change takes Balances before and after its action and
 * hands both to Change. Step moves gStepsPrinted forward, while gWaitingIn is just read here, by
 * ShownScreens.
 */
#include "apps/client/flow_journey.h"

#include <fmt/format.h>

#include <cstdio>

#include "backend/lobby/arena_manager.h"
#include "backend/lobby/resource_manager.h"
#include "client/client_screens.h"
#include "core/player_records.h"
#include "core/user.h"
#include "menu/shell/ui_manager.h"
#include "meta/economy/card_manager.h"
#include "platform/engine/runtime.h"

namespace apps::client::journey {

int64_t gStepsPrinted = 0;
const char* gWaitingIn = "-";

// With no player yet, all three balances read 0.
Balances Balances::Now() {
  const auto* user = core::User::Instance();
  return {user ? user->Gold : 0, user ? user->Gem : 0, user ? user->SeasonPassToken() : 0};
}

std::string Change(const Balances& a, const Balances& b) {
  return fmt::format("gold {} -> {}, gems {} -> {}, pass tokens {} -> {}", a.gold, b.gold, a.gems, b.gems, a.tokens,
                     b.tokens);
}

int64_t MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

void Step(const std::string& text) {
  fmt::print("step: {}\n", text);
  // Output to a pipe or file is buffered in blocks, so without the flush a step could appear late,
  // or be lost if the process is killed.
  std::fflush(stdout);
  ++gStepsPrinted;
}

std::string ShownScreens() {
  auto* shell = menu::shell::UIManager::Instance();
  return fmt::format("waiting in {}; page {}; overlays: {}; canvas: {}", gWaitingIn,
                     shell ? std::string(menu::shell::PanelName(shell->currentPanel())) : std::string("-"),
                     ::client::ShownChildren("MainMenuCanvas/Overlays"), ::client::ShownChildren("MainMenuCanvas"));
}

std::string QuestProgressLine() {
  std::string line = "quests:";
  const char* separator = " ";
  for (const auto& q : core::PlayerLists().DailyQuests) {
    line += fmt::format("{}{} {}/{}", separator, core::EnumToText(q.questType), q.amount, q.requiredAmount);
    // Two quests give "quests: A 1/5, B 0/3"; an empty list gives just "quests:".
    separator = ", ";
  }
  return line;
}

std::string MenuData() {
  auto* runtime = platform::engine::Runtime::Current();
  auto* hub = runtime ? backend::lobby::ResourceManager::Of(*runtime) : nullptr;
  auto* user = core::User::Instance();
  if (!hub || !user) return "no content hub or player";
  // Dereferencing runtime is fine here: without a runtime hub is null too, and the check above has
  // returned.
  const auto& arenas = backend::lobby::ArenaManager::Of(*runtime);
  int matching = 0, differing = 0;
  for (const auto& unit : user->Units) {
    // Rank counts from 0 and level from 1: a unit of level 3 with count 20 matches a card of Rank
    // 2 with 20 Pieces. A unit without a card counts as differing.
    const auto* card = hub->UnitCard(hub->GetUnitIndex(unit.id));
    (card && card->Rank == unit.level - 1 && card->Pieces == unit.count ? matching : differing) += 1;
  }
  for (const auto& hero : user->Heroes) {
    const auto* card = hub->HeroCard(hub->GetHeroIndex(hero.id));
    (card && card->Rank == hero.level - 1 && card->Pieces == hero.count ? matching : differing) += 1;
  }
  size_t unlocked = 0;
  if (auto* cards = meta::economy::CardManager::Of(*runtime))
    for (const auto& list : cards->UnlockedUnitSOs) unlocked += list.size();
  return fmt::format("menu data: arena {} (highest {}) of {}, {} emoji records, {} cards as the player data has them, "
                     "{} not, {} unlocked units, gold {}, gems {}",
                     arenas.currentArena, arenas.currentHighestArena, arenas.ArenaMilestone.size(), hub->Emojis.size(),
                     matching, differing, unlocked, user->Gold, user->Gem);
}

}  // namespace apps::client::journey
