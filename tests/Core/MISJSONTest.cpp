#include "Core/MISJSON.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

using nlohmann::json;

TEST(MISJSONTest, WritesCompactUTF8Text) {
    EXPECT_EQ(MISJSON::JSONString(json::object()), "{}");
    json d = {{"ids", {1, 22, 333}}, {"name", "王老师"}, {"quote", "a\"b"}, {"ok", true}, {"none", nullptr}};
    // Keys come out in one order here, but consumers read the text as an object.
    EXPECT_EQ(MISJSON::JSONString(d), R"({"ids":[1,22,333],"name":"王老师","none":null,"ok":true,"quote":"a\"b"})");
    EXPECT_EQ(MISJSON::JSONData(d), MISJSON::JSONString(d));
}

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
        EXPECT_FALSE(MISJSON::JSONData(value));
        EXPECT_FALSE(MISJSON::JSONString(value));
    }
}

TEST(MISJSONTest, ParsesOnlyArraysAndDictionariesAtTheTop) {
    EXPECT_EQ(MISJSON::JSONObject(R"({"a":[1,{"b":"c"}]})"), json({{"a", {1, {{"b", "c"}}}}}));
    EXPECT_EQ(MISJSON::JSONObject("[]"), json::array());
    EXPECT_EQ(MISJSON::mutableJSONObject(R"( {"k":1} )"), json({{"k", 1}}));
    for (const char* bad : {"42", "\"text\"", "true", "null", "", "   ", "[1,", "{\"a\":}", "{'a':1}", "{} x",
                            "[\"\xff\"]"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(MISJSON::JSONObject(bad));
        EXPECT_FALSE(MISJSON::mutableJSONObject(bad));
    }
}

TEST(MISJSONTest, ParsedContainersCanBeChanged) {
    auto v = MISJSON::mutableJSONObject(R"({"list":[1],"d":{}})");
    ASSERT_TRUE(v);
    (*v)["list"].push_back(2);
    (*v)["d"]["x"] = "y";
    EXPECT_EQ(*MISJSON::JSONString(*v), R"({"d":{"x":"y"},"list":[1,2]})");
}

TEST(MISJSONTest, DeeplyNestedInputDoesNotExhaustTheStack) {
    const size_t depth = 200000;
    std::string text(depth, '[');
    text += std::string(depth, ']');
    auto v = MISJSON::JSONObject(text);
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->is_array());
    EXPECT_FALSE(MISJSON::JSONObject(std::string(depth, '[')));
}

TEST(MISJSONTest, AnOrderedDictionaryKeepsItsKeyOrder) {
    nlohmann::ordered_json d;
    d["zeta"] = nlohmann::ordered_json::array({int64_t(1) << 40, -7});
    d["alpha"] = "王老师";
    d["mid"] = nlohmann::ordered_json::array();
    EXPECT_EQ(MISJSON::JSONString(d), R"({"zeta":[1099511627776,-7],"alpha":"王老师","mid":[]})");
    // The sorted form of the same keys is unchanged for every other caller.
    EXPECT_EQ(MISJSON::JSONString(json::parse(d.dump())), R"({"alpha":"王老师","mid":[],"zeta":[1099511627776,-7]})");
    nlohmann::ordered_json bad;
    bad["x"] = std::string("\xff");
    EXPECT_FALSE(MISJSON::JSONString(bad));
    EXPECT_FALSE(MISJSON::JSONString(nlohmann::ordered_json(3)));
}
