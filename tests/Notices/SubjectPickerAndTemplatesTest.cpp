// The homework subject picker over the key window (rows handing back title and code, a
// tap beside the list closing it, the list's faded edges) and the evaluation template
// grid (flags and tick marks through taps and currentIndex).
#include "support/Pixels.h"
#include "support/UIFixture.h"

#include "Notices/MISSendNotificationEvaluateCell.h"
#include "Notices/MISSendNotificationSubjectsPicker.h"

#include "Platform/ui/CAGradientLayer.h"
#include "Platform/ui/Renderer.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UIScrollView.h"
#include "Platform/ui/UIViewController.h"
#include "Platform/ui/UIWindow.h"

#include <string>
#include <utility>
#include <vector>

using namespace platform::ui;
using testsupport::pixelAt;

namespace {

// The picker is handed titles alone; the code that comes back with an answer belongs to the
// title's entry in kMISHomeworkSubjects, so the tests feed it exactly the strings of that table.
std::vector<std::string> subjectTitles() {
    std::vector<std::string> out;
    for (const auto& s : kMISHomeworkSubjects) out.emplace_back(s.title);
    return out;
}

} // namespace

// The fixture opens the picker with the ten table titles before each test and appends every answer
// to chosen. Tests compare the whole vector, so a missing answer, a doubled one and a wrong code
// all fail the same comparison.
class SubjectPickerTest : public testsupport::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        // A controller goes on screen first, because the picker then puts itself on the window,
        // over whatever is showing.
        show(UIViewController::create());
        picker = MISSendNotificationSubjectsPicker::create();
        picker->setSubjectArr(subjectTitles());
        picker->selectedBlock = [this](const std::string& title, int64_t code) { chosen.emplace_back(title, code); };
        picker->show();
        driver.settle();
    }
    std::shared_ptr<MISSendNotificationSubjectsPicker> picker;
    std::vector<std::pair<std::string, int64_t>> chosen;
};

TEST_F(SubjectPickerTest, TheTableHoldsTheTenSubjectsWithTheirCodes) {
    // The codes do not follow the row order: row 0 carries 3 and row 1 carries 2. The last row
    // carries 0, so 0 is a real answer and cannot stand for "nothing chosen".
    const std::vector<std::pair<std::string, int64_t>> expected{
        {"布置语文作业", 3},  {"布置数学作业", 2},  {"布置英语作业", 4}, {"布置物理作业", 12}, {"布置化学作业", 10},
        {"布置历史作业", 13}, {"布置地理作业", 16}, {"布置生物作业", 9}, {"布置政治作业", 14}, {"布置其他作业", 0}};
    std::vector<std::pair<std::string, int64_t>> table;
    for (const auto& s : kMISHomeworkSubjects) table.emplace_back(std::string(s.title), s.code);
    EXPECT_EQ(table, expected);
}

TEST_F(SubjectPickerTest, ItLiesOverTheWindowWithTheListUnderTheNavigationBar) {
    EXPECT_EQ(picker->superview(), window);
    EXPECT_FALSE(picker->isHidden());
    EXPECT_EQ(picker->frame(), (CGRect{{0, 0}, {375, 667}}));
    EXPECT_EQ(picker->backgroundColor(), UIColor::clearColor());
    // The list is centred, (375 - 140) / 2 = 117.5, and starts at 64, the height of the status bar
    // and navigation bar together. Its 135 points show four and a half rows of 30.
    EXPECT_EQ(Snapshot::frameInWindow(*picker->listContainer()), (CGRect{{117.5, 64}, {140, 135}}));
    auto list = picker->subjectScrollView();
    EXPECT_EQ(list->frame(), (CGRect{{0, 0}, {140, 135}}));
    EXPECT_EQ(list->backgroundColor(), UIColor::whiteColor());
    // Ten rows of 30 points: 300 points of content in a 135-point window.
    EXPECT_EQ(list->contentSize(), (CGSize{140, 300}));
    // The third title has index 2, so its row starts at 2 * 30 = 60 in the scroll view's content.
    auto row = driver.get<UIButton>(Driver::byText("布置英语作业").includingHidden());
    EXPECT_EQ(row->frame(), (CGRect{{0, 60}, {140, 30}}));
    EXPECT_EQ(row->titleLabel()->font().pointSize(), 14);
    // The mask runs from clear to opaque over the top tenth and back over the bottom tenth.
    auto fade = std::dynamic_pointer_cast<CAGradientLayer>(picker->listContainer()->layer().mask);
    // The cast gives null for a mask of another type, and the next line dereferences it, so the
    // test has to stop here.
    ASSERT_TRUE(fade);
    // Locations are fractions of the height: on 135 points the upper fade ends at 13.5 and the
    // lower one starts at 121.5.
    EXPECT_EQ(fade->locations, (std::vector<double>{0, 0.1, 0.9, 1}));
}

