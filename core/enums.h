// The closed enumerations shared across subsystems. Values are stored in
// player data, sent in match messages and backend bodies and used as indexes,
// so every value is fixed (gaps included). Each enum has a text form, its
// member name, for analytics pages, log lines and data files.
//
// Conversions: static_cast converts to and from the integer without checks;
// the helpers at the end check against the members and, for text or numbers
// that come from data, fall back to a given value with a logged warning.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace core {

template <class E>
struct EnumEntry {
  E value;
  std::string_view name;
};

// Member table of an enum; specialised for every enum below.
template <class E>
struct EnumText;

#define MTD_CORE_ENUM_TEXT(E)                                 \
  template <>                                                 \
  struct EnumText<E> {                                        \
    static constexpr std::string_view kTypeName = #E;         \
    static std::span<const EnumEntry<E>> Entries();           \
  };

// The environment a build runs in: selects endpoints, product names and identifiers.
enum class KZEnvironment : int32_t {
  PRODUCTION = 0, STAGING = 1, DEVELOPMENT = 2, TEST = 3, SERVER_TEST = 4,
};
MTD_CORE_ENUM_TEXT(KZEnvironment)

// Which kind of match a match server (or the local host) runs.
enum class LocalServerGameType : int32_t {
  OnlinePvp = 0, ServerBotPvp = 1, OnlineCoop = 2, ServerBotCoop = 3, LocalBotPvp = 4,
  LocalBotCoop = 5,
};
MTD_CORE_ENUM_TEXT(LocalServerGameType)

// Rule variant of a match.
enum class GameModes : int32_t {
  Normal = 0, DoubleMana = 1, SuddenDeath = 2, MonsterRush = 3,
};
MTD_CORE_ENUM_TEXT(GameModes)

// Phase of a running match.
enum class GameState : int32_t {
  None = 0, Paused = 1, Starting = 2, Playing = 3, Ending = 4,
};
MTD_CORE_ENUM_TEXT(GameState)

// Transport of the match connection.
enum class ClientTransportProtocol : int32_t {
  KCP = 0, TCP = 1, WEB_SOCKET = 2,
};
MTD_CORE_ENUM_TEXT(ClientTransportProtocol)

// Transport choice of the client; the test mode lets the remote configuration pick it.
enum class ClientMatchConnectionMode : int32_t {
  AB_TEST_MODE = -1, KCP = 0, TCP = 1, WEB_SOCKET = 2,
};
MTD_CORE_ENUM_TEXT(ClientMatchConnectionMode)

// Where the client is, as the social service sees it.
enum class ClientPages : int32_t {
  MAIN_MENU = 0, FRIEND_LIST = 1, MATCH = 2,
};
MTD_CORE_ENUM_TEXT(ClientPages)

// The local player or the opponent.
enum class IsUser : int32_t {
  User = 0, Opponent = 1,
};
MTD_CORE_ENUM_TEXT(IsUser)

// Which event deck is in use.
enum class DeckEventType : int32_t {
  NotSelected = 0, Challenge = 1, RandomKravo = 2,
};
MTD_CORE_ENUM_TEXT(DeckEventType)

// How the next summoned unit is chosen.
enum class NextUnitCategory : int32_t {
  Random = 0, NextUnit = 1,
};
MTD_CORE_ENUM_TEXT(NextUnitCategory)

// Sign-in provider of an account.
enum class LoginProvider : int32_t {
  Anonymous = 0, Facebook = 1, Apple = 2, Google = 3,
};
MTD_CORE_ENUM_TEXT(LoginProvider)

// Language of the shown texts; no member has the value 0.
enum class SelectedLanguage : int32_t {
  English = 1, French = 2, German = 3, Italian = 4, Portuguese = 5, Spanish = 6, Turkish = 7,
};
MTD_CORE_ENUM_TEXT(SelectedLanguage)

