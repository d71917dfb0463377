/*
 * Checks the label that writes a date as its age ("刚刚", "30分钟前") or, once old enough, as a clock
 * time or a date. The table fixes the text on either side of each limit; the tests after it move
 * the clock and let the label rewrite itself. One timer shared by the class posts a notification
 * every five seconds, and each label with a date formats it again on that tick. The last tests
 * cover the life of that timer and of a label's observation.
 */
#include "support/AppFixture.h"

#include "Messaging/MISAutoRefreshTimeLabel.h"

#include "Platform/NotificationCenter.h"

using testsupport::kStartTime;

namespace {
constexpr double kAgeMinute = 60, kAgeHour = 3600, kAgeDay = 86400;
} // namespace

class MISAutoRefreshTimeLabelTest : public testsupport::AppFixture {
protected:
    // A label showing a date `age` seconds before now (negative: ahead).
    std::shared_ptr<MISAutoRefreshTimeLabel> labelAged(double age) {
        // Creating a label does not start the timer; setting the date does. The age counts from
        // the fixed start time, so it is exact only until a test advances the clock.
        auto label = MISAutoRefreshTimeLabel::create();
        label->setDate(platform::Date{kStartTime - age});
        return label;
    }
};

struct TimeTextCase {
    const char* name;
    // In seconds; a negative age is a date still to come.
    double age;
    std::string text; // at kStartTime, 2023-11-15 06:13:20 in the test time zone
};
inline void PrintTo(const TimeTextCase& c, std::ostream* os) { *os << c.name; }


class TimeTextTest : public MISAutoRefreshTimeLabelTest, public ::testing::WithParamInterface<TimeTextCase> {};

TEST_P(TimeTextTest, WritesTheTextForTheDatesAge) { EXPECT_EQ(labelAged(GetParam().age)->text(), GetParam().text); }

// Ages are rounded to the nearest unit: 29 min 40 s reads as 30 minutes, and 30 minutes as one
// hour. Days go by age and not by the calendar: 11 h 59 min ago is 18:14 of the evening before,
// yet shows the time alone, while 12 hours ago gets "昨天".
INSTANTIATE_TEST_SUITE_P(
    Ages, TimeTextTest,
    ::testing::Values(TimeTextCase{"TenSecondsAhead", -10, "11-15"},
                      TimeTextCase{"Now", 0, "刚刚"},
                      TimeTextCase{"TwentyNineSeconds", 29, "刚刚"},
                      TimeTextCase{"ThirtySeconds", 30, "1分钟前"},
                      TimeTextCase{"TwentyNineMinutesForty", 29 * kAgeMinute + 40, "30分钟前"},
                      TimeTextCase{"ThirtyMinutes", 30 * kAgeMinute, "1小时前"},
                      TimeTextCase{"FourHoursTwentyNine", 4 * kAgeHour + 29 * kAgeMinute, "4小时前"},
                      TimeTextCase{"FourHoursThirty", 4 * kAgeHour + 30 * kAgeMinute, "01:43"},
                      TimeTextCase{"ElevenHoursFiftyNine", 11 * kAgeHour + 59 * kAgeMinute, "18:14"},
                      TimeTextCase{"TwelveHours", 12 * kAgeHour, "昨天 18:13"},
                      TimeTextCase{"ThirtySixHours", 36 * kAgeHour, "前天 18:13"},
                      TimeTextCase{"SixtyHours", 60 * kAgeHour, "11-12 18:13"},
                      TimeTextCase{"ThreeHundredSixtyFourDays", 364 * kAgeDay, "11-16 06:13"},
                      TimeTextCase{"ThreeHundredSixtyFiveDays", 365 * kAgeDay, "2022-11-15"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MISAutoRefreshTimeLabelTest, TheTicksMoveARecentDateThroughTheRelativeTexts) {
    auto ahead = labelAged(-10);
    auto now = labelAged(0);
    EXPECT_EQ(ahead->text(), "11-15");
    advance(5); // a date 5 s ahead reads as one 5 s past
    EXPECT_EQ(ahead->text(), "刚刚");
    advance(20);
    EXPECT_EQ(now->text(), "刚刚");
    advance(5);
    EXPECT_EQ(now->text(), "1分钟前");
    // Brings the total to 1800 seconds, where minutes give way to hours.
    advance(30 * kAgeMinute - 30);
    EXPECT_EQ(now->text(), "1小时前");
}

TEST_F(MISAutoRefreshTimeLabelTest, ARelativeTextThatGrowsOldTurnsAbsoluteAtTheTick) {
    // The date is 01:43:30, ten seconds short of the limit of 4 h 30 min, so the second tick
    // reaches it exactly.
    auto label = labelAged(4 * kAgeHour + 29 * kAgeMinute + 50);
    EXPECT_EQ(label->text(), "4小时前");
    advance(5);
    EXPECT_EQ(label->text(), "4小时前");
    advance(5); // 4 h 30 min old
    EXPECT_EQ(label->text(), "01:43");
    advance(20 * kAgeMinute);
    EXPECT_EQ(label->text(), "01:43");
}

TEST_F(MISAutoRefreshTimeLabelTest, EverySetDateFormatsAgainAndNoneClearsTheText) {
    auto label = labelAged(45 * kAgeMinute);
    label->setText("x");
    // The same date again: the label must not skip the work because nothing changed, or "x" would
    // stay.
    label->setDate(platform::Date{kStartTime - 45 * kAgeMinute});
    EXPECT_EQ(label->text(), "1小时前");
    label->setDate(std::nullopt);
    EXPECT_EQ(label->text(), "");
    EXPECT_FALSE(label->date());
    // Two ticks pass without a date, and the old text must not come back.
    advance(10);
    EXPECT_EQ(label->text(), "");
}

TEST_F(MISAutoRefreshTimeLabelTest, OneClassTimerServesEveryLabelUntilTheAppIsReset) {
    auto& center = platform::NotificationCenter::defaultCenter();
    int ticks = 0;
    center.addObserver(this, MISTimeLabelAutoRefreshNotification, [&](const platform::Notification&) { ++ticks; });
    auto idle = MISAutoRefreshTimeLabel::create();
    advance(10);
    EXPECT_EQ(ticks, 0); // no date set yet: no timer
    EXPECT_FALSE(MISAutoRefreshTimeLabel::isRefreshTimerRunning());
    auto a = labelAged(0), b = labelAged(100);
    advance(10);
    // Two ticks in ten seconds for two labels; a timer for each label would have given four.
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(idle->text(), "");
    // The observer refers to the local counter, so it has to go before the test ends.
    center.removeObserver(this);
    restartApp();
    EXPECT_FALSE(MISAutoRefreshTimeLabel::isRefreshTimerRunning());
}

TEST_F(MISAutoRefreshTimeLabelTest, AFreedLabelStopsObserving) {
    auto& center = platform::NotificationCenter::defaultCenter();
    // Counted relative to what is there already, so other observers do not disturb the test.
    const size_t before = center.observerCount(MISTimeLabelAutoRefreshNotification);
    auto label = labelAged(0);
    EXPECT_EQ(center.observerCount(MISTimeLabelAutoRefreshNotification), before + 1);
    label.reset();
    EXPECT_EQ(center.observerCount(MISTimeLabelAutoRefreshNotification), before);
    // One more tick after the label is gone: it must not reach the freed object.
    advance(5);
}
