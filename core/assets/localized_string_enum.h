// The keys of the localized texts: one member per text, values 0 to 644
// in a fixed order (scenes and data bind to the numbers), and the key string
// of each member. The key is the member's name in lower case except for a
// few historical spellings; member 0 is the unassigned key.
#pragma once

#include <cstdint>
#include <string_view>

namespace core {

// Each text is identified twice: by a fixed number here, and by a key string in
// LocalizationConstants under the same identifier. Scenes and data hold the number, and
// LocalizationStringEnumToStringReference::GetStringReference turns it into the key. The numbers
// run from 0 to 644 without a gap or a repeated value, and related texts often sit apart because
// later groups continue at the end. Inserting, removing or reordering a member would make stored
// numbers point at other texts. The int32_t base is fixed, so a number outside the range can still
// be cast to this type, which GetStringReference must cope with.
enum class LocalizedStringEnum : int32_t {
  // Zero is the unassigned member, so a value-initialized LocalizedStringEnum{} or a zero-filled
  // field means "no text chosen" and not the first real text. Real texts start at LOADING = 1.
  // Giving 0 to a real text would make every field left at its default show that text.
  NOTASSIGNEDREF = 0, LOADING = 1, WELCOME = 2, TOSPRIVACY = 3, ACCEPT = 4, SIGNFB = 5,
  // TUTO1 to TUTO14 are consecutive, so the value is 7 plus the step number: TUTO5 is 7 + 5 = 12
  // and TUTO14 is 7 + 14 = 21. The formula stops there, since 7 + 15 = 22 is MENUTUTO1; TUTO15 is
  // found much later, at 590.
  SIGNGOOGLE = 6, SIGNGUEST = 7, TUTO1 = 8, TUTO2 = 9, TUTO3 = 10, TUTO4 = 11, TUTO5 = 12,
  TUTO6 = 13, TUTO7 = 14, TUTO8 = 15, TUTO9 = 16, TUTO10 = 17, TUTO11 = 18, TUTO12 = 19,
  // MENUTUTO1 to MENUTUTO9 follow directly on TUTO14 and have their own offset of 21: MENUTUTO1 is
  // 22 and MENUTUTO9 is 30. Stepping past the ninth one lands on DAILYDEAL = 31, so code that
  // counts through these steps needs its own upper bound.
  TUTO13 = 20, TUTO14 = 21, MENUTUTO1 = 22, MENUTUTO2 = 23, MENUTUTO3 = 24, MENUTUTO4 = 25,
  MENUTUTO5 = 26, MENUTUTO6 = 27, MENUTUTO7 = 28, MENUTUTO8 = 29, MENUTUTO9 = 30, DAILYDEAL = 31,
  NEWDEALSIN = 32, FREE = 33, UNLOCKSAT = 34, CHESTS = 35, GOLD = 36, GEM = 37, ARENA = 38,
  // Six chest names are consecutive here, from SILVERCHEST = 39 to LEGENDARYCHEST = 44. They are
  // not the whole set of chest names: SUPPORTCHEST is 545, VICTORYCHEST is 546 and ADCHEST is 558.
  // A range test on 39 to 44 therefore misses those three.
  SILVERCHEST = 39, GOLDCHEST = 40, MEGACHEST = 41, IRONCHEST = 42, DIAMONDCHEST = 43,
  LEGENDARYCHEST = 44, MAIL = 45, SETTINGS = 46, COMMUNITY = 47, KNOWLEDGE = 48, NEWS = 49,
  MUSIC = 50, SOUNDEFFECTS = 51, DAMAGENUMBERS = 52, PRIVACYPOLICY = 53, TOS = 54,
  HELPANDSUPPORT = 55, FAQ = 56, CONTACTUS = 57, SIGNOUT = 58, COPY = 59, PASTE = 60,
  // Singular and plural forms are separate members and their order is not uniform. UNITS = 64
  // comes before UNIT = 65, while HERO = 72 comes before HEROES = 73. Adding 1 to get a plural
  // works for HERO but turns UNIT into UNITSTOBEFOUND = 66, so select the member by name.
  BYRARITY = 61, BYARENA = 62, BYLEVEL = 63, UNITS = 64, UNIT = 65, UNITSTOBEFOUND = 66,
  // The four names COMMON, RARE, EPIC and LEGENDARY are consecutive, 67 to 70, so a zero-based
  // index added to COMMON reaches them: index 2 gives 69, EPIC. Index 4 already gives CARD = 71,
  // so the index has to stay within 0 to 3.
  COMMON = 67, RARE = 68, EPIC = 69, LEGENDARY = 70, CARD = 71, HERO = 72, HEROES = 73,
  UPGRADE = 74, INFO = 75, TARGET = 76, MANAGENERATED = 77, TYPE = 78, COOLDOWN = 79, DAMAGE = 80,
  ATTACKSPEED = 81, AREADAMAGE = 82, XPPOINTS = 83, BUFFEDDAMAGE = 84, NUMBEROFCROWNS = 85,
  ORBITINGTIME = 86, TRAPDURATION = 87, DAMAGEPERSECOND = 88, ARMORREDUCTION = 89, SLOWEFFECT = 90,
  GROWINGRATIO = 91, EMOTES = 92, EMOTESTOBEFOUND = 93, EVENTS = 94, LOOKINGBATTLE = 95,
  LOOKINGCOOP = 96, PLAYERPROFILE = 97, PROFILE = 98, USERLEVEL = 99, BATTLEDECK = 100,
  STATISTICS = 101, VICTORIES = 102, DEFEATS = 103, BESTWAVE = 104, MAXTROPHIES = 105,
  UNITSUNLOCKED = 106, NAMECHANGE = 107, NAMEWARNING = 108, AVATARS = 109, SELECT = 110,
  // Three groups of three start here, each ordered as plain, SHORT, LONG: SUDDENDEATH at 115,
  // DOUBLEMANA at 118 and MONSTERRUSH at 121. Within them, plain + 1 is the SHORT member and plain
  // + 2 the LONG one, for example 121, 122, 123. The pattern does not carry over to
  // SNOWBALLCHALLENGE = 346, whose SHORT member is 347 but whose next value, 348, is SNOWBALLRULE.
  CARDUNLOCKS = 111, CANCEL = 112, RANDOMBOSS = 113, STARTSIN = 114, SUDDENDEATH = 115,
  SUDDENDEATHSHORT = 116, SUDDENDEATHLONG = 117, DOUBLEMANA = 118, DOUBLEMANASHORT = 119,
  DOUBLEMANALONG = 120, MONSTERRUSH = 121, MONSTERRUSHSHORT = 122, MONSTERRUSHLONG = 123,
  // Headline and explanation come in pairs with the headline on the even number: 124 and 125, 126
  // and 127, 128 and 129. Adding 1 to one of these headlines gives the explanation that belongs to
  // it; adding 1 to an explanation gives the next headline, or INSTANTKILLCHANCE = 130 after the
  // last pair.
  EVENTRULESHEADLINE = 124, EVENTRULESEXPLANATION = 125, EVENTPOINTSHEADLINE = 126,
  EVENTPOINTSEXPLANATION = 127, EVENTCARDLEVELHEADLINE = 128, EVENTCARDLEVELEXPLANATION = 129,
  INSTANTKILLCHANCE = 130, MAXDAMAGEMULTIPLER = 131, POISONDAMAGESECOND = 132,
  ATTACKSPEEDBUFF = 133, BUFFEDSPLASHDAMAGE = 134, RAMPUPTIME = 135, DOUBLEBUFFCHANCE = 136,
  HEALTHLEVELFORINSTA = 137, TRAPINTERVAL = 138, MONSTERKILL = 139, DAMAGEREDUCTION = 140,
  EXPLOSIVETRAPDAMAGE = 141, EXPLOSIVETRAPCHANCE = 142, SHIELDDURATION = 143, STUNCHANCE = 144,
  STUNDURATION = 145, STUNDURATIONDECREASE = 146, DAMAGEBUFFMERGE = 147,
  DAMAGEBUFFCONNECTION = 148, DAMAGEBUFFMONSTER = 149, SPLASHDAMAGE = 150, DESTRUCTIONCHANCE = 151,
  MINIONHEALTHBUFF = 152, EXTRAMANAGENERATED = 153, SUCCESSCHANCE = 154, INCUBATIONTIME = 155,
  CHANCEOFRANKTWOSUMMON = 156, ONETIMEREWARD = 157, TENWINSREWARD = 158, JOIN = 159,
  BUILDADECKFOR = 160, CHALLLENGEEVENT = 161, LEADERBOARD = 162, PRIZES = 163, LOSES = 164,
  WINS = 165, REDEEMCODE = 166, LANGUAGE = 167, COMMUNITYNEWS = 168, COMMUNITYCOMPLETE = 169,
  // YES = 172 and NO = 173 are text numbers, not truth values. Both are nonzero, so casting either
  // to bool gives true. A flag has to be mapped explicitly, as in flag ? YES : NO. The same holds
  // for ON = 279 and OFF = 280, where the positive word also has the lower number.
  COMMUNITYPROMO = 170, SUBSCRIBE = 171, YES = 172, NO = 173, OPENNOW = 174, LOCKED = 175,
  SEASONPASSLEGENDARY = 176, SEASONPASSQUEUE = 177, GETSEASONPASS = 178, SEASONENDSIN = 179,
  SEASONPASSUNLOCK = 180, KRAVOPASS = 181, FREEPASS = 182, CHOOSEONE = 183, CLAIM = 184,
  SEASONPASSGEMSKIP = 185, REWARDS = 186, SEASONPASSTIER = 187, RATEUS = 188, RATEUSTEXT = 189,
  // These six members spell their number as a word, and the value is 192 plus that number:
  // EMOTEONE is 193 and EMOTESIX is 198. The value just below the run, 192, is SPECIALOFFERARENA,
  // so a zero-based index must be added to EMOTEONE and not to 192.
  ALLOWNOTIF = 190, ALLOWNOTIFTEXT = 191, SPECIALOFFERARENA = 192, EMOTEONE = 193, EMOTETWO = 194,
  EMOTETHREE = 195, EMOTEFOUR = 196, EMOTEFIVE = 197, EMOTESIX = 198, CHESTSLOTSFULL = 199,
  OK = 200, USE = 201, SELECTANEMOTE = 202, KRAVO = 203, ENDSIN = 204, WINSREWARD = 205,
  SELECTACARD = 206, TOP = 207, BOTTOM = 208, CHESTWARNING = 209, DAY = 210, DAILYLOGIN = 211,
  // In the gold and gem pairs the TEXT member comes before its HEADER: gold is 214 then 215, gem
  // is 216 then 217. CONNECTIONLOSTHEADER = 238 and CONNECTIONLOSTTEXT = 239 are the other way
  // round. Deriving one half of a pair from the other by adding 1 would therefore swap or mismatch
  // the texts in one of the two layouts.
  NEWPLAYER = 212, ZEROTOHERO = 213, NOTENOUGHGOLDTEXT = 214, NOTENOUGHGOLDHEADER = 215,
  NOTENOUGHGEMTEXT = 216, NOTENOUGHGEMHEADER = 217, SHOWME = 218, QUESTS = 219, DAILY = 220,
  SEASONAL = 221, NEWQUESTSIN = 222, REFRESHQUESTTEXT = 223, PICKACARD = 224, TAPTOCONTINUE = 225,
  YOURGOLD = 226, RESOURCE = 227, CLAIMALL = 228, BUYSEASONPASS = 229, WARNINGTOKEN = 230,
  OPEN = 231, GETKRAVOGOLDBANK = 232, GOLDBANK = 233, GOLDBANKTEXT = 234, MAX = 235,
  CONFIRMINGPURCHASE = 236, CLAIMREWARD = 237, CONNECTIONLOSTHEADER = 238,
  CONNECTIONLOSTTEXT = 239, RETRY = 240, ENTERCODE = 241, CLAIMED = 242, THECODEMAXIMUM = 243,
  THECODEEXPIRED = 244, REDEMPTIONCODE = 245, SPECIALOFFERS = 246, REFRESH = 247, GEMS = 248,
  SHOP = 249, DECK = 250, BATTLE = 251, CLAN = 252, TIP = 253, WHATISYOURNAME = 254,
  PLEASEENTERNAME = 255, ENTERNAME = 256, USERNAMEENTERINFO = 257, CONFIRM = 258, USERNAME = 259,
  // Here the header precedes its body text, 261 then 262, as with CONNECTIONLOSTHEADER and unlike
  // the gold and gem pairs. The body member ends in INFO and not in TEXT, so a lookup that builds
  // the second name from the first needs to know both suffixes.
  WAVE = 260, SURRENDERHEADER = 261, SURRENDERINFO = 262, READY = 263, MATCHFOUND = 264,
  WAITINGFOROPPONENT = 265, RECONNECTING = 266, MATCHFINISHED = 267, SIGNAPPLE = 268,
  UNLOCKSIN = 269, WINRATE = 270, NOTIFICATION = 271, SIGNOUTWARNING = 272, SIGNOUTTEXT = 273,
  NOTFOUND = 274, UNLOCKSONARENA = 275, XFACTOR = 276, UNAFFECTED = 277, PLAYERID = 278, ON = 279,
  OFF = 280, JOINOURCOMMUNITY = 281, NEW = 282, PURCHASED = 283, SKIPTIER = 284, EVENTRULES = 285,
  SIGNINGOUT = 286, NOCONNECTION = 287, SIGNOUTRELOG = 288, SUBSCRIBED = 289, SEASON = 290,
  SEASONALQUESTS = 291, COMINGSOON = 292, NOTENOUGHCARDS = 293, EMOTEALREADY = 294,
  // UNLOCKSATARENATWO = 296 and UNLOCKSATARENAFIVE = 298 have BUYKRAVO = 297 between them, so an
  // arena number cannot be added to a base value here. There are no members for arenas three and
  // four in this group. UNLOCKSATARENAX is a further separate member at 643, and the shorter
  // UNLOCKSAT is 34.
  CARDALREADY = 295, UNLOCKSATARENATWO = 296, BUYKRAVO = 297, UNLOCKSATARENAFIVE = 298,
  // VICTORY = 302 and DEFEAT = 303 are different texts from VICTORIES = 102 and DEFEATS = 103. The
  // pairs happen to lie exactly 200 apart, which is a coincidence of the numbering and not a rule:
  // WAVES = 304 minus 200 is BESTWAVE's value, 104, and KILLS = 305 minus 200 is MAXTROPHIES.
  USERIDCOPIED = 299, MAXUPGRADE = 300, FRIENDLY = 301, VICTORY = 302, DEFEAT = 303, WAVES = 304,
  KILLS = 305, CAREER = 306, HOURSHORTENED = 307, MINUTESHORTENED = 308, CREATE = 309,
  ROOMCODE = 310, CONNECT = 311, STAGE = 312, COMPLETESTAGE = 313, ALLTASKCOMPLETE = 314,
  COMPLETEPREVIOUS = 315, GO = 316, LOADINGMENU = 317, FINDINGSCENES = 318, WRITINGDATA = 319,
  FETCHINGUSERDATA = 320, FETCHINGSERVERDATA = 321, SELECTINGSERVER = 322, DOWNLOADRESOURCE = 323,
  LOADEDASSETS = 324, ERRORDOWNLOADRES = 325, CANTLOADASSETS = 326, CONNECTIONERRORMESSAGE = 327,
  DATAERRORMESSAGE = 328, AUTHERRORMESSAGE = 329, ACCOUNTLINKERROR = 330, ACCOUNTLINKEDINFO = 331,
  // The maintenance texts form three cases by remaining time: above one minute, 335, exactly one
  // minute, 336, and below one minute, 337. The numbers descend in time as they rise in value.
  // MAINTENANCE = 333 and MAINTENANCEINFO = 334 come directly before and are not part of that
  // choice.
  TRYANOTHERACCOUNT = 332, MAINTENANCE = 333, MAINTENANCEINFO = 334, MAINTENANCEABOVEONEMIN = 335,
  MAINTENANCEONEMIN = 336, MAINTENANCEBELOWONEMIN = 337, CHESTSPEED = 338, CHESTSPEEDINFO = 339,
  REWARDTIER = 340, CHOOSELEGENDARY = 341, ACTIVATEPASS = 342, CURRENT = 343, HIGHEST = 344,
  RANDOMKRAVO = 345, SNOWBALLCHALLENGE = 346, SNOWBALLCHALLENGESHORT = 347, SNOWBALLRULE = 348,
  // In both rule pairs the first rule has no digit and the second ends in 2: SNOWBALLRULE = 348
  // and SNOWBALLRULE2 = 349, RANDOMKRAVORULE = 350 and RANDOMKRAVORULE2 = 351. Rule n of a pair is
  // the first member plus n - 1, valid for n = 1 and 2.
  SNOWBALLRULE2 = 349, RANDOMKRAVORULE = 350, RANDOMKRAVORULE2 = 351, MINUTES = 352,
  // NONE = 354 is a real text with its own key, "none", and must not be confused with the
  // unassigned member 0. A test for "no text set" has to compare with NOTASSIGNEDREF; comparing
  // with NONE would treat an unset field as set and a chosen "none" text as missing.
  ACTIVATE = 353, NONE = 354, FIRST = 355, STRONGEST = 356, CLOSEST = 357, RANDOM = 358,
  // FIRSTUNAFFECTED, FIRSTNOTFROZEN and RANDOMUNAFFECTED complete the run that began with FIRST =
  // 355 and ends at 361. The qualified forms do not keep a constant distance from the plain ones:
  // FIRST to FIRSTUNAFFECTED is 4, while RANDOM = 358 to RANDOMUNAFFECTED is 3. They need an
  // explicit mapping. UNAFFECTED alone is a separate member at 277.
  FIRSTUNAFFECTED = 359, FIRSTNOTFROZEN = 360, RANDOMUNAFFECTED = 361, MERGE = 362, TRAP = 363,
  INCOME = 364, DEBUFF = 365, BUFF = 366, CHANCE = 367, LEAGUE = 368, PICKAUNIT = 369,
  PICKAHERO = 370, SKIP = 371, RESTART = 372, PICKACARDTOBUILDYOURDECK = 373, VALUE = 374,
  CELEBRATEYOURPROGRESSTOARENA = 375, CELEBRATEYOURPROGRESSTOLEAGUE = 376, GETMORE = 377,
  STARTUNLOCK = 378, PICKALEGENDARYCARDOFYOURCHOICE = 379, DAYS = 380, EPICSUNDAY = 381,
  CREATING = 382, WATCHAD = 383, INVALIDCODE = 384, BATTLEREWARDS = 385, KRAVOPASSINCLUDES = 386,
  // Several names from here on differ by a short ending or a single word. UNLIMITEDENTRIES = 394
  // and UNLIMITEDENTRIESFOR = 398 are not neighbours, and WATCHAD = 383, WATCHANADRULE = 562 and
  // WATCHANAD = 630 are three separate texts. Check the full identifier before reusing one.
  GAMESAVEDONDEVICE = 387, GAMESAVEDONCLOUD = 388, WELCOMEBACK = 389, KEEPLOCALDATA = 390,
  LOADGAME = 391, WARNINGTHISACTION = 392, EXCLUSIVEPREMIUMEMOTE = 393, UNLIMITEDENTRIES = 394,
  ADISNOTLOADED = 395, NOCHEST = 396, UNLOCKABONUS = 397, UNLIMITEDENTRIESFOR = 398,
  // LASTPLAYED = 401 has a near twin in LASTPLAYEDUTC = 413, and CLAIMEARLIERREWARDS = 403 has one
  // in COLLECTEARLIERREWARDS = 408. Each has its own number and key, so merging a pair would leave
  // one stored number without a text.
  WEFOUNDANOTHER = 399, TROPHY = 400, LASTPLAYED = 401, ACTIVATED = 402, CLAIMEARLIERREWARDS = 403,
  PICKONE = 404, UNLOCKED = 405, BONUSBANKGOLD = 406, GETKRAVOPASSTOUNLOCK = 407,
  COLLECTEARLIERREWARDS = 408, UNLOCKSEASONREWARDS = 409, GETMORETOKENS = 410,
  REWARDTIERSCOMPLETED = 411, BONUSBANK = 412, LASTPLAYEDUTC = 413, LOGGINGOUTTEXT = 414,
  AREYOUSURE = 415, TIERUNLOCKED = 416, FRIENDS = 417, FRIENDSLIST = 418, YOUDONTHAVEANY = 419,
  ADDFRIEND = 420, ASKYOURFRIEND = 421, ADD = 422, INVITATIONFROM = 423,
  FRIENDINVITATIONFROM = 424, ATTENTION = 425, AREYOUSUREYOUWANT = 426, USERNOTFOUND = 427,
  USERISALREADYADDED = 428, FRIENDNOTFOUND = 429, FRIENDLISTFULL = 430,
  FRIENDREQUESTNOLONGEREXISTS = 431, FRIENDISNOTAVAILABLE = 432, GOTITBUTTON = 433,
  ENTERFRIENDSID = 434, MATCHTYPE = 435, SELECTYOURGAMEMODE = 436, ALLFRIENDS = 437,
  YOURFRIENDHASDECLINEDYOURINVITATION = 438, INVITATIONDECLINED = 439, GOLDRUSHEVENTISONNOW = 440,
  LEAGUEPACK = 441, ARENA1PACK = 442, BONUSGOLD = 443, BEGINNER = 444, POWERUP = 445, SOCIAL = 446,
  KRAVOPASSBUNDLE = 447, ABILITYPACKINFO = 448, KRAVOPASSGETMORE = 449, SEVENDAYLOGINGIFT = 450,
  GOLDINFO = 451, GEMINFO = 452, UNLOCKREWARDS = 453, COMPLETEBEGINNER = 454, ARENASHUFFLED = 455,
  COOP = 456, EMOTE = 457, VERIFYINGASSETS = 458, INQUEUE = 459, CHAMPIONSARENA = 460,
  TOURNAMENTTOOLTIP = 461, NEWARENAREACHED = 462, NEWARENAMODIFIERS = 463, NEWCHARACTERS = 464,
  // EVENTSENDIN10MIN = 465 and EVENTENDSINTENMINUTES = 644 are two members with two keys,
  // "eventsendin10min" and "eventendsintenminutes". They differ in where the S stands and in
  // digits against words, so neither can replace the other in stored data or in a key lookup.
  EVENTSENDIN10MIN = 465, NOW = 466, FACTION = 467, FACTIONS = 468, FACTIONUNITS = 469,
  FACTIONPERKS = 470, PERKOFTHEWEEK = 471, BOOSTER = 472, EFFECTDIFFERS = 473, PERKACTIVE = 474,
  FACTIONPERKSUNLOCK = 475, REMAINING = 476, DURATION = 477, FOUND = 478, FACTIONNAME = 479,
  // The twelve month abbreviations are consecutive, so a month counted from 1 maps to 482 + month:
  // May gives 482 + 5 = 487 and December 482 + 12 = 494. With a zero-based month, such as tm_mon
  // from the C library, add it to JAN = 483 instead. Month 0 in the first form would give
  // DETERMININGFACTION, and month 13 would give DIDYOUENJOY.
  CHESTDISCOUNT = 480, DISCOUNT = 481, DETERMININGFACTION = 482, JAN = 483, FEB = 484, MAR = 485,
  APR = 486, MAY = 487, JUN = 488, JUL = 489, AUG = 490, SEP = 491, OCT = 492, NOV = 493,
  DEC = 494, DIDYOUENJOY = 495, SELECTONEANSWER = 496, NOTREALLY = 497, ABSOLUTELY = 498,
  // BATTLEWASSTOMP = 499 to IMADEACOMEBACK = 504 are six consecutive statements, enclosed by
  // NOTREALLY = 497 and ABSOLUTELY = 498 before them and SEND = 505 after them. Code that walks
  // the statements by number has to stop at 504, or SEND would appear as one more statement.
  BATTLEWASSTOMP = 499, ITWASACLOSEGAME = 500, MYOPPONENTSSTRONGER = 501, IPLAYEDBETTER = 502,
  MYOPPONENTWASOVERPOWERED = 503, IMADEACOMEBACK = 504, SEND = 505, FILLALLTHEQUESTIONS = 506,
  ADDRESSABLEHEADER = 507, ADDRESSABLETEXT = 508, ADDRESSABLEBUTTONTEXT = 509,
  SPINTHEROULETTEEXP = 510, SPIN = 511, UNLOCKEVENTPASS = 512, EVENTPASS = 513, CANONBALLEXP = 514,
  INFORMATION = 515, CHANCEOFRECEIVING = 516, TREASUREPASSEXP = 517, TREASUREHASSTARTED = 518,
  TREASUREHASSTARTEDEXP = 519, SHOOT = 520, TOKENDESCRIPTION = 521, EVENTTOKENS = 522,
  // The four numbered steps follow their unnumbered title, so the value is TREASUREHUNT plus the
  // step: step 3 is 523 + 3 = 526. Step 0 would yield the title itself and step 5 would yield
  // NOTENOUGHCURRENCY = 528.
  TREASUREHUNT = 523, TREASUREHUNTTUTO1 = 524, TREASUREHUNTTUTO2 = 525, TREASUREHUNTTUTO3 = 526,
  TREASUREHUNTTUTO4 = 527, NOTENOUGHCURRENCY = 528, BUYEVENTPASSTOUNLOCK = 529, CANNONBALL = 530,
  // LOADING1 = 535 is a different text from LOADING = 1. The trailing 1 belongs to the name and
  // has no relation to the value of the other member, which is easy to misread when a plain number
  // from the data is compared with the names.
  TREASUREPASS = 531, COLLECTTHEREWARDS = 532, READYTOSPIN = 533, NEWEVENT = 534, LOADING1 = 535,
  UPDATING = 536, CHECKINGFORUPDATES = 537, CRITDAMAGEDESCRIPTON = 538, NOTSUMMONED = 539,
  HEROSHARDS = 540, SUMMON = 541, CRITICALDAMAGE = 542, SPECIALOFFERAVAILABLE = 543,
  REACHARENA = 544, SUPPORTCHEST = 545, VICTORYCHEST = 546, ARCANGELABILITYONE = 547,
  ARCANGELABILITYTWO = 548, KEY = 549, NOTENOUGHKEY = 550, MAXCOOPCHEST = 551, KEYAMOUNTINFO = 552,
  COLLECTMOREKEYS = 553, AFFECTEDARENAS = 554, COLLECT = 555, CONTINUE = 556, MODIFIERPOOL = 557,
  ADCHEST = 558, TWOQUESTSREFILLIN = 559, REFILLNOW = 560, CHESTISREADY = 561, WATCHANADRULE = 562,
  GETANADCHEST = 563, YOUNEEDTWOEMPTYSLOTS = 564, GETPASS = 565, COMPLETETHESEASONALQUESTS = 566,
  CHAPTER = 567, PASTCHAPTER = 568, NEXTCHAPTER = 569, COMPLETETHEPREVIOUSQUEST = 570,
  COMPLETEALLTHEQUESTSOFACHAPTER = 571, COMPLETED = 572, COMPLETETHECURRENTCHAPTER = 573,
  ALLQUESTSINTHISCHAPTERCOMPLETED = 574, COMEBACKLATERFORMOREQUESTS = 575,
  WATCHANADANDGETTWONEWQUESTS = 576, QUESTCOMPLETED = 577, CURRENTCHAPTER = 578,
  COMPLETETHEBEGINNERQUESTS = 579, COMPLETETHEBEGINNERQUESTSINCAREER = 580, REFILL = 581,
  LEAGUEMODIFIERDESC = 582, LIVEOPSPASSGRINDDESCRIPTION = 583, BONUSPRIZE = 584,
  LIVEOPSSOFTCURRENCY = 585, LIVEOPSHARDCURRENCY = 586, COLLECTIONS = 587, AVAILABLE = 588,
  // The TUTO numbering resumes here after TUTO14 = 21, now with an offset of 575: TUTO15 is 575 +
  // 15 = 590 and TUTO23 is 575 + 23 = 598. A loop over tutorial steps must switch offsets between
  // 14 and 15; counting on from TUTO14 would run into the MENUTUTO members.
  NEXTREWARDS = 589, TUTO15 = 590, TUTO16 = 591, TUTO17 = 592, TUTO18 = 593, TUTO19 = 594,
  // After TUTO23 = 598 the next value, 599, is TUTO31. No members exist for 24 to 30, so the
  // offset of 575 fails here as well: 575 + 31 = 606 is TUTOSTEPCOMPLETE. Step 31 has to be named
  // directly.
  TUTO20 = 595, TUTO21 = 596, TUTO22 = 597, TUTO23 = 598, TUTO31 = 599, TUTOCOMPLETE = 600,
  // TUTOSTEP1 to TUTOSTEP4 are 601 plus the step number, ending at 605. TUTONORMAL = 601 lies just
  // below and TUTOSTEPCOMPLETE = 606 just above, so a step counter that is off by one at either
  // end still gives a valid member, but the wrong text, and no fallback key reveals it.
  TUTONORMAL = 601, TUTOSTEP1 = 602, TUTOSTEP2 = 603, TUTOSTEP3 = 604, TUTOSTEP4 = 605,
  TUTOSTEPCOMPLETE = 606, TUTOTAPANYWHERE = 607, TUTOWELCOME = 608, LIVEOPSPASSDESCRIPTION = 609,
  EVENT = 610, COLLECTIONCOMPLETEDDESCRIPTION = 611, COLLECTIONCOMPLETED = 612, EXCHANGE = 613,
  ORNAMENTCOLLECTION = 614, COLLECTIONPAGERULE = 615, SNOWFALLHASSTARTED = 616,
  SNOWFALLPOPUPDESCRIPTION = 617, SOON = 618, EVENTREWARD = 619, NOTENOUGHTOKEN = 620,
  // In this group the title follows no fixed position. COOPBANTITLE = 622 precedes COOPBAN = 623,
  // and COOPBANMENUTITLE = 626 precedes COOPBANMENU = 627, yet COOPWARNINGINGAME = 624 and
  // COOPWARNING = 625 are two warning members with no title between them. Plain COOP is far away
  // at 456.
  SNOWFALLFEST = 621, COOPBANTITLE = 622, COOPBAN = 623, COOPWARNINGINGAME = 624,
  COOPWARNING = 625, COOPBANMENUTITLE = 626, COOPBANMENU = 627, COOPCAPMESSAGE = 628,
  COOPADCAPMESSAGE = 629, WATCHANAD = 630, ZEROTOHEROINFO = 631, COMEBACKLATER = 632,
  ALREADYFILLED = 633, LIVOPSRULES1 = 634, LIVOPSRULES2 = 635, LIVOPSRULES3 = 636,
  // The ornament members cover three rarities, 638 to 640, in the same order as COMMON, RARE and
  // EPIC at 67 to 69, so the distance is 571 for each. There is no ornament member for LEGENDARY:
  // 70 + 571 = 641 is ALREADYINDECK.
  LIVOPSRULES4 = 637, ORNAMENTCOMMON = 638, ORNAMENTRARE = 639, ORNAMENTEPIC = 640,
  // EVENTENDSINTENMINUTES = 644 is the highest value. A new member goes after it as 645, which
  // leaves every stored number valid. It also needs a constant of the same name in
  // LocalizationConstants, a result in GetStringReference and a kMemberCount of 646; otherwise the
  // number range and the key lookup no longer agree.
  ALREADYINDECK = 641, EVENTSNOTUNLOCKED = 642, UNLOCKSATARENAX = 643, EVENTENDSINTENMINUTES = 644,
};

// The key string of every member, named like the member.
struct LocalizationConstants {
  // These seven language codes share the struct with the text keys but have no LocalizedStringEnum
  // member, so they take no part in the number-to-key lookup. They are two-letter codes without a
  // region: a locale such as "pt-BR" does not compare equal to "pt" and has to be cut to its
  // language part first. None of the seven equals a text key below, although "no", "ok", "on" and
  // "go" are also two letters long.
  static constexpr std::string_view ENGLISH_ISO_CODE = "en";
  static constexpr std::string_view FRENCH_ISO_CODE = "fr";
  static constexpr std::string_view GERMAN_ISO_CODE = "de";
  static constexpr std::string_view ITALIAN_ISO_CODE = "it";
  static constexpr std::string_view PORTUGUESE_ISO_CODE = "pt";
  static constexpr std::string_view SPANISH_ISO_CODE = "es";
  static constexpr std::string_view TURKISH_ISO_CODE = "tr";
  // From here the constants stand in the order of the enum values, 0 to 644, which makes it
  // possible to check the two lists side by side. This key departs from its member name in both
  // length and case: REF becomes "Reference", with capital A and R. Text code that receives it
  // cannot tell an unset field from an out-of-range number, since both lead to this string.
  static constexpr std::string_view NOTASSIGNEDREF = "notAssignedReference";
  // Each constant is a view of a string literal, which lives as long as the program, so the views
  // can be copied and kept without owning anything. Because each view covers its whole literal,
  // data() is also null-terminated here, which is not true of string_view in general. Static
  // constexpr members are implicitly inline since C++17, so including this header in many source
  // files needs no separate definition.
  static constexpr std::string_view LOADING = "loading";
  static constexpr std::string_view WELCOME = "welcome";
  static constexpr std::string_view TOSPRIVACY = "tosprivacy";
  static constexpr std::string_view ACCEPT = "accept";
  static constexpr std::string_view SIGNFB = "signfb";
  static constexpr std::string_view SIGNGOOGLE = "signgoogle";
  static constexpr std::string_view SIGNGUEST = "signguest";
  // The step numbers in the keys are not zero-padded. Sorted as text, "tuto10" comes before
  // "tuto2", and "tuto1" is a prefix of "tuto10" to "tuto19". Keys must be matched in full, and
  // their alphabetical order must not be taken for the step order.
  static constexpr std::string_view TUTO1 = "tuto1";
  static constexpr std::string_view TUTO2 = "tuto2";
  static constexpr std::string_view TUTO3 = "tuto3";
  static constexpr std::string_view TUTO4 = "tuto4";
  static constexpr std::string_view TUTO5 = "tuto5";
  static constexpr std::string_view TUTO6 = "tuto6";
  static constexpr std::string_view TUTO7 = "tuto7";
  static constexpr std::string_view TUTO8 = "tuto8";
  static constexpr std::string_view TUTO9 = "tuto9";
  static constexpr std::string_view TUTO10 = "tuto10";
  static constexpr std::string_view TUTO11 = "tuto11";
  static constexpr std::string_view TUTO12 = "tuto12";
  static constexpr std::string_view TUTO13 = "tuto13";
  static constexpr std::string_view TUTO14 = "tuto14";
  // The key "menututo1" contains "tuto1", so a substring search for a tutorial key also hits the
  // menu tutorial. Comparing whole strings, or at least the start of the key, keeps the two series
  // apart.
  static constexpr std::string_view MENUTUTO1 = "menututo1";
  static constexpr std::string_view MENUTUTO2 = "menututo2";
  static constexpr std::string_view MENUTUTO3 = "menututo3";
  static constexpr std::string_view MENUTUTO4 = "menututo4";
  static constexpr std::string_view MENUTUTO5 = "menututo5";
  static constexpr std::string_view MENUTUTO6 = "menututo6";
  static constexpr std::string_view MENUTUTO7 = "menututo7";
  static constexpr std::string_view MENUTUTO8 = "menututo8";
  static constexpr std::string_view MENUTUTO9 = "menututo9";
  static constexpr std::string_view DAILYDEAL = "dailydeal";
  static constexpr std::string_view NEWDEALSIN = "newdealsin";
  static constexpr std::string_view FREE = "free";
  static constexpr std::string_view UNLOCKSAT = "unlocksat";
  static constexpr std::string_view CHESTS = "chests";
  static constexpr std::string_view GOLD = "gold";
  static constexpr std::string_view GEM = "gem";
  static constexpr std::string_view ARENA = "arena";
  static constexpr std::string_view SILVERCHEST = "silverchest";
  static constexpr std::string_view GOLDCHEST = "goldchest";
  static constexpr std::string_view MEGACHEST = "megachest";
  static constexpr std::string_view IRONCHEST = "ironchest";
  static constexpr std::string_view DIAMONDCHEST = "diamondchest";
  static constexpr std::string_view LEGENDARYCHEST = "legendarychest";
  static constexpr std::string_view MAIL = "mail";
  static constexpr std::string_view SETTINGS = "settings";
  static constexpr std::string_view COMMUNITY = "community";
  static constexpr std::string_view KNOWLEDGE = "knowledge";
  static constexpr std::string_view NEWS = "news";
  static constexpr std::string_view MUSIC = "music";
  static constexpr std::string_view SOUNDEFFECTS = "soundeffects";
  static constexpr std::string_view DAMAGENUMBERS = "damagenumbers";
  static constexpr std::string_view PRIVACYPOLICY = "privacypolicy";
  static constexpr std::string_view TOS = "tos";
  static constexpr std::string_view HELPANDSUPPORT = "helpandsupport";
  static constexpr std::string_view FAQ = "faq";
  static constexpr std::string_view CONTACTUS = "contactus";
  static constexpr std::string_view SIGNOUT = "signout";
  static constexpr std::string_view COPY = "copy";
  static constexpr std::string_view PASTE = "paste";
  static constexpr std::string_view BYRARITY = "byrarity";
  static constexpr std::string_view BYARENA = "byarena";
  static constexpr std::string_view BYLEVEL = "bylevel";
  static constexpr std::string_view UNITS = "units";
  static constexpr std::string_view UNIT = "unit";
  static constexpr std::string_view UNITSTOBEFOUND = "unitstobefound";
  static constexpr std::string_view COMMON = "common";
  static constexpr std::string_view RARE = "rare";
  static constexpr std::string_view EPIC = "epic";
  static constexpr std::string_view LEGENDARY = "legendary";
  static constexpr std::string_view CARD = "card";
  static constexpr std::string_view HERO = "hero";
  static constexpr std::string_view HEROES = "heroes";
  static constexpr std::string_view UPGRADE = "upgrade";
  static constexpr std::string_view INFO = "info";
  static constexpr std::string_view TARGET = "target";
  // The key is "managenareted", whose letters are ordered differently from the member name.
  // Lower-casing MANAGENERATED gives "managenerated", which does not compare equal.
  // EXTRAMANAGENERATED, by contrast, has the regular spelling "extramanagenerated", so the two
  // must not be brought into line by analogy. The key has to stay letter for letter what the text
  // tables use.
  static constexpr std::string_view MANAGENERATED = "managenareted";
  static constexpr std::string_view TYPE = "type";
  static constexpr std::string_view COOLDOWN = "cooldown";
  static constexpr std::string_view DAMAGE = "damage";
  static constexpr std::string_view ATTACKSPEED = "attackspeed";
  static constexpr std::string_view AREADAMAGE = "areadamage";
  static constexpr std::string_view XPPOINTS = "xppoints";
  static constexpr std::string_view BUFFEDDAMAGE = "buffeddamage";
  static constexpr std::string_view NUMBEROFCROWNS = "numberofcrowns";
  static constexpr std::string_view ORBITINGTIME = "orbitingtime";
  static constexpr std::string_view TRAPDURATION = "trapduration";
  static constexpr std::string_view DAMAGEPERSECOND = "damagepersecond";
  static constexpr std::string_view ARMORREDUCTION = "armorreduction";
  static constexpr std::string_view SLOWEFFECT = "sloweffect";
  static constexpr std::string_view GROWINGRATIO = "growingratio";
  static constexpr std::string_view EMOTES = "emotes";
  static constexpr std::string_view EMOTESTOBEFOUND = "emotestobefound";
  static constexpr std::string_view EVENTS = "events";
  static constexpr std::string_view LOOKINGBATTLE = "lookingbattle";
  static constexpr std::string_view LOOKINGCOOP = "lookingcoop";
  static constexpr std::string_view PLAYERPROFILE = "playerprofile";
  static constexpr std::string_view PROFILE = "profile";
  static constexpr std::string_view USERLEVEL = "userlevel";
  static constexpr std::string_view BATTLEDECK = "battledeck";
  static constexpr std::string_view STATISTICS = "statistics";
  static constexpr std::string_view VICTORIES = "victories";
  static constexpr std::string_view DEFEATS = "defeats";
  static constexpr std::string_view BESTWAVE = "bestwave";
  static constexpr std::string_view MAXTROPHIES = "maxtrophies";
  static constexpr std::string_view UNITSUNLOCKED = "unitsunlocked";
  static constexpr std::string_view NAMECHANGE = "namechange";
  static constexpr std::string_view NAMEWARNING = "namewarning";
  static constexpr std::string_view AVATARS = "avatars";
  static constexpr std::string_view SELECT = "select";
  static constexpr std::string_view CARDUNLOCKS = "cardunlocks";
  static constexpr std::string_view CANCEL = "cancel";
  static constexpr std::string_view RANDOMBOSS = "randomboss";
  static constexpr std::string_view STARTSIN = "startsin";
  static constexpr std::string_view SUDDENDEATH = "suddendeath";
  // The plain key "suddendeath" is a prefix of both the short and the long variant, and the
  // doublemana and monsterrush keys follow the same scheme. Appending "short" or "long" to one of
  // these three plain keys gives an existing key. For "snowballchallenge" this works with "short",
  // but no constant exists with "long".
  static constexpr std::string_view SUDDENDEATHSHORT = "suddendeathshort";
  static constexpr std::string_view SUDDENDEATHLONG = "suddendeathlong";
  static constexpr std::string_view DOUBLEMANA = "doublemana";
  static constexpr std::string_view DOUBLEMANASHORT = "doublemanashort";
  static constexpr std::string_view DOUBLEMANALONG = "doublemanalong";
  static constexpr std::string_view MONSTERRUSH = "monsterrush";
  static constexpr std::string_view MONSTERRUSHSHORT = "monsterrushshort";
  static constexpr std::string_view MONSTERRUSHLONG = "monsterrushlong";
  static constexpr std::string_view EVENTRULESHEADLINE = "eventrulesheadline";
  static constexpr std::string_view EVENTRULESEXPLANATION = "eventrulesexplanation";
  static constexpr std::string_view EVENTPOINTSHEADLINE = "eventpointsheadline";
  static constexpr std::string_view EVENTPOINTSEXPLANATION = "eventpointsexplanation";
  static constexpr std::string_view EVENTCARDLEVELHEADLINE = "eventcardlevelheadline";
  static constexpr std::string_view EVENTCARDLEVELEXPLANATION = "eventcardlevelexplanation";
  static constexpr std::string_view INSTANTKILLCHANCE = "instantkillchance";
  // The key has an i that the identifier lacks: MAXDAMAGEMULTIPLER stands for
  // "maxdamagemultiplier". Code that names the member uses the identifier's spelling, while a
  // table of texts is searched by the key's spelling, so a search of the project for one form does
  // not find the other.
  static constexpr std::string_view MAXDAMAGEMULTIPLER = "maxdamagemultiplier";
  // The key reads "poisiondamagesecond", with an additional i compared with the member name. A
  // text entry filed under "poisondamagesecond" would not match this constant, because string_view
  // compares character by character.
  static constexpr std::string_view POISONDAMAGESECOND = "poisiondamagesecond";
  static constexpr std::string_view ATTACKSPEEDBUFF = "attackspeedbuff";
  static constexpr std::string_view BUFFEDSPLASHDAMAGE = "buffedsplashdamage";
  static constexpr std::string_view RAMPUPTIME = "rampuptime";
  static constexpr std::string_view DOUBLEBUFFCHANCE = "doublebuffchance";
  static constexpr std::string_view HEALTHLEVELFORINSTA = "healthlevelforinsta";
  static constexpr std::string_view TRAPINTERVAL = "trapinterval";
  static constexpr std::string_view MONSTERKILL = "monsterkill";
  static constexpr std::string_view DAMAGEREDUCTION = "damagereduction";
  static constexpr std::string_view EXPLOSIVETRAPDAMAGE = "explosivetrapdamage";
  static constexpr std::string_view EXPLOSIVETRAPCHANCE = "explosivetrapchance";
  static constexpr std::string_view SHIELDDURATION = "shieldduration";
  static constexpr std::string_view STUNCHANCE = "stunchance";
  static constexpr std::string_view STUNDURATION = "stunduration";
  static constexpr std::string_view STUNDURATIONDECREASE = "stundurationdecrease";
  static constexpr std::string_view DAMAGEBUFFMERGE = "damagebuffmerge";
  static constexpr std::string_view DAMAGEBUFFCONNECTION = "damagebuffconnection";
  static constexpr std::string_view DAMAGEBUFFMONSTER = "damagebuffmonster";
  static constexpr std::string_view SPLASHDAMAGE = "splashdamage";
  static constexpr std::string_view DESTRUCTIONCHANCE = "destructionchance";
  static constexpr std::string_view MINIONHEALTHBUFF = "minionhealthbuff";
  static constexpr std::string_view EXTRAMANAGENERATED = "extramanagenerated";
  static constexpr std::string_view SUCCESSCHANCE = "successchance";
  static constexpr std::string_view INCUBATIONTIME = "incubationtime";
  static constexpr std::string_view CHANCEOFRANKTWOSUMMON = "chanceofranktwosummon";
  static constexpr std::string_view ONETIMEREWARD = "onetimereward";
  static constexpr std::string_view TENWINSREWARD = "tenwinsreward";
  static constexpr std::string_view JOIN = "join";
  static constexpr std::string_view BUILDADECKFOR = "buildadeckfor";
  // The identifier has three Ls in CHALLLENGEEVENT, the key has two, "challengeevent". The member
  // must be written with three to compile, and the text must be looked up with two.
  static constexpr std::string_view CHALLLENGEEVENT = "challengeevent";
  static constexpr std::string_view LEADERBOARD = "leaderboard";
  static constexpr std::string_view PRIZES = "prizes";
  static constexpr std::string_view LOSES = "loses";
  static constexpr std::string_view WINS = "wins";
  static constexpr std::string_view REDEEMCODE = "redeemcode";
  static constexpr std::string_view LANGUAGE = "language";
  static constexpr std::string_view COMMUNITYNEWS = "communitynews";
  static constexpr std::string_view COMMUNITYCOMPLETE = "communitycomplete";
  static constexpr std::string_view COMMUNITYPROMO = "communitypromo";
  static constexpr std::string_view SUBSCRIBE = "subscribe";
  static constexpr std::string_view YES = "yes";
  static constexpr std::string_view NO = "no";
  static constexpr std::string_view OPENNOW = "opennow";
  static constexpr std::string_view LOCKED = "locked";
  static constexpr std::string_view SEASONPASSLEGENDARY = "seasonpasslegendary";
  static constexpr std::string_view SEASONPASSQUEUE = "seasonpassqueue";
  static constexpr std::string_view GETSEASONPASS = "getseasonpass";
  static constexpr std::string_view SEASONENDSIN = "seasonendsin";
  static constexpr std::string_view SEASONPASSUNLOCK = "seasonpassunlock";
  static constexpr std::string_view KRAVOPASS = "kravopass";
  static constexpr std::string_view FREEPASS = "freepass";
  static constexpr std::string_view CHOOSEONE = "chooseone";
  static constexpr std::string_view CLAIM = "claim";
  static constexpr std::string_view SEASONPASSGEMSKIP = "seasonpassgemskip";
  static constexpr std::string_view REWARDS = "rewards";
  static constexpr std::string_view SEASONPASSTIER = "seasonpasstier";
  static constexpr std::string_view RATEUS = "rateus";
  static constexpr std::string_view RATEUSTEXT = "rateustext";
  static constexpr std::string_view ALLOWNOTIF = "allownotif";
  static constexpr std::string_view ALLOWNOTIFTEXT = "allownotiftext";
  static constexpr std::string_view SPECIALOFFERARENA = "specialofferarena";
  static constexpr std::string_view EMOTEONE = "emoteone";
  static constexpr std::string_view EMOTETWO = "emotetwo";
  static constexpr std::string_view EMOTETHREE = "emotethree";
  static constexpr std::string_view EMOTEFOUR = "emotefour";
  static constexpr std::string_view EMOTEFIVE = "emotefive";
  static constexpr std::string_view EMOTESIX = "emotesix";
  static constexpr std::string_view CHESTSLOTSFULL = "chestslotsfull";
  static constexpr std::string_view OK = "ok";
  static constexpr std::string_view USE = "use";
  static constexpr std::string_view SELECTANEMOTE = "selectanemote";
  static constexpr std::string_view KRAVO = "kravo";
  static constexpr std::string_view ENDSIN = "endsin";
  static constexpr std::string_view WINSREWARD = "winsreward";
  static constexpr std::string_view SELECTACARD = "selectacard";
  static constexpr std::string_view TOP = "top";
  static constexpr std::string_view BOTTOM = "bottom";
  static constexpr std::string_view CHESTWARNING = "chestwarning";
  static constexpr std::string_view DAY = "day";
  static constexpr std::string_view DAILYLOGIN = "dailylogin";
  static constexpr std::string_view NEWPLAYER = "newplayer";
  static constexpr std::string_view ZEROTOHERO = "zerotohero";
  static constexpr std::string_view NOTENOUGHGOLDTEXT = "notenoughgoldtext";
  static constexpr std::string_view NOTENOUGHGOLDHEADER = "notenoughgoldheader";
  static constexpr std::string_view NOTENOUGHGEMTEXT = "notenoughgemtext";
  static constexpr std::string_view NOTENOUGHGEMHEADER = "notenoughgemheader";
  static constexpr std::string_view SHOWME = "showme";
  static constexpr std::string_view QUESTS = "quests";
  static constexpr std::string_view DAILY = "daily";
  static constexpr std::string_view SEASONAL = "seasonal";
  static constexpr std::string_view NEWQUESTSIN = "newquestsin";
  static constexpr std::string_view REFRESHQUESTTEXT = "refreshquesttext";
  static constexpr std::string_view PICKACARD = "pickacard";
  static constexpr std::string_view TAPTOCONTINUE = "taptocontinue";
  static constexpr std::string_view YOURGOLD = "yourgold";
  static constexpr std::string_view RESOURCE = "resource";
  static constexpr std::string_view CLAIMALL = "claimall";
  static constexpr std::string_view BUYSEASONPASS = "buyseasonpass";
  static constexpr std::string_view WARNINGTOKEN = "warningtoken";
  static constexpr std::string_view OPEN = "open";
  static constexpr std::string_view GETKRAVOGOLDBANK = "getkravogoldbank";
  static constexpr std::string_view GOLDBANK = "goldbank";
  static constexpr std::string_view GOLDBANKTEXT = "goldbanktext";
  static constexpr std::string_view MAX = "max";
  static constexpr std::string_view CONFIRMINGPURCHASE = "confirmingpurchase";
  static constexpr std::string_view CLAIMREWARD = "claimreward";
  static constexpr std::string_view CONNECTIONLOSTHEADER = "connectionlostheader";
  static constexpr std::string_view CONNECTIONLOSTTEXT = "connectionlosttext";
  static constexpr std::string_view RETRY = "retry";
  static constexpr std::string_view ENTERCODE = "entercode";
  static constexpr std::string_view CLAIMED = "claimed";
  static constexpr std::string_view THECODEMAXIMUM = "thecodemaximum";
  static constexpr std::string_view THECODEEXPIRED = "thecodeexpired";
  static constexpr std::string_view REDEMPTIONCODE = "redemptioncode";
  static constexpr std::string_view SPECIALOFFERS = "specialoffers";
  static constexpr std::string_view REFRESH = "refresh";
  static constexpr std::string_view GEMS = "gems";
  static constexpr std::string_view SHOP = "shop";
  static constexpr std::string_view DECK = "deck";
  static constexpr std::string_view BATTLE = "battle";
  static constexpr std::string_view CLAN = "clan";
  static constexpr std::string_view TIP = "tip";
  static constexpr std::string_view WHATISYOURNAME = "whatisyourname";
  static constexpr std::string_view PLEASEENTERNAME = "pleaseentername";
  static constexpr std::string_view ENTERNAME = "entername";
  static constexpr std::string_view USERNAMEENTERINFO = "usernameenterinfo";
  static constexpr std::string_view CONFIRM = "confirm";
  static constexpr std::string_view USERNAME = "username";
  static constexpr std::string_view WAVE = "wave";
  static constexpr std::string_view SURRENDERHEADER = "surrenderheader";
  static constexpr std::string_view SURRENDERINFO = "surrenderinfo";
  static constexpr std::string_view READY = "ready";
  static constexpr std::string_view MATCHFOUND = "matchfound";
  static constexpr std::string_view WAITINGFOROPPONENT = "waitingforopponent";
  static constexpr std::string_view RECONNECTING = "reconnecting";
  static constexpr std::string_view MATCHFINISHED = "matchfinished";
  static constexpr std::string_view SIGNAPPLE = "signapple";
  static constexpr std::string_view UNLOCKSIN = "unlocksin";
  static constexpr std::string_view WINRATE = "winrate";
  static constexpr std::string_view NOTIFICATION = "notification";
  static constexpr std::string_view SIGNOUTWARNING = "signoutwarning";
  static constexpr std::string_view SIGNOUTTEXT = "signouttext";
  static constexpr std::string_view NOTFOUND = "notfound";
  static constexpr std::string_view UNLOCKSONARENA = "unlocksonarena";
  static constexpr std::string_view XFACTOR = "xfactor";
  static constexpr std::string_view UNAFFECTED = "unaffected";
  static constexpr std::string_view PLAYERID = "playerid";
  static constexpr std::string_view ON = "on";
  static constexpr std::string_view OFF = "off";
  static constexpr std::string_view JOINOURCOMMUNITY = "joinourcommunity";
  // The identifiers are upper case while the keys are mostly lower case, and that difference
  // matters for the language: "new" here and "continue" further down are C++ keywords. NEW and
  // CONTINUE are valid names, but renaming the constants to match their keys would not compile for
  // these two.
  static constexpr std::string_view NEW = "new";
  static constexpr std::string_view PURCHASED = "purchased";
  static constexpr std::string_view SKIPTIER = "skiptier";
  static constexpr std::string_view EVENTRULES = "eventrules";
  static constexpr std::string_view SIGNINGOUT = "signingout";
  static constexpr std::string_view NOCONNECTION = "noconnection";
  static constexpr std::string_view SIGNOUTRELOG = "signoutrelog";
  static constexpr std::string_view SUBSCRIBED = "subscribed";
  static constexpr std::string_view SEASON = "season";
  static constexpr std::string_view SEASONALQUESTS = "seasonalquests";
  static constexpr std::string_view COMINGSOON = "comingsoon";
  static constexpr std::string_view NOTENOUGHCARDS = "notenoughcards";
  static constexpr std::string_view EMOTEALREADY = "emotealready";
  static constexpr std::string_view CARDALREADY = "cardalready";
  static constexpr std::string_view UNLOCKSATARENATWO = "unlocksatarenatwo";
  static constexpr std::string_view BUYKRAVO = "buykravo";
  static constexpr std::string_view UNLOCKSATARENAFIVE = "unlocksatarenafive";
  static constexpr std::string_view USERIDCOPIED = "useridcopied";
  static constexpr std::string_view MAXUPGRADE = "maxupgrade";
  // The key is "friendlymode", longer than the member name FRIENDLY. No constant here holds plain
  // "friendly", so a key made from the member name finds nothing that corresponds to it in this
  // list.
  static constexpr std::string_view FRIENDLY = "friendlymode";
  static constexpr std::string_view VICTORY = "victory";
  static constexpr std::string_view DEFEAT = "defeat";
  static constexpr std::string_view WAVES = "waves";
  static constexpr std::string_view KILLS = "kills";
  static constexpr std::string_view CAREER = "career";
  static constexpr std::string_view HOURSHORTENED = "hourshortened";
  static constexpr std::string_view MINUTESHORTENED = "minuteshortened";
  static constexpr std::string_view CREATE = "create";
  static constexpr std::string_view ROOMCODE = "roomcode";
  static constexpr std::string_view CONNECT = "connect";
  static constexpr std::string_view STAGE = "stage";
  static constexpr std::string_view COMPLETESTAGE = "completestage";
  static constexpr std::string_view ALLTASKCOMPLETE = "alltaskcomplete";
  static constexpr std::string_view COMPLETEPREVIOUS = "completeprevious";
  static constexpr std::string_view GO = "go";
  static constexpr std::string_view LOADINGMENU = "loadingmenu";
  static constexpr std::string_view FINDINGSCENES = "findingscenes";
  static constexpr std::string_view WRITINGDATA = "writingdata";
  static constexpr std::string_view FETCHINGUSERDATA = "fetchinguserdata";
  static constexpr std::string_view FETCHINGSERVERDATA = "fetchingserverdata";
  static constexpr std::string_view SELECTINGSERVER = "selectingserver";
  static constexpr std::string_view DOWNLOADRESOURCE = "downloadresource";
  static constexpr std::string_view LOADEDASSETS = "loadedassets";
  static constexpr std::string_view ERRORDOWNLOADRES = "errordownloadres";
  static constexpr std::string_view CANTLOADASSETS = "cantloadassets";
  static constexpr std::string_view CONNECTIONERRORMESSAGE = "connectionerrormessage";
  static constexpr std::string_view DATAERRORMESSAGE = "dataerrormessage";
  static constexpr std::string_view AUTHERRORMESSAGE = "autherrormessage";
  static constexpr std::string_view ACCOUNTLINKERROR = "accountlinkerror";
  static constexpr std::string_view ACCOUNTLINKEDINFO = "accountlinkedinfo";
  static constexpr std::string_view TRYANOTHERACCOUNT = "tryanotheraccount";
  static constexpr std::string_view MAINTENANCE = "maintenance";
  static constexpr std::string_view MAINTENANCEINFO = "maintenanceinfo";
  static constexpr std::string_view MAINTENANCEABOVEONEMIN = "maintenanceaboveonemin";
  static constexpr std::string_view MAINTENANCEONEMIN = "maintenanceonemin";
  static constexpr std::string_view MAINTENANCEBELOWONEMIN = "maintenancebelowonemin";
  static constexpr std::string_view CHESTSPEED = "chestspeed";
  static constexpr std::string_view CHESTSPEEDINFO = "chestspeedinfo";
  static constexpr std::string_view REWARDTIER = "rewardtier";
  static constexpr std::string_view CHOOSELEGENDARY = "chooselegendary";
  static constexpr std::string_view ACTIVATEPASS = "activatepass";
  static constexpr std::string_view CURRENT = "current";
  static constexpr std::string_view HIGHEST = "highest";
  static constexpr std::string_view RANDOMKRAVO = "randomkravo";
  static constexpr std::string_view SNOWBALLCHALLENGE = "snowballchallenge";
  static constexpr std::string_view SNOWBALLCHALLENGESHORT = "snowballchallengeshort";
  static constexpr std::string_view SNOWBALLRULE = "snowballrule";
  // The second rule carries a digit in its key but the first does not: "snowballrule", then
  // "snowballrule2". Building keys by appending the rule number would give "snowballrule1" for the
  // first, which is not among these constants. The randomkravorule pair behaves the same way.
  static constexpr std::string_view SNOWBALLRULE2 = "snowballrule2";
  static constexpr std::string_view RANDOMKRAVORULE = "randomkravorule";
  static constexpr std::string_view RANDOMKRAVORULE2 = "randomkravorule2";
  static constexpr std::string_view MINUTES = "minutes";
  static constexpr std::string_view ACTIVATE = "activate";
  static constexpr std::string_view NONE = "none";
  static constexpr std::string_view FIRST = "first";
  static constexpr std::string_view STRONGEST = "strongest";
  static constexpr std::string_view CLOSEST = "closest";
  static constexpr std::string_view RANDOM = "random";
  static constexpr std::string_view FIRSTUNAFFECTED = "firstunaffected";
  static constexpr std::string_view FIRSTNOTFROZEN = "firstnotfrozen";
  static constexpr std::string_view RANDOMUNAFFECTED = "randomunaffected";
  static constexpr std::string_view MERGE = "merge";
  static constexpr std::string_view TRAP = "trap";
  static constexpr std::string_view INCOME = "income";
  static constexpr std::string_view DEBUFF = "debuff";
  static constexpr std::string_view BUFF = "buff";
  static constexpr std::string_view CHANCE = "chance";
  static constexpr std::string_view LEAGUE = "league";
  static constexpr std::string_view PICKAUNIT = "pickaunit";
  static constexpr std::string_view PICKAHERO = "pickahero";
  static constexpr std::string_view SKIP = "skip";
  static constexpr std::string_view RESTART = "restart";
  static constexpr std::string_view PICKACARDTOBUILDYOURDECK = "pickacardtobuildyourdeck";
  static constexpr std::string_view VALUE = "value";
  static constexpr std::string_view CELEBRATEYOURPROGRESSTOARENA = "celebrateyourprogresstoarena";
  static constexpr std::string_view CELEBRATEYOURPROGRESSTOLEAGUE = "celebrateyourprogresstoleague";
  static constexpr std::string_view GETMORE = "getmore";
  static constexpr std::string_view STARTUNLOCK = "startunlock";
  static constexpr std::string_view PICKALEGENDARYCARDOFYOURCHOICE = "pickalegendarycardofyourchoice";
  static constexpr std::string_view DAYS = "days";
  static constexpr std::string_view EPICSUNDAY = "epicsunday";
  static constexpr std::string_view CREATING = "creating";
  static constexpr std::string_view WATCHAD = "watchad";
  static constexpr std::string_view INVALIDCODE = "invalidcode";
  static constexpr std::string_view BATTLEREWARDS = "battlerewards";
  static constexpr std::string_view KRAVOPASSINCLUDES = "kravopassincludes";
  static constexpr std::string_view GAMESAVEDONDEVICE = "gamesavedondevice";
  static constexpr std::string_view GAMESAVEDONCLOUD = "gamesavedoncloud";
  static constexpr std::string_view WELCOMEBACK = "welcomeback";
  static constexpr std::string_view KEEPLOCALDATA = "keeplocaldata";
  static constexpr std::string_view LOADGAME = "loadgame";
  static constexpr std::string_view WARNINGTHISACTION = "warningthisaction";
  static constexpr std::string_view EXCLUSIVEPREMIUMEMOTE = "exclusivepremiumemote";
  static constexpr std::string_view UNLIMITEDENTRIES = "unlimitedentries";
  static constexpr std::string_view ADISNOTLOADED = "adisnotloaded";
  static constexpr std::string_view NOCHEST = "nochest";
  static constexpr std::string_view UNLOCKABONUS = "unlockabonus";
  static constexpr std::string_view UNLIMITEDENTRIESFOR = "unlimitedentriesfor";
  static constexpr std::string_view WEFOUNDANOTHER = "wefoundanother";
  static constexpr std::string_view TROPHY = "trophy";
  static constexpr std::string_view LASTPLAYED = "lastplayed";
  static constexpr std::string_view ACTIVATED = "activated";
  static constexpr std::string_view CLAIMEARLIERREWARDS = "claimearlierrewards";
  static constexpr std::string_view PICKONE = "pickone";
  static constexpr std::string_view UNLOCKED = "unlocked";
  static constexpr std::string_view BONUSBANKGOLD = "bonusbankgold";
  static constexpr std::string_view GETKRAVOPASSTOUNLOCK = "getkravopasstounlock";
  static constexpr std::string_view COLLECTEARLIERREWARDS = "collectearlierrewards";
  static constexpr std::string_view UNLOCKSEASONREWARDS = "unlockseasonrewards";
  static constexpr std::string_view GETMORETOKENS = "getmoretokens";
  static constexpr std::string_view REWARDTIERSCOMPLETED = "rewardtierscompleted";
  static constexpr std::string_view BONUSBANK = "bonusbank";
  static constexpr std::string_view LASTPLAYEDUTC = "lastplayedutc";
  static constexpr std::string_view LOGGINGOUTTEXT = "loggingouttext";
  static constexpr std::string_view AREYOUSURE = "areyousure";
  static constexpr std::string_view TIERUNLOCKED = "tierunlocked";
  static constexpr std::string_view FRIENDS = "friends";
  static constexpr std::string_view FRIENDSLIST = "friendslist";
  static constexpr std::string_view YOUDONTHAVEANY = "youdonthaveany";
  static constexpr std::string_view ADDFRIEND = "addfriend";
  // The key contains a word the identifier leaves out: ASKYOURFRIEND stands for
  // "askforyourfriend". It is one of the keys that cannot be derived from the member name by
  // changing case, so it must be read from this constant.
  static constexpr std::string_view ASKYOURFRIEND = "askforyourfriend";
  static constexpr std::string_view ADD = "add";
  static constexpr std::string_view INVITATIONFROM = "invitationfrom";
  static constexpr std::string_view FRIENDINVITATIONFROM = "friendinvitationfrom";
  static constexpr std::string_view ATTENTION = "attention";
  static constexpr std::string_view AREYOUSUREYOUWANT = "areyousureyouwant";
  static constexpr std::string_view USERNOTFOUND = "usernotfound";
  static constexpr std::string_view USERISALREADYADDED = "userisalreadyadded";
  static constexpr std::string_view FRIENDNOTFOUND = "friendnotfound";
  static constexpr std::string_view FRIENDLISTFULL = "friendlistfull";
  static constexpr std::string_view FRIENDREQUESTNOLONGEREXISTS = "friendrequestnolongerexists";
  static constexpr std::string_view FRIENDISNOTAVAILABLE = "friendisnotavailable";
  static constexpr std::string_view GOTITBUTTON = "gotitbutton";
  static constexpr std::string_view ENTERFRIENDSID = "enterfriendsid";
  static constexpr std::string_view MATCHTYPE = "matchtype";
  static constexpr std::string_view SELECTYOURGAMEMODE = "selectyourgamemode";
  static constexpr std::string_view ALLFRIENDS = "allfriends";
  // This is the longest key in the list, 35 characters. A fixed character buffer that is to hold
  // any of these keys as a C string needs at least 36 bytes, one of them for the terminating null.
  static constexpr std::string_view YOURFRIENDHASDECLINEDYOURINVITATION = "yourfriendhasdeclinedyourinvitation";
  static constexpr std::string_view INVITATIONDECLINED = "invitationdeclined";
  static constexpr std::string_view GOLDRUSHEVENTISONNOW = "goldrusheventisonnow";
  static constexpr std::string_view LEAGUEPACK = "leaguepack";
  static constexpr std::string_view ARENA1PACK = "arena1pack";
  static constexpr std::string_view BONUSGOLD = "bonusgold";
  static constexpr std::string_view BEGINNER = "beginner";
  static constexpr std::string_view POWERUP = "powerup";
  static constexpr std::string_view SOCIAL = "social";
  static constexpr std::string_view KRAVOPASSBUNDLE = "kravopassbundle";
  static constexpr std::string_view ABILITYPACKINFO = "abilitypackinfo";
  static constexpr std::string_view KRAVOPASSGETMORE = "kravopassgetmore";
  static constexpr std::string_view SEVENDAYLOGINGIFT = "sevendaylogingift";
  static constexpr std::string_view GOLDINFO = "goldinfo";
  static constexpr std::string_view GEMINFO = "geminfo";
  static constexpr std::string_view UNLOCKREWARDS = "unlockrewards";
  static constexpr std::string_view COMPLETEBEGINNER = "completebeginner";
  static constexpr std::string_view ARENASHUFFLED = "arenashuffled";
  static constexpr std::string_view COOP = "coop";
  static constexpr std::string_view EMOTE = "emote";
  static constexpr std::string_view VERIFYINGASSETS = "verifyingassets";
  static constexpr std::string_view INQUEUE = "inqueue";
  static constexpr std::string_view CHAMPIONSARENA = "championsarena";
  static constexpr std::string_view TOURNAMENTTOOLTIP = "tournamenttooltip";
  static constexpr std::string_view NEWARENAREACHED = "newarenareached";
  static constexpr std::string_view NEWARENAMODIFIERS = "newarenamodifiers";
  static constexpr std::string_view NEWCHARACTERS = "newcharacters";
  static constexpr std::string_view EVENTSENDIN10MIN = "eventsendin10min";
  static constexpr std::string_view NOW = "now";
  static constexpr std::string_view FACTION = "faction";
  static constexpr std::string_view FACTIONS = "factions";
  static constexpr std::string_view FACTIONUNITS = "factionunits";
  static constexpr std::string_view FACTIONPERKS = "factionperks";
  static constexpr std::string_view PERKOFTHEWEEK = "perkoftheweek";
  static constexpr std::string_view BOOSTER = "booster";
  static constexpr std::string_view EFFECTDIFFERS = "effectdiffers";
  static constexpr std::string_view PERKACTIVE = "perkactive";
  static constexpr std::string_view FACTIONPERKSUNLOCK = "factionperksunlock";
  static constexpr std::string_view REMAINING = "remaining";
  static constexpr std::string_view DURATION = "duration";
  static constexpr std::string_view FOUND = "found";
  static constexpr std::string_view FACTIONNAME = "factionname";
  static constexpr std::string_view CHESTDISCOUNT = "chestdiscount";
  static constexpr std::string_view DISCOUNT = "discount";
  // The key says more than the name: DETERMININGFACTION stands for "determiningthisweeksfaction".
  // The neighbouring faction keys are plain lower-case copies of their names, so this one is
  // easily missed when keys are regenerated from the enum.
  static constexpr std::string_view DETERMININGFACTION = "determiningthisweeksfaction";
  static constexpr std::string_view JAN = "jan";
  static constexpr std::string_view FEB = "feb";
  static constexpr std::string_view MAR = "mar";
  static constexpr std::string_view APR = "apr";
  static constexpr std::string_view MAY = "may";
  static constexpr std::string_view JUN = "jun";
  static constexpr std::string_view JUL = "jul";
  static constexpr std::string_view AUG = "aug";
  static constexpr std::string_view SEP = "sep";
  static constexpr std::string_view OCT = "oct";
  static constexpr std::string_view NOV = "nov";
  static constexpr std::string_view DEC = "dec";
  static constexpr std::string_view DIDYOUENJOY = "didyouenjoy";
  static constexpr std::string_view SELECTONEANSWER = "selectoneanswer";
  static constexpr std::string_view NOTREALLY = "notreally";
  static constexpr std::string_view ABSOLUTELY = "absolutely";
  static constexpr std::string_view BATTLEWASSTOMP = "battlewasstomp";
  static constexpr std::string_view ITWASACLOSEGAME = "itwasaclosegame";
  // The identifier has a double S, MYOPPONENTSSTRONGER, where the key has one,
  // "myopponentstronger". The related key two entries on, "myopponentwasoverpowered", matches its
  // name exactly.
  static constexpr std::string_view MYOPPONENTSSTRONGER = "myopponentstronger";
  static constexpr std::string_view IPLAYEDBETTER = "iplayedbetter";
  static constexpr std::string_view MYOPPONENTWASOVERPOWERED = "myopponentwasoverpowered";
  // The key drops the A of the identifier: IMADEACOMEBACK stands for "imadecomeback". Lower-casing
  // the name would give "imadeacomeback", one character longer and therefore a different key.
  static constexpr std::string_view IMADEACOMEBACK = "imadecomeback";
  static constexpr std::string_view SEND = "send";
  static constexpr std::string_view FILLALLTHEQUESTIONS = "fillallthequestions";
  static constexpr std::string_view ADDRESSABLEHEADER = "addressableheader";
  static constexpr std::string_view ADDRESSABLETEXT = "addressabletext";
  static constexpr std::string_view ADDRESSABLEBUTTONTEXT = "addressablebuttontext";
  static constexpr std::string_view SPINTHEROULETTEEXP = "spintherouletteexp";
  static constexpr std::string_view SPIN = "spin";
  static constexpr std::string_view UNLOCKEVENTPASS = "unlockeventpass";
  static constexpr std::string_view EVENTPASS = "eventpass";
  // This key is written with a single n, "canonballexp", and agrees with its identifier. The
  // related CANNONBALL = 530 uses a double n in both name and key. Adding "exp" to "cannonball"
  // therefore does not produce this key, and making the two spellings uniform would change a key.
  static constexpr std::string_view CANONBALLEXP = "canonballexp";
  static constexpr std::string_view INFORMATION = "information";
  static constexpr std::string_view CHANCEOFRECEIVING = "chanceofreceiving";
  static constexpr std::string_view TREASUREPASSEXP = "treasurepassexp";
  static constexpr std::string_view TREASUREHASSTARTED = "treasurehasstarted";
  // The key replaces part of the name: TREASUREHASSTARTEDEXP stands for "treasureeventstartedexp".
  // The constant before it, "treasurehasstarted", is regular, so appending "exp" to that key does
  // not lead to this one.
  static constexpr std::string_view TREASUREHASSTARTEDEXP = "treasureeventstartedexp";
  static constexpr std::string_view SHOOT = "shoot";
  static constexpr std::string_view TOKENDESCRIPTION = "tokendescription";
  static constexpr std::string_view EVENTTOKENS = "eventtokens";
  static constexpr std::string_view TREASUREHUNT = "treasurehunt";
  static constexpr std::string_view TREASUREHUNTTUTO1 = "treasurehunttuto1";
  static constexpr std::string_view TREASUREHUNTTUTO2 = "treasurehunttuto2";
  static constexpr std::string_view TREASUREHUNTTUTO3 = "treasurehunttuto3";
  static constexpr std::string_view TREASUREHUNTTUTO4 = "treasurehunttuto4";
  static constexpr std::string_view NOTENOUGHCURRENCY = "notenoughcurrency";
  static constexpr std::string_view BUYEVENTPASSTOUNLOCK = "buyeventpasstounlock";
  static constexpr std::string_view CANNONBALL = "cannonball";
  static constexpr std::string_view TREASUREPASS = "treasurepass";
  static constexpr std::string_view COLLECTTHEREWARDS = "collecttherewards";
  static constexpr std::string_view READYTOSPIN = "readytospin";
  static constexpr std::string_view NEWEVENT = "newevent";
  static constexpr std::string_view LOADING1 = "loading1";
  static constexpr std::string_view UPDATING = "updating";
  static constexpr std::string_view CHECKINGFORUPDATES = "checkingforupdates";
  // The key has the complete word ending, "critdamagedescription", while the identifier lacks the
  // second I, CRITDAMAGEDESCRIPTON. Code has to use the shorter identifier, and text data the
  // longer key.
  static constexpr std::string_view CRITDAMAGEDESCRIPTON = "critdamagedescription";
  static constexpr std::string_view NOTSUMMONED = "notsummoned";
  static constexpr std::string_view HEROSHARDS = "heroshards";
  static constexpr std::string_view SUMMON = "summon";
  static constexpr std::string_view CRITICALDAMAGE = "criticaldamage";
  static constexpr std::string_view SPECIALOFFERAVAILABLE = "specialofferavailable";
  static constexpr std::string_view REACHARENA = "reacharena";
  static constexpr std::string_view SUPPORTCHEST = "supportchest";
  static constexpr std::string_view VICTORYCHEST = "victorychest";
  static constexpr std::string_view ARCANGELABILITYONE = "arcangelabilityone";
  static constexpr std::string_view ARCANGELABILITYTWO = "arcangelabilitytwo";
  static constexpr std::string_view KEY = "key";
  static constexpr std::string_view NOTENOUGHKEY = "notenoughkey";
  static constexpr std::string_view MAXCOOPCHEST = "maxcoopchest";
  static constexpr std::string_view KEYAMOUNTINFO = "keyamountinfo";
  static constexpr std::string_view COLLECTMOREKEYS = "collectmorekeys";
  static constexpr std::string_view AFFECTEDARENAS = "affectedarenas";
  static constexpr std::string_view COLLECT = "collect";
  static constexpr std::string_view CONTINUE = "continue";
  static constexpr std::string_view MODIFIERPOOL = "modifierpool";
  static constexpr std::string_view ADCHEST = "adchest";
  static constexpr std::string_view TWOQUESTSREFILLIN = "twoquestsrefillin";
  static constexpr std::string_view REFILLNOW = "refillnow";
  static constexpr std::string_view CHESTISREADY = "chestisready";
  static constexpr std::string_view WATCHANADRULE = "watchanadrule";
  static constexpr std::string_view GETANADCHEST = "getanadchest";
  static constexpr std::string_view YOUNEEDTWOEMPTYSLOTS = "youneedtwoemptyslots";
  static constexpr std::string_view GETPASS = "getpass";
  static constexpr std::string_view COMPLETETHESEASONALQUESTS = "completetheseasonalquests";
  static constexpr std::string_view CHAPTER = "chapter";
  static constexpr std::string_view PASTCHAPTER = "pastchapter";
  static constexpr std::string_view NEXTCHAPTER = "nextchapter";
  static constexpr std::string_view COMPLETETHEPREVIOUSQUEST = "completethepreviousquest";
  static constexpr std::string_view COMPLETEALLTHEQUESTSOFACHAPTER = "completeallthequestsofachapter";
  static constexpr std::string_view COMPLETED = "completed";
  static constexpr std::string_view COMPLETETHECURRENTCHAPTER = "completethecurrentchapter";
  static constexpr std::string_view ALLQUESTSINTHISCHAPTERCOMPLETED = "allquestsinthischaptercompleted";
  static constexpr std::string_view COMEBACKLATERFORMOREQUESTS = "comebacklaterformorequests";
  static constexpr std::string_view WATCHANADANDGETTWONEWQUESTS = "watchanadandgettwonewquests";
  static constexpr std::string_view QUESTCOMPLETED = "questcompleted";
  static constexpr std::string_view CURRENTCHAPTER = "currentchapter";
  static constexpr std::string_view COMPLETETHEBEGINNERQUESTS = "completethebeginnerquests";
  static constexpr std::string_view COMPLETETHEBEGINNERQUESTSINCAREER = "completethebeginnerquestsincareer";
  static constexpr std::string_view REFILL = "refill";
  static constexpr std::string_view LEAGUEMODIFIERDESC = "leaguemodifierdesc";
  static constexpr std::string_view LIVEOPSPASSGRINDDESCRIPTION = "liveopspassgrinddescription";
  static constexpr std::string_view BONUSPRIZE = "bonusprize";
  static constexpr std::string_view LIVEOPSSOFTCURRENCY = "liveopssoftcurrency";
  static constexpr std::string_view LIVEOPSHARDCURRENCY = "liveopshardcurrency";
  static constexpr std::string_view COLLECTIONS = "collections";
  static constexpr std::string_view AVAILABLE = "available";
  static constexpr std::string_view NEXTREWARDS = "nextrewards";
  // The keys continue the series "tuto1" to "tuto14" without any visible break, although the enum
  // values jump from 21 to 590. Forming a key from the step number works for 1 to 23 and for 31,
  // while forming the enum value from it needs two offsets and a special case.
  static constexpr std::string_view TUTO15 = "tuto15";
  static constexpr std::string_view TUTO16 = "tuto16";
  static constexpr std::string_view TUTO17 = "tuto17";
  static constexpr std::string_view TUTO18 = "tuto18";
  static constexpr std::string_view TUTO19 = "tuto19";
  static constexpr std::string_view TUTO20 = "tuto20";
  static constexpr std::string_view TUTO21 = "tuto21";
  static constexpr std::string_view TUTO22 = "tuto22";
  static constexpr std::string_view TUTO23 = "tuto23";
  static constexpr std::string_view TUTO31 = "tuto31";
  // The nine keys from here to "tutoWelcome" contain capital letters, unlike the numbered tuto
  // keys before them. String comparison distinguishes case, so "tutocomplete" is not equal to
  // "tutoComplete". A general step that lower-cases keys before looking them up would break these
  // nine along with the coop keys further down.
  static constexpr std::string_view TUTOCOMPLETE = "tutoComplete";
  static constexpr std::string_view TUTONORMAL = "tutoNormal";
  // Only the S is raised in the step keys, so the key for step 2 is "tutoStep2", and "tutostep2"
  // would not match. Prefix searches are also affected: "tutoStep" is the start of the four
  // numbered keys and of "tutoStepComplete", which is not a numbered step.
  static constexpr std::string_view TUTOSTEP1 = "tutoStep1";
  static constexpr std::string_view TUTOSTEP2 = "tutoStep2";
  static constexpr std::string_view TUTOSTEP3 = "tutoStep3";
  static constexpr std::string_view TUTOSTEP4 = "tutoStep4";
  static constexpr std::string_view TUTOSTEPCOMPLETE = "tutoStepComplete";
  static constexpr std::string_view TUTOTAPANYWHERE = "tutoTapAnywhere";
  static constexpr std::string_view TUTOWELCOME = "tutoWelcome";
  static constexpr std::string_view LIVEOPSPASSDESCRIPTION = "liveopspassdescription";
  static constexpr std::string_view EVENT = "event";
  static constexpr std::string_view COLLECTIONCOMPLETEDDESCRIPTION = "collectioncompleteddescription";
  static constexpr std::string_view COLLECTIONCOMPLETED = "collectioncompleted";
  static constexpr std::string_view EXCHANGE = "exchange";
  static constexpr std::string_view ORNAMENTCOLLECTION = "ornamentcollection";
  static constexpr std::string_view COLLECTIONPAGERULE = "collectionpagerule";
  static constexpr std::string_view SNOWFALLHASSTARTED = "snowfallhasstarted";
  static constexpr std::string_view SNOWFALLPOPUPDESCRIPTION = "snowfallpopupdescription";
  static constexpr std::string_view SOON = "soon";
  static constexpr std::string_view EVENTREWARD = "eventreward";
  static constexpr std::string_view NOTENOUGHTOKEN = "notenoughtoken";
  static constexpr std::string_view SNOWFALLFEST = "snowfallfest";
  // These eight keys are in mixed case as well, from "coopBanTitle" to "coopAdCapMessage". Plain
  // "coop", "maxcoopchest" and the other keys around this group stay in lower case, so no rule
  // based on the word coop predicts the spelling; take it from the constant.
  static constexpr std::string_view COOPBANTITLE = "coopBanTitle";
  static constexpr std::string_view COOPBAN = "coopBan";
  static constexpr std::string_view COOPWARNINGINGAME = "coopWarningInGame";
  static constexpr std::string_view COOPWARNING = "coopWarning";
  static constexpr std::string_view COOPBANMENUTITLE = "coopBanMenuTitle";
  static constexpr std::string_view COOPBANMENU = "coopBanMenu";
  static constexpr std::string_view COOPCAPMESSAGE = "coopCapMessage";
  static constexpr std::string_view COOPADCAPMESSAGE = "coopAdCapMessage";
  static constexpr std::string_view WATCHANAD = "watchanad";
  static constexpr std::string_view ZEROTOHEROINFO = "zerotoheroinfo";
  static constexpr std::string_view COMEBACKLATER = "comebacklater";
  static constexpr std::string_view ALREADYFILLED = "alreadyfilled";
  // The four rule keys have an e that the identifiers lack: LIVOPSRULES1 stands for
  // "liveopsrules1". Other members of this family, such as LIVEOPSPASSDESCRIPTION, are spelled
  // with the e in both places. A search for LIVEOPS in the code therefore does not find these four
  // identifiers.
  static constexpr std::string_view LIVOPSRULES1 = "liveopsrules1";
  static constexpr std::string_view LIVOPSRULES2 = "liveopsrules2";
  static constexpr std::string_view LIVOPSRULES3 = "liveopsrules3";
  static constexpr std::string_view LIVOPSRULES4 = "liveopsrules4";
  static constexpr std::string_view ORNAMENTCOMMON = "ornamentcommon";
  static constexpr std::string_view ORNAMENTRARE = "ornamentrare";
  static constexpr std::string_view ORNAMENTEPIC = "ornamentepic";
  static constexpr std::string_view ALREADYINDECK = "alreadyindeck";
  static constexpr std::string_view EVENTSNOTUNLOCKED = "eventsnotunlocked";
  static constexpr std::string_view UNLOCKSATARENAX = "unlocksatarenax";
  // This last constant belongs to value 644. Appending a text means adding its constant after this
  // one, so that the order still follows the enum and the two lists can be compared entry by
  // entry.
  static constexpr std::string_view EVENTENDSINTENMINUTES = "eventendsintenminutes";
};

// The step from number to key goes through a static method, so no object is created and no state
// is kept between calls. A number read from data is cast to LocalizedStringEnum and passed in; the
// result is a non-owning view. For instance, 301 is FRIENDLY and yields "friendlymode", not a
// string derived from the member's name. Since an out-of-range number yields an ordinary key
// instead of an error, a caller that must detect bad data has to check the range beforehand.
struct LocalizationStringEnumToStringReference {
  // The count includes member 0, so it is one more than the highest value: 644 + 1 = 645. Valid
  // numbers satisfy 0 <= value < kMemberCount, and a loop over real texts starts at 1. Nothing
  // ties this constant to the enum automatically, so it must be raised by hand with each appended
  // member; if it lags behind, range checks and loops that use it leave out the newest texts.
  static constexpr int32_t kMemberCount = 645;
  // The key string of a member; any value outside 1..644 (NOTASSIGNEDREF
  // included) gives "notAssignedReference".
  static std::string_view GetStringReference(LocalizedStringEnum stringEnum);
};

}  // namespace core