// The page reported with analytics events.
enum class CurrentPage : int32_t {
  Login = 0, Tutorial = 1, MainMenu = 2, Pvp = 3, Coop = 4, BotPvp = 5, BotCoop = 6,
  ConvertedPvp = 7, ConvertedCoop = 8, Shop = 9, Deck = 10, UnitInfo = 11, HeroInfo = 12,
  TrophyRoad = 13, SeasonPass = 14, SeasonPassPremiumBanner = 15, Popup = 16, GameModeEvents = 17,
  Social = 18,
};
MTD_CORE_ENUM_TEXT(CurrentPage)

// Severity of a diagnostic record.
enum class EventLogLevel : int32_t {
  Info = 0, Warning = 1, Important = 2, Fatal = 3,
};
MTD_CORE_ENUM_TEXT(EventLogLevel)

// Kind of a diagnostic record.
enum class EventLogType : int32_t {
  None = 0, Warning = 1, Error = 2, Crash = 3,
};
MTD_CORE_ENUM_TEXT(EventLogType)

// Unit kind. Sets of kinds travel as 64-bit masks whose bit n is the kind n; None (155) never has a bit.
enum class UnitName : int32_t {
  FIRE_DRAGON = 0, ARCHER = 1, COBRA = 2, BOLT = 3, ICE = 4, GNOMIES = 5, MANA_POOL = 6,
  PORCUPINE = 7, VOODOOWITCH = 8, RAGE = 9, POM_POM_DEMON = 10, HEARTBREAKER = 11, CYCLOPS = 12,
  SCARY_CROW = 13, MENTOR = 14, CYBORC = 15, CLOCK = 16, NINJA = 17, GENIE = 18, CHEF = 19,
  PRAYING_MANTIS = 20, CACTIVIST = 21, FEAR = 22, RANGER = 23, PALADIN = 24, WILLY_WONKY = 25,
  DRACOOLA = 26, MANA_MAMA = 27, PLAGUEDENTIST = 28, BARBARIAN = 29, PROPHET = 30, NURSE = 31,
  GRIM_RAPPER = 32, MANIAC = 33, PUPPETEER = 34, SPEED_RACER = 35, CHAMELEON = 36, JOKER = 37,
  TRIPLE_SEVEN = 38, ROCKETEER = 39, BOXER = 40, WEREWOLF = 41, SEVEN_DWARVES = 42, CHARIOT = 43,
  BLIZZARD = 44, POSEIDON = 45, GRAVE_DIGGER = 46, BLACK_WIDOW = 47, TOXIN = 48, SEER = 49,
  COWBOY = 50, HYPNOTIZER = 51, BABAYAGA = 52, SWITCHERO = 53, PIRATE = 54, TRANSFORMER = 55,
  BONE_BREAKER = 56, PEACEMAKER = 57, BLACKJACK = 58, BOUNTY_HUNTER = 59, TOTEM = 60, ROBOT = 61,
  RANKED_OFFICER = 62, NUKE_DUKE = 63, None = 155,
};
MTD_CORE_ENUM_TEXT(UnitName)
// A kind's number, as units, decks and boards hold it.
constexpr int K(UnitName n) { return static_cast<int>(n); }

// Hero kind.
enum class HeroName : int32_t {
  FREEZER = 0, SUMMONER = 1, MONKEY_KING = 2, ROBIN_HOOD = 3, MEDUSA = 4, SIREN = 5, ARCANGEL = 6,
  FREYA = 7, MRMISILLE = 8,
};
MTD_CORE_ENUM_TEXT(HeroName)

// Boss kind.
enum class BossName : int32_t {
  RocketLauncher = 0, Sumo = 1, Magician = 2, TrojanUnicorn = 3, SwitchWitch = 4,
  SleepingBeauty = 5, Ghost = 6, CoopFinalBoss = 7, PuppeteerBoss = 8,
};
MTD_CORE_ENUM_TEXT(BossName)

// Arena of the trophy road.
enum class Arenas : int32_t {
  MagicForest = 0, PirateBeach = 1, SnowyPeaks = 2, LavaPit = 3, ToxicSwamp = 4, OceanFloor = 5,
  CandyTown = 6, CrystalMine = 7, RoyalCastle = 8, Graveyard = 9, SkyRise = 10, League = 11,
};
MTD_CORE_ENUM_TEXT(Arenas)

