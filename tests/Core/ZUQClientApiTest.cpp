/*
 * Checks the encrypted exchange with partner apps in both directions. An incoming URL's sid is
 * decrypted into a ZUQRequest and handed to a delegate; an outgoing ZUQResponse is encrypted into
 * a sid and opened under the partner's appID as the URL scheme. Fixed sids and the partnerside
 * functions give a second opinion on the codec, so a mistake shared by the app's encrypting and
 * decrypting halves would still show. Refusals are observed through the captured log and the list
 * of opened URLs. A scheme has to be marked as openable before an answer can go to it.
 */
#include "Core/ZUQPartnerSide.h"
#include "support/AppFixture.h"

#include "Core/ZUQApiUtil.h"
#include "Core/ZUQClientApi.h"
#include "Core/ZUQClientApiDelegate.h"
#include "Core/ZUQRequest.h"
#include "Core/ZUQResponse.h"
#include "Platform/Log.h"
#include "Platform/ui/UIApplication.h"

#include <nlohmann/json.hpp>

namespace {

using platform::ui::UIApplication;

// Made with the openssl command line from the shared key and IV:
//   printf '%s' "$json" | openssl enc -aes-128-cbc -K d27a…86e -iv 3f8e…a91 | base64 -w0 | tr '+/' '-_'
// for the JSON text
//   {"type":1,"apiVersion":"1.1","appID":"partnerapp","appKey":"pk-123","appName":"作业帮手",
//    "zuqAppID":"9001","desp":"授权","requestString":"{\"appID\":\"partnerapp\",\"appKey\":\"pk-123\"}"}
const std::string kFullRequestSid =
    "EOpiHogcfQdZijgsiNlNOQz09N1wOe8ILyQdYPPKhArRLzKNFaS2ojKKxWJqMZaK_hpATRfpf45gBjQj59fk99KvrqFqItSbSln5b1Oem_wB5S"
    "GSgfT9nbFxjjwqMJbmRsjOVB2mPqvJx_L-fCgIT_7gw33AKn_1IEXtw8GfiFmxXnxEzsHNyAS1J_E4oflkSTs8eor3XlBG80lehA7AJJ5hhf6Md4k"
    "eqwZ1IGCkSoZgad1SL9TF0ueChvzc3RaFvOtg9I9auqutM8-IK2GWsA==";
// {"type":"1","appID":"partnerapp"}
const std::string kTextTypeSid = "NzolT3r18hNbEQewXGFQBut43UMBLp-nLE3rkd3ZP-AedKNqFBj1FRmSM_rPG6_c";
// The text "hello, partner".
const std::string kNotJSONSid = "R6ak9fPoKBCMfOU9UFkXvA==";
// The JSON array [1,2].
const std::string kArraySid = "aw57A2uj274Bo-_6NiMN8w==";
// One block "0123456789abcdef" encrypted without padding: its last byte is no padding.
const std::string kBadPaddingSid = "XsRkfe232xCU6WyTveK7Ww==";
// {"type":1} under another key.
const std::string kOtherKeySid = "PFsh67TbNzumgDEi4vMkrw==";

// The log text that marks an unreadable sid: it must appear for each unreadable one and stay
// absent after the good ones.
constexpr char kDecodeError[] = "+[ZUQApiUtil decrptDictFromString:], error:";

// A request's fields in declaration order, the type in decimal.
using Fields = std::vector<std::string>;
// Comparing this list checks all eight fields at once and prints them together on a mismatch.
// Expected lists must keep the same order.
Fields fieldsOf(const ZUQRequest& r) {
    return {std::to_string(r.type), r.apiVersion, r.appID, r.appKey, r.appName, r.zuqAppID, r.desp, r.requestString};
}
// Type 0 and seven empty texts: what a request holds when its sid could not be read.
const Fields kEmptyRequest = {"0", "", "", "", "", "", "", ""};

// Holding the shared pointers keeps the requests readable after handleOpenURL has returned.
struct RecordingDelegate : ZUQClientApiDelegate {
    std::vector<std::shared_ptr<ZUQRequest>> requests;
    void onRequest(const std::shared_ptr<ZUQRequest>& request) override { requests.push_back(request); }
};

// GoogleTest builds a new fixture object for each test, so the delegate and the log start fresh
// there. Tests that loop over cases have to clear them between rounds themselves.
class ZUQClientApiTest : public testsupport::AppFixture {
protected:
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    platform::log::Capture log;
};

// Fills just what sendResponse insists on: both ids and a type other than 0. Such an answer goes
// out once the scheme of appID can open, so a test can spoil one field and know what caused the
// refusal.
std::shared_ptr<ZUQResponse> answerFor(const std::string& appID) {
    auto response = ZUQResponse::create();
    response->appID = appID;
    response->zuqAppID = "9001";
    response->type = 2;
    response->responseString = R"({"user_name":"王老师"})";
    return response;
}

} // namespace

