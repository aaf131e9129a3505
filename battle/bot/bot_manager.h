// BotManager: the computer opponent. A rule-based player of one board that
// runs where the match is decided. It starts at the first wave, ticks on a
// timed routine whose pace is the same at every difficulty, reads both decks
// once, chooses a deck routine each tick (the general move when the deck has
// none of its own) and acts only through the match's bot operations, at most
// one board action per tick. Its own random choices come from the engine's
// general random source, never from the match's seeded streams.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/bot/bot_match_port.h"
#include "core/enums.h"
#include "platform/base/random.h"
#include "platform/engine/behaviour.h"
#include "platform/tween/tween.h"

namespace battle::bot {

using units::Unit;

// The deck flags: one per unit kind the bot's rules care about, plus the
// awakened forms (card level above 2).
struct DeckFlags {
  bool isCobraInDeck = false, isIceInDeck = false, isGnomiesInDeck = false, isManapoolInDeck = false,
       isVoodooWitchInDeck = false, isRageInDeck = false, isPomPomInDeck = false, isHearthBreakerInDeck = false,
       isCyclopsInDeck = false, isScaryCrowInDeck = false, isMentorInDeck = false, isAwakenedMentorInDeck = false,
       isCyborcInDeck = false, isClockInDeck = false, isNinjaInDeck = false, isGenieInDeck = false,
       isChefInDeck = false, isMantisInDeck = false, isCactivistInDeck = false, isRangerInDeck = false,
       isPaladinInDeck = false, isDracoolaInDeck = false, isManaMamaInDeck = false, isPlagueDentistDeck = false,
       isNurseInDeck = false, isGrimRapperInDeck = false, isManiacInDeck = false, isPuppeteerInDeck = false,
       isChameleonInDeck = false, isJokerInDeck = false, isRocketeerInDeck = false, isBoxerInDeck = false,
       isSevendwarfesInDeck = false, isAwakenedSevenDwarfesInDeck = false, isBlizzardInDeck = false,
       isAwakenedBlizzardInDeck = false, isPoseidonInDeck = false, isGraveDiggerInDeck = false,
       isBlackWidowInDeck = false, isSeerInDeck = false, isCowGirlInDeck = false, isBabayagaInDeck = false,
       isSwitcherooInDeck = false, isPirateInDeck = false, isTransformerInDeck = false,
       isBonebreakerInDeck = false, isPeaceMakerInDeck = false, isBlackjackInDeck = false,
       isRankedOfficerInDeck = false, isNukeDukeInDeck = false;

  // Sets the flag of one card (nothing for a kind without a flag).
  void Learn(int kind, int rankLevel);
};

// The deck routines a tick can run.
enum class DeckRoutine {
  GeneralBotMove,
  DecideVeryBeginnerNextMove,
  DecidePeaceMakerSevenDwarfesMove,
  DecideSevenDwarfesMove,
  DecidePeaceMakerCyborcMove,
  DecideSwitcherooCyborcMoves,
  DecideCyborcMoves,
  DecideRageMove,
  DecideGnomiesMove,
  DecideSeerMove,
  DecidePaladinMove,
  DecidePeaceMakerSwitcherooMove,
  DecideLowArenaPeacemakerJokerMove,
  DecideChefMove,
  DecideNinjaCoopMove,
  DecideBlackJackMove,
  DecideUberSevenDwarfesMove,
  DecideAwakenedUberSevenMentorMoves,
  DecideAwakenedUberSevenDwarfesMove,
  DecideAwakenedUberMentorCyborcMoves,
  DecideUberCyborcMoves,
  DecideUberRageMove,
  DecideUberGnomiesMove,
  DecideUberSeerMove,
  DecideAwakenedUberMentorPaladinMove,
  DecideUberPaladinMove,
  DecideUberDisruptersMove,
  DecideUberBabayagaMove,
  DecideAwakenedUberBlizzardMove,
};
const char* DeckRoutineName(DeckRoutine routine);

// The deck routine of the general difficulty for these flags, the first
// player's trophies and the match kind; and of the uber difficulty.
DeckRoutine GeneralDispatch(const DeckFlags& flags, int firstPlayerTrophy, bool isCoop);
DeckRoutine UberDispatch(const DeckFlags& flags);

// The abstract base of the bot's strategy objects.
class BotStrategy {
 public:
  virtual ~BotStrategy() = default;
  // True when it asked for a move.
  virtual bool ApplyStrategy() = 0;
};

class BotManager : public platform::engine::Behaviour {
 public:
  // The bot plays player 1 against player 0 in every match; constants, so
  // matches on several threads share nothing.
  static constexpr int botUserIndex = 1;
  static constexpr int opponentUserIndex = 0;
  static constexpr int FULL_BOARD = 15;

