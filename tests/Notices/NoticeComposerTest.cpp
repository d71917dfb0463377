// The composer page: its rows for each kind and for a forward, the receivers row, the
// subject title, the comment and body limits (whole characters only), the templates,
// the scheduled-send row and its sheet, the pictures (files, limit, failures, deletion)
// and the voice, and the content type they make.
#include "Notices/ComposerFixture.h"
#include "support/GlobalQueueHold.h"
#include "support/PipeWatch.h"

#include "Media/ImagePicker/MISImagePickerAlbumsController.h"
#include "Media/ImagePicker/MISImagePickerBottomBar.h"
#include "Media/ImagePicker/MISImagePickerController.h"
#include "Media/ImagePicker/MISImagePickerThumbCell.h"
#include "Media/ImagePicker/MISImagePickerThumbController.h"
#include "Notices/MISDatePickerSheet.h"
#include "Notices/MISSendNotificationEvaluateCell.h"
#include "Notices/MISSendNotificationRecordActionView.h"
#include "Notices/MISSendNotificationSubjectsPicker.h"
#include "Pickers/MISContactCheckCell.h"
#include "Pickers/MISContactsMultiSelectedViewController.h"
#include "Pickers/MISSelectedUsersFooterView.h"
#include "Pickers/RecipientTreeSources.h"
#include "Shell/MISNavigationViewController.h"

#include "Platform/Paths.h"
#include "Platform/media/PhotoLibrary.h"
#include "Platform/ui/Keyboard.h"
#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UICollectionView.h"
#include "Platform/ui/UIDatePicker.h"
#include "Platform/ui/UINavigationItem.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UIWindow.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <set>
#include <sys/stat.h>
#include <thread>

using namespace composertest;
using namespace platform::ui;

namespace {

// The tests open the composer on a kind of item, work it through taps, typing or direct calls, and
// then compare what the page holds with what its rows show. ComposerFixture supplies the page, the
// navigation controller and the driver, while NoticeComposerTest adds the longer walks through the
// receivers picker and the photo album. Picture and tree work finishes away from the calling line,
// so those tests wait with runUntil before they read results. Kinds are 1 for a notice, 2 for
// homework and 4 for an evaluation. These constants name the row tags that the expected row lists
// are written in.
constexpr int64_t kSender = Page::kSenderTag, kComment = Page::kTitleTag, kBody = Page::kContentTag,
                  kHide = Page::kHidePrexTag, kSchedule = Page::kTimeToSendTag, kTime = Page::kTimeToSendDescTag,
                  kAddVoice = Page::kAddVoiceTag, kVoice = Page::kVoiceContentTag, kGrid = Page::kGirdImageTag,
                  kTemplates = Page::kEvaluateTag;

class NoticeComposerTest : public ComposerFixture {
protected:
    // "修改联系人" as the receivers row opens it; for a forward, once its tree is built.
    std::shared_ptr<MISContactsMultiSelectedViewController> openPicker() {
        driver.tap(page->senderCell()->senderLabel());
        // The cast gives null when some other screen is on top, and that null is returned, so
        // callers assert on the picker before using it.
        auto picker = std::dynamic_pointer_cast<MISContactsMultiSelectedViewController>(nav->topViewController());
        // A forward's tree is built on another queue, so its picker first appears with no items.
        // The result of the wait is not tested here: a tree that never comes shows up as wrong
        // rows in the caller.
        if (picker && page->isForword) runUntil([&] { return !picker->items().empty(); });
        driver.settle();
        return picker;
    }
    // Reads the titles from the table's cells and not from the selection behind them, so the
    // comparison covers what a person would see, in row order.
    static std::vector<std::string> pickerRows(const std::shared_ptr<MISContactsMultiSelectedViewController>& picker) {
        std::vector<std::string> titles;
        auto table = picker->table();
        for (int64_t r = 0; r < table->numberOfRowsInSection(0); ++r) {
            auto cell = std::dynamic_pointer_cast<MISContactCheckCell>(
                table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(r, 0)));
            // A row without a cell, or with a cell of another class, becomes "?". The list keeps
            // its length, and a failed comparison points at the row concerned.
            titles.push_back(cell ? cell->titleLabel()->text() : "?");
        }
        return titles;
    }
    void tapPickerRow(const std::shared_ptr<MISContactsMultiSelectedViewController>& picker, const std::string& title) {
        // The row is looked up afresh on each call because opening a class moves the rows below
        // it: once "一班" is open, its pupils stand between it and "二班".
        const int64_t row = recipienttree::rowOf(*picker->selection(), title);
        // A fatal assertion returns from this helper alone. The calling test goes on, so its later
        // expectations fail as well when a title is not in the tree.
        ASSERT_GE(row, 0) << title;
        driver.tapRow(picker->table(), NSIndexPath::indexPathForRow(row, 0));
    }
    static std::string pickerButton(const std::shared_ptr<MISContactsMultiSelectedViewController>& picker) {
        // A button without a title reads as empty text, which differs from the "确认" expected when
        // nothing is chosen.
        return picker->contactsFooterView()->selectedConfirmButton()->titleForState(UIControlStateNormal).value_or("");
    }
    static std::string pickerNames(const std::shared_ptr<MISContactsMultiSelectedViewController>& picker) {
        return picker->contactsFooterView()->selectedUsersLabel()->text();
    }

    // Pictures picked as a person does: the add tile, "手机相册", the camera roll's grid,
    // the pictures at these places ticked, the confirm button; waits for the grid.
    void pickFromAlbum(const std::vector<int64_t>& items) {
        // Taken before the picker opens, because pictures may already be held. The wait at the end
        // looks for growth past this number, not for a non-empty list.
        const size_t before = page->processedSelectedImagePaths().size();
        driver.tap(Driver::byImage("MISNotification.bundle/MISNoticeImageAddBtn"));
        driver.pickButton("手机相册");
        std::shared_ptr<MISImagePickerThumbController> grid;
        ASSERT_TRUE(runUntil([&] {
            // The presented controller may still be null or the stack may hold one screen only.
            // The grid is the second screen, above the albums, so the wait goes on until two are
            // there.
            auto stack = std::dynamic_pointer_cast<UINavigationController>(nav->presentedViewController());
            if (stack && stack->viewControllers().size() == 2)
                grid = std::dynamic_pointer_cast<MISImagePickerThumbController>(stack->viewControllers()[1]);
            return grid != nullptr;
        }));
        driver.advance(0.01);
        for (int64_t item : items) {
            auto cell = std::dynamic_pointer_cast<MISImagePickerThumbCell>(
                grid->collectionView()->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(item, 0)));
            // An item without a cell stops the walk here, before the null pointer is used.
            ASSERT_NE(cell, nullptr);
            driver.tap(cell->checkedButton());
        }
        driver.tap(grid->footerView()->confirmButton());
        // The three conditions belong together. The picker closes before the pictures are
        // prepared, and the first prepared picture does not mean the last one is done, so the wait
        // also needs the list to have grown and the waiting state to be over.
        ASSERT_TRUE(runUntil([&] {
            return nav->presentedViewController() == nullptr && page->processedSelectedImagePaths().size() > before &&
                   !waiting();
        }));
        driver.settle();
    }
    // The pictures the grid shows, one delete button each.
    size_t gridPictures() { return driver.all(Driver::byImage("MISNotification.bundle/MISNoticeImageDelBtn")).size(); }
};

