// The notice detail page over the real session and the fake message server: the titles,
// the request (or none offline), the placeholder rows, the rows and bar of each kind of
// reply, the title row's texts and colours, the full-size prefetch, the voice row, the
// receipts and forward actions, later replies, failures, and the read mark.
#include "Notices/NoticeDetailWire.h"
#include "Protocol/SessionTestSupport.h"
#include "Shell/ScreenPictures.h"
#include "support/Pixels.h"

#include "Core/Utils.h"
#include "Data/Contacts/MISMutiIdentifyModel.h"
#include "Data/Notices/MISMasterNoticeHandler.h"
#include "Data/Notices/MISMasterSchoolGroup.h"
#include "Data/Notices/MISNHEDModel.h"
#include "Data/Notices/MISNoticeMessage.h"
#include "Data/Notices/MISNoticeReceipt.h"
#include "Notices/MISHomeworkDetailTeacherTitleCell.h"
#include "Notices/MISNoticeDetailContentCell.h"
#include "Notices/MISNoticeDetailGirdImageCell.h"
#include "Notices/MISNoticeDetailTeacherTitleCell.h"
#include "Notices/MISNoticeVoiceContentCell.h"
#include "Notices/MISSendNotificationDetailViewController.h"
#include "Notices/MISSendNotificationEditViewController.h"
#include "Notices/MISSendNotificationReceiptViewController.h"
#include "Protocol/MISByteField.h"
#include "Shell/MISViewController.h"
#include "Store/MISSQLiteHandler.h"

#include "Platform/Singletons.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/ProgressOverlay.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UITableView.h"
#include "Platform/ui/UITextView.h"

#include <string>
#include <variant>
#include <vector>

using namespace platform::ui;
using sessiontest::bytesOf;

namespace detailpagetest {

using Page = MISSendNotificationDetailViewController;

// The expected colour of the time and the status of an item that is not scheduled, and of the
// forward button's title.
const UIColor kGreen = UIColor::rgb(58, 193, 54);
// The expected colour of a homework whose sending is still scheduled: its status and its time both
// take it.
const UIColor kRed = UIColor::rgb(242, 102, 103);
// The user id that identity() puts in the settings. It must come back as the first number of each
// detail request, and the read marks in the store are kept under it.
constexpr int64_t kZuqId = 900001;

using noticedetailwire::DetailReply;
using noticedetailwire::Receipt;

// Numbers the pictures from 1, so "t" with 2 gives t1.jpg and t2.jpg. Separate stems for
// thumbnails and full-size pictures let a test tell from a URL which of the two was loaded or
// stored.
std::vector<std::string> pictureURLs(const std::string& stem, size_t n) {
    std::vector<std::string> out;
    for (size_t i = 0; i < n; ++i) out.push_back("http://files/" + stem + std::to_string(i + 1) + ".jpg");
    return out;
}

// A test first calls online() or offline(), then open() or openWithReply(), and reads the result
// from the page member. The helpers that look at rows, bar and overlays work on the page opened
// last, so they need an open page.
class NoticeDetailPageTest : public sessiontest::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        // Held loads stay pending, so a test can read which URLs were asked for and complete them
        // itself with bytes of its own.
        ImageLoader::setHoldsLoads(true);
        // A plain page at the bottom of the stack. The failure tests tell that the detail page was
        // closed by finding root alone, or root with the other pages, in the navigation
        // controller.
        root = MISViewController::create();
        root->setTitle("首页");
        nav = UINavigationController::initWithRootViewController(root);
        show(nav);
    }

    void identity() {
        auto model = MISMutiIdentifyModel::create();
        // The id is stored as text here, while the request carries it as a 64-bit number, so a
        // test that compares requests also covers the conversion.
        model->zuq_userId = MISMutiIdentifyModel::textValue(std::to_string(kZuqId));
        setting->mutiIdentifyModel = model;
    }
    // Signed in and connected with the identity; the sign-in requests cleared.
    void online() {
        // Signing in comes first and the identity second, so the model set here is the one in
        // place when a page is opened.
        connectedTeacher();
        identity();
    }
    // Signed in (the database open) but not connected.
    void offline() {
        signedInTeacher();
        identity();
    }

    // Pushes a page as its openers do; while online, waits for its request.
    std::shared_ptr<Page> open(int64_t kind, int64_t operateType, int64_t id = 7001, int64_t subject = 0,
                               int32_t contentType = 1) {
        // The order of arguments differs from that of open(): the initialiser takes subject and
        // content type before the id. All are integers, so a swap would compile without complaint.
        page = Page::initWithModelType(kind, operateType, subject, contentType, id);
        page->setHidesBottomBarWhenPushed(true);
        nav->pushViewController(page, false);
        driver.settle();
        // The count runs over the whole test, not per page. For a second page it is already 1 and
        // the wait ends at once, which is why tests with two pages wait for a count of 2
        // themselves.
        if (session->isConnected()) {
            EXPECT_TRUE(runUntil([&] { return server->requestCount(0x6111) >= 1; }));
        }
        return page;
    }
    // Opens item 7001 and answers it successfully in one step. The second argument of reply() is
    // the result code: 0 for success here, 1 in the failure tests.
    std::shared_ptr<Page> openWithReply(int64_t kind, int64_t operateType, const DetailReply& answer,
                                        int64_t subject = 0) {
        open(kind, operateType, 7001, subject);
        reply(0x6112, 0, replyFor(answer));
        return page;
    }
    // The reply about the open page's item: its id where the server gives it back, the
    // sent id of a sent item, the received id of a received one.
    std::vector<uint8_t> replyFor(DetailReply answer) const {
        // Only the id on the page's own side is overwritten; the other keeps what the test put in
        // the answer. The answer is taken by value, so the caller's copy stays as it was and can
        // be sent again for another page.
        if (page->operateType() == 1)
            answer.sendId = page->noticeId();
        else
            answer.recvId = page->noticeId();
        return answer.body();
    }

    // The 0x6111 requests the server received: zuqid, sent id, received id.
    std::vector<std::array<int64_t, 3>> detailRequests() const {
        // The requests come out in the order the server received them, those of other commands
        // left out. Each must hold exactly three 64-bit numbers: the check for remaining bytes
        // fails if the page ever sends a longer body.
        std::vector<std::array<int64_t, 3>> out;
        for (const auto& r : server->requests()) {
            if (r.commandCode != 0x6111) continue;
            auto body = r.body();
            std::array<int64_t, 3> ids{};
            for (auto& id : ids) id = body->readLong();
            EXPECT_EQ(body->remaining(), 0u);
            out.push_back(ids);
        }
        return out;
    }

    // Looks for the loading overlay among the direct subviews of the page. One that is already
    // hiding may still be in the view, so it does not count as waiting.
    bool waiting() {
        for (const auto& v : page->view()->subviews())
            if (auto overlay = std::dynamic_pointer_cast<ProgressOverlay>(v))
                if (!overlay->isHiding() && overlay->labelText() == "加载中...") return true;
        return false;
    }
    // Searches the window rather than the page, so a toast is still found after the page that
    // raised it has left the stack. Unlike waiting(), it also accepts an overlay that is already
    // hiding.
    bool toastShown(const std::string& text) {
        for (const auto& v : window->subviews())
            if (auto overlay = std::dynamic_pointer_cast<ProgressOverlay>(v))
                if (overlay->labelText() == text) return true;
        return false;
    }

    // The table's rows as it shows them.
    std::vector<std::shared_ptr<UITableViewCell>> shownRows() {
        // Asks the table for each row of section 0. The tests compare the result by pointer with
        // the page's own cells, which checks both which rows are shown and their order.
        std::vector<std::shared_ptr<UITableViewCell>> out;
        auto table = page->table();
        for (int64_t r = 0; r < table->numberOfRowsInSection(0); ++r)
            out.push_back(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(r, 0)));
        return out;
    }
    // The titles of the bar's buttons on the page, left to right.
    std::vector<std::string> barTitles() {
        // Buttons are taken from the page's direct subviews only, so those inside a cell, such as
        // the voice row's delete button, are not counted. Sorting the pairs by left edge gives the
        // order seen on screen: receipts at 0 comes before forward at 187.5. A button without a
        // title would appear as an empty string.
        std::vector<std::pair<double, std::string>> found;
        for (const auto& v : page->view()->subviews())
            if (auto b = std::dynamic_pointer_cast<UIButton>(v))
                found.emplace_back(b->frame().minX(), b->titleForState(UIControlStateNormal).value_or(""));
        std::sort(found.begin(), found.end());
        std::vector<std::string> out;
        for (const auto& f : found) out.push_back(f.second);
        return out;
    }
    // The divider object exists whether or not it is shown, so the test is whether it has been
    // added to the page's view.
    bool dividerShown() { return page->actionDivider()->superview() == page->view(); }

    std::shared_ptr<MISViewController> root;
    std::shared_ptr<UINavigationController> nav;
    // The page opened last. Opening another replaces this pointer, while the earlier page may
    // still be on the navigation stack.
    std::shared_ptr<Page> page;
};

