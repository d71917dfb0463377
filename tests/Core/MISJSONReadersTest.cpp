// Every reader of JSON from outside (HTTP replies, pushed news items, pages' answers and
// links) against a value nested 100,000 levels deep, which takes the road of a reply that
// is no JSON, and against a megabyte of real records, which is read as any reply.
#include "support/UIFixture.h"

#include "Campus/MISAdViewController.h"
#include "Campus/MISAppDetailViewController.h"
#include "Campus/MISBannerList.h"
#include "Campus/MISChoiceViewController.h"
#include "Campus/MISWXWebViewController.h"
#include "Campus/MISWebPageBridge.h"
#include "Core/AppDelegate.h"
#include "Core/MISAppDetailModel.h"
#include "Core/MISConfig.h"
#include "Core/MISHttpEngine.h"
#include "Core/MISSetting.h"
#include "Core/MISSupportAppHandler.h"
#include "Core/Utils.h"
#include "Data/Chat/MISMessage.h"
#include "Data/Notices/MISTipsMessage.h"
#include "Messaging/Chat/MISChatMessageView.h"
#include "Messaging/Sessions/MISTopicCell.h"
#include "Shell/MISSplashViewController.h"
#include "Store/MISSQLiteHandler.h"

#include "Platform/Singletons.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace misjsonreaderstest {

using Tips = std::vector<std::shared_ptr<MISTipsMessage>>;

// Counts what the sent-notice list hands to the store.
class TipsCounter : public MISSQLiteHandler {
public:
    // Adds up batch sizes across calls and never reaches the base class, so nothing is written. A
    // list handed over twice would show as double the count, which comparing it with the returned
    // list's size brings out.
    void insertTipsWithNoticeMessages(const Tips& messages) override { stored += messages.size(); }
    size_t stored = 0;
};

constexpr size_t kDeep = 100000;
constexpr size_t kMegabyte = 1u << 20;

// Every opened bracket is closed again, so the text is well-formed JSON of 200,000 bytes, and its
// depth alone can be the reason to turn it away.
std::string deepList() { return std::string(kDeep, '[') + std::string(kDeep, ']'); }

// About a megabyte of copies of the record, as a list.
std::string megabyteOf(const std::string& record, size_t* count) {
    // The opening bracket makes the list one byte long before the loop, so at least one record is
    // added and the last character is then a comma.
    std::string list = "[";
    *count = 0;
    // The size is tested before a record is added, so the list ends at or just past the megabyte.
    // A sent notice takes 47 bytes with its comma: 22,311 of them give 1 + 47 × 22,311 = 1,048,618
    // bytes.
    while (list.size() < kMegabyte) {
        list += record + ",";
        ++*count;
    }
    // Overwrites the comma after the last record. Appending the bracket instead would leave a
    // trailing comma, which JSON forbids.
    list.back() = ']';
    return list;
}

// One row of the table both tests walk. The outcome feeds a whole reply to a reader and boils down
// what it left behind to a string, so readers with quite different results can be compared the
// same way. An outcome that works on shared objects must first put them into a known state,
// because it runs several times within one test.
struct Reader {
    const char* name;
    // The reply around the list: "{" + head + ",\"" + key + "\":" + list + "}".
    std::string head;
    // The list sits next to the fields the reader wants. Several readers make no use of it, yet
    // they still have to parse past it to accept the reply.
    const char* key;
    // One record of the list the reader takes in (any record where it reads none).
    std::string record;
    // What the reader made of a reply, in words; called once per reply.
    std::function<std::string(const std::string&)> outcome;
    // Its words for a reply holding `records` records.
    std::function<std::string(size_t records)> accepted;
};

