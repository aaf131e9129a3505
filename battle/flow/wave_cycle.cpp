// The PvP wave cycle, kills, leaks, lives and hero-spell timers of the match
// manager (declared in base_game_manager.h).
#include <algorithm>
#include <cmath>

#include "battle/enemies/enemy.h"
#include "battle/flow/base_game_manager.h"
#include "battle/units/unit.h"
#include "platform/base/log.h"
#include "platform/engine/runtime.h"
#include "platform/tween/runner.h"

namespace battle::flow {

namespace {
// Boss indexes that get special treatment below. For the other bosses the index doubles as the
// spell index in BossSpell, which is why 5 is also the case that puts units to sleep there.
constexpr int kTrojanUnicorn = 3;
constexpr int kSleepingBeauty = 5;
constexpr int kGhost = 6;
constexpr int kCoopFinalBoss = 7;
}  // namespace

// ---------------------------------------------------------------- waves

std::vector<int> BaseGameManager::BossBans(int wave) {
  // The result goes to the boss draw as its ban list. Waves count from 0, and a wave not named
  // here bans nothing.
  if (wave == 10) return {kTrojanUnicorn};
  if (wave == 20 || wave == 30 || wave == 35 || wave == 40) return {kTrojanUnicorn, kSleepingBeauty};
  return {};
}

// Shrinks by a fixed step per wave up to wave 3 and stays at the minimum from wave 4. With a base
// of 120, a step of 10 and a minimum of 90, waves 0 to 3 last 120, 110, 100 and 90. The final max
// holds the floor if the step is large enough to pass it earlier.
float BaseGameManager::WaveLength(int wave) const {
  float d = wave >= 4 ? waveMinDuration : waveBaseDuration - waveDurationDecrease * static_cast<float>(wave);
  return std::max(d, waveMinDuration);
}

// An empty id leaves the running modifier in place.
void BaseGameManager::SelectArenaModifier(const std::string& id) {
  if (id.empty()) return;
  const bool hadPrevious = !currentModifierId_.empty();
  // A copy, because TakeArenaModifier overwrites currentModifier_ and OnModifierChange still needs
  // the old values to withdraw their effects.
  const battle::units::ArenaModifierState previous = currentModifier_;
  TakeArenaModifier(id);
  if (enemyModifier_) enemyModifier_->Select(id);
  if (isServer()) OnModifierChange(hadPrevious ? &previous : nullptr);
}

// Restores the state without OnModifierChange, so one-time effects such as the mana gift are not
// applied again.
void BaseGameManager::ReconnectionSelectArenaModifier(const std::string& id) {
  if (id.empty()) return;
  TakeArenaModifier(id);
  if (enemyModifier_) enemyModifier_->Restore(id);
}

// The methods here replace the modifier through this one, so the attack stamp moves with each
// change. Assigning currentModifier_ directly would leave the stamp behind.
void BaseGameManager::SetCurrentModifier(battle::units::ArenaModifierState modifier) {
  currentModifier_ = std::move(modifier);
  if (attackStamp_) attackStamp_->Bump();
}

void BaseGameManager::TakeArenaModifier(const std::string& id) {
  currentModifierId_ = id;
  auto it = options_.modifiers.find(id);
  // An id without an entry in the options yields a default state, while the id itself is still
  // remembered.
  SetCurrentModifier(it != options_.modifiers.end() ? it->second : battle::units::ArenaModifierState{});
}

// Resets the state but keeps currentModifierId_, which the next PrepareWave hands to the draw.
void BaseGameManager::ClearArenaModifier() {
  SetCurrentModifier(battle::units::ArenaModifierState{});
  if (enemyModifier_) enemyModifier_->Reset();
}

namespace {
bool LaysTiles(const battle::units::ArenaModifierState& m) {
  for (int kind : ArenaModifierType::TILE_KINDS)
    if (m.Is(kind)) return true;
  return false;
}
}  // namespace

// Withdraws the old modifier first, then applies the new one. When the same kind comes twice in a
// row, its old values are thus taken back before the new ones are set. A null previous means there
// is nothing to withdraw.
void BaseGameManager::OnModifierChange(const battle::units::ArenaModifierState* previous) {
  if (previous && LaysTiles(*previous)) {
    isManaBlockActive_ = {false, false};
    for (BoardPort* board : boards_)
      if (board) board->RemoveRandomBuffSlots(*previous);
  }
  if (previous && previous->Is(ArenaModifierType::MERGE_RANK_DAMAGE)) {
    for (BoardPort* board : boards_)
      if (board) board->SetMergeRankDamageModifier(*previous, false);
  }
  if (previous && previous->Is(ArenaModifierType::CHANGE_UNIT_TYPE)) {
    for (BoardPort* board : boards_)
      if (board) board->StopArenaModifierTween();
  }
  // Already the new modifier: SelectArenaModifier stores it before calling here.
  const battle::units::ArenaModifierState& now = currentModifier_;
  if (now.Is(ArenaModifierType::MERGE_RANK_DAMAGE)) {
    for (BoardPort* board : boards_)
      if (board) board->SetMergeRankDamageModifier(now, true);
  }
  // Started once on a match server without a local client; the timers then
  // repeat by themselves while the modifier stays.
  if (now.Is(ArenaModifierType::CHANGE_UNIT_TYPE) && !isClient() && boards_[0] &&
      boards_[0]->GetArenaModifierTweenTimer() < 0) {
    for (BoardPort* board : boards_)
      if (board) board->StartArenaModifierTween(true);
  }
  // Tested before the general tile case, so this kind sets up a single board instead of both.
  if (now.Is(ArenaModifierType::MANA_BLOCKER_TILE)) {
    // One board, picked by the general source (not a match stream).
    if (BoardPort* board = Board(runtime().random().Range(0, 2))) board->InitializeRandomBuffSlots();
  } else if (LaysTiles(now)) {
    for (BoardPort* board : boards_)
      if (board) board->InitializeRandomBuffSlots();
  } else if (now.Is(ArenaModifierType::MANA_GIFT)) {
    // The fraction is cut off: 150.9 gives both players 150.
    const int amount = static_cast<int>(now.Value("amount"));
    UpdateMana(amount, 1, false, false, true, false);
    UpdateMana(amount, 0, false, false, true, false);
  }
}

// The order matters: the modifier is drawn and applied, the boss is drawn, a test switch may
// replace the boss, and only then is the result announced to the clients.
void BaseGameManager::PrepareWave() {
  // Set in the tutorial, in a named game mode or with an empty pool. The draw is still called and
  // told to ignore the modifiers.
  const bool ignore = options_.isTutorial || !options_.gameModeId.empty() || modifierPool_.empty();
  const std::string id = random_.ArenaModifierRandomNext(modifierPool_, currentModifierId_, ignore);
  SelectArenaModifier(id);
  CheckBossBansAndSetCurrentBoss();
  if (TestSwitchesActive() && testVariables_->specificBossEnabled) {
    currentBossIndex = static_cast<int32_t>(testVariables_->specificBoss);
  }
  BossPanelFunctionsAndStartWave(id, Wave.Get() == 0 && options_.factionFeature);
}

// The tutorial has a fixed boss and makes no draw.
void BaseGameManager::CheckBossBansAndSetCurrentBoss() {
  currentBossIndex = options_.isTutorial ? kTrojanUnicorn : random_.BossRandomNext(BossBans(Wave.Get()));
  if (currentBossIndex.Get() == kCoopFinalBoss) {
    finalBossRandomSpellIndexes = random_.FinalBossRandomSpellIndexes(numberOfBosses.Get());
  }
}

// Announces boss and modifier first; the wave itself starts WAVE_START_DELAY later.
void BaseGameManager::BossPanelFunctionsAndStartWave(const std::string& modifierID, bool isFirstWave) {
  RpcNewGameStartPanel(static_cast<uint8_t>(currentBossIndex.Get()), modifierID, isFirstWave);
  Invoke("StartWave", WAVE_START_DELAY, [this] { StartWave(); });
}

// Clears the kill count and both phase flags before play is switched on, so nothing from the last
// boss phase counts towards this wave. The tutorial runs without a wave timer.
void BaseGameManager::StartWave() {
  if (spawner_) spawner_->ActivateSpawner(true);
  bossPhaseEnemyKilled = 0;
  bossPhaseEnemyKillsNeeded = BOSS_KILLS_NEEDED;
  isMobSpawnBlockedPhase = false;
  isBossPhase = false;
  ChangeIsPlaying(true, false);
  if (!options_.isTutorial) StartWaveTimer();
  StartHeroSpellTimers();
}

// The length stays in waveDuration after the timer ends, and WaitForNewWave later passes it to the
// spawner. The displayed value is rounded up, so 12.3 shows as 13 and 0 appears only at the very
// end.
void BaseGameManager::StartWaveTimer() {
  waveDuration = WaveLength(Wave.Get());
  // Linear, so the seconds shown fall evenly; the tween is not kept for
  // stopping: it always runs out and WaveEnd decides what happens.
  waveTimerTween_ = runtime()
                        .tweens()
                        .Value<float>(waveDuration, 0.0f, waveDuration,
                                      [this](float v) { WaveTimer = static_cast<int32_t>(std::ceil(v)); })
                        .SetEase(platform::tween::Ease::Linear)
                        .OnComplete([this] { WaveEnd(); });
  RpcStartWaveTimerClient(waveDuration);
}

void ExecutionerSpell::CancelSpell() {
  if (!board) return;
  // Killed first, so the timer cannot end the slash a second time. The board pointer is cleared
  // last because the call before it needs it; null marks the record as idle.
  tween.Kill();
  board->EndExecutionerSlash(x, y);
  board = nullptr;
}

// The server cancels the spell on the board, then the display record of the same player is ended
// at once instead of on its timer.
void BaseGameManager::CancelExecutionerSpell(int p) {
  if (!ValidPlayer(p)) return;
  if (isServer()) {
    if (BoardPort* board = Board(p)) board->CancelExecutionerSpell();
  }
  ExecutionerSpell& spell = executionerSpells[static_cast<size_t>(p)];
  if (spell.IsSpellActive()) spell.CancelSpell();
  spell.board = nullptr;
}

void BaseGameManager::OnExecutionerSpellStart(uint8_t p, uint8_t x, uint8_t y) {
  // The arguments are used as array indexes and board slots, so they are checked first: x runs
  // from 0 to 4 and y from 0 to 2.
  if (p > 1 || x >= 5 || y >= 3) {
    platform::log::Warn("RpcExecutionerSpellStart: player {} slot ({}, {}) out of range", p, x, y);
    return;
  }
  // The board is found by the local side, while the record stays under the player index as sent.
  BoardPort* board = boards_[static_cast<size_t>(GetUserIndexLocal(p))];
  if (!board || !board->ShowExecutionerSlash(x, y)) return;
  ExecutionerSpell& spell = executionerSpells[p];
  // The display ends on its own timer whatever the time scale; a newer mark
  // takes the record, the older one still ends at its own time.
  spell.board = board;
  spell.x = x;
  spell.y = y;
  // Captures board and slot by value, not the record, which a newer mark may have overwritten by
  // the time this runs.
  spell.tween = runtime()
                    .tweens()
                    .DelayedCall(EXECUTIONER_DISPLAY_SECONDS, [board, x, y] { board->EndExecutionerSlash(x, y); })
                    .SetUnscaled();
}

// The counters are reset wherever this runs, the two phase flags only on the server.
void BaseGameManager::ResetBossPhaseExtraChecks(bool spawnBlocked, bool bossPhase) {
  bossPhaseEnemyKilled = 0;
  bossPhaseEnemyKillsNeeded = BOSS_KILLS_NEEDED;
  if (isServer()) {
    isMobSpawnBlockedPhase = spawnBlocked;
    isBossPhase = bossPhase;
  }
}

void BaseGameManager::SpawnBoss(int userBossHp, int opponentBossHp) {
  if (!ServerOnly("SpawnBoss")) return;
  // A negative health means "use the stored one": (-1, 500) gives the user side userBossHealth and
  // the other side 500.
  if (userBossHp < 0) userBossHp = userBossHealth;
  if (opponentBossHp < 0) opponentBossHp = opponentBossHealth;
  if (spawner_) spawner_->SpawnBossOnBothSide(userBossHp, opponentBossHp);
  RpcSpawnBoss();
}

// Returns -1 for a boss without a spell, which BossSpell ignores. The final boss walks through its
// drawn list, with a separate position for each player: the list 1, 4, 2 gives 1, 4, 2, 1 and so
// on. Other bosses return their own index.
int BaseGameManager::BossSpellIndex(int p) {
  const int boss = currentBossIndex.Get();
  if (boss == kTrojanUnicorn || boss == kGhost) return -1;
  if (boss == kCoopFinalBoss) {
    if (!ValidPlayer(p) || finalBossRandomSpellIndexes.empty()) return -1;
    // Each cast takes the next entry; past the end the list starts over.
    int& at = finalBossUserSpellIndexes[static_cast<size_t>(p)];
    // The modulo on reading matters because the list can be redrawn while the position stays, so
    // an old position may lie past the end of a shorter list.
    const int spell = finalBossRandomSpellIndexes[static_cast<size_t>(at) % finalBossRandomSpellIndexes.size()];
    at = static_cast<int>((static_cast<size_t>(at) + 1) % finalBossRandomSpellIndexes.size());
    return spell;
  }
  return boss;
}

void BaseGameManager::BossSpell(int p, int spellIndex, int puppeteerSpellIndex) {
  if (!ServerOnly("BossSpell")) return;
  BoardPort* board = Board(p);
  if (!board) return;
  // Indexes without a case, -1 included, do nothing.
  switch (spellIndex) {
    case 0:
      // The clients show the slash over the marked unit.
      if (auto target = board->DestroyRandomHighestMergeLevelUnit(3.0f)) {
        RpcExecutionerSpellStart(static_cast<uint8_t>(p), static_cast<uint8_t>((*target)[0]),
                                 static_cast<uint8_t>((*target)[1]));
      }
      break;
    case 1: board->ForceMergeSummon(); break;
    case 2: board->ShuffleUnits(); break;
    case 4: board->HackRandomUnit(); break;
    case 5: board->SleepHalfBoardUntilRoundEnd(); break;
    case 8: board->PuppeteerBossSpell(puppeteerSpellIndex); break;
    default: break;
  }
}

void BaseGameManager::BossKilled(int p, float killPosition, float manaGainFactor, platform::Vector3 position) {
  if (!ServerOnly("BossKilled") || !ValidPlayer(p)) return;
  ServerEnemiesDone[static_cast<size_t>(p)] += 1;
  // Skipped when this process is also a client.
  if (!isClient()) RpcBossKilled(static_cast<uint8_t>(p));
  CancelExecutionerSpell(p);
  const int gain = KillPay(bossKillManaReward, manaGainFactor);
  // UpdateMana runs first, as an argument, so SpawnStolenManaAmount receives both the computed
  // gain and the amount that was applied.
  SpawnStolenManaAmount(p, position, 1 - p, gain, UpdateMana(gain, p, false, false, false, true));
  // A Trojan Unicorn killed away from position 1 releases mini bosses, and its own death does not
  // count yet; TrojanMiniBossKilledCheck reports it later. At 0.4 the three spawn, while at 1.0
  // the kill counts at once. The count restarts at 0 for the new group.
  if (currentBossIndex.Get() == kTrojanUnicorn && std::fabs(killPosition - 1.0f) >= 0.001f) {
    trojanSmallSizedMiniBossKill[static_cast<size_t>(p)] = 0;
    if (spawner_) spawner_->TrojanSpawnThreeMediumSized(p, killPosition);
  } else {
    BossesKilledCheck(p);
  }
  if (currentModifier_.Is(ArenaModifierType::BOSS_MERGE_RANK)) {
    if (BoardPort* board = Board(p))
      board->BossKillMergeRank(static_cast<int>(currentModifier_.Value("amount")),
                               static_cast<int>(currentModifier_.Value("unit_count")));
  }
}

// Each mini boss adds 3, and the test is for equality, so the group reports just once: with 9
// needed, the third kill reports and a later one does not. The needed value must be a multiple of
// 3, or it is never met.
void BaseGameManager::TrojanMiniBossKilledCheck(int p, bool isTrojanMiniBoss) {
  if (!isTrojanMiniBoss || !ValidPlayer(p)) return;
  int& count = trojanSmallSizedMiniBossKill[static_cast<size_t>(p)];
  count += 3;
  if (count == trojanSmallSizedMiniBossKillsNeeded) BossesKilledCheck(p);
}

// In a boss phase each enemy sent over raises the number of kills needed by one, and MobKilled
// counts its death in return. Without this pairing the phase could end while bosses still stand.
// Nothing is sent outside play or while spawning is blocked.
void BaseGameManager::PuppeteerSpawnEnemyForOpponent(int p, float healthFactorPercentage, float manaGainFactor) {
  if (!IsPlaying.Get() || isMobSpawnBlockedPhase.Get() || !ValidPlayer(p)) return;
  if (isBossPhase.Get()) bossPhaseEnemyKillsNeeded += 1;
  if (spawner_) spawner_->PuppeteerSpawnMobOnOneSide(1 - p, healthFactorPercentage, manaGainFactor);
}

// Counts kills of both sides together, so the player index is unused. The phase ends once the
// shared count reaches the number needed.
void BaseGameManager::BossesKilledCheck(int) {
  bossPhaseEnemyKilled += 1;
  if (!IsPlaying.Get() || bossPhaseEnemyKilled < bossPhaseEnemyKillsNeeded) return;
  // Zeroes the count and blocks further spawns before the delay begins, so the same kills cannot
  // end the phase twice.
  ResetBossPhaseExtraChecks(true, false);
  RpcBossPhaseExtraChecks(true, false);
  if (currentBossIndex.Get() == kSleepingBeauty) {
    for (BoardPort* b : boards_) {
      if (b) b->WakeUnits();
    }
  }
  // A pending end is dropped first, so the wave number rises only once.
  bossKilledTween_.Kill();
  bossKilledTween_ = runtime().tweens().DelayedCall(BOSS_PHASE_END_DELAY, [this] { BossesKilled(); });
}

// The wave number rises before the results are recorded, but the modifier and waveDuration are
// still those of the finished wave.
void BaseGameManager::BossesKilled() {
  Wave = Wave.Get() + 1;
  WaitForNewWave();
}

void BaseGameManager::WaitForNewWave() {
  if (!ServerOnly("WaitForNewWave")) return;
  AddWaveResultToDictionary();
  if (spawner_) spawner_->NewWave(waveDuration);
  NextWave();
}

void BaseGameManager::NextWave() {
  ChangeIsPlaying(false, false);
  ShowBossInfoToStart(0, 0, 0, 0);
}

void BaseGameManager::AddWaveResultToDictionary() {
  if (!ServerOnly("AddWaveResultToDictionary")) return;
  // An entry is added even without a modifier, as an empty string, so the positions stay in step
  // with the waves.
  ServerArenaModifierByWaves.push_back(currentModifier_.type >= 0 ? currentModifierId_ : std::string());
  for (size_t p = 0; p < 2; ++p) {
    const int totals[5] = {ServertotalPowerUp[p], ServertotalManaGained[p], ServertotalMergeAmount[p],
                           ServertotalSummonAmount[p], ServermanaSpent[p]};
    for (size_t k = 0; k < 5; ++k) {
      // Stores the wave's share of a running total: totals of 500 and then 800 are recorded as 500
      // and 300. The cache must move forward with each entry, or a wave would be counted again.
      ServerAmountsByWaves[p][k].push_back(totals[k] - cachedAmounts_[p][k]);
      cachedAmounts_[p][k] = totals[k];
    }
  }
}

// ---------------------------------------------------------------- kills and lives

int BaseGameManager::KillPay(int baseReward, float manaGainFactor) const {
  // Saturated: a reward at the top of its range times the wave must not
  // overflow int (in range, the same float product as ever).
  const int64_t gain = static_cast<int64_t>(baseReward) * (static_cast<int64_t>(Wave.Get()) + 1);
  // The reward grows with the wave: a base of 10 at wave 4 with factor 1.5 pays 10 * 5 * 1.5 = 75.
  return battle::enemies::SaturatingTruncate(static_cast<float>(gain) * manaGainFactor);
}

void BaseGameManager::MobKilled(int p, float, bool canSpawnExtra, bool isPuppeteerEnemy, float manaGainFactor,
                                bool isPomPomExplosion, platform::Vector3 position) {
  if (!ServerOnly("MobKilled") || !ValidPlayer(p)) return;
  ServerEnemiesDone[static_cast<size_t>(p)] += 1;
  // A Puppeteer enemy pays the player who sent it: killed on side 1, it pays player 0. The kill
  // itself still counts for side p.
  const int receiver = isPuppeteerEnemy ? 1 - p : p;
  const int gain = KillPay(mobKillManaReward, manaGainFactor);
  const int applied = UpdateMana(gain, receiver, false, isPomPomExplosion, false, true);
  SpawnStolenManaAmount(p, position, 1 - p, gain, applied);
  // The Puppeteer's owner sees what its enemy paid it.
  if (isPuppeteerEnemy && p != localPlayerIndex_ && manaDisplay_) {
    manaDisplay_->SendSpawnManaValueOnEnemy(p, position, applied, false);
  }
  // The extra mob appears on the other player's side.
  if (canSpawnExtra && spawner_) spawner_->SpawnExtraMobOnOneSide(1 - p);
  // The counterpart of the raised target in PuppeteerSpawnEnemyForOpponent; ordinary mobs do not
  // count towards the boss phase.
  if (isPuppeteerEnemy && isBossPhase.Get()) BossesKilledCheck(p);
}

void BaseGameManager::FastMonsterKilled(int p, float manaGainFactor, platform::Vector3 position) {
  if (!ServerOnly("FastMonsterKilled") || !ValidPlayer(p)) return;
  ServerEnemiesDone[static_cast<size_t>(p)] += 1;
  // Only fast monsters are reported to the quests here.
  if (quests_) quests_->AddFastMonsterKill(p);
  const int gain = KillPay(smallMobKillManaReward, manaGainFactor);
  SpawnStolenManaAmount(p, position, 1 - p, gain, UpdateMana(gain, p, false, false, false, true));
}

void BaseGameManager::MiniBossKilled(int p, bool isTrojanMiniBoss, float manaGainFactor, platform::Vector3 position) {
  if (!ServerOnly("MiniBossKilled") || !ValidPlayer(p)) return;
  ServerEnemiesDone[static_cast<size_t>(p)] += 1;
  const int gain = KillPay(miniBossKillManaReward, manaGainFactor);
  SpawnStolenManaAmount(p, position, 1 - p, gain, UpdateMana(gain, p, false, false, false, true));
  // Does nothing for an ordinary mini boss; for a Trojan one it may end the boss phase, so the
  // mana is paid first.
  TrojanMiniBossKilledCheck(p, isTrojanMiniBoss);
}

// Takes lives for an enemy that got through. The early returns come before the leak is counted, so
// an ignored enemy leaves no trace in ServerLeaks.
void BaseGameManager::EnemyFinished(int p, int healthValue) {
  if (!ServerOnly("EnemyFinished") || !ValidPlayer(p) || PlayerHealths.size() < 2) return;
  if (TestSwitchesActive() &&
      (p == 0 ? testVariables_->userDontLoseLifeEnabled : testVariables_->opponentDontLoseLifeEnabled)) {
    return;
  }
  if (!IsPlaying.Get()) return;
  const size_t i = static_cast<size_t>(p);
  // In the tutorial, player 0 loses nothing more once down to the last life.
  if (options_.isTutorial && p == 0 && PlayerHealths[0] < 2) return;
  ServerLeaks[i] += 1;
  // Held at 0, since DecideLoss tests for exactly 0: one life less a value of 2 gives 0, not -1.
  const int lives = std::max(0, PlayerHealths[i] - healthValue);
  PlayerHealths.Set(i, lives);
  // The decision waits for the late phase of the frame, so leaks on both sides are seen together.
  // A negative hook id means none is pending, which keeps it to one hook even if both players run
  // out.
  if (lives == 0 && lossHook_ < 0)
    lossHook_ = runtime().AddFrameHook(platform::engine::FramePhase::LateFrame, [this] { DecideLoss(); });
}

// Enemies on both paths move in one order within a frame, so "whoever leaked
// first in the frame" would always favour the same side. Both out of lives
// in one frame: a draw on the shared boss stream (no other caller, seeded
// from the match seed) picks the winner, even odds for each side.
void BaseGameManager::DecideLoss() {
  // The hook serves once. Resetting the id lets a later loss register a new one if this call
  // decides nothing.
  runtime().RemoveFrameHook(lossHook_);
  lossHook_ = -1;
  if (finishCalled_ || PlayerHealths.size() < 2) return;
  const bool out0 = PlayerHealths[0] == 0, out1 = PlayerHealths[1] == 0;
  if (!out0 && !out1) return;  // lives came back within the frame
  // With one side out, out1 is the answer: player 0 wins exactly when player 1 is out. With both
  // out, a draw of 0 gives player 0 the win.
  const bool player0Wins = out0 && out1 ? random_.ShuffleBossRandomNext(2) == 0 : out1;
  ClientFinish(player0Wins, false);
}

void BaseGameManager::GainHealth(int p, int healthValue) {
  if (!ValidPlayer(p) || PlayerHealths.size() < 2) return;
  const size_t i = static_cast<size_t>(p);
  // Only a player with 4 lives or fewer gains: at 4, a gain of 1 gives 5 and the next one is
  // ignored.
  if (PlayerHealths[i] <= 4) PlayerHealths.Set(i, PlayerHealths[i] + healthValue);
}

// Sets the starting number of lives whatever the current number is, then tells the clients.
void BaseGameManager::RefillHealth(int p) {
  if (!ValidPlayer(p) || PlayerHealths.size() < 2) return;
  PlayerHealths.Set(static_cast<size_t>(p), START_LIVES);
  RpcRefillHealth(p);
}

// ---------------------------------------------------------------- hero spells

float BaseGameManager::GetDefaultHeroSpellCooldown(int p) const {
  const float c = options_.heroSpellCooldowns[p == 1 ? 1 : 0];
  const float pct = currentModifier_.Value("percentage");
  // The two modifiers mirror each other: a cooldown of 20 with a percentage of 25 becomes 15 under
  // this one and 25 under the slower one.
  if (currentModifier_.Is(ArenaModifierType::SPELL_GENEROSITY)) return c * (100.0f - pct) / 100.0f;
  if (currentModifier_.Is(ArenaModifierType::SLOWER_SPELLS)) return c * (100.0f + pct) / 100.0f;
  return c;
}

void BaseGameManager::StartHeroSpellTimers() {
  // Only the first wave starts the timers; later waves leave them running. In the tutorial the
  // spells are ready at once, without a cooldown.
  if (Wave.Get() != 0) return;
  for (int p = 0; p < 2; ++p) {
    if (options_.isTutorial) {
      heroSpellEnabled_[static_cast<size_t>(p)] = true;
    } else {
      EnableHeroSpell(p, false);
    }
  }
}

// Disabling starts the cooldown, and its completion calls back here with true. The clients are
// told of both changes, along with the default cooldown.
void BaseGameManager::EnableHeroSpell(int p, bool enable) {
  if (!ServerOnly("EnableHeroSpell") || !ValidPlayer(p)) return;
  heroSpellEnabled_[static_cast<size_t>(p)] = enable;
  if (!enable) StartHeroSpellTimer(p, 0);
  RpcEnableHeroSpell(static_cast<uint8_t>(p), enable, GetDefaultHeroSpellCooldown(p));
}

void BaseGameManager::StartHeroSpellTimer(int p, float cooldown) {
  if (!ValidPlayer(p)) return;
  float d = GetDefaultHeroSpellCooldown(p);
  if (options_.isTutorial && p == 0) d = 10;
  // Zero stands for the default cooldown, which is the tutorial's 10 for player 0 or the value
  // adjusted by the modifier.
  if (cooldown == 0) cooldown = d;
  const size_t i = static_cast<size_t>(p);
  // An old timer left running would complete early and enable the spell before the new cooldown is
  // over.
  heroSpellCooldownTweens_[i].Kill();
  heroSpellCooldownTweens_[i] = runtime()
                                    .tweens()
                                    .Value<float>(0.0f, 1.0f, cooldown,
                                                  [this, i](float v) {
                                                    // The tween carries the elapsed share from 0 to 1,
                                                    // not seconds; only the server publishes it.
                                                    if (isServer() && heroSpellTimerValues.size() > i) {
                                                      heroSpellTimerValues.Set(i, v);
                                                    }
                                                  })
                                    .SetEase(platform::tween::Ease::Linear)
                                    .OnComplete([this, p] {
                                      // On a client the timer only drives the display; the
                                      // server's own timer enables the spell.
                                      if (isServer()) EnableHeroSpell(p, true);
                                    });
}

void BaseGameManager::ActivateHeroSpell(int p) {
  if (!ValidPlayer(p)) return;
  if (isServer()) {
    if (heroSpells_) heroSpells_->ActivateHeroSpell(p);
    // Follows the cast and restarts the cooldown through EnableHeroSpell.
    EnableHeroSpell(p, false);
  } else if (heroSpells_) {
    heroSpells_->ClientActivateHeroSpell(p);
  }
}

// Shares of the cooldown already run, in player order, as SetHeroSpellTimersOnReconnection takes
// them.
std::vector<float> BaseGameManager::ServerGetHeroSpellTimerValues() const { return {GetTweenTimer(0), GetTweenTimer(1)}; }

std::vector<float> BaseGameManager::ServerGetHeroSpellCooldowns() const {
  return {GetDefaultHeroSpellCooldown(0), GetDefaultHeroSpellCooldown(1)};
}

void BaseGameManager::SetHeroSpellTimersOnReconnection(const std::vector<float>& timers,
                                                       const std::vector<float>& cooldowns) {
  if (timers.size() < 2 || cooldowns.size() < 2) return;
  for (int p = 0; p < 2; ++p) {
    // Timers arrive by player but are kept by side here, with the local player at 0: for local
    // player 1, entry 1 goes to side 0 and entry 0 to side 1.
    const int side = p == localPlayerIndex_ ? 0 : 1;
    const float share = timers[static_cast<size_t>(p)], cooldown = cooldowns[static_cast<size_t>(p)];
    const size_t s = static_cast<size_t>(side);
    // A reference to the slot, so after StartHeroSpellTimer it names the new tween, which the
    // calls below then adjust.
    auto& tween = heroSpellCooldownTweens_[s];
    tween.Kill();
    // Unusable numbers leave this side without a running timer, and the loop goes on to the other
    // side.
    if (!std::isfinite(share) || !std::isfinite(cooldown) || cooldown <= 0) continue;
    // A spell whose timer has run is ready at once; otherwise it is ready
    // when the rest of its cooldown has run here.
    if (share >= 1) {
      heroSpellEnabled_[s] = true;
      if (screen_) screen_->OnHeroSpellEnabled(side, true, cooldown);
      continue;
    }
    heroSpellEnabled_[s] = false;
    StartHeroSpellTimer(side, cooldown);
    // The share is turned into elapsed time: 0.25 of a cooldown of 40 jumps to 10, leaving 30 to
    // run. A negative share starts from 0.
    tween.Goto(std::max(share, 0.0f) * cooldown, true);
    // The handler set in StartHeroSpellTimer enables the spell only on the server, so the client
    // needs this one to mark it ready and update the screen.
    tween.OnComplete([this, side, s, cooldown] {
      heroSpellEnabled_[s] = true;
      if (screen_) screen_->OnHeroSpellEnabled(side, true, cooldown);
    });
  }
}

float BaseGameManager::GetTweenTimer(int p) const {
  const auto& t = heroSpellCooldownTweens_[p == 1 ? 1 : 0];
  // No running timer reads as fully run, so a ready spell reports 1. A running one reports its
  // share: 5 of 20 gives 0.25. A zero duration also gives 1, which avoids dividing by it.
  if (!t.IsActive()) return 1;
  const float d = t.Duration(false);
  return d > 0 ? t.Elapsed(false) / d : 1;
}

}  // namespace battle::flow
