/*
 * Checks the readers for chests, passive events and avatars, first on the shipped files and then
 * on small lists that pair a good record with a bad one. Reading does not stop at a bad record: it
 * is left out, an error naming its path is added, and the rest loads. Chests and events come back
 * together with their errors in one RewardSections, while ReadAvatarRecords writes its errors into
 * a vector of the caller.
 */
#include "core/lobby/reward_sections.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/source_files.h"

namespace core::lobby {
namespace {

using nlohmann::json;

// Used as failure output, so that an unexpected error count shows which errors there were.
std::string Joined(const std::vector<platform::Error>& errors) {
  std::string all;
  for (const auto& e : errors) all += e.message + "\n";
  return all;
}

// A chest that passes the checks; the bad cases below differ from it in the one point they are
// about. The id also goes into the name, so a test can tell which chest it got.
json GoodChest(const std::string& id) {
  return json{{"id", id}, {"name", "Chest " + id}, {"time", 900.0}, {"chest", 1}, {"golds", {20, 25}}};
}

TEST(RewardSections, TheShippedDocumentAndAvatarsReadWhole) {
  const auto doc = json::parse(test_support::ReadSourceFile("data/lobby/lobby_config.json"));
  const RewardSections r = RewardSections::Read(doc);
  EXPECT_TRUE(r.errors.empty()) << Joined(r.errors);
  // The count is compared with the raw document, so a chest that is dropped or merged with another
  // cannot go unnoticed.
  EXPECT_EQ(r.Chests.size(), doc["chests"].size());
  ASSERT_TRUE(r.Chests.contains("chest_wooden"));
  EXPECT_EQ(r.Chests.at("chest_wooden").Name, "Wooden Chest");
  EXPECT_EQ(r.Chests.at("chest_wooden").GoldReward.size(), 12u);
  ASSERT_TRUE(r.passiveEventLobbyData.contains("gold_rush"));
  const auto& rush = r.passiveEventLobbyData.at("gold_rush");
  EXPECT_EQ(rush.eventType, PassiveEventLobbyData::GoldRush);
  // Larger than a 32-bit integer can hold, so the date has to stay 64 bits wide all the way
  // through.
  EXPECT_EQ(rush.eventStartDate, 1798400000000);
  EXPECT_EQ(rush.eventThreshold, 3);
  EXPECT_EQ(rush.eventAssetId, "passive_gold_rush");

  std::vector<platform::Error> errors;
  const auto avatars =
      ReadAvatarRecords(json::parse(test_support::ReadSourceFile("data/visuals/avatars.json")), errors);
  EXPECT_TRUE(errors.empty()) << Joined(errors);
  ASSERT_FALSE(avatars.empty());
  EXPECT_EQ(avatars[0].ID, 0);
  EXPECT_EQ(avatars.back().AvatarType, AvatarType::Hero);
}

// Each bad record is left out with a message naming its path; the good one
// beside it still loads.
TEST(RewardSections, ABadRecordIsLeftOutAndTheOthersLoad) {
  struct Case {
    const char* what;
    json bad;
    const char* message;
  };
  // The kind 4294967297 is 2^32 + 1 and would become 1, the kind GoodChest uses, if it were cut to
  // 32 bits. The range therefore has to be checked before the value is narrowed. The repeated id
  // is a valid record in itself and fails only because of the one before it.
  const Case chests[] = {
      {"no id", json{{"time", 1.0}, {"chest", 0}}, "chests[1].id: missing"},
      {"empty id", json{{"id", ""}, {"time", 1.0}, {"chest", 0}}, "chests[1].id: empty"},
      {"no time", json{{"id", "b"}, {"chest", 0}}, "chests[1].time: missing"},
      {"kind out of range", json{{"id", "b"}, {"time", 1.0}, {"chest", 4294967297LL}}, "chests[1].chest"},
      {"gold as text", json{{"id", "b"}, {"time", 1.0}, {"chest", 0}, {"golds", {1, "x"}}}, "golds[1]"},
      {"golds not a list", json{{"id", "b"}, {"time", 1.0}, {"chest", 0}, {"golds", 5}}, "chests[1].golds: not an array"},
      {"repeated id", GoodChest("a"), "chests[1].id: \"a\" repeats an earlier chest"},
      {"not an object", json(7), "chests[1]: not an object"},
  };
  for (const Case& c : chests) {
    // The good record is at position 0 and the bad one at 1, hence the [1] in the expected paths.
    const RewardSections r = RewardSections::Read(json{{"chests", {GoodChest("a"), c.bad}}});
    // Exactly one error: a bad field must not cause follow-up messages. The assertion also guards
    // the access to errors[0] below.
    ASSERT_EQ(r.errors.size(), 1u) << c.what << "\n" << Joined(r.errors);
    EXPECT_NE(r.errors[0].message.find(c.message), std::string::npos) << c.what << ": " << r.errors[0].message;
    ASSERT_EQ(r.Chests.size(), 1u) << c.what;
    EXPECT_EQ(r.Chests.at("a").Name, "Chest a") << "the first one stays: " << c.what;
  }

  const json rush{{"id", "rush"}, {"passive_event_type", 0}, {"start_date", 1000}, {"end_date", 2000}};
  // Events follow the same rules as chests. 1e12 is a proper number but too large for the
  // threshold, so it must be refused and not cut down.
  const Case events[] = {
      {"date as text", json{{"id", "x"}, {"start_date", "soon"}}, "passive_events[1].start_date"},
      {"threshold out of range", json{{"id", "x"}, {"threshold", 1e12}}, "passive_events[1].threshold"},
      {"repeated id", rush, "passive_events[1].id: \"rush\" repeats"},
      {"not an object", json("rush"), "passive_events[1]: not an object"},
  };
  for (const Case& c : events) {
    const RewardSections r = RewardSections::Read(json{{"passive_events", {rush, c.bad}}});
    ASSERT_EQ(r.errors.size(), 1u) << c.what << "\n" << Joined(r.errors);
    EXPECT_NE(r.errors[0].message.find(c.message), std::string::npos) << c.what << ": " << r.errors[0].message;
    ASSERT_EQ(r.passiveEventLobbyData.size(), 1u) << c.what;
    EXPECT_EQ(r.passiveEventLobbyData.at("rush").eventEndDate, 2000) << c.what;
  }

  // Type 1 is read as Hero, which is checked below; type 3 in the first bad case is no known type.
  const json good{{"id", 3}, {"avatar_index", 2}, {"avatar_type", 1}, {"sprite", "avatar_three"}};
  const Case avatars[] = {
      {"unknown type", json{{"id", 4}, {"avatar_index", 0}, {"avatar_type", 3}, {"sprite", "s"}}, "avatars[1].avatar_type"},
      {"no sprite", json{{"id", 4}, {"avatar_index", 0}, {"avatar_type", 0}}, "avatars[1].sprite: missing"},
      {"repeated id", good, "avatars[1].id: 3 repeats"},
  };
  for (const Case& c : avatars) {
    // A new vector for each case, so the count of one covers this case alone.
    std::vector<platform::Error> errors;
    const auto list = ReadAvatarRecords(json{{"avatars", {good, c.bad}}}, errors);
    ASSERT_EQ(errors.size(), 1u) << c.what << "\n" << Joined(errors);
    EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << c.what << ": " << errors[0].message;
    ASSERT_EQ(list.size(), 1u) << c.what;
    EXPECT_EQ(list[0].avatarSpriteName, "avatar_three");
    EXPECT_EQ(list[0].AvatarType, AvatarType::Hero);
  }
}

// A missing section is normal and gives an empty map without an error. A section that is there but
// is no array is also empty, yet it is reported once, chests before passive events.
TEST(RewardSections, AbsentSectionsAreEmptyAndAWrongKindIsReported) {
  const RewardSections none = RewardSections::Read(json::object());
  EXPECT_TRUE(none.Chests.empty());
  EXPECT_TRUE(none.passiveEventLobbyData.empty());
  EXPECT_TRUE(none.errors.empty());
  const RewardSections wrong = RewardSections::Read(json{{"chests", json::object()}, {"passive_events", 3}});
  ASSERT_EQ(wrong.errors.size(), 2u) << Joined(wrong.errors);
  EXPECT_EQ(wrong.errors[0].message, "chests: not an array");
  EXPECT_EQ(wrong.errors[1].message, "passive_events: not an array");
}

}  // namespace
}  // namespace core::lobby
