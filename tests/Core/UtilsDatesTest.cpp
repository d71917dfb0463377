/*
 * Checks how Utils formats, parses and compares dates, with the device time zone and a manual
 * clock as the two inputs that are varied. The start instant falls on different calendar days in
 * Shanghai and New York, so code that ignores the zone gives a visibly wrong day. Tests that need
 * another time of day first move the clock forward and then compute their inputs from it. The last
 * test runs formatting and parsing on several threads at once.
 */
#include "support/AppFixture.h"

#include "Core/Utils.h"
#include "Platform/Bundle.h"

#include <atomic>
#include <thread>

using platform::Date;
using testsupport::AppFixture;
using testsupport::kStartTime;

namespace {
// kStartTime is 2023-11-15 06:13:20 in Shanghai and 2023-11-14 17:13:20 in New York.
constexpr double kShanghaiMidnight = 1699977600; // 2023-11-15 00:00 +08:00
constexpr double kNewYorkMidnight = 1699938000;  // 2023-11-14 00:00 -05:00
} // namespace

class UtilsDatesTest : public AppFixture {
protected:
    // Moves the manual clock to Shanghai wall time hh:mm:ss on 2023-11-15 plus `days`.
    void moveTo(int days, int h, int m, int s) {
        // A day counts as 86400 seconds, which fits because Shanghai has no clock change on these
        // dates. moveTo(1, 0, 1, 0) gives midnight + 86400 + 60, which is 00:01 on the 16th.
        double target = kShanghaiMidnight + days * 86400.0 + h * 3600 + m * 60 + s;
        // The clock is only moved forward here, so on day 0 the target must not lie before
        // 06:13:20. A failed assert leaves just this helper, and the test body goes on.
        ASSERT_GE(target, platform::Clock::now());
        advance(target - platform::Clock::now());
    }
};

TEST_F(UtilsDatesTest, FormatsInTheDeviceTimeZone) {
    struct Case {
        const char* zone;
        const char* pattern;
        const char* text;
    };
    const std::vector<Case> table = {
        {"Asia/Shanghai", "yyyy-MM-dd HH:mm:ss", "2023-11-15 06:13:20"},
        {"America/New_York", "yyyy-MM-dd HH:mm:ss", "2023-11-14 17:13:20"},
        {"Asia/Shanghai", "yyyyMMdd", "20231115"},
        {"America/New_York", "yyyyMMdd", "20231114"},
        {"Asia/Shanghai", "MM月dd日 HH:mm", "11月15日 06:13"},
        {"Asia/Shanghai", "yyyy年MM月dd日 HH:mm", "2023年11月15日 06:13"},
        {"Asia/Shanghai", "昨天 HH:mm", "昨天 06:13"},
        {"America/New_York", "yyyy/MM/dd HH:mm:ss", "2023/11/14 17:13:20"},
        {"UTC", "yyyyMMddHHmmss", "20231114221320"},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.pattern);
        // The zone changes between cases while patterns repeat, so a formatter kept from an
        // earlier case must not keep its old zone.
        platform::Device::setTimeZone(c.zone);
        EXPECT_EQ(Utils::stringFromDate(Date{kStartTime}, c.pattern), c.text);
        // Reading the text back gives the instant as far as the pattern holds it.
        auto back = Utils::dateFromString(c.text, c.pattern);
        ASSERT_TRUE(back);
        // Compares texts rather than instants, because a pattern such as "MM月dd日 HH:mm" loses the
        // year and the seconds.
        EXPECT_EQ(Utils::stringFromDate(back, c.pattern), c.text);
        const std::string pattern = c.pattern;
        // With the year and the seconds both present the patterns in this table hold the whole
        // instant, so here the exact date must come back.
        if (pattern.find("yyyy") != std::string::npos && pattern.find("ss") != std::string::npos) {
            EXPECT_EQ(*back, Date{kStartTime});
        }
    }
    EXPECT_EQ(Utils::stringFromDate(std::nullopt, "yyyy"), "");
}