// ---- Titles and the request ---------------------------------------------------------------------------------------

TEST_F(NoticeDetailPageTest, EachKindHasItsTitleAndAnotherNone) {
    // Kind 3 stands for a kind the page does not know: it gets an empty title and no error.
    const std::pair<int64_t, std::string> titles[] = {{1, "通知详情"}, {2, "作业详情"}, {4, "评价详情"}, {3, ""}};
    for (const auto& [kind, title] : titles) {
        // Subject 12, content type 4 and id 55 all differ, so two arguments stored in each other's
        // place would show up in the checks below.
        auto p = Page::initWithModelType(kind, 1, 12, 4, 55);
        EXPECT_EQ(p->title(), title) << kind;
        EXPECT_EQ(p->modelType(), kind);
        EXPECT_EQ(p->operateType(), 1);
        EXPECT_EQ(p->homeworkType(), 12);
        EXPECT_EQ(p->contentType(), 4);
        EXPECT_EQ(p->noticeId(), 55);
        EXPECT_EQ(Page::initWithType(kind)->title(), title);
    }
}

// The request has a place for each id, and the one that does not apply is sent as 0. For the sent
// item 7001 that is {user, 7001, 0}, for the received item 8002 it is {user, 0, 8002}.
TEST_F(NoticeDetailPageTest, ASentItemIsAskedForByItsSentIdAndAReceivedOneByItsReceivedId) {
    online();
    open(1, 1, 7001);
    EXPECT_TRUE(waiting());
    EXPECT_TRUE(page->isRequestOut());
    open(2, 2, 8002);
    // The first page has already brought the count to 1, so open() may return before the second
    // request has arrived. Without this wait the list below could be read too early.
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x6111) == 2; }));
    EXPECT_EQ(detailRequests(), (std::vector<std::array<int64_t, 3>>{{kZuqId, 7001, 0}, {kZuqId, 0, 8002}}));
}

TEST_F(NoticeDetailPageTest, OfflineThePageAsksNothingAndShowsItsPlaceholderRows) {
    offline();
    open(1, 1);
    // Gives a request that was wrongly sent the time to reach the server; checked at once, a count
    // of 0 would prove little.
    settleIO();
    EXPECT_EQ(server->requestCount(0x6111), 0u);
    EXPECT_FALSE(waiting());
    EXPECT_FALSE(page->model());
    // The two rows are there without a model: the title row and the text row, filled with bare
    // prefixes and an empty text.
    ASSERT_EQ(shownRows().size(), 2u);
    auto title = page->noticeTitleCell();
    EXPECT_EQ(shownRows()[0], title);
    EXPECT_EQ(shownRows()[1], page->contentCell());
    EXPECT_EQ(title->namesLabel()->text(), "发送给:");
    EXPECT_EQ(title->timeLabel()->text(), "时间:");
    EXPECT_EQ(title->timeLabel()->textColor(), kGreen);
    EXPECT_EQ(title->statusLabel()->text(), "已发送");
    EXPECT_EQ(title->statusLabel()->textColor(), kGreen);
    EXPECT_EQ(page->contentCell()->contentTextView()->text(), "");
    EXPECT_TRUE(barTitles().empty());

    // A received homework uses the other title row. Even before a reply its status is hidden and
    // its source reads as the app, which is also the text for system type 0.
    open(2, 2);
    auto homework = page->homeworkTitleCell();
    EXPECT_EQ(shownRows()[0], homework);
    EXPECT_EQ(homework->titleLabel()->text(), "来自:");
    EXPECT_EQ(homework->timeLabel()->text(), "时间:");
    EXPECT_TRUE(homework->statusLabel()->isHidden());
    EXPECT_EQ(homework->sourceLabel()->text(), "自App");
    EXPECT_EQ(homework->subjectIcon()->image()->name(), "MISClassMemberListSubject_01");
    EXPECT_EQ(server->requestCount(0x6111), 0u);
}

// ---- The title row --------------------------------------------------------------------------------------------------

struct TitleCase {
    // Serves both as the printed value and as the suffix of the test's name, so it must be unique
    // in the list and made of letters and digits, as GoogleTest requires.
    const char* name;
    int64_t kind;
    int64_t operateType;
    // What the server answers. Its ids need not be set, since openWithReply() writes the page's id
    // into it.
    DetailReply reply;
    // The whole label text with its prefix, as the row should show it.
    std::string names;
    const char* time;
    UIColor timeColor;
    const char* status; // nullptr: hidden
    const char* source;
};
// GoogleTest finds this function by argument type and uses it in failure messages, which then name
// the case instead of dumping the struct's bytes.
void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }

DetailReply scheduled() {
    DetailReply r;
    r.isSchedule = 1;
    // This instant is 00:09:00.5 in UTC, so the expected 08:09 holds in a zone eight hours ahead.
    // The title row shows minutes only, while the model keeps the half second.
    r.scheduleMs = 1457222940500; // 2016-03-06 08:09:00.5
    return r;
}
// The name covers just one of its uses: with system type 0 the same reply counts as coming from
// the app.
DetailReply fromPlatform(int32_t systemType, std::string sender = "教务处") {
    DetailReply r;
    r.systemType = systemType;
    r.senderName = std::move(sender);
    return r;
}
// A name of almost 64 KB, the most a string of the reply carries: the row shows one line of it.
const std::string kLongName = std::string(1, 'A') + [] {
    // Each of these characters takes three bytes in UTF-8, so the name has 1 + 3 × 21800 = 65401
    // bytes. The leading A shifts every character to an offset of 1 + 3k, so a cut at a multiple
    // of three bytes would land inside a character.
    std::string name;
    for (size_t i = 0; i < 21800; ++i) name += "张";
    return name;
}();
// Builds the expected text with the same helper and limit that a shown line uses. The long-name
// cases therefore check that the row shortens the name and puts the prefix in front of the result;
// they do not check how the helper cuts.
std::string oneLine(const std::string& name) { return Utils::shownText(name, Utils::kShownLineLength); }
DetailReply toReceivers(std::string receivers) {
    DetailReply r;
    r.receiverName = std::move(receivers);
    return r;
}
// A default reply already names a class as receiver, so the name has to be emptied on purpose to
// reach the case where only the prefix is left.
DetailReply noReceivers() {
    DetailReply r;
    r.receiverName = "";
    return r;
}

class NoticeDetailTitleTest : public NoticeDetailPageTest, public ::testing::WithParamInterface<TitleCase> {};

// Runs one reply through the page and compares the whole title row. Kind 2 has its own row class
// with differently named labels, so the four labels are first gathered from the row that belongs
// to the kind, and the checks after that are shared.
TEST_P(NoticeDetailTitleTest, TheTitleRowTellsWhoWhenAndHow) {
    const auto& c = GetParam();
    online();
    openWithReply(c.kind, c.operateType, c.reply);
    std::shared_ptr<UILabel> names, time, status, source;
    if (c.kind == 2) {
        auto row = page->homeworkTitleCell();
        names = row->titleLabel(), time = row->timeLabel(), status = row->statusLabel(), source = row->sourceLabel();
    } else {
        auto row = page->noticeTitleCell();
        names = row->namesLabel(), time = row->timeLabel(), status = row->statusLabel(), source = row->sourceLabel();
    }
    // Ties the labels to the screen: the row the table shows first must be the one holding them.
    // Without it the texts could be right in a row that is not displayed.
    EXPECT_EQ(shownRows().at(0)->contentView(), names->superview());
    EXPECT_EQ(names->text(), c.names);
    EXPECT_EQ(time->text(), c.time);
    EXPECT_EQ(time->textColor(), c.timeColor);
    // A null status means a received item, whose status label must be hidden; its text is then of
    // no interest and is not compared.
    if (c.status) {
        EXPECT_FALSE(status->isHidden());
        EXPECT_EQ(status->text(), c.status);
        EXPECT_EQ(status->textColor(), c.timeColor) << "the time takes the status's colour";
    } else {
        EXPECT_TRUE(status->isHidden());
    }
    EXPECT_EQ(source->text(), c.source);
}

INSTANTIATE_TEST_SUITE_P(
    Titles, NoticeDetailTitleTest,
    ::testing::Values(
        TitleCase{"SentNotice", 1, 1, DetailReply{}, "发送给:三年级二班", "时间:2016-03-05 08:09", kGreen, "已发送", ""},
        TitleCase{"SentScheduledHomework", 2, 1, scheduled(), "发送给:三年级二班", "定时发送时间:2016-03-06 08:09",
                  kRed, "待发送", ""},
        TitleCase{"SentWithoutReceivers", 4, 1, noReceivers(), "发送给:", "时间:2016-03-05 08:09", kGreen, "已发送", ""},
        TitleCase{"SentToALongName", 1, 1, toReceivers(kLongName), "发送给:" + oneLine(kLongName),
                  "时间:2016-03-05 08:09", kGreen, "已发送", ""},
        TitleCase{"ReceivedFromThePlatform", 1, 2, fromPlatform(1), "来自:教务处", "时间:2016-03-05 08:09", kGreen,
                  nullptr, "自平台"},
        TitleCase{"ReceivedFromTheApp", 4, 2, fromPlatform(0), "来自:教务处", "时间:2016-03-05 08:09", kGreen, nullptr,
                  "自App"},
        TitleCase{"ReceivedHomeworkWithoutSender", 2, 2, fromPlatform(0, ""), "来自:", "时间:2016-03-05 08:09", kGreen,
                  nullptr, "自App"},
        TitleCase{"ReceivedFromALongName", 1, 2, fromPlatform(0, kLongName), "来自:" + oneLine(kLongName),
                  "时间:2016-03-05 08:09", kGreen, nullptr, "自App"},
        TitleCase{"ReceivedHomeworkFromALongName", 2, 2, fromPlatform(1, kLongName), "来自:" + oneLine(kLongName),
                  "时间:2016-03-05 08:09", kGreen, nullptr, "自平台"},
        // Only 0 is the app; any other system type, however large or negative, is the platform.
        TitleCase{"ReceivedFromSystemType2", 1, 2, fromPlatform(2), "来自:教务处", "时间:2016-03-05 08:09", kGreen,
                  nullptr, "自平台"},
        TitleCase{"ReceivedHomeworkFromSystemType7", 2, 2, fromPlatform(7), "来自:教务处", "时间:2016-03-05 08:09",
                  kGreen, nullptr, "自平台"},
        TitleCase{"ReceivedFromANegativeSystemType", 4, 2, fromPlatform(-1), "来自:教务处", "时间:2016-03-05 08:09",
                  kGreen, nullptr, "自平台"}),
    [](const auto& info) { return std::string(info.param.name); });