// Holds the objects that the table's lambdas work on. Those that capture the fixture are valid
// only while the test that built them runs.
class MISJSONReadersTest : public testsupport::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        setting = MISSetting::sharedSetting();
        setting->userId = 42;
        tips = std::make_shared<TipsCounter>();
        // Registered under the base type, which is how the app looks the store up, while the
        // fixture keeps the derived pointer to read the count.
        platform::Singletons::set<MISSQLiteHandler>(tips);
    }

    // Builds the table afresh for a test. In each row come the name, the fields around the list,
    // the list's key, one record, the run and the expected words. A new reader of outside JSON
    // needs a row here to be covered by both tests.
    std::vector<Reader> readers() {
        const std::string article = R"({"title":"标题","picUrl":"http://pics.test/1.jpg","url":"http://news.test/1"})";
        const std::string anyRecord = R"({"id":1,"name":"王老师"})";
        return {
            {"the password login's ticket", R"("error_code":0,"isCode":true,"ticket":"T1")", "result", anyRecord,
             [](const std::string& reply) {
                 // An earlier run may have left the ticket T1 behind. Storing another one first
                 // means that T1 after the second reply can only have come from that reply.
                 MISHttpEngine::loginReplyReceived(R"({"error_code":0,"isCode":true,"ticket":"before"})");
                 MISHttpEngine::loginReplyReceived(reply);
                 return MISHttpEngine::ticket().value_or("none");
             },
             [](size_t) { return std::string("T1"); }},
            {"the session id", R"("error_code":0,"sid":"S9")", "result", anyRecord,
             [this](const std::string& reply) {
                 // The same setting object serves every run, so the value is reset before the
                 // reply is read.
                 setting->sid = "before";
                 app.sidReplyReceived(reply);
                 return setting->sid;
             },
             [](size_t) { return std::string("S9"); }},
            {"the sent-notice list", R"("status":0)", "result", R"({"messageId":7,"content":"明天开家长会"})",
             [this](const std::string& reply) {
                 // The counter outlives a single run; without the reset the second reply would
                 // report the sum of both.
                 tips->stored = 0;
                 const auto list = app.handlerNoticeMessageWithData(reply);
                 // Reports the length of the returned list beside the number stored, so a reader
                 // that returns the notices but stores only part of them, or the other way round,
                 // gives other words than expected.
                 return list ? std::to_string(list->size()) + " stored " + std::to_string(tips->stored) : "none";
             },
             [](size_t n) { return std::to_string(n) + " stored " + std::to_string(n); }},
            {"the pop-up ad", R"("isOpen":true,"url":"http://ads.test/1","imageUrl":"")", "list", anyRecord,
             [](const std::string& reply) {
                 auto ad = MISAdViewController::sharedInstance();
                 // The ad controller is shared between runs. This reply has an empty address, so
                 // an address seen afterwards belongs to the reply under test.
                 ad->adReplyReceived(R"({"isOpen":true,"url":""})");
                 ad->adReplyReceived(reply);
                 return ad->adURL().value_or("none");
             },
             [](size_t) { return std::string("http://ads.test/1"); }},
            {"the splash advert", R"("imageUrl":"","url":"http://ads.test/2","isSid":1)", "list", anyRecord,
             [](const std::string& reply) {
                 // A new controller for each reply, so there is no earlier state to overwrite.
                 auto splash = MISSplashViewController::create();
                 splash->splashInfoReceived(reply);
                 // The suffix brings the second field into the words: the expected text needs both
                 // the address and isSid to have been read.
                 return splash->activityURL.value_or("none") + (splash->needSid ? " sid" : "");
             },
             [](size_t) { return std::string("http://ads.test/2 sid"); }},
            {"the campus banners", R"("status":1)", "data", R"({"atturl":"/a.jpg","url":"http://pages.test/1"})",
             [](const std::string& reply) {
                 // The list starts with two empty banners. A good reply with one record must then
                 // read as one banner with an address, which differs from the starting state in
                 // both parts.
                 MISBannerList list;
                 (void)list.takeReply(R"({"status":1,"data":[{},{}]})");
                 (void)list.takeReply(reply);
                 return std::to_string(list.count()) + " " + list.pageURL(0);
             },
             // A carousel makes a page of each: the list keeps its first ones.
             [](size_t n) { return std::to_string(std::min(n, MISBannerList::kMaxBanners)) + " http://pages.test/1"; }},
            {"the app detail", R"("appId":"A1","appName":"口算")", "list", anyRecord,
             [](const std::string& reply) {
                 // The page opens with the same app id but another name, so the name shows whether
                 // the reply replaced the model.
                 auto before = MISAppDetailModel::initWithObj(nlohmann::json{{"appId", "A1"}, {"appName", "before"}});
                 auto detail = MISAppDetailViewController::initWithAppDetailModel(before);
                 detail->appDetailReceived(reply);
                 return detail->appModel->appName;
             },
             [](size_t) { return std::string("口算"); }},
            {"the partner authorisation", R"("status":0)", "list", anyRecord,
             [](const std::string& reply) {
                 // The reader answers with a plain yes or no, so there is no state to prepare.
                 return std::string(MISSupportAppHandler::isAuthorisedReply(reply) ? "authorised" : "refused");
             },
             [](size_t) { return std::string("authorised"); }},
            {"a page's share answer", R"("title":"新闻","url":"http://news.test/2","desp":"摘要")", "list", anyRecord,
             [](const std::string& reply) {
                 return MISWebPageBridge::shareInfoFromShareToWeChatAnswer(reply).title.value_or("none");
             },
             [](size_t) { return std::string("新闻"); }},
            {"the featured page's share link", R"("title":"News","url":"http://news.test/2","desp":"D")", "list",
             anyRecord,
             [](const std::string& reply) {
                 auto page = MISChoiceViewController::create();
                 // The JSON travels unescaped behind the marker in the link, so the reader has to
                 // cut it out of the address before it can parse it.
                 page->parseURLString("http://edu.test/x/iossharenewsto:" + reply);
                 return page->shareTitle.empty() ? std::string("none") : page->shareTitle;
             },
             [](size_t) { return std::string("News"); }},
            {"an open-app link", R"("appId":"A7")", "list", anyRecord,
             [](const std::string& reply) {
                 // Encrypts the reply the way this link carries it. The reader must find the
                 // marker, decrypt what follows and only then parse, so the deep value reaches the
                 // parser by way of the decryption.
                 const auto sealed = Utils::webSafeAES256EncryptWithPlainText(reply, MISConfig::kWebPageAESKey,
                                                                              MISConfig::kWebPageAESKey);
                 const auto appId = MISWXWebViewController::openAppIdFromURL(
                     "http://apps.test/" + std::string(MISWXWebViewController::kOpenAppMarker) + sealed.value_or(""));
                 return appId.value_or("none");
             },
             [](size_t) { return std::string("A7"); }},
            {"a pushed news item", R"("template":1,"articleCount":1)", "articles", article,
             [](const std::string& content) {
                 // The content is read twice, once for the style of the chat row and once for the
                 // preview in the session list. Joining both results makes the case fail if either
                 // reader goes its own way.
                 auto message = MISMessage::create();
                 message->mType = MISMessageContentType::News;
                 message->mContent = content;
                 message->mSenderId = 40001;
                 auto row = MISChatMessageView::initWithMessage(message, false, false, 0, nullptr);
                 return std::to_string(static_cast<int>(row->styleWithMessage(message))) + " " +
                        MISTopicCell::newsPreviewText(content);
             },
             [](size_t) { return std::to_string(static_cast<int>(ChatMessageStyle::NewsSingle1)) + " 标题"; }},
        };
    }

    std::shared_ptr<MISSetting> setting;
    std::shared_ptr<TipsCounter> tips;
    AppDelegate app;
};