  BotManager();

  // The match the bot plays; must be set before the start.
  void SetMatch(BotMatchPort* match) { match_ = match; }
  // The bot's own random source in place of the Runtime's general one (null:
  // the general one); two bots seeded alike then decide alike.
  void SetRandom(platform::SeededRandom* random) { random_ = random; }
  BotMatchPort* match() const { return match_; }

  // ---- called by the match ----
  // Starts the bot once per match; later calls do nothing.
  void StartBotGameplay(bool clientBotTest);
  // Stops the decision routine for `duration` seconds; the clock goes on.
  void PauseBotLogic(float duration);
  // The next playing tick makes no move.
  void BotUnitTargeted() { _botUnitTargeted = true; }

  // ---- driver ----
  void StartBotLogic();
  void TutorialRoutine();
  void VeryBeginnerDifficultyRoutine();
  void GeneralDifficultyRoutine();
  void UberDifficultyRoutine();
  bool RoutineGeneralAction();
  bool CheckFirstFourUnitsSummon() const { return summonAmountForFirstFourUnits < 3; }
  float GetFirstFourUnitsSummonActionTime();
  float GetRandomActionTime();
  void SetFirstFourUnitsSummonActionTime();
  void TimeCounter();
  void PauseBotSummonLogic(float duration);
  void ResumeBotSummonLogic() { canSummon = true; }
  void CalculateGameValues();
  bool OpponentHasClockInDeck() const;
  void LearnDeckBuild();
  // The strategy objects the deck calls for: the debuff counter always,
  // the clock counter against a Clock deck, the Chameleon, Joker, Pom Pom
  // Demon and Black Widow ones with their kinds.
  void CreateStrategies();
  // The debuff counter's merges of a sleeping unit and of a hacked unit with
  // their twins (no routine of the bot asks for them).
  bool CounterSleepingUnit();
  bool CounterHackedUnit();

  // ---- dispatch ----
  // Runs the routine (first, while a boss phase has just ended, a merge of
  // the pairs collected then).
  bool RunDeckRoutine(DeckRoutine routine);
  // One decision tick's move: the routine, counted.
  void RunTick(DeckRoutine routine);
  bool GeneralBotMove();
  // Deck routines.
  bool DecideSevenDwarfesMove();
  bool RegularSevenDwarfMergeActions(int sevenDwarfesCount);
  bool DecideRageMove();
  bool RageFirstWaveLogic();
  bool PlagueLogic();
  bool DecideVeryBeginnerNextMove();
  bool DecideSeerMove();
  bool DecidePaladinMove();
  bool PaladinMergeLogics();
  bool DecideBlackJackMove();
  bool BlackjackMergeLogic(int maxMergeLevel);
  bool DecideGnomiesMove();
  bool DecidePeaceMakerSevenDwarfesMove();
  bool DecideCyborcMoves();
  bool DecideSwitcherooCyborcMoves();
  bool DecidePeaceMakerCyborcMove();
  bool DecidePeaceMakerSwitcherooMove();
  bool DecideLowArenaPeacemakerJokerMove();
  bool DecideChefMove();
  bool DecideNinjaCoopMove();
  // The Maniac deck's routine; no dispatch row selects it.
  bool DecideArenaTwoManiacMove();
  // Uber routines.
  bool DecideUberSevenDwarfesMove();
  bool DecideAwakenedUberSevenMentorMoves();
  bool DecideAwakenedUberSevenDwarfesMove();
  bool AwakenedSevenDwarfMergeLogic(int sevenDwarfesCount, int enragedSevenDwarfesCount);
  bool DecideAwakenedUberMentorCyborcMoves();
  bool DecideUberCyborcMoves();
  bool DecideUberRageMove();
  bool DecideUberGnomiesMove();
  bool DecideUberSeerMove();
  bool DecideUberPaladinMove();
  bool DecideAwakenedUberMentorPaladinMove();
  bool DecideUberDisruptersMove();
  bool DecideUberBabayagaMove();
  bool DecideAwakenedUberBlizzardMove();
  // Powers `kind` up once its count passes a (power-up level at most 1), b
  // (at most 2) and c (any level).
  bool PowerUpLadderTry(int kind, int a, int b, int c);