// The subject is known when the page is made, yet the row keeps the default icon until the reply
// arrives. Subject 12 is given to open() and not to the reply, so the model's jobType is seen to
// come from the page.
TEST_F(NoticeDetailPageTest, AHomeworksSubjectIconComesWithTheReply) {
    online();
    open(2, 1, 7001, 12);
    EXPECT_EQ(page->homeworkTitleCell()->subjectIcon()->image()->name(), "MISClassMemberListSubject_01");
    reply(0x6112, 0, replyFor(DetailReply{}));
    EXPECT_EQ(page->homeworkTitleCell()->subjectIcon()->image()->name(), Utils::getHomeworkIconName(12));
    EXPECT_EQ(page->model()->jobType, 12);
}

// ---- The model ------------------------------------------------------------------------------------------------------

TEST_F(NoticeDetailPageTest, TheModelIsFilledFieldByFieldFromTheReply) {
    online();
    // Subject 9 and content type 4 are handed to the page here and are expected in the model as
    // jobType and contentType further down.
    open(2, 1, 7001, 9, 4);
    DetailReply answer;
    answer.sendId = 7001;
    answer.recvId = 0;
    // Each receipt is a name, a picture URL and a confirmation time in milliseconds. A time of 0
    // stands for someone who has not confirmed yet.
    answer.receipts = {{"张丽", "http://a/1.jpg", 1457136600000}, {"刘强", "", 0}};
    answer.isReceipt = 1;
    answer.isReceiptNum = 1;
    answer.thumbs = pictureURLs("t", 2);
    answer.fulls = pictureURLs("f", 2);
    answer.voiceUrl = "http://files/v.amr";
    answer.voiceLength = 8;
    answer.isSchedule = 1;
    answer.scheduleMs = 1457222940500;
    answer.systemType = 3;
    reply(0x6112, 0, replyFor(answer));
    auto m = page->model();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->sendMessageID, 7001);
    EXPECT_EQ(m->msgId, 0);
    EXPECT_EQ(m->time, "2016-03-05 08:09");
    EXPECT_EQ(m->content, "明天放假一天");
    EXPECT_EQ(m->receivers, "三年级二班");
    EXPECT_EQ(m->isReceipt, 1);
    EXPECT_EQ(m->isReceiptNum, 1);
    EXPECT_EQ(m->authorName, "教务处");
    EXPECT_EQ(m->imgCount, 2);
    EXPECT_EQ(m->thumbUrls, pictureURLs("t", 2));
    EXPECT_EQ(m->imgUrls, pictureURLs("f", 2));
    EXPECT_EQ(m->voiceUrl, "http://files/v.amr");
    EXPECT_EQ(m->voiceLength, 8);
    EXPECT_EQ(m->isSchedule, 1);
    ASSERT_TRUE(m->scheduleTime);
    // The reply's 1457222940500 milliseconds become seconds without losing the fraction:
    // 1457222940.5.
    EXPECT_EQ(m->scheduleTime->timeIntervalSince1970(), 1457222940.5);
    EXPECT_EQ(m->systemType, 3);
    ASSERT_EQ(m->noticeReceipts.size(), 2u);
    EXPECT_EQ(m->noticeReceipts[0]->userName, "张丽");
    EXPECT_EQ(m->jobType, 9);
    EXPECT_EQ(m->contentType, 4);
    EXPECT_TRUE(m->title.empty()) << "the detail carries no title";
    EXPECT_TRUE(m->images.empty());
    EXPECT_TRUE(m->voice.empty());
    // The page's own list must equal the model's, because the receipts button later hands it on.
    EXPECT_EQ(page->receiptArr(), m->noticeReceipts);
    EXPECT_EQ(page->contentCell()->contentTextView()->text(), "明天放假一天");
    EXPECT_FALSE(waiting());
    EXPECT_FALSE(page->isRequestOut());
}

// ---- Rows and the bar -----------------------------------------------------------------------------------------------

TEST_F(NoticeDetailPageTest, ASentNoticeWithoutMediaHasTwoRowsAndForwardAlone) {
    // Forwarding needs no request for receipts when the item is a sent notice, so the bar appears
    // with a single button over the full width of 375.
    online();
    openWithReply(1, 1, DetailReply{});
    EXPECT_EQ(shownRows(), (std::vector<std::shared_ptr<UITableViewCell>>{page->noticeTitleCell(), page->contentCell()}));
    EXPECT_EQ(barTitles(), (std::vector<std::string>{"转发"}));
    EXPECT_FALSE(dividerShown());
    auto forward = page->forwardBtn();
    // The bar starts where the table ends and is 44 high. Together with the next check this shows
    // that table and bar fill the view without a gap or an overlap.
    EXPECT_EQ(forward->frame(), (CGRect{{0, page->table()->frame().maxY()}, {375, 44}}));
    EXPECT_EQ(forward->frame().maxY(), page->view()->bounds().height());
    EXPECT_EQ(forward->titleColorForState(UIControlStateNormal), kGreen);
    ASSERT_TRUE(forward->backgroundImageForState(UIControlStateNormal));
    // The rows are the page's own objects, as high as they say.
    auto table = page->table();
    EXPECT_EQ(table->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0)).height(), 150);
    EXPECT_EQ(table->separatorStyle(), UITableViewCellSeparatorStyle::None);
    EXPECT_EQ(table->style(), UITableViewStyle::Plain);
    EXPECT_EQ(page->view()->backgroundColor(), UIColor::rgb(236, 236, 236));
    // Laid out by the table, the body's text stays inside its row.
    page->view()->layoutIfNeeded();
    auto text = page->contentCell()->contentTextView();
    // The row is 375 wide and 150 high, and the text keeps 5 points free on each side: 375 - 10 =
    // 365 and 150 - 10 = 140.
    EXPECT_EQ(text->frame(), (CGRect{{5, 5}, {365, 140}}));
}

// An evaluation has no picture or voice row even if the reply brings both, and without receipts a
// sent one has no bar. The cells behind the missing rows are filled all the same, and the
// full-size pictures are requested.
TEST_F(NoticeDetailPageTest, ASentEvaluationWithoutReceiptShowsTwoRowsNoBarYetPrefetchesAndGivesTheVoiceItsPath) {
    online();
    DetailReply answer;
    answer.thumbs = pictureURLs("small", 3);
    answer.fulls = pictureURLs("big", 3);
    answer.voiceUrl = "http://files/v.amr";
    answer.voiceLength = 8;
    openWithReply(4, 1, answer);
    EXPECT_EQ(shownRows(), (std::vector<std::shared_ptr<UITableViewCell>>{page->noticeTitleCell(), page->contentCell()}));
    EXPECT_TRUE(barTitles().empty());
    // The thumbnails of the (unshown) grid, then the three full-size pictures in order.
    const auto pending = ImageLoader::pendingURLs();
    std::vector<std::string> full;
    // The list also holds the thumbnails, whose stem is "small". Filtering on the full-size stem
    // leaves three URLs whose order can be compared with the reply's.
    for (const auto& url : pending)
        if (url.find("/big") != std::string::npos) full.push_back(url);
    EXPECT_EQ(full, pictureURLs("big", 3));
    for (const auto& url : pictureURLs("big", 3)) EXPECT_EQ(ImageLoader::optionsForURL(url), 0u);
    EXPECT_EQ(page->girdImageCell()->photos().size(), 3u);
    EXPECT_EQ(page->voiceContentCell()->filePath(), "http://files/v.amr");
    EXPECT_EQ(page->voiceContentCell()->voiceLength(), 8);
    EXPECT_TRUE(page->voiceContentCell()->deleteBtn()->isHidden());
}