TEST_F(UtilsDatesTest, ParsesTheSameWallTimeToDifferentInstantsPerZone) {
    EXPECT_EQ(Utils::dateFromString("2023-11-15", "yyyy-MM-dd"), Date{kShanghaiMidnight});
    platform::Device::setTimeZone("America/New_York");
    EXPECT_EQ(Utils::dateFromString("2023-11-14", "yyyy-MM-dd"), Date{kNewYorkMidnight});
    // Parsing has to use up the whole text and the whole pattern: a missing day and a trailing
    // character are both refused.
    for (const char* bad : {"", "2023-11", "2023-11-14x", "14/11/2023"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Utils::dateFromString(bad, "yyyy-MM-dd"));
    }
}

TEST_F(UtilsDatesTest, MillisecondsConvertWithTheFractionDropped) {
    // 1.9999 s is 1999.9 ms, and the fraction is cut, not rounded to 2000.
    EXPECT_EQ(Utils::date2MS(Date{1.9999}), 1999);
    EXPECT_EQ(Utils::date2MS(Date{kStartTime}), 1700000000000LL);
    EXPECT_EQ(Utils::date2MS(Date{-1.5}), -1500);
    // A value too large for 64 bits is held at the maximum instead of overflowing.
    EXPECT_EQ(Utils::date2MS(Date{1e300}), INT64_MAX);
    EXPECT_EQ(Utils::dateFromMS(1500), Date{1.5});
    EXPECT_EQ(Utils::dateFromMS(1700000000123LL).seconds, 1700000000.123);
}

TEST_F(UtilsDatesTest, DayIntervalCountsFromTodaysMidnightInTheDeviceZone) {
    // The clock stands at 06:13:20, yet midnight gives 0: the count starts at the beginning of
    // today and not at the present moment.
    EXPECT_DOUBLE_EQ(Utils::dayIntervalSinceToday(Date{kShanghaiMidnight}), 0);
    EXPECT_DOUBLE_EQ(Utils::dayIntervalSinceToday(Date{kShanghaiMidnight + 43200}), 0.5);
    EXPECT_DOUBLE_EQ(Utils::dayIntervalSinceToday(Date{kShanghaiMidnight - 43200}), -0.5);
    platform::Device::setTimeZone("America/New_York");
    // The same instant is later in New York's day, which began earlier in absolute time.
    EXPECT_DOUBLE_EQ(Utils::dayIntervalSinceToday(Date{kStartTime}), (kStartTime - kNewYorkMidnight) / 86400);
    EXPECT_DOUBLE_EQ(Utils::dayIntervalSinceToday(Date{kNewYorkMidnight}), 0);
}

TEST_F(UtilsDatesTest, DayIntervalFollowsTheClockAcrossMidnight) {
    moveTo(0, 23, 59, 0);
    EXPECT_DOUBLE_EQ(Utils::dayIntervalSinceToday(Date{kShanghaiMidnight}), 0);
    moveTo(1, 0, 1, 0);
    // Two minutes after the first check the same date is a whole day back, so today's midnight has
    // to be worked out from the clock at each call.
    EXPECT_DOUBLE_EQ(Utils::dayIntervalSinceToday(Date{kShanghaiMidnight}), -1);
}

TEST_F(UtilsDatesTest, RelativeTimeTexts) {
    moveTo(0, 10, 0, 0);
    const double now = platform::Clock::now();
    // Minutes are rounded down: 30 * 60 + 59 seconds still reads as 30 minutes. From 3600 seconds
    // on, the text changes to the time of day, provided the instant lies after today's midnight.
    const std::vector<std::pair<double, std::string>> table = {
        {now, "刚刚"},
        {now - 59.9, "刚刚"},
        {now - 60, "1分钟前"},
        {now - 30 * 60 - 59, "30分钟前"},
        {now - 3599, "59分钟前"},
        {now + 600, "10分钟前"}, // the difference counts both ways
        {now - 3600, "今天09:00"},
        {kShanghaiMidnight + 1, "今天00:00"},
        {kShanghaiMidnight, "11-15 00:00"}, // at or before midnight: the date
        {kShanghaiMidnight - 60, "11-14 23:59"},
        {now + 3 * 3600, "今天13:00"},
        {now + 86400, ""}, // more than a day ahead
    };
    for (const auto& [seconds, text] : table) {
        SCOPED_TRACE(seconds - now);
        EXPECT_EQ(Utils::timeStrFrom(seconds), text);
        EXPECT_EQ(Utils::timeStrFromDate(Date{seconds}), text);
    }
}