// ---- Rows -------------------------------------------------------------------------------------------------------

struct RowsCase {
    // Becomes the end of the test's name, where GoogleTest accepts letters, digits and
    // underscores, so it must hold no spaces or Chinese text.
    const char* name;
    int64_t kind;
    // The expected tags from top to bottom. Their order matters, since the test compares whole
    // lists.
    std::vector<int64_t> rows;
    const char* title; // "" for the subject title view
};
// GoogleTest finds this overload by the argument's type and prints the case by its name, where it
// would otherwise print the raw bytes of the struct.
void PrintTo(const RowsCase& c, std::ostream* os) { *os << c.name; }

class ComposerRowsTest : public ComposerFixture, public ::testing::WithParamInterface<RowsCase> {};

TEST_P(ComposerRowsTest, ANewPageHasTheRowsAndTitleOfItsKind) {
    open(GetParam().kind);
    // The two readings of the rows are compared with the same list, so they must agree with each
    // other as well as with the case.
    EXPECT_EQ(tags(), GetParam().rows);
    EXPECT_EQ(shownTags(), GetParam().rows);
    // Homework expects an empty title here because its heading is the label inside
    // navigationTitleView, which the subject picker can change.
    EXPECT_EQ(page->title(), GetParam().title);
    EXPECT_EQ(page->publishItem()->title(), "发布");
    EXPECT_EQ(page->table()->separatorStyle(), UITableViewCellSeparatorStyle::None);
    EXPECT_EQ(page->senderCell()->senderLabel()->text(), kReceiverNames);
    EXPECT_EQ(page->senderCell()->senderCountLabel()->text(), "3人");
    // A page nobody has touched stays at 0. Later tests show the other values: 1 with neither
    // voice nor pictures after a change, 2 with pictures, 3 with a voice, 4 with both.
    EXPECT_EQ(page->contentType, 0);
}

