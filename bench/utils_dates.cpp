// Date texts are made for every row of the chat, notice and forum lists, so the
// per-call cost of formatting and parsing matters.
#include "Core/Utils.h"
#include "Platform/Bundle.h"

#include <benchmark/benchmark.h>

static void BM_StringFromDate(benchmark::State& state) {
    // Set before the loop, so the texts don't depend on the machine's own zone and the call stays
    // out of the timing.
    platform::Device::setTimeZone("Asia/Shanghai");
    double t = 1700000000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Utils::stringFromDate(platform::Date{t}, "yyyy-MM-dd HH:mm:ss"));
        // 61 seconds moves both the minute and the second, so no text repeats the one before:
        // 06:13:20 is followed by 06:14:21.
        t += 61;
    }
}
BENCHMARK(BM_StringFromDate);

static void BM_StringFromDateAlternatingPatterns(benchmark::State& state) {
    platform::Device::setTimeZone("Asia/Shanghai");
    bool odd = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Utils::stringFromDate(platform::Date{1700000000}, odd ? "MM-dd HH:mm" : "今天HH:mm"));
        // Flipping the pattern on each pass means a formatter remembered only for the last pattern
        // would never be reused.
        odd = !odd;
    }
}
BENCHMARK(BM_StringFromDateAlternatingPatterns);

static void BM_DateFromString(benchmark::State& state) {
    platform::Device::setTimeZone("Asia/Shanghai");
    for (auto _ : state)
        benchmark::DoNotOptimize(Utils::dateFromString("2023-11-15 06:13:20", "yyyy-MM-dd HH:mm:ss"));
}
BENCHMARK(BM_DateFromString);

static void BM_MD5(benchmark::State& state) {
    // The time covers building the input text as well as hashing it.
    for (auto _ : state) benchmark::DoNotOptimize(Utils::md5("device" + std::to_string(state.iterations())));
}
BENCHMARK(BM_MD5);
