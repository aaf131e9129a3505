/*
 * Picks the tables a match starts with, rebuilding its own copy when the lobby's document
 * generation changes and otherwise falling back to the data folder's.
 */
#include "apps/client/battle_content.h"

#include "platform/base/log.h"

namespace apps::client {

const battle::bot::BotMatchContent& BattleContent::ForMatch(const backend::lobby::LobbyAPIManager* lobby) {
  const auto* document = lobby ? lobby->document() : nullptr;
  if (document && lobby->documentGeneration() != tried_) {
    // Recorded before the build, so a document that fails is tried and warned about once, not at
    // each match. generation_ then stays behind, and the check below picks the fallback.
    tried_ = lobby->documentGeneration();
    auto built = std::make_unique<battle::bot::BotMatchContent>(dataFolder_);
    if (auto used = built->UseAppliedConfiguration(*document, lobby->tables, lobby->tables); used.ok()) {
      previous_ = std::move(current_);
      current_ = std::move(built);
      generation_ = tried_;
    } else {
      platform::log::Warn("battle content: the applied configuration cannot be played ({})", used.error().message);
    }
  }
  applied_ = document && current_ && generation_ == lobby->documentGeneration();
  if (applied_) return *current_;
  if (!fallbackSaid_) {
    platform::log::Info("battle content: no applied configuration; the battles play the data folder's");
    fallbackSaid_ = true;
  }
  return dataFolder_;
}

}  // namespace apps::client