TEST_F(UtilsDatesTest, RelativeTimeAcrossTheDayBoundary) {
    moveTo(0, 23, 59, 30);
    // This is 23:59:20, ten seconds before the clock's present time.
    const double beforeMidnight = platform::Clock::now() - 10;
    EXPECT_EQ(Utils::timeStrFrom(beforeMidnight), "刚刚");
    // The clock now stands exactly 60 seconds after that instant. By the difference alone the text
    // would be one minute, so the test for today has to come before the one for minutes.
    moveTo(1, 0, 0, 20);
    // A minute ago, but yesterday: shown as a date.
    EXPECT_EQ(Utils::timeStrFrom(beforeMidnight), "11-15 23:59");
    EXPECT_EQ(Utils::timeStrFrom(platform::Clock::now() - 10), "刚刚");
    // In New York both instants lie in the morning of one day.
    platform::Device::setTimeZone("America/New_York");
    EXPECT_EQ(Utils::timeStrFrom(beforeMidnight), "1分钟前");
}

TEST_F(UtilsDatesTest, RangesAndWeekNames) {
    // Twenty days after November 15 is December 5, so the range crosses a month end. The second
    // function gives the same range without the years.
    EXPECT_EQ(Utils::timeStart2end(kStartTime, kStartTime + 86400 * 20), "2023/11/15-2023/12/05");
    EXPECT_EQ(Utils::mothStart2end(kStartTime, kStartTime + 86400 * 20), "11/15-12/05");
    const std::vector<std::pair<int, std::string>> week = {
        {0, "星期三"}, {1, "星期四"}, {2, "星期五"}, {3, "星期六"}, {4, "星期日"}, {5, "星期一"}, {6, "星期二"}};
    for (const auto& [day, name] : week) EXPECT_EQ(Utils::weekNameFromDate(Date{kStartTime + day * 86400.0}), name);
    platform::Device::setTimeZone("America/New_York");
    // The same instant is still Tuesday the 14th in New York.
    EXPECT_EQ(Utils::weekNameFromDate(Date{kStartTime}), "星期二");
}

TEST_F(UtilsDatesTest, DaysInAMonth) {
    // 1900 divides by 100 but not by 400 and so has no leap day, while 2000 has one. A month
    // outside 1 to 12 gives 0 days.
    const std::vector<std::tuple<int64_t, int64_t, int64_t>> table = {
        {2023, 1, 31}, {2023, 2, 28}, {2024, 2, 29}, {1900, 2, 28}, {2000, 2, 29}, {2023, 4, 30},
        {2023, 6, 30}, {2023, 7, 31}, {2023, 8, 31}, {2023, 9, 30}, {2023, 11, 30}, {2023, 12, 31},
        {2023, 0, 0},  {2023, 13, 0}, {2023, -1, 0}};
    for (const auto& [year, month, days] : table) EXPECT_EQ(Utils::getDateCountInMonth(year, month), days) << month;
}

TEST_F(UtilsDatesTest, FormatsFromManyThreadsAtOnce) {
    // Pictures are named and dated on background queues: every thread gets its own formatter.
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        // The thread number is copied because the loop variable changes while the threads run; the
        // counter is shared by reference and therefore atomic.
        threads.emplace_back([t, &wrong] {
            // Odd and even threads use different patterns, so a formatter shared between them
            // would show up as text in the wrong pattern.
            const char* pattern = t % 2 ? "yyyy-MM-dd HH:mm:ss" : "yyyyMMdd";
            const char* expected = t % 2 ? "2023-11-15 06:13:20" : "20231115";
            for (int i = 0; i < 500; ++i) {
                if (Utils::stringFromDate(Date{kStartTime}, pattern) != expected) ++wrong;
                if (Utils::dateFromString(expected, pattern) == std::nullopt) ++wrong;
            }
        });
    }
    // Joining first makes the count final and keeps the counter alive for as long as a thread can
    // touch it.
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
}
