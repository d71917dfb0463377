/*
 * Checks how the JSON getters of Utils and BDSafe turn what is stored under a key into an integer,
 * boolean, text, floating-point number, array or dictionary. One table of values with their
 * expected readings drives the first two tests, which wrap a row in a small object and pass it to
 * both families of getters, so a new row tests both. The later tests take what the table leaves
 * out: nested containers, a receiver that is no dictionary, integer limits, overflowing texts and
 * the decimal form of floats. They share only constant data, so their order does not matter.
 */
#include "Core/BDSafe.h"
#include "Core/Utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// One value stored under "k" (or no key at all) and what every Utils getter reads from it.
struct Case {
    const char* name;
    std::optional<json> value; // nullopt: the key is absent
    // Cut towards zero and held within int32: 3.99 gives 3, -3.7 gives -3, and 4294967296 gives
    // the int32 maximum instead of wrapping to 0.
    int32_t intValue;
    // Not derived from intValue: the number 0.25 is true although it reads as 0, and the text
    // "YES" is true with no digits at all, while the text "0.5" is false.
    bool boolValue;
    std::string stringValue;
    double doubleValue;
};

// JSON null inside an engaged optional, so holder() stores the key with null; only nullopt leaves
// the key out. Both rows expect the same readings.
const json kNull = json(nullptr);

// Texts are read by their longest numeric start after white space, and each type stops at its own
// place: " -12.5xyz" gives -12 as an integer and -12.5 as a double, "1e3" gives 1 and 1000. The
// text getter still returns the whole string.
const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        {"absent key", std::nullopt, 0, false, "", 0},
        {"null", kNull, 0, false, "", 0},
        {"integer", json(12), 12, true, "12", 12},
        {"negative integer", json(-40), -40, true, "-40", -40},
        {"fraction", json(3.7), 3, true, "3.7", 3.7},
        {"fraction just below four", json(3.99), 3, true, "3.99", 3.99},
        {"negative fraction", json(-3.7), -3, true, "-3.7", -3.7},
        {"whole float", json(12.0), 12, true, "12", 12},
        {"small fraction is true", json(0.25), 0, true, "0.25", 0.25},
        {"true", json(true), 1, true, "1", 1},
        {"false", json(false), 0, false, "0", 0},
        {"int too large saturates", json(4294967296LL), std::numeric_limits<int32_t>::max(), true, "4294967296",
         4294967296.0},
        {"int too small saturates", json(-4294967296LL), std::numeric_limits<int32_t>::min(), true, "-4294967296",
         -4294967296.0},
        {"unsigned beyond int64", json(18446744073709551615ULL), std::numeric_limits<int32_t>::max(), true,
         "18446744073709551615", 18446744073709551615.0},
        {"float too large saturates", json(5e9), std::numeric_limits<int32_t>::max(), true, "5000000000", 5e9},
        {"text with leading space and tail", json(" 42abc"), 42, true, " 42abc", 42},
        {"text without digits", json("abc"), 0, false, "abc", 0},
        {"empty text", json(""), 0, false, "", 0},
        {"text true", json("true"), 0, true, "true", 0},
        {"text YES", json("YES"), 0, true, "YES", 0},
        {"text no", json("no"), 0, false, "no", 0},
        {"text false", json("false"), 0, false, "false", 0},
        {"text zero", json("0"), 0, false, "0", 0},
        {"text minus zero", json("-0"), 0, false, "-0", 0},
        {"text leading zeros", json("007"), 7, true, "007", 7},
        {"text plus sign", json("+5"), 5, true, "+5", 5},
        {"text signed fraction", json(" -12.5xyz"), -12, true, " -12.5xyz", -12.5},
        {"text half: zeros then a point is NO", json("0.5"), 0, false, "0.5", 0.5},
        {"text exponent", json("1e3"), 1, true, "1e3", 1000},
        {"text exponent without digits", json("2e"), 2, true, "2e", 2},
        {"text after newlines", json(" \n\t8"), 8, true, " \n\t8", 8},
        {"text sign only", json("-"), 0, false, "-", 0},
        {"text beyond int32", json("99999999999"), std::numeric_limits<int32_t>::max(), true, "99999999999",
         99999999999.0},
        {"text below int32", json("-99999999999"), std::numeric_limits<int32_t>::min(), true, "-99999999999",
         -99999999999.0},
        {"text point fraction", json(".5"), 0, false, ".5", 0.5},
        {"array", json::array({1}), 0, false, "", 0},
        {"dictionary", json::object(), 0, false, "", 0},
    };
    return table;
}

