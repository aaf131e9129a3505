/*
 * Turns what happens in a match into calls on its bots. The constructor installs callbacks on the
 * manager for events it reports itself, while Check polls the rest and compares it with the boss
 * phase and lives remembered from its previous call, so a change is acted on once.
 */
#include "battle/bot/bot_match_hooks.h"

namespace battle::bot {

BotMatchHooks::BotMatchHooks(flow::BaseGameManager* manager, std::array<BotManager*, 2> bots)
    : manager_(manager), bots_(bots) {
  if (manager_ && bots_[1]) {
    // The callback holds a Ref and tests it at each call, rather than keeping a raw bot pointer.
    manager_->onOpponentEmote = [bot = platform::engine::Ref<BotManager>(bots_[1])](int emoji) {
      if (BotManager* b = bot.get()) b->AnswerOpponentEmote(emoji);
    };
  }
  if (manager_) {
    // Every bot hears of both paths (a bot on player 0 too, so both sides of
    // a bot-against-bot match draw alike).
    std::array<platform::engine::Ref<BotManager>, 2> refs;
    for (size_t i = 0; i < 2; ++i)
      if (bots_[i]) refs[i] = platform::engine::Ref<BotManager>(bots_[i]);
    manager_->onEnemyPassedThreeQuarter = [refs](int p) {
      // The flag tells a bot whether the event concerns its own side: p = 1 passes false to bot 0
      // and true to bot 1.
      for (size_t i = 0; i < 2; ++i)
        if (BotManager* b = refs[i].get()) b->EnemyPassedThreeQuarter(p == static_cast<int>(i));
    };
    manager_->onBotUnitTargeted = [refs](int p) {
      if (p < 0 || p > 1) return;
      if (BotManager* b = refs[static_cast<size_t>(p)].get()) b->BotUnitTargeted();
    };
  }
}

void BotMatchHooks::Check() {
  if (!manager_) return;
  // Bots start with the first wave (a later start does nothing).
  if (manager_->Wave.Get() == 0 && manager_->IsPlaying.Get()) {
    for (BotManager* bot : bots_)
      if (bot) bot->StartBotGameplay(false);
  }
  const bool bossPhase = manager_->GetIsBossPhase();
  if (wasBossPhase_ && !bossPhase && manager_->IsPlaying.Get()) {
    for (BotManager* bot : bots_)
      if (bot) bot->CheckForUnitMergesAfterBossKill();
  }
  wasBossPhase_ = bossPhase;
  if (manager_->options().isTutorial) return;
  for (size_t p = 0; p < 2 && p < manager_->PlayerHealths.size(); ++p) {
    const int now = manager_->PlayerHealths[p];
    // Going from 2 lives to 1 sends emotes, from 1 to 0 none. Several lives lost between two
    // checks give one reaction, and a gain only moves the stored value.
    if (now < lives_[p] && now > 0) {
      if (bots_[p]) bots_[p]->SendLostLifeEmote();
      if (bots_[1 - p]) bots_[1 - p]->SendOpponentLostLifeEmote();
    }
    lives_[p] = now;
  }
}

}  // namespace battle::bot
