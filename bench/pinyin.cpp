// Pinyin of a long text: 10,000 characters of mixed Chinese, Latin letters, digits and
// punctuation, as a contact list or a message history would give.
#include "Core/MISPinyin.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {
std::string tenThousandCharacters() {
    const std::string sample = "王老师您好，今天的作业是语文第3课和数学练习12页。Thanks, Zhang!"; // 40 characters
    std::string text;
    for (int i = 0; i < 250; ++i) text += sample;
    return text;
}

void BM_PinyinOf10000Characters(benchmark::State& state) {
    const std::string text = tenThousandCharacters();
    for (auto _ : state) benchmark::DoNotOptimize(MISPinyin::pinyinWithHanzi(text));
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_PinyinOf10000Characters);
} // namespace