// The extra key keeps the object from being empty in the absent-key row, and its value 1 would
// show up as a wrong reading if a getter did not go by the key.
json holder(const Case& c) {
    json obj = json::object({{"other", 1}});
    if (c.value) obj["k"] = *c.value;
    return obj;
}

} // namespace

TEST(UtilsJSONTest, GettersReadEveryKindOfValue) {
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.name);
        json obj = holder(c);
        EXPECT_EQ(Utils::intValueFromObj(obj, "k"), c.intValue);
        EXPECT_EQ(Utils::boolValueFromObj(obj, "k"), c.boolValue);
        EXPECT_EQ(Utils::stringValueFromObj(obj, "k"), c.stringValue);
        EXPECT_DOUBLE_EQ(Utils::doubleValueFromObj(obj, "k"), c.doubleValue);
        EXPECT_FLOAT_EQ(Utils::floatValueFromObj(obj, "k"), static_cast<float>(c.doubleValue));
        // The optional must be tested before it is dereferenced, because the absent-key row holds
        // nothing.
        const bool isArray = c.value && c.value->is_array();
        const bool isDict = c.value && c.value->is_object();
        EXPECT_EQ(Utils::arrayFromObj(obj, "k").has_value(), isArray);
        EXPECT_EQ(Utils::dictFromObj(obj, "k").has_value(), isDict);
    }
}

TEST(UtilsJSONTest, BDSafeGettersFollowTheSameReadings) {
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.name);
        json obj = holder(c);
        EXPECT_EQ(BDSafe::stringValueForKey(obj, "k"), c.stringValue);
        EXPECT_EQ(BDSafe::intValueForKey(obj, "k"), c.intValue);
        EXPECT_EQ(BDSafe::boolValueForKey(obj, "k"), c.boolValue);
        EXPECT_DOUBLE_EQ(BDSafe::doubleValueForKey(obj, "k"), c.doubleValue);
        EXPECT_DOUBLE_EQ(BDSafe::timeIntervalValueForKey(obj, "k"), c.doubleValue);
        EXPECT_FLOAT_EQ(BDSafe::floatValueForKey(obj, "k"), static_cast<float>(c.doubleValue));
        // The number-only getters ignore texts.
        if (c.value && c.value->is_string()) {
            EXPECT_EQ(BDSafe::charValueForKey(obj, "k"), 0);
            EXPECT_EQ(BDSafe::shortValueForKey(obj, "k"), 0);
            EXPECT_EQ(BDSafe::longValueForKey(obj, "k"), 0);
        }
    }
}

TEST(UtilsJSONTest, ArrayAndDictionaryValuesComeBackUnchanged) {
    // In this brace syntax a list whose elements are all pairs starting with a text becomes an
    // object; the list starting with 1 therefore stays an array.
    json obj = {{"list", {1, "two", {{"three", 3}}}}, {"dict", {{"a", {1, 2}}}}};
    EXPECT_EQ(Utils::arrayFromObj(obj, "list"), obj["list"]);
    EXPECT_EQ(Utils::dictFromObj(obj, "dict"), obj["dict"]);
    // The wrong container kind is no value.
    EXPECT_FALSE(Utils::arrayFromObj(obj, "dict"));
    EXPECT_FALSE(Utils::dictFromObj(obj, "list"));
    // BDSafe gives empty containers instead of nothing.
    EXPECT_EQ(BDSafe::arrayValueForKey(obj, "list"), obj["list"]);
    EXPECT_EQ(BDSafe::arrayValueForKey(obj, "dict"), json::array());
    EXPECT_EQ(BDSafe::arrayValueForKey(obj, "none"), json::array());
    EXPECT_EQ(BDSafe::dictValueForKey(obj, "dict"), obj["dict"]);
    EXPECT_EQ(BDSafe::dictValueForKey(obj, "list"), json::object());
    EXPECT_TRUE(BDSafe::dictValueForKey(json(nullptr), "dict").is_object());
}

