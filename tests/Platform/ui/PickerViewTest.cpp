// The picker view: wheels counted by the data source and titled by the delegate, the
// chosen rows in the snapshot, code choices that tell nobody, a person's pick that tells
// the delegate; and the application's end of the process, recorded in tests.
#include "support/UIFixture.h"

#include "Platform/ui/Snapshot.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIPickerView.h"
#include "Platform/ui/UIWindow.h"

#include <string>
#include <utility>
#include <vector>

using namespace platform::ui;

namespace {

// PickerViewWheels of titled rows; a row titled "" has no title.
struct PickerViewWheels : UIPickerViewDataSource, UIPickerViewDelegate {
    // Indexed by component first, then by row. Neither index is checked here, so callers must stay
    // within the counts reported above.
    std::vector<std::vector<std::string>> rows;
    std::vector<std::pair<int64_t, int64_t>> picked; // row, component
    int64_t numberOfComponentsInPickerView(UIPickerView&) override { return static_cast<int64_t>(rows.size()); }
    int64_t numberOfRowsInComponent(UIPickerView&, int64_t component) override {
        return static_cast<int64_t>(rows[static_cast<size_t>(component)].size());
    }
    std::optional<std::string> titleForRow(UIPickerView&, int64_t row, int64_t component) override {
        const auto& title = rows[static_cast<size_t>(component)][static_cast<size_t>(row)];
        // An empty string becomes nullopt, which lets a test write an untitled row as "".
        return title.empty() ? std::nullopt : std::optional(title);
    }
    void didSelectRow(UIPickerView&, int64_t row, int64_t component) override { picked.emplace_back(row, component); }
};

class PickerViewTest : public testsupport::UIFixture {
protected:
    // Puts a picker straight into the window, with one object as both data source and delegate.
    // That object stays in the member wheels, so a test can change its rows afterwards or read
    // what was picked.
    std::shared_ptr<UIPickerView> shownPicker(std::vector<std::vector<std::string>> rows) {
        wheels = std::make_shared<PickerViewWheels>();
        wheels->rows = std::move(rows);
        auto picker = UIPickerView::initWithFrame({{0, 400}, {320, 216}});
        picker->setDataSource(wheels);
        picker->setDelegate(wheels);
        window->addSubview(picker);
        driver.settle();
        return picker;
    }
    std::shared_ptr<PickerViewWheels> wheels;
};

TEST_F(PickerViewTest, TheWheelsAreCountedAndTheFirstRowsChosenAtFirst) {
    auto picker = shownPicker({{"一年级", "二年级", "三年级"}, {"一班", "二班"}});
    EXPECT_EQ(picker->numberOfComponents(), 2);
    EXPECT_EQ(picker->numberOfRowsInComponent(0), 3);
    EXPECT_EQ(picker->numberOfRowsInComponent(1), 2);
    // A component past the end has no rows, and below it has no chosen row either (-1); neither
    // question is an error.
    EXPECT_EQ(picker->numberOfRowsInComponent(2), 0);
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    EXPECT_EQ(picker->selectedRowInComponent(1), 0);
    EXPECT_EQ(picker->selectedRowInComponent(5), -1);
    EXPECT_EQ(Snapshot::lineFor(*picker), "picker \"一年级 | 一班\"");
}

TEST_F(PickerViewTest, ChoosingInCodeTellsNobodyAndRowsThatDoNotExistChangeNothing) {
    auto picker = shownPicker({{"一年级", "二年级", "三年级"}, {"一班", "二班"}});
    picker->selectRow(2, 0);
    picker->selectRow(1, 1, true);
    // Row 7, row -1 and component 4 do not exist; each call is ignored, so the earlier choices 2
    // and 1 stand.
    picker->selectRow(7, 0);
    picker->selectRow(-1, 1);
    picker->selectRow(0, 4);
    EXPECT_EQ(picker->selectedRowInComponent(0), 2);
    EXPECT_EQ(picker->selectedRowInComponent(1), 1);
    EXPECT_TRUE(wheels->picked.empty());
    EXPECT_EQ(Snapshot::lineFor(*picker), "picker \"三年级 | 二班\"");
}

TEST_F(PickerViewTest, APersonsPickChoosesTheRowThenTellsTheDelegate) {
    auto picker = shownPicker({{"一年级", "二年级", "三年级"}, {"一班", "二班"}});
    driver.pickRow(picker, 1, 1);
    // The component defaults to 0, so this is recorded as {2, 0}, after {1, 1} from the call
    // before.
    driver.pickRow(picker, 2);
    EXPECT_EQ(wheels->picked, (std::vector<std::pair<int64_t, int64_t>>{{1, 1}, {2, 0}}));
    EXPECT_EQ(picker->selectedRowInComponent(0), 2);
    EXPECT_EQ(picker->selectedRowInComponent(1), 1);
    // Three rows end at index 2 and two components at index 1. Unlike selectRow, the driver throws
    // for what is not there, and the delegate hears nothing.
    EXPECT_THROW(driver.pickRow(picker, 3), DriverError);
    EXPECT_THROW(driver.pickRow(picker, 0, 2), DriverError);
    EXPECT_EQ(wheels->picked.size(), 2u);
}

TEST_F(PickerViewTest, AHiddenPickerCannotBeTurned) {
    auto picker = shownPicker({{"一年级"}});
    picker->setHidden(true);
    EXPECT_THROW(driver.pickRow(picker, 0), DriverError);
    EXPECT_TRUE(wheels->picked.empty());
}

TEST_F(PickerViewTest, ReloadingKeepsTheChosenRowsWithinTheWheels) {
    auto picker = shownPicker({{"一年级", "二年级", "三年级"}});
    picker->selectRow(2, 0);
    wheels->rows[0].pop_back();
    // The picker has to be told of the shorter data. The chosen row 2 is gone, so the choice moves
    // to the last one left, 1.
    picker->reloadAllComponents();
    EXPECT_EQ(picker->selectedRowInComponent(0), 1);
    wheels->rows[0].clear();
    picker->reloadComponent(0);
    // An empty wheel has no chosen row and shows as "-".
    EXPECT_EQ(picker->selectedRowInComponent(0), -1);
    EXPECT_EQ(Snapshot::lineFor(*picker), "picker \"-\"");
    wheels->rows[0] = {"四年级", "五年级"};
    picker->reloadComponent(0);
    // Once the wheel has rows again, the choice goes from -1 to the first row.
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
}

TEST_F(PickerViewTest, ARowWithoutATitleShowsAQuestionMarkAndAPickerWithoutDataNoText) {
    auto picker = shownPicker({{"", "二年级"}});
    EXPECT_EQ(Snapshot::lineFor(*picker), "picker \"?\"");
    // A row without a title and a row that does not exist (2 of two) both give nullopt; only the
    // snapshot turns the former into "?".
    EXPECT_EQ(picker->titleForRow(0, 0), std::nullopt);
    EXPECT_EQ(picker->titleForRow(1, 0), "二年级");
    EXPECT_EQ(picker->titleForRow(2, 0), std::nullopt);
    auto empty = UIPickerView::create();
    // Created without a frame, the picker takes a size of its own. With no data source it counts
    // no components, and its line has no quoted part at all.
    EXPECT_EQ(empty->frame().size, (CGSize{320, 216}));
    EXPECT_EQ(empty->numberOfComponents(), 0);
    EXPECT_EQ(Snapshot::lineFor(*empty), "picker");
}

TEST_F(PickerViewTest, EndingTheProcessIsRecordedInTests) {
    auto app = UIApplication::sharedApplication();
    // No status is stored until an exit is requested, which keeps "not ended" apart from an exit
    // with status 0.
    EXPECT_FALSE(app->exitStatus());
    // Returns here instead of ending the test program, so the status can be read back.
    app->exitProcess(3);
    // Stops the test if nothing was stored, because the next line dereferences the optional.
    ASSERT_TRUE(app->exitStatus());
    EXPECT_EQ(*app->exitStatus(), 3);
}

} // namespace