TEST_F(SubjectPickerTest, TheListsTopIsNearlyClearInThePictureAndOpaqueFurtherDown) {
    // The container is drawn rather than the scroll view, since the mask sits on the container's
    // layer.
    auto picture = Renderer::view(*picker->listContainer());
    ASSERT_TRUE(picture);
    // Scale 2: pixel rows are half points.
    EXPECT_LE(pixelAt(*picture, 10, 0)[3], 10);
    // Index 3 is the alpha byte. Pixel row 40 is 20 points down, past the 13.5-point fade, so it
    // must be fully opaque. Rows 0 and 269 are the first and last of 270; their centres lie a
    // quarter point inside the fade, which is why a small alpha is allowed there instead of
    // exactly 0.
    EXPECT_EQ(pixelAt(*picture, 10, 40)[3], 255);
    EXPECT_LE(pixelAt(*picture, 10, 269)[3], 10);
}

TEST_F(SubjectPickerTest, ChoosingTheFirstRowHandsBackCodeThreeAndCloses) {
    driver.tap(Driver::byText("布置语文作业"));
    EXPECT_EQ(chosen, (std::vector<std::pair<std::string, int64_t>>{{"布置语文作业", 3}}));
    EXPECT_EQ(picker->superview(), nullptr);
}

TEST_F(SubjectPickerTest, ChoosingTheLastRowHandsBackCodeZero) {
    // 165 is the largest offset, 300 points of content less the 135 visible. It brings the last
    // row, at 270 to 300, into the visible part so that a tap can land on it.
    driver.scroll(picker->subjectScrollView(), CGPoint{0, 165});
    driver.tap(Driver::byText("布置其他作业"));
    EXPECT_EQ(chosen, (std::vector<std::pair<std::string, int64_t>>{{"布置其他作业", 0}}));
}

TEST_F(SubjectPickerTest, ATapBesideTheListClosesItWithoutAnAnswer) {
    // The picker fills the window, so its coordinates are the window's. The point is level with
    // the list, which spans 64 to 199, but left of its edge at 117.5.
    driver.tapAt(picker, CGPoint{30, 100});
    EXPECT_EQ(picker->superview(), nullptr);
    EXPECT_TRUE(chosen.empty());
}

TEST_F(SubjectPickerTest, ATapOnTheListsEmptyPartLeavesItOpen) {
    // Setting the titles on an open picker replaces the rows: two of them give 60 points of
    // content, while the container keeps its 135.
    picker->setSubjectArr({"布置语文作业", "布置数学作业"});
    driver.settle();
    EXPECT_EQ(picker->subjectScrollView()->contentSize(), (CGSize{140, 60}));
    // 100 lies below the last row at 60 and still inside the container. Such a tap hits no row and
    // must not count as one beside the list either.
    driver.tapAt(picker->listContainer(), CGPoint{70, 100});
    EXPECT_EQ(picker->superview(), window);
    EXPECT_TRUE(chosen.empty());
    // The picker must still answer after the ignored tap, and with the code of the new second row.
    driver.tap(Driver::byText("布置数学作业"));
    EXPECT_EQ(chosen, (std::vector<std::pair<std::string, int64_t>>{{"布置数学作业", 2}}));
}

TEST_F(SubjectPickerTest, ARowWithoutABlockStillCloses) {
    // Calling an empty std::function throws, so the picker has to check the block first, and
    // closing must not depend on there being one.
    picker->selectedBlock = nullptr;
    driver.tap(Driver::byText("布置数学作业"));
    EXPECT_EQ(picker->superview(), nullptr);
}

