// The notice home page of each kind over the real session, the fake message server and a
// real user database: the kinds and their segments, the evaluation introduction, the
// recipient tree and its confirm into the composer, the empty states, the records'
// paging, their deletion, a record's detail, the segment switch and its events, and
// requests that fail or that a busy model cannot take.
#include "Data/Notices/NoticeDataFixture.h"
#include "Pickers/RecipientTreeSources.h"
#include "support/OverlayTexts.h"
#include "support/WaitProbe.h"

#include "Data/Notices/MISMasterNoticeHandler.h"
#include "Data/Notices/MISNoticeSendedMessage.h"
#include "Notices/MISEvaluationBriefView.h"
#include "Notices/MISSendMasterNoticeViewController.h"
#include "Notices/MISSendNotificationContentCell.h"
#include "Notices/MISSendNotificationDetailViewController.h"
#include "Notices/MISSendNotificationEditViewController.h"
#include "Notices/MISSendNotificationRecordCell.h"
#include "Notices/MISSendNotificationSenderCell.h"
#include "Pickers/MISContactCheckCell.h"
#include "Pickers/MISContactsMultiSelectedViewController.h"
#include "Pickers/MISSelectedUsersFooterView.h"
#include "Protocol/MISRequestWait.h"
#include "Shell/MISViewController.h"

#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "Platform/sdk/Analytics.h"
#include "Platform/ui/DriverConsole.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/ProgressOverlay.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UITextView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UINavigationItem.h"
#include "Platform/ui/UISegmentedControl.h"
#include "Platform/ui/UITableView.h"
#include "Platform/ui/UIWindow.h"

#include <string>
#include <vector>

namespace noticehomepagetest {
using namespace platform::ui;
using namespace noticedatatest;
using namespace recipienttree;

namespace {

using Page = MISSendMasterNoticeViewController;

// Shared setup and helpers for the page tests. A test first prepares the schools, stored records
// or connection it needs, then calls open(), and after that acts through the driver and answers
// requests with reply(). Preparation has to come first because opening the page already builds the
// tree and, while connected, asks for records.
class NoticeHomePageTest : public NoticeDataFixture {
protected:
    void SetUp() override {
        NoticeDataFixture::SetUp();
        ImageLoader::setHoldsLoads(true);
        // The page takes its recipients from the handler's schools, so they are in place before a
        // page exists. A test that wants other recipients, or none, replaces this list before it
        // calls open().
        MISMasterNoticeHandler::handler()->masterSchools = {sunnySchool()};
        root = MISViewController::create();
        root->setTitle("互动");
        nav = UINavigationController::initWithRootViewController(root);
        show(nav);
    }

    // Pushes the page as the message tab does and waits until its tree is built and
    // shown (and, while connected, until its first records request is out).
    std::shared_ptr<Page> open(int8_t controllerType = 2) {
        page = Page::initWithControllerType(controllerType);
        page->setHidesBottomBarWhenPushed(true);
        // Counted before the push, since loading the page is what sends the request. Comparing
        // with this number rather than with zero keeps the wait right when a test opens a second
        // page: after one earlier request it waits for the second.
        const size_t asked = server->requestCount(0x6109);
        nav->pushViewController(page, false);
        EXPECT_TRUE(runUntil([&] { return treeShown(); }));
        driver.settle();
        // The wait for a records request applies to a connected session; an offline page shows the
        // stored records, and waiting there would run into the limit of runUntil.
        if (session->isConnected()) {
            EXPECT_TRUE(runUntil([&] { return server->requestCount(0x6109) > asked; }));
        }
        return page;
    }
    // Building the tree ends in one of two views being attached: the contacts, or the prompt that
    // there are none. Accepting both lets open() finish for an empty school list too.
    bool treeShown() {
        return page->contactsView()->superview() != nullptr || page->noContactsPromptView()->superview() != nullptr;
    }

    // Connected with `count` sent notices of the kind answered to the first refresh:
    // ids 1…count, the newest (highest) first in the list.
    void openOnlineWithRecords(int count, int8_t controllerType = 2, int32_t kind = 1) {
        // The order matters: connecting first makes open() wait until the page's request is out,
        // so that the reply has a request to answer. The records segment is not selected yet;
        // tests call showRecords() for that.
        online();
        open(controllerType);
        reply(0x6110, 0, sentListBody(1, items(1, count, kind)));
    }
    // Both ends are included, and the ids rise: items(4, 5) gives 4 and 5. A start above the end
    // gives an empty list, which the paging cases use for an answer without items.
    static std::vector<std::pair<int64_t, int32_t>> items(int64_t from, int64_t to, int32_t kind = 1) {
        std::vector<std::pair<int64_t, int32_t>> out;
        for (int64_t id = from; id <= to; ++id) out.emplace_back(id, kind);
        return out;
    }

    void showRecords() {
        driver.selectSegment(page->segmentControl(), 1);
    }
    // The ids in row order, separated by spaces, such as "3 2 1". The table gives the number of
    // rows and the page's messages give the ids. Asking for each cell makes the page build the
    // row, and at() throws if the table claims more rows than there are messages.
    std::string shownIds() {
        std::string out;
        auto table = page->table();
        for (int64_t r = 0; r < table->numberOfRowsInSection(0); ++r) {
            (void)table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(r, 0));
            out += (out.empty() ? "" : " ") + std::to_string(page->sendedNoticeMessages().at(size_t(r))->sendMessageID);
        }
        return out;
    }
    // Load-more counts as offered when both agree: the table carries the load footer and the page
    // says that it can load more. Either one alone gives false.
    bool footerShown() { return page->table()->tableFooterView() == page->loadFooterView() && page->canLoadMore(); }
    // True while an overlay on screen carries exactly the loading text; overlays with other words,
    // such as an error toast, do not count.
    bool waiting() {
        for (const auto& text : testsupport::overlayTexts(driver))
            if (text == "加载中...") return true;
        return false;
    }
    // The events sent after the caller took its mark, which is the size of the event list at that
    // moment. With a mark of 5 and 7 events now, the last two come back.
    std::vector<std::string> eventsSince(size_t mark) {
        const auto all = platform::sdk::Analytics::events();
        return {all.begin() + static_cast<std::ptrdiff_t>(mark), all.end()};
    }

    // The tree row showing the title.
    int64_t treeRow(const std::string& title) { return rowOf(*page->selection(), title); }
    // The row is looked up at the moment of the tap, because folding and unfolding moves the rows
    // below. A title without a row fails the test here, but the assertion leaves just this helper
    // and the calling test runs on.
    void tapTreeRow(const std::string& title) {
        const int64_t row = treeRow(title);
        ASSERT_GE(row, 0) << title;
        driver.tapRow(page->contactsTable(), NSIndexPath::indexPathForRow(row, 0));
    }
    // 张丽 and 刘强 of 一班 and 王磊 of 二班: no class whole.
    void checkThreeParents() {
        // Members have rows only while their class is unfolded, so both classes are opened before
        // the three names are looked up.
        tapTreeRow("一班");
        tapTreeRow("二班");
        for (const char* name : {"张丽", "刘强", "王磊"}) tapTreeRow(name);
    }
    std::string buttonTitle() {
        return page->contactsFooterView()->selectedConfirmButton()->titleForState(UIControlStateNormal).value_or("");
    }

