/*
 * Holds the text form of the game's enums: for each enum type, one constant table that pairs every
 * listed enumerator with its name as text. A macro turns each list into the Entries function of
 * that enum's EnumText, and code that converts between value and text can walk the returned span
 * without knowing the enum. The tables are built at compile time and never change, so they can be
 * read from any thread without a lock. Apart from them there is one logging helper, for reporting
 * that a text matched no member and a fallback is used in its place.
 */
#include "core/enums.h"

#include "platform/base/log.h"

namespace core {

namespace detail {
// Only reports; it neither picks the fallback nor returns it, so the caller must have settled on
// the replacement and passes its name. All three arguments are plain text, which lets a single
// ordinary function serve every enum type instead of one copy for each. The views are read during
// the call and not kept here, so they need to stay valid only until it returns. Each call logs one
// line, with no check for repeats: the same unknown text converted in a loop is reported each
// time.
void WarnEnumFallback(std::string_view typeName, std::string_view input, std::string_view fallback) {
  // For typeName "Rarity", input "Mythic" and fallback "Common" the message reads: Rarity:
  // 'Mythic' names no member, using Common. The quotes make an empty input, or one with stray
  // spaces, visible in the log.
  platform::log::Warn("{}: '{}' names no member, using {}", typeName, input, fallback);
}
}  // namespace detail

// Defines Entries for one enum. There is no template<> in front because EnumText<E> must already
// be declared as an explicit specialisation, so a new enum needs that declaration too. The list is
// variadic because the preprocessor splits arguments at commas even inside braces; __VA_ARGS__
// puts them back. The array is static, so the returned span stays valid after the call, and its
// length follows from the list, which must not be empty. Do not put a line comment inside the
// macro: the backslashes join the lines, and it would swallow the rest.
#define MTD_CORE_ENUM_TABLE(E, ...)                                   \
  std::span<const EnumEntry<E>> EnumText<E>::Entries() {              \
    static constexpr EnumEntry<E> kEntries[] = {__VA_ARGS__};         \
    return kEntries;                                                  \
  }

// In this table and those below, each entry is the enumerator followed by its exact spelling, and
// the span has one element per entry, five here. The compiler rejects an entry for an enumerator
// that does not exist, but not a missing entry, a repeated one or a misspelt text, so adding or
// renaming a member means editing its table by hand. Tables are separate per type, so a text may
// recur: "Legendary" stands in Rarity, RarityLevel and ChestName. Entries carry their value
// explicitly, so a position in the list is not the enum's number; UnitName, for one, lists None
// last.
MTD_CORE_ENUM_TABLE(KZEnvironment,
    {KZEnvironment::PRODUCTION, "PRODUCTION"}, {KZEnvironment::STAGING, "STAGING"},
    {KZEnvironment::DEVELOPMENT, "DEVELOPMENT"}, {KZEnvironment::TEST, "TEST"},
    {KZEnvironment::SERVER_TEST, "SERVER_TEST"})

MTD_CORE_ENUM_TABLE(LocalServerGameType,
    {LocalServerGameType::OnlinePvp, "OnlinePvp"},
    {LocalServerGameType::ServerBotPvp, "ServerBotPvp"},
    {LocalServerGameType::OnlineCoop, "OnlineCoop"},
    {LocalServerGameType::ServerBotCoop, "ServerBotCoop"},
    {LocalServerGameType::LocalBotPvp, "LocalBotPvp"},
    {LocalServerGameType::LocalBotCoop, "LocalBotCoop"})

MTD_CORE_ENUM_TABLE(GameModes,
    {GameModes::Normal, "Normal"}, {GameModes::DoubleMana, "DoubleMana"},
    {GameModes::SuddenDeath, "SuddenDeath"}, {GameModes::MonsterRush, "MonsterRush"})

MTD_CORE_ENUM_TABLE(GameState,
    {GameState::None, "None"}, {GameState::Paused, "Paused"}, {GameState::Starting, "Starting"},
    {GameState::Playing, "Playing"}, {GameState::Ending, "Ending"})

MTD_CORE_ENUM_TABLE(ClientTransportProtocol,
    {ClientTransportProtocol::KCP, "KCP"}, {ClientTransportProtocol::TCP, "TCP"},
    {ClientTransportProtocol::WEB_SOCKET, "WEB_SOCKET"})

MTD_CORE_ENUM_TABLE(ClientMatchConnectionMode,
    {ClientMatchConnectionMode::AB_TEST_MODE, "AB_TEST_MODE"},
    {ClientMatchConnectionMode::KCP, "KCP"}, {ClientMatchConnectionMode::TCP, "TCP"},
    {ClientMatchConnectionMode::WEB_SOCKET, "WEB_SOCKET"})

MTD_CORE_ENUM_TABLE(ClientPages,
    {ClientPages::MAIN_MENU, "MAIN_MENU"}, {ClientPages::FRIEND_LIST, "FRIEND_LIST"},
    {ClientPages::MATCH, "MATCH"})

MTD_CORE_ENUM_TABLE(IsUser,
    {IsUser::User, "User"}, {IsUser::Opponent, "Opponent"})

MTD_CORE_ENUM_TABLE(DeckEventType,
    {DeckEventType::NotSelected, "NotSelected"}, {DeckEventType::Challenge, "Challenge"},
    {DeckEventType::RandomKravo, "RandomKravo"})

MTD_CORE_ENUM_TABLE(NextUnitCategory,
    {NextUnitCategory::Random, "Random"}, {NextUnitCategory::NextUnit, "NextUnit"})

MTD_CORE_ENUM_TABLE(LoginProvider,
    {LoginProvider::Anonymous, "Anonymous"}, {LoginProvider::Facebook, "Facebook"},
    {LoginProvider::Apple, "Apple"}, {LoginProvider::Google, "Google"})

MTD_CORE_ENUM_TABLE(SelectedLanguage,
    {SelectedLanguage::English, "English"}, {SelectedLanguage::French, "French"},
    {SelectedLanguage::German, "German"}, {SelectedLanguage::Italian, "Italian"},
    {SelectedLanguage::Portuguese, "Portuguese"}, {SelectedLanguage::Spanish, "Spanish"},
    {SelectedLanguage::Turkish, "Turkish"})

MTD_CORE_ENUM_TABLE(CurrentPage,
    {CurrentPage::Login, "Login"}, {CurrentPage::Tutorial, "Tutorial"},
    {CurrentPage::MainMenu, "MainMenu"}, {CurrentPage::Pvp, "Pvp"}, {CurrentPage::Coop, "Coop"},
    {CurrentPage::BotPvp, "BotPvp"}, {CurrentPage::BotCoop, "BotCoop"},
    {CurrentPage::ConvertedPvp, "ConvertedPvp"}, {CurrentPage::ConvertedCoop, "ConvertedCoop"},
    {CurrentPage::Shop, "Shop"}, {CurrentPage::Deck, "Deck"}, {CurrentPage::UnitInfo, "UnitInfo"},
    {CurrentPage::HeroInfo, "HeroInfo"}, {CurrentPage::TrophyRoad, "TrophyRoad"},
    {CurrentPage::SeasonPass, "SeasonPass"},
    {CurrentPage::SeasonPassPremiumBanner, "SeasonPassPremiumBanner"},
    {CurrentPage::Popup, "Popup"}, {CurrentPage::GameModeEvents, "GameModeEvents"},
    {CurrentPage::Social, "Social"})

MTD_CORE_ENUM_TABLE(EventLogLevel,
    {EventLogLevel::Info, "Info"}, {EventLogLevel::Warning, "Warning"},
    {EventLogLevel::Important, "Important"}, {EventLogLevel::Fatal, "Fatal"})

MTD_CORE_ENUM_TABLE(EventLogType,
    {EventLogType::None, "None"}, {EventLogType::Warning, "Warning"},
    {EventLogType::Error, "Error"}, {EventLogType::Crash, "Crash"})

MTD_CORE_ENUM_TABLE(UnitName,
    {UnitName::FIRE_DRAGON, "FIRE_DRAGON"}, {UnitName::ARCHER, "ARCHER"},
    {UnitName::COBRA, "COBRA"}, {UnitName::BOLT, "BOLT"}, {UnitName::ICE, "ICE"},
    {UnitName::GNOMIES, "GNOMIES"}, {UnitName::MANA_POOL, "MANA_POOL"},
    {UnitName::PORCUPINE, "PORCUPINE"}, {UnitName::VOODOOWITCH, "VOODOOWITCH"},
    {UnitName::RAGE, "RAGE"}, {UnitName::POM_POM_DEMON, "POM_POM_DEMON"},
    {UnitName::HEARTBREAKER, "HEARTBREAKER"}, {UnitName::CYCLOPS, "CYCLOPS"},
    {UnitName::SCARY_CROW, "SCARY_CROW"}, {UnitName::MENTOR, "MENTOR"},
    {UnitName::CYBORC, "CYBORC"}, {UnitName::CLOCK, "CLOCK"}, {UnitName::NINJA, "NINJA"},
    {UnitName::GENIE, "GENIE"}, {UnitName::CHEF, "CHEF"},
    {UnitName::PRAYING_MANTIS, "PRAYING_MANTIS"}, {UnitName::CACTIVIST, "CACTIVIST"},
    {UnitName::FEAR, "FEAR"}, {UnitName::RANGER, "RANGER"}, {UnitName::PALADIN, "PALADIN"},
    {UnitName::WILLY_WONKY, "WILLY_WONKY"}, {UnitName::DRACOOLA, "DRACOOLA"},
    {UnitName::MANA_MAMA, "MANA_MAMA"}, {UnitName::PLAGUEDENTIST, "PLAGUEDENTIST"},
    {UnitName::BARBARIAN, "BARBARIAN"}, {UnitName::PROPHET, "PROPHET"}, {UnitName::NURSE, "NURSE"},
    {UnitName::GRIM_RAPPER, "GRIM_RAPPER"}, {UnitName::MANIAC, "MANIAC"},
    {UnitName::PUPPETEER, "PUPPETEER"}, {UnitName::SPEED_RACER, "SPEED_RACER"},
    {UnitName::CHAMELEON, "CHAMELEON"}, {UnitName::JOKER, "JOKER"},
    {UnitName::TRIPLE_SEVEN, "TRIPLE_SEVEN"}, {UnitName::ROCKETEER, "ROCKETEER"},
    {UnitName::BOXER, "BOXER"}, {UnitName::WEREWOLF, "WEREWOLF"},
    {UnitName::SEVEN_DWARVES, "SEVEN_DWARVES"}, {UnitName::CHARIOT, "CHARIOT"},
    {UnitName::BLIZZARD, "BLIZZARD"}, {UnitName::POSEIDON, "POSEIDON"},
    {UnitName::GRAVE_DIGGER, "GRAVE_DIGGER"}, {UnitName::BLACK_WIDOW, "BLACK_WIDOW"},
    {UnitName::TOXIN, "TOXIN"}, {UnitName::SEER, "SEER"}, {UnitName::COWBOY, "COWBOY"},
    {UnitName::HYPNOTIZER, "HYPNOTIZER"}, {UnitName::BABAYAGA, "BABAYAGA"},
    {UnitName::SWITCHERO, "SWITCHERO"}, {UnitName::PIRATE, "PIRATE"},
    {UnitName::TRANSFORMER, "TRANSFORMER"}, {UnitName::BONE_BREAKER, "BONE_BREAKER"},
    {UnitName::PEACEMAKER, "PEACEMAKER"}, {UnitName::BLACKJACK, "BLACKJACK"},
    {UnitName::BOUNTY_HUNTER, "BOUNTY_HUNTER"}, {UnitName::TOTEM, "TOTEM"},
    {UnitName::ROBOT, "ROBOT"}, {UnitName::RANKED_OFFICER, "RANKED_OFFICER"},
    {UnitName::NUKE_DUKE, "NUKE_DUKE"}, {UnitName::None, "None"})

MTD_CORE_ENUM_TABLE(HeroName,
    {HeroName::FREEZER, "FREEZER"}, {HeroName::SUMMONER, "SUMMONER"},
    {HeroName::MONKEY_KING, "MONKEY_KING"}, {HeroName::ROBIN_HOOD, "ROBIN_HOOD"},
    {HeroName::MEDUSA, "MEDUSA"}, {HeroName::SIREN, "SIREN"}, {HeroName::ARCANGEL, "ARCANGEL"},
    {HeroName::FREYA, "FREYA"}, {HeroName::MRMISILLE, "MRMISILLE"})

MTD_CORE_ENUM_TABLE(BossName,
    {BossName::RocketLauncher, "RocketLauncher"}, {BossName::Sumo, "Sumo"},
    {BossName::Magician, "Magician"}, {BossName::TrojanUnicorn, "TrojanUnicorn"},
    {BossName::SwitchWitch, "SwitchWitch"}, {BossName::SleepingBeauty, "SleepingBeauty"},
    {BossName::Ghost, "Ghost"}, {BossName::CoopFinalBoss, "CoopFinalBoss"},
    {BossName::PuppeteerBoss, "PuppeteerBoss"})

MTD_CORE_ENUM_TABLE(Arenas,
    {Arenas::MagicForest, "MagicForest"}, {Arenas::PirateBeach, "PirateBeach"},
    {Arenas::SnowyPeaks, "SnowyPeaks"}, {Arenas::LavaPit, "LavaPit"},
    {Arenas::ToxicSwamp, "ToxicSwamp"}, {Arenas::OceanFloor, "OceanFloor"},
    {Arenas::CandyTown, "CandyTown"}, {Arenas::CrystalMine, "CrystalMine"},
    {Arenas::RoyalCastle, "RoyalCastle"}, {Arenas::Graveyard, "Graveyard"},
    {Arenas::SkyRise, "SkyRise"}, {Arenas::League, "League"})

MTD_CORE_ENUM_TABLE(Rarity,
    {Rarity::Common, "Common"}, {Rarity::Rare, "Rare"}, {Rarity::Epic, "Epic"},
    {Rarity::Legendary, "Legendary"})

MTD_CORE_ENUM_TABLE(RarityLevel,
    {RarityLevel::Common, "Common"}, {RarityLevel::Rare, "Rare"}, {RarityLevel::Epic, "Epic"},
    {RarityLevel::Legendary, "Legendary"})

MTD_CORE_ENUM_TABLE(UnitType,
    {UnitType::Damage, "Damage"}, {UnitType::Merge, "Merge"}, {UnitType::Trap, "Trap"},
    {UnitType::Income, "Income"}, {UnitType::Debuff, "Debuff"}, {UnitType::Buff, "Buff"})

MTD_CORE_ENUM_TABLE(UnitSize,
    {UnitSize::Small, "Small"}, {UnitSize::MidSmall, "MidSmall"}, {UnitSize::Mid, "Mid"},
    {UnitSize::Tall, "Tall"})

MTD_CORE_ENUM_TABLE(Element,
    {Element::None, "None"}, {Element::Fire, "Fire"}, {Element::Electric, "Electric"},
    {Element::Ice, "Ice"}, {Element::Poison, "Poison"}, {Element::Physical, "Physical"})

MTD_CORE_ENUM_TABLE(EnemyType,
    {EnemyType::Mob, "Mob"}, {EnemyType::MiniBoss, "MiniBoss"}, {EnemyType::Boss, "Boss"})

MTD_CORE_ENUM_TABLE(QueuedEnemyType,
    {QueuedEnemyType::Mob, "Mob"}, {QueuedEnemyType::PuppeteerMob, "PuppeteerMob"},
    {QueuedEnemyType::NecromancerMob, "NecromancerMob"}, {QueuedEnemyType::MiniBoss, "MiniBoss"},
    {QueuedEnemyType::FastMonster, "FastMonster"})

MTD_CORE_ENUM_TABLE(BossAbility,
    {BossAbility::None, "None"}, {BossAbility::Shuffle, "Shuffle"},
    {BossAbility::Freeze, "Freeze"}, {BossAbility::BlackHole, "BlackHole"},
    {BossAbility::Multiply, "Multiply"}, {BossAbility::Error404, "Error404"},
    {BossAbility::Combine, "Combine"}, {BossAbility::Fast, "Fast"}, {BossAbility::Slow, "Slow"})

MTD_CORE_ENUM_TABLE(EmoteType,
    {EmoteType::Happy, "Happy"}, {EmoteType::Sad, "Sad"}, {EmoteType::Angry, "Angry"},
    {EmoteType::Hyped, "Hyped"}, {EmoteType::Surprised, "Surprised"}, {EmoteType::Tilter, "Tilter"})

MTD_CORE_ENUM_TABLE(GenericRewardType,
    {GenericRewardType::Gold, "Gold"}, {GenericRewardType::Gem, "Gem"},
    {GenericRewardType::Chest, "Chest"}, {GenericRewardType::Unit, "Unit"},
    {GenericRewardType::Hero, "Hero"}, {GenericRewardType::Card, "Card"},
    {GenericRewardType::Emoji, "Emoji"}, {GenericRewardType::Token, "Token"},
    {GenericRewardType::PickOneOfTwo, "PickOneOfTwo"}, {GenericRewardType::Grind, "Grind"},
    {GenericRewardType::PickedUnit, "PickedUnit"}, {GenericRewardType::PickedHero, "PickedHero"},
    {GenericRewardType::ZeroToHeroPoints, "ZeroToHeroPoints"},
    {GenericRewardType::Avatar, "Avatar"}, {GenericRewardType::SpinToken, "SpinToken"},
    {GenericRewardType::CannonBall, "CannonBall"},
    {GenericRewardType::ThematicLiveOpsSoftCurrency, "ThematicLiveOpsSoftCurrency"},
    {GenericRewardType::ThematicLiveOpsHardCurrency, "ThematicLiveOpsHardCurrency"},
    {GenericRewardType::ThematicEventPassToken, "ThematicEventPassToken"},
    {GenericRewardType::ThematicEventCollectionCard, "ThematicEventCollectionCard"})

MTD_CORE_ENUM_TABLE(TrophyRewardType,
    {TrophyRewardType::Gold, "Gold"}, {TrophyRewardType::Gem, "Gem"},
    {TrophyRewardType::Chest, "Chest"}, {TrophyRewardType::Unit, "Unit"},
    {TrophyRewardType::Hero, "Hero"}, {TrophyRewardType::Card, "Card"},
    {TrophyRewardType::PickOneOfTwo, "PickOneOfTwo"},
    {TrophyRewardType::ArenaUnlock, "ArenaUnlock"})

MTD_CORE_ENUM_TABLE(DailyLoginRewardType,
    {DailyLoginRewardType::Gold, "Gold"}, {DailyLoginRewardType::Gem, "Gem"},
    {DailyLoginRewardType::Unit, "Unit"}, {DailyLoginRewardType::Hero, "Hero"},
    {DailyLoginRewardType::Chest, "Chest"}, {DailyLoginRewardType::Emoji, "Emoji"})

MTD_CORE_ENUM_TABLE(ChestName,
    {ChestName::Wooden, "Wooden"}, {ChestName::Silver, "Silver"}, {ChestName::Gold, "Gold"},
    {ChestName::Iron, "Iron"}, {ChestName::Diamond, "Diamond"},
    {ChestName::Legendary, "Legendary"}, {ChestName::OneAd, "OneAd"},
    {ChestName::AdMega, "AdMega"}, {ChestName::Victory, "Victory"},
    {ChestName::Support, "Support"}, {ChestName::Epic, "Epic"}, {ChestName::Tutorial, "Tutorial"},
    {ChestName::TierOne, "TierOne"}, {ChestName::TierTwo, "TierTwo"}, {ChestName::Coop, "Coop"},
    {ChestName::TierFour, "TierFour"}, {ChestName::BigChest, "BigChest"},
    {ChestName::HeroChest, "HeroChest"}, {ChestName::LargeChest, "LargeChest"},
    {ChestName::MegaChest, "MegaChest"}, {ChestName::ColossalChest, "ColossalChest"},
    {ChestName::QuestAd, "QuestAd"})

MTD_CORE_ENUM_TABLE(QuestTypes,
    {QuestTypes::Kill, "Kill"}, {QuestTypes::PlayWithHero, "PlayWithHero"},
    {QuestTypes::PlayWithUnit, "PlayWithUnit"}, {QuestTypes::PlayGameMode, "PlayGameMode"},
    {QuestTypes::WinPvP, "WinPvP"}, {QuestTypes::CoOpWave, "CoOpWave"},
    {QuestTypes::SpendMana, "SpendMana"}, {QuestTypes::UpgradeCard, "UpgradeCard"},
    {QuestTypes::UseHeroSpell, "UseHeroSpell"}, {QuestTypes::ReachMergeLevel, "ReachMergeLevel"},
    {QuestTypes::CompleteDailyQuest, "CompleteDailyQuest"},
    {QuestTypes::PowerUpLevel, "PowerUpLevel"}, {QuestTypes::SummonUnit, "SummonUnit"},
    {QuestTypes::DealDamage, "DealDamage"}, {QuestTypes::MergeUnits, "MergeUnits"},
    {QuestTypes::OpenChest, "OpenChest"}, {QuestTypes::GainExp, "GainExp"},
    {QuestTypes::GainGold, "GainGold"}, {QuestTypes::MergeFive, "MergeFive"},
    {QuestTypes::StayOnline, "StayOnline"}, {QuestTypes::OpenSpecificChest, "OpenSpecificChest"},
    {QuestTypes::EarnGoldFromMatches, "EarnGoldFromMatches"},
    {QuestTypes::MergeLevelMatch, "MergeLevelMatch"},
    {QuestTypes::PlayWithTarget, "PlayWithTarget"}, {QuestTypes::PlayWithType, "PlayWithType"},
    {QuestTypes::PlayWithRarity, "PlayWithRarity"}, {QuestTypes::PlayWithOnly, "PlayWithOnly"},
    {QuestTypes::CoopWaveMultiple, "CoopWaveMultiple"},
    {QuestTypes::DailyDealClaim, "DailyDealClaim"}, {QuestTypes::UseEmoji, "UseEmoji"},
    {QuestTypes::WinStreak, "WinStreak"}, {QuestTypes::PlayEvent, "PlayEvent"},
    {QuestTypes::ObtainCard, "ObtainCard"}, {QuestTypes::ObtainUnit, "ObtainUnit"},
    {QuestTypes::HaveUnitOnLevel, "HaveUnitOnLevel"},
    {QuestTypes::HaveHeroOnLevel, "HaveHeroOnLevel"},
    {QuestTypes::UpgradeUnitsToLevel, "UpgradeUnitsToLevel"},
    {QuestTypes::UpgradeHeroesToLevel, "UpgradeHeroesToLevel"}, {QuestTypes::WatchAd, "WatchAd"},
    {QuestTypes::FreeShopClaim, "FreeShopClaim"},
    {QuestTypes::SingleWaveReachedThirty, "SingleWaveReachedThirty"},
    {QuestTypes::ChestSpeedUp, "ChestSpeedUp"}, {QuestTypes::DailyLogin, "DailyLogin"},
    {QuestTypes::EarnTrophy, "EarnTrophy"},
    {QuestTypes::WinInSpecialChallenges, "WinInSpecialChallenges"},
    {QuestTypes::SpendManaInSingleMatch, "SpendManaInSingleMatch"},
    {QuestTypes::SpendGold, "SpendGold"}, {QuestTypes::HaveManaOneBattle, "HaveManaOneBattle"},
    {QuestTypes::PowerUpUnits, "PowerUpUnits"}, {QuestTypes::SpendGem, "SpendGem"},
    {QuestTypes::CompleteXTierKravoPass, "CompleteXTierKravoPass"},
    {QuestTypes::KillWithFaction, "KillWithFaction"},
    {QuestTypes::CoopWaveWithFaction, "CoopWaveWithFaction"},
    {QuestTypes::UseUnitsOfFactionWithMergeLevel, "UseUnitsOfFactionWithMergeLevel"},
    {QuestTypes::PowerUpUnitsFromFaction, "PowerUpUnitsFromFaction"},
    {QuestTypes::PlayMatch, "PlayMatch"},
    {QuestTypes::ObtainCardFromFaction, "ObtainCardFromFaction"},
    {QuestTypes::CompleteEventCollection, "CompleteEventCollection"},
    {QuestTypes::SpinEventRoulette, "SpinEventRoulette"},
    {QuestTypes::CompleteCollection, "CompleteCollection"},
    {QuestTypes::CompleteQuests, "CompleteQuests"}, {QuestTypes::ObtainHero, "ObtainHero"})

MTD_CORE_ENUM_TABLE(UnitHeroExtraValue,
    {UnitHeroExtraValue::FirstValue, "FirstValue"},
    {UnitHeroExtraValue::SecondValue, "SecondValue"}, {UnitHeroExtraValue::MobKill, "MobKill"},
    {UnitHeroExtraValue::SmallMobKill, "SmallMobKill"},
    {UnitHeroExtraValue::MinibossKill, "MinibossKill"}, {UnitHeroExtraValue::BossKill, "BossKill"})

MTD_CORE_ENUM_TABLE(BlockSource,
    {BlockSource::NOT_DEFINED, "NOT_DEFINED"}, {BlockSource::CACTIVIST, "CACTIVIST"},
    {BlockSource::MEDUSA, "MEDUSA"}, {BlockSource::PIRATE, "PIRATE"},
    {BlockSource::BLIZZARD, "BLIZZARD"})

MTD_CORE_ENUM_TABLE(ABCategory,
    {ABCategory::A, "A"}, {ABCategory::B, "B"}, {ABCategory::C, "C"}, {ABCategory::D, "D"},
    {ABCategory::E, "E"}, {ABCategory::F, "F"}, {ABCategory::G, "G"}, {ABCategory::H, "H"})

MTD_CORE_ENUM_TABLE(ABTestSection,
    {ABTestSection::NOTHING, "NOTHING"}, {ABTestSection::CHEST_READY, "CHEST_READY"},
    {ABTestSection::DAILY_DEALS, "DAILY_DEALS"}, {ABTestSection::SPECIAL_OFFERS, "SPECIAL_OFFERS"},
    {ABTestSection::QUEST_REFRESH, "QUEST_REFRESH"}, {ABTestSection::LOGIN_REWARD, "LOGIN_REWARD"},
    {ABTestSection::ZERO_TO_HERO, "ZERO_TO_HERO"}, {ABTestSection::EVENTS, "EVENTS"})

MTD_CORE_ENUM_TABLE(ABTestField,
    {ABTestField::NOTHING, "NOTHING"}, {ABTestField::PUSH_NOTIFICATION, "PUSH_NOTIFICATION"},
    {ABTestField::PROMOTION_VALUE, "PROMOTION_VALUE"})

MTD_CORE_ENUM_TABLE(ActionType,
    {ActionType::None, "None"}, {ActionType::Splash, "Splash"}, {ActionType::Chain, "Chain"},
    {ActionType::Poison, "Poison"}, {ActionType::Ice, "Ice"}, {ActionType::Single, "Single"},
    {ActionType::Connection, "Connection"}, {ActionType::Proportional, "Proportional"},
    {ActionType::RampUp, "RampUp"}, {ActionType::GenerateMana, "GenerateMana"},
    {ActionType::Rage, "Rage"}, {ActionType::Trap, "Trap"}, {ActionType::Orbiter, "Orbiter"},
    {ActionType::NinjaAttack, "NinjaAttack"}, {ActionType::Overload, "Overload"},
    {ActionType::Sniper, "Sniper"}, {ActionType::Kamikaze, "Kamikaze"}, {ActionType::Fear, "Fear"},
    {ActionType::Plague, "Plague"}, {ActionType::Maniac, "Maniac"},
    {ActionType::FastOrFurious, "FastOrFurious"}, {ActionType::InstaKillAttack, "InstaKillAttack"},
    {ActionType::ManaLeechAttack, "ManaLeechAttack"}, {ActionType::Barbarian, "Barbarian"},
    {ActionType::Puppeteer, "Puppeteer"}, {ActionType::Shotgun, "Shotgun"},
    {ActionType::Dwarves, "Dwarves"}, {ActionType::WereWolf, "WereWolf"},
    {ActionType::RollingStone, "RollingStone"}, {ActionType::CustomsOfficer, "CustomsOfficer"},
    {ActionType::WillyWonky, "WillyWonky"}, {ActionType::OddOne, "OddOne"},
    {ActionType::Execution, "Execution"}, {ActionType::BlackHole, "BlackHole"},
    {ActionType::Archer, "Archer"}, {ActionType::Stun, "Stun"},
    {ActionType::IncreaseDamageTaken, "IncreaseDamageTaken"},
    {ActionType::BabaYagaAttack, "BabaYagaAttack"}, {ActionType::Hermit, "Hermit"},
    {ActionType::Transformer, "Transformer"}, {ActionType::VoodooWitch, "VoodooWitch"},
    {ActionType::Totem, "Totem"}, {ActionType::BountyHunter, "BountyHunter"},
    {ActionType::Robot, "Robot"}, {ActionType::Blackjack, "Blackjack"},
    {ActionType::RankedOfficer, "RankedOfficer"}, {ActionType::DukeNuke, "DukeNuke"})

MTD_CORE_ENUM_TABLE(AnimationType,
    {AnimationType::Attack, "Attack"}, {AnimationType::Idle, "Idle"}, {AnimationType::Both, "Both"})

MTD_CORE_ENUM_TABLE(HitEffect,
    {HitEffect::None, "None"}, {HitEffect::Slow, "Slow"}, {HitEffect::Poison, "Poison"},
    {HitEffect::InstaKill, "InstaKill"}, {HitEffect::Stun, "Stun"},
    {HitEffect::Silence, "Silence"}, {HitEffect::Assassin, "Assassin"},
    {HitEffect::MergeWithChance, "MergeWithChance"},
    {HitEffect::HeroCooldownReduce, "HeroCooldownReduce"}, {HitEffect::Fear, "Fear"},
    {HitEffect::GenerateMana, "GenerateMana"}, {HitEffect::GrowthEffect, "GrowthEffect"},
    {HitEffect::ProcWithChance, "ProcWithChance"}, {HitEffect::Magnet, "Magnet"},
    {HitEffect::Toxin, "Toxin"}, {HitEffect::SlowOpponent, "SlowOpponent"},
    {HitEffect::SwitcheroEffect, "SwitcheroEffect"}, {HitEffect::HackEffect, "HackEffect"})

MTD_CORE_ENUM_TABLE(BuffEffect,
    {BuffEffect::None, "None"}, {BuffEffect::BandOfBrothersBuff, "BandOfBrothersBuff"},
    {BuffEffect::DamageBuff, "DamageBuff"}, {BuffEffect::SpeedBuff, "SpeedBuff"},
    {BuffEffect::ProtectionBuff, "ProtectionBuff"},
    {BuffEffect::SpeedAndDamageBuff, "SpeedAndDamageBuff"},
    {BuffEffect::CheerleaderBuff, "CheerleaderBuff"}, {BuffEffect::ChameleonBuff, "ChameleonBuff"},
    {BuffEffect::ClockBuff, "ClockBuff"}, {BuffEffect::MentorBuff, "MentorBuff"})

MTD_CORE_ENUM_TABLE(AuraPositioning,
    {AuraPositioning::None, "None"}, {AuraPositioning::Self, "Self"},
    {AuraPositioning::Adjacent, "Adjacent"}, {AuraPositioning::Horizontal, "Horizontal"},
    {AuraPositioning::Vertical, "Vertical"},
    {AuraPositioning::HorizontalAndVertical, "HorizontalAndVertical"},
    {AuraPositioning::BoardWide, "BoardWide"},
    {AuraPositioning::BandOfBrothersAura, "BandOfBrothersAura"},
    {AuraPositioning::Rowcol, "Rowcol"}, {AuraPositioning::Protector, "Protector"},
    {AuraPositioning::PrayingMantis, "PrayingMantis"})

MTD_CORE_ENUM_TABLE(Targeting,
    {Targeting::None, "None"}, {Targeting::First, "First"}, {Targeting::Strongest, "Strongest"},
    {Targeting::Closest, "Closest"}, {Targeting::Random, "Random"},
    {Targeting::Not_Poisoned, "Not_Poisoned"}, {Targeting::Not_Frozen_First, "Not_Frozen_First"},
    {Targeting::Mana_Steal, "Mana_Steal"}, {Targeting::Not_Poisoned_Random, "Not_Poisoned_Random"},
    {Targeting::Mana_Steal_Random, "Mana_Steal_Random"},
    {Targeting::Lowest_Stun_Stack, "Lowest_Stun_Stack"},
    {Targeting::Not_Increased_Damage_Taken_First, "Not_Increased_Damage_Taken_First"},
    {Targeting::Not_Infected, "Not_Infected"})

MTD_CORE_ENUM_TABLE(UnitAction,
    {UnitAction::NONE, "NONE"}, {UnitAction::SUMMON, "SUMMON"}, {UnitAction::MERGE, "MERGE"},
    {UnitAction::MENTOR_MERGE, "MENTOR_MERGE"}, {UnitAction::CHAMELEON_MERGE, "CHAMELEON_MERGE"},
    {UnitAction::FORCE_MERGE, "FORCE_MERGE"}, {UnitAction::SHUFFLE, "SHUFFLE"},
    {UnitAction::BABAYAGA_SHUFFLE, "BABAYAGA_SHUFFLE"},
    {UnitAction::MERGE_LEVEL_CHANGE, "MERGE_LEVEL_CHANGE"},
    {UnitAction::SWITCH_POSITION, "SWITCH_POSITION"}, {UnitAction::CHEF_DESTROY, "CHEF_DESTROY"},
    {UnitAction::TRANSFORMER_MERGE, "TRANSFORMER_MERGE"},
    {UnitAction::TRANSFORMER_AWAKEN_MERGE, "TRANSFORMER_AWAKEN_MERGE"},
    {UnitAction::EGG_GROWTH, "EGG_GROWTH"})

MTD_CORE_ENUM_TABLE(NurseBuffType,
    {NurseBuffType::NONE, "NONE"}, {NurseBuffType::ATTACK_SPEED, "ATTACK_SPEED"},
    {NurseBuffType::DAMAGE, "DAMAGE"}, {NurseBuffType::BOTH, "BOTH"})

MTD_CORE_ENUM_TABLE(CyborcBuffType,
    {CyborcBuffType::NONE, "NONE"}, {CyborcBuffType::ATTACK_SPEED, "ATTACK_SPEED"},
    {CyborcBuffType::DAMAGE, "DAMAGE"}, {CyborcBuffType::BOTH, "BOTH"})

MTD_CORE_ENUM_TABLE(SlotBuffTypes,
    {SlotBuffTypes::SPEED_BUFF, "SPEED_BUFF"}, {SlotBuffTypes::SPEED_DEBUFF, "SPEED_DEBUFF"},
    {SlotBuffTypes::DAMAGE_BUFF, "DAMAGE_BUFF"}, {SlotBuffTypes::MANA_GIVING, "MANA_GIVING"},
    {SlotBuffTypes::ATTACK_BLOCKING, "ATTACK_BLOCKING"}, {SlotBuffTypes::STUNNING, "STUNNING"},
    {SlotBuffTypes::MANA_BLOCKING, "MANA_BLOCKING"},
    {SlotBuffTypes::ARC_ANGEL_BUFF, "ARC_ANGEL_BUFF"},
    {SlotBuffTypes::DAMAGE_DEBUFF, "DAMAGE_DEBUFF"}, {SlotBuffTypes::HACK_DEBUFF, "HACK_DEBUFF"},
    {SlotBuffTypes::ONESHOT, "ONESHOT"})

MTD_CORE_ENUM_TABLE(FactionSkillType,
    {FactionSkillType::Routine, "Routine"}, {FactionSkillType::Cashback, "Cashback"},
    {FactionSkillType::Evolution, "Evolution"}, {FactionSkillType::ManaWealth, "ManaWealth"},
    {FactionSkillType::SpeedUp, "SpeedUp"}, {FactionSkillType::ManaGift, "ManaGift"},
    {FactionSkillType::FastFeet, "FastFeet"}, {FactionSkillType::CriticalFavor, "CriticalFavor"})

MTD_CORE_ENUM_TABLE(BotDifficulty,
    {BotDifficulty::VeryBeginner, "VeryBeginner"}, {BotDifficulty::Easy, "Easy"},
    {BotDifficulty::Beginner, "Beginner"}, {BotDifficulty::Normal, "Normal"},
    {BotDifficulty::Hard, "Hard"}, {BotDifficulty::Regular, "Regular"},
    {BotDifficulty::Veteran, "Veteran"}, {BotDifficulty::HardBeginner, "HardBeginner"},
    {BotDifficulty::Uber, "Uber"})

MTD_CORE_ENUM_TABLE(BotActionType,
    {BotActionType::Summon, "Summon"},
    {BotActionType::SummonTillBoardisFull, "SummonTillBoardisFull"},
    {BotActionType::SupportMerge, "SupportMerge"},
    {BotActionType::SupportMergeAfterHalfway, "SupportMergeAfterHalfway"},
    {BotActionType::DecideUpgradeOrSummon, "DecideUpgradeOrSummon"},
    {BotActionType::DamageMerge, "DamageMerge"}, {BotActionType::HeroSpell, "HeroSpell"},
    {BotActionType::Upgrade, "Upgrade"})

MTD_CORE_ENUM_TABLE(BotConditions,
    {BotConditions::MobsPassedHalfway, "MobsPassedHalfway"},
    {BotConditions::LowOnLife, "LowOnLife"}, {BotConditions::None, "None"})

MTD_CORE_ENUM_TABLE(BotMatchTrophyGainType,
    {BotMatchTrophyGainType::STRONG_OPPONENT, "STRONG_OPPONENT"},
    {BotMatchTrophyGainType::REGULAR_OPPONENT, "REGULAR_OPPONENT"},
    {BotMatchTrophyGainType::WEAK_OPPONENT, "WEAK_OPPONENT"})

}  // namespace core