// ---- Reading a partner's request -----------------------------------------------------

TEST_F(ZUQClientApiTest, APartnersRequestURLIsReadIntoEveryField) {
    struct Case {
        const char* name;
        std::string url;
        Fields fields;
    };
    // The two URLs differ in scheme and host, and one has no host at all, so the request is read
    // from the sid alone.
    const std::vector<Case> cases = {
        {"every field", "partnerapp-auth://authorize?sid=" + kFullRequestSid,
         {"1", "1.1", "partnerapp", "pk-123", "作业帮手", "9001", "授权", R"({"appID":"partnerapp","appKey":"pk-123"})"}},
        // A text type is read as its number; missing fields are empty texts.
        {"text type, fields missing", "x://?sid=" + kTextTypeSid, {"1", "", "partnerapp", "", "", "", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the size check below would count the earlier cases' requests too.
        delegate->requests.clear();
        ASSERT_TRUE(ZUQClientApi::handleOpenURL(c.url, delegate));
        ASSERT_EQ(delegate->requests.size(), 1u);
        EXPECT_EQ(fieldsOf(*delegate->requests[0]), c.fields);
    }
    EXPECT_FALSE(log.contains(kDecodeError));
}

TEST_F(ZUQClientApiTest, TheSidIsTheRestOfTheQueryAfterTheFirstSidMarker) {
    struct Case {
        const char* url;
        const char* sid;
    };
    const Case cases[] = {
        {"app://host/path?sid=AbC-_9==", "AbC-_9=="},
        {"app://?sid=AbC&from=partner", "AbC&from=partner"}, // the rest of the query, whole
        {"app://?from=partner&sid=AbC", "AbC"},
        {"app://?sid=One&sid=Two", "One&sid=Two"},
        {"app://?sid=AbC#sid=Fragment", "AbC"}, // the fragment is no part of the query
        {"app://path#frag?sid=AbC", ""},        // a "?" inside the fragment starts no query
        {"app://path/sid=AbC", ""},             // no query at all
        {"app://?other=1", ""},
        {"app://?sid=", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // An empty result covers both a missing marker and a marker with nothing after it;
        // handleOpenURL returns false for either.
        EXPECT_EQ(ZUQClientApi::sidWithURL(c.url), c.sid);
    }
}

TEST_F(ZUQClientApiTest, AURLWithoutASidIsNotTheExchangesAndMakesNoRequest) {
    // The last URL does contain "sid=", but only in its fragment, so it counts as having none.
    for (const char* url : {"", "wxeabbe8c4c7294d35://pay/?ret=0", "partnerapp://open?sid=", "partnerapp://#sid=abc"}) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(ZUQClientApi::handleOpenURL(url, delegate));
    }
    EXPECT_TRUE(delegate->requests.empty());
    // A URL that carries no sid is passed over silently, unlike one whose sid cannot be read.
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(ZUQClientApiTest, AnUnreadableSidIsRefusedAndLoggedAsAnEmptyRequest) {
    struct Case {
        const char* name;
        std::string sid;
    };
    // The cases fail at different depths, from the Base64 text through the cipher to the JSON.
    // Cutting a 24-character sid to 22 removes its two "=" and leaves a length that is no multiple
    // of four. The run of 65536 letters is well-formed Base64 for 49152 bytes, which is 3072 whole
    // cipher blocks, so its length alone cannot rule it out.
    const std::vector<Case> cases = {
        {"not Base64 at all", "%%%%!!!!"},
        {"Base64 of no whole block", kNotJSONSid.substr(0, 22)},
        {"bad padding", kBadPaddingSid},
        {"another key", kOtherKeySid},
        {"not JSON", kNotJSONSid},
        {"JSON but no object", kArraySid},
        {"a huge run of junk", std::string(1 << 16, 'A')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both records are emptied for each case; otherwise an earlier case's error line would
        // satisfy the log check for a case that logged nothing.
        log.clear();
        delegate->requests.clear();
        // The URL carried a sid, so the exchange takes it; the request it hands on asks
        // for nothing.
        EXPECT_TRUE(ZUQClientApi::handleOpenURL("partnerapp://?sid=" + c.sid, delegate));
        ASSERT_EQ(delegate->requests.size(), 1u);
        EXPECT_EQ(fieldsOf(*delegate->requests[0]), kEmptyRequest);
        EXPECT_TRUE(log.contains(kDecodeError));
    }
}

TEST_F(ZUQClientApiTest, AnUnreadableSidEmptiesARequestThatWasFilledBefore) {
    auto request = ZUQRequest::create();
    request->setSid(kFullRequestSid);
    // Proves that the first sid did fill the request; without it the final comparison would also
    // pass for a request that had been empty all along.
    ASSERT_EQ(request->type, 1);
    request->setSid(kBadPaddingSid);
    EXPECT_EQ(fieldsOf(*request), kEmptyRequest);
}

TEST_F(ZUQClientApiTest, WithoutADelegateTheRequestIsStillTaken) {
    // The return value says that the URL was taken, not that somebody was told of it.
    EXPECT_TRUE(ZUQClientApi::handleOpenURL("partnerapp://?sid=" + kFullRequestSid, nullptr));
}

// ---- The records' sid forms ------------------------------------------------------------

TEST_F(ZUQClientApiTest, ARequestRoundTripsThroughItsSidAndThePartnerCanReadIt) {
    auto request = ZUQRequest::create();
    request->type = 1;
    request->appID = "partnerapp";
    // The quote and the backslash must survive JSON escaping. requestString tests the same in
    // another way, being JSON text carried as a string inside JSON.
    request->appName = "作业\"帮\\手";
    request->requestString = R"({"appID":"partnerapp","appKey":"k"})";
    const std::string sid = request->sid();

    auto back = ZUQRequest::create();
    back->setSid(sid);
    // Missing texts come back as empty texts.
    EXPECT_EQ(fieldsOf(*back), (Fields{"1", "", "partnerapp", "", "作业\"帮\\手", "", "", request->requestString}));

    // The partner sees every key: the number as a JSON number, every text as a string.
    const auto json = nlohmann::json::parse(partnerside::decryptSid(sid).value());
    // The type and the seven texts named below. Fields left unset must still be present as empty
    // strings, since at() throws on a missing key.
    EXPECT_EQ(json.size(), 8u);
    // Reading accepts a type written as text, but writing must produce a real number.
    EXPECT_TRUE(json.at("type").is_number_integer());
    for (const char* key : {"apiVersion", "appID", "appKey", "appName", "zuqAppID", "desp", "requestString"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(json.at(key).is_string());
    }
}

TEST_F(ZUQClientApiTest, AResponseRoundTripsThroughItsSid) {
    auto response = answerFor("partnerapp");
    // answerFor leaves the error fields alone, so they are set here to show that they travel too.
    // apiVersion stays unset and must come back as an empty text.
    response->errorCode = 7;
    response->errorMessage = "出错";
    auto back = ZUQResponse::create();
    back->setSid(response->sid());
    EXPECT_EQ(back->type, 2);
    EXPECT_EQ(back->errorCode, 7);
    EXPECT_EQ(back->errorMessage, "出错");
    EXPECT_EQ(back->appID, "partnerapp");
    EXPECT_EQ(back->zuqAppID, "9001");
    EXPECT_EQ(back->apiVersion, "");
    EXPECT_EQ(back->responseString, response->responseString);
}

TEST_F(ZUQClientApiTest, TheCodecMatchesThePartnersCipher) {
    const std::string json = R"({"k":"值"})";
    // The ciphertexts can be compared directly because key and IV are fixed: the same text gives
    // the same sid each time. This text is 11 bytes in UTF-8, so it is padded to one 16-byte block
    // and becomes 24 Base64 characters.
    EXPECT_EQ(ZUQApiUtil::encrypt(json), partnerside::encryptSid(json));
    EXPECT_EQ(ZUQApiUtil::decrypt(partnerside::encryptSid(json)), json);
    EXPECT_EQ(ZUQApiUtil::decrptDictFromString(partnerside::encryptSid(json)), nlohmann::json::parse(json));
}

// ---- Answering -------------------------------------------------------------------------

TEST_F(ZUQClientApiTest, TheAnswerOpensThePartnersSchemeWithTheSidAndItsPaddingUnescaped) {
    auto app = UIApplication::sharedApplication();
    app->setCanOpenScheme("partnerapp", true);
    // Answers of a few lengths, so that both padded and unpadded sids are seen.
    bool sawPadding = false;
    // Base64 needs no "=" only when the cipher text's length is a multiple of three, that is, at
    // every third block count. The lengths 0 to 42 cross at least two 16-byte boundaries, and
    // steps of 7 cannot skip a block, so three successive block counts occur and both kinds of sid
    // with them.
    for (size_t length = 0; length < 48; length += 7) {
        SCOPED_TRACE(length);
        auto response = answerFor("partnerapp");
        response->responseString = std::string(length, 'x');
        ASSERT_TRUE(ZUQClientApi::sendResponse(response));
        const std::string url = app->openedURLs().back();
        const std::string prefix = "partnerapp://?sid=";
        // rfind with position 0 can match only at the start, so this is a "starts with" test.
        ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;
        const std::string sid = url.substr(prefix.size());
        // An escaped "=" would show up as "%3D"; the partner has to receive the padding as it is.
        EXPECT_EQ(sid.find('%'), std::string::npos);
        sawPadding = sawPadding || sid.back() == '=';
        const auto json = nlohmann::json::parse(partnerside::decryptSid(sid).value());
        // Comparing whole objects also rules out extra keys, and shows that errorCode goes out as
        // 0 when it was never set.
        EXPECT_EQ(json, (nlohmann::json{{"type", 2},
                                        {"errorCode", 0},
                                        {"apiVersion", ""},
                                        {"errorMessage", ""},
                                        {"appID", "partnerapp"},
                                        {"zuqAppID", "9001"},
                                        {"responseString", std::string(length, 'x')}}));
    }
    // Without a padded sid among the answers, the search for "%" above would have proved nothing
    // about padding.
    EXPECT_TRUE(sawPadding);
}

TEST_F(ZUQClientApiTest, AnAnswerThatCannotGoIsRefusedWithItsReasonAndOpensNothing) {
    auto app = UIApplication::sharedApplication();
    app->setCanOpenScheme("partnerapp", true);
    // With "http" openable, the case whose appID is a whole address cannot be refused as a missing
    // app, so the scheme check itself has to stop it.
    app->setCanOpenScheme("http", true);
    struct Case {
        const char* name;
        std::function<void(ZUQResponse&)> change;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"no appID", [](ZUQResponse& r) { r.appID = ""; }, "SendResponse Error: appID 不能为空"},
        {"no zuqAppID", [](ZUQResponse& r) { r.zuqAppID = ""; }, "SendResponse Error: zuqAppID 不能为空"},
        {"no type", [](ZUQResponse& r) { r.type = 0; }, "SendResponse Error: type 没有指定"},
        // The appID checks come in order: the first missing one is named.
        {"nothing set", [](ZUQResponse& r) { r = *ZUQResponse::create(); }, "SendResponse Error: appID 不能为空"},
        {"partner not installed", [](ZUQResponse& r) { r.appID = "otherapp"; }, "SendResponse Error: 接收方app不存在"},
        // An appID that is a whole web address would hand the user's data to that site.
        {"appID is no scheme", [](ZUQResponse& r) { r.appID = "http://evil.example/"; },
         "SendResponse Error: appID 不是合法的URL scheme"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // A fresh valid answer for each case keeps one case's change from reaching the next.
        auto response = answerFor("partnerapp");
        c.change(*response);
        EXPECT_FALSE(ZUQClientApi::sendResponse(response));
        // Checking stops at the first failure: the answer with nothing set lacks both ids, yet
        // logs a single line.
        ASSERT_EQ(log.entries().size(), 1u);
        EXPECT_EQ(log.entries()[0].message, c.logged);
    }
    EXPECT_FALSE(ZUQClientApi::sendResponse(nullptr));
    // Checked after all the cases and the null answer, so none of the refusals may have opened a
    // URL before failing.
    EXPECT_TRUE(app->openedURLs().empty());
}

TEST_F(ZUQClientApiTest, AnAppIsInstalledWhenItsSchemeCanOpen) {
    // The appID itself serves as the scheme to ask about; until the scheme is marked as openable,
    // the partner counts as not installed.
    EXPECT_FALSE(ZUQClientApi::isAppInstalledWithAppID("partnerapp"));
    UIApplication::sharedApplication()->setCanOpenScheme("partnerapp", true);
    EXPECT_TRUE(ZUQClientApi::isAppInstalledWithAppID("partnerapp"));
}
