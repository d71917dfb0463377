/*
 * Checks the JSON helper from both sides: what it writes, what it refuses to write, and which
 * texts it reads back. Reading has three entry points: JSONObject and mutableJSONObject take only
 * a list or dictionary and return an empty optional otherwise, while JSONValue takes a value of
 * any kind and marks failure as a discarded value. The depth tests build their texts with small
 * generators around the bound the helper publishes, so they follow it if it changes. The cut read
 * is held to the same refusals as the whole read.
 */
#include "Core/MISJSON.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

using nlohmann::json;

// The sorted key order comes from nlohmann's default object type, so "none" is written before "ok"
// although it was added after it.
TEST(MISJSONTest, WritesCompactUTF8Text) {
    EXPECT_EQ(MISJSON::JSONString(json::object()), "{}");
    json d = {{"ids", {1, 22, 333}}, {"name", "王老师"}, {"quote", "a\"b"}, {"ok", true}, {"none", nullptr}};
    // Keys come out in one order here, but consumers read the text as an object.
    EXPECT_EQ(MISJSON::JSONString(d), R"({"ids":[1,22,333],"name":"王老师","none":null,"ok":true,"quote":"a\"b"})");
    EXPECT_EQ(MISJSON::JSONData(d), MISJSON::JSONString(d));
}

// The first four values could sit inside a dictionary in memory but have no JSON form; nlohmann's
// own dump would write a NaN or an infinity as null. The last three are valid JSON, but are
// refused because the top is no list or dictionary.
TEST(MISJSONTest, RefusesValuesJSONCannotRepresent) {
    const std::vector<std::pair<const char*, json>> bad = {
        {"not a number", {{"x", std::nan("")}}},
        {"infinity", {{"x", {1, HUGE_VAL}}}},
        {"binary data", {{"x", json::binary({1, 2})}}},
        {"invalid UTF-8", {{"x", std::string("\xff\xfe")}}},
        {"bare text", json("text")},
        {"bare number", json(3)},
        {"null", json(nullptr)},
    };
    for (const auto& [name, value] : bad) {
        SCOPED_TRACE(name);
        // Only the absence of a result is checked. The refusal comes as an empty optional and not
        // as an exception, which would fail the test.
        EXPECT_FALSE(MISJSON::JSONData(value));
        EXPECT_FALSE(MISJSON::JSONString(value));
    }
}