  // ---- board analysis: counts and sums ----
  int FindUnitCountForUnit(int kind) const;
  int FindUnitCountForUnit(int kind, int level) const;
  int FindUnitCountWithMoreThanGiven(int kind, int level) const { return FindUnitCountForUnit(kind, level); }
  int FindUnitCountWithRank(int kind, int level) const;
  int FindMergeRankForUnit(int kind) const;
  int FindSpecificUnitMergeLevelCount(int kind) const { return FindMergeRankForUnit(kind); }
  int FindHighestRankOfUnit(int kind) const;
  int FindUpgradeCountForUnit(int kind) const;
  int GetColumnSpecificUnitCount(const Unit& unit, int kind) const;
  int GetRowSpecificUnitCount(const Unit& unit, int kind) const;
  void GetUnitPairs();
  float GetUnitDPS(const Unit& unit) const;
  bool IsUnitTypeDamage(const Unit& unit) const;

  // ---- board analysis: single units ----
  Unit* FindSpecificUnitWithMergeLevel(int kind, int level, bool debuffed) const;
  Unit* FindSpecificUnitWithAnyLevel(int kind, const std::vector<Unit*>& list) const;
  std::vector<Unit*> FindSpecificUnitsWithMergeLevel(int kind, int level, const std::vector<Unit*>& list) const;
  Unit* FindUnitExceptGiven(int excludedKind, const Unit& u, const std::vector<Unit*>& list) const;
  Unit* FindTransformableUnit(const Unit& u) const;
  Unit* FindNurseUnbuffedUnit(int level, int kind) const;
  Unit* FindAnyUnitWithAttackType(int level);
  bool CheckIfCloseNeighboursHaveSpecificUnit(const Unit& unit, int kind) const;
  void FindHighestAttackUnit();
  void FindHighestAttackUnitWithMergeLevel(int level, bool nurse);
  void FindLowestAttackUnit();
  void FindLowestAttackUnitWithMergeLevel(int level);

  // ---- board analysis: pair finders ----
  bool FindMergeableGiven(int kind, int maxLevel);
  bool FindMergeableGivenDebuffed(int kind, int maxLevel);
  bool FindMergeableGivenLowest(int kind);
  bool FindMergeableExceptNeighbourGiven(int kind, int neighbourKind);
  bool FindMergeableUnitsWithGivenRank(const std::vector<Unit*>& list, int kind, int level);
  bool FindMergeablesWithGivenRank(const std::vector<Unit*>& list, int level);
  bool FindMergeableWithGivenRankExceptGiven(int kind, int level);
  bool FindMergeablesExceptGiven(int kind);
  bool FindMergeablesExceptGivenList(const std::vector<int>& kinds);
  bool GetRandomMergeables();
  bool GetLowestAttackMergeables();
  bool FindMentorForMergeRandom();
  bool FindMentorMergeablesForHighestDPSUnit();
  bool FindNurseMergeablesForHighestDPSUnit();