    // The 0x6113 requests: zuqid, the sent ids and the received ids.
    struct Deletion {
        int64_t zuqid = 0;
        std::vector<int64_t> sent, received;
        // Lets a test compare a whole list of deletions with one expectation, so an extra request
        // or an extra id fails it as much as a missing one.
        bool operator==(const Deletion&) const = default;
    };
    std::vector<Deletion> deletions() {
        sentCount(0x6113);
        std::vector<Deletion> out;
        for (const auto& r : server->requestsWithCode(0x6113)) {
            auto body = r.body();
            Deletion d;
            d.zuqid = body->readLong();
            // Both lists are read from the same body, sent ids first: an int count, then that many
            // longs. A body with count 1, id 2, count 0 after the zuqid gives sent {2} and an
            // empty received. Swapping the two pointers would put the ids into the wrong list.
            for (auto* ids : {&d.sent, &d.received})
                for (int32_t n = body->readInt(); n > 0; --n) ids->push_back(body->readLong());
            out.push_back(d);
        }
        return out;
    }

    std::shared_ptr<MISViewController> root;
    std::shared_ptr<UINavigationController> nav;
    // The page opened last: open() replaces it, and the helpers above read it. They may be called
    // only after open(), or after a test has set it itself.
    std::shared_ptr<Page> page;
};

// ---- Kinds, segments and the introduction ----------------------------------------------------------

struct KindCase {
    const char* name;
    // The controller type is what the caller passes in, while the kind is the model type expected
    // from it. The two numberings differ: 2 gives 1, 3 gives 2, and 4 gives 4.
    int8_t controllerType;
    int64_t kind;
    std::vector<std::string> segments;
    bool introduction;
};
// GoogleTest prints a parameter through this function when it finds one, so a failure names the
// case instead of dumping the bytes of the struct.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class NoticeHomeKindTest : public NoticeHomePageTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(NoticeHomeKindTest, TheControllerTypeGivesTheKindItsSegmentsAndTheIntroductionOnlyToEvaluations) {
    const auto& c = GetParam();
    open(c.controllerType);
    EXPECT_EQ(page->modelType(), c.kind);
    // The page and its model each hold the kind. Both are checked because the page chooses the
    // titles by its own, while the model works with its copy.
    EXPECT_EQ(page->model()->modelType, c.kind);
    EXPECT_EQ(page->model()->messageType, MISNHEModel::kMessageTypeSent);
    EXPECT_EQ(page->segmentItems(), c.segments);
    EXPECT_EQ(page->navigationItem()->titleView(), page->segmentControl());
    // Stops the test before the two titles are read from a control that does not have them.
    ASSERT_EQ(page->segmentControl()->numberOfSegments(), 2u);
    EXPECT_EQ(page->segmentControl()->titleForSegmentAtIndex(0), c.segments[0]);
    EXPECT_EQ(page->segmentControl()->titleForSegmentAtIndex(1), c.segments[1]);
    EXPECT_EQ(page->segmentControl()->selectedSegmentIndex(), 0);
    EXPECT_EQ(driver.all(Driver::byKind<MISEvaluationBriefView>()).size(), c.introduction ? 1u : 0u);
    // The stored flag has to follow the introduction both ways: opening a notice or homework page
    // must leave it unset, or a teacher would never see the introduction on the first evaluation
    // page.
    EXPECT_EQ(platform::UserDefaults::standardUserDefaults()->boolForKey(Page::kBriefShownKey), c.introduction);
}