TEST(MISJSONTest, ParsesOnlyArraysAndDictionariesAtTheTop) {
    EXPECT_EQ(MISJSON::JSONObject(R"({"a":[1,{"b":"c"}]})"), json({{"a", {1, {{"b", "c"}}}}}));
    EXPECT_EQ(MISJSON::JSONObject("[]"), json::array());
    // White space around the value is allowed, unlike other text after it: "{} x" is refused
    // below.
    EXPECT_EQ(MISJSON::mutableJSONObject(R"( {"k":1} )"), json({{"k", 1}}));
    for (const char* bad : {"42", "\"text\"", "true", "null", "", "   ", "[1,", "{\"a\":}", "{'a':1}", "{} x",
                            "[\"\xff\"]"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(MISJSON::JSONObject(bad));
        EXPECT_FALSE(MISJSON::mutableJSONObject(bad));
    }
}

// Reading through the mutable entry point gives a value the caller owns and may extend, in nested
// containers too; writing it out again shows both changes.
TEST(MISJSONTest, ParsedContainersCanBeChanged) {
    auto v = MISJSON::mutableJSONObject(R"({"list":[1],"d":{}})");
    ASSERT_TRUE(v);
    (*v)["list"].push_back(2);
    (*v)["d"]["x"] = "y";
    EXPECT_EQ(*MISJSON::JSONString(*v), R"({"d":{"x":"y"},"list":[1,2]})");
}

namespace misjsondepthtest {

// `depth` arrays, each the only element of the one around it, holding `inner`.
std::string nestedArrays(size_t depth, const std::string& inner = "") {
    // For example, depth 2 around "1" gives [[1]]. An inner container adds its own level on top of
    // the depth.
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

// `depth` dictionaries, each under the key "k" of the one around it.
std::string nestedDictionaries(size_t depth) {
    // Depth 2 gives {"k":{"k":1}}. The number in the middle is no container and adds no level.
    std::string text;
    for (size_t i = 0; i < depth; ++i) text += R"({"k":)";
    text += "1";
    return text + std::string(depth, '}');
}

// A flat list of about a megabyte: small dictionaries side by side.
std::string megabyteList() {
    std::string text = "[";
    while (text.size() < (1u << 20)) text += R"({"id":12345,"name":"王老师"},)";
    // The text always ends in a comma here, and the closing bracket takes its place.
    text.back() = ']';
    return text;
}

struct DepthCase {
    const char* name;
    std::string text;
    bool read;
};

// The bound itself is still read and one level more is not, for lists, dictionaries and a mix of
// both. A refusal must look like the one for malformed text in all three entry points.
TEST(MISJSONTest, ValuesNestedDeeperThanTheBoundAreRefusedAsMalformed) {
    const size_t bound = MISJSON::kMaxNestingDepth;
    // 200,000 brackets inside one quoted text. A depth check that counted brackets without
    // following the quotes would refuse it.
    const std::string quoted = "\"" + std::string(100000, '[') + std::string(100000, '{') + "\"";
    // In the mixed case the empty dictionary is the level too many. In the escaped-quote cases the
    // outer list is one level, so bound − 1 lists inside it just fit; taking the escaped quote for
    // the end of the text would count the four brackets after it as well.
    const DepthCase cases[] = {
        {"arrays at the bound", nestedArrays(bound), true},
        {"arrays one past the bound", nestedArrays(bound + 1), false},
        {"dictionaries at the bound", nestedDictionaries(bound), true},
        {"dictionaries one past the bound", nestedDictionaries(bound + 1), false},
        {"mixed one past the bound", nestedArrays(bound, "{}"), false},
        {"a reply 100,000 deep", R"({"error_code":0,"result":)" + nestedArrays(100000) + "}", false},
        {"100,000 deep and cut off", std::string(100000, '['), false},
        {"brackets inside a text are no nesting", R"({"text":)" + quoted + "}", true},
        {"escaped quotes keep the text open", R"(["\"[[[[", )" + nestedArrays(bound - 1) + "]", true},
        {"escaped quotes keep the text open, one past", R"(["\"[[[[", )" + nestedArrays(bound) + "]", false},
        {"a megabyte flat", megabyteList(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto value = MISJSON::JSONObject(c.text);
        EXPECT_EQ(value.has_value(), c.read);
        EXPECT_EQ(MISJSON::mutableJSONObject(c.text).has_value(), c.read);
        EXPECT_EQ(!MISJSON::JSONValue(c.text).is_discarded(), c.read);
        // What is read can be copied and written out again without end.
        if (value) {
            EXPECT_EQ(json::parse(*MISJSON::JSONString(json(*value))), *value);
        }
    }
}

// Null is a value here and is not the same as a failed read, so callers must test is_discarded and
// not is_null.
TEST(MISJSONTest, AValueOfAnyKindIsReadAndTextThatIsNoJSONIsDiscarded) {
    EXPECT_EQ(MISJSON::JSONValue("42"), json(42));
    EXPECT_EQ(MISJSON::JSONValue(R"( "王" )"), json("王"));
    EXPECT_EQ(MISJSON::JSONValue("null"), json(nullptr));
    EXPECT_EQ(MISJSON::JSONValue(R"({"a":[1]})"), json({{"a", {1}}}));
    for (const char* bad : {"", "[1,", "{} x", "<html>", "[\"\xff\"]"}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(MISJSON::JSONValue(bad).is_discarded());
    }
}

// The limit counts the entries of each list at any depth, while dictionaries keep all their keys.
// The flag reports whether anything was dropped anywhere in the value.
TEST(MISJSONTest, ACutReadKeepsTheFirstEntriesOfEveryListAndReadsPastTheRest) {
    struct Case {
        const char* text;
        json read;
        bool cut;
    };
    // With a limit of 3, the second case loses the 4 inside "a" and the 7 that is the fourth entry
    // of "data", but the key after the list is still read. In the fourth case the outer list has
    // just three entries, and a cut in the inner one sets the flag. For a repeated key the last
    // value wins.
    const Case cases[] = {
        {R"({"status":1,"data":[{"a":"1"},{"a":"2"}]})", json::parse(R"({"status":1,"data":[{"a":"1"},{"a":"2"}]})"), false},
        {R"({"data":[{"a":[1,2,3,4]},{"b":{"c":[5]}},{"d":[[1],[2],[3]]},7],"after":"kept"})",
         json::parse(R"({"data":[{"a":[1,2,3]},{"b":{"c":[5]}},{"d":[[1],[2],[3]]}],"after":"kept"})"), true},
        {R"([1,2,3,[4,5,6,7],{"x":[8]}])", json::parse("[1,2,3]"), true},
        {R"([[1,2,3,4],"a","b"])", json::parse(R"([[1,2,3],"a","b"])"), true},
        {R"({"k":1,"k":2})", json::parse(R"({"k":2})"), false},
        {"42", json(42), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts as the opposite of the expected flag, so the call has to write it in both
        // directions; an untouched flag fails.
        bool cut = !c.cut;
        EXPECT_EQ(MISJSON::JSONValue(c.text, 3, &cut), c.read);
        EXPECT_EQ(cut, c.cut);
    }
    // What the whole read refuses, the cut read refuses too.
    for (const std::string& bad : {std::string(""), std::string("[1,2,3,4,"), std::string("[1,2,3,4] x"),
                                  std::string("[1,2,3,\"\xff\"]"), nestedArrays(MISJSON::kMaxNestingDepth + 1)}) {
        // In three of these texts the fault comes at or after the limit. Entries that are dropped
        // are therefore still checked, and the value is not returned before its end has been seen.
        EXPECT_TRUE(MISJSON::JSONValue(bad, 3).is_discarded()) << bad.substr(0, 20);
    }
    // A list of two million entries comes back with its first three.
    std::string many = R"({"status":1,"data":[)";
    // The first entry goes without a comma, so the 2,000,000 empty dictionaries form a valid list.
    for (int i = 0; i < 2000000; ++i) many += i ? ",{}" : "{}";
    many += "]}";
    const json read = MISJSON::JSONValue(many, 3);
    EXPECT_EQ(read, json::parse(R"({"status":1,"data":[{},{},{}]})"));
}

} // namespace misjsondepthtest

// The writer also takes an ordered dictionary and keeps the order of insertion, where the default
// type would sort. 1 << 40 is 1099511627776, which shows that integers beyond 32 bits are written
// whole.
TEST(MISJSONTest, AnOrderedDictionaryKeepsItsKeyOrder) {
    nlohmann::ordered_json d;
    d["zeta"] = nlohmann::ordered_json::array({int64_t(1) << 40, -7});
    d["alpha"] = "王老师";
    d["mid"] = nlohmann::ordered_json::array();
    EXPECT_EQ(MISJSON::JSONString(d), R"({"zeta":[1099511627776,-7],"alpha":"王老师","mid":[]})");
    // The sorted form of the same keys is unchanged for every other caller.
    EXPECT_EQ(MISJSON::JSONString(json::parse(d.dump())), R"({"alpha":"王老师","mid":[],"zeta":[1099511627776,-7]})");
    // The ordered form keeps the same refusals as the sorted one: invalid UTF-8 and a bare value
    // at the top.
    nlohmann::ordered_json bad;
    bad["x"] = std::string("\xff");
    EXPECT_FALSE(MISJSON::JSONString(bad));
    EXPECT_FALSE(MISJSON::JSONString(nlohmann::ordered_json(3)));
}