// The fixture puts an evaluation cell on a screen and records what it reports. A template has two
// separate states, the tick on its mark and its selected flag; the tests below follow both,
// together with currentIndex.
class EvaluateCellTest : public testsupport::UIFixture {
protected:
    std::shared_ptr<MISSendNotificationEvaluateCell> shownCell() {
        auto cell = MISSendNotificationEvaluateCell::create();
        cell->selectedBlock = [this](const std::string& text, int64_t index) { reports.emplace_back(text, index); };
        auto vc = UIViewController::create();
        // The cell comes with its own size, worked out from the screen when it is created. Only
        // the origin is chosen here, so the size checks see the cell's own result.
        cell->setFrame(CGRect{{0, 0}, cell->bounds().size});
        vc->view()->addSubview(cell);
        show(vc);
        return cell;
    }
    void tapTemplate(const std::shared_ptr<MISSendNotificationEvaluateCell>& cell, size_t i) {
        driver.tap(cell->templateButton(i));
    }
    // Returns the indexes of all ticked marks, so comparing with {4} also proves that the other
    // eight are unticked.
    std::vector<size_t> ticked(const MISSendNotificationEvaluateCell& cell) const {
        std::vector<size_t> out;
        for (size_t i = 0; i < MISSendNotificationEvaluateCell::kTemplateCount; ++i)
            if (cell.isMarkTicked(i)) out.push_back(i);
        return out;
    }
    // The expected report takes its text from the cell's own titles, which ties the reported text
    // to the reported index. An index outside the titles makes at() throw.
    std::pair<std::string, int64_t> report(const std::shared_ptr<MISSendNotificationEvaluateCell>& cell, int64_t i) {
        return {cell->titles().at(size_t(i)), i};
    }
    std::vector<std::pair<std::string, int64_t>> reports;
};

TEST_F(EvaluateCellTest, NineTemplatesStandInThreeRowsOfThirdsWithUntickedMarks) {
    auto cell = shownCell();
    const double side = 125;
    EXPECT_EQ(cell->height(), 375);
    EXPECT_EQ(cell->currentIndex(), -1);
    ASSERT_EQ(cell->titles().size(), 9u);
    EXPECT_EQ(cell->titles()[0], "该生是品德优、学习棒的好学生！");
    EXPECT_EQ(cell->titles()[8], "该生是班级的小管理员，老师的好助手！");
    // Templates fill the grid row by row: column i % 3, row i / 3. Index 4 lands at (125, 125),
    // and index 7 in column 1 of row 2, at (125, 250).
    EXPECT_EQ(cell->templateButton(4)->frame(), (CGRect{{side, side}, {side, side}}));
    EXPECT_EQ(cell->templateButton(7)->frame(), (CGRect{{side, 2 * side}, {side, side}}));
    // The mark starts 25 points before the tile's right edge and is 18 wide, which leaves 7 points
    // beside it.
    EXPECT_EQ(cell->markImageView(0)->frame(), (CGRect{{side - 25, 25}, {18, 18}}));
    EXPECT_EQ(cell->markImageView(5)->image()->name(), "EvaluationIconBundle.bundle/MISEvaluationUncheck");
    EXPECT_TRUE(ticked(*cell).empty());
    // The template's picture, centred in its tile at its own size.
    auto picture = driver.get<UIImageView>(Driver::byImage("EvaluationIconBundle.bundle/MISEvaluationStyle_04"));
    EXPECT_EQ(picture->center(), (CGPoint{1.5 * side, 1.5 * side}));
    EXPECT_EQ(picture->frame().size, picture->image()->size());
}

TEST_F(EvaluateCellTest, OnAShortScreenTheMarkSitsNearerTheCorner) {
    // The bounds must change before the cell is created, as its height and tiles come from the
    // screen at that moment.
    UIScreen::mainScreen()->setBounds(CGRect{{0, 0}, {320, 480}});
    auto cell = MISSendNotificationEvaluateCell::create();
    EXPECT_EQ(cell->height(), 320);
    const double side = 320.0 / 3;
    // At 480 points of height the mark touches the tile's right edge, 18 points of offset for 18
    // of width, and starts at 12 instead of 25.
    EXPECT_EQ(cell->markImageView(0)->frame(), (CGRect{{side - 18, 12}, {18, 18}}));
    // The main screen is shared, so its size is put back for later tests. The checks above are
    // EXPECTs, which let this line run even when one fails.
    UIScreen::mainScreen()->setBounds(CGRect{{0, 0}, {375, 667}});
}