// The last case passes a type that has no branch of its own: 7 ends as an evaluation, introduction
// included. The generator's names become part of the test names, so they have to be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Types, NoticeHomeKindTest,
    ::testing::Values(KindCase{"Notice", 2, 1, {"发通知", "通知记录"}, false},
                      KindCase{"Homework", 3, 2, {"发作业", "作业记录"}, false},
                      KindCase{"Evaluation", 4, 4, {"发评价", "评价记录"}, true},
                      KindCase{"AnyOtherType", 7, 4, {"发评价", "评价记录"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The tree each kind's page offers: teacher groups only on the notice page.
struct KindTreeCase {
    const char* name;
    int8_t controllerType;
    std::vector<std::string> rows;
};
void PrintTo(const KindTreeCase& c, std::ostream* os) { *os << c.name; }

class NoticeHomeTreeTest : public NoticeHomePageTest, public ::testing::WithParamInterface<KindTreeCase> {};

TEST_P(NoticeHomeTreeTest, OnlyTheNoticePageOffersTheTeacherGroups) {
    open(GetParam().controllerType);
    // The titles are read from the cells and not from the selection, so the test sees what the
    // table draws. A cell of another class adds "?" to the list, which makes the comparison fail
    // with the position visible instead of crashing on a null pointer.
    std::vector<std::string> shown;
    auto table = page->contactsTable();
    for (int64_t r = 0; r < table->numberOfRowsInSection(0); ++r) {
        auto cell = std::dynamic_pointer_cast<MISContactCheckCell>(
            table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(r, 0)));
        shown.push_back(cell ? cell->titleLabel()->text() : "?");
    }
    EXPECT_EQ(shown, GetParam().rows);
}

// The classes start folded, so the expected rows hold groups and classes but no members. The
// homework and evaluation lists are the notice list without its first three rows.
INSTANTIATE_TEST_SUITE_P(
    Kinds, NoticeHomeTreeTest,
    ::testing::Values(KindTreeCase{"Notice", 2, {"教师组(全选)", "语文组", "数学组", "班级(全选)", "一班", "二班"}},
                      KindTreeCase{"Homework", 3, {"班级(全选)", "一班", "二班"}},
                      KindTreeCase{"Evaluation", 4, {"班级(全选)", "一班", "二班"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NoticeHomePageTest, TheIntroductionCoversTheWindowUntilItsCloseButtonAndComesOnlyOnce) {
    open(4);
    auto briefs = driver.all(Driver::byKind<MISEvaluationBriefView>());
    ASSERT_EQ(briefs.size(), 1u);
    auto brief = std::static_pointer_cast<MISEvaluationBriefView>(briefs.front());
    EXPECT_EQ(brief->superview(), window);
    EXPECT_EQ(brief->frame(), window->bounds());
    EXPECT_EQ(brief->backgroundColor(), UIColor::blackColor().colorWithAlphaComponent(0.5));
    // The flag is written through before the introduction shows.
    EXPECT_TRUE(platform::UserDefaults::standardUserDefaults()->boolForKey(Page::kBriefShownKey));

    // A point near the corner of the introduction, away from its close button.
    driver.tapAt(brief, CGPoint{10, 10});
    EXPECT_EQ(brief->superview(), window) << "only the close button takes it away";
    driver.tap(brief->closeBtn());
    EXPECT_EQ(brief->superview(), nullptr);

    // Going back and opening again makes a new page object, so nothing but the stored flag can
    // keep the introduction from coming a second time.
    driver.back();
    open(4);
    EXPECT_TRUE(driver.all(Driver::byKind<MISEvaluationBriefView>()).empty());
}

TEST_F(NoticeHomePageTest, TheIntroductionsFlagSurvivesARestart) {
    open(4);
    restartApp();
    EXPECT_TRUE(platform::UserDefaults::standardUserDefaults()->boolForKey(Page::kBriefShownKey));
}

// ---- The tree and the confirm ---------------------------------------------------------------------------

TEST_F(NoticeHomePageTest, TheTreeIsBuiltBehindTheWaitOverlayAndTheStripStartsEmpty) {
    // Connected, the records' first answer (which also ends the overlay) is not there yet.
    online();
    // The page is made here and not through open(), because open() returns once the tree is shown,
    // and by then the state this test looks at is over.
    page = Page::initWithControllerType(2);
    nav->pushViewController(page, false);
    // Loading the view starts the build; its answer needs a turn of the main loop.
    auto shown = page->view();
    // The overlay is searched among the page's own subviews. One that is already fading out is not
    // counted, since it would no longer show that the build is being waited for.
    bool behindOverlay = false;
    for (const auto& v : shown->subviews())
        if (auto overlay = std::dynamic_pointer_cast<ProgressOverlay>(v))
            behindOverlay = behindOverlay || (!overlay->isHiding() && overlay->labelText() == "加载中...");
    EXPECT_TRUE(behindOverlay);
    EXPECT_EQ(page->contactsView()->superview(), nullptr);
    ASSERT_TRUE(runUntil([&] { return treeShown(); }));
    driver.settle();
    // No answer to the records request has been given in this test, so it is the finished tree
    // that has ended the overlay.
    EXPECT_FALSE(waiting());
    EXPECT_EQ(page->contactsView()->superview(), page->view());
    EXPECT_EQ(rowTitles(*page->selection()),
              (std::vector<std::string>{"教师组(全选)", "语文组", "数学组", "班级(全选)", "一班", "二班"}));
    EXPECT_EQ(page->contactsTable()->numberOfRowsInSection(0), 6);
    EXPECT_EQ(buttonTitle(), "确认");
    EXPECT_EQ(page->contactsFooterView()->selectedUsersLabel()->text(), "");
}

// By the words on screen, as the README tells a person: a tap on "班级(全选)" folds its
// classes away and a second brings them back, as a class's row shows or hides its
// members, and ticks nothing; "toggle" ticks the row's check circle, every class with it.
TEST_F(NoticeHomePageTest, TheConsolesTapFoldsTheClassesRowAndItsToggleTicksEveryClass) {
    open(3);
    DriverConsole console;
    // Runs one console line and fails with the line and its output if the console reports an
    // error. Without this check a tap that found nothing would pass for one that changed nothing.
    const auto run = [&console](const std::string& line) {
        std::string out;
        console.execute(line, out);
        EXPECT_EQ(out.find("error: "), std::string::npos) << line << "\n" << out;
    };
    const std::vector<std::string> unfolded{"班级(全选)", "一班", "二班"};
    ASSERT_EQ(rowTitles(*page->selection()), unfolded);

    run("tap 班级(全选)");
    EXPECT_EQ(rowTitles(*page->selection()), std::vector<std::string>{"班级(全选)"});
    EXPECT_EQ(buttonTitle(), "确认");
    run("tap 班级(全选)");
    EXPECT_EQ(rowTitles(*page->selection()), unfolded);
    EXPECT_EQ(buttonTitle(), "确认");

    run("toggle 班级(全选)");
    // Goes through the selection's items and not through the visible rows, so an item that has no
    // row at the moment is checked too.
    for (const auto& item : page->selection()->items) EXPECT_TRUE(item->isChecked) << item->title;
    EXPECT_EQ(rowTitles(*page->selection()), unfolded);
    EXPECT_NE(buttonTitle(), "确认");
}

TEST_F(NoticeHomePageTest, ConfirmWithNothingChosenShowsTheErrorAndOpensNothing) {
    open();
    driver.tap(page->contactsFooterView()->selectedConfirmButton());
    const auto toasts = testsupport::toastTexts(*page->view());
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.back(), "您还未选择接收人");
    EXPECT_EQ(driver.topController(), page);
}

TEST_F(NoticeHomePageTest, ThreeCheckedMembersOpenTheComposerWithTheSameNodesAndTheirResult) {
    open(3);
    checkThreeParents();
    EXPECT_EQ(buttonTitle(), "确认(3)");
    EXPECT_EQ(page->contactsFooterView()->selectedUsersLabel()->text(), "张丽,刘强,王磊");

    driver.tap(page->contactsFooterView()->selectedConfirmButton());
    auto composer = std::dynamic_pointer_cast<MISSendNotificationEditViewController>(driver.topController());
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(composer->modelType(), 2);
    // No class is whole, so classIds stays empty and each parent appears twice: by the member id
    // and by the child id at the same position. 张丽 is 20001 with 3001, 刘强 20002 with 3002, 王磊
    // 20004 with 3005.
    EXPECT_EQ(composer->receiverIDs(),
              R"({"classIds":[],"members":[20001,20002,20004],"childrens":[3001,3002,3005],"groupIds":[]})");
    EXPECT_EQ(composer->receiverName(), page->selectedNamesString());
    EXPECT_EQ(composer->selectedUsersCount(), 3);
    EXPECT_EQ(composer->memberType, 2u);
    EXPECT_TRUE(composer->hidesBottomBarWhenPushed());
    // The sizes are compared first, and the test stops if they differ, because the loop below uses
    // one index for both lists.
    ASSERT_EQ(composer->items.size(), page->items().size());
    for (size_t i = 0; i < composer->items.size(); ++i) EXPECT_EQ(composer->items[i], page->items()[i]) << i;
    // The composer's schools can hold more than one type of value. std::get throws when it is
    // asked for a type that is not held, so the type is asserted first.
    ASSERT_TRUE(std::holds_alternative<MISRecipientTreeSelection::ItemList>(composer->schools));
    EXPECT_EQ(std::get<MISRecipientTreeSelection::ItemList>(composer->schools), page->selection()->topItems());
}

TEST_F(NoticeHomePageTest, RecipientsChangedOnTheTreePickerComeBackIntoTheStripAndTheNextComposer) {
    open();
    checkThreeParents();
    driver.tap(page->contactsFooterView()->selectedConfirmButton());
    auto composer = std::dynamic_pointer_cast<MISSendNotificationEditViewController>(driver.topController());
    ASSERT_NE(composer, nullptr);

    composer->reSelectedSender();
    driver.settle();
    auto picker = std::dynamic_pointer_cast<MISContactsMultiSelectedViewController>(driver.topController());
    ASSERT_NE(picker, nullptr);
    // 刘强 unchecked on "修改联系人", then confirmed.
    const int64_t liu = rowOf(*picker->selection(), "刘强");
    ASSERT_GE(liu, 0);
    driver.tapRow(picker->table(), NSIndexPath::indexPathForRow(liu, 0));
    driver.tap(picker->contactsFooterView()->selectedConfirmButton());
    // The picker's confirm returned to the composer; this step leaves the composer for the home
    // page, whose strip must already show the change.
    driver.back();
    ASSERT_EQ(driver.topController(), page);

    EXPECT_EQ(buttonTitle(), "确认(2)");
    EXPECT_EQ(page->contactsFooterView()->selectedUsersLabel()->text(), "张丽,王磊");
    driver.tap(page->contactsFooterView()->selectedConfirmButton());
    auto next = std::dynamic_pointer_cast<MISSendNotificationEditViewController>(driver.topController());
    ASSERT_NE(next, nullptr);
    // Without 刘强 his member id 20002 and his child id 3002 are both gone, and the remaining pairs
    // keep their order.
    EXPECT_EQ(next->receiverIDs(), R"({"classIds":[],"members":[20001,20004],"childrens":[3001,3005],"groupIds":[]})");
    EXPECT_EQ(next->selectedUsersCount(), 2);
}

// Parents chosen on the home page and changed to teachers on "修改联系人": from then on
// teachers may be added and parents are refused, on that composer's next "修改联系人",
// in the home page's tree, and on the next composer's "修改联系人".
TEST_F(NoticeHomePageTest, ParentsChangedToTeachersOnTheTreePickerMakeTeachersTheKindEverywhere) {
    open();
    tapTreeRow("一班");
    tapTreeRow("张丽");
    driver.tap(page->contactsFooterView()->selectedConfirmButton());
    auto composer = std::dynamic_pointer_cast<MISSendNotificationEditViewController>(driver.topController());
    ASSERT_NE(composer, nullptr);

    // The receivers row opens "修改联系人" on the home page's nodes.
    auto openPicker = [&] {
        driver.tap(composer->senderCell()->senderLabel());
        driver.settle();
        return std::dynamic_pointer_cast<MISContactsMultiSelectedViewController>(driver.topController());
    };
    auto tapPickerRow = [&](const std::shared_ptr<MISContactsMultiSelectedViewController>& picker,
                            const std::string& title) {
        const int64_t row = rowOf(*picker->selection(), title);
        ASSERT_GE(row, 0) << title;
        driver.tapRow(picker->table(), NSIndexPath::indexPathForRow(row, 0));
    };
    auto pickerButton = [](const std::shared_ptr<MISContactsMultiSelectedViewController>& picker) {
        return picker->contactsFooterView()->selectedConfirmButton()->titleForState(UIControlStateNormal).value_or("");
    };
    const std::string refusal = "不能同时选择家长和教师";
    // Gives the text of the newest toast on the view, or an empty string when there is none, so
    // that "no refusal" can be compared like any other text.
    auto lastToast = [](const std::shared_ptr<UIView>& view) {
        const auto texts = testsupport::toastTexts(*view);
        return texts.empty() ? std::string() : texts.back();
    };

    auto picker = openPicker();
    ASSERT_NE(picker, nullptr);
    // Tapping the chosen parent takes her off. This has to come before the teacher is picked:
    // while a parent is chosen, a teacher would be refused. 语文组 is then unfolded to give 王芳 a row.
    tapPickerRow(picker, "张丽");
    tapPickerRow(picker, "语文组");
    tapPickerRow(picker, "王芳");
    ASSERT_EQ(pickerButton(picker), "确认(1)");
    driver.tap(picker->contactsFooterView()->selectedConfirmButton());
    ASSERT_EQ(driver.topController(), composer);
    EXPECT_EQ(composer->senderCell()->senderLabel()->text(), "王芳");

    // The same composer's next "修改联系人".
    auto again = openPicker();
    ASSERT_NE(again, nullptr);
    tapPickerRow(again, "李明");
    EXPECT_EQ(pickerButton(again), "确认(2)");
    // A parent is tapped while two teachers are chosen. Both the message and the unchanged count
    // are checked, since a toast alone would not show that the tick was refused.
    tapPickerRow(again, "刘强");
    EXPECT_EQ(lastToast(again->view()), refusal);
    EXPECT_EQ(pickerButton(again), "确认(2)");
    driver.advance(3); // the refusal's toast goes
    driver.tap(again->contactsFooterView()->selectedConfirmButton());
    driver.back();
    ASSERT_EQ(driver.topController(), page);
    EXPECT_EQ(buttonTitle(), "确认(2)");
    EXPECT_EQ(page->contactsFooterView()->selectedUsersLabel()->text(), "语文组"); // the whole group

    // The home page's next check.
    tapTreeRow("数学组");
    tapTreeRow("赵强");
    EXPECT_EQ(buttonTitle(), "确认(3)");
    EXPECT_EQ(lastToast(page->view()), "");
    // 陈静 already has a row because 一班 was unfolded at the start of the test.
    tapTreeRow("陈静");
    EXPECT_EQ(lastToast(page->view()), refusal);
    EXPECT_EQ(buttonTitle(), "确认(3)");
    driver.advance(3);

    // The next composer's "修改联系人".
    driver.tap(page->contactsFooterView()->selectedConfirmButton());
    composer = std::dynamic_pointer_cast<MISSendNotificationEditViewController>(driver.topController());
    ASSERT_NE(composer, nullptr);
    auto next = openPicker();
    ASSERT_NE(next, nullptr);
    tapPickerRow(next, "陈静");
    EXPECT_EQ(lastToast(next->view()), refusal);
    EXPECT_EQ(pickerButton(next), "确认(3)");
}

// The receiver list goes out in a string field of at most 65,535 bytes. Some 2,700
// parents ticked one by one do not fit (each is a member and a child id): such a
// notice is refused before it is sent, with the way out, and whole classes fit.
TEST_F(NoticeHomePageTest, TooManyParentsTickedOneByOneAreRefusedBeforeSendingAndAWholeClassGoesOut) {
    std::vector<Member> parents;
    for (int64_t i = 0; i < 3000; ++i)
        parents.push_back({20000000000LL + i, 30000000000LL + i, "家长" + std::to_string(i)});
    // Replaces the schools from the setup before the page is opened, as the tree is built from the
    // list found at that time.
    MISMasterNoticeHandler::handler()->masterSchools = {school(3301, {}, {group(501, "一班", true, parents)})};
    online();
    open();
    // The whole class, then one parent off: the other 2,999 stay ticked one by one.
    const int64_t classRow = treeRow("一班");
    ASSERT_GE(classRow, 0);
    auto classCell = std::dynamic_pointer_cast<MISContactCheckCell>(
        page->contactsTable()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(classRow, 0)));
    ASSERT_TRUE(classCell);
    // The check circle and the row do different things: a tap on the circle ticks the class with
    // its 3,000 parents, and the tap on the row after it unfolds the class so that 家长0 can be
    // reached.
    driver.tap(classCell->checkImageView());
    tapTreeRow("一班");
    tapTreeRow("家长0");
    EXPECT_EQ(buttonTitle(), "确认(2999)");

    driver.tap(page->contactsFooterView()->selectedConfirmButton());
    auto composer = std::dynamic_pointer_cast<MISSendNotificationEditViewController>(driver.topController());
    ASSERT_NE(composer, nullptr);
    // Checks the premise of the test. If the ids became shorter and the string fitted, the refusal
    // expected below would have no reason to come.
    ASSERT_GT(composer->receiverIDs().size(), 65535u);
    composer->contentCell()->contentTextView()->setText("明天放假");
    driver.tap(Driver::byText("发布"));
    auto alert = driver.topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "单独选择的接收人过多，请选择整个班级");
    driver.pickButton("知道了");
    // A refused notice must leave the composer usable: no overlay remains, the publish button can
    // be pressed again, and no send request has gone out.
    EXPECT_FALSE(waiting());
    EXPECT_TRUE(composer->publishItem()->isEnabled());
    EXPECT_EQ(sentCount(0x6103), 0u);

    // Back on the tree, the parent ticked again makes the class whole: one id.
    driver.back();
    ASSERT_EQ(driver.topController(), page);
    tapTreeRow("家长0");
    EXPECT_EQ(buttonTitle(), "确认(3000)");
    driver.tap(page->contactsFooterView()->selectedConfirmButton());
    auto whole = std::dynamic_pointer_cast<MISSendNotificationEditViewController>(driver.topController());
    ASSERT_NE(whole, nullptr);
    // With the last parent ticked the class is whole, so its id replaces the 3,000 members and
    // children, and the same publish step now goes through without an alert.
    EXPECT_EQ(whole->receiverIDs(), R"({"classIds":[501],"members":[],"childrens":[],"groupIds":[]})");
    whole->contentCell()->contentTextView()->setText("明天放假");
    driver.tap(Driver::byText("发布"));
    EXPECT_FALSE(driver.topAlert());
    EXPECT_EQ(sentCount(0x6103), 1u);
}

// ---- Empty states and the segment switch ------------------------------------------------------------------

TEST_F(NoticeHomePageTest, WithoutRecipientsSegmentZeroSaysSoAndWithoutRecordsSegmentOneDoes) {
    // Cleared before the page opens, so the build ends with the prompt attached instead of the
    // tree. The test stays offline and stores nothing, which leaves the records empty as well.
    MISMasterNoticeHandler::handler()->masterSchools.clear();
    open();
    EXPECT_TRUE(page->isNoContacts());
    EXPECT_EQ(page->noContactsPromptView()->superview(), page->view());
    EXPECT_EQ(page->contactsView()->superview(), nullptr);
    EXPECT_FALSE(page->noContactsPromptView()->isHidden());
    EXPECT_NE(driver.query(Driver::byText(Page::kNoContactsText)), nullptr);
    EXPECT_EQ(driver.query(Driver::byText(Page::kNoRecordsText)), nullptr);

    showRecords();
    EXPECT_TRUE(page->isNoNoticeMessage());
    // Each segment has an empty state of its own. Both texts are queried on both segments because
    // a prompt left visible under the other would show two messages at once.
    EXPECT_TRUE(page->noContactsPromptView()->isHidden());
    EXPECT_TRUE(page->table()->isHidden());
    EXPECT_NE(driver.query(Driver::byText(Page::kNoRecordsText)), nullptr);
    EXPECT_EQ(driver.query(Driver::byText(Page::kNoContactsText)), nullptr);
}

TEST_F(NoticeHomePageTest, ItemsArrivingAfterAnEmptyListShowTheListAndNotTheEmptyState) {
    online();
    open();
    reply(0x6110, 0, sentListBody(1, {}));
    showRecords();
    EXPECT_FALSE(page->noNoticeMessagespromptView()->isHidden());
    EXPECT_TRUE(page->table()->isHidden());
    // A refresh that starts while the list is empty (as a pull would) answers with items.
    page->refresh();
    reply(0x6110, 0, sentListBody(1, items(1, 3)));
    EXPECT_TRUE(page->noNoticeMessagespromptView()->isHidden());
    EXPECT_FALSE(page->table()->isHidden());
    EXPECT_EQ(shownIds(), "3 2 1");
}

TEST_F(NoticeHomePageTest, TheSegmentSwitchShowsOneAreaAtATime) {
    // Two records are loaded, so the second segment has a table to show and the prompt has to stay
    // hidden.
    openOnlineWithRecords(2);
    EXPECT_FALSE(page->contactsView()->isHidden());
    EXPECT_TRUE(page->table()->isHidden());
    showRecords();
    EXPECT_TRUE(page->contactsView()->isHidden());
    EXPECT_FALSE(page->table()->isHidden());
    EXPECT_TRUE(page->noNoticeMessagespromptView()->isHidden());
    driver.selectSegment(page->segmentControl(), 0);
    EXPECT_FALSE(page->contactsView()->isHidden());
    EXPECT_TRUE(page->table()->isHidden());
}

struct EventCase {
    const char* name;
    int8_t controllerType;
    // The events expected when switching to the records and then back to the tree. The notice page
    // sends none on the way to its records, so its first list is empty.
    std::vector<std::string> toRecords, toTree;
};
void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }

class NoticeHomeEventTest : public NoticeHomePageTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(NoticeHomeEventTest, EachSwitchSendsTheEventOfTheSegmentNowSelected) {
    const auto& c = GetParam();
    // Marks the introduction as seen, so the evaluation page opens without the view that covers
    // the whole window.
    platform::UserDefaults::standardUserDefaults()->setBool(Page::kBriefShownKey, true);
    open(c.controllerType);
    // Taken after the page is open, so that events sent while opening do not count. It is taken
    // anew before the switch back, which keeps the two directions apart.
    size_t mark = platform::sdk::Analytics::events().size();
    showRecords();
    EXPECT_EQ(eventsSince(mark), c.toRecords);
    mark = platform::sdk::Analytics::events().size();
    driver.selectSegment(page->segmentControl(), 0);
    EXPECT_EQ(eventsSince(mark), c.toTree);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, NoticeHomeEventTest,
    ::testing::Values(EventCase{"Notice", 2, {}, {"event_send_notify"}},
                      EventCase{"Homework", 3, {"event_homework_sended"}, {"event_send_homework"}},
                      EventCase{"Evaluation", 4, {"event_performance_sended"}, {"event_send_performance"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Paging -----------------------------------------------------------------------------------------------

struct PagingCase {
    const char* name;
    // A full page is ten items. The number that comes decides about the footer: nine or none end
    // the list, ten may be followed by more.
    int refreshed;             // items of the refresh answer
    int loadedMore;            // items of the load-more answer; -1 for none asked
    bool footer;
};
void PrintTo(const PagingCase& c, std::ostream* os) { *os << c.name; }

class NoticeHomePagingTest : public NoticeHomePageTest, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(NoticeHomePagingTest, LoadMoreStaysOnOnlyWhileFullPagesCome) {
    const auto& c = GetParam();
    online();
    open();
    // The first answer ends at id 200: nine items are 192 to 200, and none gives the empty range
    // 201 to 200.
    reply(0x6110, 0, sentListBody(1, items(201 - c.refreshed, 200)));
    showRecords();
    if (c.loadedMore >= 0) {
        page->loadMore();
        ASSERT_EQ(sentCount(0x6109), 2u);
        // The older items end at id 100, far below the first answer, so no id comes twice and the
        // sizes add up: 10 and 9 give 19 messages.
        reply(0x6110, 0, sentListBody(2, items(101 - c.loadedMore, 100)));
        EXPECT_FALSE(page->isLoadingMore());
        EXPECT_EQ(page->sendedNoticeMessages().size(), size_t(c.refreshed + c.loadedMore));
    }
    EXPECT_FALSE(page->isRefreshing());
    EXPECT_EQ(footerShown(), c.footer);
}

// RefreshLeavesNine and RefreshLeavesTen stand on the two sides of the limit for a refresh, and
// the two load-more cases do the same for the older items.
INSTANTIATE_TEST_SUITE_P(Answers, NoticeHomePagingTest,
                         ::testing::Values(PagingCase{"RefreshLeavesNine", 9, -1, false},
                                           PagingCase{"RefreshLeavesTen", 10, -1, true},
                                           PagingCase{"RefreshLeavesNone", 0, -1, false},
                                           PagingCase{"LoadMoreOfNine", 10, 9, false},
                                           PagingCase{"LoadMoreOfTen", 10, 10, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NoticeHomePageTest, ALaterRefreshWithAFullPageBringsLoadMoreBack) {
    // Three items are less than a full page, so the footer is off before the pull. The pull brings
    // ids 4 to 15, twelve items, and the footer has to return.
    openOnlineWithRecords(3);
    EXPECT_FALSE(footerShown());
    showRecords();
    driver.pullToRefresh(page->table());
    reply(0x6110, 0, sentListBody(1, items(4, 15)));
    EXPECT_TRUE(footerShown());
}

TEST_F(NoticeHomePageTest, APullShowsTheWaitOverlayUntilTheAnswerAndTheRowsFollowTheModel) {
    openOnlineWithRecords(3);
    showRecords();
    EXPECT_EQ(shownIds(), "3 2 1");
    driver.pullToRefresh(page->table());
    EXPECT_TRUE(waiting());
    EXPECT_TRUE(page->isRefreshing());
    reply(0x6110, 0, sentListBody(1, items(4, 5)));
    EXPECT_FALSE(waiting());
    EXPECT_FALSE(page->isRefreshing());
    // The answer held 5 and 4 alone; the rows loaded before stay below them.
    EXPECT_EQ(shownIds(), "5 4 3 2 1");
}

// ---- Failures and a busy model ----------------------------------------------------------------------------

TEST_F(NoticeHomePageTest, AFailedRefreshEndsTheOverlayAndTheSpinnerAndKeepsTheRows) {
    openOnlineWithRecords(3);
    showRecords();
    driver.pullToRefresh(page->table());
    ASSERT_TRUE(waiting());
    reply(0x6110, 1, sessiontest::errorText("服务器忙"));
    EXPECT_FALSE(waiting());
    EXPECT_FALSE(page->isRefreshing());
    EXPECT_EQ(shownIds(), "3 2 1");
    // The next pull is taken.
    driver.pullToRefresh(page->table());
    // One request from opening, one from the failed pull, and this one. A model still busy with
    // the failure would not send the third, and the count would stay at 2.
    EXPECT_EQ(sentCount(0x6109), 3u);
}

TEST_F(NoticeHomePageTest, AFailedLoadMoreEndsItAndAnotherCanStart) {
    // Ten records make a full page, which is what allows a load-more at all.
    openOnlineWithRecords(10);
    showRecords();
    page->loadMore();
    ASSERT_TRUE(page->isLoadingMore());
    reply(0x6110, 1, sessiontest::errorText("服务器忙"));
    EXPECT_FALSE(page->isLoadingMore());
    EXPECT_EQ(shownIds(), "10 9 8 7 6 5 4 3 2 1");
    page->loadMore();
    EXPECT_EQ(sentCount(0x6109), 3u);
}

TEST_F(NoticeHomePageTest, APullWhoseReplyIsLostWithTheConnectionEndsAndTheNextPullAsksAgain) {
    openOnlineWithRecords(3);
    showRecords();
    driver.pullToRefresh(page->table());
    ASSERT_TRUE(waiting());
    ASSERT_EQ(sentCount(0x6109), 2u);

    server->closeConnections();
    // No reply is given here: the loss of the connection has to end the wait by itself.
    ASSERT_TRUE(runUntil([&] { return !waiting(); }));
    driver.settle();
    EXPECT_FALSE(page->isRefreshing());
    EXPECT_EQ(shownIds(), "3 2 1");

    driver.advance(MISMessageHandler::kReconnectDelay);
    // Waits for the second accepted connection, because a pull made before the session is
    // connected again would not reach the server.
    ASSERT_TRUE(runUntil([&] { return server->connectionsAccepted() == 2 && session->isConnected(); }));
    driver.pullToRefresh(page->table());
    EXPECT_TRUE(waiting());
    ASSERT_EQ(sentCount(0x6109), 3u);
    reply(0x6110, 0, sentListBody(1, items(4, 5)));
    EXPECT_FALSE(waiting());
    EXPECT_EQ(shownIds(), "5 4 3 2 1");
}

// The first load of the records while connected: the load footer's spinner shows.
TEST_F(NoticeHomePageTest, AFirstLoadLostWithTheConnectionShowsTheStoredRecordsSaysSoAndAsksAgainAtTheNextSignIn) {
    // Stored before the page opens; these two are what the page falls back on when its first load
    // is lost.
    storeSent(1, 1);
    storeSent(2, 1);
    online();
    open();
    showRecords();
    ASSERT_EQ(sentCount(0x6109), 1u);
    // Expects the spinner and nothing else: an overlay at the same time would add a second sign to
    // the list.
    ASSERT_EQ(testsupport::busySigns(*window), std::vector<std::string>{"spinner"});

    server->closeConnections();
    ASSERT_TRUE(runUntil([&] { return testsupport::busySigns(*window).empty(); }));
    driver.settle();
    EXPECT_EQ(testsupport::toastTexts(*page->view()), std::vector<std::string>{"加载失败"});
    EXPECT_EQ(shownIds(), "2 1");
    EXPECT_FALSE(footerShown());

    // Once the session has signed in on the new connection, the page asks again.
    driver.advance(MISMessageHandler::kReconnectDelay);
    ASSERT_TRUE(runUntil([&] { return server->connectionsAccepted() == 2 && session->isConnected(); }));
    // The new connection alone asks for nothing. The request goes out with the sign-in
    // notification, which the test posts itself in the next step.
    EXPECT_EQ(sentCount(0x6109), 1u);
    platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifyLoginSucess);
    EXPECT_EQ(sentCount(0x6109), 2u);
    reply(0x6110, 0, sentListBody(1, items(3, 4)));
    // The server's 4 and 3 are joined with the stored 2 and 1 in one list, newest first.
    EXPECT_EQ(shownIds(), "4 3 2 1");
    EXPECT_TRUE(testsupport::busySigns(*window).empty());
    // Asked again once only.
    platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifyLoginSucess);
    EXPECT_EQ(sentCount(0x6109), 2u);
}

// 通知记录 with nothing stored, whose first load the server refuses or whose connection
// closes before its answer: once a toast is gone, the records table stays, to be pulled,
// and says 加载失败 on itself, not 暂无数据; the records that the next load brings show in
// its place.
struct FirstLoadFailure {
    const char* name;
    // The load's connection closes; otherwise the server refuses it.
    bool lost;
};
void PrintTo(const FirstLoadFailure& c, std::ostream* os) { *os << c.name; }
class NoticeRecordsFirstLoadTest : public NoticeHomePageTest, public ::testing::WithParamInterface<FirstLoadFailure> {
protected:
    // The views on screen that show the text, as a person sees them.
    size_t showing(const char* text) { return driver.all(Driver::byText(text)).size(); }
};

TEST_P(NoticeRecordsFirstLoadTest, TheTableSaysTheLoadFailedAndAPullBringsTheRecords) {
    const FirstLoadFailure& c = GetParam();
    online();
    open();
    showRecords();
    ASSERT_EQ(sentCount(0x6109), 1u);
    // The two failures arrive differently: a lost connection is noticed with some delay and must
    // be waited for, while the refusal is an ordinary reply with a non-zero code.
    if (c.lost) {
        server->closeConnections();
        ASSERT_TRUE(runUntil([&] { return testsupport::busySigns(*window).empty(); }));
    } else {
        reply(0x6110, 1, sessiontest::errorText("服务器忙"));
    }
    // The toast goes, and the session connects again after a loss.
    driver.advance(2);
    // In the refused case the connection was never closed, so this holds at once; in the lost case
    // it waits for the reconnect, without which the pull below could not be answered.
    ASSERT_TRUE(runUntil([&] { return session->isConnected() && server->openConnections() == 1; }));
    driver.settle();
    EXPECT_TRUE(testsupport::toastTexts(*page->view()).empty());
    EXPECT_TRUE(page->isRecordsLoadFailed());
    EXPECT_FALSE(page->table()->isHidden()) << "the table stays, to be pulled";
    // Exactly one view may show the failure text: two would mean that it is drawn in two places,
    // none that the table looks empty for no reason.
    EXPECT_EQ(showing(Page::kLoadFailedText), 1u) << driver.snapshot();
    EXPECT_EQ(showing(Page::kNoRecordsText), 0u) << driver.snapshot();

    driver.pullToRefresh(page->table());
    // The second request in both cases: the failed first load and this pull.
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x6109) == 2; }));
    reply(0x6110, 0, sentListBody(1, items(1, 2)));
    driver.settle();
    EXPECT_FALSE(page->isRecordsLoadFailed());
    EXPECT_EQ(shownIds(), "2 1");
    EXPECT_EQ(showing(Page::kLoadFailedText), 0u) << driver.snapshot();
    EXPECT_EQ(showing(Page::kNoRecordsText), 0u) << driver.snapshot();
}

INSTANTIATE_TEST_SUITE_P(Failures, NoticeRecordsFirstLoadTest,
                         ::testing::Values(FirstLoadFailure{"Refused", false}, FirstLoadFailure{"Lost", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NoticeHomePageTest, AFirstLoadALiveConnectionNeverAnswersEndsInItsTimeAndThePullAsksAgain) {
    storeSent(1, 1);
    online();
    open();
    showRecords();
    ASSERT_EQ(sentCount(0x6109), 1u);
    // Passes time up to one step before the limit for an answer. The connection must still be open
    // and the spinner still turning, which shows that the load does not give up early.
    ASSERT_TRUE(testsupport::passTimeConnected(*server, MISRequestWait::kAnswerTimeout - 1));
    driver.settle();
    EXPECT_EQ(testsupport::busySigns(*window), std::vector<std::string>{"spinner"}) << "not before its time";
    // The silent server's connection ends, and the load with it.
    EXPECT_FALSE(testsupport::passTimeConnected(*server, 1));
    // Waits for the session's retry timer as well as for the spinner to go. Time is advanced by
    // hand below, so a timer created after that step would miss it and the session would not
    // reconnect.
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return testsupport::busySigns(*window).empty() && session->tryTimer() != nullptr;
    }));
    EXPECT_EQ(testsupport::toastTexts(*page->view()), std::vector<std::string>{"加载失败"});
    EXPECT_EQ(shownIds(), "1");

    driver.advance(2); // the toast goes, the session connects again
    ASSERT_TRUE(runUntil([&] { return session->isConnected() && server->openConnections() == 1; }));
    driver.pullToRefresh(page->table());
    EXPECT_EQ(sentCount(0x6109), 2u);
    reply(0x6110, 0, sentListBody(1, items(2, 3)));
    EXPECT_EQ(shownIds(), "3 2 1");
    EXPECT_TRUE(testsupport::busySigns(*window).empty());
}