// An evaluation has neither the schedule nor the voice and picture rows. It takes a short comment
// and a template in place of a body.
INSTANTIATE_TEST_SUITE_P(Kinds, ComposerRowsTest,
                         ::testing::Values(RowsCase{"Notice", 1, {kSender, kBody, kHide, kSchedule, kAddVoice, kGrid}, "写通知"},
                                           RowsCase{"Homework", 2, {kSender, kBody, kHide, kSchedule, kAddVoice, kGrid}, ""},
                                           RowsCase{"Evaluation", 4, {kSender, kComment, kTemplates}, "写评价"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NoticeComposerTest, TheHomeworkPageShowsAsAPersonSeesIt) {
    open(2);
    const std::string shown = driver.snapshot();
    // Each fragment carries the kind of view as well as its text, so "发布" on a label would not
    // satisfy the line that expects a button.
    for (const char* line : {"label \"布置语文作业\"", "image \"MISNotification.bundle/MISSelectHomeworkDownArrow\"",
                             "button \"发布\"", "label \"发送给:\"", "label \"三年级二班\"", "label \"3人\"",
                             "label \"还可以输入200字\"", "label \"0/200\"", "label \"是否隐藏前缀\"", "label \"定时发送\"",
                             "label \"添加语音\"", "label \"添加照片\""})
        EXPECT_NE(shown.find(line), std::string::npos) << line << " is not in\n" << shown;
    // The time row is there only while the schedule switch is on, and a new page starts with it
    // off.
    EXPECT_EQ(shown.find("发送时间:"), std::string::npos) << shown;
}

TEST_F(NoticeComposerTest, AnEvaluationsCommentRowAsksForAtMostFiftyCharacters) {
    open(4);
    EXPECT_EQ(page->titleCell()->titleLabel()->text(), "评语:");
    EXPECT_EQ(comment()->placeholder(), "评语不多于50个字");
    // -1 stands for no template chosen. A chosen one gives its index, counted from 0, so 0 could
    // not serve as the empty value.
    EXPECT_EQ(page->evaPictureType(), -1);
    EXPECT_EQ(page->courseType(), 0);
}

TEST_F(NoticeComposerTest, HomeworkStartsOnChineseInTheTitleViewAndTheSubjectPickerChangesIt) {
    open(2);
    ASSERT_TRUE(page->navigationTitleView());
    EXPECT_EQ(page->navigationItem()->titleView(), page->navigationTitleView());
    EXPECT_EQ(page->navtitleLabel()->text(), "布置语文作业");
    // The subject code is not a place in subjectArr: the list has ten entries, while physics has
    // the code 12. Title and code have to be changed together.
    EXPECT_EQ(page->courseType(), 3);
    EXPECT_EQ(page->navigationTitleView()->bounds().height(), 44);
    const double before = page->navigationTitleView()->bounds().width();
    // The title view takes its width from its label plus 30 points, so a longer or shorter subject
    // title changes the size of the area that can be tapped.
    EXPECT_EQ(before, page->navtitleLabel()->bounds().width() + 30);
    ASSERT_EQ(page->subjectArr().size(), 10u);
    // The last entry is also the title shown for a forwarded homework whose subject code is not
    // known.
    EXPECT_EQ(page->subjectArr().back(), "布置其他作业");

    driver.tap(page->navigationTitleView());
    auto picker = driver.get<MISSendNotificationSubjectsPicker>(Driver::byKind<MISSendNotificationSubjectsPicker>());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->subjectArr(), page->subjectArr());
    driver.tap(Driver::byText("布置物理作业"));
    EXPECT_EQ(page->navtitleLabel()->text(), "布置物理作业");
    EXPECT_EQ(page->courseType(), 12);
    // Choosing a subject must not take the tappable title view out of the navigation bar. Without
    // it there would be no way to open the picker a second time.
    EXPECT_EQ(page->navigationItem()->titleView(), page->navigationTitleView());
}

TEST_F(NoticeComposerTest, TheReceiversCountIsInGroupsForAnAdministratorAndInPeopleOtherwise) {
    // Set before open(), so the identity is in place when the page fills its receivers row. The
    // number stays 3 and only the unit changes, from 人 to 组.
    identity(true);
    open(1);
    EXPECT_EQ(page->senderCell()->senderCountLabel()->text(), "3组");
}

// ---- Forward ----------------------------------------------------------------------------------------------------

TEST_F(NoticeComposerTest, AForwardedHomeworkShowsItsTextVoiceAndPicturesLockedAndNoReceivers) {
    openForward(2, forwardedItem(2, 12));
    // The voice row stands where a new page has the add-voice row. The item brings its own voice,
    // so there is nothing to add.
    EXPECT_EQ(tags(), (std::vector<int64_t>{kSender, kBody, kHide, kSchedule, kVoice, kGrid}));
    EXPECT_EQ(page->navtitleLabel()->text(), "布置物理作业");
    EXPECT_EQ(page->courseType(), 12);
    // A forwarded homework starts with no receivers, so names and count are both blank. A
    // forwarded evaluation differs and shows the names from its item.
    EXPECT_EQ(page->senderCell()->senderLabel()->text(), "");
    EXPECT_EQ(page->senderCell()->senderCountLabel()->text(), "");
    EXPECT_EQ(body()->text(), "背诵第三课");
    // The hint is made invisible through its alpha here, while the typing tests look at isHidden.
    // Code that shows the hint again has to mind both properties.
    EXPECT_EQ(page->contentCell()->remarkLabel()->alpha(), 0);
    EXPECT_FALSE(page->hidePrexCell()->rightSwitch()->isOn());
    EXPECT_FALSE(page->timeToSendCell()->rightSwitch()->isOn());

    auto voice = page->voiceContentCell();
    EXPECT_EQ(voice->voiceLength(), 9);
    // For a forward the path is the address of the voice on the server, not a file in the media
    // cache.
    EXPECT_EQ(voice->filePath(), "http://files/voice/a1.amr");
    EXPECT_TRUE(voice->deleteBtn()->isHidden());

    auto grid = page->girdImageCell();
    EXPECT_TRUE(grid->isForword());
    EXPECT_EQ(grid->thumbImageURLs().size(), 3u);
    EXPECT_EQ(grid->imageURLs(), forwardedItem(2, 12)->imgUrls);
    // selectedImagePaths likewise holds the server addresses as they came, so code that reads this
    // list must not take its entries for local files in a forward.
    EXPECT_EQ(page->selectedImagePaths(), forwardedItem(2, 12)->imgUrls);
    // No add tile, no delete buttons.
    EXPECT_TRUE(driver.all(Driver::byImage("MISNotification.bundle/MISNoticeImageAddBtn")).empty());
    EXPECT_TRUE(driver.all(Driver::byImage("MISNotification.bundle/MISNoticeImageDelBtn")).empty());
    EXPECT_EQ(page->contentType, 4);
}

TEST_F(NoticeComposerTest, AForwardedHomeworkOfNoKnownSubjectShowsOtherAndKeepsItsCode) {
    // 77 matches no subject. The title falls back to the last entry of the list, but courseType
    // keeps 77, so the code is not rewritten to that of the entry shown. The second half shows the
    // same for 0.
    openForward(2, forwardedItem(2, 77));
    EXPECT_EQ(page->navtitleLabel()->text(), "布置其他作业");
    EXPECT_EQ(page->courseType(), 77);
    openForward(2, forwardedItem(2, 0));
    EXPECT_EQ(page->navtitleLabel()->text(), "布置其他作业");
    EXPECT_EQ(page->courseType(), 0);
}

TEST_F(NoticeComposerTest, AForwardCannotTakeNewPicturesOrVoice) {
    openForward(2, forwardedItem(2, 3));
    // Called directly because a forward shows no add tile to tap. The refusal must therefore sit
    // in addImage itself and not rest on the tile being hidden.
    page->addImage();
    EXPECT_TRUE(showsOverlay("转发不能编辑"));
    EXPECT_FALSE(driver.topSheet());
    page->addVoice();
    // The panel's absence is what shows that addVoice was turned down. The three pictures of the
    // item must still be there afterwards.
    EXPECT_TRUE(driver.all(Driver::byKind<MISSendNotificationRecordActionView>()).empty());
    EXPECT_EQ(page->selectedImagePaths().size(), 3u);
}

TEST_F(NoticeComposerTest, AForwardedEvaluationShowsItsCommentItsReceiversAndItsTemplate) {
    auto item = MISNHEDModel::create();
    item->type = 4;
    item->content = "上课认真";
    item->receivers = "王小明";
    // For an evaluation jobType carries the template's index, so 0 here ticks the first template
    // and does not mean that none was chosen.
    item->jobType = 0;
    openForward(4, item);
    EXPECT_EQ(tags(), (std::vector<int64_t>{kSender, kComment, kTemplates}));
    EXPECT_EQ(comment()->text(), "上课认真");
    EXPECT_EQ(comment()->placeholder(), "评语不多于50个字");
    EXPECT_EQ(page->senderCell()->senderLabel()->text(), "王小明");
    // The item brings its receivers as text without a number, so the count label stays blank even
    // though a name is shown.
    EXPECT_EQ(page->senderCell()->senderCountLabel()->text(), "");
    EXPECT_EQ(page->evaluateCell()->currentIndex(), 0);
    EXPECT_TRUE(page->evaluateCell()->isMarkTicked(0));
}

// A forwarded item of any length: the page takes what it can send, the start of the
// text on a whole character, and the counter reads within its limit.
struct LongForwardCase {
    const char* name;
    int64_t kind;        // 1 notice, 2 homework, 4 evaluation
    std::string content; // the forwarded item's text
    std::string kept;    // what the body or the comment shows
};
void PrintTo(const LongForwardCase& c, std::ostream* os) { *os << c.name; }

class LongForwardTest : public ComposerFixture, public ::testing::WithParamInterface<LongForwardCase> {};

TEST_P(LongForwardTest, AForwardTakesTheStartOfItsTextWithinTheLimit) {
    const auto& c = GetParam();
    auto item = forwardedItem(static_cast<int32_t>(c.kind));
    item->content = c.content;
    openForward(c.kind, item);
    const bool evaluation = c.kind == 4;
    const std::string shown = evaluation ? comment()->text() : body()->text();
    EXPECT_EQ(shown, c.kept);
    // Compares the leading bytes of the original with the shown text. This rules out a result of
    // the right length that was taken from elsewhere or had characters removed from its middle.
    EXPECT_EQ(c.content.compare(0, shown.size(), shown), 0); // its start
    // Both limits count UTF-16 units, not bytes or characters. "通知" is two units, so 100 repeats
    // fill a body of 200 and 25 fill a comment of 50.
    EXPECT_LE(Utils::utf16Length(shown), evaluation ? 50u : 200u);
    if (!evaluation) {
        // The counter follows the text that was kept: with an emoji across the limit 199 units
        // remain, and it reads "199/200".
        EXPECT_EQ(page->contentCell()->coutLabel()->text(), std::to_string(Utils::utf16Length(c.kept)) + "/200");
        EXPECT_EQ(page->contentCell()->remarkLabel()->alpha(), 0);
    }
    // The item is shared through its pointer with the page it came from. The cut has to work on
    // the composer's own text, or the detail page would lose the rest.
    EXPECT_EQ(item->content, c.content); // the detail page's item keeps its text
}

// "通知" takes 6 bytes in UTF-8, so 8388608 / 6 gives 1398101 repeats, just under 8 MB of text made
// of whole characters.
const std::string kEightMB = repeat("通知", (8u << 20) / 6);
// An emoji takes two units, so after 199 letters it would end at 201 and is left out. A flag is
// two code points of two units each: after 198 letters its first half would still fit in 200, yet
// the flag goes as a whole and 198 remain.
INSTANTIATE_TEST_SUITE_P(
    Lengths, LongForwardTest,
    ::testing::Values(LongForwardCase{"NoticeOfEightMB", 1, kEightMB, repeat("通知", 100)},
                      LongForwardCase{"NoticeOf201Letters", 1, repeat("b", 201), repeat("b", 200)},
                      LongForwardCase{"NoticeOf200Letters", 1, repeat("b", 200), repeat("b", 200)},
                      LongForwardCase{"NoticeWithAnEmojiAcrossTheLimit", 1, repeat("a", 199) + "😀" + repeat("a", 50),
                                      repeat("a", 199)},
                      LongForwardCase{"NoticeWithAFlagAcrossTheLimit", 1, repeat("a", 198) + "🇨🇳" + repeat("a", 50),
                                      repeat("a", 198)},
                      LongForwardCase{"HomeworkOfEightMB", 2, kEightMB, repeat("通知", 100)},
                      LongForwardCase{"EvaluationOfEightMB", 4, kEightMB, repeat("通知", 25)},
                      LongForwardCase{"EvaluationWithAnEmojiAcrossTheLimit", 4, repeat("a", 49) + "😀" + repeat("a", 9),
                                      repeat("a", 49)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NoticeComposerTest, AForwardedEvaluationShowsOneLineOfItsLongReceivers) {
    auto item = forwardedItem(4);
    item->content = "上课认真";
    // Four units repeated 20000 times make 80000, far more than a label can show on one line.
    item->receivers = repeat("王小明、", 20000);
    openForward(4, item);
    const std::string shown = page->senderCell()->senderLabel()->text();
    EXPECT_EQ(shown, Utils::shownText(item->receivers, Utils::kShownLineLength));
    // The label may pass the line length by no more than the mark that shows the text was cut.
    EXPECT_LE(Utils::utf16Length(shown), Utils::kShownLineLength + Utils::kShownTextCutMark.size());
}

// ---- Receivers --------------------------------------------------------------------------------------------------

TEST_F(NoticeComposerTest, TheReceiversRowOpensTheTreePickerAndItsChoiceComesBack) {
    open(1);
    // Records each call of the page's completion, so the comparison at the end proves both what
    // was passed on and that it happened once.
    std::vector<std::pair<size_t, uint64_t>> told;
    page->SelectedUserCompletion = [&](const Page::ItemList& items, uint64_t kind) { told.emplace_back(items.size(), kind); };
    driver.tap(page->senderCell()->senderLabel());
    auto picker = std::dynamic_pointer_cast<MISContactsMultiSelectedViewController>(nav->topViewController());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->modelType(), 1);
    EXPECT_FALSE(picker->isForword);
    ASSERT_TRUE(picker->selectedBlock);
    ASSERT_TRUE(picker->ReSelectedUserCompletion);
    // The picker's two callbacks are called by hand in the order used when it closes on a choice:
    // the first gives the page its receivers, the second makes the page tell its own listener.
    picker->selectedBlock(R"({"members":[8]})", "教师组", 7, 1);
    picker->ReSelectedUserCompletion({}, {}, 1);
    EXPECT_EQ(page->receiverIDs(), R"({"members":[8]})");
    EXPECT_EQ(page->selectedUsersCount(), 7);
    EXPECT_EQ(page->memberType, 1u);
    EXPECT_EQ(page->senderCell()->senderLabel()->text(), "教师组");
    EXPECT_EQ(page->senderCell()->senderCountLabel()->text(), "7人");
    EXPECT_EQ(told, (std::vector<std::pair<size_t, uint64_t>>{{0, 1}}));
}

// A forward's "修改联系人" builds the notice handler's tree for the forwarded kind, with
// nothing chosen.
struct ForwardTreeCase {
    const char* name;
    int64_t kind;
    std::vector<std::string> rows;
};
void PrintTo(const ForwardTreeCase& c, std::ostream* os) { *os << c.name; }

// Built on NoticeComposerTest rather than on the plain fixture, because the test needs openPicker
// and the functions that read the picker.
class ComposerForwardTreeTest : public NoticeComposerTest, public ::testing::WithParamInterface<ForwardTreeCase> {};

TEST_P(ComposerForwardTreeTest, AForwardsReceiversRowOpensAFreshTreeOfItsKind) {
    openForward(GetParam().kind, forwardedItem(static_cast<int32_t>(GetParam().kind)));
    // The school groups must be on the page before the row is tapped, since the tree is built from
    // them when the picker opens.
    page->schools = std::vector{recipienttree::sunnySchool()};
    auto picker = openPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(pickerRows(picker), GetParam().rows);
    // The button shows a number only when something is chosen, as in "确认(2)", so the bare word
    // confirms an empty selection.
    EXPECT_EQ(pickerButton(picker), "确认");
    EXPECT_EQ(pickerNames(picker), "");
}

// Only a notice can go to teachers, so its tree starts with the teacher groups. Homework and
// evaluations list the classes alone.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ComposerForwardTreeTest,
    ::testing::Values(ForwardTreeCase{"Notice", 1, {"教师组(全选)", "语文组", "数学组", "班级(全选)", "一班", "二班"}},
                      ForwardTreeCase{"Homework", 2, {"班级(全选)", "一班", "二班"}},
                      ForwardTreeCase{"Evaluation", 4, {"班级(全选)", "一班", "二班"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The receivers chosen for a forward come back when "修改联系人" is opened again: the
// rows as they were left, the names and the count, which a further pick adds to.
TEST_F(NoticeComposerTest, AForwardsReceiversRowReopensOnTheFirstPickWithItsCount) {
    openForward(1, forwardedItem(1));
    page->schools = std::vector{recipienttree::sunnySchool()};
    auto picker = openPicker();
    ASSERT_NE(picker, nullptr);
    // Tapping a class opens it and does not choose it: the receivers row later names the two
    // pupils and counts 2.
    tapPickerRow(picker, "一班");
    tapPickerRow(picker, "张丽");
    tapPickerRow(picker, "刘强");
    driver.tap(picker->contactsFooterView()->selectedConfirmButton());
    ASSERT_EQ(nav->topViewController(), page);
    EXPECT_EQ(page->senderCell()->senderLabel()->text(), "张丽,刘强");
    EXPECT_EQ(page->senderCell()->senderCountLabel()->text(), "2人");

    auto again = openPicker();
    ASSERT_NE(again, nullptr);
    // "一班" is still open, with its third pupil listed but not chosen, while "二班" is still closed.
    // The open state is kept along with the choice.
    EXPECT_EQ(pickerRows(again),
              (std::vector<std::string>{"教师组(全选)", "语文组", "数学组", "班级(全选)", "一班", "张丽", "刘强", "陈静", "二班"}));
    EXPECT_EQ(pickerButton(again), "确认(2)");
    EXPECT_EQ(pickerNames(again), "张丽,刘强");
    tapPickerRow(again, "二班");
    tapPickerRow(again, "王磊");
    EXPECT_EQ(pickerButton(again), "确认(3)");
    // Going back without the confirm button also hands over the choice, so the third pupil reaches
    // the page.
    driver.back();
    ASSERT_EQ(nav->topViewController(), page);
    EXPECT_EQ(page->senderCell()->senderLabel()->text(), "张丽,刘强,王磊");
    EXPECT_EQ(page->senderCell()->senderCountLabel()->text(), "3人");
    // Each pupil adds one entry to members and one to childrens, in the order picked, so the two
    // lists stay the same length. classIds is empty because no class was chosen as a whole.
    EXPECT_EQ(page->receiverIDs(),
              R"({"classIds":[],"members":[20001,20002,20004],"childrens":[3001,3002,3005],"groupIds":[]})");
}

TEST_F(NoticeComposerTest, AForwardsTreeLeftByDragBackWhileBuildingIsBuiltAgainOnTheNextOpening) {
    // The drag-back belongs to the app's navigation container.
    nav = MISNavigationViewController::initWithRootViewController(root);
    show(nav);
    openForward(1, forwardedItem(1));
    page->schools = std::vector{recipienttree::sunnySchool()};
    {
        // Keeps the global queue busy so that the tree cannot be finished while the picker is
        // open. The hold ends with this block, and the work it kept back may run after the picker
        // has gone.
        testsupport::GlobalQueueHold building;
        // The tap must wait until the hold is really in place, or the tree could be built first
        // and the test would miss the case it is about.
        ASSERT_TRUE(runUntil([&] { return building.holding(); }));
        driver.tap(page->senderCell()->senderLabel());
        auto picker = std::dynamic_pointer_cast<MISContactsMultiSelectedViewController>(nav->topViewController());
        ASSERT_TRUE(picker);
        EXPECT_TRUE(picker->items().empty());
        driver.dragBack(200);
        ASSERT_EQ(nav->topViewController(), page);
    }
    // Nothing was handed back: no receivers, and the school groups stay to build from.
    EXPECT_EQ(page->selectedUsersCount(), 0);
    // schools can hold one of several types. It must still hold the group list, because the next
    // opening builds its tree from that.
    EXPECT_TRUE(std::holds_alternative<MISRecipientTreeSelection::SchoolGroupList>(page->schools));

    driver.tap(page->senderCell()->senderLabel());
    auto again = std::dynamic_pointer_cast<MISContactsMultiSelectedViewController>(nav->topViewController());
    ASSERT_TRUE(again);
    ASSERT_TRUE(runUntil([&] { return !again->items().empty(); }));
    EXPECT_EQ(recipienttree::rowTitles(*again->selection()),
              (std::vector<std::string>{"教师组(全选)", "语文组", "数学组", "班级(全选)", "一班", "二班"}));
}

// ---- Comment ----------------------------------------------------------------------------------------------------

struct CutCase {
    const char* name;
    std::string pasted;
    std::string kept;
};
void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class CommentCutTest : public ComposerFixture, public ::testing::WithParamInterface<CutCase> {};

TEST_P(CommentCutTest, ACommentPastFiftyUnitsKeepsWholeCharacters) {
    open(4);
    driver.paste(comment(), GetParam().pasted);
    EXPECT_EQ(comment()->text(), GetParam().kept);
    EXPECT_LE(Utils::utf16Length(comment()->text()), 50u);
}

const std::string k49 = repeat("a", 49);
// A flag or a toned thumb takes four units, so after 49 letters either would end at 53 and is
// dropped whole. After 48 letters a plain emoji ends exactly at 50 and stays, and only the "c"
// behind it goes.
INSTANTIATE_TEST_SUITE_P(
    Comments, CommentCutTest,
    ::testing::Values(CutCase{"FiftyOneLetters", repeat("b", 51), repeat("b", 50)},
                      CutCase{"EmojiAt49", k49 + "😀", k49},
                      CutCase{"FlagAt49", k49 + "🇨🇳", k49},
                      CutCase{"TonedThumbAt49", k49 + "👍🏽", k49},
                      CutCase{"EmojiAt48", repeat("a", 48) + "😀c", repeat("a", 48) + "😀"},
                      CutCase{"FiftyExactly", repeat("z", 50), repeat("z", 50)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NoticeComposerTest, TypingFiftyOneLettersLeavesFiftyAndKeepsTheCaretAtTheEnd) {
    open(4);
    driver.type(comment(), repeat("x", 51));
    EXPECT_EQ(comment()->text(), repeat("x", 50));
    // Cutting the text must leave the caret behind the last kept letter, or the next key would go
    // in at another place.
    EXPECT_EQ(comment()->selectedRange().location, 50u);
    EXPECT_TRUE(page->isEdited());
}

TEST_F(NoticeComposerTest, ACommentBeingComposedInSimplifiedChineseIsNotCutUntilItIsConfirmed) {
    platform::ui::UITextInputMode::setPrimaryLanguage("zh-Hans");
    open(4);
    driver.type(comment(), repeat("好", 48));
    driver.compose(comment(), "zuoyezuoye");
    // 48 characters and 10 letters of pinyin make 58 units. The text may pass the limit while it
    // is composed, since cutting it then would break the input under way.
    EXPECT_EQ(Utils::utf16Length(comment()->text()), 58u);
    // The confirmed text replaces the pinyin and makes 52 units, so the cut comes now and leaves
    // the first two of the four new characters.
    driver.commit(comment(), "作业作业");
    EXPECT_EQ(comment()->text(), repeat("好", 48) + "作业");
}

TEST_F(NoticeComposerTest, WhileTheCommentIsEditedTheReceiversRowIsCovered) {
    open(4);
    driver.tap(comment());
    ASSERT_TRUE(page->senderCover());
    EXPECT_EQ(page->senderCover()->superview(), page->view());
    // The cover has exactly the size of the receivers row and lies in the page's own view. It must
    // go again when editing ends, or the row could not be tapped.
    EXPECT_EQ(page->senderCover()->frame().size, page->senderCell()->bounds().size);
    EXPECT_EQ(page->table()->contentOffset().y, 0);
    page->view()->endEditing(true);
    EXPECT_FALSE(page->senderCover());
}

// ---- Templates ----------------------------------------------------------------------------------------------

TEST_F(NoticeComposerTest, TheChosenTemplateTappedAgainEmptiesTheComment) {
    open(4);
    auto templates = page->evaluateCell();
    templates->templateTapped(2);
    EXPECT_EQ(comment()->text(), templates->titles()[2]);
    EXPECT_EQ(page->evaPictureType(), 2);
    // The text so far came from a template and not from typing, so another template may replace
    // it.
    templates->templateTapped(5);
    EXPECT_EQ(comment()->text(), templates->titles()[5]);
    // A second tap on the chosen template takes the choice back. Both the text and the index have
    // to be reset, or the page would keep a template whose words are gone.
    templates->templateTapped(5);
    EXPECT_EQ(comment()->text(), "");
    EXPECT_EQ(page->evaPictureType(), -1);
}

TEST_F(NoticeComposerTest, AfterTypingAnotherTemplateKeepsTheTextAndAnEmptiedFieldTakesOne) {
    open(4);
    auto templates = page->evaluateCell();
    driver.type(comment(), "很好");
    templates->templateTapped(1);
    EXPECT_EQ(comment()->text(), "很好");
    // The template's index changes although the typed text stays. The two are independent once the
    // person has written something.
    EXPECT_EQ(page->evaPictureType(), 1);
    EXPECT_TRUE(page->isEdited());
    driver.clear(comment());
    templates->templateTapped(3);
    EXPECT_EQ(comment()->text(), templates->titles()[3]);
    // Text put in by a template does not count as edited, which is why the next template can
    // replace it.
    EXPECT_FALSE(page->isEdited());
    templates->templateTapped(4);
    EXPECT_EQ(comment()->text(), templates->titles()[4]);
}

// ---- Body ---------------------------------------------------------------------------------------------------------

TEST_F(NoticeComposerTest, ABodyOf201LettersIsCutTo200) {
    open(1);
    driver.paste(body(), repeat("a", 201));
    EXPECT_EQ(body()->text(), repeat("a", 200));
    EXPECT_EQ(page->contentCell()->coutLabel()->text(), "200/200");
    EXPECT_TRUE(page->contentCell()->remarkLabel()->isHidden());
}

TEST_F(NoticeComposerTest, EmojiDoNotCountTowardTheLimitButShowInTheCounter) {
    open(1);
    driver.paste(body(), repeat("a", 190) + repeat("😀", 6));
    // 190 letters and 6 emoji of two units make 202. The limit is measured without the emoji, 190,
    // so nothing is cut, while the counter measures the whole text and may read more than 200.
    EXPECT_EQ(Utils::utf16Length(body()->text()), 202u);
    EXPECT_EQ(page->contentCell()->coutLabel()->text(), "202/200");
}

TEST_F(NoticeComposerTest, ABodyPastTheLimitWithoutItsEmojiLosesThemAll) {
    open(1);
    driver.paste(body(), "😀" + repeat("b", 201));
    // Without its emoji the text still has 201 letters, so it is over the limit. The kept text is
    // then cut from the letters alone, which is why the leading emoji goes too.
    EXPECT_EQ(body()->text(), repeat("b", 200));
}

TEST_F(NoticeComposerTest, ABodyOfOnlyEmojiLeavesTheHint) {
    open(1);
    driver.type(body(), "😀😀");
    // The hint goes by the text without its emoji, which is empty here, whereas the counter
    // already shows 4 for the two emoji.
    EXPECT_FALSE(page->contentCell()->remarkLabel()->isHidden());
    EXPECT_EQ(page->contentCell()->coutLabel()->text(), "4/200");
    driver.type(body(), "好");
    EXPECT_TRUE(page->contentCell()->remarkLabel()->isHidden());
}

TEST_F(NoticeComposerTest, WhileABodyIsComposedNeitherTextNorCounterChange) {
    open(2);
    driver.type(body(), "ab");
    driver.compose(body(), "zuo");
    // The counter stays at the two confirmed letters while "zuo" is being composed, and moves to 3
    // once one character has taken its place.
    EXPECT_EQ(page->contentCell()->coutLabel()->text(), "2/200");
    driver.commit(body(), "作");
    EXPECT_EQ(page->contentCell()->coutLabel()->text(), "3/200");
}

TEST_F(NoticeComposerTest, EditingTheBodyMovesTheTableUpAndBack) {
    open(1);
    driver.tap(body());
    // The body moves the table by 60 points, unlike the comment field, which leaves it at 0.
    // Ending the edit has to undo this offset.
    EXPECT_EQ(page->table()->contentOffset().y, 60);
    page->view()->endEditing(true);
    EXPECT_EQ(page->table()->contentOffset().y, 0);
}

// ---- Scheduled sending -------------------------------------------------------------------------------------------

TEST_F(NoticeComposerTest, TheScheduleSwitchShowsTheTimeRowBelowItAndOnAgainKeepsTheTime) {
    open(1);
    auto toggle = page->timeToSendCell()->rightSwitch();
    driver.toggle(toggle);
    EXPECT_EQ(shownTags(), (std::vector<int64_t>{kSender, kBody, kHide, kSchedule, kTime, kAddVoice, kGrid}));
    const platform::Date later = platform::Date::dateWithTimeIntervalSinceNow(3600);
    // Set on the cell itself. The row is taken off and put back below, so the time survives only
    // if the page keeps this cell or its date.
    page->timeToSendDescCell()->setDate(later);
    driver.toggle(toggle);
    EXPECT_EQ(shownTags(), (std::vector<int64_t>{kSender, kBody, kHide, kSchedule, kAddVoice, kGrid}));
    driver.toggle(toggle);
    EXPECT_EQ(tags()[4], kTime);
    EXPECT_EQ(page->timeToSendDescCell()->date(), later);
}

TEST_F(NoticeComposerTest, TheDateSheetRunsFromNowTo8736HoursAheadAndStartsAtALaterHeldTime) {
    open(1);
    driver.toggle(page->timeToSendCell()->rightSwitch());
    // Read before the tap because the sheet's bounds are compared with it exactly. This holds only
    // while the platform's clock stands still in between.
    const double now = platform::Clock::now();
    // With the schedule switch on, index 4 is the time row. With it off, the same index is the
    // add-voice row.
    driver.tapRow(page->table(), NSIndexPath::indexPathForRow(4, 0));
    auto sheet = driver.get<MISDatePickerSheet>(Driver::byKind<MISDatePickerSheet>());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->picker()->datePickerMode(), UIDatePickerMode::DateAndTime);
    EXPECT_EQ(sheet->minDate(), platform::Date{now});
    // 8736 hours are 364 days, added in seconds to the moment the sheet was opened.
    EXPECT_EQ(sheet->maxDate(), platform::Date{now + 8736 * 3600.0});
    const platform::Date chosen{now + 7200};
    driver.pickDate(sheet->picker(), chosen);
    sheet->confirm();
    driver.settle();
    EXPECT_EQ(page->timeToSendDescCell()->date(), chosen);

    driver.tapRow(page->table(), NSIndexPath::indexPathForRow(4, 0));
    auto again = driver.get<MISDatePickerSheet>(Driver::byKind<MISDatePickerSheet>());
    ASSERT_TRUE(again);
    // The held time lies two hours ahead, inside the sheet's range, so the sheet starts there and
    // not at the present.
    EXPECT_EQ(again->date(), chosen);
    again->cancel();
    driver.settle();

    // A held time that has passed does not start the sheet.
    platform::Clock::advance(3 * 3600);
    // Three hours have gone by and the held time was two hours ahead, so it now lies an hour in
    // the past, before the sheet's new earliest date.
    driver.tapRow(page->table(), NSIndexPath::indexPathForRow(4, 0));
    auto third = driver.get<MISDatePickerSheet>(Driver::byKind<MISDatePickerSheet>());
    ASSERT_TRUE(third);
    EXPECT_NE(third->date(), chosen);
    EXPECT_EQ(third->minDate(), platform::Date{platform::Clock::now()});
}

// ---- Pictures ----------------------------------------------------------------------------------------------------

TEST_F(NoticeComposerTest, PicturesPickedAtOneInstantGetAFileEachHoldingJPEG) {
    open(1);
    addPictures({picture(40), picture(41), picture(42)});
    const auto& paths = page->selectedImagePaths();
    ASSERT_EQ(paths.size(), 3u);
    // Pictures taken in at the same instant could end up with one name if it came from the time
    // alone. A set of three paths shows that no picture wrote over another.
    EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()).size(), 3u);
    for (const auto& path : paths) {
        // The names end in ".webp", but the bytes on disk are JPEG, which starts with FF D8. Code
        // that reads these files must go by their content and not by the extension.
        EXPECT_EQ(path.substr(path.size() - 5), ".webp");
        const std::string bytes = fileBytes(path);
        ASSERT_GE(bytes.size(), 2u) << path;
        EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0xFF);
        EXPECT_EQ(static_cast<uint8_t>(bytes[1]), 0xD8);
    }
    EXPECT_EQ(page->processedSelectedImagePaths(), paths);
    EXPECT_EQ(page->processedImageSuffixs(), (std::vector<std::string>{"webp", "webp", "webp"}));
    ASSERT_EQ(page->processedImageDatas().size(), 3u);
    for (const auto& webp : page->processedImageDatas()) {
        // The data kept in memory is real WebP: "RIFF" at byte 0, a length of four bytes, then
        // "WEBP" at byte 8. It differs from the JPEG in the file at the same index.
        EXPECT_EQ(webp.substr(0, 4), "RIFF");
        EXPECT_EQ(webp.substr(8, 4), "WEBP");
    }
    EXPECT_EQ(page->girdImageCell()->thumbImageURLs(), paths);
    EXPECT_EQ(page->girdImageCell()->imageURLs(), paths);
    EXPECT_EQ(page->contentType, 2);
}

TEST_F(NoticeComposerTest, TheGridShowsThePicturesPickedNotTheirPlaceholders) {
    open(1);
    // The two sizes are mirror images of each other, so a swapped pair of tiles would be noticed.
    addPictures({picture(40, 30), picture(30, 40)});
    std::vector<std::shared_ptr<UIImageView>> tiles;
    for (const auto& v : page->girdImageCell()->contentView()->subviews())
        if (auto tile = std::dynamic_pointer_cast<UIImageView>(v)) tiles.push_back(tile);
    ASSERT_EQ(tiles.size(), 2u);
    // The files are the app's own: their loads are read from the disk, never held.
    ASSERT_TRUE(runUntil([&] {
        // A tile that has no image yet, or still has the placeholder, keeps the wait going,
        // because the files are loaded after the grid is laid out.
        return std::all_of(tiles.begin(), tiles.end(), [](const auto& t) {
            return t->image() && t->image()->name() != "MISNotification.bundle/Thumb_Placeholder";
        });
    }));
    EXPECT_EQ(tiles[0]->image()->size(), (CGSize{40, 30}));
    EXPECT_EQ(tiles[1]->image()->size(), (CGSize{30, 40}));
}

TEST_F(NoticeComposerTest, APictureThatCannotBePreparedLeavesEveryListAndDeletionGoesByPath) {
    open(1);
    // A bitmap of no size cannot be encoded. It stands between two good pictures, so a list that
    // failed to drop it would be out of step with the others from index 1 on.
    auto empty = UIImage::imageWithBitmap(0, 0, {});
    addPictures({picture(40), empty, picture(42)});
    ASSERT_EQ(page->selectedImagePaths().size(), 2u);
    EXPECT_EQ(page->processedSelectedImagePaths(), page->selectedImagePaths());
    EXPECT_EQ(page->girdImageCell()->thumbImageURLs().size(), 2u);
    // Only the two pictures are left in the media cache.
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(page->selectedImagePaths()[0]).parent_path()))
        if (e.path().extension() == ".webp") ++files;
    EXPECT_EQ(files, 2u);

    // A copy, since the deletion below changes the list that holds the path.
    const std::string first = page->selectedImagePaths()[0];
    // One deletion has to take the picture out of the paths, the data, the suffixes and the grid
    // together, as these lists are matched by index.
    page->deleteImageAtIndex(1);
    EXPECT_EQ(page->selectedImagePaths(), (std::vector<std::string>{first}));
    EXPECT_EQ(page->processedSelectedImagePaths(), (std::vector<std::string>{first}));
    EXPECT_EQ(page->processedImageDatas().size(), 1u);
    EXPECT_EQ(page->processedImageSuffixs().size(), 1u);
    EXPECT_EQ(page->girdImageCell()->thumbImageURLs(), (std::vector<std::string>{first}));
    page->deleteImageAtIndex(5); // no such picture: nothing
    EXPECT_EQ(page->selectedImagePaths().size(), 1u);
}

// The pictures are read back from the media cache as the app's own media: a pipe left at
// a picture's name does not hold the main thread, a link there to a picture elsewhere is
// not followed (nothing from outside goes out with the notice), and a folder is no
// picture. Each leaves the lists, and what stands at its name stays as it is.
TEST_F(NoticeComposerTest, APictureReadBackFromALinkAPipeOrAFolderIsLeftOut) {
    namespace fs = std::filesystem;
    open(1);
    const std::string outside = testsupport::AppFixture::root() + "-outside";
    fs::create_directories(outside);
    // These bytes are kept to compare at the end, so that writing through the link would be
    // noticed as well as reading through it.
    const std::string photo = *UIImageJPEGRepresentation(picture(50), 1.0);
    std::ofstream(outside + "/photo.jpg", std::ios::binary) << photo;
    const std::string cache = platform::paths::documents() + "/Cache";
    // The four files, once written on the global queue, before the main loop reads them.
    auto written = [&] {
        std::vector<std::string> files;
        // The cache folder may not exist yet. With an error code the iterator is simply at its
        // end, where the plain form would throw.
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(cache, ec))
            if (e.path().extension() == ".webp" && fileBytes(e.path().string()).substr(0, 2) == "\xFF\xD8")
                files.push_back(e.path().string());
        // Directory order is not defined, so sorting fixes which file becomes the pipe, the link
        // and the folder.
        std::sort(files.begin(), files.end());
        return files;
    };
    // The pictures are handed in without running the main loop. Writing goes on in the background,
    // while the page cannot yet read the files back, and this gap lets the test swap them.
    page->processAfterAddedImages({picture(40), picture(41), picture(42), picture(43)});
    ASSERT_TRUE(waiting());
    std::vector<std::string> files;
    // Sleeps without turning the main loop, for about 20 seconds at most. Running the loop here
    // would let the page read the files before they are exchanged.
    for (int i = 0; i < 2000 && (files = written()).size() < 4; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(files.size(), 4u);
    for (const auto& file : {files[0], files[1], files[2]}) fs::remove(file);
    // Opening a pipe for reading waits until somebody opens it for writing. Nobody does here, so a
    // plain open on the main thread would never return.
    ASSERT_EQ(::mkfifo(files[0].c_str(), 0600), 0);
    // The link leads to a valid JPEG, so only the fact that it is a link can be the reason for
    // leaving it out.
    fs::create_symlink(outside + "/photo.jpg", files[1]);
    fs::create_directory(files[2]);
    {
        testsupport::PipeWatch watch(testsupport::AppFixture::root(), "preparing the pictures");
        ASSERT_TRUE(runUntil([&] { return !waiting(); }));
    }
    EXPECT_EQ(page->selectedImagePaths(), (std::vector<std::string>{files[3]}));
    EXPECT_EQ(page->processedSelectedImagePaths(), (std::vector<std::string>{files[3]}));
    EXPECT_EQ(page->processedImageDatas().size(), 1u);
    // symlink_status looks at the entry itself and does not open it, so the check cannot hang on
    // the pipe.
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(files[0])));
    EXPECT_TRUE(fs::is_symlink(files[1]));
    EXPECT_TRUE(fs::is_directory(files[2]));
    EXPECT_EQ(fileBytes(outside + "/photo.jpg"), photo);
    // The folder lies beside the app's root and not inside it, so the test removes it itself.
    fs::remove_all(outside);
}

