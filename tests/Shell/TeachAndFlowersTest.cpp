// The teaching information and the flower records over a signed-in session: the
// teaching rows from the account's records, and the records paged twenty at a time with
// the load-more footer, each reply taken only while the page's own request is out.
#include "Shell/SettingsTestSupport.h"
#include "support/OverlayTexts.h"
#include "support/WaitProbe.h"

#include "Core/MISSetting.h"
#include "Data/Contacts/MISTeachInfo.h"
#include "Messaging/MISAutoRefreshTimeLabel.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Protocol/MISRequestWait.h"
#include "Shell/Settings/MISFlowerInfoViewController.h"
#include "Shell/Settings/MISSettingTitleContentMultiCell.h"
#include "Shell/Settings/MISTeachInfoViewController.h"

using namespace settingstest;
using namespace platform::ui;

namespace {
// Builds one record from its four texts in the order the page lists them. An empty string stands
// for a text the record lacks, and the page then gives it no row.
std::shared_ptr<MISTeachInfo> teachInfo(std::string school, std::string lead, std::string subject, std::string classes) {
    auto info = MISTeachInfo::create();
    info->schoolName = std::move(school);
    info->leadClassName = std::move(lead);
    info->subjectName = std::move(subject);
    info->teachClassName = std::move(classes);
    return info;
}
} // namespace

// ---- Teaching information ----------------------------------------------------------------------------------

class TeachInfoTest : public SettingsFixture {
protected:
    // A test must fill setting->teachInfos before calling this, because the page keeps the records
    // it found when it was opened. The page is also stored in the fixture for the checks that
    // follow.
    std::shared_ptr<MISTeachInfoViewController> openPage() {
        page = open(MISTeachInfoViewController::create());
        return page;
    }
    std::shared_ptr<MISTeachInfoViewController> page;
};

TEST_F(TeachInfoTest, EachRecordIsASectionOfItsNonEmptyTexts) {
    // The middle record has no text at all. It still takes a section, with zero rows, so the third
    // record's cells are numbered 2.x and not 1.x.
    setting->teachInfos = {teachInfo("实验小学", "", "", ""), teachInfo("", "", "", ""),
                           teachInfo("第二中学", "初一(3)班", "数学", "初一(3)班")};
    openPage();
    EXPECT_NE(driver.snapshot().find("navbar \"教学信息\""), std::string::npos) << driver.snapshot();
    EXPECT_EQ(page->table()->numberOfSections(), 3);
    EXPECT_EQ(page->table()->numberOfRowsInSection(1), 0);
    EXPECT_EQ(rows(page), "cell 0.0 (MISSettingTitleContentMultiCell)\n  label \"任教学校\"\n  label \"实验小学\"\n"
                          "cell 2.0 (MISSettingTitleContentMultiCell)\n  label \"任教学校\"\n  label \"第二中学\"\n"
                          "cell 2.1 (MISSettingTitleContentMultiCell)\n  label \"任班主任\"\n  label \"初一(3)班\"\n"
                          "cell 2.2 (MISSettingTitleContentMultiCell)\n  label \"任教科目\"\n  label \"数学\"\n"
                          "cell 2.3 (MISSettingTitleContentMultiCell)\n  label \"任课班级\"\n  label \"初一(3)班\"\n");
    // Reused rows come back under the page's identifier.
    EXPECT_EQ(page->table()->cellForRowAtIndexPath(at(0, 0))->reuseIdentifier(), "MISTeachInfoCell");
    // A tap only lets go.
    tapRow(page, 2, 1);
    // The page is still on top of the stack, so the tap pushed nothing, and the row is no longer
    // selected.
    EXPECT_EQ(nav->viewControllers().back(), page);
    EXPECT_FALSE(page->table()->indexPathForSelectedRow());
}

TEST_F(TeachInfoTest, ATeacherWithoutRecordsGetsAnEmptyList) {
    openPage();
    EXPECT_EQ(page->table()->numberOfSections(), 0);
}

