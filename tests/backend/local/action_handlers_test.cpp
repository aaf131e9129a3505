#include "backend/local/action_handlers.h"

#include <map>
#include <string>

#include <gtest/gtest.h>

namespace backend::local {
namespace {

using backend::http::Action;
using backend::http::Name;
using backend::http::Path;

// The local backend serves every row of the action table, each path by one
// entry: a row added to actions.h without its handler, or two entries for one
// path, shows here.
TEST(ActionHandlers, EveryRowIsServedByExactlyOneEntryOfItsPath) {
  std::map<std::string, std::string> entryOf;  // path -> the entry's row
  for (const HandlerRow& row : ActionHandlers()) {
    const std::string path(Path(row.action));
    EXPECT_TRUE(entryOf.emplace(path, Name(row.action)).second)
        << Name(row.action) << " and " << entryOf[path] << " both serve " << path;
    EXPECT_EQ(row.handler == nullptr, row.kind == HandlerKind::MatchReport) << Name(row.action);
  }
  for (size_t i = 0; i < static_cast<size_t>(Action::Count); ++i) {
    const auto action = static_cast<Action>(i);
    const HandlerRow* row = HandlerOf(Path(action));
    ASSERT_NE(row, nullptr) << Name(action) << " (" << Path(action) << ") has no local handler";
  }
  // A path is found whole: a family's prefix or a longer path is no row's.
  for (const char* other : {"", "/", "/chest-cycle/", "/card/unit/upgrade/", "/api/user/update", "/UPDATE"})
    EXPECT_EQ(HandlerOf(other), nullptr) << other;
}

}  // namespace
}  // namespace backend::local
