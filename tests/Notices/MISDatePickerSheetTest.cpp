// The date sheet over the key window: its panel, toolbar and hairline at the foot of the
// screen over a transparent area, "完成" handing over the picker's date as it stands, a
// tap above the panel closing it silently, both with a fade of 0.2 s.
#include "support/UIFixture.h"

#include "Notices/MISDatePickerSheet.h"
#include "Platform/DateFormatter.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIToolbar.h"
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

    std::shared_ptr<MISDatePickerSheet> shownSheet(UIDatePickerMode mode, bool withBlock = true) {
        auto sheet = MISDatePickerSheet::initWithDatePickerMode(mode);
        if (withBlock) sheet->setDateBlock([this](Date d) { picked.push_back(d); });
        sheet->show();
        driver.settle();
        return sheet;
    }

    // Whether an animation of `seconds` changed the sheet's opacity.
    bool fadedOver(double seconds) const {
        for (const auto& entry : driver.animations())
            for (const auto& change : entry.changes)
                if (entry.duration == seconds && change == "MISDatePickerSheet.alpha") return true;
        return false;
    }

    std::vector<Date> picked;
};

TEST_F(MISDatePickerSheetTest, ThePanelStandsAtTheFootUnderAToolbarWithDoneNearTheRightEdge) {
    auto sheet = shownSheet(UIDatePickerMode::DateAndTime);
    const double H = 667, h = 216;
    EXPECT_EQ(sheet->superview(), window);
    EXPECT_EQ(sheet->frame(), (CGRect{{0, 0}, {375, H}}));
    EXPECT_EQ(sheet->backgroundColor(), UIColor::clearColor());
    EXPECT_EQ(sheet->picker()->datePickerMode(), UIDatePickerMode::DateAndTime);
    // The area above the panel is transparent: nothing dims the page under it.
    EXPECT_EQ(Snapshot::frameInWindow(*sheet->tapArea()), (CGRect{{0, 0}, {375, H - h - 44}}));
    EXPECT_EQ(sheet->tapArea()->backgroundColor(), UIColor::clearColor());
    EXPECT_EQ(Snapshot::frameInWindow(*sheet->toolbar()), (CGRect{{0, H - h - 44}, {375, 44}}));
    EXPECT_EQ(sheet->toolbar()->barStyle(), UIBarStyle::Default);
    // The picker at its own size, centred.
    EXPECT_EQ(Snapshot::frameInWindow(*sheet->picker()), (CGRect{{27.5, H - h}, {320, h}}));
    // One device pixel of grey between the toolbar and the picker, drawn over both.
    EXPECT_EQ(Snapshot::frameInWindow(*sheet->hairline()), (CGRect{{0, H - h}, {375, 0.5}}));
    EXPECT_EQ(sheet->hairline()->backgroundColor(), UIColor::rgb(178, 178, 178));
    EXPECT_EQ(sheet->subviews().back(), sheet->hairline());
    // "完成" ends 20 points short of the right edge.
    auto done = driver.get<UIButton>(Driver::byKind<UIButton>().withText("完成"));
    EXPECT_EQ(done->superview(), sheet->toolbar());
    const CGRect doneFrame = Snapshot::frameInWindow(*done);
    EXPECT_EQ(doneFrame.maxX(), 355);
    EXPECT_EQ(doneFrame.minY(), H - h - 44);
}

TEST_F(MISDatePickerSheetTest, ItFadesInOverTwoTenthsOfASecond) {
    auto sheet = shownSheet(UIDatePickerMode::Date);
    EXPECT_TRUE(fadedOver(0.2));
    EXPECT_EQ(sheet->alpha(), 1);
    EXPECT_EQ(window->subviews().back(), sheet);
}

TEST_F(MISDatePickerSheetTest, DoneHandsOverThePickersDateAsItStandsAndCloses) {
    auto sheet = MISDatePickerSheet::initWithDatePickerMode(UIDatePickerMode::Date);
    sheet->setMaxDate(day("2023-11-15"));
    // A date past the latest, set in code: the sheet hands it over without a range test.
    sheet->setDate(day("2030-01-01"));
    sheet->setDateBlock([this](Date d) { picked.push_back(d); });
    sheet->show();
    driver.settle();
    EXPECT_EQ(sheet->date(), day("2030-01-01"));
    EXPECT_EQ(sheet->maxDate(), day("2023-11-15"));
    driver.tap(Driver::byText("完成"));
    EXPECT_EQ(picked, std::vector<Date>{day("2030-01-01")});
    EXPECT_TRUE(fadedOver(0.2));
    EXPECT_EQ(sheet->alpha(), 0);
    EXPECT_EQ(sheet->superview(), nullptr);
    EXPECT_EQ(driver.snapshot().find("datepicker"), std::string::npos);
}

TEST_F(MISDatePickerSheetTest, APersonsPickIsWhatDoneHandsOver) {
    auto sheet = shownSheet(UIDatePickerMode::Date);
    sheet->setMaxDate(day("2023-11-15"));
    driver.pickDate(sheet->picker(), day("1990-05-01"));
    EXPECT_TRUE(picked.empty());
    driver.tap(Driver::byText("完成"));
    EXPECT_EQ(picked, std::vector<Date>{day("1990-05-01")});
}

TEST_F(MISDatePickerSheetTest, DoneWithoutABlockCloses) {
    auto sheet = shownSheet(UIDatePickerMode::Time, false);
    driver.tap(Driver::byText("完成"));
    EXPECT_EQ(sheet->superview(), nullptr);
}

TEST_F(MISDatePickerSheetTest, ATapAboveThePanelClosesWithoutADate) {
    auto sheet = shownSheet(UIDatePickerMode::Time);
    // On the picker and its toolbar nothing happens.
    driver.tap(sheet->picker());
    driver.tapAt(sheet->toolbar(), CGPoint{10, 22});
    EXPECT_EQ(sheet->superview(), window);
    driver.tapAt(sheet, CGPoint{187, 100});
    EXPECT_TRUE(fadedOver(0.2));
    EXPECT_EQ(sheet->superview(), nullptr);
    EXPECT_TRUE(picked.empty());
}

TEST_F(MISDatePickerSheetTest, AMissingDateLeavesThePickerAsItWas) {
    auto sheet = MISDatePickerSheet::initWithDatePickerMode(UIDatePickerMode::Date);
    sheet->setMinDate(day("2000-01-01"));
    sheet->setMaxDate(day("2030-01-01"));
    sheet->setDate(day("2010-06-01"));
    sheet->setMinDate(std::nullopt);
    sheet->setMaxDate(std::nullopt);
    sheet->setDate(std::nullopt);
    EXPECT_EQ(sheet->minDate(), day("2000-01-01"));
    EXPECT_EQ(sheet->maxDate(), day("2030-01-01"));
    EXPECT_EQ(sheet->date(), day("2010-06-01"));
}