// No result is fixed for a refusal: each reader's own answer to an HTML error page is the measure,
// whether it keeps the old state or clears it. The deep replies must then give exactly the same
// answer.
TEST_F(MISJSONReadersTest, AReplyNestedTooDeepTakesTheRoadOfOneThatIsNoJSON) {
    const std::string deep = deepList();
    for (const auto& reader : readers()) {
        SCOPED_TRACE(reader.name);
        const std::string unreadable = reader.outcome("<html>502 Bad Gateway</html>");
        // If a reader gave the same words for a refused and an accepted reply, the comparisons
        // below would prove nothing. The assertion ends the whole test, so later readers are not
        // run after such a failure.
        ASSERT_NE(unreadable, reader.accepted(1));
        // The fields the reader wants come before the deep value and are well-formed. A reader
        // that took them before the parse had succeeded would show the accepted words here.
        EXPECT_EQ(reader.outcome("{" + reader.head + ",\"" + reader.key + "\":" + deep + "}"), unreadable);
        // A good record precedes the deep one, so a reader that hands over records one at a time
        // would be caught with one already taken.
        EXPECT_EQ(reader.outcome("{" + reader.head + ",\"" + reader.key + "\":[" + reader.record + "," + deep + "]}"),
                  unreadable);
        // Here the deep value is the whole reply, with no dictionary around it.
        EXPECT_EQ(reader.outcome(deep), unreadable);
        driver.settle();
    }
}

// The counterpart of the depth test: size alone must not cause a refusal. The count from
// megabyteOf goes into the expected words, so for the sent notices, which return and store them
// all, a list cut short would fail.
TEST_F(MISJSONReadersTest, AMegabyteOfRecordsIsReadAsAnyReply) {
    for (const auto& reader : readers()) {
        SCOPED_TRACE(reader.name);
        size_t count = 0;
        const std::string list = megabyteOf(reader.record, &count);
        EXPECT_EQ(reader.outcome("{" + reader.head + ",\"" + reader.key + "\":" + list + "}"), reader.accepted(count));
        driver.settle();
    }
}

} // namespace misjsonreaderstest
