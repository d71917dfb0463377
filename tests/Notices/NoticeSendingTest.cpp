// Publishing from the composer: the checks and their alerts, the 0x6103 request as the
// server receives it (field by field, attachments and schedule included), the two
// replies, a double tap, and publishing while the session is down.
#include "Notices/ComposerFixture.h"
#include "support/WaitProbe.h"

#include "Core/MISUMEvent.h"
#include "Platform/sdk/Analytics.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Protocol/MISRequestWait.h"

using namespace composertest;
using namespace platform::ui;

namespace {

// Body of a success reply: a single long, the id that the server gives the sent notice.
std::vector<uint8_t> sendId(int64_t id) {
    return sessiontest::bytesOf([&](MISMessagePacket& p) { p.appendLong(id); });
}

// No pictures and no voice of its own.
void expectNoAttachments(const SentNotice& n) {
    // These expectations are non-fatal, so one run reports every attachment field that is wrong,
    // not just the first.
    EXPECT_TRUE(n.imageSuffixs.empty());
    EXPECT_TRUE(n.images.empty());
    EXPECT_EQ(n.voiceSuffix, "");
    EXPECT_EQ(n.voice, "");
    EXPECT_EQ(n.voiceLength, 0);
}

// Common ground for the tests here: SetUp leaves a connected teacher, so a test only opens the
// page, fills it in and publishes.
class NoticeSendingTest : public ComposerFixture {
protected:
    void SetUp() override {
        ComposerFixture::SetUp();
        connectedTeacher();
        identity();
    }
    // Publishes and waits for the request at the server.
    SentNotice publishAndRead(size_t n = 1) {
        // n counts requests from 1 over the whole test, not since the last publish: after one
        // failed send, the retry is read with n = 2, which is all[1].
        publish();
        EXPECT_TRUE(waitForSent(n));
        auto all = sent();
        // A timeout has already failed the test but not ended it, so an empty SentNotice is
        // returned instead of indexing past the end.
        return all.size() >= n ? all[n - 1] : SentNotice{};
    }
};

// ---- Checks -------------------------------------------------------------------------------------------------------

struct CheckCase {
    // One entry that the checks must refuse. The name also becomes the last part of the test's
    // name, so it has to be unique and made of letters and digits.
    const char* name;
    // Handed to open(): 1 is a notice, 2 homework, 4 an evaluation.
    int64_t kind;
    // 0 opens the page with nobody chosen, which is a refusal of its own.
    int64_t receivers;
    // Runs after open() and before publish(); an empty lambda leaves the page as it was opened.
    std::function<void(ComposerFixture&, Page&)> enter;
    const char* alert;
};
// GoogleTest finds this overload by the argument's type and prints the name in failure messages,
// where it would otherwise dump the bytes of the struct.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class ComposerCheckTest : public NoticeSendingTest, public ::testing::WithParamInterface<CheckCase> {};

// Besides the alert, this pins what a refusal must leave behind: the button enabled, no wait begun
// and no analytics event, so that the teacher can correct the entry and publish again.
TEST_P(ComposerCheckTest, AnEntryProblemIsAnAlertAndNothingIsSent) {
    open(GetParam().kind, GetParam().receivers);
    GetParam().enter(*this, *page);
    publish();
    EXPECT_EQ(dismissAlert(), GetParam().alert);
    // One alert per attempt: the first failed check ends the publish, even when a later one would
    // fail too.
    EXPECT_FALSE(driver.topAlert());
    // Gives a request sent by mistake the time to arrive; without it the zero count below could
    // pass too early.
    settleIO();
    EXPECT_EQ(server->requestCount(0x6103), 0u);
    EXPECT_TRUE(page->publishItem()->isEnabled());
    EXPECT_FALSE(waiting());
    EXPECT_TRUE(platform::sdk::Analytics::events().empty());
}

// Sets the text view directly instead of typing through the driver. The fixture parameter is not
// used.
void typeBody(ComposerFixture&, Page& p, const std::string& text) { p.contentCell()->contentTextView()->setText(text); }

// The first case has neither receivers nor body, so it fixes the order: receivers are checked
// first. Lengths are counted in UTF-16 units: 190 letters and 6 emoji of 2 units each make 202 and
// are refused, although they are only 196 characters. The comment case is one over its limit, 51
// against 50.
INSTANTIATE_TEST_SUITE_P(
    Checks, ComposerCheckTest,
    ::testing::Values(
        CheckCase{"NoReceiversBeforeAnEmptyBody", 1, 0, [](ComposerFixture&, Page&) {}, "发送者不能为空"},
        CheckCase{"EmptyComment", 4, 3, [](ComposerFixture&, Page&) {}, "评语不能为空"},
        CheckCase{"CommentOver50", 4, 3,
                  [](ComposerFixture&, Page& p) { p.titleCell()->titleTextField()->setText(repeat("a", 51)); },
                  "评语字数不能超过50"},
        CheckCase{"EmptyBody", 2, 3, [](ComposerFixture&, Page&) {}, "正文不能为空"},
        CheckCase{"BodyOf202UnitsWithEmoji", 1, 3,
                  [](ComposerFixture& f, Page& p) { typeBody(f, p, repeat("a", 190) + repeat("😀", 6)); },
                  "正文字数不能超过200"},
        CheckCase{"PastScheduledTime", 1, 3,
                  [](ComposerFixture& f, Page& p) {
                      typeBody(f, p, "明天放假");
                      p.timeToSendCell()->rightSwitch()->setOn(true);
                      // After setOn() in code the handler is called by hand, and second, once the
                      // switch has its new state; driver.toggle() in the tests below needs no such
                      // call.
                      p.switchSentToTime();
                      // One second before the current time.
                      p.timeToSendDescCell()->setDate(platform::Date::dateWithTimeIntervalSinceNow(-1));
                  },
                  "定时发送时间要大于当前系统时间"}),
    [](const auto& info) { return std::string(info.param.name); });

// The accepting side of both limits: 200 units is still allowed, and a time equal to now is not
// yet past. One second earlier is refused by PastScheduledTime.
TEST_F(NoticeSendingTest, ABodyOfExactly200UnitsAndAScheduleOfNowPass) {
    open(1);
    body()->setText(repeat("a", 200));
    driver.toggle(page->timeToSendCell()->rightSwitch());
    page->timeToSendDescCell()->setDate(platform::Date::now());
    const auto n = publishAndRead();
    EXPECT_FALSE(driver.topAlert());
    EXPECT_EQ(n.content, repeat("a", 200));
}

// ---- The request --------------------------------------------------------------------------------------------------

TEST_F(NoticeSendingTest, AnEvaluationOfFiftyUnitsGoesOutAsTypeFourWithoutAttachments) {
    open(4);
    // An evaluation is entered in the comment field, not the body. 50 of these characters are 150
    // bytes in UTF-8, so a limit counted in bytes would refuse them.
    comment()->setText(repeat("好", 50));
    const auto n = publishAndRead();
    // Fatal on purpose: the field comparisons below mean little if the request did not arrive
    // whole.
    ASSERT_TRUE(n.whole);
    EXPECT_EQ(n.sender, 900001);
    EXPECT_EQ(n.senderName, page->senderName());
    EXPECT_EQ(n.messageType, 4);
    EXPECT_EQ(n.homeworkType, 0);
    EXPECT_EQ(n.contentType, 0);
    EXPECT_EQ(n.receiverIDs, kReceiverIDs);
    EXPECT_EQ(n.receiverName, kReceiverNames);
    EXPECT_EQ(n.memberType, 2);
    EXPECT_EQ(n.content, repeat("好", 50));
    expectNoAttachments(n);
    EXPECT_EQ(n.datetime, 0);
    EXPECT_EQ(n.hiddentag, 0);
    EXPECT_EQ(n.isReceipt, 0);
    EXPECT_EQ(n.oldSendMsgID, 0);
    // Comparing the entire list also proves that one publish records exactly one event.
    EXPECT_EQ(platform::sdk::Analytics::events(), (std::vector<std::string>{std::string(MISUMEventEvaluationPublish)}));
}

TEST_F(NoticeSendingTest, APlainNoticeGoesOutWithContentTypeZeroAndTheHidePrefixSwitch) {
    open(1);
    driver.type(body(), "明天放假");
    // Turns the switch from its initial state; the evaluation above, which leaves it alone, sends
    // hiddentag 0.
    driver.toggle(page->hidePrexCell()->rightSwitch());
    const auto n = publishAndRead();
    EXPECT_EQ(n.messageType, 1);
    EXPECT_EQ(n.homeworkType, 0);
    EXPECT_EQ(n.contentType, 0);
    EXPECT_EQ(n.content, "明天放假");
    EXPECT_EQ(n.hiddentag, 1);
    EXPECT_EQ(platform::sdk::Analytics::events(), (std::vector<std::string>{std::string(MISUMEventNotifyReview)}));
}

TEST_F(NoticeSendingTest, HomeworkWithTwoPicturesAndATwelveSecondVoiceCarriesThemAll) {
    open(2);
    driver.type(body(), "背诵第三课");
    addPictures({picture(40), picture(41)});
    // The AMR file header followed by 64 filler bytes, enough to show that the file is carried
    // byte for byte.
    const std::string amr = "#!AMR\n" + std::string(64, '\x3c');
    // The second argument is the length in seconds and must come out as voiceLength.
    page->insertVoiceContentWithFilePath(cacheFile("1700000100.amr", amr), 12);
    const auto n = publishAndRead();
    ASSERT_TRUE(n.whole);
    EXPECT_EQ(n.messageType, 2);
    // Homework sends homeworkType 3, where notices and evaluations send 0; text with pictures and
    // voice sends contentType 4, where text alone sends 0.
    EXPECT_EQ(n.homeworkType, 3);
    EXPECT_EQ(n.contentType, 4);
    EXPECT_EQ(n.imageSuffixs, (std::vector<std::string>{"webp", "webp"}));
    // Fatal, so that a missing picture is reported before the loop, which would pass on an empty
    // list.
    ASSERT_EQ(n.images.size(), 2u);
    // A WebP file starts with "RIFF", then 4 bytes of size, then "WEBP" at offset 8.
    for (const auto& webp : n.images) {
        EXPECT_EQ(webp.substr(0, 4), "RIFF");
        EXPECT_EQ(webp.substr(8, 4), "WEBP");
    }
    // The server must get the very bytes the page prepared, in the same order.
    EXPECT_EQ(n.images, page->processedImageDatas());
    EXPECT_EQ(n.voiceSuffix, "amr");
    EXPECT_EQ(n.voice, amr);
    EXPECT_EQ(n.voiceLength, 12);
    EXPECT_EQ(platform::sdk::Analytics::events(), (std::vector<std::string>{std::string(MISUMEventHomeworkPublish)}));
}

TEST_F(NoticeSendingTest, AForwardSendsNoAttachmentsOfItsOwnButItsContentTypeAndTheOriginalsId) {
    auto item = forwardedItem(1);
    openForward(1, item);
    // A forward does not take over receivers: publishing before any are chosen is refused like a
    // new notice.
    publish();
    EXPECT_EQ(dismissAlert(), "发送者不能为空");
    // The last argument is what goes out as memberType.
    chooseReceivers(R"({"groupIds":[9]})", "语文组", 2, 1);
    const auto n = publishAndRead();
    ASSERT_TRUE(n.whole);
    EXPECT_EQ(n.content, "背诵第三课");
    EXPECT_EQ(n.contentType, 4);
    EXPECT_EQ(n.receiverIDs, R"({"groupIds":[9]})");
    EXPECT_EQ(n.receiverName, "语文组");
    EXPECT_EQ(n.memberType, 1);
    expectNoAttachments(n);
    // The id of the original notice, the only link to its attachments in this request.
    EXPECT_EQ(n.oldSendMsgID, 7001);
    // The detail page's own item took the entries.
    EXPECT_EQ(item->msgId, 0);
    // Both ids are cleared on the shared object, so the item no longer passes for the notice it
    // was forwarded from.
    EXPECT_EQ(item->clientId, 0);
    EXPECT_EQ(item->receivers, "语文组");
    EXPECT_EQ(item->receiverIDs, R"({"groupIds":[9]})");
    EXPECT_EQ(item->type, 1);
}

TEST_F(NoticeSendingTest, AForwardOfALongNoticeSendsTheStartThatItsBodyHolds) {
    auto item = forwardedItem(1);
    // 4 characters of 3 bytes each, repeated 1,048,576 times.
    item->content = repeat("明天春游", 1u << 20); // 12 MB
    openForward(1, item);
    chooseReceivers(R"({"groupIds":[9]})", "语文组", 2, 1);
    const auto n = publishAndRead();
    EXPECT_FALSE(driver.topAlert());
    ASSERT_TRUE(n.whole);
    // The body holds 200 units, which is 50 repeats of 4 characters. The text is cut when the page
    // opens, so the length check raises no alert.
    EXPECT_EQ(n.content, repeat("明天春游", 50));
}

struct ScheduleCase {
    const char* name;
    std::function<void(Page&)> set;
    // Expected value in the request, in milliseconds since 1970; 0 means send now.
    int64_t datetime;
};
void PrintTo(const ScheduleCase& c, std::ostream* os) { *os << c.name; }

class ComposerScheduleTest : public NoticeSendingTest, public ::testing::WithParamInterface<ScheduleCase> {};

// The test clock stands at a whole second; the times chosen lie ahead of it.
TEST_P(ComposerScheduleTest, TheScheduledTimeGoesOutInWholeMilliseconds) {
    open(1);
    body()->setText("明天放假");
    GetParam().set(*page);
    const auto n = publishAndRead();
    EXPECT_EQ(n.datetime, GetParam().datetime);
}

// In milliseconds this is 4102444800999.9. Cutting gives 4102444800999, while rounding would give
// 4102444801000, a whole second that was never chosen.
constexpr double kLater = 4102444800.9999; // 2100-01-01, a fraction short of a second
void scheduleOn(Page& p) {
    // Acts only when the switch is off, so the handler runs only for a real change.
    if (!p.timeToSendCell()->rightSwitch()->isOn()) {
        p.timeToSendCell()->rightSwitch()->setOn(true);
        p.switchSentToTime();
    }
}
INSTANTIATE_TEST_SUITE_P(
    Schedules, ComposerScheduleTest,
    ::testing::Values(ScheduleCase{"AFractionOfAMillisecondIsCut",
                                   [](Page& p) {
                                       scheduleOn(p);
                                       p.timeToSendDescCell()->setDate(platform::Date{kLater});
                                   },
                                   4102444800999LL},
                      ScheduleCase{"SwitchOnWithoutATimeSendsNow", [](Page& p) { scheduleOn(p); }, 0},
                      ScheduleCase{"SwitchOffAfterATimeSendsNow",
                                   [](Page& p) {
                                       scheduleOn(p);
                                       p.timeToSendDescCell()->setDate(platform::Date{kLater});
                                       // The date chosen above stays behind on the cell; with the
                                       // switch off it must not reach the request.
                                       p.timeToSendCell()->rightSwitch()->setOn(false);
                                       p.switchSentToTime();
                                   },
                                   0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Replies ------------------------------------------------------------------------------------------------------

TEST_F(NoticeSendingTest, PublishingWaitsWithTheButtonOffAndSuccessReturnsToTheRoot) {
    open(2);
    driver.type(body(), "背诵第三课");
    publish();
    EXPECT_TRUE(waiting());
    EXPECT_FALSE(page->publishItem()->isEnabled());
    // The item is filled on the next turn of the main loop, then sent.
    ASSERT_TRUE(waitForSent(1));
    // The second argument is the result code: 0 is success, and 1 in the failure test below.
    reply(0x6104, 0, sendId(800001));
    EXPECT_EQ(nav->topViewController(), root);
    EXPECT_FALSE(page->toModel);
    EXPECT_TRUE(page->publishItem()->isEnabled());
    bool toast = false;
    // The page has left the stack by now, so the toast is looked for among the window's subviews;
    // the cast skips those that are not overlays.
    for (const auto& o : window->subviews())
        if (auto overlay = std::dynamic_pointer_cast<ProgressOverlay>(o)) toast |= overlay->labelText() == "作业发送成功";
    EXPECT_TRUE(toast);
}

TEST_F(NoticeSendingTest, AFailureKeepsTheEntriesAndARetrySendsANewRequest) {
    open(2);
    driver.type(body(), "背诵第三课");
    publish();
    ASSERT_TRUE(waitForSent(1));
    reply(0x6104, 1, sessiontest::errorText("服务器忙"));
    EXPECT_EQ(nav->topViewController(), page);
    EXPECT_TRUE(showsOverlay("作业发送失败"));
    // The server's own error text is not shown; the page uses its fixed wording.
    EXPECT_FALSE(showsOverlay("服务器忙"));
    EXPECT_FALSE(waiting());
    EXPECT_TRUE(page->publishItem()->isEnabled());
    EXPECT_EQ(body()->text(), "背诵第三课");
    // The server still counts the failed request, so the retry is the second.
    const auto again = publishAndRead(2);
    EXPECT_EQ(again.content, "背诵第三课");
    EXPECT_EQ(server->requestCount(0x6103), 2u);
}

// ---- Answers that will not come -----------------------------------------------------------------------------

struct SendLossCase {
    const char* name;
    bool closeConnection; // else the connection stays up and never answers
};

class NoticeSendLossTest : public NoticeSendingTest, public ::testing::WithParamInterface<SendLossCase> {};

// Both losses must end alike: the wait is over, the entries are kept, and the page can publish
// again on a new connection.
TEST_P(NoticeSendLossTest, TheWaitEndsAsAFailureThatMayHaveGoneOutAndTheNextPublishIsAnswered) {
    open(2);
    driver.type(body(), "背诵第三课");
    publish();
    ASSERT_TRUE(waitForSent(1));
    ASSERT_TRUE(waiting());
    if (GetParam().closeConnection) {
        server->closeConnections();
        ASSERT_TRUE(runUntil([&] { return !waiting(); }));
    } else {
        // Stops one second short of the limit; the single second passed below then reaches it
        // exactly.
        ASSERT_TRUE(testsupport::passTimeConnected(*server, MISRequestWait::kAnswerTimeout - 1));
        EXPECT_TRUE(waiting()) << "not before its time";
        // The silent server's connection is ended, and the wait with it.
        EXPECT_FALSE(testsupport::passTimeConnected(*server, 1));
        ASSERT_TRUE(runUntil([&] { return !waiting(); }));
    }
    driver.settle();
    EXPECT_FALSE(waiting());
    EXPECT_TRUE(testsupport::busySigns(*window).empty());
    EXPECT_EQ(nav->topViewController(), page);
    EXPECT_TRUE(page->publishItem()->isEnabled());
    EXPECT_EQ(body()->text(), "背诵第三课");
    // The teacher is told that it may have gone out, and where to look; not that the
    // network dropped, which a silent server does not show.
    ASSERT_NE(driver.topAlert(), nullptr);
    EXPECT_EQ(driver.topAlert()->title(), "作业可能未发送成功");
    EXPECT_EQ(driver.topAlert()->message(), "没有收到服务器的答复。请先到“作业记录”中查看，没有再重新发布。");
    EXPECT_EQ(dismissAlert(), "作业可能未发送成功");

    // The close is heard on a turn of its own: the clock moves once the reconnect is armed.
    ASSERT_TRUE(runUntil([&] { return session->tryTimer() != nullptr; }));
    driver.advance(MISMessageHandler::kReconnectDelay);
    // Two connections are the first one and the reconnect. The server may accept before the
    // session knows it is connected, so both sides are awaited.
    ASSERT_TRUE(runUntil([&] { return server->connectionsAccepted() == 2 && session->isConnected(); }));
    publish();
    ASSERT_TRUE(waitForSent(2));
    reply(0x6104, 0, sendId(800002));
    EXPECT_EQ(nav->topViewController(), root);
    EXPECT_TRUE(showsOverlay("作业发送成功"));
}

INSTANTIATE_TEST_SUITE_P(Losses, NoticeSendLossTest,
                         ::testing::Values(SendLossCase{"ConnectionClosed", true},
                                           SendLossCase{"NoAnswerOnALiveConnection", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every composer hears every answer: one that asked nothing takes none.
TEST_F(NoticeSendingTest, AnAnswerNoPublishOfThisPageWaitsForChangesNothing) {
    open(1);
    driver.type(body(), "明天放假");
    // A success reply that no request asked for; taking it would close the page and lose the typed
    // text.
    reply(0x6104, 0, sendId(800001));
    EXPECT_EQ(nav->topViewController(), page);
    EXPECT_FALSE(showsOverlay("通知发送成功"));
}

TEST_F(NoticeSendingTest, ADoubleTapSendsOneRequest) {
    open(1);
    driver.type(body(), "明天放假");
    publish();
    // The button is off from the first tap until the reply: a second tap does nothing.
    EXPECT_FALSE(page->publishItem()->isEnabled());
    // The driver refuses to tap a disabled item and throws, which shows that the second tap never
    // reached the page.
    EXPECT_THROW(publish(), platform::ui::DriverError);
    ASSERT_TRUE(waitForSent(1));
    settleIO();
    EXPECT_EQ(server->requestCount(0x6103), 1u);
}

TEST_F(NoticeSendingTest, OfflinePublishingSendsNothingAndSaysSoAtOnce) {
    open(1);
    driver.type(body(), "明天放假");
    session->disconnect();
    ASSERT_TRUE(runUntil([&] { return !session->isConnected(); }));
    // Starts the count afresh once the session is known to be down, so the zero below speaks for
    // this publish alone.
    server->clearRequests();
    publish();
    // Checked right after the tap, with no wait for a timeout in between.
    EXPECT_TRUE(showsOverlay("通知发送失败"));
    EXPECT_FALSE(waiting());
    EXPECT_TRUE(page->publishItem()->isEnabled());
    EXPECT_FALSE(page->toModel);
    settleIO();
    EXPECT_EQ(server->requestCount(0x6103), 0u);
    EXPECT_EQ(body()->text(), "明天放假");
}

} // namespace