// Card rarity.
enum class Rarity : int32_t {
  Common = 0, Rare = 1, Epic = 2, Legendary = 3,
};
MTD_CORE_ENUM_TEXT(Rarity)

// Card-level offset of each rarity.
enum class RarityLevel : int32_t {
  Common = 0, Rare = 2, Epic = 4, Legendary = 6,
};
MTD_CORE_ENUM_TEXT(RarityLevel)

// Role of a unit kind.
enum class UnitType : int32_t {
  Damage = 0, Merge = 1, Trap = 2, Income = 3, Debuff = 4, Buff = 5,
};
MTD_CORE_ENUM_TEXT(UnitType)

// Drawn size of a unit kind.
enum class UnitSize : int32_t {
  Small = 0, MidSmall = 1, Mid = 2, Tall = 3,
};
MTD_CORE_ENUM_TEXT(UnitSize)

// Damage element.
enum class Element : int32_t {
  None = 0, Fire = 1, Electric = 2, Ice = 3, Poison = 4, Physical = 5,
};
MTD_CORE_ENUM_TEXT(Element)

// Kind of enemy.
enum class EnemyType : int32_t {
  Mob = 0, MiniBoss = 1, Boss = 2,
};
MTD_CORE_ENUM_TEXT(EnemyType)

// Kind of enemy waiting in a spawn queue.
enum class QueuedEnemyType : int32_t {
  Mob = 0, PuppeteerMob = 1, NecromancerMob = 2, MiniBoss = 3, FastMonster = 4,
};
MTD_CORE_ENUM_TEXT(QueuedEnemyType)

// Spell a boss casts.
enum class BossAbility : int32_t {
  None = 0, Shuffle = 1, Freeze = 2, BlackHole = 3, Multiply = 4, Error404 = 5, Combine = 6,
  Fast = 7, Slow = 8,
};
MTD_CORE_ENUM_TEXT(BossAbility)

// Battle emote.
enum class EmoteType : int32_t {
  Happy = 0, Sad = 1, Angry = 2, Hyped = 3, Surprised = 4, Tilter = 5,
};
MTD_CORE_ENUM_TEXT(EmoteType)

// Kind of a reward object; 13 names nothing.
enum class GenericRewardType : int32_t {
  Gold = 0, Gem = 1, Chest = 2, Unit = 3, Hero = 4, Card = 5, Emoji = 6, Token = 7,
  PickOneOfTwo = 8, Grind = 9, PickedUnit = 10, PickedHero = 11, ZeroToHeroPoints = 12,
  Avatar = 14, SpinToken = 15, CannonBall = 16, ThematicLiveOpsSoftCurrency = 17,
  ThematicLiveOpsHardCurrency = 18, ThematicEventPassToken = 19, ThematicEventCollectionCard = 20,
};
MTD_CORE_ENUM_TEXT(GenericRewardType)

// Kind of a trophy-road reward.
enum class TrophyRewardType : int32_t {
  Gold = 0, Gem = 1, Chest = 2, Unit = 3, Hero = 4, Card = 5, PickOneOfTwo = 8, ArenaUnlock = -1,
};
MTD_CORE_ENUM_TEXT(TrophyRewardType)

// Kind of a daily login reward.
enum class DailyLoginRewardType : int32_t {
  Gold = 0, Gem = 1, Unit = 2, Hero = 3, Chest = 4, Emoji = 5,
};
MTD_CORE_ENUM_TEXT(DailyLoginRewardType)

// Chest kind; 12 names nothing.
enum class ChestName : int32_t {
  Wooden = 0, Silver = 1, Gold = 2, Iron = 3, Diamond = 4, Legendary = 5, OneAd = 6, AdMega = 7,
  Victory = 8, Support = 9, Epic = 10, Tutorial = 11, TierOne = 13, TierTwo = 14, Coop = 15,
  TierFour = 16, BigChest = 17, HeroChest = 18, LargeChest = 19, MegaChest = 20,
  ColossalChest = 21, QuestAd = 22,
};
MTD_CORE_ENUM_TEXT(ChestName)

