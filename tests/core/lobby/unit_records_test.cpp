/*
 * Checks the copy-on-write holder for unit action records and the pass that lets equal records
 * share storage. Copies of a SharedUnitAction point to one record until Edit() is called, which
 * gives the writer its own. ShareActionRecords brings about the same sharing between records that
 * were built separately. The tests look at addresses as well as values, since sharing must save
 * storage without any reader noticing it.
 */
#include "core/lobby/unit_records.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/lobby/lobby_configuration.h"
#include "platform/base/json.h"
#include "tests/support/source_files.h"

namespace core::lobby {
namespace {

// Sets the growth type to 3 as well, so that a case can change it to another value and expect the
// sharing to stop.
UnitActionSerializable Action(float single, std::vector<float> multiple = {}) {
  UnitActionSerializable a;
  a.single_value = single;
  a.upgrade_single_value_type = 3;
  a.multiple_values = std::move(multiple);
  return a;
}

// However two holders came to share one record, a write through one of them
// changes it alone.
TEST(SharedUnitAction, AWriteStaysWithTheHolderThatWrites) {
  struct Case {
    const char* how;
    std::function<std::pair<SharedUnitAction, SharedUnitAction>()> make;
  };
  // Four ways to reach the same state: two new holders on the common empty record, a direct copy,
  // a copy through the whole unit, and two separately built records joined by value. The last pair
  // sits in different fields of different units, so sharing is not bound to one field.
  const Case cases[] = {
      {"both empty", [] { return std::pair{SharedUnitAction{}, SharedUnitAction{}}; }},
      {"a copy",
       [] {
         SharedUnitAction a = Action(5);
         return std::pair{a, a};
       }},
      {"copies of a unit record",
       [] {
         UnitSerializable u;
         u.effect1 = Action(5);
         UnitSerializable v = u;
         return std::pair{u.effect1, v.effect1};
       }},
      {"shared by value",
       [] {
         std::vector<std::optional<UnitSerializable>> units(2);
         units[0].emplace().base_action = Action(5, {1, 2});
         units[1].emplace().coop.effect2 = Action(5, {1, 2});
         ShareActionRecords(units);
         return std::pair{units[0]->base_action, units[1]->coop.effect2};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    auto [a, b] = c.make();
    ASSERT_TRUE(a.SharesWith(b));
    // A copy by value, not a reference, because it has to keep the old numbers while the record is
    // written to.
    const UnitActionSerializable before = *b;
    // The first Edit() has to detach a from b, and the second works on that copy; if it started
    // again from the shared record, the 9 would be lost.
    a.Edit().single_value = 9;
    a.Edit().multiple_values.push_back(4);
    EXPECT_FLOAT_EQ(a->single_value, 9);
    EXPECT_EQ(*b, before);
    EXPECT_FALSE(a.SharesWith(b));
    // Its own copy now: writing again writes in place.
    const UnitActionSerializable* own = &*a;
    // With a as the only holder nothing needs to be copied, so the record keeps its address.
    a.Edit().duration = 1;
    EXPECT_EQ(&*a, own);
  }
  // The empty record every new one starts from stays empty.
  EXPECT_EQ(*SharedUnitAction{}, UnitActionSerializable{});
}

// Records share only when every number is the same to the bit.
TEST(ShareActionRecords, SharesOnlyRecordsOfTheSameBits) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    UnitActionSerializable other;
    bool shares;
  };
  const UnitActionSerializable base = Action(2, {1, 0});
  // Copies the base record and changes one thing, so each case fails to share for a single reason.
  auto with = [&base](auto change) {
    UnitActionSerializable r = base;
    change(r);
    return r;
  };
  // -0 and 0 compare equal with ==, yet sharing them would change the sign one holder reads. The
  // comparison therefore has to look at the bits, in the list as well as in the single fields.
  const Case cases[] = {
      {"the same values", base, true},
      {"another value", with([](auto& r) { r.single_value = 3; }), false},
      {"another growth type", with([](auto& r) { r.upgrade_single_value_type = 1; }), false},
      {"-0 for 0", with([](auto& r) { r.merge_interval_value = -0.0f; }), false},
      {"a list one longer", with([](auto& r) { r.multiple_values.push_back(0); }), false},
      {"-0 in the list", with([](auto& r) { r.multiple_values[1] = -0.0f; }), false},
      {"another targeting", with([](auto& r) { r.targeting = 1; }), false},
      {"another aura", with([](auto& r) { r.aura = 2; }), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The third slot stays empty to check that the pass skips it and does not fill it.
    std::vector<std::optional<UnitSerializable>> units(3);
    units[0].emplace().effect1 = base;
    units[1].emplace().effect2 = c.other;
    ShareActionRecords(units);
    EXPECT_EQ(units[0]->effect1.SharesWith(units[1]->effect2), c.shares);
    EXPECT_EQ(*units[0]->effect1, base);
    EXPECT_EQ(*units[1]->effect2, c.other);
    EXPECT_FALSE(units[2].has_value());
  }
  // A NaN of the same bits is the same record, though it never equals itself.
  std::vector<std::optional<UnitSerializable>> units(2);
  units[0].emplace().base_action = Action(nan);
  units[1].emplace().base_action = Action(nan);
  ShareActionRecords(units);
  EXPECT_TRUE(units[0]->base_action.SharesWith(units[1]->base_action));
}

// The shipped table shares records, and every unit still reads what its own
// entry holds.
TEST(ShareActionRecords, ShippedUnitsReadTheirOwnValues) {
  const std::string text = test_support::ReadSourceFile("data/lobby/lobby_config.json");
  auto config = LobbyConfiguration::Parse(text);
  ASSERT_TRUE(config.ok()) << config.error().message;
  auto doc = platform::json::Parse<nlohmann::ordered_json>(text);
  ASSERT_TRUE(doc.ok());
  const auto& list = doc.value()["units"];
  std::set<const UnitActionSerializable*> distinct;
  size_t held = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    // Each entry is read on its own, without the sharing pass, and serves as the reference for the
    // unit in the shared table. The unit is looked up by the index in its record, not by its
    // position in the list.
    auto alone = ReadUnit(list[i], "units");
    ASSERT_TRUE(alone.ok()) << alone.error().message;
    const UnitSerializable* u = config.value().Unit(alone.value().index);
    ASSERT_NE(u, nullptr);
    SCOPED_TRACE(u->name);
    EXPECT_EQ(*u, alone.value());
    for (const SharedUnitAction* a :
         {&u->base_action, &u->effect1, &u->effect2, &u->coop.base_action, &u->coop.effect1, &u->coop.effect2}) {
      // Stores the address of the record behind the holder, so holders that share add only one
      // entry to the set.
      distinct.insert(&**a);
      ++held;
    }
  }
  // Each unit holds six action records, so 64 units hold 384 and must get by with fewer than 192
  // different ones.
  EXPECT_LT(distinct.size(), held / 2);
}

}  // namespace
}  // namespace core::lobby
