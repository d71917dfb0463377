/*
 * Pins how dates turn into text and back, and how a calendar splits them, in zones where one
 * instant falls on different days. Most checks share the instant 1700000000, which is 22:13:20 UTC
 * on 14 November 2023.
 */
#include "support/AppFixture.h"

#include "Platform/Bundle.h"
#include "Platform/Calendar.h"
#include "Platform/DateFormatter.h"

using namespace platform;
using testsupport::AppFixture;

class DateFormatterTest : public AppFixture {};

TEST_F(DateFormatterTest, FormatsInTheDeviceZoneOfItsCreationUnlessSet) {
    DateFormatter f;
    f.setDateFormat("yyyy-MM-dd HH:mm:ss");
    EXPECT_EQ(f.timeZone(), "Asia/Shanghai");
    // Shanghai is 8 hours ahead of UTC, so 22:13:20 becomes 06:13:20 on the next day; New York, 5
    // behind in November, gives 17:13:20 on the 14th.
    EXPECT_EQ(f.stringFromDate(Date{1700000000}), "2023-11-15 06:13:20");
    Device::setTimeZone("UTC"); // the formatter keeps its own zone
    EXPECT_EQ(f.stringFromDate(Date{1700000000}), "2023-11-15 06:13:20");
    f.setTimeZone("America/New_York");
    EXPECT_EQ(f.stringFromDate(Date{1700000000}), "2023-11-14 17:13:20");
    // The quotes keep "at" from being read as pattern letters, while the Chinese characters pass
    // through unquoted.
    f.setDateFormat("今天HH:mm 'at' MM月dd日");
    EXPECT_EQ(f.stringFromDate(Date{1700000000}), "今天17:13 at 11月14日");
    f.setDateFormat("");
    EXPECT_EQ(f.stringFromDate(Date{1700000000}), "");
    EXPECT_FALSE(f.dateFromString("2023"));
}

TEST_F(DateFormatterTest, ParsesOnlyTextsThatMatchTheWholePattern) {
    DateFormatter f;
    f.setDateFormat("yyyy-MM-dd HH:mm:ss");
    EXPECT_EQ(f.dateFromString("2023-11-15 06:13:20"), Date{1700000000});
    // Impossible values such as month 13, 30 February or hour 25 are refused, not rolled over into
    // a later date.
    for (const char* bad : {"", "2023-11-15", "2023-11-15 06:13:20 tail", "2023/11/15 06:13:20", "2023-13-01 00:00:00",
                            "2023-02-30 00:00:00", "2023-11-15 25:00:00", "not a date"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(f.dateFromString(bad));
    }
    f.setDateFormat("yyyyMMdd");
    // Without time fields the result is midnight in the formatter's zone, 6 h 13 min 20 s (22400
    // seconds) before 1700000000.
    EXPECT_EQ(f.dateFromString("20231115"), Date{1699977600});
}

TEST_F(DateFormatterTest, CalendarSplitsDatesAndFindsTheStartOfTheDay) {
    Calendar shanghai;
    auto c = shanghai.components(Date{1700000000});
    EXPECT_EQ(c.year, 2023);
    EXPECT_EQ(c.month, 11);
    EXPECT_EQ(c.day, 15);
    EXPECT_EQ(c.hour, 6);
    EXPECT_EQ(c.minute, 13);
    EXPECT_EQ(c.second, 20);
    // Weekdays count from Sunday as 1.
    EXPECT_EQ(c.weekday, 4); // Wednesday
    EXPECT_EQ(shanghai.startOfDay(Date{1700000000}), Date{1699977600});

    Calendar newYork("America/New_York");
    EXPECT_EQ(newYork.components(Date{1700000000}).weekday, 3);
    EXPECT_EQ(newYork.startOfDay(Date{1700000000}), Date{1699938000});
    // A spring-forward day still starts at midnight; one where midnight is skipped starts at 01:00.
    EXPECT_EQ(newYork.startOfDay(Date{1710086400}), Date{1710046800});
    Calendar saoPaulo("America/Sao_Paulo");
    // Noon minus 39600 seconds is 11 hours, as the day began at 01:00.
    EXPECT_EQ(saoPaulo.startOfDay(Date{1541340000}), Date{1541300400});
}