// Quest kind; 49 to 52 name nothing.
enum class QuestTypes : int32_t {
  Kill = 0, PlayWithHero = 1, PlayWithUnit = 2, PlayGameMode = 3, WinPvP = 4, CoOpWave = 5,
  SpendMana = 6, UpgradeCard = 7, UseHeroSpell = 8, ReachMergeLevel = 9, CompleteDailyQuest = 10,
  PowerUpLevel = 11, SummonUnit = 12, DealDamage = 13, MergeUnits = 14, OpenChest = 15,
  GainExp = 16, GainGold = 17, MergeFive = 18, StayOnline = 19, OpenSpecificChest = 20,
  EarnGoldFromMatches = 21, MergeLevelMatch = 22, PlayWithTarget = 23, PlayWithType = 24,
  PlayWithRarity = 25, PlayWithOnly = 26, CoopWaveMultiple = 27, DailyDealClaim = 28,
  UseEmoji = 29, WinStreak = 30, PlayEvent = 31, ObtainCard = 32, ObtainUnit = 33,
  HaveUnitOnLevel = 34, HaveHeroOnLevel = 35, UpgradeUnitsToLevel = 36, UpgradeHeroesToLevel = 37,
  WatchAd = 38, FreeShopClaim = 39, SingleWaveReachedThirty = 40, ChestSpeedUp = 41,
  DailyLogin = 42, EarnTrophy = 43, WinInSpecialChallenges = 44, SpendManaInSingleMatch = 45,
  SpendGold = 46, HaveManaOneBattle = 47, PowerUpUnits = 48, SpendGem = 53,
  CompleteXTierKravoPass = 54, KillWithFaction = 55, CoopWaveWithFaction = 56,
  UseUnitsOfFactionWithMergeLevel = 57, PowerUpUnitsFromFaction = 58, PlayMatch = 59,
  ObtainCardFromFaction = 60, CompleteEventCollection = 61, SpinEventRoulette = 62,
  CompleteCollection = 63, CompleteQuests = 64, ObtainHero = 65,
};
MTD_CORE_ENUM_TEXT(QuestTypes)

// Extra per-unit statistic of a match.
enum class UnitHeroExtraValue : int32_t {
  FirstValue = 0, SecondValue = 1, MobKill = 2, SmallMobKill = 3, MinibossKill = 4, BossKill = 5,
};
MTD_CORE_ENUM_TEXT(UnitHeroExtraValue)

// What blocked a unit or an enemy.
enum class BlockSource : int32_t {
  NOT_DEFINED = 0, CACTIVIST = 1, MEDUSA = 2, PIRATE = 3, BLIZZARD = 4,
};
MTD_CORE_ENUM_TEXT(BlockSource)

// Remote-configuration test group.
enum class ABCategory : int32_t {
  A = 0, B = 1, C = 2, D = 3, E = 4, F = 5, G = 6, H = 7,
};
MTD_CORE_ENUM_TEXT(ABCategory)

// Remote-configuration test section.
enum class ABTestSection : int32_t {
  NOTHING = 0, CHEST_READY = 1, DAILY_DEALS = 2, SPECIAL_OFFERS = 3, QUEST_REFRESH = 4,
  LOGIN_REWARD = 5, ZERO_TO_HERO = 6, EVENTS = 7,
};
MTD_CORE_ENUM_TEXT(ABTestSection)

// Remote-configuration test field.
enum class ABTestField : int32_t {
  NOTHING = 0, PUSH_NOTIFICATION = 1, PROMOTION_VALUE = 2,
};
MTD_CORE_ENUM_TEXT(ABTestField)