// Notices and homework show all four rows in a fixed order: title, text, pictures, voice. Only the
// title row's class differs between the two kinds.
TEST_F(NoticeDetailPageTest, ANoticeAndAHomeworkShowTheirGridAndVoiceRows) {
    online();
    DetailReply answer;
    answer.thumbs = pictureURLs("t", 5);
    answer.fulls = pictureURLs("f", 5);
    answer.voiceUrl = "http://files/v.amr";
    answer.voiceLength = 8;
    // The second pass pushes a homework page on top of the notice page, which has its answer
    // already. From then on the page member, and so every check, refers to the homework page.
    for (int64_t kind : {1, 2}) {
        SCOPED_TRACE(kind);
        openWithReply(kind, 1, answer);
        // The two branches give pointers to different classes, so one is cast to the common base
        // to give the conditional expression a single type.
        const std::shared_ptr<UITableViewCell> title =
            kind == 1 ? std::static_pointer_cast<UITableViewCell>(page->noticeTitleCell()) : page->homeworkTitleCell();
        EXPECT_EQ(shownRows(), (std::vector<std::shared_ptr<UITableViewCell>>{title, page->contentCell(),
                                                                              page->girdImageCell(),
                                                                              page->voiceContentCell()}));
        EXPECT_EQ(page->girdImageCell()->thumbImageURLs(), pictureURLs("t", 5));
        EXPECT_EQ(page->girdImageCell()->imageURLs(), pictureURLs("f", 5));
        // Five pictures at four to a row need two rows. A side is (375 - 50) / 4 = 81.25, so the
        // height is 2 × 81.25 + 30 = 192.5.
        EXPECT_EQ(page->table()->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(2, 0)).height(),
                  2 * (375.0 - 50) / 4 + 30);
    }
}

// With receipts asked for, even a received item gets the bar, and both buttons share it: 375 / 2 =
// 187.5 each.
TEST_F(NoticeDetailPageTest, AReceivedItemAskingForReceiptsShowsBothButtonsWithADivider) {
    online();
    DetailReply answer;
    answer.isReceipt = 1;
    openWithReply(1, 2, answer);
    EXPECT_EQ(barTitles(), (std::vector<std::string>{"查看回执", "转发"}));
    const double top = page->table()->frame().maxY();
    EXPECT_EQ(page->viewReceiptsBtn()->frame(), (CGRect{{0, top}, {187.5, 44}}));
    EXPECT_EQ(page->forwardBtn()->frame(), (CGRect{{187.5, top}, {187.5, 44}}));
    ASSERT_TRUE(dividerShown());
    // The half-point line is centred on the seam between the buttons: 187.5 - 0.25 = 187.25.
    EXPECT_EQ(page->actionDivider()->frame(), (CGRect{{187.25, top}, {0.5, 44}}));
    EXPECT_EQ(page->actionDivider()->backgroundColor(), UIColor::rgb(237, 237, 237));
}

// The counterpart of the test before it: the same side of the exchange, but with no receipts asked
// for, so neither button nor divider is added.
TEST_F(NoticeDetailPageTest, AReceivedItemWithoutReceiptsHasNoBar) {
    online();
    openWithReply(2, 2, DetailReply{});
    EXPECT_TRUE(barTitles().empty());
    EXPECT_FALSE(dividerShown());
}

// The kind decides the rows but not the request. The reply is accepted and the model is filled,
// while the table stays empty.
TEST_F(NoticeDetailPageTest, AnotherKindHasNoRowsButStillAsks) {
    online();
    open(3, 1);
    EXPECT_EQ(server->requestCount(0x6111), 1u);
    EXPECT_TRUE(shownRows().empty());
    reply(0x6112, 0, replyFor(DetailReply{}));
    EXPECT_TRUE(shownRows().empty());
    EXPECT_TRUE(page->model());
}

// ---- Later replies and failures -------------------------------------------------------------------------------------

// The page asks once: a later detail of its item answers no request of its, and
// changes nothing on it.
TEST_F(NoticeDetailPageTest, ASuccessThatAnswersNoRequestOfThePageChangesNothing) {
    online();
    openWithReply(1, 1, DetailReply{});
    ASSERT_EQ(shownRows().size(), 2u);
    // This reply names the right item and would add a picture row and a receipts button if the
    // page took it. The unchanged rows, text and bar show that being about the same item is not
    // enough once the request has been answered.
    DetailReply second;
    second.content = "改为后天放假";
    second.thumbs = pictureURLs("t", 1);
    second.fulls = pictureURLs("f", 1);
    second.isReceipt = 1;
    reply(0x6112, 0, replyFor(second));
    EXPECT_EQ(shownRows().size(), 2u);
    EXPECT_NE(page->contentCell()->contentTextView()->text(), "改为后天放假");
    EXPECT_EQ(barTitles(), (std::vector<std::string>{"转发"}));
}

// The toast shows the page's own fixed text and not the message from the server. The page closes
// itself, so the toast must be looked for on the window.
TEST_F(NoticeDetailPageTest, AFailureWhileAskingShowsItsToastAndClosesThePage) {
    online();
    open(1, 1);
    reply(0x6112, 1, sessiontest::errorText("服务器忙"));
    EXPECT_TRUE(toastShown("获取详情失败"));
    EXPECT_FALSE(toastShown("服务器忙"));
    EXPECT_FALSE(waiting());
    EXPECT_EQ(nav->viewControllers(), (std::vector<std::shared_ptr<UIViewController>>{root}));
}

// The page has its answer, so the failure that arrives now is not about a request of its. Nothing
// may be popped: the composer on top could hold text the user is writing.
TEST_F(NoticeDetailPageTest, ALateFailureWithTheComposerOnTopLeavesBothPages) {
    online();
    openWithReply(1, 1, DetailReply{});
    driver.tap(page->forwardBtn());
    driver.settle();
    auto composer = std::dynamic_pointer_cast<MISSendNotificationEditViewController>(nav->topViewController());
    ASSERT_TRUE(composer);
    composer->contentCell();
    reply(0x6112, 1, sessiontest::errorText("服务器忙"));
    EXPECT_EQ(nav->viewControllers(), (std::vector<std::shared_ptr<UIViewController>>{root, page, composer}));
    EXPECT_FALSE(toastShown("获取详情失败"));
}