TEST_F(NoticeComposerTest, WithoutACameraTheSheetOffersOnlyTheAlbums) {
    MISImagePickerController::setCameraAvailable(false);
    open(1);
    page->addImage();
    auto sheet = driver.topSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), "添加图片");
    std::vector<std::string> buttons;
    for (int64_t i = 0; i < sheet->numberOfButtons(); ++i) buttons.push_back(sheet->buttonTitleAtIndex(i));
    EXPECT_EQ(buttons, (std::vector<std::string>{"手机相册", "取消"}));
    EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->cancelButtonIndex()), "取消");

    MISImagePickerController::setCameraAvailable(true);
    // The first sheet has to be closed before the second is asked for. The same page now offers
    // the camera, so its availability is read when the sheet is built and not when the page opens.
    driver.pickButton("取消");
    page->addImage();
    buttons.clear();
    for (int64_t i = 0; i < driver.topSheet()->numberOfButtons(); ++i)
        buttons.push_back(driver.topSheet()->buttonTitleAtIndex(i));
    EXPECT_EQ(buttons, (std::vector<std::string>{"拍照", "手机相册", "取消"}));
}

TEST_F(NoticeComposerTest, WithFourPicturesHeldTheAlbumsAllowFiveMore) {
    auto library = platform::media::PhotoLibrary::shared();
    library->setAuthorizationStatus(3);
    const auto album = library->addAlbum("相机胶卷", 2, 209);
    library->addPhoto(album, testsupport::redPNG(40, 30), 100);
    open(1);
    addPictures({picture(40), picture(41), picture(42), picture(43)});
    ASSERT_EQ(page->selectedImagePaths().size(), 4u);
    driver.tap(Driver::byImage("MISNotification.bundle/MISNoticeImageAddBtn"));
    driver.pickButton("手机相册");
    // Presented over the whole navigation stack.
    ASSERT_TRUE(runUntil([&] { return nav->presentedViewController() != nullptr; }));
    driver.settle();
    auto stack = std::dynamic_pointer_cast<UINavigationController>(nav->presentedViewController());
    ASSERT_TRUE(stack);
    auto albums = std::dynamic_pointer_cast<MISImagePickerAlbumsController>(stack->viewControllers().front());
    ASSERT_TRUE(albums);
    // A notice takes nine pictures in all: with four held, the album picker is told 9 - 4 = 5.
    EXPECT_EQ(albums->maxImageCount, 5);
}