TEST_F(NoticeHomePageTest, ALoadMoreWhoseReplyIsLostEndsSoTheNextScrollAsksAgain) {
    openOnlineWithRecords(10);
    showRecords();
    page->loadMore();
    ASSERT_TRUE(page->isLoadingMore());
    ASSERT_EQ(sentCount(0x6109), 2u);

    server->closeConnections();
    ASSERT_TRUE(runUntil([&] { return !page->isLoadingMore(); }));
    // The rows loaded before the loss stay, and the request that follows the reconnect is the
    // third: refresh, lost load-more, new load-more.
    EXPECT_EQ(shownIds(), "10 9 8 7 6 5 4 3 2 1");

    driver.advance(MISMessageHandler::kReconnectDelay);
    ASSERT_TRUE(runUntil([&] { return server->connectionsAccepted() == 2 && session->isConnected(); }));
    page->loadMore();
    EXPECT_EQ(sentCount(0x6109), 3u);
}

TEST_F(NoticeHomePageTest, APullDuringTheOfflineLoadMoreEndsAtOnce) {
    // Fifteen stored items make one full page, 15 to 6, and a rest of five. No connection is
    // opened, so the load-more is answered from the store.
    for (int64_t id = 1; id <= 15; ++id) storeSent(id, 1);
    open();
    showRecords();
    ASSERT_EQ(shownIds(), "15 14 13 12 11 10 9 8 7 6");
    page->loadMore();
    // Offline, the older items come after a set delay, and the model counts as busy until then.
    // The pull falls into this gap: it must end its spinner at once and must not disturb the
    // load-more that is under way.
    ASSERT_TRUE(page->model()->isOperating());
    driver.pullToRefresh(page->table());
    EXPECT_FALSE(page->isRefreshing());
    EXPECT_FALSE(waiting());
    driver.advance(MISNHEModel::kLoadMoreDelay);
    EXPECT_FALSE(page->isLoadingMore());
    EXPECT_EQ(shownIds(), "15 14 13 12 11 10 9 8 7 6 5 4 3 2 1");
    EXPECT_FALSE(footerShown()) << "five older items end the list";
}