// The page asking is no longer on top when the failure arrives. A plain pop would remove the page
// above it; instead the page is taken out of the middle, so root and the upper page remain.
TEST_F(NoticeDetailPageTest, AFailureWhileAskingTakesOnlyThePageOffTheStackWhateverLiesAbove) {
    online();
    open(1, 1);
    auto above = MISViewController::create();
    nav->pushViewController(above, false);
    driver.settle();
    reply(0x6112, 1, sessiontest::errorText("服务器忙"));
    EXPECT_EQ(nav->viewControllers(), (std::vector<std::shared_ptr<UIViewController>>{root, above}));
    EXPECT_TRUE(toastShown("获取详情失败"));
}

// The same late failure with the detail page itself on top: it stays open and shows no toast.
TEST_F(NoticeDetailPageTest, AFailureAfterTheAnswerLeavesThePageOpen) {
    online();
    openWithReply(1, 1, DetailReply{});
    reply(0x6112, 1, sessiontest::errorText("服务器忙"));
    EXPECT_EQ(nav->topViewController(), page);
    EXPECT_FALSE(toastShown("获取详情失败"));
}

// ---- A request the connection took with it -------------------------------------------------------------------------

struct LostDetailCase {
    const char* name;
    bool serverCloses; // else the app closes the connection
};
void PrintTo(const LostDetailCase& c, std::ostream* os) { *os << c.name; }
class NoticeDetailLostTest : public NoticeDetailPageTest, public ::testing::WithParamInterface<LostDetailCase> {};

// The answer cannot come any more once the connection is gone, so the page treats this like a
// refusal: toast, overlay removed, page closed. Both ends of the connection are tried, since a
// drop by the server and a disconnect by the app start in different places.
TEST_P(NoticeDetailLostTest, ARequestLostWithTheConnectionIsAFailureThatClosesThePage) {
    online();
    open(1, 1);
    // Makes sure the request is still out when the connection goes; otherwise the test would cover
    // the answered page, which behaves differently.
    ASSERT_TRUE(waiting());
    if (GetParam().serverCloses)
        server->closeConnections();
    else
        session->disconnect();
    ASSERT_TRUE(runUntil([&] { return nav->viewControllers().size() == 1; }));
    driver.settle();
    EXPECT_EQ(nav->viewControllers(), (std::vector<std::shared_ptr<UIViewController>>{root}));
    EXPECT_TRUE(toastShown("获取详情失败"));
    EXPECT_FALSE(waiting());
    EXPECT_FALSE(page->isRequestOut());
}

INSTANTIATE_TEST_SUITE_P(Drops, NoticeDetailLostTest,
                         ::testing::Values(LostDetailCase{"ServerCloses", true}, LostDetailCase{"AppCloses", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NoticeDetailPageTest, AnAnsweredPageStaysOpenWhenTheConnectionLaterDrops) {
    online();
    openWithReply(1, 1, DetailReply{});
    server->closeConnections();
    // Waits until the loss has been announced exactly once. Checked earlier, the page would be
    // open simply because it had not heard of the drop yet.
    ASSERT_TRUE(runUntil([&] { return postedCount(MISNotifyRequestsLost) == 1; }));
    driver.settle();
    EXPECT_EQ(nav->topViewController(), page);
    EXPECT_FALSE(toastShown("获取详情失败"));
}

// ---- Replies about another item -------------------------------------------------------------------------------------

// Record A is opened and left before its answer, then record B opened: A's answer, which
// names A, comes while B waits. It is the answer to A's request, not B's.
struct OtherItemCase {
    const char* name;
    int64_t operateType;
    // The pair as the server returns it, sent id first. The side matching operateType holds 7001,
    // the item that was left.
    int64_t sendId, recvId; // of A's reply
};
void PrintTo(const OtherItemCase& c, std::ostream* os) { *os << c.name; }
class NoticeDetailOtherItemTest : public NoticeDetailPageTest, public ::testing::WithParamInterface<OtherItemCase> {
protected:
    // Leaves two requests at the server, A's 7001 and B's 7002, and then answers A with every part
    // filled in, so that anything taken over by mistake would be visible. An ASSERT that fails
    // here returns from this helper only, not from the test that called it.
    void openALeaveItOpenB() {
        online();
        open(1, GetParam().operateType, 7001);
        driver.back();
        driver.settle();
        ASSERT_EQ(nav->topViewController(), root);
        open(1, GetParam().operateType, 7002);
        // Both requests must have arrived before A is answered, or the reply could come before B
        // has asked and would prove nothing.
        ASSERT_TRUE(runUntil([&] { return server->requestCount(0x6111) == 2; }));
        DetailReply a;
        a.sendId = GetParam().sendId;
        a.recvId = GetParam().recvId;
        a.content = "A的内容";
        a.thumbs = pictureURLs("a", 1);
        a.fulls = pictureURLs("a", 1);
        a.voiceUrl = "http://files/a.amr";
        a.voiceLength = 3;
        a.isReceipt = 1;
        // Sends the body directly. replyFor() would write the id of the open page, which is B,
        // into the answer and turn it into B's own.
        reply(0x6112, 0, a.body());
    }
};

TEST_P(NoticeDetailOtherItemTest, TheReplyAboutAnotherItemIsNotTakenAndTheOwnFailureClosesThePage) {
    openALeaveItOpenB();
    EXPECT_FALSE(page->model());
    EXPECT_EQ(page->contentCell()->contentTextView()->text(), "");
    EXPECT_EQ(shownRows().size(), 2u) << "no picture or voice row of A";
    EXPECT_TRUE(barTitles().empty());
    EXPECT_TRUE(waiting()) << "B still waits for its own answer";
    EXPECT_TRUE(page->isRequestOut());

    // A's request has had its answer by now, so B's is the one still open and this failure belongs
    // to it. The page closes as it does for any failure while asking.
    reply(0x6112, 1, sessiontest::errorText("消息不存在"));
    EXPECT_EQ(nav->viewControllers(), (std::vector<std::shared_ptr<UIViewController>>{root}));
    EXPECT_TRUE(toastShown("获取详情失败"));
}

TEST_P(NoticeDetailOtherItemTest, TheOwnAnswerAfterAnotherItemsIsShownAndForwarded) {
    openALeaveItOpenB();
    DetailReply b;
    b.content = "B的内容";
    b.isReceipt = 1;
    reply(0x6112, 0, replyFor(b));
    ASSERT_TRUE(page->model());
    EXPECT_EQ(page->contentCell()->contentTextView()->text(), "B的内容");
    // The id is looked up on the side the page asked by: the sent id for a sent item, the received
    // id for a received one.
    EXPECT_EQ(GetParam().operateType == 1 ? page->model()->sendMessageID : page->model()->msgId, 7002);
    EXPECT_FALSE(waiting());
    driver.tap(Driver::byText("转发"));
    driver.settle();
    auto composer = std::dynamic_pointer_cast<MISSendNotificationEditViewController>(nav->topViewController());
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->toModel->content, "B的内容");
    // The composer is given B's id and text. Had anything of A been kept, forwarding would send on
    // the wrong item.
    EXPECT_EQ(composer->oldSendMsgID, 7002);
}

// The server refuses A ("该通知不存在") while B's own answer is still on its way: the
// refusal is A's, and B's page stays and takes its own answer.
TEST_P(NoticeDetailOtherItemTest, ARefusalOfTheLeftItemLeavesTheOpenPageWaitingForItsOwn) {
    online();
    open(1, GetParam().operateType, 7001);
    driver.back();
    driver.settle();
    open(1, GetParam().operateType, 7002);
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x6111) == 2; }));
    // The error is built from a text alone, with no item id to match. With two requests out, it
    // counts for the one sent first, which is A's, so B goes on waiting.
    reply(0x6112, 1, sessiontest::errorText("该通知不存在"));
    EXPECT_EQ(nav->viewControllers(), (std::vector<std::shared_ptr<UIViewController>>{root, page}));
    EXPECT_FALSE(toastShown("获取详情失败"));
    EXPECT_TRUE(waiting()) << "B still waits for its own answer";

    DetailReply b;
    b.content = "B的内容";
    reply(0x6112, 0, replyFor(b));
    ASSERT_TRUE(page->model());
    EXPECT_EQ(page->contentCell()->contentTextView()->text(), "B的内容");
    EXPECT_FALSE(waiting());
    EXPECT_EQ(nav->topViewController(), page);
}