// A second pick adds its pictures to those prepared before, each prepared once.
TEST_F(NoticeComposerTest, ASecondPickOfPicturesAddsOnlyItsOwnToTheGrid) {
    auto library = platform::media::PhotoLibrary::shared();
    library->setAuthorizationStatus(3);
    const auto album = library->addAlbum("相机胶卷", 2, 209);
    for (int height : {10, 20, 40}) library->addPhoto(album, testsupport::redPNG(40, height), height);
    open(1);
    pickFromAlbum({0, 1});
    ASSERT_EQ(gridPictures(), 2u);
    // Copies, not references: the page's lists grow with the second pick, and these must keep the
    // state after the first.
    const auto first = page->processedSelectedImagePaths();
    const auto firstData = page->processedImageDatas();

    pickFromAlbum({2});
    EXPECT_EQ(gridPictures(), 3u);
    const auto& paths = page->processedSelectedImagePaths();
    ASSERT_EQ(paths.size(), 3u);
    // The same paths in the same places show that the earlier pictures were not prepared again
    // into new files. The data at 0 and 1 is compared for the same reason.
    EXPECT_EQ(std::vector<std::string>(paths.begin(), paths.begin() + 2), first);
    EXPECT_EQ(page->selectedImagePaths(), paths);
    ASSERT_EQ(page->processedImageDatas().size(), 3u);
    EXPECT_EQ(page->processedImageDatas()[0], firstData[0]);
    EXPECT_EQ(page->processedImageDatas()[1], firstData[1]);
    EXPECT_EQ(page->processedImageSuffixs().size(), 3u);
    EXPECT_EQ(page->girdImageCell()->thumbImageURLs(), paths);
}

