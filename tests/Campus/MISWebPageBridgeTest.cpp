// The page bridge: the URL forms pages are requested in, the user-info tokens (read
// back with the page key) and the readings of a page's share information.
#include "support/AppFixture.h"

#include "Campus/MISWebPageBridge.h"
#include "Campus/MISWebViewController.h"
#include "Core/MISConfig.h"
#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Data/Contacts/MISMutiIdentifyModel.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

constexpr const char* kPageURL = "http://edu.test/feed/feedback";

// One state of the user and what each form makes of it. sidForm and tabForm are only the parts
// added after kPageURL, while sidHeader is the whole value of the header.
struct SessionCase {
    const char* name;
    int64_t userId;
    const char* sid;
    const char* sidForm;
    const char* tabForm;
    const char* sidHeader;
};
void PrintTo(const SessionCase& c, std::ostream* os) { *os << c.name; }

// The JSON a token holds, read back with the page key.
json openToken(const std::string& token) {
    // The same key is passed for both parameters, and the encryption in
    // TheTokenIsPrettyPrintedJSONInURLSafeBase64 does likewise. Changing one side alone would make
    // tokens unreadable.
    auto text = Utils::webSafeAES256DecryptWithCipherText(token, MISConfig::kWebPageAESKey, MISConfig::kWebPageAESKey);
    if (!text) return json();
    // With false as the third argument nlohmann returns a discarded value for bad JSON instead of
    // throwing. Such a value, like the null one above, does not equal an expected object, so a
    // broken token shows up as a failed comparison.
    return json::parse(*text, nullptr, false);
}

} // namespace

class MISWebPageBridgeTest : public testsupport::AppFixture {
protected:
    // Keeps the shared setting in `setting`, so a test can change single fields afterwards. Tokens
    // are made from the setting at the time of the call, so such changes must come before the
    // token is asked for.
    void signIn(int64_t userId, const std::string& sid) {
        setting = MISSetting::sharedSetting();
        setting->userId = userId;
        setting->sid = sid;
        setting->phoneNumber = "13800000001";
    }
    std::shared_ptr<MISSetting> setting;
};

class MISWebPageBridgeSessionTest : public MISWebPageBridgeTest, public ::testing::WithParamInterface<SessionCase> {};

TEST_P(MISWebPageBridgeSessionTest, TheFormsCarryTheSidOnlyWhenSignedInWithOne) {
    const SessionCase& c = GetParam();
    // The sid is sent only if the id is not 0 and the sid is not empty. The three cases are both,
    // the id alone and the sid alone.
    signIn(c.userId, c.sid);
    const auto sid = MISWebPageBridge::sidURLForm(kPageURL);
    EXPECT_EQ(sid.url, std::string(kPageURL) + c.sidForm);
    EXPECT_EQ(sid.httpMethod, "GET");
    // The two URL forms agree when there is a sid and part when there is none: the sid form stops
    // after "/sid/platform:ios", the tab form goes on with "/client".
    const auto tab = MISWebPageBridge::tabURLForm(kPageURL);
    EXPECT_EQ(tab.url, std::string(kPageURL) + c.tabForm);
    EXPECT_EQ(tab.httpMethod, "GET");
    // This form leaves the address alone and moves the data into headers, as a POST. Without a
    // usable sid the header is still sent, with an empty value. The list comparison also fixes the
    // order, sid before platform.
    const auto header = MISWebPageBridge::headerForm(kPageURL);
    EXPECT_EQ(header.url, kPageURL);
    EXPECT_EQ(header.httpMethod, "POST");
    EXPECT_EQ(header.allHTTPHeaderFields,
              (std::vector<std::pair<std::string, std::string>>{{"sid", c.sidHeader}, {"platform", "ios"}}));
    // The browser opened with the user's data asks in the sid form.
    EXPECT_EQ(MISWebViewController::initWithURL(kPageURL, true)->request()->url, sid.url);
    // Both ways of making the browser take the flag, and with true they must build the same
    // address as sidURLForm().
    EXPECT_EQ(MISWebViewController::initWithURLString(kPageURL, true)->request()->url, sid.url);
}

