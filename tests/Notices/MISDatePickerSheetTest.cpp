// The date sheet over the key window: its picker in the asked mode and bounds, "完成"
// handing over the picked date before it closes, a tap outside closing it silently.
#include "support/UIFixture.h"

#include "Notices/MISDatePickerSheet.h"
#include "Platform/DateFormatter.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIViewController.h"
#include "Platform/ui/UIWindow.h"

#include <optional>
#include <string>

using namespace platform::ui;
using platform::Date;

class MISDatePickerSheetTest : public testsupport::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        show(UIViewController::create());
    }

    static Date day(const std::string& text) {
        platform::DateFormatter f;
        f.setDateFormat("yyyy-MM-dd");
        return *f.dateFromString(text);
    }

    std::shared_ptr<MISDatePickerSheet> shownSheet(UIDatePickerMode mode) {
        auto sheet = MISDatePickerSheet::initWithDatePickerMode(mode);
        sheet->setDateBlock([this](Date d) { picked = d; });
        sheet->show();
        driver.settle();
        return sheet;
    }

    std::optional<Date> picked;
};

TEST_F(MISDatePickerSheetTest, DoneHandsOverThePickedDateAndCloses) {
    auto sheet = MISDatePickerSheet::initWithDatePickerMode(UIDatePickerMode::Date);
    sheet->setDate(day("1990-05-01"));
    sheet->setMaxDate(day("2023-11-15"));
    sheet->setMinDate(std::nullopt); // a missing date changes nothing
    sheet->setDateBlock([this](Date d) { picked = d; });
    sheet->show();
    driver.settle();
    EXPECT_EQ(sheet->superview(), window);
    EXPECT_EQ(sheet->frame(), window->bounds());
    EXPECT_NE(driver.snapshot().find("datepicker \"1990-05-01\""), std::string::npos) << driver.snapshot();
    EXPECT_FALSE(sheet->datePicker()->minimumDate().has_value());
    // At the foot of the window, under a bar with "完成" on the right.
    EXPECT_EQ(Snapshot::frameInWindow(*sheet->datePicker()), (CGRect{{0, 451}, {375, 216}}));
    EXPECT_EQ(Snapshot::frameInWindow(*driver.get(Driver::byKind<UIButton>().withText("完成"))),
              (CGRect{{305, 407}, {70, 44}}));

    driver.pickDate(sheet->datePicker(), day("2030-01-01"));
    EXPECT_FALSE(picked);
    driver.tap(Driver::byText("完成"));
    ASSERT_TRUE(picked);
    EXPECT_EQ(*picked, day("2023-11-15"));
    EXPECT_EQ(sheet->superview(), nullptr);
    EXPECT_EQ(driver.snapshot().find("datepicker"), std::string::npos);
}

TEST_F(MISDatePickerSheetTest, ATapOutsideThePickerClosesWithoutADate) {
    auto sheet = shownSheet(UIDatePickerMode::Time);
    EXPECT_EQ(sheet->datePicker()->datePickerMode(), UIDatePickerMode::Time);
    // On the picker and its bar nothing happens.
    driver.tap(sheet->datePicker());
    driver.tapAt(sheet, CGPoint{10, 667 - 216 - 22});
    EXPECT_EQ(sheet->superview(), window);
    driver.tapAt(sheet, CGPoint{187, 100});
    EXPECT_EQ(sheet->superview(), nullptr);
    EXPECT_FALSE(picked);
}

TEST_F(MISDatePickerSheetTest, ItFadesInOverWhatIsOnScreen) {
    auto sheet = shownSheet(UIDatePickerMode::Date);
    bool faded = false;
    for (const auto& entry : driver.animations())
        for (const auto& change : entry.changes)
            if (entry.duration == 0.25 && change == "MISDatePickerSheet.alpha") faded = true;
    EXPECT_TRUE(faded);
    EXPECT_EQ(sheet->alpha(), 1);
    EXPECT_EQ(window->subviews().back(), sheet);
}
