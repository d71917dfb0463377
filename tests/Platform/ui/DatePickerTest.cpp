// The date picker: its text in the snapshot by mode, a person's pick clamped to the
// bounds before value-changed, code changes that send nothing, and its picture.
#include "support/UIFixture.h"

#include "Platform/DateFormatter.h"
#include "Platform/ui/Renderer.h"
#include "Platform/ui/UIDatePicker.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIView.h"
#include "Platform/ui/UIWindow.h"

#include <string>

using namespace platform::ui;
using platform::Date;

class DatePickerTest : public testsupport::UIFixture {
protected:
    // The text must match the format exactly, as the parsed result is dereferenced without a
    // check.
    static Date at(const std::string& text) {
        platform::DateFormatter f;
        f.setDateFormat("yyyy-MM-dd HH:mm");
        return *f.dateFromString(text);
    }

    // Returns the picker once it is in the window and the driver has settled, ready for a pick. It
    // stays in the window until a test removes it.
    std::shared_ptr<UIDatePicker> shownPicker(UIDatePickerMode mode) {
        auto picker = UIDatePicker::initWithFrame({{0, 400}, {375, 216}});
        picker->setDatePickerMode(mode);
        window->addSubview(picker);
        driver.settle();
        return picker;
    }
};

TEST_F(DatePickerTest, TheSnapshotShowsTheDateAsTheModeShowsIt) {
    struct Case {
        UIDatePickerMode mode;
        const char* line;
    };
    // The date and time are the same in each round, so only the mode can change the text.
    for (const Case c : {Case{UIDatePickerMode::Date, "datepicker \"1990-05-01\""},
                         Case{UIDatePickerMode::Time, "datepicker \"07:30\""},
                         Case{UIDatePickerMode::DateAndTime, "datepicker \"1990-05-01 07:30\""}}) {
        SCOPED_TRACE(c.line);
        auto picker = shownPicker(c.mode);
        picker->setDate(at("1990-05-01 07:30"));
        EXPECT_EQ(Snapshot::lineFor(*picker), c.line);
        // The two leading spaces are the indent of a view directly under the window.
        EXPECT_NE(driver.snapshot().find(std::string("  ") + c.line), std::string::npos) << driver.snapshot();
        // The next round puts its picker in the same window, so this one has to go or its line
        // would still be in the snapshot.
        picker->removeFromSuperview();
    }
}

TEST_F(DatePickerTest, APickIsClampedToTheBoundsThenAnnounced) {
    auto picker = shownPicker(UIDatePickerMode::Date);
    // This date lies between the two bounds set next, so neither of them has a reason to move it.
    picker->setDate(at("2000-01-01 00:00"));
    picker->setMinimumDate(at("1990-01-01 00:00"));
    picker->setMaximumDate(at("2010-12-31 00:00"));
    std::vector<std::string> seen;
    // The text is read while the event is being sent. If the clamping came after the event, the
    // pick of 2020 would be seen as "2020-01-01" and not as "2010-12-31".
    picker->addTarget([&] { seen.push_back(picker->displayText()); }, UIControlEventValueChanged);

    driver.pickDate(picker, at("2005-06-15 00:00"));
    driver.pickDate(picker, at("2020-01-01 00:00"));
    driver.pickDate(picker, at("1980-01-01 00:00"));
    EXPECT_EQ(seen, (std::vector<std::string>{"2005-06-15", "2010-12-31", "1990-01-01"}));
    // The last pick, 1980, was below the minimum, and the bound itself is what the picker keeps.
    EXPECT_EQ(picker->date(), at("1990-01-01 00:00"));
}

TEST_F(DatePickerTest, ChangesInCodeSendNothingAndAnUnboundedPickerTakesAnyDate) {
    auto picker = shownPicker(UIDatePickerMode::Time);
    int changes = 0;
    picker->addTarget([&] { ++changes; }, UIControlEventValueChanged);
    picker->setDate(at("2001-02-03 04:05"));
    // The maximum equals the current date, so the date is still allowed. Passing nullopt next
    // removes the bound, without which the pick of 2099 would be pulled back to 2001.
    picker->setMaximumDate(at("2001-02-03 04:05"));
    picker->setMaximumDate(std::nullopt);
    EXPECT_EQ(changes, 0);
    driver.pickDate(picker, at("2099-09-09 23:59"));
    // One pick sends one event, and the count shows that the three setters above added none.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(picker->displayText(), "23:59");
}

TEST_F(DatePickerTest, APersonCannotPickOnAHiddenOrDisabledPickerOrOnAnotherView) {
    auto picker = shownPicker(UIDatePickerMode::Date);
    picker->setEnabled(false);
    EXPECT_THROW(driver.pickDate(picker, at("2000-01-01 00:00")), DriverError);
    // Enabled again before it is hidden, so that the next failure can only come from the hiding.
    picker->setEnabled(true);
    picker->setHidden(true);
    EXPECT_THROW(driver.pickDate(picker, at("2000-01-01 00:00")), DriverError);
    // The window is visible but is no date picker, which is reason enough to fail.
    EXPECT_THROW(driver.pickDate(window, at("2000-01-01 00:00")), DriverError);
}

TEST_F(DatePickerTest, ItIsDrawnWithTheChosenValues) {
    auto picker = shownPicker(UIDatePickerMode::Date);
    picker->setDate(at("1990-05-01 00:00"));
    // At scale 1 a point is a pixel, so the picture has the 375 by 216 of the picker's frame.
    auto first = Renderer::view(*picker, 1);
    picker->setDate(at("2011-11-11 00:00"));
    auto second = Renderer::view(*picker, 1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->pixelWidth(), 375);
    EXPECT_EQ(first->pixelHeight(), 216);
    // Both sides are dereferenced to compare the pixels; comparing the pointers would differ even
    // for equal pictures.
    EXPECT_NE(*first->bitmap(), *second->bitmap());
}
