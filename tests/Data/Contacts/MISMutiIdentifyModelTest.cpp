/*
 * Parses JSON texts, hands them to initWithDictionary and compares the resulting model with the
 * input, from a complete identity down to entries that are not objects at all. The fields other
 * than isAdmin are pointers to JSON values, so an absent key and a key sent as null stay apart,
 * while isAdmin is a plain number that falls back to 0. The tests share no state.
 */
#include "Data/Contacts/MISMutiIdentifyModel.h"

#include "support/AppFixture.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

class MISMutiIdentifyModelTest : public testsupport::AppFixture {};

TEST_F(MISMutiIdentifyModelTest, AnIdentityOfTheLoginReplyKeepsEveryValueAsItCame) {
    auto model = MISMutiIdentifyModel::initWithDictionary(json::parse(R"({
        "isadmin": 1, "mobile": "13800000000", "name": "王老师", "schoolname": "实验小学",
        "schoolId": 3301, "zuq_userid": null, "eccode": "EC01"})"));
    ASSERT_TRUE(model);
    EXPECT_EQ(model->isAdmin, 1);
    // Presence is asserted before the values are dereferenced. For zuq_userId it also proves that
    // the pointer is set although the JSON value behind it is null.
    ASSERT_TRUE(model->mobile && model->name && model->schoolName && model->schoolId && model->zuq_userId &&
                model->eccode);
    EXPECT_EQ(*model->mobile, "13800000000");
    EXPECT_EQ(*model->name, "王老师");
    EXPECT_EQ(*model->schoolName, "实验小学");
    // The type needs its own check because the JSON library compares numbers across kinds: a
    // stored 3301.0 would also equal 3301 in the next line.
    EXPECT_TRUE(model->schoolId->is_number_integer()) << "a number stays a number, not a text";
    EXPECT_EQ(*model->schoolId, 3301);
    EXPECT_TRUE(model->zuq_userId->is_null()) << "a null stays a null, not a missing value";
    EXPECT_EQ(*model->eccode, "EC01");
}

TEST_F(MISMutiIdentifyModelTest, MissingKeysLeaveTheirFieldsEmptyAndIsAdminZero) {
    auto model = MISMutiIdentifyModel::initWithDictionary(json::parse(R"({"name": "李老师"})"));
    EXPECT_EQ(model->isAdmin, 0);
    EXPECT_EQ(*model->name, "李老师");
    for (auto* field : {&model->mobile, &model->schoolName, &model->schoolId, &model->zuq_userId, &model->eccode})
        EXPECT_EQ(*field, nullptr);
}

// 257 is 0x101, so its low eight bits give 1, and -1 survives because the field is signed. Text
// "1" and true count as 1; null and an array count as 0.
TEST_F(MISMutiIdentifyModelTest, IsAdminIsTheIntegerValueNarrowedToEightBits) {
    struct Case {
        const char* reply;
        int8_t isAdmin;
    } cases[] = {
        {R"({"isadmin": 1})", 1},   {R"({"isadmin": 0})", 0},     {R"({"isadmin": "1"})", 1},
        {R"({"isadmin": true})", 1}, {R"({"isadmin": null})", 0}, {R"({"isadmin": 257})", 1},
        {R"({"isadmin": -1})", -1}, {R"({"isadmin": [1]})", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        EXPECT_EQ(MISMutiIdentifyModel::initWithDictionary(json::parse(c.reply))->isAdmin, c.isAdmin);
    }
}

TEST_F(MISMutiIdentifyModelTest, AnEntryThatIsNotADictionaryGivesAnEmptyIdentity) {
    for (const char* text : {"null", "[1,2]", "\"schoolId\"", "42"}) {
        SCOPED_TRACE(text);
        auto model = MISMutiIdentifyModel::initWithDictionary(json::parse(text));
        ASSERT_TRUE(model);
        EXPECT_EQ(model->isAdmin, 0);
        EXPECT_EQ(model->schoolId, nullptr);
        EXPECT_EQ(model->zuq_userId, nullptr);
    }
}

TEST_F(MISMutiIdentifyModelTest, TheDescriptionNamesTheClassAndEveryField) {
    auto model = MISMutiIdentifyModel::initWithDictionary(
        json::parse(R"({"isadmin": 1, "schoolId": 7, "zuq_userid": "0042", "eccode": null})"));
    std::string text = model->description();
    // Values print as JSON, so the quotes keep the text "0042" apart from a number, and a sent
    // null prints as null where an absent key prints as (null).
    for (const char* part : {"MISMutiIdentifyModel", "isAdmin: 1", "schoolId: 7", "zuq_userId: \"0042\"",
                             "eccode: null", "mobile: (null)", "name: (null)", "schoolName: (null)"})
        EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
}

} // namespace
