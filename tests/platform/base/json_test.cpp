/*
 * Checks the JSON helpers in two layers: reading members of a finished document, and turning text
 * or a stream into a document. The member tests run tables of keys against small documents and
 * compare error codes, with the falling-back forms tested beside the strict ones. The parse tests
 * mostly take a second parse as the expected result, either the library's own or another entry
 * point of the helpers, so that sorted, ordered, text and stream parsing stay in step. Nesting
 * depth, bytes after the document and the handing over of a root list have tests of their own.
 */
#include "platform/base/json.h"
#include "platform/base/json_stream.h"
#include "tests/support/source_files.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace platform {
namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Folds a result into one word, so that success and each refusal can stand in the same table
// column.
template <class R>
std::string Code(const R& r) {
  return r.ok() ? "ok" : r.error().code;
}

// The numbers lie on either side of the type limits: big is above the int32 maximum of 2147483647
// but fits int64, u64 is above the int64 maximum, and huge fits a double but not a float. The text
// 12.5 under s shows that Require does not turn text into a number.
const Json kDoc = Json::parse(R"({
  "b": true, "i": 12, "f": 12.0, "h": 12.5, "big": 3000000000, "neg": -5,
  "u64": 18446744073709551615, "huge": 1e300, "s": "12.5", "n": null,
  "o": {"x": 1}, "a": [1, 2]
})");

TEST(Json, RequireTellsMissingNullAndWrongKindApart) {
  struct Case { std::string kind, key, code; };
  const Case cases[] = {
      {"bool", "b", "ok"}, {"bool", "i", json::kWrongKind}, {"bool", "n", json::kNull},
      {"bool", "zz", json::kMissing},
      {"int32", "i", "ok"}, {"int32", "f", "ok"}, {"int32", "neg", "ok"},
      {"int32", "h", json::kWrongKind}, {"int32", "s", json::kWrongKind}, {"int32", "b", json::kWrongKind},
      {"int32", "big", json::kOutOfRange}, {"int32", "u64", json::kOutOfRange},
      {"int32", "huge", json::kOutOfRange}, {"int32", "n", json::kNull}, {"int32", "zz", json::kMissing},
      {"int64", "big", "ok"}, {"int64", "u64", json::kOutOfRange}, {"int64", "h", json::kWrongKind},
      {"float", "h", "ok"}, {"float", "i", "ok"}, {"float", "huge", json::kOutOfRange},
      {"float", "s", json::kWrongKind},
      {"double", "huge", "ok"}, {"double", "o", json::kWrongKind},
      {"string", "s", "ok"}, {"string", "i", json::kWrongKind}, {"string", "n", json::kNull},
      {"object", "o", "ok"}, {"object", "a", json::kWrongKind}, {"object", "zz", json::kMissing},
      {"array", "a", "ok"}, {"array", "o", json::kWrongKind}, {"array", "n", json::kNull},
  };
  // The type is a template argument and cannot come from the table, so the kind column picks the
  // call. A kind that matches no branch leaves got empty and fails the comparison.
  for (const Case& c : cases) {
    std::string got;
    if (c.kind == "bool") got = Code(json::Require<bool>(kDoc, c.key));
    if (c.kind == "int32") got = Code(json::Require<int32_t>(kDoc, c.key));
    if (c.kind == "int64") got = Code(json::Require<int64_t>(kDoc, c.key));
    if (c.kind == "float") got = Code(json::Require<float>(kDoc, c.key));
    if (c.kind == "double") got = Code(json::Require<double>(kDoc, c.key));
    if (c.kind == "string") got = Code(json::Require<std::string>(kDoc, c.key));
    if (c.kind == "object") got = Code(json::Require<json::Object>(kDoc, c.key));
    if (c.kind == "array") got = Code(json::Require<json::Array>(kDoc, c.key));
    EXPECT_EQ(got, c.code) << c.kind << " " << c.key;
  }

  // The document stores 12.0 as a floating-point number; it is accepted as an int because it has
  // no fraction, while 12.5 under h is refused in the table above.
  EXPECT_EQ(json::Require<int32_t>(kDoc, "f").value(), 12);
  EXPECT_EQ(json::Require<int64_t>(kDoc, "big").value(), 3000000000LL);
  EXPECT_EQ(json::Require<float>(kDoc, "h").value(), 12.5f);
  EXPECT_EQ(json::Require<std::string>(kDoc, "s").value(), "12.5");
  EXPECT_EQ(json::Require<json::Array>(kDoc, "a").value()->size(), 2u);
  // The message names the key.
  EXPECT_NE(json::Require<bool>(kDoc, "zz").error().message.find("zz"), std::string::npos);
  // Reading from something that is not an object is a wrong kind, not a throw.
  EXPECT_EQ(Code(json::Require<int32_t>(Json::array({1}), "x")), json::kWrongKind);
  // kNull is kept for a member whose value is null; a document that is itself null counts as not
  // being an object.
  EXPECT_EQ(Code(json::Require<int32_t>(Json(), "x")), json::kWrongKind);
  EXPECT_EQ(Code(json::As<int32_t>(kDoc["a"][1])), "ok");
}

