// Record texts of the matched players' saved decks: the development join's
// "allDecks" arrives in this form from the client and is read with the
// bounded record codec.
#pragma once

#include <vector>

#include "battle/flow/match_types.h"
#include "core/serialize_extension.h"

namespace network::match {

// At most this many saved decks, of five units each.
inline constexpr size_t MAX_SAVED_DECKS = 16;

struct ServerPlayerDecks {
  std::vector<battle::flow::ServerPlayerDeck> decks;
};

}  // namespace network::match

namespace core {
template <>
struct RecordCodec<battle::flow::ServerPlayerDeck> {
  static constexpr std::string_view kKind = "ServerPlayerDeck";
  static void Write(platform::BinaryWriter& w, const battle::flow::ServerPlayerDeck& d);
  static void Read(RecordReader& r, battle::flow::ServerPlayerDeck& d);
};
template <>
struct RecordCodec<network::match::ServerPlayerDecks> {
  static constexpr std::string_view kKind = "ServerPlayerDecks";
  static void Write(platform::BinaryWriter& w, const network::match::ServerPlayerDecks& d);
  static void Read(RecordReader& r, network::match::ServerPlayerDecks& d);
};
}  // namespace core