// AVisitor has a sid but the id 0. The expected forms do not contain "S1", so a sid left in the
// setting is not sent for a visitor.
INSTANTIATE_TEST_SUITE_P(
    Sessions, MISWebPageBridgeSessionTest,
    ::testing::Values(SessionCase{"SignedInWithASid", 10001, "S1", "/sid/platform:ios/S1", "/sid/platform:ios/S1", "S1"},
                      SessionCase{"SignedInWithoutASid", 10001, "", "/sid/platform:ios", "/sid/platform:ios/client", ""},
                      SessionCase{"AVisitor", 0, "S1", "/sid/platform:ios", "/sid/platform:ios/client", ""}),
    [](const ::testing::TestParamInfo<SessionCase>& info) { return std::string(info.param.name); });

TEST_F(MISWebPageBridgeTest, ThePlainFormIsTheURLAsItStands) {
    // Signed in with a sid on purpose: the bare address then comes from the form itself and not
    // from a lack of data to add.
    signIn(10001, "S1");
    const auto plain = MISWebPageBridge::plainRequest(kPageURL);
    EXPECT_EQ(plain.url, kPageURL);
    EXPECT_EQ(plain.mainDocumentURL, kPageURL);
    EXPECT_EQ(plain.httpMethod, "GET");
    EXPECT_TRUE(plain.allHTTPHeaderFields.empty());
    EXPECT_EQ(MISWebViewController::initWithURLString(kPageURL)->request()->url, kPageURL);
    EXPECT_EQ(MISWebViewController::initWithURL(kPageURL)->request()->url, kPageURL);
}

TEST_F(MISWebPageBridgeTest, TheFullTokenHoldsTheEightKeysWithTheUidAsANumber) {
    signIn(10001, "S1");
    setting->mutiIdentifyModel = MISMutiIdentifyModel::create();
    setting->mutiIdentifyModel->zuq_userId = MISMutiIdentifyModel::textValue("900001");
    const json token = openToken(MISWebPageBridge::fullToken("app-7"));
    // Comparing whole JSON objects ignores the order of the keys but fails on a missing or extra
    // one and on a wrong kind: the number 10001 does not equal the text "10001".
    EXPECT_EQ(token, (json{{"province", "0351"},
                           {"role", 1},
                           {"platform", "ios"},
                           {"mobile", "13800000001"},
                           {"uid", 10001},
                           {"zuq_userid", "900001"},
                           {"appId", "app-7"},
                           {"avatarurl", ""}}));
    EXPECT_TRUE(token.at("uid").is_number());
}

TEST_F(MISWebPageBridgeTest, TheBasicTokenLeavesOutTheIdentityAndTheApp) {
    signIn(10001, "S1");
    setting->avatarURL = "http://img.test/a.png";
    // Six keys against the eight of the full token: zuq_userid and appId are absent, not empty.
    // The avatar set above shows that avatarurl follows the setting.
    EXPECT_EQ(openToken(MISWebPageBridge::basicToken()),
              (json{{"province", "0351"}, {"role", 1}, {"platform", "ios"}, {"mobile", "13800000001"},
                    {"uid", 10001}, {"avatarurl", "http://img.test/a.png"}}));
}

TEST_F(MISWebPageBridgeTest, AMissingIdentityIsWrittenAsTheEmptyText) {
    signIn(10001, "S1");
    // No identity model is set in this test, and the app id is empty. The keys must stay in the
    // token as empty texts, neither null nor left out.
    const json token = openToken(MISWebPageBridge::fullToken(""));
    EXPECT_EQ(token.at("zuq_userid"), "");
    EXPECT_EQ(token.at("avatarurl"), "");
}