// ---- Voice --------------------------------------------------------------------------------------------------------

TEST_F(NoticeComposerTest, ARecordedVoiceTakesTheAddRowsPlaceAndItsDeletionBringsItBack) {
    open(2);
    // "#!AMR\n" is the opening of an AMR file. The bytes after it let the test see that the whole
    // file reaches the model, not just its header.
    const std::string amr = "#!AMR\n" + std::string(32, '\x3c');
    const std::string path = cacheFile("1700000000.amr", amr);
    page->insertVoiceContentWithFilePath(path, 12);
    EXPECT_EQ(tags(), (std::vector<int64_t>{kSender, kBody, kHide, kSchedule, kVoice, kGrid}));
    EXPECT_EQ(shownTags()[4], kVoice);
    EXPECT_EQ(page->contentType, 3);
    ASSERT_TRUE(page->toModel);
    EXPECT_EQ(std::string(page->toModel->voice.begin(), page->toModel->voice.end()), amr);
    EXPECT_EQ(page->toModel->voiceSuffix, "amr");
    EXPECT_EQ(page->toModel->voiceUrl, path);
    EXPECT_EQ(page->toModel->voiceLength, 12);

    // Calls the block the cell holds for its delete button, so the path from the cell back to the
    // page is covered too.
    page->voiceContentCell()->deleteBlock();
    EXPECT_EQ(tags()[4], kAddVoice);
    EXPECT_EQ(shownTags()[4], kAddVoice);
    // The type goes to 1 and not back to the 0 of an untouched page, as there is neither voice nor
    // picture left.
    EXPECT_EQ(page->contentType, 1);
    EXPECT_TRUE(page->toModel->voice.empty());
    EXPECT_EQ(page->toModel->voiceSuffix, "");
    EXPECT_EQ(page->toModel->voiceLength, 0);
    EXPECT_EQ(page->voiceContentCell()->filePath(), "");
}