// Attack kind of a unit.
enum class ActionType : int32_t {
  None = 0, Splash = 1, Chain = 2, Poison = 3, Ice = 4, Single = 5, Connection = 6,
  Proportional = 7, RampUp = 8, GenerateMana = 9, Rage = 10, Trap = 11, Orbiter = 12,
  NinjaAttack = 13, Overload = 14, Sniper = 15, Kamikaze = 16, Fear = 17, Plague = 18, Maniac = 19,
  FastOrFurious = 20, InstaKillAttack = 21, ManaLeechAttack = 22, Barbarian = 23, Puppeteer = 24,
  Shotgun = 25, Dwarves = 26, WereWolf = 27, RollingStone = 28, CustomsOfficer = 29,
  WillyWonky = 30, OddOne = 31, Execution = 32, BlackHole = 33, Archer = 34, Stun = 35,
  IncreaseDamageTaken = 36, BabaYagaAttack = 37, Hermit = 38, Transformer = 39, VoodooWitch = 40,
  Totem = 41, BountyHunter = 42, Robot = 43, Blackjack = 44, RankedOfficer = 45, DukeNuke = 46,
};
MTD_CORE_ENUM_TEXT(ActionType)

// Which animation drives a unit's attack.
enum class AnimationType : int32_t {
  Attack = 0, Idle = 1, Both = 2,
};
MTD_CORE_ENUM_TEXT(AnimationType)

// Effect a hit applies.
enum class HitEffect : int32_t {
  None = 0, Slow = 1, Poison = 2, InstaKill = 3, Stun = 4, Silence = 5, Assassin = 6,
  MergeWithChance = 7, HeroCooldownReduce = 8, Fear = 9, GenerateMana = 10, GrowthEffect = 11,
  ProcWithChance = 12, Magnet = 13, Toxin = 14, SlowOpponent = 15, SwitcheroEffect = 16,
  HackEffect = 17,
};
MTD_CORE_ENUM_TEXT(HitEffect)

// Buff on a unit.
enum class BuffEffect : int32_t {
  None = 0, BandOfBrothersBuff = 1, DamageBuff = 2, SpeedBuff = 3, ProtectionBuff = 4,
  SpeedAndDamageBuff = 5, CheerleaderBuff = 6, ChameleonBuff = 7, ClockBuff = 8, MentorBuff = 9,
};
MTD_CORE_ENUM_TEXT(BuffEffect)

// Which slots an aura reaches.
enum class AuraPositioning : int32_t {
  None = 0, Self = 1, Adjacent = 2, Horizontal = 3, Vertical = 4, HorizontalAndVertical = 5,
  BoardWide = 6, BandOfBrothersAura = 7, Rowcol = 8, Protector = 9, PrayingMantis = 10,
};
MTD_CORE_ENUM_TEXT(AuraPositioning)

// How a unit picks its target.
enum class Targeting : int32_t {
  None = 0, First = 1, Strongest = 2, Closest = 3, Random = 4, Not_Poisoned = 5,
  Not_Frozen_First = 6, Mana_Steal = 7, Not_Poisoned_Random = 8, Mana_Steal_Random = 9,
  Lowest_Stun_Stack = 10, Not_Increased_Damage_Taken_First = 11, Not_Infected = 12,
};
MTD_CORE_ENUM_TEXT(Targeting)

// Kind of a board change sent to clients (one byte on the wire).
enum class UnitAction : uint8_t {
  NONE = 0, SUMMON = 1, MERGE = 2, MENTOR_MERGE = 3, CHAMELEON_MERGE = 4, FORCE_MERGE = 5,
  SHUFFLE = 6, BABAYAGA_SHUFFLE = 7, MERGE_LEVEL_CHANGE = 8, SWITCH_POSITION = 9,
  CHEF_DESTROY = 10, TRANSFORMER_MERGE = 11, TRANSFORMER_AWAKEN_MERGE = 12, EGG_GROWTH = 13,
};
MTD_CORE_ENUM_TEXT(UnitAction)

// Buff a Nurse gives (one byte on the wire).
enum class NurseBuffType : uint8_t {
  NONE = 0, ATTACK_SPEED = 1, DAMAGE = 2, BOTH = 3,
};
MTD_CORE_ENUM_TEXT(NurseBuffType)

// Buff a Cyborc has (one byte on the wire).
enum class CyborcBuffType : uint8_t {
  NONE = 0, ATTACK_SPEED = 1, DAMAGE = 2, BOTH = 3,
};
MTD_CORE_ENUM_TEXT(CyborcBuffType)

