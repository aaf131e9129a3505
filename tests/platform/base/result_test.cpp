/*
 * Checks that Result carries either a value or an error, that reading the value of a failed one
 * throws BadResultAccess, and that it also works for void and for types that can be moved but not
 * copied.
 */
#include "platform/base/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace platform {
namespace {

// Ok and Fail do not name the result type; both convert to it on return.
Result<int> Half(int v) {
  if (v % 2 != 0) return Fail("odd", "not even");
  return Ok(v / 2);
}

Result<std::string> Name(bool good) {
  if (!good) return Fail("bad", "no name");
  return Ok("ada");  // const char* widens to std::string
}

TEST(Result, CarriesValueOrError) {
  auto a = Half(8);
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(a.value(), 4);

  auto b = Half(3);
  ASSERT_FALSE(b.ok());
  EXPECT_EQ(b.error(), (Error{"odd", "not even"}));
  EXPECT_EQ(b.value_or(-1), -1);
  EXPECT_THROW((void)b.value(), BadResultAccess);

  EXPECT_EQ(Name(true).value(), "ada");
  EXPECT_EQ(Name(false).error().code, "bad");
}

TEST(Result, VoidAndMoveOnly) {
  Result<void> done = Ok();
  EXPECT_TRUE(done.ok());
  Result<void> failed = Fail("x", "y");
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().message, "y");
  EXPECT_THROW(failed.value(), BadResultAccess);

  Result<std::unique_ptr<int>> owned = Ok(std::make_unique<int>(7));
  // The move is needed because a unique_ptr cannot be copied out; ownership passes to taken.
  std::unique_ptr<int> taken = std::move(owned).value();
  EXPECT_EQ(*taken, 7);
}

}  // namespace
}  // namespace platform
