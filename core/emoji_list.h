// The game's image emojis by index (the emoji list the battle panel, the
// emoji collection and the match's emoji check share). Text emojis are the
// indexes -1 to -6; their texts are the localised EMOTEONE..EMOTESIX.
#pragma once

#include <array>
#include <string_view>

namespace core {

struct EmojiCard {
  std::string_view name;  // the card's sprite among the downloaded assets
  std::string_view face;  // what the card shows while no sprite is loaded
};

// The bot's typed emote lists name emojis up to 22, so the list holds 23.
// Indexes are stored in emoji decks and unlocks: append, never reorder.
inline constexpr std::array<EmojiCard, 23> kEmojiCards = {{{"emoji_smile", ":)"},
                                                           {"emoji_cry", ":'("},
                                                           {"emoji_wow", ":O"},
                                                           {"emoji_angry", ">:("},
                                                           {"emoji_cool", "B)"},
                                                           {"emoji_love", "<3"},
                                                           {"emoji_laugh", "XD"},
                                                           {"emoji_sleep", "-_-"},
                                                           {"emoji_wink", ";)"},
                                                           {"emoji_thumbs_up", "(y)"},
                                                           {"emoji_rage", ">:O"},
                                                           {"emoji_tongue", ":P"},
                                                           {"emoji_party", "\\o/"},
                                                           {"emoji_shock", "O_O"},
                                                           {"emoji_grumpy", ">:|"},
                                                           {"emoji_smirk", ":>"},
                                                           {"emoji_yawn", "-o-"},
                                                           {"emoji_sad", ":("},
                                                           {"emoji_grin", ":D"},
                                                           {"emoji_tear", ";("},
                                                           {"emoji_gasp", ":o"},
                                                           {"emoji_sob", "T_T"},
                                                           {"emoji_dance", "^o^"}}};

inline constexpr int kTextEmojiCount = 6;

}  // namespace core