  // ---- board analysis: conditions ----
  bool CheckBotEnemyCompletionPercentage(float limit) const;
  bool CheckOpponentEnemyCompletionPercentage(float limit) const;
  bool CheckBotEnemyCompletion() const;
  bool CheckIfBotHasXLessMergeCount(int difference) const;
  bool CheckBotHasEqualMergeCount() const;
  bool CheckUnitOnBotBoard(int kind) const;
  bool CheckUnitOnOpponentBoard(int kind) const;
  bool CheckIfClockMergeNeeded() const;
  bool CheckIfHasEnoughManaToXSummon() const;
  bool isInFirstWave() const { return timeSinceGameStart < 140; }
  // The ToxicSwamp arena with fewer than 15 units: some finders find nothing.
  bool ToxicSwampRule() const;

  // The only board action of the analysis: merges the staged pair; true when
  // the match took the merge.
  bool TryUnitMerge();

  // ---- merge tactics ----
  bool TryUnitToUnitMerge(int draggedKind, int targetKind);
  bool TryUnitToUnitMergeExceptGiven(int draggedKind, int excludedKind);
  bool TryUnitToUnitMergeWithMergeLevelRule(int draggedKind, int targetKind, int levelBound, bool debuffed);
  // A dragged-kind unit below the level bound onto the Cyborc of its level
  // that is best given up.
  bool TryUnitToUnitMergeWithMergeLevelRule(int draggedKind, int levelBound);
  bool TryTransformerMergeExceptGiven(int excludedKind);
  bool TryTransformerMergeTransformables();
  bool ChameleonForMergeRandomExcept(const std::vector<int>& kinds);
  bool TryNurseBuffUnit(int kind);
  bool TryMergeGivenHackedUnit(int kind);
  bool TryMergeHackedUnit();
  bool TryNurseMerge();
  bool TrySupportMerge(bool jokerOverride, bool chameleonOverride);
  bool TryMergeExcessiveSupporters(bool includeJoker, bool includeChameleon);
  bool TryMergeOnlyRankOne();
  // Stages a switcheroo pair: with Cyborcs and at most 9 enemies one that
  // holds no Cyborc line open, else any.
  bool SwitcherooPairForDeck();
  bool TryClockMerge();
  bool NoDamageUnitStartMerge();
  bool PomPomStrategyWithoutSwitch();
  bool TrySideKickAction();

  // ---- power-ups ----
  bool TryUpgradeSpecificUnit(int kind);
  bool TryUpgradeSpecificUnitTillRank(int kind, int levelBound);
  bool UpgradeIfMoreThanRankTwo();
  bool TryUpgradeHighestAttack();
  bool TryUpgradeClumpedUnitWithValue(int countBound);
  bool TryUpgradeSideAttackers();
  bool UpgradeLogicForRegularUnit(int mergeLevelSum, int powerUpLevel, int kind);
  bool ForceSummonTillUnitCount(int unitCount);

  // ---- per-deck calculations ----
  bool DraculaCalculations();
  bool NinjaCalculations();
  bool PoseidonCalculations();
  bool NukeDukeCalculations();
  bool RankedOfficerCalculations();
  bool HearthBreakerCalculations();
  bool UberHearthBreakerCalculations();
  bool UberVoodooWitchCalculations();
  bool BabayagaCalculations();
  bool BlizzardCalculations();
  bool RocketeerCalculations();
  bool PuppeteerCalculations();
  bool SeerAsSideKickCalculations();
  bool SumoCounter();