TEST_F(NoticeHomePageTest, ALoadMoreWhileTheModelIsBusyEndsAtOnce) {
    online();
    open();
    // The first refresh is left unanswered on purpose, which keeps the model busy. The load-more
    // then has to end without a second request, or the footer would go on spinning with no answer
    // to come.
    ASSERT_TRUE(page->model()->isOperating()) << "the first refresh is out";
    page->loadMore();
    EXPECT_FALSE(page->isLoadingMore());
    EXPECT_EQ(sentCount(0x6109), 1u);
}

// ---- Deleting ---------------------------------------------------------------------------------------------

TEST_F(NoticeHomePageTest, CancellingTheDeleteQuestionKeepsTheRowAndSendsNothing) {
    openOnlineWithRecords(3);
    showRecords();
    // Row 1 is the middle of "3 2 1", so its id is 2. The middle row makes a mix-up of row and id
    // visible at either end.
    driver.swipeToDelete(page->table(), NSIndexPath::indexPathForRow(1, 0));
    auto alert = driver.topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "");
    EXPECT_EQ(alert->message(), "是否删除选定的消息？");
    EXPECT_EQ(page->deleteMessageId(), 2);
    driver.pickButton("取消");
    EXPECT_EQ(shownIds(), "3 2 1");
    EXPECT_TRUE(deletions().empty());
}