TEST(Json, DefaultFormFallsBackOnAnyFailure) {
  EXPECT_EQ(json::Get<int32_t>(kDoc, "i", -1), 12);
  // One key for each way to fail: missing, null, text, a fraction, and a number outside int32.
  for (const char* key : {"zz", "n", "s", "h", "big"}) EXPECT_EQ(json::Get<int32_t>(kDoc, key, -1), -1) << key;
  EXPECT_EQ(json::Get<std::string>(kDoc, "i", "none"), "none");
  EXPECT_EQ(json::Get<bool>(kDoc, "n", true), true);
  EXPECT_EQ(json::Get<double>(kDoc, "h", 0.0), 12.5);

  // The fallback for a list is an empty array and not null, so a caller can loop over the result
  // without testing it.
  const Json& missing = json::Get<json::Array>(kDoc, "zz");
  EXPECT_TRUE(missing.is_array());
  EXPECT_TRUE(missing.empty());
  // The member a is a list, so asking for an object gives the fallback, which has the kind that
  // was asked for.
  EXPECT_TRUE(json::Get<json::Object>(kDoc, "a").is_object());
  EXPECT_EQ(json::Get<json::Object>(kDoc, "o").at("x"), 1);
}

TEST(Json, NumberOrText) {
  const Json doc = Json::parse(R"({
    "n": 12, "d": 12.5, "t": "12.5", "neg": "-3", "exp": "1e3", "int": "12",
    "abc": "abc", "empty": "", "space": " 12", "tail": "12abc", "inf": "inf", "nan": "nan",
    "over": "1e999", "comma": "12,5", "big": "3000000000", "null": null, "flag": true
  })");
  // The value column counts for "ok" rows alone; in the others it is a filler.
  struct Case { const char* key; const char* code; double value; };
  // The whole text has to be a number: a leading blank, a tail or a decimal comma spoils it, and
  // so do the words inf and nan, which common number parsers accept. 1e999 is well-formed but
  // beyond a double, so it is out of range and not bad text.
  const Case asDouble[] = {
      {"n", "ok", 12}, {"d", "ok", 12.5}, {"t", "ok", 12.5}, {"neg", "ok", -3}, {"exp", "ok", 1000},
      {"abc", json::kBadNumberText, 0}, {"empty", json::kBadNumberText, 0},
      {"space", json::kBadNumberText, 0}, {"tail", json::kBadNumberText, 0},
      {"inf", json::kBadNumberText, 0}, {"nan", json::kBadNumberText, 0},
      {"comma", json::kBadNumberText, 0}, {"over", json::kOutOfRange, 0},
      {"null", json::kNull, 0}, {"flag", json::kWrongKind, 0}, {"zz", json::kMissing, 0},
  };
  for (const Case& c : asDouble) {
    auto r = json::RequireNumberOrText<double>(doc, c.key);
    EXPECT_EQ(Code(r), c.code) << c.key;
    if (r.ok()) {
      EXPECT_EQ(r.value(), c.value) << c.key;
    }
  }
  // A fraction is refused under two codes, depending on how it is stored: the number 12.5 is of
  // the wrong kind for an int, while the text "12.5" is bad number text. "3000000000" is a whole
  // number, so its refusal is about range.
  const Case asInt[] = {
      {"n", "ok", 12}, {"int", "ok", 12}, {"neg", "ok", -3}, {"t", json::kBadNumberText, 0},
      {"d", json::kWrongKind, 0}, {"big", json::kOutOfRange, 0}, {"abc", json::kBadNumberText, 0},
  };
  for (const Case& c : asInt) {
    auto r = json::RequireNumberOrText<int32_t>(doc, c.key);
    EXPECT_EQ(Code(r), c.code) << c.key;
    if (r.ok()) {
      EXPECT_EQ(r.value(), static_cast<int32_t>(c.value)) << c.key;
    }
  }
  // The same text that is out of range for int32 above fits here, so the range check follows the
  // requested type.
  EXPECT_EQ(json::RequireNumberOrText<int64_t>(doc, "big").value(), 3000000000LL);
  EXPECT_EQ(json::RequireNumberOrText<float>(doc, "t").value(), 12.5f);
  EXPECT_EQ(json::GetNumberOrText<int32_t>(doc, "abc", 7), 7);
}

