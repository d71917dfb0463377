// Reading a fetched page of a megabyte (what the web view does off the main loop before
// the page shows): an ordinary page of paragraphs and links, and the worst pages, a
// megabyte of nested <div> and one of nested <b>. The nesting bound keeps the worst pages
// no dearer than the ordinary one (unbounded, nested <div> took minutes and nested <b>
// overflowed the stack when its tree was released). So do the bounds of breadth: a page
// of one tag with attributes to the megabyte (the parser checks each against those
// before it: unbounded, 110,000 of them took 48 s; the same tag never ended took as long,
// though the parser drops it at the end), tags of as many distinct attributes
// as the bound lets through, one after the other, and a megabyte of tags. The goal for
// each worst page: at most 1.5 times the ordinary one.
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

// " a0 a1 …" to the megabyte in one tag.
std::string megabyteTagOfAttributes() {
    std::string html = "<title>宽</title><p>开头</p><div";
    for (int i = 0; html.size() < platform::ui::WebDocument::kMaxParsedBytes - 16; ++i) html += " a" + std::to_string(i);
    return html + ">x</div>";
}
void BM_ReadOneTagOfManyAttributesPage(benchmark::State& state) { readPage(state, megabyteTagOfAttributes()); }
// The same tag never ended: the parser drops it at the page's end, having read it all.
void BM_ReadOneUnendedTagOfManyAttributesPage(benchmark::State& state) {
    std::string html = megabyteTagOfAttributes();
    html.resize(html.rfind('>'));
    readPage(state, html);
}

// Tags of as many distinct attributes as the bound lets through, each with its text.
void BM_ReadWideTagsPage(benchmark::State& state) {
    std::string tag = "<span";
    for (size_t i = 0; i < platform::ui::WebDocument::kMaxAttributesPerTag; ++i) tag += " a" + std::to_string(i) + "=1";
    readPage(state, megabyteOf("<title>宽</title>", tag + ">字</span>"));
}
void BM_ReadManyTagsPage(benchmark::State& state) { readPage(state, megabyteOf("<title>多</title>", "<i></i>")); }

BENCHMARK(BM_ReadOrdinaryPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadOneTagOfManyAttributesPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadOneUnendedTagOfManyAttributesPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadWideTagsPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadManyTagsPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadNestedDivPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadNestedBoldPage)->Unit(benchmark::kMillisecond);

} // namespace
