/*
 * Plays the match side for a bot under test: the bot's requests are counted or recorded here, and
 * change boards, mana and card levels only when applyActions is set. The fake match and the
 * simpler board port both load units through PlaceUnit, and both merge by clearing one unit and
 * reloading the other a level higher.
 */
#include "tests/support/bot/fake_bot_match.h"

#include <algorithm>

#include "platform/engine/game_object.h"

namespace battle::bot::testing {
namespace {

// Adds nothing to the base attack; PlaceUnit fills in its interval and damage.
class FixedAttack : public units::BaseAttack {};

}  // namespace

// The runtime and its scope are up before the body creates unit objects. Player 0 gets the user's
// side, both boards share one random source, and each deck starts with kinds 0 to 4.
FakeBotMatch::FakeBotMatch() : runtime(units::testing::SteppedRuntimeOptions()), scope(runtime) {
  for (int p = 0; p < 2; ++p) {
    objects[p] = std::make_unique<units::testing::UnitObjects>(p == 0);
    boards[p] = std::make_unique<units::Board>(objects[p]->units);
    boards[p]->SetRandomManager(&random);
    for (int k = 0; k < 5; ++k) decks[p].push_back(flow::BattleDeckElement{k, "", 1, 1});
  }
}

units::Unit& FakeBotMatch::Place(int player, int x, int y, int kind, int level, float dps, core::UnitType type) {
  return PlaceUnit(*boards[player], x, y, kind, level, dps, type);
}

units::Unit& PlaceUnit(units::Board& board, int x, int y, int kind, int level, float dps, core::UnitType type) {
  units::GridSlot* slot = board.GetGridSlot(x, y);
  // A slot that is already taken is not occupied again; its unit is just reloaded.
  if (std::find(board.FreeSlots().begin(), board.FreeSlots().end(), slot) != board.FreeSlots().end())
    board.OccupyGridSlot(*slot);
  units::UnitModel model = units::testing::ModelOfKind(kind);
  model.unitType = type;
  auto attack = std::make_shared<FixedAttack>();
  // With one hit per second the damage equals dps, cut to a whole number: 10.9 gives 10.
  attack->attackInterval = 1;
  attack->currentDamage = static_cast<int>(dps);
  model.attack = attack;
  slot->unit->NewUnit(model, 1, level, 1, true, false, core::UnitAction::NONE);
  return *slot->unit;
}

// The loop ends because deactivating a unit takes its slot off the occupied list, so the front is
// read afresh each time.
void FakeBotMatch::Clear(int player) {
  units::Board& board = *boards[player];
  while (!board.OccupiedSlots().empty()) board.OccupiedSlots().front()->unit->DeactivateUnit(false);
}

void FakeBotMatch::SetDeck(int player, std::vector<int> kinds, int rank, int hero) {
  decks[player].clear();
  for (int k : kinds) decks[player].push_back(flow::BattleDeckElement{k, "", rank, 1});
  heroes[player] = flow::BattleDeckElement{hero, "", rank, 1};
}

bool FakeBotMatch::BotSummon(int botIndex, bool canSummon) {
  if (!canSummon || mana[botIndex] < summonCost[botIndex]) {
    ++summonsRefused;
    return false;
  }
  ++summonsAsked;
  // A summon on a full board still counts as asked and returns true, but costs nothing.
  if (!applyActions || boards[botIndex]->IsBoardFull()) return true;
  mana[botIndex] -= summonCost[botIndex];
  // From 100 mana at cost 10, four summons spend 10, 20, 30 and 40; the fifth, at 50, is refused.
  summonCost[botIndex] += 10;
  units::GridSlot* slot = boards[botIndex]->FreeSlots().front();
  // The counter is already raised here, so the first summon takes deck entry 1, and with five
  // cards the fifth takes entry 0.
  const auto& card = decks[botIndex][static_cast<size_t>(summonsAsked % decks[botIndex].size())];
  Place(botIndex, slot->x, slot->y, card.index, 1, 10.0f + static_cast<float>(card.index % 7));
  return true;
}

bool FakeBotMatch::BotMerge(int botIndex, units::Unit& dragged, units::Unit& target) {
  merges.push_back({dragged.TowerIndex(), target.TowerIndex()});
  if (refuseMerges) return false;
  if (!applyActions) return true;
  if (!dragged.IsActive() || !target.IsActive() || dragged.MergeLevel() != target.MergeLevel() ||
      dragged.IsAnimatorPaused || &dragged == &target || target.MergeLevel() >= 6)
    return false;
  // Copied first, since NewUnit reloads the very unit that holds this model.
  const units::UnitModel model = target.model;
  const int level = target.MergeLevel() + 1;
  dragged.DeactivateUnit(false);
  target.NewUnit(model, 1, level, 1, true, false, core::UnitAction::NONE);
  ++mergeCount[botIndex];
  return true;
}

bool FakeBotMatch::BotUpgrade(int botIndex, int deckSlot) {
  if (deckSlot < 0 || deckSlot > 4 || !playing) return false;
  auto& card = decks[botIndex][static_cast<size_t>(deckSlot)];
  if (card.powerUpLevel >= 5) return false;
  static constexpr int kCost[] = {100, 200, 400, 800};
  // Level 1 pays 100 and level 4 pays 800; level 5 has returned above, which keeps the index
  // inside the table.
  const int cost = kCost[card.powerUpLevel - 1];
  if (applyActions && mana[botIndex] < cost) return false;
  upgrades.push_back(deckSlot);
  if (applyActions) {
    mana[botIndex] -= cost;
    ++card.powerUpLevel;
  }
  return true;
}

bool FakeBotMatch::HasChameleonBuff(const units::Unit& u) const {
  // Compares addresses, so only the very unit object the test listed matches.
  return std::find(chameleonBuffed.begin(), chameleonBuffed.end(), &u) != chameleonBuffed.end();
}

bool FakeBotMatch::HasNurseBuff(const units::Unit& u) const {
  return std::find(nurseBuffed.begin(), nurseBuffed.end(), &u) != nurseBuffed.end();
}

bool FakeBotMatch::HasClockDebuff(const units::Unit& u) const {
  return std::find(clockDebuffed.begin(), clockDebuffed.end(), &u) != clockDebuffed.end();
}

void FakeBotMatch::Advance(double seconds) {
  const double frame = 1.0 / 30.0;
  // 0.05 s runs as one full frame and one of about 0.017 s; the tolerance keeps a rounding
  // remainder from adding another frame.
  while (seconds > 1e-9) {
    const double dt = seconds < frame ? seconds : frame;
    runtime.Step(static_cast<float>(dt));
    seconds -= dt;
  }
}

UnitsBoardPort::UnitsBoardPort(bool userTower) : objects(userTower), board(objects.units) {
  board.SetRandomManager(&random);
}

void UnitsBoardPort::GenerateUnit(bool, bool, bool destroyed) {
  if (destroyed || board.IsBoardFull() || deck.empty()) return;
  const auto& free = board.FreeSlots();
  // Steps of 7 spread the units: the fourth one, with 10 slots free, takes entry 21 % 10 = 1.
  units::GridSlot* slot = free[static_cast<size_t>(generated * 7) % free.size()];
  const int kind = deck[static_cast<size_t>(generated) % deck.size()].index;
  ++generated;
  PlaceUnit(board, slot->x, slot->y, kind, 1, 10.0f + static_cast<float>(kind % 7));
}

bool UnitsBoardPort::TryMergeUnits(int fx, int fy, int tx, int ty) {
  units::Unit* a = board.GetUnit(fx, fy);
  units::Unit* b = board.GetUnit(tx, ty);
  // Unlike BotMerge, this also asks that both units have the same Index.
  if (!a || !b || a == b || !a->IsActive() || !b->IsActive() || a->Index() != b->Index() ||
      a->MergeLevel() != b->MergeLevel() || b->MergeLevel() >= 6)
    return false;
  const units::UnitModel model = b->model;
  const int level = b->MergeLevel() + 1;
  a->DeactivateUnit(false);
  b->NewUnit(model, 1, level, 1, true, false, core::UnitAction::NONE);
  ++merged;
  return true;
}

BotManager* AddBot(FakeBotMatch& match) {
  auto* bot = platform::engine::GameObject::Create("bot")->AddComponent<BotManager>();
  bot->SetMatch(&match);
  return bot;
}

}  // namespace battle::bot::testing
