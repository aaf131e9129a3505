/*
 * Drives the bot through a match with timers. StartBotGameplay reads the decks and starts
 * StartBotLogic, which picks a tutorial, uber, very beginner or general routine. Apart from the
 * tutorial, each routine arms its own next tick, refreshes the cached board values and then runs
 * one deck routine through RunTick. The pause methods work by cancelling and re-arming these
 * timers by name, so the names must match. Emotes hang off the same ticks and game events behind a
 * shared cooldown, and UseHeroSpell decides for each hero when a cast is worth making.
 */
#include "battle/bot/bot_manager.h"

#include <algorithm>
#include <optional>

#include "platform/base/random.h"
#include "platform/engine/runtime.h"
#include "platform/tween/runner.h"

namespace battle::bot {
namespace {

constexpr float FIRST_TICK_DELAY = 0.15f;
// These names are also the timer keys: ScheduleTick compares against them to choose the callback,
// and PauseBotLogic cancels by them.
constexpr const char* TUTORIAL_ROUTINE = "TutorialRoutine";
constexpr const char* UBER_ROUTINE = "UberDifficultyRoutine";
constexpr const char* VERY_BEGINNER_ROUTINE = "VeryBeginnerDifficultyRoutine";
constexpr const char* GENERAL_ROUTINE = "GeneralDifficultyRoutine";


}  // namespace

BotManager::BotManager() {
  using core::UnitName;
  unupgradeableUnitIndexes = {K(UnitName::BABAYAGA),       K(UnitName::SWITCHERO),    K(UnitName::PUPPETEER),
                              K(UnitName::ICE),            K(UnitName::MANA_MAMA),    K(UnitName::GENIE),
                              K(UnitName::ROCKETEER),      K(UnitName::BLACK_WIDOW),  K(UnitName::PRAYING_MANTIS),
                              K(UnitName::HEARTBREAKER),   K(UnitName::JOKER),        K(UnitName::PROPHET),
                              K(UnitName::CLOCK),          K(UnitName::CHAMELEON),    K(UnitName::MENTOR)};
  upgradeableSideAttackerUnitIndexes = {K(UnitName::COBRA),    K(UnitName::CYCLOPS),     K(UnitName::COWBOY),
                                        K(UnitName::BARBARIAN), K(UnitName::WEREWOLF),   K(UnitName::GRIM_RAPPER),
                                        K(UnitName::POSEIDON), K(UnitName::PORCUPINE)};
  // Written as plain numbers rather than through UnitName, so a renumbering of the enum does not
  // carry over to this list.
  TransformableUnitIndexes = {6, 8, 10, 11, 14, 16, 18, 20, 26, 27, 31, 34, 36, 37, 39, 44, 47, 52, 53, 55};
}

// Uses the bot's own generator when one is set and the runtime's shared one otherwise. Sending all
// draws through these two helpers keeps a bot with its own generator repeatable.
int BotManager::RandomInt(int minInclusive, int maxExclusive) {
  return (random_ ? *random_ : runtime().random()).Range(minInclusive, maxExclusive);
}

float BotManager::RandomFloat(float minInclusive, float maxInclusive) {
  return (random_ ? *random_ : runtime().random()).Range(minInclusive, maxInclusive);
}

// Gives an empty list until a board has been attached, so callers can loop or take the size
// without a null check.
const std::vector<Unit*>& BotManager::Units() const {
  static const std::vector<Unit*> kNone;
  return activeUnitList ? *activeUnitList : kNone;
}

// A second call does nothing. A call made before the match is set leaves isBotStarted false, so a
// later call can still start the bot.
void BotManager::StartBotGameplay(bool /*clientBotTest*/) {
  if (isBotStarted || !match_) return;
  isBotStarted = true;
  isCoop = match_->IsCoOpGamePlay();
  activeUnitList = &BotBoard().ActiveUnits();
  opponentActiveUnitList = &OpponentBoard().ActiveUnits();
  opponentHasClock = OpponentHasClockInDeck();
  LearnDeckBuild();
  CreateStrategies();
  // The values 0 to 24 pass, so about 25 bots in 100 send emotes at all.
  isEmoteSendingBot = RandomInt(0, 100) <= 24;
  SetFirstFourUnitsSummonActionTime();
  // Must come last: outside the tutorial it runs the first tick at once, and that tick already
  // needs the learned deck, the emote choice and the opening pace.
  StartBotLogic();
}

// About 75 bots in 100 open with random gaps of 0.5 to 1.5 seconds; the rest use the fixed short
// delay.
void BotManager::SetFirstFourUnitsSummonActionTime() { _isRandomFirstFourSummon = RandomInt(0, 100) > 24; }

float BotManager::GetFirstFourUnitsSummonActionTime() {
  return _isRandomFirstFourSummon ? RandomFloat(0.5f, 1.5f) : FIRST_TICK_DELAY;
}

float BotManager::GetRandomActionTime() { return RandomFloat(1.25f, 2.0f); }

bool BotManager::OpponentHasClockInDeck() const {
  for (const auto& e : match_->BattleDeck(opponentUserIndex))
    if (e.index == K(core::UnitName::CLOCK)) return true;
  return false;
}

void BotManager::LearnDeckBuild() {
  for (const auto& e : match_->BattleDeck(botUserIndex)) deck.Learn(e.index, e.rankLevel);
  selectedHero = match_->BattleHero(botUserIndex).index;
}

// Serves both the first start and the resume after PauseBotLogic. The pause flag is read and
// cleared at once, so it applies to a single resume.
void BotManager::StartBotLogic() {
  const bool resume = isBotPausedAfterBossSpell;
  isBotPausedAfterBossSpell = false;
  if (IsTutorialGameplay) {
    invokeLogicName = TUTORIAL_ROUTINE;
    InvokeRepeating(TUTORIAL_ROUTINE, 0.5f, 0.8f, [this] { TutorialRoutine(); });
    return;
  }
  // The clock keeps running through a pause, so arming it again on resume would risk counting each
  // second twice. The greeting is likewise meant for the real start only.
  if (!resume) {
    InvokeRepeating("TimeCounter", 0, 1, [this] { TimeCounter(); });
    if (isEmoteSendingBot) {
      startEmoteTimer_ = platform::tween::TweenRunner::Current()
                             .DelayedCall(3.5f, [this] { SendGameStartEmote(); })
                             .SetUnscaled()
                             .SetTarget(&gameObject());
    }
  }
  switch (match_->botDifficulty()) {
    case core::BotDifficulty::Uber:
      // The name has to be set before the routine is called, because the routine arms its next
      // tick under it straight away.
      invokeLogicName = UBER_ROUTINE;
      UberDifficultyRoutine();
      break;
    case core::BotDifficulty::VeryBeginner:
      invokeLogicName = VERY_BEGINNER_ROUTINE;
      VeryBeginnerDifficultyRoutine();
      break;
    default:
      invokeLogicName = GENERAL_ROUTINE;
      GeneralDifficultyRoutine();
      break;
  }
}

void BotManager::ScheduleTick(float delay) {
  const std::string name = invokeLogicName;
  if (name == UBER_ROUTINE) Invoke(name, delay, [this] { UberDifficultyRoutine(); });
  else if (name == VERY_BEGINNER_ROUTINE) Invoke(name, delay, [this] { VeryBeginnerDifficultyRoutine(); });
  else Invoke(name, delay, [this] { GeneralDifficultyRoutine(); });
}

// Returns false while the match is not playing, and the callers then stop. The timer is already
// armed by then, so the routine keeps polling and picks up again when play resumes.
bool BotManager::RoutineGeneralAction() {
  // The next tick is armed first, so a tick that does nothing keeps the
  // routine alive.
  ScheduleTick(CheckFirstFourUnitsSummon() ? GetFirstFourUnitsSummonActionTime() : GetRandomActionTime());
  if (!match_->IsPlaying()) return false;
  // Counts ticks made during play, whether or not the bot summoned in them.
  ++summonAmountForFirstFourUnits;
  CalculateGameValues();
  return true;
}

void BotManager::GeneralDifficultyRoutine() {
  if (!RoutineGeneralAction()) return;
  // Being targeted costs the bot one decision. The flag is cleared here, and since the next tick
  // is already armed, the bot acts again after the usual delay.
  if (_botUnitTargeted) {
    _botUnitTargeted = false;
    return;
  }
  RunTick(GeneralDispatch(deck, match_->FirstPlayerTrophy(), isCoop));
}

void BotManager::UberDifficultyRoutine() {
  if (!RoutineGeneralAction()) return;
  if (_botUnitTargeted) {
    _botUnitTargeted = false;
    return;
  }
  RunTick(UberDispatch(deck));
}

void BotManager::VeryBeginnerDifficultyRoutine() {
  if (!RoutineGeneralAction()) return;
  if (_botUnitTargeted) {
    _botUnitTargeted = false;
    return;
  }
  RunTick(DeckRoutine::DecideVeryBeginnerNextMove);
}

// Records the largest number of actions made in one tick. If the count goes from 41 to 43 the tick
// scored 2, which replaces a previous best of 1.
void BotManager::RunTick(DeckRoutine routine) {
  const int64_t before = match_->ActionCount();
  RunDeckRoutine(routine);
  ++decisionTicks;
  mostActionsInTick = std::max(mostActionsInTick, match_->ActionCount() - before);
}

// Also works from inside a deck routine: the next tick was armed before the routine ran, and this
// cancels it. The bot then stays idle until StartBotLogic fires.
void BotManager::PauseBotLogic(float duration) {
  if (!invokeLogicName.empty()) CancelInvoke(invokeLogicName);
  // A second pause before the resume moves the one pending resume instead of
  // adding a second decision chain.
  CancelInvoke("StartBotLogic");
  isBotPausedAfterBossSpell = true;
  Invoke("StartBotLogic", duration, [this] { StartBotLogic(); });
}

// Blocks summoning only; decision ticks go on. The old timer is cancelled first so that a later
// pause counts in full: 3 seconds asked for at second 10 and again at second 12 end at 15, not at
// 13.
void BotManager::PauseBotSummonLogic(float duration) {
  CancelInvoke("ResumeBotSummonLogic");
  canSummon = false;
  Invoke("ResumeBotSummonLogic", duration, [this] { ResumeBotSummonLogic(); });
}

void BotManager::TimeCounter() {
  timeSinceGameStart += 1;
  // SendEmote sets the timer to 0. Ten calls bring it to 10 and the eleventh lifts the cooldown,
  // so at one call per second the bot is quiet for roughly 11 seconds.
  if (emoteTimer > 9) isEmoteInCooldown = false;
  else ++emoteTimer;
}

// Makes one scripted summon per call while the flag is up. When the list is used up the flag
// drops, and later calls of the repeating timer return at once.
void BotManager::TutorialRoutine() {
  if (!isBotReadyToSummon) return;
  if (BotFirstFourSummonCount < static_cast<int>(BotTutorialUnitSummonIndexes.size())) {
    match_->SummonTutoUpdate(botUserIndex, 0, BotTutorialUnitSummonIndexes[static_cast<size_t>(BotFirstFourSummonCount)]);
    ++BotFirstFourSummonCount;
  } else {
    isBotReadyToSummon = false;
  }
}

// Refreshes what the deck routines read, so it must run before each decision. The lists are
// fetched again before the loop, and the pair and highest attack searches come last.
void BotManager::CalculateGameValues() {
  MyEnemyCount = match_->EnemyCount(botUserIndex);
  OpponentEnemyCount = match_->EnemyCount(opponentUserIndex);
  totalUnitDPS = 0;
  activeUnitList = &BotBoard().ActiveUnits();
  currentBossIndex = match_->currentBossIndex();
  // The flag is set even if the helper's dice decide against sending, so crossing 12 enemies gives
  // one chance, not one per tick.
  if (MyEnemyCount > 12 && !isEnemyCountEmoteSent) {
    SendMyEnemyCountEmote();
    isEnemyCountEmoteSent = true;
  }
  if (OpponentEnemyCount > 12 && !isOpponentEnemyCountEmoteSent) {
    SendOpponentEnemyCountEmote();
    isOpponentEnemyCountEmoteSent = true;
  }
  opponentActiveUnitList = &OpponentBoard().ActiveUnits();
  currentDamageUnitCount = 0;
  currentDamageSupportCount = 0;
  for (Unit* u : Units()) {
    if (IsUnitTypeDamage(*u)) {
      totalUnitDPS += GetUnitDPS(*u);
      ++currentDamageUnitCount;
    } else {
      ++currentDamageSupportCount;
    }
  }
  GetUnitPairs();
  FindHighestAttackUnit();
}

// ---- emotes ----

void BotManager::SendEmote(int emojiIndex, bool bypassCooldown) {
  if (!isEmoteSendingBot) return;
  if (match_->IsEmoteShown(botUserIndex)) return;
  if (!bypassCooldown && isEmoteInCooldown) return;
  match_->SendBotEmoji(emojiIndex);
  isEmoteInCooldown = true;
  emoteTimer = 0;
}

void BotManager::SendRandomEmoteWithType(core::EmoteType type, bool bypassCooldown) {
  if (IsTutorialGameplay || match_->IsEmoteShown(botUserIndex)) return;
  const std::vector<int>* list = nullptr;
  switch (type) {
    case core::EmoteType::Happy: list = &HappyEmotes; break;
    case core::EmoteType::Sad: list = &SadEmotes; break;
    case core::EmoteType::Angry: list = &AngryEmotes; break;
    case core::EmoteType::Hyped: list = &HypedEmotes; break;
    case core::EmoteType::Surprised: list = &SurprisedEmotes; break;
    case core::EmoteType::Tilter: list = &TilterEmotes; break;
    default: return;
  }
  // The index runs from 0 to size - 1, so the chosen list must hold at least one emote.
  SendEmote((*list)[static_cast<size_t>(RandomInt(0, static_cast<int>(list->size())))], bypassCooldown);
}

// Sends in about one game out of four, split evenly between the fixed emote and a Hyped one. Both
// numbers are drawn before the first is tested, so these draws use up two random values either
// way.
void BotManager::SendGameStartEmote() {
  const int a = RandomInt(0, 4);
  const int b = RandomInt(0, 2);
  if (a != 0) return;
  if (b != 0) SendEmote(-1, true);
  else SendRandomEmoteWithType(core::EmoteType::Hyped, true);
}

void BotManager::SendHeroSpellUsedEmote() {
  if (RandomInt(0, 2) != 0) SendRandomEmoteWithType(core::EmoteType::Hyped, false);
}

// Half the calls stay silent. Of the rest, two in three ask for a Tilter emote and one in three
// for the text emote, which gives 1/3 and 1/6 of all calls.
void BotManager::SendOpponentLostLifeEmote() {
  const int a = RandomInt(0, 2);
  const int b = RandomInt(0, 3);
  if (a == 0) return;
  if (b != 0) SendRandomEmoteWithType(core::EmoteType::Tilter, false);
  else SendEmote(-5, false);
}

void BotManager::SendLostLifeEmote() {
  const int a = RandomInt(0, 2);
  const int b = RandomInt(0, 3);
  if (a == 0) return;
  if (b != 0) SendRandomEmoteWithType(core::EmoteType::Sad, false);
  else SendEmote(-6, false);
}

void BotManager::SendOffensiveUnitDodgedEmote() {
  const int a = RandomInt(0, 2);
  const int b = RandomInt(0, 3);
  if (a == 0) return;
  if (b != 0) SendRandomEmoteWithType(core::EmoteType::Tilter, false);
  else SendEmote(-3, false);
}

// Each side has its own flag, set before sending, so only the first crossing per side can trigger
// an emote.
void BotManager::EnemyPassedThreeQuarter(bool onOwnPath) {
  if (onOwnPath) {
    if (isMyMobsPassedThreeQuarter) return;
    isMyMobsPassedThreeQuarter = true;
    SendRandomEmoteWithType(core::EmoteType::Sad, false);
  } else {
    if (isOpponentMobsPassedThreeQuarter) return;
    isOpponentMobsPassedThreeQuarter = true;
    SendRandomEmoteWithType(core::EmoteType::Tilter, false);
  }
}

namespace {

// The answer to an opponent's emote: a typed emote (first) or a text emote
// (second); none for emotes the bot does not answer.
struct EmoteAnswer {
  core::EmoteType typed;
  int text;
};

// Returning nullopt for unlisted emotes lets the caller drop them before it schedules a timer.
std::optional<EmoteAnswer> AnswerFor(int emote) {
  using core::EmoteType;
  switch (emote) {
    case -1: return EmoteAnswer{EmoteType::Hyped, -4};
    case -2: return EmoteAnswer{EmoteType::Happy, -5};
    case -3: return EmoteAnswer{EmoteType::Surprised, -4};
    case -5: return EmoteAnswer{EmoteType::Tilter, -2};
    case -6: return EmoteAnswer{EmoteType::Sad, -6};
    case 2: case 17: case 19: case 21: return EmoteAnswer{EmoteType::Happy, -4};
    case 3: case 10: case 14: case 4: case 13: case 20: return EmoteAnswer{EmoteType::Tilter, -3};
    case 5: case 12: return EmoteAnswer{EmoteType::Hyped, -2};
    case 6: case 7: case 8: case 9: case 22: return EmoteAnswer{EmoteType::Sad, -6};
    case 11: case 15: case 16: case 18: return EmoteAnswer{EmoteType::Angry, -6};
    default: return std::nullopt;
  }
}

}  // namespace

// Replies to about one known emote in four, using the typed answer three times out of four. For
// emote -1 that means a Hyped emote, or text -4 in the remaining case.
void BotManager::AnswerOpponentEmote(int opponentEmoteIndex) {
  const int a = RandomInt(0, 4);
  const int b = RandomInt(0, 4);
  if (a != 0) return;
  const std::optional<EmoteAnswer> answer = AnswerFor(opponentEmoteIndex);
  if (!answer) return;
  const bool typed = b != 0;
  // Scheduled even for a bot that will not send it; the send applies the
  // usual rules when the timer fires.
  platform::tween::TweenRunner::Current()
      .DelayedCall(3.5f,
                   [this, typed, answer = *answer] {
                     // The answer was copied into the callback because the local one is gone when
                     // the timer fires.
                     if (typed) SendRandomEmoteWithType(answer.typed, false);
                     else SendEmote(answer.text, false);
                   })
      .SetUnscaled()
      .SetTarget(&gameObject());
}

void BotManager::SendOffensiveUnitUsedEmote() {
  const int a = RandomInt(0, 2);
  const int b = RandomInt(0, 3);
  if (a != 1) return;
  if (b != 0) SendRandomEmoteWithType(core::EmoteType::Tilter, false);
  else SendEmote(-6, false);
}

void BotManager::SendMyEnemyCountEmote() {
  const int a = RandomInt(0, 2);
  const int b = RandomInt(0, 3);
  if (a != 1) return;
  if (b != 0) SendRandomEmoteWithType(core::EmoteType::Sad, false);
  else SendEmote(-6, false);
}

void BotManager::SendOpponentEnemyCountEmote() {
  if (RandomInt(0, 2) == 1) SendRandomEmoteWithType(core::EmoteType::Happy, false);
}

// Unlike the enemy count emotes, a lost roll leaves the flag down, so the next pattern gets
// another try. Once the roll is won the flag is set, even if the cooldown swallowed the emote.
void BotManager::SendPatternFoundEmote() {
  if (isPatternFoundEmoteSent) return;
  if (RandomInt(0, 2) != 1) return;
  SendRandomEmoteWithType(core::EmoteType::Surprised, false);
  isPatternFoundEmoteSent = true;
}

// ---- hero spell ----

bool BotManager::HeroCast() {
  // Always returns true, so conditions must stand to the left of the call in an && chain; the cast
  // then happens only when they hold.
  match_->BotHeroSpell(botUserIndex);
  if (selectedHero == static_cast<int>(core::HeroName::MONKEY_KING)) SendOpponentLostLifeEmote();
  else SendHeroSpellUsedEmote();
  return true;
}

// True means the tick is used up, either by a cast or, for SUMMONER, by a merge that makes room
// first. False lets the caller try its next step.
bool BotManager::UseHeroSpell() {
  using core::HeroName;
  using core::UnitName;
  if (!match_->IsHeroSpellEnabled(botUserIndex)) return false;
  const bool bossPhase = match_->IsBossPhase();
  // Combines the live boss phase with the boss index cached by CalculateGameValues, so the tick's
  // refresh has to come first.
  const bool bossStands = bossPhase && !isBossKilled && currentBossIndex != 6;
  const bool full = BotBoard().IsBoardFull();
  switch (static_cast<HeroName>(selectedHero)) {
    case HeroName::FREEZER:
      return false;
    case HeroName::SUMMONER: {
      const int dwarves = FindUnitCountForUnit(K(UnitName::SEVEN_DWARVES));
      const int blackjackSum = FindMergeRankForUnit(K(UnitName::BLACKJACK));
      // On a crowded board merging comes before casting, and the deck's key units are left out of
      // the merge. With 14 units, 5 of them dwarves, the bot merges something else, or casts if no
      // merge is found and a slot is free.
      if (static_cast<int>(Units().size()) >= 13) {
        if (deck.isSevendwarfesInDeck && dwarves <= 6) {
          if (MergeStep(FindMergeablesExceptGivenList({K(UnitName::SEVEN_DWARVES)}))) return true;
          if (!full) return HeroCast();
        }
        if (!deck.isSevendwarfesInDeck && !deck.isBlackjackInDeck) {
          if (MergeStep(FindMergeablesExceptGivenList({K(UnitName::CYBORC), K(UnitName::PALADIN),
                                                       K(UnitName::GNOMIES)})))
            return true;
          if (!full) return HeroCast();
        }
        if (deck.isBlackjackInDeck && blackjackSum <= 20) {
          if (MergeStep(FindMergeablesExceptGivenList({K(UnitName::BLACKJACK)}))) return true;
          if (!full) return HeroCast();
        }
      }
      // Final limits for boards of any size: 7 dwarves, or a Blackjack sum of 21 in a deck without
      // dwarves, stop the cast. A full board stops it too.
      if (deck.isSevendwarfesInDeck && dwarves > 6) return false;
      if (!deck.isSevendwarfesInDeck && deck.isBlackjackInDeck && blackjackSum > 20) return false;
      if (full) return false;
      return HeroCast();
    }
    case HeroName::MONKEY_KING:
      return (bossStands || CheckBotEnemyCompletionPercentage(0.45f)) && HeroCast();
    case HeroName::ROBIN_HOOD:
      return !bossPhase && HeroCast();
    case HeroName::MEDUSA:
      // The progress test counts only outside the boss phase; during it, only a standing boss
      // justifies the cast.
      return (bossStands || (!bossPhase && CheckBotEnemyCompletionPercentage(0.85f))) && HeroCast();
    case HeroName::SIREN:
      return (MyEnemyCount > 6 || (bossPhase && !isBossKilled)) && HeroCast();
    case HeroName::ARCANGEL:
      // The first cast needs no enemy progress; each later one has to pass the 0.5 check.
      if (arcangelUsageCount == 0 || CheckBotEnemyCompletionPercentage(0.5f)) {
        ++arcangelUsageCount;
        return HeroCast();
      }
      return false;
    case HeroName::FREYA:
      // Both must hold: enemies far along the path and no more than 3 health left.
      return CheckBotEnemyCompletionPercentage(0.7f) && match_->PlayerHealth(botUserIndex) <= 3 && HeroCast();
    case HeroName::MRMISILLE:
      return !OpponentBoard().IsBoardEmpty() && HeroCast();
  }
  return false;
}

}  // namespace battle::bot