TEST_F(NoticeComposerTest, WithPicturesAVoiceMakesFourAndItsDeletionTwo) {
    open(1);
    addPictures({picture()});
    page->insertVoiceContentWithFilePath(cacheFile("1700000001.amr", "#!AMR\nxx"), 3);
    // The type is worked out from what the page holds at the time: pictures alone make 2, the
    // voice lifts it to 4, and taking the voice away must bring back 2, not 1.
    EXPECT_EQ(page->contentType, 4);
    page->deleteVoiceContent();
    EXPECT_EQ(page->contentType, 2);
}

TEST_F(NoticeComposerTest, AVoiceFileThatCannotBeReadGivesTheItemNoVoiceAtAll) {
    open(1);
    page->insertVoiceContentWithFilePath(Utils::cachePathForMedia("missing.amr"), 8);
    ASSERT_TRUE(page->toModel);
    EXPECT_TRUE(page->toModel->voice.empty());
    // The length of 8 was passed in, but without bytes neither suffix nor length may be set.
    // Otherwise the item would describe a voice it does not carry, and the type would not stay at
    // 1.
    EXPECT_EQ(page->toModel->voiceSuffix, "");
    EXPECT_EQ(page->toModel->voiceLength, 0);
    EXPECT_EQ(page->contentType, 1);
}

TEST_F(NoticeComposerTest, TheAddVoiceRowOpensTheRecordingPanel) {
    open(1);
    driver.tapRow(page->table(), NSIndexPath::indexPathForRow(4, 0));
    auto panels = driver.all(Driver::byKind<MISSendNotificationRecordActionView>());
    ASSERT_EQ(panels.size(), 1u);
    auto panel = std::static_pointer_cast<MISSendNotificationRecordActionView>(panels.front());
    ASSERT_TRUE(panel->finishBlock);
    // Calling the block with a file and a length takes the place of a real recording. The page
    // must then swap the add row for the voice row, as it does when the voice is inserted
    // directly.
    panel->finishBlock(cacheFile("1700000002.amr", "#!AMR\nyy"), 5);
    EXPECT_EQ(tags()[4], kVoice);
    EXPECT_EQ(page->voiceContentCell()->voiceLength(), 5);
}

} // namespace