TEST(Json, OrderedDocumentsKeepOrderAndReadAlike) {
  auto doc = json::Parse<OrderedJson>(R"({"100": 3, "20": 2, "10": 1, "name": "x"})");
  ASSERT_TRUE(doc.ok());
  std::string keys;
  for (auto& [k, v] : doc.value().items()) keys += k + ",";
  // Sorted keys would read 100 after 10 and before 20; here the order of the text has to survive.
  EXPECT_EQ(keys, "100,20,10,name,");
  EXPECT_EQ(json::Require<int32_t>(doc.value(), "20").value(), 2);
  EXPECT_EQ(json::Get<std::string>(doc.value(), "name", ""), "x");
}

// The ordered parse builds its objects itself (each sized once): the same
// document as the library's own ordered parse, member order and repeated
// keys included, from text and from a stream.
TEST(Json, OrderedParseBuildsTheLibrarysDocument) {
  for (std::string text : {R"({"z": 1, "a": {"y": [], "b": {}, "x": [1, "s", null, true, 2.5, -3]}, "m": [{"k": 1}]})",
                           R"({"a": 1, "b": 2, "a": 3})", R"([{"b": 1, "a": 2}, [], {}, 18446744073709551615])",
                           R"("text")", "7", "null", "[]", "{}"}) {
    // The library's own result is the expected value, so the rule for repeated keys is not spelled
    // out here but taken from it.
    const auto library = OrderedJson::parse(text);
    auto fromText = json::Parse<OrderedJson>(text);
    std::istringstream in(text);
    auto fromStream = json::Parse<OrderedJson>(in);
    ASSERT_TRUE(fromText.ok() && fromStream.ok()) << text;
    // The dumps are compared as well as the values, because the text also shows the order of
    // members and the form of numbers.
    EXPECT_EQ(fromText.value().dump(), library.dump()) << text;
    EXPECT_EQ(fromStream.value().dump(), library.dump()) << text;
    EXPECT_EQ(fromText.value(), library) << text;
  }
  std::string deepObjects;
  for (int i = 0; i < 300; ++i) deepObjects += R"({"a": )";
  for (const std::string& bad : {std::string(1'000'000, '['), deepObjects, std::string("[1,]"), std::string("{} x"),
                                 std::string("\"\xff\""), std::string("1e400"), std::string(R"({"a" 1})")}) {
    auto r = json::Parse<OrderedJson>(bad);
    ASSERT_FALSE(r.ok()) << bad.substr(0, 20);
    // Both document kinds have to word a refusal alike. The message is cut to 20 characters
    // because one of the inputs is a million bytes long.
    EXPECT_EQ(r.error().message, json::Parse(bad).error().message) << bad.substr(0, 20);
  }
  const std::string nested = std::string(100, '[') + std::string(100, ']');
  // The limit counts nesting levels and includes its own value: 100 lists inside each other pass
  // at 100 and fail at 99.
  EXPECT_TRUE(json::Parse<OrderedJson>(nested, 100).ok());
  EXPECT_FALSE(json::Parse<OrderedJson>(nested, 99).ok());
}

// The sorted parse reads as the library's std::map document converted to an
// ordered one: keys in ascending bytes at every level, the last of equal
// keys kept, number kinds alike; the lobby configuration too.
TEST(Json, SortedParseReadsAsTheMapDocumentConverted) {
  for (const std::string& text : std::vector<std::string>{
           R"({"z": {"b": [1, -2, 3.5, 18446744073709551615, "s", true, null, {"y": 0, "x": []}],
                                "a": {}}, "m": "text", "c": [[], [{"q": false}]], "n": -7})",
                           R"({"b": 1, "a": 2, "b": 3, "B": 4, "é": 5, "e": 6, "": 7})",
                           R"([{"b": 1, "a": 2}, [], {}])", R"("text")", "7", "null", "[]", "{}",
                           test_support::ReadSourceFile("data/lobby/lobby_config.json")}) {
    // Parsing into the std::map document sorts the keys and drops earlier duplicates; the
    // conversion then keeps that order. In the second text B comes before a because uppercase
    // letters have lower byte values, b holds 3 from its later entry, and é follows e because its
    // first byte lies above ASCII.
    const OrderedJson converted(nlohmann::json::parse(text));
    auto sorted = json::ParseSorted<OrderedJson>(text);
    ASSERT_TRUE(sorted.ok()) << text.substr(0, 40);
    EXPECT_EQ(sorted.value().dump(), converted.dump()) << text.substr(0, 40);
    EXPECT_EQ(sorted.value(), converted) << text.substr(0, 40);
  }
  EXPECT_FALSE(json::ParseSorted<OrderedJson>("{\"a\": 1,}").ok());
}