TEST_F(NoticeHomePageTest, ConfirmingDeletesExactlyThatItemAndTheRowGoesWithTheServersAnswer) {
    openOnlineWithRecords(3);
    showRecords();
    driver.swipeToDelete(page->table(), NSIndexPath::indexPathForRow(1, 0));
    driver.pickButton("确认");
    // One request with one sent id and no received ids: the neighbours 3 and 1 must not be in it.
    EXPECT_EQ(deletions(), (std::vector<Deletion>{{kMe, {2}, {}}}));
    EXPECT_EQ(shownIds(), "3 2 1") << "not before the server's answer";
    reply(0x6114, 0, deletionBody({{2, 0}}, {}));
    EXPECT_EQ(shownIds(), "3 1");
}

TEST_F(NoticeHomePageTest, AFailedDeleteLeavesTheRow) {
    openOnlineWithRecords(3);
    showRecords();
    driver.swipeToDelete(page->table(), NSIndexPath::indexPathForRow(0, 0));
    driver.pickButton("确认");
    reply(0x6114, 1, sessiontest::errorText("删除失败"));
    EXPECT_EQ(shownIds(), "3 2 1");
}

TEST_F(NoticeHomePageTest, DeletingTheLastRowShowsTheEmptyState) {
    // With a single record, the deletion takes the list from one row to none, and the page has to
    // change from the table to the prompt on its own.
    openOnlineWithRecords(1);
    showRecords();
    driver.swipeToDelete(page->table(), NSIndexPath::indexPathForRow(0, 0));
    driver.pickButton("确认");
    reply(0x6114, 0, deletionBody({{1, 0}}, {}));
    EXPECT_TRUE(page->isNoNoticeMessage());
    EXPECT_FALSE(page->noNoticeMessagespromptView()->isHidden());
}

