/*
 * Exercises the WeChat payment path in both directions: sending a signed pay request, and taking
 * pay results and other messages back through WXApiManager. Outgoing requests are read from
 * WXApi::sentRequests(), while incoming messages are judged by the notification posted, the
 * delegate's recorded calls and the alert on top of the screen. Pay results go out as a
 * notification and then an alert; the other known kinds go to the delegate alone. Expected
 * signatures come from a fixed digest or from a second MD5 made with OpenSSL, so they do not
 * depend on the code under test.
 */
#include "support/UIFixture.h"

#include "Core/MISConfig.h"
#include "Core/MISWXHandler.h"
#include "Core/Utils.h"
#include "Core/WXApiManager.h"
#include "Platform/NotificationCenter.h"
#include "Platform/sdk/WXApi.h"
#include "Platform/ui/UIAlertView.h"

#include <openssl/evp.h>

#include <cctype>
#include <set>

using namespace platform;
using namespace platform::sdk;

namespace {
// MD5 computed with OpenSSL here, apart from the app's own helper.
std::string md5UpperHex(const std::string& text) {
    // The buffer fits the longest digest OpenSSL has; EVP_Digest sets len to the 16 bytes MD5
    // fills, which gives 32 hex characters.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(text.data(), text.size(), digest, &len, EVP_md5(), nullptr);
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned i = 0; i < len; ++i) {
        // The high half goes first, so byte 0x3E becomes "3" and then "E".
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 15]);
    }
    return out;
}

// Each callback adds its own word to one list, so a single comparison checks which callbacks ran,
// how often and in what order.
struct RecordingManagerDelegate : WXApiManagerDelegate {
    std::vector<std::string> calls;
    void managerDidRecvMessageResponse(const std::shared_ptr<SendMessageToWXResp>&) override { calls.push_back("message"); }
    void managerDidRecvAuthResponse(const std::shared_ptr<SendAuthResp>&) override { calls.push_back("auth"); }
    void managerDidRecvAddCardResponse(const std::shared_ptr<AddCardToWXCardPackageResp>&) override { calls.push_back("card"); }
    void managerDidRecvGetMessageReq(const std::shared_ptr<GetMessageFromWXReq>&) override { calls.push_back("get"); }
    void managerDidRecvShowMessageReq(const std::shared_ptr<ShowMessageFromWXReq>&) override { calls.push_back("show"); }
    void managerDidRecvLaunchFromWXReq(const std::shared_ptr<LaunchFromWXReq>&) override { calls.push_back("launch"); }
};

std::shared_ptr<PayResp> payResult(int code, const std::string& errStr = {}) {
    auto resp = std::make_shared<PayResp>();
    resp->errCode = code;
    resp->errStr = errStr;
    return resp;
}
} // namespace

class WXPayTest : public testsupport::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        WXApi::registerApp(MISConfig::kWXAppId, MISConfig::kWXAppDescription);
    }
    // EXPECT_EQ does not stop the test, so an empty list still has to be handled here. The result
    // is null when nothing was sent or when the first request is no PayReq, and callers must check
    // it before use.
    std::shared_ptr<PayReq> onlyPayRequest() {
        const auto sent = WXApi::sentRequests();
        EXPECT_EQ(sent.size(), 1u);
        return sent.empty() ? nullptr : std::dynamic_pointer_cast<PayReq>(sent.front());
    }
};

TEST_F(WXPayTest, TheSignatureIsTheUpperCaseMD5OfTheSortedPairsAndTheKey) {
    // printf '%s' 'appid=wx0123456789abcdef&noncestr=5k2m9x0q1w8e7r6t4y3u2i1o0p9a8s7d&package=Sign=WXPay&partnerid=1234567890&prepayid=wx20231115061320abcdef0123456789&timestamp=1700000000&key=abcdefghijklmnopqrstuvwxyz012345' | openssl md5
    const std::string expected = "3EB07B4E7AEDD3AF8DBBFC8EFA7727D9";
    // std::map iterates in key order, so the listing order here does not matter: the signed text
    // runs appid, noncestr, package, partnerid, prepayid, timestamp. The key is no field of the
    // map; it is passed apart and joined last as "&key=".
    const std::map<std::string, std::string> fields{
        {"timestamp", "1700000000"}, {"prepayid", "wx20231115061320abcdef0123456789"},
        {"partnerid", "1234567890"}, {"package", "Sign=WXPay"},
        {"noncestr", "5k2m9x0q1w8e7r6t4y3u2i1o0p9a8s7d"}, {"appid", "wx0123456789abcdef"},
    };
    EXPECT_EQ(MISWXHandler::handler()->generateSignWithDictionary(fields, "abcdefghijklmnopqrstuvwxyz012345"), expected);
}