TEST(Json, ParseRefusesMalformedAndHostileText) {
  auto good = json::Parse(R"({"a": [1, {"b": "[[[["}]})");
  ASSERT_TRUE(good.ok());
  // The brackets are part of a string value and have to come through unchanged.
  EXPECT_EQ(good.value()["a"][1]["b"], "[[[[");

  // The texts break in different ways: an end that comes too early, a trailing comma, a missing
  // value, a byte that is not UTF-8, a number beyond a double, and single quotes, which JSON does
  // not have.
  for (std::string bad : {"", "{", "[1,]", R"({"a":})", "nul", "{} x", "\"\xff\"", "1e400", "{'a':1}"}) {
    auto r = json::Parse(bad);
    ASSERT_FALSE(r.ok()) << bad;
    EXPECT_EQ(r.error().code, json::kParse);
  }

  // A million open lists have to come back as an ordinary parse error and must not exhaust the
  // stack.
  std::string deep(1'000'000, '[');
  EXPECT_EQ(json::Parse(deep).error().code, json::kParse);
  std::string nested = std::string(100, '[') + std::string(100, ']');
  // No limit is passed here, so this also fixes that the default depth allows at least 100 levels.
  EXPECT_TRUE(json::Parse(nested).ok());
  EXPECT_FALSE(json::Parse(nested, 99).ok());
  // Brackets inside strings (with escaped quotes) do not count as nesting.
  EXPECT_TRUE(json::Parse(R"(["\"[[[[[[", {"k": "]]]]{{{{"}])", 2).ok());
}

// The library's parser stops at a NUL byte as if the input ended there: a
// document followed by one and anything else is refused, by both document
// kinds, from text and from a stream, as any other bytes after its end are.
TEST(Json, BytesAfterTheDocumentAreRefusedANulByteIncluded) {
  using namespace std::string_literals;
  // The s suffix keeps the full length of each literal; converted from a plain literal, the string
  // would end at its first NUL, and "20" alone is a valid document.
  for (const std::string& bad : {"20\0garbage"s, "{\"a\":1}\0{\"b\":[[[["s, "[]\0"s, "\0"s, "\"a\0b\""s,
                                 "{\"a\":1} x"s, "1 2"s}) {
    // A failure prints the part before the NUL and the total size, so the hidden bytes can be
    // noticed in the test output.
    const std::string shown = "\"" + bad.substr(0, bad.find('\0')) + "\" and " + std::to_string(bad.size()) + " bytes";
    // A parse uses up its stream, so each document kind gets its own.
    std::istringstream text(bad), ordered(bad);
    EXPECT_EQ(Code(json::Parse(bad)), json::kParse) << shown;
    EXPECT_EQ(Code(json::Parse<OrderedJson>(bad)), json::kParse) << shown;
    EXPECT_EQ(Code(json::ParseSorted<OrderedJson>(bad)), json::kParse) << shown;
    EXPECT_EQ(Code(json::Parse(text)), json::kParse) << shown;
    EXPECT_EQ(Code(json::Parse<OrderedJson>(ordered)), json::kParse) << shown;
  }
  // An escaped NUL inside a string is text like any other; trailing blanks are no bytes of note.
  for (const std::string good : {R"(["a\u0000b"])", "{\"a\":1} \r\n\t"}) {
    std::istringstream in(good);
    auto fromText = json::Parse(good);
    auto fromStream = json::Parse<OrderedJson>(in);
    ASSERT_TRUE(fromText.ok() && fromStream.ok()) << good;
    // The two documents are of different types, so they are compared through their text.
    EXPECT_EQ(fromText.value().dump(), fromStream.value().dump());
  }
  // The explicit length of 3 is needed because the expected string holds a NUL between a and b.
  EXPECT_EQ(json::Parse(R"(["a\u0000b"])").value()[0].get<std::string>(), std::string("a\0b", 3));
}

// A document parsed from a stream as it is read: the same results and the
// same refusals as from its whole text, depth limit included.
TEST(Json, ParseFromStreamAgreesWithParseFromText) {
  const std::string nested = std::string(100, '[') + std::string(100, ']');
  std::string deepObjects;
  for (int i = 0; i < 300; ++i) deepObjects += R"({"a": )";
  // Objects and lists both count as levels: {"a": {"b": [1]}} is two objects and a list, so it
  // passes at 3 and is refused at 2. The second text has many brackets inside its strings but two
  // real levels, and passes at 2.
  const struct {
    std::string text;
    size_t maxDepth;
  } cases[] = {
      {R"({"a": [1, {"b": "[[[["}]})", json::kDefaultMaxDepth},
      {R"(["\"[[[[[[", {"k": "]]]]{{{{"}])", 2},
      {R"({"a": {"b": [1]}})", 3},
      {R"({"a": {"b": [1]}})", 2},
      {nested, 100},
      {nested, 99},
      {std::string(1'000'000, '['), json::kDefaultMaxDepth},
      {deepObjects, json::kDefaultMaxDepth},
      {"", json::kDefaultMaxDepth},
      {"[1,]", json::kDefaultMaxDepth},
      {"{} x", json::kDefaultMaxDepth},
      {"\"\xff\"", json::kDefaultMaxDepth},
      {"1e400", json::kDefaultMaxDepth},
  };
  for (const auto& c : cases) {
    const std::string shown = c.text.substr(0, 40) + " depth " + std::to_string(c.maxDepth);
    auto fromText = json::Parse(c.text, c.maxDepth);
    std::istringstream in(c.text);
    auto fromStream = json::Parse(in, c.maxDepth);
    // This has to stop the test on a mismatch, since value() on a failed result throws.
    ASSERT_EQ(fromStream.ok(), fromText.ok()) << shown;
    if (fromText.ok()) {
      EXPECT_EQ(fromStream.value(), fromText.value()) << shown;
    } else {
      EXPECT_EQ(fromStream.error().code, json::kParse) << shown;
      // Equal messages mean that the stream path reports a fault in the same words as the text
      // path, not just under the same code.
      EXPECT_EQ(fromStream.error().message, fromText.error().message) << shown;
    }
  }
}

// A parse that hands over the elements of one root list as they are read:
// the elements in order, the list left empty, the rest of the document as
// a whole parse reads it; only a root member's array is taken, and the
// counts tell a missing, repeated or non-array member apart.
TEST(Json, ParseTakingHandsOverOneRootListsElementsInOrder) {
  // keys counts the root members with the wanted name, and arrays counts those of them that are
  // lists. An object under the name gives 1 and 0, and an absent name gives 0 and 0. The list
  // under b in the first text is nested and stays in the document. With a repeated name both lists
  // are handed over, so taken holds 1 and 2 and both counts are 2.
  const struct {
    std::string text;
    std::vector<std::string> taken;
    size_t keys, arrays;
  } cases[] = {
      {R"({"a": 1, "units": [{"i": 0}, [2], "x"], "b": {"units": [9]}})", {R"({"i":0})", "[2]", R"("x")"}, 1, 1},
      {R"({"units": []})", {}, 1, 1},
      {R"({"units": {"i": 0}})", {}, 1, 0},
      {R"({"other": [1]})", {}, 0, 0},
      {R"([{"units": [1]}])", {}, 0, 0},
      {R"({"units": [1], "units": [2]})", {"1", "2"}, 2, 2},
  };
  for (const auto& c : cases) {
    std::vector<std::string> taken;
    std::istringstream in(c.text);
    // Each element arrives as an rvalue that the callback may move from; here it is written out as
    // text at once, which makes the order easy to compare.
    auto read = json::ParseTaking<OrderedJson>(in, "units", [&](OrderedJson&& e) { taken.push_back(e.dump()); });
    ASSERT_TRUE(read.ok()) << c.text;
    EXPECT_EQ(taken, c.taken) << c.text;
    EXPECT_EQ(read.value().keys, c.keys) << c.text;
    EXPECT_EQ(read.value().arrays, c.arrays) << c.text;
    // The document is the whole one with a taken list emptied.
    auto whole = json::Parse<OrderedJson>(c.text).value();
    // The expected document loses its list just when one was really taken; an object under the
    // same name has to remain whole.
    if (c.keys == 1 && c.arrays == 1) whole["units"] = OrderedJson::array();
    // For a repeated name the elements and counts are checked, but not the document that is left.
    if (c.keys < 2) {
      EXPECT_EQ(read.value().document, whole) << c.text;
    }
  }
  for (const std::string bad : {R"({"units": [1, 2] x)", R"({"units": [1,]})", "[[[["}) {
    std::istringstream in(bad);
    // In the first text the fault comes after both elements, so a caller may already have received
    // elements when the parse fails, and must not treat them as final before looking at the
    // result.
    EXPECT_EQ(Code(json::ParseTaking<OrderedJson>(in, "units", [](OrderedJson&&) {})), json::kParse) << bad;
  }
}

}  // namespace
}  // namespace platform