TEST_F(NoticeHomePageTest, TheTreeCannotBeEdited) {
    open();
    // The page answers this question for the tree and for the records table, so the table passed
    // in decides. The tree has to get false, or a swipe on a recipient would offer a deletion.
    EXPECT_EQ(page->canEditRowAtIndexPath(*page->contactsTable(), NSIndexPath::indexPathForRow(0, 0)), false);
}

// ---- Rows and the detail ------------------------------------------------------------------------------------

TEST_F(NoticeHomePageTest, ARecordRowShowsItsItemAndATapOpensItsDetailOfTheSentItem) {
    auto stored = MISNoticeSendedMessage::create();
    // The numbers 7, 2, 3 and 4 all differ, so a detail that received the content type as its
    // homework type, for example, would fail below. Type 2 is the kind of the page that open(3)
    // makes.
    stored->sendMessageID = 7;
    stored->type = 2;
    stored->homeworkType = 3;
    stored->sender = kMe;
    stored->receiverName = "三班";
    stored->createtime = timeOf(7);
    stored->contentType = 4;
    stored->content = "ok";
    // The test stays offline, so the row comes from the database; the record has to be stored
    // before the page reads it.
    store->insertIntoMasterMessageWithMessage(stored);
    open(3);
    showRecords();
    auto cell = std::dynamic_pointer_cast<MISSendNotificationRecordCell>(
        page->table()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->titleLabel()->text(), "三班");
    EXPECT_EQ(cell->subTitleLabel()->text(), "ok");
    EXPECT_EQ(page->heightForRowAtIndexPath(*page->table(), NSIndexPath::indexPathForRow(0, 0)), 60.0);

    driver.tapRow(page->table(), NSIndexPath::indexPathForRow(0, 0));
    auto detail = std::dynamic_pointer_cast<MISSendNotificationDetailViewController>(driver.topController());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->modelType(), 2);
    EXPECT_EQ(detail->operateType(), 1);
    EXPECT_EQ(detail->homeworkType(), 3);
    EXPECT_EQ(detail->contentType(), 4);
    EXPECT_EQ(detail->noticeId(), 7);
    EXPECT_TRUE(detail->hidesBottomBarWhenPushed());

    driver.back();
    EXPECT_EQ(driver.topController(), page);
    EXPECT_EQ(shownIds(), "7") << "coming back changes nothing";
}

} // namespace
} // namespace noticehomepagetest