TEST_F(WXPayTest, APayRequestCarriesTheMerchantThePrepayIdAndASignatureOverItsOwnFields) {
    EXPECT_EQ(MISWXHandler::handler()->appOrderWithPrePayId("wx2023111506132098765"), "");
    auto req = onlyPayRequest();
    ASSERT_TRUE(req);
    EXPECT_EQ(req->partnerId, MISConfig::kWXPayPartnerId);
    EXPECT_EQ(req->prepayId, "wx2023111506132098765");
    EXPECT_EQ(req->package, "Sign=WXPay");
    EXPECT_EQ(req->timeStamp, 1700000000u); // the stand-in clock, in whole seconds
    // The nonce is random, so it has to be read back from the request. The other parts are known
    // beforehand, which ties the signature to the very values that were sent.
    const std::string signedText = std::string("appid=") + MISConfig::kWXAppId + "&noncestr=" + req->nonceStr +
                                   "&package=Sign=WXPay&partnerid=" + MISConfig::kWXPayPartnerId +
                                   "&prepayid=wx2023111506132098765&timestamp=1700000000&key=" + MISConfig::kWXPayKey;
    EXPECT_EQ(req->sign, md5UpperHex(signedText));
}

TEST_F(WXPayTest, TheTimeStampDropsTheFractionOfTheCurrentSecond) {
    // The clock now stands at 1700000000.75; rounding to the nearest second would give 1700000001.
    advance(0.75);
    MISWXHandler::handler()->appOrderWithPrePayId("p");
    auto req = onlyPayRequest();
    ASSERT_TRUE(req);
    EXPECT_EQ(req->timeStamp, 1700000000u);
}

TEST_F(WXPayTest, TwoRequestsInOneSecondHaveDifferentNoncesAndSignatures) {
    MISWXHandler::handler()->appOrderWithPrePayId("same");
    MISWXHandler::handler()->appOrderWithPrePayId("same");
    const auto sent = WXApi::sentRequests();
    ASSERT_EQ(sent.size(), 2u);
    auto a = std::dynamic_pointer_cast<PayReq>(sent[0]), b = std::dynamic_pointer_cast<PayReq>(sent[1]);
    // Equal time stamps leave the nonce as the one signed field that differs, so the signatures
    // can differ only through it.
    EXPECT_EQ(a->timeStamp, b->timeStamp);
    EXPECT_NE(a->nonceStr, b->nonceStr);
    EXPECT_NE(a->sign, b->sign);
}

TEST_F(WXPayTest, NoncesAre32DigitsAndLowerCaseLettersWithBothKindsDrawn) {
    std::set<char> kinds; // 'd' digit, 'l' letter
    // Twenty nonces give 640 characters, so an even draw from the 36 allowed ones has practically
    // no chance of missing digits or letters altogether.
    for (int i = 0; i < 20; ++i) {
        const std::string nonce = MISWXHandler::handler()->generate32BitRandomString();
        ASSERT_EQ(nonce.size(), 32u);
        for (char c : nonce) {
            // std::isdigit is undefined for negative values, and plain char may be signed, hence
            // the cast.
            ASSERT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'z')) << nonce;
            kinds.insert(std::isdigit(static_cast<unsigned char>(c)) ? 'd' : 'l');
        }
    }
    EXPECT_EQ(kinds.size(), 2u);
}

TEST_F(WXPayTest, APayResultIsPostedBeforeItsAlertShows) {
    std::shared_ptr<PayResp> posted;
    // Starts as true so that the EXPECT_FALSE below passes only if the observer really ran and saw
    // no alert.
    bool alertShownAtPost = true;
    NotificationCenter::defaultCenter().addObserver(this, MISWXPayStateNotify, [&](const Notification& n) {
        // any_cast needs the exact stored type: a result posted as a shared_ptr to BaseResp would
        // throw here.
        posted = std::any_cast<std::shared_ptr<PayResp>>(n.object);
        alertShownAtPost = driver.topAlert() != nullptr;
    });
    auto resp = payResult(-2);
    WXApiManager::sharedManager()->onResp(resp);
    // Comparing shared pointers checks identity, so the observer must get the same object, not an
    // equal copy.
    EXPECT_EQ(posted, resp);
    EXPECT_FALSE(alertShownAtPost);
    auto alert = driver.topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "支付结果");
    EXPECT_EQ(alert->message(), "支付结果：失败！用户点击取消");
    ASSERT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "OK");
    driver.pickButton("OK");
    EXPECT_FALSE(driver.topAlert());
}