TEST_F(TeachInfoTest, LongClassListsWrapAndMakeTheirRowTaller) {
    const std::string many = "一年级1班，一年级2班，二年级1班，二年级3班，三年级1班，三年级2班，四年级4班";
    // With no lead class the rows close up: 0 is the school, 1 the subject and 2 the class list.
    // The two heights below are therefore read from rows 1 and 2.
    setting->teachInfos = {teachInfo("实验小学", "", "语文", many)};
    openPage();
    const double oneLine = page->table()->rectForRowAtIndexPath(at(0, 1)).height();
    const double wrapped = page->table()->rectForRowAtIndexPath(at(0, 2)).height();
    // Both heights must equal what the cell class computes for the same title and text. The last
    // comparison then shows that this computation really grows with a wrapped text, which equality
    // alone would not.
    EXPECT_EQ(oneLine, MISSettingTitleContentMultiCell::heightForCellWithTitle("任教科目", "语文"));
    EXPECT_EQ(wrapped, MISSettingTitleContentMultiCell::heightForCellWithTitle("任课班级", many));
    EXPECT_GT(wrapped, oneLine);
}

TEST_F(TeachInfoTest, TheRecordsAreTakenOnceForThePagesLife) {
    setting->teachInfos = {teachInfo("实验小学", "", "", "")};
    openPage();
    // Replaces the account's list with two records while the page is open. Even a full reload
    // still shows the single old one, so a changed list appears only in a page opened later.
    setting->teachInfos = {teachInfo("第二中学", "", "", ""), teachInfo("第三中学", "", "", "")};
    page->table()->reloadData();
    EXPECT_EQ(page->table()->numberOfSections(), 1);
    EXPECT_EQ(rowText(page, 0, 0), "cell 0.0 (MISSettingTitleContentMultiCell)\n  label \"任教学校\"\n  label \"实验小学\"\n");
}

// ---- Flower records -----------------------------------------------------------------------------------------

class FlowerRecordsTest : public SettingsFixture {
protected:
    static constexpr int64_t kParentId = 77;

    std::shared_ptr<MISFlowerInfoViewController> openPage() {
        page = open(MISFlowerInfoViewController::initWithParentId(kParentId));
        return page;
    }
    // The request of the page starting at the record.
    static std::string request(int32_t position) {
        return requestHex(0x210D, bytesOf([&](MISMessagePacket& p) {
                              p.appendInt(position);
                              p.appendByte(20);
                              p.appendLong(kParentId);
                          }));
    }
    // A reply with `count` records numbered from `first`; record i at i seconds after
    // 1,500,000,000 s, in milliseconds.
    void answer(int count, int first = 0) {
        reply(0x210E, 0, bytesOf([&](MISMessagePacket& p) {
                  p.appendByte(static_cast<int8_t>(count));
                  for (int i = first; i < first + count; ++i) {
                      p.appendUTF8String("第" + std::to_string(i + 1) + "朵小红花");
                      p.appendLong((1500000000LL + i) * 1000);
                  }
              }));
    }
    // Compares object identity: the table's footer must be the page's own load-more view, not just
    // some footer.
    bool footerShown() { return page->table()->tableFooterView() == page->loadFooterView(); }

    std::shared_ptr<MISFlowerInfoViewController> page;
};

TEST_F(FlowerRecordsTest, TheFirstPageIsAskedForAtLoadAndAShortOneIsFinal) {
    openPage();
    EXPECT_NE(driver.snapshot().find("navbar \"小红花\""), std::string::npos) << driver.snapshot();
    EXPECT_EQ(page->table()->style(), UITableViewStyle::Plain);
    // Opening the page alone sends exactly one request, at position 0.
    EXPECT_EQ(requestsOf(0x210D), (std::vector<std::string>{request(0)}));
    answer(3);
    EXPECT_EQ(page->modelArray.size(), 3u);
    // `page` is the number of the next page to ask for. It starts at 1 and moves on with an
    // accepted reply, so it is 2 after the first one, however few records came. Three records are
    // fewer than the twenty asked for, so nothing more is expected and the footer is absent.
    EXPECT_EQ(page->page, 2);
    EXPECT_FALSE(footerShown());
    EXPECT_FALSE(page->canLoadMore());
    // Row 1 is the second record, built with i = 1: its text carries number 2 and its time is
    // 1500000001 s.
    auto cell = page->table()->cellForRowAtIndexPath(at(0, 1));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->reuseIdentifier(), "FlowerInfoCellId");
    EXPECT_EQ(cell->selectionStyle(), UITableViewCellSelectionStyle::None);
    auto text = std::dynamic_pointer_cast<UILabel>(cell->viewWithTag(MISFlowerInfoViewController::kTextTag));
    auto time = std::dynamic_pointer_cast<MISAutoRefreshTimeLabel>(cell->viewWithTag(MISFlowerInfoViewController::kTimeTag));
    ASSERT_TRUE(text && time);
    EXPECT_EQ(text->text(), "第2朵小红花");
    // The columns meet without overlap in the 375-wide row: the picture covers 10 to 45, the text
    // 55 to 295 and the time 295 to 365, leaving 10 at the right edge.
    EXPECT_EQ(text->frame(), (CGRect{{55, 0}, {240, 44}}));
    EXPECT_EQ(text->numberOfLines(), 2);
    EXPECT_EQ(time->date(), platform::Date{1500000001});
    // The date fits the label whole.
    driver.settle();
    EXPECT_FALSE(time->text().empty());
    // A single displayed line equal to the full text shows that the date is neither wrapped nor
    // cut off in its 70 points.
    EXPECT_EQ(time->displayedLines(), (std::vector<std::string>{time->text()}));
    EXPECT_EQ(time->frame(), (CGRect{{295, 0}, {70, 44}}));
    EXPECT_EQ(time->textAlignment(), NSTextAlignment::Right);
    auto flower = driver.get<UIImageView>(Driver::byKind<UIImageView>().within(cell));
    EXPECT_EQ(flower->image()->name(), "Message.Bundle/MessageFlower");
    // 4.5 centres the 35-high picture in the 44-high row: (44 - 35) / 2.
    EXPECT_EQ(flower->frame(), (CGRect{{10, 4.5}, {35, 35}}));
}

