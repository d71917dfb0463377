// Reading a fetched page of a megabyte (what the web view does off the main loop before
// the page shows): an ordinary page of paragraphs and links, and the worst pages, a
// megabyte of nested <div> and one of nested <b>. The nesting bound keeps the worst pages
// no dearer than the ordinary one (unbounded, nested <div> took minutes and nested <b>
// overflowed the stack when its tree was released).
#include "Platform/ui/WebDocument.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string megabyteOf(const std::string& head, const std::string& unit) {
    std::string html = head;
    while (html.size() + unit.size() <= platform::ui::WebDocument::kMaxParsedBytes) html += unit;
    return html;
}

void readPage(benchmark::State& state, const std::string& html) {
    for (auto _ : state) benchmark::DoNotOptimize(platform::ui::WebDocument::blocksOfHTML(html));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * html.size()));
}

void BM_ReadOrdinaryPage(benchmark::State& state) {
    readPage(state, megabyteOf("<title>通知</title>", "<p>本周五下午 <b>家长会</b>，请到 <a href=\"/room\">三楼教室</a>。</p>\n"));
}
void BM_ReadNestedDivPage(benchmark::State& state) { readPage(state, megabyteOf("<title>深</title>", "<div>")); }
void BM_ReadNestedBoldPage(benchmark::State& state) { readPage(state, megabyteOf("<title>深</title>", "<b>")); }

BENCHMARK(BM_ReadOrdinaryPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadNestedDivPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadNestedBoldPage)->Unit(benchmark::kMillisecond);

} // namespace
