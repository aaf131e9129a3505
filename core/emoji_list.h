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

inline constexpr std::array<EmojiCard, 8> kEmojiCards = {{{"emoji_smile", ":)"},
                                                          {"emoji_cry", ":'("},
                                                          {"emoji_wow", ":O"},
                                                          {"emoji_angry", ">:("},
                                                          {"emoji_cool", "B)"},
                                                          {"emoji_love", "<3"},
                                                          {"emoji_laugh", "XD"},
                                                          {"emoji_sleep", "-_-"}}};

inline constexpr int kTextEmojiCount = 6;

}  // namespace core
