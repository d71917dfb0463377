/*
 * Checks the date helpers against a clock that starts at kStartTime, 1700000000 seconds, which in
 * Shanghai is Wednesday 2023-11-15 06:13:20. The expected texts, hours and weekdays all rest on
 * that start and zone. The helpers share formatting and calendar tools that keep the zone of their
 * first use, so a zone change shows only after restartApp(). Where the present time has to move
 * on, a test calls advance() and asks again.
 */
#include "support/AppFixture.h"

#include "Core/MISDateUtils.h"
#include "Platform/Bundle.h"

#include <nlohmann/json.hpp>

using nlohmann::json;
using platform::Date;
using testsupport::AppFixture;
using testsupport::kStartTime;

class MISDateUtilsTest : public AppFixture {};

TEST_F(MISDateUtilsTest, FormatsAndParsesWithTheSharedFormatter) {
    EXPECT_EQ(MISDateUtils::stringFromNowFmt("yyyy-MM-dd HH:mm:ss"), "2023-11-15 06:13:20");
    EXPECT_EQ(MISDateUtils::stringFromTimeInterval(kStartTime + 60, "HH:mm"), "06:14");
    // A missing date and an empty format both give an empty text; parsing gives no date for an
    // empty text, an empty format or a text that does not fit.
    EXPECT_EQ(MISDateUtils::stringFromDate(std::nullopt, "HH:mm"), "");
    EXPECT_EQ(MISDateUtils::stringFromDate(Date{kStartTime}, ""), "");
    EXPECT_EQ(MISDateUtils::dateFromString("2023-11-15 06:13:20", "yyyy-MM-dd HH:mm:ss"), Date{kStartTime});
    EXPECT_FALSE(MISDateUtils::dateFromString("", "yyyy"));
    EXPECT_FALSE(MISDateUtils::dateFromString("2023", ""));
    EXPECT_FALSE(MISDateUtils::dateFromString("15.11.2023", "yyyy-MM-dd"));
    // Midnight in Shanghai is 6 h 13 min 20 s before the start: 1700000000 - 22400 = 1699977600. A
    // failed parse gives 0, the same number as the epoch itself.
    EXPECT_EQ(MISDateUtils::timeIntervalFromString("20231115", "yyyyMMdd"), 1699977600);
    EXPECT_EQ(MISDateUtils::timeIntervalFromString("bad", "yyyyMMdd"), 0);
}

TEST_F(MISDateUtilsTest, SharedToolsKeepTheZoneOfTheirFirstUse) {
    EXPECT_EQ(MISDateUtils::nowHour(), 6);
    platform::Device::setTimeZone("America/New_York");
    EXPECT_EQ(MISDateUtils::nowHour(), 6);
    EXPECT_EQ(MISDateUtils::stringFromNowFmt("dd HH"), "15 06");
    // The same instant is 22:13 UTC, so New York, five hours behind, reads 17 o'clock on the 14th
    // once the tools are made anew.
    restartApp();
    EXPECT_EQ(MISDateUtils::nowHour(), 17);
    EXPECT_EQ(MISDateUtils::stringFromNowFmt("dd HH"), "14 17");
}

TEST_F(MISDateUtilsTest, HoursCountedByTheDayNamedOperations) {
    EXPECT_EQ(MISDateUtils::dateAfterNowDay(24), Date{kStartTime + 86400});
    // The argument counts hours: 8736 / 24 = 364 days.
    EXPECT_EQ(MISDateUtils::dateAfterNowDay(8736), Date{kStartTime + 364 * 86400.0});
    EXPECT_EQ(MISDateUtils::dateBeforeNowDay(1), Date{kStartTime - 3600});
    EXPECT_EQ(MISDateUtils::dateAfterDate(Date{100}, 2), Date{7300});
    EXPECT_EQ(MISDateUtils::dateBeforeDate(Date{100}, -2), Date{7300});
    EXPECT_EQ(MISDateUtils::now(), Date{kStartTime});
    advance(1.5);
    EXPECT_EQ(MISDateUtils::nowTimeInterval(), kStartTime + 1.5);
}

TEST_F(MISDateUtilsTest, MillisecondConversions) {
    EXPECT_EQ(MISDateUtils::dateWithMS(1500), Date{1.5});
    // Fractions of a millisecond are cut off, not rounded: 1999.9 becomes 1999. Dates before the
    // epoch stop at 0, and those too large stop at UINT64_MAX, which also stands for no date.
    EXPECT_EQ(MISDateUtils::msWithDate(Date{1.9999}), 1999u);
    EXPECT_EQ(MISDateUtils::msWithDate(Date{kStartTime}), 1700000000000u);
    EXPECT_EQ(MISDateUtils::msWithDate(std::nullopt), UINT64_MAX);
    EXPECT_EQ(MISDateUtils::msWithDate(Date{-5}), 0u);
    EXPECT_EQ(MISDateUtils::msWithDate(Date{1e300}), UINT64_MAX);
    const std::vector<std::pair<json, double>> table = {
        {"1500", 1.5}, {1500, 1.5}, {1500.5, 1.5005}, {" 2000abc", 2}, {"abc", 0}, {json::array({1}), 0},
        {nullptr, 0},  {true, 0.001}};
    for (const auto& [value, seconds] : table) {
        SCOPED_TRACE(value.dump());
        EXPECT_DOUBLE_EQ(MISDateUtils::dateWithMSString(value).seconds, seconds);
    }
}

TEST_F(MISDateUtilsTest, ComponentsAndWeekdays) {
    const Date d{kStartTime};
    EXPECT_EQ(MISDateUtils::yearFromDate(d), 2023);
    EXPECT_EQ(MISDateUtils::monthFromDate(d), 11);
    EXPECT_EQ(MISDateUtils::dayFromDate(d), 15);
    EXPECT_EQ(MISDateUtils::hourFromDate(d), 6);
    EXPECT_EQ(MISDateUtils::minuteFromDate(d), 13);
    EXPECT_EQ(MISDateUtils::secondFromDate(d), 20);
    EXPECT_EQ(MISDateUtils::nowYear(), 2023);
    EXPECT_EQ(MISDateUtils::nowMonth(), 11);
    EXPECT_EQ(MISDateUtils::nowDay(), 15);
    EXPECT_EQ(MISDateUtils::nowMinute(), 13);
    EXPECT_EQ(MISDateUtils::nowSecond(), 20);
    const char* names[] = {"星期三", "星期四", "星期五", "星期六", "星期日", "星期一", "星期二"};
    // Weekday numbers run from Sunday = 1 to Saturday = 7, so the Wednesday start gives 4 and the
    // fifth entry wraps to 1.
    const int64_t weekdays[] = {4, 5, 6, 7, 1, 2, 3};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(MISDateUtils::weekdayFromDate(Date{kStartTime + i * 86400.0}), weekdays[i]);
        EXPECT_EQ(MISDateUtils::weekNameFromDate(Date{kStartTime + i * 86400.0}), names[i]);
    }
    EXPECT_EQ(MISDateUtils::weekDayFromNow(), 4);
    EXPECT_EQ(MISDateUtils::weekNameFromNow(), "星期三");
    advance(18 * 3600); // past midnight in Shanghai
    EXPECT_EQ(MISDateUtils::weekNameFromNow(), "星期四");
}