  // ---- gnome clusters ----
  // Units keyed by tower index, in insertion order.
  using UnitMap = std::vector<Unit*>;
  struct GnomeLogicStruct {
    Unit* GnomeUnit = nullptr;
    int NeighbourGnomeCount = 0;  // neighbours that are gnomes of its merge level
  };
  // Rebuilds the clusters, then tries a switcheroo swap towards the strongest.
  bool GnomeLogicTry();
  void ClearCaches();
  void CollectGnomeClusters();
  void CollectNeighbouringGnomesRecursive(Unit& gnome, UnitMap& cluster);
  void CollectNeighbouringSwitcheerosToBiggestCluster();
  void CollectIsolatedSwitcheeros();
  // The first cluster of the highest (lowest) merge-level sum; null without one.
  const UnitMap* GetStrongestCluster() const;
  const UnitMap* GetWeakestCluster() const;
  bool TryUseNeighbouringSwitcheero();
  bool TryUseIsolatedSwitcheero();
  bool TryUseSwitcheero();
  void FindLowestNeighbourGnomeInClusters();
  // Stages the adjacent equal gnome pair that costs the fewest connections.
  bool TryGnomeMergeable();
  UnitMap _collectedGnomes, _collectedSwitcheroos, _neighbouringSwitcheeros, _isolatedSwitcheeros;
  std::vector<UnitMap> _gnomeClusters;
  std::vector<GnomeLogicStruct> _lowestNeighbourGnomes;

  // ---- Cyborc lines: a full row or column of Cyborcs buffs them ----
  struct CyborcLogicStruct {
    Unit* CyborcUnit = nullptr;
    int RowCyborcCount = 0;     // Cyborcs in its row, itself included (5: complete)
    int ColumnCyborcCount = 0;  // in its column (3: complete)
    int MergeLevel = 0;
  };
  bool CyborcLogicTry();
  bool FindPosibbleCyborcColumnBuff();
  bool FindPosibbleCyborcRowBuff();
  bool FindPossibleCyborcPatternBuff();
  // With `dragged`, a Cyborc that pair was refused with is passed over.
  Unit* FindWorstCyborcUnitWithMergeLevel(int level, const Unit* dragged = nullptr) const;
  Unit* FindWorstCyborcUnitWithMergeLevelForPattern(int level) const;
  bool FindSwitcherooForCyborcSwap(int level);
  bool IsSpecificUnitWithMergeLevelExists(int kind, int level) const;
  void FindBuffedCyborcs();
  // Appends a record of each Cyborc, in board order, to CyborcList.
  void RecordCyborcs();
  bool FindUnbuffedCyborcsToMerge();
  bool FindUnbuffedBuffedCyborcsToMerge();
  Unit* FindLowestDPSCyborcWithMergeLevel(int level) const;
  void FindSwitcheeroMergeableForCyborc();
  bool CyborcMergeLogics();
  // Whether the Cyborc stands in a complete row (column) of Cyborcs.
  bool IsRowBuffed(const Unit& cyborc) const;
  bool IsColumnBuffed(const Unit& cyborc) const;
  std::vector<CyborcLogicStruct> CyborcList;
  std::vector<Unit*> CyborcsToNotSwap, patternedCyborcs, BuffedCyborcs;
  Unit* maxNeighbouredCyborc = nullptr;
  Unit* NotSpecialSwitcherooUnit = nullptr;
  int cyborcColumnCount = 0, cyborcRowCount = 0;

  // ---- PeaceMaker and Chef ----
  struct PeaceMakerLogicStruct {
    Unit* PeaceMakerUnit = nullptr;
    int PMNeighboursCount = 0;
    std::vector<Unit*> PMNeighbours;
    int HighestMergeLevelPMNeighbour = 0;
    int MergeLevel = 0;
  };
  void FillPeaceMakerData();
  bool TryPMSwitcherooSwap();
  bool TryTransformerPMLogic();
  bool TryPeaceMakerMerge();
  bool TryChefMerge();
  std::vector<PeaceMakerLogicStruct> PeaceMakerList;
  std::vector<Unit*> unbuffedPeacemakerList;
  int activatedPMMergeLevel = 0, activatedPMCount = 0;
  Unit* worstPeaceMaker = nullptr;