TEST_F(FlowerRecordsTest, ExactlyTwentyRecordsEndWithAnEmptySecondPage) {
    openPage();
    // A full page does not tell whether more records exist, so the footer stays until another
    // request has been answered.
    answer(20);
    EXPECT_TRUE(footerShown());
    EXPECT_TRUE(page->canLoadMore());
    driver.scrollToEnd(page->table());
    // Reaching the end of the list triggers the load-more, which continues at position 20, the
    // number of records already held.
    EXPECT_EQ(requestsOf(0x210D), (std::vector<std::string>{request(0), request(20)}));
    answer(0);
    EXPECT_FALSE(footerShown());
    EXPECT_FALSE(page->canLoadMore());
    EXPECT_EQ(page->modelArray.size(), 20u);
    // Even an empty reply counts as an accepted page, so the number goes from 2 to 3 while the
    // list keeps its twenty records.
    EXPECT_EQ(page->page, 3);
    // No further page is asked for.
    driver.scrollToEnd(page->table());
    EXPECT_EQ(requestsOf(0x210D).size(), 2u);
}

TEST_F(FlowerRecordsTest, FortyFiveRecordsComeInThreePages) {
    openPage();
    // The second argument continues the numbering where the previous reply stopped, so the records
    // held in the end run from 1 to 45 without a gap.
    answer(20, 0);
    driver.scrollToEnd(page->table());
    answer(20, 20);
    EXPECT_TRUE(footerShown());
    driver.scrollToEnd(page->table());
    answer(5, 40);
    EXPECT_EQ(requestsOf(0x210D), (std::vector<std::string>{request(0), request(20), request(40)}));
    EXPECT_FALSE(footerShown());
    // Fatal on purpose: index 44 below is valid only if all 45 records have arrived.
    ASSERT_EQ(page->modelArray.size(), 45u);
    EXPECT_EQ(page->modelArray[44].first, "第45朵小红花");
    EXPECT_EQ(page->modelArray[44].second, platform::Date{1500000044});
}

TEST_F(FlowerRecordsTest, ATimeInMillisecondsDropsItsRemainder) {
    openPage();
    reply(0x210E, 0, bytesOf([](MISMessagePacket& p) {
              p.appendByte(1);
              p.appendUTF8String("认真听讲");
              // 1500000000999 ms is 999 ms past a whole second. Integer division by 1000 gives
              // 1500000000, whereas rounding would give 1500000001.
              p.appendLong(1500000000999);
          }));
    ASSERT_EQ(page->modelArray.size(), 1u);
    EXPECT_EQ(page->modelArray[0].second, platform::Date{1500000000});
    auto time = std::dynamic_pointer_cast<MISAutoRefreshTimeLabel>(
        page->table()->cellForRowAtIndexPath(at(0, 0))->viewWithTag(MISFlowerInfoViewController::kTimeTag));
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->date(), platform::Date{1500000000});
}