TEST_F(MISWebPageBridgeTest, TheCheckInTokenHasTheRoleAndUidAsTextAndFollowsTheURLAfterData) {
    signIn(10001, "S1");
    const json token = openToken(MISWebPageBridge::checkInToken());
    // Role and phone number have other key names here than in the other tokens, userRole and
    // userMobile, and role and uid are texts. The kinds of token therefore cannot stand in for one
    // another.
    EXPECT_EQ(token, (json{{"province", "0351"}, {"userRole", "1"}, {"platform", "ios"},
                           {"userMobile", "13800000001"}, {"uid", "10001"}, {"avatarurl", ""}}));
    // The address already ends in "?", and the form adds only "data=" and the token. It does not
    // put in the question mark itself.
    auto browser = MISWebViewController::initWithCheckInURLString("http://checkin.test/sign?");
    ASSERT_TRUE(browser->request());
    const std::string url = browser->request()->url;
    const std::string prefix = "http://checkin.test/sign?data=";
    // rfind with position 0 can match only at the very start, so this is a starts-with check. It
    // must hold before the substr below cuts the prefix off.
    ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;
    EXPECT_EQ(openToken(url.substr(prefix.size())), token);
    EXPECT_EQ(browser->url(), url);
}

TEST_F(MISWebPageBridgeTest, TheTokenIsPrettyPrintedJSONInURLSafeBase64) {
    signIn(10001, "S1");
    const std::string token = MISWebPageBridge::basicToken();
    // URL-safe Base64 writes "-" and "_" for "+" and "/", so the token can follow a path or
    // "data=" as it is. The "=" padding stays, which is why the length is a multiple of four.
    EXPECT_EQ(token.find_first_of("+/"), std::string::npos);
    EXPECT_EQ(token.size() % 4, 0u);
    auto text = Utils::webSafeAES256DecryptWithCipherText(token, MISConfig::kWebPageAESKey, MISConfig::kWebPageAESKey);
    ASSERT_TRUE(text);
    // A line break, two spaces and a quote is the start of a key in JSON indented by two. Compact
    // JSON would have no such place.
    EXPECT_NE(text->find("\n  \""), std::string::npos) << *text;
    // The encryption of a text under 16 bytes is one block: 24 characters ending "==".
    auto oneBlock = Utils::webSafeAES256EncryptWithPlainText("{}", MISConfig::kWebPageAESKey, MISConfig::kWebPageAESKey);
    ASSERT_TRUE(oneBlock);
    // 16 bytes are five groups of three and one byte over. Base64 makes 6 x 4 = 24 characters of
    // them, and the single left-over byte is what calls for two "=".
    EXPECT_EQ(oneBlock->size(), 24u);
    EXPECT_TRUE(oneBlock->ends_with("=="));
}

TEST_F(MISWebPageBridgeTest, ASettingThatIsNoUTF8GivesNoTokenAndNoRequest) {
    signIn(10001, "S1");
    // The bytes FF and FE occur nowhere in valid UTF-8, so the text cannot be written as JSON. The
    // length is given explicitly: three digits and two bytes.
    setting->phoneNumber = std::string("138\xff\xfe", 5);
    EXPECT_EQ(MISWebPageBridge::fullToken("a"), "");
    EXPECT_EQ(MISWebPageBridge::basicToken(), "");
    EXPECT_EQ(MISWebPageBridge::checkInToken(), "");
    // The check-in form gives no address at all here, and so the browser has no request. The token
    // form in the last line of this test differs: it returns its address with nothing after the
    // final slash.
    EXPECT_FALSE(MISWebPageBridge::checkInURLForm("http://checkin.test/sign?"));
    auto browser = MISWebViewController::initWithCheckInURLString("http://checkin.test/sign?");
    EXPECT_FALSE(browser->request());
    EXPECT_EQ(MISWebPageBridge::tokenURLForm(kPageURL, "a").url, std::string(kPageURL) + "/sid/platform:ios/");
}

