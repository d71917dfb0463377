/*
 * Checks how an app's detail record is built from a JSON reply and printed as text. Each test
 * hands a JSON value to initWithObj and reads the fields of the model it returns. Scalar values
 * end up as text, the picture addresses as a list split at semicolons, and values of an unfit type
 * as empty fields. The tests share no state, so their order does not matter.
 */
#include "Core/MISAppDetailModel.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;

TEST(MISAppDetailModelTest, EveryFieldIsReadFromItsKey) {
    const json obj = {
        {"apkFileSize", "12.5M"},        {"apkName", "com.example.study"},
        {"apkUrl", "http://d/a.apk"},    {"appDesc", "学习应用"},
        {"appId", 12345},                {"appName", "学习"},
        {"appPackage", "studyapp"},      {"appPicUrl", "http://p/1.png;;http://p/2.png;"},
        {"h5Url", "http://h5/"},         {"iconUrl", "http://i/icon.png"},
        {"itunsUrl", "https://store/1"}, {"ordered", 1},
        {"userId", "u1"},                {"corp", "某公司"},
    };
    const auto m = MISAppDetailModel::initWithObj(obj);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->apkFileSize, "12.5M");
    EXPECT_EQ(m->apkName, "com.example.study");
    EXPECT_EQ(m->apkUrl, "http://d/a.apk");
    EXPECT_EQ(m->appDesc, "学习应用");
    EXPECT_EQ(m->appId, "12345"); // a number becomes its decimal text
    EXPECT_EQ(m->appName, "学习");
    EXPECT_EQ(m->appPackage, "studyapp");
    // The doubled and the trailing semicolon leave empty pieces, which are dropped: two addresses
    // come out, not four.
    EXPECT_EQ(m->appPicUrls, (std::vector<std::string>{"http://p/1.png", "http://p/2.png"}));
    EXPECT_EQ(m->h5Url, "http://h5/");
    EXPECT_EQ(m->iconUrl, "http://i/icon.png");
    EXPECT_EQ(m->itunsUrl, "https://store/1");
    EXPECT_EQ(m->ordered, "1");
    EXPECT_EQ(m->userId, "u1");
    EXPECT_EQ(m->corp, "某公司");

    const std::string text = m->description();
    // rfind with position 0 matches only at the very start of the text.
    EXPECT_EQ(text.rfind("<MISAppDetailModel: ", 0), 0u);
    EXPECT_NE(text.find("\nappId: 12345\n"), std::string::npos);
    EXPECT_NE(text.find("\nappPicUrls: (http://p/1.png, http://p/2.png)\n"), std::string::npos);
    // No newline is looked for after this value, unlike the fields above, so it may end the text.
    EXPECT_NE(text.find("\ncorp: 某公司"), std::string::npos);
}

TEST(MISAppDetailModelTest, MissingOrOddValuesGiveEmptyTexts) {
    const auto m = MISAppDetailModel::initWithObj(json{{"appName", nullptr}, {"apkName", json::array()}});
    EXPECT_EQ(m->appName, "");
    EXPECT_EQ(m->apkName, "");
    EXPECT_EQ(m->appId, "");
    EXPECT_TRUE(m->appPicUrls.empty());

    // A reply whose root is an array still gives a model, with empty fields, so callers get no
    // null pointer here.
    EXPECT_TRUE(MISAppDetailModel::initWithObj(json::array({1, 2}))->appId.empty());
    EXPECT_TRUE(MISAppDetailModel::initWithObj(json{{"appPicUrl", ";;;"}})->appPicUrls.empty());
    EXPECT_EQ(MISAppDetailModel::initWithObj(json{{"appPicUrl", "only"}})->appPicUrls,
              std::vector<std::string>{"only"});
}

TEST(MISAppDetailModelTest, AppPicturesKeepTheirFirstOnesWhateverTheReplyHolds) {
    // The text holds 2,000,002 addresses. The list must stop at kMaxAppPicUrls and keep the order,
    // so the two real addresses stay in front and an "x" comes last.
    std::string pictures = "http://p/1.png;http://p/2.png";
    for (int i = 0; i < 2000000; ++i) pictures += ";x";
    const auto m = MISAppDetailModel::initWithObj(json{{"appPicUrl", pictures}});
    // An ASSERT, because the lines below index into the list and need it filled.
    ASSERT_EQ(m->appPicUrls.size(), MISAppDetailModel::kMaxAppPicUrls);
    EXPECT_EQ(m->appPicUrls[1], "http://p/2.png");
    EXPECT_EQ(m->appPicUrls.back(), "x");
}
