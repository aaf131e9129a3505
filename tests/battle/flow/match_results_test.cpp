/*
 * Sends end-of-match results through SerializeExtension and back, with and without the optional
 * chest, and checks that damaged text is rejected as a whole.
 */
#include "battle/flow/match_results.h"

#include <gtest/gtest.h>

namespace battle::flow {
namespace {

using core::SerializeExtension;

TEST(MatchResultsTest, ResultsTravelWithOrWithoutTheirChest) {
  UserGetEndGameSerializable won;
  won.trophy = 30;
  won.chest_id = "gold";
  won.userEndGameChestSerializable = UserEndGameChestSerializable{"gold", 3, false, 1'800'000'000'000};
  const auto friendly = UserGetEndGameSerializable::FriendlyResultSerializable(true);
  EXPECT_FALSE(friendly.userEndGameChestSerializable.has_value());
  // DeserializeData returns an optional, so equality with r also proves that the text was
  // accepted.
  for (const auto& r : {won, friendly, UserGetEndGameSerializable{}}) {
    EXPECT_EQ(SerializeExtension::DeserializeData<UserGetEndGameSerializable>(SerializeExtension::SerializeData(r)), r);
  }
  const UserEndGameChestSerializable none;
  // Pins the defaults of a chest nobody filled in; note the 1 and the true.
  EXPECT_EQ(none, (UserEndGameChestSerializable{"", 1, true, 0}));
  const UserGetCoopEndGameSerializable coop{12, false}, away{0, true};
  for (const auto& r : {coop, away}) {
    EXPECT_EQ(SerializeExtension::DeserializeData<UserGetCoopEndGameSerializable>(SerializeExtension::SerializeData(r)), r);
  }
  // A text cut short is refused, not read half.
  std::string text = SerializeExtension::SerializeData(won);
  // Dropping the last four characters leaves a valid beginning with an incomplete end.
  text.resize(text.size() - 4);
  EXPECT_EQ(SerializeExtension::DeserializeData<UserGetEndGameSerializable>(text), std::nullopt);
}

}  // namespace
}  // namespace battle::flow