TEST_F(EvaluateCellTest, TappingOneTemplateTicksUnticksAndTicksItReportingEachTime) {
    auto cell = shownCell();
    tapTemplate(cell, 4);
    EXPECT_EQ(ticked(*cell), std::vector<size_t>{4});
    EXPECT_TRUE(cell->isTemplateSelected(4));
    tapTemplate(cell, 4);
    EXPECT_TRUE(ticked(*cell).empty());
    EXPECT_FALSE(cell->isTemplateSelected(4));
    // Unticking keeps the index. currentIndex tells which template was touched last, not whether
    // it is ticked.
    EXPECT_EQ(cell->currentIndex(), 4);
    tapTemplate(cell, 4);
    EXPECT_EQ(ticked(*cell), std::vector<size_t>{4});
    // The untick is reported with the same arguments as the two ticks, so an owner cannot tell
    // them apart from the report alone.
    EXPECT_EQ(reports, (std::vector<std::pair<std::string, int64_t>>(3, report(cell, 4))));
}

TEST_F(EvaluateCellTest, TappingAnotherTemplateMovesTheMark) {
    auto cell = shownCell();
    tapTemplate(cell, 2);
    tapTemplate(cell, 7);
    EXPECT_EQ(ticked(*cell), std::vector<size_t>{7});
    EXPECT_EQ(cell->currentIndex(), 7);
    EXPECT_FALSE(cell->isTemplateSelected(2));
    EXPECT_TRUE(cell->isTemplateSelected(7));
    EXPECT_EQ(reports, (std::vector<std::pair<std::string, int64_t>>{report(cell, 2), report(cell, 7)}));
}

TEST_F(EvaluateCellTest, AnOwnersCurrentIndexIsKeptTickedByTheFirstTapAndUntickedByTheSecond) {
    auto cell = shownCell();
    // Setting the index from outside ticks the mark but leaves the selected flag off. The first
    // tap turns the flag on and the tick stays; the second turns both off.
    cell->setCurrentIndex(5);
    EXPECT_EQ(ticked(*cell), std::vector<size_t>{5});
    EXPECT_FALSE(cell->isTemplateSelected(5));
    tapTemplate(cell, 5);
    EXPECT_EQ(ticked(*cell), std::vector<size_t>{5});
    EXPECT_TRUE(cell->isTemplateSelected(5));
    tapTemplate(cell, 5);
    EXPECT_TRUE(ticked(*cell).empty());
    EXPECT_EQ(reports, (std::vector<std::pair<std::string, int64_t>>(2, report(cell, 5))));
}

TEST_F(EvaluateCellTest, SetCurrentIndexTicksUnticksAndIgnoresWhatNamesNoTemplate) {
    auto cell = shownCell();
    cell->setCurrentIndex(MISSendNotificationEvaluateCell::kTickCurrent); // no current template
    EXPECT_TRUE(ticked(*cell).empty());
    cell->setCurrentIndex(3);
    // Unticking through the setter clears the mark and remembers index 3, which is what lets
    // kTickCurrent bring the same tick back.
    cell->setCurrentIndex(MISSendNotificationEvaluateCell::kUntickCurrent);
    EXPECT_TRUE(ticked(*cell).empty());
    EXPECT_EQ(cell->currentIndex(), 3);
    cell->setCurrentIndex(MISSendNotificationEvaluateCell::kTickCurrent);
    EXPECT_EQ(ticked(*cell), std::vector<size_t>{3});
    // Valid indexes run from 0 to 8, so 9 is one past the end and -7 is below the start. Both
    // leave the index and the tick as they were.
    cell->setCurrentIndex(9);
    cell->setCurrentIndex(-7);
    EXPECT_EQ(cell->currentIndex(), 3);
    EXPECT_EQ(ticked(*cell), std::vector<size_t>{3});
    // The block reports taps; none of the setter calls above reached it.
    EXPECT_TRUE(reports.empty());
}