  // ---- repositioning and after-boss merges ----
  bool CheckForRepositionLogics();
  bool TryRepositionToCorners();
  bool RepositionRanger();
  // Started by the match when a boss phase ends: five seconds later it
  // collects the pairs below the highest level of the bot's Ninjas (else
  // Cyclopes) and keeps them for five more seconds.
  void CheckForUnitMergesAfterBossKill();
  bool TryMergeAfterBoss();
  std::vector<Unit*> switcherooChangeList, afterBossMergeList;

  // ---- hero spell and emotes ----
  bool UseHeroSpell();
  void SendEmote(int emojiIndex, bool bypassCooldown);
  void SendRandomEmoteWithType(core::EmoteType type, bool bypassCooldown);
  void SendGameStartEmote();
  void SendHeroSpellUsedEmote();
  void SendOpponentLostLifeEmote();
  // The bot lost lives and has some left.
  void SendLostLifeEmote();
  // The bot dodged a targeted attack of the opponent.
  void SendOffensiveUnitDodgedEmote();
  // An enemy passed three quarters of a path: the first time on each side, a
  // sad emote for the bot's own path, a taunt for the opponent's.
  void EnemyPassedThreeQuarter(bool onOwnPath);
  void SendTextEmote(int selectedEmoteIndex) { SendEmote(selectedEmoteIndex, false); }
  // One time in four, answers the opponent's emote 3.5 s later (unscaled
  // time), cooldown respected; some emotes get no answer.
  void AnswerOpponentEmote(int opponentEmoteIndex);
  void SendOffensiveUnitUsedEmote();
  void SendMyEnemyCountEmote();
  void SendOpponentEnemyCountEmote();
  void SendPatternFoundEmote();
  void SetNukeDukeBombAvailable() { isNukeDukeBombAvailable = true; }
  void SetIsJustFoundSevenDwarfes() { isSevenDwarfesJustFound = false; }

  // ---- start and tutorial ----
  bool isBotStarted = false;
  bool IsTutorialGameplay = false;
  bool isBotReadyToSummon = false;
  int BotFirstFourSummonCount = 0;
  std::array<int, 6> BotTutorialUnitSummonIndexes{0, 1, 3, 0, 2, 1};

  // ---- timing and control ----
  std::string invokeLogicName;
  int summonAmountForFirstFourUnits = 0;
  bool _isRandomFirstFourSummon = false;
  bool isBotPausedAfterBossSpell = false;
  bool canSummon = true;
  bool _botUnitTargeted = false;
  float timeSinceGameStart = 0;
  int emoteTimer = 0;
  bool isEmoteInCooldown = true;
  bool isCoop = false;

  // ---- game values ----
  int MyEnemyCount = 0, OpponentEnemyCount = 0;
  // The boards' own lists, taken again at every tick.
  const std::vector<Unit*>* activeUnitList = nullptr;
  const std::vector<Unit*>* opponentActiveUnitList = nullptr;
  float totalUnitDPS = 0;
  int currentDamageUnitCount = 0, currentDamageSupportCount = 0;
  int currentBossIndex = 0;
  // Kind to count, in the order first met (board slot order).
  std::vector<std::pair<int, int>> unitPairs;
  Unit* HighestAttackUnit = nullptr;

  // ---- deck knowledge ----
  DeckFlags deck;
  int selectedHero = 0;
  bool opponentHasClock = false;

  // ---- flags set by the match ----
  bool bossSpellUsed = false, isBossKilled = false, isBossJustKilled = false, isMobsPassedHalfway = false,
       isOpponentMobsPassedThreeQuarter = false, isMyMobsPassedThreeQuarter = false,
       isEnemySevenDwarfBuffed = false;

  // ---- deck-routine memory ----
  bool isSevenDwarfesJustFound = false, isSevenDwarfsRearreanged = true, isReadyToChangeLogic = false,
       _rageForceSummon = false, isCyborcFoundEmoteSent = false;
  float lastSevenDwarfEnemyPos = 0;
  int arcangelUsageCount = 0;