// Buff on a board slot; 10 names nothing.
enum class SlotBuffTypes : int32_t {
  SPEED_BUFF = 0, SPEED_DEBUFF = 1, DAMAGE_BUFF = 2, MANA_GIVING = 3, ATTACK_BLOCKING = 4,
  STUNNING = 5, MANA_BLOCKING = 6, ARC_ANGEL_BUFF = 7, DAMAGE_DEBUFF = 8, HACK_DEBUFF = 9,
  ONESHOT = 11,
};
MTD_CORE_ENUM_TEXT(SlotBuffTypes)

// Faction skill.
enum class FactionSkillType : int32_t {
  Routine = 0, Cashback = 1, Evolution = 2, ManaWealth = 3, SpeedUp = 4, ManaGift = 5,
  FastFeet = 6, CriticalFavor = 7,
};
MTD_CORE_ENUM_TEXT(FactionSkillType)

// Bot strength.
enum class BotDifficulty : int32_t {
  VeryBeginner = -2, Easy = -1, Beginner = 0, Normal = 1, Hard = 2, Regular = 3, Veteran = 4,
  HardBeginner = 5, Uber = 6,
};
MTD_CORE_ENUM_TEXT(BotDifficulty)

// Bot decision.
enum class BotActionType : int32_t {
  Summon = 0, SummonTillBoardisFull = 1, SupportMerge = 2, SupportMergeAfterHalfway = 3,
  DecideUpgradeOrSummon = 4, DamageMerge = 5, HeroSpell = 6, Upgrade = 7,
};
MTD_CORE_ENUM_TEXT(BotActionType)

// Condition a bot decision waits for.
enum class BotConditions : int32_t {
  MobsPassedHalfway = 0, LowOnLife = 1, None = 2,
};
MTD_CORE_ENUM_TEXT(BotConditions)

// Trophy gain class of a bot match (one byte on the wire).
enum class BotMatchTrophyGainType : uint8_t {
  STRONG_OPPONENT = 0, REGULAR_OPPONENT = 1, WEAK_OPPONENT = 2,
};
MTD_CORE_ENUM_TEXT(BotMatchTrophyGainType)

namespace detail {
void WarnEnumFallback(std::string_view typeName, std::string_view input, std::string_view fallback);
}  // namespace detail

// The member name of a value, or nothing for a value that names no member.
template <class E>
std::optional<std::string_view> TryEnumToText(E value) {
  for (const auto& entry : EnumText<E>::Entries())
    if (entry.value == value) return entry.name;
  return std::nullopt;
}

// The member name, or the decimal number for a value that names no member.
template <class E>
std::string EnumToText(E value) {
  if (auto name = TryEnumToText(value)) return std::string(*name);
  return std::to_string(static_cast<int64_t>(value));
}

template <class E>
bool IsEnumDefined(E value) {
  return TryEnumToText(value).has_value();
}

// The member of that exact (case-sensitive) name, or nothing.
template <class E>
std::optional<E> TryEnumFromText(std::string_view text) {
  for (const auto& entry : EnumText<E>::Entries())
    if (entry.name == text) return entry.value;
  return std::nullopt;
}

// The member of that name; any other text gives `fallback` and a warning.
template <class E>
E EnumFromText(std::string_view text, E fallback) {
  if (auto value = TryEnumFromText<E>(text)) return *value;
  detail::WarnEnumFallback(EnumText<E>::kTypeName, text, EnumToText(fallback));
  return fallback;
}

// The member of that number; a number that names no member gives `fallback`
// and a warning. For numbers that come from the backend or data files.
template <class E>
E EnumFromInt(int64_t number, E fallback) {
  for (const auto& entry : EnumText<E>::Entries())
    if (static_cast<int64_t>(entry.value) == number) return entry.value;
  detail::WarnEnumFallback(EnumText<E>::kTypeName, std::to_string(number), EnumToText(fallback));
  return fallback;
}

// Bit of a unit kind in a 64-bit kind mask; None (155) and other values
// outside 0..63 have no bit.
constexpr uint64_t UnitMaskBit(UnitName unit) {
  auto v = static_cast<int32_t>(unit);
  return (v >= 0 && v < 64) ? (uint64_t{1} << v) : 0;
}

}  // namespace core