TEST(UtilsJSONTest, AnObjectThatIsNoDictionaryGivesTheMissingValues) {
    // The array holds an object with the key and the text equals the key, so a getter that
    // searched elements or compared the text would be caught.
    for (const json& obj : {json(nullptr), json::array({json::object({{"k", 5}})}), json("k"), json(5)}) {
        SCOPED_TRACE(obj.dump());
        EXPECT_EQ(Utils::intValueFromObj(obj, "k"), 0);
        EXPECT_FALSE(Utils::boolValueFromObj(obj, "k"));
        EXPECT_EQ(Utils::stringValueFromObj(obj, "k"), "");
        EXPECT_EQ(Utils::doubleValueFromObj(obj, "k"), 0);
        EXPECT_FALSE(Utils::arrayFromObj(obj, "k"));
        EXPECT_FALSE(Utils::dictFromObj(obj, "k"));
        EXPECT_EQ(BDSafe::longlongValueForKey(obj, "k"), 0);
    }
}

TEST(UtilsJSONTest, WidthsSaturateAtTheirLimits) {
    json obj = {{"big", 300}, {"neg", -70000}, {"huge", "123456789012345678901234567890"},
                {"tiny", "-123456789012345678901234567890"}, {"i64", 9007199254740993LL}, {"text", "7"},
                {"nan", std::nan("")}};
    EXPECT_EQ(BDSafe::charValueForKey(obj, "big"), 127);
    EXPECT_EQ(BDSafe::shortValueForKey(obj, "neg"), -32768);
    // This is 2^53 + 1, which a double cannot hold: a detour through double would give
    // 9007199254740992.
    EXPECT_EQ(BDSafe::longValueForKey(obj, "i64"), 9007199254740993LL);
    EXPECT_EQ(BDSafe::integerValueForKey(obj, "huge"), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(BDSafe::longlongValueForKey(obj, "tiny"), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(BDSafe::longlongValueForKey(obj, "text"), 7);
    EXPECT_EQ(BDSafe::charValueForKey(obj, "text"), 0);
    EXPECT_EQ(BDSafe::intValueForKey(obj, "text"), 7);
    // NaN needs a branch of its own, since converting it to an integer is undefined in C++.
    EXPECT_EQ(Utils::intValueFromObj(obj, "nan"), 0);
    EXPECT_EQ(BDSafe::longValueForKey(obj, "nan"), 0);
}

TEST(UtilsJSONTest, FloatingPointTextsOverflowToInfinity) {
    // The double maximum is about 1.8e308 and the float maximum about 3.4e38, so 1e400 overflows
    // both, while 1e39 is finite as a double and infinite as a float.
    json obj = {{"over", "1e400"}, {"under", "-1e-400"}, {"float", "1e39"}, {"longDigits", std::string(400, '9')}};
    EXPECT_EQ(Utils::doubleValueFromObj(obj, "over"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(Utils::doubleValueFromObj(obj, "under"), 0.0);
    EXPECT_EQ(Utils::doubleValueFromObj(obj, "longDigits"), std::numeric_limits<double>::infinity());
    EXPECT_DOUBLE_EQ(Utils::doubleValueFromObj(obj, "float"), 1e39);
    EXPECT_EQ(Utils::floatValueFromObj(obj, "float"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(Utils::intValueFromObj(obj, "longDigits"), std::numeric_limits<int32_t>::max());
}

TEST(UtilsJSONTest, FloatsReadAsDecimalText) {
    // There are as many digits as the value needs to read back unchanged: 17 for 0.1 + 0.2, one
    // for 1e-5. Very small and large values take the exponent form, and negative zero keeps its
    // sign.
    const std::vector<std::pair<double, std::string>> table = {
        {0.1 + 0.2, "0.30000000000000004"}, {1e-5, "1e-05"}, {0.0001, "0.0001"}, {-0.0, "-0"},
        {1e16, "1e+16"}, {123456789012345.0, "123456789012345"}, {2.5e-300, "2.5e-300"}};
    for (const auto& [value, text] : table) {
        EXPECT_EQ(Utils::stringValueFromObj(json({{"k", value}}), "k"), text);
    }
}
