/*
 * Loads a fixed setup into a BaseGameManager and runs the closing sequence of that match on a
 * timer. StartTutorialMatchEnd shows the message at once; the delayed callback then hides it, has
 * CheckTutorialEndFromServer store the flag and build the result, and passes that on through the
 * host's callbacks. The settings store is captured by reference, so it must outlive the pending
 * timer, while the host is moved into the callback.
 */
#include "battle/bot/bot_tutorial.h"

#include "core/assets/localization.h"
#include "platform/tween/runner.h"

namespace battle::bot {

void SetTutorialMatchMakingData(flow::BaseGameManager& manager, const std::string& opponentName) {
  std::vector<flow::BattleDeckElement> units;
  for (int kind = 0; kind < flow::DECK_SIZE; ++kind) units.push_back(flow::BattleDeckElement{kind, "", 0, 1});
  manager.userBattleDeck = units;
  manager.userBattleHero = flow::BattleDeckElement{4, "", 0, 1};
  manager.opponentAvatarID = 0;
  manager.CriticalDamages[1] = 0;
  manager.OverrideCriticalDamages();
  manager.SetBattleData(opponentName, units, flow::BattleDeckElement{3, "", 0, 1}, 0,
                        manager.opponentHeroSpellCooldownReduction);
}

flow::MatchResultValues CheckTutorialEndFromServer(platform::SettingsStore& settings) {
  settings.SetInt(FIRST_TUTORIAL_MATCH_FINISHED, 1);
  flow::MatchResultValues r;
  r.success = true;
  r.chestEarned = true;
  r.isOnlineMatch = true;
  r.isCoopMatch = false;
  r.winRate = 100;
  return r;
}

platform::tween::Tween StartTutorialMatchEnd(platform::SettingsStore& settings, TutorialEndHost host) {
  if (host.showStepCompleted)
    host.showStepCompleted(core::LocalizationManager::GetTextWithKeyWithDefault(
        core::LocalizedStringEnum::TUTOSTEP4, ""));
  return platform::tween::TweenRunner::Current()
      .DelayedCall(3.0f,
                   [&settings, host = std::move(host)] {
                     if (host.hideStepCompleted) host.hideStepCompleted();
                     const flow::MatchResultValues result = CheckTutorialEndFromServer(settings);
                     // The flag is already stored when finish runs, and killLocalServer comes
                     // last, so the result is handed over before the local server is told to stop.
                     if (host.finish) host.finish(result);
                     if (host.setFirstTutorialMatchFinished) host.setFirstTutorialMatchFinished();
                     if (host.killLocalServer) host.killLocalServer();
                   })
      .SetUnscaled();
}

}  // namespace battle::bot