// One single-byte letter and then three-byte UTF-8 characters while they fit in 65535 bytes: 1 +
// 21844 * 3 = 65533. The leading letter puts character starts at offsets 1, 4, 7 and so on, so a
// cut at a multiple of three falls inside a character.
const std::string kLongErrStr = [] {
    std::string text = "A";
    while (text.size() + 3 <= 65535) text += "错";
    return text;
}();

TEST_F(WXPayTest, EveryPayResultCodeHasItsMessage) {
    // Codes 0 to -5 have fixed texts; other codes show the number and errStr as they came, so -6
    // with no errStr ends right after "retstr = ".
    const struct {
        int code;
        std::string errStr;
        std::string message;
    } cases[] = {
        {0, "", "支付结果：成功！"},
        {-1, "", "支付结果：失败！普通错误类型"},
        {-2, "", "支付结果：失败！用户点击取消"},
        {-3, "", "支付结果：失败！发送失败"},
        {-4, "", "支付结果：失败！授权失败"},
        {-5, "", "支付结果：失败！微信不支持"},
        {-6, "", "支付结果：失败！retcode = -6, retstr = "},
        {7, "签名错误", "支付结果：失败！retcode = 7, retstr = 签名错误"},
        // A partner app's text of the longest string: the alert shows as much as a screen
        // shows of such a text.
        {8, kLongErrStr, Utils::shownText("支付结果：失败！retcode = 8, retstr = " + kLongErrStr)},
    };
    int posts = 0;
    NotificationCenter::defaultCenter().addObserver(this, MISWXPayStateNotify, [&](const Notification&) { ++posts; });
    for (const auto& c : cases) {
        WXApiManager::sharedManager()->onResp(payResult(c.code, c.errStr));
        auto alert = driver.topAlert();
        ASSERT_TRUE(alert) << c.code;
        EXPECT_EQ(alert->message(), c.message) << c.code;
        // The alert must go before the next round, or topAlert() could return this case's alert
        // for the next code.
        driver.pickButton("OK");
    }
    EXPECT_EQ(posts, static_cast<int>(std::size(cases))); // failures are posted too
}

TEST_F(WXPayTest, APayResultComingBackThroughWeChatsURLReachesTheManager) {
    std::vector<int> codes;
    NotificationCenter::defaultCenter().addObserver(this, MISWXPayStateNotify, [&](const Notification& n) {
        codes.push_back(std::any_cast<std::shared_ptr<PayResp>>(n.object)->errCode);
    });
    EXPECT_TRUE(WXApi::handleOpenURL(WXApi::payResultURL(-3), WXApiManager::sharedManager()));
    // Comparing the whole list also proves that the URL led to one post and not two.
    EXPECT_EQ(codes, std::vector<int>{-3});
    ASSERT_TRUE(driver.topAlert());
    EXPECT_EQ(driver.topAlert()->message(), "支付结果：失败！发送失败");
}

TEST_F(WXPayTest, OtherResponsesAndRequestsGoToTheDelegateOnly) {
    auto delegate = std::make_shared<RecordingManagerDelegate>();
    auto manager = WXApiManager::sharedManager();
    int posts = 0;
    NotificationCenter::defaultCenter().addObserver(this, MISWXPayStateNotify, [&](const Notification&) { ++posts; });

    // The recorded calls below hold only one "message", so this response is not kept for a
    // delegate set later.
    manager->onResp(std::make_shared<SendMessageToWXResp>()); // no delegate yet: nothing
    manager->delegate = delegate;
    manager->onResp(std::make_shared<SendMessageToWXResp>());
    manager->onResp(std::make_shared<SendAuthResp>());
    manager->onResp(std::make_shared<AddCardToWXCardPackageResp>());
    // A plain BaseResp, like the plain BaseReq and the null pointers below, matches no callback:
    // ten calls made with the delegate set leave six records.
    manager->onResp(std::make_shared<BaseResp>());
    manager->onReq(std::make_shared<GetMessageFromWXReq>());
    manager->onReq(std::make_shared<ShowMessageFromWXReq>());
    manager->onReq(std::make_shared<LaunchFromWXReq>());
    manager->onReq(std::make_shared<BaseReq>());
    manager->onResp(nullptr);
    manager->onReq(nullptr);

    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"message", "auth", "card", "get", "show", "launch"}));
    EXPECT_EQ(posts, 0);
    EXPECT_FALSE(driver.topAlert());

    // This drops the last strong reference, so the auth response finds no delegate and must be
    // passed over. The pay result still posts, taking posts from 0 to 1.
    delegate.reset(); // not retained by the manager
    manager->onResp(std::make_shared<SendAuthResp>());
    manager->onResp(payResult(0)); // pay results do not need the delegate
    EXPECT_EQ(posts, 1);
}
