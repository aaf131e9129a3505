/*
 * Checks that a deck card narrows to its compact reconnection form and widens back as expected,
 * and that a deck's text form restores an equal deck or yields no value when it is malformed.
 */
#include "battle/flow/battle_deck.h"

#include <gtest/gtest.h>

namespace battle::flow {
namespace {

TEST(BattleDeckTest, CompactFormsCutAndWidenAsRecorded) {
  BattleDeckElement card{.index = -1, .id = "c7", .rankLevel = 300, .powerUpLevel = 2};
  ReconnectionBattleDeckElement compact = ReconnectionBattleDeckElement::From(card);
  // The rank keeps its low eight bits: 300 - 256 = 44.
  EXPECT_EQ(compact.rankLevel, 44);
  EXPECT_EQ(compact.index, -1);
  EXPECT_EQ(compact.id, "c7");
  EXPECT_EQ(compact.ToBattleDeckElement().index, -1);

  ReconnectionBattleDeckElement high{.index = 70, .id = "", .rankLevel = 1, .powerUpLevel = 200};
  // 200 must widen as an unsigned byte; read as signed it would become -56.
  EXPECT_EQ(high.ToBattleDeckElement().powerUpLevel, 200);
}

TEST(BattleDeckTest, DeckTextRoundTripsAndRejectsWrongCardCounts) {
  BattleDeck deck;
  for (int i = 0; i < 5; ++i) deck.units.push_back({i, std::string("u").append(std::to_string(i)), i + 1, 1});
  deck.hero = {4, "h4", 3, 1};
  auto back = core::SerializeExtension::DeserializeData<BattleDeck>(core::SerializeExtension::SerializeData(deck));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, deck);

  BattleDeck shortDeck = deck;
  // Four units instead of five, with the hero intact, so the unit count is the reason for the
  // refusal.
  shortDeck.units.pop_back();
  EXPECT_FALSE(core::SerializeExtension::DeserializeData<BattleDeck>(core::SerializeExtension::SerializeData(shortDeck)));
  EXPECT_FALSE(core::SerializeExtension::DeserializeData<BattleDeck>("garbage"));
}

}  // namespace
}  // namespace battle::flow