TEST_F(FlowerRecordsTest, ARepliesNobodyOfThisPageAskedForIsIgnored) {
    openPage();
    answer(3);
    ASSERT_EQ(page->modelArray.size(), 3u);
    // A page another screen asked for (a contact's records), or a late duplicate.
    answer(20, 100);
    EXPECT_EQ(page->modelArray.size(), 3u);
    EXPECT_EQ(page->page, 2);
    EXPECT_FALSE(footerShown());
}

TEST_F(FlowerRecordsTest, ARefusedPageEndsTheWaitWithTheServersTextAndTheNextLoadAsksAgain) {
    openPage();
    // A non-zero status carries an error text in place of records. The page number stays 1, so the
    // next load repeats position 0 and skips nothing.
    reply(0x210E, 5, errorText("查询失败"));
    EXPECT_TRUE(page->modelArray.empty());
    EXPECT_EQ(page->page, 1);
    EXPECT_FALSE(page->awaitsRecords());
    EXPECT_EQ(testsupport::toastTexts(*window), std::vector<std::string>{"查询失败"});
    // The same page is asked for again, and its answer is taken.
    page->requestRecords();
    EXPECT_EQ(requestsOf(0x210D), (std::vector<std::string>{request(0), request(0)}));
    answer(3);
    EXPECT_EQ(page->modelArray.size(), 3u);
}

// The page's wait ends whatever keeps the answer away, and the next load asks again.
struct FlowerLossCase {
    const char* name;
    void (*lose)(FlowerRecordsTest&);
};

// The two methods are public because the lambdas in the instantiation below call them from outside
// the class.
class FlowerRecordsLossTest : public FlowerRecordsTest, public ::testing::WithParamInterface<FlowerLossCase> {
public:
    void closeConnection() {
        // The steps must keep this order. The page's wait has to end first, then the session's
        // retry timer has to be armed, and only then may the clock move by that timer's interval;
        // moved earlier, it would pass before there was a timer to fire. The second accepted
        // connection proves that the session has reconnected.
        server->closeConnections();
        ASSERT_TRUE(runUntil([&] { return !page->awaitsRecords(); }));
        // The attempt is armed before the clock moves.
        ASSERT_TRUE(runUntil([&] { return session->tryTimer() != nullptr && session->tryTimer()->isValid(); }));
        driver.advance(session->tryTimer()->interval());
        ASSERT_TRUE(runUntil([&] { return server->connectionsAccepted() == 2 && session->isConnected(); }));
    }
    // Here the connection stays open but the answer never comes. The clock passes the request's
    // own timeout, and the session is connected again before the test goes on.
    void keepSilent() { ASSERT_TRUE(testsupport::passDeadlineAndReconnect(*server, MISRequestWait::kAnswerTimeout)); }
};

TEST_P(FlowerRecordsLossTest, TheWaitEndsWithAToastAndTheNextLoadIsAnswered) {
    openPage();
    // A full first page leaves the footer in place, so the scroll sends the load-more for position
    // 20 that is then lost.
    answer(20);
    driver.scrollToEnd(page->table());
    ASSERT_TRUE(page->awaitsRecords());
    ASSERT_TRUE(page->isLoadingMore());
    // The load-more has reached the server before it is lost.
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x210D) == 2; }));
    GetParam().lose(*this);
    driver.settle();
    EXPECT_FALSE(page->awaitsRecords());
    EXPECT_FALSE(page->isLoadingMore());
    driver.advance(2); // the toast goes
    // The footer stays: the next scroll to the end asks again.
    page->loadMore();
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x210D) == 3; }));
    EXPECT_EQ(requestsOf(0x210D).back(), request(20));
    answer(5, 20);
    EXPECT_EQ(page->modelArray.size(), 25u);
}

INSTANTIATE_TEST_SUITE_P(Losses, FlowerRecordsLossTest,
                         ::testing::Values(FlowerLossCase{"ConnectionClosed", [](FlowerRecordsTest& t) {
                                               // The downcast holds because `lose` is called only
                                               // from the TEST_P above, where the object is a
                                               // FlowerRecordsLossTest.
                                               static_cast<FlowerRecordsLossTest&>(t).closeConnection();
                                           }},
                                           FlowerLossCase{"NoAnswerOnALiveConnection", [](FlowerRecordsTest& t) {
                                               static_cast<FlowerRecordsLossTest&>(t).keepSilent();
                                           }}),
                         [](const auto& info) { return std::string(info.param.name); });
