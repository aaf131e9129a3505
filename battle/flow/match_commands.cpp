/*
 * Turns each posted command into a remote call on the client and into a manager call on the
 * server. Calls::Send runs a row's Encode, which checks the request and narrows it to its wire
 * types, and nothing goes out when that returns nullopt. On the server, WireCall asks
 * CommandTarget for the match and passes the decoded values with the sender's connection id to the
 * row's Run. DeliverCommand is the client's way in and picks the object by row type.
 */
#include "battle/flow/match_commands.h"

#include "battle/flow/base_game_manager.h"
#include "battle/flow/coop_game_managers.h"
#include "battle/flow/game_manager.h"
#include "battle/flow/player_battle_manager.h"

namespace battle::flow::command {

namespace {
bool OnBoard(int x, int y) { return x >= 0 && x < 5 && y >= 0 && y < 3; }
}  // namespace

std::optional<Summon::Wire> Summon::Encode(const BaseGameManager*) const { return Wire{}; }
void Summon::Run(BaseGameManager& m, int sender) { m.CmdSummon(sender); }

std::optional<Merge::Wire> Merge::Encode(const BaseGameManager*) const {
  // The check runs on the full ints before the casts: a fromX of 256 would narrow to 0 and name a
  // real cell.
  if (!OnBoard(fromX, fromY) || !OnBoard(toX, toY)) return std::nullopt;
  return Wire{static_cast<uint8_t>(fromX), static_cast<uint8_t>(fromY), static_cast<uint8_t>(toX),
              static_cast<uint8_t>(toY)};
}
void Merge::Run(BaseGameManager& m, int sender, uint8_t fx, uint8_t fy, uint8_t tx, uint8_t ty) {
  m.CmdMerge(sender, fx, fy, tx, ty);
}

std::optional<UpgradeUnit::Wire> UpgradeUnit::Encode(const BaseGameManager* running) const {
  // Tested first because the slot is then handed to PowerUpPrice. Without a running match the
  // price check is skipped and the range alone decides.
  if (deckSlot < 0 || deckSlot >= DECK_SIZE) return std::nullopt;
  // The own board's slot must be below the top level.
  if (running && !running->PowerUpPrice(0, deckSlot)) return std::nullopt;
  return Wire{static_cast<uint8_t>(deckSlot)};
}
void UpgradeUnit::Run(BaseGameManager& m, int sender, uint8_t slot) { m.CmdUpgradeUnit(sender, slot); }

std::optional<HeroSpell::Wire> HeroSpell::Encode(const BaseGameManager*) const { return Wire{}; }
void HeroSpell::Run(BaseGameManager& m, int sender) { m.CmdUseHeroSpell(sender); }

std::optional<Emoji::Wire> Emoji::Encode(const BaseGameManager*) const {
  // An index outside 16 bits is refused, not wrapped: 40000 would arrive as -25536.
  if (emojiIndex < INT16_MIN || emojiIndex > INT16_MAX) return std::nullopt;
  return Wire{static_cast<int16_t>(emojiIndex)};
}
void Emoji::Run(BaseGameManager& m, int sender, int16_t e) { m.CmdSendEmoji(sender, e); }

std::optional<Forfeit::Wire> Forfeit::Encode(const BaseGameManager* running) const {
  // Co-op partners have no resign; outside play it would be refused.
  if (!running || running->options().isCoOpGamePlay || !running->IsPlaying.Get()) return std::nullopt;
  return Wire{};
}
void Forfeit::Run(BaseGameManager& m, int sender) { m.CmdForfeitMatch(sender); }

std::optional<ScreenTapOnWarning::Wire> ScreenTapOnWarning::Encode(const BaseGameManager*) const { return Wire{}; }
void ScreenTapOnWarning::Run(BaseGameManager& m, int sender) { m.CmdScreenTapOnWarning(sender); }

// The co-op rows write the index the phone was given; the server acts only
// when it is the sending connection's own.
std::optional<ReadyForDeckSelection::Wire> ReadyForDeckSelection::Encode(const BaseCoOpGameManager* running) const {
  if (!running) return std::nullopt;
  return Wire{running->LocalIndexForSelection(), deckIndex};
}
void ReadyForDeckSelection::Run(BaseCoOpGameManager& m, int sender, int32_t p, int32_t deck) {
  if (m.SenderIs(sender, p, kName.data())) m.ReadyForDeckSelection(p, deck);
}

std::optional<UpdateDeckSelection::Wire> UpdateDeckSelection::Encode(const BaseCoOpGameManager* running) const {
  if (!running) return std::nullopt;
  return Wire{running->LocalIndexForSelection(), deckIndex};
}
void UpdateDeckSelection::Run(BaseCoOpGameManager& m, int sender, int32_t p, int32_t deck) {
  // The sender check comes before p is used as an index below. Decks 0 to 4 pass, and 5 is dropped
  // without a reply.
  if (!m.SenderIs(sender, p, kName.data()) || deck < 0 || deck > 4) return;
  if (m.selectedDeckIndexes.size() == 2) m.selectedDeckIndexes.Set(static_cast<size_t>(p), deck);
}

std::optional<ClientReady::Wire> ClientReady::Encode(const BaseCoOpGameManager* running) const {
  if (!running) return std::nullopt;
  return Wire{running->LocalIndexForSelection(), hero, heroLevel, units, levels};
}
void ClientReady::Run(BaseCoOpGameManager& m, int sender, int32_t p, int32_t, int32_t, const std::vector<int32_t>&,
                      const std::vector<int32_t>&) {
  if (!m.SenderIs(sender, p, kName.data())) return;
  // The player is marked ready before the start check, so that the check can take this
  // confirmation into account.
  m.ClientReadyByServer(p);
  m.CheckReadyAndStartGame();
}

// The player only selects this overload. A null instance makes WireCall skip Run.
BaseGameManager* CommandTarget(PlayerBattleManager*) { return GameManager::Instance(); }

}  // namespace battle::flow::command

namespace battle::flow {

void DeliverCommand(PlayerBattleManager* player, const MatchCommand& posted) {
  std::visit(
      [player](const auto& row) {
        using Row = std::decay_t<decltype(row)>;
        if constexpr (command::OnCoOp::kHas<Row>) {
          // The cast gives null both without a manager and with one of another kind, so the row is
          // dropped in either case.
          if (auto* coop = dynamic_cast<BaseCoOpGameManager*>(GameManager::Instance())) coop->Send(row);
        } else if (player) {
          player->Send(row);
        }
      },
      posted);
}

}  // namespace battle::flow