  // ---- emotes ----
  bool isEmoteSendingBot = false, isEnemyCountEmoteSent = false, isOpponentEnemyCountEmoteSent = false,
       isPatternFoundEmoteSent = false;
  std::vector<int> HappyEmotes{7, 8, 4, 6, 9, 22}, SadEmotes{17, 19, 21}, AngryEmotes{3, 10, 14, 2, 21},
      HypedEmotes{2, 5, 12}, SurprisedEmotes{4, 20, 13}, TilterEmotes{8, 11, 18, 16, 15, 22};

  // ---- strategies (created at the start by their deck rules) ----
  class DebuffCounterStrategy;
  class JokerStrategy;
  class ChameleonStrategy;
  class PomPomDemonStrategy;
  class ClockCounterStrategy;
  class BlackWidowStrategy;
  // Not created by the bot (bot_gnomies_strategy.h).
  class GnomiesStrategy;
  std::unique_ptr<BotStrategy> _debuffCounterStrategy, _clockCounterStrategy, _jokerStrategy, _chameleonStrategy,
      _pomPomDemonStrategy, _blackWidowStrategy;
  int clockDebuffThreshold = 3;

  // ---- tactics' working state ----
  std::vector<Unit*> MergeUnitList;
  Unit* HighestAttackUnitWithMergeLevel = nullptr;
  Unit* LowestAttackUnitWithMergeLevel = nullptr;
  Unit* LowestAttackUnit = nullptr;
  int clockDodgeMergeCount = 0;
  // Kind-and-level key to unit, in insertion order.
  std::vector<std::pair<int, Unit*>> mergePariDictionary;
  bool isNukeDukeBombAvailable = true;

  // ---- fixed kind lists ----
  std::vector<int> unupgradeableUnitIndexes, upgradeableSideAttackerUnitIndexes;
  std::array<int, 20> TransformableUnitIndexes{};

  // The routine the last playing tick ran (for diagnostics and tests).
  std::optional<DeckRoutine> lastRoutine;
  // Decision ticks that ran a routine, and the most board actions the match
  // took in one of them (the soak checks it stays at most 1).
  int64_t decisionTicks = 0;
  int64_t mostActionsInTick = 0;

