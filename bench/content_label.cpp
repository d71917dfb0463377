// A forum post through the content label: its markup (escaping, web addresses and a
// leading mobile number wrapped as links, the rich-text label's parsing) and its
// measuring within the forum's width, for a long post of about 4,000 characters with 79
// addresses (as much as a screen lays out of a text, Utils::kShownTextLength) and a
// short one of 500 with 10. Markup and parsing grow with the text and no faster: the
// long post reports its time as a multiple of the short one's ("x_short"); the goal is
// at most 12. The two run interleaved, short first, so that each long run
// compares with the short run just before it.
#include "Messaging/Widgets/MISContentLabel.h"

#include "Platform/ui/UTF16.h"

#include "BenchAppRoot.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

// A post of `addresses` pieces of 50 UTF-16 units, each with one web address; it opens
// with a mobile number (a link too), and `variant` changes every address, so that two
// variants alternate and each setText builds the markup anew.
std::string contentLabelPost(int addresses, int variant) {
    std::string post = "13812345678 ";
    for (int i = 0; i < addresses; ++i) {
        std::string piece = "请看 http://school.example/topic/" + std::to_string(variant) + "/" + std::to_string(i) + " 里的<附件>";
        while (platform::ui::UTF16::length(piece) < 50) piece += "，";
        post += piece;
    }
    return post;
}

double contentLabelShortSeconds = 0;

double contentLabelRun(benchmark::State& state, int addresses) {
    static bool prepared = false;
    if (!prepared) {
        prepared = true;
        benchapp::useFreshAppRoot("mis-bench-content-label");
    }
    const std::string posts[2] = {contentLabelPost(addresses, 1), contentLabelPost(addresses, 2)};
    auto label = MISContentLabel::create();
    label->setFont(platform::ui::UIFont::systemFontOfSize(15));
    size_t turn = 0;
    platform::ui::CGSize size;
    int64_t lines = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        label->setText(posts[turn++ % 2]);
        label->getSize(&size, &lines, platform::ui::CGSize{300, 0});
        benchmark::DoNotOptimize(size);
        benchmark::DoNotOptimize(lines);
    }
    const double seconds = benchapp::secondsSince(start) / double(state.iterations());
    if (label->label()->links().size() != size_t(addresses) + 1) state.SkipWithError("not every address became a link");
    state.counters["characters"] = double(platform::ui::UTF16::length(posts[0]));
    state.counters["lines"] = double(lines);
    return seconds;
}

void BM_ContentLabelShort(benchmark::State& state) { contentLabelShortSeconds = contentLabelRun(state, 10); }

void BM_ContentLabelLong(benchmark::State& state) {
    const double seconds = contentLabelRun(state, 79);
    if (contentLabelShortSeconds > 0) state.counters["x_short"] = seconds / contentLabelShortSeconds;
}

BENCHMARK(BM_ContentLabelShort)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ContentLabelLong)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ContentLabelShort)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ContentLabelLong)->Unit(benchmark::kMicrosecond);

} // namespace