// The first two cases carry A's id and 0. The last two put the open page's 7002 on the side it did
// not ask by, so a page that accepted a match on either side would wrongly take A's reply.
INSTANTIATE_TEST_SUITE_P(Items, NoticeDetailOtherItemTest,
                         ::testing::Values(OtherItemCase{"SentItem", 1, 7001, 0},
                                           OtherItemCase{"ReceivedItem", 2, 0, 7001},
                                           // A's reply gives back B's id, but on the other side.
                                           OtherItemCase{"SentItemWhoseReceivedIdIsTheOpenOnesId", 1, 7001, 7002},
                                           OtherItemCase{"ReceivedItemWhoseSentIdIsTheOpenOnesId", 2, 7002, 7001}),
                         [](const auto& info) { return std::string(info.param.name); });

// The reply gives both ids of the item back, the one the page did not ask by filled in
// as the server knows it: it answers the page that asked by the other.
struct BothIdsCase {
    // Names the case by what the server filled in beside the id the page asked by.
    const char* name;
    int64_t operateType;
    int64_t sendId, recvId;
};
void PrintTo(const BothIdsCase& c, std::ostream* os) { *os << c.name; }
class NoticeDetailBothIdsTest : public NoticeDetailPageTest, public ::testing::WithParamInterface<BothIdsCase> {};

// One matching id on the right side is enough: a received item asked for as 7001 takes a reply
// with received id 7001 and sent id 5500. The model keeps both ids as they came.
TEST_P(NoticeDetailBothIdsTest, TheReplyIsTakenByThePageThatAskedByOneOfItsIds) {
    online();
    open(1, GetParam().operateType, 7001);
    DetailReply answer;
    answer.sendId = GetParam().sendId;
    answer.recvId = GetParam().recvId;
    answer.content = "明天放假一天";
    // The body is sent as the case describes it, without replyFor(), so both ids reach the page
    // exactly as listed.
    reply(0x6112, 0, answer.body());
    ASSERT_TRUE(page->model()) << "the page took its answer";
    EXPECT_EQ(page->contentCell()->contentTextView()->text(), "明天放假一天");
    EXPECT_EQ(page->model()->sendMessageID, GetParam().sendId);
    EXPECT_EQ(page->model()->msgId, GetParam().recvId);
    EXPECT_FALSE(waiting());
    EXPECT_FALSE(page->isRequestOut());
    EXPECT_EQ(nav->topViewController(), page);
    // Nothing is lost later: the page stays open past the answer's deadline.
    advance(MISRequestWait::kAnswerTimeout + 1);
    driver.settle();
    EXPECT_EQ(nav->topViewController(), page);
    EXPECT_FALSE(toastShown("获取详情失败"));
}