 private:
  const std::vector<Unit*>& Units() const;
  units::Board& BotBoard() const { return match_->BoardOf(botUserIndex); }
  units::Board& OpponentBoard() const { return match_->BoardOf(opponentUserIndex); }
  bool Debuffed(const Unit& u) const { return match_->HasChameleonBuff(u); }
  static bool Hacked(const Unit& u) { return u.IsHacked && !u.isJustTargeted; }
  static bool Mergeable(const Unit& a, const Unit& b) {
    return &a != &b && a.Index() == b.Index() && a.MergeLevel() == b.MergeLevel() && a.MergeLevel() <= 5;
  }
  void Stage(Unit& dragged, Unit& target) {
    MergeUnitList.push_back(&dragged);
    MergeUnitList.push_back(&target);
  }
  // The first mergeable pair (earlier unit dragged) whose kind passes `accept`.
  template <class Accept>
  bool StageFirstPair(Accept accept);
  bool MergeStep(bool staged) { return staged && TryUnitMerge(); }
  // The tries the deck routines share; each answers whether it acted.
  bool DebuffCounterTry();
  bool HackedMergeTry();
  bool ClockMergeTry();
  bool OntoTry(int draggedKind, int targetKind);  // a dragged-kind unit onto a target-kind unit
  bool TransformerTry(int exceptKind);
  bool NurseTry(int kind);
  bool HeroTry() { return UseHeroSpell(); }
  bool Full() const { return BotBoard().IsBoardFull(); }
  int BoardCount() const { return static_cast<int>(Units().size()); }
  bool MergeExcept(int kind) { return MergeStep(FindMergeablesExceptGiven(kind)); }
  bool MergeExcept(const std::vector<int>& kinds) { return MergeStep(FindMergeablesExceptGivenList(kinds)); }
  bool MergeGiven(int kind) { return MergeStep(FindMergeableGiven(kind, 5)); }
  // Number of the bot's units of `kind` in their enraged state.
  int EnragedCount(int kind) const;
  // The side-kind step: with at least `count` of `kind`, power it up while
  // its power-up level is at most 1, then merge two of it.
  bool SideKindTry(int kind, int count);
  // The first-time pattern emote of a Cyborc deck.
  void CyborcFoundEmote();
  // Stages a pair and merges it at once (true when the match took it).
  bool StageAndMerge(Unit& dragged, Unit& target);
  // The slot of a unit on the bot's board.
  const units::GridSlot& SlotOf(const Unit& u) const { return BotBoard().GetGridSlot(u); }
  bool HasPeaceMakerNeighbour(const Unit& u) const;
  // PeaceMaker power-ups by the activated merge-level total: to level 2
  // past `above`, further past `stronger` (at least, with `atLeast`).
  bool PeaceMakerPowerUpTry(int above, int stronger, bool atLeast);
  // The PeaceMaker routines' gate: a result ends the routine (true: acted
  // or stopped); none goes on with the partner kind's steps.
  std::optional<bool> PeaceMakerGate(bool fullBoardMergesOthers, int partnerKind);
  // The Paladin routines' step by completion (a random bound in [0.3, 0.4]).
  bool PaladinCompletionSteps(int calmPaladins);
  // UpgradeLogicForRegularUnit with the kind's merge-level sum and level.
  bool RegularPowerUpTry(int kind);
  // The uber Cyborc routines' board-size steps (true: summoned and stopped).
  bool UberCyborcBoardSteps(int cyborcs);
  // The uber Paladin routines' boss-phase merge step.
  bool UberPaladinBossStep(int paladins);
  bool SummonTry();
  // Powers `kind` up towards `rank` when the bot has one and its power-up
  // level is at most `maxPowerUp`.
  bool PowerUpTillTry(int kind, int maxPowerUp, int rank);
  // Every merge the bot makes goes through here: true when the match took it.
  // A refused pair is remembered and not tried again while both units stay
  // as they were (same kind, level and state), so a rule that turns a pair
  // down does not stall the bot on it tick after tick.
  bool AttemptMerge(Unit& dragged, Unit& target);
  // A move a tactic decided on, asked of the match: false without asking
  // when that pair was refused before and neither unit has changed (the
  // tactic then looks further); true once asked, taken or not.
  bool AskMerge(Unit& dragged, Unit& target);
  bool WasRefused(const Unit& dragged, const Unit& target) const;
  int DeckSlotOfKind(int kind) const;
  int RandomInt(int minInclusive, int maxExclusive);
  float RandomFloat(float minInclusive, float maxInclusive);
  void ScheduleTick(float delay);
  bool HeroCast();
  static bool Contains(const UnitMap& map, const Unit& u);
  static void AddTo(UnitMap& map, Unit& u);

  struct UnitLook {
    int kind = -1, level = 0;
    bool active = false, sleeping = false, paused = false, hacked = false;
    bool operator==(const UnitLook&) const = default;
  };
  static UnitLook LookOf(const Unit& u) {
    return {u.Index(), u.MergeLevel(), u.IsActive(), u.IsSleeping || u.IsSwitcheroSleeping, u.IsAnimatorPaused,
            u.IsHacked};
  }
  struct RefusedMerge {
    const Unit* dragged;
    const Unit* target;
    UnitLook draggedLook, targetLook;
  };
  std::vector<RefusedMerge> refusedMerges_;

  BotMatchPort* match_ = nullptr;
  platform::SeededRandom* random_ = nullptr;
  platform::tween::Tween startEmoteTimer_;
};

}  // namespace battle::bot