TEST_F(MISWebPageBridgeTest, TheTokenFormCarriesTheFullTokenSignedInAndClientSignedOut) {
    // The sid is empty and the address still gets a token. This form asks only for the user id,
    // whereas the sid and tab forms need a sid as well.
    signIn(10001, "");
    const std::string signedIn = MISWebPageBridge::tokenURLForm(kPageURL, "app-7").url;
    const std::string prefix = std::string(kPageURL) + "/sid/platform:ios/";
    ASSERT_EQ(signedIn.rfind(prefix, 0), 0u);
    EXPECT_EQ(openToken(signedIn.substr(prefix.size())).at("appId"), "app-7");
    // The reverse case: a sid but the id 0 counts as signed out, so "client" takes the token's
    // place.
    signIn(0, "S1");
    EXPECT_EQ(MISWebPageBridge::tokenURLForm(kPageURL, "app-7").url, std::string(kPageURL) + "/sid/platform:ios/client");
}

// An answer of a page's share function and the three values read from it. std::nullopt means that
// there was no usable answer at all, an empty text that the answer was an object without a usable
// value under that key.
struct ShareCase {
    const char* name;
    const char* answer;
    std::optional<std::string> title, url, desp;
};
void PrintTo(const ShareCase& c, std::ostream* os) { *os << c.name; }

class MISWebPageBridgeShareTest : public ::testing::TestWithParam<ShareCase> {};

TEST_P(MISWebPageBridgeShareTest, TheBrowserReadsTheThreeValuesAsText) {
    const ShareCase& c = GetParam();
    // Works on the answer's text alone, without a web view or a setting, which is why the suite
    // needs none of the app fixtures.
    const auto info = MISWebPageBridge::shareInfoFromShareToWeChatAnswer(c.answer);
    EXPECT_EQ(info.title, c.title);
    EXPECT_EQ(info.url, c.url);
    EXPECT_EQ(info.desp, c.desp);
}

// The line runs between objects and everything else. An empty answer, a word that is not JSON and
// an array give three missing values. Any object gives three texts: null, a nested object, an
// array or a missing key becomes "", and the number 5 becomes "5".
INSTANTIATE_TEST_SUITE_P(
    Answers, MISWebPageBridgeShareTest,
    ::testing::Values(ShareCase{"ThreeValues", R"({"title":"T","url":"http://u","desp":5})", "T", "http://u", "5"},
                      ShareCase{"NoFunction", "", std::nullopt, std::nullopt, std::nullopt},
                      ShareCase{"NoJSON", "undefined", std::nullopt, std::nullopt, std::nullopt},
                      ShareCase{"AnArray", R"(["T","http://u"])", std::nullopt, std::nullopt, std::nullopt},
                      ShareCase{"OtherKinds", R"({"title":null,"url":{"a":1},"desp":[1]})", "", "", ""},
                      ShareCase{"MissingKeys", R"({"title":"T"})", "T", "", ""}),
    [](const ::testing::TestParamInfo<ShareCase>& info) { return std::string(info.param.name); });

TEST(MISWebPageBridgeShareInfoTest, TheOtherWebScreensReadAMissingValueAsTheEmptyText) {
    auto info = MISWebPageBridge::shareInfoFromShareInfoAnswer(R"({"title":"T","url":"http://u","desp":7})");
    EXPECT_EQ(info.title, "T");
    EXPECT_EQ(info.url, "http://u");
    EXPECT_EQ(info.desp, "7");
    // The same empty answer gives missing values in the browser's reading above. Screens using
    // this reading must test for an empty text, not for a missing value.
    info = MISWebPageBridge::shareInfoFromShareInfoAnswer("");
    EXPECT_EQ(info.title, "");
    EXPECT_EQ(info.url, "");
    EXPECT_EQ(info.desp, "");
}