INSTANTIATE_TEST_SUITE_P(Items, NoticeDetailBothIdsTest,
                         ::testing::Values(BothIdsCase{"ReceivedItemWithItsSentIdFilledIn", 2, 5500, 7001},
                                           BothIdsCase{"SentItemWithAReceivedIdFilledIn", 1, 7001, 8800}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Actions --------------------------------------------------------------------------------------------------------

TEST_F(NoticeDetailPageTest, TheReceiptsButtonHandsTheLatestReceiptsToTheReceiptsPage) {
    // Shows the path of the receipts: from the reply into the model, from there to the receipts
    // page, which builds its own list for display.
    online();
    DetailReply answer;
    answer.isReceipt = 1;
    answer.receipts = {{"张丽", "", 1457136600000}, {"刘强", "", 0}};
    openWithReply(1, 1, answer);
    driver.tap(Driver::byText("查看回执"));
    driver.settle();
    auto receipts = std::dynamic_pointer_cast<MISSendNotificationReceiptViewController>(nav->topViewController());
    ASSERT_TRUE(receipts);
    EXPECT_EQ(receipts->title(), "回执详情");
    EXPECT_EQ(receipts->receiptArr(), page->model()->noticeReceipts);
    // One receipt with a time and one with 0 make three entries, the blank one in the middle
    // dividing the two groups.
    ASSERT_EQ(receipts->listArr().size(), 3u) << "confirmed, spacer, the other";
    EXPECT_TRUE(receipts->listArr()[1].isblank);
}

// With no receipts at all the list stays empty; the spacer between the groups is not added either.
TEST_F(NoticeDetailPageTest, AReplyWithoutReceiptsGivesTheReceiptsPageNothing) {
    online();
    DetailReply answer;
    answer.isReceipt = 1;
    openWithReply(4, 2, answer);
    driver.tap(Driver::byText("查看回执"));
    driver.settle();
    auto receipts = std::dynamic_pointer_cast<MISSendNotificationReceiptViewController>(nav->topViewController());
    ASSERT_TRUE(receipts);
    EXPECT_TRUE(receipts->receiptArr().empty());
    EXPECT_EQ(receipts->table()->numberOfRowsInSection(0), 0);
}

struct ForwardCase {
    const char* name;
    int64_t operateType;
    // Sent to open() and expected back as the composer's oldSendMsgID, whether it is a sent or a
    // received id.
    int64_t id;
};
void PrintTo(const ForwardCase& c, std::ostream* os) { *os << c.name; }
class NoticeDetailForwardTest : public NoticeDetailPageTest, public ::testing::WithParamInterface<ForwardCase> {};

// Follows the forward button into the composer and checks everything handed over: kind, forward
// flag, content type, model, id and the schools to choose from.
TEST_P(NoticeDetailForwardTest, ForwardingHandsTheComposerThePagesOwnModelAndTheItemsId) {
    auto handler = std::make_shared<MISMasterNoticeHandler>();
    handler->masterSchools = {MISMasterSchoolGroup::create()};
    // The composer's schools are compared with this handler's list. The handler is therefore
    // registered before the page is opened and the button tapped.
    platform::Singletons::set<MISMasterNoticeHandler>(handler);
    online();
    open(2, GetParam().operateType, GetParam().id, 3, 3);
    DetailReply answer;
    // Needed for the received case: a received item without receipts has no bar, and there would
    // be no forward button to tap.
    answer.isReceipt = 1;
    answer.voiceUrl = "http://files/v.amr";
    answer.voiceLength = 5;
    reply(0x6112, 0, replyFor(answer));
    driver.tap(Driver::byText("转发"));
    driver.settle();
    auto composer = std::dynamic_pointer_cast<MISSendNotificationEditViewController>(nav->topViewController());
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->modelType(), 2);
    EXPECT_TRUE(composer->isForword);
    EXPECT_EQ(composer->contentType, 3);
    EXPECT_EQ(composer->toModel, page->model()) << "the same object, not a copy";
    EXPECT_EQ(composer->oldSendMsgID, GetParam().id);
    // The schools are held in a variant, so its kind is asserted first; reading the wrong
    // alternative would throw.
    ASSERT_TRUE(std::holds_alternative<MISRecipientTreeSelection::SchoolGroupList>(composer->schools));
    EXPECT_EQ(std::get<MISRecipientTreeSelection::SchoolGroupList>(composer->schools), handler->masterSchools);
}

INSTANTIATE_TEST_SUITE_P(Forwards, NoticeDetailForwardTest,
                         ::testing::Values(ForwardCase{"SentItem", 1, 7001}, ForwardCase{"ReceivedItem", 2, 8002}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The read mark --------------------------------------------------------------------------------------------------

TEST_F(NoticeDetailPageTest, OpeningAReceivedItemMarksItReadAndASentOneLeavesTheMarks) {
    // Run without a connection to show that the mark depends on opening the page alone, not on a
    // reply from the server.
    offline();
    auto store = MISSQLiteHandler::handler();
    std::vector<std::shared_ptr<MISNoticeMessage>> items;
    // Both ids are stored as received messages. Number 7001 is then opened as a sent item, which
    // shows that an equal number on the other side does not clear a received message's mark.
    for (int64_t id : {8002, 7001}) {
        auto item = MISNoticeMessage::create();
        item->receiveMessageID = id;
        item->type = 1;
        item->createtime = "2016-03-05 08:09:10";
        items.push_back(item);
    }
    store->insertReceivedMasterMessageWithMessages(items, kZuqId);
    // Reads the mark back from the store at each call: 1 for unread, 0 for read. The -1 for an id
    // that is not there keeps a lost record from passing as a read one.
    auto unread = [&](int64_t id) {
        for (const auto& m : store->queryAllReceivedMasterMessages(kZuqId))
            if (m->receiveMessageID == id) return int(m->unRead);
        return -1;
    };
    ASSERT_EQ(unread(8002), 1);
    open(1, 1, 7001);
    EXPECT_EQ(unread(7001), 1) << "a sent id is not a received one";
    EXPECT_EQ(unread(8002), 1);
    open(1, 2, 8002);
    EXPECT_EQ(unread(8002), 0);
    EXPECT_EQ(unread(7001), 1);
}

// ---- Pictures -------------------------------------------------------------------------------------------------------

// The detail pages and the receipts page drawn as a person sees them, their pictures
// and thumbnails arrived: each picture is a PNG of the screen's pixel size that shows more
// than one colour, differs from the one before it and names no missing artwork.
TEST_F(NoticeDetailPageTest, EachDetailPageAndTheReceiptsPageAreDrawn) {
    ScreenPictures pictures;
    online();
    // A warm gradient for every picture asked for.
    const auto png = *UIImagePNGRepresentation(testsupport::paintedBitmap(160, 120, [](int, int y) {
        return testsupport::Pixel{255, 200 - y, 100, 255};
    }));
    // Completes the loads held back since SetUp(), then lets the page settle so the pictures are
    // in place before the screen is drawn.
    auto arrive = [&] {
        for (const auto& url : ImageLoader::pendingURLs()) ImageLoader::completeLoad(url, png);
        driver.settle();
    };
    DetailReply notice;
    notice.content = "下周三下午两点召开家长会，请各位家长准时参加，收到请回执。";
    notice.isReceipt = 1;
    notice.thumbs = pictureURLs("small", 5);
    notice.fulls = pictureURLs("big", 5);
    // Two confirmed receipts and one with time 0, so the receipts page is drawn with both of its
    // groups.
    notice.receipts = {{"张小雨妈妈", "", 1457136600000}, {"刘子涵爸爸", "", 1457137200000}, {"陈一鸣妈妈", "", 0}};
    openWithReply(1, 1, notice);
    arrive();
    pictures.take(driver, AppFixture::root(), "notice-detail-sent");

    driver.tap(Driver::byText("查看回执"));
    driver.settle();
    pictures.take(driver, AppFixture::root(), "notice-receipts");
    // Back to root, so the next detail page is opened on the same stack as the first.
    nav->popToRootViewControllerAnimated(false);
    driver.settle();

    DetailReply homework = scheduled();
    homework.content = "数学：完成课本第45页练习题，明早交。";
    homework.voiceUrl = "http://127.0.0.1:9/v.amr";
    homework.voiceLength = 8;
    openWithReply(2, 1, homework, 2);
    pictures.take(driver, AppFixture::root(), "homework-detail-scheduled");
    nav->popToRootViewControllerAnimated(false);
    driver.settle();

    openWithReply(4, 2, fromPlatform(1));
    pictures.take(driver, AppFixture::root(), "evaluation-detail-received");
    // One picture for each take() above: three detail pages and the receipts page.
    EXPECT_EQ(pictures.count(), 4u);
}

} // namespace detailpagetest
